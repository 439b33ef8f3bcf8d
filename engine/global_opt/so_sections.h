// The sections of a best-configuration phase block that depend on the phase
// type and its symmetry: the command lines with the domain populations, the
// listed operators, the time-reversal signs, and the atoms of the combined
// nuclear and magnetic phases and of the rigid-body phases. The values are
// those the tables hold; every code written is a codeword formed in a copy.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "library/runtime/format.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_global_searches::so_detail {

inline constexpr int So_Unit = 50;

// One or more records of the block under fmt, written as the control-file writer writes its
// records: a value too wide for its field gets a wider one after a blank, so that it neither
// runs into the field before it nor turns to asterisks, and the next run reads it back. The
// items at the places given (from 0) are codewords, written with the digits that read them
// back. A record that no field can hold (NaN, an infinity) is written as the layout gives it.
void Put_Record(std::string_view fmt, const lkrn_runtime::OutList &items,
                const std::vector<int> &codewords = {});

// The codeword of atom slot s as written: parameter number and multiplier
// of the tables, which stay as they are.
float Slot_Codeword(int atom, int slot);

// A MAGDOM command line with the populations of domain d of the phase's
// domain set and their codewords written after its ":".
void Write_Magdom_Line(const std::string &line, int phase, int d);
// "COMMANDS", the command lines (MAGDOM lines rewritten) and "END COMMANDS";
// nothing when the phase has none.
void Write_Command_Lines(int phase);
// The listed operators (Isy 1) with their magnetic matrices.
void Write_Operator_Block(int phase);
// The time-reversal signs of a combined phase given by its symbol.
void Write_Time_Reversal(int phase);
// The atom section of |Jbt| 10.
void Write_Combined_Atoms(int phase, int atom_offset, int nat);
// The atom section of |Jbt| 4.
void Write_Rigid_Atoms(int phase, int atom_offset, int nat);

// Row |index| of the rotation table, negated for a negative index (the
// reader's signed operator codes); zero for 0 or an index beyond the table.
lkrn_crystallographic_symmetry::Rot3 Signed_Rotation(int index);

} // namespace lkrn_global_searches::so_detail
