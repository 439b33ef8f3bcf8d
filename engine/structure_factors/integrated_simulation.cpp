// The simulations of integrated-intensity patterns: structure factors and
// extinction of every reflection without observation weights or normal matrix.
#include "engine/structure_factors/integrated_simulation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/data_files/extinction_correction.h"
#include "engine/form_factors/form_factors.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/rigid_bodies/rigid_bodies.h"
#include "engine/structure_factors/integrated_intensities.h"
#include "engine/structure_factors/special_structure_factors.h"
#include "engine/structure_factors/structure_factors.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_integrated_simulation {
namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Phase_Slot;
namespace wa = lkrn_work_arrays;
namespace sfac = lkrn_structure_factors;
using lkrn_vec3::Vec3;

// Slots of the 24 scale factors in the phase table (scale c is entry c).
constexpr std::array<int, 24> Scale_Slots{1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                                          26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
// Slot 35 is left out of the scale list above: scale 21 sits in slot 34 and scale 22 in slot 36. A
// scale code can therefore not reach the lambda/2 parameter.
constexpr int Lambda2_Slot = 35;
constexpr int Chiral_Fraction_Slot = 39;

// The code c is clamped to 1..24 before the lookup, so code 0 reads scale 1 and code 30 reads
// scale 24. The numbering is not contiguous: c = 5 reads slot 5, but c = 6 reads slot 12.
float scale_factor(int iph, int c, int ipat) {
    const auto i = static_cast<std::size_t>(std::clamp(c, 1, 24) - 1);
    return t::Phase_Param_Table.value(iph, Scale_Slots[i], ipat);
}

// One phase of the pattern: its block of reflections and its set-up.
struct Phase_Range {
    // first and last are 1-based reflection numbers, both included; a phase without reflections
    // has last = first - 1, so the loops over it do nothing. iat0 counts the atoms of the
    // preceding phases. The n-th lambda/2 companion of the phase goes to reflection number
    // companion_base - n.
    int iph = 0, first = 1, last = 0, iat0 = 0, companion_base = 0;
    std::array<float, 6> G{};
    bool lambda2 = false;
    // G holds the full cross coefficients, so q1 q2 and the other products enter once, without a
    // factor 2. With G[0] = 0.04 and the rest 0, q = (1, 0, 0) gives ss = 0.01, and q = (2, 0, 0)
    // gives 0.04.
    float ss(const Vec3 &q) const {
        return 0.25f * (G[0] * q[0] * q[0] + G[1] * q[1] * q[1] + G[2] * q[2] * q[2] +
                        G[3] * q[1] * q[2] + G[4] * q[0] * q[2] + G[5] * q[0] * q[1]);
    }
};

// Visits the treated phases of the pattern (|Irf| 4 or Cry 4) in order.
template <class F> void for_treated_phases(int ipat, F &&work) {
    // The blocks are stacked downwards from the top of the reflection arrays, with all companions
    // below them. With MaxREFLX 1000 and phases of 100 and 50 reflections, phase 1 has 901..1000
    // and phase 2 has 851..900. Their companion bases are 850 and 750, so phase 1 can use 849..750
    // and phase 2 starts at 749, and the two ranges do not meet.
    const int maxr = lkrn_run_dimensions::Run_Dimensions.MaxREFLX;
    int n_all = 0;
    for (int ph = 1; ph <= t::Nph; ++ph)
        n_all += t::Nref_Int(ipat)(ph);
    int s_before = 0, iat0 = 0;
    for (int iph = 1; iph <= t::Nph; ++iph) {
        const auto ph = static_cast<std::size_t>(iph - 1);
        const int nref = t::Nref_Int(ipat)[ph];
        Phase_Range r;
        r.iph = iph;
        r.iat0 = iat0;
        r.companion_base = maxr - n_all - s_before;
        r.first = std::max(maxr - (s_before + nref), 0) + 1;
        r.last = r.first + nref - 1;
        // Both running totals advance before the test that skips a phase. An untreated phase still
        // occupies its atoms and reflections, and the phases after it would be addressed wrongly
        // if the skip came first.
        iat0 += t::Phase_Header[ph].Nat;
        s_before += nref;
        if (std::abs(t::Phase_Pattern[ph](ipat).Irf) != 4 && t::Cry != 4)
            continue;
        for (int i = 0; i < 6; ++i)
            r.G[static_cast<std::size_t>(i)] =
                t::Phase_Param_Table.value(iph, Phase_Slot::Cell_A + i, ipat);
        const int np =
            t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(iph, Lambda2_Slot, ipat)];
        // A parameter number alone switches the correction on, even at value 0, so that a refined
        // lambda/2 fraction can move away from zero. Without a number the value must exceed
        // 1.0E-4.
        r.lambda2 = np != 0 || t::Phase_Param_Table.value(iph, Lambda2_Slot, ipat) > 1.0E-4f;
        work(r);
    }
}

