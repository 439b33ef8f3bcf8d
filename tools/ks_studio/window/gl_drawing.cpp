/*
 * Takes drawing calls in the style of old OpenGL and either runs them at once or, between new_list
 * and end_list, records them under a list name. A call to a recorded list from outside a recording
 * goes one of two ways. With merging on, the Flattener walks the list and those it calls, applies
 * the matrices on the CPU and fills one batch, which is kept and drawn again until something it
 * was built from changes. When merging is off, or the list needs state a batch cannot carry, the
 * recorded calls are compiled into GL display lists and called by name. Version numbers on the
 * records and one shared change counter tell which batches and display lists are still good.
 */
#include "tools/ks_studio/window/gl_drawing.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <cmath>
#include <optional>
#include <unordered_set>
#include <vector>

namespace lkrn_ks_studio_window {

using lkrn_gui_kit::Gl_Batch;
using lkrn_gui_kit::Gl_Mesh;
using lkrn_gui_kit::Gl_Vertex;
using lkrn_studio_draw::Colour;
using lkrn_studio_draw::Shape;
using lkrn_studio_draw::Vec3;
using Kind = Gl_Drawing::Op::Kind;

namespace {

// Axis letters as line glyphs in a unit square standing on the current position: pairs of
// points, halved. Lower-case shapes a reader knows: a round bowl (an arc of 12 strokes) with
// the stem on its right for "a", on its left and tall for "b", and the bowl open on the right
// for "c".
std::span<const std::array<float, 4>> letter_strokes(char c) {
    using Strokes = std::vector<std::array<float, 4>>;
    // The arc of the bowl (centre 0.5, 0.3, radius 0.3) from a to b degrees.
    const auto arc = [](Strokes &out, float from, float to) {
        // The stroke count is the same for any span: the full circle steps by 360 / 12 = 30
        // degrees, the open bowl of "c", from 45 to 315, by 270 / 12 = 22.5.
        constexpr int n = 12;
        const float step = (to - from) / n;
        for (int i = 0; i < n; ++i) {
            const float a0 = (from + step * static_cast<float>(i)) * static_cast<float>(M_PI) / 180,
                        a1 = (from + step * static_cast<float>(i + 1)) * static_cast<float>(M_PI) /
                             180;
            out.push_back({0.5f + 0.3f * std::cos(a0), 0.3f + 0.3f * std::sin(a0),
                           0.5f + 0.3f * std::cos(a1), 0.3f + 0.3f * std::sin(a1)});
        }
    };
    // Static, so that the returned spans stay valid after the call and the strokes are worked out
    // only once.
    static const Strokes a = [&] {
        Strokes s;
        arc(s, 0, 360);
        s.push_back({0.8f, 0, 0.8f, 0.6f});
        return s;
    }();
    static const Strokes b = [&] {
        Strokes s;
        arc(s, 0, 360);
        s.push_back({0.2f, 0, 0.2f, 1});
        return s;
    }();
    static const Strokes cc = [&] {
        Strokes s;
        arc(s, 45, 315);
        return s;
    }();
    switch (c) {
    case 'a':
        return a;
    case 'b':
        return b;
    case 'c':
        return cc;
    default:
        // An empty span means there is no glyph; Gl_Drawing::letter tests for this before it
        // records anything.
        return {};
    }
}

// ---- Matrices as OpenGL keeps them: column-major, new factors on the right ---------------

using Mat4 = std::array<float, 16>;
using P3 = std::array<float, 3>;

P3 p3(const Vec3 &v) {
    return {v[0], v[1], v[2]};
}

// The first four values are the first column, and the offset of a translation sits at indices 12
// to 14.
constexpr Mat4 Identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Sets m to m * r, so the newest factor acts on a point first, as with glTranslatef and its like.
// The product is gathered in a separate array because each element of m is read for several
// results.
void multiply(Mat4 &m, const Mat4 &r) {
    Mat4 out{};
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s +=
                    m[static_cast<std::size_t>(k * 4 + i)] * r[static_cast<std::size_t>(j * 4 + k)];
            out[static_cast<std::size_t>(j * 4 + i)] = s;
        }
    m = out;
}

// Turns about an axis of any length, normalised here; a zero axis gives the identity instead of a
// division by zero. For 90 degrees about z, s = 1, c = 0 and t = 1, so the first column is {0, 1,
// 0, 0}: x turns into y.
Mat4 rotation(float degrees, float x, float y, float z) {
    const float a = degrees * static_cast<float>(M_PI / 180.0);
    const float s = std::sin(a), c = std::cos(a);
    const float n = std::sqrt(x * x + y * y + z * z);
    if (n == 0)
        return Identity;
    x /= n;
    y /= n;
    z /= n;
    const float t = 1 - c;
    return {x * x * t + c,
            y * x * t + z * s,
            x * z * t - y * s,
            0,
            x * y * t - z * s,
            y * y * t + c,
            y * z * t + x * s,
            0,
            x * z * t + y * s,
            y * z * t - x * s,
            z * z * t + c,
            0,
            0,
            0,
            0,
            1};
}

// Takes w as 1 and ignores the bottom row. That suffices for products of moves, turns and
// scalings, whose bottom row stays 0, 0, 0, 1.
P3 transform_point(const Mat4 &m, const P3 &p) {
    return {m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12],
            m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
            m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]};
}

