// Measured diffractometer angles turned into reciprocal-space points for the 3D view and the
// cell search, for each geometry code of DIFGEOM.
#pragma once

#include <optional>

#include "library/foundation/vec3.h"

namespace lkrn_visualiser {

// Slots 8-10 of every angle set and the point list (spots, spot_mask, spot_hkl, n_spots).
// The flags are those of the unrotated points; view, when given, turns them afterwards.
void Spots_From_Angles(std::optional<lkrn_vec3::Mat3> view = std::nullopt);

} // namespace lkrn_visualiser
