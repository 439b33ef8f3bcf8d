// lm_der: the LaB6 (100) peak against scipy, the input checks, codes that are numbers,
// the standard deviations and their singular branch, and the outcome lines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "library/foundation/math_gen.h"
#include "library/runtime/format.h"
#include "tests/library/optimization/lsq_test_util.h"
#include "tests/support/counting_new.h"

namespace {

using namespace lsq_test;
namespace rt = lkrn_runtime;

constexpr int m_peak = 91;

lsq::Lsq_Run_Conditions pv_conditions() {
    lsq::Lsq_Run_Conditions c;
    // All six parameters are free, which leaves 91 - 6 = 85 degrees of freedom for the reduced
    // chi-square.
    c.n_free = pv_params;
    c.tolerance = 1.0e-6f;
    // Limits the calls of the model that ask for residuals (iflag 1), not the iterations.
    c.max_cycles = 1000;
    return c;
}

// The reduced chi-square at the start values, in double from single-precision residuals.
double initial_chi2() {
    const Peak &pk = lab6_peak();
    double s = 0;
    for (std::size_t i = 0; i < pk.x.size(); ++i) {
        // Each residual is rounded to float before it is squared, as the fit receives it, so that
        // the sum matches the driver's initial chi-square to the digits printed.
        const auto r = float((pk.y[i] - pseudo_voigt(pk.x[i], pv_start.data(), nullptr)) / pk.s[i]);
        s += double(r) * r;
    }
    return s / (m_peak - pv_params);
}

class LmDer : public ::testing::Test {
protected:
    void SetUp() override {
        // The error flag and its text are module state that outlives a test, so they are cleared
        // first. The matrices and the free names are not reset; a test that depends on them sets
        // them itself.
        lsq::lsq_error = false;
        lsq::lsq_error_text.clear();
        lsq::set_lsq_inversion(nullptr);
    }
    void TearDown() override { lsq::set_lsq_inversion(nullptr); }
};

TEST_F(LmDer, LaB6PeakAgreesWithScipy) {
    ASSERT_EQ(lab6_peak().x.size(), std::size_t(m_peak));
    Pv_Residuals model;
    lsq::Lsq_Run_Conditions c = pv_conditions();
    lsq::Lsq_Parameter_Vector vs = pv_vector();
    float chi2 = 0;
    // Text from before the call has to be replaced, not extended.
    std::string text = "old text";
    std::vector<float> residuals;
    lsq::lm_der(model.der_model(), m_peak, c, vs, chi2, false, text, &residuals);

    EXPECT_TRUE(c.converged) << text;
    const auto &x = reference("lab6_x");
    const auto &sigma = reference("lab6_sigma");
    for (std::size_t j = 0; j < std::size_t(pv_params); ++j) {
        // The values must agree to 1e-4, the deviations to 1 %.
        expect_relative(vs.value[j], x[j], 1e-4, pv_names[j]);
        expect_relative(vs.sigma[j], sigma[j], 0.01, std::string("sigma ") + pv_names[j]);
        EXPECT_EQ(lsq::lsq_free_names[j], pv_names[j]);
    }
    expect_relative(chi2, reference("lab6_chi2")[0], 1e-4, "chi2");
    EXPECT_FALSE(lsq::lsq_error);

    // The outcome line shows the initial chi-square.
    const std::string head = rt::write_fmt("(A,G12.5)", {"Initial Chi2:", float(initial_chi2())});
    EXPECT_EQ(text, head + "     Convergence reached: The relative error between x and the "
                           "solution is at most  0.10000E-05");
    // The start point is evaluated twice, by the driver and by the kernel.
    ASSERT_GE(model.first_x.size(), 2u);
    EXPECT_EQ(model.first_x[0], pv_start[0]);
    EXPECT_EQ(model.first_x[1], pv_start[0]);
    // The final residuals, whose sum of squares is the chi-square.
    ASSERT_EQ(residuals.size(), std::size_t(m_peak));
    double s = 0;
    for (float r : residuals)
        s += double(r) * r;
    EXPECT_NEAR(s / (m_peak - pv_params), chi2, 1e-4 * chi2);
    // The normal matrix's diagonal is the sum of the squared Jacobian columns.
    EXPECT_EQ(lsq::lsq_curvature.rows(), std::size_t(pv_params));
    // Element 4 belongs to the constant background. Its derivative of each residual is 1/s apart
    // from the sign, so the diagonal element must be the sum of 1/s^2, which can be had without
    // the model.
    EXPECT_NEAR(
        lsq::lsq_curvature(4, 4),
        [] {
            double t = 0;
            for (float e : lab6_peak().s)
                t += 1.0 / (double(e) * e);
            return t;
        }(),
        1e-3 * lsq::lsq_curvature(4, 4));
}

TEST_F(LmDer, ImproperInputLeavesEverythingAlone) {
    struct Case {
        int n_free, m;
        float tol;
        const char *text;
    };
    // One violation in each case: more free parameters than observations, a negative tolerance,
    // and no free parameter. The tolerance of 0 in the last case is not the reason for its
    // refusal, as zero is accepted elsewhere in these tests.
    const Case cases[] = {
        {92, 91, 1.0e-6f,
         "Improper input parameters in LM-optimization (n,m,tol): nb of free (refined) "
         "parameters:    92, number of observations:    91, tolerance:  0.0000010"},
        {6, 91, -0.000001f,
         "Improper input parameters in LM-optimization (n,m,tol): nb of free (refined) "
         "parameters:     6, number of observations:    91, tolerance: -0.0000010"},
        {0, 91, 0.0f,
         "Improper input parameters in LM-optimization (n,m,tol): nb of free (refined) "
         "parameters:     0, number of observations:    91, tolerance:  0.0000000"},
    };
    for (const Case &k : cases) {
        // Recognisable contents in the module state and in the arguments show whether a refused
        // call wrote to them.
        lsq::lsq_curvature = Dense_Matrix<float>(2, 2, 7.0f);
        lsq::lsq_free_names[0] = "kept";
        Pv_Residuals model;
        lsq::Lsq_Run_Conditions c = pv_conditions();
        c.n_free = k.n_free;
        c.tolerance = k.tol;
        // Starts as true, so that the false checked below must come from the call.
        c.converged = true;
        lsq::Lsq_Parameter_Vector vs = pv_vector();
        vs.sigma[0] = 3.0f;
        float chi2 = 0;
        std::string text;
        std::vector<float> residuals = {5.0f};
        lsq::lm_der(model.der_model(), k.m, c, vs, chi2, false, text, &residuals);
        EXPECT_EQ(text, k.text);
        // A refused call does change the chi-square: it is set to this huge value, so that it
        // cannot pass for a good fit.
        EXPECT_EQ(chi2, 1.0E35f);
        EXPECT_FALSE(c.converged);
        // The counters are indexed by iflag; neither residuals (1) nor derivatives (2) may have
        // been asked for.
        EXPECT_EQ(model.calls[1] + model.calls[2], 0);
        EXPECT_EQ(vs.value, pv_vector().value);
        EXPECT_EQ(vs.sigma[0], 3.0f);
        EXPECT_EQ(residuals, std::vector<float>{5.0f});
        EXPECT_EQ(lsq::lsq_curvature, Dense_Matrix<float>(2, 2, 7.0f));
        EXPECT_EQ(lsq::lsq_free_names[0], "kept");
    }
}

TEST_F(LmDer, CodesThatDoNotMatchTheFreeCountAreRefused) {
    // The refusal uses the same line as bad n, m or tolerance, although the three numbers shown
    // are acceptable by themselves; the codes are what is wrong.
    const std::string refused =
        "Improper input parameters in LM-optimization (n,m,tol): nb of free (refined) "
        "parameters:     6, number of observations:    91, tolerance:  0.0000010";
    struct Case {
        bool numbers;
        // The length of this list also sets the number of parameters, so the second case has
        // seven.
        std::vector<int> codes;
    };
    // With flags, the nonzero codes must add up to n_free parameters. With numbers, 1 to n_free
    // must each be carried by at least one parameter: {1, 2, 3, 4, 6, 6} reaches 6 with six
    // entries and still fails, because nothing carries 5.
    const Case cases[] = {
        {false, {1, 1, 1, 1, 1, 0}},    // five free parameters for n_free 6
        {false, {1, 1, 1, 1, 1, 1, 1}}, // seven
        {true, {1, 2, 3, 4, 6, 6}},     // number 5 carried by no parameter
        {true, {1, 2, 3, 4, 5, 7}},     // a number beyond n_free
        {true, {1, 2, 3, 4, 5, -6}},
    };
    for (const Case &k : cases) {
        Pv_Residuals model;
        lsq::Lsq_Run_Conditions c = pv_conditions();
        lsq::Lsq_Parameter_Vector vs = pv_vector();
        vs.codes_are_numbers = k.numbers;
        vs.n_par = int(k.codes.size());
        for (std::size_t i = 0; i < k.codes.size(); ++i)
            vs.code[i] = std::int16_t(k.codes[i]);
        float chi2 = 0;
        std::string text;
        lsq::lm_der(model.der_model(), m_peak, c, vs, chi2, false, text);
        EXPECT_EQ(text, refused);
        // The codes are checked before the model is first evaluated.
        EXPECT_EQ(model.calls[1], 0);
        EXPECT_EQ(vs.value, pv_vector().value);
    }
}

// The peak with its position driven by free parameter 1 through parameters 3 and 7.
lsq::Lsq_Parameter_Vector shared_position(float mult7) {
    lsq::Lsq_Parameter_Vector vs;
    vs.codes_are_numbers = true;
    vs.n_par = 8;
    // The entries are free parameter numbers. Model parameter 3 carries number 1, the position;
    // parameters 1 and 2 carry numbers 2 and 3, FWHM and eta. Parameter 7 follows number 1 as
    // well, and parameter 8 is fixed.
    const int code[8] = {2, 3, 1, 4, 5, 6, 1, 0};
    const float value[8] = {0.1f, 0.5f, 21.27f, 1000.0f, 1700.0f, 0.0f, 10.0f, 7.0f};
    for (std::size_t i = 0; i < 8; ++i) {
        vs.code[i] = std::int16_t(code[i]);
        vs.value[i] = value[i];
        // An old deviation in every place, so that each one left unwritten would be noticed.
        vs.sigma[i] = 9.0f;
        vs.name[i] = "p" + rt::int_text(long(i) + 1);
    }
    // Index 6 is parameter 7, which moves by this multiple of the position's shift.
    vs.mult[6] = mult7;
    return vs;
}

TEST_F(LmDer, CodesThatAreNumbersMoveTheirParametersTogether) {
    for (float mult : {0.5f, -1.0f}) {
        // Free parameters in the model's order: position, FWHM, eta, area, b0, b1.
        Pv_Residuals model;
        lsq::Lsq_Run_Conditions c = pv_conditions();
        lsq::Lsq_Parameter_Vector vs = shared_position(mult);
        float chi2 = 0;
        std::string text;
        lsq::lm_der(model.der_model(), m_peak, c, vs, chi2, false, text);
        EXPECT_TRUE(c.converged) << text;
        // Free parameter 1 starts from parameter 3, the lowest carrying number 1.
        EXPECT_EQ(model.first_x.at(0), 21.27f);
        EXPECT_EQ(lsq::lsq_free_names[0], "p3");
        EXPECT_EQ(lsq::lsq_free_names[1], "p1");
        // Parameter 7 keeps its own start value and takes over just the shift. If the position
        // moved by 0.02, it would end at 10.01 with a multiplier of 0.5 and at 9.98 with -1.
        const float shift = vs.value[2] - 21.27f;
        expect_relative(vs.value[2], reference("lab6_x")[0], 1e-4, "position");
        EXPECT_NEAR(vs.value[6], 10.0f + mult * shift, 1e-5f) << mult;
        EXPECT_FLOAT_EQ(vs.sigma[6], mult * vs.sigma[2]);
        expect_relative(vs.sigma[2], reference("lab6_sigma")[0], 0.01, "sigma position");
        // The fixed parameter keeps its value with sigma 0.
        EXPECT_EQ(vs.value[7], 7.0f);
        EXPECT_EQ(vs.sigma[7], 0.0f);
        // FWHM is free parameter 2 but model parameter 1, hence index 1 in the reference and index
        // 0 here. This checks that results go back through the codes and not in plain order.
        expect_relative(vs.value[0], reference("lab6_x")[1], 1e-4, "FWHM");
    }
}

TEST_F(LmDer, FixedParameterKeepsItsValueWithSigmaZero) {
    Pv_Residuals model;
    lsq::Lsq_Run_Conditions c = pv_conditions();
    // Must match the number of nonzero codes, which drops to five below; with 6 the call would be
    // refused.
    c.n_free = 5;
    lsq::Lsq_Parameter_Vector vs = pv_vector();
    // b1 fixed at 0: the model sees the five free ones and a zero slope.
    vs.code[5] = 0;
    // An old deviation that the fit has to replace with 0.
    vs.sigma[5] = 4.0f;
    // Adapts the six-parameter peak to a fit of five: the slope is appended as 0 before the call,
    // and its derivative column is dropped afterwards.
    auto five = [&](int m, int n, std::span<const float> x, std::span<float> f,
                    Dense_Matrix<float> &j, int &iflag) {
        std::vector<float> p(x.begin(), x.end());
        p.push_back(0.0f);
        Dense_Matrix<float> j6(std::size_t(m), 6);
        model(m, 6, p, f, &j6, iflag);
        // Copies on derivative calls alone. On a residual call j6 holds no derivatives, and
        // copying it would overwrite the caller's matrix.
        for (std::size_t i = 0; i < std::size_t(m) && iflag == 2; ++i)
            for (std::size_t k = 0; k < std::size_t(n); ++k)
                j(i, k) = j6(i, k);
    };
    float chi2 = 0;
    std::string text;
    lsq::lm_der(five, m_peak, c, vs, chi2, false, text);
    EXPECT_TRUE(c.converged) << text;
    EXPECT_EQ(vs.value[5], 0.0f);
    EXPECT_EQ(vs.sigma[5], 0.0f);
    EXPECT_GT(vs.sigma[0], 0.0f);
}

// A model of m residuals in which the n parameters enter only through their sum.
lsq::Lm_Der_Model sum_model() {
    return [](int m, int n, std::span<const float> x, std::span<float> f, Dense_Matrix<float> &j,
              int &iflag) {
        // The residuals depend on the parameters through s alone, so any split of the same sum
        // fits equally well.
        float s = 0;
        for (int k = 0; k < n; ++k)
            s += x[std::size_t(k)];
        for (int i = 0; i < m; ++i) {
            // The data are 3u plus a ripple of 0, 0.01 or 0.02. The ripple keeps the best
            // chi-square above zero and moves the best sum slightly, to about 3.014 for 20 points.
            const float u = float(i + 1) / float(m);
            if (iflag == 1)
                f[std::size_t(i)] = (3.0f * u + 0.01f * float(i % 3)) - s * u;
            else if (iflag == 2)
                for (int k = 0; k < n; ++k)
                    j(std::size_t(i), std::size_t(k)) = -u;
        }
    };
}

TEST_F(LmDer, ParametersOnlyThroughTheirSum) {
    // The diagonal 1.00001 keeps every pivot near 1e-5: eight such parameters invert with
    // large, finite deviations. Sixteen make the determinant (16e-75) fall below the
    // inversion's 1e-36, which it reports as singular.
    for (int n : {8, 16}) {
        // SetUp runs once per test, not per pass, so the flag is cleared here for each n.
        lsq::lsq_error = false;
        lsq::Lsq_Run_Conditions c;
        c.n_free = n;
        c.tolerance = 1.0e-5f;
        c.max_cycles = 500;
        lsq::Lsq_Parameter_Vector vs;
        vs.n_par = n;
        for (std::size_t k = 0; k < std::size_t(n); ++k) {
            vs.code[k] = 1;
            vs.value[k] = 0.1f;
        }
        float chi2 = 0;
        std::string text;
        lsq::lm_der(sum_model(), 20, c, vs, chi2, false, text);
        float sum = 0;
        for (std::size_t k = 0; k < std::size_t(n); ++k)
            sum += vs.value[k];
        // The single parameters are not determined, but their sum is, also when the inversion
        // reports a singular matrix.
        EXPECT_NEAR(sum, 3.0f, 0.05f) << n;
        if (n == 8) {
            EXPECT_FALSE(lsq::lsq_error);
            for (std::size_t k = 0; k < 8; ++k) {
                EXPECT_TRUE(std::isfinite(vs.sigma[k]));
                // The factor comes to one half: no deviation may fall to half of the first or
                // below, as the parameters play equal parts.
                EXPECT_GT(vs.sigma[k], 50.0f * vs.sigma[0] / 100.0f);
            }
            // sqrt(1e5 / 8) / |u| times the single-parameter deviation: over 30 times it.
            EXPECT_GT(vs.sigma[0], 30.0f * (1.0f / std::sqrt(lsq::lsq_curvature(0, 0))));
        } else {
            EXPECT_TRUE(lsq::lsq_error);
            // After a singular inversion the deviations are 0, not the large numbers of the case
            // before.
            EXPECT_EQ(vs.sigma[0], 0.0f);
        }
    }
}

// Reports singular and leaves a non-positive third diagonal.
void singular_double(const Dense_Matrix<float> &a, Dense_Matrix<float> &b, bool &singular,
                     std::vector<int> *) {
    b = a;
    // Guards the access for matrices smaller than 3 by 3. The third diagonal is the one that the
    // error line names later, counted from 1.
    if (b.rows() > 2)
        b(2, 2) = -1.0f;
    singular = true;
}

TEST_F(LmDer, SingularInversionGivesZeroDeviations) {
    lsq::set_lsq_inversion(&singular_double);
    Pv_Residuals model;
    lsq::Lsq_Run_Conditions c = pv_conditions();
    lsq::Lsq_Parameter_Vector vs = pv_vector();
    float chi2 = 0;
    std::string text;
    lsq::lm_der(model.der_model(), m_peak, c, vs, chi2, false, text);
    EXPECT_TRUE(lsq::lsq_error);
    EXPECT_EQ(lsq::lsq_error_text,
              " Singular Matrix at the end of LM_Der for calculating std deviations ...");
    // One diagonal is negative, yet all six deviations must be 0: the singular result is not used
    // in part.
    for (std::size_t j = 0; j < std::size_t(pv_params); ++j)
        EXPECT_EQ(vs.sigma[j], 0.0f);
    // The values are written back; the outcome line replaced the singular one.
    expect_relative(vs.value[0], reference("lab6_x")[0], 1e-4, "position");
    // A search from the end limited to position 0 finds the text just at the very start, so this
    // tests the prefix.
    EXPECT_EQ(text.rfind("Initial Chi2:", 0), 0u) << text;

    // A fit stopped by its model keeps the singular line.
    lsq::lsq_error = false;
    int ones = 0;
    auto stopping = [&](int m, int n, std::span<const float> x, std::span<float> f,
                        Dense_Matrix<float> &j, int &iflag) {
        // The first residual call is the driver's own, so the fourth falls inside the kernel's
        // run. A negative iflag asks the kernel to stop.
        if (iflag == 1 && ++ones == 4) {
            iflag = -1;
            return;
        }
        model(m, n, x, f, &j, iflag);
    };
    // The first fit wrote its solution into the vector, so the start values are restored.
    vs = pv_vector();
    lsq::lm_der(stopping, m_peak, c, vs, chi2, false, text);
    EXPECT_EQ(text, "Final Singular Matrix!, problem with parameter #  3");
    EXPECT_FALSE(c.converged);
    EXPECT_TRUE(lsq::lsq_error);
}

TEST_F(LmDer, KernelInfosAndTheirLines) {
    // Residuals orthogonal to the Jacobian to machine precision: info 8, reported as 4.
    auto orthogonal = [](int, int, std::span<const float> p, std::span<float> f,
                         Dense_Matrix<float> &j, int &iflag) {
        // The single Jacobian column is (1, 0) and the residuals are (p, 1000), so the cosine
        // between them is about p / 1000.
        if (iflag == 1) {
            f[0] = p[0];
            f[1] = 1000.0f;
        } else if (iflag == 2) {
            j(0, 0) = 1.0f;
            j(1, 0) = 0.0f;
        }
    };
    lsq::Lsq_Run_Conditions c;
    c.n_free = 1;
    c.tolerance = 0.0f;
    c.max_cycles = 100;
    lsq::Lsq_Parameter_Vector vs;
    vs.n_par = 1;
    vs.code[0] = 1;
    // Gives a cosine of 1e-10, below single-precision epsilon (about 1.2e-7) but above the
    // tolerance of 0. The second residual alone makes the initial chi-square 1000^2 / (2 - 1) =
    // 1e6.
    vs.value[0] = 1.0e-7f;
    float chi2 = 0;
    std::string text;
    lsq::lm_der(orthogonal, 2, c, vs, chi2, false, text);
    EXPECT_TRUE(c.converged);
    EXPECT_EQ(text, "Initial Chi2: 0.10000E+07     Convergence reached: Residuals vector is "
                    "orthogonal to the columns of the Jacobian to machine precision");

    // A residual norm of 1e15 or more is the chi-square itself; the call limit (info 5).
    auto huge = [](int, int, std::span<const float> p, std::span<float> f, Dense_Matrix<float> &j,
                   int &iflag) {
        // The residual falls from 1e17 at the start value 3 to its minimum of 1e16 at 0, so it
        // never drops below the 1e15 at which the norm itself is reported.
        if (iflag == 1)
            f[0] = 1.0e16f * (1.0f + p[0] * p[0]);
        else if (iflag == 2)
            j(0, 0) = 2.0e16f * p[0];
    };
    c.tolerance = 0.0f;
    // Few enough that the call limit ends the fit before any convergence test does.
    c.max_cycles = 3;
    vs.value[0] = 3.0f;
    lsq::lm_der(huge, 1, c, vs, chi2, false, text);
    EXPECT_FALSE(c.converged);
    EXPECT_EQ(text, "Convergence NOT reached: Number of calls to model function with iflag=1 has "
                    "reached      3");
    // The bounds are the minimum and the start value of the residual. A squared norm would be 1e32
    // or more and fail the upper one.
    EXPECT_GE(chi2, 1.0e16f);
    EXPECT_LE(chi2, 1.0e17f);
}

TEST_F(LmDer, NoCallAllowedKeepsTheStartAndTheModuleMatrices) {
    // The size of 3 differs from the fit's six parameters, so a rebuilt matrix would be noticed by
    // its shape as well as by its contents.
    lsq::lsq_curvature = Dense_Matrix<float>(3, 3, 7.0f);
    lsq::lsq_correlation = Dense_Matrix<float>(3, 3, 8.0f);
    Pv_Residuals model;
    lsq::Lsq_Run_Conditions c = pv_conditions();
    // Not refused as improper input: the start is evaluated, but the kernel gets no call.
    c.max_cycles = 0;
    lsq::Lsq_Parameter_Vector vs = pv_vector();
    vs.sigma[1] = 5.0f;
    float chi2 = 0;
    std::string text = "x";
    lsq::lm_der(model.der_model(), m_peak, c, vs, chi2, false, text);
    // The old text is cleared, though there is no outcome to report.
    EXPECT_EQ(text, "");
    EXPECT_FALSE(c.converged);
    EXPECT_EQ(vs.value, pv_vector().value);
    // Unlike a refused call, this one does reset the deviations, including the 5 set above.
    for (std::size_t j = 0; j < std::size_t(pv_params); ++j)
        EXPECT_EQ(vs.sigma[j], 0.0f);
    EXPECT_EQ(lsq::lsq_curvature, Dense_Matrix<float>(3, 3, 7.0f));
    EXPECT_EQ(lsq::lsq_correlation, Dense_Matrix<float>(3, 3, 8.0f));
    // The one residual call is the driver's evaluation of the start, from which the chi-square
    // below comes.
    EXPECT_EQ(model.calls[1], 1);
    EXPECT_EQ(model.calls[2], 0);
    EXPECT_NEAR(chi2, initial_chi2(), 1e-5 * initial_chi2());
}

TEST_F(LmDer, NothingIsAllocatedBetweenModelCalls) {
    Pv_Residuals inner;
    // The -1 means that no call has been counted yet, so there is nothing to compare with.
    long last = -1, grown = 0;
    int calls = 0;
    auto model = [&](int m, int n, std::span<const float> x, std::span<float> f,
                     Dense_Matrix<float> &j, int &iflag) {
        // Compares the count on entry with the count at the end of the call before. A difference
        // was made by the fit between the two calls.
        if (last >= 0 && lkrn_test_support::Allocations != last)
            ++grown;
        inner(m, n, x, f, &j, iflag);
        ++calls;
        // Read after the peak model has run, so that allocations inside the model are not charged
        // to the fit.
        last = lkrn_test_support::Allocations;
    };
    lsq::Lsq_Run_Conditions c = pv_conditions();
    lsq::Lsq_Parameter_Vector vs = pv_vector();
    float chi2 = 0;
    std::string text;
    lkrn_test_support::Allocations = 0;
    lkrn_test_support::Counting = true;
    // The first call of the kernel comes after its work arrays are made.
    bool kernel = false;
    auto counted = [&](int m, int n, std::span<const float> x, std::span<float> f,
                       Dense_Matrix<float> &j, int &iflag) {
        // The first call is the driver's evaluation of the start and goes straight to the peak
        // model. Since last stays -1, the work arrays made after it are not counted as growth.
        if (!kernel) {
            kernel = true;
            inner(m, n, x, f, &j, iflag);
            return;
        }
        model(m, n, x, f, j, iflag);
    };
    lsq::lm_der(counted, m_peak, c, vs, chi2, false, text);
    // Switched off before the checks, which may allocate themselves.
    lkrn_test_support::Counting = false;
    EXPECT_TRUE(c.converged);
    // Makes sure that enough calls were compared; with none, the zero below would prove nothing.
    EXPECT_GT(calls, 10);
    EXPECT_EQ(grown, 0);
}

} // namespace
