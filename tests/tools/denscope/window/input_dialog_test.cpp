// The tabbed input dialog, opened by denscope's New and section commands and driven as a
// person would: fields set, radio buttons and lists chosen, OK and Cancel pressed.
#include <QAbstractButton>
#include <QComboBox>
#include <QTableWidget>
#include <QTest>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/fixed_text.h"
#include "library/symmetry_tables/sym_table.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/support/gui_kit_test.h"
#include "tools/denscope/denscope.h"
#include "tools/denscope/window/denscope_window.h"

namespace {

namespace ds = lkrn_denscope;
namespace w = lkrn_winteracter;
namespace tab = lkrn_symmetry_tables;

// Drives the tabbed input dialog through New, section editing, OK and Cancel, and checks what
// reaches the shared records ds::state() and ds::input(). The call that opens the dialog returns
// only once it is closed, so a test queues its clicks with later, and its message box replies with
// answer, before making that call. Inside, each step that depends on a posted change sits in a
// further later, which lets the dialog handle the change first. The expectations after the opening
// call then read what the dialog stored.
constexpr int Dialog = ds::Input_Dialog_Number;

class Input_Dialog : public lkrn_test_support::Kit_Test {
protected:
    lkrn_test::Scratch_Dir dir;
    // A KESTRAND that was not set is kept as an empty string, which TearDown takes as the sign to
    // unset it again.
    std::string old_home, old_suite;

