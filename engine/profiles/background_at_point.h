// The background under one point of a pattern: the stored background, or for a
// transformed tabulated background its scaled, dilated and shifted value.
#pragma once

namespace lkrn_background_at_point {

// i: point 1..NPTS of pattern 1..80.
float Background_At_Point(int i, int pattern);

} // namespace lkrn_background_at_point
