// Sums, differences and averages of the patterns on screen into the result slot NPAT + 1,
// and the X and Y multiplying coefficients of one pattern (arithmetic.cpp). The combining
// operations leave nb_extra_patterns at 1 on success and 0 on failure; the loaded patterns
// never change.
#pragma once

#include <string_view>

namespace curvista_operations {

// "summed_curve": the patterns with as many points as the first one on screen, point by
// point where their X agree to 0.005; sigma the root of the summed squares.
void addition();
// "averaged_curve": the same sum over the count, sigma sqrt(sum sigma^2) / count when every
// loaded pattern was averaged with its sigmas.
void moyenne();
// "difference_curve" of the first two patterns on screen, paired at equal X; mode "CMD..."
// asks nothing, otherwise the order is chosen in a dialog.
void soustraction(std::string_view mode);
// The two coefficients of pattern k; dialog_ok 0 on Cancel or a field that does not read.
void enter_coef(int k);
// X and Y (and sigma) of every drawn pattern, or of the drawn pattern `only` when it is not 0,
// by the coefficients asked for each; a refused question multiplies nothing.
void multiply_patterns(int only = 0);

} // namespace curvista_operations
