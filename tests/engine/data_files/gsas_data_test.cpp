// GSAS banks written here: bank after bank in one file, short banks, the
// binning types and the refusals.
#include <string>
#include <vector>

#include "engine/model/resolution_tables.h"
#include "tests/engine/data_files/powder_test_support.h"

namespace t = lkrn_engine_tables;
using lkrn_test::write_file;

namespace {

using Gsas = lkrn_test::Powder_Test;

std::string std_record(int n, int first) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += lkrn_runtime::write_fmt("(i2,f6.0)", {1, static_cast<float>(first + i)});
    return s + "\n";
}

} // namespace

TEST_F(Gsas, BanksOfOneFileReadInTurn) {
    prepare(70000, 2);
    // Bank 1 promises 15 points but holds 10: the BANK line of bank 2 stops
    // the read and is read again by the next pattern.
    write_file("g.gsa", "title\nBANK 1 15 2 CONST 1000 5 0 0 STD\n" + std_record(10, 1) +
                            "BANK 2 3 1 CONST 2000 10 0 0 STD\n" + std_record(3, 50));
    for (int p = 1; p <= 2; ++p)
        pattern(p, 12, "g", ".gsa");
    t::Job[1] = -1; // a time-of-flight pattern: coefficients as they stand
    EXPECT_EQ(read(1), "");
    EXPECT_EQ(NPTS(1), 10);
    EXPECT_FLOAT_EQ(t::Thmin[0], 10.0f);
    EXPECT_FLOAT_EQ(t::Step[0], 0.05f);
    EXPECT_FLOAT_EQ(X(10), 10.45f);
    EXPECT_FLOAT_EQ(X(11), 10.5f);
    EXPECT_TRUE(listed(" => Heading of GSAS file:"));
    EXPECT_EQ(read(2), "");
    EXPECT_EQ(NPTS(2), 3);
    EXPECT_EQ(t::Thmin[1], 2000.0f);
    EXPECT_EQ(t::Step[1], 10.0f);
    EXPECT_EQ(Y(1, 2), 150.0f); // 10F8 for time of flight: " 1   50." is one field
    EXPECT_EQ(lkrn_test::Open_Count, 1);
    int headings = 0;
    for (const std::string &l : listing_lines())
        headings += l == " => Heading of GSAS file:";
    EXPECT_EQ(headings, 1);
}

