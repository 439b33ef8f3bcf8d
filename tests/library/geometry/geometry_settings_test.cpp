/*
 * Checks moving point sets and atom lists into a new cell, and sorting points into symmetry
 * orbits. Inputs come from points() or hand-filled orbit records, go to the library with a matrix
 * and an origin, and results are read from the output arguments. Set_Points_New_Cell reports
 * failure through ifail, while Set_Atoms_New_Setting uses the globals ERR_Geom and ERR_Geom_Mess,
 * which init_err_geom() resets between cases.
 */
#include "library/geometry/geometry.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/foundation/math_gen.h"
#include "tests/library/geometry/geometry_test_util.h"

namespace {

using namespace lkrn_geometry;

// The capacity must be at least p.size(), because the loop writes by index. Slots between the
// count and the capacity stay in the arrays, which the orbit test relies on.
Point_Set points(const std::vector<std::pair<std::string, Vec3>> &p, int capacity) {
    Point_Set ps;
    int st = 0;
    Allocate_Point_Set(capacity, ps, st);
    for (std::size_t k = 0; k < p.size(); ++k) {
        ps.Point_Name[k] = p[k].first;
        ps.Point_X[k] = p[k].second;
    }
    ps.Point_Count = int(p.size());
    return ps;
}

TEST(GeometrySettings, PointsInADoubledCellAndSingularMatrix) {
    const auto in = points({{"O1", Vec3{0.1f, 0.2f, 0.3f}}, {"O2", Vec3{0.5f, 0.5f, 0.5f}}}, 2);
    Point_Set out;
    int st = 0;
    // The doubled cell has 8 times the volume, so 2 points become 16, and a capacity of 20 leaves
    // room.
    Allocate_Point_Set(20, out, st);
    int ifail = -1;
    Set_Points_New_Cell(Mat3::identity() * 2.0f, Vec3{0, 0, 0}, in, out, ifail);
    EXPECT_EQ(ifail, 0);
    ASSERT_EQ(out.Point_Count, 16);
    // The suffix numbers the output points, not the copies of one source: O1 takes 1 to 8, so O2
    // begins at 9.
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(out.Point_Name[k], "O1_" + std::to_string(k + 1));
    EXPECT_EQ(out.Point_Name[8], "O2_9");
    EXPECT_EQ(out.Point_Name[15], "O2_16");
    EXPECT_NEAR(out.Point_X[0][0], 0.05f, 1e-6);
    // Identity: points reduced into the cell, each once, a repeat dropped.
    const auto rep = points({{"A", Vec3{-0.25f, 1.5f, 0}}, {"B", Vec3{0.75f, 0.5f, 1.0f}}}, 2);
    // A reduces from (-0.25, 1.5, 0) to (0.75, 0.5, 0), and B's z of 1.0 wraps to 0, so both land
    // on one spot and the first name is kept.
    Set_Points_New_Cell(Mat3::identity(), Vec3{0, 0, 0}, rep, out, ifail);
    ASSERT_EQ(out.Point_Count, 1);
    EXPECT_EQ(out.Point_Name[0], "A_1");
    EXPECT_EQ(out.Point_X[0], (Vec3{0.75f, 0.5f, 0}));
    // The first and third triples are equal, so the determinant is 0. The count of 7 is a marker:
    // it must survive the failed call.
    Mat3 S{1, 0, 0, 0, 1, 0, 1, 0, 0};
    out.Point_Count = 7;
    Set_Points_New_Cell(S, Vec3{0, 0, 0}, in, out, ifail);
    EXPECT_EQ(ifail, 1);
    EXPECT_EQ(out.Point_Count, 7);
    // Room of the output set: filled, then ifail 2.
    Point_Set small;
    Allocate_Point_Set(5, small, st);
    Set_Points_New_Cell(Mat3::identity() * 2.0f, Vec3{0, 0, 0}, in, small, ifail);
    EXPECT_EQ(ifail, 2);
    EXPECT_EQ(small.Point_Count, 5);
}

TEST(GeometrySettings, NamesPastTheThousandthKeepEveryDigit) {
    // Eleven cells along each axis give 11 x 11 x 11 = 1331 points. Names stay at 12 characters:
    // "LongName_999" just fits, and from 1000 on the base loses a letter so that the number stays
    // whole.
    const auto in = points({{"LongName", Vec3{0.01f, 0.01f, 0.01f}}}, 1);
    Point_Set out;
    int st = 0, ifail = 0;
    Allocate_Point_Set(1331, out, st);
    Set_Points_New_Cell(Mat3::identity() * 11.0f, Vec3{0, 0, 0}, in, out, ifail);
    ASSERT_EQ(out.Point_Count, 1331);
    EXPECT_EQ(out.Point_Name[998], "LongName_999");
    EXPECT_EQ(out.Point_Name[999], "LongNam_1000");
    EXPECT_EQ(out.Point_Name[1330], "LongNam_1331");
}

TEST(GeometrySettings, PointOrbitsUnderTheGroup) {
    const auto g = geometry_test::make_group("P 1 21/c 1");
    std::vector<std::pair<std::string, Vec3>> p;
    // The four operators give four images of one general position, wrapped into the cell, which
    // must share orbit 1. The two B points are the origin and its image under the screw axis,
    // orbit 2.
    for (int k = 0; k < 4; ++k)
        p.push_back({"A", lkrn_math_general::modulo_lat(lkrn_crystallographic_symmetry::applyso(
                              g.SymOp[k], Vec3{0.1f, 0.2f, 0.3f}))});
    p.push_back({"B", Vec3{0, 0, 0}});
    p.push_back({"B", Vec3{0, 0.5f, 0.5f}});
    auto ps = points(p, 8);
    // Slot 7 lies past the six points in use. The stale 9 must come back as 0, so the whole array
    // is reset and not just the used part.
    ps.Point_Orbit[7] = 9;
    Set_Point_Orbits(g, ps);
    EXPECT_EQ(ps.Point_Orbit, (std::vector<int>{1, 1, 1, 1, 2, 2, 0, 0}));
}

TEST(GeometrySettings, AtomsInANewSetting) {
    // Must exist before the call below, since the debug listing goes to the working directory
    // under a fixed name.
    geometry_test::Temp_Folder tmp("zaz");
    const auto g = geometry_test::make_group("P m m m");
    std::vector<Atom_Orbit_Type> ate(2);
    // Occupancy comes out as the multiplicity over the 8 operators of the group: 2 / 8 = 0.25 here
    // and 8 / 8 = 1 for the oxygen. The label is cut at its underscore.
    ate[0].Mult = 2;
    ate[0].Labels = {"Fe_1"};
    ate[0].Xyz = {Vec3{0.2f, 0, 0}, Vec3{0.8f, 0, 0}};
    ate[1].Mult = 8;
    ate[1].Labels = {"O"};
    ate[1].Xyz = {Vec3{0.1f, 0.2f, 0.3f}, Vec3{0.9f, 0.8f, 0.3f}, Vec3{0.9f, 0.2f, 0.7f},
                  Vec3{0.1f, 0.8f, 0.7f}, Vec3{0.9f, 0.8f, 0.7f}, Vec3{0.1f, 0.2f, 0.7f},
                  Vec3{0.1f, 0.8f, 0.3f}, Vec3{0.9f, 0.2f, 0.3f}};
    lkrn_atoms::Atom_List_Type An;
    init_err_geom();
    Set_Atoms_New_Setting(g, ate, Mat3::identity(), Vec3{0, 0, 0}, An, std::nullopt, true);
    EXPECT_FALSE(ERR_Geom);
    ASSERT_EQ(An.Natoms, 2);
    EXPECT_EQ(An.Atom[0].Label, "Fe");
    EXPECT_EQ(An.Atom[0].Mult, 2);
    EXPECT_FLOAT_EQ(An.Atom[0].Occ, 0.25f);
    EXPECT_EQ(An.Atom[1].Label, "O");
    EXPECT_FLOAT_EQ(An.Atom[1].Occ, 1.0f);
    const auto L = geometry_test::read_lines(tmp.path() / "zazizad_debug.lis");
    // Three heading lines plus one for each of the 2 + 8 positions.
    ASSERT_EQ(L.size(), 13u);
    EXPECT_EQ(L[0], "  Debugging ZAZIZAD calculations  ");
    EXPECT_EQ(L[1], "  ============================== ");
    EXPECT_EQ(L[2], "");
    EXPECT_EQ(L[3], "   1  Atom: Fe           at (  0.2000  0.0000  0.0000) trasform to (  0.2000  "
                    "0.0000  0.0000)");

    // Doubled along a with a group of one operator: two orbits, "A" and "Aa".
    std::vector<Atom_Orbit_Type> one(1);
    one[0].Mult = 1;
    one[0].Labels = {"A_7"};
    one[0].Xyz = {Vec3{0.1f, 0.2f, 0.3f}};
    // Halving x sends 0.1 to 0.05, and its neighbour one old cell further to (0.1 + 1) / 2 = 0.55.
    // No operator of P 1 links the two, hence separate orbits.
    const Mat3 twice{2, 0, 0, 0, 1, 0, 0, 0, 1};
    Set_Atoms_New_Setting(geometry_test::make_group("P 1"), one, twice, Vec3{0, 0, 0}, An);
    ASSERT_EQ(An.Natoms, 2);
    EXPECT_EQ(An.Atom[0].Label, "A");
    EXPECT_EQ(An.Atom[1].Label, "Aa");
    EXPECT_NEAR(An.Atom[0].X[0], 0.05f, 1e-6);
    EXPECT_NEAR(An.Atom[1].X[0], 0.55f, 1e-6);

    // The second triple is twice the first, so there is no inverse. The list still holds two atoms
    // from the previous call, so a count of 0 shows that failure empties it.
    const Mat3 singular{1, 0, 0, 2, 0, 0, 0, 0, 1};
    Set_Atoms_New_Setting(g, ate, singular, Vec3{0, 0, 0}, An, "IT");
    EXPECT_TRUE(ERR_Geom);
    EXPECT_EQ(ERR_Geom_Mess, "Inversion Matrix Failed on: Change_Setting_SG");
    EXPECT_EQ(An.Natoms, 0);
    // The flag is still set from the singular matrix; without this reset the next check of it
    // would prove nothing.
    init_err_geom();
    Set_Atoms_New_Setting(g, {}, Mat3::identity(), Vec3{0, 0, 0}, An);
    EXPECT_TRUE(ERR_Geom);
    EXPECT_EQ(ERR_Geom_Mess, " Error allocating PL for        0 values");
}

} // namespace
