// The triclinic dichotomy over the six coefficients of Q = A h^2 + B k^2 + C l^2 + D hk + E kl
// + F hl: the level-1 grid with the relations of the configurations, the bounds that keep the
// metric positive, the level-1 lists with their cache, the deeper levels, the volume test of a
// domain and the trial cells.
#include "tools/trinac06/trinac06.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace lkrn_trinac {

namespace {

using i64 = std::int64_t;
// Slack for the bound tests, so that rounding does not drop an interval that starts right on a
// limit. It is meant for small coefficients: near 0.01 the float spacing is about 1e-9 and the
// shift counts, while near 1 it would be lost in the subtraction.
constexpr float eps8 = 1e-8f;

// Lowest and highest integer Q that the reflection can take anywhere in the domain. The squares
// are never negative, so A, B and C use their own bounds. A cross term with a negative index
// product swaps them: for hk = -1 and D in [2, 5] the lower sum gets -5 and the upper one -2.
void window(const Tric_Domain &d, Hkl t, i64 &lo, i64 &hi) {
    const i64 h = t.h, k = t.k, l = t.l, hk = h * k, kl = k * l, hl = h * l;
    lo = d.ilo[P_A] * h * h + d.ilo[P_B] * k * k + d.ilo[P_C] * l * l;
    hi = d.ihi[P_A] * h * h + d.ihi[P_B] * k * k + d.ihi[P_C] * l * l;
    lo += (hk >= 0 ? d.ilo[P_D] : d.ihi[P_D]) * hk + (kl >= 0 ? d.ilo[P_E] : d.ihi[P_E]) * kl +
          (hl >= 0 ? d.ilo[P_F] : d.ihi[P_F]) * hl;
    hi += (hk >= 0 ? d.ihi[P_D] : d.ilo[P_D]) * hk + (kl >= 0 ? d.ihi[P_E] : d.ilo[P_E]) * kl +
          (hl >= 0 ? d.ihi[P_F] : d.ilo[P_F]) * hl;
}

// What a relation or a loop bound asks of the walk.
enum class Go { On, Next, Rest, End };

// Walks the domains from level 1 to 7. It holds little of its own: domains, lists and counts live
// in the run, so a second Walker, as in Triclinic_Trial_Cells, continues from the same state. N
// counts all lines, and N0 the input lines at their head.
struct Walker {
    Trinac_Run &run;
    Triclinic_State &T;
    const float kappa = cross_limit();
    const int N, N0;

    explicit Walker(Trinac_Run &r) : run(r), T(r.tric), N(r.ol.n_lines), N0(r.in.n_input_lines) {}

    // Filters the lists of the level above into those of this level, so a reflection lost once is
    // not tried again below. It needs a level of at least 2 and lists above that belong to the
    // enclosing domain. On false the lists are only partly renewed and the count is not stored, so
    // the domain must be dropped.
    bool line_test(const Tric_Domain &d, int level) {
        Candidate_Lists &cl = run.cand;
        // The count starts from the losses of the level above. Lines already empty there are
        // skipped, not counted twice: with a limit of 3 and one earlier loss, the second new empty
        // line rejects the domain.
        int count = run.unindexed_count[level - 2];
        if (N < 1) {
            run.unindexed_count[level - 1] = count;
            return true;
        }
        for (int i = 1; i <= N; ++i) {
            int &out = cl.n(i, level);
            out = 0;
            const int in = cl.n(i, level - 1);
            if (in == 0)
                continue;
            const Hkl *src = cl.list(i, level - 1);
            const int obs = run.ol.q_obs_int[i - 1], tol = run.ol.q_tol_int[i - 1];
            for (int j = 0; j < in; ++j) {
                i64 lo = 0, hi = 0;
                window(d, src[j], lo, hi);
                if (window_test(lo, hi, obs, tol))
                    cl.append(i, level, src[j]);
            }
            if (out == 0 && ++count == run.in.unindexed_limit)
                return false;
        }
        run.unindexed_count[level - 1] = count;
        return true;
    }

    // Two neighbouring input lines that have the same reflection as their only candidate cannot
    // both be explained by it, so each such pair counts as one more unindexed line. The sum is
    // only compared with the limit; the stored count stays as line_test or first_lists left it.
    bool coincidence(int level) {
        Candidate_Lists &cl = run.cand;
        int c = 0;
        // The increment of c stands last in the condition, so it takes place only after the pair
        // has been found to coincide.
        for (int i = 1; i < N0; ++i)
            if (cl.n(i, level) == 1 && cl.n(i + 1, level) == 1 &&
                cl.list(i, level)[0] == cl.list(i + 1, level)[0] &&
                run.unindexed_count[level - 1] + ++c == run.in.unindexed_limit)
                return false;
        return true;
    }

    // Since hkl and its opposite have the same Q, only one half of index space is visited, without
    // (0,0,0): limits of 1 on each axis and a sum of 3 give 13 triples out of 27. With h1_l set
    // only those with h and l both non-zero remain, the ones whose Q depends on F; in the same
    // example there are 6.
    template <class F> void triples(const std::array<int, 3> &lim, int sum, bool h1_l, F f) {
        for (int h = 0; h <= lim[0]; ++h)
            for (int k = h == 0 ? 0 : -lim[1]; k <= lim[1]; ++k) {
                if (h + std::abs(k) > sum)
                    continue;
                for (int l = (h == 0 && k == 0) ? 1 : -lim[2]; l <= lim[2]; ++l) {
                    if (h + std::abs(k) + std::abs(l) > sum)
                        continue;
                    if (h1_l && (h < 1 || l == 0))
                        continue;
                    f(Hkl{h, k, l});
                }
            }
    }

