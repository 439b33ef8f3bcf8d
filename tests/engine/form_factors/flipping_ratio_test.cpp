// Flipping ratios: the hand value of one site, the cases that give R = 1, the
// scale index, the magnetic phase angle, the extinction factors against their
// closed forms and the Becker-Coppens routine, the invariance of R under the
// operators for a multipolar atom in a rotated local frame, and every
// derivative added to DERIV against central differences of R.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/model/atom_kind_tables.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/intensity_corrections.h"
#include "library/runtime/format.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/engine/form_factors/ff_support.h"

namespace {

using namespace ff_test;
namespace wa = lkrn_work_arrays;

// An alias of the global settings record. flipping_phase() assigns a fresh value through it, so
// polarisations, extinction models and angle flags set by one test do not reach the next, as long
// as that test begins with flipping_phase().
auto &S = ff::Flipping_Ratio_Settings;

// Empties slots 1 to 20 of phase 1: value, code and parameter number together. The range covers
// the scale slots 1 and 12 and the extinction slots 13 to 18 used below, so a number given in the
// derivative test cannot survive into another test.
void clear_phase_slots() {
    for (int s = 1; s <= 20; ++s) {
        t::Phase_Param_Table.value(1, s, 1) = 0.0f;
        t::Phase_Param_Table.code(1, s, 1) = 0.0f;
        t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, s, 1)] = 0;
    }
}

// Phase 1 of pattern 1 in group `group`, 8 reflections with q = 1 and scale 1.
void flipping_phase(const std::string &group) {
    // Must come first: start() sets its own cubic cell, which is replaced below, and a refined
    // parameter count of 5. A test that wants only the value of R therefore sets the count to 0
    // after this function, not before it.
    start();
    lkrn_crystallographic_symmetry::Set_SpaceGroup(group, t::Phase_Symmetry[0].Space_Group);
    t::Afact[0] = 1.0f;
    // Three different edges keep h, k and l distinguishable, and the right angles are what s2_of()
    // relies on.
    set_cell(1, {5.3f, 6.1f, 4.7f, 90.0f, 90.0f, 90.0f});
    S = {};
    // Eight records serve reflection numbers 1 to 8, number 1 being element 0. Number 9 has no
    // record, which the first test uses to provoke the stop.
    ff::Flipping_Ratio_Data[0].assign(8, {});
    for (auto &d : ff::Flipping_Ratio_Data[0]) {
        // With q = 1 and full polarisation the intensities reduce to (FN + FM)^2 and (FN - FM)^2,
        // and the term q(1 - q) FM^2 vanishes. Tests that need that term choose another q.
        d.q = 1.0f;
        d.scale = 1;
    }
    clear_phase_slots();
    t::Phase_Param_Table.value(1, 1, 1) = 1.0f;
    t::Int_Data_Type[0][0] = 0;
    t::Lambda_Int[0][0] = 0.84f;
    for (int a = 1; a <= 3; ++a) {
        clear_atom(a);
        t::Species_Index[0][static_cast<std::size_t>(a - 1)] = {0, 0};
        t::N_t[static_cast<std::size_t>(a - 1)] = 0;
    }
    t::Multipole_Atom_Table.records.clear();
    auto &f = t::Form_Factor_Tables[0][1].f;
    f.fill(0.0f);
    f[6] = 1.0f; // <j0> = 1: the form factor is 0.269542 c0
    t::Dfp[0][0] = 0.5f;
    t::Dfpp[0][0] = 0.0f;
}

// Atom a: "MPOL" with nuclear species 1 (b' 0.5) and magnetic species 2,
// FM' = fm at the origin.
void mpol_atom(int a, float fm, const Vec3 &x = {}) {
    // Only the type, name, species and positions 1, 2, 3, 5 and 19 are written. All other
    // positions keep their contents, so a caller may set more of them afterwards, and a second
    // call can change the moment of an atom already set up.
    t::Typ[static_cast<std::size_t>(a - 1)] = "MPOL";
    t::Atom[static_cast<std::size_t>(a - 1)] = "Fe" + lkrn_runtime::int_text(a);
    t::Species_Index[0][static_cast<std::size_t>(a - 1)] = {1, -2};
    auto &at = t::Atom_Param_Table;
    at.value(a, 1) = x[0];
    at.value(a, 2) = x[1];
    at.value(a, 3) = x[2];
    at.value(a, 5) = 1.0f;
    // Undoes the factor of the routine: for fm = 0.2 the stored coefficient is 0.742, and 0.742 *
    // 0.269542 gives 0.2 again while <j0> is 1.
    at.value(a, 19) = fm / 0.269542f;
}