// Indices of reflection r and its scattering vector (with the propagation
// vector of a satellite).
Vec3 scattering_vector(int ipat, int iph, int r, std::array<int, 3> &hkl) {
    // The integer indices go to hkl and the shifted ones to the result. IHKL 0 marks a fundamental
    // reflection, and an index beyond the stored vectors is treated likewise: q then stays equal
    // to hkl. With hkl = (1, 0, 0) and k = (0, 0, 0.5) the result is (1, 0, 0.5).
    const auto ps = static_cast<std::size_t>(ipat - 1);
    const auto ri = static_cast<std::size_t>(r - 1);
    const auto &ra = wa::Reflection_Arrays;
    const auto u = lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(ri, ps));
    hkl = {u.h, u.k, u.l};
    Vec3 q{static_cast<float>(hkl[0]), static_cast<float>(hkl[1]), static_cast<float>(hkl[2])};
    const int ivk = ra.IHKL(ri, ps);
    const auto &pv = t::Propagation_Vectors(iph);
    if (ivk >= 1 && static_cast<std::size_t>(ivk) <= pv.k.size())
        for (std::size_t i = 0; i < 3; ++i)
            q[i] += pv.k[static_cast<std::size_t>(ivk - 1)][i];
    return q;
}

// The driver receives the phase's plain Nsym. The routines that Simulate_Single_Crystal calls
// directly get the operator count from Phase_Sum_Operators instead, so the two counts must not be
// exchanged.
void structure_factor(int ipat, int r, const Phase_Range &pr, const std::array<int, 3> &hkl,
                      const Vec3 &q, float ss, float &F) {
    sfac::Calc_Structure_Factor(ipat, r, pr.iph, t::Phase_Symmetry(pr.iph).Nsym,
                                t::Phase_Header(pr.iph).Nat, pr.iat0, t::Phase_Symmetry(pr.iph).Cen,
                                hkl, q, ss, F);
}

void extinction(int ipat, int r, int iph, const Vec3 &q, float ss, float lambda) {
    lkrn_extinction::Extinction_Correction(ipat, r, iph, {q[0], q[1], q[2]}, ss, lambda);
}

// The lambda/2 double j of reflection r, seen at twice its scattering vector (with the
// propagation vector that indexes it, nothing where none does) and half its wavelength, with
// the reflection's codes and extinction terms: the simulations evaluate it as the
// least-squares pass does.
void lambda_half_companion(int ipat, int r, int j, const Phase_Range &pr, const Vec3 &q,
                           float lambda) {
    // F2c starts at 0 and is stored whether or not Companion_Codes finds an index for the double.
    // A double without one therefore overwrites slot j with 0 instead of leaving the value of an
    // earlier pass there.
    Vec3 q2{2.0f * q[0], 2.0f * q[1], 2.0f * q[2]};
    std::array<int, 3> hkl2{};
    float F2c = 0;
    if (sfac::Companion_Codes(ipat, r, j, pr.iph, q2, hkl2))
        structure_factor(ipat, j, pr, hkl2, q2, pr.ss(q2), F2c);
    wa::Reflection_Arrays.FF(static_cast<std::size_t>(j - 1), static_cast<std::size_t>(ipat - 1)) =
        F2c;
    lkrn_extinction::Companion_Extinction_Terms(ipat, r, j, pr.iph);
    // Doubling q and halving the wavelength keeps lambda * sqrt(ss), the sine of the Bragg angle,
    // unchanged: 1.0 * 0.3 becomes 0.5 * 0.6. The companion is thus corrected at the angle where
    // its reflection is measured.
    extinction(ipat, j, pr.iph, q2, pr.ss(q2), 0.5f * lambda);
}

