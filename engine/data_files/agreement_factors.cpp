/*
 * Measures how closely the calculated profile of one pattern follows the observed one and reports
 * the result. Pattern_Agreement_Sums passes once over the points in the shared work arrays and
 * leaves sums and factors in the pattern's record; the Bragg set comes from subtracting the points
 * without a reflection from the totals. Rexp_DW_Indicators turns those sums, the counts N and the
 * refined-parameter count into Dof, Rexp and Chi2, and Rietveld_R_Factors prints them. For one
 * pattern they must run in that order, because each reads what the one before stored, with the
 * work arrays and N already current. Pattern and point numbers start at 1, array indices one
 * lower.
 */
#include "engine/data_files/agreement_factors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/front_end/front_end.h"
#include "engine/model/background_at_point.h"
#include "engine/model/engine_tables.h"
#include "engine/model/point_weight.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/runtime/widened_field.h"

namespace lkrn_agreement_factors {

namespace {

constexpr int Listing_Unit = 7;
constexpr int Summary_Unit = 8;
constexpr int Rpa_Unit = 2;
constexpr int Converged_Status = 123;

// A zero denominator prints 0: no Inf or NaN reaches a listing or the .rpa file.
float ratio(float num, float den) {
    return den == 0.0f ? 0.0f : num / den;
}
// Zero, negative and NaN arguments give 0. The Bragg sums are differences of float sums, so
// rounding can leave one slightly below zero, and std::sqrt would turn that into NaN.
float root(float x) {
    return x > 0.0f ? std::sqrt(x) : 0.0f;
}

// The points left out are those the cycle's profile pass left out: the ordering
// of reflections marks them (KR = MaxREFLX), so the sums and the counts N_All
// and N_Bragg of the same cycle always cover the same points, whatever the
// order of the regions or a region that ends at the first point.
std::vector<char> excluded_scratch;
// Returns flags indexed by the point number itself, 1 to n; entry 0 is a filler. The reference is
// to one buffer shared by all patterns, so it describes this pattern only until the next call for
// another one.
const std::vector<char> &excluded_points(int pattern) {
    const std::size_t q = static_cast<std::size_t>(pattern - 1);
    const int n = lkrn_run_dimensions::Run_Dimensions.NPTS[q];
    const int maxreflx = lkrn_run_dimensions::Run_Dimensions.MaxREFLX;
    const auto &kr = lkrn_work_arrays::Point_Arrays.KR;
    // The buffer only grows. After a longer pattern, entries beyond n keep old flags, so callers
    // must stop at NPTS and not at size().
    if (excluded_scratch.size() < static_cast<std::size_t>(n) + 1)
        excluded_scratch.resize(static_cast<std::size_t>(n) + 1);
    excluded_scratch[0] = 0;
    for (int i = 1; i <= n; ++i)
        excluded_scratch[static_cast<std::size_t>(i)] =
            kr(static_cast<std::size_t>(i - 1), q) == maxreflx ? 1 : 0;
    return excluded_scratch;
}

struct Point_Values {
    float yo, var, yc, b;
    int kr;
};

// Gathers point i of a pattern. YC holds the calculated profile without background, so b is added
// here and yc compares directly with yo; callers get the net observed value as yo - b.
Point_Values point(int i, int pattern) {
    const auto &pa = lkrn_work_arrays::Point_Arrays;
    const std::size_t q = static_cast<std::size_t>(pattern - 1);
    const std::size_t ii = static_cast<std::size_t>(i - 1);
    Point_Values v;
    v.b = lkrn_profile_background::Background_At_Point(i, pattern);
    v.yo = pa.Y(ii, q);
    v.var = pa.VAR(ii, q);
    v.yc = pa.YC(ii, q) + v.b;
    v.kr = pa.KR(ii, q);
    return v;
}

// True when at least one reflection contributes to the point: 0 means none, and MaxREFLX is the
// exclusion mark rather than a reflection.
bool bragg(int kr) {
    return kr != 0 && kr != lkrn_run_dimensions::Run_Dimensions.MaxREFLX;
}

// Running totals over one set of points. The Durbin-Watson sum dw is left out of add() because its
// term needs the preceding point, which only the caller's loop knows.
struct Sums {
    float ydif = 0, yobs = 0, ycal = 0, wyobs2 = 0, resid = 0, ynet = 0, wynet2 = 0, dev = 0,
          corr = 0, dw = 0;
    void add(float delta, float yo, float yc, float w, float yn, float d, float c) {
        dev += d;
        corr += c;
        ydif += std::fabs(delta);
        resid += w * delta * delta;
        yobs += yo;
        wyobs2 += w * yo * yo;
        ycal += yc;
        ynet += yn;
        wynet2 += w * yn * yn;
    }
};

// Derives the four profile factors, in percent, from the totals. The conventional forms change
// only the denominator, to background-subtracted intensities: with ydif 5, yobs 100 and ynet 50,
// Rp is 5 and Rp_Conv is 10. The weighted pair takes a root: resid 4 over wyobs2 400 gives Rwp 10.
void set_factors(Agreement_Set &s, const Sums &t) {
    s.SumYdif = t.ydif;
    s.SumYobs = t.yobs;
    s.SumYcal = t.ycal;
    s.SumwYobsSQ = t.wyobs2;
    s.Residual = t.resid;
    s.SumYnet = t.ynet;
    s.SumwYnetSQ = t.wynet2;
    s.Rp_Conv = 100.0f * ratio(s.SumYdif, s.SumYnet);
    s.Rp = 100.0f * ratio(s.SumYdif, s.SumYobs);
    s.Rwp = 100.0f * root(ratio(s.Residual, s.SumwYobsSQ));
    s.Rwp_Conv = 100.0f * root(ratio(s.Residual, s.SumwYnetSQ));
}

// Computes Scor by following runs of neighbouring Bragg points whose residuals have the same sign.
// Within a run, A adds up the correlated part of the normalised residuals before it is squared,
// while S collects squares that are independent of each other; a long run therefore weighs more
// than the same residuals with alternating signs. Reads rec.Bragg.Residual, so the Bragg factors
// must be set before the call.
void correlated_residuals(int pattern) {
    auto &rec = agreement_of(pattern);
    const int n = lkrn_run_dimensions::Run_Dimensions.NPTS[static_cast<std::size_t>(pattern - 1)];
    const auto &excl = excluded_points(pattern);
    // With r_prev at 0 the first Bragg point takes the else branch and adds nothing, and v_prev at
    // 1 keeps that branch's division defined.
    float S = 0, A = 0, r_prev = 0, v_prev = 1;
    bool run = false;
    for (int j = 2; j <= n; ++j) {
        const Point_Values v = point(j, pattern);
        if (!bragg(v.kr) || excl[static_cast<std::size_t>(j)])
            continue;
        const float r = v.yo - v.yc; // yo - b - YC
        // The comparison is strict, so a residual of exactly 0 ends a run. Points skipped above
        // leave r_prev and v_prev alone, so a run carries on across a gap.
        if (r_prev * r > 0.0f) {
            // The first pair of a run closes the amplitude left from before it, then starts A
            // afresh. Without the flag, each further pair would square A too early and the run
            // would lose its correlation.
            if (!run) {
                S = S + A * A;
                A = 0;
                run = true;
            }
            const float t_prev = r_prev * r_prev / v_prev;
            // rho grows from 0 towards 1 with the size of the two residuals. For two normalised
            // residuals of 1, s is the root of 12.57, or 3.545, and rho is 3.545 / 5.545 = 0.639:
            // A gains 0.639 and S gains 1 - 0.409 = 0.591.
            const float s = std::sqrt(6.2831855f * (r * r / v.var + t_prev));
            const float rho = s / (2.0f + s);
            A = A + std::sqrt(t_prev) * rho;
            S = S + t_prev * (1.0f - rho * rho);
        } else {
            // A sign change closes the run: its amplitude enters S squared, and the previous point
            // starts a new amplitude of its own.
            S = S + A * A;
            A = std::fabs(r_prev) / std::sqrt(v_prev);
            run = false;
        }
        r_prev = r;
        v_prev = v.var;
    }
    // Without a Bragg residual there is nothing to scale: 0.
    rec.Scor = root(ratio(S + A * A, rec.Bragg.Residual));
    lkrn_runtime::write_unit(Summary_Unit, "(a,f7.4)", {" => Scor:", rec.Scor});
    lkrn_runtime::write_unit(Listing_Unit, "(2/,a,f7.4,/,a,/,a,/,a,/)",
                             {"   Standard deviations have to be multiplied by:", rec.Scor,
                              "   (correlated residuals) See references:",
                              "   -J.F.Berar and P.Lelann, J. Appl. Cryst. 24, 1-5 (1991)",
                              "   -J.F.Berar, Acc. in Pow. Diff. II, NIST Sp.Pub. 846, 63 (1992)"});
}

} // namespace

// Fills both point sets in a single pass. Each counted point goes into `all`, and also into `off`
// when no reflection reaches it; the Bragg sums are the difference. N is not touched here.
void Pattern_Agreement_Sums(int pattern, int cycle, int status) {
    auto &rec = agreement_of(pattern);
    const int n = lkrn_run_dimensions::Run_Dimensions.NPTS[static_cast<std::size_t>(pattern - 1)];
    const auto &excl = excluded_points(pattern);
    Sums all, off; // all non-excluded points; those without Bragg contribution
    int counter = 0;
    float d_prev = 0;
    const int iwg = lkrn_engine_tables::Iwg[static_cast<std::size_t>(pattern - 1)];
    const bool modified = lkrn_point_weight::Weight_Differs_From_Variance(iwg);
    // Gives the coefficient reference something to bind to when the weights are plain 1/variance,
    // so that WGHT is read only for a modified scheme.
    static const std::array<float, 6> no_coefficients{};
    const auto &coefficients =
        modified ? lkrn_work_arrays::Reflection_Arrays.WGHT(static_cast<std::size_t>(pattern - 1))
                       .coefficients
                 : no_coefficients;
    float fit_residual = 0;
    for (int i = 1; i <= n; ++i) {
        if (excl[static_cast<std::size_t>(i)])
            continue;
        ++counter;
        const Point_Values v = point(i, pattern);
        // The reported factors use 1/variance whatever the weighting scheme; the scheme's own
        // weights enter fit_residual alone. The variance of a counted point must be positive,
        // since it is divided by here and its root is divided by below.
        const float w = 1.0f / v.var;
        const float delta = v.yo - v.yc;
        if (modified)
            fit_residual +=
                lkrn_point_weight::Modified_Weight(iwg, v.yo, v.yc, v.var, coefficients) * delta *
                delta;
        const float ynet = v.yo - v.b;
        const float d = delta / std::sqrt(v.var);
        float dw = 0;
        // The first counted point has no predecessor and gives no term. Excluded points are
        // skipped, so the points on either side of an excluded region count as neighbours. A pair
        // belongs to the set of its second point.
        if (counter > 1) {
            dw = (d - d_prev) * (d - d_prev);
            all.dw += dw;
        }
        d_prev = d;
        // Deviance term yo ln(yo/yc) - (yo - yc), doubled after the loop. For yo 110 and yc 100 it
        // is 10.484 - 10 = 0.484, so 0.968 after doubling, close to the 1.0 that delta squared
        // over a variance of 100 would give. It stays 0 where either value vanishes, as the
        // logarithm has no finite value there.
        float D = 0;
        if (std::fabs(v.yc) > 1.0E-10f && std::fabs(v.yo) > 1.0E-10f)
            D = v.yo * std::log(std::fabs(v.yo / v.yc)) - delta;
        // 1/yc is left out where yc vanishes, as the deviance leaves it out.
        const float c = std::fabs(v.yc) > 1.0E-10f ? 1.0f / v.yc : 0.0f;
        all.add(delta, v.yo, v.yc, w, ynet, D, c);
        // Excluded points are already gone, so this selects the points with KR = 0.
        if (!bragg(v.kr)) {
            off.add(delta, v.yo, v.yc, w, ynet, D, c);
            off.dw += dw;
        }
    }
    Agreement_Set &a = rec.All;
    rec.Fit_Residual = modified ? fit_residual : all.resid;
    a.Deviance_Correction = all.corr / 6.0f;
    a.DW_Stat = ratio(all.dw, all.resid);
    a.Deviance = 2.0f * all.dev;
    set_factors(a, all);

    // When no point has a Bragg contribution, both accumulators have seen the same additions in
    // the same order, so these differences are exactly 0 and ratio() turns the factors into 0.
    Sums b;
    b.ydif = all.ydif - off.ydif;
    b.yobs = all.yobs - off.yobs;
    b.ycal = all.ycal - off.ycal;
    b.wyobs2 = all.wyobs2 - off.wyobs2;
    b.resid = all.resid - off.resid;
    b.ynet = all.ynet - off.ynet;
    b.wynet2 = all.wynet2 - off.wynet2;
    Agreement_Set &g = rec.Bragg;
    // The values in `a` are already scaled by 2 and by 1/6, so the `off` sums need the same
    // scaling before they are subtracted.
    g.Deviance = a.Deviance - 2.0f * off.dev;
    g.Deviance_Correction = a.Deviance_Correction - off.corr / 6.0f;
    g.DW_Stat = ratio(all.dw - off.dw, b.resid);
    set_factors(g, b);

    // Kept last because the call divides by the Bragg residual stored just above. It also prints,
    // which is why it waits for the final cycle, convergence or a requested stop.
    if (cycle == lkrn_engine_tables::NCY || status == Converged_Status ||
        lkrn_run_globals::Last_Cycle_Asked)
        correlated_residuals(pattern);
}

int Parameter_Share(int refined_parameters) {
    const int npatt = lkrn_run_dimensions::Run_Dimensions.NPATT;
    int refined = 0;
    for (int p = 1; p <= npatt && p <= static_cast<int>(lkrn_engine_tables::Pattern_Flag.size());
         ++p)
        if (lkrn_engine_tables::Pattern_Flag[static_cast<std::size_t>(p - 1)] != 0)
            ++refined;
    // With 25 parameters and 3 refined patterns the share is 8, the remainder being dropped. The
    // lower bound of 1 avoids dividing by zero when no pattern is refined.
    return refined_parameters / std::max(refined, 1);
}

// Works from SumwYobsSQ, Rwp and the deviance of the current cycle, so it must follow
// Pattern_Agreement_Sums, and N must already be counted.
void Rexp_DW_Indicators(int pattern) {
    auto &rec = agreement_of(pattern);
    const int share = Parameter_Share(lkrn_run_globals::Refined_Parameter_Count);
    for (Agreement_Set *s : {&rec.All, &rec.Bragg}) {
        const int N = s->N;
        // The absolute value keeps the roots below defined when there are more parameters than
        // points: N 10 with a share of 12 gives Dof 2.
        s->Dof = std::fabs(static_cast<float>(N - share));
        s->Rexp = 100.0f * root(ratio(s->Dof, s->SumwYobsSQ));
        s->Dev_Star = ratio(s->Deviance, s->Deviance_Correction + s->Dof);
        // Adding 2 to N keeps the root above zero for an empty point set. For N 1010 and Dof 1000
        // this gives 2 (1.009 - 0.0971), or about 1.824.
        s->DW_Exp = 2.0f * (ratio(static_cast<float>(N - 1), s->Dof) -
                            3.0902f / std::sqrt(static_cast<float>(N + 2)));
        // SumwYobsSQ cancels in this quotient, so Chi2 equals Residual / Dof: 2000 over 1000 gives
        // 2, and N_Sigma_GoF is then the root of 500, about 22.4. If Rexp is 0, Chi2 becomes 0 as
        // well.
        const float q = ratio(s->Rwp, s->Rexp);
        s->Chi2 = q * q;
        s->N_Sigma_GoF = (s->Chi2 - 1.0f) * std::sqrt(0.5f * s->Dof);
    }
}

namespace {

void write_out(std::string_view fmt, const lkrn_runtime::OutList &items) {
    lkrn_runtime::write_unit(Listing_Unit, fmt, items);
}
void write_sum(std::string_view fmt, const lkrn_runtime::OutList &items) {
    lkrn_runtime::write_unit(Summary_Unit, fmt, items);
}

constexpr std::string_view Fmt_R =
    "(\" => R-Factors: \",2G10.3,\" Chi2:\",G10.3,\" DW-Stat.:\",F8.4,"
    "\"   Patt#:\",I3)";
constexpr std::string_view Fmt_Exp = "(\" => Expected :          \",G10.3,26(\" \"),F8.4)";
constexpr std::string_view Fmt_Dev = "(\" => Deviance :\",G10.3,\"     Dev*: \",G11.4)";
constexpr std::string_view Fmt_GoF = "(\" => GoF-index:\",G9.2,\"     Sqrt(Residual/N)\")";
constexpr std::string_view Fmt_NPC = "(\" => N-P+C: \",I5)";
constexpr std::string_view Fmt_Sums =
    "(/,\" =>    SumYdif       SumYobs      SumYcal      SumwYobsSQ     Residual    Condition\","
    "/,\" \",6G14.4,/)";
constexpr std::string_view Fmt_Conv =
    "(/,\" => Conventional Rietveld Rp,Rwp,Re and Chi2: \",3G10.3,G11.4,/,"
    "\" => (Values obtained using Ynet, but true sigma(y))\",/,"
    "\" =>  SumYnet, Sum(w Ynet**2): \",2G14.4,/)";
constexpr std::string_view Fmt_Sum_R =
    "(\" =>  R-factors (not corrected for background) for Pattern:\",I3,/,\" => Rp:\",G10.3,"
    "\" Rwp:\",G10.3,\" Rexp:\",F8.2,\" Chi2:\",G10.3,\"  \",A,\" refinement\")";
constexpr std::string_view Fmt_Sum_Conv =
    "(\" => Conventional Rietveld R-factors for Pattern:\",I3,/,\" => Rp:\",G10.3,\" Rwp:\",G10.3,"
    "\" Rexp:\",F8.2,\" Chi2:\",G10.3)";
constexpr std::string_view Fmt_Sum_Dev = "(\" => Deviance: \",G10.3,\"     Dev*  : \",G11.4,/,"
                                         "\" => DW-Stat.: \",F9.4,\"     DW-exp: \",F10.4)";

// Rexp_Conv must be set before the call. SumwYnetSQ cancels here, so the result is again Residual
// / Dof and matches Chi2 apart from rounding, or is 0 when SumwYnetSQ is 0.
float conventional_chi2(const Agreement_Set &s) {
    const float q = ratio(s.Rwp_Conv, s.Rexp_Conv);
    return q * q;
}

} // namespace

// Prints the two point sets one after the other. Although mainly a printer, it also stores
// Rexp_Conv in both sets whatever the flags say, so a later reader of that field depends on this
// call.
void Rietveld_R_Factors(int pattern, bool listing, bool summary, int cycle,
                        std::span<const std::string> labels) {
    auto &rec = agreement_of(pattern);
    Agreement_Set &a = rec.All;
    Agreement_Set &g = rec.Bragg;
    // A pattern beyond the end of labels gets a general label instead of an out-of-range read.
    const std::string_view label =
        static_cast<std::size_t>(pattern) <= labels.size()
            ? std::string_view(labels[static_cast<std::size_t>(pattern - 1)])
            : std::string_view("L.S.");
    const bool rpa = summary && lkrn_engine_tables::Rpa > 0;
    const int share = Parameter_Share(lkrn_run_globals::Refined_Parameter_Count);
    const float cond = lkrn_run_globals::Condition_Value;

    // All non-excluded points.
    const std::string head_all =
        " ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:";
    if (listing) {
        write_out("(/,A,I3,/)", {head_all, pattern});
        write_out(Fmt_R, {a.Rp, a.Rwp, a.Chi2, a.DW_Stat, pattern});
        write_out(Fmt_Exp, {a.Rexp, a.DW_Exp});
        write_out(Fmt_Dev, {a.Deviance, a.Dev_Star});
        // This index divides by the number of points, whereas Chi2 divides by Dof, so it is not
        // the root of Chi2.
        write_out(Fmt_GoF, {root(ratio(a.Residual, static_cast<float>(a.N)))});
    }
    lkrn_front_end::Write_Message(
        lkrn_runtime::write_fmt(Fmt_R, {a.Rp, a.Rwp, a.Chi2, a.DW_Stat, pattern}));
    lkrn_front_end::Write_Message(lkrn_runtime::write_fmt(Fmt_Exp, {a.Rexp, a.DW_Exp}));
    if (summary)
        write_sum("(/,A,I3,/,/,2(A,I3))", {head_all, pattern, "  => Cycle:", cycle,
                                           " => MaxCycle:", lkrn_engine_tables::NCY});
    // Printed with its sign, unlike Dof: 10 points with a share of 12 show -2 here while Dof is 2.
    if (listing)
        write_out(Fmt_NPC, {a.N - share});
    if (summary)
        write_sum(Fmt_NPC, {a.N - share});
    if (listing)
        write_out(Fmt_Sums, {a.SumYdif, a.SumYobs, a.SumYcal, a.SumwYobsSQ, a.Residual, cond});
    // Computed outside the flag tests because the console lines below need it even when neither
    // file is written.
    a.Rexp_Conv = 100.0f * root(ratio(a.Dof, a.SumwYnetSQ));
    const float chi2c = conventional_chi2(a);
    if (listing)
        write_out(Fmt_Conv, {a.Rp_Conv, a.Rwp_Conv, a.Rexp_Conv, chi2c, a.SumYnet, a.SumwYnetSQ});
    lkrn_front_end::Write_Message_Value(" Conventional Rietveld R-factors for Pattern:", pattern,
                                        0.0f, 1);
    lkrn_front_end::Write_Message(lkrn_runtime::write_fmt(
        "(A,G10.3,A,G10.3,A,F8.2,A,G10.3)", {" => Rp:", a.Rp_Conv, " Rwp:", a.Rwp_Conv, " Rexp:",
                                             a.Rexp_Conv, "                        Chi2:", chi2c}));
    if (summary) {
        write_sum(Fmt_Sum_R, {pattern, a.Rp, a.Rwp, a.Rexp, a.Chi2, label});
        write_sum(Fmt_Sum_Conv, {pattern, a.Rp_Conv, a.Rwp_Conv, a.Rexp_Conv, chi2c});
        write_sum(Fmt_Sum_Dev, {a.Deviance, a.Dev_Star, a.DW_Stat, a.DW_Exp});
    }
    if (rpa) {
        lkrn_runtime::write_unit(Rpa_Unit, "(\"RFAR \",4G11.4)", {a.Rp, a.Rwp, a.Rexp, a.Chi2});
        lkrn_runtime::write_unit(Rpa_Unit, "(\"RFAC \",4G11.4,I8)",
                                 {a.Rp_Conv, a.Rwp_Conv, a.Rexp_Conv, chi2c, a.N - share});
        lkrn_runtime::write_unit(Rpa_Unit, "(\"DEVA \",4G11.4)",
                                 {a.Deviance, a.Dev_Star, a.DW_Stat, a.DW_Exp});
    }
    if (summary) {
        // A Chi2 far above 1 on many points outgrows the eight columns.
        const std::string f =
            "(\" => N-sigma of the GoF: \"," + lkrn_runtime::widened_f(8, 3, a.N_Sigma_GoF) + ")";
        // This line goes to the listing under the summary flag, not the listing flag, so a run
        // with the summary alone still writes it there.
        write_out(f, {a.N_Sigma_GoF});
        write_sum(f, {a.N_Sigma_GoF});
    }

    // Points with Bragg contribution; nothing to the console.
    const std::string head_b =
        " ==> RELIABILITY FACTORS FOR POINTS WITH BRAGG CONTRIBUTIONS FOR PATTERN:";
    if (listing) {
        write_out("(/,A,I3,/)", {head_b, pattern});
        write_out(Fmt_R, {g.Rp, g.Rwp, g.Chi2, g.DW_Stat, pattern});
        write_out(Fmt_Exp, {g.Rexp, g.DW_Exp});
        write_out(Fmt_Dev, {g.Deviance, g.Dev_Star});
        write_out(Fmt_GoF, {root(ratio(g.Residual, static_cast<float>(g.N)))});
    }
    if (summary)
        write_sum("(/,A,I3,/)", {head_b, pattern});
    if (listing)
        write_out(Fmt_NPC, {g.N - share});
    if (summary)
        write_sum(Fmt_NPC, {g.N - share});
    if (listing)
        write_out(Fmt_Sums, {g.SumYdif, g.SumYobs, g.SumYcal, g.SumwYobsSQ, g.Residual, cond});
    // Has to precede conventional_chi2(g), which would otherwise use the value left by an earlier
    // cycle.
    g.Rexp_Conv = 100.0f * root(ratio(g.Dof, g.SumwYnetSQ));
    const float chi2b = conventional_chi2(g);
    if (listing)
        write_out(Fmt_Conv, {g.Rp_Conv, g.Rwp_Conv, g.Rexp_Conv, chi2b, g.SumYnet, g.SumwYnetSQ});
    if (summary) {
        write_sum(Fmt_Sum_R, {pattern, g.Rp, g.Rwp, g.Rexp, g.Chi2, label});
        write_sum(Fmt_Sum_Conv, {pattern, g.Rp_Conv, g.Rwp_Conv, g.Rexp_Conv, chi2b});
        write_sum(Fmt_Sum_Dev, {g.Deviance, g.Dev_Star, g.DW_Stat, g.DW_Exp});
    }
    if (rpa) {
        lkrn_runtime::write_unit(Rpa_Unit, "(\"RFBR \",4G11.4)", {g.Rp, g.Rwp, g.Rexp, g.Chi2});
        lkrn_runtime::write_unit(Rpa_Unit, "(\"RFBC \",4G11.4,I8)",
                                 {g.Rp_Conv, g.Rwp_Conv, g.Rexp_Conv, chi2b, g.N - share});
        lkrn_runtime::write_unit(Rpa_Unit, "(\"DEVB \",4G11.4)",
                                 {g.Deviance, g.Dev_Star, g.DW_Stat, g.DW_Exp});
    }
    if (summary) {
        // Twelve columns with three decimals leave eight places before the point, so a fixed
        // format is used here in place of the widened one.
        write_out("(\" => N-sigma of the GoF: \",F12.3)", {g.N_Sigma_GoF});
        write_sum("(\" => N-sigma of the GoF: \",F12.3)", {g.N_Sigma_GoF});
    }
}

} // namespace lkrn_agreement_factors
