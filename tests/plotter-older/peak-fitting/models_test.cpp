// The two peak models of the single-peak fit against numpy re-implementations of their
// formulas, their analytic derivatives against central differences, and the edge cases of
// their windows, floors, names and backgrounds.
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "engine/profiles/shapes/tof_profiles.h"
#include "plotter-older/peak-fitting/tof_diffraction.h"
#include "tests/plotter-older/peak-fitting/peak_fitting_test.h"

namespace {

using lkrn_test_support::Peak_Fit;
using lkrn_test_support::peak_fit_refs;
namespace cwpv = cw_diffraction_pv;
namespace tofd = tof_diffraction;
using Model = void (*)(int, float, float &, std::span<const float>, std::span<float> *);

std::string name(int i) {
    std::string n = cwpv::cwl_param_vector.name[std::size_t(i - 1)];
    return n.substr(0, n.find_last_not_of(' ') + 1);
}

// The pseudo-Voigt of unit area as the model's formulas write it.
double pv(double dx, double h, double eta) {
    const double l = 0.63661975 * h / (h * h + 4 * dx * dx);
    const double g = 0.93943727 / h * std::exp(-std::pow(1.6651093 * dx / h, 2));
    return eta * l + (1 - eta) * g;
}

struct Step {
    int parameter;
    float h; // small against the peak widths, large against the float rounding of the model
};

// Every parameter gets code 1; its analytic derivative at each x must equal the central
// difference of the model to 1e-3 of the largest one over the points.
void check_derivatives(Model model, lkrn_optimization_lsq::Lsq_Parameter_Vector &v,
                       const std::vector<Step> &steps, const std::vector<float> &xs) {
    std::vector<int> refined;
    for (const auto &s : steps)
        refined.push_back(s.parameter);
    std::fill(v.code.begin(), v.code.end(), std::int16_t(0));
    for (int i : refined)
        v.code[std::size_t(i - 1)] = 1;
    std::vector<float> values;
    for (int i : refined)
        values.push_back(v.value[std::size_t(i - 1)]);
    for (std::size_t m = 0; m < refined.size(); ++m) {
        const float p0 = values[m];
        const float h = steps[m].h;
        double worst = 0, scale = 0;
        float where = 0;
        for (float x : xs) {
            std::vector<float> der(values.size());
            std::span<float> ds(der);
            float y = 0, yp = 0, ym = 0;
            model(1, x, y, values, &ds);
            auto shifted = values;
            shifted[m] = p0 + h;
            model(1, x, yp, shifted, nullptr);
            shifted[m] = p0 - h;
            model(1, x, ym, shifted, nullptr);
            // The step as the 4-byte values hold it.
            const double cd = (double(yp) - ym) / (double(p0 + h) - double(p0 - h));
            if (std::abs(der[m] - cd) > worst)
                where = x;
            worst = std::max(worst, std::abs(der[m] - cd));
            scale = std::max(scale, std::abs(cd));
        }
        EXPECT_LE(worst, 1e-3 * scale + 1e-6) << "parameter " << refined[m] << " at " << where;
    }
}

TEST_F(Peak_Fit, NamesFollowTheLayoutWithOneAndTwoDigitNumbers) {
    cwpv::set_nampar(12, 2);
    EXPECT_EQ(name(1), "Ka2/Ka1-ratio");
    EXPECT_EQ(name(9), "X-PV");
    EXPECT_EQ(name(18), "background_9");
    EXPECT_EQ(name(19), "background_10");
    EXPECT_EQ(name(21), "background_12");
    EXPECT_EQ(name(22), "Bragg_Pos_1");
    EXPECT_EQ(name(29), "Shf_EtaPV_2");
    EXPECT_EQ(cwpv::cwl_param_vector.name[40].size(), 40u);
    cwpv::nbac = 12;
    cwpv::cwl_param_vector.n_par = 9 + 12 + 4 * 2;
    EXPECT_EQ(cwpv::peak_count(), 2);

    tofd::set_nampar(3, 2);
    EXPECT_EQ(tofd::tof_param_vector.name[5].substr(0, 10), "Global-eta");
    EXPECT_EQ(tofd::tof_param_vector.name[14].substr(0, 11), "Shf___Eta_1");
    EXPECT_EQ(tofd::tof_param_vector.name[20].substr(0, 11), "Shf___Eta_2");
}

TEST_F(Peak_Fit, PseudoVoigtDoubletAgreesWithNumpy) {
    pv_job();
    const auto refs = peak_fit_refs("pv_refs.txt");
    ASSERT_EQ(refs.at("x").size(), 200u);
    for (std::size_t i = 0; i < 200; ++i) {
        const float x = float(refs.at("x")[i][1]);
        float y = 0;
        cwpv::sum_pv_peaks(int(i) + 1, x, y, {}, nullptr);
        EXPECT_NEAR(y, refs.at("y")[i][1], 1e-5 * refs.at("y")[i][1]) << x;
    }
}

TEST_F(Peak_Fit, JorgensenVonDreeleAgreesWithScipy) {
    auto &v = tofd::tof_param_vector;
    std::fill(v.code.begin(), v.code.end(), std::int16_t(0));
    tofd::nbac_tof = 3;
    tofd::bac_pos_tof = {9800.0f, 10100.0f, 10400.0f};
    tofd::dtt1 = 5000.0f;
    const float g[6] = {0.05f, 0.03f, 2.0f, 50.0f, 20.0f, 0.2f};
    const float b[3] = {10, 12, 9};
    const float pk[2][6] = {{10000, 5000, 5, 0.01f, -0.005f, 0.1f},
                            {10150, 3000, -3, 0, 0.002f, 0}};
    for (int i = 0; i < 6; ++i)
        v.value[std::size_t(i)] = g[i];
    for (int i = 0; i < 3; ++i)
        v.value[std::size_t(6 + i)] = b[i];
    for (int j = 0; j < 2; ++j)
        for (int m = 0; m < 6; ++m)
            v.value[std::size_t(9 + 6 * j + m)] = pk[j][m];
    v.n_par = 6 + 3 + 12;
    const auto refs = peak_fit_refs("jvd_refs.txt");
    for (std::size_t i = 0; i < 200; ++i) {
        const float x = float(refs.at("x")[i][1]);
        float y = 0;
        tofd::sum_jorgensen_vondreele_peaks(int(i) + 1, x, y, {}, nullptr);
        EXPECT_NEAR(y, refs.at("y")[i][1], 1e-5 * refs.at("y")[i][1]) << x;
    }
    EXPECT_TRUE(tof_profiles::tof_lorentzian_on);

    // The six globals, the background and every parameter of both peaks.
    std::vector<float> xs;
    for (float x = 9810; x < 10400; x += 37)
        xs.push_back(x);
    std::vector<Step> steps = {{1, 1e-4f}, {2, 1e-4f}, {3, 0.01f}, {4, 0.1f}, {5, 0.1f},
                               {6, 1e-3f}, {7, 1.0f},  {8, 1.0f},  {9, 1.0f}};
    for (int j = 0; j < 2; ++j)
        for (Step s :
             {Step{11, 1.0f}, Step{12, 0.1f}, Step{13, 1e-4f}, Step{14, 1e-4f}, Step{15, 1e-3f}})
            steps.push_back({s.parameter + 6 * j, s.h});
    check_derivatives(tofd::sum_jorgensen_vondreele_peaks, v, steps, xs);
    // The position's derivative leaves out the change of the variance with d: it is exact
    // for a variance that does not depend on d.
    v.value[2] = v.value[3] = 0.0f;
    check_derivatives(tofd::sum_jorgensen_vondreele_peaks, v, {{10, 0.05f}, {16, 0.05f}}, xs);

    // No mixing set or refined: the Gaussian convolution alone, until one shift is refined.
    v.value[5] = v.value[14] = 0.0f;
    std::fill(v.code.begin(), v.code.end(), std::int16_t(0));
    float y = 0;
    tofd::sum_jorgensen_vondreele_peaks(1, 10000, y, {}, nullptr);
    EXPECT_FALSE(tof_profiles::tof_lorentzian_on);
    v.code[20] = 1;
    const float packed[1] = {0.0f};
    tofd::sum_jorgensen_vondreele_peaks(1, 10000, y, packed, nullptr);
    EXPECT_TRUE(tof_profiles::tof_lorentzian_on);
}

TEST_F(Peak_Fit, ConstantWavelengthDerivativesMatchCentralDifferences) {
    pv_job();
    // Asymmetry on, the two parameters in their own form.
    cwpv::param(2) = 0.02f;
    cwpv::param(3) = 0.01f;
    cwpv::with_asym = true;
    cwpv::asym_sum_form = false;
    std::vector<float> xs;
    for (float x = 29.02f; x < 31.5f; x += 0.0613f)
        xs.push_back(x);
    std::vector<Step> steps = {{1, 1e-3f}, {2, 1e-4f}, {3, 1e-4f}, {4, 1e-4f},
                               {5, 1e-4f}, {6, 3e-5f}, {7, 3e-5f}, {8, 1e-3f},
                               {9, 1e-5f}, {10, 1.0f}, {11, 1.0f}, {12, 1.0f}};
    for (int j = 0; j < 2; ++j)
        for (Step s : {Step{14, 1.0f}, Step{15, 1e-4f}, Step{16, 1e-3f}})
            steps.push_back({s.parameter + 4 * j, s.h});
    check_derivatives(cwpv::sum_pv_peaks, cwpv::cwl_param_vector, steps, xs);
    // The position's derivative is the shift of the profile alone (with the Kalpha2 angle
    // that follows it): exact when neither width nor mixing nor asymmetry depends on 2theta.
    cwpv::param(4) = cwpv::param(5) = cwpv::param(7) = cwpv::param(9) = 0.0f;
    cwpv::with_asym = false;
    // Wide peaks, so that the step moves the Kalpha2 angle by many of its float steps.
    cwpv::param(6) = 0.25f;
    check_derivatives(cwpv::sum_pv_peaks, cwpv::cwl_param_vector, {{13, 5e-3f}, {17, 5e-3f}}, xs);

    // Packed by the codes: only the refined parameters, in vector order.
    std::fill(cwpv::cwl_param_vector.code.begin(), cwpv::cwl_param_vector.code.end(),
              std::int16_t(0));
    cwpv::code(8) = cwpv::code(14) = 1;
    const float values[2] = {cwpv::param(8), cwpv::param(14)};
    std::vector<float> der(2, -1.0f);
    std::span<float> ds(der);
    float y = 0;
    cwpv::sum_pv_peaks(1, 30.0f, y, values, &ds);
    EXPECT_GT(der[1], 0.0f); // d y / d intensity of peak 1 at its top
    EXPECT_NE(der[0], -1.0f);
}

TEST_F(Peak_Fit, DoubletSplitsAreasAndFloorsOnlyTheFirstMixing) {
    pv_job();
    model_at(29.5f);
    EXPECT_NEAR(cwpv::int_ka1[0], 1000.0f * 2 / 3, 1e-3);
    EXPECT_NEAR(cwpv::int_ka2[0], 1000.0f / 3, 1e-3);

    // eta0 -0.1: the first component takes 1e-6, the second its own negative mixing.
    cwpv::param(8) = -0.1f;
    cwpv::param(9) = 0.0f;
    cwpv::param(16) = cwpv::param(20) = 0.0f;
    const float x = 30.03f;
    const float y = model_at(x);
    EXPECT_FLOAT_EQ(cwpv::eta_peak[0], -0.1f);
    double expected = cwpv::backa_cwl(x);
    for (int j = 0; j < 2; ++j)
        expected += cwpv::int_ka1[std::size_t(j)] *
                        pv(x - cwpv::param(13 + 4 * j), cwpv::fwhm_peak[std::size_t(j)], 1e-6) +
                    cwpv::int_ka2[std::size_t(j)] * pv(x - cwpv::pos_ka2[std::size_t(j)],
                                                       cwpv::fwhm_peak2[std::size_t(j)], -0.1);
    EXPECT_NEAR(y, expected, 1e-5 * expected);

    // One wavelength: no second component and no ratio derivative.
    cwpv::jobt = 2;
    cwpv::param(1) = 0.5f;
    cwpv::code(1) = 1;
    const float r[1] = {0.5f};
    std::vector<float> der(1, 9.0f);
    std::span<float> ds(der);
    float y2 = 0;
    cwpv::sum_pv_peaks(1, x, y2, r, &ds);
    EXPECT_EQ(der[0], 0.0f);
    EXPECT_FLOAT_EQ(cwpv::int_ka2[0], 0.0f);
}

// A Cu doublet past 2theta 172.0: Kalpha2 would lie beyond 180 and has no line. The peak is its
// Kalpha1 alone, as a one-wavelength job gives it, every slope is finite and those of the ratio
// and the intensity are central differences; below that angle the doublet keeps its second line.
TEST_F(Peak_Fit, DoubletPastTheLastKalpha2AngleIsItsKalpha1Alone) {
    const struct {
        float pos;
        bool second;
    } cases[] = {{168.0f, true}, {171.5f, true}, {172.4f, false}, {176.5f, false}, {179.5f, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pos);
        pv_job();
        cwpv::bac_pos[0] = c.pos - 1.0f;
        cwpv::bac_pos[1] = c.pos;
        cwpv::bac_pos[2] = c.pos + 1.0f;
        cwpv::param(13) = c.pos;
        cwpv::param(17) = c.pos - 0.4f;
        std::vector<float> xs;
        for (float x = c.pos - 0.9f; x < c.pos + 0.5f; x += 0.0371f)
            xs.push_back(x);
        std::vector<float> doublet, single;
        for (float x : xs)
            doublet.push_back(model_at(x));
        EXPECT_EQ(cwpv::int_ka2[0] > 0.0f, c.second);
        cwpv::jobt = 2;
        for (float x : xs)
            single.push_back(model_at(x));
        cwpv::jobt = 1;
        double most = 0;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            ASSERT_TRUE(std::isfinite(doublet[i])) << xs[i];
            most = std::max(most, std::abs(double(doublet[i]) - single[i]));
        }
        if (c.second)
            EXPECT_GT(most, 1.0);
        else
            EXPECT_EQ(most, 0.0);
        // The ratio and the intensity split the peak: their slopes as central differences.
        check_derivatives(cwpv::sum_pv_peaks, cwpv::cwl_param_vector, {{1, 1e-3f}, {14, 1.0f}}, xs);
        std::fill(cwpv::cwl_param_vector.code.begin(), cwpv::cwl_param_vector.code.end(),
                  std::int16_t(1));
        const int n = cwpv::cwl_param_vector.n_par;
        std::vector<float> values(static_cast<std::size_t>(n)), der(values.size());
        for (int i = 1; i <= n; ++i)
            values[static_cast<std::size_t>(i - 1)] = cwpv::param(i);
        std::span<float> ds(der);
        for (float x : xs) {
            float y = 0;
            cwpv::sum_pv_peaks(1, x, y, values, &ds);
            for (int i = 0; i < n; ++i)
                ASSERT_TRUE(std::isfinite(der[static_cast<std::size_t>(i)])) << i + 1 << " " << x;
        }
    }
}