// Both simulations clear the flag before their first phase and call this after the last one, so a
// pattern gives at most one message however many reflections raised the flag.
void extinction_warning() {
    if (lkrn_run_globals::Extinction_Warning_Flag)
        lkrn_front_end::Write_Message(lkrn_run_globals::Extinction_Warning_Text);
}

// ---- the single-crystal dispatch of crystal-and-magnetic phases --------------

struct Call {
    int ipat, iref, iph, NSYM, nat, iat0, ICENT;
    Vec3 hr;
    float ss;
};

// Shared between magnetic_part, which fills it, and write_domain_line, which prints it: [d][0] is
// the intensity of domain d and [d][1] that of its chirality counterpart. It holds the values of
// the latest reflection, so a line has to be written before the next one is computed.
std::array<std::array<float, 2>, 24> domain_f2{};

// The last MaxREFLX entries of the BK column serve as one value per reflection. With MaxPOINT 5000
// and MaxREFLX 1000, reflection 1 is at index 4000 and reflection 1000 at index 4999. The returned
// reference is writable.
float &bk_store(int ipat, int iref) {
    const auto &d = lkrn_run_dimensions::Run_Dimensions;
    return wa::Point_Arrays.BK(static_cast<std::size_t>(d.MaxPOINT - d.MaxREFLX + iref - 1),
                               static_cast<std::size_t>(ipat - 1));
}

// A slot number of 0 or one outside the table means that the phase has no domains. The result is
// then null, and callers must test it before use.
const t::Magnetic_Domain_Set_Type *domain_set(int iph) {
    const int k = t::Phase_Commands(iph).Domain_Set_Slot;
    if (k < 1 || k > static_cast<int>(t::Magnetic_Domain_Set.size()))
        return nullptr;
    return &t::Magnetic_Domain_Set[static_cast<std::size_t>(k - 1)];
}

// Hel 2 is tested first and so wins over Isy -2; the component form takes whatever remains. The
// three routines share one argument list, and o carries the domain, translation and chirality
// choices to them.
float magnetic_routine(const Call &c, const sfac::Magnetic_Options &o) {
    const auto &h = t::Phase_Header(c.iph);
    float F2 = 0;
    if (h.Hel == 2)
        sfac::Magnetic_Sf_Mr_Mi(c.ipat, c.iref, c.iph, c.NSYM, c.nat, c.iat0, c.ICENT, c.hr, c.ss,
                                F2, o);
    else if (h.Isy == -2)
        sfac::Magnetic_Sf_Basis(c.ipat, c.iref, c.iph, c.NSYM, c.nat, c.iat0, c.ICENT, c.hr, c.ss,
                                F2, o);
    else
        sfac::Magnetic_Sf_Components(c.ipat, c.iref, c.iph, c.NSYM, c.nat, c.iat0, c.ICENT, c.hr,
                                     c.ss, F2, o);
    return F2;
}

