/*
 * Checks the run-file opener, which turns an option number, a pattern and a phase into a file
 * name, a channel and an open mode. A table drives the main test: each file is written with known
 * text, opened, then read and written through its channel to show the mode. The other tests cover
 * fallback names, data-file extensions, error texts and starting control files. Results come back
 * through module and run globals, and the error flag stays set until a test clears it, so the
 * order of calls and resets matters.
 */
#include "engine/driver/run_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/run_globals.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "tests/engine/support/scratch_dir.h"

namespace runf = lkrn_run_files;
namespace g = lkrn_run_globals;
namespace rt = lkrn_runtime;

namespace {

class Run_Files : public testing::Test {
protected:
    void SetUp() override {
        // Slot 0 holds the code that most names are built from; slot n holds the data-file name of
        // pattern n, so pattern 3 opens pat3.dat.
        g::Run_File_Names = {};
        g::Run_File_Names[0] = "abc";
        g::Run_File_Names[1] = "yy";
        g::Run_File_Names[3] = "pat3";
        g::Run_File_Names[12] = "pat12";
        g::Data_File_Extension = {};
        g::Integrated_Intensity_Pattern = {};
        g::Irf_File_Name = {};
        // This array counts from 0, unlike the names above: slot 1 serves pattern 2.
        g::Irf_File_Name[1] = "irf2.res";
        g::Open_Error_Flag = false;
        g::Open_Error_Message.clear();
        // Option 1000 switches this on for later calls too, so each test starts with it off.
        runf::Pattern_Suffix_Mode = false;
        runf::Hkl_Fallback_Used = 0;
    }
    void TearDown() override {
        // Tests may leave channels open, so the whole range is closed; 5 and 6 are skipped, by
        // Fortran convention the standard input and output.
        for (int u = 1; u <= 40; ++u)
            if (u != 5 && u != 6)
                rt::close_unit(u);
    }
    lkrn_test::Scratch_Dir dir;
};

// The first word says what becomes of existing text: Old keeps it, Replace empties it at the open,
// Unknown overwrites it from the start, Extend adds after it. The second word is the access.
enum class Mode {
    Old_Read,
    Old_ReadWrite,
    Replace_Write,
    Replace_ReadWrite,
    Unknown_Write,
    Extend
};

// One call of the opener and what it must give. Pattern and phase go into the name as numbers:
// option 10 with pattern 1, phase 3 and suffix on gives abc3_1.hkl. Pattern 0 leaves a bare
// underscore, as in abc_.fou. For option 11 a phase of -3 adds its digit after the suffix,
// abc_13.prf, while -1 adds nothing.
struct Case {
    int nopf, pattern, phase;
    bool suffix;
    const char *name;
    int unit;
    Mode mode;
};

// Every option: the name built, its channel and its open mode.
const std::vector<Case> Cases{
    {-12, 1, 1, false, "abc.bac", 12, Mode::Unknown_Write},
    {-12, 2, 1, true, "abc_2.bac", 12, Mode::Unknown_Write},
    {-1, 1, 1, false, "abc.new", 1, Mode::Old_ReadWrite},
    {1, 1, 1, true, "abc.pcr", 1, Mode::Old_ReadWrite}, // the control file has no suffix
    {3, 1, 1, false, "abc.sym", 3, Mode::Replace_Write},
    {4, 1, 1, false, "abc.rpa", 2, Mode::Extend},
    {5, 3, 1, false, "pat3.dat", 4, Mode::Old_Read},
    {6, 1, 2, false, "abc2.hkl", 15, Mode::Old_ReadWrite},
    {6, 3, 2, true, "abc2_3.hkl", 15, Mode::Old_ReadWrite},
    {7, 0, 1, true, "abc_.fou", 9, Mode::Replace_ReadWrite},
    {8, 3, 1, false, "abc.hkl", 10, Mode::Replace_Write},
    {8, 3, 1, true, "abc_3.hkl", 10, Mode::Replace_Write},
    {8, 12, 1, true, "abc_12.hkl", 10, Mode::Replace_Write},
    {8, 100, 1, true, "abc_100.hkl", 10, Mode::Replace_Write},
    {9, 1, 1, false, "abc.sav", 11, Mode::Extend},
    {10, 1, 3, true, "abc3_1.hkl", 16, Mode::Replace_Write},
    {11, 1, -1, true, "abc_1.prf", 17, Mode::Replace_Write},
    {11, 1, -3, true, "abc_13.prf", 17, Mode::Replace_Write},
    {11, 1, 2, false, "abc.prf", 17, Mode::Replace_Write},
    {12, 1, 1, false, "abc.bac", 12, Mode::Old_Read},
    {13, 2, 1, true, "irf2.res", 13, Mode::Old_Read},
    {14, 1, 1, false, "abc.sim", 14, Mode::Replace_Write},
    {14, 1, 1, true, "abc.sim", 14, Mode::Replace_Write},
    {14, 2, 1, true, "abc_2.sim", 14, Mode::Replace_Write},
    {14, 12, 1, true, "abc_12.sim", 14, Mode::Replace_Write},
    {15, 1, 2, false, "abc2.sch", 18, Mode::Replace_Write},
    {16, 1, 1, false, "abc.new", 19, Mode::Replace_Write},
    {17, 0, 1, true, "abc.ins", 21, Mode::Replace_Write},
    {17, 2, 1, true, "abc_2.inp", 21, Mode::Replace_Write},
    {18, 1, 4, false, "abc4.atm", 22, Mode::Replace_Write},
    {19, 2, 1, true, "abc1_2.sub", 23, Mode::Replace_Write},
    {20, 1, 1, false, "abc.shp", 24, Mode::Old_Read},
    {21, 2, 1, true, "abc_2.cor", 25, Mode::Old_Read},
    {22, 1, 16, true, "abc16_cltr.int", 26, Mode::Replace_Write},
    {22, 2, 16, true, "abc16_2_cltr.int", 26, Mode::Replace_Write},
    {24, 3, 1, true, "abc1_3.mic", 29, Mode::Replace_Write},
    {25, 1, 1, false, "abc.spf", 31, Mode::Replace_Write},
    {26, 1, 1, false, "edma.input", 32, Mode::Replace_Write},
};

// What a channel can do, and what it did to a file that held "old".
void check_mode(const Case &c) {
    // Taken before any write, so the Replace cases see what the open itself did to the file.
    const std::string content = lkrn_test::read_file(c.name);
    std::string rec;
    switch (c.mode) {
    case Mode::Old_Read:
        EXPECT_EQ(rt::read_record(c.unit, rec), 0);
        EXPECT_EQ(rec, "old");
        // A refused write is what tells this mode from Old_ReadWrite.
        EXPECT_NE(rt::write_record(c.unit, "x"), 0);
        break;
    case Mode::Old_ReadWrite:
        EXPECT_EQ(rt::read_record(c.unit, rec), 0);
        EXPECT_EQ(rec, "old");
        break;
    // Written from its first record, the old text dropped at the close.
    case Mode::Unknown_Write:
        // The read must fail although the file holds "old": the channel is for writing only.
        EXPECT_NE(rt::read_record(c.unit, rec), 0);
        EXPECT_EQ(rt::write_record(c.unit, "x"), 0);
        // The file is compared only after the close, when the leftover of the old text is gone.
        rt::close_unit(c.unit);
        EXPECT_EQ(lkrn_test::read_file(c.name), "x\n");
        break;
    case Mode::Replace_Write:
        EXPECT_EQ(content, "");
        EXPECT_NE(rt::read_record(c.unit, rec), 0);
        EXPECT_EQ(rt::write_record(c.unit, "x"), 0);
        break;
    case Mode::Replace_ReadWrite:
        EXPECT_EQ(content, "");
        // End of file, not just some error: reading is allowed here and the file is empty, whereas
        // Replace_Write refuses the read.
        EXPECT_EQ(rt::read_record(c.unit, rec), rt::IOSTAT_END);
        break;
    case Mode::Extend:
        EXPECT_EQ(rt::write_record(c.unit, "new"), 0);
        rt::close_unit(c.unit);
        // The old record comes first, so the channel was placed at the end of the file.
        EXPECT_EQ(lkrn_test::read_file(c.name), "old\nnew\n");
        break;
    }
}

} // namespace

