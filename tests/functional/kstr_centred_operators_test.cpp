// kstr on a phase that gives a centred symbol (I, F, C, A, R in hexagonal axes, and R in
// rhombohedral axes, which has no centring) with its operators listed: the reduced set the
// header describes, the same with the centring copies or the inversion partners, the whole
// group in order and shuffled, generator lines (GENR), the group at a shifted origin, and two
// lists as numeric matrices. Every listing is one group, so the reflections, multiplicities and
// |F|^2 are python3-cctbx's (tests/data/structure_factors/centred_operators.txt, written by
// scripts/fixtures/make_centred_operator_fixture.py), the listing's operator table holds each
// operator once, the sites have cctbx's multiplicities, and the control file written back
// reads as the same group.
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

const fs::path Centred_Fixture =
    fs::path(LATKERN_TEST_DATA) / "structure_factors" / "centred_operators.txt";

struct Centred_Atom {
    std::string label, type;
    double x, y, z, occ, biso;
    double mz = 0; // moment along c, muB, of a magnetic phase's atom
};

struct Centred_Reference_Row {
    int orbit, mult;
    double d, f2;
};

struct Listing {
    std::string name, tag, symbol;
    int laue = 0, order = 0, lattice = 0, cen = 1;
    int isy = -1; // -1 SYMM lines; 1 numeric matrices, each operator's rows with a translation
    std::string keyword = "SYMM"; // GENR: the lines generate the group
    bool magnetic = false;        // Jbt 1, one magnetic matrix a operator: the moments all alike
    double cell[6];
    std::vector<Centred_Atom> atoms;
    std::vector<std::string> ops;
};

struct Fixture_Data {
    std::vector<Listing> listings;
    std::map<std::string, std::map<std::vector<int>, Centred_Reference_Row>> refl; // by name, h k l
};

Fixture_Data read_centred_fixture() {
    std::ifstream in(Centred_Fixture);
    Fixture_Data f;
    std::map<std::vector<int>, Centred_Reference_Row> *refl = nullptr;
    for (std::string line; std::getline(in, line);) {
        std::istringstream w(line);
        std::string key;
        w >> key;
        Listing *l = f.listings.empty() ? nullptr : &f.listings.back();
        if (key == "case") {
            f.listings.emplace_back();
            w >> f.listings.back().name >> f.listings.back().tag;
        } else if (key == "symbol") {
            std::getline(w >> std::ws, l->symbol);
        } else if (key == "laue") {
            w >> l->laue;
        } else if (key == "group") {
            w >> l->order >> l->lattice;
        } else if (key == "cell") {
            for (double &v : l->cell)
                w >> v;
        } else if (key == "atom") {
            Centred_Atom a;
            w >> a.label >> a.type >> a.x >> a.y >> a.z >> a.occ >> a.biso;
            l->atoms.push_back(a);
        } else if (key == "list") {
            int n = 0;
            w >> l->cen >> n;
        } else if (key == "isy") {
            w >> l->isy;
        } else if (key == "keyword") {
            w >> l->keyword;
        } else if (key == "op") {
            l->ops.emplace_back();
            std::getline(w >> std::ws, l->ops.back());
        } else if (key == "reference") {
            std::string name;
            w >> name;
            refl = &f.refl[name];
        } else if (key == "refl") {
            std::vector<int> h(3);
            Centred_Reference_Row r{};
            w >> h[0] >> h[1] >> h[2] >> r.orbit >> r.mult >> r.d >> r.f2;
            (*refl)[h] = r;
        }
    }
    return f;
}

