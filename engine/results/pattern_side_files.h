// Files about an observed pattern rather than its structure, written at the
// end of a run: the background, difference or XYDATA file of the pattern's Ppl
// flag, the simulated pattern with counting noise of a calculation job, and
// the report of the run's array dimensions.
#pragma once

namespace lkrn_pattern_side_files {

// The pattern's total zero shift: the global Zero plus the instrumental zero
// of its resolution file (0 without one).
float Total_Zero_Shift(int pattern);

// Writes the Ppl file (2 background, 3 difference, 4 XYDATA) of the pattern
// to unit 12, which the caller opened. YC must still be without background.
void Write_Ppl_File(int pattern);

// Replaces Y by Poisson deviates of it (a fixed seed: every run draws the
// same noise) and writes them to unit 14, which the caller opened.
void Write_Simulated_Pattern(int pattern);

// The table of instrumental resolution values of time-of-flight patterns
// without a resolution file (Res 0, Uni 1), for reuse as one in later runs.
// Open writes the file's header when any pattern asks for it; a file that
// cannot be opened gives one message naming it and no table.
bool Tof_Resolution_Requested(int pattern);
void Open_Tof_Resolution_Table();
void Write_Tof_Bank_Header(int pattern);
// One row per reflection whose d exceeds the last row's by more than 0.001.
void Tof_Resolution_Row(int pattern, float d, float sigma2, float gamma, float alpha, float beta,
                        float shift);
void End_Tof_Bank(int pattern);
void Close_Tof_Resolution_Table();

// The dimensions of this run's work arrays, their memory and the fixed
// limits of the release, on the given unit.
void Write_Run_Dimensions(int unit);

} // namespace lkrn_pattern_side_files
