/*
 * Describes how far the surroundings of each atom depart from an ideal polyhedron. For an atom
 * with enough neighbours, those of opposite charge sign within the radius limit are printed as
 * vertices, and their Cartesian positions are then passed on for volume, centroid and distortion
 * measures. Neighbours are taken from the geometry module's shared Coordination_Info, which must
 * have been filled for the same atoms beforehand. All lengths are computed in Cartesian axes; the
 * cell's matrices convert to and from fractional coordinates.
 */
#include "tools/quevalt/quevalt.h"

#include <cmath>
#include <string>
#include <vector>

#include "library/foundation/math_3D.h"
#include "library/foundation/string_util.h"
#include "library/geometry/geometry.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_quevalt {

namespace rt = lkrn_runtime;
using lkrn_text::trim_right;
using lkrn_vec3::Vec3;

namespace {

// Ideal volume over the cube of the mean centroid distance, for 4 to 12 vertices.
constexpr float ideal_factor[9] = {0.5132002f, 0.8660254f, 1.3333334f, 1.58509f, 1.81571f,
                                   2.0437f,    2.24f,      2.4f,       2.5362f};

// Text placed from a 1-based column, the line grown with blanks as needed.
void place(std::string &line, std::size_t column, std::string_view text) {
    // The line only grows, and the replacement is as long as what it covers, so text further right
    // does not shift. Where two fields overlap, the one placed later wins.
    if (line.size() < column - 1 + text.size())
        line.resize(column - 1 + text.size(), ' ');
    line.replace(column - 1, text.size(), text);
}

std::string three(std::string_view fmt, const Vec3 &v) {
    return rt::write_fmt(fmt, {v[0], v[1], v[2]});
}

float sign_of(float charge) {
    // A charge of zero counts as positive, so two neutral atoms have the same sign and do not
    // coordinate each other.
    return charge < 0.0f ? -1.0f : 1.0f;
}

void put(int u, std::string_view s) {
    rt::write_record(u, s);
}

// One printed vertex: x is the atom as listed, t the lattice translation, ext the position after
// symmetry and translation, and cart the same point in Cartesian axes. op only views the
// operator's text, which must outlive the line.
struct Vertex_Line {
    std::string label;
    Vec3 x, t, ext, cart;
    std::string_view op;
    float d;
};

std::string vertex_line(const Vertex_Line &v) {
    std::string line(3, ' ');
    place(line, 4, lkrn_text::fit(v.label, 6));
    place(line, 10, three("(3f8.4)", v.x));
    // The operator has 19 columns, 38 to 56; anything longer is overwritten from column 57 by the
    // translation placed next.
    place(line, 38, trim_right(v.op));
    place(line, 57, three("(3f9.4)", v.t));
    place(line, 90, three("(3f8.4)", v.ext));
    place(line, 119, three("(3f8.4)", v.cart));
    place(line, 148, rt::write_fmt("(f10.4)", {v.d}));
    return line;
}

// The measures of one polyhedron after its vertices; false when the centroid fails.
void write_measures(int u, std::span<const Vec3> vert, const Vec3 &centre, const Cell_Type &Cell) {
    namespace m3 = lkrn_math_3d;
    const int n = static_cast<int>(vert.size());
    const float V = m3::polyhedron_volume(vert, centre);
    put(u, rt::write_fmt("(a,f8.3)", {" Polyhedron volume: ", V}));
    Vec3 C{}, B{};
    m3::get_centroid_coord(vert, C, B);
    // The failure goes to the console and the listing, and only this polyhedron's remaining
    // measures are dropped. Its volume is already written, and the caller goes on to the next
    // atom.
    if (m3::ERR_Math3D) {
        const std::string text =
            std::string(9, ' ') + "=>" + std::string(trim_right(m3::ERR_Math3D_Mess));
        put(Console, text);
        put(u, text);
        return;
    }
    const Vec3 Cf = Cell.Orth_Cr_cel * C, Bf = Cell.Orth_Cr_cel * B;
    float D = 0.0f;
    // Mean and spread refer to the centroid, not the central atom, whose own shift from the
    // centroid is c. The spread divides by n - 1, as for a sample.
    for (const Vec3 &p : vert)
        D += lkrn_geometry::Distance_Cart_Sph(p, C);
    D /= static_cast<float>(n);
    float s2 = 0.0f;
    for (const Vec3 &p : vert) {
        const float e = lkrn_geometry::Distance_Cart_Sph(p, C) - D;
        s2 += e * e;
    }
    const float sigma = std::sqrt(s2 / static_cast<float>(n - 1));
    const float c = lkrn_geometry::Distance_Cart_Sph(centre, C);
    // The measures are relative to the mean distance D. With D = 2.0, sigma = 0.1 and c = 0.2, the
    // linear eccentricity is 0.1 and the asphericity 0.05; r is 0.9, so the volume eccentricity is
    // 1 - 0.729 = 0.271 and the volume sphericity 0.85.
    const float lin_ecc = c / D, a = sigma / D, lin_sph = 1.0f - a;
    const float r = (D - c) / D;
    const float vol_ecc = 1.0f - r * r * r, vol_asph = 3.0f * a, vol_sph = 1.0f - 3.0f * a;
    // Six vertices with D = 2.0 give 1.3333 * 8 = 10.667; a real volume of 10.0 then means a
    // discrepancy of 6.25 %. Outside 4 to 12 vertices there is no factor, and Vi = V makes the
    // discrepancy 0.
    const float Vi = n >= 4 && n <= 12 ? ideal_factor[n - 4] * D * D * D : V;
    // Three vertices span no volume: no discrepancy to speak of.
    const float disc = Vi != 0.0f ? 100.0f * (Vi - V) / Vi : 0.0f;
    std::string avg;
    lkrn_string_utilities::setnum_std(D, sigma, avg);
    put(u, " Centroid   coordinates: " + three("(3f10.4)", Cf));
    put(u, " Baricenter coordinates: " + three("(3f10.4)", Bf));
    put(u, " Average distance from Centroid: " + std::string(trim_right(avg)));
    const std::pair<const char *, float> rows[] = {
        {" Distance of the central atom to Centroid: ", c},
        {" Linear eccentricity: ", lin_ecc},
        {" Linear  asphericity: ", a},
        {" Linear   sphericity: ", lin_sph},
        {" Volume of  coordination Polyhedron: ", V},
        {" Volume of the idealized Polyhedron: ", Vi},
        {" Volume   discrepancy factor (v%)  : ", disc},
        {" Volume eccentricity: ", vol_ecc},
        {" Volume  asphericity: ", vol_asph},
        {" Volume   sphericity: ", vol_sph}};
    for (const auto &[text, value] : rows)
        put(u, rt::write_fmt("(a,f10.3)", {text, value}));
    put(u, " ");
}

} // namespace

