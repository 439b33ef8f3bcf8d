#include "engine/profiles/shapes/tof_profiles.h"

#include <cmath>
#include <complex>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/cpu_time.h"

namespace tp = tof_profiles;

namespace {

TEST(Erfc, FitFollowsTheExactFunction) {
    for (int k = -400; k <= 400; ++k) {
        double x = k * 0.01;
        double e = std::erfc(x);
        EXPECT_NEAR(tp::derfcc(x), e, 1.2e-7 * e) << x;
        float xf = static_cast<float>(x);
        EXPECT_NEAR(tp::erfcc(xf), std::erfc(static_cast<double>(xf)),
                    3e-6 * std::erfc(static_cast<double>(xf)))
            << x;
    }
    EXPECT_NEAR(tp::derfcc(0.0), 1.0, 1.2e-7);
    EXPECT_DOUBLE_EQ(tp::derfcc(-0.7), 2.0 - tp::derfcc(0.7));
    EXPECT_NEAR(tp::derfccp(0.3), -2.0 / std::sqrt(M_PI) * std::exp(-0.09), 1e-12);
    EXPECT_NEAR(tp::erfccp(0.3f), -1.1283792f * std::exp(-0.09f), 1e-7f);
}

} // namespace

namespace {

TEST(ExpiE1, AgreesWithScipyOnEveryBranch) {
    struct Case {
        std::complex<double> z, w;
    };
    // scipy exp1(z) exp(z), scripts/fixtures/make_tof_fixtures.py: series, continued
    // fraction, the series for Re z <= 0 below 20, and the -i pi e^z branch.
    const Case cases[] = {
        {{3.0, 2.0}, {0.20205154219900967, -0.10845004238023576}},
        {{30.0, 5.0}, {0.03146734690517475, -0.005084853564057768}},
        {{-15.0, 1.0}, {-0.07149364271844344, -0.005179250233997946}},
        {{-25.0, 0.0}, {-0.04174647745066452, -4.3630262419638404e-11}},
    };
    for (const Case &c : cases) {
        std::complex<double> w = tp::expi_e1(c.z);
        EXPECT_NEAR(w.real(), c.w.real(), 1e-9 * std::abs(c.w)) << c.z;
        EXPECT_NEAR(w.imag(), c.w.imag(), 1e-9 * std::abs(c.w)) << c.z;
    }
    EXPECT_EQ(tp::expi_e1({0.0, 0.0}), std::complex<double>(1.0e300, 0.0));
}

// The profiles' whole domain and both sides of every border between the
// evaluation's methods (scripts/fixtures/make_exp_e1_fixture.py): within
// 3e-14 of |w| of mpmath at 40 digits, and of scipy within scipy's own error
// (1e-13 of |w| at worst on these points).
TEST(ExpiE1, AgreesWithMpmathAndScipyOverTheProfilesDomain) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/profiles/exp_e1_complex.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    std::getline(in, line);
    int n = 0;
    for (double x, y, sr, si, mr, mi; in >> x >> y >> sr >> si >> mr >> mi; ++n) {
        const std::complex<double> w = tp::expi_e1({x, y});
        const double size = std::abs(std::complex<double>(mr, mi));
        EXPECT_NEAR(w.real(), mr, 3e-14 * size) << x << " " << y;
        EXPECT_NEAR(w.imag(), mi, 3e-14 * size) << x << " " << y;
        EXPECT_NEAR(w.real(), sr, 2e-13 * size) << x << " " << y;
        EXPECT_NEAR(w.imag(), si, 2e-13 * size) << x << " " << y;
    }
    EXPECT_GT(n, 400);
    // Beyond the doubles' range w ~ 1/z is 0; an infinite part ends the evaluation.
    EXPECT_EQ(tp::expi_e1({1.0e200, 1.0}), std::complex<double>(0.0, 0.0));
    EXPECT_EQ(tp::expi_e1({-INFINITY, 3.0}), std::complex<double>(0.0, 0.0));
}

