// The cell atoms table: filling it from an atom list, back again, and the atom-pair keys.
#include "library/crystal/atoms.h"

#include <algorithm>
#include <cmath>

#include "library/crystal/atoms_detail.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_atoms {

namespace {

// Sizes every array for nat atoms and maxnb neighbours, keeping nothing.
void size_table(Cell_Atoms_Table &Ac, int nat, int maxnb) {
    // Negative sizes become 0, so the conversion to an unsigned type cannot produce a huge length.
    const std::size_t n = static_cast<std::size_t>(std::max(nat, 0));
    const std::size_t m = static_cast<std::size_t>(std::max(maxnb, 0));
    Ac.Labels.assign(n, std::string());
    Ac.Xyz.assign(n, Vec3{});
    Ac.Charge.assign(n, 0.0f);
    Ac.Moment.assign(n, 0.0f);
    Ac.Free.assign(n, std::array<float, 10>{});
    Ac.N_Neighb.assign(n, 0);
    Ac.Neighb_Atom.assign(n * m, 0);
    Ac.Distance.assign(n * m, 0.0f);
    Ac.Trans.assign(n * m, Vec3{});
    Ac.Dist_List.assign(n * m, 0.0f);
    Ac.Dist_Labels.assign(n * m, std::string());
    // These two record the sizes actually used. The indexing of the neighbour arrays and the
    // growth test in reserve_atoms depend on them matching the arrays.
    Ac.Nat_Capacity = static_cast<int>(n);
    Ac.Max_Neighb = static_cast<int>(m);
}

// Grows the per-atom arrays to hold at least nat atoms, keeping their contents.
void reserve_atoms(Cell_Atoms_Table &Ac, int nat) {
    // Existing room is enough, so nothing moves. This also means that the table is not shrunk when
    // fewer atoms are asked for.
    if (nat <= Ac.Nat_Capacity)
        return;
    const std::size_t n = static_cast<std::size_t>(nat);
    const std::size_t m = static_cast<std::size_t>(Ac.Max_Neighb);
    Ac.Labels.resize(n);
    Ac.Xyz.resize(n, Vec3{});
    Ac.Charge.resize(n, 0.0f);
    Ac.Moment.resize(n, 0.0f);
    Ac.Free.resize(n, std::array<float, 10>{});
    Ac.N_Neighb.resize(n, 0);
    // With Max_Neighb unchanged, resizing leaves the old elements of these three arrays at their
    // indices and appends the new ones. That suits storage by atom, in runs of m.
    Ac.Neighb_Atom.resize(n * m, 0);
    Ac.Distance.resize(n * m, 0.0f);
    Ac.Trans.resize(n * m, Vec3{});
    // Nat x maxnb blocks change layout with Nat: rebuild them.
    std::vector<float> dl(n * m, 0.0f);
    std::vector<std::string> dlab(n * m);
    // The old capacity is the stride of the existing blocks, so it must be read before
    // Nat_Capacity is updated at the end.
    const std::size_t old = static_cast<std::size_t>(Ac.Nat_Capacity);
    // Element (i, j) moves from i + old * j to i + n * j. Growing from 2 to 3 atoms, the entry for
    // i = 0, j = 1 goes from index 2 to index 3; a plain resize would leave it where (2, 0) now
    // belongs.
    for (std::size_t j = 0; j < m; ++j)
        for (std::size_t i = 0; i < old; ++i) {
            dl[i + n * j] = Ac.Dist_List[i + old * j];
            dlab[i + n * j] = std::move(Ac.Dist_Labels[i + old * j]);
        }
    Ac.Dist_List.swap(dl);
    Ac.Dist_Labels.swap(dlab);
    Ac.Nat_Capacity = nat;
}

// Takes the text before the first underscore, so "Fe1_2" gives "Fe1" and sets found. Without an
// underscore found is false and the first four characters are returned.
std::string species(std::string_view label, bool &found) {
    const auto p = label.find('_');
    found = p != std::string_view::npos;
    return std::string(found ? label.substr(0, p) : label.substr(0, 4));
}

// Reads one four-column half of a pair key and drops its trailing blanks, so that it can be
// compared with a species of any length up to four. A key too short to reach the column gives an
// empty field.
std::string key_field(std::string_view key, std::size_t from) {
    std::string f = from < key.size() ? std::string(key.substr(from, 4)) : std::string();
    f.resize(lkrn_text::len_trim(f));
    return f;
}

} // namespace

