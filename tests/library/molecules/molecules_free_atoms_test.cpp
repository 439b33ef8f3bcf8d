// The free-atom block reader.
#include "library/molecules/molecules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/crystal/atoms.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"

using namespace lkrn_molecules;
using lkrn_atoms::Atom_Type;

namespace {

// Every read goes through this one number, which works because read_block closes the unit before
// it returns.
constexpr int Free_Atoms_Unit = 43;

// Reads one block from a string into the caller's array. The array isn't cleared here, so records
// keep what earlier reads left in them, and the outcome stays in ERR_Molec for the caller to
// check.
int read_block(const std::string &text, std::vector<Atom_Type> &atoms) {
    lkrn_runtime::open_text_unit(Free_Atoms_Unit, text);
    // No test expects -99, so an expected 0 can only come from the reader setting the count.
    int count = -99;
    Read_Free_Atoms(Free_Atoms_Unit, atoms, count);
    lkrn_runtime::close_unit(Free_Atoms_Unit);
    return count;
}

TEST(ReadFreeAtoms, TheTwoAtomBlock) {
    // Three records for two atoms: the array may be longer than the count in the header.
    std::vector<Atom_Type> atoms(3);
    // The sevens differ from 0 and 1, so the checks on H1 can tell kept multipliers from reset
    // ones.
    atoms[1].X_Multiplier = Vec3{7, 7, 7};
    atoms[1].Biso_Multiplier = 7;
    const int n = read_block("TITLE something\n"
                             "ATOM  2\n"
                             "O1   O    0.1250  0.2500  0.3750   1.20   1.00   VARY\n"
                             "! codes of O1\n"
                             "     1.0  1.0  0.0   1.0   0.0\n"
                             "H1   H    0.2000  0.3000  0.4000\n",
                             atoms);
    ASSERT_FALSE(ERR_Molec) << ERR_Molec_Mess;
    EXPECT_EQ(n, 2);
    EXPECT_EQ(atoms[0].Label, "O1");
    // The symbol is held as two characters, so a one-letter element carries a blank.
    EXPECT_EQ(atoms[0].Chem_Symbol, "O ");
    EXPECT_EQ(atoms[0].X, (Vec3{0.125f, 0.25f, 0.375f}));
    EXPECT_FLOAT_EQ(atoms[0].Biso, 1.2f);
    EXPECT_EQ(atoms[0].Occ, 1.0f);
    // The five codes follow the order of the values: 1 1 0 for the coordinates, 1.0 for Biso, 0.0
    // for Occ.
    EXPECT_EQ(atoms[0].X_Multiplier, (Vec3{1, 1, 0}));
    EXPECT_EQ(atoms[0].Biso_Multiplier, 1.0f);
    EXPECT_EQ(atoms[0].Occ_Multiplier, 0.0f);
    EXPECT_EQ(atoms[1].Label, "H1");
    EXPECT_FLOAT_EQ(atoms[1].X[0], 0.2f);
    EXPECT_FLOAT_EQ(atoms[1].X[2], 0.4f);
    // With only three numbers on the line, Biso falls back to 0 and Occ to 1.
    EXPECT_EQ(atoms[1].Biso, 0.0f);
    EXPECT_EQ(atoms[1].Occ, 1.0f);
    // unmarked: the multipliers the record held
    EXPECT_EQ(atoms[1].X_Multiplier, (Vec3{7, 7, 7}));
    EXPECT_EQ(atoms[1].Biso_Multiplier, 7.0f);
}

TEST(ReadFreeAtoms, HeadersAndAtomLines) {
    std::vector<Atom_Type> atoms(4);
    EXPECT_EQ(read_block("atoms 3 free atoms\na a\nb b\nc c\n", atoms), 3);
    EXPECT_FALSE(ERR_Molec);
    // The count is truncated, not rounded: 2.9 gives two atoms.
    EXPECT_EQ(read_block("Atom 2.9\na a\nb b\n", atoms), 2);
    // Zero is a valid count, whereas a negative one is refused in the Messages test.
    EXPECT_EQ(read_block("ATOM 0\n", atoms), 0);
    EXPECT_FALSE(ERR_Molec);

    // The label is cut to six characters and the symbol to two. Two numbers don't make a position,
    // so X is zero.
    EXPECT_EQ(read_block("ATOM 1\nCarbon12 Fe3+ 0.1 0.2\n", atoms), 1);
    EXPECT_EQ(atoms[0].Label, "Carbon");
    EXPECT_EQ(atoms[0].Chem_Symbol, "Fe");
    EXPECT_EQ(atoms[0].X, (Vec3{0, 0, 0}));
    EXPECT_EQ(atoms[0].Occ, 1.0f);
    read_block("ATOM 1\nC1 C 0.1 0.2 0.3 2.5\n", atoms);
    EXPECT_EQ(atoms[0].Biso, 2.5f);
    EXPECT_EQ(atoms[0].Occ, 1.0f);
    // a marker between the numbers leaves one number and still asks for codes
    read_block("ATOM 1\nC1 C 0.1 vary 0.2 0.3\n! c\n 1 1 1\n", atoms);
    EXPECT_FALSE(ERR_Molec) << ERR_Molec_Mess;
    EXPECT_EQ(atoms[0].X, (Vec3{0, 0, 0}));
    EXPECT_EQ(atoms[0].X_Multiplier, (Vec3{1, 1, 1}));
    // Here "!" begins a label, although a "!" line ahead of the codes is skipped as a comment.
    read_block("ATOM 1\n!x C 0.1 0.2 0.3\n", atoms);
    EXPECT_EQ(atoms[0].Label, "!x");
}

TEST(ReadFreeAtoms, Messages) {
    std::vector<Atom_Type> atoms(3);
    struct Case {
        const char *text;
        const char *message;
        int count;
    };
    // Failures in the header give a count of 0, as does an announced count above the array size.
    // Once the atom lines are being read, the announced count stands: "ATOM 3" with two atoms
    // still returns 3. Four or six codes are refused, while three or five pass in the tests above.
    const std::vector<Case> cases = {
        {"MOLE 1 x C\n", "Atoms Information not found in file! ", 0},
        {"ATOM 2 3\n", "Number of Free atoms not found in file! ", 0},
        {"ATOM\n", "Number of Free atoms not found in file! ", 0},
        {"ATOM -2\n", "Number of Free atoms not found in file! ", 0},
        {"ATOM 3\na a 1 2 3\nb b 1 2 3\n", "Free atoms Information was incomplete ", 3},
        {"ATOM 1\na a 1 2 3 VARY\n! only\n", "Error reading the refinement codes of free atoms ",
         1},
        {"ATOM 1\na a 1 2 3 VARY\n1 1 1 1\n", "Error reading the refinement codes of free atoms  ",
         1},
        {"ATOM 1\na a 1 2 3 VARY\n1 1 1 1 1 1\n",
         "Error reading the refinement codes of free atoms  ", 1},
        {"ATOM 4\n", "Error in Read_Free_Atoms: more free atoms than the atom array holds", 0},
        {"ATOM 1\nab a 1 2 3 4 5 6\n",
         "Error in Read_Free_Atoms: more than five numbers on the line of atom: ab", 1},
    };
    for (const auto &c : cases) {
        const int n = read_block(c.text, atoms);
        EXPECT_TRUE(ERR_Molec) << c.text;
        EXPECT_EQ(ERR_Molec_Mess, c.message) << c.text;
        EXPECT_EQ(n, c.count) << c.text;
    }
    // An incomplete block still leaves the atoms read before its end in the array.
    read_block("ATOM 3\na a 0.1 0.2 0.3\nb b 0.4 0.5 0.6\n", atoms);
    EXPECT_EQ(atoms[1].Label, "b");
    EXPECT_FLOAT_EQ(atoms[1].X[2], 0.6f);
    // The read above failed and the error pair is global, so it is cleared for the tests that run
    // next.
    init_err_molec();
}

} // namespace
