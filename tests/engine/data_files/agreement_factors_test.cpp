/*
 * Checks the agreement statistics of a pattern against numbers worked out by hand for four points.
 * A test fills the global point arrays, then calls Pattern_Agreement_Sums, Rexp_DW_Indicators and,
 * where printed output matters, Rietveld_R_Factors. The order counts, since the steps hand their
 * results on through the record that agreement_of(1) returns: first the sums, then the degrees of
 * freedom and expected values, then the listing. Results are read from that record, from the text
 * of units 7, 8 and 2, and from the captured console messages.
 */
#include "engine/data_files/agreement_factors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "tests/engine/support/reflection_run.h"

namespace {

namespace af = lkrn_agreement_factors;
namespace t = lkrn_engine_tables;

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l))
        v.push_back(l);
    return v;
}

bool has_line(const std::vector<std::string> &lines, const std::string &l) {
    for (const auto &x : lines)
        if (x == l)
            return true;
    return false;
}

class Agreement_Test : public testing::Test {
protected:
    // Everything used here is global, so each test starts from a new small run and a cleared
    // agreement record. The defaults are no excluded regions, one refined parameter and five
    // cycles. Thmin 10 and Step 0.1 agree with the positions that fill_fixture stores.
    void SetUp() override {
        lkrn_test::start_small_run(400, 200, 1);
        t::Nex.fill(0);
        t::Nba.fill(0);
        t::Constant_Step.fill(1);
        t::Thmin[0] = 10.0f;
        t::Step[0] = 0.1f;
        t::Rpa = 1;
        t::NCY = 5;
        lkrn_run_globals::Refined_Parameter_Count = 1;
        lkrn_run_globals::Condition_Value = 2.5f;
        af::Pattern_Agreement_Factors = {};
    }
    void TearDown() override { lkrn_test::end_small_run(); }

    // The fixture: four Bragg points, Y 100, 200, 150, 50, background 10, YC
    // 80, 200, 140, 50, variances equal to Y.
    static void fill_fixture() {
        // YC is without background, so the calculated values are YC + BK: 90, 210, 150 and 60. The
        // differences from Y are 10, -10, 0 and -10, and the weighted squares 1 + 0.5 + 0 + 2 give
        // the residual 3.5 on which the expected numbers rest.
        auto &p = lkrn_work_arrays::Point_Arrays;
        const float y[] = {100, 200, 150, 50}, yc[] = {80, 200, 140, 50};
        lkrn_run_dimensions::Run_Dimensions.NPTS[0] = 4;
        for (std::size_t i = 0; i < 4; ++i) {
            p.TXV(i, 0) = 10.0f + 0.1f * static_cast<float>(i);
            p.Y(i, 0) = y[i];
            p.VAR(i, 0) = y[i];
            p.BK(i, 0) = 10.0f;
            p.YC(i, 0) = yc[i];
            // Any value that marks a Bragg contribution would do for these sums; later tests store
            // 0 to take a point out of the Bragg set.
            p.KR(i, 0) = 1 + 400 * 1;
        }
        // The point counts are given by hand, because Rexp_DW_Indicators takes them from the
        // record.
        af::agreement_of(1).All.N = 4;
        af::agreement_of(1).Bragg.N = 4;
    }
};

} // namespace

