// Private helpers of the symmetry module: text trimming, single-precision rounding
// rules and the error setter. Not part of the public interface.
#pragma once

#include <cmath>
#include <string>
#include <string_view>

#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_crystallographic_symmetry::detail {

// The one place that sets the module error pair (message cut at 150 characters).
inline void set_error(std::string_view mess) {
    ERR_Symm = true;
    ERR_Symm_Mess = std::string(mess.substr(0, 150));
    while (!ERR_Symm_Mess.empty() && ERR_Symm_Mess.back() == ' ')
        ERR_Symm_Mess.pop_back();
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
    std::string r(s);
    for (char &c : r)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return r;
}
inline std::string lower(std::string_view s) {
    std::string r(s);
    for (char &c : r)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return r;
}
inline std::string remove_blanks(std::string_view s) {
    std::string r;
    for (char c : s)
        if (c != ' ')
            r += c;
    return r;
}
// A text of exactly n characters: cut or blank-padded.
inline std::string fixed(std::string_view s, std::size_t n) {
    std::string r(s.substr(0, n));
    r.resize(n, ' ');
    return r;
}

// Nearest integer, ties away from zero.
inline int nint(float v) {
    return static_cast<int>(std::lround(v));
}

inline int determ_i(const Rot3 &a) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}
inline int trace_i(const Rot3 &a) {
    return a[0][0] + a[1][1] + a[2][2];
}

inline Rot3 mat_mul(const Rot3 &a, const Rot3 &b) {
    Rot3 c{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                c[i][j] += a[i][k] * b[k][j];
    return c;
}
inline Vec3f mat_vec(const Rot3 &a, const Vec3f &v) {
    Vec3f r{};
    for (int i = 0; i < 3; ++i)
        r[i] = static_cast<float>(a[i][0]) * v[0] + static_cast<float>(a[i][1]) * v[1] +
               static_cast<float>(a[i][2]) * v[2];
    return r;
}
inline Rot3 negate(const Rot3 &a) {
    Rot3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = -a[i][j];
    return r;
}
inline constexpr Rot3 identity_rot() {
    return Rot3::identity();
}

inline float frac_part10(float s) { // (s + 10) - int(s + 10)
    float t = s + 10.0f;
    return t - static_cast<float>(static_cast<int>(t));
}

} // namespace lkrn_crystallographic_symmetry::detail
