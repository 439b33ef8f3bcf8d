// The Levenberg-Marquardt kernels and their linear algebra against MINPACK in double
// precision (scipy) and numpy.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "tests/library/optimization/lsq_test_util.h"

namespace {

using namespace lsq_test;

// A small problem with its residuals and Jacobian.
struct Problem {
    // Also the key of the expected solution, looked up under the name followed by "_x".
    const char *name;
    // Residual count m and parameter count n; the kernels need m >= n.
    int m, n;
    std::vector<float> start;
    // Fills all m residuals at x.
    std::function<void(const float *x, float *f)> f;
    // Writes into a matrix that already has m rows and n columns; the functions below assign
    // elements and do not size it.
    std::function<void(const float *x, Dense_Matrix<float> &j)> jac;
};

// A flat list of alternating x and y values, so point i sits at 2 * i and 2 * i + 1.
const std::vector<double> &gauss_data() {
    return reference("gauss_data");
}

// Three problems of different character: a curved valley with zero residuals, a function whose
// Jacobian is singular at the solution, and a fit to data with more residuals than parameters.
std::vector<Problem> problems() {
    std::vector<Problem> p;
    p.push_back({"rosenbrock",
                 2,
                 2,
                 {-1.2f, 1.0f},
                 [](const float *x, float *f) {
                     // At the start (-1.2, 1) the residuals are 10 * (1 - 1.44) = -4.4 and 2.2;
                     // both vanish at (1, 1).
                     f[0] = 10.0f * (x[1] - x[0] * x[0]);
                     f[1] = 1.0f - x[0];
                 },
                 [](const float *x, Dense_Matrix<float> &j) {
                     j(0, 0) = -20.0f * x[0];
                     j(0, 1) = 10.0f;
                     j(1, 0) = -1.0f;
                     j(1, 1) = 0.0f;
                 }});
    // The lambdas live on in the returned problems, so they have to capture these roots by value.
    const float r5 = std::sqrt(5.0f), r10 = std::sqrt(10.0f);
    p.push_back({"powell",
                 4,
                 4,
                 {3.0f, -1.0f, 0.0f, 1.0f},
                 [=](const float *x, float *f) {
                     f[0] = x[0] + 10.0f * x[1];
                     f[1] = r5 * (x[2] - x[3]);
                     f[2] = (x[1] - 2.0f * x[2]) * (x[1] - 2.0f * x[2]);
                     f[3] = r10 * (x[0] - x[3]) * (x[0] - x[3]);
                 },
                 [=](const float *x, Dense_Matrix<float> &j) {
                     // Only eight of the sixteen elements are written below; the others have to be
                     // cleared as the matrix may hold an earlier factorization.
                     j.fill(0.0f);
                     j(0, 0) = 1.0f;
                     j(0, 1) = 10.0f;
                     j(1, 2) = r5;
                     j(1, 3) = -r5;
                     // The derivatives of the two squared residuals carry the factor being
                     // squared, so rows 3 and 4 become zero at the solution and the Jacobian loses
                     // rank there.
                     j(2, 1) = 2.0f * (x[1] - 2.0f * x[2]);
                     j(2, 2) = -4.0f * (x[1] - 2.0f * x[2]);
                     j(3, 0) = 2.0f * r10 * (x[0] - x[3]);
                     j(3, 3) = -2.0f * r10 * (x[0] - x[3]);
                 }});
    const int mg = int(gauss_data().size() / 2);
    p.push_back({"gauss",
                 mg,
                 5,
                 {4.0f, 1.9f, 0.4f, 0.5f, 0.3f},
                 [mg](const float *p, float *f) {
                     for (int i = 0; i < mg; ++i) {
                         const float x = float(gauss_data()[2 * i]), d = x - p[1];
                         // The residual is data minus model: a peak of height p[0], centre p[1]
                         // and width p[2] on the line p[3] + p[4] * x. This order is why the
                         // derivatives below all carry a minus sign.
                         f[i] = float(gauss_data()[2 * i + 1]) -
                                (p[0] * std::exp(-d * d / (2.0f * p[2] * p[2])) + p[3] + p[4] * x);
                     }
                 },
                 [mg](const float *p, Dense_Matrix<float> &j) {
                     for (int i = 0; i < mg; ++i) {
                         const float x = float(gauss_data()[2 * i]), d = x - p[1];
                         const float e = std::exp(-d * d / (2.0f * p[2] * p[2]));
                         const auto ui = std::size_t(i);
                         j(ui, 0) = -e;
                         j(ui, 1) = -p[0] * e * d / (p[2] * p[2]);
                         j(ui, 2) = -p[0] * e * d * d / (p[2] * p[2] * p[2]);
                         j(ui, 3) = -1.0f;
                         j(ui, 4) = -x;
                     }
                 }});
    return p;
}

// Adapts a problem to the kernel's call protocol: iflag 1 asks for residuals, 2 for the Jacobian,
// and other values, such as the print request 0, change nothing. The problem is held by reference
// and must outlive the model.
lsq::Lm_Der_Model der_model(const Problem &p) {
    return [&p](int, int, std::span<const float> x, std::span<float> f, Dense_Matrix<float> &j,
                int &iflag) {
        if (iflag == 1)
            p.f(x.data(), f.data());
        else if (iflag == 2)
            p.jac(x.data(), j);
    };
}

// Here each nonzero flag means residuals, because the difference columns of the Jacobian are
// evaluated through the same call under a flag other than 1. The problem is held by reference, as
// in der_model.
lsq::Lm_Dif_Model dif_model(const Problem &p) {
    return [&p](int, int, std::span<const float> x, std::span<float> f, int &iflag) {
        if (iflag != 0)
            p.f(x.data(), f.data());
    };
}

void expect_solution(const Problem &p, const std::vector<float> &x, const std::string &how) {
    const auto &want = reference(std::string(p.name) + "_x");
    // A failed assertion leaves only this helper, not the calling test, but it does keep the loop
    // from reading past the reference.
    ASSERT_EQ(want.size(), std::size_t(p.n));
    for (int j = 0; j < p.n; ++j) {
        // The tolerance is 1e-4 relative, so 1e-4 for a value of 1; below 1e-3 in size it is 1e-4
        // absolute, as a relative one would shrink to nothing.
        const double w = want[std::size_t(j)];
        // Powell's solution is 0: there the tolerance is absolute.
        const double tol = std::max(1e-4 * std::abs(w), std::abs(w) < 1e-3 ? 1e-4 : 0.0);
        EXPECT_NEAR(x[std::size_t(j)], w, tol) << p.name << " " << how << " x" << j + 1;
    }
}

// The kernels may end on the gradient test (8) where the short forms report 4: Powell's
// function, singular at its solution, gets there in single precision.
bool converged_info(int info, bool raw) {
    // Codes 1 to 4 are the convergence results; raw adds 8 for the full kernels, because the short
    // forms translate it.
    return (info >= 1 && info <= 4) || (raw && info == 8);
}

TEST(LmKernel, AllFourReachMinpackSolutions) {
    for (const Problem &p : problems()) {
        const auto um = std::size_t(p.m), un = std::size_t(p.n);
        // MINPACK's own choice, the root of the machine precision.
        const float tol = std::sqrt(1.1920929e-7f);
        // The work arrays are shared by the four calls. Only x has to be set back to the start
        // each time, since a kernel replaces it by its solution.
        std::vector<float> fvec(um);
        std::vector<int> ipvt(un);
        Dense_Matrix<float> fjac;
        // No kernel result is -99, so an info that was not set fails the check.
        int info = -99, nfev = 0, njev = 0;

        std::vector<float> x = p.start;
        // Both the reduction and the step tolerance are tol and the gradient tolerance is 0. Mode
        // 1 lets the kernel scale the variables itself, and the 0 after the step factor turns
        // print requests off.
        lsq::lmder(der_model(p), p.m, p.n, x, fvec, fjac, tol, tol, 0.0f, 2000, 1, 100.0f, 0, info,
                   nfev, njev, ipvt);
        EXPECT_TRUE(converged_info(info, true)) << p.name << " " << info;
        EXPECT_GT(njev, 0);
        expect_solution(p, x, "lmder");

        x = p.start;
        // Without a Jacobian function each one costs n more residual calls, and these count
        // against the limit, hence 4000 rather than 2000. The 0 after it leaves the difference
        // step to machine precision.
        lsq::lmdif(dif_model(p), p.m, p.n, x, fvec, tol, tol, 0.0f, 4000, 0.0f, 1, 100.0f, 0, info,
                   nfev, fjac, ipvt);
        EXPECT_TRUE(converged_info(info, true)) << p.name << " " << info;
        expect_solution(p, x, "lmdif");

        x = p.start;
        lsq::lmder1(der_model(p), p.m, p.n, x, fvec, fjac, tol, 0, info, ipvt);
        EXPECT_TRUE(converged_info(info, false)) << p.name << " " << info;
        expect_solution(p, x, "lmder1");

        x = p.start;
        lsq::lmdif1(dif_model(p), p.m, p.n, x, fvec, tol, 0, info, ipvt);
        EXPECT_TRUE(converged_info(info, false)) << p.name << " " << info;
        expect_solution(p, x, "lmdif1");
    }
}

// The reference is stored row by row, six rows of four. A new copy is built on each call because
// qrfac overwrites its matrix.
Dense_Matrix<float> qr_matrix() {
    const auto &a = reference("qr_a");
    Dense_Matrix<float> m(6, 4);
    for (std::size_t i = 0; i < 6; ++i)
        for (std::size_t j = 0; j < 4; ++j)
            m(i, j) = float(a[4 * i + j]);
    return m;
}

TEST(QrFac, DiagonalAndPivotsOfScipy) {
    Dense_Matrix<float> a = qr_matrix();
    std::vector<int> ipvt(4);
    std::vector<float> rdiag(4), acnorm(4);
    // Factors a in place: the strict upper triangle of R stays in a, its diagonal goes to rdiag,
    // and acnorm gets the norms of the input columns.
    lsq::qrfac(6, 4, a, true, ipvt, rdiag, acnorm);
    const auto &absdiag = reference("qr_absdiag");
    const auto &piv = reference("qr_pivots");
    for (std::size_t j = 0; j < 4; ++j) {
        // The sign of a diagonal element depends on how the reflections are chosen, so only sizes
        // are compared.
        expect_relative(std::abs(rdiag[j]), absdiag[j], 1e-5, "|R(j,j)|");
        // The permutation is one-based here and zero-based in the reference.
        EXPECT_EQ(ipvt[j] - 1, int(piv[j])) << j;
    }
    // The strict upper triangle of R, up to the signs of its rows.
    const auto &r = reference("qrs_r");
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = i + 1; j < 4; ++j)
            EXPECT_NEAR(std::abs(a(i, j)), std::abs(r[4 * i + j]), 1e-5) << i << "," << j;
    // The norms are indexed by input column, so entry 0 belongs to the first column wherever
    // pivoting moved it.
    EXPECT_NEAR(acnorm[0], std::sqrt(31.25f), 1e-6f);

