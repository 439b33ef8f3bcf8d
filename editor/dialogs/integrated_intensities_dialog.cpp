/*
 * Edits the cell, scale factors and extinction parameters of one phase in one pattern. Opening
 * records the phase and pattern, loads the values into three grids and then lets change messages
 * through. Refine All and Fix All rewrite the scale and extinction cells without reaching the
 * model; OK loads the held values again, compares them with the cells and stores the result. The
 * handler answers false once the dialog is unloaded, and true otherwise.
 */
#include "editor/dialogs/integrated_intensities_dialog.h"

#include <array>
#include <string>
#include <vector>

#include "editor/dialogs/code_cells.h"
#include "editor/dialogs/dialog_help.h"
#include "editor/dialogs/dialog_messages.h"
#include "editor/model/sections/integrated_intensities.h"
#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "library/runtime/format.h"

namespace lkrn_vosil {

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;
using kit::Field_Kind;

constexpr int D = Intensities_Info_Dialog;
constexpr const char *Code_Format = "(g10.5)";
constexpr const auto &Scale_Slots = Intensity_Scale_Slots;
constexpr const auto &Extinction_Slots = Intensity_Extinction_Slots;

// Set together on opening; store uses them to load and write back the same phase and pattern.
int phase = 0, pattern = 0;

// Columns 1 to 3 are the cell lengths, with five decimals, and 4 to 6 the angles, with two.
// Opening and store both take the format from here, so an untouched cell is recognised.
const char *cell_format(int column) {
    return column <= 3 ? "(f10.5)" : "(f10.2)";
}

// Numbers the value columns 1 to n and leaves the box columns without a heading: coded(6) gives 12
// columns, with value 6 in column 11 and its box in column 12.
std::vector<kit::Grid_Column> coded(int n) {
    std::vector<kit::Grid_Column> c;
    for (int k = 1; k <= n; ++k) {
        c.push_back({Field_Kind::Real, 10, lkrn_runtime::int_text(k), ""});
        c.push_back({Field_Kind::Check_Box, 2, "", ""});
    }
    return c;
}

void register_dialog() {
    kit::Dialog_Resource d;
    d.number = D;
    d.caption = "Integrate Intensity";
    d.fields = {{1025, Field_Kind::Label, "Cell Parameters"},
                {Int_Cell, Field_Kind::Grid, ""},
                {1015, Field_Kind::Label, "Scale Factors"},
                {Int_Scales, Field_Kind::Grid, ""},
                {1017, Field_Kind::Label, "Extintion Parameters"},
                {Int_Extinction, Field_Kind::Grid, ""},
                {Int_Refine_All, Field_Kind::Push_Button, "Refine All"},
                {Int_Fix_All, Field_Kind::Push_Button, "Fix All"},
                {1, Field_Kind::Push_Button, "OK"},
                {2, Field_Kind::Push_Button, "Cancel"}};
    std::vector<kit::Grid_Column> cell;
    // The cell has no refine boxes, so its values sit in adjacent columns, column c holding
    // element c - 1, unlike the paired columns of the other two grids.
    for (const char *h : {"a", "b", "c", "alpha", "beta", "gamma"})
        cell.push_back({Field_Kind::Real, 10, h, ""});
    d.companion.grids = {{Int_Cell, 1, cell, 12, {"Coefficients"}},
                         {Int_Scales, 1, coded(6), 12, {"Coefficients"}},
                         {Int_Extinction, 1, coded(7), 12, {"Coefficients"}}};
    kit::register_dialog(d);
}

void put_coded(int grid, const std::vector<Coded_Slot> &slots) {
    // Entry k goes to column 2k+1, so the order of the vector decides what stands under which
    // heading; store reads back by the same rule.
    for (std::size_t k = 0; k < slots.size(); ++k)
        Put_Code_Cell(grid, 2 * static_cast<int>(k) + 1, 1, *slots[k].value,
                      Code_Status(slots[k].code), Code_Format);
}

// The array is passed for its length alone: N = 6 visits columns 1 to 11 in steps of 2. A cell
// that does not read as a number is skipped.
template <std::size_t N> void restatus(int grid, const std::array<int, N> &, const char *status) {
    for (int c = 1; c <= 2 * static_cast<int>(N) - 1; c += 2) {
        float v = 0.0f;
        if (Read_Grid_Real(grid, c, 1, v))
            Put_Code_Cell(grid, c, 1, v, status, Code_Format);
    }
}

// Every cell read first: the model changes only when all of them hold numbers.
bool store() {
    // Loaded afresh instead of kept from opening; the held values give the slots and codes for the
    // coded cells and the full-precision numbers for the comparison.
    const Integrated_Intensities held = Load_Integrated_Intensities(phase, pattern);
    Integrated_Intensities typed;
    for (int c = 1; c <= 6; ++c) {
        const auto k = static_cast<std::size_t>(c - 1);
        float v = 0.0f;
        // A cell that cannot be read leaves its element of typed unset. An angle of 90.123 shows
        // as 90.12 and, if untouched, goes back as 90.123.
        if (Read_Grid_Real(Int_Cell, c, 1, v))
            typed.cell[k] = Unedited_Value(v, *held.cell[k], cell_format(c));
    }
    auto take = [](int grid, const std::vector<Coded_Slot> &was, std::vector<Coded_Slot> &into) {
        // Driven by the held list, so the result has the same length and order, with an entry even
        // for an unreadable cell. Under (g10.5) a held 123.456 shows as 123.46, and the comparison
        // restores the lost digit.
        for (std::size_t k = 0; k < was.size(); ++k) {
            Coded_Slot r =
                Read_Coded_Cell(grid, 2 * static_cast<int>(k) + 1, 1, was[k].slot, was[k].code);
            if (r.value)
                r.value = Unedited_Value(*r.value, *was[k].value, Code_Format);
            into.push_back(r);
        }
    };
    take(Int_Scales, held.scales, typed.scales);
    take(Int_Extinction, held.extinction, typed.extinction);
    if (Store_Integrated_Intensities(phase, pattern, typed))
        return true;
    lkrn_gui_messages::Error_Message("Some fields are undefined");
    w::WDialogSelect(D);
    return false;
}

bool close() {
    // Undoes the enabling done at the end of opening, before the dialog goes away.
    w::WMessageEnable(w::FieldChanged, 0);
    w::WDialogUnload(D);
    return false;
}

} // namespace

