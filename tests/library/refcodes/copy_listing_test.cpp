/*
 * Checks how refined values travel from the global parameter vector back into an atom list, and
 * how parameters and restraints are written as text. The copy tests plant codes and multipliers by
 * hand, call the copy and compare coordinates and deviations. The listing tests fill the same
 * global state through the readers, capture what is written and compare it whole, blanks included.
 * Since that state outlives a test, it is renewed first, and restraint lists are allocated before
 * restraint lines are read.
 */
#include <gtest/gtest.h>

#include "library/refcodes/refcodes.h"
#include "refcodes_test_util.h"

namespace {
using namespace lkrn_refcodes;
using refcodes_test::atom;
using refcodes_test::atoms;
using refcodes_test::group;

// Codes count from 1 and arrays from 0, so code 3 picks index 2, the entry filled here. The first
// two coordinates of C1 share it with multipliers 1 and -1 and so move in opposite directions; the
// third has code 0 and is not refined.
class CopyBack : public ::testing::Test {
protected:
    void SetUp() override {
        refcodes_test::fresh(6);
        Refinable_Vector.param_count = 6;
        Refinable_Vector.value[2] = 0.25f;
        Refinable_Vector.shift[2] = 0.01f;
        Refinable_Vector.sigma[2] = 0.002f;
        l = atoms({atom("C1", 0, 0, 0), atom("C2", 0.5f, 0.5f, 0.5f)});
        l.Atom[0].X_Code = {3, 3, 0};
        l.Atom[0].X_Multiplier = {1.0f, -1.0f, 0.0f};
    }
    lkrn_atoms::Atom_List_Type l;
};

// Value mode sets a coded coordinate to multiplier times value. The deviation keeps the sign of
// the multiplier: -1 * 0.002 = -0.002.
TEST_F(CopyBack, ValueThenShiftMode) {
    Atoms_Params_From_Vector(l, "V");
    EXPECT_FLOAT_EQ(l.Atom[0].X[0], 0.25f);
    EXPECT_FLOAT_EQ(l.Atom[0].X[1], -0.25f);
    EXPECT_FLOAT_EQ(l.Atom[0].X_Std[1], -0.002f);
    EXPECT_EQ(l.Atom[0].X[2], 0.0f);
    // With no mode the shift is added to what the atom already holds: 0.25 + 0.01 = 0.26 and -0.25
    // - 0.01 = -0.26. The next call adds it again and shows that leading blanks and a longer word
    // are accepted as the mode.
    Atoms_Params_From_Vector(l);
    EXPECT_FLOAT_EQ(l.Atom[0].X[0], 0.26f);
    EXPECT_FLOAT_EQ(l.Atom[0].X[1], -0.26f);
    Atoms_Params_From_Vector(l, "  shift");
    EXPECT_FLOAT_EQ(l.Atom[0].X[0], 0.27f);
    EXPECT_FALSE(Codes_Error_Flag);
}

// A mode that means neither value nor shift leaves the coordinates alone but still copies the
// deviations.
TEST_F(CopyBack, OtherModeSetsOnlyDeviations) {
    Refinable_Vector.sigma[2] = 0.5f;
    Atoms_Params_From_Vector(l, "x");
    EXPECT_EQ(l.Atom[0].X[0], 0.0f);
    EXPECT_FLOAT_EQ(l.Atom[0].X_Std[0], 0.5f);
}

TEST_F(CopyBack, CodeAboveTheCountStopsThere) {
    // Code 7 exceeds the count of 6. By then C1 and the first coordinate of C2 are already
    // overwritten, while the third keeps 0.5 although its own code 3 is valid, so the error flag
    // can go with a partly updated list.
    l.Atom[1].X_Code = {3, 7, 3};
    l.Atom[1].X_Multiplier = {1, 1, 1};
    Atoms_Params_From_Vector(l, "v");
    EXPECT_TRUE(Codes_Error_Flag);
    EXPECT_EQ(Codes_Error_Text, "Number of Refinable parameters is wrong");
    EXPECT_FLOAT_EQ(l.Atom[0].X[1], -0.25f);
    EXPECT_FLOAT_EQ(l.Atom[1].X[0], 0.25f);
    EXPECT_FLOAT_EQ(l.Atom[1].X[2], 0.5f);
}

// Listing of a small structure: C1 general, a long-named atom, an EQUAL tie and
// a distance restraint under an operator.
TEST(ParamsListing, ByteForByte) {
    refcodes_test::fresh(20);
    const auto g = group("P -1");
    auto l = atoms({atom("C1", 0.1f, 0.2f, 0.3f), atom("CARBON", 0.4f, 0.5f, 0.6f),
                    atom("LONGNAME1", 0.7f, 0.8f, 0.9f)});
    // In CARBON_2_655 the 2 selects the second operator and 655 a shift of one cell along x,
    // listed as -x+1,-y,-z. The last line gives no sigma, which becomes 0.02, and finds CARBON
    // from lower case.
    const auto f = refcodes_test::file_list(
        {"VARY X_C1 0.0 1.0 0.01 1", "VARY Occ_CARBON 0.5 1.0", "EQUAL Occ_CARBON Occ_C1 -1.0",
         "DFIX 2.1 0.05 C1 CARBON_2_655", "DFIX 2.2 C1 carbon"});
    Allocate_Restraints_Lists(f);
    Read_Refinement_Codes(f, 1, 5, l, g);
    ASSERT_FALSE(Codes_Error_Flag) << Codes_Error_Text;
    // A label longer than six characters cannot be named in a line: set it directly.
    Set_Atom_Code(2, "var", 3, 0, 0.0f, 1.0f, 0.0f, 0, l, g);
    const std::string out = refcodes_test::capture([&](int u) { Write_Refinable_Params(l, g, u); });
    // A tied parameter gives one row per atom: Occ_C1 and Occ_CARBON both show number 2 and owner
    // atom 2 and differ in the multiplier. Long names are cut to their column: Occ_LONGNAM under
    // Name, Occ_LONGNAME under Code-Name, Occ_CARB under Father.
    const std::string expected =
        " \n"
        " => Refinable Parameters:     3\n"
        " \n"
        "    Name      N.Param   Code-Name       Value        L.Bound       U.Bound         Step   "
        " Condition   Multiplier    N.Atom\n"
        " ========================================================================================="
        "==================================\n"
        "    X_C1         1        X_C1          0.1000        0.0000        1.0000        0.0100  "
        "       1         1.000        1\n"
        "    Occ_C1       2        Occ_CARBON    1.0000        0.5000        1.0000        0.0000  "
        "       0        -1.000        2\n"
        "    Occ_CARBON   2        Occ_CARBON    1.0000        0.5000        1.0000        0.0000  "
        "       0         1.000        2\n"
        "    Occ_LONGNAM  3        Occ_LONGNAME  1.0000        0.0000        1.0000        0.0000  "
        "       0         1.000        3\n"
        " \n"
        " => Constraints relations:     1\n"
        " \n"
        "       N.Constr     Name      Father    Factor\n"
        "    =============================================\n"
        "           1        Occ_C1    Occ_CARB -1.0000\n"
        " \n"
        " => Distance Restraints relations:     2\n"
        " \n"
        "   N.Rest  Distance    Sigma    Atom1     Atom2: Symmetry_Op\n"
        " ===============================================================\n"
        "      1     2.1000     0.050     C1       CARBON: -x+1,-y,-z\n"
        "      2     2.2000     0.020     C1       CARBON:\n";
    EXPECT_EQ(out, expected);
}

// P -1 has two operators, so number 9 has no text. Reading takes no group and raises no objection;
// the lookup happens on writing, where a question mark takes the operator's place.
TEST(ParamsListing, OperatorOutsideTheGroupIsNotRead) {
    refcodes_test::fresh(2);
    auto l = atoms({atom("C1", 0.1f, 0.2f, 0.3f), atom("O2", 0.4f, 0.5f, 0.6f)});
    Allocate_Restraints_Lists(refcodes_test::file_list({"DFIX 2.1 C1 O2_9_555"}));
    Read_DFIX_Line("2.1 C1 O2_9_555", l);
    EXPECT_EQ(refcodes_test::capture([&](int u) { Write_Refinable_Params(l, group("P -1"), u); }),
              " \n"
              " => Distance Restraints relations:     1\n"
              " \n"
              "   N.Rest  Distance    Sigma    Atom1     Atom2: Symmetry_Op\n"
              " ===============================================================\n"
              "      1     2.1000     0.020     C1       O2: ?\n");
}

// With no parameter and no restraint even the headings are left out.
TEST(ParamsListing, NothingToList) {
    refcodes_test::fresh(2);
    auto l = atoms({atom("C1", 0.1f, 0.2f, 0.3f)});
    EXPECT_EQ(refcodes_test::capture([&](int u) { Write_Refinable_Params(l, group("P 1"), u); }),
              "");
}

} // namespace

