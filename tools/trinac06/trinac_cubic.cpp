// The cubic search: one free edge a, Q = (h^2 + k^2 + l^2)/a^2.
#include "tools/trinac06/trinac06.h"

#include "tools/trinac06/dichotomy_detail.h"

namespace lkrn_trinac {

namespace {

// Describes the cubic case to detail::Dichotomy at compile time: one edge, one index form h^2 +
// k^2 + l^2 and a volume of a^3. Cubic_Search cuts the range of a into slices, drops those that
// fail the volume limits or the line tests, and hands the rest to split.
struct Cubic {
    static constexpr int m = 1, system = 1, np = 1;
    static float c(int) { return q_scale; }
    static int slot(int) { return 0; }
    static void forms(Hkl t, std::int64_t *f) { f[0] = t.h * t.h + t.k * t.k + t.l * t.l; }
    static float volume(const float *e) { return e[0] * e[0] * e[0]; }
    static float upper_bound(const Trinac_Run &run, int) { return run.shell_volume_max; }
};

} // namespace

void Cubic_Search(Trinac_Run &run, float a_min, float a_max, int n_steps) {
    run.system_solution_count = 0;
    run.level_counts.fill(0);
    run.trial_cell[0] = 1000;
    detail::First_Lists fl(run);
    detail::Dichotomy<Cubic> dich{run};
    const float step = run.length_step[0];
    for (int v = 0; v < n_steps; ++v) {
        const float a = a_min + static_cast<float>(v) * step;
        const float a_hi = a + step;
        const float v_lo = a * a * a;
        // The slice spans a^3 to a_hi^3 and is skipped unless that span meets the shell: with a
        // shell from 1000, the slice 9.8 to 9.9 ends at 970.3 and is passed over.
        if (a > a_max || a_hi * a_hi * a_hi < run.shell_volume_min || v_lo > run.shell_volume_max ||
            run.volume_ceiling - v_lo < 0)
            continue;
        detail::set_index_limits(run, 0, a_hi);
        // Q falls as the edge grows, so qa, from the short edge, gives the upper Q of a reflection
        // and qb the lower.
        const std::int64_t qa = detail::q_coefficient(q_scale, a);
        const std::int64_t qb = detail::q_coefficient(q_scale, a_hi);
        fl.clear();
        for (int h = 1; h <= run.index_first5[0]; ++h)
            for (int k = 0; k <= h; ++k)
                for (int l = 0; l <= k; ++l) {
                    const std::int64_t mm = h * h + k * k + l * l;
                    // mm grows with l, so later l only lie higher; the break leaves the next k to
                    // run.
                    if (fl.stop_a(qb * mm))
                        break;
                    fl.test_a({h, k, l}, qb * mm, qa * mm);
                }
        if (!fl.count(1, 5))
            continue;
        if (fl.pass_b_needed()) {
            for (int h = 1; h <= run.index_search[0]; ++h)
                for (int k = 0; k <= h; ++k)
                    for (int l = 0; l <= k; ++l) {
                        const std::int64_t mm = h * h + k * k + l * l;
                        if (fl.stop_b(qb * mm))
                            break;
                        fl.test_b({h, k, l}, qb * mm, qa * mm);
                    }
            if (!fl.count(6, fl.n))
                continue;
        }
        ++run.level_counts[0];
        dich.split(2, &a);
    }
    detail::end_of_search(run);
}

} // namespace lkrn_trinac
