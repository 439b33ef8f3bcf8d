// kstr's sequential mode as a process: the command-line error, the questions,
// and a series of refinements on scaled copies of the shipped PbSO4 neutron
// pattern.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/functional/process.h"

namespace fs = std::filesystem;
using lkrn_test::lines_of;
using lkrn_test::run_process;

namespace {

const fs::path Sequential_Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

// A folder of this test's own (name and process id): other checkouts run the
// same suite on the same machine.
class Own_Dir {
public:
    explicit Own_Dir(const std::string &name)
        : path_(fs::temp_directory_path() /
                ("lkrn_kstr_sequential_" + name + "_" + std::to_string(getpid()))) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~Own_Dir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path &path() const { return path_; }

private:
    fs::path path_;
};

// The number after the last occurrence of key in line.
double number_after(const std::string &line, const std::string &key) {
    const std::size_t k = line.rfind(key);
    if (k == std::string::npos)
        return NAN;
    std::istringstream in(line.substr(k + key.size()));
    double v = NAN;
    in >> v;
    return v;
}

// The GSAS constant-step pattern with every count times f; one decimal keeps
// the product exact.
void write_scaled_pattern(const fs::path &from, const fs::path &to, double f) {
    std::ifstream in(from);
    std::ofstream out(to);
    std::string line;
    for (int n = 0; std::getline(in, line); ++n) {
        if (n < 2) {
            out << line << '\n';
            continue;
        }
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string scaled;
        for (std::size_t i = 0; i + 8 <= line.size(); i += 8) {
            if (line.find_first_not_of(' ', i) >= i + 8)
                break; // the blank fields behind the last point
            const double c = std::stod(line.substr(i + 2, 6)) * f;
            char field[16];
            std::snprintf(field, sizeof field, "%6.1f", std::round(c * 10.0) / 10.0);
            scaled += line.substr(i, 2) + field;
        }
        out << scaled << '\n';
    }
}

} // namespace

TEST(Kstr_Sequential, CommandLineErrorStopsWithTheText) {
    Own_Dir dir("error");
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"seq", "abc", "yy", "x", "3"}, {"seq", "abc"}}) {
        const auto r = run_process(KSTR_PATH, args, dir.path());
        EXPECT_EQ(r.status, 1);
        std::string text;
        for (std::size_t i = 1; i < args.size(); ++i)
            text += (i > 1 ? " " : "") + args[i];
        EXPECT_EQ(lines_of(r.out),
                  (std::vector<std::string>{"  ==> Error in command line! cmd_line=" + text}));
        EXPECT_FALSE(fs::exists(dir.path() / "abc.log"));
    }
}

