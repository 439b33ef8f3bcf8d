// The MOLE/MOLEX block readers, from a unit and from file lines.
#include "library/molecules/molecules.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"

using namespace lkrn_molecules;

namespace {

constexpr int Reader_Unit = 41;

// Gives the line reader the same text the unit reader gets. Blank lines are kept as empty strings,
// which the cases with a blank line in place of an atom rely on.
std::vector<std::string> split_lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream s(text);
    std::string l;
    while (std::getline(s, l))
        lines.push_back(l);
    return lines;
}

// The record isn't reset here. Tests that reuse one record across reads therefore also rely on the
// reader to replace what the last block left.
void read_unit(const std::string &text, Molecule_Type &m) {
    lkrn_runtime::open_text_unit(Reader_Unit, text);
    Read_Molecule_Unit(Reader_Unit, m);
    lkrn_runtime::close_unit(Reader_Unit);
}

// Line numbers count from 1, so the range 1 to size() covers the whole text. The updated n_ini is
// dropped; the tests on consecutive blocks call the reader directly to see it.
void read_lines(const std::string &text, Molecule_Type &m) {
    const auto lines = split_lines(text);
    int n_ini = 1;
    Read_Molecule_Lines(lines, n_ini, static_cast<int>(lines.size()), m);
}

// The order of the lines matters: the instruction, the position with angles and type letters, its
// codes, the T-tensor, its codes, then the atoms. An atom line gives three coordinates, three
// references, Biso and Occ. VARY on H1 announces the codes line below it; O1 and H2 have none.
const std::string Water = R"(MOLEX  3  water  Z
!    Xc      Yc      Zc      Phi   Theta   Chi   TypeAngles TypeThermal
   0.2500  0.2500  0.2500   10.0   20.0   30.0      E          T
   1.0     1.0     1.0       0.0    0.0    0.0
   0.010   0.010   0.010   0.000  0.000  0.000
   0.0     0.0     0.0       0.0    0.0    0.0
O1   O    0.000   0.00    0.00   0 0 0   1.20  1.0
H1   H    0.957   0.00    0.00   1 0 0   2.00  1.0  VARY
     1.0  0.0  0.0
H2   H    0.957 104.50    0.00   1 2 0   2.00  1.0
)";

TEST(MoleculeReaders, WaterBlock) {
    // Both readers must give the same record for this block, so each check runs once per reader.
    for (int reader = 0; reader < 2; ++reader) {
        Molecule_Type m;
        reader == 0 ? read_unit(Water, m) : read_lines(Water, m);
        ASSERT_FALSE(ERR_Molec) << ERR_Molec_Mess;
        EXPECT_EQ(m.N_Atoms, 3);
        EXPECT_EQ(m.Molecule_Name, "water");
        EXPECT_EQ(m.Coordinates_Type, 'Z');
        // Comes from the instruction word: MOLEX sets the flag, while MOLE leaves it off and has
        // no position lines.
        EXPECT_TRUE(m.In_Crystal);
        EXPECT_TRUE(m.Euler_Defined);
        EXPECT_TRUE(m.Connect_Defined);
        EXPECT_EQ(m.Rotation_Type, 'E');
        // Always three characters, one position each for T, L and S, padded with blanks.
        EXPECT_EQ(m.Thermal_Type, "T  ");
        EXPECT_EQ(m.Centre, (Vec3{0.25f, 0.25f, 0.25f}));
        EXPECT_EQ(m.Centre_Mult, (Vec3{1, 1, 1}));
        EXPECT_EQ(m.T_Tensor, (Reals6{0.01f, 0.01f, 0.01f, 0, 0, 0}));
        // scipy Rotation.from_euler('ZXZ', [10, -20, 30], degrees=True), row 1
        EXPECT_NEAR(m.Euler_Matrix(0, 0), 0.7712806f, 1e-6);
        EXPECT_NEAR(m.Euler_Matrix(0, 1), -0.6337184f, 1e-6);
        // This element is the product of the sines of the first two angles: 0.17365 * 0.34202 =
        // 0.0594. Its minus sign shows that theta enters with the opposite sign to scipy's
        // convention, hence -20 in the call above.
        EXPECT_NEAR(m.Euler_Matrix(0, 2), -0.0593912f, 1e-6);
        EXPECT_EQ(m.Atom_Coord_Mult[1], (Vec3{1, 0, 0}));
        // An atom without the marker ends up with zero multipliers, unlike in the free-atom
        // reader, which leaves the old ones in place.
        EXPECT_EQ(m.Atom_Coord_Mult[2], (Vec3{0, 0, 0}));
        EXPECT_EQ(m.Atom_Connect[1], (Ints3{1, 0, 0}));
        EXPECT_EQ(m.Atom_Connect[2], (Ints3{1, 2, 0}));
        EXPECT_EQ(m.Atom_Biso, (std::vector<float>{1.2f, 2.0f, 2.0f}));
        EXPECT_EQ(m.Atom_Label[2], "H2");
        EXPECT_EQ(m.Atom_Symbol[2], "H");
        EXPECT_NEAR(m.Atom_Coord[2][0], 0.957f, 1e-7);
        EXPECT_EQ(m.Atom_Coord[2][1], 104.5f);
    }
}