// Instruments write a heading before every bank, not only the first: Mantid's SaveGSS two "#"
// lines ("# Total flight path ...", "# Data for spectrum :n"), others a blank line. The next
// pattern takes the next bank whatever its data type; a line that is neither a comment nor a
// BANK line, or the file's end, stops the run naming the file and the line.
TEST_F(Gsas, HeadingsBeforeLaterBanks) {
    const std::string between = "# Total flight path 63.18m, tth 90deg, DIFC 22585.8\n"
                                "# Data for spectrum :1\n\n";
    struct Case {
        std::string bank1, bank2;
        int n2;       // pattern 2's points
        float x1, y1; // and its first one
    };
    const std::string alt = lkrn_runtime::write_fmt(
        "(3(f8.0,f7.4,f5.4))", {32000.0f, 2.0f, 0.5f, 32320.0f, 3.0f, 0.5f, 32640.0f, 4.0f, 0.5f});
    const Case cases[] = {
        {"BANK 2 2 1 CONST 1000 5 0 0 STD\n     10.     11.\n",
         "BANK 4 3 1 CONST 2000 10 0 0 STD\n     20.     21.     22.\n", 3, 2000.0f, 20.0f},
        {"BANK 2 2 1 CONST 1000 5 0 0 ESD\n    100.     10.    200.     20.\n",
         "BANK 4 2 1 CONST 2000 10 0 0 ESD\n    300.     30.    400.     40.\n", 2, 2000.0f,
         300.0f},
        {"BANK 2 2 1 CONST 1000 5 0 0 ESD\n    100.     10.    200.     20.\n",
         "BANK 4 3 1 CONST 1000 10 0 0 ALT\n" + alt + "\n", 3, 1000.0f, 2.0f},
        {"BANK 2 2 2 SLOG 6776 103816 0.0004 0 FXYE\n 6777.0815 10.0 1.0\n 6779.7924 11.0 1.0\n",
         "BANK 4 3 3 SLOG 25974 207678 0.0004 0 FXYE\n 25978.8 20.0 2.0\n 25989.2 22.0 2.0\n"
         " 25999.6 24.0 2.0\n",
         3, 25978.8f, 20.0f / 10.4f},
    };
    auto two_patterns = [this] {
        prepare(70000, 2);
        for (int p = 1; p <= 2; ++p) {
            pattern(p, 12, "m", ".gsa");
            t::Job[static_cast<std::size_t>(p - 1)] = -1;
        }
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bank2);
        two_patterns();
        write_file("m.gsa", "title\n# 1 Histograms\n" + between + c.bank1 + between + c.bank2);
        ASSERT_EQ(read(1), "");
        EXPECT_EQ(NPTS(1), 2);
        ASSERT_EQ(read(2), "");
        EXPECT_EQ(NPTS(2), c.n2);
        EXPECT_FLOAT_EQ(X(1, 2), c.x1);
        EXPECT_NEAR(Y(1, 2), c.y1, 1e-4f * c.y1);
        EXPECT_TRUE(listed("    # Data for spectrum :1"));
        EXPECT_EQ(lkrn_test::Open_Count, 1);
    }
    // What may not stand before a later bank.
    const struct {
        std::string after, stop;
    } refusals[] = {
        {between, " => Error in the input GSAS-file m.gsa, line 6: the file ends: it holds no "
                  "further bank for pattern 2"},
        {"# Data for spectrum :1\n     12.     13.\nBANK 4 3 1 CONST 2000 10 0 0 STD\n",
         " => Error in the input GSAS-file m.gsa, line 5: a BANK line must begin the bank of "
         "pattern 2: \"12.     13.\""},
    };
    for (const auto &r : refusals) {
        two_patterns();
        write_file("m.gsa", "title\nBANK 2 2 1 CONST 1000 5 0 0 STD\n     10.     11.\n" + r.after);
        ASSERT_EQ(read(1), "");
        EXPECT_EQ(read(2), r.stop);
    }
}

// Patterns that name one GSAS file read its banks in their order, also when another file's
// pattern stands between them (a joint refinement: a bank, an X-ray scan, the next bank): the
// file opened again gives the bank after the earlier patterns' ones, or names the shortfall.
TEST_F(Gsas, BanksOfOneFileAfterAnotherFile) {
    const std::string two = "title\nBANK 1 2 1 CONST 1000 5 0 0 STD\n     10.     11.\n"
                            "# Data for spectrum :1\nBANK 2 3 1 CONST 2000 10 0 0 STD\n"
                            "     20.     21.     22.\n";
    struct Case {
        std::vector<std::string> files; // of patterns 1, 2, ...
        float first_x;                  // of the last pattern
        std::string stop;
    };
    const Case cases[] = {
        {{"m", "x", "m"}, 2000.0f, ""},
        {{"x", "m", "y", "m"}, 2000.0f, ""},
        {{"m", "x", "m", "x"},
         0.0f,
         " => Error in the input GSAS-file x.gsa, line 3: the file holds 1 bank, fewer than the "
         "2 powder patterns that name it up to pattern 4"},
        {{"m", "m", "x", "m"},
         0.0f,
         " => Error in the input GSAS-file m.gsa, line 6: the file holds 2 banks, fewer than the "
         "3 powder patterns that name it up to pattern 4"},
    };
    for (const Case &c : cases) {
        const int n = static_cast<int>(c.files.size());
        prepare(70000, n);
        write_file("m.gsa", two);
        for (const char *x : {"x.gsa", "y.gsa"})
            write_file(x, "x-ray\nBANK 1 2 1 CONST 1000 5 0 0 STD\n 1    5. 1    6.\n");
        for (int p = 1; p <= n; ++p) {
            pattern(p, 12, c.files[static_cast<std::size_t>(p - 1)], ".gsa");
            t::Job[static_cast<std::size_t>(p - 1)] =
                c.files[static_cast<std::size_t>(p - 1)] == "m" ? -1 : 0;
        }
        for (int p = 1; p < n; ++p)
            ASSERT_EQ(read(p), "") << p;
        EXPECT_EQ(read(n), c.stop);
        if (c.stop.empty()) {
            EXPECT_EQ(NPTS(n), 3);
            EXPECT_EQ(X(1, n), c.first_x);
            EXPECT_EQ(Y(3, n), 22.0f);
            EXPECT_TRUE(
                listed(" => Bank 2 of the file (line 5), after the banks of 1 earlier pattern:"));
        }
    }
}