TEST_F(Run_Files, EveryOptionOpensItsNameOnItsChannel) {
    for (const Case &c : Cases) {
        SCOPED_TRACE(testing::Message()
                     << "nopf " << c.nopf << " pattern " << c.pattern << " phase " << c.phase);
        runf::Pattern_Suffix_Mode = c.suffix;
        // The file must exist for the Old modes to open, and its text lets check_mode tell
        // replacing from extending.
        lkrn_test::write_file(c.name, "old\n");
        runf::Open_Run_Files(c.nopf, c.pattern, c.phase);
        EXPECT_FALSE(g::Open_Error_Flag) << g::Open_Error_Message;
        EXPECT_EQ(runf::Current_File_Name, c.name);
        EXPECT_EQ(runf::Current_File_Unit, c.unit);
        // Stops the test here, since check_mode needs an open channel.
        ASSERT_TRUE(rt::unit_opened(c.unit));
        check_mode(c);
        rt::close_unit(c.unit);
        // Cases share names and channels, such as abc.bac on 12 for options -12 and 12, so nothing
        // may carry over to the next one.
        std::filesystem::remove(c.name);
    }
}

// Option 2 opens two files at once, on channels 7 and 8, which a Case with its single name and
// unit cannot describe.
TEST_F(Run_Files, ListingAndSummaryAreBothReplaced) {
    lkrn_test::write_file("abc.out", "old\n");
    runf::Open_Run_Files(2, 1, 1);
    EXPECT_FALSE(g::Open_Error_Flag);
    EXPECT_TRUE(rt::unit_opened(7));
    EXPECT_TRUE(rt::unit_opened(8));
    EXPECT_EQ(lkrn_test::read_file("abc.out"), "");
    EXPECT_TRUE(std::filesystem::exists("abc.sum"));
}

