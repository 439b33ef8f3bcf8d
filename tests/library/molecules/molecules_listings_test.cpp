// Listings of molecules and free atoms, compared line by line.
#include "library/molecules/molecules.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "library/crystal/atoms.h"
#include "library/crystal/crystal_metrics.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "molecules_test_util.h"

using namespace lkrn_molecules;
using molecules_test::molecule_of;

namespace {

constexpr int Listing_Unit = 44;

// Runs a writer on an empty text unit and returns its output as lines. Blank lines stay as empty
// or blank strings, so indices into the result count them too; the final newline adds no extra
// entry.
template <typename Write> std::vector<std::string> listing(Write write) {
    lkrn_runtime::open_text_unit(Listing_Unit);
    write(Listing_Unit);
    // The text is fetched while the unit is still open. A unit with no text gives an empty list,
    // not an error.
    const std::string text = lkrn_runtime::unit_text(Listing_Unit).value_or("");
    lkrn_runtime::close_unit(Listing_Unit);
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l))
        lines.push_back(l);
    return lines;
}

// Three atoms with an identity matrix and coordinates whose mean is easy to check by hand. The
// entries of Atom_Connect are atom numbers from 1, with 0 for no reference.
Molecule_Type listed_water() {
    Molecule_Type m = molecule_of('C', {{0, 0, 0}, {0.96f, 0, 0}, {-0.24f, 0.93f, 0}});
    m.Molecule_Name = "water";
    m.Atom_Label = {"O1", "H1", "H2"};
    m.Atom_Symbol = {"O", "H", "H"};
    m.Atom_Connect = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}};
    // The matrix is set directly, so the listing tests don't depend on the angle conversion.
    m.Euler_Matrix = Mat3{};
    for (std::size_t k = 0; k < 3; ++k)
        m.Euler_Matrix(k, k) = 1.0f;
    return m;
}

const std::string Pad28(28, ' ');

TEST(WriteMolecule, FreeMolecule) {
    Molecule_Type m = listed_water();
    m.Centre = Vec3{0.5f, 0.5f, 0.5f}; // not listed outside a crystal
    const auto lines = listing([&](int u) { Write_Molecule(m, u); });
    // The centre is the plain mean of the coordinates: x = (0 + 0.96 - 0.24) / 3 = 0.24 and y =
    // 0.93 / 3 = 0.31. It is worked out from the atoms and has nothing to do with the Centre field
    // set above.
    const std::vector<std::string> expected = {
        "",
        "",
        " =>  MOLECULE of name :  water",
        "            Type of Molecular description: CARTESIAN COORDINATES",
        "                          Number of atoms:   3",
        Pad28 + "Atom    Type        XC          YC          ZC    N1  N2  N3 ",
        Pad28 + "O1                    O        0.00000     0.00000     0.00000   0   0   0",
        Pad28 + "H1                    H        0.96000     0.00000     0.00000   1   0   0",
        Pad28 + "H2                    H       -0.24000     0.93000     0.00000   1   2   0",
        "",
        "",
        "  => Geometrical centre of molecule ( water ):   0.24000   0.31000   0.00000",
        "",
        "  => Euler Matrix of molecule ( water ):",
        Pad28 + "   1.00000   0.00000   0.00000",
        Pad28 + "   0.00000   1.00000   0.00000",
        Pad28 + "   0.00000   0.00000   1.00000",
    };
    EXPECT_EQ(lines, expected);

    // Dummy atoms stay out of the centre and out of its divisor.
    Molecule_Type d = listed_water();
    // With "DU" left out, two atoms remain: x = 0.72 / 2 = 0.36 and y = 0.93 / 2 = 0.465. Counting
    // the dummy would give x = 9.72 / 3 = 3.24, which the far-off position makes plain.
    d.Atom_Symbol[0] = "DU";
    d.Atom_Coord[0] = Vec3{9, 9, 9};
    const auto dl = listing([&](int u) { Write_Molecule(d, u); });
    EXPECT_EQ(dl[11],
              "  => Geometrical centre of molecule ( water ):   0.36000   0.46500   0.00000");
    // A Z-matrix has no centre line; an unknown kind says so.
    Molecule_Type z = listed_water();
    z.Coordinates_Type = 'q';
    const auto zl = listing([&](int u) { Write_Molecule(z, u); });
    EXPECT_EQ(zl[3], "            Type of Molecular description: UNKNOWN ");
    // The centre line goes together with two blank lines, hence three fewer.
    EXPECT_EQ(zl.size(), expected.size() - 3);
    Molecule_Type empty;
    empty.Coordinates_Type = 'C';
    const auto el = listing([&](int u) { Write_Molecule(empty, u); });
    // Of the 17 lines of the full listing, three atom rows are gone, and three more as for the
    // kind without a centre: with no atoms there is no mean to take.
    EXPECT_EQ(el.size(), 11u);
}