TEST(MoleculeReaders, PlainBlockDefaultsAndKinds) {
    // The quotes keep the two words together as one name, and the text from "!" on is dropped. Of
    // the five numbers after the coordinates of C2, 1 0 0 are references, 0 is Biso and 0.8 is
    // Occ.
    const std::string block = "MOLECULE 3 \"two words\" cartesian ! comment\n"
                              "! a comment line\n"
                              "C1 C 1 2 3\n"
                              "C2 C 1 2 3 1 0 0 0 0.8\n"
                              "C3 C 1 2 3 0 0 0 1.1 0.5 ! trailing\n";
    Molecule_Type m;
    read_unit(block, m);
    ASSERT_FALSE(ERR_Molec) << ERR_Molec_Mess;
    EXPECT_FALSE(m.In_Crystal);
    EXPECT_EQ(m.Molecule_Name, "two words");
    EXPECT_EQ(m.Coordinates_Type, 'C');
    EXPECT_EQ(m.Rotation_Type, ' ');
    EXPECT_EQ(m.Thermal_Type, "   ");
    // C1 stops after its coordinates and takes the defaults, 0.5 for Biso and 1.0 for Occ. The
    // free-atom reader uses 0 for Biso instead.
    EXPECT_EQ(m.Atom_Biso[0], 0.5f);
    EXPECT_EQ(m.Atom_Occ[0], 1.0f);
    // A zero given on the line is kept and isn't replaced by the default.
    EXPECT_EQ(m.Atom_Biso[1], 0.0f);
    EXPECT_EQ(m.Atom_Occ[2], 0.5f);
    EXPECT_FALSE(m.Connect_Defined); // the third atom has zero references

    // The first letter of the word decides the kind, in either case: a full word, an abbreviation
    // and a single letter all work.
    for (const auto &[word, letter] :
         std::vector<std::pair<std::string, char>>{{"Frac", 'F'}, {"s", 'S'}, {"zmat", 'Z'}}) {
        read_unit("MOLE 1 x " + word + "\nA A 0 0 0\n", m);
        EXPECT_FALSE(ERR_Molec);
        EXPECT_EQ(m.Coordinates_Type, letter);
    }
}

TEST(MoleculeReaders, NameCutAndConnectivityFlag) {
    Molecule_Type m;
    read_unit("MOLE 2 abcdefghijklmnopqrstuvwxy C\nA A 0 0 0\nB B 1 0 0\n", m);
    ASSERT_FALSE(ERR_Molec) << ERR_Molec_Mess;
    // The name is cut to 20 characters, so the 25 letters given end at "t".
    EXPECT_EQ(m.Molecule_Name, "abcdefghijklmnopqrst");
    // Neither atom gives a reference, yet the flag is set. It is the third atom with zero
    // references that turned it off in the test above.
    EXPECT_TRUE(m.Connect_Defined);
    // LS announces nothing: position 1 is not T, 2 is not L, 3 is blank
    read_unit("MOLEX 1 m C\n0 0 0 0 0 0 E LS\n0 0 0 0 0 0\nA A 1 2 3\n", m);
    ASSERT_FALSE(ERR_Molec) << ERR_Molec_Mess;
    EXPECT_EQ(m.Thermal_Type, "LS ");
    // With no tensor announced, the line right after the position codes is taken as the first
    // atom. Had one been expected, this line would have been read as its values.
    EXPECT_EQ(m.Atom_Coord[0], (Vec3{1, 2, 3}));
}