    // Builds the level-1 lists. Along one F loop the coefficients A to E stay fixed, so
    // reflections with h*l = 0 keep their windows. The first call after cache_valid is cleared
    // tries all reflections and stores those; later calls start from the stored ones and try only
    // the reflections that depend on F.
    bool first_lists(const Tric_Domain &d) {
        Candidate_Lists &cl = run.cand;
        const int *obs = run.ol.q_obs_int.data(), *tol = run.ol.q_tol_int.data();
        const int n1 = T.pass_lines, n2 = T.second_pass_line, limit = run.in.unindexed_limit;
        const bool stale = !T.cache_valid;
        if (stale) {
            T.cache_valid = true;
            for (int i = 1; i <= N; ++i) {
                cl.n(i, 1) = 0;
                T.cache_count[i - 1] = 0;
            }
        } else {
            // Only the counts are restored here, so that new candidates are appended behind the
            // places of the cached ones. The entries themselves are copied in at the end, for
            // domains that pass.
            for (int i = 1; i <= N; ++i)
                cl.n(i, 1) = T.cache_count[i - 1];
        }
        auto add = [&](int i, Hkl t) {
            cl.append(i, 1, t);
            // Only candidates that do not depend on F may enter the cache; any other would be
            // wrong at the next F. When a list is full, a further candidate replaces the last
            // entry.
            if (stale && t.h * t.l == 0) {
                int &c = T.cache_count[i - 1];
                Hkl *list = &T.cache[std::size_t(i - 1) * Max_Candidates];
                if (c < Max_Candidates)
                    list[c++] = t;
                else
                    list[Max_Candidates - 1] = t;
            }
        };
        triples(run.index_first5, stale ? 6 : 9, !stale, [&](Hkl t) {
            i64 lo = 0, hi = 0;
            window(d, t, lo, hi);
            // The window lies wholly above the last line of this pass or wholly below the first,
            // so none of its lines can match.
            if (lo - tol[n1 - 1] > obs[n1 - 1] || hi + tol[0] < obs[0])
                return;
            for (int i = 1; i <= n1; ++i)
                if (window_test(lo, hi, obs[i - 1], tol[i - 1]))
                    add(i, t);
        });
        int &count = run.unindexed_count[0];
        count = 0;
        bool rejected = false;
        for (int i = 1; i <= n1 && !rejected; ++i)
            if (cl.n(i, 1) == 0 && ++count == limit)
                rejected = true;
        // A rejected domain may stop here only when the cache is already complete. On the call
        // that fills it the second pass must still run, or the later F values would start from
        // lists that lack candidates for the higher lines. The rejection then takes effect after
        // that pass.
        if (rejected && !stale)
            return false;
        triples(run.index_search, 9, !stale, [&](Hkl t) {
            i64 lo = 0, hi = 0;
            window(d, t, lo, hi);
            if (lo - tol[N0 - 1] > obs[N0 - 1])
                return;
            if (N0 < N && hi + tol[N - 1] < obs[N - 1])
                return;
            if (hi + tol[n2 - 1] >= obs[n2 - 1])
                for (int i = n2; i <= N0; ++i)
                    if (window_test(lo, hi, obs[i - 1], tol[i - 1]))
                        add(i, t);
            for (int i = N; i > N0; --i)
                if (window_test(lo, hi, obs[i - 1], tol[i - 1]))
                    add(i, t);
        });
        if (rejected)
            return false;
        // The count goes on from the first pass through the reference, so losses of both passes
        // add up against one limit.
        for (int i = n2; i <= N; ++i)
            if (cl.n(i, 1) == 0 && ++count == limit)
                return false;
        if (!stale)
            for (int i = 1; i <= N; ++i)
                std::copy(&T.cache[std::size_t(i - 1) * Max_Candidates],
                          &T.cache[std::size_t(i - 1) * Max_Candidates] + T.cache_count[i - 1],
                          cl.list(i, 1));
        return true;
    }

    // Tells whether the lower corner of the domain is within found_tol of a stored solution in all
    // six coefficients, which spares a walk around a cell already reported. Only the lo bounds are
    // read.
    bool found(const Tric_Domain &d) const {
        for (int t = 0; t < T.found_count; ++t) {
            bool same = true;
            for (int p = 0; p < 6 && same; ++p)
                same = std::fabs(d.lo[p] - T.found_param[t][p]) < T.found_tol[p];
            if (same)
                return true;
        }
        return false;
    }

    // Changes of an interval go through here because window() reads the integer bounds. images(p)
    // runs once both float bounds are in place; writing lo or hi alone would leave the two forms
    // apart.
    void set(Tric_Domain &d, int p, float lo, float hi) {
        d.lo[p] = lo;
        d.hi[p] = hi;
        d.images(p);
    }

