// kstr run as a process on a constant-wavelength pattern calculation of one reflection whose
// phase takes the numerical profile (code 8) of the user's file global.shp, the pattern line
// naming that code or another one.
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

// (100) of a cubic cell at 2theta = 30 degrees (Cu K-alpha1), FWHM sqrt(W) = 0.0632 degrees;
// the next reflection lies at 42.9 degrees.
std::string numerical_job(int pattern_code) {
    // Fourteen fields of four characters make 56, plus the terminating null, so 64 bytes hold the
    // line. Only the second field, Npr of the pattern line, varies; the phase's own Npr further
    // down stays 8.
    char job[64];
    std::snprintf(job, sizeof job, "   2%4d  -5   0   0   0   0   0   0   0   0   0   0   0",
                  pattern_code);
    // The cell edge puts (100) at 30 degrees: sin(theta) = 1.540593 / (2 x 2.976197) = 0.258819,
    // the sine of 15 degrees. The test relies on other values here too: W = 0.004 with U and V
    // zero, a zero background, no refined parameter, and a scan from 28 to 32 in steps of 0.002.
    // Change any of them and the constants in the test must follow.
    return std::string("One reflection, numerical profile\n"
                       "NPATT      1       1 <- Flags for patterns (1:refined, 0: excluded)\n"
                       "W_PAT   1.000\n"
                       "!Nph Dum Ias Nre Cry Opt Aut\n"
                       "   1   0   0   0   0   0   0\n"
                       "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n") +
           job +
           "\n!File names of data(patterns) files\n"
           "none.dat\n"
           "!\n"
           "!Mat Pcr NLI Rpa Sym Sho\n"
           "   0   1   0   0   0   0\n"
           "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n"
           "   0   0   1   0   0   0   3  12   0   0   0\n"
           "!\n"
           "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  "
           "2nd-muR\n"
           " 1.540593 1.540593  0.00000   80.000  8.0000  0.0000  0.0000    0.00    0.0000  "
           "0.0000\n"
           "!\n"
           "!NCY  Eps  R_at  R_an  R_pr  R_gl\n"
           "  1  0.10  1.00  1.00  1.00  1.00\n"
           "!     Thmin       Step       Thmax    PSD    Sent0\n"
           "    28.0000   0.002000    32.0000   0.000   0.000\n"
           "!\n"
           "       0    !Number of refined parameters\n"
           "!\n"
           "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE\n"
           "  0.00000    0.0  0.00000    0.0  0.00000    0.0 1.540593    0.00   0\n"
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
           "   0   8    0      0      0\n"
           "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1\n"
           "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n"
           "!\n"
           "P m -3 m                 <--Space group symbol\n"
           "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
           "Cu     CU       0.00000  0.00000  0.00000  0.50000   0.02083   0   0   0    0\n"
           "                   0.00     0.00     0.00     0.00     0.00\n"
           "!-------> Profile Parameters for Pattern #  1\n"
           "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n"
           "     0.3000     0.00000   0.00000   0.00000   0.00000   0.00000       0\n"
           "     0.00000     0.000     0.000     0.000     0.000     0.000\n"
           "!       U         V          W           X          Y        GauSiz   LorSiz Size\n"
           "   0.000000   0.000000   0.004000   0.000000   0.000000   0.000000   0.000000    0\n"
           "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
           "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
           "   2.976197   2.976197   2.976197  90.000000  90.000000  90.000000\n"
           "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
           "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4\n"
           "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
           "     0.00     0.00     0.00     0.00     0.00     0.00\n"
           "!Additional shape parameters\n"
           "   0.00000    0.00   0.00000    0.00\n"
           "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n"
           "      28.000      32.000       1\n";
}

// A unit-width pseudo-Voigt of mixing 1/2 from -6 to 6 FWHM, step 0.1, one shape.
std::vector<double> table_abscissae() {
    std::vector<double> t;
    // Counting in integers gives exactly 121 points from -6 to 6, with no rounding error building
    // up from step to step.
    for (int j = -60; j <= 60; ++j)
        t.push_back(0.1 * j);
    return t;
}

double table_value(double t) {
    // Gaussian and Lorentzian both have unit area and unit FWHM: at t = 0.5 the exponential is
    // exp(-ln 2) = 1/2, and the Lorentzian's denominator is 1 + 4 x 0.25 = 2. Their even mix is
    // about 0.788 at t = 0.
    const double g = std::sqrt(4.0 * std::log(2.0) / M_PI) * std::exp(-4.0 * std::log(2.0) * t * t);
    const double l = 2.0 / M_PI / (1.0 + 4.0 * t * t);
    return 0.5 * g + 0.5 * l;
}

struct Numerical_Pattern {
    std::vector<double> x, y; // Ycal - Backg
    // Stays zero when the listing has no line for (100), which the test then reports before
    // dividing by it.
    double icalc = 0.0;
};

