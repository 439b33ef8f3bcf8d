// kstr as a process on experiments at the edges of what is measured: long cell axes at short
// wavelengths, whose indices outgrow the packed code of a reflection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;
using lkrn_test::read_file;
using lkrn_test::run_process;
using lkrn_test::write_file;

namespace {

const fs::path Extremes_Data = fs::path(LATKERN_TEST_DATA);
const fs::path Extremes_Examples = Extremes_Data / ".." / ".." / "examples";

struct Line_Edit {
    std::string from, to;
};

// Each line that begins with `from` replaced by `to`; false when a `from` begins none.
bool edit_lines(const fs::path &file, const std::vector<Line_Edit> &edits) {
    std::string text = "\n" + read_file(file);
    for (const Line_Edit &e : edits) {
        const std::size_t hit = text.find("\n" + e.from);
        if (hit == std::string::npos)
            return false;
        text.replace(hit + 1, text.find('\n', hit + 1) - hit - 1, e.to);
    }
    write_file(file, text.substr(1));
    return true;
}

// The number after `key` in text, or NaN.
double figure_after(const std::string &text, const std::string &key) {
    const std::size_t at = text.find(key);
    if (at == std::string::npos)
        return std::nan("");
    std::istringstream s(text.substr(at + key.size()));
    double v = std::nan("");
    s >> v;
    return v;
}

// The line of text that holds `part`, or nothing.
std::string line_with(const std::string &text, const std::string &part) {
    const std::size_t at = text.find(part);
    if (at == std::string::npos)
        return {};
    const std::size_t begin = text.rfind('\n', at);
    const std::size_t from = begin == std::string::npos ? 0 : begin + 1;
    return text.substr(from, text.find('\n', at) - from);
}

// The unique reflections of an orthogonal cell with 1/d in [lo, hi] and an index above 127,
// counted by walking h, k, l >= 0 (the Laue classes mmm and 4/mmm) without the library.
int beyond_code(double a, double b, double c, double lo, double hi,
                const std::function<bool(int, int, int)> &allowed) {
    int n = 0;
    const int H = static_cast<int>(hi * a) + 1, K = static_cast<int>(hi * b) + 1,
              L = static_cast<int>(hi * c) + 1;
    for (int h = 0; h <= H; ++h)
        for (int k = 0; k <= K; ++k)
            for (int l = 0; l <= L; ++l) {
                if ((h == 0 && k == 0 && l == 0) || !allowed(h, k, l))
                    continue;
                const double q = std::sqrt(h * h / (a * a) + k * k / (b * b) + l * l / (c * c));
                if (q >= lo && q <= hi && std::max({h, k, l}) > 127)
                    ++n;
            }
    return n;
}

bool pnma(int h, int k, int l) {
    if (h == 0 && (k + l) % 2 != 0)
        return false;
    if (l == 0 && h % 2 != 0)
        return false;
    if (h == 0 && l == 0 && k % 2 != 0)
        return false;
    return !(h == 0 && k == 0 && l % 2 != 0);
}

bool p4mmm(int h, int k, int) {
    return k <= h;
}

} // namespace