TEST(MoleculeReaders, TlsLinesAndPolarAngles) {
    // Each announced tensor takes two lines, values and then codes, in the order T, L, S. T and L
    // have six numbers each, S has nine. The values run on from one tensor to the next, so a
    // mix-up between them would show.
    const std::string block = "MOLEX 1 m C\n"
                              "0.1 0.2 0.3 1 2 3 polar TLS\n"
                              "0 0 0 0 0 0\n"
                              "1 2 3 4 5 6\n1 1 1 1 1 1\n"
                              "7 8 9 10 11 12\n2 2 2 2 2 2\n"
                              "1 2 3 4 5 6 7 8 9\n3 3 3 3 3 3 3 3 3\n"
                              "A A 0 0 0\n";
    Molecule_Type m;
    read_lines(block, m);
    ASSERT_FALSE(ERR_Molec) << ERR_Molec_Mess;
    EXPECT_EQ(m.Rotation_Type, 'P');
    EXPECT_EQ(m.Thermal_Type, "TLS");
    EXPECT_EQ(m.L_Tensor[5], 12.0f);
    EXPECT_EQ(m.L_Mult[0], 2.0f);
    // S is filled row by row: row 1, column 2, counted from 0, is position 1 * 3 + 2 = 5, which
    // holds the sixth number, 6.
    EXPECT_EQ(m.S_Tensor(1, 2), 6.0f);
    EXPECT_EQ(m.S_Mult(2, 2), 3.0f);
    Mat3 e;
    // The reader is expected to build its matrix from the same letter and angles, so the two are
    // compared exactly rather than within a tolerance.
    Get_Euler_Matrix('P', 1, 2, 3, e);
    EXPECT_EQ(m.Euler_Matrix, e);
}

struct Failure {
    const char *text;
    const char *unit_mess; // nullptr: the same for both readers
    // Given only where the line reader words its message differently; with nullptr both readers
    // are held to unit_mess.
    const char *lines_mess;
};

