// Sf_Type5_P1: the conical spiral in P1. Every atom's moment lies on a cone
// about the phase's common axis: the axial part cos(gamma) mu scatters into
// the fundamentals, the turning part sin(gamma) mu into the satellites. The
// cone axis comes from the first atom, once per preparation.
#include <array>
#include <cmath>

#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/structure_factors/magnetic_support.h"
#include "engine/structure_factors/special_structure_factors.h"
#include "library/runtime/units.h"

namespace lkrn_structure_factors {
namespace {

namespace msup = magnetic_support;
namespace t = lkrn_engine_tables;
using lkrn_model_slots::Atom_Slot;
using lkrn_vec3::Vec3;

// Per phase: the cone axis e* along the cell axes and its derivatives per
// degree of the azimuth and the polar angle.
struct Cone_Axis {
    Vec3 e{}, d_phi{}, d_theta{};
};

// Filled by prepare and read by Sf_Type5_P1 for each later reflection of the phase, so an axis
// stays in force until the phase's preparation mark goes back to 0.
std::array<Cone_Axis, t::Max_Phases> &Cone_Axis_Cache() {
    static std::array<Cone_Axis, t::Max_Phases> c;
    return c;
}

// Reads the angles from atom iat0 + 1, so the caller makes sure that nat is at least 1. The two
// warnings only go to the listing: the calculation goes on with the P1 formulas whatever ICENT and
// NSYM are.
void prepare(int iph, int NSYM, int nat, int iat0, int ICENT) {
    const int unit = lkrn_run_globals::Listing_Unit;
    if (ICENT != 1)
        lkrn_runtime::write_record(unit, " Warning! ICENT should be equal to 1");
    if (NSYM != 0)
        lkrn_runtime::write_record(unit, " Warning! NSYM should be equal to 0");
    auto &at = t::Atom_Param_Table;
    const auto ph = static_cast<std::size_t>(iph - 1);
    Cone_Axis &c = Cone_Axis_Cache()[ph];
    const auto &O = t::Phase_Cell_Type[ph].Orth_Cr_cel;
    const int first = iat0 + 1;
    const float phi = at.value(first, Atom_Slot::PhCon) * msup::Deg,
                theta = at.value(first, Atom_Slot::ThCon) * msup::Deg;
    const float sp = std::sin(phi), cp = std::cos(phi), st = std::sin(theta), ct = std::cos(theta);
    c.e = msup::mat_vec(O, Vec3{st * cp, st * sp, ct});
    // The factor Deg turns a derivative per radian into one per degree, the unit of the table's
    // angles. With a polar angle of 0 this vector vanishes, since the azimuth then no longer moves
    // the axis.
    c.d_phi = msup::mat_vec(O, Vec3{-msup::Deg * st * sp, msup::Deg * st * cp, 0.0f});
    c.d_theta = msup::mat_vec(O, Vec3{msup::Deg * ct * cp, msup::Deg * ct * sp, -msup::Deg * st});
    for (int j = 0; j < nat; ++j)
        msup::reduce_phase_slot(iat0 + j + 1, 8);
}

// What the derivative loop needs again from the summing loop: p is occupancy, scale constant, form
// factor and thermal factor multiplied together, c and s are the cosine and sine of the phase, and
// mu is the moment already multiplied by its cone part.
struct Atom_Terms {
    float p = 0, c = 0, s = 0, mu = 0;
};

// One work array for all phases, overwritten from entry 0 at each call: its values hold only
// within that call.
std::array<Atom_Terms, t::Max_Atoms> &atom_terms() {
    static std::array<Atom_Terms, t::Max_Atoms> a;
    return a;
}

} // namespace

void Sf_Type5_P1(int ipat, int iref, int iph, int NSYM, int nat, int iat0, int ICENT,
                 const std::array<int, 3> &H, const Vec3 &hr, float ss, float &F2,
                 const int *k_index) {
    const auto ph = static_cast<std::size_t>(iph - 1);
    const auto ps = static_cast<std::size_t>(ipat - 1);
    auto &at = t::Atom_Param_Table;
    auto &ra = lkrn_work_arrays::Reflection_Arrays;
    // A k_index given by the caller takes precedence over the index stored for the reflection.
    const int kidx = k_index ? *k_index : ra.IHKL(static_cast<std::size_t>(iref - 1), ps);
    // The magnetic-phase sign.
    const int n = t::Propagation_Vectors[ph].Nvk / 2;
    // With Nvk = 2, n is 1: index 1 gives -1, and index 2 gives +1 unless minus_k_equivalent
    // returns nonzero. Index 0 also gives -1, which has no effect because fundamentals take no
    // phase shift.
    const float sigma =
        kidx <= n ? -1.0f : (msup::minus_k_equivalent(iph, kidx) == 0 ? 1.0f : -1.0f);
    // Preparation.
    int &mark = t::Phase_Preparation_Marks[t::Mark_Modulated][ph];
    // The mark is set even for a phase without atoms, whose axis is then left as it was.
    if (mark == 0) {
        if (nat >= 1)
            prepare(iph, NSYM, nat, iat0, ICENT);
        mark = 1;
    }
    const Cone_Axis &axis = Cone_Axis_Cache()[ph];
    // Orientation factor.
    const float rs = 2.0f * std::sqrt(ss);
    // The cosine between cone axis and scattering vector; ss must be above 0 because of the
    // division. For ss = 0.04, rs is 0.4.
    const float c = msup::dot(axis.e, hr) / rs;
    const bool fundamental = kidx == 0;
    // An axis along the scattering vector (c = 1) gives 0 for a fundamental and 0.5 for a
    // satellite; one at right angles (c = 0) gives 1 and 0.25. The absolute value keeps q from
    // going negative when rounding takes c just past 1.
    const float q = fundamental ? std::abs(1.0f - c * c) : (1.0f + c * c) * 0.25f;
    // Atoms.
    const float x_tab = t::Nsc[ps] < 0 ? 2000.0f * std::sqrt(ss) : 0.0f;
    auto &terms = atom_terms();
    float A = 0, B = 0;
    for (int j = 0; j < nat; ++j) {
        const int iat = iat0 + j + 1;
        Atom_Terms &a = terms[static_cast<std::size_t>(j)];
        const float gamma = at.value(iat, Atom_Slot::RPhi) * msup::Deg;
        // A half-angle of 90 degrees leaves practically nothing in the fundamentals, and one of 0
        // nothing in the satellites.
        const float xi = fundamental ? std::cos(gamma) : std::sin(gamma);
        // In turns, as it is added before the product with 2 pi: a phase of 0.25 with sigma = -1
        // turns theta back by 90 degrees.
        const float shift = fundamental ? 0.0f : sigma * at.value(iat, Atom_Slot::Cone_Mphas);
        const float theta =
            msup::Two_Pi * (static_cast<float>(H[0]) * at.value(iat, Atom_Slot::X) +
                            static_cast<float>(H[1]) * at.value(iat, Atom_Slot::Y) +
                            static_cast<float>(H[2]) * at.value(iat, Atom_Slot::Z) + shift);
        const float T = std::exp(-ss * at.value(iat, Atom_Slot::Biso));
        const float f = msup::magnetic_form_factor(ipat, t::Species_Index[ps](iat)[1], ss, x_tab);
        a.p = static_cast<float>(static_cast<double>(at.value(iat, Atom_Slot::Occ)) * msup::K_Full *
                                 static_cast<double>(f) * static_cast<double>(T));
        a.mu = xi * at.value(iat, Atom_Slot::Rmom);
        a.c = std::cos(theta);
        a.s = std::sin(theta);
        A += a.mu * a.p * a.c;
        B += a.mu * a.p * a.s;
    }
    // Result.
    F2 = q * (A * A + B * B);
    if (nat < 1 || !msup::derivatives_wanted(iph))
        return;
    // Derivatives; occupancy and moment rows per unit value (finite at 0).
    for (int j = 0; j < nat; ++j) {
        const int iat = iat0 + j + 1;
        const Atom_Terms &a = terms[static_cast<std::size_t>(j)];
        const float Aj = a.mu * a.p * a.c, Bj = a.mu * a.p * a.s;
        const float gamma = at.value(iat, Atom_Slot::RPhi) * msup::Deg;
        const float xi = fundamental ? std::cos(gamma) : std::sin(gamma);
        for (int slot = 1; slot <= 10; ++slot) {
            const int np = at.param_number(iat, slot);
            // Number 0 marks a parameter without a derivative to form. Slots 9 and 10 are the axis
            // angles, which count for the first atom alone because prepare reads them there.
            if (np == 0 || (slot >= 9 && j != 0))
                continue;
            float d = 0.0f;
            if (slot <= 3) {
                // Moving the atom changes its share of A by -2 pi h Bj and of B by 2 pi h Aj,
                // hence the crossed products.
                d = 2.0f * q * msup::Two_Pi *
                    static_cast<float>(H[static_cast<std::size_t>(slot - 1)]) * (B * Aj - A * Bj);
            } else if (slot == 4) {
                d = -ss * 2.0f * q * (A * Aj + B * Bj);
            } else if (slot == 5) {
                // d(p)/d(Occ) = p at unit occupancy.
                const float p1 = static_cast<float>(
                    msup::K_Full *
                    static_cast<double>(msup::magnetic_form_factor(
                        ipat, t::Species_Index[ps](iat)[1], ss,
                        t::Nsc[ps] < 0 ? 2000.0f * std::sqrt(ss) : 0.0f)) *
                    static_cast<double>(std::exp(-ss * at.value(iat, Atom_Slot::Biso))));
                d = 2.0f * q * a.mu * p1 * (A * a.c + B * a.s);
            } else if (slot == 6) {
                // The moment enters mu linearly, so xi takes the place of mu.
                d = 2.0f * q * xi * a.p * (A * a.c + B * a.s);
            } else if (slot == 7) {
                const float dxi =
                    fundamental ? -msup::Deg * std::sin(gamma) : msup::Deg * std::cos(gamma);
                d = 2.0f * q * (A * a.c + B * a.s) * a.p * at.value(iat, Atom_Slot::Rmom) * dxi;
            } else if (slot == 8) {
                // As for a coordinate, with sigma in place of the index, since the phase enters
                // theta as sigma times its value.
                d = fundamental ? 0.0f : 2.0f * q * msup::Two_Pi * sigma * (B * Aj - A * Bj);
            } else {
                const Vec3 &de = slot == 9 ? axis.d_phi : axis.d_theta;
                const float dc = msup::dot(de, hr) / rs;
                // The derivative of q by c: -2c from 1 - c^2, and c / 2 from (1 + c^2) / 4.
                const float dq = fundamental ? -2.0f * c : 0.5f * c;
                // |1 - c^2| turns its sign below c^2 = 1.
                const float sg = fundamental && 1.0f - c * c < 0.0f ? -1.0f : 1.0f;
                // The full sums stand here, not one atom's share, because the axis is common to
                // the phase and acts through q alone.
                d = (A * A + B * B) * sg * dq * dc;
            }
            msup::add_deriv(np, t::Atom_Param_Table.sf_multiplier(iat, slot) * d);
        }
    }
}

} // namespace lkrn_structure_factors
