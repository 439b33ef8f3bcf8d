// Phases that list their operators line by line: the group, its reflections and the refined
// values do not depend on where the list gives the identity. Each run is compared with the
// same file whose identity (with its magnetic matrix lines) comes first. A line that reads as
// no operator, or as another one, stops the run with its text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/engine/support/run_in_process.h"
#include "tests/engine/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
const fs::path Operator_Data = fs::path(LATKERN_TEST_DATA);
const fs::path Operator_Examples = Operator_Data / ".." / ".." / "examples";

// Each block of operator lines with its identity (and the matrix lines after it) moved last.
std::vector<std::string> identity_last(const std::vector<std::string> &pcr, int &moved) {
    const auto op_line = [](const std::string &l) { return l.rfind("SYMM", 0) == 0; };
    const auto sub_line = [](const std::string &l) {
        return l.rfind("MSYM", 0) == 0 || l.rfind("DSYM", 0) == 0;
    };
    std::vector<std::string> out;
    for (std::size_t i = 0; i < pcr.size();) {
        if (!op_line(pcr[i]) || pcr[i].find("x,y,z") == std::string::npos) {
            out.push_back(pcr[i++]);
            continue;
        }
        std::vector<std::string> identity{pcr[i++]};
        while (i < pcr.size() && sub_line(pcr[i]))
            identity.push_back(pcr[i++]);
        while (i < pcr.size() && (op_line(pcr[i]) || sub_line(pcr[i])))
            out.push_back(pcr[i++]);
        out.insert(out.end(), identity.begin(), identity.end());
        ++moved;
    }
    return out;
}

// The run's summary without its date and time, and its reflection files.
std::vector<std::string> run_results(const std::string &code) {
    std::vector<std::string> r;
    for (const std::string &l : lkrn_test::lines_of(code + ".sum"))
        if (l.find("Date:") == std::string::npos && l.find("minutes") == std::string::npos)
            r.push_back(l);
    for (int p = 1; p <= 4; ++p)
        for (const std::string &l : lkrn_test::lines_of(code + std::to_string(p) + ".hkl"))
            r.push_back(l);
    return r;
}

std::vector<std::string> run_in(const fs::path &folder, const std::string &code,
                                const fs::path &pcr, bool move, int &moved) {
    lkrn_test::Scratch_Dir dir;
    for (const auto &e : fs::directory_iterator(folder))
        if (e.path().extension() != ".pcr")
            fs::copy_file(e.path(), dir.path() / e.path().filename());
    std::vector<std::string> lines = lkrn_test::lines_of(pcr);
    if (move)
        lines = identity_last(lines, moved);
    {
        std::ofstream out(dir.path() / (code + ".pcr"));
        for (const std::string &l : lines)
            out << l << "\n";
    }
    EXPECT_EQ(lkrn_test::run_refinement(code), 0);
    return run_results(code);
}

TEST(Listed_Operators_Run, TheIdentityAnywhereInTheListRefinesAsWhenFirst) {
    struct Case {
        fs::path folder, pcr;
        int blocks; // operator blocks whose identity moves
    };
    // P n m a listed, in another origin and in P b n m; the magnetic phase of LaMnO3 with
    // one magnetic matrix line an operator.
    const std::vector<Case> cases = {
        {Operator_Examples / "pbso4n", Operator_Data / "engine" / "pbso4n_cif_operators.pcr", 3},
        {Operator_Examples / "lamno3n", Operator_Examples / "lamno3n" / "lamno3n_two_phases.pcr",
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pcr.filename().string());
        int moved = 0;
        const std::vector<std::string> first = run_in(c.folder, "ops", c.pcr, false, moved);
        const std::vector<std::string> last = run_in(c.folder, "ops", c.pcr, true, moved);
        EXPECT_EQ(moved, c.blocks);
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(last, first);
    }
}

TEST(Listed_Operators_Run, ALineThatIsNoOperatorStopsTheRunWithItsText) {
    const std::string listed = "SYMM -x+1/2,-y,z+1/2";
    const struct {
        std::string line, reason;
    } cases[] = {
        {"SYMM -x+1/2,-y,z+1/0", "zero denominator"},
        {"SYMM -x+1/2,-y,z+1/2,x", "more than three components"},
        {"SYMM -x+1/2,-y,2z+1/2", "determinant not +1 or -1"},
        {"SYMM -x+1/2,-y,q+1/2", "Invalid character"},
        {"SYMM -x+1/2,-y,z+1/2  ! a comment after the operator", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        lkrn_test::Scratch_Dir dir;
        fs::copy_file(Operator_Examples / "pbso4n" / "PBSO4.CWN", dir.path() / "PBSO4.CWN");
        std::vector<std::string> lines =
            lkrn_test::lines_of(Operator_Data / "engine" / "pbso4n_cif_operators.pcr");
        const auto at = std::find(lines.begin(), lines.end(), listed);
        ASSERT_NE(at, lines.end());
        *at = c.line; // in phase 2
        {
            std::ofstream out("bad.pcr");
            for (const std::string &l : lines)
                out << l << "\n";
        }
        const int status = lkrn_test::run_refinement("bad");
        bool named = false;
        for (const std::string &m : lkrn_test::Captured_Messages)
            named =
                named || (m.find("Phase#  2:  Wrong operator (" + c.reason) != std::string::npos &&
                          m.find(c.line) != std::string::npos);
        EXPECT_EQ(status != 0, !c.reason.empty());
        EXPECT_EQ(named, !c.reason.empty());
    }
}

} // namespace
