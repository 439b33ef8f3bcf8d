/*
 * Shows one pattern's peak-position values in an upper grid of four and, for the thermal form, a
 * lower grid of five, and writes the edits back on OK. Opening sets pattern first, because the
 * data kind, the layout and the number format are all looked up through it. Values go from the
 * model to the cells in put_all, stay in the cells while boxes and bulk buttons are used, and
 * return through store. The message handler answers false once close has unloaded the dialog and
 * true otherwise.
 */
#include "editor/dialogs/instrumental_dialog.h"

#include <optional>
#include <string>
#include <vector>

#include "editor/dialogs/code_cells.h"
#include "editor/dialogs/dialog_help.h"
#include "editor/dialogs/dialog_messages.h"
#include "editor/model/sections/instrumental.h"
#include "engine/model/engine_tables.h"
#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "library/runtime/format.h"

namespace lkrn_vosil {

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;
using kit::Field_Kind;

constexpr const char *Thermal_Format = "(f14.6)";
// Set on opening and read by the helpers below, so one pattern is edited at a time.
int pattern = 0;

int uni() {
    return t::Uni(pattern);
}
bool thermal() {
    return Instrumental_Thermal(pattern);
}
// Showing and storing must use the same format: store compares a typed number with the held one as
// this format shows it, and a mismatch would make an untouched cell look edited.
const char *format() {
    return uni() == 0 ? "(f11.6)" : "(f10.4)";
}

// A heading yields two columns, the value and its refine box, so value k counted from 0 sits in
// column 2k+1 and its box in 2k+2. Wavelength, k = 3, is column 7 with its box in column 8.
std::vector<kit::Grid_Column> columns(std::initializer_list<const char *> headings, int width,
                                      const char *fmt) {
    std::vector<kit::Grid_Column> c;
    for (const char *h : headings) {
        c.push_back({Field_Kind::Real, width, h, fmt});
        c.push_back({Field_Kind::Check_Box, 2, "", ""});
    }
    return c;
}

void register_dialog() {
    kit::Dialog_Resource d;
    d.number = Instrumental_Info_Dialog;
    d.caption = "Intrumental Parameters";
    d.fields = {{Ins_Group, Field_Kind::Label, "2Theta/T.O.F. / Energy"},
                {Ins_Grid, Field_Kind::Grid, ""},
                {Ins_Thermal_Group, Field_Kind::Label, "T.O.F. (TOF vs D_Spacing -> Varnholt)"},
                {Ins_Thermal_Grid, Field_Kind::Grid, ""},
                {Ins_Refine_All, Field_Kind::Push_Button, "Refine All"},
                {Ins_Fix_All, Field_Kind::Push_Button, "Fix All"},
                {1, Field_Kind::Push_Button, "OK"},
                {2, Field_Kind::Push_Button, "Cancel"}};
    // The upper headings here are those for 2-theta data; opening relabels them for the other
    // kinds.
    d.companion.grids = {
        {Ins_Grid,
         1,
         columns({"Zero", "Displacement", "Transparency", "Wavelength"}, 14, "(f11.6)"),
         12,
         {"Coefficients"}},
        {Ins_Thermal_Grid,
         1,
         columns({"Zero-thermal", "Dtt1-thermal", "Dtt2-thermal", "Centre Crossover",
                  "Width Crossover"},
                 14, Thermal_Format),
         12,
         {"Coefficients"}}};
    d.companion.rows = {{{Ins_Group}}, {{Ins_Thermal_Group}}};
    kit::register_dialog(d);
}

void put_all(const char *forced) {
    // A data kind outside 0 to 2 leaves both grids unfilled. The same test in store then reports
    // success without touching the model, so OK still closes the dialog.
    if (uni() < 0 || uni() > 2)
        return;
    Code_Count_Scope counted;
    // Which slots the four upper values occupy depends on the pattern. The same lookup, in the
    // same order, in store is what returns a cell to the slot it came from.
    const auto slots = Instrumental_Upper_Slots(pattern);
    for (int k = 0; k < 4; ++k) {
        // With a null forced, the status comes from the slot's own code.
        const Coded_Slot held = Instrumental_Slot(pattern, slots[static_cast<std::size_t>(k)]);
        Put_Code_Cell(Ins_Grid, 2 * k + 1, 1, *held.value,
                      forced ? std::string(forced) : Code_Status(held.code), format());
    }
    if (thermal())
        for (int k = 0; k < 5; ++k) {
            // The thermal values are slots 4 to 8 in order: k = 2 is slot 6 in column 5.
            const Coded_Slot held = Instrumental_Slot(pattern, 4 + k);
            Put_Code_Cell(Ins_Thermal_Grid, 2 * k + 1, 1, *held.value,
                          forced ? std::string(forced) : Code_Status(held.code), Thermal_Format);
        }
}

// Refine All / Fix All: the readable cells again, the model untouched.
void restatus(const char *status) {
    // The step of 2 passes over the box columns. A cell that does not read as a number is left as
    // it is, to be dealt with when OK is pressed.
    for (int c = 1; c <= 7; c += 2) {
        float v = 0;
        if (Read_Grid_Real(Ins_Grid, c, 1, v))
            Put_Code_Cell(Ins_Grid, c, 1, v, status, format());
    }
    if (thermal())
        for (int c = 1; c <= 9; c += 2) {
            float v = 0;
            if (Read_Grid_Real(Ins_Thermal_Grid, c, 1, v))
                Put_Code_Cell(Ins_Thermal_Grid, c, 1, v, status, Thermal_Format);
        }
}

// Every cell read first: the model changes only when all of them hold numbers.
bool store() {
    if (uni() < 0 || uni() > 2)
        return true;
    // Filled by position, the four upper values and then the five thermal ones, so it ends with 4
    // or 9 entries. An unreadable cell still adds its entry, which keeps the later ones in place.
    std::vector<Coded_Slot> read;
    // A cell showing its value unedited keeps the decimals of the file it does not show.
    auto take = [&read](int grid, int column, int slot) {
        const Coded_Slot held = Instrumental_Slot(pattern, slot);
        const char *shown = grid == Ins_Grid ? format() : Thermal_Format;
        Coded_Slot r{0, std::nullopt, 0.0f};
        if (slot != 0) {
            r = Read_Coded_Cell(grid, column, 1, slot, Pattern_Slot(pattern, slot).code);
        } else {
            // For slot 0 the refine box is not read: the number goes in with a code of 0, and a
            // cell without a number leaves the value empty.
            float v = 0.0f;
            if (Read_Grid_Real(grid, column, 1, v))
                r.value = v;
        }
        // For example, 2.34567 shows as 2.3457 under (f10.4); left alone, it must go back as
        // 2.34567 and not as the rounded number.
        if (r.value && held.value)
            r.value = Unedited_Value(*r.value, *held.value, shown);
        read.push_back(r);
    };
    const auto slots = Instrumental_Upper_Slots(pattern);
    for (int k = 0; k < 4; ++k)
        take(Ins_Grid, 2 * k + 1, slots[static_cast<std::size_t>(k)]);
    if (thermal())
        for (int k = 0; k < 5; ++k)
            take(Ins_Thermal_Grid, 2 * k + 1, 4 + k);
    if (Store_Instrumental_Parameters(pattern, read))
        return true;
    lkrn_gui_messages::Error_Message("Some fields are undefined");
    // The message box came in between, so the dialog is made current again; false then keeps it
    // open for correction.
    w::WDialogSelect(Instrumental_Info_Dialog);
    return false;
}

bool close() {
    w::WMessageEnable(w::FieldChanged, 0);
    w::WDialogUnload(Instrumental_Info_Dialog);
    return false;
}

} // namespace

