// Atoms that scatter with f' and f'' of their own (Typ ANOM, N_t 4) in single-crystal X-ray
// runs of kstr: every reflection's F^2, Friedel mates apart, against cctbx's |F(h)|^2 with
// the same f' and f''; the structure CIF (Rpa -1) read back by gemmi, each site's element
// and the dispersion of its atom type; the elements of the 3-D viewer file and of the
// distance run's structure file. Labels of one-letter elements with a number ("S1", "U1")
// left the object without a form factor; the CIF typed such a site "AnOM", the other files
// "An".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/kstr_run_files.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

struct Ao_Atom {
    std::string label, element;
    double x, y, z, b;
    std::optional<std::pair<double, double>> own; // f', f'' of an ANOM atom
    double occ;                                   // site share of the general position
};

struct Ao_Case {
    std::string name, group, cctbx_group;
    bool acentric; // the file lists Friedel mates apart
    double lambda;
    std::vector<double> cell;
    std::vector<Ao_Atom> atoms;
    friend void PrintTo(const Ao_Case &c, std::ostream *os) { *os << c.name; }
};

const std::pair<double, double> Ao_S{0.319, 0.557}, Ao_U{-10.673, 9.654}, Ao_K{0.5, 1.5},
    Ao_Zn{-1.9, 0.9}, Ao_Br{-0.3, 2.46};

// Non-centrosymmetric groups (Friedel mates differ) and a centrosymmetric control; labels
// with and without a number after one- and two-letter elements.
const Ao_Case Ao_Cases[] = {
    {"ZnS_S1_CuKa",
     "F -4 3 m",
     "F -4 3 m",
     true,
     1.54056,
     {5.4093, 5.4093, 5.4093, 90, 90, 90},
     {{"Zn", "Zn", 0, 0, 0, 0.5, {}, 1.0 / 24},
      {"S1", "S", 0.25, 0.25, 0.25, 0.6, Ao_S, 1.0 / 24}}},
    {"UO2_U1_MoKa",
     "F m -3 m",
     "F m -3 m",
     false,
     0.70926,
     {5.47, 5.47, 5.47, 90, 90, 90},
     {{"U1", "U", 0, 0, 0, 0.3, Ao_U, 1.0 / 48}, {"O1", "O", 0.25, 0.25, 0.25, 0.6, {}, 2.0 / 48}}},
    {"P212121_K1_CuKa",
     "P 21 21 21",
     "P 21 21 21",
     true,
     1.54056,
     {5.9, 7.3, 8.8, 90, 90, 90},
     {{"Fe1", "Fe", 0.11, 0.22, 0.31, 0.6, {}, 1.0},
      {"K1", "K", 0.41, 0.13, 0.67, 0.8, Ao_K, 1.0},
      {"O1", "O", 0.75, 0.55, 0.05, 1.0, {}, 1.0}}},
    {"P63mc_Zn1_CuKa",
     "P 63 m c",
     "P 63 m c",
     true,
     1.54056,
     {3.2498, 3.2498, 5.2066, 90, 90, 120},
     {{"Zn1", "Zn", 1.0 / 3, 2.0 / 3, 0, 0.6, Ao_Zn, 2.0 / 12},
      {"O1", "O", 1.0 / 3, 2.0 / 3, 0.3819, 0.8, {}, 2.0 / 12}}},
    {"P21_Br_MoKa",
     "P 1 21 1",
     "P 1 21 1",
     true,
     0.70926,
     {5.3, 6.4, 7.1, 90, 104, 90},
     {{"Br", "Br", 0.13, 0.21, 0.34, 0.6, Ao_Br, 1.0},
      {"C1", "C", 0.4, 0.05, 0.7, 1.0, {}, 1.0},
      {"N1", "N", 0.8, 0.6, 0.1, 1.0, {}, 1.0}}},
};

std::string ao_num(double v, int w, int d) {
    char b[40];
    std::snprintf(b, sizeof b, "%*.*f", w, d, v);
    return b;
}

