// Reciprocal section frames: the matrix that takes Miller indices to Cartesian coordinates
// with x along a first lattice vector and the xy plane through a second one, and the layout
// of the reciprocal axes of every cell for the 3D view.
#pragma once

#include "library/crystal/crystal_metrics.h"
#include "library/foundation/vec3.h"

namespace lkrn_visualiser {

// F maps (h, k, l) to (x, y, z) in reciprocal angstrom; sets Vis_View.spot_unit.
void Section_Frame(const lkrn_vec3::Vec3 &u1, const lkrn_vec3::Vec3 &u2,
                   const lkrn_crystal_metrics::Cell_Type &cell, lkrn_vec3::Mat3 &F);
// reference_axes and cell_axes of the cells in use, and orientation of the first.
void Set_Cell_Axes();

} // namespace lkrn_visualiser
