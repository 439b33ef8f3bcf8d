/*
 * Shows the propagation vectors of a phase and the microabsorption coefficients of a pattern in
 * small grids, and writes them back to the model on OK. An Open function registers the dialog,
 * loads it, fills it from the model and shows it; the matching Message function then handles one
 * message at a time. phase and pattern, set by Open, tell the store functions where to write, so
 * Open has to come before any message. Typed cells are gathered in a local record that reaches the
 * model only when no check fails. A handler returns false only after its dialog has been unloaded.
 */
#include "editor/dialogs/vector_dialogs.h"

#include <algorithm>
#include <array>
#include <vector>

#include "editor/dialogs/code_cells.h"
#include "editor/dialogs/dialog_help.h"
#include "editor/dialogs/dialog_messages.h"
#include "editor/model/sections/vector_dialogs.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "gui-kit/dialog_resources.h"
#include "gui-kit/kit_app.h"
#include "gui-kit/message_windows/message_windows.h"
#include "library/runtime/format.h"

namespace lkrn_vosil {

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;
using kit::Field_Kind;

// One target of each kind for the whole program: opening a dialog again redirects its OK to the
// new phase or pattern.
int phase = 0, pattern = 0;
constexpr const char *Kv_Format = "(f12.5)";

// Puts a narrow check box column after each value column. Value k therefore sits in column 2k - 1
// and its box in column 2k, so three headings give values in 1, 3, 5 and boxes in 2, 4, 6. The
// store and fill loops depend on this layout.
std::vector<kit::Grid_Column> value_box_columns(std::initializer_list<const char *> headings,
                                                int width, const char *format) {
    std::vector<kit::Grid_Column> c;
    for (const char *h : headings) {
        c.push_back({Field_Kind::Real, width, h, format});
        c.push_back({Field_Kind::Check_Box, 2, "", ""});
    }
    return c;
}

void register_kvectors() {
    kit::Dialog_Resource d;
    d.number = Kvectors_Dialog;
    d.caption = "Propagation vectors";
    d.fields = {{1007, Field_Kind::Label, "Number of Propagation vectors:"},
                {Kv_Count, Field_Kind::Spin, ""},
                {Kv_Minus_K, Field_Kind::Check_Box, "-k is added to the list"},
                {Kv_Grid, Field_Kind::Grid, ""},
                {Kv_Refine_All, Field_Kind::Push_Button, "Refine All"},
                {Kv_Fix_All, Field_Kind::Push_Button, "Fix All"},
                {1, Field_Kind::Push_Button, "OK"},
                {2, Field_Kind::Push_Button, "Cancel"}};
    d.companion.ranges = {{Kv_Count, 0, Max_Shown_Kvectors}};
    // The grid is registered with the largest number of rows; set_vector_rows later shows as many
    // as the count field asks for.
    d.companion.grids = {{Kv_Grid,
                          Max_Shown_Kvectors,
                          value_box_columns({"X", "Y", "Z"}, 12, Kv_Format),
                          8,
                          {"Vec #1", "Vec #2", "Vec #3"}}};
    d.companion.rows = {{{1007, Kv_Count, Kv_Minus_K}}};
    kit::register_dialog(d);
}

void register_microabsorption() {
    kit::Dialog_Resource d;
    d.number = Microabsorption_Info_Dialog;
    d.caption = "Microabsorption (X-Rays)";
    d.fields = {{Mabs_Active, Field_Kind::Check_Box, "Active Microabsorption option"},
                {Mabs_Grid, Field_Kind::Grid, ""},
                {1, Field_Kind::Push_Button, "OK"},
                {2, Field_Kind::Push_Button, "Cancel"},
                {Mabs_Refine_All, Field_Kind::Push_Button, "Refine All"},
                {Mabs_Fix_All, Field_Kind::Push_Button, "Fix All"}};
    // One row holds the three coefficients, in the same value and box pairs as the vectors, so
    // put_all serves both grids.
    d.companion.grids = {{Mabs_Grid,
                          1,
                          value_box_columns({"P0", "Cp", "Tau"}, 10, "(f10.5)"),
                          12,
                          {"Coefficients"}}};
    kit::register_dialog(d);
}

int grid_state(int field) {
    int s = 0;
    w::WDialogGetFieldState(field, s);
    return s;
}

// Every value of columns 1, 3, 5 of rows 1..rows again, with the status given.
void put_all(int grid, int rows, const char *status, const char *format) {
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= 5; c += 2) {
            // A cell that does not read as a number is skipped, so Refine All and Fix All leave an
            // empty cell as it is instead of turning it into 0.
            float v = 0;
            if (Read_Grid_Real(grid, c, r, v))
                Put_Code_Cell(grid, c, r, v, status, format);
        }
}

// The clamp keeps every row number derived from the count inside the grid, whatever the field
// returns; n stays 0 if the call does not set it.
int shown_vectors() {
    int n = 0;
    w::WDialogGetInteger(Kv_Count, n);
    return std::clamp(n, 0, Max_Shown_Kvectors);
}

