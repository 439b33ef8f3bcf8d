// Instrument pattern files on small files written here: the fixed-column
// counter layouts (codes 2, 3, 6, 7), UXD (9) and the PANalytical family
// chosen by extension (13: XRDML, UDF, CSV, JCP).
#include <cmath>
#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "tests/engine/data_files/powder_test_support.h"

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
using lkrn_test::Captured_Messages;
using lkrn_test::write_file;

namespace {

// Stop texts are compared whole, so the blanks at both ends are part of them.
constexpr const char *Intensity_Error = " Error on Intensity file, check your instr parameter! ";
constexpr const char *Uxd_Error =
    " Error on Socabim UXD Intensity file, check your instr parameter! ";

std::string repeat(const std::string &s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i)
        r += s;
    return r;
}

// Ten (counter, count) pairs a line, counter c and counts first, first + 1 ...
std::string pairs(int lines, int c, int first, int count_width) {
    // Each pair takes 2 + count_width columns: pairs(1, 2, 100, 6) starts " 2   100 2   101" and
    // fills 80 columns. With first = 100, point k of the file holds the count 99 + k, which the
    // tests use to find a shifted or lost record.
    std::string s;
    for (int l = 0; l < lines; ++l) {
        for (int j = 0; j < 10; ++j)
            s += rt::write_fmt("(i2,i" + rt::int_text(count_width) + ")", {c, first + 10 * l + j});
        s += "\n";
    }
    return s;
}

// One fixture under three suite names (Counters, Uxd, Panalytical). A test either calls read_text,
// or spells out prepare, write_file, pattern and read when something has to be set between those
// steps.
class Instrument : public lkrn_test::Powder_Test {
protected:
    // Status::Replace starts both files empty, so a test that loops over cases can compare the
    // whole content each time round.
    void open_summary() {
        rt::open_unit(8, "run.sum", {rt::Status::Replace, rt::Action::Write});
        rt::open_unit(2, "run.rpa", {rt::Status::Replace, rt::Action::Write});
    }
    // Runs after the tests that open neither unit as well, so close_unit has to accept a unit that
    // is not open.
    void TearDown() override {
        rt::close_unit(8);
        rt::close_unit(2);
        lkrn_test::Powder_Test::TearDown();
    }
    static std::string file_of(int unit, const std::string &name) {
        // The unit is still open here; without the flush, text held in its buffer would be missing
        // from the file.
        rt::flush_unit(unit);
        return lkrn_test::read_file(name);
    }
    // The message just before the stop.
    static std::string before_stop() {
        // The stop text itself is the last message and the explanation stands one before it. With
        // fewer than two messages size() - 2 would wrap round, so an empty string is returned and
        // the comparison fails cleanly.
        return Captured_Messages.size() < 2 ? std::string()
                                            : Captured_Messages[Captured_Messages.size() - 2];
    }
    // Reads text as pattern 1 of code instr from a.<ext>.
    std::string read_text(int instr, const std::string &text, const std::string &ext = ".dat",
                          int max_point = 70000) {
        // Each call prepares the tables anew, so max_point holds for this read alone. A capacity
        // of 20 lets a tiny file reach the " Too many points " stop.
        prepare(max_point, 1);
        write_file("a" + ext, text);
        pattern(1, instr, "a", ext);
        return read(1);
    }
};

// Layout 2: date, title, IO and run number, two lines, 40 lines of an angle
// and ten counts.
std::string psd_file(const std::string &first_angle) {
    // The first data line carries the angle and the other 39 carry 0.00. Cell k holds the count k,
    // from 1 to 400, so a misplaced cell shows by its value.
    std::string s = "12-Dec-89\nPSD title\n 3 4711\nthird line\nfourth line\n";
    for (int l = 0; l < 40; ++l) {
        s += l == 0 ? lkrn_text::fit_right(first_angle, 7) : std::string("   0.00");
        for (int j = 0; j < 10; ++j)
            s += rt::write_fmt("(i6)", {10 * l + j + 1});
        s += "\n";
    }
    return s;
}

// Layout 3 with NPTS points and the given data lines.
std::string two_axis(int npts, const std::string &data, int bank = 7) {
    std::string s = "    2\n D1A two-axis scan  19-DEC-89 PbSO4\n1 4711\n";
    // Of these twelve reals the tests look for 10.0 as the start, 0.05 as the step and 295.0 as
    // the temperature; 1.5, 0.5 and 4.0 to 8.0 come back in the data-identity line.
    s += rt::write_fmt("(f13.3,f9.3,1x,10(f8.3,1x))", {1.0f, 2.0f, 10.0f, 4.0f, 5.0f, 6.0f, 7.0f,
                                                       8.0f, 0.05f, 1.5f, 0.5f, 295.0f});
    s += "\n" + rt::write_fmt("(i4,a)", {npts, " scan title"}) + "\n" + data;
    // The bank number follows the data, so a reader that takes too few or too many data lines
    // misses it.
    return s + rt::write_fmt("(i10)", {bank}) + "\n";
}

