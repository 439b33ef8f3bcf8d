// kstr run as a process on pattern calculations (no observed data) whose range and step
// give no grid: the run stops at the set-up, says why and writes no profile file; the same
// files with a usable step calculate their pattern.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

// Rutile, constant wavelength (X-rays for Job 2, neutrons for Job 3).
std::string cw_job(int job, const char *range) {
    // Holds the one line that depends on the job number; snprintf keeps the text within the buffer
    // and always ends it with a null.
    char job_line[96];
    std::snprintf(job_line, sizeof job_line,
                  "%4d   5   0   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1", job);
    // Everything apart from the job line and the range is constant, so two cases with the same job
    // differ in the range alone and a different outcome can be traced to it. The range must carry
    // Thmin, Step and Thmax without a line end, because the PSD and Sent0 values are added on the
    // same line. Both jobs use the wavelength 1.5406; the 110 line of rutile, d = 4.594/sqrt(2) =
    // 3.248, then lies near 27.4 degrees, inside the usable range of 10 to 80.
    return std::string("Rutile calculated\n"
                       "NPATT      1       1 <- Flags for patterns (1:refined, 0: excluded)\n"
                       "W_PAT   1.000\n"
                       "!Nph Dum Ias Nre Cry Opt Aut\n"
                       "   1   0   0   0   0   0   0\n"
                       "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n") +
           job_line +
           "\n!File names of data(patterns) files\n"
           "none.dat\n"
           "!\n"
           "!Mat Pcr NLI Rpa Sym Sho\n"
           "   0   1   0   0   0   0\n"
           "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n"
           "   0   0   1   0   0   0   1   0   1   0   0  !-> Patt#: 1\n"
           "!\n"
           "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  "
           "2nd-muR -> Patt# 1\n"
           " 1.540600 1.540600  0.00000   60.000 15.0000  0.0000  0.0000    0.00    0.0000  "
           "0.0000\n"
           "!\n"
           "!NCY  Eps  R_at  R_an  R_pr  R_gl\n"
           "  1  0.10  1.00  1.00  1.00  1.00\n"
           "!     Thmin       Step       Thmax    PSD    Sent0  -> Patt#: 1\n" +
           range +
           "   0.000   0.000\n"
           "!\n"
           "       0    !Number of refined parameters\n"
           "!\n"
           "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1\n"
           "  0.00000    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0\n"
           "!   Background coefficients/codes  for Pattern#  1\n"
           "      10.000       0.000       0.000       0.000       0.000       0.000\n"
           "        0.00        0.00        0.00        0.00        0.00        0.00\n"
           "!-------------------------------------------------------------------------------\n"
           "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00\n"
           "!-------------------------------------------------------------------------------\n"
           "TiO2\n"
           "!\n"
           "!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n"
           "   2   0   0   0   0   0   0       0.0000   0   0\n"
           "!Contributions (0/1) of this phase to the  1 patterns\n"
           " 1\n"
           "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n"
           "   0   5    0      0      0\n"
           "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1\n"
           "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n"
           "!\n"
           "P 42/m n m               <--Space group symbol\n"
           "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
           "Ti     TI       0.00000  0.00000  0.00000  0.40000   0.12500   0   0   0    0\n"
           "                   0.00     0.00     0.00     0.00     0.00\n"
           "O      O        0.30480  0.30480  0.00000  0.60000   0.25000   0   0   0    0\n"
           "                   0.00     0.00     0.00     0.00     0.00\n"
           "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n"
           "     0.1000   0.50000   0.00000   0.00000   0.00000   0.00000       0\n"
           "     0.00000     0.000     0.000     0.000     0.000     0.000\n"
           "!       U         V          W           X          Y        GauSiz   LorSiz "
           "Size-Model\n"
           "   0.010000  -0.010000   0.010000   0.000000   0.000000   0.000000   0.000000    0\n"
           "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
           "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
           "   4.594000   4.594000   2.959000  90.000000  90.000000  90.000000\n"
           "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
           "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4\n"
           "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
           "     0.00     0.00     0.00     0.00     0.00     0.00\n"
           "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n"
           "     10.000     80.000       1\n";
}

// Copper on a back-scattering time-of-flight bank (Job -3).
std::string tof_job(const char *range) {
    // Only the range varies here; the line end after it comes from the next literal. Zero and Dtt2
    // are 0 and Dtt1 is 20000, so a line lies at 20000 d and the usable range of 10000 to 60000
    // spans d from 0.5 to 3 angstroms. The 111 line of copper, d = 2.087, falls near 41742 and is
    // inside it. The occupation 0.02083 is 4/192, the share of the general positions of F m -3 m
    // that the site at the origin holds.
    return std::string("Copper calculated\n"
                       "NPATT      1       1 <- Flags for patterns (1:refined, 0: excluded)\n"
                       "W_PAT   1.000\n"
                       "!Nph Dum Ias Nre Cry Opt Aut\n"
                       "   1   0   0   0   0   0   0\n"
                       "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n"
                       "  -3   9  -5   0   0   0   0   0   0   0   1   0   0   0\n"
                       "!\n!File names of data(patterns) files\n"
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
                       "!    TOF-min      <Step>       TOF-max  -> Patt#: 1\n") +
           range +
           "\n!\n"
           "       0    !Number of refined parameters\n"
           "!\n"
           "!    Zero    Code      Dtt1    Code      Dtt2    Code   2ThetaBank  -> Patt# 1\n"
           "     0.000    0.00 20000.000    0.00     0.000    0.00   150.000   0\n"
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
           "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n"
           "   0   9   -1      0      0\n"
           "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1\n"
           "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n"
           "!\n"
           "F m -3 m                 <--Space group symbol\n"
           "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
           "Cu     CU       0.00000  0.00000  0.00000  0.30000   0.02083   0   0   0    0\n"
           "                   0.00     0.00     0.00     0.00     0.00\n"
           "!  Scale       Extinc      Bov     Str1     Str2     Str3    Strain-Model\n"
           "   1000.0000  0.0000   0.0000   0.0000   0.0000   0.0000       0\n"
           "     0.00000     0.00     0.00     0.00     0.00     0.00\n"
           "!     Sig-2      Sig-1      Sig-0        Xt         Yt         Z1      Z0      Size\n"
           "      0.0000    30.0000     4.0000      0.000      0.000      0.000      0.000   0\n"
           "      0.00       0.00       0.00       0.00       0.00       0.00       0.00\n"
           "!    Gam-2     Gam-1     Gam-0     LStr       LSiz\n"
           "    0.0000    0.0000    0.0000     0.000     0.000\n"
           "      0.00      0.00      0.00      0.00      0.00\n"
           "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
           "   3.615000   3.615000   3.615000  90.000000  90.000000  90.000000\n"
           "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
           "!      Pref1      Pref2        alph0       beta0       alph1       beta1\n"
           "    0.000000    0.000000    0.000000    0.030000    0.200000    0.005000\n"
           "        0.00        0.00        0.00        0.00        0.00        0.00\n"
           "!Additional shape parameters\n"
           "   0.00000    0.00   0.00000    0.00\n"
           "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n"
           "   10000.000  60000.000       1\n";
}

} // namespace

