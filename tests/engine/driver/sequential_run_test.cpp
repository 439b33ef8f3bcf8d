// kstr's sequential mode as a process over a series of the shipped PbSO4
// neutron pattern with damaged files between good copies: each damaged file
// is named on the screen with its reason and left out, the series goes on from
// the model of the last good file, the end lists the files left out, and the
// status is 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

const fs::path Sequential_Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

// The first lines of the pattern file, as many as given.
std::string head_lines(const std::string &text, int n) {
    std::size_t at = 0;
    for (int i = 0; i < n && at != std::string::npos; ++i)
        at = text.find('\n', at + 1);
    return text.substr(0, at == std::string::npos ? text.size() : at + 1);
}

// Bytes of every value, as a binary file holds them (the same each time).
std::string binary_bytes(std::size_t n) {
    std::string b(n, '\0');
    std::uint32_t x = 12345u;
    for (char &c : b) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    return b;
}

// Chi2 of every cycle of each run, from the series log (a run ends at its line
// of 80 dashes).
std::vector<std::vector<double>> chi2_by_run(const std::string &log) {
    std::vector<std::vector<double>> runs(1);
    for (const std::string &l : lkrn_test::lines_of(log)) {
        if (l == std::string(80, '-')) {
            runs.emplace_back();
            continue;
        }
        const std::size_t k = l.find(" Chi2:");
        if (l.rfind(" => R-Factors:", 0) != 0 || k == std::string::npos)
            continue;
        std::istringstream in(l.substr(k + 6));
        double v = 0;
        in >> v;
        runs.back().push_back(v);
    }
    runs.pop_back(); // after the last file's dashes
    return runs;
}

} // namespace

TEST(Sequential_Run, DamagedFilesAreLeftOutAndTheSeriesGoesOnFromTheLastGoodModel) {
    lkrn_test::Scratch_Dir dir;
    const std::string pattern = lkrn_test::read_file(Sequential_Examples / "pbso4n" / "PBSO4.CWN");
    fs::copy_file(Sequential_Examples / "pbso4n" / "pbso4n.pcr", "abc.pcr");
    struct Case {
        std::string file, text, reason; // an empty reason: a good file
    };
    const std::vector<Case> cases{
        {"yy1.cwn", pattern, ""},
        {"yy2.cwn", "", " => The data file yy2.cwn is empty"},
        {"yy3.cwn", binary_bytes(4000), " => Error in the input GSAS-file: BANK not found!"},
        {"yy4.cwn", head_lines(pattern, 2),
         " => Error in the input GSAS-file yy4.cwn, line 2: the bank holds no point"},
        // Half the records: the BANK line announces all of them.
        {"yy5.cwn", head_lines(pattern, 150),
         " => Error in the input GSAS-file yy5.cwn, line 2: the BANK line declares 2919 "
         "points, the file ends after 1480 (line 150)"},
        {"yy6.cwn", pattern, ""},
    };
    for (const Case &c : cases)
        lkrn_test::write_file(c.file, c.text);

    const auto r = lkrn_test::run_process(
        KSTR_PATH, {"seq", "abc", "yy.cwn", "1", "6", "nnnnn", "n"}, dir.path());
    EXPECT_EQ(r.status, 1) << r.out;
    const std::vector<std::string> out = lkrn_test::lines_of(r.out);
    std::vector<std::string> listed;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const std::string head = "      ## Kestrand processing " + c.file;
        const auto at = std::find_if(out.begin(), out.end(),
                                     [&](const std::string &l) { return l.rfind(head, 0) == 0; });
        ASSERT_NE(at, out.end()) << r.out;
        if (c.reason.empty()) {
            EXPECT_EQ(at->substr(59, 9), ": Chi2 = ");
            continue;
        }
        EXPECT_EQ(*at, head + std::string(59 - head.size(), ' ') + ": left out");
        ASSERT_NE(at + 1, out.end());
        EXPECT_EQ(*(at + 1), c.reason);
        listed.push_back("    " + c.file);
    }
    const std::vector<std::string> end{" => Data files left out:           4",
                                       listed[0],
                                       listed[1],
                                       listed[2],
                                       listed[3],
                                       " => Number of processed files:     2",
                                       " => Data files left out...Details in abc.log file"};
    ASSERT_GE(out.size(), end.size());
    EXPECT_EQ(std::vector<std::string>(out.end() - static_cast<long>(end.size()), out.end()), end);

    // Six runs in the log; the good copy after the damaged files starts where
    // the first good one ended, not from a damaged file's model.
    const auto chi2 = chi2_by_run(lkrn_test::read_file("abc.log"));
    ASSERT_EQ(chi2.size(), 6u);
    for (std::size_t k = 1; k <= 4; ++k)
        EXPECT_TRUE(chi2[k].empty()) << k;
    ASSERT_GE(chi2[0].size(), 2u);
    ASSERT_FALSE(chi2[5].empty());
    EXPECT_GT(chi2[0].front(), 10.0 * chi2[0].back()); // from the starting model
    EXPECT_NEAR(chi2[5].front(), chi2[0].back(), 0.02 * chi2[0].back());
    EXPECT_FALSE(fs::exists("abc.out"));
    EXPECT_FALSE(fs::exists("abc.sum"));
}
