// kstr run as a process on the shipped examples and measured data (X-ray and neutron PbSO4,
// neutron LaMnO3, laboratory and time-of-flight LaB6, NAC with CaF2) from the starts a user's
// own model gives: a scale at 0, peak ps_widths below 0, a Pearson VII exponent that leaves its
// range, an absorption beyond its formula, profile matching under a background set too
// high. Each run ends in the fit the good start reaches, or stops with status 1 naming what
// stopped it and leaves the control file as it was; nothing it writes holds a NaN.
#include <gtest/gtest.h>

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

const fs::path Ps_Data = fs::path(LATKERN_TEST_DATA);
const fs::path Ps_Examples = Ps_Data / ".." / ".." / "examples";

struct Ps_Source {
    const char *code;
    std::vector<fs::path> files; // the control file first
};

const Ps_Source Ps_Pbso4x{
    "pbso4x", {Ps_Examples / "pbso4x" / "pbso4x.pcr", Ps_Examples / "pbso4x" / "PBSO4.XRA"}};
const Ps_Source Ps_Pbso4n{
    "pbso4n", {Ps_Examples / "pbso4n" / "pbso4n.pcr", Ps_Examples / "pbso4n" / "PBSO4.CWN"}};
const Ps_Source Ps_Pbso4nx{"pbso4nx",
                           {Ps_Examples / "pbso4nx" / "pbso4nx.pcr",
                            Ps_Examples / "pbso4nx" / "PBSO4.CWN",
                            Ps_Examples / "pbso4nx" / "PBSO4.XRA"}};
const Ps_Source Ps_Lamno3n{
    "lamno3n",
    {Ps_Examples / "lamno3n" / "lamno3n.pcr", Ps_Examples / "lamno3n" / "LaMnO3_50k.gsas"}};
const Ps_Source Ps_Lamno3n_Two{"lamno3n_two_phases",
                               {Ps_Examples / "lamno3n" / "lamno3n_two_phases.pcr",
                                Ps_Examples / "lamno3n" / "LaMnO3_50k.gsas"}};
const Ps_Source Ps_Lab6tof{
    "lab6tof",
    {Ps_Examples / "lab6tof" / "lab6tof.pcr", Ps_Examples / "lab6tof" / "PG3_17541.xye"}};
const Ps_Source Ps_Lab6x{"lab6_lab",
                         {Ps_Data / "kstr_edges" / "lab6_lab.pcr",
                          Ps_Data / "diffraction_patterns" / "NIST660CBI.gsas"}};
const Ps_Source Ps_Nac{
    "nac_tof", {Ps_Data / "engine" / "nac_tof.pcr", Ps_Data / "data_files" / "PG3_22048.xye"}};

using Ps_Edits = std::vector<std::pair<std::string, std::string>>;

std::string ps_text_of(const fs::path &file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Ps_Run {
    lkrn_test::Process_Result r;
    std::string pcr_before, pcr_after, out;
    float rwp = -1.0f, chi2 = -1.0f;
};

// The run of src with its control file edited, or replaced by text when one is given.
Ps_Run ps_run(const lkrn_test::Scratch_Dir &dir, const Ps_Source &src, const Ps_Edits &edits,
              const std::string *text_given = nullptr) {
    for (const fs::path &f : src.files)
        fs::copy_file(f, dir.path() / f.filename());
    const fs::path pcr = dir.path() / src.files.front().filename();
    std::string text = text_given ? *text_given : ps_text_of(pcr);
    for (const auto &[from, to] : edits) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
    }
    std::ofstream(pcr) << text;
    Ps_Run run;
    run.pcr_before = text;
    run.r = lkrn_test::run_process(KSTR_PATH, {src.code}, dir.path());
    run.pcr_after = ps_text_of(pcr);
    const fs::path out = dir.path() / (std::string(src.code) + ".out");
    run.out = ps_text_of(out);
    if (run.r.status == 0) {
        run.rwp = lkrn_test::final_rwp(out);
        // The Chi2 of the last cycle's agreement line.
        const std::string head = " => R-Factors:";
        for (const std::string &line : lkrn_test::lines_of(out))
            if (line.compare(0, head.size(), head) == 0)
                if (const std::size_t at = line.find("Chi2:"); at != std::string::npos)
                    run.chi2 = std::stof(line.substr(at + 5));
    }
    return run;
}

void ps_no_non_number(const Ps_Run &run) {
    for (const std::string *t : {&run.r.out, &run.out, &run.pcr_after})
        for (const char *bad : {"NaN", "nan", "Infinity"})
            EXPECT_EQ(t->find(bad), std::string::npos) << bad;
}

// A start the fit comes back from: status 0, convergence said, the Chi2 of the good start.
struct Ps_Sound_Start {
    const char *name;
    const Ps_Source *src;
    Ps_Edits edits;
    float chi2;
};

void ps_fits(const Ps_Sound_Start &c) {
    SCOPED_TRACE(c.name);
    lkrn_test::Scratch_Dir dir;
    const Ps_Run run = ps_run(dir, *c.src, c.edits);
    ASSERT_EQ(run.r.status, 0) << run.r.out;
    EXPECT_NE(run.r.out.find("Convergence reached at this CYCLE"), std::string::npos);
    EXPECT_NEAR(run.chi2, c.chi2, 0.02f * c.chi2);
    ps_no_non_number(run);
}

// A run that stops: status 1, the named line on the console and in the listing, the control
// file as it was.
void ps_named_stop(const Ps_Run &run, const std::string &named) {
    EXPECT_EQ(run.r.status, 1) << run.r.out;
    EXPECT_NE(run.r.out.find(named), std::string::npos) << run.r.out;
    EXPECT_NE(run.out.find(named), std::string::npos);
    EXPECT_EQ(run.r.out.find("Convergence reached"), std::string::npos);
    EXPECT_EQ(run.pcr_after, run.pcr_before);
    ps_no_non_number(run);
}

// Starts that stop before the cycles: each a named stop, on no singular matrix, and with the
// further line also_said where one is given.
struct Ps_Stop_Start {
    const char *name;
    const Ps_Source *src;
    Ps_Edits edits;
    const char *named;
};

void ps_stops(const std::vector<Ps_Stop_Start> &cases, const char *also_said = nullptr) {
    for (const Ps_Stop_Start &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        const Ps_Run run = ps_run(dir, *c.src, c.edits);
        ps_named_stop(run, c.named);
        EXPECT_EQ(run.r.out.find("Singular"), std::string::npos);
        if (also_said) {
            EXPECT_NE(run.r.out.find(also_said), std::string::npos);
        }
    }
}