// (sin theta / lambda)^2 of the orthogonal test cell.
float s2_of(const Vec3 &h) {
    // Reads the cell stored at the time of the call, so it follows a later set_cell(). There are
    // no cross terms, hence right angles only. For (1, 0, 0) and a = 5.3 the result is 0.25 /
    // 28.09 = 0.0089.
    const auto &c = t::Phase_Cell_Type[0].cell;
    const float a = h[0] / c[0], b = h[1] / c[1], l = h[2] / c[2];
    return 0.25f * (a * a + b * b + l * l);
}

// Calls the routine for phase 1 with the multiplicity of the current group. R starts at -1, a
// value no test expects, so a call that leaves R unwritten cannot pass for the R = 1 cases. The
// call also fills the record of reflection iref, which the tests read afterwards for FN, FM and
// the angle.
float ratio(const Vec3 &h, int nat = 1, int icent = 1, int iref = 1) {
    float R = -1;
    const auto &g = t::Phase_Symmetry[0].Space_Group;
    ff::Flipping_Ratio_Structure_Factor(1, iref, 1, g.Multiplicity, nat, 0, icent, h, s2_of(h), R);
    return R;
}

TEST(FlippingRatio, OneSiteAndTheCasesOfRatioOne) {
    flipping_phase("P 1");
    // start() left the count at 5. Zero asks for the value alone, as DERIV is allocated only in
    // the derivative test.
    g::Refined_Parameter_Count = 0;
    // The atom sits at the origin of P 1, so its phase factor is 1 and the amplitudes are simply
    // FN = 0.5 and FM = 0.2.
    mpol_atom(1, 0.2f);
    EXPECT_NEAR(ratio({1, 0, 0}), 0.49f / 0.09f, 2e-5f); // (0.7 / 0.3)^2
    EXPECT_NEAR(ff::Flipping_Ratio_Data[0][0].FM2, 0.04f, 1e-7f);
    EXPECT_NEAR(ff::Flipping_Ratio_Data[0][0].cFN_re, 0.5f, 1e-7f);
    // Different polarisations: I+ = 0.25 + 0.04 + 2 P+ 0.1, I- = 0.29 - 2 P- 0.1.
    S.P_plus = 0.9f;
    S.P_minus = 0.8f;
    EXPECT_NEAR(ratio({1, 0, 0}), (0.29f + 0.18f) / (0.29f - 0.16f), 2e-5f);
    S.P_plus = S.P_minus = 1.0f;
    // q multiplies the magnetic and the mixed term, so with q = 0 both intensities are FN^2 and
    // their ratio is 1 although the atom is still magnetic.
    ff::Flipping_Ratio_Data[0][0].q = 0.0f;
    EXPECT_FLOAT_EQ(ratio({1, 0, 0}), 1.0f);
    ff::Flipping_Ratio_Data[0][0].q = 1.0f;
    // Scale index 6 takes slot 12.
    ff::Flipping_Ratio_Data[0][0].scale = 6;
    // Slot 1 is emptied so that the result can come from slot 12 only: a zero scale gives R = 1,
    // as the next case shows, and not 5.44.
    t::Phase_Param_Table.value(1, 1, 1) = 0.0f;
    t::Phase_Param_Table.value(1, 12, 1) = 1.0f;
    EXPECT_NEAR(ratio({1, 0, 0}), 0.49f / 0.09f, 2e-5f);
    ff::Flipping_Ratio_Data[0][0].scale = 7;
    testing::internal::CaptureStdout();
    EXPECT_FLOAT_EQ(ratio({1, 0, 0}), 1.0f);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " => Message Error:   Warning!!, Integer identifying scale factor larger than 6. A "
              "zero is assumed.\n");
    // No magnetic atom.
    ff::Flipping_Ratio_Data[0][0].scale = 1;
    t::Phase_Param_Table.value(1, 1, 1) = 1.0f;
    // The type alone makes the atom non-magnetic here. Its magnetic species and the coefficient in
    // position 19 are still set.
    t::Typ[0] = "Fe";
    EXPECT_FLOAT_EQ(ratio({1, 0, 0}), 1.0f);
    // FN = FM': I- = 0 is reported, R = 1.
    mpol_atom(1, 0.5f);
    // The type is MPOL again, and I- = (0.5 - 0.5)^2 = 0 would be the divisor of R. Capturing has
    // to begin before the call, since the report goes to standard output.
    testing::internal::CaptureStdout();
    EXPECT_FLOAT_EQ(ratio({1, 0, 0}), 1.0f);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("flipping ratio of reflection"),
              std::string::npos);
    // A centric phase stores the magnetic angle 0 or pi.
    S.phase_angle[0] = true;
    // Reversing fm reverses the sign of a real FM, so the two passes cover a positive and a
    // negative amplitude, whose angles are 0 and pi.
    for (float fm : {0.2f, -0.2f}) {
        mpol_atom(1, fm, {0.1f, 0.2f, 0.3f});
        // The centric argument 2 selects cosine sums, which keep FM real. Here h.x = 0.1 + 0.4 +
        // 0.3 = 0.8 turns with cosine 0.309, so FM is not zero and has a definite angle. R itself
        // is not needed, only the angle stored in the record.
        ratio({1, 2, 1}, 1, 2);
        const float a = ff::Flipping_Ratio_Data[0][0].angle;
        EXPECT_TRUE(a == 0.0f || std::abs(a - 3.14159265f) < 1e-6f) << a;
    }
    // A reflection without data stops the run.
    EXPECT_THROW(ratio({1, 0, 0}, 1, 1, 9), lkrn_runtime::Program_Stop);
}

