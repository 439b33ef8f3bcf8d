// The energy-dispersive family: per reflection its energy, widths, intensity
// and derivative entries (Calc_Peaks_EDS), per point the calculated intensity,
// its derivatives and the normal-equation update (Calc_Yi_EDS). Energies in
// keV, d in Angstrom; reflection, point and pattern numbers are 1-based.
#pragma once

namespace lkrn_eds_profiles {

void Calc_Peaks_EDS(int i, int m, int &negative_gaussian, int &negative_lorentzian);
void Calc_Yi_EDS(int i, int m, float x);

} // namespace lkrn_eds_profiles
