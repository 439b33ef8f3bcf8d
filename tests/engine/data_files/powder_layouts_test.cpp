// The pattern driver and the built-in layouts on small files written here.
#include <cmath>
#include <initializer_list>

#include "library/runtime/fixed_text.h"
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/data_files/powder_test_support.h"

namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;
using lkrn_test::Captured_Messages;
using lkrn_test::write_file;

namespace {

constexpr const char *Layout_Intensity_Error =
    " Error on Intensity file, check your instr parameter! ";

std::string values(int n, float first = 1.0f, float inc = 1.0f) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += lkrn_runtime::write_fmt("(f8.1)", {first + inc * static_cast<float>(i)});
        if (i % 10 == 9)
            s += "\n";
    }
    return n % 10 == 0 ? s : s + "\n";
}

// Layout 11 pairs (time, count), the counts 10, 20, 30 ...
std::string times(std::initializer_list<float> ts) {
    std::string s;
    float c = 10.0f;
    for (float t : ts) {
        s += lkrn_runtime::write_fmt("(f6.1,f10.1)", {t, c});
        c += 10.0f;
    }
    return s + "\n";
}

using Layouts = lkrn_test::Powder_Test;

} // namespace

TEST_F(Layouts, FreeFormatHeaderWithTemperature) {
    write_file("a.dat", "! comment\n# comment\nPbSO4 title line\n10.0 0.05 100.0 TSAMP 295.5\n" +
                            values(1801));
    pattern(1, 0, "a", "");
    EXPECT_EQ(read(1), "");
    EXPECT_EQ(NPTS(), 1801);
    EXPECT_EQ(t::Sample_Temperature[0], 295.5f);
    EXPECT_EQ(g::Data_File_Extension[0], ".dat");
    EXPECT_FLOAT_EQ(X(1802), 100.05f);
    EXPECT_FLOAT_EQ(Y(1801), 1801.0f);
    EXPECT_EQ(VAR(17), 17.0f);
    EXPECT_EQ(t::Constant_Step[0], 1);
    for (int i = 1; i <= 70001; ++i)
        ASSERT_EQ(YC(i), 0.0f) << i;
    EXPECT_EQ(t::Ymax_Observed[0], 1801.0f);
    EXPECT_FALSE(lkrn_powder_data::Data_File_Open);
    EXPECT_TRUE(listed(" => Reading Intensity data  =>>"));
}

TEST_F(Layouts, DataIdentityLine) {
    for (int rpa : {0, 1}) {
        prepare(70000, 1);
        t::Rpa = rpa;
        t::Numor[0] = 1234;
        lkrn_runtime::open_unit(2, "run.rpa",
                                {lkrn_runtime::Status::Replace, lkrn_runtime::Action::Write});
        write_file("a.dat", "10 1 12 TSAMP 4.5\n1 2 3\n");
        pattern(1, 0, "a", "");
        EXPECT_EQ(read(1), "");
        lkrn_runtime::close_unit(2);
        EXPECT_EQ(lkrn_test::read_file("run.rpa"), rpa ? "DATT     1234   0        4.50\n" : "");
    }
}

TEST_F(Layouts, FreeFormatHeaders) {
    struct Case {
        std::string header;
        int npts;
        float thmax, temp;
        int bank;
    };
    const Case cases[] = {
        {"10.0 0.05 100.0 TSAMP=295.5\n", 1801, 100.0f, 0.0f, 0},
        {lkrn_text::fit("BANK    3     2000", 46) + "1000.0     2.0\n", 2000, 4998.0f, 4.0f, 3},
    };
    for (const Case &c : cases) {
        prepare(70000, 1);
        t::Sample_Temperature[0] = 4.0f;
        write_file("a.dat", c.header + values(c.npts));
        pattern(1, 0, "a", ".dat");
        EXPECT_EQ(read(1), "") << c.header;
        EXPECT_EQ(NPTS(), c.npts) << c.header;
        EXPECT_FLOAT_EQ(t::Thmax[0], c.thmax) << c.header;
        EXPECT_EQ(t::Sample_Temperature[0], c.temp) << c.header;
        EXPECT_EQ(lkrn_powder_data::Bank_Number, c.bank) << c.header;
    }
}

