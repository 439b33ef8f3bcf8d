// The global searches run by kstr from a control file: PbSO4 from the F^2 of
// its refined neutron structure (tests/data/global_opt/pbso4_search.txt, by
// cctbx) as a one-pattern integrated-intensity file, x and z of Pb and S
// limited to 0..1 (periodic), the oxygen atoms fixed. The annealing (Cry 3)
// must find both atoms and write its log and solution files, also when it
// scores the peak clusters that a profile-matching run of the neutron pattern
// left in its .spr file; the Monte Carlo search (Cry 2) must list its
// solutions in ascending cost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/work_arrays.h"
#include "tests/engine/support/run_in_process.h"
#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/engine/support/search_intensities.h"

namespace fs = std::filesystem;

namespace {

const fs::path Search_Data = fs::path(LATKERN_TEST_DATA) / "global_opt";
const fs::path Search_Example = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "pbso4n";

struct Site {
    double x, z;
};
// Pb and S of pbso4_search.txt.
const Site Truth[2] = {{0.187470, 0.167030}, {0.066000, 0.684300}};

// The reflections of pbso4_search.txt as an integrated-intensity file (F^2,
// sigma 1 %), and the control file with its last lines replaced by tail when
// one is given.
void write_inputs(const std::string &code, const std::string &cry, const std::string &tail) {
    lkrn_test::write_search_intensities(code + ".int");
    std::ifstream pcr(Search_Data / "pbso4_anneal.pcr");
    std::stringstream t;
    t << pcr.rdbuf();
    std::string text = t.str();
    text.replace(text.find("pbso4_anneal.int"), 16, code + ".int");
    text.replace(text.find("   1   0   0   4   3   0   0"), 28, cry);
    if (!tail.empty())
        text.replace(text.find("!  T_ini"), std::string::npos, tail);
    std::ofstream(code + ".pcr") << text;
}

std::string search_text_of(const fs::path &file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The line after the first line that starts with head replaced by line.
void replace_line_after(std::string &text, const std::string &head, const std::string &line) {
    const auto at = text.find(head);
    ASSERT_NE(at, std::string::npos) << head;
    const auto from = text.find('\n', at) + 1;
    text.replace(from, text.find('\n', from) - from, line);
}

// Distance of (x, z) from the truth over the two images of a 4c site at
// y = 1/4: (x, z) and (x + 1/2, 1/2 - z), modulo 1.
double site_distance(double x, double z, const Site &s) {
    auto wrap = [](double d) { return std::fabs(d - std::round(d)); };
    return std::min(std::max(wrap(x - s.x), wrap(z - s.z)),
                    std::max(wrap(x - s.x - 0.5), wrap(z - 0.5 + s.z)));
}

// The costs of the solutions the listing names "Sol#: n <head> cost".
std::vector<double> solution_costs(const std::string &out, const std::string &head) {
    std::vector<double> v;
    for (const std::string &line : lkrn_test::lines_of(fs::path(out))) {
        const auto at = line.find("Sol#:");
        const auto h = line.find(head);
        if (at == std::string::npos || h == std::string::npos)
            continue;
        std::istringstream s(line.substr(h + head.size()));
        double c;
        if (s >> c)
            v.push_back(c);
    }
    return v;
}

} // namespace

TEST(Search_Run, AnnealingFindsLeadAndSulphur) {
    lkrn_test::Scratch_Dir dir;
    write_inputs("anneal", "   1   0   0   4   3   0   0", "");
    ASSERT_EQ(lkrn_test::run_refinement("anneal"), 0);
    EXPECT_TRUE(fs::exists("anneal.anl"));
    EXPECT_TRUE(fs::exists("anneal.so1"));
    EXPECT_EQ(lkrn_test::count_lines("anneal.anl", "! Simulated Anneling Run from Kestrand"), 1);
    EXPECT_EQ(lkrn_test::count_lines("anneal.out", "  => SIMULATED ANNELING PARAMETERS    "), 1);
    // The best configuration is the one the run leaves, and written back.
    auto &a = lkrn_engine_tables::Atom_Param_Table;
    for (int atom = 1; atom <= 2; ++atom)
        EXPECT_LT(site_distance(a.value(atom, 1), a.value(atom, 3), Truth[atom - 1]), 0.01)
            << "atom " << atom << ": " << a.value(atom, 1) << " " << a.value(atom, 3);
    const std::vector<double> cost = solution_costs("anneal.out", "<R-factor(F2)>:");
    ASSERT_FALSE(cost.empty());
    EXPECT_LT(cost.front(), 1.0);
    lkrn_work_arrays::Deallocate_Work_Arrays();
}

TEST(Search_Run, MonteCarloListsSolutionsInAscendingCost) {
    lkrn_test::Scratch_Dir dir;
    write_inputs("monte", "   1   0   0   4   2   0   0",
                 "! Nconfg   Nsolu  Num_Ref  Nscalef\n   20000       5       0       0\n");
    ASSERT_EQ(lkrn_test::run_refinement("monte"), 0);
    EXPECT_EQ(lkrn_test::count_lines(
                  "monte.out",
                  "  => A number of    20000 random configurations will be tested on      0 "
                  "observations"),
              1);
    const std::vector<double> cost = solution_costs("monte.out", "RF2=");
    ASSERT_EQ(cost.size(), 5u);
    EXPECT_TRUE(std::is_sorted(cost.begin(), cost.end()));
    // 20000 trials in 0..1 of four coordinates come near the structure.
    EXPECT_LT(cost.front(), 40.0);
    lkrn_work_arrays::Deallocate_Work_Arrays();
}

// The usual route from a powder pattern: a profile-matching run of the refined
// neutron example writes the peak clusters (Ipr -1) and the extracted F^2 (Hkl
// 4); the annealing reads that F^2 file as its integrated intensities, scores
// the clusters (Ipr -2) with a refined scale and finds Pb and S again.
TEST(Search_Run, AnnealingOnPeakClustersFindsLeadAndSulphur) {
    lkrn_test::Scratch_Dir dir;
    for (const char *f : {"pbso4n.pcr", "PBSO4.CWN"})
        fs::copy_file(Search_Example / f, f);
    ASSERT_EQ(lkrn_test::run_refinement("pbso4n"), 0);
    lkrn_work_arrays::Deallocate_Work_Arrays();
    std::string match = search_text_of("pbso4n.pcr");
    replace_line_after(match, "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana",
                       "  -1   0   1   0   0   0   1  12   4   0   0  !-> Patt#: 1");
    replace_line_after(match, "!Nat Dis Ang Jbt Isy Str Furth",
                       "   5   0   0   2   0   0   0       1213.0400   0   0");
    std::ofstream("match.pcr") << match;
    ASSERT_EQ(lkrn_test::run_refinement("match"), 0);
    lkrn_work_arrays::Deallocate_Work_Arrays();
    ASSERT_TRUE(fs::exists("match.spr"));
    // The extracted reflections in range (the clusters of those beyond are
    // cut), and those with a positive F^2.
    int reflections = 0, positive = 0;
    for (const std::string &line : lkrn_test::lines_of(fs::path("match.hkl"))) {
        std::istringstream in(line);
        int h, k, l;
        double f2, sigma;
        if (line.size() > 30 && in >> h >> k >> l >> f2 >> sigma) {
            ++reflections;
            positive += f2 > 0;
        }
    }
    ASSERT_GT(reflections, 150);

    std::string search = search_text_of(Search_Data / "pbso4_anneal.pcr");
    search.replace(search.find("pbso4_anneal.int"), 16, "match.hkl");
    replace_line_after(search, "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana",
                       "  -2   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1\n"
                       "!  File name of the *.spr file containing profile points information\n"
                       "match.spr");
    char conditions[64];
    std::snprintf(conditions, sizeof conditions, "%8d%8d%8d%8d%8d", 20, 3, reflections, 1, 0);
    replace_line_after(search, "! NCyclM   Nsolu Num_Ref Nscalef  NAlgor", conditions);
    std::ofstream("search.pcr") << search;
    ASSERT_EQ(lkrn_test::run_refinement("search"), 0);
    // The F^2 file reads back by its own format line (a mismatched one read
    // none as observed).
    int observed = -1;
    for (const std::string &line : lkrn_test::lines_of(fs::path("search.out")))
        if (line.find(" -> Nobserv (I>n*sigma):") == 0)
            observed = std::stoi(line.substr(24));
    EXPECT_GE(observed, positive);
    EXPECT_LE(observed, reflections);
    EXPECT_TRUE(fs::exists("search.anl"));
    EXPECT_TRUE(fs::exists("search.so1"));
    auto &a = lkrn_engine_tables::Atom_Param_Table;
    for (int atom = 1; atom <= 2; ++atom)
        EXPECT_LT(site_distance(a.value(atom, 1), a.value(atom, 3), Truth[atom - 1]), 0.01)
            << "atom " << atom << ": " << a.value(atom, 1) << " " << a.value(atom, 3);
    const std::vector<double> cost = solution_costs("search.out", "<Rp-Factor(y)>:");
    ASSERT_EQ(cost.size(), 3u);
    EXPECT_TRUE(std::is_sorted(cost.begin(), cost.end()));
    lkrn_work_arrays::Deallocate_Work_Arrays();
}
