// The start dialogs of a single-peak fit, constant wavelength (dialog 170) and time of flight
// (dialog 178): the background points and the peak table built from the selections, shown
// for checking and editing (profile values can be taken from a resolution file), and on OK
// the parameter vector and run conditions of the fit.
#pragma once

#include <string>

namespace lkrn_plotter {

// error is false when OK was accepted and the fit's records are filled.
void Cwl_Fit_Start_Dialog(bool &error);
void Tof_Fit_Start_Dialog(bool &error);

void Register_Fit_Start_Resources();

namespace detail {
// The opening steps without widgets: false with the message when the fit cannot start.
bool Cwl_Start_Model(std::string &message);
// The same for time of flight, with the starting Sig-1 of freshly picked peaks and the
// default alpha and beta.
bool Tof_Start_Model(std::string &message);
} // namespace detail

} // namespace lkrn_plotter
