// The cells and volumes kstr gives with their standard deviations, on the examples and on the
// two-phase NAC runs: neutron and X-ray, constant wavelength and time of flight, single and
// joint patterns, orthorhombic and cubic cells; and on patterns kstr simulates with counting
// noise and then refines: monoclinic cells of unique axis b and c, a triclinic one, a
// hexagonal and a rhombohedral one whose lattice ties lengths and angles. The deviations
// propagate the covariance of the refined metric, so that what the lattice ties counts as one
// parameter, and the angles' deviations enter the lengths and the volume; the reference takes
// the inverse matrix through the Jacobian of the cctbx cell and volume
// (scripts/fixtures/cell_volume_sigma_check.py).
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

const fs::path Cv_Data = fs::path(LATKERN_TEST_DATA);
const fs::path Cv_Examples = Cv_Data / ".." / ".." / "examples";

struct Cv_Case {
    std::string name, code;
    std::vector<fs::path> files; // copied into the run folder; a folder is copied whole
    bool simulated = false;      // a pattern calculation that the run then refines
    friend void PrintTo(const Cv_Case &c, std::ostream *os) { *os << c.name; }
};

const Cv_Case Cv_Cases[] = {
    {"NeutronOrthorhombic", "pbso4n", {Cv_Examples / "pbso4n"}},
    {"XrayOrthorhombic", "pbso4x", {Cv_Examples / "pbso4x"}},
    {"NeutronXrayJoint", "pbso4nx", {Cv_Examples / "pbso4nx"}},
    // Pnma LaMnO3 is nearly cubic: its axes are strongly correlated.
    {"MagneticOrthorhombic", "lamno3n", {Cv_Examples / "lamno3n"}},
    {"TofCubic", "lab6tof", {Cv_Examples / "lab6tof"}},
    {"TofTwoCubicPhases",
     "nac_tof",
     {Cv_Data / "engine" / "nac_tof.pcr", Cv_Data / "data_files" / "PG3_22048.xye"}},
    {"SynchrotronTwoCubicPhases",
     "11BM_NAC_cut",
     {Cv_Data / "data_files" / "11BM_NAC_cut.pcr", Cv_Data / "data_files" / "11BM_NAC_cut.fxye"}},
    {"TofXrayJointCubic",
     "nac_joint",
     {Cv_Data / "engine" / "nac_joint.pcr", Cv_Data / "data_files" / "PG3_22048.xye",
      Cv_Data / "data_files" / "11BM_NAC_cut.fxye"}},
    {"MonoclinicUniqueB",
     "cells_p21m",
     {Cv_Data / "engine" / "cells_p21m.pcr", Cv_Examples / "pbso4x" / "PBSO4.XRA"},
     true},
    {"MonoclinicUniqueC",
     "cells_p1121m",
     {Cv_Data / "engine" / "cells_p1121m.pcr", Cv_Examples / "pbso4x" / "PBSO4.XRA"},
     true},
    {"Triclinic",
     "cells_p1",
     {Cv_Data / "engine" / "cells_p1.pcr", Cv_Examples / "pbso4x" / "PBSO4.XRA"},
     true},
    {"HexagonalTied",
     "cells_zno",
     {Cv_Data / "engine" / "cells_zno.pcr", Cv_Examples / "pbso4x" / "PBSO4.XRA"},
     true},
    {"RhombohedralTied",
     "cells_bi",
     {Cv_Data / "engine" / "cells_bi.pcr", Cv_Examples / "pbso4x" / "PBSO4.XRA"},
     true},
};

class KstrCellVolume : public testing::TestWithParam<Cv_Case> {};

TEST_P(KstrCellVolume, DeviationPropagatesTheCovarianceOfTheCell) {
    const Cv_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    if (!lkrn_test::references_installed("cctbx, numpy", dir.path()))
        GTEST_SKIP() << "python3-cctbx and python3-numpy are not installed";
    lkrn_kstr_run_files::copy_into(dir.path(), c.files);
    const fs::path pcr = dir.path() / (c.code + ".pcr");
    std::string lacking;
    if (c.simulated) {
        ASSERT_TRUE(lkrn_kstr_run_files::simulate_refined_pattern(dir.path(), c.code, lacking))
            << lacking;
    } else {
        // The inverse matrix in the listing (Mat 3), the volumes in full in the .seq (Rpa -3).
        ASSERT_TRUE(
            lkrn_kstr_run_files::edit_control_file(pcr,
                                                   {{"!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0",
                                                     "!Mat Pcr NLI Rpa Sym Sho\n   3   1   0  -3"}},
                                                   lacking))
            << lacking;
    }
    const auto r = lkrn_test::run_process(KSTR_PATH, {c.code}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    const auto py = lkrn_test::run_fixture_script(
        "cell_volume_sigma_check.py", {c.code + ".out", c.code + ".sum", c.code + ".seq"},
        dir.path());
    EXPECT_EQ(py.status, 0) << py.out;
}

INSTANTIATE_TEST_SUITE_P(Runs, KstrCellVolume, testing::ValuesIn(Cv_Cases),
                         [](const auto &info) { return info.param.name; });

} // namespace
