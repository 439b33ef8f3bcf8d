/*
 * Carries out the commands on one page of relations. Each finds or makes its record, asks for a
 * name and factor where needed, and then updates the page's records and the tree; Add, Delete and
 * Modify also change codewords. The choice dialog runs its own message loop inside the command and
 * leaves its result in a shared optional, which is empty after Cancel. A page's items list mirrors
 * the tree's items in the order of insertion, so each insertion must be followed by a matching
 * entry.
 */
#include "editor/dialogs/constraint_relations.h"

#include <optional>
#include <string>
#include <vector>

#include "editor/dialogs/code_cells.h"
#include "editor/dialogs/dialog_messages.h"
#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "library/runtime/fixed_text.h"

namespace lkrn_vosil {

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;
using kit::Field_Kind;

constexpr int D = Parameter_Choice_Dialog;

struct Choice {
    std::string name;
    float factor = 1.0f;
};
// The open dialog 246: what it shows and, once closed, what was chosen.
std::optional<Choice> chosen;

void register_dialog() {
    kit::Dialog_Resource d;
    d.number = D;
    d.caption = "Parameters Information";
    d.fields = {{1007, Field_Kind::Label, "List Parameters on actual PCR File"},
                {1010, Field_Kind::Label, "Factor:"},
                {Pch_Factor, Field_Kind::Real, ""},
                {Pch_Names, Field_Kind::Combo, ""},
                {1, Field_Kind::Push_Button, "OK"},
                {2, Field_Kind::Push_Button, "Cancel"}};
    d.companion.rows = {{{1010, Pch_Factor}}};
    kit::register_dialog(d);
}

// A page number other than the first three falls through to the propagation vector names.
const Refined_Name_List &names_of(const Constraint_Page &page) {
    switch (page.page) {
    case Con_Global_Page:
        return Refined_Pattern_Names;
    case Con_Atom_Page:
        return Refined_Atom_Names;
    case Con_Profile_Page:
        return Refined_Phase_Names;
    default:
        return Refined_Kvec_Names;
    }
}

// The codeword of the parameter named in a relation's text, to be read or changed in place; null
// when the text yields no name.
float *resolve(std::string_view text) {
    const std::string name = Relation_Name(text);
    return name.empty() ? nullptr : Named_Code(name);
}

void show_factor(float f) {
    w::WDialogSelect(D);
    w::WDialogPutReal(Pch_Factor, f, "(f10.4)");
}

// Dialog 246 over the kind's names, entry first chosen; locked: only the factor edits.
std::optional<Choice> choose(const Refined_Name_List &names, int first, float factor, bool locked) {
    register_dialog();
    w::WDialogLoad(D);
    w::WDialogPutMenu(Pch_Names, names.names, names.count, first);
    // Modify locks the name, since changing it would move the relation's entry to another
    // parameter.
    if (locked)
        w::WDialogFieldState(Pch_Names, w::Disabled);
    show_factor(factor);
    // Emptied before the loop, so that Cancel returns nothing instead of the choice from an
    // earlier run.
    chosen.reset();
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    // Needed while the dialog runs so that picking another name can refresh the factor.
    w::WMessageEnable(w::FieldChanged, 1);
    Run_Dialog_Messages(Parameter_Choice_Message);
    w::WMessageEnable(w::FieldChanged, 0);
    return chosen;
}

// Relation numbers count from 1, so relation r is at index r - 1. The 0 that selected gives for no
// selection yields null here.
const Constraint_Relation *relation_of(const Constraint_Page &page, int r) {
    return r >= 1 && r <= static_cast<int>(page.relations.size())
               ? &page.relations[static_cast<std::size_t>(r - 1)]
               : nullptr;
}

// The item chosen in the page's tree: its relation and member; relation 0 for none.
Constraint_Page::Item selected(const Constraint_Page &page) {
    w::WDialogSelect(page.page);
    int item = 0;
    w::WDialogGetTreeView(page.tree, item);
    // Tree items count from 1 and index the items list; a number outside it is taken as no
    // selection.
    if (item < 1 || item > static_cast<int>(page.items.size()))
        return {};
    return page.items[static_cast<std::size_t>(item - 1)];
}

// Must be asked before names.front() is used, which needs a non-empty list.
bool no_names(const Refined_Name_List &names) {
    if (names.count > 0 && !names.names.empty())
        return false;
    lkrn_gui_messages::Error_Message("No refined parameter of this kind to choose from");
    return true;
}

// Cuts the text to 50 characters; records and the tree get the same shortened form.
std::string record_text(std::string_view text) {
    return std::string(text.substr(0, std::min<std::size_t>(text.size(), 50)));
}

} // namespace

