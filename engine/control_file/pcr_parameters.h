// The parameter block: the pattern groups, the phase loop and the closing
// sections, and the profile-intensity file of an annealing run.
#pragma once

namespace lkrn_pcr_parameters {

void Read_Pcr_Parameters();
// Fills Profile_Point_Data from the .spr file of pattern p.
void Read_Profile_Intensity_File(int p);

} // namespace lkrn_pcr_parameters
