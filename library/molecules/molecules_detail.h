// Helpers shared by the files of the molecule module.
#pragma once

#include <cmath>
#include <string_view>

#include "library/molecules/molecules.h"
#include "library/runtime/error_pair.h"

namespace lkrn_molecules::detail {

inline void set_error(std::string_view text) {
    lkrn_error::set_error_pair(ERR_Molec, ERR_Molec_Mess, text);
}

// Initial state: every field zero, no per-atom array.
inline void empty_molecule(Molecule_Type &m) {
    m = Molecule_Type{};
}

inline float norm(const Vec3 &v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

inline float dot(const Vec3 &a, const Vec3 &b) {
    return (a[0] * b[0] + a[1] * b[1]) + a[2] * b[2];
}

// A unit vector perpendicular to the unit vector u, chosen from the axis along
// which u has its smallest component, so that the choice is reproducible.
Vec3 perpendicular_to(const Vec3 &u);

// Unit vectors below this length count as zero when a frame is built.
inline constexpr float Degenerate_Length = 1.0e-6f;
// |u x v| below this fraction of |u| |v|: the two directions are taken as collinear.
inline constexpr float Collinear_Sine = 1.0e-5f;

} // namespace lkrn_molecules::detail
