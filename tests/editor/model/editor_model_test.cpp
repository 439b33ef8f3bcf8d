/*
 * Checks the engine's tables and work arrays under the editor's settings: a limit of seven
 * patterns, roles that drop messages, and a dimension file looked up in the suite folder. Pattern
 * tests stamp each table slot with its own number, resize or delete, and then read the stamps to
 * see which slot moved where. Role tests install the editor's roles over the capturing ones, so an
 * empty Captured_Messages shows that the replacement took effect. The settings live in globals, so
 * each fixture sets them before a test and puts the engine's own values back afterwards.
 */
#include "editor/model/editor_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_state.h"
#include "engine/model/table_registry.h"
#include "engine/model/work_arrays.h"
#include "engine/resize/delete_pattern.h"
#include "engine/resize/resize.h"
#include "library/runtime/program_stop.h"
#include "tests/engine/support/capture_roles.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/engine/support/small_model.h"

namespace edm = lkrn_editor_model;
namespace rd = lkrn_run_dimensions;
namespace t = lkrn_engine_tables;
namespace tr = lkrn_table_registry;
namespace wa = lkrn_work_arrays;
using lkrn_test::Captured_Messages;

namespace {

// A stamp that tells table and slot apart: table 0 gets 901 to 907 in its first seven slots, table
// 1 starts at 1801. Both indices count from zero, and stamps of neighbouring tables stay distinct
// for fewer than 900 slots.
std::uint32_t code(std::size_t k, std::size_t e) {
    return static_cast<std::uint32_t>(900 * (k + 1) + e + 1);
}

// The editor's limits over small dimensions; every test leaves kstr's limits behind.
class Editor_Model_Test : public lkrn_test::Small_Model_Test {
protected:
    // The editor's limits go on after the base fixture has set up its model, so that they are the
    // ones in force when the test starts.
    void SetUp() override {
        Small_Model_Test::SetUp();
        edm::Set_Editor_Limits();
    }
    // The limit and the folder rule are globals that would otherwise leak into tests expecting the
    // engine's own values.
    void TearDown() override {
        t::Pattern_Limit = t::Max_Patterns;
        rd::Dimension_File_Folder = rd::Dimension_Folder::Kestrand;
        Small_Model_Test::TearDown();
    }
    // The order matters: allocating over arrays that still exist is an error, and NPATT must be
    // set before the allocation that sizes by it. Releasing when nothing is allocated does no
    // harm.
    static void allocate(int npatt) {
        wa::Deallocate_Work_Arrays();
        rd::Run_Dimensions.NPATT = npatt;
        wa::Allocate_Work_Arrays();
    }
    static void stamp_patterns() { stamp_pattern_tables(code); }
    // Columns of the per-pattern work arrays, as Y, REFS, the 60-character records and WGHT
    // hold them.
    static std::vector<std::size_t> columns() {
        // The pattern index sits in a different place from array to array: second in most, third
        // in REFS, and the sole one in WGHT.
        const auto &r = wa::Reflection_Arrays;
        return {wa::Point_Arrays.TXV.extent(1),
                wa::Point_Arrays.YC.extent(1),
                r.REFS.extent(2),
                r.extraSXinfo.extent(1),
                r.FF.extent(1),
                r.WGHT.size()};
    }
};

} // namespace

