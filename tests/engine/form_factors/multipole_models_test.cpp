// Multipolar and orbital magnetic form-factor models through their entry:
// closed forms of single shells and p orbitals, direct quadratures of d and f
// orbital densities (orbital_references.h), the symmetry of u -> -u, the
// normalisation, phase reduction and zero-norm message, the keyword dispatch
// and fixed positions, and every derivative slot against central differences.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/model/atom_kind_tables.h"
#include "library/foundation/spher_harm.h"
#include "tests/engine/form_factors/ff_support.h"
#include "tests/engine/form_factors/orbital_references.h"

namespace {

using namespace ff_test;
constexpr double Pi_Multipole = 3.14159265358979323846;
constexpr int N = 30; // the atom
constexpr float M = 0.269542f;

// Atom N of scattering type key with multipole record 1 and radial powers pw.
void set_model(const std::string &key, const std::array<int, 6> &pw) {
    start();
    clear_atom(N);
    t::Typ[N - 1] = key;
    t::Atom[N - 1] = "Cu1";
    t::Multipole_Atom_Table.records.assign(1, {});
    t::Multipole_Atom_Table.records[0].exponents = pw;
    t::Multipole_Atom_Table.count = 1;
    t::Spc[N - 1] = 1;
    t::Species_Index[0][N - 1] = {0, 0};
}

void set_multipole_param(int pos, float v) {
    t::Atom_Param_Table.value(N, pos) = v;
}

void refine_all() {
    for (int k = 19; k <= 50; ++k)
        t::Atom_Param_Table.param_number(N, k) = k;
}

struct Value {
    float re = 0, im = 0;
    Slots dre{}, dim{};
};

Value model(float s2, const Vec3 &u, bool deriv = true) {
    Value v;
    if (deriv)
        ff::Multipole_Form_Factor_Model(1, N, s2, u, v.re, v.im, v.dre, v.dim);
    else
        ff::Multipole_Form_Factor_Model(1, N, s2, u, v.re, v.im);
    return v;
}

// Every derivative of positions from..to against a central difference of re
// and of im.
void expect_derivatives(float s2, const Vec3 &u, int from, int to, const std::string &what) {
    const Value v = model(s2, u);
    for (int pos = from; pos <= to; ++pos) {
        const double h = 1e-3;
        const double dre = central(N, pos, h, [&] { return model(s2, u, false).re; });
        const double dim = central(N, pos, h, [&] { return model(s2, u, false).im; });
        const auto i = static_cast<std::size_t>(pos - 1);
        EXPECT_NEAR(v.dre[i], dre, 2e-3 * std::abs(dre) + 2e-5) << what << " re pos " << pos;
        EXPECT_NEAR(v.dim[i], dim, 2e-3 * std::abs(dim) + 2e-5) << what << " im pos " << pos;
    }
}

// A full multipole set: both spherical shells, l = 1..4 shells.
void full_multipole() {
    set_model("MULT", {2, 4, 3, 4, 5, 6});
    const std::array<float, 32> p{0.9f,  3.1f,  0.6f,   2.7f,  0.12f, -0.08f, 0.2f,  2.9f,
                                  0.15f, -0.1f, 0.3f,   0.05f, -0.2f, 3.3f,   0.1f,  -0.05f,
                                  0.07f, 0.2f,  -0.12f, 0.09f, 0.04f, 3.6f,   0.08f, -0.06f,
                                  0.1f,  0.05f, -0.09f, 0.11f, 0.02f, -0.07f, 0.06f, 3.9f};
    for (int k = 0; k < 32; ++k)
        set_multipole_param(19 + k, p[static_cast<std::size_t>(k)]);
}

TEST(MultipoleExpansion, SingleShellsAndTheSymmetryOfTheDirection) {
    // All exponents zero: nothing, and no derivatives.
    full_multipole();
    refine_all();
    for (int z : {20, 22, 26, 32, 40, 50})
        set_multipole_param(z, 0.0f);
    Value v = model(0.04f, {0.3f, 0.4f, 0.8f});
    EXPECT_EQ(v.re, 0.0f);
    EXPECT_EQ(v.im, 0.0f);
    for (int k = 0; k < 64; ++k)
        EXPECT_EQ(v.dre[static_cast<std::size_t>(k)] + v.dim[static_cast<std::size_t>(k)], 0.0f);

    // Spherical shells only: at s2 = 0 the populations, im = 0 everywhere.
    full_multipole();
    for (int z : {26, 32, 40, 50})
        set_multipole_param(z, 0.0f);
    for (const Vec3 &u : {Vec3{1, 0, 0}, Vec3{0.2f, -0.7f, 0.4f}}) {
        v = model(0.0f, u);
        EXPECT_NEAR(v.re, M * (0.9f + 0.6f), 2e-6f);
        EXPECT_EQ(v.im, 0.0f);
        EXPECT_EQ(model(0.09f, u).im, 0.0f);
    }
    // One shell n = 2: R = z^6 (z^2 - k^2) / (z^2 + k^2)^4, z in A^-1.
    set_multipole_param(19, 1.0f);
    set_multipole_param(21, 0.0f);
    const double k = 4 * Pi_Multipole * std::sqrt(0.05), z = 3.1 / 0.52917725;
    const double R = std::pow(z, 6) * (z * z - k * k) / std::pow(z * z + k * k, 4);
    EXPECT_NEAR(model(0.05f, {0, 0, 1}).re, M * R, 2e-6 * M);

    // u -> -u: re stays, im changes sign.
    full_multipole();
    for (const Vec3 &u : {Vec3{0.3f, -0.5f, 0.8f}, Vec3{-0.9f, 0.1f, 0.4f}}) {
        const Value a = model(0.06f, u), b = model(0.06f, Vec3{-u[0], -u[1], -u[2]});
        EXPECT_NEAR(a.re, b.re, 1e-6f);
        EXPECT_NEAR(a.im, -b.im, 1e-6f);
        EXPECT_GT(std::abs(a.im), 1e-3f);
    }
}

TEST(MultipoleExpansion, DerivativesEqualCentralDifferences) {
    full_multipole();
    refine_all();
    expect_derivatives(0.06f, {0.3f, -0.5f, 0.8f}, 19, 50, "MULT");
    // The exponent derivatives are per inverse bohr.
    const Value v = model(0.06f, {0.3f, -0.5f, 0.8f});
    const double d = central(N, 50, 1e-3, [&] { return model(0.06f, {0.3f, -0.5f, 0.8f}).re; });
    EXPECT_NEAR(v.dre[49], d, 2e-3 * std::abs(d));
}

// "DIPO" with hydrogen-like radial function n, Z: coefficients c1 c2 c3
// (positions 20, 21, 23), phases 22, 24, population 19, Z at 25.
void dipo(const std::array<float, 3> &c, float ph2 = 0, float ph3 = 0, int n = 2, float Z = 2.5f) {
    set_model("DIPO", {0, n, 0, 0, 0, 0});
    set_multipole_param(19, 1.0f);
    set_multipole_param(20, c[0]);
    set_multipole_param(21, c[1]);
    set_multipole_param(23, c[2]);
    set_multipole_param(22, ph2);
    set_multipole_param(24, ph3);
    set_multipole_param(25, Z);
}

TEST(OrbitalModels, POrbitalClosedFormsNormalisationAndPhases) {
    const float s2 = 0.07f;
    const float k = static_cast<float>(4 * Pi_Multipole * std::sqrt(0.07));
    std::array<float, 2> j{}, dj{};
    ff::Hydrogen_Radial_Integrals(2, 1, 2, 2.5f, k, j, dj);
    dipo({0, 0, 1});
    // pz: the Gaunt values 0.2523133 (with y20) give j0 - 2 j2 along z and
    // j0 + j2 across it.
    EXPECT_NEAR(model(s2, {0, 0, 1}).re, M * (j[0] - 2 * j[1]), 2e-6f);
    EXPECT_NEAR(model(s2, {1, 0, 0}).re, M * (j[0] + j[1]), 2e-6f);
    EXPECT_NEAR(model(s2, {0, 1, 0}).re, M * (j[0] + j[1]), 2e-6f);
    for (const Vec3 &u : {Vec3{0, 0, 1}, Vec3{0.5f, 0.5f, 0.7f}})
        EXPECT_NEAR(model(0.0f, u).re, M, 1e-6f);

    // Scaling the coefficients changes nothing; their derivatives are
    // orthogonal to them.
    dipo({0.6f, -0.3f, 0.8f}, 40.0f, -25.0f);
    refine_all();
    const Vec3 u{0.2f, 0.6f, -0.7f};
    const Value a = model(s2, u);
    dipo({1.2f, -0.6f, 1.6f}, 40.0f, -25.0f);
    refine_all();
    const Value b = model(s2, u);
    EXPECT_NEAR(a.re, b.re, 1e-6f);
    EXPECT_EQ(a.im, 0.0f);
    EXPECT_NEAR(1.2f * b.dre[19] - 0.6f * b.dre[20] + 1.6f * b.dre[22], 0.0f, 1e-6f);

    // Phases reduced modulo 360, the sign kept, and written back.
    dipo({0.6f, -0.3f, 0.8f}, 370.0f, -370.0f);
    model(s2, u);
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.value(N, 22), 10.0f);
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.value(N, 24), -10.0f);

    // No coefficients: the message and zeros.
    dipo({0, 0, 0});
    refine_all();
    testing::internal::CaptureStdout();
    const Value z = model(s2, u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " => Message Error: Zero norm of an orbital, nothing is calculated\n");
    EXPECT_EQ(z.re, 0.0f);
    EXPECT_EQ(z.im, 0.0f);
    for (float d : z.dre)
        EXPECT_EQ(d, 0.0f);
}