    void clip(Tric_Domain &d, int p) {
        const float m = T.tmax[p];
        set(d, p, std::clamp(d.lo[p], -m, m), std::clamp(d.hi[p], -m, m));
    }

    // Smaller magnitude of the two ends, not of the interval: [-2, 5] gives 2, though it contains
    // 0.
    static float mabs(const Tric_Domain &d, int p) {
        return std::min(std::fabs(d.lo[p]), std::fabs(d.hi[p]));
    }

    // The relations tied to A (D from A, or B from A).
    Go after_a(Tric_Domain &d) {
        if (T.rel_da == 1) {
            set(d, P_D, d.lo[P_A] - T.ref_da - T.wid_d, d.hi[P_A] - T.ref_da + T.wid_d);
            // The lower end is saved before the clip changes it. D rises with A, so a failure with
            // D already at or above zero ends the walk, while a negative D may still come into
            // range at the next A.
            const float m = mabs(d, P_D), d_lo = d.lo[P_D];
            if (m <= T.tmax[P_D]) {
                clip(d, P_D);
                if (m * m < kappa * d.hi[P_A] * d.hi[P_B])
                    return Go::On;
            }
            return d_lo >= 0 ? Go::End : Go::Next;
        }
        if (T.rel_ba != 0) {
            // For ref_ba = 0.020, wid_b = 0.0005 and A in [0.012, 0.013], B becomes [0.0065,
            // 0.0085]. A lower end above the A interval waits for a larger A; once the upper end
            // is not positive, larger A values cannot help.
            const float b_lo = T.ref_ba - d.hi[P_A] - T.wid_b;
            if (b_lo <= T.tmax[P_B]) {
                const float b_hi = T.ref_ba - d.lo[P_A] + T.wid_b;
                if (b_lo <= d.hi[P_A]) {
                    if (b_hi <= 0)
                        return Go::End;
                    set(d, P_B, b_lo <= 0 ? T.tmin[P_B] : b_lo, b_hi);
                    const float x = d.lo[P_D] - eps8;
                    if (x * x < kappa * d.hi[P_A] * d.hi[P_B])
                        return Go::On;
                }
            }
            return Go::Next;
        }
        return Go::On;
    }

    // The relations tied to B (D from B, or D from A and B).
    Go after_b(Tric_Domain &d) {
        auto clip_accept = [&](float m) {
            if (m <= T.tmax[P_D]) {
                clip(d, P_D);
                if (m * m < kappa * d.hi[P_A] * d.hi[P_B])
                    return Go::On;
            }
            return Go::Next;
        };
        if (T.rel_db == 1) {
            set(d, P_D, d.lo[P_B] - T.wid_d - T.ref_db, d.hi[P_B] + T.wid_d - T.ref_db);
            const float m = mabs(d, P_D);
            if (d.lo[P_D] >= 0 && (m > T.tmax[P_D] || m * m >= kappa * d.hi[P_A] * d.hi[P_B]))
                return Go::End;
            return clip_accept(m);
        }
        if (T.rel_dab != 0) {
            set(d, P_D, T.ref_dab - d.hi[P_A] - d.hi[P_B] - T.wid_d,
                T.ref_dab - d.lo[P_A] - d.lo[P_B] + T.wid_d);
            const float m = mabs(d, P_D);
            const bool positive = d.hi[P_D] > 0;
            if ((m <= T.tmax[P_D] || positive) &&
                (m * m < kappa * d.hi[P_A] * d.hi[P_B] || positive))
                return clip_accept(m);
            return Go::Rest;
        }
        return Go::On;
    }

    // E from B and C; a failure gives up the remaining C values (Rest) or this one (Next).
    Go after_c(Tric_Domain &d, bool deep) {
        if (T.rel_ebc == 0)
            return Go::On;
        set(d, P_E, d.lo[P_B] + d.lo[P_C] - T.ref_ebc - T.wid_e,
            d.hi[P_B] + d.hi[P_C] - T.ref_ebc + T.wid_e);
        // The sign decision uses the end before the clip. A negative E is allowed up to 4BC, the
        // limit at which the B-C part of the metric stops being positive; a positive one only up
        // to the tighter kappa.
        const float e_lo = d.lo[P_E];
        if (mabs(d, P_E) <= T.tmax[P_E]) {
            clip(d, P_E);
            const float m = mabs(d, P_E);
            const float f = e_lo >= 0 ? kappa : 4.0f;
            if (m * m < f * d.hi[P_B] * d.hi[P_C])
                return Go::On;
        }
        return (deep ? e_lo > 0 : e_lo >= 0) ? Go::Rest : Go::Next;
    }

