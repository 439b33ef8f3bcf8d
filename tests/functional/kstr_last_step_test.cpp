// A run that uses up its cycles writes the step of its last cycle into the control file, and
// no calculation weighed that step: an oscillating refinement wrote back the overshoot of its
// last step as its result (LaB6 in time of flight with the zero and alpha1 refined printed
// Chi2 7.91 at its fifth and last cycle, and a run from its file started at 26.9; the P 1
// supercell of PbSO4 printed 3.62 after 20 cycles, its file gave 5.13). Each data kind is
// cut short of convergence and run again from what it wrote: the second run's first Chi2 is
// no higher than the lowest the first run met.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;
using lkrn_test::lines_of;
using lkrn_test::read_file;
using lkrn_test::run_process;
using lkrn_test::write_file;

namespace {

const fs::path Last_Step_Sources = fs::path(LATKERN_TEST_DATA) / ".." / "..";

struct Last_Step_Case {
    const char *name;
    const char *pcr;   // under the checkout
    const char *data;  // another folder whose files the run reads, or ""
    int cycles;        // 0: the file's own
    bool from_own_fit; // refined first as given; then the zero and alpha1 of its TOF lines
};

// The control file's lines with the cycle count set to cycles.
void set_step_cycles(std::vector<std::string> &lines, int cycles) {
    const auto head = std::find_if(lines.begin(), lines.end(),
                                   [](const std::string &l) { return l.starts_with("!NCY  Eps"); });
    ASSERT_TRUE(head != lines.end() && head + 1 != lines.end());
    const std::string &cycle_line = *(head + 1);
    const std::size_t first = cycle_line.find_first_not_of(' ');
    const std::size_t end = cycle_line.find(' ', first);
    *(head + 1) = std::string(end - std::to_string(cycles).size(), ' ') + std::to_string(cycles) +
                  cycle_line.substr(end);
}

// The written-back TOF file with the zero and alpha1 refined too: the step of the two together
// overshoots every fourth cycle.
void refine_zero_and_alpha1(std::vector<std::string> &lines) {
    for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
        if (lines[i].starts_with("!    Zero    Code")) {
            auto w = lkrn_test::words_of(lines[i + 1]);
            ASSERT_EQ(w.size(), 8u) << lines[i + 1];
            w[1] = "111.00";
            std::string l = "   ";
            for (const std::string &f : w)
                l += "  " + f;
            lines[i + 1] = l;
        } else if (lines[i].starts_with("!      Pref1      Pref2        alph0")) {
            lines[i + 2] =
                "        0.00        0.00        0.00        0.00      121.00        0.00";
        } else if (lines[i].find("!Number of refined parameters") != std::string::npos) {
            lines[i] = "      12    !Number of refined parameters";
        }
    }
}

// The Chi2 of each pattern on each console line " => R-Factors: ... Chi2: x ... Patt#: p", in
// the order printed.
std::map<int, std::vector<std::string>> step_chi2_lines(const std::string &out) {
    std::map<int, std::vector<std::string>> by_pattern;
    for (const std::string &line : lines_of(out)) {
        if (line.find(" => R-Factors:") != 0)
            continue;
        const auto w = lkrn_test::words_of(line);
        const auto chi2 = std::find(w.begin(), w.end(), "Chi2:");
        if (chi2 == w.end() || chi2 + 1 == w.end() || w.back().empty())
            continue;
        by_pattern[std::stoi(w.back())].push_back(*(chi2 + 1));
    }
    return by_pattern;
}

void copy_step_files(const fs::path &from, const fs::path &to) {
    for (const auto &e : fs::directory_iterator(from))
        if (e.is_regular_file() && !fs::exists(to / e.path().filename()))
            fs::copy_file(e.path(), to / e.path().filename());
}

class Kstr_Last_Step : public testing::TestWithParam<Last_Step_Case> {};

} // namespace

TEST_P(Kstr_Last_Step, RerunStartsNoHigherThanTheRunWent) {
    const Last_Step_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    const fs::path pcr = Last_Step_Sources / c.pcr;
    const std::string code = pcr.stem().string();
    copy_step_files(pcr.parent_path(), dir.path());
    if (*c.data != '\0')
        copy_step_files(Last_Step_Sources / c.data, dir.path());
    if (c.from_own_fit) {
        const auto fit = run_process(KSTR_PATH, {code}, dir.path());
        ASSERT_EQ(fit.status, 0) << fit.out;
    }
    std::vector<std::string> lines = lines_of(read_file(dir.path() / (code + ".pcr")));
    if (c.from_own_fit)
        refine_zero_and_alpha1(lines);
    if (c.cycles > 0)
        set_step_cycles(lines, c.cycles);
    std::string text;
    for (const std::string &l : lines)
        text += l + "\n";
    write_file(dir.path() / (code + ".pcr"), text);

    std::map<int, std::vector<std::string>> runs[2];
    for (auto &run : runs) {
        const fs::path written = dir.path() / (code + ".new");
        const auto r = run_process(KSTR_PATH, {code}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        if (&run == &runs[0])
            ASSERT_EQ(r.out.find("Convergence reached"), std::string::npos)
                << "the case must end short of convergence";
        if (fs::exists(written))
            fs::rename(written, dir.path() / (code + ".pcr"));
        run = step_chi2_lines(r.out);
        ASSERT_FALSE(run.empty()) << r.out;
    }
    ASSERT_EQ(runs[0].size(), 1u);
    const auto &first_run = runs[0].begin()->second;
    const auto &second_run = runs[1].begin()->second;
    double lowest = std::stod(first_run.front());
    for (const std::string &v : first_run)
        lowest = std::min(lowest, std::stod(v));
    // The printed Chi2 has three figures; the best point is kept within 0.1 %.
    EXPECT_LE(std::stod(second_run.front()), lowest * 1.005)
        << "the rerun started above the lowest Chi2 the run met: " << second_run.front()
        << " after " << lowest;
}

INSTANTIATE_TEST_SUITE_P(
    Data_Kinds, Kstr_Last_Step,
    testing::Values(
        Last_Step_Case{"neutron", "examples/pbso4n/pbso4n.pcr", "", 3, false},
        Last_Step_Case{"xray_doublet", "examples/pbso4x/pbso4x.pcr", "", 4, false},
        Last_Step_Case{"magnetic", "examples/lamno3n/lamno3n.pcr", "", 2, false},
        Last_Step_Case{"two_phases", "examples/lamno3n/lamno3n_two_phases.pcr", "", 2, false},
        Last_Step_Case{"time_of_flight_oscillating", "examples/lab6tof/lab6tof.pcr", "", 5, true},
        Last_Step_Case{"xray_oscillating", "tests/data/pbso4_supercells/pbso4x_p1_1x1x1.pcr",
                       "examples/pbso4x", 0, false}),
    [](const testing::TestParamInfo<Last_Step_Case> &i) { return std::string(i.param.name); });
