// The d-spacing column of a time-of-flight profile CIF (Rpa -1) maps back, through the
// calibration of the run's control file, t = Zero + Dtt1 d + Dtt2 d^2, onto each point's time
// of flight in the data file, to the four decimals it carries. A linear d = (t - Zero) / Dtt1
// put the points of a bank with Dtt2 = -0.901 up to 7e-4 A (three steps) below their
// reflections' d at 4 A. numpy and gemmi read the files.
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

const fs::path Tc_Data = fs::path(LATKERN_TEST_DATA);
const fs::path Tc_Examples = Tc_Data / ".." / ".." / "examples";

struct Tc_Case {
    std::string name, code, data, cif;
    std::vector<fs::path> files;
    std::vector<std::pair<std::string, std::string>> edits;
    friend void PrintTo(const Tc_Case &c, std::ostream *os) { *os << c.name; }
};

const std::pair<std::string, std::string> Tc_Rpa{"!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0",
                                                 "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0  -1"};

const Tc_Case Tc_Cases[] = {
    // POWGEN, its bank's own DIFA and a negative zero.
    {"NacQuadraticTerm",
     "nac_tof",
     "PG3_22048.xye",
     "PG3_22048_prof.cif",
     {Tc_Data / "engine" / "nac_tof.pcr", Tc_Data / "data_files" / "PG3_22048.xye"},
     {Tc_Rpa}},
    // LaB6 on the same instrument, given a positive quadratic term and two excluded regions.
    {"Lab6PositiveQuadraticTerm",
     "lab6tof",
     "PG3_17541.xye",
     "PG3_17541_prof.cif",
     {Tc_Examples / "lab6tof" / "lab6tof.pcr", Tc_Examples / "lab6tof" / "PG3_17541.xye"},
     {Tc_Rpa,
      {"     1.200    0.00 22591.860    0.00     0.000",
       "     1.200    0.00 22591.860    0.00     1.500"}}},
};

// Prints the largest misfit in microseconds, then the allowed one, of the points of the CIF
// against the times of flight of the data file, by the constants of the control file.
const char *const Tc_Check = R"(
import sys, gemmi, numpy as np
pcr, data, cif = sys.argv[1:4]
lines = open(pcr).read().splitlines()
at = next(i for i, l in enumerate(lines) if l.split()[:7] == ['!', 'Zero', 'Code', 'Dtt1', 'Code', 'Dtt2', 'Code'])
v = lines[at + 1].split()
zero, dtt1, dtt2 = float(v[0]), float(v[2]), float(v[4])
t = np.loadtxt(data, comments='#', usecols=0)
b = gemmi.cif.read(cif)[0]
loop = b.find(['_pd_proc_point_id', '_pd_proc_d_spacing'])
ids = np.array([int(r[0]) for r in loop])
d = np.array([float(r[1]) for r in loop])
assert len(ids) > 1000, len(ids)
misfit = np.abs(zero + dtt1 * d + dtt2 * d * d - t[ids - 1])
allowed = 0.5e-4 * (dtt1 + 2 * abs(dtt2) * d) + 0.01
print(float(np.max(misfit - allowed)))
)";

class KstrTofProfileCif : public testing::TestWithParam<Tc_Case> {};

TEST_P(KstrTofProfileCif, PointsKeepTheirTimeOfFlight) {
    const Tc_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    if (!lkrn_test::references_installed("gemmi", dir.path()))
        GTEST_SKIP() << "python3-gemmi is not installed";
    for (const fs::path &f : c.files)
        fs::copy_file(f, dir.path() / f.filename());
    std::string lacking;
    ASSERT_TRUE(
        lkrn_kstr_run_files::edit_control_file(dir.path() / (c.code + ".pcr"), c.edits, lacking))
        << lacking;
    const auto r = lkrn_test::run_process(KSTR_PATH, {c.code}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    const auto py = lkrn_test::run_process(
        lkrn_test::Reference_Python, {"-c", Tc_Check, c.code + ".pcr", c.data, c.cif}, dir.path());
    ASSERT_EQ(py.status, 0) << py.out;
    EXPECT_LE(std::stod(py.out), 0.0) << "worst misfit beyond the printed precision, us";
}

INSTANTIATE_TEST_SUITE_P(Runs, KstrTofProfileCif, testing::ValuesIn(Tc_Cases),
                         [](const auto &info) { return info.param.name; });

} // namespace
