// Associated Legendre functions, real spherical and cubic harmonics, the allowed harmonics of cubic
// point groups and Slater-Bessel integrals.
#include "library/foundation/spher_harm.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "library/runtime/error_pair.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"

namespace lkrn_spherical_harmonics {

void init_err_spher_harm() {
    ERR_Spher_Harm = false;
    ERR_Spher_Harm_Mess.assign(1, ' '); // not = " ": GCC 12 -Wrestrict false alarm at -O2
}

namespace {

void set_error(std::string_view message) {
    lkrn_error::set_error_pair(ERR_Spher_Harm, ERR_Spher_Harm_Mess, message);
}

constexpr double to_rad = 0.017453292519943295;

// (2l+1) (l-m)!/(l+m)!, divided down one factor at a time (0 <= m <= l).
double factorial_ratio(int l, int m) {
    // Dividing step by step avoids forming factorials that grow out of range. For l = 2, m = 1 it
    // is 5 / 2 / 3 = 0.8333; for m = 0 the loop is empty and 2l + 1 remains.
    double e = 2 * l + 1;
    for (int i = l - m + 1; i <= l + m; ++i)
        e /= i;
    return e;
}

// Density normalisation D(c, m, l): c = 0 the cosine part, 1 the sine part.
// (2 - delta_l0) over the integral of |y(l, m, c)| on the sphere, to 8 digits
// (scripts/fixtures/spher_harm_density_table.py); the entries of l = m <= 3,
// D(1, 4, 4), m = 0 with l = 0, 1, 2, 4 and l = m = 10 are the published constants.
// clang-format off
constexpr double density_norm[2][11][11] = {{
    {0.28209481, 0.65147001, 0.65552908, 0.65613421, 0.65620995, 0.65617182, 0.65611044, 0.65604923, 0.65599424, 0.65594642, 0.65590523}, // 0: c = 1, m = 0
    {0.0, 0.65146995, 0.68646842, 0.70087744, 0.70847465, 0.71306654, 0.71609589, 0.71822054, 0.71977973, 0.72096465, 0.72189049}, // 1: c = 1, m = 1
    {0.0, 0.0, 0.68646848, 0.69189514, 0.69879557, 0.70407304, 0.70800866, 0.71099447, 0.71331149, 0.71514836, 0.71663238}, // 2: c = 1, m = 2
    {0.0, 0.0, 0.0, 0.71929145, 0.70616252, 0.70547526, 0.70703234, 0.70896553, 0.71081289, 0.71246259, 0.71390416}, // 3: c = 1, m = 3
    {0.0, 0.0, 0.0, 0.0, 0.74899834, 0.7226609, 0.7155482, 0.7134465, 0.71311987, 0.71349597, 0.71415124}, // 4: c = 1, m = 4
    {0.0, 0.0, 0.0, 0.0, 0.0, 0.77591368, 0.73945146, 0.72696195, 0.72154721, 0.71902416, 0.71787404}, // 5: c = 1, m = 5
    {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.80047969, 0.75586914, 0.73882592, 0.73046522, 0.72590032}, // 6: c = 1, m = 6
    {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.82308122, 0.77168257, 0.75072248, 0.73974367}, // 7: c = 1, m = 7
    {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.84402781, 0.78682722, 0.76244821}, // 8: c = 1, m = 8
    {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.86356526, 0.8013065}, // 9: c = 1, m = 9
    {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.88188988}, // 10: c = 1, m = 10
}, {
    {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}, // 11: c = 2, m = 0
    {0.0, 0.65147001, 0.68646842, 0.70087744, 0.70847465, 0.71306654, 0.71609589, 0.71822054, 0.71977973, 0.72096465, 0.72189049}, // 12: c = 2, m = 1
    {0.0, 0.0, 0.68646848, 0.69189514, 0.69879557, 0.70407304, 0.70800866, 0.71099447, 0.71331149, 0.71514836, 0.71663238}, // 13: c = 2, m = 2
    {0.0, 0.0, 0.0, 0.71929127, 0.70616252, 0.70547526, 0.70703234, 0.70896553, 0.71081289, 0.71246259, 0.71390416}, // 14: c = 2, m = 3
    {0.0, 0.0, 0.0, 0.0, 0.74899846, 0.7226609, 0.7155482, 0.7134465, 0.71311987, 0.71349597, 0.71415124}, // 15: c = 2, m = 4
    {0.0, 0.0, 0.0, 0.0, 0.0, 0.77591368, 0.73945146, 0.72696195, 0.72154721, 0.71902416, 0.71787404}, // 16: c = 2, m = 5
    {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.80047969, 0.75586914, 0.73882592, 0.73046522, 0.72590032}, // 17: c = 2, m = 6
    {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.82308122, 0.77168257, 0.75072248, 0.73974367}, // 18: c = 2, m = 7
    {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.84402781, 0.78682722, 0.76244821}, // 19: c = 2, m = 8
    {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.86356526, 0.8013065}, // 20: c = 2, m = 9
    {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.88188988}, // 21: c = 2, m = 10
}};
// clang-format on
static_assert(sizeof(density_norm) / sizeof(double) == 2 * 11 * 11);

// Cubic harmonics as sums of real harmonics y(l, m, s), s = +1 cosine, -1 sine.
struct Term {
    // One weighted harmonic of a sum; s is handed on as the p argument of Real_Ylm, where a value
    // below 1 selects the sine.
    float c;
    int m;
    int s;
};
struct Cubic {
    int l;
    int j; // 0: the only one of its degree, else 1 or 2
    int n;
    Term t[6];
};
// clang-format off
constexpr Cubic cubic_table[] = {
    {0, 0, 1, {{1.0f, 0, 1}}},                                                             // 0
    {3, 0, 1, {{1.0f, 2, -1}}},                                                            // 1
    {4, 0, 2, {{0.76376259f, 0, 1}, {0.64549720f, 4, 1}}},                                 // 2
    {6, 1, 2, {{0.35355338f, 0, 1}, {-0.93541437f, 4, 1}}},                                // 3
    {6, 2, 2, {{0.82915622f, 2, 1}, {-0.55901700f, 6, 1}}},                                // 4
    {7, 0, 2, {{0.73598009f, 2, -1}, {0.67700320f, 6, -1}}},                               // 5
    {8, 0, 3, {{0.71807033f, 0, 1}, {0.38188130f, 4, 1}, {0.58184332f, 8, 1}}},            // 6
    {9, 1, 2, {{0.43301269f, 2, -1}, {-0.90138781f, 6, -1}}},                              // 7
    {9, 2, 2, {{0.84162539f, 4, -1}, {-0.54006171f, 8, -1}}},                              // 8
    {10, 1, 3, {{0.41142535f, 0, 1}, {-0.58630198f, 4, 1}, {-0.69783890f, 8, 1}}},         // 9
    {10, 2, 3, {{0.80201572f, 2, 1}, {0.15728822f, 6, 1}, {-0.57622153f, 10, 1}}},         // 10
    {12, 1, 4, {{0.69550264f, 0, 1}, {0.31412554f, 4, 1}, {0.34844953f, 8, 1}, {0.54422796f, 12, 1}}}, // 11
    {12, 2, 3, {{0.55897939f, 4, 1}, {-0.80626750f, 8, 1}, {0.19358400f, 12, 1}}},         // 12
    {14, 0, 4, {{0.44009644f, 0, 1}, {-0.45768183f, 4, 1}, {-0.49113229f, 8, 1}, {-0.59634846f, 12, 1}}}, // 13
    {16, 1, 5, {{0.68136168f, 0, 1}, {0.27586800f, 4, 1}, {0.29048988f, 8, 1}, {0.32756975f, 12, 1}, {0.51764542f, 16, 1}}}, // 14
    {16, 2, 4, {{0.63704818f, 4, 1}, {-0.32999033f, 8, 1}, {-0.64798075f, 12, 1}, {0.25572816f, 16, 1}}}, // 15
    {18, 1, 5, {{0.45791513f, 0, 1}, {-0.38645598f, 4, 1}, {-0.40209463f, 8, 1}, {-0.43746594f, 12, 1}, {-0.53657150f, 16, 1}}}, // 16
    {18, 2, 4, {{0.14872751f, 4, 1}, {-0.63774604f, 8, 1}, {0.72334164f, 12, 1}, {-0.21894515f, 16, 1}}}, // 17
    {20, 1, 6, {{0.67141497f, 0, 1}, {0.24982619f, 4, 1}, {0.25782847f, 8, 1}, {0.27469334f, 12, 1}, {0.31248918f, 16, 1}, {0.49719957f, 20, 1}}}, // 18
    {20, 2, 5, {{0.66299540f, 4, 1}, {-0.11295259f, 8, 1}, {-0.42738441f, 12, 1}, {-0.52810431f, 16, 1}, {0.29347435f, 20, 1}}}, // 19
};
// clang-format on
static_assert(std::size(cubic_table) == 20);

// j is ignored for a degree with a single harmonic. Where there are two, 1 selects the first and
// any other value the second, so (6, 0) finds the entry (6, 2). A degree not in the table, such as
// 5, gives null.
const Cubic *find_cubic(int l, int j) {
    for (const Cubic &c : cubic_table)
        if (c.l == l && (c.j == 0 || c.j == (j == 1 ? 1 : 2)))
            return &c;
    return nullptr;
}

// y(l, m, s) evaluates one real harmonic, which lets the direction and angle versions share the
// table. A missing entry sums to 0.
template <class Y> float cubic_sum(int l, int j, Y y) {
    const Cubic *c = find_cubic(l, j);
    if (!c)
        return 0;
    float k = 0;
    for (int i = 0; i < c->n; ++i)
        k += c->t[i].c * y(l, c->t[i].m, c->t[i].s);
    return k;
}

// The first n pairs (l, j) of lj are in use, the rest are zero. The count text spells n out in
// words, so the two must be changed together.
struct Point_Group {
    const char *name;
    const char *title;
    const char *count;
    int n;
    std::array<std::array<int, 2>, 11> lj;
};
const Point_Group cubic_groups[] = {
    {"23",
     " => Allowed cubic harmonics for point group < T, 23 >",
     " => Eleven coefficients",
     11,
     {{{0, 1}, {3, 1}, {4, 1}, {6, 1}, {6, 2}, {7, 1}, {8, 1}, {9, 1}, {9, 2}, {10, 1}, {10, 2}}}},
    {"m3",
     " => Allowed cubic harmonics for point group < Th, m3 >",
     " => Seven coefficients",
     7,
     {{{0, 1}, {4, 1}, {6, 1}, {6, 2}, {8, 1}, {10, 1}, {10, 2}}}},
    {"432",
     " => Allowed cubic harmonics for point group < O, 432 >",
     " => Six coefficients",
     6,
     {{{0, 1}, {4, 1}, {6, 1}, {8, 1}, {9, 2}, {10, 1}}}},
    {"-43m",
     " => Allowed cubic harmonics for point group < Td, -43m >",
     " => Eight coefficients",
     8,
     {{{0, 1}, {3, 1}, {4, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}}}},
    {"m3m",
     " => Allowed cubic harmonics for point group < Oh, m3m >",
     " => Five coefficients",
     5,
     {{{0, 1}, {4, 1}, {6, 1}, {8, 1}, {10, 1}}}},
};

// Truncation of a double to int that cannot overflow (the secant steps may
// run away for arguments far outside the useful range).
int trunc_int(double v, int fallback) {
    // Written as a negated comparison so that NaN also takes the fallback.
    if (!(std::abs(v) < 2147483647.0))
        return fallback;
    return static_cast<int>(v);
}

// Secant search for the order where the envelope meets the target.
int secant_order(double a0, int k0, double target) {
    double f0 = Bessel_Envelope(k0, a0) - target;
    int k1 = k0 + 5;
    double f1 = Bessel_Envelope(k1, a0) - target;
    int kk = k1;
    for (int it = 0; it < 20; ++it) {
        // Secant step on envelope minus target, truncated to an order. The search ends when the
        // order repeats or after 20 steps; a quotient that is not finite falls back to k1, which
        // ends it too.
        kk = trunc_int(k1 - (k1 - k0) / (1.0 - f0 / f1), k1);
        if (kk == k1)
            break;
        double f = Bessel_Envelope(kk, a0) - target;
        k0 = k1;
        f0 = f1;
        k1 = kk;
        f1 = f;
    }
    return kk;
}

} // namespace

// Climbs in degree at fixed m: closed form for P(m, m), then P(m+1, m), then the three-term
// recurrence. The sign (-1)^m is included, so P(1, 1) at x = 0 is -1. Orders outside 0..l and |x|
// > 1 give 0.
float Legendre_Plm(int l, int m, float x) {
    if (m < 0 || l < m || std::abs(x) > 1)
        return 0;
    float pmm = 1;
    if (m > 0) {
        // The factored form keeps digits near x = +/-1 that 1 - x * x would lose.
        const float somx2 = std::sqrt((1 - x) * (1 + x));
        float f = 1;
        for (int i = 1; i <= m; ++i) {
            pmm = -pmm * somx2 * f;
            f += 2;
        }
    }
    if (l == m)
        return pmm;
    float pmmp1 = x * static_cast<float>(2 * m + 1) * pmm;
    if (l == m + 1)
        return pmmp1;
    float pll = 0;
    // pmm and pmmp1 hold the two degrees below ll. For l = 2, m = 0, x = 0.5: (0.5 * 3 * 0.5 - 1 *
    // 1) / 2 = -0.125.
    for (int ll = m + 2; ll <= l; ++ll) {
        pll = (x * static_cast<float>(2 * ll - 1) * pmmp1 - static_cast<float>(ll + m - 1) * pmm) /
              static_cast<float>(ll - m);
        pmm = pmmp1;
        pmmp1 = pll;
    }
    return pll;
}

// p >= 1 selects the cosine part, anything lower the sine, which is 0 for m = 0 except at l = 0,
// where the constant is returned whatever p and u are. The sign of Legendre_Plm stays in: l = m =
// p = 1 along +x gives -0.4886.
float Real_Ylm(int l, int m, int p, const Vec3 &u) {
    if (l == 0 && m == 0)
        return 0.2820947766f;
    if (m < 0 || l < m) // no harmonic (and no factorial ratio to form)
        return 0;
    Vec3 v = u;
    const float q = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    // A direction that is not of unit length is scaled here, as v[2] must be a cosine for
    // Legendre_Plm; one of almost no length has no direction and gives 0.
    if (std::abs(q - 1) > 2.0E-5f) {
        if (q <= 1.0E-5f)
            return 0;
        v = v / std::sqrt(q);
    }
    float phi = 0;
    // At the poles the azimuth is undefined and is left at 0; the Legendre factor vanishes there
    // for m > 0.
    if (!(std::abs(1 - v[2]) < 1.0E-5f || std::abs(v[2] + 1) < 1.0E-5f))
        phi = std::atan2(v[1], v[0]);
    const float mphi = static_cast<float>(m) * phi;
    const float trig = p < 1 ? std::sin(mphi) : std::cos(mphi);
    const float plm = Legendre_Plm(l, m, v[2]);
    const double e = factorial_ratio(l, m);
    // The divisors are the square root of pi and twice that. Orders m > 0 get an extra factor of 2
    // under the root because cos^2 and sin^2 integrate to pi over phi, not 2 pi.
    const double n = m != 0 ? std::sqrt(e * 0.5) / static_cast<double>(1.7724539f)
                            : std::sqrt(e) / static_cast<double>(3.5449078f);
    return static_cast<float>(static_cast<double>(trig * plm) * n);
}

// theta and phi are in degrees. There is no shortcut for l = 0, so p <= 0 gives 0 there, unlike
// Real_Ylm.
float Real_Ylm_Angles(int l, int m, int p, float theta, float phi) {
    if (m < 0 || l < m)
        return 0;
    const float ct = static_cast<float>(std::cos(static_cast<double>(theta) * to_rad));
    const double arg = static_cast<double>(static_cast<float>(m) * phi) * to_rad;
    const float trig = static_cast<float>(p <= 0 ? std::sin(arg) : std::cos(arg));
    const float plm = Legendre_Plm(l, m, ct);
    const double e = factorial_ratio(l, m);
    const double n = m == 0 ? std::sqrt(e / 12.566370614359172) : std::sqrt(e / 6.283185307179586);
    return static_cast<float>(static_cast<double>(trig * plm) * n);
}

// The limits are the extents of density_norm and must be tested before it is indexed, with m ahead
// of l. For l = 0 the value is 0.2821 * 0.2821 = 0.0796.
float Density_Ylm(int l, int m, int p, const Vec3 &u) {
    if (l > 10 || m > 10 || l < m || m < 0)
        return 0;
    // every p >= 1 is the cosine part, as in Real_Ylm
    const int c = p < 1 ? 1 : 0;
    return static_cast<float>(static_cast<double>(Real_Ylm(l, m, p, u)) * density_norm[c][m][l]);
}

// Covers the whole table, up to degree 20, while the angle version returns 0 above degree 10.
float Cubic_Harmonic(int l, int j, const Vec3 &u) {
    return cubic_sum(l, j, [&u](int ll, int m, int s) { return Real_Ylm(ll, m, s, u); });
}

float Cubic_Harmonic_Angles(int l, int j, float theta, float phi) {
    if (l > 10)
        return 0;
    return cubic_sum(l, j,
                     [=](int ll, int m, int s) { return Real_Ylm_Angles(ll, m, s, theta, phi); });
}

// Fills lj and nlj from cubic_groups and prints them when lun holds a unit of 1 or more. Just the
// first nlj pairs are written; the others keep the caller's values. An unknown group sets the
// error pair and leaves lj and nlj as they were, so test ERR_Spher_Harm before using them.
void pikout_lj_cubic(std::string_view group, std::array<std::array<int, 2>, 11> &lj, int &nlj,
                     std::optional<int> lun) {
    init_err_spher_harm();
    const std::string_view g = lkrn_text::trim_right(group);
    const Point_Group *pg = nullptr;
    for (const Point_Group &c : cubic_groups)
        if (g == c.name) {
            pg = &c;
            break;
        }
    if (!pg) {
        set_error(" Wrong cubic point group passed to subroutine: pikout_lj_cubic ");
        return;
    }
    nlj = pg->n;
    for (int i = 0; i < pg->n; ++i)
        lj[i] = pg->lj[i];
    if (!lun || *lun < 1)
        return;
    lkrn_runtime::write_unit(*lun, "(a)", {pg->title});
    lkrn_runtime::write_unit(*lun, "(a)", {pg->count});
    lkrn_runtime::OutList pairs;
    for (int i = 0; i < pg->n; ++i)
        pairs.add("  (").add(pg->lj[i][0]).add(pg->lj[i][1]).add(")");
    lkrn_runtime::write_unit(*lun, "(11(a,2i3,a))", pairs);
}

// Integral over r from 0 to infinity of r^(n+2) exp(-alpha r) j_l(k r), for alpha > 0. Orders n =
// l - 1 and n = l have closed forms and start an upward recurrence in n, hence the refusal of l >
// n + 1. d divides throughout, so k and alpha must not both be 0.
float Slater_Bessel_Integral(int n, int l, float alpha, float k) {
    if (n < -1 || l < 0 || l > n + 1)
        return 0;
    // l! exactly up to 12 as the 32-bit integer it was; larger l would wrap there
    double fact = 1;
    for (int i = 2; i <= l; ++i)
        fact *= i;
    const float f = static_cast<float>(fact);
    const float d = k * k + alpha * alpha;
    float g = 1;
    const float q = 2 * k / d;
    for (int i = 0; i < l; ++i)
        g *= q;
    const float i_lm1 = f * g / d;
    if (n == l - 1)
        return i_lm1;
    const float i_l = static_cast<float>(2 * l + 2) * f * g * alpha / d / d;
    if (n == l)
        return i_l;
    float a = i_lm1, b = i_l, c = 0;
    // a and b hold the two orders below nn. With l = 0, alpha = 1, k = 0 they start as 1 and 2,
    // and n = 1 gives 4 * 2 - 2 * 1 = 6, which is 3!. The 64-bit counter keeps the product in down
    // from wrapping at 32 bits.
    for (std::int64_t nn = l + 1; nn <= n; ++nn) {
        const float up = 2 * alpha * static_cast<float>(nn + 1);
        const float down = static_cast<float>((nn + l + 1) * (nn - l));
        c = (up * b - down * a) / d;
        a = b;
        b = c;
    }
    return c;
}

// Same scheme as the single-precision overload, with the factorial kept in double throughout.
double Slater_Bessel_Integral(int n, int l, double alpha, double k) {
    if (n < -1 || l < 0 || l > n + 1)
        return 0.0;
    double f = 1.0;
    for (int i = 2; i <= l; ++i)
        f *= i;
    const double d = k * k + alpha * alpha;
    double g = 1.0;
    const double q = 2.0 * k / d;
    for (int i = 0; i < l; ++i)
        g *= q;
    const double i_lm1 = f * g / d;
    if (n == l - 1)
        return i_lm1;
    const double i_l = (2.0 * l + 2.0) * f * g * alpha / d / d;
    if (n == l)
        return i_l;
    double a = i_lm1, b = i_l, c = 0.0;
    // 64 bits for the integer product, as above.
    for (std::int64_t nn = l + 1; nn <= n; ++nn) {
        c = (2.0 * alpha * static_cast<double>(nn + 1) * b -
             static_cast<double>((nn + l + 1) * (nn - l)) * a) /
            d;
        a = b;
        b = c;
    }
    return c;
}

// About -log10 |J_n(x)| for orders well above x, that is, how many decades the function lies below
// 1. For n = 10, x = 1 it is 0.90 + 8.66 = 9.56, against J = 2.6e-10. n must be at least 1, as it
// is divided by and its logarithm taken.
double Bessel_Envelope(int n, double x) {
    const double dn = n;
    return 0.5 * std::log10(6.28 * dn) - dn * std::log10(1.36 * x / dn);
}

// Order at which the function has dropped to about 10^-mp. The search starts just above |x|, where
// the envelope begins to rise with the order; the + 1 keeps the start off 0.
int Bessel_Start_Magnitude(double x, int mp) {
    const double a0 = std::abs(x);
    return secant_order(a0, trunc_int(1.1 * a0, 0) + 1, mp);
}

// Order from which a downward recurrence gives the orders up to n to about mp digits. If order n
// is already smaller than 10^(-mp/2), the target moves mp/2 decades beyond it: n = 10, x = 1, mp =
// 15 has e = 9.56 and target 17.06. The final 10 is a margin.
int Bessel_Start_Precision(double x, int n, int mp) {
    const double a0 = std::abs(x);
    const double hmp = 0.5 * mp;
    const double e = Bessel_Envelope(n, a0);
    int k0;
    double target;
    if (e <= hmp) {
        target = mp;
        k0 = trunc_int(1.1 * a0, 0) + 1;
    } else {
        target = hmp + e;
        k0 = n;
    }
    return secant_order(a0, k0, target) + 10;
}

void Spherical_Bessel(int n, double x, int &nm, std::span<double> sj, std::span<double> dj) {
    // n is cut to what both spans can hold. Empty spans give nm = -1 and nothing is written, so
    // callers must read up to nm, not up to the n they asked for.
    const auto held = static_cast<std::int64_t>(std::min(sj.size(), dj.size())) - 1;
    n = static_cast<int>(std::min<std::int64_t>(n, held));
    nm = n;
    if (n < 0)
        return;
    // Limits at the origin, where the formulas below would divide by 0: j_0 = 1, j_1' = 1/3 and
    // the rest 0.
    if (std::abs(x) <= 1.0E-30) {
        std::fill(sj.begin(), sj.begin() + n + 1, 0.0);
        std::fill(dj.begin(), dj.begin() + n + 1, 0.0);
        sj[0] = 1;
        if (n >= 1)
            dj[1] = 1.0 / 3.0;
        return;
    }
    sj[0] = std::sin(x) / x;
    if (n >= 1)
        sj[1] = (sj[0] - std::cos(x)) / x;
    if (n >= 2) {
        // Saved because the downward loop overwrites sj[0] and sj[1] with unscaled values.
        const double sa = sj[0], sb = sj[1];
        int m = Bessel_Start_Magnitude(x, 200);
        // Orders past m would be smaller than about 1e-200, so nm is lowered and their entries
        // stay unwritten.
        if (m < n)
            nm = m;
        else
            m = Bessel_Start_Precision(x, n, 15);
        double f = 0, f0 = 0, f1 = 1.0E-100;
        // Downward, because the upward recurrence magnifies rounding errors once the order exceeds
        // x. The start value is arbitrary, so the results are right up to one common factor;
        // orders above nm are passed through without being stored.
        for (int k = m; k >= 0; --k) {
            f = (2.0 * k + 3.0) * f1 / x - f0;
            if (k <= nm)
                sj[k] = f;
            f0 = f1;
            f1 = f;
        }
        // f and f0 now hold the unscaled orders 0 and 1. Scaling by the larger of the two known
        // values avoids a division by nearly 0, as at x = pi, where j_0 vanishes.
        const double cs = std::abs(sa) > std::abs(sb) ? sa / f : sb / f0;
        for (int k = 0; k <= nm; ++k)
            sj[k] *= cs;
    }
    dj[0] = (std::cos(x) - std::sin(x) / x) / x;
    // Uses j_k' = j_(k-1) - (k + 1) j_k / x, so it must follow the scaling of sj.
    for (int k = 1; k <= nm; ++k)
        dj[k] = sj[k - 1] - (k + 1.0) * sj[k] / x;
}

} // namespace lkrn_spherical_harmonics
