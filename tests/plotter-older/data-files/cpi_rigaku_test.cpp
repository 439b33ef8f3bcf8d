// CPI and Rigaku RINT scans on small files of their layouts.
#include <string>

#include "tests/plotter-older/data-files/data_files_test.h"

namespace {

namespace cp = curvista_params;
namespace df = curvista_data_files;
using lkrn_test_support::Data_Files;

// Writes the numbers 1 to n, one a line, with the tail after each. Point i then has the value i,
// so a scan read one line too early or too late shows at once.
std::string lines(int n, const char *tail = "") {
    std::string s;
    for (int i = 1; i <= n; ++i)
        s += std::to_string(i) + tail + "\n";
    return s;
}

TEST_F(Data_Files, CpiScans) {
    // The scan needs (80 - 10) / 0.02 + 1 = 3501 points, far beyond the 200 that SetUp allows.
    store(15, 5000, false);
    const std::string head = "Sietronics CPI\n10.00\n80.00\n0.02\nCu\n1.5406\nextra\nSCANDATA\n";
    ASSERT_TRUE(read(file("a.cpi", head + lines(3501, " 99")), 12)) << last_box();
    EXPECT_EQ(cp::nombre_de_points(1), 3501);
    // The 99 that follows each number must be ignored.
    EXPECT_FLOAT_EQ(cp::Y(3501, 1), 3501.0f);
    EXPECT_NEAR(cp::X(3501, 1), 80.0f, 1e-3);
    // The sigma is the square root of the count: point 4 holds 4, which gives 2.
    EXPECT_FLOAT_EQ(cp::sigY(4, 1), 2.0f);
    EXPECT_FLOAT_EQ(cp::longueur_d_onde(1), 1.5406f);

    struct Case {
        const char *what;
        std::string text, box;
    };
    // In the last case the header promises (11 - 10) / 0.5 + 1 = 3 values but two follow. Whatever
    // the failure, no pattern may be left behind.
    for (const Case &c :
         {Case{"end = start", "c\n10\n10\n0.02\nCu\n1.54\nSCANDATA\n1\n", "! THmin <= THmax !"},
          Case{"no SCANDATA", "c\n10\n11\n0.5\nCu\n1.54\n1\n2\n3\n", " file contains no data !!"},
          Case{"short block", "c\n10\n11\n0.5\nCu\n1.54\nSCANDATA\n1\n2\n",
               "Error reading Y data"}}) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty store and an empty box list, so the checks cannot see the
        // results of the case before.
        store(15, 5000, false);
        stub.boxes.clear();
        EXPECT_FALSE(read(file("b.cpi", c.text), 12));
        EXPECT_NE(last_box().find(c.box), std::string::npos) << last_box();
        EXPECT_EQ(cp::NPAT, 0);
    }
}

TEST_F(Data_Files, RigakuTextAndAscii) {
    // TAB, comma and blanks alike; the Counts line skipped; the step from the data.
    const std::string txt = "Sample\tquartz\nStart\t5\nStop\t90\nStep\t9\nCounts\n"
                            "10.00\t100\n10.02,121\n10.04  144\n";
    // The header's 5, 90 and 9 contradict the data on purpose. The step must come out as 10.02 -
    // 10.00 = 0.02, and the sigma of the second point as the root of 121.
    ASSERT_TRUE(read(file("r.txt", txt), 15)) << last_box();
    EXPECT_EQ(cp::title_text, "quartz");
    EXPECT_EQ(cp::nombre_de_points(1), 3);
    EXPECT_FLOAT_EQ(cp::Y(3, 1), 144.0f);
    EXPECT_FLOAT_EQ(cp::sigY(2, 1), 11.0f);
    EXPECT_NEAR(df::scan_step, 0.02f, 1e-6);
    // No Step key: the data from line 1 again.
    store(15, 200, false);
    ASSERT_TRUE(read(file("r.TXT", "10.0\t1\n10.1\t2\n"), 15));
    EXPECT_EQ(cp::nombre_de_points(1), 2);
    store(15, 200, false);
    // One point gives no step, so the scan is refused.
    EXPECT_FALSE(read(file("r.txt", "10.0\t1\n"), 15));
    EXPECT_EQ(last_box(), "! Problem with THmin, step & THmax !");

    // ASCII: eight values a line over several lines.
    const std::string asc = "*SAMPLE\t= corundum\n*WAVE_LENGTH1\t= 1.5406\n*START\t= 20\n"
                            "*STOP\t= 20.18\n*STEP\t= 0.02\n*COUNT\t= 10\n"
                            "1, 2, 3, 4, 5, 6, 7, 8\n9, 10\n*END\n";
    store(15, 200, false);
    ASSERT_TRUE(read(file("r.asc", asc), 15)) << last_box();
    EXPECT_EQ(cp::title_text, "corundum");
    // The ten values span two lines, eight and two, so reading goes on until the announced count
    // is reached. The last abscissa is 20 + 9 * 0.02 = 20.18.
    EXPECT_EQ(cp::nombre_de_points(1), 10);
    EXPECT_FLOAT_EQ(cp::Y(10, 1), 10.0f);
    EXPECT_NEAR(cp::X(10, 1), 20.18f, 1e-4);
    std::string fewer = asc;
    // Dropping the second line leaves eight of the ten values, and the partial scan must not be
    // kept.
    fewer.replace(fewer.find("9, 10\n"), 6, "");
    store(15, 200, false);
    EXPECT_FALSE(read(file("r.asc", fewer), 15));
    EXPECT_EQ(cp::NPAT, 0);
    std::string full = asc;
    // The store holds 200 points a pattern, and a count equal to that is already refused, before
    // the missing values matter.
    full.replace(full.find("= 10\n"), 5, "= 200\n");
    store(15, 200, false);
    EXPECT_FALSE(read(file("r.asc", full), 15));
    EXPECT_EQ(last_box(), "! NPTS = 200. Please increase MaxPoints in \"curvista.set !");
}

} // namespace
