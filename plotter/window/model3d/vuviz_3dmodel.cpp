/*
 * Turns a grid of profile values into a surface mesh with axis rods and labels, and draws it
 * through the kit's W3d calls. Build_Model3D wraps the plotter's grid in a Surface_Input, and
 * Build_Model issues the whole model in one pass, keeping the vertices in the shared Model3D
 * state. View and light angles become positions only in Update_Eye_Position and
 * Update_Light_Position, so these must run before Render_Model3D when an angle or distance has
 * changed; Drag_View does so itself for the eye. Smoothing changes the grid, not the model, so the
 * model has to be built again to show it.
 */
#include "plotter/window/model3d/vuviz_3dmodel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "gui-kit/w3d.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter/drawing/plot_contour.h"
#include "plotter/operations/smoothing.h"
#include "plotter/state/plot_state.h"
#include "plotter/state/profile_records.h"

namespace lkrn_plotter::vuviz_3dmodel {

namespace w = lkrn_winteracter;
namespace rt = lkrn_runtime;

namespace {

constexpr double Deg = std::numbers::pi / 180;

using V3 = std::array<float, 3>;

// Rotates v in the plane of two coordinates picked by the 1-based axis: 1 turns y and z, 2 turns z
// and x, 3 turns x and y. For example (1, 0, 0) turned by 90 about axis 3 has i = 0, j = 1 and
// becomes (0, 1, 0).
V3 turned(const V3 &v, float angle, int axis) {
    const float c = static_cast<float>(std::cos(angle * Deg)),
                s = static_cast<float>(std::sin(angle * Deg));
    const int i = axis % 3, j = (axis + 1) % 3;
    V3 r = v;
    // Both lines read v, not r, because r[i] is already overwritten when r[j] is computed.
    r[i] = c * v[i] - s * v[j];
    r[j] = s * v[i] + c * v[j];
    return r;
}

struct Turn {
    float angle;
    int axis;
};

// Resets the kit's transformation, applies the turns and moves the origin to a world
// anchor: the kit translates in the turned frame, so the anchor goes through the inverse
// turns first.
void place(std::initializer_list<Turn> turns, const V3 &anchor) {
    w::W3dReset();
    for (const Turn &t : turns)
        w::W3dRotate(t.angle, t.axis);
    V3 local = anchor;
    // The inverses run in the same order as the turns: each turn acts in the frame left by the one
    // before it, so the first is undone first. With the single turn -90 about axis 3, the anchor
    // (0, -b, z) becomes (b, 0, z).
    for (const Turn &t : turns)
        local = turned(local, -t.angle, t.axis);
    w::W3dTranslate(local[0], local[1], local[2]);
}

// Revolves the profile in the current transformation, so place() has to run before it.
void rod(float a, float q1, float q3, float e) {
    std::array<float, 20> radius{}, height{};
    Rod_Profile(a, q1, q3, e, radius, height);
    w::W3dRevolve(radius, height, 20, 8);
}

void label(std::initializer_list<Turn> turns, const V3 &anchor, const std::string &text) {
    // An empty legend returns before place(), leaving the transformation as it was.
    if (text.empty())
        return;
    place(turns, anchor);
    w::W3dText(text);
}

} // namespace

// Both angles at 0 give a point on +z. Elevation 45, rotation 0 and r = 12 give about (0, 8.49,
// 8.49).
std::array<float, 3> Position_From_Angles(float elevation, float rotation, float r) {
    const double e = elevation * Deg, a = rotation * Deg;
    return {static_cast<float>(r * std::cos(e) * std::sin(a)), static_cast<float>(r * std::sin(e)),
            static_cast<float>(r * std::cos(e) * std::cos(a))};
}

void Update_Eye_Position() {
    auto &s = Model3D;
    s.eye = Position_From_Angles(s.view_elevation, s.view_rotation, s.view_distance);
}

void Update_Light_Position() {
    auto &s = Model3D;
    s.light = Position_From_Angles(s.light_elevation, s.light_rotation, s.light_distance);
}

std::string Label_Text(float value) {
    return std::string(lkrn_text::trim(rt::write_fmt("(f20.1)", {value})));
}

void Rod_Profile(float a, float q1, float q3, float e, std::array<float, 20> &radius,
                 std::array<float, 20> &height) {
    // Radii and heights pair up by index: 0.005 is the shaft, 0.025 the rim of a ring 0.005 thick.
    // The outline starts and ends at radius 0, on the axis. The rings at a and q1 extend upwards
    // from their height and those at q3 and e downwards, so the end rings stay between a and e.
    radius = {0,      0.025f, 0.025f, 0.005f, 0.005f, 0.025f, 0.025f, 0.005f, 0.005f, 0.025f,
              0.025f, 0.005f, 0.005f, 0.025f, 0.025f, 0.005f, 0.005f, 0.025f, 0.025f, 0};
    height = {a,           a,           a + 0.005f, a + 0.005f, q1,         q1,        q1 + 0.005f,
              q1 + 0.005f, -0.0025f,    -0.0025f,   0.0025f,    0.0025f,    q3,        q3,
              q3 - 0.005f, q3 - 0.005f, e,          e,          e - 0.005f, e - 0.005f};
}

void Build_Model(const Surface_Input &in) {
    auto &s = Model3D;
    const int npt = std::max(in.npt, 0), npr = std::max(in.npr, 0);
    // The product is formed in size_t so that it can't overflow int, then cut to the values z
    // really holds.
    const int n =
        static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(npt) * npr, in.z.size()));
    s.vx.assign(static_cast<std::size_t>(n), 0);
    s.vy.assign(static_cast<std::size_t>(n), 0);
    s.vz.assign(static_cast<std::size_t>(n), 0);
    const float sx = s.scale_x, sy = s.scale_y, sz = s.scale_z;
    // The surface is 2.5 * sy high and starts at -b, so a third of its height lies below the
    // origin and two thirds above.
    const float b = 2.5f * sy / 3;
    float zmin = 0, zmax = 0;
    if (n > 0) {
        const auto [lo, hi] = std::minmax_element(in.z.begin(), in.z.begin() + n);
        zmin = *lo;
        zmax = *hi;
    }
    // A flat grid lies on the base; a single point or profile sits at the box's centre line.
    const bool flat = !(zmax > zmin);
    for (int v = 0; v < n; ++v) {
        // The loop body runs only when n > 0, which implies npt > 0, so neither operation divides
        // by zero.
        const int i = v % npt, j = v / npt;
        // With npt = 5 and sx = 1 the points fall at -1.5, -0.75, 0, 0.75 and 1.5, which are also
        // the ring positions of the x rod.
        s.vx[v] =
            npt > 1 ? static_cast<float>(i) * 3 * sx / static_cast<float>(npt - 1) - 1.5f * sx : 0;
        // With sy = 1 and values from 100 to 300, the value 200 lands at 1.25 - 0.833 = 0.417.
        s.vy[v] = flat ? -b : (in.z[v] - zmin) * 2.5f * sy / (zmax - zmin) - b;
        s.vz[v] = npr > 1 ? static_cast<float>(j) * 2 * sz / static_cast<float>(npr - 1) - sz : 0;
    }
    w::W3dModelNew(3 * n, 9 * n, 30);
    w::W3dReset();
    w::W3dVertices(s.vx, s.vy, s.vz, n);
    w::W3dColour(s.edge_colour);
    w::W3dMaterialN(1);
    // Facets need the complete grid: if z was too short, the corners v + npt could point past the
    // last vertex.
    if (npt >= 2 && npr >= 2 && n == npt * npr)
        for (int j = 1; j < npr; ++j)
            for (int i = 1; i < npt; ++i) {
                // Vertex numbers are 1-based and the first corner is repeated to close the facet.
                // With npt = 4, j = 2 and i = 1 the facet is 5, 6, 10, 9, 5.
                const int v = (j - 1) * npt + i;
                const std::array<int, 5> f{v, v + 1, v + 1 + npt, v + npt, v};
                w::W3dFacet(f, 5, 1);
            }

    const float d = 3 * sx, e = 2 * sz;
    w::W3dMaterialN(6);
    // The turn carries +y to +x, so the rod's heights can be given as x coordinates. It lies at z
    // = 1.1 * sz, just in front of the surface, which ends at sz.
    place({{-90, 3}}, {0, -b, 0.55f * e});
    rod(-1.5f * sx, -0.75f * sx, 0.75f * sx, 1.5f * sx);

    w::W3dTextFont("f", 1);
    if (!in.x.empty()) {
        // The inner three values are interpolated between the first and last x, not looked up, in
        // keeping with vertices spaced evenly by index.
        const float x1 = in.x.front(), span = in.x.back() - in.x.front();
        const std::array<float, 5> values{x1, x1 + span * 0.25f, x1 + span * 0.5f,
                                          x1 + span * 0.75f, in.x.back()};
        const std::array<float, 5> at{-1.5f * sx, -0.75f * sx, 0, 0.75f * sx, 1.5f * sx};
        for (int k = 0; k < 5; ++k)
            label({{-90, 1}}, {at[k], -b, 1.25f * sz}, Label_Text(values[k]));
    }
    label({{-90, 1}}, {0, -b, 1.4f * sz}, std::string(lkrn_text::trim(in.x_legend)));

    // This turn carries +y to +z, so the heights are now depths from -sz to sz.
    place({{90, 1}}, {-0.55f * d, -b, 0});
    rod(-sz, -0.5f * sz, 0.5f * sz, sz);

    w::W3dTextFont("f", 2);
    const int np = std::min<int>(npr, static_cast<int>(in.p.size()));
    if (np >= 1) {
        const bool inner = in.loaded_profiles > 4;
        // Profile npr at the front; the indices are 1-based with integer division.
        const std::array<int, 5> which{np, 3 * np / 4, np / 2, np / 4, 1};
        // With np = 10 the front position gets profile 10, followed by 7, 5, 2 and 1 towards the
        // back.
        const std::array<float, 5> at{sz, 0.5f * sz, 0, -0.5f * sz, -sz};
        for (int k = 0; k < 5; ++k) {
            // With np below 4 the quarter index is 0, and the test keeps it from reading in.p[-1].
            if ((k > 0 && k < 4 && !inner) || which[k] < 1)
                continue;
            label({{-90, 1}}, {-0.56f * d, -b, at[k]}, Label_Text(in.p[which[k] - 1]));
        }
    }
    w::W3dTextFont("f", 1);
    label({{-90, 1}, {-90, 3}}, {-0.7f * d, -b, 0}, std::string(lkrn_text::trim(in.p_legend)));

    w::W3dMaterial(1, s.model_colour);
    w::W3dMaterial(2, 30 + 256 * 212 + 65536 * 192);
    w::W3dMaterial(3, 192);
    w::W3dMaterial(4, 256 * 192);
    w::W3dMaterial(5, 65536 * 192);
    w::W3dMaterial(6, 0);
    // Drops the turns and shift left by the last label.
    w::W3dReset();
}

