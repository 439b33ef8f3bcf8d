// The series of a command line, the name rule of the numbered files, the order
// of the runs, the report and log lines, and the per-run files kept, with the
// runs replaced by a hook that leaves the files a run would leave.
#include "engine/driver/sequential.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/data_files/agreement_factors.h"
#include "engine/data_files/powder_data.h"
#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_status.h"
#include "engine/model/setup_tables.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"
#include "tests/engine/support/capture_roles.h"
#include "tests/engine/support/scratch_dir.h"

namespace sq = lkrn_sequential;
namespace g = lkrn_run_globals;
namespace fs = std::filesystem;

namespace {

// Splits at line feeds and drops the text after the last one, so "a\nb\n" gives "a" and "b" with
// no empty line at the end, and an unfinished last line does not appear. The comparisons of the
// log rest on this.
std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> v;
    std::size_t from = 0;
    for (std::size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1)
        v.push_back(text.substr(from, nl - from));
    return v;
}

} // namespace

// One table row per command line: the text typed and the fields parse_series must take from it.
// The last row group and the list of bad texts mark the border between a flag or counter that may
// be missing and a number that may not.
TEST(Sequential_Command_Line, FieldsOfTheSeries) {
    struct Case {
        std::string text, root, extension;
        int first, last;
        // The save answers in the order typed. The first four choose the PRF, HKL, MIC/STR/SIZ and
        // DIS copies, as the kept_files test below shows; an empty brace list means five times no.
        std::array<bool, 5> save;
        bool prompt;
        int counter;
        std::string temperature; // empty: no temperature file
    };
    // The extension starts at the first point of the last path part and keeps that point:
    // "a.b.dat" gives "a" and ".b.dat", and a name without a point gets ".dat". The sixth flag is
    // the final prompt, which stays true unless answered n. In the row with blanks, "Y y  n N y"
    // gives the saves 1 1 0 0 1, "N" turns the prompt off and "x" leaves the counter 0. With just
    // "ny" the remaining flags keep their defaults.
    const std::vector<Case> cases{
        {"abc yy.xy 1 20 y n y n y", "yy", ".xy", 1, 20, {1, 0, 1, 0, 1}, true, 0, ""},
        {"abc yy 1 3", "yy", ".dat", 1, 3, {}, true, 0, ""},
        {"abc yy 1 3 nnnnn n 100", "yy", ".dat", 1, 3, {}, false, 100, ""},
        {"abc yy 1 3 yyyyy -temp t.dat", "yy", ".dat", 1, 3, {1, 1, 1, 1, 1}, true, 0, "t.dat"},
        {"abc a.b.dat 5 2", "a", ".b.dat", 5, 2, {}, true, 0, ""},
        // Whole, past six characters too: the files settle it (series_width).
        {"abc yy.xrdml1 5 2", "yy", ".xrdml1", 5, 2, {}, true, 0, ""},
        {"abc yy.300K.xye 1 2", "yy", ".300K.xye", 1, 2, {}, true, 0, ""},
        // The points of folders stay in the root.
        {"abc ../yy.xy 1 2", "../yy", ".xy", 1, 2, {}, true, 0, ""},
        {"abc run.1/yy 1 2", "run.1/yy", ".dat", 1, 2, {}, true, 0, ""},
        {"abc ./d.1/a.b.dat 1 2", "./d.1/a", ".b.dat", 1, 2, {}, true, 0, ""},
        // Flags with blanks between, a counter that is not a number, the
        // temperature file cut out before the flags are taken.
        {"  abc   yy   0  9  Y y  n N y  N x", "yy", ".dat", 0, 9, {1, 1, 0, 0, 1}, false, 0, ""},
        {"abc yy 1 3 -temp my temps.dat", "yy", ".dat", 1, 3, {}, true, 0, "my temps.dat"},
        {"abc yy 1 3 ny -temp t.dat", "yy", ".dat", 1, 3, {0, 1, 0, 0, 0}, true, 0, "t.dat"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto s = sq::detail::parse_series(c.text);
        // Must be an ASSERT, since the lines below dereference the optional. A failure here also
        // ends the test, so later rows are not tried.
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->code, "abc");
        EXPECT_EQ(s->root, c.root);
        EXPECT_EQ(s->extension, c.extension);
        EXPECT_EQ(s->first, c.first);
        EXPECT_EQ(s->last, c.last);
        EXPECT_EQ(s->save, c.save);
        EXPECT_EQ(s->final_prompt, c.prompt);
        EXPECT_EQ(s->counter, c.counter);
        EXPECT_EQ(s->temperature, !c.temperature.empty());
        EXPECT_EQ(s->temperature_file, c.temperature);
    }
    // Both numbers are required and must be whole: "1.5" is refused, not cut to 1.
    for (const char *bad : {"abc", "abc yy", "abc yy x 3", "abc yy 1", "abc yy 1.5 3"})
        EXPECT_FALSE(sq::detail::parse_series(bad).has_value()) << bad;
}