// Two MPOL atoms in P -1 (cosine sums only): FN, FM and R against a direct sum
// written here with the same <j0>.
TEST(FlippingRatio, CentricStructureAgainstADirectSum) {
    flipping_phase("P -1");
    t::Afact[0] = 2.0f; // the centre: the whole cell's factor of P -1
    g::Refined_Parameter_Count = 0;
    auto &f = t::Form_Factor_Tables[0][1].f;
    // Three amplitude and exponent pairs followed by the constant, in the order in which the
    // species record holds them. Unlike the unit <j0> of flipping_phase(), this one falls with
    // angle, so the wrong s^2 would show.
    const float j0[7] = {0.3972f, 13.2442f, 0.6295f, 4.9034f, -0.0314f, 0.3496f, 0.0044f};
    for (int i = 0; i < 7; ++i)
        f[static_cast<std::size_t>(i)] = j0[i];
    const std::array<Vec3, 2> x{Vec3{0.12f, 0.31f, 0.27f}, Vec3{0.58f, 0.07f, 0.81f}};
    const std::array<float, 2> c0{1.6f, -0.9f}, B{0.4f, 0.7f};
    for (int a = 1; a <= 2; ++a) {
        // The moment argument is 0 because position 19 is overwritten on the next line with the
        // bare coefficient. The direct sum applies 0.269542 and <j0> itself.
        mpol_atom(a, 0.0f, x[static_cast<std::size_t>(a - 1)]);
        t::Atom_Param_Table.value(a, 19) = c0[static_cast<std::size_t>(a - 1)];
        t::Atom_Param_Table.value(a, 4) = B[static_cast<std::size_t>(a - 1)];
    }
    S.P_plus = 0.93f;
    S.P_minus = 0.88f;
    ff::Flipping_Ratio_Data[0][0].q = 0.85f;
    for (const Vec3 &h : {Vec3{1, 2, 1}, Vec3{-2, 1, 3}, Vec3{3, 0, -1}}) {
        const double s2 = s2_of(h);
        const double jj = j0[0] * std::exp(-j0[1] * s2) + j0[2] * std::exp(-j0[3] * s2) +
                          j0[4] * std::exp(-j0[5] * s2) + j0[6];
        double FN = 0, FM = 0;
        for (std::size_t a = 0; a < 2; ++a) {
            const double arg =
                6.283185307179586 * (h[0] * x[a][0] + h[1] * x[a][1] + h[2] * x[a][2]);
            const double w = std::exp(-B[a] * s2) * 2.0 * std::cos(arg); // x and -x
            FN += 0.5 * w;
            FM += 0.269542 * c0[a] * jj * w;
        }
        const double q = 0.85;
        // The general form with q below 1 and two polarisations. The mixed term carries q once and
        // its own polarisation: P+ with a plus sign, P- with a minus sign.
        const double Ip = FN * FN + q * FM * FM + 2 * 0.93 * q * FN * FM;
        const double Im = FN * FN + q * FM * FM - 2 * 0.88 * q * FN * FM;
        EXPECT_NEAR(ratio(h, 2, 2), Ip / Im, 2e-5 * Ip / Im);
        const auto &d = ff::Flipping_Ratio_Data[0][0];
        // The stored amplitudes are twice the direct sum. A common factor cancels in R but not in
        // the record, and FM2, being a square, carries 4.
        EXPECT_NEAR(d.cFN_re, 2 * FN, 1e-5);
        EXPECT_NEAR(d.cFM_re, 2 * FM, 1e-5);
        EXPECT_EQ(d.cFN_im, 0.0f);
        EXPECT_NEAR(d.FM2, 4 * FM * FM, 4e-5);
    }
    // The factor lives in a global table that start() does not reset, so a later test that calls
    // start() alone would inherit the 2.
    t::Afact[0] = 1.0f;
}

