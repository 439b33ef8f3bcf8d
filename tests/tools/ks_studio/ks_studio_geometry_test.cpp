// Cell, box and axes geometry, view quaternions, symmetry images of the atoms and the
// element table, against hand values.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "tests/tools/ks_studio/recording_drawing.h"
#include "tools/ks_studio/studio_scene.h"

namespace ss = lkrn_studio_scene;
using lkrn_ks_studio_test::Fresh_Scene;
using ss::Studio;
using ss::Vec3;

namespace {

// With a tolerance of 0 the components must match exactly, which some callers below rely on.
void expect_vec(const Vec3 &v, const Vec3 &ref, float tol, const std::string &what = {}) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(v[i], ref[i], tol) << what << " component " << i;
}

// The group is set before the atom is added, so the positions come from that group. Atoms pile up
// over repeated calls in one test, which is why the last one is read.
std::vector<Vec3> images(const std::string &group, const Vec3 &x) {
    ss::Set_Scene_Space_Group(group);
    ss::Add_Scene_Atom("A1", "Fe", x, 0.5f, 1.0f, false);
    return Studio.Atoms.back().positions;
}

} // namespace

TEST(Ks_Studio_Geometry, CubicCellMatricesCentreAndSize) {
    Fresh_Scene scene;
    ss::Set_Scene_Cell({10, 10, 10}, {90, 90, 90});
    ASSERT_TRUE(Studio.Scene_Cell);
    const auto &c = *Studio.Scene_Cell;
    EXPECT_NEAR(c.volume, 1000.0f, 1e-3f);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // The columns of M are the cell axes in Cartesian coordinates. N holds the same
            // directions at unit length, so 10 on the diagonal of M becomes 1 in N.
            EXPECT_NEAR(c.M(i, j), i == j ? 10.0f : 0.0f, 1e-5f);
            EXPECT_NEAR(c.N(i, j), i == j ? 1.0f : 0.0f, 1e-6f);
        }
    expect_vec(Studio.Scene_Centre, {5, 5, 5}, 1e-5f);
    // The box faces lie at -0.15 and 1.15, a span of 1.3 cells, and 1.3 x 10 = 13.
    EXPECT_NEAR(Studio.Scene_Size, 13.0, 1e-5);
    EXPECT_TRUE(Studio.Cell_Changed);
    EXPECT_FALSE(Studio.Box_Changed);
    // A point on a face of the box is inside.
    EXPECT_TRUE(ss::Inside_Box({1.15f, -0.15f, 0.5f}));
    EXPECT_FALSE(ss::Inside_Box({1.2f, 0.5f, 0.5f}));
}

TEST(Ks_Studio_Geometry, HexagonalCellSecondAxis) {
    Fresh_Scene scene;
    ss::Set_Scene_Cell({3, 3, 5}, {90, 90, 120});
    const auto &M = Studio.Scene_Cell->M;
    // Column index 1 is the b axis: 3 cos 120 = -1.5 along x and 3 sin 120 = 2.598076 along y. The
    // volume is 45 sin 120, about 38.97.
    expect_vec(M.col(1), {-1.5f, 2.598076f, 0}, 1e-5f);
    EXPECT_NEAR(Studio.Scene_Cell->volume, 3 * 3 * 5 * std::sqrt(3.0f) / 2, 1e-4f);
}

