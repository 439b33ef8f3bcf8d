// The pointer over the map view: the read-out of coordinates and density, the dragging of
// the 3D views, the status line of the section, and the isosurface mode.
#include <algorithm>
#include <cmath>
#include <string>

#include "gui-kit/winteracter.h"
#include "library/foundation/dense_matrix.h"
#include "library/maps/maps.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "tools/denscope/denscope.h"
#include "tools/denscope/denscope_map.h"
#include "tools/denscope/map_view.h"

namespace lkrn_denscope {

namespace w = lkrn_winteracter;
namespace rt = lkrn_runtime;
namespace tx = lkrn_text;

namespace {

// The coordinate of layer k along x, y or z (0, 1, 2).
float layer_coordinate(int axis) {
    // Layers count from 1, so layer 1 lies exactly at the lower limit. With a lower limit of 0.0
    // and a step of 0.02, layer 6 is at 0.0 + 5 * 0.02 = 0.10.
    const Density_Map_Type &m = density_map();
    const std::array<const std::array<float, 2> *, 3> lims{&m.xlim, &m.ylim, &m.zlim};
    return (*lims[static_cast<std::size_t>(axis)])[0] +
           static_cast<float>(map_view().layer[static_cast<std::size_t>(axis)] - 1) *
               m.step[static_cast<std::size_t>(axis)];
}

// The fixed field widths keep the numbers at the same columns of the status bar while the pointer
// moves. The arguments are in X, Y, Z order whatever the view, so callers have to sort their
// in-plane and depth values first.
std::string read_out(float x, float y, float z, float density) {
    return tx::fit(rt::write_fmt("(a,f7.3,3x,a,f7.3,3x,a,f7.3,3x,a,f9.3)",
                                 {"X:", x, "Y:", y, "Z:", z, "Density:", density}),
                   80);
}

// A signed term of the plane equation, written right after the text so far.
void term(std::string &text, float value, std::string_view fmt) {
    // A negative value brings its own minus sign, so a sign is added only for zero and above: 0.5
    // with "(f10.3)" becomes "+" and a padded 0.500, while -0.5 is just the padded -0.500.
    text = tx::trimmed_right(text);
    if (value >= 0.0f)
        text += "+ ";
    text += rt::write_fmt(fmt, {value});
}

// Turns the stored coordinates themselves, so successive drags add up without the surface being
// computed again. The iso points already have iso_centre subtracted, which makes this a turn about
// that centre.
void apply_rotation(const Mat3 &r) {
    Map_View_State &v = map_view();
    if (v.molecule_loaded)
        for (Molecule_Entry &e : v.molecule)
            e.cart = r * e.cart;
    for (int k = 0; k < v.iso_count; ++k) {
        // The fourth value is the polygon code that the drawing reads to split the points into
        // groups. It has to pass through the rotation unchanged.
        auto &p = v.iso_points[static_cast<std::size_t>(k)];
        const Vec3 q = r * Vec3{p[0], p[1], p[2]};
        p = {q[0], q[1], q[2], p[3]};
    }
    // The new turn goes on the left because it acts on points that the earlier turns have already
    // moved. In the other order the matrix would no longer agree with the stored points.
    v.iso_rotation = r * v.iso_rotation;
}

// The library puts each vertex at the middle of the grid edge that the surface crosses;
// moved along that edge to where the level lies, the vertex is on the surface drawn.
Vec3 on_level(Vec3 f, float level) {
    // The vertex comes in and goes out in fractional coordinates; in between it is scaled to grid
    // units, where a mid-edge vertex has one coordinate near a half and two near whole numbers.
    // The axis lying more than 0.25 from a whole number is the crossed edge. For (12.5, 7.0, 3.0)
    // that is axis 0.
    const Density_Map_Type &m = density_map();
    std::array<float, 3> g{};
    int edge = -1;
    for (std::size_t k = 0; k < 3; ++k) {
        g[k] = f[k] * static_cast<float>(m.ngrid[k]);
        if (std::fabs(g[k] - std::round(g[k])) > 0.25f)
            edge = static_cast<int>(k);
    }
    // A vertex close to a grid point on all three axes has no edge to slide along and stays where
    // it is.
    if (edge < 0)
        return f;
    // The map repeats from cell to cell, so indices outside it are folded back. The remainder of a
    // negative int is negative in C++, hence the added n: with n = 48, -1 gives 47 and 48 gives 0.
    const auto wrap = [&](int i, std::size_t k) {
        const int n = m.ngrid[k];
        return ((i % n) + n) % n;
    };
    std::array<int, 3> a{}, b{};
    for (std::size_t k = 0; k < 3; ++k) {
        // Along the edge the lower end is wanted, so floor; across it the coordinate is a whole
        // number apart from rounding error, so round.
        const int i = static_cast<int>(k == static_cast<std::size_t>(edge) ? std::floor(g[k])
                                                                           : std::round(g[k]));
        a[k] = wrap(i, k);
        b[k] = wrap(k == static_cast<std::size_t>(edge) ? i + 1 : i, k);
    }
    const auto rho = [&](const std::array<int, 3> &p) {
        // The density is one flat array with x running fastest, then y, then z.
        return m.rho[static_cast<std::size_t>(p[0]) +
                     static_cast<std::size_t>(m.ngrid[0]) *
                         (static_cast<std::size_t>(p[1]) +
                          static_cast<std::size_t>(m.ngrid[1]) * static_cast<std::size_t>(p[2]))];
    };
    const float v0 = rho(a), v1 = rho(b);
    // Equal end values would divide by zero below. A positive product means that both ends are on
    // the same side of the level, so the edge has no crossing to move to.
    if (v0 == v1 || (v0 - level) * (v1 - level) > 0.0f)
        return f;
    const std::size_t e = static_cast<std::size_t>(edge);
    // The vertex starts at the middle, so the shift is the crossing's share of the edge minus 0.5.
    // With v0 = 1, v1 = 3 and level 1.5 the share is 0.25, which moves the vertex back by a
    // quarter of a grid step.
    f[e] += ((level - v0) / (v1 - v0) - 0.5f) / static_cast<float>(m.ngrid[e]);
    return f;
}

} // namespace

std::string Section_Status_Text() {
    const Map_View_State &v = map_view();
    const Density_Map_Type &m = density_map();
    std::string text;
    static constexpr std::array<char, 3> Name{'X', 'Y', 'Z'};
    // The axis the section is stacked along: z for view 1, x for view 2, y for view 3.
    // Pointer_Read_Out, depth_step and simulation use the same assignment, so a change here has to
    // be made there too.
    const int d = v.view_axis == 1 ? 2 : v.view_axis == 2 ? 0 : 1;
    if (!v.general_plane) {
        const std::string axis(1, Name[static_cast<std::size_t>(d)]);
        if (v.add_layers)
            text = rt::write_fmt("(a,10x,f7.4,a,f7.4)",
                                 {" Add Layers " + axis + " ", v.add_raw[0], " <->", v.add_raw[1]});
        else
            text = rt::write_fmt("(a,i3,a,i3,10x,a,f7.4)",
                                 {" Layer " + axis + ": ", v.layer[static_cast<std::size_t>(d)],
                                  "/", m.ngrid[static_cast<std::size_t>(d)] + 1, " " + axis + ": ",
                                  layer_coordinate(d)});
    } else if (!v.add_layers) {
        const Vec3 &n = v.plane_normal;
        // One corner of the drawn plane, turned back from view axes, fixes the constant of the
        // equation, because n.p + dd = 0 holds for any point of the plane. For n = (0, 0, 1) and a
        // corner with z = 2.5, dd is -2.5.
        const Vec3 p = Rotate_From_View({v.plane_limits[0], v.plane_limits[2], v.plane_depth});
        const float dd = -(n[0] * p[0] + n[1] * p[1] + n[2] * p[2]);
        text = "Plane " + rt::write_fmt("(f10.3)", {n[0]});
        text = tx::trimmed_right(text) + "X";
        term(text, n[1], "(f10.3)");
        text = tx::trimmed_right(text) + "Y";
        term(text, n[2], "(f10.3)");
        text = tx::trimmed_right(text) + "Z";
        term(text, dd, "(f12.3)");
        text = tx::trimmed_right(text) + " = 0";
    }
    return tx::trimmed_right(tx::fit(text, 100));
}

void Show_Section_Status() {
    w::WindowOutStatusBar(1, Section_Status_Text());
}

// Takes a position in the units of the drawn section, not pixels. It returns true when a density
// was shown and false when the section's own status line was put back. The bounds below allow 1e-4
// so that rounding does not push a point on the border outside.
bool Pointer_Read_Out(float h, float vv) {
    const Map_View_State &v = map_view();
    const Density_Map_Type &m = density_map();
    if (v.general_plane) {
        const auto &l = v.plane_limits;
        // plane_limits is ordered left, right, bottom, top.
        if (h >= l[0] && h <= l[1] && vv >= l[2] && vv <= l[3]) {
            const float density = Section_Value_At(h, vv);
            const Vec3 f = Cart_To_Fract(Rotate_From_View({h, vv, v.plane_depth}));
            w::WindowOutStatusBar(1, read_out(f[0], f[1], f[2], density));
            return true;
        }
        Show_Section_Status();
        return false;
    }
    const int view = v.view_axis;
    // The axes go round in a cycle: across, up and depth are x, y, z for view 1, y, z, x for view
    // 2 and z, x, y for view 3.
    const int hx = view == 1 ? 0 : view == 2 ? 1 : 2;
    const int wx = (hx + 1) % 3, d = (hx + 2) % 3;
    float p = h, q = vv;
    // An oblique section is drawn in Cartesian units, while the bounds and the read-out are
    // fractional. The point therefore needs its Cartesian depth before it can be converted back.
    if (m.oblique[static_cast<std::size_t>(view - 1)] == 1) {
        Vec3 f{};
        f[static_cast<std::size_t>(d)] =
            v.sect_min[2] +
            static_cast<float>(v.layer[static_cast<std::size_t>(d)] - 1) * v.sect_step[2];
        // The depth is taken from the layer's fractional coordinate with both in-plane fractions
        // left at zero.
        const float constant = Fract_To_Cart(f)[static_cast<std::size_t>(d)];
        Vec3 c{};
        c[static_cast<std::size_t>(hx)] = h;
        c[static_cast<std::size_t>(wx)] = vv;
        c[static_cast<std::size_t>(d)] = constant;
        const Vec3 g = Cart_To_Fract(c);
        p = g[static_cast<std::size_t>(hx)];
        q = g[static_cast<std::size_t>(wx)];
    }
    // The read-out of a point beyond the drawn grid is the section's line.
    if (p < v.sect_min[0] - 1e-4f || p > v.sect_max[0] + 1e-4f || q < v.sect_min[1] - 1e-4f ||
        q > v.sect_max[1] + 1e-4f || !Section_Holds(h, vv)) {
        Show_Section_Status();
        return false;
    }
    const float density = Section_Value_At(h, vv);
    const float depth = layer_coordinate(d);
    // Puts the values back into X, Y, Z order. In view 2, for instance, p is y, q is z and the
    // depth is x.
    std::string text = view == 1   ? read_out(p, q, depth, density)
                       : view == 2 ? read_out(depth, p, q, density)
                                   : read_out(q, depth, p, density);
    w::WindowOutStatusBar(1, text);
    return true;
}

// Takes window pixels. The plot mode decides what a move means: a read-out in modes 1 and 2,
// turning and tilting in mode 3, rotating the surface in mode 4.
void Pointer_Event(int x, int y) {
    Map_View_State &v = map_view();
    if (v.plot_mode == 1 || v.plot_mode == 2) {
        if (!v.pointer_mode)
            return;
        const auto &pa = v.plot_area;
        const float fx = static_cast<float>(x) / static_cast<float>(std::max(v.bitmap_width, 1));
        // Window rows count downwards but graphics units upwards, hence the flip. The lower bound
        // of 1 on the bitmap size prevents a division by zero.
        const float fy =
            1.0f - static_cast<float>(y) / static_cast<float>(std::max(v.bitmap_height, 1));
        // User limits as left, bottom, right, top, to match the order of plot_area. They have to
        // be the limits the section was drawn with, which differ for a general plane, an oblique
        // cell and a plain section.
        std::array<float, 4> u;
        if (v.general_plane)
            u = {v.plane_limits[0], v.plane_limits[2], v.plane_limits[1], v.plane_limits[3]};
        else if (density_map().oblique[static_cast<std::size_t>(v.view_axis - 1)] == 1)
            u = {v.cart_min[0], v.cart_min[1], v.cart_max[0], v.cart_max[1]};
        else
            u = {v.sect_min[0], v.sect_min[1], v.sect_max[0], v.sect_max[1]};
        // An empty plot area would make the divisions below meaningless.
        if (pa[2] <= pa[0] || pa[3] <= pa[1])
            return;
        // A linear map from plot area to user units. With the area from 0.1 to 0.9 and limits 0 to
        // 2, fx = 0.3 is a quarter of the way across and gives h = 0.5.
        const float h = u[0] + (fx - pa[0]) / (pa[2] - pa[0]) * (u[2] - u[0]);
        const float vv = u[1] + (fy - pa[1]) / (pa[3] - pa[1]) * (u[3] - u[1]);
        Pointer_Read_Out(h, vv);
        return;
    }
    if (v.plot_mode == 3) {
        // The position is stored before the button test, so that moves without a button also keep
        // it current.
        const int last_x = v.mouse_x, last_y = v.mouse_y;
        v.mouse_x = x;
        v.mouse_y = y;
        if (v.mouse_button != 1)
            return;
        // Steps go by the direction of the move and not its length: 1 degree of turn and 0.75 of
        // tilt per message, with the tilt held between 0 and 45.
        v.view_rotation = std::fmod(v.view_rotation + (x > last_x ? 1.0f : -1.0f), 360.0f);
        v.view_tilt =
            y > last_y ? std::min(v.view_tilt + 0.75f, 45.0f) : std::max(v.view_tilt - 0.75f, 0.0f);
        Draw_Contour_Section();
        return;
    }
    if (v.plot_mode == 4) {
        const float dh = static_cast<float>(x - v.mouse_x), dv = static_cast<float>(y - v.mouse_y);
        // The angle grows with the pixels moved and shrinks with the width shown: 2 pixels over a
        // width of 30 give 2 * 45 / 30 = 3. The lower bound avoids a division by zero.
        const float width = std::max(std::fabs(v.cart_max[0] - v.cart_min[0]), 1e-6f);
        const float height = std::max(std::fabs(v.cart_max[1] - v.cart_min[1]), 1e-6f);
        const float ah = dh * 45.0f / width, av = dv * 45.0f / height;
        Mat3 r;
        // Just the matrix is wanted from these calls, so the vector passed in is empty. The two
        // turns are applied one after the other, and each is added to iso_rotation.
        if (v.mouse_button == 1) {
            if (dh != 0.0f) {
                Rotate_About_Y({}, ah, &r);
                apply_rotation(r);
            }
            if (dv != 0.0f) {
                Rotate_About_X({}, av, &r);
                apply_rotation(r);
            }
        } else if (v.mouse_button == 3) {
            Rotate_About_Z({}, -ah, &r);
            apply_rotation(r);
            if (dv != 0.0f && v.molecule_loaded)
                for (Molecule_Entry &e : v.molecule)
                    e.cart *= dv > 0.0f ? 1.05f : 0.95f;
        }
        // Stored last, because dh and dv above are differences from the previous position.
        v.mouse_x = x;
        v.mouse_y = y;
        Draw_Isosurface_View();
    }
}

void Compute_Isosurface(bool in_box) {
    Map_View_State &v = map_view();
    const Density_Map_Type &m = density_map();
    // iso_level counts standard deviations above the mean. With iso_level 2, sigma 0.3 and mean
    // 0.1 the surface is at density 0.7.
    const float level = v.iso_level * m.rho_sigma + m.rho_mean;
    // One column per vertex: rows 0 to 2 are fractional coordinates and row 3 is the polygon code.
    lkrn_dense_matrix::Dense_Matrix<float> points(4, static_cast<std::size_t>(Max_Iso_Points));
    std::array<int, 1> count{};
    const std::array<float, 1> levels{level};
    // Without a map the count stays 0, and the steps below then leave an empty surface.
    if (!m.rho.empty())
        lkrn_maps::Calculate_Map_Contour(m.rho, m.ngrid, 1, levels, "TT", count, points,
                                         in_box ? std::optional<std::array<float, 6>>(v.iso_box)
                                                : std::nullopt);
    // Keeps the reads below within the columns of the buffer.
    v.iso_count = std::min(count[0], Max_Iso_Points);
    v.iso_points.assign(static_cast<std::size_t>(v.iso_count), {});
    for (int k = 0; k < v.iso_count; ++k) {
        const std::size_t c = static_cast<std::size_t>(k);
        const Vec3 cart =
            Fract_To_Cart(on_level({points(0, c), points(1, c), points(2, c)}, level));
        v.iso_points[c] = {cart[0], cart[1], cart[2], points(3, c)};
    }
    // Without a molecule the surface is centred on the mean of its vertices, or on the origin when
    // it has none. With a molecule iso_centre keeps its value, so surface and atoms share one
    // origin.
    if (!v.molecule_loaded) {
        Vec3 mean{};
        for (const auto &p : v.iso_points)
            mean += Vec3{p[0], p[1], p[2]};
        if (v.iso_count > 0)
            mean *= 1.0f / static_cast<float>(v.iso_count);
        v.iso_centre = mean;
    }
    for (auto &p : v.iso_points)
        for (std::size_t k = 0; k < 3; ++k)
            p[k] -= v.iso_centre[k];
    // The picture limits are the extent of the points plus a fifth on either side: -5 to 5 becomes
    // -7 to 7. A box or a molecule leaves the existing limits alone.
    if (v.iso_count > 0 && !v.iso_box_set && !v.molecule_loaded) {
        std::array<float, 2> lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
        for (const auto &p : v.iso_points)
            for (std::size_t k = 0; k < 2; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
        for (std::size_t k = 0; k < 2; ++k) {
            const float r = hi[k] - lo[k];
            v.cart_min[k] = lo[k] - 0.2f * r;
            v.cart_max[k] = hi[k] + 0.2f * r;
        }
    }
}

// Does nothing when mode 4 is already set, so a caller that wants the surface built has to set
// another mode first, as Open_Map_View does.
void Enter_Isosurface_Mode() {
    Map_View_State &v = map_view();
    if (v.plot_mode == 4)
        return;
    v.plot_mode = 4;
    for (int c : {Cmd_Contour_2D, Cmd_Fill_2D, Cmd_Contour_3D})
        w::WMenuSetState(c, w::ItemChecked, 0);
    w::WMenuSetState(Cmd_Isosurface, w::ItemChecked, 1);
    // These commands act on a flat section. switch_mode turns them on again on leaving, so the two
    // lists have to stay in step.
    for (int c :
         {Cmd_Next_View, Cmd_Layer_Up, Cmd_Layer_Down, Cmd_Add_Layers, Cmd_Simulation, Cmd_Pointer,
          Cmd_Show_Atoms, Cmd_Ascii_Section, Cmd_Legend, Cmd_Plane, Cmd_Foreground})
        w::WMenuSetState(c, w::ItemEnabled, 0);
    w::WindowOutStatusBar(1, "");
    // Has to come before Compute_Isosurface, which looks at molecule_loaded to choose the centre
    // and the limits.
    Read_Enl_File();
    Compute_Isosurface(false);
    v.iso_ready = true;
    // The points have just been computed and are not turned yet, so the accumulated rotation
    // starts again from identity.
    v.iso_rotation = Mat3::identity();
    // Dragging needs the moves, and the button release that ends it.
    w::WMessageEnable(w::MouseMove, 1);
    w::WMessageEnable(w::MouseButUp, 1);
    Draw_Isosurface_View();
}

} // namespace lkrn_denscope