TEST(FlippingRatio, ExtinctionFactors) {
    flipping_phase("P 1");
    // Entry j of D1, D2 and D3 is the derivative of y1, y2 and y3 by slot 13 + j. G holds pairs:
    // entries 2k and 2k + 1 are the derivatives of factor k by the real and the imaginary part of
    // FM.
    std::array<float, 6> D1, D2, D3, G;
    float y1, y2, y3;
    // The imaginary part of FN is tied to the real part, so FN = 2 stands for 2 + 0.3i. Each call
    // overwrites the captured y, D and G, and results needed later must be copied first.
    auto call = [&](const Vec3 &h, float FN, float FMr, float FMi) {
        ff::Flipping_Ratio_Extinction(1, 1, 1, h, s2_of(h), FN, 0.15f * FN, FMr, FMi, y1, y2, y3,
                                      D1, D2, D3, G);
    };
    ff::Flipping_Ratio_Data[0][0].q = 0.7f;
    S.extinction_model[0] = 1;
    t::Phase_Param_Table.value(1, 13, 1) = 0.8f;
    // For h = 0 the Bragg angle is 0 and sin 2theta, a divisor in the closed forms below,
    // vanishes. The three factors are then 1.
    call({0, 0, 0}, 2.0f, 0.4f, 0.1f);
    EXPECT_EQ(y1 + y2 + y3, 3.0f);
    S.extinction_model[0] = 5;
    call({1, 2, 0}, 2.0f, 0.4f, 0.1f);
    EXPECT_EQ(y1 + y2 + y3, 3.0f);
    for (std::size_t j = 0; j < 6; ++j)
        EXPECT_EQ(D1[j] + D2[j] + D3[j] + G[j], 0.0f);
    // Model 1: FM = 0 gives y3 = 1 and G = 0; x13 = 0 gives 1 with the slope.
    S.extinction_model[0] = 1;
    // The third intensity is q(1 - q) FM^2. It is zero at FM = 0 and quadratic in FM, so both y3 =
    // 1 and its slopes G[4] and G[5] follow.
    call({1, 2, 0}, 2.0f, 0.0f, 0.0f);
    EXPECT_EQ(y3, 1.0f);
    EXPECT_EQ(G[4], 0.0f);
    EXPECT_EQ(G[5], 0.0f);
    call({1, 2, 0}, 0.0f, 0.0f, 0.0f); // with FN = 0 as well: I is flat in FM
    for (float v : G)
        EXPECT_EQ(v, 0.0f);
    t::Phase_Param_Table.value(1, 13, 1) = 0.0f;
    const Vec3 h{1, 2, 0};
    call(h, 2.0f, 0.4f, 0.1f);
    // sin^2(theta) is s^2 lambda^2, and sin 2theta = 2 sin(theta) cos(theta) follows from it
    // without an angle. For (1, 2, 0) sl2 is 0.0252 and sin2t about 0.314.
    const float lam = 0.84f, sl2 = s2_of(h) * lam * lam;
    const float sin2t = 2 * std::sqrt(sl2 * (1 - sl2));
    // FN = 2 + 0.3i and FM = 0.4 + 0.1i give FN2 = 4.09, FM2 = 0.17 and rho = Re(FN FM*) = 0.83.
    // The intensities are then 5.371, 3.047 and 0.0357.
    const float q = 0.7f, FN2 = 4.0f + 0.09f, FM2 = 0.17f, rho = 0.8f + 0.03f;
    const std::array<float, 3> I{FN2 + q * (FM2 + 2 * rho), FN2 + q * (FM2 - 2 * rho),
                                 q * (1 - q) * FM2};
    EXPECT_EQ(y1 + y2 + y3, 3.0f);
    EXPECT_NEAR(D1[0], -0.0005f * lam * lam * lam * I[0] / sin2t, 1e-7f);
    EXPECT_NEAR(D3[0], -0.0005f * lam * lam * lam * I[2] / sin2t, 1e-7f);
    // Models 2 and 3: the Becker-Coppens factor of the same intensity.
    auto &d = ff::Flipping_Ratio_Data[0][0];
    d.T = 0.05f;
    d.A = 0.2f;
    d.B = 0.1f;
    t::Phase_Param_Table.value(1, 13, 1) = 0.3f;
    t::Phase_Param_Table.value(1, 14, 1) = 0.6f;
    for (int model : {2, 3}) {
        // Models 2 and 3 correspond to models 1 and 2 of the intensity routine, hence model - 1
        // below. That routine takes the value of slot 14 (0.6) before the value of slot 13 (0.3).
        S.extinction_model[0] = model;
        call(h, 2.0f, 0.4f, 0.1f);
        float y = 0;
        lkrn_intensity_corrections::Becker_Coppens_Extinction(
            I[1], {0.05f, lam / sin2t, 0.2f, 0.1f}, 0.6f, 0.3f, model - 1, y);
        EXPECT_FLOAT_EQ(y2, y) << model;
    }
    // Models 1 and 4: every entry of D and G against central differences.
    for (int model : {1, 4}) {
        S.extinction_model[0] = model;
        for (int s = 13; s <= 18; ++s)
            t::Phase_Param_Table.value(1, s, 1) = 0.2f + 0.05f * static_cast<float>(s - 13);
        const Vec3 hh{1, -2, 3};
        call(hh, 2.0f, 0.4f, 0.1f);
        // Copies, because each displaced call below writes its own derivatives into the same
        // arrays.
        const auto D = std::array<std::array<float, 6>, 3>{D1, D2, D3};
        const auto G0 = G;
        auto ys = [&]() { return std::array<float, 3>{y1, y2, y3}; };
        // Model 1 is checked for slot 13 only, model 4 for all six slots.
        for (int s = 13; s <= (model == 1 ? 13 : 18); ++s) {
            float &p = t::Phase_Param_Table.value(1, s, 1);
            const float p0 = p;
            p = p0 + 1e-3f;
            call(hh, 2.0f, 0.4f, 0.1f);
            const auto up = ys();
            p = p0 - 1e-3f;
            call(hh, 2.0f, 0.4f, 0.1f);
            const auto dn = ys();
            p = p0;
            for (std::size_t k = 0; k < 3; ++k)
                EXPECT_NEAR(D[k][static_cast<std::size_t>(s - 13)], (up[k] - dn[k]) / 2e-3f, 2e-4f)
                    << model << " " << s << " " << k;
        }
        for (int v = 0; v < 2; ++v) {
            const float h0 = 1e-3f;
            call(hh, 2.0f, 0.4f + (v == 0 ? h0 : 0), 0.1f + (v == 1 ? h0 : 0));
            const auto up = ys();
            call(hh, 2.0f, 0.4f - (v == 0 ? h0 : 0), 0.1f - (v == 1 ? h0 : 0));
            const auto dn = ys();
            for (std::size_t k = 0; k < 3; ++k)
                EXPECT_NEAR(G0[2 * k + static_cast<std::size_t>(v)], (up[k] - dn[k]) / (2 * h0),
                            2e-4f)
                    << model << " G " << k << " " << v;
        }
    }
}