// Layout 6: title, step, start, monitors, then the data lines.
std::string marker_scan(const std::string &step, const std::string &monitors,
                        const std::string &data) {
    // The step sits right-justified in columns 17 to 24, after 16 blanks; the start is fixed at
    // 10.000 on the next line.
    return "scan title\n" + std::string(16, ' ') + lkrn_text::fit_right(step, 8) + "\n  10.000\n" +
           monitors + "\n" + data;
}
std::string marker() {
    // The marker is a full record of ten pairs in the (i2,i6) columns of the data, each with
    // counter 1 and count -1000.
    return repeat(" 1 -1000", 10) + "\n";
}

using Counters = Instrument;
using Uxd = Instrument;
using Panalytical = Instrument;

} // namespace

TEST_F(Counters, DetectorCellsOnAFixedGrid) {
    // The angle with and without a written decimal point must give the same grid: 400 cells, 0.2
    // apart, from 10.0 to 10.0 + 399 * 0.2 = 89.8.
    for (const std::string angle : {"   5000", "  5.000"}) {
        prepare(70000, 1);
        open_summary();
        t::Rpa = 1;
        write_file("a.dat", psd_file(angle));
        pattern(1, 2, "a", ".dat");
        ASSERT_EQ(read(1), "") << angle;
        EXPECT_EQ(NPTS(), 400);
        EXPECT_FLOAT_EQ(t::Thmin[0], 10.0f);
        EXPECT_FLOAT_EQ(t::Thmax[0], 89.8f);
        EXPECT_FLOAT_EQ(t::Step[0], 0.2f);
        // The file holds 1 in cell 1 and 400 in cell 400; the read gives 2 and 399, the counts of
        // cells 2 and 399.
        EXPECT_EQ(Y(1), 2.0f); // edge cells take their neighbours' counts
        EXPECT_EQ(Y(400), 399.0f);
        EXPECT_EQ(Y(17), 17.0f);
        EXPECT_EQ(VAR(17), 17.0f);
        EXPECT_FLOAT_EQ(X(400), 89.8f);
        EXPECT_EQ(lkrn_powder_data::Bank_Number, 1);
        // The run number 4711 also stands in the place of the sample temperature, here and in the
        // data-identity line.
        EXPECT_EQ(file_of(8, "run.sum"), " -> Numor & Tsample:   4711 4711.00\n");
        EXPECT_EQ(file_of(2, "run.rpa"), "DATT     4711   1     4711.00\n");
        EXPECT_TRUE(listed("=> Date of experiment: " + lkrn_text::fit("12-Dec-89", 80)));
        EXPECT_TRUE(listed("           " + lkrn_text::fit("fourth line", 80) + "IO:     3"));
    }
    // Lines of blanks among the data lines hold no counts (each was ten zero cells, the last
    // data line left unread): every cell keeps its own count.
    std::string spaced = psd_file("5000");
    // rfind meets the last data line. The find below meets the second one, because the first
    // carries 5000 in place of 0.00; blank lines thus stand near both ends of the data.
    spaced.insert(spaced.rfind("   0.00"), "  \t \n");
    spaced.insert(spaced.find("   0.00"), "\n");
    ASSERT_EQ(read_text(2, spaced), "");
    // Cells 1 and 400 are left out, since they take their neighbours' counts.
    for (int i = 2; i <= 399; ++i)
        ASSERT_EQ(Y(i), static_cast<float>(i)) << i;
    // 39 data lines: the file ends early.
    std::string short_file = psd_file("5000");
    short_file.resize(short_file.rfind('\n', short_file.size() - 2) + 1);
    EXPECT_EQ(read_text(2, short_file), Intensity_Error);
}

TEST_F(Counters, TwoAxisScan) {
    struct Case {
        int npts, lines;
    };
    // 395 and 391 points both need 40 lines; rows past NPTS are not stored.
    for (const Case c : {Case{395, 40}, Case{391, 40}, Case{400, 40}}) {
        prepare(70000, 1);
        open_summary();
        t::Rpa = 1;
        // Point k holds 99 + k, apart from the first pair, which the next statement overwrites.
        // The replacement is exactly ten columns wide (2 for the counter, 8 for the count), so the
        // pairs behind it stay in place.
        std::string data = pairs(c.lines, 1, 100, 8);
        data.replace(0, 10, "-1     0.0"); // counter -1, count 0.0
        write_file("a.dat", two_axis(c.npts, data));
        pattern(1, 3, "a", ".dat");
        ASSERT_EQ(read(1), "") << c.npts;
        EXPECT_EQ(NPTS(), c.npts);
        // The counter of -1 and the count of 0.0 both come back as 1, which leaves a variance of 1
        // and not a zero.
        EXPECT_EQ(Y(1), 1.0f);
        EXPECT_EQ(VAR(1), 1.0f);
        EXPECT_EQ(IWW(1), 1);
        EXPECT_EQ(Y(c.npts), static_cast<float>(99 + c.npts)) << c.npts;
        // For 395 points the 40th line still holds counts for points 396 to 400; the 7.0 shows
        // that the count 495 was not written to row 396.
        EXPECT_EQ(Y(c.npts + 1), 7.0f) << c.npts; // what the column held
        EXPECT_FLOAT_EQ(t::Thmin[0], 10.0f);
        // For 395 points this is 10.0 + 0.05 * 394 = 29.7.
        EXPECT_FLOAT_EQ(t::Thmax[0], 10.0f + 0.05f * static_cast<float>(c.npts - 1));
        EXPECT_EQ(t::Sample_Temperature[0], 295.0f);
        EXPECT_EQ(lkrn_powder_data::Bank_Number, 7);
        EXPECT_TRUE(listed(" => Number of data lines:    40"));
        // The data-identity line carries bank 1 before the trailing line.
        EXPECT_EQ(file_of(2, "run.rpa"),
                  "DATT     4711   1      295.00   1.500   0.500   4.000   5.000   6.000   7.000"
                  "   8.000 scan title\n");
        EXPECT_EQ(file_of(8, "run.sum"), " => Numor & Tsample:   4711  295.00\n");
    }
    // 39 lines for 391 points: the file ends before the bank line.
    EXPECT_EQ(read_text(3, two_axis(391, pairs(39, 1, 100, 8))), Intensity_Error);
    // The 30 points named in the heading exceed the capacity of 20.
    EXPECT_EQ(read_text(3, two_axis(30, pairs(3, 1, 1, 8)), ".dat", 20), " Too many points ");
}

