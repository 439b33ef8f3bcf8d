// kstr as a process on control files whose box limits the run writes back: the next run
// must refine in the same box, on every data kind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/kstr_run_files.h"
#include "tests/functional/process.h"
#include "tests/support/fortran_reads.h"

namespace fs = std::filesystem;
using lkrn_test::lines_of;
using lkrn_test::read_file;
using lkrn_test::write_file;

namespace {

const fs::path Limits_Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

struct Limit {
    int n;
    std::string low, high;
};

// The limit lines of a control file: parameter number, lower and upper limit as read.
std::vector<std::vector<double>> limit_lines(const fs::path &pcr,
                                             std::vector<std::string> *texts = nullptr) {
    std::vector<std::vector<double>> out;
    bool in = false;
    for (const std::string &l : lines_of(read_file(pcr))) {
        if (l.rfind("! Limits for selected parameters", 0) == 0) {
            in = true;
            continue;
        }
        if (!in)
            continue;
        if (l.rfind("!", 0) == 0)
            break;
        if (texts != nullptr)
            texts->push_back(l);
        std::istringstream s(l);
        double n = 0, low = 0, high = 0;
        s >> n >> low >> high;
        EXPECT_FALSE(s.fail()) << l;
        out.push_back({n, low, high});
    }
    return out;
}

// The length a of every cell of a control file.
std::vector<double> cell_lengths_a(const fs::path &pcr) {
    std::vector<double> out;
    const auto lines = lines_of(read_file(pcr));
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].find("#Cell Info") != std::string::npos)
            out.push_back(std::stod(lines[i + 1]));
    EXPECT_FALSE(out.empty());
    return out;
}

// The example with Nre set to the count of limits and the limit lines put before the plot
// range.
bool with_limits(const fs::path &pcr, const std::vector<Limit> &limits) {
    std::string text = read_file(pcr);
    const std::string head = "!Nph Dum Ias Nre Cry Opt Aut\n";
    std::size_t at = text.find(head);
    if (at == std::string::npos)
        return false;
    at += head.size();
    std::istringstream s(text.substr(at, text.find('\n', at) - at));
    std::vector<int> v(7);
    for (int &x : v)
        s >> x;
    v[3] = static_cast<int>(limits.size());
    std::string line;
    for (int x : v)
        line += lkrn_kstr_run_files::fmt("%4.0f", x);
    text.replace(at, text.find('\n', at) - at, line);
    std::string lines = "! Limits for selected parameters :\n";
    for (const Limit &l : limits)
        lines += lkrn_kstr_run_files::fmt("%4.0f", l.n) + "  " + l.low + "  " + l.high +
                 "      0.0000   0  limit\n";
    const std::size_t plot = text.find("!  2Th1/TOF1");
    if (plot == std::string::npos)
        return false;
    text.insert(plot, lines);
    write_file(pcr, text);
    return true;
}

} // namespace

// A limit on a cell length shared by two phases or two patterns holds the refined length
// within it and comes back as given: converted to the reciprocal metric once more for the
// second, it held a at 0.0142 A (1/a^2 of 8.4 A) and wrote that back, as a run that ended well.
// Limits past the four decimals of their columns (a width's lower limit of 5E-5, a cell
// length to five decimals) or past their twelve columns (a scale's upper one of 2.5E7) come
// back as given, and the file written back runs again: four decimals moved the box (5E-5
// came back as 0, 0.01234567 as 0.0123). A lower limit of 1E-20, which keeps a Biso above 0,
// is beyond any number of decimals: it came back as 0.0000.
TEST(Kstr_Box_Limits, LimitsComeBackAsGivenOnEveryDataKind) {
    struct Case {
        const char *example, *code;
        std::vector<Limit> limits;
        bool cell_a = false; // the first limit is on a, the cell of every phase block
    };
    const std::vector<Case> cases = {
        // CW X-ray: W, scale, zero shift.
        {"pbso4x",
         "pbso4x",
         {{25, "0.00005", "0.01234567"}, {24, "0.0", "25000000.0"}, {1, "-0.123456", "0.05"}}},
        // CW neutron: zero shift, a Biso, a cell length.
        {"pbso4n",
         "pbso4n",
         {{1, "-0.00012345", "0.0012345"},
          {10, "0.0", "123456.7"},
          {29, "8.40001", "8.55"},
          {13, "1.0E-20", "5.0"}}},
        // Time of flight: Sig-2, Gam-1 and the cubic cell.
        {"lab6tof",
         "lab6tof",
         {{8, "0.5", "100000000.0"}, {9, "0.000015", "25.0"}, {10, "4.1", "4.20003"}}},
        // Two phases, one magnetic, on one cell; X-ray and neutron patterns of one phase.
        {"lamno3n", "lamno3n_two_phases", {{25, "5.70001", "5.74"}, {1, "-0.2", "0.000025"}}, true},
        {"pbso4nx", "pbso4nx", {{36, "8.4", "8.55"}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        lkrn_test::Scratch_Dir dir;
        const fs::path d = dir.path();
        lkrn_kstr_run_files::copy_into(d, {Limits_Examples / c.example});
        const fs::path pcr = d / (std::string(c.code) + ".pcr");
        ASSERT_TRUE(with_limits(pcr, c.limits));
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            const auto r = lkrn_kstr_run_files::kstr(d, c.code);
            ASSERT_EQ(r.status, 0) << r.out;
            std::vector<std::string> texts;
            const auto back = limit_lines(pcr, &texts);
            ASSERT_EQ(back.size(), c.limits.size());
            // Number, limits, step and boundary condition, as a Fortran program reads them.
            const auto fortran = lkrn_test::fortran_reads(texts, std::vector<int>(texts.size(), 5));
            if (lkrn_test::fortran_reads_available()) {
                ASSERT_EQ(fortran.size(), c.limits.size());
                for (std::size_t k = 0; k < fortran.size(); ++k) {
                    EXPECT_EQ(fortran[k].iostat, 0) << texts[k];
                    EXPECT_EQ(fortran[k].values[1], std::strtof(c.limits[k].low.c_str(), nullptr))
                        << texts[k];
                    EXPECT_EQ(fortran[k].values[2], std::strtof(c.limits[k].high.c_str(), nullptr))
                        << texts[k];
                }
            }
            for (std::size_t k = 0; k < back.size(); ++k) {
                const Limit &l = c.limits[k];
                EXPECT_EQ(back[k][0], l.n);
                EXPECT_EQ(static_cast<float>(back[k][1]), std::strtof(l.low.c_str(), nullptr))
                    << l.n;
                EXPECT_EQ(static_cast<float>(back[k][2]), std::strtof(l.high.c_str(), nullptr))
                    << l.n;
            }
            if (c.cell_a)
                for (const double a : cell_lengths_a(pcr)) {
                    EXPECT_GE(a, std::stod(c.limits[0].low));
                    EXPECT_LE(a, std::stod(c.limits[0].high));
                }
        }
    }
}