TEST_F(Peak_Fit, WindowsEndStrictlyForKalpha1AndInclusivelyForKalpha2) {
    pv_job();
    for (int i = 4; i <= 9; ++i)
        cwpv::param(i) = 0.0f;
    cwpv::param(8) = 0.5f;
    cwpv::nbac = 2;
    cwpv::bac_pos[0] = 20.0f;
    cwpv::bac_pos[1] = 50.0f;
    cwpv::param(10) = cwpv::param(11) = 100.0f;
    cwpv::param(12) = 30.0f; // one peak at 30 with FWHM 0.125
    cwpv::param(13) = 1000.0f;
    cwpv::param(14) = 0.125f;
    cwpv::param(15) = 0.0f;
    cwpv::cwl_param_vector.n_par = 9 + 2 + 4;
    cwpv::jobt = 2;
    EXPECT_EQ(model_at(35.0f), 100.0f); // exactly 40 FWHM: no Kalpha1 term
    EXPECT_GT(model_at(34.99f), 100.0f);

    cwpv::jobt = 1;
    model_at(40.0f);
    // Find the abscissa at which the run's own test gives exactly 80 half widths.
    float x = cwpv::pos_ka2[0] + 40.0f * cwpv::fwhm_peak2[0];
    for (int i = 0; i < 64 && 2.0f * (x - cwpv::pos_ka2[0]) / cwpv::fwhm_peak2[0] != 80.0f; ++i)
        x = std::nextafter(x, 2.0f * (x - cwpv::pos_ka2[0]) / cwpv::fwhm_peak2[0] < 80.0f ? 99.0f
                                                                                          : 0.0f);
    ASSERT_EQ(2.0f * (x - cwpv::pos_ka2[0]) / cwpv::fwhm_peak2[0], 80.0f);
    EXPECT_GT(model_at(x), 100.0f);
    EXPECT_EQ(model_at(std::nextafter(x, 99.0f) + 1e-4f), 100.0f);
}

