// The standard deviations in parentheses of kstr's summary: atom positions, B and
// occupancies, magnetic moments, on neutron and X-ray powder data, a nuclear and magnetic
// phase alone and beside each other, two phases on time of flight and a single crystal.
// Each is the deviation of the refined parameter that the listing gives in full, rounded
// to the last printed digit as an esd is quoted (scripts/fixtures/summary_esd_check.py).
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/kstr_run_files.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

const fs::path Se_Data = fs::path(LATKERN_TEST_DATA);
const fs::path Se_Examples = Se_Data / ".." / ".." / "examples";

struct Se_Case {
    std::string name, code;
    std::vector<fs::path> files; // copied into the run folder; a folder is copied whole
    friend void PrintTo(const Se_Case &c, std::ostream *os) { *os << c.name; }
};

const Se_Case Se_Cases[] = {
    {"NeutronPowder", "pbso4n", {Se_Examples / "pbso4n"}},
    {"XrayPowder", "pbso4x", {Se_Examples / "pbso4x"}},
    {"NuclearAndMagneticPhase", "lamno3n", {Se_Examples / "lamno3n"}},
    {"MagneticPhaseApart", "lamno3n_two_phases", {Se_Examples / "lamno3n"}},
    {"TofTwoPhases",
     "nac_tof",
     {Se_Data / "engine" / "nac_tof.pcr", Se_Data / "data_files" / "PG3_22048.xye"}},
    // The B of Cl has a deviation of 0.00083: "(1)", not "(0)".
    {"SingleCrystal",
     "nacl",
     {Se_Data / "single_crystal" / "nacl.pcr", Se_Data / "single_crystal" / "NaCl.int"}},
};

class KstrSummaryEsd : public testing::TestWithParam<Se_Case> {};

TEST_P(KstrSummaryEsd, DeviationsAreTheRefinedOnesRounded) {
    const Se_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    if (!fs::exists(lkrn_test::Reference_Python))
        GTEST_SKIP() << lkrn_test::Reference_Python << " is not installed";
    lkrn_kstr_run_files::copy_into(dir.path(), c.files);
    const auto r = lkrn_test::run_process(KSTR_PATH, {c.code}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    const auto py = lkrn_test::run_fixture_script("summary_esd_check.py",
                                                  {c.code + ".out", c.code + ".sum"}, dir.path());
    EXPECT_EQ(py.status, 0) << py.out;
}

INSTANTIATE_TEST_SUITE_P(Runs, KstrSummaryEsd, testing::ValuesIn(Se_Cases),
                         [](const auto &info) { return info.param.name; });

} // namespace
