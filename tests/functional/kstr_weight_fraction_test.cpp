// The weight fractions kstr gives with their standard deviations: one phase (100 %, no
// deviation), the two cubic phases of the NAC runs (a few per cent of CaF2, time of flight and
// synchrotron), and two ZnO phases whose cells differ by 0.1 %, about half and half, whose
// overlapping peaks make their scales strongly anticorrelated. The deviation propagates the
// covariance of the scales and cells of all phases; the reference takes the inverse matrix
// through the Jacobian of the fractions (scripts/fixtures/weight_fraction_sigma_check.py).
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

const fs::path Wf_Data = fs::path(LATKERN_TEST_DATA);
const fs::path Wf_Examples = Wf_Data / ".." / ".." / "examples";

struct Wf_Case {
    std::string name, code;
    std::vector<fs::path> files;
    bool simulated = false; // the refinement of a pattern its file first simulates
    friend void PrintTo(const Wf_Case &c, std::ostream *os) { *os << c.name; }
};

const Wf_Case Wf_Cases[] = {
    {"OnePhase", "pbso4x", {Wf_Examples / "pbso4x"}},
    {"TofTwoCubicPhases",
     "nac_tof",
     {Wf_Data / "engine" / "nac_tof.pcr", Wf_Data / "data_files" / "PG3_22048.xye"}},
    {"SynchrotronTwoCubicPhases",
     "11BM_NAC_cut",
     {Wf_Data / "data_files" / "11BM_NAC_cut.pcr", Wf_Data / "data_files" / "11BM_NAC_cut.fxye"}},
    {"TwoOverlappingPhases",
     "cells_zno_two",
     {Wf_Data / "engine" / "cells_zno_two.pcr", Wf_Examples / "pbso4x" / "PBSO4.XRA"},
     true},
};

class KstrWeightFraction : public testing::TestWithParam<Wf_Case> {};

TEST_P(KstrWeightFraction, DeviationPropagatesTheCovarianceOfAllPhases) {
    const Wf_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    if (!lkrn_test::references_installed("cctbx, numpy", dir.path()))
        GTEST_SKIP() << "python3-cctbx and python3-numpy are not installed";
    lkrn_kstr_run_files::copy_into(dir.path(), c.files);
    std::string why;
    if (c.simulated)
        ASSERT_TRUE(lkrn_kstr_run_files::simulate_refined_pattern(dir.path(), c.code, why)) << why;
    else
        // The inverse matrix in the listing (Mat 3), the fractions in full in the .seq (Rpa -3).
        ASSERT_TRUE(
            lkrn_kstr_run_files::edit_control_file(dir.path() / (c.code + ".pcr"),
                                                   {{"!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0",
                                                     "!Mat Pcr NLI Rpa Sym Sho\n   3   1   0  -3"}},
                                                   why))
            << why;
    const auto r = lkrn_test::run_process(KSTR_PATH, {c.code}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    const auto py = lkrn_test::run_fixture_script(
        "weight_fraction_sigma_check.py", {c.code + ".out", c.code + ".sum", c.code + ".seq"},
        dir.path());
    EXPECT_EQ(py.status, 0) << py.out;
}

INSTANTIATE_TEST_SUITE_P(Runs, KstrWeightFraction, testing::ValuesIn(Wf_Cases),
                         [](const auto &info) { return info.param.name; });

} // namespace
