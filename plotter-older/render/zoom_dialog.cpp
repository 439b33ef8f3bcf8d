// The dialog of the plot window and graduations.
#include "plotter-older/render/curvista_render.h"

#include <cmath>
#include <vector>

#include "library/runtime/format.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"

namespace curvista_render {

namespace cp = curvista_params;
namespace rw = lkrn_realwin;
namespace rt = lkrn_runtime;

namespace {

// The order matters: accept_axis reaches the five rows of an axis as first_row + 0 to 4, and
// zoom_dialog_fields lists its values and boxes in this same order.
enum Row {
    Xmin,
    Xmax,
    X_Major,
    X_First,
    X_Last,
    Ymin,
    Ymax,
    Y_Major,
    Y_First,
    Y_Last,
    X_Minor,
    Y_Minor
};

// The number as the dialog displays it, without blanks at either end.
std::string shown(float v) {
    std::string t;
    macros::transf_variable_text_formate(v, t);
    const auto first = t.find_first_not_of(' ');
    t.erase(0, first == std::string::npos ? t.size() : first);
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    return t;
}

std::string extremum_label(std::string_view name, float data) {
    std::string v = shown(data);
    // Keeps the label short enough for the dialog whatever the length of the formatted number.
    if (v.size() > 26)
        v.resize(26);
    return std::string(name) + " (" + v + ") :";
}

bool blank(const std::string &s) {
    return s.find_first_not_of(' ') == std::string::npos;
}

// Reads into a local first, so v keeps its value when the text is blank or cannot be read.
bool read_real(const std::string &s, float &v) {
    float t = 0;
    if (blank(s) || rt::read_list(s, {t}) != 0)
        return false;
    v = t;
    return true;
}

bool read_int(const std::string &s, int &v) {
    int t = 0;
    if (blank(s) || rt::read_list(s, {t}) != 0)
        return false;
    v = t;
    return true;
}

// Returns false so that a check can show its message and leave in one statement.
bool refuse(std::string_view text) {
    cp::message_answer = curvista_seam::message_box(text, "Curvista message:");
    return false;
}

// One axis: its rows, its store and its messages.
struct Axis {
    int first_row;
    std::string_view letter;
    // References to the shared settings: accept_axis writes through them directly, and an Axis
    // needs no copying back.
    float &plot_min, &plot_max, &user_min, &user_max;
    int &auto_min, &auto_max;
    int &major;
    bool &major_auto, &first_auto, &last_auto;
    float &first, &last;
    // The smallest gap between first and last graduation, as a fraction of the plotted range.
    float identical;
    std::string_view identical_text;
};

// Reads the rows in order and stores each value at once, stopping at the first refusal; what was
// stored before that stays. The limits come first because the graduations below may widen them.
bool accept_axis(Zoom_Fields &f, const Axis &a) {
    const std::string l(a.letter);
    const int r = a.first_row;
    a.auto_min = f.box[r];
    if (!read_real(f.text[r], a.plot_min))
        return refuse(" ! Erroneous value for " + l + "min !");
    // Copied before a graduation can move plot_min. With a minimum of 10 and a first graduation of
    // 5, plot_min ends at 5 while user_min keeps the 10 that was typed.
    a.user_min = a.plot_min;
    a.auto_max = f.box[r + 1];
    if (!read_real(f.text[r + 1], a.plot_max))
        return refuse(" ! Erroneous value for " + l + "max !");
    a.user_max = a.plot_max;
    const std::string intervals = " ! Erroneous value for the number of " + l + " intervals";
    if (f.box[r + 2]) {
        // 0 stands for an automatic number of intervals, so typing 0 has the same effect as
        // ticking the box.
        a.major = 0;
    } else if (!read_int(f.text[r + 2], a.major)) {
        return refuse(l == "X" ? intervals : intervals + " !");
    }
    a.major_auto = a.major == 0;
    a.first_auto = f.box[r + 3];
    if (a.first_auto) {
        a.first = 0;
    } else {
        if (!read_real(f.text[r + 3], a.first))
            return refuse(" ! Erroneous value for the first " + l + " graduation !");
        // The range grows to include a graduation set outside it; it is never narrowed to one
        // inside it.
        if (a.first < a.plot_min)
            a.plot_min = a.first;
    }
    a.last_auto = f.box[r + 4];
    if (a.last_auto) {
        a.last = 0;
    } else {
        if (!read_real(f.text[r + 4], a.last))
            return refuse(" ! Erroneous value for the last " + l + " graduation !");
        if (a.last > a.plot_max)
            a.plot_max = a.last;
    }
    const bool both = !a.first_auto && !a.last_auto;
    if (both) {
        if (a.last < a.first)
            return refuse(" ! Warning: last " + l + " graduation < first " + l + " graduation !");
        // Uses the range as widened above. On a range of 0 to 100, graduations at 20 and 20.5 give
        // 0.005: refused for X, whose limit is 0.01, but accepted for Y with 1.0E-4.
        if (std::fabs(a.last - a.first) / (a.plot_max - a.plot_min) < a.identical)
            return refuse(a.identical_text);
    }
    // One fixed graduation is enough to need a definite number of intervals, so the field is read
    // again even if its Auto box is ticked, and 0 becomes 5.
    if (!a.first_auto || !a.last_auto) {
        if (!read_int(f.text[r + 2], a.major))
            return refuse(l == "Y" && !both ? intervals : intervals + " !");
        if (a.major == 0)
            a.major = 5;
        a.major_auto = false;
    }
    return true;
}

// Always gives at least 1 and never refuses: "2.9" gives 2, while "0", "-3" and unreadable text
// give 1.
int minor_of(const std::string &text) {
    float v = 0;
    if (!read_real(text, v))
        return 1;
    const int n = static_cast<int>(std::trunc(v));
    return n < 1 ? 1 : n;
}

std::string log_pair(float a, float b) {
    return rt::write_fmt("(2(1x,g14.6))", {a, b});
}

} // namespace

// Builds the dialog's content from the current settings. The labels of the extrema show the limits
// of the data, the fields the limits last asked for.
Zoom_Fields zoom_dialog_fields() {
    Zoom_Fields f;
    f.label[Xmin] = extremum_label("Xmin", cp::x_min_data);
    f.label[Xmax] = extremum_label("Xmax", cp::x_max_data);
    f.label[X_Major] = "Number of major X intervals:";
    f.label[X_First] = "First X graduation:";
    f.label[X_Last] = "Last X graduation:";
    f.label[Ymin] = extremum_label("Ymin", cp::y_min_data);
    f.label[Ymax] = extremum_label("Ymax", cp::y_max_data);
    f.label[Y_Major] = "Number of major Y intervals:";
    f.label[Y_First] = "First Y graduation:";
    f.label[Y_Last] = "Last Y graduation:";
    f.label[X_Minor] = "Number of minor X intervals:";
    f.label[Y_Minor] = "Number of minor Y intervals:";
    // One value per Row, in the order of the enum; the counts become floats so that one array and
    // one formatting routine serve them all.
    const float values[Zoom_Rows] = {cp::x_min_ref,
                                     cp::x_max_ref,
                                     static_cast<float>(cp::nb_x_grad),
                                     x_grad_min_user,
                                     x_grad_max_user,
                                     cp::y_min_ref,
                                     cp::y_max_ref,
                                     static_cast<float>(cp::nb_y_grad),
                                     y_grad_min_user,
                                     y_grad_max_user,
                                     static_cast<float>(cp::nb_minor_x_intervals),
                                     static_cast<float>(cp::nb_minor_y_intervals)};
    // For the two minor rows the box means extra tics, not an automatic value.
    const int boxes[Zoom_Rows] = {cp::zoom_dialog_flags[0],
                                  cp::zoom_dialog_flags[1],
                                  cp::x_grad_auto,
                                  cp::x_grad_min_auto,
                                  cp::x_grad_max_auto,
                                  cp::zoom_dialog_flags[2],
                                  cp::zoom_dialog_flags[3],
                                  cp::y_grad_auto,
                                  cp::y_grad_min_auto,
                                  cp::y_grad_max_auto,
                                  x_extra_minor,
                                  y_extra_minor};
    for (int r = 0; r < Zoom_Rows; ++r) {
        f.text[r] = shown(values[r]);
        f.box[r] = boxes[r] ? 1 : 0;
    }
    return f;
}

// Takes its fields by value, since blank extrema are filled in before the checks. X is accepted
// and stored before Y is looked at, and the plot is redrawn only when both pass.
bool accept_zoom_dialog(Zoom_Fields f) {
    const Zoom_Fields defaults = zoom_dialog_fields();
    // Only the four extrema fall back on their current values. A blank count or graduation is
    // refused unless its Auto box spares it, and a blank minor count becomes 1.
    for (int r : {Xmin, Xmax, Ymin, Ymax})
        if (blank(f.text[r]))
            f.text[r] = defaults.text[r];
    // The names cross here: plot_min and plot_max are bound to x_min_user and x_max_user, which
    // may be widened, while user_min and user_max are bound to x_min_ref and x_max_ref, which the
    // dialog shows again next time.
    const Axis x{Xmin,
                 "X",
                 cp::x_min_user,
                 cp::x_max_user,
                 cp::x_min_ref,
                 cp::x_max_ref,
                 cp::zoom_dialog_flags[0],
                 cp::zoom_dialog_flags[1],
                 cp::nb_x_grad,
                 cp::x_grad_auto,
                 cp::x_grad_min_auto,
                 cp::x_grad_max_auto,
                 x_grad_min_user,
                 x_grad_max_user,
                 0.01f,
                 " ! Warning: First and last X graduations are identical !"};
    if (!accept_axis(f, x))
        return false;
    // Same binding as for X, with the other two zoom flags and a much smaller limit for identical
    // graduations.
    const Axis y{Ymin,
                 "Y",
                 cp::y_min_user,
                 cp::y_max_user,
                 cp::y_min_ref,
                 cp::y_max_ref,
                 cp::zoom_dialog_flags[2],
                 cp::zoom_dialog_flags[3],
                 cp::nb_y_grad,
                 cp::y_grad_auto,
                 cp::y_grad_min_auto,
                 cp::y_grad_max_auto,
                 y_grad_min_user,
                 y_grad_max_user,
                 1.0E-4f,
                 " ! First and last Y graduations are identical !"};
    if (!accept_axis(f, y))
        return false;
    cp::nb_minor_x_intervals = minor_of(f.text[X_Minor]);
    x_extra_minor = f.box[X_Minor] != 0;
    cp::nb_minor_y_intervals = minor_of(f.text[Y_Minor]);
    y_extra_minor = f.box[Y_Minor] != 0;
    if (cp::write_log) {
        using curvista_log::write_log_file;
        // Logs the limits after any widening by the graduations, which can differ from what was
        // typed.
        write_log_file("X:" + log_pair(cp::x_min_user, cp::x_max_user));
        write_log_file("Y:" + log_pair(cp::y_min_user, cp::y_max_user));
        write_log_file(". Number of X major intervals:" + rt::write_fmt("(i4)", {cp::nb_x_grad}));
        write_log_file(". Number of Y major intervals:" + rt::write_fmt("(i4)", {cp::nb_y_grad}));
        write_log_file(". Number of X minor intervals:" +
                       rt::write_fmt("(i4)", {cp::nb_minor_x_intervals}));
        write_log_file(". Number of Y minor intervals:" +
                       rt::write_fmt("(i4)", {cp::nb_minor_y_intervals}));
        write_log_file(std::string(". Extra X minor tics         : ") +
                       (x_extra_minor ? "1" : "0"));
        write_log_file(std::string(". Extra Y minor tics         : ") +
                       (y_extra_minor ? "1" : "0"));
    }
    // Set before dessin so that the drawing already sees the zoom as active.
    cp::zoom_active = true;
    dessin();
    return true;
}

// Lays out a heading, then a label, an edit field and a box per row, then the two buttons, and
// passes the result on only when the answer is 1.
void new_dialog_box_zoom() {
    Zoom_Fields f = zoom_dialog_fields();
    std::vector<rw::Dialog_Item_Type> items;
    items.reserve(3 * Zoom_Rows + 4);
    rw::Dialog_Item_Type heading;
    rw::set_dialog_item(heading, rw::Item_Kind::Bold_Text, "Auto");
    items.push_back(heading);
    for (int r = 0; r < Zoom_Rows; ++r) {
        rw::Dialog_Item_Type label, edit, box;
        rw::set_dialog_item(label, rw::Item_Kind::Text, f.label[r]);
        // The edit field and the box point into f, so f must stay in place until dialog_box has
        // returned; the reserve above concerns only the items.
        rw::set_dialog_item(edit, rw::Item_Kind::Edit, {}, &f.text[r], nullptr, 0, 16);
        rw::set_dialog_item(box, rw::Item_Kind::Check_Box,
                            r == X_Minor   ? "extra X minor tics"
                            : r == Y_Minor ? "extra Y minor tics"
                                           : "Auto",
                            nullptr, &f.box[r]);
        items.insert(items.end(), {label, edit, box});
    }
    rw::Dialog_Item_Type ok, cancel;
    rw::set_dialog_item(ok, rw::Item_Kind::Ok, "OK");
    rw::set_dialog_item(cancel, rw::Item_Kind::Cancel, "Cancel");
    items.insert(items.end(), {ok, cancel});
    const int answer = rw::dialog_box(items, "Select plot extrema and graduations:", true);
    // Cleared on any answer. Only accept_zoom_dialog sets it again, so a cancelled or refused
    // dialog leaves the zoom inactive.
    cp::zoom_active = false;
    if (answer == 1)
        accept_zoom_dialog(f);
}

} // namespace curvista_render
