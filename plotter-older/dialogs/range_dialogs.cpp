// The focused X range, the step of the 3D lines and the two reference lines.
#include <algorithm>
#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "plotter-older/dialogs/dialog_fields.h"
#include "plotter-older/operations/refinement_plot.h"
#include "plotter-older/render/curvista_render.h"

namespace curvista_dialogs {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
namespace seam = curvista_seam;
using detail::shown;
using Kind = seam::Item_Kind;

namespace {

// Without a pattern NPAT is below 1 and the answer is 0, so nombre_de_points is not asked for a
// pattern that does not exist.
int last_pattern_points() {
    return cp::NPAT >= 1 ? cp::nombre_de_points(cp::NPAT) : 0;
}

// The 3D-lines field as the last OK left it, and the spin's top, both from the first call.
struct Lines_Field {
    // False until the step dialog first opens, and again after reset_range_states; while true, the
    // text and the top below are reused as they stand.
    bool built = false;
    std::string text;
    int top = 0;
};
// A function-local static, built at the first call, so the dialog and reset_range_states work on
// the same object.
Lines_Field &lines_field() {
    static Lines_Field f;
    return f;
}

} // namespace

void dialog_box_focus() {
    // Names the limit and puts the extreme of the data beside it, while the edit field carries the
    // user's own limit.
    auto label = [](std::string_view name, float data) {
        return std::string(lkrn_text::trim_right(
            detail::fixed(std::string(name) + " (" + shown(data) + ") : ", 32)));
    };
    const std::string labels[2] = {label("Xmin", cp::x_min_data), label("Xmax", cp::x_max_data)};
    // The edit items hold pointers to these strings, so they must stay in place until dialog_box
    // has returned and the values are read back.
    std::string fields[2] = {shown(cp::x_min_user), shown(cp::x_max_user)};
    std::vector<seam::Dialog_Item> items;
    for (int f = 0; f < 2; ++f) {
        items.push_back({Kind::Text, labels[f]});
        items.push_back({Kind::Edit, "", &fields[f], nullptr, 0, 12});
    }
    items.push_back({Kind::Ok, "OK"});
    items.push_back({Kind::Cancel, "Cancel"});
    const int answer = seam::dialog_box(items, "Select X plot extrema:");
    // Zoom goes off whatever the answer, so Cancel leaves it off; OK turns it on again below.
    cp::zoom_active = false;
    if (answer != seam::Dialog_Ok)
        return;
    cp::zoom_active = true;
    float *limits[2] = {&cp::x_min_user, &cp::x_max_user};
    for (int f = 0; f < 2; ++f) {
        // The limits are stored one at a time: if Xmax does not read, Xmin already has its new
        // value, and the references and the redraw are skipped.
        const auto v = detail::read_real(fields[f], "0.0");
        if (!v)
            return;
        *limits[f] = *v;
    }
    macros::test_min_max(cp::x_min_user, cp::x_max_user, cp::y_min_user, cp::y_max_user);
    if (cp::kestrand_prf_read)
        curvista_operations::position_y3y4();
    curvista_render::calcul_yextrema_range();
    // Copied after the calls above, so the references take the four user limits as those calls
    // leave them.
    cp::x_min_ref = cp::x_min_user;
    cp::x_max_ref = cp::x_max_user;
    cp::y_min_ref = cp::y_min_user;
    cp::y_max_ref = cp::y_max_user;
    // Each limit takes ten columns with four decimals: 10 and 80.5 are logged as "X:   10.0000
    // 80.5000".
    detail::log(std::string(18, ' ') +
                "X:" + rt::write_fmt("(2f10.4)", {cp::x_min_user, cp::x_max_user}));
    redraw();
}

void dialog_box_3dlines_step() {
    Lines_Field &kept = lines_field();
    if (!kept.built) {
        // A stored step of 0 would open the field on the value that turns the lines off, so the
        // first opening starts from 1.
        if (cp::lines_3d_step == 0)
            cp::lines_3d_step = 1;
        kept.built = true;
        kept.text = rt::write_fmt("(i0)", {cp::lines_3d_step});
        // Fewer than two points: the range 0 … 0, not an empty one.
        kept.top = std::max(last_pattern_points() - 1, 0);
    }
    // Counted again at each opening: the title follows the current pattern, while the top of the
    // spin stays as first built until reset_range_states.
    const int n = last_pattern_points();
    const std::string title(lkrn_text::trim_right("Enter the step to plot 3D lines (1-" +
                                                  rt::write_fmt("(i6)", {std::max(n - 1, 0)}) +
                                                  "): "));
    // The dialog edits a copy, so Cancel leaves the kept text alone.
    std::string field = kept.text;
    std::vector<seam::Dialog_Item> items{detail::spin_field(field, 0, kept.top, 1, 0, 8),
                                         {Kind::Ok, "OK"},
                                         {Kind::Cancel, "Cancel"}};
    cp::dialog_ok = false;
    if (seam::dialog_box(items, title) != seam::Dialog_Ok)
        return;
    cp::dialog_ok = true;
    const auto v = detail::read_integer(field, "0");
    if (!v)
        return;
    // The spin field holds 0 to its top.
    int step = std::clamp(*v, 0, kept.top);
    // The clamped step is kept, not the typed one: with 10 points at the first opening the top is
    // 9, so 25 comes back as 9 and -3 as 0. The top is at least 0, which std::clamp needs for its
    // bounds.
    kept.text = rt::write_fmt("(i0)", {step});
    // A step of 0 is how the user switches the 3D lines off.
    cp::lines_3d = step > 0;
    // Matters when the current pattern is shorter than the one that set the top: with a top of 99
    // and 40 points now, a step of 60 becomes 39, while the kept text still says 60.
    if (step > n)
        step = std::max(n - 1, 0);
    cp::lines_3d_step = step;
}

// Just 'Y' selects the horizontal line; any other letter takes the vertical one and appears as
// typed in the label.
void select_xy_line_value(char axis) {
    const bool horizontal = axis == 'Y';
    const float lo = horizontal ? cp::y_min_user : cp::x_min_user;
    const float hi = horizontal ? cp::y_max_user : cp::x_max_user;
    // References to the chosen pair of globals, so the code after the dialog writes the right line
    // without testing the axis again.
    float &value = horizontal ? cp::horizontal_line_position : cp::vertical_line_position;
    bool &flag =
        horizontal ? curvista_render::draw_horizontal_line : curvista_render::draw_vertical_line;
    // 32 characters: 15 for the start, at most 17 for the minimum, the rest shared in order.
    std::string label = std::string("Enter ") + (horizontal ? 'Y' : axis) + " value (";
    label += shown(lo).substr(0, 17);
    // The inner min keeps the unsigned subtraction from wrapping. If the minimum used all its 17
    // characters, the label is already 15 + 17 = 32 long, 0 remain, and both pieces are cut to
    // nothing.
    for (const std::string &piece : {" - " + shown(hi), std::string(") : ")})
        label += piece.substr(0, 32 - std::min<std::size_t>(32, label.size()));
    label = std::string(lkrn_text::trim_right(label));
    std::string field = shown(value);
    // The check box works on an int, so the flag goes in as 0 or 1 and comes back through a
    // comparison with 0.
    int draw = flag ? 1 : 0;
    const std::string check = horizontal ? "Draw horizontal line " : "Draw vertical line ";
    std::vector<seam::Dialog_Item> items{{Kind::Text, label},
                                         {Kind::Edit, "", &field, nullptr, 0, 12},
                                         {Kind::Check_Box, check, nullptr, &draw, 0, 30},
                                         {Kind::Ok, "OK"},
                                         {Kind::Cancel, "Cancel"}};
    cp::dialog_ok = false;
    if (seam::dialog_box(items, horizontal ? "Draw horizontal line:" : "Draw vertical line:") !=
        seam::Dialog_Ok)
        return;
    const auto v = detail::read_real(field, "0.0");
    if (!v)
        return;
    // The position is stored before the range test. With limits 10 and 80, typing 90 stores 90 but
    // leaves the draw flag as it was and dialog_ok false; 10 and 80 themselves are accepted.
    value = *v;
    if (value < lo || value > hi)
        return;
    flag = draw != 0;
    cp::dialog_ok = true;
}

void reset_range_states() {
    // With built false again, the next opening takes the step from the globals and the top from
    // the current pattern.
    lines_field() = Lines_Field{};
}

} // namespace curvista_dialogs
