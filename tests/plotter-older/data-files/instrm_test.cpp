// The instrument-code readers: one table of small files written from their layouts, hand
// values of the counter and monitor rules, and the real HRPT pattern of PSI.
#include <cmath>
#include <cstdio>
#include <string>

#include "tests/plotter-older/data-files/data_files_test.h"

namespace {

namespace cp = curvista_params;
namespace df = curvista_data_files;
using lkrn_test_support::Data_Files;

// n values, free, eight a line.
std::string values(int n, int first = 1) {
    // Every value ends in a space except each eighth and the last, which end the line, so a header
    // can be put in front and another block behind. With first = 1 the value equals its point
    // number: values(1601) makes 200 full lines and one with 1601 alone.
    std::string s;
    for (int i = 0; i < n; ++i)
        s += std::to_string(first + i) + ((i % 8 == 7 || i == n - 1) ? "\n" : " ");
    return s;
}

// Fixed-column pairs (counter in a, count in b columns), ten a line.
std::string pairs(int n, int a, int b) {
    std::string s;
    char field[32];
    // Point i gets the count 100 + i and a counter of 1 + i % 3, so the counters run 2, 3, 1, 2
    // and so on. With widths 2 and 6 the first pair is " 2   101". The last row is always closed
    // with a newline, so text added after it starts on a line of its own.
    for (int i = 1; i <= n; ++i) {
        std::snprintf(field, sizeof field, "%*d%*d", a, 1 + i % 3, b, 100 + i);
        s += field;
        if (i % 10 == 0 || i == n)
            s += "\n";
    }
    return s;
}

// The format passed to read is not the INSTRM number: 2 stands for INSTRM=0, 3 for 1, 4 for 3, 7
// for 6, while 14 is the same in both. KS_format, checked in the tests below, holds the INSTRM
// number.
TEST_F(Data_Files, InstrumentCodesTable) {
    struct Case {
        const char *what;
        int format;
        std::string text;
        int points;       // -1: refused
        std::string box;  // the last box, "" for none
        float x_last = 0; // X of the last point when read
    };
    // Sixteen lines without a number, so that the search for the three header numbers finds
    // nothing.
    std::string sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen += "no numbers here\n";
    // The third number is the first angle and the last one the step: 10.00 and 0.05 put point 1603
    // at 10 + 1602 * 0.05 = 90.1.
    std::string line4 = "  1.0  2.0  10.00  4  5  6  7  8  0.05\n";
    // Point counts follow from start, step and end: (90 - 10) / 0.05 + 1 = 1601, and 0.1 / 0.03 =
    // 3.33 leaves three whole steps, so 4 points ending at 10.09. The block that ends early has 5
    // of 11 values. For INSTRM=3 the five pairs after the announced 1603 must stay unread, and
    // 1600 pairs lack the last row of three. For INSTRM=6, thirty pairs stand before the -1000
    // line but 20 points are expected: the row of ten just before it does not count.
    const Case cases[] = {
        {"INSTRM=0 titled header", 2, "\n10.0 0.05 90.0 my sample\n" + values(1601), 1601, "",
         90.0f},
        {"INSTRM=0 grid count", 2, "10.0 0.03 10.1\n" + values(4), 4, "", 10.09f},
        {"INSTRM=0 no header", 2, sixteen, -1,
         " Error reading the \"2Theta_min step 2Theta_max\" line"},
        {"INSTRM=0 end = start", 2, "10.0 0.05 10.0\n1 2\n", -1, "! THmin <= THmax !"},
        {"INSTRM=0 step over the range", 2, "10.0 5.0 11.0\n1 2\n", -1,
         "! Problem with THmin, step & THmax !"},
        {"INSTRM=0 block ends early", 2, "10.0 0.05 10.5\n" + values(5), -1,
         " Error reading the \"2Theta_min step 2Theta_max\" line"},
        {"INSTRM=0 too many points", 2, "10.0 0.001 90.0\n1 2\n", -1,
         "! NPTS = 80001. Please increase MaxPoints in \"curvista.set !"},
        {"INSTRM=1 pairs", 3, "10.0 0.1 12.9\n" + pairs(30, 2, 6), 30, "", 12.9f},
        {"INSTRM=3 1603 points", 4,
         "a\n" + std::string(32, ' ') + "P7W title\nc\n" + line4 + "1603\n" + pairs(1603, 2, 8) +
             pairs(5, 2, 8),
         1603, "", 10.0f + 1602 * 0.05f},
        {"INSTRM=3 a line short", 4, "a\nb\nc\n" + line4 + "1603\n" + pairs(1600, 2, 8), -1,
         "Error reading line 5"},
        {"INSTRM=3 first 2θ 181", 4, "a\nb\nc\n  1 2 181.0 4 5 6 7 8 0.05\n  10\n", -1,
         "! Erroneous format: THmin > 180.00 !"},
        {"INSTRM=6 end line", 7,
         "T5.2 run\n                   0.100\n  10.000\n  2000.0  1000.0\n" + pairs(30, 2, 6) +
             " 1 -1000\n",
         20, "", 10.0f + 19 * 0.1f},
        {"INSTRM=14 two banks", 14,
         "title\nBANK 1\n1000 1 .1\n1010 2 .2\n1030 3 .3\n# c\n"
         "BANK 2\n2000 1 1\n2010 2 1\n2020 3 1\n2040 4 1\n",
         4, "", 2040.0f},
        {"INSTRM=14 no bank", 14, "title\n1000 1 1\n", -1, " file contains no data !!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The size matters to the table: 1601 and 1603 points fit into 2000, while the 80001 of
        // the fine step must be refused.
        store(15, 2000, false);
        cp::Max_Points = 2000;
        // Boxes of the case before would otherwise spoil both the check for no box and the text of
        // the last one.
        stub.boxes.clear();
        const bool ok = read(file("i.dat", c.text), c.format);
        EXPECT_EQ(ok, c.points >= 0) << last_box();
        if (!c.box.empty())
            EXPECT_NE(last_box().find(c.box), std::string::npos) << last_box();
        else
            EXPECT_TRUE(stub.boxes.empty()) << last_box();
        // A refused file must leave no pattern behind. The loop goes on here because the checks
        // below index the arrays with NPAT, which is 0.
        if (!ok) {
            EXPECT_EQ(cp::NPAT, 0);
            continue;
        }
        // NPAT picks the last pattern read, so the two-bank case is judged by its second bank: 4
        // points ending at 2040.
        EXPECT_EQ(cp::nombre_de_points(cp::NPAT), c.points);
        EXPECT_NEAR(cp::X(c.points, cp::NPAT), c.x_last, 1e-3);
        EXPECT_TRUE(cp::sigma(1));
    }
}

// Each block sets up the store again before it reads, so the checks on pattern 1 concern the file
// just written.
TEST_F(Data_Files, InstrumentValues) {
    // INSTRM=0: the title after the three numbers, counts and their roots.
    store(15, 2000, false);
    ASSERT_TRUE(read(file("a.dat", "10.0 0.05 90.0 my sample\n" + values(1601)), 2));
    EXPECT_EQ(cp::title_text, "my sample");
    EXPECT_EQ(cp::KS_format(1), 0);
    // The fourth value of the block is 4, hence the sigma 2.
    EXPECT_FLOAT_EQ(cp::sigY(4, 1), 2.0f);

    // INSTRM=1: a blank or zero counter is one counter, a zero count 1.0, before the root.
    store(15, 200, false);
    // The fields are two columns for the counter and six for the count, without separators. The
    // second pair has a blank counter before 179, so the exact spacing of this string is part of
    // the test.
    ASSERT_TRUE(read(file("b.dat", "10.0 0.1 10.3\n 2   100     179 0     0 4    64\n"), 3));
    EXPECT_EQ(cp::KS_format(1), 1);
    EXPECT_TRUE(cp::raw_sigma(1));
    // Each sigma is the root of count over counters: 100 / 2 = 50, 179 / 1, a zero count taken as
    // 1, and 64 / 4 = 16, whose root is 4.
    const float s1[] = {std::sqrt(50.0f), std::sqrt(179.0f), 1.0f, 4.0f};
    for (int i = 1; i <= 4; ++i)
        EXPECT_FLOAT_EQ(cp::sigY(i, 1), s1[i - 1]) << i;
    EXPECT_FLOAT_EQ(cp::Y(3, 1), 1.0f);
    // The mean is taken after blank and zero counters have become one: (2 + 1 + 1 + 4) / 4 = 2.
    EXPECT_FLOAT_EQ(df::mean_detector_count, 2.0f);

    // INSTRM=4: a zero count takes the one before (not at point 1), a zero sigma 1.0.
    store(15, 200, false);
    char block[256];
    // Six counts in fields of eight, then their six sigmas in the same widths. The counts at
    // points 1 and 5 and the sigma at point 2 are the zeros under test.
    std::snprintf(block, sizeof block, "%8d%8d%8d%8d%8d%8d\n%8.1f%8.1f%8.1f%8.1f%8.1f%8.1f\n", 0,
                  20, 30, 40, 0, 60, 1.0, 0.0, 3.0, 4.0, 5.0, 6.0);
    ASSERT_TRUE(read(file("c.dat", std::string("10.0 0.1 10.5\n") + block), 5));
    EXPECT_FLOAT_EQ(cp::Y(1, 1), 0.0f);
    // Point 5 takes the 40 of point 4; point 1 has no point before it and stays 0.
    EXPECT_FLOAT_EQ(cp::Y(5, 1), 40.0f);
    EXPECT_FLOAT_EQ(cp::sigY(2, 1), 1.0f);
    EXPECT_FLOAT_EQ(cp::sigY(6, 1), 6.0f);

    // INSTRM=5: monitors 2000/1000 double the root; m2 = 0 leaves it.
    for (const auto &[m2, f] : {std::pair{1000.0, 2.0f}, std::pair{0.0, 1.0f}}) {
        store(15, 200, false);
        char l4[80];
        // The two monitors are the last two fields of the fourth line; the block of three counts
        // follows the angle line.
        std::snprintf(l4, sizeof l4, "%6d %10.3f%10.3f%5d%10.1f%10.1f\n", 3, 0.0, 0.0, 0, 2000.0,
                      m2);
        ASSERT_TRUE(read(
            file("d.dat", std::string("T5.1 title\nx\ny\n") + l4 + "10.0 0.1 10.2\n16 25 36\n"),
            6));
        EXPECT_EQ(cp::title_text, "T5.1 title");
        // The root of 16 is 4, which gives 8 with the factor 2 and 4 with the factor 1. For 36 the
        // values are 12 and 6.
        EXPECT_FLOAT_EQ(cp::sigY(1, 1), 4.0f * f);
        EXPECT_FLOAT_EQ(cp::sigY(3, 1), 6.0f * f);
        EXPECT_FALSE(cp::raw_sigma(1));
    }

    // INSTRM=11: normalised counts T·C/t with sigmas (T/t)·√C.
    store(15, 200, false);
    const std::string head = "1\n2\n3\n4\n10.0 0.1 10.2\n";
    ASSERT_TRUE(
        read(file("e.dat", head + "     1        10     2        40     1        10\n"), 10));
    // T is the mean of the times 1, 2 and 1, that is 4/3. Point 1 becomes 4/3 * 10 / 1 = 13.33 and
    // point 2 becomes 4/3 * 40 / 2 = 26.67.
    EXPECT_NEAR(cp::Y(1, 1), 13.3333f, 1e-3);
    EXPECT_NEAR(cp::Y(2, 1), 26.6667f, 1e-3);
    EXPECT_NEAR(cp::Y(3, 1), 13.3333f, 1e-3);
    EXPECT_NEAR(cp::sigY(1, 1), 4.0f / 3.0f * std::sqrt(10.0f), 1e-4);
    EXPECT_NEAR(cp::sigY(2, 1), 2.0f / 3.0f * std::sqrt(40.0f), 1e-4);
    EXPECT_EQ(cp::KS_format(1), 11);
    store(15, 200, false);
    // Only the second time changes to 0. A division by it is impossible, so the whole file is
    // refused and the box names the point.
    EXPECT_FALSE(
        read(file("e.dat", head + "     1        10     0        40     1        10\n"), 10));
    EXPECT_EQ(last_box(), " ! Zero time at     2point !");

    // INSTRM=14: banks times 1000 in their own sigma columns; bin widths with RALF.
    store(15, 200, false);
    const std::string banks = "title\nBANK 1\n1000 1 .1\n1010 2 .2\n1030 3 .3\n"
                              "BANK 2\n2000 1 1\n2010 2 1\n2020 3 1\n2040 4 1\n";
    ASSERT_TRUE(read(file("f.dat", banks), 14));
    EXPECT_EQ(cp::NPAT, 2);
    EXPECT_EQ(cp::nombre_de_points(1), 3);
    EXPECT_FLOAT_EQ(cp::Y(3, 1), 3000.0f);
    EXPECT_FLOAT_EQ(cp::sigY(2, 1), 200.0f);
    EXPECT_FLOAT_EQ(cp::sigY(4, 2), 1000.0f);
    EXPECT_EQ(cp::data_file(2).legend, "BANK_2");
    EXPECT_TRUE(cp::data_tof);
    EXPECT_EQ(cp::KS_format(2), 14);
    store(15, 200, false);
    std::string ralf = banks;
    // RALF is added to the first bank line only, yet the checks below expect the second bank to be
    // divided by its bin widths too.
    ralf.replace(ralf.find("BANK 1"), 6, "BANK 1 RALF");
    ASSERT_TRUE(read(file("g.dat", ralf), 14));
    // A width needs the next x, so each bank loses its last point: 3 become 2 and 4 become 3.
    EXPECT_EQ(cp::nombre_de_points(1), 2);
    EXPECT_EQ(cp::nombre_de_points(2), 3);
    // Count 2 times 1000 over the bin from 1010 to 1030 gives 100. The sigma below is 1 * 1000
    // over 2020 to 2040, which is 50.
    EXPECT_FLOAT_EQ(cp::Y(2, 1), 2000.0f / 20.0f);
    EXPECT_FLOAT_EQ(cp::sigY(3, 2), 1000.0f / 20.0f);
}

// The real HRPT file: counts and sigmas are both read, not derived.
TEST_F(Data_Files, RealPsiPatternAsInstrm8) {
    store(15, 50000, false);
    const std::string path = std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/PSI_DMC.dat";
    ASSERT_TRUE(read(path, 8)) << last_box();
    EXPECT_EQ(cp::title_text, "HRPT, NdNi4MgDx_V_HI,a4=3.0,N18");
    ASSERT_EQ(cp::nombre_de_points(1), 3200);
    EXPECT_FLOAT_EQ(cp::X(1, 1), 2.948f);
    // The 3200 points are 0.05 apart: 2.948 + 3199 * 0.05 = 162.898.
    EXPECT_NEAR(cp::X(3200, 1), 162.898f, 1e-3);
    EXPECT_FLOAT_EQ(cp::Y(1, 1), 7444.0f);
    // The root of 7444 is about 86.3, so 81.5 can only come from the file's own sigma block.
    EXPECT_FLOAT_EQ(cp::sigY(1, 1), 81.5f);
    EXPECT_FLOAT_EQ(cp::sigY(3200, 1), 89.7f);
    EXPECT_TRUE(cp::raw_sigma(1));
    EXPECT_EQ(cp::KS_format(1), 8);
}

} // namespace
