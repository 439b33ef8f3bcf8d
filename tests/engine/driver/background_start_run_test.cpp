// kstr run as a process on the shipped examples with the refined background started far
// off, above every count or below 0 over the whole range, in each data kind: the linear
// background comes back in a few cycles and the run reaches the fit of the shipped start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

const fs::path Background_Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

std::string background_text_of(const fs::path &file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The final Rwp of the example run from its control file with from replaced by to.
float background_run_rwp(const char *example, const std::string &from, const std::string &to,
                         std::string &console) {
    lkrn_test::Scratch_Dir dir;
    for (const auto &e : fs::directory_iterator(Background_Examples / example))
        fs::copy_file(e.path(), dir.path() / e.path().filename());
    const fs::path pcr = dir.path() / (std::string(example) + ".pcr");
    std::string text = background_text_of(pcr);
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    std::ofstream(pcr) << text;
    const lkrn_test::Process_Result r = lkrn_test::run_process(KSTR_PATH, {example}, dir.path());
    console = r.out;
    EXPECT_EQ(r.status, 0) << r.out;
    return lkrn_test::final_rwp(dir.path() / (std::string(example) + ".out"));
}

} // namespace

// The first Chebyshev coefficient, refined, started a hundred times too high or below 0:
// set to 0 wherever it left the data's range, the background used to stop following its
// coefficients, which then never came back (twenty cycles, no convergence, the far-off
// value written back).
TEST(Background_Start_Run, FarOffRefinedBackgroundComesBack) {
    const struct {
        const char *example, *shipped, *high, *low;
    } cases[] = {
        {"lab6tof", "      40.000       0.000", "    4000.000       0.000",
         "    -400.000       0.000"},
        {"pbso4n", "     200.000       0.000", "   20000.000       0.000",
         "   -2000.000       0.000"},
        {"pbso4x", "     150.000       0.000", "   15000.000       0.000",
         "    -150.000       0.000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.example);
        std::string console;
        const float fit = background_run_rwp(c.example, c.shipped, c.shipped, console);
        for (const char *start : {c.high, c.low}) {
            SCOPED_TRACE(start);
            const float rwp = background_run_rwp(c.example, c.shipped, start, console);
            EXPECT_NE(console.find("Convergence reached at this CYCLE"), std::string::npos);
            EXPECT_NEAR(rwp, fit, 0.05f);
        }
    }
}
