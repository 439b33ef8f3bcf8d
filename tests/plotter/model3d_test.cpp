// The 3D model of several profiles, built without a window: the surface's box against numpy,
// its facets and capacities, the rods, labels, titles and materials at their world anchors,
// the grids it cannot normalise, the smoothing against numpy, and the window's state steps
// (eye and light, wheel, drag, animation, scale factors, file names, the diagrams' dots).
#include "plotter/window/model3d/vuviz_3dmodel.h"

#include <QColor>
#include <QImage>

#include <cmath>
#include <fstream>
#include <sstream>

#include "gui-kit/w3d.h"
#include "gui-kit/w3d_detail.h"
#include "plotter/drawing/plot_contour.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace v3 = lkrn_plotter::vuviz_3dmodel;
namespace w = lkrn_winteracter;
using w::detail::w3d_model;

// The tests build the 3D model in memory and compare its vertices, facets, texts and materials
// with reference numbers or with positions worked out from the scale factors. The references are
// read from a text file once and shared. The fixture resets the global model state, takes its
// scale factors from the same file, and then builds a surface from a grid, after which the tests
// inspect the kit's model. The remaining tests check the smoothing of the plotter's global grid,
// the pure steps of the view and the pixels of the position diagram.
struct Refs {
    int npt = 0, npr = 0;
    float sx = 0, sy = 0, sz = 0;
    std::vector<float> grid;
    std::vector<std::array<float, 3>> vertices;
    int snpt = 0, snpr = 0;
    std::vector<float> raw, smoothed;
};

// Values are read as double and then narrowed to float. Reading ends at the first item that is no
// number, so an empty line gives an empty vector.
std::vector<float> numbers(const std::string &line) {
    std::istringstream in(line);
    std::vector<float> v;
    double d;
    while (in >> d)
        v.push_back(static_cast<float>(d));
    return v;
}

// The file is parsed on the first call only. The values of GRID and SMOOTH stand on the lines
// after the key, so these branches read further lines; a VERTEX line holds its three numbers
// itself. Unknown keys are passed over.
const Refs &model_refs() {
    static const Refs r = [] {
        Refs r;
        std::ifstream in(std::string(LATKERN_TEST_DATA) + "/curvista/model3d_refs.txt");
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string key;
            words >> key;
            if (key == "GRID") {
                words >> r.npt >> r.npr >> r.sx >> r.sy >> r.sz;
                std::getline(in, line);
                r.grid = numbers(line);
            } else if (key == "VERTEX") {
                // The first six characters are the key VERTEX, which would otherwise end the
                // number reading at once.
                const auto v = numbers(line.substr(6));
                r.vertices.push_back({v[0], v[1], v[2]});
            } else if (key == "SMOOTH") {
                words >> r.snpt >> r.snpr;
                std::getline(in, line);
                r.raw = numbers(line);
                std::getline(in, line);
                r.smoothed = numbers(line);
            }
        }
        return r;
    }();
    return r;
}

class Model3D_Build : public ::testing::Test {
protected:
    // Kept in the fixture and not in build(), so the axis values are still alive after it returns.
    std::vector<float> x, p;
    // The reference vertices hold only for the scale factors of their file, so these replace the
    // defaults after the reset.
    void SetUp() override {
        v3::Model3D = {};
        v3::Model3D.scale_x = model_refs().sx;
        v3::Model3D.scale_y = model_refs().sy;
        v3::Model3D.scale_z = model_refs().sz;
    }
    // Spaces x evenly from x1 to x2, 10 to 50 in five points giving 10, 20, 30, 40, 50, and
    // numbers the profiles 100, 110 and so on. A single point takes x1, since the formula would
    // divide by zero. The loaded count is separate from npr, so a test can claim fewer profiles
    // than the grid has.
    void build(std::span<const float> z, int npt, int npr, float x1, float x2, int loaded) {
        x.resize(npt);
        for (int i = 0; i < npt; ++i)
            x[i] =
                npt > 1 ? x1 + (x2 - x1) * static_cast<float>(i) / static_cast<float>(npt - 1) : x1;
        p.resize(npr);
        for (int j = 0; j < npr; ++j)
            p[j] = 100.0f + 10.0f * static_cast<float>(j);
        v3::Surface_Input in;
        in.z = z;
        in.npt = npt;
        in.npr = npr;
        in.x = x;
        in.p = p;
        in.x_legend = "2Theta (degrees)              ";
        in.p_legend = "Temperature";
        in.loaded_profiles = loaded;
        v3::Build_Model(in);
    }
    static int facets_of(int material) {
        int n = 0;
        for (const auto &f : w3d_model().facets)
            n += f.material == material;
        return n;
    }
    // Returns the first text that matches exactly, or null. The pointer leads into the model's own
    // list, so it should not be kept across another build().
    static const w::detail::W3d_Text *text(const std::string &t) {
        for (const auto &x : w3d_model().texts)
            if (x.text == t)
                return &x;
        return nullptr;
    }
};

