/*
 * Runs the general information dialog and the simulated annealing options dialog that opens from
 * it. Both are registered when the general dialog opens; each is filled from the model, and its
 * message handler keeps the dialog going until it returns false. Edits stay in the fields until
 * OK, when they are read back and stored; Cancel unloads the dialog without storing. The annealing
 * dialog runs its own message loop inside the general dialog's handler, so the general dialog has
 * to be selected again afterwards.
 */
#include "editor/shell/general_dialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "editor/dialogs/code_cells.h"
#include "editor/dialogs/dialog_messages.h"
#include "editor/model/sections/general.h"
#include "editor/shell/vosil_main.h"
#include "engine/model/restraint_tables.h"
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

// One model value, accept, is shown under either of these labels, since its meaning depends on the
// algorithm chosen.
constexpr const char *Percentage = "Percentage of accepted configurations for convergence:";
constexpr const char *Lowest_Step = "Lowest admissible average step for convergence:";

// Describes both dialogs to the kit. Fields the code reads or writes have their own ids, labels it
// never addresses share 0, and the buttons 1 and 2 are the OK and Cancel that both message
// handlers switch on.
void register_dialogs() {
    kit::Dialog_Resource g;
    g.number = General_Info_Dialog;
    g.caption = "General Information";
    g.fields = {
        {1017, Field_Kind::Label, "Title"},
        {Gen_Title, Field_Kind::String, ""},
        {1079, Field_Kind::Label, "Calculations"},
        {Gen_Powder, Field_Kind::Radio, "Refinement/Calculation of a Powder Diffraction Profile"},
        {Gen_Single, Field_Kind::Radio,
         "Refinement on Single Crystal Data / Integrated Intensity Data"},
        {Gen_Annealing, Field_Kind::Radio,
         "Simulated Annealing Optimization (Integrated Intensities)"},
        {Gen_Options, Field_Kind::Push_Button, "S.A. Options"},
        {Gen_Optimize, Field_Kind::Check_Box,
         "Optimize calculations according to the particular options used in this Job"},
        {1, Field_Kind::Push_Button, "OK"},
        {2, Field_Kind::Push_Button, "Cancel"}};
    g.companion.lengths = {{Gen_Title, 80}};
    kit::register_dialog(g);

    kit::Dialog_Resource a;
    a.number = Annealing_Dialog_Number;
    a.caption = "Simulated Annealing Options";
    a.fields = {
        {1050, Field_Kind::Label, "General Conditions for Simulated Annealing"},
        {0, Field_Kind::Label, "Algorithm:"},
        {Sa_Algorithm, Field_Kind::Combo, ""},
        {0, Field_Kind::Label, "Initial Configuration:"},
        {Sa_Initial, Field_Kind::Combo, ""},
        {0, Field_Kind::Label, "Starting Temperature:"},
        {Sa_T_Ini, Field_Kind::Real, ""},
        {0, Field_Kind::Label, "Cooling rate:"},
        {Sa_Anneal, Field_Kind::Real, ""},
        {0, Field_Kind::Label, "Max. number of tested Temperatures:"},
        {Sa_Num_Temps, Field_Kind::Integer, ""},
        {Sa_Accept_Label, Field_Kind::Label, Percentage},
        {Sa_Accept, Field_Kind::Real, ""},
        {0, Field_Kind::Label,
         "Number of Montecarlo cycles per Temperature: (>10-20 times the number of free "
         "parameters)"},
        {Sa_Ncyclm, Field_Kind::Integer, ""},
        {0, Field_Kind::Label, "Number of Montecarlo cycles excluded from average calculations:"},
        {Sa_Numthcyc, Field_Kind::Integer, ""},
        {0, Field_Kind::Label, "Number of select best solutions (lower R-factor):"},
        {Sa_Nsolu, Field_Kind::Integer, ""},
        {0, Field_Kind::Label, "Number of reflections to be used in the current run:"},
        {Sa_Num_Ref, Field_Kind::Integer, ""},
        {0, Field_Kind::Label, "Seed for Random number Generator (Optional):"},
        {Sa_Seed, Field_Kind::Integer, ""},
        {Sa_Scalef, Field_Kind::Check_Box, "Scale factor calculated automatically"},
        {Sa_Swap, Field_Kind::Check_Box, "Allow interchange of atoms in S.A. Algorithm each"},
        {Sa_Swap_Cycles, Field_Kind::Integer, ""},
        {0, Field_Kind::Label, "Montecarlo cycles"},
        {1015, Field_Kind::Label,
         "Magnetic Structures (Useful only when basis functions of Irreducible representations "
         "are used)"},
        {0, Field_Kind::Label,
         "Number of coefficients to be switched between real or pure imaginary:"},
        {Sa_Switch_Count, Field_Kind::Spin, ""},
        {Sa_Switch_Grid, Field_Kind::Grid, ""},
        {1, Field_Kind::Push_Button, "OK"},
        {2, Field_Kind::Push_Button, "Cancel"}};
    // The order of these entries matters: the handlers work with an entry's position, counted from
    // 1, and translate it to the model's nalgor and init_conf. Moving an entry means changing both
    // translations, in Open_Annealing_Dialog and store_annealing.
    a.companion.menus = {
        {Sa_Algorithm,
         {"Conventional Algorithm with Fixed Steps",
          "Corana Algorithm using the whole interval as initial step (Adaptative Steps)",
          "Corana Algorithm using the interval given by the user as initial step (Adaptative "
          "Steps)"}},
        {Sa_Initial, {"Initial configuration is given by user", "Random configuration"}}};
    // The model keeps as many switch flags as the control file can hold.
    a.companion.ranges = {
        {Sa_Num_Temps, 0, 10000},   {Sa_Ncyclm, 0, 10000},
        {Sa_Numthcyc, 0, 1000},     {Sa_Nsolu, 1, 1000},
        {Sa_Num_Ref, 0, 10000},     {Sa_Seed, 0, 1000000},
        {Sa_Swap_Cycles, 0, 10000}, {Sa_Switch_Count, 0, t::Max_Switch_Coefficients}};
    // store_annealing passes the same (f8.3) to Unedited_Value to tell whether a field was edited,
    // so a format changed here has to be changed there too.
    a.companion.formats = {{Sa_T_Ini, "(f8.3)"}, {Sa_Anneal, "(f8.3)"}, {Sa_Accept, "(f8.3)"}};
    // The grid is registered at its largest size; switch_rows then sets the number of rows to the
    // count in use.
    a.companion.grids = {
        {Sa_Switch_Grid, t::Max_Switch_Coefficients, {{Field_Kind::Check_Box, 4, "", ""}}, 16, {}}};
    kit::register_dialog(a);
}

