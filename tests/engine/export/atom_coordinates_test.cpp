// The atom-coordinates file: the records of a nuclear phase, the image counts
// against cctbx's site multiplicities, the reduction into the cell, and the
// magnetic header and image records.
#include "engine/export/atom_coordinates.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "library/foundation/string_util.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/engine/export/export_files_support.h"
#include "tests/engine/export/export_fixture.h"
#include "tests/engine/support/scratch_dir.h"

namespace {

namespace t = lkrn_engine_tables;
namespace fx = lkrn_export_test;
namespace ef = lkrn_export_files_test;
using lkrn_atom_coordinates::Reduce_To_Cell;
using lkrn_atom_coordinates::Write_Atom_Coordinates_File;
using lkrn_vec3::Vec3;

// Each test fills the shared engine tables, has the writer make the file, and compares the lines
// read back. The tables are global, so SetUp empties them before every test. The files are written
// and read by relative name, so dir must live as long as the test.
class Atom_Coordinates_Test : public testing::Test {
protected:
    lkrn_test::Scratch_Dir dir;
    void SetUp() override {
        fx::clear_tables();
        // Zeroed here because a test may set only part of a vector: the conical test sets
        // component 3 alone and expects 0 for the other two.
        t::Kvec_Param_Table = {};
        // The stem of the output names: the writer adds the phase number and .atm, so phase 3 goes
        // to abc3.atm.
        lkrn_run_globals::Run_File_Names[0] = "abc";
        ef::install_roles();
    }
    // Keeps the lines that have head at column 0, in file order. The tests index into the result,
    // so its order is that of the images in the file.
    static std::vector<std::string> starting(const std::vector<std::string> &l,
                                             const std::string &head) {
        std::vector<std::string> out;
        for (const auto &x : l)
            if (x.rfind(head, 0) == 0)
                out.push_back(x);
        return out;
    }
};

TEST(Reduce_To_Cell, EndsInTheCellAndSnapsTheTopEdge) {
    struct Case {
        Vec3 x, red, L;
    };
    // The second and third cases bracket the snapping tolerance: 0.999995 becomes 0 with L = -1,
    // while 0.99998 stays as it is with L = 0. Likewise -0.000005 becomes 0 without a shift.
    const Case cases[] = {
        {{-0.25f, 1.5f, 0.0f}, {0.75f, 0.5f, 0.0f}, {1, -1, 0}},
        {{-0.000005f, 0.999995f, 2.0f}, {0.0f, 0.0f, 0.0f}, {0, -1, -2}},
        {{-3.0f, 0.99998f, 0.5f}, {0.0f, 0.99998f, 0.5f}, {3, 0, 0}},
    };
    for (const Case &c : cases) {
        Vec3 red, L;
        Reduce_To_Cell(c.x, red, L);
        for (std::size_t k = 0; k < 3; ++k) {
            // The tolerance must stay below 5e-6, or a coordinate left at -0.000005 instead of
            // snapped to 0 would pass. L is compared exactly, as it holds whole numbers.
            EXPECT_NEAR(red[k], c.red[k], 1e-6f) << k;
            EXPECT_EQ(L[k], c.L[k]) << k;
        }
    }
}

// The magnetic matrices 1-36 of the moments are the library's rotation table,
// row by row, as the images of (x, y, z).
TEST(Magnetic_Matrices, AreTheLibraryRotationTable) {
    // The order is what is tested, since a magnetic code is a position in this list counted from
    // 1. Entries 1-24 only permute and negate the axes; 25-36 are on hexagonal axes, with terms
    // such as x-y, and begin with the identity again, so entries 1 and 25 are equal.
    const char *const rows[36] = {
        "x,y,z",    "-x,-y,z",   "-x,y,-z",    "x,-y,-z",  "z,x,y",     "z,-x,-y",
        "-z,-x,y",  "-z,x,-y",   "y,z,x",      "-y,z,-x",  "y,-z,-x",   "-y,-z,x",
        "y,x,-z",   "-y,-x,-z",  "y,-x,z",     "-y,x,z",   "x,z,-y",    "-x,z,y",
        "-x,-z,-y", "x,-z,y",    "z,y,-x",     "z,-y,x",   "-z,y,x",    "-z,-y,-x",
        "x,y,z",    "-y,x-y,z",  "-x+y,-x,z",  "-x,-y,z",  "y,-x+y,z",  "x-y,x,z",
        "y,x,-z",   "x-y,-y,-z", "-x,-x+y,-z", "-y,-x,-z", "-x+y,y,-z", "x,x-y,-z"};
    for (std::size_t r = 0; r < 36; ++r) {
        std::array<std::array<float, 3>, 3> m{};
        lkrn_string_utilities::get_mat_from_symb(rows[r], m, "xyz");
        const auto &R = lkrn_crystallographic_symmetry::Rot_Table[r];
        // Row i holds the coefficients of image coordinate i: entry 26, -y,x-y,z, has the rows
        // (0,-1,0), (1,-1,0), (0,0,1).
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j)
                EXPECT_EQ(static_cast<float>(R(i, j)), m[i][j])
                    << "row " << r + 1 << " " << rows[r];
    }
}

