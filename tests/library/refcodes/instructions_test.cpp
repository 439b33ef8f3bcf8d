/*
 * Checks how refinement instructions are parsed and applied, from splitting a line into directive
 * groups and looking up code names and atom labels to reading whole sets of lines. Tables of lines
 * go to the reader, and the resulting parameter vector, error text and error line are compared.
 * Codes and errors live in global state and in the atom list, so the reader tests start each case
 * with a fresh vector and newly built atoms.
 */
#include <gtest/gtest.h>

#include "library/refcodes/refcodes.h"
#include "library/runtime/fixed_text.h"
#include "refcodes_test_util.h"

namespace {
using namespace lkrn_refcodes;
using refcodes_test::atom;
using refcodes_test::atoms;
using refcodes_test::group;

TEST(DirectiveGroups, SplitTable) {
    // A keyword does not open a new group in every position: BISO after XYZ, or a second XYZ,
    // stays in the group before it. GrammarTable shows the effect, where the words left in the
    // group fail as atom labels.
    const struct {
        const char *text;
        std::vector<std::string> groups;
    } cases[] = {
        {"BISO C1 C2", {"BISO C1 C2"}},         {"BISO C2 XYZ C1", {"BISO C2 ", "XYZ C1"}},
        {"XYZ C1 BISO C2", {"XYZ C1 BISO C2"}}, {"XYZ C1 OCC C2", {"XYZ C1 ", "OCC C2"}},
        {"XYZ C1 XYZ C2", {"XYZ C1 XYZ C2"}},   {"xyz c1 occ c2", {"xyz c1 ", "occ c2"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        std::array<std::string, 5> g;
        int n = 0;
        Split_Directive_Groups(c.text, n, g);
        ASSERT_EQ(n, static_cast<int>(c.groups.size()));
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(g[i], lkrn_text::fit(c.groups[i], 132));
    }
}

// The array length sets the limit. Three groups do not fit in two places, and the count comes back
// as 0, not 2, so a caller looping over it handles nothing of the refused line.
TEST(DirectiveGroups, MoreGroupsThanRoomAreRefused) {
    Reset_Codes_Error();
    std::array<std::string, 2> g;
    int n = 0;
    Split_Directive_Groups("XYZ C1 OCC C2 ALL C3", n, g);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(Codes_Error_Flag);
    EXPECT_EQ(Codes_Error_Text, "More than 2 directive groups in: XYZ C1 OCC C2 ALL C3");
}

// Code names are numbered from 1 and matched in any case; 0 means unknown. Labels count in their
// first six characters and the first match wins, so X_CARBON1 finds CARBON at 1 and not CARBON1 at
// 2.
TEST(CodeNames, WordRules) {
    auto l = atoms({atom("CARBON", 0, 0, 0), atom("CARBON1", 0, 0, 0), atom("C1", 0, 0, 0)});
    EXPECT_EQ(Code_Name_Number("X_C1"), 1);
    EXPECT_EQ(Code_Name_Number("Bns_O2"), 12);
    EXPECT_EQ(Code_Name_Number("occ_C1"), 5);
    EXPECT_EQ(Code_Name_Number("Th_L_C1"), 0);
    EXPECT_EQ(Find_Atom_Label("X_CARBON1", l), 1);
    EXPECT_EQ(Find_Atom_Label("x_c1", l), 3);
}

struct Grammar_Case {
    std::vector<std::string> lines;
    const char *error;              // nullptr: no error
    std::vector<std::string> names; // vector after the reading
};

// Three atoms of a triclinic cell; every case starts from nothing refined.
TEST(Instructions, GrammarTable) {
    // An instruction must start in the first column: an indented VARY does nothing, like one
    // behind an exclamation mark. Errors do not roll back, so VARY XYZ C1 BISO C2 refines C1
    // before it fails on the rest, whereas a group of more than 30 words is refused before an atom
    // is touched. After FIX CENT a later VARY XYZ on C1 adds nothing and raises no error.
    const Grammar_Case cases[] = {
        {{" VARY XYZ C1", "! VARY XYZ C1", "VARY OCC C1 ! comment"}, nullptr, {"Occ_C1"}},
        {{"FIX"}, "Option not defined", {}},
        {{"VARY XYZ", "FIX XYZ"}, nullptr, {}},
        {{"VAR XYZ C1", "VARYING XYZ C1"}, nullptr, {"X_C1", "Y_C1", "Z_C1"}},
        {{"VARY BISO C1 C2", "FIXED BISO C1 C2"}, nullptr, {}},
        {{"VARY BISO C2 XYZ C1"}, nullptr, {"B_C2", "X_C1", "Y_C1", "Z_C1"}},
        {{"VARY XYZ C1 BISO C2"}, " Atom label not found for C1 BISO C2", {"X_C1", "Y_C1", "Z_C1"}},
        {{"VARY XYZ C1 XYZ C2"}, " Atom label not found for C1 XYZ C2", {"X_C1", "Y_C1", "Z_C1"}},
        {{"FIX CENT C1", "VARY XYZ C1"}, nullptr, {}},
        {{"VARY X_C1 +0.5"}, " Atom label not found for X_C1 +0.5", {"X_C1"}},
        {{"VARY XYZ Th_L_C1"}, "Code-name not found for Th_L_C1", {}},
        {{"VARY OCC 0.1 0.2 0.3 1 5"}, "Only numbers in 0.1 0.2 0.3 1 5", {}},
        {{"VARY 0.0 1.0 C1"}, "Option not defined", {}},
        {{"VARY X_CARBON1"}, nullptr, {"X_CARBON"}},
        {{"VARY OCC C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 "
          "C1 C1 C1 C1 C1 C2"},
         "More than 30 words in the group: C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 "
         "C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C2",
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines[0]);
        refcodes_test::fresh(40);
        auto l = atoms({atom("C1", 0.1f, 0.2f, 0.3f), atom("C2", 0.4f, 0.5f, 0.6f),
                        atom("CARBON", 0.7f, 0.8f, 0.9f)});
        Read_Refinement_Codes(refcodes_test::file_list(c.lines), 1,
                              static_cast<int>(c.lines.size()), l, group("P 1"));
        EXPECT_EQ(Codes_Error_Flag, c.error != nullptr) << Codes_Error_Text;
        if (c.error) {
            EXPECT_EQ(Codes_Error_Text, c.error);
        }
        ASSERT_EQ(Refinable_Vector.param_count, static_cast<int>(c.names.size()));
        for (std::size_t k = 0; k < c.names.size(); ++k)
            EXPECT_EQ(Refinable_Vector.name[k], c.names[k]);
    }
}

TEST(Instructions, NumbersGiveBoundsStepAndCondition) {
    // A single number serves as both bounds, so 0.5 gives bounds 0.5 and 0.5 with step 0.
    // Otherwise the numbers are lower bound, upper bound, step and condition. OCC without an atom
    // name applies to the list, here one atom.
    const struct {
        const char *line;
        std::array<float, 3> limits;
        int condition;
    } cases[] = {
        {"VARY Occ_C1 0.5", {0.5f, 0.5f, 0.0f}, 0},
        {"VARY X_C1 0.1 0.9 0.01 2 7", {0.1f, 0.9f, 0.01f}, 2},
        {"VARY OCC 0.0 1.0 0.1 2", {0.0f, 1.0f, 0.1f}, 2},
        {"VARY OCC C1 0.0 1.0 0.05", {0.0f, 1.0f, 0.05f}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        refcodes_test::fresh(10);
        auto l = atoms({atom("C1", 0.1f, 0.2f, 0.3f)});
        Read_Refinement_Codes(refcodes_test::file_list({c.line}), 1, 1, l, group("P 1"));
        EXPECT_FALSE(Codes_Error_Flag) << Codes_Error_Text;
        ASSERT_EQ(Refinable_Vector.param_count, 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(Refinable_Vector.limits[0][i], c.limits[i]);
        EXPECT_EQ(Refinable_Vector.condition[0], c.condition);
        EXPECT_EQ(Refinable_Vector.owner[0], 1);
    }
}

// A failing EQUAL or restraint line must still be reported after later lines
// clear the error state.
TEST(Instructions, FirstFailingEqualOrRestraintLineIsKept) {
    refcodes_test::fresh(10);
    auto l = atoms({atom("C1", 0.1f, 0.2f, 0.3f), atom("O2", 0.4f, 0.5f, 0.6f)});
    const auto f = refcodes_test::file_list(
        {"DFIX 2.1 C1 O2", "DFIX 2.1 C1 Q9", "EQUAL X_C1 X_O2", "VARY XYZ C1", "EQUAL X_C1 X_O2"});
    Allocate_Restraints_Lists(f);
    Read_Refinement_Codes(f, 1, 5, l, group("P 1"));
    EXPECT_TRUE(Codes_Error_Flag);
    EXPECT_EQ(Codes_Error_Text, "  Some atom names in2.1 C1 Q9 not found in the asymmetric unit");
    EXPECT_EQ(Restraint_Lists.distance_count, 1);
    EXPECT_EQ(l.Atom[1].X_Code[0], 1);
    EXPECT_EQ(Codes_Error_Line, 2);
}

// The line reported with a failure is the one whose text the message gives.
TEST(Instructions, FailureNamesItsLine) {
    const struct {
        std::vector<std::string> lines;
        int line;
    } cases[] = {
        {{"VARY XYZ C1", "VARY XYZ Q1", "VARY XYZ O2"}, 2},
        {{"! the codes", " VARY XYZ Q1", "FIX"}, 3},
        {{"EQUAL X_C1 X_Q1", "VARY XYZ C1", "EQUAL X_C1 X_Q2", "DFIX 2.1 C1 O2"}, 3},
        {{"VARY XYZ C1", "EQUAL X_C1 X_O2"}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines[0]);
        refcodes_test::fresh(10);
        auto l = atoms({atom("C1", 0.1f, 0.2f, 0.3f), atom("O2", 0.4f, 0.5f, 0.6f)});
        const auto f = refcodes_test::file_list(c.lines);
        Allocate_Restraints_Lists(f);
        Read_Refinement_Codes(f, 1, static_cast<int>(c.lines.size()), l, group("P 1"));
        EXPECT_EQ(Codes_Error_Flag, c.line != 0) << Codes_Error_Text;
        EXPECT_EQ(Codes_Error_Line, c.line) << Codes_Error_Text;
    }
}

} // namespace
