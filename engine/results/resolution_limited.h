// The micro-structural analysis of one reflection: the sample broadening
// separated from the instrumental one, the resolution-limited test, the
// sample integral breadths, apparent size and maximum strain, one line on the
// open micro-structural file (unit 29) and the running sums of the phase.
#pragma once

namespace lkrn_resolution_limited {

// pattern, reflection: 1-based. The sums are added to unless the reflection
// gives no size (no_size 1) or no strain (no_strain 1); both flags are 0 for a
// reflection of a pattern that is not of constant wavelength and not limited.
void Resolution_Limited(int pattern, int reflection, float icalc, float iobs, double &size_sum,
                        double &strain_sum, double &size_square_sum, double &strain_square_sum,
                        int &no_size, int &no_strain);

// Integral breadth of a pseudo-Voigt of FWHM H and mixing eta.
float Pv_Integral_Breadth(float H, float eta);

} // namespace lkrn_resolution_limited