TEST_F(Layouts, HeaderFaultsEndTheRun) {
    struct Case {
        int instr;
        std::string text, stop;
    };
    const std::string eight(8 * 6, ' ');
    const Case cases[] = {
        {0, "! only comments\n", " End of file *.DAT "},
        {0, "a\nb\nc\nd\ne\nf\ng\nh\n10 1 20\n", Layout_Intensity_Error},
        {0, "10.0 0.0 100.0\n1 2 3\n", Layout_Intensity_Error},  // zero step
        {0, "100.0 0.05 10.0\n1 2 3\n", Layout_Intensity_Error}, // reversed range
        {0, "10.0 5.0 10.0\n1\n", Layout_Intensity_Error},       // one point
        {15, "10 1 20\n", " Invalid INSTR parameter "},
        {2, "10 1 20\n", Layout_Intensity_Error}, // the file ends in the header
        {8, "t\nt\n10 1 28\n", Layout_Intensity_Error},
        {8, "t TSAMP x\nt\n10 1 29\n", Layout_Intensity_Error},
        {8, "t\nt\n10 1 29\n" + values(20) + values(10),
         Layout_Intensity_Error}, // sigmas end early
        {11, "t\nt\nt\nt\n10 1 12\n" + times({1, 0, 3}), " Zero time in *.DAT "},
    };
    for (const Case &c : cases) {
        prepare(70000, 1);
        write_file("a.dat", c.text);
        pattern(1, c.instr, "a", "");
        EXPECT_EQ(read(1), c.stop) << c.text;
    }
}

TEST_F(Layouts, TooManyPoints) {
    prepare(70000, 1);
    write_file("a.dat", "0 1 79999\n");
    pattern(1, 0, "a", "");
    EXPECT_EQ(read(1), " Too many points ");
    ASSERT_GE(Captured_Messages.size(), 2u);
    EXPECT_EQ(Captured_Messages[Captured_Messages.size() - 2],
              " => Program can handle 70000 points, 80000 points were input");
    const auto l = listing_lines();
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l[l.size() - 2], " => Program can handle 70000 points, ");
    EXPECT_EQ(l.back(), "                      80000 points were input");
    // The same report for counts of the other layouts.
    for (int instr : {1, 10}) {
        prepare(20, 1);
        write_file(
            "a.dat", instr == 1 ? "1 1 30\n" : "xy\n\n\n\n\n\n" + [] {
                std::string s;
                for (int i = 1; i <= 25; ++i)
                    s += lkrn_runtime::int_text(i) + " 10 3\n";
                return s;
            }());
        pattern(1, instr, "a", "");
        EXPECT_EQ(read(1), " Too many points ") << instr;
        EXPECT_EQ(Captured_Messages[Captured_Messages.size() - 2],
                  std::string(" => Program can handle 20 points, ") + (instr == 1 ? "30" : "25") +
                      " points were input")
            << instr;
    }
}

TEST_F(Layouts, ThinningKeepsEveryThirdPoint) {
    t::Ste[0] = 3;
    write_file("a.dat", "0.0 0.1 99.9\n" + values(1000));
    pattern(1, 0, "a", "");
    EXPECT_EQ(read(1), "");
    EXPECT_EQ(NPTS(), 333);
    EXPECT_FLOAT_EQ(t::Step[0], 0.3f);
    EXPECT_EQ(Y(2), 4.0f);
    EXPECT_EQ(Y(333), 997.0f);
    EXPECT_FLOAT_EQ(X(333), 99.6f);
    EXPECT_FLOAT_EQ(t::Thmax[0], 99.6f);
    // Ymax sees the rows beyond NPTS too.
    EXPECT_EQ(t::Ymax_Observed[0], 1000.0f);
}

