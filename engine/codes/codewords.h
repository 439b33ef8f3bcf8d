// Codewords: every refinable value of the model carries one real c =
// s·(10·n + |m|), n the refinable-parameter number (0: fixed) and m the
// multiplier. Decoding turns the codewords of all tables into numbers and
// multipliers (the codeword field then holds the multiplier), fills the
// starting parameter vector VALX and, on request, numbers the refined values
// itself; composing turns them back before the control file is written.
//
// Walk order of the tables: per phase its atoms (kinds 1..64 per atom), its
// propagation vectors, its magnetic-domain populations; then per pattern the
// phase slots of every phase and the pattern's global slots. Automatic
// numbering walks the pattern globals first, then per phase its phase slots
// of all patterns, vectors, domains and atoms.
//
// Errors (a number above MaxPARAM) set the control-file status to 100 with two
// message lines; the run driver reports them and ends the run. Every code is
// checked before any changes, so a refused decoding leaves the model composed.
#pragma once

#include <array>
#include <set>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"

namespace lkrn_codewords {

// n = int(|c|/10), the division in single precision; m = (|c| - 10·n)·s with
// s = -1 for a negative c (-0.0 gives +). A codeword too large for an int
// gives n = Out_Of_Range_Number.
inline constexpr int Out_Of_Range_Number = 2147483647;
struct Codeword_Parts {
    int n = 0;
    float m = 0.0f;
};
Codeword_Parts Split_Codeword(float c);
// s·(10·n + |m|).
float Join_Codeword(int n, float m);

// State of the module.
inline bool Codes_Decoded = false;
inline int Maximum_Lcode = 0;
using Phase_Flags = std::array<bool, lkrn_engine_tables::Max_Phases>;
inline Phase_Flags Phase_Excluded{};
// The structure-factor routines' own flag (index ph - 1): the run's reset
// clears it with the model, so that a phase marked in one run takes its
// derivatives again in the next that refines its atoms.
inline auto &No_Atom_Derivatives = lkrn_engine_tables::No_Refined_Atom_Params;
// 0..3: which extra atom quantities the phase carries (index ph - 1); the
// extra-lines mark of the phase tables, which the control-file writer reads.
inline auto &Atom_Extras_Level = lkrn_engine_tables::Extra_Lines_Mark;

void Decode_Codewords();
void Compose_Codewords();
// After a successful decoding: a phase none of whose atomic quantities is
// refined needs no atomic derivatives.
void Mark_Phases_Without_Codes();

// The cell limits the set-up kept (per phase) become the limits of the
// decoded numbers of the cell slots 6..11 that the limits list names, for
// every refined pattern; the last match wins.
void Copy_Cell_Limits();

// The refinable-parameter numbers that the codewords of the phases and patterns in use carry,
// composed or decoded (the atoms of a phase whose codewords are never decoded are left out
// once the others are).
std::set<int> Numbers_In_Use();

// Pieces of Decode_Codewords.
// Phase exclusion, the atoms, vectors and domains of every phase and the
// pattern tables; returns the largest number in max_number.
void Decode_Codewords_Max(int &max_number);
// Largest int(|c|/10) over all codewords, without decoding.
void Max_Codeword_Number(int &max_number);
// Atoms of one phase (phase 1..16) with its helix constraint; false when a
// codeword was out of range.
bool Decode_Phase_Atom_Codes(int phase, int atom_count, int atom_offset, int &max_number,
                             bool excluded);
// Automatic numbering after a decoding whose largest number was M; false,
// with the error lines set and nothing changed, when a number would pass
// MaxPARAM.
bool Number_Auto_Codes(int M);

} // namespace lkrn_codewords
