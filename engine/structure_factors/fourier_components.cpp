/*
 * Lists, for each atom of one phase, the real and imaginary parts of its magnetic Fourier
 * coefficient along the cell axes, with its magnetic phase last. Write_Fourier_Components takes
 * modulus and angles from the atom table and the cell lengths and matrix from the phase tables,
 * and along_axes turns them into components, once for each part. The model is only read; the
 * result is text on the listing.
 */
#include "engine/structure_factors/fourier_components.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_fourier_components {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
using lkrn_model_slots::Atom_Slot;
using std::size_t;

size_t ix(int one_based) {
    return static_cast<size_t>(one_based - 1);
}

// Components along the axes of a moment of modulus m at azimuth phi and polar
// angle theta (degrees): a_i (O U)_i, the cell length applied after the
// matrix, as the structure factors form them.
std::array<float, 3> along_axes(float m, float phi, float theta, const std::array<float, 6> &cell,
                                const lkrn_vec3::Mat3 &O) {
    namespace mg = lkrn_math_general;
    const float st = mg::sind_sp(theta);
    // The moment in Cartesian axes; at theta 0 it is (0, 0, m) whatever phi is.
    const std::array<float, 3> U{m * mg::cosd_sp(phi) * st, m * mg::sind_sp(phi) * st,
                                 m * mg::cosd_sp(theta)};
    std::array<float, 3> r{};
    for (size_t i = 0; i < 3; ++i)
        r[i] = cell[i] * (O(i, 0) * U[0] + O(i, 1) * U[1] + O(i, 2) * U[2]);
    return r;
}

} // namespace

void Write_Fourier_Components(int ipat, int iph, int iat0) {
    constexpr int Listing = 7;
    rt::write_unit(Listing, "(/,a,/)",
                   {" => Crystallographic components of Fourier Coefficients of Magnetic Moments"});
    rt::write_unit(Listing, "(a,/)",
                   {"    Atom        Rx        Ry        Rz        Ix        Iy        Iz    "
                    "Phase(mod 2pi)"});
    // Keeps iat0 + j inside the atom table; with no room left the count is 0 and only the headings
    // are written.
    const int nat = std::clamp(t::Phase_Header[ix(iph)].Nat, 0, std::max(t::Max_Atoms - iat0, 0));
    const auto &cell = t::Phase_Cell[ix(iph)][ix(ipat)];
    const auto &O = t::Phase_Cell_Type[ix(iph)].Orth_Cr_cel;
    auto &at = t::Atom_Param_Table;
    for (int j = 1; j <= nat; ++j) {
        const int a = iat0 + j;
        // In these slots Rx is the modulus, Ry the azimuth and Rz the polar angle, not three
        // components; Ix, Iy and Iz follow the same order.
        const auto R = along_axes(at.value(a, Atom_Slot::Rx), at.value(a, Atom_Slot::Ry),
                                  at.value(a, Atom_Slot::Rz), cell, O);
        const auto I = along_axes(at.value(a, Atom_Slot::Ix), at.value(a, Atom_Slot::Iy),
                                  at.value(a, Atom_Slot::Iz), cell, O);
        const std::string label = lkrn_text::fit(t::Atom[ix(a)], 6);
        rt::write_unit(Listing, "(t6,a,7f10.4)",
                       {label, R[0], R[1], R[2], I[0], I[1], I[2], at.value(a, Atom_Slot::Mphas)});
    }
}

} // namespace lkrn_fourier_components
