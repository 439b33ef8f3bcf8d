// The monoclinic search in p1 = a sin(beta), p2 = b, p3 = c sin(beta) and beta, with
// Q = h^2/p1^2 + k^2/p2^2 + l^2/p3^2 - 2 h l cos(beta)/(p1 p3), and its passes over the limits
// on the cell edges.
#include "tools/trinac06/trinac06.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "library/runtime/format.h"
#include "tools/trinac06/dichotomy_detail.h"

namespace lkrn_trinac {

namespace rt = lkrn_runtime;

namespace {

using i64 = std::int64_t;

// The coefficient set of one domain.
struct Coefficients {
    // Integer coefficients of Q, scaled by 1e8. The suffix 1 marks those from the upper lengths,
    // the smaller ones, and 2 those from the lower lengths. E1 and E2 already hold a cosine; M, O,
    // Bx and Cx are the cross term without it, for the four corners of p1 and p3, so that window
    // can join each to either cosine.
    i64 A1, A2, B1, B2, C1, C2, E1, E2, M, O, Bx, Cx;
    // cL is the cosine of the lower beta and cH that of the upper. From 90 degrees on both are
    // zero or negative and cH is the lower, so cH has the stronger effect on the cross term.
    float cL, cH, p1lo, p1hi, p3lo, p3hi, S;
};

// Cuts toward zero, so positive values go down and negative ones go up.
i64 tr(float x) {
    return static_cast<i64>(x);
}

Coefficients coefficients(float p1lo, float p1hi, float p2lo, float p2hi, float p3lo, float p3hi,
                          float cL, float cH) {
    Coefficients c;
    // A longer edge gives a smaller Q: for p1 from 4 to 5, A1 is 1e8/25 = 4000000 and A2 is 1e8/16
    // = 6250000.
    c.A1 = tr(1e8f / (p1hi * p1hi));
    c.A2 = tr(1e8f / (p1lo * p1lo));
    c.B1 = tr(1e8f / (p2hi * p2hi));
    c.B2 = tr(1e8f / (p2lo * p2lo));
    c.C1 = tr(1e8f / (p3hi * p3hi));
    c.C2 = tr(1e8f / (p3lo * p3lo));
    c.E1 = tr(2e8f * cL / (p1hi * p3hi));
    c.E2 = tr(2e8f * cH / (p1lo * p3lo));
    c.M = tr(2e8f / (p1hi * p3hi));
    c.O = tr(2e8f / (p1lo * p3lo));
    c.Bx = tr(2e8f / (p1lo * p3hi));
    c.Cx = tr(2e8f / (p1hi * p3lo));
    c.cL = cL;
    c.cH = cH;
    c.p1lo = p1lo;
    c.p1hi = p1hi;
    c.p3lo = p3lo;
    c.p3hi = p3hi;
    // This is sin^2 of the upper beta, scaled. It gives the lowest Q when one of the two lengths
    // can take its best value inside the domain.
    c.S = (1 - cH * cH) * 1e8f;
    return c;
}

// The bounds of Q(hkl) over the domain; swapped pairs the rules of steps 2 and 3 the other way
// (the level-1 pass over lines 6 and beyond).
void window(const Coefficients &c, Hkl t, bool swapped, i64 &qlo, i64 &qhi) {
    const i64 h = t.h, k = t.k, l = t.l, hl = h * l;
    const i64 h2 = h * h, k2 = k * k, l2 = l * l;
    // With h and l of one sign the cross term adds to Q, so each term grows as the lengths shrink
    // and beta opens, and two opposite corners give the bounds. For 1 0 1 with p1 and p3 from 4 to
    // 5, cL = 0 and cH = -0.1, qlo is 4000000 + 4000000 = 8000000 and qhi is 6250000 + 6250000 +
    // 1250000 = 13750000.
    if (hl >= 0) {
        qlo = c.A1 * h2 + c.B1 * k2 + c.C1 * l2 - c.E1 * hl;
        qhi = c.A2 * h2 + c.B2 * k2 + c.C2 * l2 - c.E2 * hl;
        return;
    }
    // From here h and l have opposite signs, so neither is zero and the divisions below hold. The
    // cross term now lowers Q, which may have its minimum inside the domain, so the corners have
    // to be chosen by case.
    const float fh = static_cast<float>(h), fl = static_cast<float>(l);
    const float fhl = static_cast<float>(hl);
    auto q = [](i64 base, float term) { return tr(static_cast<float>(base) - term); };
    // The minima take cH, which lowers Q the most, and the maxima below take cL, which lowers it
    // the least. The k term is independent of the rest and uses B1 for minima and B2 for maxima.
    const i64 qmin_m = q(c.A1 * h2 + c.B1 * k2 + c.C1 * l2, fhl * c.cH * static_cast<float>(c.M));
    const i64 qmin_c = q(c.A1 * h2 + c.B1 * k2 + c.C2 * l2, fhl * c.cH * static_cast<float>(c.Cx));
    const i64 qmin_b = q(c.A2 * h2 + c.B1 * k2 + c.C1 * l2, fhl * c.cH * static_cast<float>(c.Bx));
    // With x = h/p1 and y = l/p3, x^2 + y^2 - 2xy cos(beta) is lowest in x at x = y cos(beta),
    // where it equals y^2 sin^2(beta). qmin_l is that value at the upper p3; qmin_h is the same
    // with the axes exchanged, at the upper p1.
    const float lp = fl / c.p3hi, hp = fh / c.p1hi;
    const i64 qmin_l = tr(static_cast<float>(c.B1 * k2) + c.S * (lp * lp));
    const i64 qmin_h = tr(static_cast<float>(c.B1 * k2) + c.S * (hp * hp));
    const i64 qmax_o = q(c.A2 * h2 + c.B2 * k2 + c.C2 * l2, fhl * c.cL * static_cast<float>(c.O));
    const i64 qmax_c = q(c.A1 * h2 + c.B2 * k2 + c.C2 * l2, fhl * c.cL * static_cast<float>(c.Cx));
    const i64 qmax_b = q(c.A2 * h2 + c.B2 * k2 + c.C1 * l2, fhl * c.cL * static_cast<float>(c.Bx));
    // Along p1 the curve opens upward, so its maximum is at one end. The upper p1 wins when the
    // sum of the two inverse lengths is below twice the place of the minimum. For h = 1, l = -4,
    // p1 from 4 to 5, p3lo = 4 and cL = -0.5, 0.25 + 0.2 = 0.45 is below 1, so qmax_c is taken.
    // The test divides by h without turning the inequality, so it needs h > 0, which the loops of
    // first_level provide.
    auto rule_p1 = [&] {
        return 1 / c.p1lo + 1 / c.p1hi < 2 * fl * c.cL / (fh * c.p3lo) ? qmax_c : qmax_o;
    };
    auto rule_p3 = [&] {
        return 1 / c.p3hi + 1 / c.p3lo < 2 * fh * c.cL / (fl * c.p1lo) ? qmax_b : qmax_o;
    };
    // Each r is h p3/(l p1) at one corner; Q is stationary in p1 where this ratio equals
    // cos(beta). The q values are the inverse ratios, which do the same for p3. All are negative;
    // r1 and q1 are the lowest of their four, r4 and q4 the nearest to zero.
    const float r1 = fh * c.p3hi / (fl * c.p1lo), r2 = fh * c.p3hi / (fl * c.p1hi);
    const float r3 = fh * c.p3lo / (fl * c.p1lo), r4 = fh * c.p3lo / (fl * c.p1hi);
    const float q1 = fl * c.p1hi / (fh * c.p3lo), q2 = fl * c.p1hi / (fh * c.p3hi);
    const float q3 = fl * c.p1lo / (fh * c.p3lo), q4 = fl * c.p1lo / (fh * c.p3hi);
    const float cH = c.cH, cL = c.cL;
    bool F = false, G = false;
    // When cH lies between r1 and r2, the best p1 is inside the domain at the upper p3 and qmin_l
    // is the bound. When both are below cH, Q still falls toward the upper p1 there, and F records
    // it for the later cases.
    if (r1 <= cH) {
        if (r2 < cH) {
            F = true;
        } else {
            qlo = qmin_l;
            qhi = rule_p1();
            return;
        }
    }
    if (r3 <= cH && cH <= r4) {
        qlo = qmin_m;
        qhi = swapped ? rule_p3() : rule_p1();
        return;
    }
    // The same test with the axes exchanged: qmin_h if the best p3 is inside the domain at the
    // upper p1, otherwise G records that Q falls toward the upper p3.
    if (q1 <= cH) {
        if (q2 < cH) {
            G = true;
        } else {
            qlo = qmin_h;
            qhi = swapped ? rule_p1() : rule_p3();
            return;
        }
    }
    if (q3 <= cH && cH <= q4) {
        qlo = qmin_m;
        qhi = rule_p3();
        return;
    }
    // Here the l term is too weak against the cross term over the whole domain, so Q falls as p3
    // shrinks. The minimum is at upper p1 and lower p3, the maximum at the opposite corner.
    if (cL < q1) {
        qlo = qmin_c;
        qhi = qmax_b;
        return;
    }
    // At the lower beta Q now rises as p3 shrinks over the whole domain, so the maximum is at the
    // lower p3. F and G pick the minimum: without F it is at lower p1 and upper p3, with F alone
    // at upper p1 and lower p3, with both at the two upper lengths.
    if (q4 < cL) {
        if (F) {
            qhi = qmax_o;
            if (!G) {
                qlo = qmin_c;
            } else {
                qlo = qmin_m;
                qhi = rule_p1();
            }
        } else {
            qlo = qmin_b;
            qhi = rule_p1();
        }
        return;
    }
    // Left over is cL between q1 and q4, which takes the same corners as the case cL < q1.
    qlo = qmin_c;
    qhi = qmax_b;
}

// Index limit of one axis: the smallest n from `from` to `last` with L/n <= d; last + 1 if none.
int limit(float length, int from, int last, float d) {
    // For a length of 10 and d = 3, 10/3 is still above 3 and 10/4 = 2.5 is not, so the limit is
    // 4.
    for (int n = from; n <= last; ++n)
        if (length / static_cast<float>(n) <= d)
            return n;
    return last + 1;
}

// One search over a grid of p1, p2, p3 and beta. search walks the first-level domains, first_level
// builds their candidate lists, split halves the kept ones down to level 7 and trial hands the
// centre of a last domain to the review. The lists and counts are in the shared run, one set per
// level, so a domain's children must be finished before its neighbour is begun.
struct Monoclinic {
    Trinac_Run &run;
    float p1_min, p2_min, p3_min;
    int a_steps, b_steps, c_steps;
    float beta_min, beta_max;
    float beta_star = 3.0f; // the remembered solution's beta, radians