// The lines of the examples that the starts below change.
const std::string Ps_Pbso4x_Widths =
    "   0.001109  -0.001109   0.002773   0.000000   0.000000   0.000055   0.000000    0";
const std::string Ps_Pbso4n_Widths =
    "   0.196316  -0.421658   0.361319   0.000000   0.000000   0.000000   0.000000    0";
const std::string Ps_Lamno3n_Widths =
    "   0.132912  -0.165348   0.100253   0.000000   0.000000   0.000000   0.000000    0";
const std::string Ps_Pbso4_Scale =
    "     1.0000     0.00000   0.00000   0.00000   0.00000   0.00000       0";
const std::string Ps_Pbso4_Phase = "   5   0   0   0   0   0   0       1213.0400   0   0";
const std::string Ps_Pbso4_Matching = "   5   0   0   2   0   0   0       1213.0400   0   0";

// Str 1 with Strain-Model 3 (the S_hkl of mmm) on a PbSO4 example, the coefficients and
// their codes given by values, and the count of refined parameters by count.
const Ps_Edits Ps_Mmm_Strain = {
    {"   5   0   0   0   0   0   0       1213.0400",
     "   5   0   0   0   0   1   0       1213.0400"},
    {"     1.0000     0.00000   0.00000   0.00000   0.00000   0.00000       0\n   241.00000",
     "     1.0000     0.00000   0.00000   0.00000   0.00000   0.00000       3\n   241.00000"}};

Ps_Edits ps_strain(Ps_Edits e, const std::string &values,
                   const std::pair<std::string, std::string> &count) {
    e.push_back({"!  2Th1/TOF1", "!      S_400        S_040        S_004        S_220        "
                                 "S_202        S_022\n" +
                                     values +
                                     "\n!  Lorentzian strain coeff.+ code\n"
                                     "       0.00000       0.00000\n!  2Th1/TOF1"});
    e.push_back(count);
    return e;
}

std::string ps_widths(const char *u, const char *v, const char *w) {
    return std::string("   ") + u + "  " + v + "   " + w +
           "   0.000000   0.000000   0.000055   0.000000    0";
}

} // namespace

// A refined scale factor of 0 leaves every parameter of its phase without a derivative,
// its own too: the run stops before the cycles naming the scale, where it stopped on a
// singular matrix named after whichever parameter of the phase came first (X_La of LaMnO3's
// nuclear phase). Profile matching holds the scale and, at 0, would extract nothing.
TEST(Phase_Start_Run, ScaleFactorAtZeroStopsNamingIt) {
    const std::vector<Ps_Stop_Start> cases = {
        {"X-ray PbSO4",
         &Ps_Pbso4x,
         {{Ps_Pbso4_Scale,
           "     0.0000     0.00000   0.00000   0.00000   0.00000   0.00000       0"}},
         "Phase  1, pattern  1: the refined scale factor Scale_ph1_pat1 starts from 0"},
        {"X-ray PbSO4, profile matching",
         &Ps_Pbso4x,
         {{Ps_Pbso4_Scale,
           "     0.0000     0.00000   0.00000   0.00000   0.00000   0.00000       0"},
          {Ps_Pbso4_Phase, Ps_Pbso4_Matching}},
         "Phase  1, pattern  1: the scale factor Scale_ph1_pat1 starts from 0"},
        {"neutron PbSO4",
         &Ps_Pbso4n,
         {{Ps_Pbso4_Scale,
           "     0.0000     0.00000   0.00000   0.00000   0.00000   0.00000       0"}},
         "the refined scale factor Scale_ph1_pat1 starts from 0"},
        {"TOF LaB6",
         &Ps_Lab6tof,
         {{"   100.00000  0.0000", "     0.00000  0.0000"}},
         "the refined scale factor Scale_ph1_pat1 starts from 0"},
        {"TOF NAC, the CaF2 phase",
         &Ps_Nac,
         {{"  5.2257       0.0000", "  0.0000       0.0000"}},
         "Phase  2, pattern  1: the refined scale factor Scale_ph2_pat1 starts from 0"},
    };
    ps_stops(cases);
    // Scales far apart, or one of them small, are starts the fit comes back from.
    for (const Ps_Sound_Start &c : std::vector<Ps_Sound_Start>{
             {"NAC a hundredth of its scale",
              &Ps_Nac,
              {{"  3.3377       0.0000", "  0.0334       0.0000"}},
              9.49f},
             {"CaF2 a hundred times its scale",
              &Ps_Nac,
              {{"  5.2257       0.0000", "522.5700       0.0000"}},
              9.49f},
         })
        ps_fits(c);
}

