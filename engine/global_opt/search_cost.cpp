// Both costs read the reflections of one phase from the last position of
// the range to the first; the unobserved members of a group of overlapped
// reflections (negative FOBS) carry their calculated intensity into the
// observed one that closes the group below them.
#include "engine/global_opt/search_cost.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/data_files/extinction_correction.h"
#include "engine/form_factors/form_factors.h"
#include "engine/global_opt/search_parameters.h"
#include "engine/model/engine_tables.h"
#include "engine/model/integrated_intensity_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_setup_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/work_arrays.h"
#include "engine/rigid_bodies/rigid_bodies.h"
#include "engine/structure_factors/fast_structure_factors.h"
#include "engine/structure_factors/integrated_intensities.h"
#include "engine/structure_factors/special_structure_factors.h"
#include "engine/structure_factors/structure_factors.h"
#include "library/runtime/error_pair.h"
#include "library/runtime/format.h"

namespace lkrn_global_searches {
namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Phase_Slot;
namespace wa = lkrn_work_arrays;
namespace sfac = lkrn_structure_factors;
namespace rt = lkrn_runtime;
using lkrn_vec3::Vec3;

std::size_t ix(int n) {
    return static_cast<std::size_t>(n - 1);
}

// Reflection values use the last MaxREFLX rows of the point array BK. With MaxPOINT 1000 and
// MaxREFLX 200, reflection 1 goes to row index 800 and reflection 200 to 999.
float &bk_store(int ipat, int iref) {
    const auto &d = lkrn_run_dimensions::Run_Dimensions;
    return wa::Point_Arrays.BK(static_cast<std::size_t>(d.MaxPOINT - d.MaxREFLX + iref - 1),
                               ix(ipat));
}

struct Reflection {
    std::array<int, 3> hkl{};
    Vec3 q{};
    int nvk = 0;
};

// Gives the integer indices in hkl and the scattering vector in q, which adds the propagation
// vector: (1,0,0) with k = (0,0,0.5) gives q = (1,0,0.5).
Reflection reflection(int ipat, int iph, int j) {
    auto &ra = wa::Reflection_Arrays;
    Reflection r;
    const auto u = lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(ix(j), ix(ipat)));
    r.hkl = {u.h, u.k, u.l};
    r.q = {static_cast<float>(u.h), static_cast<float>(u.k), static_cast<float>(u.l)};
    r.nvk = ra.IHKL(ix(j), ix(ipat));
    const auto &kv = t::Propagation_Vectors(iph).k;
    // A negative nvk uses the first vector, and a number beyond the list leaves q at the integer
    // indices.
    if (r.nvk != 0) {
        const auto kk = static_cast<std::size_t>(std::max(r.nvk, 1) - 1);
        if (kk < kv.size())
            for (std::size_t i = 0; i < 3; ++i)
                r.q[i] += kv[kk][i];
    }
    return r;
}

// The sign of the code is ignored. Its size must be a valid index of Scale_Slot, as it is not
// checked here.
float scale_value(int ipat, int iph, int code) {
    return t::Phase_Param_Table.value(iph, Scale_Slot[static_cast<std::size_t>(std::abs(code))],
                                      ipat);
}

void multiply_scales(int ipat, int iph, float c) {
    // Every slot of the table once (codes 0 and 1 share slot 1).
    for (std::size_t k = 1; k < Scale_Slot.size(); ++k)
        t::Phase_Param_Table.value(iph, Scale_Slot[k], ipat) *= c;
}

// The phase parameter from which magnetic_part reads the weight p of the term with the chirality
// option set.
constexpr int Chiral_Fraction_Slot = 39;

// Simulated_Annealing_Cost sets this before any structure factor and magnetic_fast reads it, so
// magnetic_fast relies on that cost having started, and two costs must not run at the same time.
int Fast_Atom_Offset = 0; // atoms before the phase of the current cost

// The operators the structure factors sum over, as the refinement passes take them.
int sf_operators(std::size_t ph) {
    const auto &s = t::Phase_Symmetry[ph];
    return t::Phase_Sum_Operators(t::Phase_Header[ph], s, s.Nsym);
}
// Any Cen other than 2 counts as 1.
int sf_centre(std::size_t ph) {
    return t::Phase_Symmetry[ph].Cen == 2 ? 2 : 1;
}