    // The fifth line sets the limit for the first pass, the last input line that for the second,
    // and the last line read that for the whole pattern when more lines were read than are
    // searched. The later limits start from x5, which relies on d falling along the list. With a
    // length of 12 and d values of 5 and 2.5, the first two limits are 3 and 5.
    void set_limits(int axis, float length) {
        const Observed_Lines &ol = run.ol;
        const int x5 = limit(length, 1, 10, ol.d_obs[4]);
        const int xn = x5 > 20 ? x5 : limit(length, x5, 20, ol.d_obs[run.in.n_input_lines - 1]);
        run.index_first5[axis] = x5;
        run.index_search[axis] = xn;
        run.index_max_all[axis] =
            ol.n_read_lines <= ol.n_lines
                ? xn
                : (x5 > 20 ? x5 : limit(length, x5, 20, ol.d_obs[ol.n_read_lines - 1]));
    }

    // Compares the lower corner of a domain with the last solution kept, so that the search does
    // not find the same cell again next to it. The beta margin of 0.009 radian is about half a
    // degree.
    bool remembered(float p1, float p2, float p3, float beta) const {
        return std::fabs(p1 - run.trial_cell[0]) < 0.1f &&
               std::fabs(p2 - run.trial_cell[1]) < 0.1f &&
               std::fabs(p3 - run.trial_cell[2]) < 0.1f && std::fabs(beta - beta_star) < 0.009f;
    }

