/*
 * Tries the multiples of the basic cell up to IaMax, IbMax and IcMax and keeps those whose
 * reflections account for all the observations. For a candidate, superlattice sets cand, then
 * recip derives the reciprocal metric, genh lists the reflections with qval, match_all pairs them
 * with the observations and closest_sum gives the R_factor. These steps pass their results through
 * the run record and overwrite those of the candidate before, so their order is fixed and
 * keep_best has to copy what a report needs later. At the end report prints the best solution by
 * each criterion and ordering prints the ranked lists. With nothing to list the run ends through
 * stop_run.
 */
#include "tools/supercell/supercell_var.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "library/foundation/math_gen.h"
#include "library/runtime/format.h"
#include "library/runtime/random_source.h"
#include "library/runtime/widened_field.h"

namespace supercell_var {

namespace rt = lkrn_runtime;

namespace {

constexpr float Deg = 0.017453292f;

float clamp_cos(float c) {
    return std::fabs(c) > 1.0f ? std::copysign(1.0f, c) : c;
}

// Matches every observation against the first n d* values of the run; false when one
// observation has none. Keeps at most Max_Match per observation, in order.
bool match_all(Supercell_Run &run, int n) {
    // An observation without a match ends the work at once, and the observations after it still
    // hold the matches of an earlier candidate. The match arrays may therefore be used only after
    // a true result.
    for (int i = 0; i < run.NOBS; ++i) {
        int m = 0;
        const float d = run.Dstar[i], e = run.Derr[i];
        // The walk also ends when the places are full, so further reflections in the window are
        // left out in generation order, even if one of them lies closer.
        for (int j = 0; j < n && m < Max_Match; ++j)
            if (std::fabs(run.ref_dstar[j] - d) <= e)
                run.match[i][m++] = j;
        run.nmatch[i] = m;
        if (m == 0)
            return false;
    }
    return true;
}

// The closest match of each observation (first of equals); the sum of relative differences.
float closest_sum(Supercell_Run &run) {
    // Expects at least one match for each observation, as match_all ensures when it returns true.
    // An observation of 0.5 with its closest reflection at 0.499 adds 0.001 / 0.5 = 0.002 to the
    // sum.
    float sum = 0;
    for (int i = 0; i < run.NOBS; ++i) {
        float best = 0;
        for (int m = 0; m < run.nmatch[i]; ++m) {
            const float r = std::fabs(run.Dstar[i] - run.ref_dstar[run.match[i][m]]) / run.Dstar[i];
            if (m == 0 || r < best) {
                best = r;
                run.closest[i] = run.match[i][m];
            }
        }
        sum += best;
    }
    return sum;
}

// Copies the matched values because the next call of genh overwrites the reflection arrays. The
// number is the position in the solutions counted from 1, so report subtracts one; 0 means that no
// best has been kept yet.
void keep_best(Supercell_Run &run, Best_Record &b, int number, float value) {
    b.number = number;
    b.value = value;
    for (int i = 0; i < run.NOBS; ++i) {
        b.Scal[i] = run.ref_dstar[run.closest[i]];
        b.hkl[i] = run.ref_hkl[run.closest[i]];
    }
}

// The figure of merit in its 8 columns: a near-exact match (R_factor of a few 1e-6) has one
// past 99999.9, which the fixed form would print as asterisks.
std::string fom_field(float fom) {
    return rt::write_fmt(std::fabs(fom) < 99999.95f || !std::isfinite(fom) ? "(f8.1)" : "(1pe8.1)",
                         {fom});
}

void report(Supercell_Run &run, const Best_Record &b, bool by_r) {
    const Solution &s = run.solutions[b.number - 1];
    // Q is R_factor x NRef / 100, so its inverse is the figure of merit defined in the result
    // file's heading. A perfect match has a Q of 0 and gives infinity, which fom_field passes to
    // the fixed form.
    const float fom = 1.0f / s.Q;
    out(run, "");
    std::string line =
        by_r ? rt::write_fmt("(a,f8.4)", {" => Best solution for  R_factor (This may be unreliable "
                                          "for big cells) = ",
                                          s.R_factor})
             : " => Best solution for  F.O.M (Preferred criterion) = " + fom_field(fom);
    out(run, line);
    mess(run, "");
    mess(run, line);
    rt::OutList cell{" => The basic cell is:"};
    // This is the basic cell of the trial that gave the solution, before the multiples are
    // applied. With several trials it differs from solution to solution.
    for (float v : s.cell)
        cell.add(v);
    out(run, rt::write_fmt("(a,6f10.4)", cell));
    line = by_r ? rt::write_fmt("(a,i2,a,i2,a,i2,a,a)", {" => The best cell is:", s.ia, "a x", s.ib,
                                                         "b x", s.ic, "c", "   (F.O.M. = "}) +
                      fom_field(fom) + " )"
                : rt::write_fmt("(a,i2,a,i2,a,i2,a,a,f8.4,a)",
                                {" => The best cell is:", s.ia, "a x", s.ib, "b x", s.ic, "c",
                                 "  (R_factor = ", s.R_factor, " )"});
    out(run, line);
    mess(run, line);
    out(run, " => The observed and calculated values are:");
    out(run, "");
    out(run, "   h   k   l   2theta(obs) 2theta(cal)    Sobs        Scal        Diff");
    for (int i = 0; i < run.NOBS; ++i) {
        const float scal = b.Scal[i];
        // Takes the calculated 1/d back to 2theta in degrees, the reverse of the conversion in
        // input_data.
        const float tcal = 2.0f * std::asin(run.Lambda * 0.5f * scal) * 57.29578f;
        out(run, rt::write_fmt("(3i4,2(2x,f10.4),3(2x,f10.5))",
                               {b.hkl[i][0], b.hkl[i][1], b.hkl[i][2], run.Tth[i], tcal,
                                run.Dstar[i], scal, run.Dstar[i] - scal}));
    }
}

// Needs Nsol to be no more than the number of solutions, which superlattice sees to before the
// call.
void ordering(Supercell_Run &run, bool by_r) {
    const int n = static_cast<int>(run.solutions.size());
    std::vector<float> key(n);
    std::vector<int> index(n);
    // The key is Q and not the figure of merit, because a small Q means a high merit. One sort can
    // thus put the best first by either criterion.
    for (int i = 0; i < n; ++i)
        key[i] = by_r ? run.solutions[i].R_factor : run.solutions[i].Q;
    lkrn_math_general::sort_r(key, n, index);
    out(run, "");
    out(run, by_r ? " => ORDERING by R_factor" : " => ORDERING by F.O.M.");
    out(run, "");
    out(run, rt::write_fmt("(a,i3,a)", {" => The best ", run.Nsol, " solutions are:"}));
    out(run, "");
    const bool trials = run.NTRIALS > 1;
    out(run, trials ? "   N    Cell indices       R_factor   No.of Reflections   F.O.M.      Basic "
                      "Cell"
                    : "   N    Cell indices       R_factor   No.of Reflections   F.O.M.");
    for (int p = 0; p < run.Nsol; ++p) {
        // The sort numbers the solutions from 1, hence the subtraction.
        const Solution &s = run.solutions[index[p] - 1];
        // The figure of merit keeps a blank after the count of reflections: a near-exact match
        // (1.7e9 for one reflection) would run into it or print as asterisks.
        const std::string merit = rt::kept_f(1.0f / s.Q, 14, 3, true);
        rt::OutList items{p + 1, " (", s.ia, s.ib, s.ic, " )    ", s.R_factor, s.NRef, merit};
        if (trials)
            for (float v : s.cell)
                items.add(v);
        out(run, rt::write_fmt(trials ? "(i4,a,3i5,a,f8.4,5x,i10,a,6f10.4)"
                                      : "(i4,a,3i5,a,f8.4,5x,i10,a)",
                               items));
    }
}

} // namespace

// Must run after cand is set and before genh or qval, which read the fields it fills. For a
// right-angled cell of 10 x 5 x 4 the volume is 200 and the reciprocal edges are 0.1, 0.2 and
// 0.25.
void recip(Supercell_Run &run) {
    const auto &c = run.cand;
    const float ca = std::cos(c[3] * Deg), cb = std::cos(c[4] * Deg), cg = std::cos(c[5] * Deg);
    const float sa = std::sin(c[3] * Deg), sb = std::sin(c[4] * Deg), sg = std::sin(c[5] * Deg);
    // fabs keeps a rounding error just below zero from turning the root into NaN for a nearly flat
    // cell.
    run.V = c[0] * c[1] * c[2] *
            std::sqrt(std::fabs(1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg));
    run.as = c[1] * c[2] * sa / run.V;
    run.bs = c[2] * c[0] * sb / run.V;
    run.cs = c[0] * c[1] * sg / run.V;
    const float cas = clamp_cos((cb * cg - ca) / (sb * sg));
    const float cbs = clamp_cos((cg * ca - cb) / (sg * sa));
    const float cgs = clamp_cos((ca * cb - cg) / (sa * sb));
    run.sas = std::sqrt(std::fabs(1.0f - cas * cas));
    run.sbs = std::sqrt(std::fabs(1.0f - cbs * cbs));
    run.sgs = std::sqrt(std::fabs(1.0f - cgs * cgs));
    // The mixed terms of the squared length, with their factor 2, are worked out once per cell
    // because qval runs for every index triple that genh tests.
    run.t23 = 2.0f * run.bs * run.cs * cas;
    run.t31 = 2.0f * run.cs * run.as * cbs;
    run.t12 = 2.0f * run.as * run.bs * cgs;
}

// The length 1/d of the reciprocal vector h, k, l, on the same scale as the observed d*. In the 10
// x 5 x 4 cell the reflection 2 1 0 gives the root of 0.04 + 0.04, about 0.283.
float qval(const Supercell_Run &run, int h, int k, int l) {
    const float fh = static_cast<float>(h), fk = static_cast<float>(k), fl = static_cast<float>(l);
    return std::sqrt(run.as * run.as * fh * fh + run.bs * run.bs * fk * fk +
                     run.cs * run.cs * fl * fl + run.t23 * fk * fl + run.t31 * fl * fh +
                     run.t12 * fh * fk);
}

void genh(Supercell_Run &run, int Ind) {
    const float dm = run.Dstar_Max;
    // The walk of the indices ends at Max_Ref reflections anyway.
    const auto bound = [](float x) {
        // The comparison comes before the cast because converting a float too large for an int is
        // undefined. NaN fails the comparison as well and gives Max_Ref.
        return x < static_cast<float>(Max_Ref) ? static_cast<int>(x) : Max_Ref;
    };
    // No index of a reflection within Dstar_Max exceeds Dstar_Max times its real edge; the
    // reciprocal forms alone fall short of it in oblique cells and lose reflections.
    const auto &c = run.cand;
    // The added 1 makes up for the cut to a whole number: a limit of 0.51 with an edge of 20 gives
    // 10.2, cut to 10, and h runs to 11. Triples that turn out too far away are dropped by the
    // test on d.
    const int hmax = 1 + std::max({bound(dm * run.sgs / run.as), bound(dm * run.sbs / run.as),
                                   bound(dm * c[0])});
    const int kmax = 1 + std::max({bound(dm * run.sas / run.bs), bound(dm * run.sgs / run.bs),
                                   bound(dm * c[1])});
    const int lmax = 1 + std::max({bound(dm * run.sas / run.cs), bound(dm * run.sbs / run.cs),
                                   bound(dm * c[2])});
    // Ind narrows the signs that are walked: 2 leaves out negative k, 3 leaves out negative k and
    // l, and other values keep both signs. h is never negative, since a reflection and its
    // opposite have the same d*.
    const int k0 = (Ind == 2 || Ind == 3) ? 0 : -kmax;
    const int l0 = Ind == 3 ? 0 : -lmax;
    // The arrays keep their full size from one candidate to the next. Entries from NRef on are
    // leftovers, so readers must stop at NRef.
    run.ref_dstar.resize(Max_Ref);
    run.ref_hkl.resize(Max_Ref);
    run.NRef = 0;
    for (int h = 0; h <= hmax; ++h)
        for (int k = k0; k <= kmax; ++k)
            for (int l = l0; l <= lmax; ++l) {
                // In the plane h = 0 opposite triples would both turn up, so one of them is
                // dropped: 0 -1 1 stays and 0 1 -1 goes. The test also removes 0 0 0.
                if (h == 0 && !(l > 0 || (l == 0 && k > 0)))
                    continue;
                if (run.NRef >= Max_Ref)
                    return;
                const float d = qval(run, h, k, l);
                if (d <= dm) {
                    run.ref_dstar[run.NRef] = d;
                    run.ref_hkl[run.NRef] = {h, k, l};
                    ++run.NRef;
                }
            }
}

// Draws a new basic cell into Cell_Par for a trial. The limits were fixed when the input was read,
// so the draws do not drift although the cell of the last trial is overwritten.
void cell_setup(Supercell_Run &run) {
    if (run.NTRIALS <= 1)
        return;
    auto &p = run.Cell_Par;
    const auto draw = [&](int i) {
        // A random number of 0 gives the lower limit and one of 1 the upper, linear in between.
        p[i] = run.Cell_Min[i] + rt::random_number() * (run.Cell_Max[i] - run.Cell_Min[i]);
    };
    // Just the free parameters are drawn, and the rest are copied or set so that the cell keeps
    // the shape of its system. Drawing them apart would break equal edges or right angles.
    switch (run.CSYSTEM) {
    case 2:
        draw(0), draw(1), draw(2), draw(4);
        p[3] = p[5] = 90;
        break;
    case 3:
        draw(0), draw(1), draw(2);
        p[3] = p[4] = p[5] = 90;
        break;
    case 4:
        draw(0), draw(2);
        p[1] = p[0];
        p[3] = p[4] = p[5] = 90;
        break;
    case 5:
        // Three equal edges and three equal angles: one edge and the first angle decide the whole
        // cell.
        draw(0), draw(3);
        p[1] = p[2] = p[0];
        p[4] = p[5] = p[3];
        break;
    case 6:
        draw(0), draw(2);
        p[1] = p[0];
        p[3] = p[4] = 90;
        p[5] = 120;
        break;
    case 7:
        draw(0);
        p[1] = p[2] = p[0];
        p[3] = p[4] = p[5] = 90;
        break;
    default:
        // Without constraints between them, the three edges and three angles are drawn
        // independently.
        for (int i = 0; i < 6; ++i)
            draw(i);
    }
}

void superlattice(Supercell_Run &run) {
    run.solutions.clear();
    run.solutions.reserve(Max_Sol);
    run.best_r = Best_Record{};
    run.best_q = Best_Record{};
    bool full = false;
    // The flag is tested in the outer loops because the break further down leaves only the
    // innermost one.
    for (int trial = 0; trial < run.NTRIALS && !full; ++trial) {
        cell_setup(run);
        for (int ia = 1; ia <= run.IaMax && !full; ++ia)
            for (int ib = 1; ib <= run.IbMax && !full; ++ib)
                for (int ic = 1; ic <= run.IcMax; ++ic) {
                    const auto &p = run.Cell_Par;
                    // The multiples stretch the edges and leave the angles as they are: 2, 1, 3 on
                    // a cell of 5 x 6 x 7 gives 10 x 6 x 21.
                    run.cand = {ia * p[0], ib * p[1], ic * p[2], p[3], p[4], p[5]};
                    recip(run);
                    genh(run, run.Ind);
                    if (!match_all(run, run.NRef))
                        continue;
                    const float r = closest_sum(run);
                    // Checked before the new solution is added, so the message appears when one
                    // more is found than the store takes, not when the last place is filled.
                    if (static_cast<int>(run.solutions.size()) == Max_Sol) {
                        both(run, rt::write_fmt("(a,i4,a)",
                                                {" => The store of solutions is full (", Max_Sol,
                                                 " cells): the search stops here"}));
                        full = true;
                        break;
                    }
                    // The figure of merit is kept as its inverse, so that smaller is better for
                    // both criteria. An R_factor of 0.02 with 250 reflections gives a Q of 0.05,
                    // which is a merit of 20. Larger cells generate more reflections and are held
                    // back by this.
                    Solution s{ia, ib, ic, run.NRef, r, r * 0.01f * run.NRef, run.Cell_Par};
                    run.solutions.push_back(s);
                    const int count = static_cast<int>(run.solutions.size());
                    // A strict comparison, so of equal candidates the one found first stays the
                    // best. The two criteria are tested separately and one candidate may win both.
                    if (r < run.best_r.value) {
                        keep_best(run, run.best_r, count, r);
                        both(run, rt::write_fmt("(a,i5,a,3i3,a,f12.4)",
                                                {" => SOLUTION No:", count, " (", ia, ib, ic,
                                                 " )  R_factor:", r}));
                    }
                    if (s.Q < run.best_q.value) {
                        keep_best(run, run.best_q, count, s.Q);
                        both(run,
                             rt::write_fmt("(a,i5,a,3i3,a,a)",
                                           {" => SOLUTION No:", count, " (", ia, ib, ic,
                                            " )  F.O.M.:", rt::kept_f(1.0f / s.Q, 14, 4, true)}));
                    }
                }
    }
    const int count = static_cast<int>(run.solutions.size());
    if (count == 0) {
        both(run, " => There is no SOLUTION!");
    } else {
        report(run, run.best_r, true);
        report(run, run.best_q, false);
    }
    // Fewer solutions may exist than were asked for, and ordering would otherwise read past the
    // end of its index.
    run.Nsol = std::min(run.Nsol, count);
    // Also taken when the input asked for no solutions. The status 0 makes this a normal end: no
    // line blames the input file, and supercell_main still closes the result file.
    if (run.Nsol <= 0)
        stop_run(run, " => No solution ... press <enter> to close", 0);
    ordering(run, true);
    ordering(run, false);
}

} // namespace supercell_var
