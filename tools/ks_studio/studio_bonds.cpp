// Bond sets: the pairs of atoms whose distance lies in a range, their display lists and
// their lines in a saved file.
#include "tools/ks_studio/studio_scene.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_studio_scene {

using lkrn_studio_draw::Draw;

namespace {

// The cell's matrix is taken once a search, not once a distance: a search over orbits of 192
// positions and 27 cells spent most of its time fetching it. Same sums in the same order as
// Frac_To_Cart, so the same distances.
float distance(const Mat3 *m, const Vec3 &a, const Vec3 &b, const std::array<float, 3> &t) {
    // The shift t belongs to b: the vector runs from b, moved by t cells, to a.
    const Vec3 f{a[0] - b[0] - t[0], a[1] - b[1] - t[1], a[2] - b[2] - t[2]};
    // Without a cell matrix the differences are taken as Cartesian and measured directly.
    if (!m)
        return std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    const Mat3 &M = *m;
    const float c0 = M(0, 0) * f[0] + M(0, 1) * f[1] + M(0, 2) * f[2];
    const float c1 = M(1, 0) * f[0] + M(1, 1) * f[1] + M(1, 2) * f[2];
    const float c2 = M(2, 0) * f[0] + M(2, 1) * f[1] + M(2, 2) * f[2];
    return std::sqrt(c0 * c0 + c1 * c1 + c2 * c2);
}

// The list holds calls to the sets' own lists. It has to be rebuilt when a set is added, removed,
// hidden or shown, but not when a set's list is refilled under the same number.
void rebuild_all_bonds_list() {
    auto &d = Draw();
    if (!Studio.All_Bonds_List)
        Studio.All_Bonds_List = d.gen_lists(1);
    d.new_list(*Studio.All_Bonds_List);
    for (const Scene_Bond_Set &s : Studio.Bond_Sets)
        if (!s.nodisplay)
            d.call_list(s.display_list);
    d.end_list();
}

// Shared by bonds between labels and connections between element symbols; conn selects which. When
// either side finds no atom, nothing is stored and no list is made.
void add_set(const std::string &name1, const std::string &name2, float dmin, float dmax,
             float radius, bool nodisplay, const std::optional<Colour> &colour, bool conn) {
    bool found1 = false, found2 = false;
    const std::vector<Scene_Atom> first =
        conn ? Find_Atoms_By_Symbol(name1, found1) : Find_Atoms_By_Label(name1, found1);
    const std::vector<Scene_Atom> second =
        conn ? Find_Atoms_By_Symbol(name2, found2) : Find_Atoms_By_Label(name2, found2);
    if (first.empty() || second.empty())
        return;
    Scene_Bond_Set set;
    set.groups = Search_Bonds(first, second, dmin, dmax, conn, colour);
    // A symbol is first cut to 2 characters and then padded to 10, so both kinds of set store
    // names of one width. Collect_Conn_Bonds relies on this when it compares names.
    set.name1 = Fit_Text(conn ? Fit_Text(name1, 2) : name1, 10);
    set.name2 = Fit_Text(conn ? Fit_Text(name2, 2) : name2, 10);
    set.dmin = dmin;
    set.dmax = dmax;
    set.is_conn = conn;
    set.own_colour = colour.has_value();
    set.radius = radius;
    set.nodisplay = nodisplay;
    // One cylinder list serves all the sets and is made with the first of them, before
    // Build_Bond_Set_List records calls to it.
    if (!Studio.Cylinder_List) {
        Studio.Cylinder_List = Draw().gen_lists(1);
        if (Studio.Hooks.build_cylinder_list)
            Studio.Hooks.build_cylinder_list();
    }
    set.display_list = Draw().gen_lists(1);
    Studio.Bond_Sets.push_back(std::move(set));
    // The set was moved into the vector, so the stored one is built. Its list is filled before the
    // list of all bonds is made to call it.
    Build_Bond_Set_List(Studio.Bond_Sets.back());
    rebuild_all_bonds_list();
}

} // namespace

