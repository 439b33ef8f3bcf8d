// The files kstr writes for a magnetic phase, read by other programs: the magnetic CIF of a
// phase given its group as a Shubnikov block carries the BNS or OG number of the block's
// symbol line, and the VESTA file's title is the control file's (less a "COMM" keyword only).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/kstr_run_files.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

const fs::path Mf_Data = fs::path(LATKERN_TEST_DATA);
const fs::path Mf_Examples = Mf_Data / ".." / ".." / "examples";

struct Mf_Case {
    const char *name, *code;
    std::vector<fs::path> files;
    std::vector<std::pair<std::string, std::string>> edits;
    const char *vesta, *title, *bns; // bns: null when the run writes no magnetic CIF
    const char *og = "?";
};

const std::string Mf_Lcmo_Header = "   5   0   0  10   0   0   0";
const std::string Mf_Lcmo_Symmetry =
    "P b n m              Mag <--Space group symbol\n"
    "! Time reversal of the operators as listed, and -1: Pbn'm' (n and m primed)\n"
    "   1   1  -1  -1   1\n";
const std::string Mf_Lcmo_Block = "P b n' m'  number: 62.448   <--Magnetic Space group symbol\n"
                                  "!Nsym Cen N_Clat N_Ant\n  4   2   0   0\n"
                                  "SYMM x,y,z,+1\nSYMM x+1/2,-y+1/2,-z,+1\n"
                                  "SYMM -x+1/2,y+1/2,-z+1/2,-1\nSYMM -x,-y,z+1/2,-1\n";

const Mf_Case Mf_Cases[] = {
    // Pn'ma' (MAGNDATA 0.1: BNS 62.448) as a block, and the example's own signs.
    {"LaMnO3 block",
     "lamno3n_shubnikov",
     {Mf_Data / "magnetic" / "lamno3n_shubnikov.pcr", Mf_Examples / "lamno3n" / "LaMnO3_50k.gsas"},
     {},
     "lamno3n_shubnikov1.vesta",
     "  LaMnO3 at 50 K, NIST BT-1 neutron powder data (1.5403 A), A-type antiferromagnet, its "
     "group Pn'ma' given operator by operator",
     "62.448"},
    // Pbn'm', the same group in the Pbnm setting, as a block.
    {"La0.7Ca0.3MnO3 block",
     "lcmo",
     {Mf_Data / "magnetic" / "lcmo.pcr", Mf_Data / "magnetic" / "La7Ca3MnO3_50k.gsas"},
     {{Mf_Lcmo_Header, "   5   0   0  10   2   0   0"}, {Mf_Lcmo_Symmetry, Mf_Lcmo_Block}},
     "lcmo1.vesta",
     "  La0.7Ca0.3MnO3 at 50 K, NIST BT-1 neutron powder data (1.5403 A), ferromagnet in Pbn'm'",
     "62.448"},
    // A title that is a "COMM" line loses the keyword only.
    {"La0.7Ca0.3MnO3 COMM title",
     "lcmo",
     {Mf_Data / "magnetic" / "lcmo.pcr", Mf_Data / "magnetic" / "La7Ca3MnO3_50k.gsas"},
     {{"La0.7Ca0.3MnO3 at 50 K", "COMM La0.7Ca0.3MnO3 at 50 K"},
      {Mf_Lcmo_Header, "   5   0   0  10   2   0   0"},
      {Mf_Lcmo_Symmetry, Mf_Lcmo_Block}},
     "lcmo1.vesta",
     "  La0.7Ca0.3MnO3 at 50 K, NIST BT-1 neutron powder data (1.5403 A), ferromagnet in Pbn'm'",
     "62.448"},
    // The block's symbol line with the OG number of the group (spglib: 62.8.509 for 62.448).
    {"La0.7Ca0.3MnO3 block, OG number",
     "lcmo",
     {Mf_Data / "magnetic" / "lcmo.pcr", Mf_Data / "magnetic" / "La7Ca3MnO3_50k.gsas"},
     {{Mf_Lcmo_Header, "   5   0   0  10   2   0   0"},
      {Mf_Lcmo_Symmetry,
       "P b n' m'  number: 62.8.509" + Mf_Lcmo_Block.substr(Mf_Lcmo_Block.find("   <--"))}},
     "lcmo1.vesta",
     "  La0.7Ca0.3MnO3 at 50 K, NIST BT-1 neutron powder data (1.5403 A), ferromagnet in Pbn'm'",
     "?",
     "62.8.509"},
};

