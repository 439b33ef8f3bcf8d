// kstr run as a process on pattern calculations (no observed data): the reflections, their
// positions, multiplicities and integrated intensities against cctbx for X-rays and neutrons
// at a constant wavelength and on a time-of-flight bank, over the crystal systems and atoms on
// special positions; and ranges whose step gives no grid, which stop the run at the set-up.
#include <gtest/gtest.h>

#include <cctype>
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

namespace calculated_pattern {

namespace {

// Builds kstr control files as text from small structure records, runs kstr on them in scratch
// directories and judges the results. Each job builder writes the pattern header, appends one
// block per phase and closes with the plot range. The same records then supply the expected
// values, so the input and the reference cannot drift apart. Every run first gets calc.pcr and an
// empty none.dat in its directory; the exit status is checked before the outputs. The tests cover
// reflections compared through a Python script, ranges without points, and the volumes and weight
// fractions in the summary.
struct Atom {
    const char *label, *element;
    // For example, Ti at the origin of P 42/m n m fills 2 of the 16 general positions, so occ is
    // 2/16 = 0.125; O at x x 0 fills 4 of 16, so 0.25.
    double x, y, z, b, occ; // occ: site multiplicity over the general one
};

struct Structure {
    const char *name, *group;
    // Order a, b, c in angstroms, then alpha, beta, gamma in degrees; cell_line, cell_volume and
    // the script's arguments all rely on this order.
    double cell[6];
    std::vector<Atom> atoms;
};

// Formats one number. The format must hold exactly one conversion for a double, since nothing
// checks it against the argument; a result longer than 31 characters is cut by snprintf.
std::string fixed(const char *format, double v) {
    char s[32];
    std::snprintf(s, sizeof s, format, v);
    return s;
}

// Writes two lines per atom, in the order of the vector: the label, element and values, then a
// line of zero codes for x, y, z, b and occ.
std::string atom_lines(const Structure &s) {
    std::string text;
    for (const Atom &a : s.atoms) {
        char line[128];
        // The numeric columns have no separator and rely on their widths, so a value that fills
        // its nine characters would run into its neighbour. occ gets seven decimals because
        // fractions such as 1/48 = 0.0208333 would lose accuracy with five.
        std::snprintf(line, sizeof line, "%-6s %-6s %9.5f%9.5f%9.5f%9.5f%10.7f   0   0   0    0\n",
                      a.label, a.element, a.x, a.y, a.z, a.b, a.occ);
        text += line;
        // Zero codes leave the atom's five values fixed, in line with the count of 0 refined
        // parameters in the job header.
        text += "                   0.00     0.00     0.00     0.00     0.00\n";
    }
    return text;
}

std::string cell_line(const Structure &s) {
    std::string line;
    for (double v : s.cell)
        line += fixed(" %10.6f", v);
    return line + "\n";
}

// Writes the part of a phase block that both kinds of pattern share, up to and including the
// atoms; cw_phase and tof_phase add their own profile and cell lines. npr has to agree with the
// Npr of the job line: 5 at a constant wavelength, 9 for time of flight.
std::string phase_head(const Structure &s, int npr, int jtyp) {
    char counts[96], profile[64];
    // The atom count comes from the same vector that atom_lines walks, so the count and the lines
    // that follow agree. ATZ is written as 0.0000, so the value above 10 which the mixture test
    // wants from the summary cannot be an echo of this field.
    std::snprintf(counts, sizeof counts, "%4zu   0   0   0   0   0   0       0.0000   0   0\n",
                  s.atoms.size());
    std::snprintf(profile, sizeof profile, "   0%4d %4d      0      0\n", npr, jtyp);
    // The literal is turned into a std::string first because the next operand is a char pointer,
    // and two pointers cannot be added.
    return std::string("!-------------------------------------------------------------------"
                       "------------\n"
                       "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     "
                       "0.00\n"
                       "!-------------------------------------------------------------------"
                       "------------\n") +
           s.name + "\n!\n!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n" + counts +
           "!Contributions (0/1) of this phase to the  1 patterns\n 1\n"
           "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n" +
           profile +
           "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1\n"
           "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n!\n" +
           s.group + "   <--Space group symbol\n" +
           "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n" +
           atom_lines(s);
}

// Default structure of the constant-wavelength jobs. It has to stay above Structures, which copies
// it: objects with dynamic initialisation in one translation unit are set up in the order of their
// definitions.
const Structure Rutile = {
    "TiO2",
    "P 42/m n m",
    {4.594, 4.594, 2.959, 90, 90, 90},
    {{"Ti", "TI", 0, 0, 0, 0.4, 0.125}, {"O", "O", 0.3048, 0.3048, 0, 0.6, 0.25}}};

// Default structure of the time-of-flight jobs. The site at the origin of F m -3 m holds 4 of 192
// general positions, hence 4/192 = 1/48.
const Structure Copper = {
    "Cu", "F m -3 m", {3.615, 3.615, 3.615, 90, 90, 90}, {{"Cu", "CU", 0, 0, 0, 0.3, 1.0 / 48}}};

// One component of a pattern. The scale goes into the control file and also into the expected
// result, as the S of the weight fraction.
struct Phase {
    Structure structure;
    double scale;
};

// Fills the line below the Nph header. The count passes through fixed as a double without
// decimals, so 2 becomes "   2" in a field of four.
std::string phase_count(std::size_t n) {
    return fixed("%4.0f", static_cast<double>(n)) + "   0   0   0   0   0   0\n";
}

// Writes the whole block of one constant-wavelength phase. The scale is printed with four
// decimals, so a test must choose scales that survive this, such as 0.37 or 0.05; otherwise kstr
// would calculate with another scale than the one used for the expected values.
std::string cw_phase(const Structure &s, double scale) {
    return phase_head(s, 5, 0) +
           "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n" +
           fixed(" %12.4f", scale) +
           "   0.50000   0.00000   0.00000   0.00000   0.00000       0\n"
           "     0.00000     0.000     0.000     0.000     0.000     0.000\n"
           "!       U         V          W           X          Y        GauSiz   LorSiz "
           "Size-Model\n"
           "   0.010000  -0.010000   0.010000   0.000000   0.000000   0.000000   0.000000    0\n"
           "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
           "!     a          b         c        alpha      beta       gamma      #Cell Info\n" +
           cell_line(s) +
           "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
           "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4\n"
           "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
           "     0.00     0.00     0.00     0.00     0.00     0.00\n";
}

// Time-of-flight counterpart of cw_phase, with Npr 9 and Jtyp -1 in the head and its own width and
// shape lines. The scale has the same limit of four decimals, and the cell comes from the same
// cell_line.
std::string tof_phase(const Structure &s, double scale) {
    return phase_head(s, 9, -1) +
           "!  Scale       Extinc      Bov     Str1     Str2     Str3    Strain-Model\n" +
           fixed(" %12.4f", scale) +
           "  0.0000   0.0000   0.0000   0.0000   0.0000       0\n"
           "     0.00000     0.00     0.00     0.00     0.00     0.00\n"
           "!     Sig-2      Sig-1      Sig-0        Xt         Yt         Z1      Z0      Size\n"
           "      0.0000    30.0000     4.0000      0.000      0.000      0.000      0.000   0\n"
           "      0.00       0.00       0.00       0.00       0.00       0.00       0.00\n"
           "!    Gam-2     Gam-1     Gam-0     LStr       LSiz\n"
           "    0.0000    0.0000    0.0000     0.000     0.000\n"
           "      0.00      0.00      0.00      0.00      0.00\n"
           "!     a          b         c        alpha      beta       gamma      #Cell Info\n" +
           cell_line(s) +
           "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
           "!      Pref1      Pref2        alph0       beta0       alph1       beta1\n"
           "    0.000000    0.000000    0.000000    0.030000    0.200000    0.005000\n"
           "        0.00        0.00        0.00        0.00        0.00        0.00\n"
           "!Additional shape parameters\n"
           "   0.00000    0.00   0.00000    0.00\n";
}

// Constant wavelength (X-rays for Job 2, neutrons for Job 3): range "Thmin Step Thmax".
std::string cw_job(int job, const std::string &range, const std::vector<Phase> &phases,
                   double lambda = 1.5406, double cthm = 0.0) {
    // Only the job number varies in this line; the profile number 5 repeats what cw_phase passes
    // to phase_head.
    char job_line[96];
    std::snprintf(job_line, sizeof job_line,
                  "%4d   5   0   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1", job);
    // Both wavelength fields receive the same lambda and the ratio is 0, so the pattern has a
    // single wavelength. lambda keeps six decimals and cthm four, which holds the test values
    // 1.5406, 1.594 and 0.8 exactly. The range text is inserted without a line end, because the
    // PSD and Sent0 values follow on the same line.
    std::string text =
        std::string("Calculated pattern\n"
                    "NPATT      1       1 <- Flags for patterns (1:refined, 0: "
                    "excluded)\n"
                    "W_PAT   1.000\n"
                    "!Nph Dum Ias Nre Cry Opt Aut\n") +
        phase_count(phases.size()) + "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n" +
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
        "2nd-muR -> Patt# 1\n" +
        fixed(" %8.6f", lambda) + fixed(" %8.6f", lambda) + "  0.00000   60.000 15.0000  " +
        fixed("%6.4f", cthm) +
        "  0.0000    0.00    0.0000  0.0000\n"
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
        "        0.00        0.00        0.00        0.00        0.00        0.00\n";
    // The blocks follow the order of the vector. The mixture test depends on this when it pairs
    // row i of the summary with phase i.
    for (const Phase &p : phases)
        text += cw_phase(p.structure, p.scale);
    return text + "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n"
                  "     10.000     80.000       1\n";
}

// Single-phase form: wraps the structure and its scale in a vector of one and forwards to the
// overload above. A call with just a job and a range resolves to this one, because the other has
// no default for its phases, and yields rutile with scale 0.1.
std::string cw_job(int job, const std::string &range, const Structure &s = Rutile,
                   double lambda = 1.5406, double cthm = 0.0, double scale = 0.1) {
    return cw_job(job, range, {{s, scale}}, lambda, cthm);
}

// Neutrons on a time-of-flight bank (Job -3) of Dtt1 20000 us/A: range "TOFmin Step TOFmax".
std::string tof_job(const std::string &range, const std::vector<Phase> &phases,
                    double bank = 150.0) {
    // With Zero and Dtt2 at 0 the position of a line is 20000 d, so the range 15000 to 60000
    // covers d from 0.75 to 3 angstroms. The 111 line of copper, d = 3.615/sqrt(3) = 2.087, falls
    // near 41742. The reflection test hands the same 20000 to the script, so a change of Dtt1 has
    // to be made in both places.
    std::string text =
        std::string("Calculated time-of-flight pattern\n"
                    "NPATT      1       1 <- Flags for patterns (1:refined, 0: excluded)\n"
                    "W_PAT   1.000\n"
                    "!Nph Dum Ias Nre Cry Opt Aut\n") +
        phase_count(phases.size()) +
        "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n"
        "  -3   9  -5   0   0   0   0   0   0   0   1   0   0   0\n"
        "!\n!File names of data(patterns) files\n"
        "none.dat\n"
        "!\n"
        "!Mat Pcr NLI Rpa Sym Sho\n"
        "   0   1   0   0   0   0\n"
        "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n"
        "   0   0   1   0   0   0   3  10   1   0   0\n"
        "!\n"
        "!  Bkpos        Wdt    Iabscor for Pattern#  1\n"
        "   50000.000   8.00     0\n"
        "!NCY  Eps  R_at  R_an  R_pr  R_gl\n"
        "  1  0.10  1.00  1.00  1.00  1.00\n"
        "!    TOF-min      <Step>       TOF-max  -> Patt#: 1\n" +
        range +
        "\n!\n"
        "       0    !Number of refined parameters\n"
        "!\n"
        "!    Zero    Code      Dtt1    Code      Dtt2    Code   2ThetaBank  -> Patt# 1\n"
        "     0.000    0.00 20000.000    0.00     0.000    0.00 " +
        fixed("%9.3f", bank) +
        "   0\n"
        "!   Background coefficients/codes  for Pattern#  1  (Chebychev polynomials)\n"
        "       0.000       0.000       0.000       0.000       0.000       0.000\n"
        "        0.00        0.00        0.00        0.00        0.00        0.00\n"
        "       0.000       0.000       0.000       0.000       0.000       0.000\n"
        "        0.00        0.00        0.00        0.00        0.00        0.00\n";
    // Phases are appended in the order given, as in cw_job, and the plot range comes after the
    // last of them.
    for (const Phase &p : phases)
        text += tof_phase(p.structure, p.scale);
    return text + "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n"
                  "   10000.000  60000.000       1\n";
}

// Single-phase form of the above; with the range alone it gives copper at a bank angle of 150
// degrees and scale 1000.
std::string tof_job(const std::string &range, const Structure &s = Copper, double bank = 150.0,
                    double scale = 1000.0) {
    return tof_job(range, {{s, scale}}, bank);
}

// A cubic, tetragonal, hexagonal, trigonal, acentric cubic, monoclinic and triclinic structure.
const Structure Structures[] = {
    {"NaCl",
     "F m -3 m",
     {5.64, 5.64, 5.64, 90, 90, 90},
     {{"Na", "NA", 0, 0, 0, 1.0, 1.0 / 48}, {"Cl", "CL", 0.5, 0.5, 0.5, 0.8, 1.0 / 48}}},
    Rutile,
    {"ZnO",
     "P 63 m c",
     {3.25, 3.25, 5.207, 90, 90, 120},
     {{"Zn", "ZN", 1.0 / 3, 2.0 / 3, 0, 0.5, 1.0 / 6},
      {"O", "O", 1.0 / 3, 2.0 / 3, 0.382, 0.7, 1.0 / 6}}},
    {"Al2O3",
     "R -3 c",
     {4.759, 4.759, 12.99, 90, 90, 120},
     {{"Al", "AL", 0, 0, 0.3521, 0.3, 1.0 / 3}, {"O", "O", 0.3064, 0, 0.25, 0.4, 0.5}}},
    {"ZnO2",
     "I 21 3",
     {7.0, 7.0, 7.0, 90, 90, 90},
     {{"Zn", "ZN", 0.1, 0.1, 0.1, 0.6, 1.0 / 6}, {"O", "O", 0.1, 0.2, 0.3, 0.5, 0.5}}},
    {"FeO2",
     "P 1 21/c 1",
     {5.1, 6.2, 7.3, 90, 104, 90},
     {{"Fe", "FE", 0.1, 0.2, 0.3, 0.5, 1}, {"O", "O", 0.3, 0.1, 0.4, 0.9, 1}}},
    {"CuOS",
     "P -1",
     {3.0, 3.5, 4.0, 80, 95, 105},
     {{"Cu", "CU", 0.1, 0.2, 0.3, 0.5, 1},
      {"O", "O", 0.3, 0.15, 0.4, 0.9, 1},
      {"S", "S", 0, 0, 0, 0.6, 0.5}}},
};

// The figures of the reflection file against cctbx (scripts/fixtures).
struct Check {
    // The -1 marks a figure that was never read. It matters for pos and rel, where a test against
    // an upper limit alone would accept it; the test therefore also asks for at least 0.
    int rows = -1, missing = -1, extra = -1;
    double pos = -1, rel = -1;
};

Check check_against_cctbx(const fs::path &dir, const std::string &kind, double scale, double arg1,
                          double arg2, double low, double high, const Structure &s) {
    // Positional arguments: kind, scale, arg1, arg2, the range, the space group, six cell values,
    // one item per atom and last the file name. arg1 and arg2 are the wavelength and Cthm for
    // "xray" and "neutron", but Dtt1 and the bank angle for "tof". std::to_string keeps six
    // decimals, enough for the values passed here.
    std::vector<std::string> args = {kind,
                                     std::to_string(scale),
                                     std::to_string(arg1),
                                     std::to_string(arg2),
                                     std::to_string(low),
                                     std::to_string(high),
                                     s.group};
    for (double v : s.cell)
        args.push_back(fixed("%.6f", v));
    for (const Atom &a : s.atoms) {
        std::string element = a.element;
        // Starts at the second letter, so "NA" becomes "Na" and "O" stays as it is. The cast to
        // unsigned char is needed because std::tolower is undefined for negative values other than
        // EOF.
        for (std::size_t i = 1; i < element.size(); ++i)
            element[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(element[i])));
        // Joins the fields with colons; the Ti atom of rutile becomes
        // Ti:Ti:0.0000000:0.0000000:0.0000000:0.40000:0.1250000.
        args.push_back(std::string(a.label) + ":" + element + ":" + fixed("%.7f", a.x) + ":" +
                       fixed("%.7f", a.y) + ":" + fixed("%.7f", a.z) + ":" + fixed("%.5f", a.b) +
                       ":" + fixed("%.7f", a.occ));
    }
    args.push_back("calc.hkl");
    const auto r = lkrn_test::run_fixture_script("powder_calculation_check.py", args, dir);
    Check c;
    // The output is read as five pairs of a word and a number; the words are skipped unchecked, so
    // the order of the pairs is what counts. Empty output fails at the first word and leaves each
    // figure at -1.
    std::istringstream in(r.out);
    std::string w;
    in >> w >> c.rows >> w >> c.missing >> w >> c.extra >> w >> c.pos >> w >> c.rel;
    // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns a Check. The caller still receives the figures after a failure.
    EXPECT_EQ(r.status, 0) << r.out;
    return c;
}

} // namespace

