// kstr on one structure in a group whose inversion centre is off the origin (F d -3 m:1,
// I 41/a m d:1, P n n n:1, P b a n:1, P 4/n m m:1, C c c a:1, P b n m:1) and in the same group
// with the centre at the origin: the reflections, multiplicities and |F|^2 of both against
// python3-cctbx's direct sums (tests/data/structure_factors/origin_choices.txt, written by
// scripts/fixtures/make_origin_choice_fixture.py), X-rays with f' and f'' and neutrons,
// isotropic and anisotropic atoms, an acentric group beside them, each group also named by its
// number; and the refinement of one pattern in both origins.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/kstr_run_files.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

using namespace lkrn_kstr_run_files;

const fs::path Origin_Fixture =
    fs::path(LATKERN_TEST_DATA) / "structure_factors" / "origin_choices.txt";

struct Origin_Atom {
    std::string label, type;
    double x, y, z, occ, biso;
    double beta[6];
    bool aniso() const {
        for (double b : beta)
            if (b != 0)
                return true;
        return false;
    }
};

struct Origin_Reference_Row {
    int orbit, mult;
    double d, f2, f2_friedel;
};

struct Origin_Setting {
    std::string tag, group;
    std::vector<Origin_Atom> atoms;
};

struct Origin_Case {
    std::string name;
    bool xray = false;
    double cell[6];
    std::vector<Origin_Setting> settings;
    std::map<std::vector<int>, Origin_Reference_Row> refl; // by h k l
    std::map<int, Origin_Reference_Row> orbits;            // by orbit number
};

std::vector<Origin_Case> read_origin_fixture() {
    std::ifstream in(Origin_Fixture);
    std::vector<Origin_Case> cases;
    for (std::string line; std::getline(in, line);) {
        std::istringstream w(line);
        std::string key;
        w >> key;
        if (key == "case") {
            cases.emplace_back();
            std::string radiation;
            w >> cases.back().name >> radiation;
            cases.back().xray = radiation == "X";
        } else if (key == "cell") {
            for (double &v : cases.back().cell)
                w >> v;
        } else if (key == "setting") {
            cases.back().settings.emplace_back();
            w >> cases.back().settings.back().tag;
        } else if (key == "group") {
            std::getline(w >> std::ws, cases.back().settings.back().group);
        } else if (key == "atom") {
            Origin_Atom a;
            w >> a.label >> a.type >> a.x >> a.y >> a.z >> a.occ >> a.biso;
            for (double &b : a.beta)
                w >> b;
            cases.back().settings.back().atoms.push_back(a);
        } else if (key == "refl") {
            std::vector<int> h(3);
            Origin_Reference_Row r{};
            w >> h[0] >> h[1] >> h[2] >> r.orbit >> r.mult >> r.d >> r.f2 >> r.f2_friedel;
            cases.back().refl[h] = r;
            cases.back().orbits[r.orbit] = r;
        }
    }
    return cases;
}

