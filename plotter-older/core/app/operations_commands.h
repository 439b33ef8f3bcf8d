// The menu commands of the pattern operations: the zero shift, the x spaces, the wavelength change,
// the sum, difference, average, multiplication and normalisation (operations_commands.cpp).
#pragma once

namespace curvista_app {

// True when the id is one of these commands (also after a refusal or a cancel).
bool operations_command(int id);

} // namespace curvista_app
