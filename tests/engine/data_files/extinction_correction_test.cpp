// The extinction correction of one integrated intensity: the hand values of
// the isotropic model, the geometry guard of every model, the multiplicity and
// peak-cluster routes, and the derivatives of every model against central
// differences of CORR F^2.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/data_files/extinction_correction.h"
#include "engine/model/engine_tables.h"
#include "engine/model/integrated_intensity_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"

namespace {

namespace t = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;
namespace g = lkrn_run_globals;
using lkrn_extinction::Extinction_Correction;

// Length of the reflection arrays; the tests work on the first row alone.
constexpr std::size_t Rows = 8;
constexpr float Pi = 3.14159265f;

// Prepares one reflection of phase 1 in pattern 1 within the global arrays. Two tests call SetUp
// again inside a loop to get a clean state for each model, with no TearDown between, so SetUp has
// to work on arrays that are already allocated.
class Extinction : public ::testing::Test {
protected:
    void SetUp() override {
        auto &ra = wa::Reflection_Arrays;
        for (auto *a : {&ra.FF, &ra.CORR})
            a->allocate({Rows, 1, 1});
        ra.IHKL.allocate({Rows, 1, 1});
        ra.REFS.allocate({Rows, 6, 1});
        wa::Work_Arrays.DERIV.allocate({16, 1, 1});
        wa::Work_Arrays.DERIV.fill(0.0f);
        ra.REFS.fill(0.0f);
        ra.IHKL.fill(0);
        t::Phase_Header[0] = {};
        t::Phase_Commands[0] = {};
        t::Phase_Pattern[0][0] = {};
        lkrn_integrated_tables::Reset_Integrated_Tables();
        // Clears value, parameter number and multiplier together. ext fills only slots 13 to 18
        // and only those a test asks for, so a leftover from another test would otherwise enter
        // the correction.
        for (int s = 13; s <= 19; ++s) {
            t::Phase_Param_Table.value(1, s, 1) = 0.0f;
            number(s) = 0;
            t::Phase_Param_Table.code(1, s, 1) = 0.0f; // its multiplier
        }
        g::Extinction_Warning_Flag = false;
        g::Extinction_Warning_Text.clear();
        // FF holds F^2, not F: the derivative check below multiplies CORR by it to get the
        // intensity.
        ra.FF(0, 0) = 1000.0f;
    }
    void TearDown() override {
        auto &ra = wa::Reflection_Arrays;
        for (auto *a : {&ra.FF, &ra.CORR, &ra.REFS})
            a->release();
        ra.IHKL.release();
        wa::Work_Arrays.DERIV.release();
    }
    // Returns a reference, so callers assign through it. The numbers lie in a flat array and need
    // the parameter table's own index function to match its slots.
    static int &number(int slot) {
        return t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, slot, 1)];
    }
    // Stores coefficient i, counted from 1, in slot 12 + i. A parameter number of 0 means fixed
    // and gets multiplier 0; a refined one gets 1, so DERIV receives the derivative unscaled.
    static void ext(int i, float v, int np = 0) {
        t::Phase_Param_Table.value(1, 12 + i, 1) = v;
        number(12 + i) = np;
        t::Phase_Param_Table.code(1, 12 + i, 1) = np != 0 ? 1.0f : 0.0f; // its multiplier
    }
    static float corr() { return wa::Reflection_Arrays.CORR(0, 0); }
    // Parameter numbers count from 1 and the array from 0.
    static float deriv(int np) { return wa::Work_Arrays.DERIV(static_cast<std::size_t>(np - 1)); }
};

// sin(2 theta) = 0.5 at lambda 1: theta = 15 degrees.
const float S2_15 = std::pow(std::sin(15.0f * Pi / 180.0f), 2.0f);

TEST_F(Extinction, IsotropicHandValuesAndNegativeCoefficient) {
    t::Phase_Header[0].Ext_Model = 1;
    ext(1, 0.1f, 1);
    Extinction_Correction(1, 1, 1, {1, 2, 3}, S2_15, 1.0f);
    // m = 2, y = 1.2^-1/2; DERIV(P1) = (F2 / CORR)(-0.5 m y^3).
    EXPECT_NEAR(corr(), 0.91287f, 2e-5f);
    // The root holds 1 + 2 * 0.1 = 1.2, so y^3 is 0.7607 and the value is 1000 / 0.91287 * (-0.5 *
    // 2 * 0.7607) = -833.3.
    EXPECT_NEAR(deriv(1), -833.3f, 0.05f);
    EXPECT_FALSE(g::Extinction_Warning_Flag);

    ext(1, -0.2f, 1);
    Extinction_Correction(1, 1, 1, {1, 2, 3}, S2_15, 1.0f);
    // A negative coefficient is replaced by 1.0E-5 in the parameter table itself, not just for
    // this one reflection. The correction then follows from 1 + 2 * 1.0E-5.
    EXPECT_EQ(t::Phase_Param_Table.value(1, 13, 1), 1.0E-5f);
    EXPECT_NEAR(corr(), 1.0f / std::sqrt(1.0f + 2.0E-5f), 1e-6f);
}

