// kstr run as a process on the shipped time-of-flight LaB6 example started as a user may
// start it badly: peak-shape coefficients of the wrong sign, widths and calibration off.
// Each run ends in a fit, or stops naming what stops it and leaves the control file as it
// was; never a number that is not one in what it writes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

const fs::path Lab6_Tof = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "lab6tof";

std::string tof_text_of(const fs::path &file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

using Edits = std::vector<std::pair<std::string, std::string>>;

// The alpha/beta line of the example (alph0 beta0 alph1 beta1) and its codes.
const std::string Exponentials =
    "    0.000000    0.000000    0.000000    1.053870    0.306885    0.051006\n"
    "        0.00        0.00        0.00        0.00        0.00        0.00";

std::string exponentials(const char *values, const char *codes = "0.00        0.00        0.00") {
    return std::string("    0.000000    0.000000 ") + values +
           "\n        0.00        0.00        0.00        " + codes;
}

const Edits Refine_Exponentials = {
    {"      10    !Number", "      13    !Number"},
};

// Profile code c in place of 9, for the pattern and the phase.
Edits profile_code(const char *c) {
    return {{"  -1   9  -5   2", std::string("  -1  ") + c + "  -5   2"},
            {"   0   9   -1      0", std::string("   0  ") + c + "   -1      0"}};
}

// Profile code 10 (the epithermal/thermal crossover) with the thermal terms of the example's
// calibration and a crossover of width 0 (each regime weighs a half everywhere); alph0t,
// beta0t, alph1t, beta1t as given.
Edits crossover(const char *thermal) {
    const std::string zero =
        "     1.200    0.00 22591.860    0.00     0.000    0.00    90.000   0\n";
    Edits e = profile_code("10");
    e.push_back(
        {zero, zero + "!   Zerot/Code    Dtt1t/Code    Dtt2t/Code    x-cross/Code   "
                      "Width/Code\n"
                      "        1.2000    22591.8600        0.0000        0.0000        0.0000\n"
                      "          0.00          0.00          0.00          0.00          0.00\n"});
    e.push_back({Exponentials, Exponentials + "\n" + thermal + "   0.000000   0.000000\n" +
                                   "        0.00        0.00        0.00        0.00        0.00"
                                   "        0.00"});
    return e;
}

struct Edited_Run {
    lkrn_test::Process_Result r;
    std::string pcr_before, pcr_after, out, sum;
};

Edited_Run run_edited(const lkrn_test::Scratch_Dir &dir, const Edits &edits) {
    for (const char *f : {"lab6tof.pcr", "PG3_17541.xye"})
        fs::copy_file(Lab6_Tof / f, dir.path() / f);
    const fs::path pcr = dir.path() / "lab6tof.pcr";
    std::string text = tof_text_of(pcr);
    for (const auto &[from, to] : edits) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
    }
    std::ofstream(pcr) << text;
    Edited_Run run;
    run.pcr_before = text;
    run.r = lkrn_test::run_process(KSTR_PATH, {"lab6tof"}, dir.path());
    run.pcr_after = tof_text_of(pcr);
    run.out = tof_text_of(dir.path() / "lab6tof.out");
    run.sum = tof_text_of(dir.path() / "lab6tof.sum");
    return run;
}

void expect_no_non_number(const Edited_Run &run) {
    for (const std::string *t : {&run.r.out, &run.out, &run.sum, &run.pcr_after})
        for (const char *bad : {"NaN", "nan", "Infinity"})
            EXPECT_EQ(t->find(bad), std::string::npos) << bad;
}

