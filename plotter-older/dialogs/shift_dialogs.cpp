// The 2theta zero shift, the staggering shifts and the offsets of the patterns.
#include <cmath>
#include <string>
#include <vector>

#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "plotter-older/dialogs/dialog_fields.h"
#include "plotter-older/operations/refinement_plot.h"
#include "plotter-older/operations/shifts.h"

namespace curvista_dialogs {

namespace cp = curvista_params;
namespace op = curvista_operations;
namespace seam = curvista_seam;
using detail::log;
using detail::shown;
using detail::value_line;
using Kind = seam::Item_Kind;

namespace {

// Label and field rows, then OK and Cancel; Dialog_Ok or Dialog_Cancel.
int ask(std::string_view title, std::span<const std::string_view> labels,
        std::span<std::string> fields) {
    // Each edit item points to its string in fields, so the caller reads the typed text from its
    // own array afterwards; fields needs an entry for each label.
    std::vector<seam::Dialog_Item> items;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        items.push_back({Kind::Bold_Text, std::string(labels[i])});
        items.push_back({Kind::Edit, "", &fields[i], nullptr, 0, 10});
    }
    items.push_back({Kind::Ok, "OK"});
    items.push_back({Kind::Cancel, "Cancel"});
    return seam::dialog_box(items, title);
}

} // namespace

// Takes the three terms of the 2theta correction, then corrects the X values in place.
void dialog_box_zero_shifts() {
    // Same order as the labels and fields, so index f means one term in all three arrays.
    float *terms[3] = {&cp::Zero, &cp::SyCos, &cp::SySin};
    const std::string_view labels[3] = {
        "Constant zero shift (z1):", "Cos(Theta) dependent shift (z2):",
        "Sin(Theta) dependent shift (z3):"};
    std::string fields[3];
    for (int f = 0; f < 3; ++f)
        fields[f] = shown(*terms[f]);
    cp::dialog_ok = false;
    if (ask("Enter 2theta zero shift values:", labels, fields) != seam::Dialog_Ok)
        return;
    // An emptied field reads as 0.0. The first unreadable one ends the dialog with dialog_ok still
    // false and no X value moved.
    for (int f = 0; f < 3; ++f) {
        const auto v = detail::read_real(fields[f], "0.0");
        if (!v)
            return;
        *terms[f] = *v;
    }
    // Only 2theta data are corrected, extra patterns included. The terms must be stored by now,
    // and each correction is worked out from the point's X before it is changed, so another OK
    // starts from X values already corrected.
    if (cp::data_2theta)
        for (int k = 1; k <= cp::NPAT + cp::nb_extra_patterns; ++k)
            for (int i = 1; i <= cp::nombre_de_points(k); ++i)
                cp::X(i, k) -= op::decalage_angulaire(cp::X(i, k));
    log(value_line("Constant 2theta zero shift:", cp::Zero));
    log(value_line("Cos(Theta) zero shift:", cp::SyCos));
    log(value_line("Sin(Theta) zero shift:", cp::SySin));
    cp::dialog_ok = true;
    redraw();
}

// Reads the stagger between curves for X and Y, applies it through shift_calc and adds it to the
// running totals.
void dialog_box_shifts() {
    const std::string_view labels[2] = {"X shift:", "Y shift:"};
    std::string fields[2] = {shown(cp::x_shift_value), shown(cp::y_shift_value)};
    cp::dialog_ok = false;
    if (ask("Enter X and Y shift values:", labels, fields) != seam::Dialog_Ok) {
        // With the flags cleared, plot_3d_options works out its own shifts instead of using the
        // entered ones.
        cp::shift_X_done = cp::shift_Y_done = false;
        return;
    }
    float *values[2] = {&cp::x_shift_value, &cp::y_shift_value};
    for (int f = 0; f < 2; ++f) {
        const auto v = detail::read_real(fields[f], "0.0");
        if (!v)
            return;
        *values[f] = *v;
    }
    // Both fields have been read by now, so an unreadable Y leaves the totals alone. Entering 0.5
    // twice makes a total of 1.0.
    cp::total_shift_X += cp::x_shift_value;
    cp::total_shift_Y += cp::y_shift_value;
    // A shift of up to 1.0E-6 in size counts as none: its flag is false and shift_calc is not
    // called for that axis.
    cp::shift_X_done = std::fabs(cp::x_shift_value) > 1.0E-6f;
    if (cp::shift_X_done)
        op::shift_calc("X", cp::x_shift_value);
    cp::shift_Y_done = std::fabs(cp::y_shift_value) > 1.0E-6f;
    if (cp::shift_Y_done)
        op::shift_calc("Y", cp::y_shift_value);
    log(value_line("X:", cp::x_shift_value));
    log(value_line("Y:", cp::y_shift_value));
    cp::dialog_ok = true;
    redraw();
}

