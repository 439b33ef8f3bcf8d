// The structure CIF of kstr runs (Rpa -1), and the SHELX file of phase 1 (Fou 2), state each
// site's occupancy for the position they give: cctbx, reading the file and finding the
// multiplicity of every position itself, counts the atoms of the cell that the refined
// structures hold. Rigid bodies, whose atoms have no position until the body is placed,
// beside free atoms of powder, time-of-flight, joint, magnetic and single-crystal runs, and
// of searches that moved the atoms from where they started.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/engine/support/search_intensities.h"
#include "tests/functional/kstr_run_files.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

const fs::path Cc_Data = fs::path(LATKERN_TEST_DATA);
const fs::path Cc_Examples = Cc_Data / ".." / ".." / "examples";
const fs::path Cc_Pbso4n = Cc_Examples / "pbso4n" / "PBSO4.CWN";

struct Cc_Case {
    std::string name, code, cif;
    std::vector<fs::path> files;                            // copied into the run folder
    std::vector<std::pair<std::string, std::string>> edits; // of the control file
    std::map<std::string, double> content;                  // "block element" -> atoms a cell
    // With a SHELX file: the flag line of pattern 1 (its Fou is set to 2) and the block of
    // phase 1, whose content the file holds.
    std::string flags = {}, shelx_block = {};
    bool search_intensities = false; // the F^2 of pbso4_search.txt as {code}.int
    friend void PrintTo(const Cc_Case &c, std::ostream *os) { *os << c.name; }
};

const std::pair<std::string, std::string> Cc_Rpa{"!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0",
                                                 "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0  -1"};

// Pb moved behind the sulphate group.
const std::string Cc_Pb_Lines = "Pb     Pb       0.18820  0.25000  0.16700  0.78957  0.50000   0"
                                "   0   0    0\n"
                                "                  81.00     0.00    91.00   101.00     0.00\n";
const std::string Cc_Profile = "!-------> Profile Parameters for Pattern #  1\n";

const std::string Cc_Pbso4_Flags = "   0   0   1   0   0   0   1  12   0   0   0  !-> Patt#: 1";

const std::map<std::string, double> Cc_Pbso4{
    {"PbSO4 Pb", 4.0}, {"PbSO4 S", 4.0}, {"PbSO4 O", 16.0}};

const std::string Cc_Search_Flags = "   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1";
const std::string Cc_Annealing_Lines =
    "!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf  Seed_Random\n"
    "  5.00000   0.8500  0.00200       80        2        0           77\n"
    "! NCyclM   Nsolu Num_Ref Nscalef  NAlgor\n"
    "      20       3       0       0       0\n"
    "! ISwap     Var-Real/Imag\n"
    "       0       0\n";