// The magnetic part by domains (chirality counterparts only when `full`), by
// the chiral fraction, or alone.
float magnetic_part(const Call &c, bool full) {
    // A domain set takes precedence: its branch returns, so the chiral fraction of the phase is
    // not applied on top of the domain populations.
    if (const auto *set = domain_set(c.iph)) {
        const char mark = set->Twin ? 'T' : 'N';
        float S = 0;
        const int n = std::clamp(set->Num_Domains, 0, t::Max_Domains);
        for (int d = 0; d < n; ++d) {
            const auto di = static_cast<std::size_t>(d);
            sfac::Magnetic_Options o;
            o.domain = &set->Rot[di];
            // Options hold pointers, not copies. mark and the set outlive both calls of
            // magnetic_routine below, which is why mark is declared outside the loop.
            o.mark = &mark;
            if (set->Translations)
                o.translation = &set->Tr[di];
            domain_f2[di] = {magnetic_routine(c, o), 0.0f};
            // The sum is weighted by the populations as stored, with no division by their total.
            // Populations 0.6 and 0.4 with intensities 100 and 50 give 80. The counterpart entry
            // was set to 0 just above, so nothing of an earlier reflection remains when no
            // counterpart is computed.
            S += set->Pop[di][0] * domain_f2[di][0];
            if (full && set->Chirality) {
                o.chirality = true;
                domain_f2[di][1] = magnetic_routine(c, o);
                S += set->Pop[di][1] * domain_f2[di][1];
            }
        }
        return S;
    }
    if (full && t::Chiral_Fraction_Switch(c.iph)) {
        const float F1 = magnetic_routine(c, {});
        sfac::Magnetic_Options chi;
        chi.chirality = true;
        const float F2 = magnetic_routine(c, chi);
        // x is the share of the chirality counterpart: with F1 = 100, F2 = 20 and x = 0.25 the
        // result is 0.75 * 100 + 0.25 * 20 = 80.
        const float x = t::Phase_Param_Table.value(c.iph, Chiral_Fraction_Slot, c.ipat);
        return (1.0f - x) * F1 + x * F2;
    }
    return magnetic_routine(c, {});
}

// The column order is the three indices, the total, the direct term of each domain, and then all
// counterparts together, so domain d and its counterpart stand n columns apart.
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
    lkrn_runtime::write_unit(sfac::Domain_Contribution_Unit, "(3F7.2,48F10.4)", items);
}

// Crystal and magnetic phase (|Jbt| 10) outside flipping ratios: satellites
// are magnetic; fundamentals are nuclear, plus the magnetic part of a
// commensurate magnetic phase (no ICOD, IWW or time-reversal test here).
float crystal_and_magnetic(const Call &c) {
    const auto ps = static_cast<std::size_t>(c.ipat - 1);
    float F = 0, magnetic = 0;
    bool stored = false;
    // A nonzero propagation-vector index marks a satellite. It has no nuclear term, so its whole
    // intensity is magnetic, and the BK entry receives the same value as F.
    if (wa::Reflection_Arrays.IHKL(static_cast<std::size_t>(c.iref - 1), ps) != 0) {
        F = magnetic = magnetic_part(c, true);
        stored = true;
    } else {
        sfac::Sf_Nuclear(c.ipat, c.iref, c.iph, c.NSYM, c.nat, c.iat0, c.ICENT, c.hr, c.ss, F);
        // Nvk 0 limits this to phases without propagation vectors. The magnetic part is asked for
        // without chirality counterparts and added as an intensity to the nuclear one.
        if (t::Phase_Symmetry(c.iph).MagMat > 0 && t::Propagation_Vectors(c.iph).Nvk == 0) {
            magnetic = magnetic_part(c, false);
            F += magnetic;
            stored = true;
        }
    }
    // BK is written just for reflections that had a magnetic part computed. For the others the
    // domain intensities are cleared, as the line written below would otherwise repeat those of
    // the previous reflection.
    if (stored)
        bk_store(c.ipat, c.iref) = magnetic;
    else
        domain_f2 = {}; // no magnetic part: no domain contributes
    const auto *set = domain_set(c.iph);
    if (set && t::Hkl[ps] == 10 && lkrn_run_globals::Cycle_Number == 1)
        write_domain_line(c, magnetic, *set);
    return F;
}

} // namespace

