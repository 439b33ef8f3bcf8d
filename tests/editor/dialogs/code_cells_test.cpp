// Refinement-code cells: colours by status, boxes read back into codewords, and toggles, on
// the PbSO4 model.
#include "editor/dialogs/code_cells.h"

#include <QTableWidget>
#include <algorithm>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "gui-kit/dialog_resources.h"
#include "tests/editor/dialogs/dialogs_test_support.h"

namespace {

using namespace lkrn_test_support;
namespace v = lkrn_vosil;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;
namespace kit = lkrn_gui_kit;

// Numbers of a dialog that exists for these tests alone; it is registered in SetUp.
constexpr int Cells_Dialog = 9601, Cells_Grid = 9602;

// A small grid stands in for the real dialogs: values in columns 1 and 3, the box of each just to
// its right in 2 and 4. The model is loaded as well, because the colour of a cell depends on the
// codewords of the whole model.
class Code_Cells_Test : public Dialog_Test {
protected:
    void SetUp() override {
        Dialog_Test::SetUp();
        open_example("pbso4n", "pbso4n");
        kit::Dialog_Resource d;
        d.number = Cells_Dialog;
        d.caption = "Cells";
        d.fields = {{Cells_Grid, kit::Field_Kind::Grid, ""}};
        d.companion.grids = {{Cells_Grid,
                              4,
                              {{kit::Field_Kind::Real, 10, "A", "(f10.5)"},
                               {kit::Field_Kind::Check_Box, 2, "", ""},
                               {kit::Field_Kind::Real, 10, "B", "(f10.5)"},
                               {kit::Field_Kind::Check_Box, 2, "", ""}},
                              6,
                              {}}};
        // The order is fixed: the dialog must be registered before it can be loaded by number, and
        // loaded before its grid can be given rows.
        kit::register_dialog(d);
        w::WDialogLoad(Cells_Dialog);
        w::WGridRows(Cells_Grid, 4);
    }
    void TearDown() override {
        w::WDialogUnload(Cells_Dialog);
        Dialog_Test::TearDown();
    }
    // Clears the codes of atoms, patterns, phases and propagation vectors. A code left over from
    // the example could share a number with the one under test and turn "refin" into "refco".
    static void clear_all_codes() {
        for (auto *v : {&t::Atom_Param_Table.codes, &t::Pattern_Globals.codes,
                        &t::Phase_Param_Table.codes, &t::Kvec_Param_Table.codes})
            std::fill(v->begin(), v->end(), 0.0f);
    }
    static QTableWidgetItem *item(int column, int row) {
        auto *g = qobject_cast<QTableWidget *>(w::detail::field_widget(Cells_Dialog, Cells_Grid));
        return g ? g->item(row - 1, column - 1) : nullptr;
    }
    // Packs the text colour as red + 256 green + 65536 blue, the form of the colour constants, so
    // pure blue is 16711680. The cell must already exist, as its item is used unchecked.
    static int colour(int column, int row) {
        const QColor c = item(column, row)->foreground().color();
        return c.red() + 256 * c.green() + 65536 * c.blue();
    }
    static int box(int column, int row) {
        int s = 0;
        w::WGridGetCellCheckBox(Cells_Grid, column, row, s);
        return s;
    }
    static std::string text(int column, int row) {
        std::string s;
        w::WGridGetCellString(Cells_Grid, column, row, s);
        return s;
    }
    // A box toggled by hand: the kit's message for a change inside one cell.
    static void toggle(int column, int row, int state) {
        // The state is set first and the message sent afterwards, since the handler reads the box
        // to choose the colour.
        w::WGridPutCellCheckBox(Cells_Grid, column, row, state);
        w::Win_Message m = message(Cells_Dialog, Cells_Grid);
        m.value3 = m.value4 = w::Grid_Cell(column, row);
        v::Code_Check_Changed(m, 2, "(f10.5)");
    }
};

// The status shown: colour and box, the count made over the whole model.
TEST_F(Code_Cells_Test, StatusColourAndBoxByCode) {
    // 0.0005 is too small to count as a code and shows as fixed. 21 is number 2 with factor 1 and
    // is refined on its own; with 20.5 elsewhere, also number 2 but with factor 0.5, the same cell
    // becomes constrained.
    const struct {
        float code, other; // other: a second codeword of the model (atom 2, slot 1), 0 none
        int colour, ticked;
    } cases[] = {
        {0.0005f, 0.0f, v::Fixed_Colour, 0},
        {1.0f, 0.0f, v::Refin_Colour, 1},
        {21.0f, 0.0f, v::Refin_Colour, 1},
        {21.0f, 20.5f, v::Refco_Colour, 1},
    };
    for (const auto &c : cases) {
        clear_all_codes();
        t::Atom_Param_Table.code(1, 1) = c.code;
        t::Atom_Param_Table.code(2, 1) = c.other;
        v::Put_Code_Cell(Cells_Grid, 1, 1, 0.1882f, v::Code_Status(c.code), "(f10.5)");
        EXPECT_EQ(colour(1, 1), c.colour) << c.code;
        EXPECT_EQ(box(2, 1), c.ticked) << c.code;
        EXPECT_EQ(text(1, 1), "   0.18820");
    }
}

TEST_F(Code_Cells_Test, BoxesReadBackIntoCodewords) {
    // Ticking gives a bare 1 when there is no code, which includes the tiny 0.0005. A code that
    // has a number stays as it is, sign and factor included, and unticking gives 0.
    const struct {
        float held;
        int ticked;
        float stored;
    } cases[] = {{0.0f, 1, 1.0f},     {31.0f, 0, 0.0f}, {31.0f, 1, 31.0f},
                 {-30.5f, 1, -30.5f}, {0.0f, 0, 0.0f},  {0.0005f, 1, 1.0f}};
    for (const auto &c : cases) {
        w::WGridPutCellCheckBox(Cells_Grid, 2, 1, c.ticked);
        float code = c.held;
        v::Get_Code_Check(Cells_Grid, 2, 1, code);
        EXPECT_FLOAT_EQ(code, c.stored) << c.held << " " << c.ticked;
    }
    // An unedited cell gives back the digits it does not show.
    EXPECT_FLOAT_EQ(v::Unedited_Value(-1.33818f, -1.338181f, "(f10.5)"), -1.338181f);
    EXPECT_FLOAT_EQ(v::Unedited_Value(-1.3382f, -1.338181f, "(f10.5)"), -1.3382f);
    EXPECT_FLOAT_EQ(v::Unedited_Value(0.5f, 0.5f, "(f10.5)"), 0.5f);
}

TEST_F(Code_Cells_Test, ToggledBoxRecoloursOnlyANumberCell) {
    clear_all_codes();
    // Two atoms share number 2, so the cell starts in the constrained colour and both later
    // changes of colour can be seen.
    t::Atom_Param_Table.code(1, 1) = 21.0f;
    t::Atom_Param_Table.code(2, 1) = 21.0f;
    v::Put_Code_Cell(Cells_Grid, 1, 1, 0.5f, v::Code_Status(21.0f), "(f10.5)");
    ASSERT_EQ(colour(1, 1), v::Refco_Colour);
    toggle(2, 1, 0);
    EXPECT_EQ(colour(1, 1), v::Fixed_Colour);
    // Re-ticked it shows "refin" until OK, whatever number the value had.
    toggle(2, 1, 1);
    EXPECT_EQ(colour(1, 1), v::Refin_Colour);
    EXPECT_EQ(text(1, 1), "   0.50000");
    // Text that is not a number is left alone.
    w::WGridPutCellString(Cells_Grid, 3, 1, "abc");
    w::WGridColourCell(Cells_Grid, 3, 1, v::Refco_Colour, -1);
    toggle(4, 1, 1);
    EXPECT_EQ(colour(3, 1), v::Refco_Colour);
    EXPECT_EQ(text(3, 1), "abc");
    // A value column, or two different cells, is no toggle.
    v::Put_Code_Cell(Cells_Grid, 3, 2, 1.0f, "fixed", "(f10.5)");
    // The box is ticked while the value is still coloured as fixed. If either message below were
    // taken for a toggle, the cell would change to the refined colour.
    w::WGridPutCellCheckBox(Cells_Grid, 4, 2, 1);
    w::Win_Message m = message(Cells_Dialog, Cells_Grid);
    m.value3 = w::Grid_Cell(4, 2);
    m.value4 = w::Grid_Cell(4, 1);
    v::Code_Check_Changed(m, 2, "(f10.5)");
    m.value3 = m.value4 = w::Grid_Cell(3, 2);
    v::Code_Check_Changed(m, 2, "(f10.5)");
    EXPECT_EQ(colour(3, 2), v::Fixed_Colour);
}

} // namespace
