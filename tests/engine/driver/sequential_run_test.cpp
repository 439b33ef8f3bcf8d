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

// The Chi2 each run printed last, from the series log: the profile's of a powder pattern, the
// intensities' of a single-crystal one.
std::vector<double> last_chi2_by_run(const std::string &log) {
    std::vector<double> runs(1, -1.0);
    for (const std::string &l : lkrn_test::lines_of(log)) {
        if (l == std::string(80, '-')) {
            runs.push_back(-1.0);
            continue;
        }
        std::size_t k = std::string::npos;
        if (l.rfind(" => R-Factors:", 0) == 0)
            k = l.find(" Chi2:") + 6;
        else if (l.find("Chi2(Intens):") != std::string::npos)
            k = l.find("Chi2(Intens):") + 13;
        if (k != std::string::npos)
            std::istringstream(l.substr(k)) >> runs.back();
    }
    runs.pop_back();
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

namespace {

// The pattern with every count 0 (its lines and columns kept): a file that reads, on which the
// cycles end abnormally. GSAS layouts from their third line on; x y e columns get y 0 and e 1.
std::string flat_pattern(const std::string &text, bool xye) {
    std::string out;
    int n = 0;
    for (const std::string &l : lkrn_test::lines_of(text)) {
        std::string f = l;
        if (xye && !l.empty() && l[0] != '#')
            f = l.substr(0, l.find(' ')) + " 0.0 1.0";
        else if (!xye && ++n > 2)
            for (char &c : f)
                if (c >= '1' && c <= '9')
                    c = '0';
        out += f + "\n";
    }
    return out;
}

// The header of the NaCl list, then its first reflections with F^2 0 (they read; the cycles end
// abnormally), or a line that does not read (no reflection at all).
std::string nacl_int(bool unreadable) {
    const auto lines = lkrn_test::lines_of(
        lkrn_test::read_file(fs::path(LATKERN_TEST_DATA) / "single_crystal" / "NaCl.int"));
    std::string out = lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n";
    if (unreadable)
        return out + "   1   1   1  abc\n";
    for (std::size_t i = 3; i < 40; ++i)
        out += lines[i].substr(0, 12) + "     0.0    1.00   1\n";
    return out;
}

} // namespace

// A run whose cycles end abnormally (a singular matrix on a pattern without counts) writes
// nothing back: in every data kind its file is named as left out with the reason, the next file
// starts from the last good model, and the series ends with status 1. So is a list of integrated
// intensities that its reader stops on.
TEST(Sequential_Run, RunsWithoutResultsAreLeftOutInEveryDataKind) {
    const fs::path single = fs::path(LATKERN_TEST_DATA) / "single_crystal";
    struct Case {
        std::string name;
        fs::path pcr, data;
        std::string ext, bad, reason; // the second file of three
    };
    const std::string abnormal = "=> The refinement of yy2%s ended abnormally: nothing is written "
                                 "back (details in abc.log)";
    const auto xray = lkrn_test::read_file(Sequential_Examples / "pbso4x" / "PBSO4.XRA");
    const auto neutron = lkrn_test::read_file(Sequential_Examples / "pbso4n" / "PBSO4.CWN");
    const auto tof = lkrn_test::read_file(Sequential_Examples / "lab6tof" / "PG3_17541.xye");
    const std::vector<Case> cases{
        {"X-ray GSAS", Sequential_Examples / "pbso4x" / "pbso4x.pcr",
         Sequential_Examples / "pbso4x" / "PBSO4.XRA", ".XRA", flat_pattern(xray, false), ""},
        {"neutron GSAS", Sequential_Examples / "pbso4n" / "pbso4n.pcr",
         Sequential_Examples / "pbso4n" / "PBSO4.CWN", ".cwn", flat_pattern(neutron, false), ""},
        {"time of flight", Sequential_Examples / "lab6tof" / "lab6tof.pcr",
         Sequential_Examples / "lab6tof" / "PG3_17541.xye", ".xye", flat_pattern(tof, true), ""},
        {"single crystal", single / "nacl.pcr", single / "NaCl.int", ".int", nacl_int(false), ""},
        {"single crystal, unreadable", single / "nacl.pcr", single / "NaCl.int", ".int",
         nacl_int(true), "Zero reflections!!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        fs::copy_file(c.pcr, "abc.pcr");
        fs::copy_file(c.data, "yy1" + c.ext);
        lkrn_test::write_file("yy2" + c.ext, c.bad);
        fs::copy_file(c.data, "yy3" + c.ext);
        const auto r = lkrn_test::run_process(
            KSTR_PATH, {"seq", "abc", "yy" + c.ext, "1", "3", "nnnnn", "n"}, dir.path());
        EXPECT_EQ(r.status, 1) << r.out;
        const std::vector<std::string> out = lkrn_test::lines_of(r.out);
        const auto line_of = [&](const std::string &file) {
            const std::string head = "      ## Kestrand processing " + file;
            return std::find_if(out.begin(), out.end(),
                                [&](const std::string &l) { return l.rfind(head, 0) == 0; });
        };
        // A good file's line gives the Chi2 its run printed last.
        const auto printed = last_chi2_by_run(lkrn_test::read_file("abc.log"));
        ASSERT_EQ(printed.size(), 3u);
        for (std::size_t k : {0u, 2u}) {
            const auto at = line_of("yy" + std::to_string(k + 1) + c.ext);
            ASSERT_NE(at, out.end()) << r.out;
            ASSERT_EQ(at->substr(59, 9), ": Chi2 = ") << *at;
            EXPECT_GT(printed[k], 0.1);
            // The log prints three digits.
            EXPECT_NEAR(std::stod(at->substr(68)), printed[k], 5e-3 * printed[k] + 1e-3) << *at;
        }
        const std::string bad = "yy2" + c.ext;
        const auto at = line_of(bad);
        ASSERT_NE(at, out.end()) << r.out;
        EXPECT_EQ(at->substr(59), ": left out");
        ASSERT_NE(at + 1, out.end());
        std::string reason = c.reason;
        if (reason.empty())
            reason = abnormal.substr(0, abnormal.find("%s")) + c.ext +
                     abnormal.substr(abnormal.find("%s") + 2);
        EXPECT_EQ(*(at + 1), " " + reason);
        const std::vector<std::string> end{" => Data files left out:           1", "    " + bad,
                                           " => Number of processed files:     2",
                                           " => Data files left out...Details in abc.log file"};
        ASSERT_GE(out.size(), end.size());
        EXPECT_EQ(std::vector<std::string>(out.end() - static_cast<long>(end.size()), out.end()),
                  end);
        const std::string log = lkrn_test::read_file("abc.log");
        EXPECT_NE(log.find(" => Data file left out of the series: " + bad), std::string::npos);
        // The third file starts where the first ended (powder runs print their Chi2 each cycle).
        const auto chi2 = chi2_by_run(log);
        ASSERT_EQ(chi2.size(), 3u);
        if (!chi2[0].empty()) {
            ASSERT_FALSE(chi2[2].empty());
            EXPECT_NEAR(chi2[2].front(), chi2[0].back(), 0.02 * chi2[0].back());
        }
    }
}

// The multi-pattern form: the control file names the data files of the next run, and a run
// without results leaves it naming the same file, so the series stops there rather than refine
// that file again under the next number.
TEST(Sequential_Run, MultiPatternSeriesStopsAtARunWithoutResults) {
    lkrn_test::Scratch_Dir dir;
    const auto xray = lkrn_test::read_file(Sequential_Examples / "pbso4x" / "PBSO4.XRA");
    std::string pcr = lkrn_test::read_file(Sequential_Examples / "pbso4x" / "pbso4x.pcr");
    pcr.replace(pcr.find("\nPBSO4.XRA\n"), 11, "\nyy_1.XRA\n");
    lkrn_test::write_file("abc.pcr", pcr);
    lkrn_test::write_file("yy_1.XRA", xray);
    lkrn_test::write_file("yy_2.XRA", flat_pattern(xray, false));
    lkrn_test::write_file("yy_3.XRA", xray);
    const auto r = lkrn_test::run_process(
        KSTR_PATH, {"seq", "abc", "yy.XRA", "1", "3", "nnnnn", "n", "multi_pattern"}, dir.path());
    EXPECT_EQ(r.status, 1) << r.out;
    const std::string head = "      ## Kestrand processing sequential multi_pattern file number: ";
    std::vector<std::string> lines;
    for (const std::string &l : lkrn_test::lines_of(r.out))
        if (!l.empty() && l.find_first_not_of(' ') != std::string::npos)
            lines.push_back(l);
    const auto at = std::find_if(lines.begin(), lines.end(),
                                 [&](const std::string &l) { return l.rfind(head, 0) == 0; });
    ASSERT_GE(lines.end() - at, 8) << r.out;
    EXPECT_EQ(at->substr(head.size(), 3), "  1");
    EXPECT_EQ(at->substr(71, 9), ": Chi2 = ");
    const std::vector<std::string> rest{
        head + "  2" + std::string(71 - head.size() - 3, ' ') + ": left out",
        " => The refinement of yy_2.XRA ended abnormally: nothing is written back (details in "
        "abc.log)",
        " => The series stops: its control file names this file for the next run",
        " => Data files left out:           1",
        "    yy_2.XRA",
        " => Number of processed files:     1",
        " => Data files left out...Details in abc.log file"};
    EXPECT_EQ(std::vector<std::string>(at + 1, lines.end()), rest);
    EXPECT_NE(lkrn_test::read_file("abc.pcr").find("\nyy_2.XRA\n"), std::string::npos);
}

// A stop that ends the series (here the control file's list of Laue files, which the series
// does not rename, names a file that is missing) shows on the screen the file in hand and the
// run's last messages, which otherwise go to the log only.
TEST(Sequential_Run, AStopThatEndsTheSeriesIsShownOnTheScreen) {
    lkrn_test::Scratch_Dir dir;
    const fs::path single = fs::path(LATKERN_TEST_DATA) / "single_crystal";
    fs::copy_file(single / "nacl_laue.pcr", "abc.pcr");
    fs::copy_file(single / "NaCl_laue.int", "yy1.int");
    const auto r = lkrn_test::run_process(
        KSTR_PATH, {"seq", "abc", "yy.int", "1", "1", "nnnnn", "n"}, dir.path());
    EXPECT_EQ(r.status, 1) << r.out;
    const std::vector<std::string> out = lkrn_test::lines_of(r.out);
    const std::vector<std::string> end{
        " => The series stops at yy1.int, its run ending with:", "    Error reading the PCR file:",
        "    The LAUE reflection file: NaCl_laue.int does not exist! -> Pattern#  1",
        "    Program interrupted", " => Details in abc.log file"};
    ASSERT_GE(out.size(), end.size()) << r.out;
    EXPECT_EQ(std::vector<std::string>(out.end() - static_cast<long>(end.size()), out.end()), end);
}

// The kept copies are of files the run wrote: a listing of reflections, distances or
// microstructure that an earlier run or the user left under the series' names (the series
// writes none of them) is not copied as each file's, in either form; the profile each run
// writes is.
TEST(Sequential_Run, OnlyFilesTheRunWroteAreKept) {
    const auto xray = lkrn_test::read_file(Sequential_Examples / "pbso4x" / "PBSO4.XRA");
    const std::string pcr = lkrn_test::read_file(Sequential_Examples / "pbso4x" / "pbso4x.pcr");
    struct Case {
        std::string name;
        bool multi;
        std::vector<std::string> stale, kept, not_kept;
    };
    const std::vector<Case> cases{
        {"single form",
         false,
         {"abc1.hkl", "abc_1.dis", "abc1.mic", "abc_strain_1.str", "abc_size_1.siz"},
         {"yy1.prf", "yy2.prf"},
         {"yy1_1.hkl", "yy2_1.hkl", "yy1_1.dis", "yy1_1.mic", "yy1_strain_1.str",
          "yy2_size_1.siz"}},
        {"multi-pattern form",
         true,
         {"abc_1.prf", "abc1_1.hkl", "abc_1.dis"},
         {},
         {"yy_1.prf", "yy_2.prf", "yy_1_1.hkl", "yy_2_1.dis"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        std::string p = pcr;
        if (c.multi)
            p.replace(p.find("\nPBSO4.XRA\n"), 11, "\nyy_1.XRA\n");
        lkrn_test::write_file("abc.pcr", p);
        for (const char *f : {"yy1.XRA", "yy2.XRA", "yy_1.XRA", "yy_2.XRA"})
            lkrn_test::write_file(f, xray);
        for (const std::string &f : c.stale)
            lkrn_test::write_file(f, "left by an earlier run\n");
        std::vector<std::string> args{"seq",   "abc", c.multi ? "yy_.XRA" : "yy.XRA", "1", "2",
                                      "yyyyn", "n"};
        if (c.multi)
            args.push_back("multi_pattern");
        const auto r = lkrn_test::run_process(KSTR_PATH, args, dir.path());
        EXPECT_EQ(r.status, 0) << r.out;
        for (const std::string &f : c.kept)
            EXPECT_TRUE(fs::exists(f)) << f;
        for (const std::string &f : c.not_kept)
            EXPECT_FALSE(fs::exists(f)) << f;
        for (const std::string &f : c.stale)
            EXPECT_EQ(lkrn_test::read_file(f), "left by an earlier run\n") << f;
        EXPECT_NE(lkrn_test::read_file("abc.log").find(" => The file " + c.stale[0] +
                                                       " was not written by this run: no copy "),
                  std::string::npos);
    }
}
