// The tetragonal and hexagonal searches: free edges a and c,
// Q = C_a (h^2 + k^2 or h^2 + hk + k^2)/a^2 + l^2/c^2.
#include "tools/trinac06/trinac06.h"

#include "tools/trinac06/dichotomy_detail.h"

namespace lkrn_trinac {

namespace {

// Per-system rules handed to detail::Dichotomy as a type, so one search serves both systems. There
// are two free edges: e[0] is a and e[1] is c.
template <bool Hexagonal> struct Tetragonal_Hexagonal {
    static constexpr int m = 2, system = Hexagonal ? 3 : 2, np = 2;
    static constexpr float f = Hexagonal ? 0.8660254f : 1.0f;
    // The hexagonal a term carries the 4/3 of 1/d^2 = 4/3 (h^2 + hk + k^2)/a^2 + l^2/c^2; the c
    // term has no such factor in either system.
    static float c(int t) { return t == 0 && Hexagonal ? q_scale * 1.3333334f : q_scale; }
    // Edge 1 is c and goes to slot 2 of the three-axis arrays; slot 1, the b axis, is tied to a
    // and stays out.
    static int slot(int t) { return t == 0 ? 0 : 2; }
    // For (2,1,0) this gives 4 + 2 + 1 = 7 in the hexagonal case and 4 + 1 = 5 in the tetragonal
    // one.
    static std::int64_t m_a(Hkl t) {
        return Hexagonal ? t.h * t.h + t.h * t.k + t.k * t.k : t.h * t.h + t.k * t.k;
    }
    static void forms(Hkl t, std::int64_t *fm) {
        fm[0] = m_a(t);
        fm[1] = t.l * t.l;
    }
    static float volume(const float *e) { return f * e[0] * e[0] * e[1]; }
    // At the last level the ceiling bounds the trial cells, whatever the option says.
    static float upper_bound(const Trinac_Run &run, int level) {
        return level == 7 ? run.volume_ceiling : run.shell_volume_max;
    }
};

template <bool Hexagonal> void search(Trinac_Run &run, float start, int n_a, int n_c) {
    using Sys = Tetragonal_Hexagonal<Hexagonal>;
    run.system_solution_count = 0;
    run.level_counts.fill(0);
    run.trial_cell[0] = run.trial_cell[2] = 1000;
    // The longest spacing a cell can give is c or a (0.866 a when hexagonal), so a cell with both
    // edges short of this cannot hold the first line. With d1min = 8.66 the hexagonal limit on a
    // is 10.
    const float d1min = run.ol.d_obs[0] - run.ol.d_tol[0];
    const float a_lim = Hexagonal ? d1min / 0.8660254f : d1min;
    const float step = run.length_step[0];
    detail::First_Lists fl(run);
    detail::Dichotomy<Sys> dich{run};
    for (int i = 0; i < n_a; ++i) {
        const float a = start + static_cast<float>(i) * step, a_hi = a + step;
        detail::set_index_limits(run, 0, a_hi);
        // Q falls as an edge grows, so the short end of the interval gives the upper coefficient
        // qa and the long end the lower one, qb.
        const std::int64_t qa_a = detail::q_coefficient(Sys::c(0), a);
        const std::int64_t qb_a = detail::q_coefficient(Sys::c(0), a_hi);
        for (int j = 0; j < n_c; ++j) {
            const float c = start + static_cast<float>(j) * step, c_hi = c + step;
            if (a_hi < a_lim && c_hi < d1min)
                continue;
            const float v_low = Sys::f * a * a * c, v_high = Sys::f * a_hi * a_hi * c_hi;
            // The volume grows with c, so a cell that is too large ends the c loop, while one that
            // is too small only passes to the next c.
            if ((run.in.search_all_volumes == 0 && v_low > run.volume_ceiling) ||
                v_low > run.shell_volume_max)
                break;
            if (v_high < run.shell_volume_min)
                continue;
            detail::set_index_limits(run, 2, c_hi);
            const std::int64_t qa_c = detail::q_coefficient(q_scale, c);
            const std::int64_t qb_c = detail::q_coefficient(q_scale, c_hi);
            fl.clear();
            auto pass = [&](int hmax, int lmax, bool a_pass) {
                // Both quadratic forms are symmetric in h and k, so k <= h covers every distinct
                // reflection.
                for (int h = 0; h <= hmax; ++h)
                    for (int k = 0; k <= h; ++k) {
                        const std::int64_t ma = Sys::m_a({h, k, 0});
                        const std::int64_t lo_a = qb_a * ma, hi_a = qa_a * ma;
                        for (int l = 0; l <= lmax; ++l) {
                            if (h == 0 && l == 0)
                                continue;
                            const std::int64_t lo = lo_a + qb_c * l * l, hi = hi_a + qa_c * l * l;
                            // lo rises with l, so once the stop test holds no larger l can matter
                            // for this h and k.
                            if (a_pass ? fl.stop_a(lo) : fl.stop_b(lo))
                                break;
                            if (a_pass)
                                fl.test_a({h, k, l}, lo, hi);
                            else
                                fl.test_b({h, k, l}, lo, hi);
                        }
                    }
            };
            pass(run.index_first5[0], run.index_first5[2], true);
            if (!fl.count(1, 5))
                continue;
            // The wider index range is walked only for cells that have kept the first five lines.
            if (fl.pass_b_needed()) {
                pass(run.index_search[0], run.index_search[2], false);
                if (!fl.count(6, fl.n))
                    continue;
            }
            ++run.level_counts[0];
            const float p[2] = {a, c};
            dich.split(2, p);
        }
    }
    detail::end_of_search(run);
}

} // namespace

void Tetragonal_Hexagonal_Search(Trinac_Run &run, float start, int n_a, int n_c, int sw) {
    if (sw > 0)
        search<true>(run, start, n_a, n_c);
    else
        search<false>(run, start, n_a, n_c);
}

} // namespace lkrn_trinac