TEST_F(Editor_Model_Test, GrowthAndCopyStopAtTheEditorsSevenPatterns) {
    struct Case {
        int npatt;
        bool copy;
        std::string message; // empty: the arrays get one more column
    };
    // Seven is refused and six accepted, for growth and for copy alike, which pins the limit from
    // both sides.
    const std::vector<Case> cases = {
        {7, false, " => Error increasing the number of Patterns. You have the maximum possible!"},
        {6, false, ""},
        {7, true,
         " => Error copying the Pattern. You already have the maximum number of patterns "
         "allowed!"},
        {6, true, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.npatt) + (c.copy ? " copy" : " growth"));
        // Fresh arrays and stamps for each case, because the case before may have added a column
        // and filled slot 7.
        allocate(c.npatt);
        stamp_patterns();
        Captured_Messages.clear();
        const auto n = static_cast<std::size_t>(c.npatt);
        if (c.copy)
            lkrn_resize::Copy_Pattern(2);
        else
            lkrn_resize::Increase_Number_Patterns();
        // Six patterns that grow give 7 columns; seven that are refused stay at 7.
        const std::size_t expected = c.message.empty() ? n + 1 : n;
        // The six arrays must agree, so one that a resize forgot shows up here.
        EXPECT_EQ(columns(), std::vector<std::size_t>(6, expected));
        if (c.message.empty()) {
            EXPECT_TRUE(Captured_Messages.empty()) << lkrn_test::captured_text();
        } else {
            EXPECT_EQ(Captured_Messages, std::vector<std::string>{c.message});
        }
        // A copy fills slot 7 of every table it takes over; a refusal changes no slot.
        const auto tables = tr::Pattern_Tables();
        for (std::size_t k = 0; k < tables.size(); ++k) {
            // Three conditions must hold: a copy was asked for, it was accepted, and the table is
            // marked as taking part. Slot 7 then carries the stamp of pattern 2, 902 in table 0;
            // otherwise it keeps its own, 907.
            const bool copied = c.copy && c.message.empty() && tables[k].copied_with_pattern;
            ASSERT_TRUE(tables[k].holds(6, code(k, copied ? 1 : 6))) << tables[k].name;
        }
    }
    // Pins the length of the expected refusal text, which is split over two literals and could
    // lose a character unnoticed.
    EXPECT_EQ(cases[2].message.size(), 87u);
    // kstr's limit stays 80.
    t::Pattern_Limit = t::Max_Patterns;
    // With the limit raised, the same growth from seven patterns succeeds and gives an eighth
    // column, so the stop comes from Pattern_Limit.
    allocate(7);
    Captured_Messages.clear();
    lkrn_resize::Increase_Number_Patterns();
    EXPECT_TRUE(Captured_Messages.empty());
    EXPECT_EQ(wa::Point_Arrays.TXV.extent(1), 8u);
}

// Seven patterns, pattern 4 deleted: slots 4..6 take 5..7 in every registered table, slot 7
// keeps its own; the work arrays lose column 4.
TEST_F(Editor_Model_Test, DeletingAPatternOfSevenClosesTheGap) {
    allocate(7);
    stamp_patterns();
    // Column j carries j + 1, the number of its pattern, so the columns that remain can be
    // recognised after the deletion.
    for (std::size_t j = 0; j < 7; ++j)
        wa::Point_Arrays.Y(0, j) = static_cast<float>(j + 1);
    lkrn_delete_pattern::Delete_Pattern(4);
    EXPECT_TRUE(Captured_Messages.empty()) << lkrn_test::captured_text();
    const auto tables = tr::Pattern_Tables();
    // With e counted from zero, slots 3 to 5 must hold the stamp of the slot after them: in table
    // 0, slot 3 changes from 904 to 905. Slots 0 to 2 and slot 6 keep theirs.
    for (std::size_t k = 0; k < tables.size(); ++k)
        for (std::size_t e = 0; e < 7; ++e)
            ASSERT_TRUE(tables[k].holds(e, code(k, e >= 3 && e < 6 ? e + 1 : e)))
                << tables[k].name << " slot " << e + 1;
    // An ASSERT, because the loop below indexes six columns.
    ASSERT_EQ(wa::Point_Arrays.Y.extent(1), 6u);
    // The remaining columns read 1, 2, 3, 5, 6, 7.
    for (std::size_t j = 0; j < 6; ++j)
        EXPECT_EQ(wa::Point_Arrays.Y(0, j), static_cast<float>(j < 3 ? j + 1 : j + 2));
    // The count is the caller's.
    EXPECT_EQ(rd::Run_Dimensions.NPATT, 7);
}

TEST_F(Editor_Model_Test, EditorRolesDiscardMessagesAndStopByTheException) {
    lkrn_front_end::install_roles(edm::Editor_Roles());
    lkrn_front_end::Write_Message("nothing shown");
    lkrn_front_end::Write_Message_Value("nor this", 1, 2.0f, 3);
    // The second argument decides: with 0 the call returns, with 1 it throws Program_Stop, as
    // checked below.
    lkrn_front_end::Stop_Warning("a warning only", 0);
    // Starts non-empty so that the test can see the failed read clear it.
    std::string reply = "x";
    EXPECT_FALSE(lkrn_front_end::Read_Console_Line(reply));
    EXPECT_EQ(reply, "");
    EXPECT_THROW(lkrn_front_end::Stop_Warning(" => stopped", 1), lkrn_runtime::Program_Stop);
    EXPECT_TRUE(Captured_Messages.empty());
    int opened = 0;
    // The caller's function takes the place of opening the run's files; the first argument, 13,
    // must reach it.
    lkrn_front_end::install_roles(edm::Editor_Roles([&](int nopf, int, int) { opened = nopf; }));
    lkrn_front_end::Open_Run_Files(13, 1, 0);
    EXPECT_EQ(opened, 13);
}