// Two phases come first so that the phase number, 3, differs from its table index, 2, and shows in
// both the file name and the title.
TEST_F(Atom_Coordinates_Test, NuclearPhaseInPMinusOne) {
    fx::add_phase(1, "a", "P 1", {4, 4, 4}, {90, 90, 90}, "", {});
    fx::add_phase(2, "b", "P 1", {4, 4, 4}, {90, 90, 90}, "", {});
    fx::add_phase(3, "c", "P -1", {4, 5, 6}, {90, 100, 90}, "",
                  {{"Fe1", "FE", 0.25f, 0.1f, 0.2f}, {"O1", "O", 0.5f, 0.0f, 0.5f}});
    // With Jdi 1 the centre of symmetry adds no records: each atom of P -1 appears once.
    t::Phase_Header[2].Jdi = 1;
    Write_Atom_Coordinates_File(3, 0);
    auto l = ef::file_lines("abc3.atm");
    EXPECT_EQ(l, (std::vector<std::string>{
                     "TITLE  Atom coordinates of phase no:  3",
                     "CELL    4.000000   5.000000   6.000000  90.000000 100.000000  90.000000",
                     "SPGR P -1                ", "Fe1_1     0.25000 0.10000 0.20000",
                     "O1_1      0.50000 0.00000 0.50000"}));
    // Jdi 2 fills the cell. Inversion takes Fe1 to (-0.25, -0.1, -0.2), reduced to (0.75, 0.9,
    // 0.8); O1 at (0.5, 0, 0.5) falls on itself and is written once. The second call must replace
    // the file, not append to it.
    t::Phase_Header[2].Jdi = 2;
    Write_Atom_Coordinates_File(3, 0);
    l = ef::file_lines("abc3.atm");
    EXPECT_EQ(std::vector<std::string>(l.begin() + 3, l.end()),
              (std::vector<std::string>{"Fe1_1     0.25000 0.10000 0.20000",
                                        "Fe1_2     0.75000 0.90000 0.80000",
                                        "O1_1      0.50000 0.00000 0.50000"}));
}

// Jdi 1 does write the images of the operators, but without reducing them into the cell: -x,y,-z
// leaves Fe1 at (-0.25, 0.1, -0.2).
TEST_F(Atom_Coordinates_Test, OperatorImagesKeepTheirSign) {
    fx::add_phase(1, "a", "P 1 2 1", {4, 5, 6}, {90, 100, 90}, "",
                  {{"Fe1", "FE", 0.25f, 0.1f, 0.2f}});
    t::Phase_Header[0].Jdi = 1;
    Write_Atom_Coordinates_File(1, 0);
    const auto l = ef::file_lines("abc1.atm");
    ASSERT_EQ(l.size(), 5u);
    // Coordinates take eight columns each, so a negative one touches its neighbour and the line
    // cannot be split on blanks.
    EXPECT_EQ(l[4], "Fe1_2    -0.25000 0.10000-0.20000");
}

