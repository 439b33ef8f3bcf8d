// The pattern, section and counter selections and the column choices of the savers: the
// layout of the boxes in dialog units, the flags and counts they leave, and what is kept from
// one opening to the next.
#include <string>
#include <utility>
#include <vector>

#include "plotter-older/core/defaults.h"
#include "tests/plotter-older/dialogs/dialogs_test.h"

namespace {

namespace dl = curvista_dialogs;
namespace cp = curvista_params;
using Selection_Place = std::pair<int, int>;

// Runs each selection box against a prepared answer: the test queues the ticks or a Cancel, calls
// the dialog, then reads the recorded box through last_dialog() and the flags and counts left in
// curvista_params. Those globals and the ticks a dialog keeps outlive a call, so the order of the
// openings within a test is part of what it checks.
class Selection : public lkrn_test_support::Dialogs {
public:
    void SetUp() override {
        Dialogs::SetUp();
        // The arrays are released and allocated again under the new limits, because the tests hold
        // up to 70 patterns. The limits must be set before allocate_arrays(), and sigY and sigma
        // are then sized from the same two values.
        cp::deallocate_arrays();
        cp::Max_Patterns = 80;
        cp::Max_Points = 20;
        cp::allocate_arrays();
        curvista_defaults::init_param();
        cp::sigY.allocate(cp::Max_Points, 1, 0.0f);
        cp::sigma.allocate(cp::Max_Patterns, false);
        // With the count back at zero, the k-th add() of a test fills pattern k, which hold()
        // relies on when it sets the flag by number.
        cp::NPAT = cp::nb_extra_patterns = 0;
    }
    // Adds n patterns of two points and switches them all on, so that a flag found off afterwards
    // was cleared by the dialog under test.
    void hold(int n) {
        for (int k = 1; k <= n; ++k) {
            add({1.0f, 2.0f}, {3.0f, 4.0f});
            cp::trace_pattern(k) = true;
        }
    }
    static std::vector<int> ticks(int n, int value) { return std::vector<int>(n, value); }
};

// Both dialogs fill columns of 20 rows from the top, so 45 patterns take two full columns and five
// rows of a third. They differ in the grid step and in the number of items recorded for a pattern.
TEST_F(Selection, FortyFivePatternsInThreeColumnsOfTheTwoFileDialogs) {
    hold(45);
    answer({});
    dl::dialog_box_select_files();
    const auto &r = last_dialog();
    EXPECT_EQ(r.title, "Select files to plot -");
    EXPECT_EQ(r.width, 600);
    // Two items for each pattern, a box and its label, and two buttons: 2 * 45 + 2 = 92. The box
    // of pattern k is therefore item 2(k - 1), and its label the next one.
    ASSERT_EQ(r.places.size(), 92u);
    // Box and label of patterns 1, 20, 21 and 45, then OK and Cancel under the last row.
    EXPECT_EQ(r.places[0], Selection_Place(10, 10));
    EXPECT_EQ(r.places[1], Selection_Place(20, 10));
    // Pattern 20 ends the first column: 10 + 19 * 10 = 200. Pattern 21 starts again at y 10, 100
    // units to the right.
    EXPECT_EQ(r.places[38], Selection_Place(10, 200));
    EXPECT_EQ(r.places[40], Selection_Place(110, 10));
    EXPECT_EQ(r.places[88], Selection_Place(210, 50));
    EXPECT_EQ(r.places[90], Selection_Place(220, 65));
    EXPECT_EQ(r.places[91], Selection_Place(270, 65));
    EXPECT_EQ(r.texts[1], "  1- pattern1.dat");

    answer({});
    cp::columns_mode = true;
    dl::new_dialog_box_select_files();
    const auto &m = last_dialog();
    EXPECT_EQ(m.title, "Select columns to plot -");
    EXPECT_EQ(m.width, 450);
    // Here a pattern is a single item, so 45 + 2 = 47 and pattern k is item k - 1. Rows are 11
    // units apart and columns 125: pattern 45, fifth in the third column, lies at 10 + 2 * 125 =
    // 260 and 11 + 4 * 11 = 55.
    ASSERT_EQ(m.places.size(), 47u);
    EXPECT_EQ(m.places[0], Selection_Place(10, 11));
    EXPECT_EQ(m.places[20], Selection_Place(135, 11));
    EXPECT_EQ(m.places[44], Selection_Place(260, 55));
    EXPECT_EQ(m.places[45], Selection_Place(260, 75));
    EXPECT_EQ(m.places[46], Selection_Place(310, 75));
    EXPECT_EQ(m.texts[44], " 45- pattern45.dat");
}

// The steps build on each other: every opening starts from the flags that the one before it left.
TEST_F(Selection, TicksCountsAndCancel) {
    hold(5);
    cp::selected_pattern = 2;
    // All cleared: every flag off, no pattern drawn, the first one kept.
    answer_checks(ticks(5, 0));
    dl::dialog_box_select_files();
    EXPECT_TRUE(cp::files_chosen);
    EXPECT_EQ(cp::nb_data_files, 0);
    EXPECT_EQ(cp::selected_pattern, 2);
    for (int k = 1; k <= 5; ++k)
        EXPECT_FALSE(cp::trace_pattern(k));

    answer_checks({0, 0, 1, 0, 1});
    dl::new_dialog_box_select_files();
    // Ticks 3 and 5 give a count of 2, and the selected pattern moves from 2 to 3, the first one
    // ticked. With no tick at all it had stayed where it was.
    EXPECT_EQ(cp::nb_data_files, 2);
    EXPECT_EQ(cp::selected_pattern, 3);
    EXPECT_EQ(last_dialog().states, std::vector<int>({0, 0, 0, 0, 0})) << "rebuilt from flags";

    // One pattern chosen names the plot; Cancel changes no flag and counts every pattern.
    answer_checks({0, 0, 0, 1, 0});
    dl::new_dialog_box_select_files();
    EXPECT_EQ(cp::title_text, "pattern4.dat");
    cancel();
    dl::dialog_box_select_files();
    EXPECT_FALSE(cp::files_chosen);
    // The count after Cancel is all 5 patterns held, although only pattern 4 is still flagged: the
    // count and the flags need not agree here.
    EXPECT_EQ(cp::nb_data_files, 5);
    EXPECT_TRUE(cp::trace_pattern(4));
    EXPECT_FALSE(cp::trace_pattern(5));
}

// A section is ten consecutive patterns, section s running from (s - 1) * 10 + 1 to s * 10, so
// seven sections need the 70 patterns held here.
TEST_F(Selection, SectionsTitlesAndKeptBoxes) {
    hold(70);
    for (int s = 1; s <= 7; ++s)
        cp::trace_section(s) = true;
    struct Case {
        std::vector<int> ticks;
        std::string title;
        int sections;
    };
    // The order of the cases matters: the last one expects 7 because the case before it left that
    // count.
    const Case cases[] = {
        {{0, 1, 0, 0, 1, 0, 0}, "Sections no: 2,5", 2},
        {{0, 0, 1, 0, 0, 0, 0}, "Section no:  3", 1},
        {{1, 1, 1, 1, 1, 1, 1}, "", 7},
        // Nothing ticked keeps the count; with seven the title stays blank.
        {{0, 0, 0, 0, 0, 0, 0}, "", 7},
    };
    for (const Case &c : cases) {
        // Cleared before each case, so that a true value can only come from this call. It is
        // expected only when exactly one section is chosen.
        cp::write_file_names = false;
        answer_checks(c.ticks);
        dl::dialog_box_select_sections();
        EXPECT_EQ(cp::title_text, c.title);
        EXPECT_EQ(cp::detector_mode, c.sections);
        EXPECT_EQ(cp::write_file_names, c.sections == 1);
        for (int s = 1; s <= 7; ++s) {
            const bool on = c.ticks[static_cast<std::size_t>(s - 1)] != 0;
            EXPECT_EQ(cp::trace_section(s), on);
            // The first and last pattern of the section stand for the ten: for section 2 these are
            // patterns 11 and 20.
            EXPECT_EQ(cp::trace_pattern((s - 1) * 10 + 1), on);
            EXPECT_EQ(cp::trace_pattern(s * 10), on);
        }
    }
    EXPECT_EQ(last_dialog().title, "- Select sections to plot - ");
    EXPECT_EQ(last_dialog().texts[0], "section  1");
    // The next opening shows the boxes of the last OK, not the flags.
    cp::trace_section(4) = true;
    cancel();
    dl::dialog_box_select_sections();
    EXPECT_EQ(last_dialog().states, std::vector<int>(7, 0));
}

// The ten boxes belong to the selected section alone: for section 3 they are patterns 21 to 30,
// and the first, third and tenth ticks switch on 21, 23 and 30.
TEST_F(Selection, TheCountersOfTheSelectedSection) {
    hold(70);
    cp::selected_section = 3;
    answer_checks({1, 0, 1, 0, 0, 0, 0, 0, 0, 1});
    dl::dialog_box_select_detecteurs();
    const auto &d = last_dialog();
    EXPECT_EQ(d.title, "- Select detectors to plot - ");
    EXPECT_EQ(d.texts[0], "counter 21");
    EXPECT_EQ(d.texts[9], "counter 30");
    EXPECT_EQ(cp::nb_data_files, 3);
    EXPECT_TRUE(cp::trace_pattern(21));
    EXPECT_FALSE(cp::trace_pattern(22));
    EXPECT_TRUE(cp::trace_pattern(30));
    EXPECT_TRUE(cp::trace_pattern(31)) << "other sections untouched";
    cancel();
    dl::dialog_box_select_detecteurs();
    // Cancel sets the count to 0 here, whereas the file selection counts every pattern on Cancel.
    // Pattern 22 stays off.
    EXPECT_EQ(cp::nb_data_files, 0);
    EXPECT_FALSE(cp::trace_pattern(22));
}

// The ticks come in pairs, X then Y for each pattern, while the results are two separate vectors
// indexed from 0.
TEST_F(Selection, TwentyFiveColumnsToSave) {
    hold(25);
    cp::data_file(3).name = "a_name_much_longer_than_twenty_two.dat";
    std::vector<int> xs, ys;
    // Only Y boxes ticked is a choice.
    std::vector<int> only_y;
    for (int k = 0; k < 25; ++k) {
        only_y.push_back(0);
        // Only the Y box of pattern 5 is ticked: entry 9 of the 50 answers, which comes back as
        // ys[4].
        only_y.push_back(k == 4 ? 1 : 0);
    }
    answer_checks(only_y);
    EXPECT_TRUE(dl::save_colonnes_dialog_box(xs, ys));
    EXPECT_TRUE(cp::dialog_ok);
    const auto &d = last_dialog();
    EXPECT_EQ(d.title, "Select X and Y columns to save:");
    EXPECT_EQ(d.width, 300);
    EXPECT_EQ(d.texts[0], "X    Y");
    EXPECT_EQ(d.places[0], Selection_Place(85, 10));
    EXPECT_EQ(d.places[1], Selection_Place(10, 20));
    EXPECT_EQ(d.places[2], Selection_Place(85, 20));
    EXPECT_EQ(d.places[3], Selection_Place(95, 20));
    // The label is cut at 22 characters with the number included, so 17 characters of the name
    // remain after the five of "  3- ".
    EXPECT_EQ(d.texts[7], "  3- a_name_much_longe");
    // Item 0 is the heading, then each pattern has a label, an X box and a Y box, so the label of
    // pattern k is item 3(k - 1) + 1: 61 for pattern 21. With the two buttons that makes 1 + 75 +
    // 2 = 78 items.
    EXPECT_EQ(d.places[61], Selection_Place(110, 20)) << "pattern 21 heads the second column";
    ASSERT_EQ(d.places.size(), 78u);
    EXPECT_EQ(d.places[76], Selection_Place(110, 80));
    EXPECT_EQ(d.places[77], Selection_Place(160, 80));
    EXPECT_EQ(xs, std::vector<int>(25, 0));
    EXPECT_EQ(ys[4], 1);

    // Nothing ticked is refused with the message; Cancel leaves the arrays.
    answer_checks(std::vector<int>(50, 0));
    EXPECT_FALSE(dl::save_colonnes_dialog_box(xs, ys));
    EXPECT_FALSE(cp::dialog_ok);
    ASSERT_FALSE(stub.boxes.empty());
    EXPECT_EQ(stub.boxes.back().text, "! No selected column ! ");
    EXPECT_EQ(stub.boxes.back().title, "Curvista message: ");
    // The value 7 is one that no tick box gives, so any write to the vector on Cancel would show.
    ys.assign(25, 7);
    cancel();
    EXPECT_FALSE(dl::save_colonnes_dialog_box(xs, ys));
    EXPECT_EQ(ys, std::vector<int>(25, 7));
}

// The two savers affect each other's kept ticks: opening the X and Y dialog makes the Y dialog
// build its boxes again from the trace flags.
TEST_F(Selection, TheYColumnsKeepTheirTicksUntilTheOtherDialogIsBuilt) {
    hold(4);
    std::vector<int> xs, ys;
    answer_checks({1, 0, 0, 1});
    EXPECT_TRUE(dl::save_colonnes_yy_dialog_box(ys));
    EXPECT_EQ(last_dialog().title, "Select Y columns to save:");
    EXPECT_EQ(last_dialog().places[2], Selection_Place(85, 20));
    // An OK with no ticks supplied leaves the boxes as they opened, so the states recorded are the
    // ones kept from the first call.
    answer({});
    dl::save_colonnes_yy_dialog_box(ys);
    EXPECT_EQ(last_dialog().states, std::vector<int>({1, 0, 0, 1}));
    answer({});
    dl::save_colonnes_dialog_box(xs, ys);
    EXPECT_EQ(last_dialog().states, std::vector<int>(8, 1)) << "built from the trace flags";
    answer({});
    dl::save_colonnes_yy_dialog_box(ys);
    EXPECT_EQ(last_dialog().states, std::vector<int>(4, 1)) << "rebuilt";
}

} // namespace
