/*
 * Turns mouse clicks on a diffraction pattern into starting values for a peak-profile fit, runs
 * the fit and refreshes the plot. cwl_zolta_proc takes two background points, then two clicks a
 * peak; a right click converts them to fit parameters and, in peak-fit mode, calls
 * cwl_zolta_procedure. That procedure either fits from a peak search or peak file and loads the
 * result, or reopens the parameter dialog until a fit, a cancel or a request for more peaks ends
 * the loop. Both work on the cwpv parameter arrays and the peak count in cp.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/core/hooks.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/peak-fitting/cw_diffraction_pv.h"
#include "plotter-older/peak-fitting/cwl_fit.h"

namespace curvista_fit {

namespace cp = curvista_params;
namespace cwpv = cw_diffraction_pv;
namespace rt = lkrn_runtime;
namespace seam = curvista_seam;

// The function-local static is built on first use, so every caller gets the same set of hooks.
Fit_Hooks &fit_hooks() {
    static Fit_Hooks h;
    return h;
}

namespace {

// The 15th peak is still accepted because nb_peaks is 14 while it is being clicked; after it, left
// clicks only bring up the message.
constexpr int Max_Peaks_Fit = 15;

void status(std::string_view text) {
    curvista_hooks::call("status_text", fit_hooks().status_text, text);
}

void redraw_after_fit() {
    curvista_hooks::call("update_fit_menu", fit_hooks().update_fit_menu);
    curvista_defaults::init_grad();
    curvista_hooks::call("dessin", fit_hooks().dessin);
}

// The background line through the two background clicks.
float slope_a = 0.0f, intercept_b = 0.0f;

} // namespace

// "run.dat" gives "run_PF.ZLT", while "run_PF.dat" gives "run_PF.ZLT" too, so fitting a result
// again does not pile up suffixes. A name without a dot falls back to the fixed name.
std::string fit_result_file_of(const std::string &data) {
    const auto dot = data.rfind('.');
    if (dot == std::string::npos)
        return "cvl_PF.ZLT";
    const std::string stem = data.substr(0, dot);
    return stem.size() >= 3 && stem.compare(stem.size() - 3, 3, "_PF") == 0 ? stem + ".ZLT"
                                                                            : stem + "_PF.ZLT";
}

void cwl_zolta_procedure(std::string_view text) {
    int fail = 0;
    cwpv::ensure_profile_tables();
    // No parameter dialog from this file's loop is used here. A search that found three or more
    // peaks goes straight to the fit; with fewer, or with a peak file, cwl_profile_fitting_start
    // runs first and may be cancelled through dialog_ok.
    if (peaks_search_mode || fit_from_pik_file) {
        if (peaks_search_mode && cp::nb_peaks > 2) {
            if (!curvista_hooks::call("diffractometer_preset", fit_hooks().diffractometer_preset))
                return;
            if (cwpv::cwl_fit_conditions.max_cycles == 0)
                cwpv::cwl_fit_conditions.max_cycles = 20;
            cwl_profile_fitting(fail);
        } else {
            cwl_profile_fitting_start(fail);
            if (!cp::dialog_ok) {
                peaks_search_mode = false;
                return;
            }
        }
        if (fail != 0)
            return;
        // The fit result becomes the current data file: name, format and point count are set
        // before the reader hook runs, and the plot is redrawn only if success_flag comes back as
        // 1.
        cp::data_file_name = fit_result_file_of(fit_data_file_name);
        cp::current_format = 100;
        cp::NPAT = 0;
        curvista_hooks::call("lecture_rietveld_file", fit_hooks().lecture_rietveld_file);
        if (cp::success_flag == 1) {
            cp::zoom_active = false;
            redraw_after_fit();
        }
        return;
    }

    const bool automatic = text == "fit_auto_single_peak";
    // The order of the tests matters: the file selector opens only for an interactive first fit
    // with no IRF name yet. Once a file is chosen, and unless its kind is 4 or 8, the width slot
    // of each peak is cleared.
    if (!automatic && lkrn_text::trim(cp::irf_file_name).empty() && !fit_done &&
        curvista_hooks::call("select_irf_file", fit_hooks().select_irf_file, "fit", 3) &&
        cp::irf_kind != 4 && cp::irf_kind != 8)
        for (int j = 1; j <= cp::nb_peaks; ++j)
            cwpv::param(cwpv::first_peak_cw() + 4 * (j - 1) + 2) = 0.0f;
    for (;;) {
        // The automatic run replaces the dialog by fixed settings: one peak, up to 99 cycles, no
        // output files, and a code of 1 (refine) for both backgrounds, the three first slots of
        // the peak and param(8).
        if (automatic) {
            cp::mode_peak_fit = true;
            cp::nb_peaks = 1;
            cwpv::cwl_fit_conditions.max_cycles = 99;
            cwpv::param(8) = 1e-5f;
            cp::create_ipc_file = create_irf_file = load_irf_requested = false;
            const int k = cwpv::first_peak_cw();
            for (int i : {10, 11, k, k + 1, k + 2, 8})
                cwpv::code(i) = 1;
        } else {
            cwl_dialog_box_zolta_parameters();
        }
        // Leaves the loop without fitting; the next left clicks go to cwl_zolta_proc, whose right
        // click comes back here.
        if (add_peaks_mode) {
            curvista_hooks::call("new_status", fit_hooks().new_status);
            status("Mouse: Left: select intensity / Right: Valid & cancel");
            break;
        }
        if (cp::nb_peaks > 0 && cp::mode_peak_fit) {
            cwl_profile_fitting(fail);
            // A command-line run stops right after the fit, before any redraw, and leaves
            // mode_peak_fit and fit_done untouched.
            if (cp::command_line_mode)
                return;
            curvista_hooks::call("calcul_extrema", fit_hooks().calcul_extrema);
            cp::mode_peak_fit = false;
            fit_done = true;
            curvista_hooks::call("general_status_bar", fit_hooks().general_status_bar);
            break;
        }
        // mode_peak_fit can still be set here only when no peak is left, for instance when all lay
        // outside the angular range; the dialog then opens again, as it does after an IRF load.
        if (load_irf_requested || cp::mode_peak_fit)
            continue;
        fit_done = false;
        curvista_hooks::call("new_status", fit_hooks().new_status);
        cp::nb_peaks = 0;
        status("");
        break;
    }
    curvista_hooks::call("update_fit_menu", fit_hooks().update_fit_menu);
    curvista_defaults::init_grad();
    if (!(add_peaks_mode && !fit_done))
        curvista_hooks::call("dessin", fit_hooks().dessin);
}

// Left clicks are numbered by fit_click_count: 1 and 2 are the backgrounds, then each peak takes
// one click for its top and one for its width. With no peak yet these are clicks 3 and 4, with one
// peak 5 and 6.
void cwl_zolta_proc(int event, float x, float y) {
    cwpv::nbac = 2;
    if (event == Mouse_Move)
        return;
    if (event == Left_Click) {
        if (cp::nb_peaks >= Max_Peaks_Fit) {
            seam::message_box("!! Maximum peaks number = 15 !!",
                              "curVISTA message: Profile fitting procedure");
            return;
        }
        const int click = fit_click_count + 1;
        const int k = 4 * cp::nb_peaks + 12;
        if (click == 1) {
            cwpv::ain = cwpv::bac_pos[0] = x;
            cwpv::param(10) = y;
            status("Mouse: Left : select right background / Right: cancel");
        } else if (click == 2) {
            // A second background at the first one's abscissa gives no line: refused.
            if (x == cwpv::ain)
                return;
            cwpv::afin = cwpv::bac_pos[1] = x;
            cwpv::param(11) = y;
            status("Mouse: Left : select intensity / Right: cancel");
            // Backgrounds at (10, 100) and (20, 120) give slope 2 and intercept 80. A peak top
            // clicked at (15, 500) then has a base of 110 and a height of 390.
            slope_a = (cwpv::param(11) - cwpv::param(10)) / (cwpv::afin - cwpv::ain);
            intercept_b = cwpv::param(10) - slope_a * cwpv::ain;
            curvista_hooks::call("line", fit_hooks().line, cwpv::ain, cwpv::param(10), cwpv::afin,
                                 cwpv::param(11));
        } else if (click == 2 * cp::nb_peaks + 3) {
            cwpv::param(k) = x;
            const float base = slope_a * x + intercept_b;
            cwpv::param(k + 1) = y - base;
            if (!peaks_search_mode)
                status("Mouse: Left : select Fwhm / Right: cancel");
            curvista_hooks::call("line", fit_hooks().line, x, y, x, std::max(base, cp::y_min_user));
        } else if (click == 2 * cp::nb_peaks + 4) {
            // The click marks one side at half height, so its distance to the centre is doubled:
            // centre 30.0 and click 30.2 give 0.4, and the mirrored mark goes to 29.8.
            const float fwhm = 2.0f * std::fabs(x - cwpv::param(k));
            cwpv::param(k + 2) = fwhm;
            cwpv::fwhm_peak[std::size_t(cp::nb_peaks)] = fwhm;
            status("Mouse: Left : select intensity / Right: cancel");
            const float mirror = 2.0f * cwpv::param(k) - x;
            curvista_hooks::call("mark", fit_hooks().mark, mirror, y);
            curvista_hooks::call("line", fit_hooks().line, x, y, mirror, y);
            // The peak counts only from its width click on; a right click before that leaves out a
            // peak that has just its top.
            ++cp::nb_peaks;
        }
        // Reached only by an accepted click; the early returns above leave the counter alone, so
        // the same step is asked again.
        fit_click_count = click;
        curvista_hooks::call("mark", fit_hooks().mark, x, y);
        return;
    }
    if (event != Right_Click)
        return;
    curvista_hooks::call("general_status_bar", fit_hooks().general_status_bar);
    const int n = cp::nb_peaks;
    if (n == 0) {
        cp::mode_peak_fit = false;
        fit_done = false;
        fit_click_count = 0;
        curvista_hooks::call("update_fit_menu", fit_hooks().update_fit_menu);
        curvista_hooks::call("general_status_bar", fit_hooks().general_status_bar);
        curvista_hooks::call("dessin", fit_hooks().dessin);
        return;
    }
    // Only the peaks clicked since the dialog still hold their heights: the others already
    // carry heights times widths.
    const int first_new = added_from > 0 && added_from <= n ? added_from : 1;
    // Several peaks share one width term, the square of their mean width: 0.2 and 0.4 give 0.09. A
    // single peak leaves it at 0 and carries its width in its own slot, set after the loop below.
    cwpv::param(6) = 0.0f;
    if (n >= 2) {
        float mean = 0.0f;
        for (int j = 0; j < n; ++j)
            mean += cwpv::fwhm_peak[std::size_t(j)];
        mean /= float(n);
        cwpv::param(6) = mean * mean;
    }
    for (int j = 1; j <= n; ++j) {
        const int k = cwpv::first_peak_cw() + 4 * (j - 1);
        if (j >= first_new)
            cwpv::param(k + 1) *= cwpv::fwhm_peak[std::size_t(j - 1)];
        cwpv::param(k + 2) = 0.0f;
    }
    if (n == 1)
        cwpv::param(cwpv::first_peak_cw() + 2) = cwpv::fwhm_peak[0];
    // Cleared before the procedure runs, since it tests add_peaks_mode to decide whether to go on
    // to the fit.
    add_peaks_mode = false;
    added_from = 0;
    if (cp::mode_peak_fit)
        cwl_zolta_procedure("");
}

} // namespace curvista_fit
