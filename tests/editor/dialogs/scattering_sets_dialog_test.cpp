// The User-scattering-sets dialog on the PbSO4 neutron and X-ray examples: analytical sets
// by the number of their filled cells, tabulated sets by blocks of rows, saved and read back.
#include "editor/dialogs/patterns_dialog.h"
#include "editor/dialogs/scattering_sets_dialog.h"
#include "engine/model/engine_tables.h"
#include "tests/editor/dialogs/dialogs_test_support.h"
#include "tests/functional/process.h"

namespace {

using namespace lkrn_test_support;
namespace v = lkrn_vosil;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;

class Scattering_Sets_Dialog_Test : public Dialog_Test {
protected:
    static bool press(int button) {
        return v::Scattering_Sets_Message(w::PushButton,
                                          message(v::Scattering_Sets_Dialog_Number, button));
    }
    static void count(int field, int n) {
        w::WDialogSelect(v::Scattering_Sets_Dialog_Number);
        w::WDialogPutInteger(field, n);
        v::Scattering_Sets_Message(w::FieldChanged,
                                   message(v::Scattering_Sets_Dialog_Number, field));
    }
    static void put_row(int grid, int row, const std::vector<std::string> &cells) {
        w::WDialogSelect(v::Scattering_Sets_Dialog_Number);
        for (std::size_t c = 0; c < cells.size(); ++c)
            w::WGridPutCellString(grid, static_cast<int>(c) + 1, row, cells[c]);
    }
    static std::string cell(int grid, int column, int row) {
        std::string s;
        w::WDialogSelect(v::Scattering_Sets_Dialog_Number);
        w::WGridGetCellString(grid, column, row, s);
        return s;
    }
    static const t::Scattering_Entry_Type &set(int k) { return t::Form_Factor_Tables(1, k); }
};

// The kind follows the number of filled cells. A row of four cells keeps its set as it was;
// a new row of four cells, which has no set to keep, keeps the dialog open.
TEST_F(Scattering_Sets_Dialog_Test, KindByFilledCells) {
    open_example("pbso4x", "pbso4x");
    v::Open_Scattering_Sets_Dialog(1);
    EXPECT_EQ(title_of(v::Scattering_Sets_Dialog_Number), "User given Scattering Sets: Pattern 1");
    EXPECT_FALSE(enabled(v::Scattering_Sets_Dialog_Number, v::Sc_Analytical_Grid));
    w::WDialogPutCheckBox(v::Sc_Analytical, 1);
    count(v::Sc_Analytical_Count, 4);
    EXPECT_TRUE(enabled(v::Scattering_Sets_Dialog_Number, v::Sc_Analytical_Grid));
    put_row(v::Sc_Analytical_Grid, 1,
            {"Pb2", "-4.0", "8.5", "31.06", "0.69", "13.06", "2.36", "18.44", "8.62", "1.27"});
    put_row(v::Sc_Analytical_Grid, 2,
            {"S6", "0.3", "0.56", "6.9", "1.47", "5.2", "22.2", "1.44", "0.25", "1.59", "56.2",
             "0.87"});
    put_row(v::Sc_Analytical_Grid, 3, {"O", "0.05", "0.03"});
    put_row(v::Sc_Analytical_Grid, 4, {"Xx", "1", "2", "3"});
    EXPECT_TRUE(press(1));
    EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message: Format is incompatible"});
    EXPECT_EQ(t::Nsc(1), 0);
    put_row(v::Sc_Analytical_Grid, 4, {"Xx", "1", "2", ""});
    EXPECT_FALSE(press(1));
    EXPECT_EQ(t::Nsc(1), 4);
    EXPECT_EQ(set(1).Sf_Kind, 1);
    EXPECT_FLOAT_EQ(set(1).f[6], 1.27f);
    EXPECT_FLOAT_EQ(set(1).f[7], 0.0f);
    EXPECT_EQ(set(2).Sf_Kind, 0);
    EXPECT_FLOAT_EQ(set(2).f[8], 0.87f);
    EXPECT_EQ(set(3).Sf_Kind, 2);
    EXPECT_FLOAT_EQ(set(3).Sf_B, 0.03f);
    EXPECT_EQ(set(4).Sf_Kind, 2);

    v::Open_Scattering_Sets_Dialog(1);
    put_row(v::Sc_Analytical_Grid, 3, {"O", "0.5", "0.25"});
    put_row(v::Sc_Analytical_Grid, 4, {"Yy", "5", "6", "7"});
    EXPECT_FALSE(press(1));
    EXPECT_EQ(boxes().size(), 2u);
    EXPECT_FLOAT_EQ(set(3).Sf_A, 0.5f);
    EXPECT_EQ(set(4).Sf_Name, "Xx");
    EXPECT_FLOAT_EQ(set(4).Sf_A, 1.0f);
    save_and_reopen();
    EXPECT_EQ(t::Nsc(1), 4);
    EXPECT_EQ(set(1).Sf_Name, "Pb2");
    EXPECT_EQ(set(1).Sf_Kind, 1);
    EXPECT_FLOAT_EQ(set(1).f[2], 13.06f);
    EXPECT_EQ(set(2).Sf_Kind, 0);
    EXPECT_FLOAT_EQ(set(2).f[8], 0.87f);
    EXPECT_EQ(set(4).Sf_Kind, 2);
    // They open again as they were typed.
    v::Open_Scattering_Sets_Dialog(1);
    EXPECT_EQ(text_of(v::Scattering_Sets_Dialog_Number, v::Sc_Total), "4");
    EXPECT_EQ(cell(v::Sc_Analytical_Grid, 10, 1), "     1.27000");
    EXPECT_EQ(cell(v::Sc_Analytical_Grid, 11, 1), "");
    EXPECT_EQ(cell(v::Sc_Analytical_Grid, 12, 2), "     0.87000");
    EXPECT_EQ(cell(v::Sc_Analytical_Grid, 4, 3), "");
}

// A neutron pattern's set of kind 0 is a name and f' (a scattering length, 10^-12 cm: Pb's own
// here, since kstr takes it): one row of two cells, kept by OK; kstr refines the file with it.
TEST_F(Scattering_Sets_Dialog_Test, NeutronScatteringLength) {
    open_example("pbso4n", "pbso4n");
    t::Nsc(1) = 1;
    t::Form_Factor_Tables(1, 1) = {};
    t::Form_Factor_Tables(1, 1).Sf_Name = "Pb";
    t::Form_Factor_Tables(1, 1).Sf_A = 0.9405f;
    save_and_reopen();
    v::Open_Scattering_Sets_Dialog(1);
    EXPECT_EQ(cell(v::Sc_Analytical_Grid, 1, 1), "Pb");
    EXPECT_EQ(cell(v::Sc_Analytical_Grid, 2, 1), "     0.94050");
    EXPECT_EQ(cell(v::Sc_Analytical_Grid, 3, 1), "");
    EXPECT_FALSE(enabled(v::Scattering_Sets_Dialog_Number, v::Sc_Tabulated_Grid));
    EXPECT_FALSE(press(1));
    EXPECT_EQ(t::Nsc(1), 1);
    EXPECT_EQ(set(1).Sf_Kind, 0);
    EXPECT_FLOAT_EQ(set(1).Sf_A, 0.9405f);
    save_and_reopen();
    EXPECT_FLOAT_EQ(set(1).Sf_A, 0.9405f);
    const auto r = lkrn_test::run_process(KSTR_PATH, {"pbso4n"}, dir);
    EXPECT_EQ(r.status, 0) << r.out;
    // Points cannot be given for a neutron pattern: its sets of kind 0 carry none.
    v::Open_Scattering_Sets_Dialog(1);
    count(v::Sc_Tabulated_Count, 1);
    put_row(v::Sc_Tabulated_Grid, 1, {"Pb", "1", "0", "0.0", "82"});
    EXPECT_TRUE(press(1));
    EXPECT_EQ(boxes().back(), "Error Message: Input values are incorrect");
    EXPECT_EQ(t::Nsc(1), 1);
}

// Two cells over a set with coefficients keep only its name and scattering length: the file
// gains no coefficient line and reads back as shown. On an X-ray pattern they are refused.
TEST_F(Scattering_Sets_Dialog_Test, TwoCellsOverASetWithCoefficients) {
    open_example("pbso4n", "pbso4n");
    v::Open_Scattering_Sets_Dialog(1);
    w::WDialogPutCheckBox(v::Sc_Analytical, 1);
    count(v::Sc_Analytical_Count, 1);
    put_row(v::Sc_Analytical_Grid, 1,
            {"Pb", "-4.0", "8.5", "31.06", "0.69", "13.06", "2.36", "18.44", "8.62", "1.27"});
    EXPECT_FALSE(press(1));
    ASSERT_EQ(set(1).Sf_Kind, 1);
    v::Open_Scattering_Sets_Dialog(1);
    put_row(v::Sc_Analytical_Grid, 1, {"Pb", "9.405", "", "", "", "", "", "", "", ""});
    EXPECT_FALSE(press(1));
    EXPECT_EQ(set(1).Sf_Kind, 0);
    EXPECT_FLOAT_EQ(set(1).Sf_B, 0.0f);
    for (float f : set(1).f)
        ASSERT_EQ(f, 0.0f);
    save_and_reopen();
    const std::string text = read_text(dir / "pbso4n.pcr");
    EXPECT_NE(text.find("! Additional scattering factors for Pattern#  1\n"
                        "Pb      9.40500    0.00000   0\n!"),
              std::string::npos)
        << text;
    EXPECT_EQ(t::Nsc(1), 1);
    EXPECT_FLOAT_EQ(set(1).Sf_A, 9.405f);
    v::Open_Scattering_Sets_Dialog(1);
    EXPECT_EQ(cell(v::Sc_Analytical_Grid, 2, 1), "     9.40500");
    EXPECT_EQ(cell(v::Sc_Analytical_Grid, 3, 1), "");
    EXPECT_FALSE(press(2));

    open_example("pbso4x", "pbso4x");
    v::Open_Scattering_Sets_Dialog(1);
    w::WDialogPutCheckBox(v::Sc_Analytical, 1);
    count(v::Sc_Analytical_Count, 1);
    put_row(v::Sc_Analytical_Grid, 1, {"Pb", "9.405"});
    EXPECT_TRUE(press(1));
    EXPECT_EQ(boxes().back(), "Error Message: Format is incompatible");
    EXPECT_EQ(t::Nsc(1), 0);
}

// Tabulated sets are blocks of rows; the file gains each one's end marker and reads back with
// the same points, shown again as they were.
TEST_F(Scattering_Sets_Dialog_Test, TabulatedSetsAndTheirEndMarker) {
    open_example("pbso4x", "pbso4x");
    v::Open_Scattering_Sets_Dialog(1);
    w::WDialogPutCheckBox(v::Sc_Tabulated, 1);
    v::Scattering_Sets_Message(w::FieldChanged,
                               message(v::Scattering_Sets_Dialog_Number, v::Sc_Tabulated));
    EXPECT_FALSE(enabled(v::Scattering_Sets_Dialog_Number, v::Sc_Tabulated_Grid));
    count(v::Sc_Tabulated_Count, 2);
    EXPECT_TRUE(enabled(v::Scattering_Sets_Dialog_Number, v::Sc_Tabulated_Grid));
    put_row(v::Sc_Tabulated_Grid, 1, {"Pb", "-4.0", "8.5", "0.0", "82.0"});
    put_row(v::Sc_Tabulated_Grid, 2, {"", "", "", "0.1", "75.5"});
    put_row(v::Sc_Tabulated_Grid, 3, {"", "", "", "0.2", "64.25"});
    put_row(v::Sc_Tabulated_Grid, 4, {"O", "0.05", "0.03", "0.0", "8.0"});
    put_row(v::Sc_Tabulated_Grid, 5, {"", "", "", "0.5", "2.5"});
    EXPECT_FALSE(press(1));
    EXPECT_EQ(t::Nsc(1), -2);
    EXPECT_EQ(set(1).count, 3);
    EXPECT_EQ(set(2).count, 2);
    save_and_reopen();
    const std::string text = read_text(dir / "pbso4x.pcr");
    EXPECT_NE(text.find("   0.200     64.25000\n  -100.0\nO"), std::string::npos) << text;
    EXPECT_EQ(t::Nsc(1), -2);
    ASSERT_EQ(set(1).count, 3);
    EXPECT_FLOAT_EQ(set(1).x[2], 0.2f);
    EXPECT_FLOAT_EQ(set(1).f[2], 64.25f);
    EXPECT_FLOAT_EQ(set(2).f[1], 2.5f);
    v::Open_Scattering_Sets_Dialog(1);
    EXPECT_EQ(text_of(v::Scattering_Sets_Dialog_Number, v::Sc_Tabulated_Count), "2");
    EXPECT_EQ(cell(v::Sc_Tabulated_Grid, 1, 4), "o"); // the reader's case for kind 0
    EXPECT_EQ(cell(v::Sc_Tabulated_Grid, 5, 3), "    64.25000");
    EXPECT_EQ(cell(v::Sc_Tabulated_Grid, 4, 6), "");
    EXPECT_FALSE(press(1));
    EXPECT_EQ(set(1).count, 3);
    EXPECT_EQ(set(2).count, 2);
}

// An entry refused whole keeps the dialog open, and Cancel leaves the model as it was.
TEST_F(Scattering_Sets_Dialog_Test, RefusedEntriesStoreNothing) {
    open_example("pbso4x", "pbso4x");
    t::Nsc(1) = 0;
    t::Form_Factor_Tables(1, 1).Sf_Name = "kept";
    v::Open_Scattering_Sets_Dialog(1);
    count(v::Sc_Analytical_Count, 1);
    put_row(v::Sc_Analytical_Grid, 1, {"O", "0.05", "0.03"});
    count(v::Sc_Tabulated_Count, 2);
    put_row(v::Sc_Tabulated_Grid, 1, {"Pb", "-4.0", "8.5", "0.0", "82.0"});
    EXPECT_TRUE(press(1));
    EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message: Input values are incorrect"});
    EXPECT_EQ(t::Nsc(1), 0);
    EXPECT_EQ(set(1).Sf_Name, "kept");
    EXPECT_FALSE(press(2));
    EXPECT_EQ(t::Nsc(1), 0);
}

// A mistyped cell is named and nothing is stored: the count of filled cells gives a row its
// kind, and "1,5" read as 1 or a letter ending the row early stored another kind of set; a
// name of two words would not read back.
TEST_F(Scattering_Sets_Dialog_Test, AMistypedCellIsNamedAndNothingStored) {
    const struct {
        int grid, row, column;
        const char *text, *message;
    } cases[] = {
        {v::Sc_Analytical_Grid, 1, 4, "abc", "Analytical row 1, Coeff 1: a number is needed"},
        {v::Sc_Analytical_Grid, 2, 3, "0,03", "Analytical row 2, f'': a number is needed"},
        {v::Sc_Tabulated_Grid, 2, 5, "81 5", "Tabulated row 2, Value: a number is needed"},
        {v::Sc_Tabulated_Grid, 1, 4, "1e400", "Tabulated row 1, X: a number is needed"},
        // kstr reads a name as one word: "O 2" would be the name O and the value 2.
        {v::Sc_Analytical_Grid, 2, 1, "O 2",
         "Analytical row 2, Name: a name of one word (no blanks) is needed"},
        {v::Sc_Tabulated_Grid, 1, 1, "P\tb",
         "Tabulated row 1, Name: a name of one word (no blanks) is needed"},
    };
    open_example("pbso4x", "pbso4x");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        t::Nsc(1) = 0;
        v::Open_Scattering_Sets_Dialog(1);
        w::WDialogPutCheckBox(v::Sc_Analytical, 1);
        count(v::Sc_Analytical_Count, 2);
        put_row(v::Sc_Analytical_Grid, 1,
                {"Pb2", "-4.0", "8.5", "31.06", "0.69", "13.06", "2.36", "18.44", "8.62", "1.27"});
        put_row(v::Sc_Analytical_Grid, 2, {"O", "0.05", "0.03"});
        w::WDialogPutCheckBox(v::Sc_Tabulated, 1);
        count(v::Sc_Tabulated_Count, 1);
        put_row(v::Sc_Tabulated_Grid, 1, {"Pb", "-4.0", "8.5", "0.0", "82.0"});
        put_row(v::Sc_Tabulated_Grid, 2, {"", "", "", "0.5", "60.0"});
        put_row(c.grid, c.row, {});
        w::WDialogSelect(v::Scattering_Sets_Dialog_Number);
        w::WGridPutCellString(c.grid, c.column, c.row, c.text);
        EXPECT_TRUE(press(1));
        ASSERT_FALSE(boxes().empty());
        EXPECT_EQ(boxes().back(), std::string("Error Message: ") + c.message);
        EXPECT_EQ(t::Nsc(1), 0);
        EXPECT_FALSE(press(2));
    }
}

