/*
 * Exercises the end-of-run save and output steps by filling the engine's global tables, calling
 * one step or the whole of Final_Output, and reading back what was written. The evidence comes
 * from listing unit 7, the captured messages, the units still open and the files in a scratch
 * directory. Where run files matter, a test replaces the Open_Run_Files role with a lambda that
 * records its arguments and opens the unit the writer needs. The tables are globals shared by the
 * tests, so the fixture sets the selectors again before each one.
 */
#include "engine/results/final_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/results/parameter_save.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "tests/engine/results/results_reference_values.h"
#include "tests/engine/results/results_test_support.h"
#include "tests/engine/support/scratch_dir.h"

namespace {

using namespace results_test;
namespace psave = lkrn_parameter_save;
namespace fo = lkrn_final_output;

// Zeroes the output selectors so that a test switches on what it needs. Initial_Chi2 of 10 puts
// the limit of the save rule at 1.2 * 10 = 12, which later cases straddle with 11.5 and 12.5. The
// run name "run" gives file names such as run.pcr and run1.mcif.
class Final_Output_Test : public Results_Test {
protected:
    void SetUp() override {
        // The base set-up goes first so that the values below have the last word over anything it
        // sets.
        Results_Test::SetUp();
        t::Pcr = 0;
        t::Mat = 0;
        t::Initial_Chi2 = 10.0f;
        rg::Sequential_Mode = 0;
        for (auto *a : {&t::Ppl, &t::Ipr, &t::Prf, &t::Hkl, &t::Fou, &t::Ana, &t::Anm})
            a->fill(0);
        rg::Run_File_Names[0] = "run";
    }
};

TEST_F(Final_Output_Test, SaveRuleSendsAWorseFitToTheNewFile) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float initial, final_chi2;
        int cry, sequential, pcr;
        bool permission, to_new;
    };
    // Reaching the limit already counts as worse: the float product itself goes to the new file. A
    // not-a-number does too, which fits a rule of the form "not below the limit" and not "above
    // the limit", since an ordered comparison with NaN is false.
    const float product = 1.2f * 10.0f;
    // Several rows change one condition of the first: Cry of either sign, sequential mode, a Pcr
    // of 2 or a missing permission each keep the save out of the new file. In the 1.3 row the
    // float product 1.2f * 1.3f rounds to the value just above 1.56f, so that fit is still below
    // the limit.
    const Case cases[] = {
        {10.0f, 12.5f, 0, 0, 1, true, true},    {10.0f, 11.5f, 0, 0, 1, true, false},
        {10.0f, product, 0, 0, 1, true, true},  {10.0f, nan, 0, 0, 1, true, true},
        {1.3f, 1.56f, 0, 0, 1, true, false},    {10.0f, 12.5f, 3, 0, 1, true, false},
        {10.0f, 12.5f, -2, 0, 1, true, false},  {10.0f, 12.5f, 0, 1, 1, true, false},
        {10.0f, 12.5f, 0, 0, 1, false, false},  {10.0f, 12.5f, 0, 0, 2, true, false},
        {1.0E8f, 1.0E7f, 0, 0, 1, true, false},
    };
    for (const Case &c : cases) {
        t::Cry = c.cry;
        rg::Sequential_Mode = c.sequential;
        t::Pcr = c.pcr;
        EXPECT_EQ(psave::Save_Goes_To_New(c.initial, c.final_chi2, c.permission), c.to_new)
            << c.initial << " " << c.final_chi2 << " cry " << c.cry;
    }
}

TEST_F(Final_Output_Test, SaveWarnsOnceTheRuleFiresAndClosesTheControlFile) {
    const lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file(dir.path() / "run.pcr", "COMM test\n");
    struct Case {
        int pcr;
        float final_chi2;
        bool warned;
        int pcr_after;
    };
    // The first case alone meets the rule, with 12.5 over 12 and Pcr at 1, and the save then moves
    // Pcr to 2. The third case starts at 2 and stays there silently, so a further save with the
    // same fit does not warn again.
    for (const Case c : {Case{1, 12.5f, true, 2}, Case{1, 11.5f, false, 1},
                         Case{2, 12.5f, false, 2}, Case{0, 12.5f, false, 0}}) {
        lkrn_test::Captured_Messages.clear();
        // Unit 1 is opened anew for each case because Save_Parameters closes it, with or without a
        // warning.
        ASSERT_EQ(lkrn_runtime::open_unit(1, "run.pcr"), 0);
        t::Pcr = c.pcr;
        rg::Global_Chi2 = c.final_chi2;
        psave::Save_Parameters(true);
        EXPECT_EQ(t::Pcr, c.pcr_after);
        EXPECT_FALSE(lkrn_runtime::unit_opened(1));
        EXPECT_EQ(has_message(" W A R N I N G! "), c.warned);
        if (c.warned) {
            const std::vector<std::string> expected{
                " W A R N I N G! ",
                " Current parameters not saved to the current PCR file: final(Chi2) > "
                "1.2*initial(Chi2) ",
                " Current parameters are saved in a file of extension NEW "};
            EXPECT_EQ(lkrn_test::Captured_Messages, expected);
        }
    }
}