TEST_F(Counters, MarkerEndedScan) {
    // ratio is the expected first monitor over the second, or 1 when the second is zero. A case
    // with a stop text leaves npts and ratio unused.
    struct Case {
        std::string step, monitors, data;
        int npts;
        float ratio;
        std::string stop;
    };
    // 100 lines hold 1000 counts, 100 to 1099, each with counter 2. The line before the marker is
    // dropped, which leaves 990 points.
    const std::string full = pairs(100, 2, 100, 6);
    // The steps "0.050" and "50" must both give 0.05. The failing cases cover a file that ends too
    // early, a marker with no data line left after the drop, and a step that is zero or negative.
    const Case cases[] = {
        {"0.050", "   20000   10000", full + marker(), 990, 2.0f, ""},
        {"50", "   20000       0", full + marker(), 990, 1.0f, ""},
        // No marker: every line the step allows (36), the last one dropped.
        {"0.500", "   20000   20000", pairs(36, 2, 100, 6), 350, 1.0f, ""},
        {"0.500", "   20000   20000", pairs(35, 2, 100, 6), 0, 0, Intensity_Error},
        {"0.050", "   20000       0", marker(), 0, 0, Intensity_Error},
        {"0.050", "   20000       0", pairs(1, 2, 100, 6) + marker(), 0, 0, Intensity_Error},
        {"0.000", "   20000       0", full + marker(), 0, 0, Intensity_Error},
        {"-0.05", "   20000       0", full + marker(), 0, 0, Intensity_Error},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(read_text(6, marker_scan(c.step, c.monitors, c.data)), c.stop) << c.step;
        if (!c.stop.empty())
            continue;
        EXPECT_EQ(NPTS(), c.npts) << c.step;
        EXPECT_FLOAT_EQ(t::Step[0], 0.05f * (c.step == "0.500" ? 10.0f : 1.0f));
        EXPECT_EQ(t::Variance_Ratio[0], c.ratio) << c.step;
        // The variance is ratio * count / counter. With monitors 20000 and 10000 the first point
        // gives 2 * 100 / 2 = 100; with a ratio of 1 it gives 50.
        EXPECT_EQ(VAR(1), c.ratio * 100.0f / 2.0f) << c.step;
        // The count itself is not divided by the counter: point 990 stays 99 + 990 = 1089.
        EXPECT_EQ(Y(c.npts), static_cast<float>(99 + c.npts)) << c.step;
    }
    EXPECT_TRUE(listed("   -> Monitors:   20000.  20000."));
    // A title whose TSAMP has no number.
    EXPECT_EQ(read_text(6, "t TSAMP x\n" + marker_scan("0.05", "       1       1", full + marker())
                                               .substr(std::string("scan title\n").size())),
              Intensity_Error);
}

TEST_F(Counters, TripletsWithTheirOwnX) {
    // Five triplets a line; the sixth on a line of its own.
    const std::string triplets =
        rt::write_fmt("(5(f7.2,1x,f8.1,1x,f5.1))",
                      {10.0f, 100.0f, 10.0f, 10.05f, -20.0f, 0.0f, 10.2f, 300.0f, 2.0f, 10.3f, 5.0f,
                       1.0f, 10.4f, 7.0f, 1.0f}) +
        "\n" + rt::write_fmt("(f7.2,1x,f8.1,1x,f5.1)", {10.5f, 9.0f, 1.0f}) + "\n";
    EXPECT_EQ(read_text(7, "    6   300 title\n" + triplets), "");
    EXPECT_EQ(NPTS(), 6);
    EXPECT_EQ(t::Constant_Step[0], 0);
    // The variance is half the squared sigma: 10 * 10 / 2 = 50 for the first point, and 2 * 2 / 2
    // = 2 for the third.
    EXPECT_EQ(VAR(1), 50.0f);
    EXPECT_EQ(Y(2), -20.0f); // intensities are not bounded below
    EXPECT_EQ(VAR(2), 1.0f); // a zero variance is raised
    EXPECT_FLOAT_EQ(X(3), 10.2f);
    EXPECT_EQ(Y(6), 9.0f);
    // The step is the spacing of the first two points, 10.05 - 10.0, and not the mean spacing,
    // which is 0.5 / 5 = 0.1.
    EXPECT_NEAR(t::Step[0], 0.05f, 1e-6f);
    EXPECT_FLOAT_EQ(t::Thmax[0], 10.5f);
    EXPECT_EQ(t::Sample_Temperature[0], 300.0f);
    // The ratio is the mean of variance over intensity, here 50 / 100 for point 1 and 2 / 300 for
    // point 3. Point 2, with its zero sigma, adds nothing, although its stored variance is raised
    // to 1.
    EXPECT_NEAR(t::Variance_Ratio[0],
                (0.5f + 0.0f + 2.0f / 300.0f + 0.1f + 0.5f / 7.0f + 0.5f / 9.0f) / 6.0f, 1e-5f);
    // Eleven points need a third line.
    EXPECT_EQ(read_text(7, "   11   300 title\n" + triplets), Intensity_Error);
    // The file holds six points, yet the stop is about their number: the count in the heading is
    // checked against the capacity before the data are read.
    EXPECT_EQ(read_text(7, "   30   300 title\n" + triplets, ".dat", 20), " Too many points ");
}

