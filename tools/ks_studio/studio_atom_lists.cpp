/*
 * Turns the scene's atoms and magnetic moments into display lists and draws them. Each object is
 * compiled into its own list, and a master list for each kind calls the lists of the objects that
 * are shown. The draw functions recompile the objects when the scene's change flags ask for it and
 * then call the master, which refers to lists by name and so need not be rebuilt. Scene, cell, box
 * and the shared sphere and arrow lists come from Studio; the box must exist before cells are
 * walked, so the compile functions reset it when it is missing.
 */
#include <cmath>
#include <complex>

#include "tools/ks_studio/studio_render.h"

namespace lkrn_studio_render {

using lkrn_studio_draw::Draw;
using lkrn_studio_scene::Direction_Angles;
using lkrn_studio_scene::Frac_To_Cart;
using lkrn_studio_scene::Inside_Box;
using lkrn_studio_scene::Reset_Scene_Box;
using lkrn_studio_scene::Skp_Entry;
using lkrn_studio_scene::Studio;

namespace {

struct Range {
    int lo, hi;
};
// trunc(min) - 1 .. trunc(max) + 1 on each axis.
std::array<Range, 3> box_ranges() {
    // Needs Scene_Box to be set. The extra cell on either side catches positions that a lattice
    // shift brings into the box: for 0 to 1 the shifts run from -1 to 2, and Inside_Box then drops
    // what falls outside.
    const auto &b = *Studio.Scene_Box;
    auto r = [](float lo, float hi) {
        return Range{static_cast<int>(std::trunc(lo)) - 1, static_cast<int>(std::trunc(hi)) + 1};
    };
    return {r(b.xmin, b.xmax), r(b.ymin, b.ymax), r(b.zmin, b.zmax)};
}

// Without a cell the components are taken as Cartesian already and returned unchanged.
Vec3 to_cartesian_axes(const Vec3 &v) {
    if (!Studio.Scene_Cell)
        return v;
    const auto &N = Studio.Scene_Cell->N;
    Vec3 r{};
    for (int i = 0; i < 3; ++i)
        r[i] = N(i, 0) * v[0] + N(i, 1) * v[1] + N(i, 2) * v[2];
    return r;
}

void sphere_at(const Vec3 &p, float r) {
    auto &d = Draw();
    const Vec3 c = Frac_To_Cart(p);
    d.push();
    // The move comes before the scaling so that the radius sizes the sphere without multiplying
    // its position.
    d.translate(c[0], c[1], c[2]);
    d.scale(r, r, r);
    d.call_list(*Studio.Sphere_List);
    d.pop();
}

// Uses a[0] as the length and a[1], a[2] as turns about z and y. The arrow lies along x in its
// list, so only x is stretched: length 2 at scale 0.5 gives a factor of 1. Moments of 0.0001 or
// less draw nothing.
void moment_arrow(const Vec3 &moment, float scale, const Colour &colour) {
    auto &d = Draw();
    const Vec3 a = Direction_Angles(to_cartesian_axes(moment));
    d.push();
    d.rotate(a[1], 0, 0, 1);
    d.rotate(-a[2], 0, 1, 0);
    if (a[0] > 0.0001f && Studio.Arrow_List) {
        d.scale(a[0] * scale, 1, 1);
        d.material(colour);
        d.call_list(*Studio.Arrow_List);
    }
    d.pop();
}

// The 201 points that the moment of site i traces over one period.
std::array<Vec3, 201> envelope_points(const Scene_Magnetic_Atom &m, int i) {
    std::array<Vec3, 201> pts{};
    const double two_pi = 6.283185307179586;
    // s runs from 0 to 1 inclusive, so the last point repeats the phase of the first and closes
    // the curve. With phase 0, j = 50 gives s = 0.25 and an angle of minus a quarter turn, where
    // the sum picks up the imaginary part of C.
    for (int j = 0; j <= 200; ++j) {
        const float s = static_cast<float>(j) / 200.0f;
        Vec3 E{0, 0, 0};
        for (const Skp_Entry &e : m.components) {
            // Sites count from 1. A component without a coefficient for this site adds nothing.
            if (i < 1 || i > static_cast<int>(e.site_coefficients.size()))
                continue;
            const double arg = -two_pi * (e.phase + s);
            const std::complex<float> f(static_cast<float>(std::cos(arg)),
                                        static_cast<float>(std::sin(arg)));
            const auto &C = e.site_coefficients[static_cast<std::size_t>(i - 1)];
            for (int r = 0; r < 3; ++r)
                E[r] += (C[r] * f).real();
        }
        for (int r = 0; r < 3; ++r)
            E[r] *= m.scale * 0.5f;
        pts[static_cast<std::size_t>(j)] = to_cartesian_axes(E);
    }
    return pts;
}

// The master's name is reserved once and reused. With no objects the old list is left as it is,
// which is why the draw functions also test for an empty scene. A change of nodisplay shows only
// after the master is compiled again.
template <class Object>
void compile_master(std::optional<unsigned> &master, const std::vector<Object> &objects) {
    if (objects.empty())
        return;
    auto &d = Draw();
    if (!master)
        master = d.gen_lists(1);
    d.new_list(*master);
    for (const Object &o : objects)
        if (!o.nodisplay)
            d.call_list(o.display_list);
    d.end_list();
}

// Lighting, among others; the rim is drawn unlit.
constexpr unsigned Lighting_Attributes = 0x00000040u | 0x00000004u;

} // namespace

void Compile_Scene_Atom(Scene_Atom &atom) {
    if (!Studio.Scene_Box)
        Reset_Scene_Box();
    // Positions depend on the space group, so they are renewed before the list is filled from
    // them.
    if (Studio.Symmetry_Changed && Studio.Scene_Space_Group)
        lkrn_studio_scene::Set_Atom_Positions(atom, *Studio.Scene_Space_Group);
    auto &d = Draw();
    d.new_list(atom.display_list);
    d.material(atom.colour);
    const float r = atom.radius;
    if (Studio.Molecule_Mode) {
        if (!atom.positions.empty())
            sphere_at(atom.positions.front(), r);
    } else {
        const auto R = box_ranges();
        for (int tx = R[0].lo; tx <= R[0].hi; ++tx)
            for (int ty = R[1].lo; ty <= R[1].hi; ++ty)
                for (int tz = R[2].lo; tz <= R[2].hi; ++tz)
                    for (const Vec3 &p : atom.positions) {
                        // With p at 0.25 and a box from 0 to 1, the shifts -1 to 2 give -0.75,
                        // 0.25, 1.25 and 2.25 on that axis, of which only 0.25 is kept.
                        const Vec3 q{p[0] + tx, p[1] + ty, p[2] + tz};
                        if (Inside_Box(q))
                            sphere_at(q, r);
                    }
    }
    d.end_list();
}

void Compile_Atom_Master_List() {
    compile_master(Atom_Master_List, Studio.Atoms);
}

void Draw_Scene_Atoms() {
    if (Studio.Box_Changed || Studio.Cell_Changed || Studio.Symmetry_Changed)
        for (Scene_Atom &a : Studio.Atoms)
            Compile_Scene_Atom(a);
    // A cleared list leaves the master calling names that may be handed out again.
    if (Atom_Master_List && !Studio.Atoms.empty())
        Draw().call_list(*Atom_Master_List);
}

// Uses a run of consecutive list names starting at m.display_list, which must be reserved
// beforehand: one for the whole, plus one per site for envelopes, or two per site when they have a
// rim.
void Compile_Magnetic_Atom(Scene_Magnetic_Atom &m) {
    if (!Studio.Scene_Box)
        Reset_Scene_Box();
    auto &d = Draw();
    const int nsite = static_cast<int>(m.sites.size());
    const unsigned name = m.display_list;
    const bool rim = m.envelope && m.edge;
    auto fill_list = [&](int i) {
        // With name 10 and two sites, plain envelopes take 11 and 12. With a rim the fills take 11
        // and 13, and the rims 12 and 14.
        return rim ? name + 2u * i - 1u : name + static_cast<unsigned>(i);
    };
    // The envelope lists are finished before the main list is opened, because one display list
    // cannot be defined inside another.
    if (m.envelope) {
        for (int i = 1; i <= nsite; ++i) {
            d.new_list(fill_list(i));
            d.material(m.envelope_colour);
            d.begin(lkrn_studio_draw::Shape::Triangle_Fan);
            d.vertex(Vec3{0, 0, 0});
            for (const Vec3 &p : envelope_points(m, i))
                d.vertex(p);
            d.end();
            d.end_list();
        }
        if (rim)
            for (int i = 1; i <= nsite; ++i) {
                d.new_list(name + 2u * static_cast<unsigned>(i));
                d.line_width(m.edge_width);
                d.begin(lkrn_studio_draw::Shape::Line_Strip);
                d.colour(m.edge_colour);
                for (const Vec3 &p : envelope_points(m, i))
                    d.vertex(p);
                d.end();
                d.end_list();
            }
    }
    d.new_list(name);
    const auto R = box_ranges();
    const Colour first = m.components.empty() ? Colour{1, 1, 1, 1} : m.components[0].colour;
    for (int i = 1; i <= nsite; ++i) {
        const Vec3 &site = m.sites[static_cast<std::size_t>(i - 1)];
        for (int tx = R[0].lo; tx <= R[0].hi; ++tx)
            for (int ty = R[1].lo; ty <= R[1].hi; ++ty)
                for (int tz = R[2].lo; tz <= R[2].hi; ++tz) {
                    const Vec3 q{site[0] + tx, site[1] + ty, site[2] + tz};
                    if (!Inside_Box(q))
                        continue;
                    const Vec3 c = Frac_To_Cart(q);
                    d.push();
                    d.translate(c[0], c[1], c[2]);
                    const std::array<int, 3> t{tx, ty, tz};
                    if (m.sum_components) {
                        // The summed moment has no colour of its own and takes the first
                        // component's, or white when there are none. Envelopes are drawn only in
                        // this branch.
                        moment_arrow(lkrn_studio_scene::Site_Moment(m, i, t), m.scale, first);
                        if (m.envelope) {
                            d.material(m.envelope_colour);
                            if (rim) {
                                d.call_list(fill_list(i));
                                // Saves the state so that switching lighting off for the rim does
                                // not carry over to whatever is drawn next.
                                d.push_attrib(Lighting_Attributes);
                                d.lighting(false);
                                d.colour(m.edge_colour);
                                d.call_list(name + 2u * static_cast<unsigned>(i));
                                d.pop_attrib();
                            } else {
                                d.call_list(fill_list(i));
                            }
                        }
                    } else {
                        // Terms are matched to components by index for their colour, so there must
                        // be no more terms than components.
                        const auto terms = lkrn_studio_scene::Site_Moment_Terms(m, i, t);
                        for (std::size_t c2 = 0; c2 < terms.size(); ++c2)
                            moment_arrow(terms[c2], m.scale, m.components[c2].colour);
                    }
                    d.pop();
                }
    }
    d.end_list();
}

void Compile_Moment_Master_List() {
    compile_master(Moment_Master_List, Studio.Magnetic_Atoms);
}

void Draw_Magnetic_Atoms() {
    if (!Moment_Master_List || Studio.Magnetic_Atoms.empty())
        return;
    // Recompiling refills the same list names, so the master called below picks up the new
    // contents.
    if (Studio.Box_Changed || Studio.Cell_Changed)
        for (Scene_Magnetic_Atom &m : Studio.Magnetic_Atoms)
            Compile_Magnetic_Atom(m);
    Draw().call_list(*Moment_Master_List);
}

} // namespace lkrn_studio_render
