// The program's own analyses on neighbour lists set by hand: polyhedra distortion,
// bond-length distributions, and the VESTA file.
#include "tools/quevalt/quevalt.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/geometry/geometry.h"
#include "library/runtime/fixed_text.h"
#include "tests/support/unit_capture.h"
#include "tests/tools/quevalt/quevalt_test_util.h"

namespace {

using lkrn_atoms::Atom_Type;
using lkrn_quevalt::BV_Atom_List_Type;
using lkrn_quevalt::Quevalt_Settings;
using lkrn_vec3::Vec3;

// One entry of a hand-made list. Atom numbers count from 1, so atom 2 is element 1 of the
// fixture's Atom vector.
struct Neighbour {
    int atom; // 1-based
    float d;
};

// Neighbour lists by hand, identity operator and no lattice shift.
void set_neighbours(int natoms, const std::vector<std::vector<Neighbour>> &lists) {
    // The lists travel through this global, not through an argument of the analyses, so a test
    // must call set_neighbours before run().
    auto &C = lkrn_geometry::Coordination_Info;
    // Starting at 1 keeps one slot per atom even when no list has an entry, as in the call with 21
    // atoms and no lists.
    std::size_t most = 1;
    for (const auto &l : lists)
        most = std::max(most, l.size());
    // Replacing the whole object drops what an earlier test left in the global, so the order of
    // tests does not matter.
    C = lkrn_geometry::Coordination_Type{};
    C.Atom_Count = natoms;
    C.Max_Neighbours = static_cast<int>(most);
    // The tables are flat, with a stride of the longest list: neighbour j of atom i, both from 0,
    // sits at j + most * i. With 10 atoms and one list of 9 there are 90 slots, the first 9 of
    // them filled.
    const std::size_t n = most * static_cast<std::size_t>(natoms);
    C.Neighbour_Count.assign(static_cast<std::size_t>(natoms), 0);
    C.Neighbour_Atom.assign(n, 0);
    C.Neighbour_Op.assign(n, 1);
    C.Neighbour_Dist.assign(n, 0.0f);
    C.Neighbour_Sigma.assign(n, 0.0f);
    C.Neighbour_Trans.assign(n, Vec3{});
    // There may be fewer lists than atoms, and the remaining atoms keep a count of 0. There must
    // not be more, because Neighbour_Count has only natoms elements.
    for (std::size_t i = 0; i < lists.size(); ++i) {
        C.Neighbour_Count[i] = static_cast<int>(lists[i].size());
        for (std::size_t j = 0; j < lists[i].size(); ++j) {
            C.Neighbour_Atom[j + most * i] = lists[i][j].atom;
            C.Neighbour_Dist[j + most * i] = lists[i][j].d;
        }
    }
}

// The species number counts from 1 in the order of the fixture's Species and Radius, so 1 is M and
// 2 is X. The bond distribution tests pass 0 and tell species apart by the chemical symbol.
Atom_Type atom(const std::string &label, const std::string &chem, Vec3 x, float charge,
               int species) {
    Atom_Type a;
    a.Label = label;
    a.Chem_Symbol = chem;
    a.X = x;
    a.Charge = charge;
    a.Ind[0] = species;
    return a;
}

struct Polyhedra : testing::Test {
    lkrn_crystal_metrics::Cell_Type cell;
    lkrn_crystallographic_symmetry::Space_Group_Type spg;
    BV_Atom_List_Type A;
    void SetUp() override {
        // With 10 A edges at right angles a fractional step of 0.2 is 2 A, which lets the expected
        // Cartesian values be worked out by hand.
        lkrn_crystal_metrics::set_crystal_cell({10, 10, 10}, {90, 90, 90}, cell);
        lkrn_crystallographic_symmetry::Set_SpaceGroup("P 1", spg);
        A.N_Species = 2;
        A.N_Cations = A.N_Anions = 1;
        A.Species = {"M+2 ", "X-2 "};
        // The radii add up to 2.0 A, so a tolerance of 10 per cent puts the bond limit at 2.2 A.
        // SetUp leaves Tolerance alone; each test sets its own.
        A.Radius = {0.6f, 1.4f};
    }
    std::vector<std::string> run() {
        // The count is taken here, just before the call, so tests can append atoms freely without
        // keeping natoms in step.
        A.natoms = static_cast<int>(A.Atom.size());
        return lkrn_test_support::capture(
            [&](int u) { lkrn_quevalt::Polyhedra_Distortion(A, spg, cell, u); });
    }
    // Returns the listing from the first line that begins with h to its very end, not just to the
    // end of that atom's block. Without a match it is empty, so the size assertion after each call
    // stops the test before any line is indexed.
    static std::vector<std::string> from(const std::vector<std::string> &l, const std::string &h) {
        for (std::size_t i = 0; i < l.size(); ++i)
            if (l[i].rfind(h, 0) == 0)
                return {l.begin() + i, l.end()};
        return {};
    }
};

TEST_F(Polyhedra, BondLimitAndChargeSignsChooseTheVertices) {
    A.Tolerance = 10.0f;
    // Computed in float from the fixture's own radii, because one neighbour is placed exactly on
    // this value and must still count as bonded.
    const float limit = (A.Radius[0] + A.Radius[1]) * (1.0f + A.Tolerance / 100.0f);
    // A regular octahedron of 2 A around M, one more anion just beyond the bond limit, a
    // cation close by and a neutral atom, which counts as a cation.
    A.Atom = {atom("M", "M", {0.5f, 0.5f, 0.5f}, 2, 1)};
    const float s[6][3] = {{0.2f, 0, 0},  {-0.2f, 0, 0}, {0, 0.2f, 0},
                           {0, -0.2f, 0}, {0, 0, 0.2f},  {0, 0, -0.2f}};
    // M is atom 1, so these six become atoms 2 to 7, and the three added after them are 8, 9 and
    // 10.
    for (int k = 0; k < 6; ++k)
        A.Atom.push_back(atom("X" + std::to_string(k + 1), "X",
                              {0.5f + s[k][0], 0.5f + s[k][1], 0.5f + s[k][2]}, -2, 2));
    A.Atom.push_back(atom("Xfar", "X", {0.5f, 0.7f, 0.7f}, -2, 2));
    A.Atom.push_back(atom("M2", "M", {0.6f, 0.6f, 0.5f}, 2, 1));
    A.Atom.push_back(atom("N0", "M", {0.4f, 0.4f, 0.5f}, 0, 1));
    std::vector<Neighbour> around;
    // X1 is listed at the limit of 2.2 A although its position is 2 A from M. Its line must print
    // the listed distance, while the volume and the centroid distances follow from the positions.
    for (int k = 2; k <= 7; ++k)
        around.push_back({k, k == 2 ? limit : 2.0f});
    // 2.2001 A against a limit of 2.2 A: the step is small, yet far above float rounding at this
    // size, so it tests the limit itself.
    around.push_back({8, limit + 1.0e-4f});
    around.push_back({9, 1.41f});
    around.push_back({10, 1.41f});
    set_neighbours(10, {around});
    const auto out = run();
    ASSERT_GE(out.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + 5),
              (std::vector<std::string>{"", "  -----------------------------------------------",
                                        "  ---- Distortion for Coordination Polyhedra ----",
                                        "  -----------------------------------------------", " "}));
    const auto p = from(out, " Central Atom");
    // Only M has neighbours, so its block is the last one and the exact size also shows that
    // nothing follows it. The vertex lines start at index 3, which puts the coordination number at
    // 3 + 6 = 9.
    ASSERT_EQ(p.size(), 25u);
    EXPECT_EQ(p[0], " Central Atom (Fract. & Cartesian Coord.): M         0.5000    0.5000    "
                    "0.5000         5.0000    5.0000    5.0000");
    // This counts the whole list of 9, before the far anion, the cation and the neutral atom are
    // left out to give 6 vertices.
    EXPECT_EQ(p[1], " Atoms around for which distances are calculated:   9");
    // Columns of a vertex line: label 4-9, position 10-33, operator from 38, shift 57-83,
    // extended position 90-113, Cartesian 119-142, distance 148-157.
    const std::string x1 =
        std::string(3, ' ') + "X1    " + "  0.7000  0.5000  0.5000" + std::string(4, ' ') +
        lkrn_text::fit("x,y,z", 19) + "   0.0000   0.0000   0.0000" + std::string(6, ' ') +
        "  0.7000  0.5000  0.5000" + std::string(5, ' ') + "  7.0000  5.0000  5.0000" +
        std::string(5, ' ') + lkrn_runtime::write_fmt("(f10.4)", {limit});
    EXPECT_EQ(p[3], x1);
    EXPECT_EQ(p[9], " Coordination number:   6");
    // A regular octahedron with vertices at distance r has the volume 4/3 r^3, here 4/3 * 8 =
    // 10.667.
    EXPECT_EQ(p[10], " Polyhedron volume:   10.667");
    EXPECT_EQ(p[11], " Centroid   coordinates:     0.5000    0.5000    0.5000");
    EXPECT_EQ(p[13], " Average distance from Centroid:  2.00000");
    // The last ten characters are the value field of these lines, which must be zero for a
    // perfectly regular polyhedron.
    for (std::size_t k : {14u, 15u, 16u, 20u, 21u, 22u})
        EXPECT_EQ(p[k].substr(p[k].size() - 10), "     0.000") << p[k];
    EXPECT_EQ(p[17], " Linear   sphericity:      1.000");
    EXPECT_EQ(p[19], " Volume of the idealized Polyhedron:     10.667");
    EXPECT_EQ(p[23], " Volume   sphericity:      1.000");
    EXPECT_EQ(p[24], " ");
}

