// kalv.set: recognised lines, the written layout, a long folder, where the file lies and when
// its folder is made, and the folder of the command line.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/support/scratch_dir.h"
#include "visualiser/kalvue_settings.h"

namespace {

namespace fs = std::filesystem;
namespace kv = lkrn_visualiser;

// The environment and the working folder belong to the whole process. Each test gets its own home
// inside a scratch folder and starts without KESTRAND, so the user's real settings are neither
// read nor overwritten.
class Kalvue_Settings : public ::testing::Test {
protected:
    lkrn_test::Scratch_Dir dir;
    fs::path home, start, run1;
    std::string old_home, old_suite;

    void SetUp() override {
        home = dir.path() / "home";
        start = dir.path() / "start";
        run1 = dir.path() / "data" / "run1";
        fs::create_directories(home);
        fs::create_directories(start);
        fs::create_directories(run1);
        // Copied into strings at once, because the pointer from getenv may no longer hold the old
        // value after setenv.
        if (const char *h = std::getenv("HOME"))
            old_home = h;
        if (const char *k = std::getenv("KESTRAND"))
            old_suite = k;
        ::setenv("HOME", home.c_str(), 1);
        ::unsetenv("KESTRAND");
        fs::current_path(start);
        kv::Kalvue_Settings = {};
    }
    void TearDown() override {
        fs::current_path(dir.path());
        ::setenv("HOME", old_home.c_str(), 1);
        if (!old_suite.empty())
            ::setenv("KESTRAND", old_suite.c_str(), 1);
    }
    // Where the file lies while KESTRAND is unset. With it set, the file lies directly in that
    // folder, without .kss.
    fs::path settings() const { return home / ".kss" / "kalv.set"; }
};

TEST_F(Kalvue_Settings, RecognisesTheLastDirectoryLine) {
    struct Case {
        const char *what;
        std::string text;
        bool moves;
    };
    const std::string f = run1.string();
    // A line counts if it begins with LastD, in capitals or not and after blanks or none, and
    // names an existing folder. Of two such lines the later wins.
    const std::vector<Case> cases = {
        {"capitals, no blanks", "LASTDIRECTORY=" + f + "\n", true},
        {"leading blanks", "     LastDirectory = " + f + "\n", true},
        {"any key on the five letters", "LastDrive=" + f + "\n", true},
        {"a comment", "! LastDirectory = " + f + "\n", false},
        {"another key", "Directory = " + f + "\n", false},
        {"a folder that does not exist", "LastDirectory = " + f + "/gone\n", false},
        {"the last existing one counts",
         "LastDirectory = " + start.string() + "\nLastDirectory = " + f + "\n", true},
    };
    // The test has to make the folder itself, since reading the settings does not create it.
    fs::create_directories(settings().parent_path());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may have moved to run1, and start_folder is taken from the folder that
        // is current when reading begins.
        fs::current_path(start);
        lkrn_test::write_file(settings(), c.text);
        kv::Read_Kalvue_Settings();
        EXPECT_EQ(fs::current_path(), c.moves ? run1 : start);
        EXPECT_EQ(kv::Kalvue_Settings.start_folder, start.string());
    }
}

TEST_F(Kalvue_Settings, WritesTheFolderAtExitAndReadsALongOneBackWhole) {
    kv::Read_Kalvue_Settings();
    // Nothing made at start.
    EXPECT_FALSE(fs::exists(home / ".kss"));
    // Fills the path up to exactly 100 characters. A scratch path of 40 gets a separator and 59
    // letters; it must stay below 99, or the unsigned subtraction leaves no usable length.
    std::string long_name =
        (dir.path() / std::string(100 - dir.path().string().size() - 1, 'x')).string();
    ASSERT_EQ(long_name.size(), 100u);
    fs::create_directories(long_name);
    fs::current_path(long_name);
    ASSERT_EQ(kv::Write_Kalvue_Settings(), 0);
    // Writing saves the current folder and then goes back to the one where the program started.
    EXPECT_EQ(fs::current_path(), start);
    EXPECT_EQ(lkrn_test::read_file(settings()),
              "! Last Working Directory \n  LastDirectory = " + long_name + "\n   \n");

    // Stands for a new start of the program: the long folder can now come from the file alone.
    kv::Kalvue_Settings = {};
    kv::Read_Kalvue_Settings();
    EXPECT_EQ(fs::current_path(), fs::path(long_name));
    EXPECT_EQ(kv::Kalvue_Settings.last_folder, long_name);
}

TEST_F(Kalvue_Settings, TheSuiteFolderHoldsTheFileWhenSet) {
    const fs::path suite = dir.path() / "suite";
    fs::create_directories(suite);
    ::setenv("KESTRAND", suite.c_str(), 1);
    EXPECT_EQ(kv::Kalvue_Settings_Path(), (suite / "kalv.set").string());
    // Has to run before the write, which returns to the start folder recorded here.
    kv::Read_Kalvue_Settings();
    fs::current_path(run1);
    ASSERT_EQ(kv::Write_Kalvue_Settings(), 0);
    EXPECT_TRUE(fs::exists(suite / "kalv.set"));
    EXPECT_FALSE(fs::exists(home / ".kss"));
    ::unsetenv("KESTRAND");
}

TEST_F(Kalvue_Settings, TheFirstArgumentChoosesTheStartFolder) {
    kv::Read_Kalvue_Settings();
    // The folder part of the first argument counts; example.lkf itself is never created, and the
    // second argument has no effect.
    kv::Read_Kalvue_Command_Line({(run1 / "example.lkf").string(), "ignored"});
    EXPECT_EQ(fs::current_path(), run1);
    EXPECT_EQ(kv::Kalvue_Settings.command_line_folder, run1.string());
    fs::current_path(start);
    // A bare file name has no folder part, so the current folder stays, as it does without
    // arguments.
    kv::Read_Kalvue_Command_Line({"example.lkf"});
    EXPECT_EQ(fs::current_path(), start);
    kv::Read_Kalvue_Command_Line({});
    EXPECT_EQ(fs::current_path(), start);
}

} // namespace
