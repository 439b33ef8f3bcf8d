// Lorentzian size broadening by spherical harmonics refined by kstr on measured data: X-ray
// (Cu K-alpha doublet, with a resolution file) and constant-wavelength neutron data of
// PbSO4 with the harmonics of Laue class mmm, and time-of-flight data of LaB6 with the
// cubic ones. A start whose harmonic sum is negative (no Lorentzian width at all) reaches
// the minimum that a positive start reaches, and the apparent sizes that the X-ray run
// writes in its micro-structural file are the Scherrer sizes of the refined coefficients,
// computed with scipy's real spherical harmonics (scripts/fixtures/mic_harmonic_check.py).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/kstr_run_files.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

const fs::path Harmonic_Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

using Edits = std::vector<std::pair<std::string, std::string>>;

struct Harmonic_Case {
    std::string name, example;
    Edits edits;         // the model, with START for the first coefficient
    std::string heading; // the written-back heading of the coefficients
    std::string irf;     // a resolution file to write, "" for none
    std::vector<double> starts;
    double tolerance; // relative, on the first coefficient between starts
    friend void PrintTo(const Harmonic_Case &c, std::ostream *os) { *os << c.name; }
};

const std::string Mmm_Heading = "!   Y00        Y20         Y22+       Y40         Y42+      Y44+";

const Harmonic_Case Harmonic_Cases[] = {
    {"XrayPbso4WithResolutionFile",
     "pbso4x",
     {{"   0   7  -5   1   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1",
       "   0   7  -5   1   0   0   0   0   1   0   0   0   0   0  !-> Patt#: 1"},
      {"PBSO4.XRA\n!\n", "PBSO4.XRA\n!\n!  Resolution file for Pattern#   1\npbso4x.irf\n"},
      {"      31    !Number of refined", "      34    !Number of refined"},
      {"   0.001109  -0.001109   0.002773   0.000000   0.000000   0.000055   0.000000    0\n"
       "      0.000      0.000    251.000    261.000    271.000      0.000      0.000",
       "   0.000000   0.000000   0.000000   0.000000   0.000000   0.000000   0.000000   18\n"
       "      0.000      0.000      0.000      0.000      0.000      0.000      0.000"},
      {"!  2Th1/TOF1", "START 0 0 0 0 0\n 251 261 271 321 331 341\n!  2Th1/TOF1"}},
     Mmm_Heading,
     "PbSO4 X-ray instrumental resolution\n"
     "  0.001109 -0.001109  0.002773  0.000000  0.000000  0.000000\n",
     {0.05, -0.5, -2.0},
     1e-3},
    // From below zero the way to the minimum crosses a rise of Chi2 (the size part held at
    // no width), which takes more than the example's 30 cycles.
    {"NeutronPbso4",
     "pbso4n",
     {{" 30  0.10  1.00  1.00  1.00  1.00", "100  0.10  1.00  1.00  1.00  1.00"},
      {"      31    !Number of refined", "      36    !Number of refined"},
      {"   0.000000   0.000000   0.000000    0\n    251.000    261.000    271.000      0.000    "
       "281.000",
       "   0.000000   0.000000   0.000000   18\n    251.000    261.000    271.000      0.000    "
       "  0.000"},
      {"!  2Th1/TOF1", "START 0 0 0 0 0\n 281 321 331 341 351 361\n!  2Th1/TOF1"}},
     Mmm_Heading,
     "",
     {0.05, -5.0, -6.0},
     1e-3},
    {"TofLab6",
     "lab6tof",
     {{"      10    !Number of refined", "      11    !Number of refined"},
      {"      0.000      0.000   0\n", "      0.000      0.000  17\n"},
      {"!  2Th1/TOF1", "START 0 0 0 0 0\n 111 0 0 0 0 0\n!  2Th1/TOF1"}},
     "!   K00        K41         K61        K62         K81",
     "",
     {0.5, -5.0},
     3e-3},
};

// The first coefficient under the heading the run wrote back.
double first_coefficient(const std::string &pcr, const std::string &heading) {
    const std::size_t at = pcr.find(heading);
    if (at == std::string::npos)
        return std::nan("");
    std::istringstream in(pcr.substr(pcr.find('\n', at) + 1));
    double v = std::nan("");
    in >> v;
    return v;
}

class KstrSizeHarmonics : public testing::TestWithParam<Harmonic_Case> {};