    // Without pivoting the columns keep their order.
    Dense_Matrix<float> b = qr_matrix();
    // Zeros are no valid one-based permutation, so their survival shows that ipvt is not written
    // when pivoting is off.
    std::vector<int> none = {0, 0, 0, 0};
    lsq::qrfac(6, 4, b, false, none, rdiag, acnorm);
    EXPECT_EQ(none, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_NEAR(std::abs(rdiag[0]), std::sqrt(31.25f), 1e-5f);
}

TEST(QrFac, WiderThanTallFactorsOnlyItsRows) {
    // Column 2 lies along the second row and the other two along the first. Taking it out first
    // leaves their norms of 3 and 4 as they were, and 4 wins the second step.
    Dense_Matrix<float> a{{3, 0, 4}, {0, 5, 0}};
    std::vector<int> ipvt(3);
    std::vector<float> rdiag(3), acnorm(3);
    lsq::qrfac(2, 3, a, true, ipvt, rdiag, acnorm);
    // Norms 3, 5, 4: columns 2 then 3; the third column is never a pivot.
    EXPECT_EQ(ipvt, (std::vector<int>{2, 3, 1}));
    EXPECT_FLOAT_EQ(std::abs(rdiag[0]), 5.0f);
    EXPECT_FLOAT_EQ(std::abs(rdiag[1]), 4.0f);
}

// The arguments of one qrsolv call: the pivoted factor R, its one-based column order, the diagonal
// D and the first n elements of Q^T b.
struct Qrs_Input {
    Dense_Matrix<float> r{4, 4};
    std::vector<int> ipvt;
    std::vector<float> diag, qtb;
};

Qrs_Input qrs_input() {
    Qrs_Input q;
    const auto &r = reference("qrs_r");
    // The part below the diagonal is filled with 99, so a solver that read it as input would be
    // far off. qrsolv may use that part as storage, but not as data.
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 4; ++j)
            q.r(i, j) = i <= j ? float(r[4 * i + j]) : 99.0f;
    for (double v : reference("qrs_ipvt"))
        q.ipvt.push_back(int(v));
    for (double v : reference("qrs_diag"))
        q.diag.push_back(float(v));
    for (double v : reference("qrs_qtb"))
        q.qtb.push_back(float(v));
    return q;
}

