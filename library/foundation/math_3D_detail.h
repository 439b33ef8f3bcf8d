// Helpers shared by the source files of the three-dimensional mathematics.
#pragma once

#include <string_view>

#include "library/foundation/math_3D.h"

namespace lkrn_math_3d::detail {

// The one place that raises the module's error pair (150-character cut).
void set_error(std::string_view message);
void clear_error();

// Adjugate (transposed cofactors) of a, and det from the first row.
template <class T> Mat3_<T> adjugate(const Mat3_<T> &a, T &det);
extern template Mat3 adjugate(const Mat3 &, float &);
extern template Mat3d adjugate(const Mat3d &, double &);

} // namespace lkrn_math_3d::detail