TEST(Ks_Studio_Geometry, CellsThatCloseNoCellAreRefused) {
    // Zero or negative values, and angles whose cosines leave no volume (120 x 3 is flat,
    // 60 60 150 impossible), change nothing, not even the change flag.
    const std::vector<std::pair<Vec3, Vec3>> bad = {
        {{5, 5, 5}, {0, 90, 90}},   {{5, -5, 5}, {90, 90, 90}}, {{5, 5, 5}, {120, 120, 120}},
        {{5, 5, 5}, {60, 60, 150}}, {{5, 5, 5}, {90, 90, 180}},
    };
    // Each pair is tried twice: on an empty scene, which must stay without a cell, and after a
    // good cell, which must survive. For 120 x 3 the term under the volume's root is 1 - 3/4 - 1/4
    // = 0.
    for (const auto &[lengths, angles] : bad) {
        Fresh_Scene scene;
        ss::Set_Scene_Cell(lengths, angles);
        EXPECT_FALSE(Studio.Scene_Cell) << angles[0] << " " << angles[1] << " " << angles[2];
        EXPECT_FALSE(Studio.Cell_Changed);
        ss::Set_Scene_Cell({4, 4, 4}, {90, 90, 90});
        ss::Set_Scene_Cell(lengths, angles);
        EXPECT_EQ(Studio.Scene_Cell->cell[0], 4.0f);
        // A negative term under the root, as 60 60 150 gives, would show up here as NaN.
        EXPECT_FALSE(std::isnan(Studio.Scene_Cell->volume));
    }
}

TEST(Ks_Studio_Geometry, CellFrameIsDrawnOncePerWholeCellOfTheBox) {
    Fresh_Scene scene;
    ss::Set_Scene_Cell({10, 10, 10}, {90, 90, 90});
    const unsigned cell_list = Studio.Scene_Cell->display_list;
    // Counts how often the compiled frame is called; each match adds 1. The list number is taken
    // from the cell, so the lambda does not depend on how lists are numbered.
    auto calls_of_cell = [&] {
        int n = 0;
        for (const auto &c : scene.drawing.calls)
            n += c == "call " + std::to_string(cell_list);
        return n;
    };
    Studio.Scene_Cell->multiple = true;
    // Setting the cell has already recorded the compilation of its lists, so the log is emptied
    // before the drawing is counted.
    scene.drawing.calls.clear();
    ss::Draw_Cell();
    EXPECT_EQ(calls_of_cell(), 1);
    EXPECT_EQ(scene.drawing.calls.front(), "light off");
    // From -1.5 to 1.5 each axis holds two whole cells, starting at -1 and at 0, which makes 2 x 2
    // x 2 = 8 frames. The default box reaches only 0.15 past the cell and holds one.
    ss::Set_Scene_Box(-1.5f, 1.5f, -1.5f, 1.5f, -1.5f, 1.5f);
    scene.drawing.calls.clear();
    ss::Draw_Cell();
    EXPECT_EQ(calls_of_cell(), 8);
    // The first cell is the one at (-1, -1, -1), in Cartesian coordinates.
    EXPECT_EQ(scene.drawing.calls[4],
              "translate" + lkrn_ks_studio_test::Recording_Drawing::f3(-10, -10, -10));
}

TEST(Ks_Studio_Geometry, CellAndAxesListsAreCompiledWithTheCell) {
    Fresh_Scene scene;
    ss::Set_Scene_Cell({4, 5, 6}, {90, 90, 90});
    const auto &calls = scene.drawing.calls;
    const std::string cell = "new " + std::to_string(Studio.Scene_Cell->display_list);
    const auto at = std::find(calls.begin(), calls.end(), cell);
    ASSERT_NE(at, calls.end());
    // A cell has 12 edges, and two end points for each make 24.
    EXPECT_EQ(*(at + 1), "lines 24");
    // Three arrows, each scaled by the arrow length along its axis, and three letters.
    int letters = 0, arrows = 0;
    for (const auto &c : calls) {
        letters += c.rfind("letter", 0) == 0;
        arrows += c == "scale" + lkrn_ks_studio_test::Recording_Drawing::f3(2.0f, 0.7f, 0.7f);
    }
    EXPECT_EQ(letters, 3);
    EXPECT_EQ(arrows, 3);
}

TEST(Ks_Studio_Geometry, UnknownSymbolLeavesP1) {
    Fresh_Scene scene;
    ss::Set_Scene_Space_Group("Q 9 9 9");
    ASSERT_TRUE(Studio.Scene_Space_Group);
    EXPECT_EQ(Studio.Scene_Space_Group->Multiplicity, 1);
    EXPECT_TRUE(Studio.Symmetry_Changed);
    EXPECT_TRUE(lkrn_crystallographic_symmetry::ERR_Symm);
    // The error flag lives in the symmetry library, outside the scene, so it is cleared here for
    // the tests that follow.
    lkrn_crystallographic_symmetry::init_err_symm();
}

