// Tests of the small integer linear systems W x = t of the three-dimensional mathematics.
#include "library/foundation/math_3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/number_table.h"

namespace m3 = lkrn_math_3d;
using lkrn_vec3::Mat3;
using lkrn_vec3::Mat3i;
using lkrn_vec3::Vec3;
using lkrn_vec3::Vec3i;

namespace {

// A solution set in full form: x = base + coef * X (n variables).
struct Set {
    int n = 3;
    std::vector<double> base;
    std::vector<std::vector<double>> coef;
};

// From base/mult/par alone (one parameter per variable).
template <class B, class M, class P>
Set from_par(const B &base, const M &mult, const P &par, int n) {
    Set s{n, std::vector<double>(n), std::vector<std::vector<double>>(n, std::vector<double>(n))};
    for (int k = 0; k < n; ++k) {
        s.base[k] = base[k];
        if (par[k] > 0)
            s.coef[k][par[k] - 1] = mult[k];
    }
    return s;
}

Set from_coef(const Vec3 &base, const Mat3 &coef) {
    Set s{3, std::vector<double>(3), std::vector<std::vector<double>>(3, std::vector<double>(3))};
    for (int k = 0; k < 3; ++k) {
        s.base[k] = base[k];
        for (int j = 0; j < 3; ++j)
            s.coef[k][j] = coef(k, j);
    }
    return s;
}

// The parameters are the free variables themselves: column j of coef is
// either zero or belongs to a variable j that is its own parameter.
int free_count(const Set &s) {
    int f = 0;
    for (int j = 0; j < s.n; ++j) {
        bool used = false;
        for (int k = 0; k < s.n; ++k)
            used = used || s.coef[k][j] != 0;
        if (!used)
            continue;
        EXPECT_EQ(s.coef[j][j], 1.0) << "parameter " << j + 1 << " is not variable " << j + 1;
        EXPECT_EQ(s.base[j], 0.0);
        for (int i = 0; i < s.n; ++i)
            if (i != j) {
                EXPECT_EQ(s.coef[j][i], 0.0);
            }
        ++f;
    }
    return f;
}

// Checks that the set solves W x = t with the right dimension and holds x0.
void check_set(const Set &s, const std::vector<int> &w, const std::vector<double> &t,
               const std::vector<double> &x0, int rank, const std::string &what) {
    const int m = static_cast<int>(t.size()), n = s.n;
    EXPECT_EQ(free_count(s), n - rank) << what;
    const double params[3][3] = {{0, 0, 0}, {0.37, -1.21, 2.5}, {-3.1, 0.44, 0.9}};
    for (const auto &X : params) {
        std::vector<double> x(n);
        for (int k = 0; k < n; ++k) {
            x[k] = s.base[k];
            for (int j = 0; j < n; ++j)
                x[k] += s.coef[k][j] * X[j];
        }
        for (int i = 0; i < m; ++i) {
            double lhs = 0, size = 1;
            for (int j = 0; j < n; ++j) {
                lhs += w[i * n + j] * x[j];
                size += std::abs(w[i * n + j] * x[j]);
            }
            EXPECT_NEAR(lhs, t[i], 2e-6 * size) << what << " row " << i + 1;
        }
    }
    // x0 is the point of the set whose free coordinates are x0's
    for (int k = 0; k < n; ++k) {
        double xk = s.base[k];
        for (int j = 0; j < n; ++j)
            xk += s.coef[k][j] * x0[j];
        EXPECT_NEAR(xk, x0[k], 1e-5 * (1 + std::abs(x0[k]))) << what << " variable " << k + 1;
    }
}

std::string describe(const std::vector<double> &row) {
    std::string s;
    for (double v : row)
        s += std::to_string(v) + " ";
    return s;
}

} // namespace