// Runs each broken block through both readers and compares the full message, so a change of
// wording in the library has to be made here as well.
TEST(MoleculeReaders, FailureTable) {
    // The cases follow the order of a block. A fractional count such as 2.5 is an error here,
    // while the free-atom reader truncates it. The position line needs six numbers and both type
    // words; a dot stands for an absent thermal letter. An atom line takes at most eight numbers,
    // so the case with nine fails. In a Z-matrix the third atom needs two nonzero references, so 1
    // 0 0 is refused, and atom 4 may not refer to itself, so 4 2 1 is refused too.
    const Failure cases[] = {
        {"no block here\n", "Molecule not found in file! ", "Not found Molecule"},
        {"MOLE 3 water C extra\n",
         "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found in file! ",
         "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found! "},
        {"MOLE 0 water C\n", "Error reading the number of atoms in a molecule: MOLE 0 water C",
         nullptr},
        {"MOLE -2 water C\n", "Error reading the number of atoms in a molecule: MOLE -2 water C",
         nullptr},
        {"MOLE 2.5 water C\n", "Error reading the number of atoms in a molecule: MOLE 2.5 water C",
         nullptr},
        {"MOLE 1 water X\n", "Coordinates Type for Molecule Unknown! ", nullptr},
        {"MOLEX 1 w C\n0.1 0.2 0.3 0 0 0 E\n",
         "Error reading the position and angles of the molecule: w", nullptr},
        {"MOLEX 1 w C\n0.1 0.2 a 0 0 0 E T\n",
         "Error reading the position and angles of the molecule: w", nullptr},
        {"MOLEX 1 w C\n0.1 0.2 0.3 0 0 0 E T\n1 1 1 0 0\n",
         "Error reading the position and angles of the molecule: w", nullptr},
        {"MOLEX 1 w C\n0.1 0.2 0.3 0 0 0 E T\n", "Error reading Molecule information! ", nullptr},
        {"MOLEX 1 w C\n0.1 0.2 0.3 0 0 0 E T\n0 0 0 0 0 0\n1 2 3\n",
         "Error reading the tensor T of the molecule: w", nullptr},
        {"MOLEX 1 w C\n0.1 0.2 0.3 0 0 0 E T\n0 0 0 0 0 0\n1 2 3 4 5 6\n1\n",
         "Error reading the codes of tensor T of the molecule: w", nullptr},
        {"MOLEX 1 w C\n0.1 0.2 0.3 0 0 0 E TL\n0 0 0 0 0 0\n1 2 3 4 5 6\n0 0 0 0 0 0\n1\n",
         "Error reading the tensor L of the molecule: w", nullptr},
        {"MOLEX 1 w C\n0.1 0.2 0.3 0 0 0 E TL\n0 0 0 0 0 0\n1 2 3 4 5 6\n0 0 0 0 0 0\n"
         "1 2 3 4 5 6\n0\n",
         "Error reading the codes of the tensor L of the molecule: w", nullptr},
        {"MOLEX 1 w C\n0.1 0.2 0.3 0 0 0 E ..S\n0 0 0 0 0 0\n1 2 3 4 5 6\n",
         "Error reading the tensor S of the molecule: w", nullptr},
        {"MOLEX 1 w C\n0.1 0.2 0.3 0 0 0 E ..S\n0 0 0 0 0 0\n1 2 3 4 5 6 7 8 9\n1 2\n",
         "Error reading the code of tensor S of the molecule: w", nullptr},
        {"MOLE 1 w C\nA A VARY\n", "Error reading Molecule information (II)! ", nullptr},
        {"MOLE 1 w C\nA A 1 2 3 0 0 0 1 1 7\n", "Error reading the atoms in the molecule: w",
         nullptr},
        {"MOLE 1 w C\nA A 1 2 3 4 5 6 7 8 9 10 11\n", "Error reading the atoms in the molecule: w",
         nullptr},
        {"MOLE 1 w C\nA A a b c d e f g h i j k\n", "Error reading the atoms in the molecule: w",
         nullptr},
        {"MOLE 3 w Z\nA A\nB B 1\nC C 1.0 90 0 1 0 0\n",
         "The Z-matrix connectivity is wrong: 1.0 90 0 1 0 0", nullptr},
        {"MOLE 4 w Z\nA A\nB B 1\nC C 1 90 0 1 2\nD D 1 90 0 4 2 1\n",
         "The Z-matrix connectivity is wrong: 1 90 0 4 2 1", nullptr},
        {"MOLE 1 w C\nA A 1 2 3 VARY\n",
         "Error reading the refinement codes of atoms in the molecule: w", nullptr},
        {"MOLE 1 w C\nA A 1 2 3 VARY\n1 1 1 1\n",
         "Error reading the refinement codes of atoms in the molecule: w", nullptr},
        {"MOLE 2 w C\nA A 1 2 3\n", "Error reading Molecule information! ", nullptr},
        // A blank line or a label alone stands where an atom is expected: no atom of no
        // species at the origin, in place of the block's last atom.
        {"MOLE 2 w C\nA A 1 2 3\n\nB B 0 0 1\n",
         "Error reading the atoms in the molecule: w: a blank line stands in place of atom 2",
         nullptr},
        {"MOLE 2 w F\n   \nB B 0 0 1\n",
         "Error reading the atoms in the molecule: w: a blank line stands in place of atom 1",
         nullptr},
        {"MOLEX 1 w C\n0.1 0.2 0.3 0 0 0 E .\n0 0 0 0 0 0\n  O1 ! the species left out\n",
         "Error reading the atoms in the molecule: w: atom \"O1\" has no chemical symbol", nullptr},
    };
    for (const auto &c : cases) {
        for (int reader = 0; reader < 2; ++reader) {
            // A new record for each run, so no result can come from the case before.
            Molecule_Type m;
            reader == 0 ? read_unit(c.text, m) : read_lines(c.text, m);
            const char *expect = reader == 1 && c.lines_mess ? c.lines_mess : c.unit_mess;
            EXPECT_TRUE(ERR_Molec) << c.text;
            // Some table texts end in a blank, which is dropped before the comparison.
            EXPECT_EQ(ERR_Molec_Mess, lkrn_text::trim_right(expect)) << c.text;
        }
    }
    // a failing count leaves the record empty; a later failure keeps N and the name
    Molecule_Type m;
    // The count is checked before anything is stored, whereas the coordinates type is checked
    // after the count and the name are in place.
    read_unit("MOLE 0 water C\n", m);
    EXPECT_EQ(m.N_Atoms, 0);
    EXPECT_TRUE(m.Atom_Coord.empty());
    read_unit("MOLE 2 water X\n", m);
    EXPECT_EQ(m.N_Atoms, 2);
    EXPECT_EQ(m.Molecule_Name, "water");
}