// The cofactors of the upper 3 x 3, row by row.
std::array<float, 9> cofactors(const Mat4 &m) {
    // Row i, column j of the column-major matrix; the result of this function is stored the other
    // way, by rows.
    auto e = [&](int i, int j) { return m[static_cast<std::size_t>(j * 4 + i)]; };
    std::array<float, 9> c{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Taking the next two rows and columns in a cycle puts the sign into the product, so
            // no alternating factor is needed. For i = 0, j = 1 it is e(1,2) * e(2,0) - e(1,0) *
            // e(2,2), already the negated minor.
            const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            c[static_cast<std::size_t>(i * 3 + j)] = e(i1, j1) * e(i2, j2) - e(i1, j2) * e(i2, j1);
        }
    return c;
}

// Expands along the first row, which is m[0], m[4], m[8]. Negative means the matrix mirrors, and
// then mesh() must not treat a sphere as closed.
float determinant(const Mat4 &m) {
    const auto c = cofactors(m);
    return m[0] * c[0] + m[4] * c[1] + m[8] * c[2];
}

// The inverse transpose of the upper 3 x 3 (as cofactors, turned with the determinant's
// sign): the normals follow the surfaces; the GL normalises them.
std::array<float, 9> normal_matrix(const Mat4 &m) {
    // Cofactors are the inverse transpose times the determinant, so no division is needed and a
    // flat scaling does no harm. For a scaling by (-1, 1, 1) they are 1, -1, -1 on the diagonal
    // with determinant -1; the flip gives -1, 1, 1, the right directions.
    std::array<float, 9> c = cofactors(m);
    if (m[0] * c[0] + m[4] * c[1] + m[8] * c[2] < 0)
        for (float &v : c)
            v = -v;
    return c;
}

// The nine values are read by rows, unlike a Mat4. A normal that comes out with zero length is
// returned as it is, not divided.
P3 apply_normal(const std::array<float, 9> &c, const P3 &n) {
    P3 r{c[0] * n[0] + c[1] * n[1] + c[2] * n[2], c[3] * n[0] + c[4] * n[1] + c[5] * n[2],
         c[6] * n[0] + c[7] * n[1] + c[8] * n[2]};
    const float len = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    if (len > 0)
        for (float &v : r)
            v /= len;
    return r;
}

// ---- Flattening a list into a batch ---------------------------------------------------

// The state that decides how geometry is drawn, as the calls so far have left it; unset
// values are those the batch finds when it is drawn.
struct Tracked {
    // Only a starting value: the Flattener's constructor replaces it with the lighting found when
    // the list is drawn.
    bool lighting = true;
    std::optional<Colour> material, colour;
    std::optional<P3> normal;
    std::optional<float> width;
};

// These have to keep the values of GL's own attribute bits, because the mask given to push_attrib
// is passed unchanged to glPushAttrib when the list is not flattened.
constexpr unsigned Current_Bit = 0x1, Line_Bit = 0x4, Lighting_Bit = 0x40, Enable_Bit = 0x2000;
// Nested calls deeper than the GL allows are not followed.
constexpr int Max_Nesting = 64;

// A vertex between begin and end, with the normal and colour in force when it was given. The
// position is not yet transformed; end_shape can do that later because list() lets no matrix call
// through inside a shape.
struct Pending_Vertex {
    P3 position;
    std::optional<P3> normal;
    std::optional<Colour> colour;
};

// Works through one list for one batch, with m_ and state_ standing in for GL's matrix and
// attributes. Once ok_ turns false it stays so, the walk stops and the batch is of no use.
class Flattener {
public:
    Flattener(Gl_Drawing &drawing, Gl_Batch &batch, bool lighting)
        : drawing_(drawing), batch_(batch) {
        state_.lighting = lighting;
    }
    // False when the list's picture needs state the batch cannot carry.
    bool flatten(unsigned name, Gl_Drawing::Record &top) {
        // The list counts among its own sources, so recording it anew makes its batch out of date
        // like a change in a list it calls.
        note_source(name, &top);
        list(top, 0);
        // Pushes without a pop, or a shape left open, would reach into what the caller draws next,
        // which a batch cannot reproduce.
        if (!matrices_.empty() || !saved_.empty() || in_shape_)
            ok_ = false;
        // The attributes the list leaves behind go with the batch; those it never set stay unset.
        batch_.exit.lighting = state_.lighting;
        batch_.exit.material = state_.material;
        batch_.exit.colour = state_.colour;
        batch_.exit.normal = state_.normal;
        batch_.exit.line_width = state_.width;
        return ok_;
    }
    // Each list met, once, with the version it had; version 0 stands for a name that had no
    // record. batch_current compares these later.
    std::vector<std::pair<unsigned, unsigned long>> sources;

private:
    Gl_Drawing &drawing_;
    Gl_Batch &batch_;
    bool ok_ = true;
    Mat4 m_ = Identity;
    std::vector<Mat4> matrices_;
    Tracked state_;
    std::vector<std::pair<unsigned, Tracked>> saved_;
    bool in_shape_ = false;
    Shape shape_ = Shape::Triangles;
    std::vector<Pending_Vertex> shape_vertices_;
    std::unordered_set<unsigned> seen_;

