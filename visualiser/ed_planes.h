// The electron-diffraction plane block: camera constant, tolerances and the list of
// reciprocal planes of the patterns, scaled and ordered.
#pragma once

namespace lkrn_visualiser {

// Reads the block from a unit open for reading at its start into Vis_Data.
void Read_ED_Planes(int unit);

} // namespace lkrn_visualiser
