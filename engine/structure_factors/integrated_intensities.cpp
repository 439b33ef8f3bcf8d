// Calc_Structure_Factor and the least-squares pass of integrated intensities.
#include "engine/structure_factors/integrated_intensities.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/data_files/extinction_correction.h"
#include "engine/form_factors/form_factors.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/rigid_bodies/rigid_bodies.h"
#include "engine/structure_factors/special_structure_factors.h"
#include "engine/structure_factors/structure_factors.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_structure_factors {
namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Phase_Slot;
namespace wa = lkrn_work_arrays;
using lkrn_vec3::Vec3;

// Squared factors of the domains last evaluated: first index the domain, second 0 for the domain
// itself and 1 for its chirality counterpart. Shared by the evaluation, the contribution line and
// Domain_F2, and overwritten from one reflection to the next.
std::array<std::array<float, 2>, 24> domain_f2{};

// The magnetic part of a reflection lives in the last MaxREFLX rows of the BK column. With
// MaxPOINT 1000 and MaxREFLX 200, reflection 1 is at 0-based row 800 and reflection 200 at row
// 999, so MaxPOINT must not be below MaxREFLX.
float &bk_store(int ipat, int iref) {
    const auto &d = lkrn_run_dimensions::Run_Dimensions;
    return wa::Point_Arrays.BK(static_cast<std::size_t>(d.MaxPOINT - d.MaxREFLX + iref - 1),
                               static_cast<std::size_t>(ipat - 1));
}

// The arguments common to the magnetic routines, gathered once per reflection so that the domain
// and chirality evaluations differ only in their Magnetic_Options.
struct Call {
    int ipat, iref, iph, NSYM, nat, iat0, ICENT;
    Vec3 hr;
    float ss;
};

// The magnetic routine of the phase's description.
float magnetic_routine(const Call &c, const Magnetic_Options &o) {
    float F2 = 0;
    // The order of the tests matters: Hel 2 wins over Isy -2, and whatever is neither goes to the
    // component form.
    if (t::Phase_Header(c.iph).Hel == 2) {
        Magnetic_Sf_Mr_Mi(c.ipat, c.iref, c.iph, c.NSYM, c.nat, c.iat0, c.ICENT, c.hr, c.ss, F2, o);
        return F2;
    }
    if (t::Phase_Header(c.iph).Isy == -2) {
        Magnetic_Sf_Basis(c.ipat, c.iref, c.iph, c.NSYM, c.nat, c.iat0, c.ICENT, c.hr, c.ss, F2, o);
        return F2;
    }
    Magnetic_Sf_Components(c.ipat, c.iref, c.iph, c.NSYM, c.nat, c.iat0, c.ICENT, c.hr, c.ss, F2,
                           o);
    return F2;
}

// Parameter numbers of the domain populations are kept as floats; the fraction is dropped towards
// zero, 12.5 giving 12.
int truncated(float par) {
    return static_cast<int>(std::trunc(par));
}

// np is a 1-based parameter number, and 0 or less means not refined. Adds rather than assigns, so
// that several populations tied to one parameter all contribute to it.
void add_deriv(int np, float d) {
    if (np > 0)
        wa::Work_Arrays.DERIV(static_cast<std::size_t>(np - 1)) += d;
}

// The phase's domain set (its slot 1..3), or none.
int domain_slot(int iph) {
    const int k = t::Phase_Commands(iph).Domain_Set_Slot;
    return k >= 1 && k <= static_cast<int>(t::Magnetic_Domain_Set.size()) ? k : 0;
}

// A null result means the phase has no domains; otherwise the pointer leads into the shared table
// and is not owned by the caller.
const t::Magnetic_Domain_Set_Type *domain_set(int iph) {
    const int k = domain_slot(iph);
    return k == 0 ? nullptr : &t::Magnetic_Domain_Set[static_cast<std::size_t>(k - 1)];
}

