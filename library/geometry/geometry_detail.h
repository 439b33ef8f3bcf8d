// Private to library/geometry/: the module's error setter and the small pieces
// its neighbour searches and listings share.
#pragma once

#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "library/foundation/math_gen.h"
#include "library/geometry/geometry.h"
#include "library/runtime/error_pair.h"
#include "library/runtime/fixed_text.h"

namespace lkrn_geometry::detail {

void set_error(std::string_view text);

// False, with the error raised, when a sphere of radius dmax around an atom spans more cells
// than a search can visit: a cell so thin or so small that no structure has it.
bool searchable(float dmax, const Cell_Type &Cell);

// Slot n (0-based) of central atom i (0-based) in the lists of Coordination_Info.
std::size_t slot(int n, int i);
// Makes slot n of every atom's list exist: the lists grow with the neighbours found, never
// past the capacity asked at allocation, so that memory follows the contacts met and not the
// atoms times the multiplicity. False, with the error raised for atom i, when the memory
// cannot hold them.
bool make_room(int n, const Atom_List_Type &A, int i);
// What a search keeps one of per contact: stored in a vector that grows when it is full.
template <class T> void keep_at(std::vector<T> &v, std::size_t k, const T &x) {
    if (k < v.size())
        v[k] = x;
    else
        v.push_back(x);
}

using lkrn_math_general::nint;

// The first n characters of a label, blank-padded.
inline std::string cut_label(std::string_view label, std::size_t n) {
    return lkrn_text::fit(label, n);
}

// A limit on distances takes those equal to it: a bond of a/2 or a lattice translation
// computed from the cell comes out a few units of the last place above the same number typed
// as the limit, and of six equal bonds some were taken and some not.
inline float reach(float limit) {
    return limit + std::abs(limit) * 4.0e-6f;
}

inline float sum_abs_diff(const Vec3 &a, const Vec3 &b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

inline float cart_length(const Mat3 &M, const Vec3 &d) {
    const Vec3 v = M * d;
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// The angle in degrees at apex between the bonds to p and q (fractional points), from the
// Cartesian bond vectors: the law of cosines on three rounded lengths loses half its digits
// near 0 and 180 degrees, where a bond pair across an inversion centre came out 179.97.
inline float apex_angle(const Mat3 &M, const Vec3 &apex, const Vec3 &p, const Vec3 &q) {
    const Vec3 u = M * (p - apex), v = M * (q - apex);
    const double cx = double(u[1]) * v[2] - double(u[2]) * v[1];
    const double cy = double(u[2]) * v[0] - double(u[0]) * v[2];
    const double cz = double(u[0]) * v[1] - double(u[1]) * v[0];
    const double dot = double(u[0]) * v[0] + double(u[1]) * v[1] + double(u[2]) * v[2];
    return float(std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), dot) * 57.29577951308232);
}

// Line writers on a unit through the run-time layer.
void put(int lun, std::string_view line);
void blank_lines(int lun, int n);
void write_inversion_operators(int lun, const Space_Group_Type &SpG, bool blank_first);

} // namespace lkrn_geometry::detail
