// The choice of the pattern file by the output-format code, with the run
// files of the driver naming and opening it as kstr does.
#include "engine/results/profile_output.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/driver/run_files.h"
#include "engine/model/run_globals.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/text_units.h"
#include "tests/engine/output/prf_scenario.h"
#include "tests/engine/support/capture_roles.h"
#include "tests/engine/support/scratch_dir.h"

namespace {

using lkrn_test::Prf_Scenario;
namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;
namespace fs = std::filesystem;

// Binary mode keeps the line ends as they were written. A missing file also yields an empty
// string, so callers check that the file exists before they judge its text.
std::string file_text(const std::string &name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test runs in a scratch directory with two patterns of two points and one reflection. The
// role that opens the run files is wrapped by a counter, so a test can tell whether the pattern
// file was opened through it or by a writer of its own.
class ProfileOutput : public ::testing::Test {
protected:
    void SetUp() override {
        auto roles = lkrn_test::capture_roles();
        roles.Open_Run_Files = [](int nopf, int pattern, int phase) {
            ++opens;
            lkrn_run_files::Open_Run_Files(nopf, pattern, phase);
        };
        // The message list is shared between tests, and several of them compare its exact size.
        lkrn_test::Captured_Messages.clear();
        lkrn_front_end::install_roles(roles);
        opens = 0;
        Prf_Scenario::header("Profile output");
        g::Run_File_Names[0] = "run1";
        lkrn_run_files::Pattern_Suffix_Mode = false;
        // The pattern count decides the file names: with one pattern the file is run1.prf, with
        // two the second pattern writes run1_2.prf. Tests of the second pattern raise it
        // themselves.
        lkrn_run_dimensions::Run_Dimensions.NPATT = 1;
        t::Nph = 1;
        for (int p = 1; p <= 2; ++p)
            sc.points(p, {{10.0f, 5.0f, 4.0f, 1.0f}, {10.5f, 6.0f, 5.0f, 1.0f}});
        sc.reflections(1, {{1, 1, 0, 0, 1, 10.2f}});
        sc.reflections(2, {{1, 1, 0, 0, 1, 10.2f}});
    }
    // Runs before the members are destroyed, so the listing unit is closed while dir still exists.
    // The names and counts are global and would otherwise carry over into the next test.
    void TearDown() override {
        g::Run_File_Names[0].clear();
        lkrn_run_files::Pattern_Suffix_Mode = false;
        lkrn_run_dimensions::Run_Dimensions.NPATT = 1;
        lkrn_runtime::close_unit(g::Listing_Unit);
    }
    static void output(int pattern) {
        lkrn_profile_output::Profile_Output(pattern, 1, 0, 0.0f, 1.0f, 6.0f, 2);
    }
    // Static, so that the capture-free lambda in SetUp can count into it. It outlives a fixture
    // object, hence the reset in SetUp.
    static inline int opens = 0;
    lkrn_test::Scratch_Dir dir;
    Prf_Scenario sc{8, 8};
};

// Codes -1 and 8 still create the file but leave it empty, so existence and content are checked
// separately. The sign matters: 3 and -3 share the header and differ in the last column title.
TEST_F(ProfileOutput, LayoutsByCode) {
    struct Case {
        int code;
        const char *line4_start; // of the fourth line; "" for an empty file
    } cases[] = {{1, "  1      2"},
                 {3, " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr"},
                 {-3, " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tBragg"},
                 {-1, ""},
                 {8, ""}};
    for (const Case &c : cases) {
        // Removing the previous file makes the existence check speak for this code alone.
        fs::remove("run1.prf");
        t::Prf[0] = c.code;
        output(1);
        ASSERT_TRUE(fs::exists("run1.prf")) << c.code;
        const auto lines = lkrn_test::prf_lines(file_text("run1.prf"));
        // Tests the first character, not the pointer. The empty cases must leave here, before
        // lines is indexed.
        if (*c.line4_start == '\0') {
            EXPECT_TRUE(lines.empty()) << c.code;
            continue;
        }
        ASSERT_GT(lines.size(), 4u) << c.code;
        EXPECT_EQ(lines[0], "Profile output    CELL:    8.48000   5.39700   6.95800   90.0000   "
                            "90.0000   90.0000   SPGR: P n m a                TEMP:    295.50");
        EXPECT_EQ(lines[3].substr(0, std::string(c.line4_start).size()), c.line4_start) << c.code;
    }
    // Unit 17 carries the pattern file and must have been closed again after the last code.
    EXPECT_FALSE(lkrn_runtime::unit_opened(17));
    EXPECT_TRUE(lkrn_test::Captured_Messages.empty());
}

TEST_F(ProfileOutput, SecondPatternOfAMultiPatternRun) {
    lkrn_run_dimensions::Run_Dimensions.NPATT = 2;
    // Called directly, not through the counting role, and after NPATT is raised, so that the names
    // are built for a run of several patterns.
    lkrn_run_files::Open_Run_Files(1000, 1, 1);
    t::Prf[1] = 1;
    output(2);
    EXPECT_TRUE(fs::exists("run1_2.prf"));
    EXPECT_FALSE(fs::exists("run1.prf"));
}

// Three separate reasons to write nothing: code 0, an integrated-intensity pattern, and Cry 3. The
// code is 1 for the last two and the flag is cleared before Cry is set, so each reason is tried
// alone. The count covers all three calls.
TEST_F(ProfileOutput, NoFile) {
    t::Prf[0] = 0;
    output(1);
    t::Prf[0] = 1;
    g::Integrated_Intensity_Pattern[0] = true;
    output(1);
    g::Integrated_Intensity_Pattern[0] = false;
    t::Cry = 3;
    output(1);
    EXPECT_EQ(opens, 0);
    EXPECT_FALSE(fs::exists("run1.prf"));
}

// Codes 2 and 4 to 7 write their own layouts under the pattern's names; the
// plot and Grace files are opened by their writers, not through option 11.
TEST_F(ProfileOutput, PlotAndExportCodesWriteTheirFiles) {
    lkrn_run_dimensions::Run_Dimensions.NPATT = 2;
    lkrn_run_files::Open_Run_Files(1000, 1, 1);
    struct Case {
        int code;
        const char *file, *first_line;
        int opens;
    } cases[] = {
        {2, "run1_2.prf", "IGOR", 1},
        {4, "run1_2.pl1", "   10.0000000       5.00000000       4.00000000       1.00000000    ",
         0},
        {5, "run1_2.pl1", "       10.0000        5        4        0        1", 0},
        {6, "run1_2.pl2", "       10.2000       0 (  1  0  0)   0", 0},
        {7, "run1_2.agr", "# Grace project file", 0},
    };
    for (const Case &c : cases) {
        // The count is per case: code 2 goes through the role once, the other codes not at all.
        opens = 0;
        // Codes 4 and 5 share run1_2.pl1, so a file left by the first could pass for the output of
        // the second.
        for (const char *f : {"run1_2.prf", "run1_2.pl1", "run1_2.pl2", "run1_2.agr"})
            fs::remove(f);
        t::Prf[1] = c.code;
        output(2);
        ASSERT_TRUE(fs::exists(c.file)) << c.code;
        // at(0) throws on an empty file, which fails the test instead of reading past the end.
        EXPECT_EQ(lkrn_test::prf_lines(file_text(c.file)).at(0), c.first_line) << c.code;
        EXPECT_EQ(opens, c.opens) << c.code;
    }
    EXPECT_FALSE(lkrn_runtime::unit_opened(17));
    EXPECT_TRUE(lkrn_test::Captured_Messages.empty());
}

// The monitor rescaling of Ins -11 is done by the final output before the
// profile file is written; the file itself is written as for any data kind.
TEST_F(ProfileOutput, MonitorDataFilesWriteTheProfileAsGiven) {
    t::Prf[0] = 1;
    t::Ins[0] = -11;
    output(1);
    EXPECT_TRUE(lkrn_test::Captured_Messages.empty());
    EXPECT_TRUE(fs::exists("run1.prf"));
}

// The folder does not exist, so the file cannot be created. The run has to end by an exception,
// with exactly one message that names the file and the unit.
TEST_F(ProfileOutput, OpenFailureStopsTheRun) {
    g::Run_File_Names[0] = "no_such_dir/run1";
    t::Prf[0] = 3;
    EXPECT_THROW(output(1), lkrn_runtime::Program_Stop);
    ASSERT_EQ(lkrn_test::Captured_Messages.size(), 1u);
    EXPECT_EQ(lkrn_test::Captured_Messages[0],
              " => Error opening file: no_such_dir/run1.prf Unit:17");
}

// A write that fails on the way (a full device) is reported with the file's
// name instead of passing for a written profile.
TEST_F(ProfileOutput, WriteFailureIsReported) {
    // On Linux this device opens normally and refuses writes for lack of space, so the failure
    // arises after the open has succeeded. Systems without it skip the test.
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // Starting from the installed roles keeps the message capture of SetUp; the opening role alone
    // is replaced.
    auto roles = lkrn_front_end::installed_roles();
    roles.Open_Run_Files = [](int, int, int) {
        lkrn_runtime::open_unit(17, "/dev/full",
                                {lkrn_runtime::Status::Old, lkrn_runtime::Action::Write,
                                 lkrn_runtime::Position::Rewind});
    };
    lkrn_front_end::install_roles(roles);
    t::Prf[0] = 1;
    // Unlike a failed open, a failed write returns normally and leaves one message. The comparison
    // stops after the opening bracket, so the reason given there is left free.
    output(1);
    ASSERT_EQ(lkrn_test::Captured_Messages.size(), 1u);
    EXPECT_EQ(lkrn_test::Captured_Messages[0].substr(0, 35), " => Error writing file: /dev/full (");
}

} // namespace