// Sizes the table for nasu atoms times mul positions, discarding what it held. The room for
// neighbours grows with the cube of dmax but is at least the number of atoms. For nasu = 4, mul =
// 8 and dmax = 11, r is 10, the formula gives 740, and 740 is taken over 32.
void Allocate_Cell_Atoms_Table(int nasu, int mul, float dmax, Cell_Atoms_Table &Ac) {
    const int nat = nasu * mul;
    const float r = dmax / 1.1f;
    const int formula = static_cast<int>(std::lround(0.74048f * r * r * r));
    const int maxnb = std::max(nat, formula);
    // A new allocation always takes the new sizes: arrays kept from a smaller
    // table would be overrun by the larger count.
    size_table(Ac, nat, maxnb);
    Ac.Nat = nat;
}

// Empties the arrays but keeps Nat and N_Dist, so afterwards Nat may exceed the stored atoms.
// Cell_Atoms_Table_To_Atom_List allows for this by clamping Nat to the size of Labels.
void Deallocate_Cell_Atoms_Table(Cell_Atoms_Table &Ac) {
    const int nat = Ac.Nat, nd = Ac.N_Dist;
    size_table(Ac, 0, 0);
    Ac.Labels.shrink_to_fit();
    Ac.Nat = nat;
    Ac.N_Dist = nd;
}

// Fills the table with the distinct positions of each atom in A, inactive ones included, and
// writes the number found back into the Mult of that atom. With conven false, just the operators
// of the primitive cell are applied. The listing goes to lun if lst is set.
void Set_Cell_Atoms_Table(int lun, bool lst, bool conven, const Space_Group_Type &Spg,
                          Atom_List_Type &A, Cell_Atoms_Table &Ac) {
    using lkrn_crystallographic_symmetry::applyso;
    using lkrn_crystallographic_symmetry::lattice_trans;
    using lkrn_runtime::write_unit;
    if (lst) {
        write_unit(lun, "(a)", {""});
        if (conven) {
            write_unit(lun, "(a)", {"     LIST OF ATOMS INSIDE THE CONVENTIONAL UNIT CELL "});
            write_unit(lun, "(a)", {"     =============================================== "});
        } else {
            write_unit(lun, "(a)", {"     LIST OF ATOMS CONTAINED IN A PRIMITIVE CELL "});
            write_unit(lun, "(a)", {"     =========================================== "});
        }
        write_unit(lun, "(a)", {""});
    }
    const int nt = detail::cell_ops(Spg, conven);
    const std::string lat(1, Spg.Lattice_Letter);
    int n = 0;
    // Appends one position and advances n. Room is made first, because n may pass the size chosen
    // at allocation. Free and the neighbour arrays are not set here, so a reused row keeps its
    // earlier values there.
    auto store = [&](const std::string &label, const Vec3 &x, const Atom_Type &a) {
        reserve_atoms(Ac, n + 1);
        const std::size_t i = static_cast<std::size_t>(n++);
        Ac.Labels[i] = label;
        Ac.Xyz[i] = x;
        Ac.Charge[i] = a.Charge;
        Ac.Moment[i] = a.Moment;
        if (lst) {
            const std::string nm = lkrn_text::fit(label, 5);
            write_unit(
                lun, "(a,a,a,3f10.5,2(a,f6.3))",
                {"       ", nm, "  ", x[0], x[1], x[2], "   M = ", a.Moment, " Q = ", a.Charge});
        }
    };
    const std::size_t na = std::min(static_cast<std::size_t>(std::max(A.Natoms, 0)), A.Atom.size());
    std::vector<Vec3> pos;
    for (std::size_t ia = 0; ia < na; ++ia) {
        Atom_Type &a = A.Atom[ia];
        // The starting position is stored exactly as given, whereas the images below are reduced
        // to the cell by modulo_lat.
        const Vec3 x0 = a.X;
        const std::string base = std::string(lkrn_text::trim_right(a.Label)) + "_";
        if (lst) {
            const std::string l5 = lkrn_text::fit(a.Label, 5);
            write_unit(lun, "(a)", {""});
            write_unit(lun, "(a,a)", {" => Equivalent positions of atom: ", l5});
        }
        pos.assign(1, x0);
        store(base + "1", x0, a);
        for (int j = 1; j < nt; ++j) {
            const Vec3 xj =
                lkrn_math_general::modulo_lat(applyso(Spg.SymOp[static_cast<std::size_t>(j)], x0));
            bool repeat = false;
            for (const Vec3 &pm : pos) {
                // The raw difference goes to lattice_trans with the lattice letter, which decides
                // whether the two positions are equivalent. There is no distance tolerance here as
                // there is in Set_Atom_Orbits.
                const Vec3 d{pm[0] - xj[0], pm[1] - xj[1], pm[2] - xj[2]};
                if (lattice_trans(d, lat)) {
                    repeat = true;
                    break;
                }
            }
            if (repeat)
                continue;
            pos.push_back(xj);
            store(base + lkrn_runtime::int_text(pos.size()), xj, a);
        }
        a.Mult = static_cast<int>(pos.size());
    }
    if (lst) {
        write_unit(lun, "(a)", {""});
        write_unit(lun, "(a)", {""});
    }
    // Set once at the end from the running count. Rows beyond it may exist, since the capacity can
    // be larger, and are not part of this result.
    Ac.Nat = n;
}

