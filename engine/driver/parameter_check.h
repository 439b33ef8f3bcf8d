// The stop of the cycles on a refined parameter that is no longer a number, or that takes
// the calculation out of the numbers.
#pragma once

#include <string>

namespace lkrn_parameter_check {

// Stops the run (status 1) when one of the n refined parameters holds an infinite or NaN
// value, naming it: written back, "Infinity" or "NaN" would ruin the control file.
// cycle 0 means the starting values.
void Stop_If_Not_Finite(int n, int cycle);

// The line that names the first of the n refined parameters whose value is so large that its
// square passes the single-precision range (a W of -1E+30): no calculation with it stays a
// number. Empty when none is.
std::string Out_Of_Range_Value(int n);

// The line that names the temperature-factor term (an atom's Biso, a phase's Bover in a
// pattern, an atom's anisotropic term) whose value raises the intensities of a powder pattern
// by more than 1E10 at the largest sin(theta)/lambda of its reflections (for the anisotropic
// terms, at the reflection and operator where their factor is largest), the largest such term
// first; empty when no term does. A normal matrix that is no longer finite is stopped by this term
// rather than by the first parameter of the matrix.
std::string Overflowing_Thermal_Term();

} // namespace lkrn_parameter_check
