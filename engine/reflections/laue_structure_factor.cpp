/*
 * Computes F2 of one reflection by sending it to the routine that fits the phase's Jbt, and stores
 * the magnetic part in the upper rows of BK. Magnetic phases go through magnetic(), which averages
 * over domains or over the two chiralities and adds the derivatives of those fractions to DERIV.
 * Domain_Mark and the per-domain table are shared state rewritten from call to call, so calls must
 * not overlap. The diagnostic line is written last because it reads that table.
 */
#include "engine/reflections/laue_structure_factor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/rigid_bodies/rigid_bodies.h"
#include "engine/structure_factors/special_structure_factors.h"
#include "engine/structure_factors/structure_factors.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_laue_structure_factor {

namespace {

namespace t = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;
namespace sfac = lkrn_structure_factors;
using lkrn_vec3::Vec3;

constexpr int Chiral_Fraction_Slot = 39;

// The arguments that the magnetic routines share. magnetic() passes the address of kv on as
// k_index, so the object has to outlive those calls.
struct Call {
    int ipat, iref, iph, nsym, nat, iat0, icent;
    Vec3 v;
    float s2;
    int kv;
};

// F2 of each domain for the current reflection: column 0 without chirality, column 1 with it.
// magnetic() fills it and domain_line() prints it; column 1 is written only for sets with
// Chirality.
std::array<std::array<float, 2>, t::Max_Magnetic_Domains> domain_f2{};

// Reflections use the last MaxREFLX rows of BK, counted from 1. With MaxPOINT 1000 and MaxREFLX
// 200, iref 1 is row 800 and iref 200 is row 999.
float &bk_store(int ipat, int iref) {
    const auto &d = lkrn_run_dimensions::Run_Dimensions;
    return wa::Point_Arrays.BK(static_cast<std::size_t>(d.MaxPOINT - d.MaxREFLX + iref - 1),
                               static_cast<std::size_t>(ipat - 1));
}

// np counts from 1, and 0 or less means there is no parameter to derive for. Adding instead of
// assigning lets several terms share one parameter.
void add_deriv(int np, float d) {
    if (np > 0)
        wa::Work_Arrays.DERIV(static_cast<std::size_t>(np - 1)) += d;
}

// R of the phase's moment description.
float routine(const Call &c, const sfac::Magnetic_Options &o) {
    // Hel is tested before Isy, so a phase with Hel 2 takes the first routine even when its Isy is
    // -2.
    const auto &h = t::Phase_Header(c.iph);
    float F2 = 0.0f;
    if (h.Hel == 2)
        sfac::Magnetic_Sf_Mr_Mi(c.ipat, c.iref, c.iph, c.nsym, c.nat, c.iat0, c.icent, c.v, c.s2,
                                F2, o);
    else if (h.Isy == -2)
        sfac::Magnetic_Sf_Basis(c.ipat, c.iref, c.iph, c.nsym, c.nat, c.iat0, c.icent, c.v, c.s2,
                                F2, o);
    else
        sfac::Magnetic_Sf_Components(c.ipat, c.iref, c.iph, c.nsym, c.nat, c.iat0, c.icent, c.v,
                                     c.s2, F2, o);
    return F2;
}

// Slots count from 1; one outside the table means that the phase has no domain set, and gives
// null. slot is set in either case.
const t::Magnetic_Domain_Set_Type *domain_set(int iph, int &slot) {
    slot = t::Phase_Commands(iph).Domain_Set_Slot;
    if (slot < 1 || slot > static_cast<int>(t::Magnetic_Domain_Set.size()))
        return nullptr;
    return &t::Magnetic_Domain_Set[static_cast<std::size_t>(slot - 1)];
}

// The domain table holds parameter numbers as floats; they are cut toward zero, so 12.0 gives 12
// and 0.0 gives no parameter.
int truncated(float x) {
    return static_cast<int>(std::trunc(x));
}

// Takes one of three routes: a population-weighted sum over the domain set, a mix of both
// chiralities by the phase's chiral fraction, or a single plain evaluation. A domain set takes
// precedence over the chiral fraction.
float magnetic(const Call &c) {
    sfac::Magnetic_Options base;
    base.k_index = &c.kv;
    int slot = 0;
    if (const auto *set = domain_set(c.iph, slot)) {
        if (set->Chirality)
            Domain_Mark = 'T';
        const auto &par = t::Magnetic_Domain_Par[static_cast<std::size_t>(slot - 1)];
        const int n = std::clamp(set->Num_Domains, 0, t::Max_Magnetic_Domains);
        float M = 0.0f;
        for (int d = 0; d < n; ++d) {
            const auto di = static_cast<std::size_t>(d);
            // A fresh copy for each domain, so the chirality switched on further down does not
            // carry over into the next domain's first evaluation.
            sfac::Magnetic_Options o = base;
            o.domain = &set->Rot[di];
            o.mark = &Domain_Mark;
            if (set->Translations)
                o.translation = &set->Tr[di];
            domain_f2[di][0] = routine(c, o);
            // Populations 0.7 and 0.3 with domain values 100 and 50 give M = 85.
            M += set->Pop[di][0] * domain_f2[di][0];
            if (set->Chirality) {
                o.chirality = true;
                domain_f2[di][1] = routine(c, o);
                M += set->Pop[di][1] * domain_f2[di][1];
            }
        }
        // The last population is treated as one minus the others, so each derivative is the
        // domain's value minus the last one's: 100 - 50 = 50 in a two-domain case. The test also
        // keeps n - 1 from wrapping when the set is empty.
        if (n > 0) {
            const auto last = static_cast<std::size_t>(n - 1);
            // With chirality the dependent population is the second one of the last domain; its
            // own term in the loop is zero.
            if (set->Chirality) {
                for (int d = 0; d < n; ++d) {
                    const auto di = static_cast<std::size_t>(d);
                    add_deriv(truncated(par[di][0]), domain_f2[di][0] - domain_f2[last][1]);
                    add_deriv(truncated(par[di][1]), domain_f2[di][1] - domain_f2[last][1]);
                }
            } else {
                for (int d = 0; d + 1 < n; ++d) {
                    const auto di = static_cast<std::size_t>(d);
                    add_deriv(truncated(par[di][0]), domain_f2[di][0] - domain_f2[last][0]);
                }
            }
        }
        return M;
    }
    // With a = 80, b = 120 and x = 0.25 the result is 90, and the derivative with respect to x is
    // b - a = 40.
    if (t::Chiral_Fraction_Switch(c.iph)) {
        const float a = routine(c, base);
        sfac::Magnetic_Options chi = base;
        chi.chirality = true;
        const float b = routine(c, chi);
        const float x = t::Phase_Param_Table.value(c.iph, Chiral_Fraction_Slot, c.ipat);
        add_deriv(t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(
                      c.iph, Chiral_Fraction_Slot, c.ipat)],
                  b - a);
        return (1.0f - x) * a + x * b;
    }
    return routine(c, base);
}

