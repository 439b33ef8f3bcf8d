/*
 * Runs the dialog that walks through the patterns, edits their weights and opens the sub-dialogs
 * of the pattern shown. Opening it picks the first pattern; the message handler then stores the
 * weight on screen before it moves, adds, deletes or accepts, and refreshes position and buttons
 * afterwards. The pattern number is kept in one file-level variable, which the handler resets on
 * closing. Since the model is changed step by step, Cancel drops just the weight still on screen
 * and undoes nothing stored earlier.
 */
#include "editor/dialogs/patterns_dialog.h"

#include <algorithm>
#include <string>

#include "editor/dialogs/background_dialog.h"
#include "editor/dialogs/code_cells.h"
#include "editor/dialogs/dialog_help.h"
#include "editor/dialogs/dialog_messages.h"
#include "editor/dialogs/excluded_regions_dialog.h"
#include "editor/dialogs/geometry_dialog.h"
#include "editor/dialogs/navigation.h"
#include "editor/dialogs/profile_data_dialog.h"
#include "editor/dialogs/scattering_sets_dialog.h"
#include "editor/model/sections/patterns.h"
#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include "gui-kit/dialog_resources.h"
#include "gui-kit/kit_app.h"

namespace lkrn_vosil {

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;
using kit::Field_Kind;

constexpr const char *Weight_Format = "(f6.4)";

constexpr int Caption_Ids[] = {1057, 1021, 1012, 1013, 1014, 1056};
constexpr int Sub_Dialog_Buttons[] = {Pat_Profile, Pat_Background, Pat_Excluded, Pat_Geometry,
                                      Pat_Scattering};

// Pattern shown, counted from 1; 0 means that there are no patterns or that the dialog is closed.
int current = 0;

// Hands out the model's own counter rather than a copy, so callers see a new count as soon as a
// pattern is added or deleted.
int &npatt() {
    return lkrn_run_dimensions::Run_Dimensions.NPATT;
}

void register_dialog() {
    kit::Dialog_Resource d;
    d.number = Patterns_Info_Dialog;
    d.caption = "Patterns Information";
    d.fields = {{Pat_Position, Field_Kind::Label, "Pattern:"},
                {1011, Field_Kind::Label, "Weight:"},
                {Pat_Weight, Field_Kind::Real, "1.0000"},
                {1050, Field_Kind::Label, "Information"},
                {Pat_Profile, Field_Kind::Push_Button, "Data file/Peak shape"},
                {Pat_Background, Field_Kind::Push_Button, "Background Type"},
                {Pat_Excluded, Field_Kind::Push_Button, "Excluded Regions"},
                {Pat_Geometry, Field_Kind::Push_Button, "Geometry/IRF"},
                {Pat_Scattering, Field_Kind::Push_Button, "User Scatt. Factors"},
                {Pat_First, Field_Kind::Push_Button, "First Pattern"},
                {Pat_Previous, Field_Kind::Push_Button, "Previous Pattern"},
                {Pat_Add, Field_Kind::Push_Button, "Add Pattern"},
                {Pat_Delete, Field_Kind::Push_Button, "Delete Pattern"},
                {Pat_Next, Field_Kind::Push_Button, "Next Pattern"},
                {Pat_Last, Field_Kind::Push_Button, "Last Pattern"},
                {1057, Field_Kind::Label, "Initial"},
                {1021, Field_Kind::Label, "Previous"},
                {1012, Field_Kind::Label, "Add"},
                {1013, Field_Kind::Label, "Del"},
                {1014, Field_Kind::Label, "Next"},
                {1056, Field_Kind::Label, "Last"},
                {1, Field_Kind::Push_Button, "OK"},
                {2, Field_Kind::Push_Button, "Cancel"}};
    d.companion.formats = {{Pat_Weight, Weight_Format}};
    d.companion.rows = {{{1011, Pat_Weight}},
                        {{Pat_Profile, Pat_Background, Pat_Excluded, Pat_Geometry, Pat_Scattering}},
                        {{Pat_First, Pat_Previous, Pat_Add, Pat_Delete, Pat_Next, Pat_Last}},
                        {{1057, 1021, 1012, 1013, 1014, 1056}}};
    kit::register_dialog(d);
}

void set_state(int field, bool on) {
    w::WDialogFieldState(field, on ? w::Enabled : w::Disabled);
}

void show_position() {
    w::WDialogPutString(Pat_Position, Patterns_Position_Text(current));
}

// The states depend on both the current number and the count, so this has to run after either
// changes.
void show_buttons() {
    const Navigation_Buttons b = Navigation_Button_States(current, npatt());
    set_state(Pat_First, b.first);
    set_state(Pat_Previous, b.previous);
    set_state(Pat_Delete, b.remove);
    set_state(Pat_Next, b.next);
    set_state(Pat_Last, b.last);
}

void sub_dialogs_state(bool on) {
    for (int id : Sub_Dialog_Buttons)
        set_state(id, on);
    // Comes after the loop because it overrides it: with a nonzero Cry the background button stays
    // disabled even when the other buttons are enabled.
    if (t::Cry != 0)
        set_state(Pat_Background, false);
    set_state(Pat_Weight, on);
}

void show_weight() {
    // With no pattern there is no W_PAT entry to read, so the field keeps its last text.
    if (current >= 1)
        w::WDialogPutReal(Pat_Weight, t::W_PAT(current), Weight_Format);
}

// False, with the message, when the weight typed does not read; the weight of the
// single-pattern layout, not edited, is kept.
bool store_weight() {
    // An empty list has no weight to store, and reporting success lets Add and OK go on.
    if (current < 1)
        return true;
    float weight = 0;
    // Discards any error left by earlier calls, so that the check after the read concerns this
    // field alone.
    w::WInfoError();
    w::WDialogGetReal(Pat_Weight, weight);
    if (w::WInfoError() != 0) {
        int state = w::Enabled;
        w::WDialogGetFieldState(Pat_Weight, state);
        // A disabled field cannot be corrected by the user, so failing to read it must not block
        // navigation or OK; the model's weight stays as it is.
        if (state == w::Disabled)
            return true;
        Refuse_Unread_Field(Patterns_Info_Dialog, "Weight", "a number from 0 to 1");
        // The callers return at once on false, which keeps the same pattern on screen with the
        // text to be corrected.
        return false;
    }
    // The field shows four decimals of a weight the file may hold to more.
    t::W_PAT(current) = Unedited_Value(weight, t::W_PAT(current), Weight_Format);
    return true;
}

// Sub-dialogs work on the pattern number passed here; the weight on screen is not stored first and
// stays in its field meanwhile.
void run_sub_dialog(int button) {
    switch (button) {
    case Pat_Background:
        Pattern_Background_Dialog(current);
        break;
    case Pat_Excluded:
        Pattern_Excluded_Regions_Dialog(current);
        break;
    case Pat_Profile:
        Profile_Data_Dialog(current);
        break;
    case Pat_Geometry:
        Geometry_Dialog(current);
        break;
    case Pat_Scattering:
        Scattering_Sets_Dialog(current);
        break;
    default:
        return;
    }
    // The sub-dialog selects windows of its own, so this dialog is made the target of field calls
    // again before control returns.
    w::WDialogSelect(Patterns_Info_Dialog);
}

} // namespace

