// What kstr writes back after a simulated-annealing run of the PbSO4 fixture: the search
// steps of the limit lines, read again by the next run (or the next file of a series).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/search_intensities.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;
using lkrn_test::lines_of;
using lkrn_test::run_process;

namespace {

class Search_Wb_Dir {
public:
    explicit Search_Wb_Dir(const std::string &name)
        : path_(fs::temp_directory_path() /
                ("lkrn_kstr_search_wb_" + name + "_" + std::to_string(getpid()))) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~Search_Wb_Dir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path &path() const { return path_; }

private:
    fs::path path_;
};

// The annealing fixture with its steps, NAlgor and Accept replaced.
std::string search_wb_control(const std::vector<std::string> &steps, int nalgor,
                              const std::string &accept) {
    std::string text =
        lkrn_test::read_file(fs::path(LATKERN_TEST_DATA) / "global_opt" / "pbso4_anneal.pcr");
    const char *names[] = {"X_Pb", "Z_Pb", "X_S", "Z_S"};
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string from = "      0.1000   1  " + std::string(names[i]);
        text.replace(text.find(from), from.size(), steps[i] + "   1  " + names[i]);
    }
    const std::string cond = "      20       3       0       0       0";
    text.replace(text.find(cond), cond.size(),
                 "      20       3       0       0       " + std::to_string(nalgor));
    const std::string acc = "  0.00200       80";
    text.replace(text.find(acc), acc.size(), accept + "       80");
    return text;
}

// The steps of the limit lines of a control file, as the next run reads them.
std::vector<double> search_wb_steps(const fs::path &pcr) {
    std::vector<double> steps;
    bool in_limits = false;
    for (const std::string &l : lines_of(lkrn_test::read_file(pcr))) {
        if (l.rfind("! Limits for selected parameters", 0) == 0) {
            in_limits = true;
            continue;
        }
        if (!in_limits)
            continue;
        if (l.rfind("!", 0) == 0)
            break;
        std::istringstream in(l);
        int n = 0;
        double low = 0, high = 0, step = 0;
        in >> n >> low >> high >> step;
        EXPECT_FALSE(in.fail()) << l;
        steps.push_back(step);
    }
    return steps;
}

// How many values searched parameter k (0-based) took over the cycles of the .cfg file.
std::size_t search_wb_values_tried(const fs::path &cfg, std::size_t k) {
    std::set<std::string> seen;
    for (const std::string &l : lines_of(lkrn_test::read_file(cfg)))
        if (!l.empty() && l[0] != '!' && l.size() >= 34 + 10 * k)
            seen.insert(l.substr(24 + 10 * k, 10));
    return seen.size();
}

} // namespace

// Steps below the last decimal of their column come back as given (fixed steps) or as the
// search left them (Corana), never as 0: the next run that starts from them still moves.
TEST(Kstr_Search_Write_Back, StepsComeBackNonZero) {
    struct Case {
        const char *name;
        std::vector<std::string> steps;
        int nalgor;
        std::string accept;
        bool fixed;        // the steps must come back as given
        std::size_t watch; // a parameter whose step is below the column's last decimal
    };
    const std::vector<Case> cases = {
        {"fixed", {"  0.00002", "  0.00004", "  0.10000", "  0.00005"}, 2, "  0.00200", true, 0},
        {"fixed_wide",
         {"  0.25000", "  0.00003", "  0.00009", "  1.00000"},
         2,
         "  0.00200",
         true,
         1},
        {"corana_from_file",
         {"    0.1000", "    0.1000", "    0.1000", "    0.1000"},
         1,
         "  0.00002",
         false,
         0},
        {"corana_from_range",
         {"    0.1000", "    0.1000", "    0.1000", "    0.1000"},
         0,
         "  0.00002",
         false,
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Search_Wb_Dir dir(c.name);
        const fs::path d = dir.path();
        lkrn_test::write_search_intensities(d / "pbso4_anneal.int");
        lkrn_test::write_file(d / "pbso4_anneal.pcr",
                              search_wb_control(c.steps, c.nalgor, c.accept));
        auto r = run_process(KSTR_PATH, {"pbso4_anneal"}, d);
        ASSERT_EQ(r.status, 0) << r.out;
        const std::vector<double> first = search_wb_steps(d / "pbso4_anneal.pcr");
        ASSERT_EQ(first.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_GT(first[i], 0.0) << i;
            if (c.fixed) {
                const double given = std::stod(c.steps[i]);
                EXPECT_NEAR(first[i], given, 1e-3 * given) << i;
            }
        }
        // Read again, the file starts a search that moves its parameters.
        r = run_process(KSTR_PATH, {"pbso4_anneal"}, d);
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_GT(search_wb_values_tried(d / "pbso4_anneal.cfg", c.watch), 1u);
        const std::vector<double> second = search_wb_steps(d / "pbso4_anneal.pcr");
        ASSERT_EQ(second.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_GT(second[i], 0.0) << i;
            if (c.fixed) {
                EXPECT_EQ(second[i], first[i]) << i;
            }
        }
    }
}

namespace {

// The value rows under each "Initial configuration state vector" and "Sol#: 1" heading of a log.
std::vector<std::string> search_wb_rows_after(const std::vector<std::string> &log,
                                              const std::string &heading) {
    std::vector<std::string> rows;
    for (std::size_t i = 0; i + 3 < log.size(); ++i)
        if (log[i].find(heading) != std::string::npos)
            rows.push_back(log[i + 3]);
    return rows;
}

} // namespace

// A series of annealing runs that start from the configuration read (InitConf 1): each file
// starts from the best configuration the file before wrote back, and the conditions line (the
// sign of Accept that selects the Chi-squared cost included) comes back as it was read.
TEST(Kstr_Search_Write_Back, EachFileOfASeriesStartsFromTheBestBefore) {
    for (const std::string accept : {"  0.00200", " -0.00200"}) {
        SCOPED_TRACE(accept);
        Search_Wb_Dir dir("series" + std::string(accept[1] == '-' ? "_chi2" : ""));
        const fs::path d = dir.path();
        std::string text =
            search_wb_control({"    0.1000", "    0.1000", "    0.1000", "    0.1000"}, 0, accept);
        const std::string init = "       80        2        0           77";
        text.replace(text.find(init), init.size(), "       80        2        1           77");
        const std::string conditions =
            "  5.00000   0.8500" + accept + init.substr(0, 26) + "1           77";
        lkrn_test::write_file(d / "abc.pcr", text);
        for (int k = 1; k <= 3; ++k)
            lkrn_test::write_search_intensities(d / ("yy" + std::to_string(k) + ".int"));
        const auto r = run_process(
            KSTR_PATH, {"seq", "abc", "yy.int", "1", "3", "n", "n", "n", "n", "n", "n"}, d);
        ASSERT_EQ(r.status, 0) << r.out;
        const auto log = lines_of(lkrn_test::read_file(d / "abc.log"));
        const auto start = search_wb_rows_after(log, "Initial configuration state vector");
        const auto best = search_wb_rows_after(log, "Sol#: 1 ");
        ASSERT_EQ(start.size(), 3u);
        ASSERT_EQ(best.size(), 3u);
        EXPECT_EQ(start[0], " =>      0.5000   0.5000   0.5000   0.5000");
        for (int k = 1; k < 3; ++k)
            EXPECT_EQ(start[k], best[k - 1]) << k;
        const std::string pcr = lkrn_test::read_file(d / "abc.pcr");
        EXPECT_NE(pcr.find("\n" + conditions + "\n"), std::string::npos) << pcr;
    }
}
