/*
 * Carries out the menu commands for derived curves and peak measures. measure_command selects by
 * id; the three curve commands go through derived, which checks the plot, runs the operation and
 * shows the extra curve. The operations report back through shared state in curvista_params
 * (nb_extra_patterns, dialog_ok), and the centroid and crystallinity commands set render flags
 * before a redraw.
 */
#include "plotter-older/app/measure_commands.h"
#include "plotter-older/app/reading_box.h"

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "gui-kit/realwin.h"
#include "library/runtime/fixed_text.h"
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/menu_state.h"
#include "plotter-older/app/operations_commands.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "plotter-older/operations/derived_curves.h"
#include "plotter-older/operations/peak_measures.h"
#include "plotter-older/render/curvista_render.h"
#include "plotter-older/render/mouse_modes.h"

namespace curvista_app {

namespace cp = curvista_params;
namespace op = curvista_operations;
namespace rw = lkrn_realwin;
namespace render = curvista_render;

namespace {

void log(std::string_view text) {
    if (cp::write_log)
        curvista_log::write_log_file(lkrn_text::trim_right(text));
}

void redraw() {
    dessin();
}

// Counts the loaded patterns switched on for display. The computed curve sits at NPAT + 1 and is
// not counted.
int patterns_on_screen() {
    int n = 0;
    for (int k = 1; k <= cp::NPAT; ++k)
        n += cp::trace_pattern(k) ? 1 : 0;
    return n;
}

// A derived curve of the one pattern on screen, shown when it was made.
void derived(std::string_view title, void (*operation)(), bool asks) {
    // Logged before the checks, so a refused command also leaves its title in the log.
    log(title);
    if (cp::NPAT < 1 || patterns_on_screen() != 1 || !cp::room_for_extra)
        return;
    operation();
    // dialog_ok is tested just for operations that prompt (asks true: smoothing and Fourier
    // filtering). For the derivative it could hold the answer to some earlier dialog.
    if (cp::nb_extra_patterns != 1 || (asks && !cp::dialog_ok))
        return;
    // The extra curve is stored right after the loaded patterns: with NPAT = 1 it is number 2. It
    // must be switched on before it is shown.
    cp::trace_pattern(cp::NPAT + 1) = true;
    show_computed_curve();
}

} // namespace

// Connects the operations to the dialog and the drawing code through function pointers, so they
// need not include either.
void install_measure_hooks() {
    op::enter_integer = curvista_dialogs::dialog_box_enter_integer;
    op::shade_integration = render::filled_polygone;
}

bool measure_command(int id) {
    switch (id) {
    case 605:
        derived("> Plot derivatived curve", op::calcul_derivative, false);
        return true;
    case 606:
        derived("> Plot smoothed curve", op::calcul_smoothing, true);
        return true;
    case 607:
        derived("> Plot Fourier filtered curve", op::calcul_fourier_filtering, true);
        return true;
    case 610:
        log("> Centroid calculation");
        if (cp::NPAT < 1)
            return true;
        // Raised for this one repaint and lowered at once, so later repaints don't bring the
        // centroid back.
        render::show_centroid = true;
        redraw();
        render::show_centroid = false;
        return true;
    case 626:
        log("> Linear fit of microstructural data");
        op::linear_fit();
        if (cp::nb_extra_patterns == 1 && rw::window_exists(rw::main_window())) {
            // Over the picture, in the scales on screen.
            render::set_drawing_order();
            rw::Graphics_Context gc = rw::start_direct_draw(rw::main_window());
            render::trace_des_points(gc);
            rw::end_direct_draw(gc);
        }
        return true;
    case 627:
        log("> Determination of the crystallinity rate of a polymer");
        // The background-point selection, its validation computing the rate.
        cp::selected_points_count = 0;
        // The other mouse modes are switched off first, so that clicks go to the background
        // selection alone.
        cp::mode_peak_fit = render::mode_selected_points = render::mode_integration = false;
        render::crystallinity_pending = render::mode_background = true;
        if (rw::window_exists(main_window)) {
            new_status();
            rw::set_status_item(status_fields[0], 0.5f, rw::Status_Text,
                                "Mouse: Left : select point / Right: Valid & exit");
            rw::set_status_bar(std::span(status_fields, std::size_t(status_field_count)));
        }
        redraw();
        cp::peaks_present = render::search_peak_list = false;
        cp::background_present = true;
        log("   . background points selection");
        return true;
    default:
        return false;
    }
}

} // namespace curvista_app
