// The single-peak fitting runs: the observations inside the fit range fitted by
// lm_der, the run listing root_pf.out, resolution rows root_pf.irf, the fitted curve in profile 1
// and its plot, the refined values back into Fit_Model and the .pik file.
#pragma once

#include <string>

#include "library/diffraction_patterns/diffraction_patterns.h"

namespace lkrn_plotter {

using lkrn_patterns::Diffraction_Pattern;

// error becomes 1 when the arrays cannot be had and is left as it is otherwise.
void Cwl_Profile_Fitting(const std::string &file_name, Diffraction_Pattern &profile, int &error);

void Show_Cwl_Final_Parameters();

// The time-of-flight run, step for step the same with the TOF model; error becomes 1 when the
// arrays cannot be had, 0 otherwise.
void Tof_Profile_Fitting(const std::string &file_name, Diffraction_Pattern &profile, int &error);

void Show_Tof_Final_Parameters();

} // namespace lkrn_plotter