// The domain loop; chirality counterparts and population derivatives only on
// the full magnetic evaluation.
float domain_loop(const Call &c, const t::Magnetic_Domain_Set_Type &set, bool full) {
    // The options carry only the address of this character, so it has to outlive the calls made in
    // the loop.
    const char mark = set.Twin ? 'T' : 'N';
    const auto &par = t::Magnetic_Domain_Par[static_cast<std::size_t>(domain_slot(c.iph) - 1)];
    float S = 0;
    const int n = std::clamp(set.Num_Domains, 0, t::Max_Domains);
    for (int d = 0; d < n; ++d) {
        const auto di = static_cast<std::size_t>(d);
        // Made anew for each domain: otherwise the chirality set further down would carry over
        // into the first evaluation of the next domain.
        Magnetic_Options o;
        o.domain = &set.Rot[di];
        o.mark = &mark;
        if (set.Translations)
            o.translation = &set.Tr[di];
        domain_f2[di][0] = magnetic_routine(c, o);
        S += set.Pop[di][0] * domain_f2[di][0];
        if (full && set.Chirality) {
            o.chirality = true;
            domain_f2[di][1] = magnetic_routine(c, o);
            S += set.Pop[di][1] * domain_f2[di][1];
        }
    }
    // Without this return an empty set would index domain n - 1 = -1 for the reference below.
    if (!full || n == 0)
        return S;
    // The populations are taken to sum to 1, the last one being the rest, so each derivative is
    // the domain's own value less that of the last. With two domains of values (10, 4) and (7, 1)
    // the reference is 1 and the derivatives are 9, 3, 6 and 0.
    if (set.Chirality) {
        const float ref = domain_f2[static_cast<std::size_t>(n - 1)][1];
        for (int d = 0; d < n; ++d) {
            const auto di = static_cast<std::size_t>(d);
            add_deriv(truncated(par[di][0]), domain_f2[di][0] - ref);
            add_deriv(truncated(par[di][1]), domain_f2[di][1] - ref);
        }
    } else {
        const float ref = domain_f2[static_cast<std::size_t>(n - 1)][0];
        // Here the last domain itself is the reference and has no derivative, so the loop stops
        // one short of it.
        for (int d = 0; d + 1 < n; ++d) {
            const auto di = static_cast<std::size_t>(d);
            add_deriv(truncated(par[di][0]), domain_f2[di][0] - ref);
        }
    }
    return S;
}

// Chiral fraction of the phase for the pattern: slot 39 of the phase table.
constexpr int Chiral_Fraction_Slot = 39;

// Both chiralities are evaluated even for a fraction of 0, since the derivative needs their
// difference. With F1 = 8, F2 = 12 and x = 0.25 the result is 9 and the derivative 4.
float chiral_mix(const Call &c) {
    const Magnetic_Options none;
    const float F1 = magnetic_routine(c, none);
    Magnetic_Options chi;
    chi.chirality = true;
    const float F2 = magnetic_routine(c, chi);
    const float x = t::Phase_Param_Table.value(c.iph, Chiral_Fraction_Slot, c.ipat);
    const int np = t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(
        c.iph, Chiral_Fraction_Slot, c.ipat)];
    add_deriv(np, F2 - F1);
    return (1.0f - x) * F1 + x * F2;
}

// A domain set takes precedence: the chiral fraction is looked at only for a phase without one.
float magnetic_evaluation(const Call &c) {
    if (const auto *set = domain_set(c.iph))
        return domain_loop(c, *set, true);
    if (t::Chiral_Fraction_Switch(c.iph))
        return chiral_mix(c);
    return magnetic_routine(c, {});
}

// Nuclear and magnetic parts over the magnetic space group: per domain the
// nuclear value of the last call and the population-weighted magnetic sum.
float mode2_evaluation(const Call &c, float &magnetic) {
    float N = 0, M = 0;
    const auto *set = domain_set(c.iph);
    if (!set) {
        Sf_Nuclear_Magnetic_Mode2(c.ipat, c.iref, c.iph, c.nat, c.iat0, c.ICENT, c.hr, c.ss, N, M);
        magnetic = M;
        return N + M;
    }
    const char mark = set->Twin ? 'T' : 'N';
    magnetic = 0;
    // With no domains in the set the loop is skipped and both N and the magnetic sum stay 0.
    const int n = std::clamp(set->Num_Domains, 0, t::Max_Domains);
    for (int d = 0; d < n; ++d) {
        const auto di = static_cast<std::size_t>(d);
        Magnetic_Options o;
        o.domain = &set->Rot[di];
        o.mark = &mark;
        if (set->Translations)
            o.translation = &set->Tr[di];
        Sf_Nuclear_Magnetic_Mode2(c.ipat, c.iref, c.iph, c.nat, c.iat0, c.ICENT, c.hr, c.ss, N, M,
                                  o);
        domain_f2[di][0] = M;
        magnetic += set->Pop[di][0] * M;
    }
    // N is not weighted or summed over domains; only the magnetic values carry the populations.
    return N + magnetic;
}

// Items are the scattering vector, the magnetic total, the values of the domains and then those of
// their counterparts. The domain values are written without their populations, so they do not
// simply add up to the total.
void write_domain_line(const Call &c, float magnetic, const t::Magnetic_Domain_Set_Type &set) {
    lkrn_runtime::OutList items;
    for (std::size_t i = 0; i < 3; ++i)
        items.add(c.hr[i]);
    items.add(magnetic);
    const int n = std::clamp(set.Num_Domains, 0, t::Max_Domains);
    for (int d = 0; d < n; ++d)
        items.add(domain_f2[static_cast<std::size_t>(d)][0]);
    if (set.Chirality)
        for (int d = 0; d < n; ++d)
            items.add(domain_f2[static_cast<std::size_t>(d)][1]);
    lkrn_runtime::write_unit(Domain_Contribution_Unit, "(3F7.2,48F10.4)", items);
}

} // namespace