// Gives one group for each pair of atoms examined, even when no distance fits. Each input must
// hold atoms of a single label or symbol, because only the first atom of each is compared to
// decide whether the two sides are the same.
std::vector<Bond_Group> Search_Bonds(const std::vector<Scene_Atom> &first,
                                     const std::vector<Scene_Atom> &second, float dmin, float dmax,
                                     bool by_symbol, const std::optional<Colour> &colour) {
    std::vector<Bond_Group> groups;
    if (first.empty() || second.empty())
        return groups;
    const bool same =
        by_symbol ? first[0].symbol == second[0].symbol : first[0].label == second[0].label;
    std::vector<std::array<float, 6>> work;
    // A null pointer tells distance() that there is no cell.
    const Mat3 *cell = Studio.Scene_Cell ? &Studio.Scene_Cell->M : nullptr;
    for (std::size_t i = 0; i < first.size(); ++i) {
        const Scene_Atom &ai = first[i];
        // With the same atoms on both sides, pair (i, j) is also pair (j, i), so j stops at i.
        // Three atoms give 6 pairs instead of 9; an atom is still paired with itself, to find
        // bonds between its symmetry images.
        const std::size_t jmax = same ? i + 1 : second.size();
        for (std::size_t j = 0; j < jmax; ++j) {
            const Scene_Atom &aj = second[j];
            work.clear();
            const Vec3 dp{ai.position[0] - aj.position[0], ai.position[1] - aj.position[1],
                          ai.position[2] - aj.position[2]};
            // True for an atom paired with itself and for two atoms sharing a place. The
            // difference is in the stored coordinates, so 0.01 is a fraction of the cell edge when
            // there is a cell.
            const bool coincide = Vector_Length(dp) <= 0.01f;
            for (std::size_t m = 0; m < ai.positions.size(); ++m) {
                const Vec3 &pm = ai.positions[m];
                // The partner is tried in its own cell and the 26 around it, since a bond may
                // cross a face, an edge or a corner.
                for (int t1 = -1; t1 <= 1; ++t1)
                    for (int t2 = -1; t2 <= 1; ++t2)
                        for (int t3 = -1; t3 <= 1; ++t3) {
                            const std::array<float, 3> t{static_cast<float>(t1),
                                                         static_cast<float>(t2),
                                                         static_cast<float>(t3)};
                            // Two atoms at one place need not have orbits of one length.
                            const std::size_t lmax = coincide ? std::min(m + 1, aj.positions.size())
                                                              : aj.positions.size();
                            // For coinciding atoms l stops at m: the pair m = 0, l = 1 is left out
                            // because m = 1, l = 0 finds the same bond with the opposite shift.
                            for (std::size_t l = 0; l < lmax; ++l) {
                                const Vec3 &pl = aj.positions[l];
                                const float d = distance(cell, pm, pl, t);
                                // The last condition keeps an atom from being bonded to itself,
                                // even when dmin is 0. The second end is stored with its cell
                                // shift added, so its coordinates may lie outside the cell.
                                if (dmin <= d && d <= dmax && d > 0.01f)
                                    work.push_back({pm[0], pm[1], pm[2], pl[0] + t[0], pl[1] + t[1],
                                                    pl[2] + t[2]});
                            }
                        }
            }
            Bond_Group g;
            g.colour1 = colour ? *colour : ai.colour;
            g.colour2 = colour ? *colour : aj.colour;
            // A group without bonds gets one pair with equal ends, so pairs is never empty.
            // Build_Bond_Set_List skips such a pair.
            if (work.empty())
                g.pairs.push_back({0, 0, 0, 0, 0, 0});
            else
                g.pairs = work;
            groups.push_back(std::move(g));
        }
    }
    return groups;
}

void Add_Bond_Set(const std::string &name1, const std::string &name2, float dmin, float dmax,
                  float radius, bool nodisplay, const std::optional<Colour> &colour) {
    add_set(name1, name2, dmin, dmax, radius, nodisplay, colour, false);
}

void Add_Conn_Set(const std::string &sym1, const std::string &sym2, float dmin, float dmax,
                  float radius, bool nodisplay, const std::optional<Colour> &colour) {
    add_set(sym1, sym2, dmin, dmax, radius, nodisplay, colour, true);
}

