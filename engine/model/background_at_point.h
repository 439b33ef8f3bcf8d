// The background under one point of a pattern: the stored background, or the
// tabulated background interpolated at a dilated and shifted abscissa.
#pragma once

namespace lkrn_profile_background {

// Point i (1..NPTS) of pattern (1-based); changes nothing.
float Background_At_Point(int i, int pattern);

} // namespace lkrn_profile_background