// The table writes each file beforehand, so creation by the extend mode needs its own test.
TEST_F(Run_Files, ExtendedFilesAreCreatedWhenMissing) {
    runf::Open_Run_Files(4, 1, 1);
    EXPECT_FALSE(g::Open_Error_Flag);
    EXPECT_TRUE(std::filesystem::exists("abc.rpa"));
}

TEST_F(Run_Files, SuffixModeIsSwitchedOnByOption1000Only) {
    // This call only sets the mode; it needs no file and raises no error.
    runf::Open_Run_Files(1000, 1, 1);
    EXPECT_TRUE(runf::Pattern_Suffix_Mode);
    EXPECT_FALSE(g::Open_Error_Flag);
    lkrn_test::write_file("abc.pcr", "x\n");
    runf::Open_Run_Files(1, 1, 1);
    EXPECT_EQ(runf::Current_File_Name, "abc.pcr");
    // The suffix is still worked out for pattern 1, though the control file's name leaves it out.
    EXPECT_EQ(runf::Pattern_Suffix, "_1");
}

TEST_F(Run_Files, FailureTexts) {
    struct Failure {
        int nopf, pattern, phase;
        // Compared character for character, including spacing that differs by option: "Unit: 1"
        // but "Unit:24". Where several names are tried, the text may list them all, as option 6
        // does, or give just the fallback, as option 20 does with global.shp.
        const char *text;
    };
    const std::vector<Failure> cases{
        {1, 1, 1, " => Error opening file: abc.pcr Unit: 1"},
        {-1, 1, 1, " => Error opening file: abc.new Unit: 1"},
        {5, 1, 1,
         " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=yy Unit: 4"},
        {6, 1, 1, " => Error opening a (hkl)-file: abc1.hkl,hkl1.hkl,yy.int Unit:15"},
        {12, 1, 1, " => Error opening a BAC-file: abc.bac   - or - yy.bac"},
        {13, 1, 1, "Error opening Instrumental Resolution File: irf1.res"},
        {20, 1, 1, " => Error opening file: global.shp Unit:24"},
        {21, 1, 1, " => Error opening file: cor.cor Unit:25"},
        {0, 1, 1, " => Illegal option nopf:0"},
        {23, 1, 1, " => Illegal option nopf:23"},
        {-2, 1, 1, " => Illegal option nopf:-2"},
    };
    // SetUp fills only the slot of pattern 2, and the failure case for option 13 uses pattern 1.
    g::Irf_File_Name[0] = "irf1.res";
    for (const Failure &f : cases) {
        SCOPED_TRACE(f.nopf);
        // Cleared for each case; otherwise the flag of the previous failure would satisfy the
        // check below.
        g::Open_Error_Flag = false;
        runf::Open_Run_Files(f.nopf, f.pattern, f.phase);
        EXPECT_TRUE(g::Open_Error_Flag);
        EXPECT_EQ(g::Open_Error_Message, f.text);
    }
    // A failed open of a file that must exist may not leave an empty one behind.
    EXPECT_FALSE(std::filesystem::exists("abc.pcr"));
    // A later success does not clear the flag.
    lkrn_test::write_file("abc.pcr", "x\n");
    runf::Open_Run_Files(1, 1, 1);
    EXPECT_TRUE(g::Open_Error_Flag);
}

