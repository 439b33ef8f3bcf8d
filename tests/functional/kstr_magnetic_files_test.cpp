// The files kstr writes for a magnetic phase, read by other programs: the magnetic CIF of a
// phase given its group as a Shubnikov block carries the BNS number of the block's symbol
// line, and the VESTA file's title is the control file's (less a "COMM" keyword only).
#include <gtest/gtest.h>

#include <filesystem>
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
};

// The block's number went into the OG field, and the magnetic CIF said
// "_space_group.magn_number_BNS ?"; the VESTA title lost its first four characters when the
// control file's title has no "COMM" keyword ("LaMnO3 at" became "O3 at").
TEST(KstrMagneticFiles, TheCifHasTheBnsNumberAndTheVestaFileTheTitle) {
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
        bool found = false;
        for (const auto &l : lines)
            found = found || l == std::string("_space_group.magn_number_BNS ") + c.bns;
        EXPECT_TRUE(found);
        if (!lkrn_test::references_installed("gemmi", dir.path()))
            continue;
        const auto g = lkrn_test::run_process(
            lkrn_test::Reference_Python,
            {"-c",
             "import sys, gemmi\n"
             "t = '_space_group.magn_number_BNS'\n"
             "print(*[b.find_value(t) for b in gemmi.cif.read(sys.argv[1]) if b.find_value(t)])\n",
             mcif},
            dir.path());
        ASSERT_EQ(g.status, 0) << g.out;
        EXPECT_EQ(lkrn_test::lines_of(g.out).at(0), c.bns);
    }
}

} // namespace
