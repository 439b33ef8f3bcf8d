// kstr as a process on the ordinary variations of a user's own job: a control file that a
// guard wrote back runs again, a width started at zero refines, a refinement code beyond the
// declared number of refined parameters and a wavelength of zero are refused at set-up.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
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

const fs::path Data = fs::path(LATKERN_TEST_DATA);
const fs::path Edge_Examples = Data / ".." / ".." / "examples";

bool edge_has(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

int count_of(const std::string &text, const std::string &part) {
    int n = 0;
    for (std::size_t k = text.find(part); k != std::string::npos; k = text.find(part, k + 1))
        ++n;
    return n;
}

std::vector<double> numbers(const std::string &text) {
    std::istringstream s(text);
    std::vector<double> v;
    for (double x; s >> x;)
        v.push_back(x);
    return v;
}

// The line of file that begins with `from` replaced by `to`; false when none does.
bool edge_edit(const fs::path &file, const std::string &from, const std::string &to) {
    std::string text = "\n" + read_file(file);
    const std::size_t hit = text.find("\n" + from);
    if (hit == std::string::npos)
        return false;
    text.replace(hit + 1, text.find('\n', hit + 1) - hit - 1, to);
    write_file(file, text.substr(1));
    return true;
}

struct Edit {
    std::string from, to;
};

bool edit_all(const fs::path &file, const std::vector<Edit> &edits) {
    for (const Edit &e : edits)
        if (!edge_edit(file, e.from, e.to))
            return false;
    return true;
}

void copy_folder(const fs::path &from, const fs::path &to) {
    for (const auto &e : fs::directory_iterator(from))
        fs::copy_file(e.path(), to / e.path().filename(), fs::copy_options::overwrite_existing);
}

// The line `offset` lines after the first line of the file that begins with `head`.
std::string line_after(const fs::path &file, const std::string &head, std::size_t offset = 1) {
    const auto lines = lines_of(read_file(file));
    for (std::size_t i = 0; i + offset < lines.size(); ++i)
        if (lines[i].rfind(head, 0) == 0)
            return lines[i + offset];
    return {};
}

// Rwp of the last " => R-Factors:" line of a console text.
double last_rwp(const std::string &out) {
    double rwp = -1.0;
    for (const std::string &l : lines_of(out))
        if (l.rfind(" => R-Factors:", 0) == 0) {
            const auto v = numbers(l.substr(14));
            if (v.size() >= 2)
                rwp = v[1];
        }
    return rwp;
}

const std::string Lab6_Widths = "!       U         V          W           X          Y";

// The laboratory LaB6 job in dir, with some of its lines changed.
void lab6_job(const fs::path &dir, const std::vector<Edit> &edits = {}) {
    fs::copy_file(Data / "diffraction_patterns" / "NIST660CBI.gsas", dir / "NIST660CBI.gsas");
    fs::copy_file(Data / "kstr_edges" / "lab6_lab.pcr", dir / "lab6.pcr");
    ASSERT_TRUE(edit_all(dir / "lab6.pcr", edits));
}

} // namespace

