// The sample lines of a phase in one pattern: the hkl-dependent peak shifts
// (shift line, axis, user conditions, D2/D4 terms of a Laue class), then the
// size lines (platelet/needle vector, selective conditions, harmonics) and the
// strain lines (predefined models, generalised size, S_hkl or harmonic strain,
// Lorentzian strain); read and written under the same conditions.
#pragma once

namespace lkrn_pcr_size_strain {

// The shift lines of phase j in pattern p (only when Sol is 1). False on a
// failure, with FindFMT_State set.
bool Read_Pcr_Shift_Lines(int j, int p);
// The size and strain lines of phase j in pattern p. False on a failure.
bool Read_Pcr_Size_Strain_Lines(int j, int p);

void Write_Pcr_Shift_Lines(int unit, int j, int p);
void Write_Pcr_Size_Strain_Lines(int unit, int j, int p);

} // namespace lkrn_pcr_size_strain
