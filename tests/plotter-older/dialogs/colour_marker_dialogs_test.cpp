// Colours and markers: which table each curve's choice lands in, cancelled colour dialogs,
// and the marker log lines byte for byte.
#include <string>
#include <vector>

#include "tests/plotter-older/dialogs/dialogs_test.h"

namespace {

namespace dl = curvista_dialogs;
namespace cp = curvista_params;

// Gives colours and markers to a few small curves and checks which of three tables receives them:
// pattern, PRF_pattern or ZLT_pattern. The flags of the file last read decide that, together with
// the curve number, while same_for_all and particular_file decide how many curves are asked or
// changed. All three tables start with equal entries, so a changed entry shows where a choice
// landed. Log lines are compared whole, blanks included.
class Features : public lkrn_test_support::Dialogs {
public:
    // Adds n plotted curves of two points. The entries start with colour 7, marker 4 and size 2.5,
    // the values that untouched curves are checked against.
    void patterns(int n) {
        for (int k = 1; k <= n; ++k) {
            add({10, 20}, {1, 2});
            cp::trace_pattern(k) = true;
            cp::pattern(k) = cp::PRF_pattern(k) = cp::ZLT_pattern(k) = {7, 4, 2.5f, 0, 1};
        }
    }
};

TEST_F(Features, MarkersOfARefinementProfileGoToItsTable) {
    patterns(5);
    cp::kestrand_prf_read = cp::rietveld_file_loaded = true;
    // One dialog per curve, with size 3.5 typed and marker button 6 chosen.
    for (int k = 1; k <= 5; ++k) {
        answer({"3.5"}, 6);
        dl::dialog_box_select_marker(k);
        EXPECT_TRUE(cp::marker_changed);
    }
    EXPECT_EQ(last_dialog().title, "  5- pattern5.dat");
    EXPECT_EQ(last_dialog().shown, std::vector<std::string>{" 2.5"});
    // The fourth button is on, for marker 4: curve 5 had not been changed before its own dialog
    // opened.
    EXPECT_EQ(last_dialog().states, (std::vector<int>{0, 0, 0, 1, 0, 0, 0, 0}));
    // Curves 1 to 4 go to the profile's table and leave the plain one alone; curve 5 does the
    // reverse.
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(cp::PRF_pattern(k).marker_type, 6) << k;
        EXPECT_EQ(cp::pattern(k).marker_type, 4) << k;
    }
    EXPECT_EQ(cp::pattern(5).marker_type, 6);
    EXPECT_FLOAT_EQ(cp::pattern(5).marker_size, 3.5f);
    EXPECT_EQ(cp::PRF_pattern(5).marker_type, 4);
    // Put back by hand, so that the routing to the profile's table does not outlive the test.
    cp::kestrand_prf_read = cp::rietveld_file_loaded = false;
}

TEST_F(Features, ColoursOfAFitResultAndCancelledDialogs) {
    patterns(6);
    cp::zlt_file_read = cp::rietveld_file_loaded = true;
    // One answer per curve, in order; -1 is a cancelled colour dialog, so curve 3 keeps its 7.
    stub.colour_answers = {11, 12, -1, 14, 15, 16};
    dl::change_pattern_color();
    EXPECT_TRUE(cp::color_changed);
    ASSERT_EQ(stub.colour_asks.size(), 6u) << "curve 6 is asked too";
    EXPECT_EQ(stub.colour_asks[1], (std::pair<std::string, int>{"  2- pattern2.dat", 7}));
    const int expected[] = {11, 12, 7, 14, 15};
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(cp::ZLT_pattern(k).color, expected[k - 1]) << k;
    // The answer 16 for curve 6 is used up, but neither table changes: this result has places for
    // five curves.
    EXPECT_EQ(cp::ZLT_pattern(6).color, 7);
    EXPECT_EQ(cp::pattern(6).color, 7) << "and stored nowhere";
    cp::zlt_file_read = cp::rietveld_file_loaded = false;

    // A particular file, then one colour for all plotted curves.
    cp::particular_file = true;
    cp::chosen_pattern = 2;
    stub.colour_answers = {-1};
    dl::change_pattern_color();
    EXPECT_FALSE(cp::color_changed);
    EXPECT_EQ(stub.colour_asks.size(), 7u);
    // particular_file is still true here, so this also shows that same_for_all comes first. A
    // single ask colours curves 1 and 2, and curve 3, no longer plotted, keeps 7.
    cp::same_for_all = true;
    cp::trace_pattern(3) = false;
    stub.colour_answers = {255};
    dl::change_pattern_color();
    EXPECT_EQ(stub.colour_asks.back().first, "Select color for all curves");
    EXPECT_EQ(cp::common_colour, 255);
    EXPECT_EQ(cp::pattern(1).color, 255);
    EXPECT_EQ(cp::pattern(3).color, 7);
}