std::string ao_pcr(const Ao_Case &c) {
    std::ostringstream o;
    o << c.name << "\n"
      << "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
      << "   0   0   1   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   0\n"
      << "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
      << "   0   0   0   0   1   0   0   0   0   0   0  -1   0   0   0   0   0\n"
      << "!NCY  Eps  R_at  R_an  R_pr  R_gl   Thmin   Step   Thmax   PSD  Sent0\n"
      << "  1  0.01  1.00  1.00  1.00  1.00  0.0000 0.0000  0.0000 0.000 0.000\n"
      << "      0    !Number of refined parameters\n"
      << c.name << "\n"
      << "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth     ATZ    Nvk Npr More\n"
      << ao_num(static_cast<double>(c.atoms.size()), 4, 0)
      << "   0   0 0.0 0.0 1.0   0   4   0   0   0       0.000   0   0   1\n"
      << "!Jvi Jdi Hel Sol Mom Ter  N_Domains\n   0   3   0   0   0   0      0\n!\n"
      << "! Max_dst(dist) (angles)  Bond-Valence Calc.\n      3.0000      2.6000\n"
      << c.group << "                 <--Space group symbol\n"
      << "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n";
    const std::string codes = "                   0.00     0.00     0.00     0.00     0.00\n";
    const std::string zeros =
        "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n";
    for (const Ao_Atom &a : c.atoms) {
        std::string label = a.label;
        label.resize(7, ' ');
        o << label << (a.own ? "ANOM  " : (a.element + std::string(6 - a.element.size(), ' ')))
          << ao_num(a.x, 10, 5) << ao_num(a.y, 10, 5) << ao_num(a.z, 10, 5) << ao_num(a.b, 10, 5)
          << ao_num(a.occ, 11, 7) << "   0   0" << (a.own ? "   4" : "   0") << "    0\n"
          << codes;
        if (a.own)
            o << ao_num(a.own->first, 10, 4) << ao_num(a.own->second, 10, 4)
              << "    0.0000    0.0000    0.0000    0.0000    0.0000\n"
              << zeros << "    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000\n"
              << zeros;
    }
    o << "!  Scale Factors\n"
      << "   1.0000   0.0000   0.0000   0.0000   0.0000   0.0000   1\n"
      << "     0.00     0.00     0.00     0.00     0.00     0.00\n"
      << "!  Extinction Parameters\n"
      << "   0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000   0\n"
      << "     0.00       0.00       0.00       0.00       0.00       0.00       0.00\n"
      << "!     a          b         c        alpha      beta       gamma      #Cell Info\n";
    for (double v : c.cell)
        o << ao_num(v, 11, 6);
    o << "\n    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
      << "! x-Lambda/2  +          Not yet used parameters\n"
      << "    0.00000     0.00000     0.00000     0.00000     0.00000\n"
      << "       0.00        0.00        0.00        0.00        0.00\n";
    return o.str();
}

using Ao_Hkl = std::array<int, 3>;

// F2obs and F2cal of the final reflection list of the listing.
std::map<Ao_Hkl, std::pair<double, double>> ao_listed(const fs::path &out) {
    std::map<Ao_Hkl, std::pair<double, double>> rows;
    bool on = false;
    for (const std::string &l : lkrn_test::lines_of(lkrn_test::read_file(out))) {
        if (l.rfind("   h   k   l ivk   cod", 0) == 0) {
            on = true;
            rows.clear();
            continue;
        }
        std::istringstream in(l);
        Ao_Hkl h;
        int ivk, cod;
        double obs, cal;
        if (on && in >> h[0] >> h[1] >> h[2] >> ivk >> cod >> obs >> cal)
            rows[h] = {obs, cal};
        else if (on && !rows.empty())
            on = false;
    }
    return rows;
}

class KstrAnomalousObjects : public testing::TestWithParam<Ao_Case> {};

