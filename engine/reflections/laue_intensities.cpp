/*
 * Calculates the intensities of Laue observations, adds their groups to the normal equations, and
 * estimates scales from observed and calculated sums. Each pass walks a phase's rows from last to
 * first and gathers calculated intensity in G until a row with F2 >= 0 closes the group.
 * Laue_Intensities obtains |F|^2 once per unique reflection and then corrects it for each
 * observation, while the other two passes calculate it anew for each row. The fitting passes
 * collect dG/dp in the file-level vector items and rebuild DERIV for each row, so two passes must
 * not run at the same time.
 */
#include "engine/reflections/laue_intensities.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/data_files/extinction_correction.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/laue_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/reflections/laue_common.h"
#include "engine/reflections/laue_corrections.h"
#include "engine/reflections/laue_structure_factor.h"

namespace lkrn_laue_intensities {

// The three passes call the structure factor through this pointer. A routine put here has to
// return |F|^2 and, for the fitting passes, leave its derivatives by the parameters, not those of
// its logarithm, in DERIV.
Structure_Factor_Routine Laue_Sf = &lkrn_laue_structure_factor::Laue_Structure_Factor;

namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Phase_Slot;
namespace lt = lkrn_laue_tables;
namespace wa = lkrn_work_arrays;
namespace lc = lkrn_laue_common;
namespace g = lkrn_run_globals;

// Work of the passes: sized at the first pass of a run, reused after.
std::vector<float> items;
// Entry k-1 is the 1-based row of the observation that stands for unique reflection k, or 0 if it
// has none that is used.
std::vector<int> representative;

template <class A> void clear(A &a, std::size_t n) {
    for (std::size_t j = 0; j < n; ++j)
        a(j) = 0.0f;
}

// Atoms of the phases stand one after another in common tables. With 5 and 3 atoms in the first
// two phases, the third starts after 8.
int atom_offset(int phase) {
    int n = 0;
    for (int k = 1; k < phase; ++k)
        n += t::Phase_Header(k).Nat;
    return n;
}

// The by-products of reflections use the last MaxREFLX rows of BK. With MaxPOINT = 5000 and
// MaxREFLX = 1000, e = 1 is index 4000 and e = 1000 is 4999. MaxPOINT must therefore not be below
// MaxREFLX, which the data reader enforces.
float &bk_of(int pattern, int e) {
    const auto &d = lkrn_run_dimensions::Run_Dimensions;
    return wa::Point_Arrays.BK(static_cast<std::size_t>(d.MaxPOINT - d.MaxREFLX + e - 1),
                               static_cast<std::size_t>(pattern - 1));
}

// Adds one closed, observed group to the normal equations and clears it.
void close_group(int pattern, int phase, int e, std::size_t n, float &G) {
    const auto ps = static_cast<std::size_t>(pattern - 1);
    auto &ra = wa::Reflection_Arrays;
    const auto ei = static_cast<std::size_t>(e - 1);
    const float iobs = ra.FOBS(ei, ps), sigma = ra.SIGM(ei, ps);
    const float delta = iobs - G;
    const lc::Variance v = lc::variance(pattern, phase, sigma, iobs, G, ra.REFS(ei, 3, ps));
    // The lower bound keeps the weight finite when the variance comes out as 0.
    const float V = std::max(lc::rescaled(pattern, phase, v.var), 1.0E-10f);
    const float w = v.q * t::Phase_Pattern(phase)[ps].Rmua * t::W_PAT[ps] / V;
    auto &VX = wa::Work_Arrays.VX;
    auto &RJAC = wa::Work_Arrays.RJAC;
    // For one parameter with dG/dp = 2, weight 0.25 and a difference of 4, dj is 0.5, VX grows by
    // 2 and RJAC by 0.5 * 2 = 1. Just the elements with m >= j are filled. A parameter with dj = 0
    // adds nothing to its row, so the inner loop is skipped.
    for (std::size_t j = 0; j < n; ++j) {
        const float dj = items[j] * w;
        if (dj == 0.0f)
            continue;
        VX(j) += delta * dj;
        for (std::size_t m = j; m < n; ++m)
            RJAC(j, m) += dj * items[m];
    }
    // Both sums have to be cleared together: a rest in either would be counted again in the next
    // group.
    std::fill(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
    G = 0.0f;
}

// Step 4.5 to 4.7 after G has taken the observation's Ical.
void group_step(int pattern, int phase, int e, std::size_t n, float &G) {
    const auto ps = static_cast<std::size_t>(pattern - 1);
    auto &ra = wa::Reflection_Arrays;
    const auto ei = static_cast<std::size_t>(e - 1);
    const float iobs = ra.FOBS(ei, ps), sigma = ra.SIGM(ei, ps);
    const float rmub = t::Phase_Pattern(phase)[ps].Rmub;
    // With rmub = 3 and sigma = 10, an observation of 50 closes its group and is fitted, one of 20
    // drops the group with all it has gathered, and one of -1 leaves it open for the following
    // rows.
    if (iobs >= rmub * sigma) {
        close_group(pattern, phase, e, n, G);
    } else if (iobs >= 0.0f) {
        std::fill(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
        G = 0.0f;
    }
}

void warn_extinction() {
    if (g::Extinction_Warning_Flag)
        lkrn_front_end::Write_Message(g::Extinction_Warning_Text);
}

} // namespace

void Laue_Intensities(int pattern, int npar) {
    const auto ps = static_cast<std::size_t>(pattern - 1);
    auto &ra = wa::Reflection_Arrays;
    auto &DERIV = wa::Work_Arrays.DERIV;
    const auto n = static_cast<std::size_t>(std::max(npar, 0));
    // The vector grows and is not shrunk, so it can be longer than n; the loops below therefore
    // run to n and not to its size.
    if (items.size() < n)
        items.resize(n);
    std::fill(items.begin(), items.end(), 0.0f);
    const int maxr = lkrn_run_dimensions::Run_Dimensions.MaxREFLX;
    // 1.
    for (int e = 0; e < maxr; ++e)
        ra.FF(static_cast<std::size_t>(e), ps) = 0.0f;
    // Counts the observations that get a correction row through all phases of the pattern, so the
    // rows of a second phase follow those of the first.
    int rows = 0;
    for (int phase = 1; phase <= t::Nph; ++phase) {
        const int nuniq = lt::NUNIQ_LAUE(phase);
        const int o = lt::Laue_Ordinal(phase);
        if (t::Phase_Pattern(phase)[ps].Contr == 0 || nuniq <= 0 || o == 0)
            continue;
        auto &u = lt::Laue_Unique[static_cast<std::size_t>(o - 1)];
        const lc::Observation_Range r = lc::phase_range(pattern, phase);
        const int iat0 = atom_offset(phase);
        const auto &ps_sym = t::Phase_Symmetry(phase);
        const int nat = t::Phase_Header(phase).Nat;
        // The Laue store of the derivative rows: its own array.
        u.Npar = npar;
        // One flat array with n derivatives per unique reflection: with n = 20 the third
        // reflection owns entries 40 to 59.
        u.DERSTO.resize(static_cast<std::size_t>(nuniq) * n);
        // The observation that carries each unique reflection's by-products.
        representative.assign(static_cast<std::size_t>(nuniq), 0);
        // Walking down and keeping the first hit selects the highest row whose code is not 0. A
        // reflection whose observations are all excluded keeps 0, and stage 1 passes it over.
        for (int e = r.last; e >= r.first; --e) {
            const int k = wa::Point_Arrays.KR(static_cast<std::size_t>(e - 1), ps);
            if (k >= 1 && k <= nuniq && ra.ICOD(static_cast<std::size_t>(e - 1), ps) != 0 &&
                representative[static_cast<std::size_t>(k - 1)] == 0)
                representative[static_cast<std::size_t>(k - 1)] = e;
        }
        // Stage 1: the used unique reflections.
        for (int b = 1; b <= nuniq; ++b) {
            const auto bi = static_cast<std::size_t>(b - 1);
            const int e = representative[bi];
            if (!u.UNIQ_USED[bi] || e == 0)
                continue;
            const auto &H = u.UNIQ_HKL[bi];
            const std::array<int, 3> hkl{H[0], H[1], H[2]};
            const lkrn_vec3::Vec3 v = lc::scattering_vector(phase, hkl, u.UNIQ_KVEC[bi]);
            const float s2 = u.UNIQ_STL[bi] * u.UNIQ_STL[bi];
            clear(DERIV, n);
            float F2 = 0.0f;
            Laue_Sf(pattern, e, phase, ps_sym.Nsym, nat, iat0, ps_sym.Cen, hkl, v, s2, F2,
                    u.UNIQ_KVEC[bi]);
            // DERIV is cleared again for each observation in stage 2, so the derivatives of |F|^2
            // have to be saved here.
            for (std::size_t j = 0; j < n; ++j)
                u.DERSTO[bi * n + j] = DERIV(j);
            u.UNIQ_F2[bi] = F2;
        }
        // Stage 2: the observations, last to first.
        const lc::Phase_Scales sc = lc::phase_scales(pattern, phase);
        // G and items start from zero for each phase, so a group left open at the end of one phase
        // does not run into the next.
        float G = 0.0f;
        std::fill(items.begin(), items.end(), 0.0f);
        for (int e = r.last; e >= r.first; --e) {
            const auto ei = static_cast<std::size_t>(e - 1);
            clear(DERIV, n);
            const int uu = wa::Point_Arrays.KR(ei, ps);
            if (uu == 0 || uu > nuniq) {
                // An observation without a unique reflection of its own (a spot listed by
                // forbidden nodal indices) adds nothing, but closes its group: what its
                // harmonics give is fitted to it.
                if (ra.FOBS(ei, ps) >= 0.0f)
                    group_step(pattern, phase, e, n, G);
                continue;
            }
            const auto ui = static_cast<std::size_t>(uu - 1);
            const int code = ra.ICOD(ei, ps);
            float ical = 0.0f;
            // An excluded observation adds no intensity but still reaches group_step below, where
            // it can close the group of its harmonics.
            if (code == 0) {
                ra.FF(ei, ps) = 0.0f;
                ra.CORR(ei, ps) = 1.0f;
            } else {
                ++rows;
                // The slot arrays have 25 entries, 0 to 24, which is why the code is limited to
                // 24; its sign marks a magnetic absence and does not matter for the scale.
                const int ac = std::min(std::abs(code), 24);
                const float s = sc.slot_value[static_cast<std::size_t>(ac)];
                if (static_cast<std::size_t>(rows) <= lt::CORR_LAMBDA.size())
                    lt::CORR_LAMBDA[static_cast<std::size_t>(rows - 1)] = ra.REFS(ei, 4, ps);
                const auto &H = u.UNIQ_HKL[ui];
                const lkrn_vec3::Vec3 v =
                    lc::scattering_vector(phase, {H[0], H[1], H[2]}, u.UNIQ_KVEC[ui]);
                const float F2 = u.UNIQ_F2[ui];
                // Corrections first: their own parameters' entries, and how
                // extinction follows |F|^2.
                float dlnF2 = 0.0f;
                lkrn_laue_corrections::Laue_Corrections(pattern, e, phase, v, u.UNIQ_STL[ui],
                                                        ra.REFS(ei, 4, ps), F2, rows, &dlnF2);
                // DERIV now holds derivatives of ln CORR, and those of |F|^2 are added as
                // logarithmic ones. With F2 = 100, dF2/dp = 4 and dlnF2 = -0.375 the term is 0.625
                // * 4 / 100 = 0.025. The bound avoids dividing by a vanishing |F|^2.
                if (F2 >= 1.0E-10f) {
                    const float f = (1.0f + dlnF2) / F2;
                    const float *row = u.DERSTO.data() + ui * n;
                    for (std::size_t j = 0; j < n; ++j)
                        DERIV(j) += row[j] * f;
                }
                ical = ra.CORR(ei, ps) * s * F2;
                // The intensity is proportional to its scale, so the logarithmic derivative is the
                // codeword's multiplier over s.
                if (const int np = sc.slot_number[static_cast<std::size_t>(ac)]; np > 0)
                    DERIV(static_cast<std::size_t>(np - 1)) =
                        s < 1.0E-15f ? 0.0f : sc.slot_mult[static_cast<std::size_t>(ac)] / s;
                // Multiplying by ical turns the logarithmic derivatives back into dI/dp, which can
                // be summed over the harmonics of a group.
                for (std::size_t j = 0; j < n; ++j)
                    items[j] += ical * DERIV(j);
                ra.FF(ei, ps) = F2;
                // The by-products of the unique reflection reach each observation.
                if (const int rep = representative[ui]; rep != e && rep != 0) {
                    // Stage 1 ran the structure factor for the representative's row alone, so the
                    // other observations of the reflection take these values from there.
                    const auto ri = static_cast<std::size_t>(rep - 1);
                    ra.ASFA(ei, ps) = ra.ASFA(ri, ps);
                    ra.BSFA(ei, ps) = ra.BSFA(ri, ps);
                    ra.PHASEN(ei, ps) = ra.PHASEN(ri, ps);
                    bk_of(pattern, e) = bk_of(pattern, rep);
                }
            }
            G += ical;
            group_step(pattern, phase, e, n, G);
        }
    }
    // 5.
    lt::NCORR = rows;
    warn_extinction();
}

// Handles the phases with |Irf| = 4, or all phases when Cry is 4. DERIV holds plain derivatives of
// s F2 here, not logarithmic ones as in Laue_Intensities, so the two passes' derivative steps
// cannot be exchanged.
void Laue_Intensities_Ext(int pattern, int npar) {
    const auto ps = static_cast<std::size_t>(pattern - 1);
    auto &ra = wa::Reflection_Arrays;
    auto &DERIV = wa::Work_Arrays.DERIV;
    const auto n = static_cast<std::size_t>(std::max(npar, 0));
    if (items.size() < n)
        items.resize(n);
    for (int phase = 1; phase <= t::Nph; ++phase) {
        if (std::abs(t::Phase_Pattern(phase)[ps].Irf) != 4 && t::Cry != 4)
            continue;
        const lc::Observation_Range r = lc::phase_range(pattern, phase);
        const int iat0 = atom_offset(phase);
        const auto &ps_sym = t::Phase_Symmetry(phase);
        const int nat = t::Phase_Header(phase).Nat;
        const lc::Phase_Scales sc = lc::phase_scales(pattern, phase);
        std::array<float, 6> A{};
        for (int i = 0; i < 6; ++i)
            A[static_cast<std::size_t>(i)] =
                t::Phase_Param_Table.value(phase, Phase_Slot::Cell_A + i, pattern);
        const int jtyp = t::Phase_Pattern(phase)[ps].Jtyp;
        float G = 0.0f;
        std::fill(items.begin(), items.end(), 0.0f);
        for (int e = r.last; e >= r.first; --e) {
            const auto ei = static_cast<std::size_t>(e - 1);
            const std::array<int, 3> hkl = lc::unpack(ra.IREFS(ei, ps));
            const int ivk = ra.IHKL(ei, ps);
            const lkrn_vec3::Vec3 v = lc::scattering_vector(phase, hkl, ivk);
            // s2 is (sin(theta)/lambda)^2 = 1 / (4 d^2), with the cell terms in the order hh, kk,
            // ll, kl, hl, hk. For A[0] = 0.0625 and the vector (2, 0, 0) it is 0.25 * 0.0625 * 4 =
            // 0.0625, that is d = 2.
            const float s2 = 0.25f * (A[0] * v[0] * v[0] + A[1] * v[1] * v[1] + A[2] * v[2] * v[2] +
                                      A[3] * v[1] * v[2] + A[4] * v[0] * v[2] + A[5] * v[0] * v[1]);
            clear(DERIV, n);
            const int code = std::abs(ra.ICOD(ei, ps));
            float ical = 0.0f;
            if (code == 0) {
                ra.FF(ei, ps) = 0.0f;
                ra.CORR(ei, ps) = 1.0f;
            } else {
                float F2 = 0.0f;
                Laue_Sf(pattern, e, phase, ps_sym.Nsym, nat, iat0, ps_sym.Cen, hkl, v, s2, F2, ivk);
                ra.FF(ei, ps) = F2;
                const float s = lc::scale_of(sc, code);
                // For Jtyp = -1 the observation's own wavelength is used, otherwise the one mean
                // wavelength that the data reader stored for the phase.
                const float lambda = jtyp == -1 ? ra.REFS(ei, 4, ps) : t::Lambda_Int[ps](phase);
                lkrn_extinction::Extinction_Correction(pattern, e, phase, {v[0], v[1], v[2]}, s2,
                                                       lambda);
                // This scaling has to come before the entries of the scales themselves, which are
                // already derivatives of s F2 and would otherwise be multiplied by s once more.
                for (std::size_t j = 0; j < n; ++j)
                    DERIV(j) *= s;
                // Numbers outside 1..n are ignored. The add flag separates entries that start
                // afresh from domain terms, several of which can fall on one parameter.
                auto set = [&](int np, float d, bool add) {
                    if (np > 0 && static_cast<std::size_t>(np) <= n) {
                        float &x = DERIV(static_cast<std::size_t>(np - 1));
                        x = add ? x + d : d;
                    }
                };
                if (sc.n_domains > 0) {
                    const float frac = sc.fr[static_cast<std::size_t>(std::min(code, 23))];
                    set(sc.sc1_number, sc.sc1_mult * frac * F2, false);
                    // The last fraction is what the others leave, so raising any of them lowers
                    // it. With three domains an observation of domain 3 gives the parameters of
                    // Fr(1) and Fr(2) each -Sc1 F2 times their multiplier.
                    if (code == sc.n_domains) {
                        for (int k = 1; k < sc.n_domains; ++k) {
                            const auto i = static_cast<std::size_t>(k);
                            set(sc.pn[i], -sc.fr_mult[i] * sc.sc1 * F2, true);
                        }
                    } else {
                        const auto i = static_cast<std::size_t>(std::min(code, 23));
                        set(sc.pn[i], sc.fr_mult[i] * sc.sc1 * F2, true);
                    }
                } else {
                    const auto i = static_cast<std::size_t>(std::min(code, 24));
                    set(sc.slot_number[i], sc.slot_mult[i] * F2, false);
                }
                const float y = ra.CORR(ei, ps);
                // The extinction factor y multiplies the derivatives here in the same way as it
                // multiplies the intensity below.
                for (std::size_t j = 0; j < n; ++j)
                    items[j] += y * DERIV(j);
                ical = s * F2 * y;
            }
            G += ical;
            group_step(pattern, phase, e, n, G);
        }
    }
    warn_extinction();
}

// Writes for each handled phase the sum of observed over the sum of calculated group intensities:
// 1200 against 800 gives 1.5, the factor by which the calculated ones fall short. Entries of
// phases passed over stay as the caller left them.
void Laue_Scale_Ratios(int pattern, std::span<float> ratio) {
    const auto ps = static_cast<std::size_t>(pattern - 1);
    auto &ra = wa::Reflection_Arrays;
    for (int phase = 1; phase <= t::Nph; ++phase) {
        const auto ph = static_cast<std::size_t>(phase - 1);
        if (std::abs(t::Phase_Pattern[ph][ps].Irf) != 4 && t::Cry != 4)
            continue;
        const lc::Observation_Range r = lc::phase_range(pattern, phase);
        const lc::Phase_Scales sc = lc::phase_scales(pattern, phase);
        std::array<float, 6> A{};
        for (int i = 0; i < 6; ++i)
            A[static_cast<std::size_t>(i)] =
                t::Phase_Param_Table.value(phase, Phase_Slot::Cell_A + i, pattern);
        const int iat0 = atom_offset(phase);
        const auto &ps_sym = t::Phase_Symmetry[ph];
        float So = 0.0f, Sc = 0.0f, G = 0.0f;
        const float rmub = t::Phase_Pattern[ph][ps].Rmub;
        for (int e = r.last; e >= r.first; --e) {
            const auto ei = static_cast<std::size_t>(e - 1);
            const std::array<int, 3> hkl = lc::unpack(ra.IREFS(ei, ps));
            const int ivk = ra.IHKL(ei, ps);
            const lkrn_vec3::Vec3 v = lc::scattering_vector(phase, hkl, ivk);
            const float s2 = 0.25f * (A[0] * v[0] * v[0] + A[1] * v[1] * v[1] + A[2] * v[2] * v[2] +
                                      A[3] * v[1] * v[2] + A[4] * v[0] * v[2] + A[5] * v[0] * v[1]);
            const int code = std::abs(ra.ICOD(ei, ps));
            float I = 0.0f;
            if (code != 0) {
                float F2 = 0.0f;
                Laue_Sf(pattern, e, phase, ps_sym.Nsym, t::Phase_Header[ph].Nat, iat0, ps_sym.Cen,
                        hkl, v, s2, F2, ivk);
                ra.FF(ei, ps) = F2;
                lkrn_extinction::Extinction_Correction(pattern, e, phase, {v[0], v[1], v[2]}, s2,
                                                       ra.REFS(ei, 4, ps));
                I = sc.slot_value[static_cast<std::size_t>(std::min(code, 24))] * F2 *
                    ra.CORR(ei, ps);
            }
            G += I;
            const float iobs = ra.FOBS(ei, ps);
            // The group rule is that of group_step, but the sums take the place of the normal
            // equations. A group below the threshold enters neither sum, so both cover the same
            // observations.
            if (iobs >= rmub * ra.SIGM(ei, ps)) {
                So += iobs;
                Sc += G;
                G = 0.0f;
            } else if (iobs >= 0.0f) {
                G = 0.0f;
            }
        }
        // A phase without calculated intensity gets 0, which a caller has to tell apart from a
        // usable ratio. Phases beyond the end of the span are not written.
        if (ph < ratio.size())
            ratio[ph] = Sc > 0.0f ? So / Sc : 0.0f;
    }
    warn_extinction();
}

} // namespace lkrn_laue_intensities
