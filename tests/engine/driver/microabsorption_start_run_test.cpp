// kstr run as a process on the shipped constant-wavelength examples with the surface
// roughness (microabsorption) terms Cp and Tau turned on and refined from starts a user may
// type. The guard that takes back a shift sending one of them below 0 leaves the others
// moved as the solution asked: such a run may diverge, and when it does it names a
// parameter that moved, from and to, stops with status 1 and leaves the control file as it
// was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

const fs::path Microabs_Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

struct Microabs_Run {
    lkrn_test::Process_Result r;
    std::string pcr_before, pcr_after;
};

// The example copied to dir (refined once first when converged_first), with MORE = 1 and
// the microabsorption line P0 (fixed), Cp, Tau refined as parameters 32 and 33 of 33, then
// run.
Microabs_Run microabs_run(const lkrn_test::Scratch_Dir &dir, const std::string &example,
                          bool converged_first, const char *cp, const char *tau) {
    for (const auto &f : fs::directory_iterator(Microabs_Examples / example))
        fs::copy_file(f.path(), dir.path() / f.path().filename(),
                      fs::copy_options::overwrite_existing);
    if (converged_first) {
        EXPECT_EQ(lkrn_test::run_process(KSTR_PATH, {example}, dir.path()).status, 0);
    }
    const fs::path pcr = dir.path() / (example + ".pcr");
    std::string text = lkrn_test::read_file(pcr);
    const std::string line = std::string("  0.0000    0.00") + cp + "  321.00" + tau + "  331.00";
    const std::string edited =
        std::regex_replace(text, std::regex("(MORE ->Patt# 1\n[^\n]*)   0\n"),
                           "$1   1\n!\n! Microabsorption coefficients for Pattern#  1\n"
                           "!   P0    Cod_P0    Cp   Cod_Cp     Tau  Cod_Tau\n" +
                               line + "\n",
                           std::regex_constants::format_first_only);
    EXPECT_NE(edited, text);
    text = std::regex_replace(edited, std::regex("      31    !Number of refined parameters"),
                              "      33    !Number of refined parameters");
    std::ofstream(pcr) << text;
    Microabs_Run run;
    run.pcr_before = text;
    run.r = lkrn_test::run_process(KSTR_PATH, {example}, dir.path());
    run.pcr_after = lkrn_test::read_file(pcr);
    return run;
}

} // namespace

// A divergence that follows a cycle where the guard took back the largest shift (of Cp,
// against its sigma) named Cp as having moved from a value to the same value, or, from the
// start of the model, a width whose shift a guard had put back: the name goes to the
// parameter whose value changed most against its sigma once the guards had acted. From the
// refined model the strong rise of cycle 11 is now halved back, and the run ends later on
// the singular matrix that the guards' values leave, naming them.
TEST(Microabsorption_Start_Run, ADivergenceNamesAParameterThatMoved) {
    struct Case {
        const char *name;
        bool converged_first;
        const char *cp, *tau;
        const char *ends; // nullptr: a divergence naming the mover
    };
    const std::vector<Case> cases = {
        {"X-ray, from the refined model, Cp 0.3 Tau 0.3", true, "  0.3000", "  0.3000",
         " => The matrix is singular with values put by a guard in place of the fit's"},
        {"X-ray, from the starting model, Cp 50", false, " 50.0000", "  0.1000", nullptr},
    };
    const std::regex said(" => The refinement diverged at cycle +[0-9]+: (\\S+) moved from "
                          "(\\S+) to (\\S+)\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        const Microabs_Run run = microabs_run(dir, "pbso4x", c.converged_first, c.cp, c.tau);
        EXPECT_EQ(run.r.status, 1) << run.r.out;
        if (c.ends != nullptr) {
            EXPECT_NE(run.r.out.find(c.ends), std::string::npos) << run.r.out;
        } else {
            std::smatch m;
            ASSERT_TRUE(std::regex_search(run.r.out, m, said)) << run.r.out;
            EXPECT_NE(m[2].str(), m[3].str()) << m[0].str();
        }
        // The singular matrix's line says it of itself.
        EXPECT_NE(run.r.out.find(c.ends != nullptr ? "the control file is left as it was"
                                                   : " => The control file is left as it was"),
                  std::string::npos);
        EXPECT_EQ(run.pcr_after, run.pcr_before);
        for (const char *bad : {"NaN", "nan", "Infinity"})
            EXPECT_EQ(run.r.out.find(bad), std::string::npos) << bad;
    }
}

// Microabsorption acts on X-ray intensities only: on neutron data Cp has no derivative, and
// the run stops at once on the singular matrix naming it, the file as it was.
TEST(Microabsorption_Start_Run, OnNeutronDataTheTermsStopTheRunNamed) {
    lkrn_test::Scratch_Dir dir;
    const Microabs_Run run = microabs_run(dir, "pbso4n", false, "  0.1000", "  0.1000");
    EXPECT_EQ(run.r.status, 1) << run.r.out;
    EXPECT_NE(run.r.out.find("==> Singular matrix!!, problem with Cp_mabs_pat1 no.:      32"),
              std::string::npos)
        << run.r.out;
    EXPECT_EQ(run.pcr_after, run.pcr_before);
}