// A neutron run at 1.54059 A over 2theta 10-72 degrees (d > 1.31 A, inside the fixture's
// 1.25 A), no cycle: Hkl 2 lists every reflection with its F^2, Pcr 1 writes the control file
// back.
std::string centred_control_file(const Listing &c) {
    std::string t = c.name + "\nNPATT      1       1\nW_PAT   1.000\n";
    t += "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0\n";
    t += "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n"
         "   1   7   0   0   0   0   0   0   0   0   0   0   0   0\n";
    t += "!File names of data(patterns) files\nflat.dat\n!\n";
    t += "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   1   0\n";
    t += "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n"
         "   0   0   1   0   0   0   3  10   2   0   0\n!\n";
    t += "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n"
         " 1.540590 1.540590  0.00000   40.000 10.0000  0.0000  0.0000  180.00    0.0000  0.0000\n";
    t += "!NCY  Eps  R_at  R_an  R_pr  R_gl\n 0  0.01  1.00  1.00  1.00  1.00\n";
    t += "!     Thmin       Step       Thmax    PSD    Sent0\n"
         "    10.0000   0.020000    72.0000   0.000   0.000\n!\n";
    t += "      0    !Number of refined parameters\n";
    t += "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE\n"
         "  0.00000    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0\n";
    t += "!   Background coefficients/codes\n"
         "      10.000       0.000       0.000       0.000       0.000       0.000\n"
         "        0.00        0.00        0.00        0.00        0.00        0.00\n";
    t += "!-------------------------------------------------------------------------------\n";
    t += c.name + "\n!\n!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n   " +
         std::to_string(c.atoms.size()) + (c.magnetic ? "   0   0   1" : "   0   0   0") + "  " +
         std::to_string(c.isy) + "   0   0          0.0000   0   0\n";
    t += "!Contributions (0/1) of this phase to the  1 patterns\n 1\n";
    t += "!Irf Npr Jtyp  Nsp_Ref Ph_Shift\n   0   7    1      0      0\n";
    t += "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc\n"
         "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n!\n";
    t += c.symbol + "                   <--Space group symbol\n";
    t += "!Nsym Cen Laue MagMat\n" + std::to_string(c.ops.size()) + " " + std::to_string(c.cen) +
         " " + std::to_string(c.laue) + (c.magnetic ? " 1\n" : " 0\n");
    for (const std::string &op : c.ops)
        t += (c.isy == 1 ? "" : c.keyword + " ") + op + (c.magnetic ? "\nMSYM u,v,w,0.0\n" : "\n");
    for (const Centred_Atom &a : c.atoms) {
        const std::string position = a.label + "  " + a.type + (c.magnetic ? "   1   0" : "") +
                                     fmt("%10.6f", a.x) + fmt("%10.6f", a.y) + fmt("%10.6f", a.z) +
                                     fmt("%10.6f", a.biso) + fmt("%11.8f", a.occ);
        if (c.magnetic) {
            t += "!Atom   Typ  Mag Vek    X        Y        Z     Biso       Occ      Mx       My"
                 "       Mz\n" +
                 position + "   0.00000   0.00000" + fmt("%10.5f", a.mz) + "\n" +
                 "                      0.00     0.00     0.00     0.00     0.00     0.00     "
                 "0.00     0.00\n"
                 "     0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
                 "        0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
        } else {
            t += "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc "
                 "/Codes\n" +
                 position + "   0   0   0    0\n" +
                 "                   0.00     0.00     0.00     0.00     0.00\n";
        }
    }
    t += "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n"
         "      1.000000     0.00000   0.00000   0.00000   0.00000   0.00000       0\n"
         "      0.00     0.000     0.000     0.000     0.000     0.000\n";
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

// The rows of the listing's operator table ("   1: ( 1) 1 ..."), under its heading.
int operator_rows(const std::string &listing) {
    const std::size_t k = listing.find("Associated Translation");
    if (k == std::string::npos)
        return -1;
    std::istringstream in(listing.substr(listing.find('\n', k) + 1));
    int rows = 0;
    for (std::string line; std::getline(in, line) && line.find(": (") != std::string::npos;)
        ++rows;
    return rows;
}

// The last column of the listing's table of starting atoms: each atom's site multiplicity.
std::vector<int> site_multiplicities(const std::string &listing, std::size_t atoms) {
    std::vector<int> m;
    const std::size_t k = listing.find(" => Initial parameters ==>");
    if (k == std::string::npos)
        return m;
    std::istringstream in(listing.substr(k));
    std::string line;
    for (int skip = 0; skip < 3 && std::getline(in, line); ++skip) {
    }
    while (m.size() < atoms && std::getline(in, line)) {
        if (line.find("Codes:") != std::string::npos)
            continue;
        m.push_back(std::stoi(line.substr(line.find_last_of(' ') + 1)));
    }
    return m;
}

// The reflections against cctbx: every one of the range once, its multiplicity and F^2.
void expect_cctbx(const std::vector<Listed> &listed,
                  const std::map<std::vector<int>, Centred_Reference_Row> &refl) {
    std::map<int, Centred_Reference_Row> orbits;
    for (const auto &[h, r] : refl)
        orbits[r.orbit] = r;
    int expected = 0;
    for (const auto &[n, o] : orbits)
        expected += o.d > 1.54059 / (2 * std::sin(36.0 * M_PI / 180)) + 1e-4;
    EXPECT_EQ(static_cast<int>(listed.size()), expected);
    for (const Listed &x : listed) {
        const auto it = refl.find(x.h);
        ASSERT_NE(it, refl.end()) << x.h[0] << " " << x.h[1] << " " << x.h[2];
        EXPECT_EQ(x.mult, it->second.mult) << x.h[0] << " " << x.h[1] << " " << x.h[2];
        const double f2 = it->second.f2;
        EXPECT_NEAR(x.f2, f2, 2e-3 * f2 + 2e-3) << x.h[0] << " " << x.h[1] << " " << x.h[2];
    }
}

// A copy through a centring translation or through the centre that the header counts in
// the factor of F would be summed twice (F^2 four to sixteen times too strong); a reduced
// set that closes only with the lattice was refused as no group.
TEST(KstrCentredOperators, EveryListingOfACentredGroupGivesTheF2OfCctbx) {
    const Fixture_Data f = read_centred_fixture();
    ASSERT_EQ(f.listings.size(), 48u);
    for (const Listing &c : f.listings) {
        SCOPED_TRACE(c.name + " " + c.tag);
        const auto &refl = f.refl.at(c.name);
        lkrn_test::Scratch_Dir dir;
        write_pattern(dir.path() / "flat.dat");
        lkrn_test::write_file(dir.path() / "c.pcr", centred_control_file(c));
        const Kstr_Run r = kstr(dir.path(), "c");
        ASSERT_EQ(r.status, 0) << r.out;
        expect_cctbx(read_hkl(dir.path() / "c.hkl"), refl);
        EXPECT_EQ(operator_rows(r.listing), c.order / (c.lattice * c.cen));
        // The group record is the whole group: its site multiplicities are cctbx's.
        std::vector<int> sites;
        for (const Centred_Atom &a : c.atoms)
            sites.push_back(static_cast<int>(std::lround(a.occ * c.order)));
        EXPECT_EQ(site_multiplicities(r.listing, c.atoms.size()), sites);
        // Written back with the operators kept, the file reads as the same group.
        const fs::path written =
            dir.path() / (fs::exists(dir.path() / "c.new") ? "c.new" : "c.pcr");
        ASSERT_NE(lkrn_test::read_file(written), centred_control_file(c));
        fs::copy_file(written, dir.path() / "back.pcr");
        const Kstr_Run back = kstr(dir.path(), "back");
        ASSERT_EQ(back.status, 0) << back.out;
        expect_cctbx(read_hkl(dir.path() / "back.hkl"), refl);
    }
}

// A list that is no group even with the lattice and the centre is refused, naming the
// operators as the file numbers them.
TEST(KstrCentredOperators, AListThatIsNoGroupWithTheLatticeIsRefused) {
    const Fixture_Data f = read_centred_fixture();
    const Listing &i42d = f.listings.at(0);
    ASSERT_EQ(i42d.name + " " + i42d.tag, "i42d reduced");
    struct Case {
        std::string symbol;
        std::vector<std::string> ops;
        std::string message;
        int cen = 1;
    };
    const auto listing = [&](const std::string &name) {
        for (const Listing &l : f.listings)
            if (l.name + " " + l.tag == name)
                return l.ops;
        return std::vector<std::string>{};
    };
    // C 2/c at a shifted origin, its centre off the origin, said to be at the origin.
    const std::vector<std::string> off_origin = listing("c2c shifted-reduced");
    ASSERT_EQ(off_origin.size(), 4u);
    std::vector<std::string> short_list = i42d.ops, repeated = i42d.ops;
    short_list.pop_back();
    repeated.insert(repeated.begin() + 3, "y,-x,-z");
    const std::vector<Case> cases{
        {"I -4 2 d", short_list, "the product of operators 2 and 5 is not in the list"},
        {"I -4 2 d", repeated, "operator 4 (y,-x,-z) repeats operator 2 (y,-x,-z)"},
        {"I -4 2 d", {"y,-x,-z", "-x,-y,z"}, "no identity operator (x,y,z)"},
        {"C 2 2 2",
         {"x,y,z", "x,-z,y", "x,-y,-z", "x,z,-y"},
         "operator 2 (x,-z,y) does not keep the lattice C of the symbol"},
        {"C 2/c", off_origin,
         "operator 3 (" + off_origin[2] + ") puts the centre off the origin (Cen = 2)", 2},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.message);
        Listing c = i42d;
        c.symbol = k.symbol;
        c.ops = k.ops;
        c.cen = k.cen;
        lkrn_test::Scratch_Dir dir;
        write_pattern(dir.path() / "flat.dat");
        lkrn_test::write_file(dir.path() / "c.pcr", centred_control_file(c));
        const Kstr_Run r = kstr(dir.path(), "c");
        EXPECT_NE(r.status, 0);
        EXPECT_NE(
            r.out.find(" => Phase#  1:  The operators given do not form a group: " + k.message),
            std::string::npos)
            << r.out;
        EXPECT_FALSE(fs::exists(dir.path() / "c.hkl"));
    }
}

