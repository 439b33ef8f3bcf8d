/*
 * Supplies the colour tables, puts the shared state back to its start before new input, and routes
 * messages. The reset clears Vis_Data field by field but replaces Vis_View as a whole, carrying
 * over a chosen few fields. Errors go to Error_Box when one is set and otherwise to the console
 * line writer.
 */
#include "visualiser/visualiser_records.h"

#include "library/runtime/units.h"

namespace lkrn_visualiser {

namespace {

// Red sits in the lowest byte: rgb(255, 255, 0) is 65535. Each part must be 0 to 255 or it spills
// into the next.
constexpr int rgb(int r, int g, int b) {
    return r + 256 * g + 65536 * b;
}

// Level 1 green, then blue through cyan and green to yellow and red.
constexpr std::array<int, 20> Level_Colours = {
    rgb(0, 255, 0),     // 1
    rgb(0, 0, 251),     // 2
    rgb(23, 23, 255),   // 3
    rgb(62, 62, 255),   // 4
    rgb(31, 131, 184),  // 5
    rgb(78, 176, 214),  // 6
    rgb(128, 128, 255), // 7
    rgb(3, 222, 222),   // 8
    rgb(103, 254, 213), // 9
    rgb(10, 245, 169),  // 10
    rgb(10, 245, 128),  // 11
    rgb(16, 248, 33),   // 12
    rgb(135, 222, 18),  // 13
    rgb(199, 247, 53),  // 14
    rgb(234, 234, 0),   // 15
    rgb(255, 255, 0),   // 16
    rgb(255, 62, 62),   // 17
    rgb(255, 60, 60),   // 18
    rgb(255, 0, 0),     // 19
    rgb(223, 0, 0),     // 20
};

// The tables are constants; drawing colours live in the view's copies, and a reset restores those
// from here.
constexpr std::array<int, 10> Circle_Colours = {
    rgb(0, 0, 255),     // 1
    rgb(0, 128, 255),   // 2
    rgb(0, 255, 255),   // 3
    rgb(128, 255, 128), // 4
    rgb(0, 255, 64),    // 5
    rgb(255, 128, 0),   // 6
    rgb(255, 0, 0),     // 7
    rgb(255, 255, 0),   // 8
    rgb(0, 0, 0),       // 9
    rgb(255, 255, 255), // 10
};

// One row for each of the three cells whose axes Set_Cell_Axes can lay out.
constexpr std::array<std::array<int, 3>, 3> Cell_Colours = {{
    {rgb(0, 0, 255), rgb(255, 0, 0), rgb(0, 255, 0)},       // cell 1
    {rgb(255, 255, 0), rgb(0, 255, 255), rgb(255, 0, 255)}, // cell 2
    {rgb(0, 0, 191), rgb(0, 0, 251), rgb(3, 222, 222)},     // cell 3
}};

} // namespace

// A field added to Vis_Data keeps its old value unless it gets a line here. A field added to the
// view is the reverse: it is reset unless it is copied into fresh.
void Reset_Kalvue_State() {
    Visualiser_Data &d = Vis_Data;
    d.title.clear();
    // A count of zero takes the cells out of use; their records are not cleared here.
    d.n_cells = 0;
    d.atoms = {};
    d.laue.clear();
    d.radiation.clear();
    d.d_min = 1.0f;
    d.d_max = 50.0f;
    d.wavelength = 0.0f;
    d.det_distance = 0.0f;
    d.geometry = -1;
    d.reflections = {};
    d.measured_points.clear();
    d.angle_sets.clear();
    d.n_obs = 0;
    d.angles_loaded = false;
    d.ed_loaded = false;
    d.xyz_min = {};
    d.xyz_max = {};
    d.spots.clear();
    d.spot_mask.clear();
    d.spot_hkl.clear();
    // Counts are zeroed together with the lists they describe, so that no loop runs on a stale
    // count.
    d.n_spots = 0;
    d.plane_reflections = {};
    d.plane_points.clear();

    Visualiser_View &v = Vis_View;
    Visualiser_View fresh;
    // Start-only fields outlive the reset.
    fresh.user_u1 = v.user_u1;
    // These copies must be taken before fresh is assigned over the view at the end, which discards
    // the old values.
    fresh.user_u2 = v.user_u2;
    fresh.zone_uvw = v.zone_uvw;
    fresh.x_min = v.x_min;
    fresh.x_max = v.x_max;
    fresh.y_min = v.y_min;
    fresh.y_max = v.y_max;
    fresh.press_x = v.press_x;
    fresh.press_y = v.press_y;
    fresh.press_ix = v.press_ix;
    fresh.press_iy = v.press_iy;
    fresh.selected_hkl = v.selected_hkl;
    fresh.profile_window = v.profile_window;
    fresh.cell_range = v.cell_range;
    fresh.level_colours = Level_Colours;
    fresh.circle_colour = Circle_Colours;
    fresh.cell_colours = Cell_Colours;
    fresh.circle_d.fill(-1.0f);
    v = fresh;
}

// Only shows the message and returns; it does not set data_error, so a caller that must stop has
// to do that itself.
void report_error(std::string_view message) {
    if (Error_Box)
        Error_Box(message);
    else
        console_line(message);
}

void console_line(std::string_view line) {
    lkrn_runtime::write_record(Console_Unit, line);
}

} // namespace lkrn_visualiser