// Every reflection of the range is listed once, with cctbx's multiplicity and position, and
// its intensity is scale x multiplicity x Lp x |F|^2: the powder mean of the Friedel pair (with
// f'' for X-rays), (1 + Cthm cos^2 2theta)/(2 sin^2 theta cos theta) for X-rays, without the
// polarisation for neutrons, d^4 sin(theta_bank) on a time-of-flight bank.
TEST(Calculated_Pattern_Run, ReflectionsAndIntensitiesAreCctbxsForEveryCrystalSystem) {
    lkrn_test::Scratch_Dir scratch;
    // Asked before any run, so a machine without cctbx skips the whole test instead of failing in
    // the script.
    if (!lkrn_test::references_installed("cctbx", scratch.path()))
        GTEST_SKIP() << "python3-cctbx is not installed (scripts/fixtures/install-references)";
    for (const Structure &s : Structures) {
        // low, high and pos are in degrees 2theta for the first two kinds and in time-of-flight
        // units for the third, which is why each run brings its own position limit.
        struct Run {
            const char *kind;
            std::string pcr;
            double scale, arg1, arg2, low, high, pos;
        };
        // Each row states its conditions twice, once inside the control file and once as numbers
        // for the script. Both must change together: 0.37, 1.5406, 0.8 and 10 to 130 in the X-ray
        // row appear in the cw_job call and again after it.
        const Run runs[] = {
            {"xray", cw_job(2, "    10.0000   0.020000   130.0000", s, 1.5406, 0.8, 0.37), 0.37,
             1.5406, 0.8, 10, 130, 2e-3},
            {"neutron", cw_job(3, "    10.0000   0.020000   130.0000", s, 1.594, 0.0, 250.0), 250.0,
             1.594, 0.0, 10, 130, 2e-3},
            {"tof", tof_job("   15000.0000     2.0000   60000.0000", s, 150.0, 2500.0), 2500.0,
             20000.0, 150.0, 15000, 60000, 0.02},
        };
        for (const Run &run : runs) {
            SCOPED_TRACE(std::string(s.name) + " " + s.group + ", " + run.kind);
            // One directory per structure and kind, for example TiO2_xray, so that a calc.hkl left
            // by one run cannot be taken for the result of another.
            const fs::path dir = scratch.path() / (std::string(s.name) + "_" + run.kind);
            fs::create_directories(dir);
            // The stream is a temporary that closes at the end of the statement, so the text is on
            // disk before kstr starts. The next statement does the same to create none.dat, the
            // data file named in the header, with no content.
            std::ofstream(dir / "calc.pcr") << run.pcr;
            std::ofstream(dir / "none.dat");
            const auto r = lkrn_test::run_process(KSTR_PATH, {"calc"}, dir);
            // A failed run ends the test here, since comparing a calc.hkl that may be absent would
            // only add misleading failures.
            ASSERT_EQ(r.status, 0) << r.out;
            const Check c = check_against_cctbx(dir, run.kind, run.scale, run.arg1, run.arg2,
                                                run.low, run.high, s);
            // Guards against an empty success: the limits on the other figures say little when
            // hardly any reflections were compared.
            EXPECT_GT(c.rows, 5);
            EXPECT_EQ(c.missing, 0);
            EXPECT_EQ(c.extra, 0);
            EXPECT_GE(c.pos, 0.0);
            EXPECT_LT(c.pos, run.pos);
            EXPECT_GE(c.rel, 0.0);
            // One limit of 0.3 % serves all three kinds, unlike the position limit.
            EXPECT_LT(c.rel, 3e-3);
        }
    }
}