// Every model beyond the sphere of reflection: CORR = d and the warning.
TEST_F(Extinction, GeometryGuardOfEveryModel) {
    const std::string text = " ----> WARNING!: Extinction correction fixed to 1.0 for reflection:"
                             "     1.00    2.00    3.00  Check cell parameters !!!";
    for (int model : {1, 2, 3, 4}) {
        SCOPED_TRACE(model);
        // Also clears the warning flag and text, so each model has to raise its own warning.
        SetUp();
        t::Phase_Header[0].Ext_Model = model;
        for (int i = 1; i <= 6; ++i)
            ext(i, 0.5f, i);
        // A mark no model would leave by chance: if it is still there after the call, the guard
        // returned before writing any derivative.
        wa::Work_Arrays.DERIV.fill(-7.0f);
        wa::Reflection_Arrays.REFS(0, 0, 0) = 0.3f;
        // The fifth argument is (sin(theta) / lambda)^2. At 1.21 and lambda 1, cos(theta) would be
        // the root of 1 - 1.21, which is not a number.
        Extinction_Correction(1, 1, 1, {1, 2, 3}, 1.21f, 1.0f); // sin(theta) = 1.1
        EXPECT_EQ(corr(), 1.0f);
        EXPECT_TRUE(std::isfinite(corr()));
        EXPECT_TRUE(g::Extinction_Warning_Flag);
        EXPECT_EQ(g::Extinction_Warning_Text, text);
        for (int i = 1; i <= 6; ++i)
            EXPECT_EQ(deriv(i), -7.0f);
    }
}

TEST_F(Extinction, OriginPeakClustersSatellitesAndNoModel) {
    auto &ra = wa::Reflection_Arrays;
    t::Phase_Header[0].Ext_Model = 1;
    ext(1, 0.1f, 1);
    // A satellite of a phase with four vectors given negative and EFF_MOMENT.
    t::Phase_Header[0].Nvk = 4;
    t::Phase_Header[0].Nvk_Mark = 'Y';
    t::Phase_Commands[0].Eff_Moment = true;
    ra.IHKL(0, 0) = 1;
    // At the origin sin(2 theta) is 0 and could not be divided by, so the result is the bare
    // factor d = 4, one for each vector.
    Extinction_Correction(1, 1, 1, {0, 0, 0}, 0.0f, 1.0f);
    EXPECT_EQ(corr(), 4.0f);
    Extinction_Correction(1, 1, 1, {1, 2, 3}, S2_15, 1.0f);
    EXPECT_NEAR(corr(), 4.0f * 0.91287f, 1e-4f);
    // Without Eff_Moment the factor 4 falls away, though the vectors and the satellite index are
    // still set.
    t::Phase_Commands[0].Eff_Moment = false;
    Extinction_Correction(1, 1, 1, {1, 2, 3}, S2_15, 1.0f);
    EXPECT_NEAR(corr(), 0.91287f, 2e-5f);

    // Peak clusters carry their correction in REFS(n,1), whatever the model.
    t::Phase_Commands[0].Eff_Moment = true;
    ra.REFS(0, 0, 0) = 12.5f;
    for (int ipow : {2, -2}) {
        lkrn_integrated_tables::int_file(1, 1).iPow = ipow;
        Extinction_Correction(1, 1, 1, {1, 2, 3}, S2_15, 1.0f);
        EXPECT_EQ(corr(), 12.5f);
    }
    // Back to the ordinary route, which the rest of this test needs.
    lkrn_integrated_tables::int_file(1, 1).iPow = 0;

    // No model: d alone, DERIV untouched.
    t::Phase_Header[0].Ext_Model = 0;
    wa::Work_Arrays.DERIV.fill(-7.0f);
    // Eff_Moment and the four vectors are still on; the index 0 alone makes d equal to 1 here.
    ra.IHKL(0, 0) = 0;
    Extinction_Correction(1, 1, 1, {1, 2, 3}, S2_15, 1.0f);
    EXPECT_EQ(corr(), 1.0f);
    EXPECT_EQ(deriv(1), -7.0f);

    // Time of flight: the factor REFS(n,6) multiplies d.
    t::Phase_Pattern[0][0].Jtyp = -1;
    ra.REFS(0, 5, 0) = 2.5f;
    Extinction_Correction(1, 1, 1, {1, 2, 3}, S2_15, 1.0f);
    EXPECT_EQ(corr(), 2.5f);
}

