// The y scales on the PbSO4 X-ray counts against numpy's float32 results
// (scripts/fixtures/make_curvista_y_scale_fixture.py), and their refusals, legends and
// round trips by hand.
#include "tests/plotter-older/render/render_test.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/runtime/format.h"
#include "plotter-older/core/seam.h"

namespace {

namespace cp = curvista_params;
namespace r = curvista_render;
using namespace curvista_render_test;

// One line of the numpy table, with the fields in column order. read_list fills them by position,
// so this order and the list of pointers-by-place in numpy_rows must change together with the
// table.
struct Row {
    float x, q, y, sqrt_y, log_y, q2_y;
};

// Blank lines and # lines are skipped. A table that can't be opened gives an empty vector rather
// than a failure here, so the caller has to check the number of rows.
std::vector<Row> numpy_rows() {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/curvista/pbso4_y_scales.txt");
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        Row w{};
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns
        // a vector. An unreadable row is still pushed, so later rows keep their index.
        EXPECT_EQ(lkrn_runtime::read_list(line, {w.x, w.q, w.y, w.sqrt_y, w.log_y, w.q2_y}), 0);
        rows.push_back(w);
    }
    return rows;
}

// The scale flags, the legend and the saved legend are globals that outlive a test, so SetUp puts
// them to the linear state and TearDown puts the flags back for tests outside this fixture.
class Y_Scales : public ::testing::Test {
protected:
    std::vector<std::string> boxes;
    void SetUp() override {
        fresh_store(6000);
        cp::y_scale_linear = true;
        cp::y_scale_sqrt = cp::y_scale_log = cp::y_scale_q2 = false;
        cp::kestrand_prf_read = false;
        r::y_legend_saved.clear();
        cp::y_legend_text = "Intensity";
        curvista_seam::Seam s;
        // Each message is recorded as title|text and answered with OK. The lambda holds this, so
        // TearDown must install an empty seam before the fixture is destroyed.
        s.message_box = [this](std::string_view text, std::string_view title, int) {
            boxes.push_back(std::string(title) + "|" + std::string(text));
            return curvista_seam::IDOK;
        };
        curvista_seam::install(s);
    }
    void TearDown() override {
        curvista_seam::install({});
        cp::kestrand_prf_read = false;
        cp::y_scale_linear = true;
        cp::y_scale_sqrt = cp::y_scale_log = cp::y_scale_q2 = false;
    }
};

TEST_F(Y_Scales, RealCountsAgainstNumpyWithSigmasUntouched) {
    const std::vector<Row> rows = numpy_rows();
    ASSERT_EQ(rows.size(), 6000u);
    std::vector<float> x, y;
    for (const Row &w : rows) {
        x.push_back(w.x);
        y.push_back(w.y);
    }
    const int k = add_pattern(x, y);
    cp::sigY.allocate(cp::Max_Points, 1, 0.0f);
    for (int i = 1; i <= 6000; ++i)
        cp::sigY(i, 1) = std::sqrt(y[static_cast<std::size_t>(i - 1)]);
    const std::vector<float> sigmas(cp::sigY.all().begin(), cp::sigY.all().end());
    // The store counts points from 1 and the table from 0, hence i - 1. A failed ASSERT leaves
    // only the lambda: this loop stops at its first bad point and the test goes on to the next
    // scale.
    auto each = [&](auto expected) {
        for (int i = 1; i <= 6000; ++i)
            ASSERT_FLOAT_EQ(cp::Y(i, k), expected(rows[static_cast<std::size_t>(i - 1)])) << i;
    };
    // Back on the linear scale, within the rounding of two float operations.
    auto back = [&] {
        for (int i = 1; i <= 6000; ++i) {
            const float y0 = rows[static_cast<std::size_t>(i - 1)].y;
            // The tolerance is relative: a count of 100 may be off by 0.0002, and a count of 0
            // must come back as exactly 0.
            ASSERT_NEAR(cp::Y(i, k), y0, 2e-6f * y0) << i;
        }
    };
    // The log refusal goes by y_min_data, so the extrema are worked out for these counts before
    // the first change of scale.
    r::calcul_extrema();
    r::sqrt_y_scale("no_plot");
    each([](const Row &w) { return w.sqrt_y; });
    r::linear_y_scale("no_plot");
    back();
    r::log_y_scale("no_plot");
    each([](const Row &w) { return w.log_y; });
    // Log to SQRT goes through linear.
    r::sqrt_y_scale("no_plot");
    each([](const Row &w) { return w.sqrt_y; });
    r::linear_y_scale("no_plot");
    back();
    // Y Q**2 with the axis in Q.
    for (int i = 1; i <= 6000; ++i) {
        cp::X(i, k) = rows[static_cast<std::size_t>(i - 1)].q;
        // Y is written afresh from the table, so that rounding left by the earlier round trips
        // does not enter the Q**2 comparison.
        cp::Y(i, k) = rows[static_cast<std::size_t>(i - 1)].y;
    }
    r::y_q2_scale("no_plot");
    each([](const Row &w) { return w.q2_y; });
    r::linear_y_scale("no_plot");
    back();
    // An exact comparison over the whole array, unused slots included: no change of scale may
    // touch the sigmas.
    EXPECT_TRUE(std::equal(sigmas.begin(), sigmas.end(), cp::sigY.all().begin()));
    EXPECT_TRUE(boxes.empty());
    cp::sigY.free();
}

