// What the reflection generators, the sort, the ordering per point and the
// agreement factors read of a phase and a pattern beyond the slot tables: the
// phase's symmetry, cell and propagation vectors, its reflection count per
// pattern, the per-pattern working widths and the intensity-correction table.
// The control-file reader and the run set-up fill them. Index ph - 1 for a
// phase, p - 1 for a pattern.
// Written by setup/ and reflections/ (set-up); the cycles read them.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/model/numbered.h"
#include "library/crystal/crystal_metrics.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "library/symmetry/magnetic_space_group_type.h"

namespace lkrn_reflection_tables {

using lkrn_numbered::Numbered;

inline constexpr int Max_Patterns = 80;
inline constexpr int Max_Phases = 16;
inline constexpr int Max_Correction_Terms = 150;

// One special reflection of a phase in a pattern: h, k, l and the vector number.
using Special_Reflection = std::array<int, 4>;

struct Phase_Symmetry_Type {
    // Nat, Jbt, Isy, Nvk and the vectors are in engine_tables.h.
    bool Minus_K = false;
    bool Eff_Moment = false;
    bool Magnetic_Only = false;
    int Layer_Axis = 0; // 1, 2, 3 or 0 for none
    int Layer_Order = 1;
    int Special_Ref_Base = 0; // first parameter number of the special reflections
    std::string SpaceGroup_Symbol;
    lkrn_crystallographic_symmetry::Space_Group_Type SpG;
    lkrn_crystal_metrics::Cell_Type Cell;
    lkrn_magnetic_symmetry::Magnetic_Space_Group_Type MagSpG;
};

struct Phase_Pattern_Type {
    int Irf = 0;
    int Npr = 0; // profile code of the phase in the pattern
    int NREF_PH = 0;
    float Dmin_User = 0.0f;
    float Rmua = 0.0f;                                   // the phase's absorption term as a layer
    std::vector<Special_Reflection> Special_Reflections; // Nsp_Ref entries
};

// Pattern correction file (".cor"): with Cor 1 a table of positions and values;
// otherwise a type code 1 means polynomial coefficients in the value vector.
struct Intensity_Correction_Table_Type {
    int n = 0;
    int type_code = 0;
    std::array<float, Max_Correction_Terms> x{};
    std::array<float, Max_Correction_Terms> y{};
};

struct Pattern_Working_Type {
    // Caglioti U, V, W of wavelength components 1 and 2, Lorentzian X and Y.
    std::array<std::array<float, 3>, 2> UVW{};
    float Xp = 0.0f, Yp = 0.0f;
    Intensity_Correction_Table_Type Correction;
};

// Default-initialised, not "{}": value-initialising them makes the compiler evaluate every
// element at compile time in each unit that includes this (about ten seconds a unit);
// static storage starts zeroed either way.
inline Numbered<Phase_Symmetry_Type, Max_Phases> Phase_Symmetry;
inline Numbered<Numbered<Phase_Pattern_Type, Max_Patterns>, Max_Phases> Phase_Pattern;
inline Numbered<Pattern_Working_Type, Max_Patterns> Pattern_Working;
// The reflection-list file of a phase in a pattern, [ph - 1][p - 1]; blank
// selects the run's default file.
inline Numbered<Numbered<std::string, Max_Patterns>, Max_Phases> Refl_File_Name;

inline Phase_Pattern_Type &phase_in_pattern(int ph, int p) {
    return Phase_Pattern[static_cast<std::size_t>(ph - 1)][static_cast<std::size_t>(p - 1)];
}
inline Phase_Symmetry_Type &phase_symmetry(int ph) {
    return Phase_Symmetry[static_cast<std::size_t>(ph - 1)];
}

} // namespace lkrn_reflection_tables
