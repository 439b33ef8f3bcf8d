// The mass of the cell content (the ATZ that quantitative analysis uses) and the density that
// kstr lists, against cctbx and periodictable on the structure CIF of the same run: the
// element an atom is weighed as must be the one it scatters as, whatever lines follow it, and
// the first site, which every occupancy is relative to, is full with all the atoms on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/kstr_run_files.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

const fs::path Cm_Data = fs::path(LATKERN_TEST_DATA);
const fs::path Cm_Examples = Cm_Data / ".." / ".." / "examples";

struct Cm_Case {
    std::string name, code;
    std::vector<std::pair<std::string, std::string>> edits; // of the control file
    std::vector<fs::path> files = {};                       // else the example of that code
    friend void PrintTo(const Cm_Case &c, std::ostream *os) { *os << c.name; }
};

// One cycle, the ATZ computed by the run, the structure CIF written.
const std::vector<std::pair<std::string, std::string>> Cm_Pbso4x{
    {" 20  0.10", "  1  0.10"},
    {"1213.0400", "   0.0000"},
    {"!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0", "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0  -1"}};
const std::vector<std::pair<std::string, std::string>> Cm_Lamno3n{
    {" 30  0.10", "  1  0.10"},
    {" 967.3700", "   0.0000"},
    {"!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0", "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0  -1"}};

const std::string Cm_Pb =
    "Pb     Pb       0.18820  0.25000  0.16700  0.78957   0.50000   0   0   0";
const std::string Cm_Mn = "Mn     MMN3   1   0  0.00000  0.00000  0.50000  0.18158   0.50000   1";

std::vector<std::pair<std::string, std::string>>
with(std::vector<std::pair<std::string, std::string>> base,
     const std::vector<std::pair<std::string, std::string>> &more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

const std::string Cm_Rigid_Pb =
    "Pb     Pb       0.18820  0.25000  0.16700  0.78957  0.50000   0   0   0    0\n"
    "                  81.00     0.00    91.00   101.00     0.00\n";
const std::string Cm_Profile = "!-------> Profile Parameters for Pattern #  1\n";

const Cm_Case Cm_Cases[] = {
    {"Nuclear", "pbso4x", Cm_Pbso4x},
    // N_t 1 has no lines in a nuclear phase: "Pb" was weighed as boron (characters 2-3).
    {"NuclearAtomWithNt1", "pbso4x",
     with(Cm_Pbso4x, {{Cm_Pb, "Pb     Pb       0.18820  0.25000  0.16700  0.78957   0.50000   0"
                              "   0   1"}})},
    // Pb, Sr and Ba share the first site: S was Pb + Sr alone, 0.8 of the site, and every
    // occupancy of the listing and of the CIF was divided by it.
    {"ThreeAtomsOnTheFirstSite", "pbso4x",
     with(Cm_Pbso4x,
          {{"   5   0   0   0   0   0   0", "   7   0   0   0   0   0   0"},
           {Cm_Pb + "    0\n                  81.00     0.00    91.00   101.00     0.00\n",
            "Pb     Pb       0.18820  0.25000  0.16700  0.78957   0.25000   0   0   0    0\n"
            "                  81.00     0.00    91.00   101.00     0.00\n"
            "Sr     Sr       0.18820  0.25000  0.16700  0.78957   0.15000   0   0   0    0\n"
            "                  81.00     0.00    91.00   101.00     0.00\n"
            "Ba     Ba       0.18820  0.25000  0.16700  0.78957   0.10000   0   0   0    0\n"
            "                  81.00     0.00    91.00   101.00     0.00\n"}})},
    // The SO4 group moved off the mirror and listed first: the set-up took the first site's
    // multiplicity from the x, y, z of a body not yet placed, 0.958 g/cm3 and ATZ 11754 where
    // 7.66 and 1469.
    {"RigidBodyFirst",
     "pbso4n_rigid",
     with({{" 30  0.10", "  1  0.10"}, Cm_Pbso4x[1], Cm_Pbso4x[2]},
          {{Cm_Rigid_Pb, ""},
           {"0.78957  0.50000  1.00000", "0.78957  1.00000  1.00000"},
           {"0.06300  0.25000  0.68600", "0.06300  0.20000  0.68600"},
           {"O        0.00000  0.00000  0.00000  0.78957  0.50000",
            "O        0.00000  0.00000  0.00000  0.78957  1.00000"},
           {"O        0.00000  0.00000  0.00000  0.78957  0.50000",
            "O        0.00000  0.00000  0.00000  0.78957  1.00000"},
           {Cm_Profile, Cm_Rigid_Pb + Cm_Profile}}),
     {Cm_Data / "rigid_bodies" / "pbso4n_rigid.pcr", Cm_Examples / "pbso4n" / "PBSO4.CWN"}},
    {"CrystalMagnetic", "lamno3n", Cm_Lamno3n},
    // A magnetic atom with betas (N_type 3) was weighed as "MM", no element: LaMnO3 lost its
    // manganese, ATZ 747.6 and 5.098 g/cm3 where 967.4 and 6.597.
    {"CrystalMagneticAtomWithBetas", "lamno3n",
     with(Cm_Lamno3n,
          {{Cm_Mn, Cm_Mn.substr(0, Cm_Mn.size() - 1) + "3"},
           {"            121.00     0.00     0.00     0.00     0.00     0.00     0.00\n",
            "            121.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
            "   0.00100  0.00100  0.00100  0.00000  0.00000  0.00000\n"
            "      0.00     0.00     0.00     0.00     0.00     0.00\n"}})},
};

class KstrCellMass : public testing::TestWithParam<Cm_Case> {};

TEST_P(KstrCellMass, AtzAndDensityAreThoseOfTheCellContent) {
    const Cm_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    if (!lkrn_test::references_installed("iotbx.cif, periodictable", dir.path()))
        GTEST_SKIP() << "python3-cctbx and python3-periodictable are not installed";
    lkrn_kstr_run_files::copy_into(dir.path(),
                                   c.files.empty() ? std::vector{Cm_Examples / c.code} : c.files);
    std::string lacking;
    ASSERT_TRUE(
        lkrn_kstr_run_files::edit_control_file(dir.path() / (c.code + ".pcr"), c.edits, lacking))
        << lacking;
    const auto r = lkrn_test::run_process(KSTR_PATH, {c.code}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    const auto py = lkrn_test::run_fixture_script("cell_mass_cctbx.py",
                                                  {c.code + ".cif", c.code + ".out"}, dir.path());
    EXPECT_EQ(py.status, 0) << py.out;
}

INSTANTIATE_TEST_SUITE_P(Runs, KstrCellMass, testing::ValuesIn(Cm_Cases),
                         [](const auto &info) { return info.param.name; });

} // namespace
