/*
 * Edits a phase's named parameters for one pattern in a grid with a name, a coefficient and a
 * refine box per row. Opening fills the grid from the model, and the buttons for all rows rewrite
 * each coefficient with a new status. OK reads the whole grid into a new list, checks it and hands
 * it over in one call; a refusal shows a message and keeps the dialog open. Phase and pattern are
 * set on opening and used again when storing.
 */
#include "editor/dialogs/further_parameters_dialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "editor/dialogs/code_cells.h"
#include "editor/dialogs/dialog_help.h"
#include "editor/dialogs/dialog_messages.h"
#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"

namespace lkrn_vosil {

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;
using kit::Field_Kind;

constexpr int D = Further_Info_Dialog;
// The cells are written with this format and store compares with it to recognise an unedited
// coefficient, so both must use the same one.
constexpr const char *Value_Format = "(f10.4)";
int phase = 0, pattern = 0;

void register_dialog() {
    kit::Dialog_Resource d;
    d.number = D;
    d.caption = "Rigid Body Parameters";
    d.fields = {{2001, Field_Kind::Label, "Number of Parameters:"},
                {Fur_Count, Field_Kind::Spin, ""},
                {Fur_Grid, Field_Kind::Grid, ""},
                {Fur_Refine_All, Field_Kind::Push_Button, "Refine All"},
                {Fur_Fix_All, Field_Kind::Push_Button, "Fix All"},
                {1, Field_Kind::Push_Button, "OK"},
                {2, Field_Kind::Push_Button, "Cancel"}};
    d.companion.ranges = {{Fur_Count, 0, Max_Further_Shown}};
    d.companion.rows = {{{2001, Fur_Count}}};
    // Columns are addressed by number elsewhere: 1 is the name, 2 the coefficient, 3 the refine
    // box. A column inserted here changes those numbers in store, restatus, the opening loop and
    // the handler.
    d.companion.grids = {{Fur_Grid,
                          Max_Further_Shown,
                          {{Field_Kind::String, Further_Name_Length, "Name", ""},
                           {Field_Kind::Real, 10, "Coefficients", ""},
                           {Field_Kind::Check_Box, 2, "", ""}},
                          14,
                          {}}};
    kit::register_dialog(d);
}

void set_rows(int n) {
    w::WDialogFieldState(Fur_Grid, n == 0 ? w::Disabled : w::Enabled);
    if (n == 0)
        return;
    w::WGridRows(Fur_Grid, n);
    for (int k = 1; k <= n; ++k)
        w::WGridLabelRow(Fur_Grid, k, "Parameter #" + lkrn_runtime::int_text(k));
}

// Writes each coefficient back with the value now in its cell, so numbers typed but not yet stored
// survive. A row that does not read as a number is passed over and keeps its status.
void restatus(const char *status) {
    int n = 0;
    w::WDialogGetInteger(Fur_Count, n);
    for (int k = 1; k <= n; ++k) {
        float v = 0.0f;
        if (Read_Grid_Real(Fur_Grid, 2, k, v))
            Put_Code_Cell(Fur_Grid, 2, k, v, status, Value_Format);
    }
}

// Every row read first: the model changes only when all of them hold numbers.
bool store() {
    int n = 0;
    w::WDialogGetInteger(Fur_Count, n);
    n = std::clamp(n, 0, Max_Further_Shown);
    std::vector<Further_Parameter> rows;
    for (int k = 1; k <= n; ++k) {
        // The slot in the model supplies the earlier code and the value against which an unedited
        // cell is recognised.
        const Further_Parameter was = Further_Parameter_Slot(phase, pattern, k);
        Further_Parameter r;
        w::WGridGetCellString(Fur_Grid, 1, k, r.name);
        r.name = lkrn_text::trim(r.name);
        const Coded_Slot c = Read_Coded_Cell(Fur_Grid, 2, k, k, was.code);
        // A cell without a number leaves r.value empty, which the test after the loop picks up.
        if (c.value)
            r.value = Unedited_Value(*c.value, *was.value, Value_Format);
        r.code = c.code;
        rows.push_back(std::move(r));
    }
    // Names are checked only when each row has a value; otherwise the store call gets the rows as
    // they are and its refusal brings up the message. With a count of 0 both checks pass and an
    // empty list is handed over.
    const bool read = std::all_of(rows.begin(), rows.end(), [](const auto &r) { return r.value; });
    for (int k = 1; read && k <= n; ++k)
        if (!Reads_As_One_Word(rows[static_cast<std::size_t>(k - 1)].name)) {
            lkrn_gui_messages::Error_Message("Parameter #" + lkrn_runtime::int_text(k) +
                                             ": the name must be one word (no blanks)");
            w::WDialogSelect(D);
            return false;
        }
    if (Store_Further_Parameters(phase, pattern, rows))
        return true;
    lkrn_gui_messages::Error_Message("Some fields are undefined");
    w::WDialogSelect(D);
    return false;
}

// The result is always false, so the handler can return it directly to end the message loop.
bool close() {
    w::WMessageEnable(w::FieldChanged, 0);
    w::WDialogUnload(D);
    return false;
}

} // namespace

void Open_Further_Parameters_Dialog(int ph, int p) {
    phase = ph;
    pattern = p;
    register_dialog();
    w::WDialogLoad(D);
    w::WDialogTitle(Further_Parameters_Title(ph, p));
    const std::vector<Further_Parameter> now = Load_Further_Parameters(ph, p);
    const int n = static_cast<int>(now.size());
    w::WDialogPutInteger(Fur_Count, n);
    set_rows(n);
    // Lives until the function returns, so it spans each Put_Code_Cell call in the loop below.
    Code_Count_Scope counted;
    for (int k = 1; k <= n; ++k) {
        const Further_Parameter &r = now[static_cast<std::size_t>(k - 1)];
        w::WGridPutCellString(Fur_Grid, 1, k, r.name);
        Put_Code_Cell(Fur_Grid, 2, k, *r.value, Code_Status(r.code), Value_Format);
    }
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    w::WMessageEnable(w::FieldChanged, 1);
}

bool Further_Parameters_Message(int itype, const w::Win_Message &m) {
    if (m.win != D)
        return true;
    w::WDialogSelect(D);
    if (itype == w::FieldChanged) {
        if (m.value1 == Fur_Count) {
            int n = 0;
            w::WDialogGetInteger(Fur_Count, n);
            set_rows(std::clamp(n, 0, Max_Further_Shown));
        } else if (m.value1 == Fur_Grid && m.value2 == Fur_Grid) {
            // Reached only when both ids of the message name the grid; 3 is the refine-box column.
            Code_Check_Changed(m, 3, Value_Format);
        }
        return true;
    }
    if (itype != w::PushButton)
        return true;
    switch (m.value1) {
    case Fur_Refine_All:
        restatus("refin");
        return true;
    case Fur_Fix_All:
        restatus("fixed");
        return true;
    case 9:
        Show_Dialog_Help("dialog_refphapatfurther.htm");
        return true;
    case 1:
        // A failed store gives true, so the loop goes on with the user's entries still in the
        // grid.
        return store() ? close() : true;
    case 2:
        return close();
    default:
        return true;
    }
}

void Further_Parameters_Dialog(int ph, int p) {
    Open_Further_Parameters_Dialog(ph, p);
    Run_Dialog_Messages(Further_Parameters_Message);
}

} // namespace lkrn_vosil