void Build_Model3D() {
    const auto &g = Profile_Grid;
    Surface_Input in;
    // z, x and p are views of the grid's own storage, so the grid must not be resized while
    // Build_Model runs.
    in.z = g.GridZ;
    in.npt = g.nx;
    in.npr = g.ny;
    in.x = g.GridX;
    in.p = g.GridY;
    in.x_legend = lkrn_text::fit(Plot_State.XLegend, 30);
    in.p_legend = lkrn_text::fit(Plot_State.SurfaceAxisText, 30);
    in.loaded_profiles = Profile_List.nperfiles;
    Build_Model(in);
}

void Smooth_Grid(std::span<float> z, int npt, int npr) {
    // A grid that is empty or shorter than npt * npr is left unchanged.
    if (npt <= 0 || npr <= 0 || z.size() < static_cast<std::size_t>(npt) * npr)
        return;
    for (int j = 0; j < npr; ++j)
        Smooth_5_Points(z.subspan(static_cast<std::size_t>(j) * npt, npt));
    // Values of one point across the profiles lie npt apart in z, so they are gathered into a
    // contiguous buffer, smoothed and written back. This pass works on the result of the first.
    std::vector<float> across(static_cast<std::size_t>(npr));
    for (int i = 0; i < npt; ++i) {
        for (int j = 0; j < npr; ++j)
            across[j] = z[static_cast<std::size_t>(j) * npt + i];
        Smooth_5_Points(across);
        for (int j = 0; j < npr; ++j)
            z[static_cast<std::size_t>(j) * npt + i] = across[j];
    }
}

