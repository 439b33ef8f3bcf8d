/*
 * Checks how the four array dimensions are read from kestrand.dim, first in the working directory
 * and then in the folder named by the KESTRAND variable, and which defaults and warnings replace
 * what can't be used. Each test writes its files into a scratch folder, runs the reader and
 * compares the global dimensions with the captured messages. The environment variable and the
 * system tag are global too, so the fixture resets them on both sides of a test.
 */
#include "engine/model/run_dimensions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/model/run_globals.h"
#include "tests/engine/support/capture_roles.h"
#include "tests/engine/support/scratch_dir.h"

namespace rd = lkrn_run_dimensions;
using lkrn_test::Captured_Messages;

namespace {

// The first four lines count by their order, and the fifth must be ignored.
const std::string Launcher_Lines =
    "MaxPOINT  = 50000     ! Maximum number of data points per pattern\n"
    "MaxREFLX  = 30000     ! Maximum number of reflections\n"
    "MaxPARAM  =   800     ! Maximum number of refinable parameters\n"
    "MaxOVERL  =  3000     ! Maximum number of overlapping reflections\n"
    "Path = /opt/suite     ! read by the launcher only\n";

// The scratch folder is a member, so it exists before SetUp runs and goes only after TearDown.
class Dimension_File : public testing::Test {
protected:
    void SetUp() override {
        lkrn_test::install_capture_roles();
        unsetenv("KESTRAND");
        lkrn_run_globals::Os_Tag = "LIN";
        rd::Run_Dimensions = {};
        rd::Run_Dimensions.MaxPOINT = rd::Run_Dimensions.MaxREFLX = rd::Run_Dimensions.MaxPARAM =
            rd::Run_Dimensions.MaxOVERL = -7; // proves every value is set
    }
    void TearDown() override {
        unsetenv("KESTRAND");
        lkrn_run_globals::Os_Tag = "LIN";
    }
    // The order is that of the lines in the file, which lets a test compare all four at once.
    static std::array<int, 4> values() {
        const auto &d = rd::Run_Dimensions;
        return {d.MaxPOINT, d.MaxREFLX, d.MaxPARAM, d.MaxOVERL};
    }
    lkrn_test::Scratch_Dir dir;
};

// The name is passed twice because the first message may carry a trailing blank, as in "MaxREFLX
// ", while the second has none.
std::vector<std::string> warning(const char *padded, const char *name, int value) {
    return {std::string("=>       WARNING: error reading ") + padded + " in file kestrand.dim",
            std::string("                  Standard value ") + name + " = " +
                std::to_string(value) + " adopted"};
}

} // namespace

// A missing file is a normal case: the defaults are set without any message.
TEST_F(Dimension_File, NoFileAndNoSuiteFolderGivesTheDefaultsSilently) {
    rd::Read_Dimension_File();
    EXPECT_EQ(values(), (std::array<int, 4>{70000, 20000, 500, 2024}));
    EXPECT_TRUE(Captured_Messages.empty());
}

TEST_F(Dimension_File, LauncherFileIsReadByPosition) {
    lkrn_test::write_file("kestrand.dim", Launcher_Lines);
    rd::Read_Dimension_File();
    EXPECT_EQ(values(), (std::array<int, 4>{50000, 30000, 800, 3000}));
    EXPECT_TRUE(Captured_Messages.empty());
}

// One bad line at a time: its warning pair and its default, the others read.
TEST_F(Dimension_File, UnreadableLinesTakeTheirDefault) {
    struct Case {
        std::string line2;
        bool fails;
        int value;
    };
    // Only the second line varies. A key isn't needed, and reading stops at the comma in "30000,
    // 5". The largest accepted value is 46340, whose square 2147395600 fits a 32-bit integer; the
    // square of 46341, 2147488281, does not.
    const std::vector<Case> cases{
        {"30000 ! no key", false, 30000},
        {"MaxREFLX  = 30000", true, 20000}, // no "!"
        {"MaxREFLX  = 30000.    ! x", true, 20000},
        {"MaxREFLX  = 3e4       ! x", true, 20000},
        {"MaxREFLX  = many      ! x", true, 20000},
        {"MaxREFLX  =           ! x", true, 20000},
        {"MaxREFLX ! x = 30000", true, 20000}, // "=" behind the "!"
        {"MaxREFLX  = 30000, 5  ! x", false, 30000},
        {"MaxREFLX  = " + std::string(70, ' ') + "! x", true, 20000}, // "!" past column 80
        {"MaxREFLX  = 0         ! x", true, 20000},                   // empty arrays
        {"MaxREFLX  = 46341     ! x", true, 20000},                   // range code overflows
        {"MaxREFLX  = 46340     ! x", false, 46340},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line2);
        // The messages of the previous case must go, as the comparison covers the whole list.
        Captured_Messages.clear();
        lkrn_test::write_file("kestrand.dim", "MaxPOINT = 50000 ! a\n" + c.line2 +
                                                  "\nMaxPARAM = 800 ! c\nMaxOVERL = 3000 ! d\n");
        rd::Read_Dimension_File();
        EXPECT_EQ(values(), (std::array<int, 4>{50000, c.value, 800, 3000}));
        EXPECT_EQ(Captured_Messages,
                  c.fails ? warning("MaxREFLX ", "MaxREFLX", 20000) : std::vector<std::string>{});
    }
}

