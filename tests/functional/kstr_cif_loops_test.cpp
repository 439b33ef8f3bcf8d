// The structure CIF of kstr runs (Rpa -1) whose phases leave a loop without rows: a second
// phase whose scattering species the first already listed, a magnetic phase, a phase
// without atoms. The file stays CIF: gemmi and cctbx read every block, with its atoms.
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

const fs::path Cl_Data = fs::path(LATKERN_TEST_DATA);
const fs::path Cl_Examples = Cl_Data / ".." / ".." / "examples";

struct Cl_Case {
    std::string name, code;
    std::vector<fs::path> files;                            // copied into the run folder
    std::vector<std::pair<std::string, std::string>> edits; // of the control file
    std::vector<std::pair<std::string, int>> blocks;        // phase block and its atom count
    friend void PrintTo(const Cl_Case &c, std::ostream *os) { *os << c.name; }
};

const std::pair<std::string, std::string> Cl_Rpa{"!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0",
                                                 "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0  -1"};

const Cl_Case Cl_Cases[] = {
    // NAC and CaF2 share Ca and F: neutron time of flight, then synchrotron X-rays, whose
    // atom-type rows carry the form-factor coefficients.
    {"TofSharedSpecies",
     "nac_tof",
     {Cl_Data / "engine" / "nac_tof.pcr", Cl_Data / "data_files" / "PG3_22048.xye"},
     {Cl_Rpa},
     {{"NAC", 6}, {"CaF2", 2}}},
    {"XraySharedSpecies",
     "11BM_NAC_cut",
     {Cl_Data / "data_files" / "11BM_NAC_cut.pcr", Cl_Data / "data_files" / "11BM_NAC_cut.fxye"},
     {Cl_Rpa},
     {{"NAC", 6}, {"CaF2", 2}}},
    // The magnetic phase's Mn3+ carries a magnetic form factor, no scattering species row.
    {"MagneticPhase",
     "lamno3n_two_phases",
     {Cl_Examples / "lamno3n" / "lamno3n_two_phases.pcr",
      Cl_Examples / "lamno3n" / "LaMnO3_50k.gsas"},
     {Cl_Rpa},
     {{"LaMnO3_nuclear", 4}, {"LaMnO3_magnetic", 1}}},
    // LaB6 matched as a profile with no atoms (its two atoms were not refined).
    {"PhaseWithoutAtoms",
     "lab6tof",
     {Cl_Examples / "lab6tof" / "lab6tof.pcr", Cl_Examples / "lab6tof" / "PG3_17541.xye"},
     {Cl_Rpa,
      {"   2   0   0   0   0   0   0       203.7650",
       "   0   0   0   2   0   0   0       203.7650"},
      {"La     La       0.00000  0.00000  0.00000  0.30000   0.02083   0   0   0    0\n"
       "                   0.00     0.00     0.00     0.00     0.00\n"
       "B      BS       0.19930  0.50000  0.50000  0.30000   0.12500   0   0   0    0\n"
       "                   0.00     0.00     0.00     0.00     0.00\n",
       ""}},
     {{"LaB6", 0}}},
};

// Every block read by gemmi, the phase blocks' atom-site rows counted; the file read by
// cctbx, whose structures are those of the blocks with atoms. Arguments: the file, then
// block and count pairs.
const char *const Cl_Check = R"(
import sys
f, want = sys.argv[1], dict(zip(sys.argv[2::2], map(int, sys.argv[3::2])))
import gemmi
doc = gemmi.cif.read(f)
names = [b.name for b in doc]
assert names == ['global'] + list(want), names
for b in doc:
    if b.name in want:
        n = len(list(b.find_values('_atom_site_label')))
        assert n == want[b.name], (b.name, n)
import iotbx.cif
xs = iotbx.cif.reader(file_path=f).build_crystal_structures()
got = {k: len(v.scatterers()) for k, v in xs.items()}
assert got == {k: v for k, v in want.items() if v}, got
)";

class KstrCifLoops : public testing::TestWithParam<Cl_Case> {};

TEST_P(KstrCifLoops, EveryBlockIsReadWithItsAtoms) {
    const Cl_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    if (lkrn_test::run_process("/usr/bin/python3", {"-c", "import gemmi, iotbx.cif"}, dir.path())
            .status != 0)
        GTEST_SKIP() << "python3-gemmi and python3-cctbx are not installed";
    for (const fs::path &f : c.files)
        fs::copy_file(f, dir.path() / f.filename());
    const fs::path pcr = dir.path() / (c.code + ".pcr");
    std::string lacking;
    ASSERT_TRUE(lkrn_kstr_run_files::edit_control_file(pcr, c.edits, lacking)) << lacking;

    const auto r = lkrn_test::run_process(KSTR_PATH, {c.code}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> args = {"-c", Cl_Check, c.code + ".cif"};
    for (const auto &[block, atoms] : c.blocks) {
        args.push_back(block);
        args.push_back(std::to_string(atoms));
    }
    const auto py = lkrn_test::run_process("/usr/bin/python3", args, dir.path());
    EXPECT_EQ(py.status, 0) << py.out;
}

INSTANTIATE_TEST_SUITE_P(Runs, KstrCifLoops, testing::ValuesIn(Cl_Cases),
                         [](const auto &info) { return info.param.name; });

} // namespace