void set_state(int field, bool on) {
    w::WDialogFieldState(field, on ? w::Enabled : w::Disabled);
}

// Gives the id of the chosen button, not its position, which is why callers compare it with
// Gen_Single and Gen_Annealing. Asking through Gen_Powder covers the whole group.
int selected_calculation() {
    int which = 0;
    w::WDialogGetRadioButton(Gen_Powder, which);
    return which;
}

// Takes the menu position, not nalgor: only position 1, the fixed-step algorithm, uses the
// percentage.
void accept_label(int algorithm) {
    w::WDialogPutString(Sa_Accept_Label, algorithm == 1 ? Percentage : Lowest_Step);
}

// Fits the switch grid to n rows and ticks them. A count of 0 only disables the grid and leaves
// its rows alone. n indexes the stored flags directly, so it must not exceed their number.
void switch_rows(int n) {
    // The ticks come from the stored options, so a row brought in by a higher count starts with
    // the flag the model holds for it.
    const auto switches = Load_Annealing().switches;
    set_state(Sa_Switch_Grid, n != 0);
    if (n == 0)
        return;
    w::WGridRows(Sa_Switch_Grid, n);
    for (int r = 1; r <= n; ++r) {
        w::WGridLabelRow(Sa_Switch_Grid, r, "Coefficient #" + lkrn_runtime::int_text(r));
        w::WGridPutCellCheckBox(Sa_Switch_Grid, 1, r,
                                switches[static_cast<std::size_t>(r - 1)] != 0);
    }
}