TEST(Calculated_Pattern_Run, ARangeWithoutPointsStopsTheRunAndAUsableOneCalculates) {
    struct Case {
        const char *what;
        std::string pcr;
        bool calculates;
    };
    // The refused rows cover a negative step, a zero step and an upper end below the lower one.
    // The descending neutron row has a step that would lead from 80 down to 10, and it is refused
    // too. The usable rows keep the same limits with a positive step: 10 to 80 by 0.02 makes 3501
    // points, both ends counted.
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
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Created inside the loop, so each case starts without a calc.prf from the one before; the
        // checks on that file's existence depend on it.
        lkrn_test::Scratch_Dir dir;
        std::ofstream(dir.path() / "calc.pcr") << c.pcr;
        std::ofstream(dir.path() / "none.dat");
        const auto r = lkrn_test::run_process(KSTR_PATH, {"calc"}, dir.path());
        if (c.calculates) {
            EXPECT_EQ(r.status, 0) << r.out;
            EXPECT_TRUE(fs::exists(dir.path() / "calc.prf"));
            continue;
        }
        // Exactly 1 is expected, not just any nonzero value, so an end by a crash or another
        // status does not pass as the controlled stop.
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find("The calculated pattern has no points: Step must be above 0 and "
                             "Thmax not below Thmin"),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find(" => Pattern#1: Thmin, Step, Thmax:"), std::string::npos) << r.out;
        // Shows that the stop comes before any profile is written, so a refused range leaves no
        // file that looks like a result.
        EXPECT_FALSE(fs::exists(dir.path() / "calc.prf"));
    }
}

} // namespace calculated_pattern

