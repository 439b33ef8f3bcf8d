// The Marquardt fits: both interfaces on the LaB6 peak, their listings and summary lines,
// box constraints, trial limits and the failure reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/runtime/format.h"
#include "tests/library/optimization/lsq_test_util.h"

namespace {

using namespace lsq_test;
namespace rt = lkrn_runtime;

// Each test starts from the library's own inversion and an empty error state, because these are
// globals shared by all fits. There is no TearDown, so a test that installs an inversion has to
// take it out again itself, and a test declared with plain TEST sets the globals it reads.
class Marquardt : public ::testing::Test {
protected:
    void SetUp() override {
        lsq::lsq_error = false;
        // Text left by an earlier test would show up in the results: the IFAIL summary line ends
        // with whatever this string holds.
        lsq::lsq_error_text.clear();
        lsq::set_lsq_inversion(nullptr);
    }
};

// The LaB6 peak with weights 1/sigma^2.
struct Points {
    // x, y and w are the input; yc has to have their length, since the fit writes one calculated
    // value for each point into it.
    std::vector<float> x, y, w, yc;
    int n = 0;
};

Points peak_points() {
    const Peak &pk = lab6_peak();
    Points p;
    p.x = pk.x;
    p.y = pk.y;
    // The residuals given to lm_der are (y - yc)/sigma, so a weight of 1/sigma^2 makes both
    // methods minimise the same sum of squares. A sigma of 2 gives a weight of 0.25.
    for (float s : pk.s)
        p.w.push_back(1.0f / (s * s));
    p.yc.assign(p.x.size(), 0.0f);
    p.n = int(p.x.size());
    return p;
}

lsq::Marquardt_Model_V1 pv_v1() {
    // der is null in the calls that want only the value. The span a holds the free parameters
    // packed together; with all six free, its order is the one pseudo_voigt expects.
    return [](int, float x, float &yc, std::span<const float> a, std::span<float> *der) {
        yc = float(pseudo_voigt(x, a.data(), der ? der->data() : nullptr));
    };
}

lsq::Marquardt_Model_V2 pv_v2() {
    // Here the whole parameter vector goes to the model, and the derivatives come back in its
    // deriv member instead of in a separate span.
    return [](int, float x, float &yc, lsq::Lsq_Parameter_Vector &s, bool derivatives) {
        yc = float(pseudo_voigt(x, s.value.data(), derivatives ? s.deriv.data() : nullptr));
    };
}

lsq::Lsq_Run_Conditions marquardt_conditions(int cycles) {
    // n_free is left out on purpose: the fits fill it in, which the first peak test checks. Tests
    // that call curfit_v1 directly have to set it themselves.
    lsq::Lsq_Run_Conditions c;
    c.max_cycles = cycles;
    c.corr_limit_pct = 50;
    return c;
}

lsq::Lsq_Observations observations(const Points &p) {
    lsq::Lsq_Observations d;
    d.n_obs = p.n;
    d.x = p.x;
    d.y = p.y;
    // sw takes the weights 1/sigma^2, not the sigmas.
    d.sw = p.w;
    d.yc = p.yc;
    return d;
}

// lm_der's result on the same peak.
lsq::Lsq_Parameter_Vector lm_der_result() {
    // The fit is run anew at each call and starts from the same pv_vector as the Marquardt fits,
    // so a comparison does not depend on the order of the tests.
    Pv_Residuals model;
    lsq::Lsq_Run_Conditions c;
    c.n_free = pv_params;
    c.tolerance = 1.0e-6f;
    c.max_cycles = 1000;
    lsq::Lsq_Parameter_Vector vs = pv_vector();
    float chi2;
    std::string text;
    lsq::lm_der(model.der_model(), 91, c, vs, chi2, false, text);
    return vs;
}

// within: the values to 1e-4 relative, or, when given, to that many of lm_der's
// standard deviations.
void expect_lm_der_values(const lsq::Lsq_Parameter_Vector &vs, double sigmas = 0) {
    const lsq::Lsq_Parameter_Vector lm = lm_der_result();
    for (std::size_t j = 0; j < std::size_t(pv_params); ++j) {
        // sigmas chooses the measure. With 0.05 and a deviation of 0.002, a value may be off by
        // 0.0001, whatever its size; with 0 the limit is relative to the value itself.
        if (sigmas > 0)
            EXPECT_NEAR(vs.value[j], lm.value[j], sigmas * lm.sigma[j]) << pv_names[j];
        else
            expect_relative(vs.value[j], lm.value[j], 1e-4, pv_names[j]);
        // The deviations are held to 1 % in both cases, because a small shift of the values hardly
        // changes the curvature they come from.
        expect_relative(vs.sigma[j], lm.sigma[j], 0.01, std::string("sigma ") + pv_names[j]);
    }
}

// The whole line has to match, with its leading and trailing blanks.
bool has(const std::vector<std::string> &lines, const std::string &l) {
    return std::find(lines.begin(), lines.end(), l) != lines.end();
}

// rfind with position 0 can match only at the start of the line, so a text further inside is not
// counted.
std::size_t count_prefix(const std::vector<std::string> &lines, const std::string &p) {
    return std::size_t(std::count_if(lines.begin(), lines.end(),
                                     [&](const std::string &l) { return l.rfind(p, 0) == 0; }));
}

// The top of the listing for the peak. The numbers belong to a limit of 50 cycles, 91 points and
// six free parameters, so a test that compares with it has to keep these settings.
const std::vector<std::string> banner = {
    "",
    " -------------------------------------------------",
    " => Marquardt Least Squares Fitting for  50 cycles",
    " -------------------------------------------------",
    "",
    " => Number of observations   :     91",
    " => Number of free parameters:      6",
    " => Range of variable X      : (     20.8102,     21.9919)",
};

TEST_F(Marquardt, FirstInterfaceReachesLmDerOnTheLaB6Peak) {
    Points p = peak_points();
    lsq::Lsq_Run_Conditions c = marquardt_conditions(50);
    lsq::Lsq_Parameter_Vector vs = pv_vector(); // every code 1, as the older plotter flags them
    float chi2 = 0;
    // Room for one line in each of the 50 cycles, with two to spare for what follows them.
    std::vector<std::string> lines(52);
    ::testing::internal::CaptureStdout();
    const auto out = listing([&](int u) {
        lsq::marquardt_fit_v1(pv_v1(), p.x, p.y, p.w, p.yc, p.n, c, vs, u, chi2, &lines);
    });
    // With caller lines given, the summary goes there and nothing reaches the screen.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

    EXPECT_TRUE(c.converged);
    EXPECT_EQ(c.n_free, 6);
    expect_lm_der_values(vs);
    expect_relative(chi2, reference("lab6_chi2")[0], 1e-4, "chi2");
    ASSERT_GE(out.size(), banner.size());
    EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + long(banner.size())), banner);

    // One summary line a cycle, then the convergence line.
    const std::size_t cycles = count_prefix(lines, " => Cycle No.:");
    ASSERT_GE(cycles, 2u);
    // The cycle lines fill the indices from 0, so their count is also the index of the line after
    // them: with 7 cycle lines, 0 to 6 are taken and the convergence line is at 7.
    EXPECT_EQ(lines[cycles],
              " => Convergence reached! : Chi2(old)-Chi2(new) < 0.000001 * Chi2(old)");
    // Columns 27 to 40 hold the chi-square in 14 places and are left out, as its digits depend on
    // rounding. The lambda after them is the starting 0.001 divided by 10 for the accepted trial.
    EXPECT_EQ(lines[0].substr(0, 27), " => Cycle No.:    1  Chi2 =");
    EXPECT_EQ(lines[0].substr(41), "  Marquardt-Lambda:       0.000100  Ntrials:   1");
    // The fields add up to this width: 14 + 5 for the cycle, 8 + 14 for chi-square, 20 + 14 for
    // lambda and 11 + 3 for the trials make 89.
    EXPECT_EQ(lines[0].size(), 89u);
    EXPECT_EQ(lines[cycles + 1], "");
    // The cycle tables name the parameters by their running number.
    EXPECT_EQ(count_prefix(out, "                 Position     1 "), cycles);
    EXPECT_EQ(count_prefix(out, "                   Bkg_b1     6 "), cycles);
    // The convergence line, the last call without damping and the final list.
    EXPECT_TRUE(has(out, " => Convergence reached! : Chi2(old)-Chi2(new) < 0.000001 * Chi2(old)"));
    // A lambda of 0 leaves the curvature matrix as it is. Damping would enlarge its diagonal and
    // make the deviations too small to agree with lm_der's.
    EXPECT_TRUE(has(out, "  Final value of Marquardt F-Lambda =            0.000"));
    EXPECT_TRUE(has(out, "      FINAL LIST OF REFINED PARAMETERS AND STANDARD DEVIATIONS"));
    EXPECT_EQ(count_prefix(out, "    1    Position"), 1u);
}

