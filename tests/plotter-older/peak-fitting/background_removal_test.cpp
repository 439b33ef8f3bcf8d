// Background points and their removal: the clicked points of the real LaB6 scan interpolated
// as numpy's interp and scipy's clamped CubicSpline do (the committed check script run at test
// time), the difference and its errors, and the rules on the ends, one point and no point.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "library/runtime/format.h"
#include "plotter-older/peak-fitting/background_removal.h"
#include "tests/functional/process.h"
#include "tests/plotter-older/peak-fitting/peak_fitting_test.h"

namespace {

namespace cp = curvista_params;
namespace fit = curvista_fit;
namespace fs = std::filesystem;
using lkrn_test_support::Peak_Fit;

// Patterns are 1-based columns of the shared arrays. A test adds the data first, then the clicked
// points, then queues the dialog answer, and only then calls the removal, which finds all three in
// that state.
class Background_Removal : public Peak_Fit {
protected:
    void SetUp() override {
        Peak_Fit::SetUp();
        cp::sigma_arrays = true;
        // add() writes errors into this array, so it has to be dimensioned before the first
        // pattern is added.
        cp::sigY.allocate(cp::Max_Points, cp::Max_Patterns, 0.0f);
        lkrn_test_support::fit_window_stand_ins();
        fit::automatic_background = false;
        cp::background_points_count = 0;
    }
    // The hooks may hold lambdas that capture a test's locals by reference, as
    // SelectionAndRefusals does. They are emptied here so that none outlives those locals.
    void TearDown() override {
        fit::background_hooks() = {};
        cp::sigma_arrays = false;
        Peak_Fit::TearDown();
    }
    // Appends one pattern and returns its 1-based number. y must be at least as long as x; e is
    // either empty, for a pattern without errors, or as long as x.
    int add(const std::vector<float> &x, const std::vector<float> &y,
            const std::vector<float> &e = {}) {
        const int k = ++cp::NPAT;
        cp::nombre_de_points(k) = static_cast<int>(x.size());
        for (std::size_t i = 0; i < x.size(); ++i) {
            cp::X(static_cast<int>(i) + 1, k) = x[i];
            cp::Y(static_cast<int>(i) + 1, k) = y[i];
            if (!e.empty())
                cp::sigY(static_cast<int>(i) + 1, k) = e[i];
        }
        // Written in both cases: after a test sets NPAT back to 0 the column is reused, and an old
        // flag would otherwise remain.
        cp::sigma(k) = !e.empty();
        cp::trace_pattern(k) = true;
        return k;
    }
    // The points as the picker leaves them: the last pattern, in click order.
    void clicked(const std::vector<float> &x, const std::vector<float> &y) {
        const int k = add(x, y);
        cp::data_file(k).name = "background_points";
        cp::background_points_count = static_cast<int>(x.size());
        fit::automatic_background = false;
    }
    // Queues the answer to the interpolation dialog, 1 for linear and 2 for spline. It has to be
    // queued before the removal is called, since the dialog opens inside that call.
    void interpolation(int kind) { stub.dialog_answers.push_back({true, {}, kind}); }
};

fs::path nist_file() {
    return fs::path(LATKERN_TEST_DATA) / "diffraction_patterns" / "NIST660CBI.xye";
}

// The check script gets the same scan file and the same points, and prints one row per scan point.
// Both interpolation kinds are then run on the scan and compared with its columns.
TEST_F(Background_Removal, ClickedLab6PointsMatchNumpyAndScipy) {
    std::vector<float> x, y, e;
    {
        std::ifstream in(nist_file());
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream s(line);
            float a = 0, b = 0, c = 0;
            s >> a >> b >> c;
            x.push_back(a);
            y.push_back(b);
            e.push_back(c);
        }
    }
    // The loops below run to a fixed 8378 and index these vectors, so a different count has to
    // stop the test here.
    ASSERT_EQ(x.size(), 8378u);
    // Five points clicked out of order, the first and last inside the scan's ends.
    const std::vector<float> xb{60.0f, 15.5f, 124.5f, 40.0f, 95.0f};
    const std::vector<float> yb{1000.0f, 2300.0f, 350.0f, 1200.0f, 500.0f};
    std::vector<std::string> args{(fs::path(LATKERN_TEST_DATA) / ".." / ".." / "scripts" /
                                   "fixtures" / "curvista_background_check.py")
                                      .string(),
                                  nist_file().string()};
    // The points go to the script as alternating x and y arguments. Nine significant digits are
    // enough to give back the same float.
    for (std::size_t i = 0; i < xb.size(); ++i) {
        args.push_back(lkrn_runtime::write_fmt("(g16.9)", {xb[i]}));
        args.push_back(lkrn_runtime::write_fmt("(g16.9)", {yb[i]}));
    }
    const lkrn_test::Process_Result ref = lkrn_test::run_process("/usr/bin/python3", args, root);
    ASSERT_EQ(ref.status, 0) << "numpy and scipy are needed (scripts/fixtures/install-references)";
    std::vector<double> linear, spline;
    std::istringstream out(ref.out);
    // The first column is read only to step over it; the second is the linear reference and the
    // third the spline.
    for (double a, b, c; out >> a >> b >> c;) {
        linear.push_back(b);
        spline.push_back(c);
    }
    ASSERT_EQ(linear.size(), x.size());