// Jdi 2 must drop coinciding images, or an atom on a special position would be counted once per
// operator instead of once per distinct site.
TEST_F(Atom_Coordinates_Test, ImageCountsAreTheSiteMultiplicities) {
    const auto rows =
        ef::file_lines(std::string(LATKERN_TEST_DATA) + "/engine/export/atm_multiplicities.txt");
    ASSERT_FALSE(rows.empty());
    for (const auto &row : rows) {
        // A row reads symbol|x y z|multiplicity. The symbol may contain blanks, so the bars divide
        // the fields.
        const auto bar1 = row.find('|'), bar2 = row.rfind('|');
        const std::string symbol = row.substr(0, bar1);
        std::istringstream in(row.substr(bar1 + 1, bar2 - bar1 - 1));
        float x, y, z;
        in >> x >> y >> z;
        const int mult = std::stoi(row.substr(bar2 + 1));
        // Every row is phase 1 and reuses abc1.atm, so the tables are emptied each time round; the
        // file stem from SetUp stays in force.
        fx::clear_tables();
        fx::add_phase(1, "m", symbol, {5, 6, 7}, {90, 90, 90}, "", {{"X1", "FE", x, y, z}});
        t::Phase_Header[0].Jdi = 2;
        Write_Atom_Coordinates_File(1, 0);
        const auto l = ef::file_lines("abc1.atm");
        EXPECT_EQ(static_cast<int>(starting(l, "X1_").size()), mult) << row << "\n"
                                                                     << ef::joined(l);
    }
}

TEST_F(Atom_Coordinates_Test, MagneticHeaderTagsAndVectors) {
    fx::add_phase(1, "m", "P 1", {4, 5, 6}, {90, 90, 90}, "",
                  {{"Fe1", "MFE3", 0.1f, 0.2f, 0.3f, "", 0, 0, -1, {1, 2, 3, 0, 0, 0, 0.25f}}}, 1);
    auto &h = t::Phase_Header[0];
    h.Jdi = -1;
    h.Nvk = 4;
    h.Nvk_Mark = 'Y';
    // The second half of the list negates the first: vector 3 is -k1 and vector 4 is -k2. The file
    // is expected to list just the first two, hence VECK 2 for Nvk 4.
    const float k[4][3] = {{0.5f, 0, 0}, {0, 0.5f, 0}, {-0.5f, 0, 0}, {0, -0.5f, 0}};
    for (int v = 1; v <= 4; ++v)
        for (int c = 1; c <= 3; ++c)
            t::Kvec_Param_Table.value(1, v, c) = k[v - 1][c - 1];
    // With the third entry of both flag arrays set, the line of vector 2 carries DEP as well as
    // MAG; that of vector 1 has MAG alone.
    t::Structural_Wave_Flag[0] = {0, 0, 1};
    t::Magnetic_Wave_Flag[0] = {0, 0, 1};
    Write_Atom_Coordinates_File(1, 0);
    auto l = ef::file_lines("abc1.atm");
    const std::vector<std::string> want = {
        "JBTV   1", "VECK   2", "Vk_1   0.50000  0.00000  0.00000    MAG            ",
        "Vk_2   0.00000  0.50000  0.00000   DEP MAG         ",
        // Vek -1 in a list given negative: vector 3 is -k1; the ATOM record
        // comes with the first vector.
        "ATOM Fe1      0.10000  0.20000  0.30000  0.00000  1.00000     MFE3",
        "MK_P   1     1.000    2.000    3.000    0.000    0.000    0.000  0.25000"};
    // The first three lines are the title, the cell and the space group, which the nuclear test
    // covers.
    EXPECT_EQ(std::vector<std::string>(l.begin() + 3, l.end()), want) << ef::joined(l);
}