// The block's number went into the OG field, and the magnetic CIF said
// "_space_group.magn_number_BNS ?"; an OG number of the block was then written as the BNS one.
// Each is written under its own name. The VESTA title lost its first four characters when the
// control file's title has no "COMM" keyword ("LaMnO3 at" became "O3 at").
TEST(KstrMagneticFiles, TheCifHasTheGroupNumberAndTheVestaFileTheTitle) {
    for (const auto &c : Mf_Cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        lkrn_kstr_run_files::copy_into(dir.path(), c.files);
        std::string lacking;
        ASSERT_TRUE(lkrn_kstr_run_files::edit_control_file(
            dir.path() / (std::string(c.code) + ".pcr"), c.edits, lacking))
            << lacking;
        const auto r = lkrn_test::run_process(KSTR_PATH, {c.code}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        const auto vesta = lkrn_test::lines_of(lkrn_test::read_file(dir.path() / c.vesta));
        ASSERT_GT(vesta.size(), 5u);
        EXPECT_EQ(vesta[4], "TITLE");
        EXPECT_EQ(vesta[5], c.title);
        if (c.bns == nullptr)
            continue;
        const std::string mcif = std::string(c.code) + "1.mcif";
        const auto lines = lkrn_test::lines_of(lkrn_test::read_file(dir.path() / mcif));
        for (const std::string &want : {std::string("_space_group.magn_number_BNS ") + c.bns,
                                        std::string("_space_group.magn_number_OG  ") + c.og}) {
            bool found = false;
            for (const auto &l : lines)
                found = found || l == want;
            EXPECT_TRUE(found) << want;
        }
        if (!lkrn_test::references_installed("gemmi", dir.path()))
            continue;
        const auto g = lkrn_test::run_process(
            lkrn_test::Reference_Python,
            {"-c",
             "import sys, gemmi\n"
             "for t in ('_space_group.magn_number_BNS', '_space_group.magn_number_OG'):\n"
             "    print(*[b.find_value(t) for b in gemmi.cif.read(sys.argv[1]) if "
             "b.find_value(t)])\n",
             mcif},
            dir.path());
        ASSERT_EQ(g.status, 0) << g.out;
        EXPECT_EQ(lkrn_test::lines_of(g.out).at(0), c.bns);
        EXPECT_EQ(lkrn_test::lines_of(g.out).at(1), c.og);
    }
}

// The atom table of a magnetic phase (Jbt 1) in kstr's summary gave every site the
// multiplicity 0. It is the site's multiplicity in the phase's operators: in P n m a
// (International Tables) 4 at 4b (0,0,1/2) and 4c (x,1/4,z), 8 in the general position; in
// P 21 21 21, the four operators without the inversion, 4 in the general position.
TEST(KstrMagneticFiles, TheSummaryGivesAMagneticSiteItsMultiplicity) {
    const std::string centric = "!Nsym   Cen  Laue MagMat\n   8   1   3   1\n";
    const std::string without_inversion =
        "SYMM -x,-y,-z\nMSYM u,v,w, 0.0\nSYMM x+1/2,y,-z+1/2\nMSYM u,v,-w, 0.0\n"
        "SYMM x,-y+1/2,z\nMSYM -u,v,-w, 0.0\nSYMM -x+1/2,y+1/2,z+1/2\nMSYM -u,v,w, 0.0\n";
    const struct {
        const char *name, *position;
        bool acentric;
        int mult;
    } cases[] = {
        {"Pnma 4b", "0.00000  0.00000  0.50000", false, 4},
        {"Pnma 4c", "0.10000  0.25000  0.30000", false, 4},
        {"Pnma general", "0.10000  0.20000  0.30000", false, 8},
        {"P212121 general", "0.10000  0.20000  0.30000", true, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        lkrn_kstr_run_files::copy_into(dir.path(),
                                       {Mf_Examples / "lamno3n" / "lamno3n_two_phases.pcr",
                                        Mf_Examples / "lamno3n" / "LaMnO3_50k.gsas"});
        // The magnetic phase's Mn: its line has the moment after the occupancy.
        const fs::path pcr = dir.path() / "lamno3n_two_phases.pcr";
        std::string text = lkrn_test::read_file(pcr);
        const std::size_t magnetic = text.find("MMN3   1   0  0.00000  0.00000  0.50000  0.18158"
                                               "   0.50000  3.00000");
        ASSERT_NE(magnetic, std::string::npos);
        text.replace(magnetic + 14, 25, c.position);
        if (c.acentric) {
            const std::size_t at = text.find(centric);
            ASSERT_NE(at, std::string::npos);
            text.replace(at, centric.size(), "!Nsym   Cen  Laue MagMat\n   4   1   3   1\n");
            const std::size_t ops = text.find(without_inversion);
            ASSERT_NE(ops, std::string::npos);
            text.erase(ops, without_inversion.size());
        }
        // One cycle: a moved Mn no longer fits the data, and the table is what is read.
        const std::string cycles = "!NCY  Eps  R_at  R_an  R_pr  R_gl\n 30";
        const std::size_t ncy = text.find(cycles);
        ASSERT_NE(ncy, std::string::npos);
        text.replace(ncy + cycles.size() - 3, 3, "  1");
        lkrn_test::write_file(pcr, text);
        const auto r = lkrn_test::run_process(KSTR_PATH, {"lamno3n_two_phases"}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        const auto sum =
            lkrn_test::lines_of(lkrn_test::read_file(dir.path() / "lamno3n_two_phases.sum"));
        // The magnetic phase's table is the last one; Mn is its only atom.
        std::size_t head = sum.size();
        for (std::size_t i = 0; i < sum.size(); ++i)
            if (sum[i] == " ==> ATOM PARAMETERS:")
                head = i;
        ASSERT_LT(head + 3, sum.size());
        const std::string &row = sum[head + 3];
        ASSERT_EQ(row.rfind(" Mn      " + std::string(c.position).substr(0, 7), 0), 0u) << row;
        EXPECT_EQ(std::stoi(row.substr(row.size() - 4)), c.mult) << row;
    }
}

} // namespace

namespace {

// A centring or anti-centring vector of a Shubnikov block written in fractions was read up to
// its first slash (1/2 1/2 0 gave the vector (1, 0, 0)) and the run went on with a wrong
// group; kstr now stops at the block, naming the line. A vector in decimals is read.
TEST(KstrMagneticFiles, ABlockVectorOfFractionsStopsTheRun) {
    const struct {
        const char *counts, *vectors, *message;
    } cases[] = {
        {"  4   2   1   0", "! Centring vectors\n1/2 1/2 0\n",
         " Error reading a centring vector in line: 1/2 1/2 0"},
        {"  4   2   0   1", "! Anti-Centring vectors\n0 0 1/2\n",
         " Error reading an anti-centring vector in line: 0 0 1/2"},
        {"  4   2   0   1", "! Anti-Centring vectors\n0 0 0.5\n", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.vectors);
        lkrn_test::Scratch_Dir dir;
        lkrn_kstr_run_files::copy_into(dir.path(), {Mf_Data / "magnetic" / "lcmo.pcr",
                                                    Mf_Data / "magnetic" / "La7Ca3MnO3_50k.gsas"});
        std::string block = Mf_Lcmo_Block;
        block.replace(block.find("  4   2   0   0\n"), 16,
                      std::string(c.counts) + "\n" + c.vectors);
        std::string lacking;
        ASSERT_TRUE(lkrn_kstr_run_files::edit_control_file(
            dir.path() / "lcmo.pcr",
            {{Mf_Lcmo_Header, "   5   0   0  10   2   0   0"}, {Mf_Lcmo_Symmetry, block}}, lacking))
            << lacking;
        const auto r = lkrn_test::run_process(KSTR_PATH, {"lcmo"}, dir.path());
        if (c.message == nullptr) {
            // Read whole (the moments of the ferromagnet then cancel: no fit is asked of it).
            EXPECT_EQ(r.out.find("Error reading the PCR file"), std::string::npos) << r.out;
            EXPECT_NE(r.out.find("Calculation of Yi for all points"), std::string::npos) << r.out;
            continue;
        }
        EXPECT_NE(r.status, 0) << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
}

} // namespace

namespace {

// The magnetic CIF in P1 took a phase's centring from the first letter of its symbol: an R
// group in rhombohedral axes (primitive) was written with each site three times, two of
// them no site of the structure, and a Hall symbol ("-I 4 2") lost its centred copies. Each
// site is written once per position of its orbit in the magnetic cell: the multiplicity of
// its Wyckoff position (International Tables) times na nb nc, no two rows on one place
// modulo the cell, also for sites a hair from a face.
TEST(KstrMagneticFiles, TheP1CifHoldsEachSiteOfTheMagneticCellOnce) {
    const std::string cubic = "   5.400000   5.400000   5.400000  90.000000  90.000000  90.000000";
    const std::string tetragonal =
        "   3.900000   3.900000  12.100000  90.000000  90.000000  90.000000";
    const std::string hexagonal =
        "   5.030000   5.030000  13.750000  90.000000  90.000000 120.000000";
    const std::string rhombohedral =
        "   5.400000   5.400000   5.400000  55.300000  55.300000  55.300000";
    const struct {
        const char *symbol;
        const std::string &cell;
        const char *position, *k; // k null: no propagation vector
        std::size_t sites;
    } cases[] = {
        {"R -3 c:R", rhombohedral, " 0.25000  0.25000  0.25000", nullptr, 2},        // 2a
        {"R -3 c:R", rhombohedral, " 0.30000  0.20000  0.10000", "0.5 0.5 0.5", 96}, // 12f x 8
        {"HALL -I 4 2", tetragonal, " 0.00000  0.00000  0.00000", nullptr, 2},       // 2a
        {"HALL -I 4 2", tetragonal, " 0.00000  0.00000  0.00000", "0.5 0.5 0.5", 16},
        {"HALL -R 3 2\"c", hexagonal, " 0.00000  0.00000  0.25000", nullptr, 6},    // 6a
        {"R -3 c", hexagonal, " 0.30000  0.00000  0.25000", "0.3333333 0 0", 54},   // 18e x 3
        {"I 4/m m m", tetragonal, " 0.99999  0.00000  0.00000", "0.5 0.5 0.5", 16}, // 2a x 8
        {"F m -3 m", cubic, " 0.25000  0.25000  0.99999", "0.3333333 0 0", 72},     // 24d x 3
        {"P n m a", cubic, " 0.99995  0.25000  0.00005", nullptr, 4},               // 4c
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.symbol) + c.position + (c.k ? std::string(" k ") + c.k : ""));
        lkrn_test::Scratch_Dir dir;
        lkrn_kstr_run_files::copy_into(dir.path(), {Mf_Data / "magnetic" / "mcif_sites.pcr",
                                                    Mf_Data / "magnetic" / "La7Ca3MnO3_50k.gsas"});
        std::vector<std::pair<std::string, std::string>> edits = {
            {"P n m a              <--Space group symbol",
             std::string(c.symbol) + "              <--Space group symbol"},
            {" 0.00000  0.00000  0.50000  0.27477", std::string(c.position) + "  0.27477"},
            {"   5.480000   5.470000   7.730000  90.000000  90.000000  90.000000", c.cell}};
        if (c.k != nullptr) {
            edits.push_back({"882.2000   0   0", "882.2000   1   0"});
            edits.push_back({"!  2Th1/TOF1", "! Propagation vectors:\n" + std::string(c.k) +
                                                 "   Propagation Vector  1\n0 0 0\n!  2Th1/TOF1"});
        }
        std::string lacking;
        ASSERT_TRUE(
            lkrn_kstr_run_files::edit_control_file(dir.path() / "mcif_sites.pcr", edits, lacking))
            << lacking;
        const auto r = lkrn_test::run_process(KSTR_PATH, {"mcif_sites"}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        const auto lines =
            lkrn_test::lines_of(lkrn_test::read_file(dir.path() / "mcif_sites1.mcif"));
        std::vector<std::array<double, 3>> xyz;
        bool rows = false;
        for (const auto &l : lines) {
            if (rows && l.empty())
                break;
            if (rows) {
                std::istringstream in(l);
                std::string label, type;
                std::array<double, 3> x{};
                in >> label >> type >> x[0] >> x[1] >> x[2];
                ASSERT_FALSE(in.fail()) << l;
                xyz.push_back(x);
            }
            rows = rows || l == "_atom_site_occupancy";
        }
        EXPECT_EQ(xyz.size(), c.sites);
        for (std::size_t i = 0; i < xyz.size(); ++i)
            for (std::size_t j = i + 1; j < xyz.size(); ++j) {
                double d = 0;
                for (std::size_t q = 0; q < 3; ++q) {
                    const double e = std::fabs(xyz[i][q] - xyz[j][q]);
                    d += std::min(e - std::floor(e), 1 - (e - std::floor(e)));
                }
                EXPECT_GT(d, 0.002) << "rows " << i + 1 << " and " << j + 1;
            }
    }
}

} // namespace
