// The visualiser's two records, the crystal and experiment (Visualiser_Data) and the state of
// the views (Visualiser_View), each one instance for the whole run, with their reset; and the
// hooks through which the reading and list building reach the window (error box, busy cursor)
// and the console unit.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "library/crystal/atoms.h"
#include "library/crystal/crystal_metrics.h"
#include "library/crystal/reflections_utilities.h"
#include "library/foundation/vec3.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_visualiser {

using lkrn_vec3::Mat3;
using lkrn_vec3::Vec3;
using lkrn_vec3::Vec3i;

inline constexpr int Max_ED_Planes = 40;

struct ED_Plane {
    float u1_module = 0;
    float u2_module = 0;
    float angle = 0;
    float ref_angle = 0;
    Vec3i basis1_hkl{};
    Vec3i basis2_hkl{};
    char centring = ' ';
    bool selected = false;
    int basis1_spot = 0; // 1-based row of spots; 0 none
    int basis2_spot = 0;
};

struct Measured_Point {
    Vec3 hkl{};
    std::array<float, 3> unused{};
    float intensity = 0;
};

// Slots 1-5 angles, 6-7 detector position, 8-10 scattering vector (v[0] is slot 1).
struct Angle_Set {
    std::array<float, 10> v{};
};

// One reciprocal point of the 3D view: position, colour value, spacing value.
using Spot = std::array<float, 5>;

struct Visualiser_Data {
    std::string input_file;
    std::string title;
    std::array<lkrn_crystal_metrics::Cell_Type, 3> cells{};
    int n_cells = 0;
    lkrn_crystallographic_symmetry::Space_Group_Type space_group;
    lkrn_atoms::Atom_List_Type atoms;
    std::string laue;
    std::string radiation;
    float d_min = 1.0f;
    float d_max = 50.0f;
    float wavelength = 0.0f;
    float det_distance = 0.0f;
    int geometry = -1;
    std::string hkl_file, ref_file, eld_file;
    lkrn_reflections_utilities::Reflection_List_Type reflections;
    bool data_error = false;
    std::vector<Measured_Point> measured_points;
    std::vector<Angle_Set> angle_sets;
    int n_obs = 0;
    bool angles_loaded = false;
    bool ed_loaded = false;
    std::array<ED_Plane, Max_ED_Planes> ed_planes{};
    int n_ed_planes = 0;
    std::array<std::string, Max_ED_Planes> plane_labels{};
    std::array<Vec3i, Max_ED_Planes> plane_uvw{};
    float camera_constant = 1.0f;
    float reciprocal_length_tolerance = 0.002f;
    float angular_tolerance = 0.5f;
    int max_unindexed = 0;
    Vec3 xyz_min{};
    Vec3 xyz_max{};
    std::vector<Spot> spots;
    std::vector<bool> spot_mask;
    std::vector<Vec3i> spot_hkl;
    int n_spots = 0;
    lkrn_reflections_utilities::Reflection_List_Type plane_reflections;
    std::vector<Vec3> plane_points;
};

// Per cell: an origin and the axes a*, b*, c* (x, y, z each).
using Cell_Axes = std::array<float, 12>;

struct Visualiser_View {
    bool view_2d = false;
    bool view_3d = false;
    int section_kind = 0;
    std::array<int, 4> layer{}; // [kind - 1]
    std::array<int, 4> layer_min{};
    std::array<int, 4> layer_max{};
    Vec3 plane_u1{};
    Vec3 plane_u2{};
    Vec3i user_u1{};
    Vec3i user_u2{};
    Vec3i zone_uvw{};
    bool show_cell_grid = false;
    bool show_intensities = false;
    bool show_absences = false;
    bool show_circles = false;
    int intensity_kind = 0;
    int grid_colour = 255;
    int spot_colour = 16777215;
    int absence_colour = 16711935;
    std::array<int, 20> level_colours{};
    std::array<std::array<int, 3>, 3> cell_colours{}; // [cell][family]
    int n_circles = 0;
    std::array<int, 10> circle_colour{};
    std::array<float, 10> circle_d{};
    float scale = 1.0f;
    float x_min = 0, x_max = 0, y_min = 0, y_max = 0;
    float spot_unit = 0;
    float zoom = 1.0f;
    float shift_x = 0, shift_y = 0;
    Mat3 orientation = Mat3::identity();
    bool mouse_rotate_xy = false, mouse_rotate_z = false, mouse_translate = false,
         mouse_zoom = false;
    std::array<bool, 3> cell_shown{};
    std::array<bool, 3> cell_moving{true, true, true};
    bool dragging = false;
    float press_x = 0, press_y = 0;
    int press_ix = 0, press_iy = 0;
    Vec3i selected_hkl{};
    int profile_window = -1;
    int backing_bitmap = 0;
    float profile_elevation = 22.5f, profile_azimuth = 0.0f;
    std::array<Cell_Axes, 3> cell_axes{};
    std::array<std::array<int, 6>, 3> cell_range{
        {{-3, 3, -3, 3, -3, 3}, {-3, 3, -3, 3, -3, 3}, {-3, 3, -3, 3, -3, 3}}};
    Mat3 view_cell_basis = Mat3::identity();
    std::array<Cell_Axes, 3> reference_axes{};
    Mat3 view_reference = Mat3::identity();
};

inline Visualiser_Data Vis_Data;
inline Visualiser_View Vis_View;

// The reset values of both records (at start and on Close): the input file name, the
// electron-diffraction planes with their parameters and the start-only view fields stay.
void Reset_Kalvue_State();

// How the reading and the list builders report: one error box (the window installs the
// shared message box; unset, the text goes to the console), the busy cursor, and the
// console unit (standard output).
inline std::function<void(std::string_view)> Error_Box;
inline std::function<void(bool busy)> Busy_Cursor;
inline int Console_Unit = 6;

void report_error(std::string_view message);
void console_line(std::string_view line);

} // namespace lkrn_visualiser
