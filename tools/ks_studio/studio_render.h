// The drawing of the scene through the drawing interface: the shared primitive lists and
// their quality, the atom and moment lists, the convex hull, the coordination polyhedra and
// the camera's arithmetic. Install_Scene_Drawing puts these into the scene's hooks.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tools/ks_studio/studio_scene.h"

namespace lkrn_studio_render {

using lkrn_studio_draw::Colour;
using lkrn_studio_scene::Scene_Atom;
using lkrn_studio_scene::Scene_Magnetic_Atom;
using lkrn_vec3::Vec3;

// Sets the scene's hooks to the routines below (call again after the scene is replaced).
void Install_Scene_Drawing();
// Back to the start: primitive settings, master lists, polyhedra and the view; then the
// hooks are installed again.
void Reset_Scene_Drawing();

// ------------------------------------------------------------ primitive lists

struct Primitive_Settings {
    bool quality = true;
    double sphere_radius = 0.3, bond_radius = 0.05;
    double shaft_radius = 0.07, head_radius = 0.27, shaft_length = 0.7;
    int sphere_slices = 20, cylinder_slices = 20, cylinder_stacks = 1;
    int arrow_slices = 20, arrow_stacks = 1;
    int saved_sphere = 20, saved_cylinder_slices = 20, saved_cylinder_stacks = 1;
    int saved_arrow_slices = 20, saved_arrow_stacks = 1;
};
inline Primitive_Settings Primitives;

void Build_Sphere_List();
void Build_Cylinder_List();
void Build_Arrow_List();
void Build_Axis_Arrow_List();
void Use_Full_Primitives();
void Use_Fast_Primitives();
void Set_Graphic_Quality(int n);
void Set_Moment_Radius(int n);
void Set_Arrow_Width(int n);
void Set_Arrow_Length(int n);

// ------------------------------------------------------- atoms and moments

inline std::optional<unsigned> Atom_Master_List, Moment_Master_List;

void Draw_Scene_Atoms();
void Compile_Scene_Atom(Scene_Atom &atom);
void Compile_Atom_Master_List();
void Draw_Magnetic_Atoms();
void Compile_Magnetic_Atom(Scene_Magnetic_Atom &m);
void Compile_Moment_Master_List();

// ------------------------------------------------------------- convex hull

struct Hull_Result {
    int faces = 0;
    int edges = 0;       // in the lists
    int drawn_edges = 0; // between faces that are not coplanar
    // Vertices of each face, counterclockwise seen from outside.
    std::vector<std::array<Vec3, 3>> triangles;
};
inline bool Hull_Error = false;
inline std::string Hull_Error_Message = "No error in chull3D";

// Draws the hull of the points into the open list; rgb of the edge colour.
Hull_Result chull3D(const std::vector<Vec3> &points, const Colour &face_colour, bool edges,
                    const std::array<float, 3> &edge_colour, float edge_width);

// ------------------------------------------------------- coordination polyhedra

struct Coordination_Polyhedron {
    Colour colour{};
    std::array<float, 3> edge_colour{};
    float edge_width = 1.0f;
    std::vector<Vec3> centres;
    // Each position's own vertices (fractional).
    std::vector<std::vector<Vec3>> vertices;
    std::vector<unsigned> lists;
    std::vector<int> faces; // hull faces of each position
    bool edges = true;
};

struct Scene_Polyhedron {
    std::string label; // 10 characters
    std::vector<Coordination_Polyhedron> polyhedra;
    bool nodisplay = false;
    unsigned display_list = 0;
    // The POLY line's own colour, kept to write it back.
    std::optional<Colour> colour;
};

inline std::vector<Scene_Polyhedron> Polyhedra;
inline std::optional<unsigned> All_Polyhedra_List;

void Add_Scene_Polyhedron(const std::string &label, bool nodisplay,
                          const std::optional<Colour> &colour, bool edge = true,
                          const std::array<float, 3> &edge_colour = {0, 0, 0},
                          float edge_width = 1.0f);
void Build_Polyhedra(const std::string &label, std::vector<Coordination_Polyhedron> &result,
                     bool &found, bool edge, const std::array<float, 3> &edge_colour,
                     float edge_width, const std::optional<Colour> &colour);
void Record_Polyhedron_List(Scene_Polyhedron &node);
void Draw_Polyhedra();
void Clear_Polyhedra();
void Write_Scene_Polyhedra(int unit);

// ------------------------------------------------------------- the camera

struct View_State {
    float Zoom_Factor = 1.0f;
    std::array<int, 2> Pan_Offset{0, 0};
    std::array<float, 16> View_Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Colour Specular_Colour{1, 1, 1, 1};
    int Shininess = 80;
    Colour Lamp_Colour{0.9f, 0.9f, 0.9f, 1};
    std::array<float, 4> Lamp_Position{0, 0, 50, 0};
    Vec3 start{};
    int last_x = 0, last_y = 0;
    int Mouse_Mode = 1; // 1 rotate, 2 zoom, 3 pan
};
inline View_State View;

void Reset_View_Matrices();
Vec3 Trackball_Vector(int x, int y, int width, int height);
lkrn_studio_scene::Quaternion Trackball_Rotation(const Vec3 &p1, const Vec3 &p2);
void Pan_View(int last_x, int last_y, int x, int y);
// The button pressed at (x, y), a move to (x, y) and the release, in the current mode.
void Mouse_Press(int x, int y, int width, int height);
void Mouse_Move(int x, int y, int width, int height);
void Mouse_Release();

struct Viewport {
    int x = 0, y = 0, side = 0;
};
Viewport View_Port(int width, int height);
// The half width of the orthographic box; 0 before a scene exists.
double Projection_Half_Width();

// The scene's objects in drawing order (cell and axes unless a molecule), then the change
// flags are cleared. The window sets up the projection and the lamp around it.
void Draw_Scene_Objects();

} // namespace lkrn_studio_render