TEST_F(Layouts, CountersAndVariableTime) {
    write_file("a.dat", "10.0 1.0 12.0\n 4  400. 0   0.0 2   8.0\n");
    pattern(1, 1, "a", "");
    EXPECT_EQ(read(1), "");
    EXPECT_EQ(VAR(1), 100.0f);
    EXPECT_EQ(IWW(2), 1);
    EXPECT_EQ(Y(2), 1.0f);
    EXPECT_EQ(VAR(2), 1.0f);
    EXPECT_EQ(VAR(3), 4.0f);

    prepare(70000, 1);
    write_file("b.dat", "t\nt\nt\nt\n10.0 1.0 12.0\n" + times({1, 2, 3}));
    pattern(1, 11, "b", "");
    EXPECT_EQ(read(1), "");
    // Counts 10, 20, 30 of times 1, 2, 3 scaled to the mean time 2: the variance of a count C
    // scaled by f = 2 / t is C f^2.
    const float var[] = {40.0f, 20.0f, 30.0f * (2.0f / 3.0f) * (2.0f / 3.0f)};
    for (int i = 1; i <= 3; ++i) {
        EXPECT_FLOAT_EQ(Y(i), 20.0f);
        EXPECT_FLOAT_EQ(VAR(i), var[i - 1]);
        EXPECT_EQ(lkrn_work_arrays::Point_Arrays.BK(std::size_t(i - 1), 0), 0.0f);
    }
    EXPECT_TRUE(listed(" => Variable time data collection, Normalizing Time:     2.0000"));
}

// Lines of blanks among the records of the counter and variable-time layouts hold no values:
// read as records they gave ten counts of none (raised to 1) or five zero times (which stop
// the run), the values after them moved on by a record.
TEST_F(Layouts, CounterAndTimeRecordsSkipLinesOfBlanks) {
    std::string pairs, timed;
    for (int i = 0; i < 25; ++i) {
        pairs += lkrn_runtime::write_fmt("(i2,f6.0)", {1, 100.0f + static_cast<float>(i)});
        timed += lkrn_runtime::write_fmt("(f6.1,f10.1)", {2.0f, 100.0f + static_cast<float>(i)});
        if (i % 10 == 9)
            pairs += "\n\n";
        if (i % 5 == 4)
            timed += "\n  \t \n";
    }
    const std::pair<int, std::string> files[] = {
        {1, "10.0 1.0 34.0\n\n" + pairs + "\n"},
        {11, "t\nt\nt\nt\n10.0 1.0 34.0\n" + timed},
    };
    for (const auto &[layout, text] : files) {
        SCOPED_TRACE(layout);
        prepare(70000, 1);
        write_file("a.dat", text);
        pattern(1, layout, "a", "");
        ASSERT_EQ(read(1), "");
        ASSERT_EQ(NPTS(), 25);
        for (int i = 1; i <= 25; ++i)
            ASSERT_EQ(Y(i), 99.0f + static_cast<float>(i)) << i;
    }
}

TEST_F(Layouts, HeadingAndSigmas) {
    // Layout 5, monitors and no sigmas: VAR = 2 Y.
    write_file("a.dat", "h1\nh2\nh3\n! c\n3 300 290 0 100000 50000\n10 1 12\n5 0 7\n");
    pattern(1, 5, "a", "");
    EXPECT_EQ(read(1), "");
    EXPECT_EQ(VAR(1), 10.0f);
    EXPECT_EQ(VAR(2), 1.0f); // a zero count is not a zero variance
    EXPECT_EQ(t::Variance_Ratio[0], 2.0f);
    EXPECT_EQ(t::Sample_Temperature[0], 300.0f);
    EXPECT_TRUE(listed("   -> Standard deviations of Yi assumed SQRT(Yi*Cnorm/Monitor) "));
    // Layout 8 with sigmas squared, one zero sigma raised.
    prepare(70000, 1);
    write_file("b.dat", "t TSAMP 10\nt\n10 1 29\n" + values(20) + values(20, 0.0f, 2.0f));
    pattern(1, 8, "b", "");
    EXPECT_EQ(read(1), "");
    EXPECT_EQ(NPTS(), 20);
    EXPECT_EQ(VAR(1), 1.0f);
    EXPECT_EQ(VAR(3), 16.0f);
    EXPECT_EQ(t::Sample_Temperature[0], 10.0f);
}

