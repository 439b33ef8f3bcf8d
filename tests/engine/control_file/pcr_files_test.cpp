// Data-file, resolution-file and .spr names, the output flags and their
// overrides, and the section written back.
#include "engine/control_file/pcr_files.h"

#include <filesystem>
#include <tuple>

#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/text_units.h"
#include "tests/engine/control_file/pcr_test_support.h"

namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;
namespace rt = lkrn_runtime;
using lkrn_test::Head_Read_To_End;
using lkrn_test::Pcr_Test;
using lkrn_test::write_file;

namespace {

// Two patterns; the names and the rest of the file follow.
std::string two_patterns(int cry, int res2 = 0) {
    // The cry argument lands in the fifth field of the run line and res2 in the ninth field of the
    // second pattern's line, so two_patterns(0, 1) asks for a resolution file for pattern 2 alone.
    // The text stops after the pattern lines, and the caller has to append the data-file names
    // next.
    return "title\nNPATT 2\nW_PAT 1 1\n" + rt::write_fmt("(7i4)", {1, 0, 0, 0, cry, 0, 0}) + "\n" +
           "   0   7   0   0   0   0   0   0   0\n" +
           rt::write_fmt("(9i4)", {0, 7, 0, 0, 0, 0, 0, 0, res2}) + "\n";
}

// What follows the file names in a two-pattern file. The fourth field of the first line gives Rpa
// = -3, and the -2 that opens the second pattern's flag line is what makes the reader expect a
// .spr name for that pattern. The name has to stand right after the flag lines and before the
// wavelength lines.
const std::string Flags_Two = std::string() +
                              "   0   0   0  -3   0   0\n"
                              "   0   1   0   0   0   0   0   0   0   0   0\n"
                              "  -2   1   0   0   0   0   0   0   0   0   0  !-> Patt#: 2\n"
                              "! the profile points\n"
                              "   points.spr\n"
                              "1.5 1.5 0 40 8 0 0 0 0 0\n"
                              "1.5 1.5 0 40 8 0 0 0 0 0\n"
                              " 15 0.1 1.0 1.0 1.0 1.0\n"
                              " 10.0 0.02 120.0 0 0\n"
                              " 10.0 0.02 120.0 0 0\n" +
                              std::string(lkrn_test::Parameter_Lines) +
                              " 0 0 0 0 0 0 1.54 0 0\n 0 0 0 0 0 0\n 0 0 0 0 0 0\n";

class Pcr_Files : public Pcr_Test {
protected:
    // The base fixture is set up first and the names are cleared on top of it. Entry 0 of
    // Run_File_Names is the control file's own name, which the reader offers as the default
    // data-file name, so "t" shows up in the prompt and in the fallback of
    // SinglePatternAsksForTheDataFile.
    void SetUp() override {
        Pcr_Test::SetUp();
        g::Run_File_Names = {};
        g::Data_File_Extension = {};
        g::Run_File_Names[0] = "t";
    }
    // These are globals that outlive a test. A sequential flag left on would change the flags and
    // names that the next test reads or writes.
    void TearDown() override {
        g::Run_File_Names = {};
        g::Data_File_Extension = {};
        g::Sequential_Mode = 0;
        g::Sequential_Multi_Pattern = false;
        Pcr_Test::TearDown();
    }
    // Runs the writer on the in-memory unit 40 and takes the text before the unit is closed. A
    // unit without text gives an empty string, which then fails the caller's comparison.
    static std::string written() {
        rt::open_text_unit(40);
        lkrn_pcr_files::Write_Pcr_Files(40);
        auto text = rt::unit_text(40).value_or("");
        rt::close_unit(40);
        return text;
    }
};

} // namespace