// Fixed points x = R x + t - L of every operator of every tabulated setting,
// decided by cctbx (a solution exists exactly when the screw or glide part is zero).
TEST(Math3DSystems, FixedPointsOfAllSpaceGroupOperators) {
    const auto rows = test_support::read_number_table("math_3D/fixed_points.txt");
    ASSERT_EQ(rows.size(), 3817u);
    int consistent_cases = 0;
    for (const auto &r : rows) {
        Mat3i w;
        std::vector<int> wf(9);
        for (int k = 0; k < 9; ++k)
            wf[k] = w(k / 3, k % 3) = static_cast<int>(r[k]);
        Vec3 t{float(r[9]), float(r[10]), float(r[11])};
        const bool consistent = r[12] != 0;
        const int rank = static_cast<int>(r[13]);
        Vec3 base, mult;
        Vec3i par;
        Mat3 coef;
        m3::resolv_sist_3x3(w, t, base, mult, par, &coef);
        const std::string what = describe(r);
        ASSERT_EQ(m3::ERR_Math3D, !consistent) << what;
        if (!consistent) {
            EXPECT_EQ(m3::ERR_Math3D_Mess, "Inconsistent system (3 x 3)");
            continue;
        }
        ++consistent_cases;
        // no general planes among symmetry elements: base/mult/par say it all,
        // and a caller without coef gets the same answer
        Set s = from_par(base, mult, par, 3);
        Set full = from_coef(base, coef);
        EXPECT_EQ(s.coef, full.coef) << what;
        Vec3 base2, mult2;
        Vec3i par2;
        m3::resolv_sist_3x3(w, t, base2, mult2, par2);
        EXPECT_FALSE(m3::ERR_Math3D) << what;
        EXPECT_EQ(base2, base) << what;
        EXPECT_EQ(mult2, mult) << what;
        EXPECT_EQ(par2, par) << what;
        check_set(s, wf, {r[9], r[10], r[11]}, {r[14], r[15], r[16]}, rank, what);
    }
    EXPECT_GT(consistent_cases, 1000);
}

