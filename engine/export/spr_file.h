// The reflection-contribution file (.spr) of a pattern: at every point that a
// peak of a profile-matching phase (Jbt 2) falls on, the observed, calculated
// and background values and each reflection's multiplicity-Lorentz-
// polarisation factor times its correction and its peak shape at the point.
// The annealing's peak-cluster cost reads it back.
#pragma once

#include <string>

namespace lkrn_spr_file {

// The file name of pattern ipat: the control file's .spr name, trimmed, with
// ".spr" appended when it holds no point.
std::string Spr_File_Name_Of(int ipat);

// Writes the file of pattern ipat (1-based) with npts points and closes it. A
// name that is the run's control file or one of its data files is refused
// with a message and nothing is written.
void Write_Spr_File(int ipat, int npts);

// The contribution of reflection j to point i of pattern p: the peak shape at
// the point times the reflection's intensity factor and correction (the phase
// scale and F^2 not included). Time of flight for profile functions 9, 10 and
// 13 (0 for any other), constant wavelength with its asymmetry factor.
void Tof_Reflection_Contribution(int i, int j, int p, float &result);
void Cw_Reflection_Contribution(int i, int j, int p, float &result);

} // namespace lkrn_spr_file