// The magnetic sums take the lattice points in their factor too: a ferromagnet in a body-centred
// cell listed with its centring copies gave |F_M|^2 four times too strong. Exact by hand: two
// atoms of moment mu at 0 0 0 and 1/2 1/2 1/2, F_M^2 = (p 2 mu j0(s) exp(-B s^2))^2 (1 - cos^2 of
// the angle between h and c), zero for h + k + l odd; p = 0.2695e-12 cm, j0 of Fe3+ from
// International Tables C 4.4.5.2 (A a B b C c D: 0.3972 13.2442 0.6295 4.9034 -0.0314 0.3496
// 0.0044).
TEST(KstrCentredOperators, AMagneticPhaseSumsTheCentringCopiesOnce) {
    const double a = 2.87, mu = 5.0, biso = 0.2;
    Listing c;
    c.name = "bccfe";
    c.laue = 3;
    c.magnetic = true;
    for (int k = 0; k < 3; ++k)
        c.cell[k] = a, c.cell[k + 3] = 90;
    c.atoms = {{"Fe", "MFE3", 0, 0, 0, 0.125, biso, mu}};
    const std::vector<std::string> point{"x,y,z",    "-x,-y,z", "x,-y,-z", "-x,y,-z",
                                         "-x,-y,-z", "x,y,-z",  "-x,y,z",  "x,-y,z"};
    std::vector<std::string> copies = point;
    for (const std::string &op : point) {
        std::string t;
        for (char ch : op)
            t += ch == ',' ? std::string("+1/2,") : std::string(1, ch);
        copies.push_back(t + "+1/2");
    }
    const std::vector<std::pair<std::string, std::vector<std::string>>> listings{
        {"I m m m", point}, {"I m m m", copies}, {"P m m m", copies}};
    for (const auto &[symbol, ops] : listings) {
        SCOPED_TRACE(symbol + " " + std::to_string(ops.size()));
        c.symbol = symbol;
        c.ops = ops;
        lkrn_test::Scratch_Dir dir;
        write_pattern(dir.path() / "flat.dat");
        lkrn_test::write_file(dir.path() / "c.pcr", centred_control_file(c));
        const Kstr_Run r = kstr(dir.path(), "c");
        ASSERT_EQ(r.status, 0) << r.out;
        const std::vector<Listed> listed = read_hkl(dir.path() / "c.hkl");
        int allowed = 0;
        for (const Listed &x : listed) {
            const double h2 = x.h[0] * x.h[0] + x.h[1] * x.h[1] + x.h[2] * x.h[2];
            const double s2 = h2 / (4 * a * a);
            const double j0 = 0.3972 * std::exp(-13.2442 * s2) + 0.6295 * std::exp(-4.9034 * s2) -
                              0.0314 * std::exp(-0.3496 * s2) + 0.0044;
            const double f = 0.2695 * 2 * mu * j0 * std::exp(-biso * s2);
            const bool odd = (x.h[0] + x.h[1] + x.h[2]) % 2 != 0;
            const double f2 = odd ? 0.0 : f * f * (1 - x.h[2] * x.h[2] / h2);
            allowed += odd ? 0 : 1;
            EXPECT_NEAR(x.f2, f2, 2e-3 * f2 + 1e-3) << x.h[0] << " " << x.h[1] << " " << x.h[2];
        }
        EXPECT_GE(allowed, 6);
    }
    // Generator lines of a magnetic phase would need the products' magnetic matrices: refused.
    c.symbol = "I m m m";
    c.ops = {"-x,-y,z", "x,-y,-z", "-x,-y,-z"};
    c.keyword = "GENR";
    lkrn_test::Scratch_Dir dir;
    write_pattern(dir.path() / "flat.dat");
    lkrn_test::write_file(dir.path() / "c.pcr", centred_control_file(c));
    const Kstr_Run r = kstr(dir.path(), "c");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(" Generator lines (GENR) give nuclear groups only: list every operator "
                         "with its magnetic or displacement matrices"),
              std::string::npos)
        << r.out;
}

} // namespace
