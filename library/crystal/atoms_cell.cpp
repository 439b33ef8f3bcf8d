// Atoms expanded to the cell: orbits, multiplicities and equivalent isotropic displacements.
#include "library/crystal/atoms.h"

#include <algorithm>
#include <cmath>

#include "library/crystal/atoms_detail.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_atoms {

using lkrn_crystallographic_symmetry::applyso;
using lkrn_math_general::modulo_lat;

namespace {

// Compares fractional components one by one, so the tolerance is a box in cell units and the
// distance it allows grows with the cell edge. A difference exactly equal to epsg still counts as
// the same site.
bool same_site(const Vec3 &a, const Vec3 &b) {
    const Vec3 d = detail::min_image(a, b);
    const float e = lkrn_math_general::epsg;
    return std::abs(d[0]) <= e && std::abs(d[1]) <= e && std::abs(d[2]) <= e;
}

} // namespace

// Each active atom gives one entry per distinct position, and images that fall on a position
// already found add their occupancy to that entry. With nt = 4, Occ = 0.5 and two distinct
// positions, each entry ends with Occ = 1.0, so the occupancy summed over the orbit is nt times
// the input value.
void Expand_Atoms_To_Cell(const Space_Group_Type &Spg, const Atom_List_Type &A, Atom_List_Type &Ac,
                          bool Conven) {
    Deallocate_Atom_List(Ac);
    // Ac is emptied before A is read, so the two must be different lists: if they were the same
    // object, the count taken below would be 0 and the atoms lost.
    Ac.Natoms = 0;
    const int nt = detail::cell_ops(Spg, Conven);
    // A negative Natoms counts as 0 and one larger than the vector is cut to the vector's size, so
    // the loop cannot index past A.Atom.
    const std::size_t na = std::min(static_cast<std::size_t>(std::max(A.Natoms, 0)), A.Atom.size());
    std::vector<Atom_Type> work;
    work.reserve(static_cast<std::size_t>(std::max(nt, 1)) * na);
    std::vector<Vec3> pos;
    // rec[m] is the index in work of the entry whose position is pos[m]. Indices are kept instead
    // of pointers because they stay valid if work reallocates.
    std::vector<std::size_t> rec;
    for (std::size_t i = 0; i < na; ++i) {
        const Atom_Type &a = A.Atom[i];
        if (!a.Active)
            continue;
        // Reduced first, so that the stored position and the images made from it all refer to the
        // same cell.
        const Vec3 x0 = modulo_lat(a.X);
        work.push_back(a);
        work.back().X = x0;
        pos.assign(1, x0);
        rec.assign(1, work.size() - 1);
        // Starts at 1 because x0 itself stands for operator 0, which is taken to be the identity.
        for (int j = 1; j < nt; ++j) {
            const Vec3 xj = modulo_lat(applyso(Spg.SymOp[static_cast<std::size_t>(j)], x0));
            // Compared through the nearest lattice image: 0.9999995 and 0.0000005 are one site.
            std::size_t m = 0;
            while (m < pos.size() && !same_site(xj, pos[m]))
                ++m;
            if (m < pos.size()) {
                work[rec[m]].Occ += a.Occ;
                continue;
            }
            // Pushed before the label is built, so the number in the label is the rank of the
            // position: for "Fe1" the first new image becomes "Fe1_2". The starting position keeps
            // the plain label.
            pos.push_back(xj);
            Atom_Type b = a;
            b.Label = std::string(lkrn_text::trim_right(a.Label)) + "_" +
                      lkrn_runtime::int_text(pos.size());
            b.X = xj;
            b.Active = true;
            // The copy stands for a single site of the cell. The starting entry keeps the Mult of
            // the input atom.
            b.Mult = 1;
            work.push_back(b);
            rec.push_back(work.size() - 1);
        }
    }
    // The size has to be read before work is moved from on the next line.
    Ac.Natoms = static_cast<int>(work.size());
    Ac.Atom = std::move(work);
}

