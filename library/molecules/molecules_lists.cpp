// Molecules and molecular crystals as atom lists, and the empirical formula and
// weight of atom lists, molecules and molecular crystals.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "library/crystal/atoms.h"
#include "library/molecules/molecules.h"
#include "library/molecules/molecules_detail.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/scattering_tables/scattering_tables.h"

namespace lkrn_molecules {

using lkrn_atoms::Atom_List_Type;
using lkrn_atoms::Atom_Type;
using lkrn_crystal_metrics::Cell_Type;

namespace {

// Molecules keep only the scattering label in Atom_Symbol, so their atoms pass through this lookup
// before they are counted or copied; free atoms and list atoms already carry a Chem_Symbol of
// their own.
std::string chem_symbol(std::string_view label) {
    std::string symbol;
    lkrn_scattering_tables::Get_Chem_Symbol(label, symbol);
    return symbol;
}

// Counts per element row, then the formula text and the weight.
class Formula_Counter {
public:
    // The element table is shared state: it is set up here and released by finish(). Each counter
    // therefore has to go through construction, add() and one finish(), and two of them must not
    // overlap, or the first to finish takes the table from the other. counts_ is sized after the
    // table is set up, because entry j counts the atoms of row j.
    Formula_Counter() {
        lkrn_scattering_tables::Set_Chem_Info();
        counts_.assign(lkrn_scattering_tables::Chem_Info.size(), 0);
    }

    // Adds one atom of the two-character symbol; a symbol of no row is skipped.
    void add(std::string_view symbol) {
        // Fitting to two characters makes key[0] and key[1] exist even for a short symbol: "c"
        // becomes "C " and matches the row whose second character is a blank.
        const std::string key = lkrn_text::upper(lkrn_text::fit(symbol, 2));
        const auto &table = lkrn_scattering_tables::Chem_Info;
        for (std::size_t j = 0; j < table.size(); ++j)
            if (table[j].Symbol[0] == key[0] && table[j].Symbol[1] == key[1]) {
                ++counts_[j];
                return;
            }
    }

    // Writes the formula (cut or padded to its length on entry; any length when it
    // enters empty) and the weight, and releases the element table.
    void finish(std::string &formula, float *weight) {
        // The length on entry is the field width, so it is taken before anything is assigned to
        // formula.
        const std::size_t width = formula.size();
        std::string text;
        float w = 0.0f;
        const auto &table = lkrn_scattering_tables::Chem_Info;
        for (std::size_t j = 0; j < table.size(); ++j) {
            const long long c = counts_[j];
            if (c == 0)
                continue;
            // Elements come out in table order with the count always written, so a single carbon
            // gives "C1". The second letter is lowered, "CL" giving "Cl", and a blank one is
            // dropped.
            std::string symbol{table[j].Symbol[0]};
            if (table[j].Symbol[1] != ' ')
                symbol += lkrn_text::lower(std::string(1, table[j].Symbol[1]));
            // A count above 99999 shows as five asterisks in the text, while the weight still uses
            // the real count.
            const std::string count = c > 99999 ? "*****" : lkrn_runtime::int_text(c);
            text += symbol + count;
            w += static_cast<float>(c) * table[j].Atomic_Weight;
        }
        // The table may go only now, since the loop above reads symbols and weights through a
        // reference to it.
        lkrn_scattering_tables::Remove_Chem_Info();
        formula = width == 0 ? text : lkrn_text::fit(text, width);
        if (weight)
            *weight = w;
    }

private:
    std::vector<long long> counts_;
};

// Serves the exits for empty input: the formula keeps its length and turns blank, and no
// Formula_Counter is built, so the element table is not touched.
void empty_formula(std::string &formula, float *weight) {
    formula.assign(formula.size(), ' ');
    if (weight)
        *weight = 0.0f;
}

} // namespace

// The conversion runs on a working copy, so the caller's molecule keeps its coordinates. The list
// is emptied first, and each early return leaves it empty. Without coor_type the atoms come out as
// kind 'F'.
void Molecule_To_Atom_List(const Molecule_Type &molecule, Atom_List_Type &list,
                           std::optional<std::string_view> coor_type, const Cell_Type *cell) {
    list = Atom_List_Type{};
    const int n = molecule.N_Atoms;
    if (n <= 0)
        return;
    const char target = coor_type ? detail::target_letter(*coor_type) : 'F';
    Molecule_Type work = detail::working_copy(molecule);
    const detail::Dispatch_Result r = detail::convert_in_place(work, target, cell);
    if (r == detail::Dispatch_Result::Unknown_Kind) {
        detail::set_error("Error in Molecule_To_Atom_List: unknown coordinates type");
        return;
    }
    // The error flag is looked at only when a conversion ran, so that a flag left by an earlier
    // call does not stop the other cases.
    if (r == detail::Dispatch_Result::Converted && ERR_Molec)
        return;
    int ier = 0;
    lkrn_atoms::Allocate_Atom_List(n, list, &ier);
    // Both the status and the real size are tested, because the loop below writes n entries
    // without a further check.
    if (ier != 0 || list.Atom.size() < static_cast<std::size_t>(n)) {
        list = Atom_List_Type{};
        detail::set_error("Error in Molecule_To_Atom_List: the atom list cannot be allocated");
        return;
    }
    for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k) {
        Atom_Type &a = list.Atom[k];
        a.Label = work.Atom_Label[k];
        a.Scatt_Symbol = work.Atom_Symbol[k];
        a.Chem_Symbol = chem_symbol(work.Atom_Symbol[k]);
        a.Atomic_Number = work.Atom_Z[k];
        a.Mult = 1;
        a.X = work.Atom_Coord[k];
        a.X_Multiplier = work.Atom_Coord_Mult[k];
        a.X_Code = work.Atom_Coord_Code[k];
        a.Occ = work.Atom_Occ[k];
        a.Occ_Multiplier = work.Atom_Occ_Mult[k];
        a.Occ_Code = work.Atom_Occ_Code[k];
        a.Biso = work.Atom_Biso[k];
        a.Biso_Multiplier = work.Atom_Biso_Mult[k];
        a.Biso_Code = work.Atom_Biso_Code[k];
    }
}

