// Shifts and offsets, and the normalisation to a common maximum.
#include "plotter-older/operations/normalisation.h"
#include "plotter-older/operations/shifts.h"

#include "tests/plotter-older/operations/operations_test.h"

namespace {

namespace op = curvista_operations;
namespace cp = curvista_params;
using Rescaling = lkrn_test_support::Operations;

// Pattern k moves by (k - 1) times the step, so the first stays put, the second goes from 10 to
// 110 and the third from 20 to 220. offset_calc instead moves one named pattern by the full
// amount.
TEST_F(Rescaling, ShiftsStaggerByPatternNumber) {
    add({1, 2}, {10, 20});
    op::shift_calc("Y", 100.0f);
    EXPECT_EQ(cp::Y(1, 1), 10.0f) << "one pattern: nothing moves";
    add({1, 2}, {10, 20});
    add({1, 2}, {10, 20});
    op::shift_calc("Y", 100.0f);
    EXPECT_EQ(cp::Y(1, 1), 10.0f);
    EXPECT_EQ(cp::Y(1, 2), 110.0f);
    EXPECT_EQ(cp::Y(2, 3), 220.0f);
    cp::trace_pattern(2) = false;
    // The third pattern drops by two steps, 220 - 200 = 20: a hidden pattern is skipped but keeps
    // its place in the count.
    op::shift_calc("Y", -100.0f);
    EXPECT_EQ(cp::Y(1, 2), 110.0f) << "hidden: kept";
    EXPECT_EQ(cp::Y(2, 3), 20.0f) << "still two steps";
    // An axis name other than X or Y, lower case included, moves nothing and is no error.
    for (const char *axis : {"x", "Z", "", "XY"}) {
        op::shift_calc(axis, 5.0f);
        op::offset_calc(axis, 5.0f, 1);
    }
    EXPECT_EQ(cp::X(1, 3), 1.0f);
    EXPECT_EQ(cp::X(1, 1), 1.0f);
    // A trailing blank in the axis name is ignored; the third pattern moves by 2 * 0.5 = 1.
    op::shift_calc("X ", 0.5f);
    EXPECT_EQ(cp::X(1, 3), 2.0f);
    op::offset_calc("Y", 7.0f, 2); // hidden, still moved
    EXPECT_EQ(cp::Y(1, 2), 117.0f);
    EXPECT_EQ(cp::Y(2, 2), 127.0f);
}

// Each visible pattern is scaled by rate / maximum, its sigmas with it. At rate 100 the maximum 40
// gives a factor 2.5, so 10 becomes 25 and the sigma 2 becomes 5. An empty field means 1, while
// zero and negative rates fall back to 100.
TEST_F(Rescaling, NormalisationToTheRate) {
    struct Case {
        const char *typed;
        float rate;
    } const cases[] = {{"100", 100.0f}, {"", 1.0f}, {"0", 100.0f}, {"-5", 100.0f}, {"50", 50.0f}};
    for (const Case &c : cases) {
        // Scaling works in place, so each case needs a fresh store with sigma arrays.
        store(true);
        add({1, 2, 3}, {10, 40, 20}, {1, 2, 3});
        add({1, 2, 3}, {5, 5, 2});
        const int hidden = add({1, 2, 3}, {3, 6, 9});
        cp::trace_pattern(hidden) = false;
        answer({c.typed});
        op::data_normalization();
        EXPECT_TRUE(cp::dialog_ok) << c.typed;
        EXPECT_FLOAT_EQ(cp::Y(2, 1), c.rate) << c.typed;
        EXPECT_FLOAT_EQ(cp::Y(1, 1), c.rate / 4) << c.typed;
        EXPECT_FLOAT_EQ(cp::sigY(2, 1), 2 * c.rate / 40) << c.typed;
        EXPECT_FLOAT_EQ(cp::Y(1, 2), c.rate) << c.typed;
        EXPECT_EQ(cp::Y(3, hidden), 9.0f) << c.typed;
        // At rate 1 the hidden pattern still reaches 9, so this also shows that hidden patterns do
        // not count in the extrema.
        EXPECT_FLOAT_EQ(cp::y_max_ref, c.rate) << "the extrema follow";
    }
    EXPECT_EQ(stub.dialogs.back().texts[0], "Enter normalization rate: [100]:");
    EXPECT_EQ(stub.dialogs.back().shown[0], "100");
    // The store still holds the last case, already at 50, so the factor is 1.
    answer({"50"});
    op::data_normalization();
    EXPECT_FLOAT_EQ(cp::Y(2, 1), 50.0f) << "a second time changes nothing";
    EXPECT_FLOAT_EQ(cp::Y(1, 1), 12.5f);
}

// The second and third patterns have maxima 0 and -1: scaling would divide by zero, or turn -3
// into 300.
TEST_F(Rescaling, NormalisationRefusalsAndMaximaThatCannotScale) {
    add({1, 2}, {10, 40});
    add({1, 2}, {0, 0});
    add({1, 2}, {-3, -1});
    // A marker that no pattern here would produce as its maximum, to tell whether the extrema were
    // recomputed.
    cp::y_max_ref = -1;
    cancel();
    op::data_normalization();
    EXPECT_FALSE(cp::dialog_ok);
    EXPECT_EQ(cp::Y(2, 1), 40.0f);
    EXPECT_EQ(cp::y_max_ref, 40.0f) << "Cancel still recomputes the extrema";
    cp::y_max_ref = -1;
    answer({"ten"});
    op::data_normalization();
    EXPECT_FALSE(cp::dialog_ok);
    EXPECT_EQ(cp::Y(2, 1), 40.0f);
    EXPECT_EQ(cp::y_max_ref, -1.0f) << "an unreadable rate ends at once";
    answer({"100"});
    op::data_normalization();
    EXPECT_EQ(cp::Y(2, 1), 100.0f);
    EXPECT_EQ(cp::Y(1, 2), 0.0f) << "a maximum of 0 is left as it is";
    EXPECT_EQ(cp::Y(1, 3), -3.0f) << "and a negative one";
}

} // namespace

namespace {

using Log_Lines = lkrn_test_support::Operations;

// The operation must have written its line out by the time it returns, because the log is read
// straight afterwards. It is the first line of the file.
TEST_F(Log_Lines, NormalisationLogsItsRate) {
    cp::write_log = true;
    cp::log_file = (root / "curvista.log").string();
    add({1, 2}, {10, 20});
    answer({"250"});
    op::data_normalization();
    std::ifstream in(cp::log_file);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "           ===> normalization_rate:   250.0000");
}

} // namespace