    // The F range test of level 1: Next rejects the domain, Rest ends the F loop.
    Go f_range(const Tric_Domain &d, float dmin, float dmax) const {
        const float Al = d.lo[P_A], Ah = d.hi[P_A], Bl = d.lo[P_B], Bh = d.hi[P_B];
        const float Cl = d.lo[P_C], Ch = d.hi[P_C], Dl = d.lo[P_D], Dh = d.hi[P_D];
        const float El = d.lo[P_E], Eh = d.hi[P_E], Fl = d.lo[P_F], Fh = d.hi[P_F];
        if (Fh * Fh >= 4 * Al * Cl || dmax * dmax > 4 * Al * Bl) {
            const float S = std::sqrt(16 * Ah * Ah * Bh * Ch + (Fh * dmax) * (Fh * dmax) -
                                      4 * Al * (Cl * dmin * dmin + Bl * Fl * Fl));
            // The upper end of E is below the lower root. If the argument of the root is negative,
            // S is NaN, both comparisons are false and the domain is kept.
            if (2 * Ah * Eh - Fl * Dl + S < 0)
                return Go::Next;
            if (Dh * Fh + S - 2 * Al * El < 0)
                return Go::Rest;
            return Go::On;
        }
        // The same discriminant with the upper ends of A, B and C, used when the D and F limits of
        // the A-B and A-C parts are not reached.
        const float S1 = std::sqrt(Ah * (Ch * (16 * Ah * Bh - 4 * dmin * dmin) - 4 * Bh * Fl * Fl) +
                                   (Fl * dmax) * (Fl * dmax));
        if (2 * Ah * Eh - eps8 - Fl * Dl + S1 < 0)
            return Go::Next;
        const float r = std::sqrt(Bh / Ch);
        float X = 0;
        // E can reach its extreme 2 sqrt(BC) only where D = F sqrt(B/C). When the D and F
        // intervals allow that ratio, this extreme replaces the root; otherwise the largest of the
        // corner estimates is taken.
        if (Dl <= r * Fh && r * Fl <= Dh) {
            X = (4 * std::sqrt(Bh * Ch) - 2 * El) * Ah;
        } else {
            const float Tt = 16 * Ah * Ah * Bh * Ch;
            const float S2 = 4 * Ah * Ch < Fh * Fh
                                 ? 0.0f
                                 : std::sqrt(Tt + (Fh * dmax) * (Fh * dmax) -
                                             4 * Ah * (Ch * dmin * dmin + Bh * Fh * Fh));
            const float S3 = std::sqrt(Tt + (Fl * dmax) * (Fl * dmax) -
                                       4 * Ah * (Ch * dmin * dmin + Bh * Fl * Fl));
            const float G = dmax * dmax > 4 * Ah * Bh ? S3 : 0.0f;
            const float P = Fh * dmax - 2 * Al * El, Pp = Fl * dmax - 2 * Al * El;
            // X estimates how far the upper root stands above the lower end of E, scaled by 2A; a
            // negative value leaves no room for a positive metric.
            X = std::max(std::max(S3 + Pp, S2 + P), std::max(Pp + G, P + (S2 * G != 0 ? S2 : 0)));
        }
        return X - eps8 >= 0 ? Go::On : Go::Next;
    }

    // A domain of level L that has its six intervals: the tests, then deeper or the trial.
    void keep(Tric_Domain &d, int level) {
        // The mask lets the progress call through once in 1024 domains, counted over all levels
        // together.
        if ((++T.progress_calls & 0x3ffu) == 0)
            Triclinic_Progress(run);
        Check_Domain_Volume(run, d.lo, d.hi);
        if (T.volume_verdict != 0)
            return;
        if (level == 1 ? !first_lists(d) : !line_test(d, level))
            return;
        if (!coincidence(level))
            return;
        ++T.level_counts[level - 1];
        if (level < 7)
            deeper(level + 1);
        else
            Triclinic_Trial_Cells(run);
    }

    // Levels 2 to 7 below the current domain of level L - 1; false when the parent is given up.
    bool deeper(int level) {
        const Tric_Domain &parent = T.dom[level - 2];
        Tric_Domain &d = T.dom[level - 1];
        // The relation tests look at B and D before their own loops have set them, so scanned and
        // related parameters start from the parent intervals, not from what an earlier domain left
        // in this level.
        for (int p = 0; p < 6; ++p)
            if (T.scan[p] || (p == P_D && (T.rel_da || T.rel_db || T.rel_dab)) ||
                (p == P_B && T.rel_ba) || (p == P_E && T.rel_ebc))
                set(d, p, parent.lo[p], parent.hi[p]);
        auto halves = [&](int p) { return T.scan[p] ? 2 : 1; };
        auto half = [&](int p, int v) {
            if (T.scan[p]) {
                // A scanned parameter gives two pieces of one step of this level: with the parent
                // at 0.0100 and a step of 0.0002 they are [0.0100, 0.0102] and [0.0102, 0.0104].
                // Other parameters pass the loop once and keep the interval they have.
                const float lo = parent.lo[p] + static_cast<float>(v) * T.step[p][level - 1];
                set(d, p, lo, lo + T.step[p][level - 1]);
            }
        };
        for (int va = 0; va < halves(P_A); ++va) {
            half(P_A, va);
            const Go ga = after_a(d);
            if (ga == Go::End)
                return false;
            if (ga == Go::Next)
                continue;
            for (int vb = 0; vb < halves(P_B); ++vb) {
                half(P_B, vb);
                const Go gb = after_b(d);
                if (gb == Go::End)
                    return false;
                if (gb == Go::Next)
                    continue;
                if (gb == Go::Rest)
                    break;
                for (int vc = 0; vc < halves(P_C); ++vc) {
                    half(P_C, vc);
                    const Go gc = after_c(d, true);
                    if (gc == Go::Rest)
                        break;
                    if (gc == Go::Next)
                        continue;
                    for (int vd = 0; vd < halves(P_D); ++vd) {
                        half(P_D, vd);
                        const float x = d.lo[P_D] - eps8;
                        if (T.scan[P_D] && x * x > kappa * d.hi[P_A] * d.hi[P_B])
                            break;
                        for (int ve = 0; ve < halves(P_E); ++ve) {
                            half(P_E, ve);
                            if (T.scan[P_E]) {
                                // E runs upward through both signs. On the positive side a value
                                // past the limit ends the loop, but on the negative side the next
                                // piece is nearer to zero and may still fit, so it only passes on.
                                if (d.lo[P_E] >= 0) {
                                    if (d.lo[P_E] - eps8 > std::sqrt(kappa * d.hi[P_B] * d.hi[P_C]))
                                        break;
                                } else if (std::fabs(d.hi[P_E] - eps8) >
                                           std::sqrt(4 * d.hi[P_B] * d.hi[P_C])) {
                                    continue;
                                }
                            }
                            for (int vf = 0; vf < 2; ++vf) {
                                const float lo = parent.lo[P_F] +
                                                 static_cast<float>(vf) * T.step[P_F][level - 1];
                                // Only the lower end is written at first because found() needs no
                                // more; the full interval and its integer bounds follow when the
                                // domain is not known yet.
                                d.lo[P_F] = lo;
                                if (found(d))
                                    continue;
                                set(d, P_F, lo, lo + T.step[P_F][level - 1]);
                                const float y = lo - eps8;
                                if (y * y > kappa * d.hi[P_A] * d.hi[P_C])
                                    break;
                                keep(d, level);
                            }
                        }
                    }
                }
            }
        }
        return true;
    }

