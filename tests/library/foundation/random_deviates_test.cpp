// Tests of the uniform source, the seeds, and the moments of the continuous and discrete random
// deviates.
#include "library/foundation/random_deviates.h"

#include <gtest/gtest.h>

#include "library/foundation/random_deviates_detail.h"
#include "library/runtime/units.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

namespace rdev = lkrn_random_deviates;
namespace rt = lkrn_runtime;

namespace {

// The sample size sets the sharpness of every moment check: for unit variance the mean must lie
// within 4 / sqrt(100000), about 0.0126.
constexpr int draws = 100000;

// Puts the shared uniform source at a known point, so a statistical check gives the same outcome
// on every run. It does not touch the set-up that some deviates keep between calls; the first
// argument of those routines does that.
void seed(int a = 12345, int b = -678) {
    const int s[2] = {a, b};
    rdev::random_seed(s);
}

// Sample mean and variance within 4 standard errors of the exact values; the
// error of the variance comes from the sample's fourth central moment.
void expect_moments(const std::string &what, const std::function<double()> &draw, double mean,
                    double var) {
    // The values are stored because two passes are needed: the deviations can only be formed once
    // the mean is known.
    std::vector<double> v(draws);
    for (double &x : v)
        x = draw();
    double m = 0;
    for (double x : v)
        m += x;
    m /= draws;
    double m2 = 0, m4 = 0;
    for (double x : v) {
        // d is already the squared deviation, so d * d adds to the fourth moment.
        const double d = (x - m) * (x - m);
        m2 += d;
        m4 += d * d;
    }
    m2 /= draws - 1;
    m4 /= draws;
    EXPECT_NEAR(m, mean, 4 * std::sqrt(var / draws)) << what << " mean";
    // The variance of a sample variance is about (m4 - m2 * m2) / draws. For a normal deviate that
    // is (3 - 1) / 100000, which allows an error of about 0.018. Rounding could push the
    // difference slightly below zero, hence the max before the root.
    EXPECT_NEAR(m2, var, 4 * std::sqrt(std::max(m4 - m2 * m2, 0.0) / draws)) << what << " var";
}

// Simpson's rule on [a, b] with n (even) panels.
double simpson(const std::function<double(double)> &f, double a, double b, int n = 20000) {
    const double h = (b - a) / n;
    double s = f(a) + f(b);
    // Inner points weigh 4 at odd i and 2 at even i. An even n is needed for this to close
    // properly: n = 4 gives 1, 4, 2, 4, 1.
    for (int i = 1; i < n; ++i)
        s += f(a + i * h) * (i % 2 ? 4 : 2);
    return s * h / 3;
}

// Distribution function of the standard normal. Through erfc the lower tail keeps its relative
// precision, where 1 + erf would cancel.
double phi(double z) {
    return 0.5 * std::erfc(-z / std::sqrt(2.0));
}

// Exact mean and variance of max(0, nint(g(z))), z standard normal, g increasing
// with inverse zinv over the range that matters.
std::pair<double, double> rounded_normal_moments(const std::function<double(double)> &zinv,
                                                 double top) {
    double e1 = 0, e2 = 0;
    // The value k is drawn when g(z) falls between k - 0.5 and k + 0.5, so its probability is a
    // difference of two phi values. The sum starts at 1 because 0, which also takes all clipped
    // negative values, adds nothing to either moment. top must lie far enough out for the
    // remaining tail to be negligible.
    for (int k = 1; k <= top; ++k) {
        const double p = phi(zinv(k + 0.5)) - phi(zinv(k - 0.5));
        e1 += k * p;
        e2 += double(k) * k * p;
    }
    return {e1, e2 - e1 * e1};
}

} // namespace

TEST(UniformSource, SeedGivesTheSameSequenceEverywhere) {
    seed();
    // PCG32 of seed (12345, -678): top 24 bits of the first outputs
    // (scripts/fixtures/pcg32_reference.py)
    for (int k : {14103381, 16258620, 5373986, 9813161, 12983573})
        EXPECT_EQ(rdev::random_number(), std::ldexp(float(k), -24));
    rdev::random_seed(rdev::Random_Default_Seed);
    // The integers have at most 24 bits, which a float holds exactly, so the scaled values can be
    // compared with ==. The first of them, 3569393 / 2^24, is about 0.2128.
    for (int k : {3569393, 8409019, 14372281})
        EXPECT_EQ(rdev::random_number(), std::ldexp(float(k), -24));

    seed(7, 8);
    std::vector<float> a(1000), b(1000);
    for (float &x : a)
        x = rdev::Random_Normal();
    // The first run has left the source a thousand normals further on. Equal sequences show that
    // reseeding alone brings everything back to the start.
    seed(7, 8);
    for (float &x : b)
        x = rdev::Random_Normal();
    EXPECT_EQ(a, b);
    seed(7, 9);
    EXPECT_NE(rdev::Random_Normal(), a[0]);
    for (int i = 0; i < draws; ++i) {
        const float u = rdev::random_number();
        // The upper end is excluded: 1.0 itself must not occur.
        ASSERT_TRUE(u >= 0.0f && u < 1.0f);
    }
}

