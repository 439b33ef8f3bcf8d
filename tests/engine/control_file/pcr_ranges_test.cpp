// Cycle line, ranges, background points and excluded regions: limits, the
// "backgd" keywords and the values written back so that they read back.
#include "engine/control_file/pcr_ranges.h"

#include "engine/model/engine_tables.h"
#include "library/runtime/text_units.h"
#include "tests/engine/control_file/pcr_test_support.h"

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
using lkrn_test::Head_Read_To_End;
using lkrn_test::Pcr_Test;

namespace {

const char *Range_Flags = "   0   0   1   0   1   0   4   0   0   0   0   0   0   0   0   0   0\n";
const char *Range_Wave = "1.54 1.54 0.5 40 8 0 0 0 0 0\n";

// The parameter block up to the phases: background points have no background
// coefficient lines; Nba -3 reads two more than the polynomial.
std::string parameter_lines(int nba) {
    // The base block is taken to end with two lines of six zeros. Nba >= 2 or <= -6 cuts 26
    // characters, those two lines of 13; 0 and 1 leave the block as it is. Any other ending would
    // be cut in the middle of a line.
    std::string lines(lkrn_test::Parameter_Lines);
    if (nba >= 2 || nba <= -6)
        return lines.substr(0, lines.size() - 2 * std::string(" 0 0 0 0 0 0\n").size());
    if (nba == -3)
        lines += " 0 0 0 0 0 0\n 0 0 0 0 0 0\n";
    return lines;
}

// Nba and Nex go in as the fourth and fifth of 19 integers. The order of the pieces matters:
// vary_fix stands ahead of the cycle line, rest follows it and must hold the background points
// first, then the excluded regions.
std::string range_file(int nba, int nex, const std::string &vary_fix, const std::string &rest,
                       const char *cycle = " 15 0.1 1.0 1.0 1.0 1.0 10.0 0.02 120.0 0 0\n") {
    return "title\n" +
           rt::write_fmt("(19i4)", {0, 7, 1, nba, nex, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +
           "\n" + Range_Flags + Range_Wave + vary_fix + cycle + rest + parameter_lines(nba);
}

// Point j lies at 10*j with value 100 and code 0, so points(277) ends at 2770.00, which still fits
// its ten columns.
std::string points(int n) {
    std::string s;
    for (int j = 1; j <= n; ++j)
        s += rt::write_fmt("(3f10.2)", {10.0f * static_cast<float>(j), 100.0f, 0.0f}) + "\n";
    return s;
}

// Writes from the engine tables as they stand, so a test can change a table between reading and
// calling this. Closing unit 40 lets a later call start with an empty text.
std::string written_ranges() {
    rt::open_text_unit(40);
    lkrn_pcr_ranges::Write_Pcr_Ranges(40);
    auto text = rt::unit_text(40).value_or("");
    rt::close_unit(40);
    return text;
}

} // namespace

// With rest left empty, the count alone triggers each refusal. The accepted file returns 100 as
// well, because it stops after the head, so only the last message tells success from refusal.
TEST_F(Pcr_Test, BackgroundAndRegionLimits) {
    EXPECT_EQ(read(range_file(278, 0, "", "")), 100);
    EXPECT_EQ(messages(), (std::vector<std::string>{"         Number of backg. points/pattern: 278",
                                                    " Maximum Number of backg. points/pattern: 277",
                                                    " Too many background points "}));
    rt::close_unit(1);
    EXPECT_EQ(read(range_file(0, 31, "", "")), 100);
    EXPECT_EQ(messages(),
              (std::vector<std::string>{"          Number of excl. regions/pattern:   31",
                                        "  Maximum number of excl. regions/pattern:   30",
                                        " Too many excluded regions "}));
    rt::close_unit(1);
    std::string regions;
    for (int j = 0; j < 30; ++j)
        regions += "  1.0  2.0\n";
    EXPECT_EQ(read(range_file(277, 30, "", points(277) + regions)), 100);
    EXPECT_EQ(last_message(), Head_Read_To_End);
    EXPECT_EQ(t::Background_Position[0][276], 2770.0f);
    // Point j uses slot 13 + j of the pattern globals: point 277 is in slot 290.
    EXPECT_EQ(t::Pattern_Globals.value(1, 290), 100.0f);
}

TEST_F(Pcr_Test, CycleLineReadAndWritten) {
    // This line asks for 0 cycles and Eps 0.0005, which are read as 1 and 0.01. It also leaves out
    // its last two values, and the read accepts that.
    EXPECT_EQ(read(range_file(0, 0, "", "", " 0 0.0005 1 1 1 1 10.0 0.02 120.0\n")), 100);
    EXPECT_EQ(t::NCY, 1);
    EXPECT_EQ(t::Eps, 0.01f);
    EXPECT_EQ(t::Thmin[0], 10.0f);
    t::NCY = 15;
    t::Eps = 0.1f;
    EXPECT_EQ(written_ranges(),
              "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD  "
              "  Sent0\n"
              " 15  0.10  1.00  1.00  1.00  1.00     10.0000   0.020000   120.0000   0.000 "
              "  0.000\n!\n");
    // A small Eps keeps its value through the written line.
    t::Eps = 0.002f;
    const std::string text = written_ranges();
    // Two decimals would turn 0.002 into 0.00, so the writer must switch to three here.
    EXPECT_EQ(text.substr(text.find('\n') + 1, 10), " 15 0.002 ");
}

TEST_F(Pcr_Test, NegativeNbaKeepsItsPointsAndSign) {
    EXPECT_EQ(read(range_file(-8, 0, "", points(8))), 100);
    EXPECT_EQ(last_message(), Head_Read_To_End);
    // The count is stored as a positive number and the minus sign is kept apart, so loops over the
    // points can use Nba directly.
    EXPECT_EQ(t::Nba[0], 8);
    EXPECT_EQ(t::Background_Sign[0], -1);
    // Slot 15 belongs to the second point, so 21.00 must show up on the line at 20.0.
    t::Pattern_Globals.code(1, 15) = 21.0f;
    const std::string text = written_ranges();
    EXPECT_NE(text.find("!2Theta/TOF/E(Kev)   Background  for Pattern#  1\n"
                        "        10.0000       100.0000          0.00\n"
                        "        20.0000       100.0000         21.00\n"),
              std::string::npos)
        << text;
    rt::close_unit(1);
    // -3 and 1 read no point lines: the next line is the end of the head.
    for (int nba : {-3, 1}) {
        EXPECT_EQ(read(range_file(nba, 0, "", "")), 100);
        EXPECT_EQ(last_message(), Head_Read_To_End);
        rt::close_unit(1);
    }
}

TEST_F(Pcr_Test, BackgdKeywords) {
    // One point for each case: a zero code that VARY sets to 1, a code of 21 that it keeps, and a
    // point at 30 that the region 25 to 35 covers.
    const std::string pts = " 10 100 0\n 20 100 21.0\n 30 100 0\n";
    EXPECT_EQ(read(range_file(3, 1, "VARY backgd\n", pts + " 25 35\n")), 100);
    EXPECT_EQ(last_message(), Head_Read_To_End);
    EXPECT_EQ(t::Pattern_Globals.code(1, 14), 1.0f);
    EXPECT_EQ(t::Pattern_Globals.code(1, 15), 21.0f);
    EXPECT_EQ(t::Pattern_Globals.code(1, 16), 0.0f); // inside the excluded region
    EXPECT_TRUE(t::Background_Refined[0]);
    rt::close_unit(1);
    // FIX after VARY wins and also clears the 21.0 given on the point's own line, although both
    // keywords come before the points in the file.
    EXPECT_EQ(read(range_file(3, 0, "VARY backgd\nFIX backgd\n", pts)), 100);
    for (int s : {14, 15, 16})
        EXPECT_EQ(t::Pattern_Globals.code(1, s), 0.0f);
    EXPECT_FALSE(t::Background_Refined[0]);
}