    // The grid covers the whole range of each scanned parameter, and every domain kept is followed
    // down to level 7 before the next one is made, so an accepted cell can narrow the volume test
    // for the rest of the grid.
    void level1() {
        std::array<int, 6> n{};
        for (int p = 0; p < 6; ++p) {
            // The division is cut to a whole number and the loops include it: a range of 0.0011
            // with a step of 0.0004 gives 2 and so three cells, from 0, 0.0004 and 0.0008 above
            // tmin. A negative number for any parameter means an empty range and ends the walk.
            n[p] = static_cast<int>((T.tmax[p] - T.tmin[p]) / T.step[p][0]);
            if (n[p] < 0)
                return;
        }
        Tric_Domain &d = T.dom[0];
        const float s[6] = {T.step[0][0], T.step[1][0], T.step[2][0],
                            T.step[3][0], T.step[4][0], T.step[5][0]};
        auto grid = [&](int p, int v) {
            if (T.scan[p])
                set(d, p, T.tmin[p] + static_cast<float>(v) * s[p],
                    T.tmin[p] + static_cast<float>(v) * s[p] + s[p]);
        };
        // after_a reads the B and D intervals before their loops begin, so each scanned parameter
        // needs a first cell here.
        for (int p = 0; p < 6; ++p)
            if (T.scan[p])
                grid(p, 0);
        for (int va = 0; va <= (T.scan[P_A] ? n[P_A] : 0); ++va) {
            grid(P_A, va);
            const Go ga = after_a(d);
            if (ga == Go::End)
                return;
            if (ga == Go::Next)
                continue;
            for (int vb = 0; vb <= (T.scan[P_B] ? n[P_B] : 0); ++vb) {
                grid(P_B, vb);
                const Go gb = after_b(d);
                if (gb == Go::End)
                    return;
                if (gb == Go::Next)
                    continue;
                if (gb == Go::Rest)
                    break;
                for (int vc = 0; vc <= (T.scan[P_C] ? n[P_C] : 0); ++vc) {
                    grid(P_C, vc);
                    if (T.scan[P_C] && d.lo[P_C] > T.tmax[P_C] + eps8)
                        break;
                    const Go gc = after_c(d, false);
                    if (gc == Go::Rest)
                        break;
                    if (gc == Go::Next)
                        continue;
                    for (int vd = 0; vd <= (T.scan[P_D] ? n[P_D] : 0); ++vd) {
                        grid(P_D, vd);
                        if (T.scan[P_D]) {
                            const float x = d.lo[P_D] - eps8;
                            if (d.lo[P_D] > T.tmax[P_D] + eps8 ||
                                x * x > kappa * d.hi[P_A] * d.hi[P_B])
                                break;
                        }
                        // The E loop goes n steps below tmin as well as above it, which covers
                        // both signs when tmin is zero. A, B, C, D and F start at tmin.
                        const int e0 = T.scan[P_E] ? -n[P_E] : 0, e1 = T.scan[P_E] ? n[P_E] : 0;
                        for (int ve = e0; ve <= e1; ++ve) {
                            grid(P_E, ve);
                            if (T.scan[P_E]) {
                                if (d.lo[P_E] >= 0) {
                                    if (d.lo[P_E] > T.tmax[P_E] + eps8 ||
                                        d.lo[P_E] - eps8 > std::sqrt(kappa * d.hi[P_B] * d.hi[P_C]))
                                        break;
                                } else {
                                    // For a negative cell the upper end is the one nearest to
                                    // zero; when even that is past a limit, the whole cell is.
                                    const float x = std::fabs(d.hi[P_E] - eps8);
                                    if (x > T.tmax[P_E] || x > std::sqrt(4 * d.hi[P_B] * d.hi[P_C]))
                                        continue;
                                }
                            }
                            // A new set of A to E makes the cached reflections invalid. This must
                            // happen before the F loop and only there: clearing it for each F
                            // would give up the reuse, and not clearing it would carry candidates
                            // of another domain.
                            T.cache_valid = false;
                            // D does not change along the F loop, so its extreme magnitudes for
                            // f_range are taken once.
                            const float dmin = mabs(d, P_D);
                            const float dmax = std::max(std::fabs(d.lo[P_D]), std::fabs(d.hi[P_D]));
                            for (int vf = 0; vf <= n[P_F]; ++vf) {
                                const float lo = T.tmin[P_F] + static_cast<float>(vf) * s[P_F];
                                const float y = lo - eps8;
                                if (lo > T.tmax[P_F] - eps8 ||
                                    y * y > kappa * d.hi[P_A] * d.hi[P_C])
                                    break;
                                set(d, P_F, lo, lo + s[P_F]);
                                // The positivity test comes before the search in the found list
                                // and before keep(), because its Rest can end the F loop at once.
                                const Go gf = f_range(d, dmin, dmax);
                                if (gf == Go::Rest)
                                    break;
                                if (gf == Go::Next || found(d))
                                    continue;
                                keep(d, 1);
                            }
                        }
                    }
                }
            }
        }
    }
};

} // namespace

