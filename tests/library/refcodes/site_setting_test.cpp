/*
 * Checks which coordinates and tensor terms a site leaves free, and how those become numbered
 * parameters. The first tests call the constraint routines directly; the later ones go through
 * Set_Atom_Code and Equal_Atom_Codes, which change an atom list and the global Refinable_Vector
 * together. A code in an atom is the 1-based number of its parameter, 0 when not refined, and the
 * multiplier scales that parameter. Adding, removing or tying parameters must keep both sides in
 * step, so the fixture starts each of its tests with an empty vector.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "library/refcodes/refcodes.h"
#include "refcodes_test_util.h"

namespace {
using namespace lkrn_refcodes;
using refcodes_test::atom;
using refcodes_test::atoms;
using refcodes_test::group;

// A tied coordinate repeats the code of the one it follows, with its ratio as multiplier: codes
// {1, 1, 0} and multipliers {1, 2, 0} mean that y moves twice as far as x and z is fixed. Fixed
// coordinates have 0 in both arrays.
struct Position_Case {
    const char *group;
    lkrn_vec3::Vec3 x;
    std::array<int, 3> codes; // from codes 0, multipliers 1, count 0
    std::array<float, 3> mult;
};

// Hand results for typical sites.
TEST(SitePositions, TiesFollowTheSiteSymmetry) {
    const Position_Case cases[] = {
        {"P -1", {0.0f, 0.5f, 0.5f}, {0, 0, 0}, {0, 0, 0}},         // inversion centre
        {"P 1", {0.1f, 0.2f, 0.3f}, {1, 2, 3}, {1, 1, 1}},          // general
        {"P n m a", {0.188f, 0.25f, 0.167f}, {1, 0, 3}, {1, 0, 1}}, // mirror
        {"P m -3 m", {0.2f, 0.2f, 0.2f}, {1, 1, 1}, {1, 1, 1}},     // body diagonal
        {"P 6/m m m", {0.2f, 0.4f, 0.0f}, {1, 1, 0}, {1, 2, 0}},    // x,2x,0
        {"P 4/m m m", {0.2f, 0.8f, 0.5f}, {1, 1, 0}, {1, -1, 0}},   // x,-x,1/2
        {"I 4/m m m", {0.0f, 0.0f, 0.3f}, {0, 0, 3}, {0, 0, 1}},    // four-fold axis
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.group);
        const auto g = group(c.group);
        int count = 0;
        std::array<int, 3> codes{};
        lkrn_vec3::Vec3 mult{1, 1, 1};
        Site_Position_Constraints(c.x, g, count, codes, mult);
        // The count reaches 3 even where nothing is free, since a number is used up for each
        // coordinate before ties are applied. That is why the mirror case gives {1, 0, 3} with a
        // gap and not {1, 0, 2}.
        EXPECT_EQ(count, 3);
        EXPECT_EQ(codes, c.codes);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(mult[i], c.mult[i]) << i;
    }
}

// Atoms a little off a -4, -3 or -6 point, within the tolerance that counts them on it:
// no coordinate is left free.
TEST(SitePositions, NearRotoinversionCentresNothingIsFree) {
    // The points lie at most 0.0005 from the exact site in a coordinate, as 0.3755 does from 3/8.
    // A centre missed here while its axis is still recognised would leave a coordinate along the
    // axis free.
    const struct {
        const char *group;
        lkrn_vec3::Vec3 x;
    } cases[] = {
        {"P -4", {0.5004f, 0.4996f, 0.4996f}},     {"I -4", {0.0003f, 0.5005f, 0.2496f}},
        {"P 42/m", {0.4996f, 0.4996f, 0.2504f}},   {"P -6", {0.3336f, 0.6664f, 0.5004f}},
        {"I -4 3 d", {0.3755f, 0.0004f, 0.2496f}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.group);
        int count = 0;
        std::array<int, 3> codes{};
        lkrn_vec3::Vec3 mult{1, 1, 1};
        Site_Position_Constraints(c.x, group(c.group), count, codes, mult);
        EXPECT_EQ(codes, (std::array<int, 3>{0, 0, 0}));
    }
}

// Constant terms with a minus after a negative variable keep their tie.
TEST(SitePositions, MinusConstantAfterNegativeVariableKeepsTheTie) {
    // A mirror whose location is x,-x-1/2,z.
    lkrn_crystallographic_symmetry::Space_Group_Type g;
    // The group is filled by hand with just the identity and one mirror, so the tie can come from
    // no other operator.
    g.Multiplicity = 2;
    g.SymOp.resize(2);
    g.SymOp[0].Rot = lkrn_vec3::Mat3i::identity();
    // Together with the translation this maps x,y,z to -y-1/2, -x-1/2, z. The test point 0.1,
    // -0.6, 0.3 stays in place: 0.6 - 0.5 = 0.1 and -0.1 - 0.5 = -0.6.
    g.SymOp[1].Rot = lkrn_vec3::Mat3i::from_rows({0, -1, 0}, {-1, 0, 0}, {0, 0, 1});
    g.SymOp[1].Tr = {-0.5f, -0.5f, 0.0f};
    int count = 0;
    std::array<int, 3> codes{};
    lkrn_vec3::Vec3 mult{1, 1, 1};
    // x,-x+1/2,z style position: y = 1/2 - x
    const std::string out = refcodes_test::capture([&](int u) {
        Site_Position_Constraints({0.1f, -0.6f, 0.3f}, g, count, codes, mult, std::nullopt, {}, {},
                                  u);
    });
    // The listing is not compared; it is only shown when a check below fails.
    SCOPED_TRACE(out);
    // On the line y = -x - 1/2 a shift of x moves y by the same amount the other way, hence one
    // shared code and a multiplier of -1.
    EXPECT_EQ(codes[1], codes[0]);
    EXPECT_FLOAT_EQ(mult[1], -1.0f);
}

// The six terms are in the order 11, 22, 33, 12, 13, 23, for codes and multipliers alike.
struct Beta_Case {
    const char *group;
    lkrn_vec3::Vec3 x;
    std::array<int, 6> codes;
    std::array<float, 6> mult;
};

// A free term takes the number of its place, so gaps remain, as in {1, 2, 3, 0, 5, 0} on the
// mirror. Tied terms repeat the first number; on the hexagonal axis the 12 term follows the 11
// term with a factor of 0.5.
TEST(SiteBetas, PatternTable) {
    const Beta_Case cases[] = {
        {"P 1", {0.1f, 0.2f, 0.3f}, {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1}},
        {"P m -3 m", {0, 0, 0}, {1, 1, 1, 0, 0, 0}, {1, 1, 1, 0, 0, 0}},        // aaa000
        {"P 6/m m m", {0, 0, 0.3f}, {1, 1, 3, 1, 0, 0}, {1, 1, 1, 0.5f, 0, 0}}, // aaca00
        {"P n m a", {0.188f, 0.25f, 0.167f}, {1, 2, 3, 0, 5, 0}, {1, 1, 1, 0, 1, 0}},
        {"P m -3 m", {0.2f, 0.2f, 0.2f}, {1, 1, 1, 4, 4, 4}, {1, 1, 1, 1, 1, 1}}, // aaaddd
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.group);
        const auto g = group(c.group);
        int count = 0;
        std::array<int, 6> codes{};
        std::array<float, 6> mult{1, 1, 1, 1, 1, 1};
        std::array<float, 6> b{0.01f, 0.02f, 0.03f, 0.004f, 0.005f, 0.006f};
        Site_Beta_Constraints(c.x, b, g, count, codes, mult);
        EXPECT_EQ(count, 6);
        EXPECT_EQ(codes, c.codes);
        for (int i = 0; i < 6; ++i)
            EXPECT_FLOAT_EQ(mult[i], c.mult[i]) << i;
        // A term the site forbids must also lose its value, not just its code; the inputs are
        // nonzero so that this shows.
        for (int i = 0; i < 6; ++i)
            if (c.mult[i] == 0.0f) {
                EXPECT_EQ(b[i], 0.0f);
            }
    }
}

TEST(SiteBetas, HexagonalAxisSetsTiedValues) {
    const auto g = group("P 6/m m m");
    int count = 0;
    std::array<int, 6> codes{};
    std::array<float, 6> mult{1, 1, 1, 1, 1, 1};
    std::array<float, 6> b{0.01f, 0.02f, 0.03f, 0.004f, 0.005f, 0.006f};
    // The tensor is changed in place to obey the ties: the 22 term goes from 0.02 to the 0.01 of
    // the 11 term, the 12 term from 0.004 to 0.5 * 0.01 = 0.005, and the 13 term to 0.
    Site_Beta_Constraints({0, 0, 0.3f}, b, g, count, codes, mult);
    EXPECT_FLOAT_EQ(b[1], 0.01f);
    EXPECT_FLOAT_EQ(b[3], 0.005f);
    EXPECT_EQ(b[4], 0.0f);
}

// ------------------------------------------------------------- code setting

class CodeSetting : public ::testing::Test {
protected:
    void SetUp() override { refcodes_test::fresh(100); }
    // P 1 has no symmetry beyond translations, so it ties nothing and the codes show the numbering
    // of the setter alone.
    lkrn_crystallographic_symmetry::Space_Group_Type p1 = group("P 1");
};

TEST_F(CodeSetting, VaryAllOnAGeneralAtomInTableOrder) {
    auto l = atoms({atom("C1", 0.1f, 0.2f, 0.3f)});
    // Option 5 takes all parameters of the atom: three coordinates, occupancy, isotropic B and six
    // tensor terms, 11 in total. The 2 before the atom list ends up as the condition of each.
    Set_Atom_Code(5, "var", 1, 0, 0.0f, 1.0f, 0.1f, 2, l, p1);
    EXPECT_FALSE(Codes_Error_Flag);
    const char *names[] = {"X_C1",   "Y_C1",   "Z_C1",   "Occ_C1", "B_C1",  "B11_C1",
                           "B22_C1", "B33_C1", "B12_C1", "B13_C1", "B23_C1"};
    ASSERT_EQ(Refinable_Vector.param_count, 11);
    for (int k = 0; k < 11; ++k) {
        EXPECT_EQ(Refinable_Vector.name[k], names[k]);
        EXPECT_EQ(Refinable_Vector.owner[k], 1);
        EXPECT_EQ(Refinable_Vector.condition[k], 2);
    }
    EXPECT_EQ(l.Atom[0].Occ_Code, 4);
    EXPECT_EQ(l.Atom[0].Biso_Code, 5);
    EXPECT_EQ(l.Atom[0].U_Code, (std::array<int, 6>{6, 7, 8, 9, 10, 11}));
    // Parameter 4 is the occupancy and starts from the value held in the atom, 1.0.
    EXPECT_FLOAT_EQ(Refinable_Vector.value[3], 1.0f);
    // VARY again adds nothing.
    Set_Atom_Code(1, "var", 1, 0, 0.0f, 0.0f, 0.0f, 0, l, p1);
    // Coordinates that already have a code are skipped; a second number for them would leave the
    // first without a user.
    EXPECT_EQ(Refinable_Vector.param_count, 11);
}

// One term at a time: the step of B22 used to number every remaining term too,
// leaving codes above param_count.
TEST_F(CodeSetting, SingleBetaStepsNumberOnlyTheirTerm) {
    auto l = atoms({atom("C1", 0.1f, 0.2f, 0.3f)});
    // Option 0 handles one term, chosen by the fourth argument: 6 is B11, 7 is B22 and 8 is B33.
    Set_Atom_Code(0, "var", 1, 6, 0, 1, 0, 0, l, p1);
    Set_Atom_Code(0, "var", 1, 7, 0, 1, 0, 0, l, p1);
    EXPECT_EQ(l.Atom[0].U_Code, (std::array<int, 6>{1, 2, 0, 0, 0, 0}));
    EXPECT_EQ(Refinable_Vector.param_count, 2);
    EXPECT_EQ(Refinable_Vector.name[1], "B22_C1");
    // In a tetragonal group B22 follows B11 by the site symmetry.
    refcodes_test::fresh(10);
    auto t = atoms({atom("C1", 0.1f, 0.2f, 0.3f)});
    t.Atom[0].X = {0.0f, 0.0f, 0.3f};
    // B33 is taken first and gets 1, then B11 gets 2. The four-fold axis makes B22 equal to B11,
    // so it receives code 2 as well without a third parameter.
    Set_Atom_Code(0, "var", 1, 8, 0, 1, 0, 0, t, group("P 4"));
    Set_Atom_Code(0, "var", 1, 6, 0, 1, 0, 0, t, group("P 4"));
    EXPECT_EQ(Refinable_Vector.param_count, 2);
    EXPECT_EQ(t.Atom[0].U_Code[0], 2);
    EXPECT_EQ(t.Atom[0].U_Code[2], 1);
    EXPECT_EQ(t.Atom[0].U_Code[1], 2);
}

TEST_F(CodeSetting, FixXyzWithCodesThreeToFiveMovesTheRestDown) {
    auto l = atoms({atom("C0", 0.5f, 0.5f, 0.5f), atom("C1", 0.1f, 0.2f, 0.3f)});
    Set_Atom_Code(2, "var", 1, 0, 0, 1, 0, 0, l, p1);
    Set_Atom_Code(3, "var", 1, 0, 0, 1, 0, 0, l, p1);
    Set_Atom_Code(1, "var", 2, 0, 0, 1, 0, 0, l, p1);
    Set_Atom_Code(2, "var", 2, 0, 0, 1, 0, 0, l, p1);
    ASSERT_EQ(l.Atom[1].X_Code, (std::array<int, 3>{3, 4, 5}));
    // The atom holds codes 3 to 5 for x, y, z and 6 for the occupancy. Removing three entries
    // leaves 3, so the occupancy code has to drop from 6 to 3 along with its name in the vector.
    Set_Atom_Code(1, "fix", 2, 0, 0, 0, 0, 0, l, p1);
    EXPECT_EQ(l.Atom[1].X_Code, (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(l.Atom[1].Occ_Code, 3);
    EXPECT_EQ(Refinable_Vector.param_count, 3);
    EXPECT_EQ(Refinable_Vector.name[2], "Occ_C1");
}

TEST_F(CodeSetting, EqualTiesTargetsAndCopyBackFollows) {
    auto l = atoms(
        {atom("C1", 0.1f, 0.2f, 0.3f), atom("C2", 0.4f, 0.5f, 0.6f), atom("C3", 0.7f, 0.8f, 0.9f)});
    // Three occupancies take numbers 1 to 3 first, so that X_C1 becomes 4 and a tie that wrongly
    // used 1 would be noticed.
    Set_Atom_Code(2, "var", 2, 0, 0, 1, 0, 0, l, p1);
    Set_Atom_Code(2, "var", 3, 0, 0, 1, 0, 0, l, p1);
    Set_Atom_Code(2, "var", 1, 0, 0, 1, 0, 0, l, p1);
    Set_Atom_Code(0, "var", 1, 1, 0, 1, 0, 0, l, p1);
    ASSERT_EQ(l.Atom[0].X_Code[0], 4);
    const int before = Refinable_Vector.constraint_count;
    // The first name is the reference and the rest are targets, each with an optional multiplier
    // after it; X_C2 has none and gets 1.
    Equal_Atom_Codes("X_C1 X_C2 Y_C3 -1.0", l);
    EXPECT_FALSE(Codes_Error_Flag) << Codes_Error_Text;
    EXPECT_EQ(l.Atom[1].X_Code[0], 4);
    EXPECT_EQ(l.Atom[2].X_Code[1], 4);
    EXPECT_FLOAT_EQ(l.Atom[1].X_Multiplier[0], 1.0f);
    EXPECT_FLOAT_EQ(l.Atom[2].X_Multiplier[1], -1.0f);
    // One constraint is counted per tied target.
    EXPECT_EQ(Refinable_Vector.constraint_count, before + 2);
    // Index 3 is parameter 4, as codes count from 1. Copying back multiplies it for each user: x
    // of C2 becomes 0.25 and y of C3 becomes -1 * 0.25.
    Refinable_Vector.value[3] = 0.25f;
    Atoms_Params_From_Vector(l, "V");
    EXPECT_FLOAT_EQ(l.Atom[1].X[0], 0.25f);
    EXPECT_FLOAT_EQ(l.Atom[2].X[1], -0.25f);
}

TEST_F(CodeSetting, EqualRereadsTheReferenceAfterARemoval) {
    auto l = atoms({atom("C1", 0.1f, 0.2f, 0.3f), atom("C2", 0.4f, 0.5f, 0.6f)});
    Set_Atom_Code(0, "var", 2, 1, 0, 1, 0, 0, l, p1); // X_C2 = 1
    Set_Atom_Code(0, "var", 1, 1, 0, 1, 0, 0, l, p1); // X_C1 = 2
    // Tying X_C2 first removes its own parameter 1, which moves X_C1 from 2 to 1. The reference
    // code must be read after that step; the old 2 would point beyond the single parameter left.
    Equal_Atom_Codes("X_C1 X_C2", l);
    EXPECT_FALSE(Codes_Error_Flag);
    EXPECT_EQ(Refinable_Vector.param_count, 1);
    EXPECT_EQ(Refinable_Vector.name[0], "X_C1");
    EXPECT_EQ(l.Atom[0].X_Code[0], 1);
    EXPECT_EQ(l.Atom[1].X_Code[0], 1);
}

TEST_F(CodeSetting, EqualBlockTiesSixTerms) {
    auto l = atoms({atom("C1", 0.1f, 0.2f, 0.3f), atom("C2", 0.4f, 0.5f, 0.6f)});
    Set_Atom_Code(4, "var", 1, 0, 0, 1, 0, 0, l, p1);
    const int before = Refinable_Vector.constraint_count;
    // Bns names the whole tensor, so the terms are tied pair by pair, 11 to 11 up to 23 to 23, and
    // not all six to B11. That makes six constraints.
    Equal_Atom_Codes("B11_C1 Bns_C2", l);
    EXPECT_FALSE(Codes_Error_Flag);
    EXPECT_EQ(l.Atom[1].U_Code, l.Atom[0].U_Code);
    EXPECT_EQ(Refinable_Vector.constraint_count, before + 6);
}

struct Message_Case {
    const char *text;
    const char *message;
};

// Errors in the reference and in a target have separate texts: an unknown atom in the reference
// quotes the whole line, in a target only that name.
TEST_F(CodeSetting, EqualMessages) {
    const Message_Case cases[] = {
        {"X_C1", "EQUAL keyword needs two labels: X_C1"},
        {"C1 X_C2", "The name C1 does not fit any known code-name of Latkern"},
        {"X_Q9 X_C2", " Atom label not found for X_Q9 X_C2"},
        {"Q_C1 X_C2", "Code-name not found for parameter name: Q_C1"},
        {"Xc_C1 X_C2", "Incompatible Code-name for parameter name: Xc_C1"},
        {"Y_C1 X_C2", "No refinable parameter was selected for Y_C1"},
        {"Bns_C1 B11_C2", "No refinable parameter was selected for Bns_C1"},
        {"X_C1 C2", "No Latkern code-name was found for C2"},
        {"X_C1 X_Q9", " Atom label not found for X_Q9"},
        {"X_C1 Q_C2", "Code-name not found for Q_C2"},
        {"X_C1 Xc_C2", "Incompatible Code-name for parameter name: X_C1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        refcodes_test::fresh(20);
        auto l = atoms({atom("C1", 0.1f, 0.2f, 0.3f), atom("C2", 0.4f, 0.5f, 0.6f)});
        // Only X_C1 is refined, so Y_C1 and Bns_C1 are valid names that have no parameter to offer
        // as reference.
        Set_Atom_Code(0, "var", 1, 1, 0, 1, 0, 0, l, p1);
        Equal_Atom_Codes(c.text, l);
        EXPECT_TRUE(Codes_Error_Flag);
        EXPECT_EQ(Codes_Error_Text, c.message);
    }
}

TEST_F(CodeSetting, SetterMessages) {
    auto l = atoms({atom("C1", 0.1f, 0.2f, 0.3f)});
    // The same bad choice gives different texts for "fix" and "var", so both are listed. Nothing
    // in the loop clears the flag; the row that expects no error stands first.
    const struct {
        int dir, cn;
        const char *key, *message;
    } cases[] = {
        {1, 0, "var", nullptr},
        {0, 0, "fix", "Option not defined"},
        {0, 0, "var", "Option not defined"},
        {6, 0, "fix", "Incompatible information for this type of variable"},
        {0, 13, "fix", "Option not defined for this type of variable"},
        {6, 0, "var", "Option Not defined by this type of variables"},
        {0, 13, "var", "Option Not defined by this type of variables"},
    };
    for (const auto &c : cases) {
        Set_Atom_Code(c.dir, c.key, 1, c.cn, 0, 0, 0, 0, l, p1);
        EXPECT_EQ(Codes_Error_Flag, c.message != nullptr);
        if (c.message) {
            EXPECT_EQ(Codes_Error_Text, c.message);
        }
    }
    // Atoms count from 1, so number 0 is refused.
    Set_Atom_Code(1, "var", 0, 0, 0, 0, 0, 0, l, p1);
    EXPECT_EQ(Codes_Error_Text, "Number of atom no defined");
}

TEST_F(CodeSetting, AppendsStopAtTheCapacity) {
    refcodes_test::fresh(2);
    auto l = atoms({atom("C1", 0.1f, 0.2f, 0.3f)});
    Set_Atom_Code(1, "var", 1, 0, 0, 1, 0, 0, l, p1);
    EXPECT_TRUE(Codes_Error_Flag);
    EXPECT_EQ(Codes_Error_Text, "No room in the refinable vector (capacity 2) for Z_C1");
    EXPECT_EQ(Refinable_Vector.param_count, 2);
    // The failure does not undo what came before it: x and y keep parameters 1 and 2, while z
    // stays at 0 and so never points past the end of the vector.
    EXPECT_EQ(l.Atom[0].X_Code, (std::array<int, 3>{1, 2, 0}));
}

TEST_F(CodeSetting, BlockStepResetsMultipliersAndNamesAreCut) {
    auto l = atoms({atom("ABCDEFGHIJKLMNOPQRST", 0.1f, 0.2f, 0.3f)});
    Set_Atom_Code(0, "var", 1, 6, 0, 1, 0, 0, l, p1); // B11 alone
    // Stands for a multiplier left by an earlier tie; the block call below has to set it back to
    // 1, though B11 already has its parameter.
    l.Atom[0].U_Multiplier[0] = 0.5f;
    Set_Atom_Code(2, "fix", 1, 0, 0, 0, 0, 0, l, p1); // occupancy not refined: nothing
    EXPECT_FALSE(Codes_Error_Flag);
    Set_Atom_Code(4, "var", 1, 0, 0, 1, 0, 0, l, p1);
    EXPECT_FLOAT_EQ(l.Atom[0].U_Multiplier[0], 1.0f);
    EXPECT_EQ(l.Atom[0].U_Code, (std::array<int, 6>{1, 2, 3, 4, 5, 6}));
    // B11 keeps number 1 and only the five other terms are appended.
    EXPECT_EQ(Refinable_Vector.param_count, 6);
    // Names are cut to 20 characters: "B11_" and the first 16 of the 20 letters in the label.
    EXPECT_EQ(Refinable_Vector.name[0], "B11_ABCDEFGHIJKLMNOP");
    Set_Atom_Code(1, "var", 2, 0, 0, 1, 0, 0, l, p1);
    EXPECT_EQ(Codes_Error_Text, "Atom number 2 outside the atom list");
}

// Positions typed from the PbSO4 Wyckoff file: the mirror atoms refine x and z only.
TEST_F(CodeSetting, LeadSulphateOnTheMirror) {
    const auto g = group("P n m a");
    auto l = atoms({atom("Pb", 0.1882f, 0.25f, 0.167f), atom("S", 0.063f, 0.25f, 0.686f),
                    atom("O1", -0.095f, 0.25f, 0.6f), atom("O2", 0.181f, 0.25f, 0.543f),
                    atom("O3", 0.085f, 0.026f, 0.806f)});
    // Set_Atom_Code closes the gaps of the site constraints: a mirror atom has x and z free and
    // takes two consecutive numbers, not 1 and 3.
    for (int i = 1; i <= 5; ++i)
        Set_Atom_Code(1, "var", i, 0, 0, 1, 0.01f, 0, l, g);
    EXPECT_FALSE(Codes_Error_Flag);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(l.Atom[i].X_Code[1], 0) << i;
        // Four mirror atoms use 2 * 4 = 8 parameters, so atom i starts at 2 * i + 1. O3 is off the
        // mirror and gets 9, 10 and 11.
        EXPECT_EQ(l.Atom[i].X_Code[0], 2 * i + 1);
        EXPECT_EQ(l.Atom[i].X_Code[2], 2 * i + 2);
    }
    EXPECT_EQ(l.Atom[4].X_Code, (std::array<int, 3>{9, 10, 11}));
    EXPECT_EQ(Refinable_Vector.param_count, 11);
    EXPECT_EQ(Refinable_Vector.name[9], "Y_O3");
    // The mirror forbids the 12 and 23 terms, which lose both code and value. The 11, 22, 33 and
    // 13 terms remain, so the total goes from 11 to 15 and B13 is the last name.
    Set_Atom_Code(4, "var", 1, 0, 0, 1, 0.01f, 0, l, g);
    EXPECT_EQ(l.Atom[0].U_Code[3], 0);
    EXPECT_EQ(l.Atom[0].U_Code[5], 0);
    EXPECT_EQ(l.Atom[0].U[3], 0.0f);
    EXPECT_EQ(Refinable_Vector.param_count, 15);
    EXPECT_EQ(Refinable_Vector.name[14], "B13_Pb");
}

} // namespace