TEST_P(KstrSizeHarmonics, EveryStartReachesOneMinimum) {
    const Harmonic_Case &c = GetParam();
    std::vector<double> refined;
    for (double start : c.starts) {
        lkrn_test::Scratch_Dir dir;
        for (const auto &e : fs::directory_iterator(Harmonic_Examples / c.example))
            fs::copy_file(e.path(), dir.path() / e.path().filename());
        Edits edits = c.edits;
        std::string &last = edits.back().second;
        last.replace(last.find("START"), 5, lkrn_kstr_run_files::fmt("%.4f", start));
        std::string lacking;
        const fs::path pcr = dir.path() / (c.example + ".pcr");
        ASSERT_TRUE(lkrn_kstr_run_files::edit_control_file(pcr, edits, lacking)) << lacking;
        if (!c.irf.empty())
            lkrn_test::write_file(dir.path() / (c.example + ".irf"), c.irf);
        const auto r = lkrn_kstr_run_files::kstr(dir.path(), c.example);
        ASSERT_EQ(r.status, 0) << "start " << start << "\n" << r.out;
        EXPECT_NE(r.out.find("Convergence reached"), std::string::npos) << start << "\n" << r.out;
        refined.push_back(first_coefficient(lkrn_test::read_file(pcr), c.heading));
        if (c.irf.empty() || !lkrn_test::references_installed("numpy, scipy", dir.path()))
            continue;
        const auto py = lkrn_test::run_fixture_script(
            "mic_harmonic_check.py", {c.example + "1.mic", c.example + ".pcr", "1.5405"},
            dir.path());
        EXPECT_EQ(py.status, 0) << py.out;
    }
    for (std::size_t i = 1; i < refined.size(); ++i)
        EXPECT_NEAR(refined[i], refined[0], c.tolerance * std::fabs(refined[0]))
            << "start " << c.starts[i] << " against " << c.starts[0];
}

// A harmonic size part held below zero broadens nothing (the profile holds its width at
// none): every reflection has no apparent size, not NaN, and the maximum strain of the
// isotropic Lorentzian strain X alone is its hand value 1/2 (pi/2 X tan(theta))(pi/180)
// cos(theta)/lambda d 10^4 = pi^2/1440 X 10^4 along every direction.
TEST(KstrSizeHarmonicsBelowZero, GiveNoApparentSize) {
    lkrn_test::Scratch_Dir dir;
    for (const auto &e : fs::directory_iterator(Harmonic_Examples / "pbso4x"))
        fs::copy_file(e.path(), dir.path() / e.path().filename());
    const Harmonic_Case &x = Harmonic_Cases[0];
    Edits edits(x.edits.begin(), x.edits.begin() + 2);
    edits.push_back({"      31    !Number of refined", "      25    !Number of refined"});
    edits.push_back(
        {"   0.001109  -0.001109   0.002773   0.000000   0.000000   0.000055   0.000000    0\n"
         "      0.000      0.000    251.000    261.000    271.000      0.000      0.000",
         "   0.000000   0.000000   0.000000   0.050000   0.000000   0.000000   0.000000   18\n"
         "      0.000      0.000      0.000    251.000      0.000      0.000      0.000"});
    edits.push_back({"  281.00000  291.00000  301.00000", "    0.00000    0.00000    0.00000"});
    edits.push_back({"   311.00   311.00\n", "     0.00     0.00\n"});
    edits.push_back({"!  2Th1/TOF1", "-0.5 0 0 0 0 0\n 0 0 0 0 0 0\n!  2Th1/TOF1"});
    std::string lacking;
    const fs::path pcr = dir.path() / "pbso4x.pcr";
    ASSERT_TRUE(lkrn_kstr_run_files::edit_control_file(pcr, edits, lacking)) << lacking;
    lkrn_test::write_file(dir.path() / "pbso4x.irf", x.irf);
    const auto r = lkrn_kstr_run_files::kstr(dir.path(), "pbso4x");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string mic = lkrn_test::read_file(dir.path() / "pbso4x1.mic");
    EXPECT_EQ(mic.find("NaN"), std::string::npos);
    EXPECT_NE(mic.find("Average apparent size cannot be calculated (no size broadening)!"),
              std::string::npos);
    const std::string written = lkrn_test::read_file(pcr);
    std::istringstream profile(written.substr(written.find('\n', written.find("LorSiz")) + 1));
    double U, V, W, X;
    profile >> U >> V >> W >> X;
    const std::string head = "Average maximum strain and standard deviation (anisotropy):";
    const std::size_t at = mic.find(head);
    ASSERT_NE(at, std::string::npos) << mic;
    std::istringstream average(mic.substr(at + head.size()));
    double strain = 0;
    average >> strain;
    EXPECT_NEAR(strain, 3.14159265358979 * 3.14159265358979 / 1440.0 * X * 1e4,
                1e-4 + 1e-5 * strain);
    EXPECT_NE(mic.find("(   0.0000)", at), std::string::npos) << mic.substr(at);
}