// The control file of a run at Cu K-alpha1 (X-rays, or neutrons of that wavelength) over
// 2theta 10-72 degrees (d > 1.31 A, inside the fixture's 1.25 A): Hkl 2 lists every reflection
// with its F^2, Prf 3 writes the profile in columns. A refined scale gets code 11.
std::string origin_control_file(const Origin_Case &c, const Origin_Setting &s,
                                const std::string &data, double scale, int cycles) {
    const bool refined = cycles > 0;
    std::string t = c.name + "\n";
    t += "NPATT      1       1\nW_PAT   1.000\n";
    t += "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0\n";
    t += "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n";
    t += std::string(c.xray ? "   0" : "   1") +
         "   7   0   0   0   0   0   0   0   0   0   0   0   0\n";
    t += "!File names of data(patterns) files\n" + data + "\n!\n";
    t += std::string("!Mat Pcr NLI Rpa Sym Sho\n   0") + (refined ? "   1" : "   0") +
         "   0   0   1   0\n";
    t += "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n"
         "   0   0   1   0   0   0   3  10   2   0   0\n!\n";
    t += "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n"
         " 1.540590 1.540590  0.00000   40.000 10.0000  0.0000  0.0000  180.00    0.0000  0.0000\n";
    t += "!NCY  Eps  R_at  R_an  R_pr  R_gl\n " + std::to_string(cycles) +
         "  0.01  1.00  1.00  1.00  1.00\n";
    t += "!     Thmin       Step       Thmax    PSD    Sent0\n"
         "    10.0000   0.020000    72.0000   0.000   0.000\n!\n";
    t += std::string(refined ? "      1" : "      0") + "    !Number of refined parameters\n";
    t += "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE\n"
         "  0.00000    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0\n";
    t += "!   Background coefficients/codes\n"
         "      10.000       0.000       0.000       0.000       0.000       0.000\n"
         "        0.00        0.00        0.00        0.00        0.00        0.00\n";
    t += "!-------------------------------------------------------------------------------\n";
    t += c.name + "\n!\n!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n   " +
         std::to_string(s.atoms.size()) + "   0   0   0   0   0   0          0.0000   0   0\n";
    t += "!Contributions (0/1) of this phase to the  1 patterns\n 1\n";
    t += std::string("!Irf Npr Jtyp  Nsp_Ref Ph_Shift\n   0   7    ") + (c.xray ? "0" : "1") +
         "      0      0\n";
    t += "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc\n"
         "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n!\n";
    t += s.group + "                   <--Space group symbol\n";
    t += "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n";
    for (const Origin_Atom &a : s.atoms) {
        t += a.label + "  " + a.type + "  " + fmt("%10.6f", a.x) + fmt("%10.6f", a.y) +
             fmt("%10.6f", a.z) + fmt("%10.6f", a.biso) + fmt("%11.8f", a.occ) + "   0   0" +
             (a.aniso() ? "   2" : "   0") + "    0\n";
        t += "                   0.00     0.00     0.00     0.00     0.00\n";
        if (a.aniso()) {
            for (double b : a.beta)
                t += fmt("%12.8f", b);
            t += "\n        0.00        0.00        0.00        0.00        0.00        0.00\n";
        }
    }
    t += "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n" +
         fmt("%14.6f", scale) + "     0.00000   0.00000   0.00000   0.00000   0.00000       0\n" +
         (refined ? "     11.00" : "      0.00") +
         "     0.000     0.000     0.000     0.000     0.000\n";
    t += "!       U         V          W           X          Y        GauSiz   LorSiz "
         "Size-Model\n"
         "   0.010000  -0.010000   0.020000   0.000000   0.000000   0.000000   0.000000    0\n"
         "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n";
    t += "!     a          b         c        alpha      beta       gamma\n";
    for (double v : c.cell)
        t += fmt("%12.6f", v);
    t += "\n    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n";
    t += "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L\n"
         "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
         "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
    t += "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n      10.000      72.000       1\n";
    return t;
}

// Every orbit of cctbx inside the run's range once, with its multiplicity and F^2.
void expect_cctbx_rows(const Origin_Case &c, const std::vector<Listed> &l) {
    int expected = 0;
    for (const auto &[n, o] : c.orbits)
        expected += o.d > 1.54059 / (2 * std::sin(36.0 * M_PI / 180)) + 1e-4;
    EXPECT_EQ(static_cast<int>(l.size()), expected);
    for (const Listed &x : l) {
        const auto it = c.refl.find(x.h);
        ASSERT_NE(it, c.refl.end()) << x.h[0] << " " << x.h[1] << " " << x.h[2];
        EXPECT_EQ(x.mult, it->second.mult) << x.h[0] << " " << x.h[1] << " " << x.h[2];
        const double f2 = it->second.f2_friedel;
        EXPECT_NEAR(x.f2, f2, 2e-3 * f2 + 2e-3) << x.h[0] << " " << x.h[1] << " " << x.h[2];
    }
}