// A MULT atom at a general position of P 4 with a rotated local frame, and an
// MPOL atom beside it: the phase the derivative and invariance tests use.
void multipole_structure() {
    flipping_phase("P 4");
    // The fourfold axis needs a = b, which the cell of flipping_phase() does not have. With the
    // older cell, equivalent reflections would differ in s^2 and R could not be invariant.
    set_cell(1, {5.3f, 5.3f, 4.7f, 90.0f, 90.0f, 90.0f});
    auto &at = t::Atom_Param_Table;
    mpol_atom(1, 0.8f, {0.1f, 0.2f, 0.3f});
    at.value(1, 20) = 0.4f; // c2 with the <j2> block below
    auto &f = t::Form_Factor_Tables[0][1].f;
    f[7] = 0.5f;
    f[8] = 3.0f;
    f[13] = 0.1f;
    t::N_t[0] = 4;
    t::Typ[1] = "MULT";
    t::Atom[1] = "Cu1";
    t::Species_Index[0][1] = {-1, 0};
    t::N_t[1] = 4;
    t::Dfp[0][0] = 0.5f;
    at.value(2, 1) = 0.31f;
    at.value(2, 2) = 0.17f;
    at.value(2, 3) = 0.62f;
    at.value(2, 4) = 0.4f;
    at.value(2, 5) = 0.9f;
    for (int k = 0; k < 6; ++k)
        at.value(2, 13 + k) = 0.002f + 0.001f * static_cast<float>(k % 3);
    const std::array<float, 32> p{0.8f,  3.1f,  0.5f,   2.7f,  0.12f, -0.08f, 0.2f,  2.9f,
                                  0.15f, -0.1f, 0.3f,   0.05f, -0.2f, 3.3f,   0.1f,  -0.05f,
                                  0.07f, 0.2f,  -0.12f, 0.09f, 0.04f, 3.6f,   0.08f, -0.06f,
                                  0.1f,  0.05f, -0.09f, 0.11f, 0.02f, -0.07f, 0.06f, 3.9f};
    // The 32 values fill positions 19 to 50 in order, so p[0] is position 19 and p[31] position
    // 50.
    for (int k = 0; k < 32; ++k)
        at.value(2, 19 + k) = p[static_cast<std::size_t>(k)];
    t::Multipole_Atom_Table.records.assign(1, {});
    auto &r = t::Multipole_Atom_Table.records[0];
    // The frame is turned by 35 about an axis that lies along no cell edge, so leaving out the
    // rotation of the frame or of an operator would change R.
    r.exponents = {2, 4, 3, 4, 5, 6};
    r.angle = 35.0f;
    r.axis = {0.3f, -0.5f, 0.8f};
    t::Spc[1] = 1;
    t::Form_Factor_Tables[0][0].f.fill(0.0f); // the object keywords' X-ray record
}

