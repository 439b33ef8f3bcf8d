// Single-orbital models: one normalised combination, with relative phases, of
// the real orbitals of a p, d or f shell ("DIPO", "QUAD", "HXAP"), and the s-p
// hybrid ("DISP"), each times one radial function. The density
// |sum u_j e^(i phi_j) Y_j|^2 is expanded in real harmonics through the
// integrals of three real harmonics over the sphere, formed once by a
// quadrature that is exact for these degrees.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "engine/form_factors/form_factors.h"
#include "engine/form_factors/form_factors_detail.h"
#include "engine/model/atom_kind_tables.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "library/foundation/messages.h"
#include "library/foundation/spher_harm.h"

namespace lkrn_form_factors {

namespace {

namespace t = lkrn_engine_tables;
namespace sh = lkrn_spherical_harmonics;
using lkrn_model_slots::Atom_Slot;

constexpr double Deg = 0.017453292;
constexpr int Max_K = 7;  // orbitals of an f shell
constexpr int Max_L2 = 4; // L = 0, 2, 4, 6
using Square = std::array<std::array<double, Max_K>, Max_K>;

// Orbital j of shell l as (m, p) of Real_Ylm: decreasing m, cosine before
// sine, m = 0 last.
std::array<int, 2> orbital(int l, int j) {
    if (j == 2 * l)
        return {0, 1};
    return {l - j / 2, j % 2 == 0 ? 1 : -1};
}

// G[L/2][M + 6][i][j] = integral of Y_i Y_j y_LM over the sphere for shell l.
struct Gaunt {
    std::array<std::array<Square, 13>, Max_L2> G{};
};

// Gauss-Legendre nodes and weights on [-1, 1].
void gauss_legendre(int n, std::array<double, 16> &x, std::array<double, 16> &w) {
    for (int i = 0; i < n; ++i) {
        double z = std::cos(3.141592653589793 * (i + 0.75) / (n + 0.5));
        double dp = 0.0;
        for (int it = 0; it < 100; ++it) {
            double p0 = 1.0, p1 = z;
            for (int k = 2; k <= n; ++k) {
                const double p2 = ((2 * k - 1) * z * p1 - (k - 1) * p0) / k;
                p0 = p1;
                p1 = p2;
            }
            dp = n * (z * p1 - p0) / (z * z - 1.0);
            const double dz = p1 / dp;
            z -= dz;
            if (std::abs(dz) < 1e-15)
                break;
        }
        x[static_cast<std::size_t>(i)] = z;
        w[static_cast<std::size_t>(i)] = 2.0 / ((1.0 - z * z) * dp * dp);
    }
}

// Exact for products of degree up to 3 l <= 9 in cos(theta) and in phi.
Gaunt make_gaunt(int l) {
    Gaunt g;
    constexpr int Nt = 16, Np = 32;
    std::array<double, 16> x{}, w{};
    gauss_legendre(Nt, x, w);
    const int K = 2 * l + 1;
    for (int a = 0; a < Nt; ++a) {
        const double ct = x[static_cast<std::size_t>(a)], st = std::sqrt(1.0 - ct * ct);
        for (int b = 0; b < Np; ++b) {
            const double ph = 2.0 * 3.141592653589793 * b / Np;
            const Vec3 u{static_cast<float>(st * std::cos(ph)),
                         static_cast<float>(st * std::sin(ph)), static_cast<float>(ct)};
            const double wt = w[static_cast<std::size_t>(a)] * 2.0 * 3.141592653589793 / Np;
            std::array<double, Max_K> Y{};
            for (int j = 0; j < K; ++j) {
                const auto o = orbital(l, j);
                Y[static_cast<std::size_t>(j)] = sh::Real_Ylm(l, o[0], o[1], u);
            }
            for (int L = 0; L <= 2 * l; L += 2)
                for (int M = -L; M <= L; ++M) {
                    const double y = wt * sh::Real_Ylm(L, std::abs(M), M < 0 ? -1 : 1, u);
                    auto &G = g.G[static_cast<std::size_t>(L / 2)][static_cast<std::size_t>(M + 6)];
                    for (int i = 0; i < K; ++i)
                        for (int j = 0; j < K; ++j)
                            G[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] +=
                                Y[static_cast<std::size_t>(i)] * Y[static_cast<std::size_t>(j)] * y;
                }
        }
    }
    return g;
}

const Gaunt &gaunt(int l) {
    // Built once from constants; holds across runs.
    static const std::array<Gaunt, 3> g{make_gaunt(1), make_gaunt(2), make_gaunt(3)};
    return g[static_cast<std::size_t>(l - 1)];
}

// W_ij = sum over L of (-1)^(L/2) c_L sum_M G(i, j, LM) y_LM(u).
Square angular_matrix(int l, const Vec3 &u, const std::array<double, Max_L2> &c) {
    const Gaunt &g = gaunt(l);
    const int K = 2 * l + 1;
    Square W{};
    for (int L = 0; L <= 2 * l; L += 2) {
        const double sign = (L / 2) % 2 == 0 ? 1.0 : -1.0;
        const double cl = sign * c[static_cast<std::size_t>(L / 2)];
        if (cl == 0.0)
            continue;
        for (int M = -L; M <= L; ++M) {
            const double y = cl * sh::Real_Ylm(L, std::abs(M), M < 0 ? -1 : 1, u);
            const auto &G = g.G[static_cast<std::size_t>(L / 2)][static_cast<std::size_t>(M + 6)];
            for (int i = 0; i < K; ++i)
                for (int j = 0; j < K; ++j)
                    W[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] +=
                        y * G[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
        }
    }
    return W;
}

// The quadratic form sum u_i u_j cos(phi_i - phi_j) W_ij and its gradients by
// the u_i and the phi_i (radians).
struct Form {
    int K = 0;
    std::array<double, Max_K> u{}, phi{};
    double value(const Square &W) const {
        double v = 0.0;
        for (int i = 0; i < K; ++i)
            for (int j = 0; j < K; ++j)
                v += u[i] * u[j] * std::cos(phi[i] - phi[j]) * W[i][j];
        return v;
    }
    void gradients(const Square &W, std::array<double, Max_K> &du,
                   std::array<double, Max_K> &dphi) const {
        for (int i = 0; i < K; ++i) {
            du[i] = 0.0;
            dphi[i] = 0.0;
            for (int j = 0; j < K; ++j) {
                du[i] += 2.0 * u[j] * std::cos(phi[i] - phi[j]) * W[i][j];
                dphi[i] -= 2.0 * u[i] * u[j] * std::sin(phi[i] - phi[j]) * W[i][j];
            }
        }
    }
};

void put(std::span<float> D, int pos, double d) {
    if (static_cast<std::size_t>(pos) <= D.size())
        D[static_cast<std::size_t>(pos - 1)] = static_cast<float>(d);
}

// Reduces a phase position modulo 360 (sign kept) and writes it back.
double reduced_phase(int n, int pos) {
    float &v = t::Atom_Param_Table.value(n, pos);
    v = std::fmod(v, 360.0f);
    return v * Deg;
}

// The coefficients and phases of an orbital (coefficient positions cpos,
// phase positions ppos, 0 for the first orbital's phase 0); false with the
// message and zero results when their norm vanishes.
bool normalise(int n, int K, const int *cpos, const int *ppos, Form &f, double &N, float &re,
               float &im, std::span<float> dre, std::span<float> dim) {
    auto &at = t::Atom_Param_Table;
    f.K = K;
    double s = 0.0;
    for (int j = 0; j < K; ++j) {
        const double c = at.value(n, cpos[j]);
        f.u[static_cast<std::size_t>(j)] = c;
        s += c * c;
        f.phi[static_cast<std::size_t>(j)] = ppos[j] == 0 ? 0.0 : reduced_phase(n, ppos[j]);
    }
    N = std::sqrt(s);
    if (N <= 0.00001) {
        lkrn_console_messages::Error_Message("Zero norm of an orbital, nothing is calculated");
        re = 0.0f;
        im = 0.0f;
        std::fill(dre.begin(), dre.end(), 0.0f);
        std::fill(dim.begin(), dim.end(), 0.0f);
        return false;
    }
    for (int j = 0; j < K; ++j)
        f.u[static_cast<std::size_t>(j)] /= N;
    return true;
}

// Derivatives by the raw coefficients through the normalisation:
// dB/dc_j = sum_i dB/du_i (delta_ij - u_i u_j) / N.
void coefficient_derivatives(const Form &f, double N, const std::array<double, Max_K> &du,
                             const int *cpos, double scale, std::span<float> D) {
    double proj = 0.0;
    for (int i = 0; i < f.K; ++i)
        proj += du[static_cast<std::size_t>(i)] * f.u[static_cast<std::size_t>(i)];
    for (int j = 0; j < f.K; ++j)
        put(D, cpos[j],
            scale * (du[static_cast<std::size_t>(j)] - proj * f.u[static_cast<std::size_t>(j)]) /
                N);
}

int radial_power(int n, int which) {
    const int rec = t::Spc(n);
    const auto &recs = t::Multipole_Atom_Table.records;
    if (rec < 1 || static_cast<std::size_t>(rec) > recs.size())
        return 0;
    return recs[static_cast<std::size_t>(rec - 1)].exponents[static_cast<std::size_t>(which)];
}

void orbital_model(int l, int P, int n, float s2, const Vec3 &u, float &re, float &im,
                   std::span<float> dre, std::span<float> dim) {
    (void)dim; // the orbital densities are even: no imaginary part
    const int K = 2 * l + 1;
    std::array<int, Max_K> cpos{}, ppos{};
    cpos[0] = 20;
    for (int j = 2; j <= K; ++j) {
        cpos[static_cast<std::size_t>(j - 1)] = 2 * j + 17;
        ppos[static_cast<std::size_t>(j - 1)] = 2 * j + 18;
    }
    const int zpos = 2 * K + 19;
    Form f;
    double N = 0.0;
    if (!normalise(n, K, cpos.data(), ppos.data(), f, N, re, im, dre, dim))
        return;
    auto &at = t::Atom_Param_Table;
    const float k = detail::q_of(s2);
    const float zeta = at.value(n, zpos);
    const int nr = radial_power(n, 1);
    std::array<float, Max_L2> jl{}, djl{};
    const auto nL = static_cast<std::size_t>(l + 1);
    const std::span<float> js(jl.data(), nL), djs(djl.data(), nL);
    if (nr < 0) {
        Slater_Radial_Integrals(-nr, 2 * l, zeta, k, js, djs);
    } else if (nr <= l) {
        const int J = std::abs(t::Species_Index(P, n)[1]);
        if (J >= 1)
            Tabulated_Radial_Integrals(P, J, s2, js, djs);
        std::fill(djl.begin(), djl.end(), 0.0f);
    } else {
        Hydrogen_Radial_Integrals(nr, l, 2 * l, zeta, k, js, djs);
    }
    std::array<double, Max_L2> c{}, dc{};
    for (std::size_t L = 0; L < nL; ++L) {
        c[L] = jl[L];
        dc[L] = djl[L];
    }
    const Square W = angular_matrix(l, u, c);
    const double B = f.value(W);
    const double Pp = at.value(n, Atom_Slot::FF1);
    const double fp = detail::Four_Pi * Pp;
    re = static_cast<float>(fp * B);
    im = 0.0f;
    if (dre.empty())
        return;
    put(dre, Atom_Slot::FF1, detail::Four_Pi * B);
    std::array<double, Max_K> du{}, dphi{};
    f.gradients(W, du, dphi);
    coefficient_derivatives(f, N, du, cpos.data(), fp, dre);
    for (int j = 1; j < K; ++j)
        put(dre, ppos[static_cast<std::size_t>(j)], fp * dphi[static_cast<std::size_t>(j)] * Deg);
    put(dre, zpos, nr >= 0 && nr <= l ? 0.0 : fp * f.value(angular_matrix(l, u, dc)));
}

} // namespace

void P_Orbital_Form_Factor(int P, int n, float s2, const Vec3 &u, float &re, float &im,
                           std::span<float> dre, std::span<float> dim) {
    orbital_model(1, P, n, s2, u, re, im, dre, dim);
}

void D_Orbital_Form_Factor(int P, int n, float s2, const Vec3 &u, float &re, float &im,
                           std::span<float> dre, std::span<float> dim) {
    orbital_model(2, P, n, s2, u, re, im, dre, dim);
}

void F_Orbital_Form_Factor(int P, int n, float s2, const Vec3 &u, float &re, float &im,
                           std::span<float> dre, std::span<float> dim) {
    orbital_model(3, P, n, s2, u, re, im, dre, dim);
}

void Sp_Hybrid_Form_Factor(int n, float s2, const Vec3 &u, float &re, float &im,
                           std::span<float> dre, std::span<float> dim) {
    // Orbitals px, py, pz, s: coefficients 20, 21, 23, 25, phases -, 22, 24, 26.
    const int cpos[4] = {20, 21, 23, 25};
    const int ppos[4] = {0, 22, 24, 26};
    Form f;
    double N = 0.0;
    if (!normalise(n, 4, cpos, ppos, f, N, re, im, dre, dim))
        return;
    auto &at = t::Atom_Param_Table;
    const double Pp = at.value(n, Atom_Slot::FF1);
    const float zp = at.value(n, Atom_Slot::FF1 + 8), zs = at.value(n, Atom_Slot::FF1 + 9);
    const int np = std::abs(radial_power(n, 0)), ns = std::abs(radial_power(n, 1));
    const bool slater = radial_power(n, 2) < 0;
    const float k = detail::q_of(s2);
    std::array<float, 2> jp{}, djp{}, js{}, djs{}, j1{}, dj1{};
    if (slater) {
        Slater_Radial_Integrals(np, 2, zp, k, jp, djp);
        Slater_Radial_Integrals(ns, 0, zs, k, std::span<float>(js.data(), 1),
                                std::span<float>(djs.data(), 1));
        // The product of the two normalisation constants (2 zeta)^(n+3/2) / sqrt((2n+2)!).
        const double C = std::pow(2.0, ns + np + 3) * std::pow(zs, ns + 1.5) *
                         std::pow(zp, np + 1.5) /
                         std::sqrt(std::tgamma(2.0 * ns + 3.0) * std::tgamma(2.0 * np + 3.0));
        const double a = static_cast<double>(zs) + zp;
        const double I0 = sh::Slater_Bessel_Integral(ns + np, 1, a, static_cast<double>(k));
        const double I1 = sh::Slater_Bessel_Integral(ns + np + 1, 1, a, static_cast<double>(k));
        j1[0] = static_cast<float>(C * I0);
        dj1[0] = zp > 0.0001f ? static_cast<float>((np + 1.5) * C * I0 / zp - C * I1) : 0.0f;
        dj1[1] = zs > 0.0001f ? static_cast<float>((ns + 1.5) * C * I0 / zs - C * I1) : 0.0f;
    } else {
        Hydrogen_Radial_Integrals(np, 1, 2, zp, k, jp, djp);
        Hydrogen_Radial_Integrals(ns, 0, 0, zs, k, std::span<float>(js.data(), 1),
                                  std::span<float>(djs.data(), 1));
        Hydrogen_Cross_Radial_Integral(ns, zp, zs, k, std::span<float>(j1.data(), 1), dj1);
    }
    constexpr double c00 = 0.28209478 * 0.2820948;
    // Real part: the p block as the l = 1 orbital model, the s orbital alone.
    auto re_matrix = [&](double j0p, double j2p, double j0s) {
        const Square Wp = angular_matrix(1, u, {0.0, j2p, 0.0, 0.0});
        Square W{};
        for (std::size_t i = 0; i < 3; ++i) {
            for (std::size_t j = 0; j < 3; ++j)
                W[i][j] = Wp[i][j];
            W[i][i] += j0p * c00;
        }
        W[3][3] = j0s * c00;
        return W;
    };
    // Imaginary part: the s-p cross term 0.5641895 u_s u_j cos(phi_s - phi_j)
    // y_1j, split over the two halves of the symmetric form.
    auto im_matrix = [&](double j1sp) {
        Square W{};
        for (int j = 0; j < 3; ++j) {
            const auto o = orbital(1, j);
            const double y = 0.5 * 0.5641895 * j1sp * sh::Real_Ylm(1, o[0], o[1], u);
            W[3][static_cast<std::size_t>(j)] = y;
            W[static_cast<std::size_t>(j)][3] = y;
        }
        return W;
    };
    const Square Wr = re_matrix(jp[0], jp[1], js[0]), Wi = im_matrix(j1[0]);
    const double Br = f.value(Wr), Bi = f.value(Wi);
    const double fp = detail::Four_Pi * Pp;
    re = static_cast<float>(fp * Br);
    im = static_cast<float>(fp * Bi);
    if (dre.empty() || dim.empty())
        return;
    put(dre, Atom_Slot::FF1, detail::Four_Pi * Br);
    put(dim, Atom_Slot::FF1, detail::Four_Pi * Bi);
    std::array<double, Max_K> du{}, dphi{};
    f.gradients(Wr, du, dphi);
    coefficient_derivatives(f, N, du, cpos, fp, dre);
    for (int j = 1; j < 4; ++j)
        put(dre, ppos[j], fp * dphi[static_cast<std::size_t>(j)] * Deg);
    f.gradients(Wi, du, dphi);
    coefficient_derivatives(f, N, du, cpos, fp, dim);
    for (int j = 1; j < 4; ++j)
        put(dim, ppos[j], fp * dphi[static_cast<std::size_t>(j)] * Deg);
    put(dre, Atom_Slot::FF1 + 8, fp * f.value(re_matrix(djp[0], djp[1], 0.0)));
    put(dre, Atom_Slot::FF1 + 9, fp * f.value(re_matrix(0.0, 0.0, djs[0])));
    put(dim, Atom_Slot::FF1 + 8, fp * f.value(im_matrix(dj1[0])));
    put(dim, Atom_Slot::FF1 + 9, fp * f.value(im_matrix(dj1[1])));
}

} // namespace lkrn_form_factors
