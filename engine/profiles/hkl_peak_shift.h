// The shift of a reflection's position that depends on its indices, with its
// derivatives by shift parameter (slot 38, slots 64 to 84).
#pragma once

#include <array>

#include "library/foundation/vec3.h"

namespace lkrn_hkl_peak_shift {

// x: tan(theta) for constant wavelength, d for time of flight, 1/d for energy
// dispersive. deriv element i belongs to slot 64 + i (element 0 to slot 38 for
// the uniaxial and coefficient models).
void Hkl_Peak_Shift(int pattern, int reflection, int wavelength, float h, float k, float l,
                    int phase, float x, float &shift, float SQ, const lkrn_vec3::Mat3 &Q,
                    std::array<float, 21> *deriv = nullptr);

} // namespace lkrn_hkl_peak_shift