// Factor of the tests x^2 < kappa A B on the cross terms, given as a bit pattern so that no
// decimal conversion can shift it. It reads as about 1.983, tighter than the 4 at which a pair of
// axes loses its positive metric.
float cross_limit() {
    return std::bit_cast<float>(0x3FFDD1A8u);
}

// Rounding can push a cosine slightly beyond 1 or -1, where acos gives NaN, so values within 1e-4
// of either end are snapped to it. The price is that an angle below about 0.8 degrees comes out as
// 0. A value further outside still gives NaN.
float Safe_Acos(float x) {
    if (std::fabs(-1 - x) < 1e-4f)
        return pi_value;
    if (std::fabs(1 - x) < 1e-4f)
        return 0;
    return std::acos(x);
}

// Bounds 1/V^2 = (4ABC + DEF - A E^2 - B F^2 - C D^2)/4 over the domain by U above and L below,
// then compares 1/U and 1/L with the squared volume limits. With A = B = C = 0.01 and no cross
// terms it is 1e-6, so V = 1000; with E = 0.01 it drops to 7.5e-7 and V is about 1155.
void Check_Domain_Volume(Trinac_Run &run, const std::array<float, 6> &lo,
                         const std::array<float, 6> &hi) {
    Triclinic_State &T = run.tric;
    const float Al = lo[P_A], Bl = lo[P_B], Cl = lo[P_C], Dl = lo[P_D], El = lo[P_E], Fl = lo[P_F];
    const float Ah = hi[P_A], Bh = hi[P_B], Ch = hi[P_C], Dh = hi[P_D], Eh = hi[P_E], Fh = hi[P_F];
    const float emin = std::min(std::fabs(El), std::fabs(Eh));
    const float emax = std::max(std::fabs(El), std::fabs(Eh));
    float U = 0, L = 0;
    // The domain counts as refused until the last test, so the early returns for U <= 0, where no
    // point has a positive metric, need no verdict of their own.
    T.volume_verdict = -1;
    // Where some cross term can reach its limit, the determinant need not rise with A, B and C.
    // Each term is then bounded on its own, which gives a wider but still simple estimate. E may
    // be negative, so its magnitudes stand in for its ends.
    if (Fh * Fh >= 4 * Al * Cl || Dh * Dh >= 4 * Al * Bl || emax * emax >= 4 * Bl * Cl) {
        U = (4 * Ah * Bh * Ch + emax * Dh * Fh - Al * emin * emin - Bl * Fl * Fl - Cl * Dl * Dl) /
            4;
        if (U <= 0)
            return;
        L = (4 * Al * Bl * Cl + emin * Dl * Fl - Ah * emax * emax - Bh * Fh * Fh - Ch * Dh * Dh) /
            4;
    } else {
        const float Ds[2] = {Dl, Dh}, Es[2] = {El, Eh}, Fs[2] = {Fl, Fh};
        auto corner = [](float a, float b, float c, float d, float e, float f) {
            return ((d * f - a * e) * e + b * (4 * a * c - f * f) - c * d * d) / 4;
        };
        // All pairs of axes stay positive here, so the determinant rises with A, B and C: their
        // upper ends serve U and their lower ends L. In each cross term it is a downward parabola,
        // so the minimum lies at a corner, while the maximum may also lie between two ends.
        U = -1e30f;
        for (float d : Ds)
            for (float e : Es)
                for (float f : Fs)
                    U = std::max(U, corner(Ah, Bh, Ch, d, e, f));
        for (float e : Es)
            for (float f : Fs) {
                // The derivative by D vanishes at D = EF/2C. If that point is inside the D
                // interval, its value joins the search for the maximum; the next two loops do the
                // same for E and F.
                const float ds = e * f / (2 * Ch);
                U = std::max(U, Dl <= ds && ds <= Dh ? ((4 * Bh * Ch - e * e) * Ah - Bh * f * f +
                                                        e * e * f * f / (4 * Ch)) /
                                                           4
                                                     : 0.0f);
            }
        for (float d : Ds)
            for (float f : Fs) {
                const float es = d * f / (2 * Ah);
                U = std::max(U, El <= es && es <= Eh ? ((4 * Ah * Ch - f * f) * Bh - Ch * d * d +
                                                        d * d * f * f / (4 * Ah)) /
                                                           4
                                                     : 0.0f);
            }
        for (float e : Es)
            for (float d : Ds) {
                const float fs = d * e / (2 * Bh);
                U = std::max(U, Fl <= fs && fs <= Fh ? ((4 * Bh * Ch - e * e) * Ah - Ch * d * d +
                                                        d * d * e * e / (4 * Bh)) /
                                                           4
                                                     : 0.0f);
            }
        if (U <= 0)
            return;
        L = 1e30f;
        for (float d : Ds)
            for (float e : Es)
                for (float f : Fs)
                    L = std::min(L, corner(Al, Bl, Cl, d, e, f));
    }
    // The floor only keeps 1/L finite: a larger one (1e-7) would cap the largest volume of
    // every domain at 1/sqrt(1e-7) = 3162 A**3 and leave each shell above it without a cell.
    L = std::max(L, std::numeric_limits<float>::min());
    // The smallest possible V^2 must not exceed the upper shell limit in volume_sq[0], and the
    // largest must reach the lower one in volume_sq[1]. The third test keeps domains up to 2 per
    // cent in volume above the ceiling held as a square in volume_sq[2].
    if (1 / U <= T.volume_sq[0] && T.volume_sq[1] <= 1 / L &&
        std::sqrt(1 / U) <= 1.02f * std::sqrt(T.volume_sq[2]))
        T.volume_verdict = 0;
}