// A failed allocation under the editor's roles: the report reaches the user as one text,
// the step says the editor must end, and the roles are the editor's again.
TEST_F(Editor_Model_Test, AFailedAllocationIsShownBeforeTheEditorEnds) {
    lkrn_front_end::install_roles(edm::Editor_Roles());
    // The arrays must exist first, so that the allocation inside the step fails.
    allocate(1);
    std::vector<std::string> shown;
    const auto show = [&](const std::string &text) { shown.push_back(text); };
    // A second allocation without release is the failure.
    const std::string counter = std::to_string(wa::Allocated_Bytes);
    EXPECT_FALSE(edm::Run_Allocating_Step([] { wa::Allocate_Work_Arrays(); }, show));
    ASSERT_EQ(shown.size(), 1u);
    // The first record is padded to 80 characters, 27 of text and 53 blanks, and the byte count is
    // right-aligned in ten. The count is taken before the step, since the failure releases the
    // memory.
    EXPECT_EQ(shown[0],
              " => Error allocating NAMPAR" + std::string(53, ' ') +
                  "\n    Already allocated memory: " + std::string(10 - counter.size(), ' ') +
                  counter + " bytes\n    Deallocation of memory and stop proceeds\n")
        << shown[0];
    // The failed step has released the arrays, which is also why allocate(1) succeeds further
    // down.
    EXPECT_FALSE(wa::Reflection_Arrays.WGHT.allocated());
    // Any other stop is the caller's; a step that ends normally is true.
    EXPECT_THROW(edm::Run_Allocating_Step([] { lkrn_front_end::Stop_Run(" => other"); }, show),
                 lkrn_runtime::Program_Stop);
    EXPECT_TRUE(edm::Run_Allocating_Step([] { allocate(1); }, show));
    EXPECT_EQ(shown.size(), 1u);
    // Had the capturing roles been left in place, this message would show up in Captured_Messages.
    lkrn_front_end::Write_Message("discarded");
    EXPECT_TRUE(Captured_Messages.empty());
}

TEST_F(Editor_Model_Test, WorkArraysOfOnePatternAndTheAnnealingReshape) {
    wa::Deallocate_Work_Arrays(); // never allocated: silent
    EXPECT_TRUE(Captured_Messages.empty());
    allocate(1);
    // One pattern still gives VAR two columns, so its extent is not the pattern count.
    EXPECT_EQ(wa::Point_Arrays.VAR.extent(1), 2u);
    EXPECT_EQ(wa::Work_Arrays.VALX.size(), static_cast<std::size_t>(rd::Default_MaxPARAM + 1));
    const auto &w = wa::Reflection_Arrays.WGHT(0);
    EXPECT_FALSE(w.refine);
    // Compared exactly; 0.33333334f is the float nearest to one third.
    EXPECT_EQ(w.coefficients, (std::array<float, 6>{0.2f, 0, 0, 0, 0, 0.33333334f}));
    allocate(5);
    // Shrinks Y from five columns to two, while YC keeps one for each pattern.
    wa::Realloc_Y_SimAnneal();
    EXPECT_EQ(wa::Point_Arrays.Y.extent(1), 2u);
    EXPECT_EQ(wa::Point_Arrays.YC.extent(1), 5u);
}

namespace {

// The dimension file as the editor looks for it: the working directory, then the suite
// folder ($KESTRAND, else $HOME/.kss).
class Editor_Dimension_File : public testing::Test {
protected:
    // HOME is remembered and then pointed into the scratch folder, and KESTRAND is removed, so a
    // dimension file on the developer's machine cannot affect the results.
    void SetUp() override {
        lkrn_test::install_capture_roles();
        if (const char *h = std::getenv("HOME"))
            home = h;
        unsetenv("KESTRAND");
        setenv("HOME", (dir.path() / "home").c_str(), 1);
        edm::Set_Editor_Limits();
    }
    void TearDown() override {
        unsetenv("KESTRAND");
        // An empty home means that SetUp found no value to remember, so the variable is removed
        // again.
        if (home.empty())
            unsetenv("HOME");
        else
            setenv("HOME", home.c_str(), 1);
        t::Pattern_Limit = t::Max_Patterns;
        rd::Dimension_File_Folder = rd::Dimension_Folder::Kestrand;
        rd::Run_Dimensions = {};
    }
    static std::array<int, 4> values() {
        const auto &d = rd::Run_Dimensions;
        return {d.MaxPOINT, d.MaxREFLX, d.MaxPARAM, d.MaxOVERL};
    }
    std::string home;
    lkrn_test::Scratch_Dir dir;
};

// The four values are told apart by the order of their lines, and each is closed by an exclamation
// mark.
const std::string Dims = "MaxPOINT  = 50000  !\nMaxREFLX  = 30000  !\nMaxPARAM  =   800  !\n"
                         "MaxOVERL  =  3000  !\n";

} // namespace

