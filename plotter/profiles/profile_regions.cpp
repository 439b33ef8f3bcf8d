/*
 * Maintains the excluded X intervals of the loaded profiles through two dialogs: one shows them as
 * a tree and deletes from it, the other appends a typed interval to the ticked profiles. Both work
 * directly on Profile_List, where nexcl counts the filled entries of excl_low and excl_high. The
 * tree is built in step with a side list that maps a tree item back to its profile and region. An
 * insertion passes from the first dialog through the second into Append_Excluded_Region, and a
 * successful change refills the tree and redraws the plot.
 */
#include "plotter/profiles/profile_regions.h"

#include <algorithm>
#include <utility>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter/dialogs/dialog_messages.h"
#include "plotter/drawing/plot_canvas.h"
#include "plotter/drawing/plot_engine.h"
#include "plotter/operations/regions.h"
#include "plotter/state/plot_state.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace rt = lkrn_runtime;
using lkrn_gui_messages::Error_Message;
using lkrn_text::trim;

namespace {

constexpr int Admin_Dialog = 110, Tree = 1319, Delete_Button = 1322, Delete_All = 1323,
              Insert_Button = 1324, Return_Button = 1;
constexpr int Add_Dialog = 121, From_Field = 1225, To_Field = 1224, Add_Grid = 1228, Ok_Button = 1,
              Cancel_Button = 2, Select_All = 1332, Deselect_All = 1333;
constexpr const char *Confirmation = "Confirmation....";

// Per tree item (numbered from 1): its profile and region, 0 for the profile's own item.
std::vector<std::pair<int, int>> &tree_items() {
    // One static list shared by the function that fills the tree and the dialog loop that looks up
    // the selected item. Entry k-1 belongs to tree item k, so the list must grow in exactly the
    // order in which items are inserted.
    static std::vector<std::pair<int, int>> items;
    return items;
}

// Asks with a Yes/No box and takes exit code 1 as Yes; any other code counts as a refusal, so
// nothing is deleted.
bool asked_yes(const std::string &question) {
    w::WMessageBox(w::YesNo, w::QuestionIcon, 1, question, Confirmation);
    return w::WInfoDialog(w::ExitButtonCommon) == 1;
}

// The window's picture copied back, the quick view's too, while dialog 121 waits.
void repaint_from_bitmaps() {
    const auto &s = Plot_State;
    if (s.QuickViewOpen && s.QuickViewBitmap != 0) {
        w::WindowSelect(s.QuickViewWindow);
        w::WBitmapPut(s.QuickViewBitmap);
    }
    Show_Backing_Bitmap();
}

} // namespace

// Both refusals come before the first write, so a refused call leaves the regions of every profile
// as they were. An interval of zero width is refused too: from 20 to 20 fails the test.
void Append_Excluded_Region(float from, float to, const std::vector<int> &ticked, bool &error,
                            std::string &message) {
    auto &l = Profile_List;
    error = true;
    if (from >= to) {
        message = "ERROR: minimal X value >= maximal X value";
        return;
    }
    // Flags beyond the loaded profiles are ignored, and profiles without a flag count as not
    // ticked. This also keeps both the flag and the profile index within range below.
    const int n = std::min(l.nperfiles, static_cast<int>(ticked.size()));
    if (std::none_of(ticked.begin(), ticked.begin() + n, [](int t) { return t != 0; })) {
        message = "ERROR: No profile selected to add excluded region";
        return;
    }
    for (int p = 1; p <= n; ++p) {
        if (ticked[p - 1] == 0)
            continue;
        auto &info = l.ProfileInfos[p - 1];
        // A full profile is skipped without ending the loop, so the other ticked profiles still
        // receive the interval.
        if (info.nexcl >= Max_Excluded_Regions) {
            Error_Message("Profile No " + rt::write_fmt("(i5)", {p}) +
                          " has too many Excluded Regions");
            continue;
        }
        // nexcl is both the count and the index of the next free slot, so it is raised after the
        // two bounds are stored. With nexcl 2 the bounds go into element 2, shown to the user as
        // region 3, and nexcl becomes 3.
        info.excl_low[info.nexcl] = from;
        info.excl_high[info.nexcl] = to;
        ++info.nexcl;
    }
    error = false;
    message.clear();
}