namespace {

TEST(ParamsListing, AngleAndTorsionRows) {
    refcodes_test::fresh(2);
    auto l = atoms({atom("ABCDEFGHIJKLMNO", 0, 0, 0), atom("O2", 0, 0, 0), atom("O3", 0, 0, 0),
                    atom("C4", 0, 0, 0)});
    // These lines serve for the allocation; the rows compared below come from the two Read calls,
    // which take the text without its keyword.
    Allocate_Restraints_Lists(refcodes_test::file_list({"AFIX 1 a b c", "TFIX 1 a b c d"}));
    Read_AFIX_Line("109.5 ABCDEFGHIJKLMNO O2_2_655 O3", l);
    Read_TFIX_Line("60 0.5 ABCDEFGHIJKLMNO O2 O3_2_555 C4", l);
    ASSERT_FALSE(Codes_Error_Flag) << Codes_Error_Text;
    const std::string out =
        refcodes_test::capture([&](int u) { Write_Refinable_Params(l, group("P -1"), u); });
    // The 15-character label runs straight into the next column, cut to 9 characters in the angle
    // row and to 13 in the torsion row. The angle line gave no sigma, so 0.2 is listed.
    const std::string expected_params =
        " \n"
        " => Angle Restraints relations:     1\n"
        " \n"
        "   N.Rest   Atom1        Atom2: Symmetry_Op      Atom3: Symmetry_Op              Angle   "
        "Sigma\n"
        " ========================================================================================="
        "=====\n"
        "      1     ABCDEFGHIO2: -x+1,-y,-z              O3:                          109.5000    "
        "0.2000\n"
        " \n"
        " => Torsion Angle Restraints relations:     1\n"
        " \n"
        "   N.Rest   Atom1        Atom2: Symmetry_Op      Atom3: Symmetry_Op      Atom4: "
        "Symmetry_Op              Angle   Sigma\n"
        " ========================================================================================="
        "=============================\n"
        "      1     ABCDEFGHIJKLMO2:     O3: -x,-y,-z      C4:                         60.0000    "
        "0.5000\n";
    EXPECT_EQ(out, expected_params);
    // No geometry is calculated beforehand, so the calculated angles are 0 and the ratios are
    // 109.5 / 0.2 = 547.5 and 60 / 0.5 = 120. The costs are their squares; the first prints as
    // 299756.21875, not 299756.25, because 0.2 is not exact in single precision.
    const std::string expected_costs =
        "\n"
        " =============================================================\n"
        "   Angle Restraints: Atoms, Angobs, Angcalc, Sigma, delt/Sigma\n"
        " =============================================================\n"
        "\n"
        " Rest#    Atom1         Atom2          Atom3            Ang_obs    Ang_calc      Sigma   "
        "(Ao-Ac)/Sigma\n"
        "     1    ABCDEFGHIJKLMNO22_655       O3               109.50000     0.00000     0.20000  "
        " 547.50000\n"
        "\n"
        "   Angle Restraints Cost = Sum{[(Ang_obs-Ang_calc)/Sigma]^2} = 299756.21875\n"
        "\n"
        " =====================================================================\n"
        "   Torsion Angle Restraints: Atoms, Angobs, Angcalc, Sigma, delt/Sigma\n"
        " =====================================================================\n"
        "\n"
        " Rest#    Atom1         Atom2          Atom3          Atom4            Ang_obs    "
        "Ang_calc      Sigma   (Ao-Ac)/Sigma\n"
        "     1    ABCDEFGHIJKLMNO2            O32_555       C4                60.00000     "
        "0.00000     0.50000   120.00000\n"
        "\n"
        "   Torsion Angle Restraints Cost = Sum{[(Ang_obs-Ang_calc)/Sigma]^2} =  14400.00000\n";
    EXPECT_EQ(refcodes_test::capture([&](int u) { Write_Restraints_List(l, u); }), expected_costs);
}

} // namespace