void Open_Instrumental_Dialog(int p) {
    pattern = p;
    register_dialog();
    w::WDialogLoad(Instrumental_Info_Dialog);
    w::WDialogTitle("Instrumental Parameters Refinement: Pattern " +
                    lkrn_runtime::write_fmt("(i1)", {p}) + " ");
    w::WDialogSize(820, 330);
    auto headings = [](std::initializer_list<const char *> h) {
        int c = 1;
        for (const char *s : h) {
            // An empty heading keeps the label from the registration: energy data passes "" first,
            // so column 1 stays "Zero". The counter still moves on by 2, past the box column.
            if (*s)
                w::WGridLabelColumn(Ins_Grid, c, s);
            c += 2;
        }
    };
    switch (uni()) {
    case 0:
        w::WDialogPutString(Ins_Group, "2_Theta");
        break;
    case 1:
        if (thermal()) {
            w::WDialogPutString(Ins_Group, "T.O.F. (TOF vs D_Spacing -> Varnholt)");
            headings({"Zero-epithermal", "Dtt1-epithermal", "Dtt2 (not used)", "2Theta(º)"});
        } else {
            w::WDialogPutString(Ins_Group, "T.O.F. (TOF vs D_Spacing -> quadratic)");
            headings({"Zero", "Dtt1", "Dtt2", "2Theta(º)"});
        }
        // Column 8 is the box beside the 2Theta value in column 7; read-only, it cannot be ticked
        // by hand.
        w::WGridStateCell(Ins_Grid, 8, 1, w::ReadOnly);
        break;
    case 2:
        w::WDialogPutString(Ins_Group, "Energy");
        headings({"", "Energy Pos.1", "Energy Pos.2", "2Theta(º)"});
        w::WGridStateCell(Ins_Grid, 8, 1, w::ReadOnly);
        break;
    default:
        break;
    }
    // The thermal branch is shown for the epithermal/thermal form only.
    w::WDialogFieldState(Ins_Thermal_Grid, thermal() ? w::Enabled : w::Disabled);
    w::WDialogFieldState(Ins_Thermal_Group, thermal() ? w::Enabled : w::Disabled);
    put_all(nullptr);
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    // Enabled after the cells are filled, so that filling them is not handled as editing.
    w::WMessageEnable(w::FieldChanged, 1);
}

bool Instrumental_Message(int itype, const w::Win_Message &m) {
    if (m.win != Instrumental_Info_Dialog)
        return true;
    w::WDialogSelect(Instrumental_Info_Dialog);
    if (itype == w::FieldChanged) {
        // Equal value1 and value2 mean a change within one field; when they differ, the focus
        // moved from one field to another and no box was changed.
        if (m.value1 == m.value2 && (m.value1 == Ins_Grid || m.value1 == Ins_Thermal_Grid))
            Code_Check_Changed(m, 2, m.value1 == Ins_Thermal_Grid ? Thermal_Format : format());
        return true;
    }
    if (itype != w::PushButton)
        return true;
    switch (m.value1) {
    case Ins_Refine_All:
        restatus("refin");
        return true;
    case Ins_Fix_All:
        restatus("fixed");
        return true;
    case 9:
        Show_Dialog_Help(uni() == 0 ? "dialog_refpatinstrum.htm" : "dialog_refpatinstrum2.htm");
        return true;
    case 1:
        // A refused store returns true, which leaves the dialog open with what was typed. Cancel
        // skips store, so edits and bulk statuses are dropped.
        return store() ? close() : true;
    case 2:
        return close();
    default:
        return true;
    }
}

void Instrumental_Dialog(int p) {
    Open_Instrumental_Dialog(p);
    Run_Dialog_Messages(Instrumental_Message);
}

} // namespace lkrn_vosil
