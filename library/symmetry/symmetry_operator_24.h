// Exact symmetry operators of the module: an integer rotation and a translation held as
// integer numerators over one denominator of 24, which holds the twelfths of the tables and
// the eighths of non-standard settings. Composition, inverse, reduction modulo whole cells,
// equality and hashing are exact; floats enter and leave only through the operator record.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "library/foundation/math_3D.h"
#include "library/foundation/math_gen.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_crystallographic_symmetry::detail {

inline constexpr int Op_Den = 24;
using T24 = std::array<int, 3>; // translation numerators over Op_Den

constexpr int mod24(int v) {
    return ((v % Op_Den) + Op_Den) % Op_Den;
}
constexpr T24 mod24(const T24 &t) {
    return {mod24(t[0]), mod24(t[1]), mod24(t[2])};
}

struct Op24 {
    Rot3 R{};
    T24 t{};
    friend bool operator==(const Op24 &a, const Op24 &b) { return a.R == b.R && a.t == b.t; }
};

// a after b: (Ra Rb, Ra tb + ta), translations not reduced.
inline Op24 compose(const Op24 &a, const Op24 &b) {
    Op24 c{a.R * b.R, {}};
    for (int i = 0; i < 3; ++i)
        c.t[i] = a.R[i][0] * b.t[0] + a.R[i][1] * b.t[1] + a.R[i][2] * b.t[2] + a.t[i];
    return c;
}

// The operator with its translation brought into [0, 1).
inline Op24 reduced(const Op24 &a) {
    return {a.R, mod24(a.t)};
}

// The inverse, exact for a rotation of determinant +1 or -1; nothing otherwise.
inline std::optional<Op24> inverse(const Op24 &a) {
    const std::optional<Rot3> inv = lkrn_math_3d::inverse_i(a.R);
    if (!inv)
        return std::nullopt;
    Op24 b{*inv, {}};
    for (int i = 0; i < 3; ++i)
        b.t[i] = -((*inv)[i][0] * a.t[0] + (*inv)[i][1] * a.t[1] + (*inv)[i][2] * a.t[2]);
    return b;
}

// Numerators of a real translation, to the nearest 24th.
inline T24 to24(const Vec3f &t) {
    using lkrn_math_general::nint;
    return {nint(24.0f * t[0]), nint(24.0f * t[1]), nint(24.0f * t[2])};
}
// The real translation of numerators, reduced into [0, 1).
inline Vec3f from24(const T24 &t) {
    const T24 r = mod24(t);
    return {static_cast<float>(r[0]) / 24.0f, static_cast<float>(r[1]) / 24.0f,
            static_cast<float>(r[2]) / 24.0f};
}

inline Op24 op24_of(const Symmetry_Operator_Type &op) {
    return {op.Rot, to24(op.Tr)};
}
inline Op24 op24_of(const Rot3 &R, const Vec3f &t) {
    return {R, to24(t)};
}
// The record of an operator, its translation reduced into [0, 1).
inline Symmetry_Operator_Type record_of(const Op24 &op) {
    return {op.R, from24(op.t)};
}

// A key for exact set membership of a reduced operator: 4 bits per rotation entry
// (-8..7) and 5 per numerator (0..23); false when an entry does not fit.
inline bool key_of(const Op24 &o, unsigned long long &key) {
    key = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            if (o.R[i][j] < -8 || o.R[i][j] > 7)
                return false;
            key = key << 4 | static_cast<unsigned>(o.R[i][j] + 8);
        }
    for (int i = 0; i < 3; ++i)
        key = key << 5 | static_cast<unsigned>(mod24(o.t[i]));
    return true;
}

struct Op24_Hash {
    std::size_t operator()(const Op24 &o) const {
        std::size_t h = 0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                h = h * 31 + static_cast<std::size_t>(o.R[i][j] + 8);
        for (int i = 0; i < 3; ++i)
            h = h * 31 + static_cast<std::size_t>(mod24(o.t[i]));
        return h;
    }
};

} // namespace lkrn_crystallographic_symmetry::detail
