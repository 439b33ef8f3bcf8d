// The .pik file read as the window reads it: a failure shown in a message box.
#pragma once

#include <string>

namespace lkrn_plotter {

// Reads a .pik file into Fit_Model and Fit_Conditions. Every failure is shown with
// Error_Message and sets error; success clears it.
void Read_Pik_File(const std::string &name, bool &error);

} // namespace lkrn_plotter