// Orbits[i] describes A.Atom[i], inactive atoms included, so the indices of the two stay parallel.
// Unlike Expand_Atoms_To_Cell, occupancies are left alone and the number of distinct positions
// goes into Mult. The listing is written only when lun holds a unit.
void Set_Atom_Orbits(const Space_Group_Type &Spg, const Cell_Type &Cell, const Atom_List_Type &A,
                     std::vector<Atom_Orbit_Type> &Orbits, std::optional<int> lun) {
    using lkrn_runtime::write_unit;
    Orbits.clear();
    const std::size_t na = std::min(static_cast<std::size_t>(std::max(A.Natoms, 0)), A.Atom.size());
    Orbits.resize(na);
    if (lun) {
        write_unit(*lun, "(a)", {""});
        write_unit(*lun, "(a)", {"     LIST OF ATOMS INSIDE THE CONVENTIONAL UNIT CELL "});
        write_unit(*lun, "(a)", {"     =============================================== "});
        write_unit(*lun, "(a)", {""});
    }
    const lkrn_vec3::Mat3 &C = Cell.Cr_Orth_cel;
    // Prints the fractional coordinates followed by the Cartesian ones, obtained as C times x. It
    // dereferences lun, so it may be called only under a check that lun has a value.
    auto line = [&](const std::string &name, const Vec3 &x) {
        Vec3 c{};
        for (int i = 0; i < 3; ++i)
            c[i] = C(i, 0) * x[0] + C(i, 1) * x[1] + C(i, 2) * x[2];
        const std::string nm = lkrn_text::fit(name, 20);
        write_unit(*lun, "(3a,3f10.5,a,3f10.5)",
                   {"       ", nm, "  ", x[0], x[1], x[2], "  ", c[0], c[1], c[2]});
    };
    const int n = detail::op_count(Spg, Spg.Multiplicity);
    for (std::size_t i = 0; i < na; ++i) {
        const Atom_Type &a = A.Atom[i];
        const Vec3 x0 = modulo_lat(a.X);
        const std::string base = std::string(lkrn_text::trim_right(a.Label)) + "_";
        std::vector<Vec3> xyz{x0};
        std::vector<std::string> names{base + "1"};
        if (lun) {
            const std::string l20 = lkrn_text::fit(a.Label, 20);
            write_unit(*lun, "(a)", {""});
            write_unit(*lun, "(a,a)", {" => Equivalent positions of atom: ", l20});
            write_unit(*lun, "(a)",
                       {"                                    x         y         z          Xc"
                        "        Yc        Zc"});
            line(names[0], x0);
        }
        for (int j = 1; j < n; ++j) {
            const Vec3 xj = modulo_lat(applyso(Spg.SymOp[static_cast<std::size_t>(j)], x0));
            bool repeat = false;
            for (const Vec3 &p : xyz) {
                const Vec3 d = detail::min_image(xj, p);
                // This test sums the three absolute differences, unlike same_site, which limits
                // each one. Differences of 0.001, 0.0005 and 0.0004 add up to 0.0019 and are a
                // repeat; three of 0.001 add up to 0.003 and are a new position.
                if (std::abs(d[0]) + std::abs(d[1]) + std::abs(d[2]) < 0.002f) {
                    repeat = true;
                    break;
                }
            }
            if (repeat)
                continue;
            xyz.push_back(xj);
            // The size already includes xj, so the second position gets "_2" and names stays
            // parallel to xyz.
            names.push_back(base + lkrn_runtime::int_text(xyz.size()));
            if (lun)
                line(names.back(), xj);
        }
        Atom_Orbit_Type &o = Orbits[i];
        // Mult must be taken before xyz is moved into the orbit.
        o.Mult = static_cast<int>(xyz.size());
        o.Chem_Symbol = a.Chem_Symbol;
        o.Labels = std::move(names);
        o.Xyz = std::move(xyz);
    }
    if (lun) {
        write_unit(*lun, "(a)", {""});
        write_unit(*lun, "(a)", {""});
    }
}