Edits tof_plus(Edits a, const Edits &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The two values of the line " ...: NAME moved from X to Y"; not found: nothing read.
bool moved_values(const std::string &text, const std::string &name, double &from, double &to) {
    const std::string head = ": " + name + " moved from ";
    const std::size_t at = text.find(head);
    if (at == std::string::npos)
        return false;
    std::istringstream s(text.substr(at + head.size()));
    std::string word;
    return static_cast<bool>(s >> from >> word >> to) && word == "to";
}

// Value and shift of row `row` (0 for a) of the last cell block a listing gives before
// `before`: the cell as the cycle that moved it left it.
bool listed_cell(const std::string &out, std::size_t before, int row, double &value,
                 double &shift) {
    const std::size_t block = out.rfind(" => Cell parameters:", before);
    if (block == std::string::npos)
        return false;
    std::istringstream s(out.substr(block));
    std::string line;
    std::getline(s, line);
    for (int r = 0; r <= row; ++r)
        std::getline(s, line);
    std::istringstream numbers(line);
    return static_cast<bool>(numbers >> value >> shift);
}

} // namespace

// Alpha, beta (and kappa of the Ikeda-Carpenter pulse) are decay rates: one that is not
// above 0 at some reflection has no finite peak, nor has a reflection whose 1/d^2 the
// refined metric takes below 0. At the start the run stops with status 1,
// naming the coefficient, the reflection and the control file's terms of it; after a shift
// it diverged through the refined term that took it there. The control file stays as it
// was, and nothing the run writes holds a NaN.
TEST(Tof_Start_Run, PeaksWithoutAFiniteShapeStopNamingTheirTerms) {
    struct Case {
        const char *name;
        Edits edits;
        const char *named;    // what the console line names
        const char *diverged; // the parameter of the divergence line; null: stopped at start
        int cycle = 2;        // the cycle the divergence line gives
        double from = 0.0;    // where the mover started from, as the control file gives it
        const char *guarded = nullptr; // the guard's value the last shifts were solved with
    };
    const std::vector<Case> cases = {
        {"beta0 < 0",
         {{Exponentials, exponentials("  0.000000   -1.053870    0.306885    0.051006")}},
         "the time-of-flight beta is -0.766170E-02 at d =  0.46989 (TOF 10615.8): beta0 = "
         "-1.05387, beta1 = 0.510060E-01; it must be above 0",
         nullptr},
        {"beta1 < 0, refined",
         tof_plus({{Exponentials, exponentials("  0.000000    1.053870    0.306885   -0.510060",
                                               "111.00      121.00      131.00")}},
                  Refine_Exponentials),
         "the time-of-flight beta is", nullptr},
        {"alph1 = 0",
         {{Exponentials, exponentials("  0.000000    1.053870    0.000000    0.051006")}},
         "the time-of-flight alpha is 0.00000",
         nullptr},
        {"Ikeda-Carpenter, beta0 < 0",
         tof_plus(profile_code("13"),
                  {{Exponentials, exponentials("  0.000000   -1.053870    0.306885    0.051006")}}),
         "the time-of-flight beta is -0.948884", nullptr},
        {"Ikeda-Carpenter, kappa < 0",
         tof_plus(profile_code("13"),
                  {{Exponentials, exponentials("  0.000000    1.053870    0.306885   -0.051006")}}),
         "the time-of-flight kappa is -0.510060E-01", nullptr},
        {"crossover, beta0t < 0", crossover("    0.000000   -5.000000    0.000000    0.000000"),
         "the time-of-flight beta is -0.509809 at d =  0.45280 (TOF 10230.8): beta0 = 1.05387, "
         "beta1 = 0.510060E-01, beta0t = -5.00000, beta1t = 0.00000; it must be above 0",
         nullptr},
        // A start ten times short: the first shift of beta0 takes it below 0.
        {"alpha, beta refined from a tenth",
         tof_plus({{Exponentials, exponentials("  0.000000    0.105387    0.030689    0.005101",
                                               "111.00      121.00      131.00")}},
                  Refine_Exponentials),
         "the time-of-flight beta is", "Beta0_ph1_pat1", 2, 0.105387},
        // A scale a thousand times short: the first shifts take the cubic metric below 0.
        // (Every point sums only the reflections whose peak range holds it: with those below
        // it at the first point above the excluded region, -6.71656 and -0.799591E-01; with
        // those whose range starts just above the point, -6.71654 and -0.799588E-01.)
        {"scale a thousandth",
         {{"   100.00000  0.0000", "     0.10000  0.0000"}},
         "1/d^2 of reflection   8.0   4.0   2.0 is -6.71556: Cell_A = -0.799472E-01",
         "Cell_A_ph1_pat1",
         2,
         4.15},
        // A cell 0.8 % short under a scale three times too large: no peak meets its own, the
        // first shifts take the scale below 0 and its guard holds it at 1.E-10, and with no
        // intensity left the next shift of the cell takes the metric below 0.
        {"cell 0.8 % short, scale tripled",
         {{"   4.150000   4.150000   4.150000", "   4.115000   4.115000   4.115000"},
          {"   100.00000  0.0000", "   300.00000  0.0000"}},
         "1/d^2 of reflection   7.0   5.0   3.0 is",
         "Cell_A_ph1_pat1",
         3,
         0.0,
         " => Scale_ph1_pat1: Scale factor <0, fixed to 1.E-10 by its guard"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        const Edited_Run run = run_edited(dir, c.edits);
        EXPECT_EQ(run.r.status, 1) << run.r.out;
        EXPECT_NE(run.r.out.find(c.named), std::string::npos) << run.r.out;
        EXPECT_NE(run.out.find(c.named), std::string::npos);
        if (c.diverged == nullptr) {
            EXPECT_NE(run.r.out.find(" The refinement stops; the control file is not rewritten"),
                      std::string::npos);
            EXPECT_EQ(run.r.out.find("Singular"), std::string::npos);
        } else {
            const std::string line = " => The refinement diverged at cycle " +
                                     std::to_string(c.cycle) + ": " + c.diverged + " moved";
            for (const std::string *t : {&run.r.out, &run.out, &run.sum})
                EXPECT_NE(t->find(line), std::string::npos);
            // The mover's values are those its listing gives, not the terms of the line
            // before (for a cell the metric coefficients).
            double from = 0.0, to = 0.0;
            ASSERT_TRUE(moved_values(run.r.out, c.diverged, from, to)) << run.r.out;
            if (c.from != 0.0)
                EXPECT_NEAR(from, c.from, 1.0e-5 * c.from);
            // A guard's value where the last shifts were solved is named with the mover;
            // a run whose guards did not act names none.
            for (const std::string *t : {&run.r.out, &run.out, &run.sum}) {
                if (c.guarded == nullptr) {
                    EXPECT_EQ(t->find(" by its guard"), std::string::npos);
                    continue;
                }
                const std::size_t at = t->find(c.guarded);
                EXPECT_NE(at, std::string::npos) << *t;
                EXPECT_GT(at, t->find(line));
                EXPECT_NE(t->find(" => The last shifts were solved with values put by a guard in "
                                  "place of the fit's"),
                          std::string::npos);
            }
            if (std::string(c.diverged).starts_with("Cell_A")) {
                double value = 0.0, shift = 0.0;
                ASSERT_TRUE(listed_cell(run.out, run.out.find(line), 0, value, shift));
                EXPECT_NEAR(to, value, 2.0e-6 + 1.0e-5 * std::fabs(value));
                EXPECT_NEAR(from, value - shift, 2.0e-5 * std::fabs(from));
            }
        }
        EXPECT_EQ(run.pcr_after, run.pcr_before);
        expect_no_non_number(run);
    }
}

// The family the guard leaves alone: sound coefficients, in both shapes, refine to the fit
// as before.
TEST(Tof_Start_Run, PositiveExponentialsStillRefine) {
    for (const auto &[name, edits] : {
             std::pair<const char *, Edits>{"back-to-back, as shipped", {}},
             {"Ikeda-Carpenter", profile_code("13")},
             {"crossover", crossover("    0.000000    0.000000    0.000000    0.000000")},
         }) {
        SCOPED_TRACE(name);
        lkrn_test::Scratch_Dir dir;
        const Edited_Run run = run_edited(dir, edits);
        ASSERT_EQ(run.r.status, 0) << run.r.out;
        EXPECT_NE(run.r.out.find("Convergence reached at this CYCLE"), std::string::npos);
        EXPECT_EQ(run.r.out.find("the time-of-flight"), std::string::npos);
        EXPECT_LT(lkrn_test::final_rwp(dir.path() / "lab6tof.out"), 11.3f);
        expect_no_non_number(run);
    }
}

// NAC and CaF2 on POWGEN, with the instrument file's Sig-1 of -167.4 (the Gaussian variance
// stays positive through Sig-0 and Sig-2): refined, it moves and the fit improves, where the
// guard used to put every shift back (twenty warnings, no convergence, the start written).
TEST(Tof_Start_Run, SigmaOneStartedBelowZeroRefines) {
    lkrn_test::Scratch_Dir dir;
    const fs::path data = fs::path(LATKERN_TEST_DATA);
    fs::copy_file(data / "engine" / "nac_tof.pcr", dir.path() / "nac_tof.pcr");
    fs::copy_file(data / "data_files" / "PG3_22048.xye", dir.path() / "PG3_22048.xye");
    const fs::path pcr = dir.path() / "nac_tof.pcr";
    std::string text = tof_text_of(pcr);
    for (const auto &[from, to] : Edits{
             {"      18    !Number", "      19    !Number"},
             {"    294.864   -167.422     56.032      0.000      0.000      0.000      0.000   0\n"
              "     111.00       0.00",
              "    294.864   -167.422     56.032      0.000      0.000      0.000      0.000   0\n"
              "     111.00     191.00"},
         }) {
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }
    std::ofstream(pcr) << text;
    const lkrn_test::Process_Result r = lkrn_test::run_process(KSTR_PATH, {"nac_tof"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Convergence reached at this CYCLE"), std::string::npos);
    EXPECT_EQ(r.out.find("Gaussian sigma-1 < 0"), std::string::npos);
    const std::string after = tof_text_of(pcr);
    const std::size_t at = after.find("!     Sig-2      Sig-1");
    ASSERT_NE(at, std::string::npos);
    std::istringstream line(after.substr(after.find('\n', at) + 1));
    float sig2 = 0.0f, sig1 = 0.0f;
    line >> sig2 >> sig1;
    EXPECT_LT(sig1, -200.0f);
    EXPECT_GT(sig2, 294.864f);
    EXPECT_LT(lkrn_test::final_rwp(dir.path() / "nac_tof.out"), 9.5f);
}

// A DIFC of 0 or of the wrong sign maps no d-spacing into the time-of-flight range: the run
// stops before any cycle naming Dtt1, where it used to stop on "Too many reflections" or
// on finding none.
TEST(Tof_Start_Run, DiffractometerConstantNotAboveZeroStopsNamingIt) {
    for (const auto &[difc, shown] :
         {std::pair{"     0.000", "0.00000"}, std::pair{"-22591.860", "-22591.9"}}) {
        SCOPED_TRACE(difc);
        lkrn_test::Scratch_Dir dir;
        const Edited_Run run = run_edited(
            dir, {{"     1.200    0.00 22591.860", std::string("     1.200    0.00 ") + difc}});
        EXPECT_EQ(run.r.status, 1) << run.r.out;
        const std::string line = std::string(" => Pattern 1: Dtt1 = ") + shown +
                                 " (with its instrumental value) is not above 0: no d-spacing "
                                 "lies in the time-of-flight range";
        EXPECT_NE(run.r.out.find(line), std::string::npos) << run.r.out;
        EXPECT_NE(run.out.find(line), std::string::npos);
        EXPECT_EQ(run.r.out.find("Too many reflections"), std::string::npos);
        EXPECT_EQ(run.pcr_after, run.pcr_before);
    }
}