TEST_F(Dimension_File, EachNameKeepsItsSpellingInTheWarning) {
    lkrn_test::write_file("kestrand.dim", "a = x ! 1\nb = x ! 2\n");
    rd::Read_Dimension_File();
    std::vector<std::string> expected;
    // The warnings come in file order, and only MaxPOINT has no trailing blank in the first
    // message.
    for (auto w : {warning("MaxPOINT", "MaxPOINT", 70000), warning("MaxREFLX ", "MaxREFLX", 20000),
                   warning("MaxPARAM ", "MaxPARAM", 500), warning("MaxOVERL ", "MaxOVERL", 2024)})
        expected.insert(expected.end(), w.begin(), w.end());
    EXPECT_EQ(Captured_Messages, expected); // lines 3 and 4 are missing
    EXPECT_EQ(values(), (std::array<int, 4>{70000, 20000, 500, 2024}));
}

// All four lines are readable here, but 10000 points are fewer than 30000 reflections. The points
// go to 70000 with the usual warning, and the reflections keep their value.
TEST_F(Dimension_File, FewerPointsThanReflectionsTakesTheDefaultPoints) {
    lkrn_test::write_file("kestrand.dim", "= 10000 !\n= 30000 !\n= 800 !\n= 3000 !\n");
    rd::Read_Dimension_File();
    EXPECT_EQ(values(), (std::array<int, 4>{70000, 30000, 800, 3000}));
    EXPECT_EQ(Captured_Messages, warning("MaxPOINT", "MaxPOINT", 70000));
}

TEST_F(Dimension_File, SuiteFolderWithAndWithoutSeparator) {
    std::filesystem::create_directories("suite");
    lkrn_test::write_file("suite/kestrand.dim", Launcher_Lines);
    const std::string folder = (dir.path() / "suite").string();
    // Both spellings of the folder must lead to the same file. The -7 is put back each time so
    // that the second pass can't succeed on the first one's value.
    for (const std::string &value : {folder, folder + "/"}) {
        setenv("KESTRAND", value.c_str(), 1);
        rd::Run_Dimensions.MaxPOINT = -7;
        rd::Read_Dimension_File();
        EXPECT_EQ(rd::Run_Dimensions.MaxPOINT, 50000) << value;
    }
    // The working-directory file wins over the suite folder.
    lkrn_test::write_file("kestrand.dim", "= 40000 !\n= 100 !\n= 10 !\n= 10 !\n");
    rd::Read_Dimension_File();
    EXPECT_EQ(rd::Run_Dimensions.MaxPOINT, 40000);
    // Removed before the next run: the defaults, silently.
    std::filesystem::remove("kestrand.dim");
    // KESTRAND still names the folder, so this also covers a suite folder without the file.
    std::filesystem::remove("suite/kestrand.dim");
    rd::Read_Dimension_File();
    EXPECT_EQ(values(), (std::array<int, 4>{70000, 20000, 500, 2024}));
    EXPECT_TRUE(Captured_Messages.empty());
}

// The file name is built as folder, backslash, name. A file literally called that can be found
// only if the backslash was added.
TEST_F(Dimension_File, WindowsTagAddsABackslash) {
    lkrn_run_globals::Os_Tag = "WIN";
    // On this system the backslash is part of the file name.
    lkrn_test::write_file("suite\\kestrand.dim", Launcher_Lines);
    setenv("KESTRAND", "suite", 1);
    rd::Read_Dimension_File();
    EXPECT_EQ(rd::Run_Dimensions.MaxPOINT, 50000);
}

// The name exists but is no readable file, which gives one pair of messages for the whole file in
// place of a pair for each value.
TEST_F(Dimension_File, AFolderOfThatNameCannotBeOpened) {
    std::filesystem::create_directories("kestrand.dim");
    rd::Read_Dimension_File();
    EXPECT_EQ(Captured_Messages,
              (std::vector<std::string>{"=>       WARNING: error opening file kestrand.dim",
                                        "                  Standard dimensions are adopted"}));
    EXPECT_EQ(values(), (std::array<int, 4>{70000, 20000, 500, 2024}));
}