// DERIV times CORR is the derivative of CORR F^2 (the caller multiplies by CORR).
TEST_F(Extinction, DerivativesOfEveryModelAgainstCentralDifferences) {
    struct Case {
        int model, jtyp;
        bool satellite;
        std::array<float, 6> e;
    };
    // Each model appears twice, once plain and once as a satellite with d = 4, so a derivative
    // that loses or repeats d is noticed.
    const Case cases[] = {
        {1, 0, false, {0.3f, 0, 0, 0, 0, 0}},
        {1, 1, true, {0.3f, 0, 0, 0, 0, 0}},
        {2, 1, false, {0.8f, 0.05f, 0, 0, 0, 0}},
        {2, -1, true, {0.8f, 0.05f, 0, 0, 0, 0}},
        {3, 0, false, {0.8f, 0.05f, 0, 0, 0, 0}},
        {3, 1, true, {0.8f, 0.05f, 0, 0, 0, 0}},
        {4, 0, false, {20, 30, 40, 5, -6, 7}},
        {4, 1, true, {0.02f, 0.03f, 0.04f, 0.005f, -0.006f, 0.007f}},
    };
    const std::array<float, 3> hkl{1, -2, 3};
    // sin(theta)^2 is 0.09 * 1.44 = 0.1296, well inside the geometry guard, which would leave
    // DERIV unwritten.
    const float s2 = 0.09f, lambda = 1.2f;
    auto &ra = wa::Reflection_Arrays;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " jtyp " << c.jtyp);
        SetUp();
        t::Phase_Header[0].Ext_Model = c.model;
        t::Phase_Pattern[0][0].Jtyp = c.jtyp;
        if (c.satellite) {
            t::Phase_Header[0].Nvk = 4;
            t::Phase_Header[0].Nvk_Mark = 'Y';
            t::Phase_Commands[0].Eff_Moment = true;
            ra.IHKL(0, 0) = 2;
        }
        // Outside the peak-cluster route REFS(n,1) is an input of the model, not the finished
        // correction.
        ra.REFS(0, 0, 0) = 0.05f; // the Becker-Coppens argument factor
        ra.REFS(0, 1, 0) = 0.6f;
        ra.REFS(0, 2, 0) = 0.02f;
        // Number of coefficients the model refines; the entries of e beyond it stay unused.
        const int np = c.model == 4 ? 6 : (c.model == 1 ? 1 : 2);
        for (int i = 1; i <= np; ++i)
            ext(i, c.e[static_cast<std::size_t>(i - 1)], i);
        Extinction_Correction(1, 1, 1, hkl, s2, lambda);
        const float c0 = corr();
        ASSERT_TRUE(std::isfinite(c0));
        for (int i = 1; i <= np; ++i) {
            SCOPED_TRACE(i);
            const float analytic = deriv(i) * c0;
            const float v = c.e[static_cast<std::size_t>(i - 1)];
            // The step is 0.2 % of the coefficient but at least 1e-4: 0.8 gives 0.0016, while
            // 0.005 would give 1e-5 and is raised. A smaller step would drown in the rounding of
            // float results.
            const float h = std::max(std::fabs(v) * 2e-3f, 1e-4f);
            auto value = [&](float x) {
                ext(i, x, i);
                Extinction_Correction(1, 1, 1, hkl, s2, lambda);
                return corr() * ra.FF(0, 0);
            };
            const double numeric = (double(value(v + h)) - double(value(v - h))) / (2.0 * h);
            // Puts the coefficient back before the next one is varied.
            ext(i, v, i);
            // Allows 0.3 % of the numeric value, plus a small absolute part for derivatives near
            // zero.
            EXPECT_NEAR(analytic, numeric, 3e-3 * std::fabs(numeric) + 1e-3);
            // Two zeros would agree perfectly, so a derivative that was not computed at all has to
            // be caught separately.
            EXPECT_NE(analytic, 0.0f);
        }
    }
}

} // namespace
