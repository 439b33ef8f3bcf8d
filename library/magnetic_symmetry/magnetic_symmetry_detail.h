// Helpers shared by the sources of the magnetic-symmetry module.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "library/symmetry/magnetic_space_group_type.h"

namespace lkrn_magnetic_symmetry::detail {

void set_error(std::string_view text);

// Gives a record its initial values with every list freed: the first step of every
// operation that produces one.
void clear_magnetic_space_group(Magnetic_Space_Group_Type &MSpG);

// The x,y,z part of an operator with an exact integer rotation test.
bool same_rotation(const Rot3 &a, const Rot3 &b);
bool is_minus(const Rot3 &a, const Rot3 &b); // a == -b
int time_reversal(const Magnetic_Rotation_Type &m);

// The completion stage of a build: expands the reduced set (Rotations, Translations) by the
// inversion (Centred 0: at Centre_coord, 2: at the origin) and the centring translations
// 2..Num_Lat of MSpG, reducing new translations to [0,1), and writes SymOp, SymopSymb,
// NumOps and Multip. Magnetic parts are not touched.
void complete_reduced_set(Magnetic_Space_Group_Type &MSpG, std::span<const Rot3> Rotations,
                          std::span<const Vec3f> Translations);

} // namespace lkrn_magnetic_symmetry::detail