TEST_F(Gsas, BinningTypes) {
    // RALF: x/32, intensities per unit x, times 1000; the last channel dropped.
    std::string ralf = "BANK 1 4 1 RALF 32000 320 0 0 ALT\n";
    for (int i = 0; i < 4; ++i)
        ralf += lkrn_runtime::write_fmt("(f8.0,f7.4,f5.4)",
                                        {32000.0f + 320.0f * i * (i + 1) / 2, 2.0f, 0.1f});
    write_file("r.gsa", ralf + "\n");
    pattern(1, 12, "r", ".gsa");
    t::Job[0] = -1;
    EXPECT_EQ(read(1), "");
    EXPECT_EQ(NPTS(), 3);
    EXPECT_EQ(t::Constant_Step[0], 0);
    EXPECT_FLOAT_EQ(X(1), 1000.0f);
    EXPECT_FLOAT_EQ(Y(1), 200.0f);   // 1000 * 2 / 10
    EXPECT_FLOAT_EQ(VAR(1), 100.0f); // (1000 * 0.1 / 10)^2
    EXPECT_FLOAT_EQ(Y(2), 100.0f);
    EXPECT_FLOAT_EQ(t::Thmin[0], 1000.0f);
    EXPECT_FLOAT_EQ(t::Step[0], 10.0f);
    // ALT with CONST binning: coefficients that disagree with the x read give
    // way to them.
    prepare(70000, 1);
    std::string alt = "BANK 1 3 1 CONST 32000 320 0 0 ALT\n";
    for (int i = 0; i < 3; ++i)
        alt += lkrn_runtime::write_fmt("(f8.0,f7.4,f5.4)", {32000.0f + 320.0f * i, 2.0f, 0.5f});
    write_file("c.gsa", alt + "\n");
    pattern(1, 12, "c", ".gsa");
    t::Job[0] = -1;
    EXPECT_EQ(read(1), "");
    EXPECT_EQ(NPTS(), 3);
    EXPECT_FLOAT_EQ(t::Thmin[0], 1000.0f);
    EXPECT_FLOAT_EQ(t::Step[0], 10.0f);
    EXPECT_FLOAT_EQ(VAR(2), 0.25f);
    // ESD with a zero sigma keeps a usable weight.
    prepare(70000, 1);
    write_file("e.gsa", "BANK 1 2 1 CONST 1000 5 0 0 ESD\r\n    100.      0.    200.     20.\r\n");
    pattern(1, 12, "e", ".gsa");
    EXPECT_EQ(read(1), "");
    EXPECT_EQ(VAR(1), 1.0f);
    EXPECT_EQ(VAR(2), 400.0f);
    EXPECT_TRUE(listed(" => Warning: 1 points of e.gsa have zero sigma (the first on line 2): "
                       "their variance is taken as 1"));
}