TEST_F(Final_Output_Test, CorrelationsAboveFiftyPercentOnly) {
    rg::Refined_Parameter_Count = 2;
    t::Mat = 1;
    work().NAMPAR.set(0, "Scale_ph1_pat1");
    work().NAMPAR.set(1, "Bov_ph1_pat1");
    struct Case {
        float diag, off;
        const char *percent; // null: not listed
    };
    // With both diagonal elements equal, the percentage is 100 * off / diag, rounded before it is
    // compared with 50. So 101 / 200 = 50.5% becomes 51 and is listed, while 100.8 / 200 = 50.4%
    // becomes 50 and is not. A strong negative correlation, -186 / 200 = -93%, is not listed
    // either, and a zero diagonal, which cannot be divided by, gives no entry.
    const Case cases[] = {{4.0f, 3.6f, "  90"},
                          {200.0f, 101.0f, "  51"},
                          {200.0f, 100.8f, nullptr},
                          {200.0f, -186.0f, nullptr},
                          {0.0f, 1.0f, nullptr}};
    for (const Case &c : cases) {
        // Opening the units per case leaves unit 7 with the output of one call. The whole listing
        // is compared, and the header is there even when no pair qualifies.
        lkrn_test::open_run_units();
        work().RJAC(0, 0) = work().RJAC(1, 1) = c.diag;
        work().RJAC(0, 1) = work().RJAC(1, 0) = c.off;
        psave::Write_Correlations();
        std::vector<std::string> expected{"", "",
                                          " => Parameters with Correlation greater that 50% ==>"};
        if (c.percent)
            expected.push_back(
                " -> Correlation of parameter: " + lkrn_text::fit("Scale_ph1_pat1", 20) +
                "      with: " + lkrn_text::fit("Bov_ph1_pat1", 20) + "  -> " + c.percent + "%");
        EXPECT_EQ(unit_lines(7), expected) << c.off;
    }
    // One refined parameter: not even the header.
    lkrn_test::open_run_units();
    rg::Refined_Parameter_Count = 1;
    psave::Write_Correlations();
    EXPECT_EQ(lkrn_test::unit_contents(7), "");
}

TEST_F(Final_Output_Test, InverseMatrixRowsAsGfortranWritesThem) {
    namespace rref = results_reference;
    rg::Refined_Parameter_Count = 12;
    t::Mat = 3;
    for (std::size_t i = 0; i < 12; ++i) {
        for (std::size_t j = 0; j < 12; ++j)
            work().RJAC(i, j) = rref::Mat_Rows[i][j];
        work().VX(i) = rref::Mat_Shifts[i];
    }
    EXPECT_EQ(psave::Inverse_Matrix_Format(12), "(i4, 12g11.3,g14.3)");
    psave::Write_Correlations();
    const auto out = unit_lines(7);
    // The last line compared is out[3 + 12], so 16 lines are needed; the assertion ends the test
    // before the indexing could run past the vector.
    ASSERT_GE(out.size(), 16u);
    EXPECT_EQ(out[1], " ==> Inverse of the LSQ matrix and final list of shifts:");
    for (std::size_t k = 0; k < 13; ++k)
        EXPECT_EQ(out[3 + k], rref::Mat_Lines[k]) << k;
}

TEST_F(Final_Output_Test, InverseMatrixFormatHoldsAnyCount) {
    // The repeat count fills at least three columns, so 7 is padded with blanks, and it widens
    // when it needs more, as 1200 does. A count cut to three digits would describe a row with too
    // few columns.
    EXPECT_EQ(psave::Inverse_Matrix_Format(7), "(i4,  7g11.3,g14.3)");
    const std::string fmt = psave::Inverse_Matrix_Format(1200);
    EXPECT_EQ(fmt, "(i4,1200g11.3,g14.3)");
    // One integer and 1201 reals, matching the i4, the 1200 repeated g11.3 fields and the closing
    // g14.3. The result is a single unwrapped line of 4 + 1200 * 11 + 14 = 13218 characters.
    lkrn_runtime::OutList row;
    row.add(1200);
    for (int j = 0; j < 1201; ++j)
        row.add(0.5f);
    const std::string line = lkrn_runtime::write_fmt(fmt, row);
    EXPECT_EQ(line.substr(0, 15), "1200  0.500    ");
    EXPECT_EQ(line.size(), 4u + 1200u * 11u + 14u);
}