TEST_F(Marquardt, SecondInterfaceReachesLmDerOnTheLaB6Peak) {
    Points p = peak_points();
    lsq::Lsq_Observations d = observations(p);
    lsq::Lsq_Run_Conditions c = marquardt_conditions(50);
    lsq::Lsq_Parameter_Vector vs = pv_vector();
    float chi2 = 0;
    ::testing::internal::CaptureStdout();
    const auto out = listing([&](int u) { lsq::marquardt_fit_v2(pv_v2(), d, c, vs, u, chi2); });
    const auto screen = lines_of(::testing::internal::GetCapturedStdout());
    EXPECT_TRUE(c.converged);
    // The second interface keeps the values of the last accepted cycle, one step before the
    // cycle that met the test: FWHM and eta stay up to 0.03 sigma short of the minimum here.
    expect_lm_der_values(vs, 0.05);
    ASSERT_GE(out.size(), banner.size());
    EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + long(banner.size())), banner);
    // Without caller lines the summary goes to the screen.
    ASSERT_GE(screen.size(), 2u);
    EXPECT_EQ(screen.back(),
              " => Convergence reached! : Chi2(old)-Chi2(new) < 0.000001 * Chi2(old)");
    // Every screen line but the last is a cycle line, so nothing else was printed.
    EXPECT_EQ(count_prefix(screen, " => Cycle No.:"), screen.size() - 1);
}

