/*
 * Evaluates pseudo-Voigt shapes and their slopes, and turns pairs of widths into the parameters
 * those shapes take. The shape functions work on the squared reduced distance X, so callers apply
 * the chain rule for position and width themselves. The Thompson-Cox-Hastings routines share the
 * helpers of the unnamed namespace: a width H comes first, then q = HL/H, and the derivatives are
 * built from both. The Pearson VII routine reads a constant table and extends it by recurrence. No
 * call leaves state behind for another.
 */
#include "engine/profiles/shapes/peak_functions.h"

#include <cmath>

namespace lkrn_peak_functions {

// Both terms fall to half their height at X = 0.25, that is at DELTA = H/2, so H is the FWHM for
// any eta.
float Pv_Value(float eta, float X) {
    return (1.0f - eta) * 0.93943727f * std::exp(-2.7725887f * X) +
           eta * 0.63661975f / (1.0f + 4.0f * X);
}

// The minus sign is left out, so the result is positive for eta from 0 to 1. The slope over DELTA
// is -2 DELTA/H^2 times this, before the division by H.
float Pv_Slope(float eta, float X) {
    float d = 1.0f + 4.0f * X;
    return eta * 2.546479f / (d * d) + (1.0f - eta) * 2.6046731f * std::exp(-2.7725887f * X);
}

float Pv_Eta_Derivative(float X) {
    return 0.63661975f / (1.0f + 4.0f * X) - 0.93943727f * std::exp(-2.7725887f * X);
}

// The height at X = 0 is 1 for any eta, so this form has no unit area.
float Pv_Value_Unnormalized(float eta, float X) {
    return (1.0f - eta) * std::exp(-2.7725887f * X) + eta / (1.0f + 4.0f * X);
}

float Pv_Eta_Derivative_Unnormalized(float X) {
    return 1.0f / (1.0f + 4.0f * X) - std::exp(-2.7725887f * X);
}

namespace {
// The fifth power of H; with one width zero it reduces to the fifth power of the other.
float tch_sum(float HG, float HL) {
    float g2 = HG * HG, l2 = HL * HL;
    return g2 * g2 * HG + 2.69269f * g2 * g2 * HL + 2.42843f * g2 * HG * l2 +
           4.47163f * g2 * l2 * HL + 0.07842f * HG * l2 * l2 + l2 * l2 * HL;
}
// The coefficients add up to 1, so a pure Lorentzian (q = 1) gives eta = 1; the floor applies at q
// = 0.
float tch_eta(float q) {
    float eta = q * (1.36603f - 0.47719f * q + 0.11116f * q * q);
    return eta < 1.0e-6f ? 1.0e-6f : eta;
}
// With no width at all q would be 0/0: the peak is then taken as Gaussian.
float tch_q(float HL, float H) {
    return H > 0.0f ? HL / H : 0.0f;
}
// From H^5 = S follows dH = dS/(5 H^4), hence the factor 0.2 and a nonzero H as precondition. For
// HL = 0, H equals HG and the slopes are 1 and 0.2 * 2.69269 = 0.5385.
void tch_width_derivatives(float HG, float HL, float H, float &dH_dHG, float &dH_dHL) {
    float g2 = HG * HG, l2 = HL * HL;
    float h4 = H * H * H * H;
    dH_dHG = 0.2f *
             (5.0f * g2 * g2 + 10.77076f * g2 * HG * HL + 7.28529f * g2 * l2 +
              8.94326f * HG * l2 * HL + 0.07842f * l2 * l2) /
             h4;
    dH_dHL = 0.2f *
             (2.69269f * g2 * g2 + 4.85686f * g2 * HG * HL + 13.41489f * g2 * l2 +
              0.31368f * HG * l2 * HL + 5.0f * l2 * l2) /
             h4;
}
float tch_deta_dq(float q) {
    return 1.36603f - 0.95438f * q + 0.33348f * q * q;
}
} // namespace

void Tch_Fwhm_Eta(float HG, float HL, float &H, float &eta) {
    H = std::pow(tch_sum(HG, HL), 0.2f);
    eta = tch_eta(tch_q(HL, H));
}

// Modes 1 and 2 read H and q as inputs, so mode 0 normally runs first with the same widths.
void Tch_Pv_Parameters(int mode, float HG, float HL, float &H, float &q, float *eta, float *dH_dHG,
                       float *dH_dHL, float *deta_dq) {
    switch (mode) {
    case 0:
        // A negative width can make the sum negative, and pow with exponent 0.2 would then return
        // NaN.
        H = std::pow(std::fabs(tch_sum(HG, HL)), 0.2f);
        q = tch_q(HL, H);
        if (eta)
            *eta = tch_eta(q);
        break;
    case 1:
        // The two slopes are computed as a pair: if either pointer is null, neither is written.
        if (dH_dHG && dH_dHL)
            tch_width_derivatives(HG, HL, H, *dH_dHG, *dH_dHL);
        break;
    case 2:
        if (deta_dq)
            *deta_dq = tch_deta_dq(q);
        break;
    default:
        break;
    }
}

// H must be the nonzero width belonging to HG and HL. Since q = HL/H, HG acts on eta only through
// H, while HL also acts directly, which gives the 1 in the last line.
void Tch_Derivatives(float HG, float HL, float H, float &dH_dHG, float &dH_dHL, float &deta_dHG,
                     float &deta_dHL) {
    tch_width_derivatives(HG, HL, H, dH_dHG, dH_dHL);
    float q = HL / H;
    float e = tch_deta_dq(q);
    deta_dHG = -e * q * dH_dHG / H;
    deta_dHL = e * (1.0f - q * dH_dHL) / H;
}

// Both functions are odd in z; Fb also changes sign at z^2 = 0.75.
void Asym_Fa_Fb(float z, float &Fa, float &Fb) {
    Fa = 2.0f * z * std::exp(-z * z);
    Fb = Fa * (4.0f * z * z - 3.0f);
}

void Pv_To_Voigt_Widths(float H, float eta, float &HG, float &HL) {
    // phi is the ratio of FWHM to integral breadth: 0.9394 for eta = 0 and 0.6366 for eta = 1.
    // Hence beta is the integral breadth.
    float phi = 2.0f * (eta / 3.1415927f + (1.0f - eta) / 2.1289341f);
    float beta = H / phi;
    // The square root below needs phi - 2/pi not to be negative.
    if (phi >= 0.63661975f) {
        float bg = beta * (0.642f + 1.4187f * std::sqrt(phi - 0.63661975f) - 2.2043f * phi +
                           1.8706f * phi * phi);
        float bl = beta * (2.0207f - 0.4803f * phi - 1.7756f * phi * phi);
        // The fits give integral breadths; these factors turn them into FWHMs.
        HG = 2.0f * bg / 2.1289341f;
        HL = 0.63661975f * bl;
    } else {
        HG = 2.0f * beta / 2.1289341f;
        HL = 0.0f;
    }
}

// clang-format off
const std::array<Pearson_VII_Row, Pearson_VII_Rows> Pearson_VII_Table{{
    {0.156535f, 1.390517f}, //  1  m = 0.60
    {0.183771f, 1.333987f}, //  2  m = 0.62
    {0.209926f, 1.282239f}, //  3  m = 0.64
    {0.235089f, 1.234716f}, //  4  m = 0.66
    {0.259339f, 1.190943f}, //  5  m = 0.68
    {0.282749f, 1.150509f}, //  6  m = 0.70
    {0.305380f, 1.113061f}, //  7  m = 0.72
    {0.327289f, 1.078290f}, //  8  m = 0.74
    {0.348527f, 1.045929f}, //  9  m = 0.76
    {0.369141f, 1.015743f}, // 10  m = 0.78
    {0.389170f, 0.987526f}, // 11  m = 0.80
    {0.408654f, 0.961095f}, // 12  m = 0.82
    {0.427625f, 0.936291f}, // 13  m = 0.84
    {0.446115f, 0.912970f}, // 14  m = 0.86
    {0.464153f, 0.891006f}, // 15  m = 0.88
    {0.481764f, 0.870286f}, // 16  m = 0.90
    {0.498972f, 0.850708f}, // 17  m = 0.92
    {0.515799f, 0.832181f}, // 18  m = 0.94
    {0.532265f, 0.814624f}, // 19  m = 0.96
    {0.548390f, 0.797964f}, // 20  m = 0.98
    {0.564190f, 0.782133f}, // 21  m = 1.00
    {0.579680f, 0.767071f}, // 22  m = 1.02
    {0.594877f, 0.752724f}, // 23  m = 1.04
    {0.609794f, 0.739041f}, // 24  m = 1.06
    {0.624443f, 0.725979f}, // 25  m = 1.08
    {0.638837f, 0.713494f}, // 26  m = 1.10
    {0.652986f, 0.701550f}, // 27  m = 1.12
    {0.666902f, 0.690111f}, // 28  m = 1.14
    {0.680594f, 0.679146f}, // 29  m = 1.16
    {0.694071f, 0.668626f}, // 30  m = 1.18
    {0.707342f, 0.658524f}, // 31  m = 1.20
    {0.720415f, 0.648814f}, // 32  m = 1.22
    {0.733297f, 0.639475f}, // 33  m = 1.24
    {0.745996f, 0.630484f}, // 34  m = 1.26
    {0.758518f, 0.621823f}, // 35  m = 1.28
    {0.770871f, 0.613473f}, // 36  m = 1.30
    {0.783059f, 0.605417f}, // 37  m = 1.32
    {0.795089f, 0.597639f}, // 38  m = 1.34
    {0.806967f, 0.590125f}, // 39  m = 1.36
    {0.818696f, 0.582862f}, // 40  m = 1.38
    {0.830283f, 0.575836f}, // 41  m = 1.40
    {0.841731f, 0.569036f}, // 42  m = 1.42
    {0.853045f, 0.562451f}, // 43  m = 1.44
    {0.864230f, 0.556070f}, // 44  m = 1.46
    {0.875290f, 0.549883f}, // 45  m = 1.48
    {0.886227f, 0.543882f}, // 46  m = 1.50
    {0.897046f, 0.538058f}, // 47  m = 1.52
    {0.907750f, 0.532403f}, // 48  m = 1.54
    {0.918343f, 0.526910f}, // 49  m = 1.56
    {0.928828f, 0.521570f}, // 50  m = 1.58
    {0.939207f, 0.516378f}, // 51  m = 1.60
    {0.949484f, 0.511328f}, // 52  m = 1.62
}};
// clang-format on
static_assert(Pearson_VII_Rows == 52);

// For m = 2.61, n = 2 and m1 = 0.61, halfway between rows 1 and 2, so R starts at 0.17015; the two
// recurrence steps take it to 0.9436 and then 1.3686.
void Pearson_VII_Ratio(float m, float &R, float &dR) {
    int n = static_cast<int>(m - 0.6f);
    float m1 = m - static_cast<float>(n);
    // The row number is 1-based. The extra 0.0001 keeps a grid value that rounds slightly low from
    // falling into the row before.
    int i = static_cast<int>((m1 - 0.6f) / 0.02f + 1.0001f);
    if (i < 1)
        i = 1;
    // Interpolation also reads the next row, so the last usable start is row 51.
    if (i > Pearson_VII_Rows - 1)
        i = Pearson_VII_Rows - 1;
    float f = (m1 - 0.58f - 0.02f * static_cast<float>(i)) / 0.02f;
    const Pearson_VII_Row &a = Pearson_VII_Table[static_cast<std::size_t>(i - 1)];
    const Pearson_VII_Row &b = Pearson_VII_Table[static_cast<std::size_t>(i)];
    R = a.R + f * (b.R - a.R);
    dR = a.dR + f * (b.dR - a.dR);
    for (int k = 0; k < n; ++k) {
        float s = m1 + static_cast<float>(k);
        float t = s - 0.5f;
        // The derivative of s/t is -0.5/t^2. This line needs R from before the step, so it must
        // precede the update of R.
        dR = dR * s / t - 0.5f * R / (t * t);
        R = R * s / t;
    }
}

} // namespace lkrn_peak_functions
