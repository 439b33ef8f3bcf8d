// The written judgement of a refined powder pattern at the end of a run: where
// the reflections lie, the R-factors counting noise alone would give, how many
// reflections the data resolve against the intensity parameters, estimates of
// how much to enlarge the standard deviations, shared parameters and a verdict.
#pragma once

namespace lkrn_refinement_analysis {

// Writes the analysis of the pattern to the summary (unit 8) and, with Rpa > 0,
// its keyed records to unit 2. The pattern's Sum_Iobs row of the phase
// agreement tables becomes the phases' intensity fractions. Reseeds the
// run-time random source with the fixed seed, so every run gives the same
// expected R-factors.
void Analyse_Refinement(int pattern);

} // namespace lkrn_refinement_analysis
