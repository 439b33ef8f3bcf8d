// The point-picking modes: background and selected points as a pattern and a window, the
// integration limits on the data points, and what each right click leaves.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "gui-kit/realwin.h"
#include "library/runtime/format.h"
#include "plotter-older/operations/peak_measures.h"
#include "tests/plotter-older/render/mouse_test.h"

namespace {

namespace cp = curvista_params;
namespace r = curvista_render;
namespace rw = lkrn_realwin;
using namespace curvista_mouse_test;

// Sends clicks straight to the event functions of the background, selected-point and integration
// modes, then checks what they leave in the shared cp and r globals and in the text windows. Each
// test adds its patterns, sets the axis limits with window() and switches one mode flag on before
// the first click, because clicks are judged against the current limits. Picked points land in a
// pattern after the loaded ones, where the tests read them back.
class Point_Picking : public ::testing::Test {
protected:
    void SetUp() override {
        curvista_render_test::fresh_store();
        install_screen();
        cp::room_for_extra = true;
    }
    // reset_plot_flags does not touch this flag, so it is put back here for the tests that follow.
    void TearDown() override { cp::room_for_extra = false; }
    // Takes x and y in data units and converts them to the pointer units the modes expect. A test
    // that needs a place relative to the frame itself calls the mode directly.
    void click(void (*mode)(int, float, float), float x, float y, int event = 0x200) {
        mode(event, px_of(x), py_of(y));
    }
};

TEST_F(Point_Picking, BackgroundClicksMakeTheNextPatternAndTheListInClickOrder) {
    for (int k = 0; k < 3; ++k)
        curvista_render_test::add_pattern({10, 30, 50}, {5, 50, 10});
    window(10, 50, 0, 100);
    r::mode_background = true;
    // The x values are deliberately unsorted: the list must come back as 40, 15, 25.
    const float xs[3] = {40, 15, 25}, ys[3] = {20, 10, 30};
    for (int i = 0; i < 3; ++i)
        click(r::background_event, xs[i], ys[i]);
    EXPECT_EQ(cp::NPAT, 4);
    EXPECT_EQ(cp::nombre_de_points(4), 3);
    EXPECT_EQ(cp::data_file(4).name, "background_points");
    // Outside the axis limits: ignored.
    click(r::background_event, 60, 20);
    EXPECT_EQ(cp::background_points_count, 3);
    // (30, 50) lies inside the axes, yet the list below still has 3 points: a right click ends the
    // mode without adding one.
    click(r::background_event, 30, 50, rw::Mouse_Right_Click);
    EXPECT_FALSE(r::mode_background);
    ASSERT_EQ(cp::background_X.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // The store counts from 1, the arrays here from 0. The tolerance allows for the trip from
        // data units to pointer units and back.
        EXPECT_NEAR(cp::background_X(i + 1), xs[i], 1e-3f);
        EXPECT_NEAR(cp::background_Y(i + 1), ys[i], 1e-3f);
    }
    Text_Window *w = screen().titled("Selected background points");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->lines.size(), 3u);
    EXPECT_EQ(w->lines[1], lkrn_runtime::write_fmt("(1X,I6,2(2X,F12.5))",
                                                   {2, cp::background_X(2), cp::background_Y(2)}));
    // A second selection starts a new window at its first point.
    cp::background_points_count = 0;
    r::mode_background = true;
    click(r::background_event, 20, 20);
    EXPECT_EQ(screen().titled("Selected background points")->lines.size(), 1u);
    EXPECT_EQ(screen().open_count(), 1);
    // Three loaded patterns plus one for each of the two selections: the first selection's pattern
    // is kept.
    EXPECT_EQ(cp::NPAT, 5);
}

TEST_F(Point_Picking, AClickOnTheFrameEdgeIsTakenAndTheZoomStaysForSelectedPoints) {
    curvista_render_test::add_pattern({10, 30, 50}, {5, 50, 10});
    window(10, 50, 0, 100);
    r::mode_selected_points = true;
    r::selected_points_event(rw::Mouse_Left_Click, r::frame_x_right, py_of(50));
    EXPECT_EQ(cp::selected_points_count, 1);
    // The edge itself counts as inside, as the click before shows; 0.01 beyond it the count stays
    // at 1.
    r::selected_points_event(rw::Mouse_Left_Click, r::frame_x_right + 0.01f, py_of(50));
    EXPECT_EQ(cp::selected_points_count, 1);
    EXPECT_EQ(screen().titled("Selected points:")->lines[0],
              lkrn_runtime::write_fmt("(2(2X,F12.5))", {cp::X(1, 2), cp::Y(1, 2)}));
    r::selected_points_event(rw::Mouse_Right_Click, 0.5f, 0.5f);
    EXPECT_TRUE(cp::zoom_active);
    EXPECT_EQ(cp::x_min_user, 10.0f);
    EXPECT_EQ(cp::select_point_X.size(), 1);
}

