// The plotter's .xyy files: blocks of tab-separated columns become patterns.
#include <string>

#include "tests/plotter-older/data-files/data_files_test.h"

namespace {

namespace cp = curvista_params;
namespace df = curvista_data_files;
using lkrn_test_support::Data_Files;

class Xyy : public Data_Files {
protected:
    int read_xyy(const std::string &path) {
        cp::data_file_name = path;
        df::lecture_fichier_xyy();
        return cp::success_flag;
    }
    void TearDown() override {
        df::legends_fixed = false;
        Data_Files::TearDown();
    }
};

TEST_F(Xyy, BlocksBecomePatterns) {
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
    EXPECT_FLOAT_EQ(cp::sigY(2, 1), 11.0f);
    EXPECT_FLOAT_EQ(cp::Y(2, 2), 8.0f);
    EXPECT_TRUE(df::file_has_sigma_columns);

    // One tab: every line is one pattern from column 2; a line that does not read is passed.
    ASSERT_TRUE(read_xyy(file("b.xyy", "X\tY\n1\t5\nabc\t6\n3\t7\n")));
    EXPECT_EQ(cp::NPAT, 1);
    EXPECT_EQ(cp::nombre_de_points(1), 2);
    EXPECT_FLOAT_EQ(cp::X(2, 1), 3.0f);

    EXPECT_FALSE(read_xyy(file("c.xyy", "no tabs\nat all\n")));
    EXPECT_NE(last_box().find(" file contains no data !!"), std::string::npos);
}

TEST_F(Xyy, TooManyPointsStopAtTheCapacity) {
    std::string big = "X\tY\n";
    for (int i = 1; i <= 1001; ++i)
        big += std::to_string(i) + "\t1\n";
    EXPECT_FALSE(read_xyy(file("big.xyy", big)));
    EXPECT_EQ(last_box(), "! NPTS = 1001. Please increase MaxPoints in \"curvista.set !");
    EXPECT_EQ(cp::nombre_de_points(1), 1000);
}

} // namespace