// The listing shows the order: the correlations early, the run's
// dimensions last.
TEST_F(Final_Output_Test, StepsRunInOrderAndTheBackgroundJoinsTheProfile) {
    lkrn_test::open_run_units();
    rg::Refined_Parameter_Count = 2;
    t::Mat = 1;
    work().NAMPAR.set(0, "Scale_ph1_pat1");
    work().NAMPAR.set(1, "Bov_ph1_pat1");
    work().RJAC(0, 0) = work().RJAC(1, 1) = 4.0f;
    work().RJAC(0, 1) = work().RJAC(1, 0) = 3.6f;
    // With two points, YC gains BK point by point: 100 + 10 = 110 and 50 + 12 = 62.
    lkrn_run_dimensions::Run_Dimensions.NPTS[0] = 2;
    auto &pa = lkrn_work_arrays::Point_Arrays;
    pa.BK(0, 0) = 10.0f;
    pa.BK(1, 0) = 12.0f;
    pa.YC(0, 0) = 100.0f;
    pa.YC(1, 0) = 50.0f;
    pa.Y(0, 0) = 90.0f;
    pa.Y(1, 0) = 70.0f;
    fo::Final_Output(16);
    const std::vector<std::string> lines = unit_lines(7);
    auto at = [&](std::string_view text) {
        // A text that is not found gives lines.size(), so the two ASSERT_LT checks must pass
        // before the positions are compared or used as an iterator offset.
        return std::find(lines.begin(), lines.end(), text) - lines.begin();
    };
    const auto correlations = at(" => Parameters with Correlation greater that 50% ==>");
    const auto dimensions =
        at(" => Dimensions of dynamic allocated arrays in this run of Kestrand:");
    ASSERT_LT(correlations, static_cast<std::ptrdiff_t>(lines.size()));
    ASSERT_LT(dimensions, static_cast<std::ptrdiff_t>(lines.size()));
    EXPECT_LT(correlations, dimensions);
    EXPECT_EQ(std::find_if(lines.begin() + dimensions, lines.end(),
                           [](const std::string &l) { return l.find("Correlation") != l.npos; }),
              lines.end());
    EXPECT_FLOAT_EQ(pa.YC(0, 0), 110.0f);
    EXPECT_FLOAT_EQ(pa.YC(1, 0), 62.0f);
    EXPECT_FLOAT_EQ(pa.Y(1, 0), 70.0f); // only a calculation job takes the profile as Y
    EXPECT_FALSE(lkrn_runtime::unit_opened(2));
}

// Ipr above 1 asks for one phase-contribution file per contributing phase,
// opened through the run files with the phase number.
TEST_F(Final_Output_Test, PhaseContributionFilesArePerContributingPhase) {
    const lkrn_test::Scratch_Dir dir; // the run writes run1.kst and run2.kst
    t::Ipr[0] = 2;
    t::Nph = 2;
    t::Phase_Pattern[0][0].Contr = 1;
    t::Phase_Pattern[1][0].Contr = 0;
    std::vector<std::array<int, 3>> opened;
    auto roles = lkrn_test::capture_roles();
    // The replacement role opens unit 23 on code 19 so that the contribution writer has somewhere
    // to write; the last check of the test shows that Final_Output closed it again.
    roles.Open_Run_Files = [&](int nopf, int p, int ph) {
        opened.push_back({nopf, p, ph});
        if (nopf == 19)
            lkrn_runtime::open_text_unit(23);
    };
    lkrn_front_end::install_roles(roles);
    fo::Final_Output(16);
    std::vector<std::array<int, 3>> sub;
    // The run may open files under other codes as well, so the calls with code 19 are picked out:
    // phase 1 with Contr 1 has one, phase 2 with Contr 0 has none.
    for (const auto &o : opened)
        if (o[0] == 19)
            sub.push_back(o);
    EXPECT_EQ(sub, (std::vector<std::array<int, 3>>{{19, 1, 1}}));
    EXPECT_TRUE(has_message(" Contribution to Yi for phase: "));
    EXPECT_FALSE(lkrn_runtime::unit_opened(23));
}

