/*
 * Shows the coefficients of one pattern's background function as pairs of value and refine box,
 * and writes them back on OK. Opening notes the pattern, builds the layout its signed Nba calls
 * for, fills the grids and shows the window; the message function then answers events until it
 * returns false. Filling and storing walk the same grids and slots in the same order, so a cell
 * stands for the same coefficient both ways. On OK the values go to the model in a single call.
 */
#include "editor/dialogs/background_definition_dialog.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "editor/dialogs/background_dialog.h"
#include "editor/dialogs/code_cells.h"
#include "editor/dialogs/dialog_help.h"
#include "editor/dialogs/dialog_messages.h"
#include "editor/model/sections/background.h"
#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "library/runtime/format.h"

namespace lkrn_vosil {

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;
using kit::Field_Kind;

// Holds the Chebyshev grid too, which is registered only for Nba -5, so each loop over this list
// has to ask has_grid first.
constexpr std::array<int, 4> Grids = {Bgd_Polynomial, Bgd_Debye_Low, Bgd_Debye_High,
                                      Bgd_Chebyshev_Last};

// Set on opening and read by put_all and store, since a message carries no pattern number; one
// pattern can be edited at a time.
int pattern = 0;

// The coefficients grid shows, for Nba.
Slot_Run slots_of(int nba, int grid) {
    // A run gives the first slot and the number of slots behind a grid. A count of 0 means the
    // current Nba has no use for the grid: the loops then skip its cells and the opening disables
    // it.
    const Background_Coefficient_Slots s = Background_Coefficients_For(nba);
    switch (grid) {
    case Bgd_Polynomial:
        return s.polynomial;
    case Bgd_Debye_Low:
        return s.twelve_low;
    case Bgd_Debye_High:
        return s.twelve_high;
    default:
        return s.last_six;
    }
}

// The first argument after the letter sets where the labels start: "d" with 6 labels the six
// values d_6 to d_11. The row text applies to grids other than Bgd_Polynomial, whose label is
// fixed.
kit::Grid_Resource coefficient_grid(int field, const char *letter, int first,
                                    const char *row = "Coefficents") {
    kit::Grid_Resource g{field, 1, {}, 12, {field == Bgd_Polynomial ? "Coefficients" : row}};
    // Each pass adds a value column and its box, so in 1-based columns coefficient k sits at 2k -
    // 1 and its box at 2k. put_all and store count on this layout.
    for (int k = 0; k < 6; ++k) {
        g.columns.push_back({Field_Kind::Real, 12,
                             std::string(letter) + "_" + lkrn_runtime::int_text(first + k),
                             "(g12.5)"});
        g.columns.push_back({Field_Kind::Check_Box, 2, "", ""});
    }
    return g;
}

// Both layouts share one dialog number, so the resource is registered again at each opening,
// before the load, to match the Nba of the pattern at hand.
void register_dialog(bool chebyshev) {
    kit::Dialog_Resource d;
    d.number = Background_Definition_Info_Dialog;
    d.caption = "Background Definition Parameters";
    d.fields = {{Bgd_Polynomial_Group, Field_Kind::Label,
                 chebyshev ? "Chebyshev Polynomials" : "Background Polynomial"},
                {Bgd_Polynomial, Field_Kind::Grid, ""},
                {Bgd_Debye_Group, Field_Kind::Label, chebyshev ? " " : "Debye Polynomial"},
                {Bgd_Debye_Low, Field_Kind::Grid, ""},
                {Bgd_Debye_High, Field_Kind::Grid, ""}};
    if (chebyshev) {
        // The series' own names, B_0 to B_23, in four rows of six.
        d.fields.push_back({Bgd_Chebyshev_Last, Field_Kind::Grid, ""});
        d.companion.grids = {coefficient_grid(Bgd_Polynomial, "B", 0),
                             coefficient_grid(Bgd_Debye_Low, "B", 6, "Coefficients"),
                             coefficient_grid(Bgd_Debye_High, "B", 12, "Coefficients"),
                             coefficient_grid(Bgd_Chebyshev_Last, "B", 18, "Coefficients")};
    } else {
        d.companion.grids = {coefficient_grid(Bgd_Polynomial, "a", 0),
                             coefficient_grid(Bgd_Debye_Low, "d", 0),
                             coefficient_grid(Bgd_Debye_High, "d", 6)};
    }
    // The buttons are added last so that they follow the optional fourth grid in the field list.
    d.fields.insert(d.fields.end(), {{Bgd_Refine_All, Field_Kind::Push_Button, "Refine All"},
                                     {Bgd_Fix_All, Field_Kind::Push_Button, "Fix All"},
                                     {1, Field_Kind::Push_Button, "OK"},
                                     {2, Field_Kind::Push_Button, "Cancel"},
                                     {9, Field_Kind::Push_Button, "Help"}});
    d.companion.rows = {{{Bgd_Polynomial_Group}}, {{Bgd_Debye_Group}}};
    kit::register_dialog(d);
}

// Whether the dialog as loaded has grid g (the Chebyshev grid only for Nba -5).
bool has_grid(int nba, int g) {
    return g != Bgd_Chebyshev_Last || nba == -5;
}

// The default also serves Nba -1 and any value with no case of its own. The caller appends the
// pattern number.
const char *title_for(int nba) {
    switch (nba) {
    case 0:
        return "6 Coefficients Polynomial Background: ";
    case 1:
        return "Background read from file and transformed by 4 coefficients expression: ";
    case -3:
        return "12 Coefficients Polynomial Background: ";
    case -4:
        return "12 Coefficients Fourier-Cosine series background: ";
    case -5:
        return "24 Coefficients Chebyshev polynomials background: ";
    default:
        return "Debye-like (12 Coeff.) + Polynomial Function: ";
    }
}

// With nullptr each box follows the slot's own code; with "refin" or "fixed" that one status is
// shown for all coefficients.
void put_all(const char *forced) {
    const int nba = Signed_Nba(pattern);
    Code_Count_Scope counted;
    for (int g : Grids) {
        if (!has_grid(nba, g))
            continue;
        const auto s = slots_of(nba, g);
        for (int k = 1; k <= s.count; ++k) {
            // Cell k = 2 of a run starting at slot 7 is slot 8: its value goes to column 3 and its
            // box is column 4.
            const int slot = s.first + k - 1;
            const Coded_Slot held = Pattern_Slot(pattern, slot);
            Put_Code_Cell(g, 2 * k - 1, 1, *held.value,
                          forced ? std::string(forced) : Code_Status(held.code), "(g12.5)");
        }
    }
}

// Every cell read first: the model changes only when all of them hold numbers.
bool store() {
    // The Nba is asked for again rather than remembered, so the slots are worked out just as
    // put_all does.
    const int nba = Signed_Nba(pattern);
    std::vector<Coded_Slot> read;
    for (int g : Grids) {
        if (!has_grid(nba, g))
            continue;
        const auto s = slots_of(nba, g);
        for (int k = 1; k <= s.count; ++k) {
            const int slot = s.first + k - 1;
            const Coded_Slot held = Pattern_Slot(pattern, slot);
            Coded_Slot r = Read_Coded_Cell(g, 2 * k - 1, 1, slot, held.code);
            // A cell still showing the coefficient in five figures keeps its digits (the file
            // holds four decimals: 1234.5678, not the 1234.6 shown).
            if (r.value && held.value)
                r.value = Unedited_Value(*r.value, *held.value, "(g12.5)");
            // A cell without a number is still added, with no value; the refusal is left to
            // Store_Pattern_Slots, which sees the whole list at once.
            read.push_back(r);
        }
    }
    if (Store_Pattern_Slots(pattern, read))
        return true;
    lkrn_gui_messages::Error_Message("Some fields are undefined");
    // Field calls act on the current dialog, so it is selected again after the message box.
    w::WDialogSelect(Background_Definition_Info_Dialog);
    return false;
}

// Change reports are turned off before the unload. The result is false so that the message
// function can return it directly to end the loop.
bool close() {
    w::WMessageEnable(w::FieldChanged, 0);
    w::WDialogUnload(Background_Definition_Info_Dialog);
    return false;
}

} // namespace