// Random singular systems of every shape, ranks and consistency by numpy.
TEST(Math3DSystems, RandomSystemsOfEveryShape) {
    const auto rows = test_support::read_number_table("math_3D/random_systems.txt");
    ASSERT_EQ(rows.size(), 600u);
    int planes = 0, inconsistent = 0;
    for (const auto &r : rows) {
        const int m = static_cast<int>(r[0]), n = static_cast<int>(r[1]);
        std::vector<int> w(m * n);
        for (int k = 0; k < m * n; ++k)
            w[k] = static_cast<int>(r[2 + k]);
        std::vector<double> t(r.begin() + 2 + m * n, r.begin() + 2 + m * n + m);
        const bool consistent = r[2 + m * n + m] != 0;
        const int rank = static_cast<int>(r[3 + m * n + m]);
        std::vector<double> x0(r.begin() + 4 + m * n + m, r.end());
        const std::string what = describe(r);
        Set s;
        std::string message, mess;
        bool err = false;
        if (n == 2) {
            std::array<float, 2> base, mult;
            std::array<int, 2> par;
            if (m == 1) {
                m3::resolv_sist_1x2({w[0], w[1]}, float(t[0]), base, mult, par);
                message = "Inconsistent solution (1x2)";
            } else {
                m3::resolv_sist_2x2({{{w[0], w[1]}, {w[2], w[3]}}}, {float(t[0]), float(t[1])},
                                    base, mult, par);
                message = "Inconsistent solution (2x2)";
            }
            s = from_par(base, mult, par, 2);
            err = m3::ERR_Math3D;
            mess = m3::ERR_Math3D_Mess;
        } else {
            Vec3 base, mult;
            Vec3i par;
            Mat3 coef;
            if (m == 1) {
                m3::resolv_sist_1x3({w[0], w[1], w[2]}, float(t[0]), base, mult, par, &coef);
                message = "Inconsistent solution (1 x 3)";
            } else if (m == 2) {
                m3::resolv_sist_2x3({Vec3i{w[0], w[1], w[2]}, Vec3i{w[3], w[4], w[5]}},
                                    {float(t[0]), float(t[1])}, base, mult, par, &coef);
                message = "Inconsistent solution in (2x3)";
            } else {
                Mat3i wm;
                for (int k = 0; k < 9; ++k)
                    wm(k / 3, k % 3) = w[k];
                m3::resolv_sist_3x3(wm, {float(t[0]), float(t[1]), float(t[2])}, base, mult, par,
                                    &coef);
                message = "Inconsistent system (3 x 3)";
            }
            s = from_coef(base, coef);
            err = m3::ERR_Math3D;
            mess = m3::ERR_Math3D_Mess;
            // without coef: the same answer, or a refusal where a variable needs
            // two parameters
            bool two_parameters = false;
            for (int k = 0; k < 3; ++k)
                two_parameters =
                    two_parameters || (coef(k, 0) != 0) + (coef(k, 1) != 0) + (coef(k, 2) != 0) > 1;
            Vec3 base2, mult2;
            Vec3i par2;
            if (m == 1)
                m3::resolv_sist_1x3({w[0], w[1], w[2]}, float(t[0]), base2, mult2, par2);
            else if (m == 2)
                m3::resolv_sist_2x3({Vec3i{w[0], w[1], w[2]}, Vec3i{w[3], w[4], w[5]}},
                                    {float(t[0]), float(t[1])}, base2, mult2, par2);
            else
                m3::resolv_sist_3x3(Mat3i{w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8]},
                                    {float(t[0]), float(t[1]), float(t[2])}, base2, mult2, par2);
            if (consistent && two_parameters) {
                EXPECT_TRUE(m3::ERR_Math3D) << what;
                EXPECT_EQ(m3::ERR_Math3D_Mess, "Inconsistent case ax+by+cz=t (1x3)") << what;
                EXPECT_EQ(base2, Vec3{}) << what;
                EXPECT_EQ(mult2, (Vec3{1, 1, 1})) << what;
                EXPECT_EQ(par2, Vec3i{}) << what;
            } else {
                EXPECT_EQ(m3::ERR_Math3D, !consistent) << what;
                if (consistent) {
                    EXPECT_EQ(base2, base) << what;
                    EXPECT_EQ(mult2, mult) << what;
                    EXPECT_EQ(par2, par) << what;
                }
            }
            // base/mult/par agree with coef on the lowest parameter of each variable
            for (int k = 0; k < 3; ++k) {
                int first = 0;
                for (int j = 2; j >= 0; --j)
                    if (coef(k, j) != 0)
                        first = j + 1;
                EXPECT_EQ(par[k], first) << what;
                if (first > 0) {
                    EXPECT_EQ(mult[k], coef(k, first - 1)) << what;
                }
                int terms = (coef(k, 0) != 0) + (coef(k, 1) != 0) + (coef(k, 2) != 0);
                planes += terms == 3 || (terms == 2 && coef(k, k) == 0);
            }
        }
        ASSERT_EQ(err, !consistent) << what;
        if (!consistent) {
            ++inconsistent;
            EXPECT_EQ(mess, message) << what;
            continue;
        }
        check_set(s, w, t, x0, rank, what);
    }
    EXPECT_GT(planes, 20);
    EXPECT_GT(inconsistent, 50);
}