void Open_Integrated_Intensities_Dialog(int ph, int p) {
    phase = ph;
    pattern = p;
    register_dialog();
    w::WDialogLoad(D);
    w::WDialogTitle(Integrated_Intensities_Title(ph, p));
    const Integrated_Intensities now = Load_Integrated_Intensities(ph, p);
    for (int c = 1; c <= 6; ++c)
        w::WGridPutCellReal(Int_Cell, c, 1, *now.cell[static_cast<std::size_t>(c - 1)],
                            cell_format(c));
    {
        // The inner block ends counted before the dialog is shown; it spans the two coded grids
        // and not the plain cell values above.
        Code_Count_Scope counted;
        put_coded(Int_Scales, now.scales);
        put_coded(Int_Extinction, now.extinction);
    }
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    w::WMessageEnable(w::FieldChanged, 1);
}

bool Integrated_Intensities_Message(int itype, const w::Win_Message &m) {
    if (m.win != D)
        return true;
    w::WDialogSelect(D);
    if (itype == w::FieldChanged) {
        // The cell grid is left out because it has no boxes to react to.
        if (m.value1 == m.value2 && (m.value1 == Int_Scales || m.value1 == Int_Extinction))
            Code_Check_Changed(m, 2, Code_Format);
        return true;
    }
    if (itype != w::PushButton)
        return true;
    switch (m.value1) {
    case Int_Refine_All:
    case Int_Fix_All: {
        const char *status = m.value1 == Int_Refine_All ? "refin" : "fixed";
        // Both grids take the status; the cell grid has none to take.
        restatus(Int_Scales, Scale_Slots, status);
        restatus(Int_Extinction, Extinction_Slots, status);
        return true;
    }
    case 9:
        Show_Dialog_Help("dialog_refphapatintensities.htm");
        return true;
    case 1:
        // Only a successful store closes the dialog here; after a refusal it stays open with the
        // typed values.
        return store() ? close() : true;
    case 2:
        return close();
    default:
        return true;
    }
}

void Integrated_Intensities_Dialog(int ph, int p) {
    Open_Integrated_Intensities_Dialog(ph, p);
    Run_Dialog_Messages(Integrated_Intensities_Message);
}

} // namespace lkrn_vosil