void Smooth_Model3D_Grid() {
    auto &g = Profile_Grid;
    Smooth_Grid(g.GridZ, g.nx, g.ny);
}

void Render_Model3D() {
    const auto &s = Model3D;
    w::W3dSelectWindow(s.window);
    w::W3dColour(s.edge_colour);
    // Light and eye are sent again at every draw, so moving them needs no rebuild, while the scale
    // factors are built into the vertices.
    w::W3dLight(s.light[0], s.light[1], s.light[2]);
    w::W3dEye(s.eye[0], s.eye[1], s.eye[2]);
    w::W3dRender(s.render_method);
    w::W3dSwapBuffers();
}

// Button 4 moves the eye away and 5 brings it closer, one unit at a time within 2 to 30; other
// buttons leave the distance alone.
float Wheel_Distance(float distance, int button) {
    if (button == 4)
        return std::min(30.0f, distance + 1);
    if (button == 5)
        return std::max(2.0f, distance - 1);
    return distance;
}

void Drag_View(float x, float y, float xrange, float yrange) {
    auto &s = Model3D;
    // A drag over the full width turns the view by 180 degrees; moving left by a quarter of xrange
    // adds 45. last_x and last_y must hold the previous position, or the view jumps.
    if (xrange != 0)
        s.view_rotation += (s.last_x - x) * 180 / xrange;
    while (s.view_rotation > 180)
        s.view_rotation -= 360;
    while (s.view_rotation < -180)
        s.view_rotation += 360;
    if (yrange != 0)
        s.view_elevation += (s.last_y - y) * 180 / yrange;
    // At exactly 90 the cosine is 0 and the rotation no longer affects the eye, so the elevation
    // stops just short of it.
    if (s.view_elevation >= 90)
        s.view_elevation = 89.9f;
    if (s.view_elevation <= -90)
        s.view_elevation = -89.9f;
    s.last_x = x;
    s.last_y = y;
    Update_Eye_Position();
}