TEST_F(Editor_Dimension_File, WhereItIsFoundAndHowItIsRead) {
    struct Case {
        const char *what;
        // Texts for the working directory, the .kss folder under HOME, and the folder KESTRAND
        // names.
        std::string here, kss, kestrand; // file texts; empty: no file
        bool kstr_rule;
        std::array<int, 4> values;
        std::vector<std::string> messages;
    };
    const std::array<int, 4> defaults{70000, 20000, 500, 2024};
    // The second line lacks its closing mark: that value alone falls back to 20000, with a
    // warning, while the lines after it are still read.
    const std::string no_bang = "MaxPOINT  = 50000  !\nMaxREFLX = 30000\nMaxPARAM  =   800  !\n"
                                "MaxOVERL  =  3000  !\n";
    // Read by position; values that fit (MaxREFLX at most 46340, MaxPOINT not below it).
    const std::string swapped = "MaxREFLX  = 45000  !\nMaxPOINT  = 40000  !\n"
                                "MaxPARAM  =   800  !\nMaxOVERL  =  3000  !\n";
    // Where two places hold a file, the texts differ, so the values show which one was read.
    const std::vector<Case> cases = {
        {"HOME/.kss", "", Dims, "", false, {50000, 30000, 800, 3000}, {}},
        {"KESTRAND first", "", "MaxPOINT = 1 !\n", Dims, false, {50000, 30000, 800, 3000}, {}},
        {"working directory wins",
         "MaxPOINT = 60000 !\nMaxREFLX = 10 !\nMaxPARAM = 9 !\n"
         "MaxOVERL = 8 !\n",
         Dims,
         "",
         false,
         {60000, 10, 9, 8},
         {}},
        {"kstr ignores HOME/.kss", "", Dims, "", true, defaults, {}},
        {"no file", "", "", "", false, defaults, {}},
        {"no \"!\"",
         no_bang,
         "",
         "",
         false,
         {50000, 20000, 800, 3000},
         {"=>       WARNING: error reading MaxREFLX  in file kestrand.dim",
          "                  Standard value MaxREFLX = 20000 adopted"}},
        {"lines 1 and 2 swapped", swapped, "", "", false, {45000, 40000, 800, 3000}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with none of the three files present; one left over from an earlier
        // case could be found first.
        std::filesystem::remove_all(dir.path() / "home");
        std::filesystem::remove_all(dir.path() / "suite");
        std::filesystem::remove("kestrand.dim");
        unsetenv("KESTRAND");
        if (!c.here.empty())
            lkrn_test::write_file("kestrand.dim", c.here);
        if (!c.kss.empty()) {
            std::filesystem::create_directories(dir.path() / "home" / ".kss");
            lkrn_test::write_file(dir.path() / "home" / ".kss" / "kestrand.dim", c.kss);
        }
        if (!c.kestrand.empty()) {
            std::filesystem::create_directories(dir.path() / "suite");
            lkrn_test::write_file(dir.path() / "suite" / "kestrand.dim", c.kestrand);
            setenv("KESTRAND", (dir.path() / "suite").c_str(), 1);
        }
        // Kestrand stands for the engine's own rule, which does not look in HOME/.kss;
        // Suite_Folder is the editor's.
        rd::Dimension_File_Folder =
            c.kstr_rule ? rd::Dimension_Folder::Kestrand : rd::Dimension_Folder::Suite_Folder;
        Captured_Messages.clear();
        // The dimensions are not reset between cases, so the cases expecting defaults also show
        // that reading puts them back: 60000 from one case must become 70000 in the next.
        rd::Read_Dimension_File();
        EXPECT_EQ(values(), c.values);
        EXPECT_EQ(Captured_Messages, c.messages);
    }
}

TEST_F(Editor_Dimension_File, AnUnopenableFileInTheSuiteFolder) {
    // A folder bearing the file's name exists but cannot be read as a file, which brings out the
    // warning that a missing file does not give.
    std::filesystem::create_directories(dir.path() / "home" / ".kss" / "kestrand.dim");
    rd::Read_Dimension_File();
    EXPECT_EQ(Captured_Messages,
              (std::vector<std::string>{"=>       WARNING: error opening file kestrand.dim",
                                        "                  Standard dimensions are adopted"}));
    EXPECT_EQ(values(), (std::array<int, 4>{70000, 20000, 500, 2024}));
}
