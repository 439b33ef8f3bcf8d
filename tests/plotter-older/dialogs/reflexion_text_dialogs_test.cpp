// The reflection-text dialogs: the items built, the per-phase arrays and the two options.
#include <string>
#include <vector>

#include "plotter-older/render/curvista_render.h"
#include "tests/plotter-older/dialogs/dialogs_test.h"

namespace {

namespace dl = curvista_dialogs;
namespace cp = curvista_params;
namespace r = curvista_render;

// Starts each test with the options off and no reflections file loaded, since the dialogs choose
// their boxes and labels from these globals.
class Reflexion_Texts : public lkrn_test_support::Dialogs {
public:
    void SetUp() override {
        Dialogs::SetUp();
        r::write_positions = r::write_d_in_search = false;
        cp::reflexion_texts_from_file = cp::reflexions_file_loaded = false;
    }
    void TearDown() override {
        r::write_positions = r::write_d_in_search = false;
        cp::reflexion_texts_from_file = false;
        Dialogs::TearDown();
    }
};

TEST_F(Reflexion_Texts, PerPhaseBoxes) {
    cp::write_indices_reflexion(1) = true;
    cp::reflexion_texts_from_file = true;
    answer({});
    // Nine boxes for three phases, each in the order indices, position, d. Index 5 is therefore
    // the d box of phase 2, and the 0 at index 0 clears the indices of phase 1.
    stub.check_answers.push_back({0, 0, 0, 0, 0, 1, 0, 0, 0});
    dl::reflexion_text_dialog_box3(3);
    EXPECT_EQ(last_dialog().title, "- Reflexion text - ");
    // Each phase takes four items, its number and three boxes, and three more are shared: 3 * 4 +
    // 3 = 15. One shared item comes first, so phase 2 starts at 1 + 4 = 5.
    EXPECT_EQ(last_dialog().texts.size(), 15u);
    EXPECT_EQ(last_dialog().texts[5], " 2: ");
    EXPECT_EQ(last_dialog().states, (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(cp::dialog_ok);
    EXPECT_TRUE(cp::write_d_reflexion(2));
    EXPECT_FALSE(cp::write_indices_reflexion(1));
    // A single ticked box is enough to turn the positions on, and the same OK turns the texts from
    // the file off.
    EXPECT_TRUE(r::write_positions);
    EXPECT_FALSE(cp::reflexion_texts_from_file);
    EXPECT_EQ(stub.redraws, 1);

    // The next opening shows the last OK; every box cleared turns both options off.
    answer({});
    stub.check_answers.push_back({0, 0, 0, 0, 0, 0, 0, 0, 0});
    dl::reflexion_text_dialog_box3(3);
    EXPECT_EQ(last_dialog().states, (std::vector<int>{0, 0, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_FALSE(r::write_positions);
    EXPECT_FALSE(cp::reflexion_texts_from_file);

    cp::write_position_reflexion(1) = true;
    cancel();
    dl::reflexion_text_dialog_box3(1);
    EXPECT_EQ(last_dialog().texts.size(), 7u) << "rebuilt for one phase";
    // The last OK had every box clear, so the 1 comes from the array: a different number of phases
    // makes the dialog build its boxes again from the stored values.
    EXPECT_EQ(last_dialog().states, (std::vector<int>{0, 1, 0}));
    EXPECT_FALSE(r::write_positions) << "Cancel changes nothing";
    EXPECT_EQ(stub.redraws, 2);
}

TEST_F(Reflexion_Texts, OneAndTwoBoxDialogsKeepTheirFirstItems) {
    r::write_positions = true;
    answer({});
    stub.check_answers.push_back({1, 1});
    dl::reflexion_text_dialog_box_2t_d();
    EXPECT_EQ(last_dialog().texts[1], "Write reflexions d_hkl");
    EXPECT_EQ(last_dialog().states, (std::vector<int>{1, 0})) << "d clear at the first opening";
    EXPECT_TRUE(r::write_d_in_search);
    // Cleared behind the dialog's back to show that the next opening still ticks the box, and that
    // Cancel does not write the tick back.
    r::write_d_in_search = false;
    cancel();
    dl::reflexion_text_dialog_box_2t_d();
    EXPECT_EQ(last_dialog().states, (std::vector<int>{1, 1})) << "the last OK's states";
    EXPECT_FALSE(r::write_d_in_search);

    cp::reflexions_file_loaded = true;
    answer({});
    stub.check_answers.push_back({1});
    dl::reflexion_text_dialog_box1();
    EXPECT_EQ(last_dialog().texts[0], "Write reflexions comments");
    EXPECT_TRUE(cp::reflexion_texts_from_file);
    cp::reflexions_file_loaded = false;
    answer({});
    stub.check_answers.push_back({0});
    dl::reflexion_text_dialog_box1();
    EXPECT_EQ(last_dialog().texts[0], "Write reflexions comments") << "the first label stays";
    // reflexions_file_loaded decides which option the box answers for. With it false, the cleared
    // box leaves reflexion_texts_from_file on from the opening before, even though the label still
    // speaks of comments.
    EXPECT_FALSE(r::write_positions);
    EXPECT_TRUE(cp::reflexion_texts_from_file);
}

} // namespace
