// The triclinic search of one volume shell: fourteen assumptions about the first two lines
// (K1 to K14), each fixing or tying some coefficients of the metric before a dichotomy run,
// with the D candidates of the four that fix A and B.
#include "tools/trinac06/trinac06.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "library/runtime/clock.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_trinac {

namespace rt = lkrn_runtime;

namespace {

// Seconds between two words of a long triclinic shell.
constexpr std::int64_t progress_interval_s = 15;

// Drives the configurations over run.tric, which carries the bounds, flags and results from step
// to step. The metric reads Q = A*h*h + B*k*k + C*l*l + D*h*k + E*k*l + F*h*l. The line values are
// copied once, at construction, so a Driver must be built after the observed lines are set.
struct Driver {
    Trinac_Run &run;
    Triclinic_State &T;
    float kappa = cross_limit();
    float Q1 = 0, t1 = 0, Q2 = 0, t2 = 0, Qm = 0, L = 0, s = 0;

    explicit Driver(Trinac_Run &r) : run(r), T(r.tric) {
        const Observed_Lines &ol = run.ol;
        // Qm from line 8, or the last line in use when there are fewer.
        const int m = std::min(8, run.ol.n_lines);
        Q1 = ol.q_obs[0];
        t1 = ol.q_tol[0];
        Q2 = ol.q_obs[1];
        t2 = ol.q_tol[1];
        Qm = ol.q_obs[m - 1] + ol.q_tol[m - 1];
        L = (Q1 - t1) / 4;
        // Ceiling of D and F: the bound sqrt(kappa * A * B) with both coefficients at Qm.
        s = std::sqrt(kappa) * Qm;
    }
    // The configuration's bounds before its D candidates.
    float c_lo = 0, d_max = 0, e_max = 0, f_max = 0;

    // Fixes coefficient p to a window taken from the lines. The window goes into the overall
    // bounds and into the domain of every level, and images(p) runs only once both of its ends are
    // stored. With scan and keep at 0, p is no longer a free coefficient.
    void preset(int p, float lo, float hi) {
        T.tmin[p] = lo;
        T.tmax[p] = hi;
        for (Tric_Domain &d : T.dom) {
            d.lo[p] = lo;
            d.hi[p] = hi;
            d.images(p);
        }
        T.scan[p] = T.keep[p] = 0;
    }
    // Unlike preset(), leaves the bounds of p alone: p is to follow from a relation (a rel_ flag
    // with its reference and width) that the caller sets beside this call.
    void tie(int p) { T.scan[p] = T.keep[p] = 0; }

    // Must precede configure(), which writes only what its configuration changes and reads the
    // rest from here. The candidate lists are emptied too, since Find_D_Candidates appends.
    // found_flag is left as it is, so a solution stays known from one configuration to the next.
    void reset() {
        T.level_counts.fill(0);
        T.d_lo.clear();
        T.d_hi.clear();
        T.d_cap.clear();
        // Order A, B, C, D, E, F. C and E may reach 2 * Qm, A and B only Qm.
        T.tmin = {L, L, L, 0, 0, 0};
        T.tmax = {Qm, Qm, 2 * Qm, s, 2 * Qm, s};
        T.scan.fill(1);
        T.keep.fill(1);
        T.rel_da = T.rel_ba = T.rel_db = T.rel_dab = T.rel_ebc = 0;
    }

    // The bounds of B and C when line 2 is 01-1 (K6, K11, K13's C).
    void b_c_from_01m1() {
        const float M = 4 * Qm;
        // Both floors come first because each ceiling uses the floor of the other coefficient: B +
        // C - E = Q2, so B is highest where C is lowest.
        const float clo = std::max(L, Q2 - Qm - M - t2);
        const float blo = std::max(L, Q2 - 2 * Qm - M - t2);
        T.tmin[P_C] = clo;
        T.tmin[P_B] = blo;
        T.tmax[P_B] = std::min(Qm, M - clo + Q2 + t2);
        T.tmax[P_C] = std::min(2 * Qm, M - blo + Q2 + t2);
    }

    void tie_e_bc() {
        T.rel_ebc = 1;
        T.ref_ebc = Q2;
        T.wid_e = t2;
        tie(P_E);
    }

