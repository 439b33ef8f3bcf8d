#include "engine/output/pl_files.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/format.h"
#include "tests/engine/output/plot_scenario.h"

namespace {

namespace plf = lkrn_pl_files;
namespace t = lkrn_engine_tables;
namespace fs = std::filesystem;
using lkrn_test::Plot_Scenario;

class PlFiles : public ::testing::Test {
protected:
    void SetUp() override {
        lkrn_run_dimensions::Run_Dimensions.NPATT = 1;
        lkrn_run_globals::Run_File_Names[0] = "run1";
    }
    Plot_Scenario sc;
};

TEST_F(PlFiles, Codes5And6LinesAndTicks) {
    sc.scan(1, 1, 30.25f, 0.05f);
    auto &pa = lkrn_work_arrays::Point_Arrays;
    pa.Y(0, 0) = 1000.0f;
    pa.YC(0, 0) = 990.0f;
    pa.BK(0, 0) = 50.0f;
    lkrn_test::Prf_Scenario::reflections(
        1, {{1, 1, 2, 3, 1, 30.0f}, {2, 0, 0, 1, 1, 31.0f}, {3, -1, 0, 2, 1, 32.0f, 1.0f, 2}});
    plf::Write_Pl_Files_Code5(1, 3, 40.0f, 1000.0f);
    EXPECT_EQ(sc.file_lines("run1.pl1"),
              std::vector<std::string>{"       30.2500     1000      990     -240       40"});
    EXPECT_EQ(sc.file_lines("run1.pl2"),
              (std::vector<std::string>{"       30.0000       0 (  1  2  3)   0",
                                        "       31.0000     -62 (  0  0  1)   0",
                                        "       32.0000    -124 ( -1  0  2)   2"}));
    plf::Write_Pl_Files_Code6(1, 3, 40.0f, 1000.0f);
    const auto l6 = sc.file_lines("run1.pl2");
    ASSERT_EQ(l6.size(), 3u);
    EXPECT_EQ(l6[1].substr(14, 8), "     -62");
    EXPECT_EQ(l6[2].substr(14, 8), "    -125");
    EXPECT_EQ(sc.file_lines("run1.pl1")[0],
              "       30.2500     1000.0000      990.0000     -240.0000       40.0000");
    EXPECT_FALSE(lkrn_runtime::unit_opened(1));
    EXPECT_FALSE(lkrn_runtime::unit_opened(2));
}

// The points of codes 5 and 6 read back by blanks whatever their size: code 6 with six
// figures of the largest count (normalised to a monitor, 1E-4; as measured; summed to 1E10,
// its shifted difference below zero), code 5 as whole counts of any number of digits within
// the range of int. Four decimals left normalised counts a figure or none, and 1E10 (code 6)
// or 1E8 (code 5) were asterisks.
TEST_F(PlFiles, PointsOfAnySizeReadBackByBlanks) {
    const float obs[3] = {1234.567f, 345.6789f, 23.45678f};
    for (const float factor : {1.0e-7f, 1.0f, 1.0e7f}) {
        SCOPED_TRACE(factor);
        sc.scan(1, 3, 30.0f, 0.05f);
        auto &pa = lkrn_work_arrays::Point_Arrays;
        float ymin = 0.0f, ymax = 0.0f;
        for (int i = 0; i < 3; ++i) {
            pa.Y(i, 0) = obs[i] * factor;
            pa.YC(i, 0) = 0.9f * obs[i] * factor;
            pa.BK(i, 0) = 0.01f * obs[i] * factor;
            ymax = std::max(ymax, pa.Y(i, 0));
        }
        ymin = pa.BK(2, 0);
        const auto want = [&](int i) {
            return std::vector<double>{pa.Y(i, 0), pa.YC(i, 0),
                                       pa.Y(i, 0) - pa.YC(i, 0) - 0.25f * ymax,
                                       pa.BK(i, 0) - 0.25f * ymin};
        };
        plf::Write_Pl_Files_Code6(1, 0, ymin, ymax);
        const auto l6 = sc.file_lines("run1.pl1");
        ASSERT_EQ(l6.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            std::istringstream row(l6[static_cast<std::size_t>(i)]);
            double x = 0, v[4] = {}, rest = 0;
            ASSERT_TRUE(row >> x >> v[0] >> v[1] >> v[2] >> v[3]) << l6[i];
            EXPECT_FALSE(row >> rest);
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(v[k], want(i)[k], 5.1e-6 * ymax + 1e-6 * std::fabs(want(i)[k])) << k;
        }
        plf::Write_Pl_Files_Code5(1, 0, ymin, ymax);
        const auto l5 = sc.file_lines("run1.pl1");
        ASSERT_EQ(l5.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            std::istringstream row(l5[static_cast<std::size_t>(i)]);
            double x = 0;
            long v[4] = {}, rest = 0;
            ASSERT_TRUE(row >> x >> v[0] >> v[1] >> v[2] >> v[3]) << l5[i];
            EXPECT_FALSE(row >> rest);
            // Whole counts within the range of int; past it they are held at 2.1E9.
            for (int k = 0; k < 2; ++k) {
                const double count = std::trunc(k == 0 ? pa.Y(i, 0) : pa.YC(i, 0));
                EXPECT_EQ(v[k], static_cast<long>(std::min(count, 2.1e9))) << k;
            }
        }
    }
}

std::vector<float> read_free(const std::string &line, int n) {
    std::vector<float> v(static_cast<std::size_t>(n));
    EXPECT_EQ(lkrn_runtime::read_list(line, {std::span<float>(v)}), 0) << line;
    return v;
}

// Code 4 on a constant-step scan from 10 by 0.25 with the region 30-32.
TEST_F(PlFiles, Code4ExcludedRegionInACopy) {
    sc.scan(1, 121, 10.0f, 0.25f);
    auto &pa = lkrn_work_arrays::Point_Arrays;
    for (int i = 0; i < 121; ++i) {
        pa.Y(i, 0) = 100.0f + static_cast<float>(i);
        pa.YC(i, 0) = 90.0f + static_cast<float>(i);
    }
    t::Nex[0] = 1;
    t::Excluded_Low[0][0] = 30.0f;
    t::Excluded_High[0][0] = 32.0f;
    lkrn_test::Prf_Scenario::reflections(
        1, {{1, 1, 0, 0, 1, 30.0f}, {1, 1, 1, 0, 1, 31.0f}, {5, 2, 0, 0, 1, 33.0f}});
    plf::Write_Pl_Files_Code4(1, 3, 10.0f, 1000.0f);
    const auto lines = sc.file_lines("run1.pl1");
    ASSERT_EQ(lines.size(), 123u);
    // Points 81 (30.0) to 89 (32.0) go out as zeros; the marker lines follow
    // the points at 29.75 and 32.0, once each.
    std::size_t a = 0;
    for (int i = 0; i < 121; ++i) {
        const float x = 10.0f + 0.25f * static_cast<float>(i);
        const auto v = read_free(lines.at(a++), 4);
        const bool out = i + 1 >= 81 && i + 1 <= 89;
        EXPECT_FLOAT_EQ(v[0], x);
        EXPECT_EQ(v[1], out ? 0.0f : pa.Y(i, 0)) << i;
        EXPECT_EQ(v[2], out ? 0.0f : pa.YC(i, 0)) << i;
        EXPECT_EQ(v[3], v[1] - v[2]);
        if (x == 29.75f || x == 32.0f) {
            EXPECT_EQ(read_free(lines.at(a++), 4),
                      (std::vector<float>{x == 29.75f ? 29.75f : 32.25f, 0.0f, 0.0f, 0.0f}));
        }
    }
    EXPECT_EQ(pa.Y(84, 0), 184.0f); // the engine keeps its values
    // The tick at the region's limit stays, the one inside goes; phase 5
    // ticks at 10 - 5.
    const auto ticks = sc.file_lines("run1.pl2");
    ASSERT_EQ(ticks.size(), 2u);
    EXPECT_EQ(read_free(ticks[0], 3), (std::vector<float>{30.0f, 9.0f, 0.8f}));
    EXPECT_EQ(read_free(ticks[1], 3), (std::vector<float>{33.0f, 5.0f, 0.8f}));
}

// A fine step matches the marker test at several points; each marker is
// written once.
TEST_F(PlFiles, Code4MarkersOnceWithAFineStep) {
    sc.scan(1, 301, 29.0f, 0.01f);
    t::Nex[0] = 1;
    t::Excluded_Low[0][0] = 29.5f;
    t::Excluded_High[0][0] = 30.5f;
    plf::Write_Pl_Files_Code4(1, 0, 0.0f, 10.0f);
    const auto lines = sc.file_lines("run1.pl1");
    EXPECT_EQ(lines.size(), 303u);
    EXPECT_TRUE(sc.file_lines("run1.pl2").empty());
}

TEST_F(PlFiles, NamesAndTheEmptyRange) {
    sc.scan(1, 2, 10.0f, 0.1f);
    plf::Write_Pl_Files_Code4(1, 0, 5.0f, 5.0f);
    EXPECT_FALSE(fs::exists("run1.pl1"));
    EXPECT_FALSE(fs::exists("run1.pl2"));
    lkrn_run_dimensions::Run_Dimensions.NPATT = 12;
    EXPECT_EQ(plf::detail::pl_file(12, ".pl1"), "run1_12.pl1");
    EXPECT_EQ(plf::detail::pl_file(3, ".pl2"), "run1_3.pl2");
    lkrn_run_dimensions::Run_Dimensions.NPATT = 1;
    EXPECT_EQ(plf::detail::pl_file(1, ".pl1"), "run1.pl1");
}

} // namespace
