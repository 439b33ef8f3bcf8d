// The apparent size (<code>_size_<phase>.siz) and maximum strain
// (<code>_strain_<phase>.str) of one phase in one pattern along every
// direction of the upper hemisphere on a 1 degree grid, with standard
// deviations from the refined parameters; each file then gets its diagram.
// Phase and pattern are 1-based.
#pragma once

#include <array>
#include <string>

namespace lkrn_size_strain_files {

// Directions: theta 0..90 fastest, phi 0..360 slowest.
inline constexpr int Theta_Steps = 91, Phi_Steps = 361;
using Direction_Grid = std::array<float, Theta_Steps * Phi_Steps>;

// Sizes need a constant-wavelength pattern: another kind gets one listing line.
void Write_Size_File(int &phase, int &pattern);
void Write_Strain_File(int &phase, int &pattern);

// The grid of the last file of each kind, normalised so that its largest value
// is 1/1.05 (left as it is when that is not positive), and its file stem.
inline Direction_Grid Size_Grid{}, Strain_Grid{};
inline std::string Size_Stem, Strain_Stem;

} // namespace lkrn_size_strain_files
