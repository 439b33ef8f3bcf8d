// Radial integrals <j_L>(k) of hydrogen-like, Slater-type and tabulated radial
// densities, built from the Fourier-Bessel integrals of r^N exp(-a r).
#include "engine/form_factors/form_factors.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "library/foundation/random_deviates.h"
#include "library/foundation/spher_harm.h"

namespace lkrn_form_factors {

namespace {

namespace t = lkrn_engine_tables;

// Integral of r^(N+2) exp(-a r) j_L(k r), in double: the hydrogen-like sums
// alternate in sign and cancel to a small part of their terms, which single
// precision leaves at about 1E-4 by n = 5.
double Slater_Bessel_Integral(int N, int L, double a, double k) {
    return lkrn_spherical_harmonics::Slater_Bessel_Integral(N, L, a, k);
}

// n! in double: exact up to 22!, from ln Gamma beyond (32-bit products
// overflow from 13!).
double fact(int n) {
    if (n <= 22) {
        double f = 1.0;
        for (int i = 2; i <= n; ++i)
            f *= i;
        return f;
    }
    return std::exp(lkrn_random_deviates::Log_Gamma(n + 1.0));
}

// Repeated multiplication keeps the sign of a negative base, which the factor (-2)^G further down
// relies on: ipow(-2, 3) = -8. An exponent of 0 or less gives 1.
double ipow(double x, int e) {
    double r = 1.0;
    for (int i = 0; i < e; ++i)
        r *= x;
    return r;
}

void clear(std::span<float> a) {
    std::fill(a.begin(), a.end(), 0.0f);
}

// Elements J = 0 .. Lmax / 2 that both arrays hold.
int even_count(int Lmax, std::span<float> jl, std::span<float> djl) {
    // The shorter array sets the limit, so a caller may pass fewer elements than Lmax asks for.
    // Lmax = 6 gives 4 elements (L = 0, 2, 4, 6), and a negative Lmax counts as 0.
    const auto held = std::min(jl.size(), djl.size());
    return static_cast<int>(
        std::min<std::size_t>(static_cast<std::size_t>(std::max(Lmax, 0) / 2 + 1), held));
}

} // namespace

// Expands the squared radial function into powers of r and sums their Bessel integrals: jl[J]
// belongs to L = 2 J, djl[J] is its derivative by Z. Both arrays are zeroed first, so the early
// returns leave zeros, as do elements past the computed range.
void Hydrogen_Radial_Integrals(int n, int l, int Lmax, float Z, float k, std::span<float> jl,
                               std::span<float> djl) {
    clear(jl);
    clear(djl);
    // With l >= 0 this also rules out n = 0, which would divide by zero in d below.
    if (n <= l) {
        lkrn_front_end::Stop_Warning(" Invalid n in hydrogen-like radial function", 1);
        return;
    }
    const double na = n * static_cast<double>(Bohr_Radius);
    const double d = 2.0 * Z / na;
    if (d <= 0.0) {
        lkrn_front_end::Stop_Warning("Zeff smaller or equal zero in hydrogen-like radial function",
                                     1);
        return;
    }
    const int K = n - l - 1;
    // Normalisation of the squared function. For n = 1, l = 0 it is 1/2, the single term gives d^3
    // * 2 / d^3 = 2 at k = 0, and <j_0> comes out as 1.
    const double h = fact(n + l) * fact(n - l - 1) / (2.0 * n);
    const int nJ = even_count(Lmax, jl, djl);
    std::array<double, 32> acc{}, dacc{};
    for (int m = 0; m <= 2 * K; ++m) {
        double S = 0.0;
        // The bounds keep both i and j within 0 .. K while i + j = m. With K = 2 and m = 3, j runs
        // over 1 and 2, pairing with i = 2 and 1.
        for (int j = std::max(0, m - K); j <= std::min(K, m); ++j) {
            const int i = m - j;
            S += 1.0 / (fact(i) * fact(j) * fact(2 * l + 1 + i) * fact(2 * l + 1 + j) *
                        fact(K - i) * fact(K - j));
        }
        const double c = (m % 2 == 0 ? 1.0 : -1.0) * S;
        const int p = 2 * l + m;
        const double dp2 = ipow(d, p + 2), dp3 = dp2 * d;
        for (int J = 0; J < nJ && J < 32; ++J) {
            const double s0 = Slater_Bessel_Integral(p, 2 * J, d, k);
            const double s1 = Slater_Bessel_Integral(p + 1, 2 * J, d, k);
            acc[static_cast<std::size_t>(J)] += c * dp3 * s0;
            // Product rule on d^(p+3) I_p: the power gives (p+3) d^(p+2) I_p, and the exponential
            // brings down -r, which raises the integral to p + 1.
            dacc[static_cast<std::size_t>(J)] += c * ((p + 3) * dp2 * s0 - dp3 * s1);
        }
    }
    for (int J = 0; J < nJ && J < 32; ++J) {
        const auto u = static_cast<std::size_t>(J);
        jl[u] = static_cast<float>(acc[u] * h);
        // The sum was differentiated by d; d = 2 Z / na turns that into a derivative by Z through
        // the factor 2 / na.
        djl[u] = static_cast<float>(dacc[u] * 2.0 * h / na);
    }
}

// The density is r^(2n) exp(-2 zeta r), a single term, so nothing has to be accumulated over
// powers. djl is the derivative by zeta, which must not be zero because it divides there.
void Slater_Radial_Integrals(int n, int Lmax, float zeta, float k, std::span<float> jl,
                             std::span<float> djl) {
    clear(jl);
    clear(djl);
    const double z2 = 2.0 * static_cast<double>(zeta);
    // Makes the integral of the density times r^2 equal to 1, so <j_0> is 1 at k = 0. For n = 2
    // this is z2^7 / 6!.
    const double PF = ipow(z2, 2 * n + 3) / fact(2 * n + 2);
    const int nJ = even_count(Lmax, jl, djl);
    for (int J = 0; J < nJ; ++J) {
        const auto u = static_cast<std::size_t>(J);
        const double v = PF * Slater_Bessel_Integral(2 * n, 2 * J, z2, k);
        jl[u] = static_cast<float>(v);
        // The first part differentiates PF, which goes as zeta^(2n+3); the second differentiates
        // exp(-2 zeta r), which brings down -2 r and so needs the integral with N one higher.
        djl[u] = static_cast<float>(v * (2 * n + 3) / zeta -
                                    2.0 * PF * Slater_Bessel_Integral(2 * n + 1, 2 * J, z2, k));
    }
}

// Fills up to four elements from fitted Gaussian sums in s2. djl stays zero: there is no exponent
// to differentiate by.
void Tabulated_Radial_Integrals(int p, int J, float s2, std::span<float> jl, std::span<float> djl) {
    clear(jl);
    clear(djl);
    const auto &c = t::Form_Factor_Tables(p, J).f;
    const std::size_t nc = std::min<std::size_t>(jl.size(), 4);
    for (std::size_t b = 0; b < nc; ++b) {
        // Each L takes seven coefficients: three amplitude and exponent pairs, then a constant.
        const float *q = c.data() + 7 * b;
        const float v = q[0] * std::exp(-q[1] * s2) + q[2] * std::exp(-q[3] * s2) +
                        q[4] * std::exp(-q[5] * s2) + q[6];
        // The expansions for L >= 2 are stored divided by s^2.
        jl[b] = b == 0 ? v : v * s2;
    }
}

// Integral of the product of the l = 0 and l = 1 functions of the same n with j_1, each with its
// own charge. dj1[0] is the derivative by Zp, dj1[1] by Zs. The l = 1 function needs n >= 2.
void Hydrogen_Cross_Radial_Integral(int n, float Zp, float Zs, float k, std::span<float> j1,
                                    std::span<float> dj1) {
    clear(j1);
    clear(dj1);
    if (n < 2) {
        lkrn_front_end::Stop_Warning(" Invalid n in hydrogen-like radial function ", 1);
        return;
    }
    const double na = n * static_cast<double>(Bohr_Radius);
    const double ap = Zp / na, as = Zs / na;
    if (as <= 0.0 || ap <= 0.0) {
        lkrn_front_end::Stop_Warning("Zeff smaller or equal zero in hydrogen-like radial function",
                                     1);
        return;
    }
    // Product of the two norms; the powers of 2 they leave, 2^4 over 2 n, give the 8 / n.
    const double w = 8.0 * std::sqrt(fact(n + 1) * fact(n) * fact(n - 1) * fact(n - 2)) / n;
    const double a = ap + as;
    double v1 = 0.0, d1 = 0.0, d2 = 0.0;
    for (int G = 0; G <= 2 * n - 3; ++G) {
        const double I1 = Slater_Bessel_Integral(G + 1, 1, a, k);
        const double I2 = Slater_Bessel_Integral(G + 2, 1, a, k);
        double V = 0.0, Dp = 0.0, Ds = 0.0;
        // J counts powers of r in the l = 0 polynomial (at most n - 1), K in the l = 1 one (at
        // most n - 2). For n = 2 the pairs (J, K) are (0, 0) and (1, 0).
        for (int K = std::max(0, G - n + 1); K <= std::min(G, n - 2); ++K) {
            const int J = G - K;
            const double c = ipow(-2.0, G) / (fact(J) * fact(J + 1) * fact(n - 1 - J) * fact(K) *
                                              fact(K + 3) * fact(n - 2 - K));
            V += c * std::pow(as, 1.5 + J) * std::pow(ap, 2.5 + K);
            Dp += c * (2.5 + K) * std::pow(as, 1.5 + J) * std::pow(ap, 1.5 + K);
            Ds += c * (1.5 + J) * std::pow(as, 0.5 + J) * std::pow(ap, 2.5 + K);
        }
        v1 += V * I1;
        // The exponential depends on ap + as, so both derivatives share the term -V * I2 and
        // differ only in Dp and Ds.
        d1 += Dp * I1 - V * I2;
        d2 += Ds * I1 - V * I2;
    }
    if (!j1.empty())
        j1[0] = static_cast<float>(v1 * w);
    if (!dj1.empty())
        dj1[0] = static_cast<float>(d1 * w / na);
    if (dj1.size() > 1)
        dj1[1] = static_cast<float>(d2 * w / na);
}

} // namespace lkrn_form_factors
