// Phase 1 as a SHELX-type instruction file, <code>.ins, with the wavelength and
// the scattering species of one pattern.
#pragma once

namespace lkrn_shelx_file {

// Writes the file for pattern n (option 17 with pattern 0 of the run files,
// unit 21). A first atom with a zero occupancy or site multiplicity leaves no
// scale for the site occupation factors: the file is then not written.
void Write_Shelx_File(int n);

} // namespace lkrn_shelx_file