TEST(TofSplit, CountChangesAt500) {
    EXPECT_EQ(tp::tof_split_count(499.9), 1);
    EXPECT_EQ(tp::tof_split_count(500.0), 2);
    EXPECT_EQ(tp::tof_split_count(-100.0), 1);
    // Beyond the range of an int, the largest count or 1; of no number, 1.
    EXPECT_EQ(tp::tof_split_count(1.0e20), 2000000000);
    EXPECT_EQ(tp::tof_split_count(-1.0e20), 1);
    EXPECT_EQ(tp::tof_split_count(NAN), 1);
}

// The shifts of a refinement that goes wrong (alpha 45528, beta -810, the
// values a LaB6 run reached) give e^u with u near 1e11 and an erfc that
// underflows: the product is 0 at once, not after 3e8 factors per point.
TEST(TofSplit, UnderflowedErfcEndsTheProduct) {
    const double start = lkrn_test::cpu_seconds();
    for (int i = 0; i < 100; ++i)
        tp::tof_jorgensen(847.5654f, 45528.15f, -810.2334f, 98.99649f);
    EXPECT_LT(lkrn_test::cpu_seconds() - start, 5.0);
}

class TofShapes : public ::testing::Test {
protected:
    void TearDown() override { tp::tof_lorentzian_on = false; }
    static double area(const std::function<float(float)> &f) {
        double s = 0;
        for (double t = -400; t <= 400; t += 0.02)
            s += f(static_cast<float>(t)) * 0.02;
        return s;
    }
};

TEST_F(TofShapes, ShapesIntegrateToOne) {
    EXPECT_NEAR(area([](float t) { return tp::tof_jorgensen(t, 0.3f, 0.05f, 9.0f); }), 1.0, 1e-4);
    EXPECT_NEAR(
        area([](float t) { return tp::tof_jorgensen_vondreele(t, 0.3f, 0.05f, 7.0f, 0.4f); }), 1.0,
        1e-4);
    tp::tof_lorentzian_on = true;
    // The Lorentzian tails beyond 400 us hold about 0.4 (2/pi) 7/2/400 of the area.
    EXPECT_NEAR(
        area([](float t) { return tp::tof_jorgensen_vondreele(t, 0.3f, 0.05f, 7.0f, 0.4f); }),
        1.0 - 0.4 * 0.6366 * 3.5 / 400, 2e-3);
}

TEST_F(TofShapes, WithoutTheLorentzianEtaChangesNothing) {
    tp::tof_shape_derivatives d;
    float a = tp::tof_jorgensen_vondreele(3.0f, 0.3f, 0.05f, 7.0f, 0.0f, &d);
    float b = tp::tof_jorgensen_vondreele(3.0f, 0.3f, 0.05f, 7.0f, 1.0f, &d);
    EXPECT_EQ(a, b);
    EXPECT_EQ(d.d_eta, 0.0f);
    tp::tof_lorentzian_on = true;
    float g = tp::tof_jorgensen_vondreele(3.0f, 0.3f, 0.05f, 7.0f, 0.0f, &d);
    EXPECT_FLOAT_EQ(g, a);
    EXPECT_NE(d.d_eta, 0.0f);
}

