// Merging of equivalent reflections at the end of an integrated-intensity run:
// the Fourier file of Fou 5 averaged over the reflections the phase's space
// group makes equivalent (weights 1/sigma^2), and a magnetic phase's
// reflections averaged over those its model makes equivalent (equal
// sin(theta)/lambda and calculated intensity). Both write the data-reduction
// file with the internal agreement factors.
#pragma once

#include <string>

namespace lkrn_merge_equivalents {

// Set on a record that cannot be merged (a line that does not read, a sigma of
// 0 or less); the message names the file and the line or reflection. The
// Fourier file is then left as it was written.
inline bool ERR_Merge = false;
inline std::string ERR_Merge_Mess;
void init_err_merge();

// Friedel pairs count as equivalent while set; cleared for good by a call with
// Job of pattern 1 equal to 0 (X-ray refinement).
inline bool Friedel_Flag = true;

// unit: the open Fourier file (lines 3I4,5F14.6: h k l Fcalc Phase Fobs Sigma
// sin(theta)/lambda); it is rewritten with one line per unique reflection
// (3I4,2F14.8,F12.4). phase: whose space group and cell decide equivalence.
// Writes <code>.mrg.
void Merge_Equivalents(int unit, int phase);

// Whether the " Phase no.: " line of a phase goes to the Fourier file open on unit. The
// SHELX-type file (|fou| 2) holds reflection records alone: its first phase gets no line, and
// a later one follows the end record 0 0 0, where SHELX-type readers stop.
bool Fourier_Phase_Line_Wanted(int unit, int fou);

// The reflections of phase `phase` in pattern `pattern`, straight from the
// reflection arrays. Writes <code>_<phase>_<pattern>.mrg and, on unit 15, left
// open, <code>_<phase>_<pattern>_merged.int; rf: 100 sum|M - Ic| / sum M.
void Merge_Equivalents_Int(int pattern, int phase, float &rf);

// The unit of the merged intensity file.
inline constexpr int Merged_Int_Unit = 15;

} // namespace lkrn_merge_equivalents
