// In-place three-dimensional power-of-two transform of density maps: radix-4
// passes (one radix-2 pass first on axes of odd exponent) with twiddles from a
// quarter-wave sine table in bit-reversed group order, then one reordering
// pass for all three axes.
#include "library/foundation/fft.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace lkrn_fft {

namespace detail {

struct Pow2_Tables {
    int t = 0, L = 0;
    std::vector<float> S; // S[k] = sin(k pi / 2L), k = 1..L-1
    std::vector<int> B;   // B[k] = k with its t bits reversed, k = 0..L-1
};

void build_tables(Pow2_Tables &tb, int mmax) {
    tb.t = std::max(mmax - 2, 2);
    const int L = tb.L = 1 << tb.t;
    auto &S = tb.S;
    S.assign(L + 1, 0.0f);
    S[L] = 1.0f;
    float angle = 0.7853982f;
    S[L / 2] = std::sin(angle);
    for (int level = 2; level <= tb.t; ++level) {
        const int h = L >> (level - 1), hp = h / 2;
        angle *= 0.5f;
        S[hp] = std::sin(angle);
        S[L - hp] = std::cos(angle);
        for (int j = 1; j <= (L - 2 * h) / h; ++j)
            S[hp + j * h] = S[L - hp] * S[j * h] + S[hp] * S[L - j * h];
    }
    auto &B = tb.B;
    B.assign(L, 0);
    B[1] = L / 2;
    for (int w = 1, d = L / 2, level = 1; level < tb.t; ++level) {
        w *= 2;
        d /= 2;
        B[w] = d;
        for (int j = 1; j <= w - 1; ++j)
            B[w + j] = B[j] + d;
    }
}

struct Twiddle {
    float c1, s1, c2, s2, c3, s3;
};

// cos and sin of idx * pi / 2L, idx = 0..4L-1, exact on the axes.
void table_cs(const Pow2_Tables &tb, int idx, float &c, float &s) {
    const int L = tb.L;
    const int quadrant = idx / L, r = idx % L;
    const float bc = r == 0 ? 1.0f : tb.S[L - r];
    const float bs = r == 0 ? 0.0f : tb.S[r];
    switch (quadrant & 3) {
    case 0:
        c = bc, s = bs;
        break;
    case 1:
        c = -bs, s = bc;
        break;
    case 2:
        c = -bc, s = -bs;
        break;
    default:
        c = bs, s = -bc;
        break;
    }
}

Twiddle group_twiddle(const Pow2_Tables &tb, int g) {
    Twiddle w;
    if (g == 1) {
        // pi/4: the factors are exact up to the one division by sqrt 2
        const float r = 1.0f / 1.4142135f;
        return {r, r, 0.0f, 1.0f, -r, r};
    }
    const int b = tb.B[g];
    table_cs(tb, b, w.c1, w.s1);
    table_cs(tb, 2 * b, w.c2, w.s2);
    table_cs(tb, 3 * b, w.c3, w.s3);
    return w;
}

// One axis of length n = 2^m: element (o, j, i) at o*ostride + j*s + i,
// o < nouter, i < ninner. Positive exponent, output in bit-reversed order.
void transform_axis(float *d, int m, std::ptrdiff_t s, int ninner, int nouter,
                    std::ptrdiff_t ostride, const std::vector<Twiddle> &tw) {
    const int n = 1 << m;
    for (int o = 0; o < nouter; ++o) {
        float *line = d + 2 * o * ostride;
        int groups = 1, gsize = n;
        if (m % 2 == 1) {
            const int half = n / 2;
            for (int j = 0; j < half; ++j) {
                float *a = line + 2 * j * s, *b = line + 2 * (j + half) * s;
                for (int i = 0; i < 2 * ninner; ++i) {
                    const float x = a[i], y = b[i];
                    a[i] = x + y;
                    b[i] = x - y;
                }
            }
            groups = 2;
            gsize = half;
        }
        for (; gsize >= 4; groups *= 4, gsize /= 4) {
            const int q = gsize / 4;
            const std::ptrdiff_t qs = 2 * q * s;
            for (int g = 0; g < groups; ++g) {
                const Twiddle w = tw[g];
                for (int j = 0; j < q; ++j) {
                    float *p0 = line + 2 * (g * gsize + j) * s;
                    float *p1 = p0 + qs, *p2 = p1 + qs, *p3 = p2 + qs;
                    for (int i = 0; i < 2 * ninner; i += 2) {
                        const float x0r = p0[i], x0i = p0[i + 1];
                        // w^2 x2, w x1, w^3 x3
                        const float ar = w.c2 * p2[i] - w.s2 * p2[i + 1];
                        const float ai = w.c2 * p2[i + 1] + w.s2 * p2[i];
                        const float br = w.c1 * p1[i] - w.s1 * p1[i + 1];
                        const float bi = w.c1 * p1[i + 1] + w.s1 * p1[i];
                        const float cr = w.c3 * p3[i] - w.s3 * p3[i + 1];
                        const float ci = w.c3 * p3[i + 1] + w.s3 * p3[i];
                        const float ur = x0r + ar, ui = x0i + ai;
                        const float vr = x0r - ar, vi = x0i - ai;
                        const float pr = br + cr, pi = bi + ci;
                        const float qr = br - cr, qi = bi - ci;
                        p0[i] = ur + pr;
                        p0[i + 1] = ui + pi;
                        p1[i] = ur - pr;
                        p1[i + 1] = ui - pi;
                        p2[i] = vr - qi; // v + i q
                        p2[i + 1] = vi + qr;
                        p3[i] = vr + qi; // v - i q
                        p3[i + 1] = vi - qr;
                    }
                }
            }
        }
    }
}

// Bit reversal over m bits from the t-bit table.
std::vector<int> axis_reversal(const Pow2_Tables &tb, int m) {
    const int n = 1 << m;
    std::vector<int> rev(n);
    for (int i = 0; i < n; ++i) {
        if (m <= tb.t) {
            rev[i] = tb.B[i] >> (tb.t - m);
        } else {
            const int extra = m - tb.t;
            int hi = i >> tb.t, rhi = 0;
            for (int b = 0; b < extra; ++b, hi >>= 1)
                rhi = (rhi << 1) | (hi & 1);
            rev[i] = (tb.B[i & (tb.L - 1)] << extra) | rhi;
        }
    }
    return rev;
}

int extent_exponent(int n) {
    for (int m = 3; m <= 20; ++m)
        if (n == (1 << m))
            return m;
    return 0;
}

} // namespace detail