    // The settings of configuration k; true when it looks for D candidates.
    bool configure(int k) {
        auto root = [](float x) { return std::sqrt(x); };
        switch (k) {
        case 1:
        case 2:
        case 3:
        case 4: {
            const bool a4 = k == 3 || k == 4, b4 = k == 2 || k == 4;
            preset(P_A, a4 ? (Q1 - t1) / 4 : Q1 - t1, a4 ? (Q1 + t1) / 4 : Q1 + t1);
            preset(P_B, b4 ? (Q2 - t2) / 4 : Q2 - t2, b4 ? (Q2 + t2) / 4 : Q2 + t2);
            const float ah = T.tmax[P_A], bh = T.tmax[P_B];
            // Cross terms are largest where their two coefficients are: D*D stays within
            // kappa*A*B, F*F within kappa*A*C and E*E within 4*B*C. C is not known yet and counts
            // as 2 * Qm.
            T.tmax[P_D] = std::min(root(kappa * ah * bh), s);
            T.tmax[P_F] = std::min(root(kappa * ah * 2 * Qm), s);
            T.tmax[P_E] = std::min(2 * root(bh * 2 * Qm), 2 * Qm);
            // The midpoints serve Find_D_Candidates, which therefore needs one of these four cases
            // to have run first.
            T.a_mid = (T.tmin[P_A] + T.tmax[P_A]) / 2;
            T.b_mid = (T.tmin[P_B] + T.tmax[P_B]) / 2;
            return true;
        }
        case 5:
            preset(P_A, Q1 - t1, Q1 + t1);
            T.tmax[P_D] = std::min(root(Qm * kappa * T.tmax[P_A]), s);
            T.rel_db = 1;
            T.ref_db = Q2 - Q1;
            T.wid_d = t1 + t2;
            tie(P_D);
            // B is lowest where D is highest. With Q1 = 100, Q2 = 160, both tolerances 1 and a D
            // ceiling of 10, this gives 60 - 10 - 2 = 48, above L = 24.75.
            T.tmin[P_B] = std::max(L, (Q2 - Q1) - T.tmax[P_D] - (t1 + t2));
            T.tmax[P_E] = 2 * Qm;
            T.tmax[P_F] = std::min(root(kappa * 2 * Qm * T.tmax[P_A]), s);
            break;
        case 6:
        case 11: {
            if (k == 6)
                preset(P_A, Q1 - t1, Q1 + t1);
            else
                preset(P_A, Q1 / 4 - t1, Q1 / 4 + t1);
            // Has to come before bh and ch are read below, as it replaces the ceilings of B and C.
            b_c_from_01m1();
            const float ah = T.tmax[P_A], bh = T.tmax[P_B], ch = T.tmax[P_C];
            if (k == 6) {
                T.tmax[P_D] = std::min(std::min(root(kappa * ah * bh), root(kappa * ah * Qm)), s);
                T.tmax[P_F] =
                    std::min(std::min(root(kappa * ah * ch), root(kappa * ah * 2 * Qm)), s);
                T.tmax[P_E] = std::min(2 * root(ch * bh), 2 * Qm);
            } else {
                T.tmax[P_E] = std::min(2 * root(bh * ch), 2 * Qm);
                T.tmax[P_D] = std::min(root(bh * kappa * ah), s);
                T.tmax[P_F] = std::min(root(ch * kappa * ah), s);
            }
            tie_e_bc();
            break;
        }
        case 7:
        case 12: {
            const bool b4 = k == 12;
            preset(P_B, b4 ? (Q2 - t2) / 4 : Q2 - t2, b4 ? (Q2 + t2) / 4 : Q2 + t2);
            const float ref = b4 ? Q1 - Q2 / 4 : Q1 - Q2, wid = b4 ? t1 + t2 / 4 : t1 + t2;
            T.tmax[P_D] = std::min(root(Qm * kappa * T.tmax[P_B]), s);
            T.rel_da = 1;
            T.ref_da = ref;
            T.wid_d = wid;
            tie(P_D);
            T.tmin[P_A] = std::max(L, ref - T.tmax[P_D] - wid);
            T.tmax[P_E] = std::min(2 * root(2 * Qm * T.tmax[P_B]), 2 * Qm);
            if (b4)
                T.tmax[P_F] = std::min(root(Qm * kappa * 2 * Qm), s);
            break;
        }
        case 8:
        case 10: {
            if (k == 8)
                preset(P_C, Q2 - t2, Q2 + t2);
            else
                preset(P_C, Q2 / 4 - t2, Q2 / 4 + t2);
            const float ap = std::min(Qm, Q1 + t1 - L + s);
            T.tmax[P_A] = T.tmax[P_B] = ap;
            T.tmin[P_A] = T.tmin[P_B] = std::max(L, Q1 - 3 * ap - t1);
            T.tmax[P_D] = std::min(root(kappa) * ap, s);
            T.tmax[P_F] = std::min(root(kappa * ap * T.tmax[P_C]), s);
            T.tmax[P_E] = std::min(2 * root(T.tmax[P_C] * ap), 2 * Qm);
            T.rel_dab = 1;
            T.ref_dab = Q1;
            T.wid_d = t1;
            tie(P_D);
            break;
        }
        case 9:
            preset(P_A, (Q1 - t1) / 4, (Q1 + t1) / 4);
            T.rel_db = 1;
            T.ref_db = Q2 - Q1 / 4;
            T.wid_d = t1 / 4 + t2;
            tie(P_D);
            T.tmin[P_B] = std::max(L, (Q2 - Q1 / 4) - s - T.tmax[P_A] - (t1 / 4 + t2));
            T.tmax[P_D] = std::min(root(Qm * kappa * T.tmax[P_A]), s);
            T.tmax[P_E] = 2 * Qm;
            // No cap by s is needed: A is about Q1 / 4, so with lines in ascending order 2 * A
            // stays below Qm and the root below s.
            T.tmax[P_F] = root(2 * Qm * kappa * T.tmax[P_A]);
            break;
        case 13: {
            const float M = 4 * Qm;
            const float clo = std::max(L, Q2 - Qm - M - t2);
            const float bp = std::max(L, Q2 - 2 * Qm - M - t2);
            const float chi = std::min(2 * Qm, M - bp + Q2 + t2);
            const float ahi = std::min(Qm, Q1 + t1 + s - bp);
            const float bhi = std::min(std::min(Q1 + t1 - L + s, Qm), M - clo + Q2 + t2);
            const float nn = 2 * std::max(ahi, bhi);
            T.tmin[P_C] = clo;
            T.tmax[P_C] = chi;
            T.tmax[P_A] = ahi;
            T.tmax[P_B] = bhi;
            T.tmin[P_A] = std::max(L, Q1 - nn - bhi - t1);
            T.tmin[P_B] = std::max(bp, Q1 - nn - ahi - t1);
            T.tmax[P_D] = std::min(root(bhi * kappa * ahi), s);
            T.tmax[P_F] = std::min(root(kappa * ahi * chi), s);
            T.tmax[P_E] = std::min(2 * root(chi * bhi), 2 * Qm);
            T.rel_dab = 1;
            T.ref_dab = Q1;
            T.wid_d = t1;
            tie(P_D);
            tie_e_bc();
            break;
        }
        default: { // 14
            const float mid = (Q2 - Q1) / 2, w = (t1 + t2) / 2;
            preset(P_D, mid - w, mid + w);
            const float ref = (Q1 + Q2) / 2;
            T.rel_ba = 1;
            T.ref_ba = ref;
            T.wid_b = w;
            tie(P_B);
            // B is at least L, so A gets at most the rest of the sum; in the example above, 112 -
            // 24.5 = 87.5.
            const float ahi = std::min(Qm, ref + w - L);
            T.tmax[P_A] = T.tmax[P_B] = ahi;
            T.tmin[P_A] = T.tmin[P_B] = std::max(L, ref - ahi - w);
            T.tmax[P_E] = std::min(2 * root(2 * Qm * ahi), 2 * Qm);
            T.tmax[P_F] = std::min(root(kappa * 2 * Qm * ahi), s);
        }
        }
        return false;
    }