TEST(QrSolv, SolvesTheAugmentedSystemAndFactorsItsNormalMatrix) {
    Qrs_Input q = qrs_input();
    // Keeps the factor as it was, to check afterwards that its upper triangle has been preserved.
    const Dense_Matrix<float> r0 = q.r;
    std::vector<float> x(4), sdiag(4);
    lsq::qrsolv(4, q.r, q.ipvt, q.diag, q.qtb, x, sdiag);
    const auto &want = reference("qrs_x");
    for (std::size_t j = 0; j < 4; ++j)
        EXPECT_NEAR(x[j], want[j], 1e-5) << j;
    // S: diagonal sdiag, strict upper triangle in r's strict lower triangle (transposed).
    auto s = [&](std::size_t i, std::size_t j) -> double {
        // Reads S as an ordinary upper triangular matrix: S(0, 1) is found at r(1, 0), and
        // everything below the diagonal is 0.
        return i == j ? sdiag[i] : i < j ? q.r(j, i) : 0.0;
    };
    // S is fixed only up to the signs of its rows, but S^T S has no such freedom, so the product
    // is compared. Its elements are sums of products, hence the wider tolerance of 6e-4.
    const auto &sts = reference("qrs_sts");
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 4; ++j) {
            double v = 0;
            for (std::size_t k = 0; k < 4; ++k)
                v += s(k, i) * s(k, j);
            EXPECT_NEAR(v, sts[4 * i + j], 1e-5 * 60.0) << i << "," << j;
            if (i <= j) {
                EXPECT_EQ(q.r(i, j), r0(i, j)) << "upper triangle kept";
            }
        }
}

