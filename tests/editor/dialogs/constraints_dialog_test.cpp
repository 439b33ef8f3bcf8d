// The constraints dialog and its relation editors on PbSO4: relations read from shared
// parameter numbers, the item texts, New, Add, Delete and Modify through
// dialog 246, the refusals, the normalisation on OK, and tied occupancies refined by kstr.
#include "editor/dialogs/constraints_dialog.h"

#include <QTreeWidget>
#include <algorithm>
#include <cmath>

#include "editor/dialogs/code_cells.h"
#include "editor/dialogs/constraint_relations.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "library/runtime/fixed_text.h"
#include "tests/editor/dialogs/dialogs_test_support.h"
#include "tests/functional/process.h"

namespace {

using namespace lkrn_test_support;
namespace v = lkrn_vosil;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;

// Slots of the atom table, its second subscript; the next line gives the atoms, its first
// subscript. Both count from 1.
constexpr int X = 1, Y = 2, Z = 3, Occ = 5;
constexpr int Pb = 1, S = 2, O1 = 3, O2 = 4, O3 = 5;

// Codewords are written straight into the model, the dialog is opened on them, and its buttons are
// pressed through messages. Results are read from three places that must agree: the page's
// relations, the tree items, and the codewords in the tables.
class Constraints_Dialog_Test : public Dialog_Test {
protected:
    static constexpr int D = v::Constraints_Info_Dialog;
    void open_pbso4() { open_example("pbso4n", "pbso4n"); }
    static float &code(int atom, int slot) { return t::Atom_Param_Table.code(atom, slot); }
    static float &value(int atom, int slot) { return t::Atom_Param_Table.value(atom, slot); }
    // Clears the codes of patterns, atoms and phases, so that the relations found are those a test
    // sets up itself. The codes of the propagation vectors are not touched.
    static void fix_everything() {
        std::fill(t::Pattern_Globals.codes.begin(), t::Pattern_Globals.codes.end(), 0.0f);
        std::fill(t::Atom_Param_Table.codes.begin(), t::Atom_Param_Table.codes.end(), 0.0f);
        std::fill(t::Phase_Param_Table.codes.begin(), t::Phase_Param_Table.codes.end(), 0.0f);
    }
    // The parameter number of a codeword, without sign and factor: 40.5 gives 4, and -70.5 gives
    // 7.
    static int number(float c) {
        int n = 0;
        float m = 0.0f;
        v::Split_Code(c, n, m);
        return n;
    }
    static bool press(int button) {
        return v::Constraints_Message(w::PushButton, message(D, button));
    }
    // The live page, not a copy, so a relation looked up again after a command shows its effect.
    static v::Constraint_Page &atoms() { return *v::Constraint_Page_For(v::Con_Atom_Page); }
    // The tab belongs to the main dialog, which has to be selected first because the inner dialogs
    // change the selection.
    static void show(int page) {
        w::WDialogSelect(D);
        w::WDialogSetTab(v::Con_Tabs, page);
    }
    // The tree item of relation r (member k) chosen, as a click would.
    static void select(int page, int tree, int r, int k = 0) {
        // Relations are the top-level items and members their children, both counted from 1; k = 0
        // stands for the root of the relation. A failed assertion leaves this helper alone, and
        // the calling test goes on.
        auto *tw = qobject_cast<QTreeWidget *>(w::detail::field_widget(page, tree));
        ASSERT_NE(tw, nullptr);
        QTreeWidgetItem *it = tw->topLevelItem(r - 1);
        ASSERT_NE(it, nullptr);
        if (k > 0)
            it = it->child(k - 1);
        ASSERT_NE(it, nullptr);
        tw->setCurrentItem(it);
    }
    static std::string item_text(int page, int tree, int r, int k = 0) {
        auto *tw = qobject_cast<QTreeWidget *>(w::detail::field_widget(page, tree));
        QTreeWidgetItem *it = tw ? tw->topLevelItem(r - 1) : nullptr;
        if (it && k > 0)
            it = it->child(k - 1);
        return it ? it->text(0).toStdString() : "<none>";
    }
    // The position counted from 1, as the option field expects, or 0 when the name is absent,
    // which answer() takes as "leave the name alone". The list is filled when the constraints
    // dialog opens, so ask after that.
    static int entry_of(const v::Refined_Name_List &list, const char *name) {
        for (std::size_t i = 0; i < list.names.size(); ++i)
            if (lkrn_text::trim(list.names[i]) == name)
                return static_cast<int>(i) + 1;
        return 0;
    }
    // Dialog 246 answered once it waits: the name entry, the factor, then a button.
    static void answer(int entry, const char *factor, int button = 1,
                       std::string *factor_shown = nullptr) {
        // The arguments are captured by value because the block runs after answer() has returned.
        // What factor_shown points to has to live until the dialog is answered.
        press_later(v::Parameter_Choice_Dialog, button, [=] {
            w::WDialogSelect(v::Parameter_Choice_Dialog);
            if (factor_shown) {
                float f = 0.0f;
                // Read before anything is typed, so this is the factor the dialog offered by
                // itself.
                w::WDialogGetReal(v::Pch_Factor, f);
                *factor_shown = std::to_string(f);
            }
            if (entry > 0)
                w::WDialogPutOption(v::Pch_Names, entry);
            if (factor)
                w::WDialogPutString(v::Pch_Factor, factor);
        });
    }
};

TEST_F(Constraints_Dialog_Test, NothingRefinedGivesOnlyTheMessage) {
    open_pbso4();
    fix_everything();
    EXPECT_FALSE(v::Open_Constraints_Dialog());
    EXPECT_EQ(boxes().back(), "Error Message: Nor refinable parameters were found!");
    EXPECT_EQ(w::detail::dialog_widget(D), nullptr);
}

TEST_F(Constraints_Dialog_Test, SharedNumbersListedWithTheirFactors) {
    open_pbso4();
    fix_everything();
    // 41 is number 4 with factor 1 and 40.5 is number 4 with factor 0.5, so the two x values form
    // one relation with Pb as its root.
    code(Pb, X) = 41.0f;
    code(S, X) = 40.5f;
    code(O1, Z) = 91.0f; // one value alone is no relation
    ASSERT_TRUE(v::Open_Constraints_Dialog());
    const auto &r = atoms().relations;
    ASSERT_EQ(r.size(), 1u);
    const std::string root = "X_Pb_ph1                     Factor:      1.0000";
    const std::string child = "X_S_ph1                    Factor:      0.5000";
    EXPECT_EQ(lkrn_text::trim_right(r[0].title), root);
    ASSERT_EQ(r[0].labels.size(), 1u);
    EXPECT_EQ(lkrn_text::trim_right(r[0].labels[0]), child);
    EXPECT_EQ(r[0].title.find("Factor:"), 29u);
    EXPECT_EQ(r[0].labels[0].find("Factor:"), 27u);
    EXPECT_EQ(item_text(v::Con_Atom_Page, v::Con_Atom_Tree, 1), root);
    EXPECT_EQ(item_text(v::Con_Atom_Page, v::Con_Atom_Tree, 1, 1), child);
    EXPECT_TRUE(v::Constraint_Page_For(v::Con_Global_Page)->relations.empty());
    EXPECT_FALSE(enabled(D, v::Con_Tabs) && enabled(v::Con_Kvec_Page, v::Con_Kvec_Tree));
    EXPECT_FALSE(press(2));
}

TEST_F(Constraints_Dialog_Test, NewAddDeleteAndModify) {
    open_pbso4();
    fix_everything();
    code(Pb, X) = 41.0f;
    code(S, X) = 40.5f;
    code(O1, X) = 71.0f;
    code(O3, Z) = 91.0f;
    ASSERT_TRUE(v::Open_Constraints_Dialog());
    // Opening renumbers the parameters: the numbers are taken as it left them.
    const int n1 = number(code(Pb, X)), n2 = number(code(O1, X));
    const float o1 = code(O1, X);
    show(v::Con_Atom_Page);
    // New: O1's x as relation 2; the model is unchanged.
    answer(entry_of(v::Refined_Atom_Names, "X_O1_ph1"), nullptr);
    EXPECT_TRUE(press(v::Con_New));
    ASSERT_EQ(atoms().relations.size(), 2u);
    EXPECT_EQ(lkrn_text::trim_right(atoms().relations[1].title),
              "X_O1_ph1                     Factor:       1.0000");
    EXPECT_FLOAT_EQ(code(O1, X), o1);
    // Add to relation 2 with factor -0.5: -70.5 for number 7.
    select(v::Con_Atom_Page, v::Con_Atom_Tree, 2);
    answer(entry_of(v::Refined_Atom_Names, "Z_O3_ph1"), "-0.5");
    EXPECT_TRUE(press(v::Con_Add));
    EXPECT_FLOAT_EQ(code(O3, Z), -(10.0f * static_cast<float>(n2) + 0.5f));
    // Tree items are counted from the top, roots and members alike: relation 1 takes items 1 and
    // 2, the root of relation 2 is item 3 and its member item 4.
    EXPECT_EQ(v::Constraint_Tree_Item(atoms(), 2, 1), 4);
    EXPECT_EQ(item_text(v::Con_Atom_Page, v::Con_Atom_Tree, 2, 1),
              "Z_O3_ph1                   Factor:      -0.5000");
    // Factors the codeword cannot hold are refused, the dialog staying open.
    for (const char *bad : {"10", "0", "-12.5"}) {
        select(v::Con_Atom_Page, v::Con_Atom_Tree, 1);
        press_later(v::Parameter_Choice_Dialog, 1, [bad] {
            w::WDialogSelect(v::Parameter_Choice_Dialog);
            w::WDialogPutString(v::Pch_Factor, bad);
            // The refusal keeps dialog 246 open, so a Cancel is queued from inside the first
            // answer. Without it the dialog would go on waiting and press would not return.
            press_later(v::Parameter_Choice_Dialog, 2);
        });
        press(v::Con_Add);
        EXPECT_EQ(boxes().back(),
                  "Error Message: The factor must be a number other than 0, between -10 and 10")
            << bad;
        EXPECT_EQ(atoms().relations[0].labels.size(), 1u) << bad;
    }
    // Modify shows the member's multiplier with the name locked, and writes the new factor.
    select(v::Con_Atom_Page, v::Con_Atom_Tree, 1, 1);
    std::string shown;
    answer(0, "0.25", 1, &shown);
    EXPECT_TRUE(press(v::Con_Modify));
    EXPECT_EQ(shown, std::to_string(0.5f));
    EXPECT_FLOAT_EQ(code(S, X), 10.0f * static_cast<float>(n1) + 0.25f);
    EXPECT_EQ(lkrn_text::trim_right(atoms().relations[0].labels[0]),
              "X_S_ph1                    Factor:       0.2500");
    // Delete of a member fixes it and closes the relation when it was the only one.
    select(v::Con_Atom_Page, v::Con_Atom_Tree, 1, 1);
    EXPECT_TRUE(press(v::Con_Delete));
    // The codeword ends as a bare 1, without a parameter number, so S no longer shares anything
    // with Pb.
    EXPECT_FLOAT_EQ(code(S, X), 1.0f);
    // The relation of O1 and O3 is the one left. It moves up and becomes number 1, which is why
    // its member is now found at relation 1, member 1.
    ASSERT_EQ(atoms().relations.size(), 1u);
    EXPECT_EQ(atoms().relations[0].number, 1);
    EXPECT_EQ(item_text(v::Con_Atom_Page, v::Con_Atom_Tree, 1, 1),
              "Z_O3_ph1                   Factor:      -0.5000");
    // The root keeps both its number and its factor although its relation is gone.
    EXPECT_FLOAT_EQ(code(Pb, X), 10.0f * static_cast<float>(n1) + 1.0f);
    // Nothing chosen: Add and Delete name the missing parent.
    auto *tw =
        qobject_cast<QTreeWidget *>(w::detail::field_widget(v::Con_Atom_Page, v::Con_Atom_Tree));
    tw->setCurrentItem(nullptr);
    EXPECT_TRUE(press(v::Con_Delete));
    EXPECT_EQ(boxes().back(), "Error Message: Not found the Parent");
    // The pattern page has no refined value: nothing to offer.
    show(v::Con_Global_Page);
    EXPECT_TRUE(press(v::Con_New));
    EXPECT_EQ(boxes().back(), "Error Message: No refined parameter of this kind to choose from");
    EXPECT_TRUE(v::Constraint_Page_For(v::Con_Global_Page)->relations.empty());
    // OK after commands normalises: y of Pb on the mirror loses its code.
    code(Pb, Y) = 51.0f;
    EXPECT_FALSE(press(1));
    EXPECT_FLOAT_EQ(code(Pb, Y), 0.0f);
    // The tie outlives the normalisation: both values still share one number, whatever it now is,
    // and the minus sign of O3's factor is kept.
    EXPECT_EQ(number(code(O3, Z)), number(code(O1, X)));
    EXPECT_LT(code(O3, Z), 0.0f);
}

TEST_F(Constraints_Dialog_Test, DeletingARootRenumbersTheRest) {
    open_pbso4();
    fix_everything();
    // Three relations of two values: Pb gets 11 and 10.5, S 21 and 20.5, O1 31 and 30.5, with x as
    // the root and z as the member.
    for (int a : {Pb, S, O1}) {
        code(a, X) = 10.0f * static_cast<float>(a) + 1.0f;
        code(a, Z) = 10.0f * static_cast<float>(a) + 0.5f;
    }
    ASSERT_TRUE(v::Open_Constraints_Dialog());
    ASSERT_EQ(atoms().relations.size(), 3u);
    show(v::Con_Atom_Page);
    select(v::Con_Atom_Page, v::Con_Atom_Tree, 1);
    EXPECT_TRUE(press(v::Con_Delete));
    EXPECT_FLOAT_EQ(code(Pb, X), 1.0f);
    EXPECT_GE(number(code(Pb, Z)), 1); // its member keeps the number
    // Two relations remain and close the gap in the numbering, so the former third one, rooted at
    // X_O1, is now number 2. With two items in each relation its member is item 4.
    ASSERT_EQ(atoms().relations.size(), 2u);
    EXPECT_EQ(atoms().relations[0].number, 1);
    EXPECT_EQ(atoms().relations[1].number, 2);
    EXPECT_EQ(atoms().relations[1].title.substr(0, 8), "X_O1_ph1");
    EXPECT_EQ(v::Constraint_Tree_Item(atoms(), 2, 1), 4);
    // OK without a command does not normalise; opening and cancelling does.
    code(Pb, Y) = 51.0f;
    // Cancel leaves the y code of Pb at 51, even though a Delete was made before it. After the
    // dialog is opened again and closed with OK, the code is 0.
    EXPECT_FALSE(press(2));
    EXPECT_FLOAT_EQ(code(Pb, Y), 51.0f);
    ASSERT_TRUE(v::Open_Constraints_Dialog());
    EXPECT_FALSE(press(1));
    EXPECT_FLOAT_EQ(code(Pb, Y), 0.0f);
}

TEST_F(Constraints_Dialog_Test, OppositeVectorsAreRebuiltNotDoubled) {
    open_pbso4();
    fix_everything();
    auto &h = t::Phase_Header(1);
    auto &kv = t::Kvec_Param_Table;
    using K = t::Kvec_Param_Table_Type;
    // The model holds the given vector and its opposite, counted together.
    h.Nvk = 2;
    // One given vector and its opposite make Nvk 2, with the mark saying that opposites are
    // included. Both vectors are filled by hand below with opposite values and opposite codes.
    h.Nvk_Mark = 'Y';
    kv.values[K::index(1, 1, 1)] = 0.5f;
    kv.codes[K::index(1, 1, 1)] = 1.0f;
    kv.values[K::index(1, 2, 1)] = -0.5f;
    kv.codes[K::index(1, 2, 1)] = -1.0f;
    ASSERT_TRUE(v::Open_Constraints_Dialog());
    // Still 2: opening the dialog must not add the opposite of a vector that already has one.
    EXPECT_EQ(h.Nvk, 2);
    auto &vectors = *v::Constraint_Page_For(v::Con_Kvec_Page);
    // The codes 1 and -1 have become a single relation, in which the opposite vector is a member
    // with factor -1.
    ASSERT_EQ(vectors.relations.size(), 1u);
    ASSERT_EQ(vectors.relations[0].labels.size(), 1u);
    EXPECT_NE(vectors.relations[0].labels[0].find("Factor:     -1.0000"), std::string::npos)
        << vectors.relations[0].labels[0];
    EXPECT_TRUE(enabled(v::Con_Kvec_Page, v::Con_Kvec_Tree));
    // A command, then OK: the opposites are made again from the halved count.
    show(v::Con_Kvec_Page);
    select(v::Con_Kvec_Page, v::Con_Kvec_Tree, 1);
    // No name is chosen, as Modify keeps it; the root's factor becomes 0.5. After OK the opposite
    // vector has to follow with the same codeword negated.
    answer(0, "0.5");
    EXPECT_TRUE(press(v::Con_Modify));
    EXPECT_FALSE(press(1));
    EXPECT_EQ(h.Nvk, 2);
    EXPECT_FLOAT_EQ(kv.codes[K::index(1, 2, 1)], -kv.codes[K::index(1, 1, 1)]);
    // The remainder by 10 drops the parameter number and leaves the factor: 10.5 gives 0.5.
    EXPECT_FLOAT_EQ(std::fmod(kv.codes[K::index(1, 1, 1)], 10.0f), 0.5f);
}

TEST_F(Constraints_Dialog_Test, AFullRelationTakesNoFurtherMember) {
    open_pbso4();
    fix_everything();
    // Slots 20 to 70 are 51 values that share number 2: one root and 50 members, exactly the most
    // a relation takes.
    for (int s = 20; s <= 70; ++s)
        t::Pattern_Globals.code(1, s) = 21.0f;
    ASSERT_TRUE(v::Open_Constraints_Dialog());
    auto &globals = *v::Constraint_Page_For(v::Con_Global_Page);
    ASSERT_EQ(globals.relations.size(), 1u);
    ASSERT_EQ(globals.relations[0].labels.size(), 50u);
    show(v::Con_Global_Page);
    select(v::Con_Global_Page, v::Con_Global_Tree, 1);
    // No answer is queued for dialog 246, because the full relation is refused before a name is
    // asked for.
    EXPECT_TRUE(press(v::Con_Add));
    EXPECT_EQ(boxes().back(), "Error Message: A constraint relation holds at most 50 values");
    EXPECT_EQ(globals.relations[0].labels.size(), 50u);
    EXPECT_FALSE(press(2));
}

TEST_F(Constraints_Dialog_Test, TiedOccupanciesRefineAsOneParameter) {
    open_pbso4();
    // Both occupancies are refined on their own at first, which puts them on the list of names
    // that New and Add offer.
    code(O1, Occ) = 1.0f;
    code(O2, Occ) = 1.0f;
    // The whole session is queued before the main button is pressed, because that call returns
    // once the dialog is closed. OK is pressed after the block has run.
    press_later(D, 1, [this] {
        show(v::Con_Atom_Page);
        answer(entry_of(v::Refined_Atom_Names, "Occ_O1_ph1"), nullptr);
        press(v::Con_New);
        // Add works on the chosen relation, so the new one is selected before the second occupancy
        // is tied to it.
        select(v::Con_Atom_Page, v::Con_Atom_Tree, 1);
        answer(entry_of(v::Refined_Atom_Names, "Occ_O2_ph1"), "1.0");
        press(v::Con_Add);
    });
    v::Main_Button(v::Btn_Constraints);
    int n1 = 0, n2 = 0;
    float m = 0.0f;
    v::Split_Code(code(O1, Occ), n1, m);
    v::Split_Code(code(O2, Occ), n2, m);
    // Without this check two untied codes, both with number 0, would pass the comparison that
    // follows.
    ASSERT_GT(n1, 0);
    EXPECT_EQ(n1, n2);
    save_and_reopen();
    EXPECT_FLOAT_EQ(code(O1, Occ), code(O2, Occ));
    const auto r = lkrn_test::run_process(KSTR_PATH, {"pbso4n"}, dir);
    ASSERT_EQ(r.status, 0) << r.out;
    // The reload brings the values refined by kstr into the model; until then it holds those of
    // the saved file.
    ASSERT_TRUE(command(lkrn_vosil::Cmd_Reload));
    // A value other than 0.5 shows that the refinement moved the occupancy, and equal values show
    // that both atoms followed the one shared parameter.
    EXPECT_NE(value(O1, Occ), 0.5f);
    EXPECT_FLOAT_EQ(value(O1, Occ), value(O2, Occ));
}

} // namespace