TEST(Math3DSystems, PointsLinesAndPlanes) {
    Vec3 base, mult;
    Vec3i par;
    // zero matrix: all space, or nothing (zero needs |t| < eps here)
    m3::resolv_sist_3x3(Mat3i{}, {0, 0, 0}, base, mult, par);
    EXPECT_FALSE(m3::ERR_Math3D);
    EXPECT_EQ(par, (Vec3i{1, 2, 3}));
    EXPECT_EQ(base, Vec3{});
    EXPECT_EQ(mult, (Vec3{1, 1, 1}));
    m3::resolv_sist_3x3(Mat3i{}, {0, 0.5f, 0}, base, mult, par);
    EXPECT_TRUE(m3::ERR_Math3D);
    EXPECT_EQ(m3::ERR_Math3D_Mess, "Inconsistent system (3 x 3)");
    EXPECT_EQ(base, Vec3{});
    EXPECT_EQ(mult, (Vec3{1, 1, 1}));
    EXPECT_EQ(par, Vec3i{});
    m3::resolv_sist_3x3(Mat3i{}, {m3::eps, 0, 0}, base, mult, par);
    EXPECT_TRUE(m3::ERR_Math3D);

    // regular: the unique point
    m3::resolv_sist_3x3({-2, 0, 0, 0, -1, -1, 0, 1, -1}, {0.5f, 0, 1}, base, mult, par);
    EXPECT_FALSE(m3::ERR_Math3D);
    EXPECT_EQ(par, Vec3i{});
    EXPECT_EQ(mult, Vec3{});
    EXPECT_FLOAT_EQ(base[0], -0.25f);
    EXPECT_FLOAT_EQ(base[1], 0.5f);
    EXPECT_FLOAT_EQ(base[2], -0.5f);

    // the plane y = -1/4 (mirror)
    m3::resolv_sist_3x3({0, 0, 0, 0, -2, 0, 0, 0, 0}, {0, 0.5f, 0}, base, mult, par);
    EXPECT_EQ(base, (Vec3{0, -0.25f, 0}));
    EXPECT_EQ(mult, (Vec3{1, 0, 1}));
    EXPECT_EQ(par, (Vec3i{1, 0, 3}));

    // a two-fold axis along z through (-1/2, 0)
    m3::resolv_sist_3x3({-1, 0, 0, 0, -1, 0, 0, 0, 0}, {0.5f, 0, 0}, base, mult, par);
    EXPECT_EQ(base, (Vec3{-0.5f, 0, 0}));
    EXPECT_EQ(mult, (Vec3{0, 0, 1}));
    EXPECT_EQ(par, (Vec3i{0, 0, 3}));

    // the three-fold axis x = y = z: x free, the others follow X_1
    m3::resolv_sist_3x3({-1, 0, 1, 1, -1, 0, 0, 1, -1}, {0, 0, 0}, base, mult, par);
    EXPECT_EQ(par, (Vec3i{1, 1, 1}));
    EXPECT_EQ(mult, (Vec3{1, 1, 1}));

    std::array<float, 2> b2, m2;
    std::array<int, 2> p2;
    m3::resolv_sist_1x2({2, 4}, 1, b2, m2, p2);
    EXPECT_EQ(p2, (std::array<int, 2>{1, 1}));
    EXPECT_EQ(b2, (std::array<float, 2>{0, 0.25f}));
    EXPECT_EQ(m2, (std::array<float, 2>{1, -0.5f}));

    m3::resolv_sist_2x3({Vec3i{1, 0, -1}, Vec3i{0, 1, -1}}, {0, 0}, base, mult, par);
    EXPECT_FALSE(m3::ERR_Math3D);
    EXPECT_EQ(par, (Vec3i{1, 1, 1}));
    EXPECT_EQ(base, Vec3{});
    EXPECT_EQ(mult, (Vec3{1, 1, 1}));
}