    // Each kind starts from no patterns. The scan becomes pattern 1 and the clicked points pattern
    // 2, whose place the background takes.
    for (int kind : {1, 2}) {
        cp::NPAT = 0;
        cp::nb_extra_patterns = 0;
        add(x, y, e);
        clicked(xb, yb);
        interpolation(kind);
        fit::remove_background_contribution();
        // NPAT stays at 2 although three curves exist: the difference sits at NPAT + 1 and is
        // counted in nb_extra_patterns.
        ASSERT_EQ(cp::NPAT, 2);
        EXPECT_EQ(cp::data_file(2).name,
                  kind == 1 ? "background (linear interpol.)" : "background (spline interpol.)");
        EXPECT_EQ(cp::data_file(3).name, "data - background");
        EXPECT_EQ(cp::nb_extra_patterns, 1);
        EXPECT_EQ(cp::background_points_count, 0) << "the points are consumed";
        EXPECT_EQ(cp::computed_curve_title, "data - background");
        ASSERT_EQ(cp::nombre_de_points(2), 8378);
        ASSERT_EQ(cp::nombre_de_points(3), 8378);
        EXPECT_TRUE(cp::sigma(3));
        EXPECT_EQ(cp::pattern(2).color, 32768);
        EXPECT_EQ(cp::pattern(3).color, 8388608);
        int worst = 0;
        double worst_rel = 0;
        for (int i = 1; i <= 8378; ++i) {
            const double ref_b = (kind == 1 ? linear : spline)[static_cast<std::size_t>(i - 1)];
            // The deviation is relative, with the divisor held at 1 or more so that a small
            // reference does not inflate it. For a reference of 1000, an error of 0.0005 gives
            // 5e-7, within the linear limit.
            const double rel = std::fabs(cp::Y(i, 2) - ref_b) / std::max(1.0, std::fabs(ref_b));
            if (rel > worst_rel) {
                worst_rel = rel;
                worst = i;
            }
            const float b = cp::Y(i, 2);
            EXPECT_EQ(cp::X(i, 2), x[static_cast<std::size_t>(i - 1)]);
            // Exact equality holds because the expected value is the same float subtraction, made
            // with the stored background and not with the reference.
            EXPECT_EQ(cp::Y(i, 3), y[static_cast<std::size_t>(i - 1)] - b);
            EXPECT_FLOAT_EQ(cp::sigY(i, 3), std::sqrt(e[static_cast<std::size_t>(i - 1)] *
                                                          e[static_cast<std::size_t>(i - 1)] +
                                                      std::fabs(b)));
        }
        // If every point agreed exactly, worst would still be 0 and no valid index. The message
        // that uses it is evaluated only on failure, which needs a deviation above zero.
        EXPECT_LT(worst_rel, kind == 1 ? 1e-6 : 1e-4)
            << "kind " << kind << " at x " << x[static_cast<std::size_t>(worst - 1)];
    }
    EXPECT_EQ(stub.dialogs.back().title, "Select your interpolation type:");
    EXPECT_EQ(stub.dialogs.back().texts[1], "Spline interpolation");
}

