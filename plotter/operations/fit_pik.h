// The parameter vector and run conditions of the single-peak fit, the parameter names, and
// the .pik files that save and restore the fitted model.
#pragma once

#include <string>

#include "library/optimization/optimization_lsq.h"

namespace lkrn_plotter {

// What the start dialogs fill and the fitting runs refine; kept from fit to fit.
inline lkrn_optimization_lsq::Lsq_Run_Conditions Fit_Conditions;
inline lkrn_optimization_lsq::Lsq_Parameter_Vector Fit_Vector;

inline constexpr int Max_Pik_Background = 120;

// Reads a .pik file into Fit_Model and Fit_Conditions: status -1 from the start, 0 after a
// complete read; on failure the message says why. The file is closed on every path.
void Read_Pik_File(const std::string &name, int &status, std::string &message);

// The next record of the unit that does not begin with "!", cut at 150 characters.
bool Read_Pik_Line(int unit, std::string &line);

// Write the fitted model from Fit_Model, Fit_Vector and Fit_Conditions; only the peaks held
// in the vector (the included ones) are written, with their count. False when the file
// could not be written.
bool Write_Cwl_Pik_File(float chi2, const std::string &name, const std::string &title);
bool Write_Tof_Pik_File(float chi2, const std::string &name, const std::string &title);

// The file name up to its last "." (one of the name's, not of a folder's), or the whole
// trimmed name without one.
std::string Fit_File_Root(const std::string &name);
// root-IIII-FFFF.pik from the range (x ten times while the last background x is <= 180).
std::string Cwl_Pik_File_Name(const std::string &name);
// root.pik, else the first root_NN.pik that does not exist yet.
std::string Tof_Pik_File_Name(const std::string &name);

void Set_Cwl_Parameter_Names(lkrn_optimization_lsq::Lsq_Parameter_Vector &vs, int n_bac,
                             int n_peaks);
void Set_Tof_Parameter_Names(lkrn_optimization_lsq::Lsq_Parameter_Vector &vs, int n_bac,
                             int n_peaks);

} // namespace lkrn_plotter
