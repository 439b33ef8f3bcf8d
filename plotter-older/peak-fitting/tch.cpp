/*
 * Turns instrument resolution parameters into the Gaussian and Lorentzian widths at a given
 * 2theta, and combines two integral breadths into a Voigt one. For irf_kind -1, calcul_hg_hl
 * inverts the Thompson-Cox-Hastings relations by running zbrent on feta and then on fgau. Those
 * two take a single argument, so their other inputs travel through cwpv::current_eta, tch_h and
 * tch_hl, which must be set before the solve.
 */
#include <algorithm>
#include <cmath>

#include "library/foundation/root_brent.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/peak-fitting/cw_diffraction_pv.h"
#include "plotter-older/peak-fitting/cwl_fit.h"

namespace curvista_fit {

namespace cp = curvista_params;
namespace cwpv = cw_diffraction_pv;

// In double: the three constants sum to 1 in decimal, not in single precision, and a pure
// Lorentzian (eta 1) must find its root at q = 1.
float feta(float q) {
    // q is the Lorentzian width over the total one. The cubic is about 0.5776 at q = 0.5, so that
    // eta gives hl = h / 2; an eta outside 0 to 1 has no root in the bracket.
    const double d = q;
    return float(double(cwpv::current_eta) - (1.36603 * d - 0.47719 * d * d + 0.11116 * d * d * d));
}

// Zero where the total width built from g and tch_hl equals tch_h. The value is tch_h - tch_hl at
// g = 0 and not above zero at g = tch_h, apart from rounding, hence the bracket 0 to h.
float fgau(float g) {
    const float h = cwpv::tch_hl;
    const float s = g * g * g * g * g + 2.69269f * g * g * g * g * h +
                    2.42843f * g * g * g * h * h + 4.47163f * g * g * h * h * h +
                    0.07842f * g * h * h * h * h + h * h * h * h * h;
    return cwpv::tch_h - std::pow(s, 0.2f);
}

float zbrent(float (*f)(float), float x1, float x2, float tol) {
    bool bracketed = false;
    const float root = lkrn_root_brent::Find_Root_Brent(f, x1, x2, tol, bracketed);
    if (!bracketed)
        curvista_seam::message_box(" Wrong values to apply T.C.H. formulae !!",
                                   "Curvista message: ");
    // Each solve overwrites the flag, so it has to be tested before the next one.
    cp::success_flag = bracketed ? 1 : 0;
    return root;
}

// beta_g is a divisor and must not be zero; beta_l = 0 makes k zero and returns beta_g itself.
void calcul_beta(float beta_g, float beta_l, float &beta_v) {
    const double pi = 3.14159265358979323846;
    const double k = beta_l / (std::sqrt(pi) * beta_g);
    beta_v = float(beta_g / (0.5 * std::sqrt(pi * k * k + 4.0) - 0.5 * std::sqrt(pi) * k -
                             0.234f * k * std::exp(-2.176f * k)));
}

// An hg of -0.1 reports failure, as a real width is not negative; hl may then be unset.
void calcul_hg_hl(float tth, float &hg, float &hl) {
    const char *const caption = "Curvista message: ";
    const float th = 0.5f * tth * 0.0174532924f;
    const float t = std::tan(th), c = std::cos(th);
    const float u = cp::resolution_u, v = cp::resolution_v, w = cp::resolution_w,
                x = cp::resolution_x, y = cp::resolution_y, z = cp::resolution_z;
    float s = 0;
    if (cp::irf_kind == -1) {
        const float h2 = u * t * t + v * t + w;
        if (h2 < 0) {
            curvista_seam::message_box("! Square of H negative: check your U,V,W parameters !",
                                       caption);
            hg = -0.1f;
            return;
        }
        const float h = std::sqrt(h2);
        const float q = zbrent(feta, 0.0f, 1.0f, 1.0e-6f);
        if (cp::success_flag == 0) {
            curvista_seam::message_box("! Problem to solve the TCH equations !", caption);
            hg = -0.1f;
            return;
        }
        hl = q * h;
        cwpv::tch_h = h;
        cwpv::tch_hl = hl;
        hg = zbrent(fgau, 0.0f, h, 1.0e-6f);
        return;
    }
    if (cp::irf_kind == -2) {
        s = u * t * t + v * t + w + z / c;
        hl = 0.0f;
    } else {
        s = u * t * t + v * t + w;
        hl = x * t + y / c + z;
    }
    if (s < 0) {
        curvista_seam::message_box("! Square of HG negative: check U,V,W parameters !", caption);
        hg = -0.1f;
    } else {
        hg = std::sqrt(s);
    }
}

} // namespace curvista_fit