void Polyhedra_Distortion(const BV_Atom_List_Type &A, const Space_Group_Type &SpG,
                          const Cell_Type &Cell, int lun) {
    if (A.natoms <= 0)
        return;
    const int u = lun;
    put(u, "");
    put(u, "  -----------------------------------------------");
    put(u, "  ---- Distortion for Coordination Polyhedra ----");
    put(u, "  -----------------------------------------------");
    put(u, " ");
    // The tolerance is in percent: 30 gives a factor of 1.3, so radii of 0.74 and 1.40 accept
    // distances up to 2.782.
    const float f = 1.0f + A.Tolerance / 100.0f;
    const auto &C = lkrn_geometry::Coordination_Info;
    // The test ion of a map stands after the structure's atoms and has no neighbours.
    const int natoms = std::min<int>(A.natoms, static_cast<int>(C.Neighbour_Count.size()));
    std::vector<Vec3> vert;
    for (int i = 0; i < natoms; ++i) {
        const int nn = C.Neighbour_Count[static_cast<std::size_t>(i)];
        // This counts neighbours before the sign and radius tests, so the coordination number
        // printed later can be smaller than nn.
        if (nn < 3)
            continue;
        const auto &ai = A.Atom[static_cast<std::size_t>(i)];
        const float si = sign_of(ai.Charge);
        const Vec3 xc = Cell.Cr_Orth_cel * ai.X;
        put(u, " Central Atom (Fract. & Cartesian Coord.): " + std::string(trim_right(ai.Label)) +
                   "     " + three("(3f10.4)", ai.X) + "     " + three("(3f10.4)", xc));
        put(u, rt::write_fmt("(a,i3)", {" Atoms around for which distances are calculated: ", nn}));
        put(u, " Label         Fract. Coord.          Symm. Operator             Traslation      "
               "               Ext. Coord.               Cartesian Coord.           Distance");
        const int ri = ai.Ind[0];
        vert.clear();
        for (int j = 0; j < nn; ++j) {
            const std::size_t slot =
                static_cast<std::size_t>(j) + static_cast<std::size_t>(C.Max_Neighbours) * i;
            const int k = C.Neighbour_Atom[slot];
            const auto &ak = A.Atom[static_cast<std::size_t>(k - 1)];
            const float d = C.Neighbour_Dist[slot];
            if (sign_of(ak.Charge) == si)
                continue;
            const int rk = ak.Ind[0];
            // Species numbers are 1-based, and one out of range counts as radius 0. If that holds
            // for both atoms the limit is 0, and a neighbour at a positive distance is dropped.
            const float ri_ = ri >= 1 && ri <= A.N_Species ? A.Radius[ri - 1] : 0.0f;
            const float rk_ = rk >= 1 && rk <= A.N_Species ? A.Radius[rk - 1] : 0.0f;
            if (d > (ri_ + rk_) * f)
                continue;
            const int op = C.Neighbour_Op[slot];
            const Vec3 &T = C.Neighbour_Trans[slot];
            // The neighbour is an image of a listed atom: its symmetry operator is applied first
            // and the translation added afterwards. The operator and atom numbers are 1-based.
            const Vec3 ext = lkrn_crystallographic_symmetry::applyso(
                                 SpG.SymOp[static_cast<std::size_t>(op - 1)], ak.X) +
                             T;
            const Vec3 cart = Cell.Cr_Orth_cel * ext;
            // The vertex is stored in Cartesian axes, like xc, because the volume and centroid are
            // worked out from real distances.
            vert.push_back(cart);
            put(u, vertex_line({ak.Label, ak.X, T, ext, cart,
                                SpG.SymopSymb[static_cast<std::size_t>(op - 1)], d}));
        }
        put(u, rt::write_fmt("(a,i3)", {" Coordination number: ", static_cast<int>(vert.size())}));
        write_measures(u, vert, xc, Cell);
    }
}

} // namespace lkrn_quevalt
