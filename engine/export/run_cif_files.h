// The export files of a run whose control file asks for them (Rpa -1): the
// VESTA file, then per pattern the profile CIF and the structure CIF.
#pragma once

namespace lkrn_run_cif_files {

// With one pattern (or a single-crystal job) <code>.cif, then <data>_prof.cif
// of a profile pattern; with several, for each pattern <data>_prof.cif of a
// profile pattern (<data>_<n>_prof.cif when an earlier pattern's data file had
// the same name), then <code>_<n>.cif.
void Write_Run_Cif_Files();

} // namespace lkrn_run_cif_files
