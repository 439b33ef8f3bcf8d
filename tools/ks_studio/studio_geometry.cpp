// Cell, display box, scene space group, cell frame and axes, and the view quaternions.
#include "tools/ks_studio/studio_scene.h"

#include <algorithm>
#include <cmath>

#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"

namespace lkrn_studio_draw {

namespace {
// Fallback that Draw returns while no drawing is installed. Being static, it keeps its name
// counter, so names it hands out at different times do not overlap.
Null_Drawing null_drawing;
// Borrowed pointer, not deleted here. Whoever installs a drawing must keep it alive until another
// one, or nullptr, is installed.
Drawing *installed = nullptr;
} // namespace

Drawing &Draw() {
    return installed ? *installed : null_drawing;
}
void Install_Drawing(Drawing *drawing) {
    installed = drawing;
}

} // namespace lkrn_studio_draw

namespace lkrn_studio_scene {

using lkrn_studio_draw::Draw;
namespace cs = lkrn_crystallographic_symmetry;

std::string Fit_Text(std::string_view s, std::size_t width) {
    return lkrn_text::fit(s, width);
}

// Ends a non-empty word with a blank: "Fe" becomes "Fe ", while "C " and the empty string come
// back unchanged.
std::string Saved_Word(std::string_view fitted) {
    std::string w(fitted);
    if (!w.empty() && w.back() != ' ')
        w += ' ';
    return w;
}

namespace {

// Needs Scene_Box to be set, and must run after the cell matrix is filled, because the centre goes
// through Frac_To_Cart. The size is the longest box side along the cell edges: with edges 4, 5, 10
// and a box of 2 x 1 x 1 cells it is max(8, 5, 10) = 10.
void update_centre_and_size() {
    const Scene_Box_Type &b = *Studio.Scene_Box;
    const Vec3 m{(b.xmin + b.xmax) / 2, (b.ymin + b.ymax) / 2, (b.zmin + b.zmax) / 2};
    Studio.Scene_Centre = Frac_To_Cart(m);
    const float dx = b.xmax - b.xmin, dy = b.ymax - b.ymin, dz = b.zmax - b.zmin;
    if (Studio.Scene_Cell) {
        const Vec3 &c = Studio.Scene_Cell->cell;
        Studio.Scene_Size = std::max({dx * c[0], dy * c[1], dz * c[2]});
    } else {
        Studio.Scene_Size = std::max({dx, dy, dz});
    }
}

// Matrix times column vector, so the columns of m are the images of the unit vectors.
// Set_Scene_Cell relies on this when it fills M and N column by column.
Vec3 times(const Mat3 &m, const Vec3 &v) {
    Vec3 r{};
    for (int i = 0; i < 3; ++i)
        r[i] = m(i, 0) * v[0] + m(i, 1) * v[1] + m(i, 2) * v[2];
    return r;
}

void compile_cell_list() {
    const Scene_Cell_Type &c = *Studio.Scene_Cell;
    const Vec3 O{0, 0, 0}, A{1, 0, 0}, B{0, 1, 0}, C{0, 0, 1}, AB{1, 1, 0}, AC{1, 0, 1},
        BC{0, 1, 1}, ABC{1, 1, 1};
    // Twelve cell edges as pairs of end points, because lines() joins points two by two. A point
    // added or dropped singly would shift the pairs after it.
    const std::array<Vec3, 24> ends = {O, A,  O, B,  O, C,  A,  AB,  A,  AC,  B,  AB,
                                       B, BC, C, AC, C, BC, AB, ABC, AC, ABC, BC, ABC};
    std::array<Vec3, 24> cart{};
    for (std::size_t i = 0; i < ends.size(); ++i)
        cart[i] = times(c.M, ends[i]);
    auto &d = Draw();
    d.new_list(c.display_list);
    d.lines(cart);
    d.end_list();
}

void compile_axes_list() {
    const Scene_Cell_Type &c = *Studio.Scene_Cell;
    const Scene_Axes_Type &ax = *Studio.Scene_Axes;
    // The arrow shape is built once and then shared by the three axes and by later recompilations.
    // Its name is stored before the hook runs, so the hook can find the list it has to fill.
    if (!Studio.Axis_Arrow_List) {
        Studio.Axis_Arrow_List = Draw().gen_lists(1);
        if (Studio.Hooks.build_axis_arrow_list)
            Studio.Hooks.build_axis_arrow_list();
    }
    const std::array<Colour, 3> colours = {Colour{1, 0, 0, 1}, Colour{0, 1, 0, 1},
                                           Colour{0, 0, 1, 1}};
    auto &d = Draw();
    d.new_list(ax.display_list);
    for (int i = 0; i < 3; ++i) {
        Vec3 e{};
        e[i] = ax.length;
        // The columns of N are unit vectors along the cell edges, so v points along axis i with
        // length ax.length, whatever the cell dimensions are.
        const Vec3 v = times(c.N, e);
        const Vec3 dir = Direction_Angles(v);
        d.push();
        d.rotate(dir[1], 0, 0, 1);
        d.rotate(-dir[2], 0, 1, 0);
        // With OpenGL matrices the last call acts on the shape first: the arrow is shifted by 0.5
        // along x, stretched, tilted and finally turned. As the shift comes before the stretch it
        // grows with it; at dir[0] = 2 the arrow moves by 1.
        d.scale(dir[0], 0.7f, 0.7f);
        d.translate(0.5f, 0, 0);
        d.material(colours[i]);
        d.call_list(*Studio.Axis_Arrow_List);
        d.pop();
        d.push();
        d.translate(e[0], e[1], e[2]);
        d.colour(colours[i]);
        if (i > 0) {
            d.rotate(dir[1], 0, 0, 1);
            d.rotate(-dir[2], 0, 1, 0);
        }
        d.scale(1.5f, 1.5f, 1.5f);
        d.letter(static_cast<char>('a' + i));
        d.pop();
    }
    d.end_list();
}

} // namespace

void Set_Scene_Box(float xmin, float xmax, float ymin, float ymax, float zmin, float zmax) {
    Studio.Scene_Box = Scene_Box_Type{xmin, xmax, ymin, ymax, zmin, zmax};
    Studio.Box_Changed = true;
    update_centre_and_size();
}

void Reset_Scene_Box() {
    Studio.Scene_Box = Scene_Box_Type{};
    update_centre_and_size();
}

void Set_Scene_Cell(const Vec3 &lengths, const Vec3 &angles) {
    // The box must exist before update_centre_and_size reads it at the end. A cell refused below
    // therefore still leaves a default box behind, and the previous cell stays untouched.
    if (!Studio.Scene_Box)
        Reset_Scene_Box();
    for (int i = 0; i < 3; ++i)
        if (lengths[i] <= 0 || angles[i] <= 0)
            return;
    constexpr float to_rad = 0.017453292f;
    const float ca = std::cos(angles[0] * to_rad), cb = std::cos(angles[1] * to_rad),
                cg = std::cos(angles[2] * to_rad), sg = std::sin(angles[2] * to_rad);
    // Angles that close no cell would give a NaN volume: refused like a zero angle.
    const float q = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
    // q is the squared volume of a cell with unit edges: 1 for three right angles, about -0.68 for
    // 60, 60, 150, which is refused. Written as a negated comparison, the test also catches NaN.
    // The sg test protects the divisions by sg below.
    if (!(q > 0) || sg == 0)
        return;
    // List names are taken once, for cell and axes together. Later calls recompile into the same
    // names, and line settings already made on the cell survive.
    if (!Studio.Scene_Cell) {
        Studio.Scene_Cell = Scene_Cell_Type{};
        Studio.Scene_Cell->display_list = Draw().gen_lists(1);
        Studio.Scene_Axes = Scene_Axes_Type{};
        Studio.Scene_Axes->display_list = Draw().gen_lists(1);
    }
    Scene_Cell_Type &c = *Studio.Scene_Cell;
    c.cell = lengths;
    c.angles = angles;
    const float a = lengths[0], b = lengths[1], cc = lengths[2];
    c.volume = a * b * cc * std::sqrt(q);
    // Columns of M are the cell edges in Cartesian axes: a along x, b in the xy plane, c
    // completing the cell, its z being the height above the ab plane. For a = b = 4 and gamma 120,
    // b becomes (-2, 3.464, 0).
    c.M.set_col(0, {a, 0, 0});
    c.M.set_col(1, {b * cg, b * sg, 0});
    c.M.set_col(2, {cc * cb, cc * (ca - cb * cg) / sg, c.volume / (a * b * sg)});
    // The same three directions divided by their edge lengths, so that the axes can be drawn at a
    // chosen length.
    c.N.set_col(0, {1, 0, 0});
    c.N.set_col(1, {cg, sg, 0});
    c.N.set_col(2, {cb, (ca - cb * cg) / sg, c.volume / (a * b * cc * sg)});
    compile_cell_list();
    Studio.Cell_Changed = true;
    compile_axes_list();
    update_centre_and_size();
}

void Set_Scene_Space_Group(std::string_view symbol, const std::vector<std::string> *texts,
                           std::optional<int> count, bool fixed) {
    Space_Group_Type g;
    // The error flag is tested after the call, so one left over from earlier work has to be
    // cleared first.
    cs::init_err_symm();
    if (texts && count) {
        cs::Set_SpaceGroup(symbol, g, texts, count, fixed ? "FIX" : "GEN");
    } else {
        cs::Set_SpaceGroup(symbol, g);
    }
    Studio.Scene_Generators.clear();
    if (cs::ERR_Symm) {
        // The library's message stays for the caller.
        const std::string mess = cs::ERR_Symm_Mess;
        // A refused symbol leaves the scene with a valid P 1 group and no generators, yet ERR_Symm
        // stays raised, so callers must test it. Flag and message are put back after the second
        // Set_SpaceGroup call, whatever that call did to them.
        g = Space_Group_Type{};
        cs::Set_SpaceGroup("P 1", g);
        cs::ERR_Symm = true;
        cs::ERR_Symm_Mess = mess;
    } else if (texts && count) {
        // The count may exceed the texts given or be negative; the iterators below must stay
        // within the list.
        const int n = std::clamp(*count, 0, static_cast<int>(texts->size()));
        Studio.Scene_Generators.assign(texts->begin(), texts->begin() + n);
    }
    Studio.Scene_Space_Group = std::move(g);
    Studio.Symmetry_Changed = true;
}

void Reset_Scene_Space_Group() {
    Set_Scene_Space_Group("P 1");
}

// Until a cell is set, fractions serve as Cartesian coordinates.
Vec3 Frac_To_Cart(const Vec3 &p) {
    if (!Studio.Scene_Cell)
        return p;
    return times(Studio.Scene_Cell->M, p);
}

std::vector<Vec3> Frac_To_Cart_Array(const std::vector<Vec3> &points) {
    std::vector<Vec3> out;
    out.reserve(points.size());
    for (const Vec3 &p : points)
        out.push_back(Frac_To_Cart(p));
    return out;
}

bool Inside_Box(const Vec3 &p) {
    if (!Studio.Scene_Box)
        Reset_Scene_Box();
    const Scene_Box_Type &b = *Studio.Scene_Box;
    // An image on a cell face is stored raised to 0.0001, so its copy on the opposite face
    // lies 0.0001 beyond a box ending on that face (BOX 0 1 ...): the bounds take that raise,
    // and the rounding of a translated float, as inside.
    constexpr float slack = 0.0002f;
    // With a box from 0 to 1, a coordinate of 1.0001 is inside and 1.001 is outside.
    auto within = [](float v, float lo, float hi) { return lo - slack <= v && v <= hi + slack; };
    return within(p[0], b.xmin, b.xmax) && within(p[1], b.ymin, b.ymax) &&
           within(p[2], b.zmin, b.zmax);
}

void Draw_Cell() {
    if (!Studio.Scene_Cell || Studio.Scene_Cell->nodisplay)
        return;
    const Scene_Cell_Type &c = *Studio.Scene_Cell;
    auto &d = Draw();
    d.lighting(false);
    d.line_width(c.line_width);
    d.colour(c.colour);
    // Repeats the one compiled cell over the box, with limits truncated to integers: 0 to 2 along
    // x gives i = 0 and 1, while 0 to 0.5 gives no copy.
    if (c.multiple) {
        if (!Studio.Scene_Box)
            Reset_Scene_Box();
        const Scene_Box_Type &b = *Studio.Scene_Box;
        auto lo = [](float v) { return static_cast<int>(v); };
        for (int i = lo(b.xmin); i <= lo(b.xmax) - 1; ++i)
            for (int j = lo(b.ymin); j <= lo(b.ymax) - 1; ++j)
                for (int k = lo(b.zmin); k <= lo(b.zmax) - 1; ++k) {
                    const Vec3 t = times(c.M, Vec3{static_cast<float>(i), static_cast<float>(j),
                                                   static_cast<float>(k)});
                    d.push();
                    d.translate(t[0], t[1], t[2]);
                    d.call_list(c.display_list);
                    d.pop();
                }
    } else {
        d.call_list(c.display_list);
    }
    // Lighting was switched off so that the lines show their plain colour; what is drawn next
    // expects it on.
    d.lighting(true);
}

void Draw_Axes() {
    if (!Studio.Scene_Axes || Studio.Scene_Axes->hide)
        return;
    // The origin is held in cell fractions and converted at each drawing, so moving it needs no
    // recompilation of the list.
    const Vec3 o = Frac_To_Cart(Studio.Scene_Axes->origin);
    auto &d = Draw();
    d.push();
    d.translate(o[0], o[1], o[2]);
    d.call_list(Studio.Scene_Axes->display_list);
    d.pop();
}

// ---------------------------------------------------------------- quaternions

Quaternion Quaternion_Product(const Quaternion &a, const Quaternion &b) {
    // Quaternions keep the scalar part first. The order of the factors matters: the product a b
    // turns by b first and then by a.
    const Vec3 va{a[1], a[2], a[3]}, vb{b[1], b[2], b[3]};
    const float dot = va[0] * vb[0] + va[1] * vb[1] + va[2] * vb[2];
    const Vec3 cr{va[1] * vb[2] - va[2] * vb[1], va[2] * vb[0] - va[0] * vb[2],
                  va[0] * vb[1] - va[1] * vb[0]};
    Quaternion r{a[0] * b[0] - dot, 0, 0, 0};
    for (int i = 0; i < 3; ++i)
        r[i + 1] = a[0] * vb[i] + b[0] * va[i] + cr[i];
    return r;
}

Quaternion Quaternion_From_Axis_Angle(float angle, const Vec3 &axis) {
    const float n = Vector_Length(axis);
    // An axis without length gives the identity instead of a division by zero. Other axes need not
    // be normalised: 90 degrees about (0, 0, 2) gives (0.7071, 0, 0, 0.7071).
    if (n < 1e-8f)
        return {1, 0, 0, 0};
    const float s = lkrn_math_general::sind_sp(angle / 2) / n;
    return {lkrn_math_general::cosd_sp(angle / 2), s * axis[0], s * axis[1], s * axis[2]};
}

void Quaternion_To_Axis_Angle(const Quaternion &q, float &angle, Vec3 &axis) {
    // Rounding can push the scalar part slightly past 1, where the arc cosine is undefined.
    angle = 2 * lkrn_math_general::acosd_sp(std::clamp(q[0], -1.0f, 1.0f));
    const float s = lkrn_math_general::sind_sp(angle / 2);
    axis = {q[1], q[2], q[3]};
    // Near a zero turn the axis is undetermined, so the vector part is returned undivided.
    if (std::abs(s) > 1e-10f)
        for (auto &x : axis)
            x /= s;
}

// Expects a unit quaternion; another length would add scaling. The result is stored column by
// column as OpenGL reads it: 90 degrees about z puts 1 into m[1], which takes x to y.
std::array<float, 16> Quaternion_To_Matrix(const Quaternion &q) {
    const float w = q[0], x = q[1], y = q[2], z = q[3];
    const float r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                           {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                           {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
    std::array<float, 16> m{};
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            m[col * 4 + row] = r[row][col];
    m[15] = 1;
    return m;
}

} // namespace lkrn_studio_scene
