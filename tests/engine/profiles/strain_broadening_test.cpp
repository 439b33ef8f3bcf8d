/*
 * Checks the strain broadening of single reflections against hand-worked values, symmetry
 * relations and numerical differences. The fixture turns a direct cell into the reciprocal metric,
 * from which it derives both 1/d^2 and the quadratic form handed to the routine, so the two agree
 * for whatever cell a test sets. Tests choose a model through program-wide switches, fill the
 * strain slots and read back the strain and its derivatives. A new cell replaces the metric, so
 * results for the old one have to be taken first.
 */
#include "engine/profiles/strain_broadening.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "library/runtime/program_stop.h"
#include "tests/engine/support/capture_roles.h"

namespace sb = lkrn_strain_broadening;
namespace et = lkrn_engine_tables;

namespace {

// Phase 1 of pattern 1 with a direct cell; SQ and the upper-triangle form Q
// from the reciprocal metric (inverse of the direct metric), in double.
class Strain : public ::testing::Test {
protected:
    void SetUp() override {
        lkrn_test::install_capture_roles();
        et::Uni[0] = 0;
        // These 21 slots match the 21 entries of the derivative array: d[i] belongs to slot 18 +
        // i, so d[3] is that of slot 21.
        for (int s = 18; s <= 38; ++s)
            S(s) = 0.0f;
        set_cell({5.1f, 6.2f, 7.3f, 90.0f, 104.0f, 90.0f});
    }
    void TearDown() override {
        et::Phase_Header[0].Str = et::Phase_Header[0].Strain_Model = et::Phase_Symmetry[0].Laue = 0;
    }
    static float &S(int s) { return et::Phase_Param_Table.value(1, s, 1); }
    void set_cell(std::array<float, 6> c) {
        et::Phase_Cell[0][0] = c;
        const double d2r = M_PI / 180;
        double ca = std::cos(c[3] * d2r), cb = std::cos(c[4] * d2r), cg = std::cos(c[5] * d2r);
        double G[3][3] = {{double(c[0]) * c[0], c[0] * c[1] * cg, c[0] * c[2] * cb},
                          {c[0] * c[1] * cg, double(c[1]) * c[1], c[1] * c[2] * ca},
                          {c[0] * c[2] * cb, c[1] * c[2] * ca, double(c[2]) * c[2]}};
        double det = G[0][0] * (G[1][1] * G[2][2] - G[1][2] * G[2][1]) -
                     G[0][1] * (G[1][0] * G[2][2] - G[1][2] * G[2][0]) +
                     G[0][2] * (G[1][0] * G[2][1] - G[1][1] * G[2][0]);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                // Taking the two other rows and columns in cyclic order gives each cofactor its
                // sign already, so no alternating factor is needed.
                int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
                R[j][i] = (G[i1][j1] * G[i2][j2] - G[i1][j2] * G[i2][j1]) / det;
            }
        Q = {};
        // Only the upper triangle is filled, with the off-diagonal terms doubled, so that h^2 Q00
        // + hk Q01 + ... gives the same 1/d^2 as the full symmetric sum in sq().
        for (int i = 0; i < 3; ++i)
            for (int j = i; j < 3; ++j)
                Q(static_cast<std::size_t>(i), static_cast<std::size_t>(j)) =
                    static_cast<float>(i == j ? R[i][j] : 2 * R[i][j]);
    }
    double sq(float h, float k, float l) const {
        double v[3] = {h, k, l}, s = 0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                s += v[i] * R[i][j] * v[j];
        return s;
    }
    float at(float h, float k, float l, std::array<float, 21> *d = nullptr) {
        float st;
        sb::STRAIN(1, 1, h, k, l, 1, st, static_cast<float>(sq(h, k, l)), Q, d);
        return st;
    }
    // Kept in double because the beta test takes the difference of two nearly equal sq() values
    // and divides it by 0.02.
    double R[3][3];
    lkrn_vec3::Mat3 Q;
};

TEST_F(Strain, CubicQuarticValues) {
    set_cell({1, 1, 1, 90, 90, 90});
    et::Phase_Header[0].Str = 1;
    et::Phase_Header[0].Strain_Model = 13;
    S(18) = 0.7f;
    S(19) = 0.3f;
    // With a = 1, (1 0 0) has SQ = 1 and leaves slot 18 alone. (1 1 0) has SQ = 2, fourth powers
    // summing to 2 and one product h^2 k^2 = 1, hence (2 x 0.7 + 0.3) / 2^2 = 0.425 times the
    // prefactor.
    EXPECT_NEAR(at(1, 0, 0), 1.8203743E-4f * 0.7f, 1e-10f);
    EXPECT_NEAR(at(1, 1, 0), 1.8203743E-4f * (2 * 0.7f + 0.3f) / 4, 1e-10f);
}

