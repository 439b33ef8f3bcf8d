/*
 * Runs the menu commands that open a small dialog and then act on its answer. dialogs_command maps
 * an id to its action, and the commands that work on patterns first go through which_patterns,
 * which settles whether one answer serves all, one chosen pattern or each plotted one. The dialogs
 * report through shared curvista_params flags, so a flag has to be read before the next dialog can
 * overwrite it. A redraw follows mostly when the dialog was accepted or something changed.
 */
#include "plotter-older/app/dialogs_commands.h"
#include "plotter-older/app/help_windows.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "library/runtime/format.h"
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/reading_box.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "plotter-older/operations/shifts.h"
#include "plotter-older/render/curvista_render.h"
#include "plotter-older/result-files/settings_file.h"

namespace curvista_app {

namespace cp = curvista_params;
namespace dl = curvista_dialogs;
namespace rt = lkrn_runtime;

namespace {

void log(std::string_view text) {
    if (cp::write_log)
        curvista_log::write_log_file(text);
}

// Each pattern's offsets are stored by the dialog and applied here; a zero offset leaves the
// pattern as it is.
bool offsets_of(int k) {
    dl::dialog_box_offsets(k);
    if (!cp::dialog_ok)
        return false;
    // The offsets are floats, so zero is tested with a margin: 0.0000005 counts as none, while
    // 0.01 is applied. X and Y are tested apart, so either can be moved alone.
    if (std::fabs(cp::offset_X(k)) > 1.0E-6f)
        curvista_operations::offset_calc("X", cp::offset_X(k), k);
    if (std::fabs(cp::offset_Y(k)) > 1.0E-6f)
        curvista_operations::offset_calc("Y", cp::offset_Y(k), k);
    return true;
}

// The apply-to-all question when several patterns are drawn, then the pattern number for
// "for a particular file"; false when either is refused.
bool which_patterns(std::string_view what) {
    if (dl::nb_selected() <= 1) {
        // With one pattern or none selected there is nothing to ask. Both flags are cleared so
        // that an answer left by an earlier command cannot steer the caller's loop.
        cp::same_for_all = cp::particular_file = false;
        return true;
    }
    dl::dialog_box_same_for_all(what);
    if (!cp::dialog_ok)
        return false;
    if (cp::particular_file) {
        dl::dialog_box_enter_integer("only_one_file", cp::chosen_pattern);
        // Pattern numbers start at 1, so 0 or a negative entry counts as a refusal. There is no
        // upper test here: a number above the last pattern simply matches nothing in the callers'
        // loops.
        return cp::dialog_ok && cp::chosen_pattern >= 1;
    }
    return true;
}

void offsets_command() {
    log("> Offset X and Y values for all the patterns");
    cp::dialog_ok = false;
    cp::same_for_all = false;
    if (!which_patterns("offset value"))
        return;
    // A cancel after some patterns moved still shows them moved.
    bool moved = false;
    if (cp::same_for_all) {
        // Pattern number 0 is passed for the one-for-all case, and dialog_ok alone then decides on
        // the redraw.
        dl::dialog_box_offsets(0);
        moved = cp::dialog_ok;
    } else {
        for (int k = 1; k <= cp::NPAT; ++k)
            if (cp::trace_pattern(k) && (!cp::particular_file || k == cp::chosen_pattern)) {
                // A cancel ends the whole series, not just this pattern. If patterns 1 and 2 were
                // accepted and 3 cancelled, 4 is not asked, and moved is already true for the
                // first two.
                if (!offsets_of(k))
                    break;
                moved = true;
            }
    }
    if (moved)
        dl::redraw();
}

std::string real_text(float v) {
    // Six characters with three decimals: 1.5 becomes " 1.500", whose leading blank separates it
    // from the log text before it.
    return rt::write_fmt("(f6.3)", {v});
}

// The marker, style or pen-width dialog once for all, for the chosen pattern, or for each plotted
// one. A later curve's Cancel clears the flag, which would make the drawing fall back to the
// settings' values and hide the curves changed before it: it stays set when any call changed.
void features_command(std::string_view what, void (*dialog)(int), bool &changed) {
    cp::same_for_all = false;
    if (!which_patterns(what))
        return;
    bool any = false;
    if (cp::same_for_all) {
        // One call serves all the patterns, started from the first selected one; max keeps the
        // number at 1 or more when first_selected gives less.
        dialog(std::max(dl::first_selected(), 1));
        any = changed;
    } else {
        // The extra patterns sit after the NPAT ordinary ones, so with NPAT 3 and 2 extra the loop
        // visits 1 to 5.
        for (int k = 1; k <= cp::NPAT + cp::nb_extra_patterns; ++k)
            if (cp::trace_pattern(k) && (!cp::particular_file || k == cp::chosen_pattern)) {
                dialog(k);
                // changed refers to the very flag the dialog writes, so it is gathered after every
                // call. OK on pattern 1 and Cancel on pattern 2 leave changed false but any true,
                // and any is what is written back.
                any = any || changed;
            }
    }
    changed = any;
    if (any)
        dl::redraw();
}

// The reflection-text dialog that fits what is plotted.
void reflexion_texts_command() {
    namespace r = curvista_render;
    // The order of the tests decides when several kinds are present: peaks or reflections come
    // before a Rietveld plot, and that before a microstructure plot. With none of them no dialog
    // opens.
    if (cp::peaks_present || r::auto_search_shown || cp::zlt_file_read ||
        cp::reflexions_file_loaded) {
        const int k = dl::first_selected();
        // The range is checked before the array is indexed, since first_selected may give no
        // usable pattern. A wavelength of 1.54 with x_space 1 opens the 2t_d box; a wavelength of
        // 0 opens the plain one.
        const bool known =
            k >= 1 && k <= cp::longueur_d_onde.size() && cp::longueur_d_onde(k) > 1.0E-6f;
        if (known && cp::x_space == 1)
            dl::reflexion_text_dialog_box_2t_d();
        else
            dl::reflexion_text_dialog_box1();
    } else if (cp::rietveld_file_loaded && cp::nb_phases >= 1) {
        dl::reflexion_text_dialog_box3(cp::nb_phases);
    } else if (cp::microstructure_plot) {
        dl::reflexion_text_dialog_box1();
    }
}

} // namespace

// True means that the id belongs here, not that anything was done: with no pattern loaded most of
// the pattern commands return true without opening a dialog. False lets the caller offer the id to
// the next handler.
bool dialogs_command(int id) {
    switch (id) {
    case 203:
        log("> Zero shift on 2theta: constant, COS, SIN");
        if (cp::NPAT >= 1)
            dl::dialog_box_zero_shifts();
        return true;
    case 204:
        log("> Shifts X and Y values with respect to the first pattern");
        if (cp::NPAT >= 1)
            dl::dialog_box_shifts();
        return true;
    case 205:
        if (cp::NPAT >= 1)
            offsets_command();
        return true;
    case 308:
        log("> Change patterns colors");
        // The && order matters: the apply-to-all question is asked only when a pattern exists, and
        // the colour dialog opens only if that question was not refused.
        if (cp::NPAT >= 1 && which_patterns("color")) {
            dl::change_pattern_color();
            if (cp::color_changed)
                dl::redraw();
        }
        return true;
    case 309:
        log("> Change patterns markers");
        if (cp::NPAT >= 1)
            features_command("marker", dl::dialog_box_select_marker, cp::marker_changed);
        return true;
    case 207:
    case 208:
        // The two ids share one dialog and differ only in the sign passed: '-' for 207 and '+' for
        // 208.
        dl::plot_3d_options(id == 207 ? '-' : '+');
        dl::redraw();
        return true;
    case 310:
        log("> Change patterns styles:");
        if (cp::NPAT >= 1)
            features_command("style", dl::dialog_box_select_style, cp::style_changed);
        return true;
    case 311:
        log("> Change pen width:");
        if (cp::NPAT >= 1)
            features_command("pen width", dl::dialog_box_select_pen_width, cp::pen_width_changed);
        return true;
    case 201:
        log("> Focus on plot:");
        if (cp::NPAT == 0) {
            warning_no_file();
        } else {
            dl::dialog_box_focus();
        }
        return true;
    case 210:
        dl::dialog_box_3dlines_step();
        if (!cp::dialog_ok)
            return true;
        // Logged after the dialog because the text depends on its result, and only once a cancel
        // has been ruled out.
        log(cp::lines_3d ? "> Plot 3d lines: step = " + rt::int_text(cp::lines_3d_step)
                         : std::string("> Don't plot 3d lines"));
        dl::redraw();
        return true;
    case 218:
    case 219:
        log(id == 218 ? "> Draw an horizontal line (Y constant):"
                      : "> Draw a vertical line (X constant):");
        dl::select_xy_line_value(id == 218 ? 'Y' : 'X');
        if (cp::dialog_ok)
            dl::redraw();
        return true;
    case 801:
        if (cp::NPAT >= 1)
            reflexion_texts_command();
        return true;
    case 821:
        log(" > Change X_axis, Y_axis, main legend positions and rotation values: ");
        dl::select_legends_positions();
        if (cp::dialog_ok)
            dl::redraw();
        return true;
    case 212:
        dl::dialog_box_frame_width();
        log("> Enter frame width:" + real_text(cp::frame_width_setting));
        // The width is logged even after a cancel, but the plot is redrawn only on OK and with
        // data files present.
        if (cp::nb_data_files != 0 && cp::dialog_ok)
            dl::redraw();
        return true;
    case 307:
        dl::dialog_box_grille();
        log("> Grid: ");
        // These lines report the switches as they stand after the dialog.
        log(cp::grid_x ? "        grid on X axis" : "        no grid on X axis");
        log(cp::grid_y ? "        grid on Y axis" : "        no grid on Y axis");
        return true;
    case 316:
        dl::dialog_box_frame_features();
        if (cp::dialog_ok)
            dl::redraw();
        return true;
    case 306:
        log("> Select number of X and Y graduations");
        dl::dialog_box_graduations();
        return true;
    case 943:
        log("> Define applications for Curvista.");
        dl::define_system_applications();
        // The applications are written to the settings file only on OK, so a cancel does not touch
        // that file.
        if (cp::dialog_ok)
            curvista_settings::save_curvista_setup();
        return true;
    case 705:
        dl::dialog_box_tics_positions();
        return true;
    case 805:
        log(" Enter X, Y, main legends");
        dl::dialog_box_legende();
        if (cp::dialog_ok)
            dl::redraw();
        return true;
    case 806:
        dl::dialog_box_write_grad();
        log("> Write or not graduations: ");
        log(cp::write_x_grad ? " . on X axis: Y" : " . on X axis: N");
        log(cp::write_y_grad ? " . on Y axis: Y" : " . on Y axis: N");
        return true;
    default:
        return false;
    }
}

} // namespace curvista_app