// Walks one configuration, whose ranges, steps and relations must already stand in run.tric. The
// run count and the D range are recorded first, so they are there even when an empty range stops
// the walk at once.
void Triclinic_Dichotomy(Trinac_Run &run) {
    ++run.tric.runs;
    run.tric.run_d.push_back({run.tric.tmin[P_D], run.tric.tmax[P_D]});
    Walker w(run);
    w.level1();
}

namespace {

// One trial cell at the centre c of a domain; false when the cell is not reviewed.
void trial_cell(Trinac_Run &run, const std::array<float, 6> &c) {
    Triclinic_State &T = run.tric;
    const float A = c[P_A], B = c[P_B], C = c[P_C], D = c[P_D], E = c[P_E], F = c[P_F];
    // v2 is four times the determinant, so half its root is the reciprocal volume vs. For A = B =
    // C = 0.01 without cross terms, v2 = 4e-6, vs = 0.001, V = 1000 and each edge is 0.01/0.001 =
    // 10.
    const float v2 = (4 * B * C - E * E) * A + (E * F - C * D) * D - B * F * F;
    const float sa2 = 1 - E * E / (4 * B * C), sb2 = 1 - F * F / (4 * A * C),
                sg2 = 1 - D * D / (4 * A * B);
    // A centre whose metric is not positive definite has no cell.
    if (!(v2 > 0 && sa2 > 0 && sb2 > 0 && sg2 > 0))
        return;
    const float vs = 0.5f * std::sqrt(v2), V = 1 / vs;
    const float sa = std::sqrt(sa2), sb = std::sqrt(sb2), sg = std::sqrt(sg2);
    const float a = std::sqrt(B * C) * sa / vs, b = std::sqrt(A * C) * sb / vs,
                cc = std::sqrt(A * B) * sg / vs;
    // Direct angles from the reciprocal ones: cos alpha = (cos beta* cos gamma* - cos alpha*)/(sin
    // beta* sin gamma*), with cos alpha* = E/(2 sqrt(BC)) and the other two alike. The sines are
    // not zero after the test above.
    const float ca = (D * F / (4 * A) - E / 2) / (std::sqrt(B * C) * sb * sg);
    const float cb = (D * E / (4 * B) - F / 2) / (std::sqrt(A * C) * sa * sg);
    const float cg = (E * F / (4 * C) - D / 2) / (std::sqrt(A * B) * sa * sb);
    const std::array<float, 6> cell{a,
                                    b,
                                    cc,
                                    Safe_Acos(ca) * rad_to_deg,
                                    Safe_Acos(cb) * rad_to_deg,
                                    Safe_Acos(cg) * rad_to_deg};
    const int count0 = T.found_count, cand0 = T.candidates;
    // With no candidate in hand slot 1 is used again, whatever it holds; otherwise the cell goes
    // behind the last one. The old counts are kept so that a duplicate can be undone.
    const int slot = T.candidates == 0 ? 1 : T.found_count + 1;
    ++T.candidates;
    T.found_count = slot;
    if (static_cast<int>(T.found_param.size()) < slot) {
        T.found_param.resize(slot);
        T.found_cell.resize(slot);
    }
    T.found_param[slot - 1] = c;
    run.trial_cell = {A, B, C};
    run.trial_cross_terms = {D, E, F};
    run.trial_tric_cell = cell;
    for (int t = 0; slot != 1 && t < slot - 1; ++t) {
        const auto &o = T.found_cell[t];
        // The same cell as an earlier one when all edges agree within 0.1 and each angle within
        // 0.5 degrees, either directly or through its supplement: 88.2 matches 91.9 because 180 -
        // 88.2 = 91.8. The edges are compared in order, so another order of axes counts as a new
        // cell.
        bool same =
            std::fabs(a - o[0]) < 0.1f && std::fabs(b - o[1]) < 0.1f && std::fabs(cc - o[2]) < 0.1f;
        for (int i = 3; i < 6 && same; ++i)
            same = std::fabs(cell[i] - o[i]) < 0.5f || std::fabs((180 - cell[i]) - o[i]) < 0.5f;
        if (same) {
            T.found_count = count0;
            T.candidates = cand0;
            return;
        }
    }
    T.found_cell[slot - 1] = cell;
    Review_Solution(run, 6, 6, V);
    if (run.review_verdict == review_rejected) {
        --T.candidates;
        // Slot 1 stays counted after a rejection, so its coefficients are set to 1000, far from
        // any domain, and found() does not match it. In other slots lowering the count is enough.
        if (T.found_count == 1)
            T.found_param[0].fill(1000.0f);
        else
            --T.found_count;
        return;
    }
    // The coefficients and the cell are taken back from the run, not from c, so that the stored
    // solution is the trial as the review left it.
    T.found_param[T.found_count - 1] = {run.trial_cell[0],        run.trial_cell[1],
                                        run.trial_cell[2],        run.trial_cross_terms[0],
                                        run.trial_cross_terms[1], run.trial_cross_terms[2]};
    T.found_cell[T.found_count - 1] = run.trial_tric_cell;
    T.found_flag = true;
    // When not all volumes are wanted, the ceiling tightens after an accepted cell and never
    // loosens here, which lets Check_Domain_Volume drop larger domains from then on.
    if (run.in.search_all_volumes == 0)
        T.volume_sq[2] = std::min(T.volume_sq[2], run.volume_ceiling * run.volume_ceiling);
    listing_separator(run);
}

} // namespace

