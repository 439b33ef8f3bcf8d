/*
 * Checks how molecule and crystal records are sized, cleared and copied, and how three angles
 * become a rotation matrix. The record tests fill some fields first and then reset, so leftover
 * values would show; a helper that adds up the array sizes tells whether storage was allocated or
 * released. The matrix tests compare against rows of a fixture file and then check the properties
 * of a rotation, which need no reference values.
 */
#include "library/molecules/molecules.h"

#include <gtest/gtest.h>

#include <cmath>

#include "molecules_test_util.h"

using namespace lkrn_molecules;
using molecules_test::fixture_rows;
using molecules_test::num;

namespace {

// Adds up the lengths of the per-atom arrays. The sum equals the number of allocated arrays only
// for a record of one atom; for an emptied record it must be 0. The inner lists of bonds and
// pointers aren't counted.
std::size_t allocated_arrays(const Molecule_Type &m) {
    const std::size_t sizes[] = {
        m.Atom_Label.size(),      m.Atom_Symbol.size(),     m.Atom_Z.size(),
        m.Atom_Ptr.size(),        m.Atom_Coord.size(),      m.Atom_Coord_Mult.size(),
        m.Atom_Coord_Code.size(), m.Atom_Biso.size(),       m.Atom_Biso_Mult.size(),
        m.Atom_Biso_Code.size(),  m.Atom_Occ.size(),        m.Atom_Occ_Mult.size(),
        m.Atom_Occ_Code.size(),   m.Atom_Bond_Count.size(), m.Atom_Bond_List.size(),
        m.Atom_Bond_Type.size(),  m.Atom_Connect.size()};
    std::size_t n = 0;
    for (auto s : sizes)
        n += s;
    return n;
}

TEST(MoleculeRecord, ResetAllocatesSeventeenArraysOrNone) {
    Molecule_Type fresh;
    // A record that was never reset holds null characters in its type letters; a reset one holds
    // blanks, as checked below.
    EXPECT_EQ(fresh.Rotation_Type, '\0');
    EXPECT_EQ(fresh.Coordinates_Type, '\0');

    Molecule_Type m;
    m.Molecule_Name = "old";
    m.In_Crystal = true;
    m.T_Tensor[0] = 3.0f;
    Reset_Molecule(m, 1);
    EXPECT_EQ(m.N_Atoms, 1);
    EXPECT_EQ(allocated_arrays(m), 17u);
    // Each atom gets room for ten bonds from the start, whatever its real number of bonds.
    EXPECT_EQ(m.Atom_Bond_List[0].size(), 10u);
    EXPECT_EQ(m.Atom_Bond_Type[0].size(), 10u);
    EXPECT_EQ(m.Atom_Ptr[0].size(), 2u);
    EXPECT_EQ(m.Atom_Label[0], "");
    EXPECT_EQ(m.Molecule_Name, "");
    EXPECT_FALSE(m.In_Crystal);
    EXPECT_EQ(m.T_Tensor[0], 0.0f);
    EXPECT_EQ(m.Rotation_Type, ' ');
    EXPECT_EQ(m.Coordinates_Type, ' ');
    EXPECT_EQ(m.Thermal_Type, "   ");

    // An absent, a zero and a negative count all mean no atoms. Starting from five atoms shows
    // that the arrays are released.
    for (std::optional<int> n :
         {std::optional<int>{}, std::optional<int>{0}, std::optional<int>{-3}}) {
        Molecule_Type r;
        Reset_Molecule(r, 5);
        Reset_Molecule(r, n);
        EXPECT_EQ(r.N_Atoms, 0);
        EXPECT_EQ(allocated_arrays(r), 0u);
    }
}

TEST(MoleculeRecord, CopyIsDeep) {
    Molecule_Type a;
    Reset_Molecule(a, 2);
    a.Atom_Coord[1] = Vec3{1, 2, 3};
    Molecule_Type b = a;
    b.Atom_Coord[1][0] = 9.0f;
    EXPECT_EQ(a.Atom_Coord[1][0], 1.0f);

    Molecule_Type empty;
    empty.N_Atoms = 0;
    // Assigning an empty record must also shrink the arrays of the target, which held two atoms.
    b = empty;
    EXPECT_EQ(allocated_arrays(b), 0u);
    EXPECT_EQ(b.N_Atoms, 0);
}

TEST(MoleculeRecord, MolecularCrystalReset) {
    Molecular_Crystal_Type c;
    // The first count is for free atoms, the second for molecules. The molecules come out reset
    // but without atoms.
    Reset_Molecular_Crystal(c, std::nullopt, 3);
    EXPECT_EQ(c.n_mol, 3);
    ASSERT_EQ(c.mol.size(), 3u);
    EXPECT_EQ(c.mol[2].N_Atoms, 0);
    EXPECT_EQ(c.mol[2].Coordinates_Type, ' ');
    EXPECT_EQ(allocated_arrays(c.mol[2]), 0u);
    EXPECT_EQ(c.n_free, 0);
    EXPECT_TRUE(c.atm.empty());

    // Leaving out the second count removes the three molecules made above: a reset starts afresh
    // and doesn't add.
    Reset_Molecular_Crystal(c, 2);
    EXPECT_EQ(c.n_free, 2);
    ASSERT_EQ(c.atm.size(), 2u);
    EXPECT_EQ(c.atm[1].Wyckoff, ".");
    EXPECT_TRUE(c.atm[1].Active);
    EXPECT_EQ(c.n_mol, 0);
    EXPECT_TRUE(c.mol.empty());
}

TEST(MoleculeRecord, InitErrClearsPair) {
    ERR_Molec = true;
    ERR_Molec_Mess = "x";
    init_err_molec();
    EXPECT_FALSE(ERR_Molec);
    EXPECT_EQ(ERR_Molec_Mess, "");
}

// Euler matrices against scipy's rotations.
TEST(EulerMatrix, AgreesWithScipyAndIsARotation) {
    const auto rows = fixture_rows("euler.txt");
    // A file that can't be opened gives no rows, and the loop would then pass without checking
    // anything.
    ASSERT_GE(rows.size(), 2u);
    for (const auto &r : rows) {
        Mat3 m;
        // A row holds the kind letter, three angles in degrees and nine matrix elements row by
        // row: k = 5 is row 1, column 2.
        Get_Euler_Matrix(r[0][0], num(r[1]), num(r[2]), num(r[3]), m);
        for (std::size_t k = 0; k < 9; ++k)
            EXPECT_NEAR(m(k / 3, k % 3), num(r[4 + k]), 1e-6) << r[0] << " " << r[1];
        const float det = m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
                          m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
                          m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
        // +1 tells a rotation from a reflection, which would give -1 and still pass the column
        // test below.
        EXPECT_NEAR(det, 1.0f, 1e-6);
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j) {
                float s = 0;
                // The dot product of columns i and j: 1 for a column with itself, 0 for two
                // different ones.
                for (std::size_t k = 0; k < 3; ++k)
                    s += m(k, i) * m(k, j);
                EXPECT_NEAR(s, i == j ? 1.0f : 0.0f, 1e-6);
            }
    }
    Mat3 p, e;
    Get_Euler_Matrix('P', 30, 40, 50, p);
    EXPECT_NEAR(p(0, 0), 0.0434120f, 1e-6);
    EXPECT_NEAR(p(0, 1), -0.8295984f, 1e-6);
    EXPECT_NEAR(p(0, 2), 0.5566704f, 1e-6);
    // lower-case "e" is polar: no shift of the angles
    Get_Euler_Matrix('e', 30, 40, 50, e);
    for (std::size_t k = 0; k < 9; ++k)
        EXPECT_EQ(e(k / 3, k % 3), p(k / 3, k % 3));
}

} // namespace
