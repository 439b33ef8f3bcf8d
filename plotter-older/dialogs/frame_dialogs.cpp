// The frame width, its features, the graduations, the grid, the legend texts and the tick rows of
// refinement plots.
#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "plotter-older/dialogs/dialog_fields.h"
#include "plotter-older/operations/refinement_plot.h"
#include "plotter-older/render/curvista_render.h"

namespace curvista_dialogs {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
namespace seam = curvista_seam;
using detail::log;
using Kind = seam::Item_Kind;

namespace {

// The grid boxes as the last OK left them (built at the first call).
struct Grid_Boxes {
    bool built = false;
    int x = 0, y = 0;
};
Grid_Boxes &grid_boxes() {
    static Grid_Boxes g;
    return g;
}

} // namespace

// Asks for the width as a fraction and centres the frame on 0.5. A field that cannot be read ends
// the call with dialog_ok still false, before the legend is moved or anything is logged.
void dialog_box_frame_width() {
    std::string field = rt::write_fmt("(f4.2)", {curvista_render::frame_x_width});
    std::vector<seam::Dialog_Item> items{{Kind::Bold_Text, "Frame width [0.2-0.8]: "},
                                         detail::spin_field(field, 0.2, 0.8, 0.01, 2, 5),
                                         {Kind::Ok, "OK"},
                                         {Kind::Cancel, "Cancel"}};
    cp::dialog_ok = false;
    if (seam::dialog_box(items, "") == seam::Dialog_Ok) {
        const auto w = detail::read_real(field, "0.0");
        if (!w)
            return;
        if (*w >= 0.2f && *w <= 0.8f) {
            cp::frame_width_setting = *w;
            // Half the width goes to each side of the middle: 0.6 puts the left edge at 0.2 and
            // the right edge at 0.8.
            cp::frame_x_left = 0.5f - 0.5f * *w;
            curvista_render::frame_x_right = 0.5f + 0.5f * *w;
        }
        cp::dialog_ok = true;
    }
    // Also reached after Cancel. It keeps the Y legend 0.08 to the left of the frame, so it must
    // follow the update of frame_x_left: a left edge at 0.2 puts the legend at 0.12.
    cp::y_legend_position[0] = cp::frame_x_left - 0.08f;
    log("     . frame width = " + rt::write_fmt("(f6.3)", {cp::frame_width_setting}));
}

namespace {

// A row of label, scroll bar over 0..top and the value text beside it.
void scroll_row(std::vector<seam::Dialog_Item> &items, const char *label, int &value, int top) {
    items.push_back({Kind::Text, label});
    seam::Dialog_Item bar{Kind::Scroll_Bar, "", nullptr, &value, 0, 20};
    bar.high = top;
    bar.position = value;
    bar.proc = horiz_scroll_proc;
    items.push_back(bar);
    items.push_back({Kind::Text, detail::shown(static_cast<float>(value))});
}

const char *yes_no(bool on) {
    return on ? "yes" : "no";
}

} // namespace

// Called with the index of the bar that moved; the bar must not be the last item, since the text
// at index + 1 is rewritten with its position.
int horiz_scroll_proc(std::span<seam::Dialog_Item> items, int index) {
    seam::Dialog_Item &bar = items[static_cast<std::size_t>(index)];
    items[static_cast<std::size_t>(index) + 1].text = rt::write_fmt("(i4,1x)", {bar.position});
    // The bar is set to its position again; the caller shows both items.
    bar.position = std::clamp(bar.position, bar.low, bar.high);
    return 1;
}

// The arrays of settings, labels and logged names are matched by index, so a feature added or
// moved in one must be changed in the others. The settings are written on OK only, but the log
// lines come out either way and then show the values in force.
void dialog_box_frame_features() {
    int *nine[9] = {
        &cp::frame_line_thickness,   &cp::major_x_tics_thickness, &cp::major_y_tics_thickness,
        &cp::minor_x_tics_thickness, &cp::minor_y_tics_thickness, &cp::major_x_tics_length,
        &cp::major_y_tics_length,    &cp::minor_x_tics_length,    &cp::minor_y_tics_length};
    bool *sides[4] = {&cp::frame_bottom_side, &cp::frame_top_side, &cp::frame_left_side,
                      &cp::frame_right_side};
    const char *labels[9] = {
        "Frame line thickness:",   "Major X tics thickness:", "Major Y tics thickness:",
        "Minor X tics thickness:", "Minor Y tics thickness:", "Major X tics length:",
        "Major Y tics length:",    "Minor X tics length:",    "Minor Y tics length:"};
    const char *boxes[4] = {"Draw down X line ", "Draw up X line ", "Draw left Y line",
                            "Draw right Y line"};
    // Working copies for the dialog to edit. The check boxes need an int to point to, so the bool
    // sides are turned into 0 or 1 here and back again on OK.
    int values[9], states[4];
    std::vector<seam::Dialog_Item> items;
    for (int f = 0; f < 9; ++f) {
        values[f] = *nine[f];
        // Pointers into values stay good while items grows, as the array itself never moves.
        scroll_row(items, labels[f], values[f], 9);
    }
    for (int f = 0; f < 4; ++f) {
        states[f] = *sides[f] ? 1 : 0;
        items.push_back({Kind::Check_Box, boxes[f], nullptr, &states[f], 0, 20});
    }
    items.push_back({Kind::Ok, "OK"});
    items.push_back({Kind::Cancel, "Cancel"});
    cp::dialog_ok = false;
    if (seam::dialog_box(items, detail::fixed("Select frame features:", 32)) == seam::Dialog_Ok) {
        cp::dialog_ok = true;
        for (int f = 0; f < 9; ++f)
            *nine[f] = values[f];
        for (int f = 0; f < 4; ++f)
            *sides[f] = states[f] != 0;
    }
    const char *logged[9] = {
        "Frame line thickness   : ", "Major X tics thickness : ", "Major Y tics thickness : ",
        "Minor X tics thickness : ", "Minor Y tics thickness : ", "Major X tics length    : ",
        "Major Y tics length    : ", "Minor X tics length    : ", "Minor Y tics length    : "};
    const char *logged_sides[4] = {"Draw down  X line    : ", "Draw up    X line    : ",
                                   "Draw left  Y line    : ", "Draw right Y line    : "};
    log("> New frame features:");
    for (int f = 0; f < 9; ++f)
        log(std::string(5, ' ') + logged[f] + rt::write_fmt("(i4)", {*nine[f]}));
    for (int f = 0; f < 4; ++f)
        log(std::string(5, ' ') + logged_sides[f] + yes_no(*sides[f]));
}

// For the major intervals, 0 stands for automatic graduation; the minor intervals have no such
// flag and are stored as they are.
void dialog_box_graduations() {
    // An automatic axis opens at 0 whatever count it holds. With a count of 5 and the flag set,
    // the bar shows 0, and pressing OK without moving it stores 0 and keeps the axis automatic.
    int counts[4] = {cp::x_grad_auto ? 0 : cp::nb_x_grad, cp::y_grad_auto ? 0 : cp::nb_y_grad,
                     cp::nb_minor_x_intervals, cp::nb_minor_y_intervals};
    const char *labels[4] = {"Number of major X intervals: ", "Number of major Y intervals: ",
                             "Number of minor X intervals: ", "Number of minor Y intervals: "};
    std::vector<seam::Dialog_Item> items;
    for (int f = 0; f < 4; ++f)
        scroll_row(items, labels[f], counts[f], 10);
    items.push_back({Kind::Ok, "OK"});
    items.push_back({Kind::Cancel, "Cancel"});
    if (seam::dialog_box(items, "Select numbers of X and Y graduations:") == seam::Dialog_Ok) {
        cp::nb_x_grad = counts[0];
        cp::nb_y_grad = counts[1];
        cp::nb_minor_x_intervals = counts[2];
        cp::nb_minor_y_intervals = counts[3];
        // The flags are derived from the counts just stored: 4 makes the axis manual, 0 makes it
        // automatic. They have to be right before redraw, and the log below reads them as well.
        cp::x_grad_auto = cp::nb_x_grad == 0;
        cp::y_grad_auto = cp::nb_y_grad == 0;
        redraw();
    }
    // An automatic axis counts 0, as the dialog and the settings file show it.
    log("> Number of major X and Y intervals: " +
        rt::write_fmt("(2i3)",
                      {cp::x_grad_auto ? 0 : cp::nb_x_grad, cp::y_grad_auto ? 0 : cp::nb_y_grad}));
    log("> Number of minor X and Y intervals: " +
        rt::write_fmt("(2i3)", {cp::nb_minor_x_intervals, cp::nb_minor_y_intervals}));
}

// Reads the grid settings at the first call only; from then on the boxes start from the last OK.
// Code that changes grid_x or grid_y elsewhere needs reset_frame_states for the dialog to show it.
void dialog_box_grille() {
    Grid_Boxes &g = grid_boxes();
    if (!g.built) {
        g.built = true;
        g.x = cp::grid_x ? 1 : 0;
        g.y = cp::grid_y ? 1 : 0;
    }
    // The boxes edit these copies, so Cancel changes neither the remembered state nor the plot.
    int x = g.x, y = g.y;
    std::vector<seam::Dialog_Item> items{{Kind::Check_Box, "X Grid ", nullptr, &x, 0, 20},
                                         {Kind::Check_Box, "Y Grid ", nullptr, &y, 0, 20},
                                         {Kind::Ok, "OK"},
                                         {Kind::Cancel, "Cancel"}};
    if (seam::dialog_box(items, "- Plot Grid - ") != seam::Dialog_Ok)
        return;
    g.x = x;
    g.y = y;
    cp::grid_x = x != 0;
    cp::grid_y = y != 0;
    redraw();
}

// Edits copies of the three texts and stores them on OK. Nothing is redrawn here; dialog_ok tells
// whether new texts were taken.
void dialog_box_legende() {
    // The same order is used for the labels, the assignments after OK and the log lines. The edit
    // items point into this array, so it must live until the dialog returns.
    std::string texts[3] = {cp::x_legend_text, cp::y_legend_text, cp::title_text};
    const char *labels[3] = {"X legend: ", "Y legend: ", "Main title: "};
    std::vector<seam::Dialog_Item> items;
    for (int f = 0; f < 3; ++f) {
        items.push_back({Kind::Text, labels[f]});
        items.push_back({Kind::Edit, "", &texts[f], nullptr, 0, 40});
    }
    items.push_back({Kind::Ok, "OK"});
    items.push_back({Kind::Cancel, "Cancel"});
    cp::dialog_ok = false;
    if (seam::dialog_box(items, "Enter plot legend:") != seam::Dialog_Ok)
        return;
    // The readers keep legends the user typed.
    curvista_data_files::legends_fixed = true;
    cp::x_legend_text = texts[0];
    cp::y_legend_text = texts[1];
    cp::title_text = texts[2];
    const char *logged[3] = {". legend on X: ", ". legend on Y: ", ". main legend: "};
    for (int f = 0; f < 3; ++f)
        log(std::string(10, ' ') + logged[f] + std::string(lkrn_text::trim_right(texts[f])));
    cp::dialog_ok = true;
}

// Edits the three numbers as text and converts them back after OK. A field that cannot be read
// ends the call before the log, the repositioning and the redraw.
void dialog_box_tics_positions() {
    float *values[3] = {&cp::tics_shift, &cp::tics_interval, &cp::prf_diff_shift};
    const char *labels[3] = {"Tics shift (for phase #1):", "Tics interval:", "Prf diff. shift:"};
    const char *logged[3] = {"Tics shift (for phase #1):", "Tics interval:", "Diff. shift coef.:"};
    // An array of fixed size, because each edit item holds the address of its string; a vector
    // growing in the loop could move the strings away from under them.
    std::string fields[3];
    std::vector<seam::Dialog_Item> items;
    for (int f = 0; f < 3; ++f) {
        fields[f] = detail::shown(*values[f]);
        items.push_back({Kind::Bold_Text, labels[f]});
        items.push_back({Kind::Edit, "", &fields[f], nullptr, 0, 10});
    }
    items.push_back({Kind::Ok, "OK"});
    items.push_back({Kind::Cancel, "Cancel"});
    if (seam::dialog_box(items, "Enter tics and diff. position criteria:") != seam::Dialog_Ok)
        return;
    for (int f = 0; f < 3; ++f) {
        const auto v = detail::read_real(fields[f], "0.0");
        if (!v)
            return;
        *values[f] = *v;
    }
    for (int f = 0; f < 3; ++f)
        log(std::string(18, ' ') + detail::fixed(logged[f], 26) +
            rt::write_fmt("(f10.4)", {*values[f]}));
    // Has to come after the loop that stores the values and before the redraw, so that the plot is
    // drawn from the new settings.
    curvista_operations::position_y3y4();
    redraw();
}

void reset_frame_states() {
    // With built false again, the next dialog_box_grille takes its boxes from cp::grid_x and
    // cp::grid_y.
    grid_boxes() = Grid_Boxes{};
}

} // namespace curvista_dialogs