    // On an extension pass, a domain with its three upper lengths within the former limits has
    // been covered already. One length beyond them is enough to have it searched.
    bool inside_previous(float p1hi, float p2hi, float p3hi) const {
        return run.mono_first_pass == 0 && p1hi <= run.mono_previous[0] &&
               p2hi <= run.mono_previous[1] && p3hi <= run.mono_previous[2];
    }

    // Neighbouring lines that can only be one reflection count as one more unindexed line.
    bool accept(int level) {
        // The pairs count toward this decision only and are not added to the stored unindexed
        // count. With a limit of 3 and one line unindexed, two such pairs make 3 and the domain is
        // dropped: reaching the limit is already too many.
        int pairs = 0;
        Candidate_Lists &cl = run.cand;
        const int n = run.ol.n_lines, limit_r = run.in.unindexed_limit;
        if (run.unindexed_count[level - 1] >= limit_r)
            return false;
        for (int i = 1; i < n; ++i)
            if (cl.n(i, level) == 1 && cl.n(i + 1, level) == 1 &&
                cl.list(i, level)[0] == cl.list(i + 1, level)[0] &&
                run.unindexed_count[level - 1] + ++pairs >= limit_r)
                return false;
        // Reached only by kept domains, so this is the number that passed at each level.
        ++run.level_counts[level - 1];
        return true;
    }

