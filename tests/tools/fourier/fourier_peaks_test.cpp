// fourier's peak search through the program, on the PbSO4 X-ray reflection file that kstr
// writes with Fou 3 (examples/pbso4x): the Fobs peaks against cctbx's local maxima and its
// tricubic map values of the same map (scripts/fixtures/fourier_peaks_cctbx.py, run here),
// the Patterson peaks against the Pb-Pb vectors by hand.
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/crystal/crystal_metrics.h"
#include "library/geometry/geometry.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/functional/process.h"

namespace {

namespace fs = std::filesystem;
namespace cs = lkrn_crystallographic_symmetry;

struct Peak {
    std::array<float, 3> x{};
    float occ = 0, density = 0;
};

std::vector<Peak> read_peaks(const std::string &file) {
    std::vector<Peak> out;
    std::istringstream in(lkrn_test::read_file(file));
    // The label in 11 columns, then five reals of 10: a Patterson origin's density fills its
    // field.
    for (std::string line; std::getline(in, line);) {
        if (line.size() < 61 || line.find("Pk_") == std::string::npos)
            continue;
        const auto field = [&](int k) { return std::stof(line.substr(11 + 10 * k, 10)); };
        out.push_back({{field(0), field(1), field(2)}, field(3), field(4)});
    }
    return out;
}

fs::path source_file(const std::string &relative) {
    return fs::path(LATKERN_TEST_DATA).parent_path().parent_path() / relative;
}

// The run's files: the command file with its peak count and map kind, the reflection file.
void write_run(const std::string &code, const std::string &four, int peaks) {
    std::string inp = lkrn_test::read_file(source_file("tests/data/fourier/pbso4x.inp"));
    inp.replace(inp.find("Fourier Fobs"), 12, four);
    inp.replace(inp.find("Scan "), inp.find('\n', inp.find("Scan ")) - inp.find("Scan "),
                "Scan " + std::to_string(peaks));
    lkrn_test::write_file(code + ".inp", inp);
    fs::copy_file(source_file("tests/data/fourier/pbso4x.fou"), "pbso4x.fou");
}

// The shortest distance between two points over the group's images and the lattice.
float shortest(const std::array<float, 3> &a, const std::array<float, 3> &b,
               const cs::Space_Group_Type &g, const lkrn_crystal_metrics::Cell_Type &cell) {
    float best = 1e9f;
    for (int s = 0; s < g.Multiplicity; ++s) {
        const cs::Vec3f e = cs::applyso(g.SymOp[static_cast<std::size_t>(s)], {b[0], b[1], b[2]});
        cs::Vec3f d;
        for (std::size_t k = 0; k < 3; ++k)
            d[k] = e[k] - a[k] - std::round(e[k] - a[k]);
        best = std::min(best, lkrn_geometry::Distance_Fract(cs::Vec3f{}, d, cell));
    }
    return best;
}

lkrn_crystal_metrics::Cell_Type pbso4_cell() {
    lkrn_crystal_metrics::Cell_Type cell;
    lkrn_crystal_metrics::set_crystal_cell({8.4821f, 5.3997f, 6.9615f}, {90.0f, 90.0f, 90.0f},
                                           cell);
    return cell;
}

// Highest first, all above zero while the map has positive maxima (today's search listed a
// hole of -22.81 third), no two peaks images of each other.
void expect_ordered_and_distinct(const std::vector<Peak> &peaks, const cs::Space_Group_Type &g) {
    const auto cell = pbso4_cell();
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        EXPECT_GT(peaks[i].density, 0.0f) << i;
        if (i > 0) {
            EXPECT_LE(peaks[i].density, peaks[i - 1].density) << i;
        }
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_GT(shortest(peaks[i].x, peaks[j].x, g, cell), 0.25f) << i << " " << j;
    }
}

