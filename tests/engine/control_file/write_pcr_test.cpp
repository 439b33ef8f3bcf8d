// The writer entry: round trips, the layout choice, the replacement of the
// file and its failures, and the G editing of the written lines.
#include "engine/control_file/write_pcr.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "library/runtime/files.h"
#include "library/runtime/format.h"
#include "tests/engine/control_file/write_pcr_support.h"

namespace t = lkrn_engine_tables;
using lkrn_test::read_file;
using lkrn_test::write_file;
using lkrn_test::Write_Pcr_Test;

namespace {

std::string written_example() {
    return lkrn_test::test_data("setup/neutron.pcr");
}

// Compares whole lines, so leading and trailing blanks count: a field one column off fails the
// test. getline drops the newline and still yields a last line that has none.
bool written_has_line(const std::string &text, const std::string &line) {
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l))
        if (l == line)
            return true;
    return false;
}

} // namespace

TEST_F(Write_Pcr_Test, ExampleRoundTrips) {
    const std::string w = round_trip(written_example());
    // One '!' and 79 dashes make a rule of exactly 80 columns.
    EXPECT_TRUE(written_has_line(w, "!" + std::string(79, '-')));
    EXPECT_TRUE(
        written_has_line(w, "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1: "
                            "    0.00"));
    EXPECT_TRUE(written_has_line(w, "   5   0   0   0   0   0   0       1213.0400   0   0"));
    EXPECT_TRUE(written_has_line(w, "P n m a                  <--Space group symbol")) << w;
    EXPECT_TRUE(written_has_line(w, "      10.000     155.900       1"));
    // The plot range closes the file.
    EXPECT_EQ(w.substr(w.size() - 33), "      10.000     155.900       1\n");
}

TEST_F(Write_Pcr_Test, TwoPatternsRoundTrip) {
    const std::string w = round_trip(lkrn_test::test_data("control_file/two_patterns.pcr"));
    // Ratio is given back its sign (second wavelength), the X-ray pattern has
    // its Lambda2 widths, phase shift and shape lines.
    EXPECT_NE(w.find(" 1.540560 1.544390 -0.50000"), std::string::npos) << w;
    EXPECT_TRUE(
        written_has_line(w, "   0.012300  -0.004560   0.007890   <--  U2,V2,W2 for lambda(2) "));
    EXPECT_TRUE(
        written_has_line(w, "   0.01000    0.00   0.00000    0.00            Shape: Shp1 CShp1 & "
                            "Shp2 CShp2"));
    EXPECT_TRUE(written_has_line(w, "      0.001000      0.000000      0.000000"));
    EXPECT_TRUE(written_has_line(w, "      10.000     155.900       2"));
}

TEST_F(Write_Pcr_Test, TimeOfFlightRoundTrip) {
    const std::string w = round_trip(lkrn_test::test_data("control_file/tof.pcr"));
    EXPECT_TRUE(written_has_line(
        w, "!  Scale       Extinc      Bov     Str1     Str2     Str3    Strain-Model"));
    EXPECT_TRUE(written_has_line(
        w, "      0.000     40.000      5.000      0.000      0.000      0.000      "
           "0.000   0"))
        << w;
    EXPECT_TRUE(written_has_line(w, "    3000.000   20000.000       1"));
}

TEST_F(Write_Pcr_Test, RBraggOfTheRunOnTheSeparator) {
    ASSERT_EQ(read(written_example()), 0) << last_message();
    // Set after the read, in the place where a run leaves its result. The separator prints it in
    // an eight-column field, where the plain round trip above shows 0.00.
    t::R_Bragg[0][0] = 5.43f;
    const std::string w = write_back();
    EXPECT_TRUE(
        written_has_line(w, "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1: "
                            "    5.43"));
}

