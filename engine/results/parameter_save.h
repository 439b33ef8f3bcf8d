// The end-of-run save of the refined parameters into the control file (or a
// .new file when the fit got clearly worse) and the list of the correlations
// of the refined parameters.
#pragma once

#include <string>

namespace lkrn_parameter_save {

// True when the save rule sends the file to <code>.new: a least-squares run
// outside the sequential mode, saving permitted, Pcr not already 2, and not
// 1.2 x initial > final in single precision (so also when either is NaN).
bool Save_Goes_To_New(float initial_chi2, float final_chi2, bool save_permission);

// Step 5 of the end-of-run output: writes the control file by the rule (Pcr
// becomes 2 when the rule fires), then closes unit 1 in every case.
void Save_Parameters(bool save_permission);

// The run-time format of a row of the inverse matrix for n parameters, e.g.
// "(i4, 12g11.3,g14.3)" for 12; valid for any n.
std::string Inverse_Matrix_Format(int n);

// Step 8: with Mat 3 the inverse matrix first, then the correlations above
// +50 %; nothing with fewer than two refined parameters or Mat 0.
void Write_Correlations();

} // namespace lkrn_parameter_save