// With no vectors the grid and the -k box are only disabled and the grid keeps its rows, since the
// return comes before WGridRows. Otherwise the rows are resized and relabelled; the i3 format pads
// the number, so row 2 reads "Vec #  2".
void set_vector_rows(int n) {
    w::WDialogFieldState(Kv_Grid, n == 0 ? w::Disabled : w::Enabled);
    w::WDialogFieldState(Kv_Minus_K, n == 0 ? w::Disabled : w::Enabled);
    if (n == 0)
        return;
    w::WGridRows(Kv_Grid, n);
    for (int v = 1; v <= n; ++v)
        w::WGridLabelRow(Kv_Grid, v, "Vec #" + lkrn_runtime::write_fmt("(i3)", {v}));
}

// Every cell read first: the model changes only when all of them hold numbers.
bool store_vectors() {
    // The count comes from the dialog, not from the model, so rows added or dropped since opening
    // are taken into account. With 0 the loop is skipped and an empty list is stored.
    const int n = shown_vectors();
    Propagation_Vectors typed;
    for (int v = 1; v <= n; ++v) {
        std::array<float, 3> values{}, codes{};
        for (int c = 1; c <= 3; ++c) {
            const auto j = static_cast<std::size_t>(c - 1);
            float read = 0.0f;
            if (!Read_Grid_Real(Kv_Grid, 2 * c - 1, v, read)) {
                lkrn_gui_messages::Error_Message("Some fields are undefined");
                // Makes this dialog the current one again after the message window, because the
                // field calls act on the current dialog.
                w::WDialogSelect(Kvectors_Dialog);
                return false;
            }
            // The file holds seven decimals, the cell shows five.
            values[j] = Unedited_Value(read, t::Kvec_Param_Table.value(phase, v, c), Kv_Format);
            // The stored code is the starting point, and Get_Code_Check then brings in the state
            // of the box beside the value.
            codes[j] = t::Kvec_Param_Table.code(phase, v, c);
            Get_Code_Check(Kv_Grid, 2 * c, v, codes[j]);
        }
        typed.values.push_back(values);
        typed.codes.push_back(codes);
    }
    int minus = 0;
    w::WDialogGetCheckBox(Kv_Minus_K, minus);
    typed.minus_k = minus != 0;
    // With -k each typed vector counts twice, so 2 vectors need room for 4. This is checked before
    // the store, so a list that is too long leaves the model as it was.
    if (typed.minus_k && 2 * n > Max_Shown_Kvectors) {
        lkrn_gui_messages::Error_Message("With -k added a phase holds at most " +
                                         lkrn_runtime::int_text(Max_Shown_Kvectors / 2) +
                                         " propagation vectors");
        w::WDialogSelect(Kvectors_Dialog);
        return false;
    }
    Store_Propagation_Vectors(phase, typed);
    return true;
}

bool store_microabsorption() {
    // Starting from the stored record means that switching the option off changes only the active
    // flag: the coefficients and codes go back as they were loaded, and the grid is not read at
    // all.
    Microabsorption typed = Load_Microabsorption(pattern);
    int on = 0;
    w::WDialogGetCheckBox(Mabs_Active, on);
    typed.active = on != 0;
    if (typed.active)
        for (int k = 1; k <= 3; ++k) {
            const auto j = static_cast<std::size_t>(k - 1);
            // Reading straight into typed is harmless on failure, since typed is a local copy that
            // is dropped by the early return.
            if (!Read_Grid_Real(Mabs_Grid, 2 * k - 1, 1, typed.values[j])) {
                lkrn_gui_messages::Error_Message("Some fields are undefined");
                w::WDialogSelect(Microabsorption_Info_Dialog);
                return false;
            }
            Get_Code_Check(Mabs_Grid, 2 * k, 1, typed.codes[j]);
        }
    Store_Microabsorption(pattern, typed);
    return true;
}

// Field messages are turned off before the dialog goes, as Open turned them on. The constant false
// lets a handler end with a single return close(...).
bool close(int dialog) {
    w::WMessageEnable(w::FieldChanged, 0);
    w::WDialogUnload(dialog);
    return false;
}

} // namespace

void Open_Propagation_Vectors_Dialog(int ph) {
    phase = ph;
    register_kvectors();
    w::WDialogLoad(Kvectors_Dialog);
    w::WDialogColour(Kv_Count, 0, kit::rgb(255, 255, 0));
    w::WDialogRangeInteger(Kv_Count, 0, Max_Shown_Kvectors);
    w::WDialogTitle("Propagation vectors: Phase " + lkrn_runtime::write_fmt("(i2)", {ph}) + "  ");
    const Propagation_Vectors shown = Load_Propagation_Vectors(ph);
    const int n = static_cast<int>(shown.values.size());
    if (shown.minus_k)
        w::WDialogPutCheckBox(Kv_Minus_K, 1);
    // The count and the rows are set before the cells, so that each row exists and is enabled when
    // its values are put in.
    w::WDialogPutInteger(Kv_Count, n);
    set_vector_rows(n);
    {
        // counted lives only while the cells are filled and is destroyed before the dialog is
        // shown.
        Code_Count_Scope counted;
        for (int v = 1; v <= n; ++v)
            for (int c = 1; c <= 3; ++c) {
                const auto i = static_cast<std::size_t>(v - 1), j = static_cast<std::size_t>(c - 1);
                Put_Code_Cell(Kv_Grid, 2 * c - 1, v, shown.values[i][j],
                              Code_Status(shown.codes[i][j]), Kv_Format);
            }
    }
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    // Field messages are enabled last, after the filling, so that values put in by the program are
    // not taken for edits by the user.
    w::WMessageEnable(w::FieldChanged, 1);
}

