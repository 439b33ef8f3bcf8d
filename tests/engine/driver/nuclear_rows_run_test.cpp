// Refinements of the shipped examples with the nuclear sums taken from rows of
// phases (where the processor has AVX2) and with every reflection summed on
// its own: the same agreement factors within 0.01 (their last printed digit).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/model/work_arrays.h"
#include "engine/structure_factors/fast_rows.h"
#include "engine/structure_factors/nuclear_lanes.h"
#include "tests/engine/support/run_in_process.h"
#include "tests/engine/support/scratch_dir.h"

namespace fs = std::filesystem;
namespace sfac = lkrn_structure_factors;

namespace {

const fs::path Nuclear_Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

// The summary's agreement lines (Rp, Rwp, Rexp, Chi2; Bragg and F R-factors),
// as words.
std::vector<std::vector<std::string>> result_words(const fs::path &sum) {
    std::ifstream in(sum);
    std::vector<std::vector<std::string>> v;
    for (std::string line; std::getline(in, line);) {
        if (line.find("Rwp:") == std::string::npos && line.find("R-factor:") == std::string::npos)
            continue;
        std::istringstream words(line);
        v.emplace_back();
        for (std::string w; words >> w;)
            v.back().push_back(w);
    }
    return v;
}

bool number(const std::string &w, double &x) {
    char *end = nullptr;
    x = std::strtod(w.c_str(), &end);
    return end != w.c_str() && *end == '\0';
}

struct Nuclear_Refined {
    std::vector<std::vector<std::string>> words;
    std::uint64_t served = 0;
};

Nuclear_Refined refine_nuclear_rows(const std::string &example, bool rows) {
    lkrn_test::Scratch_Dir dir;
    for (const auto &e : fs::directory_iterator(Nuclear_Examples / example))
        fs::copy_file(e.path(), dir.path() / e.path().filename());
    sfac::detail::use_nuclear_rows(rows);
    const std::uint64_t before = sfac::detail::nuclear_rows_served();
    EXPECT_EQ(lkrn_test::run_refinement(example), 0) << example;
    Nuclear_Refined r{result_words(example + ".sum"), sfac::detail::nuclear_rows_served() - before};
    sfac::detail::use_nuclear_rows(true);
    lkrn_work_arrays::Deallocate_Work_Arrays();
    return r;
}

TEST(Nuclear_Rows_Run, ExamplesRefineAsWithEveryReflectionSummedAlone) {
    if (!sfac::detail::wide_rows_available())
        GTEST_SKIP() << "no AVX2 here";
    // PbSO4's five atoms and four operators sum their own lanes: those runs
    // show that the rows, which LaB6's 24 operators take, change nothing else.
    for (const auto &[example, rows_serve] :
         {std::pair{"pbso4n", false}, {"pbso4x", false}, {"lab6tof", true}}) {
        const Nuclear_Refined alone = refine_nuclear_rows(example, false),
                              rows = refine_nuclear_rows(example, true);
        EXPECT_EQ(alone.served, 0u) << example;
        EXPECT_EQ(rows.served > 0, rows_serve) << example;
        ASSERT_EQ(alone.words.size(), rows.words.size()) << example;
        ASSERT_GE(alone.words.size(), 3u) << example;
        for (std::size_t i = 0; i < alone.words.size(); ++i) {
            ASSERT_EQ(alone.words[i].size(), rows.words[i].size()) << example << " line " << i;
            for (std::size_t j = 0; j < alone.words[i].size(); ++j) {
                const std::string &a = alone.words[i][j], &b = rows.words[i][j];
                double x = 0, y = 0;
                if (!number(a, x) || !number(b, y)) {
                    EXPECT_EQ(a, b) << example << " line " << i;
                    continue;
                }
                EXPECT_NEAR(x, y, 0.0101) << example << " line " << i << ": " << a << " and " << b;
            }
        }
    }
}

} // namespace