int Patterns_Current() {
    return current;
}

void Open_Patterns_Dialog() {
    register_dialog();
    w::WDialogLoad(Patterns_Info_Dialog);
    w::WDialogRangeReal(Pat_Weight, 0.0f, 1.0f);
    for (int id : Caption_Ids)
        w::WDialogColour(id, kit::rgb(0, 0, 128), kit::rgb(240, 240, 240));
    current = npatt() >= 1 ? 1 : 0;
    show_position();
    show_buttons();
    sub_dialogs_state(npatt() >= 1);
    // In the single-pattern layout the weight is not editable, so the field is locked and the
    // model's weight is not written into it.
    if (npatt() == 1 && t::Single_Pattern_Layout)
        set_state(Pat_Weight, false);
    else
        show_weight();
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
}

bool Patterns_Message(int itype, const w::Win_Message &m) {
    if (m.win != Patterns_Info_Dialog || itype != w::PushButton)
        return true;
    w::WDialogSelect(Patterns_Info_Dialog);
    // Count before the action, needed by Add to tell whether the list was empty.
    const int before = npatt();
    switch (m.value1) {
    case Pat_First:
    case Pat_Previous:
    case Pat_Next:
    case Pat_Last:
        if (!store_weight())
            return true;
        current = m.value1 == Pat_First      ? 1
                  : m.value1 == Pat_Previous ? current - 1
                  : m.value1 == Pat_Next     ? current + 1
                                             : npatt();
        // Keeps the number in range, also for an empty list. With 3 patterns, Next on the third
        // gives 4 and is brought back to 3; with none, both bounds are 0 and so is the result.
        current = std::clamp(current, std::min(1, npatt()), npatt());
        show_weight();
        break;
    case Pat_Add: {
        if (!store_weight())
            return true;
        const int added = Patterns_Add(current);
        // An unchanged number means that nothing was added, so neither the fields nor the buttons
        // need refreshing.
        if (added == current)
            return true;
        current = added;
        // The field may have been locked on opening for the single-pattern layout, and
        // sub_dialogs_state below runs only when the list was empty.
        set_state(Pat_Weight, true);
        show_weight();
        if (before == 0)
            sub_dialogs_state(true);
        break;
    }
    case Pat_Delete:
        if (!store_weight())
            return true;
        // Patterns_Delete returns the pattern to show next, so current must take its result before
        // anything is displayed. If the list is now empty, show_weight does nothing and the
        // controls are disabled below.
        current = Patterns_Delete(current);
        show_weight();
        if (npatt() == 0)
            sub_dialogs_state(false);
        break;
    case Pat_Profile:
    case Pat_Background:
    case Pat_Excluded:
    case Pat_Geometry:
    case Pat_Scattering:
        run_sub_dialog(m.value1);
        return true;
    case 9:
        Show_Dialog_Help("dialog_patterns.htm");
        return true;
    case 1:
        if (!store_weight())
            return true;
        // Any count other than 1, zero included, ends the single-pattern layout. This happens on
        // OK and not on Cancel, even if patterns were added before cancelling.
        if (npatt() != 1)
            t::Single_Pattern_Layout = false;
        [[fallthrough]];
    // OK arrives here too, after its weight has been stored. Returning false reports the dialog as
    // closed.
    case 2:
        w::WDialogUnload(Patterns_Info_Dialog);
        current = 0;
        return false;
    default:
        return true;
    }
    // Reached after navigation, Add and Delete; the other cases have already returned, as they
    // leave the number and the count alone.
    show_position();
    show_buttons();
    return true;
}

void Patterns_Dialog_Loop() {
    Open_Patterns_Dialog();
    Run_Dialog_Messages(Patterns_Message);
}

} // namespace lkrn_vosil