TEST_F(Model3D_Build, SurfaceBoxFacetsAndCapacitiesOfA5x5Grid) {
    const Refs &r = model_refs();
    ASSERT_EQ(r.vertices.size(), 25u);
    build(r.grid, r.npt, r.npr, 10, 50, 5);
    const auto &m = w3d_model();
    ASSERT_GE(m.vertices.size(), 25u);
    for (int v = 0; v < 25; ++v)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(m.vertices[v][k], r.vertices[v][k], 2e-6f) << v << " " << k;
    EXPECT_EQ(w::W3dInfo(3), 75);
    EXPECT_EQ(w::W3dInfo(4), 225);
    // 16 grid cells in material 1, each v, v + 1, v + 1 + npt, v + npt (the closing number
    // of the five dropped), the first at the first vertex, the last at cell (4, 4).
    EXPECT_EQ(facets_of(1), 16);
    // Vertices are numbered from 0 along x first, five to a profile. The last cell starts at 3 * 5
    // + 3 = 18, and its far side lies one row on, at 24 and 23.
    EXPECT_EQ(m.facets[0].vertices, (std::vector<int>{0, 1, 6, 5}));
    EXPECT_EQ(m.facets[15].vertices, (std::vector<int>{18, 19, 24, 23}));
    // Two rods of 20 profile points and 8 sides.
    EXPECT_EQ(facets_of(6), 2 * 19 * 8);
    // Each rod has 20 rings of 8 vertices, so 160, with 19 bands between them; the total is 25 +
    // 320 = 345.
    EXPECT_EQ(w::W3dInfo(1), 25 + 2 * 160);
}

TEST_F(Model3D_Build, RodsAtTheBaseWithTheirTickRings) {
    std::array<float, 20> radius{}, height{};
    v3::Rod_Profile(-1.5f, -0.75f, 0.75f, 1.5f, radius, height);
    // Each of the five tick rings takes four points: in from the shaft at 0.005, twice at the
    // ring's 0.025, and back to the shaft. Radius 0 at the first and last point closes the ends.
    const float want_r[20] = {0,      0.025f, 0.025f, 0.005f, 0.005f, 0.025f, 0.025f,
                              0.005f, 0.005f, 0.025f, 0.025f, 0.005f, 0.005f, 0.025f,
                              0.025f, 0.005f, 0.005f, 0.025f, 0.025f, 0};
    const float want_h[20] = {-1.5f,   -1.5f,    -1.495f,  -1.495f, -0.75f,  -0.75f, -0.745f,
                              -0.745f, -0.0025f, -0.0025f, 0.0025f, 0.0025f, 0.75f,  0.75f,
                              0.745f,  0.745f,   1.5f,     1.5f,    1.495f,  1.495f};
    for (int k = 0; k < 20; ++k) {
        EXPECT_FLOAT_EQ(radius[k], want_r[k]) << k;
        EXPECT_FLOAT_EQ(height[k], want_h[k]) << k;
    }
    const Refs &r = model_refs();
    build(r.grid, r.npt, r.npr, 10, 50, 5);
    const auto &m = w3d_model();
    // b is the depth of the base below the origin, so rods, labels and flat grids are all expected
    // at y = -b.
    const float sx = r.sx, sz = r.sz, b = 2.5f * r.sy / 3;
    // The x rod along x in front of the surface; the z rod along z to its left.
    float xlo = 1e9f, xhi = -1e9f, zlo = 1e9f, zhi = -1e9f;
    // The surface takes vertices 0 to 24, the x rod 25 to 184 and the z rod 185 to 344. Across the
    // rod a vertex may be off the axis by the ring's radius of 0.025, hence the tolerance; along
    // the rod only rounding is allowed.
    for (int v = 25; v < 25 + 160; ++v) {
        EXPECT_NEAR(m.vertices[v][1], -b, 0.0251f);
        EXPECT_NEAR(m.vertices[v][2], 0.55f * 2 * sz, 0.0251f);
        xlo = std::min(xlo, m.vertices[v][0]);
        xhi = std::max(xhi, m.vertices[v][0]);
    }
    for (int v = 185; v < 345; ++v) {
        EXPECT_NEAR(m.vertices[v][0], -0.55f * 3 * sx, 0.0251f);
        EXPECT_NEAR(m.vertices[v][1], -b, 0.0251f);
        zlo = std::min(zlo, m.vertices[v][2]);
        zhi = std::max(zhi, m.vertices[v][2]);
    }
    EXPECT_NEAR(xlo, -1.5f * sx, 1e-5f);
    EXPECT_NEAR(xhi, 1.5f * sx, 1e-5f);
    EXPECT_NEAR(zlo, -sz, 1e-5f);
    EXPECT_NEAR(zhi, sz, 1e-5f);
}