// FXYE banks as instruments write them: a heading longer than seven lines (here eight "#"
// lines), x y sigma in free format, x in hundredths of a degree for constant wavelength and
// in microseconds for time of flight, and BINTYP CONS read as CONST.
TEST_F(Gsas, FxyeBanksAfterALongHeading) {
    const std::string heading = "title\n# 1\n# 2\n# 3\n# 4\n# 5\n# 6\n# 7\n# 8\n";
    prepare(70000, 1);
    write_file("f.gsa", heading + "BANK 1 3 3 CONS 1000 10 0 0 FXYE\n"
                                  "  1000  5.0  2.0\n  1010  6.0  0.0\n  1020  7.0  3.0\n");
    pattern(1, 12, "f", ".gsa");
    t::Job[0] = 0;
    ASSERT_EQ(read(1), "");
    EXPECT_EQ(NPTS(), 3);
    EXPECT_FLOAT_EQ(X(1), 10.0f);
    EXPECT_FLOAT_EQ(X(3), 10.2f);
    EXPECT_FLOAT_EQ(Y(2), 6.0f);
    EXPECT_FLOAT_EQ(VAR(1), 4.0f);
    EXPECT_FLOAT_EQ(VAR(2), 1.0f); // a zero sigma keeps a usable weight
    EXPECT_TRUE(listed(" => Warning: 1 points of f.gsa have zero sigma (the first on line 12): "
                       "their variance is taken as 1"));
    EXPECT_FLOAT_EQ(VAR(3), 9.0f);
    EXPECT_EQ(t::Constant_Step[0], 1);
    EXPECT_FLOAT_EQ(t::Thmin[0], 10.0f);
    EXPECT_FLOAT_EQ(t::Thmax[0], 10.2f);
    EXPECT_NEAR(t::Step[0], 0.1f, 1e-6f);
    EXPECT_FLOAT_EQ(t::Variance_Ratio[0], (4.0f / 5.0f + 1.0f / 6.0f + 9.0f / 7.0f) / 3.0f);
    EXPECT_TRUE(listed("    # 8"));

    // Time of flight, logarithmic bins: x as written, no constant step.
    prepare(70000, 1);
    write_file("s.gsa", heading + "BANK 2 2 2 SLOG 6776 103816 0.0004 0 FXYE\n"
                                  " 6777.08 75.7 5.9\n 6779.79 72.3 6.4\n");
    pattern(1, 12, "s", ".gsa");
    t::Job[0] = -1;
    ASSERT_EQ(read(1), "");
    EXPECT_EQ(NPTS(), 2);
    EXPECT_FLOAT_EQ(X(2), 6779.79f);
    EXPECT_EQ(t::Constant_Step[0], 0);

    // A file without a BANK line still says so, however long.
    prepare(70000, 1);
    write_file("n.gsa", heading + heading);
    pattern(1, 12, "n", ".gsa");
    EXPECT_EQ(read(1), " => Error in the input GSAS-file: BANK not found!");
}

