// The scattering species of every pattern: each atom of each phase is tied to
// one of at most 16 chemical species of the pattern, with its neutron length,
// its X-ray coefficients and anomalous terms, or its magnetic form factor, all
// taken from the built-in tables; an atom may instead name a user-supplied
// object whose chemical species comes from its label. Everything is written
// to the listing (unit 7) as it is set; a species that cannot be found, or a
// 17th one, ends the run.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "engine/model/engine_tables.h"

namespace lkrn_scattering_species {

inline constexpr int Max_Species = lkrn_engine_tables::Max_Scattering_Entries;
inline constexpr int Coeff_Slots = lkrn_engine_tables::Max_Form_Factor_Pairs;

// Per pattern p (1..80) and species j (1..16); per atom a (1..830) and pattern.
struct Scattering_Species_Tables_Type {
    using Per_Species_Real = std::array<std::array<float, Max_Species>, 80>;
    std::array<int, 80> Species_Count{};
    std::array<std::array<std::string, Max_Species>, 80> Species_Symbol; // 4 characters
    Per_Species_Real Fermi_Dfp{}, Dfpp{};
    std::vector<int> Atom_Species =
        lkrn_engine_tables::detail::zeroed<int>(lkrn_engine_tables::Max_Atoms * 80);
    std::vector<int> Atom_Mag_Species =
        lkrn_engine_tables::detail::zeroed<int>(lkrn_engine_tables::Max_Atoms * 80);
    std::array<int, Max_Species> Mag_Table_Row{};
    std::array<int, lkrn_engine_tables::Max_Phases> Object_Count{};
    // Points (x, f) that Fit_Form_Factor_Coefficients reads, per pattern.
    std::array<std::array<std::array<float, 2>, Coeff_Slots>, 80> Form_Factor_Fit_Points{};

    static std::size_t atom_index(int a, int p) {
        return static_cast<std::size_t>(a - 1) +
               lkrn_engine_tables::Max_Atoms * static_cast<std::size_t>(p - 1);
    }
    int &atom_species(int a, int p) { return Atom_Species[atom_index(a, p)]; }
    int &atom_mag_species(int a, int p) { return Atom_Mag_Species[atom_index(a, p)]; }
    float &fermi_dfp(int p, int j) { return Fermi_Dfp[std::size_t(p - 1)][std::size_t(j - 1)]; }
    float &dfpp(int p, int j) { return Dfpp[std::size_t(p - 1)][std::size_t(j - 1)]; }
    std::string &symbol(int p, int j) {
        return Species_Symbol[std::size_t(p - 1)][std::size_t(j - 1)];
    }
};
inline Scattering_Species_Tables_Type Scattering_Species_Tables;

// The 60 coefficient slots of species j of pattern p (slot s at index s - 1),
// which are also the f values of its user-tabulated form factor.
std::span<float, Coeff_Slots> Species_Coeff(int p, int j);

// Species of the atoms of phase k in pattern p. nsc = |Nsc| of the pattern,
// column 1..5 of the anomalous-dispersion table, jtyp = |Jtyp| of the phase in
// the pattern (1, 3 neutrons; 4 electrons; else X-rays).
void Set_Scattering_Factors(int p, int k, int atom_count, int nsc, int column, int jtyp);
// The internal X-ray coefficients of user-declared species j of pattern p.
void Set_Xray_Coefficients(int j, int p);
// Linear interpolation in the user-tabulated form factor of species j.
void Form_Factor_Table_Interp(int p, float x, int j, float &f);
// Fits the nine X-ray coefficients of species j to the first n points of the
// pattern's Form_Factor_Fit_Points.
void Fit_Form_Factor_Coefficients(int j, int n, int p);

} // namespace lkrn_scattering_species
