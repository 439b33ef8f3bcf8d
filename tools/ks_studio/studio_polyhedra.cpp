/*
 * Turns the coordination polyhedra around labelled atoms into nested display lists.
 * Build_Polyhedra finds the centres, gathers their bonded neighbours as vertices and has chull3D
 * draw one hull per centre position into a list of its own. Record_Polyhedron_List then repeats
 * those hulls over the lattice translations inside the scene box, in one list per node of the
 * shared Polyhedra vector, and a master list calls the nodes that are not hidden.
 * Add_Scene_Polyhedron runs these steps in that order, and Draw_Polyhedra replays the master list.
 */
#include <algorithm>
#include <cmath>

#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "tools/ks_studio/studio_render.h"

namespace lkrn_studio_render {

using lkrn_studio_draw::Draw;
using lkrn_studio_scene::Bond_Group;
using lkrn_studio_scene::Studio;

namespace {

// Walks Polyhedra as it stands, so a node must already be in the vector with its display_list name
// set. The master name is generated once and then recorded over, and hidden nodes keep their own
// lists but are not called here.
void rebuild_all_list() {
    auto &d = Draw();
    if (!All_Polyhedra_List)
        All_Polyhedra_List = d.gen_lists(1);
    d.new_list(*All_Polyhedra_List);
    for (const Scene_Polyhedron &n : Polyhedra)
        if (!n.nodisplay)
            d.call_list(n.display_list);
    d.end_list();
}

// A centre whose label is also its symbol collects the same CONN groups twice: each
// neighbour is one vertex all the same.
bool has_point(const std::vector<Vec3> &points, const std::array<float, 6> &pair) {
    // Elements 3 to 5 of a pair are the neighbour's end, compared axis by axis in fractional
    // units; elements 0 to 2 are the centre's end, which Build_Polyhedra matches.
    return std::any_of(points.begin(), points.end(), [&](const Vec3 &p) {
        return std::fabs(p[0] - pair[3]) < 0.00001f && std::fabs(p[1] - pair[4]) < 0.00001f &&
               std::fabs(p[2] - pair[5]) < 0.00001f;
    });
}

} // namespace

void Build_Polyhedra(const std::string &label, std::vector<Coordination_Polyhedron> &result,
                     bool &found, bool edge, const std::array<float, 3> &edge_colour,
                     float edge_width, const std::optional<Colour> &colour) {
    result.clear();
    found = false;
    bool any = false;
    const auto centres = lkrn_studio_scene::Find_Atoms_By_Label(label, any);
    if (centres.empty())
        return;
    bool got = false;
    std::vector<Bond_Group> groups = lkrn_studio_scene::Collect_Conn_Bonds(label, got);
    for (const auto &c : centres) {
        // Bond-set names are 10 characters and symbols 2, so eight blanks pad the symbol to the
        // width of a name. Several centres with one symbol append the same groups again, which
        // has_point later reduces to single vertices.
        const auto more = lkrn_studio_scene::Collect_Conn_Bonds(c.symbol + "        ", got);
        groups.insert(groups.end(), more.begin(), more.end());
    }
    if (groups.empty())
        return;
    std::size_t last_count = 0;
    for (const auto &c : centres) {
        Coordination_Polyhedron P;
        P.edges = edge;
        P.edge_colour = edge_colour;
        P.edge_width = edge_width;
        P.centres = c.positions;
        // A colour passed by the caller wins over the atom's own.
        P.colour = colour ? *colour : c.colour;
        for (const Vec3 &centre : P.centres) {
            // Each position keeps its own vertices: a position whose surroundings differ
            // from the first one's must not overrun or truncate them.
            std::vector<Vec3> vertices;
            for (const Bond_Group &g : groups)
                for (const auto &x : g.pairs) {
                    // A pair belongs to this position only if its first end coincides with it, so
                    // a centre at (0, 0, 0) takes no vertex from a pair that starts at (0.5, 0.5,
                    // 0.5).
                    const float dx = centre[0] - x[0], dy = centre[1] - x[1], dz = centre[2] - x[2];
                    if (std::sqrt(dx * dx + dy * dy + dz * dz) < 0.00001f &&
                        !has_point(vertices, x))
                        vertices.push_back(Vec3{x[3], x[4], x[5]});
                }
            last_count = vertices.size();
            // chull3D draws into whichever list is open, so the list is opened before the call and
            // closed right after it. The hull is built in Cartesian coordinates while the stored
            // vertices stay fractional.
            const unsigned list = Draw().gen_lists(1);
            Draw().new_list(list);
            const Hull_Result h = chull3D(lkrn_studio_scene::Frac_To_Cart_Array(vertices), P.colour,
                                          P.edges, P.edge_colour, P.edge_width);
            Draw().end_list();
            // vertices, lists and faces grow together, one entry per centre in the order of
            // P.centres; Record_Polyhedron_List relies on this when it uses one index for both
            // centre and list.
            P.vertices.push_back(std::move(vertices));
            P.lists.push_back(list);
            P.faces.push_back(h.faces);
        }
        result.push_back(std::move(P));
    }
    found = last_count > 0;
}

void Add_Scene_Polyhedron(const std::string &label, bool nodisplay,
                          const std::optional<Colour> &colour, bool edge,
                          const std::array<float, 3> &edge_colour, float edge_width) {
    std::vector<Coordination_Polyhedron> work;
    bool found = false;
    Build_Polyhedra(label, work, found, edge, edge_colour, edge_width, colour);
    if (!found) {
        // Hull lists may already have been compiled for the rejected result, and work holds their
        // only names, so they are released before it goes out of scope. After an early return work
        // is empty and nothing is deleted.
        for (const auto &P : work)
            for (unsigned l : P.lists)
                Draw().delete_lists(l, 1);
        return;
    }
    Scene_Polyhedron node;
    node.label = lkrn_studio_scene::Fit_Text(label, 10);
    node.nodisplay = nodisplay;
    node.polyhedra = std::move(work);
    node.colour = colour;
    node.display_list = Draw().gen_lists(1);
    Polyhedra.push_back(std::move(node));
    // Recorded through the stored element, since node has been moved from; the master list follows
    // because it has to include the new entry.
    Record_Polyhedron_List(Polyhedra.back());
    rebuild_all_list();
}

void Record_Polyhedron_List(Scene_Polyhedron &node) {
    if (!Studio.Scene_Box)
        lkrn_studio_scene::Reset_Scene_Box();
    const auto &b = *Studio.Scene_Box;
    // Whole-cell shifts that can bring a position from the 0 to 1 cell into the box. With the
    // default limits -0.15 and 1.15, lo gives 0 - 1 = -1 and hi gives 1, so -1, 0 and 1 are tried.
    auto lo = [](float v) { return static_cast<int>(std::trunc(v)) - 1; };
    auto hi = [](float v) { return static_cast<int>(std::trunc(v)); };
    auto &d = Draw();
    d.new_list(node.display_list);
    for (int i = lo(b.xmin); i <= hi(b.xmax); ++i)
        for (int j = lo(b.ymin); j <= hi(b.ymax); ++j)
            for (int k = lo(b.zmin); k <= hi(b.zmax); ++k)
                for (const auto &P : node.polyhedra)
                    for (std::size_t m = 0; m < P.centres.size(); ++m) {
                        const Vec3 &c = P.centres[m];
                        // The centre alone decides, so a hull may reach outside the box. A centre
                        // at x = 0.1 in the default box is kept for i = 0 and i = 1 (1.1) but not
                        // for i = -1 (-0.9).
                        if (!lkrn_studio_scene::Inside_Box(Vec3{c[0] + i, c[1] + j, c[2] + k}))
                            continue;
                        // The hull is already compiled at its centre's place, so only the lattice
                        // shift is converted and applied, not the centre itself.
                        const Vec3 t = lkrn_studio_scene::Frac_To_Cart(Vec3{
                            static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)});
                        d.push();
                        d.translate(t[0], t[1], t[2]);
                        d.call_list(P.lists[m]);
                        d.pop();
                    }
    d.end_list();
}

