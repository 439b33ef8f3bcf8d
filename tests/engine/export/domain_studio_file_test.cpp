// The magnetic-domain viewer files: names and first lines, MAGDOM against
// MAGDOMT, the identity domain, TWIN sets and phases without magnetic atoms.
#include "engine/export/domain_studio_file.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/model/run_globals.h"
#include "tests/engine/export/export_fixture.h"
#include "tests/engine/support/scratch_dir.h"

namespace {

namespace t = lkrn_engine_tables;
namespace dsf = lkrn_domain_studio_file;
using lkrn_export_test::add_phase;
using Lines = std::vector<std::string>;

// Sets up a phase with two magnetic atoms and twelve domains, has the writer produce its files and
// compares the lines read back with exact text, trailing blanks included. The fixture fills the
// engine's global tables; a test then changes flags or atom types there and calls the writer
// again, so the steps inside a test depend on their order. Domain 1 stays the identity and is the
// reference against which domain 2 shows the effect of its matrix and translation.
Lines file(const std::string &name) {
    std::ifstream in(name);
    Lines l;
    for (std::string s; std::getline(in, s);)
        l.push_back(s);
    return l;
}

class DomainFiles : public ::testing::Test {
protected:
    void SetUp() override {
        lkrn_export_test::clear_tables();
        lkrn_run_globals::Run_File_Names[0] = "run";
        for (int ph = 1; ph <= 2; ++ph)
            add_phase(ph, "Nuclear", "P 1", {4, 4, 4}, {90, 90, 90}, "", {{"X", "O", 0, 0, 0, ""}});
        // Phases 1 and 2 hold one atom each, so the atoms of this phase sit at indices 2, 3 and 4
        // of the shared atom tables. O1 stands between the magnetic atoms: it must be skipped
        // without ending the list before Fe2.
        add_phase(3, "Domains", "P 1", {5, 5, 5}, {90, 90, 90}, "# BOX 0 1 0 1 0 1",
                  {{"Fe1", "MFE3", 0.1f, 0.2f, 0.3f, "# COLOR RED POLY Fe1", 1, 1, 0, {1, 2, 3}},
                   {"O1", "O", 0.5f, 0.5f, 0.5f, ""},
                   {"Fe2", "MFE3", 0.1f, 0.2f, 0.3f, "", 1, 1, 0, {0, 0, 1}}},
                  1);
        // The slot counts from 1 and the arrays from 0: phase 3 is element 2 here, and slot 1 is
        // Magnetic_Domain_Set[0].
        t::Phase_Commands[2].Domain_Set_Slot = 1;
        auto &set = t::Magnetic_Domain_Set[0];
        set = {};
        // Twelve domains bring in two-digit numbers: the file name takes them unpadded, while the
        // first line of the file pads to two columns, "# 1" against "#12".
        set.Num_Domains = 12;
        for (auto &R : set.Rot) {
            R = {};
            for (std::size_t i = 0; i < 3; ++i)
                R(i, i) = 1;
        }
        // Domain 2: a two-fold axis along z with a translation.
        set.Rot[1](0, 0) = set.Rot[1](1, 1) = -1;
        set.Tr[1] = {0.5f, 0.0f, 0.0f};
    }
    // The tables are global and outlive the fixture, so the slot and the set are put back for
    // whatever test runs next.
    void TearDown() override {
        t::Phase_Commands[2].Domain_Set_Slot = 0;
        t::Magnetic_Domain_Set[0] = {};
    }
};

TEST_F(DomainFiles, OneFilePerDomain) {
    lkrn_test::Scratch_Dir dir;
    dsf::Write_Domain_Studio_File(3);
    EXPECT_EQ(dsf::Domain_File_Name(3, 12), "run_ph3_dom12.kst");
    for (int d = 1; d <= 12; ++d)
        EXPECT_TRUE(std::filesystem::exists(dsf::Domain_File_Name(3, d))) << d;
    const Lines d12 = file("run_ph3_dom12.kst");
    EXPECT_EQ(d12[0], "!   FILE for Kestrand Studio: Magnetic Domain #12");
    const Lines d1 = file("run_ph3_dom1.kst");
    // The identity domain: positions and moments as held; no POLY search, so
    // the whole display part stays.
    const Lines expected = {
        "!   FILE for Kestrand Studio: Magnetic Domain # 1",
        "!Title: " + std::string("Domains") + std::string(157, ' '),
        "SPACEG P 1                 ",
        "CELL     5.000000    5.000000    5.000000  90.0000  90.0000  90.0000  ",
        "BOX 0 1 0 1 0 1" + std::string(63, ' '),
        " ",
        "{",
        "LATTICE P",
        "K     0.00000   0.00000   0.00000",
        "SYMM  x,y,z",
        "MSYM  u,v,w,0.0",
        "MATOM Fe1     Fe      0.10000  0.20000  0.30000  SCALE 1.0 GROUP ",
        "SKP           1  1  1.00000  2.00000  3.00000    0.00000  0.00000  0.00000    0.00000"
        "   COLOR RED POLY Fe1",
        "MATOM Fe2     Fe      0.10000  0.20000  0.30000  SCALE 1.0 GROUP ",
        "SKP           1  1  0.00000  0.00000  1.00000    0.00000  0.00000  0.00000    0.00000  ",
        "}"};
    EXPECT_EQ(d1, expected);
    // MAGDOM keeps the positions; the moment turns by the matrix.
    const Lines d2 = file("run_ph3_dom2.kst");
    EXPECT_EQ(d2[11], expected[11]);
    // The matrix diag(-1, -1, 1) turns the moment (1, 2, 3) into (-1, -2, 3). The 45 characters
    // end with the third component; the rest of the record is not compared.
    EXPECT_EQ(d2[12].substr(0, 45), "SKP           1  1 -1.00000 -2.00000  3.00000");
}

TEST_F(DomainFiles, TranslationsTwinAndNoMagneticAtoms) {
    lkrn_test::Scratch_Dir dir;
    t::Magnetic_Domain_Set[0].Translations = true;
    dsf::Write_Domain_Studio_File(3);
    // With Translations set the position moves too: x = -0.1 + 0.5 = 0.4, y = -0.2, z = 0.3.
    EXPECT_EQ(file("run_ph3_dom2.kst")[11],
              "MATOM Fe1     Fe      0.40000 -0.20000  0.30000  SCALE 1.0 GROUP ");
    EXPECT_EQ(file("run_ph3_dom1.kst")[11],
              "MATOM Fe1     Fe      0.10000  0.20000  0.30000  SCALE 1.0 GROUP ");
    // A TWIN set writes nothing.
    for (int d = 1; d <= 12; ++d)
        std::filesystem::remove(dsf::Domain_File_Name(3, d));
    t::Magnetic_Domain_Set[0].Twin = true;
    dsf::Write_Domain_Studio_File(3);
    EXPECT_FALSE(std::filesystem::exists("run_ph3_dom1.kst"));
    // No magnetic atoms: every record but MATOM and SKP.
    t::Magnetic_Domain_Set[0].Twin = false;
    // Indices 2 and 4 are Fe1 and Fe2, counted over all phases.
    t::N_t[2] = t::N_t[4] = 0;
    dsf::Write_Domain_Studio_File(3);
    const Lines l = file("run_ph3_dom3.kst");
    // The full file has 16 lines; without two MATOM and two SKP records 12 remain, and the closing
    // brace moves to index 11.
    ASSERT_EQ(l.size(), 12u);
    EXPECT_EQ(l[10], "MSYM  u,v,w,0.0");
    EXPECT_EQ(l[11], "}");
}

} // namespace