TEST_F(Polyhedra, MoreThanTwelveVerticesAndTooFewForACentroid) {
    A.Tolerance = 10.0f;
    // 14 anions on a sphere of 2 A (a Fibonacci spiral: no four in a plane) around M.
    A.Atom = {atom("M", "M", {0.5f, 0.5f, 0.5f}, 2, 1)};
    std::vector<Neighbour> around;
    // The golden angle, about 2.4 radians, turns each point against the one before it.
    const double golden = std::numbers::pi * (3.0 - std::sqrt(5.0));
    for (int k = 0; k < 14; ++k) {
        // z runs in equal steps from 0.929 to -0.929 and never reaches a pole, so r stays above
        // zero and no two points coincide.
        const double z = 1.0 - (k + 0.5) * 2.0 / 14.0, r = std::sqrt(1.0 - z * z);
        const Vec3 x{static_cast<float>(0.5 + 0.2 * r * std::cos(golden * k)),
                     static_cast<float>(0.5 + 0.2 * r * std::sin(golden * k)),
                     static_cast<float>(0.5 + 0.2 * z)};
        A.Atom.push_back(atom("X" + std::to_string(k + 1), "X", x, -2, 2));
        around.push_back({k + 2, 2.0f});
    }
    // A second cation with two anions only among its three neighbours.
    A.Atom.push_back(atom("M3", "M", {0.1f, 0.1f, 0.1f}, 2, 1));
    // One list per atom: M, the 14 anions without neighbours, then M3 as atom 16. M3's third
    // neighbour is atom 1, a cation, so only two vertices remain.
    set_neighbours(16, {around,
                        {},
                        {},
                        {},
                        {},
                        {},
                        {},
                        {},
                        {},
                        {},
                        {},
                        {},
                        {},
                        {},
                        {},
                        {{2, 2.0f}, {3, 2.0f}, {1, 2.0f}}});
    // The capture must begin before run(), since the centroid message is expected on the console
    // as well as in the listing.
    testing::internal::CaptureStdout();
    const auto out = run();
    const std::string console = testing::internal::GetCapturedStdout();
    const auto p = from(out, " Central Atom");
    ASSERT_GE(p.size(), 33u);
    EXPECT_EQ(p[17], " Coordination number:  14");
    // The volume is not known by hand, so its printed text is reused: with 14 vertices the
    // idealized volume must repeat the polyhedron's own, which makes the discrepancy zero.
    const std::string V = p[18].substr(p[18].size() - 8);
    EXPECT_EQ(p[26], " Volume of  coordination Polyhedron:   " + V);
    EXPECT_EQ(p[27], " Volume of the idealized Polyhedron:   " + V);
    EXPECT_EQ(p[28], " Volume   discrepancy factor (v%)  :      0.000");
    const auto q = from(out, " Central Atom (Fract. & Cartesian Coord.): M3");
    // M3 comes last, so its block ends the listing. Two vertex lines put the coordination number
    // at 3 + 2 = 5, and the block stops at the centroid message.
    ASSERT_EQ(q.size(), 8u);
    EXPECT_EQ(q[5], " Coordination number:   2");
    EXPECT_EQ(q[6], " Polyhedron volume:    0.000");
    EXPECT_EQ(q[7], "         =>Centroid calculation needs 3 vertives as minimum");
    EXPECT_NE(console.find(q[7]), std::string::npos);
}

