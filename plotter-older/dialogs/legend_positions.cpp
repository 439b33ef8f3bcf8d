// Where the four texts around the plot stand, and how they are turned.
#include <string>
#include <vector>

#include "library/runtime/format.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "plotter-older/dialogs/dialog_fields.h"

namespace curvista_dialogs {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
namespace seam = curvista_seam;
using Kind = seam::Item_Kind;

namespace {

// Both bounds are allowed values, so a rotation of 0 or of 360 passes. The message is shown when
// the value falls outside.
struct Check {
    float low, high;
    std::string_view message;
};

bool refused(std::string_view message) {
    cp::message_answer = seam::message_box(message, "Curvista WARNING !");
    return true;
}

// The same face, size and styles, turned by the angle.
void turn(int &font, float angle) {
    // Changes the handle passed in, so the setting refers to the turned font afterwards.
    seam::Font_Description f = seam::font_data(font);
    f.rotation = angle;
    font = seam::create_font(f);
}

} // namespace

// Each row holds X, Y and rotation, and field 3 * r + c belongs to row r, column c. The fields,
// the checks and the write-back all rely on this order: field 7 is row 2, column 1, the Y position
// of the main legend.
void select_legends_positions() {
    float *rows[4] = {cp::x_legend_position, cp::y_legend_position, cp::main_legend_position,
                      cp::file_names_position};
    const char *labels[4] = {"X legend:", "Y legend:", "Main legend:", "Files names:"};
    std::string fields[12];
    std::vector<seam::Dialog_Item> items{{Kind::Bold_Text, "X position [0.-1.]:"},
                                         {Kind::Bold_Text, "Y position [0.-1.]:"},
                                         {Kind::Bold_Text, "Rotation [0.-360.]:"}};
    for (int r = 0; r < 4; ++r) {
        items.push_back({Kind::Text, labels[r]});
        for (int c = 0; c < 3; ++c) {
            fields[3 * r + c] = detail::shown(rows[r][c]);
            items.push_back({Kind::Edit, "", &fields[3 * r + c], nullptr, 0, 10});
        }
    }
    items.push_back({Kind::Ok, "OK"});
    items.push_back({Kind::Cancel, "Cancel"});
    if (seam::dialog_box(items, "Enter positions and rotation values:") != seam::Dialog_Ok)
        return;
    cp::dialog_ok = false;
    // The main legend's X has no lower limit because a negative value there means centred.
    constexpr float no_bound = -3.0E38f;
    const Check checks[12] = {
        {0, 1, "!! X position in the 0. - 1. range !!"},
        {0, 1, "!! Y position in the 0. - 1. range !!"},
        {0, 360, "!! Rotation value 0. - 360. range !!"},
        {0, 1, "!! X position in the 0. - 1. range !!"},
        {0, 1, "!! Y position in the 0. - 1. range !!"},
        {0, 360, "!! Rotation value in the 0. - 360. range !!"},
        {no_bound, 1, "!! X < 1. !!"},
        {0, 1, "!! Y position in the 0. - 1. range !!"},
        {0, 360, "!! Rotation in the 0. - 360. range !!"},
        {0, 1, "!! X position in the 0. - 1. range !!"},
        {0, 1, "!! Y position in the 0. - 1. range !!"},
        {0, 360, "!! Rotation in the 0. - 360. range !!"},
    };
    // The fields must be taken in ascending order: the rotation test at field 8 reads the X
    // position that field 6 has just stored. An X of -1 with a rotation of 90 is refused, with a
    // rotation of 0 it passes.
    for (int f = 0; f < 12; ++f) {
        const auto v = detail::read_real(fields[f], "");
        if (!v)
            return;
        const Check &c = checks[f];
        // A refused value shows its message and ends the call before any font is turned, leaving
        // dialog_ok false.
        if (*v < c.low || *v > c.high) {
            refused(c.message);
            return;
        }
        // A centred main legend cannot be turned.
        if (f == 8 && cp::main_legend_position[0] < 0 && *v > 1.0E-6f) {
            refused("!! Centered format and non zero rotation value are incompatible !!");
            return;
        }
        rows[f / 3][f % 3] = *v;
    }
    // Reached only when all twelve fields have passed, since the angles are read from the stored
    // rows. The symbol font has no row of its own and turns with the X legend.
    turn(cp::font_x_legend, cp::x_legend_position[2]);
    turn(cp::font_symbol, cp::x_legend_position[2]);
    turn(cp::font_y_legend, cp::y_legend_position[2]);
    turn(cp::title_font, cp::main_legend_position[2]);
    turn(cp::font_file_name, cp::file_names_position[2]);
    cp::dialog_ok = true;
    const char *names[4] = {" X legend:", " Y legend:", " Main legend:", " files names:"};
    for (int r = 0; r < 4; ++r)
        detail::log(detail::fixed(names[r], 17) +
                    rt::write_fmt("(2f6.3,f5.1)", {rows[r][0], rows[r][1], rows[r][2]}));
}

} // namespace curvista_dialogs
