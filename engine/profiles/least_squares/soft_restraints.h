// Soft restraints on interatomic distances, bond angles and magnetic moment
// lengths: extra observations of the least-squares problem whose weight
// follows the cycle's Chi2, with the per-phase statistics the cycle results
// print (restraint_sums.h).
#pragma once

#include <array>

#include "library/crystal/crystal_metrics.h"
#include "library/foundation/vec3.h"

namespace lkrn_soft_restraints {

// Adds every applied restraint of every phase to VX and RJAC (parameters
// 1..n_refined, both orders of a pair) with weight chi2 / sigma^2, stores the
// calculated distances and angles and the statistics. A restraint with an
// unresolved atom is reported and skipped; one whose geometry has no
// derivative (coincident atoms, a straight angle, a zero moment) adds nothing.
void Soft_Constraints(float chi2, int n_refined);

// Distance from x1 to the image s R(n) x2 + t of x2 (code = s n, n 1..36 of
// Rot_Table) in the cell, with its derivatives by the coordinates of each atom.
// False when the code is outside 1..36 or the distance is 0 (g1, g2 zero).
bool Restraint_Distance(const lkrn_vec3::Vec3 &x1, const lkrn_vec3::Vec3 &x2, int code,
                        const lkrn_vec3::Vec3 &t, const lkrn_crystal_metrics::Cell_Type &cell,
                        float &d, lkrn_vec3::Vec3 &g1, lkrn_vec3::Vec3 &g2);

// Angle in degrees at the image of x2 between x1 and the image of x3, with its
// derivatives (per degree) by the coordinates of the three atoms. False when a
// code is outside 1..36, a vector is null or the angle is 0 or 180 degrees.
bool Restraint_Angle(const lkrn_vec3::Vec3 &x1, const lkrn_vec3::Vec3 &x2,
                     const lkrn_vec3::Vec3 &x3, int code2, const lkrn_vec3::Vec3 &t2, int code3,
                     const lkrn_vec3::Vec3 &t3, const lkrn_crystal_metrics::Cell_Type &cell,
                     float &angle, std::array<lkrn_vec3::Vec3, 3> &g);

} // namespace lkrn_soft_restraints
