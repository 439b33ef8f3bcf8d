// kstr on damaged input, full disks and failed runs: a copy of the shipped PbSO4 neutron
// example changed in one place, run as a process. A run that ends without its results
// ends with status 1 and says what failed, in which file and line.
#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/mount.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;
using lkrn_test::read_file;
using lkrn_test::run_process;
using lkrn_test::write_file;

namespace {

const fs::path Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";
const fs::path Patterns = fs::path(LATKERN_TEST_DATA) / "diffraction_patterns";

// The first line of file that begins with `from` replaced by `to`; false when none does.
bool edit(const fs::path &file, const std::string &from, const std::string &to) {
    std::string text = "\n" + read_file(file);
    const std::size_t hit = text.find("\n" + from);
    if (hit == std::string::npos)
        return false;
    text.replace(hit + 1, text.find('\n', hit + 1) - hit - 1, to);
    write_file(file, text.substr(1));
    return true;
}

// The example in dir, with one line of one of its files changed when asked.
bool copy_example(const fs::path &dir, const std::string &file = {}, const std::string &from = {},
                  const std::string &to = {}) {
    for (const auto &e : fs::directory_iterator(Examples / "pbso4n"))
        fs::copy_file(e.path(), dir / e.path().filename(), fs::copy_options::overwrite_existing);
    return file.empty() || edit(dir / file, from, to);
}

struct Bad_Input_Run {
    int status;
    std::string out;
};

// exe: the program to run, KSTR_PATH unless a copy of it.
Bad_Input_Run kstr_bad_input(const fs::path &dir, bool unprivileged = false,
                             const std::string &exe = KSTR_PATH) {
    const auto r = run_process(exe, {"pbso4n"}, dir, "", {}, unprivileged);
    return {r.status, r.out};
}

const char *const Unreachable = "the user nobody cannot enter the scratch folder (it lies below "
                                "a folder only root can enter): set TMPDIR to a folder it can";

bool has(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

} // namespace

// Every count that sizes or indexes a table, one past its dimension (and the negative
// counts that mean nothing), stops the reading with a message naming it.
TEST(KstrBadInput, CountsBeyondTheirDimensionsStopTheRun) {
    struct Case {
        const char *file, *from, *to, *message;
    };
    const std::vector<Case> cases{
        {"pbso4n.pcr", "      31    !Number", "     501    !Number of refined parameters",
         " => Number of refined parameters = 501 is negative or above MaxPARAM = 500"},
        {"pbso4n.pcr", "      31    !Number", " 1000000    !Number of refined parameters",
         " => Number of refined parameters = 1000000 is negative or above MaxPARAM = 500"},
        {"pbso4n.pcr", "      31    !Number", "      -1    !Number of refined parameters",
         " => Number of refined parameters = -1 is negative or above MaxPARAM = 500"},
        {"pbso4n.pcr", "   1   0   1   0   0   0   0", "  17   0   1   0   0   0   0",
         " => Number of phases Nph = 17 is negative or above 16"},
        {"pbso4n.pcr", "   1   0   1   0   0   0   0", "  -1   0   1   0   0   0   0",
         " => Number of phases Nph = -1 is negative or above 16"},
        {"pbso4n.pcr", "NPATT      1", "NPATT     81       1",
         " => Number of patterns NPATT = 81 outside 1..80"},
        {"pbso4n.pcr", "   5   0   0   0   0   0   0       1213",
         " 831   0   0   0   0   0   0       1213.0400   0   0",
         " => Phase#  1: Nat = 831 is negative or takes the atoms above 830"},
        {"pbso4n.pcr", "   5   0   0   0   0   0   0       1213",
         "   5 501   0   0   0   0   0       1213.0400   0   0",
         " => Phase#  1: 501 soft distance restraints given, at most 500 are allowed"},
        {"pbso4n.pcr", "   5   0   0   0   0   0   0       1213",
         "   5   0   0   0   0   0   0       1213.0400 385   0",
         " => Phase#  1: 385 propagation vectors given, at most 384"},
        {"pbso4n.pcr", "   1   7  -5   1   0",
         "   1   7 278   1   0   0   0   0   0   0   0   0   0   0",
         " =>  Too many background points"},
        {"pbso4n.pcr", "   1   7  -5   1   0",
         "   1   7  -5  31   0   0   0   0   0   0   0   0   0   0",
         " =>  Too many excluded regions"},
        {"pbso4n.pcr", "   1   7  -5   1   0",
         "   1   7  -5   1  17   0   0   0   0   0   0   0   0   0",
         " => Pattern#  1: Nsc = 17, more than 16 additional scattering factors"},
        {"pbso4n.pcr", "   1   0   1   0   0   0   0", "   1   0   1 501   0   0   0",
         " => Nre = 501 limit lines given, at most 500 (MaxPARAM) are allowed"},
        {"pbso4n.pcr", "   0   1   0   0   0   0", "   0   1  31   0   0   0",
         " => NLI = 31 sets of linear restraints given, at most 30 are allowed"},
        {"pbso4n.pcr", "   0   7    1      0      0", "   0   7    1  20001      0",
         " => Phase#  1 pattern#  1: Nsp_Ref = 20001 special reflections do not fit the 1800 "
         "phase parameters"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.to);
        lkrn_test::Scratch_Dir dir;
        ASSERT_TRUE(copy_example(dir.path(), c.file, c.from, c.to));
        const std::string before = read_file(dir.path() / "pbso4n.pcr");
        const Bad_Input_Run r = kstr_bad_input(dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(has(r.out, c.message)) << r.out;
        EXPECT_FALSE(has(r.out, "ERROR: AddressSanitizer")) << r.out;
        EXPECT_EQ(read_file(dir.path() / "pbso4n.pcr"), before);
    }
}

// A cycle count below 1 means one cycle.
TEST(KstrBadInput, ANegativeCycleCountRunsOneCycle) {
    lkrn_test::Scratch_Dir dir;
    ASSERT_TRUE(
        copy_example(dir.path(), "pbso4n.pcr", " 30  0.10", " -5  0.10  1.00  1.00  1.00  1.00"));
    const Bad_Input_Run r = kstr_bad_input(dir.path());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r.out, " ===================>>> CYCLE:       1")) << r.out;
    EXPECT_FALSE(has(r.out, " ===================>>> CYCLE:       2")) << r.out;
}

