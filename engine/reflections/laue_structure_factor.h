// |F|^2 of one integrated reflection of one phase, with its derivatives added
// to DERIV, for the Laue and twinned integrated-intensity refinements: the
// routine of the phase type, magnetic domains and chirality, the magnetic
// part kept in the BK store of the reflection.
#pragma once

#include <array>

#include "library/foundation/vec3.h"

namespace lkrn_laue_structure_factor {

// Unit of the per-domain diagnostic lines (the set-up's "_mdom.hkl").
inline constexpr int Domain_Line_Unit = 30;

// 'N', or 'T' while a domain set with chirality is evaluated.
inline char Domain_Mark = 'N';

// The phase types this routine knows (0, 4, +-1, +-5, +-6, +-10); the set-up
// refuses the others.
bool Laue_Phase_Type_Known(int jbt);

// refl: the reflection number the structure-factor routines store their
// by-products under; kv: the propagation-vector index, 0 fundamental. A type
// without a routine gives F2 = 0 and no derivative.
void Laue_Structure_Factor(int pattern, int refl, int phase, int nsym, int natoms, int atom_offset,
                           int acentric, const std::array<int, 3> &hkl, const lkrn_vec3::Vec3 &v,
                           float s2, float &F2, int kv);

} // namespace lkrn_laue_structure_factor
