// Primary reflections of an integrated-intensity phase: generated between the
// angular limits of the pattern at the header wavelength, expanded with the
// propagation vectors, sorted and stored in the top-down places of observed
// integrated intensities (after the pattern's earlier phases).
#pragma once

#include <optional>

#include "library/foundation/vec3.h"

namespace lkrn_primary_reflections {

// The pattern is the set-up's current pattern (Current_Pattern below). ub: the
// orientation matrix (row i, column j), or none.
void Generate_Primary_Reflections(int maxreflx, int phase,
                                  std::optional<lkrn_vec3::Mat3> ub = std::nullopt);

// The set-up's current pattern, set before the call.
inline int Current_Pattern = 1;

} // namespace lkrn_primary_reflections
