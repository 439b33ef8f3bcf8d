/*
 * Checks the profile functions that Peak_Shape selects by code: heights, unit area, limiting
 * forms, logarithmic slopes, normalisation and stops. Input travels mostly through shared state,
 * with at() writing the offset and positions into Current_Peak while the mixing or exponent sits
 * in shape_of(1, 1). An evaluation leaves its slope in Current_Peak.DPRDT, so a test must read it
 * before evaluating again. A change of the Pearson VII exponent has to be followed by
 * Pearson_VII_Norm, which set_m takes care of.
 */
#include "engine/profiles/peak_shape.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/profiles/shapes/lkrn_powderprofiles_finger.h"
#include "engine/profiles/shapes/tof_profiles.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"
#include "tests/engine/support/capture_roles.h"
#include "tests/engine/support/scratch_dir.h"

namespace ps = lkrn_peak_shape;

namespace {

class PeakShape : public ::testing::Test {
protected:
    void SetUp() override {
        lkrn_test::install_capture_roles();
        // The tables outlive a single test, so the flag spares later tests from building them
        // again.
        if (!lkrn_powderprofiles_finger::Tables_Ready)
            lkrn_powderprofiles_finger::init_prof_val();
        ps::Current_Peak = {};
        ps::Current_Peak.IPH = 1;
        ps::Current_Peak.FWHM = 0.1f;
        ps::Current_Peak.FWHM_R = 0.1f;
        sv() = {};
    }
    static ps::Shape_Values &sv() { return ps::shape_of(1, 1); }
    // Value at x of a peak at x0 with the record's widths.
    static float at(int code, float x, float x0 = 30.0f) {
        auto &cp = ps::Current_Peak;
        cp.DELTA = x - x0;
        cp.X_POINT = x;
        cp.X_PEAK = x0;
        // Code 11 has a width of its own above the peak. X is the squared offset in widths: 30.05
        // with width 0.1 gives 0.0025 / 0.01 = 0.25.
        float h = (code == 11 && cp.DELTA > 0) ? cp.FWHM_R : cp.FWHM;
        float X = cp.DELTA * cp.DELTA / (h * h);
        return ps::Peak_Shape(1, code, X, x0);
    }
    // Rectangle sum over 100 widths on each side of the peak, with 200 steps to a width of 0.1.
    static double integral(int code) {
        double s = 0;
        const double dx = 0.0005;
        for (double x = 20; x <= 40; x += dx)
            s += at(code, static_cast<float>(x)) * dx;
        return s;
    }
    // The constants derived from m are stored, so code 6 would go on using those of the previous m
    // without the second step.
    static void set_m(float m) {
        sv().SHAPE_PAR = m;
        ps::Pearson_VII_Norm(1);
    }
};

TEST_F(PeakShape, PeakValuesAndLogarithmicSlopes) {
    struct Case {
        int code;
        float value, dprdt;
    };
    // For width H = 0.1 the Gaussian height is 2 * sqrt(ln 2 / pi) / H = 9.394 and the Lorentzian
    // height 2 / (pi * H) = 6.366. DPRDT is minus the derivative of ln(profile) by X: 4 ln 2 for
    // the Gaussian, and 4 / (1 + 4X) = 4 for the Lorentzian at its peak.
    const Case cases[] = {{0, 9.3943727f, 2.7725887f}, {1, 6.3661975f, 4.0f}};
    for (const Case &c : cases) {
        EXPECT_NEAR(at(c.code, 30.0f), c.value, 1e-5f) << c.code;
        EXPECT_FLOAT_EQ(ps::Current_Peak.DPRDT, c.dprdt) << c.code;
    }
}

TEST_F(PeakShape, EveryCodeIntegratesToOne) {
    sv().SHAPE_PAR = 0.4f;
    sv().SHAPE_PAR_R = 0.4f;
    // Over 100 widths each side a Lorentzian misses 1 - 2/pi atan(200) of its area.
    const double tail = 0.0031830;
    // Only the Lorentzian share loses area: code 5 with a mixing of 0.4 misses 0.4 * 0.00318 =
    // 0.00127.
    for (int code : {0, 1, 2, 3, 5})
        EXPECT_NEAR(integral(code),
                    code == 1   ? 1 - tail
                    : code == 5 ? 1 - 0.4 * tail
                                : 1.0,
                    code == 1 || code == 5 ? 1e-4 : 2e-4)
            << code;
    // Side copies redistribute area without adding to it, so code 4 is held to the same area as
    // code 5.
    ps::Current_Peak.FRAC_LOW = 0.2f;
    ps::Current_Peak.FRAC_HIGH = 0.1f;
    ps::Current_Peak.SEP_D = 0.05f;
    EXPECT_NEAR(integral(4), 1 - 0.4 * tail, 1e-4);
    set_m(1.7f);
    EXPECT_NEAR(integral(6), 1.0, 2e-3);
    // The split pseudo-Voigt with two widths and two mixings.
    ps::Current_Peak.FWHM_R = 0.16f;
    sv().SHAPE_PAR = 0.0f;
    sv().SHAPE_PAR_R = 0.0f;
    // Widths of 0.1 below and 0.16 above must still give area 1, so the two halves need a common
    // normalisation.
    EXPECT_NEAR(integral(11), 1.0, 1e-4);
    ps::Current_Peak.FWHM_R = 0.1f;
    // The axial-divergence codes, with the asymmetry on.
    sv().SHAPE_PAR = 0.4f;
    ps::Current_Peak.ASYM_ON = true;
    ps::Current_Peak.AX_A1 = 0.03f;
    ps::Current_Peak.AX_A2 = 0.02f;
    EXPECT_NEAR(integral(7), 1 - 0.4 * tail, 1e-4);
    EXPECT_NEAR(integral(12), 1 - 0.4 * tail, 1e-4);
}

TEST_F(PeakShape, LimitsOfTheMixedShapes) {
    for (float x : {29.95f, 30.0f, 30.07f, 30.3f}) {
        for (float eta : {0.0f, 1.0f}) {
            sv().SHAPE_PAR = eta;
            // The declarators are evaluated from left to right, so d5 is read after at() has set
            // it and before the next call overwrites it.
            float v5 = at(5, x), d5 = ps::Current_Peak.DPRDT;
            float v = at(eta == 0 ? 0 : 1, x), d = ps::Current_Peak.DPRDT;
            EXPECT_NEAR(v5, v, 1e-5f * std::max(v, 1.0f)) << x;
            EXPECT_NEAR(d5, d, 1e-5f) << x;
        }
        sv().SHAPE_PAR = 0.35f;
        ps::Current_Peak.FRAC_LOW = ps::Current_Peak.FRAC_HIGH = 0.0f;
        // A separation that is not zero must have no effect while both fractions are zero.
        ps::Current_Peak.SEP_D = 0.04f;
        EXPECT_FLOAT_EQ(at(4, x), at(5, x));
        set_m(1.0f);
        float v6 = at(6, x), d6 = ps::Current_Peak.DPRDT;
        // At m = 1 a Pearson VII is a Lorentzian. Evaluating code 1 here also leaves the slope
        // that the next line compares with d6.
        EXPECT_NEAR(v6, at(1, x), 2e-5f * at(1, x) + 1e-6f) << x;
        EXPECT_NEAR(d6, ps::Current_Peak.DPRDT, 1e-4f) << x;
    }
}

// A Gaussian (eta 0) far in its tail, still inside a wide window: the value
// underflows to 0 and the slope is 0, never 0/0, for the plain and the
// tripled pseudo-Voigt, with and without side copies.
TEST_F(PeakShape, GaussianTailBelowTheSmallestFloatHasNoSlope) {
    sv().SHAPE_PAR = 0.0f;
    for (float frac : {0.0f, 0.1f})
        for (int code : {4, 5}) {
            ps::Current_Peak.FRAC_LOW = ps::Current_Peak.FRAC_HIGH = frac;
            ps::Current_Peak.SEP_D = frac;
            // At 31.1 X is about 121 and the exponent about -335, far beyond the range of a float;
            // at 30.3 X is 9 and exp(-25) still fits.
            EXPECT_EQ(at(code, 31.1f), 0.0f) << code;
            EXPECT_EQ(ps::Current_Peak.DPRDT, 0.0f) << code << " " << frac;
            EXPECT_GT(at(code, 30.3f), 0.0f) << code;
            EXPECT_TRUE(std::isfinite(ps::Current_Peak.DPRDT)) << code;
        }
}

TEST_F(PeakShape, PearsonViiLimitsAndRecurrence) {
    set_m(0.6f);
    // The norm is 2 * R * W / sqrt(pi), with R = Gamma(m) / Gamma(m - 0.5) and W = sqrt(2^(1/m) -
    // 1). For m = 0.6, R is 0.156535, W about 1.475 and the norm about 0.26.
    EXPECT_NEAR(sv().P7_NORM, 2 * 0.156535f * std::sqrt(std::pow(2.0f, 1 / 0.6f) - 1) / 1.7724538f,
                1e-6f);
    set_m(2.25f);
    // R(m) = R(m - 1) * (m - 1) / (m - 1.5) carries 1.25 over to 2.25; lgamma yields the same
    // ratio, about 1.233, by another way.
    double R = std::exp(std::lgamma(2.25) - std::lgamma(1.75));
    EXPECT_NEAR(sv().P7_NORM, 2 * R * sv().P7_W / std::sqrt(M_PI), 1e-4);
}

TEST_F(PeakShape, PearsonViiBelowTheTableStopsTheRun) {
    lkrn_test::Scratch_Dir dir;
    ASSERT_EQ(lkrn_runtime::open_unit(7, "run.out"), 0);
    sv().SHAPE_PAR = 0.59f;
    EXPECT_THROW(ps::Pearson_VII_Norm(1), lkrn_runtime::Program_Stop);
    // Closed before reading, so that text still buffered has reached the file.
    lkrn_runtime::close_unit(7);
    ASSERT_EQ(lkrn_test::Captured_Messages.size(), 1u);
    EXPECT_EQ(lkrn_test::Captured_Messages[0], " Pearson VII M-value unacceptable!");
    std::ifstream in("run.out");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "\n\n => Unacceptable M value in calculating Pearson VII function  0.59\n\n\n");
}

