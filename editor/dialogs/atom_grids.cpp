/*
 * Builds and maintains the grids that the atoms dialogs share: column lists, row and column
 * labels, the check of a new atom count, and the re-statusing of value cells. A refinable number
 * takes two neighbouring columns, the value and then its check box, and the loops here step by two
 * on that layout. The functions act on Winteracter fields by number and keep no state, so the
 * caller passes in the count it has applied. Refusals show a message and then select the caller's
 * dialog again.
 */
#include "editor/dialogs/atom_grids.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "editor/dialogs/atoms_dialog.h"
#include "editor/dialogs/code_cells.h"
#include "editor/dialogs/dialog_messages.h"
#include "engine/model/engine_tables.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/format.h"

namespace lkrn_vosil::detail {

namespace {
namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;
// The first six titles serve a pair as beta or form factor; Title_Extra_Grid picks them by k - 1,
// so they must keep the order of the beta slots.
const char *const Template_Titles[14] = {"B11/F1", "B22/F2", "B33/F3", "B12/F4", "B13/F5",
                                         "B23/F6", "F7",     "F8",     "F9",     "F10",
                                         "F11",    "F12",    "F13",    "F14"};
} // namespace

std::string Atom_Row_Label(int i) {
    return "Atom #" + lkrn_runtime::write_fmt("(i3)", {i});
}

// head is taken by value and moved on, so calls can be chained: five titles after a two-column
// head give 12 columns.
std::vector<kit::Grid_Column> Code_Pair_Columns(std::vector<kit::Grid_Column> head,
                                                std::initializer_list<const char *> titles) {
    for (const char *h : titles) {
        head.push_back({kit::Field_Kind::Real, 10, h, "(f10.5)"});
        head.push_back({kit::Field_Kind::Check_Box, 2, "", ""});
    }
    return head;
}

std::vector<kit::Grid_Column> Atom_List_Columns(bool magnetic, const char *last) {
    std::vector<kit::Grid_Column> head = {{kit::Field_Kind::String, 6, "Label", ""},
                                          {kit::Field_Kind::String, 4, "Ntyp", ""}};
    // The magnetic columns come before X and shift the value columns by two: X is column 3 without
    // them and 5 with them.
    if (magnetic) {
        head.push_back({kit::Field_Kind::Spin, 5, "Mag. Rot.", ""});
        head.push_back({kit::Field_Kind::Spin, 5, "Prog. Vec.", ""});
    }
    auto c = Code_Pair_Columns(std::move(head), {"X", "Y", "Z", "B", "Occ"});
    if (last) {
        c.push_back({kit::Field_Kind::List, 14, "Therm. Fact.", ""});
        c.push_back({kit::Field_Kind::Spin, 5, last, ""});
    }
    return c;
}

void Size_Atom_Rows(std::initializer_list<int> grids, int n) {
    for (int g : grids) {
        w::WDialogFieldState(g, n > 0 ? w::Enabled : w::Disabled);
        if (n == 0)
            continue;
        w::WGridRows(g, n);
        for (int i = 1; i <= n; ++i)
            w::WGridLabelRow(g, i, Atom_Row_Label(i));
    }
}

std::optional<int> New_Atom_Count(int dialog, int field, int phase, int shown) {
    int n = 0;
    w::WDialogGetInteger(field, n);
    n = std::clamp(n, 0, Max_Phase_Atoms);
    if (n == shown)
        return std::nullopt;
    // Tested before anything is resized; on refusal the field goes back to shown, so field and
    // grids still agree.
    if (Atoms_With_Count(phase, n) > lkrn_engine_tables::Max_Atoms) {
        Refuse_Atom_Count(dialog, n);
        w::WDialogPutInteger(field, shown);
        return std::nullopt;
    }
    return n;
}

std::vector<kit::Grid_Column> Extra_Grid_Columns() {
    std::vector<kit::Grid_Column> c;
    for (const char *h : Template_Titles)
        c = Code_Pair_Columns(std::move(c), {h});
    return c;
}

void Title_Extra_Grid(int grid, int anisotropic, int form_factor) {
    const auto cols = Extra_Grid_Columns();
    // With betas alone the grid shrinks to 14 columns: six pairs fill 1 to 12, and the last pair
    // is blanked and locked.
    if (anisotropic > 0 && form_factor == 0) {
        w::WGridColumns(grid, 14, cols);
        static const char *betas[] = {"B11", "B22", "B33", "B12", "B13", "B23"};
        for (int k = 0; k < 6; ++k)
            w::WGridLabelColumn(grid, 2 * k + 1, betas[k]);
        for (int c : {13, 14}) {
            w::WGridLabelColumn(grid, c, " ");
            w::WGridState(grid, c, w::ReadOnly);
        }
        return;
    }
    w::WGridColumns(grid, 28, cols);
    // Value columns are the odd ones: k = 7 labels column 13 as "F 7", the blank coming from the
    // i2 format.
    for (int k = 1; k <= 14; ++k)
        w::WGridLabelColumn(grid, 2 * k - 1,
                            anisotropic > 0 && k <= 6 ? std::string(Template_Titles[k - 1])
                                                      : "F" + lkrn_runtime::write_fmt("(i2)", {k}));
}

void Restatus_Cells(int grid, int row, std::initializer_list<int> columns, const char *status) {
    for (int c : columns) {
        float v = 0;
        // A cell that does not read as a number is left as it is, not overwritten with the initial
        // 0.
        if (Read_Grid_Real(grid, c, row, v))
            Put_Code_Cell(grid, c, row, v, status, "(f10.5)");
    }
}

void Restatus_Rows(int grid, int rows, std::initializer_list<int> columns, const char *status) {
    for (int r = 1; r <= rows; ++r)
        Restatus_Cells(grid, r, columns, status);
}

void Restatus_Grid(int grid, const char *status) {
    int state = 0;
    w::WDialogGetFieldState(grid, state);
    if (state != w::Enabled)
        return;
    const int columns = w::WGridInfoColumns(grid);
    // The bound c < columns leaves room for the box beside each value: 28 columns give c = 1, 3
    // ... 27.
    for (int r = 1; r <= w::WGridInfoRows(grid); ++r)
        for (int c = 1; c < columns; c += 2)
            Restatus_Cells(grid, r, {c}, status);
}

void Refuse_Atom_Count(int dialog, int n) {
    const int limit = lkrn_engine_tables::Max_Atoms;
    lkrn_gui_messages::Error_Message(
        "A control file holds at most " + lkrn_runtime::int_text(limit) +
        " atoms in all phases: " + lkrn_runtime::int_text(n) + " atoms are too many here");
    w::WDialogSelect(dialog);
}

std::optional<std::string> Atom_Names_Fault(const std::vector<Atom_Row> &rows) {
    // Stops at the first faulty row; i counts from 0 and atoms from 1, so rows[0] is reported as
    // atom 1.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!Reads_As_One_Word(rows[i].label) || !Reads_As_One_Word(rows[i].typ))
            return Atom_Row_Label(static_cast<int>(i) + 1) +
                   ": the label and the type must be one word each (no blanks)";
    return std::nullopt;
}

bool Atom_Names_Read(int dialog, const std::vector<Atom_Row> &rows) {
    const auto fault = Atom_Names_Fault(rows);
    if (!fault)
        return true;
    lkrn_gui_messages::Error_Message(*fault);
    w::WDialogSelect(dialog);
    return false;
}

} // namespace lkrn_vosil::detail