TEST(ContinuousDeviates, MomentsMatchTheDistributions) {
    // One seed serves the whole test, so the numbers a check receives depend on all draws before
    // it. A case added or moved shifts the later ones to other samples, and one of them may then
    // leave its 4-sigma band by chance.
    seed();
    expect_moments(
        "normal", [] { return rdev::Random_Normal(); }, 0, 1);
    expect_moments(
        "Box-Muller", [] { return rdev::Random_Normal_By_Method(2); }, 0, 1);
    expect_moments(
        "Kinderman-Monahan", [] { return rdev::Random_Normal_By_Method(3); }, 0, 1);
    expect_moments(
        "exponential", [] { return rdev::Random_Exponential(); }, 1, 1);
    // Gamma with unit scale has mean and variance both equal to the shape s. The shapes lie above,
    // at and below 1.
    for (float s : {3.5f, 1.0f, 0.4f, 0.05f}) {
        // std::exchange passes true for the first draw and false for the rest, so the set-up for
        // this shape is made once and then reused. The flag must start anew for every shape, or
        // the draws would go on with the constants of the previous one.
        bool first = true;
        expect_moments(
            "gamma " + std::to_string(s),
            [&] { return rdev::Random_Gamma(s, std::exchange(first, false)); }, s, s);
    }
    for (int n : {7, 2, 1}) {
        bool first = true;
        expect_moments(
            "chi-square " + std::to_string(n),
            [&] { return rdev::Random_Chi_Square(n, std::exchange(first, false)); }, n, 2 * n);
    }
    for (const auto &pair_ : {std::pair{2.5f, 4.0f}, {0.5f, 0.7f}, {0.7f, 3.0f}, {6.0f, 1.5f}}) {
        // Named copies: lambdas capture variables, not structured bindings.
        const auto a = pair_.first;
        const auto b = pair_.second;
        bool first = true;
        // Beta has mean a / s and variance a * b / (s * s * (s + 1)). For a = 2.5 and b = 4 these
        // are about 0.385 and 0.0316.
        const double s = a + b;
        expect_moments(
            "beta " + std::to_string(a) + "," + std::to_string(b),
            [&] { return rdev::Random_Beta(a, b, std::exchange(first, false)); }, a / s,
            a * b / (s * s * (s + 1)));
    }
    // Student's t with n degrees of freedom has variance n / (n - 2), here 10 / 8.
    expect_moments(
        "Student 10", [] { return rdev::Random_Student_T(10); }, 0, 10.0 / 8);
    for (float a : {1.7f, 0.8f}) {
        // With unit scale the r-th moment of a Weibull deviate is gamma(1 + r / a), so the
        // variance is g2 - g1 * g1.
        const double g1 = std::tgamma(1 + 1.0 / a), g2 = std::tgamma(1 + 2.0 / a);
        expect_moments(
            "Weibull " + std::to_string(a), [a] { return rdev::Random_Weibull(a); }, g1,
            g2 - g1 * g1);
    }
    for (const auto &pair_ : {std::pair{1.5f, 2.0f}, {0.0f, 1.0f}, {6.0f, 0.5f}}) {
        // Named copies: lambdas capture variables, not structured bindings.
        const auto h = pair_.first;
        const auto b = pair_.second;
        // The moments are integrated numerically from the density without its constant, and
        // moment(0) supplies that constant. The upper limit 400 is enough because the integrand
        // falls as exp(-b * x / 2), which for the smallest b of 0.5 is exp(-100) there.
        auto moment = [h, b](int r) {
            return simpson(
                [&](double x) {
                    // The division by x fails at the lower limit, where the integrand tends to 0
                    // anyway.
                    return x <= 0 ? 0.0 : std::pow(x, h - 1 + r) * std::exp(-b * (x + 1 / x) / 2);
                },
                0, 400, 400000);
        };
        const double m0 = moment(0), m1 = moment(1) / m0, m2 = moment(2) / m0;
        bool first = true;
        expect_moments(
            "inverse Gaussian " + std::to_string(h) + "," + std::to_string(b),
            [&] { return rdev::Random_Inverse_Gaussian(h, b, std::exchange(first, false)); }, m1,
            m2 - m1 * m1);
    }
    // The density is symmetric about 0, so the mean is 0 and the variance is the integral of t * t
    // over that of the density. For k = 0 the angle is uniform and the variance is pi * pi / 3.
    for (float k : {0.0f, 0.3f, 0.5f, 2.0f, 9.9f}) {
        const double kk = k;
        const double z =
            simpson([kk](double t) { return std::exp(kk * std::cos(t)); }, -M_PI, M_PI);
        const double v =
            simpson([kk](double t) { return t * t * std::exp(kk * std::cos(t)); }, -M_PI, M_PI) / z;
        bool first = true;
        expect_moments(
            "von Mises " + std::to_string(k),
            [&] { return rdev::random_von_Mises(k, std::exchange(first, false)); }, 0, v);
        EXPECT_FALSE(rdev::ERR_Random) << k;
    }
}

