// Raw files of two-axis neutron diffractometers and of the ESRF multi-analyser instrument,
// on small files of their layouts.
#include <string>

#include "tests/plotter-older/data-files/data_files_test.h"

namespace {

namespace cp = curvista_params;
namespace df = curvista_data_files;
using lkrn_test_support::Data_Files;

// One T51/T71 data line (I3,8F9.0): its number and eight counts, the last 100.
std::string rt_line(int number) {
    // The line has 3 + 8 * 9 = 75 columns. The counts are squares so that their roots are whole
    // numbers, and every eighth point of a file is 100.
    char buf[128];
    std::snprintf(buf, sizeof buf, "%3d%9d%9d%9d%9d%9d%9d%9d%9d", number, 1, 4, 9, 16, 25, 36, 49,
                  100);
    return buf;
}

// The instrument flags are globals, so they are cleared after each test to keep one layout from
// affecting the next. That happens before the base class takes down its part.
class Neutron_Raw : public Data_Files {
protected:
    void TearDown() override {
        df::is_xkd_file = df::is_4h9_file = df::is_esrf_multi_file = false;
        Data_Files::TearDown();
    }
};

TEST_F(Neutron_Raw, EsrfAnalysersShareTheirX) {
    // 14 columns: x, an integer, a real, an integer, 8 analysers, two integers.
    std::string text = "# scan\n";
    // Analyser j on row k counts 100 * j + k, so a mixed-up row or column shows at once: Y(2, j)
    // must be 100 * j + 1.
    for (int k = 0; k < 3; ++k) {
        text += std::to_string(10 + k) + ".5 1 2.0 3";
        for (int j = 1; j <= 8; ++j)
            text += " " + std::to_string(100 * j + k);
        text += " 7 8\n";
    }
    ASSERT_TRUE(read(file("esrf.dat", text), 51)) << last_box();
    // One file yields eight patterns, and each gets its own copy of the x values.
    ASSERT_EQ(cp::NPAT, 8);
    EXPECT_EQ(cp::nb_data_files, 8);
    for (int j = 1; j <= 8; ++j) {
        EXPECT_EQ(cp::nombre_de_points(j), 3);
        EXPECT_FLOAT_EQ(cp::X(3, j), 12.5f);
        EXPECT_FLOAT_EQ(cp::Y(2, j), 100.0f * j + 1);
        EXPECT_FALSE(cp::sigma(j));
    }
    // More points than the store holds stop at it.
    store(15, 2, false);
    EXPECT_FALSE(read(file("esrf.dat", text), 51));
    EXPECT_NE(last_box().find("increase MaxPoints"), std::string::npos) << last_box();
}

TEST_F(Neutron_Raw, XkdBanksOfTenDetectors) {
    std::string text;
    for (int l = 0; l < 7; ++l)
        text += "header " + std::to_string(l) + "\n";
    // Each step is a line with its number, a further value and seven bank angles, then 70 counts
    // in rows of ten. The angles are 20 apart and move by 1 from step to step; the second step
    // adds 1000 to its counts.
    for (int step = 0; step < 2; ++step) {
        text += std::to_string(step + 1) + " 1000.0";
        for (int b = 0; b < 7; ++b)
            text += " " + std::to_string(10 + 20 * b + step);
        text += "\n";
        for (int d = 1; d <= 70; ++d)
            text += std::to_string(d + 1000 * step) + (d % 10 == 0 ? "\n" : " ");
    }
    ASSERT_TRUE(read(file("scan.xkd", text), 53)) << last_box();
    ASSERT_EQ(cp::NPAT, 70);
    EXPECT_GE(cp::Max_Patterns, 70);
    for (int j = 1; j <= 10; ++j)
        EXPECT_FLOAT_EQ(cp::X(1, j), 10.0f + 2.0f * (j - 1));
    EXPECT_FLOAT_EQ(cp::X(2, 11), 31.0f);
    EXPECT_FLOAT_EQ(cp::Y(2, 70), 1070.0f);
    EXPECT_EQ(cp::nombre_de_points(70), 2);
    EXPECT_EQ(cp::data_file(1).legend, "counter_1");
    EXPECT_EQ(cp::data_file(70).legend, "counter_70");

    std::string bad = text;
    // The first " 10 " in the text is the angle of bank 1 in step 1, which becomes 400 and so
    // exceeds a full circle.
    bad.replace(bad.find(" 10 "), 4, " 400 ");
    store(15, 200, false);
    EXPECT_FALSE(read(file("bad.xkd", bad), 53));
    EXPECT_EQ(last_box(), "! Erroneous format: 2THETA > 360. !");
}

TEST_F(Neutron_Raw, FourH9WithTwentyDetectors) {
    std::string text = "title\nD1B lambda : 2.52\nl3\nl4\n";
    // The fifth line holds one angle offset per detector, 0.1 to 0.9 and then 0.0, which is
    // subtracted from the angle of the row: detector 3 starts at 20 - 0.3 = 19.7.
    for (int j = 1; j <= 20; ++j)
        text += " 0." + std::to_string(j % 10);
    text += "\nl6\nl7\nl8\nl9\nl10\nl11\nl12\n";
    for (int k = 0; k < 5; ++k) {
        text += std::to_string(20 + k);
        for (int j = 1; j <= 20; ++j)
            text += " " + std::to_string(10 * j + k);
        text += " 9\n";
    }
    ASSERT_TRUE(read(file("d.4h9", text), 52)) << last_box();
    ASSERT_EQ(cp::NPAT, 20);
    // Five data rows give four points, the last row being left out: the fourth count of detector
    // 20 is 10 * 20 + 3 = 203, from row 3 counted from zero.
    EXPECT_EQ(cp::nombre_de_points(1), 4);
    EXPECT_EQ(cp::nombre_de_points(20), 4);
    EXPECT_FLOAT_EQ(cp::wave[0], 2.52f);
    EXPECT_FLOAT_EQ(cp::X(1, 3), 20.0f - 0.3f);
    EXPECT_FLOAT_EQ(cp::Y(4, 20), 203.0f);
    EXPECT_EQ(cp::data_file(20).legend, "counter_20");
}

TEST_F(Neutron_Raw, T51T71StepsAndSevenM2) {
    struct Case {
        int lines;
        float step, start;
        std::string header7, line8;
    };
    // 400 points: columns 19-25 of line 8 hold v, start = v + 343 - 22300 (hundredths):
    // 22957 gives 10 degrees.
    // 800 points: 8 columns 12 after "DETEC. MOVE" on line 7.
    for (const Case &c : {Case{50, 0.2f, 10.0f, "h7", "  1" + std::string(15, ' ') + "  22957"},
                          Case{100, 0.1f, 5.0f, "DETEC. MOVE     500.0", ""}}) {
        SCOPED_TRACE(c.lines);
        store(15, 1000, false);
        std::string text = "T51 run\nh2\nh3\nh4\nh5\nh6\n" + c.header7 + "\n";
        for (int l = 0; l < c.lines; ++l) {
            const std::string first = l == 0 && !c.line8.empty() ? c.line8 : "";
            std::string line = rt_line(l + 1);
            if (!first.empty())
                line = first + line.substr(first.size());
            text += line + "\n";
        }
        ASSERT_TRUE(read(file("t.dat", text), 54)) << last_box();
        EXPECT_EQ(cp::title_text, "T51 run");
        ASSERT_EQ(cp::nombre_de_points(1), 8 * c.lines);
        EXPECT_NEAR(cp::X(2, 1) - cp::X(1, 1), c.step, 1e-6);
        EXPECT_NEAR(cp::X(1, 1), c.start, 1e-4);
        EXPECT_FLOAT_EQ(cp::Y(16, 1), 100.0f);
        EXPECT_FLOAT_EQ(cp::sigY(16, 1), 10.0f);
    }

    store(15, 200, false);
    // Angles are in hundredths, so 1010 becomes 10.1, and the fifth number is the count. Its root
    // is the sigma, 5 for 25, while a zero count gets 1.0.
    ASSERT_TRUE(
        read(file("s.7m2", "head\nFILE 7\n1\n2\n3\n4\n5\n6\n1000 1 2 3 25\n1010 1 2 3 0\n"), 55))
        << last_box();
    EXPECT_EQ(cp::nombre_de_points(1), 2);
    EXPECT_FLOAT_EQ(cp::X(2, 1), 10.1f);
    EXPECT_FLOAT_EQ(cp::sigY(1, 1), 5.0f);
    EXPECT_FLOAT_EQ(cp::sigY(2, 1), 1.0f);
    store(15, 200, false);
    // Without a "FILE" line the data cannot be located and the file is refused.
    EXPECT_FALSE(read(file("s.7m2", "no file line\n"), 55));
    EXPECT_EQ(last_box(), "=> Erroneous format !");
}

} // namespace
