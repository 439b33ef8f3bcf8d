/*
 * Turns command ids into plotter actions and connects the renderer's mouse handling to the main
 * window. Commands that start a mouse mode set shared flags in curvista_render and
 * curvista_params, put a button hint in the status bar and then redraw, so the flags must be in
 * place before the redraw. In the other direction, the renderer reports coordinates, menu states
 * and pop-up requests through the hooks, which have to be installed before it can call them.
 */
#include "plotter-older/app/mouse_commands.h"
#include "plotter-older/app/reading_box.h"

#include <string_view>

#include "gui-kit/realwin.h"
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/measure_commands.h"
#include "plotter-older/app/menu_state.h"
#include "plotter-older/app/menus.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/operations/peak_measures.h"
#include "plotter-older/render/curvista_render.h"
#include "plotter-older/render/mouse_modes.h"

namespace curvista_app {

namespace cp = curvista_params;
namespace rw = lkrn_realwin;
namespace render = curvista_render;

namespace {

void log(std::string_view text) {
    if (cp::write_log)
        curvista_log::write_log_file(text);
}

// Does nothing without a main window. The hint goes into field 0 after new_status() has run, and
// the bar is then set from the first status_field_count entries.
void status_help(std::string_view text) {
    if (!rw::window_exists(main_window))
        return;
    new_status();
    rw::set_status_item(status_fields[0], 0.5f, rw::Status_Text, text);
    rw::set_status_bar(std::span(status_fields, std::size_t(status_field_count)));
}

void redraw() {
    dessin();
}

// Switches off six flags held in two namespaces. Callers that clear first and then set one flag
// leave just that mode on among the six; point counts are not touched.
void clear_modes() {
    render::mode_background = render::mode_selected_points = render::mode_integration = false;
    render::mode_add_peaks = render::mode_remove_peaks = false;
    cp::mode_peak_fit = false;
}

} // namespace

void install_mouse_hooks() {
    // Bound by reference, so the assignments below reach the shared hook record. The lambdas
    // capture nothing and look up the window and status fields at each call.
    render::Mouse_Hooks &h = render::mouse_hooks();
    h.coordinates = [](std::string_view x, std::string_view y) {
        if (!rw::window_exists(main_window) || (status_field_count != 3 && status_field_count != 6))
            return;
        // Coordinates go in the last two fields: 1 and 2 of a three-field bar, 4 and 5 of a
        // six-field one. Other layouts were rejected above.
        const int first = status_field_count == 3 ? 1 : 4;
        rw::set_status_item(status_fields[first], status_fields[first].width, rw::Status_Text, x);
        rw::set_status_item(status_fields[first + 1], status_fields[first + 1].width,
                            rw::Status_Text, y);
        rw::set_status_bar(std::span(status_fields, std::size_t(status_field_count)));
    };
    h.general_status_bar = [] {
        if (rw::window_exists(main_window))
            general_status_bar();
    };
    h.menu_state = [](int id, int state) {
        // An id that no menu entry sends is ignored.
        if (rw::Menu_Item_Type *m = menu_item(id))
            rw::update_menu_item(*m, state);
    };
    h.hkl_button_pressed = [] { modif_toolbar("hkl"); };
    h.pop_up_menu = [](std::span<rw::Menu_Item_Type> items, int, int) {
        rw::pop_up_menu(main_window, items);
    };
    install_measure_hooks();
}

// Returns true when the id was handled here, and false, with nothing changed, for an unknown one.
bool mouse_command(int id) {
    switch (id) {
    case 406:
        log("> Select background points");
        clear_modes();
        // The other point set is saved before its count drops to zero; an empty set is not saved.
        if (cp::selected_points_count > 0)
            curvista_data_files::save_selected_points();
        cp::selected_points_count = 0;
        render::mode_background = true;
        status_help("Mouse: Left : select point / Right: Valid & exit");
        redraw();
        // These flags change after the redraw, which therefore still ran with their previous
        // values.
        cp::peaks_present = render::search_peak_list = false;
        cp::background_present = true;
        render::list_on_pattern_2 = false;
        return true;
    case 408:
        log("> Select points");
        clear_modes();
        if (cp::background_points_count > 0)
            curvista_data_files::save_background_points();
        cp::background_points_count = 0;
        render::mode_selected_points = true;
        status_help("Mouse: Left : select point / Right: Valid & exit");
        redraw();
        cp::peaks_present = true;
        render::search_peak_list = cp::background_present = render::list_on_pattern_2 = false;
        return true;
    case 417:
    case 418:
        log(id == 417 ? "> Add reflexions to the automatic peaks list:"
                      : "> Remove reflexions from the automatic peaks list:");
        render::mode_add_peaks = id == 417;
        render::mode_remove_peaks = id == 418;
        status_help(id == 417 ? "Mouse: Left: select position & intensity  / Right: Valid & exit"
                              : "Mouse: Left: select peak to remove / Right: Valid & exit");
        // Zeroed before the redraw, because the editing routine is installed during it.
        render::nb_work_points = 0;
        redraw();
        // The redraw installed the editing routine, which keeps it until its right click.
        render::mode_add_peaks = render::mode_remove_peaks = false;
        return true;
    case 611:
        log("> Integration calculation");
        clear_modes();
        // Integration starts with both point sets empty, and neither is saved here.
        cp::selected_points_count = cp::background_points_count = 0;
        render::mode_integration = true;
        status_help("Mouse: Left : select point / Right: Valid & exit");
        curvista_operations::open_integration_file();
        redraw();
        return true;
    case 701:
        log("> Display the Bragg reflexions");
        // An open list window is destroyed first, so the command replaces it.
        if (curvista_seam::window_exists(render::hkl_list_window))
            curvista_seam::destroy_window(render::hkl_list_window);
        render::liste_hkl();
        return true;
    case 802:
        log("> Display the reflexions list");
        if (curvista_seam::window_exists(render::positions_window))
            curvista_seam::destroy_window(render::positions_window);
        render::display_liste_reflexions();
        return true;
    case 2013:
        render::affichage_reflexion_precedente();
        return true;
    case 2014:
        render::affichage_reflexion_suivante();
        return true;
    default:
        return false;
    }
}

} // namespace curvista_app