#ifdef FOURIER_PATH
TEST(FourierPeaks, Pbso4XrayFobsPeaksAreCctbxsMaxima) {
    lkrn_test::Scratch_Dir dir;
    write_run("pbso4x", "Fourier Fobs", 12);
    ASSERT_EQ(lkrn_test::run_process(FOURIER_PATH, {"pbso4x"}, fs::current_path()).status, 0);
    const std::vector<Peak> peaks = read_peaks("pbso4x.pks");
    ASSERT_EQ(peaks.size(), 12u);
    cs::Space_Group_Type pnma;
    cs::Set_SpaceGroup("P n m a", pnma);
    expect_ordered_and_distinct(peaks, pnma);
    // The five highest are Pb, S, O3, O1 and O2 (the refined sites of the run, 0.25 A); the
    // four on the mirror stand on it, with the occupancy of the site.
    const std::array<float, 3> sites[] = {{0.18780f, 0.25f, 0.16735f},
                                          {0.06337f, 0.25f, 0.68381f},
                                          {0.07907f, 0.02689f, 0.81302f},
                                          {-0.09227f, 0.25f, 0.59475f},
                                          {0.18584f, 0.25f, 0.54031f}};
    const auto cell = pbso4_cell();
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_LT(shortest(sites[i], peaks[i].x, pnma, cell), 0.25f) << i;
        if (i != 2) {
            EXPECT_FLOAT_EQ(peaks[i].x[1], 0.25f) << i;
            EXPECT_FLOAT_EQ(peaks[i].occ, 0.5f) << i;
        }
    }

    const std::string python = "/usr/bin/python3";
    if (!fs::exists(python) ||
        lkrn_test::run_process(python, {"-c", "import cctbx"}, fs::current_path()).status != 0)
        GTEST_SKIP() << "python3-cctbx is not installed (scripts/fixtures/install-references)";
    const std::string listing = lkrn_test::read_file("pbso4x.fout");
    const auto grid = [&](const char *key) {
        return std::to_string(std::stoi(listing.substr(listing.find(key) + 4, 5)));
    };
    ASSERT_EQ(
        lkrn_test::run_process(python,
                               {source_file("scripts/fixtures/fourier_peaks_cctbx.py").string(),
                                "pbso4x.inp", "pbso4x.fou", "pbso4x.pks", grid("Nx ="),
                                grid("Ny ="), grid("Nz ="), "12", "cctbx.txt"},
                               fs::current_path())
            .status,
        0);
    std::istringstream ref(lkrn_test::read_file("cctbx.txt"));
    int checked = 0;
    for (std::string line; std::getline(ref, line);) {
        std::istringstream w(line);
        std::string kind;
        int n = 0;
        float density = 0, same = 0, nearest = 0;
        if (w >> kind && kind == "map") {
            // The map itself: that of the group's symmetry (its hole of -23.4 was a part
            // without it, from the anomalous terms of A + iB).
            float top = 0, bottom = 0;
            w >> top >> bottom;
            const auto value = [&](const char *key) {
                return std::stof(listing.substr(listing.find(key) + std::strlen(key), 13));
            };
            EXPECT_NEAR(value("Density Max:"), top, 2e-3f);
            EXPECT_NEAR(value("Density Min:"), bottom, 2e-3f);
            continue;
        }
        if (kind != "peak" || !(w >> n >> density >> same >> nearest))
            continue;
        SCOPED_TRACE(n);
        // Each a maximum that cctbx finds, the five strong ones of the same rank, within a
        // tenth of a grid step; the density of the grid point no higher than the map where the
        // peak is listed (cctbx's tricubic value there, the position to 4 decimals).
        EXPECT_LT(nearest, 0.15f);
        if (n <= 5) {
            EXPECT_LT(same, 0.05f);
        }
        const float listed = peaks[static_cast<std::size_t>(n - 1)].density;
        EXPECT_LE(listed, density + 0.01f + 1e-4f * std::fabs(listed));
        ++checked;
    }
    EXPECT_EQ(checked, 12);
}

