// 7M5 scan files (format 57) in the layout the reader takes: a FILE line, a skipped line, the
// point count, a line, the scan type after ":", two lines, four values and h k l, the points.
#include <string>

#include "library/runtime/format.h"
#include "tests/plotter-older/data-files/data_files_test.h"

namespace {

namespace cp = curvista_params;
namespace df = curvista_data_files;
namespace rt = lkrn_runtime;
using Scans_7m5 = lkrn_test_support::Data_Files;

// The count n is written as given and is not taken from the points, so a caller must keep the two
// in step. A block ends with its last point line, so blocks can simply be joined with + to make a
// file of several scans.
std::string scan(int type, const std::string &points, int n, const char *hkl = "1 0 0") {
    return "FILE 7m5.0001\n  run of the day\n" + std::to_string(n) +
           "\n header\nSCAN TYPE: " + std::to_string(type) + "\n  a\n  b\n 0.0 0.0 10.0 300.0 " +
           hkl + "\n" + points;
}

// Q points go in fixed columns: three of 7 characters, one of 6 and one of 7. A value that needs
// more than its width would spoil the line.
std::string q_point(float qh, float qk, float ql, float mon, float counts) {
    return rt::write_fmt("(3f7.3,f6.0,f7.0)", {qh, qk, ql, mon, counts}) + "\n";
}

TEST_F(Scans_7m5, QScanAlongQkNormalisedToTheMeanMonitor) {
    const std::string text = scan(
        0, q_point(1.0f, 0.10f, 0.0f, 1000.0f, 50.0f) + q_point(1.0f, 0.20f, 0.0f, 3000.0f, 90.0f),
        2);
    ASSERT_EQ(read(file("q.7m5", text), 57), 1) << last_box();
    EXPECT_EQ(cp::NPAT, 1);
    ASSERT_EQ(cp::nombre_de_points(1), 2);
    // Only the second Q component differs between the two points (0.10 and 0.20), so it becomes
    // the x axis and gives the legend checked below.
    EXPECT_FLOAT_EQ(cp::X(1, 1), 0.10f);
    EXPECT_FLOAT_EQ(cp::X(2, 1), 0.20f);
    // Mean monitor 2000: ×2 and ×2/3.
    EXPECT_FLOAT_EQ(cp::Y(1, 1), 100.0f);
    EXPECT_FLOAT_EQ(cp::Y(2, 1), 60.0f);
    // Sigma is the root of the raw count times the monitor factor, 2 * sqrt(50) = 14.14, not the
    // root of the scaled count, sqrt(100) = 10.
    EXPECT_FLOAT_EQ(cp::sigY(1, 1), 2.0f * std::sqrt(50.0f));
    EXPECT_EQ(cp::x_legend_text, " Qk (r.l.u.)");
    EXPECT_EQ(cp::y_legend_text, "Neutrons count (a.u.)");
    EXPECT_EQ(cp::x_space, 7);
    EXPECT_FALSE(cp::data_2theta);
    EXPECT_TRUE(df::is_7m5_file);
}

TEST_F(Scans_7m5, ThreeScansRebuildTheStore) {
    const std::string text = scan(1, "1000 3 4 120.5\n1010 3 4 130.0\n1020 3 4 110.0\n", 3) +
                             scan(2, "500 1 1 10\n510 1 1 12\n", 2, "0 1.2 -2") +
                             scan(1, "2000 1 1 5\n", 1, "2 2 0");
    const std::string path = file("three.7m5", text);
    ASSERT_EQ(read(path, 57), 1) << last_box();
    EXPECT_EQ(cp::Max_Patterns, 6);
    EXPECT_EQ(cp::Max_Points, 6);
    EXPECT_EQ(cp::NPAT, 3);
    EXPECT_EQ(cp::selected_pattern, 1);
    EXPECT_EQ(cp::data_file(1).legend, "#1 (   1   0   0)");
    // The indices are shown as whole numbers four characters wide, so 1.2 appears as 1.
    EXPECT_EQ(cp::data_file(2).legend, "#2 (   0   1  -2)");
    EXPECT_EQ(cp::nombre_de_points(1), 3);
    // For scan types 1 and 2 the first column is in hundredths: 1010 gives 10.1 and 510 gives 5.1.
    // Y is the fourth column.
    EXPECT_FLOAT_EQ(cp::X(2, 1), 10.1f);
    EXPECT_FLOAT_EQ(cp::Y(1, 1), 120.5f);
    EXPECT_FLOAT_EQ(cp::X(2, 2), 5.1f);
    EXPECT_EQ(cp::nombre_de_points(3), 1);
    EXPECT_TRUE(df::replace_last_pattern);
    // The read sets this global, so it is put back before another test can see it.
    df::replace_last_pattern = false;
}

TEST_F(Scans_7m5, Refusals) {
    struct Case {
        const char *what;
        std::string text, box;
    };
    // The first two texts break the layout, while the last two are well formed and fail on their
    // values.
    const Case cases[] = {
        {"no FILE line", "just text\n", "=> Erroneous format !"},
        {"no colon", "FILE x\n skip\n1\n h\nSCAN TYPE 0\n a\n b\n 0 0 0 0 1 0 0\n",
         "=> Erroneous format !"},
        {"a zero monitor", scan(0, q_point(1, 0.1f, 0, 0, 5) + q_point(1, 0.2f, 0, 1, 5), 2),
         "! Problem with monitor value !"},
        {"no Q moves", scan(0, q_point(1, 0.1f, 0, 10, 5) + q_point(1, 0.1f, 0, 10, 5), 2),
         "! Problem with Q scan"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        stub.boxes.clear();
        // Starting from zero patterns lets the last check show that a refused file adds none.
        cp::NPAT = cp::nb_data_files = 0;
        EXPECT_EQ(read(file("bad.7m5", c.text), 57), 0);
        ASSERT_FALSE(stub.boxes.empty());
        EXPECT_EQ(stub.boxes[0].text, c.box);
        EXPECT_EQ(cp::NPAT, 0);
    }
}

} // namespace