// The magnetic routine of the fast path.
float magnetic_fast(int ipat, int last, int j, int iph, const Vec3 &q, float ss, bool full_list,
                    const sfac::Magnetic_Options &o) {
    const auto ph = ix(iph);
    const int nsym = sf_operators(ph), nat = t::Phase_Header[ph].Nat;
    const int icent = sf_centre(ph);
    float F2 = 0;
    // The Hel test comes before the basis-function one, so a phase meeting both takes the first
    // routine. With full_list false that test is skipped and only the two later routines can be
    // chosen.
    if (full_list && t::Phase_Header[ph].Hel == 2)
        sfac::Magnetic_Sf_Mr_Mi(ipat, j, iph, nsym, nat, Fast_Atom_Offset, icent, q, ss, F2, o);
    else if (t::Phase_Header[ph].Isy == -2)
        sfac::Magnetic_Sf_Basis_Fast(ipat, last, j, iph, nsym, nat, Fast_Atom_Offset, icent, q, ss,
                                     F2, o);
    else
        sfac::Magnetic_Sf_Components_Fast(ipat, last, j, iph, nsym, nat, Fast_Atom_Offset, icent, q,
                                          ss, F2, o);
    return F2;
}

// M(g): domains, chirality mix or the plain value.
float magnetic_part(int ipat, int last, int j, int iph, const Vec3 &q, float ss, bool full_list) {
    const auto ph = ix(iph);
    const int slot = t::Phase_Commands[ph].Domain_Set_Slot;
    // A filled domain set takes precedence over the chirality fraction. A slot outside 1..3, or a
    // set without domains, falls through to the cases below.
    if (slot >= 1 && slot <= 3 && t::Magnetic_Domain_Set[ix(slot)].Num_Domains > 0) {
        const auto &set = t::Magnetic_Domain_Set[ix(slot)];
        const char mark = set.Twin ? 'T' : 'N';
        float M = 0;
        // The intensities of the domains are added with their populations as weights: 100 and 60
        // with populations 0.7 and 0.3 give 88. The populations are used as stored, without being
        // normalised.
        for (int d = 0; d < set.Num_Domains; ++d) {
            const auto di = static_cast<std::size_t>(d);
            sfac::Magnetic_Options o;
            // The options hold addresses into the domain set and of the local mark, so both must
            // stay in place until the calls below have returned.
            o.domain = &set.Rot[di];
            o.mark = &mark;
            if (set.Translations)
                o.translation = &set.Tr[di];
            M += magnetic_fast(ipat, last, j, iph, q, ss, full_list, o) * set.Pop[di][0];
            if (set.Chirality) {
                // The same options are used again, so the second call keeps the domain's rotation
                // and translation and changes only the chirality; its weight is the second
                // population.
                o.chirality = true;
                M += magnetic_fast(ipat, last, j, iph, q, ss, full_list, o) * set.Pop[di][1];
            }
        }
        return M;
    }
    if (t::Chiral_Fraction_Switch[ph]) {
        // With p 0.25 and intensities 40 without the option and 80 with it, the result is 0.75 *
        // 40 + 0.25 * 80 = 50.
        const float p = t::Phase_Param_Table.value(iph, Chiral_Fraction_Slot, ipat);
        sfac::Magnetic_Options chi;
        chi.chirality = true;
        return (1.0f - p) * magnetic_fast(ipat, last, j, iph, q, ss, full_list, {}) +
               p * magnetic_fast(ipat, last, j, iph, q, ss, full_list, chi);
    }
    return magnetic_fast(ipat, last, j, iph, q, ss, full_list, {});
}

void set_cost_error(const std::string &text) {
    lkrn_error::set_error_pair(ERR_SA_Cost, ERR_SA_Cost_Mess, text);
}

} // namespace

// The lists live as long as the process, one per pattern, and are returned by reference, so
// changes by a caller stay. The pattern number is not checked.
Peak_Cluster_List &Peak_Clusters(int ipat) {
    static std::array<Peak_Cluster_List, t::Max_Patterns> lists;
    return lists[ix(ipat)];
}