    void note_source(unsigned name, const Gl_Drawing::Record *r) {
        if (seen_.insert(name).second)
            sources.emplace_back(name, r ? r->version : 0);
    }

    // The colour the vertices carry: the material when lit, the colour when not.
    const std::optional<Colour> &vertex_colour() const {
        return state_.lighting ? state_.material : state_.colour;
    }

    // The depth limit also ends a list that calls itself: at depth 65 ok_ turns false, and every
    // level above returns at its next call.
    void list(const Gl_Drawing::Record &r, int depth) {
        if (depth > Max_Nesting) {
            ok_ = false;
            return;
        }
        for (const Gl_Drawing::Op &op : r.ops) {
            if (!ok_)
                return;
            // Only vertices, normals and colours may come between begin and end here. Even a call
            // to another list gives the batch up, although its contents might be harmless.
            if (in_shape_ && op.kind != Kind::Vertex && op.kind != Kind::Normal &&
                op.kind != Kind::End && op.kind != Kind::Colour && op.kind != Kind::Material) {
                ok_ = false;
                return;
            }
            step(r, op, depth);
        }
    }

    void step(const Gl_Drawing::Record &r, const Gl_Drawing::Op &op, int depth) {
        switch (op.kind) {
        case Kind::Call: {
            Gl_Drawing::Record *child = drawing_.record(op.number);
            note_source(op.number, child);
            // An unknown name draws nothing but has been noted as a source, so the batch is
            // rebuilt once that list is recorded. The instanced path is tried first, as it adds no
            // vertices to the batch.
            if (child && !instance(*child))
                list(*child, depth + 1);
            break;
        }
        case Kind::Push:
            matrices_.push_back(m_);
            break;
        case Kind::Pop:
            if (matrices_.empty()) {
                ok_ = false;
                break;
            }
            m_ = matrices_.back();
            matrices_.pop_back();
            break;
        case Kind::Translate:
            // Column-major, so the offset is in the last four values.
            multiply(m_, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, op.v[0], op.v[1], op.v[2], 1});
            break;
        case Kind::Rotate:
            multiply(m_, rotation(op.v[0], op.v[1], op.v[2], op.v[3]));
            break;
        case Kind::Scale:
            multiply(m_, {op.v[0], 0, 0, 0, 0, op.v[1], 0, 0, 0, 0, op.v[2], 0, 0, 0, 0, 1});
            break;
        case Kind::Material:
            state_.material = Colour{op.v[0], op.v[1], op.v[2], op.v[3]};
            break;
        case Kind::Colour:
            state_.colour = Colour{op.v[0], op.v[1], op.v[2], op.v[3]};
            break;
        case Kind::Line_Width:
            state_.width = op.v[0];
            break;
        case Kind::Lighting:
            state_.lighting = op.flag;
            break;
        case Kind::Lines:
            // op.number is where this call's points begin in the points of the record that owns
            // the call, so r must be that record and not the top one. An odd last point is
            // dropped, as GL_LINES does.
            for (int i = 0; i + 1 < op.count; i += 2)
                line(p3(r.points[op.number + static_cast<unsigned>(i)]),
                     p3(r.points[op.number + static_cast<unsigned>(i) + 1]));
            break;
        case Kind::Letter:
            letter(static_cast<char>(op.number));
            break;
        case Kind::Sphere:
        case Kind::Cylinder:
        case Kind::Disk: {
            // Only the sphere is passed as closed; cylinders and disks are open, and their back
            // faces can be seen.
            const Gl_Mesh &q = drawing_.quadric(r, op);
            mesh(q, op.kind == Kind::Sphere);
            // Drawing a quadric leaves its last normal as GL's current one, and a lit line that
            // follows uses it. It is kept untransformed, because line() applies the matrix in
            // force at that time.
            if (!q.positions.empty())
                state_.normal = q.last_normal;
            break;
        }
        default:
            shape_or_attrib_step(op);
            break;
        }
    }

    void shape_or_attrib_step(const Gl_Drawing::Op &op) {
        switch (op.kind) {
        case Kind::Begin:
            in_shape_ = true;
            shape_ = static_cast<Shape>(op.number);
            shape_vertices_.clear();
            break;
        case Kind::Normal:
            state_.normal = P3{op.v[0], op.v[1], op.v[2]};
            break;
        case Kind::Vertex:
            // vertex_colour() picks material or colour by the lighting flag, which cannot change
            // within a shape.
            shape_vertices_.push_back(
                {P3{op.v[0], op.v[1], op.v[2]}, state_.normal, vertex_colour()});
            break;
        case Kind::End:
            in_shape_ = false;
            end_shape();
            break;
        case Kind::Push_Attrib:
            // The whole state is saved whatever the mask says; the mask is applied when it is
            // popped.
            saved_.emplace_back(op.number, state_);
            break;
        case Kind::Pop_Attrib:
            pop_attrib();
            break;
        default:
            break;
        }
    }

    void pop_attrib() {
        if (saved_.empty()) {
            ok_ = false;
            return;
        }
        // A copy, not a reference: the entry is removed on the next line but still read after it.
        const auto [mask, s] = saved_.back();
        saved_.pop_back();
        // The lighting switch belongs to two of GL's attribute groups, the material to one. With a
        // mask of just Enable_Bit the switch goes back while a material set since the push stays.
        if (mask & (Lighting_Bit | Enable_Bit))
            state_.lighting = s.lighting;
        if (mask & Lighting_Bit)
            state_.material = s.material;
        if (mask & Current_Bit) {
            state_.colour = s.colour;
            state_.normal = s.normal;
        }
        if (mask & Line_Bit)
            state_.width = s.width;
    }

    void letter(char c) {
        const auto strokes = letter_strokes(c);
        if (strokes.empty())
            return;
        // Letters are drawn unlit, so line() takes the plain colour and needs no known normal. The
        // switch is put back afterwards, as the attribute push and pop in execute() do.
        const bool lit = state_.lighting;
        state_.lighting = false;
        for (const auto &s : strokes)
            line(P3{s[0] * 0.5f, s[1] * 0.5f, 0}, P3{s[2] * 0.5f, s[3] * 0.5f, 0});
        state_.lighting = lit;
    }

    // A width never set is passed as 0. The opaque argument is true only for a known colour with
    // alpha of at least 1, so an unknown colour does not count as opaque.
    void use_run(Gl_Batch::Primitive p, const std::optional<Colour> &c, bool closed = false) {
        batch_.use_run(p, state_.lighting, state_.width.value_or(0), c.has_value(),
                       c && (*c)[3] >= 1, closed);
    }

    // A vertex without a known colour gets white as a filler; use_run has been told separately
    // that the colour is not known.
    unsigned add(const P3 &p, const P3 &n, const std::optional<Colour> &c) {
        return batch_.add_vertex({transform_point(m_, p), n, c.value_or(Colour{1, 1, 1, 1})});
    }

    void line(const P3 &a, const P3 &b) {
        // A lit line takes the normal of whatever came before it.
        if (state_.lighting && !state_.normal) {
            // The normal would be whatever GL holds when the batch is drawn, which is not known
            // here, so the list has to be drawn as a display list.
            ok_ = false;
            return;
        }
        use_run(Gl_Batch::Primitive::Lines, vertex_colour());
        // An unlit line may have no normal at all; the vertex still needs one, and any will do.
        const P3 n = state_.normal ? apply_normal(normal_matrix(m_), *state_.normal) : P3{0, 0, 1};
        batch_.add_index(add(a, n, vertex_colour()));
        batch_.add_index(add(b, n, vertex_colour()));
    }

    // A list that only draws a sphere, called moved and scaled alike on every axis in a known
    // colour, is one more instance of the sphere's mesh.
    bool instance(const Gl_Drawing::Record &r) {
        if (!drawing_.instanced() || r.ops.size() != 1 || r.ops[0].kind != Kind::Sphere)
            return false;
        const Mat4 &m = m_;
        // The tests are exact: the matrix may hold only one positive scale and an offset. A turn,
        // a mirroring or unequal scales send the sphere through mesh() instead.
        const bool moved_and_scaled = m[1] == 0 && m[2] == 0 && m[3] == 0 && m[4] == 0 &&
                                      m[6] == 0 && m[7] == 0 && m[8] == 0 && m[9] == 0 &&
                                      m[11] == 0 && m[15] == 1 && m[0] > 0 && m[0] == m[5] &&
                                      m[0] == m[10];
        const std::optional<Colour> &c = vertex_colour();
        if (!moved_and_scaled || !c)
            return false;
        const Gl_Mesh &q = drawing_.quadric(r, r.ops[0]);
        // An instance is the offset and the scale in four floats, then the colour: a move by (1,
        // 2, 3) followed by a scaling by 0.5 gives {1, 2, 3, 0.5}. A sphere with an empty mesh
        // adds nothing but still counts as dealt with, so the caller does not walk into it.
        if (!q.positions.empty()) {
            batch_.add_instance(q, state_.lighting, true, {{m[12], m[13], m[14], m[0]}, *c});
            state_.normal = q.last_normal;
        }
        return true;
    }

    // A closed convex mesh (a sphere) that is opaque and not mirrored hides its back faces.
    void mesh(const Gl_Mesh &mesh, bool closed) {
        if (mesh.triangles.empty())
            return;
        const std::optional<Colour> &c = vertex_colour();
        use_run(Gl_Batch::Primitive::Triangles, c, closed && determinant(m_) > 0);
        // A scaling by 2 gives 4 on the diagonal and passes the test below. A scaling by -1 on
        // every axis gives -1, fails the test for a positive value, and its normals are turned one
        // by one.
        const auto nm = normal_matrix(m_);
        // Moved and scaled alike along every axis (the atoms' spheres), a shape keeps its
        // normals' directions: the GL normalises them.
        const bool kept = nm[1] == 0 && nm[2] == 0 && nm[3] == 0 && nm[5] == 0 && nm[6] == 0 &&
                          nm[7] == 0 && nm[0] > 0 && nm[0] == nm[4] && nm[0] == nm[8];
        const Colour colour = c.value_or(Colour{1, 1, 1, 1});
        // Read before the vertices are added: the mesh counts its indices from 0, so with 100
        // vertices already in the batch its index 5 becomes 105.
        const unsigned base = static_cast<unsigned>(batch_.vertex_count());
        for (std::size_t i = 0; i < mesh.positions.size(); ++i)
            batch_.add_vertex({transform_point(m_, mesh.positions[i]),
                               kept ? mesh.normals[i] : apply_normal(nm, mesh.normals[i]), colour});
        for (unsigned t : mesh.triangles)
            batch_.add_index(base + t);
    }

    void end_shape() {
        std::vector<Pending_Vertex> &v = shape_vertices_;
        if (v.empty())
            return;
        const bool lines = shape_ == Shape::Line_Strip || shape_ == Shape::Lines;
        // One run either has vertex colours or has not, so a shape whose colour is first set after
        // some of its vertices cannot be merged. Neither can a lit one with a vertex whose normal
        // is unknown.
        for (const Pending_Vertex &p : v)
            if (p.colour.has_value() != v.front().colour.has_value() ||
                (state_.lighting && !p.normal)) {
                ok_ = false;
                return;
            }
        // The run's colour choice follows the vertices' own; opaque when all are.
        std::optional<Colour> c = v.front().colour;
        // With alphas 1, 0.5 and 1, c ends as the middle colour, so use_run is told that the run
        // is not opaque.
        for (const Pending_Vertex &p : v)
            if (c && p.colour && (*p.colour)[3] < 1)
                c = p.colour;
        use_run(lines ? Gl_Batch::Primitive::Lines : Gl_Batch::Primitive::Triangles, c);
        const auto nm = normal_matrix(m_);
        const unsigned base = static_cast<unsigned>(batch_.vertex_count());
        for (const Pending_Vertex &p : v)
            add(p.position, p.normal ? apply_normal(nm, *p.normal) : P3{0, 0, 1}, p.colour);
        const unsigned n = static_cast<unsigned>(v.size());
        auto put = [&](unsigned i) { batch_.add_index(base + i); };
        switch (shape_) {
        case Shape::Triangles:
            // The bound is written as i + 2 < n because n is unsigned and n - 2 would wrap for a
            // short shape. Of 7 vertices the first 6 make two triangles; the last is in the batch
            // but no index refers to it.
            for (unsigned i = 0; i + 2 < n; i += 3) {
                put(i);
                put(i + 1);
                put(i + 2);
            }
            break;
        case Shape::Triangle_Fan:
            // Five vertices give the triangles 0 1 2, 0 2 3 and 0 3 4.
            for (unsigned i = 1; i + 1 < n; ++i) {
                put(0);
                put(i);
                put(i + 1);
            }
            break;
        case Shape::Line_Strip:
            for (unsigned i = 0; i + 1 < n; ++i) {
                put(i);
                put(i + 1);
            }
            break;
        case Shape::Lines:
            for (unsigned i = 0; i + 1 < n; i += 2) {
                put(i);
                put(i + 1);
            }
            break;
        }
    }
};

} // namespace

