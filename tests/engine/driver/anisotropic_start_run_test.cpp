// An anisotropic refinement started from zero betas: the shipped PbSO4 X-ray
// example with Pb made anisotropic (N_t 2, every beta 0, Biso 0), its four free
// betas refined (beta12 and beta23 are zero on the mirror at y = 1/4). Each
// beta has its derivative from the first cycle on: the run ends normally with
// every free beta positive, where zero derivatives stopped it on a singular
// matrix.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/work_arrays.h"
#include "tests/engine/support/run_in_process.h"
#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

const fs::path Start_Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

// Replaces the one occurrence of from in text; false when it is not there.
bool start_replace_once(std::string &text, const std::string &from, const std::string &to) {
    const auto at = text.find(from);
    if (at == std::string::npos)
        return false;
    text.replace(at, from.size(), to);
    return true;
}

// The six betas of atom label in a written-back control file: the line after
// the atom's code line.
std::vector<float> betas_of(const fs::path &pcr, const std::string &label) {
    const std::vector<std::string> lines = lkrn_test::lines_of(pcr);
    for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
        if (lines[i].compare(0, label.size() + 1, label + " ") != 0)
            continue;
        std::istringstream s(lines[i + 2]);
        std::vector<float> v;
        for (float x; s >> x;)
            v.push_back(x);
        return v;
    }
    return {};
}

} // namespace

TEST(Anisotropic_Start_Run, ZeroBetasRefine) {
    lkrn_test::Scratch_Dir dir;
    fs::copy_file(Start_Examples / "pbso4x" / "PBSO4.XRA", dir.path() / "PBSO4.XRA");
    std::string pcr;
    {
        std::ifstream in(Start_Examples / "pbso4x" / "pbso4x.pcr");
        std::stringstream s;
        s << in.rdbuf();
        pcr = s.str();
    }
    // Pb's Biso code (parameter 10) goes to beta11; beta22, beta33 and beta13
    // are parameters 32 to 34.
    ASSERT_TRUE(start_replace_once(
        pcr,
        "Pb     Pb       0.18820  0.25000  0.16700  0.78957   0.50000   0   0   0    0\n"
        "                  81.00     0.00    91.00   101.00     0.00\n",
        "Pb     Pb       0.18820  0.25000  0.16700  0.00000   0.50000   0   0   2    0\n"
        "                  81.00     0.00    91.00     0.00     0.00\n"
        "     0.00000  0.00000  0.00000  0.00000  0.00000   0.00000\n"
        "      101.00   321.00   331.00     0.00   341.00      0.00\n"));
    ASSERT_TRUE(start_replace_once(pcr, "      31    !Number of refined parameters",
                                   "      34    !Number of refined parameters"));
    std::ofstream(dir.path() / "pbso4x.pcr") << pcr;

    ASSERT_EQ(lkrn_test::run_refinement("pbso4x"), 0);
    for (const std::string &line : lkrn_test::lines_of(fs::path("pbso4x.out")))
        EXPECT_EQ(line.find("Singular matrix"), std::string::npos) << line;
    const std::vector<float> b = betas_of("pbso4x.pcr", "Pb");
    ASSERT_EQ(b.size(), 6u);
    for (std::size_t k : {0u, 1u, 2u})
        EXPECT_GT(b[k], 1.0e-3f) << "beta" << k + 1 << k + 1;
    EXPECT_NE(b[4], 0.0f);
    EXPECT_EQ(b[3], 0.0f);
    EXPECT_EQ(b[5], 0.0f);
    EXPECT_GT(lkrn_test::final_rwp("pbso4x.out"), 0.0f);
    lkrn_work_arrays::Deallocate_Work_Arrays();
}