float Monte_Carlo_Score(int ipat, int iph, int iat0, int nat, int first, int last, float sum_obs,
                        float &c) {
    const auto ph = ix(iph);
    const auto ps = ix(ipat);
    auto &ra = wa::Reflection_Arrays;
    auto &pt = t::Phase_Param_Table;
    // 1/d^2 = A h^2 + B k^2 + C l^2 + D k l + E h l + F h k, slots 6..11.
    std::array<float, 6> G{};
    for (int i = 0; i < 6; ++i)
        G[static_cast<std::size_t>(i)] = pt.value(iph, Phase_Slot::Cell_A + i, ipat);
    const int jtyp = t::Phase_Pattern[ph][ps].Jtyp;
    const float rmub = t::Phase_Pattern[ph][ps].Rmub;
    float total = 0;
    // The first pass computes the structure factors and the total with the present scales; the
    // second needs that total to find c before it can compare with the observations.
    for (int j = last; j >= first; --j) {
        const auto ji = ix(j);
        // A reflection with code 0 is left out of both passes, and its FF keeps the value it had.
        if (ra.ICOD(ji, ps) == 0)
            continue;
        const Reflection r = reflection(ipat, iph, j);
        const auto &q = r.q;
        // This is 1/(4 d^2), the square of sin(theta)/lambda. For a cubic cell of edge 4, A is
        // 0.0625, so reflection (2,0,0) has 1/d^2 = 0.25 and ss = 0.0625.
        const float ss = 0.25f * (G[0] * q[0] * q[0] + G[1] * q[1] * q[1] + G[2] * q[2] * q[2] +
                                  G[3] * q[1] * q[2] + G[4] * q[0] * q[2] + G[5] * q[0] * q[1]);
        float F2 = 0;
        sfac::Calc_Structure_Factor(ipat, j, iph, sf_operators(ph), nat, iat0, sf_centre(ph), r.hkl,
                                    q, ss, F2);
        ra.FF(ji, ps) = F2;
        // With Jtyp -1 the wavelength is read for each reflection; otherwise one value serves the
        // phase in this pattern.
        const float lambda = jtyp == -1 ? ra.REFS(ji, 4, ps) : t::Lambda_Int[ps][ph];
        // FF is stored before this call and CORR is read after it, so the total uses whatever the
        // correction leaves there.
        lkrn_extinction::Extinction_Correction(ipat, j, iph, {q[0], q[1], q[2]}, ss, lambda);
        total += scale_value(ipat, iph, ra.ICOD(ji, ps)) * F2 * ra.CORR(ji, ps);
    }
    // An observed sum of 5000 against a total of 2500 gives c = 2. The factor is handed back to
    // the caller and the scales in the table are not changed here.
    c = 1.0f;
    // A zero total has no scale: the trial keeps the scale it has.
    if (t::Search_Conditions.Nscalef != 0 && total != 0.0f)
        c = sum_obs / total;
    float a = 0, sum = 0;
    for (int j = last; j >= first; --j) {
        const auto ji = ix(j);
        if (ra.ICOD(ji, ps) == 0)
            continue;
        a += c * scale_value(ipat, iph, ra.ICOD(ji, ps)) * ra.CORR(ji, ps) * ra.FF(ji, ps);
        // An observation below Rmub times its sigma does not close the group, and a goes on to the
        // next lower position. With Rmub 3 and sigma 2, an FOBS of 5 is passed over: its
        // calculated 30 joins the next 50, and an FOBS of 90 there adds |90 - 80| = 10.
        if (ra.FOBS(ji, ps) >= rmub * ra.SIGM(ji, ps)) {
            sum += std::abs(ra.FOBS(ji, ps) - a);
            a = 0;
        }
    }
    return sum_obs != 0.0f ? 100.0f * sum / sum_obs : 0.0f;
}

