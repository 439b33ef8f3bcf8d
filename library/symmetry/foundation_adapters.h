// Value-returning adapters over the foundation services the symmetry module uses.
#pragma once

#include <array>
#include <span>
#include <string>

#include "library/foundation/math_3D.h"
#include "library/foundation/math_gen.h"
#include "library/foundation/string_util.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_crystallographic_symmetry::detail {

using lkrn_math_general::epsg;
using lkrn_math_general::modulo_lat;
using lkrn_math_general::zbelongn;

// The span views the three floats of v in place, so it is valid only while v lives.
inline bool zbelongv(const Vec3f &v) {
    return lkrn_math_general::zbelongv(std::span<const float>(v.data(), 3));
}

// Turns the foundation's output argument into a return value, so a caller can work on the text
// directly, as in get_fraction_2dig(x).substr(0, 6).
inline std::string get_fraction_2dig(float v) {
    std::string s;
    lkrn_string_utilities::get_fraction_2dig(v, s);
    return s;
}

// Copies the components into the std::array passed to the foundation and returns the text it fills
// in.
inline std::string frac_trans_1dig(const Vec3f &v) {
    std::string s;
    lkrn_string_utilities::frac_trans_1dig(std::array<float, 3>{v[0], v[1], v[2]}, s);
    return s;
}

inline float determ_r(const Mat3f &a) {
    return lkrn_math_3d::determ_a_r(a);
}

} // namespace lkrn_crystallographic_symmetry::detail