TEST_F(Atom_Coordinates_Test, MagneticCodesAndTranslations) {
    // P 2: x' = -x, -y, z of (0.1, 0.2, 0.3) lands at L = (1, 1, 0).
    fx::add_phase(1, "m", "P 1 1 2", {4, 5, 6}, {90, 90, 90}, "",
                  {{"Fe1", "MFE3", 0.1f, 0.2f, 0.3f, "", 0, 1, 1, {1, 2, 3, 0, 0, 0, 0.1f}}}, 1);
    auto &h = t::Phase_Header[0];
    h.Jdi = -1;
    h.Nvk = 1;
    for (int c = 1; c <= 3; ++c)
        t::Kvec_Param_Table.value(1, 1, c) = c == 1 ? 0.5f : 0.0f;
    // One row per operator, each entry a signed code and a phase. The code's size picks the
    // rotation and its sign reverses the moment: matrix 2 turns (1, 2, 3) into (-1, -2, 3), and
    // the minus makes it (1, 2, -3).
    auto &s = t::Phase_Symmetry[0];
    s.Mag_Matrix.assign(2, {});
    s.Mag_Matrix[0][0] = {1, 0.0f};
    s.Mag_Matrix[1][0] = {-2, 0.125f}; // -(-x,-y,z) = (x, y, -z)
    Write_Atom_Coordinates_File(1, 0);
    const auto mk = starting(ef::file_lines("abc1.atm"), "MK_P");
    ASSERT_EQ(mk.size(), 2u);
    EXPECT_EQ(mk[0], "MK_P   1     1.000    2.000    3.000    0.000    0.000    0.000  0.10000");
    // Phase: L.k + MagPh + f = 0.5 + 0.1 + 0.125.
    EXPECT_EQ(mk[1], "MK_P   1     1.000    2.000   -3.000    0.000    0.000    0.000  0.72500");
    const auto atoms = starting(ef::file_lines("abc1.atm"), "ATOM");
    ASSERT_EQ(atoms.size(), 2u);
    EXPECT_EQ(atoms[1], "ATOM Fe1      0.90000  0.80000  0.30000  0.00000  1.00000     MFE3");
}

// The table gets a code for the identity only, and the writer has to supply the one for the
// centre. A moment is an axial vector, which inversion leaves alone, so both atoms carry the same
// (-1, -2, -3).
TEST_F(Atom_Coordinates_Test, CentrosymmetricMagneticPhaseGetsTheInversionPartners) {
    fx::add_phase(1, "m", "P -1", {4, 5, 6}, {90, 90, 90}, "",
                  {{"Fe1", "MFE3", 0.1f, 0.2f, 0.3f, "", 0, 1, 1, {1, 2, 3, 0, 0, 0, 0.0f}}}, 1);
    auto &h = t::Phase_Header[0];
    h.Jdi = -1;
    auto &s = t::Phase_Symmetry[0];
    // Cen 2 means the centre is kept apart from the operators, which is why one row of codes is
    // enough below.
    ASSERT_EQ(s.Cen, 2);
    s.Mag_Matrix.assign(1, {});
    s.Mag_Matrix[0][0] = {-1, 0.0f}; // a primed identity: -m
    Write_Atom_Coordinates_File(1, 0);
    const auto l = ef::file_lines("abc1.atm");
    EXPECT_EQ(starting(l, "ATOM"),
              (std::vector<std::string>{
                  "ATOM Fe1      0.10000  0.20000  0.30000  0.00000  1.00000     MFE3",
                  "ATOM Fe1      0.90000  0.80000  0.70000  0.00000  1.00000     MFE3"}))
        << ef::joined(l);
    // The inversion partner takes the code of its operator; the change stays.
    EXPECT_EQ(starting(l, "MK_P"),
              (std::vector<std::string>{
                  "MK_P   1    -1.000   -2.000   -3.000    0.000    0.000    0.000  0.00000",
                  "MK_P   1    -1.000   -2.000   -3.000    0.000    0.000    0.000  0.00000"}));
    // s refers to the phase's own entry, so this sees that the call lengthened the stored table.
    // The size is asserted first because the next line indexes row 1.
    ASSERT_GE(s.Mag_Matrix.size(), 2u);
    EXPECT_EQ(s.Mag_Matrix[1][0].index, -1);
    EXPECT_EQ(s.Space_Group.Multiplicity, 2);
}