// One GLU quadric, owned here, serves the spheres, cylinders and disks that go through GL itself;
// merged drawing takes its meshes from quadric() instead.
Gl_Drawing::Gl_Drawing() : quadric_(gluNewQuadric()) {
    gluQuadricNormals(quadric_, GLU_SMOOTH);
    gluQuadricDrawStyle(quadric_, GLU_FILL);
}

Gl_Drawing::~Gl_Drawing() {
    gluDeleteQuadric(quadric_);
}

Gl_Drawing::Record *Gl_Drawing::record(unsigned name) {
    const auto it = records_.find(name);
    return it == records_.end() ? nullptr : &it->second;
}

// The meshes are shared between lists: the key holds everything the shape depends on, and a mesh
// is built only when its key is first asked for. op.number must index the radii of r, so r has to
// be the record the call came from.
const Gl_Mesh &Gl_Drawing::quadric(const Record &r, const Op &op) {
    const auto &d = r.radii[op.number];
    const auto key =
        std::make_tuple(static_cast<int>(op.kind), d[0], d[1], d[2], op.count, op.count2, op.flag);
    auto [it, added] = quadrics_.try_emplace(key);
    if (added) {
        Gl_Mesh &q = it->second;
        if (op.kind == Kind::Sphere)
            lkrn_gui_kit::quadric_sphere(q, d[0], op.count, op.count2);
        else if (op.kind == Kind::Cylinder)
            lkrn_gui_kit::quadric_cylinder(q, d[0], d[1], d[2], op.count, op.count2, op.flag);
        else
            lkrn_gui_kit::quadric_disk(q, d[0], d[1], op.count, op.count2, op.flag);
    }
    return it->second;
}

