// Runs of the PbSO4 examples that refine nothing, so that the structure factors
// of the profile pass are kept (the pass compares the atoms at its first
// reflection only), against the same runs with every reflection summed at its
// call: the same files, line for line, but for the dates and CPU times.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/model/work_arrays.h"
#include "engine/structure_factors/nuclear_lanes.h"
#include "tests/engine/support/run_in_process.h"
#include "tests/engine/support/scratch_dir.h"

namespace fs = std::filesystem;
namespace sfac = lkrn_structure_factors;

namespace {

const fs::path Kept_Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

// The example's control file with every code cleared (a code is 10 n + 1, n from 1): a
// run that refines nothing and computes the pattern, whose structure factors take no
// derivatives.
std::string nothing_refined(const std::string &pcr) {
    const std::regex code(R"((^|\s)-?[1-9]\d*1\.0+(?=\s|$))");
    std::string out;
    bool codes = false;
    std::istringstream in(pcr);
    for (std::string line; std::getline(in, line);) {
        if (line.find("!Number of refined parameters") != std::string::npos) {
            line = "       0    !Number of refined parameters";
            codes = true;
        } else if (codes && !line.starts_with("!")) {
            line = std::regex_replace(line, code, "$1 0.00");
        }
        out += line + "\n";
    }
    return out;
}

std::vector<std::string> unstamped(const fs::path &file) {
    std::vector<std::string> v;
    for (const std::string &line : lkrn_test::lines_of(file)) {
        bool stamp = line.find("CPU") != std::string::npos || line.ends_with(" minutes");
        for (const char *mark : {"Date:", "Time:", "DATE & TIME", "Date and Time"})
            stamp = stamp || line.find(mark) != std::string::npos;
        if (!stamp)
            v.push_back(line);
    }
    return v;
}

struct Kept_Run {
    fs::path dir;
    std::uint64_t trusted = 0;
};

void refine_kept(const std::string &example, bool kept, const fs::path &dir, Kept_Run &r) {
    fs::create_directories(dir);
    for (const auto &e : fs::directory_iterator(Kept_Examples / example))
        fs::copy_file(e.path(), dir / e.path().filename());
    const fs::path pcr = dir / (example + ".pcr");
    std::ifstream in(pcr);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    in.close();
    std::ofstream(pcr) << nothing_refined(text);
    fs::current_path(dir);
    sfac::detail::use_kept_results(kept);
    const std::uint64_t trusted = sfac::detail::kept_results_trusted();
    EXPECT_EQ(lkrn_test::run_refinement(example), 0) << example;
    r.dir = dir;
    r.trusted = sfac::detail::kept_results_trusted() - trusted;
    sfac::detail::use_kept_results(true);
    lkrn_work_arrays::Deallocate_Work_Arrays();
}

TEST(Nuclear_Kept_Run, PatternsComputeAsWithEveryReflectionSummedAtItsCall) {
    lkrn_test::Scratch_Dir scratch;
    for (const char *example : {"pbso4n", "pbso4x"}) {
        SCOPED_TRACE(example);
        Kept_Run alone, kept;
        refine_kept(example, false, scratch.path() / "alone" / example, alone);
        refine_kept(example, true, scratch.path() / "kept" / example, kept);
        fs::current_path(scratch.path());
        // One pass: its calls after the first take the state on the sweep's word.
        EXPECT_EQ(alone.trusted, 0u);
        EXPECT_GT(kept.trusted, 0u);
        for (const char *ext : {".sum", ".prf", ".out"}) {
            const fs::path a = alone.dir / (std::string(example) + ext),
                           b = kept.dir / (std::string(example) + ext);
            ASSERT_TRUE(fs::exists(a)) << a;
            const auto la = unstamped(a), lb = unstamped(b);
            EXPECT_GT(la.size(), 10u) << a;
            ASSERT_EQ(la.size(), lb.size()) << ext;
            for (std::size_t i = 0; i < la.size(); ++i)
                ASSERT_EQ(la[i], lb[i]) << ext << " line " << i + 1;
        }
    }
}

} // namespace
