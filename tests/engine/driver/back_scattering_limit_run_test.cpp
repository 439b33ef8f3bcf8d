// kstr from seeded poor starts (scripts/fixtures/perturbed_starts.py) of the neutron PbSO4
// and the magnetic LaMnO3 examples: a reflection generated below 2theta 179 that the shifts
// carry beyond it, where the width and the Lorentz factor grow without bound, takes no part in
// the cycles while it stays there; the agreement a run reports for its model is the one a
// calculation of the model it writes back gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace back_scattering_limit {

namespace {

const fs::path Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";
const fs::path Engine_Data = fs::path(LATKERN_TEST_DATA) / "engine";

struct Agreement {
    float chi2 = -1.0f;    // conventional, all points
    int bragg_points = -1; // N-P+C of the points with Bragg contributions
};

// The last blocks of a listing: all points, then the points with Bragg contributions.
Agreement final_agreement(const fs::path &out) {
    Agreement a;
    const std::string chi2_head = " => Conventional Rietveld Rp,Rwp,Re and Chi2:";
    const std::string n_head = " => N-P+C:";
    bool bragg = false;
    for (const std::string &line : lkrn_test::lines_of(out)) {
        if (line.find("RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS") != std::string::npos)
            bragg = false;
        else if (line.find("RELIABILITY FACTORS FOR POINTS WITH BRAGG CONTRIBUTIONS") !=
                 std::string::npos)
            bragg = true;
        else if (!bragg && line.compare(0, chi2_head.size(), chi2_head) == 0) {
            std::istringstream s(line.substr(chi2_head.size()));
            float rp, rwp, re;
            s >> rp >> rwp >> re >> a.chi2;
        } else if (bragg && line.compare(0, n_head.size(), n_head) == 0) {
            std::istringstream s(line.substr(n_head.size()));
            s >> a.bragg_points;
        }
    }
    return a;
}

void replace_once(std::string &text, const std::string &from, const std::string &to) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

} // namespace

// Both starts keep, from their wider first widths, reflections up to 179 degrees; the shifts
// carry one of them to 179.86 (FWHM 367 degrees with the refined U) in the magnetic one. Its
// last values stayed in every point: the run ended at Chi2 27.78 and said the model of cycle
// 24 was kept, which a calculation of the model written back gives 22.64; the neutron run
// reported 5.024 for 5.027, and both counted every point as one with Bragg contributions
// (2969 for 2931, 2887 for 2827). The windows of the last cycle follow the widths of the
// cycle before: the counts may differ by a point or two at their edges.
TEST(Back_Scattering_Limit_Run, ARunReportsTheAgreementOfTheModelItWritesBack) {
    struct Case {
        const char *start, *example, *data;
    };
    for (const Case &c : {Case{"pbso4n_start_5.pcr", "pbso4n", "PBSO4.CWN"},
                          Case{"lamno3n_start_13.pcr", "lamno3n", "LaMnO3_50k.gsas"}}) {
        SCOPED_TRACE(c.start);
        lkrn_test::Scratch_Dir dir;
        fs::copy_file(Examples / c.example / c.data, dir.path() / c.data);
        fs::copy_file(Engine_Data / c.start, dir.path() / "r.pcr");
        const auto run = lkrn_test::run_process(KSTR_PATH, {"r"}, dir.path());
        ASSERT_EQ(run.status, 0) << run.out;
        const Agreement reported = final_agreement(dir.path() / "r.out");

        std::string pcr = lkrn_test::read_file(dir.path() / "r.pcr");
        replace_once(pcr, "\n 30  0.10", "\n  0  0.10");
        lkrn_test::write_file(dir.path() / "r.pcr", pcr);
        const auto calc = lkrn_test::run_process(KSTR_PATH, {"r"}, dir.path());
        ASSERT_EQ(calc.status, 0) << calc.out;
        const Agreement computed = final_agreement(dir.path() / "r.out");

        ASSERT_GT(computed.chi2, 0.0f);
        EXPECT_NEAR(reported.chi2, computed.chi2, 0.003f * computed.chi2);
        EXPECT_NEAR(reported.bragg_points, computed.bragg_points, 2);
    }
}

} // namespace back_scattering_limit
