// The incremental convex hull: a double triangle, a fourth point off its plane, then each
// further point added by removing the faces it sees and closing the hole with a cone.
#include <cmath>

#include "library/foundation/math_3D.h"
#include "tools/ks_studio/studio_render.h"

namespace lkrn_studio_render {

using lkrn_studio_draw::Draw;
using lkrn_studio_draw::Shape;

namespace {

// cone_edge holds the edge from this vertex to the point being added, so that two neighbouring
// cone faces share it; clean sets it back to -1 after each point. prev and next belong to Ring.
struct Hull_Vertex {
    Vec3 coords{};
    int number = 0;
    bool on_hull = false, processed = false;
    int cone_edge = -1;
    int prev = -1, next = -1;
};
// faces holds the two faces that meet here, -1 for a free slot. new_face keeps the cone face built
// on this edge until clean puts it in place of the visible one.
struct Hull_Edge {
    std::array<int, 2> faces{-1, -1};
    std::array<int, 2> ends{-1, -1};
    int new_face = -1;
    bool to_delete = false;
    int prev = -1, next = -1;
};
// The order of vertices gives the face its outer side: seen from outside the hull they run
// anticlockwise. volume and face_normal both depend on it.
struct Hull_Face {
    std::array<int, 3> edges{-1, -1, -1};
    std::array<int, 3> vertices{-1, -1, -1};
    bool visible = false;
    int prev = -1, next = -1;
};

// Circular doubly linked lists over pools; a new record goes just before the head.
template <class T> struct Ring {
    // Records are named by index, because growing the pool moves them. Do not hold a reference
    // across make().
    std::vector<T> pool;
    int head = -1;
    T &operator[](int i) { return pool[static_cast<std::size_t>(i)]; }
    int make() {
        pool.emplace_back();
        const int i = static_cast<int>(pool.size()) - 1;
        if (head < 0) {
            head = i;
            pool.back().prev = pool.back().next = i;
        } else {
            const int last = (*this)[head].prev;
            (*this)[i].next = head;
            (*this)[i].prev = last;
            (*this)[last].next = i;
            (*this)[head].prev = i;
        }
        return i;
    }
    // Only the links change; the record stays in the pool, so other indexes keep their meaning.
    // Removing the head passes that role to its successor, and removing the last record empties
    // the ring.
    void unlink(int i) {
        if ((*this)[i].next == i) {
            head = -1;
            return;
        }
        if (head == i)
            head = (*this)[i].next;
        (*this)[(*this)[i].prev].next = (*this)[i].next;
        (*this)[(*this)[i].next].prev = (*this)[i].prev;
    }
    // Indexes in list order, taken before any change.
    std::vector<int> order() {
        std::vector<int> out;
        if (head < 0)
            return out;
        int i = head;
        do {
            out.push_back(i);
            i = (*this)[i].next;
        } while (i != head);
        return out;
    }
};

struct Hull {
    Ring<Hull_Vertex> V;
    Ring<Hull_Edge> E;
    Ring<Hull_Face> F;

    // Clears the edge out of its faces before unlinking it, so that remove_face does not later
    // follow a stale index.
    void remove_edge(int e) {
        for (int f : E[e].faces)
            if (f >= 0)
                for (int &slot : F[f].edges)
                    if (slot == e)
                        slot = -1;
        E.unlink(e);
    }
    void remove_face(int f) {
        for (int e : F[f].edges)
            if (e >= 0)
                for (int &slot : E[e].faces)
                    if (slot == f)
                        slot = -1;
        F.unlink(f);
    }

    static Vec3 sub(const Vec3 &a, const Vec3 &b) {
        return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    }

    // Six times the signed volume of the tetrahedron from face f to p, negative when p lies on the
    // outer side. For the face (0,0,0), (1,0,0), (0,1,0) and p = (0,0,1) it is -1, so p sees the
    // face.
    float volume(int f, int p) {
        const Vec3 &q = V[p].coords;
        const Vec3 A = sub(V[F[f].vertices[0]].coords, q);
        const Vec3 B = sub(V[F[f].vertices[1]].coords, q);
        const Vec3 C = sub(V[F[f].vertices[2]].coords, q);
        return A[0] * (B[1] * C[2] - B[2] * C[1]) + A[1] * (B[2] * C[0] - B[0] * C[2]) +
               A[2] * (B[0] * C[1] - B[1] * C[0]);
    }

    bool collinear(int a, int b, int c) {
        const Vec3 n = lkrn_math_3d::cross_product_sp(sub(V[b].coords, V[a].coords),
                                                      sub(V[c].coords, V[a].coords));
        return std::fabs(n[0]) < 0.0001f && std::fabs(n[1]) < 0.0001f && std::fabs(n[2]) < 0.0001f;
    }