INSTANTIATE_TEST_SUITE_P(Data, KstrSizeHarmonics, testing::ValuesIn(Harmonic_Cases),
                         [](const auto &info) { return info.param.name; });

// Every harmonic size set in its own Laue class, calculated (nothing refined) with the X-ray
// pattern of PbSO4 and a resolution file: the apparent size of each reflection in the
// micro-structural file is the Scherrer size of the set's real spherical harmonics
// (cubic harmonics for model 17) in the frame x along a*, z along c, computed by scipy. The -3m
// set takes its odd terms about a two-fold axis of the phase's class, a* in -31m, a in -3m1 and
// -3m R; a cell in rhombohedral axes has z along its three-fold axis.
struct Harmonic_Set {
    int model;
    std::string group, cell;
    std::vector<double> coefficients;
    std::string name = "";   // the case's name when not the model's number
    std::string script = ""; // the checker's model when not the model's number
    friend void PrintTo(const Harmonic_Set &c, std::ostream *os) { *os << c.model << c.name; }
};

const Harmonic_Set Harmonic_Sets[] = {
    {15,
     "P 1 2/m 1",
     "6.0 5.0 7.0 90.0 104.0 90.0",
     {1.0, 0.1, -0.2, 0.15, 0.1, -0.1, 0.05, -0.05, 0.08}},
    {16, "P -3 1 m", "6.0 6.0 7.0 90.0 90.0 120.0", {1.0, 0.1, -0.2, 0.15, 0.1, -0.1, 0.07}},
    {17, "P m -3", "6.0 6.0 6.0 90.0 90.0 90.0", {1.0, 0.1, -0.2, 0.15, 0.1}},
    {18, "P m m m", "6.0 5.0 7.0 90.0 90.0 90.0", {1.0, 0.1, -0.2, 0.15, 0.1, -0.1}},
    {19, "P 6/m", "6.0 6.0 7.0 90.0 90.0 120.0", {1.0, 0.1, -0.2, 0.15, 0.1, -0.1}},
    {20, "P -3", "6.0 6.0 7.0 90.0 90.0 120.0", {1.0, 0.1, -0.2, 0.15, 0.1}},
    {21, "P 4/m", "6.0 6.0 7.0 90.0 90.0 90.0", {1.0, 0.1, -0.2, 0.15, 0.1, -0.1, 0.05, -0.05}},
    {22, "P -1", "6.0 5.0 7.0 80.0 104.0 95.0", {1.0, 0.1, -0.2, 0.15, 0.1, -0.1}},
    {16,
     "P -3 m 1",
     "6.0 6.0 7.0 90.0 90.0 120.0",
     {1.0, 0.1, -0.2, 0.15, 0.1, -0.1, 0.07},
     "16_Trigonal3m1",
     "16a"},
    {16,
     "R -3 m",
     "5.0 5.0 14.0 90.0 90.0 120.0",
     {1.0, -0.1, 0.2, 0.15, 0.1, 0.12, -0.07},
     "16_RhombohedralHexagonalAxes",
     "16a"},
    {16,
     "R -3 m :R",
     "6.0 6.0 6.0 70.0 70.0 70.0",
     {1.0, -0.1, 0.2, 0.15, 0.1, 0.12, -0.07},
     "16_RhombohedralAxes",
     "16a"},
    {20,
     "R -3 :R",
     "6.0 6.0 6.0 70.0 70.0 70.0",
     {1.0, 0.1, -0.2, 0.15, -0.12},
     "20_RhombohedralAxes"},
};