TEST_F(Final_Output_Test, MagneticPhasesGetTheirReflectionListsInPhaseOrder) {
    const lkrn_test::Scratch_Dir dir; // phase 3 writes run3.vesta and run3.mcif
    // Phases 1-4: Isy 1 (listed), Isy 0, Isy 2 with Jbt 10 (left out), Isy 1 with Irf -4.
    t::Nph = 4;
    const int isy[] = {1, 0, 2, 1}, jbt[] = {1, 1, 10, 1}, irf[] = {0, 0, 0, -4};
    for (std::size_t i = 0; i < 4; ++i) {
        t::Phase_Header[i].Isy = isy[i];
        t::Phase_Header[i].Jbt = jbt[i];
        t::Phase_Pattern[i][0].Irf = irf[i];
        t::Phase_Header[i].Name = "Phase";
    }
    std::vector<std::array<int, 3>> opened;
    auto roles = lkrn_test::capture_roles();
    roles.Open_Run_Files = [&](int nopf, int p, int ph) {
        opened.push_back({nopf, p, ph});
        if (nopf == 10)
            lkrn_runtime::open_text_unit(16);
    };
    lkrn_front_end::install_roles(roles);
    fo::Final_Output(16);
    // The installed lambda holds `opened` by reference, so the capture roles go back in before the
    // vector goes out of scope.
    lkrn_test::install_capture_roles();
    // The complete list of calls is compared here, without a filter, so any further run file
    // opened with the selectors at zero would fail the test.
    const std::vector<std::array<int, 3>> expected = {{10, 1, 1}};
    EXPECT_EQ(opened, expected);
    EXPECT_FALSE(lkrn_runtime::unit_opened(16));
    // Only the phase with Shubnikov operators gets a VESTA file and its magnetic
    // CIF; phase 1 (commensurate, listed operators) gets the magnetic CIF in P1.
    EXPECT_TRUE(lkrn_runtime::file_exists("run3.vesta"));
    EXPECT_TRUE(lkrn_runtime::file_exists("run3.mcif"));
    EXPECT_FALSE(lkrn_runtime::file_exists("run1.vesta"));
    EXPECT_TRUE(lkrn_runtime::file_exists("run1.mcif"));
}

TEST_F(Final_Output_Test, AnOutputFileThatCannotBeOpenedStopsNamingIt) {
    const lkrn_test::Scratch_Dir dir;
    try {
        // The directory does not exist, so the open fails, the path is reported and Program_Stop
        // is thrown. If nothing is thrown, FAIL records the failure and leaves the test.
        fo::detail::Open_Output_File(60, "missing_dir/TOF_irf_file.irf", false);
        FAIL() << "no stop";
    } catch (const lkrn_runtime::Program_Stop &) {
        EXPECT_TRUE(has_message(" => Error opening the file: missing_dir/TOF_irf_file.irf"));
    }
    // Open_Output_File leaves the unit open for its caller to write to and close, hence the
    // explicit close_unit at the end.
    fo::detail::Open_Output_File(60, "run.seq", true);
    EXPECT_TRUE(lkrn_runtime::unit_opened(60));
    lkrn_runtime::close_unit(60);
}

TEST_F(Final_Output_Test, FilesForOtherProgramsFollowTheirSelectors) {
    // Phase 1 asks for its atom-coordinates file and pattern 1 for the SHELX-type file;
    // each is opened once, through its option code.
    const lkrn_test::Scratch_Dir dir;
    t::Nph = 1;
    t::Phase_Header[0].Jdi = 1;
    t::Phase_Header[0].Name = "Phase";
    t::Fou[0] = 2;
    std::vector<std::array<int, 3>> opened;
    auto roles = lkrn_test::capture_roles();
    roles.Open_Run_Files = [&](int nopf, int p, int ph) {
        opened.push_back({nopf, p, ph});
        // Each code gets its own unit, 17 on 21 and 18 on 22, so the closing checks can tell which
        // of the two writers left a unit open.
        if (nopf == 17)
            lkrn_runtime::open_text_unit(21);
        if (nopf == 18)
            lkrn_runtime::open_text_unit(22);
    };
    lkrn_front_end::install_roles(roles);
    fo::Final_Output(16);
    lkrn_test::install_capture_roles();
    auto count = [&](int nopf) {
        return std::count_if(opened.begin(), opened.end(),
                             [&](const std::array<int, 3> &o) { return o[0] == nopf; });
    };
    EXPECT_EQ(count(17), 1);
    EXPECT_EQ(count(18), 1);
    // Nothing set in this test asks for code 15, so a call with it would mean that one selector
    // had triggered another's file.
    EXPECT_EQ(count(15), 0);
    EXPECT_FALSE(lkrn_runtime::unit_opened(21));
    EXPECT_FALSE(lkrn_runtime::unit_opened(22));
}

} // namespace
