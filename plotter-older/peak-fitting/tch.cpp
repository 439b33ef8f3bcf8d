#include <algorithm>
#include <cmath>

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
    const double d = q;
    return float(double(cwpv::current_eta) - (1.36603 * d - 0.47719 * d * d + 0.11116 * d * d * d));
}

float fgau(float g) {
    const float h = cwpv::tch_hl;
    const float s = g * g * g * g * g + 2.69269f * g * g * g * g * h +
                    2.42843f * g * g * g * h * h + 4.47163f * g * g * h * h * h +
                    0.07842f * g * h * h * h * h + h * h * h * h * h;
    return cwpv::tch_h - std::pow(s, 0.2f);
}

float zbrent(float (*f)(float), float x1, float x2, float tol) {
    constexpr float Eps = 3.0e-8f;
    constexpr int Max_Iter = 100;
    float a = x1, b = x2, c = x2, d = 0, e = 0;
    float fa = f(a), fb = f(b);
    // An end whose value is below the convergence threshold is a root, whatever its sign.
    const bool end_root = std::abs(fa) < Eps || std::abs(fb) < Eps;
    if (!end_root && ((fa > 0 && fb > 0) || (fa < 0 && fb < 0))) {
        curvista_seam::message_box(" Wrong values to apply T.C.H. formulae !!",
                                   "Curvista message: ");
        cp::success_flag = 0;
    } else {
        cp::success_flag = 1;
    }
    float fc = fb;
    for (int iter = 0; iter < Max_Iter; ++iter) {
        if ((fb > 0 && fc > 0) || (fb < 0 && fc < 0)) {
            c = a;
            fc = fa;
            d = e = b - a;
        }
        if (std::abs(fc) < std::abs(fb)) {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        const float tol1 = 2.0f * Eps * std::abs(b) + 0.5f * tol;
        const float xm = 0.5f * (c - b);
        if (std::abs(xm) < tol1 || std::abs(fb) < Eps)
            return b;
        if (std::abs(e) >= tol1 && std::abs(fa) > std::abs(fb)) {
            const float s = fb / fa;
            float p, q;
            if (std::abs(a - c) < Eps) {
                p = 2.0f * xm * s;
                q = 1.0f - s;
            } else {
                q = fa / fc;
                const float r = fb / fc;
                p = s * (2.0f * xm * q * (q - r) - (b - a) * (r - 1.0f));
                q = (q - 1.0f) * (r - 1.0f) * (s - 1.0f);
            }
            if (p > 0)
                q = -q;
            p = std::abs(p);
            if (2.0f * p < std::min(3.0f * xm * q - std::abs(tol1 * q), std::abs(e * q))) {
                e = d;
                d = p / q;
            } else {
                d = xm;
                e = d;
            }
        } else {
            d = xm;
            e = d;
        }
        a = b;
        fa = fb;
        b += std::abs(d) > tol1 ? d : std::copysign(tol1, xm);
        fb = f(b);
    }
    return b;
}

void calcul_beta(float beta_g, float beta_l, float &beta_v) {
    const double pi = 3.14159265358979323846;
    const double k = beta_l / (std::sqrt(pi) * beta_g);
    beta_v = float(beta_g / (0.5 * std::sqrt(pi * k * k + 4.0) - 0.5 * std::sqrt(pi) * k -
                             0.234f * k * std::exp(-2.176f * k)));
}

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
