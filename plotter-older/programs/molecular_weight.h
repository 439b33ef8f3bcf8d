// Atomic weights by atomic number, and the molecular-weight calculator that asks a compound's
// elements and counts in a text window (molecular_weight.cpp).
#pragma once

#include <array>
#include <string>

namespace curvista_programs {

// Z 1-103 and deuterium at 201; 104-200 are empty. Symbols upper case.
inline std::array<std::string, 201> element_symbol;
inline std::array<float, 201> element_weight{};
void definition_data();

// The menu command's dialogue; its window handle (0 when none).
void molecular_weight();
inline int molecular_weight_window = 0;

} // namespace curvista_programs