TEST_F(Y_Scales, SignedRootsAndTheLogRefusal) {
    add_pattern({1, 2, 3}, {-3, 4, 9});
    r::sqrt_y_scale("no_plot");
    // The root keeps the sign: -3 becomes -sqrt(3), and the linear scale squares it back to -3
    // rather than 3.
    EXPECT_FLOAT_EQ(cp::Y(1, 1), -1.7320508f);
    EXPECT_FLOAT_EQ(cp::Y(3, 1), 3);
    r::linear_y_scale("no_plot");
    EXPECT_FLOAT_EQ(cp::Y(1, 1), -3);
    EXPECT_TRUE(cp::y_scale_linear && !cp::y_scale_sqrt);

    // Set by hand to trigger the refusal. A refused change must leave the flags, the values and
    // the legend as they were.
    cp::y_min_data = -0.5f;
    r::log_y_scale("no_plot");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Curvista message: From linear to LOG scale:| >> At least one point has "
                        "a negative Y value: LOG(Y) can not be calculated !");
    EXPECT_TRUE(cp::y_scale_linear);
    EXPECT_FALSE(cp::y_scale_log);
    EXPECT_FLOAT_EQ(cp::Y(2, 1), 4);
    EXPECT_EQ(cp::y_legend_text, "Intensity");
    // A minimum of exactly 0 is accepted.
    cp::Y(1, 1) = 0;
    cp::y_min_data = 0;
    r::log_y_scale("no_plot");
    // Still the one box of the refusal above, so the second attempt raised none.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(cp::y_scale_log);
}

TEST_F(Y_Scales, FlooredPointsComeBackFromTheLogScale) {
    // A refinement plot: negative points pass the refusal test.
    cp::kestrand_prf_read = true;
    add_pattern({1, 2, 3, 4, 5}, {0, -2, 5.0E-6f, 1, 100});
    r::log_y_scale("no_plot");
    EXPECT_EQ(cp::Y(1, 1), 0);
    EXPECT_EQ(cp::Y(2, 1), 0);
    // This 0 is the true log of 1, while those of points 1 and 2 are floored values.
    EXPECT_EQ(cp::Y(4, 1), 0);
    EXPECT_FLOAT_EQ(cp::Y(5, 1), std::log(100.0f));
    r::linear_y_scale("no_plot");
    EXPECT_EQ(cp::Y(1, 1), 0);
    // Points 1, 2 and 4 all stood at 0 on the log scale yet return as 0, -2 and 1, so the way back
    // can't rest on the plotted value alone.
    EXPECT_EQ(cp::Y(2, 1), -2);
    EXPECT_EQ(cp::Y(3, 1), 5.0E-6f);
    EXPECT_EQ(cp::Y(4, 1), 1);
    EXPECT_FLOAT_EQ(cp::Y(5, 1), 100);
}

TEST_F(Y_Scales, LegendsAndTheirCut) {
    add_pattern({1}, {4});
    struct Case {
        void (*to)(std::string_view);
        std::size_t length;
        std::string head;
        bool bracket;
    };
    // The scaled legend is cut at 256 characters. SQRT[ takes 5, so 250 letters and the bracket
    // just fit (5 + 250 + 1), while 251 push the bracket out. log[ takes 4, which moves the limit
    // up by one letter.
    const Case cases[] = {
        {r::sqrt_y_scale, 9, "SQRT[", true},    {r::sqrt_y_scale, 250, "SQRT[", true},
        {r::sqrt_y_scale, 251, "SQRT[", false}, {r::log_y_scale, 251, "log[", true},
        {r::log_y_scale, 252, "log[", false},
    };
    for (const Case &c : cases) {
        const std::string legend = c.length == 9 ? "Intensity" : std::string(c.length, 'I');
        cp::y_legend_text = legend;
        c.to("no_plot");
        EXPECT_EQ(cp::y_legend_text, c.head + legend + (c.bracket ? "]" : "")) << c.length;
        r::linear_y_scale("no_plot");
        EXPECT_EQ(cp::y_legend_text, legend);
    }
    cp::y_legend_text = "Intensity";
    r::y_q2_scale("no_plot");
    // This text replaces the legend outright and holds nothing of it, so the linear scale must
    // restore Intensity from a saved copy.
    EXPECT_EQ(cp::y_legend_text, "Y(Q).Q**2");
    r::linear_y_scale("no_plot");
    EXPECT_EQ(cp::y_legend_text, "Intensity");
}

TEST_F(Y_Scales, NoPlotRefreshesTheExtremaOverTheWholeStoreWithoutRedrawing) {
    add_pattern({1, 2, 3}, {4, 9, 16});
    cp::x_min_user = 0;
    cp::x_max_user = 2.5f;
    // A marker value: a redraw overwrites x_scale, so -7 still being there proves that none took
    // place. The "plot" call at the end shows the opposite.
    r::x_scale = -7;
    r::sqrt_y_scale("no_plot");
    EXPECT_FLOAT_EQ(r::x_scale, -7);
    // The window inside x 0 ... 2.5; the data extrema over every slot (0 past the points).
    EXPECT_FLOAT_EQ(cp::y_min_user, 2);
    // The roots are 2, 3 and 4 at x = 1, 2 and 3. The window ends at 2.5, so its maximum is 3,
    // while the data and reference maxima take in the third point and give 4.
    EXPECT_FLOAT_EQ(cp::y_max_user, 3);
    EXPECT_FLOAT_EQ(cp::y_min_data, 0);
    EXPECT_FLOAT_EQ(cp::y_max_data, 4);
    EXPECT_FLOAT_EQ(cp::y_max_ref, 4);
    r::linear_y_scale("plot");
    EXPECT_NE(r::x_scale, -7);
}

} // namespace
