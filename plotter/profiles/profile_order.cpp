/*
 * Deletes and reorders the loaded profiles through two dialogs, 138 and 142. Each command loads
 * its dialog, fills the grid from Profile_List and takes button presses from next_button until the
 * user leaves. Grid row i stands for Profiles[i - 1] and ProfileInfos[i - 1], so ticks and sort
 * keys are matched to profiles by position, and the two arrays must move together. Deleting asks
 * for confirmation and then closes the dialog; sorting redraws the plot and stays open for another
 * sort.
 */
#include "plotter/profiles/profile_order.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter/dialogs/dialog_messages.h"
#include "plotter/drawing/plot_canvas.h"
#include "plotter/drawing/plot_engine.h"
#include "plotter/menus/close_profiles.h"
#include "plotter/menus/menu_states.h"
#include "plotter/state/plot_state.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
using lkrn_text::trim;

namespace {

// Numbers shared by the message loops, the grid calls and the registration at the end; 1 and 2
// serve as OK and Cancel.
constexpr int Delete_Dialog = 138, Delete_Grid = 1220, Select_All = 1409, Deselect_All = 1410,
              Delete_Group = 1411;
constexpr int Sort_Dialog = 142, Sort_Grid = 1290, By_Filename = 1020, By_Title = 1021,
              By_Temperature = 1022, By_Custom = 1023, Ascending = 1229, Descending = 1291,
              Apply = 1320, Sort_Label = 1292, Order_Label = 1293;
constexpr int Ok_Button = 1, Cancel_Button = 2;

std::string row_label(int i) {
    return lkrn_runtime::write_fmt("(i4)", {i});
}

// The message of dialog d or of the main window; a repaint of the main window is answered
// here. False when the dialog is to close.
bool next_button(int dialog, int &button) {
    for (;;) {
        int itype = 0;
        w::Win_Message m;
        detail::wait_dialog_message(dialog, itype, m);
        // button keeps its old value here, so callers must test the result first.
        if (itype == w::CloseRequest)
            return false;
        if (itype == w::PushButton) {
            button = m.value1;
            return true;
        }
    }
}

// Starts with nothing ticked. The tick is in column 2, where Select all, Deselect all and OK look
// for it.
void fill_delete_grid() {
    const auto &l = Profile_List;
    w::WGridRows(Delete_Grid, l.nperfiles);
    for (int i = 1; i <= l.nperfiles; ++i) {
        const auto &p = l.Profiles[i - 1];
        const auto &info = l.ProfileInfos[i - 1];
        w::WGridLabelRow(Delete_Grid, i, row_label(i));
        w::WGridPutCellString(Delete_Grid, 1, i, trim(info.file_name));
        w::WGridPutCellCheckBox(Delete_Grid, 2, i, 0);
        w::WGridPutCellString(Delete_Grid, 3, i, trim(info.kind));
        w::WGridPutCellString(Delete_Grid, 4, i, trim(p.scattering_variable));
        w::WGridPutCellString(Delete_Grid, 5, i, trim(p.title));
    }
}

// Also called after a sort, so the grid follows the new order. Column 4 starts as the present
// position, 1 to n, and is numbered afresh on each fill; numbers typed there last until the next
// one.
void fill_sort_grid() {
    const auto &l = Profile_List;
    w::WGridRows(Sort_Grid, l.nperfiles);
    for (int i = 1; i <= l.nperfiles; ++i) {
        const auto &p = l.Profiles[i - 1];
        w::WGridLabelRow(Sort_Grid, i, row_label(i));
        w::WGridPutCellString(Sort_Grid, 1, i, trim(l.ProfileInfos[i - 1].file_name));
        w::WGridPutCellString(Sort_Grid, 2, i, trim(p.title));
        w::WGridPutCellReal(Sort_Grid, 3, i, p.sample_temperature);
        w::WGridPutCellReal(Sort_Grid, 4, i, static_cast<float>(i));
    }
}

} // namespace

