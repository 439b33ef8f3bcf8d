// kstr on one structure in hexagonal and in rhombohedral axes (R -3 c, R -3 m, R 3 m, R 3): the
// reflections, multiplicities and |F|^2 of both against python3-cctbx's direct sums
// (tests/data/structure_factors/rhombohedral_axes.txt, written by
// scripts/fixtures/make_rhombohedral_axes_fixture.py), the weight fractions of a two-phase
// refinement with one phase in either setting, the hexagonal setting named by the group's
// number, and the refusal of a cell that its group's metric does not allow.
#include <gtest/gtest.h>

#include <cmath>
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

const fs::path Rhombohedral_Fixture =
    fs::path(LATKERN_TEST_DATA) / "structure_factors" / "rhombohedral_axes.txt";

struct Rhombohedral_Atom {
    std::string label, type;
    double x, y, z, occ, biso;
};

struct Rhombohedral_Reference_Row {
    int orbit, mult;
    double d, f2;
    int hex_orbit; // 0 in hexagonal axes
};

struct Rhombohedral_Setting {
    std::string group;
    double cell[6];
    std::vector<Rhombohedral_Atom> atoms;
    std::map<std::vector<int>, Rhombohedral_Reference_Row> refl; // by h k l
    std::map<int, Rhombohedral_Reference_Row> orbits;            // by orbit number
};

struct Rhombohedral_Case {
    std::string name;
    Rhombohedral_Setting hex, rho;
};

std::vector<Rhombohedral_Case> read_rhombohedral_fixture() {
    std::ifstream in(Rhombohedral_Fixture);
    std::vector<Rhombohedral_Case> cases;
    Rhombohedral_Setting *s = nullptr;
    for (std::string line; std::getline(in, line);) {
        std::istringstream w(line);
        std::string key;
        w >> key;
        if (key == "case") {
            cases.emplace_back();
            w >> cases.back().name;
        } else if (key == "setting") {
            std::string tag;
            w >> tag;
            s = tag == "H" ? &cases.back().hex : &cases.back().rho;
        } else if (key == "cell") {
            for (double &v : s->cell)
                w >> v;
        } else if (key == "group") {
            std::getline(w >> std::ws, s->group);
        } else if (key == "atom") {
            Rhombohedral_Atom a;
            w >> a.label >> a.type >> a.x >> a.y >> a.z >> a.occ >> a.biso;
            s->atoms.push_back(a);
        } else if (key == "refl") {
            std::vector<int> h(3);
            Rhombohedral_Reference_Row r{};
            w >> h[0] >> h[1] >> h[2] >> r.orbit >> r.mult >> r.d >> r.f2;
            if (!(w >> r.hex_orbit))
                r.hex_orbit = 0;
            s->refl[h] = r;
            s->orbits[r.orbit] = r;
        }
    }
    return cases;
}

struct Phase {
    std::string name;
    const Rhombohedral_Setting *s;
    double scale;
    double scale_code = 0;
};