struct Distributions : testing::Test {
    lkrn_quevalt::Atom_List_Type atoms;
    std::vector<std::string> run(float dmax = 3.2f) {
        atoms.Natoms = static_cast<int>(atoms.Atom.size());
        return lkrn_test_support::capture(
            [&](int u) { lkrn_quevalt::Bond_Distributions(atoms, dmax, u); });
    }
};

TEST_F(Distributions, GroupsWithinAThousandthOfTheirFirstDistance) {
    // "Si" and "SI" must fall together as one species, printed in capitals.
    atoms.Atom = {atom("Si1", "Si", {}, 4, 0), atom("O1", "O", {}, -2, 0),
                  atom("Si2", "SI", {}, 4, 0)};
    // Sorted, the bonds near 2 A are 2.0, 2.0009 and 2.0011. The second joins the group of 2.0;
    // the third is 0.0011 from that first distance and opens a new group, though it is only 0.0002
    // from its predecessor.
    set_neighbours(
        3, {{{2, 2.0011f}, {2, 2.0f}, {2, 2.0009f}, {3, 3.1f}}, {{1, 1.61f}}, {{2, 1.62f}}});
    // The maximum of 3.0 shows in the title only: the bond of 3.1 A is still expected in the
    // listing. Each bond counts under the atom whose list holds it, so SI - O and O - SI differ.
    const auto out = run(3.0f);
    const std::vector<std::string> expected = {"",
                                               "  ---------------------------------------------",
                                               "  {--- BONDS DISTRIBUTIONS (UP TO  3.000 ) ---}",
                                               "  ---------------------------------------------",
                                               "",
                                               " Bond type: SI - SI      Num:    1",
                                               "  Num. Bonds         Distance",
                                               "     1                  3.1000",
                                               "",
                                               " Bond type: SI - O       Num:    4",
                                               "  Num. Bonds         Distance",
                                               "     1                  1.6200",
                                               "     2                  2.0000",
                                               "     1                  2.0011",
                                               "",
                                               " Bond type: O  - SI      Num:    1",
                                               "  Num. Bonds         Distance",
                                               "     1                  1.6100"};
    EXPECT_EQ(out, expected);
}

