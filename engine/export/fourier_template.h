// The command file of the suite's Fourier program for phase 1, <code>[_n].inp,
// naming the reflection file that the end of the run writes beside it.
#pragma once

#include <string>

namespace lkrn_fourier_template {

// The reflection file of pattern n: the run code, "_n" in a run of several
// patterns, ".fou".
std::string Fourier_Reflection_File(int n);

// Writes the file for pattern n (option 17 of the run files, unit 21).
void Write_Fourier_Template(int n);

} // namespace lkrn_fourier_template