// padded_width looks for the file of the smallest number and returns the digits its name is padded
// to, 0 for a plain number and no value when that file is missing. numbered_name then writes
// another number in that form.
TEST(Sequential_Names, WidthFoundFromTheFilesOfTheSmallestNumber) {
    struct Case {
        std::vector<std::string> files;
        int nmin;
        bool multi;
        // No value and 0 differ: no value means no file was found, 0 means the number is written
        // without padding.
        std::optional<int> width;
        int m;
        std::string name; // of number m
    };
    // With yy001.dat present the width is 3, so 12 becomes "012" while 1000 keeps its four digits.
    // An eight-digit smallest number gives width 0, because its plain form already names the file.
    // The multi row finds no file at all and still gets 0, so that form does not depend on the
    // search.
    const std::vector<Case> cases{
        {{"yy1.dat", "yy12.dat"}, 1, false, 0, 12, "yy12"},
        {{"yy001.dat", "yy120.dat"}, 1, false, 3, 12, "yy012"},
        // More digits than the width: the whole number.
        {{"yy001.dat"}, 1, false, 3, 1000, "yy1000"},
        // The widest name is tried first.
        {{"yy001.dat", "yy00000001.dat"}, 1, false, 8, 7, "yy00000007"},
        {{"yy0.dat"}, 0, false, 0, 0, "yy0"},
        {{"yy000.dat"}, 0, false, 3, 10, "yy010"},
        {{"yy-2.dat"}, -2, false, 0, -1, "yy-1"},
        {{"yy12345678.dat"}, 12345678, false, 0, 12345679, "yy12345679"},
        {{"yy2.dat"}, 1, false, std::nullopt, 1, "yy1"},
        {{}, 1, true, 0, 3, "yy3"},
        {{"yy1.xy"}, 1, false, std::nullopt, 1, "yy1"}, // another extension
    };
    for (const Case &c : cases) {
        // The directory lives for one row. A yy001.dat left from the row before would give the
        // next one a width of 3.
        lkrn_test::Scratch_Dir dir;
        // The multi row has no files, and back() on an empty vector is undefined, hence the
        // separate label.
        SCOPED_TRACE(c.files.empty() ? "multi" : c.files.back());
        for (const std::string &f : c.files)
            lkrn_test::write_file(f, "");
        EXPECT_EQ(sq::detail::padded_width("yy", ".dat", c.nmin, c.multi), c.width);
        // Where no width was found the name is checked with 0, which is why those rows expect the
        // plain "yy1".
        EXPECT_EQ(sq::detail::numbered_name("yy", c.m, c.width.value_or(0)), c.name);
    }
}

