#include "engine/profiles/shapes/lkrn_powderprofiles_finger.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace lkrn_powderprofiles_finger {

namespace {

constexpr double Pi_Double = 3.141592653589793;
constexpr float Pi = 3.1415927f;
constexpr float Half_Pi = 1.5707964f;
constexpr double To_Degrees = 57.29577951308232;

// The set-up of the last peak with asymmetry: key and derived values.
struct Asymmetry_Setup {
    float x0 = 0, a1 = 0, a2 = 0;
    float cos_t = 0;
    float u = 0, v = 0, sum = 0, diff = 0, sum2 = 0;
    bool equal = false;
    float infl_deg = 0, cos_infl = 0;
    float min_deg = 0;
    float amin = 0, ainfl = 0;
    float rho = 0, norm = 0, fa = 0, fb = 0;
    int rule = 0, points = 0, half = 0;
    // Per quadrature point, in evaluation order: the angle 2phi, the weight
    // omega W and the weights of the two asymmetry sums; they depend on the
    // peak only, not on the point.
    std::array<float, 1000> phi{}, ow{}, tu{}, tv{};
    float F = 0;
};
Asymmetry_Setup cache;

// The profile pass visits the overlapping peaks of every point in turn, so
// prof_val keeps the set-ups of the last peaks: each with the set-ups of the
// same peak with one asymmetry parameter moved by +-h (a1 + h, a1 - h, a2 + h,
// a2 - h, the peak's own quadrature rule) for the asymmetry slopes.
struct Peak_Slot {
    Asymmetry_Setup base;
    std::array<Asymmetry_Setup, 4> moved;
    float h1 = 0, h2 = 0;
    bool used = false, paired = false, moved_ready = false;
};
// Broad X-ray peaks (12 FWHM of a mostly Lorentzian shape) overlap by the
// dozen at high angles: 24 slots halved the PbSO4 X-ray run's speed.
constexpr std::size_t Slot_Count = 128;
std::array<Peak_Slot, Slot_Count> slots;
std::size_t next_slot = 0;

// Legendre P_n and its derivative at x by the three-term recurrence.
void legendre(int n, double x, double &p, double &dp) {
    double p0 = 1.0, p1 = x;
    for (int k = 2; k <= n; ++k) {
        double p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
        p0 = p1;
        p1 = p2;
    }
    p = p1;
    dp = n * (x * p1 - p0) / (x * x - 1.0);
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

void fill_nodes(Asymmetry_Setup &z) {
    const float m = (z.x0 + z.min_deg) / 2.0f;
    const float w = (z.x0 - z.min_deg) / 2.0f;
    const float c = std::fabs(z.cos_t);
    const float c2 = z.cos_t * z.cos_t;
    const float lim = std::fabs(z.infl_deg - z.min_deg);
    const float ci = std::fabs(z.cos_infl);
    const float two_min = 2.0f * std::min(z.u, z.v);
    const bool to_v = z.v <= z.u;
    const std::size_t off = static_cast<std::size_t>(Rule_Offset[static_cast<std::size_t>(z.rule)]);
    float F = 0;
    std::size_t at = 0;
    for (int j = 0; j < z.half; ++j) {
        const float xi = Abscissae[off + static_cast<std::size_t>(j)];
        const float om = Weights[off + static_cast<std::size_t>(j)];
        for (int sign = 0; sign < 2; ++sign, ++at) {
            float phi = sign == 0 ? m - xi * w : m + xi * w;
            float C = static_cast<float>(std::cos(static_cast<double>(phi) * Pi_Double / 180.0));
            if (std::fabs(C) < 1.0e-15f)
                C = 1.0e-15f;
            float aC = std::fabs(C);
            float e = C * C - c2;
            float h = e > 0.0f ? c / std::sqrt(e) : 0.0f;
            float W =
                std::fabs(phi - z.min_deg) <= lim ? (z.sum * h - 1.0f) / aC : two_min * h / aC;
            z.phi[at] = phi;
            z.ow[at] = om * W;
            F += om * W;
            if (aC <= ci) {
                z.tu[at] = to_v ? 0.0f : 2.0f * om * h;
                z.tv[at] = to_v ? 2.0f * om * h : 0.0f;
            } else {
                z.tu[at] = om * h;
                z.tv[at] = om * h;
            }
            // The sums divide by |C| after the product with P; kept as a divisor.
            z.tu[at] /= aC;
            z.tv[at] /= aC;
        }
    }
    z.F = F;
}

void setup(Asymmetry_Setup &z, float a1, float a2, float x0, bool paired_mode, bool pv_rule,
           int forced_rule = -1) {
    z.x0 = x0;
    z.a1 = a1;
    z.a2 = a2;
    float t = static_cast<float>(static_cast<double>(x0) * Pi_Double / 180.0);
    float c = std::cos(t), s = std::sin(t);
    z.cos_t = c;
    bool pair = pv_rule ? (std::fabs(a2) < 1.0e-5f || a2 < 1.0e-6f) : (paired_mode || a2 < 1.0e-6f);
    if (pair) {
        z.u = (a1 - a2) / 2.0f;
        z.v = (a1 + a2) / 2.0f;
    } else {
        z.u = a1;
        z.v = a2;
    }
    z.sum = z.u + z.v;
    z.diff = z.u - z.v;
    z.sum2 = z.sum * z.sum;
    z.equal = std::fabs(z.diff) < 1.0e-5f;

    float r = c * std::sqrt(z.diff * z.diff + 1.0f);
    float infl = (std::fabs(r) <= 1.0f && std::fabs(c) < std::fabs(r)) ? std::acos(r) : t;
    z.cos_infl = std::cos(infl);
    float s_infl = std::sin(infl);
    if (std::fabs(z.u) <= 1.0e-6f || std::fabs(z.v) <= 1.0e-6f || z.equal) {
        infl = t;
        s_infl = s;
    }
    float rm = c * std::sqrt(z.sum2 + 1.0f);
    float phimin;
    if (std::fabs(rm) <= 1.0f)
        phimin = std::acos(rm);
    else
        phimin = rm > 0.0f ? 0.0f : Pi;
    z.infl_deg = static_cast<float>(static_cast<double>(infl) * To_Degrees);
    z.min_deg = static_cast<float>(static_cast<double>(phimin) * To_Degrees);
    z.rho = 0.5f / z.v;
    z.amin = arc_term(phimin, t, s);
    z.ainfl = z.equal ? Half_Pi : arc_term(infl, t, s);
    float ei = log_term_of_sine(s_infl);
    float em = log_term_of_sine(std::sin(phimin));
    if (z.equal) {
        // The general normalisation at u = v: 2 rho, as the asymmetry
        // derivatives need it.
        z.norm = (Half_Pi - z.amin) - 2.0f * z.rho * (ei - em);
        z.fa = z.rho * (Half_Pi - z.amin);
        z.fb = z.fa - 2.0f * z.rho * z.norm;
    } else {
        z.norm = z.sum * z.rho * (z.ainfl - z.amin) - 2.0f * z.rho * (ei - em) +
                 (std::min(z.u, z.v) / z.v) * (Half_Pi - z.ainfl);
        float g1 = z.rho * (z.ainfl - z.amin);
        float g2 = z.rho * static_cast<float>(Pi_Double - z.amin - z.ainfl);
        if (z.u > z.v) {
            z.fa = g1;
            z.fb = g2 - 2.0f * z.rho * z.norm;
        } else {
            z.fa = g2;
            z.fb = g1 - 2.0f * z.rho * z.norm;
        }
    }
    // Above 90 degrees the lowest angle lies above the peak: the width counts.
    z.rule = forced_rule >= 0 ? forced_rule : Rule_For_Width(std::fabs(x0 - z.min_deg));
    z.points = Rule_Points[static_cast<std::size_t>(z.rule)];
    z.half = z.points / 2;
    if (z.norm <= 1.0e-6f)
        z.norm = 1.0f;
    fill_nodes(z);
}

bool setup_is_current(const Asymmetry_Setup &z, float a1, float a2, float x0) {
    return std::fabs(x0 - z.x0) <= 1.0e-6f && std::fabs(a1 - z.a1) <= 1.0e-6f &&
           std::fabs(a2 - z.a2) <= 1.0e-6f;
}

Peak_Slot &slot_for(float a1, float a2, float x0, bool paired_mode) {
    for (Peak_Slot &p : slots)
        if (p.used && p.paired == paired_mode && setup_is_current(p.base, a1, a2, x0))
            return p;
    Peak_Slot &p = slots[next_slot];
    next_slot = (next_slot + 1) % Slot_Count;
    setup(p.base, a1, a2, x0, paired_mode, false);
    p.used = true;
    p.paired = paired_mode;
    p.moved_ready = false;
    return p;
}

} // namespace

int Rule_For_Width(float width) {
    int K = static_cast<int>(1000.0f * width);
    for (int k = 0; k < Rule_Count - 1; ++k)
        if (Rule_Points[static_cast<std::size_t>(k)] >= K)
            return k;
    return Rule_Count - 1;
}

void init_prof_val() {
    for (int k = 0; k < Rule_Count; ++k) {
        int n = Rule_Points[static_cast<std::size_t>(k)];
        int half = n / 2;
        for (int i = 0; i < half; ++i) {
            // Root i + 1 counted from x = 1 downward; stored ascending.
            double x = std::cos(Pi_Double * (i + 0.75) / (n + 0.5));
            double p = 0, dp = 1;
            for (int it = 0; it < 100; ++it) {
                legendre(n, x, p, dp);
                double dx = p / dp;
                x -= dx;
                if (std::fabs(dx) < 1e-16)
                    break;
            }
            legendre(n, x, p, dp);
            double w = 2.0 / ((1.0 - x * x) * dp * dp);
            std::size_t at =
                static_cast<std::size_t>(Rule_Offset[static_cast<std::size_t>(k)] + half - 1 - i);
            Abscissae[at] = static_cast<float>(x);
            Weights[at] = static_cast<float>(w);
        }
    }
    Tables_Ready = true;
}

void gaussian(float x, float x0, float gamma, float &dG_dx0, float &dG_dgamma, float &G) {
    float d = x - x0;
    if (std::fabs(d) / gamma > 6.0f) {
        G = 0.0f;
        dG_dx0 = 0.0f;
        dG_dgamma = 0.0f;
        return;
    }
    float r = 1.6651093f * d / gamma;
    float b = r * r;
    G = 0.93943727f * std::exp(-b) / gamma;
    dG_dx0 = 5.545178f * d * G / (gamma * gamma);
    dG_dgamma = (2.0f * b - 1.0f) * G / gamma;
}

void lorentzian(float x, float x0, float gamma, float &dL_dx0, float &dL_dgamma, float &L) {
    float d = x - x0;
    float q = gamma * gamma + 4.0f * d * d;
    L = 0.63661975f * gamma / q;
    dL_dx0 = 5.092958f * gamma * d / (q * q);
    dL_dgamma = 0.63661975f * (4.0f * d * d - gamma * gamma) / (q * q);
}

void psvoigtian(float x, float x0, float eta, float gamma, float &dP_dx0, float &dP_dgamma,
                float &dP_deta, float &P) {
    float gx, gg, G, lx, lg, L;
    gaussian(x, x0, gamma, gx, gg, G);
    lorentzian(x, x0, gamma, lx, lg, L);
    P = eta * L + (1.0f - eta) * G;
    dP_dx0 = eta * lx + (1.0f - eta) * gx;
    dP_dgamma = eta * lg + (1.0f - eta) * gg;
    dP_deta = L - G;
}

float dfunc_int(float y, float t) {
    return arc_term(y, t, std::sin(t));
}

float extra_int(float y) {
    return log_term_of_sine(std::sin(y));
}

namespace {

// Profile value of a set-up peak at x: the quadrature sum over its F.
float value_of(const Asymmetry_Setup &z, float eta, float gamma, float x, float x0) {
    float S = 0, dx, dg, de;
    const int n = 2 * z.half;
    for (int j = 0; j < n; ++j) {
        const std::size_t a = static_cast<std::size_t>(j);
        float p;
        psvoigtian((x + x0 - z.phi[a]), x0, eta, gamma, dx, dg, de, p);
        S += z.ow[a] * p;
    }
    return S / (std::fabs(z.F) <= 1.0e-6f ? 1.0f : z.F);
}

} // namespace

void prof_val(float eta, float gamma, float asym1, float asym2, float x, float x0, float &dP_dx0,
              float &dP_dgamma, float &dP_deta, float &dP_dasym1, float &dP_dasym2, float &P,
              bool with_asymmetry, bool paired_mode) {
    // Without both parameters the set-up would divide by zero: no asymmetry.
    if (!with_asymmetry || std::fabs(asym1) + std::fabs(asym2) < 1.0e-5f) {
        psvoigtian(x, x0, eta, gamma, dP_dx0, dP_dgamma, dP_deta, P);
        dP_dasym1 = 0.0f;
        dP_dasym2 = 0.0f;
        return;
    }
    Peak_Slot &slot = slot_for(asym1, asym2, x0, paired_mode);
    const Asymmetry_Setup &z = slot.base;
    float F = z.F, S = 0, Sx = 0, Sg = 0, Se = 0, Tu = 0, Tv = 0;
    const int n = 2 * z.half;
    for (int j = 0; j < n; ++j) {
        const std::size_t a = static_cast<std::size_t>(j);
        float px, pg, pe, p;
        psvoigtian((x + x0 - z.phi[a]), x0, eta, gamma, px, pg, pe, p);
        const float ow = z.ow[a];
        S += ow * p;
        Sx += ow * px;
        Sg += ow * pg;
        Se += ow * pe;
        Tu += z.tu[a] * p;
        Tv += z.tv[a] * p;
    }
    if (std::fabs(F) <= 1.0e-6f)
        F = 1.0f;
    P = S / F;
    dP_dx0 = Sx / F;
    dP_dgamma = Sg / F;
    dP_deta = Se / F;
    if (!Asymmetry_Slopes) {
        dP_dasym1 = 0.0f;
        dP_dasym2 = 0.0f;
        return;
    }
    float Du = Tu / F - P * z.fa / z.norm;
    float Dv = Tv / F - P / z.v - P * z.fb / z.norm;
    if (paired_mode || asym2 < 1.0e-6f) {
        dP_dasym1 = (Du + Dv) / 2.0f;
        dP_dasym2 = (Dv - Du) / 2.0f;
        return;
    }
    // The closed-form slopes above leave out how the lowest angle, the
    // inflection and the normalisation move with the parameters; at S_L = D_L
    // they even take the wrong sign, and a refinement of the asymmetry then
    // swings from cycle to cycle. Central differences of the same quadrature
    // (its rule held) are used instead while both steps stay in this branch.
    const float h1 = std::max(0.02f * asym1, 1.0e-5f), h2 = std::max(0.02f * asym2, 1.0e-5f);
    if (asym2 - h2 < 1.0e-6f || asym1 - h1 <= 0.0f) {
        dP_dasym1 = Du;
        dP_dasym2 = Dv;
        return;
    }
    // With S_L = D_L (the usual constraint) the profile is symmetric in the
    // two, so each slope is half the slope along S_L = D_L: two quadratures.
    const bool equal = std::fabs(asym1 - asym2) < 1.0e-6f;
    if (!slot.moved_ready) {
        if (equal) {
            setup(slot.moved[0], asym1 + h1, asym2 + h1, x0, false, false, z.rule);
            setup(slot.moved[1], asym1 - h1, asym2 - h1, x0, false, false, z.rule);
        } else {
            setup(slot.moved[0], asym1 + h1, asym2, x0, false, false, z.rule);
            setup(slot.moved[1], asym1 - h1, asym2, x0, false, false, z.rule);
            setup(slot.moved[2], asym1, asym2 + h2, x0, false, false, z.rule);
            setup(slot.moved[3], asym1, asym2 - h2, x0, false, false, z.rule);
        }
        slot.h1 = h1;
        slot.h2 = h2;
        slot.moved_ready = true;
    }
    const float d1 =
        (value_of(slot.moved[0], eta, gamma, x, x0) - value_of(slot.moved[1], eta, gamma, x, x0)) /
        (2.0f * slot.h1);
    if (equal) {
        dP_dasym1 = d1 / 2.0f;
        dP_dasym2 = d1 / 2.0f;
        return;
    }
    dP_dasym1 = d1;
    dP_dasym2 =
        (value_of(slot.moved[2], eta, gamma, x, x0) - value_of(slot.moved[3], eta, gamma, x, x0)) /
        (2.0f * slot.h2);
}

void calc_pseudo_voigt(std::span<const float> x, std::span<float> y, float x0, float eta,
                       float gamma, float asym1, float asym2) {
    float dx, dg, de;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (std::fabs(asym1) + std::fabs(asym2) < 1.0e-5f) {
            psvoigtian(x[i], x0, eta, gamma, dx, dg, de, y[i]);
            continue;
        }
        if (!setup_is_current(cache, asym1, asym2, x0))
            setup(cache, asym1, asym2, x0, false, true);
        const Asymmetry_Setup &z = cache;
        float F = z.F, S = 0;
        const int n = 2 * z.half;
        for (int j = 0; j < n; ++j) {
            const std::size_t a = static_cast<std::size_t>(j);
            float p;
            psvoigtian((x[i] + x0 - z.phi[a]), x0, eta, gamma, dx, dg, de, p);
            S += z.ow[a] * p;
        }
        if (std::fabs(F) <= 1.0e-6f)
            F = 1.0f;
        y[i] = S / F;
    }
}

} // namespace lkrn_powderprofiles_finger
