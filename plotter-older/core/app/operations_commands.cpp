/*
 * Runs the menu commands that compute on the loaded patterns: zero shift, change of x space or
 * wavelength, and arithmetic between curves. operations_command() logs some of them, checks that
 * the data allow the operation, calls it, and redraws only when the shared settings report a
 * result. An id it knows returns true even if the checks stop the work.
 */
#include "plotter-older/core/app/operations_commands.h"

#include <string_view>

#include "library/runtime/fixed_text.h"
#include "plotter-older/core/app/curvista_app.h"
#include "plotter-older/core/app/menu_state.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/operations/arithmetic.h"
#include "plotter-older/operations/normalisation.h"
#include "plotter-older/operations/refinement_plot.h"
#include "plotter-older/operations/wavelength_change.h"

namespace curvista_app {

namespace cp = curvista_params;
namespace op = curvista_operations;

namespace {

void log(std::string_view text) {
    if (cp::write_log)
        curvista_log::write_log_file(lkrn_text::trim_right(text));
}

void redraw() {
    // Prefers the installed drawing service and falls back on the seam's redraw.
    if (services().dessin)
        services().dessin();
    else
        curvista_seam::redraw();
}

std::string_view space_name(int code) {
    switch (code) {
    case 2:
        return "q";
    case 3:
        return "d";
    case 4:
        return "stl";
    case 5:
        return "1sd";
    default:
        // Code 1 is the data's own axis, so its name depends on the kind of data; time of flight
        // is tested before energy.
        return cp::data_tof ? "tof" : cp::data_energy ? "energy" : "2theta";
    }
}

int patterns_on_screen() {
    int n = 0;
    // Counts loaded patterns only, leaving out computed extra curves.
    for (int k = 1; k <= cp::NPAT; ++k)
        n += cp::trace_pattern(k) ? 1 : 0;
    return n;
}

void change_x_space(int code) {
    if (cp::NPAT < 1 || cp::x_space < 1 || cp::x_space > 5 || !services().transf_x_space)
        return;
    // x_space must still hold the old code here, because the service needs both names. Going from
    // code 1 to 3 with 2theta data passes "2theta" and "d".
    services().transf_x_space(space_name(cp::x_space), space_name(code));
    // Without one of these the current space is kept and nothing is redrawn.
    if (cp::wavelength_ok || cp::p1_ok || cp::kestrand_prf_read || cp::powder_cif_read) {
        cp::x_space = code;
        redraw();
        curvista_seam::refresh_file_infos();
    }
}

void show_computed_curve() {
    // The sum, difference and average count as successful only when they leave exactly one extra
    // pattern.
    if (cp::nb_extra_patterns != 1)
        return;
    redraw();
    modification_menus();
}

} // namespace

bool operations_command(int id) {
    switch (id) {
    case 203:
        if (cp::NPAT >= 1 && cp::data_2theta && cp::x_space == 1) {
            op::dialog_box_zero_shifts();
            if (cp::dialog_ok)
                redraw();
        }
        return true;
    case 502:
    case 503:
    case 504:
    case 505:
    case 506:
        // Ids 502 to 506 map to x space codes 1 to 5; 504 gives 3, which is "d".
        change_x_space(id - 501);
        return true;
    case 512:
        if (cp::NPAT < 1)
            return true;
        // Raised only around the call, and lowered before the result is looked at, so a cancel
        // cannot leave it on.
        cp::new_wavelength_mode = true;
        op::change_wave_length();
        cp::new_wavelength_mode = false;
        if (cp::dialog_ok) {
            redraw();
            modification_menus();
        }
        return true;
    case 601:
        log("> Add Y data");
        if (cp::NPAT >= 1) {
            op::addition();
            show_computed_curve();
        }
        return true;
    case 602:
        log("> Plot difference curve");
        // A difference needs exactly two displayed patterns; with any other number only the log
        // line is written.
        if (cp::NPAT >= 1 && patterns_on_screen() == 2) {
            op::soustraction("");
            show_computed_curve();
        }
        return true;
    case 603:
        log("> Plot averaged curve");
        if (cp::NPAT >= 1) {
            op::moyenne();
            show_computed_curve();
        }
        return true;
    case 604:
        log("> Multiply X and Y data by a given coefficient");
        if (cp::NPAT >= 1) {
            op::multiply_patterns();
            if (cp::dialog_ok)
                redraw();
        }
        return true;
    case 608:
        log("> Normalization of data");
        if (cp::NPAT >= 1) {
            op::data_normalization();
            if (cp::dialog_ok)
                redraw();
        }
        return true;
    case 609:
        log("> Constant time normalization of multiscans data");
        if (cp::NPAT >= 1 && services().constant_time_normalization)
            services().constant_time_normalization("");
        return true;
    default:
        return false;
    }
}

} // namespace curvista_app
