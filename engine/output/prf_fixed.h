// The profile file in its fixed-column layout, as the pattern plotters read it:
// a short header, the observed and calculated intensities in blocks, the
// reflection codes and positions, the excluded regions and the propagation
// vectors.
#pragma once

namespace lkrn_prf_fixed {

// Writes pattern ipat (1-based) on unit 17, which the caller opened. nvk_total
// is the sum of Nvk over the phases (0 leaves out the vector records),
// nref_total the reflections to write, zero the pattern's Glb(1), ymax the
// largest observed or calculated value.
void Write_Prf_File(int ipat, int nvk_total, int nref_total, float zero, float ymax);

} // namespace lkrn_prf_fixed
