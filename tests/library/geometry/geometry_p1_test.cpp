/*
 * Checks the contact search of P1_dist and the printed list of Write_Dist_List on small structures
 * whose contacts can be counted by hand. A helper fills a fresh Cell_Atoms_Table, P1_dist writes
 * neighbours and distinct distances into that table, and failures are read from the global pair
 * ERR_Geom and ERR_Geom_Mess. Tests that look at text open a unit inside a temporary folder, pass
 * on its number, close it, and only then read the lines back.
 */
#include "library/geometry/geometry.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/units.h"
#include "tests/library/geometry/geometry_test_util.h"

namespace {

using namespace lkrn_geometry;

// A table of cell atoms in a 100 A cube (no lattice image within reach).
Cell_Atoms_Table table(const std::vector<std::pair<std::string, Vec3>> &atoms, float dmax) {
    Cell_Atoms_Table Ac;
    // The table is sized for the exact atom count before a slot is written. The cutoff goes in
    // here as well, and the tests hand the same value to P1_dist.
    lkrn_atoms::Allocate_Cell_Atoms_Table(int(atoms.size()), 1, dmax, Ac);
    for (std::size_t k = 0; k < atoms.size(); ++k) {
        Ac.Labels[k] = atoms[k].first;
        Ac.Xyz[k] = atoms[k].second;
    }
    return Ac;
}

TEST(GeometryP1, ConnectionLimitFollowsDmax) {
    const auto cell = geometry_test::make_cell(Vec3{100, 100, 100}, Vec3{90, 90, 90});
    const auto p1 = geometry_test::make_group("P 1");
    struct Case {
        float dmax;
        int max_conn;
    };
    // Each max_conn is the largest neighbour count accepted at that dmax: at 3.0 A, 46 atoms pass
    // and 47 fail; at 0.96 A a single atom passes and a pair fails. Nothing here clears ERR_Geom
    // between rounds, so a passing round after a failing one also needs P1_dist to reset the flag.
    for (const Case c : {Case{3.0f, 45}, Case{2.0f, 12}, Case{1.0f, 3}, Case{0.96f, 0}}) {
        // n atoms all within dmax of each other: n - 1 neighbours each.
        for (int extra : {0, 1}) {
            const int natoms = c.max_conn + 1 + extra;
            std::vector<std::pair<std::string, Vec3>> atoms;
            for (int k = 0; k < natoms; ++k) {
                const float t = 6.2831853f * k / natoms;
                // The ring has a radius of 0.45 dmax, divided by 100 for fractional units, so
                // opposite atoms are 0.9 dmax apart. The steps in z add at most 0.09 dmax, which
                // makes about 0.905 dmax, still inside the cutoff.
                const float r = 0.45f * c.dmax / 100.0f;
                atoms.push_back({"A" + std::to_string(k + 1),
                                 Vec3{0.5f + r * std::cos(t), 0.5f + r * std::sin(t),
                                      0.5f + 0.1f * r * (k % 3)}});
            }
            auto Ac = table(atoms, c.dmax);
            P1_dist(c.dmax, cell, p1, Ac);
            const bool too_many = natoms - 1 > c.max_conn;
            EXPECT_EQ(ERR_Geom, too_many) << c.dmax << " " << natoms;
            if (too_many)
                EXPECT_EQ(ERR_Geom_Mess, "Too many connected atoms! in sub. P1_dist");
            else
                for (int i = 0; i < natoms; ++i)
                    EXPECT_EQ(Ac.N_Neighb[i], natoms - 1);
        }
    }
}

TEST(GeometryP1, DistinctDistancesBySpeciesPair) {
    const auto cell = geometry_test::make_cell(Vec3{100, 100, 100}, Vec3{90, 90, 90});
    const auto p1 = geometry_test::make_group("P 1");
    struct Case {
        const char *fe, *o1, *o2;
        float d2;
        int distinct;
    };
    // The first O stays 2.0 A from Fe and the second one moves. A difference of 0.0008 A counts as
    // the same distance, 0.0020 A as a new one. Labels with an underscore are grouped by the part
    // before it; without one the whole label counts, so equal distances still give four entries.
    // The two O are 4 A apart, beyond the cutoff.
    for (const Case c :
         {Case{"Fe_1", "O_2", "O_3", 2.0008f, 1}, Case{"Fe_1", "O_2", "O_3", 2.0020f, 2},
          Case{"Fe1", "O2", "O3", 2.0f, 4}}) {
        auto Ac = table({{c.fe, Vec3{0.5f, 0.5f, 0.5f}},
                         {c.o1, Vec3{0.52f, 0.5f, 0.5f}},
                         {c.o2, Vec3{0.5f - c.d2 / 100.0f, 0.5f, 0.5f}}},
                        3.0f);
        P1_dist(3.0f, cell, p1, Ac);
        EXPECT_FALSE(ERR_Geom);
        EXPECT_EQ(Ac.N_Dist, c.distinct) << c.fe << " " << c.d2;
        EXPECT_EQ(Ac.Dist_Labels[0].substr(0, 8),
                  std::string(c.fe).find('_') != std::string::npos ? "Fe  O   " : "Fe1 O2  ");
        EXPECT_NEAR(Ac.Dist_List[0], 2.0f, 1e-5);
        EXPECT_EQ(Ac.N_Neighb[0], 2);
        // Neighbours are stored as atom numbers counted from 1, while the arrays are indexed from
        // 0.
        EXPECT_EQ(Ac.Neighb_Atom[0], 2);
        EXPECT_EQ(Ac.Neighb_Atom[1], 3);
    }
}

TEST(GeometryP1, CentredImagesListingAndMatrix) {
    geometry_test::Temp_Folder tmp("p1");
    // I-centred cubic cell of 3 A: the body centre is 2.598 A away, 8 times.
    const auto cell = geometry_test::make_cell(Vec3{3, 3, 3}, Vec3{90, 90, 90});
    const auto g = geometry_test::make_group("I m -3 m");
    auto Ac = table({{"Fe_1", Vec3{0, 0, 0}}}, 3.1f);
    // The name is relative but the file is read back from tmp.path(), so the folder object must
    // exist before the unit is opened.
    ASSERT_EQ(lkrn_runtime::open_unit(44, "p1.txt", {.status = lkrn_runtime::Status::Replace}), 0);
    P1_dist(3.1f, cell, g, Ac, 44);
    lkrn_runtime::close_unit(44);
    EXPECT_FALSE(ERR_Geom);
    EXPECT_EQ(Ac.N_Neighb[0], 14); // 6 at 3 A and 8 at 2.598 A
    EXPECT_EQ(Ac.N_Dist, 2);
    const auto L = geometry_test::read_lines(tmp.path() / "p1.txt");
    ASSERT_GE(L.size(), 35u);
    EXPECT_EQ(L[3], "    Distances less than  3.1000  to atom: Fe_1    0.0000  0.0000  0.0000");
    EXPECT_EQ(L[9], " Orig. extr.                    Distance     tx   ty   tz       x_ext   y_ext"
                    "   z_ext");
    EXPECT_EQ(L[12],
              "    1   1   (Fe_1  )-(Fe_1  ):    2.5981  (-1/2,-1/2,-1/2)    -0.5000 -0.5000 "
              "-0.5000");
    EXPECT_EQ(L[13].substr(40, 22), "  (-1/2,-1/2,1/2)     ");
    const std::vector<std::string> tail(L.end() - 10, L.end());
    EXPECT_EQ(tail[0], "");
    EXPECT_EQ(tail[2], " -------------------");
    EXPECT_EQ(tail[3], " Neighbouring matrix");
    EXPECT_EQ(tail[6], "       1");
    // One atom gives a matrix with one entry, atom 1 against itself, holding the same 14 contacts.
    EXPECT_EQ(tail[8], "  1   14");
}

TEST(GeometryP1, DistanceListWithOperators) {
    geometry_test::Temp_Folder tmp("wdl");
    const auto cell = geometry_test::make_cell(Vec3{10, 10, 10}, Vec3{90, 90, 90});
    const auto g = geometry_test::make_group("P -1");
    geometry_test::Atom_List_Type A;
    // Inversion takes x = 0.05 to -0.05, a tenth of the 10 A edge, hence the single contact of 1.0
    // A. The label is printed as its first five characters, Atom_.
    geometry_test::add_atom(A, "Atom_one", Vec3{0.05f, 0, 0});
    ASSERT_EQ(lkrn_runtime::open_unit(45, "d.txt", {.status = lkrn_runtime::Status::Replace}), 0);
    Write_Dist_List(45, 3.0f, cell, g, A);
    lkrn_runtime::close_unit(45);
    const auto L = geometry_test::read_lines(tmp.path() / "d.txt");
    ASSERT_GE(L.size(), 14u);
    EXPECT_EQ(L[0], " => Symmetry operators combined with inversion centre:");
    EXPECT_EQ(L[1], std::string(35, ' ') + " => SYMM( 2): -x,-y,-z" + std::string(23, ' '));
    EXPECT_EQ(L[5], "    Distances less than  3.0000  to atom: Atom_  0.0500  0.0000  0.0000");
    EXPECT_EQ(L[11], " Orig. extr. p.equiv.           Distance     tx   ty   tz       x_ext   "
                     "y_ext   z_ext");
    ASSERT_EQ(L.size(), 15u);
    EXPECT_EQ(L[14], "    1   1   2   (Atom_)-(Atom_):    1.0000  (0,0,0)               -0.0500  "
                     "0.0000  0.0000");
}

} // namespace