// y = 1 + 2 x with noise orthogonal to 1 and x: the least-squares line is exactly (1, 2).
struct Line_Fit {
    std::vector<float> x, y, w, yc;
    Line_Fit() {
        // The sum of the noise is 0, and so is its sum times x: -0.1 - 0.2 + 0.3 + 0.4 - 0.5 - 0.6
        // + 0.7. The squares add up to 0.08, so the reduced chi-square at the solution is 0.08 / 8
        // = 0.01 and not 0, which leaves the relative convergence test something to compare.
        const float noise[10] = {0.1f, -0.1f, -0.1f, 0.1f, 0.1f, -0.1f, -0.1f, 0.1f, 0.0f, 0.0f};
        for (int i = 0; i < 10; ++i) {
            x.push_back(float(i));
            y.push_back(1.0f + 2.0f * float(i) + noise[i]);
            w.push_back(1.0f);
            yc.push_back(0.0f);
        }
    }
};

lsq::Marquardt_Model_V1 line_v1() {
    return [](int, float x, float &yc, std::span<const float> a, std::span<float> *der) {
        // a[1] is the slope although it sits in slot 2 of the parameter vector, because the fixed
        // parameter is skipped when the free ones are packed.
        yc = a[0] + a[1] * x;
        if (der) {
            (*der)[0] = 1.0f;
            (*der)[1] = x;
        }
    };
}

lsq::Lsq_Parameter_Vector line_vector(float intercept, float slope) {
    // The fixed parameter makes slot and free index differ: the slope is slot 2 but free parameter
    // 1. Code that mixes up the two would pick up the 99 or write over it.
    lsq::Lsq_Parameter_Vector vs;
    vs.n_par = 3;
    vs.code[0] = 1;
    vs.code[1] = 0; // a fixed parameter between them
    vs.code[2] = 1;
    vs.value[0] = intercept;
    vs.value[1] = 99.0f;
    vs.value[2] = slope;
    vs.name[0] = "Intercept";
    vs.name[1] = "Fixed";
    vs.name[2] = "Slope";
    return vs;
}

