/*
 * Connects the operations and the fit to the dialogs, and runs the commands for excluded regions,
 * reflexion choice, background removal and the stepping through scans. install_data_dialog_links
 * fills the shared link objects with small functions that open a dialog and turn dialog_ok into a
 * return value, or that start and stop the picking of background points with the mouse. The
 * operations call back through these links, so they have to be installed before a command that
 * needs a dialog. search_dialogs_command handles its general ids first and the scan ids only when
 * a scan file is held.
 */
#include "plotter-older/app/search_dialog_commands.h"
#include "plotter-older/app/reading_box.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <vector>

#include "gui-kit/realwin.h"
#include "library/runtime/format.h"
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/menu_state.h"
#include "plotter-older/app/menus.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "plotter-older/operations/resolution.h"
#include "plotter-older/operations/searches.h"
#include "plotter-older/peak-fitting/background_removal.h"
#include "plotter-older/peak-fitting/cw_diffraction_pv.h"
#include "plotter-older/peak-fitting/cwl_fit.h"
#include "plotter-older/programs/stop_boxes.h"
#include "plotter-older/render/curvista_render.h"

namespace curvista_app {

namespace cp = curvista_params;
namespace dl = curvista_dialogs;
namespace op = curvista_operations;
namespace fit = curvista_fit;
namespace rw = lkrn_realwin;
namespace rt = lkrn_runtime;
namespace render = curvista_render;

namespace {

void log(std::string_view text) {
    if (cp::write_log)
        curvista_log::write_log_file(text);
}

void redraw() {
    dessin();
}

void log_excluded_regions() {
    // Leaves before any text is formatted when the log is off.
    if (!cp::write_log)
        return;
    log(rt::write_fmt("(a,i3)", {"> Excluded regions:", cp::nb_excluded_regions}));
    // Regions count from 1. The second test keeps the loop inside the limit arrays if the count is
    // larger than they are. A line holds the number in 5 columns and the two limits in 12 each, 29
    // in all.
    for (int k = 1; k <= cp::nb_excluded_regions && k <= cp::ALOW.size(); ++k)
        log(rt::write_fmt("(i5,2f12.4)", {k, cp::ALOW(k), cp::AHIGH(k)}));
}

// The new count and limits come into force together, once every limit has been read: a
// refused or unreadable dialog leaves the regions that were in force.
void excluded_regions() {
    // The dialogs change the shared count and limits directly, so copies are taken before the
    // first one opens.
    const int old_count = cp::nb_excluded_regions;
    const std::vector<float> old_low(cp::ALOW.all().begin(), cp::ALOW.all().end());
    const std::vector<float> old_high(cp::AHIGH.all().begin(), cp::AHIGH.all().end());
    const bool old_show = render::show_excluded_points;
    // Puts back the count, all the limits and the display switch together, so that a count is not
    // left with limits belonging to another.
    auto restore = [&] {
        cp::nb_excluded_regions = old_count;
        std::ranges::copy(old_low, cp::ALOW.all().begin());
        std::ranges::copy(old_high, cp::AHIGH.all().begin());
        render::show_excluded_points = old_show;
    };
    dl::dialog_box_enter_integer("excluded regions", cp::nb_excluded_regions);
    if (!cp::dialog_ok) {
        restore();
        return;
    }
    render::show_excluded_points = false;
    // A count of 0 skips the limits dialog and is accepted at once, which is how all regions are
    // removed; the limits stay in the arrays but are no longer counted.
    if (cp::nb_excluded_regions != 0 && !dl::dialog_box_excluded_regions()) {
        restore();
        // The count dialog was accepted, so dialog_ok is lowered here to make the whole command
        // read as refused.
        cp::dialog_ok = false;
        return;
    }
    if (cp::nb_excluded_regions != 0)
        fit::excluded_regions_on = true;
    log_excluded_regions();
    redraw();
}

void background_mouse_mode(bool on) {
    // The other mouse modes are switched off in both directions, so that only background picking
    // can be active after this call. Switching off ends here, without touching the selections or
    // the plot.
    render::mode_selected_points = render::mode_integration = false;
    render::mode_add_peaks = render::mode_remove_peaks = false;
    render::mode_background = on;
    if (!on)
        return;
    cp::mode_peak_fit = false;
    // Peaks and points selected earlier are dropped before picking starts, and the redraw below
    // shows the plot without them.
    cp::selected_points_count = 0;
    cp::nb_peaks = 0;
    // The status bar belongs to the main window, so the hint is skipped when there is none; the
    // mode itself is still set.
    if (rw::window_exists(main_window)) {
        new_status();
        rw::set_status_item(status_fields[0], 0.5f, rw::Status_Text,
                            "Mouse: Left : select point / Right: Valid & exit");
        // Only the first status_field_count entries of the array are passed on, not its full
        // length.
        rw::set_status_bar(std::span(status_fields, std::size_t(status_field_count)));
    }
    redraw();
}

// The scan commands depend on this one flag of the data reader.
bool scans_held() {
    return curvista_data_files::is_7m5_file;
}

} // namespace

void install_data_dialog_links() {
    // The dialogs return nothing, so their outcome is read from dialog_ok straight after they
    // close.
    op::search_link().threshold_dialog = [](bool peak_mode) {
        if (peak_mode)
            dl::dialog_box_peak_thresholds();
        else
            dl::dialog_box_background_threshold();
        return cp::dialog_ok;
    };
    op::Resolution_Link &r = op::resolution_link();
    r.caglioti_dialog = dl::dialog_box_caglioti_params;
    r.irf_hg_hl_dialog = dl::dialog_box_irf_hg_hl;
    r.irf_ireso_4_dialog = dl::dialog_box_irf_ireso_4;
    // Hands out the limits the fit holds at the time of the call, not those at installation.
    r.fit_range = [](float &lo, float &hi) {
        lo = cw_diffraction_pv::ain;
        hi = cw_diffraction_pv::afin;
    };
    fit::fit_hooks().diffractometer_preset = [] {
        // The dialog opens only while no preset is chosen. If it is still 0 afterwards, the link
        // returns false; once a preset is set, later calls return true without asking.
        if (op::diffractometer_preset == 0)
            dl::dialog_box_diffractometer();
        return op::diffractometer_preset != 0;
    };
    fit::Background_Hooks &b = fit::background_hooks();
    b.threshold_dialog = [] {
        dl::dialog_box_background_threshold();
        return cp::dialog_ok;
    };
    b.automatic_search = [] {
        // The two modes are set by hand because automatic_search is called directly, without the
        // menu command. background_present is copied from the mode after the search, so it also
        // follows a change made during it.
        op::peaks_search_mode = false;
        op::background_search_mode = true;
        op::automatic_search();
        cp::background_present = op::background_search_mode;
    };
    b.start_mouse_selection = [] { background_mouse_mode(true); };
    b.stop_mouse_selection = [] {
        // Picking is ended before the mouse mode is switched off; starting a selection does not
        // set this flag here.
        render::background_picking = false;
        background_mouse_mode(false);
    };
    b.dessin = redraw;
    b.modification_menus = [] { modification_menus(); };
    // Without a main window there is no status bar to restore, so the call does nothing.
    b.general_status_bar = [] {
        if (rw::window_exists(main_window))
            general_status_bar();
    };
    b.enable_add_points = [] {
        if (rw::Menu_Item_Type *m = menu_item(417))
            rw::update_menu_item(*m, rw::MF_ENABLED);
    };
    // References are returned, so the dialogs read and set the very handles kept with the
    // programs' stop boxes.
    dl::hklrama_handles.window = []() -> int & { return curvista_programs::hklrama_window; };
    dl::hklrama_handles.box = []() -> int & { return curvista_programs::hklrama_box; };
}

bool search_dialogs_command(int id) {
    switch (id) {
    case 216:
        excluded_regions();
        return true;
    case 220:
        log("> Select (hkl) reflexion:");
        if (cp::NPAT >= 1)
            dl::select_hkl_reflexion();
        return true;
    case 621:
        log("> Background points selection:");
        fit::background_points_selection();
        return true;
    case 622:
        log("> Remove background contribution:");
        fit::remove_background_contribution();
        return true;
    default:
        break;
    }
    // Without a scan file the ids below count as unknown and give false, even though they are
    // listed. The commands above do not depend on it.
    if (!scans_held())
        return false;
    int at_end = 0;
    switch (id) {
    case 2013:
    case 2014:
        // The step is -1 for id 2013 and +1 for 2014.
        dl::plot_another_hkl(id == 2013 ? -1 : +1, at_end);
        return true;
    case 2031:
        dl::hklrama("rewind");
        return true;
    case 2032:
        dl::hklrama("stop");
        return true;
    case 2033:
        dl::hklrama("forward");
        return true;
    default:
        return false;
    }
}

} // namespace curvista_app
