// kstr run as a process on the shipped examples with a multi-axial preferred orientation
// (Nor 2, and Nor 3 on constant wavelength): a count of cone steps that gives no mean, or an
// axis 0 0 0, stops the read; a count of no axis (what the editor writes before any axis is
// given) is no preferred orientation with the phase, the fault and the line, and the
// control file stays as it was; any other direction, a lattice vector or not, refines to
// finite values that the next run reads back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

const fs::path Axes_Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

struct Axes_Example {
    const char *name;
    std::string job, job_nor; // the job line's start, and the same with the wanted Nor
    std::string pref_codes;   // the code line of the orientation line, after which the axes go
};

// Nor is the sixth field of the job line: "Job Npr Nba Nex Nsc Nor".
Axes_Example axes_example(const char *name, int nor) {
    const std::string n = std::to_string(nor);
    if (std::string(name) == "lab6tof")
        return {name, "  -1   9  -5   2   0   0", "  -1   9  -5   2   0   " + n,
                "        0.00        0.00        0.00        0.00        0.00        0.00\n"
                "!Additional shape parameters"};
    if (std::string(name) == "pbso4x")
        return {name, "   0   7  -5   1   0   0", "   0   7  -5   1   0   " + n,
                "     0.00     0.00     0.00     0.00     0.00     0.00   311.00   311.00\n"
                "!  2Th1/TOF1"};
    if (std::string(name) == "lamno3n")
        return {name, "   1   7  -5   2   0   0", "   1   7  -5   2   0   " + n,
                "     0.00     0.00   291.00   301.00     0.00     0.00     0.00     0.00\n"
                "!  2Th1/TOF1"};
    return {name, "   1   7  -5   1   0   0", "   1   7  -5   1   0   " + n,
            "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
            "!  2Th1/TOF1"};
}

struct Axes_Run {
    int status = -1;
    std::string out, pcr_before, pcr_after, listing;
    int first_axes_line = 0; // 1-based line of the naxes line in the control file
};

// The example with Nor set and the axes lines (the naxes line first) after its orientation
// codes.
Axes_Run axes_run(const lkrn_test::Scratch_Dir &dir, const Axes_Example &ex,
                  const std::string &axes) {
    for (const auto &f : fs::directory_iterator(Axes_Examples / ex.name))
        fs::copy_file(f.path(), dir.path() / f.path().filename(),
                      fs::copy_options::overwrite_existing);
    const fs::path pcr = dir.path() / (std::string(ex.name) + ".pcr");
    std::string text = lkrn_test::read_file(pcr);
    Axes_Run run;
    const std::size_t job = text.find(ex.job);
    const std::size_t codes = text.find(ex.pref_codes);
    EXPECT_NE(job, std::string::npos) << ex.name;
    EXPECT_NE(codes, std::string::npos) << ex.name;
    if (job == std::string::npos || codes == std::string::npos)
        return run;
    text.replace(job, ex.job.size(), ex.job_nor);
    const std::size_t at = text.find('\n', text.find(ex.pref_codes)) + 1;
    text.insert(at, axes);
    run.first_axes_line =
        1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
    std::ofstream(pcr) << text;
    run.pcr_before = text;
    const lkrn_test::Process_Result r = lkrn_test::run_process(KSTR_PATH, {ex.name}, dir.path());
    run.status = r.status;
    run.out = r.out;
    run.pcr_after = lkrn_test::read_file(pcr);
    const fs::path out = dir.path() / (std::string(ex.name) + ".out");
    if (fs::exists(out))
        run.listing = lkrn_test::read_file(out);
    return run;
}

std::string axes_line_pointer(int line) {
    std::string n = std::to_string(line);
    return " => Please check your input file at line: " + std::string(6 - n.size(), ' ') + n + " !";
}

void axes_expect_finite(const Axes_Run &run) {
    for (const std::string *t : {&run.out, &run.listing, &run.pcr_after})
        for (const char *bad : {"NaN", "nan", "Infinity"})
            EXPECT_EQ(t->find(bad), std::string::npos) << bad;
}

} // namespace

