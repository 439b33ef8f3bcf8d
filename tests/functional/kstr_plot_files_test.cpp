// kstr's IGOR (Prf 2) and Grace (Prf 7) profile files of the PbSO4 neutron example refined
// from its counts normalised to a monitor, as measured and summed to 1E10 (the scale and
// background started at the same factor): the observed intensities read back by blanks must be
// the data file's counts times the factor, to six figures of the largest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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

const fs::path Pf_Example = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "pbso4n";

struct Pf_Case {
    std::string name;
    double factor;
    int prf;
    friend void PrintTo(const Pf_Case &c, std::ostream *os) { *os << c.name; }
};

std::vector<double> pf_numbers(const std::string &text) {
    std::istringstream s(text);
    std::vector<double> v;
    for (double x; s >> x;)
        v.push_back(x);
    return v;
}

// The counts of the example's GSAS bank, ten (i2,f6.0) fields a line, from 10 degrees by 0.05.
std::vector<double> pf_counts() {
    const auto lines = lkrn_test::lines_of(lkrn_test::read_file(Pf_Example / "PBSO4.CWN"));
    std::size_t i = 0;
    while (i < lines.size() && lines[i].rfind("BANK", 0) != 0)
        ++i;
    std::vector<double> counts;
    for (++i; i < lines.size(); ++i)
        for (std::size_t at = 0; at < lines[i].size(); at += 8) {
            std::string f = lines[i].substr(at, 8);
            f.resize(8, ' ');
            const auto y = pf_numbers(f.substr(2));
            if (!y.empty() && counts.size() < 2919)
                counts.push_back(y[0]);
        }
    return counts;
}

// The example in dir with the counts times the factor as an x y sigma file (Ins 10), its scale
// and background started at the factor, and the profile file prf.
void pf_prepare(const Pf_Case &c, const std::vector<double> &counts, const fs::path &dir) {
    for (const auto &e : fs::directory_iterator(Pf_Example))
        fs::copy_file(e.path(), dir / e.path().filename());
    std::string data = "! PbSO4 neutron counts scaled\n";
    char b[96];
    for (std::size_t k = 0; k < counts.size(); ++k) {
        std::snprintf(b, sizeof b, "%10.4f %16.8e %16.8e\n", 10.0 + 0.05 * static_cast<double>(k),
                      counts[k] * c.factor, std::sqrt(std::max(counts[k], 1.0)) * c.factor);
        data += b;
    }
    lkrn_test::write_file(dir / "scaled.xy", data);
    const auto lines = lkrn_test::lines_of(lkrn_test::read_file(dir / "pbso4n.pcr"));
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string l = lines[i];
        const std::string before = i > 0 ? lines[i - 1] : std::string();
        if (l == "PBSO4.CWN") {
            l = "scaled.xy";
        } else if (before.rfind("!Ipr Ppl Ioc", 0) == 0) {
            auto v = pf_numbers(l.substr(0, l.find('!')));
            v.at(6) = c.prf;
            v.at(7) = 10;
            l.clear();
            for (double x : v) {
                std::snprintf(b, sizeof b, "%4d", static_cast<int>(x));
                l += b;
            }
        } else if (before.rfind("!   Background coefficients", 0) == 0) {
            const auto v = pf_numbers(l);
            l.clear();
            for (double x : v) {
                std::snprintf(b, sizeof b, "%14.6e", x * c.factor);
                l += b;
            }
        } else if (before.rfind("!  Scale", 0) == 0) {
            const std::size_t end = l.find(' ', l.find_first_not_of(' '));
            std::snprintf(b, sizeof b, "  %.6e", c.factor);
            l = b + l.substr(end);
        }
        out += l + "\n";
    }
    lkrn_test::write_file(dir / "pbso4n.pcr", out);
}

// The x and observed intensity of each point of the profile file.
std::vector<std::pair<double, double>> pf_observed(const fs::path &file, int prf) {
    const auto lines = lkrn_test::lines_of(lkrn_test::read_file(file));
    std::vector<std::pair<double, double>> points;
    const std::string first = prf == 2 ? "BEGIN" : "@target G0.S0";
    const std::size_t skip = prf == 2 ? 1 : 2;
    std::size_t i = 0;
    while (i < lines.size() && lines[i] != first)
        ++i;
    for (i += skip; i < lines.size(); ++i) {
        const auto v = pf_numbers(lines[i]);
        if (lines[i].empty() ||
            !(lines[i][0] == ' ' || std::isdigit(static_cast<unsigned char>(lines[i][0]))) ||
            v.size() < 2)
            break;
        EXPECT_EQ(v.size(), prf == 2 ? 4u : 2u) << lines[i];
        points.emplace_back(v[0], v[1]);
    }
    return points;
}

class KstrPlotFiles : public testing::TestWithParam<Pf_Case> {};

TEST_P(KstrPlotFiles, ObservedCountsOfAnySizeReadBack) {
    const Pf_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    const auto counts = pf_counts();
    ASSERT_EQ(counts.size(), 2919u);
    pf_prepare(c, counts, dir.path());
    const auto r = lkrn_test::run_process(KSTR_PATH, {"pbso4n"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    const auto points = pf_observed(dir.path() / (c.prf == 2 ? "pbso4n.prf" : "pbso4n.agr"), c.prf);
    // IGOR writes every point, Grace those outside the excluded region (past 155.88).
    ASSERT_EQ(points.size(), c.prf == 2 ? 2919u : 2918u);
    const double largest = *std::max_element(counts.begin(), counts.end()) * c.factor;
    int wrong = 0;
    for (const auto &[x, y] : points) {
        const auto k = static_cast<std::size_t>(std::lround((x - 10.0) / 0.05));
        ASSERT_LT(k, counts.size()) << x;
        const double want = counts[k] * c.factor;
        if (std::fabs(y - want) > 5.1e-6 * largest + 1e-6 * want && ++wrong <= 5)
            ADD_FAILURE() << "at " << x << ": " << y << " for " << want;
    }
    EXPECT_EQ(wrong, 0);
}

const Pf_Case Pf_Cases[] = {
    {"IgorNormalised", 1.0e-6, 2},  {"IgorMeasured", 1.0, 2},  {"IgorSummed", 1.0e7, 2},
    {"GraceNormalised", 1.0e-6, 7}, {"GraceMeasured", 1.0, 7}, {"GraceSummed", 1.0e7, 7},
};

INSTANTIATE_TEST_SUITE_P(Example, KstrPlotFiles, testing::ValuesIn(Pf_Cases),
                         [](const auto &info) { return info.param.name; });

} // namespace
