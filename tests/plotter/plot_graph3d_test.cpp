// The stacked 3D plot from the "Graph 3D" command: the angles it draws, the points of its
// lines and the colours of its profiles.
#include "plotter/plot_graph3d.h"

#include "plotter/plot_engine.h"
#include "plotter_test.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;
using lkrn_test_support::Plotter_Test;

using Plot_Graph3D = Plotter_Test;

std::string status_text(int part) {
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
    EXPECT_EQ(status_text(3), " Rotation : 0.00");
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