// Reads the annealing dialog's fields into the model. It needs that dialog selected and still
// loaded, so Annealing_Message calls it before unloading.
void store_annealing() {
    // Starting from the stored options keeps whatever the dialog does not set, such as the switch
    // flags beyond the count in use.
    Annealing_Options a = Load_Annealing();
    const int algorithm = [] {
        int k = 0;
        w::WDialogGetMenu(Sa_Algorithm, k);
        return k;
    }();
    // The inverse of the mapping in Open_Annealing_Dialog: menu 1 gives nalgor 2, menu 2 gives 0
    // and menu 3 gives 1.
    a.nalgor = algorithm == 1 ? 2 : algorithm == 3 ? 1 : 0;
    int initial = 0;
    w::WDialogGetMenu(Sa_Initial, initial);
    a.init_conf = initial == 1 ? 1 : 0;
    int swap = 0;
    w::WDialogGetCheckBox(Sa_Swap, swap);
    // iswap holds both the switch and its number of cycles, with 0 meaning off. An unticked box
    // therefore stores 0 even if the disabled cycles field still shows a number.
    a.iswap = 0;
    if (swap)
        w::WDialogGetInteger(Sa_Swap_Cycles, a.iswap);
    w::WDialogGetInteger(Sa_Num_Ref, a.num_ref);
    w::WDialogGetCheckBox(Sa_Scalef, a.nscalef);
    w::WDialogGetInteger(Sa_Nsolu, a.nsolu);
    // The fields show three decimals of values the file holds with more (an Accept of 0.0001
    // showed 0.000): a value left as shown keeps its digits.
    const Annealing_Options held = a;
    // The copy in held has to be taken before this read overwrites a. A t_ini of 5.12345 is shown
    // as 5.123, and if the field still reads so, the longer value goes back into the model.
    w::WDialogGetReal(Sa_T_Ini, a.t_ini);
    a.t_ini = Unedited_Value(a.t_ini, held.t_ini, "(f8.3)");
    w::WDialogGetReal(Sa_Anneal, a.anneal);
    a.anneal = Unedited_Value(a.anneal, held.anneal, "(f8.3)");
    w::WDialogGetInteger(Sa_Num_Temps, a.num_temps);
    w::WDialogGetInteger(Sa_Ncyclm, a.ncyclm);
    w::WDialogGetReal(Sa_Accept, a.accept);
    a.accept = Unedited_Value(a.accept, held.accept, "(f8.3)");
    w::WDialogGetInteger(Sa_Numthcyc, a.numthcyc);
    // Cleared first, so that the old seed cannot remain if the read delivers no number.
    a.seed = 0;
    w::WDialogGetInteger(Sa_Seed, a.seed);
    a.switch_count = 0;
    w::WDialogGetInteger(Sa_Switch_Count, a.switch_count);
    // The clamp keeps the row index inside the switches array whatever number was typed.
    const int n = std::clamp(a.switch_count, 0, t::Max_Switch_Coefficients);
    for (int r = 1; r <= n; ++r) {
        int &on = a.switches[static_cast<std::size_t>(r - 1)];
        // Each flag is cleared before its cell is read, so the stored tick is not carried over in
        // its place.
        on = 0;
        w::WGridGetCellCheckBox(Sa_Switch_Grid, 1, r, on);
    }
    Store_Annealing(a);
    w::WInfoError();
}

} // namespace