TEST(Ks_Studio_Geometry, SymmetryImagesAreRaisedAndDistinct) {
    Fresh_Scene scene;
    // The origin is kept off (0, 0, 0); its images that reduce there are the same site.
    auto p = images("P 1", {0, 0, 0});
    ASSERT_EQ(p.size(), 1u);
    expect_vec(p[0], {0.0001f, 0.0001f, 0.0001f}, 1e-7f);
    // Inversion takes the origin onto itself, and the raised copy must not be counted as a second
    // site.
    p = images("P -1", {0, 0, 0});
    EXPECT_EQ(p.size(), 1u);
    p = images("C 1 2/m 1", {0, 0, 0});
    ASSERT_EQ(p.size(), 2u); // Wyckoff 2a
    // C centring moves the origin to (1/2, 1/2, 0). Only the coordinate left at zero is raised;
    // the tolerance of 1e-6 would reject 0.5001 in the other two.
    expect_vec(p[1], {0.5f, 0.5f, 0.0001f}, 1e-6f);
    // (1/2, 1/2, 1/2) is an inversion centre: 1 - 0.5 = 0.5, so both operators give the same site.
    // The general point after it gives two, the second at 1 - x on each axis.
    p = images("P -1", {0.5f, 0.5f, 0.5f});
    EXPECT_EQ(p.size(), 1u);
    p = images("P -1", {0.25f, 0.3f, 0.1f});
    ASSERT_EQ(p.size(), 2u);
    expect_vec(p[1], {0.75f, 0.7f, 0.9f}, 1e-6f);
    // Reduced into the cell; a coordinate of 1 becomes 0 and stays 0 in the first entry.
    p = images("P 1", {1.0f, 0.5f, 0.5f});
    expect_vec(p[0], {0, 0.5f, 0.5f}, 1e-6f);
    p = images("P m -3 m", {0.1f, 0.2f, 0.3f});
    EXPECT_EQ(p.size(), 48u);
    // In molecule mode neither the operators nor the reduction into the cell apply: one position
    // comes back, with -0.3 and 1.7 unchanged.
    Studio.Molecule_Mode = true;
    p = images("P m -3 m", {-0.3f, 1.7f, 0.2f});
    ASSERT_EQ(p.size(), 1u);
    expect_vec(p[0], {-0.3f, 1.7f, 0.2f}, 0);
}

TEST(Ks_Studio_Geometry, DirectionAngles) {
    // The results are length, azimuth in the xy plane and elevation above it, in degrees. For (0,
    // -3, 0) that is 3, -90 and 0. The zero vector has no direction and is given elevation 90.
    const std::vector<std::pair<Vec3, Vec3>> cases = {
        {{0, 0, 0}, {0, 0, 90}},
        {{0, 0, -2}, {2, 0, -90}},
        {{1, 1, 0}, {1.41421f, 45, 0}},
        {{0, -3, 0}, {3, -90, 0}},
    };
    for (const auto &[v, ref] : cases)
        expect_vec(ss::Direction_Angles(v), ref, 1e-4f);
}

TEST(Ks_Studio_Geometry, SmallVectors) {
    // A zero vector comes back as zero instead of as the NaN of a division by its length.
    expect_vec(ss::Unit_Vector({0, 0, 0}), {0, 0, 0}, 0);
    expect_vec(ss::Unit_Vector({0, 3, 4}), {0, 0.6f, 0.8f}, 1e-6f);
    EXPECT_FLOAT_EQ(ss::Vector_Length({2, 3, 6}), 7.0f);
    EXPECT_FLOAT_EQ(ss::Scalar_Product({1, 2, 3}, {4, -5, 6}), 12.0f);
}