TEST_F(Model3D_Build, LabelsAndTitlesLieOnTheBaseAtTheirAnchors) {
    const Refs &r = model_refs();
    // d is the full width of the surface in x. The profile labels at -0.56 d = -1.68 sx thus lie
    // just left of the z rod, at -1.65 sx.
    const float sx = r.sx, sz = r.sz, b = 2.5f * r.sy / 3, d = 3 * sx;
    auto expect_at = [](const w::detail::W3d_Text *t, float x, float y, float z) {
        ASSERT_NE(t, nullptr);
        EXPECT_NEAR(t->origin[0], x, 1e-5f) << t->text;
        EXPECT_NEAR(t->origin[1], y, 1e-5f) << t->text;
        EXPECT_NEAR(t->origin[2], z, 1e-5f) << t->text;
    };
    build(r.grid, r.npt, r.npr, 10, 50, 5);
    const char *xs[5] = {"10.0", "20.0", "30.0", "40.0", "50.0"};
    for (int k = 0; k < 5; ++k) {
        const auto *t = text(xs[k]);
        expect_at(t, (-1.5f + 0.75f * static_cast<float>(k)) * sx, -b, 1.25f * sz);
        // Flat on the base: its text runs along x, its up direction points back (-z).
        EXPECT_NEAR(t->frame[0], 1, 1e-6f);
        EXPECT_NEAR(t->frame[5], -1, 1e-6f);
        EXPECT_EQ(t->option, 1);
    }
    expect_at(text("2Theta (degrees)"), 0, -b, 1.4f * sz);
    // Profiles p(5), p(3), p(2), p(1), p(1) from the front: p = 100 + 10 (j - 1).
    const char *zs[5] = {"140.0", "120.0", "110.0", "100.0"};
    const float zat[4] = {sz, 0.5f * sz, 0, -0.5f * sz};
    // The loop stops at four because the fifth label repeats the text 100.0, and the search by
    // text finds only the first of the two.
    for (int k = 0; k < 4; ++k) {
        expect_at(text(zs[k]), -0.56f * d, -b, zat[k]);
        EXPECT_EQ(text(zs[k])->option, 2);
    }
    // The profile-axis title runs along z (its x direction is +z), its up direction along x.
    const auto *title = text("Temperature");
    expect_at(title, -0.7f * d, -b, 0);
    // The frame holds the text direction in items 0 to 2 and the up direction in items 3 to 5, so
    // item 2 is the z part of the first and item 3 the x part of the second.
    EXPECT_NEAR(title->frame[2], 1, 1e-6f);
    EXPECT_NEAR(title->frame[3], 1, 1e-6f);

    // Four profiles loaded or fewer: only the first and the last profile are labelled.
    build(r.grid, r.npt, r.npr, 10, 50, 4);
    EXPECT_NE(text("140.0"), nullptr);
    EXPECT_NE(text("100.0"), nullptr);
    EXPECT_EQ(text("120.0"), nullptr);
    EXPECT_EQ(text("110.0"), nullptr);
}

TEST_F(Model3D_Build, SixMaterials) {
    // Colours are packed as red + 256 * green + 65536 * blue. Only the first material follows the
    // model colour; the other five are fixed, the rods' sixth being black.
    v3::Model3D.model_colour = 160 + 256 * 50 + 65536 * 192;
    build(model_refs().grid, 5, 5, 10, 50, 5);
    const int want[6] = {
        160 + 256 * 50 + 65536 * 192, 30 + 256 * 212 + 65536 * 192, 192, 256 * 192, 65536 * 192, 0};
    ASSERT_GE(w3d_model().materials.size(), 6u);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(w3d_model().materials[k], want[k]) << k + 1;
}

