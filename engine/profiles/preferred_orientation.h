// Preferred orientation and the further intensity factors of one reflection:
// multiplies the reflection's intensity factor by its total correction C,
// stores C in CORR(k, pattern) and, with derivatives asked for and refined
// parameters present, scales DERIV by C and adds the derivatives of C. One
// routine per data kind: constant wavelength (also the asymmetric family),
// time of flight, energy dispersive.
//
// Arguments: pattern, reflection k and phase are 1-based; SQ = 1/d^2,
// s2 = (sin theta / lambda)^2, h the real indices (h + k of a propagation
// vector), Q the reciprocal quadratic form (upper triangle: Q(0,0) A, Q(1,1)
// B, Q(2,2) C, Q(1,2) D, Q(0,2) E, Q(0,1) F of 1/d^2 = A h^2 + ... + F hk),
// t the sin^2(theta) of the reflection (constant wavelength only), derivative
// flag non-zero for the derivative step.
//
// The models averaged over equivalent reflections (Nor 1 to 3) read the
// phase's operators from Phase_Symmetry[ph - 1].Space_Group and
// Reduced_Ops_Flag (profile_tables.h).
#pragma once

#include "library/foundation/vec3.h"

namespace lkrn_preferred_orientation {

void Pref_Orient_CW(int pattern, int component, int k, int ph, float SQ, float s2, const float h[3],
                    const lkrn_vec3::Mat3 &Q, float t, float &factor, int derivative);
void Pref_Orient_TOF(int pattern, int k, int ph, float SQ, float s2, const float h[3],
                     const lkrn_vec3::Mat3 &Q, float &factor, int derivative);
void Pref_Orient_EDS(int pattern, int k, int ph, float SQ, float s2, const float h[3],
                     const lkrn_vec3::Mat3 &Q, float &factor, int derivative);

} // namespace lkrn_preferred_orientation
