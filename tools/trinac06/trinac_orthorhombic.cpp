// The orthorhombic search: free edges a >= b >= c (as intervals), Q = h^2/a^2 + k^2/b^2 + l^2/c^2.
#include "tools/trinac06/trinac06.h"

#include "tools/trinac06/dichotomy_detail.h"

namespace lkrn_trinac {

namespace {

// Scans the three edges as a grid of boxes one step wide and drops a box once its volume range or
// its range of Q cannot fit. The first five lines are tested before the longer list, so most of
// the work is spent on boxes that passed the short test. The low corner of each box that survives
// goes to the dichotomy, which takes its quadratic forms, scale and volume bound from the struct.
// The counts in the run are reset at the start, and the end step runs even when no box was tried.
struct Orthorhombic {
    static constexpr int m = 3, system = 4, np = 3;
    static float c(int) { return q_scale; }
    static int slot(int t) { return t; }
    static void forms(Hkl t, std::int64_t *f) {
        f[0] = t.h * t.h;
        f[1] = t.k * t.k;
        f[2] = t.l * t.l;
    }
    static float volume(const float *e) { return e[0] * e[1] * e[2]; }
    static float upper_bound(const Trinac_Run &run, int) { return run.shell_volume_max; }
};

} // namespace

void Orthorhombic_Search(Trinac_Run &run, float a_min, float b_min, float c_min, int n_a, int n_b,
                         int n_c) {
    run.system_solution_count = 0;
    run.level_counts.fill(0);
    run.trial_cell = {1000, 1000, 1000};
    const float step = run.length_step[0];
    detail::First_Lists fl(run);
    detail::Dichotomy<Orthorhombic> dich{run};
    const int *obs = run.ol.q_obs_int.data(), *tol = run.ol.q_tol_int.data();
    for (int i = 0; i < n_a; ++i) {
        const float a = a_min + static_cast<float>(i) * step, a_hi = a + step;
        detail::set_index_limits(run, 0, a_hi);
        // The low end of an edge interval gives the largest Q and the high end the smallest, so
        // the qa values build the upper bound of a line and the qb values its lower bound.
        const std::int64_t qa_a = detail::q_coefficient(q_scale, a);
        const std::int64_t qb_a = detail::q_coefficient(q_scale, a_hi);
        for (int j = 0; j < n_b; ++j) {
            const float b = b_min + static_cast<float>(j) * step;
            // The test is against the high end of a, so intervals that overlap are kept: with a
            // from 10.0 to 10.4, a b starting at 10.2 is still tried and one starting at 10.5 ends
            // the loop.
            if (b > a_hi)
                break;
            const float b_hi = b + step;
            detail::set_index_limits(run, 1, b_hi);
            const std::int64_t qa_b = detail::q_coefficient(q_scale, b);
            const std::int64_t qb_b = detail::q_coefficient(q_scale, b_hi);
            for (int m = 0; m < n_c; ++m) {
                const float c = c_min + static_cast<float>(m) * step;
                if (c > b_hi)
                    break;
                const float c_hi = c + step;
                const float v_low = a * b * c, v_high = a_hi * b_hi * c_hi;
                // The lowest volume grows with c, so no later c can come back under the limit and
                // the loop ends. A box still too small is merely skipped, since a larger c may
                // reach the shell.
                if ((run.in.search_all_volumes == 0 && v_low > run.volume_ceiling) ||
                    v_low > run.shell_volume_max)
                    break;
                if (v_high < run.shell_volume_min)
                    continue;
                detail::set_index_limits(run, 2, c_hi);
                const std::int64_t qa_c = detail::q_coefficient(q_scale, c);
                const std::int64_t qb_c = detail::q_coefficient(q_scale, c_hi);
                fl.clear();
                auto pass = [&](const std::array<int, 3> &lim, bool a_pass) {
                    // Index 4 is the fifth line, counted from zero. Once the lowest Q passes the
                    // last line of the pass by more than its tolerance, larger k or l only raise
                    // it, which is why the loops below may break.
                    const int line = a_pass ? 4 : fl.n0 - 1;
                    for (int h = 0; h <= lim[0]; ++h)
                        for (int k = 0; k <= lim[1]; ++k) {
                            const std::int64_t lo_ab = qb_a * h * h + qb_b * k * k;
                            const std::int64_t hi_ab = qa_a * h * h + qa_b * k * k;
                            if (lo_ab - tol[line] > obs[line])
                                break;
                            for (int l = 0; l <= lim[2]; ++l) {
                                if (h == 0 && k == 0 && l == 0)
                                    continue;
                                const std::int64_t lo = lo_ab + qb_c * l * l;
                                const std::int64_t hi = hi_ab + qa_c * l * l;
                                if (lo - tol[line] > obs[line])
                                    break;
                                if (a_pass)
                                    fl.test_a({h, k, l}, lo, hi);
                                else
                                    fl.test_b({h, k, l}, lo, hi);
                            }
                        }
                };
                pass(run.index_first5, true);
                if (!fl.count(1, 5))
                    continue;
                if (fl.pass_b_needed()) {
                    pass(run.index_search, false);
                    if (!fl.count(6, fl.n))
                        continue;
                }
                ++run.level_counts[0];
                const float p[3] = {a, b, c};
                dich.split(2, p);
            }
        }
    }
    detail::end_of_search(run);
}

} // namespace lkrn_trinac