TEST(QrSolv, WithoutDiagonalIsThePlainLeastSquaresSolution) {
    Qrs_Input q = qrs_input();
    std::vector<float> x(4), sdiag(4), zero(4, 0.0f);
    lsq::qrsolv(4, q.r, q.ipvt, zero, q.qtb, x, sdiag);
    const auto &want = reference("qrs_x0");
    for (std::size_t j = 0; j < 4; ++j) {
        EXPECT_NEAR(x[j], want[j], 1e-5) << j;
        // With D = 0 nothing is rotated in, so the diagonal of S is that of R; 5 * j steps through
        // the diagonal of the flat 4 by 4 reference.
        EXPECT_FLOAT_EQ(std::abs(sdiag[j]), float(std::abs(reference("qrs_r")[5 * j])));
    }
}

TEST(QrSolv, SingularFactorAndEmptyOrder) {
    // S = diag(2, 0): the second component and everything after are 0.
    Dense_Matrix<float> r{{2, 1}, {0, 0}};
    std::vector<int> ipvt = {1, 2};
    // x starts at -1 to show that the zero is written. The first component is 4 / 2 = 2, and the 3
    // in qtb must be dropped instead of divided by the zero pivot.
    std::vector<float> diag = {0, 0}, qtb = {4, 3}, x(2, -1.0f), sdiag(2);
    lsq::qrsolv(2, r, ipvt, diag, qtb, x, sdiag);
    EXPECT_EQ(x, (std::vector<float>{2.0f, 0.0f}));
    // With n = 0 there is nothing to solve and the arrays must stay as they are.
    std::vector<float> untouched = {7.0f};
    lsq::qrsolv(0, r, ipvt, diag, qtb, untouched, untouched);
    EXPECT_EQ(untouched[0], 7.0f);
}