TEST(FlippingRatio, EquivalentReflectionsOfAMultipolarAtomInARotatedFrame) {
    multipole_structure();
    g::Refined_Parameter_Count = 0;
    const auto &gr = t::Phase_Symmetry[0].Space_Group;
    ASSERT_EQ(gr.Multiplicity, 4);
    for (const Vec3 &h : {Vec3{1, 2, 1}, Vec3{2, -1, 3}}) {
        const float R0 = ratio(h, 2);
        // Several special cases return R = 1, and a constant 1 would be invariant without proving
        // anything.
        EXPECT_GT(std::abs(R0 - 1.0f), 1e-3f);
        for (int n = 1; n < gr.Multiplicity; ++n) {
            const auto &R = gr.SymOp[static_cast<std::size_t>(n)].Rot;
            // Indices transform as a row vector, h' = h R, so the sum runs over the rows of R. For
            // the rotation (x, y) to (-y, x) the reflection (1, 2, 1) becomes (2, -1, 1).
            Vec3 hp{};
            for (std::size_t m = 0; m < 3; ++m)
                for (std::size_t i = 0; i < 3; ++i)
                    hp[m] += h[i] * static_cast<float>(R(i, m));
            EXPECT_NEAR(ratio(hp, 2), R0, 2e-5f * R0) << n;
        }
    }
}