// Moves the ticked profiles behind the kept ones, shortens the list and clears the slots given up.
// ticked needs one entry per loaded profile and is reordered along with them, so the caller's
// vector no longer matches the old rows.
void Delete_Ticked_Profiles(std::vector<int> &ticked) {
    auto &l = Profile_List;
    const int n = std::min(l.nperfiles, static_cast<int>(ticked.size()));
    const int b = static_cast<int>(
        std::count_if(ticked.begin(), ticked.begin() + n, [](int t) { return t != 0; }));
    if (b == 0)
        return;
    // With everything ticked nothing is left to reorder, so the list is closed as a whole and the
    // menus return to their initial state.
    if (b == l.nperfiles) {
        Close_All_Profiles();
        Set_Menus_Initial();
        return;
    }
    // A ticked profile changes places with an unticked one just after it, so kept profiles never
    // pass each other. A B C D with A and C ticked becomes B A D C after the first pass and B D A
    // C after the second. n passes are enough for a ticked first entry to reach the end.
    for (int pass = 0; pass < n; ++pass)
        for (int j = 0; j + 1 < n; ++j)
            if (ticked[j] != 0 && ticked[j + 1] == 0) {
                Swap_Profile(l.Profiles[j], l.Profiles[j + 1]);
                Swap_Profile_Info(l.ProfileInfos[j], l.ProfileInfos[j + 1]);
                std::swap(ticked[j], ticked[j + 1]);
            }
    // The old count is needed once nperfiles has shrunk: going from 4 to 2 clears slots 2 and 3,
    // so the deleted data do not linger behind the list.
    const int old = l.nperfiles;
    l.nperfiles -= b;
    for (int i = l.nperfiles; i < old; ++i) {
        Clear_Profile(l.Profiles[i]);
        Clear_Profile_Info(l.ProfileInfos[i]);
    }
}

// With no profiles loaded the dialog does not open. Closing the window, Cancel, and OK with
// nothing ticked all leave the list unchanged.
void Delete_Profiles() {
    const auto &l = Profile_List;
    if (l.nperfiles == 0)
        return;
    w::WDialogLoad(Delete_Dialog);
    fill_delete_grid();
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    int button = 0;
    while (next_button(Delete_Dialog, button)) {
        const int n = l.nperfiles;
        if (button == Select_All || button == Deselect_All) {
            // Changes the ticks in the grid alone; they are read back when OK is pressed.
            for (int i = 1; i <= n; ++i)
                w::WGridPutCellCheckBox(Delete_Grid, 2, i, button == Select_All ? 1 : 0);
            continue;
        }
        if (button == Cancel_Button)
            break;
        if (button != Ok_Button)
            continue;
        std::vector<int> ticked(static_cast<std::size_t>(n), 0);
        for (int i = 1; i <= n; ++i)
            w::WGridGetCellCheckBox(Delete_Grid, 2, i, ticked[i - 1]);
        if (std::none_of(ticked.begin(), ticked.end(), [](int t) { return t != 0; }))
            break;
        std::string question = "The following profiles will be delete:\r\r";
        for (int i = 1; i <= n; ++i)
            if (ticked[i - 1] != 0)
                question += std::string(trim(l.ProfileInfos[i - 1].file_name)) + "\r";
        // A longer text is cut to 485 characters, and the closing question with its two line
        // breaks, 15 characters, brings it back to 500.
        question += "\rAre you sure?";
        // Held in 500 characters: the names beyond are left out, the question kept.
        if (question.size() > 500)
            question = question.substr(0, 500 - 15) + "\r\rAre you sure?";
        w::WMessageBox(w::YesNo, w::QuestionIcon, 1, question, "Warning");
        // An answer other than yes returns to the dialog with the ticks still set, so the choice
        // can be changed.
        if (w::WInfoDialog(w::ExitButtonCommon) != 1)
            continue;
        Delete_Ticked_Profiles(ticked);
        break;
    }
    w::WDialogUnload(Delete_Dialog);
}