TEST_F(Gsas, Refusals) {
    struct Case {
        std::string bank, stop;
    };
    const std::string where = " => Error in the input GSAS-file g.gsa, line 2: ";
    const Case cases[] = {
        {"BANK 1 3 1 CONS 50 0.1 0 0 FXY", where + "DATTYP \"FXY\" is not STD, ESD, ALT or FXYE"},
        {"BANK 1 3 3 CONS 50 0.1 0 0 FXYE\n 50 10 3\n 50.1 ten 3",
         " => Error in the input GSAS-file g.gsa, line 4: the x, y, sigma of point 2 do not "
         "read: \"50.1 ten 3\""},
        {"BANK 1 3 3 CONS 50 0.1 0 0 FXYE\n 50 10", " => Error in the input GSAS-file g.gsa, "
                                                    "line 3: the x, y, sigma of point 1 do not "
                                                    "read: \"50 10\""},
        {"BANK 1 3 3 CONS 50 0.1 0 0 FXYE\nBANK 2", where + "the bank holds no point"},
        {"BANK 1", where + "the BANK line gives no NCHAN"},
        {"BANK 1 3 1", where + "the BANK line gives no BINTYP"},
        {"BANK 1 3 1 CONST 1000", where + "the BANK line gives no COEFFS(2)"},
        {"BANK 1 3 x CONST 1000 5", where + "the item NREC does not read: \"x\""},
        {"BANK 1 3 1 SLOG 1000 5 0 0 STD", " => Only BINTYP=CONST is allowed for standard data"},
        {"BANK 1 3 1 SLOG 1000 5 0 0 ESD", " => Only BINTYP=CONST is allowed for ESD data"},
        {"BANK 1 3 1 SLOG 1000 5 0 0 ALT", " => Only BINTYP=RALF or CONST is allowed for ALT data"},
        {"BANK 1 80000 1 CONST 1000 5 0 0 STD", " Too many points "},
        {"BANK 1 3 1 CONST 1000 5 0 0 STD\nBANK 2", where + "the bank holds no point"},
        {"BANK 1 3 1 CONST 1000 5 0 0 STD\n 1   10.-1   20. 1   30.",
         " => Error in the input GSAS-file g.gsa, line 3: negative number of counters -1 of "
         "point 2"},
    };
    for (const Case &c : cases) {
        prepare(70000, 1);
        write_file("g.gsa", "title\n" + c.bank + "\n");
        pattern(1, 12, "g", ".gsa");
        EXPECT_EQ(read(1), c.stop) << c.bank;
    }
}

TEST_F(Gsas, TofRangeOfTheResolutionFile) {
    // ALT data keep the points inside both limits; a limit of 1.0 or less is none.
    std::string alt = "BANK 1 8 2 CONST 32000 320 0 0 ALT\n";
    for (int r = 0; r < 2; ++r) {
        for (int i = 0; i < 4; ++i)
            alt += lkrn_runtime::write_fmt("(f8.0,f7.4,f5.4)",
                                           {32000.0f + 320.0f * (4 * r + i), 2.0f, 0.5f});
        alt += "\n";
    }
    struct Case {
        float lo, hi;
        int npts;
        float first;
    };
    for (const Case &c : {Case{1015.0f, 1055.0f, 4, 1020.0f}, Case{0.5f, 1.0f, 8, 1000.0f},
                          Case{2000.0f, 3000.0f, 0, 0.0f}}) {
        prepare(70000, 1);
        write_file("t.gsa", alt);
        pattern(1, 12, "t", ".gsa");
        t::Job[0] = -1;
        lkrn_resolution_tables::Irf_Parameters[0].Tof_min_i = c.lo;
        lkrn_resolution_tables::Irf_Parameters[0].Tof_max_i = c.hi;
        const std::string stop = read(1);
        if (c.npts == 0) {
            EXPECT_EQ(stop, " => Error in the input GSAS-file t.gsa, line 1: no point of the bank "
                            "lies in the TOFRG range");
            continue;
        }
        EXPECT_EQ(stop, "") << c.lo;
        EXPECT_EQ(NPTS(), c.npts) << c.lo;
        EXPECT_FLOAT_EQ(X(1), c.first) << c.lo;
        EXPECT_FLOAT_EQ(t::Thmin[0], c.first) << c.lo;
    }
    // The x y sigma layout drops the points below a lower limit above 1.0.
    prepare(70000, 1);
    write_file("x.dat", "c\nc\nc\nc\nc\nc\n1000 5 1\n1500 5 1\n2000 5 1\n2500 5 1\n");
    pattern(1, 10, "x", ".dat");
    lkrn_resolution_tables::Irf_Parameters[0].Tof_min_i = 2000.0f;
    lkrn_resolution_tables::Irf_Parameters[0].Tof_max_i = 0.0f;
    EXPECT_EQ(read(1), "");
    EXPECT_EQ(NPTS(), 2);
    EXPECT_EQ(X(1), 2000.0f);
}