// The odd term of the -3 R classes (hexagonal axes), S_211 alone: (2h^3 + 3h^2k - 3hk^2 -
// 2k^3) l / 3 by hand, the same on the reflections that the three-fold axis relates
// ((h,k,l), (k,-h-k,l), (-h-k,h,l)) and on those of R centring (-h+k+l = 3n).
TEST_F(Strain, RhombohedralOddTermKeepsTheThreeFoldAxis) {
    set_cell({5, 5, 14, 90, 90, 120});
    et::Phase_Header[0].Str = 1;
    struct Hkl {
        float h, k, l, term;
    };
    for (int model : {6, 7}) {
        et::Phase_Header[0].Strain_Model = model;
        S(21) = 1.0f;
        for (const Hkl &r :
             {Hkl{1, 0, 1, 2.0f / 3}, Hkl{0, -1, 1, 2.0f / 3}, Hkl{-1, 1, 1, 2.0f / 3},
              Hkl{1, 2, 2, -40.0f / 3}, Hkl{2, -3, 2, -40.0f / 3}, Hkl{-3, 1, 2, -40.0f / 3}}) {
            std::array<float, 21> d;
            at(r.h, r.k, r.l, &d);
            // Dividing the derivative by the prefactor over SQ^2 leaves the bare hkl term. For (1
            // 2 2) that is (2 + 6 - 12 - 16) x 2 / 3 = -40/3.
            const double F = sb::Cw_Prefactor / (sq(r.h, r.k, r.l) * sq(r.h, r.k, r.l));
            EXPECT_NEAR(d[3] / F, r.term, 1e-4 * std::fabs(r.term))
                << model << ": " << r.h << " " << r.k << " " << r.l;
        }
    }
}

TEST_F(Strain, CubicHarmonicK41) {
    set_cell({4, 4, 4, 90, 90, 90});
    et::Phase_Header[0].Str = 4;
    et::Phase_Header[0].Strain_Model = 14;
    S(19) = 1.0f; // f = K41
    std::array<float, 21> d;
    at(1, 0, 0, &d);
    // The strain goes with f^2, so its derivative by the constant term in slot 18 is 2 f times the
    // prefactor. Reading K41 from this derivative keeps its sign, which the squared value would
    // lose: 1 along (1 0 0), 1 - 5/3 = -2/3 along (1 1 1).
    EXPECT_NEAR(d[0] / (2 * sb::Cw_Prefactor), 1.0f, 1e-5f);
    at(1, 1, 1, &d);
    EXPECT_NEAR(d[0] / (2 * sb::Cw_Prefactor), -0.6667f, 1e-4f);
}

TEST_F(Strain, MonoclinicBetaTermIsTheDerivativeOfSq) {
    et::Phase_Header[0].Str = 2;
    et::Phase_Symmetry[0].Laue = 2;
    S(21) = 1.0f; // sigma(beta) alone
    float st = at(2, 1, 3);
    // s must belong to the same cell as st, so it is taken before set_cell replaces the metric.
    // The root undoes the square in the strain and loses the sign, hence the absolute values
    // below.
    double s = sq(2, 1, 3);
    double dbeta = std::sqrt(st * s * s / sb::Cw_Prefactor);
    // Central difference of SQ per degree of beta (0.009501, worked out apart from the code).
    set_cell({5.1f, 6.2f, 7.3f, 90.0f, 104.01f, 90.0f});
    double up = sq(2, 1, 3);
    set_cell({5.1f, 6.2f, 7.3f, 90.0f, 103.99f, 90.0f});
    double dn = sq(2, 1, 3);
    EXPECT_NEAR(std::fabs((up - dn) / 0.02), 0.009501, 5e-6);
    EXPECT_NEAR(dbeta, std::fabs((up - dn) / 0.02), 5e-6);
}

