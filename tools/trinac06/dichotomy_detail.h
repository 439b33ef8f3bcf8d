// Private to tools/trinac06/: the shared pieces of the searches whose Q is a sum of terms
// c_t*M_t(hkl)/e_t^2 over free edges e_t (cubic, tetragonal, hexagonal, orthorhombic): the
// level-1 line tests, the filtering of a parent's lists into a sub-domain's, and the
// depth-first halving down to level 7 with its trial cells.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tools/trinac06/trinac06.h"

namespace lkrn_trinac::detail {

// Level-1 candidate lists of one domain, served in two passes (lines 1-5, then 6..N).
struct First_Lists {
    Trinac_Run &run;
    int n, n0;
    const int *obs, *tol;

    explicit First_Lists(Trinac_Run &r)
        : run(r), n(r.ol.n_lines), n0(r.in.n_input_lines), obs(r.ol.q_obs_int.data()),
          tol(r.ol.q_tol_int.data()) {}

    void clear() {
        run.unindexed_count[0] = 0;
        for (int i = 1; i <= n; ++i)
            run.cand.n(i, 1) = 0;
    }
    // Pass A: the l loop ends when this holds.
    bool stop_a(std::int64_t q_low) const { return q_low - tol[4] > obs[4]; }
    bool stop_b(std::int64_t q_low) const { return q_low - tol[n0 - 1] > obs[n0 - 1]; }
    void test_a(Hkl t, std::int64_t q_low, std::int64_t q_high) {
        if (q_high + tol[0] < obs[0])
            return;
        for (int i = 0; i < 5; ++i)
            if (window_test(q_low, q_high, obs[i], tol[i]))
                run.cand.append(i + 1, 1, t);
    }
    bool pass_b_needed() const { return n >= 6; }
    void test_b(Hkl t, std::int64_t q_low, std::int64_t q_high) {
        if (n > n0 && q_high + tol[n - 1] < obs[n - 1])
            return;
        if (n0 >= 6 && q_high + tol[5] >= obs[5])
            for (int i = 5; i < n0; ++i)
                if (window_test(q_low, q_high, obs[i], tol[i]))
                    run.cand.append(i + 1, 1, t);
        for (int i = n - 1; i >= n0 && i >= 5; --i)
            if (window_test(q_low, q_high, obs[i], tol[i]))
                run.cand.append(i + 1, 1, t);
    }
    // Counts the empty lists of lines from..to into unindexed_count(1); false as soon as the
    // count reaches the limit.
    bool count(int from, int to) {
        int &c = run.unindexed_count[0];
        for (int i = from; i <= to; ++i)
            if (run.cand.n(i, 1) == 0 && ++c == run.in.unindexed_limit)
                return false;
        return true;
    }
};

// The largest index along an edge of at most e_hi that a line can need. The line's tolerance
// counts: a 400 whose error puts its d above e_hi/4 is still a 400 of the cells the window
// admits.
inline int index_limit(const Observed_Lines &ol, float e_hi, int line) {
    const float q = std::max(ol.q_obs[line - 1] + ol.q_tol[line - 1], 0.0f);
    return static_cast<int>(e_hi * std::sqrt(q));
}

// The index limits of one axis from the upper end of its edge.
inline void set_index_limits(Trinac_Run &run, int axis, float e_hi) {
    const Observed_Lines &ol = run.ol;
    run.index_first5[axis] = index_limit(ol, e_hi, 5);
    run.index_search[axis] = index_limit(ol, e_hi, run.in.n_input_lines);
    run.index_max_all[axis] = ol.n_read_lines > ol.n_lines ? index_limit(ol, e_hi, ol.n_read_lines)
                                                           : run.index_search[axis];
}

inline std::int64_t q_coefficient(float c, float e) {
    return static_cast<std::int64_t>(c / (e * e));
}

// Sys: M edges; c(t) the term constants; forms(hkl, M[]) the whole-number forms; slot(t) the
// trial_cell entry of edge t; volume(e[]); upper_bound(run, level); system and np.
template <class Sys> struct Dichotomy {
    Trinac_Run &run;
    static constexpr int m = Sys::m;

    // Filters block L-1 into block L with the sub-domain's coefficients.
    bool filter(int level, const std::int64_t *qa, const std::int64_t *qb) {
        Candidate_Lists &cl = run.cand;
        const int n = run.ol.n_lines;
        int count = run.unindexed_count[level - 2];
        for (int i = 1; i <= n; ++i) {
            int &out = cl.n(i, level);
            out = 0;
            const int in = cl.n(i, level - 1);
            if (in == 0)
                continue;
            const Hkl *src = cl.list(i, level - 1);
            const int obs = run.ol.q_obs_int[i - 1], tol = run.ol.q_tol_int[i - 1];
            for (int j = 0; j < in; ++j) {
                std::int64_t f[3];
                Sys::forms(src[j], f);
                std::int64_t lo = 0, hi = 0;
                for (int t = 0; t < m; ++t) {
                    lo += qb[t] * f[t];
                    hi += qa[t] * f[t];
                }
                if (window_test(lo, hi, obs, tol))
                    cl.append(i, level, src[j]);
            }
            if (out == 0 && ++count == run.in.unindexed_limit)
                return false;
        }
        run.unindexed_count[level - 1] = count;
        return true;
    }

    // The sub-domains of level L of a kept domain whose edges start at p.
    void split(int level, const float *p) {
        const float s = run.length_step[level - 1];
        for (int combo = 0; combo < (1 << m); ++combo) {
            float e[3], e_hi[3];
            bool excluded = true;
            for (int t = 0; t < m; ++t) {
                const int half = (combo >> (m - 1 - t)) & 1;
                e[t] = half ? p[t] + s : p[t];
                e_hi[t] = e[t] + s;
                excluded = excluded && std::fabs(e[t] - run.trial_cell[Sys::slot(t)]) < 0.25f;
            }
            if (excluded)
                continue;
            if (Sys::volume(e) > Sys::upper_bound(run, level)) {
                combo |= 1; // the rest of the innermost loop
                continue;
            }
            if (Sys::volume(e_hi) < run.shell_volume_min)
                continue;
            std::int64_t qa[3], qb[3];
            for (int t = 0; t < m; ++t) {
                qa[t] = q_coefficient(Sys::c(t), e[t]);
                qb[t] = q_coefficient(Sys::c(t), e_hi[t]);
            }
            if (!filter(level, qa, qb))
                continue;
            ++run.level_counts[level - 1];
            if (level < 7)
                split(level + 1, e);
            else
                trial(e);
        }
    }

    void trial(const float *e) {
        float prev[3], centre[3];
        for (int t = 0; t < m; ++t) {
            prev[t] = run.trial_cell[Sys::slot(t)];
            centre[t] = e[t] + run.length_step[6] / 2;
            run.trial_cell[Sys::slot(t)] = centre[t];
        }
        Review_Solution(run, Sys::system, Sys::np, Sys::volume(centre));
        if (run.review_verdict == review_rejected) {
            for (int t = 0; t < m; ++t)
                run.trial_cell[Sys::slot(t)] = prev[t];
        } else {
            listing_separator(run);
        }
    }
};

// The end of every search: the counts on the console and in the listing.
inline void end_of_search(Trinac_Run &run) {
    Write_Iteration_Counts(run, run.level_counts, 1, 7);
    listing_line(run, std::string(16, ' ') + "ITERATION NUMBER AT EACH DICHOTOMY LEVEL :");
    std::string line(12, ' ');
    for (int c : run.level_counts)
        line += lkrn_runtime::write_fmt("(i8)", {c});
    listing_line(run, line);
    listing_flush(run);
}

} // namespace lkrn_trinac::detail
