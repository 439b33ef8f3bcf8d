// The crystallite-size term of the Lorentzian width of one reflection and its
// derivatives by size parameter (slots 51 on): quadratic form, isotropic
// classes of reflections, conditions, platelets and needles, harmonic sets.
#pragma once

#include <array>

#include "library/foundation/vec3.h"

namespace lkrn_size_broadening {

// The phase's size is the generalised quadratic form of slots 51-56: with Str 2 or 3, with
// Size-Model 30, and with Str -1 and a strain model, whose lines give the form first.
bool Quadratic_Size_Form(int phase);

void Size_Broadening(int pattern, int reflection, int wavelength, float h, float k, float l,
                     int phase, float &size, float SQ, const lkrn_vec3::Mat3 &Q,
                     std::array<float, 21> *deriv = nullptr);

} // namespace lkrn_size_broadening
