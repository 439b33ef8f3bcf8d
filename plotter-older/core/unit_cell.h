// The unit-cell volume of the Tools menu and the box that shows it (unit_cell.cpp).
#pragma once

#include <optional>
#include <string>

namespace curvista_core {

struct Cell {
    float a = 0, b = 0, c = 0, alpha = 0, beta = 0, gamma = 0; // Å and degrees
};

// The volume in Å³; nothing when the three angles admit no cell (the Gram determinant is
// negative, as for alpha = beta = gamma = 120).
std::optional<float> cell_volume(const Cell &cell);

// The seven lines of the result box joined by line feeds.
std::string volume_box_text(const Cell &cell, float volume);

} // namespace curvista_core