// The model sees the two free values: intercept and slope.
TEST_F(Marquardt, BoxConstraintsRestoreDivergingParameters) {
    Line_Fit f;
    lsq::Lsq_Run_Conditions c = marquardt_conditions(2);
    c.box_constrained = true;
    // The slope may move by 0.1 from 0.2 but needs about 1.8 to reach 2. The intercept may move by
    // 0.75 from 1.5 and needs only about 0.5.
    c.max_change_pct = 50.0f;
    lsq::Lsq_Parameter_Vector vs = line_vector(1.5f, 0.2f);
    float chi2 = 0;
    std::vector<std::string> lines(4);
    const auto out = listing([&](int u) {
        lsq::marquardt_fit_v1(line_v1(), f.x, f.y, f.w, f.yc, 10, c, vs, u, chi2, &lines);
    });
    // The slope would move by far more than 50 %: it is restored every cycle and marked each
    // time; the intercept moves by less.
    const std::vector<std::string> restored = {
        "",
        " => Some parameters have been restored to their initial value ",
        "    because of local divergence (change > 50%)",
        "    Look at the above list for parameters having a '*'",
        "",
    };
    const auto at = std::search(out.begin(), out.end(), restored.begin(), restored.end());
    ASSERT_NE(at, out.end());
    // The search starts one line after the first match, so it can succeed only on a second block,
    // the one of cycle 2.
    EXPECT_NE(std::search(at + 1, out.end(), restored.begin(), restored.end()), out.end());
    // The marks add up: the table of the first cycle shows one after the name, that of the second
    // cycle two.
    EXPECT_EQ(count_prefix(out, "                  Slope-*     3 "), 1u);
    EXPECT_EQ(count_prefix(out, "                Slope-*-*     3 "), 1u);
    EXPECT_EQ(count_prefix(out, "                Intercept     1 "), 2u);
    // Exact equality holds because the earlier value is put back, not calculated again.
    EXPECT_EQ(vs.value[2], 0.2f);
    EXPECT_EQ(vs.value[1], 99.0f);
    EXPECT_EQ(vs.sigma[1], 0.0f);
    EXPECT_NE(vs.value[0], 1.5f);
    // The marks stay on the names the listing shows at the end.
    EXPECT_EQ(lsq::lsq_free_names[1], "Slope-*-*");
}

TEST(BoxConstraints, RestoreChangesAboveTheLimit) {
    struct Case {
        float before, after;
        bool restored;
    };
    // From 2, 3.5 is a change of 75 % and is undone, while 3 is exactly 50 % and stays: the limit
    // itself is allowed. The sign does not matter. The two tiny starting values are exempt, since
    // a percentage of nearly nothing would reject any step.
    const Case cases[] = {
        {2.0f, 3.5f, true},    {2.0f, 3.0f, false},    {-2.0f, -3.5f, true},
        {-2.0f, -1.0f, false}, {1.0e-7f, 5.0f, false}, {-1.0e-8f, 9.0f, false},
    };
    lsq::Lsq_Run_Conditions c;
    c.max_change_pct = 50.0f;
    for (const Case &k : cases) {
        lsq::Lsq_Parameter_Vector vs;
        vs.n_par = 2;
        // With slot 0 fixed, the one free parameter has index 0 in a, sa and the names but index 1
        // in the vector, the shifts and the new values. The checks below cover both ways of
        // counting.
        vs.code[0] = 0;
        vs.code[1] = 1;
        vs.value[1] = k.before;
        lsq::lsq_free_names[0] = std::string(40, 'N');
        lsq::lsq_new_value[1] = k.after;
        lsq::lsq_shift[1] = k.after - k.before;
        std::vector<float> a = {k.after}, sa = {0.5f};
        // The flag starts with the wrong answer, so the check fails unless box_constraints sets it
        // in both directions.
        bool restored = !k.restored;
        lsq::box_constraints(a, sa, restored, c, vs);
        EXPECT_EQ(restored, k.restored) << k.before << " -> " << k.after;
        EXPECT_EQ(a[0], k.restored ? k.before : k.after);
        EXPECT_EQ(sa[0], k.restored ? 0.0f : 0.5f);
        EXPECT_EQ(lsq::lsq_shift[1], k.restored ? 0.0f : k.after - k.before);
        EXPECT_EQ(lsq::lsq_new_value[1], k.restored ? k.before : k.after);
        // A 40-character name has no room for the mark.
        EXPECT_EQ(lsq::lsq_free_names[0], std::string(40, 'N'));
    }
    // A short name has room, so a restored parameter gets the mark: 2 to 3.5 is again above 50 %.
    lsq::Lsq_Parameter_Vector vs;
    vs.n_par = 1;
    vs.code[0] = 1;
    vs.value[0] = 2.0f;
    lsq::lsq_free_names[0] = "Scale";
    std::vector<float> a = {3.5f}, sa = {1.0f};
    bool restored = false;
    lsq::box_constraints(a, sa, restored, c, vs);
    EXPECT_EQ(lsq::lsq_free_names[0], "Scale-*");
}

