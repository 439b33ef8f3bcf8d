// The calculated integrated intensities of a calculation-only run, written as
// a ".int" file that the integrated-intensity reader reads back like data.
#pragma once

namespace lkrn_calculated_intensity_file {

inline constexpr int Calculated_Int_Unit = 15;

// Closes unit 15 and writes the run's code + ".int" on it (replaced): title,
// format, header, then the phase's own block of reflections with their
// calculated values in FOBS. The unit is left open.
void Write_Int_File(int phase, int pattern);

} // namespace lkrn_calculated_intensity_file
