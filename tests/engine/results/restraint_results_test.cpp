/*
 * Checks the text block that Write_Restraint_Results prints for the distance and angle restraints
 * of a phase. The fixture fills the global restraint table, the calculated values and the sums by
 * hand, a test calls the writer, and the lines are read back from units 7 and 8. The two flags of
 * the call choose these units in that order. Since the tables are global, they are reset both
 * before and after each test.
 */
#include "engine/results/restraint_results.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/cycle_state.h"
#include "engine/model/restraint_sums.h"
#include "engine/model/restraint_tables.h"
#include "tests/engine/results/results_test_support.h"

namespace {

using namespace results_test;
namespace sums = lkrn_restraint_sums;
using lkrn_restraint_results::Write_Restraint_Results;

class Restraint_Results_Test : public Results_Test {
protected:
    void SetUp() override {
        Results_Test::SetUp();
        t::Nph = 1;
        t::Soft_Restraint_Table[0] = {};
        sums::Reset_Restraint_Sums();
        // Chi2 = 2 and a residual total of 150 give round figures in the statistic: a weighted sum
        // of 1.5 becomes SM = 3 and SM/S2 = 0.02.
        rg::Global_Chi2 = 2.0f;
        lkrn_cycle_state::Weighted_Residual_Total = 150.0f;
    }
    void TearDown() override {
        t::Soft_Restraint_Table[0] = {};
        sums::Reset_Restraint_Sums();
        lkrn_cycle_state::Weighted_Residual_Total = 0.0f;
        Results_Test::TearDown();
    }
    // Adds one distance restraint. Observed and calculated values live in two separate lists
    // matched by position, so both must grow together, and the header count Dis must follow.
    void distance(const char *a, const char *b, float obs, float sigma, float calc) {
        t::Distance_Restraint_Type d;
        d.Dis_Labels = {a, b};
        d.Dis_Value = obs;
        d.Dis_Sigma = sigma;
        t::Soft_Restraint_Table[0].Distances.push_back(d);
        sums::Phase_Restraint_Sums[0].Dis_Calc.push_back(calc);
        t::Phase_Header[0].Dis = static_cast<int>(t::Soft_Restraint_Table[0].Distances.size());
    }
};

TEST_F(Restraint_Results_Test, DistanceLinesAndStatisticOnBothUnits) {
    distance("Pb", "O1", 2.6f, 0.01f, 2.61f);
    distance("S", "O2", 1.5f, 0.02f, 1.49f);
    distance("S", "O3", 1.5f, 0.02f, 1.52f); // listed, not applied
    // Number, mean weighted square and rms. They do not follow from the three distances, whose
    // mean would be (1 + 0.25 + 1) / 3 = 0.75, so the printed 0.5 shows that the writer takes the
    // stored sums.
    sums::Phase_Restraint_Sums[0].Distances = {3, 0.5f, 0.0123f};
    Write_Restraint_Results(1, true, true);
    const std::vector<std::string> block = {
        "",
        " => Distance  restraints:      Dobs     Dcalc  diff/sigma",
        "",
        "    (Pb   - O1  ):          2.60000   2.61000    -1.00000",
        "    (S    - O2  ):          1.50000   1.49000     0.50000",
        "    (S    - O3  ):          1.50000   1.52000    -1.00000",
        "",
        " => Restraints(dist):",
        "         Sum{W(Dobs-Dcal)**2}/  3 =   0.500E+00     SM/S2 =     0.02000",
        "    SM= Chi2*Sum{W(Dobs-Dcal)**2} =   0.300E+01",
        "    S2=      Sum{w(yobs-ycal)**2} =   0.150E+03",
        "   Rms=Sqrt{Sum[Dobs-Dcal]**2/  3}=    0.0123"};
    for (int u : {7, 8}) {
        const auto lines = unit_lines(u);
        // The loop below indexes both lists, so a different length has to stop the test here.
        ASSERT_EQ(lines.size(), block.size()) << u;
        for (std::size_t i = 0; i < block.size(); ++i)
            EXPECT_EQ(lines[i], block[i]) << u << " line " << i;
    }
}

// Both divisors are zero here: sigma in the line of the distance and S2 in the statistic. Each
// quotient fills its 12 columns with asterisks, while S2 itself prints as a plain zero.
TEST_F(Restraint_Results_Test, ZeroDivisorsPrintAsterisks) {
    distance("Pb", "O1", 2.6f, 0.0f, 2.61f);
    sums::Phase_Restraint_Sums[0].Distances = {1, 0.5f, 0.01f};
    lkrn_cycle_state::Weighted_Residual_Total = 0.0f;
    Write_Restraint_Results(1, true, false);
    const auto out = unit_lines(7);
    EXPECT_TRUE(has_line(out, "    (Pb   - O1  ):          2.60000   2.61000************"));
    EXPECT_TRUE(
        has_line(out, "         Sum{W(Dobs-Dcal)**2}/  1 =   0.500E+00     SM/S2 =************"));
    EXPECT_TRUE(has_line(out, "    S2=      Sum{w(yobs-ycal)**2} =   0.000E+00"));
    EXPECT_EQ(lkrn_test::unit_contents(8), "");
}

TEST_F(Restraint_Results_Test, AnglesFollowDistancesAndNothingWithoutRestraints) {
    // No restraint is set yet, so neither unit may receive even a heading.
    Write_Restraint_Results(1, true, true);
    EXPECT_EQ(lkrn_test::unit_contents(7), "");
    EXPECT_EQ(lkrn_test::unit_contents(8), "");

    t::Angle_Restraint_Type g;
    g.Ang_Labels = {"O1", "S", "O2"};
    g.Ang_Value = 109.5f;
    g.Ang_Sigma = 0.5f;
    t::Soft_Restraint_Table[0].Angles.push_back(g);
    // The angle needs the same three parts that distance() fills: the table entry, the calculated
    // value and the count in the header.
    sums::Phase_Restraint_Sums[0].Ang_Calc = {110.0f};
    sums::Phase_Restraint_Sums[0].Angles = {1, 1.0f, 0.5f};
    t::Phase_Header[0].Ang = 1;
    Write_Restraint_Results(1, true, false);
    const auto out = unit_lines(7);
    EXPECT_TRUE(has_line(out, " => Angle restraints:       Ang_obs  Ang_calc  diff/sigma    "));
    // diff/sigma is observed minus calculated: (109.5 - 110.0) / 0.5 = -1.
    EXPECT_TRUE(has_line(out, "    (O1   - S    - O2  ):    109.50    110.00    -1.00000"));
    EXPECT_TRUE(has_line(out, "    SM= Chi2*Sum{W(Angobs-Angcal)**2} =   0.200E+01"));
    EXPECT_TRUE(has_line(out, "    S2=      Sum{w(yobs-ycal)**2}     =   0.150E+03"));
    EXPECT_TRUE(has_line(out, "   Rms=Sqrt{Sum[Angobs-Angcal]**2/  1}=    0.5000"));
    EXPECT_EQ(lkrn_test::unit_contents(8), "");
}

} // namespace
