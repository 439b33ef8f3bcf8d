/*
 * Lets the user pick loaded profiles in a dialog and hands their numbers to the routines that add,
 * average or subtract them. Both commands load their dialog, fill it from Profile_List, wait for a
 * button, read the choice and unload the dialog before calling Sum_Profiles_Of or Difference_Of.
 * Profile numbers are 1-based in the grid, the menus and those calls, so the vectors are indexed
 * with one less. A cancelled dialog sets error and the message "Cancelled" without starting a
 * calculation.
 */
#include "plotter/profiles/profile_sums.h"

#include "gui-kit/dialog_resources.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter/dialogs/dialog_messages.h"
#include "plotter/drawing/plot_canvas.h"
#include "plotter/operations/sums.h"
#include "plotter/state/plot_state.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
using lkrn_text::trim;

namespace {

constexpr int Sum_Dialog = 141, Sum_Grid = 1331, Sum_Label = 1338, Select_All = 1332,
              Deselect_All = 1333;
constexpr int Difference_Dialog = 139, List_A = 1226, List_B = 1227, Label_A = 1228, Label_B = 1229;
constexpr int Ok_Button = 1, Cancel_Button = 2;

// Tells the profiles that may not enter a sum: their grid cell is read-only, "Select all" passes
// over them and the final reading skips them. The kind is trimmed first, so padding blanks do not
// defeat the comparison.
bool refinement_kind(const Profile_Info &info) {
    const auto kind = trim(info.kind);
    return kind == "PRF" || kind == "MONO";
}

int point_count(const Diffraction_Pattern &p) {
    return static_cast<int>(p.x.size());
}

} // namespace

// Shown semi-modeless, so the function runs its own message loop until OK or a cancel. The mode
// only changes the heading here and is otherwise passed on to Sum_Profiles_Of.
void Sum_Average_Profiles(int mode, bool &error, std::string &message) {
    const auto &l = Profile_List;
    const int n = l.nperfiles;
    w::WDialogLoad(Sum_Dialog);
    w::WDialogPutString(Sum_Label, mode == 1 ? "Average of profiles" : "Sum of profiles");
    w::WGridRows(Sum_Grid, n);
    for (int i = 1; i <= n; ++i) {
        const auto &info = l.ProfileInfos[i - 1];
        w::WGridLabelRow(Sum_Grid, i, lkrn_runtime::write_fmt("(i4)", {i}));
        w::WGridPutCellString(Sum_Grid, 1, i, trim(info.file_name));
        w::WGridPutCellString(Sum_Grid, 2, i, trim(info.kind));
        w::WGridPutCellInteger(Sum_Grid, 3, i, point_count(l.Profiles[i - 1]));
        w::WGridPutCellCheckBox(Sum_Grid, 4, i, 0);
        if (refinement_kind(info))
            w::WGridStateCell(Sum_Grid, 4, i, w::ReadOnly);
    }
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    for (;;) {
        int itype = 0;
        w::Win_Message m;
        detail::wait_dialog_message(Sum_Dialog, itype, m);
        if (itype == w::CloseRequest || (itype == w::PushButton && m.value1 == Cancel_Button)) {
            error = true;
            message = "Cancelled";
            w::WDialogUnload(Sum_Dialog);
            return;
        }
        if (itype != w::PushButton)
            continue;
        // Selecting leaves refinement profiles unticked, while deselecting clears the box of each
        // row, whatever its kind.
        if (m.value1 == Deselect_All || m.value1 == Select_All) {
            for (int i = 1; i <= n; ++i)
                if (m.value1 == Deselect_All || !refinement_kind(l.ProfileInfos[i - 1]))
                    w::WGridPutCellCheckBox(Sum_Grid, 4, i, m.value1 == Select_All ? 1 : 0);
        } else if (m.value1 == Ok_Button) {
            break;
        }
    }
    // The ticks live in the grid, so they are collected before the dialog is unloaded. With rows 1
    // and 3 ticked, chosen is {1, 3}. It may also be empty, and is passed on as it is.
    std::vector<int> chosen;
    for (int i = 1; i <= n; ++i) {
        int ticked = 0;
        w::WGridGetCellCheckBox(Sum_Grid, 4, i, ticked);
        if (ticked != 0 && !refinement_kind(l.ProfileInfos[i - 1]))
            chosen.push_back(i);
    }
    w::WDialogUnload(Sum_Dialog);
    Sum_Profiles_Of(chosen, mode, error, message);
}

void Difference_Profiles(bool &error, std::string &message) {
    const auto &l = Profile_List;
    std::vector<std::string> entries;
    // An entry is cut to 20 characters: five for the number, two for ". " and so at most 13 of the
    // file name. The number in front keeps files with the same beginning apart.
    for (int i = 1; i <= l.nperfiles; ++i)
        entries.push_back((lkrn_runtime::write_fmt("(i5)", {i}) + ". " +
                           std::string(trim(l.ProfileInfos[i - 1].file_name)))
                              .substr(0, 20));
    const int n = static_cast<int>(entries.size());
    w::WDialogLoad(Difference_Dialog);
    w::WDialogPutMenu(List_A, entries, n, 1);
    w::WDialogPutMenu(List_B, entries, n, 1);
    w::WDialogShow(-1, -1, 0, w::Modal);
    // Set before the button is looked at, so that both early returns below report failure.
    error = true;
    if (w::WInfoDialog(w::ExitButton) != Ok_Button) {
        message = "Cancelled";
        w::WDialogUnload(Difference_Dialog);
        return;
    }
    int a = 0, b = 0;
    w::WDialogGetMenu(List_A, a);
    w::WDialogGetMenu(List_B, b);
    w::WDialogUnload(Difference_Dialog);
    // Menu choices count from 1; a smaller value means that nothing was picked, and is treated
    // like a cancel.
    if (a < 1 || b < 1) {
        message = "Cancelled";
        return;
    }
    Difference_Of(a, b, error, message);
}

void Register_Sum_Resources() {
    using K = kit::Field_Kind;
    kit::Dialog_Resource sums;
    sums.number = Sum_Dialog;
    sums.caption = "Summation/Average of profiles";
    sums.fields = {
        {Sum_Label, K::Label, "Sum of profiles"},   {Sum_Grid, K::Grid, ""},
        {Select_All, K::Push_Button, "Selec. All"}, {Deselect_All, K::Push_Button, "Deselec. All"},
        {Ok_Button, K::Push_Button, "OK"},          {Cancel_Button, K::Push_Button, "Cancel"}};
    // The column order is the one Sum_Average_Profiles relies on when it addresses columns 1 to 4
    // by number, the tick box being the fourth. Max_Profiles is the row limit given here; the
    // command sets the actual number of rows with WGridRows.
    sums.companion.grids = {{Sum_Grid,
                             Max_Profiles,
                             {{K::String, 30, "File name", ""},
                              {K::String, 6, "Kind", ""},
                              {K::Integer, 8, "Points", ""},
                              {K::Check_Box, 4, "Use", ""}},
                             4,
                             {}}};
    kit::register_dialog(sums);

    kit::Dialog_Resource difference;
    difference.number = Difference_Dialog;
    difference.caption = "Difference of profiles";
    difference.fields = {
        {Label_A, K::Label, "Profile A"},  {List_A, K::List, ""},
        {Label_B, K::Label, "Profile B"},  {List_B, K::List, ""},
        {Ok_Button, K::Push_Button, "OK"}, {Cancel_Button, K::Push_Button, "Cancel"}};
    kit::register_dialog(difference);
}

} // namespace lkrn_plotter