TEST(LmPar, GaussNewtonStepInsideTheRegionAndDampedOutside) {
    std::vector<int> ipvt = {1, 2};
    std::vector<float> diag = {1, 1}, qtb = {1, 0}, x(2), sdiag(2);
    // |Gauss-Newton step| = 1 lies within 1.1 delta for delta 0.95.
    Dense_Matrix<float> r = Dense_Matrix<float>::identity(2);
    // The starting guess of 0.3 must be replaced: a Gauss-Newton step that fits, here 1 <= 1.1 *
    // 0.95 = 1.045, needs no damping, so par comes back as 0.
    float par = 0.3f;
    lsq::lmpar(2, r, ipvt, diag, qtb, 0.95f, par, x, sdiag);
    EXPECT_EQ(par, 0.0f);
    EXPECT_FLOAT_EQ(x[0], 1.0f);
    EXPECT_FLOAT_EQ(x[1], 0.0f);
    // For delta 0.5 the damped step x = qtb / (1 + par) has |x| within 10 % of delta.
    r = Dense_Matrix<float>::identity(2);
    // The step would be 1 / (1 + par), so par = 1 meets the radius of 0.5 exactly; anything from
    // about 0.82 to 1.22 is within the 10 % allowed.
    par = 0.0f;
    lsq::lmpar(2, r, ipvt, diag, qtb, 0.5f, par, x, sdiag);
    EXPECT_GT(par, 0.0f);
    EXPECT_NEAR(x[0], 1.0f / (1.0f + par), 1e-6f);
    EXPECT_NEAR(x[0], 0.5f, 0.05f);
    // The solves inside lmpar work in r, yet its diagonal has to be back in place at the end.
    EXPECT_FLOAT_EQ(r(0, 0), 1.0f);
}

TEST(LmDerKernel, ImproperInputReturnsInfoZeroWithoutAModelCall) {
    struct Case {
        int m, n, maxfev;
        float tol, factor;
    };
    // In order: no parameters, fewer residuals than parameters, a negative tolerance, no calls
    // allowed, and a step factor of 0.
    const Case cases[] = {{2, 0, 100, 0.0f, 100.0f},
                          {1, 2, 100, 0.0f, 100.0f},
                          {2, 2, 100, -1e-6f, 100.0f},
                          {2, 2, 0, 0.0f, 100.0f},
                          {2, 2, 100, 0.0f, 0.0f}};
    for (const Case &k : cases) {
        int calls = 0, info = -5, nfev = -1, njev = -1;
        // Counts calls of any kind. Printing is switched on below, so a print request ahead of the
        // input checks would be counted as well.
        auto model = [&](int, int, std::span<const float>, std::span<float>, Dense_Matrix<float> &,
                         int &) { ++calls; };
        std::vector<float> x = {1.5f, 2.5f}, fvec(2);
        std::vector<int> ipvt(2);
        Dense_Matrix<float> fjac;
        lsq::lmder(model, k.m, k.n, x, fvec, fjac, k.tol, 0.0f, 0.0f, k.maxfev, 1, k.factor, 1,
                   info, nfev, njev, ipvt);
        EXPECT_EQ(info, 0);
        EXPECT_EQ(calls, 0);
        // Refused input must leave the starting point alone.
        EXPECT_EQ(x, (std::vector<float>{1.5f, 2.5f}));
    }
    // Mode 2 has no way to receive its scale factors.
    const Problem p = problems()[0];
    std::vector<float> x = p.start, fvec(2);
    std::vector<int> ipvt(2);
    Dense_Matrix<float> fjac;
    int info = -5, nfev, njev;
    lsq::lmder(der_model(p), 2, 2, x, fvec, fjac, 0.0f, 0.0f, 0.0f, 100, 2, 100.0f, 0, info, nfev,
               njev, ipvt);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(x, p.start);
}

// The start (1, -2) makes all three residuals 0, the last as 1 - 2 + 1. The gradient test then
// holds even with a tolerance of 0, after one residual call and one Jacobian.
TEST(LmDerKernel, ZeroResidualsAtTheStartGiveInfoFour) {
    std::vector<float> x = {1.0f, -2.0f}, fvec(3);
    std::vector<int> ipvt(2);
    Dense_Matrix<float> fjac;
    auto model = [](int, int, std::span<const float> p, std::span<float> f, Dense_Matrix<float> &j,
                    int &iflag) {
        if (iflag == 1) {
            f[0] = p[0] - 1.0f;
            f[1] = p[1] + 2.0f;
            f[2] = p[0] + p[1] + 1.0f;
        } else if (iflag == 2) {
            j = Dense_Matrix<float>{{1, 0}, {0, 0}, {1, 1}}; // an all-zero column would do too
        }
    };
    int info = 0, nfev = 0, njev = 0;
    lsq::lmder(model, 3, 2, x, fvec, fjac, 0.0f, 0.0f, 0.0f, 100, 1, 100.0f, 0, info, nfev, njev,
               ipvt);
    EXPECT_EQ(info, 4);
    EXPECT_EQ(nfev, 1);
    EXPECT_EQ(njev, 1);
}

