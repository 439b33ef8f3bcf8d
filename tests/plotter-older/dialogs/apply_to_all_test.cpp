// The apply-to-all questions: labels, titles and the flags each choice leaves.
#include <string>
#include <vector>

#include "tests/plotter-older/dialogs/dialogs_test.h"

namespace {

namespace dl = curvista_dialogs;
namespace cp = curvista_params;
using Apply_To_All = lkrn_test_support::Dialogs;

// Answers each question by button number and checks the global flags that the choice leaves. In
// the first box button 1 sets same_for_all, button 2 clears both flags and button 3 sets
// particular_file. The calls build on each other: a Cancel is checked against the flags of the
// choice before it, so the order of the blocks matters.
TEST_F(Apply_To_All, LabelsTitleAndFlagsOfEachChoice) {
    answer({});
    dl::dialog_box_same_for_all("offset value");
    EXPECT_EQ(last_dialog().title, "Select offset value");
    EXPECT_EQ(
        last_dialog().texts,
        (std::vector<std::string>{"same offset value for all files", "one file, one offset value",
                                  "for a particular file", "OK", "Cancel"}));
    EXPECT_EQ(last_dialog().states, (std::vector<int>{1, 0, 0}));
    EXPECT_TRUE(cp::dialog_ok);
    EXPECT_TRUE(cp::same_for_all);
    EXPECT_FALSE(cp::particular_file);

    answer({}, 2);
    dl::dialog_box_same_for_all("color");
    EXPECT_TRUE(cp::dialog_ok);
    EXPECT_FALSE(cp::same_for_all);
    EXPECT_FALSE(cp::particular_file);

    answer({}, 3);
    dl::dialog_box_same_for_all("marker");
    EXPECT_FALSE(cp::same_for_all);
    EXPECT_TRUE(cp::particular_file);

    cancel();
    dl::dialog_box_same_for_all("style");
    EXPECT_FALSE(cp::dialog_ok);
    EXPECT_TRUE(cp::particular_file) << "Cancel leaves the flags";

    // Labels and title hold 32 characters.
    answer({});
    // The word is put into the sentence first and the whole is then cut at 32. The second label
    // ends on a blank there, which is dropped, leaving 31.
    dl::dialog_box_same_for_all("a property with a very long name indeed");
    EXPECT_EQ(last_dialog().texts[0], "same a property with a very long");
    EXPECT_EQ(last_dialog().texts[1], "one file, one a property with a");
    EXPECT_EQ(last_dialog().title, "Select a property with a very lo");
}

TEST_F(Apply_To_All, MultiplyEveryOrOne) {
    answer({}, 2);
    dl::dialog_box_select_every_or_single();
    EXPECT_EQ(last_dialog().title, "Multiply data");
    EXPECT_TRUE(cp::dialog_ok);
    EXPECT_TRUE(cp::multiply_particular);
    // Cancel comes while the flag is true, so a dialog that cleared it would be noticed; the plain
    // OK after it does clear it.
    cancel();
    dl::dialog_box_select_every_or_single();
    EXPECT_FALSE(cp::dialog_ok);
    EXPECT_TRUE(cp::multiply_particular);
    answer({});
    dl::dialog_box_select_every_or_single();
    EXPECT_FALSE(cp::multiply_particular);
}

} // namespace
