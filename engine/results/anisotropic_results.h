// The atoms of one phase after the positions: anisotropic betas (or the
// internal coordinates of a rigid-body phase) with the eigen-analysis of each
// displacement tensor on the final call, then the form-factor parameters with
// their change guard and the magnetic moment they carry.
#pragma once

#include <array>

namespace lkrn_anisotropic_results {

// Phase (1-based) with the offset of its first atom; count: the list of
// parameters fixed at a limit (in/out).
void Write_Anisotropic_Results(int phase, int atom_offset, int &count, bool listing, bool full);

// Eigenvalues, eigenvectors, Uequiv/Bequiv and r.m.s. amplitudes with their
// angles to the axes, on the listing, for betas x 10000 (b11 b22 b33 b12 b13 b23).
void U_Eigen_Analysis(int phase, const std::array<float, 6> &betas);

} // namespace lkrn_anisotropic_results