// Apply sorts and keeps the dialog open; Return and closing the window both leave it, and sorts
// already applied stay.
void Sort_Profiles() {
    const auto &l = Profile_List;
    w::WDialogLoad(Sort_Dialog);
    fill_sort_grid();
    // Filename and Title are shown but cannot be chosen: the sort key is a real number, read from
    // column 3 or 4.
    w::WDialogFieldState(By_Filename, w::Disabled);
    w::WDialogFieldState(By_Title, w::Disabled);
    w::WDialogPutRadioButton(By_Temperature);
    w::WDialogPutRadioButton(Ascending);
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    int button = 0;
    while (next_button(Sort_Dialog, button)) {
        if (button == Ok_Button)
            break;
        if (button != Apply)
            continue;
        const int n = l.nperfiles;
        int by = 0, order = 0;
        w::WDialogGetRadioButton(By_Temperature, by);
        // The choice is compared with Descending below, so another value sorts ascending.
        w::WDialogGetRadioButton(Ascending, order);
        // The key column is read whole before any profile moves; a cell that reads as no
        // number is named, and the order stays.
        const int column = by == By_Custom ? 4 : 3;
        std::vector<float> key(static_cast<std::size_t>(n));
        std::string unread;
        // Stops at the first unreadable cell, so the message names one field and one file.
        for (int i = 1; i <= n && unread.empty(); ++i) {
            // Clears an error left from before, so that the test after the read concerns this
            // cell.
            w::WInfoError();
            w::WGridGetCellReal(Sort_Grid, column, i, key[i - 1]);
            if (w::WInfoError() != 0)
                unread = std::string(column == 4 ? "Custom field" : "Temperature") + " of " +
                         std::string(trim(l.ProfileInfos[i - 1].file_name));
        }
        if (!unread.empty()) {
            lkrn_gui_messages::Error_Message(detail::unread_field_message(unread));
            // Makes the sorting dialog current again after the message, since the next Apply reads
            // its radio buttons and grid.
            w::WDialogSelect(Sort_Dialog);
            continue;
        }
        // The keys come from the cells as they stand, so a temperature edited in the grid takes
        // part in this sort, but this function does not store it in the profile. The refill then
        // shows the profile's own value. Custom numbers 3, 1, 2 in ascending order put the second
        // profile first, after which column 4 reads 1, 2, 3 again.
        Sort_Profile_List(order == Descending ? 2 : 1, key);
        fill_sort_grid();
        Plot_Draw();
        w::WDialogSelect(Sort_Dialog);
    }
    w::WDialogUnload(Sort_Dialog);
}

// Column order here gives the column numbers used by the fill functions and the readers: the tick
// is column 2 of the delete grid, temperature and custom number are 3 and 4 of the sort grid.
void Register_Order_Resources() {
    using K = kit::Field_Kind;
    kit::Dialog_Resource del;
    del.number = Delete_Dialog;
    del.caption = "Delete profiles";
    del.fields = {{Delete_Group, K::Label, "Select profiles to delete"},
                  {Delete_Grid, K::Grid, ""},
                  {Ok_Button, K::Push_Button, "OK"},
                  {Cancel_Button, K::Push_Button, "Cancel"},
                  {Select_All, K::Push_Button, "Select all"},
                  {Deselect_All, K::Push_Button, "Deselect all"}};
    del.companion.grids = {{Delete_Grid,
                            Max_Profiles,
                            {{K::String, 30, "File name", ""},
                             {K::Check_Box, 4, "Delete", ""},
                             {K::String, 6, "Kind", ""},
                             {K::String, 10, "Scat. var.", ""},
                             {K::String, 40, "Title", ""}},
                            4,
                            {}}};
    kit::register_dialog(del);

    kit::Dialog_Resource sort;
    sort.number = Sort_Dialog;
    sort.caption = "Sorting profiles";
    sort.fields = {{Sort_Grid, K::Grid, ""},
                   {Sort_Label, K::Label, "Sorting by"},
                   {By_Filename, K::Radio, "Filename"},
                   {By_Title, K::Radio, "Title"},
                   {By_Temperature, K::Radio, "Temperature"},
                   {By_Custom, K::Radio, "Custom field"},
                   {Order_Label, K::Label, "Order"},
                   {Ascending, K::Radio, "Ascending"},
                   {Descending, K::Radio, "Descending"},
                   {Apply, K::Push_Button, "Apply"},
                   {Ok_Button, K::Push_Button, "Return"}};
    // Both key columns are real cells, as the sort reads either of them with the same call.
    sort.companion.grids = {{Sort_Grid,
                             Max_Profiles,
                             {{K::String, 30, "File name", ""},
                              {K::String, 40, "Title", ""},
                              {K::Real, 10, "Temperature", "(f10.3)"},
                              {K::Real, 10, "Custom field", "(f10.3)"}},
                             4,
                             {}}};
    kit::register_dialog(sort);
}

} // namespace lkrn_plotter
