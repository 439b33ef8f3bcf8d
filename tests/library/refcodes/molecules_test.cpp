/*
 * Checks how refinement codes for molecules, alone or in a crystal with free atoms, are set, tied,
 * removed, listed and copied back. The tests build small models, drive the setters directly or
 * through instruction lines, and then look in two places. One is the global Refinable_Vector,
 * which holds an entry per free parameter; the other is the code and multiplier fields of the
 * model, which point into it by numbers counted from 1. The two sides must match, so cases that
 * start from an empty vector usually build a new model too. The error flag and text are global as
 * well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/refcodes/refcodes.h"
#include "refcodes_test_util.h"

namespace {
using namespace lkrn_refcodes;
using refcodes_test::file_list;
using Names = std::vector<std::string>;

// Rows of the two listings, written by gfortran from the same format texts.
const std::string crystal_rows[] = {
    "    X_O1         1        X_O1          0.1100        0.0000    "
    "    1.0000        0.0100         0         1.000        1\n",
    "    Y_O1         2        Y_O1          0.2200        0.0000    "
    "    1.0000        0.0100         0         1.000        1\n",
    "    Z_O1         3        Z_O1          0.3300        0.0000    "
    "    1.0000        0.0100         0         1.000        1\n",
    "    X_O2         1        X_O1          0.1100        0.0000    "
    "    1.0000        0.0100         0        -1.000        1\n",
    "    Occ_C2       4        Occ_C2        1.0000        0.0000    "
    "    1.0000        0.0000         0         1.000        4\n",
    "    Xc_entre     5        Xc_entre_Mol  0.2500        0.0000    "
    "    1.0000        0.0100         0         1.000       -1\n",
    "    Yc_entre     6        Yc_entre_Mol  0.5000        0.0000    "
    "    1.0000        0.0100         0         1.000       -1\n",
    "    Zc_entre     7        Zc_entre_Mol  0.7500        0.0000    "
    "    1.0000        0.0100         0         1.000       -1\n",
    "    Xc_entre     8        Xc_entre_Mol  0.3000        0.0000    "
    "    1.0000        0.0100         0         1.000       -2\n",
    "    Yc_entre     6        Yc_entre_Mol  0.5000        0.0000    "
    "    1.0000        0.0100         0         0.500       -1\n",
    "    Zc_entre     9        Zc_entre_Mol  0.9000        0.0000    "
    "    1.0000        0.0100         0         1.000       -2\n",
    "           1        X_O2      X_O1     -1.0000"
    "\n"};
// Names are cut to their columns: Theta_Orient prints as Theta_Orien. The relation row keeps ten
// characters of the first name and eight of the second, so Chi_Orient and Theta_Mol run together
// as Chi_OrientTheta_Mo.
const std::string molecule_rows[] = {
    "    X_C1         1        X_C1          0.1000        0.0000    "
    "    1.0000        0.0100         0         1.000        1\n",
    "    Y_C1         2        Y_C1          0.2000        0.0000    "
    "    1.0000        0.0100         0         1.000        1\n",
    "    Z_C1         3        Z_C1          0.3000        0.0000    "
    "    1.0000        0.0100         0         1.000        1\n",
    "    Theta_Orien  4        Theta_Mol    10.0000        0.0000    "
    "  360.0000        1.0000         0         1.000        0\n",
    "    Phi_Orient   5        Phi_Mol      20.0000        0.0000    "
    "  360.0000        1.0000         0         1.000        0\n",
    "    Chi_Orient   4        Theta_Mol    10.0000        0.0000    "
    "  360.0000        1.0000         0        -1.000        0\n",
    "           1        Chi_OrientTheta_Mo -1.0000"
    "\n"};

// Atom j, counted from 1, sits at (0.1j, 0.2j, 0.3j), and the centre is 1, 2 and 3 times the
// argument, so 0.25 gives (0.25, 0.5, 0.75). The expected listing rows hold these numbers, so a
// change here breaks them.
Molecule_Type molecule(const std::vector<std::string> &labels, float centre) {
    Molecule_Type m;
    // Must come before the loop, because the atom count given here sizes the per-atom arrays that
    // the loop fills by index.
    lkrn_molecules::Reset_Molecule(m, static_cast<int>(labels.size()));
    for (std::size_t j = 0; j < labels.size(); ++j) {
        const float f = static_cast<float>(j + 1);
        m.Atom_Label[j] = labels[j];
        m.Atom_Coord[j] = {0.1f * f, 0.2f * f, 0.3f * f};
        m.Atom_Biso[j] = 1.5f;
        m.Atom_Occ[j] = 1.0f;
    }
    m.Centre = {centre, 2.0f * centre, 3.0f * centre};
    m.Orientation = {10.0f, 20.0f, 30.0f};
    return m;
}

// Two free atoms and molecules of the given atom counts (labels C1.., N1.., S1..).
Molecular_Crystal_Type crystal(const std::vector<int> &sizes) {
    Molecular_Crystal_Type c;
    c.spg = refcodes_test::group("P 1");
    c.atm = {refcodes_test::atom("O1", 0.11f, 0.22f, 0.33f),
             refcodes_test::atom("O2", 0.41f, 0.52f, 0.63f)};
    // Free atoms come first in the crystal-wide numbering, so with two of them the first atom of
    // molecule 1 is number 3.
    c.n_free = 2;
    // Three prefixes and a one-character number limit the helper to three molecules of at most
    // nine atoms each.
    const std::string prefix[] = {"C", "N", "S"};
    for (std::size_t m = 0; m < sizes.size(); ++m) {
        std::vector<std::string> labels;
        for (int j = 1; j <= sizes[m]; ++j)
            labels.push_back(prefix[m] + static_cast<char>('0' + j));
        // Molecules 2 and 3 get the same centre, 0.3, 0.6, 0.9; only the first one differs.
        c.mol.push_back(molecule(labels, m == 0 ? 0.25f : 0.3f));
    }
    c.n_mol = static_cast<int>(sizes.size());
    return c;
}

// The name array is as long as the capacity given to fresh, so the copy stops at param_count to
// leave out the unused tail.
Names refined_names() {
    const auto &v = Refinable_Vector;
    return {v.name.begin(), v.name.begin() + v.param_count};
}

// A positive owner is a crystal-wide atom number, a negative one is minus a molecule number, and 0
// marks a parameter of a molecule that stands alone.
std::vector<int> owners() {
    const auto &v = Refinable_Vector;
    return {v.owner.begin(), v.owner.begin() + v.param_count};
}

// The default crystal has 12 atoms: 1 and 2 are O1 and O2, 3 to 7 are C1 to C5, and 8 to 12 are N1
// to N5. Members are built before SetUp runs, so building them must not depend on the vector that
// fresh prepares.
struct Molecules : ::testing::Test {
    void SetUp() override { refcodes_test::fresh(200); }
    Molecular_Crystal_Type c = crystal({5, 5});
    lkrn_crystallographic_symmetry::Space_Group_Type p1 = refcodes_test::group("P 1");
};

TEST_F(Molecules, CrystalWideAtomNumbers) {
    // Atom 8 is 2 free atoms plus 5 of molecule 1 plus 1, hence N1. Atom 13 lies past the last one
    // and is passed over without an entry or an error. The order of the calls, not of the atoms,
    // decides the entry numbers.
    for (int atom : {8, 3, 2, 13})
        Set_MolCrys_Code(2, "var", atom, 0, 0, 1, 0, 0, c, -1);
    EXPECT_FALSE(Codes_Error_Flag);
    EXPECT_EQ(refined_names(), (Names{"Occ_N1", "Occ_C1", "Occ_O2"}));
    EXPECT_EQ(owners(), (std::vector<int>{8, 3, 2}));
    EXPECT_EQ(c.mol[1].Atom_Occ_Code[0], 1);
    EXPECT_EQ(c.mol[1].Atom_Occ_Mult[0], 1.0f);
}

// A selector of 0 takes the molecules one after another, while a positive selector takes just that
// one. Option 6 frees centres, option 7 orientations, option 5 everything, and option 0 the single
// parameter given by number.
TEST_F(Molecules, CentreAndOrientationNames) {
    struct Case {
        int option, param, selector;
        Names names;
        std::vector<int> owners;
    };
    // The spelling depends on the route: parameter 13 for all molecules gives Xc_Mol1, while
    // option 6 gives Xc_entre_Mol1. Option 5 enters the 11 parameters of free atom 1, then the
    // three centres, then the three orientations, 29 entries in all; the centres of all molecules
    // come before the first orientation.
    const std::vector<Case> cases = {
        {6,
         0,
         0,
         {"Xc_entre_Mol1", "Yc_entre_Mol1", "Zc_entre_Mol1", "Xc_entre_Mol2", "Yc_entre_Mol2",
          "Zc_entre_Mol2", "Xc_entre_Mol3", "Yc_entre_Mol3", "Zc_entre_Mol3"},
         {-1, -1, -1, -2, -2, -2, -3, -3, -3}},
        {0, 13, 0, {"Xc_Mol1", "Xc_Mol2", "Xc_Mol3"}, {-1, -2, -3}},
        {0, 14, 2, {"Yc_entre_Mol2"}, {-2}},
        {7, 0, 3, {"Theta_Orient_Mol3", "Phi_Orient_Mol3", "Chi_Orient_Mol3"}, {-3, -3, -3}},
        {5,
         0,
         0,
         {"X_O1",
          "Y_O1",
          "Z_O1",
          "Occ_O1",
          "B_O1",
          "B11_O1",
          "B22_O1",
          "B33_O1",
          "B12_O1",
          "B13_O1",
          "B23_O1",
          "Xc_entre_Mol1",
          "Yc_entre_Mol1",
          "Zc_entre_Mol1",
          "Xc_entre_Mol2",
          "Yc_entre_Mol2",
          "Zc_entre_Mol2",
          "Xc_entre_Mol3",
          "Yc_entre_Mol3",
          "Zc_entre_Mol3",
          "Theta_Orient_Mol1",
          "Phi_Orient_Mol1",
          "Chi_Orient_Mol1",
          "Theta_Orient_Mol2",
          "Phi_Orient_Mol2",
          "Chi_Orient_Mol2",
          "Theta_Orient_Mol3",
          "Phi_Orient_Mol3",
          "Chi_Orient_Mol3"},
         {1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  -1, -1, -1, -2,
          -2, -2, -3, -3, -3, -1, -1, -1, -2, -2, -2, -3, -3, -3}},
    };
    for (const Case &k : cases) {
        // Packs both numbers into one trace value: 14 means option 0 with parameter 14, and 700
        // means option 7.
        SCOPED_TRACE(k.option * 100 + k.param);
        refcodes_test::fresh(200);
        // A new crystal goes with the emptied vector. Codes left from the case before would make
        // the setter skip those parameters and the name list would come out short.
        Molecular_Crystal_Type c3 = crystal({2, 2, 1});
        Set_MolCrys_Code(k.option, "var", 1, k.param, 0, 1, 0.01f, 2, c3, k.selector);
        EXPECT_FALSE(Codes_Error_Flag) << Codes_Error_Text;
        EXPECT_EQ(refined_names(), k.names);
        EXPECT_EQ(owners(), k.owners);
        // Again: nothing new.
        Set_MolCrys_Code(k.option, "var", 1, k.param, 0, 1, 0.01f, 2, c3, k.selector);
        EXPECT_EQ(refined_names(), k.names);
    }
    // Molecule number 100 does not fit two columns.
    refcodes_test::fresh(10);
    Molecular_Crystal_Type big = crystal({});
    // The molecule array and n_mol are set together, since crystal({}) leaves both at zero.
    big.mol.assign(100, molecule({}, 0.5f));
    big.n_mol = 100;
    Set_MolCrys_Code(6, "var", 1, 0, 0, 1, 0, 0, big, 100);
    // A number too wide for its field prints as stars, as a Fortran integer format does, so the
    // molecule can't be told from the name once there are 100.
    EXPECT_EQ(refined_names(), (Names{"Xc_entre_Mol**", "Yc_entre_Mol**", "Zc_entre_Mol**"}));
}

// Without a crystal the names carry no molecule number. The condition given to the setter is 4
// throughout, yet it isn't stored on every route, so names and conditions are checked side by
// side.
TEST_F(Molecules, SingleMoleculeNamesAndConditions) {
    struct Case {
        int option, param;
        Names names;
        std::vector<int> conditions;
    };
    // Option 7 stores condition 4 with Theta_Mol, but parameter 16 alone and the orientation part
    // of option 5 store 0. Option 5 also uses the longer names, such as Theta_Orient_Mol for
    // Theta_Mol. An atom of a molecule adds five parameters here, against eleven for a free atom.
    const std::vector<Case> cases = {
        {0, 16, {"Theta_Mol"}, {0}},
        {7, 0, {"Theta_Mol", "Phi_Mol", "Chi_Mol"}, {4, 4, 4}},
        {6, 0, {"Xc_Mol", "Yc_Mol", "Zc_Mol"}, {4, 4, 4}},
        {5,
         0,
         {"X_C1", "Y_C1", "Z_C1", "Occ_C1", "B_C1", "Xc_entre_Mol", "Yc_entre_Mol", "Zc_entre_Mol",
          "Theta_Orient_Mol", "Phi_Orient_Mol", "Chi_Orient_Mol"},
         {4, 4, 4, 4, 4, 4, 4, 4, 0, 0, 0}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.option);
        refcodes_test::fresh(20);
        Molecule_Type m = molecule({"C1", "C2"}, 0.25f);
        Set_Molecule_Code(k.option, "var", 1, k.param, 0, 1, 0.1f, 4, m, p1);
        EXPECT_FALSE(Codes_Error_Flag) << Codes_Error_Text;
        EXPECT_EQ(refined_names(), k.names);
        const auto &v = Refinable_Vector;
        EXPECT_EQ(std::vector<int>(v.condition.begin(), v.condition.begin() + v.param_count),
                  k.conditions);
        // The last entry in each of these cases belongs to the molecule as a whole, and its owner
        // is 0 as there is no crystal number to give.
        EXPECT_EQ(owners().back(), 0);
    }
}

TEST_F(Molecules, SetterRefusals) {
    Molecule_Type m = molecule({"C1"}, 0.25f);
    struct Case {
        bool crystal;
        int option, atom, param, selector;
        std::string error;
    };
    // Texts are compared exactly, and the two setters differ in one letter: the crystal one writes
    // "Option Not defined", the molecule one "Option not defined". An empty text marks calls that
    // do nothing quietly: selector -2 and option 9. Selector 3 is refused by number because the
    // crystal has two molecules.
    const std::vector<Case> cases = {
        {true, 1, 0, 0, -1, "Number of atom no defined"},
        {false, 6, 0, 0, 0, "Number of atom no defined"},
        {true, 4, 3, 0, -1, "Option Not defined"},
        {true, 0, 4, 7, -1, "Option Not defined"},
        {true, 0, 1, 0, -1, "Option Not defined"},
        {true, 6, 1, 0, -1, "Option Not defined"},
        {true, 6, 1, 0, 3, "Molecule number 3 outside the molecules 1..2"},
        {true, 6, 1, 0, -2, ""},
        {true, 9, 1, 0, 0, ""},
        {false, 4, 1, 0, 0, "Option not defined"},
        {false, 0, 1, 12, 0, "Option not defined"},
        {false, 1, 2, 0, 0, "Atom number 2 outside the atoms of the molecule"},
    };
    for (const Case &k : cases) {
        if (k.crystal)
            Set_MolCrys_Code(k.option, "var", k.atom, k.param, 0, 1, 0, 0, c, k.selector);
        else
            Set_Molecule_Code(k.option, "var", k.atom, k.param, 0, 1, 0, 0, m, p1);
        // The cases with an empty text follow ones that failed, so they also show that a call
        // clears the message left by an earlier one.
        EXPECT_EQ(Codes_Error_Text, k.error) << k.option << " " << k.atom << " " << k.param;
    }
    // No case may leave an entry, which is also what lets them share one crystal and one molecule.
    EXPECT_EQ(Refinable_Vector.param_count, 0);
    // Option 5 with no selector fails after the atom's own parameters.
    Set_MolCrys_Code(5, "var", 1, 0, 0, 1, 0, 0, c, -1);
    EXPECT_EQ(Codes_Error_Text, "Option Not defined");
    // Nothing is rolled back: x, y, z, occupation, B and the six anisotropic terms of O1 stay in
    // the vector although the call reports an error.
    EXPECT_EQ(Refinable_Vector.param_count, 11);
}

TEST_F(Molecules, FixAndRemoval) {
    Set_MolCrys_Code(2, "var", 1, 0, 0, 1, 0, 0, c, -1); // 1 Occ_O1
    Set_MolCrys_Code(2, "var", 2, 0, 0, 1, 0, 0, c, -1); // 2 Occ_O2
    Set_MolCrys_Code(1, "var", 4, 0, 0, 1, 0, 0, c, -1); // 3..5 C2's coordinates
    Set_MolCrys_Code(6, "var", 4, 0, 0, 1, 0, 0, c, 2);  // 6..8 centre of molecule 2
    // Atom 4 is C2, so codes 3 to 5 go, and the centre of molecule 2 moves down from 6, 7, 8 to 3,
    // 4, 5. The centre of molecule 1 has no codes to lose.
    Set_MolCrys_Code(5, "fix", 4, 0, 0, 0, 0, 0, c, 1);
    EXPECT_EQ(refined_names(),
              (Names{"Occ_O1", "Occ_O2", "Xc_entre_Mol2", "Yc_entre_Mol2", "Zc_entre_Mol2"}));
    EXPECT_EQ(c.mol[1].Centre_Code, (std::array<int, 3>{3, 4, 5}));
    // A number no code holds lowers the codes above it; the vector stays.
    Remove_MolCrys_Code(1, c);
    // Entry 1 was held by O1, so its code and multiplier are zeroed and the count falls from 5 to
    // 4. O2 now holds 1 and the centre 2, 3, 4.
    EXPECT_EQ(c.atm[0].Occ_Code, 0);
    EXPECT_EQ(c.atm[0].Occ_Multiplier, 0.0f);
    EXPECT_EQ(Refinable_Vector.param_count, 4);
    // Takes the code away by hand, so that the next removal finds no holder for number 1. The
    // centre still slides down to 1, 2, 3, but the vector keeps its 4 entries.
    c.atm[1].Occ_Code = 0;
    Remove_MolCrys_Code(1, c);
    EXPECT_EQ(c.mol[1].Centre_Code, (std::array<int, 3>{1, 2, 3}));
    EXPECT_EQ(Refinable_Vector.param_count, 4);
    // A molecule without atoms still gives its parameter back.
    Molecule_Type empty = molecule({}, 0.5f);
    // Atom number 1 is passed although there are no atoms; for a centre the setter accepts it,
    // whereas it refuses 0. The centre gets entries 5, 6 and 7 after the 4 already there.
    Set_Molecule_Code(6, "var", 1, 0, 0, 1, 0, 0, empty, p1);
    EXPECT_EQ(Refinable_Vector.param_count, 7);
    Remove_Molecule_Code(5, empty);
    EXPECT_EQ(Refinable_Vector.param_count, 6);
    // Entry 5 was Xc_Mol. Once it is removed Yc_Mol takes its place, at index 4, and the codes of
    // y and z drop to 5 and 6.
    EXPECT_EQ(Refinable_Vector.name[4], "Yc_Mol");
    EXPECT_EQ(empty.Centre_Code, (std::array<int, 3>{0, 5, 6}));
}

TEST_F(Molecules, CrystalReaderSelectors) {
    // MOL1 and MOL2 limit a line to one molecule, MOL covers both, and ATOMS means the free atoms.
    // The numbers after a label are low bound, high bound, step and condition. The two integers
    // after the list are the first and last line to read.
    Read_MolCrys_Refinement_Codes(file_list({"VARY MOL1 xyz C3 0.0 1.0 0.01 2", "VARY MOL2 xyz N3",
                                             "VARY MOL biso 0.5", "VARY ATOMS occ 0 1"}),
                                  1, 4, c);
    EXPECT_FALSE(Codes_Error_Flag) << Codes_Error_Text;
    const auto &v = Refinable_Vector;
    // Stops the test before entries that may not exist are read.
    ASSERT_GE(v.param_count, 6);
    EXPECT_EQ(v.name[0], "X_C3");
    EXPECT_EQ(v.owner[0], 2 + 3);
    EXPECT_EQ(v.limits[0], (std::array<float, 3>{0.0f, 1.0f, 0.01f}));
    EXPECT_EQ(v.condition[0], 2);
    EXPECT_EQ(v.name[3], "X_N3");
    EXPECT_EQ(v.owner[3], 2 + 5 + 3);
    EXPECT_EQ(v.name[6], "B_C1");
    // A single number becomes both bounds and leaves the step at 0.
    EXPECT_EQ(v.limits[6], (std::array<float, 3>{0.5f, 0.5f, 0.0f}));
    EXPECT_EQ(v.name[15], "B_N5");
    EXPECT_EQ(refined_names().back(), "Occ_O2");
    // Six coordinates from the first two lines, then B for the ten molecule atoms at indexes 6 to
    // 15, then the occupations of O1 and O2.
    EXPECT_EQ(v.param_count, 6 + 10 + 2);
    // With no label the line covers all atoms it selects. In molecule 2 only N3 had free
    // coordinates, so three entries go, and the second line drops the ten B values.
    Read_MolCrys_Refinement_Codes(file_list({"FIX MOL2 xyz", "FIX MOL biso"}), 1, 2, c);
    EXPECT_EQ(refined_names(), (Names{"X_C3", "Y_C3", "Z_C3", "Occ_O1", "Occ_O2"}));

    struct Case {
        std::string line, error;
    };
    // N1 exists but in molecule 2, so MOL1 doesn't find it; that message starts with a blank. The
    // long line has 32 words after xyz, 6 for C1 and 26 for C2, which is over the limit of 30.
    // Five numbers with no label are refused as well.
    const std::vector<Case> cases = {
        {"FIX xyz O1", "Option Not defined"}, // "xyz" is the selector word
        {"VARY MOL1 xyz N1", " Atom label not found for N1"},
        {"VARY MOL1 xyz C1 1 2 3 4 5 C2 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 "
         "23 24 25",
         "More than 30 words in the group: C1 1 2 3 4 5 C2 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 "
         "17 18 19 20 21 22 23 24 25"},
        {"VARY MOL1 xyz 1 2 3 4 5", "Only numbers in 1 2 3 4 5"},
        {"VARY MOL xyz Q_C1", "Code-name not found for Q_C1"},
        {"VARY MOL4 xyz", "Molecule number 4 outside the molecules 1..2"},
    };
    for (const Case &k : cases) {
        Read_MolCrys_Refinement_Codes(file_list({k.line}), 1, 1, c);
        EXPECT_EQ(Codes_Error_Text, k.error) << k.line;
    }
}

TEST_F(Molecules, MoleculeReaderStopsAtBani) {
    Molecule_Type m = molecule({"C1", "C2", "C3"}, 0.25f);
    Read_Molecule_Refinement_Codes(file_list({"VARY occ C1", "EQUAL X_C1 X_C2", "FIX xyz",
                                              "VARY bani C2 xyz C3", "VARY biso C3"}),
                                   1, 5, m, p1);
    // Neither xyz C3, behind "bani" on the same line, nor biso C3 on the next line leaves an
    // entry.
    EXPECT_EQ(refined_names(), (Names{"Occ_C1"}));
    // The failed EQUAL is kept to the end; "bani" adds no message of its own.
    EXPECT_EQ(Codes_Error_Text, "No refinable parameter was selected for X_C1");
    Read_Molecule_Refinement_Codes(file_list({"VARY C2 0 1", "VARY xyz"}), 1, 2, m, p1);
    // A label without a parameter word is an error, and it is still there after a range whose
    // second line is a plain VARY xyz.
    EXPECT_EQ(Codes_Error_Text, "Option not defined");
    Read_Molecule_Refinement_Codes(file_list({"VARY xyz C9"}), 1, 1, m, p1);
    EXPECT_EQ(Codes_Error_Text, " Atom label not found for C9");
}

TEST_F(Molecules, CrystalEqual) {
    Read_MolCrys_Refinement_Codes(
        file_list({"VARY ATOMS xyz O1", "VARY ATOMS B11_O1 B22_O1", "VARY MOL cent",
                   "EQUAL X_O1 X_O2 -1.0 X_C1", "EQUAL Yc_MOL1 Yc_MOL", "EQUAL B11_O1 Bns_O2"}),
        1, 6, c);
    EXPECT_FALSE(Codes_Error_Flag) << Codes_Error_Text;
    // O2 takes entry 1 with factor -1. The factor belongs to the label before it, so C1, named
    // without one, gets the default of 1.
    EXPECT_EQ(c.atm[1].X_Code[0], 1);
    EXPECT_EQ(c.atm[1].X_Multiplier[0], -1.0f);
    EXPECT_EQ(c.mol[0].Atom_Coord_Code[0][0], 1);
    EXPECT_EQ(c.mol[0].Atom_Coord_Mult[0][0], 1.0f);
    EXPECT_EQ(c.mol[0].Centre_Code, (std::array<int, 3>{6, 7, 8}));
    // The centres first hold 6 to 8 and 9 to 11. Yc_MOL without a number means both molecules, so
    // y of molecule 2 gives up entry 10 and takes 7, and its z slides from 11 to 10. That leaves
    // 10 entries.
    EXPECT_EQ(c.mol[1].Centre_Code, (std::array<int, 3>{9, 7, 10}));
    // Bns stands for the six anisotropic terms together. O2 gets the codes of O1 term by term,
    // zeros included, not B11's code six times.
    EXPECT_EQ(c.atm[1].U_Code, (lkrn_atoms::Codes6{4, 5, 0, 0, 0, 0}));
    EXPECT_EQ(Refinable_Vector.param_count, 10);
    // Two relations for X_O2 and X_C1, two for Yc_MOL, which also counts molecule 1 itself, and
    // six for Bns_O2.
    EXPECT_EQ(Refinable_Vector.constraint_count, 2 + 2 + 6);

    struct Case {
        std::string text, error;
    };
    // The label in front is checked before those that follow, and the same mistake can give
    // another text in each place: Q_O1 in front is reported as a parameter name, Q_O2 behind it
    // isn't. A valid label in front must also be free already, which Z_C1 is not. Centre names
    // need a molecule and B11 needs a free atom.
    const std::vector<Case> cases = {
        {"X_O1", "EQUAL keyword needs two labels: X_O1"},
        {"O1 X_O2", "The name O1 does not fit any known code-name of Latkern"},
        {"Q_O1 X_O2", "Code-name not found for parameter name: Q_O1"},
        {"X_O9 X_O2", "Incompatible option for parameter name: X_O9"},
        {"B11_C1 X_O2", "Option no valid"},
        {"Xc_O1 X_O2", "Option no valid"},
        {"Xc_MOL7 X_O2", "Molecule number 7 outside the molecules 1..2"},
        {"Bns_O1 X_O2", "No refinable parameter was selected for Bns_O1"},
        {"Z_C1 X_O2", "No refinable parameter was selected for Z_C1"},
        {"X_O1 O2", "No Latkern code-name was found for O2"},
        {"X_O1 Q_O2", "Code-name not found for Q_O2"},
        {"X_O1 X_O9", "Incompatible option for parameter name: X_O9"},
        {"X_O1 B11_C1", "Option no valid"},
        {"X_O1 Zc_O2", "Option no valid"},
    };
    for (const Case &k : cases) {
        Equal_MolCrys_Codes(k.text, c);
        EXPECT_EQ(Codes_Error_Text, k.error) << k.text;
    }
}

TEST_F(Molecules, MoleculeEqual) {
    Molecule_Type m = molecule({"C1", "C2"}, 0.25f);
    Read_Molecule_Refinement_Codes(file_list({"VARY orie", "EQUAL Theta_C1 Phi_C2 -1"}), 1, 2, m,
                                   p1);
    EXPECT_FALSE(Codes_Error_Flag) << Codes_Error_Text;
    // The angles start as 1, 2, 3. Phi gives up entry 2 for a share of entry 1 with factor -1, and
    // Chi moves down from 3 to 2.
    EXPECT_EQ(m.Orientation_Code, (std::array<int, 3>{1, 1, 2}));
    EXPECT_EQ(m.Orientation_Mult[1], -1.0f);
    // The atom label has to exist even for an angle, which belongs to the whole molecule; an
    // unknown one such as Q9 is reported as an incompatible relation on either side.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"B11_C1 X_C2", "Incompatible Code-name for parameter name: B11_C1"},
        {"Occ_Q9 X_C2", "Incompatible relation: Occ_Q9"},
        {"Theta_C1 Occ_Q9 0.5", "Incompatible relation: Occ_Q9"},
        {"Theta_C1 B22_C2", "Incompatible Code-name for B22_C2"},
        {"X_C1 Y_C1", "No refinable parameter was selected for X_C1"},
    };
    for (const auto &[text, error] : cases) {
        Equal_Molecule_Codes(text, m);
        EXPECT_EQ(Codes_Error_Text, error) << text;
    }
}

// The count is written as one digit, so it must stay between 0 and 9. The number of blank lines is
// an argument because the crystal listing has one and the molecule listing two.
std::string table_head(std::string_view title, int count, int blanks) {
    std::string s = " \n" + std::string(title) + "    " + static_cast<char>('0' + count) + "\n";
    for (int i = 0; i < blanks; ++i)
        s += " \n";
    return s +
           "    Name      N.Param   Code-Name       Value        L.Bound       U.Bound         "
           "Step    Condition   Multiplier    N.Atom\n " +
           std::string(123, '=') + "\n";
}

// The digit is made a string first: adding a bare char to a literal would shift the pointer
// instead of joining text.
std::string relation_head(int count) {
    return " \n => Constraints relations:     " + std::string(1, static_cast<char>('0' + count)) +
           "\n \n"
           "       N.Constr     Name      Father    Factor\n"
           "    =============================================\n";
}

TEST_F(Molecules, CrystalListing) {
    Molecular_Crystal_Type k = crystal({2, 0});
    Read_MolCrys_Refinement_Codes(
        file_list({"VARY ATOMS xyz O1 0 1 0.01", "VARY MOL1 occ C2 0 1", "VARY MOL cent 0 1 0.01",
                   "EQUAL X_O1 X_O2 -1.0", "EQUAL Yc_MOL1 Yc_MOL2 0.5"}),
        1, 5, k);
    // An error here would make the comparison of the whole listing below useless, so the test ends
    // at once.
    ASSERT_FALSE(Codes_Error_Flag) << Codes_Error_Text;
    // Molecule 2 has no atoms: its centre came from molecule 1's atoms' calls.
    std::string want = table_head(" =>  Refinable Parameters: ", 9, 1);
    for (int i = 0; i < 5; ++i)
        want += crystal_rows[i];
    want += " \n";
    for (int i = 5; i < 8; ++i)
        want += crystal_rows[i];
    want += " \n";
    for (int i = 8; i < 11; ++i)
        want += crystal_rows[i];
    // Yc of both molecules share entry 6 but lie in two scopes: no relation.
    want += relation_head(2) + crystal_rows[11];
    // The head counts both recorded relations although just one row follows it. The lambda gets
    // the unit number to write to, and capture returns the text written there.
    EXPECT_EQ(refcodes_test::capture([&](int u) { Write_MolCrys_Refinable_Params(k, u); }), want);
}

TEST_F(Molecules, MoleculeListing) {
    Molecule_Type m = molecule({"C1", "C2"}, 0.25f);
    Read_Molecule_Refinement_Codes(
        file_list({"VARY xyz C1 0 1 0.01", "VARY orie 0 360 1", "EQUAL Theta_C1 Chi_C1 -1"}), 1, 3,
        m, p1);
    ASSERT_FALSE(Codes_Error_Flag) << Codes_Error_Text;
    // Chi gives up entry 6 and shares entry 4 with Theta, so six rows are listed for five
    // parameters.
    std::string want = table_head(" => Refinable Parameters: ", 5, 2);
    for (int i = 0; i < 3; ++i)
        want += molecule_rows[i];
    want += " \n";
    for (int i = 3; i < 6; ++i)
        want += molecule_rows[i];
    // Theta is the father by the setter's name Theta_Mol; Chi is listed under it.
    want += relation_head(1) + molecule_rows[6];
    EXPECT_EQ(refcodes_test::capture([&](int u) { Write_Molecule_Refinable_Params(m, u); }), want);
    // Nothing coded, nothing recorded: nothing written. Relations alone: their head only.
    refcodes_test::fresh(4);
    // The molecule still has its codes at this point; the empty vector alone is enough to suppress
    // the table.
    EXPECT_EQ(refcodes_test::capture([&](int u) { Write_Molecule_Refinable_Params(m, u); }), "");
    Refinable_Vector.constraint_count = 1;
    EXPECT_EQ(refcodes_test::capture([&](int u) { Write_Molecule_Refinable_Params(m, u); }),
              relation_head(1));
}

TEST_F(Molecules, CopyBack) {
    refcodes_test::fresh(6);
    auto &v = Refinable_Vector;
    // Codes are set by hand here, so this count alone decides which are valid: 1 to 3 pass, 4
    // doesn't.
    v.param_count = 3;
    v.value = {0.4f, 2.0f, 5.0f, 0, 0, 0};
    v.shift = {0.01f, 0.5f, 1.0f, 0, 0, 0};
    c.atm[0].X_Code = {1, 0, 0};
    c.atm[0].X_Multiplier = {1.0f, 0, 0};
    c.atm[1].X_Code = {1, 0, 0};
    c.atm[1].X_Multiplier = {-1.0f, 0, 0};
    c.atm[1].U_Code[1] = 2;
    c.atm[1].U_Multiplier[1] = 1.0f;
    c.mol[1].Atom_Biso_Code[4] = 2;
    c.mol[1].Atom_Biso_Mult[4] = 1.0f;
    c.mol[1].Centre_Code[2] = 3;
    c.mol[1].Centre_Mult[2] = 1.0f;
    c.mol[1].S_Code(2, 1) = 3;
    c.mol[1].S_Mult(2, 1) = 2.0f;
    // Mode "V" replaces a coded value by entry times multiplier: 0.4 times -1 gives -0.4 for O2,
    // and 5 times 2 gives 10 for S(2,1). Values with code 0, such as U[0], stay as they were.
    MolCrys_Params_From_Vector(c, "V");
    EXPECT_FALSE(Codes_Error_Flag);
    EXPECT_FLOAT_EQ(c.atm[0].X[0], 0.4f);
    EXPECT_FLOAT_EQ(c.atm[1].X[0], -0.4f);
    EXPECT_FLOAT_EQ(c.atm[1].U[1], 2.0f);
    EXPECT_FLOAT_EQ(c.atm[1].U[0], 0.01f);
    EXPECT_FLOAT_EQ(c.mol[1].Atom_Biso[4], 2.0f);
    EXPECT_FLOAT_EQ(c.mol[1].S_Tensor(2, 1), 10.0f);
    EXPECT_EQ(c.atm[0].X_Std[0], 0.0f); // no standard deviations here
    MolCrys_Params_From_Vector(c);
    MolCrys_Params_From_Vector(c, " s");
    // Both calls add the shift: 5 from the "V" call, plus 1 with the default mode, plus 1 with "
    // s", whose leading blank does no harm.
    EXPECT_FLOAT_EQ(c.mol[1].Centre[2], 7.0f);
    // A wrong code in molecule 2's orientation: everything before it is updated.
    c.mol[1].Orientation_Code[0] = 4;
    c.mol[1].Orientation_Mult[0] = 1.0f;
    // Zeroed so that a later write would show. The centre is updated before the orientation fails,
    // from 7 back to 5, while the S tensor comes after it and keeps this 0.
    c.mol[1].S_Tensor(2, 1) = 0.0f;
    MolCrys_Params_From_Vector(c, "v");
    EXPECT_EQ(Codes_Error_Text, "Number of Refinable parameters is wrong");
    EXPECT_FLOAT_EQ(c.mol[1].Centre[2], 5.0f);
    EXPECT_EQ(c.mol[1].S_Tensor(2, 1), 0.0f);
    // Another mode letter changes nothing yet still finds the wrong code.
    MolCrys_Params_From_Vector(c, "x");
    EXPECT_EQ(Codes_Error_Text, "Number of Refinable parameters is wrong");
    Molecule_Type empty = molecule({}, 0.5f);
    empty.T_Code[5] = 2;
    empty.T_Mult[5] = 1.0f;
    Molecule_Params_From_Vector(empty, "v");
    EXPECT_FALSE(Codes_Error_Flag);
    // The T tensor belongs to the molecule as a whole, so it is updated even when there are no
    // atoms to go through.
    EXPECT_FLOAT_EQ(empty.T_Tensor[5], 2.0f);
}

} // namespace
