// Fast Fourier transforms of power-of-two length and the convolution of two profiles through them.
#include "library/foundation/fft.h"
#include "library/runtime/fixed_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

namespace lkrn_fft {

namespace detail {

// Exponent l with n = 2^l, l = 1..20; 0 when none.
int pow2_exponent(std::size_t n) {
    // The search starts at 1, so a length of 1 is refused like any length that is not a power of
    // two, and 0 can only mean refusal.
    for (int l = 1; l <= 20; ++l)
        if (n == (std::size_t{1} << l))
            return l;
    return 0;
}

bool is_inverse_mode(std::optional<std::string_view> mode) {
    if (!mode)
        return false;
    return lkrn_text::equal_trimmed(*mode, "INV");
}

// Split-radix decimation in frequency (Sorensen, Heideman and Burrus) on the
// interleaved data itself: X(i) and Y(i) of the textbook form are the real and
// imaginary parts of element i, so no work vectors are needed.
void split_radix(Complex *data, int n, int l, bool inverse) {
    float *d = reinterpret_cast<float *>(data);
    auto X = [d](int i) -> float & { return d[2 * (i - 1)]; };
    auto Y = [d](int i) -> float & { return d[2 * (i - 1) + 1]; };
    // The butterflies below use the negative exponent only. The inverse comes from conjugating the
    // input here, then conjugating the output and dividing by n at the end.
    if (inverse)
        for (int i = 1; i <= n; ++i)
            Y(i) = -Y(i);

    int span = 2 * n;
    for (int k = 1; k <= l - 1; ++k) {
        span /= 2;
        const int quarter = span / 4;
        const float e = 6.2831855f / static_cast<float>(span);
        for (int j = 1; j <= quarter; ++j) {
            const float a = static_cast<float>(j - 1) * e;
            const float cc1 = std::cos(a), ss1 = std::sin(a);
            const float cc3 = std::cos(3.0f * a), ss3 = std::sin(3.0f * a);
            // Blocks of this span are not evenly spaced, because the twiddled quarters skip a
            // stage, so is and id step through growing strides. For n = 8 the span 4 stage handles
            // only elements 1 to 4.
            int is = j, id = 2 * span;
            do {
                for (int i0 = is; i0 <= n - 1; i0 += id) {
                    const int i1 = i0 + quarter, i2 = i1 + quarter, i3 = i2 + quarter;
                    float r1 = X(i0) - X(i2);
                    X(i0) = X(i0) + X(i2);
                    float r2 = X(i1) - X(i3);
                    X(i1) = X(i1) + X(i3);
                    float s1 = Y(i0) - Y(i2);
                    Y(i0) = Y(i0) + Y(i2);
                    float s2 = Y(i1) - Y(i3);
                    Y(i1) = Y(i1) + Y(i3);
                    // Elements i2 and i3 receive (x0 - x2) -/+ i (x1 - x3), turned by -a and -3a.
                    // The temporaries are reused, so s3 must be taken before r1 changes, and s2
                    // before r2.
                    const float s3 = r1 - s2;
                    r1 = r1 + s2;
                    s2 = r2 - s1;
                    r2 = r2 + s1;
                    X(i2) = r1 * cc1 - s2 * ss1;
                    Y(i2) = -s2 * cc1 - r1 * ss1;
                    X(i3) = s3 * cc3 + r2 * ss3;
                    Y(i3) = r2 * cc3 - s3 * ss3;
                }
                is = 2 * id - span + j;
                id = 4 * id;
            } while (is < n);
        }
    }

    // Length 2 butterflies finish the blocks that are still pairs. For n = 8 these are (1,2),
    // (5,6) and (7,8); elements 3 and 4 are already final.
    int is = 1, id = 4;
    do {
        for (int i0 = is; i0 <= n; i0 += id) {
            const int i1 = i0 + 1;
            const float r1 = X(i0);
            X(i0) = r1 + X(i1);
            X(i1) = r1 - X(i1);
            const float s1 = Y(i0);
            Y(i0) = s1 + Y(i1);
            Y(i1) = s1 - Y(i1);
        }
        is = 2 * id - 1;
        id = 4 * id;
    } while (is < n);

    // The results stand in bit-reversed order. j runs as the 1-based reversed partner of i, and
    // swapping only when i < j exchanges each pair once. For n = 8, j goes 1, 5, 3, 7, so 2 swaps
    // with 5 and 4 with 7.
    int j = 1;
    for (int i = 1; i <= n - 1; ++i) {
        if (i < j) {
            std::swap(X(i), X(j));
            std::swap(Y(i), Y(j));
        }
        // Adds one to the reversed counter from its top bit down: set bits are cleared until a
        // clear one is found, which is then set.
        int k = n / 2;
        while (k < j) {
            j -= k;
            k /= 2;
        }
        j += k;
    }

    if (inverse) {
        const float fn = static_cast<float>(n);
        for (int i = 1; i <= n; ++i) {
            X(i) = X(i) / fn;
            Y(i) = -Y(i) / fn;
        }
    }
}

// Divides by the area, or zeroes everything when the area is unusable.
template <class T> bool normalise(std::vector<T> &v, float area, int *status) {
    // A NaN area also lands here. Success does not touch status, so callers must set FFT_OK
    // beforehand.
    if (area == 0.0f || !std::isfinite(area)) {
        for (auto &x : v)
            x = T{};
        if (status)
            *status = FFT_ZERO_AREA;
        return false;
    }
    for (auto &x : v)
        x /= area;
    return true;
}

} // namespace detail

void Fft_Pow2_Sub(std::span<Complex> array, std::optional<std::string_view> mode, int *err) {
    const int l = detail::pow2_exponent(array.size());
    // err is written on both paths, so a caller need not clear it first.
    if (err)
        *err = l == 0 ? 1 : 0;
    if (l == 0)
        return;
    detail::split_radix(array.data(), static_cast<int>(array.size()), l,
                        detail::is_inverse_mode(mode));
}

std::vector<Complex> Fft_Pow2(std::span<const Complex> array, std::optional<std::string_view> mode,
                              int *err) {
    std::vector<Complex> result(array.begin(), array.end());
    Fft_Pow2_Sub(result, mode, err);
    return result;
}

std::vector<float> Convolve_Functions(const Peak_Function &f, std::span<const float> pf,
                                      const Peak_Function &g, std::span<const float> pg,
                                      const Sample_Interval &interval, int *status) {
    const int n = interval.npts;
    if (n < 2 || detail::pow2_exponent(static_cast<std::size_t>(n)) == 0) {
        if (status)
            *status = FFT_BAD_ARGUMENTS;
        return {};
    }
    if (status)
        *status = FFT_OK;
    // With n even, no sample falls on the midpoint. Sample h + 1, half a step to its right, goes
    // to index 0: for n = 8, i = 5 goes to 0 and i = 1 to 4.
    const int h = n / 2;
    const float step = (interval.xmax - interval.xmin) / static_cast<float>(n - 1);
    std::vector<Complex> a(n), b(n);
    for (int i = 1; i <= n; ++i) {
        const float x = interval.xmin + static_cast<float>(i - 1) * step;
        // f rotated by half the length so that its centre sample comes first
        a[(i <= h ? h + i : i - h) - 1] = Complex(f(x, pf), 0.0f);
        b[i - 1] = Complex(g(x, pg), 0.0f);
    }
    Fft_Pow2_Sub(a);
    Fft_Pow2_Sub(b);
    // The product of the spectra gives a circular convolution, so tails that reach one end of the
    // interval fold into the other.
    for (int k = 0; k < n; ++k) {
        const float re = a[k].real() * b[k].real() - a[k].imag() * b[k].imag();
        const float im = a[k].real() * b[k].imag() + a[k].imag() * b[k].real();
        a[k] = Complex(re, im);
    }
    Fft_Pow2_Sub(a, "INV");

    std::vector<float> result(n);
    // The rotation leaves a[i] half a step to the right of sample i on an interval centred at
    // zero. Averaging with the left neighbour undoes this; the first sample has none and is taken
    // as it is.
    result[0] = a[0].real();
    for (int i = 1; i < n; ++i)
        result[i] = (a[i].real() + a[i - 1].real()) * 0.5f;
    float sum = 0.0f;
    for (float v : result)
        sum += v;
    // The sum was never multiplied by the step of the convolution integral, but dividing by the
    // area cancels any constant factor. An interval of zero width has zero area and yields zeros.
    detail::normalise(result, step * sum, status);
    return result;
}

std::vector<float> Convolve_Peaks(const Peak_Function &f, std::span<const float> pf,
                                  const Peak_Function &g, std::span<const float> pg, float wd,
                                  int npts, int *status) {
    if (npts < 1) {
        if (status)
            *status = FFT_BAD_ARGUMENTS;
        return {};
    }
    std::vector<float> result(npts, 0.0f);
    // pf[0] sets the half-width of the range, so without it there is nothing to sample; the caller
    // still gets npts zeros.
    if (pf.empty()) {
        if (status)
            *status = FFT_BAD_ARGUMENTS;
        return result;
    }
    if (status)
        *status = FFT_OK;
    // The work grid has the smallest power of two not below npts, at least 2 and at most 2^20. For
    // npts = 100 it has 128 points.
    int nn = 2;
    while (nn < npts && nn < (1 << 20))
        nn *= 2;
    const float c = pf[0] * wd;
    const float step = 2.0f * c / static_cast<float>(nn - 1);
    std::vector<float> x(nn);
    std::vector<Complex> p(nn), q(nn);
    for (int k = 1; k <= nn; ++k) {
        x[k - 1] = -c + static_cast<float>(k - 1) * step;
        p[(k <= nn / 2 ? nn / 2 + k : k - nn / 2) - 1] = Complex(f(x[k - 1], pf), 0.0f);
        q[k - 1] = Complex(g(x[k - 1], pg), 0.0f);
    }
    Fft_Pow2_Sub(p);
    Fft_Pow2_Sub(q);
    std::vector<Complex> r(nn);
    for (int k = 0; k < nn; ++k)
        r[k] = Complex(p[k].real() * q[k].real() - p[k].imag() * q[k].imag(),
                       p[k].real() * q[k].imag() + p[k].imag() * q[k].real());
    Fft_Pow2_Sub(r, "INV");
    // Same half-step correction as in Convolve_Functions. It reads r and writes p, so each average
    // sees unmodified neighbours.
    p[0] = r[0];
    for (int k = 1; k < nn; ++k)
        p[k] =
            Complex((r[k - 1].real() + r[k].real()) * 0.5f, (r[k - 1].imag() + r[k].imag()) * 0.5f);
    float sum = 0.0f;
    for (const Complex &v : p)
        sum += v.real();
    // result still holds its initial zeros here.
    if (!detail::normalise(p, step * sum, status))
        return result;

    if (nn == npts) {
        for (int i = 0; i < npts; ++i)
            result[i] = p[i].real();
        return result;
    }
    // Both grids end at +c, so the last point is copied directly. Returning now for a single point
    // also keeps npts - 1 from being a zero divisor below.
    result[npts - 1] = p[nn - 1].real();
    if (npts == 1)
        return result;
    const float step2 = 2.0f * c / static_cast<float>(npts - 1);
    // For positive c both grids ascend, so each search resumes at the previous k. Stopping at nn -
    // 1 keeps p[k] inside the array.
    int k = 1;
    for (int m = 1; m <= npts - 1; ++m) {
        const float xm = -c + static_cast<float>(m - 1) * step2;
        for (int j = k; j <= nn - 1; ++j)
            if (x[j - 1] >= xm) {
                k = j;
                break;
            }
        const float pk = p[k - 1].real(), pk1 = p[k].real();
        result[m - 1] = pk + (xm - x[k - 1]) * (pk1 - pk) / step;
    }
    return result;
}

} // namespace lkrn_fft