TEST_F(Atom_Coordinates_Test, NegativeVekPointsIntoTheListByItsMark) {
    // The second image of P 1 1 2 lies at L = (1, 1, 0): its phase is L.k + MagPh.
    struct Case {
        char mark;
        const char *phase;
    };
    // Vek is -1 in both cases. Under Y it selects vector 3, (-0.5, 0, 0): -0.5 + 0.25 = -0.25.
    // Under N the phase follows k1 itself: 0.5 + 0.25 = 0.75.
    const Case cases[] = {{'Y', " -0.25000"}, {'N', "  0.75000"}};
    for (const Case &c : cases) {
        fx::clear_tables();
        fx::add_phase(1, "m", "P 1 1 2", {4, 5, 6}, {90, 90, 90}, "",
                      {{"Fe1", "MFE3", 0.1f, 0.2f, 0.3f, "", 0, 0, -1, {1, 0, 0, 0, 0, 0, 0.25f}}},
                      1);
        auto &h = t::Phase_Header[0];
        h.Jdi = -1;
        h.Nvk = 4;
        h.Nvk_Mark = c.mark;
        const float k[4][3] = {{0.5f, 0, 0}, {0, 0.5f, 0}, {-0.5f, 0, 0}, {0, -0.5f, 0}};
        for (int v = 1; v <= 4; ++v)
            for (int cc = 1; cc <= 3; ++cc)
                t::Kvec_Param_Table.value(1, v, cc) = k[v - 1][cc - 1];
        Write_Atom_Coordinates_File(1, 0);
        const auto mk = starting(ef::file_lines("abc1.atm"), "MK_P");
        ASSERT_EQ(mk.size(), 2u) << c.mark;
        // The phase is the last nine columns. Only the second image can tell the marks apart: the
        // first has L = 0 and so the phase 0.25 whichever vector is used.
        EXPECT_EQ(mk[1].substr(mk[1].size() - 9), c.phase) << c.mark;
    }
}

// A single propagation vector gives two vector records here, the zero vector and then k = (0, 0,
// 0.25).
TEST_F(Atom_Coordinates_Test, ConicalPhaseWithTwoVectorRecords) {
    fx::add_phase(1, "cone", "P 1", {4, 4, 4}, {90, 90, 90}, "",
                  {{"Mn1", "MMN2", 0, 0, 0, "", 0, 0, 1, {2.0f, 90.0f, 0.0f, 0.0f, 90.0f}}}, 5);
    auto &h = t::Phase_Header[0];
    h.Jdi = -1;
    h.Nvk = 1;
    t::Kvec_Param_Table.value(1, 1, 3) = 0.25f;
    t::Phase_Pattern[0][0].Irf = 0;
    Write_Atom_Coordinates_File(1, 0);
    const auto l = ef::file_lines("abc1.atm");
    EXPECT_EQ(std::vector<std::string>(l.begin() + 3, l.begin() + 7),
              (std::vector<std::string>{"JBTV   1", "VECK   2", "Vk_1   0.00000  0.00000  0.00000",
                                        "Vk_2   0.00000  0.00000  0.25000"}));
    // P 1 has one operator and the phase one atom, so the two moment records come from the two
    // vectors, not from symmetry images.
    EXPECT_EQ(starting(l, "MK_P").size(), 2u) << ef::joined(l);
}

} // namespace