// Cauchy and t with 1 or 2 degrees of freedom have no finite variance, so sample moments would not
// settle. The share of draws inside (-1, 1) is checked instead; its standard error is sqrt(p * (1
// - p) / draws), which for p = 0.5 allows about 0.0063.
TEST(ContinuousDeviates, HeavyTailsByTheirQuartiles) {
    seed();
    // P(|X| < 1): 1/2 for Cauchy and t with 1 degree of freedom, 1/sqrt 3 for 2
    const double p2 = 1 / std::sqrt(3.0);
    for (const auto &pair_ : {std::pair{std::function<float()>(rdev::Random_Cauchy), 0.5},
                              {[] { return rdev::Random_Student_T(1); }, 0.5},
                              {[] { return rdev::Random_Student_T(2); }, p2}}) {
        // Named copies: lambdas capture variables, not structured bindings.
        const auto draw = pair_.first;
        const auto p = pair_.second;
        int inside = 0;
        for (int i = 0; i < draws; ++i)
            inside += std::fabs(draw()) < 1.0f;
        EXPECT_NEAR(inside / double(draws), p, 4 * std::sqrt(p * (1 - p) / draws));
    }
    // a set-up kept for 3 degrees of freedom is rebuilt for 5
    rdev::Random_Student_T(3);
    double s2 = 0;
    for (int i = 0; i < draws; ++i) {
        const double x = rdev::Random_Student_T(5);
        s2 += x * x;
    }
    // t with 5 degrees of freedom has variance 5 / 3 and fourth moment 25, so x * x has variance
    // 25 - 25 / 9. That gives the error of the mean square.
    EXPECT_NEAR(s2 / draws, 5.0 / 3, 4 * std::sqrt((25 - 25.0 / 9) / draws));
}

TEST(ContinuousDeviates, SpecialBranchesDrawTheSameNumbers) {
    // Seeding again before each call gives both routines the same uniforms. Exact equality then
    // shows that the special shape is drawn by the other routine's steps, which equal moments
    // could not show.
    seed(1, 2);
    const float g = rdev::Random_Gamma(1.0f, true);
    seed(1, 2);
    EXPECT_EQ(g, rdev::Random_Exponential());
    seed(1, 2);
    const float c = rdev::Random_Chi_Square(2, true);
    seed(1, 2);
    EXPECT_EQ(c, 2.0f * rdev::Random_Exponential());
    // Swapping the two shapes mirrors the deviate about one half, and the results agree to the
    // last bit for each of the hundred seeds.
    for (int i = 0; i < 100; ++i) {
        seed(3, i);
        const float b = rdev::Random_Beta(0.7f, 3.0f, true);
        seed(3, i);
        EXPECT_EQ(b, 1.0f - rdev::Random_Beta(3.0f, 0.7f, true));
    }
    // a shape far below 1 puts mass exactly at the end
    seed();
    int ones = 0, zeros = 0;
    for (int i = 0; i < 1000; ++i) {
        const float x = rdev::Random_Beta(5.0f, 0.001f, i == 0);
        ASSERT_TRUE(x >= 0.0f && x <= 1.0f);
        ones += x == 1.0f;
        zeros += rdev::Random_Beta(0.001f, 5.0f, true) == 0.0f;
    }
    EXPECT_GT(ones, 0);
    EXPECT_GT(zeros, 0);
}