// An extension past six characters is kept whole when the series' first file has it; only
// when none has it and its first six name the files are those meant.
TEST(Sequential_Names, ExtensionPastSixCharactersKeptWhenTheFilesHaveIt) {
    struct Case {
        std::vector<std::string> files;
        std::string given;
        std::optional<int> width;
        std::string extension; // after the name rule
    };
    // Six characters count the point: ".xrdml1" shortens to ".xrdml" and ".300K.xye" to ".300K.".
    // The first and fifth rows hold files of both forms, and the whole extension must win. In the
    // sixth row neither form exists, so there is no width and the extension stays as given.
    const std::vector<Case> cases{
        {{"yy1.300K.xye", "yy1.300K."}, ".300K.xye", 0, ".300K.xye"},
        {{"yy001.300K.xye"}, ".300K.xye", 3, ".300K.xye"},
        {{"yy1.xrdml"}, ".xrdml1", 0, ".xrdml"},
        {{"yy01.xrdml"}, ".xrdml1", 2, ".xrdml"},
        {{"yy1.xrdml1", "yy1.xrdml"}, ".xrdml1", 0, ".xrdml1"},
        {{"yy1.dat"}, ".300K.xye", std::nullopt, ".300K.xye"},
        {{"yy1.dat"}, ".dat", 0, ".dat"},
    };
    for (const Case &c : cases) {
        lkrn_test::Scratch_Dir dir;
        SCOPED_TRACE(c.files.front() + " " + c.given);
        for (const std::string &f : c.files)
            lkrn_test::write_file(f, "");
        // series_width may shorten the extension it is passed, so it gets a copy, and the check of
        // that copy has to come after the call.
        std::string extension = c.given;
        EXPECT_EQ(sq::detail::series_width("yy", extension, 1, false), c.width);
        EXPECT_EQ(extension, c.extension);
    }
}

TEST(Sequential_Report, ChiSquaredAtFixedColumns) {
    // The text before the name takes 29 characters and the name 7, so 23 blanks bring the colon to
    // column 60. The value is right-aligned in 12 places with three decimals, which ends the line
    // at column 80.
    EXPECT_EQ(sq::detail::report_line("yy7.dat", 1.23456f), "      ## Kestrand processing yy7.dat" +
                                                                std::string(23, ' ') +
                                                                ": Chi2 =        1.235");
    // A long name is overwritten from column 60 on; what reaches beyond the
    // number stays.
    const std::string long_name(60, 'a');
    // The line is 29 + 60 = 89 characters before the value is set in. Columns 1 to 59 keep 30
    // letters of the name, the 21 characters of the Chi2 text cover columns 60 to 80, and the last
    // 9 letters remain behind it.
    EXPECT_EQ(sq::detail::report_line(long_name, 12345.6f),
              "      ## Kestrand processing " + std::string(30, 'a') + ": Chi2 =    12345.600" +
                  std::string(9, 'a'));
    // The multi-pattern line has no file name to make room for: the Chi2 text follows the number
    // directly, here from column 72.
    EXPECT_EQ(sq::detail::report_line_multi(12, 2.5f),
              "      ## Kestrand processing sequential multi_pattern file number:  12 "
              ": Chi2 =        2.500");
    // 1000000000.000 needs 14 places and the field has 12, so it is filled with asterisks, as a
    // Fortran format does. Index 59 is column 60.
    EXPECT_EQ(sq::detail::report_line("yy1.dat", 1.0e9f).substr(59), ": Chi2 = ************");
}

TEST(Sequential_Kept_Files, SourcesAndTargetsByForm) {
    using V = std::vector<std::pair<std::string, std::string>>;
    // Turns the copies into plain pairs, which gtest can compare and print without an operator==
    // for File_Copy.
    auto pairs = [](const std::vector<sq::detail::File_Copy> &c) {
        V v;
        for (const auto &x : c)
            v.emplace_back(x.from, x.to);
        return v;
    };
    const std::array<bool, 5> all{1, 1, 1, 1, 1};
    // Two phases, one pattern. The order is part of the check: the profile, then the HKL files by
    // phase, then MIC, STR and SIZ together for phase 1 before phase 2, then the DIS files. The
    // targets put an underscore before the phase number even where the source has none, as in
    // abc1.hkl to yy7_1.hkl. The fifth flag adds no copy.
    EXPECT_EQ(pairs(sq::detail::kept_files(all, "abc", {"yy7"}, 2, false)),
              (V{{"abc.prf", "yy7.prf"},
                 {"abc1.hkl", "yy7_1.hkl"},
                 {"abc2.hkl", "yy7_2.hkl"},
                 {"abc1.mic", "yy7_1.mic"},
                 {"abc_strain_1.str", "yy7_strain_1.str"},
                 {"abc_size_1.siz", "yy7_size_1.siz"},
                 {"abc2.mic", "yy7_2.mic"},
                 {"abc_strain_2.str", "yy7_strain_2.str"},
                 {"abc_size_2.siz", "yy7_size_2.siz"},
                 {"abc_1.dis", "yy7_1.dis"},
                 {"abc_2.dis", "yy7_2.dis"}}));
    // Two patterns, one phase. The sources carry the pattern number last, so abc1_2.hkl is phase 1
    // of pattern 2 and goes to b_3_1.hkl, under that pattern's own name. The DIS file belongs to
    // the phase alone and is kept once, under the first name. The third flag is off, so no MIC,
    // STR or SIZ file appears.
    EXPECT_EQ(pairs(sq::detail::kept_files({1, 1, 0, 1, 0}, "abc", {"a_3", "b_3"}, 1, true)),
              (V{{"abc_1.prf", "a_3.prf"},
                 {"abc_2.prf", "b_3.prf"},
                 {"abc1_1.hkl", "a_3_1.hkl"},
                 {"abc1_2.hkl", "b_3_1.hkl"},
                 {"abc_1.dis", "a_3_1.dis"}}));
    EXPECT_TRUE(sq::detail::kept_files({}, "abc", {"yy7"}, 2, false).empty());
}

