/*
 * Checks reading several ISIS banks from one file and writing a pattern in the free format. Inputs
 * are built as text or as patterns in memory, put through a temporary file, and compared as arrays
 * after a read or as raw text after a write. The writer is checked in three ways: by exact pieces
 * of its output, by reading the result back, and against a stored reference file. Success and
 * failure are reported through the shared ERR_Patterns and its message, so each check has to come
 * before the next library call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "library/diffraction_patterns/diffraction_patterns.h"
#include "library/runtime/format.h"
#include "patterns_test_util.h"

namespace {

namespace lp = lkrn_patterns;
namespace rt = lkrn_runtime;
using pat_test::write_temp;

// The spacing grows with the index: for x0 = 1000 and step 10 the abscissae are 1000, 1011, 1024,
// 1039 and 1056. Intensities run 1, 2, 3 and so on, and every point has the same standard
// deviation. The uneven grid makes a mean step and a single bin width distinguishable.
std::string bank(const char *head, int n, double x0, double step, double sd) {
    std::string s = std::string(head) + "\n";
    for (int i = 0; i < n; ++i)
        s += rt::write_fmt("(f10.2,f10.3,f8.4)",
                           rt::OutList{x0 + i * step * (1 + 0.1 * i), 1.0 + i, sd}) +
             "\n";
    return s;
}

TEST(ReadMultiPatterns, IsisBanks) {
    std::vector<lp::Diffraction_Pattern> pats(3);
    {
        SCOPED_TRACE("plain, fac_y 1");
        const auto path = write_temp("two.isis", "title line\nfac_y 1.0\n" +
                                                     bank("BANK 1 5 5 CONST", 5, 1000, 10, 2) +
                                                     bank("BANK 2 5 5 CONST", 5, 2000, 10, 3));
        int count = 3;
        lp::Read_Multi_Patterns(path, pats, count, "isis");
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        EXPECT_EQ(count, 2);
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(pats[k].npts, 5);
            EXPECT_EQ(pats[k].title, "title line");
            // The mode is accepted in lower case and stands in the label as it was passed.
            EXPECT_EQ(pats[k].instrument_label, " 14  - isis");
            EXPECT_EQ(pats[k].legend_x, "TOF (micro-seconds)");
            // The step is the mean spacing, here 56 / 4 = 14, and not the first interval of 11.
            EXPECT_FLOAT_EQ(pats[k].step, (pats[k].x[4] - pats[k].x[0]) / 4);
        }
        EXPECT_FLOAT_EQ(pats[0].y[2], 3.0f);
        // sigma holds the variance: the deviation of 3 in the file becomes 9.
        EXPECT_FLOAT_EQ(pats[1].sigma[0], 9.0f);
        // The file has two banks, yet the unused third element is given the file name as well.
        EXPECT_EQ(pats[2].file_name, "two.isis");
    }
    {
        SCOPED_TRACE("no fac_y; leading blanks before BANK; comment; terminator");
        // The row of zeros ends the first bank after three points, and the row at 5000 behind it
        // is skipped until the next BANK line.
        const auto path =
            write_temp("one.isis", "title\n" + bank("  BANK 1", 3, 1000, 10, 0.002) + "# note\n" +
                                       "0 0 0\n 5000 1 1\n" + bank("BANK 2", 2, 3000, 10, 0.001));
        int count = 3;
        lp::Read_Multi_Patterns(path, pats, count, "ISIS");
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        EXPECT_EQ(count, 2);
        EXPECT_EQ(pats[0].npts, 3);
        // Without a fac_y line the values are multiplied by 1000: intensity 1 becomes 1000, and
        // the deviation 0.002 becomes 2, whose square is the variance 4.
        EXPECT_FLOAT_EQ(pats[0].y[0], 1000.0f);
        EXPECT_FLOAT_EQ(pats[0].sigma[0], 4.0f);
        EXPECT_EQ(pats[1].npts, 2);
        EXPECT_FLOAT_EQ(pats[1].x[0], 3000.0f);
    }
    {
        SCOPED_TRACE("RALF");
        const auto path = write_temp("ralf.isis", "t\n" + bank("BANK 1 5 5 RALF", 5, 1000, 10, 0));
        int count = 3;
        lp::Read_Multi_Patterns(path, pats, count, "ISIS");
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        const auto &p = pats[0];
        // Each intensity is divided by the distance to the next abscissa. The last of the five
        // points has no next one, so four remain.
        EXPECT_EQ(p.npts, 4);
        // The factor of 1000 applies here too: 2 * 1000 / (1024 - 1011) is about 153.8.
        EXPECT_FLOAT_EQ(p.y[1], 1000.0f * 2 / (p.x[2] - p.x[1]));
        EXPECT_FLOAT_EQ(p.x_max, p.x[3]);
        EXPECT_FLOAT_EQ(p.sigma[1], std::fabs(p.y[1])); // no standard deviations
    }
    // Here count is the number of patterns the caller allows, which can be smaller than the vector
    // handed over.
    struct Case {
        const char *name;
        std::string text;
        int count;
        const char *mode;
        std::string message;
    };
    // The first file holds three banks where two are allowed. The second has an empty record
    // inside a bank, which is an error at its own line, the fourth. The third fails on the mode.
    const Case cases[] = {
        {"three.isis",
         "t\n" + bank("BANK 1", 2, 1, 1, 1) + bank("BANK 2", 2, 1, 1, 1) +
             bank("BANK 3", 2, 1, 1, 1),
         2, "ISIS", " Error in Intensity file, wrong number of patterns !"},
        {"blank.isis", "t\nBANK 1\n 1 2 3\n\n 4 5 6\n", 3, "ISIS",
         " Error reading an ISIS profile DATA file in " +
             (std::filesystem::temp_directory_path() / "latkern_patterns_tests" / "blank.isis")
                 .string() +
             ", line 4"},
        {"mode.isis", "t\n", 3, "XYZ", "Invalid Mode"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<lp::Diffraction_Pattern> q(3);
        int count = c.count;
        lp::Read_Multi_Patterns(write_temp(c.name, c.text), q, count, c.mode);
        EXPECT_TRUE(lp::ERR_Patterns);
        EXPECT_EQ(lp::ERR_Patterns_Mess, c.message);
        // This picks out the case with too many banks: count keeps the caller's value and the
        // first pattern is left without arrays.
        if (c.count == 2) {
            EXPECT_EQ(count, 2);
            EXPECT_FALSE(q[0].x_allocated);
        }
    }
    // GSAS is an accepted mode, but a file with a title alone gives neither an error nor a new
    // count. The call also clears the error left by the last case above.
    int count = 3;
    lp::Read_Multi_Patterns(write_temp("gsas.isis", "t\n"), pats, count, "GSAS");
    EXPECT_FALSE(lp::ERR_Patterns);
    EXPECT_EQ(count, 3);
}

// Binary mode keeps the line ends, so comparisons cover the exact bytes. A file that cannot be
// opened gives an empty string.
std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The abscissae run from 10.00 to 11.20 and the intensities from 100 to 124, so an intensity tells
// its index.
lp::Diffraction_Pattern quartz() {
    lp::Diffraction_Pattern p;
    lp::Allocate_Diffraction_Pattern(p, 25);
    p.step = 0.05f;
    p.title = "Quartz";
    for (int i = 0; i < 25; ++i) {
        p.x[i] = 10.0f + 0.05f * static_cast<float>(i);
        p.y[i] = 100.0f + static_cast<float>(i);
    }
    return p;
}

TEST(WritePatternFree, LayoutRangesMaskAndRounding) {
    const auto path = write_temp("out.dat", "old contents\n");
    auto p = quartz();
    p.y[0] = 12.5f;
    p.y[1] = -12.5f;
    p.y[2] = 123456789.0f;
    std::vector<bool> mask_v(25, false);
    mask_v[4] = mask_v[5] = true;
    bool mask[25] = {};
    mask[4] = mask[5] = true;
    lp::Write_Pattern_Free(path, p, mask);
    ASSERT_FALSE(lp::ERR_Patterns);
    // The writer changes the pattern it is given: the marked neighbours 4 and 5 both get the mean
    // of the nearest kept points 3 and 6, which is 104.5.
    EXPECT_FLOAT_EQ(p.y[4], 0.5f * (103 + 106));
    EXPECT_FLOAT_EQ(p.y[5], p.y[4]);
    const std::string text = slurp(path);
    const std::string head = "      10.000000       0.050000      11.200000  Quartz\n";
    ASSERT_EQ(text.substr(0, head.size()), head);
    // Halves round away from zero. 123456789 is stored in a float as 123456792; with nine digits
    // it outgrows the eight columns and is written whole behind a blank, so this piece has 8 + 8 +
    // 10 + 8 = 34 characters.
    EXPECT_EQ(text.substr(head.size(), 34), "      13     -13 123456792     103");

    // The limits fall between grid points and move inwards, to 10.50 and 11.00. That makes 11
    // values, hence a header and two records.
    lp::Write_Pattern_Free(path, p, {}, 10.48f, 11.02f);
    const std::string t2 = slurp(path);
    EXPECT_EQ(t2.substr(0, t2.find('\n')), "      10.500000       0.050000      11.000000  Quartz");
    EXPECT_EQ(std::count(t2.begin(), t2.end(), '\n'), 3); // 10 and 1 values
    // A lower limit beyond the last point is ignored, and the output starts at 10 again.
    lp::Write_Pattern_Free(path, p, {}, 50.0f);
    EXPECT_EQ(slurp(path).substr(0, 15), "      10.000000");

    // A marked point without a kept neighbour keeps its value.
    auto q = quartz();
    bool all[25];
    std::fill(std::begin(all), std::end(all), true);
    lp::Write_Pattern_Free(path, q, all);
    EXPECT_FLOAT_EQ(q.y[3], 103.0f);

    lp::Write_Pattern_Free("/nonexistent-folder/x.dat", q);
    EXPECT_TRUE(lp::ERR_Patterns);
    EXPECT_EQ(lp::ERR_Patterns_Mess,
              " Error opening the file: /nonexistent-folder/x.dat for writing!");
}

TEST(WritePatternFree, ReadsBackThroughTheFreeFormat) {
    // The sizes give a last record of one value, of five, and again of one after many full
    // records.
    for (int n : {11, 25, 301}) {
        SCOPED_TRACE(n);
        lp::Diffraction_Pattern p;
        lp::Allocate_Diffraction_Pattern(p, n);
        p.step = 0.02f;
        p.title = "round trip";
        for (int i = 0; i < n; ++i) {
            p.x[i] = 5.0f + 0.02f * static_cast<float>(i);
            p.y[i] = 1.0e4f * std::sin(0.1f * static_cast<float>(i)) + 0.4f;
        }
        // The first two values need nine characters, the second because of its sign. The third
        // fills the eight columns exactly and would run into its neighbour without an extra blank.
        if (n == 301) {
            p.y[0] = 2.0e8f; // too wide for the eight columns
            p.y[1] = -2.0e7f;
            p.y[2] = 12345678.0f;
        }
        const auto path = write_temp("trip.dat", "");
        lp::Write_Pattern_Free(path, p);
        lp::Diffraction_Pattern r;
        lp::Read_Pattern(path, r);
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        ASSERT_EQ(r.npts, n);
        EXPECT_EQ(r.title, "round trip");
        EXPECT_NEAR(r.step, p.step, 1e-6);
        for (int i = 0; i < n; ++i) {
            // The file stores start, step and end, so the abscissae are rebuilt from numbers with
            // six decimals and agree only within a tolerance.
            EXPECT_NEAR(r.x[i], p.x[i], 2e-5);
            // Intensities are written as whole numbers, so the rounded value must come back
            // exactly.
            EXPECT_EQ(r.y[i], std::round(p.y[i]));
        }
    }
}

} // namespace

namespace {

TEST(WritePatternFree, MatchesTheFortranLayout) {
    // The same pattern as scripts/fixtures/make_pattern_free_fixture.sh writes with gfortran.
    lp::Diffraction_Pattern p;
    lp::Allocate_Diffraction_Pattern(p, 25);
    p.step = 0.05f;
    p.title = "Quartz";
    for (int i = 0; i < 25; ++i) {
        p.x[i] = 10.0f + 0.05f * static_cast<float>(i);
        p.y[i] = 100.0f + 7.25f * static_cast<float>(i);
    }
    // Halves show which rounding is in use: away from zero 2.5 gives 3 and -0.5 gives -1, to even
    // they give 2 and 0. 99999.5 gains a digit when it is rounded up.
    const float first[] = {12.5f, -12.5f, 2.5f, -0.5f, 99999.5f};
    std::copy(std::begin(first), std::end(first), p.y.begin());
    const auto path = write_temp("quartz_free.dat", "");
    lp::Write_Pattern_Free(path, p);
    ASSERT_FALSE(lp::ERR_Patterns);
    EXPECT_EQ(slurp(path), slurp(pat_test::data("quartz_free.dat")));
}

} // namespace