    bool first_level(const Coefficients &c) {
        detail::First_Lists fl(run);
        fl.clear();
        auto pass = [&](const std::array<int, 3> &lim, bool a_pass) {
            for (int h = 0; h <= lim[0]; ++h)
                for (int k = 0; k <= lim[1]; ++k)
                    for (int l = h == 0 ? 0 : -lim[2]; l <= lim[2]; ++l) {
                        if (h == 0 && k == 0 && l == 0)
                            continue;
                        const Hkl t{h, k, l};
                        i64 lo = 0, hi = 0;
                        window(c, t, !a_pass, lo, hi);
                        if (a_pass ? fl.stop_a(lo) : fl.stop_b(lo)) {
                            // While h l >= 0 the lower bound rises with l, so once it is too high
                            // the remaining l can be left out. With h l < 0, l is still moving up
                            // toward zero and a later one can have a lower bound, so just this one
                            // is passed over.
                            if (h * l >= 0)
                                break;
                            continue;
                        }
                        if (a_pass)
                            fl.test_a(t, lo, hi);
                        else
                            fl.test_b(t, lo, hi);
                    }
        };
        pass(run.index_first5, true);
        // The short pass over five lines comes first because it can reject a domain before the
        // wider index ranges are tried.
        if (!fl.count(1, 5))
            return false;
        if (fl.pass_b_needed()) {
            pass(run.index_search, false);
            if (!fl.count(6, fl.n))
                return false;
        }
        return accept(1);
    }