void Simulate_Flipping_Ratios(int ipat, Flip_Ratio_Factors_Type &Flip_Ratio_Factors) {
    const auto ps = static_cast<std::size_t>(ipat - 1);
    auto &ra = wa::Reflection_Arrays;
    auto &pa = wa::Point_Arrays;
    lkrn_run_globals::Extinction_Warning_Flag = false;
    for_treated_phases(ipat, [&](const Phase_Range &pr) {
        const auto ph = static_cast<std::size_t>(pr.iph - 1);
        const bool flipping = std::abs(t::Phase_Header[ph].Jbt) == 10 && t::Itypdata[ps][ph] == 2;
        double sum_o = 0, sum_c = 0;
        float g = 0;
        int tcount = 0;
        // The descending order matters twice: the members of a group come before the reflection
        // that carries their observation, and tcount hands out the companion slots in this order.
        for (int r = pr.last; r >= pr.first; --r) {
            const auto ri = static_cast<std::size_t>(r - 1);
            std::array<int, 3> hkl{};
            const Vec3 q = scattering_vector(ipat, pr.iph, r, hkl);
            const float ss = pr.ss(q);
            const int icod = ra.ICOD(ri, ps);
            const int iww = pa.IWW(ri, ps);
            const float lambda = lkrn_extinction::Reflection_Wavelength(ipat, r, pr.iph);
            float s = 0;
            // FF is set to 0, so the reflection adds nothing to g, whatever scale is chosen here.
            // CORR is set to 1 to replace any factor left from an earlier pass.
            if (icod == 0) {
                ra.FF(ri, ps) = 0.0f;
                ra.CORR(ri, ps) = 1.0f;
                s = pr.lambda2 ? scale_factor(pr.iph, std::abs(iww), ipat) : 0.0f;
            } else {
                float F2 = 0;
                structure_factor(ipat, r, pr, hkl, q, ss, F2);
                ra.FF(ri, ps) = F2;
                if (flipping) {
                    ra.CORR(ri, ps) = 1.0f;
                    s = 1.0f;
                    // The replacement happens before FOBS is read for the sums below. A reflection
                    // that stands alone then contributes the same amount to sum_o and sum_c.
                    if (t::Cry == 4)
                        ra.FOBS(ri, ps) = F2;
                } else {
                    s = scale_factor(pr.iph, std::abs(icod), ipat);
                    extinction(ipat, r, pr.iph, q, ss, lambda);
                }
            }
            if (pr.lambda2 && iww != 0) {
                // The counter moves only for reflections that have a companion, so the slots are
                // filled without gaps. For base 850 the first three companions take 849, 848 and
                // 847. A number below 1 would index before the arrays, hence the stop.
                const int j = pr.companion_base - ++tcount;
                if (j < 1)
                    lkrn_front_end::Stop_Warning(
                        " No room for the lambda/2 reflections (increase MaxREFLX). Phase: " +
                            lkrn_runtime::int_text(pr.iph),
                        1);
                lambda_half_companion(ipat, r, j, pr, q, lambda);
            }
            g += s * ra.FF(ri, ps) * ra.CORR(ri, ps);
            const float o = ra.FOBS(ri, ps);
            // With N_Sigma 3 and SIGM 2 the limit is 6. An observation of 5 is dropped together
            // with the g gathered so far. A value of -1 in a data type other than 0 marks a group
            // member: g is kept and carried to the next reflection. An observation of 40 closes
            // the group and enters both sums.
            if (o < t::N_Sigma[ps][ph] * ra.SIGM(ri, ps)) {
                if (o >= 0.0f || t::Int_Data_Type[ps][ph] == 0) // no groups in iPow 0
                    g = 0;
                continue;
            }
            sum_o += o;
            sum_c += g;
            g = 0;
        }
        // A phase with no accepted observation has sum_c = 0 and gets the factor 0, which also
        // avoids the division.
        Flip_Ratio_Factors[ph] = sum_c > 0.0 ? static_cast<float>(sum_o / sum_c) : 0.0f;
    });
    extinction_warning();
}