namespace {

// Runs whole series in a scratch directory. Sequential_Refinement picks the files and calls
// Run_Hook where a refinement would run; the hook notes the file in runs and leaves small output
// files for the series to copy or delete. The series works through process-wide globals, so SetUp
// puts them in a known state and TearDown undoes what a series changes.
class Sequential_Series : public testing::Test {
protected:
    void SetUp() override {
        lkrn_test::install_capture_roles();
        g::Run_File_Names = {};
        g::Data_File_Extension = {};
        g::Sequential_Mode = 1;
        lkrn_run_dimensions::Run_Dimensions.NPATT = 1;
        lkrn_engine_tables::Nph = 1;
        // The hook captures the fixture itself, so TearDown must clear it before the fixture is
        // destroyed. A test may put its own hook in its place.
        sq::detail::Run_Hook = [this] {
            const std::string d = g::Run_File_Names[1];
            // Joins the numbered name and the extension, such as "yy5" and ".dat", so runs shows
            // both the order and the file chosen.
            runs.push_back(d + g::Data_File_Extension[0]);
            // A run clears the kind of its patterns before it reads them: a powder pattern here,
            // whatever a run before it in this process read.
            g::Integrated_Intensity_Pattern = {};
            // Chi2 is the count of runs so far, this one included, since the name was pushed
            // first. The report lines therefore read 1, 2, 3, and a value taken from the wrong run
            // would show.
            lkrn_agreement_factors::agreement_of(1).All.Chi2 = static_cast<float>(runs.size());
            // What a run leaves: its listing, summary and profile file.
            for (const char *ext : {".out", ".sum", ".prf"})
                lkrn_test::write_file("abc" + std::string(ext), d);
        };
    }
    void TearDown() override {
        sq::detail::Run_Hook = nullptr;
        // A series leaves its log open. It is closed here, before the scratch directory, a member
        // of the fixture, is destroyed.
        lkrn_runtime::close_unit(g::Log_Unit);
        // A finished series leaves messages going to the log unit; without this, later tests would
        // inherit it.
        g::Message_Unit = g::Screen_Unit;
        g::Sequential_Mode = 0;
        g::Sequential_Multi_Pattern = false;
        g::Run_Failed = false;
        g::Sequential_File_Counter = 0;
        g::Save_Calc_Files = false;
        lkrn_setup_tables::Temperature_From_File = false;
        lkrn_setup_tables::Temperature_File.clear();
    }
    // The series with what it shows on the screen through the front end (a
    // question, which leaves its line open for the reply, ends in "|").
    std::vector<std::string> series(const std::string &text) {
        lkrn_test::Captured_Messages.clear();
        processed = sq::Sequential_Refinement(text);
        return lkrn_test::Captured_Messages;
    }
    // The log unit is still open after a series, so it is flushed before the file is read;
    // otherwise buffered lines could be absent.
    std::vector<std::string> log() {
        lkrn_runtime::flush_unit(g::Log_Unit);
        return lines(lkrn_test::read_file("abc.log"));
    }
    lkrn_test::Scratch_Dir dir;
    std::vector<std::string> runs;
    int processed = -1;
};

const std::string Dashes = "    " + std::string(76, '-');

} // namespace