TEST_F(TofShapes, DerivativesEqualCentralDifferences) {
    for (bool lor : {false, true}) {
        tp::tof_lorentzian_on = lor;
        for (float t : {-20.0f, -3.0f, 0.0f, 4.0f, 30.0f}) {
            const float a = 0.3f, b = 0.05f, H = 7.0f, e = 0.4f, s2 = 9.0f;
            tp::tof_shape_derivatives d;
            float v = tp::tof_jorgensen_vondreele(t, a, b, H, e, &d);
            auto f = [&](float da, float db, float dt, float dH, float de) {
                return tp::tof_jorgensen_vondreele(t + dt, a + da, b + db, H + dH, e + de);
            };
            auto cd = [&](float h, int which) {
                float p[5] = {0, 0, 0, 0, 0}, m[5] = {0, 0, 0, 0, 0};
                p[which] = h;
                m[which] = -h;
                return (f(p[0], p[1], p[2], p[3], p[4]) - f(m[0], m[1], m[2], m[3], m[4])) /
                       (2 * h);
            };
            const float tol = 2e-3f * v / 0.05f + 1e-6f;
            EXPECT_NEAR(d.d_alpha, cd(1e-3f, 0), tol * 10) << lor << " " << t;
            EXPECT_NEAR(d.d_beta, cd(1e-4f, 1), tol * 10) << lor << " " << t;
            EXPECT_NEAR(d.d_dt, cd(1e-2f, 2), tol) << lor << " " << t;
            EXPECT_NEAR(d.d_fwhm, cd(1e-2f, 3), tol) << lor << " " << t;
            if (lor) {
                EXPECT_NEAR(d.d_eta, cd(1e-2f, 4), tol) << t;
            }
            EXPECT_NEAR(d.d_sigma2, d.d_fwhm / (0.36067376f * H), 1e-6f);
            tp::tof_shape_derivatives j;
            float vj = tp::tof_jorgensen(t, a, b, s2, &j);
            auto fj = [&](float dt, float ds) { return tp::tof_jorgensen(t + dt, a, b, s2 + ds); };
            EXPECT_NEAR(j.d_dt, (fj(1e-2f, 0) - fj(-1e-2f, 0)) / 2e-2f, 2e-3f * vj + 1e-6f);
            EXPECT_NEAR(j.d_sigma2, (fj(0, 1e-2f) - fj(0, -1e-2f)) / 2e-2f, 2e-3f * vj + 1e-6f);
        }
    }
}

} // namespace

namespace {

TEST_F(TofShapes, IkedaCarpenterIntegratesToOneAndDifferentiates) {
    // d 2 A on a 90-degree bank (s = sqrt 2), kappa in meV.
    const float d = 2.0f, s = 1.4142136f, a = 0.4f, b = 0.03f, H = 6.0f, e = 0.3f, k = 50.0f;
    EXPECT_NEAR(area([&](float t) { return tp::tof_Ikeda_Carpenter(t, d, a, b, H, e, k, s); }), 1.0,
                1e-3);
    for (bool lor : {false, true}) {
        tp::tof_lorentzian_on = lor;
        for (float t : {-10.0f, 0.0f, 5.0f, 40.0f}) {
            tp::tof_shape_derivatives dv;
            float v = tp::tof_Ikeda_Carpenter(t, d, a, b, H, e, k, s, &dv);
            auto f = [&](int which, float h) {
                float p[6] = {t, a, b, H, e, k};
                p[which] += h;
                float up = tp::tof_Ikeda_Carpenter(p[0], d, p[1], p[2], p[3], p[4], p[5], s);
                p[which] -= 2 * h;
                float dn = tp::tof_Ikeda_Carpenter(p[0], d, p[1], p[2], p[3], p[4], p[5], s);
                return (up - dn) / (2 * h);
            };
            const float tol = 3e-3f * v + 1e-6f;
            EXPECT_NEAR(dv.d_dt, f(0, 1e-2f), tol) << lor << " " << t;
            EXPECT_NEAR(dv.d_alpha, f(1, 1e-4f), tol / a * 10) << lor << " " << t;
            EXPECT_NEAR(dv.d_beta, f(2, 1e-5f), tol / b * 10) << lor << " " << t;
            EXPECT_NEAR(dv.d_fwhm, f(3, 1e-2f), tol) << lor << " " << t;
            EXPECT_NEAR(dv.d_kappa, f(5, 1e-2f), tol / k * 10) << lor << " " << t;
            if (lor) {
                EXPECT_NEAR(dv.d_eta, f(4, 1e-2f), tol) << t;
            }
        }
    }
}

} // namespace