// What truncated quotients and unchecked discarded rows used to get wrong.
TEST(Math3DSystems, ExactEliminationAndConsistency) {
    Vec3 base, mult;
    Vec3i par;
    Mat3 coef;
    // a plane with no axis-parallel direction: z = 1 - x - y
    m3::resolv_sist_1x3({1, 1, 1}, 1, base, mult, par, &coef);
    EXPECT_FALSE(m3::ERR_Math3D);
    EXPECT_EQ(base, (Vec3{0, 0, 1}));
    EXPECT_EQ(coef, (Mat3{1, 0, 0, 0, 1, 0, -1, -1, 0}));
    EXPECT_EQ(par, (Vec3i{1, 2, 1}));
    EXPECT_EQ(mult, (Vec3{1, 1, -1}));

    // (3, 6, 9) is 3/2 of (2, 4, 6): one plane when the sides agree, none otherwise
    const Mat3i prop{2, 4, 6, 3, 6, 9, 2, 4, 6};
    m3::resolv_sist_3x3(prop, {1, 1.5f, 1}, base, mult, par, &coef);
    EXPECT_FALSE(m3::ERR_Math3D);
    EXPECT_EQ(base, (Vec3{0, 0, 1.0f / 6}));
    EXPECT_EQ(coef(2, 0), -2.0f / 6);
    EXPECT_EQ(coef(2, 1), -4.0f / 6);

    // such planes need coef: without it they are refused, not half answered
    struct General {
        int m;
        std::array<Vec3i, 3> w;
        Vec3 t;
    };
    const General general[] = {
        {1, {Vec3i{1, 1, 1}}, {1, 0, 0}},
        {1, {Vec3i{-2, 3, 5}}, {0.5f, 0, 0}},
        {2, {Vec3i{1, 2, 3}, Vec3i{-2, -4, -6}}, {0.25f, -0.5f, 0}},
        {2, {Vec3i{}, Vec3i{1, -1, 1}}, {0, 0.5f, 0}},
        {3, {Vec3i{2, 4, 6}, Vec3i{3, 6, 9}, Vec3i{2, 4, 6}}, {1, 1.5f, 1}},
        {3, {Vec3i{}, Vec3i{1, 1, 1}, Vec3i{}}, {0, 0.5f, 0}},
    };
    for (const auto &g : general) {
        base = {7, 7, 7};
        mult = {7, 7, 7};
        par = {7, 7, 7};
        if (g.m == 1)
            m3::resolv_sist_1x3(g.w[0], g.t[0], base, mult, par);
        else if (g.m == 2)
            m3::resolv_sist_2x3({g.w[0], g.w[1]}, {g.t[0], g.t[1]}, base, mult, par);
        else
            m3::resolv_sist_3x3(Mat3i::from_rows(g.w[0], g.w[1], g.w[2]), g.t, base, mult, par);
        EXPECT_TRUE(m3::ERR_Math3D) << g.m << " rows";
        EXPECT_EQ(m3::ERR_Math3D_Mess, "Inconsistent case ax+by+cz=t (1x3)") << g.m << " rows";
        EXPECT_EQ(base, Vec3{});
        EXPECT_EQ(mult, (Vec3{1, 1, 1}));
        EXPECT_EQ(par, Vec3i{});
    }
    m3::resolv_sist_3x3(prop, {1, 1.5f, 1.25f}, base, mult, par, &coef);
    EXPECT_TRUE(m3::ERR_Math3D);
    EXPECT_EQ(m3::ERR_Math3D_Mess, "Inconsistent system (3 x 3)");
    EXPECT_EQ(coef, Mat3{});
    m3::resolv_sist_2x3({Vec3i{2, 4, 6}, Vec3i{3, 6, 9}}, {1, 2}, base, mult, par);
    EXPECT_TRUE(m3::ERR_Math3D);
    EXPECT_EQ(m3::ERR_Math3D_Mess, "Inconsistent solution in (2x3)");

    // the right-hand side of a zero row is examined
    std::array<float, 2> b2, m2;
    std::array<int, 2> p2;
    m3::resolv_sist_2x2({{{0, 0}, {1, 2}}}, {0.5f, 1}, b2, m2, p2);
    EXPECT_TRUE(m3::ERR_Math3D);
    EXPECT_EQ(m3::ERR_Math3D_Mess, "Inconsistent solution (2x2)");
    m3::resolv_sist_3x3({0, 0, 0, 0, 0, 0, 1, 0, 0}, {0, 0.25f, 0}, base, mult, par);
    EXPECT_TRUE(m3::ERR_Math3D);
    // ... and of rows found equal to another
    m3::resolv_sist_3x3({1, -1, 0, 1, -1, 0, 0, 0, -2}, {0.5f, 0, 0}, base, mult, par);
    EXPECT_TRUE(m3::ERR_Math3D);
    // nor is a third row that contradicts two independent ones
    m3::resolv_sist_3x3({1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 0, 1}, base, mult, par);
    EXPECT_TRUE(m3::ERR_Math3D);
    // a third row independent of the first two is not ignored
    m3::resolv_sist_3x3({1, 1, 0, 2, 2, 0, 0, 1, 1}, {1, 2, 3}, base, mult, par);
    EXPECT_FALSE(m3::ERR_Math3D);
    EXPECT_EQ(par, (Vec3i{1, 1, 1}));
    EXPECT_EQ(base, (Vec3{0, 1, 2}));
    EXPECT_EQ(mult, (Vec3{1, -1, 1}));

    // x2 drops out after eliminating x3: x1 fixed, x2 free, x3 follows X_2
    m3::resolv_sist_2x3({Vec3i{0, 1, 1}, Vec3i{1, 2, 2}}, {0.5f, 2}, base, mult, par);
    EXPECT_FALSE(m3::ERR_Math3D);
    EXPECT_EQ(par, (Vec3i{0, 2, 2}));
    EXPECT_EQ(base, (Vec3{1, 0, 0.5f}));
    EXPECT_EQ(mult, (Vec3{0, 1, -1}));

    // a success clears an earlier failure
    m3::resolv_sist_1x2({0, 1}, 0.5f, b2, m2, p2);
    EXPECT_FALSE(m3::ERR_Math3D);
    EXPECT_EQ(m3::ERR_Math3D_Mess, " ");
    EXPECT_EQ(p2, (std::array<int, 2>{1, 0}));
    EXPECT_EQ(b2[1], 0.5f);
    EXPECT_EQ(m2[1], 0.0f);
}