// Pairs the atoms of A with a list of peaks, each given as x, y, z and a fourth value. The result
// holds the atoms that have a peak, then those without one, then the peaks left unmatched as new
// atoms. Ac must not be A, since it is emptied before A is read.
void Atom_List_With_Multiplicity(const Cell_Type &Cell, const Atom_List_Type &A, int Npeaks,
                                 std::span<const std::array<float, 4>> Peaks,
                                 const Space_Group_Type &Spg, Atom_List_Type &Ac) {
    Deallocate_Atom_List(Ac);
    Ac.Natoms = 0;
    const std::size_t np = std::min(static_cast<std::size_t>(std::max(Npeaks, 0)), Peaks.size());
    const std::size_t na = std::min(static_cast<std::size_t>(std::max(A.Natoms, 0)), A.Atom.size());
    const lkrn_vec3::Mat3 &C = Cell.Cr_Orth_cel;
    const int nops = detail::op_count(Spg, Spg.Multiplicity);
    // Holds the peak number counted from 1, so that 0 can mean no peak.
    std::vector<int> p(na, 0);
    std::vector<char> matched(np, 0);
    for (std::size_t i = 0; i < na; ++i) {
        const Vec3 xa = modulo_lat(A.Atom[i].X);
        // The break below leaves just the operator loop, so the search goes on through the
        // remaining peaks and a later one within range replaces the number stored earlier.
        for (std::size_t q = 0; q < np; ++q) {
            const Vec3 xp{Peaks[q][0], Peaks[q][1], Peaks[q][2]};
            for (int j = 0; j < nops; ++j) {
                const Vec3 xq = modulo_lat(applyso(Spg.SymOp[static_cast<std::size_t>(j)], xp));
                // Nearest lattice image: a peak at 0.99 is next to an atom at 0.01.
                const Vec3 dx = detail::min_image(xq, xa);
                float d2 = 0.0f;
                // Fractional differences are not lengths in a general cell, so the offset is made
                // Cartesian before it is measured. Along an edge of 10, an offset of 0.02 is 0.2
                // long and matches, while 0.03 gives 0.3 and does not.
                for (int r = 0; r < 3; ++r) {
                    const float c = C(r, 0) * dx[0] + C(r, 1) * dx[1] + C(r, 2) * dx[2];
                    d2 += c * c;
                }
                if (std::sqrt(d2) <= 0.25f) {
                    p[i] = static_cast<int>(q) + 1;
                    break;
                }
            }
        }
        if (p[i] > 0)
            matched[static_cast<std::size_t>(p[i] - 1)] = 1;
    }
    std::vector<Atom_Type> out;
    out.reserve(na + np);
    for (std::size_t i = 0; i < na; ++i)
        if (p[i] != 0) {
            out.push_back(A.Atom[i]);
            // The chemical symbol of a matched atom is replaced by its peak number, padded on the
            // left to two characters: 7 becomes " 7" and 12 stays "12". Longer numbers are not
            // cut.
            std::string s = lkrn_runtime::int_text(p[i]);
            out.back().Chem_Symbol = s.size() < 2 ? " " + s : s;
        }
    for (std::size_t i = 0; i < na; ++i)
        if (p[i] == 0)
            out.push_back(A.Atom[i]);
    for (std::size_t q = 0; q < np; ++q) {
        if (matched[q])
            continue;
        Atom_Type b;
        // Numbered by place in the output list, not by peak index: after five atoms, the first
        // unmatched peak is "Pk_6".
        b.Label = "Pk_" + lkrn_runtime::int_text(out.size() + 1);
        b.Chem_Symbol = "**";
        b.X = Vec3{Peaks[q][0], Peaks[q][1], Peaks[q][2]};
        b.Occ = Peaks[q][3];
        b.Active = true;
        b.Mult = lkrn_crystallographic_symmetry::get_multip_pos(b.X, Spg);
        out.push_back(b);
    }
    Ac.Natoms = static_cast<int>(out.size());
    Ac.Atom = std::move(out);
}

// Covers the whole vector, including elements beyond Natoms. U is passed as stored without a look
// at U_Kind, so it must already be in the form that u_equiv expects.
void Set_Atom_List_Ueq(const Cell_Type &Cell, Atom_List_Type &A) {
    for (Atom_Type &a : A.Atom)
        a.Ueq = lkrn_crystal_metrics::u_equiv(Cell, a.U);
}

} // namespace lkrn_atoms
