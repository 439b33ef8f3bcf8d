// The magnetic lines of a frame of the animation file of an annealing run:
// for each magnetic atom and each of its images under the magnetic
// operators, its position and the Fourier components of its moment, in the
// magnetic models of the 3-D viewer file.
#pragma once

namespace lkrn_global_searches {

// The operator header once per phase (a flag that lives as long as the
// process), then "   " with the number of images, then the atoms, on unit.
void Write_Magnetic_Sk_Lines(int phase, int atom_offset, int unit);

// Clears the once-per-phase flags, as at the start of the process.
void Reset_Magnetic_Sk_Flags();

} // namespace lkrn_global_searches
