// Inversion of the least-squares normal matrix, solving the normal equations
// for the shifts in the same pass.
#pragma once

#include <span>

#include "library/foundation/dense_matrix.h"

namespace lkrn_normal_matrix_inversion {

// Gauss-Jordan elimination in double precision with row scaling and partial
// pivoting. a (n x n in its leading block, both triangles read) receives the
// inverse, b the solution of a x = b, cond the condition number in the infinity
// norm. A pivot below 1.0E-37 reports the singular matrix and stops the run.
// Every row must hold a non-zero entry.
void invert_normal_matrix(lkrn_dense_matrix::Dense_Matrix<float> &a, std::span<float> b, int n,
                          float &cond);

// Sizes the double-precision work copies for systems up to max_param, once per
// run, so that no cycle allocates; a larger n grows them on demand.
void Reserve_Inversion_Work(int max_param);

} // namespace lkrn_normal_matrix_inversion
