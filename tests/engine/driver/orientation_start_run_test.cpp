// kstr run as a process on the shipped constant-wavelength examples with a preferred
// orientation turned on and refined from starts a user may type: near the minimum, with
// the wrong sign, and far too strong. A start near the minimum ends there and the file
// written back starts the next run; a start that drives the model where no control file
// can follow stops with status 1, says why, and leaves the control file as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

const fs::path Orientation_Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

using Edits = std::vector<std::pair<std::string, std::string>>;

const char *const Pref_Values_Zero =
    "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
    "     0.00     0.00";

// The first field of line (its blanks before and its number) given to text, right-aligned.
void replace_first_field(std::string &line, std::size_t from, const std::string &text) {
    const std::size_t begin = line.find_first_not_of(' ', from);
    const std::size_t end = std::min(line.find_first_of(" \n", begin), line.size());
    const std::size_t width = end - from;
    line.replace(from, width,
                 std::string(width > text.size() ? width - text.size() : 0, ' ') + text);
}

// Model nor, G1 = g1 refined as parameter n (the count line goes from n - 1 to n), in the
// example whose job line starts with job (up to Nsc) and whose Pref1 line and the start of
// its code line are values.
Edits orientation(const std::string &job, int nor, const char *g1, int n,
                  const std::string &values = Pref_Values_Zero) {
    std::string pref = values;
    replace_first_field(pref, 0, g1);
    replace_first_field(pref, pref.find('\n') + 1, std::to_string(n) + "1.00");
    auto count = [](int k) {
        std::string c = std::to_string(k);
        return std::string(8 - c.size(), ' ') + c + "    !Number of refined parameters";
    };
    return {{job + "   0   0   0", job + "   " + std::to_string(nor) + "   0   0"},
            {values, pref},
            {count(n - 1), count(n)}};
}

struct Orientation_Run {
    lkrn_test::Process_Result r;
    std::string pcr_before, pcr_after;
};

Orientation_Run orientation_run_edited(const lkrn_test::Scratch_Dir &dir,
                                       const std::string &example, const Edits &edits) {
    for (const auto &f : fs::directory_iterator(Orientation_Examples / example))
        fs::copy_file(f.path(), dir.path() / f.path().filename(),
                      fs::copy_options::overwrite_existing);
    const fs::path pcr = dir.path() / (example + ".pcr");
    std::string text = lkrn_test::read_file(pcr);
    for (const auto &[from, to] : edits) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
    }
    std::ofstream(pcr) << text;
    Orientation_Run run;
    run.pcr_before = text;
    run.r = lkrn_test::run_process(KSTR_PATH, {example}, dir.path());
    run.pcr_after = lkrn_test::read_file(pcr);
    return run;
}

void orientation_expect_finite(const Orientation_Run &run) {
    for (const std::string *t : {&run.r.out, &run.pcr_after})
        for (const char *bad : {"NaN", "nan", "Infinity"})
            EXPECT_EQ(t->find(bad), std::string::npos) << bad;
}

const std::string Job_X = "   0   7  -5   1   0";
const std::string Job_N = "   1   7  -5   1   0";
const std::string Job_Lamno3 = "   1   7  -5   2   0";
const std::string Pref_X =
    "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.01500  0.01500\n"
    "     0.00     0.00";
const std::string Pref_Lamno3 =
    "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
    "     0.00     0.00   291.00";

const std::string Job_Tof = "  -1   9  -5   2   0";
const std::string Pref_Tof =
    "    0.000000    0.000000    0.000000    1.053870    0.306885    0.051006\n"
    "        0.00";

} // namespace