namespace {

// A broad LaB6 peak (H 77 us) with a steep decay (beta 1.16): on the rising
// edge the decay's erfc argument is past 26.5, where e^(-y^2) leaves the normal
// doubles while e^v erfc(y) is still near 1e-2. The value and its derivatives
// must stay smooth there: they were tens of times too large and jumped.
TEST_F(TofShapes, DerivativesHoldWhereTheErfcArgumentIsLarge) {
    const float a = 0.369295f, b = 1.16083f, H = 76.8673f, e = 0.622161f;
    for (bool lor : {false, true}) {
        tp::tof_lorentzian_on = lor;
        for (float t = -40.0f; t <= -10.0f; t += 0.75f) {
            tp::tof_shape_derivatives d;
            const float v = tp::tof_jorgensen_vondreele(t, a, b, H, e, &d);
            auto f = [&](float dt, float dH) {
                return static_cast<double>(tp::tof_jorgensen_vondreele(t + dt, a, b, H + dH, e));
            };
            const double tol = 2e-3 * std::fabs(v) / 10.0;
            EXPECT_NEAR(d.d_dt, (f(0.01f, 0) - f(-0.01f, 0)) / 0.02, tol) << lor << " " << t;
            EXPECT_NEAR(d.d_fwhm, (f(0, 0.01f) - f(0, -0.01f)) / 0.02, tol) << lor << " " << t;
        }
    }
}

} // namespace

namespace {

// Of no Gaussian width the back-to-back shape is the two decays alone, by hand:
// a b/(a + b) exp(a t) before the instant, exp(-b t) after it, a b/(a + b) at it, and its
// slopes in t and sigma^2 those of that function (t f'/f = a t or -b t, the mean of the two
// at t = 0; the sigma^2 slope is f''/2, the spreading of a Gaussian of that variance). At
// t = 0 the erfc argument was 0/0 and the value not a number. The Ikeda-Carpenter shape of
// no width is the limit of a narrow one, 0 at its instant, and has finite slopes.
TEST_F(TofShapes, AShapeOfNoWidthIsItsExponentialsAlone) {
    const float a = 0.3f, b = 0.05f;
    const double n = double(a) * b / (double(a) + b);
    for (const float t : {-20.0f, -0.5f, 0.0f, 0.5f, 20.0f}) {
        SCOPED_TRACE(t);
        const double k = t < 0 ? a : t > 0 ? -double(b) : 0.5 * (double(a) - b);
        const double f = n * (t < 0 ? std::exp(double(a) * t) : std::exp(-double(b) * t));
        tp::tof_shape_derivatives d;
        EXPECT_NEAR(tp::tof_jorgensen_vondreele(t, a, b, 0.0f, 0.0f, &d), f, 1e-6 * f);
        EXPECT_NEAR(d.d_dt, k * f, 1e-6 * f);
        const double k2 = t < 0 ? double(a) * a : t > 0 ? double(b) * b : 0.5 * (a * a + b * b);
        EXPECT_NEAR(d.d_sigma2, 0.5 * k2 * f, 1e-6 * f);
        EXPECT_NEAR(tp::tof_jorgensen(t, a, b, 0.0f, &d), f, 1e-6 * f);
        EXPECT_NEAR(d.d_dt, k * f, 1e-6 * f);

        const float narrow = tp::tof_Ikeda_Carpenter(t, 2.0f, a, b, 1e-4f, 0.0f, 0.05f, 1.0f);
        const float sharp = tp::tof_Ikeda_Carpenter(t, 2.0f, a, b, 0.0f, 0.0f, 0.05f, 1.0f, &d);
        EXPECT_NEAR(sharp, narrow, 1e-4 * std::fabs(narrow) + 1e-6);
        for (const float v : {d.d_dt, d.d_alpha, d.d_beta, d.d_kappa, d.d_sigma2})
            EXPECT_TRUE(std::isfinite(v)) << v;
    }
}

} // namespace