TEST(ContinuousDeviates, MultinormalMomentsAndRefusals) {
    const int n = 3;
    const std::vector<float> h{1.0f, -2.0f, 0.5f};
    // lower triangle by rows: (1,1) (2,1) (2,2) (3,1) (3,2) (3,3)
    const std::vector<float> d{4.0f, 1.2f, 2.0f, -0.8f, 0.5f, 1.5f};
    const double cov[3][3] = {{4.0, 1.2, -0.8}, {1.2, 2.0, 0.5}, {-0.8, 0.5, 1.5}};
    // f holds the triangular factor in packed form, n * (n + 1) / 2 = 6 values for n = 3.
    std::vector<float> f(6), x(3);
    int ier = -1;
    seed();
    double sx[3] = {}, sxx[3][3] = {};
    for (int k = 0; k < draws; ++k) {
        // Only the first call factors d; the later ones read the factor back from f, so the caller
        // must leave f alone between them.
        rdev::Random_Multinormal(n, h, d, f, k == 0, x, ier);
        ASSERT_EQ(ier, 0);
        for (int i = 0; i < 3; ++i) {
            sx[i] += x[i];
            for (int j = 0; j < 3; ++j)
                sxx[i][j] += (x[i] - h[i]) * (x[j] - h[j]);
        }
    }
    // The first column of the factor follows from the first column of d: sqrt(4) = 2, 1.2 / 2 =
    // 0.6 and -0.8 / 2 = -0.4.
    EXPECT_NEAR(f[0], 2.0f, 1e-6f); // the factor, by columns: L(1,1) L(2,1) L(3,1) ...
    EXPECT_NEAR(f[1], 0.6f, 1e-6f);
    EXPECT_NEAR(f[2], -0.4f, 1e-6f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(sx[i] / draws, h[i], 4 * std::sqrt(cov[i][i] / draws));
        for (int j = 0; j < 3; ++j) {
            // The standard error of a sample covariance of normal deviates. For the pair (0, 1) it
            // is sqrt((4 * 2 + 1.2 * 1.2) / 100000), about 0.0097.
            const double se = std::sqrt((cov[i][i] * cov[j][j] + cov[i][j] * cov[i][j]) / draws);
            EXPECT_NEAR(sxx[i][j] / draws, cov[i][j], 4 * se) << i << j;
        }
    }

    // semidefinite and indefinite covariances: ier = 1, x zeroed, no division by zero
    for (std::vector<float> bad : {std::vector<float>{1, 1, 1}, {1, 2, 1}, {0, 0, 1}}) {
        // The three matrices fail at different pivots: the second becomes 1 - 1 = 0, the second
        // becomes 1 - 4 = -3, and the first is 0 from the start. The 9s in x2 show that a refusal
        // overwrites the vector with zeros.
        std::vector<float> f2(3), x2{9.0f, 9.0f};
        rdev::Random_Multinormal(2, std::vector<float>{1, 2}, bad, f2, true, x2, ier);
        EXPECT_EQ(ier, 1);
        EXPECT_EQ(x2, (std::vector<float>{0, 0}));
        for (float v : f2)
            EXPECT_TRUE(std::isfinite(v));
    }
    rdev::Random_Multinormal(0, h, d, f, true, x, ier);
    EXPECT_TRUE(rdev::ERR_Random);
    EXPECT_EQ(rdev::ERR_Random_Mess, "Size Of Vector Is Non Positive");
    // One entry fewer than the 6 that the factor needs for n = 3.
    std::vector<float> short_f(5);
    rdev::Random_Multinormal(3, h, d, short_f, true, x, ier);
    EXPECT_TRUE(rdev::ERR_Random);
    EXPECT_EQ(ier, 1);
}