void Simulate_Single_Crystal(int ipat) {
    const auto ps = static_cast<std::size_t>(ipat - 1);
    auto &ra = wa::Reflection_Arrays;
    lkrn_run_globals::Extinction_Warning_Flag = false;
    for_treated_phases(ipat, [&](const Phase_Range &pr) {
        const int jbt = t::Phase_Header(pr.iph).Jbt;
        const bool flipping = std::abs(jbt) == 10 && t::Itypdata[ps](pr.iph) == 2;
        // Type 4 is accepted with a positive sign, whereas 1, 5, 6 and 10 are accepted with either
        // sign. Phases of other types are still walked through, so that their FF and CORR are
        // defined.
        const bool treated = jbt == 0 || jbt == 4 || std::abs(jbt) == 1 || std::abs(jbt) == 5 ||
                             std::abs(jbt) == 6 || std::abs(jbt) == 10;
        if (!treated && pr.last >= pr.first)
            lkrn_front_end::Write_Message(" => No single-crystal simulation for phase type Jbt = " +
                                          lkrn_runtime::int_text(jbt) + ": FF = 0 for phase " +
                                          lkrn_runtime::int_text(pr.iph));
        const int NSYM = t::Phase_Sum_Operators(t::Phase_Header(pr.iph), t::Phase_Symmetry(pr.iph),
                                                t::Phase_Symmetry(pr.iph).Nsym);
        const int nat = t::Phase_Header(pr.iph).Nat;
        const int ICENT = t::Phase_Symmetry(pr.iph).Cen;
        int tcount = 0;
        for (int r = pr.last; r >= pr.first; --r) {
            const auto ri = static_cast<std::size_t>(r - 1);
            std::array<int, 3> hkl{};
            const Vec3 q = scattering_vector(ipat, pr.iph, r, hkl);
            const float ss = pr.ss(q);
            float F = 0;
            // The lambda/2 companion as the least squares make it, in the slot the agreement
            // factors read it from: without it the calculated intensities left x out.
            const bool companion = pr.lambda2 && wa::Point_Arrays.IWW(ri, ps) != 0;
            // The slot is taken before the test for an untreated phase, because that branch clears
            // the companion too. Counting runs from the last reflection down, as in
            // Simulate_Flipping_Ratios, so both give a reflection the same slot.
            const int j = companion ? pr.companion_base - ++tcount : 0;
            if (companion && j < 1)
                lkrn_front_end::Stop_Warning(
                    " No room for the lambda/2 reflections (increase MaxREFLX). Phase: " +
                        lkrn_runtime::int_text(pr.iph),
                    1);
            if (!treated) {
                ra.FF(ri, ps) = 0.0f;
                ra.CORR(ri, ps) = 1.0f;
                if (companion) {
                    ra.FF(static_cast<std::size_t>(j - 1), ps) = 0.0f;
                    ra.CORR(static_cast<std::size_t>(j - 1), ps) = 1.0f;
                }
                continue;
            }
            if (jbt == 0)
                sfac::Sf_Nuclear(ipat, r, pr.iph, NSYM, nat, pr.iat0, ICENT, q, ss, F);
            else if (jbt == 4)
                lkrn_rigid_bodies::Sf_Rigid_Body_Fast(ipat, r, pr.iph, NSYM, nat, pr.iat0, ICENT, q,
                                                      ss, F);
            else if (std::abs(jbt) == 10 && !flipping && t::Phase_Header(pr.iph).Isy != 2)
                F = crystal_and_magnetic({ipat, r, pr.iph, NSYM, nat, pr.iat0, ICENT, q, ss});
            else // +-1, +-5, +-6, flipping ratios and Shubnikov groups: the driver's own
                 // routines (a Shubnikov group has no operator tables of the ordinary path)
                structure_factor(ipat, r, pr, hkl, q, ss, F);
            ra.FF(ri, ps) = F;
            const float lambda = lkrn_extinction::Reflection_Wavelength(ipat, r, pr.iph);
            if (flipping)
                ra.CORR(ri, ps) = 1.0f;
            else
                extinction(ipat, r, pr.iph, q, ss, lambda);
            if (companion) {
                lambda_half_companion(ipat, r, j, pr, q, lambda);
            }
        }
    });
    extinction_warning();
}

// The data kind of the first phase decides for the whole pattern. factors serves as the output
// that Simulate_Flipping_Ratios requires; being static, it keeps the entries of untreated phases
// from one call to the next.
void Simulate_Integrated_Patterns() {
    static Flip_Ratio_Factors_Type factors{};
    const int npatt = lkrn_run_dimensions::Run_Dimensions.NPATT;
    for (int p = 1; p <= npatt; ++p) {
        if (!lkrn_run_globals::Integrated_Intensity_Pattern(p))
            continue;
        if (t::Itypdata(p)[0] == 2) {
            lkrn_front_end::Write_Message(" Simulation of flipping ratios");
            Simulate_Flipping_Ratios(p, factors);
        } else {
            lkrn_front_end::Write_Message(" Simulation of single crystal intensities");
            Simulate_Single_Crystal(p);
        }
    }
}

} // namespace lkrn_integrated_simulation
