// The data-set block of a pattern of integrated intensities measured on
// single crystals (Uni 10): the sets and their intensity files, the pattern's
// VARY and FIX lines, then the incident-spectrum, absorption and detector
// coefficients of its models.
#pragma once

namespace lkrn_pcr_sxtal_sets {

// Reads the block of pattern n in the place of its wavelength line. False on
// failure, with FindFMT_State set.
bool Read_Pcr_Sxtal_Sets(int n);
void Write_Pcr_Sxtal_Sets(int unit, int n);

} // namespace lkrn_pcr_sxtal_sets
