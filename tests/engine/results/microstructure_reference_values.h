// Written by scripts/fixtures/microstructure_references.py (numpy, scipy).
#pragma once

namespace microstructure_reference {

// Value and standard deviation along every direction: (IG, Y) with their
// deviations for sizes at lambda 1.5406, (U, X) for strains.
inline constexpr double Size_Y = 561.943496, Size_Y_Sigma = 56.194350;
inline constexpr double Size_Mixed = 464.708947, Size_Mixed_Sigma = 34.440578;
inline constexpr double Strain_U = 4.644614, Strain_U_Sigma = 0.232231;
inline constexpr double Strain_Mixed = 7.038008, Strain_Mixed_Sigma = 0.340283;
// Exact Voigt integral breadth for unit Gaussian and Lorentzian breadths.
inline constexpr double Voigt_Unit_Breadth = 1.711728;
// Voxels of the 61^3 cube within 1/1.05 of its centre.
inline constexpr int Ball_Voxels = 97569;

} // namespace microstructure_reference
