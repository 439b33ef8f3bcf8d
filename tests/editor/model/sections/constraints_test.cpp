/*
 * Checks how values sharing a parameter number are listed as relations, and how they are tied and
 * untied by name. Codewords of the atom table are gathered by number into a page's relations, each
 * a root text with child texts; tying or untying a named value writes its codeword anew. The pages
 * and the highest parameter number are shared state that the fixture resets after each test.
 */
#include "editor/model/sections/constraints.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/codes/param_names.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/fixed_text.h"
#include "tests/engine/support/small_model.h"

namespace t = lkrn_engine_tables;
namespace v = lkrn_vosil;

namespace {

class Constraints_Section_Test : public lkrn_test::Small_Model_Test {
protected:
    void TearDown() override {
        v::Constraint_Pages.clear();
        v::Highest_Param_Number = 0;
        Small_Model_Test::TearDown();
    }
};

// A root is its relation's number; a child's number leaves room for every root, however many
// relations the page holds.
TEST_F(Constraints_Section_Test, IdentifiersAndItemTexts) {
    // Member 0 is the root. A child is relation * 1000 + member, but among 1001 relations the
    // first child of relation 1 would then be 1001, the last root's number, so the step grows to
    // 10000; for 20000 relations it is 100000, and 3 * 100000 + 12 = 300012.
    const struct {
        int relation, member, relations, id;
    } cases[] = {{1, 0, 0, 1},        {1, 1, 0, 1001},       {2, 1, 3, 2001},
                 {1, 1, 1001, 10001}, {1001, 0, 1001, 1001}, {3, 12, 20000, 300012}};
    for (const auto &c : cases)
        EXPECT_EQ(v::Constraint_Identifier(c.relation, c.member, c.relations), c.id)
            << c.relation << " " << c.member << " " << c.relations;
    EXPECT_EQ(v::Relation_Text("X_Pb_ph1", 1.0f, true),
              "X_Pb_ph1                     Factor:      1.0000");
    EXPECT_EQ(v::Relation_Text("X_S_ph1", 0.5f, false),
              "X_S_ph1                    Factor:      0.5000");
    EXPECT_EQ(v::Relation_Text("X_S_ph1", -0.5f, false, true).find("Factor:      -0.5000"), 27u);

    v::Constraint_Page page;
    page.items = {{1, 0}, {1, 1}, {2, 0}};
    // The result is the item's position counted from 1, and 0 for a pair the page does not hold.
    EXPECT_EQ(v::Constraint_Tree_Item(page, 2, 0), 3);
    EXPECT_EQ(v::Constraint_Tree_Item(page, 1, 1), 2);
    EXPECT_EQ(v::Constraint_Tree_Item(page, 2, 1), 0);
}

// A parameter number shared by two values makes one relation: the root is the parameter's
// name with the first factor, a child each further value; one value alone is no relation.
TEST_F(Constraints_Section_Test, SharedNumbersListedWithTheirFactors) {
    t::Nph = 1;
    t::Phase_Header(1).Nat = 3;
    t::Atom(1) = "Pb";
    t::Atom(2) = "S";
    t::Atom(3) = "O1";
    // 41.0 and 40.5 are number 4 with factors 1.0 and 0.5; 91.0 is number 9, the highest in use.
    t::Atom_Param_Table.code(1, 1) = 41.0f;
    t::Atom_Param_Table.code(2, 1) = 40.5f;
    t::Atom_Param_Table.code(3, 3) = 91.0f;
    lkrn_work_arrays::Allocate_Work_Arrays();
    v::Highest_Param_Number = 9;
    int highest = 9;
    lkrn_param_names::Get_Param_Name(highest);
    v::Constraint_Pages = {{10, 11, "glb", {}, 9, {}}, {20, 21, "xl", {}, 9, {}}};
    v::Build_Relation_List("glb");
    v::Build_Relation_List("xl");
    EXPECT_TRUE(v::Constraint_Page_For(10)->relations.empty());
    const auto &r = v::Constraint_Page_For(20)->relations;
    ASSERT_EQ(r.size(), 1u);
    // This is the relation's place on the page, not the parameter number 4.
    EXPECT_EQ(r[0].number, 1);
    EXPECT_EQ(r[0].title.size(), 50u);
    EXPECT_EQ(lkrn_text::trim_right(r[0].title),
              "X_Pb_ph1                     Factor:      1.0000");
    ASSERT_EQ(r[0].labels.size(), 1u);
    EXPECT_EQ(lkrn_text::trim_right(r[0].labels[0]),
              "X_S_ph1                    Factor:      0.5000");
    EXPECT_EQ(v::Constraint_Page_For(30), nullptr);
}

// A member joins its root's parameter number with its factor, and is refined alone once
// deleted; the item texts give the names, a factor of 10 or more is refused.
TEST_F(Constraints_Section_Test, MembersTiedAndUntiedByName) {
    t::Nph = 1;
    t::Phase_Header(1).Nat = 2;
    t::Atom(1) = "Pb";
    t::Atom(2) = "S";
    t::Atom_Param_Table.code(1, 1) = 41.0f;
    const std::string text = v::Relation_Text("X_S_ph1", 0.5f, false);
    EXPECT_EQ(v::Relation_Name(text), "X_S_ph1                    ");
    EXPECT_EQ(v::Relation_Name("no factor here"), "");
    // 1.0 is the factor held in 41.0 and also the answer for an unknown name, so it does not tell
    // whether the name exists.
    EXPECT_FLOAT_EQ(v::Relation_Factor("X_Pb_ph1"), 1.0f);
    EXPECT_FLOAT_EQ(v::Relation_Factor("nonsense"), 1.0f);
    ASSERT_TRUE(v::Tie_Named_Value("X_S_ph1", 4, -0.5f));
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.code(2, 1), -40.5f);
    EXPECT_FLOAT_EQ(v::Relation_Factor("X_S_ph1"), -0.5f);
    EXPECT_FALSE(v::Tie_Named_Value("nonsense", 4, 1.0f));
    ASSERT_TRUE(v::Untie_Named_Value(text));
    // 1.0 carries no parameter number: the value stays refined but shares with nothing, where 0
    // would fix it.
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.code(2, 1), 1.0f);
    EXPECT_FALSE(v::Untie_Named_Value("X_S_ph1"));
    // A factor of 10 or more would spill into the number: number 4 with 12.0 gives 52.0, which
    // reads as number 5 with 2.0.
    for (const auto &[f, ok] : {std::pair{0.5f, true},
                                {-9.99f, true},
                                {0.0f, false},
                                {10.0f, false},
                                {-10.0f, false},
                                {12.0f, false}})
        EXPECT_EQ(v::Valid_Relation_Factor(f), ok) << f;
}

} // namespace
