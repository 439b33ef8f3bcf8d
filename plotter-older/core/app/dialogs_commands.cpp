/*
 * Runs the menu commands that open dialogs for shifts, offsets, colours and markers.
 * dialogs_command() picks the action from the id; offsets and markers then settle which patterns
 * are meant, either directly or by asking when several are selected. The dialogs give no result
 * back directly: they leave it in shared settings such as dialog_ok, same_for_all and
 * chosen_pattern, which must be read before the next dialog opens.
 */
#include "plotter-older/core/app/dialogs_commands.h"

#include <algorithm>
#include <string_view>

#include "plotter-older/core/app/curvista_app.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/dialogs/curvista_dialogs.h"

namespace curvista_app {

namespace cp = curvista_params;
namespace dl = curvista_dialogs;

namespace {

// Each pattern's offsets are stored by the dialog and applied here.
bool offsets_of(int k) {
    dl::dialog_box_offsets(k);
    if (!cp::dialog_ok)
        return false;
    // The service is optional; without it the values stay stored and the function still reports
    // success.
    if (services().offset_calc) {
        services().offset_calc("X", cp::offset_X(k), k);
        services().offset_calc("Y", cp::offset_Y(k), k);
    }
    return true;
}

void offsets_command() {
    if (dl::nb_selected() <= 1) {
        cp::same_for_all = false;
        // With nothing selected no dialog opens, but the redraw at the end still runs.
        if (dl::first_selected() > 0)
            offsets_of(dl::first_selected());
    } else {
        dl::dialog_box_same_for_all("offset value");
        if (!cp::dialog_ok)
            return;
        if (cp::same_for_all) {
            dl::dialog_box_offsets(0);
        } else if (cp::particular_file) {
            dl::dialog_box_enter_integer("only_one_file", cp::chosen_pattern);
            if (!cp::dialog_ok || cp::chosen_pattern < 1)
                return;
            offsets_of(cp::chosen_pattern);
        } else {
            // The first cancel ends the series. Offsets accepted for earlier patterns stay
            // applied, and the redraw below shows them.
            for (int k = 1; k <= cp::NPAT; ++k)
                if (cp::trace_pattern(k) && !offsets_of(k))
                    break;
        }
    }
    dl::redraw();
}

// The apply-to-all question when several patterns are drawn, then the pattern number for
// "for a particular file"; false when either is refused.
bool which_patterns(std::string_view what) {
    if (dl::nb_selected() <= 1) {
        // Both flags are cleared so that an answer from an earlier command cannot steer this one.
        cp::same_for_all = cp::particular_file = false;
        return true;
    }
    dl::dialog_box_same_for_all(what);
    if (!cp::dialog_ok)
        return false;
    if (cp::particular_file) {
        dl::dialog_box_enter_integer("only_one_file", cp::chosen_pattern);
        return cp::dialog_ok && cp::chosen_pattern >= 1;
    }
    return true;
}

void markers_command() {
    if (!which_patterns("marker"))
        return;
    bool changed = false;
    if (cp::same_for_all || cp::particular_file) {
        // One dialog serves all curves and opens on the first selected one, or on 1 when none is
        // selected.
        dl::dialog_box_select_marker(cp::same_for_all ? std::max(dl::first_selected(), 1)
                                                      : cp::chosen_pattern);
        changed = cp::marker_changed;
    } else {
        // Extra patterns are included here, unlike in the offsets loop, and a cancel moves on to
        // the next curve instead of stopping.
        for (int k = 1; k <= cp::NPAT + cp::nb_extra_patterns; ++k)
            if (cp::trace_pattern(k)) {
                dl::dialog_box_select_marker(k);
                changed = changed || cp::marker_changed;
            }
    }
    // A later curve's Cancel must not hide the markers set before it.
    cp::marker_changed = changed;
    if (changed)
        dl::redraw();
}

} // namespace

// An id listed here returns true even when no pattern is loaded and nothing happens.
// operations_command() also accepts 203, so a caller that stops at the first true gets the dialog
// of whichever it asks first.
bool dialogs_command(int id) {
    switch (id) {
    case 203:
        if (cp::NPAT >= 1)
            dl::dialog_box_zero_shifts();
        return true;
    case 204:
        if (cp::NPAT >= 1)
            dl::dialog_box_shifts();
        return true;
    case 205:
        if (cp::NPAT >= 1)
            offsets_command();
        return true;
    case 308:
        if (cp::NPAT >= 1 && which_patterns("color")) {
            dl::change_pattern_color();
            if (cp::color_changed)
                dl::redraw();
        }
        return true;
    case 309:
        if (cp::NPAT >= 1)
            markers_command();
        return true;
    case 806:
        dl::dialog_box_write_grad();
        return true;
    default:
        return false;
    }
}

} // namespace curvista_app
