// kstr on linear restraints stiff enough to tie two parameters together: the refinement
// must end where the same parameters, made one by their codewords, end.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/kstr_run_files.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;
using lkrn_test::lines_of;
using lkrn_test::read_file;
using lkrn_test::run_process;

namespace {

const fs::path Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

using Edits = std::vector<std::pair<std::string, std::string>>;

// The Biso of the atom line that starts with label, as written back.
double written_biso(const fs::path &pcr, const std::string &label) {
    for (const std::string &l : lines_of(read_file(pcr)))
        if (l.rfind(label + " ", 0) == 0) {
            std::istringstream s(l);
            std::string name, type;
            double x = 0, y = 0, z = 0, b = NAN;
            s >> name >> type >> x >> y >> z >> b;
            return b;
        }
    ADD_FAILURE() << label << " not in " << pcr;
    return NAN;
}

// The example in its own folder, edited, run; its output.
std::string run_edited(const fs::path &dir, const std::string &example, const Edits &edits) {
    fs::create_directories(dir);
    lkrn_kstr_run_files::copy_into(dir, {Examples / example});
    std::string lacking;
    EXPECT_TRUE(lkrn_kstr_run_files::edit_control_file(dir / (example + ".pcr"), edits, lacking))
        << lacking;
    const auto run = run_process(KSTR_PATH, {example}, dir);
    EXPECT_EQ(run.status, 0) << run.out;
    return run.out;
}

} // namespace

// Two temperature factors restrained equal, Biso(1) - Biso(2) = 0, with a sigma of 1E-5 or
// 1E-7: the restraint's weight (1E10, 1E14) dwarfed the data's curvature on the diagonal,
// the pair was named "linearly dependent" every cycle, no cycle could converge, and at 1E-7
// one member was held at its start while the restraint pinned the other to it (both Biso of
// PbSO4 came back as the 0.78957 they started from, with a sigma of 0, and the refined 1.837
// was lost). Made one parameter by sharing a codeword, the two refine to the value and
// standard deviation the restrained run must give: X-ray PbSO4 and time-of-flight LaB6.
TEST(KstrStiffRestraints, TwoParametersRestrainedEqualEndAsTheOneTheyShareByCodeword) {
    struct Case {
        const char *example, *first, *second;
        int p1, p2;
        Edits refine;     // what puts both Biso among the refined parameters
        Edits constraint; // the second made the first's parameter instead
    };
    const std::vector<Case> cases{
        {"pbso4x",
         "Pb",
         "S",
         10,
         13,
         {},
         {{"  81.00     0.00    91.00   101.00     0.00",
           "  81.00     0.00    91.00   131.00     0.00"},
          {"   311.00   311.00", "   101.00   101.00"},
          {"      31    !Number", "      30    !Number"}}},
        {"lab6tof",
         "La",
         "B ",
         11,
         12,
         {{"      10    !Number", "      12    !Number"},
          {"0.30000   0.02083   0   0   0    0\n                   0.00     0.00     0.00     0.00",
           "0.30000   0.02083   0   0   0    0\n                   0.00     0.00     0.00   "
           "111.00"},
          {"0.30000   0.12500   0   0   0    0\n                   0.00     0.00     0.00     0.00",
           "0.30000   0.12500   0   0   0    0\n                   0.00     0.00     0.00   "
           "121.00"}},
         {{"   121.00     0.00", "   111.00     0.00"},
          {"      12    !Number", "      11    !Number"}}}};
    lkrn_test::Scratch_Dir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.example);
        Edits shared = c.refine;
        shared.insert(shared.end(), c.constraint.begin(), c.constraint.end());
        const fs::path one = dir.path() / (std::string(c.example) + "_shared");
        run_edited(one, c.example, shared);
        const double expected = written_biso(one / (std::string(c.example) + ".pcr"), c.first);
        EXPECT_EQ(written_biso(one / (std::string(c.example) + ".pcr"), c.second), expected);
        for (const char *sigma : {"1E-5", "1E-7"}) {
            SCOPED_TRACE(sigma);
            Edits restrained = c.refine;
            restrained.push_back({"!Mat Pcr NLI Rpa Sym Sho\n   0   1   0",
                                  "!Mat Pcr NLI Rpa Sym Sho\n   0   1   1"});
            restrained.push_back(
                {"!  2Th1/TOF1", "!  Set of  1 linear restraints:\nBiso       2  0.0  " +
                                     std::string(sigma) + "\n  1.0  " +
                                     lkrn_kstr_run_files::fmt("%.0f", c.p1) + "  -1.0  " +
                                     lkrn_kstr_run_files::fmt("%.0f", c.p2) + "\n!  2Th1/TOF1"});
            const fs::path two = dir.path() / (std::string(c.example) + "_" + sigma);
            const std::string out = run_edited(two, c.example, restrained);
            const std::size_t named = out.find("Linearly dependent");
            EXPECT_EQ(named, std::string::npos) << out.substr(named, out.find('\n', named) - named);
            EXPECT_NE(out.find("Convergence reached"), std::string::npos);
            const fs::path pcr = two / (std::string(c.example) + ".pcr");
            EXPECT_NEAR(written_biso(pcr, c.first), expected, 1e-4);
            EXPECT_NEAR(written_biso(pcr, c.second), expected, 1e-4);
        }
    }
}