    // One dichotomy for each D window found, then, if the shell still has no solution, one over
    // the whole range of D. Needs c_lo, d_max, e_max and f_max saved beforehand, because the runs
    // overwrite the bounds in T.
    void candidate_runs(int k, float &v_high) {
        const float ah = T.tmax[P_A], bh = T.tmax[P_B];
        const float dab = std::sqrt(kappa * ah * bh);
        float dlo = 0, dhi = d_max;
        T.keep[P_D] = 0;
        for (std::size_t j = 0; j < T.d_lo.size(); ++j) {
            float chi = std::min(2 * Qm, T.d_cap[j]);
            float emax = e_max, fmax = f_max;
            if (k == 1) {
                // Each window is cut to the limits of D, and a candidate whose D or C range comes
                // out empty is passed over. The 1e-6 keeps a range that is a single point up to
                // rounding.
                dlo = std::max(0.0f, T.d_lo[j]);
                dhi = std::min(std::min(d_max, T.d_hi[j]), dab);
                if (dlo > dhi + 1e-6f || c_lo > chi + 1e-6f)
                    continue;
            } else {
                dlo = std::max(dlo, T.d_lo[j]);
                dhi = std::min(std::min(dhi, T.d_hi[j]), dab);
                emax = T.tmax[P_E];
                fmax = T.tmax[P_F];
            }
            // The cap on C also lowers the ceilings of E and F, which grow with the root of C.
            emax = std::min(2 * std::sqrt(bh * chi), emax);
            fmax = std::min(std::sqrt(kappa * ah * chi), fmax);
            preset(P_D, dlo, dhi);
            T.tmax[P_C] = chi;
            T.tmax[P_E] = emax;
            T.tmax[P_F] = fmax;
            Triclinic_Dichotomy(run);
            after_run(v_high);
        }
        // The candidates gave nothing, so D is scanned again and the bounds configure() had set
        // are put back.
        if (!T.found_flag) {
            T.tmin[P_D] = 0;
            T.tmax[P_D] = d_max;
            T.scan[P_D] = T.keep[P_D] = 1;
            T.tmin[P_C] = c_lo;
            T.tmax[P_C] = 2 * Qm;
            T.tmax[P_E] = e_max;
            T.tmax[P_F] = f_max;
            Triclinic_Dichotomy(run);
            after_run(v_high);
        }
    }