// The control file of a neutron run at 1.54 A over 2theta 10-72 degrees (d > 1.31 A, inside
// the fixture's 1.25 A): Hkl 2 lists every reflection with its F^2, Prf 3 writes the profile in
// columns.
std::string rhombohedral_control_file(const std::string &title, const std::string &data,
                                      const std::vector<Phase> &phases, int cycles) {
    int refined = 0;
    for (const Phase &p : phases)
        refined += p.scale_code != 0;
    std::string t = title + "\n";
    t += "NPATT      1       1\nW_PAT   1.000\n";
    t += "!Nph Dum Ias Nre Cry Opt Aut\n   " + std::to_string(phases.size()) +
         "   0   0   0   0   0   0\n";
    t += "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n"
         "   1   7   0   0   0   0   0   0   0   0   0   0   0   0\n";
    t += "!File names of data(patterns) files\n" + data + "\n!\n";
    t += "!Mat Pcr NLI Rpa Sym Sho\n   0   0   0   0   1   0\n";
    t += "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n"
         "   0   0   1   0   0   0   3  10   2   0   0\n!\n";
    t += "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n"
         " 1.540000 1.540000  0.00000   40.000 10.0000  0.0000  0.0000  180.00    0.0000  0.0000\n";
    t += "!NCY  Eps  R_at  R_an  R_pr  R_gl\n " + std::to_string(cycles) +
         "  0.01  1.00  1.00  1.00  1.00\n";
    t += "!     Thmin       Step       Thmax    PSD    Sent0\n"
         "    10.0000   0.020000    72.0000   0.000   0.000\n!\n";
    t += "      " + std::to_string(refined) + "    !Number of refined parameters\n";
    t += "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE\n"
         "  0.00000    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0\n";
    t += "!   Background coefficients/codes\n"
         "      10.000       0.000       0.000       0.000       0.000       0.000\n"
         "        0.00        0.00        0.00        0.00        0.00        0.00\n";
    for (const Phase &p : phases) {
        const Rhombohedral_Setting &s = *p.s;
        t += "!-------------------------------------------------------------------------------\n";
        t += p.name + "\n!\n!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n   " +
             std::to_string(s.atoms.size()) + "   0   0   0   0   0   0          0.0000   0   0\n";
        t += "!Contributions (0/1) of this phase to the  1 patterns\n 1\n";
        t += "!Irf Npr Jtyp  Nsp_Ref Ph_Shift\n   0   7    1      0      0\n";
        t += "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc\n"
             "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n!\n";
        t += s.group + "                   <--Space group symbol\n";
        t += "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n";
        for (const Rhombohedral_Atom &a : s.atoms) {
            t += a.label + "  " + a.type + "  " + fmt("%10.6f", a.x) + fmt("%10.6f", a.y) +
                 fmt("%10.6f", a.z) + fmt("%10.6f", a.biso) + fmt("%11.8f", a.occ) +
                 "   0   0   0    0\n";
            t += "                   0.00     0.00     0.00     0.00     0.00\n";
        }
        t += "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n" +
             fmt("%14.6f", p.scale) +
             "     0.00000   0.00000   0.00000   0.00000   0.00000       0\n" +
             fmt("%10.2f", p.scale_code) + "     0.000     0.000     0.000     0.000     0.000\n";
        t += "!       U         V          W           X          Y        GauSiz   LorSiz "
             "Size-Model\n"
             "   0.010000  -0.010000   0.020000   0.000000   0.000000   0.000000   0.000000    0\n"
             "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n";
        t += "!     a          b         c        alpha      beta       gamma\n";
        for (double v : s.cell)
            t += fmt("%12.6f", v);
        t += "\n    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n";
        t += "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L\n"
             "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
             "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
    }
    t += "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n      10.000      72.000       1\n";
    return t;
}

// The number that follows key on the first line holding it.
double value_after(const std::string &text, const std::string &key, std::size_t from = 0) {
    const std::size_t k = text.find(key, from);
    if (k == std::string::npos)
        return NAN;
    return std::stod(text.substr(k + key.size()));
}