// The flag asks for the single-pattern layout, but the title decides whether it is granted. The
// first part sets both; the last part reads the single-pattern text back, changes only the title
// and gets the NPATT layout.
TEST_F(Write_Pcr_Test, LayoutKeptOnlyForACommTitle) {
    ASSERT_EQ(read(written_example()), 0) << last_message();
    t::Title = "COMM PbSO4 in the single-pattern layout";
    t::Single_Pattern_Layout = true;
    const std::string single = write_back();
    EXPECT_EQ(single.find("NPATT"), std::string::npos) << single;
    EXPECT_TRUE(written_has_line(single,
                                 "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk "
                                 "Npr More"));
    // A COMM file keeps its layout through any number of round trips.
    const std::string again = round_trip(single);
    // Compares the whole text, not the tables, so a value that drifts in its last printed digit
    // fails here.
    EXPECT_EQ(again, single);
    // Any other title: written with NPATT 1 in the multi-pattern layout.
    ASSERT_EQ(read(single), 0);
    // Taken before the title changes, so the comparison at the end spans the whole switch of
    // layout: write, read and tables.
    const lkrn_test::Pcr_Snapshot first = lkrn_test::take_snapshot();
    t::Title = "PbSO4";
    const std::string multi = write_back();
    EXPECT_TRUE(written_has_line(
        multi, "NPATT      1       1 <- Flags for patterns (1:refined, 0: excluded)"))
        << multi;
    ASSERT_EQ(read(multi), 0) << last_message();
    // Reading the NPATT text must clear the flag, or it would survive from the single-pattern read
    // above.
    EXPECT_FALSE(t::Single_Pattern_Layout);
    lkrn_test::expect_same_tables(first, lkrn_test::take_snapshot());
}

TEST_F(Write_Pcr_Test, SinglePatternFlagLine) {
    ASSERT_EQ(read(written_example()), 0);
    t::Title = "COMM two atoms";
    t::Single_Pattern_Layout = true;
    // References into the tables: the assignments below change what the writer will print, not
    // local copies.
    auto &h = t::Phase_Header[0];
    auto &pp = t::Phase_Pattern[0][0];
    // Wipes what the example put in the phase header, which gives most zeros of the expected line.
    // Pr1 to Pr3, Irf and Npr lie in the per-pattern table and need their own values.
    h = t::Phase_Header_Type{};
    h.Nat = 2;
    pp.Pr1 = pp.Pr2 = 0.0f;
    pp.Pr3 = 1.0f;
    pp.Irf = pp.Npr = 0;
    const std::string w = write_back();
    // The columns follow the header line of the previous test: Nat 2, Dis and Ang 0, Pr1 to Pr3
    // with one decimal (0.0 0.0 1.0), five integers from Jbt to Furth, ATZ 0.000, then Nvk, Npr
    // and More.
    EXPECT_TRUE(written_has_line(
        w, "   2   0   0 0.0 0.0 1.0   0   0   0   0   0          0.000   0   0   0"))
        << w;
}

TEST_F(Write_Pcr_Test, NewFileLeavesTheControlFileAlone) {
    const std::string text = written_example();
    ASSERT_EQ(read(text), 0);
    const std::string w = write_back(2);
    EXPECT_EQ(read_file("t.pcr"), text);
    EXPECT_NE(w.find("!  Data for PHASE number:"), std::string::npos);
    // The new file must be one the reader accepts, not just a text with the right headings.
    ASSERT_EQ(read(w), 0) << last_message();
}

TEST_F(Write_Pcr_Test, NewFileThatCannotBeOpened) {
    const std::string text = written_example();
    ASSERT_EQ(read(text), 0);
    // A directory that bears the output name makes the open fail for every user, which a read-only
    // file would not do for root.
    std::filesystem::create_directory("t.new");
    // Pcr 2 sends the output to t.new; the tests below that replace t.pcr itself set 1.
    t::Pcr = 2;
    lkrn_write_pcr::Write_Pcr();
    EXPECT_EQ(lkrn_string_utilities::FindFMT_State.error_code, 100);
    EXPECT_EQ(messages(), std::vector<std::string>{"Error opening file: t.new"});
    // The failed open must neither remove nor fill what already bears the name.
    EXPECT_TRUE(std::filesystem::is_directory("t.new"));
    EXPECT_TRUE(std::filesystem::is_empty("t.new"));
    EXPECT_EQ(read_file("t.pcr"), text);
}