bool Parameter_Choice_Message(int itype, const w::Win_Message &m) {
    if (m.win != D)
        return true;
    w::WDialogSelect(D);
    if (itype == w::FieldChanged) {
        if (m.value1 == Pch_Names && m.value2 == Pch_Names) {
            int k = 0;
            std::string name;
            w::WDialogGetMenu(Pch_Names, k, name);
            // Picking a name replaces whatever factor was typed with the one belonging to that
            // name.
            show_factor(Relation_Factor(name));
        }
        return true;
    }
    if (itype != w::PushButton)
        return true;
    if (m.value1 == 2) {
        w::WDialogUnload(D);
        return false;
    }
    if (m.value1 != 1)
        return true;
    float f = 0.0f;
    w::WInfoError();
    w::WDialogGetReal(Pch_Factor, f);
    // Text that is no number and a factor out of range are refused alike, and the dialog stays
    // open for another try.
    if (w::WInfoError() != 0 || !Valid_Relation_Factor(f)) {
        lkrn_gui_messages::Error_Message(
            "The factor must be a number other than 0, between -10 and 10");
        w::WDialogSelect(D);
        return true;
    }
    int k = 0;
    Choice c;
    w::WDialogGetMenu(Pch_Names, k, c.name);
    c.factor = f;
    // Set only after the factor passed, so a filled choice holds a valid factor.
    chosen = c;
    w::WDialogUnload(D);
    return false;
}

bool New_Constraint_Relation(Constraint_Page &page) {
    if (static_cast<int>(page.relations.size()) >= page.capacity) {
        lkrn_gui_messages::Error_Message("Exceed limits on List Constraints");
        return false;
    }
    const Refined_Name_List &names = names_of(page);
    if (no_names(names))
        return false;
    const auto c = choose(names, 1, Relation_Factor(names.names.front()), false);
    if (!c)
        return false;
    // The new relation holds only its first parameter. Its number is its position plus 1, which
    // relation_of relies on, and no codeword changes until a member is added.
    Constraint_Relation r;
    r.number = static_cast<int>(page.relations.size()) + 1;
    r.title = record_text(Relation_Text(c->name, c->factor, true, true));
    page.relations.push_back(r);
    w::WDialogSelect(page.page);
    int item = 0;
    w::WDialogInsertTreeViewItem(page.tree, 0, lkrn_text::trim_right(r.title), item);
    // Member 0 stands for the relation's root; further values count from 1.
    page.items.push_back({r.number, 0});
    return true;
}

bool Add_Constraint(Constraint_Page &page) {
    const int r = selected(page).relation;
    const Constraint_Relation *rel = relation_of(page, r);
    if (!rel) {
        lkrn_gui_messages::Error_Message("Not found the Parent");
        return false;
    }
    // The root's codeword supplies the parameter number that the new member will share, so without
    // it nothing can be tied.
    const float *root = resolve(rel->title);
    if (!root)
        return false;
    int n = 0;
    float m = 0.0f;
    Split_Code(*root, n, m);
    if (static_cast<int>(rel->labels.size()) >= Max_Relation_Members) {
        lkrn_gui_messages::Error_Message("A constraint relation holds at most 50 values");
        return false;
    }
    const Refined_Name_List &names = names_of(page);
    if (no_names(names))
        return false;
    // Everything before this only checks, so Cancel leaves the records, the tree and the codewords
    // unchanged.
    const auto c = choose(names, 1, Relation_Factor(names.names.front()), false);
    if (!c)
        return false;
    auto &labels = page.relations[static_cast<std::size_t>(r - 1)].labels;
    labels.push_back(record_text(Relation_Text(c->name, c->factor, false, true)));
    w::WDialogSelect(page.page);
    int item = 0;
    w::WDialogInsertTreeViewItem(page.tree, Constraint_Tree_Item(page, r, 0),
                                 lkrn_text::trim_right(labels.back()), item);
    // The entry goes to the end even when its relation is in the middle of the tree, because items
    // follow insertion and not display order. After the push, labels.size() is the new member's
    // number.
    page.items.push_back({r, static_cast<int>(labels.size())});
    Tie_Named_Value(c->name, n, c->factor);
    return true;
}