    // The program's start and exit read and write HOME and the suite folder: scratch ones.
    void SetUp() override {
        Kit_Test::SetUp();
        old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
        old_suite = std::getenv("KESTRAND") ? std::getenv("KESTRAND") : "";
        qputenv("HOME", dir.path().c_str());
        qputenv("KESTRAND", dir.path().c_str());
        ds::Init_Denscope_Globals();
        ds::Install_Message_Boxes();
        ds::state().Code = "pbso4";
        ds::input().Reflection_File = "pbso4.fou";
    }
    void TearDown() override {
        // The base class is torn down first, while HOME and KESTRAND still point at the scratch
        // folder, so nothing it does on the way out reaches the real ones.
        Kit_Test::TearDown();
        qputenv("HOME", old_home.c_str());
        if (old_suite.empty())
            qunsetenv("KESTRAND");
        else
            qputenv("KESTRAND", old_suite.c_str());
    }
    static QWidget *field(int dialog, int id) { return w::detail::field_widget(dialog, id); }
    // Presses a button of the main dialog, not of a page: 1 is OK and 2 is Cancel. The cast is
    // unchecked, so the id must belong to a button.
    static void press(int id) {
        QTest::mouseClick(static_cast<QAbstractButton *>(field(Dialog, id)), Qt::LeftButton);
    }
    // Tells the dialog that a field has changed, as the tests do after setting one from code. The
    // message is only posted, so its effect must be checked in a later step, not on the next line.
    static void changed(int id) {
        w::Win_Message m;
        m.win = Dialog;
        m.value1 = m.value2 = id;
        w::detail::post(w::FieldChanged, m);
    }
    // Brings up a page by its dialog number; 1002 is the tab field. This leaves the main dialog
    // selected, so a caller must select the page itself before it sets the page's fields.
    static void show_page(int page) {
        w::WDialogSelect(Dialog);
        w::WDialogSetTab(1002, page);
    }
    // Reads a number field and, as a side effect, leaves that dialog selected for the w calls that
    // follow.
    static int integer(int dialog, int id) {
        w::WDialogSelect(dialog);
        int v = 0;
        w::WDialogGetInteger(id, v);
        return v;
    }
    // Position chosen in a list, counted from 1 like the result of setting, with 0 when nothing is
    // chosen.
    static int choice(int dialog, int id) {
        w::WDialogSelect(dialog);
        int v = 0;
        w::WDialogGetMenu(id, v);
        return v;
    }
    // Index (1-based) of the setting with this Hermann-Mauguin symbol.
    static int setting(std::string_view hm) {
        tab::set_spgr_info();
        for (std::size_t i = 0; i < tab::Spgr_Info.size(); ++i)
            if (tab::Spgr_Info[i].HM_Symbol == hm)
                return static_cast<int>(i) + 1;
        // Zero is free to mean "not found", because the first row of the table gives 1.
        return 0;
    }
    // Texts of the message boxes alone, in the order they were asked, so back() is the latest;
    // other kinds of question in asked() are left out.
    std::vector<std::string> boxes() const {
        std::vector<std::string> v;
        for (const auto &r : asked())
            if (r.kind == lkrn_gui_kit::Ask_Kind::Message_Box)
                v.push_back(r.text);
        return v;
    }
};

TEST_F(Input_Dialog, NewStartsInItsInitialState) {
    // Shows that the queued step ran: expectations inside a step that never ran could not fail.
    bool seen = false;
    later([&] {
        seen = true;
        auto *kinds = static_cast<QComboBox *>(field(106, 1016));
        EXPECT_EQ(kinds->currentText().toStdString(), "Fobs Synthesis");
        w::WDialogSelect(106);
        int radio = 0;
        w::WDialogGetRadioButton(1019, radio);
        EXPECT_EQ(radio, 1019);
        EXPECT_EQ(choice(104, 1017), 0);
        // The ids are deliberately out of numerical order: 1131 holds 7 and so follows 1140, which
        // holds 6.
        const std::vector<int> columns = {
            integer(115, 1130), integer(115, 1132), integer(115, 1133),
            integer(115, 1134), integer(115, 1135), integer(115, 1140),
            integer(115, 1131), integer(115, 1136), integer(115, 1137)};
        EXPECT_EQ(columns, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 0, 0}));
        // List 1017 holds the table's settings in order.
        auto *hm = static_cast<QComboBox *>(field(104, 1017));
        tab::set_spgr_info();
        // Both sizes are checked before the loop, which indexes the list and the table together.
        ASSERT_EQ(hm->count(), 612);
        ASSERT_EQ(tab::Spgr_Info.size(), 612u);
        for (int i = 0; i < 612; ++i)
            ASSERT_EQ(std::string(lkrn_text::trim(hm->itemText(i).toStdString())),
                      std::string(tab::Spgr_Info[static_cast<std::size_t>(i)].HM_Symbol))
                << i;
        // Cancel closes the dialog, which lets Denscope_Command return.
        press(2);
    });
    ds::Denscope_Start({});
    ds::Denscope_Command(ds::Cmd_New);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(ds::state().Cancel);
    EXPECT_FALSE(ds::state().Modified);
}

TEST_F(Input_Dialog, HallChoiceStoresTheHermannMauguinSymbol) {
    const int pnma = setting("P N M A");
    ASSERT_GT(pnma, 0);
    answer(1); // "Space Group undetermined": the record has none yet
    later([&] {
        show_page(104);
        w::WDialogSelect(104);
        w::WDialogPutRadioButton(1023);
        changed(1023);
        auto *hall = static_cast<QComboBox *>(field(104, 1018));
        // The combo box counts from 0 and setting from 1, hence the subtraction.
        hall->setCurrentIndex(pnma - 1);
        changed(1018);
        later([&] {
            // The Hall list and the Hermann-Mauguin list share their order, so the same position
            // must now be chosen in 1017, and the number field must follow with 62.
            EXPECT_EQ(choice(104, 1017), pnma);
            EXPECT_EQ(integer(104, 1020), 62);
            press(1);
        });
    });
    ds::Denscope_Start({});
    // Set again after the start, so that the edit begins from these values whatever the start did
    // to them.
    ds::state().Code = "pbso4";
    ds::input().Reflection_File = "pbso4.fou";
    ds::Edit_Input_Section(104);
    EXPECT_TRUE(ds::state().Modified);
    EXPECT_FALSE(ds::state().Cancel);
    EXPECT_TRUE(ds::state().Modified);
    EXPECT_EQ(ds::input().Spg_Symbol, "P N M A");
    EXPECT_EQ(boxes(), std::vector<std::string>{"Space Group undetermined"});
    // Accepted edits bring the question at exit.
    answer(2);
    ds::Denscope_Command(ds::Cmd_Quit);
    EXPECT_EQ(boxes().back(), "Do you want to save the last modifications?");
}

