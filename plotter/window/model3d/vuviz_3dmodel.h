// The 3D model window of several profiles: the surface of the plotter's profile grid,
// normalised into a fixed box, with axis rods, tick rings, labels and six materials, drawn
// lit through the kit's 3D layer; the window's state (view, light, scale, animation,
// colours) and the steps of its mouse, timer and dialogs (model3d_window.cpp).
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

namespace lkrn_plotter::vuviz_3dmodel {

// The grid a model is built from: z(npt, npr), points fastest; the x value of each point,
// the value of each profile; the axis legends, and the profiles loaded in the plotter.
struct Surface_Input {
    std::span<const float> z;
    int npt = 0, npr = 0;
    std::span<const float> x, p;
    std::string x_legend, p_legend;
    int loaded_profiles = 0;
};

struct Model3D_State {
    int window = 0;
    int render_method = 4;
    float light_elevation = 45, light_rotation = 0, light_distance = 12;
    float view_elevation = 22.5f, view_rotation = -45, view_distance = 20;
    float scale_x = 1, scale_y = 1, scale_z = 1;
    std::array<float, 3> eye{}, light{};
    // Kept from one opening to the next.
    float animation_step = 4;
    int model_colour = 160 + 256 * 50 + 65536 * 192;
    int edge_colour = 0;
    bool dragging = false;
    float last_x = 0, last_y = 0;
    int light_bitmap = 0, view_bitmap = 0;
    // Owned vertex coordinates of the surface, rebuilt with the model.
    std::vector<float> vx, vy, vz;
};
inline Model3D_State Model3D;

inline constexpr int Model3D_Menu = 30002;
inline constexpr int Light_Dialog = 130;
inline constexpr int View_Dialog = 123;
inline constexpr int Scale_Dialog = 131;
inline constexpr int Info_Dialog = 132;
inline constexpr int Background_Colour = 192 + 256 * 192 + 65536 * 192;

// x = r cos(elevation) sin(rotation), y = r sin(elevation), z = r cos(elevation) cos(rotation).
std::array<float, 3> Position_From_Angles(float elevation, float rotation, float r);
void Update_Eye_Position();
void Update_Light_Position();

// A label: the value in fixed notation with one decimal, left-adjusted and trimmed.
std::string Label_Text(float value);
// The 20 (radius, height) points of an axis rod from a to e with tick rings at a, q1, 0,
// q3 and e.
void Rod_Profile(float a, float q1, float q3, float e, std::array<float, 20> &radius,
                 std::array<float, 20> &height);

// Builds the kit's current model of a grid with the present scale factors and colours.
void Build_Model(const Surface_Input &in);
// The same from the plotter's profile grid.
void Build_Model3D();
// Five-point smoothing along each profile, then across the profiles, in place.
void Smooth_Grid(std::span<float> z, int npt, int npr);
void Smooth_Model3D_Grid();
// Draws the model with the present light, eye and render method.
void Render_Model3D();

// The window's state steps.
float Wheel_Distance(float distance, int button);
// A drag from the last position to (x, y) in graphics units spanning xrange and yrange.
void Drag_View(float x, float y, float xrange, float yrange);
float Animated_Rotation(float rotation, float step);
// 0.2 to 5.0 each.
bool Scale_Factors_Valid(float x, float y, float z);
// The name with everything after the last "." of its file name replaced by "w3d", or ".w3d"
// appended.
std::string W3d_File_Name(const std::string &name);
// The two halves of a control dialog's picture into a bitmap.
void Draw_Position_Diagram(int bitmap, float rotation, float elevation);

// The window: opens, runs its loop and returns when it closes, the plotter's menus reset by
// its plot mode and the plot redrawn.
void Model3D_Main();
void Register_Model3D_Resources();

} // namespace lkrn_plotter::vuviz_3dmodel
