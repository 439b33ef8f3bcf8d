/*
 * Runs the constraints dialog over four tabbed pages, each with a tree of relations. Opening
 * renumbers the model, names its parameters, builds the name and relation lists and then fills the
 * trees, in that order. A button command goes to the page whose tab is showing and reports whether
 * it changed something. That report decides on closing whether the limit names held at opening are
 * given back or the model is renumbered. Closing frees the shared pages and name lists, so they
 * are valid only while the dialog is open.
 */
#include "editor/dialogs/constraints_dialog.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "editor/dialogs/code_cells.h"
#include "editor/dialogs/constraint_relations.h"
#include "editor/dialogs/dialog_help.h"
#include "editor/dialogs/dialog_messages.h"
#include "engine/codes/param_names.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/work_arrays.h"
#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "library/runtime/fixed_text.h"

namespace lkrn_vosil {

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;
namespace pn = lkrn_param_names;
using kit::Field_Kind;

constexpr int D = Constraints_Info_Dialog;

// Set once a command has succeeded and not cleared until the next opening, even if a later command
// reverses the change.
bool modified = false;
// The names of the file's limit lines, which naming the parameters afresh on opening would
// change: a dialog closed with no relation edited gives them back.
std::vector<std::pair<int, std::string>> limit_names;

void hold_limit_names() {
    const auto &wa = lkrn_work_arrays::Work_Arrays;
    limit_names.clear();
    // The scan stops at the shorter of the limit count and the array, and a negative count gives
    // no entries. Parameter numbers count from 1, so number n has its name at n - 1; numbers
    // outside the name table are skipped.
    for (std::size_t m = 0; m < std::min<std::size_t>(std::max(t::Nre, 0), wa.ILI.size()); ++m)
        if (const int n = wa.ILI(m); n >= 1 && static_cast<std::size_t>(n) <= wa.NAMPAR.size())
            limit_names.emplace_back(n, wa.NAMPAR(static_cast<std::size_t>(n - 1)));
}

void give_back_limit_names() {
    // The numbers were checked against the name table when they were collected.
    for (const auto &[n, name] : limit_names)
        lkrn_work_arrays::Work_Arrays.NAMPAR.set(static_cast<std::size_t>(n - 1), name);
    limit_names.clear();
}

int nph() {
    // Keeps loops over phases within the phase table whatever count the model holds.
    return std::clamp(t::Nph, 0, t::Max_Phases);
}

// The model renumbered; false, with the message shown, when it refused it.
bool normalise() {
    // A returned value is the error text; an empty one means the renumbering succeeded.
    if (const auto error = Normalise_Constraints()) {
        lkrn_gui_messages::Error_Message(*error);
        return false;
    }
    return true;
}

void register_dialogs() {
    // The pages, the captions and the tab list below share one order, so a change to one must be
    // made in the others too.
    const std::array<std::array<int, 2>, 4> pages = {{{Con_Global_Page, Con_Global_Tree},
                                                      {Con_Atom_Page, Con_Atom_Tree},
                                                      {Con_Profile_Page, Con_Profile_Tree},
                                                      {Con_Kvec_Page, Con_Kvec_Tree}}};
    const char *captions[] = {"Global Parameters", "Atomic Parameters", "Profile Parameters",
                              "Propagation Vectors"};
    for (std::size_t k = 0; k < pages.size(); ++k) {
        kit::Dialog_Resource p;
        p.number = pages[k][0];
        p.caption = captions[k];
        p.fields = {{pages[k][1], Field_Kind::Tree_View, ""}};
        kit::register_dialog(p);
    }
    kit::Dialog_Resource d;
    d.number = D;
    d.caption = "Constraints Definitions";
    d.fields = {{1007, Field_Kind::Label, "Refine Parameters"},
                {Con_Tabs, Field_Kind::Tab, ""},
                {Con_New, Field_Kind::Push_Button, "New Constraint Relation"},
                {Con_Add, Field_Kind::Push_Button, "Add Constraint"},
                {Con_Delete, Field_Kind::Push_Button, "Delete Constraint"},
                {Con_Modify, Field_Kind::Push_Button, "Modify Constraint"},
                {1, Field_Kind::Push_Button, "OK"},
                {2, Field_Kind::Push_Button, "Cancel"}};
    d.companion.tabs = {{Con_Tabs,
                         {Con_Global_Page, Con_Atom_Page, Con_Profile_Page, Con_Kvec_Page},
                         {captions[0], captions[1], captions[2], captions[3]}}};
    d.companion.rows = {{{Con_New, Con_Add, Con_Delete, Con_Modify}}};
    kit::register_dialog(d);
}

bool close() {
    // The dialog goes first, while the pages behind its trees still exist; the false returned ends
    // the message loop.
    w::WDialogUnload(D);
    Constraint_Pages.clear();
    Free_Refined_Name_Lists();
    return false;
}

} // namespace