// Small cases worked by hand, each run on a flat pattern at x = 0 to 4. Only the values of the
// background, pattern 2, are compared.
TEST_F(Background_Removal, EndsOnePointAndTheLastSegment) {
    struct Case {
        const char *what;
        std::vector<float> xb, yb;
        int kind;
        std::vector<float> expected; // at x = 0 ... 4
    };
    // Linear between (1, 10) and (3, 30) gives 10 + 20 * 1/2 = 20 at x = 2, while x = 0 and x = 4
    // hold the end values. The spline through the same points keeps its slope of 10 outside them,
    // hence 0 and 40.
    const Case cases[] = {
        // At the first point its value; at the last point the last segment's end.
        {"in order", {1, 3}, {10, 30}, 1, {10, 10, 20, 30, 30}},
        {"clicked backwards", {3, 1}, {30, 10}, 1, {10, 10, 20, 30, 30}},
        {"three clicked", {2, 4, 0}, {5, 9, 1}, 1, {1, 3, 5, 7, 9}},
        // One point is a constant, in both rules.
        {"one point", {2}, {7}, 1, {7, 7, 7, 7, 7}},
        {"one point, spline", {2}, {7}, 2, {7, 7, 7, 7, 7}},
        // Two points: the clamped spline is the straight line, extrapolated.
        {"two points, spline", {3, 1}, {30, 10}, 2, {0, 10, 20, 30, 40}},
    };
    for (const Case &c : cases) {
        cp::NPAT = 0;
        cp::nb_extra_patterns = 0;
        add({0, 1, 2, 3, 4}, {50, 50, 50, 50, 50});
        clicked(c.xb, c.yb);
        interpolation(c.kind);
        fit::remove_background_contribution();
        std::vector<float> got;
        for (int i = 1; i <= 5; ++i)
            got.push_back(cp::Y(i, 2));
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1e-4f) << c.what << " x " << i;
        EXPECT_FALSE(cp::sigma(3)) << "no errors to carry";
    }
}

// Calls the subtraction directly, with the data as pattern 1 and a ready background as pattern 2.
// The result is expected in pattern 3.
TEST_F(Background_Removal, ErrorsTakeTheBackgroundsMagnitude) {
    add({1, 2, 3}, {10, 10, 10}, {2, 2, 2});
    // The third background value is 0, so its point keeps the data's own error: sqrt(4 + 0) = 2.
    add({1, 2, 3}, {5, -5, 0});
    cp::trace_pattern(2) = false;
    fit::data_moins_background();
    EXPECT_EQ((std::vector<float>{cp::Y(1, 3), cp::Y(2, 3), cp::Y(3, 3)}),
              (std::vector<float>{5, 15, 10}));
    // sqrt(4 + 5) each time: a background below zero adds its size, never a negative variance.
    EXPECT_EQ((std::vector<float>{cp::sigY(1, 3), cp::sigY(2, 3), cp::sigY(3, 3)}),
              (std::vector<float>{3, 3, 2}));
}

// The steps share one state and depend on their order: the flags and hooks left by one selection
// are what the next call meets.
TEST_F(Background_Removal, SelectionAndRefusals) {
    add({1, 2, 3}, {10, 10, 10});
    // Points held: a second selection does nothing.
    cp::background_points_count = 3;
    fit::background_points_selection();
    EXPECT_TRUE(stub.dialogs.empty());

    // The mouse: the picker installed, the points marked as clicked.
    cp::background_points_count = 0;
    bool picker = false;
    fit::background_hooks().start_mouse_selection = [&] { picker = true; };
    // In this dialog 2 chooses the mouse and 1, further down, the automatic search.
    stub.dialog_answers.push_back({true, {}, 2});
    fit::background_points_selection();
    EXPECT_TRUE(picker);
    EXPECT_TRUE(cp::background_present);
    EXPECT_FALSE(fit::automatic_background);
    EXPECT_EQ(stub.dialogs.back().title, "Select your background selection:");
    EXPECT_EQ(stub.dialogs.back().states, (std::vector<int>{1, 0}));

    // The automatic search, its threshold refused: both flags cleared, no search.
    int searches = 0;
    fit::background_hooks().automatic_search = [&] { ++searches; };
    // Returning false stands for a cancelled threshold dialog. The counter shows that the
    // selection then stops before the search hook.
    fit::background_hooks().threshold_dialog = [] { return false; };
    stub.dialog_answers.push_back({true, {}, 1});
    fit::background_points_selection();
    EXPECT_EQ(searches, 0);
    EXPECT_FALSE(cp::background_present);
    EXPECT_FALSE(fit::automatic_background);

    // Nothing held and the search finds nothing: the message, nothing changed.
    fit::remove_background_contribution();
    // The count was still 0 after the selection, so this one search was started by the removal
    // itself, which tries it when no points are held. The hook only counts and adds no points,
    // hence the message.
    EXPECT_EQ(searches, 1);
    ASSERT_EQ(stub.boxes.size(), 1u);
    EXPECT_EQ(stub.boxes[0].text, " You have to select background points before !");
    EXPECT_EQ(stub.boxes[0].title, "Curvista message: ");
    EXPECT_EQ(cp::NPAT, 1);
    EXPECT_EQ(cp::nb_extra_patterns, 0);
}

} // namespace