// Each setting against cctbx, then the two settings of one structure against each other: the
// same reflections with the same multiplicities and F^2 (an origin shift changes phases only).
// With the centre off the origin the sums run over the inversion partners too; a reduced set
// taken as an acentric group's would give F / 2, F^2 / 4.
TEST(KstrOriginChoice, BothOriginsGiveTheReflectionsAndF2OfCctbx) {
    const std::vector<Origin_Case> cases = read_origin_fixture();
    ASSERT_EQ(cases.size(), 8u);
    for (const Origin_Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        write_pattern(dir.path() / "flat.dat");
        std::map<std::string, std::vector<Listed>> listed;
        for (const Origin_Setting &s : c.settings) {
            SCOPED_TRACE(s.group);
            const std::string code = "o" + s.tag;
            lkrn_test::write_file(dir.path() / (code + ".pcr"),
                                  origin_control_file(c, s, "flat.dat", 1.0, 0));
            const Kstr_Run r = kstr(dir.path(), code);
            ASSERT_EQ(r.status, 0) << r.out;
            // The listing cuts the centre's text at 25 characters.
            const char *centre = s.tag == "1"   ? "Centric (-1 not at origin"
                                 : s.tag == "2" ? "Centric (-1 at origin)"
                                                : "Acentric";
            EXPECT_NE(r.listing.find(std::string("The space group is ") + centre),
                      std::string::npos);
            listed[s.tag] = read_hkl(dir.path() / (code + ".hkl"));
            expect_cctbx_rows(c, listed[s.tag]);
        }
        if (c.settings.size() < 2)
            continue;
        const auto &one = listed["1"], &two = listed["2"];
        ASSERT_EQ(one.size(), two.size());
        for (std::size_t i = 0; i < one.size(); ++i) {
            EXPECT_EQ(c.refl.at(one[i].h).orbit, c.refl.at(two[i].h).orbit);
            EXPECT_EQ(one[i].mult, two[i].mult);
            EXPECT_NEAR(one[i].f2, two[i].f2, 1e-3 * two[i].f2 + 1e-3);
        }
    }
}

// A group named by its number is the first setting of its number, origin choice 1 where it has
// two, and its lattice is the group's: the number's first character is no lattice letter (227
// summed F d -3 m:1 as a primitive group, F^2 a sixteenth of cctbx's; 141, 68 and 122 a
// quarter), its atoms in the cell lost the centred images and its SHELX file listed the
// centred copies as operators of a primitive lattice. The primitive groups stand beside
// them. P b n m:1 is left out: 62 names P n m a.
TEST(KstrOriginChoice, TheGroupNumberGivesTheF2OfOriginChoiceOne) {
    const std::map<std::string, std::string> numbers = {
        {"silicon", "227"}, {"anatase", "141"}, {"pnnn", "48"}, {"pban", "50"},
        {"p4nmm", "129"},   {"ccca", "68"},     {"i42d", "122"}};
    // The phase's atoms in the cell (Jdi 1) and the SHELX file (Fou 2) written too: as many
    // images as the symbol gives, and its LATT, SYMM and UNIT lines.
    const std::string flags = "   3  10   2   0   0\n", shelx = "   3  10   2   2   0\n";
    const std::string plain = "          0.0000   0   0\n!Contributions";
    const std::string atoms = "          0.0000   0   1\n!Jvi Jdi Hel Sol Mom Ter  N_Domains\n"
                              "   0   1   0   0   0   0      0\n!Contributions";
    std::size_t run = 0;
    for (const Origin_Case &c : read_origin_fixture()) {
        const auto number = numbers.find(c.name);
        if (number == numbers.end())
            continue;
        SCOPED_TRACE(c.name + " as " + number->second);
        Origin_Setting s = c.settings.front();
        ASSERT_TRUE(s.tag == "1" || c.settings.size() == 1) << s.tag;
        lkrn_test::Scratch_Dir dir;
        write_pattern(dir.path() / "flat.dat");
        std::map<std::string, std::string> images, shelx_lines;
        for (const std::string &group : {s.group, number->second}) {
            s.group = group;
            std::string t = origin_control_file(c, s, "flat.dat", 1.0, 0);
            for (const auto &[from, to] :
                 std::vector<std::pair<std::string, std::string>>{{plain, atoms}, {flags, shelx}}) {
                const std::size_t at = t.find(from);
                ASSERT_NE(at, std::string::npos) << from;
                t.replace(at, from.size(), to);
            }
            const std::string code = group == number->second ? "num" : "sym";
            lkrn_test::write_file(dir.path() / (code + ".pcr"), t);
            const Kstr_Run r = kstr(dir.path(), code);
            ASSERT_EQ(r.status, 0) << r.out;
            // The number of images of each atom (the two routes order the operators apart).
            const std::string atm = lkrn_test::read_file(dir.path() / (code + "1.atm"));
            for (const std::string &line : lkrn_test::lines_of(atm))
                if (const std::size_t u = line.find('_');
                    u != std::string::npos && line.rfind("TITLE", 0) != 0)
                    images[code] += line.substr(0, u) + " ";
            // The SHELX lattice, contents and count of operators (the two routes pick other
            // representatives of the centred copies).
            int symm = 0;
            for (const std::string &line :
                 lkrn_test::lines_of(lkrn_test::read_file(dir.path() / (code + ".ins")))) {
                symm += line.rfind("SYMM", 0) == 0;
                for (const char *key : {"LATT", "SFAC", "UNIT"})
                    if (line.rfind(key, 0) == 0)
                        shelx_lines[code] += line + "\n";
            }
            shelx_lines[code] += "SYMM lines: " + std::to_string(symm);
        }
        expect_cctbx_rows(c, read_hkl(dir.path() / "num.hkl"));
        EXPECT_FALSE(images["sym"].empty());
        EXPECT_EQ(images["num"], images["sym"]);
        EXPECT_NE(shelx_lines["sym"].find("LATT "), std::string::npos);
        EXPECT_EQ(shelx_lines["num"], shelx_lines["sym"]);
        ++run;
    }
    EXPECT_EQ(run, numbers.size());
}