TEST_F(Sequential_Series, DownwardSeriesSkipsMissingFilesAndKeepsEachProfile) {
    for (const char *f : {"yy2.dat", "yy3.dat", "yy5.dat", "yy6.dat"})
        lkrn_test::write_file(f, "");
    // The old log is 5001 bytes, longer than the new one. If the file were overwritten in place
    // and not cut, the rest of the x's would show in the comparison at the end.
    lkrn_test::write_file("abc.log", std::string(5000, 'x') + "\n");
    // The numbers run from 5 down to 2. There is no yy4.dat, which is passed over without a report
    // line or a count. The flags keep the PRF files and answer y to the fifth question, and n
    // drops the final prompt.
    const auto out = series("abc yy 5 2 y n n n y n -temp t.dat");
    EXPECT_EQ(runs, (std::vector<std::string>{"yy5.dat", "yy3.dat", "yy2.dat"}));
    EXPECT_EQ(out, (std::vector<std::string>{
                       " ",
                       "",
                       "",
                       Dashes,
                       "    -- Running Kestrand (Version 1.00 - Dec2026) in sequential mode ... ",
                       Dashes,
                       "",
                       sq::detail::report_line("yy5.dat", 1.0f),
                       sq::detail::report_line("yy3.dat", 2.0f),
                       sq::detail::report_line("yy2.dat", 3.0f),
                       "",
                       "",
                       "    ",
                       " => Number of processed files:     3",
                       " => Normal end...Details in abc.log file",
                   }));
    // Each abc.prf holds the name of its own run, and the next run overwrites it. The right
    // content in the copies shows that they are made between runs, not after the last.
    for (const char *d : {"yy5", "yy3", "yy2"})
        EXPECT_EQ(lkrn_test::read_file(std::string(d) + ".prf"), d);
    EXPECT_FALSE(fs::exists("yy4.prf"));
    EXPECT_FALSE(fs::exists("abc.out"));
    EXPECT_FALSE(fs::exists("abc.sum"));
    // The counter started at 0, so it equals the number of files run; the missing number 4 does
    // not raise it.
    EXPECT_EQ(g::Sequential_File_Counter, 3);
    EXPECT_EQ(g::Message_Unit, g::Log_Unit);
    EXPECT_TRUE(lkrn_runtime::unit_opened(g::Log_Unit));
    EXPECT_TRUE(g::Save_Calc_Files);
    EXPECT_TRUE(lkrn_setup_tables::Temperature_From_File);
    EXPECT_EQ(lkrn_setup_tables::Temperature_File, "t.dat");

    // The numbers appear in the order typed, 5 before 2. The three closing dash lines match the
    // three runs.
    const std::vector<std::string> head{
        "",
        "",
        "        **********************************************************",
        "        ** PROGRAM Kestrand (Version 1.00 - Dec2026) **",
        "        **********************************************************",
        "                       M U L T I -- P A T T E R N                ",
        "            Rietveld, Profile Matching & Integrated Intensity",
        "                 Refinement of X-ray and/or Neutron Data",
        "                 (LinuxConsole-version - Sequential mode)",
        "",
        "                       L O G   F I L E",
        "",
        "",
        " => Analysis of data files of code: yy",
        "    between  numbers    5 and    2",
        " => The code of the starting *.pcr file is:abc",
        std::string(80, '-'),
        std::string(80, '-'),
        std::string(80, '-'),
    };
    EXPECT_EQ(log(), head); // the older, longer log is gone
}

// The preset 100 is the start of the global counter, which ends at 100 + 3 = 103, while the
// closing line counts the files of this series, 3. The names use the width 3 found from yy001.dat.
TEST_F(Sequential_Series, CounterPresetNumbersTheRunsButNotTheReport) {
    for (const char *f : {"yy001.dat", "yy002.dat", "yy003.dat"})
        lkrn_test::write_file(f, "");
    const auto out = series("abc yy 1 3 nnnnn n 100");
    EXPECT_EQ(runs, (std::vector<std::string>{"yy001.dat", "yy002.dat", "yy003.dat"}));
    EXPECT_EQ(g::Sequential_File_Counter, 103);
    // Guards the index size() - 2 below, which would wrap around on a shorter list.
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[out.size() - 2], " => Number of processed files:     3");
    EXPECT_FALSE(fs::exists("yy001.prf"));
    EXPECT_FALSE(g::Save_Calc_Files);
}