// A refined value that is no longer a number stops the cycles, naming it, and nothing
// is written back.
TEST(KstrBadInput, ANonFiniteParameterStopsTheCyclesWithoutAWriteBack) {
    lkrn_test::Scratch_Dir dir;
    ASSERT_TRUE(copy_example(dir.path(), "pbso4n.pcr", "     200.000       0.000",
                             "     200.000       1e308       0.000       0.000       0.000"
                             "       0.000"));
    const std::string before = read_file(dir.path() / "pbso4n.pcr");
    const Bad_Input_Run r = kstr_bad_input(dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(
        has(r.out, " => Parameter 3 (Bck_1_pat1) is Infinity at the start of the refinement"))
        << r.out;
    EXPECT_TRUE(has(r.out, " The refinement stops; the control file is not rewritten")) << r.out;
    EXPECT_EQ(read_file(dir.path() / "pbso4n.pcr"), before);
    EXPECT_FALSE(fs::exists(dir.path() / "pbso4n.new"));
}

// On a full disk every file that could not be written is named with the system's
// reason, the run fails and the control file stays as it was.
TEST(KstrBadInput, AFullDiskNamesEveryLostFile) {
    lkrn_test::Scratch_Dir dir;
    const fs::path small = dir.path() / "small";
    fs::create_directories(small);
    if (geteuid() != 0 || ::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=60k") != 0)
        GTEST_SKIP() << "mounting a 60 KB tmpfs needs root";
    ASSERT_TRUE(copy_example(small));
    const std::string before = read_file(small / "pbso4n.pcr");
    const Bad_Input_Run r = kstr_bad_input(small);
    const std::string after = read_file(small / "pbso4n.pcr");
    ::umount2(small.c_str(), MNT_DETACH);
    EXPECT_EQ(r.status, 1) << r.out;
    for (const char *file : {"pbso4n.out", "pbso4n.prf", "pbso4n.pcr"})
        EXPECT_TRUE(has(r.out, std::string(" => Error writing file: ") + file +
                                   " (No space left on device)"))
            << file << "\n"
            << r.out;
    EXPECT_EQ(after, before);
}

// Damaged data files: a warning naming the file and line where the points can be
// trusted, a refusal where they cannot.
TEST(KstrBadInput, DamagedGsasBanksAreReportedWithTheirLine) {
    struct Case {
        const char *from, *to;
        int status;
        const char *message;
    };
    const std::vector<Case> cases{
        {" 1   220 1   214",
         " 1  -220 1   214 1   219 1   224 1   198 1   229 1   224 1   216 1   "
         "202 1   229",
         1, " => Error in the input GSAS-file PBSO4.CWN, line 3: negative count -220 of point 1"},
        {" 1   220 1   214",
         " 1   2x0 1   214 1   219 1   224 1   198 1   229 1   224 1   216 1   "
         "202 1   229",
         1,
         " => Error in the input GSAS-file PBSO4.CWN, line 3: the value set of point 1 (columns "
         "1-8) does not read: \" 1   2x0\""},
        {" 1   220 1   214",
         " 1   NaN 1   214 1   219 1   224 1   198 1   229 1   224 1   216 1   "
         "202 1   229",
         1,
         " => Error in the data file PBSO4.CWN, line 3: point 1 holds a value that is NaN or "
         "infinite"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.to);
        lkrn_test::Scratch_Dir dir;
        ASSERT_TRUE(copy_example(dir.path(), "PBSO4.CWN", c.from, c.to));
        const Bad_Input_Run r = kstr_bad_input(dir.path());
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(has(r.out, c.message)) << r.out;
    }
}

// A single-crystal index that the reflection code cannot hold stops the run at its line: 128
// spilt into the next index's bits, and one at the end of int wrapped round.
TEST(KstrBadInput, SingleCrystalIndicesBeyondTheReflectionCodeStopTheRun) {
    const fs::path sc = fs::path(LATKERN_TEST_DATA) / "single_crystal";
    const std::pair<const char *, const char *> cases[] = {
        {"(3i4,2f8.2,i4)\n0.71073 0 0\n  -1   1   1 52001.5 1260.87   1\n"
         "   0 128   2 54178.9 1470.93   1\n",
         " Index 128 outside -128..127 in line 5 of file NaCl.int"},
        {"(3i12,2f8.2,i4)\n0.71073 0 0\n 2147483647 -2147483648           1 52001.5 1260.87   1\n",
         " Index 2147483647 outside -128..127 in line 4 of file NaCl.int"},
    };
    for (const auto &[body, message] : cases) {
        SCOPED_TRACE(message);
        lkrn_test::Scratch_Dir dir;
        fs::copy_file(sc / "nacl.pcr", dir.path() / "nacl.pcr");
        write_file(dir.path() / "NaCl.int", std::string("NaCl\n") + body);
        const auto r = run_process(KSTR_PATH, {"nacl"}, dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(has(r.out, message)) << r.out;
        EXPECT_EQ(read_file(dir.path() / "nacl.pcr"), read_file(sc / "nacl.pcr"));
    }
}

// A constant wavelength of 0 or below stops the run at its line, the file named, whatever the
// data kind: X-ray F^2 or F, peak clusters, a neutron twin. The extinction of every reflection
// was NaN and the run ended on a singular scale.
TEST(KstrBadInput, AnIntensityFileWavelengthNotAboveZeroStopsTheRun) {
    const fs::path sc = fs::path(LATKERN_TEST_DATA) / "single_crystal";
    struct Case {
        const char *pcr, *data, *header, *message;
    };
    const Case cases[] = {
        {"nacl.pcr", "NaCl.int", "0.0 0 0", " The wavelength 0.00000 is not above 0 in line 3"},
        {"nacl.pcr", "NaCl.int", "-0.71073 1 0",
         " The wavelength -0.710730 is not above 0 in line 3"},
        {"nacl.pcr", "NaCl.int", "0 0 2 0.5", " The wavelength 0.00000 is not above 0 in line 3"},
        {"twin_p4.pcr", "twin_p4.int", "0.00 0 1",
         " The wavelength 0.00000 is not above 0 in line 3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.pcr) + ": " + c.header);
        lkrn_test::Scratch_Dir dir;
        fs::copy_file(sc / c.pcr, dir.path() / c.pcr);
        std::string data = read_file(sc / c.data);
        const std::size_t at = data.find('\n', data.find('\n') + 1) + 1;
        data.replace(at, data.find('\n', at) - at, c.header);
        write_file(dir.path() / c.data, data);
        const std::string code = fs::path(c.pcr).stem().string();
        const auto r = run_process(KSTR_PATH, {code}, dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(has(r.out, std::string(c.message) + " of file " + c.data)) << r.out;
        EXPECT_EQ(read_file(dir.path() / c.pcr), read_file(sc / c.pcr));
    }
}

// A bank cut in half refines on the points it holds, with a warning that says so.
TEST(KstrBadInput, AGsasBankCutShortIsReported) {
    lkrn_test::Scratch_Dir dir;
    ASSERT_TRUE(copy_example(dir.path()));
    std::string data = read_file(dir.path() / "PBSO4.CWN");
    std::size_t at = 0;
    for (int line = 0; line < 148; ++line)
        at = data.find('\n', at) + 1;
    write_file(dir.path() / "PBSO4.CWN", data.substr(0, at));
    const Bad_Input_Run r = kstr_bad_input(dir.path());
    EXPECT_TRUE(has(r.out, " => Warning: the GSAS bank of PBSO4.CWN (BANK line 2) declares 2919 "
                           "points, the file holds 1460 (up to line 148)"))
        << r.out;
}

// The x-y-sigma layout: zero sigmas are counted and their weight said; a NaN is refused
// on its own line of the named file.
TEST(KstrBadInput, XySigmaFilesReportZeroSigmasAndRefuseNaN) {
    auto xy_run = [](const fs::path &dir, int line, const std::string &text) {
        EXPECT_TRUE(copy_example(dir, "pbso4n.pcr", "PBSO4.CWN", "PBSO4_CWN.xye"));
        EXPECT_TRUE(edit(dir / "pbso4n.pcr", "   0   0   1   0   0   0   1  12",
                         "   0   0   1   0   0   0   1  10   0   0   0  !-> Patt#: 1"));
        std::string data = read_file(Patterns / "PBSO4_CWN.xye");
        std::size_t at = 0;
        for (int l = 1; l < line; ++l)
            at = data.find('\n', at) + 1;
        data.replace(at, data.find('\n', at) - at, text);
        write_file(dir / "PBSO4_CWN.xye", data);
        return kstr_bad_input(dir);
    };
    {
        lkrn_test::Scratch_Dir dir;
        const Bad_Input_Run r = xy_run(dir.path(), 8, "10.30000 NaN 14.9666");
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(has(r.out, " =>  Error reading a profile DATA file: PBSO4_CWN.xye")) << r.out;
        EXPECT_TRUE(has(r.out, " => Please check your input file at line:      8 !")) << r.out;
    }
    {
        lkrn_test::Scratch_Dir dir;
        const Bad_Input_Run r = xy_run(dir.path(), 10, "10.40000 202.0000 0.0");
        EXPECT_TRUE(has(r.out, " => Warning: 1 points of PBSO4_CWN.xye have zero sigma (the first "
                               "on line 10): their variance is taken as 1"))
            << r.out;
    }
}

// An x-y file without a heading keeps every point, whatever it starts with: the lines before
// the first one of two or three numbers are comments (six at most), and a heading line that
// does not read as numbers stays one.
TEST(KstrBadInput, XyFilesWithoutHeadingKeepEveryPoint) {
    const std::string xye = read_file(Patterns / "PBSO4_CWN.xye");
    const std::string points = xye.substr(xye.find('\n') + 1);
    // Two columns, tab-separated with trailing blanks, as fityk's samples are written.
    std::string two_columns;
    for (std::size_t at = 0; at < points.size();) {
        const std::size_t end = points.find('\n', at);
        const std::string line = points.substr(at, end - at);
        const std::size_t blank = line.find(' ');
        two_columns += line.substr(0, blank) + "\t" +
                       line.substr(blank + 1, line.find(' ', blank + 1) - blank - 1) + "   \n";
        at = end + 1;
    }
    struct Case {
        std::string name, text, listed;
    };
    const std::vector<Case> cases = {
        {"one comment", xye,
         "    First line is considered as COMMENT (except for TSAMP keyword): the points start on "
         "line 2"},
        {"points only", points, "    No line is considered as COMMENT: the points start on line 1"},
        {"two columns", two_columns,
         "    No line is considered as COMMENT: the points start on line 1"},
        {"text and numbers that are no point", "PbSO4\n1 2 3 4\ne5 10\n1,5 2 3 4\n" + points,
         "    First 4 lines are considered as COMMENTS (except for TSAMP keyword): the points "
         "start on line 5"},
        {"six text lines", "a\nb\nc\nd\ne\nf\n" + points,
         "    First 6 lines are considered as COMMENTS (except for TSAMP keyword)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        ASSERT_TRUE(copy_example(dir.path(), "pbso4n.pcr", "PBSO4.CWN", "PBSO4_CWN.xye"));
        ASSERT_TRUE(edit(dir.path() / "pbso4n.pcr", "   0   0   1   0   0   0   1  12",
                         "   0   0   1   0   0   0   1  10   0   0   0  !-> Patt#: 1"));
        write_file(dir.path() / "PBSO4_CWN.xye", c.text);
        const Bad_Input_Run r = kstr_bad_input(dir.path());
        EXPECT_EQ(r.status, 0) << r.out;
        const std::string out = read_file(dir.path() / "pbso4n.out");
        EXPECT_TRUE(has(out, c.listed + "\n")) << out.substr(0, 6000);
        EXPECT_TRUE(has(out, "    2Thmin:      10.000000  2Thmax:     155.850006  Step:       "
                             "0.050000  No. of points:   2918\n"))
            << out.substr(0, 6000);
    }
}

TEST(KstrBadInput, ACutControlFileNamesWhereItEnds) {
    lkrn_test::Scratch_Dir dir;
    ASSERT_TRUE(copy_example(dir.path()));
    std::string pcr = read_file(dir.path() / "pbso4n.pcr");
    std::size_t at = 0;
    for (int line = 0; line < 59; ++line)
        at = pcr.find('\n', at) + 1;
    write_file(dir.path() / "pbso4n.pcr", pcr.substr(0, at));
    const Bad_Input_Run r = kstr_bad_input(dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.out, " => The control file pbso4n.pcr ends at line 59, before all its "
                           "sections were read"))
        << r.out;
    EXPECT_FALSE(has(r.out, "Non FATAL")) << r.out;
}

// A data file that is a folder, or that cannot be read, says so with the system's reason.
TEST(KstrBadInput, AnUnopenableDataFileGivesTheReason) {
    {
        lkrn_test::Scratch_Dir dir;
        ASSERT_TRUE(copy_example(dir.path()));
        fs::remove(dir.path() / "PBSO4.CWN");
        fs::create_directory(dir.path() / "PBSO4.CWN");
        const Bad_Input_Run r = kstr_bad_input(dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(has(r.out, " (PBSO4.CWN: Is a directory)")) << r.out;
    }
    if (geteuid() == 0) {
        lkrn_test::Scratch_Dir dir;
        ASSERT_TRUE(copy_example(dir.path()));
        fs::permissions(dir.path(), fs::perms::all);
        fs::permissions(dir.path() / "PBSO4.CWN", fs::perms::owner_write);
        const std::string exe = lkrn_test::unprivileged_copy(KSTR_PATH, dir.path());
        if (exe.empty())
            GTEST_SKIP() << Unreachable;
        const Bad_Input_Run r = kstr_bad_input(dir.path(), true, exe);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(has(r.out, "PBSO4.CWN': Permission denied)")) << r.out;
    }
}

// A read-only control file is read and refined; only its write-back fails, with the
// reason and a failed status.
TEST(KstrBadInput, AReadOnlyControlFileRefinesAndItsWriteBackFails) {
    if (geteuid() != 0)
        GTEST_SKIP() << "runs kstr as another user, which needs root";
    lkrn_test::Scratch_Dir dir;
    ASSERT_TRUE(copy_example(dir.path()));
    fs::permissions(dir.path(), fs::perms::all);
    for (const auto &e : fs::directory_iterator(dir.path()))
        fs::permissions(e.path(), fs::perms::all);
    fs::permissions(dir.path() / "pbso4n.pcr",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string before = read_file(dir.path() / "pbso4n.pcr");
    const std::string exe = lkrn_test::unprivileged_copy(KSTR_PATH, dir.path());
    if (exe.empty())
        GTEST_SKIP() << Unreachable;
    const Bad_Input_Run r = kstr_bad_input(dir.path(), true, exe);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(has(r.out, " => Convergence reached at this CYCLE")) << r.out;
    EXPECT_TRUE(has(r.out, " => Error writing the control file pbso4n.pcr: Permission denied (the "
                           "file is unchanged)"))
        << r.out;
    EXPECT_EQ(read_file(dir.path() / "pbso4n.pcr"), before);
}

// What a killed run left beside the files it names from its code (the control file, the
// listings, the per-pattern profile and reflection files, the viewer files) is removed by the
// next run of that code; the new file of a writer still running is not, nor those of another
// code.
TEST(KstrBadInput, StaleWriteBackFilesAreRemoved) {
    lkrn_test::Scratch_Dir dir;
    ASSERT_TRUE(copy_example(dir.path(), "pbso4n.pcr", "NPATT      1", "NPATT     81       1"));
    std::vector<fs::path> stale, kept;
    for (const char *f :
         {".pbso4n.pcr.new-Ab12Cd", ".pbso4n.out.new-Ab12Cd", ".pbso4n.sum.new-Ab12Cd",
          ".pbso4n_2.prf.new-Ab12Cd", ".pbso4n1.kst.new-Ab12Cd", ".pbso4n1_2.hkl.new-Ab12Cd"})
        stale.push_back(dir.path() / f);
    for (const char *f : {".pbso4n.pcr.new-Zz99Yy", ".other.pcr.new-Ab12Cd",
                          ".pbso4nx.out.new-Ab12Cd", ".pbso4n.pcr.new-Ab12"})
        kept.push_back(dir.path() / f);
    for (const auto &v : {stale, kept})
        for (const fs::path &p : v)
            write_file(p, "half a file\n");
    const int held = ::open(kept[0].c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const Bad_Input_Run r = kstr_bad_input(dir.path());
    ::close(held);
    EXPECT_EQ(r.status, 1);
    for (const fs::path &p : stale)
        EXPECT_FALSE(fs::exists(p)) << p;
    for (const fs::path &p : kept)
        EXPECT_TRUE(fs::exists(p)) << p;
}

// Points whose x does not rise (two lines swapped, a line repeated, a file written from the
// top down), and lines that hold an x alone (a line cut short, a file cut in its last line, a
// count of points at its end), stop the reading at the first such line, in every x y sigma
// pattern, whatever its data kind; the control file and the outputs of the last run stay.
TEST(KstrBadInput, XySigmaPointsOutOfOrderOrWithoutIntensityAreRefusedAtTheirLine) {
    struct Case {
        const char *example, *code, *data, *ins_from, *ins_to;
        void (*change)(std::vector<std::string> &points);
        const char *message;
    };
    // The data lines of the file, the heading aside.
    const auto swap_at = [](std::vector<std::string> &p) { std::swap(p[500], p[501]); };
    const auto repeat_at = [](std::vector<std::string> &p) { p[1200] = p[1199]; };
    const auto reverse = [](std::vector<std::string> &p) { std::reverse(p.begin(), p.end()); };
    const auto cut_at = [](std::vector<std::string> &p) { p[600] = p[600].substr(0, 14); };
    const auto cut_last = [](std::vector<std::string> &p) {
        p.back() = p.back().substr(0, p.back().find(' '));
    };
    const auto count_after = [](std::vector<std::string> &p) {
        p.push_back(std::to_string(p.size()));
    };
    const std::vector<Case> cases{
        {"lab6tof", "lab6tof", "PG3_17541.xye", nullptr, nullptr, swap_at,
         " => Error in the data file PG3_17541.xye, line 508: the x of point 502 (8277.21484) is "
         "not above that of point 501 (8280.52637): the points must be in rising order of x"},
        {"lab6tof", "lab6tof", "PG3_17541.xye", nullptr, nullptr, repeat_at,
         "the points must be in rising order of x"},
        {"pbso4n", "pbso4n", "PBSO4_CWN.xye", "   0   0   1   0   0   0   1  12",
         "   0   0   1   0   0   0   1  10   0   0   0  !-> Patt#: 1", repeat_at,
         " => Error in the data file PBSO4_CWN.xye, line 1202: the x of point 1201 (69.95000) is "
         "not above that of point 1200 (69.95000): the points must be in rising order of x"},
        {"pbso4x", "pbso4x", "PBSO4_XRA.xye", "   0   0   1   0   0   0   1  12",
         "   0   0   1   0   0   0   1  10   0   0   0  !-> Patt#: 1", reverse,
         " => Error in the data file PBSO4_XRA.xye, line 3: the x of point 2 (159.95000) is not "
         "above that of point 1 (159.97501): the points must be in rising order of x"},
        {"lab6tof", "lab6tof", "PG3_17541.xye", nullptr, nullptr, cut_at,
         " => Error in the data file PG3_17541.xye, line 607: the point holds its x alone, with no "
         "intensity: \""},
        {"pbso4n", "pbso4n", "PBSO4_CWN.xye", "   0   0   1   0   0   0   1  12",
         "   0   0   1   0   0   0   1  10   0   0   0  !-> Patt#: 1", cut_last,
         " => Error in the data file PBSO4_CWN.xye, line 2919: the point holds its x alone, with "
         "no intensity: \"155.85000\""},
        {"pbso4x", "pbso4x", "PBSO4_XRA.xye", "   0   0   1   0   0   0   1  12",
         "   0   0   1   0   0   0   1  10   0   0   0  !-> Patt#: 1", count_after,
         " => Error in the data file PBSO4_XRA.xye, line 6002: the point holds its x alone, with "
         "no intensity: \"6000\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.example) + " " + c.data);
        lkrn_test::Scratch_Dir dir;
        for (const auto &e : fs::directory_iterator(Examples / c.example))
            fs::copy_file(e.path(), dir.path() / e.path().filename());
        const fs::path pcr = dir.path() / (std::string(c.code) + ".pcr");
        const fs::path source =
            fs::exists(Patterns / c.data) ? Patterns / c.data : Examples / c.example / c.data;
        if (c.ins_from != nullptr) {
            ASSERT_TRUE(edit(pcr, "PBSO4.", c.data));
            ASSERT_TRUE(edit(pcr, c.ins_from, c.ins_to));
        }
        // A good run first: its outputs are the earlier outputs the refused run must keep.
        fs::copy_file(source, dir.path() / c.data, fs::copy_options::overwrite_existing);
        ASSERT_EQ(run_process(KSTR_PATH, {c.code}, dir.path()).status, 0);
        std::vector<std::string> heading, points;
        std::istringstream in(read_file(source));
        for (std::string line; std::getline(in, line);)
            (line.empty() || line[0] == '#' ? heading : points).push_back(line);
        c.change(points);
        std::string text;
        for (const auto &v : {heading, points})
            for (const std::string &line : v)
                text += line + "\n";
        write_file(dir.path() / c.data, text);
        std::vector<std::pair<fs::path, std::string>> before;
        for (const auto &e : fs::directory_iterator(dir.path()))
            if (e.path().extension() != ".out" && e.path().extension() != ".sum")
                before.emplace_back(e.path(), read_file(e.path()));
        const auto r = run_process(KSTR_PATH, {c.code}, dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(has(r.out, c.message)) << r.out;
        for (const auto &[file, content] : before)
            EXPECT_EQ(read_file(file), content) << file;
    }
}

// A data file of another layout than the pattern's instrument code says is refused, the
// control file left as it was: a GSAS bank read as x y sigma lines (whose first numbers do not
// rise), x y sigma lines read as a GSAS bank, as a free-format scan or as a UXD file.
TEST(KstrBadInput, ADataFileOfAnotherLayoutIsRefused) {
    struct Case {
        const char *example, *code, *ins, *message;
    };
    const std::vector<Case> cases{
        {"pbso4x", "pbso4x", "10",
         " => Error in the data file PBSO4.XRA, line 8: the x of point 2 (131.00000) is not above "
         "that of point 1 (141.00000): the points must be in rising order of x"},
        {"pbso4n", "pbso4n", "10",
         " => Error in the data file PBSO4.CWN, line 9: the x of point 3"},
        {"lab6tof", "lab6tof", "12", " => Error in the input GSAS-file: BANK not found!"},
        {"lab6tof", "lab6tof", " 0", " Error on Intensity file, check your instr parameter!"},
        {"lab6tof", "lab6tof", " 9",
         " Error on Socabim UXD Intensity file, check your instr parameter!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.example) + " Ins " + c.ins);
        lkrn_test::Scratch_Dir dir;
        for (const auto &e : fs::directory_iterator(Examples / c.example))
            fs::copy_file(e.path(), dir.path() / e.path().filename());
        const fs::path pcr = dir.path() / (std::string(c.code) + ".pcr");
        for (const char *ins : {"  12   0   0   0", "  10   0   0   0"})
            if (edit(pcr, std::string("   0   0   1   0   0   0   1") + ins,
                     std::string("   0   0   1   0   0   0   1  ") + c.ins +
                         "   0   0   0  !-> Patt#: 1"))
                break;
        const std::string before = read_file(pcr);
        const auto r = run_process(KSTR_PATH, {c.code}, dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(has(r.out, c.message)) << r.out;
        EXPECT_EQ(read_file(pcr), before);
        EXPECT_FALSE(fs::exists(dir.path() / (std::string(c.code) + ".prf")));
    }
}

// A free-format scan must give every count its range announces: a slash ends a free-format
// read, and the counts after it were left at zero and refined without a word (Chi2 185 for
// the PbSO4 X-ray scan, reported as a run like any other). The same counts without the slash
// read as the scan of the example.
TEST(KstrBadInput, AFreeFormatScanMustGiveEveryCount) {
    std::string counts;
    int n = 0;
    std::istringstream xye(read_file(Patterns / "PBSO4_CWN.xye"));
    for (std::string line; std::getline(xye, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream(line) >> line >> line;
        counts += line + (++n % 10 == 0 ? "\n" : " ");
    }
    const std::string head = "10.0 0.05 155.85 PbSO4 neutron counts\n";
    const std::size_t line_60 = [&] {
        std::size_t at = 0;
        for (int l = 1; l < 60; ++l)
            at = counts.find('\n', at) + 1;
        return at;
    }();
    std::string mid = counts, end = counts;
    mid.insert(counts.find(' ', line_60), " /");
    end.insert(counts.find('\n', line_60), "/");
    const struct {
        const char *name;
        std::string data;
        int status;
    } cases[] = {{"whole", counts, 0}, {"slash", mid, 1}, {"slash at a line end", end, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        ASSERT_TRUE(copy_example(dir.path(), "pbso4n.pcr", "PBSO4.CWN", "pbso4n.dat"));
        ASSERT_TRUE(edit(dir.path() / "pbso4n.pcr", "   0   0   1   0   0   0   1  12",
                         "   0   0   1   0   0   0   1   0   0   0   0  !-> Patt#: 1"));
        write_file(dir.path() / "pbso4n.dat", head + c.data);
        const std::string before = read_file(dir.path() / "pbso4n.pcr");
        const Bad_Input_Run r = kstr_bad_input(dir.path());
        EXPECT_EQ(r.status, c.status) << r.out;
        if (c.status != 0) {
            EXPECT_TRUE(has(r.out, " Error on Intensity file, check your instr parameter!"))
                << r.out;
            EXPECT_EQ(read_file(dir.path() / "pbso4n.pcr"), before);
        }
    }
}

// An FXYE bank holds one point a line: points past the count its BANK line declares (11-BM's
// files hold one line more than their NCHAN) are not read, and the run says so, naming the
// line of the first. Comments and lines of blanks after the bank are no points. The points read
// and the refinement are those of the plain file.
TEST(KstrBadInput, AnFxyeBankLongerThanItsCountIsReadToItWithAWarning) {
    const fs::path from = fs::path(LATKERN_TEST_DATA) / "data_files";
    const std::string plain_text = read_file(from / "11BM_NAC_cut.fxye");
    const auto run = [&](const fs::path &dir, const std::string &text) {
        fs::create_directories(dir);
        fs::copy_file(from / "11BM_NAC_cut.pcr", dir / "11BM_NAC_cut.pcr");
        write_file(dir / "11BM_NAC_cut.fxye", text);
        return run_process(KSTR_PATH, {"11BM_NAC_cut"}, dir);
    };
    lkrn_test::Scratch_Dir scratch;
    const auto plain = run(scratch.path() / "plain", plain_text);
    ASSERT_EQ(plain.status, 0) << plain.out;
    const std::string prf = read_file(scratch.path() / "plain" / "11BM_NAC_cut.prf");
    ASSERT_FALSE(prf.empty());
    const std::string past = "        3000.02        401.250       18.05\n";
    const struct {
        const char *what;
        std::string text;
        long line; // of the first point not read, 0 for none
    } cases[] = {
        {"a point past the count", plain_text + past, 7018},
        {"two points past it, then blank lines",
         plain_text + past + "        3000.42        399.500       18.01\n\n   \n", 7018},
        {"a comment and a blank line before a point past it", plain_text + "# end\n\n" + past,
         7020},
        {"only a comment and blank lines after the bank", plain_text + "# end of bank 1\n\n  \n",
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = scratch.path() / c.what;
        const auto r = run(dir, c.text);
        ASSERT_EQ(r.status, 0) << r.out;
        const std::string warning =
            " => Warning: the GSAS bank of 11BM_NAC_cut.fxye (BANK line 17) "
            "declares 7000 points, the file holds more: those from line " +
            std::to_string(c.line) + " on are not read";
        EXPECT_EQ(has(r.out, warning), c.line != 0) << r.out;
        EXPECT_EQ(has(read_file(dir / "11BM_NAC_cut.out"), warning), c.line != 0);
        EXPECT_EQ(read_file(dir / "11BM_NAC_cut.prf"), prf);
    }
}

// A GSAS bank that stores its x values (FXYE, x in centidegrees) is held to the same order;
// the x read is not the x written, so the points name the place.
TEST(KstrBadInput, AGsasBankOutOfRisingOrderIsRefusedAtItsPoints) {
    lkrn_test::Scratch_Dir dir;
    const fs::path from = fs::path(LATKERN_TEST_DATA) / "data_files";
    for (const char *f : {"11BM_NAC_cut.pcr", "11BM_NAC_cut.fxye"})
        fs::copy_file(from / f, dir.path() / f);
    std::vector<std::string> lines;
    std::istringstream in(read_file(from / "11BM_NAC_cut.fxye"));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::swap(lines[300], lines[301]);
    std::string text;
    for (const std::string &line : lines)
        text += line + "\n";
    write_file(dir.path() / "11BM_NAC_cut.fxye", text);
    const std::string before = read_file(dir.path() / "11BM_NAC_cut.pcr");
    const auto r = run_process(KSTR_PATH, {"11BM_NAC_cut"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.out, " => Error in the data file 11BM_NAC_cut.fxye: the x of point 285 "
                           "(3.13566) is not above that of point 284 (3.13966): the points must "
                           "be in rising order of x"))
        << r.out;
    EXPECT_EQ(read_file(dir.path() / "11BM_NAC_cut.pcr"), before);
    EXPECT_FALSE(fs::exists(dir.path() / "11BM_NAC_cut.prf"));
}
