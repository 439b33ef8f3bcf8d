// The SHELX-type file of phase 1: the fixed records, LATT of each lattice,
// the occupancy scale, isotropic and anisotropic atoms (the U values of
// cctbx's u_star_as_u_cif), the HKLF record after the atoms and the file read
// back by cctbx's iotbx.shelx.
#include "engine/export/shelx_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/data_files/scattering_species.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_setup_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "tests/engine/export/export_files_support.h"
#include "tests/engine/export/export_fixture.h"
#include "tests/engine/support/scratch_dir.h"

namespace {

namespace t = lkrn_engine_tables;
namespace fx = lkrn_export_test;
namespace ef = lkrn_export_files_test;
using lkrn_shelx_file::Write_Shelx_File;

class Shelx_File_Test : public testing::Test {
protected:
    lkrn_test::Scratch_Dir dir;
    void SetUp() override {
        fx::clear_tables();
        lkrn_run_globals::Run_File_Names[0] = "abc";
        ef::install_roles();
        t::Title = "COMM Fe oxide test";
        t::Lambda[0][0] = 1.5406f;
        t::Cry = 0;
        lkrn_runtime::open_text_unit(7);
    }
    void TearDown() override { lkrn_runtime::close_unit(7); }
    // Species of atom a (1-based) in pattern 1, with its symbol.
    static void species(int a, int k, const std::string &symbol) {
        t::Species_Index[0][static_cast<std::size_t>(a - 1)][0] = k;
        lkrn_scattering_species::Scattering_Species_Tables.symbol(1, k) = symbol;
    }
    static void occ(int a, float o, float biso = 0.0f) {
        t::Atom_Param_Table.value(a, 5) = o;
        t::Atom_Param_Table.value(a, 4) = biso;
    }
};

TEST_F(Shelx_File_Test, MonoclinicPhaseRecordByRecord) {
    fx::add_phase(1, "ph", "P 1 21/c 1", {5, 6, 7}, {90, 100, 90}, "",
                  {{"Fe1", "FE", 0.1f, 0.2f, 0.3f},
                   {"Fe2", "FE", 0.3f, 0.1f, 0.2f},
                   {"O1", "O", 0.6f, 0.7f, 0.8f}});
    species(1, 1, "Fe");
    species(2, 1, "Fe");
    species(3, 2, "O");
    occ(1, 1.0f, 0.78957f);
    occ(2, 0.5f);
    occ(3, 1.0f, 0.78957f);
    t::N_t[1] = 2;
    const float betas[6] = {0.01f, 0.008f, 0.006f, 0.001f, 0.002f, 0.0005f};
    for (int k = 0; k < 6; ++k)
        t::Atom_Param_Table.value(2, 13 + k) = betas[k];
    lkrn_phase_setup_tables::Mult[0] = 4;
    Write_Shelx_File(1);
    const auto l = ef::file_lines("abc.ins");
    // U = B / 8 pi^2 (0.78957 / 78.95683 = 0.0100000215) and the U of the betas with the
    // digits that give them back, a number of more figures than its columns after a blank.
    const std::vector<std::string> want = {
        "TITL  Fe oxide test",
        "CELL   1.5406    5.0000    6.0000    7.0000   90.0000  100.0000   90.0000",
        "ZERR    1    0.0010    0.0010    0.0010    0.0000    0.0000    0.0000",
        "LATT   1",
        "SYMM -x,y+1/2,-z+1/2" + std::string(35, ' '),
        "SFAC  Fe  O",
        "UNIT    6   4",
        "OMIT  ",
        "L.S.  3 ",
        "WGHT  0.000 ",
        "FMAP  2  -3  28  60  0 ",
        "GRID -2  -2  -2   2   2   2",
        "FVAR  1.0",
        "Fe1     1      0.10000     0.20000     0.30000    11.00000 0.010000021",
        "Fe2     1      0.30000     0.10000     0.20000    10.50000 0.012283245 0.014590251 = ",
        "           0.014445097 0.0010477098 0.0034393088 0.0014967283",
        "O1      2      0.60000     0.70000     0.80000    11.00000 0.010000021",
        "HKLF 3",
        "END  "};
    EXPECT_EQ(l, want) << ef::joined(l);

    bool skip = false;
    const auto r = ef::read_with_python("shelx", "abc.ins", skip);
    if (skip)
        GTEST_SKIP() << "python3-cctbx is not installed";
    EXPECT_EQ(r, (std::vector<std::string>{
                     "cell 5.0000 6.0000 7.0000 90.0000 100.0000 90.0000", "group P 1 21/c 1",
                     "atom FE1 Fe 1.00000 0.01000",
                     // U11 U22 U33 U12 U13 U23 as cctbx orders them
                     "atom FE2 Fe 0.50000 0.01228 0.01459 0.01445 0.00150 0.00344 0.00105",
                     "atom O1 O 1.00000 0.01000"}))
        << ef::joined(r);
}

// Every atom whose betas are in use is written with them, as the CIF's "Uani": N_t 2, 3
// (magnetic and anisotropic) and 5 (form factors and betas); the N_t 5 atom went isotropic with
// U 0 beside its betas. The same betas give the same U's, read back by cctbx as anisotropic.
TEST_F(Shelx_File_Test, EveryAtomWithBetasIsWrittenAnisotropic) {
    fx::add_phase(1, "ph", "P 1 21/c 1", {5, 6, 7}, {90, 100, 90}, "",
                  {{"Fe1", "FE", 0.1f, 0.2f, 0.3f},
                   {"Fe2", "FE", 0.3f, 0.1f, 0.2f},
                   {"Fe3", "FE", 0.2f, 0.3f, 0.1f},
                   {"O1", "O", 0.6f, 0.7f, 0.8f}});
    for (int a = 1; a <= 3; ++a)
        species(a, 1, "Fe");
    species(4, 2, "O");
    const int kinds[3] = {2, 5, 3};
    const float betas[6] = {0.01f, 0.008f, 0.006f, 0.001f, 0.002f, 0.0005f};
    for (int a = 1; a <= 3; ++a) {
        occ(a, 1.0f);
        t::N_t[static_cast<std::size_t>(a - 1)] = kinds[a - 1];
        for (int k = 0; k < 6; ++k)
            t::Atom_Param_Table.value(a, 13 + k) = betas[k];
    }
    occ(4, 1.0f, 0.78957f);
    lkrn_phase_setup_tables::Mult[0] = 4;
    Write_Shelx_File(1);
    const auto l = ef::file_lines("abc.ins");
    const std::string tail = " 0.012283245 0.014590251 = ";
    const std::string second = "           0.014445097 0.0010477098 0.0034393088 0.0014967283";
    const std::vector<std::string> atoms(l.end() - 9, l.end() - 2);
    EXPECT_EQ(atoms,
              (std::vector<std::string>{
                  "Fe1     1      0.10000     0.20000     0.30000    11.00000" + tail, second,
                  "Fe2     1      0.30000     0.10000     0.20000    11.00000" + tail, second,
                  "Fe3     1      0.20000     0.30000     0.10000    11.00000" + tail, second,
                  "O1      2      0.60000     0.70000     0.80000    11.00000 0.010000021"}))
        << ef::joined(l);
    bool skip = false;
    const auto r = ef::read_with_python("shelx", "abc.ins", skip);
    if (skip)
        GTEST_SKIP() << "python3-cctbx is not installed";
    const std::string u = " Fe 1.00000 0.01228 0.01459 0.01445 0.00150 0.00344 0.00105";
    EXPECT_EQ(r, (std::vector<std::string>{"cell 5.0000 6.0000 7.0000 90.0000 100.0000 90.0000",
                                           "group P 1 21/c 1", "atom FE1" + u, "atom FE2" + u,
                                           "atom FE3" + u, "atom O1 O 1.00000 0.01000"}))
        << ef::joined(r);
}

TEST_F(Shelx_File_Test, LatticeNumbersAndTheSiteOccupancy) {
    struct Case {
        const char *symbol;
        const char *latt;
        bool symm;
    };
    const Case cases[] = {{"C 1 2 1", "LATT  -7", true},  {"R -3", "LATT   3", true},
                          {"P -1", "LATT   1", false},    {"I 4", "LATT  -2", true},
                          {"F m -3 m", "LATT   4", true}, {"P n m a", "LATT   1", true}};
    for (const Case &c : cases) {
        fx::clear_tables();
        fx::add_phase(1, "ph", c.symbol, {5, 5, 5}, {90, 90, 90}, "",
                      {{"Fe1", "FE", 0.1f, 0.25f, 0.3f}});
        species(1, 1, "FE");
        occ(1, 0.5f);
        lkrn_phase_setup_tables::Mult[0] =
            t::Phase_Symmetry[0].Space_Group.Multiplicity / 2; // a site of half the order
        Write_Shelx_File(1);
        const auto l = ef::file_lines("abc.ins");
        ASSERT_GE(l.size(), 6u);
        EXPECT_EQ(l[3], c.latt) << c.symbol;
        EXPECT_EQ(l[4].rfind("SYMM ", 0) == 0, c.symm) << c.symbol;
        // m(1) / M over the first occupancy: the first atom carries 0.5 of a
        // full site of half the general order.
        EXPECT_TRUE(ef::contains(
            l, "Fe1     1      0.10000     0.25000     0.30000    10.50000     0.00000"))
            << c.symbol << "\n"
            << ef::joined(l);
    }
}

TEST_F(Shelx_File_Test, ContentsSurviveAFloatSumJustBelowAWholeCount) {
    // Three atoms of one species in P 1: 0.3333 + 0.3333 + 0.3334 sums to
    // slightly below 1 in single precision on the way.
    fx::add_phase(1, "ph", "P 1", {5, 5, 5}, {90, 90, 90}, "",
                  {{"A1", "FE", 0, 0, 0}, {"A2", "FE", 0.5f, 0, 0}, {"A3", "FE", 0, 0.5f, 0}});
    for (int a = 1; a <= 3; ++a)
        species(a, 1, "Fe");
    occ(1, 0.33333f);
    occ(2, 0.33333f);
    occ(3, 0.33333f);
    lkrn_phase_setup_tables::Mult[0] = 1;
    Write_Shelx_File(1);
    EXPECT_TRUE(ef::contains(ef::file_lines("abc.ins"), "UNIT    1"));
    occ(3, 0.2f); // 0.86666 stays 0
    Write_Shelx_File(1);
    EXPECT_TRUE(ef::contains(ef::file_lines("abc.ins"), "UNIT    0"));
}

TEST_F(Shelx_File_Test, AFirstAtomWithoutOccupancyLeavesNoFile) {
    fx::add_phase(1, "ph", "P 1", {5, 5, 5}, {90, 90, 90}, "", {{"Fe1", "FE", 0, 0, 0}});
    species(1, 1, "Fe");
    occ(1, 0.0f);
    lkrn_phase_setup_tables::Mult[0] = 1;
    Write_Shelx_File(1);
    EXPECT_FALSE(std::filesystem::exists("abc.ins"));
    const std::string text = " => The SHELX-type file is not written: the first atom of phase 1 "
                             "has a zero occupancy or site multiplicity";
    ASSERT_FALSE(lkrn_test::Captured_Messages.empty());
    EXPECT_EQ(lkrn_test::Captured_Messages.back(), text);
    EXPECT_EQ(lkrn_runtime::unit_text(7).value_or(""), text + "\n");
}

TEST_F(Shelx_File_Test, NoAtomsGiveBareSfacAndUnit) {
    fx::add_phase(1, "ph", "P 1", {5, 5, 5}, {90, 90, 90}, "", {});
    t::Title = "plain title";
    Write_Shelx_File(1);
    const auto l = ef::file_lines("abc.ins");
    ASSERT_GE(l.size(), 6u);
    EXPECT_EQ(l[0], "TITL plain title");
    EXPECT_EQ(l[3], "LATT  -1");
    EXPECT_EQ(l[4], "SFAC");
    EXPECT_EQ(l[5], "UNIT ");
    EXPECT_EQ(l[l.size() - 2], "HKLF 3");
}

} // namespace
