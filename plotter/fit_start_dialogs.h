// The start dialog of a constant-wavelength single-peak fit (dialog 170): the background
// points and the peak table built from the selections, shown for checking, and on OK the
// parameter vector and run conditions of the fit.
#pragma once

#include <string>

namespace lkrn_plotter {

// error is false when OK was accepted and the fit's records are filled.
void Cwl_Fit_Start_Dialog(bool &error);

void Register_Fit_Start_Resources();

namespace detail {
// The opening steps without widgets: false with the message when the fit cannot start.
bool Cwl_Start_Model(std::string &message);
} // namespace detail

} // namespace lkrn_plotter
