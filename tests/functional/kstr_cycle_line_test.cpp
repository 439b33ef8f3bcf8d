// kstr writes the cycle line back with the convergence limit and the relaxation factors its
// user gave, and the excluded regions with their limits: a factor of 0.004 written as 0.00
// would let the next run move nothing under it, a limit at half a step rounded to two
// decimals would exclude one point more. Control files of each layout of the line (one
// pattern, two patterns, time of flight, the one-pattern layout with its data range on the
// same line) are refined twice.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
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

const fs::path Cycle_Sources = fs::path(LATKERN_TEST_DATA) / ".." / "..";
const std::string Cycle_Heading = "!NCY  Eps  R_at  R_an  R_pr  R_gl";
const std::string Region_Heading = "! Excluded regions (LowT  HighT) for Pattern#";

struct Cycle_Case {
    const char *name;
    const char *pcr;                 // under the checkout
    const char *copy_from = nullptr; // a data file the one-pattern layout reads under its code
    const char *copy_to = nullptr;
    const char *title_prefix = "";
    const char *region_low = nullptr; // the first excluded region's lower limit
};

// The index of the first line of values under the heading.
std::size_t line_under(const std::vector<std::string> &lines, const std::string &heading) {
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].starts_with(heading))
            return i + 1;
    return lines.size();
}

class Kstr_Cycle_Line : public testing::TestWithParam<Cycle_Case> {};

} // namespace

TEST_P(Kstr_Cycle_Line, ConvergenceLimitAndRelaxationFactorsAreWrittenBackAsGiven) {
    const Cycle_Case &c = GetParam();
    // Eps, R_at, R_an, R_pr, R_gl: values that two decimals do not hold, one they do.
    const std::vector<std::string> given = {"0.007", "0.004", "0.125", "0.0004", "0.35"};
    lkrn_test::Scratch_Dir dir;
    const fs::path pcr = Cycle_Sources / c.pcr;
    const std::string code = pcr.stem().string();
    for (const auto &e : fs::directory_iterator(pcr.parent_path()))
        if (e.is_regular_file())
            fs::copy_file(e.path(), dir.path() / e.path().filename());
    if (c.copy_from)
        fs::copy_file(dir.path() / c.copy_from, dir.path() / c.copy_to);
    std::vector<std::string> lines = lines_of(read_file(pcr));
    lines[0] = c.title_prefix + lines[0];
    const std::size_t at = line_under(lines, Cycle_Heading);
    ASSERT_LT(at, lines.size());
    std::vector<std::string> w = lkrn_test::words_of(lines[at]);
    ASSERT_GE(w.size(), 6u) << lines[at];
    std::string edited = " 3";
    for (std::size_t k = 0; k < w.size(); ++k)
        edited += "  " + (k >= 1 && k <= 5 ? given[k - 1] : k == 0 ? std::string() : w[k]);
    lines[at] = edited;
    const std::size_t region = line_under(lines, Region_Heading);
    if (c.region_low) {
        ASSERT_LT(region, lines.size());
        lines[region] =
            std::string("  ") + c.region_low + "  " + lkrn_test::words_of(lines[region]).at(1);
    }
    std::string text;
    for (const std::string &l : lines)
        text += l + "\n";
    write_file(dir.path() / (code + ".pcr"), text);

    // Factors this small leave a start far off still far off after three cycles: the update
    // then goes to the .new file, which the second run reads in place of the control file.
    std::string first;
    for (int run = 1; run <= 2; ++run) {
        const fs::path written = dir.path() / (code + ".new");
        fs::remove(written);
        const auto r = run_process(KSTR_PATH, {code}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        if (fs::exists(written))
            fs::rename(written, dir.path() / (code + ".pcr"));
        const auto out = lines_of(read_file(dir.path() / (code + ".pcr")));
        const std::size_t i = line_under(out, Cycle_Heading);
        ASSERT_LT(i, out.size());
        const std::vector<std::string> back = lkrn_test::words_of(out[i]);
        ASSERT_EQ(back.size(), w.size()) << out[i];
        EXPECT_EQ(back[0], "3");
        for (std::size_t k = 1; k <= 5; ++k)
            EXPECT_EQ(std::stof(back[k]), std::stof(given[k - 1]))
                << "value " << k << ": " << out[i];
        if (c.region_low) {
            const std::size_t j = line_under(out, Region_Heading);
            ASSERT_LT(j, out.size());
            EXPECT_EQ(std::stof(lkrn_test::words_of(out[j]).at(0)), std::stof(c.region_low))
                << out[j];
        }
        // Read and written again, the line does not move.
        if (run == 1)
            first = out[i];
        else
            EXPECT_EQ(out[i], first);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, Kstr_Cycle_Line,
    // The limits lie half a step of the data (0.025 and 0.05 degrees) beyond the last point
    // they leave in; the time-of-flight one below the first point, with three decimals.
    testing::Values(
        Cycle_Case{"one_pattern", "examples/pbso4x/pbso4x.pcr", nullptr, nullptr, "", "150.0125"},
        Cycle_Case{"two_patterns", "examples/pbso4nx/pbso4nx.pcr", nullptr, nullptr, "", "150.025"},
        Cycle_Case{"time_of_flight", "examples/lab6tof/lab6tof.pcr", nullptr, nullptr, "", "0.125"},
        Cycle_Case{"one_pattern_layout", "tests/data/single_crystal/nacl_one_pattern.pcr",
                   "NaCl.int", "nacl_one_pattern.int", "COMM "}),
    [](const testing::TestParamInfo<Cycle_Case> &i) { return std::string(i.param.name); });
