// The averages of the micro-structural file kstr writes for a phase whose broadening is
// isotropic (the MnO test phase on a flat pattern, with its resolution file): Gaussian and
// Lorentzian strain, Gaussian and Lorentzian size, alone and together. Every direction has
// the same apparent size and maximum strain, so each average is the hand value of the line
// breadths and its spread over the directions (the anisotropy) is zero
// (scripts/fixtures/mic_isotropic_check.py).
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/kstr_run_files.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

const fs::path Ms_Data = fs::path(LATKERN_TEST_DATA) / "curvista";

struct Ms_Case {
    std::string name;
    double U, X, IG, Y;
    friend void PrintTo(const Ms_Case &c, std::ostream *os) { *os << c.name; }
};

const Ms_Case Ms_Cases[] = {
    {"GaussianStrain", 0.1, 0.0, 0.0, 0.0},
    {"GaussianSize", 0.0, 0.0, 0.01, 0.0},
    {"LorentzianSizeAndStrain", 0.0, 0.02, 0.0, 0.05},
    {"AllFourTerms", 0.1, 0.02, 0.01, 0.05},
};

class KstrMicrostructure : public testing::TestWithParam<Ms_Case> {};

TEST_P(KstrMicrostructure, IsotropicBroadeningHasOneSizeAndStrain) {
    const Ms_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    if (!lkrn_test::references_installed("numpy", dir.path()))
        GTEST_SKIP() << "python3-numpy is not installed";
    for (const char *f : {"mno_mic.pcr", "mno_mic.irf"})
        fs::copy_file(Ms_Data / f, dir.path() / f);
    std::string pattern;
    for (int i = 0; i < 6; ++i)
        pattern += "! flat MnO test pattern\n";
    for (int i = 0; i <= 2400; ++i)
        pattern += lkrn_kstr_run_files::fmt("%.2f", 10.0 + 0.05 * i) + " 100 10\n";
    lkrn_test::write_file(dir.path() / "mno_mic.dat", pattern);
    // U, V, W, X, Y, GauSiz of the phase; V and W left out, they are neither size nor strain.
    const auto f = [](double v) { return lkrn_kstr_run_files::fmt("%11.6f", v); };
    std::string lacking;
    ASSERT_TRUE(lkrn_kstr_run_files::edit_control_file(
        dir.path() / "mno_mic.pcr",
        {{"   0.100000  -0.100000   0.100000   0.000000   0.000000   0.000000",
          f(c.U) + f(0.0) + f(0.0) + f(c.X) + f(c.Y) + f(c.IG)}},
        lacking))
        << lacking;
    const auto r = lkrn_test::run_process(KSTR_PATH, {"mno_mic"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    const auto py = lkrn_test::run_fixture_script("mic_isotropic_check.py",
                                                  {"mno_mic1.mic", "2.0", std::to_string(c.U),
                                                   std::to_string(c.X), std::to_string(c.IG),
                                                   std::to_string(c.Y)},
                                                  dir.path());
    EXPECT_EQ(py.status, 0) << py.out;
}

INSTANTIATE_TEST_SUITE_P(Phases, KstrMicrostructure, testing::ValuesIn(Ms_Cases),
                         [](const auto &info) { return info.param.name; });

} // namespace
