// The line style and pen width of the curves, and the pseudo-3D layout.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "plotter-older/dialogs/dialog_fields.h"
#include "plotter-older/operations/operation_dialogs.h"
#include "plotter-older/operations/shifts.h"

namespace curvista_dialogs {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
namespace seam = curvista_seam;
using Kind = seam::Item_Kind;

namespace {

// The index is the style code, so the order must match the codes 0 to 5 stored in the patterns.
constexpr const char *style_names[6] = {"Non-continuous line", "Continuous line", "Dashed line",
                                        "Dotted line",         "Histogram",       "Filled area"};

// Limits the loops to the pattern table, which may be shorter than the patterns and extra patterns
// together.
int held_patterns() {
    return std::min(cp::NPAT + cp::nb_extra_patterns, cp::pattern.size());
}

// Pads on the left to exactly n characters and cuts longer text at the end: abc in 5 becomes two
// blanks and abc, while abcdef in 5 becomes abcde.
std::string right_aligned(std::string_view text, std::size_t n) {
    std::string s(lkrn_text::trim_right(text));
    if (s.size() > n)
        s.resize(n);
    return std::string(n - s.size(), ' ') + s;
}

std::string name_of(int i) {
    return std::string(lkrn_text::trim_right(curvista_operations::pattern_file_name(i)));
}

// The same-for-all style when no radio button is on.
int &common_style() {
    // Lives through the whole run, so a style chosen for all curves is still there at the next
    // call; it starts as 1, the continuous line.
    static int s = 1;
    return s;
}

} // namespace

// Sets the line style of one curve, or of each traced curve when same_for_all is set, then logs
// the styles of all held patterns.
void dialog_box_select_style(int pat) {
    if (pat < 1 || pat > held_patterns())
        return;
    // The start value reads the ordinary table whatever curve this is.
    int code = cp::pattern(pat).style;
    std::vector<seam::Dialog_Item> items{{Kind::Bold_Text, "Select pattern style:"}};
    // The six radio buttons share code, and each stands for its own index; a start value outside 0
    // to 5 matches none of them.
    for (int c = 0; c < 6; ++c)
        items.push_back({Kind::Radio, style_names[c], nullptr, &code, c, 90});
    items.push_back({Kind::Ok, "OK"});
    items.push_back({Kind::Cancel, "Cancel"});
    // Cleared before the dialog, so a caller sees true only after OK.
    cp::style_changed = false;
    const bool all = cp::same_for_all;
    if (seam::dialog_box(items, all ? "Same style for all curves" : detail::pattern_label(pat)) !=
        seam::Dialog_Ok)
        return;
    cp::style_changed = true;
    // False when no radio button was chosen; a single curve then keeps its style, while all curves
    // take the last common one.
    const bool on = code >= 0 && code <= 5;
    if (!all) {
        if (on)
            features(pat).style = code;
    } else {
        if (on)
            common_style() = code;
        for (int i = 1; i <= held_patterns(); ++i)
            if (cp::trace_pattern(i))
                features(i).style = common_style();
    }
    if (!cp::write_log || cp::NPAT < 1)
        return;
    for (int i = 1; i <= held_patterns(); ++i) {
        const int s = features(i).style;
        // A row has the pattern number, its name and its style, the last two in 24 characters
        // each; a code outside 0 to 5 leaves the style column blank.
        detail::log(std::string(8, ' ') + rt::write_fmt("(i3)", {i}) + " " +
                    right_aligned(name_of(i), 24) +
                    right_aligned(s >= 0 && s <= 5 ? style_names[s] : "", 24));
    }
}

// Sets the pen width of one curve, or of each traced curve when same_for_all is set.
void dialog_box_select_pen_width(int pat) {
    if (pat < 1 || pat > held_patterns())
        return;
    // The field starts at 1, whatever width the curve has now.
    std::string width = rt::write_fmt("(i2)", {1});
    std::vector<seam::Dialog_Item> items{{Kind::Bold_Text, "Select pen width: "},
                                         detail::spin_field(width, 1, 5, 1, 0, 3),
                                         {Kind::Ok, "OK"},
                                         {Kind::Cancel, "Cancel"}};
    cp::pen_width_changed = false;
    const bool all = cp::same_for_all;
    if (seam::dialog_box(items, all ? "For all curves:" : detail::pattern_label(pat)) !=
        seam::Dialog_Ok)
        return;
    cp::pen_width_changed = true;
    // An emptied field reads as 0 for all curves, which the clamp below turns into 1; for a single
    // curve it has no default, and the widths stay as they are.
    const auto w = detail::read_integer(width, all ? "0" : "");
    if (!w)
        return;
    // The spin field holds 1 to 5.
    const int v = std::clamp(*w, 1, 5);
    if (!all) {
        features(pat).pen_width = v;
    } else {
        for (int i = 1; i <= held_patterns(); ++i)
            if (cp::trace_pattern(i))
                features(i).pen_width = v;
        cp::common_pen_width = v;
    }
    detail::log(std::string(10, ' ') + rt::write_fmt("(i3)", {pat}) + name_of(pat) +
                rt::write_fmt("(i0)", {features(pat).pen_width}));
}

// Staggers the curves and gives them one common look for the pseudo-3D plot; a minus sign reverses
// the stagger and turns hidden_parts_shown off.
void plot_3d_options(char sign) {
    const int n = cp::NPAT;
    // Also keeps the divisions by n below from dividing by zero.
    if (n == 0)
        return;
    const float s = sign == '-' ? -1.0f : 1.0f;
    // A shift entered in dialog_box_shifts is kept; otherwise the step shrinks as patterns are
    // added. With 10 patterns, an offset_3d_x of 20 gives 0.2 and an offset_3d_y of 20 gives 4,
    // both negative for a minus sign.
    if (!cp::shift_X_done)
        cp::x_shift_value = s * cp::offset_3d_x * 0.1f / static_cast<float>(n);
    if (!cp::shift_Y_done)
        cp::y_shift_value = s * cp::offset_3d_y * 2.0f / static_cast<float>(n);
    cp::total_shift_X += cp::x_shift_value;
    cp::total_shift_Y += cp::y_shift_value;
    // The values follow the member order of the pattern record: colour, marker, size, style, pen
    // width. Extra patterns beyond NPAT keep theirs.
    for (int k = 1; k <= std::min(n, cp::pattern.size()); ++k)
        cp::pattern(k) = {cp::plot_3d_color, cp::plot_3d_marker, cp::plot_3d_size,
                          cp::plot_3d_style, cp::plot_3d_pen_width};
    // Steps smaller than 1.0E-5 are not applied, though the totals above have already taken them
    // in.
    if (std::fabs(cp::x_shift_value) >= 1.0E-5f)
        curvista_operations::shift_calc("X", cp::x_shift_value);
    if (std::fabs(cp::y_shift_value) >= 1.0E-5f)
        curvista_operations::shift_calc("Y", cp::y_shift_value);
    cp::common_colour = cp::plot_3d_color;
    cp::color_changed = cp::marker_changed = cp::style_changed = cp::pen_width_changed = true;
    cp::hidden_parts_shown = sign != '-';
    cp::write_file_names = false;
}

} // namespace curvista_dialogs