TEST_F(Agreement_Test, FixtureListingConsoleAndRpaLines) {
    fill_fixture();
    af::Pattern_Agreement_Sums(1, 5, 0); // cycle NCY: Scor as well
    af::Rexp_DW_Indicators(1);
    const std::vector<std::string> labels{"L.S."};
    af::Rietveld_R_Factors(1, true, true, 5, labels);

    const auto out = lines_of(lkrn_test::unit_contents(7));
    // Rp is 30 / 500 = 6.00 %, Rwp is sqrt(3.5 / 500) = 8.37 % and Chi2 is 3.5 / 3 = 1.17. The
    // weighted differences 1, -0.7071, 0 and -1.4142 have squared steps 2.914, 0.5 and 2, so the
    // Durbin-Watson value is 5.414 / 3.5 = 1.5469.
    EXPECT_TRUE(has_line(
        out, " => R-Factors:   6.00      8.37     Chi2:  1.17     DW-Stat.:  1.5469   Patt#:  1"));
    // With 4 points and 1 parameter, Rexp is sqrt(3 / 500) = 7.75 % and the expected Durbin-Watson
    // value is 2 (3/3 - 3.0902 / sqrt(6)) = -0.5231.
    EXPECT_TRUE(
        has_line(out, " => Expected :            7.75                               -0.5231"));
    EXPECT_TRUE(has_line(out, " => Deviance :  3.32         Dev*:   1.106    "));
    EXPECT_TRUE(has_line(out, " => GoF-index: 0.94         Sqrt(Residual/N)"));
    EXPECT_TRUE(has_line(out, " => N-P+C:     3"));
    EXPECT_TRUE(has_line(out, "   Standard deviations have to be multiplied by: 0.3780"));

    const auto sum = lines_of(lkrn_test::unit_contents(8));
    EXPECT_TRUE(has_line(sum, " => Scor: 0.3780"));
    EXPECT_TRUE(has_line(sum, " => N-P+C:     3"));

    const auto rpa = lines_of(lkrn_test::unit_contents(2));
    ASSERT_EQ(rpa.size(), 6u);
    // Trailing blanks are part of the expected record.
    EXPECT_EQ(rpa[0], "RFAR   6.000      8.367      7.746      1.167    ");
    EXPECT_EQ(rpa[3].substr(0, 5), "RFBR ");

    const auto &m = lkrn_test::Captured_Messages;
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0],
              " => R-Factors:   6.00      8.37     Chi2:  1.17     DW-Stat.:  1.5469   Patt#:  1");
    EXPECT_EQ(m[1], " => Expected :            7.75                               -0.5231");
    EXPECT_EQ(m[2], " Conventional Rietveld R-factors for Pattern:");
    // The conventional factors take the background off the observed sum: Rp is 30 / (500 - 40) =
    // 6.52 %. The numerators and Chi2 stay the same.
    EXPECT_EQ(m[3], " => Rp:  6.52     Rwp:  9.08     Rexp:    8.41                        "
                    "Chi2:  1.17    ");

    const auto &rec = af::agreement_of(1);
    EXPECT_FLOAT_EQ(rec.Bragg.Rp, rec.All.Rp); // every point is a Bragg point
    EXPECT_NEAR(rec.Scor, std::sqrt(0.5f / 3.5f), 1e-6);
}

TEST_F(Agreement_Test, NoRpaLineWithoutTheSwitchAndNoScorBeforeTheLastCycle) {
    fill_fixture();
    t::Rpa = 0;
    af::Pattern_Agreement_Sums(1, 2, 0);
    af::Rexp_DW_Indicators(1);
    af::Rietveld_R_Factors(1, true, true, 2, std::vector<std::string>{"L.S."});
    EXPECT_EQ(lkrn_test::unit_contents(2), "");
    // Cycle 2 of 5 with status 0 is neither the last cycle nor a converged one.
    EXPECT_EQ(lkrn_test::unit_contents(8).find("Scor"), std::string::npos);
    // Status 123 (converged) computes it in any cycle.
    af::Pattern_Agreement_Sums(1, 2, 123);
    EXPECT_NE(lkrn_test::unit_contents(8).find(" => Scor: 0.3780"), std::string::npos);
}

TEST_F(Agreement_Test, ParametersAreChargedAWholeShareOfEachPattern) {
    fill_fixture();
    // SetUp does not touch Pattern_Flag, so the test keeps a copy and puts it back at its end. The
    // checks between are EXPECT, not ASSERT, so a failed one does not skip the restoring.
    const auto flags = t::Pattern_Flag;
    t::Pattern_Flag.fill(0);
    t::Pattern_Flag[0] = t::Pattern_Flag[1] = t::Pattern_Flag[2] = 1;
    lkrn_run_dimensions::Run_Dimensions.NPATT = 3;
    lkrn_run_globals::Refined_Parameter_Count = 10;
    af::Pattern_Agreement_Sums(1, 1, 0);
    af::Rexp_DW_Indicators(1);
    // The share is an integer division: 10/3 counts as 3, hence exactly 1.0 and not 0.667.
    EXPECT_EQ(af::agreement_of(1).All.Dof, 1.0f); // |4 - 10/3|
    af::agreement_of(1).All.N = 2;
    af::Rexp_DW_Indicators(1);
    EXPECT_EQ(af::agreement_of(1).All.Dof, 1.0f); // |2 - 3|
    af::Rietveld_R_Factors(1, true, false, 1, std::vector<std::string>{"L.S."});
    // The listing prints the signed count 2 - 3 = -1, while Dof holds its absolute value.
    EXPECT_NE(lkrn_test::unit_contents(7).find(" => N-P+C:    -1"), std::string::npos);
    // A pattern switched off takes no share: 10/2 each for the other two.
    t::Pattern_Flag[2] = 0;
    af::Rexp_DW_Indicators(1);
    EXPECT_EQ(af::agreement_of(1).All.Dof, 3.0f); // |2 - 5|
    t::Pattern_Flag = flags;
}