// Each case puts one candidate for pattern 1 on disk and checks how the reader divides the line
// into name and extension. Pattern 2 is "b", found as b.dat each time, and the remark line between
// the two names must be skipped.
TEST_F(Pcr_Files, DataFileExtensions) {
    struct Case {
        const char *line;
        const char *present;
        const char *name, *ext;
    };
    // A line without an extension gets the one whose file exists, hence "abc" twice. An extension
    // that names no file as it stands is cut to the point and five characters: "run.abcdefgh"
    // becomes ".abcde", while "run.neutrons" exists and is kept. The extension starts at the first
    // point of the file's own name, so "lab6.tof.gsa" gives ".tof.gsa".
    const Case cases[] = {
        {"abc", "abc.int", "abc", ".int"},
        {"abc", "abc.dat", "abc", ".dat"},
        {"  abc.xye  ", "abc.xye", "abc", ".xye"},
        {"abc.fxyes", "abc.fxyes", "abc", ".fxyes"},
        {"run.abcdefgh", "run.abcde", "run", ".abcde"},
        // The points of folders are no extension; a longer one that names the file is whole.
        {"run.1/abc.xye", "run.1/abc.xye", "run.1/abc", ".xye"},
        {"run.1/abc", "run.1/abc.dat", "run.1/abc", ".dat"},
        {"./a b.d/lab6.tof.gsa", "a b.d/lab6.tof.gsa", "./a b.d/lab6", ".tof.gsa"},
        {"run.neutrons", "run.neutrons", "run", ".neutrons"},
    };
    for (const auto &c : cases) {
        // A name without a folder has an empty parent path, and there is then nothing to create.
        if (const auto folder = std::filesystem::path(c.present).parent_path(); !folder.empty())
            std::filesystem::create_directories(folder);
        // An empty file is enough, because this stage looks for the data files but does not need
        // their contents.
        write_file(c.present, "");
        write_file("b.dat", "");
        // The code 100 is also what a missing file gives, so it does not prove that the names were
        // accepted. The last message does, by showing that the reading went on to the end of the
        // head.
        EXPECT_EQ(read(two_patterns(0) + c.line + "\n! second\nb\n" + Flags_Two), 100) << c.line;
        EXPECT_EQ(last_message(), Head_Read_To_End) << c.line;
        // The two tables are offset by one: entry 0 of the names belongs to the control file, so
        // pattern 1 has its name at index 1 but its extension at index 0.
        EXPECT_EQ(g::Run_File_Names[1], c.name) << c.line;
        EXPECT_EQ(g::Data_File_Extension[0], c.ext) << c.line;
        EXPECT_EQ(g::Data_File_Extension[1], ".dat");
        // Without this, abc.int from the first case would still be there when the second expects
        // "abc" to resolve to abc.dat.
        std::filesystem::remove(c.present);
        rt::close_unit(1);
    }
    // The .spr name of pattern 2 follows its comment line.
    EXPECT_EQ(t::Spr_File_Name[1], "points.spr");
}

