// kstr run as a process on a two-phase time-of-flight job whose Gaussian widths start far from
// the fit: Sig-2 and Sig-1 of opposite signs hold the variance near zero at one d, and halving
// their shifts there only crawled while the rest converged around them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

const fs::path Tw_Data = fs::path(LATKERN_TEST_DATA);

std::string tw_text_of(const fs::path &file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Rwp of the last " => Rp: ... Rwp: ..." line of a summary: every point's residual, whatever
// peak windows the run's Chi2 was summed on.
double tw_last_rwp(const std::string &sum) {
    const std::size_t at = sum.rfind(" => Rp:");
    if (at == std::string::npos)
        return -1.0;
    const std::size_t w = sum.find("Rwp:", at);
    return w == std::string::npos ? -1.0 : std::stod(sum.substr(w + 4));
}

struct Tw_Run {
    lkrn_test::Process_Result r;
    std::string out, sum;
};

// The shared widths' line of both phases: Sig-2, Sig-1, Sig-0 times f, all three refined.
Tw_Run tw_run_widths(const lkrn_test::Scratch_Dir &dir, double f) {
    fs::copy_file(Tw_Data / "data_files" / "PG3_22048.xye", dir.path() / "PG3_22048.xye");
    std::string text = tw_text_of(Tw_Data / "engine" / "nac_tof_shared_widths.pcr");
    if (f != 1.0) {
        const std::string widths = "    363.422   -263.868     56.032      0.000      0.000      "
                                   "0.000      0.000   0\n      81.00     121.00       0.00";
        std::ostringstream to;
        to.setf(std::ios::fixed);
        to.precision(4);
        to << "  " << 363.422 * f << "  " << -263.868 * f << "  " << 56.032 * f
           << "      0.000      0.000      0.000      0.000   0\n      81.00     121.00     141.00";
        int replaced = 0;
        for (std::size_t at = text.find(widths); at != std::string::npos;
             at = text.find(widths, at + 1), ++replaced)
            text.replace(at, widths.size(), to.str());
        EXPECT_EQ(replaced, 2);
        const std::string count = "      13    !Number of refined";
        EXPECT_NE(text.find(count), std::string::npos);
        text.replace(text.find(count), count.size(), "      14    !Number of refined");
    }
    std::ofstream(dir.path() / "nac.pcr") << text;
    Tw_Run run;
    run.r = lkrn_test::run_process(KSTR_PATH, {"nac"}, dir.path());
    run.out = tw_text_of(dir.path() / "nac.out");
    run.sum = tw_text_of(dir.path() / "nac.sum");
    return run;
}

} // namespace

