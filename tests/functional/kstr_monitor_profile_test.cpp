// kstr on a variable-counting-time pattern whose profile file is asked for in the counts of
// each point's own time (Ins -11): the observed column must be the counts of the data file and
// the calculated one and the background the fit at the mean time brought to each point's
// time, so that they meet where the fit is good. The references are the counts written into the
// file and the profile file of the same refinement at the mean time (Ins 11), times t_i / mean(t).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

const fs::path Mp_Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

struct Mp_Case {
    std::string name, example, data;
    int prf;
    bool counters_as_times; // else times of 1, 1.5, 2 and 2.5 in turn
    friend void PrintTo(const Mp_Case &c, std::ostream *os) { *os << c.name; }
};

std::vector<double> mp_numbers(const std::string &text) {
    std::istringstream s(text);
    std::vector<double> v;
    for (double x; s >> x;)
        v.push_back(x);
    return v;
}

struct Mp_Pattern {
    std::vector<double> time, counts; // as written into the variable-time file
};

// The example's GSAS bank (ten (i2,f6.0) fields a line) as a variable-time file: four title
// lines, the range, then time and counts five pairs a line.
Mp_Pattern mp_write_pattern(const Mp_Case &c, const fs::path &to) {
    const auto lines = lkrn_test::lines_of(lkrn_test::read_file(Mp_Examples / c.example / c.data));
    std::size_t i = 0;
    while (i < lines.size() && lines[i].rfind("BANK", 0) != 0)
        ++i;
    std::istringstream bank(i < lines.size() ? lines[i].substr(4) : std::string());
    int number = 0, points = 0, records = 0;
    std::string type;
    double start = 0, step = 0;
    bank >> number >> points >> records >> type >> start >> step;
    Mp_Pattern p;
    for (++i; i < lines.size(); ++i)
        for (std::size_t at = 0; at < lines[i].size(); at += 8) {
            std::string f = lines[i].substr(at, 8);
            f.resize(8, ' ');
            const auto n = mp_numbers(f.substr(0, 2)), y = mp_numbers(f.substr(2));
            if (y.empty() || static_cast<int>(p.counts.size()) == points)
                continue;
            const double t = c.counters_as_times
                                 ? std::max(1.0, n.empty() ? 1.0 : n[0])
                                 : 1.0 + 0.5 * static_cast<double>(p.counts.size() % 4);
            p.time.push_back(t);
            p.counts.push_back(std::round(y[0] * t));
        }
    char b[96];
    std::snprintf(b, sizeof b, " %10.4f %10.4f %10.4f\n", start / 100, step / 100,
                  (start + (points - 1) * step) / 100);
    std::string out = "variable time\nl2\nl3\nl4\n" + std::string(b);
    for (std::size_t k = 0; k < p.counts.size(); ++k) {
        std::snprintf(b, sizeof b, "%6.1f%10.0f", p.time[k], p.counts[k]);
        out += b;
        if (k % 5 == 4 || k + 1 == p.counts.size())
            out += "\n";
    }
    lkrn_test::write_file(to, out);
    return p;
}

// The example refined from the variable-time file with the layout ins and profile file prf.
void mp_run(const Mp_Case &c, int ins, const fs::path &dir) {
    fs::create_directories(dir);
    for (const auto &e : fs::directory_iterator(Mp_Examples / c.example))
        fs::copy_file(e.path(), dir / e.path().filename());
    mp_write_pattern(c, dir / "vtime.dat");
    const auto lines = lkrn_test::lines_of(lkrn_test::read_file(dir / (c.example + ".pcr")));
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string l = lines[i];
        if (l == c.data) {
            l = "vtime";
        } else if (i > 0 && lines[i - 1].rfind("!Ipr Ppl Ioc", 0) == 0) {
            auto v = mp_numbers(l.substr(0, l.find('!')));
            v.at(6) = c.prf;
            v.at(7) = ins;
            l.clear();
            for (double x : v) {
                char b[16];
                std::snprintf(b, sizeof b, "%4d", static_cast<int>(x));
                l += b;
            }
        }
        out += l + "\n";
    }
    lkrn_test::write_file(dir / (c.example + ".pcr"), out);
    const auto r = lkrn_test::run_process(KSTR_PATH, {c.example}, dir);
    ASSERT_EQ(r.status, 0) << r.out;
}

