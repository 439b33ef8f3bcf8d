/*
 * Stores the edited atoms of one phase in tables that hold the atoms of all phases one after
 * another. The offset of a phase is the sum of the counts before it, so a changed count shifts
 * everything behind it. Store_Phase_Atoms makes that shift, writes the rows, swaps the phase's
 * SASH shape records and renumbers the species that refer to them. The other functions supply
 * offsets and counts, read single atoms for the dialogs, or add the moment sets after the atoms
 * are stored.
 */
#include "editor/model/sections/atoms.h"

#include <algorithm>
#include <cstdlib>

#include "engine/model/atom_kind_tables.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/results_state.h"
#include "engine/model/table_registry.h"
#include "library/runtime/fixed_text.h"

namespace lkrn_vosil {

namespace {

namespace t = lkrn_engine_tables;
namespace tr = lkrn_table_registry;

// A negative Nat counts as no atoms here, as it does in Phase_Atom_Offset, so the total and the
// offsets agree.
int total_atoms() {
    int n = 0;
    for (int ph = 1; ph <= std::min(t::Nph, t::Max_Phases); ++ph)
        n += std::max(0, t::Phase_Header(ph).Nat);
    return n;
}

// An entry gained by a longer phase may still hold an atom that has moved on; zeroing it makes the
// slots its row does not give read as 0.
void clear_atom(int a) {
    for (int s = 1; s <= t::Atom_Slots; ++s) {
        t::Atom_Param_Table.value(a, s) = 0.0f;
        t::Atom_Param_Table.code(a, s) = 0.0f;
        t::Atom_Param_Table.param_number(a, s) = 0;
    }
    t::Atom(a).clear();
    t::Atom_Comment(a).clear();
    for (auto *v : {&t::N_t, &t::Spc, &t::In, &t::Fin, &t::DEG, &t::KIND, &t::Mag, &t::Vek})
        (*v)(a) = 0;
}

// Swaps old_shapes records from the zero-based position first_shape for the new ones. Both ends of
// the range are clamped to the table, so a table with fewer records than the atoms imply is not
// overrun.
void replace_shapes(int first_shape, int old_shapes, const std::vector<Sash_Rows> &shapes) {
    auto &table = t::Sash_Shape_Table;
    const auto at = table.begin() + std::min<std::ptrdiff_t>(first_shape, std::ssize(table));
    const auto end = at + std::min<std::ptrdiff_t>(old_shapes, table.end() - at);
    std::vector<t::Sash_Shape_Type> added;
    for (const auto &s : shapes) {
        t::Sash_Shape_Type r;
        r.kind = s.kind;
        r.nterms = s.nterms;
        r.indices = s.indices;
        // The matrix is indexed by row and column, while frame stores it column after column: row
        // 0, column 2 goes to element 3 * 2 + 0 = 6.
        for (int row = 0; row < 3; ++row)
            for (int c = 0; c < 3; ++c)
                r.frame[static_cast<std::size_t>(3 * c + row)] =
                    s.matrix[static_cast<std::size_t>(row)][static_cast<std::size_t>(c)];
        added.push_back(r);
    }
    const auto pos = table.erase(at, end);
    table.insert(pos, added.begin(), added.end());
    t::Sash_Count = static_cast<int>(table.size());
}

} // namespace

// With counts of 3, 0 and 5, phase 3 has offset 3 and its atoms are entries 4 to 8.
int Phase_Atom_Offset(int ph) {
    int o = 0;
    for (int k = 1; k < ph; ++k)
        o += std::max(0, t::Phase_Header(k).Nat);
    return o;
}

namespace detail {

// Only the upper end is tested, so i must be 1 or more.
bool Edited_Phase::stored(int i) const {
    return i <= t::Phase_Header(phase).Nat;
}
int Edited_Phase::count() const {
    return std::max(0, t::Phase_Header(phase).Nat);
}
float Edited_Phase::value(int i, int s) const {
    return stored(i) ? t::Atom_Param_Table.value(offset + i, s) : 0.0f;
}
float Edited_Phase::code(int i, int s) const {
    return stored(i) ? t::Atom_Param_Table.code(offset + i, s) : 0.0f;
}
std::string Edited_Phase::label(int i) const {
    return stored(i) ? t::Atom(offset + i) : std::string();
}
std::string Edited_Phase::typ(int i) const {
    return stored(i) ? t::Typ(offset + i) : std::string();
}
int Edited_Phase::n_t(int i) const {
    return stored(i) ? t::N_t(offset + i) : 0;
}
int Edited_Phase::spc(int i) const {
    return stored(i) ? t::Spc(offset + i) : 0;
}
int Edited_Phase::mag(int i) const {
    return stored(i) ? t::Mag(offset + i) : 0;
}
int Edited_Phase::vek(int i) const {
    return stored(i) ? t::Vek(offset + i) : 0;
}

} // namespace detail

Moment_Sets Load_Moment_Sets(const detail::Edited_Phase &p, int i) {
    Moment_Sets m;
    if (!p.stored(i))
        return m;
    // The raw arrays are indexed from 0, hence the - 1; the call with parentheses below takes the
    // atom number counted from 1.
    const auto a = static_cast<std::size_t>(p.offset + i - 1);
    m.count = std::clamp(lkrn_results_state::Displacement_Waves(p.offset + i), 0, Max_Moment_Sets);
    m.dep = t::Dep[a];
    m.dvek = t::Dvek[a];
    return m;
}

bool Store_Moment_Set_Atoms(int ph, const std::vector<Atom_Row> &rows,
                            const std::vector<Moment_Sets> &sets) {
    // The atoms go first: if they do not fit, no set is written either. There must be no more sets
    // than rows, since set i goes to the entry of atom i.
    if (!Store_Phase_Atoms(ph, rows, nullptr))
        return false;
    const auto offset = static_cast<std::size_t>(Phase_Atom_Offset(ph));
    for (std::size_t i = 0; i < sets.size(); ++i) {
        const auto a = offset + i;
        lkrn_results_state::Displacement_Waves[a] = sets[i].count;
        t::Dep[a] = sets[i].dep;
        t::Dvek[a] = sets[i].dvek;
    }
    return true;
}

bool Has_Sash_Shape(int a) {
    const int nt = t::N_t(a);
    return lkrn_text::trim(t::Typ(a)) == "SASH" && (std::abs(nt) == 4 || std::abs(nt) == 5);
}

int Sash_Shapes_Before(int a) {
    int n = 0;
    for (int b = 1; b < a; ++b)
        n += Has_Sash_Shape(b) ? 1 : 0;
    return n;
}

// With 20 atoms in all, 5 of them in phase ph, an n of 8 gives 20 - 5 + 8 = 23.
int Atoms_With_Count(int ph, int n) {
    return total_atoms() - std::max(0, t::Phase_Header(ph).Nat) + n;
}

bool Store_Phase_Atoms(int ph, const std::vector<Atom_Row> &rows,
                       const std::vector<Sash_Rows> *shapes) {
    const int n = static_cast<int>(rows.size());
    // Tested before anything is written, so a refusal leaves the model unchanged.
    if (Atoms_With_Count(ph, n) > t::Max_Atoms)
        return false;
    // The old counts are taken before any table changes. For offset 10, a phase going from 4 to 6
    // atoms and a total of 20, the move below takes 6 entries from position 14 to position 16.
    const int n0 = std::max(0, t::Phase_Header(ph).Nat), total = total_atoms();
    const int o = Phase_Atom_Offset(ph);
    // The phase's shape records sit between those of the earlier and the later phases.
    const int first_shape = Sash_Shapes_Before(o + 1);
    // Counted while the old types and kinds are still in place; once the rows are written,
    // Has_Sash_Shape would answer for the new atoms.
    int old_shapes = 0;
    for (int i = 1; i <= n0; ++i)
        old_shapes += Has_Sash_Shape(o + i) ? 1 : 0;
    // The later phases' atoms move by the change of count before the rows are written.
    if (n != n0 && o + n0 < total)
        for (const auto &table : tr::Phase_Tables())
            if (table.index == tr::Table_Index::Atom)
                table.move(static_cast<std::size_t>(o + n), static_cast<std::size_t>(o + n0),
                           static_cast<std::size_t>(total - o - n0));
    for (int i = n0 + 1; i <= n; ++i)
        clear_atom(o + i);
    for (int i = 1; i <= n; ++i) {
        const Atom_Row &r = rows[static_cast<std::size_t>(i - 1)];
        const int a = o + i;
        t::Atom(a) = r.label;
        t::Typ(a) = r.typ;
        t::N_t(a) = r.n_t;
        t::Spc(a) = r.spc;
        if (r.with_mag) {
            t::Mag(a) = r.mag;
            t::Vek(a) = r.vek;
        }
        // A slot not marked as given keeps its stored value and code, or the zeros of clear_atom
        // for a new atom.
        for (int s = 1; s <= t::Atom_Slots; ++s)
            if (r.given[static_cast<std::size_t>(s - 1)]) {
                t::Atom_Param_Table.value(a, s) = r.values[static_cast<std::size_t>(s - 1)];
                t::Atom_Param_Table.code(a, s) = r.codes[static_cast<std::size_t>(s - 1)];
            }
    }
    // Set after the move and before the renumbering, whose total_atoms call must see the new
    // count.
    t::Phase_Header(ph).Nat = n;
    if (shapes)
        replace_shapes(first_shape, old_shapes, *shapes);
    // A SASH atom's species is the number of its record, counted over all phases.
    int k = 0;
    for (int a = 1; a <= total_atoms(); ++a)
        if (Has_Sash_Shape(a))
            t::Spc(a) = ++k;
    return true;
}

} // namespace lkrn_vosil
