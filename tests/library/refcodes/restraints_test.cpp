/*
 * Checks that restraint commands are counted from a listing, read into Restraint_Lists and printed
 * with their cost. Allocate_Restraints_Lists first sizes the distance, angle and torsion vectors
 * from whole command lines; the readers then take the same kind of line without its keyword and
 * fill the entries. Results and errors live in module globals, so the tests allocate, and where
 * they check errors also reset, before they read.
 */
#include <gtest/gtest.h>

#include "library/refcodes/refcodes.h"
#include "refcodes_test_util.h"

namespace {
using namespace lkrn_refcodes;
using refcodes_test::atom;
using refcodes_test::atoms;

// Only the labels matter to the readers, so the atoms share one position. Stored atom numbers
// count from 1: C1 is 1, O3 is 3.
lkrn_atoms::Atom_List_Type sample() {
    return atoms({atom("C1", 0, 0, 0), atom("O2", 0, 0, 0), atom("O3", 0, 0, 0),
                  atom("C4", 0, 0, 0), atom("C5", 0, 0, 0), atom("C6", 0, 0, 0)});
}

// No atom list is passed to the counting step, so sizes follow from the text alone. Lower-case
// keywords and leading blanks are accepted, and an unknown keyword such as FLAT adds nothing.
TEST(Restraints, CountingFormulas) {
    const struct {
        const char *line;
        int d, a, t;
    } cases[] = {
        {"DFIX 2.1 C1 O2", 1, 0, 0},
        {"dfix 2.1 0.1 C1 O2", 1, 0, 0},
        {"DFIX 2.1 0.1 C1 O2 C1 O3", 2, 0, 0},
        {"DFIX", 0, 0, 0},
        {"AFIX 109.5 C1 C2 C3 C4 C5 C6", 0, 2, 0},
        {"  TFIX 60 0.5 C1 O2 O3 C4", 0, 0, 1},
        {"DFIX 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17", 7, 0, 0},
        {"FLAT C1 O2", 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        // The sizes expected are those of one row, so the call has to replace the vectors of the
        // row before, not extend them.
        Allocate_Restraints_Lists(refcodes_test::file_list({c.line}));
        EXPECT_EQ(Restraint_Lists.distances.size(), static_cast<std::size_t>(c.d));
        EXPECT_EQ(Restraint_Lists.angles.size(), static_cast<std::size_t>(c.a));
        EXPECT_EQ(Restraint_Lists.torsions.size(), static_cast<std::size_t>(c.t));
        // The vector size is the room made; distance_count is how many entries a reader has
        // filled, still zero here.
        EXPECT_EQ(Restraint_Lists.distance_count, 0);
    }
    std::array<lkrn_structure_files::File_List_Type, 2> lists = {
        refcodes_test::file_list({"DFIX 2 C1 O2", "AFIX 1 C1 O2 O3"}),
        refcodes_test::file_list({"DFIX 2 C1 O2", "DFIX 2 C1 O3", "TFIX 1 C1 O2 O3 C4"})};
    std::array<int, 2> dl{}, al{}, tl{};
    // The arrays receive the counts per listing, while the shared vector holds the total: 1 + 2 =
    // 3 distances.
    Allocate_Restraints_Lists_Multi(lists, dl, al, tl);
    EXPECT_EQ(dl, (std::array<int, 2>{1, 2}));
    EXPECT_EQ(al, (std::array<int, 2>{1, 0}));
    EXPECT_EQ(tl, (std::array<int, 2>{0, 1}));
    EXPECT_EQ(Restraint_Lists.distances.size(), 3u);
}

TEST(Restraints, DfixReader) {
    auto l = sample();
    Allocate_Restraints_Lists(refcodes_test::file_list({"DFIX 1 1 1 1 1 1 1 1"}));
    Reset_Codes_Error();
    Read_DFIX_Line("2.1 C1 O2", l);
    // One line covers three rules: a sigma of 0.00001 is raised to 0.0001, c1 matches C1, and what
    // follows the first underscore of the second atom is kept as its symmetry code.
    Read_DFIX_Line("2.1 0.00001 c1 O2_2_655", l);
    Read_DFIX_Line("2.1 0.05 C1 O2 C1 O3", l);
    EXPECT_FALSE(Codes_Error_Flag);
    ASSERT_EQ(Restraint_Lists.distance_count, 4);
    const auto &d = Restraint_Lists.distances;
    // Without a second number the distance sigma defaults to 0.02.
    EXPECT_FLOAT_EQ(d[0].sigma, 0.02f);
    EXPECT_EQ(d[0].sym_code, "");
    EXPECT_EQ(d[0].atom, (std::array<int, 2>{1, 2}));
    EXPECT_FLOAT_EQ(d[1].sigma, 0.0001f);
    EXPECT_EQ(d[1].sym_code, "2_655");
    EXPECT_FLOAT_EQ(d[2].obs, 2.1f);
    EXPECT_FLOAT_EQ(d[3].sigma, 0.05f);
    EXPECT_EQ(d[3].atom, (std::array<int, 2>{1, 3}));
    // More restraints than were counted: the list grows.
    Read_DFIX_Line("2.2 C1 O2 C1 O3 C1 C4 C1 C5 C1 C6", l);
    EXPECT_FALSE(Codes_Error_Flag);
    // Five more pairs on the four already stored make 9.
    EXPECT_EQ(Restraint_Lists.distance_count, 9);
}

// A bad line is refused as a whole: in "C1 O2 C1 Q7" the first pair is good, yet it must not be
// counted either.
TEST(Restraints, FailuresStoreNothing) {
    auto l = sample();
    const struct {
        char kind;
        const char *line, *message;
    } cases[] = {
        {'D', "2.1 0.05 C1_2 O2",
         " The first atom in DFIX command must belong to the asymmetric unit: 2.1 0.05 C1_2 O2"},
        {'D', "2.1 0.05 C1 O2 C1 Q7",
         "  Some atom names in2.1 0.05 C1 O2 C1 Q7 not found in the asymmetric unit"},
        {'D', "X C1 O2", "Error in DFIX line: X C1 O2"},
        {'D', "2.1 0.1", "Illegal DFIX command  2.1 0.1"},
        {'D', "2.1 C1 O2 C1", "  Some atom names in2.1 C1 O2 C1 not found in the asymmetric unit"},
        {'A', "109 C1 O2 Q3", "  Some atom names in 109 C1 O2 Q3 not found in the asymmetric unit"},
        {'A', "109 C1_3 O2 O3",
         " The first atom in AFIX command must belong to the asymmetric unit: 109 C1_3 O2 O3"},
        {'T', "60 C1_3 O2 O3 C4",
         " The first atom in TFIX must belong to the asymmetric unit: 60 C1_3 O2 O3 C4"},
        {'T', "X", "Error in TFIX line: X"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        // Room for each kind is needed, because a reader with nothing counted ignores its line and
        // reports no error.
        Allocate_Restraints_Lists(
            refcodes_test::file_list({"DFIX 1 a b c d", "AFIX 1 a b c", "TFIX 1 a b c d"}));
        Reset_Codes_Error();
        if (c.kind == 'D')
            Read_DFIX_Line(c.line, l);
        else if (c.kind == 'A')
            Read_AFIX_Line(c.line, l);
        else
            Read_TFIX_Line(c.line, l);
        EXPECT_TRUE(Codes_Error_Flag);
        // Messages are compared character by character, blanks included.
        EXPECT_EQ(Codes_Error_Text, c.message);
        EXPECT_EQ(Restraint_Lists.distance_count + Restraint_Lists.angle_count +
                      Restraint_Lists.torsion_count,
                  0);
    }
}

TEST(Restraints, AfixAndUncountedLists) {
    auto l = sample();
    Restraint_Lists = {};
    Reset_Codes_Error();
    Read_DFIX_Line("2.1 C1 O2", l); // nothing counted: ignored
    EXPECT_FALSE(Codes_Error_Flag);
    EXPECT_EQ(Restraint_Lists.distance_count, 0);
    Allocate_Restraints_Lists(refcodes_test::file_list({"AFIX 109.5 C1 O2 O3 C4 C5 C6"}));
    Read_AFIX_Line("109.5 C1 O2 O3 C4 C5 C6", l);
    ASSERT_EQ(Restraint_Lists.angle_count, 2);
    // The default sigma of an angle is 0.2, not the 0.02 of a distance.
    EXPECT_FLOAT_EQ(Restraint_Lists.angles[1].sigma, 0.2f);
    EXPECT_EQ(Restraint_Lists.angles[1].atom, (std::array<int, 3>{4, 5, 6}));
}

TEST(Restraints, ListingWithCosts) {
    // The 16-letter label overruns the 14-character column of the first atom: it is cut after N
    // and O2 follows directly.
    auto l = atoms({atom("C1", 0, 0, 0), atom("O2", 0, 0, 0), atom("ABCDEFGHIJKLMNOP", 0, 0, 0)});
    Allocate_Restraints_Lists(refcodes_test::file_list({"DFIX 1 a b c d"}));
    Read_DFIX_Line("2.0 0.5 C1 O2_2_655 ABCDEFGHIJKLMNOP O2", l);
    // The second entry keeps a calculated value of 0, so the ratios are (2 - 1.5) / 0.5 = 1 and (2
    // - 0) / 0.5 = 4, and the cost is 1 + 16 = 17.
    Restraint_Lists.distances[0].calc = 1.5f;
    const std::string expected =
        "\n"
        " ============================================================\n"
        "   Distance Restraints: Atoms, Dobs, Dcalc, Sigma, delt/Sigma\n"
        " ============================================================\n"
        "\n"
        " Rest#    Atom1         Atom2              Dobs        Dcalc       Sigma   (Do-Dc)/Sigma\n"
        "     1    C1            O22_655            2.00000     1.50000     0.50000     1.00000\n"
        "     2    ABCDEFGHIJKLMNO2                 2.00000     0.00000     0.50000     4.00000\n"
        "\n"
        "   Distance Restraints Cost = Sum{[(dobs-dcalc)/Sigma]^2} =     17.00000\n";
    EXPECT_EQ(refcodes_test::capture([&](int u) { Write_Restraints_List(l, u); }), expected);
    Restraint_Lists = {};
    // With no restraints not even the heading is written.
    EXPECT_EQ(refcodes_test::capture([&](int u) { Write_Restraints_List(l, u); }), "");
}

} // namespace