    // Unless all volumes are wanted, the caller's upper volume follows the ceiling down. The
    // minimum means it never rises again.
    void after_run(float &v_high) {
        if (run.in.search_all_volumes == 0)
            v_high = std::min(v_high, run.volume_ceiling);
    }

    void one_run(int k, float &v_high) {
        reset();
        const bool with_d = configure(k);
        run.tric.configurations.push_back(k);
        if (with_d) {
            // Copies taken now, since the candidate runs change these bounds and the last full run
            // needs them back.
            c_lo = T.tmin[P_C];
            d_max = T.tmax[P_D];
            e_max = T.tmax[P_E];
            f_max = T.tmax[P_F];
            Find_D_Candidates(run);
            // With an empty list D still has its scan flag from reset(), so the plain run below
            // covers its full range.
            if (!T.d_lo.empty()) {
                candidate_runs(k, v_high);
                return;
            }
        }
        Triclinic_Dichotomy(run);
        after_run(v_high);
    }

    // The level counts are cleared by each reset(), so these figures belong to the last
    // configuration step, not to the whole shell.
    void counts() {
        std::string line;
        if (run.use_level7_lists) {
            Write_Console_Line(run,
                               std::string(20, ' ') + "ITERATION NUMBER AT EACH DICHOTOMY LEVEL :");
            line = std::string(12, ' ');
            for (int i = 0; i < 7; ++i)
                line += rt::write_fmt("(i10)", {T.level_counts[i]});
            Write_Console_Line(run, line);
            listing_line(run, std::string(20, ' ') + "ITERATION NUMBER AT EACH DICHOTOMY LEVEL :");
            listing_line(run, line);
        } else {
            Write_Console_Line(run, std::string(20, ' ') + "ITERATION NUMBER AT EACH DICHOTOMY :");
// GCC 12 at -O2 sees an overlap in assigning the literal that cannot occur.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
            line = " ";
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
            for (int i = 0; i < 8; ++i)
                line += rt::write_fmt("(i10)", {T.level_counts[i]});
            Write_Console_Line(run, line);
            listing_line(run, std::string(20, ' ') + "ITERATION NUMBER AT EACH DICHOTOMY : ");
            listing_line(run, line);
            listing_line(run, "");
        }
        listing_flush(run);
    }
};

} // namespace