TEST_F(Model3D_Build, GridsThatCannotBeNormalisedGiveNoNaN) {
    // In each case all heights are equal, so scaling by their range would divide by zero. Grids
    // with one point or one profile also have no cells: 5 x 5 gives 16 facets, 1 x 5 none.
    const struct {
        int npt, npr;
        float value;
    } cases[] = {{5, 5, 3.0f}, {1, 5, 2.0f}, {5, 1, 2.0f}, {1, 1, 0.0f}};
    for (const auto &c : cases) {
        const std::vector<float> z(static_cast<std::size_t>(c.npt) * c.npr, c.value);
        build(z, c.npt, c.npr, 10, 50, 5);
        const float b = 2.5f * model_refs().sy / 3;
        for (int v = 0; v < c.npt * c.npr; ++v) {
            for (float q : w3d_model().vertices[v])
                EXPECT_TRUE(std::isfinite(q)) << c.npt << "x" << c.npr;
            // A flat grid lies on the base.
            EXPECT_FLOAT_EQ(w3d_model().vertices[v][1], -b);
        }
        const int cells = c.npt >= 2 && c.npr >= 2 ? (c.npt - 1) * (c.npr - 1) : 0;
        EXPECT_EQ(facets_of(1), cells) << c.npt << "x" << c.npr;
        // Axes and labels are still built.
        EXPECT_EQ(facets_of(6), 2 * 19 * 8);
        EXPECT_NE(text("10.0"), nullptr);
    }
}

TEST(Model3D_Smooth, AlongThenAcrossAsNumpyInThePlottersGrid) {
    const Refs &r = model_refs();
    auto &g = lkrn_plotter::Profile_Grid;
    g.nx = r.snpt;
    g.ny = r.snpr;
    g.GridZ = r.raw;
    v3::Smooth_Model3D_Grid();
    ASSERT_EQ(g.GridZ.size(), r.smoothed.size());
    // The tolerance grows with the value: 2e-4 near zero and about 0.02 at 100, since float
    // rounding is relative.
    for (std::size_t k = 0; k < r.smoothed.size(); ++k)
        EXPECT_NEAR(g.GridZ[k], r.smoothed[k], 2e-4f * (1 + std::abs(r.smoothed[k]))) << k;
    // The corners stay: both of their lines keep their two end values.
    EXPECT_EQ(g.GridZ[0], r.raw[0]);
    EXPECT_EQ(g.GridZ.back(), r.raw.back());
    // The grid is the plotter's global one and was smoothed in place, so it is emptied for the
    // tests that follow.
    g = {};
}

TEST(Model3D_State, EyeAndLightFromTheOpeningAngles) {
    // The arguments are elevation, rotation and distance. The height is 20 * sin(22.5) = 7.654;
    // the remaining 20 * cos(22.5) = 18.478 is split by the rotation of -45 into x = -13.066 and z
    // = 13.066.
    const auto eye = v3::Position_From_Angles(22.5f, -45, 20);
    EXPECT_NEAR(eye[0], -13.066f, 5e-4f);
    EXPECT_NEAR(eye[1], 7.654f, 5e-4f);
    EXPECT_NEAR(eye[2], 13.066f, 5e-4f);
    const auto light = v3::Position_From_Angles(45, 0, 12);
    EXPECT_NEAR(light[0], 0, 1e-6f);
    EXPECT_NEAR(light[1], 8.485f, 5e-4f);
    EXPECT_NEAR(light[2], 8.485f, 5e-4f);
}