TEST(MoleculeReaders, MarkerInTheMiddleStopsTheNumbers) {
    Molecule_Type m;
    // The 3 after the marker is ignored, so z stays 0. No codes line follows and none is demanded,
    // although a marker at the end of the line without codes is an error in the table above.
    read_unit("MOLE 1 w C\nA A 1 2 VARY 3\n", m);
    ASSERT_FALSE(ERR_Molec) << ERR_Molec_Mess;
    EXPECT_EQ(m.Atom_Coord[0], (Vec3{1, 2, 0}));
}

TEST(MoleculeReaders, TorsionsFoldOnlyFromAUnit) {
    // The first three atoms have no torsion, so six are needed to test three angles. Each later
    // atom refers to the three before it, nearest first.
    const std::string block = "MOLE 6 t Z\nA A\nB B 1\nC C 1 90 0 1 2\n"
                              "D D 1 90 190 3 2 1\nE E 1 90 -190 4 3 2\nF F 1 90 540 5 4 3\n";
    Molecule_Type u, l;
    read_unit(block, u);
    read_lines(block, l);
    ASSERT_FALSE(ERR_Molec);
    // A full turn is added or taken away: 190 - 360 = -170, -190 + 360 = 170, 540 - 360 = 180. The
    // last shows that the upper end stays 180 and doesn't become -180.
    const float folded[] = {-170, 170, 180}, raw[] = {190, -190, 540};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(u.Atom_Coord[3 + i][2], folded[i]);
        EXPECT_EQ(l.Atom_Coord[3 + i][2], raw[i]);
    }
}

TEST(MoleculeReaders, LinesFromAStartAndOneBlockAfterAnother) {
    std::vector<std::string> lines = {"title",
                                      "cell",
                                      "spgr",
                                      "x",
                                      "y",
                                      "z",
                                      "w",
                                      "v",
                                      "MOLE 1 first C",
                                      "A A 0 0 0",
                                      "MOLE 1 second C",
                                      "B B 1 1 1"};
    int n_ini = 5;
    Molecule_Type m;
    Read_Molecule_Lines(lines, n_ini, 12, m);
    ASSERT_FALSE(ERR_Molec);
    EXPECT_EQ(m.Molecule_Name, "first");
    EXPECT_EQ(n_ini, 10);
    Read_Molecule_Lines(lines, n_ini, 12, m);
    ASSERT_FALSE(ERR_Molec);
    EXPECT_EQ(m.Molecule_Name, "second");
    EXPECT_EQ(n_ini, 12);
    Read_Molecule_Lines(lines, n_ini, 12, m);
    EXPECT_TRUE(ERR_Molec);
    EXPECT_EQ(ERR_Molec_Mess, "Not found Molecule");
    // A search that finds nothing leaves n_ini beyond the end of the range, so a loop over the
    // blocks can stop on it.
    EXPECT_GT(n_ini, 12);
    // a range reaching past the lines given runs out past n_end
    n_ini = 12;
    Read_Molecule_Lines(lines, n_ini, 20, m);
    EXPECT_EQ(ERR_Molec_Mess, "Not found Molecule");
    EXPECT_GT(n_ini, 20);
    // a number pointing at the instruction line reads that block
    n_ini = 11;
    Read_Molecule_Lines(lines, n_ini, 12, m);
    ASSERT_FALSE(ERR_Molec);
    EXPECT_EQ(m.Molecule_Name, "second");
}

TEST(MoleculeReaders, RepeatedUnitReads) {
    // The unit stays open over three reads and isn't rewound: each call goes on from where the
    // last one stopped, and the comment line between the blocks is skipped.
    lkrn_runtime::open_text_unit(Reader_Unit,
                                 "MOLE 1 a C\nA A 0 0 0\n! between\nMOLE 1 b C\nB B 0 0 0\n");
    Molecule_Type m;
    Read_Molecule_Unit(Reader_Unit, m);
    EXPECT_EQ(m.Molecule_Name, "a");
    Read_Molecule_Unit(Reader_Unit, m);
    EXPECT_EQ(m.Molecule_Name, "b");
    // Both blocks are used up, so this read reaches the end of the text and reports an error
    // instead of returning the last block again.
    Read_Molecule_Unit(Reader_Unit, m);
    EXPECT_TRUE(ERR_Molec);
    EXPECT_EQ(ERR_Molec_Mess, "Molecule not found in file!");
    lkrn_runtime::close_unit(Reader_Unit);
}

} // namespace
