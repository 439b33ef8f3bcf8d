/*
 * Turns mouse input into view rotation, zoom and pan, and draws the scene objects in a fixed
 * order. A press stores the trackball point and the pixel position in the shared View; moves then
 * update View and Studio.View_Quaternion according to View.Mouse_Mode, and a release brings back
 * the full primitives. View_Port and Projection_Half_Width derive their results from the pan and
 * zoom kept there. Install_Scene_Drawing has to run before scene code can draw through the hooks,
 * since it fills them.
 */
#include <algorithm>
#include <cmath>

#include "library/foundation/math_3D.h"
#include "tools/ks_studio/studio_render.h"

namespace lkrn_studio_render {

using lkrn_studio_scene::Quaternion;
using lkrn_studio_scene::Studio;

void Install_Scene_Drawing() {
    auto &h = Studio.Hooks;
    h.compile_scene_atom = Compile_Scene_Atom;
    h.compile_atom_master_list = Compile_Atom_Master_List;
    h.compile_magnetic_atom = Compile_Magnetic_Atom;
    h.compile_moment_master_list = Compile_Moment_Master_List;
    h.build_sphere_list = Build_Sphere_List;
    h.build_cylinder_list = Build_Cylinder_List;
    h.build_arrow_list = Build_Arrow_List;
    h.build_axis_arrow_list = Build_Axis_Arrow_List;
    h.add_scene_polyhedron = [](const std::string &label, bool hidden,
                                const std::optional<Colour> &colour, bool edge,
                                const Colour &edge_colour, float width) {
        Add_Scene_Polyhedron(label, hidden, colour, edge,
                             {edge_colour[0], edge_colour[1], edge_colour[2]}, width);
    };
    h.clear_polyhedra = Clear_Polyhedra;
    h.write_scene_polyhedra = Write_Scene_Polyhedra;
}

void Reset_Scene_Drawing() {
    Primitives = {};
    Atom_Master_List.reset();
    Moment_Master_List.reset();
    Polyhedra.clear();
    All_Polyhedra_List.reset();
    View = {};
    Install_Scene_Drawing();
}

void Reset_View_Matrices() {
    View.View_Matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// Maps the pixel to -1..1 on both axes, y upwards, and lifts it onto a unit hemisphere; points
// beyond the rim are pulled back to it with z 0. In a 200 by 100 window, pixel (150, 25) gives
// 0.5, 0.5 and z 0.707.
Vec3 Trackball_Vector(int x, int y, int w, int h) {
    const float vx = x > w ? 1.0f : x < 0 ? -1.0f : static_cast<float>(2 * x - w) / w;
    const float vy = y > h ? -1.0f : y < 0 ? 1.0f : static_cast<float>(h - 2 * y) / h;
    const float d = std::sqrt(vx * vx + vy * vy);
    if (d > 1)
        return {vx / d, vy / d, 0};
    return {vx, vy, std::sqrt(1 - d * d)};
}

Quaternion Trackball_Rotation(const Vec3 &p1, const Vec3 &p2) {
    const Vec3 diff{p1[0] - p2[0], p1[1] - p2[1], p1[2] - p2[2]};
    const float t = std::sqrt(diff[0] * diff[0] + diff[1] * diff[1] + diff[2] * diff[2]);
    const Vec3 a = lkrn_math_3d::cross_product_sp(p1, p2);
    const float n = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    // Opposite rim points have no axis: normalising it would poison the view for good.
    if (t <= 1e-8f || n < 1e-8f)
        return {1, 0, 0, 0};
    // 0.008726646 is pi/360: it takes 112.5 t as degrees and gives half of it in radians, so a
    // chord t of 1 turns the view by 112.5 degrees.
    const float half = t * 112.5f * 0.008726646f;
    const float s = std::sin(half);
    return {std::cos(half), a[0] / n * s, a[1] / n * s, a[2] / n * s};
}

void Pan_View(int last_x, int last_y, int x, int y) {
    View.Pan_Offset[0] += x - last_x;
    View.Pan_Offset[1] += last_y - y;
}

void Mouse_Press(int x, int y, int width, int height) {
    Use_Fast_Primitives();
    View.start = Trackball_Vector(x, y, width, height);
    View.last_x = x;
    View.last_y = y;
}

void Mouse_Move(int x, int y, int width, int height) {
    switch (View.Mouse_Mode) {
    case 1: {
        const Vec3 p2 = Trackball_Vector(x, y, width, height);
        const Quaternion q = Trackball_Rotation(View.start, p2);
        // The new turn multiplies from the left, so it acts in screen axes on top of the view
        // reached so far.
        Studio.View_Quaternion = lkrn_studio_scene::Quaternion_Product(q, Studio.View_Quaternion);
        View.View_Matrix = lkrn_studio_scene::Quaternion_To_Matrix(Studio.View_Quaternion);
        View.start = p2;
        break;
    }
    case 2:
        View.Zoom_Factor *= y > View.last_y ? 1.05f : 0.95f;
        View.last_y = y;
        break;
    case 3:
        Pan_View(View.last_x, View.last_y, x, y);
        View.last_x = x;
        View.last_y = y;
        break;
    default:
        break;
    }
}

void Mouse_Release() {
    Use_Full_Primitives();
}

Viewport View_Port(int width, int height) {
    // For 800 by 600 without pan, S is 800 and the square starts at y -100, which centres it over
    // the height.
    const int S = std::max(width, height);
    return {View.Pan_Offset[0], View.Pan_Offset[1] + (std::min(width, height) - S) / 2, S};
}

double Projection_Half_Width() {
    return static_cast<double>(View.Zoom_Factor) * Studio.Scene_Size;
}

void Draw_Scene_Objects() {
    if (!Studio.Molecule_Mode) {
        lkrn_studio_scene::Draw_Cell();
        lkrn_studio_scene::Draw_Axes();
    }
    Draw_Scene_Atoms();
    lkrn_studio_scene::Draw_Bond_Sets();
    Draw_Magnetic_Atoms();
    Draw_Polyhedra();
    // The flags are lowered last so that the drawing steps above can still see them.
    Studio.Box_Changed = Studio.Cell_Changed = Studio.Symmetry_Changed = false;
}

} // namespace lkrn_studio_render
