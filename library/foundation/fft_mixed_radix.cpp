// Mixed-radix transform of one dimension of a flat array, and the driver that
// applies it dimension after dimension.
#include "library/foundation/fft.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

namespace lkrn_fft {

namespace detail {

// Singleton's factor order: square factors (4 for each 16, then odd j for
// each j^2, then 2 for a remaining 4) first, the square-free factors in the
// middle, the square factors again in reverse, so that the digit reversal of
// the square part is symmetric.
std::vector<int> singleton_factors(int n) {
    std::vector<int> fac;
    int k = n;
    while (k % 16 == 0) {
        fac.push_back(4);
        k /= 16;
    }
    int j = 3, jj = 9;
    do {
        while (k % jj == 0) {
            fac.push_back(j);
            k /= jj;
        }
        j += 2;
        jj = j * j;
    } while (jj <= k);
    std::size_t kt;
    if (k <= 4) {
        kt = fac.size();
        if (k != 1)
            fac.push_back(k);
    } else {
        if (k % 4 == 0) {
            fac.push_back(2);
            k /= 4;
        }
        kt = fac.size();
        for (int d = 2; d <= k; d = ((d + 1) / 2) * 2 + 1)
            if (k % d == 0) {
                fac.push_back(d);
                k /= d;
            }
    }
    for (std::size_t i = kt; i > 0; --i)
        fac.push_back(fac[i - 1]);
    return fac;
}

struct Mixed_Radix_Work {
    std::vector<Complex> roots;  // exp(sign 2 pi i e / n), e = 0..n-1
    std::vector<Complex> v;      // one butterfly's values (maxf)
    std::vector<Complex> sp, sm; // sums and differences of mirrored inputs
    std::vector<float> ck, sk;   // cosines and signed sines of the current odd factor
    std::vector<int> from;       // source position of each natural-order position
    std::vector<int> cycles;     // one position on each permutation cycle
    std::vector<Complex> row;    // one element of every sequence, held during a cycle
};

inline void cmul(Complex &a, const Complex &w) {
    const float re = a.real() * w.real() - a.imag() * w.imag();
    a = Complex(re, a.real() * w.imag() + a.imag() * w.real());
}

// i * sign * z
inline Complex rot(const Complex &z, float sign) {
    return Complex(-sign * z.imag(), sign * z.real());
}

// In-place DFT of v[0..f-1] with exponent sign.
void small_dft(Mixed_Radix_Work &w, int f, float sign) {
    Complex *v = w.v.data();
    switch (f) {
    case 2: {
        const Complex a = v[0], b = v[1];
        v[0] = a + b;
        v[1] = a - b;
        return;
    }
    case 3: {
        const Complex t = v[1] + v[2];
        const Complex m = v[0] - t * 0.5f;
        const Complex d = rot(v[1] - v[2], sign) * 0.8660254f;
        v[0] = v[0] + t;
        v[1] = m + d;
        v[2] = m - d;
        return;
    }
    case 4: {
        const Complex s02 = v[0] + v[2], d02 = v[0] - v[2];
        const Complex s13 = v[1] + v[3], d13 = rot(v[1] - v[3], sign);
        v[0] = s02 + s13;
        v[1] = d02 + d13;
        v[2] = s02 - s13;
        v[3] = d02 - d13;
        return;
    }
    default:
        break;
    }
    // odd factor: pair the mirrored inputs, then one cosine and one sine sum
    // per output pair
    const int h = (f - 1) / 2;
    Complex x0 = v[0];
    for (int r = 1; r <= h; ++r) {
        w.sp[r] = v[r] + v[f - r];
        w.sm[r] = v[r] - v[f - r];
        x0 += w.sp[r];
    }
    for (int t = 1; t <= h; ++t) {
        float re_r = v[0].real(), re_i = v[0].imag(), im_r = 0.0f, im_i = 0.0f;
        int idx = 0;
        for (int r = 1; r <= h; ++r) {
            idx += t;
            if (idx >= f)
                idx -= f;
            const float c = w.ck[idx], s = w.sk[idx];
            re_r += w.sp[r].real() * c;
            re_i += w.sp[r].imag() * c;
            im_r += w.sm[r].real() * s;
            im_i += w.sm[r].imag() * s;
        }
        // i * (im_r + i im_i) = -im_i + i im_r
        v[t] = Complex(re_r - im_i, re_i + im_r);
        v[f - t] = Complex(re_r + im_i, re_i - im_r);
    }
    v[0] = x0;
}

// Decimation in frequency over the factor list: the data of every sequence
// end in digit-reversed order.
void Fft_Mixed_Radix_Transform(Complex *a, int ntot, int n, int nspan, const std::vector<int> &fac,
                               float sign, Mixed_Radix_Work &w) {
    const int s = nspan / n;
    const int nhi = ntot / nspan;
    int prev_odd = 0;
    int kspan = n;
    for (int f : fac) {
        const int m = kspan / f;
        const int tw_step = n / kspan;
        if (f > 4 && f != prev_odd) {
            for (int r = 0; r < f; ++r) {
                const double ang = 2.0 * 3.14159265358979323846 * r / f;
                w.ck[r] = static_cast<float>(std::cos(ang));
                w.sk[r] = static_cast<float>(sign * std::sin(ang));
            }
            prev_odd = f;
        }
        for (int hi = 0; hi < nhi; ++hi)
            for (int b = 0; b < n; b += kspan)
                for (int j = 0; j < m; ++j) {
                    Complex *base = a + static_cast<std::ptrdiff_t>(hi) * nspan +
                                    static_cast<std::ptrdiff_t>(b + j) * s;
                    for (int lo = 0; lo < s; ++lo) {
                        Complex *p = base + lo;
                        for (int t = 0; t < f; ++t)
                            w.v[t] = p[static_cast<std::ptrdiff_t>(t) * m * s];
                        small_dft(w, f, sign);
                        p[0] = w.v[0];
                        for (int t = 1; t < f; ++t) {
                            if (j != 0)
                                cmul(w.v[t], w.roots[t * j * tw_step]);
                            p[static_cast<std::ptrdiff_t>(t) * m * s] = w.v[t];
                        }
                    }
                }
        kspan = m;
    }
}

// Brings every sequence from digit-reversed to natural order along the
// permutation cycles, one element of all sequences at a time.
void Fft_Mixed_Radix_Permute(Complex *a, int ntot, int n, int nspan, Mixed_Radix_Work &w) {
    const int s = nspan / n;
    const int nhi = ntot / nspan;
    for (int hi = 0; hi < nhi; ++hi) {
        Complex *seq = a + static_cast<std::ptrdiff_t>(hi) * nspan;
        for (int c : w.cycles) {
            Complex *start = seq + static_cast<std::ptrdiff_t>(c) * s;
            for (int lo = 0; lo < s; ++lo)
                w.row[lo] = start[lo];
            int d = c;
            for (;;) {
                const int src = w.from[d];
                Complex *dst = seq + static_cast<std::ptrdiff_t>(d) * s;
                if (src == c) {
                    for (int lo = 0; lo < s; ++lo)
                        dst[lo] = w.row[lo];
                    break;
                }
                const Complex *from = seq + static_cast<std::ptrdiff_t>(src) * s;
                for (int lo = 0; lo < s; ++lo)
                    dst[lo] = from[lo];
                d = src;
            }
        }
    }
}

void prepare(Mixed_Radix_Work &w, int n, int s, const std::vector<int> &fac, float sign) {
    int maxf = 0;
    for (int f : fac)
        maxf = std::max(maxf, f);
    // roots as products of a coarse and a fine table, in double: few sines
    // and cosines, and single-precision accuracy still
    constexpr int fine = 64;
    const double step = 2.0 * 3.14159265358979323846 / n;
    std::complex<double> fine_roots[fine];
    for (int r = 0; r < fine; ++r)
        fine_roots[r] = std::polar(1.0, sign * step * r);
    w.roots.resize(n);
    for (int e0 = 0; e0 < n; e0 += fine) {
        const std::complex<double> coarse = std::polar(1.0, sign * step * e0);
        for (int r = 0; r < fine && e0 + r < n; ++r) {
            const std::complex<double> z(
                coarse.real() * fine_roots[r].real() - coarse.imag() * fine_roots[r].imag(),
                coarse.real() * fine_roots[r].imag() + coarse.imag() * fine_roots[r].real());
            w.roots[e0 + r] = Complex(static_cast<float>(z.real()), static_cast<float>(z.imag()));
        }
    }
    w.v.resize(maxf);
    w.sp.resize(maxf / 2 + 1);
    w.sm.resize(maxf / 2 + 1);
    w.ck.resize(maxf);
    w.sk.resize(maxf);
    w.row.resize(s);

    // position p holds frequency d1 + f1 d2 + f1 f2 d3 ..., p = d1 n/f1 + d2 n/(f1 f2) + ...
    w.from.resize(n);
    const int q = static_cast<int>(fac.size());
    std::vector<int> digit(q, 0), weight(q, 1);
    for (int i = 1; i < q; ++i)
        weight[i] = weight[i - 1] * fac[i - 1];
    // p counts with its last digit fastest; k follows with the digits reversed
    for (int p = 0, k = 0; p < n; ++p) {
        w.from[k] = p;
        for (int i = q - 1; i >= 0; --i) {
            if (++digit[i] < fac[i]) {
                k += weight[i];
                break;
            }
            digit[i] = 0;
            k -= (fac[i] - 1) * weight[i];
        }
    }
    std::vector<bool> seen(n, false);
    w.cycles.clear();
    for (int p = 0; p < n; ++p) {
        if (seen[p] || w.from[p] == p)
            continue;
        w.cycles.push_back(p);
        for (int d = p; !seen[d]; d = w.from[d])
            seen[d] = true;
    }
}

} // namespace detail

void Fft_Mixed_Radix(std::span<Complex> array, int ntot, int n, int nspan, bool inv, int *stat) {
    if (n < 2)
        return;
    if (nspan < n || nspan % n != 0 || ntot < nspan || ntot % nspan != 0 ||
        array.size() < static_cast<std::size_t>(ntot)) {
        if (stat)
            *stat = FFT_BAD_ARGUMENTS;
        return;
    }
    const float sign = inv ? 1.0f : -1.0f;
    const std::vector<int> fac = detail::singleton_factors(n);
    detail::Mixed_Radix_Work w;
    try {
        detail::prepare(w, n, nspan / n, fac, sign);
    } catch (const std::bad_alloc &) {
        if (!stat)
            throw;
        *stat = FFT_ALLOCATION_FAILED;
        return;
    }
    detail::Fft_Mixed_Radix_Transform(array.data(), ntot, n, nspan, fac, sign, w);
    detail::Fft_Mixed_Radix_Permute(array.data(), ntot, n, nspan, w);
    if (stat)
        *stat = FFT_OK;
}

void Fft_Nd_Driver(std::span<Complex> array, std::span<const int> dims,
                   std::optional<std::span<const int>> dim, std::optional<bool> inv, int *stat) {
    const int r = static_cast<int>(dims.size());
    auto refuse = [stat] {
        if (stat)
            *stat = FFT_BAD_ARGUMENTS;
    };
    std::int64_t ntot = 1;
    for (int e : dims) {
        if (e < 1)
            return refuse();
        ntot *= e;
        if (ntot > std::numeric_limits<int>::max())
            return refuse();
    }
    if (r < 1 || static_cast<std::size_t>(ntot) != array.size())
        return refuse();
    std::vector<int> list;
    if (dim) {
        const std::size_t used = std::min(dim->size(), dims.size());
        for (std::size_t i = 0; i < used; ++i) {
            const int d = (*dim)[i];
            if (d < 1 || d > r)
                return refuse();
            list.push_back(d);
        }
    } else {
        for (int d = 1; d <= r; ++d)
            list.push_back(d);
    }
    const bool inverse = inv.value_or(false);

    double p = 1.0;
    for (int d : list)
        p *= dims[d - 1];
    const float scale = std::sqrt(1.0f / static_cast<float>(p));
    for (Complex &z : array)
        z = Complex(z.real() * scale, z.imag() * scale);

    if (stat)
        *stat = FFT_OK;
    for (int d : list) {
        int nspan = 1;
        for (int i = 0; i < d; ++i)
            nspan *= dims[i];
        int st = FFT_OK;
        Fft_Mixed_Radix(array, static_cast<int>(ntot), dims[d - 1], nspan, inverse,
                        stat ? &st : nullptr);
        if (stat && st != FFT_OK) {
            *stat = st;
            break;
        }
    }
}

} // namespace lkrn_fft
