// The structure file of a phase and the distance and bond-valence run on it:
// file names, the atom lines (read back by the library's reader), the NaCl
// distances against the hand value a/2, the refused symbol, the failed
// listing and the library tolerance on every exit.
#include "engine/export/bond_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/results_state.h"
#include "engine/model/run_globals.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "library/structure_files/structure_files.h"
#include "tests/engine/export/export_files_support.h"
#include "tests/engine/export/export_fixture.h"
#include "tests/engine/support/scratch_dir.h"

namespace {

namespace t = lkrn_engine_tables;
namespace fx = lkrn_export_test;
namespace ef = lkrn_export_files_test;
namespace fs = std::filesystem;
using lkrn_bond_input::Write_Bond_Input_And_Run;

class Bond_Input_Test : public testing::Test {
protected:
    lkrn_test::Scratch_Dir dir;
    std::string listing;
    void SetUp() override {
        fx::clear_tables();
        lkrn_run_globals::Run_File_Names[0] = "abc";
        ef::install_roles();
        lkrn_runtime::open_text_unit(7);
    }
    void TearDown() override {
        lkrn_runtime::close_unit(7);
        lkrn_math_general::set_epsg_default();
    }
    std::vector<std::string> listing_lines() {
        std::vector<std::string> out;
        std::istringstream in(lkrn_runtime::unit_text(7).value_or(""));
        for (std::string l; std::getline(in, l);)
            out.push_back(l);
        return out;
    }
    // NaCl as phase ph, with the bond-valence species and Jdi.
    void nacl(int ph, int jdi, const std::string &symbol = "F m -3 m") {
        const int off =
            fx::add_phase(ph, "NaCl rock salt", symbol, {5.64f, 5.64f, 5.64f}, {90, 90, 90}, "",
                          {{"Na", "NA", 0, 0, 0}, {"Cl", "CL", 0.5f, 0.5f, 0.5f}});
        auto &h = t::Phase_Header[static_cast<std::size_t>(ph - 1)];
        h.Jdi = jdi;
        h.Max_dst = 3.0f;
        h.Max_Angle = 3.0f;
        h.Tolerance = 20.0f;
        h.Bv_Calc = "BVS";
        h.N_cations = 1;
        h.N_anions = 1;
        h.Cation_Names[0] = "NA+1";
        h.Anion_Names[0] = "CL-1";
        for (int a = off + 1; a <= off + 2; ++a) {
            t::Atom_Param_Table.value(a, 4) = 0.5f;
            t::Atom_Param_Table.value(a, 5) = 1.0f / 48.0f;
            t::Spc[static_cast<std::size_t>(a - 1)] = a - off;
        }
    }
};

TEST_F(Bond_Input_Test, NaClDistancesOfPhaseTwelve) {
    for (int ph = 1; ph <= 11; ++ph)
        fx::add_phase(ph, "other", "P 1", {4, 4, 4}, {90, 90, 90}, "", {});
    nacl(12, 3);
    lkrn_math_general::set_epsg(0.123f);
    Write_Bond_Input_And_Run(12);
    EXPECT_FLOAT_EQ(lkrn_math_general::epsg, 1.0E-5f);
    ASSERT_TRUE(fs::exists("abc_12.lkf"));
    ASSERT_TRUE(fs::exists("abc_12.dis"));
    EXPECT_TRUE(fs::exists("LKRN_Restraints_12.tpcr"));
    EXPECT_FALSE(fs::exists("abc_12_dis.cif")); // Rpa is not -1
    const auto lkf = ef::file_lines("abc_12.lkf");
    const std::vector<std::string> head = {
        "!", "Title  LKF-file generated from Kestrand for phase: NaCl rock salt",
        "!", "Cell   5.64000 5.64000 5.64000 90.00000 90.00000 90.00000",
        "!", "SpGR  F m -3 m",
        "!"};
    ASSERT_GE(lkf.size(), head.size() + 4);
    EXPECT_EQ(std::vector<std::string>(lkf.begin(), lkf.begin() + 7), head);
    // The occupancy 1/48 with the figures that give it back.
    EXPECT_EQ(lkf[8], "Atom Na   NA+1   0.00000       0.00000       0.00000       0.50000 "
                      "      0.020833334");
    EXPECT_EQ(lkf.back(), "TOL   20.0000");
    // The hand value a/2 = 2.8200 for each of the six Cl around Na, and the sum
    // 6 exp((2.15 - 2.82) / 0.37) = 0.981 with the Na-Cl parameters of Brese
    // and O'Keeffe.
    const auto dis = ef::file_lines("abc_12.dis");
    int na_cl = 0, sums = 0;
    for (const auto &l : dis) {
        na_cl += l.find("( Na   )-( Cl   ): 2.82000") != std::string::npos;
        sums += l.find("Sums:    0.981(  0)") != std::string::npos;
    }
    EXPECT_EQ(na_cl, 6) << ef::joined(dis);
    EXPECT_EQ(sums, 2);
    EXPECT_TRUE(fs::exists("abc_12_sum.bvs"));
    EXPECT_TRUE(ef::contains(dis, "                      ====== PROGRAM QUEVALT ======"));
}

// The listing's bond-valence shells are those of quevalt and Quellmark: with the ionic radii
// of the element table, Pb of the GSAS-II PbSO4 has ten O within 20 % of 1.19 + 1.40 A and
// 3.2 A, and the sums are numpy's (tests/data/quevalt/references.txt, rows pbso4_tol20).
TEST_F(Bond_Input_Test, PbSO4ShellsOfTheIonicRadii) {
    const int off =
        fx::add_phase(1, "PbSO4", "P n m a", {8.46468f, 5.388f, 6.94678f}, {90, 90, 90}, "",
                      {{"Pb", "PB", 0.18747f, 0.25f, 0.16703f},
                       {"S", "S", 0.066f, 0.25f, 0.6843f},
                       {"O1", "O", -0.09209f, 0.25f, 0.59528f},
                       {"O2", "O", 0.19396f, 0.25f, 0.54336f},
                       {"O3", "O", 0.08098f, 0.02715f, 0.80844f}});
    auto &h = t::Phase_Header[0];
    h.Jdi = 3;
    h.Max_dst = 3.2f;
    h.Max_Angle = 3.0f;
    h.Tolerance = 20.0f;
    h.Bv_Calc = "BVS";
    h.N_cations = 2;
    h.N_anions = 1;
    h.Cation_Names[0] = "PB+2";
    h.Cation_Names[1] = "S+6";
    h.Anion_Names[0] = "O-2";
    for (int i = 1; i <= 5; ++i) {
        t::Atom_Param_Table.value(off + i, 4) = 0.5f;
        t::Atom_Param_Table.value(off + i, 5) = i == 5 ? 1.0f : 0.5f;
        t::Spc[static_cast<std::size_t>(off + i - 1)] = std::min(i, 3);
    }
    Write_Bond_Input_And_Run(1);
    const auto dis = ef::file_lines("abc_1.dis");
    std::ifstream refs(std::string(LATKERN_TEST_DATA) + "/quevalt/references.txt");
    std::map<std::string, std::string> ref;
    for (std::string l; std::getline(refs, l);)
        if (const auto bar = l.find('|'); bar != std::string::npos)
            ref[l.substr(0, bar)] = l.substr(bar + 1);
    for (const char *atom : {"Pb", "S", "O1", "O2", "O3"}) {
        SCOPED_TRACE(atom);
        std::istringstream r(ref.at(std::string("pbso4_tol20_bvs_") + atom));
        double sum = 0;
        int bonds = 0;
        ASSERT_TRUE(r >> sum >> bonds);
        // " Coordination number:    10 ... for atom: Pb", the sum four lines below.
        std::size_t i = 0;
        while (i < dis.size() &&
               !(dis[i].rfind(" Coordination number:", 0) == 0 &&
                 dis[i].substr(dis[i].find("for atom: ") + 10, 4) == lkrn_text::fit(atom, 4)))
            ++i;
        ASSERT_LT(i + 4, dis.size()) << ef::joined(dis);
        EXPECT_EQ(std::stoi(dis[i].substr(22, 5)), bonds);
        ASSERT_NE(dis[i + 4].find("Sums:"), std::string::npos) << dis[i + 4];
        EXPECT_NEAR(std::stod(dis[i + 4].substr(dis[i + 4].find("Sums:") + 5)), sum, 1e-3);
    }
}

TEST_F(Bond_Input_Test, LongLabelsStaySeparateWhenReadBack) {
    nacl(1, 4);
    t::Atom[0] = "Na1234";
    t::Atom[1] = "Cl12ab";
    t::Phase_Header[0].Bv_Calc = "   ";
    t::Atom_Param_Table.value(1, 1) = 0.123456f;
    t::Atom_Param_Table.param_number(1, 1) = 0; // fixed: written plain
    Write_Bond_Input_And_Run(1);
    lkrn_crystal_metrics::Cell_Type cell;
    lkrn_crystallographic_symmetry::Space_Group_Type spg;
    lkrn_atoms::Atom_List_Type atoms;
    lkrn_structure_files::Read_Structure_File("abc_1.lkf", cell, spg, atoms, "LKF");
    ASSERT_FALSE(lkrn_structure_files::ERR_Form) << lkrn_structure_files::ERR_Form_Mess;
    ASSERT_EQ(atoms.Natoms, 2);
    // The reader keeps five characters of a label; the fields after it stay apart.
    EXPECT_EQ(atoms.Atom[0].Label, "Na123");
    EXPECT_EQ(atoms.Atom[1].Label, "Cl12a");
    EXPECT_NEAR(atoms.Atom[1].X[2], 0.5f, 1e-6f);
    EXPECT_NEAR(atoms.Atom[0].X[0], 0.12346f, 1e-5f);
    EXPECT_NEAR(cell.cell[0], 5.64f, 1e-5f);
    // Jdi 4 writes no restraints file.
    EXPECT_FALSE(fs::exists("LKRN_Restraints_1.tpcr"));
    EXPECT_TRUE(fs::exists("abc_1.dis"));
}

TEST_F(Bond_Input_Test, UnknownGroupIsRefused) {
    nacl(1, 3, "P 1");
    t::Phase_Symmetry[0].Spg_Symbol = "unknown";
    Write_Bond_Input_And_Run(1);
    EXPECT_FLOAT_EQ(lkrn_math_general::epsg, 1.0E-5f);
    const auto lkf = ef::file_lines("abc_1.lkf");
    ASSERT_GE(lkf.size(), 2u);
    EXPECT_EQ(lkf[lkf.size() - 2], " Space group unknown! Calculation impossible!");
    EXPECT_EQ(lkf.back(), " In a future release the user-given symmetry operators will be used");
    EXPECT_FALSE(fs::exists("abc_1.dis"));
}

TEST_F(Bond_Input_Test, AListingThatCannotBeCreatedIsTold) {
    nacl(1, 3);
    fs::create_directory("abc_1.dis");
    t::Rpa = -1;
    Write_Bond_Input_And_Run(1);
    t::Rpa = 0;
    EXPECT_FLOAT_EQ(lkrn_math_general::epsg, 1.0E-5f);
    EXPECT_EQ(listing_lines(),
              (std::vector<std::string>{
                  " => Error opening the file: abc_1.dis, probably there are two instances of the "
                  "program running simultaneuously",
                  " => No calculation of distances/angles/BVS have been performed "}));
    EXPECT_FALSE(fs::exists("abc_1_dis.cif"));
}

// A value that shares its parameter with another of a different multiplier has |m| times
// the parameter's own deviation, whichever value the cycle recorded in SVALX: with its own
// deviation 0.004, Cl's x reads 0.250(4) for m = 1 and -1, 0.250(8) for m = 2, 0.250(2) for
// 0.5; the same whether the codewords are decoded or composed again (as when the control
// file has been written).
TEST_F(Bond_Input_Test, EachValueCarriesItsOwnMultiplierOfTheDeviation) {
    nacl(1, 4);
    auto &own = lkrn_results_state::Param_Sigma;
    const std::vector<float> kept = own;
    own.assign(10, 0.0f);
    own[7] = 0.004f;
    auto &at = t::Atom_Param_Table;
    at.value(2, 1) = 0.25f;
    at.param_number(2, 1) = 7;
    const struct {
        float code;
        const char *x;
    } cases[] = {{0.5f, "0.250(2)"},   {1.0f, "0.250(4)"},  {-1.0f, "0.250(4)"},
                 {2.0f, "0.250(8)"},   {70.5f, "0.250(2)"}, {71.0f, "0.250(4)"},
                 {-71.0f, "0.250(4)"}, {72.0f, "0.250(8)"}, {0.25f, "0.2500(10)"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.code);
        at.code(2, 1) = c.code;
        const std::string line = lkrn_bond_input::Lkf_Atom_Line(1, 2);
        EXPECT_EQ(lkrn_text::trim(line.substr(16, 14)), c.x) << line;
    }
    own = kept;
}

} // namespace