void Draw_Polyhedra() {
    // The copies depend on the box, so they are recorded again under the same names, which the
    // master list already calls. The flags are only read here, not cleared.
    if (Studio.Box_Changed || Studio.Cell_Changed || Studio.Symmetry_Changed)
        for (Scene_Polyhedron &n : Polyhedra)
            Record_Polyhedron_List(n);
    if (All_Polyhedra_List)
        Draw().call_list(*All_Polyhedra_List);
}

void Clear_Polyhedra() {
    for (const Scene_Polyhedron &n : Polyhedra) {
        Draw().delete_lists(n.display_list, 1);
        for (const auto &P : n.polyhedra)
            for (unsigned l : P.lists)
                Draw().delete_lists(l, 1);
    }
    Polyhedra.clear();
    All_Polyhedra_List.reset();
}

void Write_Scene_Polyhedra(int unit) {
    namespace rt = lkrn_runtime;
    // Writes one line per matched atom, so a label shared by two atoms gives two POLY lines.
    for (const Scene_Polyhedron &n : Polyhedra)
        for (const auto &P : n.polyhedra)
            rt::write_unit(unit, "(a,a,a,4f6.3,a)",
                           {"POLY ", n.label, " COLOR", P.colour[0], P.colour[1], P.colour[2],
                            P.colour[3], n.nodisplay ? " NODISPLAY" : ""});
}

} // namespace lkrn_studio_render