float Animated_Rotation(float rotation, float step) {
    // The wrap restarts one step past the opposite end whatever the overshoot: with step 4 both
    // 178 and 180 lead to -176.
    rotation += step;
    if (rotation > 180)
        return step - 180;
    if (rotation < -180)
        return 180 + step;
    return rotation;
}

bool Scale_Factors_Valid(float x, float y, float z) {
    // A NaN fails both comparisons and is refused.
    const auto ok = [](float f) { return f >= 0.2f && f <= 5.0f; };
    return ok(x) && ok(y) && ok(z);
}

std::string W3d_File_Name(const std::string &name) {
    const std::string t(lkrn_text::trim(name));
    // Only a dot of the file's own name starts its extension, not one of a folder.
    const auto slash = t.rfind('/');
    const auto dot = t.rfind('.');
    // "run.1/model" has its last dot before the slash and becomes "run.1/model.w3d", while
    // "data.v2.txt" becomes "data.v2.w3d".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return t + ".w3d";
    return t.substr(0, dot + 1) + "w3d";
}

void Draw_Position_Diagram(int bitmap, float rotation, float elevation) {
    const int model = Model3D.model_colour;
    const int red_dot = 255 + 256 * 50 + 65536 * 50, blue = 65536 * 255;
    // The bitmap is still the selected drawing target on return, so a caller that draws elsewhere
    // next must select its own.
    w::IGrSelect(w::DrawBitmap, bitmap);
    w::IGrArea(0, 0, 1, 1);
    w::IGrUnits(0, 0, 300, 100);
    w::IGrFillPattern(w::FillSolid);
    w::IGrColourN(194 + 256 * 162 + 65536 * 156);
    w::IGrRectangle(0, 0, 300, 100);
    w::IGrFillPattern(w::FillOutline);
    w::IGrColourN(0);
    w::IGrRectangle(0, 0, 150, 100);
    w::IGrRectangle(150, 0, 300, 100);
    w::IGrJoin(75, 5, 75, 95);
    w::IGrJoin(20, 50, 130, 50);
    w::IGrCircle(75, 50, 40);
    w::IGrCharOut(135, 60, "+X");
    w::IGrCharOut(100, 10, "+Z");
    std::array<float, 37> ax{}, ay{};
    // 37 points 5 degrees apart run from 270 to 450, the right half of the circle, because
    // elevation only spans -90 to 90.
    for (int k = 0; k < 37; ++k) {
        const double a = (270 + 5.0 * k) * Deg;
        ax[k] = static_cast<float>(225 + 40 * std::cos(a));
        ay[k] = static_cast<float>(50 + 40 * std::sin(a));
    }
    w::IGrPolyLine(ax, ay, 37);
    w::IGrCharOut(205, 90, "+Y");
    w::IGrCharOut(205, 10, "-Y");
    for (float cx : {75.0f, 225.0f}) {
        w::IGrFillPattern(w::FillSolid);
        w::IGrColourN(model);
        w::IGrRectangle(cx - 6, 46, cx + 6, 54);
        w::IGrFillPattern(w::FillOutline);
        w::IGrColourN(blue);
        w::IGrRectangle(cx - 6, 46, cx + 6, 54);
    }
    // Rotation 0 puts the dot at (75, 10), on the +Z side, and 90 puts it at (115, 50), towards
    // +X.
    const float rx = 75 + 40 * static_cast<float>(std::sin(rotation * Deg)),
                ry = 50 - 40 * static_cast<float>(std::cos(rotation * Deg));
    // Elevation 0 gives (265, 50) and 90 gives (225, 90), level with the +Y label.
    const float ex = 225 + 40 * static_cast<float>(std::cos(elevation * Deg)),
                ey = 50 + 40 * static_cast<float>(std::sin(elevation * Deg));
    for (const auto &[px, py] : {std::pair{rx, ry}, std::pair{ex, ey}}) {
        w::IGrFillPattern(w::FillSolid);
        w::IGrColourN(red_dot);
        w::IGrCircle(px, py, 5);
        w::IGrFillPattern(w::FillOutline);
        w::IGrColourN(blue);
        w::IGrCircle(px, py, 5);
    }
}

} // namespace lkrn_plotter::vuviz_3dmodel