TEST(Kstr_Sequential, QuestionsAndTheEndOfInput) {
    Own_Dir dir("questions");
    const std::string q1 = "  ==> Code of the starting *.pcr file (xx for xx.pcr): ";
    const std::string q2a = "  ==> Give the code of data files (yy for yynnn.dat,uxd,acq)  ";
    const std::string q2b = "                               (<cr> =abc              ): ";
    const std::string q3 = "  ==> Number of the starting *.dat file: ";
    const std::string q4 = "  ==> Number of the     last *.dat file: ";
    const std::string q5 = "  ==> Do you want to save PRF files (<cr>=n)?: ";
    const std::string q6 = "  ==> Do you want to save HKL files of each phase (<cr>=n)?: ";
    const std::string q7 = "  ==> Do you want to save MIC/STR/SIZ files of each phase (<cr>=n)?: ";
    const std::string q8 = "  ==> Do you want to save DIS files of each phase (<cr>=n)?: ";
    // An empty data code takes the file code: abc1.dat is looked for.
    auto r = run_process(KSTR_PATH, {"seq"}, dir.path(), "abc\n\n1\n3\ny\nn\n\nY\n\n");
    EXPECT_EQ(r.status, 1); // nothing refined
    EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{
                                   q1 + q2a, q2b + q3 + q4 + q5 + q6 + q7 + q8 + " ", "",
                                   " => Abnormal end... Illegal format of names of data files! ",
                                   " => Press <Enter> to close this session ...."}));
    EXPECT_NE(lkrn_test::read_file(dir.path() / "abc.log")
                  .find(" => Analysis of data files of code: abc\n"
                        "    between  numbers    1 and    3\n"
                        " => The code of the starting *.pcr file is:abc\n => END\n"),
              std::string::npos);

    const std::string eof = " => End of input: the question is not answered, the sequential "
                            "mode stops";
    r = run_process(KSTR_PATH, {"seq"}, dir.path(), "abc\nyy\n1\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines_of(r.out),
              (std::vector<std::string>{q1 + q2a,
                                        "                               (<cr> =abc  "
                                        "            ): " +
                                            q3 + q4,
                                        eof}));
    r = run_process(KSTR_PATH, {"seq"}, dir.path(), "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{q1, eof}));
    r = run_process(KSTR_PATH, {"seq"}, dir.path(), "abc\nyy\none\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines_of(r.out).back(), q2b + q3 + "  ==> Error in the number given: one");
}

TEST(Kstr_Sequential, ScaledSeriesRefinesTheScaleOfEachPattern) {
    Own_Dir dir("series");
    const fs::path d = dir.path();
    fs::copy_file(Sequential_Examples / "pbso4n" / "pbso4n.pcr", d / "abc.pcr");
    // File 0 takes the shipped start to the refined model: the reflections'
    // Lorentz factors are fixed at set-up from the starting cell, so its
    // scale is a little off. Files 1 to 3 are the series proper.
    const double factor[4] = {1.0, 1.0, 1.1, 1.2};
    for (int k = 0; k < 4; ++k)
        write_scaled_pattern(Sequential_Examples / "pbso4n" / "PBSO4.CWN",
                             d / ("yy" + std::to_string(k) + ".cwn"), factor[k]);

    const auto r =
        run_process(KSTR_PATH, {"seq", "abc", "yy.cwn", "0", "3", "y", "n", "n", "n", "y", "n"}, d);
    ASSERT_EQ(r.status, 0) << r.out;

    // The report line of each file, and the Chi2 its run printed last.
    std::vector<double> reported;
    for (const std::string &l : lines_of(r.out))
        if (l.rfind("      ## Kestrand processing yy", 0) == 0) {
            EXPECT_EQ(l.substr(59, 9), ": Chi2 = ") << l;
            EXPECT_EQ(l.size(), 80u);
            reported.push_back(number_after(l, ": Chi2 = "));
        }
    ASSERT_EQ(reported.size(), 4u) << r.out;
    const auto out = lines_of(r.out);
    EXPECT_EQ(std::vector<std::string>(out.end() - 2, out.end()),
              (std::vector<std::string>{" => Number of processed files:     4",
                                        " => Normal end...Details in abc.log file"}));

    const auto log = lines_of(lkrn_test::read_file(d / "abc.log"));
    std::vector<double> printed;
    std::vector<int> cycles;
    double last = NAN;
    int n_cycles = 0;
    for (const std::string &l : log) {
        if (l.rfind(" => R-Factors:", 0) == 0)
            last = number_after(l, " Chi2:");
        if (l.rfind("    ===================>>> CYCLE:", 0) == 0)
            ++n_cycles;
        if (l == std::string(80, '-')) {
            printed.push_back(last);
            cycles.push_back(n_cycles);
            n_cycles = 0;
        }
    }
    ASSERT_EQ(printed.size(), 4u);
    EXPECT_EQ(log.back(), " => END");
    // The calculated pattern asked for lies beside each data file.
    for (int k = 0; k < 4; ++k) {
        const auto calc = lines_of(lkrn_test::read_file(d / ("yy" + std::to_string(k) + ".calc")));
        ASSERT_GT(calc.size(), 100u) << k;
        EXPECT_EQ(calc[0], "! Calculated Pattern for yy" + std::to_string(k));
        EXPECT_EQ(calc[2].substr(45, 9), "   TSAMP ");
    }
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(reported[k], printed[k], 0.005 * printed[k]) << k;
        // Counts times f, variances times f: the misfit grows as f.
        EXPECT_NEAR(reported[k] / reported[1], factor[k], 0.005) << k;
        // Each run starts from the values the run before wrote back.
        if (k > 0) {
            EXPECT_LT(cycles[k], cycles[0]) << k;
        }
    }

    // The scale of each run, from the series summary the runs append to.
    std::vector<double> scale;
    for (const std::string &l : lines_of(lkrn_test::read_file(d / "abc.seq")))
        if (l.find("Scale_ph1_pat1") != std::string::npos)
            scale.push_back(number_after(l, "Scale_ph1_pat1"));
    ASSERT_EQ(scale.size(), 4u) << lkrn_test::read_file(d / "abc.seq");
    for (int k = 2; k < 4; ++k)
        EXPECT_NEAR(scale[k] / scale[1], factor[k], 0.005 * factor[k]) << k;

    EXPECT_FALSE(fs::exists(d / "abc.out"));
    EXPECT_FALSE(fs::exists(d / "abc.sum"));
    std::string prf[4];
    for (int k = 0; k < 4; ++k) {
        const fs::path p = d / ("yy" + std::to_string(k) + ".prf");
        ASSERT_TRUE(fs::exists(p)) << p;
        prf[k] = lkrn_test::read_file(p);
        if (k > 0) {
            EXPECT_NE(prf[k], prf[k - 1]) << k;
        }
    }
}

