// The shifts of the Gaussian width parameters (U, V, W and GauSiz of each
// wavelength set, and the strain coefficients) of a constant-wavelength phase
// are shortened, before they are applied, so that the square of the Gaussian
// FWHM stays positive over the pattern's range: a square below zero is held at
// the floor, where its parameters get no derivative and would stay stuck.
// Those of a time-of-flight phase (Sig-2, Z1, Sig-1, Sig-0) are halved
// together so that the Gaussian variance of no reflection in the range goes
// below zero.
#pragma once

#include <span>

namespace lkrn_width_shift_limit {

// The shifts VX of the cycle's solution (R_pr times the multiplier times VX
// moves a slot) are halved, all the width shifts of one phase in one pattern
// together, until no reflection inside the pattern's range and outside its
// excluded regions, and neither end of the range, gets HG^2 = its HG^2 + its
// change below 0, unless the change raises it. Where that keeps a sixteenth of
// them or less, the width shifts become first the least-squares step on which
// the HG^2 of the binding positions (up to four) falls by half at most, and
// only what that step still takes below zero is halved. After 20 halvings the
// width shifts are dropped. The other shifts then become the least-squares solution
// at the cut widths, from solution (the shifts as solved, before the damping)
// and the inverse normal matrix in RJAC, halved where the damping halved them.
// Each halved parameter gets one line on the console and in the listing,
// naming the position that set the count of halvings; a shortened one, naming
// the first binding position. The damping reference in previous_shift follows
// a shift it changed. to_limit, when it holds n_params values, gives for each parameter that
// stands where a guard put it the shift that takes it to the guard's limit (0 for none): one
// that the followed step takes past it is held with the cut widths (no shift), the others
// following both, and named as the solution names those it holds.
void Limit_Width_Shifts(int n_params, std::span<double> previous_shift,
                        std::span<const double> solution, std::span<const double> to_limit = {});

} // namespace lkrn_width_shift_limit