TEST_F(Input_Dialog, FailedChecksKeepTheDialogOpen) {
    ds::input().Spg_Symbol = "P N M A";
    // With no reflection file, OK must still fail once the space group has been put right.
    ds::input().Reflection_File.clear();
    // One reply for each of the two message boxes that the failed OKs bring up.
    answer(1);
    answer(1);
    later([&] {
        // A number with no setting.
        show_page(104);
        w::WDialogSelect(104);
        w::WDialogPutRadioButton(1021);
        w::WDialogPutInteger(1020, 0);
        changed(1020);
        later([&] {
            press(1);
            later([&] {
                EXPECT_EQ(boxes().back(), "The SpaceGroup Information is undefined");
                // Pages before the failure are stored, the later ones not.
                EXPECT_EQ(ds::input().Cell_Length[0], 0.0f);
                w::WDialogSelect(104);
                w::WDialogPutRadioButton(1022);
                changed(1022);
                static_cast<QComboBox *>(field(104, 1017))->setCurrentIndex(setting("P N M A") - 1);
                changed(1017);
                // Two atoms: a three-row grid with the third greyed.
                show_page(118);
                w::WDialogSelect(118);
                w::WDialogPutRadioButton(1005);
                changed(1005);
                w::WDialogPutInteger(1268, 2);
                changed(1268);
                later([&] {
                    auto *grid = static_cast<QTableWidget *>(field(118, 1007));
                    EXPECT_EQ(grid->rowCount(), 3);
                    EXPECT_FALSE(grid->item(2, 0)->flags() & Qt::ItemIsEditable);
                    EXPECT_TRUE(grid->item(1, 0)->flags() & Qt::ItemIsEditable);
                    EXPECT_EQ(grid->verticalHeaderItem(1)->text().toStdString(), "Atom 2");
                    w::WDialogSelect(118);
                    for (int r = 1; r <= 2; ++r) {
                        // Grid cells are addressed by column, then row, both from 1, whereas the
                        // Qt items above go by row, then column, from 0. Column 1 is the label.
                        w::WGridPutCellString(1007, 1, r, r == 1 ? "Pb" : "O1");
                        for (int c = 2; c <= 6; ++c)
                            w::WGridPutCellReal(1007, c, r, 0.1f * static_cast<float>(c + r));
                    }
                    press(1);
                    later([&] {
                        EXPECT_EQ(boxes().back(), "You need select a reflection file");
                        ASSERT_NE(w::detail::dialog_widget(Dialog), nullptr);
                        // The failed OK must leave the dialog on screen; Cancel then ends it.
                        EXPECT_TRUE(w::detail::dialog_widget(Dialog)->isVisible());
                        press(2);
                    });
                });
            });
        });
    });
    ds::Edit_Input_Section(103);
    EXPECT_TRUE(ds::state().Cancel);
    EXPECT_EQ(boxes().size(), 2u);
    EXPECT_EQ(ds::input().Spg_Symbol, "P N M A");
    // Cancel does not take back what the failed OKs had already stored, so both atoms are still
    // there.
    ASSERT_EQ(ds::input().Atoms.Natoms, 2);
    EXPECT_EQ(ds::input().Atoms.Atom[1].Label, "O1");
    // Row 2, column 2 was filled with 0.1 * (2 + 2) = 0.4, the first coordinate of the second
    // atom.
    EXPECT_FLOAT_EQ(ds::input().Atoms.Atom[1].X[0], 0.4f);
}

} // namespace
