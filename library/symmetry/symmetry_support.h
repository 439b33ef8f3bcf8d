// Private helpers of the symmetry module: the shared text rules and foundation services
// under their short names, single-precision rounding rules and the error setter. Not part of the
// public interface.
#pragma once

#include <cmath>
#include <cstddef>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "library/foundation/math_3D.h"
#include "library/foundation/math_gen.h"
#include "library/foundation/string_util.h"
#include "library/runtime/error_pair.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_crystallographic_symmetry::detail {

// The one place that sets the module error pair.
inline void set_error(std::string_view mess) {
    lkrn_error::set_error_pair(ERR_Symm, ERR_Symm_Mess, mess);
}

// Integers joined to texts are written as I0 writes them.
using lkrn_runtime::int_text;

// The shared fixed-length text rules.
using lkrn_text::fit;
using lkrn_text::lower;
using lkrn_text::trim;
using lkrn_text::trim_left;
using lkrn_text::trim_right;
using lkrn_text::upper;

inline std::string remove_blanks(std::string_view s) {
    return lkrn_string_utilities::pack_string(s);
}

// The foundation's services under the names the module reads.
using lkrn_math_3d::determ;
using lkrn_math_general::epsg;
using lkrn_math_general::modulo_lat;
using lkrn_math_general::nint;
using lkrn_math_general::trace_i;
using lkrn_math_general::zbelongn;
using lkrn_string_utilities::frac_trans_1dig;
using lkrn_string_utilities::get_fraction_2dig;

// get_fraction_2dig, fast for multiples of 1/24 (same texts).
std::string fraction_text(float v);

inline bool zbelongv(const Vec3f &v) {
    return lkrn_math_general::zbelongv(std::span<const float>(v.data(), 3));
}

inline Rot3 mat_mul(const Rot3 &a, const Rot3 &b) {
    return a * b;
}
inline Vec3f mat_vec(const Rot3 &a, const Vec3f &v) {
    return a * v;
}
inline Rot3 negate(const Rot3 &a) {
    return -a;
}
inline constexpr Rot3 identity_rot() {
    return Rot3::identity();
}

// Whether every component is a multiple of 1/24 within the operator tolerance; the exact
// arithmetic of the module holds no other translation, and rounding would change the group.
inline bool in_24ths(const Vec3f &t) {
    for (float c : t) {
        const float x = 24.0f * c;
        if (!(std::fabs(x - std::round(x)) <= 24.0f * 0.0002f))
            return false;
    }
    return true;
}

inline std::string not_in_24ths_message(std::string_view op) {
    return " The translation of the operator is no multiple of 1/24: " + std::string(trim(op));
}

inline float frac_part10(float s) { // (s + 10) - int(s + 10)
    float t = s + 10.0f;
    // every float of this size is whole; infinities and NaN have no fractional part
    if (!(std::fabs(t) < 16777216.0f))
        return std::isfinite(t) ? 0.0f : std::numeric_limits<float>::quiet_NaN();
    return t - static_cast<float>(static_cast<int>(t));
}

} // namespace lkrn_crystallographic_symmetry::detail
