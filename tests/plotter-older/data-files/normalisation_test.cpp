// Multi-scan files brought to one counting time: hand values of two scans, overlapping scans
// merged, and the real BT86 scan written and read back.
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/plotter-older/data-files/data_files_test.h"

namespace {

namespace cp = curvista_params;
namespace df = curvista_data_files;
namespace fs = std::filesystem;
using lkrn_test_support::Data_Files;

// Makes one scan with a step of 0.5 whose counts rise by one from point to point. The closing ";"
// lets several scans be joined into one file by plain addition of the strings.
std::string counts_scan(float start, float time, int n, int counts) {
    std::string s = "_DRIVE='COUPLED'\n_STEPTIME=" + std::to_string(time) +
                    "\n_STEPSIZE=0.5\n_START=" + std::to_string(start) + "\n_COUNTS\n";
    for (int i = 0; i < n; ++i)
        s += " " + std::to_string(counts + i) + "\n";
    return s + ";\n";
}

std::vector<std::string> lines_of(const fs::path &p) {
    std::ifstream in(p);
    std::vector<std::string> r;
    for (std::string l; std::getline(in, l);)
        r.push_back(l);
    return r;
}

// The counts-per-second switches and the window are globals that would alter the results, so each
// test starts with them off and at zero.
class Normalisation : public Data_Files {
protected:
    void SetUp() override {
        Data_Files::SetUp();
        cp::data_cps = cp::data_cps_given = false;
        df::normalization_window = 0;
    }
};

TEST_F(Normalisation, TwoScansToTheirMeanTime) {
    store(15, 400, false);
    // The scans run from 10 to 59.5 and from 70 to 119.5, so no point is shared and all 200
    // remain. Their mean time is (1 + 3) / 2 = 2 seconds.
    const std::string two = counts_scan(10.0f, 1.0f, 100, 100) + counts_scan(70.0f, 3.0f, 100, 300);
    // The name has two dots on purpose: the result is called two_INSTRM10.dat, so the stem ends at
    // the first one.
    ASSERT_TRUE(read(file("two.scans.uxd", two), 56)) << last_box();
    ASSERT_EQ(cp::NPAT, 2);
    // With an empty argument the written file is also read back; "CMD" further down only writes
    // it.
    df::constant_time_normalization("");
    EXPECT_EQ(stub.boxes[stub.boxes.size() - 1].text,
              " >> The two_INSTRM10.dat file has been created.");
    const auto text = lines_of(root / "two_INSTRM10.dat");
    EXPECT_EQ(text[0], "! file created from: two.uxd");
    // i3, 5x, four times 2x,f15.5, i8, 10x, f8.0 (minutes).
    EXPECT_EQ(text[9], "!     #  2" + std::string(14, ' ') + "70.00000" + std::string(8, ' ') +
                           "119.50000" + std::string(10, ' ') + "0.50000" + std::string(10, ' ') +
                           "3.00000     100" + std::string(16, ' ') + "5.");
    EXPECT_EQ(text[11],
              "! data are normalised to a constant acquisition time:         2.00000 sec.");
    EXPECT_EQ(text[12], "! total number of points     :      200");
    // Read back in place of the scans: scan 1 doubled, scan 2 times 2/3.
    ASSERT_TRUE(cp::success_flag) << last_box();
    EXPECT_EQ(cp::current_format, 1);
    ASSERT_EQ(cp::NPAT, 1);
    ASSERT_EQ(cp::nombre_de_points(1), 200);
    EXPECT_FLOAT_EQ(cp::X(1, 1), 10.0f);
    EXPECT_FLOAT_EQ(cp::Y(1, 1), 200.0f);
    // The sigma is scaled like the count, by 2 / 1: root of 100, times 2, is 20. In scan 2 the
    // factor is 2 / 3, which turns 300 into 200 and its root 17.32 into 11.55.
    EXPECT_FLOAT_EQ(cp::sigY(1, 1), 20.0f);
    EXPECT_FLOAT_EQ(cp::X(101, 1), 70.0f);
    EXPECT_NEAR(cp::Y(101, 1), 200.0f, 1e-4);
    EXPECT_NEAR(cp::sigY(101, 1), std::sqrt(300.0f) * 2.0f / 3.0f, 1e-4);
    ASSERT_FALSE(stub.window_titles.empty());
    EXPECT_EQ(stub.window_titles.begin()->second, " Constant time normalization of UXD data:  ");

    // Overlapping scans on one grid: one point per x, the mean and sqrt(sum s^2)/k.
    store(15, 400, false);
    // The scans cover 10 to 20 and 15 to 25 and share the 11 points from 15 to 20, so 42 points
    // merge into 31. Equal times make the scaling factor 1, which leaves the merging alone to be
    // seen.
    const std::string overlap =
        counts_scan(10.0f, 1.0f, 21, 100) + counts_scan(15.0f, 1.0f, 21, 400);
    ASSERT_TRUE(read(file("over.uxd", overlap), 56));
    df::constant_time_normalization("CMD");
    EXPECT_EQ(cp::NPAT, 2); // nothing read back in command mode
    std::vector<std::array<float, 3>> points;
    for (const auto &l : lines_of(root / "over_INSTRM10.dat")) {
        std::array<float, 3> v{};
        // Heading lines start with "!" and are skipped; the emptiness test has to come before
        // l[0]. Only lines with x, count and sigma are kept.
        if (!l.empty() && l[0] != '!' &&
            std::sscanf(l.c_str(), "%f %f %f", &v[0], &v[1], &v[2]) == 3)
            points.push_back(v);
    }
    ASSERT_EQ(points.size(), 31u);
    for (std::size_t k = 1; k < points.size(); ++k)
        EXPECT_FLOAT_EQ(points[k][0] - points[k - 1][0], 0.5f);
    // 15 degrees: count 110 of scan 1 and 400 of scan 2.
    EXPECT_FLOAT_EQ(points[10][0], 15.0f);
    // The mean of 110 and 400 is 255, and the sigma is the root of 510 over 2, about 11.29.
    EXPECT_FLOAT_EQ(points[10][1], 255.0f);
    EXPECT_NEAR(points[10][2], std::sqrt(110.0f + 400.0f) / 2.0f, 1e-4);

    // Other formats are refused.
    store(15, 400, false);
    // A plain two-column file has no scans with counting times, so it meets the refusal.
    ASSERT_TRUE(read(file("one.xy", "10 1\n11 2\n"), 1));
    df::constant_time_normalization("");
    EXPECT_EQ(last_box(), "This routine is adapted for multiscans data files !");
}

TEST_F(Normalisation, Bt86WrittenAndReadBack) {
    store(15, 3000, false);
    const fs::path data = root / "BT86_.UXD";
    // The result is written next to its source, so a copy in the test's own directory keeps the
    // shared data folder unchanged.
    fs::copy_file(std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/BT86_.UXD", data);
    ASSERT_TRUE(read(data.string(), 56)) << last_box();
    ASSERT_EQ(cp::NPAT, 1);
    // The counts are kept aside because reading the result back replaces the scan in the store.
    std::vector<float> y(2374);
    for (int i = 1; i <= 2374; ++i)
        y[static_cast<std::size_t>(i - 1)] = cp::Y(i, 1);
    df::constant_time_normalization("");
    const auto text = lines_of(root / "BT86__INSTRM10.dat");
    ASSERT_GT(text.size(), 16u);
    EXPECT_EQ(text[0], "! file created from: BT86_.uxd");
    EXPECT_EQ(text[2], "! DATE:              '04-Mar-2010 20:59:14'");
    EXPECT_EQ(text[5], "! WAVE (A):               1.54060     1.54439     0.50000");
    EXPECT_EQ(text[7], "!   Scan number       2Theta_min       2Theta_max             Step        "
                       "time(sec)    npts      total_time (min)");
    EXPECT_EQ(text[10],
              "! data are normalised to a constant acquisition time:         0.50000 sec.");
    // One scan of 2374 points at 0.5 s takes 1187 s, or 0.33 hours, printed with one decimal.
    EXPECT_EQ(text[12], "! total counting time (hours):      0.3");
    EXPECT_EQ(text[14], "!" + std::string(120, '-'));
    ASSERT_TRUE(cp::success_flag) << last_box();
    ASSERT_EQ(cp::nombre_de_points(1), 2374);
    for (int i = 1; i <= 2374; ++i) {
        // With a single scan the mean time is its own time, so the factor is 1 and each count must
        // come back as it was read.
        ASSERT_FLOAT_EQ(cp::Y(i, 1), y[static_cast<std::size_t>(i - 1)]) << i;
        ASSERT_NEAR(cp::X(i, 1), 3.0f + static_cast<float>(i - 1) * 0.015592f, 1e-4) << i;
    }
}

} // namespace
