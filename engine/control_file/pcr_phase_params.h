// The parameter lines of a phase in every pattern it contributes to: scale,
// scale factors and domains, extinction, profile, cell, orientation,
// asymmetry and phase shifts, size, strain and shift lines, further parameters
// and special reflections; then the cell turned into the reciprocal-metric
// slots that the refinement varies; last the phase's propagation vectors.
#pragma once

namespace lkrn_pcr_phase_params {

// Reads the lines of phase j for every contributing pattern.
void Read_Pcr_Phase_Params(int j);

// The cell post-processing of phase j in pattern p (exposed for the tests).
void Process_Phase_Cell(int j, int p);

// Writes the lines of phase j for every contributing pattern: the scale,
// profile or extinction, cell, orientation and closing lines of its kind,
// then the shift, size and strain lines, the further parameters and special
// reflections; then the propagation vectors and chiral fractions.
void Write_Pcr_Phase_Params(int unit, int j);

} // namespace lkrn_pcr_phase_params
