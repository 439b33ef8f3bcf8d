// Bruker scans: the real BT86 UXD file against xyconv and the library's reader, and small UXD
// and DQL files of the layouts (counts, counts per second, separators, several scans).
#include <cmath>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "library/diffraction_patterns/diffraction_patterns.h"
#include "tests/plotter-older/data-files/data_files_test.h"

namespace {

namespace cp = curvista_params;
namespace df = curvista_data_files;
namespace lp = lkrn_patterns;
using lkrn_test_support::Data_Files;

std::string socabim_pattern(const char *name) {
    return std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/" + name;
}

// Lines that don't start with two numbers are dropped without a word, so callers compare the size
// with the expected point count. With tab set, a line must also contain a tab, which keeps the
// headers of the UXD file out of its data columns.
std::vector<std::pair<float, float>> columns(const std::string &path, bool tab) {
    std::ifstream in(path);
    std::vector<std::pair<float, float>> r;
    std::string line;
    while (std::getline(in, line)) {
        if (tab && line.find('\t') == std::string::npos)
            continue;
        float x = 0, y = 0;
        if (std::sscanf(line.c_str(), "%f %f", &x, &y) == 2)
            r.emplace_back(x, y);
    }
    return r;
}

// The time argument is a whole keyword line, so a scan can replace it with another step time. The
// keywords come before _COUNTS, and the step is fixed at 0.5, so point i of a scan lies at start +
// (i - 1) * 0.5.
std::string socabim_scan(const std::string &start, const std::string &data,
                         const std::string &time = "_STEPTIME=2.0\n") {
    return "; (Data for Range)\n_DRIVE='COUPLED'\n" + time + "_STEPSIZE=0.5\n_START=" + start +
           "\n_COUNTS\n" + data;
}

// The unit and axis flags are globals that outlive a test, so they are cleared on both sides of
// it. The base class sets up first and tears down last.
class Socabim : public Data_Files {
protected:
    void SetUp() override {
        Data_Files::SetUp();
        cp::data_cps = cp::data_cps_given = false;
    }
    void TearDown() override {
        cp::data_cps = cp::data_cps_given = false;
        cp::scan_axis_data = false;
        Data_Files::TearDown();
    }
};

TEST_F(Socabim, Bt86AgainstItsColumnXyconvAndTheLibrary) {
    // The store is given room for 15 patterns of 3000 points, enough for the 2374 points of this
    // file.
    store(15, 3000, false);
    const std::string path = socabim_pattern("BT86_.UXD");
    ASSERT_TRUE(read(path, 9)) << last_box();
    ASSERT_EQ(cp::nombre_de_points(1), 2374);
    EXPECT_FLOAT_EQ(cp::longueur_d_onde(1), 1.5406f);
    // For these scans the monitor slot holds the step time in seconds, which is the divisor for
    // counts per second.
    EXPECT_FLOAT_EQ(cp::Moniteur(1), 0.5f);
    EXPECT_EQ(cp::KS_format(1), 9);
    EXPECT_EQ(cp::title_text, "'BT86'");
    EXPECT_EQ(df::date_measured, "'04-Mar-2010 20:59:14'");

    const auto file_columns = columns(path, true);
    const auto ref = columns(socabim_pattern("BT86_.UXD.xyconv"), false);
    lp::Diffraction_Pattern lib;
    lp::Read_Pattern(path, lib, "SOCABIM");
    ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
    // The sizes are asserted before the loop because it indexes all three sources without a bounds
    // check.
    ASSERT_EQ(file_columns.size(), 2374u);
    ASSERT_EQ(ref.size(), 2374u);
    ASSERT_EQ(lib.npts, 2374);
    for (int i = 1; i <= 2374; ++i) {
        // Stored points count from 1, the vectors from 0.
        const auto k = static_cast<std::size_t>(i - 1);
        // Angles are computed from start and step, not taken from the column: the last is 3 + 2373
        // * 0.015592 = 39.9998. The printed column is rounded, so it can only agree within a
        // little over half its last digit, 6e-4 or 6e-3.
        ASSERT_FLOAT_EQ(cp::X(i, 1), 3.0f + static_cast<float>(i - 1) * 0.015592f) << i;
        // The file writes its angles to 3 decimals below 10 degrees and 2 above.
        ASSERT_NEAR(cp::X(i, 1), file_columns[k].first, file_columns[k].first < 10 ? 6e-4 : 6e-3)
            << i;
        ASSERT_FLOAT_EQ(cp::Y(i, 1), file_columns[k].second) << i;
        ASSERT_FLOAT_EQ(cp::Y(i, 1), ref[k].second) << i;
        ASSERT_FLOAT_EQ(cp::Y(i, 1), lib.y[k]) << i;
        // The plain root is enough only while no count is zero, since a zero count gets sigma 1.
        ASSERT_FLOAT_EQ(cp::sigY(i, 1), std::sqrt(file_columns[k].second)) << i;
    }

    // Counts per second: Y/0.5 with sigma sqrt(C)/0.5.
    store(15, 3000, false);
    cp::data_cps = true;
    ASSERT_TRUE(read(path, 9)) << last_box();
    for (int i = 1; i <= 2374; ++i) {
        const float c = file_columns[static_cast<std::size_t>(i - 1)].second;
        ASSERT_FLOAT_EQ(cp::Y(i, 1), c / 0.5f) << i;
        // Sigma is divided like Y, not recomputed from the rate: 100 counts in 0.5 s give 200 with
        // sigma 20, not sqrt(200) = 14.1.
        ASSERT_FLOAT_EQ(cp::sigY(i, 1), std::sqrt(c) / 0.5f) << i;
    }
    // Read as several scans it is one.
    store(15, 3000, false);
    cp::data_cps = false;
    ASSERT_TRUE(read(path, 56)) << last_box();
    EXPECT_EQ(cp::NPAT, 1);
    EXPECT_EQ(cp::nombre_de_points(1), 2374);
    EXPECT_EQ(cp::data_file(1).legend, "scan_#1");
}

TEST_F(Socabim, UxdLayouts) {
    // The vectors y and s hold the expected values and must have equal length, since the loop
    // below indexes s by the size of y. The expected x follows from the start and step in head.
    struct Case {
        const char *what;
        std::string text;
        bool cps;
        std::vector<float> y, s;
    };
    // A step time of 4 s keeps the two units apart: 25 counts per second are 100 counts with sigma
    // 10, or sigma 10 / 4 = 2.5 when the rate is kept.
    const std::string head = "_WL1=1.54\n_STEPTIME=4.0\n_STEPSIZE=0.1\n_START=20\n";
    // A semicolon means different things by keyword: after _2THETACPS it parts angle from value,
    // after _COUNTS it parts two counts. In the last case only the final line gives points, so
    // neither the 2 after the equals sign nor the pair 2 2 may show up.
    for (const Case &c : {
             Case{"eight counts a line",
                  head + "_COUNTS\n 1 4 9 16 25 36 49 64\n 81 100 121 144 169 196 225 256\n",
                  false,
                  {1, 4, 9, 16, 25, 36, 49, 64, 81, 100, 121, 144, 169, 196, 225, 256},
                  {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
             Case{"counts per second kept, x;y lines",
                  head + "_2THETACPS\n20.0;25\n20.1;100\n",
                  true,
                  {25, 100},
                  {2.5f, 5}},
             Case{"counts per second made counts",
                  head + "_2THETACPS\n20.0;25\n20.1;100\n",
                  false,
                  {100, 400},
                  {10, 20}},
             Case{"two ; counts a line",
                  head + "_COUNTS\n16;64\n0;4\n",
                  false,
                  {16, 64, 0, 4},
                  {4, 8, 1, 2}},
             Case{"counts to cps", head + "_COUNTS\n16\t64\n", true, {4, 16}, {1, 2}},
             Case{"keyword with = skips its line",
                  head + "_COUNTS=2\n\n 2 2\n 9 16\n",
                  false,
                  {9, 16},
                  {3, 4}},
         }) {
        SCOPED_TRACE(c.what);
        store(15, 200, false);
        stub.boxes.clear();
        cp::data_cps = c.cps;
        ASSERT_TRUE(read(file("a.uxd", c.text), 9)) << last_box();
        ASSERT_EQ(cp::nombre_de_points(1), static_cast<int>(c.y.size()));
        for (std::size_t i = 0; i < c.y.size(); ++i) {
            const int k = static_cast<int>(i) + 1;
            EXPECT_FLOAT_EQ(cp::Y(k, 1), c.y[i]) << k;
            EXPECT_FLOAT_EQ(cp::sigY(k, 1), c.s[i]) << k;
            EXPECT_FLOAT_EQ(cp::X(k, 1), 20.0f + static_cast<float>(i) * 0.1f) << k;
        }
        // Changing between counts and rates must not raise a message.
        EXPECT_TRUE(stub.boxes.empty()) << last_box();
    }
    cp::data_cps = false;

    // Three scans: the first alone as format 9, each a pattern as format 56.
    const std::string three = socabim_scan("10", " 1 2 3\n") + socabim_scan("20", " 4 5\n") +
                              socabim_scan("30", " 6 7 8 9\n", "_STEPTIME=1.0\n") + "\n";
    store(15, 200, false);
    ASSERT_TRUE(read(file("three.uxd", three), 9)) << last_box();
    EXPECT_EQ(cp::NPAT, 1);
    EXPECT_EQ(cp::nombre_de_points(1), 3);
    // This is a warning only: the read has succeeded and the first scan is in the store.
    EXPECT_EQ(last_box(), " ! Only the first scan of this multiple scan file can be displayed  !");
    store(15, 200, false);
    stub.boxes.clear();
    // With rates on, each scan must be divided by its own step time, which is why the third scan
    // has a different one.
    cp::data_cps = true;
    ASSERT_TRUE(read(file("three.uxd", three), 56)) << last_box();
    EXPECT_TRUE(stub.boxes.empty()) << last_box();
    ASSERT_EQ(cp::NPAT, 3);
    EXPECT_EQ(cp::nb_data_files, 3);
    EXPECT_EQ(cp::nombre_de_points(2), 2);
    EXPECT_EQ(cp::nombre_de_points(3), 4);
    // The third scan starts at 30, so its second point is 30 + 0.5.
    EXPECT_FLOAT_EQ(cp::X(2, 3), 30.5f);
    EXPECT_FLOAT_EQ(cp::Y(1, 2), 2.0f); // 4 counts in 2 s
    EXPECT_FLOAT_EQ(cp::Y(1, 3), 6.0f); // 6 counts in 1 s
    EXPECT_FLOAT_EQ(cp::Moniteur(3), 1.0f);
    EXPECT_EQ(cp::data_file(3).legend, "scan_#3");
    // At most Max_Patterns - 1 scans.
    store(3, 200, false);
    // A store of 3 patterns takes two of the three scans, and the read still reports success along
    // with the message.
    ASSERT_TRUE(read(file("three.uxd", three), 56));
    EXPECT_EQ(cp::NPAT, 2);
    EXPECT_EQ(last_box(), "!! Max_Patterns =   3 in Curvista.set !!");
    cp::data_cps = false;

    // Counts per second without a step time: refused, even after a file that had one.
    store(15, 200, false);
    ASSERT_TRUE(read(file("t.uxd", head + "_COUNTS\n 1 2\n"), 9));
    cp::data_cps = true;
    store(15, 200, false);
    EXPECT_FALSE(read(file("nt.uxd", "_START=1\n_STEPSIZE=1\n_COUNTS\n 1 2\n"), 9));
    EXPECT_EQ(last_box(), " \"STEP_TIME\" item not defined in the .UXD file !");
    EXPECT_EQ(cp::NPAT, 0);
    cp::data_cps = false;

    // An omega scan keeps its legend.
    store(15, 200, false);
    ASSERT_TRUE(read(file("o.uxd", "_DRIVE='OMEGA'\n" + head + "_COUNTS\n 1 2\n"), 9));
    EXPECT_EQ(cp::x_space, 6);
    EXPECT_EQ(cp::x_legend_text, "Omega (deg.)");

    // More counts than the store holds stop at it, for both layouts.
    for (const std::string data : {" 1 2 3\n 4 5 6\n", "1;2;3\n4;5;6\n"}) {
        // Room for four points against six counts puts the limit inside the second data line,
        // after its first count. Unlike too many scans, too many points make the read fail.
        store(15, 4, false);
        stub.boxes.clear();
        EXPECT_FALSE(read(file("big.uxd", head + "_COUNTS\n" + data), 9));
        EXPECT_NE(last_box().find("increase MaxPoints"), std::string::npos) << last_box();
    }
    // The unit question, cancelled.
    store(15, 200, false);
    // Outside command line mode the reader asks for the unit through a dialog, and a cancelled
    // answer must leave no pattern behind.
    cp::command_line_mode = false;
    EXPECT_FALSE(read(file("q.uxd", head + "_COUNTS\n 1 2\n"), 9));
    ASSERT_EQ(stub.dialogs.size(), 1u);
    // The title carries the bare file name, without its directory.
    EXPECT_EQ(stub.dialogs[0].title, "q.uxd !");
    EXPECT_EQ(cp::NPAT, 0);
}

TEST_F(Socabim, DqlColumns) {
    const std::string dql = "[Header]\nAlpha1=1.5406\n[Data]\nAngle, PSD, Esd\n"
                            "10.0, 100, 3\n10.02, 0, 4\n10.04, 25, 5\n";
    ASSERT_TRUE(read(file("a.dql", dql), 9)) << last_box();
    EXPECT_EQ(cp::nombre_de_points(1), 3);
    EXPECT_FLOAT_EQ(cp::X(2, 1), 10.02f);
    EXPECT_FLOAT_EQ(cp::Y(3, 1), 25.0f);
    // The Esd column is not used: it says 3 for this point, while sigma is sqrt(100) = 10.
    EXPECT_FLOAT_EQ(cp::sigY(1, 1), 10.0f);
    // A zero count gets sigma 1, not an infinite weight.
    EXPECT_FLOAT_EQ(cp::sigY(2, 1), 1.0f);
    EXPECT_FLOAT_EQ(cp::longueur_d_onde(1), 1.5406f);
    // The first text has no [Data] section, and the second parts its columns with a blank instead
    // of a comma.
    for (const std::string bad : {"[Header]\n10, 1\n", "[Data]\nt\n10.0 100\n"}) {
        // A fresh store drops the pattern read before, so the zero count below speaks for the
        // refused file alone.
        store(15, 200, false);
        EXPECT_FALSE(read(file("b.dql", bad), 9));
        EXPECT_EQ(cp::NPAT, 0);
    }
}

} // namespace