// The X-ray example calculated, nothing refined, with one atom in general position, the
// resolution file, the group and cell, the size model and the phase flag Str with the
// strain model, and the model's lines; false when the run did not end well.
testing::AssertionResult calculation(const fs::path &dir, const std::string &group,
                                     const std::vector<std::string> &cell, int size_model, int str,
                                     int strain_model, const std::string &lines, int res = 1,
                                     const std::string &irf = Harmonic_Cases[0].irf) {
    for (const auto &e : fs::directory_iterator(Harmonic_Examples / "pbso4x"))
        fs::copy_file(e.path(), dir / e.path().filename());
    const fs::path pcr = dir / "pbso4x.pcr";
    std::string text = lkrn_test::read_file(pcr);
    const std::size_t from = text.find("!Atom   Typ"), to = text.find("!-------> Profile");
    if (from == std::string::npos || to == std::string::npos)
        return testing::AssertionFailure() << "no atom block";
    text.replace(from, to - from,
                 "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc "
                 "/Codes\nPb     Pb       0.10000  0.20000  0.30000  0.78957   1.00000   0   0 "
                 "  0    0\n                   0.00     0.00     0.00     0.00     0.00\n");
    lkrn_test::write_file(pcr, text);
    std::string cell_line;
    for (const auto &v : cell)
        cell_line += lkrn_kstr_run_files::fmt("%11.6f", std::stod(v));
    Edits edits = {{"   0   7  -5   1   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1",
                    "   0   7  -5   1   0   0   0   0" + lkrn_kstr_run_files::fmt("%4.0f", res) +
                        "   0   0   0   0   0  !-> Patt#: 1"},
                   Harmonic_Cases[0].edits[1]};
    const Edits rest = {
        {" 20  0.10  1.00", "  1  0.10  1.00"},
        {"      31    !Number of refined", "       0    !Number of refined"},
        {"  0.00000   11.0  0.00000", "  0.00000    0.0  0.00000"},
        {"       21.00       31.00       41.00       51.00       61.00       71.00",
         "        0.00        0.00        0.00        0.00        0.00        0.00"},
        {"   5   0   0   0   0   0   0       1213.0400",
         "   1   0   0   0   0   " + std::to_string(str) + "   0       1213.0400"},
        {"0.00000   0.00000   0.00000       0\n",
         "0.00000   0.00000   0.00000      " + lkrn_kstr_run_files::fmt("%2.0f", strain_model) +
             "\n"},
        {"   241.00000     0.000", "     0.00000     0.000"},
        {"   0.001109  -0.001109   0.002773   0.000000   0.000000   0.000055   0.000000    0\n"
         "      0.000      0.000    251.000    261.000    271.000      0.000      0.000",
         "   0.000000   0.000000   0.000000   0.000000   0.000000   0.000000   0.000000   " +
             lkrn_kstr_run_files::fmt("%2.0f", size_model) +
             "\n      0.000      0.000      0.000      0.000      0.000      0.000      0.000"},
        {"P n m a                  <--Space group symbol",
         group + "                  <--Space group symbol"},
        {"   8.480000   5.398000   6.958000  90.000000  90.000000  90.000000", cell_line},
        {"  281.00000  291.00000  301.00000", "    0.00000    0.00000    0.00000"},
        {"   311.00   311.00\n", "     0.00     0.00\n"},
        {"!  2Th1/TOF1", lines + "!  2Th1/TOF1"}};
    edits.insert(edits.end(), rest.begin(), rest.end());
    std::string lacking;
    if (!lkrn_kstr_run_files::edit_control_file(pcr, edits, lacking))
        return testing::AssertionFailure() << "lacks " << lacking;
    lkrn_test::write_file(dir / "pbso4x.irf", irf);
    const auto r = lkrn_kstr_run_files::kstr(dir, "pbso4x");
    if (r.status != 0)
        return testing::AssertionFailure() << r.out;
    return testing::AssertionSuccess();
}

class KstrSizeHarmonicSets : public testing::TestWithParam<Harmonic_Set> {};

TEST_P(KstrSizeHarmonicSets, ApparentSizesAreThoseOfTheHarmonics) {
    const Harmonic_Set &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    if (!lkrn_test::references_installed("numpy, scipy", dir.path()))
        GTEST_SKIP() << "python3-numpy or python3-scipy is not installed";
    std::string values, more_values;
    for (std::size_t i = 0; i < c.coefficients.size(); ++i)
        (i < 6 ? values : more_values) += lkrn_kstr_run_files::fmt(" %.5f", c.coefficients[i]);
    std::string lines = values + "\n 0 0 0 0 0 0\n";
    if (!more_values.empty())
        lines += more_values + "\n 0 0 0\n";
    const auto cell = lkrn_test::words_of(c.cell);
    ASSERT_TRUE(calculation(dir.path(), c.group, cell, c.model, 0, 0, lines));
    std::vector<std::string> args = {"pbso4x1.mic", "1.5405",
                                     c.script.empty() ? std::to_string(c.model) : c.script};
    args.insert(args.end(), cell.begin(), cell.end());
    args.push_back("0");
    for (double v : c.coefficients)
        args.push_back(lkrn_kstr_run_files::fmt("%.5f", v));
    const auto py = lkrn_test::run_fixture_script("mic_harmonic_check.py", args, dir.path());
    EXPECT_EQ(py.status, 0) << py.out;
}

