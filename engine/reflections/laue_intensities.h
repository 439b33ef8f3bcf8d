// The refinement step of a Laue pattern: calculated intensities and their
// derivatives, each observation group added to the normal equations. The
// plain form evaluates |F|^2 once per used unique reflection; the twinned form
// once per observation, with domain fractions that sum to one.
#pragma once

#include <array>
#include <span>

#include "library/foundation/vec3.h"

namespace lkrn_laue_intensities {

// The structure-factor routine the passes call (Laue_Structure_Factor unless
// replaced, e.g. by a test).
using Structure_Factor_Routine = void (*)(int pattern, int refl, int phase, int nsym, int natoms,
                                          int atom_offset, int acentric,
                                          const std::array<int, 3> &hkl, const lkrn_vec3::Vec3 &v,
                                          float s2, float &F2, int kv);
extern Structure_Factor_Routine Laue_Sf;

// npar: the number of refined parameters (size of DERIV, VX, RJAC).
void Laue_Intensities(int pattern, int npar);
void Laue_Intensities_Ext(int pattern, int npar);

// ratio(phase - 1): observed over calculated sums of the phase; no normal
// equations.
void Laue_Scale_Ratios(int pattern, std::span<float> ratio);

} // namespace lkrn_laue_intensities