// Note the order of the arguments, last before first. The number returned counts the plotted
// points, so it is 0 unless option is "plot". A failure is reported through ERR_SA_Cost, which is
// cleared on entry.
int Simulated_Annealing_Cost(int ipat, int iph, int iat0, int last, int first, float sum_fobs,
                             float &cost, const std::string &option) {
    const auto ph = ix(iph);
    const auto ps = ix(ipat);
    auto &ra = wa::Reflection_Arrays;
    const bool plot = option == "plot";
    lkrn_error::clear_error_pair(ERR_SA_Cost, ERR_SA_Cost_Mess);
    // Marks left by the previous trial are zeroed before any structure factor is computed, because
    // the parameters may have changed since then.
    t::Phase_Preparation_Marks[t::Mark_Mode_Caches][ph] = 0;
    t::Phase_Preparation_Marks[t::Mark_Magnetic_Moments_Fast][ph] = 0;
    Fast_Atom_Offset = iat0;
    const int jbt = t::Phase_Header[ph].Jbt;
    const int nsym = sf_operators(ph), nat = t::Phase_Header[ph].Nat;
    const int icent = sf_centre(ph);
    if (jbt == 0 && last >= first) {
        // The nuclear sums of the whole range in one call.
        static std::vector<Vec3> hr;
        // The buffers grow when needed and are kept between trials to spare allocations. The size
        // of hr stands for all three, so they must be resized together; entries beyond n are left
        // from longer ranges and are not read back.
        static std::vector<float> ss, F2;
        const auto n = static_cast<std::size_t>(last - first + 1);
        if (hr.size() < n) {
            hr.resize(n);
            ss.resize(n);
            F2.resize(n);
        }
        for (int g = last; g >= first; --g) {
            // The range is stored from its upper end: for positions 10 down to 1, position 10 has
            // index 0 and position 1 has index 9. The copy back into FF uses the same rule.
            const auto i = static_cast<std::size_t>(last - g);
            const float stl = ra.REFS(ix(g), 3, ps);
            hr[i] = reflection(ipat, iph, g).q;
            ss[i] = stl * stl;
        }
        sfac::fast_nuclear_range(ipat, last, first, iph, nsym, nat, iat0, icent, hr.data(),
                                 ss.data(), F2.data());
        for (int g = last; g >= first; --g)
            ra.FF(ix(g), ps) = F2[static_cast<std::size_t>(last - g)];
    }
    // The other kinds one reflection at a time (none left for the nuclear sums).
    for (int g = jbt == 0 ? first - 1 : last; g >= first; --g) {
        const auto gi = ix(g);
        const Reflection r = reflection(ipat, iph, g);
        const float stl = ra.REFS(gi, 3, ps);
        const float ss = stl * stl;
        float c = 0;
        switch (jbt) {
        case 4:
            lkrn_rigid_bodies::Sf_Rigid_Body_Fast(ipat, g, iph, nsym, nat, iat0, icent, r.q, ss, c);
            break;
        case 5:
        case -5:
            sfac::Sf_Type5_P1(ipat, g, iph, nsym, nat, iat0, icent, r.hkl, r.q, ss, c);
            bk_store(ipat, g) = c;
            break;
        case 1:
        case -1:
            c = magnetic_part(ipat, last, g, iph, r.q, ss, true);
            bk_store(ipat, g) = c;
            break;
        case 6:
        case -6:
            sfac::Sf_Symmetry_Modes_Fast(ipat, last, g, iph, nsym, nat, iat0, icent, r.q, ss, c);
            break;
        case 10:
        case -10: {
            // Data of type 2 take the whole value from the flipping-ratio routine, with neither a
            // separate magnetic part nor an entry in BK.
            if (t::Itypdata[ps][ph] == 2) {
                lkrn_form_factors::Flipping_Ratio_Structure_Factor(ipat, g, iph, nsym, nat, iat0,
                                                                   icent, r.q, ss, c);
                break;
            }
            // A reflection that belongs to a propagation vector has no nuclear part here, so FF
            // and BK receive the same value.
            if (r.nvk > 0) {
                c = magnetic_part(ipat, last, g, iph, r.q, ss, true);
                bk_store(ipat, g) = c;
                break;
            }
            sfac::Sf_Nuclear_Fast(ipat, last, g, iph, nsym, nat, iat0, icent, r.q, ss, c);
            // The magnetic part joins a fundamental reflection only when the phase has magnetic
            // matrices and no propagation vector, or its time-reversal flag is set. A nuclear 120
            // and a magnetic 30 then give FF 150, while BK keeps the 30 alone.
            if ((t::Phase_Symmetry[ph].MagMat > 0 && t::Propagation_Vectors[ph].Nvk == 0) ||
                t::Time_Reversal_Flag[ph]) {
                const float m = magnetic_part(ipat, last, g, iph, r.q, ss, false);
                bk_store(ipat, g) = m;
                c += m;
            }
            break;
        }
        // A kind not listed above gets a structure factor of zero.
        default:
            c = 0;
            break;
        }
        ra.FF(gi, ps) = c;
    }

    const auto &cond = t::Search_Conditions;
    const bool chi2 = cond.SA_Chi2_Cost;
    const int iwg = t::Iwg[ps];
    const auto &W6 = ra.WGHT(ps).coefficients; // W(2..7)
    // The six stored coefficients are numbered from 2, so W(2) is element 0 and W(7) element 5; k
    // must stay within 2..7.
    auto W = [&](int k) { return W6[static_cast<std::size_t>(k - 2)]; };
    int points = 0;
    auto &pa = wa::Point_Arrays;
    auto put_point = [&](float x, float yo, float yc) {
        if (!plot)
            return;
        pa.TXV(static_cast<std::size_t>(points), ps) = x;
        pa.Y(static_cast<std::size_t>(points), ps) = yo;
        pa.YC(static_cast<std::size_t>(points), ps) = yc;
        ++points;
    };

    // Patterns with these Ipr values are scored on peak clusters and return from this block, so
    // the reflection loop further down serves only the others.
    if (t::Ipr[ps] == -1 || t::Ipr[ps] == -2) {
        auto &list = Peak_Clusters(ipat);
        // S refers to the table entry itself. Rescaling it therefore changes the phase's scale for
        // good, and later calls of cluster_sum use the new value.
        float &S = t::Phase_Param_Table.value(iph, Phase_Slot::Scale, ipat);
        auto cluster_sum = [&](const Peak_Cluster &q) {
            float s = 0;
            // The weights run against the positions: with m 3, position first takes weight 2 and
            // position first + 2 takes weight 0.
            for (int l = 0; l < q.m; ++l)
                s += q.weights[static_cast<std::size_t>(q.m - 1 - l)] * S *
                     ra.FF(ix(q.first + l), ps);
            return s;
        };
        // T is found with the present scale, so the ratio corrects that scale: an observed sum of
        // 900 against T = 600 multiplies S by 1.5. A zero T leaves S as it is.
        if (cond.Nscalef != 0) {
            float T = 0;
            for (const auto &q : list.clusters)
                T += cluster_sum(q);
            if (T != 0.0f)
                S *= list.sum_obs / T;
        }
        float sum = 0;
        for (auto &q : list.clusters) {
            // The calculated value is stored in the list, not just used for the sum, so the list
            // holds the profile of the latest trial.
            q.ycal = cluster_sum(q);
            if (chi2) {
                float s2 = q.sigma2;
                // P mixes the observed and calculated values: W(7) 0.25 with 100 observed and 200
                // calculated gives 175. Only weighting 3 uses it.
                const float P = W(7) * q.yobs + (1.0f - W(7)) * q.ycal;
                // Weighting 2 adds a variance of 4 percent of a squared mean: 90 observed and 105
                // calculated give a mean of 100 and add 400. Any Iwg other than 1, 2 or 3 keeps
                // the point's own variance.
                if (iwg == 1)
                    s2 = list.mean_variance;
                else if (iwg == 2)
                    s2 = q.sigma2 + 0.04f * std::pow((q.yobs + 2.0f * q.ycal) / 3.0f, 2.0f);
                else if (iwg == 3)
                    s2 = q.sigma2 + (W(2) * P) * (W(2) * P) + W(3) * P + W(5);
                sum += (q.yobs - q.ycal) * (q.yobs - q.ycal) / s2;
            } else {
                sum += std::abs(q.yobs - q.ycal);
            }
            put_point(q.position, q.yobs, q.ycal);
        }
        const int dof = static_cast<int>(list.clusters.size()) - t::Nre;
        if (chi2) {
            // Twelve clusters for 12 parameters leave nothing to divide by. The cost of 0 then
            // marks a failure and not a perfect fit, so a caller has to look at the error flag
            // first.
            if (dof <= 0) {
                set_cost_error(" => Chi-squared cost without degrees of freedom: " +
                               rt::int_text(static_cast<long long>(list.clusters.size())) +
                               " clusters for " + rt::int_text(t::Nre) + " parameters");
                cost = 0;
            } else {
                cost = sum / static_cast<float>(dof);
            }
        } else {
            cost = list.sum_obs != 0.0f ? 100.0f * sum / list.sum_obs : 0.0f;
        }
        if (plot)
            lkrn_run_dimensions::Run_Dimensions.NPTS[ps] = points;
        return points;
    }

    // The scales are brought to the observed sum before the residuals are taken. Unlike
    // Monte_Carlo_Score, this changes the scales in the parameter table.
    if (cond.Nscalef != 0) {
        float T = 0;
        for (int g = last; g >= first; --g) {
            const auto gi = ix(g);
            if (ra.ICOD(gi, ps) != 0)
                T += scale_value(ipat, iph, ra.ICOD(gi, ps)) * ra.CORR(gi, ps) * ra.FF(gi, ps);
        }
        if (T != 0.0f)
            multiply_scales(ipat, iph, sum_fobs / T);
    }
    float Fc = 0, sum = 0;
    for (int g = last; g >= first; --g) {
        const auto gi = ix(g);
        if (ra.ICOD(gi, ps) == 0)
            continue;
        Fc += scale_value(ipat, iph, ra.ICOD(gi, ps)) * ra.CORR(gi, ps) * ra.FF(gi, ps);
        const float Fo = ra.FOBS(gi, ps);
        // Leaving without clearing Fc is what carries the intensity on: a calculated 12 with a
        // negative Fo, then 20 with Fo 35, compares 35 with 32.
        if (Fo < 0.0f)
            continue;
        if (chi2) {
            const float sg = ra.SIGM(gi, ps);
            const float s = ra.REFS(gi, 3, ps);
            float s2 = sg * sg, lam = 1.0f;
            if (iwg == 1) {
                s2 = t::Mean_Variance[ps][ph];
            } else if (iwg == 2) {
                s2 = sg * sg + 0.04f * std::pow((Fo + 2.0f * Fc) / 3.0f, 2.0f);
            } else if (iwg == 3) {
                const float P = W(7) * Fo + (1.0f - W(7)) * Fc;
                s2 = sg * sg + (W(2) * P) * (W(2) * P) + W(3) * P + W(5) + W(6) * s;
                // A negative W(4) weakens the reflections at small s: with -10, lam is about 0.10
                // at s 0.1 and 0.92 at s 0.5. A positive one makes lam grow with s, and values
                // within 0.0001 of zero leave it at 1.
                if (W(4) < -0.0001f)
                    lam = 1.0f - std::exp(W(4) * s * s);
                else if (W(4) > 0.0001f)
                    lam = std::exp(W(4) * s * s);
            }
            sum += lam * (Fo - Fc) * (Fo - Fc) / s2;
        } else {
            sum += std::abs(Fo - Fc);
        }
        put_point(ra.REFS(gi, 3, ps), Fo, Fc);
        // Cleared only after an observation has been compared, so that the next group starts from
        // nothing.
        Fc = 0;
    }
    if (chi2) {
        // The degrees of freedom come from the phase's own counts, while the cluster branch uses
        // the parameters of the whole run: 100 observations and 20 parameters divide the sum by
        // 80.
        const int nobs = lkrn_integrated_tables::int_file(ipat, iph).All.Nobs;
        const int npar = lkrn_phase_setup_tables::Npar_Phase[ph];
        if (nobs - npar <= 0) {
            set_cost_error(" => Chi-squared cost without degrees of freedom: " +
                           rt::int_text(nobs) + " observations for " + rt::int_text(npar) +
                           " refined parameters of phase " + rt::int_text(iph));
            cost = 0;
        } else {
            cost = sum / static_cast<float>(nobs - npar);
        }
    } else {
        // The cost is a percentage of the observed sum; a zero sum gives 0 instead of a division
        // by zero.
        cost = sum_fobs != 0.0f ? 100.0f * sum / sum_fobs : 0.0f;
    }
    // The stored number of points is replaced only when points were written, so an ordinary trial
    // leaves the pattern's NPTS alone.
    if (plot)
        lkrn_run_dimensions::Run_Dimensions.NPTS[ps] = points;
    return points;
}

} // namespace lkrn_global_searches