// Must be called with a phase that has a domain set, since the set is used without a null test;
// Laue_Structure_Factor checks this first.
void domain_line(const Call &c, float F2) {
    int slot = 0;
    const auto *set = domain_set(c.iph, slot);
    if (!lkrn_runtime::unit_opened(Domain_Line_Unit))
        return;
    lkrn_runtime::OutList items;
    for (std::size_t i = 0; i < 3; ++i)
        items.add(c.v[i]);
    items.add(F2);
    const int n = std::clamp(set->Num_Domains, 0, t::Max_Magnetic_Domains);
    for (int d = 0; d < n; ++d) {
        items.add(domain_f2[static_cast<std::size_t>(d)][0]);
        if (set->Chirality)
            items.add(domain_f2[static_cast<std::size_t>(d)][1]);
    }
    lkrn_runtime::write_unit(Domain_Line_Unit, "(3f7.2,48f10.4)", items);
}

} // namespace

// Keep this list in step with the switch of Laue_Structure_Factor: a type accepted here but
// without a case there would pass the set-up and give F2 = 0.
bool Laue_Phase_Type_Known(int jbt) {
    switch (jbt) {
    case 0:
    case 4:
    case 1:
    case -1:
    case 5:
    case -5:
    case 6:
    case -6:
    case 10:
    case -10:
        return true;
    default:
        return false;
    }
}

void Laue_Structure_Factor(int pattern, int refl, int phase, int nsym, int natoms, int atom_offset,
                           int acentric, const std::array<int, 3> &hkl, const Vec3 &v, float s2,
                           float &F2, int kv) {
    const auto ph = static_cast<std::size_t>(phase - 1);
    // Replaced before Call is built, so the nuclear and magnetic routines sum over the same number
    // of operators.
    nsym = t::Phase_Sum_Operators(t::Phase_Header[ph], t::Phase_Symmetry[ph], nsym);
    const Call c{pattern, refl, phase, nsym, natoms, atom_offset, acentric, v, s2, kv};
    Domain_Mark = 'N';
    const int jbt = t::Phase_Header[ph].Jbt;
    switch (jbt) {
    case 0:
        sfac::Sf_Nuclear(pattern, refl, phase, nsym, natoms, atom_offset, acentric, v, s2, F2);
        break;
    case 4:
        lkrn_rigid_bodies::Sf_Rigid_Body(pattern, refl, phase, nsym, natoms, atom_offset, acentric,
                                         v, s2, F2);
        break;
    case 5:
    case -5:
        sfac::Sf_Type5_P1(pattern, refl, phase, nsym, natoms, atom_offset, acentric, hkl, v, s2, F2,
                          &kv);
        bk_store(pattern, refl) = F2;
        break;
    case 6:
    case -6:
        sfac::Sf_Type6(pattern, refl, phase, nsym, natoms, atom_offset, acentric, v, s2, F2);
        break;
    case 1:
    case -1:
        F2 = magnetic(c);
        bk_store(pattern, refl) = F2;
        break;
    case 10:
    case -10: {
        // A satellite takes no nuclear part: all of its F2 is magnetic, and BK receives the same
        // value.
        if (kv != 0) {
            F2 = magnetic(c);
            bk_store(pattern, refl) = F2;
            break;
        }
        float N = 0.0f;
        sfac::Sf_Nuclear(pattern, refl, phase, nsym, natoms, atom_offset, acentric, v, s2, N);
        float M = 0.0f;
        // Otherwise M stays 0, and that 0 still goes to BK, replacing what the row held. Nuclear
        // and magnetic parts add as intensities, without a cross term.
        if ((t::Phase_Symmetry[ph].MagMat > 0 && t::Phase_Header[ph].Nvk == 0) ||
            t::Time_Reversal_Flag[ph])
            M = magnetic(c);
        F2 = N + M;
        bk_store(pattern, refl) = M;
        break;
    }
    default:
        // Refused at set-up; no value of an earlier reflection is left behind.
        F2 = 0.0f;
        return;
    }
    int slot = 0;
    if (domain_set(phase, slot) && t::Hkl(pattern) == 10 && lkrn_run_globals::Cycle_Number == 1)
        domain_line(c, F2);
}

} // namespace lkrn_laue_structure_factor