INSTANTIATE_TEST_SUITE_P(Models, KstrSizeHarmonicSets, testing::ValuesIn(Harmonic_Sets),
                         [](const auto &info) {
                             return info.param.name.empty() ? std::to_string(info.param.model)
                                                            : info.param.name;
                         });

// The generalised quadratic form of the size (Size-Model 30, or Str 2) takes its six
// coefficients in the order of the control file's heading h2 k2 l2 2hk 2hl 2kl: the apparent
// size of each reflection is 1000 d*^2 / q(hkl), and the form of a monoclinic setting's one
// cross term is the same over the reflections its Laue group makes equivalent (cctbx's
// rotations, scripts/fixtures/mic_quadratic_check.py). The 2hk and 2kl terms were taken for
// each other.
struct Quadratic_Set {
    std::string name, group, cell;
    int size_model, str;
    std::string coefficients;
    friend void PrintTo(const Quadratic_Set &c, std::ostream *os) { *os << c.name; }
};

const Quadratic_Set Quadratic_Sets[] = {
    {"MonoclinicCUnique2hk", "P 1 1 2/m", "5 6 7 90 90 104", 30, 0, "1.0 2.0 0.5 0.3 0 0"},
    {"MonoclinicBUnique2hl", "P 1 2/m 1", "5 6 7 90 104 90", 30, 0, "1.0 2.0 0.5 0 0.3 0"},
    {"MonoclinicAUnique2kl", "P 2/m 1 1", "5 6 7 104 90 90", 30, 0, "1.0 2.0 0.5 0 0 0.3"},
    {"TriclinicEveryTerm", "P -1", "5 6 7 80 100 95", 30, 0, "1.0 2.0 0.5 0.3 -0.2 0.1"},
    {"GeneralSizeStr2", "P 1 1 2/m", "5 6 7 90 90 104", 0, 2, "1.0 2.0 0.5 0.3 0 0"},
};

class KstrSizeQuadraticForm : public testing::TestWithParam<Quadratic_Set> {};

TEST_P(KstrSizeQuadraticForm, ApparentSizesFollowTheHeadingsOrder) {
    const Quadratic_Set &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    if (!lkrn_test::references_installed("numpy", dir.path()))
        GTEST_SKIP() << "python3-numpy is not installed";
    const auto cell = lkrn_test::words_of(c.cell);
    ASSERT_TRUE(calculation(dir.path(), c.group, cell, c.size_model, c.str, 0,
                            c.coefficients + "\n0 0 0 0 0 0\n"));
    std::vector<std::string> args = {"pbso4x1.mic", c.group};
    args.insert(args.end(), cell.begin(), cell.end());
    for (const auto &v : lkrn_test::words_of(c.coefficients))
        args.push_back(v);
    const auto py = lkrn_test::run_fixture_script("mic_quadratic_check.py", args, dir.path());
    EXPECT_EQ(py.status, 0) << py.out;
}

INSTANTIATE_TEST_SUITE_P(Settings, KstrSizeQuadraticForm, testing::ValuesIn(Quadratic_Sets),
                         [](const auto &info) { return info.param.name; });

// Str -1 broadens by the two forms its lines give, the quadratic size form and then the
// S_HKL strain of its Laue class, as Str 1 with Size-Model 30 does from the same lines: both
// give one micro-structural analysis, whose sizes are those of the form and whose strains
// are Stephens' values (scripts/fixtures/mic_quadratic_check.py and mic_strain_check.py).
// Str -1 broadened by neither form: its S_HKL terms were taken for deviations of the cell.
struct General_Set {
    std::string name, group, cell;
    int model;
    std::string quadratic, shkl, shkl_lines;
    friend void PrintTo(const General_Set &c, std::ostream *os) { *os << c.name; }
};