// Each setting against cctbx, then the two settings against each other: the same reflections
// with the same multiplicities and angles, |F|^2 of the primitive cell a ninth of the
// hexagonal cell's (a third of its atoms), the group's 12 or 36 operators with their lattice.
TEST(KstrRhombohedralAxes, BothSettingsGiveTheReflectionsAndF2OfCctbx) {
    const std::vector<Rhombohedral_Case> cases = read_rhombohedral_fixture();
    ASSERT_EQ(cases.size(), 4u);
    for (const Rhombohedral_Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        write_pattern(dir.path() / "flat.dat");
        std::map<std::string, std::vector<Listed>> listed;
        std::map<std::string, std::string> listing;
        for (const auto &[code, s] : {std::pair{"hex", &c.hex}, std::pair{"rho", &c.rho}}) {
            SCOPED_TRACE(s->group);
            lkrn_test::write_file(
                dir.path() / (std::string(code) + ".pcr"),
                rhombohedral_control_file(c.name, "flat.dat", {{c.name, s, 1.0}}, 0));
            const Kstr_Run r = kstr(dir.path(), code);
            ASSERT_EQ(r.status, 0) << r.out;
            listing[code] = r.listing;
            listed[code] = read_hkl(dir.path() / (std::string(code) + ".hkl"));
            const auto &l = listed[code];
            // Every orbit of cctbx inside the range once, with its multiplicity and F^2.
            int expected = 0;
            for (const auto &[n, o] : s->orbits)
                expected += o.d > 1.54 / (2 * std::sin(36.0 * M_PI / 180)) + 1e-4;
            EXPECT_EQ(static_cast<int>(l.size()), expected);
            for (const Listed &x : l) {
                const auto it = s->refl.find(x.h);
                ASSERT_NE(it, s->refl.end()) << x.h[0] << " " << x.h[1] << " " << x.h[2];
                EXPECT_EQ(x.mult, it->second.mult) << x.h[0] << " " << x.h[1] << " " << x.h[2];
                EXPECT_NEAR(x.f2, it->second.f2, 2e-3 * it->second.f2 + 2e-3)
                    << x.h[0] << " " << x.h[1] << " " << x.h[2];
            }
        }
        const bool centric = c.hex.group.find('-') != std::string::npos;
        // The group as listed: operators of the general position and lattice.
        EXPECT_NE(listing["rho"].find("Lattice type  P: { 000 }"), std::string::npos);
        EXPECT_NE(listing["hex"].find("Lattice type  R: { 000; 2/3 1/3 1/3; 1/3 2/3 2/3   }+"),
                  std::string::npos);
        const double m_rho =
            value_after(listing["rho"], "multiplicity of the general position is:");
        const double m_hex =
            value_after(listing["hex"], "multiplicity of the general position is:");
        EXPECT_EQ(m_hex, 3 * m_rho);
        EXPECT_EQ(m_rho, centric ? 12 : (c.hex.group.find(" m") != std::string::npos ? 6 : 3));
        // A third of the hexagonal cell's content and mass.
        const double z_rho = value_after(listing["rho"], "The suggested value of ATZ is");
        const double z_hex = value_after(listing["hex"], "The suggested value of ATZ is");
        EXPECT_NEAR(z_hex, 3 * z_rho, 0.02);
        // The two listings reflection for reflection.
        ASSERT_EQ(listed["rho"].size(), listed["hex"].size());
        std::map<int, const Listed *> hex_by_orbit;
        for (const Listed &x : listed["hex"])
            hex_by_orbit[c.hex.refl.at(x.h).orbit] = &x;
        for (const Listed &x : listed["rho"]) {
            const auto h = hex_by_orbit.find(c.rho.refl.at(x.h).hex_orbit);
            ASSERT_NE(h, hex_by_orbit.end());
            EXPECT_EQ(x.mult, h->second->mult);
            EXPECT_NEAR(x.two_theta, h->second->two_theta, 2e-4);
            EXPECT_NEAR(9 * x.f2, h->second->f2, 2e-3 * h->second->f2 + 1e-2);
        }
    }
}