TEST(Fchisq, ReducedChiSquare) {
    const std::vector<float> y = {1, 2, 3}, w = {1, 2, 0.5f}, yc = {0, 2, 5};
    // The terms are 1 x (1 - 0)^2 = 1, 2 x 0 = 0 and 0.5 x (3 - 5)^2 = 2, together 3, divided by 2
    // degrees of freedom.
    EXPECT_FLOAT_EQ(lsq::fchisq(2, 3, y, w, yc), (1.0f + 0.0f + 2.0f) / 2.0f);
    // Without observations the result is 0, whatever the degrees of freedom.
    EXPECT_EQ(lsq::fchisq(5, 0, y, w, yc), 0.0f);
    // No degrees of freedom left: divided by 1.
    EXPECT_FLOAT_EQ(lsq::fchisq(0, 3, y, w, yc), 3.0f);
    EXPECT_FLOAT_EQ(lsq::fchisq(-3, 3, y, w, yc), 3.0f);
}

TEST_F(Marquardt, CycleTablesOnlyUpToFiftyCycles) {
    // What counts is the limit max_cycles, not the number of cycles run: the same easy fit is made
    // under both limits, and only the lower one gives tables. The summary lines come in both
    // cases.
    for (int cycles : {50, 51}) {
        Line_Fit f;
        lsq::Lsq_Run_Conditions c = marquardt_conditions(cycles);
        lsq::Lsq_Parameter_Vector vs = line_vector(1.5f, 1.8f);
        float chi2 = 0;
        std::vector<std::string> lines(cycles + 2);
        const auto out = listing([&](int u) {
            lsq::marquardt_fit_v1(line_v1(), f.x, f.y, f.w, f.yc, 10, c, vs, u, chi2, &lines);
        });
        EXPECT_TRUE(c.converged);
        EXPECT_EQ(count_prefix(out, "              Name-Par") > 0, cycles == 50) << cycles;
        EXPECT_GT(count_prefix(lines, " => Cycle No.:"), 0u);
    }
}

TEST_F(Marquardt, FirstCycleNeverConverges) {
    // Starting at the least-squares solution the first cycle changes nothing.
    Line_Fit f;
    lsq::Lsq_Run_Conditions c = marquardt_conditions(5);
    lsq::Lsq_Parameter_Vector vs = line_vector(1.0f, 2.0f);
    float chi2 = 0;
    std::vector<std::string> lines(7);
    listing([&](int u) {
        lsq::marquardt_fit_v1(line_v1(), f.x, f.y, f.w, f.yc, 10, c, vs, u, chi2, &lines);
    });
    EXPECT_EQ(lines[0].rfind(" => Cycle No.:    1", 0), 0u);
    // The convergence line follows directly on the line of cycle 1; no line for a second cycle
    // stands between them.
    EXPECT_EQ(lines[1], " => Convergence reached! : Chi2(old)-Chi2(new) < 0.000001 * Chi2(old)");
    EXPECT_TRUE(c.converged);
}

// A model whose trial values are always worse than the derivative pass promised.
lsq::Marquardt_Model_V1 never_better() {
    return [](int, float, float &yc, std::span<const float>, std::span<float> *der) {
        if (der) {
            // For observations of 1 the derivative pass gives a squared residual of 1 and a trial
            // (1 - 5)^2 = 16, so no trial is accepted, whatever the step.
            yc = 0.0f;
            (*der)[0] = 1.0f;
        } else {
            yc = 5.0f;
        }
    };
}