TEST(WriteMolecule, InCrystal) {
    Molecule_Type m = listed_water();
    m.In_Crystal = true;
    m.Rotation_Type = 'e'; // lower case: polar
    // Only the first position is set, so the T-tensor is listed and the atom table follows its
    // codes, with no L or S section between.
    m.Thermal_Type = "T  ";
    // The z value is too small for five decimals but keeps its sign, so it prints as -0.00000.
    m.Centre = Vec3{0.25f, 0.5f, -0.0000001f};
    // 90 degrees shows up again in radians as 1.57080.
    m.Orientation = Vec3{90.0f, 0.0f, 0.0f};
    m.Atom_Biso = {1.0f, 2.0f, 2.0f};
    m.Atom_Occ = {1.0f, 1.0f, 1.0f};
    // A nonzero multiplier gives the atom a second row with its codes, even when negative. O1 has
    // only zeros and takes one row, so the table runs O1 at 12, H1 at 13, the codes of H1 at 14
    // and H2 at 15.
    m.Atom_Biso_Mult[1] = -0.5f;
    m.Atom_Coord_Mult[2] = Vec3{0.000001f, 0, 0};
    const auto lines = listing([&](int u) { Write_Molecule(m, u); });
    ASSERT_GE(lines.size(), 14u);
    EXPECT_EQ(lines[5],
              "         Fractional coordinates of centre:     0.25000    0.50000   -0.00000");
    EXPECT_EQ(lines[6],
              "                         Refinement codes:     0.00000    0.00000    0.00000");
    EXPECT_EQ(lines[7],
              "   Orientation POLAR angles (PHI,THE,CHI):    90.00000    0.00000    0.00000 "
              "(radians:  1.57080  0.00000  0.00000)");
    EXPECT_EQ(lines[9],
              "       T-tensor (T11,T22,T33,T12,T13,T23):     0.00000    0.00000    0.00000"
              "    0.00000    0.00000    0.00000");
    EXPECT_EQ(lines[11], Pad28 +
                             "Atom    Type        XC          YC          ZC    N1  N2  N3      "
                             "Biso        Occ ");
    EXPECT_EQ(lines[13],
              Pad28 + "H1                    H        0.96000     0.00000     0.00000   1   0   0"
                      "     2.00000     1.00000");
    // The twelve blanks in the middle are the width of the three connection columns, which have no
    // codes.
    EXPECT_EQ(lines[14], std::string(40, ' ') + "     0.00000     0.00000     0.00000" +
                             std::string(12, ' ') + "    -0.50000     0.00000");
    // Pad28 plus four characters of the label makes 32, so only the start of the row is compared.
    EXPECT_EQ(lines[15].substr(0, 32), Pad28 + "H2  ");
}

// The label has sixteen characters and runs into the symbol's column. "Fe" is written over it and
// replaces L and M, while N, O and P remain. The listing puts Occ before Biso, the reverse of the
// order on an input line, so the two values differ here to show a swap.
TEST(WriteFreeAtoms, ColumnsOverwrite) {
    std::vector<lkrn_atoms::Atom_Type> atoms(1);
    atoms[0].Label = "ABCDEFGHIJKLMNOP";
    atoms[0].Chem_Symbol = "Fe";
    atoms[0].X = Vec3{0.125f, 0.25f, -0.5f};
    atoms[0].Occ = 1.0f;
    atoms[0].Biso = 0.75f;
    const auto lines = listing([&](int u) { Write_Free_Atoms(atoms, 1, u); });
    const std::vector<std::string> expected = {
        " ",
        " => Number of Free Atoms:    1",
        " ",
        "     Atom      Chem        x/a        y/b        z/c       Occ     Biso",
        "    " + std::string(68, '='),
        "    ABCDEFGHIJKFeNOP     0.1250     0.2500    -0.5000     1.0000     0.7500",
    };
    EXPECT_EQ(lines, expected);
}

TEST(WriteMolecularCrystal, SectionsInOrder) {
    Molecular_Crystal_Type x;
    lkrn_crystal_metrics::set_crystal_cell(Vec3{5, 6, 7}, Vec3{90, 90, 90}, x.cell);
    lkrn_crystallographic_symmetry::Set_SpaceGroup("P 1", x.spg);
    // The counts are stored beside the arrays, so each is set by hand to match the size of its
    // array.
    x.n_free = 1;
    x.atm.resize(1);
    x.atm[0].Label = "Na1";
    x.n_mol = 1;
    x.mol = {listed_water()};
    const auto lines = listing([&](int u) { Write_Molecular_Crystal(x, u); });
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[2], "      Molecular Crystal Information  ");
    EXPECT_EQ(lines[3], "      ----------------------------- ");
    EXPECT_EQ(lines[4], " ");
    // The cell and symmetry output ahead of the atoms has no fixed length here, so the sections
    // are searched for. A heading that isn't found leaves 0 and fails the comparisons below.
    std::size_t free_at = 0, mol_at = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == " => Number of Free Atoms:    1")
            free_at = i;
        if (lines[i] == " =>  MOLECULE of name :  water")
            mol_at = i;
    }
    // This must stop the test on failure, since free_at - 2 on an unsigned 0 would wrap round and
    // index far outside the vector.
    ASSERT_GT(free_at, 4u);
    EXPECT_EQ(lines[free_at - 1], " ");
    EXPECT_EQ(lines[free_at - 2], " ");
    EXPECT_GT(mol_at, free_at);
    // The molecule's own listing opens with two empty lines, so the separator of the crystal
    // listing sits three lines above the name.
    EXPECT_EQ(lines[mol_at - 3], " ");
    EXPECT_EQ(lines.back(), " ");
}

} // namespace