// A value set that a record does not write (a line lost or blanked, a file cut inside a
// line) is no point of count zero. With records after it the file is damaged there; with
// only the file's end (or blank lines, or the next bank) after it the bank was cut, and
// keeps the sets written before, with the short bank's warning.
TEST_F(Gsas, RecordsThatLackValueSets) {
    struct Layout {
        const char *bank;
        int job, per_record, width;
        std::string (*set)(int);
    };
    const Layout layouts[] = {
        {"BANK 1 25 3 CONST 1000 5 0 0 STD", 0, 10, 8,
         [](int i) {
             return lkrn_runtime::write_fmt("(i2,f6.0)", {2, 100.0f + i});
         }},
        {"BANK 1 25 3 CONST 1000 5 0 0 STD", -1, 10, 8,
         [](int i) { return lkrn_runtime::write_fmt("(f8.0)", {100.0f + i}); }},
        {"BANK 1 25 5 CONST 1000 5 0 0 ESD", 0, 5, 16,
         [](int i) {
             return lkrn_runtime::write_fmt("(2f8.0)", {100.0f + i, 10.0f});
         }},
    };
    for (const Layout &l : layouts) {
        SCOPED_TRACE(l.bank + std::string(l.job < 0 ? " TOF" : ""));
        // Records of the sets first..last-1, one line each.
        auto records = [&](int first, int last) {
            std::string s;
            for (int i = first; i < last; ++i)
                s += l.set(i) + ((i + 1) % l.per_record == 0 || i + 1 == last ? "\n" : "");
            return s;
        };
        const int n = l.per_record, half = n / 2;
        const std::string blanked = std::string(static_cast<std::size_t>(n * l.width), ' ');
        // The record of sets n..2n-1 cut after half and a half sets.
        const std::string cut =
            records(n, 2 * n).substr(0, static_cast<std::size_t>(half * l.width + l.width / 2));
        const std::string columns = [&](int set) {
            return " (columns " + std::to_string(set * l.width + 1) + "-" +
                   std::to_string((set + 1) * l.width) + ") is blank";
        }(half);
        const struct {
            std::string body, stop;
            int points;
        } cases[] = {
            {records(0, n) + "\n" + records(n, 25),
             " => Error in the input GSAS-file g.gsa, line 4: the value set of point " +
                 std::to_string(n + 1) + " (columns 1-" + std::to_string(l.width) + ") is blank",
             0},
            {records(0, n) + blanked + "\n" + records(n, 25),
             " => Error in the input GSAS-file g.gsa, line 4: the value set of point " +
                 std::to_string(n + 1) + " (columns 1-" + std::to_string(l.width) + ") is blank",
             0},
            {records(0, n) + cut + "\n" + records(2 * n, 25),
             " => Error in the input GSAS-file g.gsa, line 4: the value set of point " +
                 std::to_string(n + half + 1) + columns,
             0},
            {records(0, n) + cut, "", n + half},
            {records(0, n) + cut + "\n\n   \n", "", n + half},
            {records(0, n) + cut + "\nBANK 2 3 1 CONST 1000 5 0 0 STD\n", "", n + half},
        };
        for (const auto &c : cases) {
            prepare(70000, 1);
            write_file("g.gsa", "title\n" + std::string(l.bank) + "\n" + c.body);
            pattern(1, 12, "g", ".gsa");
            t::Job[0] = l.job;
            ASSERT_EQ(read(1), c.stop) << c.body;
            if (!c.stop.empty())
                continue;
            EXPECT_EQ(NPTS(), c.points);
            EXPECT_FLOAT_EQ(Y(c.points), 100.0f + static_cast<float>(c.points - 1));
            EXPECT_TRUE(listed(" => Warning: the GSAS bank of g.gsa (BANK line 2) declares 25 "
                               "points, the file holds " +
                               std::to_string(c.points) + " (up to line 4)"));
        }
    }
}
