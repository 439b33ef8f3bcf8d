// kstr run as a process on a time-of-flight pattern calculation of one reflection, the
// phase's peak shape (back-to-back exponentials, code 9, or the Ikeda-Carpenter pulse, code
// 13) with a slow decay, set on the phase's line with the pattern's default code the same or
// the other one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

// (100) of a 3 A cubic cell at d = 3 A, TOF 60000 us; the next reflection lies at 42426 us.
// sigma^2 = 100 us^2 (H 23.5 us), no Lorentzian part; Wdt 8.
std::string tof_job(int pattern_code, int phase_code, const char *exponentials,
                    const char *gam0 = "0.0000") {
    char job[64], phase[64];
    std::snprintf(job, sizeof job, "  -3%4d  -5   0   0   0   0   0   0   0   1   0   0   0",
                  pattern_code);
    std::snprintf(phase, sizeof phase, "   0%4d   -1      0      0", phase_code);
    return std::string("One reflection, time-of-flight calculation\n"
                       "NPATT      1       1 <- Flags for patterns (1:refined, 0: excluded)\n"
                       "W_PAT   1.000\n"
                       "!Nph Dum Ias Nre Cry Opt Aut\n"
                       "   1   0   0   0   0   0   0\n"
                       "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n") +
           job +
           "\n!\n!File names of data(patterns) files\n"
           "none.dat\n"
           "!\n"
           "!Mat Pcr NLI Rpa Sym Sho\n"
           "   0   1   0   0   0   0\n"
           "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n"
           "   0   0   1   0   0   0   3  10   0   0   0\n"
           "!\n"
           "!  Bkpos        Wdt    Iabscor for Pattern#  1\n"
           "   50000.000   8.00     0\n"
           "!NCY  Eps  R_at  R_an  R_pr  R_gl\n"
           "  1  0.10  1.00  1.00  1.00  1.00\n"
           "!    TOF-min      <Step>       TOF-max  -> Patt#: 1\n"
           "   58000.0000     1.0000   62500.0000\n"
           "!\n"
           "       0    !Number of refined parameters\n"
           "!\n"
           "!    Zero    Code      Dtt1    Code      Dtt2    Code   2ThetaBank  -> Patt# 1\n"
           "     0.000    0.00 20000.000    0.00     0.000    0.00    90.000   0\n"
           "!   Background coefficients/codes  for Pattern#  1  (Chebychev polynomials)\n"
           "       0.000       0.000       0.000       0.000       0.000       0.000\n"
           "        0.00        0.00        0.00        0.00        0.00        0.00\n"
           "       0.000       0.000       0.000       0.000       0.000       0.000\n"
           "        0.00        0.00        0.00        0.00        0.00        0.00\n"
           "!-------------------------------------------------------------------------------\n"
           "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00\n"
           "!-------------------------------------------------------------------------------\n"
           "Cu\n"
           "!\n"
           "!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n"
           "   1   0   0   0   0   0   0       63.5460   0   0\n"
           "!Contributions (0/1) of this phase to the  1 patterns\n"
           " 1\n"
           "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n" +
           phase +
           "\n! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1\n"
           "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n"
           "!\n"
           "P m -3 m                 <--Space group symbol\n"
           "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
           "Cu     CU       0.00000  0.00000  0.00000  0.30000   0.02083   0   0   0    0\n"
           "                   0.00     0.00     0.00     0.00     0.00\n"
           "!  Scale       Extinc      Bov     Str1     Str2     Str3    Strain-Model\n"
           "   1000.0000  0.0000   0.0000   0.0000   0.0000   0.0000       0\n"
           "     0.00000     0.00     0.00     0.00     0.00     0.00\n"
           "!     Sig-2      Sig-1      Sig-0        Xt         Yt         Z1      Z0      Size\n"
           "      0.0000     0.0000   100.0000      0.000      0.000      0.000      0.000   0\n"
           "      0.00       0.00       0.00       0.00       0.00       0.00       0.00\n"
           "!    Gam-2     Gam-1     Gam-0     LStr       LSiz\n"
           "    0.0000    0.0000    " +
           std::string(gam0) +
           "     0.000     0.000\n"
           "      0.00      0.00      0.00      0.00      0.00\n"
           "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
           "   3.000000   3.000000   3.000000  90.000000  90.000000  90.000000\n"
           "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
           "!      Pref1      Pref2        alph0       beta0       alph1       beta1\n"
           "    0.000000    0.000000 " +
           exponentials +
           "\n        0.00        0.00        0.00        0.00        0.00        0.00\n"
           "!Additional shape parameters\n"
           "   0.00000    0.00   0.00000    0.00\n"
           "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n"
           "   58000.000  62500.000       1\n";
}

