// Laboratory X-ray files: UXD, CSV, UDF, JCAMP, XRDML, variable counting time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "library/diffraction_patterns/diffraction_patterns.h"
#include "library/runtime/memory_check.h"
#include "patterns_test_util.h"

namespace lp = lkrn_patterns;
using pat_test::data;
using pat_test::write_temp;

namespace {

// Reads pairs until the end or the first text that is no number. A reference file that cannot be
// opened gives an empty list, which expect_xyconv reports as a size mismatch for a pattern that
// has points.
std::vector<std::pair<float, float>> xyconv(const std::string &name) {
    std::ifstream in(pat_test::data(name + ".xyconv"));
    std::vector<std::pair<float, float>> r;
    float x = 0, y = 0;
    while (in >> x >> y)
        r.emplace_back(x, y);
    return r;
}

// Our points against xyconv's x-y pairs, one by one.
void expect_xyconv(const lp::Diffraction_Pattern &p, const std::string &name, float x_tol) {
    // ASSERT leaves only the function it stands in, so after a mismatch here the calling test
    // carries on with its next statement. The sizes are compared first, which keeps the indexes in
    // the loop valid for both lists.
    const auto ref = xyconv(name);
    ASSERT_EQ(static_cast<std::size_t>(p.npts), ref.size());
    for (std::size_t i = 0; i < ref.size(); ++i) {
        ASSERT_NEAR(p.x[i], ref[i].first, x_tol) << i;
        ASSERT_NEAR(p.y[i], ref[i].second, 0.001) << i;
    }
}

// The pattern is handed back after a failed read as well, so a test can see what the read left in
// it. The error flag is shared and speaks only for the latest call.
lp::Diffraction_Pattern read_lab_pattern(const std::string &path, const char *mode) {
    lp::Diffraction_Pattern p;
    lp::Read_Pattern(path, p, mode);
    return p;
}

// Common start of the UXD files, from 10.0 in steps of 0.02. A test body may give a start or step
// again further down; the later value then counts.
const std::string uxd_head = "_DRIVE='COUPLED'\n_2THETA=10.0\n_STEPSIZE=0.02\n";

} // namespace

TEST(Socabim, RealFileAgainstXyconv) {
    const auto p = read_lab_pattern(data("BT86_.UXD"), "SOCABIM");
    ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
    // The space is sized from the header, from the start angle up to 160 degrees: 157 / 0.015592 +
    // 1 rounds to 10070 points. The number of points actually read is a separate matter.
    const int allocated = static_cast<int>(std::lround((160.0 - 3.0) / 0.015592 + 1));
    EXPECT_EQ(static_cast<int>(p.x.size()), allocated);
    EXPECT_EQ(p.instrument_label, "  9  - SOCABIM");
    // The slots are the first wavelength, the second wavelength and the ratio of their
    // intensities, in that order.
    EXPECT_FLOAT_EQ(p.conversion[0], 1.5406f);
    EXPECT_FLOAT_EQ(p.conversion[1], 1.54439f);
    EXPECT_FLOAT_EQ(p.conversion[2], 0.5f);
    // The file's angle column has three decimals below 10 degrees and two above: the
    // computed abscissae lie within rounding (0.005) and the drift of its step.
    expect_xyconv(p, "BT86_.UXD", 0.006f);
    for (int i = 0; i < p.npts; ++i) {
        // The abscissae are computed from start and step and not taken from the angle column, so
        // they match to float precision here, while the comparison with the rounded column needs
        // the wider tolerance.
        ASSERT_FLOAT_EQ(p.x[i], 3.0f + static_cast<float>(i) * 0.015592f);
        ASSERT_EQ(p.sigma[i], p.y[i]);
    }
}

TEST(Socabim, SyntheticAgainstXyconv) {
    const auto p = read_lab_pattern(data("four_counts.uxd"), "SOCABIM");
    ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
    EXPECT_EQ(p.npts, 4);
    EXPECT_FLOAT_EQ(p.x_max, 10.06f);
    // With four points the step cannot drift as in the long file, so a much tighter tolerance on x
    // holds.
    expect_xyconv(p, "four_counts.uxd", 1e-5f);
}

