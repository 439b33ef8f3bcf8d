// The plot window from the data, against hand values.
#include "tests/plotter-older/render/render_test.h"

#include "plotter-older/core/seam.h"

namespace {

namespace cp = curvista_params;
namespace r = curvista_render;
using namespace curvista_render_test;

// Each test starts from a freshly built parameter store and an empty seam. The store is global and
// the plotting calls read and write it directly, so window limits or a message handler left by one
// test would otherwise reach the next. Most tests fill a pattern, call the whole redraw or only
// the extrema step, and then read the limits back from the store.
class Extrema : public ::testing::Test {
protected:
    void SetUp() override {
        fresh_store();
        curvista_seam::install({});
    }
    void TearDown() override { curvista_seam::install({}); }
};

TEST_F(Extrema, OnePatternGivesTheDataRangeWithoutMargin) {
    add_pattern({10, 20, 30, 40}, {5, 80, 12, 3});
    r::dessin();
    EXPECT_FLOAT_EQ(cp::x_min_user, 10);
    EXPECT_FLOAT_EQ(cp::x_max_user, 40);
    EXPECT_FLOAT_EQ(cp::y_min_user, 3);
    EXPECT_FLOAT_EQ(cp::y_max_user, 80);
    EXPECT_FLOAT_EQ(cp::Xmax(1), 40);
    EXPECT_FLOAT_EQ(cp::Ymin(1), 3);
}

// The two margins are taken one after the other, not from the same range. The lower end moves
// first: 0 - 0.1 * 10 = -1. The upper end then uses the widened range of 11: 10 + 0.1 * 11 = 11.1.
// Computing both from the original range would give 11.
TEST_F(Extrema, SequentialResultsTakeTheSecondMarginOnTheWidenedRange) {
    add_pattern({0, 5, 10}, {1, 2, 3});
    r::seq_parameter_plot = true;
    r::dessin();
    EXPECT_FLOAT_EQ(cp::x_min_user, -1);
    EXPECT_FLOAT_EQ(cp::x_max_user, 11.1f);
    EXPECT_FLOAT_EQ(cp::x_min_ref, -1);
    EXPECT_FLOAT_EQ(cp::x_max_ref, 11.1f);
}

// The largest sigma widens both ends, whichever point it belongs to: 0..100 becomes -10..110,
// although the sigma of 10 sits on the middle point. The margins follow in sequence: -10 - 0.1 *
// 120 = -22, then 110 + 0.1 * 132 = 123.2.
TEST_F(Extrema, ErrorBarsWidenYBySigmaThenTheMargins) {
    const int k = add_pattern({1, 2, 3}, {0, 50, 100});
    cp::sigY.allocate(cp::Max_Points, 1, 0.0f);
    cp::sigma.allocate(cp::Max_Patterns, false);
    cp::sigma(k) = true;
    cp::sigY(1, 1) = 2;
    cp::sigY(2, 1) = 10;
    cp::sigY(3, 1) = 4;
    cp::error_bars_on = true;
    r::dessin();
    EXPECT_FLOAT_EQ(cp::sigma_max, 10);
    EXPECT_FLOAT_EQ(cp::y_min_user, -22);
    EXPECT_FLOAT_EQ(cp::y_max_user, 123.2f);
    // The expectations above do not end the test when they fail, so these arrays are released in
    // either case.
    cp::sigY.free();
    cp::sigma.free();
}

// Only the lower ends are forced to zero; the upper x end stays at the data maximum of 0.4, with
// no margin.
TEST_F(Extrema, MicrostructurePlotStartsBothAxesAtZero) {
    add_pattern({0.2f, 0.4f}, {3, 9});
    cp::microstructure_plot = true;
    r::dessin();
    EXPECT_EQ(cp::x_min_user, 0);
    EXPECT_EQ(cp::y_min_user, 0);
    EXPECT_EQ(cp::x_min_ref, 0);
    EXPECT_FLOAT_EQ(cp::x_max_user, 0.4f);
}

// Both axes share one range, from the smaller minimum (1, from x) to the larger maximum (60, from
// y). A width of 0.5 starting at 0.25 leaves equal space on each side.
TEST_F(Extrema, F2calcF2obsPlotIsSquareOnAHalfWidthFrame) {
    add_pattern({1, 50}, {2, 60});
    cp::prf_on_screen = true;
    r::plot_f2calc_f2obs = true;
    r::dessin();
    EXPECT_FLOAT_EQ(cp::x_min_user, 1);
    EXPECT_FLOAT_EQ(cp::y_min_user, 1);
    EXPECT_FLOAT_EQ(cp::x_max_user, 60);
    EXPECT_FLOAT_EQ(cp::y_max_user, 60);
    EXPECT_FLOAT_EQ(r::frame_x_width, 0.5f);
    EXPECT_FLOAT_EQ(cp::frame_x_left, 0.25f);
}

TEST_F(Extrema, NothingDrawableGivesTheDefaultXRangeBeforeValidation) {
    const int k = add_pattern({1, 2}, {3, 4});
    cp::trace_pattern(k) = false;
    // The extrema step is called by itself because a full redraw could alter the default range
    // before it is read.
    r::calcul_extrema();
    EXPECT_FLOAT_EQ(cp::x_min_data, -10);
    EXPECT_FLOAT_EQ(cp::x_max_data, 130);
    EXPECT_FLOAT_EQ(cp::x_min_user, -10);
    EXPECT_FLOAT_EQ(cp::x_max_user, 130);
}

TEST_F(Extrema, HiddenExcludedPointsDoNotCountShownOnesDo) {
    add_pattern({1, 2, 3, 4}, {10, 500, 20, 30});
    cp::nb_excluded_regions = 1;
    // The region 1.5..2.5 holds only the point at x = 2, whose y of 500 is the maximum when it
    // counts; without it the maximum is 30.
    cp::ALOW(1) = 1.5f;
    cp::AHIGH(1) = 2.5f;
    r::calcul_extrema();
    EXPECT_FLOAT_EQ(cp::y_max_user, 30);
    r::show_excluded_points = true;
    r::calcul_extrema();
    EXPECT_FLOAT_EQ(cp::y_max_user, 500);
}

TEST_F(Extrema, ZoomedOrFixedWindowSurvivesARedrawWithChangedData) {
    for (bool *flag : {&cp::zoom_active, &cp::fixed_limits}) {
        // The store is rebuilt for each flag, so the second pass does not inherit the first one's
        // window or changed data.
        fresh_store();
        add_pattern({10, 20, 30}, {1, 2, 3});
        r::dessin();
        cp::x_min_user = 12;
        cp::x_max_user = 18;
        *flag = true;
        cp::X(3, 1) = 90;
        cp::Y(3, 1) = 900;
        r::dessin();
        EXPECT_FLOAT_EQ(cp::x_min_user, 12);
        EXPECT_FLOAT_EQ(cp::x_max_user, 18);
        // The y limit is still the 3 of the first redraw, not the new 900.
        EXPECT_FLOAT_EQ(cp::y_max_user, 3);
    }
}

TEST_F(Extrema, FailedOperationStopsTheRedrawUnlessTheWindowIsFixed) {
    add_pattern({10, 20}, {1, 2});
    cp::success_flag = 0;
    // The value -7 is a marker no real scale would take: if it survives, the redraw returned
    // before computing the scales.
    r::x_scale = -7;
    r::dessin();
    EXPECT_FLOAT_EQ(r::x_scale, -7);
    cp::zoom_active = true;
    r::dessin();
    EXPECT_NE(r::x_scale, -7);
}

// Points lying on a window edge are left out, so the y values 50 and 60 at x = 1 and x = 5 do not
// count and 7..9 remains. With no point inside, the search's starting values stay, giving a
// minimum above the maximum.
TEST_F(Extrema, YRangeInsideTheXWindowTestsXStrictly) {
    add_pattern({1, 2, 3, 4, 5}, {50, 7, 9, 8, 60});
    cp::x_min_user = 1;
    cp::x_max_user = 5;
    r::calcul_yextrema_range();
    EXPECT_FLOAT_EQ(cp::y_min_user, 7);
    EXPECT_FLOAT_EQ(cp::y_max_user, 9);
    cp::x_min_user = 10;
    cp::x_max_user = 11;
    r::calcul_yextrema_range();
    EXPECT_FLOAT_EQ(cp::y_min_user, 1.0E9f);
    EXPECT_FLOAT_EQ(cp::y_max_user, -1.0E9f);
}

TEST_F(Extrema, PatternNumberZeroIsRefused) {
    std::vector<std::string> boxes;
    curvista_seam::Seam s;
    s.message_box = [&](std::string_view text, std::string_view title, int) {
        boxes.push_back(std::string(text) + "|" + std::string(title));
        return curvista_seam::IDOK;
    };
    curvista_seam::install(s);
    cp::data_file_name = "run7.cgf";
    // No pattern has been added here, yet 3 is accepted: the number is not compared with the
    // patterns loaded.
    r::check_pat_number(3);
    EXPECT_EQ(cp::success_flag, 1);
    EXPECT_TRUE(boxes.empty());
    r::check_pat_number(0);
    EXPECT_EQ(cp::success_flag, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "PATTERN NUMBER NOT DEFINED !|Curvista message: run7.cgf");
    EXPECT_EQ(cp::message_answer, curvista_seam::IDOK);
}

} // namespace
