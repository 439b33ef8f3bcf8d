// The unit cell from the 3D view's points (electron-diffraction planes or measured angles):
// short non-parallel vectors as trial reciprocal bases, Niggli and conventional reduction,
// ranking by how well each cell indexes the vectors; the best becomes the first cell.
#pragma once

namespace lkrn_visualiser {

// found is true when at least one cell was accepted; the report goes to the console.
void Find_Cells_From_ED_Planes(bool &found);

} // namespace lkrn_visualiser