// Overwrites the first n atoms of A and grows the vector if needed. It does not shrink it, so
// Natoms and not the vector's size tells how many atoms are valid. Fields not assigned here keep
// what they held before.
void Cell_Atoms_Table_To_Atom_List(const Cell_Atoms_Table &Ac, Atom_List_Type &A) {
    const std::size_t n =
        static_cast<std::size_t>(std::clamp(Ac.Nat, 0, static_cast<int>(Ac.Labels.size())));
    if (A.Atom.size() < n)
        A.Atom.resize(n);
    A.Natoms = static_cast<int>(n);
    for (std::size_t i = 0; i < n; ++i) {
        Atom_Type &a = A.Atom[i];
        a.Label = Ac.Labels[i];
        // The table has no symbol of its own, so the first two characters of the label serve:
        // "Fe1_2" gives "Fe".
        a.Chem_Symbol = Ac.Labels[i].substr(0, 2);
        a.X = Ac.Xyz[i];
        a.Occ = 1.0f;
        a.Biso = 0.0f;
        a.Mult = 1;
        a.Atomic_Number = 0;
        std::copy_n(Ac.Free[i].begin(), 10, a.Free.begin());
        a.Charge = Ac.Charge[i];
        a.Moment = Ac.Moment[i];
    }
}

// Copies labels, positions and Free. Charge and Moment are not transferred, although the
// conversion the other way reads them from the table.
void Atom_List_To_Cell_Atoms_Table(const Atom_List_Type &A, Cell_Atoms_Table &Ac) {
    const int n = std::clamp(A.Natoms, 0, static_cast<int>(A.Atom.size()));
    // Must come before the loop, which writes by index and relies on the arrays holding at least n
    // rows.
    reserve_atoms(Ac, n);
    Ac.Nat = A.Natoms;
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        Ac.Labels[i] = A.Atom[i].Label;
        Ac.Xyz[i] = A.Atom[i].X;
        std::copy_n(A.Atom[i].Free.begin(), 10, Ac.Free[i].begin());
    }
}

// Species longer than the four columns of their half are cut to four.
std::string Atom_Pair_Key(std::string_view label1, std::string_view label2) {
    // Starting from eight blanks keeps the second species in column 4 whatever the length of the
    // first: "Fe1_2" and "O1_1" give "Fe1 O1  ". The order of the labels is kept, so swapping them
    // makes a different key.
    std::string key(8, ' ');
    bool f = false;
    const std::string s1 = species(label1, f).substr(0, 4);
    const std::string s2 = species(label2, f).substr(0, 4);
    key.replace(0, s1.size(), s1);
    key.replace(4, s2.size(), s2);
    return key;
}

// Whole species fields are compared, so F does not match a key holding Fe.
bool Equal_Atom_Pair(std::string_view label1, std::string_view label2, std::string_view key) {
    bool f1 = false, f2 = false;
    const std::string s1 = species(label1, f1).substr(0, 4);
    const std::string s2 = species(label2, f2).substr(0, 4);
    // Both labels need an underscore, as the table's labels have. A bare "Fe1" matches no key,
    // even one that holds "Fe1".
    if (!f1 || !f2)
        return false;
    const std::string k1 = key_field(key, 0), k2 = key_field(key, 4);
    // Keys depend on the order of their halves, so both orders are tried and a pair matches
    // whichever atom comes first.
    return (s1 == k1 && s2 == k2) || (s1 == k2 && s2 == k1);
}

} // namespace lkrn_atoms