bool Delete_Constraint(Constraint_Page &page) {
    const auto [r, k] = selected(page);
    const Constraint_Relation *rel = relation_of(page, r);
    if (!rel) {
        lkrn_gui_messages::Error_Message("Not found the Parent");
        return false;
    }
    int expanded = 0;
    // Read before the tree is rebuilt, since refilling it discards the expanded state.
    w::WDialogGetTreeViewState(page.tree, Constraint_Tree_Item(page, r, 0), expanded);
    // Copied, because the record it comes from may be erased below.
    const std::string text = k == 0 ? rel->title : rel->labels[static_cast<std::size_t>(k - 1)];
    Untie_Named_Value(text);
    // A relation needs a root and at least one member. With members A and B, deleting B keeps the
    // relation; deleting A after that removes it whole, as does deleting the root at any time.
    const bool member_only = k > 0 && rel->labels.size() >= 2;
    if (member_only) {
        auto &labels = page.relations[static_cast<std::size_t>(r - 1)].labels;
        labels.erase(labels.begin() + (k - 1));
    } else {
        page.relations.erase(page.relations.begin() + (r - 1));
        // Closes the gap so that numbers match positions again: with relation 2 of 4 gone, 3 and 4
        // become 2 and 3.
        for (std::size_t p = 0; p < page.relations.size(); ++p)
            page.relations[p].number = static_cast<int>(p) + 1;
    }
    Fill_Constraint_Tree(page);
    // Only a relation that survived has a root to restore.
    if (member_only)
        w::WDialogSetTreeViewState(page.tree, Constraint_Tree_Item(page, r, 0), expanded);
    return true;
}

bool Modify_Constraint(Constraint_Page &page) {
    const auto [r, k] = selected(page);
    const Constraint_Relation *rel = relation_of(page, r);
    if (!rel)
        return false;
    const std::string text = k == 0 ? rel->title : rel->labels[static_cast<std::size_t>(k - 1)];
    const std::string name = Relation_Name(text);
    float f = 0.0f;
    {
        w::WInfoError();
        // The factor's text is looked for 7 characters past the length of the name; min keeps
        // substr within a short text.
        std::string rest = text.substr(std::min(text.size(), name.size() + 7));
        const float provisional = w::INextReal(rest);
        if (w::WInfoError() == 0)
            f = provisional;
    }
    int n = 0;
    float *code = name.empty() ? nullptr : Named_Code(name);
    // The codeword is the better source: when it is found, its factor replaces the one parsed from
    // the text and its number is kept for tying.
    if (code)
        Split_Code(*code, n, f);
    const Refined_Name_List &names = names_of(page);
    int entry = 0;
    // The first list entry that occurs within the name, or equals it apart from blanks, is
    // preselected; with no match entry stays 0.
    for (int i = 0; i < names.count && i < static_cast<int>(names.names.size()); ++i)
        if (name.find(names.names[static_cast<std::size_t>(i)]) != std::string::npos ||
            lkrn_text::trim(name) == lkrn_text::trim(names.names[static_cast<std::size_t>(i)])) {
            entry = i + 1;
            break;
        }
    const auto c = choose(names, entry, f, true);
    if (!c)
        return false;
    // Uses the relation's own name and not the one returned by the dialog; only the factor is
    // taken from there.
    const std::string changed = Relation_Text(name, c->factor, k == 0, true);
    auto &record = page.relations[static_cast<std::size_t>(r - 1)];
    (k == 0 ? record.title : record.labels[static_cast<std::size_t>(k - 1)]) = record_text(changed);
    w::WDialogSelect(page.page);
    // Changing the text in place keeps the item numbers and the expanded branches, so no refill is
    // needed.
    w::WDialogSetTreeViewString(page.tree, Constraint_Tree_Item(page, r, k),
                                lkrn_text::trim_right(record_text(changed)));
    // Ties the value to the same parameter number as before, now with the new factor.
    if (code)
        Tie_Named_Value(name, n, c->factor);
    return true;
}

} // namespace lkrn_vosil
