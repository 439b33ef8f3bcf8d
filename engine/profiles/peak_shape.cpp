/*
 * Evaluates one point of one reflection's profile, chosen by a numeric code, and returns its value
 * together with the slopes a least-squares step needs. The caller first fills Current_Peak (phase,
 * widths, DELTA and whatever else the code reads) and the shape_of entry; Peak_Shape then writes
 * its derivatives back into Current_Peak. For code 6, Pearson_VII_Norm has to run beforehand, and
 * again after a change of m, because Peak_Shape reads the constants it derives. This state is
 * global, so one peak is in hand at a time.
 */
#include "engine/profiles/peak_shape.h"

#include <cmath>
#include <cstddef>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_state.h"
#include "engine/profiles/shapes/lkrn_powderprofiles_finger.h"
#include "engine/profiles/shapes/peak_functions.h"
#include "engine/profiles/shapes/tof_profiles.h"
#include "library/runtime/units.h"

namespace lkrn_peak_shape {

namespace {

namespace pf = lkrn_peak_functions;

// The shape values, the peak in hand and the numerical profile start every run empty.
void reset_peak_shapes() {
    for (auto &pattern : Shape_Table)
        pattern.fill(Shape_Values{});
    Current_Peak = Current_Peak_Type{};
    Numerical_Profile = Numerical_Profile_Type{};
    lkrn_powderprofiles_finger::Forget_Peak_Setups();
}
[[maybe_unused]] const bool reset_registered =
    lkrn_run_state::Register_Run_Reset(reset_peak_shapes);

// Interpolates the table linearly in t, the signed offset in FWHM units, and between the columns
// of neighbouring peak positions. Offsets outside the tabulated range give 0 with no slope.
float numerical_profile(float t, float x_peak, float &dprdt) {
    const Numerical_Profile_Type &np = Numerical_Profile;
    dprdt = 0.0f;
    int na = np.NSHP_ABS;
    if (na < 2 || t < np.t[0] || t >= np.t[static_cast<std::size_t>(na - 1)])
        return 0.0f;
    int b = 0;
    float K = 0.0f;
    if (np.NSHP_POS > 1) {
        // The interval holding the peak; at or beyond the last position the
        // last interval is extended.
        int last = np.NSHP_POS - 2;
        while (b < last && x_peak > np.p[static_cast<std::size_t>(b + 1)])
            ++b;
        float p0 = np.p[static_cast<std::size_t>(b)], p1 = np.p[static_cast<std::size_t>(b + 1)];
        // K is the weight of column b + 1. With positions 10 and 20, a peak at 25 gives K = 1.5,
        // hence -0.5 times the first column plus 1.5 times the second; below the first position K
        // is held at 0.
        K = x_peak <= np.p[0] ? 0.0f : (x_peak - p0) / (p1 - p0);
    }
    int j = 0;
    while (j < na - 2 && t >= np.t[static_cast<std::size_t>(j + 1)])
        ++j;
    auto col = [&](int bb, int jj) {
        return np.S[static_cast<std::size_t>(bb)][static_cast<std::size_t>(jj)];
    };
    float P1, P2;
    if (np.NSHP_POS > 1) {
        P1 = (1.0f - K) * col(b, j) + K * col(b + 1, j);
        P2 = (1.0f - K) * col(b, j + 1) + K * col(b + 1, j + 1);
    } else {
        P1 = col(0, j);
        P2 = col(0, j + 1);
    }
    float tj = np.t[static_cast<std::size_t>(j)];
    float J = (P2 - P1) / (np.t[static_cast<std::size_t>(j + 1)] - tj);
    float F = P1 + (t - tj) * J;
    // The slope is wanted against X = t^2, and dX = 2t dt turns J = dF/dt into -J / (2tF). Close
    // to t = 0 or F = 0 the quotient is not usable and stays 0.
    if (std::fabs(t) > 1.0e-5f && F > 1.0e-5f)
        dprdt = -J / (2.0f * t * F);
    return F;
}

} // namespace

float Peak_Shape(int pattern, int code, float X, float x_peak) {
    Current_Peak_Type &cp = Current_Peak;
    // Cleared first because codes 7, 9, 10, 12 and 13 do not set it in this switch, and the slope
    // of the previous point would remain.
    cp.DPRDT = 0.0f;
    const Shape_Values &sv = shape_of(pattern, cp.IPH);
    const float eta = sv.SHAPE_PAR, eta_r = sv.SHAPE_PAR_R;
    const float H = cp.FWHM;
    switch (code) {
    case 0:
        // The constant is 4 ln 2: at half the FWHM X is 0.25 and exp(-0.693) = 0.5.
        cp.DPRDT = 2.7725887f;
        return 0.93943727f * std::exp(-2.7725887f * X) / H;
    case 1: {
        float d = 1.0f + 4.0f * X;
        cp.DPRDT = 4.0f / d;
        return 0.63661975f / d / H;
    }
    case 2: {
        float d = 1.0f + 1.6568543f * X;
        cp.DPRDT = 3.3137085f / d;
        return 0.81944966f / (d * d) / H;
    }
    case 3: {
        float d = 1.0f + 2.3496041f * X;
        float r = 1.0f / std::sqrt(d);
        cp.DPRDT = 3.5244062f / d;
        return 0.76642096f * r * r * r / H;
    }
    case 4: {
        const float D = cp.SEP_D, A = cp.FRAC_LOW, B = cp.FRAC_HIGH;
        // The side peaks sit at DELTA = -D with fraction A and at DELTA = +D with fraction B; the
        // centre keeps the rest.
        float a = (cp.DELTA + D) / H, b = (cp.DELTA - D) / H;
        float Xa = a * a, Xb = b * b;
        float T = A * pf::Pv_Value(eta, Xa) + (1.0f - A - B) * pf::Pv_Value(eta, X) +
                  B * pf::Pv_Value(eta, Xb);
        // Far in a Gaussian tail the value underflows to 0: no slope then, not 0/0.
        cp.DPRDT = T != 0.0f ? (A * pf::Pv_Slope(eta, Xa) + (1.0f - A - B) * pf::Pv_Slope(eta, X) +
                                B * pf::Pv_Slope(eta, Xb)) /
                                   T
                             : 0.0f;
        return T / H;
    }
    case 5: {
        float P = pf::Pv_Value(eta, X);
        cp.DPRDT = P != 0.0f ? pf::Pv_Slope(eta, X) / P : 0.0f;
        return P / H;
    }
    case 6: {
        // Here eta holds the exponent m. With m = 1, P7_CP is 4 and d is that of code 1; with m =
        // 2 it is 1.657, as in code 2.
        float d = 1.0f + sv.P7_CP * X;
        cp.DPRDT = sv.P7_MCP / d;
        return sv.P7_NORM / std::pow(d, eta) / H;
    }
    case 7:
    case 12: {
        float value = 0.0f;
        // prof_val is given H itself, so its value is not divided by H again; the slopes go to the
        // DP_ fields, not to DPRDT.
        lkrn_powderprofiles_finger::prof_val(eta, H, cp.AX_A1, cp.AX_A2, cp.X_POINT, cp.X_PEAK,
                                             cp.DP_DX0, cp.DP_DH, cp.DP_DETA, cp.DP_DA1, cp.DP_DA2,
                                             value, cp.ASYM_ON, cp.ASYM_PAIRED);
        return value;
    }
    case 8: {
        float dprdt = 0.0f;
        float F = numerical_profile(cp.DELTA / H, x_peak, dprdt);
        cp.DPRDT = dprdt;
        return F / H;
    }
    case 11: {
        bool left = cp.DELTA <= 0.0f;
        float es = left ? eta : eta_r;
        float L = 1.0f / (1.0f + 4.0f * X);
        float G = std::exp(-2.7725887f * X);
        float F = es * L + (1.0f - es) * G;
        // The area under the joined curve: a unit-height pseudo-Voigt covers H (1.0126586 eta +
        // 2.128934) / 2, and each side contributes half of its own. Both sides share this divisor,
        // so they meet at the same height at DELTA = 0.
        float N4 = 0.25f * ((1.0126586f * eta + 2.128934f) * cp.FWHM +
                            (1.0126586f * eta_r + 2.128934f) * cp.FWHM_R);
        if (std::fabs(F) > 1.0e-6f)
            cp.DPRDT = (4.0f * es * L * L + (1.0f - es) * 2.7725887f * G) / F;
        return F / N4;
    }
    case 9:
    case 10:
        return tof_profiles::tof_jorgensen_vondreele(cp.DELTA, cp.TOF_ALPHA, cp.TOF_BETA,
                                                     cp.TOF_WIDTH, cp.TOF_ETA);
    case 13:
        return tof_profiles::tof_Ikeda_Carpenter(
            cp.DELTA, cp.TOF_D, cp.TOF_ALPHA, cp.TOF_BETA, cp.TOF_WIDTH, cp.TOF_ETA, cp.TOF_KAPPA,
            lkrn_engine_tables::Pattern_Globals.value(pattern,
                                                      lkrn_model_slots::Pattern_Slot::TOF_2Theta));
    default:
        lkrn_front_end::Stop_Warning(" Illegal profile function request", 1);
        return 0.0f;
    }
}

void Pearson_VII_Norm(int pattern) {
    Shape_Values &sv = shape_of(pattern, Current_Peak.IPH);
    const float m = sv.SHAPE_PAR;
    if (m < 0.6f) {
        // Recorded before the stop so that the caller can tell which pattern and phase failed. The
        // area under the curve is finite only for m above 0.5, and the limit keeps m clear of
        // that.
        Pearson_Fault = {pattern, Current_Peak.IPH, m};
        const int unit = lkrn_run_globals::Listing_Unit;
        lkrn_runtime::write_record(unit, "");
        lkrn_runtime::write_record(unit, "");
        lkrn_runtime::write_unit(
            unit, "(a,f6.2)", {" => Unacceptable M value in calculating Pearson VII function", m});
        lkrn_runtime::write_record(unit, "");
        lkrn_runtime::write_record(unit, "");
        lkrn_front_end::Stop_Warning(" Pearson VII M-value unacceptable!", 1);
        return;
    }
    float R, dR;
    pf::Pearson_VII_Ratio(m, R, dR);
    float u = std::pow(2.0f, 1.0f / m);
    float w = std::sqrt(u - 1.0f);
    // P7_B is -m times the derivative of P7_CP by m, and -P7_A / m^2 is the derivative of ln w;
    // P7_DLNN adds the latter to dR / R to give that of ln P7_NORM.
    sv.P7_B = 2.7725887f * u / m;
    sv.P7_A = 0.6931472f * u / (2.0f * w * w);
    sv.P7_NORM = 2.0f * R * w / 1.7724538f;
    sv.P7_W = w;
    sv.P7_MCP = 4.0f * m * w * w;
    sv.P7_DLNN = dR / R - sv.P7_A / (m * m);
    sv.P7_CP = 4.0f * w * w;
}

void Tripled_Pv_Derivative(int pattern, int which, float &result) {
    const Current_Peak_Type &cp = Current_Peak;
    const float eta = shape_of(pattern, cp.IPH).SHAPE_PAR;
    const float A = cp.FRAC_LOW, B = cp.FRAC_HIGH, H = cp.FWHM;
    const float t = cp.DELTA / H, c = cp.SEP_D / H;
    const float Xa = (t + c) * (t + c), X0 = t * t, Xb = (t - c) * (t - c);
    switch (which) {
    case 1:
        result = A * pf::Pv_Eta_Derivative(Xa) + (1.0f - A - B) * pf::Pv_Eta_Derivative(X0) +
                 B * pf::Pv_Eta_Derivative(Xb);
        break;
    case 2:
        // The centre's fraction is 1 - A - B, so whatever A gains the centre loses; hence the
        // difference of two profiles.
        result = pf::Pv_Value(eta, Xa) - pf::Pv_Value(eta, X0);
        break;
    case 3:
        result = pf::Pv_Value(eta, Xb) - pf::Pv_Value(eta, X0);
        break;
    case 4:
        // Chain rule through (t + c)^2 and (t - c)^2; the final 1/H turns a derivative by c into
        // one by SEP_D.
        result =
            2.0f * (B * (t - c) * pf::Pv_Slope(eta, Xb) - A * (t + c) * pf::Pv_Slope(eta, Xa)) / H;
        break;
    default:
        break;
    }
}

} // namespace lkrn_peak_shape
