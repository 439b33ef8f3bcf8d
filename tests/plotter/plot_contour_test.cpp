// The contour map: the grid's refusals, its rows of profile numbers or temperatures, the
// limits of the filled levels, and the map from the "Graph 2D Contour" command.
#include "plotter/drawing/plot_contour.h"

#include "plotter/drawing/plot_engine.h"
#include "plotter_test.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;
using lkrn_test_support::Plotter_Test;

using Plot_Contour = Plotter_Test;

// Each case spoils one condition of otherwise equal profiles, so the refusal can come from that
// condition alone. The message must match letter for letter, trailing blank included.
TEST_F(Plot_Contour, GridRefusals) {
    struct Case {
        const char *what;
        int profiles, points;
        const char *xspace;
        float xmin, xmax;
        int odd; // 1-based profile given one point fewer (size) or a moved x (values)
        bool move_x;
        const char *message;
    };
    // Points run from x = 10 to 29 in steps of 1, so the window 0 to 100 holds all 20. The window
    // 10.5 to 20 counts 11 to 19, nine points: 20 lies on the upper limit and is left out.
    const Case cases[] = {
        {"d-space", 4, 20, "d-space", 0, 100, 0, false,
         "Graphic type not permitted in present xspace"},
        {"sizes", 4, 20, "2theta", 0, 100, 3, false, "X Size mismatch data"},
        {"abscissae", 4, 20, "2theta", 0, 100, 2, true,
         "X-values of different patterns are not equal "},
        {"three profiles", 3, 20, "2theta", 0, 100, 0, false, "Data points along Y < 4"},
        {"nine points in the window", 4, 20, "2theta", 10.5, 20, 0, false,
         "Data points along X < 10"},
    };
    for (const Case &c : cases) {
        p::Profile_List = {};
        p::Profile_Grid = {};
        p::Plot_State.xspace = c.xspace;
        for (int i = 1; i <= c.profiles; ++i)
            add_profile(c.odd == i && !c.move_x ? c.points - 1 : c.points, 10, 1);
        // Moves the sixth point of profile 2 from 15 to 15.001 while the sizes stay equal, so the
        // comparison of abscissae has to notice a thousandth.
        if (c.move_x)
            p::Profile_List.Profiles[c.odd - 1].x[5] += 0.001f;
        bool failed = false;
        std::string message;
        p::Build_Profile_Grid(c.xmin, c.xmax, 1, c.profiles, failed, message);
        EXPECT_TRUE(failed) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
        EXPECT_EQ(p::Profile_Grid.nx, 0) << c.what;
    }
}

// A repeated temperature does not settle the axis by itself: 10 20 20 30 falls back to pattern
// numbers 1 to 4, while 40 40 30 20 keeps its temperatures.
TEST_F(Plot_Contour, RowsOfTemperaturesOrPatterns) {
    struct Case {
        std::vector<float> t;
        const char *axis;
    };
    const Case cases[] = {{{10, 20, 30, 40}, "Temperature"},
                          {{10, 20, 20, 30}, "Pattern"},
                          {{40, 40, 30, 20}, "Temperature"}};
    p::Plot_State.xspace = "2theta";
    for (const Case &c : cases) {
        p::Profile_List = {};
        for (float t : c.t) {
            add_profile(30, 10, 1);
            p::Profile_List.Profiles[p::Profile_List.nperfiles - 1].sample_temperature = t;
        }
        bool failed = true;
        std::string message;
        // xmin equal to x(1): the grid starts at point 2.
        p::Build_Profile_Grid(10, 100, 1, 4, failed, message);
        ASSERT_FALSE(failed) << message;
        const auto &g = p::Profile_Grid;
        EXPECT_EQ(p::Plot_State.SurfaceAxisText, c.axis);
        // The profiles run from 10 to 39; the point at 10 equals xmin and is left out, which
        // leaves 29 points.
        EXPECT_EQ(g.nx, 29);
        EXPECT_FLOAT_EQ(g.GridX.front(), 11);
        EXPECT_FLOAT_EQ(g.GridZ[0], 1); // y(2) of profile 1
        for (int r = 0; r < 4; ++r)
            EXPECT_FLOAT_EQ(g.GridY[r], std::string(c.axis) == "Pattern" ? r + 1.0f : c.t[r]);
    }
    // xmin below x(1): from point 1.
    bool failed = true;
    std::string message;
    p::Build_Profile_Grid(5, 100, 1, 4, failed, message);
    EXPECT_FLOAT_EQ(p::Profile_Grid.GridX.front(), 10);
}

TEST_F(Plot_Contour, LevelsGranularityAndKey) {
    // Out-of-range values move to a limit: 3 levels become 4, 25 become 20, and a granularity of
    // 60 becomes 50. A level count between the limits can change too, as 10 becomes 8.
    const struct {
        int levels, granularity, want_levels, want_granularity;
    } cases[] = {{10, 1, 8, 3}, {3, 60, 4, 50}, {25, 30, 20, 30}};
    for (const auto &c : cases) {
        p::Plot_Preferences.contour_levels = c.levels;
        p::Plot_Preferences.contour_granularity = c.granularity;
        int levels = 0, granularity = 0;
        p::Contour_Levels(levels, granularity);
        EXPECT_EQ(levels, c.want_levels);
        EXPECT_EQ(granularity, c.want_granularity);
        // The corrected values must also be stored in the preferences, where other code reads the
        // level count.
        EXPECT_EQ(p::Plot_Preferences.contour_levels, c.want_levels);
        EXPECT_EQ(p::Plot_Preferences.contour_granularity, c.want_granularity);
    }
    EXPECT_EQ(p::Contour_Key_Labels(4), (std::vector<std::string>{"1 Min", "2", "3", "4 Max"}));
}

TEST_F(Plot_Contour, MapFromTheCommand) {
    start_plotter();
    for (int i = 0; i < 6; ++i)
        add_profile(50, 10, 1);
    p::Plot_State.xspace = "2theta";
    p::Plot_ReMake();
    p::Plot_Preferences.contour_type = 5;
    command(40031);
    flush();
    EXPECT_EQ(p::Plot_State.PlotMode, "graph2dcontour");
    EXPECT_EQ(p::Plot_State.DrawnLastProfile, 6);
    const QImage &shown = w::detail::pane(0)->canvas();
    // A corner pixel outside the map. The 2D plot paints its page (150, 200, 150) there, so this
    // grey tells the two pictures apart.
    EXPECT_EQ(shown.pixelColor(2, 2), QColor(214, 214, 214));
    // Intensity grows along x: the lowest level's colour at the left, the highest's at the
    // right of the map.
    const int y = shown.height() / 2;
    const int lo = p::Plot_Preferences.contour_colours[0];
    // Read after the drawing, because Contour_Levels can change the count that indexes the last
    // colour.
    const int hi = p::Plot_Preferences.contour_colours[p::Plot_Preferences.contour_levels - 1];
    // Colours are packed with red in the lowest byte: 255 is pure red, 255 << 16 pure blue.
    auto colour = [](int c) { return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255); };
    EXPECT_EQ(shown.pixelColor(static_cast<int>(0.16 * shown.width()), y), colour(lo));
    EXPECT_EQ(shown.pixelColor(static_cast<int>(0.84 * shown.width()), y), colour(hi));
}

} // namespace
