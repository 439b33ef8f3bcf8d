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

const fs::path Restraint_Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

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
    lkrn_kstr_run_files::copy_into(dir, {Restraint_Examples / example});
    std::string lacking;
    EXPECT_TRUE(lkrn_kstr_run_files::edit_control_file(dir / (example + ".pcr"), edits, lacking))
        << lacking;
    const auto run = run_process(KSTR_PATH, {example}, dir);
    EXPECT_EQ(run.status, 0) << run.out;
    return run.out;
}

} // namespace

// Two temperature factors restrained to a ratio, c1 Biso(1) + c2 Biso(2) = 0, with a sigma
// of 1E-5 or 1E-7: the restraint's weight (1E10, 1E14) dwarfed the data's curvature on the
// diagonal, the pair was named "linearly dependent" every cycle, no cycle could converge,
// and at 1E-7 one member was held at its start while the restraint pinned the other to it
// (both Biso of PbSO4 came back as the 0.78957 they started from, with a sigma of 0, and the
// refined 1.837 was lost). Coefficients of 0.1 and -0.3, which single precision does not
// hold, broke the rank one of the restraint's block by more than the data put there: at 1E-7
// the run stopped short (Pb 2.104 for 1.890). Made one parameter by a shared codeword (with
// a multiplier of 3 for Biso(Pb) = 3 Biso(S), from a start that keeps that ratio), the two
// refine to the values the restrained run must give: X-ray PbSO4 and time-of-flight LaB6.
TEST(KstrStiffRestraints, TwoParametersRestrainedToARatioEndAsTheOneTheyShareByCodeword) {
    struct Case {
        const char *example, *first, *second, *terms;
        Edits refine;     // what puts both Biso among the refined parameters, at their start
        Edits constraint; // one made the other's parameter instead
    };
    const Edits pbso4x_shared{{"   311.00   311.00", "   101.00   101.00"},
                              {"      31    !Number", "      30    !Number"}};
    const std::vector<Case> cases{
        {"pbso4x",
         "Pb",
         "S",
         "  1.0  10  -1.0  13",
         {},
         {{"  81.00     0.00    91.00   101.00     0.00",
           "  81.00     0.00    91.00   131.00     0.00"},
          pbso4x_shared[0],
          pbso4x_shared[1]}},
        {"pbso4x",
         "Pb",
         "S",
         "  0.1  10  -0.3  13",
         {{"Pb     Pb       0.18820  0.25000  0.16700  0.78957",
           "Pb     Pb       0.18820  0.25000  0.16700  2.36871"}},
         {{"  81.00     0.00    91.00   101.00     0.00",
           "  81.00     0.00    91.00   133.00     0.00"},
          pbso4x_shared[0],
          pbso4x_shared[1]}},
        {"lab6tof",
         "La",
         "B ",
         "  1.0  11  -1.0  12",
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
    int k = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.example) + c.terms);
        const std::string code = c.example, run = code + "_" + std::to_string(++k);
        Edits shared = c.refine;
        shared.insert(shared.end(), c.constraint.begin(), c.constraint.end());
        run_edited(dir.path() / (run + "_shared"), code, shared);
        const fs::path one = dir.path() / (run + "_shared") / (code + ".pcr");
        const double first = written_biso(one, c.first), second = written_biso(one, c.second);
        for (const char *sigma : {"1E-5", "1E-7"}) {
            SCOPED_TRACE(sigma);
            Edits restrained = c.refine;
            restrained.push_back({"!Mat Pcr NLI Rpa Sym Sho\n   0   1   0",
                                  "!Mat Pcr NLI Rpa Sym Sho\n   0   1   1"});
            restrained.push_back(
                {"!  2Th1/TOF1", "!  Set of  1 linear restraints:\nBiso       2  0.0  " +
                                     std::string(sigma) + "\n" + c.terms + "\n!  2Th1/TOF1"});
            const fs::path two = dir.path() / (run + "_" + sigma);
            const std::string out = run_edited(two, code, restrained);
            const std::size_t named = out.find("Linearly dependent");
            EXPECT_EQ(named, std::string::npos) << out.substr(named, out.find('\n', named) - named);
            EXPECT_NE(out.find("Convergence reached"), std::string::npos);
            EXPECT_NEAR(written_biso(two / (code + ".pcr"), c.first), first, 1e-4);
            EXPECT_NEAR(written_biso(two / (code + ".pcr"), c.second), second, 1e-4);
        }
    }
}

// A distance restrained at a sigma of 1E-5 or 1E-7, between atoms of which two or three
// coordinates are refined: its weight (up to 3E14) times the derivatives, rounded in single
// precision term by term, left each atom's block of the matrix short of the rank one it has,
// by more than the data put there. X-ray PbSO4 (S-O1) named fifteen parameters "linearly
// dependent" every cycle and never converged; neutron PbSO4 (S-O3) diverged at cycle 14. The
// distance, by hand from the written cell and positions (Pnma, orthogonal axes), must be the
// one restrained.
TEST(KstrStiffRestraints, AStiffDistanceRestraintIsMetAndTheRunConverges) {
    struct Case {
        const char *example, *first, *second;
    };
    const std::vector<Case> cases{{"pbso4x", "S", "O1"}, {"pbso4n", "S", "O3"}};
    lkrn_test::Scratch_Dir dir;
    for (const auto &c : cases)
        for (const char *sigma : {"1E-5", "1E-7"}) {
            SCOPED_TRACE(std::string(c.example) + " " + sigma);
            const Edits edits{
                {"!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n   5   0   0",
                 "!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n   5   1   0"},
                {"!  2Th1/TOF1", "! Soft distance constraints:\n" + std::string(c.first) + "    " +
                                     c.second + "     1  0.0 0.0 0.0  1.4700  " + sigma +
                                     "\n!  2Th1/TOF1"}};
            const fs::path folder = dir.path() / (std::string(c.example) + "_" + sigma);
            const std::string out = run_edited(folder, c.example, edits);
            const std::size_t named = out.find("Linearly dependent");
            EXPECT_EQ(named, std::string::npos) << out.substr(named, out.find('\n', named) - named);
            EXPECT_NE(out.find("Convergence reached"), std::string::npos);
            const auto lines = lines_of(read_file(folder / (std::string(c.example) + ".pcr")));
            std::vector<double> cell, x1, x2;
            for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
                std::istringstream s(lines[i]);
                std::string name, type;
                double x = 0, y = 0, z = 0;
                if (lines[i].find("#Cell Info") != std::string::npos) {
                    std::istringstream n(lines[i + 1]);
                    cell.resize(3);
                    n >> cell[0] >> cell[1] >> cell[2];
                } else if (s >> name >> type >> x >> y >> z &&
                           (name == c.first || name == c.second)) {
                    // The atom lines come before the restraint's, which names both.
                    auto &at = name == c.first ? x1 : x2;
                    if (at.empty())
                        at = {x, y, z};
                }
            }
            ASSERT_EQ(cell.size(), 3u);
            ASSERT_EQ(x1.size(), 3u);
            ASSERT_EQ(x2.size(), 3u);
            double d2 = 0;
            for (std::size_t k = 0; k < 3; ++k)
                d2 += std::pow((x1[k] - x2[k]) * cell[k], 2);
            // Positions written to five decimals move the distance by up to 1e-4 A.
            EXPECT_NEAR(std::sqrt(d2), 1.47, 2e-4);
        }
}
