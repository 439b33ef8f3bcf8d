// The 3D layer's model: vertices, facets, materials, revolved solids and texts placed by the
// current transformation, the counts and the .w3d file.
#include "gui-kit/w3d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "gui-kit/w3d_detail.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"

namespace lkrn_winteracter {

namespace rt = lkrn_runtime;

namespace detail {

// One shared instance, built on first use. W3dModelNew assigns over its contents, so a reference
// taken earlier stays valid but then sees the new model.
W3d_Model &w3d_model() {
    static W3d_Model m;
    return m;
}

W3d_View &w3d_view() {
    static W3d_View v;
    return v;
}

int w3d_material_colour(int material) {
    const auto &m = w3d_model().materials;
    if (material < 1 || material > static_cast<int>(m.size()) || m[material - 1] < 0)
        return 0;
    return m[material - 1];
}

} // namespace detail

namespace {

using detail::W3d_Vec;

// The frame's columns are the directions of the local x, y and z axes in world coordinates. After
// a 90 degree turn about z the first column is (0, 1, 0), so local (1, 0, 0) lands at the origin
// plus (0, 1, 0).
W3d_Vec place(const detail::W3d_Model &m, float x, float y, float z) {
    const auto &f = m.frame;
    return {f[0] * x + f[3] * y + f[6] * z + m.origin[0],
            f[1] * x + f[4] * y + f[7] * z + m.origin[1],
            f[2] * x + f[5] * y + f[8] * z + m.origin[2]};
}

} // namespace

void W3dModelNew(int max_vertices, int max_facets, int max_materials) {
    auto &m = detail::w3d_model();
    // The serial is read before the assignment below resets it to 0. Without the step up, a new
    // model with the same counts as the old one would be drawn with the old cached normals.
    const int serial = m.serial + 1;
    m = detail::W3d_Model{};
    m.serial = serial;
    m.max_vertices = std::max(max_vertices, 0);
    m.max_facets = std::max(max_facets, 0);
    m.max_materials = std::max(max_materials, 0);
    m.vertices.reserve(static_cast<std::size_t>(m.max_vertices));
    m.facets.reserve(static_cast<std::size_t>(m.max_facets));
    // The table starts at its full size with undefined entries, so W3dInfo(5) reports the
    // requested number even before a colour is set.
    m.materials.assign(static_cast<std::size_t>(m.max_materials), -1);
}

void W3dVertices(std::span<const float> x, std::span<const float> y, std::span<const float> z,
                 int n) {
    auto &m = detail::w3d_model();
    // The shortest of the three spans bounds n, so a count that is too large reads nothing past
    // their ends; a negative n adds nothing.
    n = std::min<int>(n, static_cast<int>(std::min({x.size(), y.size(), z.size()})));
    for (int i = 0; i < n; ++i)
        m.vertices.push_back(place(m, x[i], y[i], z[i]));
}

void W3dFacet(std::span<const int> vertices, int n, int material) {
    auto &m = detail::w3d_model();
    n = std::min<int>(n, static_cast<int>(vertices.size()));
    // The test for n >= 2 keeps the index valid when n is 0 and leaves a lone vertex alone. The
    // list 1, 2, 3, 1 becomes a triangle, while 1, 2, 1 shrinks to two and is refused below.
    if (n >= 2 && vertices[n - 1] == vertices[0])
        --n;
    if (n < 3)
        return;
    detail::W3d_Facet f;
    f.material = material;
    for (int i = 0; i < n; ++i) {
        // The facet is still a local here, so one bad number drops it whole and leaves the model
        // unchanged. The drawing code indexes the vertices without a check and relies on this
        // test.
        if (vertices[i] < 1 || vertices[i] > static_cast<int>(m.vertices.size()))
            return;
        f.vertices.push_back(vertices[i] - 1);
    }
    m.facets.push_back(std::move(f));
}

void W3dMaterial(int material, int colour) {
    auto &m = detail::w3d_model();
    if (material < 1)
        return;
    // Numbers skipped by the growth stay undefined: setting material 5 in a table of 2 leaves 3
    // and 4 at -1, and they draw black.
    if (material > static_cast<int>(m.materials.size()))
        m.materials.resize(static_cast<std::size_t>(material), -1);
    m.materials[material - 1] = colour;
}

void W3dMaterialN(int material) {
    detail::w3d_model().material = material;
}

void W3dRevolve(std::span<const float> radius, std::span<const float> height, int n, int sides) {
    auto &m = detail::w3d_model();
    n = std::min<int>(n, static_cast<int>(std::min(radius.size(), height.size())));
    if (n < 2 || sides < 3)
        return;
    // Vertices already in the model shift the solid's numbering. Point s of ring k gets the
    // 0-based index first + k * sides + s, which the facets below depend on, so the rings must be
    // added in this order.
    const int first = static_cast<int>(m.vertices.size());
    for (int k = 0; k < n; ++k)
        for (int s = 0; s < sides; ++s) {
            const double phi = 2 * std::numbers::pi * s / sides;
            m.vertices.push_back(place(m, radius[k] * static_cast<float>(std::cos(phi)), height[k],
                                       radius[k] * static_cast<float>(std::sin(phi))));
        }
    for (int k = 0; k + 1 < n; ++k)
        for (int s = 0; s < sides; ++s) {
            // The last side wraps to the ring's first vertex instead of a duplicate, so smooth
            // shading runs across the seam. With 4 sides, 2 rings and first 0, side 3 gives the
            // facet 3, 7, 4, 0.
            const int s1 = (s + 1) % sides;
            detail::W3d_Facet f;
            f.material = m.material;
            f.vertices = {first + k * sides + s, first + (k + 1) * sides + s,
                          first + (k + 1) * sides + s1, first + k * sides + s1};
            m.facets.push_back(std::move(f));
        }
}

void W3dReset() {
    auto &m = detail::w3d_model();
    m.frame = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    m.origin = {0, 0, 0};
}

void W3dRotate(float angle, int axis) {
    auto &m = detail::w3d_model();
    if (axis < 1 || axis > 3)
        return;
    const double a = angle * std::numbers::pi / 180;
    const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
    // The rotation's columns, then the frame times it: a turn of the current frame.
    std::array<float, 9> r{1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Axis 1 gives i, j = 1, 2, axis 2 gives 2, 0 and axis 3 gives 0, 1. A positive angle turns
    // axis i towards axis j.
    const int i = axis % 3, j = (axis + 1) % 3; // the plane turned: y-z, z-x or x-y
    r[i * 3 + i] = c;
    r[i * 3 + j] = s;
    r[j * 3 + i] = -s;
    r[j * 3 + j] = c;
    // The product goes to a separate array because each result column needs the three old columns.
    // The origin is left alone, so the frame turns in place.
    std::array<float, 9> out{};
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            out[col * 3 + row] = m.frame[0 * 3 + row] * r[col * 3 + 0] +
                                 m.frame[1 * 3 + row] * r[col * 3 + 1] +
                                 m.frame[2 * 3 + row] * r[col * 3 + 2];
    m.frame = out;
}

void W3dTranslate(float x, float y, float z) {
    auto &m = detail::w3d_model();
    // The step is taken along the turned axes, so order matters: a 90 degree turn about z followed
    // by a move of (1, 0, 0) shifts the origin by (0, 1, 0), while moving first shifts it by (1,
    // 0, 0).
    m.origin = place(m, x, y, z);
}

void W3dTextFont(std::string_view, int option) {
    detail::w3d_model().text_option = option;
}

void W3dTextExtent(std::string_view text, float &width, float &height, float &depth) {
    const auto t = lkrn_text::trim(text);
    height = detail::W3d_Text_Height;
    // An estimate of 0.6 of the height per byte of the trimmed text, with no font consulted: 10
    // bytes give 0.6 * 0.15 * 10 = 0.9 units.
    width = 0.6f * height * static_cast<float>(t.size());
    depth = 0;
}

void W3dText(std::string_view text) {
    auto &m = detail::w3d_model();
    detail::W3d_Text t;
    t.text = std::string(lkrn_text::trim(text));
    if (t.text.empty())
        return;
    // The text keeps copies of the placement, so later turns and moves do not shift it. The
    // material is kept as a number, so a later W3dMaterial call still recolours it.
    t.frame = m.frame;
    t.origin = m.origin;
    t.material = m.material;
    t.option = m.text_option;
    t.height = detail::W3d_Text_Height;
    m.texts.push_back(std::move(t));
}

int W3dInfo(int item) {
    const auto &m = detail::w3d_model();
    switch (item) {
    case 1:
        return static_cast<int>(m.vertices.size());
    case 2:
        return static_cast<int>(m.facets.size());
    case 3:
        return m.max_vertices;
    case 4:
        return m.max_facets;
    case 5:
        return static_cast<int>(m.materials.size());
    case 6:
        return static_cast<int>(m.texts.size());
    default:
        return 0;
    }
}

bool W3dSave(std::string_view file) {
    const auto &m = detail::w3d_model();
    std::string out = "W3D 1\n";
    rt::write_fmt_append(out, "('materials',i8)", {static_cast<int>(m.materials.size())});
    out += '\n';
    for (std::size_t i = 0; i < m.materials.size(); ++i) {
        // An undefined material is written as black, the colour it is drawn in. A colour of 33023
        // comes out as 255 128 0.
        const int c = std::max(m.materials[i], 0);
        rt::write_fmt_append(out, "(4i6)",
                             {static_cast<int>(i) + 1, c & 255, (c >> 8) & 255, (c >> 16) & 255});
        out += '\n';
    }
    rt::write_fmt_append(out, "('vertices',i8)", {static_cast<int>(m.vertices.size())});
    out += '\n';
    for (const auto &v : m.vertices) {
        rt::write_fmt_append(out, "(3es16.7)", {v[0], v[1], v[2]});
        out += '\n';
    }
    rt::write_fmt_append(out, "('facets',i8)", {static_cast<int>(m.facets.size())});
    out += '\n';
    for (const auto &f : m.facets) {
        rt::write_fmt_append(out, "(2i6)", {f.material, static_cast<int>(f.vertices.size())});
        // Facets hold 0-based indices; the file gets back the 1-based numbers that W3dFacet takes.
        for (int v : f.vertices)
            rt::write_fmt_append(out, "(i9)", {v + 1});
        out += '\n';
    }
    rt::write_fmt_append(out, "('texts',i8)", {static_cast<int>(m.texts.size())});
    out += '\n';
    for (const auto &t : m.texts) {
        rt::write_fmt_append(out, "(2i6,es16.7)", {t.material, t.option, t.height});
        for (float v : t.origin)
            rt::write_fmt_append(out, "(es16.7)", {v});
        for (float v : t.frame)
            rt::write_fmt_append(out, "(es16.7)", {v});
        // The text ends its line, after the origin and the nine frame values, so blanks inside it
        // cannot be taken for another field.
        out += " " + t.text + '\n';
    }
    return rt::replace_file_text(lkrn_text::trim(file), out) == 0;
}

} // namespace lkrn_winteracter