TEST_F(Layouts, XySigmaInterpolatedOntoTheGrid) {
    std::string text = "XYDATA\nTEMP 300.0\nINTER 1.0 1.0 1 0.02\nc\nc\nc\n";
    for (int i = 0; i <= 80; ++i)
        text += lkrn_runtime::write_fmt("(f8.2,f10.2,f8.2)",
                                        {10.0f + static_cast<float>(i), 100.0f + i, 10.0f}) +
                "\n";
    write_file("a.dat", text);
    pattern(1, 10, "a", "");
    EXPECT_EQ(read(1), "");
    EXPECT_EQ(NPTS(), 4001);
    EXPECT_EQ(t::Constant_Step[0], 1);
    EXPECT_EQ(t::Sample_Temperature[0], 300.0f);
    EXPECT_EQ(t::Numor[0], 1);
    EXPECT_FLOAT_EQ(t::Step[0], 0.02f);
    EXPECT_NEAR(Y(51), 101.0f, 1e-3f); // x = 11.0 on the line y = x + 90
    EXPECT_NEAR(Y(26), 100.5f, 1e-3f);
    EXPECT_NEAR(VAR(26), 100.0f, 1e-3f);
    EXPECT_NEAR(X(26), 10.5f, 1e-4f); // x rewritten on the grid
    EXPECT_NEAR(X(4001), 90.0f, 1e-3f);
    EXPECT_NEAR(X(4002), 90.02f, 1e-3f);
    EXPECT_EQ(YC(4001), 0.0f);
    EXPECT_TRUE(listed(" -> Internal interpolation for constant STEP =  0.02000"));
}

TEST_F(Layouts, XySigmaWithoutHeading) {
    write_file("a.dat",
               "c1\nc2 TSAMP 12.5\nc3\nc4\n10 5 1 4\nc6\n! skipped\n0 7 0\n 10.0 -5 2\n 0 0 "
               "0\n11.0 20 0\n13 30 0\n");
    pattern(1, 10, "a", "");
    EXPECT_EQ(read(1), "");
    EXPECT_EQ(NPTS(), 4);
    EXPECT_EQ(t::Sample_Temperature[0], 12.5f);
    EXPECT_EQ(X(1), 0.0f);  // x = 0 with an intensity is kept
    EXPECT_EQ(Y(2), -5.0f); // below zero with its own sigma: kept, and its variance
    EXPECT_EQ(VAR(2), 4.0f);
    EXPECT_EQ(X(3), 11.0f);  // the 0 0 0 line is skipped
    EXPECT_EQ(VAR(3), 1.0f); // a zero sigma
    EXPECT_FLOAT_EQ(t::Step[0], 13.0f / 3.0f);
    EXPECT_TRUE(listed(" -> COMMENT: c6"));
    // Every line rejected: no pattern.
    prepare(70000, 1);
    write_file("b.dat", "c\nc\nc\nc\nc\nc\n0 0 0\n0 0 0\n");
    pattern(1, 10, "b", "");
    EXPECT_EQ(read(1), Layout_Intensity_Error);
}

TEST_F(Layouts, TimeOfFlightScanAndBlocks) {
    // Layout 4: a zero intensity takes the one before, a zero sigma gives 1.
    std::string ys =
        "      10      20      30      40       0      60      70      80      90     100\n";
    std::string ss =
        "     10.     20.     30.     40.      0.     60.     70.     80.     90.     10\n";
    write_file("a.dat", "! c\n1000 10 1090\n" + ys + ss + ys + ss); // NPTS/10 + 1 pairs
    pattern(1, 4, "a", "");
    EXPECT_EQ(read(1), "");
    EXPECT_EQ(NPTS(), 10);
    EXPECT_EQ(Y(5), 40.0f);
    EXPECT_EQ(VAR(5), 1.0f);
    EXPECT_EQ(VAR(4), 1600.0f);
    EXPECT_FLOAT_EQ(VAR(10), 1.0f); // 10 read with one implied decimal
    // Layout -4 "FEB86": two blocks of 11 points, the second starting at the
    // end of the first.
    prepare(70000, 1);
    auto block = [](float start, float end) {
        return lkrn_runtime::write_fmt("(6f8.1)", {start, 1.0f, end, 10.0f, 0.0f, 0.0f}) + "\n";
    };
    auto line = [](float c, float m) {
        return std::string(24, ' ') + lkrn_runtime::write_fmt("(f7.0,1x,f7.0)", {c, m}) + "\n";
    };
    std::string text = "FEB86 title\n       2  5000.0\n" + block(100.0f, 110.0f);
    for (int i = 0; i < 11; ++i)
        text += line(1000.0f, 5000.0f);
    text += block(110.0f, 120.0f);
    for (int i = 0; i < 11 + 10; ++i)
        text += line(1000.0f, 5000.0f);
    write_file("b.dat", text);
    pattern(1, -4, "b", "");
    EXPECT_EQ(read(1), "");
    EXPECT_EQ(NPTS(), 21);
    const float f = 1.0f - 100.0f * 2.4621e-6f;
    EXPECT_FLOAT_EQ(Y(1), 100.0f / f);
    EXPECT_FLOAT_EQ(VAR(1), 1000.0f / ((10.0f * f) * (10.0f * f)));
    EXPECT_FLOAT_EQ(X(21), 120.0f);
    EXPECT_EQ(t::Constant_Step[0], 1);
    // A zero net monitor is refused.
    prepare(70000, 1);
    text = "FEB86 title\n       1  5000.0\n" +
           lkrn_runtime::write_fmt("(6f8.1)", {100.0f, 1.0f, 101.0f, 10.0f, 5000.0f, 0.0f}) + "\n" +
           line(1000.0f, 5000.0f) + line(1000.0f, 5000.0f);
    write_file("c.dat", text);
    pattern(1, -4, "c", "");
    EXPECT_EQ(read(1), Layout_Intensity_Error);
}

