// The map window of denscope: the state of its view, the numerics of sections, oblique
// sections, general planes and the molecule (map_geometry.cpp), the section and its levels
// (map_section.cpp), which need no window; its drawing (window/section_drawing.cpp), the
// window and its exports (window/map_window.cpp), the view dialogs (window/map_dialogs.cpp)
// and the pointer read-out and isosurface (window/map_pointer.cpp).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "library/crystal/atoms.h"
#include "library/foundation/vec3.h"

namespace lkrn_denscope {

using lkrn_vec3::Mat3;
using lkrn_vec3::Vec3;

// Commands of the two view toolbars.
inline constexpr int View_Toolbar_1 = 30102;
inline constexpr int View_Toolbar_2 = 30103;
inline constexpr int Cmd_Background = 40002;
inline constexpr int Cmd_Foreground = 40003;
inline constexpr int Cmd_Simulation = 40004;
inline constexpr int Cmd_Open_Disabled = 40006;
inline constexpr int Cmd_Pointer = 40030;
inline constexpr int Cmd_Show_Atoms = 40032;
inline constexpr int Cmd_Leave_Map = 40033;
inline constexpr int Cmd_Next_View = 40034;
inline constexpr int Cmd_Map_Limits = 40035;
inline constexpr int Cmd_Layer_Up = 40036;
inline constexpr int Cmd_Layer_Down = 40037;
inline constexpr int Cmd_Plane = 40038;
inline constexpr int Cmd_Print_View = 40040;
inline constexpr int Cmd_Metafile = 40041;
inline constexpr int Cmd_PostScript = 40042;
inline constexpr int Cmd_Ascii_Section = 40043;
inline constexpr int Cmd_Reset_View = 40044;
inline constexpr int Cmd_Levels = 40047;
inline constexpr int Cmd_Add_Layers = 40048;
inline constexpr int Cmd_Legend = 40049;
inline constexpr int Cmd_Contour_2D = 40072;
inline constexpr int Cmd_Fill_2D = 40074;
inline constexpr int Cmd_Contour_3D = 40075;
inline constexpr int Cmd_Isosurface = 40076;

inline constexpr int Max_Iso_Points = 150000;
inline constexpr int Plane_Points = 50;

struct Molecule_Entry {
    int atom = 0;
    int neighbours = 0;
    std::array<int, 10> neighbour{};
    Vec3 fract{};
    Vec3 cart{};
};

struct Map_View_State {
    int view_axis = 1; // 1 constant z (x, y), 2 constant x (y, z), 3 constant y (z, x)
    std::array<int, 3> layer{1, 1, 1};
    int plot_mode = 1; // 1 contours, 2 filled contours, 3 3D surface, 4 isosurface
    bool pointer_mode = false, show_atoms = false, show_peaks = false, show_legend = false;

    bool general_plane = false;
    std::array<float, 4> plane_limits{}; // umin, umax, vmin, vmax
    float plane_depth = 0.0f;
    std::array<std::string, 3> plane_points;
    Vec3 plane_normal{};
    std::array<float, 2> view_angles{}; // polar angle, azimuth

    bool add_layers = false;
    int add_count = 1;
    std::array<float, 2> add_from{}, add_to{}, add_raw{};
    std::array<bool, 3> sum_mode{true, false, false}; // all, >= 0, < 0

    int n_levels = 20;
    bool levels_in_sigma = false, levels_user_range = false;
    std::array<float, 2> level_range{}, sigma_range{};
    std::array<float, 20> level_values{};
    std::array<std::string, 20> level_texts;
    int colour_set = 1;
    std::array<int, 20> user_colours{};
    bool user_colours_set = false;

    std::array<float, 3> sect_min{}, sect_max{}, sect_step{};
    // The values drawn, first index fastest, section_n1 x section_n2.
    std::vector<float> section;
    int section_n1 = 0, section_n2 = 0;
    std::array<std::array<float, 2>, 4> frame_corners{};
    int mask_orientation = 0;
    std::array<float, 2> cart_min{}, cart_max{}, cart_step{};

    int map_bitmap = 0;
    int bitmap_width = 0, bitmap_height = 0;
    float view_rotation = -90.0f, view_tilt = 22.5f;
    int fill_colours = 10;
    // The plot area last drawn, in fractions of the target (x1, y1, x2, y2).
    std::array<float, 4> plot_area{};

    // Window.
    int mouse_x = 0, mouse_y = 0, mouse_button = 0;
    int child_window = -1;
    std::array<int, 5> saved_states{};
    bool open = false;

    // Isosurface.
    float iso_level = 1.5f;
    std::array<float, 6> iso_box{};
    bool iso_box_set = false, iso_ready = false;
    std::vector<std::array<float, 4>> iso_points;
    int iso_count = 0;
    Vec3 iso_centre{};
    Mat3 iso_rotation = Mat3::identity();

    // Molecule of the .enl file.
    std::vector<Molecule_Entry> molecule;
    bool molecule_loaded = false;

