// kstr on the shipped examples with every count multiplied by a large factor, as a pattern
// summed over many detectors or runs gives it: the refined scale, the reflection table of the
// listing and the reflection file (Hkl 1) must carry the factor times the values of the run
// on the counts as measured, each number apart from the next and none as asterisks. The
// reference is the run on the unscaled counts: multiplying the counts, the background and
// the starting scale by k leaves the fit the same and multiplies every intensity by k.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

const fs::path Sc_Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

enum class Sc_Data { Gsas_Std, Gsas_Esd, Xye };

struct Sc_Case {
    std::string name, example, code, data;
    Sc_Data kind;
    double factor;
    friend void PrintTo(const Sc_Case &c, std::ostream *os) { *os << c.name; }
};

std::vector<double> sc_numbers(const std::string &text) {
    std::istringstream s(text);
    std::vector<double> v;
    for (double x; s >> x;)
        v.push_back(x);
    return v;
}

std::string sc_g(double v) {
    char b[32];
    std::snprintf(b, sizeof b, " %.8g", v);
    return b;
}

// The example's pattern as x y sigma lines, y and sigma times k.
void sc_write_pattern(const fs::path &from, Sc_Data kind, double k, const fs::path &to) {
    const auto lines = lkrn_test::lines_of(lkrn_test::read_file(from));
    std::string out = "# counts times" + sc_g(k) + "\n";
    auto point = [&](double x, double y, double s) {
        char b[96];
        std::snprintf(b, sizeof b, "%.5f %.9g %.9g\n", x, y * k, s * k);
        out += b;
    };
    if (kind == Sc_Data::Xye) {
        for (const std::string &l : lines)
            if (const auto v = sc_numbers(l); l.rfind('#', 0) != 0 && v.size() >= 3)
                point(v[0], v[1], v[2]);
        lkrn_test::write_file(to, out);
        return;
    }
    // GSAS CONST banks: start and step in centidegrees, ten fields of eight columns a line,
    // (i2,f6.0) count pairs for STD, value and its sigma for ESD.
    std::size_t i = 0;
    while (i < lines.size() && lines[i].rfind("BANK", 0) != 0)
        ++i;
    ASSERT_LT(i, lines.size()) << from;
    std::istringstream bank(lines[i].substr(4));
    int number = 0, points = 0, records = 0;
    std::string type;
    double start = 0, step = 0;
    bank >> number >> points >> records >> type >> start >> step;
    std::vector<double> values;
    for (++i; i < lines.size(); ++i)
        for (std::size_t c = 0; c < lines[i].size(); c += 8) {
            std::string f = lines[i].substr(c, 8);
            f.resize(8, ' ');
            if (kind == Sc_Data::Gsas_Std) {
                const auto n = sc_numbers(f.substr(0, 2));
                const auto y = sc_numbers(f.substr(2));
                if (y.empty())
                    continue;
                values.push_back(y[0]);
                values.push_back(std::sqrt(std::max(y[0], 1.0) / (n.empty() ? 1.0 : n[0])));
            } else if (const auto y = sc_numbers(f); !y.empty()) {
                values.push_back(y[0]);
            }
        }
    for (int p = 0; p < points && 2 * static_cast<std::size_t>(p) + 1 < values.size(); ++p)
        point(0.01 * (start + p * step), values[2 * p], values[2 * p + 1]);
    lkrn_test::write_file(to, out);
}

// The example's control file on the converted pattern, listing its reflections (Hkl 1) and
// its parameter records (Rpa 1), with the background and the scales times k.
void sc_write_control_file(const Sc_Case &c, double k, const fs::path &to) {
    const auto lines =
        lkrn_test::lines_of(lkrn_test::read_file(Sc_Examples / c.example / (c.code + ".pcr")));
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string l = lines[i];
        const std::string before = i > 0 ? lines[i - 1] : std::string();
        if (l == c.data) {
            l = "scaled.xye";
        } else if (before.rfind("!Ipr Ppl Ioc", 0) == 0) {
            auto v = sc_numbers(l.substr(0, l.find('!')));
            v.at(7) = 10; // Ins: x y sigma
            v.at(8) = 1;  // Hkl
            l.clear();
            for (double x : v) {
                char b[16];
                std::snprintf(b, sizeof b, "%4d", static_cast<int>(x));
                l += b;
            }
        } else if (before.rfind("!Mat Pcr NLI Rpa", 0) == 0) {
            auto v = sc_numbers(l);
            v.at(3) = 1; // Rpa: the parameter records
            l.clear();
            for (double x : v) {
                char b[16];
                std::snprintf(b, sizeof b, "%4d", static_cast<int>(x));
                l += b;
            }
        } else if (before.find("Background coefficients/codes") != std::string::npos ||
                   before.rfind("!  Scale", 0) == 0) {
            auto v = sc_numbers(l);
            const bool scale_line = before.rfind("!  Scale", 0) == 0;
            l.clear();
            for (std::size_t j = 0; j < v.size(); ++j)
                l += sc_g(j == 0 || !scale_line ? v[j] * k : v[j]);
        }
        out += l + "\n";
    }
    lkrn_test::write_file(to, out);
}