TEST(OrbitalModels, DAndFOrbitalsEqualADirectQuadratureOfTheirDensities) {
    for (const auto &c : orbital_ref::Orbital_Cases) {
        const int l = c.l, K = 2 * l + 1;
        set_model(c.key, {0, l + 1, 0, 0, 0, 0});
        set_multipole_param(19, 1.0f);
        set_multipole_param(20, c.c[0]);
        for (int j = 2; j <= K; ++j) {
            set_multipole_param(2 * j + 17, c.c[static_cast<std::size_t>(j - 1)]);
            set_multipole_param(2 * j + 18, c.phase[static_cast<std::size_t>(j - 2)]);
        }
        set_multipole_param(2 * K + 19, c.Z);
        for (std::size_t d = 0; d < 3; ++d) {
            const Value v = model(c.s2, {c.u[d][0], c.u[d][1], c.u[d][2]});
            EXPECT_NEAR(v.re, M * c.F[d], 1e-5) << c.key << " direction " << d;
            EXPECT_EQ(v.im, 0.0f);
        }
        refine_all();
        expect_derivatives(c.s2, {c.u[1][0], c.u[1][1], c.u[1][2]}, 19, 2 * K + 19, c.key);
    }
    // A Slater radial function (negative power) and its exponent.
    dipo({0.6f, -0.3f, 0.8f}, 40.0f, -25.0f);
    t::Multipole_Atom_Table.records[0].exponents[1] = -2;
    refine_all();
    expect_derivatives(0.05f, {0.2f, 0.6f, -0.7f}, 19, 25, "DIPO Slater");
}

