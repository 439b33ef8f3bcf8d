/*
 * Turns mouse clicks on the plot into a starting model and takes it through to a displayed fit.
 * Two background clicks and then one click a peak fill the shared parameter vector, and a right
 * click hands over to tof_zolta_procedure. That routine converts heights into areas, shows the
 * dialog, runs the fit and redraws. For a job file or a peak search it skips the dialog and loads
 * the profile file that the run wrote. Drawing, menus and status texts go through hooks.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "library/runtime/fixed_text.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/core/hooks.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/peak-fitting/cwl_fit.h"
#include "plotter-older/peak-fitting/tof_diffraction.h"

namespace curvista_fit {

namespace cp = curvista_params;
namespace tofd = tof_diffraction;
namespace seam = curvista_seam;

namespace {

constexpr int Max_Peaks_Fit = 15;

void status(std::string_view text) {
    curvista_hooks::call("status_text", fit_hooks().status_text, text);
}

void redraw() {
    curvista_hooks::call("update_fit_menu", fit_hooks().update_fit_menu);
    curvista_defaults::init_grad();
    curvista_hooks::call("dessin", fit_hooks().dessin);
}

// The background line through the two background clicks.
float slope_a = 0.0f, intercept_b = 0.0f;

// The Gaussian FWHM of the job's variance law at TOF t.
float gaussian_fwhm(float t) {
    // 8 ln 2 is about 5.545, so a variance of 4 gives a width of about 4.71. The absolute value
    // keeps the root real when the polynomial turns negative; dtt1 must not be zero.
    const float d = t / tofd::dtt1;
    const float var = tofd::param(3) * d * d * d * d + tofd::param(4) * d * d + tofd::param(5);
    return std::sqrt(8.0f * std::log(2.0f) * std::abs(var));
}

// Setting fit_done makes the next tof_zolta_procedure skip the resolution file and the conversion
// to areas.
void after_fit() {
    curvista_hooks::call("calcul_extrema", fit_hooks().calcul_extrema);
    cp::mode_peak_fit = false;
    fit_done = true;
    curvista_hooks::call("general_status_bar", fit_hooks().general_status_bar);
}

} // namespace

void tof_zolta_procedure() {
    int fail = 0;
    if (peaks_search_mode || fit_from_pik_file) {
        if (!peaks_search_mode) {
            tof_profile_fitting_start(fail);
            if (!cp::dialog_ok) {
                peaks_search_mode = false;
                return;
            }
        } else {
            if (!curvista_hooks::call("diffractometer_preset", fit_hooks().diffractometer_preset))
                return;
            tof_profile_fitting(fail);
        }
        if (fail != 0)
            return;
        // The profile file as the run writes it: {base}_TOF.prf.
        const auto dot = fit_data_file_name.rfind('.');
        cp::data_file_name =
            (dot == std::string::npos ? std::string() : fit_data_file_name.substr(0, dot)) +
            "_TOF.prf";
        cp::current_format = 101;
        cp::NPAT = 0;
        curvista_hooks::call("lecture_rietveld_file", fit_hooks().lecture_rietveld_file);
        if (cp::success_flag != 1)
            return;
        cp::zoom_active = false;
        redraw();
        return;
    }

    // Done only before the first fit: afterwards the intensities are areas already, and a second
    // conversion would multiply them by the width again.
    if (!fit_done) {
        // The resolution file: its D2TOF, SIGMA, ALFBE and GAMMA lines give the start.
        if (!curvista_hooks::call("select_irf_file", fit_hooks().select_irf_file, "tof", 5)) {
            add_peaks_mode = load_irf_requested = cp::mode_peak_fit = false;
            cp::success_flag = 1;
            redraw();
            return;
        }
        // Clicked heights become areas: times the Gaussian FWHM at each peak's own d.
        for (int k = 1; k <= cp::nb_peaks; ++k) {
            const int j = tofd::nbac_tof + 7 + 6 * (k - 1);
            tofd::param(j + 1) *= gaussian_fwhm(tofd::param(j));
        }
    }
    for (;;) {
        // Accepting a zero d-to-TOF coefficient leaves success_flag at 0, which brings the dialog
        // back.
        do
            tof_dialog_box_zolta_parameters();
        while (cp::success_flag == 0);
        if (add_peaks_mode) {
            seam::message_box("! This option is not currenly available !", "Curvista message:");
            add_peaks_mode = false;
            tof_profile_fitting(fail);
            if (cp::command_line_mode)
                return;
            after_fit();
            break;
        }
        if (cp::nb_peaks > 0 && cp::mode_peak_fit) {
            tof_profile_fitting(fail);
            if (cp::command_line_mode)
                return;
            after_fit();
            break;
        }
        // Back to the dialog after a resolution file was asked for, or after OK with no peak left
        // inside the range.
        if (load_irf_requested || cp::mode_peak_fit)
            continue;
        // Reached after a cancel, which clears both flags: the selected peaks are dropped.
        fit_done = false;
        curvista_hooks::call("new_status", fit_hooks().new_status);
        cp::nb_peaks = 0;
        status("");
        break;
    }
    redraw();
}

void tof_zolta_proc(int event, float x, float y) {
    // Two background points take parameters 7 and 8 and put peak 1 at 9, which the fixed indices
    // below rely on.
    tofd::nbac_tof = 2;
    if (event == Left_Click) {
        if (cp::nb_peaks >= Max_Peaks_Fit) {
            seam::message_box("!! Maximum peaks number = 15 !!",
                              "Curvista message: Profile fitting procedure");
            return;
        }
        // Kept in fit_click_count only at the end, so a refused click does not count.
        const int click = fit_click_count + 1;
        if (click == 1) {
            tofd::tof_init = tofd::bac_pos_tof[0] = x;
            tofd::param(7) = y;
            status("Mouse: Left : select right background / Right: cancel");
        } else if (click == 2) {
            // A second background at the first one's abscissa gives no line: refused.
            if (x == tofd::tof_init)
                return;
            tofd::tof_fin = tofd::bac_pos_tof[1] = x;
            tofd::param(8) = y;
            status("Mouse: Left: select intensity and position / Right: cancel");
            // Backgrounds at (1000, 50) and (2000, 70) give slope 0.02 and intercept 30; a peak
            // clicked at (1500, 260) then has base 60 and height 200.
            slope_a = (tofd::param(8) - tofd::param(7)) / (tofd::tof_fin - tofd::tof_init);
            intercept_b = tofd::param(7) - slope_a * tofd::tof_init;
            curvista_hooks::call("line", fit_hooks().line, tofd::tof_init, tofd::param(7), x, y);
        } else if (click == cp::nb_peaks + 3) {
            // In a fresh selection click 3 makes peak 1 at index 9 and click 4 makes peak 2 at
            // index 15.
            const int j = 9 + 6 * cp::nb_peaks;
            const float base = slope_a * x + intercept_b;
            tofd::param(j) = x;
            tofd::param(j + 1) = y - base;
            // The stroke drops from the click to the background line, but not below y_min_user.
            curvista_hooks::call("line", fit_hooks().line, x, y, x, std::max(base, cp::y_min_user));
            ++cp::nb_peaks;
        }
        fit_click_count = click;
        curvista_hooks::call("mark", fit_hooks().mark, x, y);
        return;
    }
    if (event != Right_Click)
        return;
    status("");
    // A right click before any peak is chosen cancels the selection and resets the click count.
    if (cp::nb_peaks < 1) {
        cp::mode_peak_fit = false;
        fit_done = false;
        fit_click_count = 0;
        curvista_hooks::call("update_fit_menu", fit_hooks().update_fit_menu);
        curvista_hooks::call("general_status_bar", fit_hooks().general_status_bar);
        curvista_hooks::call("dessin", fit_hooks().dessin);
        return;
    }
    if (cp::mode_peak_fit)
        tof_zolta_procedure();
}

} // namespace curvista_fit