// Returns true for messages of other windows and for every message that leaves the dialog open.
// The dialog is selected first because the helpers called below read and write fields of the
// current dialog.
bool Propagation_Vectors_Message(int itype, const w::Win_Message &m) {
    if (m.win != Kvectors_Dialog)
        return true;
    w::WDialogSelect(Kvectors_Dialog);
    if (itype == w::FieldChanged) {
        // A grid change is handled only when both message values name the grid. For the count
        // field the second value is enough, and the rows then follow the clamped count.
        if (m.value1 == Kv_Grid && m.value2 == Kv_Grid)
            Code_Check_Changed(m, 2, Kv_Format);
        else if (m.value2 == Kv_Count)
            set_vector_rows(shown_vectors());
        return true;
    }
    if (itype != w::PushButton)
        return true;
    switch (m.value1) {
    case Kv_Refine_All:
    case Kv_Fix_All:
        put_all(Kv_Grid, shown_vectors(), m.value1 == Kv_Refine_All ? "refin" : "fixed", Kv_Format);
        return true;
    case 9:
        Show_Dialog_Help("dialog_refphapropvec.htm");
        return true;
    case 1:
        // A failed store returns true, so the dialog stays open with the typed values for
        // correction. Cancel closes without touching the model.
        return store_vectors() ? close(Kvectors_Dialog) : true;
    case 2:
        return close(Kvectors_Dialog);
    default:
        return true;
    }
}

void Propagation_Vectors_Dialog(int ph) {
    Open_Propagation_Vectors_Dialog(ph);
    Run_Dialog_Messages(Propagation_Vectors_Message);
}

void Open_Microabsorption_Dialog(int p) {
    pattern = p;
    register_microabsorption();
    w::WDialogLoad(Microabsorption_Info_Dialog);
    w::WDialogTitle("Micro-absorption parameters: Pattern " + lkrn_runtime::write_fmt("(i1)", {p}) +
                    " ");
    const Microabsorption shown = Load_Microabsorption(p);
    // The coefficients are put in the grid only for an active pattern. Otherwise the grid is
    // disabled, and the handler enables it when the box is ticked.
    if (shown.active) {
        w::WDialogPutCheckBox(Mabs_Active, 1);
        Code_Count_Scope counted;
        for (int k = 1; k <= 3; ++k)
            Put_Code_Cell(Mabs_Grid, 2 * k - 1, 1, shown.values[static_cast<std::size_t>(k - 1)],
                          Code_Status(shown.codes[static_cast<std::size_t>(k - 1)]), "(f10.5)");
    } else {
        w::WDialogFieldState(Mabs_Grid, w::Disabled);
    }
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    w::WMessageEnable(w::FieldChanged, 1);
}

bool Microabsorption_Message(int itype, const w::Win_Message &m) {
    if (m.win != Microabsorption_Info_Dialog)
        return true;
    w::WDialogSelect(Microabsorption_Info_Dialog);
    if (itype == w::FieldChanged) {
        if (m.value1 == Mabs_Grid && m.value2 == Mabs_Grid) {
            Code_Check_Changed(m, 2, "(g12.5)");
        } else if (m.value1 == Mabs_Active && m.value2 == Mabs_Active) {
            int on = 0;
            // The box is read back here because the message tells which field changed, not its new
            // state.
            w::WDialogGetCheckBox(Mabs_Active, on);
            w::WDialogFieldState(Mabs_Grid, on != 0 ? w::Enabled : w::Disabled);
        }
        return true;
    }
    if (itype != w::PushButton)
        return true;
    switch (m.value1) {
    case Mabs_Refine_All:
    case Mabs_Fix_All:
        // While the option is off the grid is disabled, and the two buttons then do nothing.
        if (grid_state(Mabs_Grid) == w::Enabled)
            put_all(Mabs_Grid, 1, m.value1 == Mabs_Refine_All ? "refin" : "fixed", "(f10.5)");
        return true;
    case 9:
        Show_Dialog_Help("dialog_refpatmicroabs.htm");
        return true;
    case 1:
        return store_microabsorption() ? close(Microabsorption_Info_Dialog) : true;
    case 2:
        return close(Microabsorption_Info_Dialog);
    default:
        return true;
    }
}

void Microabsorption_Dialog(int p) {
    Open_Microabsorption_Dialog(p);
    Run_Dialog_Messages(Microabsorption_Message);
}

} // namespace lkrn_vosil
