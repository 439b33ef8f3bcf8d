/*
 * Lists interatomic distances within a limit, using one shared search, images, that runs over
 * translations and centring vectors and hands accepted contacts to a callback. P1_dist takes the
 * atoms of a Cell_Atoms_Table as they stand, without symmetry operators, stores neighbours and
 * distinct distances in that table, and can print them with a matrix of contact counts.
 * Write_Dist_List applies the operators to its atoms first, and prints without storing. Both put
 * the central position into the taken list before calling images, which relies on that to leave
 * the atom itself out.
 */
#include "library/geometry/geometry.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "library/crystal/atoms.h"
#include "library/foundation/string_util.h"
#include "library/geometry/geometry_detail.h"
#include "library/runtime/format.h"

namespace lkrn_geometry {

using lkrn_runtime::write_fmt;

namespace {

using detail::nint;

constexpr std::string_view dash71 =
    "    -------------------------------------------------------------------";

void atom_header(int lun, float dmax, const std::string &label, const Vec3 &xo,
                 std::string_view heading) {
    detail::blank_lines(lun, 2);
    detail::put(lun, dash71);
    detail::put(lun, write_fmt("(a,f8.4,a,a,3f8.4)", {"    Distances less than", dmax,
                                                      "  to atom: ", label, xo[0], xo[1], xo[2]}));
    detail::put(lun, dash71);
    detail::blank_lines(lun, 4);
    detail::put(lun, heading);
    detail::blank_lines(lun, 2);
}

// The trailing blanks are trimmed because the callers place the coordinates with a tab to a fixed
// column rather than by the width of this text.
std::string translation_text(const Vec3 &T) {
    std::string t;
    lkrn_string_utilities::frac_trans_1dig(T.e, t);
    return "  " + std::string(lkrn_text::trim_right(t));
}

// Every image of source position xk within dmax of xo, by translation and then
// centring vector; positions already taken for this pair are skipped. f gets
// the extremity, its translation and the distance.
template <class F>
void images(const Vec3 &xk, const Vec3 &xo, float dmax, const std::array<int, 3> &n,
            const std::array<float, 3> &d, const Cell_Type &Cell, const Space_Group_Type &SpG,
            std::vector<Vec3> &taken, F &&f) {
    const float lim = detail::reach(dmax);
    for (int t1 = -n[0]; t1 <= n[0]; ++t1)
        for (int t2 = -n[1]; t2 <= n[1]; ++t2)
            for (int t3 = -n[2]; t3 <= n[2]; ++t3)
                for (int l = 0; l < SpG.Num_Centring; ++l) {
                    const Vec3 T = SpG.Latt_trans[l] + Vec3{float(t1), float(t2), float(t3)};
                    const Vec3 xe = xk + T;
                    // d holds the lattice plane spacings, so each product is a perpendicular part
                    // of the separation. One beyond the limit rules the image out without the
                    // matrix product.
                    if (std::abs(xe[0] - xo[0]) * d[0] > lim ||
                        std::abs(xe[1] - xo[1]) * d[1] > lim ||
                        std::abs(xe[2] - xo[2]) * d[2] > lim)
                        continue;
                    bool repeat = false;
                    for (const Vec3 &p : taken)
                        if (detail::sum_abs_diff(xe, p) <= 0.001f) {
                            repeat = true;
                            break;
                        }
                    if (repeat)
                        continue;
                    const float dd = detail::cart_length(Cell.Cr_Orth_cel, xe - xo);
                    if (dd < 0.001f || dd > lim)
                        continue;
                    // Recorded before the callback runs and left in the caller's vector, so later
                    // calls with the same vector skip this position too.
                    taken.push_back(xe);
                    // Ends this call alone. A caller that loops over atoms must remember the stop
                    // itself, as P1_dist does with failed.
                    if (!f(xe, T, dd))
                        return;
                }
}

} // namespace

void P1_dist(float dmax, const Cell_Type &Cell, const Space_Group_Type &SpG, Cell_Atoms_Table &Ac,
             std::optional<int> lun) {
    init_err_geom();
    if (!detail::searchable(dmax, Cell))
        return;
    const float q = dmax / 1.1f;
    // A ceiling on contacts per atom that grows with the volume of the sphere. For dmax 3.3, q is
    // 3 and 0.74048 * 27 is about 19.99, which rounds to 20 and gives 60.
    const int max_conn = 3 * nint(0.74048f * q * q * q);
    std::array<float, 3> d{};
    std::array<int, 3> n{};
    for (int m = 0; m < 3; ++m) {
        d[m] = 1.0f / Cell.rcell[m];
        // The margin of 3 cells allows for atoms stored in different cells: dmax 3 with an edge of
        // 10 gives 3.3, rounded to 3.
        n[m] = nint(dmax / Cell.cell[m] + 3.0f);
    }
    const int nat = Ac.Nat;
    // Contact counts, row i for the central atom and column k for the neighbour. They are gathered
    // even when nothing is printed.
    std::vector<int> matrix(std::size_t(std::max(nat, 0)) * std::size_t(std::max(nat, 0)), 0);
    const bool printing = lun && *lun > 0;
    const int u = printing ? *lun : 0;
    // Both the stride between atoms in the neighbour arrays of Ac and the most contacts one atom
    // can store there.
    const std::size_t room = static_cast<std::size_t>(Ac.Max_Neighb);
    int nd = 0;
    std::vector<Vec3> taken;
    for (int i = 0; i < nat; ++i) {
        const Vec3 xo = Ac.Xyz[i];
        const std::string li = lkrn_text::fit(Ac.Labels[i], 6);
        if (printing)
            atom_header(u, dmax, li, xo,
                        " Orig. extr.                    Distance     tx   ty   tz       x_ext   "
                        "y_ext   z_ext");
        int nc = 0;
        bool failed = false;
        for (int k = 0; k < nat && !failed; ++k) {
            const std::string lk = lkrn_text::fit(Ac.Labels[k], 6);
            // Restarted for each k, so repeats are looked for within one pair of atoms and not
            // between different neighbours.
            taken.assign(1, xo);
            images(Ac.Xyz[k], xo, dmax, n, d, Cell, SpG, taken,
                   [&](const Vec3 &xe, const Vec3 &T, float dd) {
                       if (printing)
                           detail::put(
                               u, write_fmt("(a,2i4,a,a,a,a,a,f10.4,a,t62,3F8.4)",
                                            {" ", i + 1, k + 1, "   (", li, ")-(", lk, "):", dd,
                                             translation_text(T), xe[0], xe[1], xe[2]}));
                       // Counted before the limit test, so the contact goes to slot nc - 1 and
                       // exactly room contacts fit.
                       ++nc;
                       ++matrix[std::size_t(i) * nat + k];
                       // The record's own room is a limit as hard as max_conn.
                       if (nc > max_conn || std::size_t(nc) > room) {
                           detail::set_error("Too many connected atoms! in sub. P1_dist");
                           failed = true;
                           return false;
                       }
                       // With room 50, the third contact of the second atom goes to 2 + 50 * 1 =
                       // 52.
                       const std::size_t s = std::size_t(nc - 1) + room * i;
                       Ac.Neighb_Atom[s] = k + 1;
                       Ac.Distance[s] = dd;
                       Ac.Trans[s] = T;
                       // Keeps one entry per distinct distance and label pair: 1.5000 and 1.5005
                       // for the same pair share an entry, while another pair at 1.5000 gets its
                       // own. Returning true here moves the search on to the next image.
                       for (int e = 0; e < nd; ++e)
                           if (std::abs(dd - Ac.Dist_List[e]) <= 0.001f &&
                               lkrn_atoms::Equal_Atom_Pair(li, lk, Ac.Dist_Labels[e]))
                               return true;
                       // The table of distances is not enlarged here; its size on entry is the
                       // limit.
                       if (std::size_t(nd) >= Ac.Dist_List.size()) {
                           detail::set_error("Too many connected atoms! in sub. P1_dist");
                           failed = true;
                           return false;
                       }
                       Ac.Dist_List[nd] = dd;
                       Ac.Dist_Labels[nd] = lkrn_atoms::Atom_Pair_Key(li, lk);
                       ++nd;
                       return true;
                   });
        }
        // Leaves N_Neighb of this atom and N_Dist as they were, although the arrays may already
        // hold new entries. The caller has to check the error before using the table.
        if (failed)
            return;
        Ac.N_Neighb[i] = nc;
    }
    Ac.N_Dist = nd;
    if (!printing)
        return;
    detail::blank_lines(u, 2);
    detail::put(u, " -------------------");
    detail::put(u, " Neighbouring matrix");
    detail::put(u, " -------------------");
    detail::blank_lines(u, 1);
    // Five blanks match the three-digit number and two blanks that begin each row, so the column
    // numbers stand above their counts.
    std::string cols = "     ";
    for (int k = 1; k <= nat; ++k)
        cols += write_fmt("(i3)", {k});
    detail::put(u, cols);
    detail::blank_lines(u, 1);
    for (int i = 0; i < nat; ++i) {
        std::string row = write_fmt("(i3,a)", {i + 1, "  "});
        for (int k = 0; k < nat; ++k)
            row += write_fmt("(i3)", {matrix[std::size_t(i) * nat + k]});
        detail::put(u, row);
    }
    detail::blank_lines(u, 1);
}

void Write_Dist_List(int lun, float dmax, const Cell_Type &Cell, const Space_Group_Type &SpG,
                     const Atom_List_Type &A) {
    if (!detail::searchable(dmax, Cell))
        return;
    std::array<float, 3> d{};
    std::array<int, 3> n{};
    for (int m = 0; m < 3; ++m) {
        d[m] = 1.0f / Cell.rcell[m];
        // Adds a margin of one cell: dmax 3 with an edge of 10 gives 1.3, rounded to 1, so
        // translations run from -1 to 1.
        n[m] = nint(dmax / Cell.cell[m] + 1.0f);
    }
    // Centring vectors are not counted here, because images applies them to each operator's
    // result.
    const int nop = SpG.Centre_Kind == 2 ? 2 * SpG.Num_Reduced_Ops : SpG.Num_Reduced_Ops;
    if (SpG.Centre_Kind == 2)
        detail::write_inversion_operators(lun, SpG, false);
    std::vector<Vec3> taken;
    for (int i = 0; i < A.Natoms; ++i) {
        const Vec3 xo = A.Atom[i].X;
        const std::string li = lkrn_text::fit(A.Atom[i].Label, 5);
        atom_header(lun, dmax, li, xo,
                    " Orig. extr. p.equiv.           Distance     tx   ty   tz       x_ext   "
                    "y_ext   z_ext");
        for (int k = 0; k < A.Natoms; ++k) {
            const std::string lk = lkrn_text::fit(A.Atom[k].Label, 5);
            // Seeded once per k, outside the loop over operators, so a position reached by several
            // operators is printed once, with the number of the first.
            taken.assign(1, xo);
            for (int j = 0; j < nop; ++j) {
                const Vec3 xk = lkrn_crystallographic_symmetry::applyso(SpG.SymOp[j], A.Atom[k].X);
                images(xk, xo, dmax, n, d, Cell, SpG, taken,
                       [&](const Vec3 &xe, const Vec3 &T, float dd) {
                           detail::put(lun, write_fmt("(a,3i4,a,a,a,a,a,f10.4,a,t66,3F8.4)",
                                                      {" ", i + 1, k + 1, j + 1, "   (", li, ")-(",
                                                       lk, "):", dd, translation_text(T), xe[0],
                                                       xe[1], xe[2]}));
                           // Nothing is stored, so there is no limit to reach and the search
                           // always runs to its end.
                           return true;
                       });
            }
        }
    }
}

} // namespace lkrn_geometry
