/*
 * Checks the readers for single items of LKF text: atom lines with their anisotropic lines, cell,
 * wavelengths, stl range, group symbol and transformation. Readers that search a block take the
 * first and last line, counted from 1, and look for a keyword within it. The atom and point lists
 * must be sized before the call, and that size is the limit. Failures go to the shared ERR_Form
 * values, which sf_test::reset() clears between cases.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "library/foundation/string_util.h"
#include "library/structure_files/structure_files.h"
#include "sfiles_test_util.h"

namespace {

namespace sf = lkrn_structure_files;
using sf_test::lines_of;

TEST(ReadLkfAtom, FieldsOfAtomLines) {
    struct Case {
        const char *line;
        const char *label, *chem, *scatt;
        float z, z_std, biso, occ, charge;
    };
    // A bracketed digit is the deviation in the last decimal place, so 0.5(1) gives 0.5 and 0.1.
    // The charge comes from the symbol, where a bare sign means one unit, unless the line gives
    // its own: -1.5 wins over the 4 of Mn4+. Labels are cut to five characters, as in Oxyge.
    const Case cases[] = {
        {"Atom Fe1 Fe3+ 0.125 0.25 0.5(1)", "Fe1", "Fe", "Fe3+", 0.5f, 0.1f, 0, 0, 3},
        {"ATOM Fe2 FE+3 0 0 0.25", "Fe2", "Fe", "FE+3", 0.25f, 0, 0, 0, 3},
        {"atoms O1 O2- 0 0 0", "O1", "O", "O2-", 0, 0, 0, 0, -2},
        {"Atom Cl1 Cl- 0 0 0", "Cl1", "Cl", "Cl-", 0, 0, 0, 0, -1},
        {"Atom K1 K+ 0 0 0", "K1", "K", "K+", 0, 0, 0, 0, 1},
        {"Atom Mn1 Mn4+ 0 0 0 0.3 0.5 3.2 -1.5", "Mn1", "Mn", "Mn4+", 0, 0, 0.3f, 0.5f, -1.5f},
        {"Atom Oxygen12 O 0 0 0.1 1.5 1.0 # ring carbon", "Oxyge", "O", "O", 0.1f, 0, 1.5f, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        sf_test::reset();
        // The reader takes the line by reference, so each case works on its own copy.
        std::string line = c.line;
        sf::Atom_Type a;
        sf::Read_LKF_Atom(line, a);
        EXPECT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
        EXPECT_EQ(a.Label, c.label);
        EXPECT_EQ(a.Chem_Symbol, c.chem);
        EXPECT_EQ(a.Scatt_Symbol, c.scatt);
        EXPECT_FLOAT_EQ(a.X[2], c.z);
        EXPECT_FLOAT_EQ(a.X_Std[2], c.z_std);
        EXPECT_FLOAT_EQ(a.Biso, c.biso);
        EXPECT_FLOAT_EQ(a.Occ, c.occ);
        EXPECT_FLOAT_EQ(a.Charge, c.charge);
    }
}

TEST(ReadLkfAtom, InfoAndChemicalSymbolPadding) {
    std::string line = "Atom C1 C 0.1 0.2 0.3 1.5 1.0 # ring carbon";
    sf::Atom_Type a;
    sf::Read_LKF_Atom(line, a);
    EXPECT_EQ(a.Info, " ring carbon");
    EXPECT_FLOAT_EQ(a.X[0], 0.1f);
    EXPECT_FLOAT_EQ(a.X[1], 0.2f);
    line = "Atom O1 O2- 0 0 0";
    // The same atom is used again, so this shows that the earlier "ring carbon" does not survive a
    // line without a remark.
    sf::Read_LKF_Atom(line, a);
    EXPECT_EQ(a.Info, "None");
    // "O" followed by a blank, stored trimmed.
    EXPECT_EQ(a.Chem_Symbol, "O");
}

TEST(ReadLkfAtom, Failures) {
    struct Case {
        const char *line;
        const char *mess;
    };
    // The message depends on how far the line gets: two coordinates out of three is a coordinate
    // error, while none at all is a parameter error.
    const Case cases[] = {
        {"Atom C1 C 0.1 0.2", "Error reading Coordinates of atom:C1                  "},
        {"Atom C1 C", "Error reading parameters of atom:C1                  "},
        {"Atm C1 C 0 0 0", " Error reading the ATOM keyword"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        sf_test::reset();
        std::string line = c.line;
        sf::Atom_Type a;
        sf::Read_LKF_Atom(line, a);
        EXPECT_TRUE(sf::ERR_Form);
        // The pair keeps texts trimmed; the label's 20 characters show in the field.
        EXPECT_EQ(sf::ERR_Form_Mess,
                  std::string(c.mess).substr(0, std::string(c.mess).find_last_not_of(' ') + 1));
    }
}

TEST(ReadLkfAtoms, AnisotropicLinesAndDroppedAtoms) {
    // Two atoms are meant to be lost here: O1, whose U_ij line has five numbers instead of six,
    // and O2, whose Atom keyword is indented. An indented u_ij is accepted.
    const auto lines = lines_of({
        "Atom Fe1 Fe 0 0 0",
        "  u_ij 0.01 0.02 0.03 0.001 0.002 0.003",
        "Atom O1 O 0.1 0.2 0.3",
        "U_ij 0.01 0.02 0.03 0.001 0.002",
        " Atom O2 O 0.1 0.2 0.3",
        "Atom O3 O 0.3 0.2 0.1",
        "BETA 1 2 3 4 5 6",
    });
    sf::Atom_List_Type list;
    lkrn_atoms::Allocate_Atom_List(5, list);
    sf_test::reset();
    sf::Read_LKF_Atoms(lines, 1, 6, list);
    ASSERT_EQ(list.Natoms, 2);
    EXPECT_EQ(list.Atom[0].Label, "Fe1");
    EXPECT_EQ(list.Atom[0].U_Kind, "u_ij");
    EXPECT_EQ(list.Atom[0].Thermal_Kind, "aniso");
    EXPECT_FLOAT_EQ(list.Atom[0].U[5], 0.003f);
    // The line after the range still belongs to the range's last atom.
    EXPECT_EQ(list.Atom[1].Label, "O3");
    EXPECT_EQ(list.Atom[1].U_Kind, "beta");
    EXPECT_FLOAT_EQ(list.Atom[1].U[3], 4.0f);
    // The flag is down at the end although O1 was dropped on the way, so here the drop shows in
    // Natoms and not in the flag.
    EXPECT_FALSE(sf::ERR_Form);

    // The five-number line alone: the atom is dropped with the message.
    sf::Read_LKF_Atoms(lines, 3, 4, list);
    // The count starts again at each call, so the two atoms of the earlier read are gone.
    EXPECT_EQ(list.Natoms, 0);
    EXPECT_TRUE(sf::ERR_Form);
    EXPECT_EQ(sf::ERR_Form_Mess, "  Error reading the anisotropic thermal parameters of atom:O1");
    // The place is counted from the start of the whole text, not from the start of the range, and
    // names the U_ij line rather than the atom's.
    EXPECT_EQ(sf::ERR_Form_Place.line, 4);
}

TEST(ReadLkfAtoms, StopsAtTheRoomOfTheList) {
    const auto lines = lines_of({"Atom A1 C 0 0 0", "Atom A2 C 0 0 0", "Atom A3 C 0 0 0"});
    sf::Atom_List_Type list;
    lkrn_atoms::Allocate_Atom_List(2, list);
    sf_test::reset();
    sf::Read_LKF_Atoms(lines, 1, 3, list);
    EXPECT_EQ(list.Natoms, 2);
    EXPECT_EQ(list.Atom.size(), 2u);
    EXPECT_TRUE(sf::ERR_Form);
    EXPECT_EQ(sf::ERR_Form_Mess, " => Too many atoms for the atom list: room for 2 atoms");
    EXPECT_EQ(sf::ERR_Form_Place.line, 3);

    sf::Atom_Point_List_Type pts;
    // The three vectors of a point list run in step, so they are sized alike. The tag starts at 9
    // to show that reading a point sets it to 0.
    pts.point_name.resize(1);
    pts.point_tag.assign(1, 9);
    pts.xyz.resize(1);
    sf_test::reset();
    sf::Read_LKF_Atom_Points(lines, 1, 3, pts);
    EXPECT_EQ(pts.npoints, 1);
    EXPECT_EQ(pts.point_name[0], "A1");
    EXPECT_EQ(pts.point_tag[0], 0);
    EXPECT_EQ(sf::ERR_Form_Mess, " => Too many atoms for the point list: room for 1 points");
}

TEST(LkfItems, CellWavelengthRangeSymbolTransformation) {
    const auto lines = lines_of({
        "! cell 9 9 9 90 90 90",
        // A keyword starts its line: the title's words are not the cell.
        "Title of the unit cell 9 9 9 90 90 90",
        "Cell 5 6 7 90 100 90",
        "wave 1.5 3.0",
        "Spgr  P 21/c",
        "trans a,b,c;1/2,0,0",
        "Subg P 1",
    });
    std::array<float, 6> cell{};
    sf_test::reset();
    sf::Read_LKF_Cell_Values(lines, 1, 7, cell);
    EXPECT_FALSE(sf::ERR_Form);
    EXPECT_EQ(cell, (std::array<float, 6>{5, 6, 7, 90, 100, 90}));

    float l1 = 0, l2 = 0, ratio = 0;
    // Only two numbers are given on the wave line, and the ratio still reads 0.5.
    sf::Read_LKF_Wavelength(lines, 1, 7, l1, l2, ratio);
    EXPECT_FLOAT_EQ(l1, 1.5f);
    EXPECT_FLOAT_EQ(l2, 3.0f);
    EXPECT_FLOAT_EQ(ratio, 0.5f);
    sf::Read_LKF_Wavelength(lines, 5, 7, l1, l2, ratio);
    EXPECT_FLOAT_EQ(l1, 1.54056f);
    EXPECT_FLOAT_EQ(l2, 1.54056f);
    EXPECT_FLOAT_EQ(ratio, 0.0f);

    // Starting at -1 shows that both limits are written, as 0 and 1, when the block has no range
    // line.
    float s1 = -1, s2 = -1;
    sf::Read_LKF_Stl_Range(lines, 1, 7, s1, s2);
    EXPECT_EQ(s1, 0.0f);
    EXPECT_EQ(s2, 1.0f);

    std::string symbol;
    sf::Read_LKF_Spg_Symbol(lines, 1, 7, symbol);
    EXPECT_EQ(symbol, "P 21/c");
    // The last argument false asks for the Subg line instead of the Spgr line.
    sf::Read_LKF_Spg_Symbol(lines, 1, 7, symbol, false);
    EXPECT_EQ(symbol, "P 1");
    sf::Read_LKF_Spg_Symbol(lines, 6, 6, symbol);
    EXPECT_EQ(symbol, "");
    EXPECT_TRUE(sf::ERR_Form);
    EXPECT_EQ(sf::ERR_Form_Mess, " Problems reading the Space Group symbol/number");

    lkrn_vec3::Mat3 m{};
    lkrn_vec3::Vec3 o{};
    sf_test::reset();
    // The part before the semicolon gives the axes, here unchanged and so the identity. The part
    // after it gives the origin, with 1/2 read as a fraction.
    sf::Read_LKF_Transformation(lines, 1, 7, m, o);
    EXPECT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            EXPECT_FLOAT_EQ(m(i, j), i == j ? 1.0f : 0.0f);
    EXPECT_FLOAT_EQ(o[0], 0.5f);
    EXPECT_FLOAT_EQ(o[1], 0.0f);
    EXPECT_FLOAT_EQ(o[2], 0.0f);
}

TEST(LkfItems, TransformationNumbersAndFailures) {
    lkrn_vec3::Mat3 m{};
    lkrn_vec3::Vec3 o{};
    sf_test::reset();
    // Twelve plain numbers are the other form: nine for the matrix, then three for the origin. The
    // ninth, -1, lands in m(2, 2) and the twelfth, 0.25, in o[2].
    sf::Read_LKF_Transformation(lines_of({"TRANS 0 1 0 1 0 0 0 0 -1 0.5 0 0.25"}), 1, 1, m, o);
    EXPECT_FALSE(sf::ERR_Form);
    EXPECT_FLOAT_EQ(m(0, 1), 1.0f);
    EXPECT_FLOAT_EQ(m(2, 2), -1.0f);
    EXPECT_FLOAT_EQ(o[2], 0.25f);

    sf::Read_LKF_Transformation(lines_of({"# trans a,b,c;0,0,0", "cell 1 1 1 90 90 90"}), 1, 2, m,
                                o);
    EXPECT_TRUE(sf::ERR_Form);
    EXPECT_EQ(sf::ERR_Form_Mess, " Bad matrix/origin setting...");

    sf_test::reset();
    // Without the semicolon the text cannot be split into axes and origin. The message quotes it
    // and adds the string module's own message.
    sf::Read_LKF_Transformation(lines_of({"trans a,b,c 0,0,0"}), 1, 1, m, o);
    EXPECT_TRUE(sf::ERR_Form);
    EXPECT_EQ(sf::ERR_Form_Mess, " Bad matrix/origin setting in string: a,b,c 0,0,0 -> " +
                                     lkrn_string_utilities::ERR_String_Mess);

    std::array<float, 6> cell{7, 7, 7, 7, 7, 7};
    sf_test::reset();
    // A bracketed deviation is refused here, unlike in atom coordinates, and the first value of
    // the cell stays at 7.
    sf::Read_LKF_Cell_Values(lines_of({"cell 5.1(1) 5 5 90 90 90"}), 1, 1, cell);
    EXPECT_TRUE(sf::ERR_Form);
    EXPECT_EQ(sf::ERR_Form_Mess, " Bad Cell Parameters...");
    EXPECT_EQ(sf::ERR_Form_Place.line, 1);
    EXPECT_EQ(sf::ERR_Form_Place.field, "cell");
    EXPECT_EQ(cell[0], 7.0f);
}

} // namespace