TEST_F(PeakShape, TimeOfFlightCodesCallTheirShapes) {
    auto &cp = ps::Current_Peak;
    // Code 9 takes its inputs from the record, which is why both float arguments of the call can
    // be zero.
    cp.DELTA = 3.0f;
    cp.TOF_ALPHA = 0.3f;
    cp.TOF_BETA = 0.05f;
    cp.TOF_WIDTH = 7.0f;
    cp.TOF_ETA = 0.4f;
    EXPECT_EQ(ps::Peak_Shape(1, 9, 0.0f, 0.0f),
              tof_profiles::tof_jorgensen_vondreele(3.0f, 0.3f, 0.05f, 7.0f, 0.4f));
    EXPECT_EQ(ps::Current_Peak.DPRDT, 0.0f);
}

TEST_F(PeakShape, IllegalCodeStopsTheRun) {
    EXPECT_THROW(at(14, 30.0f), lkrn_runtime::Program_Stop);
    ASSERT_EQ(lkrn_test::Captured_Messages.size(), 1u);
    EXPECT_EQ(lkrn_test::Captured_Messages[0], " Illegal profile function request");
}

TEST_F(PeakShape, NumericalProfileInterpolatesBetweenReferencePeaks) {
    auto &np = ps::Numerical_Profile;
    np = {};
    np.NSHP_ABS = 3;
    // Abscissae are offsets in widths; p holds the peak positions to which the curves in S belong.
    np.t = {-1.0f, 0.0f, 1.0f};
    np.NSHP_POS = 2;
    np.p = {20.0f, 40.0f};
    np.S[0] = {0.0f, 1.0f, 0.0f};
    np.S[1] = {0.0f, 2.0f, 0.0f};
    // At 30 halfway between the references; t = 0.5 halfway down the slope.
    EXPECT_NEAR(at(8, 30.05f), 0.5f * 1.5f / 0.1f, 1e-3f);
    // The blended curve has height (1 + 2) / 2 = 1.5 and value 0.75 at t = 0.5. As X = t * t, the
    // slope is 1.5 / (2 * 0.5 * 0.75) = 2.
    EXPECT_NEAR(ps::Current_Peak.DPRDT, 1.5f / (2 * 0.5f * 0.75f), 1e-4f);
    EXPECT_EQ(at(8, 30.1f), 0.0f); // at the last abscissa: outside
    EXPECT_EQ(ps::Current_Peak.DPRDT, 0.0f);
    EXPECT_EQ(at(8, 29.85f), 0.0f);
}