// A difference map lists its holes with its peaks, by |rho|: it listed positive maxima alone,
// and a neutron map of a rock-salt cell whose model lacks the Ti (b -0.3438) of the Na site gave
// ripples of +0.78 and nothing at 1/2 0 0, where the map is -5.585. The map is summed here by
// hand over the file's reflections and their images (F(hkl) = 4 b e^(-s^2), phase 0): at
// 1/2 0 0 it is sum 4 b_missing e^(-s^2) / V. A missing D (b 0.6671) stays a positive peak;
// the Fobs map keeps to its positive maxima.
TEST(FourierPeaks, DifferenceMapListsItsHolesWithItsPeaks) {
    struct Case {
        const char *what, *four;
        double b_missing; // the site's length that Fo has and Fc lacks
        std::array<float, 3> first;
        bool hole;
    };
    const Case cases[] = {
        {"Ti missing", "Fourier DIFF", -0.3438, {0.5f, 0, 0}, true},
        {"D missing", "Fourier DIFF", 0.6671, {0.5f, 0, 0}, false},
        {"Fobs map with Ti", "Fourier Fobs", -0.3438, {0, 0, 0}, false},
    };
    const double a = 5.641087, b_cl = 0.9577;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        lkrn_test::Scratch_Dir dir;
        std::ostringstream fou;
        fou << " Phase no.:   1 rock salt\n" << std::fixed << std::setprecision(4);
        double at_half = 0; // the difference map at 1/2 0 0
        for (int h = 0; h <= 8; ++h)
            for (int k = 0; k <= h; ++k)
                for (int l = 0; l <= k; ++l) {
                    if (h + k + l == 0 || (h - k) % 2 != 0 || (k - l) % 2 != 0)
                        continue;
                    const double e = std::exp(-(h * h + k * k + l * l) / (4 * a * a));
                    const double fo = 4 * (b_cl + (h % 2 ? -1 : 1) * c.b_missing) * e;
                    fou << std::setw(4) << h << std::setw(4) << k << std::setw(4) << l
                        << std::setw(12) << std::fabs(fo) << std::setw(12) << 4 * b_cl * e
                        << std::setw(12) << (fo < 0 ? 180.0 : 0.0) << "\n";
                }
        for (int h = -8; h <= 8; ++h)
            for (int k = -8; k <= 8; ++k)
                for (int l = -8; l <= 8; ++l)
                    if (h * h + k * k + l * l > 0 && (h - k) % 2 == 0 && (k - l) % 2 == 0)
                        at_half +=
                            4 * c.b_missing * std::exp(-(h * h + k * k + l * l) / (4 * a * a));
        at_half /= a * a * a;
        lkrn_test::write_file("r.fou", fou.str());
        lkrn_test::write_file("r.inp", std::string("Titl rock salt\nCell 5.641087 5.641087 "
                                                   "5.641087 90 90 90\nAtom Cl1 0 0 0 1\n"
                                                   "Atom M1 0.5 0 0 1\nSpgr F m -3 m\n") +
                                           c.four +
                                           "\nFile fou r.fou\nForm h k l fo fc phase\n"
                                           "File bin\nScan 4\nEnd\n");
        ASSERT_EQ(lkrn_test::run_process(FOURIER_PATH, {"r"}, fs::current_path()).status, 0);
        const std::vector<Peak> peaks = read_peaks("r.pks");
        ASSERT_EQ(peaks.size(), 4u);
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(peaks[0].x[k], c.first[k], 1e-4f) << k;
        for (std::size_t i = 1; i < peaks.size(); ++i)
            EXPECT_LE(std::fabs(peaks[i].density), std::fabs(peaks[i - 1].density)) << i;
        if (std::string(c.four) == "Fourier DIFF") {
            EXPECT_NEAR(peaks[0].density, at_half, 1e-3 * std::fabs(at_half));
        } else {
            for (const Peak &p : peaks)
                EXPECT_GT(p.density, 0.0f);
        }
        EXPECT_EQ(peaks[0].density < 0, c.hole);
    }
}