// From a third of the widths every cycle halved the three shifts until the variance at
// d = 0.62 A stood at zero and ended unconverged at Rwp 14.7; the widths' shifts now become
// the least-squares step that keeps that variance above zero, and every start reaches the fit
// of the file's own widths. The others are the controls: they reached it before.
TEST(Tof_Width_Start_Run, WidthsFarFromTheFitReachItsResidual) {
    double fit = -1.0;
    {
        const lkrn_test::Scratch_Dir dir;
        const Tw_Run good = tw_run_widths(dir, 1.0);
        ASSERT_EQ(good.r.status, 0) << good.r.out;
        fit = tw_last_rwp(good.sum);
    }
    ASSERT_GT(fit, 0.0);
    struct Case {
        const char *name;
        double f;
        bool shortened; // the step's shortening is named
    };
    const std::vector<Case> cases = {
        {"a third", 1.0 / 3.0, true},
        {"a half", 0.5, false},
        {"twice", 2.0, false},
        {"three times", 3.0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const lkrn_test::Scratch_Dir dir;
        const Tw_Run run = tw_run_widths(dir, c.f);
        ASSERT_EQ(run.r.status, 0) << run.r.out;
        EXPECT_NE(run.out.find("Convergence reached at this CYCLE"), std::string::npos);
        EXPECT_NEAR(tw_last_rwp(run.sum), fit, 0.1);
        EXPECT_EQ(run.out.find("shortened: Gaussian variance < 0 at TOF:") != std::string::npos,
                  c.shortened);
    }
}

namespace {

const fs::path Tw_Lab6 = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "lab6tof";

// The Rwp that the console gives on the cycle that converged; -1 when none did.
double tw_converged_rwp(const std::string &console) {
    const std::size_t at = console.find("Convergence reached at this CYCLE");
    if (at == std::string::npos)
        return -1.0;
    return tw_last_rwp(console.substr(0, at));
}

// The LaB6 job of `pcr` with Sig-2, Sig-1 (and Sig-0) times f and Sig-1 and Sig-0 refined too.
lkrn_test::Process_Result tw_lab6_widths(const lkrn_test::Scratch_Dir &dir, const fs::path &pcr,
                                         const char *sig2, double f) {
    fs::copy_file(Tw_Lab6 / "PG3_17541.xye", dir.path() / "PG3_17541.xye");
    std::string text = tw_text_of(pcr);
    const std::string widths = std::string("    ") + sig2 +
                               "     10.000      0.000      0.000      0.000      0.000      "
                               "0.000   0\n      81.00       0.00       0.00";
    std::ostringstream to;
    to.setf(std::ios::fixed);
    to.precision(4);
    to << "  " << std::stod(sig2) * f << "  " << 10.0 * f
       << "  0.0000      0.000      0.000      0.000      0.000   0\n      81.00     111.00     "
          "121.00";
    const std::size_t at = text.find(widths);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos)
        text.replace(at, widths.size(), to.str());
    const std::string count = "      10    !Number of refined";
    EXPECT_NE(text.find(count), std::string::npos);
    if (text.find(count) != std::string::npos)
        text.replace(text.find(count), count.size(), "      12    !Number of refined");
    std::ofstream(dir.path() / "lab6.pcr") << text;
    return lkrn_test::run_process(KSTR_PATH, {"lab6"}, dir.path());
}

} // namespace

// Sig-1 and Gam-1 are put back where they were when a shift takes them below zero. The data
// pulled them there at every cycle: put back each time with the other shifts solved as if they
// had moved, the runs rose, halved and stalled twenty cycles unconverged at Rwp 15 to 29. A
// guard that has acted on one before, and whose solved shift would take it below zero again,
// now holds it for the cycle as a guard holds a value at its limit, and the runs converge to
// the fit of the LaB6 example.
TEST(Tof_Width_Start_Run, SigmaOneAndGammaOneHeldAtZeroLetTheRunConverge) {
    double fit = -1.0;
    {
        const lkrn_test::Scratch_Dir dir;
        fs::copy_file(Tw_Lab6 / "PG3_17541.xye", dir.path() / "PG3_17541.xye");
        fs::copy_file(Tw_Data / "engine" / "lab6tof_refined.pcr", dir.path() / "lab6.pcr");
        const auto r = lkrn_test::run_process(KSTR_PATH, {"lab6"}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        fit = tw_converged_rwp(r.out);
    }
    ASSERT_GT(fit, 0.0);
    struct Case {
        const char *name;
        fs::path pcr;
        const char *sig2;
        double f;
    };
    const std::vector<Case> cases = {
        {"refined, a third", Tw_Data / "engine" / "lab6tof_refined.pcr", "284.701", 1.0 / 3.0},
        {"refined, three times", Tw_Data / "engine" / "lab6tof_refined.pcr", "284.701", 3.0},
        {"the example's start, a third", Tw_Lab6 / "lab6tof.pcr", "513.682", 1.0 / 3.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const lkrn_test::Scratch_Dir dir;
        const auto r = tw_lab6_widths(dir, c.pcr, c.sig2, c.f);
        ASSERT_EQ(r.status, 0) << r.out;
        const double rwp = tw_converged_rwp(r.out);
        EXPECT_GT(rwp, 0.0) << "no cycle converged";
        EXPECT_LT(rwp, fit + 0.3);
        EXPECT_NE(r.out.find("==> Held at the limit of its guard this cycle (no shift): Sig-1"),
                  std::string::npos);
    }
}
