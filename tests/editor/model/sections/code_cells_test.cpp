/*
 * Checks how codewords are read, counted and named over a small model. A codeword packs a
 * parameter number times ten plus a multiplier, with one sign for the whole, so -20.5 is number 2
 * with -0.5. The tests write codes straight into the atom and pattern tables, then ask for a
 * status, a sharer count or a name list drawn from them, so the codes have to be set first.
 */
#include "editor/model/sections/code_cells.h"

#include <gtest/gtest.h>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "tests/engine/support/small_model.h"

namespace t = lkrn_engine_tables;
namespace v = lkrn_vosil;

namespace {

class Code_Cells_Section_Test : public lkrn_test::Small_Model_Test {
protected:
    void SetUp() override {
        Small_Model_Test::SetUp();
        // One pattern, one phase and four atoms bring the cells the tests write to within the
        // model's counts.
        lkrn_run_dimensions::Run_Dimensions.NPATT = 1;
        t::Nph = 1;
        t::Phase_Header(1).Nat = 4;
        for (int a = 1; a <= 4; ++a)
            t::Atom(a) = "A" + std::to_string(a);
    }
};

// The status of a codeword counts the model's other codewords with its number.
TEST_F(Code_Cells_Section_Test, StatusBySharersOverTheModel) {
    const struct {
        float code, other; // other: a second codeword of the model (atom 2, slot 1), 0 none
        const char *status;
    } cases[] = {
        {0.0005f, 0.0f, "fixed"}, {1.0f, 0.0f, "refin"},   {-1.0005f, 0.0f, "refin"},
        {21.0f, 0.0f, "refin"},   {21.0f, 20.5f, "refco"}, {21.0f, -21.0f, "refco"},
        {9.0f, 0.0f, "refin"},    {21.0f, 31.0f, "refin"},
    };
    for (const auto &c : cases) {
        // Both cells are written for each case, so an other of 0 also clears the sharer left by
        // the case before.
        t::Atom_Param_Table.code(1, 1) = c.code;
        t::Atom_Param_Table.code(2, 1) = c.other;
        EXPECT_EQ(v::Code_Status(c.code), c.status) << c.code << " " << c.other;
        // The one count made for a dialog fill gives the same answers.
        v::Code_Count_Scope scope;
        EXPECT_EQ(v::Code_Status(c.code), c.status) << c.code << " " << c.other;
    }
    // Sharers: the code itself is not one of them.
    t::Atom_Param_Table.code(1, 1) = t::Atom_Param_Table.code(2, 1) = 0.0f;
    // One is taken off for the code itself, stored or not: 0.4 finds nothing and gives 0 - 1 = -1,
    // a lone stored 21.0 gives 1 - 1 = 0.
    EXPECT_EQ(v::Count_Code_Sharers(0.4f), -1);
    t::Atom_Param_Table.code(1, 1) = 21.0f;
    EXPECT_EQ(v::Count_Code_Sharers(21.0f), 0);
    t::Pattern_Globals.code(1, 14) = -20.5f;
    EXPECT_EQ(v::Count_Code_Sharers(21.0f), 1);
    // 9.6 rounds to number 1 here, where a stored 9.6 has number 0.
    t::Atom_Param_Table.code(3, 2) = 11.0f;
    // 9.6 is not stored, so 11.0 passes for its own entry and leaves no sharer; 12.0, also number
    // 1, then makes one.
    EXPECT_EQ(v::Code_Status(9.6f), "refin");
    t::Atom_Param_Table.code(4, 2) = 12.0f;
    EXPECT_EQ(v::Code_Status(9.6f), "refco");
}

TEST_F(Code_Cells_Section_Test, NumberAndMultiplierOfACodeword) {
    const struct {
        float held;
        bool ticked;
        float stored;
    } boxes[] = {{0.0f, true, 1.0f},     {31.0f, false, 0.0f}, {31.0f, true, 31.0f},
                 {-30.5f, true, -30.5f}, {0.0f, false, 0.0f},  {0.0005f, true, 1.0f}};
    // A held code that counts as fixed, 0.0005 included, becomes a plain 1.0 when ticked; other
    // held codes keep their number and multiplier.
    for (const auto &c : boxes)
        EXPECT_FLOAT_EQ(v::Ticked_Code(c.ticked, c.held), c.stored) << c.held << " " << c.ticked;
    // The multiplier's sign goes to the whole codeword: 3 * 10 + 0.5 = 30.5, then negated, not 30
    // - 0.5 = 29.5.
    EXPECT_FLOAT_EQ(v::Compose_Code(3, -0.5f), -30.5f);
    const struct {
        float code;
        int n;
        float m;
    } splits[] = {{-30.5f, 3, -0.5f}, {11.5f, 1, 1.5f}, {-21.0f, 2, -1.0f}};
    for (const auto &c : splits) {
        int n = 0;
        float m = 0;
        v::Split_Code(c.code, n, m);
        EXPECT_EQ(n, c.n) << c.code;
        EXPECT_FLOAT_EQ(m, c.m) << c.code;
    }
}

TEST_F(Code_Cells_Section_Test, RefinedNameListsOfTheModel) {
    t::Atom_Param_Table.code(1, 1) = 11.0f;
    t::Atom_Param_Table.code(4, 4) = 21.0f;
    t::Pattern_Globals.code(1, 1) = 31.0f;
    v::Build_Refined_Name_List("XL");
    ASSERT_EQ(v::Refined_Atom_Names.count, 2);
    EXPECT_EQ(v::Refined_Atom_Names.names.front(), "X_A1_ph1            ");
    EXPECT_EQ(v::Refined_Atom_Names.names.back(), "Biso_A4_ph1         ");
    v::Build_Refined_Name_List("gl");
    EXPECT_EQ(v::Refined_Pattern_Names.count, 1);
    v::Build_Refined_Name_List("nv");
    EXPECT_EQ(v::Refined_Kvec_Names.count, 0);
    // An unknown kind leaves every list as it was.
    v::Build_Refined_Name_List("zz");
    EXPECT_EQ(v::Refined_Atom_Names.count, 2);
    v::Free_Refined_Name_Lists();
    EXPECT_TRUE(v::Refined_Atom_Names.names.empty());
    // The lookup needs neither the padding nor the freed lists, and points at the table's own
    // codeword, not a copy.
    EXPECT_EQ(v::Named_Code("X_A1_ph1"), &t::Atom_Param_Table.code(1, 1));
    EXPECT_EQ(v::Named_Code("nonsense"), nullptr);
}

} // namespace
