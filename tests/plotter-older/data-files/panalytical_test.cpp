// PANalytical and Philips scans: the real EMPYREAN XRDML file against xyconv and the library's
// reader, and small files of the UDF, JCP, CSV, XRDML and old Philips layouts.
#include <cmath>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "library/diffraction_patterns/diffraction_patterns.h"
#include "library/runtime/fixed_text.h"
#include "tests/plotter-older/data-files/data_files_test.h"

namespace {

namespace cp = curvista_params;
namespace df = curvista_data_files;
namespace lp = lkrn_patterns;
using lkrn_test_support::Data_Files;

// Builds the path of a sample file in the shared test data folder. The std::string around the
// macro is what lets + join the pieces.
std::string panalytical_pattern(const char *name) {
    return std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/" + name;
}

// Reads blank-separated x y pairs up to the end of the file or the first text that is not a
// number. A file that does not open gives an empty vector, so callers assert the size before they
// index it. Point 1 of the plotter's store is r[0] here.
std::vector<std::pair<float, float>> xyconv(const std::string &path) {
    std::ifstream in(path);
    std::vector<std::pair<float, float>> r;
    float x = 0, y = 0;
    while (in >> x >> y)
        r.emplace_back(x, y);
    return r;
}

// One XRDML scan of the given counts, counting time and start/end.
std::string xrdml_scan(const std::string &counts, const std::string &time = "1.0",
                       const std::string &start = "10.0", const std::string &end = "11.0") {
    // The arguments go in as text, unchecked, so a case can pass a counting time of "0" or a
    // single count. The first count stands on the same line as the opening intensities tag.
    return "<scan>\n<startPosition>" + start + "</startPosition>\n<endPosition>" + end +
           "</endPosition>\n<commonCountingTime unit=\"seconds\">" + time +
           "</commonCountingTime>\n<intensities unit=\"counts\">" + counts + "</intensities>\n" +
           "</scan>\n";
}

// Wraps the scans in one measurement with a K-alpha doublet and a ratio of 0.5. The tests vary the
// intended text to choose how the wavelengths are taken, and the entry line supplies the
// diffractometer name. Text that is not a whole scan can be passed too, as the refusal cases do.
std::string xrdml(const std::string &scans, const std::string &intended = "K-Alpha 1") {
    return "<?xml version=\"1.0\"?>\n<xrdMeasurements>\n<usedWavelength intended=\"" + intended +
           "\">\n<kAlpha1 unit=\"Angstrom\">1.5406</kAlpha1>\n<kAlpha2 "
           "unit=\"Angstrom\">1.5444</kAlpha2>\n<ratioKAlpha2KAlpha1>0.5</"
           "ratioKAlpha2KAlpha1>\n</usedWavelength>\n<entry>Diffractometer system=X'Pert "
           "PRO</entry>\n" +
           scans + "</xrdMeasurements>\n";
}

// Fixture for format 13. The flags it resets are namespace variables that outlive a test, so a
// choice of counts per second left by one test would change the counts and sigmas the next one
// reads.
class Panalytical : public Data_Files {
protected:
    // The base class sets up first, so these values are the ones in force when the test body
    // starts.
    void SetUp() override {
        Data_Files::SetUp();
        cp::data_cps = false;
        cp::data_cps_given = false;
        df::several_patterns_read = false;
    }
    void TearDown() override {
        cp::data_cps = cp::data_cps_given = false;
        Data_Files::TearDown();
    }
};

// Checks one real scan three ways: against fixed header values, then point by point against the
// converted reference and the library's reader, and finally through the counts-per-second dialog.
TEST_F(Panalytical, EmpyreanXrdmlAgainstXyconvAndTheLibrary) {
    const std::string path = panalytical_pattern("empyrean.xrdml");
    // 13 is the format number, checked again below through KS_format. The read is asserted, not
    // just expected, since everything after it looks at pattern 1.
    ASSERT_TRUE(read(path, 13)) << last_box();
    EXPECT_EQ(cp::nombre_de_points(1), 196);
    EXPECT_EQ(cp::diffractometer(1), "EMPYREAN");
    // Its used wavelength is "intended" K-Alpha 1, the one angles convert with; the doublet
    // and its ratio are the file's.
    EXPECT_FLOAT_EQ(cp::wave[0], 1.5405980f);
    EXPECT_FLOAT_EQ(cp::wave[1], 1.5444260f);
    EXPECT_FLOAT_EQ(cp::wave[2], 0.5f);
    EXPECT_FLOAT_EQ(cp::longueur_d_onde(1), 1.5405980f);
    // The counting time in seconds lands in Moniteur; the counts-per-second part below divides by
    // this same 0.44.
    EXPECT_FLOAT_EQ(cp::Moniteur(1), 0.44f);
    // 196 points make 195 steps: (41.75 - 30.05) / 195 = 0.06.
    EXPECT_NEAR(cp::step_size(1), 0.06f, 1e-6);
    EXPECT_FLOAT_EQ(cp::X(1, 1), 30.05f);
    EXPECT_NEAR(cp::X(196, 1), 41.75f, 1e-4);
    EXPECT_EQ(cp::KS_format(1), 13);
    EXPECT_TRUE(cp::sigma(1));

    const auto ref = xyconv(panalytical_pattern("empyrean.xrdml.xyconv"));
    lp::Diffraction_Pattern lib;
    lp::Read_Pattern(path, lib, "PANALYTICAL");
    ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
    // Both sizes are asserted before the loop, which indexes the two arrays without a check of its
    // own.
    ASSERT_EQ(ref.size(), 196u);
    ASSERT_EQ(lib.npts, 196);
    for (int i = 1; i <= 196; ++i) {
        // The plotter's store counts points from 1, the reference and the library from 0: point
        // 196 is element 195.
        const auto k = static_cast<std::size_t>(i - 1);
        ASSERT_NEAR(cp::X(i, 1), ref[k].first, 1e-4) << i;
        ASSERT_FLOAT_EQ(cp::Y(i, 1), ref[k].second) << i;
        ASSERT_NEAR(cp::X(i, 1), lib.x[k], 1e-4) << i;
        ASSERT_FLOAT_EQ(cp::Y(i, 1), lib.y[k]) << i;
        // A count of 0 has a root of 0, and the expected sigma is then 1; a count of 100 gives 10.
        const float s = std::sqrt(ref[k].second);
        ASSERT_FLOAT_EQ(cp::sigY(i, 1), s > 1e-5f ? s : 1.0f) << i;
    }

    // Counts per second, chosen in the dialog: Y/t and sqrt(C)/t.
    store(15, 200, false);
    // The dialog is asked for only outside command line mode, so the flag is cleared before each
    // of the two reads that depend on it.
    cp::command_line_mode = false;
    // Queues the reply the stub gives to the dialog: accepted, with choice 2, which the check of
    // data_cps below shows to be counts per second.
    stub.dialog_answers.push_back({true, {}, 2});
    ASSERT_TRUE(read(path, 13)) << last_box();
    ASSERT_EQ(stub.dialogs.size(), 1u);
    EXPECT_EQ(stub.dialogs[0].title, "empyrean.xrdml :");
    EXPECT_TRUE(cp::data_cps);
    for (int i = 1; i <= 196; ++i) {
        // The reference holds raw counts, so both values are scaled here: a count of 100 becomes
        // 100 / 0.44 = 227.27 with a sigma of 10 / 0.44 = 22.73.
        const float c = ref[static_cast<std::size_t>(i - 1)].second;
        ASSERT_FLOAT_EQ(cp::Y(i, 1), c / 0.44f) << i;
        ASSERT_FLOAT_EQ(cp::sigY(i, 1), std::sqrt(c) / 0.44f) << i;
    }
    // Cancelled: nothing read.
    store(15, 200, false);
    cp::command_line_mode = false;
    // No new reply was queued for this read, which the stub treats as a cancel.
    EXPECT_FALSE(read(path, 13));
    EXPECT_EQ(cp::NPAT, 0);
}

TEST_F(Panalytical, XrdmlScansAndRefusals) {
    // Four counts from 10 to 11 give a step of 1/3, three from 20 to 21 a step of 0.5, so the
    // second point of the second scan is at 20.5. Differing lengths, times and ranges show up any
    // value carried from one scan to the other.
    const std::string two =
        xrdml_scan("1 4 9 16", "2.0") + xrdml_scan("100 0 25", "1.0", "20.0", "21.0");
    ASSERT_TRUE(read(file("m.xrdml", xrdml(two, "K-Alpha 1 and 2")), 58)) << last_box();
    EXPECT_EQ(cp::NPAT, 2);
    EXPECT_EQ(cp::nb_data_files, 2);
    EXPECT_EQ(cp::nombre_de_points(1), 4);
    EXPECT_EQ(cp::nombre_de_points(2), 3);
    EXPECT_NEAR(cp::X(4, 1), 11.0f, 1e-6);
    EXPECT_NEAR(cp::X(2, 2), 20.5f, 1e-6);
    EXPECT_FLOAT_EQ(cp::Moniteur(1), 2.0f);
    EXPECT_EQ(cp::data_file(1).legend, "scan_#1");
    EXPECT_EQ(cp::data_file(2).legend, "scan_#2");
    // The entry reads "system=X'Pert PRO"; the name ends at the blank.
    EXPECT_EQ(cp::diffractometer(1), "X'Pert");
    // The doublet of the file, since the intended line names both.
    EXPECT_FLOAT_EQ(cp::wave[1], 1.5444f);
    EXPECT_FLOAT_EQ(cp::wave[2], 0.5f);
    EXPECT_TRUE(stub.boxes.empty()) << last_box();

    // Three scans in a store of two patterns.
    store(2, 200, false);
    // The scan that does not fit is dropped with a warning, and the read still succeeds with the
    // first two.
    ASSERT_TRUE(read(file("m3.xrdml", xrdml(two + xrdml_scan("5 6"))), 58));
    EXPECT_EQ(cp::NPAT, 2);
    EXPECT_EQ(last_box(), "!! Max_Patterns =   2 in Curvista.set !!");
    EXPECT_EQ(stub.boxes.back().title, "Curvista warning:");

    // Each pattern keeps its own sigma column.
    store(15, 200, true);
    ASSERT_TRUE(read(file("m.xrdml", xrdml(two)), 58));
    // The second index picks the pattern's column: the root of 16 is 4, the root of 100 is 10, and
    // the zero count of the second scan takes 1.
    EXPECT_FLOAT_EQ(cp::sigY(4, 1), 4.0f);
    EXPECT_FLOAT_EQ(cp::sigY(1, 2), 10.0f);
    EXPECT_FLOAT_EQ(cp::sigY(2, 2), 1.0f);

    struct Case {
        const char *what;
        std::string text;
        bool cps;
        std::string box;
    };
    // Each text breaks one thing: a time of 0 that counts per second would divide by, a count line
    // carried on without its "!", a single point, which leaves no interval to take a step from,
    // and a scan with no intensities.
    for (const Case &c : {
             Case{"cps with no counting time", xrdml(xrdml_scan("1 2 3", "0")), true,
                  " \"commonCountingTime\" item not defined in the .XRDML file !"},
             Case{"continuation without !",
                  xrdml("<startPosition>1</startPosition>\n<endPosition>2</endPosition>\n"
                        "<commonCountingTime>1</commonCountingTime>\n"
                        "<intensities unit=\"counts\">1 2 3\n4 5</intensities>\n"),
                  false, "! Erroneous format !"},
             Case{"one point", xrdml(xrdml_scan("7")), false, "! Erroneous format !"},
             Case{"no intensities",
                  xrdml("<startPosition>1</startPosition>\n<endPosition>2</endPosition>\n"
                        "<commonCountingTime>1</commonCountingTime>\n"),
                  false, " \"<intensities unit=\"counts\">\" string has not been found "},
         }) {
        SCOPED_TRACE(c.what);
        // A fresh store and an empty list of boxes for each case, so that the message and the
        // pattern count checked below come from this read alone.
        store(15, 200, false);
        stub.boxes.clear();
        cp::data_cps = c.cps;
        EXPECT_FALSE(read(file("r.xrdml", c.text), 13));
        // The expected text is trimmed because one message ends in a blank, which last_box does
        // not give back.
        EXPECT_EQ(last_box(), std::string(lkrn_text::trim_right(c.box)));
        EXPECT_EQ(cp::NPAT, 0);
    }
    // The loop leaves the flag as its last case set it, and the reads below expect plain counts.
    cp::data_cps = false;

    // Continuation lines end at their "!"; more counts than the store holds stop at it.
    store(15, 5, false);
    const std::string continued =
        "<startPosition>1</startPosition>\n<endPosition>7</endPosition>\n"
        "<commonCountingTime>1</commonCountingTime>\n"
        "<intensities unit=\"counts\">1 2 3 ! a\n4 5 ! b\n6 7</intensities>\n";
    // Running out of room is not a failure: the read returns true, keeps the first five counts and
    // reports the limit in a box.
    EXPECT_TRUE(read(file("c.xrdml", xrdml(continued)), 13));
    EXPECT_NE(last_box().find("increase MaxPoints"), std::string::npos) << last_box();
    EXPECT_EQ(cp::nombre_de_points(1), 5);
    // The step comes from all seven counts, (7 - 1) / 6 = 1. Taken from the five stored it would
    // be 1.5, and this point would lie at 7.
    EXPECT_FLOAT_EQ(cp::X(5, 1), 5.0f);
    store(15, 200, false);
    ASSERT_TRUE(read(file("c.xrdml", xrdml(continued)), 13)) << last_box();
    EXPECT_EQ(cp::nombre_de_points(1), 7);
    // The fourth count is the first of the continuation line, so the "a" after the "!" was skipped
    // and nothing was lost at the join.
    EXPECT_FLOAT_EQ(cp::Y(4, 1), 4.0f);
    EXPECT_FLOAT_EQ(cp::X(7, 1), 7.0f);
}

// Reads the remaining layouts with the same format number 13; what differs between them is the
// file's name and text. The store is made anew before each layout.
TEST_F(Panalytical, UdfJcpCsvAndOldPhilips) {
    // Twenty points: lines of 8, 8 and 4 counts.
    ASSERT_TRUE(read(panalytical_pattern("twenty.udf"), 13)) << last_box();
    EXPECT_EQ(cp::nombre_de_points(1), 20);
    EXPECT_EQ(cp::title_text, "Quartz standard");
    const auto ref = xyconv(panalytical_pattern("twenty.udf.xyconv"));
    ASSERT_EQ(ref.size(), 20u);
    for (int i = 1; i <= 20; ++i) {
        ASSERT_NEAR(cp::X(i, 1), ref[static_cast<std::size_t>(i - 1)].first, 1e-4) << i;
        ASSERT_FLOAT_EQ(cp::Y(i, 1), ref[static_cast<std::size_t>(i - 1)].second) << i;
    }
    EXPECT_FLOAT_EQ(cp::sigY(1, 1), 10.0f);
    EXPECT_FLOAT_EQ(cp::wave[1], 1.54439f);
    EXPECT_FLOAT_EQ(cp::wave[2], 0.5f);

    // 5.0 to 120.0 by 0.02, a monochromator: 5751 points and no doublet.
    store(15, 6000, false);
    // (120 - 5) / 0.02 + 1 = 5751 points, which is why the store above has room for 6000.
    std::string big = "SampleIdent,big ,/\nDiffrType,PW3710 x,/\nLabdaAlpha1,1.5406,/\n"
                      "LabdaAlpha2,1.5444,/\nRatioAlpha21,0.5,/\nMonochromatorUsed,YES ,/\n"
                      "DataAngleRange,   5.0000,  120.0000,/\nScanStepSize,    0.020,/\n"
                      "RawScan\n";
    // Integer division gives 718 full lines, or 5744 counts; the closing line adds 7 to reach
    // 5751, and its "/" ends the block.
    for (int i = 0; i < 5751 / 8; ++i)
        big += "       1,       2,       3,       4,       5,       6,       7,       8,\n";
    big += "       9,      10,      11,      12,      13,      14,      15/\n";
    ASSERT_TRUE(read(file("big.udf", big), 13)) << last_box();
    EXPECT_EQ(cp::nombre_de_points(1), 5751);
    EXPECT_FLOAT_EQ(cp::Y(5751, 1), 15.0f);
    EXPECT_NEAR(cp::X(5751, 1), 120.0f, 1e-3);
    EXPECT_EQ(cp::diffractometer(1), "PW3710");
    // With the monochromator set to YES the second wavelength repeats the first and the ratio is
    // 1, whatever the 1.5444 and 0.5 of the header say.
    EXPECT_FLOAT_EQ(cp::wave[1], 1.5406f);
    EXPECT_FLOAT_EQ(cp::wave[2], 1.0f);

    // JCP of eleven points: three lines, each line's x only for its first point.
    store(15, 200, false);
    // The second line starts at 99 instead of 10.1 on purpose: point 6 must take its x from the
    // line, and point 7 must add DELTAX to it, giving 99.02.
    const std::string jcp = "## TITLE= quartz\n##$WAVELENGTH ALPHA1= 1.5406\n## FIRSTX= 10.0\n"
                            "## LASTX= 10.2\n## DELTAX= 0.02\n## NPOINTS= 11\n"
                            "## XYDATA= X++<Y..Y>\n"
                            "   10.000        100        200        300        400        500\n"
                            "   99.000        600        700        800        900       1000\n"
                            "   10.200       1100\n## END=\n";
    ASSERT_TRUE(read(file("q.jcp", jcp), 13)) << last_box();
    EXPECT_EQ(cp::nombre_de_points(1), 11);
    EXPECT_EQ(cp::title_text, "quartz");
    EXPECT_FLOAT_EQ(cp::X(6, 1), 99.0f);
    EXPECT_FLOAT_EQ(cp::X(7, 1), 99.02f);
    // Without a decimal point three decimals are implied.
    EXPECT_FLOAT_EQ(cp::Y(1, 1), 0.1f);
    EXPECT_FLOAT_EQ(cp::Y(11, 1), 1.1f);

    // CSV: exactly "No. of points" lines after the title line.
    store(15, 200, false);
    // Four rows follow a declared count of 3, so the row at 10.06 must be left out.
    const std::string csv = "Title 1,corundum\nK-Alpha1 wavelength,1.5406\nData angle range,"
                            "10.0,10.04\nScan step size,0.02\nNo. of points,3\n[Scan points]\n"
                            "Angle,Intensity\n10.00,100\n10.02,121\n10.04,144\n10.06,169\n";
    ASSERT_TRUE(read(file("c.csv", csv), 13)) << last_box();
    EXPECT_EQ(cp::nombre_de_points(1), 3);
    EXPECT_EQ(cp::title_text, "corundum");
    EXPECT_FLOAT_EQ(cp::Y(3, 1), 144.0f);
    EXPECT_FLOAT_EQ(cp::sigY(2, 1), 11.0f);
    EXPECT_FLOAT_EQ(cp::X(0 + 2, 1), 10.02f);

    // Old Philips: m = 10, tenths of degrees, step (end - start)/(n - 1.5).
    store(15, 200, false);
    // The header lines are m, the scan number, the monitor, then start and end in tenths: 100 and
    // 200 are 10 and 20 degrees. With 11 counts the step is 10 / 9.5 = 1.0526, so the second point
    // is at 11.0526.
    std::string philips = "10\n1\n2.5\n100\n200\n";
    // Squares as counts make the sigma of point i equal to i.
    for (int i = 1; i <= 11; ++i)
        philips += std::to_string(i * i) + "\n";
    ASSERT_TRUE(read(file("philips", philips), 13)) << last_box();
    EXPECT_EQ(cp::nombre_de_points(1), 11);
    EXPECT_FLOAT_EQ(cp::X(1, 1), 10.0f);
    EXPECT_FLOAT_EQ(cp::X(2, 1), 10.0f + 10.0f / 9.5f);
    EXPECT_FLOAT_EQ(cp::Moniteur(1), 2.5f);
    EXPECT_FLOAT_EQ(cp::sigY(11, 1), 11.0f);
    // A second block with k = 2 is the next pattern.
    store(15, 200, false);
    // The appended block repeats the five header lines, with 2 as its scan number, before its two
    // counts 5 and 6.
    ASSERT_TRUE(read(file("philips2", philips + "1\n2\n1\n100\n110\n5\n6\n"), 13));
    EXPECT_EQ(cp::NPAT, 2);
    EXPECT_EQ(cp::nombre_de_points(2), 2);
    EXPECT_EQ(cp::data_file(2).legend, "scan_#2");

    struct Case {
        const char *what, *name;
        std::string text, box;
    };
    // Each text must be refused with its own message, and no pattern may be left in the store.
    for (const Case &c : {
             Case{"UDF without RawScan", "a.udf", "SampleIdent,x,/\n", "! Erroneous format !"},
             Case{"UDF bad step", "a.udf", "ScanStepSize,zz,/\nRawScan\n",
                  "Error reading the \"ScanStepSize\" value"},
             // A step that gives no count (the count was a float past any int).
             Case{"UDF zero step", "a.udf",
                  "DataAngleRange, 5.0, 120.0,/\nScanStepSize, 0,/\nRawScan\n",
                  "Error reading the \"ScanStepSize\" value"},
             Case{"CSV without data", "a.csv", "Title 1,x\nNo. of points,3\n[Scan points]\n",
                  "! Erroneous format !"},
             Case{"JCP bad count", "a.jcp", "## NPOINTS= x\n",
                  "Error reading the \"## NPOINTS=\" line"},
         }) {
        SCOPED_TRACE(c.what);
        store(15, 200, false);
        stub.boxes.clear();
        EXPECT_FALSE(read(file(c.name, c.text), 13));
        EXPECT_EQ(last_box(), c.box);
        EXPECT_EQ(cp::NPAT, 0);
    }
}

} // namespace