// A start near the minimum, of either model and either sign, ends at it: converged, and the
// file written back converges again at once to the same Rwp.
TEST(Orientation_Start_Run, StartsNearTheMinimumEndThereAndRestart) {
    struct Case {
        const char *name, *example;
        Edits edits;
    };
    const std::vector<Case> cases = {
        {"neutron, March-Dollase 1.2", "pbso4n", orientation(Job_N, 1, "1.20000", 32)},
        {"neutron, March-Dollase -1 (read as 1)", "pbso4n", orientation(Job_N, 1, "-1.00000", 32)},
        {"X-ray, exponential -2", "pbso4x", orientation(Job_X, 0, "-2.00000", 32, Pref_X)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        const Orientation_Run first = orientation_run_edited(dir, c.example, c.edits);
        ASSERT_EQ(first.r.status, 0) << first.r.out;
        EXPECT_NE(first.r.out.find("Convergence reached"), std::string::npos);
        orientation_expect_finite(first);
        const float rwp = lkrn_test::final_rwp(dir.path() / (std::string(c.example) + ".out"));
        const lkrn_test::Process_Result again =
            lkrn_test::run_process(KSTR_PATH, {c.example}, dir.path());
        ASSERT_EQ(again.status, 0) << again.out;
        EXPECT_NE(again.out.find("Convergence reached"), std::string::npos);
        EXPECT_NEAR(lkrn_test::final_rwp(dir.path() / (std::string(c.example) + ".out")), rwp,
                    0.02f);
    }
}

// An orientation so strong that only the reflections perpendicular to its axis keep any
// intensity leaves the cell length along the axis to shifts the data do not fix: it is
// driven to nothing (a cell whose written values span no volume, which no run reads back)
// or past it (a 1/d^2 below 0). Either way the run ends with status 1, says so, naming the
// parameter the shifts threw farthest (the neutron steps, halved back from their rise of
// Chi2, leave the positions 10^8 to 10^9 away and the matrix singular; the X-ray one the
// cell term), and the control file stays as it was.
TEST(Orientation_Start_Run, AnOrientationThatEmptiesTheCellStopsAndKeepsTheFile) {
    struct Case {
        const char *name, *example;
        Edits edits;
        std::vector<const char *> said; // what the console must hold
    };
    const std::vector<Case> cases = {
        {"neutron PbSO4, c driven to 0",
         "pbso4n",
         orientation(Job_N, 1, "10000.000", 32),
         {" => The matrix became singular after the shifts of cycle 1: Z_O2_ph1 moved most",
          " => The control file is left as it was"}},
        {"neutron LaMnO3, past 0",
         "lamno3n",
         orientation(Job_Lamno3, 1, "10000.000", 31, Pref_Lamno3),
         {" => The matrix became singular after the shifts of cycle 1: Z_O4_ph1 moved most",
          " => The control file is left as it was"}},
        {"X-ray PbSO4, past 0",
         "pbso4x",
         orientation(Job_X, 1, "10000.000", 32, Pref_X),
         {" => The refinement diverged at cycle 2: Cell_C_ph1_pat1",
          " => The control file is left as it was"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        const Orientation_Run run = orientation_run_edited(dir, c.example, c.edits);
        EXPECT_EQ(run.r.status, 1) << run.r.out;
        for (const char *said : c.said)
            EXPECT_NE(run.r.out.find(said), std::string::npos) << said << "\n" << run.r.out;
        EXPECT_EQ(run.pcr_after, run.pcr_before);
        orientation_expect_finite(run);
    }
}

// A preferred orientation far from its value makes it and the scale nearly one parameter:
// each has a sigma far above its shift, while together they move along a direction the data
// fix and the step lowers Chi2 by orders of magnitude. No such cycle is called converged:
// the X-ray runs that stopped "converged" at cycle 2 with an Rwp of 10^5 % go on (to the
// minimum, or to a divergence said as such), and runs that converged still do so, at their
// minimum, for every data kind.
TEST(Orientation_Start_Run, ConvergenceIsNotReachedWhileCorrelatedShiftsStillLowerChi2) {
    struct Case {
        const char *name, *example;
        Edits edits;
        bool converges; // the first run ends converged
    };
    const std::vector<Case> cases = {
        {"X-ray, March-Dollase 0.1", "pbso4x", orientation(Job_X, 1, "0.10000", 32, Pref_X), false},
        {"X-ray, March-Dollase 20", "pbso4x", orientation(Job_X, 1, "20.00000", 32, Pref_X), false},
        {"X-ray, March-Dollase 3", "pbso4x", orientation(Job_X, 1, "3.00000", 32, Pref_X), true},
        {"neutron, March-Dollase 5", "pbso4n", orientation(Job_N, 1, "5.00000", 32), true},
        {"neutron LaMnO3, exponential 3", "lamno3n",
         orientation(Job_Lamno3, 0, "3.00000", 31, Pref_Lamno3), true},
        {"time of flight, exponential 2", "lab6tof",
         orientation(Job_Tof, 0, "2.000000", 11, Pref_Tof), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        const Orientation_Run run = orientation_run_edited(dir, c.example, c.edits);
        orientation_expect_finite(run);
        const bool converged = run.r.out.find("Convergence reached") != std::string::npos;
        EXPECT_EQ(converged, c.converges) << run.r.out;
        const float rwp = lkrn_test::final_rwp(dir.path() / (std::string(c.example) + ".out"));
        if (converged || run.r.status == 0) {
            EXPECT_LT(rwp, 20.0f);
        } else {
            EXPECT_EQ(run.pcr_after, run.pcr_before);
        }
    }
}

// An orientation of the wrong sign that the first step overshoots raises Chi2 more than
// 5000 times. The step is halved back as any rise is: the neutron runs then converge (they
// ended on the strong divergence at cycle 2); the time-of-flight one, still that far up after
// three halvings, ends on it with status 1 and the control file as it was, naming the
// parameter that moved most against its sigma, with where it moved from and to.
TEST(Orientation_Start_Run, AStrongDivergenceNamesTheParameterThatMoved) {
    struct Case {
        const char *name, *example;
        Edits edits;
        const char *said; // nullptr: the run recovers
    };
    const std::vector<Case> cases = {
        {"neutron PbSO4, exponential -2", "pbso4n", orientation(Job_N, 0, "-2.00000", 32), nullptr},
        {"neutron LaMnO3, exponential -5", "lamno3n",
         orientation(Job_Lamno3, 0, "-5.00000", 31, Pref_Lamno3), nullptr},
        {"time of flight, March-Dollase 10", "lab6tof",
         orientation(Job_Tof, 1, "10.000000", 11, Pref_Tof),
         " => The refinement diverged at cycle 6: Cell_A_ph1_pat1 moved from"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        const Orientation_Run run = orientation_run_edited(dir, c.example, c.edits);
        EXPECT_NE(run.r.out.find(" => Chi2 rose at cycle"), std::string::npos) << run.r.out;
        if (c.said == nullptr) {
            EXPECT_EQ(run.r.status, 0) << run.r.out;
            EXPECT_NE(run.r.out.find("Convergence reached"), std::string::npos) << run.r.out;
            EXPECT_EQ(run.r.out.find("Strong DIVERGENCE"), std::string::npos);
            orientation_expect_finite(run);
            continue;
        }
        EXPECT_EQ(run.r.status, 1) << run.r.out;
        const std::size_t named = run.r.out.find(c.said);
        EXPECT_NE(named, std::string::npos) << run.r.out;
        EXPECT_GT(run.r.out.find("==> Strong DIVERGENCE!!"), named);
        EXPECT_EQ(run.pcr_after, run.pcr_before);
        orientation_expect_finite(run);
    }
}