// The name rule rests on the smallest number, whichever end it is typed at. For "3 1" that is 1,
// and without yy1.dat no run starts, although yy2.dat and yy3.dat exist.
TEST_F(Sequential_Series, NoFileForTheSmallestNumberRunsNothing) {
    for (const char *f : {"yy2.dat", "yy3.dat"})
        lkrn_test::write_file(f, "");
    // The abnormal end waits for one line: none comes.
    ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
    const auto out = series("abc yy 3 1 nnnnn n");
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(processed, 0); // the program's exit status is 1
    EXPECT_EQ(out, (std::vector<std::string>{
                       " ",
                       "",
                       " => Abnormal end... Illegal format of names of data files! ",
                       " => Press <Enter> to close this session ....",
                   }));
    // These are the 19 lines of the downward series less its three dash lines, as nothing ran
    // here.
    EXPECT_EQ(log().size(), 16u); // banner and analysis lines, no file line
    // The next series opens the log again, so the unit left open by this one is closed first.
    lkrn_runtime::close_unit(g::Log_Unit);
    // First and last equal: one run.
    series("abc yy 2 2 nnnnn n");
    EXPECT_EQ(runs, (std::vector<std::string>{"yy2.dat"}));
    EXPECT_EQ(processed, 1);
}

TEST_F(Sequential_Series, FailedCopyOrDeleteIsToldAndTheSeriesGoesOn) {
    for (const char *f : {"yy1.dat", "yy2.dat"})
        lkrn_test::write_file(f, "");
    fs::create_directory("yy1.prf"); // the copy cannot replace a folder
    // This hook writes no abc.sum, so its deletion fails after both runs, and it stores the name
    // in abc.prf so that a good copy can be recognised.
    sq::detail::Run_Hook = [this] {
        runs.push_back(g::Run_File_Names[1]);
        lkrn_test::write_file("abc.out", "");
        lkrn_test::write_file("abc.prf", g::Run_File_Names[1]);
    };
    const auto out = series("abc yy 1 2 ynnnn n");
    EXPECT_EQ(runs, (std::vector<std::string>{"yy1", "yy2"}));
    // The copy that failed for yy1 does not keep the second run from being copied.
    EXPECT_EQ(lkrn_test::read_file("yy2.prf"), "yy2");
    const auto l = log();
    // Picks the lines that start with the warning text and cuts them at the last ": ", which
    // removes the system's reason, as its wording differs between platforms. A warning without a
    // reason would be cut back to " => Warning" and fail the comparison.
    const auto warnings = [](const std::vector<std::string> &v) {
        std::vector<std::string> w;
        for (const auto &x : v)
            if (x.rfind(" => Warning: ", 0) == 0)
                w.push_back(x.substr(0, x.rfind(": ")));
        return w;
    };
    // The first run gives two warnings, the deletion before the copy; the second gives one,
    // because its copy succeeds.
    const std::vector<std::string> expected{
        " => Warning: the file abc.sum could not be deleted",
        " => Warning: the file abc.prf could not be copied to yy1.prf",
        " => Warning: the file abc.sum could not be deleted",
    };
    // The same warnings must reach both the log and the screen.
    EXPECT_EQ(warnings(l), expected);
    EXPECT_EQ(warnings(out), expected);
}

