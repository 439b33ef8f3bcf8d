// The variants of lm_der: lm_dif with its diagnostic listing, lm_derv, and the call limits
// they raise.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/library/optimization/lsq_test_util.h"

namespace {

using namespace lsq_test;

class LmVariants : public ::testing::Test {
protected:
    void SetUp() override {
        lsq::lsq_error = false;
        lsq::lsq_error_text.clear();
        lsq::set_lsq_inversion(nullptr);
    }
    void TearDown() override { lsq::set_lsq_inversion(nullptr); }
};

lsq::Lsq_Run_Conditions peak_conditions() {
    lsq::Lsq_Run_Conditions c;
    c.n_free = pv_params;
    c.tolerance = 1.0e-6f;
    c.max_cycles = 1000;
    return c;
}

TEST_F(LmVariants, LmDifAgreesWithLmDerOnTheLaB6Peak) {
    Pv_Residuals der, dif;
    lsq::Lsq_Run_Conditions c = peak_conditions();
    lsq::Lsq_Parameter_Vector a = pv_vector(), b = pv_vector();
    float chi2a = 0, chi2b = 0;
    std::string ta, tb;
    lsq::lm_der(der.der_model(), 91, c, a, chi2a, false, ta);
    c = peak_conditions();
    c.tolerance = 1.0e-7f;
    lsq::lm_dif(dif.dif_model(), 91, c, b, chi2b, tb);
    EXPECT_TRUE(c.converged) << tb;
    // Forward differences with single-precision steps (7e-3 degrees for the position)
    // end where the differenced Jacobian is orthogonal to the residuals: MINPACK's lmdif
    // with the same steps ends there too. The slope of the background moves most.
    const auto &scipy_dif = reference("lab6_dif_x");
    for (std::size_t j = 0; j < std::size_t(pv_params); ++j) {
        expect_relative(b.value[j], a.value[j], j == 5 ? 2e-3 : 1e-3, pv_names[j]);
        expect_relative(b.value[j], scipy_dif[j], 1e-3, std::string("lmdif ") + pv_names[j]);
        expect_relative(b.sigma[j], a.sigma[j], 1e-2, std::string("sigma ") + pv_names[j]);
    }
    expect_relative(chi2b, chi2a, 1e-3, "chi2");
    // Only residuals are asked for: iflag 2 means a displaced point.
    EXPECT_GT(dif.calls[2], 0);
    EXPECT_EQ(dif.first_x.at(0), pv_start[0]);
    EXPECT_EQ(dif.first_x.at(1), pv_start[0]);
    EXPECT_FALSE(lsq::lsq_error);
}

// Three free parameters, each its own residual.
void three(int, int, std::span<const float> x, std::span<float> f, int &iflag) {
    if (iflag == 0)
        return;
    for (std::size_t i = 0; i < 3; ++i)
        f[i] = x[i] - float(i + 1);
    f[3] = 0.0f;
}

TEST_F(LmVariants, SmallCallLimitsAreRaisedAndWrittenBack) {
    lsq::Lsq_Run_Conditions c;
    c.n_free = 3;
    c.tolerance = 1.0e-5f;
    c.max_cycles = 0;
    lsq::Lsq_Parameter_Vector vs;
    vs.n_par = 3;
    for (std::size_t i = 0; i < 3; ++i)
        vs.code[i] = 1;
    float chi2 = 0;
    std::string text;
    lsq::lm_dif(three, 4, c, vs, chi2, text);
    EXPECT_EQ(c.max_cycles, 800);
    EXPECT_TRUE(c.converged) << text;
    EXPECT_NEAR(vs.value[2], 3.0f, 1e-5f);

    auto three_der = [](int m, int n, std::span<const float> x, std::span<float> f,
                        Dense_Matrix<float> &j, int &iflag) {
        if (iflag == 1)
            three(m, n, x, f, iflag);
        if (iflag == 2) {
            j.fill(0.0f);
            for (std::size_t i = 0; i < 3; ++i)
                j(i, i) = 1.0f;
        }
    };
    c.max_cycles = 14; // below 5 n_free
    std::vector<float> x = {0.5f, 0.5f, 0.5f}, sx = {9.0f, 9.0f, 9.0f, 9.0f};
    lsq::lm_derv(three_der, 4, c, x, sx, chi2, false, text);
    EXPECT_EQ(c.max_cycles, 400);
    EXPECT_TRUE(c.converged) << text;
    EXPECT_NEAR(x[1], 2.0f, 1e-5f);
    // sx is cleared over its whole length; the deviations of unit curvature are 1.
    EXPECT_NEAR(sx[0], 1.0f, 1e-4f);
    EXPECT_EQ(sx[3], 0.0f);
    // A limit of 5 n_free or more stays.
    c.max_cycles = 15;
    lsq::lm_derv(three_der, 4, c, x, sx, chi2, false, text);
    EXPECT_EQ(c.max_cycles, 15);
    // lm_derv leaves the names alone.
    lsq::lsq_free_names[0] = "mine";
    lsq::lm_derv(three_der, 4, c, x, sx, chi2, false, text);
    EXPECT_EQ(lsq::lsq_free_names[0], "mine");
}

// f = (p1 - 1, 2 (p2 - 3), 0): a Jacobian that differences give to four digits.
void linear(int, int, std::span<const float> x, std::span<float> f, int &iflag) {
    if (iflag == 0)
        return;
    f[0] = x[0] - 1.0f;
    f[1] = 2.0f * (x[1] - 3.0f);
    f[2] = 0.0f;
}

lsq::Lsq_Parameter_Vector two_free() {
    lsq::Lsq_Parameter_Vector vs;
    vs.n_par = 2;
    vs.code[0] = vs.code[1] = 1;
    vs.value[0] = 0.5f;
    vs.value[1] = 2.0f;
    return vs;
}

TEST_F(LmVariants, LmDifListsTheMatricesBehindItsDeviations) {
    lsq::Lsq_Run_Conditions c;
    c.n_free = 2;
    c.tolerance = 1.0e-5f;
    c.max_cycles = 100;
    lsq::Lsq_Parameter_Vector vs = two_free();
    float chi2 = 0;
    std::string text;
    const auto lines =
        listing([&](int u) { lsq::lm_dif(linear, 3, c, vs, chi2, text, nullptr, u); });
    // The pivot is the larger column (p2, norm 2): R = diag(-2, 1) up to the rounding of
    // the differences, the Householder vector of column 1 below it.
    const std::vector<std::string> want = {
        "  Output pseudo-Jacobian for     2 free parameters",
        "",
        " -2.00      0.00    ",
        "  1.00      1.00    ",
        "",
        "  Diagonal of the calculated Curvature matrix for     2 free parameters",
        "",
        "  1.00      4.00    ",
        "  Maxvalue of Correl before inversion:      1.000    ",
        "  Minvalue of Correl before inversion:      0.000    ",
        "",
        "  Diagonal of the Inverse Correlation matrix for     2 free parameters",
        "",
        "  1.00      1.00    ",
        "",
        "  Variances for     2 free parameters",
        "",
        "  1.00     0.250    ",
    };
    EXPECT_EQ(lines, want);
    EXPECT_NEAR(vs.sigma[1], 0.5f, 1e-4f);
    EXPECT_TRUE(c.converged);
    // Without the unit nothing is listed.
    vs = two_free();
    const auto none = listing([&](int) { lsq::lm_dif(linear, 3, c, vs, chi2, text); });
    EXPECT_TRUE(none.empty());
}

TEST_F(LmVariants, DiagnosticRowsHoldAHundredValuesEach) {
    const int n = 101;
    auto model = [](int m, int, std::span<const float> x, std::span<float> f, int &iflag) {
        if (iflag == 0)
            return;
        for (int i = 0; i < m; ++i)
            f[std::size_t(i)] = i < 101 ? x[std::size_t(i)] - 1.0f : 0.0f;
    };
    lsq::Lsq_Run_Conditions c;
    c.n_free = n;
    c.tolerance = 1.0e-5f;
    c.max_cycles = 10000;
    lsq::Lsq_Parameter_Vector vs;
    vs.n_par = n;
    for (std::size_t i = 0; i < std::size_t(n); ++i)
        vs.code[i] = 1;
    float chi2 = 0;
    std::string text;
    const auto lines =
        listing([&](int u) { lsq::lm_dif(model, 102, c, vs, chi2, text, nullptr, u); });
    ASSERT_GT(lines.size(), 4u);
    // Each row of 101 values takes a record of 100 fields and one of 1.
    EXPECT_EQ(lines[2].size(), 1000u);
    EXPECT_EQ(lines[3].size(), 10u);
    EXPECT_EQ(lines[4].size(), 1000u);
}

void variants_singular_double(const Dense_Matrix<float> &a, Dense_Matrix<float> &b, bool &singular,
                              std::vector<int> *) {
    b = a;
    singular = true;
}

TEST_F(LmVariants, LmDifSingularDeviationsAreDubious) {
    lsq::set_lsq_inversion(&variants_singular_double);
    // The third parameter changes nothing: its curvature diagonal is 0.
    auto model = [](int m, int n, std::span<const float> x, std::span<float> f, int &iflag) {
        linear(m, n, x, f, iflag);
    };
    lsq::Lsq_Run_Conditions c;
    c.n_free = 3;
    c.tolerance = 1.0e-5f;
    c.max_cycles = 100;
    lsq::Lsq_Parameter_Vector vs = two_free();
    vs.n_par = 3;
    vs.code[2] = 1;
    vs.value[2] = 5.0f;
    float chi2 = 0;
    std::string text;
    lsq::lm_dif(model, 3, c, vs, chi2, text);
    EXPECT_EQ(vs.sigma[2], 99999.9f);
    // The others from the matrix as the inversion left it: 1.0001 / diagonal.
    EXPECT_NEAR(vs.sigma[1], std::sqrt(1.0001f / 4.0f), 1e-3f);
    EXPECT_TRUE(lsq::lsq_error);
    EXPECT_EQ(lsq::lsq_error_text, " => Singular Matrix at the end of LM_Der for calculating std "
                                   "deviations ... provided sigmas are dubious!");
    EXPECT_EQ(text.find("Final Singular"), std::string::npos);
    EXPECT_EQ(text.rfind("Initial Chi2:", 0), 0u) << text;
    // Its outcome lines start with four blanks where lm_der's have five.
    EXPECT_EQ(text, "Initial Chi2:  4.2500        Convergence reached: Residuals vector is "
                    "orthogonal to the columns of the Jacobian to machine precision");
}

TEST_F(LmVariants, Lmder1RefusesANegativeToleranceWithoutAModelCall) {
    int calls = 0;
    auto model = [&](int, int, std::span<const float>, std::span<float>, Dense_Matrix<float> &,
                     int &) { ++calls; };
    std::vector<float> x = {1.0f}, fvec(2);
    std::vector<int> ipvt(1);
    Dense_Matrix<float> fjac;
    int info = 7;
    lsq::lmder1(model, 2, 1, x, fvec, fjac, -1.0f, 0, info, ipvt);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(calls, 0);
    auto dif = [&](int, int, std::span<const float>, std::span<float>, int &) { ++calls; };
    info = 7;
    lsq::lmdif1(dif, 1, 2, x, fvec, 1.0e-5f, 0, info, ipvt);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(calls, 0);
}

} // namespace