TEST_F(Peak_Fit, BackgroundBeyondTheEndsFollowsTheEndSegments) {
    pv_job();
    // Heights 100, 110, 90 at 29.0, 30.3, 31.5.
    struct Case {
        float x, expected;
    } cases[] = {{29.0f, 100.0f},
                 {30.3f, 110.0f},
                 {31.5f, 90.0f},
                 {28.0f, 100.0f - 10.0f / 1.3f},
                 {32.7f, 90.0f - 20.0f}};
    for (const auto &c : cases)
        EXPECT_NEAR(cwpv::backa_cwl(c.x), c.expected, 1e-3) << c.x;
    // The model and the time-of-flight background use the same line.
    tofd::nbac_tof = 3;
    tofd::bac_pos_tof = {1.0f, 2.0f, 4.0f};
    tofd::tof_param_vector.value[6] = 10;
    tofd::tof_param_vector.value[7] = 20;
    tofd::tof_param_vector.value[8] = 0;
    EXPECT_NEAR(tofd::backa_tof(5.0f), -10.0f, 1e-4);
    EXPECT_NEAR(tofd::backa_tof(0.0f), 0.0f, 1e-4);
}

TEST_F(Peak_Fit, SubProfilesFillOnlyTheColumnsAsked) {
    pv_job();
    model_at(29.0f);
    const std::vector<float> x = {29.8f, 30.0f, 30.6f};
    std::vector<float> prof(3 * 1, -1.0f);
    cwpv::cwl_sub_profile(3, x, 1, prof);
    EXPECT_GT(prof[1], cwpv::backa_cwl(30.0f) + 100.0f);
    EXPECT_LT(prof[2], model_at(30.6f) - 200.0f); // peak 2 is not in column 1
}

} // namespace