TEST_F(Uxd, HeaderAndCountSections) {
    struct Case {
        std::string text;
        std::vector<float> y;
        std::string stop = "";
    };
    // Start and step come from these lines, so the expected x values below are the same for each
    // section kind, whatever angles the data lines carry.
    const std::string head = "; UXD\n_2THETA=10.0\n_STEPSIZE=0.5\n";
    // Each count makes a point of its own, so a line "10 5 1" gives two. _2THETACPS values are
    // multiplied by the step time (5 and 1 with _STEPTIME=2 become 10 and 2), _CPS values are not.
    // A count written "5,5" gives 5, and _COUNTS=2 passes over the line that follows it.
    const Case cases[] = {
        {head + "no count keyword\n", {}, Uxd_Error},
        {head + "_STEPTIME=2\n_CPS\n5\n6\n", {5, 6}},
        {head + "_STEPTIME=2\n_2THETACPS\n10 5 1\n10.5 6 2\n", {10, 2, 12, 4}},
        {head + "_2THETACPS\n10 5\n10.5 6\n", {}, Uxd_Error}, // no step time
        {head + "_2THETACOUNTS\n10.0\t5,5\t7\n10.5\t8\t9\n", {5, 7, 8, 9}},
        {head + "_COUNTS=2\n999\n5\n6\n", {5, 6}},
        {head + "_COUNTS=2\n", {}, Uxd_Error},
        {head + "_2THETACOUNTS\n10;5;6\n10.5;7\n", {5, 6, 7}},
        {head + "_COUNTS\n5,50\n6,60\n", {5, 6}},
        // A line of blanks holds no counts: the counts after it were lost.
        {head + "_COUNTS\n1 2\n3 4\n\n9 9\n", {1, 2, 3, 4, 9, 9}},
        {head + "_2THETACOUNTS\n10 5\n \t\n10.5 6\n", {5, 6}},
        {head + "_COUNTS\n1 2\n3 4\nabc\n", {1, 2, 3, 4}},
        {head + "_COUNTS\n1 2\n3 4\n", {1, 2, 3, 4}},
        {head + "_COUNTS\n5;6;7\n8;9;x\n", {5, 6, 7, 8, 9}},
        {head + "_2THETACOUNTS\n10 5\nx 6\n", {}, Intensity_Error}, // one point
        // A damaged line with counts after it: they were lost without a word.
        {head + "_2THETACOUNTS\n10 5\nx 6\n11 7\n",
         {},
         " => Error reading the data file a.uxd at line 6: counts follow a line that does not "
         "read: \"x 6\""},
        {head + "_COUNTS\nabc\n", {}, Uxd_Error},
        {head + "_COUNTS\n", {}, Uxd_Error},
        {head + "TSAMP=295.5\n_COUNTS\n1\n2\n", {}, Uxd_Error},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(read_text(9, c.text, ".uxd"), c.stop) << c.text;
        if (!c.stop.empty())
            continue;
        ASSERT_EQ(NPTS(), static_cast<int>(c.y.size())) << c.text;
        for (std::size_t i = 0; i < c.y.size(); ++i) {
            EXPECT_EQ(Y(int(i) + 1), c.y[i]) << c.text << i;
            EXPECT_EQ(VAR(int(i) + 1), c.y[i]) << c.text << i;
            EXPECT_FLOAT_EQ(X(int(i) + 1), 10.0f + 0.5f * static_cast<float>(i)) << c.text;
        }
        EXPECT_FLOAT_EQ(t::Thmax[0], 10.0f + 0.5f * static_cast<float>(c.y.size() - 1));
    }
    // Read again on its own, because before_stop() looks at the latest messages and the loop has
    // run other cases since.
    EXPECT_EQ(read_text(9, head + "_2THETACPS\n10 5\n10.5 6\n", ".uxd"), Uxd_Error);
    EXPECT_EQ(before_stop(), " => _2THETACPS data of a.uxd need a _STEPTIME line in the header");
}

