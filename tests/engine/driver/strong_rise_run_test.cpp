// kstr from seeded poor starts (scripts/fixtures/perturbed_starts.py) of single-crystal,
// X-ray and time-of-flight data: a step that throws Chi2 more than 5000 times above the
// first cycle's is halved back as any rise is, and the refinement reaches the fit of the
// shipped start; the run ends as a strong divergence only when the halvings leave it there,
// or when widths held below 0 (a term fixed there) leave a rise no smaller step mends.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace strong_rise {

namespace {

const fs::path Data = fs::path(LATKERN_TEST_DATA);
const fs::path Examples = Data / ".." / ".." / "examples";

// The Chi2 of the last block of the listing with all non-excluded points of pattern 1, or
// the intensities' Chi2 of a single-crystal run's summary.
float final_chi2(const fs::path &file, const std::string &block, const std::string &head) {
    float chi2 = -1.0f;
    bool in_block = block.empty();
    for (const std::string &line : lkrn_test::lines_of(file)) {
        if (!block.empty() && line.find(block) != std::string::npos)
            in_block = true;
        const std::size_t at = line.find(head);
        if (!in_block || at == std::string::npos)
            continue;
        std::istringstream s(line.substr(at + head.size()));
        s >> chi2;
        in_block = block.empty();
    }
    return chi2;
}

// The number of cycles of a control file set to n.
std::string with_cycles(std::string pcr, int n) {
    const std::size_t head = pcr.find("!NCY");
    const std::size_t at = pcr.find_first_not_of(' ', pcr.find('\n', head) + 1);
    const std::size_t end = pcr.find_first_not_of("0123456789", at);
    pcr.replace(at, end - at, std::to_string(n));
    return pcr;
}

} // namespace

// Each start's first or a later step raised Chi2 more than 5000 times (B of Cl from 1.9 to
// -3.7 in the NaCl intensities): the run stopped there with "Unrecoverable divergence!!",
// leaving the control file as it was. The Chi2 reached is that of the shipped start of the
// same data.
TEST(Strong_Rise_Run, AStepThatThrowsChi2FarUpIsHalvedBackAndTheFitReached) {
    struct Case {
        const char *kind, *start;
        std::vector<fs::path> data;
        float chi2;
    };
    const std::string all_points = "RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS";
    const Case cases[] = {
        {"single crystal", "nacl_start_2.pcr", {Data / "single_crystal" / "NaCl.int"}, 1.46f},
        {"X-ray doublet", "pbso4x_start_2.pcr", {Examples / "pbso4x" / "PBSO4.XRA"}, 3.04f},
        {"TOF", "nac_tof_start_2.pcr", {Data / "data_files" / "PG3_22048.xye"}, 9.49f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        lkrn_test::Scratch_Dir dir;
        for (const fs::path &f : c.data)
            fs::copy_file(f, dir.path() / f.filename());
        lkrn_test::write_file(dir.path() / "r.pcr",
                              with_cycles(lkrn_test::read_file(Data / "engine" / c.start), 60));
        const auto r = lkrn_test::run_process(KSTR_PATH, {"r"}, dir.path());
        EXPECT_EQ(r.out.find("Strong DIVERGENCE"), std::string::npos);
        if (r.status != 0) {
            ADD_FAILURE() << "status " << r.status << "\n" << r.out.substr(r.out.size() - 600);
            continue;
        }
        EXPECT_NE(r.out.find(" => Chi2 rose at cycle"), std::string::npos);
        EXPECT_NE(r.out.find("Convergence reached at this CYCLE"), std::string::npos);
        const float chi2 = std::string(c.kind) == "single crystal"
                               ? final_chi2(dir.path() / "r.sum", "", " =>    Chi2(Intens): ")
                               : final_chi2(dir.path() / "r.out", all_points, " Chi2: ");
        EXPECT_NEAR(chi2, c.chi2, 0.005f * c.chi2);
    }
}

} // namespace strong_rise