TEST_F(Marquardt, TrialLimitsByNumberOfObservations) {
    struct Case {
        int nobs;
        float lambda;
        int trials;
    };
    // 5e-20 grows to 5e19 in 40 trials, below the lambda limit; 1.0 passes 1e20 at trial 22.
    const Case cases[] = {{2000, 5.0e-20f, 40}, {2001, 5.0e-20f, 20}, {2000, 1.0f, 22}};
    for (const Case &k : cases) {
        std::vector<float> x(std::size_t(k.nobs), 0.0f), y(x.size(), 1.0f), w(x.size(), 1.0f),
            yc(x.size());
        lsq::Lsq_Run_Conditions c;
        c.n_free = 1;
        std::vector<float> a = {3.0f}, sa = {0.0f};
        float lambda = k.lambda, chi2 = 0;
        int ifail = 0, ntrials = 0;
        lsq::curfit_v1(never_better(), x, y, w, k.nobs, c, a, sa, lambda, yc, chi2, ifail, ntrials);
        // ifail 1 means that the trials ran out; the parameter then keeps its starting value.
        EXPECT_EQ(ifail, 1) << k.nobs;
        EXPECT_EQ(ntrials, k.trials) << k.nobs;
        EXPECT_EQ(a[0], 3.0f);
        // Lambda grew by 10 a rejected trial and fell by 10 at the end.
        EXPECT_NEAR(lambda / (k.lambda * std::pow(10.0f, float(k.trials - 2))), 1.0f, 1e-3f);
    }
}

TEST_F(Marquardt, FailedCyclesReportTheirLines) {
    // All trials rejected in the first cycle (first interface).
    std::vector<float> x(30, 0.0f), y(30, 1.0f), w(30, 1.0f), yc(30);
    lsq::Lsq_Run_Conditions c = marquardt_conditions(5);
    lsq::Lsq_Parameter_Vector vs;
    vs.n_par = 1;
    vs.code[0] = 1;
    vs.value[0] = 3.0f;
    vs.name[0] = "Only";
    // Set after SetUp has cleared it, to show that the IFAIL line takes over the text present when
    // the fit fails this way.
    lsq::lsq_error_text = " left from before";
    float chi2 = 0;
    std::vector<std::string> lines(3);
    const auto out = listing([&](int u) {
        lsq::marquardt_fit_v1(never_better(), x, y, w, yc, 30, c, vs, u, chi2, &lines);
    });
    EXPECT_EQ(lines[0], " => IFAIL /= 0 :   1  left from before");
    EXPECT_EQ(lines[1], " => Marquardt convergence not reached (F-lambda increased too much, see "
                        "output file).");
    EXPECT_FALSE(c.converged);
    // The last number is the curvature: 30 points with weight 1 and derivative 1 add up to 30. The
    // blanks at the line ends belong to the text and are compared too.
    const std::vector<std::string> report = {
        "",
        " => Marquardt convergence not reached (F-lambda increased too much).",
        "    If Chi2 is reasonably low, you may have reached the minimum",
        "    within the precision of the machine.                       ",
        "    Otherwise, look at the output file to search for the reason ",
        "    of anomalous behaviour and try to start from new parameters",
        "",
        "",
        " =>  Diagonal elements of LSQ-matrix before inversion",
        "",
        "                       Only  (  1,  1)       30.000000",
    };
    EXPECT_NE(std::search(out.begin(), out.end(), report.begin(), report.end()), out.end());
    // Without lines the IFAIL line of ifail 1 stays off the screen.
    vs.value[0] = 3.0f;
    ::testing::internal::CaptureStdout();
    listing([&](int u) { lsq::marquardt_fit_v1(never_better(), x, y, w, yc, 30, c, vs, u, chi2); });
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              " => Marquardt convergence not reached (F-lambda increased too much, see output "
              "file).\n");
}