// The questions of a series without a command line, answered by the front end
// as a window would: an empty data code takes the file code, and abc1.dat is
// looked for; the end of the replies ends the series at the next question.
TEST_F(Sequential_Series, TheFrontEndAnswersTheQuestions) {
    // The replies in order: file code, data code, first and last number, then the four save
    // questions. The empty data code becomes abc, the empty save reply means no, and "Y" counts as
    // y.
    lkrn_test::Console_Replies = {"abc", "", "1", "3", "y", "n", "", "Y"};
    const auto out = series("");
    EXPECT_EQ(out, (std::vector<std::string>{
                       "  ==> Code of the starting *.pcr file (xx for xx.pcr): |",
                       "  ==> Give the code of data files (yy for yynnn.dat,uxd,acq)  ",
                       "                               (<cr> =abc              ): |",
                       "  ==> Number of the starting *.dat file: |",
                       "  ==> Number of the     last *.dat file: |",
                       "  ==> Do you want to save PRF files (<cr>=n)?: |",
                       "  ==> Do you want to save HKL files of each phase (<cr>=n)?: |",
                       "  ==> Do you want to save MIC/STR/SIZ files of each phase (<cr>=n)?: |",
                       "  ==> Do you want to save DIS files of each phase (<cr>=n)?: |",
                       " ",
                       "",
                       " => Abnormal end... Illegal format of names of data files! ",
                       " => Press <Enter> to close this session ....",
                   }));
    EXPECT_TRUE(runs.empty());
    lkrn_runtime::close_unit(g::Log_Unit);
    // Two replies answer the two codes; the question for the starting number finds none left, and
    // the series stops by throwing.
    lkrn_test::Console_Replies = {"abc", "yy"};
    EXPECT_THROW(series(""), lkrn_runtime::Program_Stop);
    // back() on an empty vector is undefined, so the list is checked first.
    ASSERT_FALSE(lkrn_test::Captured_Messages.empty());
    EXPECT_EQ(lkrn_test::Captured_Messages.back(),
              " => End of input: the question is not answered, the sequential mode stops");
}

// A run that a pattern reader stops is left out; in the multi-pattern form its
// control file would name the same file again, so the series ends there. A
// stop of anything else ends the program as before.
TEST_F(Sequential_Series, ReaderStopsLeaveTheFileOutOtherStopsEndTheProgram) {
    for (const char *f : {"yy1.dat", "yy2.dat", "yy3.dat"})
        lkrn_test::write_file(f, "");
    const std::string reason = "=> The data file yy2.dat is empty";
    // Builds a hook whose second run stops. Both kinds throw the same Program_Stop; what tells
    // them apart is Data_File_Fault, which is filled before the throw when a reader is the cause.
    const auto hook = [this, reason](bool reader) {
        return [this, reason, reader] {
            runs.push_back(g::Run_File_Names[1]);
            for (const char *f : {"abc.out", "abc.sum"})
                lkrn_test::write_file(f, "");
            // runs already holds the current run, so size 2 means the second one; yy1 ends
            // normally.
            if (runs.size() != 2)
                return;
            if (reader)
                lkrn_powder_data::Data_File_Fault = {"yy2.dat", reason};
            throw lkrn_runtime::Program_Stop("stop", 1);
        };
    };
    sq::detail::Run_Hook = hook(true);
    g::Sequential_Multi_Pattern = true;
    auto out = series("abc yy 1 3 nnnnn n");
    EXPECT_EQ(runs, (std::vector<std::string>{"yy1", "yy2"}));
    // Just yy1 counts as processed. yy2 was started but left out, and yy3 is not tried in the
    // multi-pattern form.
    EXPECT_EQ(processed, 1);
    EXPECT_TRUE(g::Run_Failed);
    const std::vector<std::string> tail{
        sq::detail::left_out_line_multi(2),
        " " + reason,
        " => The series stops: its control file names this file for the next run",
        "",
        "",
        "    ",
        " => Data files left out:           1",
        "    yy2.dat",
        " => Number of processed files:     1",
        " => Data files left out...Details in abc.log file",
    };
    // The iterator arithmetic below would step before the start of a shorter list.
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(out.end() - static_cast<long>(tail.size()), out.end()),
              tail);
    lkrn_runtime::close_unit(g::Log_Unit);

    g::Sequential_Multi_Pattern = false;
    // The hook counts by the size of runs, so the list must be emptied for the stop to fall on the
    // second run again.
    runs.clear();
    sq::detail::Run_Hook = hook(false);
    // With no fault recorded the stop passes out of the series unchanged, and yy3 is not reached.
    EXPECT_THROW(series("abc yy 1 3 nnnnn n"), lkrn_runtime::Program_Stop);
    EXPECT_EQ(runs, (std::vector<std::string>{"yy1", "yy2"}));
}