// The Patterson map has the symmetry of P m m m: the Pb-Pb vectors at y = 1/2, (2x, 1/2, 2z)
// and (1/2 - 2x, 1/2, 1/2), and at y = 0 (1/2, 0, 1/2 - 2z), with Pb at x = 0.1878,
// z = 0.16735, all listed once (the crystal's group lost every peak at y = 1/2).
// The group named in full, which has no Hall symbol, gives the same peaks (its Patterson group
// was refused).
TEST(FourierPeaks, PattersonPeaksTakeThePattersonGroup) {
    for (const char *spgr : {"", "P 21/n 21/m 21/a"}) {
        SCOPED_TRACE(spgr);
        lkrn_test::Scratch_Dir dir;
        write_run("patt", "Fourier Patt Fosq", 12);
        if (*spgr != '\0') {
            std::string inp = lkrn_test::read_file("patt.inp");
            const std::size_t at = inp.find("Spgr ");
            inp.replace(at, inp.find('\n', at) - at, std::string("Spgr ") + spgr);
            lkrn_test::write_file("patt.inp", inp);
        }
        ASSERT_EQ(lkrn_test::run_process(FOURIER_PATH, {"patt"}, fs::current_path()).status, 0);
        const std::vector<Peak> peaks = read_peaks("patt.pks");
        ASSERT_EQ(peaks.size(), 12u);
        cs::Space_Group_Type pmmm;
        cs::Set_SpaceGroup("P m m m", pmmm);
        expect_ordered_and_distinct(peaks, pmmm);
        const auto cell = pbso4_cell();
        // The origin first, on the site of P m m m of multiplicity 1.
        EXPECT_LT(shortest({0, 0, 0}, peaks[0].x, pmmm, cell), 0.05f);
        EXPECT_FLOAT_EQ(peaks[0].occ, 0.125f);
        const float x = 0.1878f, z = 0.16735f;
        const std::array<float, 3> vectors[] = {
            {2 * x, 0.5f, 2 * z}, {0.5f - 2 * x, 0.5f, 0.5f}, {0.5f, 0.0f, 0.5f - 2 * z}};
        for (const auto &v : vectors) {
            int near = 0;
            for (std::size_t i = 1; i < 5; ++i)
                near += shortest(v, peaks[i].x, pmmm, cell) < 0.1f;
            EXPECT_EQ(near, 1) << v[0] << " " << v[1] << " " << v[2];
        }
    }
}

struct Structure_Atom {
    std::string label, element;
    std::array<float, 3> x;
};

// A structure, its group as cctbx names it, as the command file writes it (blank: the same) and
// as the check of the sites names it (blank: the command file's).
struct Structure_Case {
    std::string name, cell, group;
    std::vector<Structure_Atom> atoms;
    std::string spgr = "", site_group = "";
};

bool has_cctbx() {
    const std::string python = "/usr/bin/python3";
    return fs::exists(python) &&
           lkrn_test::run_process(python, {"-c", "import cctbx"}, fs::current_path()).status == 0;
}