// Rebuilds the tree and the items list together, so that they match. A relation with two members
// followed by a bare one gives the entries (1,0), (1,1), (1,2) and (2,0).
void Fill_Constraint_Tree(Constraint_Page &page) {
    w::WDialogSelect(page.page);
    w::WDialogClearField(page.tree);
    page.items.clear();
    for (const auto &r : page.relations) {
        int root = 0, item = 0;
        // The root's item number is kept because its members are inserted under it.
        w::WDialogInsertTreeViewItem(page.tree, 0, lkrn_text::trim_right(r.title), root);
        page.items.push_back({r.number, 0});
        for (std::size_t k = 0; k < r.labels.size(); ++k) {
            w::WDialogInsertTreeViewItem(page.tree, root, lkrn_text::trim_right(r.labels[k]), item);
            page.items.push_back({r.number, static_cast<int>(k) + 1});
        }
    }
}

bool Open_Constraints_Dialog() {
    modified = false;
    // Comes first because the names and lists below are built from the renumbered parameters; a
    // refusal leaves the dialog unopened.
    if (!normalise())
        return false;
    // Must come after the renumbering, which settles the numbers, and before the naming, which
    // overwrites the names.
    hold_limit_names();
    int highest = Highest_Param_Number;
    if (highest >= 1)
        pn::Get_Param_Name(highest);
    if (Highest_Param_Number < 1) {
        lkrn_gui_messages::Error_Message("Nor refinable parameters were found!");
        return false;
    }
    // The highest parameter number is also the capacity, so a page cannot hold more relations than
    // there are parameters. Relations and items start empty.
    Constraint_Pages = {{Con_Global_Page, Con_Global_Tree, "glb", {}, Highest_Param_Number, {}},
                        {Con_Atom_Page, Con_Atom_Tree, "xl", {}, Highest_Param_Number, {}},
                        {Con_Profile_Page, Con_Profile_Tree, "par", {}, Highest_Param_Number, {}},
                        {Con_Kvec_Page, Con_Kvec_Tree, "nvk", {}, Highest_Param_Number, {}}};
    for (const char *k : {"glb", "xl", "par", "nvk"}) {
        Build_Refined_Name_List(k);
    }
    for (const char *k : {"glb", "xl", "par", "nvk"})
        Build_Relation_List(k);
    register_dialogs();
    w::WDialogLoad(D);
    // One phase with propagation vectors is enough to enable their tab; with none it is disabled
    // and its tree is left unfilled.
    bool vectors = false;
    for (int ph = 1; ph <= nph(); ++ph)
        vectors = vectors || t::Phase_Header(ph).Nvk != 0;
    if (!vectors)
        w::WDialogTabState(Con_Tabs, Con_Kvec_Page, w::Disabled);
    for (auto &p : Constraint_Pages)
        if (p.page != Con_Kvec_Page || vectors)
            Fill_Constraint_Tree(p);
    // Filling a tree selects its page, so the main dialog has to be made current again before it
    // is shown.
    w::WDialogSelect(D);
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    return true;
}

bool Constraints_Message(int itype, const w::Win_Message &m) {
    if (itype != w::PushButton || m.win != D)
        return true;
    w::WDialogSelect(D);
    switch (m.value1) {
    case 9:
        Show_Dialog_Help("dialog_constraints.htm");
        break;
    case Con_New:
    case Con_Add:
    case Con_Delete:
    case Con_Modify: {
        int shown = 0;
        w::WDialogGetTab(Con_Tabs, shown);
        // The tab reports the number of the page on view, and no command runs when that matches
        // none of the pages.
        Constraint_Page *page = Constraint_Page_For(shown);
        if (!page)
            break;
        bool done = false;
        if (m.value1 == Con_New)
            done = New_Constraint_Relation(*page);
        else if (m.value1 == Con_Add)
            done = Add_Constraint(*page);
        else if (m.value1 == Con_Delete)
            done = Delete_Constraint(*page);
        else
            done = Modify_Constraint(*page);
        // An earlier success is kept when a later command is cancelled or refused.
        modified = modified || done;
        break;
    }
    case 1:
        // Edits may have left the parameter numbers out of sequence, so OK renumbers after a
        // change; without one it does the same as Cancel.
        if (modified)
            normalise();
        [[fallthrough]];
    case 2:
        // The commands write codewords at once, so Cancel does not take them back. The old limit
        // names return only if nothing was edited, as they belong to the parameters as they were
        // at opening.
        if (!modified)
            give_back_limit_names();
        return close();
    default:
        break;
    }
    // The commands select pages of their own, so the main dialog is made current again.
    w::WDialogSelect(D);
    return true;
}

void Constraints_Dialog() {
    if (Open_Constraints_Dialog())
        Run_Dialog_Messages(Constraints_Message);
}

} // namespace lkrn_vosil
