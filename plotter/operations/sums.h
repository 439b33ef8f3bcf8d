// New profiles made from loaded ones: the point-by-point sum or average of two or more, and
// the difference of two. The new profile is a full copy of the first chosen one (or of A)
// with its intensities, their variances, range, kind, title and file name replaced; it is
// appended to the list.
#pragma once

#include <string>
#include <vector>

namespace lkrn_plotter {

// Sum (mode 0) or average (mode 1) of the profiles chosen (1-based, ascending); on refusal
// error and the message, the list unchanged.
void Sum_Profiles_Of(const std::vector<int> &chosen, int mode, bool &error, std::string &message);
// Profile a minus profile b (1-based; the same one is allowed).
void Difference_Of(int a, int b, bool &error, std::string &message);

} // namespace lkrn_plotter