TEST_F(Strain, EveryDerivativeIsTheDifferenceOfTheValue) {
    struct Case {
        int str, sm, laue, nslots;
        std::array<float, 6> cell;
    };
    const std::array<float, 6> mono{5.1f, 6.2f, 7.3f, 90.0f, 104.0f, 90.0f},
        hex{5.0f, 5.0f, 8.0f, 90.0f, 90.0f, 120.0f}, tetra{4.0f, 4.0f, 6.0f, 90, 90, 90},
        cubic{5.0f, 5.0f, 5.0f, 90, 90, 90}, ortho{5.0f, 6.0f, 7.0f, 90, 90, 90},
        mono_c{5.1f, 6.2f, 7.3f, 90.0f, 90.0f, 100.0f};
    const Case cases[] = {
        {1, 1, 1, 15, mono}, {1, 2, 2, 9, mono},   {1, -2, 2, 9, mono_c}, {1, 3, 3, 6, ortho},
        {1, 4, 4, 4, tetra}, {1, 6, 6, 4, hex},    {1, 8, 8, 3, hex},     {1, 13, 13, 2, cubic},
        {4, 1, 1, 6, mono},  {4, 2, 2, 9, mono},   {4, -2, 2, 9, mono_c}, {4, 3, 3, 6, ortho},
        {4, 4, 4, 8, tetra}, {4, 5, 5, 6, tetra},  {4, 6, 6, 5, hex},     {4, 7, 7, 7, hex},
        {4, 11, 11, 6, hex}, {4, 12, 12, 5, hex},  {4, 13, 13, 5, cubic}, {4, 14, 14, 4, cubic},
        {0, 1, 4, 1, tetra}, {0, 2, 3, 1, ortho},  {0, 3, 2, 1, mono_c},  {0, 4, 2, 2, mono_c},
        {0, 5, 3, 3, ortho}, {0, 6, 3, 3, ortho},  {0, 7, 3, 1, ortho},   {0, 8, 8, 3, hex},
        {0, 9, 8, 4, hex},   {0, 10, 3, 6, ortho}, {0, 11, 2, 8, mono_c}, {2, 0, 8, 3, hex},
        {2, 0, 2, 10, mono}, {1, 0, 2, 10, mono},
    };
    et::Microstrain_Axis[0] = {0.0f, 0.0f, 1.0f, 1.0f / (7.0f * 7.0f)};
    for (const Case &c : cases) {
        et::Phase_Header[0].Str = c.str;
        et::Phase_Header[0].Strain_Model = c.sm;
        et::Phase_Symmetry[0].Laue = c.laue;
        set_cell(c.cell);
        // Slots past nslots can keep values from an earlier case; they enter the value and both
        // shifted values alike.
        for (int s = 0; s < c.nslots; ++s)
            S(18 + s) = 0.3f + 0.1f * static_cast<float>(s);
        // The second reflection has a negative index, which brings out sign errors in terms odd in
        // k.
        for (auto hkl : {std::array<float, 3>{2, 1, 3}, std::array<float, 3>{1, -2, 1}}) {
            std::array<float, 21> d;
            float v = at(hkl[0], hkl[1], hkl[2], &d);
            for (int s = 0; s < c.nslots; ++s) {
                const float h = 1e-3f;
                S(18 + s) += h;
                float up = at(hkl[0], hkl[1], hkl[2]);
                S(18 + s) -= 2 * h;
                float dn = at(hkl[0], hkl[1], hkl[2]);
                S(18 + s) += h;
                float fd = (up - dn) / (2 * h);
                // Single precision leaves a relative rounding near 6e-8 in each value, which
                // division by 2h = 0.002 raises to about 3e-5 of v; the second term of the bound
                // covers this where the slope itself is small.
                EXPECT_NEAR(d[static_cast<std::size_t>(s)], fd,
                            3e-3f * std::fabs(fd) + 1e-4f * std::fabs(v) + 1e-12f)
                    << "Str " << c.str << " SM " << c.sm << " slot " << 18 + s;
            }
        }
    }
}

TEST_F(Strain, EmptyModelsAndTooManyReflections) {
    et::Phase_Header[0].Str = 4;
    et::Phase_Header[0].Strain_Model = 0;
    std::array<float, 21> d;
    // Filled with ones so that the zeros found afterwards must have been written by the call.
    d.fill(1.0f);
    EXPECT_EQ(at(1, 2, 3, &d), 0.0f);
    for (float x : d)
        EXPECT_EQ(x, 0.0f);
    float st;
    // One reflection past the limit must stop the program before any result is used; the message
    // is read from the capture that the set-up installed.
    EXPECT_THROW(
        sb::STRAIN(1, lkrn_run_dimensions::Run_Dimensions.MaxREFLX + 1, 1, 0, 0, 1, st, 0.1f, Q),
        lkrn_runtime::Program_Stop);
    EXPECT_EQ(lkrn_test::Captured_Messages.back(), "  Too many reflections passed to STRAIN!");
}

} // namespace
