/*
 * Asks for the X range of two exports, one on a regular 2theta grid and one as X,Y columns, and
 * checks it against the data held. Each dialog first measures the data, offers limits as editable
 * text, then reads the fields back in order and tests them. The limits live in the data-file
 * module's x_range variables, which both dialogs share. They are stored as soon as they read,
 * before the range tests, so only a true result with dialog_ok means that they may be used.
 */
#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "plotter-older/dialogs/dialog_fields.h"

namespace curvista_dialogs {

namespace cp = curvista_params;
namespace seam = curvista_seam;
namespace df = curvista_data_files;
namespace rt = lkrn_runtime;
using Kind = seam::Item_Kind;
using detail::placed;
using lkrn_text::trim_right;

namespace {

// An edit field 50 units wide at (x, y).
seam::Dialog_Item field(int x, int y, std::string &text) {
    // The item keeps the address of text, so the string must stay alive and in place until the box
    // has closed and the field is read.
    seam::Dialog_Item it = placed(Kind::Edit, "", x, y, 50);
    it.buffer = &text;
    return it;
}

// Xmin and Xmax over the data held.
void data_range(float &lo, float &hi) {
    // The bounds start crossed so that the first point replaces both. If they are still crossed
    // after the loops there were no points, and the range becomes 0 to 0.
    lo = 1.0E9f;
    hi = -1.0E9f;
    // Extra patterns widen the range too; the second test keeps k inside the table of point
    // counts.
    for (int k = 1; k <= cp::NPAT + cp::nb_extra_patterns && k <= cp::nombre_de_points.size(); ++k)
        for (int i = 1; i <= cp::nombre_de_points(k); ++i) {
            lo = std::min(lo, cp::X(i, k));
            hi = std::max(hi, cp::X(i, k));
        }
    if (lo > hi)
        lo = hi = 0.0f;
}

std::string edit(std::string_view fmt, float v) {
    return rt::write_fmt(fmt, {v});
}

// A limit of the X,Y range as its field shows it: five decimals where they keep the value
// on its side of the range, else every digit of it (ends in d, Q or TOF fall between five
// decimals, and a point at the end would be left out of the save).
std::string range_edit(float v, bool lower) {
    // Rounding may move a limit inward and cut off the end point. A lower limit of 1.234567 would
    // show as 1.23457, above the value, so all its digits are given; as an upper limit 1.23457
    // still includes the point and is kept.
    const std::string text = edit("(F10.5)", v);
    const auto back = detail::read_real(text, "0.0");
    if (back && (lower ? *back <= v : *back >= v))
        return text;
    char buffer[32];
    // Without a precision, to_chars gives the shortest text that reads back as the same float,
    // which fits easily in 32 characters. It writes no terminating zero, hence the string built
    // from the end pointer.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

// A limit quoted in a message: the number written with the descriptor into 16 characters.
std::string quoted(std::string_view fmt, float v) {
    return detail::fixed(edit(fmt, v), 16);
}

void refuse(const std::string &text) {
    detail::message(trim_right(text));
}

} // namespace

bool dialog_box_2theta_limits(int &format_choice) {
    float lo = 0, hi = 0;
    data_range(lo, hi);
    // The step needs the point count of one pattern: the selected one if its number is valid, else
    // the first drawn. With none, n is 0 and so is the step offered.
    int p = cp::selected_pattern;
    if (p < 1 || p > cp::NPAT)
        p = first_selected();
    const int n = p >= 1 ? cp::nombre_de_points(p) : 0;
    df::x_range_min = lo;
    df::x_range_max = hi;
    // n points have n - 1 intervals: 1601 points from 10 to 90 give 80 / 1600 = 0.05. The range
    // spans all patterns while n belongs to one, so this is a proposal that can be edited.
    df::x_range_step = n > 1 ? (hi - lo) / static_cast<float>(n - 1) : 0.0f;
    const auto number = [](float v, std::size_t room) {
        return std::string(trim_right(edit("(F12.6)", v))).substr(0, room);
    };
    std::string min_text = edit("(F12.6)", df::x_range_min);
    std::string max_text = edit("(F12.6)", df::x_range_max);
    std::string step_text = edit("(F12.6)", df::x_range_step);
    int choice = 1;
    std::vector<seam::Dialog_Item> items{
        placed(Kind::Text, "2theta_min (" + number(lo, 52) + " deg.) : ", 10, 10, 100),
        field(120, 10, min_text),
        placed(Kind::Text, "2theta_max (" + number(hi, 52) + " deg.) : ", 10, 21, 100),
        field(120, 21, max_text),
        placed(Kind::Text, "Step in 2theta (" + number(df::x_range_step, 48) + " deg.):", 10, 32,
               100),
        field(120, 32, step_text),
        placed(Kind::Radio, "Kestrand/Curvista format", 10, 54, 125, &choice, 1),
        placed(Kind::Radio, "Checkcell format", 10, 65, 125, &choice, 2),
        placed(Kind::Ok, "OK", 73, 87, 30),
        placed(Kind::Cancel, "Cancel", 146, 87, 30)};
    for (auto &it : items)
        if (it.kind == Kind::Text)
            it.text = it.text.substr(0, 64);
    cp::dialog_ok = false;
    if (seam::dialog_box(items, "Create INSTRM_0 file:", 220) != seam::Dialog_Ok)
        return false;
    // The fields are read in turn and each is stored at once. If a later one does not read, the
    // earlier limits stay changed, no message appears and the result is false.
    const auto a = detail::read_real(min_text, "0.0");
    if (!a)
        return false;
    df::x_range_min = *a;
    const auto b = detail::read_real(max_text, "0.0");
    if (!b)
        return false;
    df::x_range_max = *b;
    const auto s = detail::read_real(step_text, "0.0");
    if (!s)
        return false;
    df::x_range_step = *s;
    // The second button, Checkcell, is number 2 in the dialog but 0 for the caller.
    format_choice = choice == 1 ? 1 : 0;
    // The step is tested first because the range tests use it as a margin: each limit may lie up
    // to one step outside the data. With data from 10 and a step of 0.05, 9.96 is accepted and 9.9
    // is refused.
    const float step = *s;
    // A step that does not advance gives no grid: the writer would write nothing.
    if (!(step > 0.0f))
        refuse(" !! Step in 2theta <= 0 !!");
    else if (*a > *b)
        refuse("!! 2theta_min > 2theta_max !!");
    else if (*a < lo - step)
        refuse(" !! 2theta_min < " + quoted("(F12.6)", lo) + " !!");
    else if (*a > hi)
        refuse(" !! 2theta_min > " + quoted("(F12.6)", hi) + " !!");
    else if (*b > hi + step)
        refuse(" !! 2theta_max > " + quoted("(F12.6)", hi) + " !!");
    else
        cp::dialog_ok = true;
    return cp::dialog_ok;
}

bool dialog_box_2theta_limits_xy(int &write_header, int &save_esd) {
    float lo = 0, hi = 0;
    data_range(lo, hi);
    // Limits from an earlier export are offered again; the data's own range is taken only when
    // both are below 1.0E-6, as when they are still zero.
    if (df::x_range_min < 1.0E-6f && df::x_range_max < 1.0E-6f) {
        df::x_range_min = lo;
        df::x_range_max = hi;
    }
    const std::string legend(trim_right(cp::x_legend_text));
    // The axis counts as 2theta when its trimmed legend is the beginning of the standard 2theta
    // legend. This changes only the labels, not the limits.
    const bool two_theta = cp::legend_2theta.starts_with(legend);
    const auto label = [&](const char *name, float v) {
        const std::string number(trim_right(edit("(F10.5)", v)));
        const std::string l =
            two_theta ? "2Theta_" + std::string(name) + " (" + number.substr(0, 20) + " deg.) : "
                      : "X_" + std::string(name) + " (" + number.substr(0, 25) + " : ";
        return l.substr(0, 32);
    };
    std::string min_text = range_edit(df::x_range_min, true);
    std::string max_text = range_edit(df::x_range_max, false);
    // These start afresh at each opening, header on and esd's off, whatever was chosen before.
    int header = 1, esd = 0;
    std::vector<seam::Dialog_Item> items{
        placed(Kind::Text, label("min", lo), 10, 10, 120),
        field(120, 10, min_text),
        placed(Kind::Text, label("max", hi), 10, 21, 120),
        field(120, 21, max_text),
        placed(Kind::Check_Box, "Write header", 10, 32, 100, &header),
        placed(Kind::Check_Box, "Save esd's", 10, 43, 100, &esd),
        placed(Kind::Ok, "OK", 73, 65, 30),
        placed(Kind::Cancel, "Cancel", 146, 65, 30)};
    cp::dialog_ok = false;
    if (seam::dialog_box(items, "Save data as XY file in a selected X range:", 220) !=
        seam::Dialog_Ok)
        return false;
    const auto a = detail::read_real(min_text, "0.0");
    if (!a)
        return false;
    df::x_range_min = *a;
    const auto b = detail::read_real(max_text, "0.0");
    if (!b)
        return false;
    df::x_range_max = *b;
    // Set only once both limits have read, so a cancelled box or an unreadable limit leaves the
    // caller's two switches untouched. A range refused below has already changed them.
    write_header = header != 0 ? 1 : 0;
    save_esd = esd != 0 ? 1 : 0;
    // The minimum offered is the data's written with 5 decimals, which may round below it: the
    // range offered is never refused.
    const float lo_shown = detail::read_real(edit("(F10.5)", lo), "0.0").value_or(lo);
    // A lower limit of 5.000004 shows as 5.00000, and taking the smaller of the two lets that text
    // pass. There is no test of the upper limit against the data's end, so a larger one is
    // accepted and simply covers everything up to the last point.
    if (*a > *b)
        refuse("!! 2theta_min > 2theta_max !!");
    else if (*a < std::min(lo, lo_shown))
        refuse(" !! 2theta_min < " + quoted("(F10.5)", lo) + " !!");
    else if (*a > hi)
        refuse(" !! 2theta_min > " + quoted("(F10.5)", hi) + " !!");
    else
        cp::dialog_ok = true;
    return cp::dialog_ok;
}

} // namespace curvista_dialogs