// A reference to the live store, not a copy: it changes with the next domain evaluation, so values
// needed later have to be copied out first.
const std::array<std::array<float, 2>, 24> &Domain_F2() {
    return domain_f2;
}

// Prepares reflection j as the lambda/2 double of r: copies the codes, then finds its integer
// indices and propagation vector number. True means a structure factor can be computed from hkl2
// and q2; false means there is no reflection at the double. q2 comes back reversed in sign when
// the match was found at the Friedel mate.
bool Companion_Codes(int ipat, int r, int j, int iph, Vec3 &q2, std::array<int, 3> &hkl2) {
    const auto ps = static_cast<std::size_t>(ipat - 1);
    const auto ri = static_cast<std::size_t>(r - 1), ji = static_cast<std::size_t>(j - 1);
    auto &ICOD = wa::Reflection_Arrays.ICOD;
    auto &IWW = wa::Point_Arrays.IWW;
    ICOD(ji, ps) = ICOD(ri, ps);
    if (ji < IWW.extent(0) && ri < IWW.extent(0))
        IWW(ji, ps) = IWW(ri, ps);
    // The double of a satellite h + k lies at 2h + 2k: a lattice point when 2k is one, a
    // satellite of another vector of the list (k = 1/3 gives G - k), or no reflection at all.
    // Its vector comes from q2, never from r's. A list without -k holds G - k as its Friedel
    // mate -G + k, as the generated lists do: the double is then taken there. The tags of a
    // magnetic-group list (Isy 2) are no vector numbers.
    auto integral = [&](const Vec3 &v) {
        // Writes hkl2 as it goes, also when it then fails, so hkl2 has a meaning only after a true
        // result. The tolerance of 0.001 absorbs the rounding of vectors such as 1/3.
        for (std::size_t i = 0; i < 3; ++i) {
            hkl2[i] = static_cast<int>(std::lround(v[i]));
            if (std::abs(v[i] - static_cast<float>(hkl2[i])) > 1.0E-3f)
                return false;
        }
        return true;
    };
    const auto &ph = t::Phase_Header(iph);
    if (std::abs(ph.Jbt) == 10 && ph.Isy == 2) {
        integral(q2);
        return true;
    }
    auto &IHKL = wa::Reflection_Arrays.IHKL;
    // Cleared first, so that a double on a lattice point, or one that is no reflection, does not
    // keep the vector number of an earlier use of the row.
    IHKL(ji, ps) = 0;
    if (integral(q2))
        return true;
    const auto &pv = t::Propagation_Vectors(iph);
    const int nvk = std::min(pv.Nvk, static_cast<int>(pv.k.size()));
    // A satellite G + k lies only on a G that the centrings of a group from its symbol allow:
    // the sites a centring relates differ by the phase of k, which cancels the rest.
    const auto &g = lkrn_reflection_tables::phase_symmetry(iph).SpG;
    auto centring_allows = [&] {
        if (ph.Isy != 0)
            return true;
        // An allowed G has a whole number for its product with every centring translation. For
        // (1/2, 1/2, 1/2), G = (1, 0, 0) gives 0.5 and is refused, while (1, 1, 0) gives 1 and
        // passes.
        const int nc = std::min(g.Num_Centring, static_cast<int>(g.Latt_trans.size()));
        for (int c = 0; c < nc; ++c) {
            const auto &tc = g.Latt_trans[static_cast<std::size_t>(c)];
            const float x = static_cast<float>(hkl2[0]) * tc[0] +
                            static_cast<float>(hkl2[1]) * tc[1] +
                            static_cast<float>(hkl2[2]) * tc[2];
            if (std::abs(x - std::round(x)) > 1.0E-3f)
                return false;
        }
        return true;
    };
    // All vectors are tried on the double itself before its mate. With k = (1/3, 0, 0) and r at
    // 4/3, q2 is 8/3: 8/3 - 1/3 is not whole, but -8/3 - 1/3 = -3 is, so hkl2 becomes (-3, 0, 0)
    // and q2 becomes (-8/3, 0, 0).
    for (const float sign : {1.0f, -1.0f})
        for (int n = 1; n <= nvk; ++n) {
            const Vec3 &k = pv.k[static_cast<std::size_t>(n - 1)];
            if (integral({sign * q2[0] - k[0], sign * q2[1] - k[1], sign * q2[2] - k[2]})) {
                if (!centring_allows())
                    return false;
                IHKL(ji, ps) = n;
                q2 = Vec3{sign * q2[0], sign * q2[1], sign * q2[2]};
                return true;
            }
        }
    // The failed trials have left their own roundings in hkl2; the caller gets the nearest indices
    // of q2 instead.
    for (std::size_t i = 0; i < 3; ++i)
        hkl2[i] = static_cast<int>(std::lround(q2[i]));
    return false;
}