const General_Set General_Sets[] = {
    {"Orthorhombic", "P m m m", "6 5 7 90 90 90", 3, "1.0 2.0 0.5 0 0 0",
     "0.5 0.3 0.2 0.1 -0.05 0.08", "0.5 0.3 0.2 0.1 -0.05 0.08\n0 0 0 0 0 0\n"},
    {"MonoclinicBUnique", "P 1 2/m 1", "6 5 7 90 104 90", 2, "1.0 2.0 0.5 0 0.3 0",
     "0.5 0.3 0.2 0.1 -0.05 0.08 0.02 -0.03 0.01",
     "0.5 0.3 0.2 0.1 -0.05\n0 0 0 0 0\n0.08 0.02 -0.03 0.01\n0 0 0 0\n"},
};

std::vector<std::string> analysis_lines(const fs::path &mic) {
    std::vector<std::string> out;
    std::istringstream in(lkrn_test::read_file(mic));
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '!')
            out.push_back(line);
    return out;
}

class KstrGeneralSizeAndStrain : public testing::TestWithParam<General_Set> {};

TEST_P(KstrGeneralSizeAndStrain, StrMinusOneIsTheQuadraticSizeAndTheShklStrain) {
    const General_Set &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    if (!lkrn_test::references_installed("numpy, scipy", dir.path()))
        GTEST_SKIP() << "python3-numpy or python3-scipy is not installed";
    const fs::path minus_one = dir.path() / "minus_one", one = dir.path() / "one";
    fs::create_directories(minus_one);
    fs::create_directories(one);
    const auto cell = lkrn_test::words_of(c.cell);
    const std::string lines = c.quadratic + "\n0 0 0 0 0 0\n" + c.shkl_lines + "0.0 0.0\n";
    ASSERT_TRUE(calculation(minus_one, c.group, cell, 0, -1, c.model, lines));
    ASSERT_TRUE(calculation(one, c.group, cell, 30, 1, c.model, lines));
    const auto analysed = analysis_lines(minus_one / "pbso4x1.mic");
    EXPECT_GT(analysed.size(), 100u);
    EXPECT_EQ(analysed, analysis_lines(one / "pbso4x1.mic"));
    std::vector<std::string> size_args = {"pbso4x1.mic", c.group};
    size_args.insert(size_args.end(), cell.begin(), cell.end());
    for (const auto &v : lkrn_test::words_of(c.quadratic))
        size_args.push_back(v);
    const auto size = lkrn_test::run_fixture_script("mic_quadratic_check.py", size_args, minus_one);
    EXPECT_EQ(size.status, 0) << size.out;
    std::vector<std::string> strain_args = {"pbso4x1.mic", "quartic", std::to_string(c.model)};
    strain_args.insert(strain_args.end(), cell.begin(), cell.end());
    for (const auto &v : lkrn_test::words_of(c.shkl))
        strain_args.push_back(v);
    const auto strain =
        lkrn_test::run_fixture_script("mic_strain_check.py", strain_args, minus_one);
    EXPECT_EQ(strain.status, 0) << strain.out;
}

INSTANTIATE_TEST_SUITE_P(Classes, KstrGeneralSizeAndStrain, testing::ValuesIn(General_Sets),
                         [](const auto &info) { return info.param.name; });

// The anisotropic strain of each kind (S_HKL terms, harmonics) in Laue classes of every
// system, calculated the same way: the maximum strain of each reflection is Stephens' value
// sqrt(2 pi)/4 sqrt(sum S_HKL h^H k^K l^L) / d*^2, or sqrt(2 pi)/4 |sum S_lm Y_lm| for the
// harmonics (scripts/fixtures/mic_strain_check.py). The -3m R case holds the odd term.
struct Strain_Set {
    std::string name, group, cell;
    int str, model;
    std::string lines, coefficients;
    friend void PrintTo(const Strain_Set &c, std::ostream *os) { *os << c.name; }
};

