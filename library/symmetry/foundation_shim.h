// Stand-ins for foundation services until they land; replaced by the foundation's own.
#pragma once

#include <cmath>
#include <string>

#include "library/foundation/math_gen.h"
#include "library/symmetry/symmetry_support.h"

namespace lkrn_crystallographic_symmetry::detail {

using lkrn_math_general::epsg;
using lkrn_math_general::modulo_lat;
using lkrn_math_general::zbelongn;
inline bool zbelongv(const Vec3f &v) {
    return lkrn_math_general::zbelongv(std::span<const float>(v.data(), 3));
}

// The largest float printed with four decimals takes 45 characters with its sign, so buf has room
// for it and the terminator.
inline std::string fmt_fixed(float v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
    return buf;
}

inline std::string get_fraction_2dig(float v) {
    // Whole values skip the fraction search: 2 gives "+2", 0 gives "0", and a tiny positive value
    // accepted as whole gives "+0".
    if (zbelongn(v)) {
        int k = nint(v);
        return v > 0 ? "+" + std::to_string(k) : std::to_string(k);
    }
    float a = std::fabs(v);
    // Numerators rise in the outer loop, so the lowest terms match first: 0.75 stops at 3/4 before
    // 6/8 is tried.
    for (int d = 1; d <= 24; ++d)
        for (int i = 2; i <= 24; ++i)
            if (std::fabs(static_cast<float>(d) / static_cast<float>(i) - a) <= epsg)
                return (v > 0 ? "+" : "-") + std::to_string(d) + "/" + std::to_string(i);
    // Only the plus is added by hand, since the formatted number already carries a minus.
    return v > 0 ? "+" + fmt_fixed(v, 4) : fmt_fixed(v, 4);
}

// Unlike get_fraction_2dig, positive values get no plus, and numerator and denominator stop at 9:
// 0.125 gives "1/8", but 1/12 falls through to "0.083".
inline std::string fraction_1dig_piece(float v) {
    if (zbelongn(v))
        return std::to_string(nint(v));
    float a = std::fabs(v);
    for (int d = 1; d <= 9; ++d)
        for (int i = 2; i <= 9; ++i)
            if (std::fabs(static_cast<float>(d) / static_cast<float>(i) - a) <= epsg)
                return (v > 0 ? "" : "-") + std::to_string(d) + "/" + std::to_string(i);
    return v >= 0 ? fmt_fixed(v, 3) : fmt_fixed(v, 4);
}
inline std::string frac_trans_1dig(const Vec3f &v) {
    return "(" + fraction_1dig_piece(v[0]) + "," + fraction_1dig_piece(v[1]) + "," +
           fraction_1dig_piece(v[2]) + ")";
}

// Cofactor expansion along the first row, in float arithmetic, so the result can carry rounding
// error.
inline float determ_r(const Mat3f &a) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

} // namespace lkrn_crystallographic_symmetry::detail
