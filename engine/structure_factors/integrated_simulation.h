// Integrated intensities without refinement: the calculated side of a
// flipping-ratio or single-crystal pattern (FF, CORR, the BK store), for the
// calculation-only runs (Cry 4) and for the starting scale corrections of the
// run set-up. Nothing reaches the normal equations.
#pragma once

#include <array>

namespace lkrn_integrated_simulation {

// Per phase: sum of the observations over the sum of their calculated values
// (0 when that sum is not positive); entries of phases not treated are left.
using Flip_Ratio_Factors_Type = std::array<float, 16>;

// Every reflection and lambda/2 companion of the treated phases (|Irf| 4 or
// Cry 4) of pattern ipat; in a calculation-only run the flipping ratios of a
// crystal-and-magnetic phase become the observations.
void Simulate_Flipping_Ratios(int ipat, Flip_Ratio_Factors_Type &Flip_Ratio_Factors);

// FF and CORR of every reflection of the treated phases of pattern ipat, ICOD 0
// included; no scale, companion or group. Appends the domain-contribution lines
// in the first cycle when Hkl is 10.
void Simulate_Single_Crystal(int ipat);

// The cycle's work for a calculation-only run: per integrated-intensity
// pattern the message line and the simulation its data kind asks for.
void Simulate_Integrated_Patterns();

} // namespace lkrn_integrated_simulation