// A rhombohedral group named by its number is the hexagonal setting with its R centring: the
// number's first character is no lattice letter (167 summed corundum as a primitive group, F^2
// a ninth of cctbx's), and its content is the hexagonal cell's.
TEST(KstrRhombohedralAxes, TheGroupNumberGivesTheHexagonalSetting) {
    const std::map<std::string, std::string> numbers = {
        {"corundum", "167"}, {"bismuth", "166"}, {"r3m", "160"}, {"r3", "146"}};
    const std::vector<Rhombohedral_Case> cases = read_rhombohedral_fixture();
    ASSERT_EQ(cases.size(), numbers.size());
    for (const Rhombohedral_Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        write_pattern(dir.path() / "flat.dat");
        const Rhombohedral_Setting num = [&] {
            Rhombohedral_Setting n = c.hex;
            n.group = numbers.at(c.name);
            return n;
        }();
        std::map<std::string, std::string> listing;
        for (const auto &[code, s] : {std::pair{"hex", &c.hex}, std::pair{"num", &num}}) {
            lkrn_test::write_file(
                dir.path() / (std::string(code) + ".pcr"),
                rhombohedral_control_file(c.name, "flat.dat", {{c.name, s, 1.0}}, 0));
            const Kstr_Run r = kstr(dir.path(), code);
            ASSERT_EQ(r.status, 0) << r.out;
            listing[code] = r.listing;
        }
        const std::vector<Listed> l = read_hkl(dir.path() / "num.hkl");
        int expected = 0;
        for (const auto &[n, o] : c.hex.orbits)
            expected += o.d > 1.54 / (2 * std::sin(36.0 * M_PI / 180)) + 1e-4;
        EXPECT_EQ(static_cast<int>(l.size()), expected);
        for (const Listed &x : l) {
            const auto it = c.hex.refl.find(x.h);
            ASSERT_NE(it, c.hex.refl.end()) << x.h[0] << " " << x.h[1] << " " << x.h[2];
            EXPECT_EQ(x.mult, it->second.mult) << x.h[0] << " " << x.h[1] << " " << x.h[2];
            EXPECT_NEAR(x.f2, it->second.f2, 2e-3 * it->second.f2 + 2e-3)
                << x.h[0] << " " << x.h[1] << " " << x.h[2];
        }
        EXPECT_NE(listing["num"].find("Lattice type  R: { 000; 2/3 1/3 1/3; 1/3 2/3 2/3   }+"),
                  std::string::npos);
        EXPECT_EQ(value_after(listing["num"], "The suggested value of ATZ is"),
                  value_after(listing["hex"], "The suggested value of ATZ is"));
    }
}

// The weight fractions (%) of the listing's Bragg table, phase by phase.
std::vector<double> weight_fractions(const std::string &listing) {
    std::vector<double> w;
    for (std::size_t k = listing.find("Fract(%):"); k != std::string::npos;
         k = listing.find("Fract(%):", k + 1))
        w.push_back(value_after(listing, "Fract(%):", k));
    return w;
}

// Corundum and rutile at equal scales make 94/6 weight % (S V ATZ: 155985 against 9972). The
// pattern they give, refined for the two scales with corundum in either setting, gives the same
// fractions back: in rhombohedral axes the scale is nine times larger and V ATZ nine times
// smaller.
TEST(KstrRhombohedralAxes, WeightFractionsOfTwoPhasesDoNotDependOnTheSetting) {
    const std::vector<Rhombohedral_Case> cases = read_rhombohedral_fixture();
    const Rhombohedral_Setting &hex = cases.at(0).hex, &rho = cases.at(0).rho;
    ASSERT_EQ(cases.at(0).name, "corundum");
    Rhombohedral_Setting rutile;
    rutile.group = "P 42/m n m";
    const double cell[6] = {4.5937, 4.5937, 2.9587, 90, 90, 90};
    std::copy(std::begin(cell), std::end(cell), rutile.cell);
    rutile.atoms = {{"Ti", "Ti", 0, 0, 0, 0.125, 0.42},
                    {"O", "O", 0.30478, 0.30478, 0, 0.25, 0.52}};
    lkrn_test::Scratch_Dir dir;
    write_pattern(dir.path() / "flat.dat");
    lkrn_test::write_file(
        dir.path() / "made.pcr",
        rhombohedral_control_file("made", "flat.dat",
                                  {{"Corundum", &hex, 1000.0}, {"Rutile", &rutile, 1000.0}}, 0));
    const Kstr_Run made = kstr(dir.path(), "made");
    ASSERT_EQ(made.status, 0) << made.out;
    const std::vector<double> truth = weight_fractions(made.listing);
    ASSERT_EQ(truth.size(), 2u) << made.listing;
    EXPECT_NEAR(truth[0], 94.0, 0.1);
    EXPECT_NEAR(truth[1], 6.0, 0.1);
    const std::vector<double> y = calculated_profile(dir.path() / "made.prf");
    ASSERT_EQ(y.size(), 3101u);
    write_pattern(dir.path() / "pattern.dat", y);
    // The profile file keeps whole counts: the fractions refined from it are the made ones to
    // about 0.1 %, and those of the two settings equal to the listing's last digit.
    std::map<std::string, std::vector<double>> refined;
    const Rhombohedral_Setting num = [&] {
        Rhombohedral_Setting n = hex;
        n.group = "167";
        return n;
    }();
    for (const auto &[code, s] :
         {std::pair{"hex", &hex}, std::pair{"rho", &rho}, std::pair{"num", &num}}) {
        SCOPED_TRACE(code);
        lkrn_test::write_file(dir.path() / (std::string(code) + ".pcr"),
                              rhombohedral_control_file(
                                  code, "pattern.dat",
                                  {{"Corundum", s, 400.0, 11.0}, {"Rutile", &rutile, 2500.0, 21.0}},
                                  8));
        const Kstr_Run r = kstr(dir.path(), code);
        ASSERT_EQ(r.status, 0) << r.out;
        const std::vector<double> w = weight_fractions(r.listing);
        ASSERT_EQ(w.size(), 2u);
        EXPECT_NEAR(w[0], truth[0], 0.15);
        EXPECT_NEAR(w[1], truth[1], 0.15);
        refined[code] = w;
    }
    EXPECT_NEAR(refined["rho"][0], refined["hex"][0], 0.011);
    EXPECT_NEAR(refined["rho"][1], refined["hex"][1], 0.011);
    EXPECT_NEAR(refined["num"][0], refined["hex"][0], 0.011);
    EXPECT_NEAR(refined["num"][1], refined["hex"][1], 0.011);
}

