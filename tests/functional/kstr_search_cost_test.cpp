// The costs a search by kstr reports against the cost of the structures it writes, computed
// by cctbx (scripts/fixtures/pbso4_search_cost_cctbx.py): the PbSO4 annealing fixture, its
// fixed-step form and its Monte Carlo form. Every solution file and the control file written
// back must name the R(F^2) of the atoms they hold, and the control file the best solution;
// the structure CIF, read by cctbx with its occupancies, must give that cost too.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/support/search_intensities.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;
using lkrn_test::run_process;

namespace {

class Cost_Dir {
public:
    explicit Cost_Dir(const std::string &name)
        : path_(fs::temp_directory_path() /
                ("lkrn_kstr_search_cost_" + name + "_" + std::to_string(getpid()))) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~Cost_Dir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path &path() const { return path_; }

private:
    fs::path path_;
};

void replace_first(std::string &text, const std::string &from, const std::string &to) {
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// The number after the last colon of the first line holding "Current R_Bragg".
double header_r_bragg(const fs::path &file) {
    for (const std::string &l : lkrn_test::lines_of(lkrn_test::read_file(file)))
        if (l.find("Current R_Bragg") != std::string::npos)
            return std::stod(l.substr(l.rfind(':') + 1));
    ADD_FAILURE() << "no R_Bragg line in " << file;
    return -1;
}

double cctbx_cost(const fs::path &file, const fs::path &cwd) {
    const auto r =
        lkrn_test::run_fixture_script("pbso4_search_cost_cctbx.py", {file.string()}, cwd);
    EXPECT_EQ(r.status, 0) << r.out;
    return r.status == 0 ? std::stod(r.out) : -1;
}

// The cost of the first "Sol#: 1" line of the listing, after head.
double best_listed(const fs::path &out, const std::string &head) {
    for (const std::string &l : lkrn_test::lines_of(lkrn_test::read_file(out))) {
        const auto h = l.find(head);
        if (l.find("Sol#: 1") != std::string::npos && h != std::string::npos)
            return std::stod(l.substr(h + head.size()));
    }
    ADD_FAILURE() << "no Sol#: 1 line in " << out;
    return -1;
}

} // namespace

TEST(Kstr_Search_Cost, WrittenStructuresCarryTheirOwnCost) {
    if (!lkrn_test::references_installed("cctbx", fs::temp_directory_path()))
        GTEST_SKIP() << "python3-cctbx is not installed";
    using Edits = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char *name;
        Edits edits;
        bool monte_carlo;
        const char *head;
    };
    const std::vector<Case> cases = {
        {"corana", {}, false, "<R-factor(F2)>:"},
        {"fixed_steps",
         {{"      20       3       0       0       0", "      20       3       0       0       2"},
          {"0.1000   1  X_Pb", "0.0200   1  X_Pb"},
          {"0.1000   1  Z_Pb", "0.0200   1  Z_Pb"},
          {"0.1000   1  X_S", "0.0300   1  X_S"},
          {"0.1000   1  Z_S", "0.0300   1  Z_S"}},
         false,
         "<R-factor(F2)>:"},
        {"monte_carlo",
         {{"   1   0   0   4   3   0   0", "   1   0   0   4   2   0   0"}},
         true,
         "RF2="},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Cost_Dir dir(c.name);
        const fs::path d = dir.path();
        lkrn_test::write_search_intensities(d / "pbso4_anneal.int");
        std::string pcr =
            lkrn_test::read_file(fs::path(LATKERN_TEST_DATA) / "global_opt" / "pbso4_anneal.pcr");
        for (const auto &[from, to] : c.edits)
            replace_first(pcr, from, to);
        // Rpa -1: the structure CIF as well.
        replace_first(pcr, "   0   1   0   0   0   0\n", "   0   1   0  -1   0   0\n");
        if (c.monte_carlo) {
            pcr.erase(pcr.find("!  T_ini"));
            pcr += "! Nconfg   Nsolu  Num_Ref  Nscalef\n    4000       3       0       0\n";
        }
        lkrn_test::write_file(d / "pbso4_anneal.pcr", pcr);
        const auto r = run_process(KSTR_PATH, {"pbso4_anneal"}, d);
        ASSERT_EQ(r.status, 0) << r.out;
        // R_Bragg is written with two decimals, the atoms with five.
        const double best = best_listed(d / "pbso4_anneal.out", c.head);
        for (int k = 1; k <= 3; ++k) {
            const fs::path so = d / ("pbso4_anneal.so" + std::to_string(k));
            SCOPED_TRACE(so.string());
            EXPECT_NEAR(header_r_bragg(so), cctbx_cost(so, d), 0.02);
        }
        const fs::path back = d / "pbso4_anneal.pcr";
        const double written = header_r_bragg(back);
        EXPECT_NEAR(written, cctbx_cost(back, d), 0.02);
        EXPECT_NEAR(written, best, 0.006);
        // The best solution's cost is evaluated twice, in single precision: over the
        // search's observed sum and again over the stored sum of every reflection, which can
        // part them by one in the last printed digit.
        EXPECT_NEAR(written, header_r_bragg(d / "pbso4_anneal.so1"), 0.0101);
        // The CIF states the occupancies of the positions it gives, not of the start (where
        // Pb and S share one point).
        EXPECT_NEAR(cctbx_cost(d / "pbso4_anneal.cif", d), written, 0.02);
    }
}

// A search that fills fewer solutions than Nsolu writes a file for each one it filled and no
// other: a Monte Carlo search of 2 configurations for 5 solutions, an annealing without a
// temperature (its start is its only solution). A file of an earlier run under an unfilled
// number goes.
TEST(Kstr_Search_Cost, OnlyFilledSolutionsGiveFiles) {
    struct Case {
        const char *name;
        bool monte_carlo;
        std::string settings;
        int files;
    };
    const std::vector<Case> cases = {
        {"two_of_five", true, "       2       5       0       0", 2},
        {"all_three", true, "    2000       3       0       0", 3},
        {"no_temperature", false, "  5.00000   0.8500  0.00200        0        2        0", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Cost_Dir dir(c.name);
        const fs::path d = dir.path();
        lkrn_test::write_search_intensities(d / "pbso4_anneal.int");
        std::string pcr =
            lkrn_test::read_file(fs::path(LATKERN_TEST_DATA) / "global_opt" / "pbso4_anneal.pcr");
        if (c.monte_carlo) {
            replace_first(pcr, "   1   0   0   4   3   0   0", "   1   0   0   4   2   0   0");
            pcr.erase(pcr.find("!  T_ini"));
            pcr += "! Nconfg   Nsolu  Num_Ref  Nscalef\n" + c.settings + "\n";
        } else {
            replace_first(pcr, "  5.00000   0.8500  0.00200       80        2        0",
                          c.settings);
        }
        lkrn_test::write_file(d / "pbso4_anneal.pcr", pcr);
        lkrn_test::write_file(d / "pbso4_anneal.so3", "an earlier run\n");
        const auto r = run_process(KSTR_PATH, {"pbso4_anneal"}, d);
        ASSERT_EQ(r.status, 0) << r.out;
        for (int k = 1; k <= 5; ++k) {
            const fs::path so = d / ("pbso4_anneal.so" + std::to_string(k));
            EXPECT_EQ(fs::exists(so), k <= c.files) << k;
            if (k <= c.files) {
                EXPECT_LT(header_r_bragg(so), 1000.0) << k;
            }
        }
    }
}
