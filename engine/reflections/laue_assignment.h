// Unique reflections of the Laue phases, the wavelength histogram of each
// Laue pattern and the map from each observation to its unique reflection
// (KR of the observation), made once at set-up.
#pragma once

#include <string>

namespace lkrn_laue_assignment {

// Generates the unique reflections of every phase that contributes to a Laue
// pattern over the patterns' sin(theta)/lambda range, then assigns the
// observations of every Laue pattern.
void Laue_Wavelength_Histogram();

// The histogram, correction rows and assignment of one pattern; writes the
// histogram file (Histogram_File_Name).
void Assign_Laue_Reflections(int pattern);

// "exp_wavelength_histogram.dat", with "_" and the pattern number when the run
// has more than one Laue pattern.
std::string Histogram_File_Name(int pattern);

} // namespace lkrn_laue_assignment