TEST_F(Uxd, TemperatureSizeAndVariances) {
    // TSAMP is picked up from inside another header line, and _START serves as the first angle
    // just as _2THETA does.
    EXPECT_EQ(read_text(9, "_SAMPLE='x' TSAMP 295.5 K\n_START=2.0\n_COUNTS\n0 3 4\n", ".uxd"), "");
    EXPECT_EQ(t::Sample_Temperature[0], 295.5f);
    EXPECT_FLOAT_EQ(X(1), 2.0f);
    EXPECT_EQ(Y(1), 0.0f);
    // A zero count keeps its intensity of 0 but gets a variance of 1.
    EXPECT_EQ(VAR(1), 1.0f);
    EXPECT_TRUE(listed("    _SAMPLE='x' TSAMP 295.5 K"));
    // Whole-column raise: a zero variance past NPTS becomes 1.0.
    prepare(70000, 1);
    // The array counts from 0, so row 69999 is point 70000, far behind the two points of the file.
    // It has to be set between prepare and read, which is why read_text is not used here.
    lkrn_work_arrays::Point_Arrays.VAR(69999, 0) = 0.0f;
    write_file("b.uxd", "_COUNTS\n5 6\n");
    pattern(1, 9, "b", ".uxd");
    EXPECT_EQ(read(1), "");
    EXPECT_EQ(VAR(70000), 1.0f);
    // The step count is checked before any data.
    EXPECT_EQ(read_text(9, "_STEPCOUNT=80000\n_COUNTS\n1 2\n", ".uxd"), " Too many points ");
    EXPECT_EQ(before_stop(), " => Program can handle 70000 points, 80000 points were input");
    // So is the section itself against the column.
    EXPECT_EQ(read_text(9, "_COUNTS\n" + repeat("1 2 3 4 5\n", 5), ".uxd", 20),
              " Too many points ");
    EXPECT_EQ(read_text(9, "_COUNTS\n" + repeat("1;2;3;4;5\n", 5), ".uxd", 20),
              " Too many points ");
    // A value keyword without its number ends the run with the read error.
    EXPECT_EQ(read_text(9, "_STEPSIZE=abc\n_COUNTS\n1 2\n", ".uxd").substr(0, 35),
              " => Error reading the data file a.u");
    EXPECT_EQ(read_text(9, "_STEPSIZE=   \n_START\n_COUNTS\n1 2\n", ".uxd"),
              " => Error reading the data file a.uxd at line 2: no \"=\" after the keyword");
}

// A header real with a decimal comma is that number, not the digits before the comma.
TEST_F(Uxd, HeaderDecimalComma) {
    struct Case {
        const char *head;
        float first, step;
    };
    // The cases also cover blanks and a carriage return after the number, an exponent ("2,0E-2" is
    // 0.02) and a number that starts with its comma (",5" is 0.5).
    const Case cases[] = {
        {"_2THETA=10,5\n_STEPSIZE=0,02\n", 10.5f, 0.02f},
        {"_START= -2,25 \r\n_STEPSIZE=2,0E-2\r\n", -2.25f, 0.02f},
        {"_2THETA=,5\n_STEPSIZE=0.5\n", 0.5f, 0.5f},
    };
    for (const Case &c : cases) {
        // Both data lines give the angle 9, which must not show in x: for the first case the
        // points lie at 10.5 and 10.52.
        EXPECT_EQ(
            read_text(9, std::string(c.head) + "_STEPTIME=1,5\n_2THETACPS\n9 3\n9 6\n", ".uxd"), "")
            << c.head;
        ASSERT_EQ(NPTS(), 2) << c.head;
        EXPECT_FLOAT_EQ(X(1), c.first) << c.head;
        EXPECT_FLOAT_EQ(X(2), c.first + c.step) << c.head;
        // Counts per second over a step of 1.5 s.
        EXPECT_FLOAT_EQ(Y(2), 6.0f * 1.5f) << c.head;
    }
}

// Words are parted by blanks alone, so "1.0 2.0\t3.0" counts as two. An empty or blank line still
// gives 1, and callers cannot tell it from a single word by the count.
TEST_F(Uxd, CountWords) {
    struct Case {
        std::string line;
        int count;
    };
    for (const Case &c : {Case{"", 1}, Case{"   ", 1}, Case{"a", 1}, Case{"  a  b   c ", 3},
                          Case{"1.0 2.0\t3.0", 2}}) {
        // Starting from -1, which no case expects, shows a call that leaves n unset.
        int n = -1;
        lkrn_powder_data::Count_Words(c.line, n);
        EXPECT_EQ(n, c.count) << '"' << c.line << '"';
    }
}