TEST(ContinuousDeviates, RefusedCallsSetTheFlagAndReturnZero) {
    struct Case {
        std::function<float()> call;
        const char *message;
    };
    // Several entries sit right on a limit. Shape 1 belongs to neither Random_Gamma_Large nor
    // Random_Gamma_Small, and k = 10 is refused by random_von_Mises although 9.9 is accepted. The
    // casts to float let the negative binomial share the one call type.
    const std::vector<Case> cases{
        {[] { return rdev::Random_Gamma(0.0f, true); }, "Shape Parameter Value Must Be Positive"},
        {[] { return rdev::Random_Gamma_Large(1.0f, true); },
         "Impermissible Shape Parameter Value"},
        {[] { return rdev::Random_Gamma_Small(1.0f, true); },
         "Shape Parameter Value Outside Permitted Range"},
        {[] { return rdev::Random_Gamma_Small(-0.5f, true); },
         "Shape Parameter Value Outside Permitted Range"},
        {[] { return rdev::Random_Gamma_Small(1e-39f, true); }, "Shape Parameter Value Too Small"},
        {[] { return rdev::Random_Chi_Square(0, true); }, "Shape Parameter Value Must Be Positive"},
        {[] { return rdev::Random_Beta(0.0f, 1.0f, true); },
         "Impermissible Shape Parameter Value(s)"},
        {[] { return rdev::Random_Beta(1.0f, -1.0f, true); },
         "Impermissible Shape Parameter Value(s)"},
        {[] { return rdev::Random_Student_T(0); }, "Impermissible Degrees Of Freedom"},
        {[] { return rdev::Random_Inverse_Gaussian(-1.0f, 1.0f, true); },
         "Impermissible Distribution Parameter Values"},
        {[] { return rdev::Random_Inverse_Gaussian(1.0f, 0.0f, true); },
         "Impermissible Distribution Parameter Values"},
        {[] { return rdev::Random_Inverse_Gaussian(1e19f, 1.0f, true); },
         "The Ratio H:B Is Too Small"},
        {[] { return rdev::Random_Inverse_Gaussian(0.0f, 1e-5f, true); },
         "The Value Of B Is Too Small"},
        // the bound of the ratio-of-uniforms box overflows: refused, not an endless loop
        {[] { return rdev::Random_Inverse_Gaussian(1e18f, 1e15f, true); },
         "The Value Of H Is Too Large"},
        {[] { return rdev::Random_Inverse_Gaussian(5.0f, 1e25f, true); },
         "The Value Of H Is Too Large"},
        {[] { return rdev::random_von_Mises(-1.0f, true); },
         "Error in argument k for random_von_Mises"},
        {[] { return rdev::random_von_Mises(10.0f, true); },
         "Error in argument k for random_von_Mises"},
        {[] { return float(rdev::Random_Negative_Binomial(0.0f, 0.5f)); },
         "impermissible distribution parameter values"},
        {[] { return float(rdev::Random_Negative_Binomial(2.0f, 1.0f)); },
         "impermissible distribution parameter values"},
        {[] { return float(rdev::Random_Negative_Binomial(100.0f, 0.6f)); },
         " P Is Too Large For This Value Of Sk"},
        {[] { return rdev::Random_Normal_By_Method(1); },
         "Method For Normal Deviates Must Be 2 Or 3"},
    };
    seed();
    for (const Case &c : cases) {
        // Without this reset a flag left by the previous case could stand in for the one this call
        // has to set.
        rdev::init_err_random();
        EXPECT_EQ(c.call(), 0.0f) << c.message;
        EXPECT_TRUE(rdev::ERR_Random) << c.message;
        EXPECT_EQ(rdev::ERR_Random_Mess, c.message);
    }
    // the next accepted call clears the pair
    rdev::Random_Gamma(2.0f, true);
    EXPECT_FALSE(rdev::ERR_Random);
    EXPECT_EQ(rdev::ERR_Random_Mess, "");
    rdev::random_von_Mises(9.9f, true);
    EXPECT_FALSE(rdev::ERR_Random);
}

TEST(LogGamma, AgreesWithTheLibraryAndHasInfinitePoles) {
    // std::lgamma returns the logarithm of the absolute value, so Log_Gamma must do the same
    // between the negative integers, where gamma changes sign. The tolerance is absolute up to 1
    // and relative above it: at 1e5, where the result is about 1.05e6, it is about 1e-7.
    for (double x : {1e-6, 0.1,   0.5, 1.0,  1.5,  2.0,    3.7,  9.99, 10.0, 10.5,
                     55.5, 170.2, 1e5, -0.5, -0.1, -0.999, -2.5, -2.2, -7.3, -30.25})
        EXPECT_NEAR(rdev::Log_Gamma(x), std::lgamma(x),
                    1e-13 * std::max(1.0, std::fabs(std::lgamma(x))))
            << x;
    // The function is zero at 1 and 2, so the bound here is absolute and much tighter.
    EXPECT_NEAR(rdev::Log_Gamma(1.0), 0.0, 1e-15);
    EXPECT_NEAR(rdev::Log_Gamma(2.0), 0.0, 1e-15);
    for (double x : {0.0, -1.0, -2.0, -3.0, -40.0})
        EXPECT_EQ(rdev::Log_Gamma(x), HUGE_VAL) << x;
}

