/*
 * Checks how the arguments of the program become the code, the data-file name, its extension and
 * the remaining words, and what Console_Main has set by the time it stops. The splitting is tested
 * directly through the detail functions. The runs go through the fixture in a scratch directory
 * without the control file they name, so they end in a Program_Stop whose status run() hands back.
 * The names, units and sequential flags looked at afterwards are globals, which the fixture resets
 * around each run.
 */
#include "engine/console/console_main.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/console/console_front_end.h"
#include "engine/model/run_globals.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "tests/engine/support/scratch_dir.h"

namespace cmain = lkrn_console_main;
namespace g = lkrn_run_globals;

TEST(Command_Line, SplitIntoCodeDataNameExtensionAndRest) {
    struct Case {
        std::vector<std::string> args;
        cmain::detail::Command_Line expected;
    };
    // An explicit .pcr is cut off and the points before it stay in the code. A single argument
    // also serves as the data name. The second argument is the data name even when it reads
    // "lprompt"; a third one goes to the rest. A point in a folder name, as in "../run.1/abc",
    // ends nothing.
    const std::vector<Case> cases{
        {{"abc"}, {"abc", "abc", "", ""}},
        {{"abc.pcr"}, {"abc", "abc", "", ""}},
        {{"a.b.pcr"}, {"a.b", "a.b", "", ""}},
        {{"abc", "xyz.uxd"}, {"abc", "xyz", ".uxd", ""}},
        // Kept whole where its first six characters name no file either.
        {{"abc", "xyz.xrdml1"}, {"abc", "xyz", ".xrdml1", ""}},
        {{"abc", "xyz", "lprompt"}, {"abc", "xyz", "", "lprompt"}},
        {{"abc", "lprompt"}, {"abc", "lprompt", "", ""}},
        {{"abc", "xyz", "run1"}, {"abc", "xyz", "", "run1"}},
        {{"my code.pcr"}, {"my code", "my code", "", ""}},
        {{"my code", "my data.dat", "log 1"}, {"my code", "my data", ".dat", "log 1"}},
        // Names taken whole: quotes and other printable characters, folders with points.
        {{"te\"st"}, {"te\"st", "te\"st", "", ""}},
        {{"a \"b\" c.pcr", "d'e f.xy"}, {"a \"b\" c", "d'e f", ".xy", ""}},
        {{"../run.1/abc"}, {"../run.1/abc", "../run.1/abc", "", ""}},
        {{"x&y;z", "runs/d$1.dat"}, {"x&y;z", "runs/d$1", ".dat", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(cmain::detail::command_text(c.args));
        const cmain::detail::Command_Line cl = cmain::detail::split_arguments(c.args);
        EXPECT_EQ(cl.code, c.expected.code);
        EXPECT_EQ(cl.data_name, c.expected.data_name);
        EXPECT_EQ(cl.extension, c.expected.extension);
        EXPECT_EQ(cl.rest, c.expected.rest);
    }
    // An argument with a blank is quoted when the arguments are joined to one text, so that it can
    // still be told from two arguments.
    EXPECT_EQ(cmain::detail::command_text(std::vector<std::string>{"my code"}), "\"my code\"");
    // The three letters of "seq" and the blank after them are dropped; the series gets what
    // follows.
    EXPECT_EQ(cmain::detail::sequential_series(cmain::detail::command_text(
                  std::vector<std::string>{"seq", "abc", "yy", "1", "10"})),
              "abc yy 1 10");
}

// A control file named with points (after the structure file it was made from) is found
// from its code as written; other points still end the code.
TEST(Command_Line, ACodeWhoseControlFileExistsIsTakenWhole) {
    lkrn_test::Scratch_Dir dir;
    std::filesystem::create_directories("run.v2");
    // Empty files are enough, since the splitting looks at whether the name exists and not at the
    // content.
    for (const char *f : {"LaMnO3_MAGNDATA_0.1.pcr", "a.b.pcr", "run.v2/NiO_1.6.pcr"})
        lkrn_test::write_file(f, "");
    struct Case {
        std::vector<std::string> args;
        cmain::detail::Command_Line expected;
    };
    // "a.b" stays whole because a.b.pcr exists, while "a.c" has no such file and is cut at the
    // point to "a". With .pcr written out, the code is the same as without it.
    const std::vector<Case> cases{
        {{"LaMnO3_MAGNDATA_0.1"}, {"LaMnO3_MAGNDATA_0.1", "LaMnO3_MAGNDATA_0.1", "", ""}},
        {{"LaMnO3_MAGNDATA_0.1.pcr"}, {"LaMnO3_MAGNDATA_0.1", "LaMnO3_MAGNDATA_0.1", "", ""}},
        {{"LaMnO3_MAGNDATA_0.1", "d.dat"}, {"LaMnO3_MAGNDATA_0.1", "d", ".dat", ""}},
        {{"run.v2/NiO_1.6"}, {"run.v2/NiO_1.6", "run.v2/NiO_1.6", "", ""}},
        {{"a.b"}, {"a.b", "a.b", "", ""}},
        {{"a.c"}, {"a", "a", "", ""}},
        {{"LaMnO3_MAGNDATA_0.2"}, {"LaMnO3_MAGNDATA_0", "LaMnO3_MAGNDATA_0", "", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(cmain::detail::command_text(c.args));
        const cmain::detail::Command_Line cl = cmain::detail::split_arguments(c.args);
        EXPECT_EQ(cl.code, c.expected.code);
        EXPECT_EQ(cl.data_name, c.expected.data_name);
        EXPECT_EQ(cl.extension, c.expected.extension);
        EXPECT_EQ(cl.rest, c.expected.rest);
    }
}

namespace {

class Console_Main_Run : public testing::Test {
protected:
    void SetUp() override {
        lkrn_front_end::install_roles(lkrn_console_front_end::Console_Roles());
        // Emptied so that a name found after the run was set by that run.
        g::Run_File_Names = {};
        g::Data_File_Extension = {};
    }
    void TearDown() override {
        // The log is closed here while the scratch directory still exists: dir is a member and
        // goes after the tear-down.
        lkrn_runtime::close_unit(g::Log_Unit);
        g::Message_Unit = g::Screen_Unit;
        g::Sequential_Mode = 0;
        g::Sequential_Multi_Pattern = false;
    }
    // Gives the status of the stop, or -1 when Console_Main returns normally. The tests expect 1,
    // so a normal return fails them too.
    static int run(const std::vector<std::string> &args) {
        try {
            cmain::Console_Main(args);
        } catch (const lkrn_runtime::Program_Stop &s) {
            return s.status;
        }
        return -1;
    }
    lkrn_test::Scratch_Dir dir;
};

} // namespace

TEST_F(Console_Main_Run, NamesOfTheRunBeforeTheControlFileIsOpened) {
    // The names are set before the control file is looked for, so they can be checked although the
    // run stops with status 1.
    EXPECT_EQ(run({"a.b.pcr"}), 1); // no a.b.pcr here
    EXPECT_EQ(g::Run_File_Names[0], "a.b");
    // Without a data-file name the code is used with no extension.
    EXPECT_EQ(g::Run_File_Names[1], "a.b");
    EXPECT_EQ(g::Data_File_Extension[0], "");
    EXPECT_EQ(g::Message_Unit, g::Screen_Unit);
    EXPECT_EQ(g::Sequential_Mode, 0);
}

TEST_F(Console_Main_Run, LogFileTakesEveryMessageAndIsReplaced) {
    lkrn_test::write_file("run1.log", "an older log\n");
    EXPECT_EQ(run({"abc", "xyz", "run1"}), 1);
    EXPECT_EQ(g::Message_Unit, g::Log_Unit);
    // Closed first, so that the file is complete when it is read.
    lkrn_runtime::close_unit(g::Log_Unit);
    const std::string log = lkrn_test::read_file("run1.log");
    EXPECT_EQ(log.find("an older log"), std::string::npos);
    // rfind with position 0 matches at the start alone: the log has to begin with the message
    // arrow, with nothing of the older log before it.
    EXPECT_EQ(log.rfind(" => ", 0), 0u);
    EXPECT_NE(log.find(" =>         ** PROGRAM Kestrand (Version 1.00 - Dec2026) **\n"),
              std::string::npos);
    EXPECT_NE(log.find(" =>                      (Multi_Pattern: Linux-version)\n"),
              std::string::npos);
    EXPECT_NE(log.find(" => Error opening file: abc.pcr Unit: 1\n"), std::string::npos);
}

TEST_F(Console_Main_Run, SequentialWordChoosesTheSeries) {
    // The series gets "ENCE abc multi_pattern": no numbers, a command-line error.
    EXPECT_EQ(run({"SEQUENCE", "abc", "multi_pattern"}), 1);
    EXPECT_EQ(g::Sequential_Mode, 1);
    EXPECT_TRUE(g::Sequential_Multi_Pattern);
}

TEST_F(Console_Main_Run, LogThatCannotBeCreatedStopsTheProgram) {
    EXPECT_EQ(run({"abc", "xyz", "no_such_folder/run1"}), 1);
    // Messages move to the log unit only once the log is open; after a failure they still go to
    // the screen unit, and the missing folder is not created.
    EXPECT_EQ(g::Message_Unit, g::Screen_Unit);
    EXPECT_FALSE(std::filesystem::exists("no_such_folder"));
}

TEST(Banner, PlatformLineByTag) {
    // A tag outside the four known ones, here "BSD", gets the generic line.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"WIN", "                 (Multi_Pattern: WindowsConsole-version)"},
        {"LIN", "                     (Multi_Pattern: Linux-version)"},
        {"MAC", "                     (Multi_Pattern: MacIntosh-version)"},
        {"SOL", "                     (Multi_Pattern: Solaris-version)"},
        {"BSD", "                     (Multi_Pattern: generic-version)"},
    };
    lkrn_front_end::install_roles(lkrn_console_front_end::Console_Roles());
    for (const auto &[tag, line] : cases) {
        lkrn_runtime::open_text_unit(61);
        g::Message_Unit = 61;
        g::Os_Tag = tag;
        cmain::Write_Banner();
        const std::string text = lkrn_runtime::unit_text(61).value_or("");
        // The platform line must be followed by a record of two blanks, which is what an empty
        // message writes.
        EXPECT_NE(text.find(" => " + line + "\n  \n"), std::string::npos) << tag;
        EXPECT_EQ(text.rfind(" =>         ****", 0), 0u);
    }
    // Put back to the tag that the log test needs for its Linux line.
    g::Os_Tag = "LIN";
    g::Message_Unit = g::Screen_Unit;
    lkrn_runtime::close_unit(61);
}
