#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/peak-fitting/cw_diffraction_pv.h"
#include "plotter-older/peak-fitting/cwl_fit.h"

namespace curvista_fit {

namespace cp = curvista_params;
namespace cwpv = cw_diffraction_pv;
namespace seam = curvista_seam;

namespace {

// Without a window to fit, the command does nothing but say why.
void refuse(const std::string &why) {
    seam::message_box(why + " in the plot window: no fit", "Curvista message:");
}

// The Kalpha pair of the anode named by the last two characters; false when none.
bool anode_pair(std::string_view mode, float &l1, float &l2) {
    const std::string_view a = mode.substr(mode.size() - 2);
    // Copper's Kalpha1 is the fit's own value, not the plotter's default wavelength 1.54060.
    if (a == "CU") {
        l1 = 1.540598f;
        l2 = cp::cu_ka2_wavelength;
    } else if (a == "MO") {
        l1 = cp::mo_ka1_wavelength;
        l2 = cp::mo_ka2_wavelength;
    } else if (a == "CO") {
        l1 = cp::co_ka1_wavelength;
        l2 = cp::co_ka2_wavelength;
    } else if (a == "FE") {
        l1 = cp::fe_ka1_wavelength;
        l2 = cp::fe_ka2_wavelength;
    } else {
        return false;
    }
    return true;
}

} // namespace

void fit_single_peak_procedure(std::string_view mode_text) {
    const std::string_view mode = lkrn_text::trim_right(mode_text);
    const bool single = mode.empty() || mode == "CMD";
    float l1 = 0, l2 = 0;
    if (!single && (mode.size() < 2 || !anode_pair(mode, l1, l2)))
        return;
    const int p = std::max(cp::selected_pattern, 1);
    if (p > cp::NPAT)
        return;
    const int n = cp::nombre_de_points(p);
    const float x_lo = std::min(cp::x_min_user, cp::x_max_user);
    const float x_hi = std::max(cp::x_min_user, cp::x_max_user);
    fit_data_file_name = cp::data_file(p).full_name;

    // The window: the points beyond the lower limit and not beyond the upper one, a run of
    // consecutive points whether the scan goes up or down in x.
    int i1 = 0, i2 = 0;
    for (int i = 1; i <= n; ++i) {
        const bool in = cp::X(i, p) > x_lo && cp::X(i, p) <= x_hi;
        if (in) {
            i1 = i1 == 0 ? i : i1;
            i2 = i;
        } else if (i1 != 0) {
            break;
        }
    }
    // A window of fewer than two points, or of one abscissa, has no background line.
    if (i1 == 0 || i2 - i1 + 1 < 2) {
        refuse("Less than two points");
        return;
    }
    // The background points go from the low-x end to the high-x one, as the fit orders them.
    const int e1 = cp::X(i1, p) <= cp::X(i2, p) ? i1 : i2, e2 = e1 == i1 ? i2 : i1;
    const float x1 = cp::X(e1, p), x2 = cp::X(e2, p);
    if (x1 == x2) {
        refuse("No x range");
        return;
    }
    const float a = (cp::Y(e2, p) - cp::Y(e1, p)) / (x2 - x1);
    const float b = cp::Y(e1, p) - a * x1;
    int top = 0;
    float y_top = 1.0e-9f;
    for (int i = i1; i <= i2; ++i)
        if (cp::Y(i, p) > y_top) {
            y_top = cp::Y(i, p);
            top = i;
        }
    if (top == 0) {
        refuse("No intensity");
        return;
    }
    const float x_top = cp::X(top, p);
    const float h = y_top - (a * x_top + b);
    double s0 = 0, s2 = 0;
    for (int i = i1; i <= i2; ++i) {
        const double r = double(cp::Y(i, p)) - (a * cp::X(i, p) + b);
        s0 += r;
        s2 += (double(cp::X(i, p)) - x_top) * (double(cp::X(i, p)) - x_top) * r;
    }
    if (s0 == 0.0 || !std::isfinite(s2 / s0)) {
        refuse("No peak above the background");
        return;
    }
    const float w = float(std::sqrt(2.0 * std::log(2.0)) * std::sqrt(std::abs(s2 / s0)));

    // The starting job: two background points, one peak, no constant width.
    cwpv::nbac = 2;
    cwpv::bac_pos[0] = cwpv::ain = x1;
    cwpv::bac_pos[1] = cwpv::afin = x2;
    cwpv::param(10) = cp::Y(e1, p);
    cwpv::param(11) = cp::Y(e2, p);
    cp::nb_peaks = 1;
    const int k = cwpv::first_peak_cw();
    cwpv::param(k) = x_top;
    cwpv::param(k + 1) = w * h;
    cwpv::param(k + 2) = w;
    cwpv::param(k + 3) = 0.0f;
    cwpv::fwhm_peak[0] = w;
    cwpv::param(6) = 0.0f;
    add_peaks_mode = false;
    if (single) {
        cwpv::ratio_lambda = 1.0f;
        cwpv::jobt = 2;
        // The run copies the job's wavelengths into the plotter's: the plotter's they are.
        cwpv::lambda1 = cp::wave[0];
        cwpv::lambda2 = cp::wave[1];
    } else {
        cwpv::lambda1 = l1;
        cwpv::lambda2 = l2;
        cwpv::ratio_lambda = l2 / l1;
        cwpv::jobt = 1;
        cwpv::param(1) = 0.5f;
        cwpv::code(1) = 1;
        cp::wave[0] = l1;
        cp::wave[1] = l2;
        cp::wave[2] = 0.5f;
    }

    // The fit sees the window only; the whole pattern comes back afterwards.
    const int m = i2 - i1 + 1;
    cp::tempo_X.allocate(n, 0.0f);
    cp::tempo_Y.allocate(n, 0.0f);
    for (int i = 1; i <= n; ++i) {
        cp::tempo_X(i) = cp::X(i, p);
        cp::tempo_Y(i) = cp::Y(i, p);
    }
    for (int i = 1; i <= m; ++i) {
        cp::tmp_X(i) = cp::X(i1 + i - 1, p);
        cp::tmp_Y(i) = cp::Y(i1 + i - 1, p);
    }
    for (int i = 1; i <= m; ++i) {
        cp::X(i, p) = cp::tmp_X(i);
        cp::Y(i, p) = cp::tmp_Y(i);
    }
    cp::nombre_de_points(p) = m;
    // The file's sigmas go with their points, or the window would be weighted by the first
    // points of the pattern.
    const int sc = cp::sigY.allocated() && cp::sigY.extent2() >= p ? p : 1;
    std::vector<float> sigma;
    if (cp::sigY.allocated()) {
        sigma.resize(std::size_t(n));
        for (int i = 1; i <= n; ++i)
            sigma[std::size_t(i - 1)] = cp::sigY(i, sc);
        for (int i = 1; i <= m; ++i)
            cp::sigY(i, sc) = sigma[std::size_t(i1 + i - 2)];
    }

    cwl_zolta_procedure("fit_auto_single_peak");

    cp::selected_pattern = p;
    cp::nombre_de_points(p) = n;
    for (int i = 1; i <= n; ++i) {
        cp::X(i, p) = cp::tmp_X(i) = cp::tempo_X(i);
        cp::Y(i, p) = cp::tmp_Y(i) = cp::tempo_Y(i);
    }
    for (int i = 1; i <= int(sigma.size()); ++i)
        cp::sigY(i, sc) = sigma[std::size_t(i - 1)];
    cp::tempo_X.free();
    cp::tempo_Y.free();
}

} // namespace curvista_fit
