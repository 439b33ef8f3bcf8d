// Frame width, grid, legend texts and tick rows: the fields read back into the drawing's
// values and the log lines.
#include <string>
#include <vector>

#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/render/curvista_render.h"
#include "tests/plotter-older/dialogs/dialogs_test.h"

namespace {

namespace dl = curvista_dialogs;
namespace cp = curvista_params;
namespace r = curvista_render;

using Frame = lkrn_test_support::Dialogs;

// Each answer() queues the texts for the next dialog and closes it with OK, so every call of the
// dialog function needs its own answer() just before it.
TEST_F(Frame, FrameWidthEdgesAndTheYLegend) {
    log_on();
    r::frame_x_width = 0.7f;
    cp::frame_width_setting = 0.7f;
    cp::frame_x_left = 0.15f;
    answer({"0.6"});
    dl::dialog_box_frame_width();
    EXPECT_EQ(last_dialog().shown, std::vector<std::string>{"0.70"});
    EXPECT_TRUE(cp::dialog_ok);
    // The frame stays centred for the new width: (1 - 0.6) / 2 = 0.2 on the left, and 0.2 + 0.6 =
    // 0.8 on the right.
    EXPECT_FLOAT_EQ(cp::frame_x_left, 0.2f);
    EXPECT_FLOAT_EQ(r::frame_x_right, 0.8f);
    // The Y legend moves with the left edge and ends 0.08 to its left: 0.2 - 0.08 = 0.12.
    EXPECT_FLOAT_EQ(cp::y_legend_position[0], 0.12f);
    answer({"0.9"});
    dl::dialog_box_frame_width();
    EXPECT_TRUE(cp::dialog_ok) << "outside the range: nothing changes, yet accepted";
    EXPECT_FLOAT_EQ(cp::frame_width_setting, 0.6f);
    answer({"wide"});
    dl::dialog_box_frame_width();
    EXPECT_FALSE(cp::dialog_ok);
    // Three openings give two lines, both with 0.600: neither the out-of-range 0.9 nor the
    // unreadable text reaches the log.
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"     . frame width =  0.600",
                                                     "     . frame width =  0.600"}));
}

TEST_F(Frame, GridLegendsAndTicks) {
    cp::grid_x = true;
    cp::grid_y = false;
    answer({});
    // Box answers are queued apart from the field texts, X before Y, so {0, 1} clears the X grid
    // and sets the Y grid.
    stub.check_answers.push_back({0, 1});
    dl::dialog_box_grille();
    EXPECT_EQ(last_dialog().title, "- Plot Grid - ");
    // The recorded states are those at opening, before the answer is applied, hence {1, 0} from
    // the two parameters set above.
    EXPECT_EQ(last_dialog().states, (std::vector<int>{1, 0}));
    EXPECT_FALSE(cp::grid_x);
    EXPECT_TRUE(cp::grid_y);
    EXPECT_EQ(stub.redraws, 1);
    // Both parameters are now true, so a dialog that filled its boxes from them would show {1, 1}
    // below.
    cp::grid_x = true;
    cancel();
    dl::dialog_box_grille();
    EXPECT_EQ(last_dialog().states, (std::vector<int>{0, 1})) << "kept from the last OK";

    log_on();
    curvista_data_files::legends_fixed = false;
    cp::x_legend_text = "2theta";
    // The fields run X legend, Y legend, title. The empty first one must replace "2theta" with an
    // empty text rather than be skipped.
    answer({"", "Counts", "PbSO4 at 300 K"});
    dl::dialog_box_legende();
    EXPECT_EQ(last_dialog().shown[0], "2theta");
    EXPECT_TRUE(cp::dialog_ok);
    EXPECT_EQ(cp::x_legend_text, "");
    EXPECT_EQ(cp::title_text, "PbSO4 at 300 K");
    EXPECT_TRUE(curvista_data_files::legends_fixed);
    // OK has raised this flag, which lives outside the dialog parameters; it is put back by hand
    // so that it does not carry over.
    curvista_data_files::legends_fixed = false;

    // An empty number field is accepted and reads as 0, which is why the interval ends at 0 while
    // its neighbours take 15 and 0.25.
    answer({"15", "", "0.25"});
    dl::dialog_box_tics_positions();
    EXPECT_FLOAT_EQ(cp::tics_shift, 15.0f);
    EXPECT_FLOAT_EQ(cp::tics_interval, 0.0f);
    EXPECT_FLOAT_EQ(cp::prf_diff_shift, 0.25f);
    const auto lines = log_lines();
    // The log now holds the lines of both the legend and the tick dialogs, so only the first three
    // are compared here and the last one below.
    EXPECT_EQ(
        std::vector<std::string>(lines.begin(), lines.begin() + 3),
        (std::vector<std::string>{"          . legend on X:", "          . legend on Y: Counts",
                                  "          . main legend: PbSO4 at 300 K"}));
    EXPECT_EQ(lines.back(), "                  Diff. shift coef.:            0.2500");
}

} // namespace