// "DISP": px, py, pz, s with c at 20, 21, 23, 25, phases 22, 24, 26, zeta_p 27,
// zeta_s 28; Slater functions r^2 for both.
void disp(const std::array<float, 4> &c, const std::array<float, 3> &ph, bool slater = true) {
    set_model("DISP", {2, 2, slater ? -1 : 1, 0, 0, 0});
    set_multipole_param(19, 1.0f);
    set_multipole_param(20, c[0]);
    set_multipole_param(21, c[1]);
    set_multipole_param(23, c[2]);
    set_multipole_param(25, c[3]);
    set_multipole_param(22, ph[0]);
    set_multipole_param(24, ph[1]);
    set_multipole_param(26, ph[2]);
    set_multipole_param(27, 2.4f);
    set_multipole_param(28, 3.1f);
}

TEST(OrbitalModels, SpHybrid) {
    const Vec3 u{0.3f, -0.5f, 0.8f};
    // No s part: the p orbital of "DIPO" with the same Slater function.
    disp({0.6f, -0.3f, 0.8f, 0.0f}, {40.0f, -25.0f, 0.0f});
    const Value sp = model(0.05f, u);
    dipo({0.6f, -0.3f, 0.8f}, 40.0f, -25.0f, -2, 2.4f);
    t::Multipole_Atom_Table.records[0].exponents[1] = -2;
    EXPECT_NEAR(sp.re, model(0.05f, u).re, 1e-6f);
    EXPECT_EQ(sp.im, 0.0f);
    // Pure s: <j0>s for every direction.
    disp({0, 0, 0, 1}, {0, 0, 0});
    std::array<float, 1> j0{}, dj0{};
    ff::Slater_Radial_Integrals(2, 0, 3.1f, static_cast<float>(4 * Pi_Multipole * std::sqrt(0.05)),
                                j0, dj0);
    for (const Vec3 &v : {u, Vec3{1, 0, 0}})
        EXPECT_NEAR(model(0.05f, v).re, M * j0[0], 1e-6f);
    // s + pz in phase along z: im = 4 pi 0.5641895 u_s u_z y10(z) <j1>sp, with
    // the cross integral of the two normalised Slater orbitals (quadrature).
    disp({0, 0, 1, 1}, {0, 0, 0});
    const float s2 = static_cast<float>(std::pow(4.0 / (4 * Pi_Multipole), 2));
    const double y10 = lkrn_spherical_harmonics::Real_Ylm(1, 0, 1, {0, 0, 1});
    const Value h = model(s2, {0, 0, 1});
    EXPECT_NEAR(h.im, M * 4 * Pi_Multipole * 0.5641895 * 0.5 * y10 * orbital_ref::Slater_Cross_j1,
                2e-6);
    EXPECT_NEAR(model(s2, {0, 0, -1}).im, -h.im, 1e-7f);
    // Derivatives, Slater and hydrogen-like.
    disp({0.6f, -0.3f, 0.8f, 0.5f}, {40.0f, -25.0f, 70.0f});
    refine_all();
    expect_derivatives(0.05f, u, 19, 28, "DISP Slater");
    disp({0.6f, -0.3f, 0.8f, 0.5f}, {40.0f, -25.0f, 70.0f}, false);
    t::Multipole_Atom_Table.records[0].exponents = {3, 3, 1, 0, 0, 0};
    refine_all();
    expect_derivatives(0.05f, u, 19, 28, "DISP hydrogen");
}

