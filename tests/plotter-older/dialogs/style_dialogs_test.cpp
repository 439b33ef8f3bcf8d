// Styles, pen widths and the pseudo-3D layout: the radio shown, the records changed, the log
// lines and the staggering steps by hand values.
#include <string>
#include <vector>

#include "tests/plotter-older/dialogs/dialogs_test.h"

namespace {

namespace dl = curvista_dialogs;
namespace cp = curvista_params;

// Checks what the style, pen width and pseudo-3D dialogs write to the pattern records, and which
// patterns they leave alone. The common form changes plotted patterns only, so the tests hide one
// and expect its record unchanged.
class Styles : public lkrn_test_support::Dialogs {
public:
    void patterns(int n) {
        for (int k = 1; k <= n; ++k) {
            add({10, 20}, {100, 200});
            cp::trace_pattern(k) = true;
            // The fields are colour, marker, size, style and pen width, in that order. These
            // values differ from most of those the pseudo-3D options write later, so a replaced
            // record is recognisable.
            cp::pattern(k) = {7, 4, 2.5f, 1, 2};
        }
    }
};

// With kestrand_prf_read on, two tables are in play: the box opens on the style in pattern(), but
// the choice is stored in PRF_pattern().
TEST_F(Styles, StyleDialogOpensOnTheOrdinaryRecordAndLogsEveryPattern) {
    log_on();
    patterns(2);
    cp::kestrand_prf_read = true;
    // The two tables get different styles so that the test can tell which one the box was opened
    // from.
    cp::pattern(2).style = 4;
    cp::PRF_pattern(2).style = 2;
    answer({}, 5);
    dl::dialog_box_select_style(2);
    EXPECT_EQ(last_dialog().title, "  2- pattern2.dat");
    EXPECT_EQ(last_dialog().texts[5], "Histogram");
    EXPECT_EQ(last_dialog().states, (std::vector<int>{0, 0, 0, 0, 1, 0}))
        << "Histogram on, from the ordinary table";
    EXPECT_TRUE(cp::style_changed);
    EXPECT_EQ(cp::PRF_pattern(2).style, 5) << "stored by the feature rule";
    EXPECT_EQ(cp::pattern(2).style, 4);
    cp::PRF_pattern(1).style = 0;
    // One pattern was changed, yet both are logged. Pattern 2 appears with the style just stored
    // in PRF_pattern, not with the histogram of the ordinary table.
    EXPECT_EQ(log_lines(), (std::vector<std::string>{
                               "          1             pattern1.dat     Non-continuous line",
                               "          2             pattern2.dat             Filled area"}));
    // With the flag off again, the choice made below goes to pattern().
    cp::kestrand_prf_read = false;

    cancel();
    dl::dialog_box_select_style(1);
    EXPECT_FALSE(cp::style_changed);

    cp::same_for_all = true;
    cp::trace_pattern(2) = false;
    answer({}, 3);
    dl::dialog_box_select_style(1);
    EXPECT_EQ(last_dialog().title, "Same style for all curves");
    EXPECT_EQ(cp::pattern(1).style, 3);
    // Pattern 2 is hidden, so the common choice of 3 does not reach it.
    EXPECT_EQ(cp::pattern(2).style, 4);
}

TEST_F(Styles, PenWidthForOneAndForAll) {
    log_on();
    patterns(3);
    cp::trace_pattern(3) = false;
    cp::same_for_all = true;
    answer({"3"});
    dl::dialog_box_select_pen_width(1);
    EXPECT_EQ(last_dialog().title, "For all curves:");
    // The records hold width 2 at this point; the field starts at 1 whatever they hold.
    EXPECT_EQ(last_dialog().shown, std::vector<std::string>{" 1"});
    EXPECT_EQ(cp::pattern(1).pen_width, 3);
    EXPECT_EQ(cp::pattern(2).pen_width, 3);
    EXPECT_EQ(cp::pattern(3).pen_width, 2) << "not plotted";
    EXPECT_EQ(cp::common_pen_width, 3);

    cp::same_for_all = false;
    answer({"6"});
    dl::dialog_box_select_pen_width(2);
    EXPECT_EQ(last_dialog().shown, std::vector<std::string>{" 1"}) << "always 1";
    // A typed 6 is brought down to 5, the upper limit, and not refused.
    EXPECT_EQ(cp::pattern(2).pen_width, 5) << "the field's range";
    answer({"two"});
    dl::dialog_box_select_pen_width(2);
    EXPECT_TRUE(cp::pen_width_changed);
    // Unreadable text leaves the width as it was.
    EXPECT_EQ(cp::pattern(2).pen_width, 5);
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"            1pattern1.dat3",
                                                     "            2pattern2.dat5"}));
}

// The calls build on each other: the points are never put back, so each expected value carries all
// the earlier steps.
TEST_F(Styles, PseudoThreeDimensionalSteps) {
    patterns(4);
    cp::offset_3d_x = 40.0f;
    cp::offset_3d_y = 1000.0f;
    cp::plot_3d_color = 255;
    cp::plot_3d_marker = 1;
    cp::plot_3d_size = 0.0f;
    cp::plot_3d_style = 1;
    cp::plot_3d_pen_width = 2;
    cp::write_file_names = true;
    dl::plot_3d_options('+');
    EXPECT_FLOAT_EQ(cp::x_shift_value, 1.0f);
    EXPECT_FLOAT_EQ(cp::y_shift_value, 500.0f);
    // Pattern 3 is two steps from the first: 10 + 2 * 1 = 12, and for Y 100 + 2 * 500 = 1100.
    // Pattern 1 does not move.
    EXPECT_FLOAT_EQ(cp::X(1, 3), 12.0f);
    EXPECT_FLOAT_EQ(cp::Y(1, 3), 1100.0f);
    EXPECT_FLOAT_EQ(cp::Y(1, 1), 100.0f);
    EXPECT_TRUE(cp::hidden_parts_shown);
    EXPECT_FALSE(cp::write_file_names);
    EXPECT_EQ(cp::pattern(2), (cp::pattern_features{255, 1, 0.0f, 1, 2}));
    EXPECT_EQ(cp::common_colour, 255);
    EXPECT_TRUE(cp::color_changed && cp::marker_changed && cp::style_changed &&
                cp::pen_width_changed);
    // A second use staggers once more.
    dl::plot_3d_options('+');
    EXPECT_FLOAT_EQ(cp::X(1, 3), 14.0f);
    EXPECT_FLOAT_EQ(cp::total_shift_Y, 1000.0f);

    // "-" with the same ranges, and a shift entered in the shift dialog kept with its sign.
    dl::plot_3d_options('-');
    // The sign argument turns both steps round, and only '+' leaves hidden_parts_shown on.
    EXPECT_FLOAT_EQ(cp::x_shift_value, -1.0f);
    EXPECT_FLOAT_EQ(cp::y_shift_value, -500.0f);
    EXPECT_FALSE(cp::hidden_parts_shown);
    // The flag marks the Y shift as entered by the user, so 7 is applied as it stands, not
    // computed again or made negative by '-'.
    cp::shift_Y_done = true;
    cp::y_shift_value = 7.0f;
    dl::plot_3d_options('-');
    EXPECT_FLOAT_EQ(cp::y_shift_value, 7.0f);
    // Pattern 2 is one step from the first, so it collects each step once: 607 in all.
    EXPECT_FLOAT_EQ(cp::Y(1, 2), 100.0f + 500 + 500 - 500 + 7);
}

} // namespace
