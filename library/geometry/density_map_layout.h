// The version text of the binary density-map files: their writers and readers
// all check it.
#pragma once

#include <string_view>

namespace lkrn_density_map_layout {

inline constexpr std::string_view Density_Map_Version = "04.06";

} // namespace lkrn_density_map_layout
