// The background coefficients of one pattern after a cycle, by its model
// (interpolation points, polynomial, Debye-like terms, Fourier and Chebyshev
// series, additional profiles, transforming coefficients), on the listing,
// the summary and the parameter records; with the guard of the transforming
// coefficients.
#pragma once

namespace lkrn_background_results {

// Pattern p (1-based), after its 300 global slots were updated (Shift_Scratch
// and Sigma_Scratch hold the pattern's shifts and sigmas).
void Write_Background_Results(int pattern, bool listing, bool full);

} // namespace lkrn_background_results