TEST_F(Distributions, OverflowsEndTheListingOnly) {
    // The symbols run from "Ax" to "Ux", 21 different species, and the empty lists leave the
    // species count as the sole cause of the overflow.
    for (int k = 0; k < 21; ++k)
        atoms.Atom.push_back(
            atom("A" + std::to_string(k), std::string(1, char('A' + k)) + "x", {}, 1, 0));
    set_neighbours(21, {});
    auto out = run();
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[4], "");
    EXPECT_EQ(out[5], "Overflow the number of different species the program can use");

    // 8000 distances of one pair are listed, the 8001st stops the listing.
    atoms.Atom = {atom("Na", "Na", {}, 1, 0), atom("Cl", "Cl", {}, -1, 0)};
    for (int n : {8000, 8001}) {
        std::vector<Neighbour> many(static_cast<std::size_t>(n), Neighbour{2, 2.5f});
        set_neighbours(2, {many});
        out = run();
        if (n == 8000) {
            // Five heading lines, four for NA - CL with its single group and closing blank, and
            // two for CL - NA, which is listed even with no bonds.
            ASSERT_EQ(out.size(), 11u);
            EXPECT_EQ(out[5], " Bond type: NA - CL      Num: 8000");
            // A group of 8000 overflows its I3 field.
            EXPECT_EQ(out[7], "   ***                  2.5000");
            EXPECT_EQ(out[9], " Bond type: CL - NA      Num:    0");
        } else {
            // Here the message takes the place of the blank line after the title and a blank
            // follows it, the reverse of the species overflow above.
            ASSERT_EQ(out.size(), 6u);
            EXPECT_EQ(out[4], "Overflow the number of distances the program can handle:   8000");
            EXPECT_EQ(out[5], "");
        }
    }
}