// Residuals orthogonal to the Jacobian up to 1e-10 with no tolerances at all: the
// reduction test (6) and the gradient test (8) both hold, and the later one wins.
lsq::Lm_Der_Model orthogonal_model() {
    return [](int, int, std::span<const float> p, std::span<float> f, Dense_Matrix<float> &j,
              int &iflag) {
        if (iflag == 1) {
            // The gradient test looks at the cosine between the residuals and the column: at p =
            // 1e-7 that is 1e-7 / 1000 = 1e-10, below float precision but not 0. The constant 1000
            // also swamps any change of the first residual in the norm.
            f[0] = p[0];
            f[1] = 1000.0f;
        } else if (iflag == 2) {
            j(0, 0) = 1.0f;
            j(1, 0) = 0.0f;
        }
    };
}

TEST(LmDerKernel, LaterFailureTestsOverrideEarlierOnes) {
    std::vector<float> x = {1.0e-7f}, fvec(2);
    std::vector<int> ipvt(1);
    Dense_Matrix<float> fjac;
    int info = 0, nfev = 0, njev = 0;
    lsq::lmder(orthogonal_model(), 2, 1, x, fvec, fjac, 0.0f, 0.0f, 0.0f, 100, 1, 100.0f, 0, info,
               nfev, njev, ipvt);
    // The gradient tolerance is 0 and the cosine is not, so this is the code for a tolerance that
    // is too small, not the ordinary convergence code 4.
    EXPECT_EQ(info, 8);
    // lmder1 reports it as 4.
    x = {1.0e-7f};
    lsq::lmder1(orthogonal_model(), 2, 1, x, fvec, fjac, 0.0f, 0, info, ipvt);
    EXPECT_EQ(info, 4);
}

TEST(LmDerKernel, RejectedStepKeepsThePointAndShrinksTheRegion) {
    // f = x - 3 everywhere but at the first trial point, which looks far worse.
    std::vector<float> trials, jacobian_at;
    auto model = [&](int, int, std::span<const float> p, std::span<float> f, Dense_Matrix<float> &j,
                     int &iflag) {
        if (iflag == 1) {
            trials.push_back(p[0]);
            // The first residual call is at the start, so the second one is the first trial. Its
            // value of 1e6 against a norm of 2 at the start forces a rejection.
            f[0] = trials.size() == 2 ? 1.0e6f : p[0] - 3.0f;
            f[1] = 0.0f;
        } else if (iflag == 2) {
            // Records where Jacobians are taken, which shows the points the kernel has accepted.
            jacobian_at.push_back(p[0]);
            j(0, 0) = 1.0f;
            j(1, 0) = 0.0f;
        }
    };
    std::vector<float> x = {1.0f}, fvec(2);
    std::vector<int> ipvt(1);
    Dense_Matrix<float> fjac;
    int info = 0, nfev = 0, njev = 0;
    lsq::lmder(model, 2, 1, x, fvec, fjac, 1e-6f, 1e-6f, 0.0f, 100, 1, 100.0f, 0, info, nfev, njev,
               ipvt);
    // Asserted, because the checks below index the third trial.
    ASSERT_GE(trials.size(), 3u);
    // At x = 1 the residual is -2 and the slope 1, so the full step leads to 3; the first region
    // is far wider than that step.
    EXPECT_FLOAT_EQ(trials[1], 3.0f); // the Gauss-Newton step, rejected
    // The next trial starts again from x = 1 with a smaller step, no new Jacobian between.
    EXPECT_GT(trials[2], 1.0f);
    EXPECT_LT(trials[2], 3.0f);
    EXPECT_FLOAT_EQ(jacobian_at.at(0), 1.0f);
    // The second Jacobian is taken at the third trial point, so that step was accepted.
    EXPECT_FLOAT_EQ(jacobian_at.at(1), trials[2]);
    EXPECT_NEAR(x[0], 3.0f, 1e-5f);
}