// Turns the level-7 domain in dom[6] into trial cells. Scanned parameters are one step wide there,
// but those set by a relation can be wider by their tolerance, and the centre alone would then
// stand for too large a domain. Such a domain is cut once more and its pieces are filtered as
// level 8.
void Triclinic_Trial_Cells(Trinac_Run &run) {
    Triclinic_State &T = run.tric;
    const Tric_Domain &d7 = T.dom[6];
    std::array<int, 6> n{};
    bool any = false;
    for (int p = 0; p < 6; ++p) {
        const float w = d7.hi[p] - d7.lo[p], s = T.step[p][6];
        n[p] = w <= s ? 0 : static_cast<int>(std::lround(w / s));
        any = any || n[p] != 0;
    }
    if (!any) {
        // Marks which lists belong to the trial cell: those of level 7 when its centre is used
        // directly, those of level 8 when the domain is cut.
        run.use_level7_lists = true;
        std::array<float, 6> c{};
        for (int p = 0; p < 6; ++p)
            c[p] = (d7.lo[p] + d7.hi[p]) * 0.5f;
        trial_cell(run, c);
        return;
    }
    run.use_level7_lists = false;
    std::array<int, 6> cuts{};
    for (int p = 0; p < 6; ++p) {
        const float w = d7.hi[p] - d7.lo[p], s = T.step[p][6];
        // -1 leaves the interval whole; otherwise the loop below includes the last number, so
        // there is one piece more than the rounded ratio. A width of 2.2 steps gives 2 and thus
        // three pieces, which cover it even though the ratio was rounded down.
        cuts[p] = T.keep[p] != 1 && w >= s ? static_cast<int>(std::lround(w / s)) : -1;
    }
    Walker w(run);
    Tric_Domain &f = T.fine;
    std::array<int, 6> v{};
    // Nested loops A (outermost) to F over the cuts of each parameter.
    std::function<void(int)> loop = [&](int p) {
        if (p == 6) {
            // The pieces are filtered from the level-7 lists, which must still be those of dom[6]
            // for every piece. Only level 8 is rewritten from one piece to the next.
            if (!w.line_test(f, 8) || run.unindexed_count[7] >= run.in.unindexed_limit)
                return;
            if (!w.coincidence(8))
                return;
            ++T.level_counts[7];
            std::array<float, 6> c{};
            for (int q = 0; q < 6; ++q)
                c[q] = (f.lo[q] + f.hi[q]) * 0.5f;
            trial_cell(run, c);
            return;
        }
        if (cuts[p] < 0) {
            w.set(f, p, d7.lo[p], d7.hi[p]);
            loop(p + 1);
            return;
        }
        const float s = T.step[p][6];
        for (v[p] = 0; v[p] <= cuts[p]; ++v[p]) {
            const float lo = d7.lo[p] + static_cast<float>(v[p]) * s;
            // The piece is set in the separate domain T.fine, so dom[6] stays unchanged as the
            // source of the bounds for all the nested loops.
            w.set(f, p, lo, lo + s);
            loop(p + 1);
        }
    };
    loop(0);
}

} // namespace lkrn_trinac
