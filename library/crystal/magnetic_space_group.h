// The magnetic space-group record, reduced to what the reflection routines read:
// group type, centring and anti-centring vectors, operators and the matrices
// that act on magnetic moments.
#pragma once

#include <vector>

#include "library/foundation/vec3.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_magnetic_space_group {

// Rm acts on magnetic moments, time reversal included.
struct MSym_Operator_Type {
    lkrn_vec3::Mat3i Rot{};
    float Phas = 0.0f;
};

struct Magnetic_Space_Group_Type {
    int MagType = 0; // 1 to 4
    int Num_Lat = 0; // centring vectors, the first null
    std::vector<lkrn_vec3::Vec3> Latt_trans;
    int Num_aLat = 0; // anti-centring vectors
    std::vector<lkrn_vec3::Vec3> aLatt_trans;
    int Numops = 0;                                                            // reduced operators
    int Multip = 0;                                                            // all operators
    std::vector<lkrn_crystallographic_symmetry::Symmetry_Operator_Type> SymOp; // reduced first
    std::vector<MSym_Operator_Type> MSymOp;                                    // parallel to SymOp
};

} // namespace lkrn_magnetic_space_group