struct Tof_Pattern {
    std::vector<double> y; // Ycal - Backg of every point, step 1 us
    double icalc = 0.0;
};

Tof_Pattern run_tof_job(const std::string &pcr) {
    lkrn_test::Scratch_Dir dir;
    std::ofstream(dir.path() / "tofsim.pcr") << pcr;
    std::ofstream(dir.path() / "none.dat");
    const auto r = lkrn_test::run_process(KSTR_PATH, {"tofsim"}, dir.path());
    Tof_Pattern c;
    EXPECT_EQ(r.status, 0) << r.out;
    std::istringstream prf(lkrn_test::read_file(dir.path() / "tofsim.prf"));
    bool points = false;
    for (std::string line; std::getline(prf, line);) {
        if (line.rfind(" T.O.F.", 0) == 0) {
            points = true;
            continue;
        }
        double x, yo, yc, diff, back;
        if (points &&
            std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf", &x, &yo, &yc, &diff, &back) == 5)
            c.y.push_back(yc - back);
    }
    for (const std::string &line :
         lkrn_test::lines_of(lkrn_test::read_file(dir.path() / "tofsim.out"))) {
        int no, code, h, k, l, mult;
        double hw, tof, icalc;
        if (std::sscanf(line.c_str(), "%d %d %d %d %d %d %lf %lf %lf", &no, &code, &h, &k, &l,
                        &mult, &hw, &tof, &icalc) == 9 &&
            h == 1 && k == 0 && l == 0 && mult == 6)
            c.icalc = icalc;
    }
    return c;
}

} // namespace

