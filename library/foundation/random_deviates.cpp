// Continuous random deviates (normal, exponential, gamma, beta, Student, Cauchy and others) and the
// module error pair.
#include "library/foundation/random_deviates.h"

#include <cmath>
#include <limits>

#include "library/foundation/random_deviates_detail.h"
#include "library/runtime/error_pair.h"

namespace lkrn_random_deviates {

namespace detail {

void set_error(std::string_view message) {
    lkrn_error::set_error_pair(ERR_Random, ERR_Random_Mess, message);
}

// Cuts toward zero like a cast, -2.7 to -2, but also gives a defined result for NaN and
// out-of-range values, for which a plain cast is undefined behaviour.
int int_part(double x) {
    if (std::isnan(x))
        return 0;
    const double r = std::trunc(x);
    if (r >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (r <= std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

namespace {

// Kept set-up values; a routine called with first false before any set-up
// makes its own, so that no loop runs on zero parameters.
struct Gamma_Setup {
    // Separate flags let the set-ups for shapes above and below 1 live side by side. Once a set-up
    // exists, a call with first false ignores its own shape argument, so a changed shape needs
    // first true.
    bool large = false, small = false;
    float c_large = 0, b = 0;                             // shape > 1
    float c_small = 0, p = 0, uf = 0, inv_s = 0, clc = 0; // shape < 1
} gam;

struct Beta_Setup {
    bool ready = false, swapped = false;
    float g = 0, h = 0, r = 0, s = 0, delta = 0, beta = 0, gamma = 0;
} bet;

struct Student_Setup {
    int m = 0; // 0: none kept
    float e = 0, b = 0, c = 0, d = 0;
} stu;

struct Inverse_Gaussian_Setup {
    bool ready = false;
    float half = 0, c = 0, e = 0, f = 0;
} ig;

struct Von_Mises_Setup {
    bool ready = false;
    float k = 0;
    int nint = 0;
    float theta[21] = {};
    float weight[20] = {};
} vm;

} // namespace

float normal_by_method(int method) {
    if (method == 2) {
        float u1;
        do
            u1 = random_number();
        while (u1 <= 0.0f); // ln 0
        const float u2 = random_number();
        return std::sqrt(-2.0f * std::log(u1)) * std::cos(6.2831855f * u2);
    }
    if (method == 3) {
        for (;;) {
            const float u1 = random_number();
            const float u2 = random_number();
            if (u1 <= 0.0f)
                continue;
            // Ratio of uniforms: v is spread over +-0.8577639, and v/u1 is accepted when its
            // square is at most -4 ln u1.
            const float v = (2.0f * u2 - 1.0f) * 0.8577639f;
            if (-std::log(u1) >= 0.25f * v * v / (u1 * u1))
                return v / u1;
        }
    }
    return 0.0f;
}

} // namespace detail

// The routines that check parameters call this first, so afterwards the pair speaks for that call
// alone. Random_Normal, Random_Exponential, Random_Cauchy and Random_Weibull leave it untouched.
void init_err_random() {
    ERR_Random = false;
    ERR_Random_Mess.clear();
}

float Random_Normal() {
    constexpr float s = 0.449871f, t = -0.386595f, a = 0.19600f, b = 0.25472f;
    constexpr float r1 = 0.27597f, r2 = 0.27846f;
    for (;;) {
        const float u = random_number();
        float v = random_number();
        if (u <= 0.0f)
            continue; // v/u would be infinite
        v = 1.7156f * (v - 0.5f);
        const float x = u - s;
        const float y = std::fabs(v) - t;
        // q is a quadratic form that brackets the acceptance region, so the logarithm is needed
        // only between r1 and r2. With u = 0.5 and a raw v of 0.5, v becomes 0, q is about 0.027,
        // and 0 is returned at once.
        const float q = x * x + y * (a * y - b * x);
        if (q < r1)
            return v / u;
        if (q > r2)
            continue;
        if (v * v < -4.0f * u * u * std::log(u))
            return v / u;
    }
}

float Random_Normal_By_Method(int method) {
    init_err_random();
    if (method != 2 && method != 3) {
        detail::set_error("Method For Normal Deviates Must Be 2 Or 3");
        return 0.0f;
    }
    return detail::normal_by_method(method);
}

float Random_Exponential() {
    float u;
    do
        u = random_number();
    while (u <= 0.0f);
    return -std::log(u);
}

float Random_Gamma(float s, bool first) {
    init_err_random();
    if (s <= 0.0f) {
        detail::set_error("Shape Parameter Value Must Be Positive");
        return 0.0f;
    }
    if (s > 1.0f)
        return Random_Gamma_Large(s, first);
    if (s < 1.0f)
        return Random_Gamma_Small(s, first);
    return Random_Exponential();
}

float Random_Gamma_Large(float s, bool first) {
    init_err_random();
    if (s <= 1.0f) {
        detail::set_error("Impermissible Shape Parameter Value");
        return 0.0f;
    }
    auto &g = detail::gam;
    if (first || !g.large) {
        g.b = s - 1.0f;
        g.c_large = std::sqrt(3.0f * s - 0.75f);
        g.large = true;
    }
    for (;;) {
        const float u = random_number();
        // w is u(1 - u), at most 0.25; at 0 the division below would fail. u = 0.5 gives y = 0 and
        // x = s - 1, the mode, and z is then v * v.
        const float w = u - u * u;
        if (w <= 0.0f)
            continue;
        const float y = (u - 0.5f) * g.c_large / std::sqrt(w);
        const float x = g.b + y;
        if (x <= 0.0f)
            continue;
        const float v = random_number();
        const float z = 64.0f * w * w * w * v * v;
        if (z <= 0.0f || x - 2.0f * y * y > x * z)
            return x;
        if (std::log(z) < 2.0f * (g.b * std::log(x / g.b) - y))
            return x;
    }
}

float Random_Gamma_Small(float s, bool first) {
    init_err_random();
    if (s <= 0.0f || s >= 1.0f) {
        detail::set_error("Shape Parameter Value Outside Permitted Range");
        return 0.0f;
    }
    if (s < detail::tiny) {
        detail::set_error("Shape Parameter Value Too Small");
        return 0.0f;
    }
    auto &g = detail::gam;
    if (first || !g.small) {
        // The proposal has two pieces that meet at c = 1 - s: a power law below, an exponential
        // tail above. p is the chance of the lower piece, and uf the u below which x would fall
        // under detail::tiny and is returned as 0.
        g.c_small = 1.0f - s;
        g.p = g.c_small / (s * std::exp(-g.c_small) + g.c_small);
        g.uf = g.p * std::pow(detail::tiny / g.c_small, s);
        g.inv_s = 1.0f / s;
        g.clc = g.c_small * std::log(g.c_small);
        g.small = true;
    }
    const float c = g.c_small;
    for (;;) {
        float u;
        do
            u = random_number();
        while (u >= 1.0f);
        float x, w;
        if (u > g.p) {
            x = c - std::log((1.0f - u) / (1.0f - g.p));
            w = c * std::log(x) - g.clc;
        } else {
            if (u <= g.uf)
                return 0.0f;
            x = c * std::pow(u / g.p, g.inv_s);
            w = x;
        }
        const float v = random_number();
        // The exact rule is w < -ln v. Since 1 - v <= -ln v, the first part accepts without a
        // logarithm, and (1 + w) v >= 1 rules acceptance out; v = 0 is taken before log(v) is
        // reached.
        if (w < 1.0f - v || v <= 0.0f || ((1.0f + w) * v < 1.0f && w < -std::log(v)))
            return x;
    }
}

float Random_Chi_Square(int ndf, bool first) {
    init_err_random();
    // A chi-square deviate is twice a gamma deviate of shape ndf/2: ndf = 1 goes to the
    // small-shape routine with 0.5, ndf = 2 to the exponential. The kept set-up is the one
    // Random_Gamma uses, so mixed calls with different shapes need first true.
    const float s = 0.5f * static_cast<float>(ndf);
    if (s <= 0.0f) {
        detail::set_error("Shape Parameter Value Must Be Positive");
        return 0.0f;
    }
    if (s > 1.0f)
        return 2.0f * Random_Gamma_Large(s, first);
    if (s < 1.0f)
        return 2.0f * Random_Gamma_Small(s, first);
    return 2.0f * Random_Exponential();
}

float Random_Beta(float aa, float bb, bool first) {
    init_err_random();
    if (aa <= 0.0f || bb <= 0.0f) {
        detail::set_error("Impermissible Shape Parameter Value(s)");
        return 0.0f;
    }
    auto &k = detail::bet;
    if (first || !k.ready) {
        // The loop works with the larger parameter first, and the result is mirrored on return.
        // For aa = 2, bb = 3: swapped, g = 2, h = 3, r = 1.5, s = 5 and beta = sqrt(7/3), about
        // 1.53.
        k.swapped = bb > aa;
        k.g = std::min(aa, bb);
        k.h = std::max(aa, bb);
        k.r = k.h / k.g;
        k.s = aa + bb;
        if (k.g > 1.0f) {
            k.delta = 1.0f;
            k.beta = std::sqrt((2.0f * k.h * k.g - k.s) / (k.s - 2.0f));
        } else {
            k.beta = k.g;
            // delta is the u1 at which w = r exp(v) would reach the largest float; from there on x
            // is taken as 1 without computing w. For g > 1 delta is 1, so only a u1 of 1 or more
            // goes that way.
            k.delta = 1.0f / (1.0f + std::pow(k.h / (3.4028235e38f * k.g), k.g));
        }
        k.gamma = k.h + k.beta;
        k.ready = true;
    }
    float x;
    for (;;) {
        const float u1 = random_number();
        const float u2 = random_number();
        if (u1 < detail::tiny)
            continue;
        const float z = u1 * u1 * u2;
        if (z <= 0.0f)
            continue;
        if (u1 < k.delta) {
            const float v = std::log(u1 / (1.0f - u1)) / k.beta;
            const float w = k.r * std::exp(v);
            const float y = k.s * std::log((1.0f + k.r) / (1.0f + w)) - 1.3862944f + k.gamma * v;
            // Since ln z <= z - 1, this accepts without a logarithm; likewise z (1 - y) > 1
            // implies y < ln z and rejects.
            if (y >= z - 1.0f) {
                x = w / (1.0f + w);
                break;
            }
            if (z * (1.0f - y) > 1.0f)
                continue;
            if (std::log(z) <= y) {
                x = w / (1.0f + w);
                break;
            }
        } else {
            // With beta = g, y tends to s ln(1 + 1/r) - ln 4 for large w, so this is the same
            // comparison of ln z with y, with the logarithms removed.
            if (4.0f * z > std::pow(1.0f + 1.0f / k.r, k.s))
                continue;
            x = 1.0f;
            break;
        }
    }
    return k.swapped ? 1.0f - x : x;
}

float Random_Student_T(int m) {
    init_err_random();
    if (m < 1) {
        detail::set_error("Impermissible Degrees Of Freedom");
        return 0.0f;
    }
    auto &k = detail::stu;
    // The degrees of freedom are the key of the kept values, so a changed m rebuilds them and no
    // first argument is needed.
    if (m != k.m) {
        const float fm = static_cast<float>(m);
        k.e = -(1.0f + fm) / 4.0f;
        k.b = 4.0f / std::pow(1.0f + 1.0f / fm, k.e);
        k.d = 16.0f / k.b;
        // The general expression divides by fm - 1, which is 0 for m = 1.
        k.c = m == 1
                  ? 1.0f
                  : std::pow((1.0f + fm) / (fm - 1.0f), k.e) * std::sqrt(2.0f * fm / (fm - 1.0f));
        k.m = m;
    }
    const float fm = static_cast<float>(m);
    for (;;) {
        const float u = random_number();
        if (u <= 0.0f)
            continue;
        const float v = random_number();
        const float x = (2.0f * v - 1.0f) * k.c / u;
        const float x2 = x * x;
        if (x2 <= 5.0f - k.b * u)
            return x;
        // (3 + x^2) u <= d bounds the acceptance region only from 3 degrees of
        // freedom on; below, it would cut off the tails
        if ((m <= 2 || (3.0f + x2) * u <= k.d) && u <= std::pow(1.0f + x2 / fm, k.e))
            return x;
    }
}

float Random_Cauchy() {
    for (;;) {
        // A point kept inside the unit circle has a uniform direction, so p/q is Cauchy; a q near
        // 0 is refused to keep the quotient in range.
        const float p = 2.0f * (random_number() - 0.5f);
        const float q = 2.0f * (random_number() - 0.5f);
        if (std::fabs(q) >= detail::tiny && p * p + q * q < 1.0f)
            return p / q;
    }
}

float Random_Weibull(float a) {
    float u;
    do
        u = random_number();
    while (u <= 0.0f);
    // Inverse of the Weibull distribution function with unit scale: a = 1 gives the exponential
    // deviate, and a = 2 with u = 0.5 gives sqrt(0.693), about 0.83.
    return std::pow(-std::log(u), 1.0f / a);
}

float Random_Inverse_Gaussian(float h, float b, bool first) {
    init_err_random();
    if (h < 0.0f || b <= 0.0f) {
        detail::set_error("Impermissible Distribution Parameter Values");
        return 0.0f;
    }
    auto &k = detail::ig;
    if (first || !k.ready) {
        // Cleared first, so that a set-up that fails halfway is not used by a later call with
        // first false.
        k.ready = false;
        if (h > 4.6116857e18f * b) {
            detail::set_error("The Ratio H:B Is Too Small");
            return 0.0f;
        }
        const float m = (std::sqrt((h + 1.0f) * (h + 1.0f) + b * b) - (h + 1.0f)) / b;
        if (m < detail::tiny) {
            detail::set_error("The Value Of B Is Too Small");
            return 0.0f;
        }
        k.half = (h - 1.0f) / 2.0f;
        k.c = -b / 4.0f;
        const float ym = (std::sqrt(b * b + (h - 1.0f) * (h - 1.0f)) + (h - 1.0f)) / b;
        k.e = std::pow(m * ym, -h / 2.0f) * std::exp(-k.c * (1.0f / ym + ym - m - 1.0f / m)) *
              std::sqrt(ym / m);
        if (!(k.e >= detail::tiny)) {
            detail::set_error("The Value Of H Is Too Large");
            return 0.0f;
        }
        // f makes the right side of the acceptance test 0 at x = ym, its peak. For h = 1, b = 1:
        // ym = 1, c = -0.25, f = 0.5, and c (1 + 1) + f = 0.
        k.f = -k.half * std::log(ym) - k.c * (1.0f / ym + ym);
        k.ready = true;
    }
    for (;;) {
        const float u = random_number();
        if (u <= 0.0f)
            continue;
        const float x = random_number() * k.e / u;
        if (x <= 0.0f)
            continue;
        if (std::log(u) < k.c * (1.0f / x + x) + k.f + k.half * std::log(x))
            return x;
    }
}

void Random_Multinormal(int n, std::span<const float> h, std::span<const float> d,
                        std::span<float> f, bool first, std::span<float> x, int &ier) {
    init_err_random();
    ier = 1;
    for (float &v : x)
        v = 0.0f;
    if (n < 1) {
        detail::set_error("Size Of Vector Is Non Positive");
        return;
    }
    const std::size_t packed = static_cast<std::size_t>(n) * (n + 1) / 2;
    if (h.size() < std::size_t(n) || x.size() < std::size_t(n) || f.size() < packed ||
        (first && d.size() < packed)) {
        detail::set_error("Arrays Too Short For The Size Of The Vector");
        return;
    }
    // 1-based positions of the two packed forms
    auto D = [&](int i, int j) { return d[static_cast<std::size_t>(i) * (i - 1) / 2 + j - 1]; };
    // d holds the lower triangle row by row, f the factor column by column. For n = 3, D(3, 2) is
    // d[4] and L(2, 2) is f[3].
    auto L = [&](int j, int i) -> float & {
        return f[static_cast<std::size_t>(i - 1) * (2 * n - i) / 2 + j - 1];
    };
    // With first false d is not read, and f must still hold the factor from an earlier call with
    // the same n.
    if (first) {
        // Cholesky by columns: column i uses the finished columns k < i, and its diagonal must be
        // stored before the entries below divide by it.
        for (int i = 1; i <= n; ++i) {
            float piv = D(i, i);
            for (int k = 1; k < i; ++k)
                piv -= L(i, k) * L(i, k);
            if (!(piv > 0.0f))
                return; // not positive definite: ier stays 1
            L(i, i) = std::sqrt(piv);
            for (int j = i + 1; j <= n; ++j) {
                float v = D(j, i);
                for (int k = 1; k < i; ++k)
                    v -= L(i, k) * L(j, k);
                L(j, i) = v / L(i, i);
            }
        }
    }
    ier = 0;
    for (int i = 0; i < n; ++i)
        x[i] = h[i];
    for (int i = 1; i <= n; ++i) {
        const float z = Random_Normal();
        // Adds column i of the factor times one normal deviate, building h + L z without a
        // temporary vector.
        for (int j = i; j <= n; ++j)
            x[j - 1] += L(j, i) * z;
    }
}

float Von_Mises_Integral(float a, float b, double k) {
    // Six-point Gauss-Legendre rule, stored as three symmetric pairs. The three weights add up to
    // 1, so k = 0 returns b - a.
    static constexpr double xi[3] = {0.238619186083197, 0.661209386466265, 0.932469514203152};
    static constexpr double wt[3] = {0.467913934572691, 0.360761573048139, 0.17132449237917};
    const double mid = (static_cast<double>(a) + b) / 2.0;
    const double half = (static_cast<double>(b) - a) / 2.0;
    double sum = 0.0;
    for (int i = 0; i < 3; ++i)
        sum += wt[i] * (std::exp(k * std::cos(mid + half * xi[i])) +
                        std::exp(k * std::cos(mid - half * xi[i])));
    return static_cast<float>(half * sum);
}

float random_von_Mises(float k, bool first) {
    init_err_random();
    auto &s = detail::vm;
    if (first || !s.ready) {
        s.ready = false;
        if (k < 0.0f) {
            detail::set_error("Error in argument k for random_von_Mises");
            return 0.0f;
        }
        // int_part limits a huge k to the int maximum, so the check below refuses it. k = 9.9
        // gives 20 intervals and passes, k = 10 gives 21.
        const int nn = detail::int_part(2.0f * k + 1.0f);
        if (nn > 20) {
            detail::set_error("Error in argument k for random_von_Mises");
            return 0.0f;
        }
        s.k = k;
        s.theta[0] = 0.0f;
        if (k <= 0.5f) {
            s.nint = 1;
            s.theta[1] = 3.1415927f;
            s.weight[0] = 1.0f;
        } else {
            s.nint = nn;
            // The bounds sit where k (1 - cos theta) = j, which keeps e in the sampling loop
            // between 0 and 1, as Forsythe's method needs. For k = 2 the first three are 60, 90
            // and 120 degrees.
            for (int j = 1; j < nn; ++j)
                s.theta[j] = std::acos(1.0f - static_cast<float>(j) / k);
            s.theta[nn] = 3.1415927f;
            float sum = 0.0f;
            for (int j = 1; j <= nn; ++j) {
                s.weight[j - 1] = Von_Mises_Integral(s.theta[j - 1], s.theta[j], k);
                sum += s.weight[j - 1];
            }
            for (int j = 0; j < nn; ++j)
                s.weight[j] /= sum;
        }
        s.ready = true;
    }

    float rest = random_number();
    int j = s.nint;
    for (int i = 1; i <= s.nint; ++i) {
        rest -= s.weight[i - 1];
        if (rest < 0.0f) {
            j = i;
            break;
        }
    }
    // The overshoot into interval j is reused as the starting position: weights 0.6 and 0.4 with a
    // uniform of 0.75 leave rest = -0.25, j = 2, w = 0.625. The clamp covers a rest that rounding
    // left at 0 or above.
    float w = std::min(std::max(-rest / s.weight[j - 1], 0.0f), 1.0f);
    for (;;) {
        const float theta = s.theta[j - 1] + w * (s.theta[j] - s.theta[j - 1]);
        const float e = s.k * (1.0f - std::cos(theta)) - static_cast<float>(j - 1);
        // Forsythe: accept when the falling run of uniforms has odd length
        float prev = e, v;
        int count = 0;
        for (;;) {
            v = random_number();
            ++count;
            if (v > prev)
                break;
            prev = v;
        }
        // An odd run has probability exp(-e). Given v > prev, the rescaled v is again uniform, so
        // it picks the sign without another draw: e = 0.3 and v = 0.5 give 0.286 and a negative
        // angle.
        if (count % 2 == 1)
            return (v - prev) / (1.0f - prev) < 0.5f ? -std::fabs(theta) : std::fabs(theta);
        // Only the position is drawn again; j stays, since its weight already reflects the whole
        // integral over the interval.
        w = random_number();
    }
}

double Log_Gamma(double x) {
    if (x <= 0.0 && std::fabs(x - std::trunc(x)) <= 2.2250738585072014e-308)
        return std::numeric_limits<double>::infinity(); // poles
    // Negative x uses the reflection formula: the series runs on 1 - x, and the last step turns it
    // into ln|Gamma(x)|.
    double y = x < 0.0 ? 1.0 - x : x;
    double p = 1.0;
    // Raises y above 10, where the short series is accurate, and log(p) takes the product back
    // off. For x = 1, p becomes 10! = 3628800 and y becomes 11.
    while (y <= 10.0) {
        p *= y;
        y += 1.0;
    }
    const double t = y - 0.5, q = 1.0 / (t * t);
    const double lg = 0.9189385332046727 - std::log(p) +
                      t * (std::log(t) - 1.0 +
                           q * (-0.04166666666554424 +
                                q * (0.002430554511376954 +
                                     q * (-0.0007685928044064347 + q * 0.0005660478426014386))));
    if (x < 0.0)
        return std::log(std::fabs(3.141592653589793 / std::sin(3.141592653589793 * x))) - lg;
    return lg;
}

} // namespace lkrn_random_deviates