TEST_F(Layouts, MultiBankFileServesThreePatterns) {
    prepare(70000, 3);
    std::string text = "Title T= 10.5 K\nfac_y 2.0\nBANK 1\n";
    for (int b = 1; b <= 3; ++b) {
        for (int i = 0; i < 4; ++i)
            text += lkrn_runtime::write_fmt("(3f10.2)", {1000.0f * b + 10.0f * i, 5.0f * b, 1.0f}) +
                    "\n";
        text += b < 3 ? "BANK " + lkrn_runtime::int_text(b + 1) + "\n" : "0 0 0\n";
    }
    write_file("m.dat", text);
    for (int p = 1; p <= 3; ++p)
        pattern(p, p == 2 ? -14 : 14, "m", ".dat");
    for (int p = 1; p <= 3; ++p) {
        EXPECT_EQ(read(p), "") << p;
        EXPECT_EQ(NPTS(p), 4) << p;
        EXPECT_EQ(X(1, p), 1000.0f * p) << p;
        EXPECT_EQ(Y(2, p), 10.0f * p) << p; // y factor 2
        EXPECT_EQ(VAR(2, p), 4.0f) << p;
    }
    EXPECT_EQ(lkrn_test::Open_Count, 1);
    EXPECT_FALSE(lkrn_powder_data::Data_File_Open);
    EXPECT_EQ(t::Sample_Temperature[0], 10.5f);
    EXPECT_TRUE(listed(" -> Temperature read in Kelvin:   10.50"));
    // RALF binning: divided by the x spacing, the last point dropped.
    prepare(70000, 1);
    write_file("r.dat", "Title\nBANK 1 RALF\n1000 1 0.1\n1010 2 0.1\n1030 3 0.1\n");
    pattern(1, 14, "r", ".dat");
    EXPECT_EQ(read(1), "");
    EXPECT_EQ(NPTS(), 2);
    EXPECT_FLOAT_EQ(Y(1), 100.0f);
    EXPECT_FLOAT_EQ(VAR(1), 100.0f);
    EXPECT_FLOAT_EQ(Y(2), 100.0f);
    EXPECT_TRUE(lkrn_powder_data::Ralf_Binning);
    // Too few points for RALF.
    prepare(70000, 1);
    lkrn_powder_data::Ralf_Binning = true;
    write_file("s.dat", "Title\nBANK 1\n1000 1 0.1\n1010 2 0.1\n");
    pattern(1, 14, "s", ".dat");
    EXPECT_EQ(read(1), Layout_Intensity_Error);
}

