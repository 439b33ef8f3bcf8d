// Small vector helpers of the rigid-body folder.
#pragma once

#include <cmath>

#include "library/foundation/vec3.h"

namespace lkrn_rigid_bodies::detail {

using lkrn_vec3::Mat3;
using lkrn_vec3::Vec3;

inline float dot(const Vec3 &a, const Vec3 &b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline float norm(const Vec3 &a) {
    return std::sqrt(dot(a, a));
}
inline Vec3 cross(const Vec3 &a, const Vec3 &b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// Below this length a direction is taken as undefined.
inline constexpr float Degenerate_Length = 1.0E-5f;

} // namespace lkrn_rigid_bodies::detail

#include <array>
#include <string>

namespace lkrn_rigid_bodies::detail {

// Rz(a) and Ry(a) and their derivatives.
inline Mat3 rz(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return Mat3::from_rows(Vec3{c, -s, 0}, Vec3{s, c, 0}, Vec3{0, 0, 1});
}
inline Mat3 ry(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return Mat3::from_rows(Vec3{c, 0, s}, Vec3{0, 1, 0}, Vec3{-s, 0, c});
}
inline Mat3 drz(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return Mat3::from_rows(Vec3{-s, -c, 0}, Vec3{c, -s, 0}, Vec3{0, 0, 0});
}
inline Mat3 dry(float a) {
    const float c = std::cos(a), s = std::sin(a);
    return Mat3::from_rows(Vec3{-s, 0, c}, Vec3{0, 0, 0}, Vec3{-c, 0, -s});
}

// The stop of the set-up (message lines first); never returns.
[[noreturn]] void stop(const std::string &text);
void message(const std::string &text);
// A line to the listing.
void listing(const std::string &fmt_text);

// Reports of the set-up.
void write_banner();
void write_phase_reports(int iph, int iat0, int nat, int g_first, int g_last);
void write_free_atom_lines(int iat, bool converted);
void write_group_reports(int iph, int ipat, int iat0, int nat);

} // namespace lkrn_rigid_bodies::detail
