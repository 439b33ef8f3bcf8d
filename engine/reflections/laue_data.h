// Observed intensities of Laue (or monochromatic single-crystal) patterns:
// the reader of a pattern's intensity files, which stores one entry per
// observation from the top of the reflection arrays down, marks forbidden and
// out-of-band observations and forms the sums of the agreement factors.
#pragma once

namespace lkrn_laue_data {

// Reads the intensity files of the pattern for the phase (the first Laue
// phase of a pattern takes every observation, later ones none). Fatal input
// ends the run through Stop_Warning.
void Read_Laue_Data(int pattern, int phase);

} // namespace lkrn_laue_data
