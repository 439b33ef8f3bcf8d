// The zero shift, the staggering shifts and the offsets: hand values of the moved points and
// the log lines byte for byte.
#include <cmath>
#include <string>
#include <vector>

#include "tests/plotter-older/dialogs/dialogs_test.h"

namespace {

namespace dl = curvista_dialogs;
namespace cp = curvista_params;

// Feeds typed shifts to the dialogs and checks the points, the stored values, the flags and the
// log. The coordinates are round numbers, so each moved point can be worked out by hand; X(i, k)
// and Y(i, k) are point i of pattern k.
class Shifts : public lkrn_test_support::Dialogs {
public:
    // n patterns of three points at x 10, 20, 30 and y 100, 200, 300, every one plotted.
    void patterns(int n) {
        for (int k = 1; k <= n; ++k) {
            add({10, 20, 30}, {100, 200, 300});
            cp::trace_pattern(k) = true;
        }
    }
};

// The openings run in sequence on the same points, so a later expected value includes the shifts
// of the earlier ones.
TEST_F(Shifts, ZeroShiftMovesTwoThetaAtEveryOkAndOnlyStoresOtherwise) {
    log_on();
    patterns(2);
    cp::nb_extra_patterns = 1; // the difference pattern moves too
    add({40}, {1});
    // Set back to 2 after the add, so that pattern 3 counts as the extra pattern and not as an
    // ordinary one.
    cp::NPAT = 2;
    cp::trace_pattern(2) = false; // hidden patterns as well
    answer({"0.1", "0", ""});
    dl::dialog_box_zero_shifts();
    EXPECT_EQ(last_dialog().title, "Enter 2theta zero shift values:");
    EXPECT_EQ(last_dialog().shown, (std::vector<std::string>{"0", "0", "0"}));
    EXPECT_TRUE(cp::dialog_ok);
    for (int k = 1; k <= 2; ++k)
        EXPECT_FLOAT_EQ(cp::X(2, k), 19.9f);
    EXPECT_FLOAT_EQ(cp::X(1, 3), 39.9f);
    answer({});
    dl::dialog_box_zero_shifts();
    EXPECT_EQ(last_dialog().shown, (std::vector<std::string>{"0.1", "0", "0"}));
    // OK without typing applies the value still shown a second time: 10 - 0.1 - 0.1 = 9.8. The
    // empty third field was taken as 0 and is shown as "0".
    EXPECT_NEAR(cp::X(1, 1), 9.8f, 1e-5);
    EXPECT_EQ(stub.redraws, 2);

    // z2 cos(x/2) and z3 sin(x), each point from its own x in degrees.
    answer({"0", "0.5", "0.25"});
    dl::dialog_box_zero_shifts();
    // The third point stood at 30 and has moved twice by 0.1. With z1 at 0 the shift is 0.5
    // cos(14.9) + 0.25 sin(29.8), about 0.483 + 0.124, which leaves about 29.193.
    const double x = 29.8, rad = std::acos(-1.0) / 180;
    EXPECT_NEAR(cp::X(3, 1), x - 0.5 * std::cos(x / 2 * rad) - 0.25 * std::sin(x * rad), 1e-4);

    const float before = cp::X(1, 1);
    cp::data_2theta = false;
    cp::data_tof = true;
    answer({"0.2", "0.5", "0"});
    dl::dialog_box_zero_shifts();
    EXPECT_EQ(cp::X(1, 1), before) << "time of flight: stored only";
    EXPECT_FLOAT_EQ(cp::Zero, 0.2f);
    // The fourth OK still redraws, although no point moved.
    EXPECT_EQ(stub.redraws, 4);

    // The first unreadable field ends it, the values before it kept.
    answer({"0.3", "x", "0"});
    dl::dialog_box_zero_shifts();
    EXPECT_FALSE(cp::dialog_ok);
    EXPECT_FLOAT_EQ(cp::Zero, 0.3f);
    // This 0.5 was stored by the previous OK; the unreadable second field did not replace it. The
    // refused entry causes no redraw either.
    EXPECT_FLOAT_EQ(cp::SyCos, 0.5f);
    EXPECT_EQ(stub.redraws, 4);

    const auto lines = log_lines();
    // Later entries may add lines, so only the three of the first OK are compared.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "                  Constant 2theta zero shift:    0.1000");
    EXPECT_EQ(lines[1], "                  Cos(Theta) zero shift:    0.0000");
    EXPECT_EQ(lines[2], "                  Sin(Theta) zero shift:    0.0000");
}

// Pattern k moves by k - 1 steps, so pattern 1 stays in place and the typed value is the distance
// between neighbours.
TEST_F(Shifts, ShiftsStaggerThePlottedPatterns) {
    log_on();
    patterns(4);
    answer({"", "10"});
    dl::dialog_box_shifts();
    EXPECT_EQ(last_dialog().title, "Enter X and Y shift values:");
    EXPECT_TRUE(cp::dialog_ok);
    // An empty field reads as 0 here, and a zero shift leaves its flag off.
    EXPECT_FALSE(cp::shift_X_done);
    EXPECT_TRUE(cp::shift_Y_done);
    // With a step of 10, pattern 4 moves by 3 * 10, from 100 to 130.
    const float expected[] = {100, 110, 120, 130};
    for (int k = 1; k <= 4; ++k) {
        EXPECT_FLOAT_EQ(cp::Y(1, k), expected[k - 1]) << k;
        EXPECT_FLOAT_EQ(cp::X(1, k), 10.0f) << k;
    }
    EXPECT_FLOAT_EQ(cp::total_shift_Y, 10.0f);
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"                  X:    0.0000",
                                                     "                  Y:   10.0000"}));

    answer({"0", "1e-7"});
    dl::dialog_box_shifts();
    EXPECT_FALSE(cp::shift_Y_done);
    EXPECT_FLOAT_EQ(cp::Y(1, 4), 130.0f) << "too small to move";

    // A good X with a bad Y: X stored, nothing moved.
    answer({"5", "y"});
    dl::dialog_box_shifts();
    EXPECT_FALSE(cp::dialog_ok);
    EXPECT_FLOAT_EQ(cp::x_shift_value, 5.0f);
    EXPECT_FLOAT_EQ(cp::X(1, 2), 10.0f);

    // Set by hand so that its clearing by Cancel can be seen. plot_3d_options also reads this
    // flag, and keeps the entered Y shift when it is on.
    cp::shift_Y_done = true;
    cancel();
    dl::dialog_box_shifts();
    EXPECT_FALSE(cp::shift_X_done);
    EXPECT_FALSE(cp::shift_Y_done);
}