struct Vesta : testing::Test {
    lkrn_test::Scratch_Dir dir;
    Quevalt_Settings S;
    std::vector<std::string> write(const std::vector<std::string> &cmds, int natoms = 3) {
        // The code is the stem of every name involved: the file read back here, and the CIF and
        // grid that it refers to.
        S.code = "xx";
        S.viewer_cmd = cmds;
        S.n_viewer_cmd = static_cast<int>(cmds.size());
        lkrn_quevalt::Write_Quevalt_Vesta(S, natoms);
        return lkrn_test::lines_of(lkrn_test::read_file("xx_str.vesta"));
    }
};

// Builds the expected file. Only the title, grid name, bounds, bond rows and the closing POLYS
// flag vary; the row of zeros after the bonds is there even when there are none.
std::vector<std::string> vesta_file(const std::string &title, const std::string &grid,
                                    const std::string &bound, const std::vector<std::string> &bonds,
                                    int poly) {
    std::vector<std::string> l = {"#VESTA_FORMAT_VERSION 3.1.9",
                                  " ",
                                  " ",
                                  "CRYSTAL",
                                  "TITLE",
                                  "  " + title,
                                  " ",
                                  "IMPORT_STRUCTURE",
                                  "xx_gen.cif",
                                  " ",
                                  "IMPORT_DENSITY 1",
                                  "+1.000000E+000 xx_" + grid + ".pgrid",
                                  " ",
                                  "BOUND",
                                  bound,
                                  "  0   0   0   0  0",
                                  "SBOND"};
    l.insert(l.end(), bonds.begin(), bonds.end());
    for (const char *s :
         {"  0 0 0 0", " ", "STYLE", "MODEL   2  1  0", "SURFS   0  1  1", "SECTS  96  0"})
        l.push_back(s);
    l.push_back("POLYS  " + std::to_string(poly));
    return l;
}

TEST_F(Vesta, ExampleCommands) {
    S.bvel_map = true;
    // The title is padded to 256 characters; the expected line keeps its leading blanks and drops
    // the trailing ones.
    S.title = lkrn_text::fit("  LITHIUM IRON PHOSPHATE", 256);
    // The bounds come from the first BOX command, not from the later "box". The bond row's third
    // integer is 1 because its first species, Fe, also has a POLY command.
    EXPECT_EQ(write({"BOX -0.2 1.2 -0.2 1.2 -0.2 1.2", "CONN Fe O 0.0 2.3", "POLY Fe",
                     "box 0 1 0 1 0 1"}),
              vesta_file("  LITHIUM IRON PHOSPHATE", "bvel", " -0.2 1.2 -0.2 1.2 -0.2 1.2",
                         {"  1  Fe  O   0.0 2.3  0  1  1  0  1"}, 1));
}

// Bond rows are numbered by CONN commands alone, so the leading POLY takes no number and FE is row
// 1. FE gets no polyhedron flag from "POLY Fe", whereas Fe does. All four bonds are written
// although the atom count passed is 1.
TEST_F(Vesta, DefaultsCaseOfSpeciesAndMoreCommandsThanAtoms) {
    S.bvs_map = true;
    S.title = "TITLE";
    const std::string bounds = "    -0.1      1.1      -0.1      1.1      -0.1     1.1 ";
    // Without commands the default bounds apply, no bond row is written and the POLYS flag is 0.
    EXPECT_EQ(write({}), vesta_file("TITLE", "bvs", bounds, {}, 0));
    // FE and Fe differ; a CONN with one species still carries its five integers; a command
    // holding both CONN and POLY is a bond.
    EXPECT_EQ(
        write({"POLY Fe", "CONN FE O 0.0 2.3", "CONN Li", "conn O O 2.0 2.6 POLY", "POLY O",
               "CONN Fe Fe 0 3"},
              1),
        vesta_file("TITLE", "bvs", bounds,
                   {"  1  FE  O   0.0 2.3  0  1  0  0  1", "  2  Li  0  1  0  0  1",
                    "  3  O   O   2.0 2.6 POLY  0  1  1  0  1", "  4  Fe  Fe   0 3  0  1  1  0  1"},
                   1));
}

} // namespace