// Registers both dialogs and fills the general one from the model. The annealing dialog relies on
// this having run, because its resource is registered nowhere else in this code.
void Open_General_Dialog() {
    register_dialogs();
    w::WDialogLoad(General_Info_Dialog);
    // Disabled until the calculation is known to be annealing; from then on General_Message
    // switches it with the radio buttons.
    set_state(Gen_Options, false);
    const General_Section now = Load_General();
    w::WDialogPutString(Gen_Title, now.title);
    // Powder is the starting choice, and it stays for a cry of 0 or any value not handled below.
    w::WDialogPutRadioButton(Gen_Powder);
    if (now.cry == 1) {
        w::WDialogPutRadioButton(Gen_Single);
    } else if (now.cry == 3) {
        w::WDialogPutRadioButton(Gen_Annealing);
        set_state(Gen_Options, true);
    } else if (now.cry == 2) {
        // No button stands for cry 2, so powder stays selected, and pressing OK then stores cry 0.
        lkrn_gui_messages::Info_Message("Option not available in Vosil");
        // The message box is a window of its own, so the dialog is selected again before the next
        // field is written.
        w::WDialogSelect(General_Info_Dialog);
    }
    w::WDialogPutCheckBox(Gen_Optimize, now.opt ? 1 : 0);
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    // Turned on once the fields have been filled, and turned off again when the dialog closes. The
    // annealing dialog does not turn it on itself and depends on this call for its own field
    // changes.
    w::WMessageEnable(w::FieldChanged, 1);
}

// Returns false only when it has unloaded the dialog. Messages of other windows are ignored with
// true, so they do not end the loop.
bool General_Message(int itype, const w::Win_Message &m) {
    if (m.win != General_Info_Dialog)
        return true;
    w::WDialogSelect(General_Info_Dialog);
    if (itype == w::FieldChanged) {
        // Rechecked on a change of any field, which spares finding out which radio button was
        // released and which was pressed.
        set_state(Gen_Options, selected_calculation() == Gen_Annealing);
        return true;
    }
    if (itype != w::PushButton)
        return true;
    switch (m.value1) {
    case Gen_Options:
        // Does not return until the annealing dialog is closed. Its OK stores the options at once,
        // so cancelling the general dialog afterwards does not take them back.
        Annealing_Dialog();
        w::WDialogSelect(General_Info_Dialog);
        return true;
    case 9:
        Show_Help_Page("dialog_general.htm");
        return true;
    // OK reads and stores the fields while the dialog is still loaded, then falls through to share
    // the closing steps with Cancel.
    case 1: {
        // Built from defaults, not from Load_General: a member added to General_Section has to be
        // read here as well, or Store_General receives its default.
        General_Section typed;
        w::WDialogGetString(Gen_Title, typed.title);
        const int which = selected_calculation();
        // The stored codes are not consecutive: powder is 0, single crystal 1 and annealing 3.
        typed.cry = which == Gen_Single ? 1 : which == Gen_Annealing ? 3 : 0;
        int opt = 0;
        w::WDialogGetCheckBox(Gen_Optimize, opt);
        typed.opt = opt != 0;
        Store_General(typed);
        [[fallthrough]];
    }
    case 2:
        w::WMessageEnable(w::FieldChanged, 0);
        w::WDialogUnload(General_Info_Dialog);
        return false;
    default:
        return true;
    }
}

void General_Dialog_Loop() {
    Open_General_Dialog();
    Run_Dialog_Messages(General_Message);
}