struct Sc_Run {
    std::string listing, summary, hkl, records;
};

// The example run on its counts times k, in a folder of its own.
Sc_Run sc_run(const Sc_Case &c, double k, const fs::path &dir) {
    fs::create_directories(dir);
    sc_write_pattern(Sc_Examples / c.example / c.data, c.kind, k, dir / "scaled.xye");
    sc_write_control_file(c, k, dir / (c.code + ".pcr"));
    const auto r = lkrn_test::run_process(KSTR_PATH, {c.code}, dir);
    EXPECT_EQ(r.status, 0) << r.out;
    auto text = [&](const char *ext) {
        const fs::path f = dir / (c.code + ext);
        return fs::exists(f) ? lkrn_test::read_file(f) : std::string();
    };
    return {text(".out"), text(".sum"), text(".hkl"), text(".rpa")};
}

// The numbers after head on the last line that starts with it.
std::vector<double> sc_last(const std::string &text, const std::string &head, std::string &line) {
    line.clear();
    for (const std::string &l : lkrn_test::lines_of(text))
        if (l.rfind(head, 0) == 0)
            line = l;
    return line.empty() ? std::vector<double>{} : sc_numbers(line.substr(head.size()));
}

// The lines of the listing's reflection tables (after each header, up to the blank line).
std::vector<std::string> sc_table(const std::string &listing) {
    std::vector<std::string> rows;
    const auto lines = lkrn_test::lines_of(listing);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("   No.  Code", 0) != 0)
            continue;
        for (std::size_t j = i + 2; j < lines.size() && !lines[j].empty(); ++j)
            rows.push_back(lines[j]);
    }
    return rows;
}

// The records of the reflection file: the lines after the column titles.
std::vector<std::string> sc_records(const std::string &hkl) {
    std::vector<std::string> rows;
    bool on = false;
    for (const std::string &l : lkrn_test::lines_of(hkl)) {
        if (l.rfind(" Code h", 0) == 0) {
            on = true;
            continue;
        }
        if (on && !sc_numbers(l).empty())
            rows.push_back(l);
    }
    return rows;
}

// Each row of the scaled run has the numbers of its row of the unscaled one, those at the
// given columns times k (to the rounding of the unscaled one's decimals), the others equal.
void sc_expect_rows(const std::vector<std::string> &plain, const std::vector<std::string> &big,
                    const std::vector<std::size_t> &intensities, double k, double rounding,
                    const char *what) {
    ASSERT_FALSE(plain.empty()) << what;
    ASSERT_EQ(big.size(), plain.size()) << what;
    for (std::size_t r = 0; r < plain.size(); ++r) {
        EXPECT_EQ(big[r].find('*'), std::string::npos) << what << ": " << big[r];
        const auto a = sc_numbers(plain[r]), b = sc_numbers(big[r]);
        ASSERT_EQ(b.size(), a.size()) << what << ":\n" << plain[r] << "\n" << big[r];
        // Single precision: each to 2e-4 of the largest intensity of its row (a difference
        // of two large ones has no more figures).
        double largest = 0;
        for (std::size_t i : intensities)
            largest = std::max(largest, std::fabs(a.at(i)));
        for (std::size_t i : intensities)
            EXPECT_NEAR(b.at(i) / k, a.at(i), rounding + 2e-4 * largest)
                << what << " column " << i << ":\n"
                << plain[r] << "\n"
                << big[r];
    }
}

class KstrSummedCounts : public testing::TestWithParam<Sc_Case> {};

TEST_P(KstrSummedCounts, IntensitiesAndScaleKeepEveryFigure) {
    const Sc_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    const Sc_Run plain = sc_run(c, 1.0, dir.path() / "plain");
    const Sc_Run big = sc_run(c, c.factor, dir.path() / "summed");

    // The scale with its shift and deviation (listing), with its deviation (summary and
    // parameter records).
    const bool tof = c.kind == Sc_Data::Xye;
    for (const auto &[head, plain_text, big_text] :
         {std::tuple{std::string(" => Overall scale factor: "), plain.listing, big.listing},
          std::tuple{
              std::string(tof ? " => Overall scale factor : " : " => overall scale factor : "),
              plain.summary, big.summary},
          std::tuple{std::string("SCAL "), plain.records, big.records}}) {
        std::string pl, bl;
        const auto a = sc_last(plain_text, head, pl), b = sc_last(big_text, head, bl);
        ASSERT_FALSE(a.empty()) << head;
        EXPECT_EQ(bl.find('*'), std::string::npos) << bl;
        ASSERT_EQ(b.size(), a.size()) << pl << "\n" << bl;
        EXPECT_NEAR(b[0] / c.factor, a[0], 1e-5 * a[0]) << pl << "\n" << bl;
        EXPECT_NEAR(b.back() / c.factor, a.back(), 1e-3 * a.back()) << pl << "\n" << bl;
    }
    // No. code h k l Mult Hw x Icalc [Imag] Iobs Sigma ...: each table's header says which.
    const bool magnetic = plain.listing.find("      Icalc       Imag") != std::string::npos;
    const std::vector<std::size_t> table =
        magnetic ? std::vector<std::size_t>{8, 9, 10, 11} : std::vector<std::size_t>{8, 9, 10};
    sc_expect_rows(sc_table(plain.listing), sc_table(big.listing), table, c.factor, 0.051,
                   "reflection table");
    // code h k l Mult d x H Iobs Icalc Iobs-Icalc.
    sc_expect_rows(sc_records(plain.hkl), sc_records(big.hkl), {8, 9, 10}, c.factor, 0.051,
                   "reflection file");
}

