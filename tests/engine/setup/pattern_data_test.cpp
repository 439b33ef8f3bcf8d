// Observed data of a pattern: the generated grid, the range lines, the point
// check, the sample temperature, the intensity and variance corrections.
#include <cmath>
#include <string>

#include "engine/model/reflection_tables.h"
#include "library/runtime/format.h"
#include "tests/engine/setup/setup_test_support.h"

namespace lkrn_test {
namespace {

namespace rsetup = lkrn_run_setup;
namespace g = lkrn_run_globals;

using Pattern_Data = Setup_Test;

// Both ends of the range are points: (20 - 10) / 0.02 = 500 steps give 501 points, the last at 20.
TEST_F(Pattern_Data, SimulationJobBuildsTheGridWithoutReading) {
    t::Job[0] = 2;
    t::Thmin[0] = 10.0f;
    t::Step[0] = 0.02f;
    t::Thmax[0] = 20.0f;
    rsetup::Pattern_Data(1);
    EXPECT_EQ(NPTS(), 501);
    EXPECT_FLOAT_EQ(TXV(501), 20.0f);
    EXPECT_EQ(t::Constant_Step[0], 1);
    for (const auto &m : Captured_Messages)
        EXPECT_EQ(m.find(" => Reading intensity file"), std::string::npos) << m;
    EXPECT_TRUE(out().empty()); // no range lines for a generated pattern
}

// The columns are made for 100 points, and 0 to 100 in steps of 1 needs 101. Writing the grid
// before checking its size would run past their end.
TEST_F(Pattern_Data, GeneratedGridIsCheckedBeforeItIsWritten) {
    // One point more than the columns hold: the check comes first.
    prepare(100, 1);
    t::Job[0] = 3;
    t::Thmin[0] = 0.0f;
    t::Step[0] = 1.0f;
    t::Thmax[0] = 100.0f; // 101 points
    EXPECT_EQ(stop_of([] { rsetup::Pattern_Data(1); }), " Too many data points ");
    EXPECT_TRUE(said(" Too many data points NPTS>MaxPOINT!"));
    EXPECT_EQ(out(), (std::vector<std::string>{" => Program can handle only 100 points",
                                               "     101 points were input"}));
}

// A calculated pattern needs a positive step and a range that holds a point: a negative
// step crashed the reflection ordering; a zero step asked for "too many points".
TEST_F(Pattern_Data, AGeneratedRangeWithoutPointsStopsTheRun) {
    struct Case {
        int job;
        float thmin, step, thmax;
        int npts; // 0: refused
    };
    // A NaN fails every ordered comparison, so a check written as "step <= 0" would let it
    // through. The condition has to ask for a step above 0.
    const float nan = std::nanf("");
    // Thmin 80, step -0.02 and Thmax 10 would give a positive count from the quotient, so the sign
    // of the step must be refused by itself. Equal limits hold one point. In the row with step
    // 0.03, 90.02 / 0.03 = 3000.67 is taken as 3001 steps, giving 3002 points.
    const Case cases[] = {
        {2, 10.0f, -0.02f, 80.0f, 0},      {2, 10.0f, 0.0f, 80.0f, 0},
        {3, 10.0f, nan, 80.0f, 0},         {2, 80.0f, 0.02f, 10.0f, 0},
        {3, 80.0f, -0.02f, 10.0f, 0},      {-3, 10000.0f, -2.0f, 60000.0f, 0},
        {-3, 60000.0f, 2.0f, 10000.0f, 0}, {2, 10.0f, 0.02f, 10.0f, 1},
        {3, 10.0f, 0.03f, 100.02f, 3002},  {-3, 10000.0f, 2.0f, 10010.0f, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.job << " " << c.thmin << " " << c.step << " " << c.thmax);
        Captured_Messages.clear();
        t::Job[0] = c.job;
        t::Thmin[0] = c.thmin;
        t::Step[0] = c.step;
        t::Thmax[0] = c.thmax;
        const std::string stop = stop_of([] { rsetup::Pattern_Data(1); });
        if (c.npts == 0) {
            EXPECT_EQ(stop, " No points to calculate the pattern on ");
            EXPECT_TRUE(said(" The calculated pattern has no points: Step must be above 0 and "
                             "Thmax not below Thmin"));
        } else {
            EXPECT_EQ(stop, "");
            EXPECT_EQ(NPTS(), c.npts);
            // The last point follows from the start and the step, not from Thmax: with step 0.03
            // it falls at 10 + 3001 * 0.03 = 100.03, a little past the 100.02 asked for.
            EXPECT_FLOAT_EQ(TXV(c.npts), c.thmin + static_cast<float>(c.npts - 1) * c.step);
        }
    }
}

// The limit itself is allowed: 100 points fit columns of 100, and 101 stop the run.
TEST_F(Pattern_Data, PointCheckAtTheLimit) {
    prepare(100, 1);
    EXPECT_EQ(stop_of([] { rsetup::Check_Point_Count(1, 100); }), "");
    EXPECT_EQ(stop_of([] { rsetup::Check_Point_Count(1, 101); }), " Too many data points ");
}

TEST_F(Pattern_Data, ReadPatternWritesItsRangeToSummaryThenListing) {
    // The first line gives start, step and end, and 501 counts follow, one for each point from 10
    // to 20 in steps of 0.02.
    std::string text = "  10.0 0.02 20.0\n";
    for (int i = 0; i < 501; ++i)
        text += "100\n";
    write_file("p1.dat", text);
    g::Run_File_Names[1] = "p1"; // the reader finds the extension
    t::Ins[0] = 0;
    t::Job[0] = 0;
    const std::string head = " ==> Angular range, step and number of points:";
    const std::string values = "     2Thmin:      10.000000  2Thmax:      20.000000  Step:    "
                               "   0.020000  No. of points:    501";
    ASSERT_EQ(stop_of([] { rsetup::Pattern_Data(1); }), "");
    EXPECT_TRUE(said(" => Reading intensity file of pattern  1  p1"));
    EXPECT_EQ(sum(), (std::vector<std::string>{head, values}));
    const auto listing = out(); // the reader's own lines come first
    ASSERT_GE(listing.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(listing.end() - 2, listing.end()),
              (std::vector<std::string>{head, values}));
}

// Job 2 generates its pattern, so no intensity file is needed and the listing holds just the two
// temperature lines.
TEST_F(Pattern_Data, TemperatureFromTheSequentialFile) {
    lkrn_setup_tables::Temperature_From_File = true;
    lkrn_setup_tables::Temperature_File = "temps.txt";
    g::Run_File_Names[1] = "p1.dat";
    t::Job[0] = 2;
    t::Step[0] = 1.0f;
    struct Case {
        std::string file;
        std::string line;
    };
    // The first file would give 100.0 if "p1.dat" were matched inside a longer name. In the
    // second, the first line naming the pattern has no number and the search ends there: the 300
    // on the next line is not taken up. The third does not name the pattern.
    const Case cases[] = {
        // "p1.dat" inside "xp1.dat" is another file: only the whole word counts.
        {"xp1.dat TSAMP 100.0\nx p1.dat TSAMP 295.5\n",
         " => The temperature of pattern   1 is   295.50"},
        {"x p1.dat TSAMP abc\nx p1.dat TSAMP 300\n",
         " => Unable to read the temperature of pattern   1:  temps.txt"},
        {"x p2.dat TSAMP 300\n", " => Unable to read the temperature of pattern   1:  temps.txt"},
    };
    for (const Case &c : cases) {
        open_listing();
        write_file("temps.txt", c.file);
        // A marker value: after a failed read the temperature must still be 1, which shows that
        // nothing was stored.
        t::Sample_Temperature[0] = 1.0f;
        rsetup::Pattern_Data(1);
        EXPECT_EQ(out(),
                  (std::vector<std::string>{
                      " => Trying to read temperature in the external file: temps.txt", c.line}))
            << c.file;
        EXPECT_FLOAT_EQ(t::Sample_Temperature[0],
                        c.line.find("295") != std::string::npos ? 295.5f : 1.0f);
    }
}

// A single wavelength (Lambda2 at Lambda1, or Ratio 0) becomes the refined one twice; a
// doublet keeps Lambda2/Lambda1 as read, 1.544/1.54 here.
TEST_F(Pattern_Data, RefinedWavelengthIsCopiedOnlyForAnAngleScale) {
    // The wavelength is taken over for code 11 with Uni 0. Code 0.5, the negative code -11 and Uni
    // 1 leave both wavelengths as they were. For the refined doublet, Lambda2 becomes 1.5406 *
    // 1.544 / 1.54 = 1.5446, so the ratio of the two lines is kept.
    struct Case {
        float code;
        int uni;
        bool refined;
        float lambda2, ratio, lambda2_refined;
    } cases[] = {{11.0f, 0, true, 1.544f, 0.0f, 1.5406f},
                 {0.5f, 0, false, 1.544f, 0.0f, 1.544f},
                 {-11.0f, 0, false, 1.544f, 0.0f, 1.544f},
                 {11.0f, 1, false, 1.544f, 0.0f, 1.544f},
                 {11.0f, 0, true, 1.54f, 0.5f, 1.5406f},
                 {11.0f, 0, true, 1.544f, 0.5f, float(1.5406 * 1.544 / 1.54)},
                 {0.5f, 0, false, 1.544f, 0.5f, 1.544f}};
    for (const Case &c : cases) {
        open_listing();
        t::Job[0] = 2;
        t::Step[0] = 1.0f;
        t::Uni[0] = c.uni;
        // Set again for each case, because the pattern block overwrites the wavelengths when it
        // takes over the refined one.
        t::Lambda[0] = {1.54f, c.lambda2};
        t::Lambda_Weight[0] = {1.0f, c.ratio};
        t::Pattern_Globals.value(1, 9) = 1.5406f;
        t::Pattern_Globals.code(1, 9) = c.code;
        rsetup::Pattern_Block(1);
        // Lambda1 is a plain copy and must match exactly, while Lambda2 may come from a product
        // and is allowed a rounding error.
        EXPECT_EQ(t::Lambda[0][0], c.refined ? 1.5406f : 1.54f) << c.code << " " << c.ratio;
        EXPECT_NEAR(t::Lambda[0][1], c.lambda2_refined, 2e-7f) << c.code << " " << c.ratio;
        EXPECT_EQ(has(sum(), " => Wavelength is refined"), c.refined) << c.code;
    }
    EXPECT_TRUE(has(out(), " => Zero-point:     0.0000    0.0000"));
}

// Columns count from 1, and a wavelength need not sit on a tabulated line: 1.45 still gives column
// 3. The change from column 4 to 5 lies somewhere between 0.61 and 0.55.
TEST_F(Pattern_Data, AnomalousColumnByWavelength) {
    const std::pair<float, int> cases[] = {
        {1.5406f, 3}, {1.45f, 3}, {0.61f, 4}, {0.55f, 5}, {2.20f, 1}};
    for (auto [lambda, column] : cases)
        EXPECT_EQ(rsetup::Anomalous_Column(lambda), column) << lambda;
    // The table's wavelengths are the K-alpha1 lines of Cr, Fe, Cu and Mo.
    const std::string lines =
        read_file(std::string(LATKERN_TEST_DATA) + "/setup/kalpha1_lines.txt");
    // Skips the heading line. After it the file must have one line for each table entry, in the
    // order of the table, since the two are walked together.
    std::size_t at = lines.find('\n') + 1;
    for (float table : rsetup::Anomalous_Wavelengths) {
        int z = 0;
        float lambda = 0.0f;
        const std::size_t end = lines.find('\n', at);
        ASSERT_EQ(
            lkrn_runtime::read_list(std::string_view(lines).substr(at, end - at), {z, lambda}), 0);
        EXPECT_NEAR(table, lambda, 2e-4f) << z;
        at = end + 1;
    }
    // Neutron patterns keep 0.
    prepare(100, 2);
    // Both patterns go through the same call: the one with Job 1 keeps index 0, and the one with
    // Job 4 at 1.5406 gets column 3.
    t::Job[0] = 1;
    t::Job[1] = 4;
    t::Lambda[1][0] = 1.5406f;
    rsetup::Set_Anomalous_Indices();
    EXPECT_EQ(lkrn_setup_tables::Anomalous_Index[0], 0);
    EXPECT_EQ(lkrn_setup_tables::Anomalous_Index[1], 3);
}

// ---- Intensity-correction file ----

TEST_F(Pattern_Data, AnalyticCorrectionOfObservedData) {
    write_file("run.cor", "title\n 2 1 3\n 2.0 0.1  0.0 0.0  0.0 0.0\n");
    t::Cor[0] = 2;
    rsetup::Read_Correction_File(1);
    grid(1.0f, 1.0f, 3.0f);
    for (int i = 1; i <= 3; ++i) {
        Y(i) = 100.0f;
        VAR(i) = 100.0f;
    }
    Y(2) = 0.0f; // would divide: left as it is
    rsetup::Correct_Observed_Data(1);
    // The observed value is divided by the correction, 100 / 2 = 50, and the variance by its
    // square, 100 / 4 = 25, with a small term on top. The point with zero counts keeps its
    // variance of 100 too and is the one point counted in the warning.
    EXPECT_FLOAT_EQ(Y(1), 50.0f);
    EXPECT_NEAR(VAR(1), 25.0001f, 1e-5f);
    EXPECT_FLOAT_EQ(Y(2), 0.0f);
    EXPECT_FLOAT_EQ(VAR(2), 100.0f);
    EXPECT_TRUE(has(out(), " => WARNING: intensity correction not applied at      1 points (zero "
                           "correction or zero counts)"));
}

TEST_F(Pattern_Data, CorrectionTableKeepsAtMost150ReadableRows) {
    std::string text = "title\n";
    for (int i = 1; i <= 200; ++i)
        text += (i == 3 ? std::string("3.0 abc")
                        : lkrn_runtime::int_text(i) + ".0 " + lkrn_runtime::int_text(2 * i)) +
                "\n";
    write_file("run.cor", text);
    t::Cor[0] = 1;
    rsetup::Read_Correction_File(1);
    const auto &tab = lkrn_reflection_tables::Pattern_Working[0].Correction;
    EXPECT_EQ(tab.n, 150);
    EXPECT_FLOAT_EQ(tab.x[2], 4.0f); // the unreadable line is skipped
    EXPECT_FLOAT_EQ(tab.y[149], 302.0f);
    EXPECT_TRUE(said(" => WARNING: unreadable line 4 of the correction file run.cor skipped"));
}

// The term count on the second line is enough to refuse the file: it has no coefficients, and the
// message is about the count, not about a failed read.
TEST_F(Pattern_Data, CorrectionFileWithTooManyTermsIsRefused) {
    write_file("run.cor", "title\n 2 1 151\n");
    t::Cor[0] = 2;
    EXPECT_EQ(stop_of([] { rsetup::Read_Correction_File(1); }),
              " => Too many terms (151, at most 150) in the correction file run.cor");
}

// ---- Variance-correction file ----

TEST_F(Pattern_Data, VarianceFileTooShortOrMissing) {
    // The first call finds neither p1.wgt nor the general corr_var.wgt, and the warning names the
    // latter. The second finds p1.wgt, but its five pairs are too few, so the file is described in
    // the listing and then dropped.
    g::Run_File_Names[1] = "p1";
    grid(10.0f, 1.0f, 50.0f);
    for (int i = 1; i <= NPTS(); ++i)
        VAR(i) = 7.0f;
    int p = 1, n = NPTS();
    rsetup::Modify_Variances(p, n);
    EXPECT_TRUE(has(out(), " => WARNING: File corr_var.wgt, for correcting variances, not found!"));
    write_file("p1.wgt", "head\n0 1.0\n10 1\n20 1\n30 1\n40 1\n50 1\n");
    open_listing();
    rsetup::Modify_Variances(p, n);
    EXPECT_EQ(out(),
              (std::vector<std::string>{
                  "", " => File for modifying variances => p1.wgt",
                  " => Variances are modified according to Var= Var(statistics) - fact * corr ",
                  "    Where corr is interpolated between the SQUARES of the given values ",
                  " => Header: head", "    Multiplier factor:     1.0000",
                  "    Scattering variable: 2Theta ", "",
                  " => WARNING: too small number of points in file => p1.wgt",
                  " => WARNING: corrected variances are not used!", ""}));
    // The marker 7 is still there, so a refused file changes no variance.
    EXPECT_FLOAT_EQ(VAR(1), 7.0f);
}

// The quantity s used here is 2 sin(theta) / lambda, with theta half the scattering angle, and the
// leading 2 on the second line of the file selects it. The multiplier after it is 1.
TEST_F(Pattern_Data, VarianceCorrectionInSinThetaOverLambda) {
    g::Run_File_Names[1] = "p1";
    t::Lambda[0][0] = 1.5406f;
    grid(50.0f, 5.0f, 75.0f); // six points: the table is read up to NPTS pairs
    for (int i = 1; i <= 6; ++i)
        VAR(i) = 100.0f;
    // corr = value^2 linear in s; s(60) = 0.649098: corr = 10 * s exactly on the table.
    std::string text = "h\n2 1.0\n";
    // The routine interpolates between the squares of the tabulated values, so the square root of
    // 10 s is written. The squares then lie on a straight line, and the expected correction holds
    // between the table rows as well as on them.
    for (float s : {0.5f, 0.6f, 0.64f, 0.66f, 0.7f, 0.8f})
        text += lkrn_runtime::write_fmt("(2f12.7)", {s, std::sqrt(10.0f * s)}) + "\n";
    write_file("p1.wgt", text);
    int p = 1, n = 6;
    rsetup::Modify_Variances(p, n);
    // Point 3 of the grid is 50 + 2 * 5 = 60 degrees, so theta is 30. The correction is 10 *
    // 0.6491 = 6.491, which leaves a variance of about 93.51.
    const float s60 = 2.0f * std::sin(30.0f * 3.14159265f / 180.0f) / 1.5406f;
    EXPECT_NEAR(s60, 0.649098f, 1e-6f);
    // The stored variance is the announced Var - fact * corr.
    EXPECT_NEAR(VAR(3), 100.0f - 10.0f * s60, 2e-4f);
    // The last pair (0.8) is used too: s(75) = 0.7903 is corrected.
    for (int i : {1, 2, 4, 5, 6}) {
        const float s = 2.0f * std::sin(TXV(i) / 2.0f * 3.14159265f / 180.0f) / 1.5406f;
        EXPECT_NEAR(VAR(i), 100.0f - 10.0f * s, 2e-4f) << i;
    }
}

} // namespace
} // namespace lkrn_test