// Runs kstr once per case and follows one of two paths: a usable range must end with status 0 and
// a profile file, an unusable one with status 1, an explanation in the output and no profile. The
// usable cases show that the rest of each control file is accepted, so a refusal can be put down
// to the range.
TEST(Calculated_Range_Run, ARangeWithoutPointsStopsTheRunAndAUsableOneCalculates) {
    // what labels the case in failure messages, pcr is the complete text of the control file, and
    // calculates chooses which set of expectations applies.
    struct Case {
        const char *what;
        std::string pcr;
        bool calculates;
    };
    // Each kind of pattern appears with a refused and with an accepted range. "X-rays, negative
    // step" and "X-rays" differ in nothing but the sign of the step; the accepted one gives (80 -
    // 10)/0.02 + 1 = 3501 points. The zero step is the boundary of the rule that Step must be
    // above 0. The descending neutron case has a step whose sign matches its direction, and still
    // has to be refused. Time of flight goes through the same expectations, although its limits
    // are times and not angles.
    const Case cases[] = {
        {"X-rays, negative step", cw_job(2, "    10.0000  -0.020000    80.0000"), false},
        {"X-rays, zero step", cw_job(2, "    10.0000   0.000000    80.0000"), false},
        {"X-rays, Thmax below Thmin", cw_job(2, "    80.0000   0.020000    10.0000"), false},
        {"neutrons, negative step", cw_job(3, "    10.0000  -0.020000    80.0000"), false},
        {"neutrons, descending", cw_job(3, "    80.0000  -0.020000    10.0000"), false},
        {"time of flight, negative step", tof_job("   10000.0000    -2.0000   60000.0000"), false},
        {"X-rays", cw_job(2, "    10.0000   0.020000    80.0000"), true},
        {"neutrons", cw_job(3, "    10.0000   0.020000    80.0000"), true},
        {"time of flight", tof_job("   10000.0000     2.0000   60000.0000"), true},
    };
    // By reference, which avoids copying the long control file text for each case.
    for (const Case &c : cases) {
        // Adds the label to every failure reported in this iteration; without it the shared checks
        // below would not tell which case they belong to.
        SCOPED_TRACE(c.what);
        // A new directory object for each case, which lives until the end of the iteration.
        // Sharing one would let the calc.prf of an accepted case upset the check that a refused
        // case writes none.
        lkrn_test::Scratch_Dir dir;
        // The temporary stream closes at the end of the statement, so the whole text is written
        // before the process starts.
        std::ofstream(dir.path() / "calc.pcr") << c.pcr;
        // Creates the data file named in the header, with no content: these runs calculate a
        // pattern and compare it with no observed points.
        std::ofstream(dir.path() / "none.dat");
        // The argument "calc" is the common stem of the files: the input is calc.pcr and the
        // profile is looked for as calc.prf in the same directory.
        const auto r = lkrn_test::run_process(KSTR_PATH, {"calc"}, dir.path());
        // The accepted cases finish inside this branch; the continue keeps them away from the
        // checks for a refusal, which contradict these.
        if (c.calculates) {
            EXPECT_EQ(r.status, 0) << r.out;
            // Existence is all that is asked of the profile; its values are not examined here.
            EXPECT_TRUE(fs::exists(dir.path() / "calc.prf"));
            continue;
        }
        // The exact value 1 tells the orderly stop from a crash or any other failing status. These
        // checks are EXPECT, so after a wrong status the message and file checks still run and the
        // captured output is printed with them.
        EXPECT_EQ(r.status, 1) << r.out;
        // The message is matched word for word, across the two joined literals, so a change of
        // wording in kstr has to be repeated here. It names both conditions at once, and the same
        // text is expected whichever of them was broken, for time of flight too.
        EXPECT_NE(r.out.find("The calculated pattern has no points: Step must be above 0 and "
                             "Thmax not below Thmin"),
                  std::string::npos)
            << r.out;
        // The second part of the explanation has to name the pattern and introduce the three
        // values; the numbers themselves are not compared.
        EXPECT_NE(r.out.find(" => Pattern#1: Thmin, Step, Thmax:"), std::string::npos) << r.out;
        // A profile here would mean that the run went past the set-up before it stopped, even if
        // the status and the message were right.
        EXPECT_FALSE(fs::exists(dir.path() / "calc.prf"));
    }
}
