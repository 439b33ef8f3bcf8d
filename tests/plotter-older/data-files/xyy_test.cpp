// The plotter's .xyy files: blocks of tab-separated columns become patterns; and the switch
// of the x space of the patterns held.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/plotter-older/data-files/data_files_test.h"

namespace {

namespace cp = curvista_params;
namespace df = curvista_data_files;
using lkrn_test_support::Data_Files;

// Writes small tab-separated files, has them read into the plotter's global tables, and checks the
// patterns, legends and sigmas that come out. The reader takes no arguments: read_xyy puts the
// path in a global, runs the reader and hands back the success flag it leaves. The tables count
// points and patterns from 1. The last test works on a plain Data_Files fixture instead and takes
// one measured pattern from 2theta to d, to q and back, with the x column rewritten at each step.
class Xyy : public Data_Files {
protected:
    int read_xyy(const std::string &path) {
        cp::data_file_name = path;
        df::lecture_fichier_xyy();
        return cp::success_flag;
    }
    void TearDown() override {
        // A global flag, put back so that a value left by one read cannot reach the next test.
        df::legends_fixed = false;
        Data_Files::TearDown();
    }
};

TEST_F(Xyy, BlocksBecomePatterns) {
    // The last two lines leave columns 2 and 3 empty, so they count for Y2 alone: Y1 gets 3 points
    // and Y2 gets 2. The sig(Y1) column becomes the sigmas of pattern 1, not a third pattern.
    const std::string two = "written by curvista\n!X\tY1\tsig(Y1)\tY2\n"
                            "10.0\t100\t10\t\n10.1\t121\t11\t\n10.2\t144\t0.5\t\n"
                            "10.0\t\t\t7\n10.1\t\t\t8\n";
    ASSERT_TRUE(read_xyy(file("a.xyy", two))) << last_box();
    EXPECT_EQ(cp::Max_Patterns, 1000);
    EXPECT_EQ(cp::Max_Points, 1000);
    ASSERT_EQ(cp::NPAT, 2);
    EXPECT_EQ(cp::data_file(1).legend, "Y1");
    EXPECT_EQ(cp::data_file(2).legend, "Y2");
    EXPECT_EQ(cp::x_legend_text, "X");
    EXPECT_EQ(cp::nombre_de_points(1), 3);
    EXPECT_EQ(cp::nombre_de_points(2), 2);
    EXPECT_TRUE(cp::sigma(1));
    EXPECT_FALSE(cp::sigma(2));
    // Indices are point first, then pattern: (2, 1) is the second point of Y1.
    EXPECT_FLOAT_EQ(cp::sigY(2, 1), 11.0f);
    EXPECT_FLOAT_EQ(cp::Y(2, 2), 8.0f);
    EXPECT_TRUE(df::file_has_sigma_columns);

    // One tab: every line is one pattern from column 2; a line that does not read is passed.
    ASSERT_TRUE(read_xyy(file("b.xyy", "X\tY\n1\t5\nabc\t6\n3\t7\n")));
    EXPECT_EQ(cp::NPAT, 1);
    // Of three data lines the abc line is dropped, and the line after it moves up to become point
    // 2.
    EXPECT_EQ(cp::nombre_de_points(1), 2);
    EXPECT_FLOAT_EQ(cp::X(2, 1), 3.0f);

    EXPECT_FALSE(read_xyy(file("c.xyy", "no tabs\nat all\n")));
    EXPECT_NE(last_box().find(" file contains no data !!"), std::string::npos);
}

TEST_F(Xyy, TooManyPointsStopAtTheCapacity) {
    std::string big = "X\tY\n";
    // 1001 lines, one above the capacity of 1000. The read fails, yet the first 1000 points stay
    // counted.
    for (int i = 1; i <= 1001; ++i)
        big += std::to_string(i) + "\t1\n";
    EXPECT_FALSE(read_xyy(file("big.xyy", big)));
    EXPECT_EQ(last_box(), "! NPTS = 1001. Please increase MaxPoints in \"curvista.set !");
    EXPECT_EQ(cp::nombre_de_points(1), 1000);
}

} // namespace

namespace {

// 2theta to d against numpy's d of the same pattern (scripts/fixtures/make_xspace_fixtures.py,
// lambda 1.5405, listed in ascending d), and back to the start values.
TEST_F(Data_Files, XSpaceSwitchAgainstNumpy) {
    store(15, 10000, false);
    const std::string dir = std::string(LATKERN_TEST_DATA) + "/curvista/";
    cp::wave[0] = 1.5405f;
    ASSERT_TRUE(read(std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/PBSO4_XRA.xye", 1));
    const int n = cp::nombre_de_points(1);
    // A copy, since the switches below overwrite X in place.
    std::vector<float> start(cp::X.column(1).begin(), cp::X.column(1).begin() + n);
    df::transf_x_space("2theta", "d");
    EXPECT_EQ(cp::x_legend_text, cp::legend_d);
    std::ifstream maps(dir + "xspace_maps.txt");
    std::string map;
    int j = 0, checked = 0;
    double d = 0;
    while (maps >> map >> j >> d)
        if (map == "pbso4_d") {
            // d falls as 2theta rises, so the ascending list runs backwards through the pattern: j
            // = 0 is point n.
            ASSERT_NEAR(cp::X(n - j, 1), d, 2e-6 * d) << j;
            ++checked;
        }
    // Without this, an absent or empty map file would leave the loop unrun and the test passing.
    EXPECT_GT(checked, 60);
    df::transf_x_space("d", "q");
    // q = 4 pi sin(theta) / lambda. The first point lies at 2theta = 10, so theta is 5 degrees and
    // q is about 0.711.
    EXPECT_NEAR(cp::X(1, 1), 4 * std::numbers::pi * std::sin(5.0 * std::numbers::pi / 180) / 1.5405,
                1e-5);
    df::transf_x_space("q", "2theta");
    EXPECT_EQ(cp::x_legend_text, cp::legend_2theta);
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR(cp::X(i + 1, 1), start[static_cast<std::size_t>(i)], 1e-4) << i;
    df::transf_x_space("2theta", "tof"); // no coefficients: nothing moves
    EXPECT_FLOAT_EQ(cp::X(1, 1), start[0]);
}

} // namespace
