// Private helpers shared by the source files of the reflections module.
#pragma once

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "library/crystal/reflections_utilities.h"
#include "library/foundation/math_gen.h"

namespace lkrn_reflections_utilities::detail {

void set_error(std::string_view message);
Vec3i friedel(const Vec3i &h, int o1, int o2, int o3);
char monoclinic_letter(std::string_view setting);
bool is_in(int n, std::initializer_list<int> list);
bool trigonal_31m(int n);
bool rhombohedral_axes(const Space_Group_Type &SpG);
Vec3i asu_rhombohedral(const Vec3i &h, int n);

inline float dot(const Vec3i &h, const Vec3 &t) {
    return float(h[0]) * t[0] + float(h[1]) * t[1] + float(h[2]) * t[2];
}
inline float dot(const Vec3 &h, const Vec3 &t) {
    return h[0] * t[0] + h[1] * t[1] + h[2] * t[2];
}

// True when h.t is not an integer within the reflection tolerance. The nearest
// integer is taken as a float: no integer conversion in the generators' hot loop,
// and none out of range for a huge h.t.
inline bool shifts_phase(float p) {
    return std::abs(p - std::round(p)) > eps_ref;
}

inline int op_count(int n, std::size_t stored) {
    return n < static_cast<int>(stored) ? n : static_cast<int>(stored);
}

// The operators of a group grouped by their rotation, the identity first, for
// the generators' absence test: h.R is formed once per distinct rotation (48
// at most in place of 192), and the translations of a rotation are tested only
// when it leaves h invariant. The answer is that of hkl_absenti, since the
// same pairs (R, t) are tested, only in another order.
class Absence_Table {
public:
    explicit Absence_Table(const Space_Group_Type &SpG);
    bool absent(const Vec3i &h) const;

private:
    std::vector<Mat3i> rot_;
    std::vector<std::size_t> first_; // translations of rot_[i]: first_[i] .. first_[i + 1] - 1
    std::vector<Vec3> tr_;
};

} // namespace lkrn_reflections_utilities::detail
