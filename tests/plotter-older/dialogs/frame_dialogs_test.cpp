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

TEST_F(Frame, FrameWidthEdgesAndTheYLegend) {
    log_on();
    r::frame_x_width = 0.7f;
    cp::frame_width_setting = 0.7f;
    cp::frame_x_left = 0.15f;
    answer({"0.6"});
    dl::dialog_box_frame_width();
    EXPECT_EQ(last_dialog().shown, std::vector<std::string>{"0.70"});
    EXPECT_TRUE(cp::dialog_ok);
    EXPECT_FLOAT_EQ(cp::frame_x_left, 0.2f);
    EXPECT_FLOAT_EQ(r::frame_x_right, 0.8f);
    EXPECT_FLOAT_EQ(cp::y_legend_position[0], 0.12f);
    answer({"0.9"});
    dl::dialog_box_frame_width();
    EXPECT_TRUE(cp::dialog_ok) << "outside the range: nothing changes, yet accepted";
    EXPECT_FLOAT_EQ(cp::frame_width_setting, 0.6f);
    answer({"wide"});
    dl::dialog_box_frame_width();
    EXPECT_FALSE(cp::dialog_ok);
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"     . frame width =  0.600",
                                                     "     . frame width =  0.600"}));
}

TEST_F(Frame, GridLegendsAndTicks) {
    cp::grid_x = true;
    cp::grid_y = false;
    answer({});
    stub.check_answers.push_back({0, 1});
    dl::dialog_box_grille();
    EXPECT_EQ(last_dialog().title, "- Plot Grid - ");
    EXPECT_EQ(last_dialog().states, (std::vector<int>{1, 0}));
    EXPECT_FALSE(cp::grid_x);
    EXPECT_TRUE(cp::grid_y);
    EXPECT_EQ(stub.redraws, 1);
    cp::grid_x = true;
    cancel();
    dl::dialog_box_grille();
    EXPECT_EQ(last_dialog().states, (std::vector<int>{0, 1})) << "kept from the last OK";

    log_on();
    curvista_data_files::legends_fixed = false;
    cp::x_legend_text = "2theta";
    answer({"", "Counts", "PbSO4 at 300 K"});
    dl::dialog_box_legende();
    EXPECT_EQ(last_dialog().shown[0], "2theta");
    EXPECT_TRUE(cp::dialog_ok);
    EXPECT_EQ(cp::x_legend_text, "");
    EXPECT_EQ(cp::title_text, "PbSO4 at 300 K");
    EXPECT_TRUE(curvista_data_files::legends_fixed);
    curvista_data_files::legends_fixed = false;

    answer({"15", "", "0.25"});
    dl::dialog_box_tics_positions();
    EXPECT_FLOAT_EQ(cp::tics_shift, 15.0f);
    EXPECT_FLOAT_EQ(cp::tics_interval, 0.0f);
    EXPECT_FLOAT_EQ(cp::prf_diff_shift, 0.25f);
    const auto lines = log_lines();
    EXPECT_EQ(
        std::vector<std::string>(lines.begin(), lines.begin() + 3),
        (std::vector<std::string>{"          . legend on X:", "          . legend on Y: Counts",
                                  "          . main legend: PbSO4 at 300 K"}));
    EXPECT_EQ(lines.back(), "                  Diff. shift coef.:            0.2500");
}

} // namespace