// From the patterns dialog's button: a set named "O 2" is refused and the dialog stays open.
TEST_F(Scattering_Sets_Dialog_Test, NameOfTwoWordsRefusedFromThePatternsDialog) {
    open_example("pbso4x", "pbso4x");
    ASSERT_TRUE(command(v::Cmd_Save));
    const std::string original = read_text(dir / "pbso4x.pcr");
    const int d = v::Scattering_Sets_Dialog_Number;
    bool still_open = false;
    v::Open_Patterns_Dialog();
    press_later(d, 1, [&] {
        w::WDialogPutCheckBox(v::Sc_Analytical, 1);
        count(v::Sc_Analytical_Count, 1);
        put_row(v::Sc_Analytical_Grid, 1, {"O 2", "0.05", "0.03"});
        press_later(d, 2, [&] { still_open = w::detail::dialog_widget(d) != nullptr; });
    });
    EXPECT_TRUE(
        v::Patterns_Message(w::PushButton, message(v::Patterns_Info_Dialog, v::Pat_Scattering)));
    EXPECT_FALSE(v::Patterns_Message(w::PushButton, message(v::Patterns_Info_Dialog, 2)));
    EXPECT_TRUE(still_open);
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes().back(),
              "Error Message: Analytical row 1, Name: a name of one word (no blanks) is needed");
    EXPECT_EQ(t::Nsc(1), 0);
    ASSERT_TRUE(command(v::Cmd_Save));
    EXPECT_EQ(read_text(dir / "pbso4x.pcr"), original);
}

TEST_F(Scattering_Sets_Dialog_Test, OpensFromThePatternsDialog) {
    open_example("pbso4n", "pbso4n");
    v::Open_Patterns_Dialog();
    std::string title;
    press_later(v::Scattering_Sets_Dialog_Number, 2,
                [&] { title = title_of(v::Scattering_Sets_Dialog_Number); });
    EXPECT_TRUE(
        v::Patterns_Message(w::PushButton, message(v::Patterns_Info_Dialog, v::Pat_Scattering)));
    EXPECT_EQ(title, "User given Scattering Sets: Pattern 1");
    EXPECT_EQ(w::WInfoDialogSelected(), v::Patterns_Info_Dialog);
}

} // namespace