    // A half domain lies inside its parent, so only the reflections that the parent kept are
    // tested again; the lists can only get shorter from level to level.
    bool sublevel(const Coefficients &c, int level) {
        Candidate_Lists &cl = run.cand;
        const int n = run.ol.n_lines;
        int count = run.unindexed_count[level - 2];
        for (int i = 1; i <= n; ++i) {
            // A reference, because the count is read again below, after append has added to the
            // list.
            int &out = cl.n(i, level);
            out = 0;
            // A line already empty at the level above is in the inherited count and must not be
            // counted twice.
            const int in = cl.n(i, level - 1);
            if (in == 0)
                continue;
            const Hkl *src = cl.list(i, level - 1);
            const int obs = run.ol.q_obs_int[i - 1], tol = run.ol.q_tol_int[i - 1];
            for (int j = 0; j < in; ++j) {
                i64 lo = 0, hi = 0;
                window(c, src[j], false, lo, hi);
                if (window_test(lo, hi, obs, tol))
                    cl.append(i, level, src[j]);
            }
            if (out == 0 && ++count == run.in.unindexed_limit)
                return false;
        }
        run.unindexed_count[level - 1] = count;
        return accept(level);
    }

    // Tries the centre of a level-7 domain. At this level the beta width is 5/64 degree, so half
    // of it is 5/128.
    void trial(float p1lo, float p2lo, float p3lo, float betalo) {
        const float half = run.length_step[6] / 2;
        // The review works on the trial cell held in the run, which is also the remembered
        // solution, so the former one is set aside and put back if the new cell is rejected.
        const auto saved = run.trial_cell;
        const float saved_beta = beta_star;
        const float p1 = p1lo + half, p2 = p2lo + half, p3 = p3lo + half;
        const float beta = betalo + 5.0f / 128.0f * deg_to_rad;
        run.trial_cell = {p1, p2, p3};
        beta_star = beta;
        run.trial_beta_deg = beta * rad_to_deg;
        // The edges are a = p1/sin(beta) and c = p3/sin(beta), so the volume a b c sin(beta) comes
        // to p1 p2 p3/sin(beta).
        Review_Solution(run, 5, 4, p1 * p2 * p3 / std::sin(beta));
        if (run.review_verdict == review_rejected) {
            run.trial_cell = saved;
            beta_star = saved_beta;
        } else {
            // remembered compares p1 and p3 and not edges, so the a and c of the kept cell are
            // brought back to that form with the sine of the trial beta.
            run.trial_cell[0] *= std::sin(beta_star);
            run.trial_cell[2] *= std::sin(beta_star);
            listing_separator(run);
        }
    }

    // Cuts a domain in two along each of the four parameters, up to 16 parts, and goes down at
    // once into each part that is kept. The beta width is 5 degrees at level 1, 2.5 at level 2 and
    // 0.078 at level 7.
    void split(int level, float p1l, float p2l, float p3l, float bl) {
        const float s = run.length_step[level - 1];
        const float sb = 5 * deg_to_rad * std::ldexp(1.0f, -(level - 1));
        for (int ib = 0; ib < 2; ++ib) {
            const float betalo = bl + static_cast<float>(ib) * sb, betahi = betalo + sb;
            const float sl = std::sin(betalo), sh = std::sin(betahi);
            const float cl = std::cos(betalo), ch = std::cos(betahi);
            for (int i1 = 0; i1 < 2; ++i1) {
                const float p1lo = p1l + static_cast<float>(i1) * s, p1hi = p1lo + s;
                // p1lo/sl is the smallest a of this part, since the sine falls beyond 90 degrees.
                // A larger i1 only raises it, hence the break.
                if (level == 2 && p1lo / sl >= run.mono_a_limit)
                    break;
                for (int i2 = 0; i2 < 2; ++i2) {
                    const float p2lo = p2l + static_cast<float>(i2) * s, p2hi = p2lo + s;
                    for (int i3 = 0; i3 < 2; ++i3) {
                        const float p3lo = p3l + static_cast<float>(i3) * s, p3hi = p3lo + s;
                        // Exchanging a and c describes the same lattice, so parts where p3 is
                        // wholly at or above p1 are not searched; a further i3 would only raise
                        // p3.
                        if (p3lo >= p1hi)
                            break;
                        if (remembered(p1lo, p2lo, p3lo, betalo))
                            continue;
                        // The smallest volume comes from the lower lengths and the larger sine. It
                        // rises with i3, so too large a value ends the loop. The test on the
                        // largest volume below only skips, because the next i3 may still reach the
                        // shell.
                        if (p1lo * p2lo * p3lo / sl > run.shell_volume_max)
                            break;
                        if (inside_previous(p1hi, p2hi, p3hi))
                            continue;
                        if (p1hi * p2hi * p3hi / sh < run.shell_volume_min)
                            continue;
                        const Coefficients c =
                            coefficients(p1lo, p1hi, p2lo, p2hi, p3lo, p3hi, cl, ch);
                        if (!sublevel(c, level))
                            continue;
                        if (level < 7)
                            split(level + 1, p1lo, p2lo, p3lo, betalo);
                        else
                            trial(p1lo, p2lo, p3lo, betalo);
                    }
                }
            }
        }
    }