// Compiles the bonds inside the box into the set's existing list. Each bond is drawn as two
// halves, each in the colour of its own atom. It must be run again when the box changes, because
// the box is applied here and not while drawing.
void Build_Bond_Set_List(Scene_Bond_Set &set) {
    if (!Studio.Scene_Box)
        Reset_Scene_Box();
    const Scene_Box_Type &b = *Studio.Scene_Box;
    // The cast cuts towards zero and the extra cell below covers negative limits: a box from -0.5
    // to 1.5 gives cells -1 to 1.
    auto lo = [](float v) { return static_cast<int>(v) - 1; };
    auto hi = [](float v) { return static_cast<int>(v); };
    // The cells of the box that can hold both ends of a pair, with a margin for the rounding
    // of the ends (each is still checked): a set of many pairs in a large box visits the bonds
    // it draws, not every pair in every cell.
    auto cells = [](float u, float v, int first, int last, float min, float max) {
        const double a = std::min(u, v), z = std::max(u, v),
                     margin = 1e-3 + 1e-5 * (std::fabs(a) + std::fabs(z) + std::fabs(min) +
                                             std::fabs(max));
        // Both ends must fit on this axis, so the lower end sets the first cell and the upper end
        // the last. Ends at 0.2 and -0.1 in a box from 0 to 2 leave only cell 1, which puts them
        // at 1.2 and 0.9.
        const double from = std::ceil(min - a - margin), to = std::floor(max - z + margin);
        // The value is limited to last + 1 before the cast, so it fits an int, and a bound that is
        // not finite leaves the range as it was. If no cell fits, first ends up above last and the
        // loops do not run.
        if (std::isfinite(from) && from > first)
            first = static_cast<int>(std::min<double>(from, last + 1));
        if (std::isfinite(to) && to < last)
            last = static_cast<int>(std::max<double>(to, first - 1));
        return std::pair{first, last};
    };
    auto &d = Draw();
    const unsigned cylinder = Studio.Cylinder_List.value_or(0);
    d.new_list(set.display_list);
    for (const Bond_Group &g : set.groups)
        for (const auto &pr : g.pairs) {
            const auto [i0, i1] = cells(pr[0], pr[3], lo(b.xmin), hi(b.xmax), b.xmin, b.xmax);
            const auto [j0, j1] = cells(pr[1], pr[4], lo(b.ymin), hi(b.ymax), b.ymin, b.ymax);
            const auto [k0, k1] = cells(pr[2], pr[5], lo(b.zmin), hi(b.zmax), b.zmin, b.zmax);
            for (int i = i0; i <= i1; ++i)
                for (int j = j0; j <= j1; ++j)
                    for (int k = k0; k <= k1; ++k) {
                        const Vec3 p1{pr[0] + i, pr[1] + j, pr[2] + k};
                        const Vec3 p2{pr[3] + i, pr[4] + j, pr[5] + k};
                        // Equal ends mark the placeholder of an empty group. They must be dropped
                        // before the division by len below, which would be zero for them.
                        if (!Inside_Box(p1) || !Inside_Box(p2) || p1 == p2)
                            continue;
                        // The ends are converted before the midpoint and the angles are taken,
                        // because angles between fractional coordinates are not those of the real
                        // cell.
                        const Vec3 c1 = Frac_To_Cart(p1), c2 = Frac_To_Cart(p2);
                        const Vec3 m{(c1[0] + c2[0]) / 2, (c1[1] + c2[1]) / 2, (c1[2] + c2[2]) / 2};
                        const Vec3 dv{c2[0] - c1[0], c2[1] - c1[1], c2[2] - c1[2]};
                        const float len = Vector_Length(dv);
                        const float azimuth = (dv[0] == 0 && dv[1] == 0)
                                                  ? 0.0f
                                                  : std::atan2(dv[1], dv[0]) * 57.29578f;
                        const float elevation =
                            90.0f - std::acos(std::clamp(dv[2] / len, -1.0f, 1.0f)) * 57.29578f;
                        // The first half starts at the first atom and the second at the midpoint.
                        // Both run in the same direction for half the length.
                        const std::array<std::pair<Vec3, Colour>, 2> halves = {
                            std::pair{c1, g.colour1}, std::pair{m, g.colour2}};
                        for (const auto &[from, col] : halves) {
                            d.push();
                            d.translate(from[0], from[1], from[2]);
                            // The steps act on the cylinder in reverse order: it is scaled along
                            // x, tilted out of the xy plane, turned about z and then moved. The
                            // minus sign is needed because a positive turn about y takes x towards
                            // -z.
                            d.rotate(azimuth, 0, 0, 1);
                            d.rotate(-elevation, 0, 1, 0);
                            d.material(col);
                            // Only x is stretched to half the bond's length; y and z take the
                            // set's radius, so the thickness does not depend on the length.
                            d.scale(len / 2, set.radius, set.radius);
                            d.call_list(cylinder);
                            d.pop();
                        }
                    }
        }
    d.end_list();
}

// After a change of the box each set is refilled under its old number, so the list of all bonds
// stays valid. The flag is only read here.
void Draw_Bond_Sets() {
    if (Studio.Box_Changed)
        for (Scene_Bond_Set &s : Studio.Bond_Sets)
            Build_Bond_Set_List(s);
    if (Studio.All_Bonds_List)
        Draw().call_list(*Studio.All_Bonds_List);
}