// The structure CIF of both origins (Rpa -1) and the geometry CIF of their distances (Jdi 3)
// name the origin of their operators, as gemmi reads the symbol
// (scripts/fixtures/cif_symbol_gemmi_check.py): origin choice 2, which the tables name without
// a suffix, carries ":2" ("F d -3 m" made gemmi expand the cell in origin choice 1). P b n m:1,
// an extra origin that only the suite's tables name, is left out.
TEST(KstrOriginChoice, TheStructureCifNamesTheOriginOfItsOperators) {
    lkrn_test::Scratch_Dir dir;
    if (lkrn_test::run_process("/usr/bin/python3", {"-c", "import gemmi"}, dir.path()).status != 0)
        GTEST_SKIP() << "python3-gemmi is not installed";
    write_pattern(dir.path() / "flat.dat");
    const std::string plain = "!Mat Pcr NLI Rpa Sym Sho\n   0   0   0   0   1   0\n";
    const std::string cif = "!Mat Pcr NLI Rpa Sym Sho\n   0   0   0  -1   1   0\n";
    const fs::path script = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "scripts" / "fixtures" /
                            "cif_symbol_gemmi_check.py";
    std::vector<std::string> args{script.string()};
    for (const Origin_Case &c : read_origin_fixture())
        for (const Origin_Setting &s : c.settings) {
            if (s.group == "P b n m:1")
                continue;
            SCOPED_TRACE(s.group);
            std::string t = origin_control_file(c, s, "flat.dat", 1.0, 0);
            // The structure CIF, and the geometry CIF of the distances (Jdi 3).
            for (const auto &[from, to] : std::vector<std::pair<std::string, std::string>>{
                     {plain, cif},
                     {"          0.0000   0   0\n!Contributions",
                      "          0.0000   0   1\n!Jvi Jdi Hel Sol Mom Ter  N_Domains\n"
                      "   0   3   0   0   0   0      0\n!Contributions"},
                     {s.group + "                   <--Space group symbol",
                      "! Max_dst(dist) (angles)  Bond-Valence Calc.\n      3.0000      0.0000\n" +
                          s.group + "                   <--Space group symbol"}}) {
                const std::size_t at = t.find(from);
                ASSERT_NE(at, std::string::npos) << from;
                t.replace(at, from.size(), to);
            }
            const std::string code = c.name + s.tag;
            lkrn_test::write_file(dir.path() / (code + ".pcr"), t);
            const Kstr_Run r = kstr(dir.path(), code);
            ASSERT_EQ(r.status, 0) << r.out;
            args.push_back(code + ".cif");
            args.push_back(code + "_1_dis.cif");
        }
    const auto p = lkrn_test::run_process("/usr/bin/python3", args, dir.path());
    EXPECT_EQ(p.status, 0) << p.out;
}