// Works on the currently selected dialog, so dialog 110 must be loaded and selected before the
// call. For a first profile with two regions and a second with none, the side list becomes (1,0),
// (1,1), (1,2), (2,0), (2,1).
void Fill_Excluded_Regions_Tree() {
    const auto &l = Profile_List;
    auto &items = tree_items();
    items.clear();
    w::WDialogClearField(Tree);
    for (int p = 1; p <= l.nperfiles; ++p) {
        const auto &info = l.ProfileInfos[p - 1];
        int top = 0, child = 0;
        w::WDialogInsertTreeViewItem(Tree, 0, trim(info.file_name), top);
        items.emplace_back(p, 0);
        // The placeholder line is a tree item as well and needs its own entry, or every later item
        // would map to the wrong profile. Its region number 1 refers to nothing; the delete branch
        // stops at nexcl < 1 before using it.
        if (info.nexcl < 1) {
            w::WDialogInsertTreeViewItem(Tree, top, "No excluded regions", child);
            items.emplace_back(p, 1);
            continue;
        }
        // The bound keeps the reads inside the two arrays even if the count were larger than their
        // capacity.
        for (int j = 1; j <= std::min(info.nexcl, Max_Excluded_Regions); ++j) {
            w::WDialogInsertTreeViewItem(
                Tree, top, Excluded_Region_Text(j, info.excl_low[j - 1], info.excl_high[j - 1]),
                child);
            items.emplace_back(p, j);
        }
    }
}

void Excluded_Regions_Dialog() {
    auto &l = Profile_List;
    w::WDialogLoad(Admin_Dialog);
    Fill_Excluded_Regions_Tree();
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    for (;;) {
        int itype = 0;
        w::Win_Message m;
        detail::wait_dialog_message(Admin_Dialog, itype, m);
        if (itype == w::CloseRequest || (itype == w::PushButton && m.value1 == Return_Button))
            break;
        if (itype != w::PushButton)
            continue;
        bool changed = false;
        if (m.value1 == Delete_Button) {
            int item = 0;
            w::WDialogGetTreeView(Tree, item);
            const auto &items = tree_items();
            // No selection, or an item number outside the side list, is ignored before it can be
            // used as an index.
            if (item < 1 || item > static_cast<int>(items.size()))
                continue;
            const auto [p, r] = items[item - 1];
            const auto &info = l.ProfileInfos[p - 1];
            if (info.nexcl < 1)
                continue;
            // Region 0 is the profile's own item and stands for all its regions, both in the
            // question and in the call to Delete_Excluded_Region.
            const std::string name(trim(info.file_name));
            const std::string question =
                r == 0 ? "Do you want to delete ALL excluded regions\rof profile: " + name + " ?"
                       : "Do you want to delete the excluded region\rNo " +
                             std::string(trim(rt::write_fmt("(i3)", {r}))) +
                             " of profile: " + name + " ?";
            if (asked_yes(question)) {
                Delete_Excluded_Region(p, r);
                changed = true;
            }
        } else if (m.value1 == Delete_All) {
            if (asked_yes("Do you want to delete ALL excluded regions\rof ALL profiles?")) {
                for (int p = 1; p <= l.nperfiles; ++p)
                    Delete_Excluded_Region(p, 0);
                changed = true;
            }
        } else if (m.value1 == Insert_Button) {
            bool error = false;
            std::string message;
            // There is no interval to propose here, so both fields start at 0. Pressing OK without
            // editing them is refused, because the lower bound must be smaller than the upper one.
            Add_Excluded_Region(0, 0, error, message);
            // Dialog 121 was loaded and unloaded in between, so dialog 110 is made current again
            // before its fields are used.
            w::WDialogSelect(Admin_Dialog);
            // "Cancelled" is the text a plain cancel leaves behind; it is matched here so that
            // leaving the dialog shows no error box. Changing the text in one place means changing
            // it in both.
            if (error && trim(message) != "Cancelled")
                Error_Message(trim(message));
            changed = !error;
        }
        if (changed) {
            w::WDialogSelect(Admin_Dialog);
            Fill_Excluded_Regions_Tree();
            Plot_Draw();
        }
    }
    w::WDialogUnload(Admin_Dialog);
    tree_items().clear();
}