// Each reflection reaches the points its own peak shape reaches: its unit-area profile,
// summed over the points with the listed integrated intensity, gives that intensity (the
// tails beyond 8 (H + ln 4/beta) hold less than 1e-5 of it), whatever code the pattern line
// names; and the calculation equals the one whose pattern line names the phase's code.
// With the other code's starting rates the decay was cut at 8 H past the peak: 14.4 % (code
// 9) and 12.6 % (code 13) of the intensity lost.
TEST(Tof_Simulation_Run, APhaseOfItsOwnPeakShapeKeepsItsWholeIntensity) {
    struct Case {
        const char *name;
        int phase_code, other_code;
        const char *exponentials; // alph0 beta0 alph1 beta1 (kappa for code 13)
    };
    const std::vector<Case> cases = {
        // alpha = 0.5/d, beta = 0.01 /us
        {"back-to-back exponentials", 9, 13, "   0.000000    0.010000    0.500000    0.000000"},
        // alpha = 1/(1 + 0.02 lambda), beta = 1/100 /us, kappa 20
        {"Ikeda-Carpenter", 13, 9, "   1.000000  100.000000    0.020000   20.000000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Tof_Pattern own = run_tof_job(tof_job(c.phase_code, c.phase_code, c.exponentials));
        const Tof_Pattern other = run_tof_job(tof_job(c.other_code, c.phase_code, c.exponentials));
        for (const Tof_Pattern *run : {&own, &other}) {
            ASSERT_EQ(run->y.size(), 4501u);
            ASSERT_GT(run->icalc, 0.0);
            double area = 0.0;
            for (double v : run->y)
                area += v; // step 1 us
            EXPECT_NEAR(area / run->icalc, 1.0, 2.0e-5);
        }
        for (std::size_t i = 0; i < own.y.size() && i < other.y.size(); ++i)
            ASSERT_NEAR(other.y[i], own.y[i], 1.0e-6 * std::fabs(own.y[i]) + 0.01) << "point " << i;
    }
}

// The reflection table of an Ikeda-Carpenter phase gives the widths and the mixing its peaks
// are calculated with, as the other time-of-flight shapes do, and the resolution table that
// the run writes for reuse keeps its Lorentzian gamma (both were 0): sigma^2 = 100 us^2 gives
// HwG = sqrt(8 ln 2 sigma^2) = 23.548 us, Gam-0 = 10 us the HwL, and the
// Thompson-Cox-Hastings mixing of the two the ETA.
TEST(Tof_Simulation_Run, AnIkedaCarpenterPhaseListsItsWidthsAndMixing) {
    lkrn_test::Scratch_Dir dir;
    std::ofstream(dir.path() / "tofsim.pcr")
        << tof_job(13, 13, "   1.000000  100.000000    0.020000   20.000000", "10.0000");
    std::ofstream(dir.path() / "none.dat");
    const auto r = lkrn_test::run_process(KSTR_PATH, {"tofsim"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    const double HG = std::sqrt(8.0 * std::log(2.0) * 100.0), HL = 10.0;
    const double H = std::pow(
        std::pow(HG, 5) + 2.69269 * std::pow(HG, 4) * HL + 2.42843 * std::pow(HG, 3) * HL * HL +
            4.47163 * HG * HG * std::pow(HL, 3) + 0.07842 * HG * std::pow(HL, 4) + std::pow(HL, 5),
        0.2);
    const double q = HL / H, eta = q * (1.36603 - 0.47719 * q + 0.11116 * q * q);
    int rows = 0;
    for (const std::string &line :
         lkrn_test::lines_of(lkrn_test::read_file(dir.path() / "tofsim.out"))) {
        int no, code, h, k, l, mult;
        double hw, tof, icalc, iobs, sigma, hwg, hwl, e;
        if (std::sscanf(line.c_str(), "%d %d %d %d %d %d %lf %lf %lf %lf %lf %lf %lf %lf", &no,
                        &code, &h, &k, &l, &mult, &hw, &tof, &icalc, &iobs, &sigma, &hwg, &hwl,
                        &e) != 14 ||
            h != 1 || k != 0 || l != 0)
            continue;
        ++rows;
        EXPECT_NEAR(hw, H, 2.0e-3);
        EXPECT_NEAR(hwg, HG, 2.0e-3);
        EXPECT_NEAR(hwl, HL, 1.0e-3);
        EXPECT_NEAR(e, eta, 1.0e-3);
    }
    EXPECT_EQ(rows, 1);
    // d, sigma^2, gamma, alpha, beta, shift of the one reflection.
    int table = 0;
    for (const std::string &line :
         lkrn_test::lines_of(lkrn_test::read_file(dir.path() / "TOF_irf_file.irf"))) {
        double d, s2, g, a, b, shift;
        if (std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf %lf", &d, &s2, &g, &a, &b, &shift) !=
                6 ||
            std::fabs(d - 3.0) > 1.0e-4)
            continue;
        ++table;
        EXPECT_NEAR(s2, 100.0, 1.0e-4);
        EXPECT_NEAR(g, HL, 1.0e-4);
        EXPECT_NEAR(b, 0.01, 1.0e-5);
    }
    EXPECT_EQ(table, 1);
}

// The profile file of each phase (Ipr = 2, <code>1.sub), written after the control file, has
// the Ikeda-Carpenter peaks of the calculated pattern: the pulse's moderator term takes
// 2 sin(theta) of the bank (1.414 at 90 degrees), not the bank's angle that the control file
// holds (the peak came out 41 % low and 15 us late). The control file keeps the angle.
TEST(Tof_Simulation_Run, ThePhaseProfileFileHasThePeaksOfTheCalculatedPattern) {
    lkrn_test::Scratch_Dir dir;
    std::string job = tof_job(13, 13, "   1.000000  100.000000    0.020000   20.000000", "10.0000");
    const std::string flags = "   0   0   1   0   0   0   3  10   0   0   0";
    ASSERT_NE(job.find(flags), std::string::npos);
    job.replace(job.find(flags), flags.size(), "   2   0   1   0   0   0   3  10   0   0   0");
    std::ofstream(dir.path() / "tofsim.pcr") << job;
    std::ofstream(dir.path() / "none.dat");
    const auto r = lkrn_test::run_process(KSTR_PATH, {"tofsim"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<double> y;
    {
        std::istringstream prf(lkrn_test::read_file(dir.path() / "tofsim.prf"));
        bool points = false;
        for (std::string line; std::getline(prf, line);) {
            double x, yo, yc, diff, back;
            if (line.rfind(" T.O.F.", 0) == 0)
                points = true;
            else if (points && std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf", &x, &yo, &yc, &diff,
                                           &back) == 5)
                y.push_back(yc - back);
        }
    }
    std::vector<double> sub;
    {
        std::istringstream in(lkrn_test::read_file(dir.path() / "tofsim1.sub"));
        std::string head;
        std::getline(in, head);
        for (double v; in >> v;)
            sub.push_back(v);
    }
    ASSERT_EQ(y.size(), 4501u);
    ASSERT_EQ(sub.size(), y.size());
    double peak = 0.0, worst = 0.0;
    for (std::size_t i = 0; i < y.size(); ++i) {
        peak = std::max(peak, y[i]);
        // The phase file sums each peak over 8 H (233 us) only and writes whole counts.
        const double x = 58000.0 + static_cast<double>(i);
        if (std::fabs(x - 60000.0) <= 200.0)
            worst = std::max(worst, std::fabs(sub[i] - y[i]));
    }
    ASSERT_GT(peak, 1000.0);
    EXPECT_LT(worst, 0.01 * peak);
    EXPECT_NE(lkrn_test::read_file(dir.path() / "tofsim.pcr")
                  .find("     0.000    0.00 20000.000    0.00     0.000    0.00    90.000   0"),
              std::string::npos);
}
