// The models of the single-peak fit: constant-wavelength values against numpy's pseudo-Voigt,
// their derivatives against central differences, the time-of-flight model against
// back-to-back exponentials on a Gaussian, and the resolution widths against scipy's brentq.
#include "plotter/operations/fit_models.h"

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/profiles/shapes/lkrn_powderprofiles_finger.h"
#include "engine/profiles/shapes/tof_profiles.h"
#include "plotter/operations/fit_pik.h"
#include "plotter/state/fit_model.h"
#include "tests/plotter/peak_fit_refs.h"

namespace {

namespace p = lkrn_plotter;
using lkrn_test_support::refs;

// One CW peak on a background line from 29.1 to 30.2.
void cw_setup(int job, float U = 0, float V = 0, float Z = 0, float X = 0, float S_L = 0,
              float D_L = 0) {
    auto &f = p::Fit_Model;
    auto &v = p::Fit_Vector;
    f = {};
    v = {};
    f.n_bac = 2;
    f.bg_points[0] = {29.1f, 0};
    f.bg_points[1] = {30.2f, 0};
    f.job = job;
    f.lambda_ratio = 1.5443f / 1.5405f;
    f.use_asym = S_L + D_L >= 1.0e-5f;
    f.asym_single = D_L <= 1.0e-5f;
    const float vals[] = {0.5f, S_L,    D_L,   U,      V,       0.01f,  Z,   0.7f,
                          X,    100.0f, 80.0f, 29.64f, 2800.0f, 0.005f, 0.0f};
    v.n_par = 15;
    for (int i = 0; i < v.n_par; ++i)
        v.value[i] = vals[i];
    if (!lkrn_powderprofiles_finger::Tables_Ready)
        lkrn_powderprofiles_finger::init_prof_val();
    lkrn_powderprofiles_finger::Asymmetry_Slopes = true;
}

float cw_at(float x, lkrn_optimization_lsq::Lsq_Parameter_Vector &v, bool d = false) {
    float y = 0, ignored = 0;
    p::Cwl_Profile_Value(1, 29.0f, ignored, v, false);
    p::Cwl_Profile_Value(2, x, y, v, d);
    return y;
}

TEST(Peak_Models, CwValuesEqualNumpysPseudoVoigt) {
    for (const auto &[tag, job] : {std::pair{"cw0", 0}, std::pair{"cw1", 1}}) {
        cw_setup(job);
        const auto rows = refs(tag);
        ASSERT_EQ(rows.size(), 10u);
        for (const auto &r : rows) {
            const float x = std::stof(r[1]);
            const double want = std::stod(r[2]);
            // The Ka2 position comes from single-precision sines: a few 1e-6 degrees.
            const double tol = job == 0 ? 1e-5 : 5e-5;
            EXPECT_NEAR(cw_at(x, p::Fit_Vector), want, tol * want) << tag << " x " << x;
        }
    }
    // Left of the first background point: the line through the first and last points.
    cw_setup(0);
    p::Fit_Vector.value[12] = 0;
    EXPECT_NEAR(cw_at(28.0f, p::Fit_Vector), 100.0f + (80.0f - 100.0f) * (28.0f - 29.1f) / 1.1f,
                1e-3);
}

// Every slope against a central difference of the value, at a point on the peak's flank.
void check_derivatives(
    const std::function<float(lkrn_optimization_lsq::Lsq_Parameter_Vector &, bool)> &at,
    const std::string &what, std::vector<int> skip = {}) {
    auto v = p::Fit_Vector;
    const float f = at(v, true);
    const auto analytic = v.deriv;
    for (int i = 0; i < v.n_par; ++i) {
        if (std::find(skip.begin(), skip.end(), i + 1) != skip.end())
            continue;
        auto up = p::Fit_Vector, down = p::Fit_Vector;
        // A step that changes the single-precision value by about 0.2 %, at most 1 % of the
        // parameter.
        float h = std::max(1e-3f * std::fabs(up.value[i]), 1e-4f);
        if (analytic[i] != 0) {
            h = 2e-3f * std::fabs(f / analytic[i]);
            if (up.value[i] != 0)
                h = std::min(h, 1e-2f * std::fabs(up.value[i]));
        }
        up.value[i] += h;
        down.value[i] -= h;
        // The step as the single-precision values hold it.
        const double step = static_cast<double>(up.value[i]) - down.value[i];
        const double num = (static_cast<double>(at(up, false)) - at(down, false)) / step;
        const double scale = std::max(std::fabs(num), 1e-3 * (std::fabs(analytic[i]) + 1.0));
        EXPECT_NEAR(analytic[i], num, 5e-3 * scale + 1e-4) << what << " parameter " << i + 1;
    }
}

TEST(Peak_Models, CwDerivativesEqualCentralDifferences) {
    struct Case {
        const char *what;
        int job;
        float U, V, Z, X, S_L, D_L;
    };
    const Case cases[] = {{"single line", 0, 0, 0, 0, 0, 0, 0},
                          {"doublet, Caglioti, Z, X", 1, 0.02f, -0.01f, 0.01f, 0.002f, 0, 0},
                          {"asymmetry, one parameter", 1, 0, 0, 0, 0, 0.03f, 0},
                          {"asymmetry, two parameters", 0, 0, 0, 0, 0, 0.03f, 0.02f}};
    for (const auto &c : cases) {
        cw_setup(c.job, c.U, c.V, c.Z, c.X, c.S_L, c.D_L);
        // Single line: no slope to the ratio; Z = 0: none to Z.
        std::vector<int> skip;
        if (c.job == 0)
            skip.push_back(1);
        if (c.Z == 0)
            skip.push_back(7);
        check_derivatives([](auto &v, bool d) { return cw_at(29.60f, v, d); }, c.what, skip);
    }
    // Z = 0 gives no slope to Z; a negative Caglioti sum no NaN.
    cw_setup(1);
    auto v = p::Fit_Vector;
    cw_at(29.6f, v, true);
    EXPECT_EQ(v.deriv[6], 0.0f);
    v.value[5] = -1.0f;
    EXPECT_TRUE(std::isfinite(cw_at(29.6f, v, true)));
    for (int i = 0; i < v.n_par; ++i)
        EXPECT_TRUE(std::isfinite(v.deriv[i])) << i + 1;
}

// A Cu doublet past 2theta 172.0: Kalpha2 would lie beyond 180 and has no line. The peak is its
// Kalpha1 alone, as a one-wavelength job gives it (the ratio still divides the intensity), every
// slope finite and those of the ratio and the intensity central differences; below that angle
// the second line stays.
TEST(Peak_Models, DoubletPastTheLastKalpha2AngleIsItsKalpha1Alone) {
    const struct {
        float pos;
        bool second;
    } cases[] = {{168.0f, true}, {171.5f, true}, {172.4f, false}, {176.5f, false}, {179.5f, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pos);
        auto at = [&](int job) {
            cw_setup(job, 0.01f, -0.005f, 0.002f);
            auto &f = p::Fit_Model;
            f.bg_points[0] = {c.pos - 1.0f, 0};
            f.bg_points[1] = {c.pos + 1.0f, 0};
            p::Fit_Vector.value[11] = c.pos;
            float y = 0, ignored = 0;
            p::Cwl_Profile_Value(1, c.pos - 1.0f, ignored, p::Fit_Vector, false);
            p::Cwl_Profile_Value(2, c.pos + 0.05f, y, p::Fit_Vector, false);
            return y;
        };
        const float single = at(0), doublet = at(1);
        ASSERT_TRUE(std::isfinite(doublet));
        p::Cwl_Peak_Line ka1, ka2;
        p::Cwl_Peak_Lines(1, ka1, ka2);
        EXPECT_EQ(ka2.intensity > 0.0f, c.second);
        if (c.second)
            EXPECT_GT(std::fabs(doublet - single), 1.0f);
        else
            EXPECT_EQ(doublet, single);
        // The ratio and the intensity split the peak: their slopes as central differences.
        check_derivatives([&](auto &v, bool d) { return cw_at(c.pos + 0.05f, v, d); }, "doublet",
                          {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15});
        auto v = p::Fit_Vector;
        for (float x : {c.pos - 0.5f, c.pos, c.pos + 0.5f}) {
            cw_at(x, v, true);
            for (int i = 0; i < v.n_par; ++i)
                ASSERT_TRUE(std::isfinite(v.deriv[i])) << i + 1 << " " << x;
        }
    }
}

void tof_setup(float eta) {
    auto &f = p::Fit_Model;
    auto &v = p::Fit_Vector;
    f = {};
    v = {};
    f.n_bac = 2;
    f.bg_points[0] = {29400.0f, 0};
    f.bg_points[1] = {30000.0f, 0};
    f.d_to_tof = 22591.86f;
    const float vals[] = {0.05f, 0.03f,    0.0f,     4.0f,  500.0f, eta,    10.0f,
                          12.0f, 29697.0f, 50000.0f, 20.0f, 0.001f, 0.002f, 0.0f};
    v.n_par = 14;
    for (int i = 0; i < v.n_par; ++i)
        v.value[i] = vals[i];
}

float tof_at(float x, lkrn_optimization_lsq::Lsq_Parameter_Vector &v, bool d = false) {
    float y = 0, ignored = 0;
    p::Tof_Profile_Value(1, 29000.0f, ignored, v, false);
    p::Tof_Profile_Value(2, x, y, v, d);
    return y;
}

TEST(Peak_Models, TofMatchesExponentialsOnAGaussianAndItsDerivatives) {
    tof_setup(0);
    // alpha a, beta b, sigma^2 from hg: back-to-back exponentials on a Gaussian.
    const double a = 0.051, b = 0.032;
    const double d = 29697.0 / 22591.86;
    const double s2 = 4.0 * d * d + 500.0 + 20.0;
    const double hg = 2.35482 * std::sqrt(s2);
    const double sg2 = hg * hg / (8 * std::log(2.0));
    for (float x : {29650.0f, 29697.0f, 29720.0f, 29800.0f}) {
        const double dt = x - 29697.0;
        const double u = a / 2 * (a * sg2 + 2 * dt), vv = b / 2 * (b * sg2 - 2 * dt);
        const double y = (a * sg2 + dt) / std::sqrt(2 * sg2),
                     z = (b * sg2 - dt) / std::sqrt(2 * sg2);
        const double P =
            a * b / (2 * (a + b)) * (std::exp(u) * std::erfc(y) + std::exp(vv) * std::erfc(z));
        const double want = 10.0 + (12.0 - 10.0) * (x - 29400.0) / 600.0 + 50000.0 * P;
        EXPECT_NEAR(tof_at(x, p::Fit_Vector), want, 1e-4 * want) << x;
    }
    EXPECT_FALSE(tof_profiles::tof_lorentzian_on);
    // With the switch off eta has no slope (a step in it would turn the switch on).
    check_derivatives([](auto &v, bool dd) { return tof_at(29690.0f, v, dd); }, "TOF Gaussian",
                      {6, 14});
    // The width takes |sigma^2|: a fit that steps Sig-0 below zero still has its slopes.
    p::Fit_Vector.value[4] = -600.0f;
    check_derivatives([](auto &v, bool dd) { return tof_at(29690.0f, v, dd); },
                      "TOF negative Sig-0", {6, 14});
    p::Fit_Vector.value[4] = 500.0f;
    tof_setup(0.3f);
    check_derivatives([](auto &v, bool dd) { return tof_at(29690.0f, v, dd); }, "TOF Lorentzian");
    EXPECT_TRUE(tof_profiles::tof_lorentzian_on);
}

TEST(Peak_Models, ResolutionWidthsEqualBrentq) {
    for (const auto &r : refs("hghl")) {
        float hg = 0, hl = 0;
        ASSERT_TRUE(p::detail::Pv_Voigt_Widths(std::stof(r[1]), std::stof(r[2]), hg, hl));
        EXPECT_NEAR(hg, std::stod(r[3]), 2e-6) << r[1];
        EXPECT_NEAR(hl, std::stod(r[4]), 2e-6) << r[1];
    }
    float hg = 0, hl = 0;
    EXPECT_FALSE(p::detail::Pv_Voigt_Widths(0.1f, 1.2f, hg, hl));
}

} // namespace
