// The commands of the per-point corrections: the detector-efficiency correction from a file
// chosen, and the grid that shifts x and multiplies y of chosen profiles.
#pragma once

#include <string>

namespace lkrn_plotter {

// "Apply Eff. Corr.": asks for an efficiency file; x += shift(k) and y /= eff(k) at every
// point k of every loaded profile, the variances divided by eff squared.
void Efficiency_Correction(bool &error, std::string &message);
// "Multiply Y / Shift X / Normalize": dialog 159.
void Multiply_Y_Shift_X_Dialog(bool &error, std::string &message);
void Register_Efficiency_Resources();

} // namespace lkrn_plotter