TEST_F(Pcr_Files, MissingFilesStopTheReading) {
    // Neither abc.int nor abc.dat exists. The message names the .int form, and the single entry
    // shows that the reading stops at pattern 1 without looking for "b".
    EXPECT_EQ(read(two_patterns(0) + "abc\nb\n"), 100);
    EXPECT_EQ(messages(),
              (std::vector<std::string>{" The data file: abc.int does not exist! -> Pattern#  1"}));
    rt::close_unit(1);
    // With both data files present the reading gets past the names, so the next failures come from
    // the resolution file.
    write_file("a.dat", "");
    write_file("b.dat", "");
    EXPECT_EQ(read(two_patterns(0, 1) + "a\nb\n! irf\n  inst.irf\n"), 100);
    EXPECT_EQ(messages(),
              (std::vector<std::string>{" The IRF file: inst.irf does not exist! -> Pattern#  2"}));
    rt::close_unit(1);
    // The remark is skipped and the text then ends, so there is no name to look for and the
    // message differs from that of a name without a file.
    EXPECT_EQ(read(two_patterns(0, 1) + "a\nb\n! irf\n"), 100);
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              " Error reading the name of resolution file of pattern   2"}));
    rt::close_unit(1);
    // The resolution file itself is read at once; a failure to open it is left
    // in the open-error pair for the run driver.
    write_file("inst.irf", "");
    auto roles = lkrn_test::capture_roles();
    // Stands in for the role that opens the file and imitates a failed open. The checks inside fix
    // the arguments the reader must pass: code 13 and the pattern number counted from 1.
    roles.Open_Run_Files = [](int code, int p, int) {
        EXPECT_EQ(code, 13);
        EXPECT_EQ(p, 2);
        g::Open_Error_Flag = true;
        g::Open_Error_Message = "Error opening Instrumental Resolution File: inst.irf";
    };
    lkrn_front_end::install_roles(roles);
    // Cleared beforehand so that a true value after the read can come from the replaced role
    // alone.
    g::Open_Error_Flag = false;
    // The result is 0 and not 100, although the text ends after the name: a failed open sets no
    // reading error, so a caller has to look at the flag as well as the code.
    EXPECT_EQ(read(two_patterns(0, 1) + "a\nb\ninst.irf\n"), 0);
    EXPECT_TRUE(g::Open_Error_Flag);
    g::Open_Error_Flag = false;
    g::Open_Error_Message.clear();
    // Puts the usual capturing roles back, since the lambda would otherwise go on failing the
    // opens of later reads.
    lkrn_test::install_capture_roles();
    rt::close_unit(1);
    // The first '!' of Flags_Two is the "!-> Patt#: 2" at the end of the second pattern's flag
    // line. The cut keeps that line's numbers and drops the .spr name after it.
    EXPECT_EQ(read(two_patterns(0) + "a\nb\n" + Flags_Two.substr(0, Flags_Two.find('!'))), 100);
    EXPECT_EQ(messages(),
              (std::vector<std::string>{" Error reading the name of *.spr file of pattern   2"}));
}

TEST_F(Pcr_Files, AnnealingRunsListNoPatternOutput) {
    write_file("a.dat", "");
    write_file("b.dat", "");
    // Cry 3 makes the run a one-pattern run; its file names were read before.
    EXPECT_EQ(read(two_patterns(3) + "a\nb\n" + "   0   0   0   0   0   0\n" +
                   "   0   1   0   0   0   0   0   0   0   0   0\n" + " 15 0.1 1 1 1 1\n   0\n"),
              100);
    EXPECT_EQ(last_message(), " Error reading the phase name in PCR file. Phase:   1");
    EXPECT_EQ(lkrn_run_dimensions::Run_Dimensions.NPATT, 1);
    // The flag line asks for the opposite, Ppl 1 and Ioc 0, so these values come from the
    // override. Indices 1 and 79 lie beyond the one remaining pattern and show that the tables are
    // filled past NPATT.
    for (int p : {0, 1, 79}) {
        EXPECT_EQ(t::Ioc[static_cast<std::size_t>(p)], 1);
        EXPECT_EQ(t::Ppl[static_cast<std::size_t>(p)], 0);
    }
}

TEST_F(Pcr_Files, SinglePatternAsksForTheDataFile) {
    // In the single-pattern layout the file holds no data-file name, so the reader asks for it. No
    // pbso4.xy is written here: the extension is taken from the reply itself.
    lkrn_test::Console_Replies = {"pbso4.xy"};
    EXPECT_EQ(read("title\n   0   7   1\n" + lkrn_test::Single_Flags), 100);
    EXPECT_EQ(lkrn_test::Captured_Messages,
              (std::vector<std::string>{"==> Give the name of data file (yy for yy.dat)  ",
                                        "                           (yy.uxd, or yy.acq)  ",
                                        "                 (<cr> =t): "}));
    EXPECT_EQ(g::Run_File_Names[1], "pbso4");
    EXPECT_EQ(g::Data_File_Extension[0], ".xy");
    rt::close_unit(1);
    EXPECT_EQ(read("title\n   0   7   1\n" + lkrn_test::Single_Flags), 100);
    EXPECT_EQ(g::Run_File_Names[1], "pbso4"); // given: no second question
    // An empty name brings the question back, and with no reply left it falls back to the control
    // file's name "t". The extension was ".xy" until then, so the empty one shows that it is
    // replaced together with the name.
    g::Run_File_Names[1].clear();
    rt::close_unit(1);
    EXPECT_EQ(read("title\n   0   7   1\n" + lkrn_test::Single_Flags), 100);
    EXPECT_EQ(g::Run_File_Names[1], "t");
    EXPECT_EQ(g::Data_File_Extension[0], "");
}

