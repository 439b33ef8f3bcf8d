/*
 * Runs the menu commands that shift, convert, combine, rescale or normalise the loaded patterns.
 * operations_command matches the id in one switch, and each command does its work only when NPAT
 * shows a loaded pattern. Dialogs and operations report through the shared dialog_ok rather than a
 * return value, so it is read straight after the call, before anything else can change it. The
 * sum, difference and average go on to show_computed_curve, which acts only if exactly one extra
 * pattern is held.
 */
#include "plotter-older/app/operations_commands.h"
#include "plotter-older/app/reading_box.h"

#include <string_view>

#include "gui-kit/realwin.h"
#include "library/runtime/fixed_text.h"
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/menu_state.h"
#include "plotter-older/app/menus.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "plotter-older/operations/arithmetic.h"
#include "plotter-older/operations/normalisation.h"
#include "plotter-older/operations/refinement_plot.h"
#include "plotter-older/operations/wavelength_change.h"

namespace curvista_app {

namespace cp = curvista_params;
namespace op = curvista_operations;

namespace {

// Nothing is written while write_log is off; trailing blanks are cut from the text.
void log(std::string_view text) {
    if (cp::write_log)
        curvista_log::write_log_file(lkrn_text::trim_right(text));
}

void redraw() {
    dessin();
}

// Code 1 has no case of its own: it falls to the default, where tof is tested before energy and
// 2theta is the answer when neither flag is set. So 3 gives "d", and 1 with only data_energy set
// gives "energy".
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
        return cp::data_tof ? "tof" : cp::data_energy ? "energy" : "2theta";
    }
}

// An id for which menu_item finds no entry is passed over without an error.
void set_entry(int id, int state) {
    if (lkrn_realwin::Menu_Item_Type *m = menu_item(id))
        lkrn_realwin::update_menu_item(*m, state);
}

// Back to the measured axis; its kind is asked only when no reader told it.
void to_measured_axis() {
    log("> Plot in 2Theta/tof/energy space");
    if (cp::NPAT < 1)
        return;
    // A known measured axis needs neither branch and is only redrawn. From x_space 4 with angular
    // data the second branch converts "stl" to "2theta".
    if (cp::x_space == 1 && !cp::data_2theta && !cp::data_tof && !cp::data_energy)
        curvista_dialogs::dialog_box_x_space();
    else if (cp::x_space >= 2 && cp::x_space <= 5)
        curvista_data_files::transf_x_space(space_name(cp::x_space), space_name(1));
    // Set only now, because the conversion above still needs the old code to name the space it
    // starts from.
    cp::x_space = 1;
    redraw();
    // Entry 802 needs both a 2theta axis and one of these three sources; otherwise it is grayed.
    const bool listed = cp::rietveld_file_loaded || cp::zlt_file || cp::peaks_present;
    set_entry(802, listed && cp::data_2theta ? lkrn_realwin::MF_ENABLED : lkrn_realwin::MF_GRAYED);
    curvista_seam::refresh_file_infos();
}

} // namespace

void show_computed_curve() {
    if (cp::nb_extra_patterns != 1)
        return;
    redraw();
    modification_menus();
    // Enabled after modification_menus has run, so that the state set here is the one that stays.
    set_entry(113, lkrn_realwin::MF_ENABLED);
    set_entry(117, lkrn_realwin::MF_ENABLED);
    cp::peaks_present = false;
    cp::background_present = true;
}

namespace {

// Every drawn pattern, or the one chosen when several are drawn; false when refused.
bool multiplied_pattern(int &only) {
    // Zero stands for every pattern, and is set first so that the early returns leave a defined
    // value.
    only = 0;
    if (cp::nb_data_files <= 1)
        return true;
    curvista_dialogs::dialog_box_select_every_or_single();
    if (!cp::dialog_ok)
        return false;
    if (!cp::multiply_particular)
        return true;
    curvista_dialogs::dialog_box_enter_integer("only_one_file", cp::chosen_pattern);
    // Valid numbers run from 1 to NPAT: with three patterns, 3 is accepted while 0 and 4 are
    // refused.
    if (!cp::dialog_ok || cp::chosen_pattern < 1 || cp::chosen_pattern > cp::NPAT)
        return false;
    only = cp::chosen_pattern;
    return true;
}

} // namespace

bool operations_command(int id) {
    switch (id) {
    case 203:
        // The shift is offered only on the measured 2theta axis, not after a change to another x
        // space.
        if (cp::NPAT >= 1 && cp::data_2theta && cp::x_space == 1) {
            op::dialog_box_zero_shifts();
            if (cp::dialog_ok)
                redraw();
        }
        return true;
    case 502:
        to_measured_axis();
        return true;
    case 512:
        if (cp::NPAT < 1)
            return true;
        // The mode is raised for this one call and lowered before the result is looked at, so a
        // cancelled dialog does not leave it set.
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
        if (cp::NPAT >= 1 && cp::room_for_extra) {
            op::addition();
            show_computed_curve();
        }
        return true;
    case 602:
        log("> Plot difference curve");
        // A difference needs exactly two data files, unlike the sum and the average, which ask
        // only for a pattern and a free slot.
        if (cp::NPAT >= 1 && cp::room_for_extra && cp::nb_data_files == 2) {
            op::soustraction("");
            show_computed_curve();
        }
        return true;
    case 603:
        log("> Plot averaged curve");
        if (cp::NPAT >= 1 && cp::room_for_extra) {
            op::moyenne();
            show_computed_curve();
        }
        return true;
    case 604:
        log("> Multiply X and Y data by a given coefficient");
        // NPAT is tested first, so with no pattern loaded the choice dialogs do not open.
        if (int only = 0; cp::NPAT >= 1 && multiplied_pattern(only)) {
            op::multiply_patterns(only);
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
        log("> Constant time normalization of data");
        if (cp::NPAT >= 1)
            curvista_data_files::constant_time_normalization("");
        return true;
    default:
        return false;
    }
}

} // namespace curvista_app
