// The menu commands of the pattern operations: the zero shift, the x spaces, the wavelength change,
// the sum, difference, average, multiplication and normalisation (operations_commands.cpp).
#pragma once

namespace curvista_app {

// True when the id is one of these commands (also after a refusal or a cancel).
bool operations_command(int id);
// A computed curve held as the extra pattern: drawn, and ready to be selected and saved.
void show_computed_curve();

} // namespace curvista_app
