// kstr on the shipped examples with options that put large numbers into fields laid out
// for angles: a time of flight past 100000 microseconds, the origin of a polynomial
// background in microseconds, the GoF of a fit weighted by its calculated counts. Every such
// number is written in full, never as asterisks, and a value that fits keeps its columns.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/kstr_run_files.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

const fs::path Lf_Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

std::vector<double> lf_numbers(const std::string &text) {
    std::istringstream s(text);
    std::vector<double> v;
    for (double x; s >> x;)
        v.push_back(x);
    return v;
}

// The lines of a run file that start with head.
std::vector<std::string> lf_lines(const fs::path &file, const std::string &head) {
    std::vector<std::string> found;
    for (const std::string &line : lkrn_test::lines_of(lkrn_test::read_file(file)))
        if (line.rfind(head, 0) == 0)
            found.push_back(line);
    return found;
}

// (Chi2 - 1) sqrt((N-P+C)/2) by hand, from the last block of all non-excluded points of the
// listing: its conventional Chi2 carries four digits, N-P+C is an integer.
double lf_gof_sigmas(const fs::path &out) {
    const auto lines = lkrn_test::lines_of(lkrn_test::read_file(out));
    double chi2 = NAN, npc = NAN;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind(" ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS", 0) != 0)
            continue;
        for (std::size_t j = i + 1; j < lines.size() && j < i + 16; ++j) {
            if (lines[j].rfind(" => N-P+C:", 0) == 0)
                npc = lf_numbers(lines[j].substr(10)).at(0);
            const std::string conv = " => Conventional Rietveld Rp,Rwp,Re and Chi2:";
            if (lines[j].rfind(conv, 0) == 0)
                chi2 = lf_numbers(lines[j].substr(conv.size())).at(3);
        }
    }
    return (chi2 - 1.0) * std::sqrt(npc / 2.0);
}

struct Lf_Field {
    std::string file; // extension of the run file
    std::string head; // the text before the number
    double value;     // NAN: by hand from the listing's Chi2
    double tolerance;
    int columns; // the layout's columns when the value fits them, else 0
};

struct Lf_Case {
    std::string name, example, code;
    std::vector<std::pair<std::string, std::string>> edits; // of the control file
    std::vector<Lf_Field> fields;
};

const std::string Lf_Chebyshev_Second_Set =
    "       11.00       21.00       31.00       41.00       51.00       61.00\n"
    "       0.000       0.000       0.000       0.000       0.000       0.000\n"
    "        0.00        0.00        0.00        0.00        0.00        0.00\n";

const Lf_Case Lf_Cases[] = {
    // Time of flight as shipped: the largest time of the range, 103815.5135, in float.
    {"TofAsShipped",
     "lab6tof",
     "lab6tof",
     {},
     {{".out", " => The max. scatt. variable (gen.ref.) is: ", 103815.5156, 5e-5, 0}}},
    // A polynomial background about 50000 microseconds and the IGOR profile file, whose
    // axis command IGOR reads back.
    {"TofPolynomialAndIgor",
     "lab6tof",
     "lab6tof",
     {{"  -1   9  -5   2", "  -1   9   0   2"},
      {"!   Background coefficients/codes  for Pattern#  1  (Chebychev polynomials, up to 24 "
       "coefficients)",
       "!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)"},
      {Lf_Chebyshev_Second_Set,
       "       11.00       21.00       31.00       41.00       51.00       61.00\n"},
      {"   0   0   1   0   0   0   1  10   0   0   0",
       "   0   0   1   0   0   0   2  10   0   0   0"}},
     {{".out", " => Origin of polynomial at 2theta/TOF/E(KeV): ", 50000.0, 5e-4, 0},
      {".prf", "X SetAxis bottom  6777.08, ", 103815.52, 5e-3, 0}}},
    // Constant-wavelength neutrons weighted by the calculated counts: a Chi2 near 400 on
    // 2900 points puts the GoF some 15000 standard deviations away.
    {"NeutronCountWeights",
     "pbso4n",
     "pbso4n",
     {{"   1   7  -5   1   0   0   0   0", "   1   7  -5   1   0   0   1   0"}},
     {{".sum", " => N-sigma of the GoF: ", NAN, 2e-3, 0}}},
    // As shipped, values that fit keep the layout's columns: neutrons, whose largest angle
    // is capped at 2theta = 179 degrees, and Cu K-alpha X-rays.
    {"NeutronAsShipped",
     "pbso4n",
     "pbso4n",
     {},
     {{".out", " => The max. scatt. variable (gen.ref.) is: ", 179.0, 5e-7, 10}}},
    {"XrayAsShipped", "pbso4x", "pbso4x", {}, {{".sum", " => N-sigma of the GoF: ", NAN, 2e-3, 8}}},
};

void PrintTo(const Lf_Case &c, std::ostream *os) {
    *os << c.name;
}

class KstrListingFields : public testing::TestWithParam<Lf_Case> {};

TEST_P(KstrListingFields, LargeNumbersAreWrittenInFull) {
    const Lf_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    fs::copy(Lf_Examples / c.example, dir.path(), fs::copy_options::recursive);
    const fs::path pcr = dir.path() / (c.code + ".pcr");
    std::string lacking;
    ASSERT_TRUE(lkrn_kstr_run_files::edit_control_file(pcr, c.edits, lacking)) << lacking;

    const auto r = lkrn_test::run_process(KSTR_PATH, {c.code}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    for (const Lf_Field &f : c.fields) {
        const auto lines = lf_lines(dir.path() / (c.code + f.file), f.head);
        ASSERT_FALSE(lines.empty()) << f.head;
        const double want =
            std::isnan(f.value) ? lf_gof_sigmas(dir.path() / (c.code + ".out")) : f.value;
        for (const std::string &line : lines)
            EXPECT_EQ(line.find('*', f.head.size()), std::string::npos) << line;
        // The first such line is the one of all points (the GoF of the Bragg points follows).
        const std::string field = lines[0].substr(f.head.size());
        const auto v = lf_numbers(field);
        ASSERT_FALSE(v.empty()) << lines[0];
        EXPECT_NEAR(v[0], want, f.tolerance * std::fabs(want)) << lines[0];
        if (f.columns > 0) {
            EXPECT_EQ(field.size(), static_cast<std::size_t>(f.columns)) << lines[0];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, KstrListingFields, testing::ValuesIn(Lf_Cases),
                         [](const auto &info) { return info.param.name; });

} // namespace