namespace {} // namespace

// Chooses the structure factor routine by the phase's Jbt and returns the squared factor in F.
// Where a magnetic part is evaluated it is also stored through bk_store for the reflection. hkl
// holds the integer indices, hr the full vector with any propagation vector added.
void Calc_Structure_Factor(int ipat, int iref, int iph, int NSYM, int nat, int iat0, int ICENT,
                           const std::array<int, 3> &hkl, const Vec3 &hr, float ss, float &F,
                           bool powder) {
    const auto ph = static_cast<std::size_t>(iph - 1);
    // The integrated and simulation passes hand the whole multiplicity.
    NSYM = t::Phase_Sum_Operators(t::Phase_Header[ph], t::Phase_Symmetry[ph], NSYM);
    const auto ps = static_cast<std::size_t>(ipat - 1);
    // Must follow the replacement of NSYM above, so that the magnetic routines sum over the same
    // operators as the nuclear ones.
    const Call c{ipat, iref, iph, NSYM, nat, iat0, ICENT, hr, ss};
    const int jbt = t::Phase_Header[ph].Jbt;
    auto &ra = wa::Reflection_Arrays;
    const auto ri = static_cast<std::size_t>(iref - 1);
    float magnetic = 0;
    switch (jbt) {
    case 0:
        Sf_Nuclear(ipat, iref, iph, NSYM, nat, iat0, ICENT, hr, ss, F);
        break;
    case 4:
        lkrn_rigid_bodies::Sf_Rigid_Body(ipat, iref, iph, NSYM, nat, iat0, ICENT, hr, ss, F);
        break;
    case 6:
    case -6:
        Sf_Type6(ipat, iref, iph, NSYM, nat, iat0, ICENT, hr, ss, F);
        break;
    case 5:
    case -5:
        Sf_Type5_P1(ipat, iref, iph, NSYM, nat, iat0, ICENT, hkl, hr, ss, F);
        break;
    case 15:
    case -15: {
        const int k = ra.IHKL(ri, ps);
        auto wave_flag = [&](const std::vector<int> &flags) {
            return k >= 0 && static_cast<std::size_t>(k) < flags.size() &&
                   flags[static_cast<std::size_t>(k)] == 1;
        };
        // A satellite may carry a structural wave, a magnetic wave, both or neither, so F starts
        // at 0 and each part present adds to it. Tag 0 always gets the structural part; a tag
        // outside a flag list counts as having no wave of that kind.
        F = 0;
        if (k == 0 || wave_flag(t::Structural_Wave_Flag[ph]))
            Sf_Commensurate_Modulated(ipat, iref, iph, NSYM, nat, iat0, ICENT, hr, ss, F);
        if (wave_flag(t::Magnetic_Wave_Flag[ph]) && t::Phase_Symmetry[ph].MagMat > 0) {
            magnetic = t::Chiral_Fraction_Switch[ph] ? chiral_mix(c) : magnetic_routine(c, {});
            bk_store(ipat, iref) = magnetic;
            F += magnetic;
        }
        break;
    }
    case 1:
    case -1:
        F = magnetic_evaluation(c);
        magnetic = F;
        bk_store(ipat, iref) = F;
        break;
    case 10:
    case -10: {
        // These tests run from the special to the general: flipping ratios, then a magnetic space
        // group, then satellites, which have only a magnetic part here. What remains is a
        // fundamental reflection, where nuclear and magnetic parts can add.
        if (t::Itypdata[ps][ph] == 2) {
            lkrn_form_factors::Flipping_Ratio_Structure_Factor(ipat, iref, iph, NSYM, nat, iat0,
                                                               ICENT, hr, ss, F);
            break;
        }
        if (t::Phase_Header[ph].Isy == 2) {
            F = mode2_evaluation(c, magnetic);
            bk_store(ipat, iref) = magnetic;
            break;
        }
        if (ra.IHKL(ri, ps) != 0) {
            F = magnetic_evaluation(c);
            magnetic = F;
            bk_store(ipat, iref) = F;
            break;
        }
        float N = 0;
        // Outside powder use, the nuclear sum is skipped when neither the reflection's code nor
        // its lambda/2 code is positive; N then stays 0.
        if (powder || ra.ICOD(ri, ps) > 0 || wa::Point_Arrays.IWW(ri, ps) > 0)
            Sf_Nuclear(ipat, iref, iph, NSYM, nat, iat0, ICENT, hr, ss, N);
        // A fundamental reflection gets a magnetic part if the phase has magnetic matrices and no
        // propagation vector, or if its time reversal flag is set. The domain loop is run in its
        // short form, without counterparts and population derivatives.
        if ((t::Phase_Symmetry[ph].MagMat > 0 && t::Propagation_Vectors[ph].Nvk == 0) ||
            t::Time_Reversal_Flag[ph]) {
            const auto *set = domain_set(iph);
            magnetic = set ? domain_loop(c, *set, false) : magnetic_routine(c, {});
            bk_store(ipat, iref) = magnetic;
            F = N + magnetic;
        } else {
            F = N;
        }
        break;
    }
    default:
        // Types without a structure factor (profile matching, -4 ...): nothing,
        // and no value of an earlier reflection left behind.
        F = 0;
        break;
    }
    // Comes after the switch because the line uses the magnetic value and the domain values just
    // formed; written in the first cycle only, so later cycles do not repeat it.
    const auto *set = domain_set(iph);
    if (set && t::Hkl[ps] == 10 && lkrn_run_globals::Cycle_Number == 1)
        write_domain_line(c, magnetic, *set);
}