TEST_F(PeakShape, TripledDerivativesMatchDifferences) {
    auto &cp = ps::Current_Peak;
    sv().SHAPE_PAR = 0.3f;
    cp.FRAC_LOW = 0.2f;
    cp.FRAC_HIGH = 0.1f;
    cp.SEP_D = 0.05f;
    const float x = 30.03f, h = 1e-3f;
    // Multiplying by the width gives the profile for unit width, the scale on which the derivative
    // is compared.
    auto unit = [&]() { return at(4, x) * cp.FWHM; };
    float r;
    // The value is dropped; the call serves to fill the record for x = 30.03 before the derivative
    // is requested.
    unit();
    ps::Tripled_Pv_Derivative(1, 1, r);
    // Central difference: mixings 0.301 and 0.299 are evaluated, then 0.3 is restored for the next
    // check.
    sv().SHAPE_PAR += h;
    float up = unit();
    sv().SHAPE_PAR -= 2 * h;
    float dn = unit();
    sv().SHAPE_PAR += h;
    EXPECT_NEAR(r, (up - dn) / (2 * h), 1e-3f);
    ps::Tripled_Pv_Derivative(1, 4, r);
    // The separation moves by only 1e-5, so float rounding weighs more and the tolerance is wider.
    cp.SEP_D += h * 0.01f;
    up = unit();
    cp.SEP_D -= 2 * h * 0.01f;
    dn = unit();
    cp.SEP_D += h * 0.01f;
    EXPECT_NEAR(r, (up - dn) / (2 * h * 0.01f), 2e-2f * std::fabs(r) + 1e-2f);
}

} // namespace