namespace {

using Frame_Stub = lkrn_test_support::Curvista_Seam_Stub;

// Two bars moved: the value text beside each follows at once; OK hands the positions and the
// sides over, and the log lists every field.
TEST_F(Frame, FrameFeaturesScrollBarsSidesAndTheLog) {
    log_on();
    cp::frame_line_thickness = 3;
    cp::minor_y_tics_length = 3;
    cp::frame_top_side = true;
    std::vector<std::string> beside;
    answer({});
    // The four checks follow the side order of the log: down X, up X, left Y, right Y. The 0 in
    // second place is what clears frame_top_side. They go on the answer just queued, so answer()
    // has to come first.
    stub.dialog_answers.back().checks = {1, 0, 1, 1};
    // The hook runs on the live items while the dialog is open. Each of the nine bars takes three
    // items, label, bar and value text, so bar k (from 0) is item 3k + 1: item 1 is the line
    // thickness and item 25 the minor Y tick length. The side boxes start at item 27.
    stub.dialog_answers.back().while_open = [&beside](std::span<curvista_seam::Dialog_Item> it) {
        beside.push_back(it[2].text);
        Frame_Stub::move_bar(it, 1, 7);
        beside.push_back(it[2].text);
        Frame_Stub::move_bar(it, 25, 0);
    };
    dl::dialog_box_frame_features();
    const auto &d = last_dialog();
    EXPECT_EQ(d.title, "Select frame features:          ");
    ASSERT_EQ(d.texts.size(), 33u);
    EXPECT_EQ(d.texts[0], "Frame line thickness:");
    EXPECT_EQ(d.texts[24], "Minor Y tics length:");
    EXPECT_EQ(d.texts[27], "Draw down X line ");
    // These are the bar positions at opening, so they still hold 3 at both ends and not the 7 and
    // 0 the hook moves them to.
    EXPECT_EQ(d.positions, (std::vector<int>{3, 3, 3, 1, 1, 4, 4, 3, 3}));
    // The opening text is the bare number, while a moved bar writes its value right-aligned in
    // four characters.
    EXPECT_EQ(beside, (std::vector<std::string>{"3", "   7"}));
    EXPECT_TRUE(cp::dialog_ok);
    EXPECT_EQ(cp::frame_line_thickness, 7);
    EXPECT_EQ(cp::minor_y_tics_length, 0);
    EXPECT_FALSE(cp::frame_top_side);
    // The log is written from the values after OK: 7 and 0 for the moved bars, and "no" for the
    // cleared upper side.
    EXPECT_EQ(log_lines(),
              (std::vector<std::string>{
                  "", "> New frame features:", "     Frame line thickness   :    7",
                  "     Major X tics thickness :    3", "     Major Y tics thickness :    3",
                  "     Minor X tics thickness :    1", "     Minor Y tics thickness :    1",
                  "     Major X tics length    :    4", "     Major Y tics length    :    4",
                  "     Minor X tics length    :    3", "     Minor Y tics length    :    0",
                  "     Draw down  X line    : yes", "     Draw up    X line    : no",
                  "     Draw left  Y line    : yes", "     Draw right Y line    : yes"}));
}

TEST_F(Frame, CancelledFrameFeaturesAndGraduationsStoreNothingButLog) {
    log_on();
    cp::frame_line_thickness = 2;
    cp::x_grad_auto = false;
    cp::nb_x_grad = 4;
    cp::y_grad_auto = true;
    // Six must not show up below: while y_grad_auto is true the dialog and the log give 0 for this
    // axis.
    cp::nb_y_grad = 6; // the automatic axis's last count
    cp::nb_minor_x_intervals = cp::nb_minor_y_intervals = 5;
    cancel();
    // The bar really moves before Cancel, so the kept value of 2 shows that the move is dropped
    // rather than that nothing happened.
    stub.dialog_answers.back().while_open = [](std::span<curvista_seam::Dialog_Item> it) {
        Frame_Stub::move_bar(it, 1, 9);
    };
    dl::dialog_box_frame_features();
    EXPECT_FALSE(cp::dialog_ok);
    EXPECT_EQ(cp::frame_line_thickness, 2);
    cancel();
    stub.dialog_answers.back().while_open = [](std::span<curvista_seam::Dialog_Item> it) {
        Frame_Stub::move_bar(it, 1, 9);
    };
    dl::dialog_box_graduations();
    EXPECT_EQ(last_dialog().positions, (std::vector<int>{4, 0, 5, 5}));
    EXPECT_EQ(cp::nb_x_grad, 4);
    EXPECT_EQ(stub.redraws, 0);
    const auto lines = log_lines();
    // The frame features take 15 lines (blank, heading, nine bars, four sides), and the
    // graduations add two blank lines and two "> " lines: 15 + 4 = 19. The indexes below rest on
    // this layout, with the headings at 16 and 18.
    ASSERT_EQ(lines.size(), 19u); // a blank line before each "> "
    EXPECT_EQ(lines[2], "     Frame line thickness   :    2");
    EXPECT_EQ(lines[16], "> Number of major X and Y intervals:   4  0");
    EXPECT_EQ(lines[18], "> Number of minor X and Y intervals:   5  5");
}

// A major count of 0 makes that axis automatic, and the next opening shows 0 for it.
TEST_F(Frame, GraduationCountsAndAutomaticAxes) {
    cp::x_grad_auto = cp::y_grad_auto = false;
    cp::nb_x_grad = 4;
    cp::nb_y_grad = 5;
    answer({});
    // Four bars with the same three-item spacing: 1 is major X, 4 major Y, 7 minor X and 10 minor
    // Y. Item 7 is left alone, so minor X keeps its 5.
    stub.dialog_answers.back().while_open = [](std::span<curvista_seam::Dialog_Item> it) {
        Frame_Stub::move_bar(it, 1, 0);
        Frame_Stub::move_bar(it, 4, 8);
        Frame_Stub::move_bar(it, 10, 10);
        EXPECT_EQ(it[11].text, "  10");
    };
    dl::dialog_box_graduations();
    EXPECT_EQ(last_dialog().title, "Select numbers of X and Y graduations:");
    EXPECT_EQ(last_dialog().texts[0], "Number of major X intervals: ");
    EXPECT_TRUE(cp::x_grad_auto);
    EXPECT_FALSE(cp::y_grad_auto);
    EXPECT_EQ(cp::nb_y_grad, 8);
    EXPECT_EQ(cp::nb_minor_y_intervals, 10);
    EXPECT_EQ(stub.redraws, 1);
    cp::nb_x_grad = 7; // what the drawing computed for the automatic axis
    cancel();
    dl::dialog_box_graduations();
    // X shows 0 and not the 7 just stored, because x_grad_auto is still true; the other bars show
    // the counts accepted before.
    EXPECT_EQ(last_dialog().positions, (std::vector<int>{0, 8, 5, 10}));
    EXPECT_EQ(last_dialog().texts[2], "0");
}

} // namespace