// A guard that resets a parameter halves the multiplier of its code every cycle it fires; the
// code written back keeps a multiplier that reads back as a number (n = int(|c|/10), m the rest),
// so the written file refines the parameter again instead of stopping at a singular matrix.
TEST(KstrEdges, AControlFileAGuardWroteBackRunsAgain) {
    struct Case {
        const char *name;
        std::vector<Edit> edits;
        const char *warning;
        int column; // of the guarded value in the U V W X Y lines
    };
    const std::string x_warning =
        " WARNING, parameter X < 0, fixed to 0.0001: Multiplier divided by 2";
    // The multiplier starts at 0.02: the guard fires until the parameter is held at its limit,
    // twice, and the second halving meets the floor.
    const Edit x_code{
        "      0.000      0.000     91.000    101.000",
        "      0.000      0.000     91.000    100.020      0.000      0.000      0.000"};
    const std::vector<Case> cases{
        {"X of a Rietveld fit", {x_code}, x_warning.c_str(), 3},
        {"Y of a Rietveld fit, X fixed",
         {{"   0.004000  -0.002000   0.002000   0.000000   0.060000",
           "   0.004000  -0.002000   0.002000   0.080000   0.000000   0.000000   0.000000    0"},
          {"      0.000      0.000     91.000    101.000",
           "      0.000      0.000     91.000      0.000    100.020      0.000      0.000"}},
         " WARNING, parameter Y < 0, fixed to 0.0001: Multiplier divided by 2",
         4},
        {"X of profile matching",
         {{"   2   0   0   0   0   0   0       203.7650",
           "   2   0   0   2   0   0   0       203.7650   0   0"},
          x_code},
         x_warning.c_str(),
         3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        lab6_job(dir.path(), c.edits);
        const auto first = run_process(KSTR_PATH, {"lab6"}, dir.path());
        ASSERT_EQ(first.status, 0) << first.out;
        // Enough halvings to take the multiplier below what two decimals show.
        EXPECT_GE(count_of(first.out, c.warning), 2) << first.out;
        const std::string code_line = line_after(dir.path() / "lab6.pcr", Lab6_Widths, 2);
        const auto written = numbers(code_line);
        ASSERT_GT(written.size(), static_cast<std::size_t>(c.column)) << code_line;
        const double code = std::fabs(written[static_cast<std::size_t>(c.column)]);
        EXPECT_GT(code - 10.0 * std::floor(code / 10.0), 0.005) << code_line;

        const auto again = run_process(KSTR_PATH, {"lab6"}, dir.path());
        EXPECT_EQ(again.status, 0) << again.out;
        EXPECT_FALSE(edge_has(again.out, "Singular matrix")) << again.out;
    }
}

// Chi2 of the last " => R-Factors:" line of a console text.
double last_chi2(const std::string &out) {
    double chi2 = -1.0;
    for (const std::string &l : lines_of(out))
        if (const std::size_t at = l.find("Chi2:");
            l.rfind(" => R-Factors:", 0) == 0 && at != std::string::npos)
            chi2 = std::stod(l.substr(at + 5));
    return chi2;
}

// Rule: a parameter whose guard has put it back at its limit before, and whose shift would
// take it past the limit again, is held there for the cycle, and the other shifts are solved
// without it. Solved as if it moved, they took a step the run never made: the laboratory
// LaB6 job with X refined from 0 stalled at Chi2 18.2 after its forty cycles, unconverged,
// where the same job with X fixed at the guard's 0.0001 converges at 16.7. Each refined run
// converges to the minimum of the run with the parameter fixed at the limit.
TEST(KstrEdges, AParameterPulledPastItsGuardsLimitLeavesTheOthersTheirMinimum) {
    struct Case {
        const char *name;
        std::vector<Edit> refined, fixed; // the guarded parameter refined, and fixed at 0.0001
    };
    const Edit fewer{"      11    !Number of refined parameters",
                     "      10    !Number of refined parameters"};
    const Edit cell{"  111.00000  111.00000  111.00000",
                    "  101.00000  101.00000  101.00000    0.00000    0.00000    0.00000"};
    const Edit x_at_limit{
        "   0.004000  -0.002000   0.002000   0.000000   0.060000",
        "   0.004000  -0.002000   0.002000   0.000100   0.060000   0.000000   0.000000    0"};
    const Edit no_widths{
        "      0.000      0.000     91.000    101.000",
        "      0.000      0.000     91.000      0.000      0.000      0.000      0.000"};
    const Edit profile_matching{"   2   0   0   0   0   0   0       203.7650",
                                "   2   0   0   2   0   0   0       203.7650   0   0"};
    const std::vector<Case> cases{
        {"X of a Rietveld fit", {}, {x_at_limit, no_widths, cell, fewer}},
        {"Y of a Rietveld fit, X fixed",
         {{"   0.004000  -0.002000   0.002000   0.000000   0.060000",
           "   0.004000  -0.002000   0.002000   0.080000   0.000000   0.000000   0.000000    0"},
          {"      0.000      0.000     91.000    101.000",
           "      0.000      0.000     91.000      0.000    101.000      0.000      0.000"}},
         {{"   0.004000  -0.002000   0.002000   0.000000   0.060000",
           "   0.004000  -0.002000   0.002000   0.080000   0.000100   0.000000   0.000000    0"},
          no_widths,
          cell,
          fewer}},
        {"X of profile matching",
         {profile_matching},
         {profile_matching, x_at_limit, no_widths, cell, fewer}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        const fs::path refined_dir = dir.path() / "refined", fixed_dir = dir.path() / "fixed";
        fs::create_directories(refined_dir);
        fs::create_directories(fixed_dir);
        lab6_job(refined_dir, c.refined);
        lab6_job(fixed_dir, c.fixed);
        const auto refined = run_process(KSTR_PATH, {"lab6"}, refined_dir);
        const auto fixed = run_process(KSTR_PATH, {"lab6"}, fixed_dir);
        ASSERT_EQ(fixed.status, 0) << fixed.out;
        ASSERT_TRUE(edge_has(fixed.out, "Convergence reached")) << fixed.out;
        ASSERT_EQ(refined.status, 0) << refined.out;
        EXPECT_TRUE(edge_has(refined.out, "Convergence reached")) << refined.out;
        EXPECT_TRUE(edge_has(refined.out, " ==> Held at the limit of its guard this cycle"))
            << refined.out;
        // The figures as printed, to their last digit.
        EXPECT_NEAR(last_chi2(refined.out), last_chi2(fixed.out), 0.1) << refined.out;
        EXPECT_NEAR(last_rwp(refined.out), last_rwp(fixed.out), 0.1) << refined.out;
    }
    // The shipped neutron PbSO4 with X refined from 0 as well: the shifts that follow the cut
    // Gaussian widths took X below 0 again, and the run ended its thirty cycles at Chi2 108.
    SCOPED_TRACE("X of the neutron PbSO4 example, beside cut Gaussian widths");
    lkrn_test::Scratch_Dir dir;
    const fs::path refined_dir = dir.path() / "refined", fixed_dir = dir.path() / "fixed";
    const std::string widths = "   0.196316  -0.421658   0.361319   0.000000   0.000000";
    for (const fs::path &d : {refined_dir, fixed_dir}) {
        fs::create_directories(d);
        copy_folder(Edge_Examples / "pbso4n", d);
    }
    ASSERT_TRUE(
        edit_all(refined_dir / "pbso4n.pcr",
                 {{"    251.000    261.000    271.000      0.000    281.000",
                   "    251.000    261.000    271.000    321.000    281.000      0.000      0.000"},
                  {"      31    !Number of refined parameters",
                   "      32    !Number of refined parameters"}}));
    ASSERT_TRUE(
        edit_all(fixed_dir / "pbso4n.pcr",
                 {{widths, "   0.196316  -0.421658   0.361319   0.000100   0.000000   0.000000   "
                           "0.000000    0"}}));
    const auto refined = run_process(KSTR_PATH, {"pbso4n"}, refined_dir);
    const auto fixed = run_process(KSTR_PATH, {"pbso4n"}, fixed_dir);
    ASSERT_EQ(fixed.status, 0) << fixed.out;
    ASSERT_TRUE(edge_has(fixed.out, "Convergence reached")) << fixed.out;
    ASSERT_EQ(refined.status, 0) << refined.out;
    EXPECT_TRUE(edge_has(refined.out, "Convergence reached")) << refined.out;
    EXPECT_TRUE(edge_has(refined.out, " ==> Held at the limit of its guard this cycle"))
        << refined.out;
    EXPECT_NEAR(last_chi2(refined.out), last_chi2(fixed.out), 0.1) << refined.out;
    EXPECT_NEAR(last_rwp(refined.out), last_rwp(fixed.out), 0.1) << refined.out;
}

// A Lorentzian width at zero has a slope like any other: the shipped TOF example, refined,
// then started again from its own result with Gam-1 set to 0, ends where the shipped fit
// ended; a CW Y refined from 0 moves off it.
TEST(KstrEdges, AWidthStartedAtZeroRefines) {
    {
        SCOPED_TRACE("Gam-1 of the LaB6 time-of-flight example");
        lkrn_test::Scratch_Dir dir;
        copy_folder(Edge_Examples / "lab6tof", dir.path());
        const auto shipped = run_process(KSTR_PATH, {"lab6tof"}, dir.path());
        ASSERT_EQ(shipped.status, 0) << shipped.out;
        const fs::path pcr = dir.path() / "lab6tof.pcr";
        const std::string head = "!    Gam-2     Gam-1     Gam-0";
        const auto gam = numbers(line_after(pcr, head));
        ASSERT_EQ(gam.size(), 5u);
        ASSERT_GT(gam[1], 1.0);
        ASSERT_TRUE(edge_edit(pcr, line_after(pcr, head),
                              "    0.0000    0.0000    0.0000     0.000     0.000"));
        const auto from_zero = run_process(KSTR_PATH, {"lab6tof"}, dir.path());
        EXPECT_EQ(from_zero.status, 0) << from_zero.out;
        EXPECT_FALSE(edge_has(from_zero.out, "Singular matrix")) << from_zero.out;
        EXPECT_NEAR(last_rwp(from_zero.out), last_rwp(shipped.out), 0.02) << from_zero.out;
        EXPECT_NEAR(numbers(line_after(pcr, head))[1], gam[1], 0.05 * gam[1]);
    }
    {
        SCOPED_TRACE("Y of the laboratory LaB6 job");
        lkrn_test::Scratch_Dir dir;
        lab6_job(dir.path(),
                 {{"   0.004000  -0.002000   0.002000   0.000000   0.060000",
                   "   0.004000  -0.002000   0.002000   0.010000   0.000000   0.000000   0.000000"
                   "    0"},
                  {"      0.000      0.000     91.000    101.000",
                   "      0.000      0.000     91.000    101.000    111.000      0.000      0.000"},
                  {"      11    !Number", "      12    !Number"},
                  {"  111.00000  111.00000  111.00000",
                   "  121.00000  121.00000  121.00000    0.00000    0.00000    0.00000"}});
        const auto r = run_process(KSTR_PATH, {"lab6"}, dir.path());
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_FALSE(edge_has(r.out, "Singular matrix")) << r.out;
        EXPECT_GT(numbers(line_after(dir.path() / "lab6.pcr", Lab6_Widths))[4], 0.001);
    }
}

// A value whose parameter number lies beyond the declared number of refined parameters would
// stay as it is with a deviation of 0: the set-up names each such value and stops before the
// first cycle, leaving the control file as it was. A run that refines nothing keeps its codes.
TEST(KstrEdges, ACodeBeyondTheDeclaredCountIsNamedAtSetUp) {
    const Edit thirty{"      31    !Number", "      30    !Number"};
    struct Case {
        const char *name;
        std::vector<Edit> edits;
        std::vector<std::string> named;
    };
    const std::vector<Case> cases{
        {"a cell parameter", {thirty}, {"Cell_C_ph1_pat1"}},
        {"an atom's B",
         {thirty,
          {"                 201.00   211.00   221.00   231.00",
           "                 201.00   211.00   221.00   311.00     0.00"},
          {"  291.00000  301.00000  311.00000",
           "  291.00000  301.00000  231.00000    0.00000    0.00000    0.00000"}},
         {"Biso_O3_ph1"}},
        {"a background coefficient and a cell parameter",
         {thirty,
          {"       21.00       31.00       41.00       51.00       61.00       71.00",
           "       21.00       31.00       41.00       51.00       61.00      311.00"},
          {"  291.00000  301.00000  311.00000",
           "  291.00000  301.00000   71.00000    0.00000    0.00000    0.00000"}},
         {"Bck_5_pat1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        copy_folder(Edge_Examples / "pbso4n", dir.path());
        ASSERT_TRUE(edit_all(dir.path() / "pbso4n.pcr", c.edits));
        const std::string before = read_file(dir.path() / "pbso4n.pcr");
        const auto r = run_process(KSTR_PATH, {"pbso4n"}, dir.path());
        EXPECT_EQ(r.status, 1) << r.out;
        for (const std::string &n : c.named)
            EXPECT_TRUE(edge_has(r.out, " => Refinement code of " + n +
                                            ": parameter number 31 is beyond the 30 refined "
                                            "parameters declared"))
                << n << "\n"
                << r.out;
        EXPECT_EQ(count_of(r.out, " is beyond the 30 refined parameters declared"),
                  static_cast<int>(c.named.size()))
            << r.out;
        EXPECT_TRUE(edge_has(r.out, " Refinement code(s) beyond the number of refined parameters"))
            << r.out;
        EXPECT_FALSE(edge_has(r.out, "CYCLE")) << r.out;
        EXPECT_EQ(read_file(dir.path() / "pbso4n.pcr"), before);
    }
    lkrn_test::Scratch_Dir dir;
    copy_folder(Edge_Examples / "pbso4n", dir.path());
    ASSERT_TRUE(edge_edit(dir.path() / "pbso4n.pcr", thirty.from, "       0    !Number"));
    const auto r = run_process(KSTR_PATH, {"pbso4n"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(edge_has(r.out, "beyond")) << r.out;
}

// Six cell numbers that span no volume (a length not above zero, an angle of 180 or more, one
// angle the sum of the other two) are refused at their line in a triclinic group, whose metric
// allows any angles; a flat but real cell runs. They gave "NO REFLECTIONS FOUND" before.
TEST(KstrEdges, ACellThatSpansNoVolumeIsRefusedAtItsLine) {
    const std::string cell = "   8.480000   5.398000   6.958000  90.000000  90.000000  90.000000";
    std::size_t number = 0;
    {
        const auto lines = lines_of(read_file(Edge_Examples / "pbso4n" / "pbso4n.pcr"));
        while (number < lines.size() && lines[number].rfind(cell, 0) != 0)
            ++number;
        ASSERT_LT(number, lines.size());
        ++number;
    }
    for (const auto &[given, refused] : std::vector<std::pair<std::string, bool>>{
             {"   8.480000   5.398000   6.958000  90.000000 900.000000  90.000000", true},
             {"   8.480000   5.398000   6.958000  90.000000 180.000000  90.000000", true},
             {"   8.480000   5.398000   6.958000  30.000000  60.000000  90.000000", true},
             {"   0.000000   5.398000   6.958000  90.000000  90.000000  90.000000", true},
             {"   8.480000   5.398000   6.958000  90.000000 170.000000  90.000000", false}}) {
        SCOPED_TRACE(given);
        lkrn_test::Scratch_Dir dir;
        copy_folder(Edge_Examples / "pbso4n", dir.path());
        const fs::path pcr = dir.path() / "pbso4n.pcr";
        ASSERT_TRUE(edge_edit(pcr, "P n m a  ", "P -1     "));
        ASSERT_TRUE(edge_edit(pcr, cell, given));
        const auto r = run_process(KSTR_PATH, {"pbso4n"}, dir.path());
        if (!refused) {
            // Its refinement in P -1 may go where it goes: the cell itself is taken.
            EXPECT_FALSE(edge_has(r.out, "spans no volume")) << r.out;
            EXPECT_FALSE(edge_has(r.out, "NO REFLECTIONS")) << r.out;
            continue;
        }
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_TRUE(edge_has(r.out, " => Phase#  1: the cell in pbso4n.pcr spans no volume"))
            << r.out;
        std::ostringstream at;
        at << " => Please check your input file at line: ";
        at.width(6);
        at << number << " !";
        EXPECT_TRUE(edge_has(r.out, at.str())) << r.out;
    }
}

// A wavelength of 0 or less (the second one where its ratio gives it weight) has no angle for
// any reflection: the reader refuses it at its line, before any reflection is generated.
TEST(KstrEdges, AWavelengthOfZeroIsRefusedAtItsLine) {
    const std::string line = " 1.909000 1.909000  0.00000";
    const std::string rest = "   80.000 12.0000  0.0000  0.0000  180.00    0.0000  0.0000";
    struct Case {
        const char *values, *message;
    };
    const std::vector<Case> refused{
        {" 0.000000 0.000000  0.00000", " => Lambda1 =   0.00000 of pattern# 1"},
        {" 0.000000 1.909000  0.00000", " => Lambda1 =   0.00000 of pattern# 1"},
        {"-1.909000 1.909000  0.00000", " => Lambda1 =  -1.90900 of pattern# 1"},
        {" 1.909000 0.000000  0.50000", " => Lambda2 =   0.00000 of pattern# 1"},
    };
    std::size_t number = 0;
    {
        const auto lines = lines_of(read_file(Edge_Examples / "pbso4n" / "pbso4n.pcr"));
        while (number < lines.size() && lines[number].rfind(line, 0) != 0)
            ++number;
        ASSERT_LT(number, lines.size());
        ++number;
    }
    for (const Case &c : refused) {
        SCOPED_TRACE(c.values);
        lkrn_test::Scratch_Dir dir;
        copy_folder(Edge_Examples / "pbso4n", dir.path());
        ASSERT_TRUE(edge_edit(dir.path() / "pbso4n.pcr", line, c.values + rest));
        const std::string before = read_file(dir.path() / "pbso4n.pcr");
        const auto r = run_process(KSTR_PATH, {"pbso4n"}, dir.path());
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_TRUE(edge_has(r.out, std::string(c.message) + ": a wavelength must be positive"))
            << r.out;
        std::ostringstream at;
        at << " => Please check your input file at line: ";
        at.width(6);
        at << number << " !";
        EXPECT_TRUE(edge_has(r.out, at.str())) << r.out;
        EXPECT_EQ(read_file(dir.path() / "pbso4n.pcr"), before);
    }
    {
        SCOPED_TRACE("a wavelength of 0 from the resolution file");
        lkrn_test::Scratch_Dir dir;
        copy_folder(Edge_Examples / "pbso4n", dir.path());
        const fs::path pcr = dir.path() / "pbso4n.pcr";
        ASSERT_TRUE(edge_edit(pcr, "   1   7  -5   1   0   0   0   0   0",
                              "   1   7  -5   1   0   0   0   0   1   0   0   0   0   0"));
        ASSERT_TRUE(
            edge_edit(pcr, "PBSO4.CWN", "PBSO4.CWN\n!Resolution file for Pattern#  1\nres.irf"));
        write_file(dir.path() / "res.irf", "Resolution\nWAVE  0.000  0.000  0.0\n");
        const std::string before = read_file(pcr);
        const auto r = run_process(KSTR_PATH, {"pbso4n"}, dir.path());
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_TRUE(edge_has(r.out,
                             " => Lambda1 =   0.00000 of pattern# 1 (from the resolution file "
                             "res.irf): a wavelength must be positive"))
            << r.out;
        EXPECT_EQ(read_file(pcr), before);
    }
    // A second wavelength of 0 without weight is no second wavelength.
    lkrn_test::Scratch_Dir dir;
    copy_folder(Edge_Examples / "pbso4n", dir.path());
    ASSERT_TRUE(edge_edit(dir.path() / "pbso4n.pcr", line, " 1.909000 0.000000  0.00000" + rest));
    ASSERT_TRUE(
        edge_edit(dir.path() / "pbso4n.pcr", " 30  0.10", " 1  0.10  1.00  1.00  1.00  1.00"));
    const auto r = run_process(KSTR_PATH, {"pbso4n"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.out;
}

namespace {

std::string point_line(double x, double code) {
    char b[64];
    std::snprintf(b, sizeof b, "%12.3f%12.3f%10.2f\n", x, 40.0, code);
    return b;
}

// Cosine between the weighted residual of the fit that kstr wrote (Prf 1 of the LaB6 TOF
// example, sigmas of its data file) and the direction phi: 0 where the fit is a least-squares
// optimum along phi.
double residual_cosine(const fs::path &dir, const std::function<double(double)> &phi) {
    const auto prf = lines_of(read_file(dir / "lab6tof.prf"));
    std::vector<std::vector<double>> rows;
    bool body = false;
    for (const std::string &l : prf) {
        if (l.rfind(" T.O.F.", 0) == 0) {
            body = true;
            continue;
        }
        if (body) {
            const auto v = numbers(l);
            if (v.size() != 5)
                break;
            rows.push_back(v);
        }
    }
    std::vector<double> sigma;
    for (const std::string &l : lines_of(read_file(dir / "PG3_17541.xye")))
        if (!l.empty() && l[0] != '#')
            sigma.push_back(numbers(l).at(2));
    EXPECT_EQ(rows.size(), sigma.size());
    double rp = 0.0, pp = 0.0, rr = 0.0;
    for (std::size_t i = 0; i < rows.size() && i < sigma.size(); ++i) {
        const double x = rows[i][0];
        if (!(x > 12000.0 && x < 100000.0))
            continue;
        const double w = 1.0 / (sigma[i] * sigma[i]), r = rows[i][1] - rows[i][2];
        rp += w * r * phi(x);
        pp += w * phi(x) * phi(x);
        rr += w * r * r;
    }
    return rp / std::sqrt(pp * rr);
}

} // namespace

// The inverse-power terms of the 12-term polynomial refine along the background they make,
// for time of flight and energy alike: the TOF example with that polynomial and one of B9/x,
// B10/x^2, B11/x^3 refined ends at a least-squares optimum along that term and the constant
// (the residual is orthogonal to both), as the shipped Chebyshev fit does.
TEST(KstrEdges, AnInverseBackgroundTermOfATofOrEnergyPatternRefinesToTheOptimum) {
    struct Case {
        int column;
        double (*phi)(double);
    };
    const Case cases[] = {{3, [](double x) { return 1.0 / x; }},
                          {4, [](double x) { return 1.0 / (x * x); }},
                          {5, [](double x) { return 1.0 / (x * x * x); }}};
    for (const Case &c : cases) {
        SCOPED_TRACE("B" + std::to_string(6 + c.column));
        lkrn_test::Scratch_Dir dir;
        copy_folder(Edge_Examples / "lab6tof", dir.path());
        const fs::path pcr = dir.path() / "lab6tof.pcr";
        std::string codes;
        for (int k = 0; k < 6; ++k)
            codes += k == c.column ? "      111.00" : "        0.00";
        ASSERT_TRUE(edit_all(
            pcr, {{"  -1   9  -5   2", "  -1   9  -3   2   0   0   0   0   0   0   1   0   0   0"},
                  {"      10    !Number", "      11    !Number of refined parameters"}}));
        const std::string head = "!   Background coefficients/codes";
        ASSERT_TRUE(edge_edit(pcr, line_after(pcr, head, 4), codes));
        const auto r = run_process(KSTR_PATH, {"lab6tof"}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_FALSE(edge_has(r.out, "Singular matrix")) << r.out;
        EXPECT_NE(numbers(line_after(pcr, head, 3)).at(static_cast<std::size_t>(c.column)), 0.0);
        EXPECT_LT(last_rwp(r.out), 11.05) << r.out;
        EXPECT_LT(std::fabs(residual_cosine(dir.path(), c.phi)), 0.01);
        EXPECT_LT(std::fabs(residual_cosine(dir.path(), [](double) { return 1.0; })), 0.01);
    }
    // The energy-dispersive NaCl pattern was computed with a flat background of 10 and no
    // inverse terms: started with one of them off 0, the constant and that term come back.
    const struct {
        int column;
        const char *start;
    } energy[] = {{3, "50.000"}, {4, "2000.000"}, {5, "20000.000"}};
    for (const auto &c : energy) {
        SCOPED_TRACE(std::string("energy-dispersive B") + std::to_string(6 + c.column) + " from " +
                     c.start);
        lkrn_test::Scratch_Dir dir;
        for (const char *f : {"nacl_eds.pcr", "nacl_eds.dat"})
            fs::copy_file(Data / "energy_dispersive" / f, dir.path() / f);
        const fs::path pcr = dir.path() / "nacl_eds.pcr";
        std::string values, codes;
        for (int k = 0; k < 6; ++k) {
            const std::string v = k == c.column ? c.start : "0.000";
            values += std::string(12 - v.size(), ' ') + v;
            codes += k == c.column ? "       51.00" : "        0.00";
        }
        ASSERT_TRUE(edit_all(
            pcr, {{"   0   7   0   0", "   0   7  -3   0   0   0   0   0   0   0   2   0   0   0"},
                  {"       4    !Number", "       5    !Number of refined parameters"},
                  {"       41.00", "       41.00        0.00        0.00        0.00        0.00"
                                   "        0.00\n" +
                                       values + "\n" + codes}}));
        const auto r = run_process(KSTR_PATH, {"nacl_eds"}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        const std::string head = "!   Background coefficients/codes";
        EXPECT_NEAR(numbers(line_after(pcr, head)).at(0), 10.0, 0.01) << r.out;
        EXPECT_NEAR(numbers(line_after(pcr, head, 3)).at(static_cast<std::size_t>(c.column)), 0.0,
                    0.01 * std::stod(c.start))
            << r.out;
    }
}

// Two background points at one position make a step: the run with such a pair refines as
// one without, each height ending at a least-squares optimum along its own interpolation
// weight (the hat function of its point, cut at the step).
TEST(KstrEdges, RefinedBackgroundPointsMayShareAPosition) {
    const std::vector<std::vector<double>> cases = {{13000, 30000, 50000, 60000, 75000, 99000},
                                                    {13000, 30000, 50000, 50000, 75000, 99000},
                                                    {13000, 30000, 30000, 50000, 75000, 99000}};
    for (const auto &pos : cases) {
        SCOPED_TRACE(std::to_string(pos[2]) + " " + std::to_string(pos[3]));
        lkrn_test::Scratch_Dir dir;
        copy_folder(Edge_Examples / "lab6tof", dir.path());
        const fs::path pcr = dir.path() / "lab6tof.pcr";
        std::string text = read_file(pcr);
        const std::size_t from = text.find("! Chebyshev background");
        const std::size_t to = text.find("!----", from);
        ASSERT_NE(to, std::string::npos);
        text.erase(from, to - from);
        std::string points = "!  TOF/E(Kev)   Background  for Pattern#  1\n";
        for (std::size_t k = 0; k < pos.size(); ++k)
            points += point_line(pos[k], 10.0 * static_cast<double>(k + 1) + 1.0);
        text.insert(text.find("! Excluded regions"), points);
        text.replace(text.find("  -1   9  -5   2"), 16, "  -1   9   6   2");
        write_file(pcr, text);
        const auto r = run_process(KSTR_PATH, {"lab6tof"}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_FALSE(edge_has(r.out, "Singular matrix")) << r.out;
        for (std::size_t k = 0; k + 2 < pos.size(); ++k) {
            const auto hat = [&pos, k](double x) {
                if (x < pos[0])
                    return k == 0 ? 1.0 : 0.0;
                std::size_t j = 1;
                while (j + 1 < pos.size() && !(x < pos[j]))
                    ++j;
                if (!(x < pos[j]))
                    return 0.0;
                const double f = (x - pos[j - 1]) / (pos[j] - pos[j - 1]);
                return k == j - 1 ? 1.0 - f : (k == j ? f : 0.0);
            };
            EXPECT_LT(std::fabs(residual_cosine(dir.path(), hat)), 0.005) << k + 1;
        }
    }
}

// The agreement factors count and sum the points the cycle fits: an excluded region that the
// ordering of reflections leaves aside (one that ends at or before the first point) leaves its
// points in the sums too, and one listed after a region that reaches the last point is left out
// of both as when it is listed before that region.
namespace {

struct Excl_Job {
    const char *name;      // example folder and control-file code
    const char *job_line;  // the pattern line, whose Nex is raised
    const char *last_zone; // the last excluded-region line
    int nex;
};

// The control file of the example with one more excluded region after its last one (or before
// it) and three cycles (the first field of the line after "!NCY" has three columns in the
// examples).
void excl_write_job(const Excl_Job &job, const fs::path &dir, const std::string &added,
                    bool before_last = false) {
    for (const auto &e : fs::directory_iterator(Edge_Examples / job.name))
        fs::copy_file(e.path(), dir / e.path().filename());
    const fs::path pcr = dir / (std::string(job.name) + ".pcr");
    std::string text = read_file(pcr);
    auto replace = [&](const std::string &from, const std::string &to) {
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    const std::size_t ncy = text.find('\n', text.find("!NCY")) + 1;
    ASSERT_GT(ncy, 0u);
    text.replace(ncy, 3, "  3");
    if (!added.empty()) {
        std::string line = job.job_line;
        const std::string nex = "-5   " + std::to_string(job.nex);
        line.replace(line.find(nex), nex.size(), "-5   " + std::to_string(job.nex + 1));
        replace(job.job_line, line);
        replace(std::string(job.last_zone) + "\n",
                before_last ? added + "\n" + job.last_zone + "\n"
                            : std::string(job.last_zone) + "\n" + added + "\n");
    }
    write_file(pcr, text);
}

// The last " => N-P+C:" line and the line of sums after it, for both point sets.
std::vector<std::string> excl_counts_and_sums(const std::string &listing) {
    const auto lines = lines_of(listing);
    std::vector<std::string> out;
    for (std::size_t i = 0; i + 3 < lines.size(); ++i)
        if (lines[i].rfind(" => N-P+C:", 0) == 0) {
            out.push_back(lines[i]);
            out.push_back(lines[i + 3]);
        }
    // The last cycle's two sets.
    if (out.size() > 4)
        out.erase(out.begin(), out.end() - 4);
    return out;
}

} // namespace

// Per data kind, a region that covers no point changes nothing the cycle fits; the point count
// N and the sums of the listing stay those of the job without it, so Rexp and Chi2 (formed from
// N) belong to the same points as Rwp (formed from the sums). A region listed after one that
// reaches the last point leaves out its points as it does listed before that one.
TEST(KstrEdges, ARegionTheFitIgnoresIsIgnoredByTheAgreementFactors) {
    const std::vector<Excl_Job> jobs{
        {"pbso4x", "   0   7  -5   1   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1",
         "      159.99      180.00", 1},
        {"pbso4n", "   1   7  -5   1   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1",
         "      155.88      180.00", 1},
        {"lab6tof", "  -1   9  -5   2   0   0   0   0   0   0   1   0   0   0  !-> Patt#: 1",
         "   100000.00   200000.00", 2},
    };
    struct Excl_Variant {
        const char *what;
        std::vector<std::string> added; // by job
        bool as_listed_before;          // else: as without it
    };
    const std::vector<Excl_Variant> variants{
        {"a region that ends at the first point",
         {"        0.00       10.00", "        0.00       10.00", "        0.00     6777.08"},
         false},
        {"a region listed after one that reaches the last point",
         {"       20.00       21.00", "       20.00       21.00", "    20000.00    20500.00"},
         true},
    };
    lkrn_test::Scratch_Dir scratch;
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        SCOPED_TRACE(jobs[j].name);
        const std::string code = jobs[j].name;
        const fs::path base_dir = scratch.path() / (code + "_base");
        fs::create_directories(base_dir);
        excl_write_job(jobs[j], base_dir, "");
        const auto base = run_process(KSTR_PATH, {code}, base_dir);
        ASSERT_EQ(base.status, 0) << base.out;
        const auto expected = excl_counts_and_sums(read_file(base_dir / (code + ".out")));
        ASSERT_EQ(expected.size(), 4u);
        for (std::size_t k = 0; k < variants.size(); ++k) {
            const Excl_Variant &v = variants[k];
            SCOPED_TRACE(v.what);
            const fs::path dir = scratch.path() / (code + "_" + std::to_string(k));
            fs::create_directories(dir);
            excl_write_job(jobs[j], dir, v.added[j]);
            const auto run = run_process(KSTR_PATH, {code}, dir);
            ASSERT_EQ(run.status, 0) << run.out;
            std::vector<std::string> owed = expected;
            if (v.as_listed_before) {
                const fs::path in_order = dir.string() + "_in_order";
                fs::create_directories(in_order);
                excl_write_job(jobs[j], in_order, v.added[j], true);
                const auto ordered = run_process(KSTR_PATH, {code}, in_order);
                ASSERT_EQ(ordered.status, 0) << ordered.out;
                owed = excl_counts_and_sums(read_file(in_order / (code + ".out")));
                ASSERT_EQ(owed.size(), 4u);
                EXPECT_NE(owed, expected); // the region leaves out its points
            }
            EXPECT_EQ(excl_counts_and_sums(read_file(dir / (code + ".out"))), owed);
        }
    }
}
