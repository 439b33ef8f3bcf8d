#include "engine/profiles/shapes/lkrn_powderprofiles_finger.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace lkrn_powderprofiles_finger {

namespace {

constexpr double Pi_Double = 3.141592653589793;
constexpr double Rad = Pi_Double / 180.0;
constexpr float Half_Pi = 1.5707964f;
constexpr int Max_Nodes = 1000;

// Below this extent (degrees) the peak has no asymmetry worth a quadrature:
// at 90 degrees the lowest angle is the peak itself.
constexpr double Flat_Extent = 1.0e-7;

// The working pair and the pieces of the integral of one peak, in degrees:
// piece A from the lowest angle to where the weight changes form (smooth),
// piece B from there to the peak, whose weight has an inverse square-root
// singularity at the peak. With one piece, B starts at the lowest angle.
struct Geometry {
    double u = 0, v = 0, sum = 0, smaller = 0;
    double x0 = 0, cos_t = 0, sin_t = 0, sin_2t = 0, cos_2t = 0;
    double lowest = 0, split = 0;
    bool two_pieces = false;
};

Geometry geometry_of(double u, double v, double x0) {
    Geometry g;
    g.u = u;
    g.v = v;
    g.sum = u + v;
    g.smaller = std::min(u, v);
    g.x0 = x0;
    const double t = x0 * Rad;
    g.cos_t = std::cos(t);
    g.sin_t = std::sin(t);
    g.sin_2t = std::sin(2.0 * t);
    g.cos_2t = std::cos(2.0 * t);
    const double c = g.cos_t, diff = u - v;
    const double rm = c * std::sqrt(g.sum * g.sum + 1.0);
    const double lowest = std::fabs(rm) <= 1.0 ? std::acos(rm) : (rm > 0.0 ? 0.0 : Pi_Double);
    g.lowest = lowest / Rad;
    g.split = g.lowest;
    const bool equal = std::fabs(diff) < 1.0e-5;
    if (std::fabs(u) <= 1.0e-6 || std::fabs(v) <= 1.0e-6 || equal)
        return g;
    const double r = c * std::sqrt(diff * diff + 1.0);
    if (!(std::fabs(r) <= 1.0 && std::fabs(c) < std::fabs(r)))
        return g;
    // The weight changes form at the inflection's distance from the lowest
    // angle, measured towards the peak.
    const double full = x0 - g.lowest;
    const double d = std::fabs(std::acos(r) / Rad - g.lowest);
    if (d < std::fabs(full)) {
        g.split = g.lowest + std::copysign(d, full);
        g.two_pieces = true;
    }
    return g;
}

// The axial weight at the distance del (degrees) below the peak, in the form
// before (first) or after the change. C^2 - c^2 is formed as
// sin(2theta - 2phi) sin(2theta + 2phi): no cancellation near the peak.
double axial_weight(const Geometry &g, double del, bool first) {
    const double dr = del * Rad;
    const double sd = std::sin(dr), cd = std::cos(dr);
    const double C = g.cos_t * cd + g.sin_t * sd;
    const double e = sd * (g.sin_2t * cd - g.cos_2t * sd);
    const double h = e > 0.0 ? std::fabs(g.cos_t) / std::sqrt(e) : 0.0;
    const double aC = std::max(std::fabs(C), 1.0e-15);
    return first ? (g.sum * h - 1.0) / aC : 2.0 * g.smaller * h / aC;
}

// Node j (0-based) of the Gauss-Legendre rule of that index on [-1, 1].
void rule_node(int rule, int j, double &xi, double &om) {
    const int half = Rule_Points[static_cast<std::size_t>(rule)] / 2;
    const std::size_t off = static_cast<std::size_t>(Rule_Offset[static_cast<std::size_t>(rule)]);
    const int i = j < half ? j : j - half;
    xi = Abscissae[off + static_cast<std::size_t>(i)];
    om = Weights[off + static_cast<std::size_t>(i)];
    if (j < half)
        xi = -xi;
}

// The nodes of both pieces (rules ra, rb; ra < 0 for none): distance below
// the peak and weight normalised to unit sum. Both pieces are integrated in
// sigma with 2theta - 2phi = +-sigma^2, which takes the singularity at the
// peak out of piece B and its nearness out of piece A. Returns the count, 0
// when the weights do not add up to a usable normalisation.
int fill_nodes(const Geometry &g, int ra, int rb, double *del, double *w) {
    const double sign = g.x0 >= g.lowest ? 1.0 : -1.0;
    const double s_split = std::sqrt(std::fabs(g.x0 - g.split));
    const double s_lowest = std::sqrt(std::fabs(g.x0 - g.lowest));
    int n = 0;
    double F = 0.0;
    auto piece = [&](int rule, double from, double to, bool first) {
        for (int j = 0; j < Rule_Points[static_cast<std::size_t>(rule)]; ++j, ++n) {
            double xi, om;
            rule_node(rule, j, xi, om);
            const double sigma = from + (to - from) * 0.5 * (1.0 + xi);
            del[n] = sign * sigma * sigma;
            // d(2phi) = 2 sigma d(sigma) and d(sigma) = (to - from)/2 d(xi).
            w[n] = om * (to - from) * sigma * axial_weight(g, del[n], first);
            F += w[n];
        }
    };
    if (g.two_pieces && ra >= 0)
        piece(ra, s_split, s_lowest, true);
    piece(rb, 0.0, s_split, !g.two_pieces);
    if (!(std::fabs(F) > 1.0e-300))
        return 0;
    for (int j = 0; j < n; ++j)
        w[j] /= F;
    return n;
}

struct Node {
    float del, w;
};
// Per node the coefficients of the two asymmetry slopes: on the profile value
// and on its slope with respect to the peak position.
struct Slope_Node {
    float p1, x1, p2, x2;
};

// How the second asymmetry slope follows from the sums.
enum class Second_Slope { Own, Same, Zero };

// The set-up of one peak: key (x0, A1, A2, paired mode, the width it was made
// for) and nodes.
struct Peak_Setup {
    float x0 = 0, a1 = 0, a2 = 0, gamma = 0;
    bool paired = false, used = false;
    bool flat = false;
    double u = 0, v = 0;
    bool pair = false;
    Geometry g;
    int ra = -1, rb = 0, n = 0;
    bool slopes_ready = false;
    Second_Slope second = Second_Slope::Own;
    std::array<Node, Max_Nodes> nodes{};
    std::array<Slope_Node, Max_Nodes> slope{};
};

// Scratch of the set-ups, in double: base and moved nodes.
double base_del[Max_Nodes], base_w[Max_Nodes];
double plus_del[Max_Nodes], plus_w[Max_Nodes];
double minus_del[Max_Nodes], minus_w[Max_Nodes];

// The rules of both pieces for a peak of width gamma, together at most
// Max_Nodes points.
void rules_for(const Geometry &g, float gamma, int &ra, int &rb) {
    rb = Rule_For_Extent(static_cast<float>(std::fabs(g.x0 - g.split)), gamma);
    ra = g.two_pieces ? Rule_For_Extent(static_cast<float>(std::fabs(g.split - g.lowest)), gamma)
                      : -1;
    while (ra >= 0 &&
           Rule_Points[static_cast<std::size_t>(ra)] + Rule_Points[static_cast<std::size_t>(rb)] >
               Max_Nodes) {
        if (ra > rb)
            --ra;
        else
            --rb;
    }
}

void build(Peak_Setup &z, float a1, float a2, float x0, bool paired_mode, bool pv_rule,
           float gamma) {
    z.x0 = x0;
    z.a1 = a1;
    z.a2 = a2;
    z.gamma = gamma;
    z.paired = paired_mode;
    z.used = true;
    z.slopes_ready = false;
    z.pair = pv_rule ? (std::fabs(a2) < 1.0e-5f || a2 < 1.0e-6f) : (paired_mode || a2 < 1.0e-6f);
    const double A1 = a1, A2 = a2;
    z.u = z.pair ? (A1 - A2) / 2.0 : A1;
    z.v = z.pair ? (A1 + A2) / 2.0 : A2;
    z.g = geometry_of(z.u, z.v, x0);
    z.flat = std::fabs(x0 - z.g.lowest) < Flat_Extent;
    z.n = 0;
    if (z.flat)
        return;
    rules_for(z.g, gamma, z.ra, z.rb);
    z.n = fill_nodes(z.g, z.ra, z.rb, base_del, base_w);
    z.flat = z.n == 0;
    for (int j = 0; j < z.n; ++j)
        z.nodes[static_cast<std::size_t>(j)] = {static_cast<float>(base_del[j]),
                                                static_cast<float>(base_w[j])};
}

// Whether a set-up made for another width can serve gamma as it is.
bool serves_width(const Peak_Setup &z, float gamma) {
    if (z.gamma == gamma || z.flat)
        return true;
    int ra, rb;
    rules_for(z.g, gamma, ra, rb);
    return ra == z.ra && rb == z.rb;
}

// Derivatives of each normalised node weight and node position with respect
// to a move of the working pair along (du, dv), each 0 or 1, by central
// differences of the nodes themselves (the rules held), in pw (weights) and
// px (positions). Where a move changes the form of the integral (one of the
// pair or their difference near its threshold) the step shrinks until both
// sides keep it, else the largest one-sided difference that does is taken;
// false when none does.
bool node_slopes(const Peak_Setup &z, double du, double dv, double *pw, double *px) {
    const double h0 = 1.0e-4 * std::max({std::fabs(z.u), std::fabs(z.v), 1.0e-3});
    auto keeps = [&](double h, double *del, double *w) {
        const Geometry m = geometry_of(z.u + du * h, z.v + dv * h, z.x0);
        return m.two_pieces == z.g.two_pieces && fill_nodes(m, z.ra, z.rb, del, w) == z.n;
    };
    double h_one = 0.0;
    int side = 0;
    for (double h = h0; h > 1.0e-8 * h0; h *= 0.1) {
        const bool okp = keeps(h, plus_del, plus_w), okm = keeps(-h, minus_del, minus_w);
        if (okp && okm) {
            for (int j = 0; j < z.n; ++j) {
                pw[j] = (plus_w[j] - minus_w[j]) / (2.0 * h);
                px[j] = (plus_del[j] - minus_del[j]) / (2.0 * h);
            }
            return true;
        }
        if (side == 0 && (okp || okm)) {
            h_one = h;
            side = okp ? 1 : -1;
        }
    }
    if (side == 0)
        return false;
    keeps(side * h_one, plus_del, plus_w);
    for (int j = 0; j < z.n; ++j) {
        pw[j] = (plus_w[j] - base_w[j]) / (side * h_one);
        px[j] = (plus_del[j] - base_del[j]) / (side * h_one);
    }
    return true;
}

// The slope coefficients of a set-up: d P/d A = sum of (dw p - w d(del) px).
// At u = v the profile is symmetric in the two, so each slope along the
// parameters is half the slope along u = v.
void make_slopes(Peak_Setup &z) {
    z.slopes_ready = true;
    if (z.flat)
        return;
    // The base nodes again, in double.
    fill_nodes(z.g, z.ra, z.rb, base_del, base_w);
    static double dwu[Max_Nodes], dxu[Max_Nodes], dwv[Max_Nodes], dxv[Max_Nodes];
    const std::size_t n = static_cast<std::size_t>(z.n);
    const bool diagonal = !z.g.two_pieces && std::fabs(z.u - z.v) < 1.0e-5;
    auto slopes_along = [&](double du, double dv, double *pw, double *px) {
        if (!node_slopes(z, du, dv, pw, px)) {
            std::fill(pw, pw + n, 0.0);
            std::fill(px, px + n, 0.0);
        }
    };
    if (diagonal) {
        slopes_along(1.0, 1.0, dwu, dxu);
        for (std::size_t j = 0; j < n; ++j) {
            dwu[j] *= 0.5;
            dxu[j] *= 0.5;
        }
        std::copy(dwu, dwu + n, dwv);
        std::copy(dxu, dxu + n, dxv);
    } else {
        slopes_along(1.0, 0.0, dwu, dxu);
        slopes_along(0.0, 1.0, dwv, dxv);
    }
    // From the working pair to the parameters: u = (A1 - A2)/2, v = (A1 + A2)/2
    // when paired, u = A1, v = A2 otherwise.
    const double c1u = z.pair ? 0.5 : 1.0, c1v = z.pair ? 0.5 : 0.0;
    const double c2u = z.pair ? -0.5 : 0.0, c2v = z.pair ? 0.5 : 1.0;
    for (std::size_t j = 0; j < n; ++j) {
        const double w = base_w[j];
        Slope_Node &s = z.slope[j];
        s.p1 = static_cast<float>(c1u * dwu[j] + c1v * dwv[j]);
        s.x1 = static_cast<float>(-w * (c1u * dxu[j] + c1v * dxv[j]));
        s.p2 = static_cast<float>(c2u * dwu[j] + c2v * dwv[j]);
        s.x2 = static_cast<float>(-w * (c2u * dxu[j] + c2v * dxv[j]));
    }
    z.second = !diagonal ? Second_Slope::Own : z.pair ? Second_Slope::Zero : Second_Slope::Same;
}

// The profile pass visits the overlapping peaks of every point in turn: the
// set-ups of the last peaks are kept, the oldest replaced first (the peaks
// come and go in the order of their positions). Broad X-ray peaks (12 FWHM of
// a mostly Lorentzian shape) overlap by the dozen at high angles, by the
// hundred in large cells: the store holds the most peaks that reach one point
// (Reserve_Peak_Setups), else every peak would be rebuilt at every point. An
// index by peak position, two places a key and eight places a slot, finds a
// set-up without a search. A key matches within a tolerance and a set-up
// serves every width its rules serve, so what a set-up gives depends on the
// peak it was built for: the engine drops them all, and the store's size with
// them, as each run starts (Forget_Peak_Setups).
constexpr std::size_t Least_Slots = 128;
// Slots beyond the widest overlap: a peak leaves the store only once this many
// newer ones came in after it.
constexpr std::size_t Spare_Slots = 8;
std::vector<Peak_Setup> slots(Least_Slots);
std::size_t wanted_slots = Least_Slots;
std::size_t next_slot = 0, last_slot = 0;
struct Index_Entry {
    std::uint32_t bits = 0;
    std::uint32_t slot = 0;
    bool used = false;
};
// A power of two, 2^index_bits places.
constexpr int Least_Index_Bits = 10;
int index_bits = Least_Index_Bits;
std::vector<Index_Entry> slot_index(std::size_t{1} << Least_Index_Bits);

// Sizes the store to what Reserve_Peak_Setups asked, once, before the peak
// that needs it: all set-ups are dropped (they would be rebuilt the same).
void grow_store() {
    int bits = index_bits;
    while ((std::size_t{1} << bits) < 8 * wanted_slots)
        ++bits;
    slots.clear();
    slots.shrink_to_fit();
    slots.resize(wanted_slots);
    index_bits = bits;
    slot_index.assign(std::size_t{1} << bits, Index_Entry{});
    next_slot = 0;
    last_slot = 0;
}
// The plotter's routine keeps its own.
Peak_Setup plotter_setup;

bool same_key(const Peak_Setup &z, float a1, float a2, float x0, bool paired_mode) {
    return z.used && z.paired == paired_mode && std::fabs(x0 - z.x0) <= 1.0e-6f &&
           std::fabs(a1 - z.a1) <= 1.0e-6f && std::fabs(a2 - z.a2) <= 1.0e-6f;
}

std::uint32_t bits_of(float x) {
    std::uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// Whether the entry still names a slot that holds its peak.
bool live(const Index_Entry &e) {
    return e.used && slots[e.slot].used && bits_of(slots[e.slot].x0) == e.bits;
}

Peak_Setup &slot_for(float a1, float a2, float x0, bool paired_mode, float gamma) {
    Peak_Setup *hit = nullptr;
    if (wanted_slots > slots.size()) [[unlikely]]
        grow_store();
    if (same_key(slots[last_slot], a1, a2, x0, paired_mode)) {
        hit = &slots[last_slot];
    } else {
        const std::uint32_t bits = bits_of(x0);
        const int shift = 32 - index_bits;
        const std::uint32_t h1 = (bits * 2654435761u) >> shift;
        const std::uint32_t h2 = ((bits ^ (bits >> 13)) * 0x85ebca6bu) >> shift;
        Index_Entry &e1 = slot_index[h1], &e2 = slot_index[h2];
        for (Index_Entry *e : {&e1, &e2})
            if (hit == nullptr && e->used && e->bits == bits &&
                same_key(slots[e->slot], a1, a2, x0, paired_mode))
                hit = &slots[e->slot];
        if (hit == nullptr) {
            const std::size_t s = next_slot;
            next_slot = (next_slot + 1) % slots.size();
            build(slots[s], a1, a2, x0, paired_mode, false, gamma);
            Index_Entry &e = !live(e1) ? e1 : !live(e2) ? e2 : e1.slot == s ? e1 : e2;
            e = {bits, static_cast<std::uint32_t>(s), true};
            hit = &slots[s];
        }
        last_slot = static_cast<std::size_t>(hit - slots.data());
    }
    if (!serves_width(*hit, gamma))
        build(*hit, hit->a1, hit->a2, hit->x0, paired_mode, false, gamma);
    return *hit;
}

// Legendre P_n and its derivative at four abscissae at once by the
// three-term recurrence, its coefficients taken from the table c (2k - 1)/k
// and (k - 1)/k: the four chains overlap, and no division is on them.
void legendre4(int n, const double (*c)[2], const double *x, double *p, double *dp) {
    double p0[4] = {1.0, 1.0, 1.0, 1.0}, p1[4] = {x[0], x[1], x[2], x[3]};
    for (int k = 2; k <= n; ++k)
        for (int l = 0; l < 4; ++l) {
            const double p2 = c[k][0] * x[l] * p1[l] - c[k][1] * p0[l];
            p0[l] = p1[l];
            p1[l] = p2;
        }
    for (int l = 0; l < 4; ++l) {
        p[l] = p1[l];
        dp[l] = n * (x[l] * p1[l] - p0[l]) / (x[l] * x[l] - 1.0);
    }
}

float arc_term(float y, float t, float s) {
    if (std::fabs(y - t) < 1.0e-5f)
        return Half_Pi;
    float sg = std::sin(y);
    float a = std::min(1.0f, (sg - s * s) / std::fabs(s * (sg - 1.0f)));
    float b = std::max(-1.0f, -(s * s + sg) / std::fabs(s * (sg + 1.0f)));
    return 0.5f * (std::asin(a) - std::asin(b));
}

float log_term_of_sine(float sg) {
    return 0.25f * (std::log(std::fabs(1.0f + sg)) - std::log(std::fabs(sg - 1.0f)));
}

// The sums of one point over the nodes of a set-up; D = x - x0.
struct Sums {
    float P = 0, x0 = 0, gamma = 0, eta = 0, s1 = 0, s2 = 0;
};

// The pseudo-Voigt at each node is formed inline, one exponential and one
// division a node. The exponentials come first, in a loop of their own: a
// call clobbers every float register, and the sums would be saved and
// reloaded around each. Gaussian values below the smallest normal float are
// taken as 0: subnormal arithmetic would cost more than the whole node.
template <bool Derivatives, int Slopes>
Sums node_sums(const Peak_Setup &z, float eta, float gamma, float D) {
    const float ig = 1.0f / gamma;
    const float kb = 1.6651093f * ig, gc = 0.93943727f * ig, gx = 5.545178f * ig * ig;
    const float g2 = gamma * gamma, lc = 0.63661975f * gamma, lx = 5.092958f * gamma;
    const float ce = 1.0f - eta;
    const Node *nd = z.nodes.data();
    const Slope_Node *sn = z.slope.data();
    const int n = z.n;
    float gauss[Max_Nodes];
    for (int j = 0; j < n; ++j) {
        const float r = kb * (D + nd[j].del);
        const float b = r * r;
        gauss[j] = b <= 87.0f ? gc * std::exp(-b) : 0.0f;
    }
    float S = 0, Sx = 0, Sg = 0, Se = 0, T1 = 0, T2 = 0;
    for (int j = 0; j < n; ++j) {
        const float d = D + nd[j].del;
        const float w = nd[j].w;
        const float G = gauss[j];
        const float d2 = d * d;
        const float iq = 1.0f / (g2 + 4.0f * d2);
        const float L = lc * iq;
        const float p = eta * L + ce * G;
        S += w * p;
        if constexpr (Derivatives || Slopes > 0) {
            const float px = eta * (lx * d * iq * iq) + ce * (gx * d * G);
            if constexpr (Derivatives) {
                const float r = kb * d;
                const float Gg = (2.0f * r * r - 1.0f) * G * ig;
                const float Lg = 0.63661975f * (4.0f * d2 - g2) * iq * iq;
                Sx += w * px;
                Sg += w * (eta * Lg + ce * Gg);
                Se += w * (L - G);
            }
            if constexpr (Slopes > 0)
                T1 += sn[j].p1 * p + sn[j].x1 * px;
            if constexpr (Slopes > 1)
                T2 += sn[j].p2 * p + sn[j].x2 * px;
        }
    }
    return {S, Sx, Sg, Se, T1, T2};
}

} // namespace

void Reserve_Peak_Setups(int peaks) {
    const std::size_t want = static_cast<std::size_t>(std::max(peaks, 0)) + Spare_Slots;
    wanted_slots = std::max(wanted_slots, want);
}

std::size_t Peak_Setup_Slots() {
    return std::max(slots.size(), wanted_slots);
}

void Forget_Peak_Setups() {
    // The size an earlier run asked changes which set-ups live from one pass to the
    // next: the run asks its own.
    wanted_slots = Least_Slots;
    index_bits = Least_Index_Bits;
    slots.assign(Least_Slots, Peak_Setup{});
    slot_index.assign(std::size_t{1} << index_bits, Index_Entry{});
    next_slot = 0;
    last_slot = 0;
}

int Rule_For_Extent(float extent, float gamma) {
    if (!(gamma > 0.0f))
        return Rule_Count - 1;
    const float need = 6.0f + 8.0f * extent / gamma;
    for (int k = 0; k < Rule_Count - 1; ++k)
        if (static_cast<float>(Rule_Points[static_cast<std::size_t>(k)]) >= need)
            return k;
    return Rule_Count - 1;
}

void init_prof_val() {
    static double c[Max_Nodes + 1][2];
    for (int k = 2; k <= Max_Nodes; ++k) {
        c[k][0] = (2.0 * k - 1.0) / k;
        c[k][1] = (k - 1.0) / k;
    }
    for (int r = 0; r < Rule_Count; ++r) {
        const int n = Rule_Points[static_cast<std::size_t>(r)];
        const int half = n / 2;
        for (int i0 = 0; i0 < half; i0 += 4) {
            // Roots i0 + 1 ... counted from x = 1 downward, Newton from
            // Tricomi's first guess; four steps take it to double precision
            // (steps below 1e-15 are rounding noise).
            double x[4], p[4], dp[4];
            for (int l = 0; l < 4; ++l)
                x[l] = std::cos(Pi_Double * (std::min(i0 + l, half - 1) + 0.75) / (n + 0.5));
            for (int it = 0; it < 20; ++it) {
                legendre4(n, c, x, p, dp);
                double big = 0.0;
                for (int l = 0; l < 4; ++l) {
                    const double dx = p[l] / dp[l];
                    x[l] -= dx;
                    big = std::max(big, std::fabs(dx));
                }
                if (big <= 1e-15)
                    break;
            }
            legendre4(n, c, x, p, dp);
            for (int l = 0; l < 4 && i0 + l < half; ++l) {
                // Stored ascending.
                const std::size_t at = static_cast<std::size_t>(
                    Rule_Offset[static_cast<std::size_t>(r)] + half - 1 - (i0 + l));
                Abscissae[at] = static_cast<float>(x[l]);
                Weights[at] = static_cast<float>(2.0 / ((1.0 - x[l] * x[l]) * dp[l] * dp[l]));
            }
        }
    }
    Tables_Ready = true;
}

float dfunc_int(float y, float t) {
    return arc_term(y, t, std::sin(t));
}

float extra_int(float y) {
    return log_term_of_sine(std::sin(y));
}

void detail::axial_prof_val(float eta, float gamma, float asym1, float asym2, float x, float x0,
                            float &dP_dx0, float &dP_dgamma, float &dP_deta, float &dP_dasym1,
                            float &dP_dasym2, float &P, bool paired_mode) {
    Peak_Setup *z = &slot_for(asym1, asym2, x0, paired_mode, gamma);
    if (z->flat) {
        detail::symmetric_prof_val(eta, gamma, x, x0, dP_dx0, dP_dgamma, dP_deta, P);
        return;
    }
    const float D = x - x0;
    if (Values_Only) {
        P = node_sums<false, 0>(*z, eta, gamma, D).P;
        dP_dx0 = 0.0f;
        dP_dgamma = 0.0f;
        dP_deta = 0.0f;
        return;
    }
    Sums s;
    if (!Asymmetry_Slopes) {
        s = node_sums<true, 0>(*z, eta, gamma, D);
    } else {
        if (!z->slopes_ready)
            make_slopes(*z);
        if (z->second == Second_Slope::Own)
            s = node_sums<true, 2>(*z, eta, gamma, D);
        else
            s = node_sums<true, 1>(*z, eta, gamma, D);
        dP_dasym1 = s.s1;
        dP_dasym2 = z->second == Second_Slope::Own    ? s.s2
                    : z->second == Second_Slope::Same ? s.s1
                                                      : 0.0f;
    }
    P = s.P;
    dP_dx0 = s.x0;
    dP_dgamma = s.gamma;
    dP_deta = s.eta;
}

void calc_pseudo_voigt(std::span<const float> x, std::span<float> y, float x0, float eta,
                       float gamma, float asym1, float asym2) {
    const bool asymmetric = std::fabs(asym1) + std::fabs(asym2) >= 1.0e-5f;
    Peak_Setup &z = plotter_setup;
    if (asymmetric && (!same_key(z, asym1, asym2, x0, false) || !serves_width(z, gamma)))
        build(z, asym1, asym2, x0, false, true, gamma);
    float dx, dg, de;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!asymmetric || z.flat)
            psvoigtian(x[i], x0, eta, gamma, dx, dg, de, y[i]);
        else
            y[i] = node_sums<false, 0>(z, eta, gamma, x[i] - x0).P;
    }
}

} // namespace lkrn_powderprofiles_finger