// Widths below 0 at the start hold the peaks at no width: the first shifts, solved without
// them, send the scale negative or leave the matrix singular, and the stop named Zero,
// Biso_Pb, X_O3 or an asymmetry term. The stop now also names the phase, the cycle, how many
// reflections and where, and the width terms with their values (fixed ones by their labels),
// the strain coefficients that widen the Gaussian part and the size coefficients that widen
// the Lorentzian part among them.
// Starts whose ps_widths are below 0 on a band only still reach the fit.
TEST(Phase_Start_Run, WidthsBelowZeroAreNamedWhenTheRunFails) {
    struct Case {
        const char *name;
        const Ps_Source *src;
        Ps_Edits edits;
        std::vector<std::string> named;
    };
    const std::vector<Case> cases = {
        {"X-ray PbSO4, W refined below 0",
         &Ps_Pbso4x,
         {{Ps_Pbso4x_Widths, ps_widths("0.001109", "-0.001109", "-0.001000")}},
         {"Phase 1: at cycle 1 the Gaussian FWHM^2 came out below 0 at 468 reflections (2theta "
          "16.466 to 112.35)",
          "U (fixed) = 0.11090E-02, V (fixed) = -0.11090E-02, W-Cagl_ph1_pat1 = -0.10000E-02, "
          "GauSiz (fixed) = 0.55000E-04"}},
        {"X-ray PbSO4, V fixed below 0",
         &Ps_Pbso4x,
         {{Ps_Pbso4x_Widths, ps_widths("0.001109", "-0.010000", "0.002773")}},
         {"the Gaussian FWHM^2 came out below 0 at 747 reflections", "V (fixed) = -0.10000E-01"}},
        {"neutron PbSO4, W at 0",
         &Ps_Pbso4n,
         {{Ps_Pbso4n_Widths, "   0.196316  -0.421658   0.000000   0.000000   0.000000   0.000000   "
                             "0.000000    0"}},
         {"Phase 1: at cycle 1 the Gaussian FWHM^2 came out below 0 at 167 reflections",
          "U-Cagl_ph1_pat1 = 0.19632, V-Cagl_ph1_pat1 = -0.42166, W-Cagl_ph1_pat1 = 0.0000"}},
        {"neutron LaMnO3, W below 0",
         &Ps_Lamno3n,
         {{Ps_Lamno3n_Widths,
           "   0.132912  -0.165348  -0.050000   0.000000   0.000000   0.000000   "
           "0.000000    0"}},
         {"Phase 1: at cycle 1 the Gaussian FWHM^2 came out below 0 at 221 reflections",
          "W-Cagl_ph1_pat1 = -0.50000E-01"}},
        {"TOF LaB6, Sig-2 below 0",
         &Ps_Lab6tof,
         {{"    513.682     10.000", "   -500.000     10.000"}},
         {"Phase 1: at cycle 1 the Gaussian FWHM^2 came out below 0 at", "(TOF ",
          "Sig-2_ph1_pat1 = -500.00, Sig-1 (fixed) = 10.000"}},
        // S_hkl strain below 0 with widths that are sound: the strain terms are named.
        {"neutron PbSO4, the six mmm S_hkl refined from -100",
         &Ps_Pbso4n,
         ps_strain(Ps_Mmm_Strain,
                   "  -100.000000  -100.000000  -100.000000  -100.000000  "
                   "-100.000000  -100.000000\n"
                   "       321.00       331.00       341.00       351.00       "
                   "361.00       371.00",
                   {"      31    !Number", "      37    !Number"}),
         {"Phase 1: at cycle 1 the Gaussian FWHM^2 came out below 0 at 203 reflections",
          "W-Cagl_ph1_pat1 = 0.36132, Strain1_ph1_pat1 = -100.00, Strain2_ph1_pat1 = -100.00, "
          "Strain3_ph1_pat1 = -100.00, Strain4_ph1_pat1 = -100.00, Strain5_ph1_pat1 = -100.00, "
          "Strain6_ph1_pat1 = -100.00"}},
        {"X-ray PbSO4, the mmm S_hkl fixed at -1",
         &Ps_Pbso4x,
         ps_strain(Ps_Mmm_Strain,
                   "    -1.000000    -1.000000    -1.000000    -1.000000    "
                   "-1.000000    -1.000000\n"
                   "         0.00         0.00         0.00         0.00         "
                   "0.00         0.00",
                   {"      31    !Number", "      31    !Number"}),
         {"the Gaussian FWHM^2 came out below 0 at",
          "GauSiz (fixed) = 0.55000E-04, Strain1_ph1_pat1 (fixed) = -1.0000, "
          "Strain2_ph1_pat1 (fixed) = -1.0000"}},
        {"TOF LaB6, m-3m S_400 refined and S_220 fixed at -1000",
         &Ps_Lab6tof,
         {{"   2   0   0   0   0   0   0       203.7650",
           "   2   0   0   0   0   1   0       203.7650"},
          {"   0.0000   0.0000   0.0000   0.0000       0\n    71.00000",
           "   0.0000   0.0000   0.0000   0.0000      14\n    71.00000"},
          {"      10    !Number", "      11    !Number"},
          {"Shape: Shp1 CShp1 & Shp2 CShp2\n",
           "Shape: Shp1 CShp1 & Shp2 CShp2\n!      S_400        S_220\n"
           " -1000.000000 -1000.000000\n       111.00         0.00\n"
           "!  Lorentzian strain coeff.+ code\n       0.00000       0.00000\n"}},
         {"the Gaussian FWHM^2 came out below 0 at", "(TOF ",
          "Sig-2_ph1_pat1 = 513.68, Sig-1 (fixed) = 10.000, Strain1_ph1_pat1 = -1000.0, "
          "Strain2_ph1_pat1 (fixed) = -1000.0"}},
        // Size harmonics below 0 take the Lorentzian width there as well.
        {"neutron PbSO4, W at 0 and the mmm size harmonic Y20 fixed at -5",
         &Ps_Pbso4n,
         {{Ps_Pbso4n_Widths, "   0.196316  -0.421658   0.000000   0.000000   0.000000   0.000000   "
                             "0.000000   18"},
          {"!  2Th1/TOF1", "0 -5 0 0 0 0\n 0 0 0 0 0 0\n!  2Th1/TOF1"}},
         {"the Lorentzian FWHM came out below 0 at",
          "Y-cos_ph1_pat1 = 0.0000, Size2_ph1_pat1 (fixed) = -5.0000"}},
        // The first harmonic Y00 sits in slot 51, which the profile line's LorSiz holds only
        // for the models without a size block: it is named as the block's other terms, not
        // by a LorSiz that reads 0 in the control file.
        {"neutron PbSO4, W at 0 and the mmm size harmonic Y00 fixed at -5",
         &Ps_Pbso4n,
         {{Ps_Pbso4n_Widths, "   0.196316  -0.421658   0.000000   0.000000   0.000000   0.000000   "
                             "0.000000   18"},
          {"!  2Th1/TOF1", "-5 0 0 0 0 0\n 0 0 0 0 0 0\n!  2Th1/TOF1"}},
         {"the Lorentzian FWHM came out below 0 at",
          "Y-cos_ph1_pat1 = 0.0000, L-Size_ph1_pat1 (fixed) = -5.0000"}},
        {"neutron PbSO4, W at 0 and the isotropic size LorSiz fixed at -5",
         &Ps_Pbso4n,
         {{Ps_Pbso4n_Widths, "   0.196316  -0.421658   0.000000   0.000000   0.000000   0.000000  "
                             "-5.000000  -10"}},
         {"the Lorentzian FWHM came out below 0 at",
          "Y-cos_ph1_pat1 = 0.0000, LorSiz (fixed) = -5.0000"}},
        {"TOF LaB6, Sig-2 below 0 and the cubic size harmonic K00 fixed at -1000",
         &Ps_Lab6tof,
         {{"    513.682     10.000", "   -500.000     10.000"},
          {"      0.000      0.000   0\n", "      0.000      0.000  17\n"},
          {"!  2Th1/TOF1", "-1000.0 0 0 0 0\n 0 0 0 0 0\n!  2Th1/TOF1"}},
         {"the Lorentzian FWHM came out below 0 at 114 reflections (TOF ",
          "Gam-1_ph1_pat1 = 10.749, Z0_ph1_pat1 (fixed) = -1000.0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        const Ps_Run run = ps_run(dir, *c.src, c.edits);
        for (const std::string &n : c.named)
            ps_named_stop(run, n);
    }
    for (const Ps_Sound_Start &c : std::vector<Ps_Sound_Start>{
             {"neutron PbSO4, W on a band below 0",
              &Ps_Pbso4n,
              {{Ps_Pbso4n_Widths, "   0.196316  -0.421658   0.200000   0.000000   0.000000   "
                                  "0.000000   0.000000    0"}},
              5.03f},
             {"neutron PbSO4, U below 0",
              &Ps_Pbso4n,
              {{Ps_Pbso4n_Widths, "  -0.050000  -0.421658   0.361319   0.000000   0.000000   "
                                  "0.000000   0.000000    0"}},
              5.03f},
         })
        ps_fits(c);
}

// The Pearson VII exponent must stay at 0.6 or more. A start below stops before the cycles,
// and a shift that takes it there diverged: both name the exponent's refined term with its
// value (and, after a shift, where it came from), where the stop said only "M-value
// unacceptable". Starts the fit comes back from still reach it.
TEST(Phase_Start_Run, PearsonExponentBelowItsLimitIsNamed) {
    // Profile 6 from the TCH examples: X, Y and the axial terms have no part in it; the
    // exponent Shape1 refined in their place.
    const Ps_Edits x_ray = {
        {"   0   7  -5   1   0", "   0   6  -5   1   0"},
        {"   0   7    0      0      0", "   0   6    0      0      0"},
        {"     0.00     0.00     0.00     0.00     0.00     0.00   311.00   311.00",
         "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00"},
        {"      0.000      0.000    251.000    261.000    271.000",
         "      0.000      0.000    251.000      0.000      0.000"},
        {"  281.00000  291.00000  301.00000", "  261.00000  271.00000  281.00000"},
        {"   241.00000     0.000", "   241.00000   291.000"},
        {"      31    !Number", "      29    !Number"}};
    const Ps_Edits neutron = {
        {"   1   7  -5   1   0", "   1   6  -5   1   0"},
        {"   0   7    1      0      0", "   0   6    1      0      0"},
        {"    251.000    261.000    271.000      0.000    281.000",
         "    251.000    261.000    271.000      0.000      0.000"},
        {"  291.00000  301.00000  311.00000", "  281.00000  291.00000  301.00000"},
        {"   241.00000     0.000", "   241.00000   311.000"}};
    auto with_m = [](Ps_Edits e, const char *m) {
        e.push_back({"     1.0000     0.00000   0.00000",
                     std::string("     1.0000     ") + m + "   0.00000"});
        return e;
    };
    struct Case {
        const char *name;
        const Ps_Source *src;
        Ps_Edits edits;
        const char *named;
        bool diverged;
    };
    const std::vector<Case> cases = {
        {"X-ray, m from 1.5", &Ps_Pbso4x, with_m(x_ray, "1.50000"),
         "the Pearson VII exponent came out -0.21396E-02, below 0.6, from MPears_ph1_pat1 = "
         "-0.21396E-02 (from 1.4993)",
         true},
        {"X-ray, m from 0.3", &Ps_Pbso4x, with_m(x_ray, "0.30000"),
         "the Pearson VII exponent came out 0.30000, below 0.6, from MPears_ph1_pat1 = 0.30000",
         false},
        {"neutron, m from 50", &Ps_Pbso4n, with_m(neutron, "50.0000"),
         "the Pearson VII exponent came out -773.47, below 0.6, from MPears_ph1_pat1 = -773.47 "
         "(from 50.000)",
         true},
        {"neutron, m from 0.3", &Ps_Pbso4n, with_m(neutron, "0.30000"),
         "the Pearson VII exponent came out 0.30000", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        const Ps_Run run = ps_run(dir, *c.src, c.edits);
        ps_named_stop(run, c.named);
        EXPECT_EQ(run.r.out.find(" => The refinement diverged at cycle") != std::string::npos,
                  c.diverged);
    }
    for (const char *m : {"1.50000", "3.00000"})
        ps_fits({m, &Ps_Pbso4n, with_m(neutron, m), 5.33f});
}

namespace {

// The pcr text with the S_L and D_L of the line under the header set to v (the six terms
// before them 0, as in these files).
std::string ps_with_axial(const std::string &text, const std::string &v) {
    const std::string head = "Asy4      S_L      D_L\n", zeros = "  0.00000  0.00000  0.00000  "
                                                                 "0.00000  0.00000  0.00000";
    const std::size_t at = text.find(head);
    EXPECT_NE(at, std::string::npos);
    if (at == std::string::npos)
        return text;
    const std::size_t from = at + head.size(), to = text.find('\n', from);
    EXPECT_EQ(text.compare(from, zeros.size(), zeros), 0);
    return text.substr(0, from) + zeros + "  " + v + "  " + v + text.substr(to);
}

// The last global Chi2 the run told on its console.
float ps_global_chi2(const std::string &console) {
    const std::string key = "Global user-weigthed Chi2 (Bragg contrib.):";
    const std::size_t at = console.rfind(key);
    return at == std::string::npos ? -1.0f : std::stof(console.substr(at + key.size()));
}

// Every value of S_L and D_L the listing gives (one a line, after its title) and the two of
// the file written back: none below 0.
void ps_axial_at_or_above_zero(const Ps_Run &run) {
    std::vector<std::string> lines;
    std::istringstream in(run.out);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    int seen = 0;
    for (std::size_t i = 0; i + 2 < lines.size(); ++i)
        // The cycles' title alone on its line (the set-up gives the start after it).
        if (lines[i].find_last_not_of(' ') != std::string::npos &&
            lines[i].compare(0, lines[i].find_last_not_of(' ') + 1,
                             " => Further shape parameters (S_L and D_L):") == 0)
            for (std::size_t j = i + 1; j <= i + 2; ++j) {
                ++seen;
                // The value; its shift and sigma, as the solution gave them at a start
                // below 0, may pass their fields.
                EXPECT_EQ(lines[j].substr(5, 10).find('*'), std::string::npos) << lines[j];
                EXPECT_GE(std::stof(lines[j].substr(5, 10)), 0.0f) << lines[j];
            }
    EXPECT_GT(seen, 0);
    const std::string head = "Asy4      S_L      D_L\n";
    const std::size_t at = run.pcr_after.find(head);
    ASSERT_NE(at, std::string::npos);
    std::istringstream line(run.pcr_after.substr(at + head.size()));
    float v[8] = {};
    for (float &x : v)
        line >> x;
    EXPECT_GE(v[6], 0.0f);
    EXPECT_GE(v[7], 0.0f);
}

} // namespace

// S_L and D_L, a source's and a detector's width over their distance, are held at 0.0001 when a
// shift takes them below 0, as X and Y are. From ten times the fitted value or its opposite the
// first shift sent them below 0, where the axial-divergence shape turns over: its slopes then
// threw them to -1.2E5 (asterisks in the listing) or about, and the run ended on a singular
// matrix named after Y or a guard. Each start now reaches the Chi2 of the good start's own run,
// with no S_L or D_L below 0 in any cycle or in the file written back.
TEST(Phase_Start_Run, AxialDivergenceTermsAreHeldAtZeroOrAbove) {
    struct Source {
        const char *name;
        const Ps_Source *src;
        Ps_Edits good;                    // the good start from the file as it is
        bool refine_first;                // the good start is the file the run of good writes back
        std::vector<const char *> starts; // S_L = D_L: ten times the good start's, the opposite
    };
    const std::vector<Source> sources = {
        {"X-ray PbSO4",
         &Ps_Pbso4x,
         {{"\n 20  0.10  1.00", "\n 40  0.10  1.00"}},
         true,
         {"0.27330", "-0.02733"}},
        // Laboratory LaB6: the asymmetry at every angle, S_L and D_L refined from 0.02.
        {"laboratory LaB6",
         &Ps_Lab6x,
         {{"  0.0000  0.0000    0.00", "  0.0000  0.0000  180.00"},
          {"  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
           "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00",
           "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.02000  0.02000\n"
           "     0.00     0.00     0.00     0.00     0.00     0.00   121.00   121.00"},
          {"      11    !Number", "      12    !Number"}},
         false,
         {"0.20000", "-0.02000"}},
    };
    for (const Source &s : sources) {
        SCOPED_TRACE(s.name);
        std::string start;
        float chi2 = 0.0f;
        {
            lkrn_test::Scratch_Dir good_dir;
            Ps_Run good = ps_run(good_dir, *s.src, s.good);
            ASSERT_EQ(good.r.status, 0) << good.r.out;
            start = good.pcr_before;
            if (s.refine_first) {
                start = good.pcr_after;
                good.r = lkrn_test::run_process(KSTR_PATH, {s.src->code}, good_dir.path());
                ASSERT_EQ(good.r.status, 0) << good.r.out;
            }
            chi2 = ps_global_chi2(good.r.out);
        }
        for (const std::string v : s.starts) {
            SCOPED_TRACE(v);
            lkrn_test::Scratch_Dir dir;
            const std::string text = ps_with_axial(start, v);
            const Ps_Run run = ps_run(dir, *s.src, {}, &text);
            ASSERT_EQ(run.r.status, 0) << run.r.out;
            EXPECT_NE(run.r.out.find(" WARNING, parameter S_L < 0, fixed to 0.0001: Multiplier "
                                     "divided by 2"),
                      std::string::npos);
            EXPECT_NEAR(ps_global_chi2(run.r.out), chi2, 0.002f * chi2);
            ps_axial_at_or_above_zero(run);
            ps_no_non_number(run);
        }
    }
}

// Shifts that carry every peak of a pattern out of its range stop the ordering ("NO
// REFLECTIONS FOUND"); the divergence named the parameter that moved most against its sigma,
// which there was a background term, a width or a microabsorption term that followed, where the
// zero had gone to -596 or -1.8E4 degrees. It now names, of the terms that place the peaks, the
// one that moved them farthest.
TEST(Phase_Start_Run, NoReflectionLeftNamesWhatCarriedThePeaksOut) {
    // Surface roughness Cp and Tau refined from 0.5 (X-ray PbSO4), and the X-ray zero of the
    // joint run 0.6 degrees off.
    const Ps_Edits roughness = {
        {" 0.0 1.540500    0.00   0\n",
         " 0.0 1.540500    0.00   1\n!\n! Microabsorption coefficients for Pattern#  1\n"
         "!   P0    Cod_P0    Cp   Cod_Cp     Tau  Cod_Tau\n"
         "  0.0000    0.00  0.5000  321.00  0.5000  331.00\n"},
        {"      31    !Number", "      33    !Number"}};
    struct Case {
        const char *name;
        const Ps_Source *src;
        Ps_Edits edits;
        bool refine_first; // from the model the example refines to
        const char *named;
    };
    const std::vector<Case> cases = {
        {"X-ray PbSO4, roughness from 0.5", &Ps_Pbso4x, roughness, false,
         " => The refinement diverged at cycle 3: Zero_pat1 moved from"},
        {"X-ray PbSO4 refined, roughness from 0.5", &Ps_Pbso4x, roughness, true,
         " => The refinement diverged at cycle 3: Zero_pat1 moved from"},
        {"X-ray and neutron PbSO4, the X-ray zero at -0.6",
         &Ps_Pbso4nx,
         {{"  0.00000   81.0", " -0.60000   81.0"}},
         false,
         ": Zero_pat2 moved from"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string start;
        if (c.refine_first) {
            lkrn_test::Scratch_Dir dir;
            const Ps_Run good = ps_run(dir, *c.src, {});
            ASSERT_EQ(good.r.status, 0) << good.r.out;
            start = good.pcr_after;
        }
        lkrn_test::Scratch_Dir dir;
        const Ps_Run run = ps_run(dir, *c.src, c.edits, c.refine_first ? &start : nullptr);
        EXPECT_NE(run.r.out.find(" NO REFLECTIONS FOUND -> Check your input data"),
                  std::string::npos);
        ps_named_stop(run, c.named);
    }
}

// Hewat's cylinder absorption exp((-1.7133 + 0.0368 s^2 + (0.0927 + 0.375 s^2) muR) muR) is
// an attenuation only while it stays at 1 or below: past muR = (1.7133 - 0.0368 s^2) /
// (0.0927 + 0.375 s^2) at the pattern's last angle it amplifies the high angles. There the
// run diverged through the zero shift or wrote back B near 9 A^2 for X-ray PbSO4 (1.9 at
// muR 0); it now stops before the cycles naming muR, its factor and its limit, the
// figures worked by hand from the formula (s = sin 80 deg, sin 77.95 deg, sin 62.5 deg).
TEST(Phase_Start_Run, CylinderAbsorptionBeyondItsFormulaStops) {
    const std::vector<Ps_Stop_Start> cases = {
        {"X-ray PbSO4, muR 4",
         &Ps_Pbso4x,
         {{"  0.4286  0.0000  180.00", "  0.4286  4.0000  180.00"}},
         "Pattern  1: muR = 4.00000 is beyond the range of the cylinder absorption formula "
         "(Hewat): its absorption factor comes out 1.80731, above 1, at 2theta 160.000; up to "
         "that angle it holds for muR up to 3.67581"},
        {"neutron PbSO4, muR 4",
         &Ps_Pbso4n,
         {{"  0.0000  0.0000  180.00", "  0.0000  4.0000  180.00"}},
         "comes out 1.66410, above 1, at 2theta 155.900; up to that angle it holds for muR up "
         "to 3.71791"},
        {"laboratory LaB6, muR 8",
         &Ps_Lab6x,
         {{"  0.0000  0.0000    0.00", "  0.0000  8.0000    0.00"}},
         "above 1, at 2theta 125.000; up to that angle it holds for muR up to "
         "4.34395"},
    };
    ps_stops(cases, " The refinement stops; the control file is not rewritten");
    // Inside the range the fit is the one of the good start, B taking up the absorption.
    for (const Ps_Sound_Start &c : std::vector<Ps_Sound_Start>{
             {"X-ray PbSO4, muR 3.5",
              &Ps_Pbso4x,
              {{"  0.4286  0.0000  180.00", "  0.4286  3.5000  180.00"}},
              3.04f},
             {"neutron PbSO4, muR 2",
              &Ps_Pbso4n,
              {{"  0.0000  0.0000  180.00", "  0.0000  2.0000  180.00"}},
              5.03f},
         })
        ps_fits(c);
}

// The time-of-flight Hewat absorption exp(-(c0 + c1 u) u), u = ABSCOR1 lambda, is an
// attenuation only up to u = c0/(-c1): for the 90 deg banks (a^2 = sin^2 45 = 1/2) c0 =
// 1.69293, -c1 = 0.2802, u = 6.04186, and with lambda = d 2 sin 45 at the phase's longest d
// ABSCOR1 holds up to 1.02946 for LaB6 (d 100 = 4.15), 1.02091 for NAC (d 211 = 10.250439 /
// sqrt 6) and 1.35425 for CaF2 (d 111 = 5.464077 / sqrt 3). Past it (3 on LaB6) the factor
// reached 6E24, the listing printed Infinity for the scale's sigma and the NEW file an
// infinite Chi2; the run now stops before the cycles naming ABSCOR1, its factor (by its
// exponent past the largest float) and its limit. A refined ABSCOR1 that the shifts take past
// it, or a cell that moves the longest d past a fixed one, is a divergence named after it.
TEST(Phase_Start_Run, TofCylinderAbsorptionBeyondItsFormulaStops) {
    const std::string iabscor_0 = "   50000.000    8.00     0\n";
    const std::string iabscor_2 = "   50000.000    8.00     2\n";
    const std::string lab6_shape = "   0.00000    0.00   0.00000    0.00            Shape";
    auto lab6 = [&](const char *abscor1, const char *code) -> Ps_Edits {
        return {{iabscor_0, iabscor_2},
                {lab6_shape, std::string("   ") + abscor1 + "  " + code +
                                 "   0.00000    0.00            Shape"}};
    };
    // The second phase's line is the one the plot range follows.
    auto nac = [&](const char *abscor1, bool caf2) -> Ps_Edits {
        const std::string tail =
            caf2 ? "   0.00000    0.00            ABS: ABSCOR1  ABSCOR2\n!  2Th1"
                 : "   0.00000    0.00            ABS: ABSCOR1  ABSCOR2\n!----";
        return {{iabscor_0, iabscor_2},
                {"   0.00000    0.00" + tail, std::string("   ") + abscor1 + "    0.00" + tail}};
    };
    const std::vector<Ps_Stop_Start> cases = {
        {"LaB6, ABSCOR1 1.03", &Ps_Lab6tof, lab6("1.03000", "  0.00"),
         "Pattern  1, phase  1: ABSCOR1 = 1.03000 is beyond the range of the cylinder absorption "
         "formula (Hewat): its absorption factor comes out 1.00542, above 1, at the longest "
         "wavelength 5.86899 (d = 4.15000); up to that wavelength it holds for ABSCOR1 up to "
         "1.02946"},
        {"LaB6, ABSCOR1 3", &Ps_Lab6tof, lab6("3.00000", "  0.00"),
         "ABSCOR1 = 3.00000 is beyond the range of the cylinder absorption formula (Hewat): its "
         "absorption factor comes out 0.601343E+25, above 1"},
        {"LaB6, ABSCOR1 9", &Ps_Lab6tof, lab6("9.00000", "  0.00"),
         "its absorption factor comes out exp(692.349), above 1"},
        {"NAC, ABSCOR1 1.1", &Ps_Nac, nac("1.10000", false),
         "Pattern  1, phase  1: ABSCOR1 = 1.10000 is beyond the range of the cylinder absorption "
         "formula (Hewat): its absorption factor comes out 2.34841, above 1, at the longest "
         "wavelength 5.91809 (d = 4.18472); up to that wavelength it holds for ABSCOR1 up to "
         "1.02091"},
        {"NAC, CaF2's ABSCOR1 1.4", &Ps_Nac, nac("1.40000", true),
         "Pattern  1, phase  2: ABSCOR1 = 1.40000 is beyond the range of the cylinder absorption "
         "formula (Hewat): its absorption factor comes out 1.42931, above 1, at the longest "
         "wavelength 4.46140 (d = 3.15469); up to that wavelength it holds for ABSCOR1 up to "
         "1.35425"},
    };
    ps_stops(cases, " The refinement stops; the control file is not rewritten");
    // Inside the range the run goes on; a refined ABSCOR1 comes back to the data's own.
    Ps_Edits refined = lab6("1.00000", "111.00");
    refined.push_back(
        {"      10    !Number of refined parameters", "      11    !Number of refined parameters"});
    Ps_Edits refined_long = refined; // it converges at cycle 21
    refined_long.push_back({"\n 20  0.10  1.00", "\n 40  0.10  1.00"});
    for (const Ps_Sound_Start &c : std::vector<Ps_Sound_Start>{
             {"LaB6, ABSCOR1 1.02", &Ps_Lab6tof, lab6("1.02000", "  0.00"), 145.0f},
             {"LaB6, ABSCOR1 refined from 1", &Ps_Lab6tof, refined_long, 6.62f},
             {"NAC, CaF2's ABSCOR1 1.35", &Ps_Nac, nac("1.35000", true), 12.6f},
         })
        ps_fits(c);
    // The shifts take it past the range.
    struct Walk {
        const char *name;
        Ps_Edits edits;
        const char *diverged;
    };
    Ps_Edits pushed = lab6("0.50000", "111.00");
    pushed.push_back(refined.back());
    pushed.push_back({"   100.00000  0.0000   0.0000", "   100.00000  0.0000   2.0000"});
    for (const Walk &c : std::vector<Walk>{
             {"refined ABSCOR1 under a B overall of 2", pushed,
              "The refinement diverged at cycle 2: TOF_Abs1_ph1_pat1 moved from 0.500000 to "
              "4.42948"},
             {"fixed ABSCOR1 1.029, the cell refined", lab6("1.02900", "  0.00"),
              "The refinement diverged at cycle 2: Cell_A_ph1_pat1 moved from 4.15000 to"},
         }) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        const Ps_Run run = ps_run(dir, Ps_Lab6tof, c.edits);
        ps_named_stop(run, "is beyond the range of the cylinder absorption formula (Hewat)");
        EXPECT_NE(run.r.out.find(c.diverged), std::string::npos) << run.r.out;
        EXPECT_NE(run.r.out.find("The control file is left as it was"), std::string::npos);
    }
}

// Profile matching on the time-of-flight LaB6 data, whose background the example starts at
// 40 over counts near 20: the first extraction finds no counts above the background under
// many peaks, and an intensity extracted at nothing never took a share of the counts
// again. From a cell 0.3 % long Chi2 stood at 313 after 20 cycles, from a background of 60
// "Convergence reached" was said at Chi2 560, where the Rietveld fit of the same peak model
// reaches 8.07 (profile matching, with an intensity of its own for every reflection, fits at
// least as well). Those intensities now come back once the counts show them.
TEST(Phase_Start_Run, ProfileMatchingIntensitiesComeBackFromNothing) {
    const Ps_Edits matching = {{"   2   0   0   0   0   0   0       203.7650",
                                "   2   0   0   2   0   0   0       203.7650"}};
    auto plus = [](Ps_Edits a, const Ps_Edits &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    {
        SCOPED_TRACE("cell 0.3 % long");
        lkrn_test::Scratch_Dir dir;
        const Ps_Run run = ps_run(dir, Ps_Lab6tof,
                                  plus(matching, {{"   4.150000   4.150000   4.150000",
                                                   "   4.162450   4.162450   4.162450"}}));
        ASSERT_EQ(run.r.status, 0) << run.r.out;
        EXPECT_LT(run.chi2, 8.07f);
        ps_no_non_number(run);
    }
    // From the background's level the fit is the one profile matching owes; from far above
    // it, it may not get there in the cycles given, but it never says it did.
    for (const auto &[b, owed] :
         {std::pair<const char *, bool>{"      20.000", true}, {"      60.000", false}}) {
        SCOPED_TRACE(b);
        lkrn_test::Scratch_Dir dir;
        const Ps_Run run =
            ps_run(dir, Ps_Lab6tof,
                   plus(matching, {{"      40.000       0.000", std::string(b) + "       0.000"},
                                   {"\n 20  0.10  1.00", "\n 40  0.10  1.00"}}));
        ASSERT_EQ(run.r.status, 0) << run.r.out;
        if (owed || run.r.out.find("Convergence reached at this CYCLE") != std::string::npos) {
            EXPECT_LT(run.chi2, 8.07f);
        }
        ps_no_non_number(run);
    }
}

// Profile matching of the neutron PbSO4 data from a cell 1 % long drives the Gaussian
// terms U, V, W to 1E-8, which the control file keeps as 0.000000: the next run started
// with no Gaussian width and stopped on a singular matrix at W. The run now leaves the
// control file as it was, naming the terms.
TEST(Phase_Start_Run, GaussianWidthKeptAsNothingIsNotWrittenBack) {
    lkrn_test::Scratch_Dir dir;
    const Ps_Run run =
        ps_run(dir, Ps_Pbso4n,
               {{Ps_Pbso4_Phase, Ps_Pbso4_Matching},
                {"   8.480000   5.398000   6.958000", "   8.564800   5.451980   7.027580"}});
    ps_named_stop(run,
                  "Phase 1, pattern 1: the Gaussian width terms came out 0 to the decimals the "
                  "control file keeps, refined: U-Cagl_ph1_pat1 V-Cagl_ph1_pat1 "
                  "W-Cagl_ph1_pat1; the next run would start with no Gaussian width");
    EXPECT_NE(run.r.out.find(" => The control file is left as it was"), std::string::npos);
}

// An atom at occupancy 0 scatters nothing: its refined coordinates and B have no derivative,
// and the singular matrix named the first of them (X_Pb, X_La) as if it were the fault. The
// run now stops before the cycles naming the atom and those terms, whether the occupancy is
// refined or fixed; an occupancy refined from a half or from twice its value reaches the fit.
// Every refined term the occupancy multiplies is named: the moment of a magnetic atom of a
// later phase and the anisotropic terms, which the stop left out.
TEST(Phase_Start_Run, AtomAtOccupancyZeroStopsNamingItsTerms) {
    const std::vector<Ps_Stop_Start> cases = {
        {"X-ray PbSO4, Pb",
         &Ps_Pbso4x,
         {{"0.16700  0.78957   0.50000", "0.16700  0.78957   0.00000"}},
         "Phase  1: atom Pb starts with occupancy 0, where its refined X_Pb_ph1 Z_Pb_ph1 "
         "Biso_Pb_ph1 have no derivative"},
        {"neutron PbSO4, O3",
         &Ps_Pbso4n,
         {{"0.80600  0.78957   1.00000", "0.80600  0.78957   0.00000"}},
         "atom O3 starts with occupancy 0, where its refined X_O3_ph1 Y_O3_ph1 Z_O3_ph1 "
         "Biso_O3_ph1 have no derivative"},
        {"neutron LaMnO3, a magnetic structure's La",
         &Ps_Lamno3n,
         {{"-0.00784  0.17053   0.50000", "-0.00784  0.17053   0.00000"}},
         "atom La starts with occupancy 0, where its refined X_La_ph1 Z_La_ph1 Biso_La_ph1"},
        {"TOF NAC, F1",
         &Ps_Nac,
         {{"0.12061  0.78398   1.00000", "0.12061  0.78398   0.00000"}},
         "atom F1 starts with occupancy 0, where its refined Biso_F1_ph1 have no derivative"},
        {"neutron LaMnO3, the magnetic Mn of the second phase, its B and moment refined",
         &Ps_Lamno3n_Two,
         {{"0.50000  0.18158   0.50000  3.00000", "0.50000  0.18158   0.00000  3.00000"}},
         "Phase  2: atom Mn starts with occupancy 0, where its refined Biso_Mn_ph2 Rx_Mn_ph2 "
         "have no derivative"},
        {"neutron LaMnO3, the magnetic Mn of the second phase, only its moment refined",
         &Ps_Lamno3n_Two,
         {{"0.50000  0.18158   0.50000  3.00000", "0.50000  0.18158   0.00000  3.00000"},
          {"   0.00     0.00     0.00   111.00     0.00   121.00",
           "   0.00     0.00     0.00     0.00     0.00   121.00"}},
         "Phase  2: atom Mn starts with occupancy 0, where its refined Rx_Mn_ph2 have no "
         "derivative"},
        {"X-ray PbSO4, an anisotropic Pb",
         &Ps_Pbso4x,
         {{"0.16700  0.78957   0.50000   0   0   0    0\n"
           "                  81.00     0.00    91.00   101.00     0.00\n",
           "0.16700  0.00000   0.00000   0   0   2    0\n"
           "                  81.00     0.00    91.00     0.00     0.00\n"
           "     0.00300  0.00800  0.00500  0.00000  0.00050   0.00000\n"
           "      101.00   321.00   331.00     0.00   341.00      0.00\n"},
          {"      31    !Number", "      34    !Number"}},
         "atom Pb starts with occupancy 0, where its refined X_Pb_ph1 Z_Pb_ph1 bet11_Pb_ph1 "
         "bet22_Pb_ph1 bet33_Pb_ph1 bet13_Pb_ph1 have no derivative"},
    };
    ps_stops(cases);
    for (const char *occ : {"0.25000", "1.00000"})
        ps_fits({occ,
                 &Ps_Pbso4n,
                 {{"0.16700  0.78957   0.50000", std::string("0.16700  0.78957   ") + occ},
                  {"                  81.00     0.00    91.00   101.00     0.00",
                   "                  81.00     0.00    91.00   101.00   321.00"},
                  {"      31    !Number", "      32    !Number"}},
                 5.03f});
}

// A coordinate or anisotropic term that the site symmetry of its atom fixes has no derivative
// there, but its diagonal is rounding noise that passes the singular-matrix test: y of Pb on
// the mirror of Pnma went from 1/4 to 249 in a run that ended normally and wrote it back, and
// beta12 of Pb there was said to diverge. The run now stops before the cycles naming the atom
// and the terms, for every data kind; a coordinate the site leaves free, or that a parameter
// shares with a free one, refines as before.
TEST(Phase_Start_Run, TermFixedBySiteSymmetryStopsNamingIt) {
    const Ps_Source nacl{
        "nacl", {Ps_Data / "single_crystal" / "nacl.pcr", Ps_Data / "single_crystal" / "NaCl.int"}};
    const std::string nac_ca1 = "                  0.00     0.00     0.00   131.00      0.00\nAl1";
    const std::vector<Ps_Stop_Start> cases = {
        {"neutron PbSO4, y of Pb on the mirror",
         &Ps_Pbso4n,
         {{"                  81.00     0.00    91.00",
           "                  81.00   321.00    91.00"},
          {"      31    !Number", "      32    !Number"}},
         "Phase  1: atom Pb sits on a special position whose symmetry fixes its refined "
         "Y_Pb_ph1, with no derivative there"},
        {"X-ray PbSO4, y of S on the mirror",
         &Ps_Pbso4x,
         {{"                 111.00     0.00   121.00",
           "                 111.00   321.00   121.00"},
          {"      31    !Number", "      32    !Number"}},
         "atom S sits on a special position whose symmetry fixes its refined Y_S_ph1,"},
        {"neutron LaMnO3, a crystal and magnetic phase: y of La, with no moment, on the mirror",
         &Ps_Lamno3n,
         {{"                     81.00     0.00    91.00",
           "                     81.00   311.00    91.00"},
          {"        30    !Number", "        31    !Number"}},
         "atom La sits on a special position whose symmetry fixes its refined Y_La_ph1,"},
        {"X-ray PbSO4, beta12 of an anisotropic Pb on the mirror",
         &Ps_Pbso4x,
         {{"0.16700  0.78957   0.50000   0   0   0    0\n"
           "                  81.00     0.00    91.00   101.00     0.00\n",
           "0.16700  0.00000   0.50000   0   0   2    0\n"
           "                  81.00     0.00    91.00     0.00     0.00\n"
           "     0.00300  0.00800  0.00500  0.00000  0.00050   0.00000\n"
           "      101.00   321.00   331.00   351.00   341.00      0.00\n"},
          {"      31    !Number", "      35    !Number"}},
         "atom Pb sits on a special position whose symmetry fixes its refined bet12_Pb_ph1,"},
        {"TOF LaB6, y and z of B at (x, 1/2, 1/2) as one parameter",
         &Ps_Lab6tof,
         {{"                   0.00     0.00     0.00     0.00     0.00\n!---",
           "                   0.00   111.00   111.00     0.00     0.00\n!---"},
          {"      10    !Number", "      11    !Number"}},
         "atom B sits on a special position whose symmetry fixes its refined Y_B_ph1 Z_B_ph1,"},
        {"TOF NAC, y of Ca1 on a two-fold axis",
         &Ps_Nac,
         {{nac_ca1, "                  0.00   191.00     0.00   131.00      0.00\nAl1"},
          {"      18    !Number", "      19    !Number"}},
         "atom Ca1 sits on a special position whose symmetry fixes its refined Y_Ca1_ph1,"},
        {"TOF NAC, x of F of the second phase, CaF2",
         &Ps_Nac,
         {{"0.70000   0.04167   0   0   0    0  \n                  0.00",
           "0.70000   0.04167   0   0   0    0  \n                191.00"},
          {"      18    !Number", "      19    !Number"}},
         "Phase  2: atom F sits on a special position whose symmetry fixes its refined X_F_ph2,"},
        {"single-crystal NaCl, x of Cl at the origin",
         &nacl,
         {{"                   0.00     0.00     0.00    21.00     0.00\nNa",
           "                  51.00     0.00     0.00    21.00     0.00\nNa"},
          {"      4    !Number", "      5    !Number"}},
         "atom Cl sits on a special position whose symmetry fixes its refined X_Cl_ph1,"},
    };
    ps_stops(cases);
    const std::vector<std::pair<const char *, std::pair<const Ps_Source *, Ps_Edits>>> free = {
        {"Pb y sharing O3's y parameter",
         {&Ps_Pbso4n,
          {{"                  81.00     0.00    91.00",
            "                  81.00   211.00    91.00"}}}},
        {"Na1 at (x, x, x) with x, y, z as one parameter",
         {&Ps_Nac,
          {{"                  0.00     0.00     0.00   151.00      0.00",
            "                191.00   191.00   191.00   151.00      0.00"},
           {"      18    !Number", "      19    !Number"}}}},
        {"x of Ca1 along its two-fold axis",
         {&Ps_Nac,
          {{nac_ca1, "                191.00     0.00     0.00   131.00      0.00\nAl1"},
           {"      18    !Number", "      19    !Number"}}}},
    };
    for (const auto &[name, run_of] : free) {
        SCOPED_TRACE(name);
        lkrn_test::Scratch_Dir dir;
        const Ps_Run run = ps_run(dir, *run_of.first, run_of.second);
        EXPECT_EQ(run.r.status, 0) << run.r.out;
        EXPECT_EQ(run.r.out.find("special position"), std::string::npos);
        EXPECT_NE(run.r.out.find("Convergence reached at this CYCLE"), std::string::npos);
        ps_no_non_number(run);
    }
}