const Sc_Case Sc_Cases[] = {
    // Constant-wavelength neutrons and X-rays, a magnetic phase with its own intensity column,
    // and time of flight.
    {"Neutrons", "pbso4n", "pbso4n", "PBSO4.CWN", Sc_Data::Gsas_Std, 1e7},
    {"Xrays", "pbso4x", "pbso4x", "PBSO4.XRA", Sc_Data::Gsas_Std, 1e6},
    {"MagneticNeutrons", "lamno3n", "lamno3n", "LaMnO3_50k.gsas", Sc_Data::Gsas_Esd, 1e7},
    {"TimeOfFlight", "lab6tof", "lab6tof", "PG3_17541.xye", Sc_Data::Xye, 1e6},
};

INSTANTIATE_TEST_SUITE_P(Examples, KstrSummedCounts, testing::ValuesIn(Sc_Cases),
                         [](const auto &info) { return info.param.name; });

// The same with counts in absolute units, a millionth of the measured ones or less: the
// scale, its shift and its deviation keep their figures (the scale of a millionth was written
// 0.000001481 with a deviation of 0.000000006, of a billionth 0.000000001 and 0.000000000).
class KstrSmallCounts : public testing::TestWithParam<Sc_Case> {};

TEST_P(KstrSmallCounts, ScaleKeepsItsFigures) {
    const Sc_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    const Sc_Run plain = sc_run(c, 1.0, dir.path() / "plain");
    const Sc_Run small = sc_run(c, c.factor, dir.path() / "small");
    const bool tof = c.kind == Sc_Data::Xye;
    for (const auto &[head, plain_text, small_text] :
         {std::tuple{std::string(" => Overall scale factor: "), plain.listing, small.listing},
          std::tuple{
              std::string(tof ? " => Overall scale factor : " : " => overall scale factor : "),
              plain.summary, small.summary},
          std::tuple{std::string("SCAL "), plain.records, small.records}}) {
        std::string pl, sl;
        const auto a = sc_last(plain_text, head, pl), b = sc_last(small_text, head, sl);
        ASSERT_FALSE(a.empty()) << head;
        ASSERT_EQ(b.size(), a.size()) << pl << "\n" << sl;
        // Single precision: the value to 1e-5, the deviation to 1e-3 (four figures).
        EXPECT_NEAR(b[0] / c.factor, a[0], 1e-5 * a[0]) << pl << "\n" << sl;
        EXPECT_NEAR(b.back() / c.factor, a.back(), 1e-3 * a.back()) << pl << "\n" << sl;
        // Each number apart from the one before it.
        EXPECT_EQ(sl.find('*'), std::string::npos) << sl;
        std::istringstream fields(sl.substr(head.size()));
        std::size_t n = 0;
        for (std::string w; fields >> w;)
            ++n;
        EXPECT_EQ(n, b.size()) << sl;
    }
    // The unscaled run keeps the layout's nine decimals.
    std::string pl;
    sc_last(plain.summary, tof ? " => Overall scale factor : " : " => overall scale factor : ", pl);
    const auto dot = pl.find('.');
    ASSERT_NE(dot, std::string::npos) << pl;
    EXPECT_EQ(pl.find(' ', dot) - dot - 1, 9u) << pl;
}

const Sc_Case Small_Cases[] = {
    {"Neutrons", "pbso4n", "pbso4n", "PBSO4.CWN", Sc_Data::Gsas_Std, 1e-6},
    {"Xrays", "pbso4x", "pbso4x", "PBSO4.XRA", Sc_Data::Gsas_Std, 1e-6},
    {"MagneticNeutrons", "lamno3n", "lamno3n", "LaMnO3_50k.gsas", Sc_Data::Gsas_Esd, 1e-9},
    {"TimeOfFlight", "lab6tof", "lab6tof", "PG3_17541.xye", Sc_Data::Xye, 1e-9},
};

INSTANTIATE_TEST_SUITE_P(Examples, KstrSmallCounts, testing::ValuesIn(Small_Cases),
                         [](const auto &info) { return info.param.name; });

} // namespace