TEST(DiscreteDeviates, MomentsMatchTheDistributions) {
    seed();
    // A Poisson deviate has mean and variance m. These means lie below 30, where the draw follows
    // the distribution itself and no approximation.
    for (float m : {0.7f, 5.0f, 29.9f})
        expect_moments(
            "Poisson " + std::to_string(m), [m] { return rdev::Random_Poisson(m); }, m, m);
    expect_moments(
        "Poisson product", [] { return rdev::Random_Poisson_Product(12.0f); }, 12, 12);

    // the normal approximations, against the exact moments of what they draw
    auto sqrt_form = [](double m) {
        return rounded_normal_moments(
            [m](double y) { return 2 * (std::sqrt(std::max(y + 0.33, 0.0)) - std::sqrt(m)); },
            m + 30 * std::sqrt(m) + 50);
    };
    // Here the count is m + sqrt(m) * z, rounded and clipped at zero, so the inverse is the usual
    // standard score.
    auto linear_form = [](double m) {
        return rounded_normal_moments([m](double y) { return (y - m) / std::sqrt(m); },
                                      m + 30 * std::sqrt(m) + 50);
    };
    for (float m : {30.0f, 50.0f, 87.0f, 300.0f}) {
        const auto [mu, var] = sqrt_form(m);
        expect_moments(
            "Poisson " + std::to_string(m), [m] { return rdev::Random_Poisson(m); }, mu, var);
    }
    for (float m : {500.0f, 2500.5f}) {
        const auto [mu, var] = linear_form(m);
        expect_moments(
            "Poisson " + std::to_string(m), [m] { return rdev::Random_Poisson(m); }, mu, var);
    }
    // The last argument picks the form, 0 for the linear and 1 for the square root one. Both
    // methods must give the same moments for the same form.
    for (int method : {2, 3}) {
        const auto [mu0, var0] = linear_form(60);
        expect_moments(
            "Poisson normal 0", [method] { return rdev::Random_Poisson_Normal(60, method, 0); },
            mu0, var0);
        const auto [mu1, var1] = sqrt_form(60);
        expect_moments(
            "Poisson normal 1", [method] { return rdev::Random_Poisson_Normal(60, method, 1); },
            mu1, var1);
    }

    // The mean is n * p and the variance n * p * (1 - p); for n = 100 and p = 0.3 they are 30 and
    // 21. The cases put p on both sides of one half.
    for (const auto &pair_ :
         {std::pair{100, 0.3f}, {101, 0.3f}, {20, 0.9f}, {1000, 0.7f}, {5000, 0.45f}, {3, 0.5f}}) {
        // Named copies: lambdas capture variables, not structured bindings.
        const auto n = pair_.first;
        const auto p = pair_.second;
        bool first = true;
        expect_moments(
            "binomial " + std::to_string(n) + "," + std::to_string(p),
            [&] { return rdev::Random_Binomial(n, p, std::exchange(first, false)); }, n * double(p),
            n * double(p) * (1 - double(p)));
    }
    for (const auto &pair_ : {std::pair{40, 0.35f}, {7, 0.9f}, {300, 0.02f}}) {
        // Named copies: lambdas capture variables, not structured bindings.
        const auto n = pair_.first;
        const auto p = pair_.second;
        bool first = true;
        expect_moments(
            "binomial mode " + std::to_string(n) + "," + std::to_string(p),
            [&] { return rdev::Random_Binomial_Mode(n, p, std::exchange(first, false)); },
            n * double(p), n * double(p) * (1 - double(p)));
    }
    // sk need not be an integer. The mean is sk * p / (1 - p) and the variance has a second factor
    // 1 - p below the line: sk = 2.5 and p = 0.8 give 10 and 50.
    for (const auto &pair_ : {std::pair{2.5f, 0.8f}, {3.3f, 0.4f}, {0.6f, 0.05f}}) {
        // Named copies: lambdas capture variables, not structured bindings.
        const auto sk = pair_.first;
        const auto p = pair_.second;
        expect_moments(
            "negative binomial " + std::to_string(sk) + "," + std::to_string(p),
            [sk, p] { return rdev::Random_Negative_Binomial(sk, p); }, sk * double(p) / (1 - p),
            sk * double(p) / ((1 - p) * (1 - p)));
        EXPECT_FALSE(rdev::ERR_Random);
    }
}

// ln of the exact binomial pmf, in double.
double log_binomial_pmf(int n, double p, int r) {
    // The factorials are taken as logarithms because they would overflow a double at the n used
    // here, up to 5000. log1p keeps ln(1 - p) accurate for small p.
    return std::lgamma(n + 1.0) - std::lgamma(r + 1.0) - std::lgamma(n - r + 1.0) +
           r * std::log(p) + (n - r) * std::log1p(-p);
}

TEST(DiscreteDeviates, BtpeFinalBoundIsTheLogRatioOfThePmf) {
    // the band far from the mode, where the squeeze leaves the decision to this bound
    struct Case {
        int n;
        float p;
        int m, ix;
    };
    for (const Case &c : {Case{200, 0.5f, 100, 125},
                          {200, 0.5f, 100, 72},
                          {1000, 0.35f, 350, 400},
                          {1000, 0.35f, 350, 290},
                          {5000, 0.1f, 500, 560},
                          {400, 0.25f, 100, 65}}) {
        const float q = 1.0f - c.p;
        // The logarithm of the probability at ix over that at the mode m. For n = 200, p = 0.5 and
        // ix = 125 it is about -6.3.
        const double want = log_binomial_pmf(c.n, c.p, c.ix) - log_binomial_pmf(c.n, c.p, c.m);
        EXPECT_NEAR(rdev::detail::btpe_log_ratio(c.n, c.m, c.ix, c.p, q, c.m + 0.5f), want, 1e-4)
            << c.n << " " << c.p << " " << c.ix;
    }
}