// A reflection whose index lies beyond -128..127 cannot be coded and is left out; the listing
// and the console give how many, so that the missing peaks of a long axis are not silent. The
// count matches a walk of the reflections inside the printed range, for constant-wavelength
// X-rays (two wavelengths) and neutrons, for time of flight and for single-crystal intensities
// calculated from the symmetry; a cell that stays inside the code prints no warning.
TEST(KstrExtremes, ReflectionsBeyondTheIndexCodeAreCountedAndReported) {
    struct Case {
        const char *name;
        fs::path folder; // an example's, copied whole, or the control file alone
        const char *code;
        std::vector<Line_Edit> edits;
        double a, b, c;
        bool (*allowed)(int, int, int);
        bool time_of_flight;
    };
    const std::string pbso4_cell = "   8.480000   5.398000   6.958000";
    const std::vector<Case> cases{
        {"X-rays, Cu K-alpha1/2, c of 150 A",
         Extremes_Examples / "pbso4x",
         "pbso4x",
         {{"   0   7  -5   1   0", "   2   7  -5   1   0   0   0   0   0   0   0   0   0   0"},
          {pbso4_cell, "   8.480000   5.398000 150.000000  90.000000  90.000000  90.000000"}},
         8.48,
         5.398,
         150.0,
         pnma,
         false},
        {"neutrons, 1.909 A, c of 150 A",
         Extremes_Examples / "pbso4n",
         "pbso4n",
         {{"   1   7  -5   1   0", "   3   7  -5   1   0   0   0   0   0   0   0   0   0   0"},
          {pbso4_cell, "   8.480000   5.398000 150.000000  90.000000  90.000000  90.000000"}},
         8.48,
         5.398,
         150.0,
         pnma,
         false},
        {"time of flight, d from 0.45 A, c of 150 A",
         Extremes_Examples / "lab6tof",
         "lab6tof",
         {{"  -1   9  -5   2   0", "  -3   9  -5   2   0   0   0   0   0   0   1   0   0   0"},
          {"P m -3 m", "P 4/m m m                <--Space group symbol"},
          {"   4.150000   4.150000   4.150000",
           "   4.150000   4.150000 150.000000  90.000000  90.000000  90.000000"}},
         4.15,
         4.15,
         150.0,
         p4mmm,
         true},
        {"single-crystal intensities calculated, Mo K-alpha, c of 150 A",
         Extremes_Data / "single_crystal" / "pbso4_simulation.pcr",
         "pbso4_simulation",
         {{pbso4_cell, "   8.480000   5.398000 150.000000  90.000000  90.000000  90.000000"}},
         8.48,
         5.398,
         150.0,
         pnma,
         false},
        {"the shipped neutron example",
         Extremes_Examples / "pbso4n",
         "pbso4n",
         {},
         8.48,
         5.398,
         6.958,
         pnma,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        if (fs::is_directory(c.folder))
            for (const auto &e : fs::directory_iterator(c.folder))
                fs::copy_file(e.path(), dir.path() / e.path().filename());
        else
            fs::copy_file(c.folder, dir.path() / c.folder.filename());
        const std::string code = c.code;
        ASSERT_TRUE(edit_lines(dir.path() / (code + ".pcr"), c.edits));
        const auto r = run_process(KSTR_PATH, {code}, dir.path());
        const std::string out = read_file(dir.path() / (code + ".out"));
        const double lo = c.time_of_flight ? 0.0 : figure_after(out, "S(1/d)min:");
        const double hi = figure_after(out, "S(1/d)max:");
        ASSERT_TRUE(std::isfinite(lo) && std::isfinite(hi)) << out;
        const int expected = beyond_code(c.a, c.b, c.c, lo, hi, c.allowed);
        const double listed =
            figure_after(line_with(out, " reflections left out: an index lies beyond -128..127"),
                         " => WARNING: ");
        const double told =
            figure_after(r.out, " WARNING: reflections left out, an index beyond -128..127:");
        if (expected == 0) {
            EXPECT_TRUE(std::isnan(listed)) << out;
            EXPECT_TRUE(std::isnan(told)) << r.out;
            EXPECT_EQ(r.status, 0) << r.out;
            continue;
        }
        EXPECT_GT(expected, 100);
        EXPECT_EQ(listed, expected) << out;
        EXPECT_EQ(told, expected) << r.out;
    }
}

namespace {

// A count of data sets beyond the bytes of the control file (a damaged line) stops the run at
// that line, before the list of their names is sized from it.
TEST(KstrExtremes, DataSetCountsBeyondTheControlFileStopAtTheirLine) {
    for (const char *count : {"50000000", "2000000000"}) {
        SCOPED_TRACE(count);
        lkrn_test::Scratch_Dir dir;
        const fs::path pcr = dir.path() / "nacl_laue.pcr";
        fs::copy_file(Extremes_Data / "single_crystal" / "nacl_laue.pcr", pcr);
        fs::copy_file(Extremes_Data / "single_crystal" / "NaCl_laue.int",
                      dir.path() / "NaCl_laue.int");
        ASSERT_TRUE(edit_lines(pcr, {{"         1         0         0         0",
                                      std::string("  ") + count +
                                          "         0         0         0          0.00000"
                                          "          1.30000          0.00100"}}));
        const auto run = run_process(KSTR_PATH, {"nacl_laue"}, dir.path());
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_NE(run.out.find(std::string(" => Pattern#  1: Laue_Sets = ") + count +
                               ", more data sets than the control file has lines"),
                  std::string::npos)
            << run.out;
        EXPECT_NE(run.out.find("at line:     17 !"), std::string::npos) << run.out;
    }
}

} // namespace