// A reply in a folder with a point keeps that point in the name.
TEST_F(Pcr_Files, AskedNameDividedInItsOwnName) {
    // Both '/' and '\' end a folder. In "a.b\c.d.xy" the point of "a.b" is passed over and the
    // division falls at the first point after the backslash, which gives "a.b\c" and ".d.xy".
    for (const auto &[reply, name, ext] :
         {std::tuple<std::string, std::string, std::string>{"../pbso4.xy", "../pbso4", ".xy"},
          {"run.1/pbso4", "run.1/pbso4", ""},
          {"a.b\\c.d.xy", "a.b\\c", ".d.xy"}}) {
        // A name kept from the previous round would suppress the question and leave the new reply
        // unused.
        g::Run_File_Names[1].clear();
        lkrn_test::Console_Replies = {reply};
        EXPECT_EQ(read("title\n   0   7   1\n" + lkrn_test::Single_Flags), 100);
        EXPECT_EQ(g::Run_File_Names[1], name) << reply;
        EXPECT_EQ(g::Data_File_Extension[0], ext) << reply;
        rt::close_unit(1);
    }
}

TEST_F(Pcr_Files, WrittenBackWithTheSeriesAdvanced) {
    // One name is read without its extension and one with it, and both are written back with
    // ".dat".
    write_file("yy_9.dat", "");
    write_file("yy_099.dat", "");
    EXPECT_EQ(read(two_patterns(0) + "yy_9\nyy_099.dat\n" + Flags_Two), 100);
    // Switched on after the read, so the flags written are still those of the file, such as Ipr -2
    // and Sho 0, and not the values that Apply_Output_Overrides sets for sequential runs.
    g::Sequential_Mode = 1;
    g::Sequential_Multi_Pattern = true;
    const std::string text = written();
    // The table keeps -3 while the written line says -2: the advance goes into the text and leaves
    // the run's own value alone.
    EXPECT_EQ(t::Rpa, -3);
    // The numbers advance from 9 to 10 and from 099 to 100. The .spr name is written in a field of
    // 512 characters, so the expected text has to be fitted to the same length.
    EXPECT_EQ(text, "!File names of data(patterns) files\n"
                    "yy_10.dat\n"
                    "yy_100.dat\n"
                    "!\n"
                    "!Mat Pcr NLI Rpa Sym Sho\n"
                    "   0   0   0  -2   0   0\n"
                    "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n"
                    "   0   1   0   0   0   0   0   0   0   0   0  !-> Patt#: 1\n"
                    "  -2   1   0   0   0   0   0   0   0   0   0  !-> Patt#: 2\n"
                    "!  File name of the *.spr file containing profile points information\n" +
                        lkrn_text::fit("points.spr", 512) + "\n!\n");
    EXPECT_EQ(g::Run_File_Names[1], "yy_9"); // the run's own name stays
}

// Each name's number is followed by the next one in the same width when it was zero-padded,
// in more digits when it grows; a name whose tail is no number stays.
TEST_F(Pcr_Files, SeriesNamesKeepTheirZeroPadding) {
    struct Case {
        const char *read, *written;
    };
    // Each row fills the two patterns of one file, so one read and one write check two names.
    // "yy_0009" keeps its four digits as "yy_0010", while "yy_9999" has no room left and becomes
    // "yy_10000".
    const Case cases[][2] = {{{"yy_001", "yy_002"}, {"yy_0009", "yy_0010"}},
                             {{"yy_00", "yy_01"}, {"yy_9999", "yy_10000"}},
                             {{"yy_1", "yy_2"}, {"yy_a", "yy_a"}}};
    for (const auto &pair : cases) {
        for (const Case &c : pair)
            write_file(std::string(c.read) + ".dat", "");
        // The previous round left the sequential flags on, and they must be off again before the
        // next file is read.
        g::Sequential_Mode = 0;
        g::Sequential_Multi_Pattern = false;
        rt::close_unit(1);
        ASSERT_EQ(read(two_patterns(0) + pair[0].read + "\n" + pair[1].read + ".dat\n" + Flags_Two),
                  100)
            << pair[0].read;
        g::Sequential_Mode = 1;
        g::Sequential_Multi_Pattern = true;
        const std::string text = written();
        // The names end at the first line that holds a lone '!'. The cut drops the line break
        // before it, which is why the expected text ends in ".dat" without one.
        EXPECT_EQ(text.substr(0, text.find("\n!\n")),
                  std::string("!File names of data(patterns) files\n") + pair[0].written +
                      ".dat\n" + pair[1].written + ".dat")
            << pair[0].read << " " << pair[1].read;
    }
}