TEST(DiscreteDeviates, BinomialCountsFollowTheExactPmf) {
    // chi-square of the histogram against the exact probabilities, tails pooled
    // into the end classes; inversion and BTPE (with its far band) both covered
    seed(31, 41);
    constexpr int nd = 400000;
    for (const auto &pair_ : {std::pair{1000, 0.35f}, {5000, 0.6f}, {60, 0.3f}}) {
        // Named copies: lambdas capture variables, not structured bindings.
        const auto n = pair_.first;
        const auto p = pair_.second;
        std::vector<double> count(n + 1, 0.0);
        bool first = true;
        for (int i = 0; i < nd; ++i) {
            const int k = rdev::Random_Binomial(n, p, std::exchange(first, false));
            // Also protects the next line, which uses k as an index.
            ASSERT_TRUE(k >= 0 && k <= n);
            count[k] += 1;
        }
        std::vector<double> pmf(n + 1);
        for (int k = 0; k <= n; ++k)
            pmf[k] = std::exp(log_binomial_pmf(n, p, k));
        int lo = 0, hi = n;
        double plo = 0, phi_ = 0, clo = 0, chi = 0;
        // Classes are pooled from the low end until one more brings the expected count to 20,
        // since chi-square is unreliable for classes with few expected counts. lo must move only
        // after both sums have read it, so the step stands in the second statement.
        while (nd * (plo + pmf[lo]) < 20) {
            plo += pmf[lo];
            clo += count[lo++];
        }
        while (nd * (phi_ + pmf[hi]) < 20) {
            phi_ += pmf[hi];
            chi += count[hi--];
        }
        // The loops stop before the class that reaches 20, so that class is added here. The low
        // end class then covers 0 to lo and the high one hi to n, and the sum over single classes
        // runs strictly between them.
        plo += pmf[lo];
        clo += count[lo];
        phi_ += pmf[hi];
        chi += count[hi];
        double x2 =
            std::pow(clo - nd * plo, 2) / (nd * plo) + std::pow(chi - nd * phi_, 2) / (nd * phi_);
        for (int k = lo + 1; k < hi; ++k)
            x2 += std::pow(count[k] - nd * pmf[k], 2) / (nd * pmf[k]);
        // There are hi - lo + 1 classes, and the fixed total takes away one degree of freedom.
        // Chi-square has mean dof and variance 2 * dof, so the limit is five standard deviations
        // above the mean: for dof = 25 about 60.
        const double dof = hi - lo;
        EXPECT_LT(x2, dof + 5 * std::sqrt(2 * dof)) << n << " " << p << " classes " << dof + 1;
    }
}

TEST(DiscreteDeviates, MethodsChosenByTheMean) {
    for (int i = 0; i < 200; ++i) {
        // Every pair starts from the same seed, so equal counts show which routine and which
        // arguments Random_Poisson chose for the mean. The second seed number only keeps the pairs
        // apart.
        seed(i, 1);
        const int a = rdev::Random_Poisson(29.9f);
        seed(i, 1);
        EXPECT_EQ(a, rdev::Random_Poisson_Product(29.9f));
        seed(i, 2);
        const int b = rdev::Random_Poisson(30.0f);
        seed(i, 2);
        EXPECT_EQ(b, rdev::Random_Poisson_Normal(30.0f, 2, 1));
        seed(i, 3);
        const int c = rdev::Random_Poisson(87.0f);
        seed(i, 3);
        EXPECT_EQ(c, rdev::Random_Poisson_Normal(87.0f, 3, 1));
        seed(i, 4);
        const int d = rdev::Random_Poisson(500.0f);
        seed(i, 4);
        EXPECT_EQ(d, rdev::Random_Poisson_Normal(500.0f, 2, 0));
        // a mean above 0.7 is drawn as n - count of the complement
        seed(i, 5);
        const int e = rdev::Random_Binomial(50, 0.7f, true);
        seed(i, 5);
        EXPECT_EQ(e, 50 - rdev::Random_Binomial(50, 0.3f, true));
    }
    EXPECT_EQ(rdev::Random_Poisson(-2.7f), 0);
    EXPECT_EQ(rdev::Random_Poisson_Product(-2.7f), 0);
    EXPECT_EQ(rdev::Random_Poisson_Normal(-2.7f, 2, 0), 0);
    // A form other than 0 or 1 gives 0, as a negative mean does.
    EXPECT_EQ(rdev::Random_Poisson_Normal(40.0f, 2, 2), 0);
    EXPECT_GE(rdev::Random_Poisson_Product(2000.0f), 0); // exp(-mean) underflows: still ends
}