TEST_F(Marquardt, SingularFirstCycleOfTheSecondInterface) {
    Points p = peak_points();
    lsq::Lsq_Observations d = observations(p);
    lsq::Lsq_Run_Conditions c = marquardt_conditions(10);
    lsq::Lsq_Parameter_Vector vs = pv_vector();
    // The FWHM does not reach the model's derivatives.
    auto model = [](int i, float x, float &yc, lsq::Lsq_Parameter_Vector &s, bool derivatives) {
        // The zero is written after the real model has run, so the second row and column of the
        // curvature matrix vanish while the calculated values stay right.
        pv_v2()(i, x, yc, s, derivatives);
        if (derivatives)
            s.deriv[1] = 0.0f;
    };
    float chi2 = 0;
    // Exactly two lines are expected, the IFAIL line and the report of the cycle.
    std::vector<std::string> lines(2);
    ::testing::internal::CaptureStdout();
    const auto out =
        listing([&](int u) { lsq::marquardt_fit_v2(model, d, c, vs, u, chi2, &lines); });
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(lines[0],
              " => IFAIL /= 0 :   2  => Singular matrix!!, problem with parameter no.:    "
              "2 -> FWHM");
    EXPECT_TRUE(lsq::lsq_error);
    EXPECT_FALSE(c.converged);
    // The report of cycle 1 with the chi-square of the starting values.
    const float start_chi2 = lsq::fchisq(91 - 6, 91, d.y, d.sw, d.yc);
    // The line is built with the runtime's own formatter, since its chi-square is known only now.
    // Lambda is still the starting 0.001, and no trial was made.
    const std::string report = rt::write_fmt(
        "(A,I5,A,F14.6,A,F14.6,A,I3)",
        {" => Marquardt convergence not reached! Cycle No.:", 1, "  Last Chi2 =", start_chi2,
         "  Marquardt-Lambda: ", 0.001f, "  Ntrials: ", 0});
    EXPECT_EQ(lines[1], report);
    EXPECT_TRUE(has(out, report));
    const auto head =
        std::find(out.begin(), out.end(), " =>  Diagonal elements of LSQ-matrix before inversion");
    ASSERT_NE(head, out.end());
    // Makes sure that the two rows read below exist: head[1] is the blank line, and the matrix
    // rows begin at head[2].
    ASSERT_GT(out.end() - head, 4);
    // The second interface pads the label on the right in its 30 columns.
    EXPECT_EQ(head[2].substr(0, 38), "    Position  (" + std::string(15, ' ') + "  1,  1)");
    EXPECT_EQ(head[3], "    FWHM  (" + std::string(19, ' ') + "  2,  2)        0.000000");
    EXPECT_EQ(vs.value, pv_vector().value);
}

TEST_F(Marquardt, ShortCallerLinesAreNotOverrun) {
    Line_Fit f;
    lsq::Lsq_Run_Conditions c = marquardt_conditions(8);
    lsq::Lsq_Parameter_Vector vs = line_vector(1.5f, 1.8f);
    float chi2 = 0;
    // One line is fewer than the fit has to report. The rest is dropped: the vector does not grow,
    // and nothing goes to the screen instead.
    std::vector<std::string> lines(1);
    ::testing::internal::CaptureStdout();
    listing([&](int u) {
        lsq::marquardt_fit_v1(line_v1(), f.x, f.y, f.w, f.yc, 10, c, vs, u, chi2, &lines);
    });
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind(" => Cycle No.:    1", 0), 0u);
}

TEST_F(Marquardt, NoCyclesListTheStart) {
    Line_Fit f;
    lsq::Lsq_Run_Conditions c = marquardt_conditions(0);
    lsq::Lsq_Parameter_Vector vs = line_vector(1.5f, 1.8f);
    // With no cycle run, the caller's chi2 comes out in the final list as it went in, next to the
    // starting lambda.
    float chi2 = 12.5f;
    const auto out = listing(
        [&](int u) { lsq::marquardt_fit_v1(line_v1(), f.x, f.y, f.w, f.yc, 10, c, vs, u, chi2); });
    EXPECT_TRUE(has(out, "  Final value of Marquardt F-Lambda =            0.001"));
    EXPECT_TRUE(has(out, " => Final value of Chi2:    12.500    "));
    EXPECT_FALSE(c.converged);
    EXPECT_EQ(vs.value[0], 1.5f);
}

} // namespace