TEST(Math3DSystems, ZeroRightHandSidesUnderTheTolerance) {
    // < eps in the one-row routines and in 3x3, <= eps in 2x2 and 2x3
    const float e = m3::eps;
    std::array<float, 2> b2, m2;
    std::array<int, 2> p2;
    m3::resolv_sist_1x2({0, 0}, e, b2, m2, p2);
    EXPECT_TRUE(m3::ERR_Math3D);
    EXPECT_EQ(m3::ERR_Math3D_Mess, "Inconsistent solution (1x2)");
    m3::resolv_sist_1x2({0, 0}, e / 2, b2, m2, p2);
    EXPECT_FALSE(m3::ERR_Math3D);
    EXPECT_EQ(p2, (std::array<int, 2>{1, 2}));
    Vec3 base, mult;
    Vec3i par;
    m3::resolv_sist_1x3({0, 0, 0}, -e, base, mult, par);
    EXPECT_EQ(m3::ERR_Math3D_Mess, "Inconsistent solution (1 x 3)");
    m3::resolv_sist_2x2({{{0, 0}, {0, 0}}}, {e, -e}, b2, m2, p2);
    EXPECT_FALSE(m3::ERR_Math3D);
    m3::resolv_sist_2x2({{{0, 0}, {0, 0}}}, {0, 2 * e}, b2, m2, p2);
    EXPECT_TRUE(m3::ERR_Math3D);
    m3::resolv_sist_2x3({Vec3i{}, Vec3i{}}, {e, e}, base, mult, par);
    EXPECT_FALSE(m3::ERR_Math3D);
    EXPECT_EQ(par, (Vec3i{1, 2, 3}));
    m3::set_eps(0.1f);
    m3::resolv_sist_3x3(Mat3i{}, {0.05f, 0, 0}, base, mult, par);
    m3::set_eps_default();
    EXPECT_FALSE(m3::ERR_Math3D);
}

TEST(Math3DSystems, HugeCoefficientsStayDefined) {
    Vec3 base, mult;
    Vec3i par;
    const int big = 2147483647;
    // rank 2 with coefficients whose cross-products overflow 64 bits
    m3::resolv_sist_3x3({big, big - 1, 0, big - 2, big, 0, 0, 0, 0}, {0, 0, 0}, base, mult, par);
    EXPECT_FALSE(m3::ERR_Math3D);
    EXPECT_EQ(par, (Vec3i{0, 0, 3}));
    EXPECT_EQ(base, Vec3{});
}
