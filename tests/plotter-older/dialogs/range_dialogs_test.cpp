// Focus, the 3D-lines step and the reference lines: labels and fields shown, the limits and
// flags read back, and the 32-character labels.
#include <string>
#include <vector>

#include "plotter-older/render/curvista_render.h"
#include "tests/plotter-older/dialogs/dialogs_test.h"

namespace {

namespace dl = curvista_dialogs;
namespace cp = curvista_params;
namespace r = curvista_render;

// One pattern of four points, with user limits that differ from the data limits so that a test can
// tell which of the two a label or field shows.
class Ranges : public lkrn_test_support::Dialogs {
public:
    void SetUp() override {
        Dialogs::SetUp();
        add({10, 20, 30, 40}, {5, 50, 8, 9});
        cp::trace_pattern(1) = true;
        cp::x_min_data = 10;
        cp::x_max_data = 40;
        cp::y_min_data = 5;
        cp::y_max_data = 50;
        cp::x_min_user = 12.5f;
        cp::x_max_user = 35;
        cp::y_min_user = 0;
        cp::y_max_user = 60;
        cp::zoom_active = false;
        r::draw_horizontal_line = r::draw_vertical_line = false;
    }
    // The zoom and line flags are globals that the tests switch on, so they are cleared again for
    // whatever runs next.
    void TearDown() override {
        cp::zoom_active = false;
        r::draw_horizontal_line = r::draw_vertical_line = false;
        Dialogs::TearDown();
    }
};

TEST_F(Ranges, FocusShowsTheDataRangeAndKeepsTheNewOne) {
    log_on();
    answer({"15", "25"});
    dl::dialog_box_focus();
    EXPECT_EQ(last_dialog().title, "Select X plot extrema:");
    // The labels give the limits of the data, 10 and 40, while the fields hold the user limits,
    // 12.5 and 35.
    EXPECT_EQ(last_dialog().texts[0], "Xmin (10) :");
    EXPECT_EQ(last_dialog().texts[2], "Xmax (40) :");
    EXPECT_EQ(last_dialog().shown, (std::vector<std::string>{"12.5", "35"}));
    EXPECT_TRUE(cp::zoom_active);
    EXPECT_FLOAT_EQ(cp::x_min_user, 15.0f);
    EXPECT_FLOAT_EQ(cp::x_max_user, 25.0f);
    // Only the point (20, 50) lies between 15 and 25, so both Y limits become 50.
    EXPECT_FLOAT_EQ(cp::y_max_user, 50.0f) << "the Y range of the points inside";
    EXPECT_FLOAT_EQ(cp::y_min_user, 50.0f);
    EXPECT_EQ(stub.redraws, 1);
    EXPECT_EQ(log_lines(), std::vector<std::string>{"                  X:   15.0000   25.0000"});

    // Equal limits are widened; an empty field reads 0.0.
    answer({"20", "20"});
    dl::dialog_box_focus();
    // A range of no width is opened by 1 on each side: 20 - 1 = 19 and 20 + 1 = 21.
    EXPECT_FLOAT_EQ(cp::x_min_user, 19.0f);
    EXPECT_FLOAT_EQ(cp::x_max_user, 21.0f);
    answer({"", "30"});
    dl::dialog_box_focus();
    EXPECT_FLOAT_EQ(cp::x_min_user, 0.0f);

    // An unreadable field: kept on, no redraw.
    answer({"z", "30"});
    dl::dialog_box_focus();
    EXPECT_TRUE(cp::zoom_active);
    // The three accepted openings account for all three redraws; the unreadable one adds none.
    EXPECT_EQ(stub.redraws, 3);
    cancel();
    dl::dialog_box_focus();
    // Cancel switches the zoom off, whereas an unreadable field leaves it on.
    EXPECT_FALSE(cp::zoom_active);
}

TEST_F(Ranges, ThreeDimensionalLinesStep) {
    // With four points the largest step is 4 - 1 = 3, so 9 is brought down to 3. The title prints
    // that limit in six characters.
    answer({"9"});
    dl::dialog_box_3dlines_step();
    EXPECT_EQ(last_dialog().title, "Enter the step to plot 3D lines (1-     3):");
    EXPECT_EQ(last_dialog().shown, std::vector<std::string>{"1"}) << "0 becomes 1";
    EXPECT_TRUE(cp::dialog_ok);
    EXPECT_EQ(cp::lines_3d_step, 3) << "held to n - 1";
    EXPECT_TRUE(cp::lines_3d);
    // The field keeps the last OK's text; the title follows the last pattern now.
    add({1, 2}, {1, 2});
    cp::lines_3d_step = 1;
    answer({"0"});
    dl::dialog_box_3dlines_step();
    // The field shows the limited 3, neither the 9 that was typed nor the 1 just put in the
    // parameter.
    EXPECT_EQ(last_dialog().shown, std::vector<std::string>{"3"});
    EXPECT_EQ(last_dialog().title, "Enter the step to plot 3D lines (1-     1):");
    // A typed 0 is accepted as it stands and switches the 3D lines off; only the field's starting
    // value is raised from 0 to 1.
    EXPECT_EQ(cp::lines_3d_step, 0);
    EXPECT_FALSE(cp::lines_3d);
    answer({"3"});
    dl::dialog_box_3dlines_step();
    EXPECT_EQ(cp::lines_3d_step, 1) << "above the last pattern's 2 points";
    EXPECT_TRUE(cp::lines_3d);
}

TEST_F(Ranges, ThreeDimensionalLinesWithFewerThanTwoPoints) {
    // One point makes the limit 1 - 1 = 0, so the typed 2 is brought down to 0, which switches the
    // 3D lines off as well.
    cp::nombre_de_points(1) = 1;
    answer({"2"});
    dl::dialog_box_3dlines_step();
    EXPECT_EQ(last_dialog().title, "Enter the step to plot 3D lines (1-     0):");
    EXPECT_EQ(cp::lines_3d_step, 0);
    EXPECT_FALSE(cp::lines_3d);
}

TEST_F(Ranges, ReferenceLinesAcceptTheRangeEnds) {
    cp::horizontal_line_position = 7.5f;
    // 60 is y_max_user itself, so the upper limit counts as inside the range; 12.5 checks the same
    // for the lower X limit further down.
    answer({"60"});
    stub.check_answers.push_back({1});
    // The letter names the axis of the value, so 'Y' sets the horizontal line and 'X' the vertical
    // one.
    dl::select_xy_line_value('Y');
    EXPECT_EQ(last_dialog().title, "Draw horizontal line:");
    EXPECT_EQ(last_dialog().texts[0], "Enter Y value (0 - 60) :");
    EXPECT_EQ(last_dialog().texts[2], "Draw horizontal line ");
    EXPECT_EQ(last_dialog().shown, std::vector<std::string>{"7.5"});
    EXPECT_TRUE(cp::dialog_ok);
    EXPECT_TRUE(r::draw_horizontal_line);

    answer({"61"});
    stub.check_answers.push_back({0});
    dl::select_xy_line_value('Y');
    EXPECT_FALSE(cp::dialog_ok);
    // The value is stored before it is checked against the range, but the check box is read only
    // after the check succeeds.
    EXPECT_FLOAT_EQ(cp::horizontal_line_position, 61.0f) << "stored though refused";
    EXPECT_TRUE(r::draw_horizontal_line) << "flag unchanged";

    answer({"12.5"});
    dl::select_xy_line_value('X');
    EXPECT_TRUE(cp::dialog_ok);
    EXPECT_EQ(last_dialog().title, "Draw vertical line:");
    EXPECT_FLOAT_EQ(cp::vertical_line_position, 12.5f);

    // Long numbers are cut so that the label holds 32 characters.
    cp::x_min_user = -0.12345678f;
    cp::x_max_user = 123456.125f;
    answer({"x"});
    dl::select_xy_line_value('X');
    const std::string label = last_dialog().texts[0];
    // "Enter X value (" takes 15 characters, "-0.12345678" 11 and " - " 3, which leaves 32 - 29 =
    // 3 for the upper limit: "123" and no closing bracket.
    EXPECT_EQ(label, "Enter X value (-0.12345678 - 123");
    EXPECT_FALSE(cp::dialog_ok);
}

} // namespace
