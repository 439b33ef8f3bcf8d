// The 3D views: the stacked plot from the "Graph 3D" command (the angles it draws, the points
// of its lines, the colours of its profiles) and the surface of the profile grid from "Graph
// 3D Surface" (options by type, colours of its cells, walls and title).
#include "plotter/drawing/plot_graph3d.h"

#include "plotter/drawing/plot_contour.h"
#include "plotter/drawing/plot_engine.h"
#include "plotter_test.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;
using lkrn_test_support::Plotter_Test;

using Plot_Graph3D = Plotter_Test;

std::string graph3d_status(int part) {
    return w::detail::status_parts()[part - 1]->property("text").toString().toStdString();
}

TEST(Plot_Graph3D_Angles, RotationAndElevationAsDrawn) {
    const struct {
        float stored, rotation, elevation;
    } cases[] = {{60, 60, 45}, {-30, 330, 0}, {400, 0, 45}, {-360, 0, 0}, {22, 22, 22}};
    for (const auto &c : cases) {
        EXPECT_FLOAT_EQ(p::Drawn_Rotation(c.stored), c.rotation) << c.stored;
        EXPECT_FLOAT_EQ(p::Drawn_Elevation(c.stored), c.elevation) << c.stored;
    }
}

TEST_F(Plot_Graph3D, LinesOfTheShortestProfileInTheirSlotColours) {
    start_plotter();
    add_profile(1000, 10, 0.1f);
    add_profile(998, 10, 0.1f);
    EXPECT_EQ(p::Stacked3D_Points(2), 998);
    // Profile 13 in slot 1's colour: red, as profile 1; profile 2 in slot 2's blue.
    for (int i = 3; i <= 13; ++i)
        add_profile(998, 10, 0.1f);
    p::Plot_ReMake();
    p::Plot_Preferences.curves[0].line_colour = 255;
    for (int k = 2; k < p::Profile_Slots; ++k)
        p::Plot_Preferences.curves[k].line_colour = 0;
    command(40028);
    EXPECT_EQ(p::Plot_State.PlotMode, "graph3d");
    EXPECT_EQ(graph3d_status(3), " Rotation : 0.00");
    flush();
    const QImage &shown = w::detail::pane(0)->canvas();
    EXPECT_EQ(shown.pixelColor(2, 2), QColor(220, 200, 253));
    int red = 0, blue = 0;
    for (int x = 0; x < shown.width(); ++x)
        for (int y = 0; y < shown.height(); ++y) {
            red += shown.pixelColor(x, y) == QColor(255, 0, 0);
            blue += shown.pixelColor(x, y) == QColor(0, 0, 255);
        }
    EXPECT_GT(blue, 50);
    // Two lines of red (profiles 1 and 13) against the one of blue.
    EXPECT_GT(red, blue * 3 / 2);
}

} // namespace

TEST(Plot_Surface3D_Options, OptionOfEachType) {
    const int options[] = {2065, 513, 33, 17, 5};
    for (int type = 1; type <= 5; ++type)
        EXPECT_EQ(p::Surface_Option(type), options[type - 1]) << type;
}

TEST_F(Plot_Graph3D, SurfaceOfTheGridFromTheCommand) {
    start_plotter();
    p::Plot_State.xspace = "2theta";
    // Intensity rising along x: the lowest cells at the left, the highest at the right.
    for (int i = 0; i < 6; ++i)
        add_profile(60, 10, 1);
    p::Plot_ReMake();
    p::Plot_Preferences.surface_type = 3; // filled, no mesh
    command(40125);
    flush();
    EXPECT_EQ(p::Plot_State.PlotMode, "graph3dsurf");
    EXPECT_EQ(p::Profile_Grid.ny, 6);
    auto count = [](const QImage &image, QColor c, int tolerance, int y1 = 0, int y2 = -1) {
        int n = 0;
        for (int y = y1; y < (y2 < 0 ? image.height() : y2); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor q = image.pixelColor(x, y);
                n += std::abs(q.red() - c.red()) + std::abs(q.green() - c.green()) +
                         std::abs(q.blue() - c.blue()) <=
                     tolerance;
            }
        return n;
    };
    const QImage shown = w::detail::pane(0)->canvas();
    EXPECT_EQ(shown.pixelColor(2, 2), QColor(193, 193, 132));
    const QColor low(128, 0, 0), high(255, 255, 0), lattice(198, 255, 198);
    EXPECT_GT(count(shown, low, 12), 20);
    EXPECT_GT(count(shown, high, 12), 20);
    EXPECT_EQ(count(shown, lattice, 0), 0);
    // The floor in the lightest grey, the title in blue over the box.
    EXPECT_GT(count(shown, QColor(192, 192, 192), 0), 100);
    EXPECT_GT(count(shown, QColor(0, 0, 255), 0, 0, shown.height() / 8), 20);

    // Type 2: a hidden-line mesh in the lattice colour, nothing in the colours of height.
    p::Plot_Preferences.surface_type = 2;
    p::Plot_Draw();
    flush();
    const QImage mesh = w::detail::pane(0)->canvas();
    EXPECT_GT(count(mesh, lattice, 0), 100);
    EXPECT_EQ(count(mesh, high, 12), 0);
}