TEST(MultipoleModel, KeywordsFixedPositionsAndOneArray) {
    // A keyword without a model: re and im as given, times the factor.
    for (const char *key : {"OCTU", "MPOL"}) {
        set_model(key, {});
        Value v;
        v.re = 2.0f;
        v.im = -1.0f;
        v.dre.fill(5.0f);
        ff::Multipole_Form_Factor_Model(1, N, 0.05f, {1, 0, 0}, v.re, v.im, v.dre, v.dim);
        EXPECT_FLOAT_EQ(v.re, 2.0f * M);
        EXPECT_FLOAT_EQ(v.im, -1.0f * M);
        for (float d : v.dre)
            EXPECT_EQ(d, 0.0f);
    }
    // One array: cleared, no model derivative.
    full_multipole();
    refine_all();
    Value v;
    v.dre.fill(5.0f);
    ff::Multipole_Form_Factor_Model(1, N, 0.05f, {0.3f, 0.4f, 0.8f}, v.re, v.im, v.dre);
    for (float d : v.dre)
        EXPECT_EQ(d, 0.0f);
    // Fixed positions 19..32 are zero, a fixed 33..50 keeps the model's value.
    const Value all = model(0.05f, {0.3f, 0.4f, 0.8f});
    t::Atom_Param_Table.param_number(N, 27) = 0;
    t::Atom_Param_Table.param_number(N, 45) = 0;
    const Value fixed = model(0.05f, {0.3f, 0.4f, 0.8f});
    EXPECT_NE(all.dre[26], 0.0f);
    EXPECT_EQ(fixed.dre[26], 0.0f);
    EXPECT_EQ(fixed.dre[44], all.dre[44]);
    EXPECT_NE(all.dre[44], 0.0f);
}

} // namespace