TEST_F(Features, SameMarkerForAllAndTheLogLines) {
    log_on();
    patterns(3);
    // The log drops the directory and keeps the first 24 characters of the name.
    cp::data_file(1).name = "/data/a_rather_long_pattern_file_name.dat";
    // The dialog has 8 marker buttons, so 12 has no name and is logged as 16 blanks.
    cp::pattern(3).marker_type = 12; // from a damaged plot file
    cp::trace_pattern(3) = false;
    cp::same_for_all = true;
    // An empty field is a valid size of 0, unlike the text "big" further down, which stops the
    // choice.
    answer({""}, 2);
    dl::dialog_box_select_marker(1);
    EXPECT_EQ(last_dialog().title, "Same marker for all curves");
    EXPECT_EQ(cp::pattern(1).marker_type, 2);
    EXPECT_EQ(cp::pattern(2).marker_size, 0.0f) << "an empty size reads 0";
    EXPECT_EQ(cp::pattern(3).marker_type, 12) << "not plotted";
    // 8 blanks, I3, a blank, the name right-aligned in 24, the marker in 16, 3 blanks, F4.0.
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"        "
                                                     "  1"
                                                     " "
                                                     "a_rather_long_pattern_fi"
                                                     "Cross           "
                                                     "   "
                                                     "  0.",
                                                     "        "
                                                     "  2"
                                                     " "
                                                     "            pattern2.dat"
                                                     "Cross           "
                                                     "   "
                                                     "  0.",
                                                     "        "
                                                     "  3"
                                                     " "
                                                     "            pattern3.dat"
                                                     "                "
                                                     "   "
                                                     "  2."}));

    // An unreadable size: nothing stored for all, no log.
    answer({"big"}, 5);
    dl::dialog_box_select_marker(1);
    EXPECT_EQ(cp::pattern(1).marker_type, 2);
    // Still the three lines of the first choice: a failed size adds nothing.
    EXPECT_EQ(log_lines().size(), 3u);

    // One curve: the kind is kept before the size fails; a size above 5 is held at 5.
    cp::same_for_all = false;
    answer({"x"}, 7);
    dl::dialog_box_select_marker(2);
    EXPECT_EQ(cp::pattern(2).marker_type, 7);
    EXPECT_EQ(log_lines().size(), 3u);
    answer({"9"}, 8);
    dl::dialog_box_select_marker(2);
    EXPECT_EQ(cp::pattern(2).marker_size, 5.0f);
    // One accepted choice for curve 2 logs the three curves again, so the count goes from 3 to 6
    // and index 4 is curve 2.
    EXPECT_EQ(log_lines().size(), 6u);
    EXPECT_EQ(log_lines()[4], "        "
                              "  2"
                              " "
                              "            pattern2.dat"
                              "Vertical bar    "
                              "   "
                              "  5.");
    cancel();
    dl::dialog_box_select_marker(2);
    EXPECT_FALSE(cp::marker_changed);
}

} // namespace
