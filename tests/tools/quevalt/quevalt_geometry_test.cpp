// quevalt on its command line over geometry_cases of every crystal system, setting and origin
// choice: the distances, angles and polyhedron distortions it lists against gemmi and numpy.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/fixed_text.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

#ifdef QUEVALT_PATH
namespace {

namespace fs = std::filesystem;

struct Geometry_Case {
    const char *name, *cell, *group, *atoms, *angle_limit;
};

// Real geometry_cases where one is at hand, rounded literature values; the monoclinic and
// triclinic ones are made up, one structure in three of the monoclinic settings. Each origin
// choice holds the same structure moved to its origin; quartz is the AMCSD structure moved
// from the origin of its file's operators to that of the symbol.
const std::vector<Geometry_Case> geometry_cases = {
    {"triclinic", "5.21 6.13 7.32 82.1 97.3 104.6", "P -1",
     "Ca Ca+2 0.11 0.23 0.31;O1 O-2 0.42 0.18 0.63;O2 O-2 0.71 0.52 0.12", "2.6"},
    {"p21c", "7.12 9.81 5.43 90 108.3 90", "P 1 21/c 1",
     "Zn Zn+2 0.21 0.13 0.07;O1 O-2 0.39 0.27 0.31;O2 O-2 0.02 0.41 0.23", "2.4"},
    {"p21n", "7.12 9.81 5.43 90 108.3 90", "P 1 21/n 1",
     "Zn Zn+2 0.21 0.13 0.07;O1 O-2 0.39 0.27 0.31;O2 O-2 0.02 0.41 0.23", "2.4"},
    {"p1121b", "7.12 5.43 9.81 90 90 108.3", "P 1 1 21/b",
     "Zn Zn+2 0.21 0.07 0.13;O1 O-2 0.39 0.31 0.27;O2 O-2 0.02 0.23 0.41", "2.4"},
    {"diopside", "9.746 8.899 5.251 90 105.63 90", "C 1 2/c 1",
     "Ca Ca+2 0 0.3015 0.25;Mg Mg+2 0 0.9082 0.25;Si Si+4 0.2862 0.0933 0.2293;"
     "O1 O-2 0.1156 0.0873 0.1422;O2 O-2 0.3611 0.2500 0.3180;O3 O-2 0.3505 0.0176 0.9953",
     "2.7"},
    {"forsterite", "4.7535 10.1943 5.9807 90 90 90", "P b n m",
     "Mg1 Mg+2 0 0 0;Mg2 Mg+2 0.9915 0.2774 0.25;Si Si+4 0.4262 0.0940 0.25;"
     "O1 O-2 0.7657 0.0913 0.25;O2 O-2 0.2215 0.4474 0.25;O3 O-2 0.2777 0.1628 0.0331",
     "2.3"},
    {"rutile", "4.5937 4.5937 2.9587 90 90 90", "P 42/m n m",
     "Ti Ti+4 0 0 0;O O-2 0.30478 0.30478 0", "2.2"},
    {"scheelite2", "5.243 5.243 11.376 90 90 90", "I 41/a",
     "Ca Ca+2 0 0.75 0.375;W W+6 0 0.75 0.875;O O-2 0.2415 0.9004 0.9611", "2.6"},
    {"scheelite1", "5.243 5.243 11.376 90 90 90", "I 41/a:1",
     "Ca Ca+2 0 0 0.5;W W+6 0 0 0;O O-2 0.2415 0.1504 0.0861", "2.6"},
    {"litharge2", "3.96 3.96 5.01 90 90 90", "P 4/n m m",
     "Pb Pb+2 0.25 0.25 0.2385;O O-2 0.75 0.25 0", "2.5"},
    {"litharge1", "3.96 3.96 5.01 90 90 90", "P 4/n m m:1", "Pb Pb+2 0.5 0 0.2385;O O-2 0 0 0",
     "2.5"},
    {"corundum_hex", "4.7602 4.7602 12.9933 90 90 120", "R -3 c",
     "Al Al+3 0 0 0.3522;O O-2 0.3062 0 0.25", "2.1"},
    {"corundum_rho", "5.129483 5.129483 5.129483 55.29155 55.29155 55.29155", "R -3 c:R",
     "Al Al+3 0.3522 0.3522 0.3522;O O-2 0.5562 -0.0562 0.25", "2.1"},
    {"quartz", "4.916 4.916 5.4054 90 90 120", "P 32 2 1",
     "Si Si+4 0.4697 0 0.666667;O O-2 0.4135 0.2669 0.7858", "1.7"},
    {"wurtzite", "3.2498 3.2498 5.2066 90 90 120", "P 63 m c",
     "Zn Zn+2 0.333333 0.666667 0;O O-2 0.333333 0.666667 0.3819", "2.1"},
    {"spinel2", "8.0832 8.0832 8.0832 90 90 90", "F d -3 m",
     "Mg Mg+2 0.125 0.125 0.125;Al Al+3 0.5 0.5 0.5;O O-2 0.2624 0.2624 0.2624", "2.1"},
    {"spinel1", "8.0832 8.0832 8.0832 90 90 90", "F d -3 m:1",
     "Mg Mg+2 0.25 0.25 0.25;Al Al+3 0.625 0.625 0.625;O O-2 0.3874 0.3874 0.3874", "2.1"},
    {"perovskite", "3.905 3.905 3.905 90 90 90", "P m -3 m",
     "Sr Sr+2 0 0 0;Ti Ti+4 0.5 0.5 0.5;O O-2 0.5 0.5 0", "2.8"},
};

std::string geometry_structure(const Geometry_Case &c) {
    std::string text =
        std::string("Title ") + c.name + "\nCell " + c.cell + "\nSpgr " + c.group + "\n";
    std::string atoms = c.atoms;
    for (std::size_t from = 0; from <= atoms.size();) {
        std::size_t end = atoms.find(';', from);
        if (end == std::string::npos)
            end = atoms.size();
        text += "Atom " + atoms.substr(from, end - from) + " 0.5\n";
        from = end + 1;
    }
    return text + "DISTANCE\nDMAX 3.2 " + c.angle_limit + "\n";
}

TEST(QuevaltGeometry, DistancesAnglesDistortionsAndSumsAgreeWithGemmiAndNumpy) {
    lkrn_test::Scratch_Dir dir;
    if (!lkrn_test::references_installed("gemmi, numpy", fs::current_path()))
        GTEST_SKIP() << "python3-gemmi is not installed (scripts/fixtures/install-references)";
    for (const Geometry_Case &c : geometry_cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::write_file(std::string(c.name) + ".lkf", geometry_structure(c));
        const auto run = lkrn_test::run_process(QUEVALT_PATH, {c.name}, fs::current_path());
        ASSERT_EQ(run.status, 0) << run.out;
        const auto check = lkrn_test::run_fixture_script(
            "quevalt_geometry_check.py",
            {std::string(c.name) + ".lkf", std::string(c.name) + ".bvs"}, fs::current_path());
        EXPECT_EQ(check.status, 0) << check.out;
        EXPECT_EQ(check.out.find("DIFFER"), std::string::npos) << check.out;
        EXPECT_NE(check.out.find("distortion"), std::string::npos) << check.out;
        EXPECT_NE(check.out.find("bond-valence sum"), std::string::npos) << check.out;
    }
}

// By hand: the bonds across an inversion centre make 180 degrees, and the octahedron of
// rutile (two bonds of 1.97998 and four of 1.94857 A) a distortion of 0.5719e-4.
TEST(QuevaltGeometry, AnglesAcrossACentreAndSmallDistortionsAsByHand) {
    lkrn_test::Scratch_Dir dir;
    for (const Geometry_Case &c : geometry_cases) {
        const std::string name = c.name;
        if (name != "spinel2" && name != "rutile" && name != "perovskite")
            continue;
        SCOPED_TRACE(name);
        lkrn_test::write_file(name + ".lkf", geometry_structure(c));
        ASSERT_EQ(lkrn_test::run_process(QUEVALT_PATH, {name}, fs::current_path()).status, 0);
        const std::string listing = lkrn_test::read_file(name + ".bvs");
        // No bond pair across the centre may come out hundredths short of a straight line;
        // a thousandth of a thousandth is single precision's step at 180.
        int straight = 0;
        for (const std::string &line : lkrn_test::lines_of(listing)) {
            const std::size_t at = line.find(")-(", line.find(")-(") + 1);
            if (line.rfind("    (", 0) != 0 || at == std::string::npos ||
                line.find("): ", at) == std::string::npos)
                continue;
            const double angle = std::stod(line.substr(line.find("): ", at) + 3));
            if (angle > 179.0) {
                ++straight;
                EXPECT_NEAR(angle, 180.0, 3e-5) << line;
            }
        }
        EXPECT_GT(straight, 0);
        if (name == "rutile") {
            EXPECT_NE(listing.find(" Average distance  :  1.9590(   0)  Distortion:     0.572 "
                                   "xE-04"),
                      std::string::npos);
        }
        if (name == "perovskite") { // twelve equal Sr-O bonds
            EXPECT_NE(listing.find(" Average distance  :  2.7613(   0)  Distortion:     0.000 "
                                   "xE-04"),
                      std::string::npos);
        }
    }
}

// The deviations of symmetry-equivalent bonds are equal: quartz's SiO4 (Le Page and Donnay's
// cell and coordinates with their deviations) has two bonds of 1.6040(17) and two of
// 1.6131(12) A seen from Si and from O (numerical propagation in
// tests/data/geometry/neighbour_sigmas.txt: 0.00167 and 0.00124); the three-fold axis had
// given the images the deviations of the wrong axes, 1.6040(11) and 1.6131(15). O3 of PbSO4
// and its image across the mirror move together: 2.4014(20), not 2.4014(15). The three
// lengths of a cubic cell are one: NaCl's Na-Na of a/sqrt(2) has the deviation
// 0.01/sqrt(2) of a = 5.64(1), 3.988(7), not 3.988(5).
TEST(QuevaltGeometry, SymmetryEquivalentBondsHaveEqualDeviations) {
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file("quartz.lkf",
                          "Title quartz\nCell 4.9134(2) 4.9134(2) 5.4052(2) 90 90 120\n"
                          "Spgr P 32 2 1\n"
                          "Atom Si Si+4 0.4697(1) 0 0.666667 0.6\n"
                          "Atom O O-2 0.4135(3) 0.2669(3) 0.7858(2) 0.8\n"
                          "DISTANCE\nDMAX 1.7 0\n");
    lkrn_test::write_file("pbso4.lkf",
                          "Title PbSO4\nCell 8.46468(10) 5.38800(10) 6.94678(10) 90 90 90\n"
                          "Spgr P n m a\n"
                          "Atom O3 O-2 0.08098(15) 0.02715(19) 0.80844(18) 1.3\n"
                          "DISTANCE\nDMAX 2.45 0\n");
    lkrn_test::write_file("nacl.lkf", "Title NaCl\nCell 5.64(1) 5.64(1) 5.64(1) 90 90 90\n"
                                      "Spgr F m -3 m\nAtom Na Na+1 0 0 0 1.0\n"
                                      "DISTANCE\nDMAX 4.0 0\n");
    const struct {
        const char *code;
        std::vector<std::string> bonds;
    } runs[] = {{"quartz",
                 {"( Si   )-(  O   ): 1.6040(17)", "( Si   )-(  O   ): 1.6040(17)",
                  "( Si   )-(  O   ): 1.6131(12)", "( Si   )-(  O   ): 1.6131(12)",
                  "(  O   )-( Si   ): 1.6040(17)", "(  O   )-( Si   ): 1.6131(12)"}},
                {"pbso4", {"( O3   )-( O3   ): 2.401(2)"}},
                {"nacl", std::vector<std::string>(12, "( Na   )-( Na   ): 3.988(7)")}};
    for (const auto &r : runs) {
        SCOPED_TRACE(r.code);
        ASSERT_EQ(lkrn_test::run_process(QUEVALT_PATH, {r.code}, fs::current_path()).status, 0);
        std::vector<std::string> bonds;
        for (const std::string &line :
             lkrn_test::lines_of(lkrn_test::read_file(std::string(r.code) + ".bvs")))
            if (const auto at = line.find("  (");
                line.rfind(" ", 0) == 0 && at == 13 && line.size() > at + 32)
                bonds.push_back(std::string(lkrn_text::trim_right(line.substr(at + 2, 31))));
        std::sort(bonds.begin(), bonds.end());
        std::vector<std::string> want = r.bonds;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(bonds, want);
    }
}

// A limit equal to a distance takes it, as the listing's "less than" means "up to": each
// image at a/2 in the cubic perovskite, at a in the primitive cubic cell and in the plane of
// hcp magnesium, at c in rutile and in a monoclinic cell, at a in a triclinic one. Counted
// by hand from the symmetry (the monoclinic and triclinic ones with numpy: 3.5937 twice,
// 3.8208, 5.1096 and c twice; 3.7453, 5.0262 and a twice). The distance computed from the
// cell came out a unit of the last place above the typed limit: none of the six Ti-O bonds,
// four of the six in-plane Mg.
TEST(QuevaltGeometry, ALimitEqualToADistanceTakesIt) {
    lkrn_test::Scratch_Dir dir;
    const struct {
        const char *name, *cell, *group, *atoms, *limit;
        std::vector<int> counts; // per central atom
    } cases[] = {
        {"perovskite",
         "3.905 3.905 3.905 90 90 90",
         "P m -3 m",
         "Ti Ti+4 0.5 0.5 0.5;O O-2 0.5 0.5 0",
         "1.9525",
         {6, 2}},
        {"cubic", "3.905 3.905 3.905 90 90 90", "P m -3 m", "Ti Ti+4 0 0 0", "3.905", {6}},
        {"hcp",
         "3.2094 3.2094 5.2103 90 90 120",
         "P 63/m m c",
         "Mg Mg 0.333333 0.666667 0.25",
         "3.2094",
         {12}},
        {"rutile", "4.5937 4.5937 2.9587 90 90 90", "P 42/m n m", "Ti Ti+4 0 0 0", "2.9587", {2}},
        {"monoclinic",
         "7.12 9.81 5.43 90 108.3 90",
         "P 1 21/c 1",
         "Zn Zn+2 0.21 0.13 0.07",
         "5.43",
         {6}},
        {"triclinic",
         "5.21 6.13 7.32 82.1 97.3 104.6",
         "P -1",
         "Ca Ca+2 0.11 0.23 0.31",
         "5.21",
         {4}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string text =
            std::string("Title ") + c.name + "\nCell " + c.cell + "\nSpgr " + c.group + "\n";
        std::string atoms = c.atoms;
        for (std::size_t from = 0; from <= atoms.size();) {
            std::size_t end = atoms.find(';', from);
            if (end == std::string::npos)
                end = atoms.size();
            text += "Atom " + atoms.substr(from, end - from) + " 0.5\n";
            from = end + 1;
        }
        lkrn_test::write_file(std::string(c.name) + ".lkf",
                              text + "DISTANCE\nDMAX " + c.limit + " 0\n");
        ASSERT_EQ(lkrn_test::run_process(QUEVALT_PATH, {c.name}, fs::current_path()).status, 0);
        std::vector<int> counts(c.counts.size(), 0);
        for (const std::string &line :
             lkrn_test::lines_of(lkrn_test::read_file(std::string(c.name) + ".bvs")))
            if (line.size() > 16 && line.compare(13, 3, "  (") == 0 && line[0] == ' ') {
                const int i = std::stoi(line.substr(1, 4));
                if (i >= 1 && i <= static_cast<int>(counts.size()))
                    ++counts[static_cast<std::size_t>(i - 1)];
            }
        EXPECT_EQ(counts, c.counts);
    }
}

// Coordinates that a site's symmetry ties move as one parameter: rutile's O at x,x,0, spinel's
// at x,x,x, the O of a hexagonal perovskite at x,2x,1/4 (its y typed with twice the deviation
// of x), corundum's Al at 0,0,z and O at x,0,1/4, and a monoclinic structure in general
// positions. Each restraint line's distance or angle and its deviation against cctbx's site
// constraints and numpy's propagation (tests/data/quevalt/site_tied_sigmas.txt, by
// scripts/fixtures/site_tied_distance_sigmas.py). The deviations had taken x and y of rutile's
// O, and x, y and z of spinel's, as independent: Ti-O 1.94857(180) for (254), Mg-O
// 1.92367(323) for (560). An angle's deviation had come from its three distances as if they
// were independent of each other: the angles that the symmetry fixes, 90 and 180 degrees at
// rutile's Ti, had 0.02 and 0.03, and O-S-O of PbSO4 0.19 where it is 0.13 or 0.25.
TEST(QuevaltGeometry, CoordinatesTiedByTheSiteMoveTogetherInADeviation) {
    lkrn_test::Scratch_Dir dir;
    const std::string keys = "DMAX 3.0 2.6\nRESTR\nRESTDA 3.0 45\n";
    const struct {
        const char *code, *structure;
    } cases[] = {
        {"rutile",
         "Cell 4.5937(3) 4.5937(3) 2.9587(2) 90 90 90\nSpgr P 42/m n m\nAtom Ti Ti+4 0 0 0 0.5\n"
         "Atom O O-2 0.30478(60) 0.30478(60) 0 0.5\n"},
        {"spinel", "Cell 8.0832(2) 8.0832(2) 8.0832(2) 90 90 90\nSpgr F d -3 m\n"
                   "Atom Mg Mg+2 0.125 0.125 0.125 0.5\nAtom Al Al+3 0.5 0.5 0.5 0.5\n"
                   "Atom O O-2 0.2624(4) 0.2624(4) 0.2624(4) 0.5\n"},
        {"corundum", "Cell 4.7602(3) 4.7602(3) 12.9933(8) 90 90 120\nSpgr R -3 c\n"
                     "Atom Al Al+3 0 0 0.35216(20) 0.5\nAtom O O-2 0.30624(50) 0 0.25 0.5\n"},
        {"hexagonal", "Cell 5.629(1) 5.629(1) 4.811(1) 90 90 120\nSpgr P 63/m m c\n"
                      "Atom Ba Ba+2 0.33333 0.66667 0.75 0.5\nAtom Ni Ni+4 0 0 0 0.5\n"
                      "Atom O O-2 0.1486(3) 0.2972(6) 0.25 0.5\n"},
        {"monoclinic", "Cell 7.120(1) 9.8100(12) 5.4300(8) 90 108.30(2) 90\nSpgr P 1 21/c 1\n"
                       "Atom Zn Zn+2 0.2100(2) 0.1300(2) 0.0700(3) 0.5\n"
                       "Atom O1 O-2 0.390(1) 0.2700(9) 0.3100(11) 0.5\n"
                       "Atom O2 O-2 0.0200(12) 0.410(1) 0.2300(9) 0.5\n"},
    };
    // Per structure, "a b" or "vertex end end" in alphabetical order with value and deviation.
    struct Entry {
        std::string atoms;
        double value, sigma;
    };
    std::map<std::string, std::vector<Entry>> refs;
    {
        std::string section;
        for (const std::string &line : lkrn_test::lines_of(lkrn_test::read_file(
                 std::string(LATKERN_TEST_DATA) + "/quevalt/site_tied_sigmas.txt"))) {
            if (line.empty() || line[0] == '#')
                continue;
            if (line[0] != ' ') {
                section = std::string(lkrn_text::trim(line));
                continue;
            }
            std::istringstream in(line);
            std::vector<std::string> w;
            for (std::string x; in >> x;)
                w.push_back(x);
            const std::size_t n = w.size() - 2;
            std::string atoms = w[0];
            if (n == 2 && w[1] < w[0])
                atoms = w[1] + " " + w[0];
            else
                for (std::size_t k = 1; k < n; ++k)
                    atoms += " " + w[k];
            refs[section].push_back({atoms, std::stod(w[n]), std::stod(w[n + 1])});
        }
    }
    auto label = [](const std::string &w) { return w.substr(0, w.find('_')); };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        lkrn_test::write_file(std::string(c.code) + ".lkf",
                              std::string("Title ") + c.code + "\n" + c.structure + keys);
        ASSERT_EQ(lkrn_test::run_process(QUEVALT_PATH, {c.code}, fs::current_path()).status, 0);
        const auto &bonds = refs[c.code];
        const auto &angles = refs[std::string(c.code) + " angles"];
        ASSERT_FALSE(bonds.empty());
        ASSERT_FALSE(angles.empty());
        int nd = 0, na = 0;
        std::vector<Entry> held;
        for (const std::string &line :
             lkrn_test::lines_of(lkrn_test::read_file("LKRN_Restraints.tpcr"))) {
            const bool d = line.rfind("DFIX", 0) == 0, a = line.rfind("AFIX", 0) == 0;
            if (!d && !a)
                continue;
            std::istringstream in(line.substr(4));
            double v = 0, s = 0;
            std::string x, y, z;
            in >> v >> s >> x >> y >> z;
            std::string atoms;
            if (d) {
                atoms = std::min(label(x), label(y)) + " " + std::max(label(x), label(y));
                ++nd;
            } else { // the vertex is the second atom
                atoms = label(y) + " " + std::min(label(x), label(z)) + " " +
                        std::max(label(x), label(z));
                ++na;
            }
            if (d) {
                // Two images of one bond are one restraint, even when rounding splits the
                // last digit of their distances (corundum's O-O of 2.72555 had read 2.7255
                // and 2.7256 in the lines for the control file).
                for (const Entry &e : held)
                    EXPECT_FALSE(e.atoms == atoms && std::abs(e.value - v) <= 1.5e-5 &&
                                 std::abs(e.sigma - s) <= 1.5e-5)
                        << line;
                held.push_back({atoms, v, s});
            }
            const double tol = d ? 1.5e-5 : 1.5e-3;
            const auto &ref = d ? bonds : angles;
            EXPECT_TRUE(std::any_of(ref.begin(), ref.end(), [&](const Entry &e) {
                return e.atoms == atoms && std::abs(e.value - v) <= tol &&
                       std::abs(e.sigma - s) <= tol;
            })) << line;
        }
        EXPECT_GT(nd, 0);
        EXPECT_GT(na, 0);
        // Every reference distance has its line.
        for (const Entry &e : bonds) {
            bool found = false;
            for (const std::string &line :
                 lkrn_test::lines_of(lkrn_test::read_file("LKRN_Restraints.tpcr"))) {
                if (line.rfind("DFIX", 0) != 0)
                    continue;
                std::istringstream in(line.substr(4));
                double v = 0, s = 0;
                std::string x, y;
                in >> v >> s >> x >> y;
                found =
                    found ||
                    (std::min(label(x), label(y)) + " " + std::max(label(x), label(y)) == e.atoms &&
                     std::abs(v - e.value) <= 1.5e-5 && std::abs(s - e.sigma) <= 1.5e-5);
            }
            EXPECT_TRUE(found) << e.atoms << " " << e.value;
        }
    }
}

} // namespace
#endif