const Strain_Set Strain_Sets[] = {
    {"QuarticMonoclinic", "P 1 2/m 1", "6 5 7 90 104 90", 1, 2,
     "0.5 0.3 0.2 0.1 -0.05\n0 0 0 0 0\n0.08 0.02 -0.03 0.01\n0 0 0 0\n0.0 0.0\n",
     "0.5 0.3 0.2 0.1 -0.05 0.08 0.02 -0.03 0.01"},
    {"QuarticOrthorhombic", "P m m m", "6 5 7 90 90 90", 1, 3,
     "0.5 0.3 0.2 0.1 -0.05 0.08\n0 0 0 0 0 0\n0.0 0.0\n", "0.5 0.3 0.2 0.1 -0.05 0.08"},
    {"QuarticTetragonal", "P 4/m m m", "6 6 7 90 90 90", 1, 5,
     "0.5 0.2 0.1 -0.05\n0 0 0 0\n0.0 0.0\n", "0.5 0.2 0.1 -0.05"},
    {"QuarticRhombohedral", "R -3 m", "5 5 14 90 90 120", 1, 7,
     "0.5 0.2 0.1 0.15\n0 0 0 0\n0.0 0.0\n", "0.5 0.2 0.1 0.15"},
    {"QuarticHexagonal", "P 6/m m m", "6 6 7 90 90 120", 1, 12, "0.5 0.2 0.1\n0 0 0\n0.0 0.0\n",
     "0.5 0.2 0.1"},
    {"QuarticCubic", "F m -3 m", "6 6 6 90 90 90", 1, 14, "0.5 0.1\n0 0\n0.0 0.0\n", "0.5 0.1"},
    {"HarmonicMonoclinic", "P 1 2/m 1", "6 5 7 90 104 90", 4, 2,
     "1.0 0.2 -0.1 0.05 0.1\n0 0 0 0 0\n-0.1 0.04 0.03 -0.02\n0 0 0 0\n0.0 0.0\n",
     "1.0 0.2 -0.1 0.05 0.1 -0.1 0.04 0.03 -0.02"},
    {"HarmonicMonoclinicUniqueC", "P 1 1 2/m", "6 5 7 90 90 104", 4, -2,
     "1.0 0.2 -0.1 0.05 0.1\n0 0 0 0 0\n-0.1 0.04 0.03 -0.02\n0 0 0 0\n0.0 0.0\n",
     "1.0 0.2 -0.1 0.05 0.1 -0.1 0.04 0.03 -0.02"},
    {"HarmonicOrthorhombic", "P m m m", "6 5 7 90 90 90", 4, 3,
     "1.0 0.2 -0.1 0.05 0.1 -0.1\n0 0 0 0 0 0\n0.0 0.0\n", "1.0 0.2 -0.1 0.05 0.1 -0.1"},
    {"HarmonicTrigonal", "P -3 m 1", "6 6 7 90 90 120", 4, 9,
     "1.0 0.2 -0.1 0.0\n0 0 0 0\n0.1 0.0 0.05 0\n0 0 0 0\n0.0 0.0\n",
     "1.0 0.2 -0.1 0.0 0.1 0.0 0.05"},
    {"HarmonicTrigonalOddTerms", "P -3 m 1", "6 6 7 90 90 120", 4, 9,
     "1.0 0.2 -0.1 0.12\n0 0 0 0\n0.1 -0.08 0.05 0\n0 0 0 0\n0.0 0.0\n",
     "1.0 0.2 -0.1 0.12 0.1 -0.08 0.05"},
    {"HarmonicTrigonal31m", "P -3 1 m", "6 6 7 90 90 120", 4, 10,
     "1.0 0.2 -0.1 0.12\n0 0 0 0\n0.1 -0.08 0.05 0\n0 0 0 0\n0.0 0.0\n",
     "1.0 0.2 -0.1 0.12 0.1 -0.08 0.05"},
    {"HarmonicRhombohedral", "R -3 m", "5 5 14 90 90 120", 4, 7,
     "1.0 -0.2 0.1 0.12\n0 0 0 0\n0.1 0.08 -0.05 0\n0 0 0 0\n0.0 0.0\n",
     "1.0 -0.2 0.1 0.12 0.1 0.08 -0.05"},
    {"HarmonicRhombohedralAxes", "R -3 m :R", "6 6 6 70 70 70", 4, 7,
     "1.0 -0.2 0.1 0.12\n0 0 0 0\n0.1 0.08 -0.05 0\n0 0 0 0\n0.0 0.0\n",
     "1.0 -0.2 0.1 0.12 0.1 0.08 -0.05"},
    {"QuarticRhombohedralAxes", "R -3 m :R", "6 6 6 70 70 70", 1, 7,
     "0.5 0.2 0.1 0.15\n0 0 0 0\n0.0 0.0\n", "0.5 0.2 0.1 0.15"},
    {"HarmonicCubic", "F m -3 m", "6 6 6 90 90 90", 4, 14,
     "1.0 0.2 -0.1 0.05 0\n0 0 0 0 0\n0.0 0.0\n", "1.0 0.2 -0.1 0.05"},
};