namespace {

// Two free parameters that always move together.
lsq::Marquardt_Model_V1 twins() {
    return [](int, float x, float &yc, std::span<const float> a, std::span<float> *der) {
        // Both derivatives are x, so the two rows of the curvature matrix are equal and it has no
        // inverse without damping.
        yc = (a[0] + a[1]) * x;
        if (der)
            (*der)[0] = (*der)[1] = x;
    };
}

void unchanged_singular(const Dense_Matrix<float> &a, Dense_Matrix<float> &b, bool &singular,
                        std::vector<int> *) {
    b = a;
    // Raising the first diagonal makes the second the smallest, so the parameter named has to come
    // from the matrix and not simply be the first.
    b(0, 0) = 3.0f;
    singular = true;
}

TEST_F(Marquardt, SingularInversionNamesAFreeParameter) {
    std::vector<float> x = {1, 2, 3}, y = {2, 4, 6}, w = {1, 1, 1}, yc(3);
    lsq::Lsq_Run_Conditions c;
    c.n_free = 2;
    lsq::lsq_free_names[0] = "First";
    lsq::lsq_free_names[1] = "Second";
    // This name lies beyond n_free = 2 and must not appear in the message.
    lsq::lsq_free_names[2] = "stale name after the list";
    // Without damping the normalised matrix is all ones: the second pivot fails and is
    // left at 1e-20, which is not below 1e-20; the smallest diagonal names parameter 2.
    std::vector<float> a = {0.5f, 0.5f}, sa = {7, 7};
    float lambda = 0.0f, chi2 = -1.0f;
    int ifail = 0, ntrials = -1;
    lsq::curfit_v1(twins(), x, y, w, 3, c, a, sa, lambda, yc, chi2, ifail, ntrials);
    EXPECT_EQ(ifail, 2);
    EXPECT_EQ(ntrials, 0);
    EXPECT_EQ(lsq::lsq_error_text,
              " => Singular matrix!!, problem with parameter no.:    2 -> Second");
    EXPECT_TRUE(lsq::lsq_error);
    EXPECT_EQ(sa, (std::vector<float>{7, 7}));
    EXPECT_EQ(lambda, 0.0f);
    EXPECT_EQ(chi2, -1.0f);
    // A singular verdict whose diagonal has nothing below 1e-20 names the smallest one.
    lsq::set_lsq_inversion(&unchanged_singular);
    lambda = 0.5f;
    lsq::curfit_v1(twins(), x, y, w, 3, c, a, sa, lambda, yc, chi2, ifail, ntrials);
    // Taken out directly after the call, as the inversion is global and the fixture has no
    // TearDown.
    lsq::set_lsq_inversion(nullptr);
    EXPECT_EQ(ifail, 2);
    EXPECT_EQ(lsq::lsq_error_text,
              " => Singular matrix!!, problem with parameter no.:    2 -> Second");
}

TEST_F(Marquardt, NoDegreesOfFreedomLeftDivideByOne) {
    // One observation, one free parameter: chi2 is the weighted sum of squares itself.
    std::vector<float> x = {2}, y = {5}, w = {4}, yc(1);
    auto model = [](int, float x, float &yc, std::span<const float> a, std::span<float> *der) {
        yc = a[0] * x;
        if (der)
            (*der)[0] = x;
    };
    lsq::Lsq_Run_Conditions c;
    c.n_free = 1;
    std::vector<float> a = {1.0f}, sa = {0.0f};
    float lambda = 0.0f, chi2 = 0.0f;
    int ifail = 0, ntrials = 0;
    lsq::curfit_v1(model, x, y, w, 1, c, a, sa, lambda, yc, chi2, ifail, ntrials);
    EXPECT_EQ(ifail, 0);
    // The chi-square belongs to the starting value a = 1: 4 x (5 - 1 x 2)^2 = 36. The exact
    // solution 2.5 would give 0. One point less one parameter leaves 0 degrees of freedom, so the
    // sum is divided by 1.
    EXPECT_FLOAT_EQ(chi2, 4.0f * 9.0f);
    // The deviation of the undamped step: 1 / sqrt(curvature) = 1 / sqrt(4 x 4).
    EXPECT_FLOAT_EQ(sa[0], 0.25f);
}

} // namespace