// The pattern number must be set before put_all runs, and the resource registered before the load.
void Open_Background_Definition_Dialog(int p) {
    pattern = p;
    const int nba = Signed_Nba(p);
    register_dialog(nba == -5);
    w::WDialogLoad(Background_Definition_Info_Dialog);
    w::WDialogTitle(std::string(title_for(nba)) + "Pattern " +
                    lkrn_runtime::write_fmt("(i1)", {p}));
    // A grid without slots stays in the window but is disabled; one that was not registered must
    // not be addressed.
    for (int g : Grids)
        if (has_grid(nba, g))
            w::WDialogFieldState(g, slots_of(nba, g).count > 0 ? w::Enabled : w::Disabled);
    // Nba 1 has four coefficients in a grid made for six. Pairs 5 and 6 fill columns 9 to 12 (2 *
    // 5 - 1 to 2 * 6), which are closed to editing.
    if (nba == 1)
        for (int c = 9; c <= 12; ++c)
            w::WGridState(Bgd_Polynomial, c, w::ReadOnly);
    // The registered captions suit the Debye and Chebyshev kinds. The others blank the caption of
    // the group they leave unused, and -3 and -4 name the lower group as the polynomial.
    if (nba == 0)
        w::WDialogPutString(Bgd_Debye_Group, " ");
    else if (nba == 1)
        w::WDialogPutString(Bgd_Polynomial_Group, " ");
    else if (nba == -3 || nba == -4) {
        w::WDialogPutString(Bgd_Debye_Group, "Background Polynomial");
        w::WDialogPutString(Bgd_Polynomial_Group, " ");
    }
    put_all(nullptr);
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    w::WMessageEnable(w::FieldChanged, 1);
}

// True keeps the loop running, also for messages of other windows; only close() gives false.
bool Background_Definition_Message(int itype, const w::Win_Message &m) {
    if (m.win != Background_Definition_Info_Dialog)
        return true;
    w::WDialogSelect(Background_Definition_Info_Dialog);
    if (itype == w::FieldChanged) {
        // Equal field numbers mean a change inside one field, not a move between two. The 2 is the
        // first box column of these grids.
        if (m.value1 == m.value2 && std::find(Grids.begin(), Grids.end(), m.value1) != Grids.end())
            Code_Check_Changed(m, 2, "(g12.5)");
        return true;
    }
    if (itype != w::PushButton)
        return true;
    switch (m.value1) {
    case Bgd_Refine_All:
        put_all("refin");
        return true;
    case Bgd_Fix_All:
        put_all("fixed");
        return true;
    case 9:
        Show_Dialog_Help("dialog_refpatbackground.htm");
        return true;
    case 1:
        // A refused store keeps the dialog open with the typed cells still in it.
        return store() ? close() : true;
    case 2:
        return close();
    default:
        return true;
    }
}

void Background_Definition_Dialog(int p) {
    Open_Background_Definition_Dialog(p);
    Run_Dialog_Messages(Background_Definition_Message);
}

} // namespace lkrn_vosil