// Works in two passes: the first adds up the atoms so that the list is allocated once, the second
// fills it with the free atoms first and then the molecules in their stored order.
void Molecular_Crystal_To_Atom_List(const Molecular_Crystal_Type &crystal, Atom_List_Type &list) {
    list = Atom_List_Type{};
    // The stated counts are clamped to what the vectors hold and to zero: n_free = 5 with 3 stored
    // atoms gives 3, and a negative count gives 0.
    const int nf = std::max(0, std::min(crystal.n_free, static_cast<int>(crystal.atm.size())));
    const int nm = std::max(0, std::min(crystal.n_mol, static_cast<int>(crystal.mol.size())));
    // The same test decides in the counting and in the copying pass; if they differed, total would
    // no longer match the atoms written.
    auto entered = [](const Molecule_Type &m) { return m.N_Atoms > 0 && m.In_Crystal; };
    int total = nf;
    for (int i = 0; i < nm; ++i)
        if (entered(crystal.mol[static_cast<std::size_t>(i)]))
            total += crystal.mol[static_cast<std::size_t>(i)].N_Atoms;
    if (total <= 0)
        return;
    int ier = 0;
    lkrn_atoms::Allocate_Atom_List(total, list, &ier);
    if (ier != 0 || list.Atom.size() < static_cast<std::size_t>(total)) {
        list = Atom_List_Type{};
        detail::set_error(
            "Error in Molecular_Crystal_To_Atom_List: the atom list cannot be allocated");
        return;
    }
    for (std::size_t k = 0; k < static_cast<std::size_t>(nf); ++k)
        list.Atom[k] = crystal.atm[k];
    std::size_t p = static_cast<std::size_t>(nf);
    for (int i = 0; i < nm; ++i) {
        const Molecule_Type &m = crystal.mol[static_cast<std::size_t>(i)];
        if (!entered(m))
            continue;
        Atom_List_Type part;
        // Each molecule is brought to fractional coordinates with the crystal's own cell, to stand
        // beside the free atoms. If that fails the list keeps its full length with only the
        // entries before p filled, so a caller has to look at ERR_Molec.
        Molecule_To_Atom_List(m, part, "F", &crystal.cell);
        if (ERR_Molec)
            return;
        for (std::size_t k = 0; k < part.Atom.size() && p < list.Atom.size(); ++k)
            list.Atom[p++] = part.Atom[k];
    }
}

// Natoms is limited to the stored atoms before counting. Only Chem_Symbol is used, each entry
// counting as one atom whatever its occupancy or multiplicity.
void Empirical_Formula_Atom_List(const Atom_List_Type &list, std::string &formula, float *weight) {
    if (list.Natoms <= 0) {
        empty_formula(formula, weight);
        return;
    }
    Formula_Counter counter;
    const std::size_t n = std::min(static_cast<std::size_t>(list.Natoms), list.Atom.size());
    for (std::size_t k = 0; k < n; ++k)
        counter.add(list.Atom[k].Chem_Symbol);
    counter.finish(formula, weight);
}

void Empirical_Formula_Molecule(const Molecule_Type &molecule, std::string &formula,
                                float *weight) {
    if (molecule.N_Atoms <= 0) {
        empty_formula(formula, weight);
        return;
    }
    Formula_Counter counter;
    for (int k = 0; k < molecule.N_Atoms; ++k)
        counter.add(chem_symbol(molecule.Atom_Symbol[static_cast<std::size_t>(k)]));
    counter.finish(formula, weight);
}

// Every molecule with atoms is counted here, whether or not In_Crystal is set, whereas
// Molecular_Crystal_To_Atom_List takes only those that have it set.
void Empirical_Formula_Crystal(const Molecular_Crystal_Type &crystal, std::string &formula,
                               float *weight) {
    if (crystal.n_free <= 0 && crystal.n_mol <= 0) {
        empty_formula(formula, weight);
        return;
    }
    Formula_Counter counter;
    const int nf = std::max(0, std::min(crystal.n_free, static_cast<int>(crystal.atm.size())));
    for (int k = 0; k < nf; ++k)
        counter.add(crystal.atm[static_cast<std::size_t>(k)].Chem_Symbol);
    const int nm = std::max(0, std::min(crystal.n_mol, static_cast<int>(crystal.mol.size())));
    for (int i = 0; i < nm; ++i) {
        const Molecule_Type &m = crystal.mol[static_cast<std::size_t>(i)];
        for (int k = 0; k < m.N_Atoms; ++k)
            counter.add(chem_symbol(m.Atom_Symbol[static_cast<std::size_t>(k)]));
    }
    counter.finish(formula, weight);
}

} // namespace lkrn_molecules
