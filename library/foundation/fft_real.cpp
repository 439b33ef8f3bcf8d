// The packed real transform and the radix-2 complex transform it runs on, both in place
// and unnormalised, as the Fourier filters of the engine and the plotter use them.
#include "library/foundation/fft.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace lkrn_fft {

namespace {

// 1-based view of the caller's array, as the transforms are written.
struct One_Based {
    float *p;
    float &operator()(int i) const { return p[i - 1]; }
};

// nn must be a power of two, as both the reordering and the doubling of mmax rest on it. data
// holds nn pairs of real and imaginary part, and isign is the sign of the exponent.
void complex_fft(One_Based data, int nn, int isign) {
    const int nreal = 2 * nn;
    int j = 1;
    for (int i = 1; i <= nreal; i += 2) {
        // j is i with its bits reversed. For nn = 4 the second and third pairs change places; the
        // test j > i keeps a pair from being swapped back.
        if (j > i) {
            std::swap(data(j), data(i));
            std::swap(data(j + 1), data(i + 1));
        }
        int k = nn;
        while (k >= 2 && j > k) {
            j -= k;
            k /= 2;
        }
        j += k;
    }
    int mmax = 2;
    while (nreal > mmax) {
        const int step = 2 * mmax;
        const double theta = 6.28318530717959 / (isign * mmax);
        const double s = std::sin(0.5 * theta);
        // wpr is cos(theta) - 1, written through the half-angle sine so that small angles lose no
        // digits.
        const double wpr = -2.0 * s * s, wpi = std::sin(theta);
        double wr = 1.0, wi = 0.0;
        for (int m = 1; m <= mmax - 1; m += 2) {
            for (int i = m; i <= nreal; i += step) {
                const int jj = i + mmax;
                const float tr = static_cast<float>(wr * data(jj) - wi * data(jj + 1));
                const float ti = static_cast<float>(wr * data(jj + 1) + wi * data(jj));
                data(jj) = data(i) - tr;
                data(jj + 1) = data(i + 1) - ti;
                data(i) += tr;
                data(i + 1) += ti;
            }
            const double w = wr;
            wr = w * wpr - wi * wpi + w;
            wi = wi * wpr + w * wpi + wi;
        }
        mmax = step;
    }
}

// n is a power of two. Even samples serve as real and odd ones as imaginary parts of n / 2 complex
// points; isign 1 transforms first and then separates the two, any other value undoes the
// separation first.
void real_fft(One_Based data, int n, int isign) {
    double theta = 3.141592653589793 / (n / 2);
    const float c1 = 0.5f;
    float c2;
    if (isign == 1) {
        c2 = -0.5f;
        complex_fft(data, n / 2, 1);
    } else {
        c2 = 0.5f;
        theta = -theta;
    }
    const double s = std::sin(0.5 * theta);
    const double wpr = -2.0 * s * s, wpi = std::sin(theta);
    double wr = 1.0 + wpr, wi = wpi;
    // Bins i - 1 and n / 2 + 1 - i are worked as a pair, since each needs the other's old value.
    // For n = 8 only bins 1 and 3 are rewritten; the middle bin 2 maps onto itself.
    for (int i = 2; i <= n / 4; ++i) {
        const int i1 = 2 * i - 1, i2 = i1 + 1, i3 = n + 3 - i2, i4 = i3 + 1;
        const float h1r = c1 * (data(i1) + data(i3)), h1i = c1 * (data(i2) - data(i4));
        const float h2r = -c2 * (data(i2) + data(i4)), h2i = c2 * (data(i1) - data(i3));
        data(i1) = static_cast<float>(h1r + wr * h2r - wi * h2i);
        data(i2) = static_cast<float>(h1i + wr * h2i + wi * h2r);
        data(i3) = static_cast<float>(h1r - wr * h2r + wi * h2i);
        data(i4) = static_cast<float>(-h1i + wr * h2i + wi * h2r);
        const double w = wr;
        wr = w * wpr - wi * wpi + w;
        wi = wi * wpr + w * wpi + wi;
    }
    const float h1r = data(1);
    if (isign == 1) {
        // The first and last bins are purely real and so share the first pair. Forward then
        // inverse returns the input times n / 2.
        data(1) = h1r + data(2);
        data(2) = h1r - data(2);
    } else {
        data(1) = c1 * (h1r + data(2));
        data(2) = c1 * (h1r - data(2));
        complex_fft(data, n / 2, -1);
    }
}

} // namespace

void Complex_Fft(std::span<float> data, int nn, int isign) {
    if (nn < 1 || data.size() < static_cast<std::size_t>(2 * nn))
        return;
    complex_fft({data.data()}, nn, isign);
}

void Real_Fft(std::span<float> data, int n, int isign) {
    if (n < 2 || data.size() < static_cast<std::size_t>(n))
        return;
    real_fft({data.data()}, n, isign);
}

} // namespace lkrn_fft
