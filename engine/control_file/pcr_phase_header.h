// The head of one phase block: name, command block, flag lines, the phase's
// lines per pattern, bond-valence lines, then the space-group part.
#pragma once

#include <string>

namespace lkrn_pcr_phase_header {

// Whether the reader writes "FIX xyz" into the name of a symmetry-mode phase, so that the
// constraints of an automatic run fix its positions; Read_Pcr sets it from its profile.
inline bool Mark_Mode_Names = true;

// Reads phase j's head into the phase tables; nat gets its atom count.
// Failures in FindFMT_State (code and message lines).
void Read_Pcr_Phase_Header(int j, int &nat);

// The command block after its "COMMANDS" line (exposed for the tests).
bool Read_Pcr_Commands(int j);

// The FILE_HKL commands of a phase with |Jbt| 3.
bool Take_File_Hkl_Commands(int j);

// Writes phase j's head back: separator with the R_Bragg lines, name,
// commands (MAGDOM lines with the refined populations), flag lines of the
// layout, bond-valence lines, space group and symmetry.
void Write_Pcr_Phase_Header(int unit, int j);

} // namespace lkrn_pcr_phase_header