// Patterns that name one multi-bank file read its banks in their order, also when another
// file's pattern stands between them: the file opened again gives the bank after the earlier
// patterns' ones, or names the shortfall.
TEST_F(Layouts, MultiBankFileAfterAnotherFile) {
    std::string text = "Title\nBANK 1\n";
    for (int b = 1; b <= 2; ++b) {
        for (int i = 0; i < 4; ++i)
            text += lkrn_runtime::write_fmt("(3f10.2)", {1000.0f * b + 10.0f * i, 5.0f * b, 1.0f}) +
                    "\n";
        text += b < 2 ? "BANK 2\n" : "";
    }
    const struct {
        std::vector<std::string> files; // of patterns 1, 2, ...: "m" the multi-bank file
        std::string stop;
    } cases[] = {
        {{"m", "x", "m"}, ""},
        {{"x", "m", "y", "m"}, ""},
        {{"m", "m", "x", "m"},
         " => m.dat holds 2 banks, fewer than the 3 powder patterns that name it up to pattern 4"},
    };
    for (const auto &c : cases) {
        const int n = static_cast<int>(c.files.size());
        prepare(70000, n);
        write_file("m.dat", text);
        for (const char *f : {"x.dat", "y.dat"})
            write_file(f, "10 1 12\n1 2 3\n");
        for (int p = 1; p <= n; ++p) {
            const std::string &f = c.files[static_cast<std::size_t>(p - 1)];
            pattern(p, f == "m" ? 14 : 0, f, ".dat");
            t::Job[static_cast<std::size_t>(p - 1)] = f == "m" ? -1 : 0;
        }
        for (int p = 1; p < n; ++p)
            ASSERT_EQ(read(p), "") << p;
        EXPECT_EQ(read(n), c.stop);
        if (c.stop.empty()) {
            EXPECT_EQ(NPTS(n), 4);
            EXPECT_EQ(X(1, n), 2000.0f);
            EXPECT_TRUE(listed(" => Bank 2 of the file (line 7), after the banks of 1 earlier "
                               "pattern:"));
        }
    }
}

TEST_F(Layouts, FileOpeningAndKeepingOpen) {
    // Blank extension: ".dat" is found before ".xrdml".
    write_file("a.xrdml", "not read");
    write_file("a.dat", "10 1 12\n1 2 3\n");
    pattern(1, 0, "a", "");
    EXPECT_EQ(read(1), "");
    EXPECT_EQ(g::Data_File_Extension[0], ".dat");
    prepare(70000, 1);
    pattern(1, 0, "missing", "");
    EXPECT_EQ(read(1), " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with "
                       "CODEFIL=missing Unit: 4");
    // Patterns 1 and 3 share a file; pattern 2 is an integrated-intensity
    // pattern and reads no powder data: pattern 3 reads on in the same file.
    prepare(70000, 3);
    write_file("b.dat", "10 1 12\n1 2 3\n20 1 21\n8 9\n");
    pattern(1, 0, "b", "");
    pattern(3, 0, "b", "");
    pattern(2, 0, "c", ".int");
    g::Integrated_Intensity_Pattern[1] = true;
    EXPECT_EQ(read(1), "");
    EXPECT_TRUE(lkrn_powder_data::Data_File_Open);
    EXPECT_EQ(read(3), "");
    EXPECT_EQ(Y(2, 3), 9.0f);
    EXPECT_EQ(lkrn_test::Open_Count, 1);
    EXPECT_FALSE(lkrn_powder_data::Data_File_Open);
}

