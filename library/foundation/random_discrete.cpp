// Discrete deviates: Poisson, binomial and negative binomial counts, random order.
#include "library/foundation/random_deviates.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "library/foundation/math_gen.h"
#include "library/foundation/random_deviates_detail.h"

namespace lkrn_random_deviates {

namespace {

// Constants from the last set-up in Random_Binomial, kept at file scope so that a run of draws
// pays for them once. While first is false the n and p of a call are ignored, so changing the
// distribution needs first = true.
struct Binomial_Setup {
    bool ready = false;
    int n = 0;
    float p = 0, pp = 0, q = 0, np = 0;
    float qn = 0, r = 0, g = 0; // inversion
    int m = 0;                  // BTPE
    // p1 to p4 are running totals of the proposal's areas: triangle, parallelogram, left tail,
    // right tail. xl and xr bound the centre; al and ar are the decay rates of the tails.
    float ffm = 0, p1 = 0, xm = 0, xl = 0, xr = 0, c = 0, al = 0, ar = 0, p2 = 0, p3 = 0, p4 = 0;
    float npq = 0;
} bin;

struct Binomial_Mode_Setup {
    bool ready = false;
    int n = 0, m = 0;
    float prob = 0, pq = 0;
} bmode;

// Correction term of Stirling's formula, nested in powers of 1/y^2 with leading part
// 13860/166320/y = 1/(12y). The callers pass a count plus one.
float stirling(float y) {
    const float y2 = y * y;
    return (13860.0f - (462.0f - (132.0f - (99.0f - 140.0f / y2) / y2) / y2) / y2) / y / 166320.0f;
}

// Multiplies uniforms until the product falls below exp(-mean) and returns the number of extra
// factors. With mean 1 the limit is 0.368: draws 0.8, 0.6, 0.5 give 0.8, 0.48, 0.24, so the count
// is 2.
int poisson_product(float mean) {
    const float limit = std::exp(-mean);
    float p = random_number();
    int count = 0;
    // limit underflows to 0 for large means: stop when the product does too
    while (p >= limit && p > 0.0f) {
        p *= random_number();
        ++count;
    }
    return count;
}

} // namespace

namespace detail {

float btpe_log_ratio(int n, int m, int ix, float p, float q, float xm) {
    // ln m! + ln (n-m)! - ln ix! - ln (n-ix)! by Stirling's series: the
    // corrections of the numerator's factorials add, those of the
    // denominator's subtract (adding all four widens the acceptance)
    const float x1 = static_cast<float>(ix + 1), f1 = static_cast<float>(m + 1);
    const float z = static_cast<float>(n + 1 - m), w = static_cast<float>(n - ix + 1);
    return xm * std::log(f1 / x1) + (static_cast<float>(n - m) + 0.5f) * std::log(z / w) +
           static_cast<float>(ix - m) * std::log(w * p / (x1 * q)) + stirling(f1) + stirling(z) -
           stirling(x1) - stirling(w);
}

} // namespace detail

namespace {

// Needs a set-up made with np > 30. A trial takes two uniforms: u picks the region by area, v the
// position or height in it; a rejected trial starts again with two new ones.
int binomial_btpe(const Binomial_Setup &s) {
    for (;;) {
        const float u = s.p4 * random_number();
        float v = random_number();
        int ix;
        if (u <= s.p1)
            return detail::int_part(s.xm - s.p1 * v + u);
        if (u <= s.p2) {
            const float x = s.xl + (u - s.p1) / s.c;
            v = v * s.c + 1.0f - std::fabs(s.xm - x) / s.p1;
            if (v > 1.0f || v <= 0.0f)
                continue;
            ix = detail::int_part(x);
        } else if (u <= s.p3) {
            // log(v) is negative, so this steps left from xl by an exponential length. A v of 0
            // gives minus infinity, which int_part holds at the int limit and the range test
            // rejects.
            ix = detail::int_part(s.xl + std::log(v) / s.al);
            if (ix < 0)
                continue;
            v = v * (u - s.p2) * s.al;
        } else {
            ix = detail::int_part(s.xr - std::log(v) / s.ar);
            if (ix > s.n)
                continue;
            v = v * (u - s.p3) * s.ar;
        }
        const int k = std::abs(ix - s.m);
        // Near the mode, or very far from it, f(ix)/f(m) is built exactly from the pmf recurrence
        // f(i)/f(i-1) = g/i - r. It multiplies going up from m and divides going down.
        if (k <= 20 || static_cast<float>(k) >= s.npq / 2.0f - 1.0f) {
            float f = 1.0f;
            const float r = s.pp / s.q, g = static_cast<float>(s.n + 1) * r;
            if (s.m < ix)
                for (int i = s.m + 1; i <= ix; ++i)
                    f *= g / static_cast<float>(i) - r;
            else if (s.m > ix)
                for (int i = ix + 1; i <= s.m; ++i)
                    f /= g / static_cast<float>(i) - r;
            if (v <= f)
                return ix;
            continue;
        }
        const float fk = static_cast<float>(k);
        // Squeeze around the normal approximation: outside ynorm +/- amaxp the candidate is
        // decided at once, and what falls between goes on to the Stirling bound.
        const float amaxp =
            (fk / s.npq) * ((fk * (fk / 3.0f + 0.625f) + 0.16666667f) / s.npq + 0.5f);
        const float ynorm = -fk * fk / (2.0f * s.npq);
        const float alv = std::log(v);
        if (alv < ynorm - amaxp)
            return ix;
        if (alv > ynorm + amaxp)
            continue;
        const float bound = detail::btpe_log_ratio(s.n, s.m, ix, s.pp, s.q, s.xm);
        if (alv <= bound)
            return ix;
    }
}

} // namespace

int Random_Poisson(float mean) {
    const double m = mean;
    if (m < 0.0)
        return 0;
    if (m < 30.0)
        return poisson_product(mean);
    if (m >= 500.0) {
        const float z = detail::normal_by_method(2);
        return std::max(0, lkrn_math_general::nint(mean + std::sqrt(mean) * z));
    }
    const float z = detail::normal_by_method(m < 87.0 ? 2 : 3);
    // The square-root transform keeps the Poisson skew that a plain normal lacks. For mean 100, z
    // = 2 gives 11^2 - 0.33, rounded to 121, and z = -2 gives 81, not 120 and 80.
    const float a = std::sqrt(mean) + z / 2.0f;
    return std::max(0, lkrn_math_general::nint(a * a - 0.33f));
}

int Random_Poisson_Product(float mean) {
    return poisson_product(mean);
}

// A method other than 2 or 3 makes z 0, so the result is just the rounded centre. A variant above
// 1 returns 0, though the normal deviate has been drawn by then.
int Random_Poisson_Normal(float mean, int method, int variant) {
    if (!(mean >= 0.0f))
        return 0; // no square root of a negative mean
    const float z = detail::normal_by_method(method);
    int x = 0;
    if (variant <= 0) {
        x = lkrn_math_general::nint(mean + z * std::sqrt(mean));
    } else if (variant == 1) {
        const float a = std::sqrt(mean) + z / 2.0f;
        x = lkrn_math_general::nint(a * a - 0.33f);
    }
    return std::max(0, x);
}

int Random_Binomial(int n, float p, bool first) {
    Binomial_Setup &s = bin;
    if (first || !s.ready) {
        s.n = n;
        s.p = p;
        // Work with the rarer outcome and mirror the count on return: n = 100, p = 0.8 is drawn
        // with pp = 0.2, and a draw of 18 comes back as 82.
        s.pp = std::min(p, 1.0f - p);
        s.q = 1.0f - s.pp;
        s.np = static_cast<float>(n) * s.pp;
        if (s.np <= 30.0f) {
            s.qn = std::pow(s.q, static_cast<float>(n));
            s.r = s.pp / s.q;
            s.g = s.r * static_cast<float>(n + 1);
        } else {
            s.ffm = s.np + s.pp;
            s.m = detail::int_part(s.ffm);
            s.npq = s.np * s.q;
            // The half width ends in .5, so xl and xr are whole numbers. For n = 100, p = 0.5: m =
            // 50, npq = 25, p1 = 8.5, xm = 50.5, and the centre runs from 42 to 59.
            s.p1 =
                static_cast<float>(detail::int_part(2.195f * std::sqrt(s.npq) - 4.6f * s.q)) + 0.5f;
            s.xm = static_cast<float>(s.m) + 0.5f;
            s.xl = s.xm - s.p1;
            s.xr = s.xm + s.p1;
            s.c = 0.134f + 20.5f / (15.3f + static_cast<float>(s.m));
            float a = (s.ffm - s.xl) / (s.ffm - s.xl * s.pp);
            s.al = a * (1.0f + 0.5f * a);
            a = (s.xr - s.ffm) / (s.xr * s.q);
            s.ar = a * (1.0f + 0.5f * a);
            s.p2 = s.p1 * (1.0f + 2.0f * s.c);
            s.p3 = s.p2 + s.c / s.al;
            s.p4 = s.p3 + s.c / s.ar;
        }
        s.ready = true;
    }
    int ix = 0;
    if (s.np <= 30.0f) {
        for (bool done = false; !done;) {
            float u = random_number();
            float f = s.qn;
            ix = 0;
            for (;;) {
                if (u < f) {
                    done = true;
                    break;
                }
                // Rounded terms can sum to slightly less than u, which would never be used up;
                // past this count the draw is dropped and a new u taken.
                if (ix > 110)
                    break;
                u -= f;
                ++ix;
                f *= s.g / static_cast<float>(ix) - s.r;
            }
        }
    } else {
        ix = binomial_btpe(s);
    }
    return s.p > 0.5f ? s.n - ix : ix;
}

// Works in logarithms, so large factorials do not overflow. For 0 < p < 1 an r outside 0..n gives
// 0, because Log_Gamma is then +Inf in a denominator.
float Binomial_Probability(int n, float p, int r) {
    const double lg = Log_Gamma(n + 1.0) - Log_Gamma(r + 1.0) - Log_Gamma(n - r + 1.0);
    const float lp = std::log(p), lq = std::log(1.0f - p);
    // a zero probability with a zero power contributes nothing
    const double a = r == 0 ? 0.0 : static_cast<double>(r) * lp;
    const double b = n - r == 0 ? 0.0 : static_cast<double>(n - r) * lq;
    return static_cast<float>(std::exp(lg + a + b));
}

int Random_Binomial_Mode(int n, float p, bool first) {
    Binomial_Mode_Setup &s = bmode;
    if (first || !s.ready) {
        s.n = n;
        s.m = std::min(n, detail::int_part(p * static_cast<float>(n + 1)));
        s.prob = Binomial_Probability(n, p, s.m);
        s.pq = p / (1.0f - p);
        s.ready = true;
    }
    float u = random_number() - s.prob;
    if (u < 0.0f)
        return s.m;
    int l = s.m, i = s.m;
    float pl = s.prob, pu = s.prob;
    for (;;) {
        // Inversion outward from the mode, one step down and one up per round. For n = 4, p = 0.5,
        // a uniform of 0.7 leaves 0.325 after the mode, 0.075 after count 1, and goes negative at
        // 3.
        if (l >= 1) {
            pl = pl * static_cast<float>(l) / (static_cast<float>(s.n - l + 1) * s.pq);
            u -= pl;
            if (u < 0.0f)
                return l - 1;
        }
        ++i;
        if (i <= s.n) {
            pu = pu * s.pq * static_cast<float>(s.n - i + 1) / static_cast<float>(i);
            u -= pu;
            if (u < 0.0f)
                return i;
        }
        --l;
        // the rounded probabilities summed short of u: settle on the mode
        if (l < 1 && i >= s.n)
            return s.m;
    }
}

int Random_Negative_Binomial(float sk, float p) {
    init_err_random();
    if (sk <= 0.0f || p <= 0.0f || p >= 1.0f) {
        detail::set_error("impermissible distribution parameter values");
        return 0;
    }
    float s = 0.0f;
    // For large p the whole part of sk is drawn as a sum of geometric deviates, int(ln u / ln p),
    // leaving a fraction for the inversion below. A whole sk leaves 0, where f = 1 and nothing is
    // added.
    if (p > 0.7f) {
        const float lp = std::log(p);
        const int whole = detail::int_part(sk);
        for (int i = 0; i < whole; ++i) {
            float u;
            do
                u = random_number();
            while (u <= 0.0f);
            s += static_cast<float>(detail::int_part(std::log(u) / lp));
        }
        sk -= static_cast<float>(whole);
    }
    const float q = 1.0f - p;
    // The bound is the logarithm of the smallest normal single: beyond it q^sk, the probability of
    // 0 that starts the inversion, would underflow.
    if (sk > -87.33655f / std::log(q)) {
        detail::set_error(" P Is Too Large For This Value Of Sk");
        return 0;
    }
    float f = std::pow(q, sk);
    float g = 0.0f;
    float u = random_number();
    // f reaching 0 ends a tail whose rounded sum fell short of u
    while (u >= f && f > 0.0f) {
        u -= f;
        g += 1.0f;
        f = f * p * sk / g;
        sk += 1.0f;
    }
    return detail::int_part(s + 0.5f + g);
}

void Random_Order(std::vector<int> &order, int n) {
    order.resize(std::max(n, 0));
    for (int i = 1; i <= n; ++i)
        order[i - 1] = i;
    for (int i = n; i >= 2; --i) {
        // j is uniform on 1..i; the min covers a product that rounds up to i + 1. Position i is
        // final after its step.
        const int j = std::min(i, detail::int_part(random_number() * static_cast<float>(i) + 1.0f));
        if (j < i)
            std::swap(order[i - 1], order[j - 1]);
    }
}

} // namespace lkrn_random_deviates