namespace {

// Every file of a folder with its bytes.
std::map<std::string, std::string> sequential_files_of(const fs::path &dir) {
    std::map<std::string, std::string> m;
    for (const auto &e : fs::directory_iterator(dir))
        if (e.is_regular_file())
            m[e.path().filename().string()] = lkrn_test::read_file(e.path());
    return m;
}

// A series of two scaled copies of the PbSO4 neutron pattern in d, each run's .prf kept.
void two_file_series(const fs::path &d) {
    fs::copy_file(Sequential_Examples / "pbso4n" / "pbso4n.pcr", d / "abc.pcr");
    for (int k = 1; k <= 2; ++k)
        write_scaled_pattern(Sequential_Examples / "pbso4n" / "PBSO4.CWN",
                             d / ("yy" + std::to_string(k) + ".cwn"), 1.0 + 0.1 * k);
}

const std::vector<std::string> Series_Args{"seq", "abc", "yy.cwn", "1", "2", "y",
                                           "n",   "n",   "n",      "n", "n"};

// A series that could not write its files fails, names them and says so at its end; every
// file of the series before it is as it was, with nothing left beside it.
void expect_earlier_results_kept(const std::map<std::string, std::string> &before,
                                 const fs::path &d, const lkrn_test::Process_Result &r) {
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(" => Error writing file: "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Normal end"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" => Files not written...Details in abc.log file"), std::string::npos)
        << r.out;
    const auto after = sequential_files_of(d);
    for (const auto &[name, text] : after)
        EXPECT_TRUE(before.count(name)) << name << " is new";
    for (const auto &[name, text] : before) {
        ASSERT_TRUE(after.count(name)) << name << " is gone";
        EXPECT_TRUE(after.at(name) == text) << name << " changed";
    }
}

} // namespace

// A full disk through the run-time's fault seam: every write fails.
TEST(Kstr_Sequential, AFullDiskKeepsEveryEarlierResult) {
    Own_Dir dir("full");
    const fs::path d = dir.path();
    two_file_series(d);
    const auto good = run_process(KSTR_PATH, Series_Args, d);
    ASSERT_EQ(good.status, 0) << good.out;
    const auto before = sequential_files_of(d);
    for (const char *f : {"yy1.prf", "yy2.prf", "abc.seq", "abc.log"})
        ASSERT_GT(before.count(f) ? before.at(f).size() : 0u, 0u) << f;
    const auto full = run_process(KSTR_PATH, Series_Args, d, "", {"LATKERN_WRITE_FAULT=28"});
    expect_earlier_results_kept(before, d, full);
    EXPECT_NE(full.out.find(" => Error writing file: abc.prf (No space left on device)"),
              std::string::npos)
        << full.out;
}

// A real small disk that fills up during the second series.
TEST(Kstr_Sequential, ADiskThatFillsUpKeepsEveryEarlierResult) {
    Own_Dir dir("tmpfs");
    const fs::path small = dir.path() / "small";
    fs::create_directories(small);
    if (geteuid() != 0 || ::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=2m") != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    two_file_series(small);
    const auto good = run_process(KSTR_PATH, Series_Args, small);
    auto before = sequential_files_of(small);
    // Room for part of a listing, not for a run's files.
    struct statvfs fsinfo {};
    const bool measured = ::statvfs(small.c_str(), &fsinfo) == 0;
    const auto room = static_cast<long long>(fsinfo.f_bavail) * fsinfo.f_frsize;
    if (measured && room > 40 * 1024)
        lkrn_test::write_file(small / "filler",
                              std::string(static_cast<std::size_t>(room - 40 * 1024), 'x'));
    before = sequential_files_of(small);
    const auto full = run_process(KSTR_PATH, Series_Args, small);
    const auto after = sequential_files_of(small);
    ::umount2(small.c_str(), MNT_DETACH);
    ASSERT_EQ(good.status, 0) << good.out;
    ASSERT_TRUE(measured);
    EXPECT_EQ(full.status, 1) << full.out;
    EXPECT_NE(full.out.find(" (No space left on device)"), std::string::npos) << full.out;
    EXPECT_EQ(full.out.find("Normal end"), std::string::npos) << full.out;
    for (const auto &[name, text] : after)
        EXPECT_TRUE(before.count(name)) << name << " is new";
    // Each file is the old one or a new whole one: a file of results of the same layout, a
    // log that reached its end, a series table grown by whole records.
    for (const auto &[name, text] : before) {
        ASSERT_TRUE(after.count(name)) << name << " is gone";
        const std::string &now = after.at(name);
        if (now == text)
            continue;
        const auto old_lines = lines_of(text), new_lines = lines_of(now);
        if (name == "abc.log") {
            EXPECT_EQ(new_lines.back(), " => END") << name;
        } else if (name == "abc.seq") {
            const std::size_t record = old_lines.size() / 2;
            EXPECT_EQ(now.compare(0, text.size(), text), 0) << name;
            EXPECT_EQ((new_lines.size() - old_lines.size()) % record, 0u) << name;
        } else {
            EXPECT_EQ(new_lines.size(), old_lines.size()) << name << " is cut";
            EXPECT_EQ(now.back(), '\n') << name;
        }
    }
}

// What a killed series left beside its own files (its log, its table, a run's listing and the
// copies it keeps) is cleared by the next series; a new file that a running writer holds stays.
TEST(Kstr_Sequential, TemporariesOfAKilledSeriesAreCleared) {
    Own_Dir dir("stale");
    const fs::path d = dir.path();
    two_file_series(d);
    std::vector<fs::path> stale, kept;
    for (const char *f : {".abc.log.new-Ab12Cd", ".abc.seq.new-Ab12Cd", ".abc.out.new-Xy34Zw",
                          ".yy1.prf.new-Ab12Cd", ".yy2_1.hkl.new-Qq11Rr"})
        stale.push_back(d / f);
    for (const char *f : {".abc.log.new-Zz99Yy", ".other.log.new-Ab12Cd", ".abcd.out.new-Ab12Cd"})
        kept.push_back(d / f);
    for (const auto &v : {stale, kept})
        for (const fs::path &p : v)
            lkrn_test::write_file(p, "half a file\n");
    const int held = ::open(kept[0].c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const auto r = run_process(KSTR_PATH, Series_Args, d);
    ::close(held);
    EXPECT_EQ(r.status, 0) << r.out;
    for (const fs::path &p : stale)
        EXPECT_FALSE(fs::exists(p)) << p;
    for (const fs::path &p : kept)
        EXPECT_TRUE(fs::exists(p)) << p;
}

// A series deletes each run's listing, where the parameters held at their box limits are
// told: its log tells them too, by name, for a value held at its lower and at its upper
// limit, and not for one inside its box. The control file written back holds the values at
// their limits and keeps the limit lines; a single run tells them in its listing.
TEST(Kstr_Sequential, ParametersHeldAtTheirLimitsAreToldInTheLog) {
    Own_Dir dir("limits");
    const fs::path d = dir.path();
    two_file_series(d);
    std::string pcr = lkrn_test::read_file(d / "abc.pcr");
    const auto replace = [&pcr](const std::string &from, const std::string &to) {
        const std::size_t at = pcr.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        pcr.replace(at, from.size(), to);
    };
    replace("!Nph Dum Ias Nre Cry Opt Aut\n   1   0   1   0",
            "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   1   3");
    // The peers' values lie outside the first two boxes: Zero -0.14, Biso(Pb) 1.38.
    replace("!  2Th1/TOF1", "! Limits for selected parameters :\n"
                            "   1     -0.0500      0.0500      0.0000   0  Zero\n"
                            "  10      0.0000      1.0000      0.0000   0  BPb\n"
                            "  24      0.0000    100.0000      0.0000   0  Scale\n"
                            "!  2Th1/TOF1");
    lkrn_test::write_file(d / "abc.pcr", pcr);
    replace("\nPBSO4.CWN\n", "\nyy1.cwn\n");
    lkrn_test::write_file(d / "single.pcr", pcr);

    const auto r = run_process(KSTR_PATH, Series_Args, d);
    ASSERT_EQ(r.status, 0) << r.out;
    const auto log = lines_of(lkrn_test::read_file(d / "abc.log"));
    struct Case {
        std::string line;
        bool told;
    };
    const Case cases[] = {
        {" =>   -> Parameter no.:   1 Fixed to:    -0.0500  Zero_pat1", true},
        {" =>   -> Parameter no.:  10 Fixed to:     1.0000  Biso_Pb_ph1", true},
        {"  -> Parameter no.:  24", false},
    };
    // Told in the run of each file: the log's runs end at its lines of dashes.
    for (const Case &c : cases) {
        int runs_told = 0;
        bool in_run = false;
        for (const std::string &l : log) {
            if (l.find(c.line.substr(c.line.find("->"))) != std::string::npos)
                in_run = true;
            if (l == std::string(80, '-')) {
                runs_told += in_run ? 1 : 0;
                in_run = false;
            }
        }
        EXPECT_EQ(runs_told, c.told ? 2 : 0) << c.line;
        if (c.told) {
            EXPECT_NE(std::find(log.begin(), log.end(), c.line), log.end()) << c.line;
        }
    }
    const std::string back = lkrn_test::read_file(d / "abc.pcr");
    EXPECT_NE(back.find("\n -0.05000   11.0"), std::string::npos) << back;
    std::string biso;
    for (const std::string &l : lines_of(back))
        if (l.rfind("Pb     Pb", 0) == 0) {
            std::istringstream in(l.substr(9));
            in >> biso >> biso >> biso >> biso;
        }
    EXPECT_EQ(biso, "1.00000") << back;
    for (const char *limit : {"   1     -0.0500      0.0500      0.0000   0  Zero_pat1",
                              "  10      0.0000      1.0000      0.0000   0  Biso_Pb_ph1"})
        EXPECT_NE(back.find(limit), std::string::npos) << limit;

    const auto single = run_process(KSTR_PATH, {"single"}, d);
    ASSERT_EQ(single.status, 0) << single.out;
    const std::string listing = lkrn_test::read_file(d / "single.out");
    EXPECT_NE(listing.find("  -> Parameter no.:   1 Fixed to:    -0.0500\n"), std::string::npos);
    EXPECT_EQ(single.out.find("Fixed to:"), std::string::npos) << single.out;
}

// A series of the two-pattern control file whose patterns name numbered files: each run
// refines the files its control file names and writes back the names of the next ones, a
// zero-padded number in its width (n_001, n_002, n_003), a plain one in its digits (x_9,
// x_10, x_11).
TEST(Kstr_Sequential, MultiPatternSeriesFollowsZeroPaddedNames) {
    Own_Dir dir("multi");
    const fs::path d = dir.path();
    const fs::path ex = Sequential_Examples / "pbso4nx";
    std::string pcr = lkrn_test::read_file(ex / "pbso4nx.pcr");
    for (const auto &[from, to] :
         {std::pair<std::string, std::string>{"\nPBSO4.CWN\n", "\nn_001.CWN\n"},
          {"\nPBSO4.XRA\n", "\nx_9.XRA\n"}}) {
        const std::size_t at = pcr.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        pcr.replace(at, from.size(), to);
    }
    lkrn_test::write_file(d / "abc.pcr", pcr);
    write_scaled_pattern(ex / "PBSO4.CWN", d / "n_001.CWN", 1.0);
    write_scaled_pattern(ex / "PBSO4.CWN", d / "n_002.CWN", 1.1);
    fs::copy_file(ex / "PBSO4.XRA", d / "x_9.XRA");
    fs::copy_file(ex / "PBSO4.XRA", d / "x_10.XRA");

    const auto r = run_process(
        KSTR_PATH, {"seq", "abc", "n", "1", "2", "n", "n", "n", "n", "n", "n", "multi_pattern"}, d);
    ASSERT_EQ(r.status, 0) << r.out;
    int reported = 0;
    for (const std::string &l : lines_of(r.out))
        if (l.rfind("      ## Kestrand processing sequential multi_pattern file number:", 0) == 0 &&
            l.find(": Chi2 = ") != std::string::npos)
            ++reported;
    EXPECT_EQ(reported, 2) << r.out;
    const std::string back = lkrn_test::read_file(d / "abc.pcr");
    EXPECT_NE(back.find("\nn_003.CWN\nx_11.XRA\n"), std::string::npos) << back;
    // The second run read the second files.
    std::vector<std::string> read;
    for (const std::string &l : lines_of(lkrn_test::read_file(d / "abc.seq")))
        if (l.rfind("NEW_REFINEMENT", 0) == 0)
            read.push_back(l);
    EXPECT_EQ(read, (std::vector<std::string>{"NEW_REFINEMENT       n_001.CWN",
                                              "NEW_REFINEMENT       n_002.CWN"}));
}

// The number a multi-pattern series advances is the last one of each file's own name: a name
// with a point before its number (a temperature, 1.5K) is followed by its next file, not by
// the file of another temperature, and a folder with a '_' in its name is kept.
TEST(Kstr_Sequential, MultiPatternSeriesAdvancesTheNumberOfTheFilesOwnName) {
    Own_Dir dir("multi_points");
    const fs::path d = dir.path();
    const fs::path ex = Sequential_Examples / "pbso4nx";
    std::string pcr = lkrn_test::read_file(ex / "pbso4nx.pcr");
    for (const auto &[from, to] :
         {std::pair<std::string, std::string>{"\nPBSO4.CWN\n", "\nT_1.5K_001.CWN\n"},
          {"\nPBSO4.XRA\n", "\nd_2/x.XRA\n"}}) {
        const std::size_t at = pcr.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        pcr.replace(at, from.size(), to);
    }
    lkrn_test::write_file(d / "abc.pcr", pcr);
    write_scaled_pattern(ex / "PBSO4.CWN", d / "T_1.5K_001.CWN", 1.0);
    write_scaled_pattern(ex / "PBSO4.CWN", d / "T_1.5K_002.CWN", 1.1);
    // Another temperature's file, which the series must not take.
    write_scaled_pattern(ex / "PBSO4.CWN", d / "T_2.5K_001.CWN", 1.5);
    fs::create_directories(d / "d_2");
    fs::copy_file(ex / "PBSO4.XRA", d / "d_2" / "x.XRA");

    const auto r = run_process(
        KSTR_PATH, {"seq", "abc", "n", "1", "2", "n", "n", "n", "n", "n", "n", "multi_pattern"}, d);
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string back = lkrn_test::read_file(d / "abc.pcr");
    EXPECT_NE(back.find("\nT_1.5K_003.CWN\nd_2/x.XRA\n"), std::string::npos) << back;
    std::vector<std::string> read;
    for (const std::string &l : lines_of(lkrn_test::read_file(d / "abc.seq")))
        if (l.rfind("NEW_REFINEMENT", 0) == 0)
            read.push_back(l);
    EXPECT_EQ(read, (std::vector<std::string>{"NEW_REFINEMENT       T_1.5K_001.CWN",
                                              "NEW_REFINEMENT       T_1.5K_002.CWN"}));
}

// The temperature of each file from the series' temperature file goes to its block of the
// series summary; a file it gives no temperature for, or a temperature file that cannot be
// opened, is told in the log by the data file's name, since the run's listing is deleted.
TEST(Kstr_Sequential, TemperaturesNotFoundAreToldInTheLog) {
    struct Case {
        const char *name;
        const char *temperatures; // null: no temperature file
        std::vector<std::string> parval;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {"both", "yy1.cwn TSAMP 10.5\nyy2.cwn  TSAMP 20\n", {"10.5000", "20.0000"}, {}},
        {"second",
         "yy1.cwn TSAMP 10.5\nyy2.cwn TSAMP\n",
         {"10.5000", "0.0000"},
         {" => Unable to read the temperature of pattern   1:  t.dat (no line names yy2.cwn with "
          "TSAMP and a number)"}},
        {"none",
         nullptr,
         {"0.0000", "0.0000"},
         {" => Unable to read the temperature of pattern   1:  t.dat (the file cannot be opened)",
          " => Unable to read the temperature of pattern   1:  t.dat (the file cannot be "
          "opened)"}},
    };
    for (const Case &c : cases) {
        Own_Dir dir(std::string("temperature_") + c.name);
        const fs::path d = dir.path();
        two_file_series(d);
        if (c.temperatures)
            lkrn_test::write_file(d / "t.dat", c.temperatures);
        std::vector<std::string> args = Series_Args;
        args.insert(args.end(), {"-temp", "t.dat"});
        const auto r = run_process(KSTR_PATH, args, d);
        ASSERT_EQ(r.status, 0) << c.name << r.out;
        std::vector<std::string> parval, told;
        for (const std::string &l : lines_of(lkrn_test::read_file(d / "abc.seq")))
            if (l.rfind("PARVAL", 0) == 0) {
                std::istringstream in(l);
                std::string w;
                in >> w >> w >> w;
                parval.push_back(w);
            }
        for (const std::string &l : lines_of(lkrn_test::read_file(d / "abc.log")))
            if (l.find("temperature") != std::string::npos)
                told.push_back(l);
        EXPECT_EQ(parval, c.parval) << c.name;
        EXPECT_EQ(told, c.told) << c.name;
    }
}

// Box limits of the shipped PbSO4 neutron example as kstr applies them in a single run: a
// refined value held at its limit is told in the final listing and summary, whether the run
// converged with the limit holding, ran its cycles out, or wrote a short listing; a value
// inside its box is not, and its run is the one without limits.
namespace {

const fs::path Bl_Example = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "pbso4n";

struct Bl_Limit {
    std::string line; // the limit line as the control file gives it
    std::string told; // its line in the final report, or empty when it is not told
};

struct Bl_Case {
    const char *name;
    bool short_listing;
    std::vector<Bl_Limit> limits;
    const char *final_zero; // the Zero written back, or null: the run without limits'
};

// The text from key on, up to the end of its line; empty without it.
std::string bl_line_of(const std::string &text, const std::string &key) {
    const std::size_t at = text.find(key);
    return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
}

// The example with its output flags' Sho and the limit lines.
std::string bl_control_file(const Bl_Case &c) {
    std::string pcr = lkrn_test::read_file(Bl_Example / "pbso4n.pcr");
    const auto replace = [&pcr](const std::string &from, const std::string &to) {
        const std::size_t at = pcr.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            pcr.replace(at, from.size(), to);
    };
    if (c.limits.empty())
        return pcr;
    replace("!Nph Dum Ias Nre Cry Opt Aut\n   1   0   1   0",
            "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   1   " + std::to_string(c.limits.size()));
    if (c.short_listing)
        replace("!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0",
                "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   1");
    std::string lines = "! Limits for selected parameters :\n";
    for (const Bl_Limit &l : c.limits)
        lines += l.line + "\n";
    replace("!  2Th1/TOF1", lines + "!  2Th1/TOF1");
    return pcr;
}

} // namespace

TEST(KstrBoxLimits, ValuesHeldAtTheirLimitsAreToldInTheFinalReport) {
    // The unlimited optimum: Zero -0.1434(10), Biso(Pb) 1.38(3), Scale 1.48.
    const Bl_Limit zero_near{"   1     -1.0000     -0.1435      0.0000   0  Zero",
                             "  -> Parameter no.:   1 Fixed to:    -0.1435"};
    const Bl_Limit zero_far{"   1     -0.0500      0.0500      0.0000   0  Zero",
                            "  -> Parameter no.:   1 Fixed to:    -0.0500"};
    const Bl_Limit biso{"  10      0.0000      1.0000      0.0000   0  BPb",
                        "  -> Parameter no.:  10 Fixed to:     1.0000"};
    const Bl_Limit scale{"  24      0.0000    100.0000      0.0000   0  Scale", ""};
    const Bl_Case cases[] = {
        // Converged with the upper limit holding: the shift it keeps asking is below eps*sigma.
        {"converged", false, {zero_near, scale}, " -0.14350   11.0"},
        // Far from the optimum the limits hold every cycle and the cycles run out.
        {"cycles out", false, {zero_far, biso}, " -0.05000   11.0"},
        {"short listing", true, {zero_far, biso}, " -0.05000   11.0"},
        {"inside", false, {scale}, nullptr},
        {"no limits", false, {}, nullptr},
    };
    std::string unlimited_zero;
    int k = 0;
    for (const Bl_Case &c : cases) {
        Own_Dir dir("limits_" + std::to_string(k++));
        fs::copy_file(Bl_Example / "PBSO4.CWN", dir.path() / "PBSO4.CWN");
        lkrn_test::write_file(dir.path() / "p.pcr", bl_control_file(c));
        const auto r = lkrn_test::run_process(KSTR_PATH, {"p"}, dir.path());
        ASSERT_EQ(r.status, 0) << c.name << r.out;
        const std::string listing = lkrn_test::read_file(dir.path() / "p.out");
        const std::string summary = lkrn_test::read_file(dir.path() / "p.sum");
        // The final report: the listing from the last cycle on, the summary whole.
        const std::string last = listing.substr(listing.rfind(" => CYCLE No.:"));
        for (const Bl_Limit &l : c.limits) {
            const std::string number = l.line.substr(0, 4);
            const std::string key = "  -> Parameter no.: " + std::string(number.substr(1));
            if (l.told.empty()) {
                EXPECT_EQ(bl_line_of(summary, key), "") << c.name;
                EXPECT_EQ(bl_line_of(last, key), "") << c.name;
            } else {
                EXPECT_EQ(bl_line_of(summary, key), l.told) << c.name;
                EXPECT_EQ(bl_line_of(last, key), l.told) << c.name;
            }
        }
        // The Zero written back, with its code.
        const std::string back = lkrn_test::read_file(dir.path() / "p.pcr");
        const std::size_t code = back.find("   11.0  0.00000");
        ASSERT_NE(code, std::string::npos) << c.name;
        const std::string written =
            back.substr(back.rfind('\n', code) + 1, code + 7 - back.rfind('\n', code) - 1);
        if (c.final_zero) {
            EXPECT_EQ(written, c.final_zero) << c.name;
        } else if (unlimited_zero.empty()) {
            unlimited_zero = written;
        } else {
            EXPECT_EQ(written, unlimited_zero) << c.name;
        }
    }
}

// The data code of a series may be a path: the points of its folders are no extension, and
// every file of the series is refined.
TEST(Kstr_Sequential, DataCodeInAFolderWithAPoint) {
    struct Case {
        std::string code;          // the data code on the command line
        std::string first, second; // the series' files, from the control file's folder
    };
    const std::vector<Case> cases{
        {"yy.cwn", "yy1.cwn", "yy2.cwn"},
        {"../data.1/yy.cwn", "../data.1/yy1.cwn", "../data.1/yy2.cwn"},
        {"run.1/yy", "run.1/yy1.dat", "run.1/yy2.dat"},
        // An extension past six characters: whole when the files have it, its first six
        // when they have those.
        {"yy.300K.cwn", "yy1.300K.cwn", "yy2.300K.cwn"},
        {"yy.cwnabc", "yy1.cwnab", "yy2.cwnab"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        Own_Dir dir("folder_points");
        const fs::path work = dir.path() / "work";
        fs::create_directories(work);
        fs::copy_file(Sequential_Examples / "pbso4n" / "pbso4n.pcr", work / "abc.pcr");
        for (const auto &[file, f] : {std::pair{c.first, 1.1}, {c.second, 1.2}}) {
            fs::create_directories((work / file).parent_path());
            write_scaled_pattern(Sequential_Examples / "pbso4n" / "PBSO4.CWN", work / file, f);
        }
        const auto r = run_process(
            KSTR_PATH, {"seq", "abc", c.code, "1", "2", "n", "n", "n", "n", "n", "n"}, work);
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out.find("left out"), std::string::npos) << r.out;
        const std::string seq = lkrn_test::read_file(work / "abc.seq");
        EXPECT_NE(seq.find(c.first), std::string::npos) << seq;
        EXPECT_NE(seq.find(c.second), std::string::npos) << seq;
    }
}
