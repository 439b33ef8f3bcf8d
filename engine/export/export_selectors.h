// Which files for other programs the end of the run writes, by the selectors
// of the control file: per phase the magnetic CIF in P1, the drawing-program
// input and the bond-valence run; per pattern the SHELX-type file, the
// charge-flipping and EDMA inputs or the Fourier template; the atom-coordinates
// files in the pass over pattern 1.
#pragma once

namespace lkrn_export_selectors {

// Every phase in order, each with the atoms of the phases before it.
void Write_Phase_Export_Files();
// Pattern p, after its reflection file was opened.
void Write_Pattern_Export_Files(int p);
// Every phase whose Jdi is not 0.
void Write_Atom_Coordinate_Files();

} // namespace lkrn_export_selectors