void Fft_3D_Pow2(std::span<Complex> array, int n1, int n2, int n3, int direction, int &err) {
    const int m1 = detail::extent_exponent(n1), m2 = detail::extent_exponent(n2),
              m3 = detail::extent_exponent(n3);
    if (m1 == 0 || m2 == 0 || m3 == 0 ||
        array.size() != static_cast<std::size_t>(n1) * n2 * static_cast<std::size_t>(n3)) {
        err = 1;
        return;
    }
    if (direction < -1 || direction > 1) {
        err = 2;
        return;
    }
    err = 0;
    detail::Pow2_Tables tb;
    detail::build_tables(tb, std::max({m1, m2, m3}));
    if (direction == 0)
        return;

    const std::size_t ntot = array.size();
    float *d = reinterpret_cast<float *>(array.data());
    if (direction == -1) {
        const float fn = static_cast<float>(ntot);
        for (std::size_t i = 0; i < ntot; ++i) {
            d[2 * i] = d[2 * i] / fn;
            d[2 * i + 1] = -d[2 * i + 1] / fn;
        }
    }

    // the groups of the last radix-4 pass of the longest axis are the most any pass has
    std::vector<detail::Twiddle> tw(tb.L);
    for (int g = 0; g < tb.L; ++g)
        tw[g] = detail::group_twiddle(tb, g);

    const std::ptrdiff_t s2 = n1, s3 = static_cast<std::ptrdiff_t>(n1) * n2;
    detail::transform_axis(d, m1, 1, 1, n2 * n3, n1, tw);
    detail::transform_axis(d, m2, s2, n1, n3, s3, tw);
    detail::transform_axis(d, m3, s3, static_cast<int>(s3), 1, 0, tw);

    const std::vector<int> r1 = detail::axis_reversal(tb, m1), r2 = detail::axis_reversal(tb, m2),
                           r3 = detail::axis_reversal(tb, m3);
    for (int k = 0; k < n3; ++k)
        for (int j = 0; j < n2; ++j) {
            const std::ptrdiff_t row = s2 * j + s3 * k;
            const std::ptrdiff_t rrow = s2 * r2[j] + s3 * r3[k];
            for (int i = 0; i < n1; ++i) {
                const std::ptrdiff_t p = row + i, q = rrow + r1[i];
                if (q > p)
                    std::swap(array[p], array[q]);
            }
        }

    if (direction == -1)
        for (std::size_t i = 0; i < ntot; ++i)
            d[2 * i + 1] = -d[2 * i + 1];
}

} // namespace lkrn_fft