Numerical_Pattern run_numerical_job(int pattern_code) {
    lkrn_test::Scratch_Dir dir;
    // The temporary stream is destroyed at the end of the statement, so the file is flushed and
    // closed before kstr starts.
    std::ofstream(dir.path() / "numprof.pcr") << numerical_job(pattern_code);
    std::ofstream(dir.path() / "none.dat");
    {
        // The enclosing braces close this stream before the process is run; without them the end
        // of the table could still sit in the buffer.
        std::ofstream shp(dir.path() / "global.shp");
        const auto t = table_abscissae();
        shp << "pseudo-Voigt, eta 0.5, unit FWHM\n" << t.size() << " 1 30.0\n";
        char line[80];
        for (double v : t) {
            // Four decimals hold the multiples of 0.1 exactly, and eight decimals of the value
            // round far below the tolerances of the test.
            std::snprintf(line, sizeof line, "%10.4f %14.8f %14.8f\n", v, table_value(v), 0.0);
            shp << line;
        }
    }
    const auto r = lkrn_test::run_process(KSTR_PATH, {"numprof"}, dir.path());
    Numerical_Pattern c;
    // A fatal assertion is not possible in a function that returns a value, so a failed run
    // carries on from here and the caller's checks on the point count and on icalc stop the test.
    EXPECT_EQ(r.status, 0) << r.out;
    std::istringstream prf(lkrn_test::read_file(dir.path() / "numprof.prf"));
    // Rows count as points only after the column header, so numeric lines in the file's heading
    // cannot be taken for data.
    bool points = false;
    for (std::string line; std::getline(prf, line);) {
        if (line.rfind(" 2Theta", 0) == 0) {
            points = true;
            continue;
        }
        double x, yo, yc, diff, back;
        // Lines without five leading numbers are passed over, and x and y grow together, so they
        // keep equal lengths.
        if (points &&
            std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf", &x, &yo, &yc, &diff, &back) == 5) {
            c.x.push_back(x);
            c.y.push_back(yc - back);
        }
    }
    for (const std::string &line :
         lkrn_test::lines_of(lkrn_test::read_file(dir.path() / "numprof.out"))) {
        int no, code, h, k, l, mult;
        double hw, eta, tt, icalc;
        // The count of ten conversions is tested first because sscanf leaves the variables it did
        // not reach uninitialised. The multiplicity 6 is that of (100) in a cubic cell, its six
        // faces; if several lines match, the last one wins.
        if (std::sscanf(line.c_str(), "%d %d %d %d %d %d %lf %lf %lf %lf", &no, &code, &h, &k, &l,
                        &mult, &hw, &eta, &tt, &icalc) == 10 &&
            h == 1 && k == 0 && l == 0 && mult == 6)
            c.icalc = icalc;
    }
    return c;
}

} // namespace

// The peaks of a phase with the numerical profile are the user's table, interpolated
// linearly and scaled to the peak's FWHM, whatever code the pattern line names (they were
// nothing, silently, when that code was not 8): at every point Icalc S(t)/H with
// t = (2theta - 30)/H, and summed over the points the table's trapezoidal area times Icalc.
TEST(Numerical_Profile_Run, APhaseWithTheUsersTableGetsItsPeaksWhateverThePatternCode) {
    const auto t = table_abscissae();
    // The expected area is summed from the table, not set to 1: cutting the Lorentzian tails at 6
    // FWHM leaves about 0.947 of that part, hence about 0.974 for the even mix.
    double area = 0.0;
    for (std::size_t j = 0; j + 1 < t.size(); ++j)
        area += 0.5 * (table_value(t[j]) + table_value(t[j + 1])) * (t[j + 1] - t[j]);
    // With U and V zero the width is sqrt(W) = 0.0632 degrees at every angle.
    const double H = std::sqrt(0.004);
    // Code 8 agrees with the phase's own; 5 and 0 differ from it and must give the same peak.
    for (int pattern_code : {8, 5, 0}) {
        SCOPED_TRACE(pattern_code);
        const Numerical_Pattern c = run_numerical_job(pattern_code);
        // (32 - 28) / 0.002 + 1 points, both ends included.
        ASSERT_EQ(c.y.size(), 2001u);
        ASSERT_GT(c.icalc, 0.0);
        double sum = 0.0, peak = 0.0;
        int off = 0;
        std::string first;
        for (std::size_t i = 0; i < c.y.size(); ++i) {
            sum += c.y[i] * 0.002;
            const double u = (c.x[i] - 30.0) / H;
            double s = 0.0;
            // The table spans 6 x 0.0632 = 0.38 degrees on either side of the peak, and beyond it
            // the expected value is zero. The upper end is left out because the last entry has no
            // right-hand neighbour to interpolate with.
            if (u >= t.front() && u < t.back()) {
                // For u = 0.25, (0.25 + 6) / 0.1 = 62.5 gives j = 62, whose abscissa is 0.2, and f
                // = 0.5: halfway between the entries at 0.2 and 0.3.
                const std::size_t j = static_cast<std::size_t>(std::floor((u - t.front()) / 0.1));
                const double f = (u - t[j]) / 0.1;
                s = (1.0 - f) * table_value(t[j]) + f * table_value(t[j + 1]);
            }
            // Dividing by H turns a density per unit of t into one per degree, so the area in
            // 2theta stays Icalc times that of the table.
            const double expected = c.icalc * s / H;
            peak = std::max(peak, expected);
            // The first term follows the intensity, about 2.5e-4 of the peak height, and 0.02 is a
            // fixed allowance in counts. The increment is reached only for a point out of
            // tolerance, so off counts them all while first describes just the earliest.
            if (std::fabs(c.y[i] - expected) > 2.0e-4 * c.icalc / H + 0.02 && off++ == 0)
                first = "2theta " + std::to_string(c.x[i]) + ": " + std::to_string(c.y[i]) +
                        " against " + std::to_string(expected);
        }
        EXPECT_EQ(off, 0) << first;
        // Guards against an empty comparison, in which no point falls inside the table and zeros
        // agree with zeros.
        EXPECT_GT(peak, 0.0);
        EXPECT_NEAR(sum / c.icalc, area, 2.0e-4);
    }
}