    void search() {
        // The remembered solution is moved to 100, 100, 100 and 3 radians, so that a cell from an
        // earlier shell or pass does not hide domains in this one.
        run.level_counts.fill(0);
        run.trial_cell = {100, 100, 100};
        beta_star = 3.0f;
        run.system_solution_count = 0;
        const float s = run.length_step[0];
        const float w = 5 * deg_to_rad;
        const int nbeta = static_cast<int>((beta_max - beta_min) / w);
        for (int ib = 0; ib <= nbeta; ++ib) {
            const float betalo = beta_min + static_cast<float>(ib) * w, betahi = betalo + w;
            // The loop count includes both ends, so a range that is a whole number of steps would
            // get one more starting at beta_max; the small margin absorbs rounding. From 90 to 103
            // degrees the steps start at 90, 95 and 100, and the last one runs on to 105.
            if (betalo >= beta_max - 1e-6f)
                break;
            const float lo_deg = betalo * rad_to_deg, hi_deg = betahi * rad_to_deg;
            Write_Console_Line(run, rt::write_fmt("(a,f7.3,a,f7.3,a)",
                                                  {"  ANGLE RANGE SCANNED :  BETA MIN=", lo_deg,
                                                   "  Deg.  BETA MAX=", hi_deg, " Deg."}));
            write_listing(run,
                          "(' ',2x,'ANGLE RANGE SCANNED :',2x,'BETA MIN=',f7.3,' Deg.  BETA "
                          "MAX=',f7.3,' Deg.')",
                          {lo_deg, hi_deg});
            const float sl = std::sin(betalo), sh = std::sin(betahi);
            const float cl = std::cos(betalo), ch = std::cos(betahi);
            for (int i1 = 0; i1 <= a_steps; ++i1) {
                const float p1lo = p1_min + static_cast<float>(i1) * s, p1hi = p1lo + s;
                if (p1lo / sl >= run.mono_a_limit)
                    break;
                // The upper length is used because it gives the largest spacings and so needs the
                // highest indices. Each axis is set as its loop moves on, and the three must be in
                // place before first_level.
                set_limits(0, p1hi);
                for (int i2 = 0; i2 <= b_steps; ++i2) {
                    const float p2lo = p2_min + static_cast<float>(i2) * s, p2hi = p2lo + s;
                    // Skips a domain in which neither a nor b can reach the least value asked of
                    // the longest edge. c is not tested, p3 being held to p1 below.
                    if (run.longest_edge_min > p1hi / sh && run.longest_edge_min > p2hi)
                        continue;
                    set_limits(1, p2hi);
                    for (int i3 = 0; i3 <= c_steps; ++i3) {
                        const float p3lo = p3_min + static_cast<float>(i3) * s, p3hi = p3lo + s;
                        if (p3lo >= p1hi)
                            break;
                        if (remembered(p1lo, p2lo, p3lo, betalo))
                            continue;
                        if (inside_previous(p1hi, p2hi, p3hi))
                            continue;
                        const float v_lo = p1lo * p2lo * p3lo / sl;
                        // The ceiling is read from the run for each domain, not once, so a lower
                        // value set during the search takes effect at once. It does not apply when
                        // all volumes are asked for.
                        if ((run.in.search_all_volumes == 0 && v_lo > run.volume_ceiling) ||
                            v_lo > run.shell_volume_max)
                            break;
                        if (p1hi * p2hi * p3hi / sh < run.shell_volume_min)
                            continue;
                        set_limits(2, p3hi);
                        const Coefficients c =
                            coefficients(p1lo, p1hi, p2lo, p2hi, p3lo, p3hi, cl, ch);
                        if (!first_level(c))
                            continue;
                        split(2, p1lo, p2lo, p3lo, betalo);
                    }
                }
            }
        }
        detail::end_of_search(run);
    }
};

} // namespace

// The arguments are not in the order of the structure's fields: beta_max comes before beta_min,
// and p2_min is last.
void Monoclinic_Search(Trinac_Run &run, float p1_min, int a_steps, int b_steps, float p3_min,
                       int c_steps, float beta_max, float beta_min, float p2_min) {
    Monoclinic m{run, p1_min, p2_min, p3_min, a_steps, b_steps, c_steps, beta_min, beta_max};
    m.search();
}

// Gives the bounds of one reflection without a search. The lengths are p1, p2 and p3 and not cell
// edges, the angles are in radians, and the results are Q times 1e8.
void Monoclinic_Window(float p1lo, float p1hi, float p2lo, float p2hi, float p3lo, float p3hi,
                       float betalo, float betahi, Hkl t, bool swapped, std::int64_t &lo,
                       std::int64_t &hi) {
    window(coefficients(p1lo, p1hi, p2lo, p2hi, p3lo, p3hi, std::cos(betalo), std::cos(betahi)), t,
           swapped, lo, hi);
}

void Monoclinic_Schedule(Trinac_Run &run) {
    Indexing_Input &in = run.in;
    // The input is changed in place. An angle in radians is far below 89, so a second call finds
    // it converted and leaves it alone.
    if (in.beta_min > 89) {
        in.beta_min *= deg_to_rad;
        in.beta_max *= deg_to_rad;
    }
    const float s = run.length_step[0];
    const float sb_max = std::sin(in.beta_max), sb_min = std::sin(in.beta_min);
    const float p1_min = run.second_edge_min * sb_max, p2_min = 2.5f;
    // Puts p3 on the same grid as p1, starting at or just below 2.5 sin(beta_max). With p1_min =
    // 4, a sine of 1 and a step of 0.4, 3.75 is raised to 4 steps and p3_min is 2.4.
    const float k = std::ceil((p1_min - 2.5f * sb_max) / s);
    const float p3_min = p1_min - k * s;
    // The largest lengths the input allows. The sine of beta_min is used because it is the larger
    // one, so no beta of the range is cut short.
    const float p1f = in.a_max * sb_min, bf = in.b_max, p3f = in.c_max * sb_min;
    float P1, B, P3;
    if (in.search_all_volumes == 1) {
        P1 = p1f;
        B = bf;
        P3 = p3f;
    } else {
        // The longest spacing that the first line allows within its tolerance; its Q must exceed
        // the tolerance. The first limit on the edges is twice that plus 0.5: Q = 0.01 with a
        // negligible tolerance gives 10, hence 20.5. Later passes widen it if nothing is found.
        const float d1 = 1 / std::sqrt(run.ol.q_obs[0] - run.ol.q_tol[0]);
        const float L = 2 * d1 + 0.5f;
        P1 = std::min(L, in.a_max) * sb_min;
        B = std::min(L, in.b_max);
        P3 = std::min(P1, p3f);
    }
    // Captures by reference, so a call on a later pass shows the limits of that pass.
    auto announce_limits = [&] {
        const float a = std::min(in.a_max, P1 / sb_min), c = std::min(in.c_max, P3 / sb_min);
        listing_line(run, "");
        listing_line(run,
                     "   SEARCH OF MONOCLINIC SOLUTION(S) WITHIN THE LIMITS ON LINEAR PARAMETERS");
        listing_line(run, "   " + std::string(71, '*'));
        write_listing(run, "(3x,a,a,f7.3,a,f7.3,a,f7.3)",
                      {"(SLIGHT TOLERANCE ACCEPTED):", "  AMAX=", a, "   BMAX=", B, "   CMAX=", c});
        Write_Monoclinic_Limits(run, a, B, c);
    };
    announce_limits();
    // Taken before the first pass: a later difference from it is the sign that a solution was
    // found.
    const float ceiling = run.volume_ceiling;
    const float change = in.density_flag == 2 ? 1e-6f : 1e-12f;
    run.mono_first_pass = 1;
    for (;;) {
        // Cut to whole steps, but the loops of search include the last one, so the limit is still
        // covered: a span of 5 with a step of 0.4 gives 12, that is 13 domains reaching 5.2.
        const int a_steps = static_cast<int>((P1 - p1_min) / s);
        const int b_steps = static_cast<int>((B - p2_min) / s);
        const int c_steps = static_cast<int>((P3 - p3_min) / s);
        // Divided by the smaller sine, this is the largest a that P1 stands for within the beta
        // range, held to the input's maximum.
        run.mono_a_limit = std::min(in.a_max, P1 / sb_max);
        if (run.mono_first_pass == 0) {
            if (in.density_flag == 2) {
                announce_limits();
            } else {
                const float c = std::min(in.c_max, P3 / sb_max);
                listing_line(run, "");
                listing_line(run, std::string(12, ' ') +
                                      "====> EXTENSION OF THE SEARCH OF MONOCLINIC SOLUTION(S)");
                listing_line(run,
                             std::string(20, ' ') + "WITHIN THE LIMITS ON LINEAR PARAMETERS :");
                write_listing(run, "(14x,a,f8.3,6x,a,f8.3,6x,a,f8.3)",
                              {"A MAX =", run.mono_a_limit, "B MAX =", B, "C MAX =", c});
                Write_Monoclinic_Extension(run, run.mono_a_limit, B, c);
            }
        }
        bool limit_reached = false;
        for (const Volume_Shell &sh : Volume_Shells(run, false, &limit_reached)) {
            run.z_molecules = sh.z;
            Shell_Block(run, sh.lower, sh.upper);
            Unindexed_Loop(run, false, [&] {
                Monoclinic_Search(run, p1_min, a_steps, b_steps, p3_min, c_steps, in.beta_max,
                                  in.beta_min, p2_min);
            });
            // A shell that moved the ceiling ends the whole schedule, with no further shells or
            // wider limits.
            if (std::fabs(run.volume_ceiling - ceiling) > change)
                return;
            listing_line(run, std::string(36, ' ') + "NO SOLUTION");
        }
        if (limit_reached || in.search_all_volumes == 1)
            return;
        // Must be stored before P1, B and P3 are widened, as inside_previous uses it to leave out
        // what this pass has covered.
        run.mono_previous = {P1, B, P3};
        if (P1 >= p1f && B >= bf && P3 >= p3f)
            return;
        // Each limit grows by 8 up to its full value: 20.5 becomes 28.5, or 25 if that is the
        // maximum. P3 is also held to the new P1, since p3 above p1 is not searched.
        const float n1 = std::min(p1f, P1 + 8), nb = std::min(bf, B + 8);
        const float n3 = std::min(std::min(p3f, n1), P3 + 8);
        // With c_max above a_max the c sin(beta) maximum never reaches its full value: a pass
        // that widens nothing is the last.
        if (!(n1 > P1 || nb > B || n3 > P3))
            return;
        P1 = n1;
        B = nb;
        P3 = n3;
        // From now on inside_previous is active and the listing announces an extension.
        run.mono_first_pass = 0;
    }
}

} // namespace lkrn_trinac