// The single way in for the drawing calls: with no recording open the call goes straight to GL,
// otherwise it is compared with the last recording and stored if it differs.
void Gl_Drawing::take(Op op, std::span<const Vec3> points, const std::array<double, 3> &radii) {
    if (!recording_) {
        execute(op, points, radii);
        return;
    }
    Record &r = *recording_;
    const bool lines = op.kind == Kind::Lines;
    const bool quadric =
        op.kind == Kind::Sphere || op.kind == Kind::Cylinder || op.kind == Kind::Disk;
    // A list compiled again with the calls it had (the atoms' master list, once for each
    // atom read) keeps them: only what differs is written.
    if (!r.changed) {
        // Lines and quadrics never count as the same, because new_list has emptied the arrays
        // their numbers point into. The part that is kept therefore holds no such numbers, and
        // emptying the arrays cannot break it.
        if (!lines && !quadric && r.same < r.ops.size() && r.ops[r.same] == op) {
            ++r.same;
            return;
        }
        // Drops the old calls from the first difference on. If the list held A, B, C and now gets
        // A, D, same is 1, the list is cut to A, and D is added below.
        r.ops.resize(r.same);
        r.changed = true;
    }
    if (lines) {
        // The offset is taken before the points are added, so it marks the first of them.
        op.number = static_cast<unsigned>(r.points.size());
        r.points.insert(r.points.end(), points.begin(), points.end());
    } else if (quadric) {
        op.number = static_cast<unsigned>(r.radii.size());
        r.radii.push_back(radii);
    }
    r.ops.push_back(op);
}