// Observed and calculated intensities of the profile file, point by point, and the
// background of the tabbed one.
void mp_profile(const fs::path &file, int prf, std::vector<double> &obs, std::vector<double> &calc,
                std::vector<double> &background) {
    const auto lines = lkrn_test::lines_of(lkrn_test::read_file(file));
    obs.clear();
    calc.clear();
    background.clear();
    if (prf == 3) {
        std::size_t i = 0;
        while (i < lines.size() && lines[i].find("Yobs") == std::string::npos)
            ++i;
        for (++i; i < lines.size(); ++i) {
            const auto v = mp_numbers(lines[i]);
            if (v.size() != 5)
                break;
            obs.push_back(v[1]);
            calc.push_back(v[2]);
            background.push_back(v[4]);
        }
        return;
    }
    // Title, three header records and one of reflection counts; then Y and YC, eight a line.
    ASSERT_GT(lines.size(), 5u) << file;
    const std::size_t n = static_cast<std::size_t>(mp_numbers(lines[3]).at(1));
    std::vector<double> all;
    for (std::size_t i = 5; i < lines.size() && all.size() < 2 * n; ++i)
        for (double x : mp_numbers(lines[i]))
            all.push_back(x);
    ASSERT_EQ(all.size(), 2 * n) << file;
    obs.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
    calc.assign(all.begin() + static_cast<std::ptrdiff_t>(n), all.end());
}

class KstrMonitorProfile : public testing::TestWithParam<Mp_Case> {};

TEST_P(KstrMonitorProfile, ObservedAndCalculatedTakeEachPointsTime) {
    const Mp_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    const Mp_Pattern pattern = mp_write_pattern(c, dir.path() / "times.dat");
    mp_run(c, 11, dir.path() / "mean");
    mp_run(c, -11, dir.path() / "own");
    std::vector<double> mean_obs, mean_calc, mean_back, obs, calc, back;
    mp_profile(dir.path() / "mean" / (c.example + ".prf"), c.prf, mean_obs, mean_calc, mean_back);
    mp_profile(dir.path() / "own" / (c.example + ".prf"), c.prf, obs, calc, back);
    // The tabbed file writes the background B less a quarter of its smallest value, so the
    // smallest one written is 0.75 min(B): B = written + min(written) / 3.
    ASSERT_EQ(back.size(), c.prf == 3 ? obs.size() : 0u);
    const double mean_lift =
        mean_back.empty() ? 0 : *std::min_element(mean_back.begin(), mean_back.end()) / 3;
    const double lift = back.empty() ? 0 : *std::min_element(back.begin(), back.end()) / 3;
    ASSERT_EQ(obs.size(), pattern.counts.size());
    ASSERT_EQ(mean_calc.size(), obs.size());
    double mean_t = 0;
    for (double t : pattern.time)
        mean_t += t;
    mean_t /= static_cast<double>(pattern.time.size());
    int wrong = 0;
    for (std::size_t i = 0; i < obs.size(); ++i) {
        const double f = pattern.time[i] / mean_t;
        // Each column to the rounding of its decimals (at most 0.5 units of the last).
        const bool ok =
            std::fabs(obs[i] - pattern.counts[i]) <= 0.5 + 1e-5 * pattern.counts[i] &&
            std::fabs(calc[i] - mean_calc[i] * f) <= 0.5 * (1 + f) + 1e-4 * calc[i] &&
            (back.empty() || std::fabs(back[i] + lift - (mean_back[i] + mean_lift) * f) <=
                                 1.0 * (1 + f) + 1e-4 * std::fabs(back[i]));
        if (!ok && ++wrong <= 5)
            ADD_FAILURE() << "point " << i + 1 << ": time " << pattern.time[i] << ", counts "
                          << pattern.counts[i] << ", written " << obs[i] << " and " << calc[i]
                          << (back.empty() ? "" : " over " + std::to_string(back[i]))
                          << ", at the mean time " << mean_obs[i] << " and " << mean_calc[i]
                          << (back.empty() ? "" : " over " + std::to_string(mean_back[i]));
    }
    EXPECT_EQ(wrong, 0);
}

const Mp_Case Mp_Cases[] = {
    // Neutrons counted by a varying number of counters, read as counting times; X-rays with
    // four times in turn; the fixed-column and the tabbed profile file.
    {"NeutronsFixedColumns", "pbso4n", "PBSO4.CWN", 1, true},
    {"NeutronsTabbed", "pbso4n", "PBSO4.CWN", 3, true},
    {"XraysFixedColumns", "pbso4x", "PBSO4.XRA", 1, false},
    {"XraysTabbed", "pbso4x", "PBSO4.XRA", 3, false},
};

INSTANTIATE_TEST_SUITE_P(Examples, KstrMonitorProfile, testing::ValuesIn(Mp_Cases),
                         [](const auto &info) { return info.param.name; });

} // namespace
