// The 3-D viewer file: header and nuclear records, the user's instructions
// (cell note and box, view and background, display texts and colours, drawing
// records), element symbols, the magnetic block of each moment model, and the
// files of a run with their "magph" links.
#include "engine/export/studio_file.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/fixed_text.h"
#include "tests/engine/export/export_fixture.h"
#include "tests/engine/support/scratch_dir.h"

namespace {

namespace t = lkrn_engine_tables;
namespace studio = lkrn_studio_file;
using lkrn_export_test::add_phase;
using lkrn_export_test::Atom_Fixture;
using lkrn_export_test::lines_of;
using Lines = std::vector<std::string>;

// The trailing blank belongs to the record: it is the 66th character, and the size check in the
// first test counts it.
const std::string Header = "!   FILE for Kestrand Studio: generated automatically by Kestrand ";
// The box record expected when the cell note holds no box of its own.
const std::string Box = "BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15 ";
// Each length takes twelve characters with six decimals. The text ends in two blanks and the
// expected tails begin with a third, so these must stay as they are when strings are joined.
const std::string Cubic4 = "CELL     4.000000    4.000000    4.000000  90.0000  90.0000  90.0000  ";

// The writer reads phases from global tables, so each test starts by clearing them; otherwise a
// phase left by one test would show up in the next.
class StudioFile : public ::testing::Test {
protected:
    void SetUp() override { lkrn_export_test::clear_tables(); }
    // Returns the lines written for one phase. In these tests mode 0 gives nuclear records only,
    // -1 a file with a magnetic block, -10 a file with both, and a positive mode the block alone,
    // as appended to another phase's file. Note that offset comes last here but second in the call
    // below.
    static Lines write(int ph, int mode, int offset = 0) {
        return lines_of([&](int u) { studio::Write_Studio_File(ph, offset, u, mode); });
    }
};

TEST_F(StudioFile, HeaderAndNuclearRecords) {
    add_phase(1, "Cubic test", "P m -3 m", {4, 4, 4}, {90, 90, 90}, "",
              {{"Fe1", "FE3+", 0, 0, 0, ""},
               {"O1", "O2-", 0.5f, 0.5f, 0.5f, "# COLOR DARKGREEN"},
               {"Cl1", "CL1-", 0.25f, -0.125f, 1.5f, "# COLOR RED RADIUS 0.3"},
               {"H1", "H", 0.1f, 0.2f, 0.3f, "#"}});
    const Lines l = write(1, 0);
    // Five leading records (header, title, space group, cell, box) and one per atom: 5 + 4 = 9.
    // Later tests rely on the same five when they skip to index 5.
    ASSERT_EQ(l.size(), 9u);
    EXPECT_EQ(Header.size(), 66u);
    EXPECT_EQ(l[0], Header);
    EXPECT_EQ(l[1], "!Title: " + lkrn_text::fit("Cubic test", 164));
    EXPECT_EQ(l[2], "SPACEG P m -3 m            ");
    EXPECT_EQ(l[3], Cubic4 + " DISPLAY MULTIPLE");
    EXPECT_EQ(l[4], Box);
    // The element symbol drops the charge and sets the case: FE3+ gives Fe, CL1- gives Cl.
    EXPECT_EQ(l[5], "ATOM Fe1     Fe      0.00000  0.00000  0.00000  ");
    // A note that is only a colour name is turned into red, green, blue and opacity. The Cl1 note
    // has RADIUS after the name and is copied as written, while a bare "#" adds nothing.
    EXPECT_EQ(l[6], "ATOM O1      O       0.50000  0.50000  0.50000   COLOR  0.00 0.39 0.00 1.00");
    EXPECT_EQ(l[7], "ATOM Cl1     Cl      0.25000 -0.12500  1.50000   COLOR RED RADIUS 0.3");
    EXPECT_EQ(l[8], "ATOM H1      H       0.10000  0.20000  0.30000  ");
}

TEST_F(StudioFile, CellNoteGivesTailAndBox) {
    struct Case {
        std::string note, tail, box;
        lkrn_vec3::Vec3 cell{4, 4, 4};
    };
    // A note replaces the default DISPLAY MULTIPLE, and a box in it moves to the box record. That
    // record runs from the keyword to character 80 of the note, which gives the widths: BOX at
    // character 12 leaves 80 - 12 + 1 = 69, and box at character 2 leaves 79.
    const Case cases[] = {
        {"", " DISPLAY MULTIPLE", Box},
        {"# RADIUS 0.5", " RADIUS 0.5", Box},
        {"# MULTIPLE BOX -1 2 -1 2 -1 2", " MULTIPLE", lkrn_text::fit("BOX -1 2 -1 2 -1 2", 69)},
        {"#box 0 1 0 1 0 1", "", lkrn_text::fit("box 0 1 0 1 0 1", 79)},
    };
    for (const auto &c : cases) {
        // The cases reuse phase 1, so the tables are cleared again inside the loop.
        lkrn_export_test::clear_tables();
        add_phase(1, "T", "P 1", c.cell, {90, 90, 90}, c.note, {});
        const Lines l = write(1, 0);
        ASSERT_EQ(l.size(), 5u) << c.note;
        EXPECT_EQ(l[3], Cubic4 + c.tail) << c.note;
        EXPECT_EQ(l[4], c.box) << c.note;
    }
    // A length too wide for twelve characters fills the field with asterisks.
    lkrn_export_test::clear_tables();
    // 123456.000000 needs thirteen characters, one more than the field has.
    add_phase(1, "T", "P 1", {123456.0f, 4, 4}, {90, 90, 90}, "", {});
    EXPECT_EQ(write(1, 0)[3].substr(0, 17), "CELL ************");
}

TEST_F(StudioFile, TitleGivesViewAndBackground) {
    struct Case {
        std::string title, view, bkg; // empty: no record
    };
    // A rotation keyword wins over VIEW in the same title, as the third case shows. Background
    // colour names become four numbers, whereas numbers given in the title are copied.
    const Case cases[] = {
        {"Phase A VIEW 1 0 0 BKG WHITE", "VIEW 1 0 0", "BKG  1.00 1.00 1.00 1.00"},
        {"Phase A SVIEW 0 0 1", "SVIEW 0 0 1", ""},
        {"VIEW 1 0 0 ROTXYZ 10 20 30", "ROTXYZ 10 20 30", ""},
        {"x rotax 1 0 0 bkg black", "rotax 1 0 0 bkg black", ""},
        {"Plain phase bkg grey", "", "BKG  0.50 0.50 0.50 1.00"},
        {"Plain BKG 0.2 0.2 0.2 1.0", "", "BKG  0.2 0.2 0.2 1.0"},
        {"Nothing here", "", ""},
        // Beyond the 132nd character nothing is searched.
        {std::string(140, 'x') + " VIEW 1 0 0", "", ""},
    };
    for (const auto &c : cases) {
        lkrn_export_test::clear_tables();
        add_phase(1, c.title, "P 1", {4, 4, 4}, {90, 90, 90}, "", {});
        const Lines l = write(1, 0);
        // With no atoms in the phase, whatever follows the five leading records comes from the
        // title, the view record before the background one.
        Lines extra(l.begin() + 5, l.end());
        Lines expected;
        if (!c.view.empty())
            expected.push_back(c.view);
        if (!c.bkg.empty())
            expected.push_back(c.bkg);
        EXPECT_EQ(extra, expected) << c.title;
    }
}

TEST_F(StudioFile, DisplayTextsAndDrawingRecords) {
    add_phase(1, "T", "P 1", {4, 4, 4}, {90, 90, 90}, "",
              {{"A", "FE", 0, 0, 0, "# COLOR RED  BOND O1 0 2.5 POLY O"},
               {"B", "O", 0, 0, 0, "# CONN Fe O 0 2.1"},
               {"C", "O", 0, 0, 0, "# bond fe o 0 2"},
               {"D", "O", 0, 0, 0, "# COLOR PINK POLY Fe"},
               {"E", "O", 0, 0, 0, "# COLOR DEEPPINK"}});
    const Lines l = write(1, 0);
    // 5 leading records, 5 atoms and 5 drawing records: two from atom A, one each from B, C and D.
    ASSERT_EQ(l.size(), 15u);
    const std::string xyz = "  0.00000  0.00000  0.00000  ";
    // The drawing part is cut from the note first, so what remains is a plain colour name that can
    // be turned into numbers.
    EXPECT_EQ(l[5], "ATOM A       Fe    " + xyz + " COLOR  1.00 0.00 0.00 1.00");
    EXPECT_EQ(l[6], "ATOM B       O     " + xyz);
    EXPECT_EQ(l[7], "ATOM C       O     " + xyz);
    EXPECT_EQ(l[8], "ATOM D       O     " + xyz + " COLOR  1.00 0.75 0.79 1.00");
    // PINK is also the end of DEEPPINK. The two atoms get different numbers only if the whole name
    // is compared.
    EXPECT_EQ(l[9], "ATOM E       O     " + xyz + " COLOR  1.00 0.08 0.57 1.00");
    // From each keyword to the 80th character, BOND before POLY.
    EXPECT_EQ(l[10], lkrn_text::fit("BOND O1 0 2.5 POLY O", 67));
    EXPECT_EQ(l[11], lkrn_text::fit("POLY O", 53));
    EXPECT_EQ(l[12], lkrn_text::fit("CONN Fe O 0 2.1", 78));
    EXPECT_EQ(l[13], lkrn_text::fit("bond fe o 0 2", 78));
    EXPECT_EQ(l[14], lkrn_text::fit("POLY Fe", 67));
}

TEST(MagneticRotationSymbol, AxialVectorAction) {
    namespace cs = lkrn_crystallographic_symmetry;
    struct Case {
        std::string op;
        int sign;
        std::string text;
    };
    // A moment is an axial vector, so its image is the rotation times its determinant times the
    // sign. For x,-y,z the determinant is -1, and u,-v,w turns into -u,v,-w. For -x,-y,z it is +1,
    // and the sign -1 turns -u,-v,w into u,v,-w. Inversion alone therefore leaves u,v,w unchanged.
    const Case cases[] = {
        {"x,y,z", -1, "-u,-v,-w"},   {"-x,-y,-z", 1, "u,v,w"},  {"x,y,z", 1, "u,v,w"},
        {"-x,-y,z", -1, "u,v,-w"},   {"-x,y,-z", 1, "-u,v,-w"}, {"x,-y,z", 1, "-u,v,-w"},
        {"-y,x-y,z", 1, "-v,u-v,w"}, {"y,x,-z", -1, "-v,-u,w"},
    };
    for (const auto &c : cases) {
        cs::Rot3 r{};
        cs::read_xsym(c.op, 1, r);
        std::string text;
        // The symbol comes back through the last argument and its length as the return value; both
        // are checked.
        EXPECT_EQ(studio::Magnetic_Rotation_Symbol(r, c.sign, text),
                  static_cast<int>(c.text.size()));
        EXPECT_EQ(text, c.text) << c.op << " " << c.sign;
    }
}

// The magnetic block of a phase in its own file: lines after the box record.
Lines block_of(const Lines &l) {
    // Needs at least five lines, and fits only files with one space group record and no ATOM, view
    // or background records before the block.
    return Lines(l.begin() + 5, l.end());
}

TEST_F(StudioFile, MagneticBlockHelixAndComponents) {
    // Helix chi = phi = theta = 0 in a cubic cell: e1 = x, e2 = y.
    add_phase(1, "Helix", "P 1", {5, 5, 5}, {90, 90, 90}, "",
              {{"Fe1", "MFE3", 0, 0, 0, "", 1, 1, 0, {2, 3, 0, 0, 0, 0, 0}}}, 1);
    // Selects the helical reading of the moment values: 2 along e1 becomes the real part and 3
    // along e2 the imaginary part of the SKP record.
    t::Phase_Header[0].Hel = 2;
    const Lines l = write(1, -1);
    // No blanks follow the symbol here, unlike the padded one in a mode 0 file.
    EXPECT_EQ(l[2], "SPACEG P 1");
    // The phase has no propagation vector, yet one zero K record is written, and SKP refers to it
    // as vector 1.
    EXPECT_EQ(block_of(l),
              (Lines{" ", "{", "LATTICE P", "K     0.00000   0.00000   0.00000", "SYMM  x,y,z",
                     "MSYM  u,v,w,0.0",
                     "MATOM Fe1     Fe      0.00000  0.00000  0.00000  SCALE 1.0 GROUP ",
                     "SKP           1  1  2.00000  0.00000  0.00000    0.00000  3.00000  "
                     "0.00000    0.00000  ",
                     "}"}));

    // Components, two atoms 0.0005 apart: one MATOM, two SKP; two vectors.
    lkrn_export_test::clear_tables();
    // The seven moment values are three real components, three imaginary ones and a phase. The
    // number before them picks the vector, which becomes the first number after SKP.
    add_phase(1, "Two", "P 1", {5, 5, 5}, {90, 90, 90}, "",
              {{"Fe1", "MFE3", 0.1f, 0.2f, 0.3f, "", 1, 1, 1, {1, 0, 0, 0, 0, 0, 0.25f}},
               {"Fe2", "MFE3", 0.1005f, 0.2f, 0.3f, "", 1, 1, 2, {0, -1, 0.5f, 0, 0, 1}}},
              1);
    t::Phase_Header[0].Nvk = 2;
    // The indices are phase, vector and component, so the second value set below is the third
    // component of vector 2.
    t::Kvec_Param_Table.value(1, 1, 1) = 0.5f;
    t::Kvec_Param_Table.value(1, 2, 3) = -0.25f;
    EXPECT_EQ(block_of(write(1, -1)),
              (Lines{" ", "{", "LATTICE P", "K     0.50000   0.00000   0.00000",
                     "K     0.00000   0.00000  -0.25000", "SYMM  x,y,z", "MSYM  u,v,w,0.0",
                     "MATOM Fe1     Fe      0.10000  0.20000  0.30000  SCALE 1.0 GROUP ",
                     "SKP           1  1  1.00000  0.00000  0.00000    0.00000  0.00000  "
                     "0.00000    0.25000  ",
                     "SKP           2  1  0.00000 -1.00000  0.50000    0.00000  0.00000  "
                     "1.00000    0.00000  ",
                     "}"}));
    // Nvk given negative with one stored vector: no K record.
    t::Phase_Header[0].Nvk = 1;
    t::Phase_Header[0].Nvk_Mark = 'Y';
    // Index 3 is where the first K record otherwise stands, so finding SYMM there shows that none
    // was written.
    EXPECT_EQ(block_of(write(1, -1))[3], "SYMM  x,y,z");
    // Set back to zero by hand because the table is global and other tests expect a K record of
    // zeros.
    t::Kvec_Param_Table.value(1, 1, 1) = 0.0f;
    t::Kvec_Param_Table.value(1, 2, 3) = 0.0f;
}

TEST_F(StudioFile, MagneticSymmetryRecords) {
    add_phase(1, "Stored", "P -1", {5, 5, 5}, {90, 90, 90}, "", {}, 1);
    auto &s = t::Phase_Symmetry[0];
    s.Symmetry_Lines = {"SYMM x,y,z", "MSYM u,v,w,0.0", "  SYMM -x,y+1/2,-z", "MSYM -u,v,-w,0.5"};
    // The second half of the expected lines appears only for a centric group, so the test stops
    // here if the fixture did not make one.
    ASSERT_EQ(s.Cen, 2);
    Lines l = write(1, -1);
    // Centric at the origin: the full symbol, and the lines again with the
    // rotations of the SYMM lines negated.
    EXPECT_EQ(l[2], "SPACEG P -1                ");
    // Only the rotation signs change: -x,y+1/2,-z becomes x,-y+1/2,z with the shift of 1/2 kept.
    // The MSYM lines repeat unchanged because inversion does not alter a moment.
    EXPECT_EQ(block_of(l),
              (Lines{" ", "{", "LATTICE P", "K     0.00000   0.00000   0.00000", "SYMM x,y,z",
                     "MSYM u,v,w,0.0", "  SYMM -x,y+1/2,-z", "MSYM -u,v,-w,0.5", "SYMM -x,-y,-z",
                     "MSYM u,v,w,0.0", "SYMM x,-y+1/2,z", "MSYM -u,v,-w,0.5", "}"}));
    // Basis functions ignore the stored lines.
    t::Phase_Header[0].Isy = -2;
    l = write(1, -1);
    // Without atoms the block ends in SYMM, MSYM and the closing brace, hence the count from the
    // end.
    EXPECT_EQ(l[l.size() - 3], "SYMM  x,y,z");
    EXPECT_EQ(l[l.size() - 2], "MSYM  u,v,w,0.0");
}

TEST_F(StudioFile, CombinedPhaseGeneratorsAndGroupOperators) {
    add_phase(1, "Combined  ", "I 1 2 1", {5, 6, 7}, {90, 100, 90}, "",
              {{"Fe1", "MFE3", 0, 0, 0, "", 1, 1, 0, {1, 2, 3}}, {"O1", "O", 0.5f, 0, 0, ""}}, 10);
    auto &s = t::Phase_Symmetry[0];
    t::Phase_Header[0].Isy = -1;
    s.Symmetry_Lines = {"SYMM x,y,z", "MSYM u,v,w,0.0", "SYMM -x, y,-z", "MSYM -u,v,-w,0.0"};
    Lines l = write(1, -10);
    // The title is trimmed in this mode, not padded to 164 characters.
    EXPECT_EQ(l[1], "!Title: Combined");
    EXPECT_EQ(l[2], "GENR x,y,z");
    EXPECT_EQ(l[3], "GENR -x,");
    EXPECT_EQ(l[4], "GENR x+1/2,y+1/2,z+1/2");
    // Three GENR records replace the single SPACEG, which moves the first atom from index 5 to 7.
    EXPECT_EQ(l[7], "ATOM Fe1     Fe      0.00000  0.00000  0.00000  ");
    EXPECT_EQ(l[8], "ATOM O1      O       0.50000  0.00000  0.00000  ");
    EXPECT_EQ(l[15], "SYMM -x, y,-z");
    EXPECT_EQ(l[16], "MSYM -u,v,-w,0.0");
    // Only the magnetic atom gets MATOM and SKP; moments as components.
    EXPECT_EQ(l[17], "MATOM Fe1     Fe      0.00000  0.00000  0.00000  SCALE 1.0 GROUP ");
    EXPECT_EQ(l[18].substr(0, 45), "SKP           1  1  1.00000  2.00000  3.00000");
    EXPECT_EQ(l[19], "}");
    ASSERT_EQ(l.size(), 20u);

    // No stored lines: the group's operators with their magnetic signs.
    lkrn_export_test::clear_tables();
    add_phase(1, "P2", "P 1 2 1", {5, 6, 7}, {90, 100, 90}, "", {}, 10);
    // One sign per operator. The twofold axis has determinant +1, so -u,v,-w times -1 gives
    // u,-v,w.
    t::Phase_Symmetry[0].TR = {1, -1};
    l = write(1, -10);
    EXPECT_EQ(l[2], "SPACEG P 1 2 1             ");
    EXPECT_EQ(Lines(l.begin() + 9, l.end() - 1),
              (Lines{"SYMM " + lkrn_text::fit("x,y,z", 50), "MSYM u,v,w,0.0",
                     "SYMM " + lkrn_text::fit("-x,y,-z", 50), "MSYM u,-v,w,0.0"}));
    // A first sign -1 gives the identity pair.
    t::Phase_Symmetry[0].TR = {-1, 1};
    l = write(1, -10);
    EXPECT_EQ(Lines(l.begin() + 9, l.end() - 1), (Lines{"SYMM  x,y,z", "MSYM  u,v,w,0.0"}));
}

TEST_F(StudioFile, BasisFunctionAtomsAreExpandedNeverMerged) {
    add_phase(1, "Basis", "P m m m", {5, 5, 5}, {90, 90, 90}, "",
              {{"Fe1", "MFE3", 0.1f, 0.2f, 0.3f, "# COLOR BLUE", 1, 1, 0, {2}},
               {"Fe2", "MFE3", 0.1f, 0.2f, 0.3f, "", 1, 1, 0, {0, 1}}},
              1);
    auto &s = t::Phase_Symmetry[0];
    t::Phase_Header[0].Isy = -2;
    // Two atoms at eight operators give 16 images of two lines each, the 32 in the size check; the
    // other 7 are six opening lines and the closing brace.
    s.NumOps = 8;
    s.N_Bas = 2;
    // 0 marks a function with a real coefficient, 1 one with an imaginary coefficient.
    s.Basis_Indicator = {0, 1};
    auto &b = t::Basis_Functions;
    // Both arrays need their full size before the loop writes through index(), whose arguments
    // start with the component and the function and end with the operator.
    b.re.assign(b.Entries, 0.0f);
    b.im.assign(b.Entries, 0.0f);
    for (int j = 1; j <= 8; ++j) {
        b.re[b.index(1, 1, 1, j)] = 0.1f * static_cast<float>(j);
        b.im[b.index(2, 1, 1, j)] = 0.5f;
        b.re[b.index(3, 2, 1, j)] = 1.0f;
        b.im[b.index(1, 2, 1, j)] = 0.25f;
    }
    const Lines l = write(1, -1);
    const Lines blk = block_of(l);
    ASSERT_EQ(blk.size(), 7u + 32u);
    for (int j = 1; j <= 8; ++j) {
        const std::string label = lkrn_text::fit("Fe1_" + std::to_string(j), 10);
        // Six lines come before the first image, so image j of Fe1 has its MATOM at 4 + 2j and its
        // SKP right after.
        EXPECT_EQ(blk[static_cast<std::size_t>(4 + 2 * j)].substr(0, 18), "MATOM " + label + "  ");
    }
    // Operator 2 of P m m m is x,-y,-z; c1 = 2 on a real function.
    EXPECT_EQ(blk[8], "MATOM Fe1_2       Fe      0.10000 -0.20000 -0.30000  SCALE 1.0 GROUP ");
    // Re of function 1 at operator 2 is 0.1 * 2 = 0.2, and times c1 = 2 this gives 0.4; Im is 0.5
    // * 2 = 1.
    EXPECT_EQ(blk[9], "SKP           1  1  0.40000  0.00000  0.00000    0.00000  1.00000  "
                      "0.00000    0.00000   COLOR  0.00 0.00 1.00 1.00");
    // c2 = 1 on an imaginary function: i (Re + i Im) = -Im + i Re.
    EXPECT_EQ(blk[23], "SKP           1  1 -0.25000  0.00000  0.00000    0.00000  0.00000  "
                       "1.00000    0.00000  ");
}

TEST_F(StudioFile, EnvelopeCarriesToTheFollowingAtoms) {
    add_phase(1, "Env", "P 1", {5, 5, 5}, {90, 90, 90}, "",
              {{"A", "MFE3", 0, 0, 0, "# ENVELOP 0.5 RED", 1, 1},
               {"B", "MFE3", 0.5f, 0, 0, "# COLOR BLUE", 1, 1},
               {"C", "MFE3", 0, 0.5f, 0, "# ENVELOP 1.0", 1, 1}},
              1);
    const Lines b = block_of(write(1, -1));
    // Six opening lines, MATOM and SKP for each of three atoms, and the brace: 6 + 6 + 1 = 13.
    ASSERT_EQ(b.size(), 13u);
    // Column 47 is where the coordinates end. The envelope text goes on MATOM with its colour name
    // unchanged, while a COLOR note goes on SKP as numbers. B has no envelope and keeps the one of
    // A until C gives its own.
    EXPECT_EQ(b[6].substr(47), "  SCALE 1.0 GROUP ENVELOP 0.5 RED");
    EXPECT_EQ(b[7].substr(b[7].size() - 11), "  0.00000  ");
    EXPECT_EQ(b[8].substr(47), "  SCALE 1.0 GROUP ENVELOP 0.5 RED");
    EXPECT_EQ(b[9].substr(b[9].size() - 29), "   COLOR  0.00 0.00 1.00 1.00");
    EXPECT_EQ(b[10].substr(47), "  SCALE 1.0 GROUP ENVELOP 1.0");
}

TEST_F(StudioFile, ConeModel) {
    add_phase(1, "Cone", "P 1", {1, 1, 1}, {90, 90, 90}, "",
              {{"Fe1", "MFE3", 0.5f, 0, 0, "# COLOR RED", 1, 1, 1, {2, 30, 0.25f, 0, 0, 0, 0.1f}}},
              5);
    t::Phase_Header[0].Nvk = 1;
    t::Kvec_Param_Table.value(1, 1, 1) = 0.5f;
    const std::string matom = "MATOM Fe1     Fe      0.50000  0.00000  0.00000  SCALE 1.0 GROUP ";
    const std::string colour = "   COLOR  1.00 0.00 0.00 1.00";
    // A moment of 2 on a cone of 30 degrees splits into 2 cos 30 = 1.73205 along the axis, on the
    // added zero vector, and 2 sin 30 = 1 turning with the second vector. The phase is the sum
    // 0.25 + 0.1 + k.r, with k.r = 0.5 * 0.5 = 0.25, which makes 0.6.
    const std::string rotating = "SKP           2  1  1.00000  0.00000  0.00000    0.00000  "
                                 "1.00000  0.00000    0.60000  ";
    EXPECT_EQ(block_of(write(1, -1)),
              (Lines{" ", "{", "LATTICE P", "K     0.00000   0.00000   0.00000",
                     "K     0.50000   0.00000   0.00000", "SYMM  x,y,z", "MSYM  u,v,w,0.0", matom,
                     "SKP           1  1  0.00000  0.00000  1.73205    0.00000  0.00000  "
                     "0.00000    0.00000" +
                         colour,
                     rotating, "}"}));
    // Appended to another phase's file the rotating part keeps the display text.
    const Lines appended = write(1, 3);
    // The block starts at index 0 here, as no leading records are written. The two closing blanks
    // are cut off because the colour text brings its own.
    EXPECT_EQ(appended[9], rotating.substr(0, rotating.size() - 2) + colour);
    // Irf not 0: one record with the rotating part.
    t::Phase_Pattern[0][0].Irf = 2;
    const Lines l = block_of(write(1, -1));
    EXPECT_EQ(l[3], "K     0.50000   0.00000   0.00000");
    // With a single K record the vector number falls from 2 to 1, so the first 18 characters are
    // replaced and the rest is compared as before.
    EXPECT_EQ(l[7], "SKP           1  1" + rotating.substr(18, rotating.size() - 20) + colour);
    t::Kvec_Param_Table.value(1, 1, 1) = 0.0f;
}

class ViewerFiles : public StudioFile {};

TEST_F(ViewerFiles, SixteenPhasesAndMagneticLinks) {
    lkrn_test::Scratch_Dir dir;
    for (int ph = 1; ph <= 16; ++ph)
        add_phase(ph, ph == 3 ? "Host magph12 here" : "Phase", "P 1", {4, 4, 4}, {90, 90, 90}, "",
                  {{"X" + std::to_string(ph), "MFE", 0, 0, 0, "", 1, 1}},
                  ph == 12 || ph == 4 || ph == 6 ? 1 : 0);
    // A marker counts only when a blank or the end of the name follows it, so this name links
    // phase 6 but not phase 4.
    t::Phase_Header[1].Name = "magph4x magph6 ";
    studio::Write_Viewer_Files("run", [](int) { return false; });
    // Phases 12 and 6 are appended to the files of phases 3 and 2 and get none themselves; phase 4
    // is magnetic but not linked, so it keeps its own.
    for (int ph = 1; ph <= 16; ++ph)
        EXPECT_EQ(std::filesystem::exists("run" + std::to_string(ph) + ".kst"), ph != 12 && ph != 6)
            << ph;
    std::ifstream in("run3.kst");
    Lines l;
    for (std::string s; std::getline(in, s);)
        l.push_back(s);
    // Five leading records and one atom from phase 3, then the nine lines of the block of phase
    // 12.
    ASSERT_EQ(l.size(), 6u + 9u);
    // Mode 0 takes the first two characters of the type.
    EXPECT_EQ(l[5], "ATOM X3      Mf      0.00000  0.00000  0.00000  ");
    EXPECT_EQ(l[6], " ");
    // In the block the leading M of the type is skipped, so MFE gives Fe.
    EXPECT_EQ(l[12], "MATOM X12     Fe      0.00000  0.00000  0.00000  SCALE 1.0 GROUP ");
    EXPECT_EQ(l.back(), "}");
    // "magph1 " is not found inside "magph12"; "magph4x" is no marker of phase 4.
    t::Phase_Header[0].Jbt = 1;
    // Phases 2 and 3 now both name phase 12, and the lower number, 2, is returned as its host.
    // Phase 10 is not magnetic and gives 0.
    t::Phase_Header[1].Name = "magph12";
    EXPECT_EQ(studio::Viewer_Mode(1, [](int) { return true; }), -1);
    EXPECT_EQ(studio::Viewer_Mode(4, [](int) { return true; }), -1);
    EXPECT_EQ(studio::Viewer_Mode(12, [](int) { return true; }), 2);
    EXPECT_EQ(studio::Viewer_Mode(10, [](int) { return true; }), 0);
}

TEST_F(ViewerFiles, MarkerOfAPhaseWithoutAFileGoesToTheOwnFile) {
    lkrn_test::Scratch_Dir dir;
    add_phase(1, "Drawn elsewhere magph2 ", "P 1", {4, 4, 4}, {90, 90, 90}, "", {});
    add_phase(2, "Magnetic", "P 1", {4, 4, 4}, {90, 90, 90}, "",
              {{"Fe1", "MFE3", 0, 0, 0, "", 1, 1}}, 1);
    // The callback answers true for phase 1, which then gets no file. Its marker must not take
    // phase 2 along, or the magnetic block would be written nowhere.
    studio::Write_Viewer_Files("run", [](int ph) { return ph == 1; });
    EXPECT_FALSE(std::filesystem::exists("run1.kst"));
    std::ifstream in("run2.kst");
    std::string first;
    std::getline(in, first);
    // An appended block starts with a blank line, so the header here shows that phase 2 was
    // written as a file of its own.
    EXPECT_EQ(first, Header);
}

} // namespace
