// The reflection files of the data kinds through whole runs: where each kind ends, the
// formats of kind 5, the header of kinds 3 and 7, the repairs of intensities and sigmas, and
// reflections with indices that are not integers.
#include "library/runtime/fixed_text.h"
#include "tests/tools/siftora/siftora_test_util.h"

namespace {

using namespace siftora_test;

const std::string Cubic = "CELL 5 5 5 90 90 90\nWAVE 1.0\nSPGR P 1\n";

struct Run_Result {
    lkrn_test::Process_Result r;
    std::vector<std::string> out, in;
};

Run_Result run(Run_Dir &dir, int kind, const std::string &file, const std::string &extra = Cubic) {
    dir.write("in.dat", file);
    Run_Result x;
    x.r = dir.red(red_head("in.dat", extra + "HKL_T " + std::to_string(kind) + "\n"));
    x.out = dir.file("out.out");
    x.in = dir.file("out.int");
    return x;
}

std::string read_count(int n) {
    return " => Total number of reflections read: " + lkrn_text::fit_right(std::to_string(n), 6);
}

TEST(SiftoraReaders, WhereEachKindEnds) {
    struct Case {
        int kind;
        std::string file;
        int count;
        std::string extra;
        int independent = 0; // when not count: equal records form groups
    };
    const std::string col4 =
        "     1   1   0   0     10.00      1.00   11.48    5.74    0.00    0.00\n"
        "     2   0   1   0     11.00      1.00   11.48    5.74    0.00    0.00\n"
        "     3   1   1   0     12.00      1.00   16.26    8.13    0.00    0.00\n";
    const std::vector<Case> cases = {
        // A 0 0 0 line in the middle ends the data.
        {0,
         "   1   0   0   10.00    1.00\n   0   1   0   11.00    1.00\n   1   1   0   12.00    "
         "1.00\n"
         "   0   0   0    0.00    0.00\n   2   0   0   13.00    1.00\n",
         3, Cubic},
        // Without it, the end of the file.
        {0,
         "   1   0   0   10.00    1.00\n   0   1   0   11.00    1.00\n   1   1   0   12.00    "
         "1.00\n"
         "   2   0   0   13.00    1.00\n",
         4, Cubic},
        // The last record of kind 2 counts without its second line.
        {2,
         "     1  1.000  0.000  0.000     10.00      1.00   10.00   20.00   30.00\nsecond\n"
         "     2  0.000  1.000  0.000     11.00      1.00   10.00   20.00   30.00\nsecond\n"
         "     3  1.000  1.000  0.000     12.00      1.00   10.00   20.00   30.00\n",
         3, Cubic},
        // Kind 4 stops at run number 0.
        {4,
         col4 + "     0   2   0   0     13.00      1.00   23.07   11.54    0.00    0.00\n" + col4,
         3, "SPGR P 1\n"},
        {4, col4 + col4, 6, "SPGR P 1\n", 3},
        {6,
         "   1  1.00  0.00  0.00     10.00      1.00   11.48    5.74    0.00    0.00\n"
         "   2  0.00  1.00  0.00     11.00      1.00   11.48    5.74    0.00    0.00\n"
         "   3  1.00  1.00  0.00     12.00      1.00   16.26    8.13    0.00    0.00\n",
         3, "SPGR P 1\n"},
        {9,
         "     1    1.0000    0.0000    0.0000     10.00      1.00   11.48    5.74    0.00    "
         "0.00\n"
         "     2    0.0000    1.0000    0.0000     11.00      1.00   11.48    5.74    0.00    "
         "0.00\n"
         "     3    1.0000    1.0000    0.0000     12.00      1.00   16.26    8.13    0.00    "
         "0.00\n",
         3, "SPGR P 1\n"},
    };
    for (const Case &c : cases) {
        Run_Dir dir;
        const Run_Result x = run(dir, c.kind, c.file, c.extra);
        EXPECT_EQ(x.r.status, 0) << c.kind << "\n" << x.r.out;
        EXPECT_TRUE(has_line(lines(x.r.out), read_count(c.count))) << c.kind << "\n" << x.r.out;
        EXPECT_TRUE(contains(
            x.r.out,
            " => Number of valid independent   reflections: " +
                lkrn_text::fit_right(std::to_string(c.independent ? c.independent : c.count), 10)))
            << c.kind;
    }
}

// Indices 0 0 0 are no reflection: in the kinds whose data do not end at them (a free-format
// SHELX list keeps its end line) the record is removed, so that no 0 0 0 line ends the
// refinement's reading of the .int file before its first reflection.
TEST(SiftoraReaders, OriginIsRemovedWhereItDoesNotEndTheData) {
    struct Case {
        int kind;
        std::string file, extra;
    };
    const std::string nacl = "CELL 5.641087 5.641087 5.641087 90 90 90\nWAVE 0.71073\n";
    const std::vector<Case> cases = {
        {1, "1 1 1 10 1 1\n-1 1 1 12 1 2\n2 0 0 13 1 1\n0 0 0 0.00 0.00 0\n",
         nacl + "SPGR F m -3 m\n"},
        {1, "0 0 0 0 0\n1 0 0 10 1\n0 1 0 11 1\n1 1 0 12 1\n", Cubic},
        // A matrix that keeps the origin where it is.
        {1, "1 0 0 10 1\n0 1 0 11 1\n0 0 0 5 1\n1 1 0 12 1\n",
         Cubic + "TRANSF 0 1 0 1 0 0 0 0 -1\n"},
        {2,
         "     1  0.000  0.000  0.000     10.00      1.00   10.00   20.00   30.00\nsecond\n"
         "     2  1.000  0.000  0.000     10.00      1.00   10.00   20.00   30.00\nsecond\n"
         "     3  0.000  1.000  0.000     11.00      1.00   10.00   20.00   30.00\nsecond\n"
         "     4  1.000  1.000  0.000     12.00      1.00   10.00   20.00   30.00\nsecond\n",
         Cubic},
        {6,
         "   1  0.00  0.00  0.00     10.00      1.00    0.00    0.00    0.00    0.00\n"
         "   2  1.00  0.00  0.00     10.00      1.00   11.48    5.74    0.00    0.00\n"
         "   3  0.00  1.00  0.00     11.00      1.00   11.48    5.74    0.00    0.00\n"
         "   4  1.00  1.00  0.00     12.00      1.00   16.26    8.13    0.00    0.00\n",
         "SPGR P 1\n"},
        {9,
         "     1    1.0000    0.0000    0.0000     10.00      1.00   11.48    5.74    0.00    "
         "0.00\n"
         "     2    0.0000    0.0000    0.0000     11.00      1.00    0.00    0.00    0.00    "
         "0.00\n"
         "     3    0.0000    1.0000    0.0000     11.00      1.00   11.48    5.74    0.00    "
         "0.00\n"
         "     4    1.0000    1.0000    0.0000     12.00      1.00   16.26    8.13    0.00    "
         "0.00\n",
         "SPGR P 1\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        Run_Dir dir;
        const Run_Result x = run(dir, c.kind, c.file, c.extra);
        ASSERT_EQ(x.r.status, 0) << x.r.out;
        EXPECT_TRUE(has_line(lines(x.r.out), read_count(3))) << x.r.out;
        EXPECT_TRUE(contains(x.r.out, " => Removed reflection (0 0 0) at line "));
        ASSERT_GE(x.in.size(), 4u);
        for (std::size_t i = 3; i < x.in.size(); ++i)
            EXPECT_NE(x.in[i].substr(0, 12), "   0   0   0");
    }
}

TEST(SiftoraReaders, KindFiveFormatFromTheDotsOfTheFirstLine) {
    {
        // The tenth character is a dot: the fixed format.
        Run_Dir dir;
        const Run_Result x =
            run(dir, 5,
                "     1  1.00  0.00  0.00     10.  1.   11.48    5.74    0.00    0.00\n"
                "     2  0.00  1.00  0.00     12.  1.   11.48    5.74    0.00    0.00\n"
                "     3  1.00  1.00  0.00     20.  2.   16.26    8.13    0.00    0.00\n",
                "SPGR P 1\n");
        ASSERT_EQ(x.r.status, 0) << x.r.out;
        EXPECT_FALSE(contains(x.r.out, "Will use format"));
        EXPECT_TRUE(has_line(x.out, "       3   1   1   0                        20.000       "
                                    "2.000           3   16.2600"));
    }
    {
        // Dots in columns 11 and 19: the format is built from them.
        Run_Dir dir;
        const Run_Result x =
            run(dir, 5,
                "     1   1.000   0.000   0.000     10.00      1.00   11.48    5.74"
                "    0.00    0.00\n"
                "     2   0.000   1.000   0.000     12.00      1.00   11.48    5.74"
                "    0.00    0.00\n"
                "     3   1.000   1.000   0.000     20.00      2.00   16.26    8.13"
                "    0.00    0.00\n",
                "SPGR P 1\n");
        ASSERT_EQ(x.r.status, 0) << x.r.out;
        EXPECT_TRUE(has_line(lines(x.r.out), " => Will use format (i6,3f8.3,2f10.2,4f8.2)"));
        EXPECT_TRUE(has_line(x.out, "       3   1   1   0                        20.000       "
                                    "2.000           3   16.2600"));
        // The listing keeps naming the fixed format.
        EXPECT_TRUE(
            has_line(x.out, " Format of the reflections file =>  (i6,3f6.2,f8.0,f4.0,4f8.2) "));
    }
    {
        // Decimals that come out negative give no usable format.
        Run_Dir dir;
        const std::string first = "     1             1.0     1.0   0.000     10.00      1.00";
        const Run_Result x = run(dir, 5, first + "\n" + first + "\n" + first + "\n", "SPGR P 1\n");
        EXPECT_NE(x.r.status, 0);
        EXPECT_TRUE(contains(x.r.out, " => Cannot build the reading format from the first line "
                                      "of the file:\n => " +
                                          first + "\n"));
    }
}

TEST(SiftoraReaders, KindThreeTakesTheWavelengthOfItsHeader) {
    Run_Dir dir;
    const Run_Result x =
        run(dir, 3,
            "old title\n(3i4,2F14.4,i5,4f8.2)\n  1.54060   0   0\n"
            "   1   0   0       10.0000        1.0000    1   17.72    8.86    0.00    0.00\n"
            "   0   1   0       12.0000        1.0000    1   17.72    8.86    0.00    0.00\n"
            "   1   1   0       20.0000        2.0000    1   25.17   12.58    0.00    0.00\n",
            "SPGR P 1\n");
    ASSERT_EQ(x.r.status, 0) << x.r.out;
    ASSERT_EQ(x.in.size(), 6u);
    EXPECT_EQ(x.in[1], "(3i4,2F14.4,i5,4f8.2)");
    EXPECT_EQ(x.in[2], "  1.54060   0   0");
    EXPECT_EQ(x.in[3],
              "   1   0   0       10.0000        1.0000    1   17.72    8.86    0.00    0.00");
}

// The .int files that the refinement program writes (its merged and calculated lists) have
// comment lines before the wavelength and the reflections, which its own reader passes over;
// siftora took the first for the wavelength line and read no reflection.
TEST(SiftoraReaders, KindThreeReadsTheRefinementProgramsOwnIntFiles) {
    const std::string rows =
        "   1   0   0      10.0000       1.0000  1  0.1000  1.0000  0.0000  0.0000\n"
        "   0   1   0      12.0000       1.0000  1  0.1000  1.0000  0.0000  0.0000\n"
        "   1   1   0      20.0000       2.0000  1  0.1414  1.0000  0.0000  0.0000\n";
    for (const std::string &heading :
         {std::string(), std::string("!  h   k   l      Gcalc   pseudo-sig  Cod Extinction(y) "
                                     "q(=sin^2(gam)\n")}) {
        SCOPED_TRACE(heading);
        Run_Dir dir;
        const Run_Result x = run(dir, 3,
                                 "NaCl\n(3i4,2f13.4,i3,4f8.4)\n!  Lambda  Itypdata  iPow \n"
                                 "  0.7107       0       0\n" +
                                     heading + rows,
                                 "SPGR P 1\n");
        ASSERT_EQ(x.r.status, 0) << x.r.out;
        EXPECT_TRUE(has_line(lines(x.r.out), read_count(3))) << x.r.out;
        ASSERT_EQ(x.in.size(), 6u);
        EXPECT_EQ(x.in[2], "  0.71070   0   0");
        EXPECT_EQ(x.in[5].substr(0, 40), "   1   1   0       20.0000        2.0000");
    }
}

// The F^2 lists that the refinement program extracts (its Hkl 4 files) have the space group
// and cell as a comment line between the title and the format line, and three angles after the
// code, not four; its own reader passes over the one and gives the other the real it lacks.
// siftora took the comment for the format and the next line for the fourth angle.
TEST(SiftoraReaders, KindThreeReadsTheRefinementProgramsExtractedLists) {
    const std::string title = ">Phase no.:   1 PbSO4                3 reflections, N&T:        0"
                              "    0.00    (The # of eff. reflections may be lower)\n";
    const std::string cell = "!  SPGR: P n m a;  CELL:      8.48208     5.39931     6.96097    "
                             "90.00000    90.00000    90.00000\n";
    struct Case {
        std::string head, rows, last;
    };
    const std::vector<Case> cases = {
        {title + cell + "(3i4,2f14.4,i4,3f8.4)\n  1.5405   0   0\n",
         "   1   0   1        0.1990        0.0113   1\n"
         "   0   1   1       16.3409        0.0550   1\n"
         "   2   0   0        9.6655        0.0413   1\n",
         "   2   0   0        9.6655        0.0413"},
        // The fields widened (for an F^2 of another reflection beyond them), a comment of another
        // kind.
        {title + "# extracted\n" + cell + "(3i4,2f17.4,i4,3f8.4)\n  1.9090   0   0\n",
         "   1   0   1           0.1990           0.0113   1\n"
         "   0   1   1       25000.5000         550.0000   1\n"
         "   2   0   0           9.6655           0.0413   1\n",
         "   0   1   1    25000.5000      550.0000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.head);
        Run_Dir dir;
        const Run_Result x =
            run(dir, 3, c.head + c.rows, "CELL 8.48208 5.39931 6.96097 90 90 90\nSPGR P n m a\n");
        ASSERT_EQ(x.r.status, 0) << x.r.out;
        EXPECT_TRUE(has_line(lines(x.r.out), read_count(3))) << x.r.out;
        ASSERT_EQ(x.in.size(), 6u);
        bool found = false;
        for (const std::string &l : x.in)
            found = found || l.substr(0, 40) == c.last;
        EXPECT_TRUE(found) << c.last;
    }
}

TEST(SiftoraReaders, KindSevenCopiesItsHeaderAndOrdersBySinThetaOverLambda) {
    Run_Dir dir;
    const std::string head = "TOF Laue list\n! a comment\n(3i4,2f10.2,i4,4f8.4)\n"
                             "  2 1.0 2.0\n";
    const Run_Result x =
        run(dir, 7,
            head + "   2   0   0     30.00      3.00   1  1.0000 90.0000  1.0000  0.1000\n"
                   "# between\n"
                   "   1   0   0     10.00      1.00   2  1.5000 60.0000  1.0000  0.2000\n"
                   "   1   1   0     20.00      2.00   3  2.0000 45.0000  1.0000  0.3000\n"
                   "   0   0   0      0.00      0.00   0  0.0000  0.0000  0.0000  0.0000\n"
                   "   3   0   0     40.00      4.00   4  1.0000 20.0000  1.0000  0.4000\n",
            "CELL 5 5 5 90 90 90\nSPGR P 1\n");
    ASSERT_EQ(x.r.status, 0) << x.r.out;
    EXPECT_EQ(x.in, (std::vector<std::string>{
                        "TOF Laue list", "! a comment", "(3i4,2f10.2,i4,4f8.4)", "  2 1.0 2.0",
                        "# between",
                        "   1   0   0     10.00      1.00   2  1.5000 60.0000  1.0000  0.2000",
                        "   1   1   0     20.00      2.00   3  2.0000 45.0000  1.0000  0.3000",
                        "   2   0   0     30.00      3.00   1  1.0000 90.0000  1.0000  0.1000"}));
    EXPECT_TRUE(has_line(x.out, " Format of the reflections file => (3i4,2f10.2,i4,4f8.4)"));
    // The key of the listing is sin(theta)/lambda: 1/(2*5) for 1 0 0.
    EXPECT_TRUE(has_line(x.out, "       1   1   0   0                        10.000       1.000"
                                "           0    0.1000"));
}

TEST(SiftoraReaders, KindSevenWithAPropagationVectorAddsTheArmOfEachLine) {
    Run_Dir dir;
    const std::string head = "TOF Laue list\n(3i4,i3,2f10.2,i4,4f8.4)\n  next line\n  1\n"
                             "  1  0.5 0.0 0.0\n";
    const Run_Result x =
        run(dir, 7,
            head + "   1   0   0  1     10.00      1.00   1  1.0000 60.0000  1.0000  0.2000\n"
                   "  -1   0   0  1     12.00      1.00   1  1.0000 60.0000  1.0000  0.2000\n"
                   "   1   0   0  0     20.00      2.00   3  2.0000 45.0000  1.0000  0.3000\n"
                   "   0   0   0  0      0.00      0.00   0  0.0000  0.0000  0.0000  0.0000\n",
            "CELL 5 5 5 90 90 90\nSPGR P m m m\nKVEC 0.5 0 0\n");
    ASSERT_EQ(x.r.status, 0) << x.r.out;
    EXPECT_EQ(x.in,
              (std::vector<std::string>{
                  "TOF Laue list", "(3i4,i3,2f10.2,i4,4f8.4)", "  next line", "  1",
                  "  1  0.5 0.0 0.0", "     1  ! Number of Propagation vectors (star_k)",
                  "   1    0.5000    0.0000    0.0000",
                  "  -1   0   0  1     12.00      1.00   1  1.0000 60.0000  1.0000  0.2000",
                  "   1   0   0  0     20.00      2.00   3  2.0000 45.0000  1.0000  0.3000",
                  "   1   0   0  1     10.00      1.00   1  1.0000 60.0000  1.0000  0.2000"}));
    EXPECT_TRUE(has_line(x.out, " For reading:  h k l ivk Fsqr s(Fsqr) Cod  Lambda Twotheta "
                                "Absorpt. Tbar "));
    // The observation and summary lines of the real-index layout.
    EXPECT_TRUE(has_line(x.out, "       3  1.5000  0.0000  0.0000                        10.000"
                                "       1.000      1   0   0    1           0    0.1500"));
    EXPECT_TRUE(has_line(x.out, "   =>  1.5000  0.0000  0.0000      1      3      3      10.000"
                                "       1.000"));
    // A vector number the header does not hold is refused at its line: the satellite was kept
    // at the indices of the main reflection 1 0 0 and averaged with it.
    Run_Dir bad;
    const Run_Result y =
        run(bad, 7,
            head + "   1   0   0  1     10.00      1.00   1  1.0000 60.0000  1.0000  0.2000\n"
                   "   1   0   0  2     12.00      1.00   1  1.0000 60.0000  1.0000  0.2000\n"
                   "   1   0   0  0     20.00      2.00   3  2.0000 45.0000  1.0000  0.3000\n",
            "CELL 5 5 5 90 90 90\nSPGR P m m m\nKVEC 0.5 0 0\n");
    EXPECT_EQ(y.r.status, 1) << y.r.out;
    EXPECT_EQ(lines(y.r.out).back(),
              " => in.dat, line 7: vector 2 is not one of the 1 of the header");
}

TEST(SiftoraReaders, NonPositiveIntensityAndSigmaAreRepairedByKind) {
    {
        Run_Dir dir;
        const Run_Result x = run(dir, 1, "1 0 0 -5 0\n0 1 1 12 1\n1 1 1 20 2\n");
        ASSERT_EQ(x.r.status, 0) << x.r.out;
        // 1e-4 with the square root of it as sigma.
        EXPECT_TRUE(has_line(x.out, "       1   1   0   0                         0.000       "
                                    "0.010           0   11.4783"));
    }
    {
        Run_Dir dir;
        const Run_Result x =
            run(dir, 4,
                "     1   1   0   0     -5.00      0.00   11.48    5.74    0.00    0.00\n"
                "     2   0   1   1     11.00      1.00   16.26    8.13    0.00    0.00\n"
                "     3   1   1   1     12.00      1.00   19.95    9.97    0.00    0.00\n",
                "SPGR P 1\n");
        ASSERT_EQ(x.r.status, 0) << x.r.out;
        EXPECT_TRUE(has_line(x.out, "       1   1   0   0                         0.001       "
                                    "0.004           1   11.4800"));
    }
}

TEST(SiftoraReaders, NonIntegerIndicesAreRemovedWithoutAVectorOrMatrix) {
    Run_Dir dir;
    const Run_Result x = run(dir, 1, "1 0 0 10 1\n0.5 0 0 12 1\n0 1 1 20 2\n1 1 1 30 2\n");
    ASSERT_EQ(x.r.status, 0) << x.r.out;
    const auto screen = lines(x.r.out);
    EXPECT_TRUE(has_line(screen, " => Removed reflection (non-integer):    0.500   0.000   0.000"));
    EXPECT_TRUE(has_line(screen, read_count(3)));
    // With a matrix that makes them integral they stay.
    Run_Dir dir2;
    const Run_Result y = run(dir2, 1, "1 0 0 10 1\n0.5 0 0 12 1\n0 1 1 20 2\n",
                             Cubic + "TRANSF 2 0 0 0 2 0 0 0 2\n");
    ASSERT_EQ(y.r.status, 0) << y.r.out;
    EXPECT_TRUE(has_line(lines(y.r.out), read_count(3)));
}

// Hexagonal indices of a rhombohedral crystal brought to rhombohedral axes: a reflection off
// the obverse lattice (-h+k+l not a multiple of 3) has fractional indices and is removed, in
// the integer and the real layouts; it was rounded to its neighbour (1 0 0), whose average
// went from 100 to 52.5.
TEST(SiftoraReaders, MatrixToFractionalIndicesRemovesTheReflection) {
    const std::string items =
        "CELL 5.1286 5.1286 5.1286 55.28 55.28 55.28\nWAVE 0.71073\nSPGR R -3 m:R\n"
        "TRANSF 0.666667 0.333333 0.333333 -0.333333 0.333333 0.333333 -0.333333 -0.666667 "
        "0.333333\n";
    struct Case {
        int kind;
        std::string file;
    };
    const std::string angles = "    5.00    0.00    0.00    0.00\n";
    const std::vector<Case> cases = {
        {0, "   1   0   1  100.00    1.00\n   0   1   2   50.00    1.00\n"
            "   1   0   0    5.00    1.00\n   0   0   3   20.00    1.00\n"},
        {1, "1 0 1 100 1\n0 1 2 50 1\n1 0 0 5 1\n0 0 3 20 1\n"},
        {4, "     1   1   0   1    100.00      1.00" + angles +
                "     2   0   1   2     50.00      1.00" + angles +
                "     3   1   0   0      5.00      1.00" + angles +
                "     4   0   0   3     20.00      1.00" + angles},
        {9, "     1    1.0000    0.0000    1.0000    100.00      1.00" + angles +
                "     2    0.0000    1.0000    2.0000     50.00      1.00" + angles +
                "     3    1.0000    0.0000    0.0000      5.00      1.00" + angles +
                "     4    0.0000    0.0000    3.0000     20.00      1.00" + angles},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("HKL_T " + std::to_string(c.kind));
        Run_Dir dir;
        const Run_Result x = run(dir, c.kind, c.file, items);
        ASSERT_EQ(x.r.status, 0) << x.r.out;
        const auto screen = lines(x.r.out);
        EXPECT_TRUE(
            has_line(screen, " => Removed reflection (non-integer):    0.667  -0.333  -0.333"))
            << x.r.out;
        EXPECT_TRUE(has_line(screen, read_count(3)));
        bool found = false;
        for (const std::string &l : x.in)
            if (l.rfind("   1   0   0      100.0000        1.0000    1", 0) == 0)
                found = true;
        EXPECT_TRUE(found) << dir.text("out.int");
    }
}

TEST(SiftoraReaders, TooFewReflectionsNameTheLastLine) {
    Run_Dir dir;
    const Run_Result x =
        run(dir, 3, "title\n(3i4,2F14.4,i5,4f8.2)\n  1.54060   0   0\n", "SPGR P 1\n");
    EXPECT_EQ(x.r.status, 1);
    EXPECT_TRUE(has_line(lines(x.r.out), " => Last read line: 1.54060   0   0"));
    EXPECT_EQ(lines(x.r.out).back(), " => in.dat");
}

// A bad control item or reflection record stops the run with status 1 and a console line
// that names the file and its line; the data no longer end silently at a bad record (200 of
// 400 records were read and the run said O.K.), and no NaN reaches the .int file.
TEST(SiftoraReaders, BadInputsStopAtTheirLine) {
    std::string four_hundred;
    for (int i = 1; i <= 400; ++i)
        four_hundred += i == 201 ? "1 0 x 10.0 1.0\n"
                                 : std::to_string(i % 7) + " " + std::to_string(i % 5) + " " +
                                       std::to_string(i % 3 + 1) + " 10.0 1.0\n";
    const std::string few = "1 0 0 10 1\n0 1 0 11 1\n1 1 0 12 1\n";
    struct Case {
        std::string items, data, console;
    };
    const std::vector<Case> cases = {
        {Cubic + "HKL_T 1\n", four_hundred,
         " => in.dat, line 201: the reflection record cannot be read"},
        {Cubic + "HKL_T 0\n", "   1   0   0   10.00    1.00\n   0   1   0 1.0e+40    1.00\n",
         " => in.dat, line 2: the reflection record cannot be read"},
        // Indices the .int file's columns cannot hold; one wrapped round in the symmetry
        // arithmetic before.
        {Cubic + "HKL_T 1\n", "1 0 0 10 1\n-1e20 1 1 10 1\n0 1 0 11 1\n",
         " => in.dat, line 2: an index is beyond 999"},
        {Cubic + "HKL_T 1\n", "1 0 0 10 1\n1 1000 0 10 1\n0 1 0 11 1\n",
         " => in.dat, line 2: an index is beyond 999"},
        {Cubic + "TRANSF 1000 0 0 0 1 0 0 0 1\nHKL_T 1\n", few,
         " => in.dat, line 1: an index is beyond 999 after the transformation"},
        {"CELL 1e40 5 5 90 90 90\nWAVE 1.0\nSPGR P 1\nHKL_T 1\n", few,
         " => x.red, line 4: the argument of CELL cannot be read"},
        {"CELL 1e30 1e30 1e30 90 90 90\nWAVE 1.0\nSPGR P 1\nHKL_T 1\n", few,
         " => x.red, line 4: the argument of CELL cannot be read"},
        {Cubic + "KVEC nan 0 0\nHKL_T 1\n", few, " => x.red, line 7"},
        // A fraction reads its numerator and ends the read: k = (0, 0, 1), a matrix of zeros.
        {Cubic + "KVEC 0 0 1/2\nHKL_T 1\n", few, " => x.red, line 7"},
        {Cubic + "TRANSF 1 0 0 0 1 0 0 0 1/2\nHKL_T 1\n", few,
         " => x.red, line 7: the argument of TRANS cannot be read"},
        {Cubic + "WAVE inf\nHKL_T 1\n", few,
         " => x.red, line 7: the argument of WAVE cannot be read"},
        {"WAVE 1.0\nSPGR P 1\nHKL_T 1\n", few, " => x.red"},
        {Cubic + "HKL_T 1\n", "", " => in.dat"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.items);
        Run_Dir dir;
        const std::string red = red_head("in.dat", c.items);
        dir.write("in.dat", c.data);
        const auto r = dir.red(red);
        EXPECT_EQ(r.status, 1) << r.out;
        // The argument's line is quoted after the reason.
        EXPECT_EQ(lines(r.out).back().substr(0, c.console.size()), c.console) << r.out;
        EXPECT_FALSE(contains(dir.text("out.int"), "NaN"));
        EXPECT_EQ(dir.text("in.dat"), c.data);
        EXPECT_EQ(dir.text("x.red"), red);
    }
    Run_Dir dir;
    const auto r = dir.red(red_head("none.dat", Cubic + "HKL_T 1\n"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines(r.out).back(), " => File: none.dat not found!");
    EXPECT_EQ(count(r.out, "not found"), 1) << r.out;
}

// A record cut short before its sigma field is refused at its line, in the free and the fixed
// layouts: its blanks read as zeros, or the free-format line took the numbers of the next, and
// the repaired sigma of its zero intensity outweighed every other member of its group (the
// 2 2 0 average of NaCl went from 640000 to 0.0001). The same file with the line whole reads
// all four records; a blank line keeps its meaning.
TEST(SiftoraReaders, CutRecordsStopAtTheirLine) {
    struct Case {
        int kind;
        std::string whole, cut, second; // a record, the same record cut, a kind-2 second line
        int line;                       // of the cut record
        int column;                     // where its sigma field begins
    };
    const std::string angles = "    5.00    0.00    0.00    0.00";
    const std::vector<Case> cases = {
        {0, "   1   1   0   12.00    1.00", "   1   1   0   12.00", "", 3, 21},
        {1, "1 1 0 12.0 1.0", "1 1 0 12.0", "", 3, 0},
        // A slash ends a free-format read: the sigma after it was left at zero.
        {1, "1 1 0 12.0 1.0", "1 1 0 12.0 / 1.0", "", 3, 0},
        {2, "     3  1.000  1.000  0.000     12.00      1.00    0.00    0.00    0.00",
         "     3  1.000  1.000  0.000     12.00", "second line", 5, 38},
        {4, "     3   1   1   0     12.00      1.00" + angles, "     3   1   1   0     12.00", "",
         3, 29},
        {5, "     3  1.00  1.00  0.00     12.  1." + angles, "     3  1.00  1.00  0.00     12.", "",
         3, 33},
        {6, "   3  1.00  1.00  0.00     12.00      1.00" + angles,
         "   3  1.00  1.00  0.00     12.00", "", 3, 33},
        {8, "       3   1.000   1.000   0.000   0.000   0.000   0.000      1.20      0.01",
         "       3   1.000   1.000   0.000   0.000   0.000   0.000      1.20", "", 3, 67},
        {9, "     3    1.0000    1.0000    0.0000     12.00      1.00" + angles,
         "     3    1.0000    1.0000    0.0000     12.00", "", 3, 47},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("HKL_T " + std::to_string(c.kind));
        // The cut record among three whole measurements of the same reflection.
        const std::string tail = c.second.empty() ? "\n" : "\n" + c.second + "\n";
        const std::string head = c.whole + tail + c.whole + tail;
        const std::string rest = c.whole + tail;
        Run_Dir whole;
        const Run_Result w = run(whole, c.kind, head + c.whole + tail + rest);
        EXPECT_EQ(w.r.status, 0) << w.r.out;
        EXPECT_TRUE(has_line(lines(w.r.out), read_count(4))) << w.r.out;
        Run_Dir cut;
        const Run_Result x = run(cut, c.kind, head + c.cut + tail + rest);
        EXPECT_EQ(x.r.status, 1) << x.r.out;
        EXPECT_EQ(lines(x.r.out).back(),
                  " => in.dat, line " + std::to_string(c.line) + ": " +
                      (c.kind == 1
                           ? std::string("the line holds fewer than the five numbers h k "
                                         "l F2 sigma")
                           : "the record ends before its sigma column " + std::to_string(c.column)))
            << x.r.out;
    }
    // A blank line is skipped in the free format and ends a SHELX-like list, as before.
    Run_Dir blank;
    const Run_Result f = run(blank, 1, "1 0 0 10 1\n\n0 1 0 11 1\n0 0 1 12 1\n");
    EXPECT_EQ(f.r.status, 0) << f.r.out;
    EXPECT_TRUE(has_line(lines(f.r.out), read_count(3))) << f.r.out;
}
} // namespace
