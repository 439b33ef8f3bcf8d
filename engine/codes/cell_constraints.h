// The metric of a phase's crystal system imposed on its cell in one pattern:
// dependent cell values set in the working cell and the six cell codewords
// tied or cleared by the phase's Laue class.
#pragma once

#include <optional>

namespace lkrn_cell_constraints {

// Without a counter: also builds the reciprocal metric into Working_Cell and,
// the first time, the phase's cell record. With a counter (the highest
// parameter number in use): hands out missing numbers and returns after the
// constraints.
void Set_Cell_Constraints(int phase, int pattern, int *counter = nullptr);

} // namespace lkrn_cell_constraints