TEST_F(Point_Picking, IntegrationLimitsSitOnTheDataPoints) {
    std::vector<float> x, y;
    for (int i = 0; i <= 100; ++i) {
        x.push_back(20.0f + 0.02f * static_cast<float>(i));
        y.push_back(100.0f);
    }
    curvista_render_test::add_pattern(x, y);
    cp::selected_pattern = 1;
    window(19.9f, 22.1f, 0, 200);
    // The area the integration shades: pattern, point count and limits.
    std::vector<std::array<int, 4>> runs;
    curvista_operations::shade_integration = [&](int k, int n, int a, int b) {
        runs.push_back({k, n, a, b});
    };
    r::mode_integration = true;
    // 20.05 falls between the points 20.04 and 20.06, and 21.11 between 21.10 and 21.12. The
    // limits move outwards to 20.04 (point 3) and 21.12 (point 57), so 57 - 3 + 1 = 55 points.
    click(r::integration_event, 20.05f, 120);
    click(r::integration_event, 21.11f, 80);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0][0], 1);
    EXPECT_EQ(runs[0][1], 55);
    EXPECT_NEAR(cp::X(runs[0][2], 1), 20.04f, 1e-4f);
    EXPECT_NEAR(cp::X(runs[0][3], 1), 21.12f, 1e-4f);
    // Flat data over a background line from 120 to 80: the halves above and below cancel.
    EXPECT_EQ(curvista_operations::integration.n, 55);
    // The line crosses the data halfway, at 20.58. The triangle beyond it is 0.54 wide and 20
    // high: 0.54 * 20 / 2 = 5.4.
    EXPECT_NEAR(curvista_operations::integration.positive, 5.4f, 1e-3f);
    EXPECT_NEAR(curvista_operations::integration.intensity, 0.0f, 1e-3f);
    // The two limits sit one past NPAT, so they are not counted among the loaded patterns.
    const int m = cp::NPAT + 1;
    EXPECT_EQ(cp::nombre_de_points(m), 2);
    EXPECT_EQ(cp::data_file(m).name, "integration_limits");
    EXPECT_NEAR(cp::Y(1, m), 120.0f, 1e-2f);
    // A third click starts a new pair.
    click(r::integration_event, 21.5f, 80);
    EXPECT_EQ(cp::selected_points_count, 1);
    EXPECT_EQ(runs.size(), 1u);
    // The right click ends the mode with the data extent back.
    click(r::integration_event, 21.0f, 80, rw::Mouse_Right_Click);
    EXPECT_FALSE(r::mode_integration);
    EXPECT_FALSE(cp::zoom_active);
    // The hook refers to the local runs, so it must not outlive this test.
    curvista_operations::shade_integration = nullptr;
}

TEST_F(Point_Picking, AFirstIntegrationClickLeftOfTheDataTakesTheFirstPoint) {
    curvista_render_test::add_pattern({20.0f, 20.02f, 20.04f}, {1, 2, 3});
    cp::selected_pattern = 1;
    window(19.9f, 20.1f, 0, 5);
    r::mode_integration = true;
    // 19.95 is inside the axes but before the first point at 20.0, so the limit is held at index
    // 1.
    click(r::integration_event, 19.95f, 1);
    EXPECT_EQ(r::first_limit_index, 1);
    EXPECT_EQ(cp::X(1, cp::NPAT + 1), 20.0f);
}

TEST_F(Point_Picking, TheBackgroundRightClickReturnsToTheDataExtent) {
    curvista_render_test::add_pattern({10, 30, 50}, {5, 50, 10});
    window(20, 40, 0, 60);
    // The window is narrower than this extent, so the zoom is really in force until the right
    // click.
    cp::x_min_data = 10;
    cp::x_max_data = 50;
    r::mode_background = true;
    click(r::background_event, 30, 30);
    click(r::background_event, 30, 30, rw::Mouse_Right_Click);
    EXPECT_FALSE(cp::zoom_active);
}

} // namespace
