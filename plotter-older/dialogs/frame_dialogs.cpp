// The frame width, the grid, the legend texts and the tick rows of refinement plots.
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

void dialog_box_frame_width() {
    std::string field = rt::write_fmt("(f4.2)", {curvista_render::frame_x_width});
    std::vector<seam::Dialog_Item> items{{Kind::Bold_Text, "Frame width [0.2-0.8]: "},
                                         {Kind::Edit, "", &field, nullptr, 0, 5},
                                         {Kind::Ok, "OK"},
                                         {Kind::Cancel, "Cancel"}};
    cp::dialog_ok = false;
    if (seam::dialog_box(items, "") == seam::Dialog_Ok) {
        const auto w = detail::read_real(field, "0.0");
        if (!w)
            return;
        if (*w >= 0.2f && *w <= 0.8f) {
            cp::frame_width_setting = *w;
            cp::frame_x_left = 0.5f - 0.5f * *w;
            curvista_render::frame_x_right = 0.5f + 0.5f * *w;
        }
        cp::dialog_ok = true;
    }
    cp::y_legend_position[0] = cp::frame_x_left - 0.08f;
    log("     . frame width = " + rt::write_fmt("(f6.3)", {cp::frame_width_setting}));
}

void dialog_box_grille() {
    Grid_Boxes &g = grid_boxes();
    if (!g.built) {
        g.built = true;
        g.x = cp::grid_x ? 1 : 0;
        g.y = cp::grid_y ? 1 : 0;
    }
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

void dialog_box_legende() {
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

void dialog_box_tics_positions() {
    float *values[3] = {&cp::tics_shift, &cp::tics_interval, &cp::prf_diff_shift};
    const char *labels[3] = {"Tics shift (for phase #1):", "Tics interval:", "Prf diff. shift:"};
    const char *logged[3] = {"Tics shift (for phase #1):", "Tics interval:", "Diff. shift coef.:"};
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
    curvista_operations::position_y3y4();
    redraw();
}

void reset_frame_states() {
    grid_boxes() = Grid_Boxes{};
}

} // namespace curvista_dialogs
