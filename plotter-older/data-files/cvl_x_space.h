// The x-space switch of every pattern held.
#pragma once

#include <string_view>

namespace curvista_data_files {

// The X of every pattern held from one space to another ("2theta", "tof", "energy", "q",
// "d", "stl", "1sd"), and the X legend to match; other names or pairs do nothing. Each
// pattern uses its own wavelength (lambda1 when it has none). Time of flight and energy
// need the instrument's coefficients, which nothing here holds yet: they stay as they are.
void transf_x_space(std::string_view from, std::string_view to);

} // namespace curvista_data_files
