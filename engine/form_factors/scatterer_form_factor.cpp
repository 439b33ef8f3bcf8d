// Scatterers whose density on a sphere of radius R is a short series of
// symmetry-adapted spherical harmonics ("SASH" atoms).
#include <algorithm>
#include <cassert>
#include <cmath>
#include <complex>
#include <cstddef>

#include "engine/form_factors/form_factors.h"
#include "engine/form_factors/form_factors_detail.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "library/crystal/reflections_utilities.h"
#include "library/foundation/spher_harm.h"

namespace lkrn_form_factors {

namespace {

namespace t = lkrn_engine_tables;
namespace sh = lkrn_spherical_harmonics;
using lkrn_model_slots::Atom_Slot;

// 2 sqrt(pi), the inverse of the normalised Y00, so an order 0 term in that normalisation enters
// as its coefficient times j_0(x).
constexpr double Two_Sqrt_Pi = 3.544907701811032;
// Sizes the Bessel arrays below; terms of a higher order contribute nothing.
constexpr int Max_Order = 19;

// i^l.
std::complex<double> i_power(int l) {
    // The remainder is shifted to 0 .. 3 because % keeps the sign of a negative l: -1 gives 3,
    // hence -i.
    switch (((l % 4) + 4) % 4) {
    case 0:
        return {1.0, 0.0};
    case 1:
        return {0.0, 1.0};
    case 2:
        return {-1.0, 0.0};
    default:
        return {0.0, -1.0};
    }
}

} // namespace

// Computes F = 2 sqrt(pi) * wgt * (f + i f'') * sum of c_k i^l y_k(u) j_l(Q R), then, if wanted,
// its derivatives by R, the weight and each c_k. P and phase count from 1. The derivative arrays
// are cleared on entry, so unrefined positions read as zero.
void Scatterer_Form_Factor(int P, int phase, int species_code, int n, float s2, const Vec3 &h,
                           float &ReF, float &ImF, std::span<float> DRe, std::span<float> DIm) {
    // Callers pass the negative code of a tabulated species.
    assert(species_code <= -1 && species_code >= -lkrn_engine_tables::Max_Species);
    std::fill(DRe.begin(), DRe.end(), 0.0f);
    std::fill(DIm.begin(), DIm.end(), 0.0f);
    const auto ps = static_cast<std::size_t>(P - 1);
    // Species codes run downwards from -1: code -3 selects table entry 2.
    const auto J = static_cast<std::size_t>(-species_code - 1);
    const auto &rec = t::Form_Factor_Tables[ps][J].f;
    auto &at = t::Atom_Param_Table;
    const float Q = detail::q_of(s2);
    float f = detail::tabulated_f0(rec, s2) + t::Dfp[ps][J];
    // The conversion gets f with the real dispersion correction already added, so it has to follow
    // the line above. The imaginary part is not converted.
    if (std::abs(t::Phase_Pattern(phase)[ps].Jtyp) == 4)
        f = detail::mott_bethe(rec, f, s2);
    const float wgt = at.value(n, Atom_Slot::FF2), R = at.value(n, Atom_Slot::FF1);
    const std::complex<double> fc(f, t::Dfpp[ps][J]);
    const std::complex<double> C0 = Two_Sqrt_Pi * static_cast<double>(wgt) * fc;
    const double x = static_cast<double>(Q) * R;

    // The atom's harmonic record.
    const int idx = t::Spc(n);
    const t::Sash_Shape_Type *shape =
        idx >= 1 && idx <= static_cast<int>(t::Sash_Shape_Table.size())
            ? &t::Sash_Shape_Table[static_cast<std::size_t>(idx - 1)]
            : nullptr;
    // An index outside the shape table gives no terms, and F and its derivatives are then zero.
    // The cap of 12 matches the size of term.
    const int N = shape ? std::min(shape->nterms, 12) : 0;

    std::array<double, Max_Order + 1> sj{}, dj{};
    std::array<std::complex<double>, 12> term{}; // i^l y_k j_l(x) per term
    std::complex<double> S{}, dS{};
    if (N >= 1) {
        const auto &fr = shape->frame;
        // Consecutive triples of the stored frame become the columns of M, not its rows; M then
        // turns the unit scattering vector into the shape's own axes.
        const auto M = lkrn_vec3::Mat3::from_rows(
            Vec3{fr[0], fr[3], fr[6]}, Vec3{fr[1], fr[4], fr[7]}, Vec3{fr[2], fr[5], fr[8]});
        const Vec3 u = M * lkrn_reflections_utilities::unit_cart_hklr(h, t::Phase_Cell_Type(phase));
        // The highest order of the terms, wherever it stands: a shape whose
        // last term is not the highest lost the Bessel functions of the others.
        int lmax = 0;
        for (int k = 0; k < N; ++k)
            lmax = std::max(lmax, shape->indices[static_cast<std::size_t>(k)][0]);
        // Keeps the Bessel recursion inside sj and dj, which hold orders 0 to 19.
        lmax = std::clamp(lmax, 0, Max_Order);
        int nm = 0;
        sh::Spherical_Bessel(lmax, x, nm, sj, dj);
        const bool ylm = shape->kind == "ylmp";
        for (int k = 0; k < N; ++k) {
            const auto &ix = shape->indices[static_cast<std::size_t>(k)];
            const int l = ix[0];
            const double y =
                ylm ? sh::Real_Ylm(l, ix[1], ix[2], u) : sh::Cubic_Harmonic(l, ix[1], u);
            // Guards the array access for each term, since the clamp above limits only lmax and
            // not the orders in the record.
            const bool in_range = l >= 0 && l <= Max_Order;
            const double jl = in_range ? sj[static_cast<std::size_t>(l)] : 0.0;
            const double djl = in_range ? dj[static_cast<std::size_t>(l)] : 0.0;
            const std::complex<double> il = i_power(l);
            const double ck = at.value(n, Atom_Slot::FF1 + 2 + k);
            // Stored without its coefficient, because this product is what the derivative by c_k
            // needs later.
            term[static_cast<std::size_t>(k)] = il * (y * jl);
            S += ck * term[static_cast<std::size_t>(k)];
            // Same sum with dj for the derivative by the argument x; the factor Q that turns it
            // into one by R comes at position 19.
            dS += ck * il * (y * djl);
        }
    }
    const std::complex<double> F = C0 * S;
    ReF = static_cast<float>(F.real());
    ImF = static_cast<float>(F.imag());

    const bool active = lkrn_run_globals::Refined_Parameter_Count != 0 && std::abs(t::Cry) < 2 &&
                        !t::No_Refined_Atom_Params(phase);
    // Both derivative arrays must be present; with either one empty only F is returned.
    if (!active || DRe.empty() || DIm.empty())
        return;
    // Positions count from 1 and are checked against each array separately, so a shorter array
    // drops the positions it cannot hold.
    auto put = [&](int pos, std::complex<double> d) {
        const auto p = static_cast<std::size_t>(pos);
        if (p <= DRe.size())
            DRe[p - 1] = static_cast<float>(d.real());
        if (p <= DIm.size())
            DIm[p - 1] = static_cast<float>(d.imag());
    };
    auto refined = [&](int pos) { return at.param_number(n, pos) != 0; };
    if (refined(19))
        put(19, static_cast<double>(Q) * C0 * dS);
    // F without the weight, built from S instead of dividing F by wgt, so it also holds for a zero
    // weight.
    if (refined(20))
        put(20, Two_Sqrt_Pi * fc * S);
    // The coefficients follow the radius and weight: term k goes to position 21 + k.
    for (int k = 0; k < N; ++k)
        if (refined(21 + k))
            put(21 + k, C0 * term[static_cast<std::size_t>(k)]);
}

} // namespace lkrn_form_factors