    // With fold < 0 three new edges are made. Otherwise the face shares the three edges of fold,
    // whose ends are rewritten for the reversed triangle, and faces[0] now names the new face.
    int make_face(int q0, int q1, int q2, int fold) {
        std::array<int, 3> e{};
        if (fold < 0) {
            e = {E.make(), E.make(), E.make()};
        } else {
            e = {F[fold].edges[2], F[fold].edges[1], F[fold].edges[0]};
        }
        E[e[0]].ends = {q0, q1};
        E[e[1]].ends = {q1, q2};
        E[e[2]].ends = {q2, q0};
        const int f = F.make();
        F[f].edges = e;
        F[f].vertices = {q0, q1, q2};
        for (int k : e)
            E[k].faces[0] = f;
        return f;
    }

    // A free slot counts as not visible, which add_point needs when it meets a cone edge with a
    // slot still unfilled.
    bool visible(int f) { return f >= 0 && F[f].visible; }

    // Builds the triangle from edge e to point p, where exactly one face of e is visible. The cone
    // edges at both ends are reused if a neighbouring cone face has already made them.
    int make_cone_face(int e, int p) {
        std::array<int, 2> ne{};
        for (int k = 0; k < 2; ++k) {
            const int end = E[e].ends[static_cast<std::size_t>(k)];
            if (V[end].cone_edge >= 0) {
                ne[static_cast<std::size_t>(k)] = V[end].cone_edge;
            } else {
                const int x = E.make();
                E[x].ends = {end, p};
                V[end].cone_edge = x;
                ne[static_cast<std::size_t>(k)] = x;
            }
        }
        const int f = F.make();
        F[f].edges = {e, ne[0], ne[1]};
        // The new face takes the visible face's place along e and must run along it in the same
        // direction. If that face is {4, 7, 9} and e ends at {7, 4}, the new one is {4, 7, p}.
        const int fv = visible(E[e].faces[0]) ? E[e].faces[0] : E[e].faces[1];
        int i = 0;
        while (i < 2 && F[fv].vertices[static_cast<std::size_t>(i)] != E[e].ends[0])
            ++i;
        if (F[fv].vertices[static_cast<std::size_t>((i + 1) % 3)] != E[e].ends[1]) {
            F[f].vertices[0] = E[e].ends[1];
            F[f].vertices[1] = E[e].ends[0];
        } else {
            F[f].vertices[0] = E[e].ends[0];
            F[f].vertices[1] = E[e].ends[1];
            // Keeps edges[k] between vertices k and k+1 in this orientation too.
            std::swap(F[f].edges[1], F[f].edges[2]);
        }
        F[f].vertices[2] = p;
        // The first cone face on a side edge fills slot 0, its neighbour slot 1.
        for (int x : ne) {
            auto &slots = E[x].faces;
            if (slots[0] < 0)
                slots[0] = f;
            else if (slots[1] < 0)
                slots[1] = f;
        }
        return f;
    }

    bool add_point(int p) {
        bool any = false;
        // All faces must be marked before the edges are examined, since an edge is sorted by both
        // of its faces. Faces in the plane of p count as not seen.
        for (int f : F.order())
            if (volume(f, p) < 0) {
                F[f].visible = true;
                any = true;
            }
        if (!any) {
            V[p].on_hull = false;
            return false;
        }
        // Edges made on the way are appended and met too: by then they have both faces.
        if (E.head < 0)
            return true;
        int e = E.head;
        do {
            // Taken before make_cone_face can append edges at the end of the ring.
            const int next = E[e].next;
            const bool v0 = visible(E[e].faces[0]), v1 = visible(E[e].faces[1]);
            // Between two visible faces the edge disappears with them. Between a visible and a
            // hidden one it lies on the rim of the hole and gets a cone face.
            if (v0 && v1)
                E[e].to_delete = true;
            else if (v0 || v1)
                E[e].new_face = make_cone_face(e, p);
            e = next;
        } while (e != E.head);
        return true;
    }

    void clean(int &walk_next) {
        // Must come before the faces are removed: once a visible face is cleared from its slot,
        // the test could no longer tell which slot to replace and would overwrite the hidden
        // neighbour.
        for (int e : E.order())
            if (E[e].new_face >= 0) {
                if (visible(E[e].faces[0]))
                    E[e].faces[0] = E[e].new_face;
                else
                    E[e].faces[1] = E[e].new_face;
                E[e].new_face = -1;
            }
        for (int e : E.order())
            if (E[e].to_delete)
                remove_edge(e);
        for (int f : F.order())
            if (F[f].visible)
                remove_face(f);
        // A vertex is on the hull exactly when a remaining edge ends at it. Unprocessed points are
        // kept below, as they have not been tried yet.
        for (int e : E.order())
            for (int end : E[e].ends) {
                V[end].on_hull = true;
                V[end].cone_edge = -1;
            }
        for (int v : V.order())
            if (V[v].processed && !V[v].on_hull) {
                // The caller's walk has already fetched its next point; if that one is dropped,
                // the walk moves on to its successor.
                if (v == walk_next)
                    walk_next = V[v].next;
                V.unlink(v);
            }
        for (int v : V.order()) {
            V[v].on_hull = false;
            V[v].cone_edge = -1;
        }
    }