// Looks for D through pairs of lines hk0 and h-k0. Their Q values lie evenly about h*h*A + k*k*B
// and differ by 2*h*k*D. With A = 100, B = 150 and h = k = 1 the centre is 250; lines at 230 and
// 270 fit it and give D = 40 / 2 = 20. Needs the windows and midpoints of K1 to K4 and lists
// emptied by reset().
void Find_D_Candidates(Trinac_Run &run) {
    Triclinic_State &T = run.tric;
    const Observed_Lines &ol = run.ol;
    const int n = run.in.n_input_lines;
    const float dA = T.tmax[P_A] - T.tmin[P_A], dB = T.tmax[P_B] - T.tmin[P_B];
    auto Q = [&](int i) { return ol.q_obs[i - 1]; };
    auto t = [&](int i) { return ol.q_tol[i - 1]; };
    for (int h = 1; h <= 4; ++h)
        for (int k = 1; k <= 4; ++k) {
            if (h + k > 6)
                continue;
            const float fh = static_cast<float>(h), fk = static_cast<float>(k);
            const float qc = fh * fh * T.a_mid + fk * fk * T.b_mid;
            const float spread = fh * fh * dA + fk * fk * dB;
            int i = 0;
            // Line i is the first whose interval up to line i + 1, widened by the tolerances,
            // holds the centre. A centre outside the observed lines leaves i at 0 and the pair h,
            // k is dropped.
            for (int j = 1; j < n && !i; ++j)
                if (Q(j) - t(j) < qc && qc < Q(j + 1) + t(j + 1))
                    i = j;
            if (!i)
                continue;
            int l = i + 1;
            // Two pointers walk outwards from the centre. A sum that is too large moves the lower
            // line down, one that is too small moves the upper line up, so each turn advances and
            // the loop ends.
            while (i >= 1 && l <= n) {
                const float e = 2 * qc - Q(i) - Q(l);
                // The windows of A and B blur twice the centre by spread. Higher index pairs, with
                // h + k above 3, count only when the lower line is the fifth or a later one.
                if (std::fabs(e) < spread + t(i) + t(l) && (i >= 5 || h + k <= 3)) {
                    const float dc = (Q(l) - Q(i)) / (2 * fh * fk), w = (t(i) + t(l)) / 2;
                    const float lo = std::max(0.0f, dc - w), hi = dc + w;
                    T.scan[P_D] = 0;
                    // The cap of C: the second line that the zone hk0 leaves unindexed.
                    const float dm = (lo + hi) / 2, dd = hi - lo;
                    int missed = 0;
                    float cap = Q(n);
                    for (int m = 1; m <= n && missed < 2; ++m) {
                        bool indexed = false;
                        // hp needs no negative values, as hk and -h-k have the same Q; kp takes
                        // both signs because the sign of the product turns the D term round.
                        for (int hp = 0; hp <= run.index_search[0] && !indexed; ++hp)
                            for (int kp = -run.index_search[1];
                                 kp <= run.index_search[1] && !indexed; ++kp) {
                                if (hp + std::abs(kp) > 6)
                                    continue;
                                const float fhp = static_cast<float>(hp),
                                            fkp = static_cast<float>(kp);
                                const float hk = fhp * fkp;
                                indexed = std::fabs(T.a_mid * fhp * fhp + T.b_mid * fkp * fkp +
                                                    dm * hk - Q(m)) < fkp * fkp * dB / 2 +
                                                                          fhp * fhp * dA / 2 +
                                                                          t(m) + hk * dd / 2;
                            }
                        // With fewer than two unindexed lines the cap stays at the last line,
                        // Q(n).
                        if (!indexed && ++missed == 2)
                            cap = Q(m);
                    }
                    T.d_lo.push_back(lo);
                    T.d_hi.push_back(hi);
                    T.d_cap.push_back(cap);
                    --i;
                } else if (e < 0) {
                    --i;
                } else {
                    ++l;
                }
            }
        }
}

