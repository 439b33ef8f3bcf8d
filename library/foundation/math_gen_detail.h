// Helpers shared by the math_gen sources; not part of the module's interface.
#pragma once

#include <string_view>

namespace lkrn_math_general::detail {

// The one place that raises the module's error pair (150-character cut).
void set_error(std::string_view message);

} // namespace lkrn_math_general::detail