    // Points outwards and is not normalised: its length is twice the area of the triangle.
    Vec3 face_normal(int f) {
        const Vec3 &a = V[F[f].vertices[0]].coords, &b = V[F[f].vertices[1]].coords,
                   &c = V[F[f].vertices[2]].coords;
        return lkrn_math_3d::cross_product_sp(sub(b, a), sub(c, b));
    }
};

void fail(const char *message) {
    Hull_Error = true;
    Hull_Error_Message = message;
}

} // namespace

Hull_Result chull3D(const std::vector<Vec3> &points, const Colour &face_colour, bool edges,
                    const std::array<float, 3> &edge_colour, float edge_width) {
    Hull_Result result;
    Hull_Error = false;
    if (points.size() < 4) {
        fail(" At least 4 points are required for 3D convex Hull");
        return result;
    }
    Hull h;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const int v = h.V.make();
        h.V[v].coords = points[i];
        h.V[v].number = static_cast<int>(i) + 1;
    }
    // The double triangle on the first three points that are not on one line.
    int q0 = h.V.head;
    // Slides along the ring in windows of three consecutive points. With the first three on a line
    // and the fourth beside it, the start moves to the second point. Coming back to the head means
    // that no window worked.
    while (h.collinear(q0, h.V[q0].next, h.V[h.V[q0].next].next)) {
        q0 = h.V[q0].next;
        if (q0 == h.V.head) {
            fail("All points are colinear.");
            return result;
        }
    }
    const int q1 = h.V[q0].next, q2 = h.V[q1].next;
    h.V[q0].processed = h.V[q1].processed = h.V[q2].processed = true;
    const int f0 = h.make_face(q0, q1, q2, -1);
    const int f1 = h.make_face(q2, q1, q0, f0);
    // The second make_face put f1 into slot 0 of the shared edges, so f0 goes into slot 1. Each
    // edge now has both faces, as add_point requires.
    for (int e : h.F[f1].edges)
        h.E[e].faces[1] = f0;
    int q3 = h.V[q2].next;
    bool coplanar = false;
    // Looks for a point off the plane of the triangle. Unlike the failures above, a coplanar set
    // raises Hull_Error but does not return, so the flag has to be checked even when faces come
    // back.
    while (std::fabs(h.volume(f0, q3)) <= 0.00001f) {
        q3 = h.V[q3].next;
        if (q3 == q0) {
            fail("The Hull is coplanar.");
            coplanar = true;
            break;
        }
    }
    // Starting the walk at q3 gives the flat double triangle a volume before any other point is
    // tested against it.
    if (!coplanar)
        h.V.head = q3;

    int v = h.V.head;
    do {
        int next = h.V[v].next;
        if (!h.V[v].processed) {
            h.V[v].processed = true;
            h.add_point(v);
            h.clean(next);
        }
        v = next;
    } while (v != h.V.head);

    auto &d = Draw();
    for (int f : h.F.order()) {
        const Vec3 n = h.face_normal(f);
        d.material(face_colour);
        d.begin(Shape::Triangles);
        d.normal(n);
        std::array<Vec3, 3> tri{};
        for (std::size_t k = 0; k < 3; ++k) {
            tri[k] = h.V[h.F[f].vertices[k]].coords;
            d.vertex(tri[k]);
        }
        d.end();
        result.triangles.push_back(tri);
        ++result.faces;
    }
    const std::vector<int> edge_order = h.E.order();
    // Counts all hull edges, drawn or not. A cube cut into 12 triangles has 18 edges, but the 6
    // face diagonals are skipped below, which leaves drawn_edges at 12.
    result.edges = static_cast<int>(edge_order.size());
    if (edges) {
        d.push_attrib(0x0B50u);
        d.lighting(false);
        d.line_width(edge_width);
        d.colour(Colour{edge_colour[0], edge_colour[1], edge_colour[2], 1.0f});
        for (int e : edge_order) {
            const auto &fs = h.E[e].faces;
            if (fs[0] < 0 || fs[1] < 0)
                continue;
            // Unit normals make the comparison independent of triangle size; an edge whose faces
            // agree within 0.01 in each component is only a seam within a flat face.
            const Vec3 a = lkrn_studio_scene::Unit_Vector(h.face_normal(fs[0]));
            const Vec3 b = lkrn_studio_scene::Unit_Vector(h.face_normal(fs[1]));
            bool differ = false;
            for (int k = 0; k < 3; ++k)
                differ = differ || std::fabs(a[k] - b[k]) > 0.01f;
            if (!differ)
                continue;
            d.begin(Shape::Lines);
            d.vertex(h.V[h.E[e].ends[0]].coords);
            d.vertex(h.V[h.E[e].ends[1]].coords);
            d.end();
            ++result.drawn_edges;
        }
        d.pop_attrib();
    }
    return result;
}

} // namespace lkrn_studio_render
