// The end-of-run analysis of a powder pattern on small hand-made patterns:
// effective reflection counts from the overlap rule, the expected R-factor
// against the mean absolute Poisson deviation, parameter classes and sharing,
// and the verdict table.
#include "engine/results/refinement_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/data_files/agreement_factors.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/run_dimensions.h"
#include "tests/engine/results/results_test_support.h"

namespace {

using namespace results_test;
namespace ra = lkrn_refinement_analysis;

// The phase number counts from 1. Position and width are in the units of the pattern's axis.
struct Refl {
    int phase;
    float position, fwhm;
};

// Builds patterns whose answers can be worked out by hand: calculated counts equal observed ones,
// the variance equals the counts, and reflections are placed by position and width. Tests set
// parameters and agreement factors on top, run the analysis and read its summary back from unit 8.
class Refinement_Analysis_Test : public Results_Test {
protected:
    void SetUp() override { start(200); }
    // A fresh run with room for n points.
    void start(int max_points) {
        // The old run is ended before the new one is started, so that the point tables get the
        // size asked for. Agreement factors and the parameter count are global and are cleared
        // here, so a test must set its own values after this call.
        Results_Test::SetUp();
        lkrn_test::end_small_run();
        lkrn_test::start_small_run(400, max_points, 1);
        t::Constant_Step[0] = 1;
        // Point i lies at 10 + 0.05 (i - 1): point 21 is at 11.0, and a pattern of 200 points ends
        // at 19.95.
        t::Thmin[0] = 10.0f;
        t::Step[0] = 0.05f;
        // With a width of 0.1 a reflection reaches 0.2 to either side.
        t::Wdt[0] = 2.0f;
        t::Nex[0] = 0;
        t::Job[0] = 0;
        rg::Refined_Parameter_Count = 0;
        lkrn_agreement_factors::agreement_of(1) = {};
    }
    // n points of constant counts y, fitted exactly, and the reflections with
    // their point windows of +-Wdt FWHM; every point carries a reflection
    // range, so that every point is used. sums: the phases' observed
    // intensities.
    static void pattern(int n, float y, const std::vector<Refl> &refl,
                        const std::vector<float> &sums) {
        auto &pa = lkrn_work_arrays::Point_Arrays;
        auto &r = lkrn_work_arrays::Reflection_Arrays;
        const int maxreflx = lkrn_run_dimensions::Run_Dimensions.MaxREFLX;
        lkrn_run_dimensions::Run_Dimensions.NPTS[0] = n;
        for (int i = 1; i <= n; ++i) {
            const float x = t::Thmin[0] + t::Step[0] * static_cast<float>(i - 1);
            const auto ii = static_cast<std::size_t>(i - 1);
            pa.TXV(ii, 0) = x;
            // Equal observed and calculated counts make all residuals zero. The variance equal to
            // the counts is the Poisson value, on which the expected R-factor rests.
            pa.Y(ii, 0) = pa.YC(ii, 0) = pa.VAR(ii, 0) = y;
            int first = 0, last = 0;
            // Finds the first and last reflection, numbered from 1, whose window covers the point.
            // Everything between them counts as covering it too, so the list must be in order of
            // position.
            for (std::size_t k = 0; k < refl.size(); ++k)
                if (std::fabs(x - refl[k].position) <= t::Wdt[0] * refl[k].fwhm) {
                    if (first == 0)
                        first = static_cast<int>(k) + 1;
                    last = static_cast<int>(k) + 1;
                }
            if (first == 0)
                first = last = 1;
            // Both ends of the range share one integer. If MaxREFLX is 400, the range 1 to 2
            // becomes 1 + 400 x 2 = 801. Points outside all windows have been given the range 1 to
            // 1 just before.
            pa.KR(ii, 0) = first + maxreflx * last;
        }
        // The number of phases comes from sums, so it needs an entry for each phase used in refl;
        // reflections of a higher phase would not be counted below.
        t::Nph = static_cast<int>(sums.size());
        for (std::size_t k = 0; k < refl.size(); ++k) {
            // All reflections carry the same indices; the phase is the part that tells them apart.
            // Column 0 of REFS takes the width and column 1 the position.
            r.IREFS(k, 0) = lkrn_packed_hkl::Pack_Hkl(1, 0, 0, 1, refl[k].phase);
            r.REFS(k, 0, 0) = refl[k].fwhm;
            r.REFS(k, 1, 0) = refl[k].position;
            r.REFS(k, 3, 0) = 2.0f;
        }
        for (int ph = 1; ph <= t::Nph; ++ph) {
            int count = 0;
            for (const Refl &e : refl)
                count += e.phase == ph ? 1 : 0;
            const auto pi = static_cast<std::size_t>(ph - 1);
            // Two tables named Phase_Pattern are in use: the reflection count goes to the one of
            // the reflection tables, the contribution flag and Irf to the one of the engine
            // tables. A phase without reflections still contributes.
            lkrn_reflection_tables::Phase_Pattern[pi][0].NREF_PH = count;
            t::Phase_Pattern[pi][0].Contr = 1;
            t::Phase_Pattern[pi][0].Irf = 0;
            rs::Phase_Agreement_Tables.Sum_Iobs[pi][0] = sums[pi];
        }
        auto &a = lkrn_agreement_factors::agreement_of(1);
        // The net sum equals the total sum, which amounts to a pattern without background.
        a.All.SumYobs = a.All.SumYnet = y * static_cast<float>(n);
    }
    // Returns the rest of the first line that begins with head. The marker for a missing line
    // equals none of the expected texts, so a lost line shows up plainly in the failure message.
    static std::string line_after(const std::string &head) {
        for (const std::string &l : unit_lines(8))
            if (l.compare(0, head.size(), head) == 0)
                return l.substr(head.size());
        return "<missing>";
    }
    // The summary from the analysis on, for the verdict checks.
    static std::vector<std::string> verdict_lines() {
        // Collection begins after the heading of the correlation analysis. Blank lines and the "
        // -> " rows about shared parameters are dropped, which leaves warnings and grades in the
        // order written.
        std::vector<std::string> out;
        bool on = false;
        for (const std::string &l : unit_lines(8)) {
            if (l == " => ANALYSIS OF CORRELATED PARAMETERS ")
                on = true;
            else if (on && !l.empty() && l.compare(0, 5, "  -> ") != 0)
                out.push_back(l);
        }
        return out;
    }
    // Reflections one unit apart, ten times their width, so no windows overlap. Up to nine of them
    // fit into the 200-point pattern, the last at 19.
    static std::vector<Refl> separated(int n) {
        std::vector<Refl> v;
        for (int k = 0; k < n; ++k)
            v.push_back({1, 11.0f + static_cast<float>(k), 0.1f});
        return v;
    }
};

TEST_F(Refinement_Analysis_Test, EffectiveReflectionsFollowTheOverlapRule) {
    // counted is the plain number of reflections used, enref the effective number after overlap
    // and phase weighting. fraction1 is what the analysis leaves in the intensity sum of phase 1.
    struct Case {
        const char *name;
        std::vector<Refl> refl;
        std::vector<float> sums;
        int nex;
        const char *counted, *enref;
        std::vector<std::string> phase_rows;
        float fraction1;
    };
    // In the second case the first two lines are 0.02 apart, less than 0.1 / 4 = 0.025, so they
    // count as one and three reflections give 2.0. With two phases each reflection is weighted by
    // its phase's share of the intensity: 0.30 + 0.70 = 1.0 effective out of 2 counted.
    const Case cases[] = {
        {"separated",
         {{1, 11, 0.1f}, {1, 13, 0.1f}, {1, 15, 0.1f}},
         {500.0f},
         0,
         "     3",
         "   3.0",
         {"     1  100.00       0       0       3    3.00    3.00    3.00"},
         1.0f},
        {"closer than a quarter width",
         {{1, 12.0f, 0.1f}, {1, 12.02f, 0.1f}, {1, 15, 0.1f}},
         {500.0f},
         0,
         "     3",
         "   2.0",
         {"     1  100.00       0       0       3    2.00    2.00    2.00"},
         1.0f},
        {"two phases",
         {{1, 12, 0.1f}, {2, 15, 0.1f}},
         {300.0f, 700.0f},
         0,
         "     2",
         "   1.0",
         {"     1   30.00       0       0       1    0.30    0.30    0.30",
          "     2   70.00       0       0       1    0.70    0.70    0.70"},
         0.3f},
        {"beside an excluded region",
         {{1, 11, 0.1f}, {1, 13, 0.1f}, {1, 17.5f, 0.1f}},
         {500.0f},
         1,
         "     2",
         "   2.0",
         {"     1  100.00       0       0       2    2.00    2.00    2.00"},
         1.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp has already prepared a run, so it is taken down before each rebuild. Otherwise the
        // text and tables of the case before would still be there.
        TearDown();
        start(200);
        pattern(200, 100.0f, c.refl, c.sums);
        // Widened by Wdt x FWHM = 0.2 the region reaches down to 17.4.
        t::Nex[0] = c.nex;
        // The limits are filled in for all cases but have no effect while Nex is 0. With Nex 1 the
        // reflection at 17.5 falls inside the widened region and is dropped, leaving two.
        t::Excluded_Low[0][0] = 17.6f;
        t::Excluded_High[0][0] = 18.0f;
        ra::Analyse_Refinement(1);
        EXPECT_EQ(line_after(" => Total number of \"independent\" reflections: "), c.counted);
        // All three levels agree because the reflections here are either far apart or closer than
        // the strictest limit; partial overlap would separate them.
        for (const char *level : {"                      at level p=1.00  :",
                                  "                      at level p=0.50  :",
                                  "                      at level p=0.25  :"})
            EXPECT_EQ(line_after(level), c.enref) << level;
        const auto lines = unit_lines(8);
        for (const std::string &row : c.phase_rows)
            EXPECT_TRUE(has_line(lines, row)) << row;
        // The analysis replaces the intensity sums in place by fractions of their total: 300 /
        // (300 + 700) = 0.3, and a single phase becomes 1.
        EXPECT_FLOAT_EQ(rs::Phase_Agreement_Tables.Sum_Iobs[0][0], c.fraction1);
    }
}

TEST_F(Refinement_Analysis_Test, ExpectedRpIsTheMeanPoissonDeviationAndRepeats) {
    // The run made by SetUp has room for 200 points, so it is replaced by one for 10000. That many
    // points bring the mean deviation close to its theoretical value; 3 % of 0.798 allows about
    // 0.024.
    TearDown();
    start(10000);
    const float y = 10000.0f;
    pattern(10000, y, {{1, 11, 0.1f}}, {1.0f});
    ra::Analyse_Refinement(1);
    const std::string first = line_after("  Expected Rp (background uncorrected): ");
    // E|N - y| for a Poisson N of large mean y is sqrt(2y/pi): 0.798 % here.
    const double reference = 100.0 * std::sqrt(2.0 / (3.14159265358979 * y));
    EXPECT_NEAR(std::stod(first.substr(0, 8)), reference, 0.03 * reference);
    // Observed and calculated counts agree, so the residual sum of each region is zero.
    EXPECT_EQ(line_after(" => Sum(Yiobs-Yical): "),
              "       0.00       0.00       0.00       0.00 <- Four regions");
    // line_after takes the first match, so the old summary has to go before the second analysis.
    // The same text must come out again: the figure may not depend on anything the first call left
    // behind.
    lkrn_runtime::close_unit(8);
    lkrn_runtime::open_text_unit(8);
    ra::Analyse_Refinement(1);
    EXPECT_EQ(line_after("  Expected Rp (background uncorrected): "), first);
}

// Even points get the variance 0 and odd ones -1, so no point qualifies. The factor must then
// print as 0.00 instead of coming from a division by zero or the root of a negative number.
TEST_F(Refinement_Analysis_Test, PointsWithoutVarianceAreLeftOut) {
    pattern(200, 1.0E30f, separated(5), {1.0f});
    auto &pa = lkrn_work_arrays::Point_Arrays;
    for (std::size_t i = 0; i < 200; ++i)
        pa.VAR(i, 0) = i % 2 == 0 ? 0.0f : -1.0f;
    ra::Analyse_Refinement(1);
    EXPECT_EQ(line_after("  Expected Rp (background uncorrected): ").substr(0, 8), "    0.00");
}

// The reflection lies beyond the last point at 19.95, so no window covers it and the points fall
// back to reflection 1. Its row is still expected, from the reflection table, the cell volume and
// the symmetry.
TEST_F(Refinement_Analysis_Test, SharpestReflectionOfSilicon) {
    // scripts/fixtures/make_refinement_analysis_reference.py (cctbx, numpy).
    pattern(200, 100.0f, {{1, 28.442369f, 0.1f}}, {1.0f});
    t::Phase_Symmetry[0].Nsym = 48;
    rs::Phase_Volume_Table[0][0].V = 160.187054f;
    ra::Analyse_Refinement(1);
    EXPECT_TRUE(
        has_line(unit_lines(8), "       1      28.44   0.1000   2.0038  0.00690  1.47304  0.344"));
}

TEST_F(Refinement_Analysis_Test, ParameterRecords) {
    std::vector<Refl> refl = separated(5);
    // Putting the reflections in phase 10 also tests a record keyword with a two-digit phase
    // number.
    for (Refl &r : refl)
        r.phase = 10;
    std::vector<float> sums(10, 0.0f);
    sums[9] = 1.0f;
    pattern(200, 100.0f, refl, sums);
    t::Rpa = 1;
    rg::Refined_Parameter_Count = 2;
    // Parameter 1 is the zero shift, a global one, and parameter 2 belongs to an atom and affects
    // intensities. The REFP record therefore reads 1, 0, 1, and SOLV gives five reflections over
    // one intensity parameter, 5.00.
    set_global(1, 0.0f, 1, 1.0f);
    t::Phase_Header[9].Nat = 1;
    t::Atom_Param_Table.param_number(1, 4) = 2;
    auto &a = lkrn_agreement_factors::agreement_of(1);
    // The second number of the EXRP record is this value over the expected one: 2.0 / 8.450 =
    // 0.237.
    a.All.Rp = 2.0f;
    a.Bragg.Chi2 = 2.0f;
    a.Scor = 1.5f;
    rs::Phase_Agreement_Tables.Chi2_Sum[9][0] = 8.0f;
    ra::Analyse_Refinement(1);
    const auto rec = unit_lines(2);
    // Phases 1-9 contribute without reflections: one SCOR record each.
    ASSERT_EQ(rec.size(), 15u);
    EXPECT_EQ(rec[0], "EXRP    8.450   0.237"); // 100 sqrt(2/(100 pi)) over 200 points
    EXPECT_EQ(rec[1], "REFL     5    5.00    5.00    5.00");
    EXPECT_EQ(rec[2], "REFP     1    0    1");
    EXPECT_EQ(rec[3], "SOLV     5.00    5.00    5.00");
    EXPECT_EQ(rec[4], "SCOR     1.5000");
    // Degrees of freedom 5 - 1 = 4: Chi2 8 / 4 = 2 over the pattern's 2 gives 1.
    EXPECT_EQ(rec[5], "SCOR1      0.00    0.00    0.00");
    EXPECT_EQ(rec[14], "SCOR10      1.00    1.00    1.00");
}

// Five parameter numbers are spread over six places. Number 5 appears as a global and as a profile
// parameter and is counted once, as global: 2 global, 1 profile and 2 intensity parameters add up
// to 5.
TEST_F(Refinement_Analysis_Test, ParameterClassesAndSharedParameters) {
    pattern(200, 100.0f, separated(5), {1.0f});
    rg::Refined_Parameter_Count = 5;
    set_global(1, 0.0f, 1, 1.0f);      // zero: global
    set_phase_slot(3, 0.0f, 2, 1.0f);  // U: profile
    set_phase_slot(12, 0.0f, 3, 1.0f); // preferred orientation: intensity
    t::Phase_Header[0].Nat = 1;
    t::Atom_Param_Table.param_number(1, 4) = 4; // B of the atom: intensity
    set_global(2, 0.0f, 5, 1.0f);               // one number for a global ...
    set_phase_slot(4, 0.0f, 5, 1.0f);           // ... and a profile slot
    t::Job[0] = 1;
    lkrn_agreement_factors::agreement_of(1).Bragg.Chi2 = 2.5f;
    ra::Analyse_Refinement(1);
    EXPECT_EQ(line_after(" =>             Number of global  refined parameters: "), "     2");
    EXPECT_EQ(line_after("                Number of profile refined parameters: "), "     1");
    EXPECT_EQ(line_after("    Number of intensity-affecting refined parameters: "), "     2");
    // Five reflections over two intensity parameters.
    EXPECT_EQ(line_after("      Ratio (   Eclectic view,p=0.50): "), "   2.5");
    const auto lines = unit_lines(8);
    // Two appearances of one number make one correlated parameter. These rows are checked here
    // because verdict_lines leaves them out.
    EXPECT_TRUE(has_line(lines, "  -> The parameter:    5 appears   2 times"));
    EXPECT_TRUE(has_line(lines, "  -> The number of correlated parameters is :   1"));
    // The comparison covers the order too. The first warning comes from number 5 lying in two
    // classes, the second from the refined slot 12, the third from the ratio 2.5 being under 4.
    // The closing request takes the place of a grade.
    EXPECT_EQ(
        verdict_lines(),
        (std::vector<std::string>{
            " => WARNING!!!  Parameter:    5 -> correlation of distinct kind",
            " => WARNING!:", "  Are you really dealing with a preferred orientation problem?",
            " => WARNING!:", "  Eclectic-view-ratio is TOO LOW (<4), if there is no constraint",
            "  your intensity-affecting parameters could be rather inaccurate !",
            " => Please, check carefully what are you doing!"}));
}

TEST_F(Refinement_Analysis_Test, VerdictsByChiSquareAndBraggR) {
    const std::string warn = " => WARNING!:";
    // reflections sets the ratio of reflections to parameters: five stay clear of its warning,
    // three bring it on, although no parameter is refined in these cases.
    struct Case {
        float chi2, rb;
        int reflections;
        std::vector<std::string> lines;
    };
    // Neighbouring cases change one value to show what it decides. At a Chi-square of 12, an
    // R-Bragg of 4 blames the profile, 6 adds the advice on the peak shape, and 9 blames the
    // model. At a Chi-square of 2, raising R-Bragg from 6 to 10 and then 20 changes the verdict
    // each time.
    const Case cases[] = {
        {2.5f, 4.0f, 5, {" => Your refinement seems to be very good!"}},
        {4.0f, 4.0f, 5, {" => Your refinement seems to be rather good!"}},
        {3.0f, 4.0f, 5, {" => Your refinement could still be improved!"}},
        {0.8f,
         6.0f,
         5,
         {warn, "  Reduced Chi-square  TOO LOW, probably the standard deviations",
          "  of the data are not correct and/or you are using an excessive",
          "  number of parameters", " => Your refinement could still be improved!"}},
        {2.0f, 6.0f, 5, {" => Your refinement could still be improved!"}},
        {2.0f,
         10.0f,
         5,
         {" => Chi-square is LOW but the HIGH R-Bragg factor can be due to",
          "    a bad structural model and/or a rather poor statistic"}},
        {5.0f,
         10.0f,
         5,
         {" => Your Chi-square is NOT HIGH but the model could be improved",
          "    if the statistic is good enough!"}},
        {2.0f,
         20.0f,
         5,
         {" => Your Chi-square is NOT HIGH but the model could be improved",
          "    if the statistic is good enough!"}},
        {12.0f,
         6.0f,
         5,
         {warn, "  Reduced Chi-square  TOO HIGH, the model is probably good but",
          "  the residuals are dominated by systematic errors in profile.",
          "  Try to improve the peak shape model!"}},
        {12.0f,
         4.0f,
         5,
         {warn, "  Reduced Chi-square  TOO HIGH, the model is probably good but",
          "  the residuals are dominated by systematic errors in profile."}},
        {12.0f,
         9.0f,
         5,
         {warn, "  Reduced Chi-square and average R-Bragg are TOO HIGH",
          "  the model should be improved  "}},
        // One warning: grade A is no longer written.
        {0.5f,
         4.0f,
         5,
         {warn, "  Reduced Chi-square  TOO LOW, probably the standard deviations",
          "  of the data are not correct and/or you are using an excessive",
          "  number of parameters"}},
        {2.5f,
         4.0f,
         3,
         {warn, "  Eclectic-view-ratio is TOO LOW (<4), if there is no constraint",
          "  your intensity-affecting parameters could be rather inaccurate !"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("chi2 " + std::to_string(c.chi2) + " RB " + std::to_string(c.rb));
        TearDown();
        start(200);
        pattern(200, 100.0f, separated(c.reflections), {1.0f});
        // Set after start and pattern, because start clears the agreement factors of the pattern
        // and would wipe out the Chi-square.
        rs::Phase_Agreement_Tables.R_Bragg[0][0] = c.rb;
        lkrn_agreement_factors::agreement_of(1).Bragg.Chi2 = c.chi2;
        ra::Analyse_Refinement(1);
        // Whole lists are compared, so a surplus line fails as well as a missing one. That is how
        // the cases with a warning and no grade are held to it.
        EXPECT_EQ(verdict_lines(), c.lines);
    }
}

} // namespace