// Fills the annealing dialog from the model. Dependent fields start disabled and are enabled only
// when the value that governs them is not 0.
void Open_Annealing_Dialog() {
    const Annealing_Options a = Load_Annealing();
    w::WDialogLoad(Annealing_Dialog_Number);
    w::WDialogColour(Sa_Switch_Count, 0, kit::rgb(255, 255, 0));
    set_state(Sa_Swap_Cycles, false);
    set_state(Sa_Switch_Grid, false);
    // Turns nalgor into a menu position: 0 selects entry 2, 1 selects entry 3, and any other value
    // selects entry 1, the fixed steps.
    const int algorithm = a.nalgor == 0 ? 2 : a.nalgor == 1 ? 3 : 1;
    w::WDialogPutOption(Sa_Algorithm, algorithm);
    // The label is registered with the percentage text, so only the two Corana algorithms need to
    // replace it.
    if (a.nalgor == 0 || a.nalgor == 1)
        w::WDialogPutString(Sa_Accept_Label, Lowest_Step);
    // Entry 1 is the user's configuration, stored as 1; any other stored value shows as random and
    // is stored back as 0.
    w::WDialogPutOption(Sa_Initial, a.init_conf == 1 ? 1 : 2);
    if (a.iswap != 0) {
        w::WDialogPutCheckBox(Sa_Swap, 1);
        set_state(Sa_Swap_Cycles, true);
        w::WDialogPutInteger(Sa_Swap_Cycles, a.iswap);
    }
    w::WDialogPutInteger(Sa_Nsolu, a.nsolu);
    w::WDialogPutInteger(Sa_Num_Ref, a.num_ref);
    w::WDialogPutCheckBox(Sa_Scalef, a.nscalef != 0 ? 1 : 0);
    w::WDialogPutReal(Sa_T_Ini, a.t_ini);
    w::WDialogPutReal(Sa_Anneal, a.anneal);
    w::WDialogPutInteger(Sa_Num_Temps, a.num_temps);
    w::WDialogPutInteger(Sa_Ncyclm, a.ncyclm);
    w::WDialogPutReal(Sa_Accept, a.accept);
    w::WDialogPutInteger(Sa_Numthcyc, a.numthcyc);
    w::WDialogPutInteger(Sa_Seed, a.seed);
    // With a count of 0 the field is left unset and the grid keeps the disabled state given above.
    if (a.switch_count != 0) {
        w::WDialogPutInteger(Sa_Switch_Count, a.switch_count);
        switch_rows(a.switch_count);
    }
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
}

// Follows the same contract as General_Message: true keeps the loop going, false means the dialog
// is gone.
bool Annealing_Message(int itype, const w::Win_Message &m) {
    if (m.win != Annealing_Dialog_Number)
        return true;
    w::WDialogSelect(Annealing_Dialog_Number);
    if (itype == w::FieldChanged) {
        // Either value of the message may name one of the governing fields, so both are tested.
        // Each branch reads the field's present state, so handling the same field twice gives the
        // same result.
        for (int id : {m.value1, m.value2}) {
            if (id == Sa_Swap) {
                int on = 0;
                w::WDialogGetCheckBox(Sa_Swap, on);
                set_state(Sa_Swap_Cycles, on != 0);
            } else if (id == Sa_Algorithm) {
                int a = 0;
                w::WDialogGetMenu(Sa_Algorithm, a);
                accept_label(a);
            } else if (id == Sa_Switch_Count) {
                int n = 0;
                w::WDialogGetInteger(Sa_Switch_Count, n);
                // Limits a typed count to the flags the model has before rows are made for it.
                switch_rows(std::clamp(n, 0, t::Max_Switch_Coefficients));
            }
        }
        return true;
    }
    if (itype != w::PushButton)
        return true;
    switch (m.value1) {
    case 9:
        Show_Help_Page("dialog_simann.htm");
        return true;
    // The fields must be read before the fall-through unloads the dialog that holds them.
    case 1:
        store_annealing();
        [[fallthrough]];
    case 2:
        w::WDialogUnload(Annealing_Dialog_Number);
        return false;
    default:
        return true;
    }
}

// Runs a message loop nested in the one of the general dialog, whose window stays loaded
// meanwhile; that is why General_Message ignores messages of other windows.
void Annealing_Dialog() {
    Open_Annealing_Dialog();
    Run_Dialog_Messages(Annealing_Message);
}

} // namespace lkrn_vosil