// Sets the offsets of one pattern, or one pair of values for all curves when same_for_all is set;
// pattern matters only in the first case.
void dialog_box_offsets(int pattern) {
    const std::string_view labels[2] = {"X offset: ", "Y offset: "};
    cp::dialog_ok = false;
    if (!cp::same_for_all) {
        // Checked before the offsets are read for the start texts, as the number indexes both
        // tables.
        if (pattern < 1 || pattern > cp::offset_X.size())
            return;
        const std::string title = detail::pattern_label(pattern);
        std::string fields[2] = {shown(cp::offset_X(pattern)), shown(cp::offset_Y(pattern))};
        if (ask(title, labels, fields) != seam::Dialog_Ok)
            return;
        // No default here: an emptied field refuses the entry.
        float read[2];
        for (int f = 0; f < 2; ++f) {
            const auto v = detail::read_real(fields[f], "");
            if (!v)
                return;
            // Kept apart from the table so that the totals grow by the entry once both fields have
            // been read.
            read[f] = *v;
            (f == 0 ? cp::offset_X : cp::offset_Y)(pattern) = *v;
        }
        // The totals add up the entries: 2 and then 3 leave an offset of 3 and a total of 5. This
        // branch records the values and does not call offset_calc.
        cp::total_offset_X(pattern) += read[0];
        cp::total_offset_Y(pattern) += read[1];
        log("     . " + title);
        log(value_line("X:", read[0]));
        log(value_line("Y:", read[1]));
        cp::dialog_ok = true;
        return;
    }
    std::string fields[2] = {shown(cp::x_offset_value), shown(cp::y_offset_value)};
    if (ask("Same offset values for all curves:", labels, fields) != seam::Dialog_Ok)
        return;
    float *values[2] = {&cp::x_offset_value, &cp::y_offset_value};
    for (int f = 0; f < 2; ++f) {
        const auto v = detail::read_real(fields[f], "0.0");
        if (!v)
            return;
        *values[f] = *v;
    }
    // Extra patterns are included, but the loop stops at the end of the offset table.
    const int last = std::min(cp::NPAT + cp::nb_extra_patterns, cp::offset_X.size());
    for (int axis = 0; axis < 2; ++axis) {
        const float value = *values[axis];
        // A value near zero skips its axis, so the offsets stored for the patterns on that axis
        // stay as they were.
        if (std::fabs(value) <= 1.0E-6f)
            continue;
        for (int k = 1; k <= last; ++k) {
            (axis == 0 ? cp::offset_X : cp::offset_Y)(k) = value;
            // Each pattern up to last records the value, but only those being traced are moved and
            // have it added to their totals.
            if (!cp::trace_pattern(k))
                continue;
            op::offset_calc(axis == 0 ? "X" : "Y", value, k);
            // The plot files keep the totals of the patterns moved.
            (axis == 0 ? cp::total_offset_X : cp::total_offset_Y)(k) += value;
        }
    }
    log(value_line("X:", cp::x_offset_value));
    log(value_line("Y:", cp::y_offset_value));
    cp::dialog_ok = true;
}

} // namespace curvista_dialogs