namespace {

// An empty start or end leaves that position out of the file, and an empty list of scans leaves
// out the intensities; the error cases are built this way.
std::string xrdml(const std::string &start, const std::string &end,
                  const std::vector<std::string> &scans) {
    std::string s = "<?xml version=\"1.0\"?>\n<xrdMeasurements>\n<xrdMeasurement>\n"
                    "<positions axis=\"2Theta\" unit=\"deg\">\n" +
                    start + "\n" + end + "\n</positions>\n";
    // Each scan stands on one line with both its tags, unless its text brings a newline of its
    // own, as one of the error cases does.
    for (const std::string &scan : scans)
        s += "<intensities unit=\"counts\">" + scan + "</intensities>\n";
    return s + "</xrdMeasurement>\n</xrdMeasurements>\n";
}

std::string counts(int n, int first = 1) {
    std::string s;
    // Blanks go between the numbers and not after the last: counts(3, 0) gives "0 1 2".
    for (int i = 0; i < n; ++i)
        s += (i ? " " : "") + rt::int_text(first + i);
    return s;
}

// With End this spans 10 degrees, so a scan of 101 counts has a step of 10 / 100 = 0.1.
const std::string Start = "<startPosition>10.0</startPosition>";
const std::string End = "<endPosition>20.0</endPosition>";

} // namespace

TEST_F(Panalytical, XrdmlScans) {
    EXPECT_EQ(
        read_text(13, xrdml(Start, End, {counts(101, 0), counts(101), counts(101)}), ".xrdml"), "");
    EXPECT_EQ(NPTS(), 101);
    EXPECT_FLOAT_EQ(t::Step[0], 0.1f);
    EXPECT_FLOAT_EQ(X(101), 20.0f);
    // Scans of one measurement are added point by point: 0 + 1 + 1 = 2 for the first point and 100
    // + 101 + 101 = 302 for the last.
    EXPECT_EQ(Y(1), 2.0f);
    EXPECT_EQ(Y(101), 302.0f);
    // Zero counts: Y 0, VAR 1.
    EXPECT_EQ(read_text(13, xrdml(Start, End, {"0 0 5"}), ".xrdml"), "");
    EXPECT_EQ(Y(1), 0.0f);
    EXPECT_EQ(VAR(1), 1.0f);
    EXPECT_EQ(VAR(3), 5.0f);
    // One line of 300 000 characters holds the scan.
    const std::string wide = counts(50000, 100000);
    ASSERT_GT(wide.size(), 300000u);
    EXPECT_EQ(read_text(13, xrdml(Start, End, {wide}), ".xrdml"), "");
    EXPECT_EQ(NPTS(), 50000);
    EXPECT_EQ(Y(50000), 149999.0f);
    struct Case {
        std::string text, message;
    };
    const std::string e = " Error reading a profile XRDML-DATA file: ";
    // Scans of unequal length, a scan of one count or of none, and a position or scan broken over
    // two lines all end the run. An empty message marks the case that must read.
    const Case cases[] = {
        {xrdml(Start, End, {counts(100), counts(90)}), e + "error reading the intensities"},
        {xrdml(Start, End, {"7"}), e + "error reading the intensities"},
        {xrdml(Start, End, {"  "}), e + "error reading the intensities"},
        {xrdml(Start, End, {}), e + "<intensities unit=\"counts\"> string not found!"},
        {"<xrdMeasurement>\n</xrdMeasurement>\n",
         e + "end of file while trying to read Wavelength"},
        {xrdml("", End, {"1 2"}), e + "<startPosition> string not found!"},
        {xrdml(Start, "", {"1 2"}), e + "<endPosition> string not found!"},
        {xrdml("<startPosition>10.0\n</startPosition>", End, {"1 2"}),
         e + "<startPosition> string not found!"},
        {xrdml(Start, End, {"1 2\n3 4"}), e + "error reading the intensities"},
        // The scans are counted up to the end of the measurement.
        {xrdml(Start, End, {"1 2"}) + "<intensities unit=\"counts\">1 2</intensities>\n", ""},
    };
    for (const Case &c : cases) {
        const std::string stop = read_text(13, c.text, ".XRDML");
        // These failures share one stop text, so the reason has to be taken from the message
        // before it.
        EXPECT_EQ(stop, c.message.empty() ? "" : " Program interrupted") << c.text;
        if (!c.message.empty()) {
            EXPECT_EQ(before_stop(), c.message) << c.text;
        }
    }
    EXPECT_EQ(read_text(13, xrdml(Start, End, {counts(30)}), ".xrdml", 20), " Too many points ");
}

namespace {

// UDF records: eight 8-column fields with a separator column.
std::string udf_records(int n) {
    // Point i holds the count i. The last field is tested first, so it ends in "/" even when it
    // fills a record: 16 points give two full records, the second closed by "/" and not by a
    // comma.
    std::string s;
    for (int i = 1; i <= n; ++i)
        s += rt::write_fmt("(i8)", {i}) + (i == n ? "/\n" : i % 8 == 0 ? ",\n" : ",");
    return s;
}

std::string udf(const std::string &range, const std::string &step, const std::string &data) {
    return "SampleIdent,Sample A ,/\nLabdaAlpha1,          1.54056,/\nRatioAlpha21,0.5,/\n"
           "DataAngleRange," +
           range + ",/\nScanStepSize," + step + ",/\nRawScan\n" + data;
}

} // namespace