// The refined scale of a control file rewritten after its run.
double refined_scale(const fs::path &pcr_file) {
    const std::string pcr = lkrn_test::read_file(pcr_file);
    const std::size_t k = pcr.find("!  Scale");
    if (k == std::string::npos)
        return NAN;
    return std::stod(pcr.substr(pcr.find('\n', k) + 1));
}

// One pattern of anatase (origin choice 2 at scale 1), refined for the scale from half of it in
// both origins: the refinement's own sums and derivatives must find one scale for one structure
// (a sum over half the operators would refine it four times larger in origin choice 1).
TEST(KstrOriginChoice, ARefinementFindsOneScaleInBothOrigins) {
    const std::vector<Origin_Case> cases = read_origin_fixture();
    ASSERT_EQ(cases.at(1).name, "anatase");
    const Origin_Case &c = cases.at(1);
    lkrn_test::Scratch_Dir dir;
    write_pattern(dir.path() / "flat.dat");
    lkrn_test::write_file(dir.path() / "made.pcr",
                          origin_control_file(c, c.settings.at(1), "flat.dat", 1.0, 0));
    const Kstr_Run made = kstr(dir.path(), "made");
    ASSERT_EQ(made.status, 0) << made.out;
    const std::vector<double> y = calculated_profile(dir.path() / "made.prf");
    ASSERT_EQ(y.size(), 3101u);
    write_pattern(dir.path() / "pattern.dat", y);
    std::vector<double> scales;
    for (const Origin_Setting &s : c.settings) {
        SCOPED_TRACE(s.group);
        const std::string code = "fit" + s.tag;
        lkrn_test::write_file(dir.path() / (code + ".pcr"),
                              origin_control_file(c, s, "pattern.dat", 0.5, 6));
        const Kstr_Run fit = kstr(dir.path(), code);
        ASSERT_EQ(fit.status, 0) << fit.out;
        scales.push_back(refined_scale(dir.path() / (code + ".pcr")));
    }
    ASSERT_EQ(scales.size(), 2u);
    EXPECT_GT(scales[1], 0.0);
    EXPECT_NEAR(scales[0], scales[1], 1e-3 * scales[1]);
}

// A magnetic phase (Jbt 10, the time reversal of each listed operator) in both origins of
// P b a n and C c c a, the structures of the fixture with a moment on the atom of the general
// position, searched by annealing and by Monte Carlo on integrated intensities of every h k l
// up to 3 3 2, only x of that atom free within 0.0005. The operators of origin 1 are listed
// as 1, 2z, 2x, 2y, then their inversion partners; those of origin 2 as 1, 2x, 2y, 2z, then
// -1: the two lists below are one magnetic group. The cost at the structure is one in both
// origins; in C c c a the reflections the centring forbids took moments that differed with
// the origin (cost 161.9 in origin 1, 155.1 in origin 2), no moment reaching them.
struct Magnetic_Setting {
    std::string group, reversal;
    std::vector<std::array<double, 5>> atoms; // x y z Biso Occ; the last one magnetic
};

struct Magnetic_Origin_Case {
    std::string name, cell;
    Magnetic_Setting settings[2];
};