TEST(Model3D_State, WheelDragAndAnimationLimits) {
    // Code 4 moves the eye away and code 5 brings it nearer. Both loops take more steps than
    // needed, so they end on the limits 30 and 2 exactly.
    float d = 20;
    for (int k = 0; k < 15; ++k)
        d = v3::Wheel_Distance(d, 4);
    EXPECT_EQ(d, 30);
    for (int k = 0; k < 40; ++k)
        d = v3::Wheel_Distance(d, 5);
    EXPECT_EQ(d, 2);

    auto &s = v3::Model3D;
    s = {};
    s.view_rotation = 0;
    s.view_elevation = 22.5f;
    s.last_x = 1200;
    s.last_y = 400;
    // A drag across the full width is worth 180 degrees, and each call measures from the point
    // where the one before ended. The final drag covers 1800 of 1200 pixels, so 270 degrees, which
    // becomes -90.
    v3::Drag_View(0, 400, 1200, 800); // the whole width from right to left
    EXPECT_FLOAT_EQ(s.view_rotation, 180);
    v3::Drag_View(1200, 400, 1200, 800);
    EXPECT_FLOAT_EQ(s.view_rotation, 0);
    v3::Drag_View(1200, -800, 1200, 800);
    EXPECT_FLOAT_EQ(s.view_elevation, 89.9f);
    v3::Drag_View(1200, 1600, 1200, 800);
    EXPECT_FLOAT_EQ(s.view_elevation, -89.9f);
    v3::Drag_View(-600, 1600, 1200, 800); // +270 brought back by 360
    EXPECT_FLOAT_EQ(s.view_rotation, -90);

    // A step that would pass 180 starts again from the opposite limit and is applied there in
    // full: 179 + 2 gives -180 + 2 = -178, not -179, and -178 - 5 gives 180 - 5 = 175.
    const struct {
        float from, step, to;
    } ticks[] = {{180, 5, -175}, {179, 2, -178}, {170, 5, 175}, {-178, -5, 175}, {0, -1, -1}};
    for (const auto &t : ticks)
        EXPECT_FLOAT_EQ(v3::Animated_Rotation(t.from, t.step), t.to) << t.from << " " << t.step;
}

TEST(Model3D_State, ScaleFactorsAndModelFileNames) {
    // Both limits, 0.2 and 5, are themselves allowed, and one factor outside them is enough to
    // refuse all three.
    EXPECT_TRUE(v3::Scale_Factors_Valid(0.2f, 5.0f, 1));
    EXPECT_FALSE(v3::Scale_Factors_Valid(0.19f, 1, 1));
    EXPECT_FALSE(v3::Scale_Factors_Valid(1, 5.01f, 1));
    EXPECT_FALSE(v3::Scale_Factors_Valid(1, 1, 0));
    // Only the last extension is replaced, and trailing blanks are dropped before the new one is
    // added.
    EXPECT_EQ(v3::W3d_File_Name("model.old.txt"), "model.old.w3d");
    EXPECT_EQ(v3::W3d_File_Name("model   "), "model.w3d");
    EXPECT_EQ(v3::W3d_File_Name("/tmp/a.b/model.ps"), "/tmp/a.b/model.w3d");
    // A dot in a folder's name is no extension.
    EXPECT_EQ(v3::W3d_File_Name("/tmp/a.b/model"), "/tmp/a.b/model.w3d");
}

using Model3D_Diagram = lkrn_test_support::Kit_Test;

TEST_F(Model3D_Diagram, PositionDotsWhereTheAnglesPutThem) {
    v3::Model3D = {};
    int bitmap = 0;
    w::WBitmapCreate(bitmap, 300, 100);
    const struct { float rotation, elevation; } cases[] = {{0, 0}, {90, 45}, {-120, -60}, {30, 89}};
    for (const auto &c : cases) {
        v3::Draw_Position_Diagram(bitmap, c.rotation, c.elevation);
        const QImage *image = w::detail::bitmap_image(bitmap);
        ASSERT_NE(image, nullptr);
        const double r = c.rotation * M_PI / 180, e = c.elevation * M_PI / 180;
        // The two circles have radius 40 and centres (75, 50) and (225, 50). Rotation 0 puts its
        // dot at the bottom, (75, 90), and 90 puts it at the right, (115, 50). Elevation 45 gives
        // (253, 22), as pixel rows count downwards.
        const int rx = static_cast<int>(std::lround(75 + 40 * std::sin(r)));
        const int ry = static_cast<int>(std::lround(100 - (50 - 40 * std::cos(r))));
        const int ex = static_cast<int>(std::lround(225 + 40 * std::cos(e)));
        const int ey = static_cast<int>(std::lround(100 - (50 + 40 * std::sin(e))));
        EXPECT_EQ(image->pixelColor(rx, ry), QColor(255, 50, 50)) << c.rotation;
        EXPECT_EQ(image->pixelColor(ex, ey), QColor(255, 50, 50)) << c.elevation;
        // The background and the model's box in the model colour.
        EXPECT_EQ(image->pixelColor(140, 90), QColor(194, 162, 156));
        EXPECT_EQ(image->pixelColor(75, 50), QColor(160, 50, 192));
    }
    w::WBitmapDestroy(bitmap);
}

} // namespace