TEST_F(Panalytical, UdfRecords) {
    // No point count is written in this file; it follows from range and step: (99.99 - 5.01) /
    // 0.02 + 1 = 4750.
    EXPECT_EQ(read_text(13, udf("5.0100,99.9900", "0.02", udf_records(4750)), ".udf"), "");
    EXPECT_EQ(NPTS(), 4750);
    EXPECT_EQ(Y(4750), 4750.0f);
    EXPECT_FLOAT_EQ(X(4750), 5.01f + 4749.0f * 0.02f);
    EXPECT_TRUE(listed(" -> K-Alpha1 wavelength:    1.54056"));
    EXPECT_TRUE(listed(" -> Sample Identification: Sample A ,/"));
    EXPECT_TRUE(listed(" -> Data angle range:    5.01000  99.99000"));
    EXPECT_TRUE(listed(" -> Scan step size:   0.020000"));
    EXPECT_TRUE(listed(" -> No. of points:  4750"));
    EXPECT_EQ(t::Constant_Step[0], 1);
    // 20 points: two records of eight and one of four.
    EXPECT_EQ(read_text(13, udf("10,11.9", "0.1", udf_records(20)), ".UDF"), "");
    EXPECT_EQ(NPTS(), 20);
    EXPECT_EQ(Y(20), 20.0f);
    // The fields missing from the short last record store nothing, so row 21 keeps the 7.0 it held
    // before the read.
    EXPECT_EQ(Y(21), 7.0f);
    // A record that does not read names its line; so does a missing one.
    std::string bad = udf_records(20);
    // The first field and its comma take nine columns, so offset 9 is the second field; eight
    // characters replace eight and the record keeps its shape.
    bad.replace(9, 8, "     abc");
    EXPECT_EQ(read_text(13, udf("10,11.9", "0.1", bad), ".udf").substr(0, 48),
              " => Error reading the data file a.udf at line 7:");
    EXPECT_EQ(read_text(13, udf("10,11.9", "0.1", udf_records(16)), ".udf").substr(0, 48),
              " => Error reading the data file a.udf at line 9:");
    EXPECT_EQ(read_text(13, "SampleIdent,x,/\n", ".udf"), " Program interrupted");
    EXPECT_EQ(before_stop(), " Error reading a profile UDF-DATA file: end of file!");
    // A range of 0 to 10 in steps of 0.1 means 101 points, over the capacity of 20.
    EXPECT_EQ(read_text(13, udf("0,10", "0.1", udf_records(20)), ".udf", 20), " Too many points ");
}

namespace {

// npts is the count the header declares and need not match the number of lines in data; the
// short-file and capacity cases depend on that.
std::string csv(int npts, const std::string &data) {
    return "[Measurement conditions:]\nTitle 1,quartz\nK-Alpha1 wavelength,1.5406\n"
           "Data angle range,10.0,12.0\nScan step size,0.5\nNo. of points," +
           rt::int_text(npts) + "\n[Scan points]\nAngle,Intensity\n" + data;
}

} // namespace

TEST_F(Panalytical, CsvPoints) {
    struct Case {
        std::string data;
        int npts;
    };
    // Five points are declared in each case, and a blank may part angle and count as well as a
    // comma. Reading ends without an error at a line that does not read or at the end of the file,
    // and NPTS becomes the number of points read so far.
    const Case cases[] = {
        {"10.0,5\n10.5   6\n11.0,7\n11.5,8\n12.0,9\n", 5},
        {"10.0,5\n10.5,6\nangle,count\n11.5,8\n12.0,9\n", 2},   // the failed point not counted
        {"10.0,5\n10.5,6\n11.0,7\n", 3},                        // the file ends early
        {"10.0,5\n10.5,6\n\n11.0,7\n \t\n11.5,8\n12.0,9\n", 5}, // lines of blanks passed over
    };
    for (const Case &c : cases) {
        EXPECT_EQ(read_text(13, csv(5, c.data), ".csv"), "") << c.data;
        EXPECT_EQ(NPTS(), c.npts) << c.data;
        EXPECT_EQ(t::Constant_Step[0], 0);
        EXPECT_FLOAT_EQ(X(2), 10.5f);
        EXPECT_EQ(Y(2), 6.0f);
        EXPECT_EQ(VAR(2), 6.0f);
    }
    EXPECT_TRUE(listed(" -> Title of data file: ,quartz")); // from column 8
    EXPECT_TRUE(listed(" -> Data angle range:   10.00000  12.00000"));
    EXPECT_EQ(read_text(13, "Title 1,x\n", ".CSV"), " Program interrupted");
    EXPECT_EQ(before_stop(), " Error reading a profile CSV-DATA file: end of file!");
    // There are no data lines at all here, so the declared 30 points alone cause the stop.
    EXPECT_EQ(read_text(13, csv(30, ""), ".Csv", 20), " Too many points ");
    // A range with one number where two are needed is a read error, not an end of file.
    EXPECT_EQ(read_text(13, "Data angle range,10.0\n[Scan points]\n", ".CSv").substr(0, 31),
              " => Error reading the data file");
}

namespace {

std::string jcp(int npts, int records, const std::string &lastx = "## LASTX= 12", bool end = true) {
    std::string s = "## TITLE= quartz\n##$WAVELENGTH ALPHA1= 1.5406\n## FIRSTX= 10.000\n" + lastx +
                    "\n## DELTAX= 0.02\n## NPOINTS= " + rt::int_text(npts) +
                    "\n## XYDATA= X++<Y..Y>\n";
    for (int k = 0; k < records; ++k) {
        // A record starts with its x in thousandths: 10000 is 10.000, and five points of 0.02 move
        // the next record on by 100.
        s += rt::write_fmt("(i9,1x)", {10000 + 100 * k});
        for (int j = 1; j <= 5; ++j)
            s += rt::write_fmt("(i11)", {1000 * (5 * k + j)}); // three implied decimals
        s += "\n";
    }
    return s + (end ? "## END=\n" : "");
}

} // namespace