const Magnetic_Origin_Case Magnetic_Origin_Cases[] = {
    {"pban_unprimed",
     "8.210000   7.640000   4.020000",
     {{"P b a n:1",
       "   1   1   1   1   1   1   1   1",
       {{0.0, 0.0, 0.5, 0.5, 0.25}, {0.271, 0.0, 0.0, 0.6, 0.5}, {0.118, 0.224, 0.337, 0.9, 1}}},
      {"P b a n",
       "   1   1   1   1   1",
       {{0.25, 0.25, 0.5, 0.5, 0.25},
        {0.521, 0.25, 0.0, 0.6, 0.5},
        {0.368, 0.474, 0.337, 0.9, 1}}}}},
    {"pban_primed",
     "8.210000   7.640000   4.020000",
     {{"P b a n:1",
       "   1  -1  -1   1  -1   1   1  -1",
       {{0.0, 0.0, 0.5, 0.5, 0.25}, {0.271, 0.0, 0.0, 0.6, 0.5}, {0.118, 0.224, 0.337, 0.9, 1}}},
      {"P b a n",
       "   1  -1   1  -1  -1",
       {{0.25, 0.25, 0.5, 0.5, 0.25},
        {0.521, 0.25, 0.0, 0.6, 0.5},
        {0.368, 0.474, 0.337, 0.9, 1}}}}},
    {"ccca_unprimed",
     "7.310000  11.220000   6.450000",
     {{"C c c a:1",
       "   1   1   1   1   1   1   1   1",
       {{0.0, 0.25, 0.25, 0.8, 0.5}, {0.0, 0.0, 0.168, 0.6, 0.5}, {0.151, 0.086, 0.302, 1, 1}}},
      {"C c c a",
       "   1   1   1   1   1",
       {{0.5, 0.5, 0.0, 0.8, 0.5}, {0.5, 0.25, 0.918, 0.6, 0.5}, {0.651, 0.336, 0.052, 1, 1}}}}},
    {"ccca_primed",
     "7.310000  11.220000   6.450000",
     {{"C c c a:1",
       "   1  -1  -1   1  -1   1   1  -1",
       {{0.0, 0.25, 0.25, 0.8, 0.5}, {0.0, 0.0, 0.168, 0.6, 0.5}, {0.151, 0.086, 0.302, 1, 1}}},
      {"C c c a",
       "   1  -1   1  -1  -1",
       {{0.5, 0.5, 0.0, 0.8, 0.5}, {0.5, 0.25, 0.918, 0.6, 0.5}, {0.651, 0.336, 0.052, 1, 1}}}}},
};

std::string magnetic_search_file(const Magnetic_Origin_Case &c, const Magnetic_Setting &s,
                                 const std::string &cry, std::string &lacking) {
    std::string text =
        lkrn_test::read_file(fs::path(LATKERN_TEST_DATA) / "global_opt" / "pbso4_anneal.pcr");
    auto replace = [&](const std::string &from, const std::string &to) {
        const std::size_t at = text.find(from);
        if (at == std::string::npos) {
            lacking = from;
            return false;
        }
        text.replace(at, from.size(), to);
        return true;
    };
    if (!replace("pbso4_anneal.int", "mag.int") ||
        !replace("   1   0   0   4   3   0   0", "   1   0   0   1" + cry + "   0   0") ||
        !replace("      4    !Number", "      1    !Number") ||
        !replace("   5   0   0   0   0   0   0          0.0000",
                 "   3   0   0  10   0   0   0          0.0000") ||
        !replace(" 100.0000   0.0000", "   1.0000   0.0000") ||
        !replace("   8.464680   5.388000   6.946780", "   " + c.cell))
        return "";
    const std::size_t a = text.find("P n m a    "), b = text.find("!------->");
    const char *names[] = {"A1", "A2", "Mn"}, *types[] = {"O", "O", "MMN3"};
    char line[160];
    std::snprintf(line, sizeof line, "%-20s Mag <--Space group symbol\n", s.group.c_str());
    std::string atoms = line + s.reversal + "\n";
    for (std::size_t i = 0; i < 3; ++i) {
        const auto &v = s.atoms[i];
        const bool mag = i == 2;
        std::snprintf(line, sizeof line,
                      "%-6s %-5s %d   0 %9.5f %9.5f %9.5f %9.5f %9.5f   %d    0\n", names[i],
                      types[i], mag ? 1 : 0, v[0], v[1], v[2], v[3], v[4], mag ? 1 : 0);
        atoms += line;
        atoms += std::string(mag ? "                     11.00" : "                      0.00") +
                 "     0.00     0.00     0.00     0.00\n";
        if (mag)
            atoms += "           1.00000  0.50000  2.00000  0.00000  0.00000  0.00000  0.00000\n"
                     "              0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
    }
    text.replace(a, b - a, atoms);
    const double x = s.atoms[2][0];
    std::snprintf(line, sizeof line, "   1  %10.5f  %10.5f      0.0001   0  X\n", x - 0.0005,
                  x + 0.0005);
    const std::size_t l0 = text.find('\n', text.find("! Limits for selected")) + 1;
    text.replace(l0, text.find("!  T_ini") - l0, line);
    text.replace(text.find("!  T_ini"), std::string::npos,
                 cry == "   3"
                     ? "!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf  Seed_Random\n"
                       "  5.00000   0.8500  0.00200        2        2        0           77\n"
                       "! NCyclM   Nsolu Num_Ref Nscalef  NAlgor\n"
                       "      20       1       0       0       0\n"
                       "! ISwap     Var-Real/Imag\n       0       0\n"
                     : "! Nconfg   Nsolu  Num_Ref  Nscalef\n     200       1       0       0\n");
    return text;
}

