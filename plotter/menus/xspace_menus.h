// The X space menu as the plot's x-space asks: its ticked space and the conversions offered.
#pragma once

#include <optional>
#include <string>

namespace lkrn_plotter {

// Clears the ticks and offers of the menu, then ticks and offers those of a known x-space.
void Set_Xspace_Menus(const std::string &xspace);
// Set_Axis_Legends, then the menu of the x-space it stored.
void Set_Axis_Labels(const std::string &xspace, std::optional<std::string> marker = std::nullopt,
                     std::optional<std::string> legend = std::nullopt);

} // namespace lkrn_plotter