TEST_P(KstrAnomalousObjects, OwnDispersionReachesTheIntensitiesAndTheCif) {
    const Ao_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    if (!lkrn_test::references_installed("cctbx.xray, gemmi", dir.path()))
        GTEST_SKIP() << "python3-cctbx or python3-gemmi is not installed";
    std::vector<std::string> args = {"int", "x.int", ao_num(c.lambda, 0, 5)};
    for (double v : c.cell)
        args.push_back(ao_num(v, 0, 6));
    args.push_back(c.cctbx_group);
    for (const Ao_Atom &a : c.atoms) {
        std::string s = a.label + ":" + a.element + ":" + ao_num(a.x, 0, 6) + ":" +
                        ao_num(a.y, 0, 6) + ":" + ao_num(a.z, 0, 6) + ":" + ao_num(a.b, 0, 4);
        if (a.own)
            s += ":" + ao_num(a.own->first, 0, 4) + ":" + ao_num(a.own->second, 0, 4);
        args.push_back(s);
    }
    const auto ref = lkrn_test::run_fixture_script("anomalous_objects_cctbx.py", args, dir.path());
    ASSERT_EQ(ref.status, 0) << ref.out;
    std::map<std::string, std::pair<double, double>> dispersion; // label -> f', f''
    for (const std::string &l : lkrn_test::lines_of(ref.out)) {
        std::istringstream in(l);
        std::string label;
        double fp, fpp;
        if (in >> label >> fp >> fpp)
            dispersion[label] = {fp, fpp};
    }
    lkrn_test::write_file(dir.path() / "x.pcr", ao_pcr(c));
    const auto r = lkrn_test::run_process(KSTR_PATH, {"x"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;

    // Every reflection and its Friedel mate at cctbx's |F(h)|^2: the table's three decimals
    // of f' and f'' for the other atoms leave a few parts in 10^4.
    const auto rows = ao_listed(dir.path() / "x.out");
    ASSERT_GE(rows.size(), 8u);
    double top = 0, diff = 0, sum = 0;
    int mates = 0;
    for (const auto &[h, v] : rows) {
        top = std::max(top, v.first);
        diff += std::fabs(v.second - v.first);
        sum += v.first;
        mates += rows.count({-h[0], -h[1], -h[2]}) > 0;
    }
    EXPECT_EQ(mates > 0, c.acentric);
    EXPECT_LT(diff / sum, 2e-3);
    for (const auto &[h, v] : rows)
        EXPECT_NEAR(v.second, v.first, 2e-3 * v.first + 1e-3 * top)
            << h[0] << " " << h[1] << " " << h[2];

    // gemmi finds each site's element, and its type's f' f'': the atom's own for ANOM atoms,
    // the table's for the others (Sasaki's at the Kalpha1 line, to three decimals).
    const auto cif =
        lkrn_test::run_fixture_script("anomalous_objects_cctbx.py", {"sites", "x.cif"}, dir.path());
    ASSERT_EQ(cif.status, 0) << cif.out;
    int found = 0;
    for (const std::string &l : lkrn_test::lines_of(cif.out)) {
        std::istringstream in(l);
        std::string block, label, element, fp, fpp;
        if (!(in >> block >> label >> element >> fp >> fpp))
            continue;
        SCOPED_TRACE(label);
        for (const Ao_Atom &a : c.atoms) {
            if (a.label != label)
                continue;
            ++found;
            EXPECT_EQ(element, a.element);
            ASSERT_NE(fp, "none");
            const auto want = a.own ? *a.own : dispersion.at(label);
            auto tol = [&](double v) { return a.own ? 1e-5 : 2e-3 + 3e-3 * std::fabs(v); };
            EXPECT_NEAR(std::stod(fp), want.first, tol(want.first));
            EXPECT_NEAR(std::stod(fpp), want.second, tol(want.second));
        }
    }
    EXPECT_EQ(found, static_cast<int>(c.atoms.size())) << cif.out;

    // The 3-D viewer file draws the same elements ("An" was no element).
    std::map<std::string, std::string> drawn;
    for (const std::string &l : lkrn_test::lines_of(lkrn_test::read_file(dir.path() / "x1.kst"))) {
        std::istringstream in(l);
        std::string word, label, element;
        if (in >> word >> label >> element && word == "ATOM")
            drawn[label] = element;
    }
    for (const Ao_Atom &a : c.atoms)
        EXPECT_EQ(drawn[a.label], a.element) << a.label;

    // So does the structure file of the distance run (Jdi 3), whose listing named it "An".
    std::map<std::string, std::string> species;
    for (const std::string &l : lkrn_test::lines_of(lkrn_test::read_file(dir.path() / "x_1.lkf"))) {
        std::istringstream in(l);
        std::string word, label, element;
        if (in >> word >> label >> element && word == "Atom")
            species[label] = element;
    }
    for (const Ao_Atom &a : c.atoms)
        EXPECT_EQ(species[a.label], a.element) << a.label;
}

// Ga's own f' and f'' refined against cctbx's intensities (Sasaki's values at 1.54056 A, from
// f' -1 and f'' 0: the derivative of f'' taken where f'' is 0) come back as Sasaki's, and the
// control file written back carries them.
TEST(KstrAnomalousRefinement, RefinedDispersionIsTheOneOfTheData) {
    lkrn_test::Scratch_Dir dir;
    const fs::path sc = fs::path(LATKERN_TEST_DATA) / "single_crystal";
    for (const char *f : {"gaas_anom.pcr", "gaas_anom.int"})
        fs::copy_file(sc / f, dir.path() / f);
    const auto r = lkrn_test::run_process(KSTR_PATH, {"gaas_anom"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    const auto out = lkrn_test::read_file(dir.path() / "gaas_anom.out");
    EXPECT_NE(out.find("Convergence reached"), std::string::npos);
    const auto pcr = lkrn_test::lines_of(lkrn_test::read_file(dir.path() / "gaas_anom.pcr"));
    std::optional<std::pair<double, double>> got;
    for (std::size_t i = 0; i + 1 < pcr.size(); ++i)
        if (pcr[i].rfind("! Form-factor refinable parameters", 0) == 0) {
            std::istringstream in(pcr[i + 1]);
            double fp, fpp;
            if (in >> fp >> fpp)
                got = {fp, fpp};
        }
    ASSERT_TRUE(got.has_value());
    EXPECT_NEAR(got->first, -1.35331, 2e-3);
    EXPECT_NEAR(got->second, 0.77630, 2e-3);
}

// An ANOM atom's own f' and f'' are X-ray terms: a neutron pattern sees the scattering length
// of its element, as for the plain atom, and so a run with the atom made ANOM (with the
// table's Cu values, so that an X-ray pattern is unchanged too) gives the figures of the
// example: constant-wavelength and time-of-flight neutrons, and a joint neutron and X-ray
// refinement, whose neutron Rwp went from 23.3 to 2890 %.
struct An_Case {
    std::string name, folder, code, atom_line, codes_line, ncy;
    friend void PrintTo(const An_Case &c, std::ostream *os) { *os << c.name; }
};

const An_Case An_Cases[] = {
    {"ConstantWavelength", "pbso4n", "pbso4n",
     "Pb     Pb       0.18820  0.25000  0.16700  0.78957   0.50000   0   0   0    0\n",
     "                  81.00     0.00    91.00   101.00     0.00\n", "\n 30  0.10"},
    {"JointWithXrays", "pbso4nx", "pbso4nx",
     "Pb     Pb       0.18820  0.25000  0.16700  0.78957   0.50000   0   0   0    0\n",
     "                 151.00     0.00   161.00   171.00     0.00\n", "\n 30  0.10"},
    {"TimeOfFlight", "lab6tof", "lab6tof",
     "La     La       0.00000  0.00000  0.00000  0.30000   0.02083   0   0   0    0\n",
     "                   0.00     0.00     0.00     0.00     0.00\n", "\n 20  0.10"},
};

class KstrAnomalousNeutrons : public testing::TestWithParam<An_Case> {};

TEST_P(KstrAnomalousNeutrons, NeutronsSeeTheScatteringLength) {
    const An_Case &c = GetParam();
    auto figures = [&](bool anom) {
        lkrn_test::Scratch_Dir dir;
        for (const auto &e : fs::directory_iterator(fs::path(LATKERN_TEST_DATA) / ".." / ".." /
                                                    "examples" / c.folder))
            fs::copy_file(e.path(), dir.path() / e.path().filename());
        std::string atom = c.atom_line;
        // Pb's and La's Cu K-alpha f' and f'' of the table.
        const std::string own =
            c.code == "lab6tof" ? "   -1.7700    9.0000" : "   -4.8180    8.5020";
        if (anom)
            atom = atom.substr(0, 7) + "ANOM" + atom.substr(11, atom.size() - 21) + "   4    0\n" +
                   c.codes_line + "! Form-factor refinable parameters\n" + own +
                   "    0.0000    0.0000    0.0000    0.0000    0.0000\n" +
                   "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n" +
                   "    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000\n" +
                   "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n";
        else
            atom += c.codes_line;
        std::string lacking;
        EXPECT_TRUE(lkrn_kstr_run_files::edit_control_file(
            dir.path() / (c.code + ".pcr"),
            {{c.ncy, "\n  1  0.10"}, {c.atom_line + c.codes_line, atom}}, lacking))
            << lacking;
        const auto r = lkrn_test::run_process(KSTR_PATH, {c.code}, dir.path());
        EXPECT_EQ(r.status, 0) << r.out;
        std::vector<std::string> lines;
        for (const std::string &l :
             lkrn_test::lines_of(lkrn_test::read_file(dir.path() / (c.code + ".sum"))))
            if (l.find("Rwp:") != std::string::npos || l.find("Chi2") != std::string::npos)
                lines.push_back(l);
        return lines;
    };
    const auto plain = figures(false);
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(figures(true), plain);
}

INSTANTIATE_TEST_SUITE_P(Examples, KstrAnomalousNeutrons, testing::ValuesIn(An_Cases),
                         [](const auto &info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(Runs, KstrAnomalousObjects, testing::ValuesIn(Ao_Cases),
                         [](const auto &info) { return info.param.name; });

} // namespace
