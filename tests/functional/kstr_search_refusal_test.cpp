// Searches that kstr must refuse before they start: the PbSO4 annealing fixture (or its
// Monte Carlo form) with one setting spoiled. A refused search names what is wrong, exits
// with an error and leaves the control file as it was, with no solution file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/support/search_intensities.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;
using lkrn_test::run_process;

namespace {

class Refusal_Dir {
public:
    explicit Refusal_Dir(const std::string &name)
        : path_(fs::temp_directory_path() /
                ("lkrn_kstr_search_refusal_" + name + "_" + std::to_string(getpid()))) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~Refusal_Dir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path &path() const { return path_; }

private:
    fs::path path_;
};

void replace_once(std::string &text, const std::string &from, const std::string &to) {
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// The Monte Carlo form of the fixture: Cry 2 and its one settings line.
std::string monte_carlo(std::string text) {
    replace_once(text, "   1   0   0   4   3   0   0", "   1   0   0   4   2   0   0");
    text.erase(text.find("!  T_ini"));
    return text + "! Nconfg   Nsolu  Num_Ref  Nscalef\n    2000       3       0       0\n";
}

} // namespace

TEST(Kstr_Search_Refusal, SpoiledSettingsStopBeforeTheSearch) {
    using Edits = std::vector<std::pair<std::string, std::string>>;
    const std::string sa = "      20       3       0       0       ";
    struct Case {
        const char *name;
        bool monte_carlo;
        Edits edits;
        bool zero_intensities;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"reversed",
         false,
         {{"   2      0.0000      1.0000", "   2      1.0000      0.0000"}},
         false,
         " => Searched parameter 2 (Z_Pb): lower limit 1.0000 above the upper limit 0.0000"},
        {"reversed_mc",
         true,
         {{"   3      0.0000      1.0000", "   3      0.9000     -0.2000"}},
         false,
         " => Searched parameter 3 (X_S): lower limit 0.9000 above the upper limit -0.2000"},
        {"equal_limits",
         false,
         {{"   4      0.0000      1.0000", "   4      0.5000      0.5000"}},
         false,
         " => Searched parameter 4 (Z_S): lower and upper limits are equal, the annealing cannot "
         "move it"},
        {"zero_step_corana",
         false,
         {{"0.1000   1  X_Pb", "0.0000   1  X_Pb"}, {sa + "0", sa + "1"}},
         false,
         " => Searched parameter 1 (X_Pb): step 0 in its limits line, the annealing cannot move "
         "it"},
        {"zero_step_fixed",
         false,
         {{"0.1000   1  Z_S", "0.0000   1  Z_S"}, {sa + "0", sa + "2"}},
         false,
         " => Searched parameter 4 (Z_S): step 0 in its limits line, the annealing cannot move "
         "it"},
        {"no_temperature",
         false,
         {{"  5.00000   0.8500", "  0.00000   0.8500"}},
         false,
         " => T_ini must be positive for simulated annealing"},
        {"negative_thermalisation",
         false,
         {{"0.00200       80        2", "0.00200       80       -5"}},
         false,
         " => NumThCyc = -5 must not be negative"},
        {"no_intensity",
         false,
         {},
         true,
         " => Phase 1: no observed intensity among the 112 reflections scored, the R-factor "
         "cannot be formed"},
        {"no_intensity_mc",
         true,
         {},
         true,
         " => Phase 1: no observed intensity among the 112 reflections scored, the R-factor "
         "cannot be formed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Refusal_Dir dir(c.name);
        const fs::path d = dir.path();
        lkrn_test::write_search_intensities(d / "pbso4_anneal.int");
        if (c.zero_intensities) {
            // Every F^2 read as 0: nothing observed.
            std::string text = lkrn_test::read_file(d / "pbso4_anneal.int");
            std::vector<std::string> lines = lkrn_test::lines_of(text);
            text.clear();
            for (std::size_t i = 0; i < lines.size(); ++i) {
                if (i >= 3 && lines[i].size() >= 24)
                    lines[i].replace(12, 12, "       0.000");
                text += lines[i] + "\n";
            }
            lkrn_test::write_file(d / "pbso4_anneal.int", text);
        }
        std::string pcr =
            lkrn_test::read_file(fs::path(LATKERN_TEST_DATA) / "global_opt" / "pbso4_anneal.pcr");
        if (c.monte_carlo)
            pcr = monte_carlo(pcr);
        for (const auto &[from, to] : c.edits)
            replace_once(pcr, from, to);
        lkrn_test::write_file(d / "pbso4_anneal.pcr", pcr);
        const auto r = run_process(KSTR_PATH, {"pbso4_anneal"}, d);
        EXPECT_NE(r.status, 0) << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        EXPECT_EQ(lkrn_test::read_file(d / "pbso4_anneal.pcr"), pcr);
        EXPECT_FALSE(fs::exists(d / "pbso4_anneal.so1"));
    }
}