TEST(LmDerKernel, PrintRequestsAndAStopByTheModel) {
    const Problem p = problems()[0];
    int prints = 0, jacobians = 0, residual_calls = 0;
    std::vector<float> jac_x;
    auto model = [&](int m, int n, std::span<const float> x, std::span<float> f,
                     Dense_Matrix<float> &j, int &iflag) {
        if (iflag == 0)
            ++prints;
        if (iflag == 2) {
            ++jacobians;
            // Keeps the point of the latest Jacobian for the comparison with the final x.
            jac_x.assign(x.begin(), x.end());
        }
        // The counter goes up only on residual requests. On the sixth the model sets a negative
        // flag and returns without computing residuals, which asks the kernel to stop.
        if (iflag == 1 && ++residual_calls == 6) {
            iflag = -3;
            return;
        }
        der_model(p)(m, n, x, f, j, iflag);
    };
    std::vector<float> x = p.start, fvec(2);
    std::vector<int> ipvt(2);
    Dense_Matrix<float> fjac;
    int info = 0, nfev = 0, njev = 0;
    // Zero tolerances keep the usual tests from ending the run before the sixth call, and the 1
    // after the step factor asks for a print at each outer iteration.
    lsq::lmder(model, 2, 2, x, fvec, fjac, 0.0f, 0.0f, 0.0f, 1000, 1, 100.0f, 1, info, nfev, njev,
               ipvt);
    // The model's own negative flag comes back as info, and the call that stopped the run is
    // included in nfev.
    EXPECT_EQ(info, -3);
    EXPECT_EQ(nfev, 6);
    // Every outer iteration prints once, and the end once more.
    EXPECT_EQ(prints, jacobians + 1);
    // Stopped at a trial: x is the last accepted point, where the last Jacobian was taken.
    EXPECT_EQ(x, jac_x);
}

TEST(LmDif, CountsDifferenceColumnsAsCallsAndStopsAtMaxfev) {
    const Problem p = problems()[0];
    int calls = 0;
    auto model = [&](int m, int n, std::span<const float> x, std::span<float> f, int &iflag) {
        // Leaves print requests out, so the tally can be set against nfev.
        if (iflag != 0)
            ++calls;
        dif_model(p)(m, n, x, f, iflag);
    };
    std::vector<float> x = p.start, fvec(2);
    std::vector<int> ipvt(2);
    Dense_Matrix<float> fjac;
    int info = 0, nfev = 0;
    lsq::lmdif(model, 2, 2, x, fvec, 0.0f, 0.0f, 0.0f, 4, 0.0f, 1, 100.0f, 0, info, nfev, fjac,
               ipvt);
    // 1 start + 2 columns + 1 trial reach the limit of 4.
    EXPECT_EQ(info, 5);
    EXPECT_EQ(nfev, 4);
    // Calls made for the difference columns have to be in nfev, otherwise the limit would not
    // bound the real work.
    EXPECT_EQ(calls, nfev);
}

TEST(FdJac2, StepsAndAStopLeaveTheDisplacedValue) {
    std::vector<float> seen;
    auto model = [&](int, int, std::span<const float> x, std::span<float> f, int &iflag) {
        seen.assign(x.begin(), x.end());
        f[0] = 2.0f * x[0] + x[1] * x[1];
        // The exact comparison works because x[1] is still the untouched 4 while the first column
        // is formed; it differs only once the second column displaces it.
        if (x[1] != 4.0f)
            iflag = -1;
    };
    // fvec has to hold the residual at x, here 2 * 0 + 4 * 4 = 16, as the differences are taken
    // against it.
    std::vector<float> x = {0.0f, 4.0f}, fvec = {16.0f};
    Dense_Matrix<float> fjac(1, 2);
    int iflag = 2;
    // With a step setting of 0, fdjac2 falls back on the root of the machine precision, about
    // 3.45e-4.
    const float eps = std::sqrt(1.1920929e-7f);
    lsq::fdjac2(model, 1, 2, x, fvec, fjac, iflag, 0.0f);
    // A zero value steps by eps itself; the model stopped at the second column.
    EXPECT_EQ(iflag, -1);
    // The difference is only 6.9e-4 on top of 16, where neighbouring floats are about 1.9e-6
    // apart, so the slope of 2 carries a rounding error of a few thousandths.
    EXPECT_NEAR(fjac(0, 0), 2.0f, 1e-2f);
    // A finished column puts its variable back. The stop comes before the second one is restored,
    // so x[1] keeps its step of eps * 4.
    EXPECT_FLOAT_EQ(x[0], 0.0f);
    EXPECT_FLOAT_EQ(x[1], 4.0f + eps * 4.0f);
    EXPECT_NEAR(eps, 3.45e-4f, 1e-6f);
}

} // namespace
