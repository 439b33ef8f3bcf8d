// Starting scale corrections of flipping-ratio phases at the end of the run
// set-up: a simulation of the pattern gives, per phase, the ratio of the
// observed to the calculated sum; a ratio far from 1 rescales the refined
// scale factors, or the refined moments of a magnetic phase.
#pragma once

namespace lkrn_flipping_ratio_start {

// Pattern p of the set-up's last pass; flag: the run's flipping-ratio flag,
// set here by the first phase with Irf 4 outside calculation-only runs and
// kept for the following patterns.
void Flipping_Ratio_Start(int p, bool &flag);

} // namespace lkrn_flipping_ratio_start