// The cost of the one solution, after the text that heads it.
double solution_cost(const std::string &out, const std::string &head) {
    const std::size_t at = out.find(" Sol#: 1 " + head);
    return at == std::string::npos ? -1.0 : std::atof(out.c_str() + at + 9 + head.size());
}

TEST(KstrOriginChoice, AMagneticSearchCostsTheSameInBothOrigins) {
    std::string data = "mag F^2\n(3i4,2f12.3,i4)\n1.909 0 0\n";
    for (int h = 0; h < 4; ++h)
        for (int k = 0; k < 4; ++k)
            for (int l = 0; l < 3; ++l)
                if (h + k + l > 0) {
                    char row[64];
                    std::snprintf(row, sizeof row, "%4d%4d%4d%12.3f%12.3f%4d\n", h, k, l,
                                  10.0 + h + 2 * k + 3 * l, 1.0, 1);
                    data += row;
                }
    // The annealing repeats its seed; the Monte Carlo search (Cry 2) has no seed line and takes
    // the clock's, so its best of 200 draws moves by some 0.005 from run to run.
    struct Kind {
        std::string cry, head;
        double tolerance;
    };
    const Kind kinds[] = {{"   3", "<R-factor(F2)>:", 0.005}, {"   2", "RF2=", 0.03}};
    for (const Magnetic_Origin_Case &c : Magnetic_Origin_Cases)
        for (const auto &[cry, head, tolerance] : kinds) {
            SCOPED_TRACE(c.name + " Cry" + cry);
            double cost[2] = {-1, -1};
            std::size_t forbidden[2] = {0, 0};
            for (int o = 0; o < 2; ++o) {
                lkrn_test::Scratch_Dir dir;
                std::string lacking;
                const std::string text = magnetic_search_file(c, c.settings[o], cry, lacking);
                ASSERT_FALSE(text.empty()) << lacking;
                lkrn_test::write_file(dir.path() / "mag.pcr", text);
                lkrn_test::write_file(dir.path() / "mag.int", data);
                const auto r = lkrn_test::run_process(KSTR_PATH, {"mag"}, dir.path());
                ASSERT_EQ(r.status, 0) << r.out;
                const std::string out = lkrn_test::read_file(dir.path() / "mag.out");
                cost[o] = solution_cost(out, head);
                for (std::size_t at = out.find("is forbidden"); at != std::string::npos;
                     at = out.find("is forbidden", at + 1))
                    ++forbidden[o];
            }
            EXPECT_GT(cost[0], 0.0);
            EXPECT_NEAR(cost[0], cost[1], tolerance);
            EXPECT_EQ(forbidden[0], forbidden[1]);
        }
}

} // namespace