TEST_F(Agreement_Test, ExcludedPointsAndPointsWithoutBraggContribution) {
    fill_fixture();
    auto &p = lkrn_work_arrays::Point_Arrays;
    // Point 2 excluded: point 3 is compared with point 1 in the Durbin-Watson sum.
    t::Nex[0] = 1;
    // Both bounds are the position of point 2 alone, 10.0 + 0.1 * 1, so a region of zero width
    // must still exclude the point it lies on.
    t::Excluded_Low[0][0] = 10.1f;
    t::Excluded_High[0][0] = 10.1f;
    p.KR(1, 0) = 400; // as the ordering of reflections marks an excluded point
    // Point 4 carries no Bragg contribution.
    p.KR(3, 0) = 0;
    af::Pattern_Agreement_Sums(1, 1, 0);
    const auto &rec = af::agreement_of(1);
    // Weighted differences of the points left: (100 - 90) / sqrt(100), (150 - 150) / sqrt(150) and
    // (50 - 60) / sqrt(50).
    const float d1 = 10.0f / 10.0f, d3 = 0.0f, d4 = -10.0f / std::sqrt(50.0f);
    const float resid = 1.0f + 0.0f + 2.0f;
    EXPECT_FLOAT_EQ(rec.All.Residual, resid);
    EXPECT_FLOAT_EQ(rec.All.DW_Stat, ((d3 - d1) * (d3 - d1) + (d4 - d3) * (d4 - d3)) / resid);
    EXPECT_FLOAT_EQ(rec.All.SumYobs, 300.0f);
    // Point 4 counts in the full sums but not in the Bragg ones: 100 + 150 = 250 against 300.
    EXPECT_FLOAT_EQ(rec.Bragg.SumYobs, 250.0f);
    EXPECT_FLOAT_EQ(rec.Bragg.Residual, 1.0f);
    EXPECT_FLOAT_EQ(rec.Bragg.DW_Stat, (d3 - d1) * (d3 - d1) / 1.0f);
}

TEST_F(Agreement_Test, ZeroDenominatorsGiveZeroNotInfinity) {
    // A calculated intensity of zero adds nothing to the correction sum; an empty
    // Bragg set prints zeros.
    fill_fixture();
    auto &p = lkrn_work_arrays::Point_Arrays;
    for (std::size_t i = 0; i < 4; ++i) {
        // With background and YC both zero, the calculated intensity is zero, so a plain 1/yc or
        // log(y/yc) would be infinite.
        p.KR(i, 0) = 0;
        p.BK(i, 0) = 0.0f;
        p.YC(i, 0) = 0.0f;
    }
    af::agreement_of(1).Bragg.N = 0;
    lkrn_run_globals::Refined_Parameter_Count = 0;
    af::Pattern_Agreement_Sums(1, 5, 0);
    af::Rexp_DW_Indicators(1);
    af::Rietveld_R_Factors(1, true, true, 5, std::vector<std::string>{"L.S."});
    const auto &rec = af::agreement_of(1);
    EXPECT_EQ(rec.All.Deviance_Correction, 0.0f);
    EXPECT_EQ(rec.Bragg.Rp, 0.0f);
    EXPECT_EQ(rec.Bragg.Chi2, 0.0f);
    // An empty set makes the quotient of the first term count as 0, and sqrt(N + 2) is still
    // sqrt(2), so the result is finite, about -4.37.
    EXPECT_EQ(rec.Bragg.DW_Exp, 2.0f * (0.0f - 3.0902f / std::sqrt(2.0f)));
    EXPECT_EQ(rec.Scor, 0.0f);
    for (int u : {7, 8, 2}) {
        const std::string text = lkrn_test::unit_contents(u);
        EXPECT_EQ(text.find("NaN"), std::string::npos) << u;
        EXPECT_EQ(text.find("Infinity"), std::string::npos) << u;
        EXPECT_EQ(text.find("Inf"), std::string::npos) << u;
    }
}

TEST_F(Agreement_Test, ZeroCountAddsNoDevianceButItsCorrectionTerm) {
    fill_fixture();
    auto &p = lkrn_work_arrays::Point_Arrays;
    p.Y(0, 0) = 0.0f;
    // The variance must not follow the zero count, as the weight is its reciprocal.
    p.VAR(0, 0) = 1.0f;
    af::Pattern_Agreement_Sums(1, 1, 0);
    const auto &rec = af::agreement_of(1);
    // Points 2-4 of the fixture: D = 0.242, 0, 0.884 (yc 210, 150, 60).
    const float D =
        200.0f * std::log(200.0f / 210.0f) + 10.0f + 0.0f + 50.0f * std::log(50.0f / 60.0f) + 10.0f;
    // The logarithm of a zero count is never taken: point 1 adds nothing, and twice the sum over
    // the other three gives about 2.252.
    EXPECT_NEAR(rec.All.Deviance, 2.0f * D, 1e-4f);
    // The correction needs only the calculated values, so the 1/90 of point 1 stays in the sum.
    EXPECT_NEAR(rec.All.Deviance_Correction,
                (1.0f / 90.0f + 1.0f / 210.0f + 1.0f / 150.0f + 1.0f / 60.0f) / 6.0f, 1e-7f);
}
