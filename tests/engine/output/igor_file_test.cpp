/*
 * Writes Igor text files and checks their waves, plot commands and annotation texts. The fixture's
 * write() opens unit 17, calls the writer and returns the finished lines, so each test only
 * prepares a scan, reflections, regions and names in the global tables first. Commands are mostly
 * matched as whole lines wherever they stand, while the main waves are checked by index because
 * their rows follow the header directly.
 */
#include "engine/output/igor_file.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "tests/engine/output/plot_scenario.h"

namespace {

namespace ig = lkrn_igor_file;
namespace t = lkrn_engine_tables;
using lkrn_test::Plot_Scenario;

class IgorFile : public ::testing::Test {
protected:
    void SetUp() override {
        lkrn_run_globals::Run_File_Names[0] = "run1";
        t::Title = "COMM Silicon";
    }
    // The file's lines; the writer closes unit 17, so it writes to a file.
    std::vector<std::string> write(int nref, int nph, float chi2 = 1.25f) {
        // Replace starts from an empty file on each call, so a test may write several times. The
        // name is fixed here; changing Run_File_Names alters only the text inside the file.
        lkrn_runtime::Open_Options o;
        o.status = lkrn_runtime::Status::Replace;
        o.action = lkrn_runtime::Action::Write;
        lkrn_runtime::open_unit(17, "run1.prf", o);
        // The point count is taken from the run dimensions, so the scan must be laid down before
        // write() is called.
        const int n = lkrn_run_dimensions::Run_Dimensions.NPTS[0];
        ig::Write_Igor_File(1, nref, nph, n, chi2);
        // The unit has to be closed by now, because the lines are read back from the file next.
        EXPECT_FALSE(lkrn_runtime::unit_opened(17));
        return sc.file_lines("run1.prf");
    }
    // Matches a complete line, blanks included, but says nothing about where it stands.
    static bool has(const std::vector<std::string> &l, const std::string &s) {
        return std::find(l.begin(), l.end(), s) != l.end();
    }
    Plot_Scenario sc;
};

TEST_F(IgorFile, WavesTicksRegionsAndOffsets) {
    // d = 3000, two phases: g = 100, q = 25.
    sc.scan(1, 3, 30.0f, 0.5f);
    auto &pa = lkrn_work_arrays::Point_Arrays;
    pa.Y(1, 0) = 3000.0f;
    pa.YC(1, 0) = 2900.0f;
    pa.Y(2, 0) = 5000.0f; // beyond Thmax: written, not counted
    pa.TXV(2, 0) = 99.0f;
    lkrn_test::Prf_Scenario::reflections(1, {{1, 1, 0, 0, 1, 31.5f}, {2, 1, 1, 0, 1, 30.7f}});
    t::Nex[0] = 1;
    // The region starts below the first point at 30.0 and ends on the second, so only its lower
    // limit has to be clipped.
    t::Excluded_Low[0][0] = 20.0f;
    t::Excluded_High[0][0] = 30.5f;
    t::Phase_Header[0].Name = "Si";
    t::Phase_Header[1].Name = "Al2O3 \"corundum\"";
    const auto l = write(2, 2);
    ASSERT_GT(l.size(), 10u);
    EXPECT_EQ(l[0], "IGOR");
    EXPECT_EQ(l[1], "WAVES     TwoTheta,       Iobs,   Icalc,  Diff");
    EXPECT_EQ(l[2], "BEGIN");
    EXPECT_EQ(l[4], "      30.500     3000.00     2900.00      100.00");
    EXPECT_TRUE(has(l, "WAVES     Phase1, tik1"));
    // The vertical places follow from g = 100 and q = 25: ticks at -100, the second phase shifted
    // by -(100 + 25) = -125, regions at -100 - 125 = -225 and the difference at -225 - 125 = -350.
    EXPECT_TRUE(has(l, "      31.500       -100"));
    EXPECT_TRUE(has(l, "WAVES Excrg1, excl1"));
    EXPECT_TRUE(has(l, "       30.00       -225")); // clipped to Thmin
    EXPECT_TRUE(has(l, "       30.50       -225"));
    EXPECT_TRUE(has(l, "X Modify offset(tik2)={0,  -125}"));
    EXPECT_TRUE(has(l, "X Modify offset(Diff)={0,   -350}"));
    EXPECT_TRUE(has(l, "X Append tik2 vs Phase2"));
    EXPECT_TRUE(has(l, "X | Title of data set:  Silicon"));
    EXPECT_TRUE(has(l, "X | Date of run: 07/03/2026 / 09:05:04.3"));
    // The doubled backslashes are single ones in the file, where Igor reads \r as a line break and
    // \Z09 as a font size. The quotes around corundum are gone from the phase name.
    const std::string box = "X TextBox /F=2/S=3/A=RT \"Files: run1\\rDate of fit: \\Z09 "
                            "07/03/2026/ 09:05:04.3\\Z12\\rSi\\rAl2O3 corundum\\rChi2 =    1.25\"";
    EXPECT_TRUE(has(l, box));
    EXPECT_EQ(l.back(), "X Beep");
}

// The waves read back by blanks with six figures of the largest count: counts normalised to
// a monitor (1E-4), as measured, and summed to 1E10, their difference below zero. Two
// decimals left normalised counts none, and a count of 1E9 was asterisks.
TEST_F(IgorFile, WavesOfAnySizeReadBackByBlanks) {
    const float obs[4] = {1234.567f, 345.6789f, 23.45678f, 4.567891f};
    for (const float factor : {1.0e-7f, 1.0f, 1.0e7f}) {
        SCOPED_TRACE(factor);
        sc.scan(1, 4, 30.0f, 0.5f);
        auto &pa = lkrn_work_arrays::Point_Arrays;
        float largest = 0.0f;
        for (int i = 0; i < 4; ++i) {
            pa.Y(i, 0) = obs[i] * factor;
            // Taking obs in reverse gives differences of both signs: about 1227.7 at the first
            // point and -1847.3 at the last, at factor 1.
            pa.YC(i, 0) = 1.5f * obs[3 - i] * factor;
            // The three columns share one tolerance, so the scale is the largest magnitude among
            // counts, calculation and difference; at factor 1 it is 1.5 x 1234.567 = 1851.85.
            largest =
                std::max({largest, pa.Y(i, 0), pa.YC(i, 0), std::fabs(pa.Y(i, 0) - pa.YC(i, 0))});
        }
        const auto l = write(0, 1);
        ASSERT_GT(l.size(), 7u);
        ASSERT_EQ(l[2], "BEGIN");
        for (int i = 0; i < 4; ++i) {
            std::istringstream row(l[3 + static_cast<std::size_t>(i)]);
            double x = 0, y = 0, yc = 0, d = 0, rest = 0;
            ASSERT_TRUE(row >> x >> y >> yc >> d) << l[3 + static_cast<std::size_t>(i)];
            // Exactly four numbers per row: merged columns fail the read above, an extra one fails
            // here.
            EXPECT_FALSE(row >> rest);
            const float tol = 5.1e-6f * largest;
            EXPECT_NEAR(y, pa.Y(i, 0), tol + 1e-6f * std::fabs(pa.Y(i, 0)));
            EXPECT_NEAR(yc, pa.YC(i, 0), tol + 1e-6f * std::fabs(pa.YC(i, 0)));
            EXPECT_NEAR(d, pa.Y(i, 0) - pa.YC(i, 0), tol + 1e-6f * std::fabs(d));
        }
        EXPECT_EQ(l[7], "END");
    }
}

TEST_F(IgorFile, SmallPatternsEmptyPhasesAndWideNumbers) {
    // d below 30: every row at 0. Phase 2 has no reflections; region 10 and
    // phase 10 take two digits.
    sc.scan(1, 2, 10.0f, 1.0f);
    lkrn_test::Prf_Scenario::reflections(1, {{1, 1, 0, 0, 1, 10.5f}});
    // The ten regions are identical because only their numbering matters here.
    t::Nex[0] = 10;
    for (std::size_t r = 0; r < 10; ++r) {
        t::Excluded_Low[0][r] = 10.0f;
        t::Excluded_High[0][r] = 10.2f;
    }
    const auto l = write(1, 10);
    EXPECT_TRUE(has(l, "      10.500          0"));
    const auto it = std::find(l.begin(), l.end(), "WAVES     Phase2, tik2");
    ASSERT_NE(it, l.end());
    // A phase without reflections still gets its wave, holding one blank row, so the Append
    // command for it has a wave to name.
    EXPECT_EQ(*(it + 1), "BEGIN");
    EXPECT_EQ(*(it + 2), "");
    EXPECT_EQ(*(it + 3), "END");
    EXPECT_TRUE(has(l, "WAVES     Phase10, tik10"));
    EXPECT_TRUE(has(l, "X Append tik10 vs Phase10"));
    EXPECT_TRUE(has(l, "WAVES Excrg10, excl10"));
    EXPECT_TRUE(has(l, "X Modify rgb(excl10)=(6421,62320,64794)"));
    // The offset keeps its column width although the name has grown by a digit.
    EXPECT_TRUE(has(l, "X Modify offset(tik10)={0,     0}"));
}

// The phase text is cut at 240 characters; user texts lose '"' and '\' so
// that they cannot end the command string; a calculation of TOF names its
// abscissa wave TOF.
TEST_F(IgorFile, TextsCannotEndTheirCommands) {
    sc.scan(1, 1, 1000.0f, 10.0f);
    // Under these settings the file has no Iobs wave, and the box announces a pattern calculation
    // with Poisson noise.
    t::Job[0] = -2;
    t::Dum = 1;
    lkrn_run_globals::Run_File_Names[0] = "run\"1\\";
    for (std::size_t k = 0; k < 9; ++k)
        t::Phase_Header[k].Name = std::string(40, static_cast<char>('A' + k));
    t::Title = "Title\" ; X KillWaves/A";
    const auto l = write(0, 9);
    EXPECT_TRUE(has(l, "WAVES     TOF,       Icalc"));
    EXPECT_TRUE(has(l, "X Display Icalc vs TOF"));
    EXPECT_TRUE(has(l, "X | Title of data set: Title ; X KillWaves/A"));
    std::string box;
    // If no TextBox line exists, box stays empty and the assertion on its head stops the test
    // before the size subtraction below could wrap around.
    for (const auto &s : l)
        if (s.rfind("X TextBox", 0) == 0)
            box = s;
    const std::string head = "X TextBox /F=2/S=3/A=RT \"File:run1\\rPattern calculation: \\Z09 "
                             "07/03/2026/ 09:05:04.3\\Z12\\rRandomized with Poisson noise\\r";
    ASSERT_EQ(box.substr(0, head.size()), head);
    const std::string phases = box.substr(head.size(), box.size() - head.size() - 1);
    // Each name is cut to 30 letters and followed by \r, 32 characters in all. Nine phases would
    // exceed the limit; 240 holds seven complete entries (224) and 16 letters of the eighth.
    EXPECT_EQ(phases.size(), 240u);
    EXPECT_EQ(phases.substr(0, 32), std::string(30, 'A') + "\\r");
    EXPECT_EQ(box.back(), '"');
    // Only the opening and closing quotes of the command may remain; one surviving from a user
    // text would make a third.
    EXPECT_EQ(std::count(box.begin(), box.end(), '"'), 2);
}

} // namespace