TEST_F(Run_Files, DataFileExtensions) {
    // No extension given: seven tries, the one found stays.
    lkrn_test::write_file("yy.xrdml", "x\n");
    runf::Open_Run_Files(5, 1, 1);
    EXPECT_FALSE(g::Open_Error_Flag);
    EXPECT_EQ(runf::Current_File_Name, "yy.xrdml");
    // The extension found is stored for the pattern, so a later open would try that one alone.
    EXPECT_EQ(g::Data_File_Extension[0], ".xrdml");
    rt::close_unit(4);
    // A named extension is the only one tried, even when another file exists.
    g::Data_File_Extension[0] = ".xy";
    lkrn_test::write_file("yy.uxd", "x\n");
    runf::Open_Run_Files(5, 1, 1);
    // Both yy.xrdml and yy.uxd exist at this point, yet only yy.xy is looked for.
    EXPECT_TRUE(g::Open_Error_Flag);
    EXPECT_EQ(runf::Current_File_Name, "yy.xy");
    EXPECT_EQ(g::Data_File_Extension[0], ".xy");
    g::Open_Error_Flag = false;
    lkrn_test::write_file("yy.xy", "x\n");
    runf::Open_Run_Files(5, 1, 1);
    EXPECT_FALSE(g::Open_Error_Flag);
    EXPECT_EQ(runf::Current_File_Name, "yy.xy");
}

TEST_F(Run_Files, ReflectionListFallbackNamesTheWrittenList) {
    // With abc1.hkl absent, the opener falls back to hkl1.hkl and records it in Hkl_Fallback_Used.
    // Option 10 then writes hkl_out1.hkl instead of a name built from the code.
    lkrn_test::write_file("hkl1.hkl", "x\n");
    runf::Open_Run_Files(6, 1, 1);
    EXPECT_FALSE(g::Open_Error_Flag);
    EXPECT_EQ(runf::Current_File_Name, "hkl1.hkl");
    EXPECT_EQ(runf::Hkl_Fallback_Used, 1);
    runf::Open_Run_Files(10, 1, 1);
    EXPECT_EQ(runf::Current_File_Name, "hkl_out1.hkl");
    // An integrated-intensity pattern reads its data file itself.
    g::Integrated_Intensity_Pattern[0] = true;
    g::Data_File_Extension[0] = ".int";
    lkrn_test::write_file("yy.int", "x\n");
    runf::Open_Run_Files(6, 1, 1);
    EXPECT_EQ(runf::Current_File_Name, "yy.int");
    // The mark follows the latest open of option 6: it goes back to 0 although hkl1.hkl is still
    // there.
    EXPECT_EQ(runf::Hkl_Fallback_Used, 0);
}