// A cell that its group's metric does not allow stops the reading, naming the file, the group and
// what the metric needs: the constraints would otherwise make a 55 degree cell one of 90, 90 and
// 120 degrees. Rounding of a cell that fits is no contradiction.
TEST(KstrRhombohedralAxes, ACellThatContradictsItsGroupIsRefused) {
    const std::vector<Rhombohedral_Case> cases = read_rhombohedral_fixture();
    const Rhombohedral_Setting &hex = cases.at(0).hex, &rho = cases.at(0).rho;
    struct Row {
        const char *what;
        const Rhombohedral_Setting *atoms; // the atoms, with the group and cell below
        std::string group;
        const double *cell;
        std::vector<std::string> message; // empty: the run goes through
    };
    const double rounded[6] = {4.7602, 4.7604, 12.9933, 90.0, 90.001, 120.0};
    const std::vector<Row> rows{
        {"rhombohedral cell, hexagonal-axes symbol",
         &rho,
         "R -3 c",
         rho.cell,
         {" => Phase#  1: the cell in bad.pcr does not fit space group \"R -3 c\"",
          "Its metric needs a = b, alpha = beta = 90, gamma = 120",
          "A cell in rhombohedral axes takes the symbol with \":R\": \"R -3 c :R\""}},
        {"hexagonal cell, rhombohedral-axes symbol",
         &hex,
         "R -3 c :R",
         hex.cell,
         {" => Phase#  1: the cell in bad.pcr does not fit space group \"R -3 c :R\"",
          "Its metric needs a = b = c, alpha = beta = gamma (rhombohedral axes)"}},
        {"hexagonal cell rounded", &hex, "R -3 c", rounded, {}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        lkrn_test::Scratch_Dir dir;
        write_pattern(dir.path() / "flat.dat");
        Rhombohedral_Setting s = *r.atoms;
        s.group = r.group;
        std::copy(r.cell, r.cell + 6, s.cell);
        lkrn_test::write_file(
            dir.path() / "bad.pcr",
            rhombohedral_control_file("corundum", "flat.dat", {{"Corundum", &s, 1.0}}, 0));
        const Kstr_Run k = kstr(dir.path(), "bad");
        if (r.message.empty()) {
            EXPECT_EQ(k.status, 0) << k.out;
            continue;
        }
        EXPECT_EQ(k.status, 1);
        for (const std::string &m : r.message)
            EXPECT_NE(k.out.find(m), std::string::npos) << m << "\n" << k.out;
        EXPECT_FALSE(fs::exists(dir.path() / "bad.hkl"));
    }
}

} // namespace
