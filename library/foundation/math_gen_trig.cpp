// Degree trigonometry, Bessel functions, the error function and the factorial.
#include "library/foundation/math_gen.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "library/foundation/math_gen_detail.h"

namespace lkrn_math_general {

namespace {

constexpr double to_rad = 0.017453292519943295;
constexpr double to_deg = 57.29577951308232;

// The direct functions of both kinds go through the double routine and round
// once, so that cosd_sp(90) is the single value of cos(pi/2) in double.
template <class T> T cosd_of(T x) {
    // 90 becomes the double nearest pi/2, whose cosine is about 6E-17, so a right angle does not
    // give an exact 0.
    return static_cast<T>(std::cos(static_cast<double>(x) * to_rad));
}
template <class T> T sind_of(T x) {
    return static_cast<T>(std::sin(static_cast<double>(x) * to_rad));
}
template <class T> T tand_of(T x) {
    return static_cast<T>(std::tan(static_cast<double>(x) * to_rad));
}

// The inverse functions take the arc function of the argument's own kind.
template <class T> T deg(T radians) {
    return static_cast<T>(static_cast<double>(radians) * to_deg);
}
template <class T> T acosd_of(T x) {
    // An argument outside [-1, 1], for example through rounding, gets the end value instead of
    // NaN: 1.0000001 gives 0, -1.0000001 gives 180. A NaN fails the comparison and stays NaN
    // through std::acos.
    if (std::abs(x) > T(1))
        return x > T(0) ? T(0) : T(180);
    return deg(std::acos(x));
}
template <class T> T asind_of(T x) {
    if (std::abs(x) > T(1))
        return x > T(0) ? T(90) : T(-90);
    return deg(std::asin(x));
}
template <class T> T atand_of(T x) {
    return deg(std::atan(x));
}
template <class T> T atan2d_of(T y, T x) {
    return deg(std::atan2(y, x));
}

// Polynomial c0 + c1 y + ... by Horner, in double.
template <std::size_t N> double poly(const double (&c)[N], double y) {
    double r = c[N - 1];
    for (std::size_t k = N - 1; k-- > 0;)
        r = r * y + c[k];
    return r;
}

// Coefficients stand lowest power first, as poly expects. These two serve J0 below 8 in the
// variable x*x; at 0 the leading terms make the ratio 1 to about 3E-9.
constexpr double j0_n[] = {57568490574.0, -13362590354.0, 651619640.7,
                           -11214424.18,  77392.33017,    -184.9052456};
constexpr double j0_d[] = {57568490411.0, 1029532985.0, 9494680.718, 59272.64853, 267.8532712, 1.0};
constexpr double j0_p[] = {1.0, -0.001098628627, 2.734510407E-5, -2.073370639E-6, 2.093887211E-7};
constexpr double j0_q[] = {-0.01562499995, 0.0001430488765, -6.911147651E-6, 7.621095161E-7,
                           -9.34945152E-8};
constexpr double j1_n[] = {72362614232.0, -7895059235.0, 242396853.1,
                           -2972611.439,  15704.4826,    -30.16036606};
constexpr double j1_d[] = {144725228442.0, 2300535178.0, 18583304.74,
                           99447.43394,    376.9991397,  1.0};
constexpr double j1_p[] = {1.0, 0.00183105, -3.516396496E-5, 2.457520174E-6, -2.40337019E-7};
constexpr double j1_q[] = {0.04687499995, -0.0002002690873, 8.449199096E-6, -8.8228987E-7,
                           1.05787412E-7};

// Three fits for erf, each tied to its own variable: x*x up to 0.5, |x| up to 4, and 1/(x*x) above
// that.
constexpr double erf_n1[] = {1.128379167095513, 0.0479137145607681, 0.0323076579225834,
                             -0.00133733772997339, 7.7105849500132E-5};
constexpr double erf_d1[] = {1.0, 0.375795757275549, 0.0538971687740286, 0.00301048631703895};
constexpr double erf_n2[] = {300.459261020162,  451.918953711873,    339.320816734344,
                             152.98928504694,   43.1622272220567,    7.21175825088309,
                             0.564195517478974, -1.36864857382717E-7};
constexpr double erf_d2[] = {300.459260956983, 790.950925327898, 931.35409485061,  638.980264465631,
                             277.585444743988, 77.0001529352295, 12.7827273196294, 1.0};
constexpr double erf_n3[] = {0.282094791773523, 4.6580782871847, 21.3688200555087, 26.2370141675169,
                             2.10144126479064};
constexpr double erf_d3[] = {1.0, 18.0124575948747, 99.0191814623914, 187.11481179959,
                             94.153775055546};

// An absolute threshold: below it J0 and J1 return their value at 0, and both rtan routines take x
// as 0 whatever the size of y.
constexpr float small_arg = 1.0E-5f;

// Asymptotic form shared by J0 and J1 (phase shift, P and Q differ).
template <std::size_t N>
float bessel_asymptotic(float ax, float shift, const double (&p)[N], const double (&q)[N]) {
    // Callers pass an ax of 8 or more, so z and y stay at or below 1, the range in which the short
    // P and Q polynomials are used.
    const float z = 8.0f / ax;
    const float y = z * z;
    const float xx = ax - shift;
    const float s = std::sin(xx);
    const float c = std::cos(xx);
    const double pp = poly(p, y);
    const double qq = poly(q, y);
    const float root = std::sqrt(0.6366197f / ax);
    return static_cast<float>(
        static_cast<double>(root) *
        (static_cast<double>(c) * pp - static_cast<double>(z) * static_cast<double>(s) * qq));
}

} // namespace

float acosd_sp(float x) {
    return acosd_of(x);
}
double acosd_dp(double x) {
    return acosd_of(x);
}
float asind_sp(float x) {
    return asind_of(x);
}
double asind_dp(double x) {
    return asind_of(x);
}
float atan2d_sp(float y, float x) {
    return atan2d_of(y, x);
}
double atan2d_dp(double y, double x) {
    return atan2d_of(y, x);
}
float atand_sp(float x) {
    return atand_of(x);
}
double atand_dp(double x) {
    return atand_of(x);
}
float cosd_sp(float x) {
    return cosd_of(x);
}
double cosd_dp(double x) {
    return cosd_of(x);
}
float sind_sp(float x) {
    return sind_of(x);
}
double sind_dp(double x) {
    return sind_of(x);
}
float tand_sp(float x) {
    return tand_of(x);
}
double tand_dp(double x) {
    return tand_of(x);
}

// Divides the smaller magnitude by the larger, so the quotient stays within 1, and restores the
// quadrant afterwards. For y = -1, x = -1: t = pi/4, base = 3pi/4, and the result is -3pi/4, or
// -135 with deg.
double rtan_dp(double y, double x, std::optional<std::string> deg) {
    constexpr double half_pi = 1.5707963267948966;
    constexpr double pi = 3.141592653589793;
    const double ax = std::abs(x);
    const double ay = std::abs(y);
    const double thr = static_cast<double>(small_arg);
    double base;
    if (ax < thr) {
        if (ay < thr)
            return 0.0;
        base = half_pi;
    } else {
        const double t = ax > ay ? std::atan(ay / ax) : half_pi - std::atan(ax / ay);
        base = x < 0.0 ? pi - t : t;
    }
    // A y of 0 counts as the upper half, negative zero included, so a negative x with y = 0 gives
    // +pi.
    double angle = y < 0.0 ? -base : base;
    // Only the presence of deg matters; even an empty string selects degrees.
    if (deg)
        angle *= to_deg;
    return angle;
}

// Follows the steps of rtan_dp, but rounds each intermediate angle to float and uses float values
// of pi, so the last digits can differ from rtan_dp rounded once.
float rtan_sp(float y, float x, std::optional<std::string> deg) {
    constexpr float half_pi = 1.5707964f;
    constexpr float pi = 3.1415927f;
    const double ax = std::abs(static_cast<double>(x));
    const double ay = std::abs(static_cast<double>(y));
    const double thr = static_cast<double>(small_arg);
    float base;
    if (ax < thr) {
        if (ay < thr)
            return 0.0f;
        base = half_pi;
    } else {
        float t;
        if (ax > ay) {
            t = static_cast<float>(std::atan(ay / ax));
        } else {
            const float u = static_cast<float>(std::atan(ax / ay));
            t = static_cast<float>(static_cast<double>(half_pi) - static_cast<double>(u));
        }
        base = x < 0.0f ? static_cast<float>(static_cast<double>(pi) - static_cast<double>(t)) : t;
    }
    float angle = y < 0.0f ? -base : base;
    if (deg)
        angle = static_cast<float>(static_cast<double>(angle) * to_deg);
    return angle;
}

// J0 is even, so only ax or x*x enters and no sign has to be restored.
float bessj0(float x) {
    const float ax = std::abs(x);
    if (ax < small_arg)
        return 1.0f;
    if (ax < 8.0f) {
        const double y = static_cast<double>(x * x);
        return static_cast<float>(poly(j0_n, y) / poly(j0_d, y));
    }
    return bessel_asymptotic(ax, 0.7853982f, j0_p, j0_q);
}

float bessj1(float x) {
    const float ax = std::abs(x);
    if (ax < small_arg)
        return 0.0f;
    if (ax < 8.0f) {
        const double y = static_cast<double>(x * x);
        // The factor x carries the sign here; the asymptotic branch works on ax and has to put it
        // back.
        return static_cast<float>(static_cast<double>(x) * poly(j1_n, y) / poly(j1_d, y));
    }
    const float r = bessel_asymptotic(ax, 2.3561945f, j1_p, j1_q);
    return x < 0.0f ? -r : r;
}

float bessj(int n, float x) {
    if (n < 0) {
        // J(-n) = (-1)^n J(n); the order is widened so that INT_MIN has a magnitude.
        const std::int64_t m = -static_cast<std::int64_t>(n);
        // The order is capped for the call, while the sign below uses the uncapped m: for INT_MIN,
        // m is 2147483648, which is even.
        const float r = bessj(static_cast<int>(std::min<std::int64_t>(m, INT32_MAX)), x);
        return (m % 2 != 0) ? -r : r;
    }
    if (n == 0)
        return bessj0(x);
    if (n == 1)
        return bessj1(x);
    const float ax = std::abs(x);
    if (ax == 0.0f)
        return 0.0f;
    const float q = 2.0f / ax;
    float result;
    // Upward recurrence J(j+1) = (2j/x) J(j) - J(j-1), used only for ax > n because rounding
    // errors grow quickly once the order exceeds the argument. For n = 3 the loop runs twice,
    // giving J2 and then J3.
    if (ax > static_cast<float>(n)) {
        float p = bessj0(ax);
        float c = bessj1(ax);
        for (int j = 1; j < n; ++j) {
            const float t = (q * c) * static_cast<float>(j) - p;
            p = c;
            c = t;
        }
        result = c;
    } else {
        // Downward recurrence from an order well above n, with arbitrary start values that are
        // scaled out at the end. For n = 10 it starts at 10 + sqrt(400) = 30.
        std::int64_t m = n + static_cast<std::int64_t>(std::sqrt(40.0f * static_cast<float>(n)));
        // m must be even: on starts false and flips each step, so s collects c only when c holds
        // an even order, ending with order 0 at j = 1.
        m &= ~std::int64_t{1};
        float c = 1.0f, p = 0.0f, s = 0.0f, r = 0.0f;
        bool on = false;
        for (std::int64_t j = m; j >= 1; --j) {
            const float t = (q * c) * static_cast<float>(j) - p;
            p = c;
            c = t;
            // All four running values shrink by the same factor, so the ratio r/s is unchanged
            // while the growth is held down.
            if (std::abs(c) > 1.0E10f) {
                c *= 1.0E-10f;
                p *= 1.0E-10f;
                r *= 1.0E-10f;
                s *= 1.0E-10f;
            }
            if (on)
                s += c;
            on = !on;
            // After the shift p holds order j and c order j - 1, so at j = n the wanted unscaled
            // value is in p.
            if (j == n)
                r = p;
        }
        // The identity J0 + 2 (J2 + J4 + ...) = 1 fixes the scale; doubling s counts order 0
        // twice, so c is taken off once.
        s = 2.0f * s - c;
        result = r / s;
    }
    return (x < 0.0f && (n % 2) != 0) ? -result : result;
}

float erf(float x) {
    const float ax = std::abs(x);
    // Near 0 erf is computed directly, since 1 minus a complement close to 1 would lose digits;
    // the factor x supplies the sign.
    if (ax <= 0.5f) {
        const float t = x * x;
        const float num = static_cast<float>(poly(erf_n1, static_cast<double>(t)));
        const float den = static_cast<float>(poly(erf_d1, static_cast<double>(t)));
        return x * (num / den);
    }
    float c;
    if (ax <= 4.0f) {
        // The exponent is (-x) * x, the negative square for either sign of x. c is the complement
        // 1 - erf(|x|), turned back into erf after the branches.
        const float e = std::exp(-x * x);
        const float num = static_cast<float>(poly(erf_n2, static_cast<double>(ax)));
        const float den = static_cast<float>(poly(erf_d2, static_cast<double>(ax)));
        c = e * num / den;
    } else if (ax < 5.8f) {
        const float t = x * x;
        const float e = std::exp(-t);
        const float z = 1.0f / t;
        const float num = static_cast<float>(poly(erf_n3, static_cast<double>(z)));
        const float den = static_cast<float>(poly(erf_d3, static_cast<double>(z)));
        const float r = num / (t * den);
        c = e * (0.5641896f - r) / ax;
    } else {
        return x < 0.0f ? -1.0f : 1.0f;
    }
    const float r = 1.0f - c;
    return x < 0.0f ? -r : r;
}

int factorial(int n) {
    // The magnitude is used, so factorial(-5) is 120; widening first keeps the absolute value of
    // INT_MIN defined.
    const std::int64_t m = std::abs(static_cast<std::int64_t>(n));
    // 12! = 479001600 fits an int, 13! = 6227020800 does not. A result of 0 marks the error, since
    // a valid one is at least 1.
    if (m > 12) {
        detail::set_error(" factorial: the result does not fit a 32-bit integer");
        return 0;
    }
    int r = 1;
    for (int k = 2; k <= m; ++k)
        r *= k;
    return r;
}

} // namespace lkrn_math_general
