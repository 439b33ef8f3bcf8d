// The pattern side files: the Ppl background, difference and XYDATA files,
// the simulated pattern with counting noise and the run-dimensions report,
// line by line from their layouts.
#include "engine/results/pattern_side_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/model/run_dimensions.h"
#include "library/runtime/text_units.h"
#include "tests/engine/results/results_test_support.h"
#include "tests/engine/support/scratch_dir.h"

namespace {

using namespace results_test;
namespace psf = lkrn_pattern_side_files;

// Fills s with blanks to n characters, as the fixed-width name fields of the headers are. s must
// not be longer than n, since the unsigned difference would wrap to a huge count.
std::string pad(const std::string &s, std::size_t n) {
    return s + std::string(n - s.size(), ' ');
}

// Sets up pattern 1 with three points from 10.0 to 10.2 and two open text units: 12 takes the Ppl
// files and 14 the simulated pattern. Tests that need a different unit, more points or more
// patterns change this state themselves.
class Pattern_Side_Files_Test : public Results_Test {
protected:
    void SetUp() override {
        Results_Test::SetUp();
        for (int u : {12, 14})
            lkrn_runtime::open_text_unit(u);
        // The two names differ so that the headers show which one was used: the background files
        // name the data file, the difference files the run.
        rg::Run_File_Names[0] = "run";
        rg::Run_File_Names[1] = "data.dat";
        t::Res[0] = 0;
        t::Thmin[0] = 10.0f;
        t::Step[0] = 0.1f;
        t::Thmax[0] = 10.2f;
        t::Nba[0] = 0;
        // The Ppl files list positions with the zero shift taken off, so 10.0 appears as 9.95 and
        // 10.2 as 10.15.
        set_global(1, 0.05f); // Zero
    }
    void TearDown() override {
        for (int u : {12, 14})
            lkrn_runtime::close_unit(u);
        Results_Test::TearDown();
    }
    // Points (x, y, yc, var, background) of pattern 1.
    static void points(const std::vector<std::array<float, 5>> &p) {
        auto &pa = lkrn_work_arrays::Point_Arrays;
        // The number of points follows the list given, so a test can't leave NPTS out of step with
        // the arrays it fills.
        lkrn_run_dimensions::Run_Dimensions.NPTS[0] = static_cast<int>(p.size());
        for (std::size_t i = 0; i < p.size(); ++i) {
            pa.TXV(i, 0) = p[i][0];
            pa.Y(i, 0) = p[i][1];
            pa.YC(i, 0) = p[i][2];
            pa.VAR(i, 0) = p[i][3];
            pa.BK(i, 0) = p[i][4];
        }
    }
};

TEST_F(Pattern_Side_Files_Test, PplFiles) {
    const std::vector<std::array<float, 5>> pts = {
        {10.0f, 100.0f, 50.0f, 100.0f, 10.4f},
        {10.1f, 120.0f, 60.0f, 120.0f, 10.5f},
        {10.2f, 90.0f, 70.0f, 90.0f, -10.5f},
    };
    struct Case {
        int ppl, constant_step;
        std::vector<std::string> lines;
    };
    const std::string limits = "        9.950000        0.100000       10.150000";
    // With a constant step the values are whole numbers, and halves round away from zero: 10.4
    // gives 10, 10.5 gives 11 and -10.5 gives -11. Without it each line holds a position and a
    // value to four decimals. The XYDATA lines hold Y - YC, so 100 - 50 = 50, with the square root
    // of the variance as sigma: 120 gives 10.95 and 90 gives 9.49.
    const Case cases[] = {
        {2, 1, {limits + "  Background of: " + pad("data.dat", 512), "      10      11     -11"}},
        {2,
         0,
         {"!  Background of: " + pad("data.dat", 512), "        9.9500       10.4000",
          "       10.0500       10.5000", "       10.1500      -10.5000"}},
        // Y - background - YC: 39.6, 49.5, 30.5.
        {3, 1, {limits + "  Difference of: " + pad("run", 512), "      40      50      31"}},
        {3,
         0,
         {"!  Difference pattern for : " + pad("run", 512), "        9.9500       39.6000",
          "       10.0500       49.5000", "       10.1500       30.5000"}},
        {4,
         0,
         {"XYDATA", "Zero-corrected difference pattern + background of:" + pad("run", 512),
          "INTER   1.0  1.0  0      0.100000", "TEMP      295.0000",
          "2Theta/TOF/E(KeV)     Intensity         Sigma", std::string(45, '-'),
          "           9.9500         50.00         10.00",
          "          10.0500         60.00         10.95",
          "          10.1500         20.00          9.49"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("Ppl " + std::to_string(c.ppl) + " constant " +
                     std::to_string(c.constant_step));
        // The unit is closed and reopened so that each case is compared with its own lines alone.
        lkrn_runtime::close_unit(12);
        lkrn_runtime::open_text_unit(12);
        points(pts);
        t::Ppl[0] = c.ppl;
        t::Constant_Step[0] = c.constant_step;
        t::Sample_Temperature[0] = 295.0f;
        psf::Write_Ppl_File(1);
        EXPECT_EQ(unit_lines(12), c.lines);
    }
}

TEST_F(Pattern_Side_Files_Test, SimulatedPatternIsPoissonNoiseOnAFixedSeed) {
    constexpr int n = 4000;
    // The fixture's run is replaced by one started with n, since points() below fills 4000 entries
    // of the work arrays.
    lkrn_test::end_small_run();
    lkrn_test::start_small_run(400, n, 1);
    // The points are loaded again for each run because the writer replaces Y with the drawn
    // counts; a second run on the first run's counts would not repeat it.
    auto run = [&] {
        lkrn_runtime::close_unit(14);
        lkrn_runtime::open_text_unit(14);
        std::vector<std::array<float, 5>> pts(n, {10.0f, 50.0f, 0.0f, 50.0f, 0.0f});
        pts[0][1] = -3.0f; // a negative calculated intensity draws as 0
        points(pts);
        // The header line checked below carries the title without its leading COMM.
        t::Title = "COMM PbSO4 simulation";
        psf::Write_Simulated_Pattern(1);
        return unit_lines(14);
    };
    const std::vector<std::string> first = run();
    // Equal output from two calls in one process means that the generator starts again from its
    // seed on each call, not only at program start.
    EXPECT_EQ(run(), first);
    // One header line, then 4000 counts at eight to a line: 1 + 500 = 501.
    ASSERT_EQ(first.size(), 1u + n / 8);
    EXPECT_EQ(first[0], "       10.000000        0.100000       10.200000   PbSO4 simulation");
    const auto &pa = lkrn_work_arrays::Point_Arrays;
    EXPECT_EQ(pa.Y(0, 0), 0.0f);
    double sum = 0, sum2 = 0;
    // Point 0 is left out because its negative intensity gives a fixed 0, which would pull the
    // mean down. That leaves 3999 draws.
    for (int i = 1; i < n; ++i) {
        const double y = pa.Y(static_cast<std::size_t>(i), 0);
        // Counts are whole numbers even though Y is stored as floating point.
        EXPECT_EQ(y, std::floor(y));
        sum += y;
        sum2 += y * y;
    }
    // The variance is the mean square less the squared mean. For a Poisson law it equals the mean,
    // which tells this noise from a Gaussian of some other width.
    const double m = sum / (n - 1), var = sum2 / (n - 1) - m * m;
    // Mean and variance 50; four standard errors of each over 3999 draws.
    EXPECT_NEAR(m, 50.0, 4.0 * std::sqrt(50.0 / (n - 1)));
    // The bounds come to about 0.45 for the mean and 4.5 for the variance. With a fixed seed the
    // outcome does not change from run to run.
    EXPECT_NEAR(var, 50.0, 4.0 * 50.0 * std::sqrt(2.0 / (n - 1)));
    EXPECT_EQ(first[1].size(), 80u); // eight fields of ten
}

TEST_F(Pattern_Side_Files_Test, RunDimensions) {
    auto &d = lkrn_run_dimensions::Run_Dimensions;
    // Four different values, so that a limit printed on the wrong line shows up. The other limits
    // checked below, such as 80 for NPATT, are not set by this test.
    d.MaxPOINT = 70000;
    d.MaxREFLX = 20000;
    d.MaxPARAM = 500;
    d.MaxOVERL = 2024;
    lkrn_runtime::close_unit(7);
    lkrn_runtime::open_text_unit(7);
    psf::Write_Run_Dimensions(7);
    const auto lines = unit_lines(7);
    ASSERT_EQ(lines.size(), 38u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], " " + std::string(66, '-'));
    EXPECT_EQ(lines[2], " => Number of bytes for floating point variables: 4");
    EXPECT_EQ(lines[8],
              "    MaxPOINT=    70000 Max.num. of points(+int. Inten.)/diffraction pattern       ");
    EXPECT_EQ(lines[9],
              "    MaxREFLT=    20000 Max.num. of reflections/diffraction pattern               ");
    EXPECT_EQ(lines[10],
              "    MaxPARAM=      500 Max.num. of refinable parameters                          ");
    EXPECT_EQ(lines[11],
              "    MaxOVERL=     2024 Max.num. of overlapping reflections                       ");
    EXPECT_EQ(lines[18], "    NPATT   =       80 Max.num. of powder diffraction patterns          "
                         "          ");
    EXPECT_EQ(lines[27], "    N_EQ    =      384 Max.num. of user-supplied symmetry "
                         "operators/propagation vectors");
    EXPECT_EQ(lines[37], "    NSOL    =       10 Max.num. of solutions to be stored in Montecarlo "
                         "searchs   ");
}

TEST_F(Pattern_Side_Files_Test, TofResolutionTableOfTwoBanks) {
    // The table has a fixed file name, so the test works in a scratch folder of its own.
    const lkrn_test::Scratch_Dir dir;
    lkrn_run_dimensions::Run_Dimensions.NPATT = 3;
    t::Res.fill(0);
    t::Uni.fill(0);
    // Pattern 2 keeps Uni 0. It gets the same calls as the others below but must leave nothing in
    // the table, so the expected text has banks 1 and 3 only.
    t::Uni[0] = t::Uni[2] = 1;
    t::Thmin[2] = 1000.0f;
    t::Step[2] = 2.0f;
    t::Thmax[2] = 9000.0f;
    t::Dtt1_Effective[2] = 7000.0f;
    // The bank's angle in degrees; slot 9 holds its 2 sin(theta) through the run.
    t::Bank_Two_Theta.fill(0.0f);
    t::Bank_Two_Theta[2] = 90.0f;
    // For 90 degrees this is 2 sin(45) = 1.4142. The header must show 90.000, so a writer that
    // took the angle from this slot would fail.
    t::Pattern_Globals.value(3, 9) = 1.4142135f;
    psf::Open_Tof_Resolution_Table();
    for (int p : {1, 2, 3}) {
        psf::Write_Tof_Bank_Header(p);
        // 1.0 is written; 1.0005 is only 0.0005 above it and is skipped; 1.002 is 0.002 above the
        // last written row and is kept; 0.9 goes down and is skipped. Bank 3 lists 1.0 again, so
        // the comparison starts afresh with each bank.
        for (float d : {1.0f, 1.0005f, 1.002f, 0.9f})
            psf::Tof_Resolution_Row(p, d, 10.0f, 2.0f, 0.5f, 0.04f, 0.0f);
        psf::End_Tof_Bank(p);
    }
    psf::Close_Tof_Resolution_Table();
    // The file is read only after the table is closed, when all its lines have reached the disk.
    std::ifstream in("TOF_irf_file.irf");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    const std::vector<std::string> bank = {
        "!  Type of profile function: back-to-back expon * pseudo-Voigt", "NPROF   9",
        "!       Tof-min(us)       step      Tof-max(us)"};
    const std::string tail =
        "   <- Remove this line and put NPOINTS in the item LIST_SIG_GAM_ALF_BET";
    // Rows only where d grows by more than 0.001 from the last row.
    const std::vector<std::string> rows = {
        "     1.00000      10.00000       2.00000       0.50000       0.04000       0.00000",
        "     1.00200      10.00000       2.00000       0.50000       0.04000       0.00000"};
    std::vector<std::string> expected = {
        "  Instrumental Resolution Parameters for TOF (numerical look-up table)",
        "! To be used with function NPROF=9 in Kestrand (Res=5)"};
    for (int p : {1, 3}) {
        expected.push_back("! ----------------------------------------------------  Bank " +
                           std::to_string(p));
        expected.insert(expected.end(), bank.begin(), bank.end());
        expected.push_back(p == 1 ? "TOFRG      10.00000       0.10000      10.20000"
                                  : "TOFRG    1000.00000       2.00000    9000.00000");
        expected.push_back("!             Zero        Dtt1              Dtt2");
        expected.push_back(p == 1 ? "ZD2TOF       0.05000       0.00000       0.00000"
                                  : "ZD2TOF       0.00000    7000.00000       0.00000");
        expected.push_back("!     TOF-TWOTH of the bank");
        expected.push_back(p == 1 ? "TWOTH       0.000" : "TWOTH      90.000");
        expected.push_back("!  d-spacing       Sigma^2         Gamma         Alpha          Beta "
                           "       Shift    for pattern # " +
                           std::to_string(p));
        expected.push_back("LIST_SIG_GAM_ALF_BET_SHIFT    NPOINTS <- Put here the number of "
                           "points by editing NPOINTS below");
        expected.insert(expected.end(), rows.begin(), rows.end());
        // NPOINTS counts the rows written, 2, and not the four offered.
        expected.push_back("NPOINTS     2" + tail);
        expected.push_back("END");
    }
    EXPECT_EQ(lines, expected);
}

TEST_F(Pattern_Side_Files_Test, TofResolutionTableThatCannotBeOpenedIsSkipped) {
    const lkrn_test::Scratch_Dir dir;
    // A folder that already has the table's name makes the opening fail without any change of
    // access rights.
    std::filesystem::create_directory("TOF_irf_file.irf");
    t::Res[0] = 0;
    t::Uni[0] = 1;
    lkrn_test::Captured_Messages.clear();
    psf::Open_Tof_Resolution_Table();
    EXPECT_TRUE(has_message(" => Error opening the file: TOF_irf_file.irf"));
    // The run goes on after the failed opening, so the later calls have to return without a table
    // to write to.
    psf::Write_Tof_Bank_Header(1);
    psf::Tof_Resolution_Row(1, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f);
    psf::End_Tof_Bank(1);
    psf::Close_Tof_Resolution_Table();
    // The folder is still there, so neither the failed opening nor the closing removes what holds
    // the name.
    EXPECT_TRUE(std::filesystem::is_directory("TOF_irf_file.irf"));
}

} // namespace
