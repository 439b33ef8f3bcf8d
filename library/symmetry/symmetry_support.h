// Private helpers of the symmetry module: text trimming, single-precision rounding
// rules and the error setter. Not part of the public interface.
#pragma once

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "library/foundation/math_3D.h"
#include "library/foundation/math_gen.h"
#include "library/foundation/string_util.h"
#include "library/runtime/format.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_crystallographic_symmetry::detail {

// The one place that sets the module error pair (message cut at 150 characters).
inline void set_error(std::string_view mess) {
    ERR_Symm = true;
    ERR_Symm_Mess = std::string(mess.substr(0, 150));
    while (!ERR_Symm_Mess.empty() && ERR_Symm_Mess.back() == ' ')
        ERR_Symm_Mess.pop_back();
}

// Decimal text of an integer through the run-time's I editing, like every other number we write.
inline std::string int_text(int n) {
    std::string s = lkrn_runtime::write_fmt("(i12)", {n});
    return s.substr(s.find_first_not_of(' '));
}

inline std::string_view rtrim(std::string_view s) {
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}
inline std::string_view ltrim(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    return s;
}
inline std::string_view trim(std::string_view s) {
    return rtrim(ltrim(s));
}

inline std::string upper(std::string_view s) {
    return lkrn_string_utilities::u_case(s);
}
inline std::string lower(std::string_view s) {
    return lkrn_string_utilities::l_case(s);
}
inline std::string remove_blanks(std::string_view s) {
    return lkrn_string_utilities::pack_string(s);
}
// A text of exactly n characters: cut or blank-padded.
inline std::string fixed(std::string_view s, std::size_t n) {
    std::string r(s.substr(0, n));
    r.resize(n, ' ');
    return r;
}

// Nearest integer, ties away from zero. Values beyond the range of int saturate and NaN
// gives the lowest int, so that every range check of a caller refuses them.
inline int nint(float v) {
    if (!(v > -2147483648.0f))
        return std::numeric_limits<int>::min();
    if (!(v < 2147483648.0f))
        return std::numeric_limits<int>::max();
    return static_cast<int>(std::lround(v));
}

inline int determ_i(const Rot3 &a) {
    return lkrn_math_3d::determ_a_i(a);
}
inline int trace_i(const Rot3 &a) {
    return lkrn_math_general::trace_i(a);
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
