// Sums, averages and differences into the result slot, and the multiplying coefficients.
#include "plotter-older/operations/arithmetic.h"

#include <numbers>

#include "tests/plotter-older/operations/operations_test.h"

namespace {

namespace op = curvista_operations;
namespace cp = curvista_params;
using Arithmetic = lkrn_test_support::Operations;

// Each value is computed from start rather than by adding step repeatedly, so rounding errors do
// not build up along the grid. An n of 0 gives an empty vector.
std::vector<float> grid(float start, float step, int n) {
    std::vector<float> x;
    for (int i = 0; i < n; ++i)
        x.push_back(start + step * static_cast<float>(i));
    return x;
}

TEST_F(Arithmetic, SumAndAverageOfThePbso4PatternWithItsCopy) {
    store(true);
    const int a = add_pbso4();
    add_pbso4("copy.xye");
    // The result slot is the one just after the loaded patterns. Sum and average share it: the
    // average below replaces the summed curve, so the count of extra patterns stays at 1.
    const int r = cp::NPAT + 1;
    op::addition();
    ASSERT_EQ(cp::nb_extra_patterns, 1);
    ASSERT_EQ(cp::nombre_de_points(r), 6000);
    EXPECT_EQ(cp::data_file(r).name, "summed_curve");
    EXPECT_TRUE(cp::sigma(r));
    for (int i = 1; i <= 6000; ++i) {
        ASSERT_EQ(cp::X(i, r), cp::X(i, a));
        // Both patterns hold the same numbers, and doubling a float is exact, so the sums are
        // compared for equality. Sigmas add in quadrature, sqrt(s*s + s*s) = sqrt(2) * s, which
        // rounds and therefore needs a tolerance.
        ASSERT_EQ(cp::Y(i, r), 2 * cp::Y(i, a)) << i;
        ASSERT_NEAR(cp::sigY(i, r), std::numbers::sqrt2 * cp::sigY(i, a), 2e-7 * cp::sigY(i, r));
    }
    op::moyenne();
    ASSERT_EQ(cp::nb_extra_patterns, 1);
    EXPECT_EQ(cp::data_file(r).name, "averaged_curve");
    EXPECT_EQ(cp::computed_curve_title, "Average curve: copy.xye \\ ");
    EXPECT_TRUE(cp::sigma(r));
    for (int i = 1; i <= 6000; ++i) {
        ASSERT_EQ(cp::Y(i, r), cp::Y(i, a)) << i;
        // Halving the quadrature sum gives sqrt(2) * s / 2 = s / sqrt(2).
        ASSERT_NEAR(cp::sigY(i, r), cp::sigY(i, a) / std::numbers::sqrt2, 2e-7 * cp::sigY(i, r));
    }
}

TEST_F(Arithmetic, OnlyPatternsOfTheFirstOnesLengthCount) {
    const int a = add({1, 2, 3}, {10, 20, 30});
    add({1, 2, 3}, {1, 2, 3});
    add({1, 2}, {100, 100}); // another point count
    op::addition();
    ASSERT_EQ(cp::nb_extra_patterns, 1);
    // The third pattern has two points against the first one's three, so its values of 100 stay
    // out: 30 + 3 = 33 at the last point.
    EXPECT_EQ(cp::Y(3, cp::NPAT + 1), 33.0f);
    EXPECT_FALSE(cp::sigma(cp::NPAT + 1)) << "no sigma arrays";

    // Hidden second pattern: one counted, the message.
    cp::trace_pattern(2) = false;
    const std::pair<void (*)(), std::string> operations[] = {
        {op::addition, "Curvista message: Summed curve"},
        {op::moyenne, "Curvista message: Averaged curve"}};
    // With the second pattern hidden and the third of another length, the first is left alone.
    // Both operations then refuse with the same text under their own title, and the extra curve of
    // the earlier sum is gone.
    for (const auto &[operation, title] : operations) {
        stub.boxes.clear();
        operation();
        EXPECT_EQ(cp::nb_extra_patterns, 0);
        ASSERT_EQ(stub.boxes.size(), 1u);
        EXPECT_EQ(stub.boxes[0].text, "! X values are not identical !");
        EXPECT_EQ(stub.boxes[0].title, title);
    }
    EXPECT_EQ(cp::Y(1, a), 10.0f) << "the loaded patterns never change";
}

TEST_F(Arithmetic, APointOffByExactly0005IsLeftOut) {
    add({0.0f, 1.0f}, {10, 20});
    add({0.005f, 1.0049f}, {1, 2});
    // The x tolerance excludes its own limit. Point 1 differs by 0.005 and keeps the first
    // pattern's 10; point 2 differs by 0.0049 and gives 20 + 2 = 22.
    op::addition();
    EXPECT_EQ(cp::Y(1, 3), 10.0f);
    EXPECT_EQ(cp::Y(2, 3), 22.0f);
}

TEST_F(Arithmetic, SigmasOfTheAverageNeedEveryAveragedPattern) {
    store(true);
    add({1, 2}, {10, 20}, {3, 4});
    add({1, 2}, {10, 20}, {4, 3});
    add({1, 2}, {10, 20}); // no sigmas
    op::addition();
    EXPECT_TRUE(cp::sigma(4)) << "the sum takes the sigmas there are";
    // Two of the three patterns carry sigmas, and they alone enter the quadrature sum: sqrt(3*3 +
    // 4*4) = 5.
    EXPECT_FLOAT_EQ(cp::sigY(1, 4), 5.0f);
    op::moyenne();
    EXPECT_FALSE(cp::sigma(4));
    // Hiding a pattern does not unload it, so the result stays in slot 4. The average now covers
    // two patterns: sigma 5 / 2 = 2.5 and intensity (20 + 20) / 2 = 20.
    cp::trace_pattern(3) = false; // the two averaged both have sigmas
    op::moyenne();
    EXPECT_TRUE(cp::sigma(4));
    EXPECT_FLOAT_EQ(cp::sigY(1, 4), 2.5f);
    EXPECT_FLOAT_EQ(cp::Y(2, 4), 20.0f);
}

TEST_F(Arithmetic, DifferencePairsAtEqualX) {
    struct Case {
        const char *what;
        float offset; // of the second grid, in steps
        // 1 takes the first pattern minus the second, 2 the reverse.
        int radio;
        int points; // 0: the message, no curve
        float first_x, first_y;
    } const cases[] = {
        {"same grid", 0.0f, 1, 10, 10.0f, 9.0f},
        {"offset by two steps", 2.0f, 1, 8, 10.2f, 12.0f - 1.0f},
        {"offset by half a step", 0.5f, 1, 0, 0, 0},
        {"second minus first", 0.0f, 2, 10, 10.0f, -9.0f},
    };
    for (const Case &c : cases) {
        store(false);
        stub.boxes.clear();
        stub.dialogs.clear();
        // Shifted by two steps, the second grid starts at 10.2, so 8 points coincide and the first
        // pair is 12 - 1 = 11. Shifted by half a step, the nearest x values are 0.05 apart and
        // nothing pairs up.
        const auto x1 = grid(10.0f, 0.1f, 10), x2 = grid(10.0f + 0.1f * c.offset, 0.1f, 10);
        std::vector<float> y1, y2;
        for (int i = 0; i < 10; ++i) {
            y1.push_back(10.0f + static_cast<float>(i));
            y2.push_back(1.0f + static_cast<float>(i));
        }
        add(x1, y1, {}, "a");
        add(x2, y2, {}, "b");
        answer({}, c.radio);
        // An empty argument opens the dialog, whose radio button picks the direction; "CMD" skips
        // the dialog.
        op::soustraction("");
        ASSERT_EQ(stub.dialogs.size(), 1u);
        EXPECT_EQ(stub.dialogs[0].title, "- Difference curve -");
        EXPECT_EQ(stub.dialogs[0].texts[0], "a - b");
        EXPECT_EQ(stub.dialogs[0].texts[1], "b - a");
        if (c.points == 0) {
            EXPECT_EQ(cp::nb_extra_patterns, 0) << c.what;
            ASSERT_EQ(stub.boxes.size(), 1u) << c.what;
            EXPECT_EQ(stub.boxes[0].title, "Curvista message: Difference curve");
            continue;
        }
        ASSERT_EQ(cp::nb_extra_patterns, 1) << c.what;
        EXPECT_EQ(cp::nombre_de_points(3), c.points) << c.what;
        EXPECT_FLOAT_EQ(cp::X(1, 3), c.first_x) << c.what;
        EXPECT_FLOAT_EQ(cp::Y(1, 3), c.first_y) << c.what;
        EXPECT_EQ(cp::data_file(3).name, "difference_curve");
        EXPECT_EQ(cp::computed_curve_title, c.radio == 2 ? "b - a" : "a - b") << c.what;
    }
}

TEST_F(Arithmetic, DifferenceSigmasCancelAndCommandMode) {
    store(true);
    add({1, 2}, {10, 20}, {3, 3}, "a");
    add({1, 2}, {1, 2}, {4, 4}, "b");
    cancel();
    op::soustraction("");
    EXPECT_EQ(cp::nb_extra_patterns, 0);
    cp::computed_curve_title = "kept";
    op::soustraction("CMD");
    // The one dialog counted here belongs to the cancelled call above. Command mode takes the
    // first pattern minus the second, 20 - 2 = 18, with sigma sqrt(3*3 + 4*4) = 5, and leaves the
    // title alone.
    EXPECT_TRUE(stub.dialogs.size() == 1u) << "no dialog in command mode";
    ASSERT_EQ(cp::nb_extra_patterns, 1);
    EXPECT_EQ(cp::computed_curve_title, "kept");
    EXPECT_FLOAT_EQ(cp::Y(2, 3), 18.0f);
    EXPECT_FLOAT_EQ(cp::sigY(2, 3), 5.0f);
    EXPECT_TRUE(cp::sigma(3));
}

TEST_F(Arithmetic, MultiplyingCoefficients) {
    struct Case {
        std::vector<std::string> typed;
        bool ok;
        float x, y;
    } const cases[] = {
        {{"2", "0.5"}, true, 2.0f, 0.5f},
        {{"0", "-3"}, true, 1.0f, 1.0f},
        {{"", " "}, true, 1.0f, 1.0f},
        {{"abc", "2"}, false, 7.0f, 7.0f},
    };
    for (const Case &c : cases) {
        store(false);
        add({1}, {1});
        const int k = add({1}, {1}, {}, "two.dat");
        // Starting from 7 tells a coefficient left untouched from one reset to 1. Zero, negative
        // and blank entries become 1, while one unreadable field rejects the whole dialog, even
        // when the other field holds a valid 2.
        cp::coef_mult_X(k) = cp::coef_mult_Y(k) = 7.0f;
        cp::total_coef_mult_X(k) = cp::total_coef_mult_Y(k) = 3.0f;
        stub.dialogs.clear();
        answer(c.typed);
        op::enter_coef(k);
        EXPECT_EQ(cp::dialog_ok, c.ok) << c.typed[0];
        EXPECT_EQ(cp::coef_mult_X(k), c.x) << c.typed[0];
        EXPECT_EQ(cp::coef_mult_Y(k), c.y) << c.typed[0];
        // The total accumulates over successive entries: 3 * 2 = 6 for the first case. A rejected
        // dialog leaves it at 3.
        EXPECT_EQ(cp::total_coef_mult_X(k), c.ok ? 3.0f * c.x : 3.0f);
        ASSERT_EQ(stub.dialogs.size(), 1u);
        EXPECT_EQ(stub.dialogs[0].title, "  2- two.dat");
        EXPECT_EQ(stub.dialogs[0].shown, (std::vector<std::string>{"7", "7"}));
    }
    cancel();
    op::enter_coef(2);
    EXPECT_FALSE(cp::dialog_ok);
}

} // namespace

namespace {

using Log_Lines = lkrn_test_support::Operations;

TEST_F(Log_Lines, OperationsWriteTheirDetailLines) {
    cp::write_log = true;
    cp::log_file = (root / "curvista.log").string();
    add({1, 2}, {10, 20}, {}, "a.dat");
    add({1, 2}, {30, 40}, {}, "b.dat");
    op::moyenne();
    answer({"2.5", "0.125"});
    op::enter_coef(2);
    add({1}, {1}); // a third, hidden one of another length: the sum counts two
    cp::trace_pattern(3) = false;
    answer({}, 2);
    op::soustraction("");
    // The log is read back while the fixture is still up, so the operations' lines must have
    // reached the file by now. They stand in the order of the three calls.
    std::ifstream in(cp::log_file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    EXPECT_EQ(lines, (std::vector<std::string>{"          Average curve: b.dat \\",
                                               "            2  2.5000  0.1250",
                                               "          b.dat - a.dat"}));
    EXPECT_EQ(stub.window_lines.begin()->second.size(), 3u) << "and in the log window";
}

} // namespace