TEST(FlippingRatio, DerivativesEqualCentralDifferences) {
    multipole_structure();
    auto &at = t::Atom_Param_Table;
    int np = 0;
    std::vector<std::pair<int, int>> atom_slots;
    for (int k : {1, 2, 3, 4, 5, 13, 16, 19, 20})
        atom_slots.push_back({1, k});
    for (int k :
         {1, 2, 3, 4, 5, 13, 14, 17, 19, 20, 21, 22, 24, 26, 28, 32, 34, 40, 43, 45, 47, 49, 50})
        atom_slots.push_back({2, k});
    // Numbers run from 1 in the order of the lists: 9 slots of atom 1, 23 of atom 2, then 7 phase
    // slots, 39 in all. DERIV holds number n at index n - 1. Slot 3 gets the multiplier -1 to test
    // that the sign of a parameter shift reaches DERIV.
    for (const auto &[a, k] : atom_slots) {
        at.param_number(a, k) = ++np;
        t::Atom_Param_Multipliers[t::Atom_Param_Table_Type::index(a, k)] = k == 3 ? -1.0f : 1.0f;
    }
    // Scale and extinction slots.
    const std::vector<int> phase_slots{1, 13, 14, 15, 16, 17, 18};
    for (int s : phase_slots) {
        t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, s, 1)] = ++np;
        // For phase slots the sign is carried by the code, so slot 14 plays the part that slot 3
        // plays for the atoms.
        t::Phase_Param_Table.code(1, s, 1) = s == 14 ? -11.0f : 11.0f;
    }
    t::Phase_Param_Table.value(1, 1, 1) = 1.3f;
    g::Refined_Parameter_Count = np;
    auto &d = ff::Flipping_Ratio_Data[0][0];
    d.q = 0.8f;
    d.T = 0.05f;
    d.A = 0.2f;
    d.B = 0.1f;
    S.P_plus = 0.95f;
    S.P_minus = 0.9f;
    auto &D = wa::Work_Arrays.DERIV;
    D.release();
    D.allocate({200, 1, 1});
    const Vec3 h{1, 2, -1};
    // Cosine sums alone, times a whole-cell factor of 2, as a centric phase takes them: its
    // coordinate derivatives were 0.
    for (int icent : {1, 2})
        for (int model : {0, 1, 2, 4}) {
            t::Afact[0] = static_cast<float>(icent);
            S.extinction_model[0] = model;
            for (int s = 13; s <= 18; ++s)
                t::Phase_Param_Table.value(1, s, 1) =
                    model == 2 ? (s == 13 ? 0.3f : 0.6f)
                               : 0.05f + 0.02f * static_cast<float>(s - 13);
            // The routine adds to DERIV, so it has to be zero before the call. The copy into dR is
            // needed because the parameter count stays nonzero and the displaced calls in check()
            // go on adding to it.
            D.fill(0.0f);
            const float R = ratio(h, 2, icent);
            std::vector<float> dR(static_cast<std::size_t>(np));
            for (int k = 0; k < np; ++k)
                dR[static_cast<std::size_t>(k)] = D(static_cast<std::size_t>(k));
            auto check = [&](float &p, int number, float sign, const std::string &what) {
                // Fourth-order central difference: the position terms oscillate.
                const float p0 = p, step = std::max(5e-3f * std::abs(p0), 4e-3f);
                auto at_ = [&](float m) {
                    p = p0 + m * step;
                    const double r = ratio(h, 2, icent);
                    p = p0;
                    return r;
                };
                // Combining steps of one and two cancels the error in step^2. The step is 0.5 % of
                // the parameter but at least 0.004, for example 0.0065 for the scale 1.3. The sign
                // matches the multiplier or code given above.
                const double cd = sign * (8.0 * (at_(1) - at_(-1)) - (at_(2) - at_(-2))) /
                                  (12.0 * static_cast<double>(step));
                EXPECT_NEAR(dR[static_cast<std::size_t>(number - 1)], cd,
                            1e-3 * std::abs(cd) + 2e-4 * R)
                    << what << " model " << model << " centric factor " << icent;
            };
            int n = 0;
            for (const auto &[a, k] : atom_slots) {
                ++n;
                check(at.value(a, k), n, k == 3 ? -1.0f : 1.0f,
                      "atom " + lkrn_runtime::int_text(a) + " slot " + lkrn_runtime::int_text(k));
            }
            for (int s : phase_slots) {
                // Advanced before the skips, so that n stays equal to the number assigned to the
                // slot.
                ++n;
                if (s > 13 && (model == 0 || model == 1))
                    continue;
                if (s > 14 && model == 2)
                    continue;
                check(t::Phase_Param_Table.value(1, s, 1), n, s == 14 ? -1.0f : 1.0f,
                      "phase slot " + lkrn_runtime::int_text(s));
            }
        }
    t::Afact[0] = 1.0f;
}

} // namespace
