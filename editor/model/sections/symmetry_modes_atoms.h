// The polarisation vectors and mode amplitudes of a phase described by symmetry modes (atom
// model 6), read from the model and stored back with no window.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/atom_kind_tables.h"

namespace lkrn_vosil {

// The rows the dialog's grids show at least; they grow to hold what the phase has.
inline constexpr int Symmetry_Modes_Rows = 500;
// What the model and kstr hold: an amplitude per phase slot after the fixed ones (as many as
// the phase line's four columns of Furth give back, 999), and a polarisation vector for each
// atom in each mode.
inline constexpr int Max_Modes = std::min(999, lkrn_engine_tables::Max_Amplitudes);
inline constexpr int Max_Mode_Vectors = lkrn_engine_tables::Max_Atoms * Max_Modes;

struct Mode_Row {
    std::string name;
    float value = 0, code = 0;
};
// The vector count the phase gives (the vectors the table holds for it may be fewer), and its
// mode amplitudes with their names and codewords.
struct Symmetry_Modes {
    int vector_count = 0;
    std::vector<lkrn_engine_tables::Mode_Vector_Type> vectors;
    std::vector<Mode_Row> modes;
};
Symmetry_Modes Load_Symmetry_Modes(int phase);
// The stored mode a mode row (from 1) is read over, its value and codeword kept where the
// row leaves them; none for a new row, whose codeword starts at 0.
std::optional<Mode_Row> Stored_Mode(int phase, int row);

// Why the control file could not read back n vectors for the phase, if it could not: the
// reader sizes the vector table by the first phase and takes no phase with more vectors than
// the phase before it, nor a modes phase without vectors.
std::optional<std::string> Unreadable_Vector_Count(int phase, int n);

// The vectors replace the phase's (the table grows to hold them) and the amplitudes its
// modes; Furth follows the amplitudes' count.
void Store_Symmetry_Modes(int phase,
                          const std::vector<lkrn_engine_tables::Mode_Vector_Type> &vectors,
                          const std::vector<Mode_Row> &modes);

} // namespace lkrn_vosil