TEST(Ks_Studio_Geometry, Quaternions) {
    // A zero axis gives the identity whatever the angle, here 73.
    EXPECT_EQ(ss::Quaternion_From_Axis_Angle(73, {0, 0, 0}), (ss::Quaternion{1, 0, 0, 0}));
    float angle = -1;
    // The outputs start at values that are not the answer, so a call that left them untouched
    // would fail.
    Vec3 axis{9, 9, 9};
    ss::Quaternion_To_Axis_Angle({1, 0, 0, 0}, angle, axis);
    EXPECT_EQ(angle, 0);
    expect_vec(axis, {0, 0, 0}, 0);
    EXPECT_EQ(ss::Quaternion_From_Axis_Angle(angle, axis), (ss::Quaternion{1, 0, 0, 0}));
    const float h = std::sqrt(0.5f);
    // The square root of 1/2 is both cos 45 and sin 45, so each factor is a turn of 90 degrees
    // about x, and the product is one of 180.
    const ss::Quaternion q = ss::Quaternion_Product({h, h, 0, 0}, {h, h, 0, 0});
    ss::Quaternion_To_Axis_Angle(q, angle, axis);
    EXPECT_NEAR(angle, 180.0f, 1e-3f);
    expect_vec(axis, {1, 0, 0}, 1e-5f);
    // 90 degrees about z turns x onto y.
    const auto m = ss::Quaternion_To_Matrix(ss::Quaternion_From_Axis_Angle(90, {0, 0, 2}));
    // The matrix is stored by columns, so the element at column c and row r has index 4c + r: m[1]
    // is sin 90 and m[4] is -sin 90. The axis of length 2 shows that it is normalised first.
    EXPECT_NEAR(m[1], 1.0f, 1e-6f); // column 0, row 1
    EXPECT_NEAR(m[4], -1.0f, 1e-6f);
    EXPECT_EQ(m[15], 1.0f);
}

TEST(Ks_Studio_Elements, AllRowsOfThePublishedTable) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/ks_studio/element_colours.csv");
    ASSERT_TRUE(in);
    std::string line;
    // The first line holds the column headings and is dropped.
    std::getline(in, line);
    int rows = 0;
    while (std::getline(in, line)) {
        std::replace(line.begin(), line.end(), ',', ' ');
        std::istringstream w(line);
        std::string sym;
        float r, g, b, radius;
        w >> sym >> r >> g >> b >> radius;
        std::string upper = sym;
        for (char &c : upper)
            c = static_cast<char>(std::toupper(c));
        // Each symbol must be found as written in the table and in capitals, so "Cl" and "CL" give
        // the same row. The colours and radii are compared exactly.
        for (const std::string &form : {sym, upper}) {
            const auto c = ss::Element_Colour(form);
            EXPECT_EQ(c, (ss::Colour{r, g, b, 1.0f})) << form;
            EXPECT_EQ(ss::Element_Radius(form), radius) << form;
        }
        ++rows;
    }
    // Without this count an empty or shortened table would pass, since the loop would have less to
    // check.
    EXPECT_EQ(rows, 86);
}

TEST(Ks_Studio_Elements, SymbolForms) {
    // Grey with radius 1.0 is the answer for a symbol that is not found. A lower-case first letter
    // and a trailing digit both count as not found: "cl" and "C1" are not read as Cl and C.
    const ss::Colour grey{0.5f, 0.5f, 0.5f, 1.0f};
    EXPECT_EQ(ss::Element_Colour("CL"), (ss::Colour{0.05f, 0.9f, 0.1f, 1.0f}));
    EXPECT_EQ(ss::Element_Colour("cl"), grey);
    EXPECT_EQ(ss::Element_Radius("cl"), 1.0f);
    EXPECT_EQ(ss::Element_Colour("CO"), (ss::Colour{0.78f, 0.18f, 0.28f, 1.0f}));
    EXPECT_EQ(ss::Element_Radius("C"), 0.77f);
    EXPECT_EQ(ss::Element_Colour("C1"), grey);
    EXPECT_EQ(ss::Element_Colour("Xx"), grey);
    EXPECT_EQ(ss::Element_Radius("Xx"), 1.0f);
}