// The Fobs map of cctbx's structure factors (scripts/fixtures/fourier_structure_fou_cctbx.py)
// through fourier: every atom is one of the highest peaks, on its site (0.25 A over the group's
// images), highest first.
void expect_atoms_are_peaks(const Structure_Case &c) {
    SCOPED_TRACE(c.name);
    lkrn_test::Scratch_Dir dir;
    std::vector<std::string> args{
        source_file("scripts/fixtures/fourier_structure_fou_cctbx.py").string(), c.cell, c.group,
        "0.6", c.name + ".fou"};
    std::string inp = "Titl " + c.name + "\nCell " + c.cell + "\n";
    for (const Structure_Atom &a : c.atoms) {
        std::string xyz, comma;
        for (float v : a.x) {
            xyz += comma + std::to_string(v);
            comma = ",";
        }
        args.push_back(a.label + ":" + a.element + ":" + xyz);
        inp += "Atom " + a.label + " " + std::to_string(a.x[0]) + " " + std::to_string(a.x[1]) +
               " " + std::to_string(a.x[2]) + " 1.0\n";
    }
    ASSERT_EQ(lkrn_test::run_process("/usr/bin/python3", args, fs::current_path()).status, 0);
    const std::string spgr = c.spgr.empty() ? c.group : c.spgr;
    inp += "Spgr " + spgr + "\nFourier Fobs\nFile fou " + c.name +
           ".fou\nForm h k l A B fo\nScan " + std::to_string(c.atoms.size() + 4) + "\nEnd\n";
    lkrn_test::write_file(c.name + ".inp", inp);
    ASSERT_EQ(lkrn_test::run_process(FOURIER_PATH, {c.name}, fs::current_path()).status, 0);
    const std::vector<Peak> peaks = read_peaks(c.name + ".pks");
    ASSERT_GE(peaks.size(), c.atoms.size());
    cs::Space_Group_Type g;
    cs::Set_SpaceGroup(c.site_group.empty() ? spgr : c.site_group, g);
    lkrn_crystal_metrics::Cell_Type cell;
    std::istringstream in(c.cell);
    std::array<float, 6> p{};
    for (float &v : p)
        in >> v;
    lkrn_crystal_metrics::set_crystal_cell({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, cell);
    for (const Structure_Atom &a : c.atoms) {
        int near = 0;
        for (std::size_t i = 0; i < c.atoms.size(); ++i)
            near += shortest(a.x, peaks[i].x, g, cell) < 0.25f;
        EXPECT_EQ(near, 1) << a.label;
    }
    for (std::size_t i = 1; i < peaks.size(); ++i)
        EXPECT_LE(peaks[i].density, peaks[i - 1].density) << i;
}

// Structures whose atoms stand on faces of the asymmetric unit that fall between grid points
// (x = 2/3, y = 1/3 of the hexagonal groups on a grid of 16). The S of wurtzite ZnS and the O of
// ZnO were lost: their highest grid point lies just outside the unit, its image inside is none.
TEST(FourierPeaks, AtomsOnFacesOfTheAsymmetricUnitArePeaks) {
    if (!has_cctbx())
        GTEST_SKIP() << "python3-cctbx is not installed (scripts/fixtures/install-references)";
    using Case = Structure_Case;
    const float third = 1.0f / 3.0f, two = 2.0f / 3.0f;
    const std::vector<Case> cases{
        {"zno",
         "3.2498 3.2498 5.2066 90 90 120",
         "P 63 m c",
         {{"Zn", "Zn", {third, two, 0}}, {"O", "O", {third, two, 0.382f}}}},
        {"zns",
         "3.82 3.82 6.26 90 90 120",
         "P 63 m c",
         {{"Zn", "Zn", {third, two, 0}}, {"S", "S", {third, two, 0.375f}}}},
        {"gan",
         "3.189 3.189 5.185 90 90 120",
         "P 63 m c",
         {{"Ga", "Ga", {third, two, 0}}, {"N", "N", {third, two, 0.377f}}}},
        {"nias",
         "3.619 3.619 5.034 90 90 120",
         "P 63/m m c",
         {{"Ni", "Ni", {0, 0, 0}}, {"As", "As", {third, two, 0.25f}}}},
        {"cdi2",
         "4.24 4.24 6.84 90 90 120",
         "P -3 m 1",
         {{"Cd", "Cd", {0, 0, 0}}, {"I", "I", {third, two, 0.25f}}}},
        {"corundum",
         "4.7602 4.7602 12.9933 90 90 120",
         "R -3 c",
         {{"Al", "Al", {0, 0, 0.35216f}}, {"O", "O", {0.30624f, 0, 0.25f}}}},
        {"quartz",
         "4.9134 4.9134 5.4052 90 90 120",
         "P 31 2 1",
         {{"Si", "Si", {0.4697f, 0, 0}}, {"O", "O", {0.4135f, 0.2669f, 0.1191f}}}},
        {"spinel",
         "8.0832 8.0832 8.0832 90 90 90",
         "F d -3 m:2",
         {{"Mg", "Mg", {0.125f, 0.125f, 0.125f}},
          {"Al", "Al", {0.5f, 0.5f, 0.5f}},
          {"O", "O", {0.2624f, 0.2624f, 0.2624f}}}},
    };
    for (const Case &c : cases)
        expect_atoms_are_peaks(c);
}

// A space-group symbol longer than 12 characters is read whole: its first 12 made "P 21/n 21/m"
// of P n m a, a centric group of 8 operators that is not P n m a (the map was halved), and
// refused the origin-2 symbols written with a blank before the colon and Hall symbols with an
// origin shift.
TEST(FourierPeaks, LongGroupSymbolsAreReadWhole) {
    if (!has_cctbx())
        GTEST_SKIP() << "python3-cctbx is not installed (scripts/fixtures/install-references)";
    const std::vector<Structure_Case> cases{
        {"pbso4",
         "8.48 5.398 6.958 90 90 90",
         "P n m a",
         {{"Pb", "Pb", {0.1874f, 0.25f, 0.167f}},
          {"S", "S", {0.066f, 0.25f, 0.6843f}},
          {"O3", "O", {0.081f, 0.027f, 0.808f}}},
         "P 21/n 21/m 21/a",
         "P n m a"},
        {"zircon",
         "6.607 6.607 5.982 90 90 90",
         "I 41/a m d :2",
         {{"Zr", "Zr", {0, 0.75f, 0.125f}},
          {"Si", "Si", {0, 0.25f, 0.375f}},
          {"O", "O", {0, 0.0661f, 0.1953f}}},
         "",
         "I 41/a m d:2"},
        {"p42nbc",
         "7.9 7.9 6.1 90 90 90",
         "P 42/n b c :2",
         {{"Fe", "Fe", {0.11f, 0.32f, 0.07f}}, {"O", "O", {0.41f, 0.13f, 0.29f}}},
         "",
         "P 42/n b c:2"},
        {"p6122",
         "6.3 6.3 9.4 90 90 120",
         "Hall: P 61 2 (0 0 -1)",
         {{"Cs", "Cs", {0.12f, 0.31f, 0.07f}}, {"O", "O", {0.43f, 0.11f, 0.29f}}},
         "P 61 2 (0 0 -1)",
         "P 61 2 2"},
    };
    for (const Structure_Case &c : cases)
        expect_atoms_are_peaks(c);
}
// The search looks in the group's asymmetric unit: atoms whose every image lay outside the
// too small or misshapen units of these groups were no peaks at all.
TEST(FourierPeaks, AtomsWhoseImagesMissedTheOldUnitsArePeaks) {
    if (!has_cctbx())
        GTEST_SKIP() << "python3-cctbx is not installed (scripts/fixtures/install-references)";
    const std::vector<Structure_Case> cases{
        {"p6322",
         "6.3 6.3 9.4 90 90 120",
         "P 63 2 2",
         {{"Cs", "Cs", {0.62f, 0.74f, 0.8f}}, {"O", "O", {0.57f, 0.01f, 0.22f}}}},
        {"p-4n2",
         "7.9 7.9 6.1 90 90 90",
         "P -4 n 2",
         {{"Fe", "Fe", {0.16f, 0.8f, 0.14f}}, {"O", "O", {0.42f, 0.83f, 0.12f}}}},
        {"p42mcm",
         "7.9 7.9 6.1 90 90 90",
         "P 42/m c m",
         {{"Fe", "Fe", {0.07f, 0.3f, 0.6f}}, {"O", "O", {0.93f, 0.94f, 0.34f}}}},
        {"im2a",
         "6.1 7.3 8.2 90 90 90",
         "I m 2 a",
         {{"Fe", "Fe", {0.35f, 0.52f, 0.78f}}, {"O", "O", {0.11f, 0.75f, 0.8f}}}},
    };
    for (const Structure_Case &c : cases)
        expect_atoms_are_peaks(c);
}
#endif

} // namespace
