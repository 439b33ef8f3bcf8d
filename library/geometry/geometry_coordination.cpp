/*
 * Finds the contacts of atoms within a distance limit under crystal symmetry, keeps them in the
 * shared Coordination_Info, and can print them with the bond angles they form.
 * Allocate_Coordination_Info has to run before the two Set functions: it fixes the ceiling on
 * contacts and the starting length of the lists. Set_Coordination_Info fills the lists atom by
 * atom through search_atom, and Set_Coordination_Info_Sym repeats that for a moved atom and its
 * old and new neighbours. Write_Dist_Angle_List allocates for itself, replacing lists already
 * held, and runs its own search loop.
 */
#include "library/geometry/geometry.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>

#include "library/crystal/atoms.h"
#include "library/foundation/math_gen.h"
#include "library/foundation/string_util.h"
#include "library/geometry/geometry_detail.h"
#include "library/runtime/format.h"
#include "library/runtime/memory_check.h"
#include "library/runtime/units.h"

namespace lkrn_geometry {

using lkrn_crystallographic_symmetry::applyso;
using lkrn_runtime::write_fmt;

namespace detail {

void put(int lun, std::string_view line) {
    lkrn_runtime::write_record(lun, line);
}

void blank_lines(int lun, int n) {
    for (int i = 0; i < n; ++i)
        lkrn_runtime::write_record(lun, "");
}

// Atoms lie one after another in flat arrays, Max_Neighbours slots apiece: with 32 slots, slot(3,
// 2) is 3 + 32 * 2 = 67. An offset taken before make_room may be stale afterwards, because growth
// widens the stride.
std::size_t slot(int n, int i) {
    return static_cast<std::size_t>(n) +
           static_cast<std::size_t>(Coordination_Info.Max_Neighbours) * static_cast<std::size_t>(i);
}

} // namespace detail

namespace {

using detail::cart_length;
using detail::keep_at;
using detail::make_room;
using detail::nint;
using detail::slot;
using detail::sum_abs_diff;

// Scratch of the searches that the optimiser repeats after every move: it grows
// to the largest size met and is never given back, so updates do not allocate.
struct Search_Scratch {
    // Positions already met for the current pair of atoms. The first nt entries, counted by the
    // search itself, are live; the rest are left from earlier pairs.
    std::vector<Vec3> taken;
    // Marks by 0-based atom: in contact with the moved atom before, and after, its list is
    // rebuilt.
    std::vector<char> old_flag, new_flag;
};
// One instance serves every call of search_atom, so two searches must not run at once.
Search_Scratch scratch;

// The capacity asked at allocation: the lists may grow up to it.
int Capacity = 0;
// Slots of each atom's list when the lists are made; they grow from there as contacts are met.
constexpr int First_Slots = 32;

void too_many(const Atom_List_Type &A, int i) {
    detail::set_error(" => Too many distances around atom: " +
                      detail::cut_label(A.Atom[i].Label, 5));
}

// Moves the block of each atom from a stride of from to a stride of to, with the new slots zeroed.
// Going from 32 to 64, the block of atom 1 moves from offset 32 to offset 64, which a plain resize
// would not do. A to smaller than from would make the copies overrun their blocks.
template <class T>
void spread(std::vector<T> &v, std::size_t atoms, std::size_t from, std::size_t to) {
    std::vector<T> w(atoms * to, T{});
    for (std::size_t a = 0; a < atoms; ++a)
        std::copy_n(v.begin() + static_cast<std::ptrdiff_t>(a * from), from,
                    w.begin() + static_cast<std::ptrdiff_t>(a * to));
    v.swap(w);
}

// Neighbours of central atom i (0-based) over all operators: each image is first
// moved next to the central atom, then the translations that can bring it within
// dmax are tried, so that no contact is missed whatever the stored coordinates.
// Returns false (error raised) when the capacity is exceeded.
bool search_atom(int i, int cap, float dmax, const Cell_Type &Cell, const Space_Group_Type &SpG,
                 const Atom_List_Type &A, bool keep_trans) {
    const int natoms = A.Natoms;
    const Vec3 xo = A.Atom[i].X;
    const float lim = detail::reach(dmax);
    std::array<float, 3> q{};
    std::array<int, 3> n{};
    for (int m = 0; m < 3; ++m) {
        // The inverse of a reciprocal length is the spacing of the lattice planes across axis m. A
        // fractional difference times q is therefore the part of the separation perpendicular to
        // those planes, which cannot exceed the full distance.
        q[m] = 1.0f / Cell.rcell[m];
        // An image moved next to the atom may still be half a cell away, hence the 0.5; the extra
        // 1 makes up for the truncation. With dmax 3.5 and rcell 0.2, 0.7 + 0.5 = 1.2 is cut to 1
        // and n becomes 2.
        n[m] = static_cast<int>(dmax * Cell.rcell[m] + 0.5f) + 1;
    }
    auto &taken = scratch.taken;
    int c = 0;
    for (int k = 0; k < natoms; ++k) {
        std::size_t nt = 0;
        // The central position goes in first, so the atom itself is rejected as a repeat. Because
        // nt restarts for each k, two different atoms at one place away from the centre are both
        // recorded.
        keep_at(taken, nt++, xo);
        for (int j = 0; j < SpG.Multiplicity; ++j) {
            // There is no loop over centring vectors here, unlike in Write_Dist_Angle_List: the
            // operators up to Multiplicity are taken to include them.
            const Vec3 xx = applyso(SpG.SymOp[j], A.Atom[k].X);
            // The whole-cell shift that brings the image nearest. With xo 0.1 and xx 0.9,
            // floor(-0.8 + 0.5) is -1, so the image lands at -0.1, a difference of 0.2 instead of
            // 0.8.
            Vec3 s;
            for (int m = 0; m < 3; ++m)
                s[m] = std::floor(xo[m] - xx[m] + 0.5f);
            for (int t1 = -n[0]; t1 <= n[0]; ++t1)
                for (int t2 = -n[1]; t2 <= n[1]; ++t2)
                    for (int t3 = -n[2]; t3 <= n[2]; ++t3) {
                        // Holds both the nearest-cell shift and the trial translation, so that the
                        // stored operator followed by the stored T gives the contact's position.
                        const Vec3 T{s[0] + t1, s[1] + t2, s[2] + t3};
                        const Vec3 x1 = xx + T;
                        // A cheap test before the matrix product. It cannot lose a contact, since
                        // a perpendicular part beyond the limit means a distance beyond it too.
                        if (std::abs(x1[0] - xo[0]) * q[0] > lim ||
                            std::abs(x1[1] - xo[1]) * q[1] > lim ||
                            std::abs(x1[2] - xo[2]) * q[2] > lim)
                            continue;
                        // An atom on a symmetry element is brought to the same place by several
                        // operators; it counts once, under the first operator that reaches it.
                        bool repeat = false;
                        for (std::size_t p = 0; p < nt && !repeat; ++p)
                            repeat = sum_abs_diff(x1, taken[p]) <= 0.001f;
                        if (repeat)
                            continue;
                        const float d = cart_length(Cell.Cr_Orth_cel, x1 - xo);
                        // Removes images lying on the centre, and those that pass the three axis
                        // tests yet fall outside the sphere.
                        if (d < 0.001f || d > lim)
                            continue;
                        // Tested before the lists grow, so this search never asks for a slot at or
                        // beyond cap. Zeroing the count hides the slots already overwritten for
                        // this atom.
                        if (c >= cap) {
                            Coordination_Info.Neighbour_Count[i] = 0;
                            too_many(A, i);
                            return false;
                        }
                        if (!make_room(c, A, i)) {
                            Coordination_Info.Neighbour_Count[i] = 0;
                            return false;
                        }
                        keep_at(taken, nt++, x1);
                        // Computed after make_room, which may have changed the stride.
                        const std::size_t s_ = slot(c, i);
                        // Atom and operator numbers are stored 1-based, so readers subtract 1
                        // before indexing.
                        Coordination_Info.Neighbour_Atom[s_] = k + 1;
                        Coordination_Info.Neighbour_Op[s_] = j + 1;
                        Coordination_Info.Neighbour_Dist[s_] = d;
                        if (keep_trans)
                            Coordination_Info.Neighbour_Trans[s_] = T;
                        ++c;
                    }
        }
    }
    // The old count stands until the search is complete. Slots past the new count may hold entries
    // of an earlier, longer list and must not be read.
    Coordination_Info.Neighbour_Count[i] = c;
    return true;
}

// The caller's limit can lower the ceiling set at allocation but not raise it. After
// Deallocate_Coordination_Info the result is at most 0.
int capacity(int Max_Neighbours) {
    return std::min(Max_Neighbours, Capacity);
}

} // namespace

// The ceiling is the larger of atoms times multiplicity and the cube of dmax / 0.4, returned in
// Max_Neighbours for the caller to hand to the Set functions. For 10 atoms, multiplicity 8 and
// dmax 4 that is 80 against 1000, so the ceiling is 1000 while each list starts with 32 slots.
void Allocate_Coordination_Info(int natoms, int Multip, float dmax, int &Max_Neighbours) {
    // The previous lists go first, so that they do not take up memory beside the new ones.
    Deallocate_Coordination_Info();
    const float q = dmax / 0.4f;
    const float q3 = q * q * q;
    // A count past the range of an int stays at its end.
    const double images = std::max(double(natoms) * double(Multip), double(q3));
    // The range is tested before the cast because converting a double that does not fit an int is
    // undefined.
    Max_Neighbours = images < double(INT_MAX) ? static_cast<int>(images) : INT_MAX;
    // A negative natoms gives empty lists, and a ceiling below First_Slots shortens the first
    // lists to that ceiling.
    const int na = std::max(natoms, 0), mn = std::clamp(Max_Neighbours, 0, First_Slots);
    auto &C = Coordination_Info;
    Capacity = Max_Neighbours;
    C.Atom_Count = natoms;
    C.Max_Neighbours = mn;
    const std::size_t total = static_cast<std::size_t>(na) * static_cast<std::size_t>(mn);
    C.Neighbour_Count.assign(na, 0);
    C.Neighbour_Atom.assign(total, 0);
    C.Neighbour_Op.assign(total, 0);
    C.Neighbour_Dist.assign(total, 0.0f);
    C.Neighbour_Sigma.assign(total, 0.0f);
    C.Neighbour_Trans.assign(total, Vec3{});
}

namespace detail {

// All atoms share one stride, so a single full list makes the lists of every atom grow. When
// memory is refused nothing has been changed yet, and the contacts already stored stay readable.
bool make_room(int n, const Atom_List_Type &A, int i) {
    auto &C = Coordination_Info;
    if (n < C.Max_Neighbours)
        return true;
    const auto from = static_cast<std::size_t>(std::max(C.Max_Neighbours, 0));
    const std::size_t atoms = C.Neighbour_Count.size();
    // Doubling keeps the number of copies small: with Capacity 1000 the lists go 32, 64, 128, 256,
    // 512, 1000. The n + 1 terms make sure the requested slot exists even when the lists start
    // with no slots.
    const std::size_t to = std::min(std::max<std::size_t>(2 * from, std::size_t(n) + 1),
                                    static_cast<std::size_t>(std::max(Capacity, n + 1)));
    constexpr std::uint64_t per_slot = 3 * sizeof(int) + 2 * sizeof(float) + sizeof(Vec3);
    // The old lists stay while the new ones are filled.
    if (!lkrn_runtime::memory_allows(lkrn_runtime::array_bytes(
            {static_cast<std::int64_t>(atoms), static_cast<std::int64_t>(from + to)}, per_slot))) {
        set_error(" => Not enough memory for the distances around atom: " +
                  cut_label(A.Atom[i].Label, 5));
        return false;
    }
    spread(C.Neighbour_Atom, atoms, from, to);
    spread(C.Neighbour_Op, atoms, from, to);
    spread(C.Neighbour_Dist, atoms, from, to);
    spread(C.Neighbour_Sigma, atoms, from, to);
    spread(C.Neighbour_Trans, atoms, from, to);
    // Set after all five lists have moved, since slot reads this value as the stride; the lists
    // and the stride have to change together.
    C.Max_Neighbours = static_cast<int>(to);
    return true;
}

} // namespace detail

// Capacity is cleared with the lists, so no later search can count on room that is gone. The
// search scratch is kept.
void Deallocate_Coordination_Info() {
    Coordination_Info = Coordination_Type{};
    Capacity = 0;
}

// Stops at the first atom that fails: the atoms before it have new lists, its own count is 0, and
// those after it keep what they had.
void Set_Coordination_Info(int Max_Neighbours, float dmax, const Cell_Type &Cell,
                           const Space_Group_Type &SpG, const Atom_List_Type &A) {
    if (!detail::searchable(dmax, Cell))
        return;
    const int cap = capacity(Max_Neighbours);
    // The lists have rows for Atom_Count atoms, so a longer atom list must not be followed past
    // them.
    const int natoms = std::min(A.Natoms, Coordination_Info.Atom_Count);
    for (int i = 0; i < natoms; ++i)
        if (!search_atom(i, cap, dmax, Cell, SpG, A, true))
            return;
}

// Atom i is 1-based, and a number out of range is ignored. Contacts are mutual, so a move changes
// the lists of the atom and of its old and new neighbours: if atom 3 leaves atom 5 and reaches
// atom 7, lists 3, 5 and 7 are rebuilt. The stored list of atom i must still be the one from
// before the move.
void Set_Coordination_Info_Sym(int i, int Max_Neighbours, float dmax, const Cell_Type &Cell,
                               const Space_Group_Type &SpG, const Atom_List_Type &A) {
    if (!detail::searchable(dmax, Cell))
        return;
    const int cap = capacity(Max_Neighbours);
    const int natoms = std::min(A.Natoms, Coordination_Info.Atom_Count);
    const int im = i - 1;
    if (im < 0 || im >= natoms)
        return;
    auto &oldf = scratch.old_flag;
    auto &newf = scratch.new_flag;
    // Both arrays grow together, so testing one is enough. They never shrink, which is why the
    // fills below clear just the first natoms entries.
    if (oldf.size() < static_cast<std::size_t>(natoms)) {
        oldf.resize(natoms);
        newf.resize(natoms);
    }
    std::fill(oldf.begin(), oldf.begin() + natoms, 0);
    std::fill(newf.begin(), newf.begin() + natoms, 0);
    auto &C = Coordination_Info;
    oldf[im] = 1;
    // Read before search_atom overwrites this list; otherwise an atom that lost its contact would
    // go unnoticed and keep a stale entry.
    for (int n = 0; n < C.Neighbour_Count[im]; ++n)
        oldf[C.Neighbour_Atom[slot(n, im)] - 1] = 1;
    if (!search_atom(im, cap, dmax, Cell, SpG, A, true))
        return;
    // The list of the moved atom has just been rebuilt and needs no second search.
    oldf[im] = 0;
    newf[im] = 0;
    for (int n = 0; n < C.Neighbour_Count[im]; ++n)
        newf[C.Neighbour_Atom[slot(n, im)] - 1] = 1;
    // An atom can be a neighbour of its own images, so the loop above may have set its flag again.
    newf[im] = 0;
    // An atom flagged in both arrays is still searched once. A failure leaves the remaining
    // flagged atoms with their old lists.
    for (int m = 0; m < natoms; ++m)
        if (oldf[m] || newf[m])
            if (!search_atom(m, cap, dmax, Cell, SpG, A, true))
                return;
}

// ------------------------------------------------------------ listing

namespace {

constexpr std::string_view dash71 =
    "    -------------------------------------------------------------------";
constexpr std::string_view dash58 = "   -------------------------------------------------------";

} // namespace

namespace detail {

// The operators combined with the inversion centre, two per line of 80.
void write_inversion_operators(int lun, const Space_Group_Type &SpG, bool blank_first) {
    const int nops = SpG.Num_Reduced_Ops;
    std::array<std::string, 12> text;
    text.fill(std::string(80, ' '));
    int line = 0, used = 0;
    // Operators nops + 1 to 2 * nops are the ones listed. Odd numbers go to the left half and even
    // ones to the right half, which closes the line: with 4 reduced operators, 5 and 6 share the
    // first line and 7 and 8 the second; with 1, operator 2 stands alone on the right. The bound
    // on line keeps the index inside text.
    for (int j = nops + 1; j <= 2 * nops && line < 12; ++j) {
        const std::string entry = " => SYMM(" + write_fmt("(i2)", {j}) +
                                  "): " + std::string(lkrn_text::trim_right(SpG.SymopSymb[j - 1]));
        if (j % 2 == 1) {
            // The entry is fitted to exactly the width it replaces, so the right half keeps its
            // column.
            text[line].replace(0, 34, lkrn_text::fit(entry, 34));
            used = line + 1;
        } else {
            text[line].replace(35, 35, lkrn_text::fit(entry, 35));
            used = line + 1;
            ++line;
        }
    }
    if (blank_first)
        blank_lines(lun, 1);
    put(lun, " => Symmetry operators combined with inversion centre:");
    for (int l = 0; l < used; ++l)
        put(lun, text[l]);
}

} // namespace detail

// The lists are filled even when lun is absent or not positive; that merely turns the printing
// off. The angles are printed but not stored.
void Write_Dist_Angle_List(float dmax, float dangl, const Cell_Type &Cell,
                           const Space_Group_Type &SpG, const Atom_List_Type &A,
                           std::optional<int> lun) {
    init_err_geom();
    if (!detail::searchable(dmax, Cell))
        return;
    const int natoms = A.Natoms;
    int max_nb = 0;
    Allocate_Coordination_Info(natoms, SpG.Multiplicity, dmax, max_nb);
    auto &C = Coordination_Info;
    std::vector<Vec3> taken, kept;
    std::array<float, 3> q{};
    std::array<int, 3> n{};
    for (int m = 0; m < 3; ++m) {
        q[m] = 1.0f / Cell.rcell[m];
        // Images are not first moved next to the atom here, so the added 2.5 cells have to cover
        // the offset between stored coordinates. With dmax 3 and a cell edge of 10, 0.3 + 2.5 =
        // 2.8 rounds to 3, and translations run from -3 to 3.
        n[m] = nint(dmax / Cell.cell[m] + 2.5f);
    }
    const float lim = detail::reach(dmax);
    // Centre_Kind 2 brings in the second half of the operators, those combined with the inversion.
    // Centring is left out of this number because the loop over Latt_trans applies it.
    const int nop = SpG.Centre_Kind == 2 ? 2 * SpG.Num_Reduced_Ops : SpG.Num_Reduced_Ops;
    const bool listing = lun && *lun > 0;
    const int u = listing ? *lun : 0;
    if (listing && SpG.Centre_Kind == 2)
        detail::write_inversion_operators(u, SpG, true);
    for (int i = 0; i < natoms; ++i) {
        const Vec3 xo = A.Atom[i].X;
        const std::string li = detail::cut_label(A.Atom[i].Label, 5);
        if (listing) {
            detail::blank_lines(u, 2);
            detail::put(u, dash71);
            detail::put(u,
                        write_fmt("(a,f8.4,a,a,3f8.4)", {"    Distances less than", dmax,
                                                         "  to atom: ", li, xo[0], xo[1], xo[2]}));
            detail::put(u, dash71);
            detail::blank_lines(u, 4);
            detail::put(u, " Orig. extr. p.equiv.           Distance      x_ext   y_ext   z_ext  "
                           "(tx,ty,tz)     Sym. op.");
            detail::blank_lines(u, 2);
        }
        // Stays 0 until the search of this atom ends, so an early return does not expose a partial
        // list.
        C.Neighbour_Count[i] = 0;
        int c = 0;
        for (int k = 0; k < natoms; ++k) {
            std::size_t nt = 0;
            keep_at(taken, nt++, xo);
            const std::string lk = detail::cut_label(A.Atom[k].Label, 5);
            for (int j = 0; j < nop; ++j) {
                const Vec3 xx = applyso(SpG.SymOp[j], A.Atom[k].X);
                for (int t1 = -n[0]; t1 <= n[0]; ++t1)
                    for (int t2 = -n[1]; t2 <= n[1]; ++t2)
                        for (int t3 = -n[2]; t3 <= n[2]; ++t3)
                            for (int l = 0; l < SpG.Num_Centring; ++l) {
                                const Vec3 T =
                                    Vec3{float(t1), float(t2), float(t3)} + SpG.Latt_trans[l];
                                const Vec3 x1 = xx + T;
                                if (std::abs(x1[0] - xo[0]) * q[0] > lim ||
                                    std::abs(x1[1] - xo[1]) * q[1] > lim ||
                                    std::abs(x1[2] - xo[2]) * q[2] > lim)
                                    continue;
                                bool repeat = false;
                                for (std::size_t p = 0; p < nt && !repeat; ++p)
                                    repeat = sum_abs_diff(x1, taken[p]) <= 0.001f;
                                if (repeat)
                                    continue;
                                const float d = cart_length(Cell.Cr_Orth_cel, x1 - xo);
                                if (d < 0.001f || d > lim)
                                    continue;
                                // max_nb equals the Capacity just set, so the growth below stays
                                // within the ceiling.
                                if (c >= max_nb) {
                                    too_many(A, i);
                                    return;
                                }
                                if (!make_room(c, A, i))
                                    return;
                                keep_at(taken, nt++, x1);
                                const std::size_t s_ = slot(c, i);
                                C.Neighbour_Atom[s_] = k + 1;
                                C.Neighbour_Dist[s_] = d;
                                C.Neighbour_Trans[s_] = T;
                                // Kept in step with the slots: kept[c] is the position of the
                                // contact in slot c. The angles need these points, and the next
                                // central atom overwrites them.
                                keep_at(kept, static_cast<std::size_t>(c), x1);
                                ++c;
                                if (listing) {
                                    std::string tr;
                                    lkrn_string_utilities::frac_trans_1dig(T.e, tr);
                                    const std::string tf = "  " + lkrn_text::fit(tr, 40);
                                    const std::string_view sym =
                                        lkrn_text::trim_right(SpG.SymopSymb[j]);
                                    detail::put(
                                        u,
                                        write_fmt("(a,3I4,a,a,a,a,a,f9.4,a,3F8.4,a,t85,a)",
                                                  {" ", i + 1, k + 1, j + 1, "  (", li, ")-(", lk,
                                                   "):", d, "   ", x1[0], x1[1], x1[2], tf, sym}));
                                }
                            }
            }
        }
        C.Neighbour_Count[i] = c;
        // A dangl of zero or less turns the angle part off for every atom.
        if (dangl <= 0.001f)
            continue;
        if (listing) {
            detail::blank_lines(u, 2);
            detail::put(u, dash58);
            detail::put(u, write_fmt("(a,a,3f8.4)",
                                     {"   -  Angles around atom: ", li, xo[0], xo[1], xo[2]}));
            detail::put(u, dash58);
            detail::blank_lines(u, 1);
        }
        // Takes each pair of contacts once: three contacts give (0,1), (0,2) and (1,2). Both bonds
        // must lie within dangl, which may be shorter than dmax, so a contact can be listed as a
        // distance and still form no angle.
        for (int a = 0; a < c; ++a) {
            const float da = C.Neighbour_Dist[slot(a, i)];
            if (da < 0.001f || da > detail::reach(dangl))
                continue;
            for (int b = a + 1; b < c; ++b) {
                const float db = C.Neighbour_Dist[slot(b, i)];
                if (db < 0.001f || db > detail::reach(dangl))
                    continue;
                const float dab = cart_length(Cell.Cr_Orth_cel, kept[b] - kept[a]);
                // Two angles are computed from bond vectors and the third follows from the sum of
                // 180 degrees. Two equal bonds at a right angle give 90 at the central atom and 45
                // at each neighbour.
                const float ang_i = detail::apex_angle(Cell.Cr_Orth_cel, xo, kept[a], kept[b]);
                const float ang_b = detail::apex_angle(Cell.Cr_Orth_cel, kept[b], xo, kept[a]);
                const float ang_a = 180.0f - ang_i - ang_b;
                if (!listing)
                    continue;
                const std::string la =
                    detail::cut_label(A.Atom[C.Neighbour_Atom[slot(a, i)] - 1].Label, 5);
                const std::string lb =
                    detail::cut_label(A.Atom[C.Neighbour_Atom[slot(b, i)] - 1].Label, 5);
                detail::blank_lines(u, 1);
                detail::put(u, write_fmt("(a,f8.4,a,f8.4,a,f8.4)",
                                         {"     Atm-1   Atm-2   Atm-3            d12 =", da,
                                          "  d23 =", db, "   d13 =", dab}));
                const char *tri = "(a,a,a,a,a,a,a,f8.3)";
                // In each of the three lines the middle label names the atom at the apex of the
                // angle printed.
                detail::put(u, write_fmt(tri, {"    (", la, ")-(", li, ")-(", lb, "):", ang_i}));
                detail::put(u, write_fmt(tri, {"    (", li, ")-(", lb, ")-(", la, "):", ang_b}));
                detail::put(u, write_fmt(tri, {"    (", li, ")-(", la, ")-(", lb, "):", ang_a}));
                detail::put(u,
                            write_fmt("(a,a,a,3f8.4,a,a,a,3f8.4)",
                                      {"         (", la, ") :", kept[a][0], kept[a][1], kept[a][2],
                                       "  (", lb, ") :", kept[b][0], kept[b][1], kept[b][2]}));
            }
        }
    }
}

} // namespace lkrn_geometry