// Issues one call to GL. It serves both immediate drawing and compile(), where GL stores the
// commands in the display list being built.
void Gl_Drawing::execute(const Op &op, std::span<const Vec3> points,
                         const std::array<double, 3> &radii) {
    switch (op.kind) {
    case Kind::Call:
        glCallList(op.number);
        break;
    case Kind::Push:
        glPushMatrix();
        break;
    case Kind::Pop:
        glPopMatrix();
        break;
    case Kind::Translate:
        glTranslatef(op.v[0], op.v[1], op.v[2]);
        break;
    case Kind::Rotate:
        glRotatef(op.v[0], op.v[1], op.v[2], op.v[3]);
        break;
    case Kind::Scale:
        glScalef(op.v[0], op.v[1], op.v[2]);
        break;
    case Kind::Material:
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, op.v);
        break;
    case Kind::Colour:
        glColor4fv(op.v);
        break;
    case Kind::Line_Width:
        glLineWidth(op.v[0]);
        break;
    case Kind::Lines:
        glBegin(GL_LINES);
        for (const Vec3 &v : points)
            glVertex3fv(v.data());
        glEnd();
        break;
    case Kind::Lighting:
        if (op.flag)
            glEnable(GL_LIGHTING);
        else
            glDisable(GL_LIGHTING);
        break;
    case Kind::Letter:
        glPushAttrib(GL_LIGHTING_BIT);
        glDisable(GL_LIGHTING);
        glBegin(GL_LINES);
        for (const auto &s : letter_strokes(static_cast<char>(op.number))) {
            glVertex3f(s[0] * 0.5f, s[1] * 0.5f, 0);
            glVertex3f(s[2] * 0.5f, s[3] * 0.5f, 0);
        }
        glEnd();
        glPopAttrib();
        break;
    case Kind::Sphere:
        // Set before every shape, as the quadric is shared and an earlier cylinder or disk may
        // have left it facing inwards.
        gluQuadricOrientation(quadric_, GLU_OUTSIDE);
        gluSphere(quadric_, radii[0], op.count, op.count2);
        break;
    case Kind::Cylinder:
        gluQuadricOrientation(quadric_, op.flag ? GLU_INSIDE : GLU_OUTSIDE);
        gluCylinder(quadric_, radii[0], radii[1], radii[2], op.count, op.count2);
        break;
    case Kind::Disk:
        gluQuadricOrientation(quadric_, op.flag ? GLU_INSIDE : GLU_OUTSIDE);
        gluDisk(quadric_, radii[0], radii[1], op.count, op.count2);
        break;
    default:
        execute_shape_or_attrib(op);
        break;
    }
}

void Gl_Drawing::execute_shape_or_attrib(const Op &op) {
    switch (op.kind) {
    case Kind::Begin: {
        // Indexed by the value of the Shape that begin() stored, so the order here has to follow
        // that of the enumerators.
        static constexpr GLenum modes[] = {GL_TRIANGLES, GL_TRIANGLE_FAN, GL_LINE_STRIP, GL_LINES};
        glBegin(modes[op.number]);
        break;
    }
    case Kind::Normal:
        glNormal3fv(op.v);
        break;
    case Kind::Vertex:
        glVertex3fv(op.v);
        break;
    case Kind::End:
        glEnd();
        break;
    case Kind::Push_Attrib:
        glPushAttrib(op.number);
        break;
    case Kind::Pop_Attrib:
        glPopAttrib();
        break;
    default:
        break;
    }
}