// An empty field is treated in two ways: the form for one pattern refuses it, the form for all
// patterns takes it as 0.
TEST_F(Shifts, OffsetsOfOnePatternAndTheSameForAll) {
    log_on();
    patterns(3);
    cp::data_file(2).name = "/data/b.dat";
    answer({"1.5", "-2"});
    dl::dialog_box_offsets(2);
    // The title shows the file name without its directory.
    EXPECT_EQ(last_dialog().title, "  2- b.dat");
    EXPECT_TRUE(cp::dialog_ok);
    EXPECT_FLOAT_EQ(cp::offset_X(2), 1.5f);
    EXPECT_FLOAT_EQ(cp::total_offset_Y(2), -2.0f);
    EXPECT_FLOAT_EQ(cp::X(1, 2), 10.0f) << "the one-pattern form only stores";
    EXPECT_EQ(log_lines(),
              (std::vector<std::string>{"     .   2- b.dat", "                  X:    1.5000",
                                        "                  Y:   -2.0000"}));

    answer({"", "3"});
    dl::dialog_box_offsets(2);
    EXPECT_FALSE(cp::dialog_ok) << "an emptied field refuses the entry";
    // The total is still that of the first entry, since the refused one added nothing.
    EXPECT_FLOAT_EQ(cp::total_offset_X(2), 1.5f);

    // Same for all: an emptied field reads 0; only plotted patterns move, every one stores.
    cp::same_for_all = true;
    cp::trace_pattern(3) = false;
    answer({"", "50"});
    // The number 0 names no pattern: with same_for_all on, the values go to all of them.
    dl::dialog_box_offsets(0);
    EXPECT_EQ(last_dialog().title, "Same offset values for all curves:");
    EXPECT_TRUE(cp::dialog_ok);
    EXPECT_FLOAT_EQ(cp::y_offset_value, 50.0f);
    EXPECT_FLOAT_EQ(cp::Y(1, 1), 150.0f);
    EXPECT_FLOAT_EQ(cp::Y(1, 2), 150.0f);
    // Pattern 3 is hidden, so it stays at 100 and its total stays 0, yet its offset is stored as
    // 50.
    EXPECT_FLOAT_EQ(cp::Y(1, 3), 100.0f);
    EXPECT_FLOAT_EQ(cp::offset_Y(3), 50.0f);
    EXPECT_FLOAT_EQ(cp::offset_X(2), 1.5f) << "a zero common offset leaves X alone";
    // The totals add up over the entries: -2 from the first one and 50 from this one give 48.
    EXPECT_FLOAT_EQ(cp::total_offset_Y(2), 48.0f);
    EXPECT_FLOAT_EQ(cp::total_offset_Y(3), 0.0f);
}

} // namespace
