// Form factors of scatterers whose species code is negative, selected by the
// atom's scattering type: shells, anomalous scatterers, multipolar atoms (1
// here), spheres, and oriented objects on the per-cycle cache.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <string>

#include "engine/form_factors/form_factors.h"
#include "engine/form_factors/form_factors_detail.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "library/crystal/crystal_metrics.h"

namespace lkrn_form_factors {

namespace {

namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;
using lkrn_model_slots::Atom_Slot;

// The keywords that Form_Factor_Option answers with a constant factor of 1; one missing from this
// list would fall through to the oriented-object path.
constexpr std::array<std::string_view, 7> Multipolar_Keywords{"MPOL", "DIPO", "QUAD", "HXAP",
                                                              "OCTU", "DISP", "MULT"};

// A parameter number of 0 means that position pos of atom n is held fixed, so no derivative is
// stored for it.
bool refined(int n, int pos) {
    return t::Atom_Param_Table.param_number(n, pos) != 0;
}

// Writes d at atom position pos of a present array that holds it.
void put(std::span<float> D, int pos, float d) {
    // Positions are 1-based and must be at least 1; a span too short for the position drops the
    // value silently, so with 20 elements position 20 is stored and 21 is ignored.
    if (static_cast<std::size_t>(pos) <= D.size())
        D[static_cast<std::size_t>(pos - 1)] = d;
}

void object_path(int phase, int n, std::string_view key, float Q, const Vec3 &h, bool active,
                 float &ReF, std::span<float> DRe) {
    auto &c = Object_Cache;
    // The first object met in a new cycle clears every flag, so each atom is set up again from its
    // current parameters; later calls in that cycle reuse the cached rotation.
    if (c.stamp != g::Cycle_Number) {
        c.flag.fill(0);
        c.stamp = g::Cycle_Number;
    }
    // The limit first: atoms past the cache have no flag to read.
    if (n > Max_Objects || n < 1 || c.flag[static_cast<std::size_t>(n - 1)] != 1)
        Object_Set_Up(n, key);
    const auto i = static_cast<std::size_t>(n - 1);
    // The Cartesian reciprocal vector: h.x = h.(O r) = (O^T h).r.
    const auto &O = t::Phase_Cell_Type(phase).Orth_Cr_cel;
    // Vector on the left: this multiplies by the transpose of O, as the line above requires.
    // Swapping the operands would give a different vector in a non-orthogonal cell.
    const Vec3 w = h * O;
    // The rotation holds the object axes as columns, so each component of v is the projection of w
    // on one object axis.
    const Vec3 v = w * c.rotation[i];
    const float norm = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    float alpha = 0.0f;
    // Without a usable direction alpha stays 0, avoiding a division by zero; the clamp keeps
    // rounding from pushing the acos argument past 1 and yielding NaN.
    if (Q > 1.0e-8f && norm > 0.0f)
        alpha = std::acos(std::clamp(v[2] / norm, -1.0f, 1.0f));
    float beta;
    // atan covers only the half plane of positive v[0], so pi is added for negative v[0]: v = (-1,
    // 1) gives -pi/4 + pi = 3 pi/4. Near v[0] = 0 the quotient is avoided and beta is pi/2 or, for
    // v[1] zero or negative, -pi/2.
    if (std::abs(v[0]) > 1.0e-8f) {
        beta = std::atan(v[1] / v[0]);
        if (v[0] < 0.0f)
            beta += static_cast<float>(detail::Four_Pi / 4.0);
    } else {
        beta = static_cast<float>(v[1] > 0.0f ? detail::Four_Pi / 8.0 : -detail::Four_Pi / 8.0);
    }
    // Zero tells the object routine to skip derivatives, leaving the slots cleared.
    const int deriv = std::abs(t::Cry) < 2 ? g::Refined_Parameter_Count : 0;
    Object_Slots slots{};
    // Element 3 of p19_24 is position 22, passed a second time as the excentricity.
    detail::object_form_factor(key, Q, c.p19_24[i], c.p19_24[i][3], c.dens[i], alpha, beta, deriv,
                               w, c.rotation[i], c.rotation_dphi[i], c.rotation_dtheta[i], ReF,
                               slots);
    // Slots go out by position without asking whether each is refined: slot 0 goes to position 26,
    // element 25 of DRe.
    if (active && !DRe.empty())
        for (std::size_t k = 0; k < slots.size(); ++k)
            put(DRe, Object_Slot_Positions[k], slots[k]);
}

} // namespace

void Form_Factor_Option(int P, int phase, int species_code, int n, float s2, const Vec3 &h,
                        float &ReF, float &ImF, std::span<float> DRe, std::span<float> DIm) {
    // Callers pass the negative code of a tabulated species.
    assert(species_code <= -1 && species_code >= -lkrn_engine_tables::Max_Species);
    // Reset on each call, so the object set-up can write its banner again.
    Banner_Flag = 0;
    std::fill(DRe.begin(), DRe.end(), 0.0f);
    std::fill(DIm.begin(), DIm.end(), 0.0f);
    const auto ps = static_cast<std::size_t>(P - 1);
    // Species code -1 is table entry 0, -3 is entry 2.
    const auto J = static_cast<std::size_t>(-species_code - 1);
    const auto &rec = t::Form_Factor_Tables[ps][J].f;
    auto &at = t::Atom_Param_Table;
    const std::string_view key = t::Typ(n);
    // Derivatives need refined parameters in the run, a calculation mode Cry of magnitude below 2,
    // and a phase that refines atom parameters.
    const bool active = g::Refined_Parameter_Count != 0 && std::abs(t::Cry) < 2 &&
                        !t::No_Refined_Atom_Params(phase);
    const float Q = detail::q_of(s2);

    if (key == "SPHS") {
        ImF = t::Dfpp[ps][J];
        float f = detail::tabulated_f0(rec, s2) + t::Dfp[ps][J];
        // The conversion comes after f' has been added, so it acts on the sum.
        if (std::abs(t::Phase_Pattern(phase)[ps].Jtyp) == 4)
            f = detail::mott_bethe(rec, f, s2);
        const float R = at.value(n, Atom_Slot::FF1), wgt = at.value(n, Atom_Slot::FF2);
        const double x = static_cast<double>(Q) * R, sx = detail::sinc(x);
        ReF = static_cast<float>(f * wgt * sx);
        if (active && !DRe.empty()) {
            // d/dR of f w sin(QR)/(QR) = f w Q (sinc)'(x): finite at R = 0.
            if (refined(n, Atom_Slot::FF1))
                put(DRe, Atom_Slot::FF1, static_cast<float>(f * wgt * Q * detail::dsinc(x)));
            if (refined(n, Atom_Slot::FF2))
                put(DRe, Atom_Slot::FF2, static_cast<float>(f * sx));
        }
        return;
    }
    if (key == "ANOM") {
        // Its own f' and f'' are X-ray terms: a neutron pattern sees the scattering length of
        // its chemical species (it saw f0 = 0 plus f', which wrecked a joint refinement).
        const int jtyp = std::abs(t::Phase_Pattern(phase)[ps].Jtyp);
        // Pattern types 1 and 3 take both dispersion terms from the species table and ignore the
        // atom's own; the cleared derivative arrays stay zero, since the result does not depend on
        // FF1 or FF2.
        if (jtyp == 1 || jtyp == 3) {
            ReF = detail::tabulated_f0(rec, s2) + t::Dfp[ps][J];
            ImF = t::Dfpp[ps][J];
            return;
        }
        // FF1 and FF2 enter as plain addends to the real and imaginary parts, hence the
        // derivatives of exactly 1 below.
        ImF = at.value(n, Atom_Slot::FF2);
        ReF = detail::tabulated_f0(rec, s2) + at.value(n, Atom_Slot::FF1);
        if (active) {
            if (!DRe.empty() && refined(n, Atom_Slot::FF1))
                put(DRe, Atom_Slot::FF1, 1.0f);
            if (!DIm.empty() && refined(n, Atom_Slot::FF2))
                put(DIm, Atom_Slot::FF2, 1.0f);
        }
        return;
    }
    if (std::find(Multipolar_Keywords.begin(), Multipolar_Keywords.end(), key) !=
        Multipolar_Keywords.end()) {
        ReF = 1.0f;
        ImF = 0.0f;
        return;
    }
    if (key == "SPHE") {
        ImF = 0.0f;
        const float R = at.value(n, Atom_Slot::FF1), wgt = at.value(n, Atom_Slot::FF2);
        // The profile selector is stored as a float and truncated, so 1.9 still selects profile 1.
        const int profile = static_cast<int>(at.value(n, Atom_Slot::FF1 + 2));
        const double x = static_cast<double>(Q) * R;
        double Phi, dPhi;
        if (profile == 1) {
            Phi = detail::sphere(x);
            dPhi = detail::dsphere(x);
        } else if (profile == 2) {
            Phi = detail::parabolic(x);
            dPhi = detail::dparabolic(x);
        } else {
            // Any other profile gives a factor of 1 with zero derivatives; ImF was already set
            // above.
            ReF = 1.0f;
            return;
        }
        ReF = static_cast<float>(wgt * Phi);
        if (!DRe.empty()) {
            if (refined(n, Atom_Slot::FF2))
                put(DRe, Atom_Slot::FF2, static_cast<float>(Phi));
            // Chain rule with x = Q R: the derivative by R is Q times the derivative by x.
            if (refined(n, Atom_Slot::FF1))
                put(DRe, Atom_Slot::FF1, static_cast<float>(wgt * Q * dPhi));
        }
        return;
    }
    // Set before the call because the object routine leaves ReF untouched for a keyword it does
    // not know.
    ReF = 1.0f;
    ImF = 0.0f;
    object_path(phase, n, key, Q, h, active, ReF, DRe);
}

} // namespace lkrn_form_factors
