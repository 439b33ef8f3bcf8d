/*
 * Computes a theoretical pattern from the current constant-wavelength parameters and writes it as
 * x, y text files. cwl_profile_simulation takes its grid size from determination_nombre_de_points,
 * then at each x sums the peaks, passing the results of calcul_fwhm and calcul_eta to
 * calcul_pv_function. In these helpers k is the 1-based index of a peak's first parameter:
 * position, followed by intensity, width shift and eta shift.
 */
#include <cmath>
#include <string>
#include <vector>

#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/peak-fitting/cw_diffraction_pv.h"
#include "plotter-older/peak-fitting/cwl_fit.h"

namespace curvista_fit {

namespace cwpv = cw_diffraction_pv;
namespace rt = lkrn_runtime;

namespace {
constexpr int Unit_Som = 50;
} // namespace

// x is 2theta in degrees; the factor turns its half into radians. A negative sum under the root
// gives NaN.
void calcul_fwhm(float x, int k, float &h) {
    const float th = 0.5f * x * 0.0174532924f;
    const float t = std::tan(th);
    h = std::sqrt((cwpv::param(4) * t + cwpv::param(5)) * t + cwpv::param(6)) +
        cwpv::param(7) / std::cos(th) + cwpv::param(k + 2);
}

void calcul_eta(float x, int k, float &eta) {
    eta = cwpv::param(8) + cwpv::param(9) * x + cwpv::param(k + 3);
}

// Both shapes have unit area and full width h at half maximum, so the intensity the caller
// multiplies by is an integrated one. h must not be zero.
void calcul_pv_function(float x, int k, float h, float eta, float &value) {
    const float ln2 = 0.693147181f, pi = 3.14159265f;
    const float d = x - cwpv::param(k);
    const float g = (2.0f / h) * std::sqrt(ln2 / pi) * std::exp(-4.0f * ln2 * d * d / (h * h));
    const float l = (2.0f / (pi * h)) / (1.0f + 4.0f * d * d / (h * h));
    value = eta * l + (1.0f - eta) * g;
}

void determination_nombre_de_points(int &n) {
    float hmin = 999999.0f;
    const int npk = cwpv::peak_count();
    for (int j = 1; j <= npk; ++j) {
        const int k = cwpv::first_peak_cw() + 4 * (j - 1);
        float h = 0;
        calcul_fwhm(cwpv::param(k), k, h);
        if (h < hmin)
            hmin = h;
    }
    // Gives about 20 points per narrowest width: a range of 10 with hmin 0.25 makes q 40 and n
    // 800, while a range shorter than hmin gives none. The 1e8 limit keeps 20 * int(q) within an
    // int.
    const float q = (cwpv::afin - cwpv::ain) / hmin;
    // A width that is not positive or not finite gives no grid rather than a garbage count.
    n = (hmin > 0.0f && std::isfinite(q) && q < 1.0e8f) ? 20 * int(q) : 0;
}

void cwl_profile_simulation() {
    const int npk = cwpv::peak_count();
    rt::Open_Options out;
    out.status = rt::Status::Replace;
    out.action = rt::Action::Write;
    rt::open_unit(Unit_Som, "profile.som", out);
    // A single peak gets no file of its own, since it would repeat profile.som.
    if (npk > 1)
        for (int j = 1; j <= npk; ++j)
            rt::open_unit(Unit_Som + j, "profile_" + rt::int_text(j) + ".sim", out);
    int n = 0;
    determination_nombre_de_points(n);
    const float step = n > 1 ? (cwpv::afin - cwpv::ain) / float(n - 1) : 0.0f;
    for (int i = 1; i <= n; ++i) {
        const float x = cwpv::ain + step * float(i - 1);
        const float b = cwpv::backa_cwl(x);
        float s = 0;
        for (int j = 1; j <= npk; ++j) {
            const int k = cwpv::first_peak_cw() + 4 * (j - 1);
            float h = 0, eta = 0, v = 0;
            // Width and eta are taken at x, not at the peak position, so they vary across a peak.
            calcul_fwhm(x, k, h);
            calcul_eta(x, k, eta);
            calcul_pv_function(x, k, h, eta, v);
            const float c = v * cwpv::param(k + 1);
            s += c;
            if (npk > 1)
                rt::write_unit(Unit_Som + j, "(2f15.5)", {x, b + c});
        }
        rt::write_unit(Unit_Som, "(2f15.5)", {x, b + s});
    }
    rt::close_unit(Unit_Som);
    if (npk > 1)
        for (int j = 1; j <= npk; ++j)
            rt::close_unit(Unit_Som + j);
}

} // namespace curvista_fit