void Gl_Drawing::compile(unsigned name, Record &r, int depth) {
    // Within one pass a list is handled once, however many others call it. The mark is set before
    // the calls are followed, so lists that call each other in a ring come to an end.
    if (r.visited == passes_ || depth > Max_Nesting)
        return;
    r.visited = passes_;
    // The lists it calls first: a list is called by name when it runs, and lists do not nest
    // while they are compiled.
    for (const Op &op : r.ops)
        if (op.kind == Kind::Call)
            if (Record *child = record(op.number))
                compile(op.number, *child, depth + 1);
    // Tested only after the lists it calls, since one of those may have changed while this one did
    // not. This one then needs no new compiling, because it refers to them by name.
    if (r.compiled == r.version)
        return;
    glNewList(name, GL_COMPILE);
    for (const Op &op : r.ops) {
        const bool lines = op.kind == Kind::Lines;
        const bool quadric =
            op.kind == Kind::Sphere || op.kind == Kind::Cylinder || op.kind == Kind::Disk;
        // Lines and quadrics carry only an index, so their points or radii are looked up here;
        // other kinds get empty ones.
        execute(op,
                lines ? std::span<const Vec3>(r.points).subspan(op.number,
                                                                static_cast<std::size_t>(op.count))
                      : std::span<const Vec3>(),
                quadric ? r.radii[op.number] : std::array<double, 3>{});
    }
    glEndList();
    r.compiled = r.version;
}

void Gl_Drawing::call_as_list(unsigned name) {
    if (Record *r = record(name)) {
        // A new pass number makes the visited marks of earlier calls out of date without clearing
        // them.
        ++passes_;
        compile(name, *r, 0);
    }
    glCallList(name);
    ++list_calls_;
}

// The names come from GL because a recorded list may also be compiled under its name as a display
// list.
unsigned Gl_Drawing::gen_lists(int n) {
    return glGenLists(n);
}
void Gl_Drawing::delete_lists(unsigned first, int n) {
    if (first == 0 || n <= 0)
        return;
    glDeleteLists(first, n);
    for (unsigned i = 0; i < static_cast<unsigned>(n); ++i)
        records_.erase(first + i);
    // Makes the batches check their sources again; one that used a deleted list finds no record
    // where it had noted a version, and is rebuilt.
    ++changes_;
}
// The old calls stay in place so that take() can compare the new ones with them; only the points
// and radii are emptied.
void Gl_Drawing::new_list(unsigned name) {
    Record &r = records_[name];
    r.points.clear();
    r.radii.clear();
    r.same = 0;
    r.changed = false;
    recording_ = &r;
}
void Gl_Drawing::end_list() {
    if (!recording_)
        return;
    Record &r = *recording_;
    recording_ = nullptr;
    // The version test lets a first recording through even when it is empty, so a finished list
    // does not keep version 0, which marks an unrecorded name.
    if (!r.changed && r.same == r.ops.size() && r.version != 0)
        return; // the same calls as before: its buffers and display list stand
    // With no difference found but fewer calls than before, the old ones left at the end are cut
    // off here.
    r.ops.resize(r.changed ? r.ops.size() : r.same);
    // The counter is shared by all lists, so a name deleted and recorded again does not get its
    // former version back, and batches that used it notice.
    r.version = ++versions_;
    r.batch.reset();
    r.batch_valid = false;
    ++changes_;
}

void Gl_Drawing::set_instanced(bool on) {
    if (on == instanced_)
        return;
    // Whether spheres became instances was settled while flattening, so every batch has to be
    // built again, though no list has changed.
    instanced_ = on;
    for (auto &[name, r] : records_)
        r.batch_valid = false;
}

bool Gl_Drawing::batch_current(Record &r, bool lighting) {
    // The lighting at entry decides whether vertices carry material or colour, so a batch built
    // under the other setting cannot be used.
    if (!r.batch_valid || r.entry_lighting != lighting)
        return false;
    // If nothing has been recorded or deleted since the last check, the sources need not be
    // compared; this keeps repeated drawing cheap.
    if (r.checked_at == changes_)
        return true;
    for (const auto &[name, version] : r.sources) {
        const Record *s = record(name);
        // A source that had no record and still has none matches, as its noted version is 0.
        if (s ? s->version != version : version != 0)
            return false;
    }
    r.checked_at = changes_;
    return true;
}