const Cc_Case Cc_Cases[] = {
    {"RigidBody",
     "pbso4n_rigid",
     "pbso4n_rigid.cif",
     {Cc_Data / "rigid_bodies" / "pbso4n_rigid.pcr", Cc_Pbso4n},
     {Cc_Rpa},
     Cc_Pbso4,
     Cc_Pbso4_Flags,
     "PbSO4"},
    // The group moved off the mirror, each of its atoms then a full general site, and listed
    // first: the site whose occupancy every other one is relative to is a rigid-body atom.
    // The model holds 8 S and 24 O (the mirror no longer makes the fourth oxygen).
    {"RigidBodyOnTheFirstSite",
     "pbso4n_rigid",
     "pbso4n_rigid.cif",
     {Cc_Data / "rigid_bodies" / "pbso4n_rigid.pcr", Cc_Pbso4n},
     {{" 30  0.10", "  1  0.10"},
      Cc_Rpa,
      {Cc_Pb_Lines, ""},
      {"0.78957  0.50000  1.00000", "0.78957  1.00000  1.00000"},
      {"0.06300  0.25000  0.68600", "0.06300  0.20000  0.68600"},
      {"O        0.00000  0.00000  0.00000  0.78957  0.50000",
       "O        0.00000  0.00000  0.00000  0.78957  1.00000"},
      {"O        0.00000  0.00000  0.00000  0.78957  0.50000",
       "O        0.00000  0.00000  0.00000  0.78957  1.00000"},
      {Cc_Profile, Cc_Pb_Lines + Cc_Profile}},
     {{"PbSO4 Pb", 4.0}, {"PbSO4 S", 8.0}, {"PbSO4 O", 24.0}},
     Cc_Pbso4_Flags,
     "PbSO4"},
    // Pb, Sr and Ba share the first site, half of it Pb: the CIF and the SHELX file took
    // the site as Pb + Sr, or Pb, alone, and overstated every other occupancy by it.
    {"ThreeAtomsOnTheFirstSite",
     "pbso4x",
     "pbso4x.cif",
     {Cc_Examples / "pbso4x" / "pbso4x.pcr", Cc_Examples / "pbso4x" / "PBSO4.XRA"},
     {{" 20  0.10", "  1  0.10"},
      Cc_Rpa,
      {"   5   0   0   0   0   0   0", "   7   0   0   0   0   0   0"},
      {"0.78957   0.50000   0   0   0    0\n                  81.00",
       "0.78957   0.25000   0   0   0    0\n                  81.00     0.00    91.00   101.00"
       "     0.00\n"
       "Sr     Sr       0.18820  0.25000  0.16700  0.78957   0.15000   0   0   0    0\n"
       "                  81.00     0.00    91.00   101.00     0.00\n"
       "Ba     Ba       0.18820  0.25000  0.16700  0.78957   0.10000   0   0   0    0\n"
       "                  81.00"}},
     {{"PbSO4 Pb", 2.0}, {"PbSO4 Sr", 1.2}, {"PbSO4 Ba", 0.8}, {"PbSO4 S", 4.0}, {"PbSO4 O", 16.0}},
     Cc_Pbso4_Flags,
     "PbSO4"},
    {"RigidBodyWithTls",
     "pbso4n_tls",
     "pbso4n_tls.cif",
     {Cc_Data / "rigid_bodies" / "pbso4n_tls.pcr", Cc_Pbso4n},
     {Cc_Rpa},
     Cc_Pbso4},
    {"FreeAtomsNeutron",
     "pbso4n",
     "pbso4n.cif",
     {Cc_Examples / "pbso4n" / "pbso4n.pcr", Cc_Pbso4n},
     {Cc_Rpa},
     Cc_Pbso4,
     Cc_Pbso4_Flags,
     "PbSO4"},
    {"TimeOfFlight",
     "lab6tof",
     "lab6tof.cif",
     {Cc_Examples / "lab6tof" / "lab6tof.pcr", Cc_Examples / "lab6tof" / "PG3_17541.xye"},
     {Cc_Rpa},
     {{"LaB6 La", 1.0}, {"LaB6 B", 6.0}}},
    {"JointTofAndXray",
     "nac_joint",
     "nac_joint_1.cif",
     {Cc_Data / "engine" / "nac_joint.pcr", Cc_Data / "data_files" / "PG3_22048.xye",
      Cc_Data / "data_files" / "11BM_NAC_cut.fxye"},
     {Cc_Rpa},
     {{"NAC Na", 8.0},
      {"NAC Ca", 12.0},
      {"NAC Al", 8.0},
      {"NAC F", 56.0},
      {"CaF2 Ca", 4.0},
      {"CaF2 F", 8.0}},
     "   0   0   1   0   0   0   3  10   0   0   0  !-> Patt#: 1",
     "NAC"},
    // A nuclear phase and a phase of the magnetic Mn alone (Jbt 1, Typ MMN3): the magnetic
    // block's atom is manganese.
    {"MagneticPhaseAlone",
     "lamno3n_two_phases",
     "lamno3n_two_phases.cif",
     {Cc_Examples / "lamno3n" / "lamno3n_two_phases.pcr",
      Cc_Examples / "lamno3n" / "LaMnO3_50k.gsas"},
     {Cc_Rpa},
     {{"LaMnO3_nuclear La", 4.0},
      {"LaMnO3_nuclear Mn", 4.0},
      {"LaMnO3_nuclear O", 12.0},
      {"LaMnO3_magnetic Mn", 4.0}}},
    // A phase given its magnetic space group as a Shubnikov block (Pn'ma'): the block's
    // operators (x,y,z, not their moment parts u,v,w), in the CIF and the SHELX file, and the
    // symbol of the group they make (not the BNS symbol, whose primes ended the quoted value
    // early).
    {"ShubnikovBlock",
     "lamno3n_shubnikov",
     "lamno3n_shubnikov.cif",
     {Cc_Data / "magnetic" / "lamno3n_shubnikov.pcr", Cc_Examples / "lamno3n" / "LaMnO3_50k.gsas"},
     {Cc_Rpa},
     {{"LaMnO3 La", 4.0}, {"LaMnO3 Mn", 4.0}, {"LaMnO3 O", 12.0}},
     "   0   0   1   0   0   0   1  12   0   0   0  !-> Patt#: 1",
     "LaMnO3"},
    // Searches that start Pb and S at one point (so the set-up takes them for one site, half
    // of it each) and move them to their own: the files state the sites the search found.
    {"AnnealedFromOnePoint",
     "pbso4_anneal",
     "pbso4_anneal.cif",
     {Cc_Data / "global_opt" / "pbso4_anneal.pcr"},
     {Cc_Rpa},
     Cc_Pbso4,
     Cc_Search_Flags,
     "PbSO4",
     true},
    {"MonteCarloFromOnePoint",
     "pbso4_anneal",
     "pbso4_anneal.cif",
     {Cc_Data / "global_opt" / "pbso4_anneal.pcr"},
     {Cc_Rpa,
      {"   1   0   0   4   3   0   0", "   1   0   0   4   2   0   0"},
      {Cc_Annealing_Lines,
       "! Nconfg   Nsolu  Num_Ref  Nscalef\n    2000       3       0       0\n"}},
     Cc_Pbso4,
     Cc_Search_Flags,
     "PbSO4",
     true},
    {"SingleCrystal",
     "nacl",
     "nacl.cif",
     {Cc_Data / "single_crystal" / "nacl.pcr", Cc_Data / "single_crystal" / "NaCl.int"},
     {Cc_Rpa},
     {{"NaCl Na", 4.0}, {"NaCl Cl", 4.0}}},
};