TEST(Socabim, KindsStepTimesAndSeparators) {
    struct Case {
        const char *name, *body;
        // npts is the number of points read and allocated the length of the arrays; the two differ
        // when the file gives no step count.
        int npts, allocated;
        std::vector<float> y, var;
    };
    // Rates keep their value but their variance is divided by the step time: 100 over 2.0 s gives
    // 50, and -90 gives 45 from its size. In the files with an angle column the first number of
    // each line is skipped, so "1, 5, 6" yields 5 and 6. Without a step count the arrays reach to
    // 160 degrees, (160 - 20) / 0.05 + 1 = 2801, though only two points are read.
    const Case cases[] = {
        {"counts",
         "_STEPCOUNT=4\n_COUNTS\n100 120 130 90\n",
         4,
         4,
         {100, 120, 130, 90},
         {100, 120, 130, 90}},
        {"cps",
         "_STEPTIME=2.0\n_STEPCOUNT=4\n_CPS\n100 120 130 -90\n",
         4,
         4,
         {100, 120, 130, -90},
         {50, 60, 65, 45}},
        // No step time: a second.
        {"cps_no_time", "_STEPCOUNT=2\n_CPS\n100 120\n", 2, 2, {100, 120}, {100, 120}},
        {"angle_column",
         "_STEPCOUNT=3\n_2THETACOUNTS\n55.0 7\n56.0 8\n57.0 9\n",
         3,
         3,
         {7, 8, 9},
         {7, 8, 9}},
        {"tabs",
         "_STEPCOUNT=4\n_2THETACOUNTS\n1\t5\t6\n2\t7\t8\n",
         4,
         4,
         {5, 6, 7, 8},
         {5, 6, 7, 8}},
        {"semicolons", "_STEPCOUNT=2\n_COUNTS\n5;6\n", 2, 2, {5, 6}, {5, 6}},
        // More values than the step count: the arrays grow.
        {"more", "_STEPCOUNT=2\n_COUNTS\n1 2 3\n4 5\n", 5, 5, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
        // A second range: the first line that does not read ends the data, its values
        // not counted.
        {"second_range",
         "_STEPCOUNT=3\n_COUNTS\n1 2 3\n4 x 6\n_2THETA=40\n",
         3,
         3,
         {1, 2, 3},
         {1, 2, 3}},
        {"no_count", "_START=20\n_STEPSIZE=0.05\n_COUNTS\n1 2\n", 2, 2801, {1, 2}, {1, 2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = read_lab_pattern(write_temp(std::string(c.name) + ".uxd", uxd_head + c.body),
                                        "SOCABIM");
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        ASSERT_EQ(p.npts, c.npts);
        // Where the arrays are longer than the data, the entries past npts are not points, so code
        // that walks a pattern has to stop at npts.
        EXPECT_EQ(static_cast<int>(p.x.size()), c.allocated);
        for (int i = 0; i < c.npts; ++i) {
            EXPECT_EQ(p.y[i], c.y[i]);
            EXPECT_FLOAT_EQ(p.sigma[i], c.var[i]);
        }
    }
}

// A header real with a decimal comma is that number, not the digits before the comma; each
// real of the header, a sign and an exponent, a line ended by CR LF.
TEST(Socabim, HeaderDecimalComma) {
    struct Case {
        const char *head;
        float first, step, wl1, wl2, ratio;
    };
    // "2,0E-2" has to come out as 0.02 and ",5" as 0.5, with no digit before the comma. Cutting at
    // the comma would give 10 for "10,5" and a step of 0 for "0,02". Wavelengths or a ratio the
    // header does not give stay at zero.
    const Case cases[] = {
        {"_2THETA=10,5\n_STEPSIZE=0,02\n_WL1=1,5406\n_WL2=1,54439\n_WLRATIO=0,5\n", 10.5f, 0.02f,
         1.5406f, 1.54439f, 0.5f},
        {"_START=-2,25\r\n_STEPSIZE=2,0E-2\r\n_WL1= 0,70930 \r\n", -2.25f, 0.02f, 0.7093f, 0, 0},
        {"_2THETA=,5\n_STEPSIZE=0.02\n_WL1=1.5406\n_WL2=1.54439\n", 0.5f, 0.02f, 1.5406f, 1.54439f,
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.head);
        const auto p = read_lab_pattern(
            write_temp("comma.uxd", std::string(c.head) + "_STEPCOUNT=2\n_COUNTS\n5 6\n"),
            "SOCABIM");
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        EXPECT_FLOAT_EQ(p.x[0], c.first);
        // The second abscissa is the first plus one step, so this line checks the step as it was
        // read.
        EXPECT_FLOAT_EQ(p.x[1], c.first + c.step);
        EXPECT_FLOAT_EQ(p.conversion[0], c.wl1);
        EXPECT_FLOAT_EQ(p.conversion[1], c.wl2);
        EXPECT_FLOAT_EQ(p.conversion[2], c.ratio);
    }
}

TEST(Socabim, Failures) {
    // The two texts differ in one word. "mode" belongs to a header that never reaches a usable
    // data keyword, "instr" to a data section without values.
    const std::string mode = " Error on Socabim UXD Intensity file, check your mode parameter!";
    const std::string instr = " Error on Socabim UXD Intensity file, check your instr parameter!";
    struct Case {
        const char *body;
        std::string mess;
    };
    // A file that ends in its header and one with text attached to the keyword fail alike. A step
    // of zero is caught by the check on the number of points, and a data section holding only a
    // blank line is an error and not an empty pattern.
    const Case cases[] = {
        {"_STEPSIZE=0.02\n", mode},
        {"_STEPSIZE=0.02\n_COUNTS=x\n", mode},
        {"_STEPSIZE=0\n_COUNTS\n1 2\n",
         " Error in Intensity file, Number of points negative or zero!"},
        {"_STEPCOUNT=3\n_COUNTS\n\n", instr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        read_lab_pattern(write_temp("bad.uxd", std::string("_DRIVE='COUPLED'\n") + c.body),
                         "SOCABIM");
        EXPECT_TRUE(lp::ERR_Patterns);
        EXPECT_EQ(lp::ERR_Patterns_Mess, c.mess);
    }
}

// A count the memory cannot hold, from the header or the step, is refused with the count before
// a value is stored (under a budget of 1 MB, whatever the machine).
TEST(Socabim, CountsBeyondMemory) {
    // Keeps the budget found at the start and puts it back when the test ends, also when an
    // assertion leaves early. The value is global, so the small budget would otherwise refuse
    // patterns in the tests that run later.
    struct Budget {
        std::uint64_t kept = lkrn_runtime::detail::Memory_Budget_Bytes;
        ~Budget() { lkrn_runtime::detail::Memory_Budget_Bytes = kept; }
    } budget;
    // Set after the guard has been made; the other way round the guard would save the small value
    // and restore that.
    lkrn_runtime::detail::Memory_Budget_Bytes = std::uint64_t{1} << 20;
    struct Case {
        const char *body, *points;
    };
    // The first count comes straight from the header. The second follows from the step, (160 - 20)
    // / 0.0001 + 1 = 1400001, with the body's start and step replacing those of the common head.
    const Case cases[] = {
        {"_STEPCOUNT=100000\n_COUNTS\n1 2\n", "100000"},
        {"_START=20\n_STEPSIZE=0.0001\n_COUNTS\n1 2\n", "1400001"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        const auto p = read_lab_pattern(write_temp("huge.uxd", uxd_head + c.body), "SOCABIM");
        EXPECT_TRUE(lp::ERR_Patterns);
        EXPECT_EQ(lp::ERR_Patterns_Mess,
                  std::string(" Attempt to allocate Diffraction_Pattern with ") + c.points +
                      " points: more than the memory holds");
        // The refusal has to come before any storage is made, so the intensities are still empty.
        EXPECT_TRUE(p.y.empty());
    }
}

TEST(Csv, PointsTitleAndShortFiles) {
    const std::string head = "Title 1,Quartz standard\nK-Alpha1 wavelength,1.54060\n"
                             "K-Alpha2 wavelength,1.54443\nRatio K-Alpha2/K-Alpha1,0.5\n"
                             "Data angle range,10.00,10.04\nScan step size,0.02\n";
    struct Case {
        const char *name;
        std::string text;
        int npts;
    };
    // The header announces three points in each file. Missing lines, or a line whose count is not
    // a number such as "1x", end the data without an error, and the points before them are kept.
    const Case cases[] = {
        {"three",
         head + "No. of points,3\n[Scan points]\nAngle,Intensity\n10.00,100\n"
                "10.02,110\n10.04,95\n",
         3},
        {"blanks",
         head + "No. of points,3\n[Scan points]\nAngle,Intensity\n10.00 100\n"
                "10.02 110\n10.04 95\n",
         3},
        // Fewer lines than points: the points read.
        {"short", head + "No. of points,3\n[Scan points]\nAngle,Intensity\n10.00,100\n", 1},
        {"bad_line",
         head + "No. of points,3\n[Scan points]\nAngle,Intensity\n10.00,100\n"
                "10.02,1x\n",
         1},
    };
    // The variances are the counts themselves. One list serves the short files too, since they
    // hold the first of these points.
    const float var[] = {100, 110, 95};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto p = read_lab_pattern(write_temp(std::string(c.name) + ".csv", c.text), "PANALYTICAL");
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        EXPECT_EQ(p.npts, c.npts);
        EXPECT_EQ(p.title, "Quartz standard");
        EXPECT_FLOAT_EQ(p.conversion[1], 1.54443f);
        EXPECT_FLOAT_EQ(p.step, 0.02f);
        // The pattern is not marked as having a constant step, even though the header states a
        // step of 0.02 and that value is stored.
        EXPECT_FALSE(p.constant_step);
        for (int i = 0; i < c.npts; ++i) {
            EXPECT_FLOAT_EQ(p.x[i], 10.0f + 0.02f * static_cast<float>(i));
            EXPECT_EQ(p.sigma[i], var[i]);
        }
    }
    // Ending right after the marker: nothing, no error.
    auto p = read_lab_pattern(write_temp("empty.csv", head + "No. of points,3\n[Scan points]\n"),
                              "PANALYTICAL");
    // Three ways of having no points are told apart: nothing after the marker is an empty pattern
    // without error, a missing marker is an end-of-file error, and an announced count of zero is
    // refused with a message of its own.
    EXPECT_FALSE(lp::ERR_Patterns);
    EXPECT_EQ(p.npts, 0);
    read_lab_pattern(write_temp("noscan.csv", head), "PANALYTICAL");
    EXPECT_EQ(lp::ERR_Patterns_Mess, " Error reading a profile CSV-DATA file: end of file");
    read_lab_pattern(write_temp("zero.csv", head + "No. of points,0\n[Scan points]\ncap\n"),
                     "PANALYTICAL");
    EXPECT_EQ(lp::ERR_Patterns_Mess,
              " Error in (Csv)Intensity file, Number of points negative or zero!");
}

TEST(Udf, AgainstXyconvAndCounts) {
    auto p = read_lab_pattern(data("twenty.udf"), "PANALYTICAL");
    ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
    EXPECT_EQ(p.npts, 20);
    // The title is the whole line, with its key and the closing ",/", and not just the sample
    // name.
    EXPECT_EQ(p.title, "SampleIdent,Quartz standard ,/");
    EXPECT_FLOAT_EQ(p.conversion[0], 1.5406f);
    EXPECT_FLOAT_EQ(p.conversion[2], 0.5f);
    EXPECT_TRUE(p.constant_step);
    expect_xyconv(p, "twenty.udf", 1e-4f);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(p.sigma[i], p.y[i]);

    // The range asks for 10 / 0.01 + 1 = 1001 points. The loop writes 126 lines of eight, 1008
    // numbers, so the last line is only partly used and the seven left over must not become
    // points.
    std::string big = "t\nDataAngleRange,10.0000,20.0000,/\nScanStepSize,0.0100,/\nRawScan\n";
    for (int i = 0; i < 1001; i += 8)
        big += "       1,       2,       3,       4,       5,       6,       7,       8/\n";
    p = read_lab_pattern(write_temp("big.udf", big), "PANALYTICAL");
    ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
    EXPECT_EQ(p.npts, 1001);
    EXPECT_FLOAT_EQ(p.x[1000], 20.0f);

    const std::string eof = " Error reading a profile UDF-DATA file: end of file";
    // A header without a range, a single count for a scan of eleven points and a range that ends
    // below its start are reported with the same end-of-file text.
    for (const std::string &text :
         {std::string("t\nScanStepSize,0.01,/\n"),
          std::string("t\nDataAngleRange,10.0,10.1,/\nScanStepSize,0.0100,/\nRawScan\n1\n"),
          std::string("t\nDataAngleRange,10.0,9.0,/\nScanStepSize,0.0100,/\nRawScan\n")}) {
        read_lab_pattern(write_temp("bad.udf", text), "PANALYTICAL");
        EXPECT_EQ(lp::ERR_Patterns_Mess, eof) << text;
    }
}

// Lines of blanks inside the counts of a UDF file hold no counts: each was read as a record of
// zero counts, and the counts of the scan's last line were lost past its end. The points are
// those xyconv reads from the same files.
TEST(Udf, LinesOfBlanksAmongTheCountsHoldNoCounts) {
    std::ifstream in(data("twenty.udf"));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    // The insert positions below count from this line: the counts start at index 9, and twenty of
    // them at eight a line fill 9, 10 and 11.
    ASSERT_EQ(lines[8], "RawScan");
    // Copies the file and puts each given text in front of the line with that index, so {9, ...}
    // lands directly after RawScan and {11, ...} before the last counts.
    const auto with = [&](std::vector<std::pair<std::size_t, std::string>> inserts) {
        std::string t;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            for (const auto &[at, text] : inserts)
                if (at == i)
                    t += text + "\n";
            t += lines[i] + "\n";
        }
        return t;
    };
    // The last case repeats the blank line with CR LF endings, where the line is not empty but
    // holds a carriage return.
    const std::pair<const char *, std::string> cases[] = {
        {"after_rawscan.udf", with({{9, ""}})},
        {"between.udf", with({{10, ""}})},
        {"before_last.udf", with({{11, "   \t   "}})},
        {"several.udf", with({{9, ""}, {10, "        "}, {11, ""}})},
        {"crlf.udf", std::regex_replace(with({{10, ""}}), std::regex("\n"), "\r\n")},
    };
    for (const auto &[name, text] : cases) {
        SCOPED_TRACE(name);
        const auto p = read_lab_pattern(write_temp(name, text), "PANALYTICAL");
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        expect_xyconv(p, "twenty.udf", 1e-4f);
    }
    // A scan whose last line is missing is still refused, blank lines or not.
    const std::string between = with({{10, ""}});
    // Cuts the text at its last count line while the inserted blank line stays, so the blank line
    // must not stand in for the missing counts.
    read_lab_pattern(write_temp("short.udf", between.substr(0, between.rfind("     201"))),
                     "PANALYTICAL");
    EXPECT_EQ(lp::ERR_Patterns_Mess, " Error reading a profile UDF-DATA file: end of file");
}

TEST(Jcamp, BlocksLastxAndEnd) {
    // Builds a file with five values per line. LASTX is passed as a whole line so that its spacing
    // can vary, and the END line can be left out.
    auto jcp = [](int npts, const std::string &lastx, int lines, bool end) {
        std::string t = "##TITLE= quartz\n##$WAVELENGTH ALPHA1= 1.5406\n## FIRSTX= 10.0\n" + lastx +
                        "\n## DELTAX= 0.02\n## NPOINTS= " + std::to_string(npts) +
                        "\n## XYDATA= X++<Y..Y>\n";
        for (int l = 0; l < lines; ++l) {
            char buf[80];
            // The fifth value is printed as an integer without a point, 5000 on the first line and
            // 10000 on the second, to exercise the implied decimals. Read correctly, the values
            // run 1, 2, 3 and so on across lines.
            std::snprintf(buf, sizeof buf, "%9.3f %11.3f%11.3f%11.3f%11.3f%11d\n", 10.0 + 0.1 * l,
                          1.0 + 5 * l, 2.0 + 5 * l, 3.0 + 5 * l, 4.0 + 5 * l, 5000 + 5000 * l);
            t += buf;
        }
        return end ? t + "## END=\n" : t;
    };
    struct Case {
        const char *name;
        std::string text;
        int npts;
        float x_max;
    };
    // Twelve points take three lines of five, so three values are left over and must be dropped.
    // LASTX is only understood with a blank after the equals sign; without it x_max stays 0, and
    // the points are read as usual.
    const Case cases[] = {
        {"ten", jcp(10, "## LASTX= 10.18", 2, true), 10, 10.18f},
        {"twelve", jcp(12, "## LASTX= 10.22", 3, true), 12, 10.22f},
        {"lastx_no_blank", jcp(10, "## LASTX=10.18", 2, true), 10, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto p = read_lab_pattern(write_temp(std::string(c.name) + ".jcp", c.text), "PANALYTICAL");
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        EXPECT_EQ(p.npts, c.npts);
        EXPECT_EQ(p.x_max, c.x_max);
        EXPECT_EQ(p.title, "##TITLE= quartz");
        EXPECT_FLOAT_EQ(p.conversion[0], 1.5406f);
        // The array has to be exactly npts long, which shows that the surplus values of the last
        // line were not kept.
        ASSERT_EQ(static_cast<int>(p.y.size()), c.npts);
        for (int i = 0; i < c.npts; ++i) {
            // Fields without a point have three implied decimals: 5000 reads 5.0.
            EXPECT_FLOAT_EQ(p.y[i], static_cast<float>(i + 1)) << i;
            // The abscissa is the one at the start of the line plus the steps within the line.
            // Point 7 is the third on the second line: 10.1 + 2 * 0.02 = 10.14. Both i / 5 and i %
            // 5 need integer arithmetic.
            EXPECT_FLOAT_EQ(p.x[i], 10.0f + 0.1f * static_cast<float>(i / 5) +
                                        0.02f * static_cast<float>(i % 5))
                << i;
            EXPECT_EQ(p.sigma[i], p.y[i]);
        }
    }
    // All ten values are there, but without the END line the file counts as cut off.
    read_lab_pattern(write_temp("noend.jcp", jcp(10, "## LASTX= 10.18", 2, false)), "PANALYTICAL");
    EXPECT_EQ(lp::ERR_Patterns_Mess, " Error reading a profile JCP-DATA file: end of file");
    // A wavelength that is no number stops the read in the header, with a text that lacks the
    // format's name and has two blanks in its place.
    read_lab_pattern(write_temp("badwl.jcp", "t\n##$WAVELENGTH ALPHA1= x\n## END=\n"),
                     "PANALYTICAL");
    EXPECT_EQ(lp::ERR_Patterns_Mess, " Error reading a profile  file: end of file");
}

TEST(Xrdml, RealFileAgainstXyconv) {
    const auto p = read_lab_pattern(data("empyrean.xrdml"), "PANALYTICAL");
    ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
    EXPECT_EQ(p.instrument_label, " 13  - PANALYTICAL");
    // This format gives only the two ends of the scan, so the step is their distance divided by
    // the number of intervals, one fewer than the points.
    EXPECT_FLOAT_EQ(p.step, (41.75f - 30.05f) / static_cast<float>(p.npts - 1));
    EXPECT_FLOAT_EQ(p.conversion[0], 1.5405980f);
    EXPECT_FLOAT_EQ(p.conversion[1], 1.5444260f);
    // Slot 3 is the beta wavelength and slot 2 the intensity ratio, so the slots do not follow the
    // order of the lines in the file, where beta comes before the ratio.
    EXPECT_FLOAT_EQ(p.conversion[3], 1.3922500f);
    EXPECT_FLOAT_EQ(p.conversion[2], 0.5f);
    EXPECT_FLOAT_EQ(p.x[p.npts - 1], 41.75f);
    expect_xyconv(p, "empyrean.xrdml", 0.001f);
}

TEST(Xrdml, ScansSummedAndFailures) {
    const std::string wl = "<kAlpha1 unit=\"Angstrom\">1.54</kAlpha1>\n"
                           "<kAlpha2 unit=\"Angstrom\">1.544</kAlpha2>\n"
                           "<kBeta unit=\"Angstrom\">1.39</kBeta>\n"
                           "<ratioKAlpha2KAlpha1>0.5</ratioKAlpha2KAlpha1>\n";
    const std::string pos = "<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>10"
                            "</startPosition>\n<endPosition>19.9</endPosition>\n";
    std::string s1 = "\t<intensities unit=\"counts\">", s2 = s1;
    // The second scan holds twice the first, so the sum at point i is i + 2i = 3i. A reader that
    // kept just one scan would show i or 2i.
    for (int i = 0; i < 100; ++i) {
        s1 += std::to_string(i) + (i < 99 ? " " : "");
        s2 += std::to_string(2 * i) + (i < 99 ? " " : "");
    }
    s1 += "</intensities>\n";
    s2 += "</intensities>\n";
    auto p = read_lab_pattern(
        write_temp("two.xrdml", wl + pos + s1 + pos + s2 + "</xrdMeasurement>\n"), "PANALYTICAL");
    ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
    ASSERT_EQ(p.npts, 100);
    // The step follows from the ends and the count: (19.9 - 10) / 99 = 0.1.
    EXPECT_FLOAT_EQ(p.step, 0.1f);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(p.y[i], static_cast<float>(3 * i));
        // The variance of summed counts is the sum of the variances, which is again the total
        // count.
        EXPECT_EQ(p.sigma[i], p.y[i]);
    }
    const std::string head = " Error reading a profile XRDML-DATA file: ";
    struct Case {
        std::string text, mess;
    };
    // The texts break off one stage later each time, and the message names what was being looked
    // for. In the first, an empty line between the wavelength lines is enough to fail. Further
    // down, a second scan of two counts does not fit the hundred of the first, and a count with
    // decimals is refused.
    const Case cases[] = {
        {"<kAlpha1 unit=\"Angstrom\">1.54</kAlpha1>\n\n" + wl.substr(wl.find('\n') + 1) + pos + s1,
         head + "end of file while trying to read Wavelength"},
        {wl, head + "end of file while trying to read positions axis=\"2Theta\""},
        {wl + "<positions axis=\"2Theta\" unit=\"deg\">\n",
         head + "end of file while trying to read 2Theta_min"},
        {wl + "<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>1</startPosition>\n",
         head + "end of file while trying to read <endPosition>"},
        {wl + pos + "<counts unit=\"counts\">1 2 3</counts>\n",
         head + "end of file while trying to read <intensities unit=\"counts\">"},
        {wl + pos + "<intensities unit=\"counts\"> </intensities>\n", head + "npts <= 0 !!!"},
        {wl + pos + s1 + "<intensities unit=\"counts\">1 2</intensities>\n",
         head + "end of file while trying to read \"counts\""},
        {wl + pos + "<intensities unit=\"counts\">1.5 2 3</intensities>\n",
         head + "end of file while trying to read \"counts\""},
    };
    for (const auto &c : cases) {
        read_lab_pattern(write_temp("bad.xrdml", c.text), "PANALYTICAL");
        EXPECT_TRUE(lp::ERR_Patterns);
        EXPECT_EQ(lp::ERR_Patterns_Mess, c.mess);
    }
    // A scan line longer than 256,000 characters is read whole.
    std::string long_scan = "<intensities unit=\"counts\">";
    // Sixty thousand counts of six characters make a line of about 360,000 characters. The
    // different last value, 7, proves that its end was reached.
    for (int i = 0; i < 60000; ++i)
        long_scan += "12345 ";
    long_scan += "7</intensities>\n";
    p = read_lab_pattern(write_temp("long.xrdml", wl + pos + long_scan), "PANALYTICAL");
    ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
    EXPECT_EQ(p.npts, 60001);
    EXPECT_EQ(p.y[60000], 7.0f);
    // One count: step 0, no division.
    p = read_lab_pattern(
        write_temp("one.xrdml", wl + pos + "<intensities unit=\"counts\">5</intensities>\n"),
        "PANALYTICAL");
    ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
    EXPECT_EQ(p.npts, 1);
    EXPECT_EQ(p.step, 0.0f);
}

TEST(TimeVariable, NormalisedToMeanTime) {
    std::string t = "title\nl2\nl3\nl4\n10.0 0.05 12.0\n";
    std::vector<float> time(41), counts(41);
    double sum = 0;
    for (int i = 0; i < 41; ++i) {
        // The times cycle through 1, 2 and 3 s and add up to 81 s over 41 points, so the mean is
        // about 1.976 s. Unequal times are needed, since equal ones would give a factor of one and
        // hide a missing scaling.
        time[i] = i == 7 ? 2.0f : 1.0f + static_cast<float>(i % 3);
        counts[i] = i == 7 ? 300.0f : 100.0f + static_cast<float>(i);
        sum += time[i];
    }
    for (int i = 0; i < 41; ++i) {
        char buf[40];
        // A pair takes 16 columns, 6 for the time and 10 for the count, with five pairs to a line;
        // the line break after the last pair closes the partial line.
        std::snprintf(buf, sizeof buf, "%6.1f%10.0f", time[i], counts[i]);
        t += buf;
        if (i % 5 == 4 || i == 40)
            t += "\n";
    }
    auto p = read_lab_pattern(write_temp("tv.dat", t), "TIMEVARIABLE");
    ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
    ASSERT_EQ(p.npts, 41);
    EXPECT_EQ(p.title, "title");
    EXPECT_EQ(p.instrument_label, " 11  - TIMEVARIABLE");
    const float mean = static_cast<float>(sum / 41);
    EXPECT_FLOAT_EQ(p.y[7], 300.0f * mean / 2.0f);
    for (int i = 0; i < 41; ++i) {
        // Counts are brought to the mean time by the factor mean / time. The variance takes the
        // factor squared, because scaling a value by f scales its variance by f * f; using f once
        // would give the scaled count instead.
        const float f = mean / time[i];
        EXPECT_FLOAT_EQ(p.y[i], counts[i] * f);
        EXPECT_FLOAT_EQ(p.sigma[i], counts[i] * f * f); // variance of scaled counts
        EXPECT_FLOAT_EQ(p.x[i], 10.0f + 0.05f * static_cast<float>(i));
    }
    const std::string instr = " Error in  Intensity file, check your instr parameter!";
    struct Case {
        std::string text, mess;
    };
    // Here 10 to 12 in steps of 1 asks for three points. A zero counting time has its own message,
    // as it would be a division by zero; a missing range line, a step of zero and missing data
    // share the general one.
    const Case cases[] = {
        {"a\nb\nc\n", instr},
        {"a\nb\nc\nd\n10 0 12\n", instr},
        {"a\nb\nc\nd\n10 1 12\n   1.0       5   0.0       6   1.0       7\n",
         " Zero time in *.DAT"},
        {"a\nb\nc\nd\n10 1 12\n", instr},
    };
    for (const auto &c : cases) {
        read_lab_pattern(write_temp("bad_tv.dat", c.text), "TIMEVARIABLE");
        EXPECT_TRUE(lp::ERR_Patterns);
        EXPECT_EQ(lp::ERR_Patterns_Mess, c.mess);
    }
}

// Tabs where blanks are: a tab indent, a tab after a line's last count, tabs between counts
// (white space of XML too) read the converter's points; they read the first line's counts
// only, or none, or stopped.
TEST(LabFiles, TabsWhereBlanksAreReadTheConverterPoints) {
    struct Form {
        const char *name, *from, *to;
    };
    // The third pattern takes the digit on either side into its match, so in a row of one-digit
    // values only every second gap becomes a tab and the line mixes tabs with blanks. The "-" lets
    // a negative value follow the gap.
    const Form forms[] = {
        {"tab indent", "\n +", "\n\t"},
        {"tab after the values", "\n", "\t\n"},
        {"tabs between values", "([0-9]) +([-0-9])", "$1\t$2"},
    };
    struct File {
        const char *name, *mode;
        float x_tol;
    };
    const File files[] = {
        {"BT86_.UXD", "SOCABIM", 0.006f},
        {"four_counts.uxd", "SOCABIM", 1e-5f},
        {"empyrean.xrdml", "PANALYTICAL", 1e-4f},
    };
    for (const File &f : files) {
        // Binary mode keeps the line ends as they are on disk; they are then made plain newlines,
        // so that the tab put in front of a newline is not separated from the value by a carriage
        // return.
        std::ifstream in(data(f.name), std::ios::binary);
        const std::string text = std::regex_replace(
            std::string(std::istreambuf_iterator<char>(in), {}), std::regex("\r\n"), "\n");
        for (const Form &form : forms) {
            SCOPED_TRACE(std::string(f.name) + " " + form.name);
            const std::string changed = std::regex_replace(text, std::regex(form.from), form.to);
            // If the pattern matches nowhere, the text is the unchanged file that other tests
            // cover already.
            if (changed == text) // BT86_.UXD parts its columns by tabs already
                continue;
            // The temporary file keeps the original name and with it the extension, which decides
            // the format for the PANALYTICAL mode.
            const auto p = read_lab_pattern(write_temp(f.name, changed), f.mode);
            ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
            expect_xyconv(p, f.name, f.x_tol);
        }
    }
}

// Counting statistics give a count's variance as its size: a count below zero (background
// taken off) gave a negative variance, and asked for as a standard deviation, NaN. Hand values:
// the free-format quartz file (13 then -13 counts), a UXD scan of counts, and variable counting
// times of 1, 3 and 2 s (mean 2 s: factors 2, 2/3 and 1, variances |c| f^2).
TEST(CountingVariances, ANegativeCountHasTheVarianceOfItsSize) {
    struct Case {
        const char *name, *mode;
        std::string path;
        std::vector<float> y, variance;
    };
    // For the timed file, 5 counts in 1 s become 10 with variance 5 * 4 = 20, and -6 in 3 s become
    // -4 with variance 6 * 4 / 9. The step time of one second leaves the UXD variances equal to
    // the sizes of the counts.
    const Case cases[] = {
        {"free", "", data("quartz_free.dat"), {13, -13, 3, -1}, {13, 13, 3, 1}},
        {"uxd",
         "SOCABIM",
         write_temp("minus.uxd", "; scan\n_WL1=1.540600\n_STEPTIME=1.000000\n_STEPSIZE=0.020000\n"
                                 "_START=10.000000\n_STEPCOUNT=4\n_COUNTS\n"
                                 "     100    -120     130      90\n"),
         {100, -120, 130, 90},
         {100, 120, 130, 90}},
        {"time",
         "TIMEVARIABLE",
         write_temp("minus_tv.dat",
                    "a\nb\nc\nd\n10 1 12\n   1.0         5   3.0        -6   2.0         7\n"),
         {10, -4, 7},
         {20, 6 * 4.0f / 9, 7}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        lp::Diffraction_Pattern p;
        // The free-format case passes no mode at all, the way a caller without an instrument
        // would.
        if (*c.mode)
            lp::Read_Pattern(c.path, p, c.mode, nullptr, true);
        else
            lp::Read_Pattern(c.path, p, std::nullopt, nullptr, true);
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        // The listed values are only the beginning of the free-format file's check, so the pattern
        // may hold more points but not fewer, which keeps the indexes below valid.
        ASSERT_GE(p.npts, static_cast<int>(c.y.size()));
        for (std::size_t i = 0; i < c.y.size(); ++i) {
            EXPECT_FLOAT_EQ(p.y[i], c.y[i]) << i;
            // The last argument of the read asks for standard deviations, so the expected variance
            // is compared through its root; a negative variance would show up here as NaN, which
            // equals nothing.
            EXPECT_FLOAT_EQ(p.sigma[i], std::sqrt(c.variance[i])) << i;
        }
    }
}