void Gl_Drawing::draw_merged(unsigned name, Record &r) {
    // Needs a current OpenGL context, both for this and for the query of the lighting.
    QOpenGLFunctions &gl = *QOpenGLContext::currentContext()->functions();
    const bool lighting = glIsEnabled(GL_LIGHTING) == GL_TRUE;
    if (!batch_current(r, lighting)) {
        r.batch = std::make_unique<Gl_Batch>();
        Flattener f(*this, *r.batch, lighting);
        // A failure is remembered like a success: as_list stays set until a source or the entry
        // lighting changes, so the list is not flattened in vain at each draw. The sources met up
        // to the failure are enough to tell when to try again.
        r.as_list = !f.flatten(name, r);
        if (r.as_list)
            r.batch.reset();
        else
            r.batch->upload(gl);
        r.sources = std::move(f.sources);
        r.batch_valid = true;
        r.entry_lighting = lighting;
        r.checked_at = changes_;
    }
    if (r.as_list) {
        call_as_list(name);
        return;
    }
    r.batch->draw(gl);
    merged_calls_ += static_cast<int>(r.batch->runs().size());
    programmed_ += r.batch->instance_count() > 0 && r.batch->instances_programmed();
    merged_triangles_ += r.batch->triangles_drawn();
}

void Gl_Drawing::call_list(unsigned name) {
    if (recording_) {
        // The atoms' master list is compiled again for each atom read, with the calls it
        // had: only call_list makes Call records, so the kind and name tell them apart.
        Record &r = *recording_;
        if (!r.changed && r.same < r.ops.size() && r.ops[r.same].kind == Kind::Call &&
            r.ops[r.same].number == name) {
            ++r.same;
            return;
        }
        take({Kind::Call, false, name});
        return;
    }
    // Without merging, or for a name that was never recorded here, the call goes to GL's display
    // list of that name.
    if (Record *r = merged_ ? record(name) : nullptr) {
        draw_merged(name, *r);
        return;
    }
    call_as_list(name);
}
void Gl_Drawing::push() {
    // The braces fill kind, flag, number, count, count2 and v in that order; what a kind does not
    // use keeps its default, which also lets take() compare whole calls.
    take({Kind::Push});
}
void Gl_Drawing::pop() {
    take({Kind::Pop});
}
void Gl_Drawing::translate(float x, float y, float z) {
    take({Kind::Translate, false, 0, 0, 0, {x, y, z, 0}});
}
void Gl_Drawing::rotate(float degrees, float x, float y, float z) {
    // The angle comes first and the axis after it, the order in which both glRotatef and
    // rotation() are given the four values.
    take({Kind::Rotate, false, 0, 0, 0, {degrees, x, y, z}});
}
void Gl_Drawing::scale(float x, float y, float z) {
    take({Kind::Scale, false, 0, 0, 0, {x, y, z, 0}});
}
void Gl_Drawing::material(const Colour &rgba) {
    take({Kind::Material, false, 0, 0, 0, {rgba[0], rgba[1], rgba[2], rgba[3]}});
}
void Gl_Drawing::colour(const Colour &rgba) {
    take({Kind::Colour, false, 0, 0, 0, {rgba[0], rgba[1], rgba[2], rgba[3]}});
}
void Gl_Drawing::line_width(float width) {
    take({Kind::Line_Width, false, 0, 0, 0, {width, 0, 0, 0}});
}
void Gl_Drawing::lines(std::span<const Vec3> ends) {
    // count is the number of points, not of lines; take() fills in the number when it stores them.
    take({Kind::Lines, false, 0, static_cast<int>(ends.size())}, ends);
}
void Gl_Drawing::lighting(bool on) {
    take({Kind::Lighting, on});
}
void Gl_Drawing::letter(char c) {
    // A character without a glyph leaves no call behind, in a recording or outside one.
    if (!letter_strokes(c).empty())
        take({Kind::Letter, false, static_cast<unsigned char>(c)});
}
void Gl_Drawing::sphere(double radius, int slices, int stacks) {
    // The radii travel beside the call as doubles, and when recorded the call keeps only their
    // index. The count fields hold slices and stacks here, slices and loops for a disk.
    take({Kind::Sphere, false, 0, slices, stacks}, {}, {radius, 0, 0});
}
void Gl_Drawing::cylinder(double base, double top, double height, int slices, int stacks,
                          bool inside) {
    take({Kind::Cylinder, inside, 0, slices, stacks}, {}, {base, top, height});
}
void Gl_Drawing::disk(double inner, double outer, int slices, int loops, bool inside) {
    take({Kind::Disk, inside, 0, slices, loops}, {}, {inner, outer, 0});
}
void Gl_Drawing::begin(Shape shape) {
    take({Kind::Begin, false, static_cast<unsigned>(shape)});
}
void Gl_Drawing::normal(const Vec3 &v) {
    take({Kind::Normal, false, 0, 0, 0, {v[0], v[1], v[2], 0}});
}
void Gl_Drawing::vertex(const Vec3 &v) {
    take({Kind::Vertex, false, 0, 0, 0, {v[0], v[1], v[2], 0}});
}
void Gl_Drawing::end() {
    take({Kind::End});
}
void Gl_Drawing::push_attrib(unsigned mask) {
    // Given to GL whole when drawn directly or as a display list; flattening acts only on the four
    // bits defined above.
    take({Kind::Push_Attrib, false, mask});
}
void Gl_Drawing::pop_attrib() {
    take({Kind::Pop_Attrib});
}

} // namespace lkrn_ks_studio_window