namespace calculated_pattern {

namespace {

// Takes the array by reference so that its length of six is part of the type. For ZnO, gamma = 120
// gives cos = -0.5 and a root of sqrt(1 - 0.25) = 0.8660, so the volume is 3.25 x 3.25 x 5.207 x
// 0.8660 = 47.63.
double cell_volume(const double (&c)[6]) {
    const double r = 3.14159265358979323846 / 180.0;
    const double ca = std::cos(c[3] * r), cb = std::cos(c[4] * r), cg = std::cos(c[5] * r);
    return c[0] * c[1] * c[2] * std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
}

// The figures of one phase; a field stays at -1 until it has been read, so a missing ATZ fails the
// test's lower limit of 10.
struct Bragg_Line {
    double volume = -1, volume_sigma = -1, fraction = -1, fraction_sigma = -1, atz = -1;
};

// The phases' lines of the weight-fraction table of the summary.
std::vector<Bragg_Line> bragg_table(const fs::path &sum) {
    std::vector<Bragg_Line> lines;
    for (const std::string &line : lkrn_test::lines_of(lkrn_test::read_file(sum))) {
        Bragg_Line b;
        const auto vol = line.find("Vol:");
        // The search result is tested first because adding npos to the pointer would be invalid.
        // Requiring four conversions drops lines that mention a volume without the sigma and the
        // fraction; the %% stands for a literal percent sign.
        if (vol != std::string::npos &&
            std::sscanf(line.c_str() + vol, "Vol:%lf(%lf)  Fract(%%): %lf(%lf)", &b.volume,
                        &b.volume_sigma, &b.fraction, &b.fraction_sigma) == 4)
            lines.push_back(b);
        // Belongs to the phase accepted last, whether ATZ stands on the same line or on a later
        // one, because the entry is already in the vector at this point. An ATZ ahead of the first
        // phase is ignored.
        const auto atz = line.find("ATZ:");
        if (atz != std::string::npos && !lines.empty())
            std::sscanf(line.c_str() + atz, "ATZ:%lf", &lines.back().atz);
    }
    return lines;
}

} // namespace

// A calculation records no cycle results: each phase of a mixture lists its cell's volume
// (a b c (1 - cos^2 alpha - cos^2 beta - cos^2 gamma + 2 cos alpha cos beta cos gamma)^1/2)
// and the weight fraction its scale gives, S V ATZ over the sum of the phases; they were
// listed as 0.000 and 0.00 %.
TEST(Calculated_Pattern_Run, EachPhaseOfAMixtureListsItsVolumeAndTheFractionOfItsScale) {
    // Picked by position, so inserting or moving an entry of Structures changes which phases are
    // mixed here.
    const Structure &nacl = Structures[0], &zno = Structures[2], &corundum = Structures[3],
                    &monoclinic = Structures[5], &triclinic = Structures[6];
    // tof selects the builder; job is read for the constant-wavelength cases alone.
    struct Case {
        const char *what;
        std::vector<Phase> phases;
        bool tof;
        int job;
    };
    const Case cases[] = {
        {"X-rays, cubic and tetragonal", {{nacl, 0.05}, {Rutile, 0.1}}, false, 2},
        {"neutrons, hexagonal and monoclinic", {{zno, 3.0}, {monoclinic, 0.4}}, false, 3},
        {"time of flight, triclinic, trigonal and cubic",
         {{triclinic, 1000.0}, {corundum, 300.0}, {Copper, 50.0}},
         true,
         -3},
    };
    lkrn_test::Scratch_Dir scratch;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The directory is named by the index of the case, 0 to 2. The subtraction works because c
        // is a reference into the array; with a copy the address would not belong to it.
        const fs::path dir = scratch.path() / std::to_string(&c - cases);
        fs::create_directories(dir);
        std::ofstream(dir / "calc.pcr")
            << (c.tof ? tof_job("   15000.0000     2.0000   60000.0000", c.phases)
                      : cw_job(c.job, "    10.0000   0.020000   130.0000", c.phases));
        std::ofstream(dir / "none.dat");
        const auto r = lkrn_test::run_process(KSTR_PATH, {"calc"}, dir);
        ASSERT_EQ(r.status, 0) << r.out;
        const std::vector<Bragg_Line> table = bragg_table(dir / "calc.sum");
        // Must stop the test on a mismatch, since the loops below use one index for both the table
        // and the phases.
        ASSERT_EQ(table.size(), c.phases.size());
        // Sum of S V ATZ over the mixture, needed in full before any fraction can be formed. In
        // the first case S V is 0.05 x 179.406 = 8.970 for NaCl and 0.1 x 62.449 = 6.245 for TiO2,
        // each then multiplied by its ATZ.
        double total = 0;
        for (std::size_t i = 0; i < table.size(); ++i)
            total += c.phases[i].scale * cell_volume(c.phases[i].structure.cell) * table[i].atz;
        for (std::size_t i = 0; i < table.size(); ++i) {
            SCOPED_TRACE(c.phases[i].structure.name);
            const double v = cell_volume(c.phases[i].structure.cell);
            // Wide enough for a volume printed with three decimals, whose rounding alone gives up
            // to 0.0005.
            EXPECT_NEAR(table[i].volume, v, 1.5e-3);
            EXPECT_EQ(table[i].volume_sigma, 0.0);
            EXPECT_GT(table[i].atz, 10.0);
            // The expected fraction uses the ATZ read from the summary itself, so this checks that
            // the listed figures agree with each other and with the scales; ATZ on its own is held
            // only to the lower limit above.
            EXPECT_NEAR(table[i].fraction, 100.0 * c.phases[i].scale * v * table[i].atz / total,
                        0.01);
            EXPECT_EQ(table[i].fraction_sigma, 0.0);
        }
    }
}

} // namespace calculated_pattern
