// Graduations and the mapping they give, against hand values.
#include "tests/plotter-older/render/render_test.h"

namespace {

namespace cp = curvista_params;
namespace r = curvista_render;

// One row of the table: the data ends a and b, then the expected results. The count n is of
// intervals, not ticks, so n * step equals end - start.
struct Automatic {
    float a, b;
    float step, start, end;
    int n;
};

// The ends move outward to multiples of the step and stay put when they already are: 3..47 with
// step 10 becomes 0..50 in 5 intervals, while 10..90 keeps its ends and has 8.
TEST(Graduations, AutomaticTable) {
    const Automatic cases[] = {
        {0, 100, 10, 0, 100, 10}, {10, 90, 10, 10, 90, 8},   {0, 2, 0.2f, 0, 2, 10},
        {3, 47, 10, 0, 50, 5},    {-15, 42, 10, -20, 50, 7}, {1000, 1010, 1, 1000, 1010, 10},
    };
    for (const Automatic &c : cases) {
        float a = c.a, b = c.b, step = 0, start = 0, end = 0;
        int n = 0;
        r::graduations_automatiques(a, b, step, n, start, end);
        EXPECT_FLOAT_EQ(step, c.step) << c.a << " " << c.b;
        EXPECT_FLOAT_EQ(start, c.start) << c.a << " " << c.b;
        EXPECT_FLOAT_EQ(end, c.end) << c.a << " " << c.b;
        EXPECT_EQ(n, c.n) << c.a << " " << c.b;
        // The data ends are passed as variables and must come back unchanged, since only start and
        // end carry the rounded values.
        EXPECT_FLOAT_EQ(a, c.a);
        EXPECT_FLOAT_EQ(b, c.b);
    }
}

// The range 0..100 at step 10 has ten intervals; two are dropped, so n is 8 and the last tick is 0
// + 8 * 10 = 80.
TEST(Graduations, GivenFirstTickDropsTwoIntervals) {
    float a = 0, b = 100, step = 0, end = 0;
    int n = 0;
    r::new_graduations_automatiques(a, b, step, n, 0, end);
    EXPECT_FLOAT_EQ(step, 10);
    EXPECT_EQ(n, 8);
    EXPECT_FLOAT_EQ(end, 80);
    // A step of 5 stays 5 here (the exponent is truncated).
    a = 0, b = 50;
    r::new_graduations_automatiques(a, b, step, n, 0, end);
    EXPECT_FLOAT_EQ(step, 5);
    EXPECT_EQ(n, 8);
}

TEST(Graduations, LabelsThroughTheEditDescriptors) {
    EXPECT_EQ(r::graduation_label(-15, 0), "-15");
    EXPECT_EQ(r::graduation_label(-5, 0), "-5");
    // With no decimals the value is cut, not rounded: 2.7 gives 2.
    EXPECT_EQ(r::graduation_label(2.7f, 0), "2");
    EXPECT_EQ(r::graduation_label(0.2f, 1), "0.2");
    EXPECT_EQ(r::graduation_label(0, 1), "0.0");
    EXPECT_EQ(r::graduation_label(1.25f, 2), "1.25");
}

TEST(Graduations, AxisLimitsAndScalesFollowTheFlags) {
    curvista_render_test::fresh_store();
    cp::x_min_user = 3;
    cp::x_max_user = 47;
    cp::y_min_user = 0;
    cp::y_max_user = 2;
    r::frame_x_width = 0.7f;
    cp::frame_size_y = 0.7f;
    r::new_graduations();
    EXPECT_FLOAT_EQ(r::x_min_plot, 0);
    EXPECT_FLOAT_EQ(r::x_max_plot, 50);
    // The scale is frame width over the rounded range of 50, not over the 44 between the user
    // limits.
    EXPECT_FLOAT_EQ(r::x_scale, 0.7f / 50);
    EXPECT_FLOAT_EQ(r::y_max_plot, 2);
    EXPECT_EQ(cp::nb_y_grad, 10);
    // Manual graduations between typed ends keep the interval count.
    cp::x_grad_auto = false;
    cp::x_grad_min_auto = cp::x_grad_max_auto = false;
    // The typed ends fix the step: (45 - 5) / 4 = 10. The plot limits then stay at the user window
    // 3..47 instead of moving out to tick positions.
    r::x_grad_min_user = 5;
    r::x_grad_max_user = 45;
    cp::nb_x_grad = 4;
    r::new_graduations();
    EXPECT_FLOAT_EQ(r::x_grad_start, 5);
    EXPECT_FLOAT_EQ(r::x_grad_step, 10);
    EXPECT_FLOAT_EQ(r::x_min_plot, 3);
    EXPECT_FLOAT_EQ(r::x_max_plot, 47);
    // These flags are global and this test has no fixture to reset them, so automatic graduation
    // is switched back on by hand.
    cp::x_grad_auto = cp::x_grad_min_auto = cp::x_grad_max_auto = true;
}

} // namespace