// A standard deviation below zero is damage, not a weight: squared it passed for a good one (or
// was raised to 1 without a word). Every layout that reads sigmas stops at the first, naming
// the file, its line (where the layout keeps one value set a line or record) and its point;
// zero sigmas keep their stand-in variance.
TEST_F(Layouts, NegativeSigmasStopTheRunAtTheirLine) {
    const std::string ys =
        "      10      20      30      40      50      60      70      80      90     100\n";
    const std::string ss =
        "     10.     20.     30.     40.     -5.     60.     70.     80.     90.     10\n";
    const std::string triplets =
        lkrn_runtime::write_fmt("(5(f7.2,1x,f8.1,1x,f5.1))",
                                {10.0f, 100.0f, 10.0f, 10.05f, 20.0f, 2.0f, 10.1f, 30.0f, 3.0f,
                                 10.15f, 40.0f, 4.0f, 10.2f, 50.0f, 5.0f}) +
        "\n" +
        lkrn_runtime::write_fmt("(2(f7.2,1x,f8.1,1x,f5.1))",
                                {10.25f, 60.0f, 6.0f, 10.3f, 70.0f, -7.0f}) +
        "\n";
    std::string fixed = values(20) + values(10, 1.0f) + values(10, 1.0f);
    fixed.replace(fixed.rfind("     5.0"), 8, "    -5.0");
    struct Case {
        int instr;
        const char *name;
        std::string text, message;
    };
    const Case cases[] = {
        {10, "xye", "# x y sigma\n10.0 100 10\n10.1 110 10.5\n10.2 120 -11\n10.3 130 11\n",
         "line 4: negative sigma -11.0000 of point 3"},
        {10, "exponent", "XYDATA\nc\nc\nc\nc\nc\n10.0 1e2 1e1\n10.1 1.1e2 -1.05E+1\n",
         "line 8: negative sigma -10.5000 of point 2"},
        {8, "fixed", "t TSAMP 10\nt\n10 1 29\n" + fixed,
         "line 7: negative sigma -5.00000 of point 15"},
        {5, "heading", "h1\nh2\nh3\n3 300 290 1 0 0\n10 1 12\n5 7 9\n2 -1.5 3\n",
         "negative sigma -1.50000 of point 2"},
        {4, "tof", "! c\n1000 10 1090\n" + ys + ss + ys + ss,
         "line 4: negative sigma -5.00000 of point 5"},
        {7, "triplets", "    7   300 title\n" + triplets,
         "line 3: negative sigma -7.00000 of point 7"},
        {14, "banks", "Title\nBANK 1\n1000 5 1\n1010 6 -1\n1020 7 1\n",
         "line 4: negative sigma -1.00000 of point 2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        prepare(70000, 1);
        write_file(std::string(c.name) + ".dat", c.text);
        pattern(1, c.instr, c.name, ".dat");
        EXPECT_EQ(read(1), std::string(" => Error in the data file ") + c.name + ".dat" +
                               (c.instr == 5 ? ": " : ", ") + c.message);
    }
    // The same files with the sign mended read whole.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " mended");
        prepare(70000, 1);
        std::string text = c.text;
        for (const char *bad :
             {" -11", "-1.05E+1", "    -5.0", " -1.5", "     -5.", "  -7.0", " -1\n"}) {
            const std::size_t at = text.find(bad);
            if (at != std::string::npos)
                text[text.find('-', at)] = ' ';
        }
        write_file(std::string(c.name) + ".dat", text);
        pattern(1, c.instr, c.name, ".dat");
        EXPECT_EQ(read(1), "");
        EXPECT_GT(NPTS(), 1);
    }
}

// A file cut inside its last line (no line end), the line short of the values of the point
// before it, stops the run at that line in both free x, y, sigma layouts; the same line ended
// is a point as written, and a last line cut after its sigma holds its three values.
TEST_F(Layouts, AFileCutInItsLastLineStopsTheRunThere) {
    struct Case {
        int instr;
        const char *name, *head, *last;
        int line; // 0: read
        const char *kept = "";
    };
    const Case cases[] = {
        {10, "xy_cut", "c\n10.0 100 10\n10.1 110 10\n", "10.2 12", 4, "10.2 12"},
        {10, "xy_x", "c\n10.0 100 10\n10.1 110 10\n", "10.2 120 1", 0},
        {10, "xy_ended", "c\n10.0 100 10\n10.1 110 10\n", "10.2 12\n", 0},
        {14, "tof_cut", "Title\nBANK 1\n1000 5 1\n1010 6 1\n", "1020 7", 5, "1020 7"},
        {14, "tof_ended", "Title\nBANK 1\n1000 5 1\n1010 6 1\n", "1020 7\n", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        prepare(70000, 1);
        write_file(std::string(c.name) + ".dat", std::string(c.head) + c.last);
        pattern(1, c.instr, c.name, ".dat");
        const std::string stop = read(1);
        if (c.line == 0) {
            EXPECT_EQ(stop, "");
            EXPECT_EQ(NPTS(), 3);
            continue;
        }
        EXPECT_EQ(stop, std::string(" => Error in the data file ") + c.name + ".dat, line " +
                            std::to_string(c.line) +
                            ": the file ends inside the line, which holds 2 of the 3 values of "
                            "the line before: \"" +
                            c.kept + "\"");
    }
}