// Starts a shell afresh. It must run before the configurations, since found_flag and the solution
// lists are cleared here and not in reset().
void Triclinic_Prepare(Trinac_Run &run, float v_low, float v_high) {
    Triclinic_State &T = run.tric;
    // The upper volume comes first, then the lower one, then the ceiling, all squared.
    T.volume_sq = {v_high * v_high, v_low * v_low, run.volume_ceiling * run.volume_ceiling};
    T.found_tol.fill(0.005f);
    // The step halves from level to level: 0.0027, 0.00135, down to 0.0027 / 64, about 0.000042,
    // at the seventh.
    for (auto &st : T.step)
        for (int l = 0; l < 7; ++l)
            st[l] = 0.0027f * std::ldexp(1.0f, -l);
    T.pass_lines = 5;
    T.second_pass_line = 6;
    run.index_first5 = run.index_search = run.index_max_all = {8, 8, 8};
    // The count is already 1 with a row of 1000s in the list, so found_flag, not the count, tells
    // whether there is a solution.
    T.found_count = 1;
    T.found_param.assign(1, {1000, 1000, 1000, 1000, 1000, 1000});
    T.found_cell.assign(1, {});
    T.candidates = 0;
    T.found_flag = false;
    T.runs = 0;
    T.configurations.clear();
    T.run_d.clear();
    run.system_solution_count = 0;
}

bool Triclinic_Configure(Trinac_Run &run, int k) {
    Driver dr(run);
    dr.reset();
    return dr.configure(k);
}

// Takes the limits from the current bounds, so it belongs after Triclinic_Configure and
// Find_D_Candidates and before any run that changes them.
void Triclinic_Candidate_Runs(Trinac_Run &run, int k, float &v_high) {
    Driver dr(run);
    dr.c_lo = run.tric.tmin[P_C];
    dr.d_max = run.tric.tmax[P_D];
    dr.e_max = run.tric.tmax[P_E];
    dr.f_max = run.tric.tmax[P_F];
    dr.candidate_runs(k, v_high);
}

void Triclinic_Progress(Trinac_Run &run) {
    Triclinic_State &T = run.tric;
    const rt::Clock_Count now = rt::system_clock();
    // The interval is turned into clock ticks: at 1000 ticks a second, nothing is written until
    // 15000 have passed since the last words.
    if (now.count - T.progress_tick < progress_interval_s * now.rate)
        return;
    T.progress_tick = now.count;
    Write_Console_Line(run,
                       rt::write_fmt("(2x,a,i3,a,f10.2,a,f10.2,a,f10.1,a)",
                                     {"--- TRICLINIC SEARCH GOING ON : CONFIGURATION",
                                      T.configuration, " OF 14, VOLUME", T.shell_low, " TO",
                                      T.shell_high, " A**3, TIME :", elapsed_time(run), " SEC"}));
    rt::flush_unit(run.console_unit);
}

void Triclinic_Search(Trinac_Run &run, float &v_low, float &v_high) {
    Triclinic_State &T = run.tric;
    Triclinic_Prepare(run, v_low, v_high);
    // The shell's heading reaches the console now; a long shell then says where it stands.
    T.shell_low = v_low;
    T.shell_high = v_high;
    T.progress_tick = rt::system_clock().count;
    rt::flush_unit(run.console_unit);
    Driver dr(run);
    static constexpr int normal[14] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    static constexpr int harmonic[14] = {3, 4, 9, 11, 1, 2, 5, 6, 7, 8, 10, 12, 13, 14};
    const int *order = run.setaside_flag != 0 ? normal : harmonic;
    Indexing_Input &in = run.in;
    for (int c = 0; c < 14; ++c) {
        const int k = order[c];
        // The position in the order, not k: in the second order K9 is shown as configuration 3.
        T.configuration = c + 1;
        if (in.unindexed_stepwise) {
            // Repeats the configuration with one more unindexed line allowed each time. The loop
            // leaves the limit one past its maximum, so it is set back afterwards.
            for (in.unindexed_limit = 1; in.unindexed_limit <= in.unindexed_limit_max;
                 ++in.unindexed_limit)
                dr.one_run(k, v_high);
            in.unindexed_limit = in.unindexed_limit_max;
        } else {
            dr.one_run(k, v_high);
        }
        // Tested after all steps of a configuration, so a solution ends the search only between
        // configurations.
        if (T.found_flag)
            break;
    }
    dr.counts();
}

} // namespace lkrn_trinac