// The cell content that cctbx counts in the file, "block element" -> atoms, against want.
void expect_content(const fs::path &dir, const std::string &file,
                    const std::map<std::string, double> &want) {
    SCOPED_TRACE(file);
    const auto py = lkrn_test::run_fixture_script("cif_cell_content_cctbx.py", {file}, dir);
    ASSERT_EQ(py.status, 0) << py.out;
    std::map<std::string, double> got;
    for (const std::string &l : lkrn_test::lines_of(py.out)) {
        std::istringstream in(l);
        std::string block, element;
        double n = 0.0;
        if (in >> block >> element >> n)
            got[block + " " + element] = n;
    }
    ASSERT_EQ(got.size(), want.size()) << py.out;
    for (const auto &[key, n] : want) {
        ASSERT_TRUE(got.count(key)) << key << "\n" << py.out;
        // Refined occupancies (LaB6's B, CaF2's F) stay within a few thousandths.
        EXPECT_NEAR(got[key], n, 0.005) << key;
    }
}

class KstrCifContent : public testing::TestWithParam<Cc_Case> {};

TEST_P(KstrCifContent, CctbxCountsTheAtomsOfTheCell) {
    const Cc_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    if (!lkrn_test::references_installed("iotbx.cif", dir.path()))
        GTEST_SKIP() << "python3-cctbx is not installed";
    for (const fs::path &f : c.files)
        fs::copy_file(f, dir.path() / f.filename());
    const fs::path pcr = dir.path() / (c.code + ".pcr");
    auto edits = c.edits;
    if (!c.flags.empty()) {
        std::string fou2 = c.flags;
        fou2.replace(fou2.find("   0   0  !-> Patt#: 1"), 8, "   2   0");
        edits.emplace_back(c.flags, fou2);
    }
    std::string lacking;
    ASSERT_TRUE(lkrn_kstr_run_files::edit_control_file(pcr, edits, lacking)) << lacking;
    if (c.search_intensities)
        lkrn_test::write_search_intensities(dir.path() / (c.code + ".int"));

    const auto r = lkrn_test::run_process(KSTR_PATH, {c.code}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    expect_content(dir.path(), c.cif, c.content);
    if (c.shelx_block.empty())
        return;
    std::map<std::string, double> phase_one;
    for (const auto &[key, n] : c.content)
        if (key.starts_with(c.shelx_block + " "))
            phase_one["shelx" + key.substr(c.shelx_block.size())] = n;
    expect_content(dir.path(), c.code + ".ins", phase_one);
}

INSTANTIATE_TEST_SUITE_P(Runs, KstrCifContent, testing::ValuesIn(Cc_Cases),
                         [](const auto &info) { return info.param.name; });

} // namespace
