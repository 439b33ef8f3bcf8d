// The calculated integrated intensities of a calculation-only run, written as
// a ".int" file that the integrated-intensity reader reads back like data.
#pragma once

namespace lkrn_calculated_intensity_file {

inline constexpr int Calculated_Int_Unit = 15;

// Writes the reflections of phase iph in pattern ipat (its own block) to the
// open unit: title, format, header comment and values, then one line each.
void Write_Calculated_Intensities(int ipat, int iph, int unit = Calculated_Int_Unit);

} // namespace lkrn_calculated_intensity_file