namespace {

// Slots of the 24 scale factors in the phase table.
constexpr std::array<int, 24> Scale_Slots{1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                                          26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
// Lies in the gap that the scale slots leave between 34 and 36.
constexpr int Lambda2_Slot = 35;

// A phase parameter with the multiplier of its codeword, which its derivative carries as the
// atoms' do: without it a codeword of 10.50 halved the deviation and the steps.
struct Param {
    // number is the 1-based parameter number, 0 when the value is not refined.
    float value;
    int number;
    float mult = 1.0f;
};

Param phase_param(int iph, int slot, int ipat) {
    return {t::Phase_Param_Table.value(iph, slot, ipat),
            t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(iph, slot, ipat)],
            t::Phase_Param_Table.multiplier(iph, slot, ipat)};
}

// One pass over the integrated intensities of a pattern. Reflections are summed into groups until
// an observation closes the group, which then adds its weighted residual to VX and its derivative
// products to RJAC. Both are only added to here, so clearing them is up to the caller. n is the
// number of refined parameters; with n = 0 the calculated values are still formed.
void integrated_pass(int ipat, int n, bool twin) {
    namespace rg = lkrn_run_globals;
    const auto ps = static_cast<std::size_t>(ipat - 1);
    auto &ra = wa::Reflection_Arrays;
    auto &pa = wa::Point_Arrays;
    auto &DERIV = wa::Work_Arrays.DERIV;
    auto &VX = wa::Work_Arrays.VX;
    auto &RJAC = wa::Work_Arrays.RJAC;
    const int maxr = lkrn_run_dimensions::Run_Dimensions.MaxREFLX;
    const auto nn = static_cast<std::size_t>(std::max(n, 0));
    static std::vector<float> group_deriv;
    group_deriv.assign(nn, 0.0f);        // grows once; no allocation after the first pass
    rg::Extinction_Warning_Flag = false; // a text of an earlier pass is not repeated
    // The total over all phases is needed before the loop, because the companion blocks start
    // below the reflections of every phase.
    int n_all = 0;
    for (int ph = 1; ph <= t::Nph; ++ph)
        n_all += t::Nref_Int[ps](ph);
    int s_before = 0, iat0 = 0;
    for (int iph = 1; iph <= t::Nph; ++iph) {
        const int nref = t::Nref_Int[ps](iph);
        const int s_k = s_before + nref;
        // The atom offset and the reflection count move on before the test that skips a phase;
        // otherwise the phases after a skipped one would read the wrong atoms and rows.
        const int phase_iat0 = iat0;
        iat0 += t::Phase_Header(iph).Nat;
        // Phases fill the rows from the top down. With MaxREFLX 1000 and phases of 100 and 50
        // reflections, these take rows 901 to 1000 and 851 to 900. The companions start at 849 for
        // the first phase and 749 for the second, and as a phase has at most one companion per
        // reflection the blocks cannot meet.
        const int companion_base = maxr - n_all - s_before;
        s_before = s_k;
        if (std::abs(t::Phase_Pattern(iph)[ps].Irf) != 4 && t::Cry != 4)
            continue;
        // Phase set-up.
        std::array<float, 6> G{};
        for (int i = 0; i < 6; ++i)
            G[static_cast<std::size_t>(i)] =
                t::Phase_Param_Table.value(iph, Phase_Slot::Cell_A + i, ipat);
        const Param x = phase_param(iph, Lambda2_Slot, ipat);
        // A refined fraction counts even at value 0, since its derivative is needed to move it
        // away from there.
        const bool lambda2 = x.number != 0 || x.value > 1.0E-4f;
        std::fill(group_deriv.begin(), group_deriv.end(), 0.0f);
        float group_calc = 0;
        std::array<Param, 24> scale{};
        for (std::size_t c = 0; c < 24; ++c)
            scale[c] = phase_param(iph, Scale_Slots[c], ipat);
        std::array<Param, 24> frac{}; // f(1..24), index c - 1
        const int ndom = t::Phase_Header(iph).N_Domains;
        // In the twin pass the first scale slot is the overall scale and the following ones hold
        // the fractions of all domains but the last.
        if (twin) {
            if (ndom < 1 || ndom > 24)
                lkrn_front_end::Stop_Warning(
                    " Twin-domain fractions without domains (N_Domains = " +
                        lkrn_runtime::int_text(ndom) + "). Phase: " + lkrn_runtime::int_text(iph),
                    1);
            float sum = 0;
            for (int i = 1; i < ndom; ++i) {
                frac[static_cast<std::size_t>(i - 1)] = scale[static_cast<std::size_t>(i)];
                sum += frac[static_cast<std::size_t>(i - 1)].value;
            }
            // The last fraction is what the others leave, with number 0 because it is not a
            // parameter of its own. Three domains with fractions 0.5 and 0.3 give 0.2 here.
            frac[static_cast<std::size_t>(ndom - 1)] = {1.0f - sum, 0};
        }
        auto check_twin_code = [&](int c) {
            if (twin && (c < 1 || c > ndom))
                lkrn_front_end::Stop_Warning(
                    " Twin-domain code " + lkrn_runtime::int_text(c) + " above N_Domains = " +
                        lkrn_runtime::int_text(ndom) + ". Phase: " + lkrn_runtime::int_text(iph),
                    1);
        };
        // The twin scale is the overall scale times the fraction of domain c, whose code is
        // checked before it is used as an index. Without twins the code picks one of the 24 scales
        // directly, held to 1..24.
        auto scale_of = [&](int c) {
            check_twin_code(c);
            if (twin)
                return scale[0].value * frac[static_cast<std::size_t>(c - 1)].value;
            return scale[static_cast<std::size_t>(std::clamp(c, 1, 24) - 1)].value;
        };
        // Scale derivatives of an observation of code c with squared factor F2.
        auto scale_derivs = [&](int c, float F2) {
            if (!twin) {
                if (c >= 1 && c <= 24)
                    if (const Param &a = scale[static_cast<std::size_t>(c - 1)]; a.number > 0)
                        DERIV(static_cast<std::size_t>(a.number - 1)) = a.mult * F2;
                return;
            }
            if (scale[0].number > 0)
                DERIV(static_cast<std::size_t>(scale[0].number - 1)) =
                    scale[0].mult * frac[static_cast<std::size_t>(c - 1)].value * F2;
            // The last fraction is 1 less the others, so an observation of that domain has a
            // negative derivative for each of them; any other domain depends on its own fraction
            // alone.
            if (c == ndom) {
                for (int i = 1; i < c; ++i)
                    if (const Param &f = frac[static_cast<std::size_t>(i - 1)]; f.number > 0)
                        DERIV(static_cast<std::size_t>(f.number - 1)) -=
                            f.mult * scale[0].value * F2;
            } else if (const Param &f = frac[static_cast<std::size_t>(c - 1)]; f.number > 0) {
                DERIV(static_cast<std::size_t>(f.number - 1)) += f.mult * scale[0].value * F2;
            }
        };
        auto ss_of = [&](const Vec3 &q) {
            // A quarter of 1/d^2. The cross terms G[3], G[4] and G[5] belong to kl, hl and hk and
            // already hold their factor of 2.
            return 0.25f * (G[0] * q[0] * q[0] + G[1] * q[1] * q[1] + G[2] * q[2] * q[2] +
                            G[3] * q[1] * q[2] + G[4] * q[0] * q[2] + G[5] * q[0] * q[1]);
        };
        const int first = std::max(maxr - s_k, 0) + 1;
        const int last = first + nref - 1;
        int tcount = 0;
        // Runs from the highest row down, the order in which the members of a group precede the
        // observation that closes it.
        for (int r = last; r >= first; --r) {
            const auto ri = static_cast<std::size_t>(r - 1);
            // Indices and the scattering vector.
            const auto u = lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(ri, ps));
            const std::array<int, 3> hkl{u.h, u.k, u.l};
            Vec3 q{static_cast<float>(hkl[0]), static_cast<float>(hkl[1]),
                   static_cast<float>(hkl[2])};
            const int ivk = ra.IHKL(ri, ps);
            const auto &pv = t::Propagation_Vectors(iph);
            if (ivk != 0 && ivk >= 1 && static_cast<std::size_t>(ivk) <= pv.k.size())
                for (std::size_t i = 0; i < 3; ++i)
                    q[i] += pv.k[static_cast<std::size_t>(ivk - 1)][i];
            const float ss = ss_of(q);
            // DERIV serves one reflection at a time, because the scale derivatives below partly
            // assign and partly add to it.
            for (std::size_t i = 0; i < nn; ++i)
                DERIV(i) = 0.0f;
            const int icod = ra.ICOD(ri, ps);
            const int iww = pa.IWW(ri, ps);
            float s = 0;
            int s_code = 0;
            if (icod == 0) {
                ra.FF(ri, ps) = 0.0f;
                ra.CORR(ri, ps) = 1.0f;
                // Only the companion can add to the group (FF is 0): without
                // one there is no scale to choose.
                if (lambda2 && iww != 0) {
                    // A reflection of code 0 can still be seen through its double, and then the
                    // lambda/2 code chooses the scale.
                    s_code = std::abs(iww);
                    s = scale_of(s_code);
                }
            } else {
                float F2 = 0;
                Calc_Structure_Factor(ipat, r, iph, t::Phase_Symmetry(iph).Nsym,
                                      t::Phase_Header(iph).Nat, phase_iat0,
                                      t::Phase_Symmetry(iph).Cen, hkl, q, ss, F2);
                ra.FF(ri, ps) = F2;
                float y = 1.0f;
                if (std::abs(t::Phase_Header(iph).Jbt) == 10 && t::Itypdata[ps](iph) == 2) {
                    // A flipping ratio has no scale and no extinction. s_code stays 0, which also
                    // keeps scale derivatives away from a companion.
                    ra.CORR(ri, ps) = 1.0f;
                    s = 1.0f;
                } else {
                    s_code = std::abs(icod);
                    s = scale_of(s_code);
                    lkrn_extinction::Extinction_Correction(
                        ipat, r, iph, {q[0], q[1], q[2]}, ss,
                        lkrn_extinction::Reflection_Wavelength(ipat, r, iph));
                    y = ra.CORR(ri, ps);
                    // The derivatives of the squared factor take the scale first; the scale
                    // derivatives are entered afterwards, as they must not be multiplied by s
                    // themselves.
                    for (std::size_t i = 0; i < nn; ++i)
                        DERIV(i) *= s;
                    scale_derivs(s_code, F2);
                }
                for (std::size_t i = 0; i < nn; ++i)
                    group_deriv[i] += y * DERIV(i);
            }
            // The lambda/2 companion, in the phase's own block below all phases.
            float L2 = 0;
            if (lambda2 && iww != 0) {
                ++tcount;
                const int j = companion_base - tcount;
                if (j < 1)
                    lkrn_front_end::Stop_Warning(
                        " No room for the lambda/2 reflections (increase MaxREFLX). Phase: " +
                            lkrn_runtime::int_text(iph),
                        1);
                const auto ji = static_cast<std::size_t>(j - 1);
                Vec3 q2{2.0f * q[0], 2.0f * q[1], 2.0f * q[2]};
                std::array<int, 3> hkl2{};
                for (std::size_t i = 0; i < nn; ++i)
                    DERIV(i) = 0.0f;
                float F2c = 0;
                // Without a reflection at the double F2c stays 0 and the companion adds nothing to
                // the group, though its row is still filled. q2 may come back with its sign
                // reversed, so the steps below use it as returned.
                if (Companion_Codes(ipat, r, j, iph, q2, hkl2))
                    Calc_Structure_Factor(ipat, j, iph, t::Phase_Symmetry(iph).Nsym,
                                          t::Phase_Header(iph).Nat, phase_iat0,
                                          t::Phase_Symmetry(iph).Cen, hkl2, q2, ss_of(q2), F2c);
                ra.FF(ji, ps) = F2c;
                // The companion 2h diffracts lambda/2 at the same angle.
                lkrn_extinction::Companion_Extinction_Terms(ipat, r, j, iph);
                lkrn_extinction::Extinction_Correction(
                    ipat, j, iph, {q2[0], q2[1], q2[2]}, ss_of(q2),
                    0.5f * lkrn_extinction::Reflection_Wavelength(ipat, r, iph));
                const float yc = ra.CORR(ji, ps);
                // DERIV now belongs to the companion and is treated as for the main reflection:
                // scale first, then the scale derivatives, and the fraction x and correction yc on
                // the way into the group.
                for (std::size_t i = 0; i < nn; ++i)
                    DERIV(i) *= s;
                // The scale that multiplies the companion, also for a reflection of code 0
                // seen through its double alone: without its derivative the cycles stopped
                // short of the least-squares minimum.
                if (s_code >= 1)
                    scale_derivs(s_code, F2c);
                for (std::size_t i = 0; i < nn; ++i)
                    group_deriv[i] += x.value * yc * DERIV(i);
                // The fraction multiplies s * yc * F2c, which is therefore its derivative, entered
                // directly since x is not among the parameters DERIV has just covered.
                if (x.number > 0 && static_cast<std::size_t>(x.number) <= nn)
                    group_deriv[static_cast<std::size_t>(x.number - 1)] += x.mult * s * yc * F2c;
                L2 = x.value * F2c * yc;
            }
            // The group and the observation test.
            group_calc += s * (L2 + ra.FF(ri, ps) * ra.CORR(ri, ps));
            const float o = ra.FOBS(ri, ps), sig = ra.SIGM(ri, ps);
            const float nsig = t::N_Sigma[ps](iph);
            // An observation below its sigma limit adds nothing to the sums. In grouped data a
            // negative value marks a member whose calculated part is kept for the next one: values
            // of -1, -1 and 250 compare the sum of three reflections with 250. A value from 0 up
            // to the limit drops the whole group.
            if (o < nsig * sig) {
                // Single-crystal data (iPow 0) have no groups: a negative intensity is a weak
                // observation of its own, whose calculated value the next one must not take.
                if (o >= 0.0f || t::Int_Data_Type(ipat, iph) == 0) {
                    std::fill(group_deriv.begin(), group_deriv.end(), 0.0f);
                    group_calc = 0;
                }
                continue;
            }
            // The least-squares contribution of the observation.
            const float delta = o - group_calc;
            float V = sig * sig, Q = 1.0f;
            const int iwg = t::Iwg[ps];
            if (iwg == 1) {
                // Every observation of the phase gets the same variance, whatever its own sigma.
                V = t::Mean_Variance[ps](iph);
            } else if (iwg == 2) {
                // The observed value counts one third and the calculated two thirds: 90 and 120
                // give P = 110.
                const float P = (o + 2.0f * group_calc) / 3.0f;
                V = sig * sig + Iwg2_Coefficient * P * P;
            } else if (iwg == 3) {
                const auto &cf = ra.WGHT(ps).coefficients; // a, b, c, d, e, f
                const float s1 = ra.REFS(ri, 3, ps);
                // Coefficient f shares P between observed and calculated value; f = 1/3 gives the
                // same mix as scheme 2.
                const float P = cf[5] * o + (1.0f - cf[5]) * group_calc;
                V = sig * sig + cf[3] + cf[4] * s1 + (cf[0] * P) * (cf[0] * P) + cf[1] * P;
                // A coefficient c within 0.0001 of zero leaves Q at 1. A positive one raises the
                // weight with s1, and a negative one gives a Q that grows from 0 at s1 = 0 towards
                // 1.
                if (cf[2] > 1.0E-4f)
                    Q = std::exp(cf[2] * s1 * s1);
                else if (cf[2] < -1.0E-4f)
                    Q = 1.0f - std::exp(cf[2] * s1 * s1);
            }
            // Rescaled as the agreement factors and the Laue pass rescale: before the first
            // evaluation the Chi2 is 0, and every variance fell to the floor of 1E-10 (unit
            // weights, and sigmas of 0 after one cycle).
            if (t::Sigma_Scaling[ps](iph) > 0.9f && t::Chi2_Intens[ps](iph) > 0.1f)
                V *= t::Chi2_Intens[ps](iph);
            // Keeps the division below finite when sigma and the added terms are all 0.
            V = std::max(V, 1.0E-10f);
            float w = Q * t::Weight_Factor[ps](iph) / V;
            // The pattern weight W_PAT enters only in the pass without twin fractions.
            if (!twin)
                w *= t::W_PAT[ps];
            for (std::size_t i = 0; i < nn; ++i) {
                const float gi = group_deriv[i];
                // A group usually touches few parameters, and skipping the zeros saves the whole
                // inner loop for the rest.
                if (gi == 0.0f)
                    continue;
                VX(i) += w * delta * gi;
                // Only the upper triangle, k >= i, is filled; a user of the full symmetric matrix
                // has to mirror it.
                for (std::size_t k = i; k < nn; ++k)
                    RJAC(i, k) += w * gi * group_deriv[k];
            }
            // The observation is used up, so the next reflection starts a new group from zero.
            std::fill(group_deriv.begin(), group_deriv.end(), 0.0f);
            group_calc = 0;
        }
    }
    // Written once after all phases, however many reflections raised the flag, and with the text
    // of the last one that set it.
    if (rg::Extinction_Warning_Flag)
        lkrn_front_end::Write_Message(rg::Extinction_Warning_Text);
}

} // namespace

// Pass with an independent scale for each reflection code.
void Calc_Integrated_Intensities(int ipat, int n) {
    integrated_pass(ipat, n, false);
}

// Pass for twin domains, where the codes are domain numbers and one overall scale is shared out by
// the fractions.
void Calc_Integrated_Intensities_Opt(int ipat, int n) {
    integrated_pass(ipat, n, true);
}

} // namespace lkrn_structure_factors
