// The tables that the atom blocks of the magnetic, crystal+magnetic,
// modulated and symmetry-mode phases fill beside the atom table: the
// propagation vectors their atoms use, the modulation components of each
// atom, the multipolar form-factor records and the symmetry modes with their
// amplitudes. Phase ph at ph - 1, atom a at a - 1; vector numbers index
// directly (0 is the average structure).
// Written by control_file/ (read) and setup/ (set-up); the structure factors
// and writers read them.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/numbered.h"

namespace lkrn_engine_tables {

using lkrn_numbered::Numbered;

// Per phase and propagation vector v (0..384): 1 when an atom's moment
// (Kvec_In_Use) or a modulation component (Kvec_Component_In_Use) follows it.
using Kvec_Flags = Numbered<std::array<int, Max_Kvectors + 1>, Max_Phases>;
inline Kvec_Flags Kvec_In_Use{}, Kvec_Component_In_Use{};

// Modulation components of an atom of a modulated phase: component j (1..6)
// fills slots 7j+12 .. 7j+18 and follows displacement matrix Dep and vector
// Dvek, at [a - 1][j - 1]. The count per atom is Displacement_Waves of
// results_state.h.
inline constexpr int Max_Modulation_Components = 6;
using Component_Ints = Numbered<std::array<int, Max_Modulation_Components>, Max_Atoms>;
inline Component_Ints Dep{}, Dvek{};

// One multipolar atom: the local frame (flag -1: given by the frame line,
// whose labels the form-factor code resolves; otherwise by angle and axis)
// and the exponents of its radial functions.
struct Multipole_Atom_Type {
    int frame_flag = 0;
    std::string frame_line; // 80 characters at most, trimmed
    std::array<int, 6> exponents{};
    float angle = 0.0f;
    std::array<float, 3> axis{};
    // Flag -1: the frame the set-up built from the line's atoms, column by
    // column (the axes in the Cartesian frame of the cell); valid once set.
    std::array<float, 9> atoms_frame{};
    bool atoms_frame_set = false;
};
// Record n belongs to the n-th multipolar atom of the file (all phases); the
// atom's Spc holds n.
struct Multipole_Atom_Table_Type {
    int count = 0;
    std::vector<Multipole_Atom_Type> records;
};
inline constexpr int Max_Multipole_Atoms = Max_Atoms;
inline Multipole_Atom_Table_Type Multipole_Atom_Table;

// Symmetry modes of a phase: its polarisation vectors and its amplitudes. The
// amplitude values and codewords are phase slots 97 + k (pattern 1), their
// names Amplitude_Names (restraint_tables.h), the bound Max_Amplitude
// (results_state.h).
inline constexpr int Max_Amplitudes = Phase_Slots - Fixed_Phase_Slots; // 1703
struct Mode_Vector_Type {
    int Nm = 0;
    std::string Atm;   // 6 characters
    std::string Irrep; // 12 characters
    float Coeff = 0.0f, Vx = 0.0f, Vy = 0.0f, Vz = 0.0f;
};
// Shaped (N_vector_modes of phase 1) x Nph when phase 1 is read: vector i of
// phase ph at (i - 1) + rows * (ph - 1).
struct Mode_Vector_Table_Type {
    int rows = 0, phases = 0;
    std::vector<Mode_Vector_Type> records;
    Mode_Vector_Type &at(int i, int ph) {
        return records[static_cast<std::size_t>(i - 1) +
                       static_cast<std::size_t>(rows) * static_cast<std::size_t>(ph - 1)];
    }
};
inline Mode_Vector_Table_Type Mode_Vector_Table;
inline Numbered<int, Max_Phases> N_vector_modes{}, N_Amplitudes{};
// Per phase, one entry per amplitude: 1 selected, 0 fixed, -1 left to the
// structure-factor code (or the values read when the first selector is 2 or -2).
inline Numbered<std::vector<int>, Max_Phases> Mode_Selection;
// A mode block was read in this file.
inline bool Symmetry_Modes_Present = false;

// Empties every table of this header (Reset_Run_State calls it).
inline void Reset_Atom_Kind_Tables() {
    for (auto *f : {&Kvec_In_Use, &Kvec_Component_In_Use})
        for (auto &row : *f)
            row.fill(0);
    for (auto *c : {&Dep, &Dvek})
        for (auto &row : *c)
            row.fill(0);
    Multipole_Atom_Table = {};
    Mode_Vector_Table = {};
    N_vector_modes.fill(0);
    N_Amplitudes.fill(0);
    for (auto &s : Mode_Selection)
        s.clear();
    Symmetry_Modes_Present = false;
}

} // namespace lkrn_engine_tables
