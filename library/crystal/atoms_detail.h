// Private helpers of the atom module.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/crystal/atoms.h"

namespace lkrn_atoms::detail {

// Difference a - b brought to the nearest lattice image, each component in [-1/2, 1/2].
inline Vec3 min_image(const Vec3 &a, const Vec3 &b) {
    Vec3 d{};
    for (int i = 0; i < 3; ++i) {
        const float x = a[i] - b[i];
        d[i] = x - std::round(x);
    }
    return d;
}

// Decimal text of a count for labels, through the run-time's I editing.
inline int op_count(const Space_Group_Type &Spg, int n) {
    return std::min<int>(n, static_cast<int>(Spg.SymOp.size()));
}

// Operators of the primitive (false) or conventional (true) cell.
inline int cell_ops(const Space_Group_Type &Spg, bool conventional) {
    const int nt = conventional           ? Spg.Multiplicity
                   : Spg.Centre_Kind == 2 ? 2 * Spg.Num_Reduced_Ops
                                          : Spg.Num_Reduced_Ops;
    return op_count(Spg, nt);
}

} // namespace lkrn_atoms::detail