// The number of the series is the last one of the file's own name: a name with points in it
// and a folder with a '_' in it are followed by the next file of their own series.
TEST_F(Pcr_Files, SeriesNumberIsTheLastOfTheFilesOwnName) {
    struct Case {
        const char *read, *written;
    };
    // Divided at its first point, "yy_2.5K_001.dat" has the name "yy_2" and the rest
    // ".5K_001.dat", so the number to advance can lie behind the division. Taking the 2 would give
    // the wrong file. "d_2/yy" has no number of its own and stays, folder included.
    const Case cases[][2] = {{{"yy_1", "yy_2"}, {"yy_2.5K_001", "yy_2.5K_002"}},
                             {{"d_2/yy", "d_2/yy"}, {"d_3/z_7", "d_3/z_8"}},
                             {{"T_1.5_K_09", "T_1.5_K_10"}, {"d_2/yy_2", "d_2/yy_3"}}};
    // The folders must exist before files can be written into them.
    std::filesystem::create_directories("d_2");
    std::filesystem::create_directories("d_3");
    for (const auto &pair : cases) {
        for (const Case &c : pair)
            write_file(std::string(c.read) + ".dat", "");
        g::Sequential_Mode = 0;
        g::Sequential_Multi_Pattern = false;
        rt::close_unit(1);
        ASSERT_EQ(
            read(two_patterns(0) + pair[0].read + ".dat\n" + pair[1].read + ".dat\n" + Flags_Two),
            100)
            << pair[0].read;
        g::Sequential_Mode = 1;
        g::Sequential_Multi_Pattern = true;
        const std::string text = written();
        EXPECT_EQ(text.substr(0, text.find("\n!\n")),
                  std::string("!File names of data(patterns) files\n") + pair[0].written +
                      ".dat\n" + pair[1].written + ".dat")
            << pair[0].read << " " << pair[1].read;
    }
}

TEST_F(Pcr_Files, SequentialRunsOverrideTheFlags) {
    // Nothing is read here: the tables are set by hand and the overrides are called directly. The
    // starting values differ from the expected ones, so each check shows a change.
    lkrn_run_dimensions::Run_Dimensions.NPATT = 1;
    g::Sequential_Mode = 1;
    t::Rpa = -1;
    t::Ipr.fill(2);
    t::Pcr = 0;
    lkrn_pcr_files::Apply_Output_Overrides(std::nullopt);
    EXPECT_EQ(t::Rpa, -2);
    // Index 40 is far beyond the one pattern of the run, so the whole table must have been
    // overridden and not just its first entry.
    EXPECT_EQ(t::Ipr[40], 0);
    EXPECT_EQ(t::Ioc[40], 1);
    EXPECT_EQ(t::Pcr, 1);
    EXPECT_EQ(t::Sho, 1);
    // The mode argument 1 asks for a reflection list when no pattern has one.
    g::Sequential_Mode = 0;
    // Sequential mode is off and the list flags are all zero, so the 4 can come from the mode
    // argument alone.
    t::Ls2.fill(0);
    lkrn_pcr_files::Apply_Output_Overrides(1);
    EXPECT_EQ(t::Ls2[0], 4);
}
