// Runs of the PbSO4 examples that refine nothing, so that the structure factors
// of the profile pass are kept (the pass compares the atoms at its first
// reflection only), against the same runs with every reflection summed at its
// call: the same files, line for line, but for the dates and CPU times. Runs
// that refine the scale and the profile only take no atomic derivatives, and
// compute what they computed with them.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/driver/refinement_cycles.h"
#include "engine/driver/run_driver.h"
#include "engine/model/engine_tables.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/order_reflections.h"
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

// The example with its atoms' codes cleared and the codes after them renumbered to
// follow on: the zero, background, scale, profile and cell stay refined, three cycles.
std::string atoms_fixed(const std::string &pcr) {
    const std::regex code(R"((^|\s)(-?)([1-9]\d*)1\.0+(?=\s|$))");
    std::istringstream in(pcr);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Pass 1: the numbers on the code lines of the atom list (a line after an atom line,
    // which follows the "!Atom" header).
    std::vector<int> atom_numbers;
    std::vector<bool> atom_codes(lines.size(), false);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].starts_with("!Atom"))
            continue;
        for (std::size_t j = i + 2; j < lines.size() && !lines[j].starts_with("!"); j += 2)
            atom_codes[j] = true;
    }
    auto numbers = [&](const std::string &line, auto f) {
        std::string out;
        auto at = line.cbegin();
        for (std::sregex_iterator m(line.begin(), line.end(), code), e; m != e; ++m) {
            out.append(at, (*m)[0].first);
            out += f(m->str(1), m->str(2), std::stoi(m->str(3)));
            at = (*m)[0].second;
        }
        out.append(at, line.cend());
        return out;
    };
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (atom_codes[i])
            numbers(lines[i], [&](const std::string &, const std::string &, int n) {
                atom_numbers.push_back(n);
                return std::string();
            });
    std::string out;
    bool codes = false;
    int kept = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        if (line.find("!Number of refined parameters") != std::string::npos) {
            codes = true;
        } else if (codes && !line.starts_with("!")) {
            line = numbers(line, [&](const std::string &lead, const std::string &sign, int n) {
                if (atom_codes[i])
                    return lead + "0.00";
                int below = 0;
                for (int a : atom_numbers)
                    below += a < n;
                kept = std::max(kept, n - below);
                return lead + sign + std::to_string(n - below) + "1.00";
            });
        }
        out += line + "\n";
    }
    // Three cycles show the derivatives' part.
    out = std::regex_replace(out, std::regex(R"(\n *\d+( +0\.10 +1\.00))"), "\n  3$1");
    const std::string count = "!Number of refined parameters";
    const auto at = out.find(count);
    const auto start = out.rfind('\n', at) + 1;
    return out.substr(0, start) + "      " + std::to_string(kept) + "    " + out.substr(at);
}

// Each cycle's ordering of the reflections first clears the marks of the phases without
// refined atom parameters: the pass then takes every atomic derivative, as it did before
// the marks were read.
void order_with_derivatives(int pattern, int npts) {
    lkrn_engine_tables::No_Refined_Atom_Params.fill(false);
    lkrn_order_reflections::Order_Reflections(pattern, npts);
}

TEST(Nuclear_Kept_Run, ScaleAndProfileRefinedTakeNoAtomDerivatives) {
    lkrn_test::Scratch_Dir scratch;
    for (const char *example : {"pbso4n", "pbso4x"}) {
        SCOPED_TRACE(example);
        Kept_Run run[2];
        for (int with_derivatives = 0; with_derivatives < 2; ++with_derivatives) {
            const fs::path dir = scratch.path() / (with_derivatives ? "deriv" : "plain") / example;
            fs::create_directories(dir);
            for (const auto &e : fs::directory_iterator(Kept_Examples / example))
                fs::copy_file(e.path(), dir / e.path().filename());
            const fs::path pcr = dir / (std::string(example) + ".pcr");
            std::ifstream in(pcr);
            const std::string text{std::istreambuf_iterator<char>(in), {}};
            in.close();
            std::ofstream(pcr) << atoms_fixed(text);
            fs::current_path(dir);
            auto routines = lkrn_refinement_cycles::Default_Cycle_Routines();
            routines.Order_Reflections = order_with_derivatives;
            if (with_derivatives)
                lkrn_run_driver::Cycle_Routines_Override = &routines;
            const std::uint64_t trusted = sfac::detail::kept_results_trusted();
            EXPECT_EQ(lkrn_test::run_refinement(example), 0);
            lkrn_run_driver::Cycle_Routines_Override = nullptr;
            run[with_derivatives] = {dir, sfac::detail::kept_results_trusted() - trusted};
            lkrn_work_arrays::Deallocate_Work_Arrays();
        }
        // The next run refines the atoms: the mark of the run before is gone with its model.
        {
            const fs::path dir = scratch.path() / "atoms" / example;
            fs::create_directories(dir);
            for (const auto &e : fs::directory_iterator(Kept_Examples / example))
                fs::copy_file(e.path(), dir / e.path().filename());
            const fs::path pcr = dir / (std::string(example) + ".pcr");
            std::ifstream in(pcr);
            std::string text{std::istreambuf_iterator<char>(in), {}};
            in.close();
            // One cycle is enough.
            text = std::regex_replace(text, std::regex(R"(\n *\d+( +0\.10 +1\.00))"), "\n  1$1");
            std::ofstream(pcr) << text;
            fs::current_path(dir);
            const std::uint64_t trusted = sfac::detail::kept_results_trusted();
            EXPECT_EQ(lkrn_test::run_refinement(example), 0);
            EXPECT_FALSE(lkrn_engine_tables::No_Refined_Atom_Params(1));
            EXPECT_EQ(sfac::detail::kept_results_trusted(), trusted);
            lkrn_work_arrays::Deallocate_Work_Arrays();
        }
        fs::current_path(scratch.path());
        // The phase's structure factors are kept over each pass: no derivatives are asked.
        EXPECT_GT(run[0].trusted, 0u);
        EXPECT_EQ(run[1].trusted, 0u);
        for (const char *ext : {".sum", ".prf"}) {
            const fs::path a = run[1].dir / (std::string(example) + ext),
                           b = run[0].dir / (std::string(example) + ext);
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
