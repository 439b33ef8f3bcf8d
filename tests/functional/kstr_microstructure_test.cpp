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

// The strain file of a time-of-flight phase (NAC with CaF2 on POWGEN, its resolution file
// and the strain direction files asked for): its Gaussian Sig-1 and Lorentzian Gam-1
// strain terms are time widths per angstrom of d, which over DIFC give the relative
// breadth of d and the maximum strain of the Stokes-Wilson relation
// (scripts/fixtures/tof_strain_check.py).
TEST(KstrMicrostructureTof, StrainFileIsTheRelativeBreadthOfD) {
    lkrn_test::Scratch_Dir dir;
    if (!lkrn_test::references_installed("math", dir.path()))
        GTEST_SKIP() << "the reference Python is not installed";
    const fs::path data = fs::path(LATKERN_TEST_DATA);
    fs::copy_file(data / "engine" / "nac_tof.pcr", dir.path() / "nac_tof.pcr");
    fs::copy_file(data / "data_files" / "PG3_22048.xye", dir.path() / "PG3_22048.xye");
    // The instrument of POWGEN_1066.instprm; the phase keeps strain terms of its own.
    lkrn_test::write_file(dir.path() / "nac_tof.irf",
                          "POWGEN 1.066 A frame\nTWOTH 90.0\nSIGMA 281.385 -167.422 56.032\n"
                          "GAMMA 0.0 5.0 0.0\nALFBE 0.0 0.111602 0.132505 0.002727\n");
    std::string lacking;
    ASSERT_TRUE(lkrn_kstr_run_files::edit_control_file(
        dir.path() / "nac_tof.pcr",
        {{"   0   0   0   0   0   0   1   0   0   0  !-> Patt#: 1",
          "   0   0   0   0   1   0   1   0   0   0  !-> Patt#: 1"},
         {"PG3_22048.xye\n!\n",
          "PG3_22048.xye\n!  Resolution file for Pattern#   1\nnac_tof.irf\n"},
         {"   6   0   0   0   0   0   0       1944.6000   0   0",
          "   6   0   0   0   0   0   0       1944.6000   0   1\n!Jvi Jdi Hel Sol Mom Ter  "
          "N_Domains\n   5   0   0   0   0   0   0"},
         {"    294.864   -167.422     56.032", "      0.000      4.000      0.000"},
         {"     0.000     8.385     0.000     0.000     0.000",
          "     0.000     3.000     0.000     0.000     0.000"}},
        lacking))
        << lacking;
    const auto r = lkrn_test::run_process(KSTR_PATH, {"nac_tof"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    const auto py = lkrn_test::run_fixture_script(
        "tof_strain_check.py", {"nac_tof_strain_1.str", "nac_tof.pcr", "1"}, dir.path());
    EXPECT_EQ(py.status, 0) << py.out;
}

} // namespace