// Runs its own message loop until OK, Cancel or a close request. Any OK ends the dialog, even a
// refused one; the caller learns the reason from error and message.
void Add_Excluded_Region(float x1, float x2, bool &error, std::string &message) {
    const auto &l = Profile_List;
    const int n = l.nperfiles;
    w::WDialogLoad(Add_Dialog);
    w::WGridRows(Add_Grid, n);
    for (int i = 1; i <= n; ++i) {
        const auto &info = l.ProfileInfos[i - 1];
        w::WGridLabelRow(Add_Grid, i, rt::write_fmt("(i4)", {i}));
        w::WGridPutCellString(Add_Grid, 1, i, trim(info.file_name));
        w::WGridPutCellString(Add_Grid, 2, i, trim(info.kind));
        w::WGridPutCellCheckBox(Add_Grid, 3, i, 0);
    }
    // The two ends are put in order first, so a band drawn from right to left also works: x1 = 40
    // and x2 = 25 propose from 25 to 40.
    w::WDialogPutReal(From_Field, std::min(x1, x2), "(f10.2)");
    w::WDialogPutReal(To_Field, std::max(x1, x2), "(f10.2)");
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    // Preset to the cancelled result, so that the exits by Cancel and by closing need to set
    // nothing.
    error = true;
    message = "Cancelled";
    for (;;) {
        int itype = 0;
        w::Win_Message m;
        w::WMessage(itype, m);
        // Exposure of window 0 is handled before the filter on the dialog number, which would
        // otherwise discard it and leave the plot unpainted while the dialog is open.
        if (m.win == 0 && itype == w::Expose) {
            repaint_from_bitmaps();
            continue;
        }
        if (m.win != Add_Dialog)
            continue;
        if (itype == w::CloseRequest || (itype == w::PushButton && m.value1 == Cancel_Button))
            break;
        if (itype != w::PushButton)
            continue;
        if (m.value1 == Select_All || m.value1 == Deselect_All) {
            for (int i = 1; i <= n; ++i)
                w::WGridPutCellCheckBox(Add_Grid, 3, i, m.value1 == Select_All ? 1 : 0);
            continue;
        }
        if (m.value1 != Ok_Button)
            continue;
        const auto from = detail::read_real_field(From_Field);
        const auto to = detail::read_real_field(To_Field);
        // The first unreadable field is the one named. error is still true from the preset, and no
        // profile has been touched.
        if (!from || !to) {
            message = detail::unread_field_message(!from ? "From" : "To");
            break;
        }
        // The grid counts rows from 1 and the flags from 0, so row i is stored in element i-1.
        std::vector<int> ticked(static_cast<std::size_t>(n), 0);
        for (int i = 1; i <= n; ++i)
            w::WGridGetCellCheckBox(Add_Grid, 3, i, ticked[i - 1]);
        Append_Excluded_Region(*from, *to, ticked, error, message);
        break;
    }
    w::WDialogUnload(Add_Dialog);
}

void Register_Region_Resources() {
    using K = kit::Field_Kind;
    kit::Dialog_Resource admin;
    admin.number = Admin_Dialog;
    admin.caption = "Admin. Excluded Regions";
    admin.fields = {{Tree, K::Tree_View, ""},
                    {Return_Button, K::Push_Button, "Return"},
                    {Delete_Button, K::Push_Button, "Delete"},
                    {Delete_All, K::Push_Button, "Delete all"},
                    {Insert_Button, K::Push_Button, "Insert"}};
    kit::register_dialog(admin);

    kit::Dialog_Resource add;
    add.number = Add_Dialog;
    add.caption = "Add exclude region";
    add.fields = {{1008, K::Label, "New excluded region:  from"},
                  {From_Field, K::Real, ""},
                  {1031, K::Label, "to"},
                  {To_Field, K::Real, ""},
                  {1001, K::Label, "Profiles"},
                  {Add_Grid, K::Grid, ""},
                  {Ok_Button, K::Push_Button, "OK"},
                  {Cancel_Button, K::Push_Button, "Cancel"},
                  {Select_All, K::Push_Button, "Selec all"},
                  {Deselect_All, K::Push_Button, "Deselect all"}};
    // The column order is fixed by the code above: file name in 1, kind in 2 and the tick in 3.
    // WGridRows sets the rows to the loaded count at each opening.
    add.companion.grids = {{Add_Grid,
                            Max_Profiles,
                            {{K::String, 30, "File name", ""},
                             {K::String, 6, "Kind", ""},
                             {K::Check_Box, 4, "Add", ""}},
                            4,
                            {}}};
    kit::register_dialog(add);
}

} // namespace lkrn_plotter