TEST(DiscreteDeviates, KeptSetUpAndEndlessSearches) {
    seed();
    rdev::Random_Binomial(20, 0.3f, true);
    double s = 0;
    for (int i = 0; i < draws; ++i)
        s += rdev::Random_Binomial(500, 0.9f, false); // drawn from (20, 0.3)
    // The kept set-up decides: 20 * 0.3 = 6 is the mean and 4.2 the variance, whereas 500 and 0.9
    // would have given 450.
    EXPECT_NEAR(s / draws, 6.0, 4 * std::sqrt(4.2 / draws));

    // probabilities that never add up: the search ends at the mode
    EXPECT_EQ(rdev::Random_Binomial_Mode(10, std::nanf(""), true), 0);
    EXPECT_EQ(rdev::Random_Binomial_Mode(10, 1.0f, true), 10);
    EXPECT_EQ(rdev::Random_Binomial_Mode(10, 0.0f, true), 0);

    // C(10, 3) * 0.3^3 * 0.7^7 = 120 * 0.027 * 0.0823543, which is about 0.26683.
    EXPECT_NEAR(rdev::Binomial_Probability(10, 0.3f, 3), 0.266827932, 2e-6);
    EXPECT_NEAR(rdev::Binomial_Probability(10, 0.0f, 0), 1.0, 1e-7);
    // More successes than trials have probability zero, not an error.
    EXPECT_EQ(rdev::Binomial_Probability(10, 0.3f, 11), 0.0f);
}

TEST(DiscreteDeviates, RandomOrderIsAPermutation) {
    // The old content and length do not matter: the vector is resized to the requested count, down
    // to empty for 0.
    std::vector<int> order{5, 5};
    rdev::Random_Order(order, 1);
    EXPECT_EQ(order, std::vector<int>{1});
    rdev::Random_Order(order, 0);
    EXPECT_TRUE(order.empty());
    seed();
    std::vector<double> pos1(20, 0);
    for (int k = 0; k < 20000; ++k) {
        rdev::Random_Order(order, 20);
        std::vector<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        std::vector<int> want(20);
        std::iota(want.begin(), want.end(), 1);
        ASSERT_EQ(sorted, want);
        // The values run from 1 to 20, so value v is counted in slot v - 1.
        pos1[order[0] - 1] += 1;
    }
    for (double c : pos1) // every value comes first equally often
        EXPECT_NEAR(c / 20000, 0.05, 4 * std::sqrt(0.05 * 0.95 / 20000));
    seed(4, 4);
    rdev::Random_Order(order, 30);
    const auto a = order;
    seed(4, 4);
    rdev::Random_Order(order, 30);
    EXPECT_EQ(order, a);
}

TEST(SetRandomSeeds, ReadsEchoesAndSeeds) {
    const std::string in = testing::TempDir() + "lkrn_seeds_in.txt";
    const std::string out = testing::TempDir() + "lkrn_seeds_out.txt";
    ASSERT_EQ(rt::open_unit(31, in, {rt::Status::Replace, rt::Action::Write}), 0);
    rt::write_record(31, "  12345, -678");
    rt::close_unit(31);
    ASSERT_EQ(rt::open_unit(31, in, {rt::Status::Old, rt::Action::Read}), 0);
    ASSERT_EQ(rt::open_unit(32, out, {rt::Status::Replace, rt::Action::Write}), 0);
    // Starting from the default seed makes the later check meaningful: the first number of seed
    // (12345, -678) can then only come from the pair read from the file.
    rdev::random_seed(rdev::Random_Default_Seed);
    rdev::Random_Gamma(-1.0f, true); // a stale refusal is cleared by the next good read
    testing::internal::CaptureStdout();
    rdev::Set_Random_Seeds(31, 32);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " Enter  2 integers for random no. seeds: \n");
    EXPECT_FALSE(rdev::ERR_Random);
    EXPECT_EQ(rdev::random_number(), std::ldexp(14103381.0f, -24)); // as seed (12345, -678)
    rt::close_unit(32);
    ASSERT_EQ(rt::open_unit(32, out, {rt::Status::Old, rt::Action::Read}), 0);
    std::string rec;
    ASSERT_EQ(rt::read_record(32, rec), 0);
    EXPECT_EQ(rec, " Random no. seeds:        12345        -678");
    rt::close_unit(32, false);

    // nothing left to read: the sequence goes on from where it was
    rdev::random_seed(rdev::Random_Default_Seed);
    // The single record was consumed above; this read confirms that the unit stands at its end
    // before the next call tries it.
    ASSERT_EQ(rt::read_record(31, rec), rt::IOSTAT_END);
    rdev::Set_Random_Seeds(31, 6);
    EXPECT_TRUE(rdev::ERR_Random);
    // This is the first number of the default sequence, so the failed read neither seeded the
    // source nor drew from it.
    EXPECT_EQ(rdev::random_number(), std::ldexp(3569393.0f, -24));
    rt::close_unit(31, false);
}