TEST_F(Write_Pcr_Test, FailedReplacementKeepsTheControlFile) {
    const std::string text = written_example();
    struct Case {
        const char *what;
        // The lambdas below capture nothing, so they convert to this plain function pointer; one
        // with a capture would not compile.
        void (*inject)();
    };
    const Case cases[] = {
        {"write", [] { lkrn_runtime::fail_next_write(28); }},
        {"close", [] { lkrn_runtime::fail_next_close(28); }},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(read(text), 0);
        t::Pcr = 1;
        // Armed after the read and directly before the writer, so that the failure strikes the
        // writer's own output.
        c.inject();
        lkrn_write_pcr::Write_Pcr();
        EXPECT_EQ(lkrn_string_utilities::FindFMT_State.error_code, 100) << c.what;
        // Compares with a list of one message, in the second round too, so a message left from the
        // first round or a second report of the same failure would show. The reason text comes
        // from iostat_message, which keeps its wording out of the test.
        EXPECT_EQ(messages(),
                  std::vector<std::string>{" => Error writing the control file t.pcr: " +
                                           lkrn_runtime::iostat_message(28) +
                                           " (the file is unchanged)"})
            << c.what;
        lkrn_runtime::close_unit(1);
        EXPECT_EQ(read_file("t.pcr"), text) << c.what;
        // Nothing is left beside it.
        int files = 0;
        // rfind with position 0 is a prefix test. It counts t.pcr itself and any leftover named
        // after it, such as t.pcr with a further suffix; a leftover with another beginning would
        // not be counted.
        for (const auto &e : std::filesystem::directory_iterator("."))
            files += e.path().filename().string().rfind("t.pcr", 0) == 0 ? 1 : 0;
        EXPECT_EQ(files, 1) << c.what;
    }
}

TEST_F(Write_Pcr_Test, FolderThatCannotBeWritten) {
    const std::string text = written_example();
    ASSERT_EQ(read(text), 0);
    // The run name carries no extension: the writer adds .pcr, as the message below shows.
    lkrn_run_globals::Run_File_Names[0] = "no_such_folder/t";
    t::Pcr = 1;
    lkrn_write_pcr::Write_Pcr();
    EXPECT_EQ(lkrn_string_utilities::FindFMT_State.error_code, 100);
    ASSERT_EQ(messages().size(), 1u);
    // Only the beginning is compared, because the reason after the colon comes from the system.
    EXPECT_EQ(messages()[0].rfind(" => Error writing the control file no_such_folder/t.pcr: ", 0),
              0u)
        << messages()[0];
    EXPECT_EQ(read_file("t.pcr"), text);
}

TEST_F(Write_Pcr_Test, NegativeNbaWrittenWithItsSign) {
    std::string text = written_example();
    // Five background points given with Nba -5, with their codewords.
    const std::string job =
        "   1   7   0   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1";
    // replace throws when find has returned npos, so the job line is looked up first. The new line
    // keeps its columns: the four characters of the third field change from three blanks and 0 to
    // two blanks and -5.
    ASSERT_NE(text.find(job), std::string::npos);
    text.replace(text.find(job), job.size(),
                 "   1   7  -5   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1");
    // Nba -5 reads no points and four background sets.
    const std::string codes =
        "       21.00       31.00       41.00        0.00        0.00        0.00\n";
    // One set is a line of six coefficients and a line of six codewords. The example already holds
    // one, so three more after its codeword line make the four that are read.
    const std::string set =
        "       1.000       2.000       3.000       4.000       5.000       6.000\n"
        "        0.00        0.00        0.00        0.00        0.00        0.00\n";
    text.replace(text.find(codes), codes.size(), codes + set + set + set);
    const std::string w = round_trip(text);
    EXPECT_NE(w.find("   1   7  -5   0"), std::string::npos) << w;
    EXPECT_EQ(t::Nba[0], -5); // the writer leaves the sign as written
}

// A line of the data file holds a format, a value and the expected text, split by bars and closed
// by one more character that keeps trailing blanks visible. For "F6.2|5.43|  5.43|", a is 4, b is
// 9 and the size 17, so the expected text is the 6 characters from position 10. A blank line is no
// case: stof would throw on it.
TEST_F(Write_Pcr_Test, GEditingMatchesGfortran) {
    std::istringstream in(lkrn_test::test_data("control_file/pcr_g_editing.txt"));
    std::string line;
    int cases = 0;
    while (std::getline(in, line)) {
        const auto a = line.find('|');
        const auto b = line.find('|', a + 1);
        const std::string fmt = "(" + line.substr(0, a) + ")";
        const float v = std::stof(line.substr(a + 1, b - a - 1));
        const std::string expected = line.substr(b + 1, line.size() - b - 2);
        EXPECT_EQ(lkrn_runtime::write_fmt(fmt, {v}), expected) << line;
        ++cases;
    }
    // An empty data file would otherwise pass without one comparison.
    EXPECT_GT(cases, 0);
}