// Sets are numbered from 1 and later ones move down by one. The list of all bonds is rebuilt at
// the end, so that it no longer calls the deleted list.
void Delete_Bond_Set(int n) {
    if (n < 1 || n > static_cast<int>(Studio.Bond_Sets.size()))
        return;
    Draw().delete_lists(Studio.Bond_Sets[static_cast<std::size_t>(n - 1)].display_list, 1);
    Studio.Bond_Sets.erase(Studio.Bond_Sets.begin() + (n - 1));
    rebuild_all_bonds_list();
}

// Hiding works through the list of all bonds alone; the sets keep their own lists and can be shown
// again without a new search.
void Set_Bonds_Nodisplay(bool flag) {
    for (Scene_Bond_Set &s : Studio.Bond_Sets)
        s.nodisplay = flag;
    rebuild_all_bonds_list();
}

void Clear_Bond_Sets() {
    for (const Scene_Bond_Set &s : Studio.Bond_Sets)
        Draw().delete_lists(s.display_list, 1);
    Studio.Bond_Sets.clear();
    // With no number left, Draw_Bond_Sets draws nothing until the next set brings a new list.
    Studio.All_Bonds_List.reset();
}

// Items follow the order of the sets, with the entry for a new bond last and counted. A set of Fe
// and O reads "Fe--O"; two names of 10 and the dashes fill the width of 22.
std::vector<std::string> Bond_Set_Names(int &count) {
    std::vector<std::string> items;
    for (const Scene_Bond_Set &s : Studio.Bond_Sets)
        items.push_back(Fit_Text(std::string(lkrn_text::trim(s.name1)) + "--" +
                                     std::string(lkrn_text::trim(s.name2)),
                                 22));
    items.push_back(Fit_Text("-New bond-", 22));
    count = static_cast<int>(items.size());
    return items;
}

Bond_Set_Fields Get_Bond_Set(int n) {
    Bond_Set_Fields f;
    if (n < 1 || n > static_cast<int>(Studio.Bond_Sets.size()))
        return f;
    const Scene_Bond_Set &s = Studio.Bond_Sets[static_cast<std::size_t>(n - 1)];
    f.name1 = s.name1;
    f.name2 = s.name2;
    f.dmin = s.dmin;
    f.dmax = s.dmax;
    f.radius = s.radius;
    f.is_conn = s.is_conn;
    f.own_colour = s.own_colour;
    f.nodisplay = s.nodisplay;
    // A set has no colour field of its own. The first group's first colour stands for it, which is
    // the atom's colour unless own_colour is true; white is used when there are no groups.
    f.colour = s.groups.empty() ? Colour{1, 1, 1, 1} : s.groups.front().colour1;
    return f;
}

// Takes the sets whose first name matches and whose second differs, so colour1 in the result
// belongs to the named side. found can be true although the groups hold only placeholder pairs.
std::vector<Bond_Group> Collect_Conn_Bonds(const std::string &name, bool &found) {
    std::vector<Bond_Group> out;
    found = false;
    const std::string key = Fit_Text(name, 10);
    for (const Scene_Bond_Set &s : Studio.Bond_Sets)
        if (s.name1 == key && s.name2 != key && s.dmin < Studio.Max_Conn_Distance) {
            found = true;
            out.insert(out.end(), s.groups.begin(), s.groups.end());
        }
    return out;
}

void Write_Bond_Sets(int unit) {
    namespace rt = lkrn_runtime;
    for (const Scene_Bond_Set &s : Studio.Bond_Sets) {
        const std::string head =
            std::string(s.is_conn ? "CONN " : "BOND ") + Saved_Word(s.name1) + Saved_Word(s.name2);
        // Both texts are 10 characters long, so the lines keep one length whether the set is
        // hidden or not.
        const std::string_view hidden = s.nodisplay ? " NODISPLAY" : "          ";
        // The colour is written only when it was given for the set. Otherwise it came from the
        // atoms and the line carries none.
        if (s.own_colour) {
            const Colour c = s.groups.empty() ? Colour{1, 1, 1, 1} : s.groups.front().colour1;
            rt::write_unit(unit, "(a,2f7.3,a,f7.3,a,4f6.3,a)",
                           {head, s.dmin, s.dmax, " RADIUS", s.radius, " COLOR", c[0], c[1], c[2],
                            c[3], hidden});
        } else {
            rt::write_unit(unit, "(a,2f6.3,a,f6.3,a)",
                           {head, s.dmin, s.dmax, " RADIUS", s.radius, hidden});
        }
    }
}

} // namespace lkrn_studio_scene