TEST_F(Panalytical, JcpRecords) {
    struct Case {
        int npts, records;
    };
    // 100 points fill 20 records exactly; 101 need a 21st, of which one value is used.
    for (const Case c : {Case{100, 20}, Case{101, 21}}) {
        // A value the file does not hold, so that the 12.0 checked below must have come from the
        // LASTX line.
        t::Thmax[0] = 3.0f;
        EXPECT_EQ(read_text(13, jcp(c.npts, c.records), ".jcp"), "") << c.npts;
        EXPECT_EQ(NPTS(), c.npts);
        EXPECT_EQ(Y(c.npts), static_cast<float>(c.npts));
        EXPECT_NEAR(X(c.npts), 10.0f + 0.02f * static_cast<float>(c.npts - 1), 1e-4f);
        EXPECT_EQ(t::Constant_Step[0], 0);
        EXPECT_FLOAT_EQ(t::Thmax[0], 12.0f);
    }
    EXPECT_EQ(Y(102), 7.0f); // the rest of the last record is not stored
    EXPECT_TRUE(listed(" -> K-Alpha1 wavelength:    1.54060"));
    EXPECT_TRUE(listed(" -> Final   angle:   12.00000"));
    // "## LASTX=" followed by the number is no key.
    prepare(70000, 1);
    // Set after prepare and before read, so that a 3.0 left at the end means the LASTX line was
    // passed over.
    t::Thmax[0] = 3.0f;
    write_file("a.JCP", jcp(10, 2, "## LASTX=12"));
    pattern(1, 13, "a", ".JCP");
    EXPECT_EQ(read(1), "");
    EXPECT_EQ(t::Thmax[0], 3.0f);
    // The point values are all there, but without the END line the run still stops.
    EXPECT_EQ(read_text(13, jcp(10, 2, "## LASTX= 12", false), ".Jcp"), " Program interrupted");
    EXPECT_EQ(before_stop(), " Error reading a profile JCP-DATA file: end of file!");
    std::string bad = jcp(10, 2);
    bad.replace(bad.find("     2000"), 9, "      abc");
    EXPECT_EQ(read_text(13, bad, ".JCp").substr(0, 48),
              " => Error reading the data file a.JCp at line 8:");
    EXPECT_EQ(read_text(13, jcp(30, 6), ".jcp", 20), " Too many points ");
    // A point count with no data block after it holds no points (it once ran past the arrays).
    std::string no_data = jcp(30, 0);
    // Removes the XYDATA line and leaves the END line. The declared 30 points exceed the capacity
    // of 20, yet the expected stop is the intensity error: with no data block the count is not
    // what ends the run.
    no_data.erase(no_data.find("## XYDATA"), std::string("## XYDATA= X++<Y..Y>\n").size());
    EXPECT_EQ(read_text(13, no_data, ".jcp", 20),
              " Error on Intensity file, check your instr parameter! ");
}

// The file holds one empty line, so each reader fails at once with a message that names its own
// format, and that message shows which reader the extension chose.
TEST_F(Panalytical, ExtensionChoosesTheReader) {
    struct Case {
        std::vector<std::string> spellings;
        std::string message;
    };
    // The accepted spellings form a fixed list and not a comparison that ignores case: ".CSv" is
    // in it, while ".cSV" is refused below.
    const Case cases[] = {
        {{".csv", ".CSV", ".Csv", ".CSv"}, " Error reading a profile CSV-DATA file: end of file!"},
        {{".udf", ".UDF", ".Udf", ".UDf"}, " Error reading a profile UDF-DATA file: end of file!"},
        {{".jcp", ".JCP", ".Jcp", ".JCp"}, " Error reading a profile JCP-DATA file: end of file!"},
        {{".XRDML", ".xrdml", ".Xrdml", ".XRdml", ".XRDml", ".XRDMl", ".xrdML"},
         " Error reading a profile XRDML-DATA file: end of file while trying to read Wavelength"},
    };
    for (const Case &c : cases)
        for (const std::string &ext : c.spellings) {
            EXPECT_EQ(read_text(13, "\n", ext), " Program interrupted") << ext;
            EXPECT_EQ(before_stop(), c.message) << ext;
            EXPECT_TRUE(listed("      Extension:  " + ext)) << ext;
        }
    // An unlisted spelling reaches no reader, so it ends in the general intensity error, with the
    // extension and file name in the message before it.
    for (const std::string ext : {".XrdMl", ".XML", ".cSV"}) {
        EXPECT_EQ(read_text(13, "\n", ext), Intensity_Error) << ext;
        EXPECT_EQ(before_stop(), " => The extension \"" + ext + "\" of a" + ext +
                                     " names no PANalytical format (INSTR = 13)");
        EXPECT_TRUE(listed("      Data from PANalytical formats"));
    }
}