    // The atoms of the whole cell for the overlay, built once a map.
    lkrn_atoms::Atom_List_Type cell_atoms;
    bool cell_atoms_ready = false;
};

Map_View_State &map_view();
// The view's fields to their start values (at each load).
void Reset_Map_View();

// ---- Sampling and geometry (map_geometry.cpp) ---------------------------------------------
// frac(x + 10): into [0, 1) for x down to -10.
float Wrap_Fraction(float x);
Vec3 Fract_To_Cart(const Vec3 &f);
Vec3 Cart_To_Fract(const Vec3 &c);
// The density of the shown section at plot coordinates, bilinear; 0 outside its grid.
float Section_Value_At(float x, float y);
// True when the plot point lies on the grid of the shown section.
bool Section_Holds(float x, float y);
// Adds the resampled oblique layer into `section` (already sized (2 m1 + 1) x (2 m2 + 1)).
void Resample_Oblique_Section(int layer);
// Adds the general plane (or its slab) into the 50 x 50 `section`.
void Compute_Plane_Slab();
Vec3 Rotate_To_View(const Vec3 &v);
Vec3 Rotate_From_View(const Vec3 &v);
// Plain rotations by degrees; the matrix used is left in `last`.
Vec3 Rotate_About_X(const Vec3 &v, float degrees, Mat3 *last = nullptr);
Vec3 Rotate_About_Y(const Vec3 &v, float degrees, Mat3 *last = nullptr);
Vec3 Rotate_About_Z(const Vec3 &v, float degrees, Mat3 *last = nullptr);
int Depth_Colour_Index(float depth, float dmin, float dmax);
void Read_Enl_File();
void Molecule_Cartesian();
void Rotate_Molecule();
void Write_Section_Ascii();

// ---- Sections (map_section.cpp) ----------------------------------------------------------
// Steps 2, 4, 6, 7 and 8 of the drawing: the section frame, its values and the levels.
void Build_Section();
// The plot area (x1, y1, x2, y2 in fractions) of a target of w x h pixels.
std::array<float, 4> Section_Plot_Area(int w, int h);
// The layers (1 to n + 1) that a fractional range along the depth axis covers.
std::array<int, 2> Range_Layers(float from, float to);
// The indices (of x, y, z) of the first and second plot axes and of the depth axis.
std::array<int, 3> view_axes(int view);
// True when the section along the view axis is drawn on its Cartesian grid.
bool oblique_view();
// The origin and steps of the grid of the shown section, in its drawing's axes.
void section_grid(float &x0, float &y0, float &dx, float &dy);
// "x/a", "y/b" or "z/c".
const char *axis_name(int axis);

// ---- Drawing (window/section_drawing.cpp) ------------------------------------------------
void Draw_Contour_Section();
// Draws the current view into whatever target is selected, without the bitmap copy.
void Draw_Section_On_Target(int width, int height);
void Draw_Oblique_Axes(const std::array<std::array<float, 2>, 4> &corners);
void Mask_Oblique_Frame(const std::array<std::array<float, 2>, 4> &corners, int orientation);
void Draw_Atoms_Near_Section();
void Draw_Level_Legend();
// Filled-contour bands of a grid (first index fastest) over the plot units.
void Fill_Contour_Grid(const std::vector<float> &values, int n1, int n2, float x0, float y0,
                       float dx, float dy, const float *levels, int nlevels, const int *colours);

// ---- Window (window/map_window.cpp) ------------------------------------------------------
void Register_Map_Resources();
// The map view's set-up and its end, around the loop of Map_Window.
void Open_Map_View();
void Leave_Map_View();
void Map_Window_Command(int command);
// One message of the window's loop; true when the window is to close.
bool Map_Window_Message(int itype, int win, int value1, int x, int y);
void Draw_Isosurface_View();
void Redraw_Map_View();
// The export name: everything after the first "." replaced by ext, or "." + ext appended.
std::string Export_File_Name(std::string_view chosen, std::string_view ext);

// ---- View dialogs (window/map_dialogs.cpp) -----------------------------------------------
void Register_Map_Dialogs();
// The ranges in [0, 1] of added layers From a To b; an error text when refused.
struct Layer_Ranges {
    int count = 0;
    std::array<float, 2> from{}, to{};
    std::array<float, 2> raw{};
    std::string error;
};
Layer_Ranges Added_Layer_Ranges(float a, float b);
void Add_Layers_Dialog();
// The map box (x1, y1, z1, x2, y2, z2), its steps and its resampling.
void Set_Map_Limits(const std::array<float, 6> &limits);
// The plane through three typed points with a radius; false (and a message) when refused.
bool Define_Plane(const std::array<std::string, 3> &texts, float radius);
// The isosurface box of a range (angstrom) around a fractional centre.
void Set_Isosurface_Box(const Vec3 &centre, float range);
void Levels_Dialog();
void Map_Limits_Dialog();
void Plane_Three_Points_Dialog();
void Reset_Graphics_Parameters();

// ---- Pointer and isosurface (window/map_pointer.cpp) -------------------------------------
// The read-out at plot units (h, v); false (and the section status) outside the section.
bool Pointer_Read_Out(float h, float v);
void Pointer_Event(int x, int y);
std::string Section_Status_Text();
void Show_Section_Status();
void Compute_Isosurface(bool in_box);
void Enter_Isosurface_Mode();

} // namespace lkrn_denscope
