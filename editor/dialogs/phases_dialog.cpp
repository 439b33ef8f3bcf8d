/*
 * Runs the dialog that lists the phases and edits name, kind and weight coefficient, with buttons
 * to the contribution and symmetry dialogs. The phase on screen is copied from the model by
 * show_phase and written back by store_phase, which navigation, Add and OK call before they go on.
 * A file-level number says which phase is shown. Field-change messages are switched on while the
 * dialog is open, because the coefficient field follows its two radio buttons. Cancel skips the
 * last write but keeps earlier additions, deletions and stored edits.
 */
#include "editor/dialogs/phases_dialog.h"

#include <algorithm>
#include <string>

#include "editor/dialogs/code_cells.h"
#include "editor/dialogs/contribution_dialog.h"
#include "editor/dialogs/dialog_help.h"
#include "editor/dialogs/dialog_messages.h"
#include "editor/dialogs/navigation.h"
#include "editor/dialogs/symmetry_dialog.h"
#include "editor/model/sections/phases.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "gui-kit/dialog_resources.h"
#include "gui-kit/kit_app.h"
#include "library/runtime/format.h"

namespace lkrn_vosil {

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;
using kit::Field_Kind;

constexpr int Caption_Ids[] = {1026, 1058, 1014, 1056, 1021, 1057};
constexpr int Phase_Controls[] = {Ph_Contribution, Ph_Symmetry, Ph_Name, Ph_Kind};

// Phase shown, counted from 1; 0 stands for an empty list or a closed dialog, and the code below
// tests for it before it indexes the phase tables.
int current = 0;

void register_dialog() {
    kit::Dialog_Resource d;
    d.number = Phases_Info_Dialog;
    d.caption = "Phases Information";
    d.fields = {
        {1050, Field_Kind::Label, "General Information on Phases"},
        {1298, Field_Kind::Label, "Name of Phase :"},
        {Ph_Name, Field_Kind::String, ""},
        {1013, Field_Kind::Label, "Calculation:"},
        {Ph_Kind, Field_Kind::Combo, ""},
        {1010, Field_Kind::Label, "Coefficient to calculate the weight percentage of the Phase:"},
        {Ph_Atz, Field_Kind::Real, "0.0000"},
        {Ph_Atz_Auto, Field_Kind::Radio, "Calculated automatically"},
        {Ph_Atz_User, Field_Kind::Radio, "Provided by user"},
        {Ph_Contribution, Field_Kind::Push_Button, "Contribution to Patterns"},
        {1011, Field_Kind::Label,
         "Contribution to patterns, preferred orientation direction, reflection list, ..."},
        {Ph_Symmetry, Field_Kind::Push_Button, "Symmetry"},
        {1012, Field_Kind::Label,
         "Space Group symbol/number, symmetry operators, basis functions, etc"},
        {Ph_First, Field_Kind::Push_Button, "First Phase"},
        {Ph_Previous, Field_Kind::Push_Button, "Previous Phase"},
        {Ph_Add, Field_Kind::Push_Button, "Add Phase"},
        {Ph_Delete, Field_Kind::Push_Button, "Delete Phase"},
        {Ph_Next, Field_Kind::Push_Button, "Next Phase"},
        {Ph_Last, Field_Kind::Push_Button, "Last Phase"},
        {1026, Field_Kind::Label, "Initial"},
        {1058, Field_Kind::Label, "Previous"},
        {1014, Field_Kind::Label, "Add"},
        {1056, Field_Kind::Label, "Del"},
        {1021, Field_Kind::Label, "Next"},
        {1057, Field_Kind::Label, "Last"},
        {1, Field_Kind::Push_Button, "OK"},
        {2, Field_Kind::Push_Button, "Cancel"}};
    d.companion.menus = {
        {Ph_Kind,
         {"Structural Model (Rietveld Method)", "Magnetic Phase (Rietveld Method)",
          "Magnetic Phase with magnetic moments in spherical mode (Rietveld Method)",
          "Profile Matching with constant scale factor",
          "Profile Matching with constant scale factor using CODFILn.HKL external file",
          "Profile Matching with constant relative intensities",
          "Profile Matching with constant relative intensities using CODFILn.HKL external file",
          "Intensities of nuclear reflections are calculated using Rigid Body",
          "Intensities of magnetic reflections are calculated using conical magnetic "
          "structures in real space",
          "Nuclear and Magnetic phase", "Nuclear and Magnetic phase using spherical components",
          "Commensurate modulated crystal structure",
          "Commensurate modulated structure with spherical components for magnetic "
          "contribution"}}};
    // Ticks the automatic choice at first; show_atz sets the radio pair again as soon as the
    // dialog is filled.
    d.companion.checks = {{Ph_Atz_Auto, 1}};
    d.companion.lengths = {{Ph_Name, 164}};
    d.companion.formats = {{Ph_Atz, "(f8.2)"}};
    d.companion.rows = {{{Ph_Atz_Auto, Ph_Atz_User}},
                        {{Ph_Contribution, 1011}},
                        {{Ph_Symmetry, 1012}},
                        {{Ph_First, Ph_Previous, Ph_Add, Ph_Delete, Ph_Next, Ph_Last}},
                        {{1026, 1058, 1014, 1056, 1021, 1057}}};
    kit::register_dialog(d);
}

void set_state(int field, bool on) {
    w::WDialogFieldState(field, on ? w::Enabled : w::Disabled);
}

void show_buttons() {
    const Navigation_Buttons b = Navigation_Button_States(current, t::Nph);
    set_state(Ph_First, b.first);
    set_state(Ph_Previous, b.previous);
    set_state(Ph_Delete, b.remove);
    set_state(Ph_Next, b.next);
    set_state(Ph_Last, b.last);
}

void phase_controls(bool on) {
    for (int id : Phase_Controls)
        set_state(id, on);
    // Has to follow the loop, which would otherwise enable the contribution button although there
    // is no pattern to contribute to.
    if (lkrn_run_dimensions::Run_Dimensions.NPATT == 0)
        set_state(Ph_Contribution, false);
}

// Keeps radio button, number and field state in step. In automatic mode the field shows 0 and is
// locked, whatever the model holds: show_atz(12.5, false) displays 0.00, while show_atz(12.5,
// true) displays 12.50 and allows editing.
void show_atz(float atz, bool by_user) {
    w::WDialogPutRadioButton(by_user ? Ph_Atz_User : Ph_Atz_Auto);
    w::WDialogPutReal(Ph_Atz, by_user ? atz : 0.0f, "(f8.2)");
    set_state(Ph_Atz, by_user);
}

// A negative override shows the kind held by the model; 0 or more selects that menu entry instead,
// and the model is not changed until the phase is stored.
void show_phase(int entry_override = -1) {
    if (current < 1)
        return;
    const Phase_Entry e = Load_Phase(current);
    w::WDialogTitle("Phase Information: Phase " + lkrn_runtime::int_text(current));
    w::WDialogPutString(Ph_Name, e.name);
    w::WDialogPutOption(Ph_Kind, entry_override >= 0 ? entry_override : e.kind);
    // Relies on Load_Phase always filling in the coefficient, as the optional is dereferenced
    // without a test.
    show_atz(*e.atz, e.atz_by_user);
}

int shown_entry() {
    int entry = 0;
    w::WDialogGetMenu(Ph_Kind, entry);
    return entry;
}

// False, with the message, when the coefficient typed does not read.
bool store_phase() {
    // With an empty list there is nothing to write, and success lets Add create the first phase.
    if (current < 1)
        return true;
    Phase_Entry e;
    w::WDialogGetString(Ph_Name, e.name);
    e.kind = shown_entry();
    int by = 0;
    // Naming one radio button of the group returns the id of the ticked one, so the result is
    // compared with an id and not with 0 or 1.
    w::WDialogGetRadioButton(Ph_Atz_Auto, by);
    e.atz_by_user = by != Ph_Atz_Auto;
    // In automatic mode the locked field shows a placeholder 0, so it is not read and the entry's
    // coefficient is left unset.
    if (e.atz_by_user) {
        float atz = 0;
        // Clears an error left by an earlier call, which would otherwise be blamed on this field.
        w::WInfoError();
        w::WDialogGetReal(Ph_Atz, atz);
        // The digits the field does not show are kept unless the value was edited.
        if (w::WInfoError() != 0) {
            Refuse_Unread_Field(Phases_Info_Dialog,
                                "Coefficient to calculate the weight percentage of the Phase",
                                "a number of 0 or more");
            // Leaves before Store_Phase, so a coefficient that does not read also holds back the
            // name and kind typed with it.
            return false;
        }
        // A model value of 12.3456 is shown as 12.35; if the field still reads 12.35, then 12.3456
        // is kept.
        e.atz = Unedited_Value(atz, t::Phase_Header(current).ATZ, "(f8.2)");
    }
    Store_Phase(current, e);
    return true;
}

} // namespace