// Before, such a run ended with status 0: an axis 0 0 0 wrote NaN through the listing, and
// negative cone steps ran as no cones.
TEST(Orientation_Axes_Run, ACountOfStepsOrAxisWithoutMeanStopsAtItsLine) {
    struct Case {
        const char *name, *example;
        int nor;
        std::string axes;
        int bad_line; // the offending line, counted from the naxes line (0)
        std::string said;
    };
    const std::vector<Case> cases = {
        {"neutron, negative cone steps", "pbso4n", 3,
         "     1    -5\n   0.0   0.0   1.0   0.8   0.0   0.0   0.0\n", 0,
         " => Phase#1: N_Int_steps = -5: the cones around the multi-axial preferred orientation "
         "directions need steps of 0 or more"},
        {"X-ray, the second of two axes 0 0 0", "pbso4x", 2,
         "     2     0\n   1.0   0.0   0.0   0.8   0.0   0.4   0.0\n"
         "   0.0   0.0   0.0   1.2   0.0   0.0   0.0\n",
         2,
         " => Phase#1: preferred orientation direction 2 is 0 0 0 to two decimals: it points "
         "nowhere"},
        {"neutron LaMnO3, cones about 0 0 0", "lamno3n", 3,
         "     1    10\n   0.0   0.0   0.0   0.8   0.0   0.0   0.0\n", 1,
         " => Phase#1: preferred orientation direction 1 is 0 0 0 to two decimals: it points "
         "nowhere"},
        {"time of flight, what the file writes as 0 0 0", "lab6tof", 2,
         "     1     0\n  0.004  0.005 -0.004   0.8   0.0   0.0   0.0\n", 1,
         " => Phase#1: preferred orientation direction 1 is 0 0 0 to two decimals: it points "
         "nowhere"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        const Axes_Run run = axes_run(dir, axes_example(c.example, c.nor), c.axes);
        EXPECT_EQ(run.status, 1) << run.out;
        const std::size_t said = run.out.find(c.said);
        EXPECT_NE(said, std::string::npos) << run.out;
        EXPECT_NE(run.out.find(axes_line_pointer(run.first_axes_line + c.bad_line)),
                  std::string::npos)
            << run.out;
        EXPECT_EQ(run.pcr_after, run.pcr_before);
        axes_expect_finite(run);
    }
}

// Directions that are not lattice vectors, or that symmetry makes equal, point somewhere: the
// run ends with status 0, finite everywhere, and the control file it writes runs again.
TEST(Orientation_Axes_Run, EveryDirectionRefinesAndIsReadBack) {
    struct Case {
        const char *name, *example;
        int nor;
        std::string axes;
    };
    const std::vector<Case> cases = {
        {"X-ray, two axes, one not a lattice vector", "pbso4x", 2,
         "     2     0\n   0.5   0.3   0.7   0.9   0.0   0.6   0.0\n"
         "   1.0   0.0   0.0   1.1   0.0   0.0   0.0\n"},
        {"X-ray, the shortest axis the file writes", "pbso4x", 2,
         "     1     0\n  0.00 0.0051  0.00   0.9   0.0   0.0   0.0\n"},
        {"neutron, cones about 0 1 0", "pbso4n", 3,
         "     1    10\n   0.0   1.0   0.0   0.9   0.0   0.0   0.0\n"},
        {"time of flight, 1 0 0 and its equivalent 0 0 1 in the cube", "lab6tof", 2,
         "     2     0\n   1.0   0.0   0.0   0.9   0.0   0.5   0.0\n"
         "   0.0   0.0   1.0   1.1   0.0   0.0   0.0\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        const Axes_Run run = axes_run(dir, axes_example(c.example, c.nor), c.axes);
        EXPECT_EQ(run.status, 0) << run.out;
        axes_expect_finite(run);
        const lkrn_test::Process_Result again =
            lkrn_test::run_process(KSTR_PATH, {c.example}, dir.path());
        EXPECT_EQ(again.status, 0) << again.out;
    }
}

// A count of no axis, as the editor writes it before the user gives one, is read and means
// no preferred orientation. Before, the model took axis 1's unread slots: every reflection
// got a correction of 0 and the listing NaN.
TEST(Orientation_Axes_Run, NoAxisIsNoPreferredOrientation) {
    auto r_factors = [](const std::string &listing) {
        const std::size_t at = listing.rfind("ALL NON-EXCLUDED POINTS");
        return at == std::string::npos ? std::string()
                                       : listing.substr(at, listing.find("\n\n", at) - at);
    };
    for (const auto &[example, count] :
         {std::pair{"pbso4x", "     0     0\n"}, std::pair{"pbso4n", "     0     0\n"},
          std::pair{"lab6tof", "    -1     0\n"}}) {
        SCOPED_TRACE(example);
        lkrn_test::Scratch_Dir plain_dir, dir;
        const Axes_Example plain = axes_example(example, 0);
        const Axes_Run without = axes_run(plain_dir, plain, "");
        const Axes_Run run = axes_run(dir, axes_example(example, 2), count);
        EXPECT_EQ(run.status, 0) << run.out;
        axes_expect_finite(run);
        ASSERT_FALSE(r_factors(without.listing).empty());
        EXPECT_EQ(r_factors(run.listing), r_factors(without.listing));
        const lkrn_test::Process_Result again =
            lkrn_test::run_process(KSTR_PATH, {example}, dir.path());
        EXPECT_EQ(again.status, 0) << again.out;
    }
}
