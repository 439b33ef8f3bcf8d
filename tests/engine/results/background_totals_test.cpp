#include "engine/results/background_results.h"
#include "engine/results/cycle_totals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/cycle_state.h"
#include "engine/model/linear_restraints.h"
#include "engine/results/cycle_results.h"
#include "engine/results/global_results.h"
#include "engine/results/shift_update.h"
#include "tests/engine/results/results_test_support.h"

namespace {

using namespace results_test;
namespace bg = lkrn_background_results;
namespace ctot = lkrn_cycle_totals;
namespace lr = lkrn_linear_restraints;

class Background_Totals_Test : public Results_Test {
protected:
    void SetUp() override {
        Results_Test::SetUp();
        t::Nba.fill(0);
        t::Background_Sign.fill(1);
        t::Background_Refined.fill(false);
        t::Background_Profile_Count.fill(0);
        lr::Reset_Linear_Restraints();
    }
    void TearDown() override {
        t::Nba.fill(0);
        t::Background_Sign.fill(1);
        t::Opt = false;
        lr::Reset_Linear_Restraints();
        Results_Test::TearDown();
    }
    // Slot s of pattern 1 with value v, shift d and sigma sg as 14.110 leaves them.
    static void slot(int s, float v, float d, float sg) {
        t::Pattern_Globals.value(1, s) = v;
        rs::Shift_Scratch[static_cast<std::size_t>(s - 1)] = d;
        rs::Sigma_Scratch[static_cast<std::size_t>(s - 1)] = sg;
    }
    static void model(int signed_nba) {
        t::Nba[0] = signed_nba < 0 ? -signed_nba : signed_nba;
        t::Background_Sign[0] = signed_nba < 0 ? -1 : 1;
    }
    static std::size_t count_prefix(const std::vector<std::string> &lines, const std::string &p) {
        std::size_t n = 0;
        for (const auto &l : lines)
            n += l.rfind(p, 0) == 0 ? 1 : 0;
        return n;
    }
};

TEST_F(Background_Totals_Test, TwelveCoefficientPolynomialWritesFourRecords) {
    model(-3);
    t::Rpa = 1;
    const float v[6] = {100.0f, -2.5f, 0.03125f, 0.0f, 1.0f, 12.5f};
    for (int s = 14; s <= 19; ++s)
        slot(s, v[s - 14], 0.0f, 0.5f);
    for (int s = 20; s <= 25; ++s)
        slot(s, static_cast<float>(s), 0.1f, 0.25f);
    bg::Write_Background_Results(1, true, true);
    const auto rec = unit_lines(2);
    ASSERT_EQ(rec.size(), 4u);
    EXPECT_EQ(rec[0],
              "BACK   0.1000E+03 -0.2500E+01  0.3125E-01  0.0000E+00  0.1000E+01  0.1250E+02");
    EXPECT_EQ(rec[1],
              "SIGM   0.5000E+00  0.5000E+00  0.5000E+00  0.5000E+00  0.5000E+00  0.5000E+00");
    EXPECT_EQ(rec[2].substr(0, 29), "BACK   0.2000E+02  0.2500E+00");
    EXPECT_EQ(rec[2].size(), 5u + 12u * 12u);
    EXPECT_EQ(rec[3].substr(5), rec[2].substr(5)); // the same twelve numbers
    EXPECT_EQ(rec[3].substr(0, 5), "SIGM ");
    const auto out = unit_lines(7);
    ASSERT_EQ(out.size(), 13u);
    EXPECT_EQ(out[0], " => Background Polynomial Parameters ==>");
    EXPECT_EQ(out[1], "      0.10000E+03 0.00000E+00 0.50000E+00");
    EXPECT_EQ(out[12], "      0.25000E+02 0.10000E+00 0.25000E+00");
    const auto sum = unit_lines(8);
    ASSERT_EQ(sum.size(), 14u);
    EXPECT_EQ(sum[1], std::string(29, ' ') + " 0.10000E+03 0.50000E+00");
    EXPECT_EQ(sum[13], " ");
}

TEST_F(Background_Totals_Test, SeriesListMoreThanTheyRecord) {
    t::Rpa = 1;
    struct Case {
        int nba;
        std::size_t listed;
        const char *head;
    };
    for (const Case c : {Case{-4, 18, " =>  Cosine Fourier Background Parameters ==>"},
                         Case{-5, 24, " =>  Chebychev Polynomials Background Parameters ==>"}}) {
        lkrn_test::open_run_units();
        model(c.nba);
        bg::Write_Background_Results(1, true, true);
        const auto out = unit_lines(7);
        ASSERT_EQ(out.size(), c.listed + 1) << c.nba;
        EXPECT_EQ(out[0], c.head);
        EXPECT_EQ(unit_lines(2).size(), 4u) << "slots 14-25 only";
        EXPECT_EQ(unit_lines(8)[0], std::string(" =>") + (c.head + 4))
            << "one blank in the summary";
    }
}

TEST_F(Background_Totals_Test, DebyeTermsFollowThePolynomial) {
    model(-1);
    t::Rpa = 1;
    for (int k = 1; k <= 6; ++k) {
        slot(25 + k, 1.5f * static_cast<float>(k), 0.01f, 0.02f);
        slot(31 + k, 2.0f + static_cast<float>(k), -0.01f, 0.03f);
    }
    bg::Write_Background_Results(1, true, true);
    const auto out = unit_lines(7);
    ASSERT_EQ(out.size(), 7u + 1u + 4u + 6u);
    EXPECT_EQ(out[0], " => Background Polynomial Parameters ==>");
    EXPECT_EQ(out[8], " => Background Debye-Parameters ==>");
    EXPECT_EQ(out[10], "     Bc       DBc       SBc           d       Dd        Sd");
    EXPECT_EQ(out[12], "    1.5000    0.0100    0.0200      3.0000   -0.0100    0.0300");
    const auto rec = unit_lines(2);
    ASSERT_EQ(rec.size(), 6u);
    EXPECT_EQ(rec[2].substr(0, 5), "BACQ ");
    EXPECT_EQ(rec[4].substr(0, 5), "BACD ");
}

TEST_F(Background_Totals_Test, TransformingCoefficientBeyondItsBoundIsResetAndRecorded) {
    model(1);
    set_global(16, 0.15f, 3, 1.0f); // refined c
    set_global(17, 2.0f, 4, 1.0f);  // refined d within its bound
    set_param(3, 0.0f, 1e-6f);
    set_param(4, 0.0f, 1e-6f);
    int count = 0;
    lkrn_shift_update::Start_Cycle_Call();
    lkrn_global_results::Write_Global_Results(1, 1, count, true, false);
    EXPECT_EQ(t::Pattern_Globals.value(1, 16), 0.0f);
    EXPECT_EQ(valx(3), 0.0f) << "the recorded value follows the reset";
    EXPECT_EQ(t::Pattern_Globals.code(1, 16), 1.0f) << "multiplier kept";
    EXPECT_EQ(t::Pattern_Globals.value(1, 17), 2.0f);
    const auto out = unit_lines(7);
    EXPECT_TRUE(has_line(out, " => Background transforming coefficients ==>"));
    const std::string f16 = std::string(8, ' ') + "0.000000";
    EXPECT_TRUE(has_line(out, std::string(10, ' ') + f16 + f16 + std::string(8, ' ') + "0.999900"));
    const std::string warning = " => Warning! Background transforming coefficient c (|c| > 0.1) "
                                "of pattern 1 out of range: reset to 0";
    EXPECT_TRUE(has_line(out, warning));
    EXPECT_TRUE(has_message(warning));

    // Not refined: left alone, silently.
    lkrn_test::open_run_units();
    lkrn_test::Captured_Messages.clear();
    set_global(16, 0.15f, 0, 0.0f);
    lkrn_shift_update::Start_Cycle_Call();
    lkrn_global_results::Write_Global_Results(1, 1, count, false, false);
    EXPECT_EQ(t::Pattern_Globals.value(1, 16), 0.15f);
    EXPECT_FALSE(has_message(warning));
}

TEST_F(Background_Totals_Test, PointsAndAdditionalProfiles) {
    model(4);
    t::Background_Refined[0] = true;
    t::MORE[0] = 2;
    for (int s = 14; s <= 17; ++s)
        slot(s, 10.0f * static_cast<float>(s), 1.0f, 2.0f);
    bg::Write_Background_Results(1, true, true);
    const auto out = unit_lines(7);
    ASSERT_GE(out.size(), 6u);
    EXPECT_EQ(out[0], " => Background Parameters (linear interpolation)  ==>");
    EXPECT_EQ(out[1], "        0.140000E+03   0.100000E+01   0.200000E+01");
    // No profiles: the heading only.
    EXPECT_EQ(out[5], " => Additional background coefficients (linear combination of "
                      "user-given profiles)");
}

TEST_F(Background_Totals_Test, LinearRestraintLinesAndSums) {
    t::NLI = 2;
    rg::Global_Chi2 = 1.0f;
    lr::Restraint_Sum_LR = 2.0f;
    lkrn_cycle_state::Weighted_Residual_Total = 4.0f;
    auto &r = lkrn_engine_tables::Linear_Restraint_Table[0];
    r.LR_Identifier = "SUMOCC";
    r.LR_N_Coeff = 3;
    r.LR_Coeff = {1.0f, -1.0f, 0.5f};
    r.LR_Param = {1, 2, 3};
    r.LR_Calc_Value = 0.1f;
    r.LR_Value = 0.0f;
    r.LR_Sigma = 0.05f;
    const float before[3] = {0.2f, 0.3f, 0.4f};
    for (int n = 1; n <= 3; ++n) {
        work().VALX(static_cast<std::size_t>(n)) = before[n - 1] + 0.01f;
        work().DVX(static_cast<std::size_t>(n - 1)) = 0.01f;
    }
    // The second restraint has ten terms and no sigma.
    auto &r2 = lkrn_engine_tables::Linear_Restraint_Table[1];
    r2.LR_Identifier = "TEN";
    r2.LR_N_Coeff = 10;
    r2.LR_Coeff.fill(-1.5f);
    r2.LR_Param.fill(1);
    ctot::Write_Linear_Restraints(true, true);
    const auto out = unit_lines(7);
    EXPECT_TRUE(has_line(out, " ==> GENERAL LINEAR RESTRAINTS:   Val-obs  Val-calc   diff/sigm"));
    EXPECT_TRUE(has_line(out, "    Indentifier: SUMOCC" + std::string(11, ' ') +
                                  "0.00000   0.10000    -2.00000"));
    EXPECT_TRUE(has_line(out, "    - Equation# 1 ->    1.00000*   0.20000+  -1.00000*   0.30000+"
                              "   0.50000*   0.40000 =    0.10000        Obs:   0.00000"));
    EXPECT_TRUE(has_line(out, "    Indentifier: TEN" + std::string(14, ' ') +
                                  "0.00000   0.00000************"));
    std::string ten = "    - Equation# 2 -> ";
    for (int k = 0; k < 10; ++k)
        ten += "  -1.50000*   0.20000+";
    ten.pop_back();
    ten += " =    0.00000        Obs:   0.00000";
    EXPECT_GT(ten.size(), 256u);
    EXPECT_TRUE(has_line(out, ten));
    const std::string sums =
        "         Sum{W(Vobs-Vcal)**2}/  2 =   0.100E+01     LR/S2 =     0.50000";
    EXPECT_TRUE(has_line(out, " => Sum Restraints(linear):"));
    EXPECT_TRUE(has_line(out, sums));
    EXPECT_TRUE(has_line(out, "    LR= Chi2*Sum{W(Vobs-Vcal)**2} =   0.200E+01"));
    EXPECT_TRUE(has_line(out, "    S2=      Sum{w(yobs-ycal)**2} =   0.400E+01"));
    EXPECT_TRUE(has_line(unit_lines(8), sums));
    EXPECT_EQ(count_prefix(unit_lines(8), "    Indentifier:"), 0u);

    // Zero S2 and Chi2: asterisks in their fields.
    lkrn_test::open_run_units();
    lkrn_cycle_state::Weighted_Residual_Total = 0.0f;
    rg::Global_Chi2 = 0.0f;
    ctot::Write_Linear_Restraints(true, false);
    EXPECT_TRUE(has_line(unit_lines(7), "         Sum{W(Vobs-Vcal)**2}/  2 =************     "
                                        "LR/S2 =************"));
}

TEST_F(Background_Totals_Test, CycleResultsEndWithTheBraggRFactors) {
    lkrn_cycle_results::Write_Cycle_Results(5, 0);
    auto out = unit_lines(7);
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out.back(), " => ---------> Pattern#  1");
    EXPECT_TRUE(has_message(" => ---------> Pattern#"));

    // Under Opt, only when the last phase handled is a profile-matching one.
    t::Opt = true;
    t::Nph = 1;
    t::Phase_Header[0].Jbt = 0;
    lkrn_test::open_run_units();
    lkrn_cycle_results::Write_Cycle_Results(5, 0);
    EXPECT_FALSE(has_line(unit_lines(7), " => ---------> Pattern#  1"));
    t::Phase_Header[0].Jbt = -2;
    lkrn_test::open_run_units();
    lkrn_cycle_results::Write_Cycle_Results(5, 0);
    EXPECT_TRUE(has_line(unit_lines(7), " => ---------> Pattern#  1"));
}

} // namespace