class KstrStrainSets : public testing::TestWithParam<Strain_Set> {};

TEST_P(KstrStrainSets, MaximumStrainsAreStephensValues) {
    const Strain_Set &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    if (!lkrn_test::references_installed("numpy, scipy", dir.path()))
        GTEST_SKIP() << "python3-numpy or python3-scipy is not installed";
    const auto cell = lkrn_test::words_of(c.cell);
    ASSERT_TRUE(calculation(dir.path(), c.group, cell, 0, c.str, c.model, c.lines));
    std::vector<std::string> args = {"pbso4x1.mic", c.str == 1 ? "quartic" : "harmonic",
                                     std::to_string(c.model)};
    args.insert(args.end(), cell.begin(), cell.end());
    for (const auto &v : lkrn_test::words_of(c.coefficients))
        args.push_back(v);
    const auto py = lkrn_test::run_fixture_script("mic_strain_check.py", args, dir.path());
    EXPECT_EQ(py.status, 0) << py.out;
}

INSTANTIATE_TEST_SUITE_P(Models, KstrStrainSets, testing::ValuesIn(Strain_Sets),
                         [](const auto &info) { return info.param.name; });

// The instrumental widths that a resolution file adds, by kind, as the micro-structural file
// lists them for each reflection of the X-ray pattern (with its K-alpha doublet), against
// the resolution functions by hand (scripts/fixtures/mic_resolution_check.py): polynomials
// in tan(theta), 1/cos(theta) and 2theta, the pseudo-Voigt split into Voigt widths, and the
// tables interpolated in 2theta.
struct Resolution_Kind {
    std::string name;
    int res;
    std::string irf, parameters;
    friend void PrintTo(const Resolution_Kind &c, std::ostream *os) { *os << c.name; }
};

const std::string Table_Rows = " 10.0 0.05 0.01\n 60.0 0.08 0.03\n 150.0 0.20 0.09\n";
const std::string Table_Parameters = "10 0.05 0.01 60 0.08 0.03 150 0.20 0.09";

const Resolution_Kind Resolution_Kinds[] = {
    {"TanAndCos", 1, "res 1\n  0.004 -0.002 0.003 0.01 0.02 0.005\n",
     "0.004 -0.002 0.003 0.01 0.02 0.005"},
    {"LorentzianIn2theta", 2, "res 2\n  0.004 -0.002 0.003 1e-6 2e-4 0.005\n",
     "0.004 -0.002 0.003 1e-6 2e-4 0.005"},
    {"BothIn2theta", 3, "res 3\n  1e-6 2e-5 0.002 1e-6 2e-4 0.005\n",
     "1e-6 2e-5 0.002 1e-6 2e-4 0.005"},
    {"PseudoVoigt", -1, "res -1\n  0.004 -0.002 0.003 0.3 0.002 0.0\n",
     "0.004 -0.002 0.003 0.3 0.002 0.0"},
    {"Table", 4, "res 4\n! 2theta HG HL\n3\n" + Table_Rows, Table_Parameters},
    {"TableWithAsymmetry", 8,
     "res 8\n3\n 10.0 0.05 0.01 0.02 0.01\n 60.0 0.08 0.03 0.02 0.01\n 150.0 0.20 0.09 0.02 "
     "0.01\n",
     Table_Parameters},
};

class KstrResolutionWidths : public testing::TestWithParam<Resolution_Kind> {};

TEST_P(KstrResolutionWidths, AreTheResolutionFunction) {
    const Resolution_Kind &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    ASSERT_TRUE(calculation(dir.path(), "P m m m", lkrn_test::words_of("6 5 7 90 90 90"), 18, 0, 0,
                            " 1.0 0 0 0 0 0\n 0 0 0 0 0 0\n", c.res, c.irf));
    std::vector<std::string> args = {"pbso4x1.mic", std::to_string(c.res)};
    for (const auto &v : lkrn_test::words_of(c.parameters))
        args.push_back(v);
    const auto py = lkrn_test::run_fixture_script("mic_resolution_check.py", args, dir.path());
    EXPECT_EQ(py.status, 0) << py.out;
}

INSTANTIATE_TEST_SUITE_P(Kinds, KstrResolutionWidths, testing::ValuesIn(Resolution_Kinds),
                         [](const auto &info) { return info.param.name; });

} // namespace
