// The micro-structural analysis file of one phase in one pattern (<code><phase>
// [_<pattern>].mic, unit 29): its header by data kind, one line per analysed
// reflection, the average apparent size and maximum strain with their spread
// over directions, and then, when the phase asks for them, the size and strain
// direction files. Pattern and phase are 1-based.
#pragma once

namespace lkrn_micro_analysis {

// The header of the file on unit 29 by the pattern's data kind: the full block
// for constant wavelength, a notice for time of flight, nothing otherwise.
void Write_Mic_Header(int phase, int pattern);

// Opens the file (a failure stops the run), writes its header and zeroes the
// sums of the phase.
void Open_Mic_File(int pattern, int phase);
// One listed reflection: analysed when the phase's profile code is 7, 9, 10 or
// 13, and counted in the averages unless it gave no size or no strain.
void Analyse_Reflection(int pattern, int phase, int reflection, float icalc, float iobs);
// The averages, the close, then the direction files the phase asks for.
void Close_Mic_File(int pattern, int phase);

// The sums of the phase being analysed, in double: the spread is the difference of two
// near-equal means, which single precision leaves at a few units of its last digits of an
// isotropic phase's one size or strain.
struct Mic_Sums_Type {
    double size_sum = 0, size_square_sum = 0, strain_sum = 0, strain_square_sum = 0;
    int size_count = 0, strain_count = 0;
};
inline Mic_Sums_Type Mic_Sums;

} // namespace lkrn_micro_analysis