int Phases_Current() {
    return current;
}

void Open_Phases_Dialog() {
    register_dialog();
    w::WDialogLoad(Phases_Info_Dialog);
    w::WDialogRangeReal(Ph_Atz, 0.0f, 1.0e16f);
    for (int id : Caption_Ids)
        w::WDialogColour(id, kit::rgb(0, 0, 128), kit::rgb(240, 240, 240));
    current = t::Nph >= 1 ? 1 : 0;
    if (current == 0) {
        phase_controls(false);
        show_atz(0.0f, true);
    } else {
        // Enables the controls before they are filled; show_phase sets the state of the
        // coefficient field itself, as that field is not in Phase_Controls.
        phase_controls(true);
        show_phase();
    }
    show_buttons();
    Single_Contribution();
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    // Without these messages a click on either coefficient radio button would not reach the
    // handler, and the field would keep its old state.
    w::WMessageEnable(w::FieldChanged, 1);
}

bool Phases_Message(int itype, const w::Win_Message &m) {
    if (m.win != Phases_Info_Dialog)
        return true;
    // Comes before the message type is examined, because both the field-change and the button
    // branch read and write fields of this dialog.
    w::WDialogSelect(Phases_Info_Dialog);
    if (itype == w::FieldChanged) {
        if (m.value1 == Ph_Atz_Auto || m.value1 == Ph_Atz_User) {
            int by = 0;
            w::WDialogGetRadioButton(Ph_Atz_Auto, by);
            // Going back to the user's value shows the coefficient held by the model, not a number
            // typed before the switch and not yet stored. An empty list has no header to read, so
            // 0 is used.
            show_atz(current >= 1 ? t::Phase_Header(current).ATZ : 0.0f, by == Ph_Atz_User);
        }
        return true;
    }
    if (itype != w::PushButton)
        return true;
    switch (m.value1) {
    case Ph_First:
    case Ph_Previous:
    case Ph_Next:
    case Ph_Last:
        // On a refused coefficient the phase must not change, or the number to be corrected would
        // disappear from the screen.
        if (!store_phase())
            return true;
        current = m.value1 == Ph_First      ? 1
                  : m.value1 == Ph_Previous ? current - 1
                  : m.value1 == Ph_Next     ? current + 1
                                            : t::Nph;
        // Previous on phase 1 gives 0 and is raised to 1. With no phases the lower bound drops to
        // 0 as well, which keeps the bounds of clamp in order.
        current = std::clamp(current, std::min(1, t::Nph), t::Nph);
        show_phase();
        break;
    case Ph_Add: {
        if (!store_phase())
            return true;
        const int added = Phases_Add(current);
        // Phases_Add returns the old number when no phase was added; nothing on screen has to
        // change then.
        if (added == current)
            return true;
        current = added;
        // Shows the new phase with the first menu entry whatever kind the model gave it. That
        // entry reaches the model at the next store_phase.
        show_phase(1);
        // Number 1 here means that the list was empty, so the controls disabled for that state are
        // enabled.
        if (current == 1)
            phase_controls(true);
        break;
    }
    case Ph_Delete:
        // Unlike navigation, Delete does not store first: edits of the phase being removed are
        // dropped, and an unreadable coefficient does not prevent the deletion.
        current = Phases_Delete(current);
        show_phase();
        // show_phase has returned early in this case, so disabling the controls is what marks the
        // list as empty.
        if (t::Nph == 0)
            phase_controls(false);
        break;
    case Ph_Contribution:
        if (current >= 1)
            Contribution_Dialog(current);
        w::WDialogSelect(Phases_Info_Dialog);
        return true;
    case Ph_Symmetry:
        // The kind is worked out from the menu entry on screen, because a newly chosen kind may
        // not be in the model yet; the stored Jbt is passed along with it.
        if (current >= 1)
            Symmetry_Dialog(current, Phase_Kind_Jbt(shown_entry(), t::Phase_Header(current).Jbt));
        w::WDialogSelect(Phases_Info_Dialog);
        return true;
    case 9:
        Show_Dialog_Help("dialog_phases.htm");
        return true;
    case 1:
        if (!store_phase())
            return true;
        // Runs after store_phase, so that it works on the phase data just accepted.
        Single_Contribution();
        [[fallthrough]];
    case 2:
        // The messages are switched off on both ways out, since Open_Phases_Dialog switches them
        // on every time.
        w::WMessageEnable(w::FieldChanged, 0);
        w::WDialogUnload(Phases_Info_Dialog);
        current = 0;
        return false;
    default:
        return true;
    }
    show_buttons();
    return true;
}

void Phases_Dialog_Loop() {
    Open_Phases_Dialog();
    Run_Dialog_Messages(Phases_Message);
}

} // namespace lkrn_vosil
