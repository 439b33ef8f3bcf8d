// The shifts of the Gaussian width parameters (U, V, W and GauSiz of each
// wavelength set) of a constant-wavelength phase are shortened, before they
// are applied, so that the square of the Gaussian FWHM stays positive at every
// reflection of the pattern's list: a square below zero is held at the floor,
// where its parameters get no derivative and would stay stuck.
#pragma once

#include <span>

namespace lkrn_width_shift_limit {

// The shifts VX of the cycle's solution (R_pr times the multiplier times VX
// moves a slot) are halved, all the width shifts of one phase in one pattern
// together, until no reflection's HG^2 = HALFG^2 + its change goes below 0,
// unless the change raises it (the reflections of the list, which reach past
// the pattern's range by the peaks' margin). After 20 halvings the shifts are
// dropped.
// Each halved parameter gets one line on the console and in the listing. The
// damping reference in previous_shift follows a shift it held.
void Limit_Width_Shifts(int n_params, std::span<float> previous_shift);

} // namespace lkrn_width_shift_limit