TEST_F(Run_Files, BackgroundFromEitherName) {
    // Only the second choice is present: abc.bac is missing, so yy.bac is taken, and likewise
    // global.shp for abc.shp below.
    lkrn_test::write_file("yy.bac", "old\n");
    runf::Open_Run_Files(12, 1, 1);
    EXPECT_FALSE(g::Open_Error_Flag);
    EXPECT_EQ(runf::Current_File_Name, "yy.bac");
    rt::close_unit(12);
    lkrn_test::write_file("global.shp", "old\n");
    runf::Open_Run_Files(20, 1, 1);
    EXPECT_EQ(runf::Current_File_Name, "global.shp");
    EXPECT_FALSE(g::Open_Error_Flag);
}

TEST_F(Run_Files, WindowProgramCreatesStartingControlFiles) {
    // SetUp does not reset this switch, so the test turns it off again at its end.
    runf::Starting_Code_Created = true;
    struct Case {
        const char *code;
        int nopf;
        const char *name;
        bool opens; // no file of that name exists beforehand
    };
    // The code's beginning decides: "startin" falls one letter short and "pbso4" lacks the prefix,
    // so both still need an existing file.
    const std::vector<Case> cases{
        {"starting_pbso4", 1, "starting_pbso4.pcr", true},
        {"starting_pbso4", -1, "starting_pbso4.new", true},
        {"startin", 1, "startin.pcr", false},
        {"pbso4", 1, "pbso4.pcr", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g::Run_File_Names[0] = c.code;
        g::Open_Error_Flag = false;
        runf::Open_Run_Files(c.nopf, 1, 1);
        EXPECT_EQ(g::Open_Error_Flag, !c.opens);
        EXPECT_EQ(std::filesystem::exists(c.name), c.opens);
        rt::close_unit(1);
    }
    // A starting file that exists is made afresh; without the option it must exist.
    lkrn_test::write_file("starting_pbso4.pcr", "old\n");
    g::Run_File_Names[0] = "starting_pbso4";
    runf::Open_Run_Files(1, 1, 1);
    rt::close_unit(1);
    EXPECT_EQ(lkrn_test::read_file("starting_pbso4.pcr"), "");
    runf::Starting_Code_Created = false;
    // The loop above created this file; it has to go so that the open below can fail.
    std::filesystem::remove("starting_pbso4.new");
    g::Run_File_Names[0] = "starting_pbso4";
    g::Open_Error_Flag = false;
    runf::Open_Run_Files(-1, 1, 1);
    EXPECT_TRUE(g::Open_Error_Flag);
    EXPECT_EQ(g::Open_Error_Message, " => Error opening file: starting_pbso4.new Unit: 1");

    // The pattern suffix of the reflection file is the module's, whatever the option.
    runf::Starting_Code_Created = true;
    g::Run_File_Names[0] = "c";
    runf::Open_Run_Files(1000, 1, 1);
    for (const auto &[pattern, name] :
         std::vector<std::pair<int, std::string>>{{2, "c_2.hkl"}, {0, "c_.hkl"}}) {
        runf::Open_Run_Files(8, pattern, 1);
        EXPECT_EQ(runf::Current_File_Name, name);
        rt::close_unit(10);
    }
    // With the mode off, pattern 2 no longer shows in the name: c.hkl instead of c_2.hkl.
    runf::Pattern_Suffix_Mode = false;
    runf::Open_Run_Files(8, 2, 1);
    EXPECT_EQ(runf::Current_File_Name, "c.hkl");
    g::Open_Error_Flag = false;
    runf::Open_Run_Files(23, 1, 1);
    EXPECT_TRUE(g::Open_Error_Flag);
    EXPECT_EQ(g::Open_Error_Message, " => Illegal option nopf:23");
    runf::Starting_Code_Created = false;
}
