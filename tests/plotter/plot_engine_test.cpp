// The plot engine: extents, difference and tick rows, excluded ends, the y autoscale, the
// modes it refuses, and the 2D plot of the PbSO4 X-ray pattern as the window shows it.
#include "plotter/drawing/plot_engine.h"

#include <algorithm>
#include <cmath>

#include "library/runtime/program_stop.h"
#include "plotter/drawing/plot_canvas.h"
#include "plotter/menus/close_profiles.h"
#include "plotter/window/plot_menus.h"
#include "plotter_test.h"
#include "tests/support/printed_pages.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;
using lkrn_test_support::Plotter_Test;

using Plot_Engine = Plotter_Test;

// With a data height of 1000, the y margins are 5 % (-50 and 1050), the difference base lies 14 %
// below the data minimum (-140) and the lower limit for refinement profiles 20 % below it (-200).
TEST_F(Plot_Engine, ExtentsDifferenceAndTickRows) {
    start_plotter();
    auto &s = p::Plot_State;
    // One profile 10 to 100 with header y 0 to 1000.
    auto one_profile = [this](const std::string &kind, int phases) {
        add_profile(91, 10, 1);
        auto &l = p::Profile_List;
        // The extents come from this header value: the points themselves reach only y = 90, yet
        // Ymax becomes 1050.
        l.Profiles[0].y_max = 1000;
        l.ProfileInfos[0].kind = kind;
        l.ProfileInfos[0].nphases = phases;
    };
    one_profile("DATA", 0);
    p::Plot_ReMake();
    EXPECT_FLOAT_EQ(s.Xmin, 10);
    EXPECT_FLOAT_EQ(s.Xmax, 100);
    EXPECT_FLOAT_EQ(s.Ymin, -50);
    EXPECT_FLOAT_EQ(s.Ymax, 1050);
    EXPECT_FLOAT_EQ(s.DiffBase, -140);
    EXPECT_FLOAT_EQ(s.PrfYmin, -200);
    EXPECT_FALSE(p::Profile_List.PrfLoaded);
    EXPECT_EQ(s.PlotMode, "single");

    // one_profile writes its settings to slot 0, so the list has to be empty before the second
    // profile is added.
    p::Close_All_Profiles();
    one_profile("PRF", 2);
    p::Plot_ReMake();
    EXPECT_TRUE(p::Profile_List.PrfLoaded);
    EXPECT_EQ(p::Profile_List.ProfilePRFactive, 1);
    // A refinement profile takes PrfYmin as its lower limit, which makes room for the difference
    // curve and the tick rows under the data.
    EXPECT_FLOAT_EQ(s.Ymin, -200);
    // The step is the 140 between base and data minimum divided by 8 * phases + 20, here 36. Row
    // k, counted from 0, runs from 8k + 10 to 8k + 17 steps below the top, so one step separates
    // neighbouring rows. The values are offsets above DiffBase: row 0 spans about 101.1 down to
    // 73.9.
    const float step = 140.0f / 36;
    EXPECT_FLOAT_EQ(s.TickStep, step);
    EXPECT_FLOAT_EQ(s.TickTop[0], 140 - 10 * step);
    EXPECT_FLOAT_EQ(s.TickBottom[0], 140 - 17 * step);
    EXPECT_FLOAT_EQ(s.TickTop[1], 140 - 18 * step);
    EXPECT_FLOAT_EQ(s.TickBottom[1], 140 - 25 * step);
    // A refinement profile disables the fitting entries.
    EXPECT_EQ(w::WMenuGetState(40154, w::ItemEnabled), 0);

    // More phases than rows: only the 16 rows are written.
    p::Set_Tick_Rows(100, 20);
    // The step still counts all 20 phases (8 * 20 + 20 = 180), although rows are stored for 16 of
    // them. The last stored row ends 137 steps down, at about 23.9.
    EXPECT_FLOAT_EQ(s.TickStep, 100.0f / 180);
    EXPECT_FLOAT_EQ(s.TickBottom[15], 100 - (8 * 15 + 17) * (100.0f / 180));
}

TEST_F(Plot_Engine, MixedScatteringVariablesAndProfilesWithoutPoints) {
    start_plotter();
    auto &l = p::Profile_List;
    add_profile(11, 10, 1);
    add_profile(11, 5, 1);
    l.Profiles[1].scattering_variable = "TOF";
    // A profile of no point leaves the extents alone.
    add_profile(0, 0, 1);
    p::Plot_ReMake();
    EXPECT_TRUE(p::Plot_State.MixedScatVar);
    EXPECT_EQ(w::WMenuGetState(40042, w::ItemEnabled), 0);
    EXPECT_EQ(w::WMenuGetState(40043, w::ItemEnabled), 0);
    // The union of 10 to 20 and 5 to 15.
    EXPECT_FLOAT_EQ(p::Plot_State.DataXmin, 5);
    EXPECT_FLOAT_EQ(p::Plot_State.DataXmax, 20);
    EXPECT_EQ(p::Plot_State.PlotMode, "multi");
}

// The regions are tried once, in list order, against the limits as they stand. In the last case
// {3, 4} is tested while the lower limit is still 0 and does not touch it; {-1, 3} then raises the
// limit to 3, and {3, 4} is not tried again, so the result is 3 and not 4.
TEST_F(Plot_Engine, ExcludedEnds) {
    struct Case {
        const char *what;
        float xmin, xmax;
        std::vector<std::pair<float, float>> regions;
        float lo, hi;
        bool empty;
    };
    const std::vector<Case> cases = {
        {"both ends", 10, 100, {{0, 12}, {95, 200}}, 12, 95, false},
        {"one region over everything", 10, 100, {{0, 200}}, 200, 0, true},
        {"a region adjacent only after a later one is not applied",
         0,
         100,
         {{3, 4}, {-1, 3}},
         3,
         100,
         false},
    };
    for (const Case &c : cases) {
        p::Profile_List = {};
        // Two points, one at each limit, are enough to give the profile its x range.
        add_profile(2, c.xmin, c.xmax - c.xmin);
        auto &info = p::Profile_List.ProfileInfos[0];
        info.nexcl = static_cast<int>(c.regions.size());
        for (int k = 0; k < info.nexcl; ++k) {
            info.excl_low[k] = c.regions[k].first;
            info.excl_high[k] = c.regions[k].second;
        }
        float lo = 0, hi = 0;
        bool empty = false;
        p::Excluded_X_Range(lo, hi, empty);
        EXPECT_EQ(empty, c.empty) << c.what;
        // For an empty range the limits have crossed (200 and 0) and mean nothing, so they are not
        // compared.
        if (!c.empty) {
            EXPECT_FLOAT_EQ(lo, c.lo) << c.what;
            EXPECT_FLOAT_EQ(hi, c.hi) << c.what;
        }
        // With "Ignore exclude region at sides", an empty range keeps the plain one.
        p::Plot_Preferences.ignore_excluded_sides = true;
        p::Reset_X_Extent();
        EXPECT_FLOAT_EQ(p::Plot_State.Xmin, c.empty ? c.xmin : c.lo) << c.what;
        EXPECT_FLOAT_EQ(p::Plot_State.Xmax, c.empty ? c.xmax : c.hi) << c.what;
    }
}

TEST_F(Plot_Engine, AutoscaleTakesThePointsStrictlyInside) {
    auto &s = p::Plot_State;
    auto &l = p::Profile_List;
    add_profile(11, 0, 1); // y = i at x = i
    // Set by hand, since no Plot_ReMake runs here to derive them from the profile.
    s.DataYmin = 0;
    s.DataYmax = 10;
    s.Xmin = 20;
    s.Xmax = 30;
    s.Ymin = -7;
    s.Ymax = 70;
    // No point lies between 20 and 30, so the y limits must stay as they were.
    p::Autoscale_Y_Window();
    EXPECT_FLOAT_EQ(s.Ymin, -7);
    EXPECT_FLOAT_EQ(s.Ymax, 70);
    // Points 3 to 7 lie strictly inside 2 .. 8.
    s.Xmin = 2;
    s.Xmax = 8;
    p::Autoscale_Y_Window();
    // The points at 2 and 8 sit on the limits and do not count. The rest span 3 to 7, and the
    // margin is 5 % of that height of 4, which is 0.2.
    EXPECT_FLOAT_EQ(s.Ymax, 7 + 0.2f);
    EXPECT_FLOAT_EQ(s.Ymin, 3 - 0.2f);
    // A refinement profile: rows on the new height H = 4.4.
    l.PrfLoaded = true;
    s.PhaseCount = 1;
    p::Autoscale_Y_Window();
    // The height includes the margins, 7.2 - 2.8 = 4.4, and the rows hang from the widened lower
    // limit 2.8. That puts DiffBase at 2.184 and PrfYmin at 1.92; one phase gives a divisor of 8 +
    // 20 = 28.
    const float h = 4.4f, lo = 2.8f;
    EXPECT_NEAR(s.DiffBase, lo - 0.14f * h, 1e-5);
    EXPECT_NEAR(s.PrfYmin, lo - 0.20f * h, 1e-5);
    EXPECT_NEAR(s.TickStep, 0.14f * h / 28, 1e-6);
    EXPECT_NEAR(s.Ymin, s.PrfYmin, 1e-6);
    s.ShowDifference = false;
    p::Autoscale_Y_Window();
    // Without the difference curve the window ends at the bottom of the first tick row: 2.184 +
    // 0.616 - 17 * 0.022 = 2.426.
    EXPECT_NEAR(s.Ymin, s.DiffBase + s.TickBottom[0], 1e-5);
}

TEST_F(Plot_Engine, ReMakeOutsideThe2DModesStops) {
    add_profile(5, 0, 1);
    p::Plot_State.PlotMode = "calculation";
    try {
        p::Plot_ReMake();
        // Reached only when Plot_ReMake returns instead of throwing.
        ADD_FAILURE();
    } catch (const lkrn_runtime::Program_Stop &e) {
        EXPECT_STREQ(e.what(),
                     "Fault /vuviz_graphics/Plot_ReMake/02 mode invalid por this subroutine");
    }
}

// The PbSO4 X-ray pattern, then a second profile, as the window shows them.
TEST_F(Plot_Engine, RealPatternInTheWindow) {
    start_plotter();
    auto &l = p::Profile_List;
    auto &s = p::Plot_State;
    const std::string data = std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/";
    lkrn_patterns::Read_Pattern(data + "PBSO4.XRA", l.Profiles[0], "GSAS");
    ASSERT_FALSE(lkrn_patterns::ERR_Patterns) << lkrn_patterns::ERR_Patterns_Mess;
    l.ProfileInfos[0].file_name = "PBSO4.XRA";
    l.ProfileInfos[0].kind = "DATA";
    // The pattern was read straight into slot 0, without add_profile, so the count has to be set
    // by hand.
    l.nperfiles = 1;
    p::Plot_ReMake();
    const QImage &shown = w::detail::pane(0)->canvas();
    const int wd = shown.width(), ht = shown.height();
    // The tool bar of one profile took its room before the picture was sized.
    const QImage *bitmap = w::detail::bitmap_image(s.BackingBitmap);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->size(), shown.size());
    flush();
    EXPECT_EQ(bitmap->height(), w::detail::pane(0)->height());
    EXPECT_EQ(shown.pixelColor(2, 2), QColor(150, 200, 150));
    const auto &pat = l.Profiles[0];
    // Index of the highest point; the search stops at npts because the array may be longer than
    // the pattern.
    const int top =
        static_cast<int>(std::max_element(pat.y.begin(), pat.y.begin() + pat.npts) - pat.y.begin());
    // Inside the frame just under its top edge, away from the curves' peak: plot area.
    EXPECT_EQ(shown.pixelColor(static_cast<int>(0.2 * wd), static_cast<int>(0.16 * ht)),
              QColor(235, 235, 235));
    const double f = (pat.x[top] - s.Xmin) / (s.Xmax - s.Xmin);
    // The frame covers 0.15 to 0.85 of the width, so a point halfway through the x window falls at
    // 0.5 of it. The search below also takes one column on either side to absorb rounding.
    const int column = static_cast<int>((0.15 + 0.7 * f) * wd);
    bool red = false;
    for (int dx = -1; dx <= 1; ++dx)
        for (int y = static_cast<int>(0.15 * ht); y < static_cast<int>(0.85 * ht); ++y)
            red = red || shown.pixelColor(column + dx, y) == QColor(255, 0, 0);
    EXPECT_TRUE(red);

    lkrn_patterns::Read_Pattern(data + "PBSO4_XRA.xye", l.Profiles[1], "XYSIGMA");
    ASSERT_FALSE(lkrn_patterns::ERR_Patterns) << lkrn_patterns::ERR_Patterns_Mess;
    l.ProfileInfos[1].file_name = "PBSO4_XRA.xye";
    l.ProfileInfos[1].kind = "DATA";
    l.nperfiles = 2;
    p::Plot_ReMake();
    const QImage &both = w::detail::pane(0)->canvas();
    int blue = 0;
    for (int x = static_cast<int>(0.15 * wd); x < static_cast<int>(0.85 * wd); ++x)
        for (int y = static_cast<int>(0.15 * ht); y < static_cast<int>(0.85 * ht); ++y)
            blue += both.pixelColor(x, y) == QColor(0, 0, 255);
    EXPECT_GT(blue, 100);
    EXPECT_EQ(s.PlotMode, "multi");
    // The legend names both files: read back from the printed page.
    const std::string pdf = (home / "both.pdf").string();
    // The answer has to be queued before the command that asks for it.
    answers.push_back(lkrn_test_support::print_to(pdf));
    command(40122);
    const std::string page = lkrn_test_support::printed_text(pdf);
    EXPECT_NE(page.find("PBSO4.XRA"), std::string::npos) << page;
    EXPECT_NE(page.find("PBSO4_XRA.xye"), std::string::npos) << page;
}

// A refinement profile of two phases: black calculated curve, blue difference at its base,
// each phase's ticks in its own row only.
TEST_F(Plot_Engine, RefinementCurvesAndTickRows) {
    start_plotter();
    auto &l = p::Profile_List;
    auto &s = p::Plot_State;
    add_profile(201, 0, 0.5);
    auto &pat = l.Profiles[0];
    for (int j = 0; j < pat.npts; ++j) {
        // A peak of height 900 at x = 50 on a background of 100. The calculated curve lies 30
        // above the data at even points and 30 below at odd ones, so the difference keeps swinging
        // across its base.
        pat.y[j] = 100 + 900 * std::exp(-0.5f * std::pow((pat.x[j] - 50) / 2, 2.0f));
        pat.calculated[j] = pat.y[j] + (j % 2 == 0 ? 30.0f : -30.0f);
    }
    pat.y_min = 100;
    pat.y_max = 1000;
    l.ProfileIsRietveld[0] = true;
    auto &info = l.ProfileInfos[0];
    info.kind = "PRF";
    info.nphases = 2;
    info.nref = 2;
    info.position = {30, 70};
    info.phase = {1, 2};
    info.hkl_code = {0, 0};
    info.label = {"(1 0 0)", "(2 0 0)"};
    p::Plot_ReMake();
    flush();
    const QImage &shown = w::detail::pane(0)->canvas();
    const int wd = shown.width(), ht = shown.height();
    auto column = [&](float x) {
        return static_cast<int>((0.15 + 0.7 * (x - s.Xmin) / (s.Xmax - s.Xmin)) * wd);
    };
    // Pixel rows count downwards, hence the subtraction from the height: Ymin falls at 0.85 of the
    // height and Ymax at 0.15.
    auto row = [&](float y) {
        return static_cast<int>(ht - (0.15 + 0.7 * (y - s.Ymin) / (s.Ymax - s.Ymin)) * ht);
    };
    auto found = [&](float x, float y1, float y2, QColor c) {
        // y1 and y2 may come in either order. The scan leaves out both end rows, so a neighbouring
        // tick row that touches the limit is not taken for a hit.
        const int a = std::min(row(y1), row(y2)), b = std::max(row(y1), row(y2));
        for (int dx = -1; dx <= 1; ++dx)
            for (int y = a + 1; y < b; ++y)
                if (shown.pixelColor(column(x) + dx, y) == c)
                    return true;
        return false;
    };
    const QColor green(0, 128, 0);
    const float base = s.DiffBase;
    EXPECT_TRUE(found(30, base + s.TickTop[0], base + s.TickBottom[0], green));
    EXPECT_FALSE(found(30, base + s.TickTop[1], base + s.TickBottom[1], green));
    EXPECT_TRUE(found(70, base + s.TickTop[1], base + s.TickBottom[1], green));
    EXPECT_FALSE(found(70, base + s.TickTop[0], base + s.TickBottom[0], green));
    // The difference of +-30 about its base, and the calculated curve on the data.
    EXPECT_TRUE(found(20, base - 40, base + 40, QColor(0, 0, 255)));
    // At x = 50 the point index is 100, an even one, so the calculated curve stands at 1030,
    // inside the range searched.
    EXPECT_TRUE(found(50, 900, 1040, QColor(0, 0, 0)));

    // Tick colours: magnetic labels, and the codes of a "Distance" x-space.
    struct Case {
        const char *what, *space, *legend, *label1, *label2;
        int code1, code2;
        QColor tick1, tick2;
    };
    // A label starting with Nuc.+Mag. gives blue and one starting with Mag. red. In a Distance
    // x-space the code picks the colour instead: 2 red, 3 blue, 20 and -3 bright green. The legend
    // Pixel switches this off and leaves the ordinary dark green.
    const Case cases[] = {
        {"magnetic labels", "2theta", "", "Nuc.+Mag. (1 0 0)", "Mag. (1 0 1)", 0, 0,
         QColor(0, 0, 255), QColor(255, 0, 0)},
        {"distance codes 20 and -3", "Distance", "d", "", "", 20, -3, QColor(0, 255, 0),
         QColor(0, 255, 0)},
        {"distance codes 2 and 3", "Distance", "d", "", "", 2, 3, QColor(255, 0, 0),
         QColor(0, 0, 255)},
        {"distance in pixels", "Distance", "Pixel", "", "", 2, 3, green, green},
    };
    for (const Case &c : cases) {
        pat.scattering_variable = c.space;
        pat.legend_x = c.legend;
        info.label = {c.label1, c.label2};
        info.hkl_code = {c.code1, c.code2};
        // Only a redraw: the base and tick offsets from Plot_ReMake must still hold for the
        // searches below.
        p::Plot_Draw();
        EXPECT_TRUE(found(30, base + s.TickTop[0], base + s.TickBottom[0], c.tick1)) << c.what;
        EXPECT_TRUE(found(70, base + s.TickTop[1], base + s.TickBottom[1], c.tick2)) << c.what;
    }
}

TEST(Plot_Fonts, SizesAreThousandthsOfThePage) {
    EXPECT_FLOAT_EQ(p::Get_Font_Width(10), 0.01f);
    EXPECT_FLOAT_EQ(p::Get_Font_Height(10), 0.02f);
}

// The background points of the fitting mode over the plot: drawn once there are two.
TEST_F(Plot_Engine, BackgroundPointsOverlay) {
    start_plotter();
    add_profile(101, 0, 1);
    p::Plot_ReMake();
    auto &s = p::Plot_State;
    auto &f = p::Fit_Model;
    // Set after Plot_ReMake, which stops the program in this mode.
    s.PlotMode = "calculation";
    s.MouseEditMode = 3;
    // Both points are filled in but the count says one, so the count alone decides whether they
    // are drawn.
    f.n_bg_points = 1;
    f.bg_points[0] = {20, 30};
    f.bg_points[1] = {80, 60};
    auto marked = [&](float x, float y) {
        p::Plot_Draw();
        flush();
        const QImage &shown = w::detail::pane(0)->canvas();
        const int wd = shown.width(), ht = shown.height();
        const int cx = static_cast<int>((0.15 + 0.7 * (x - s.Xmin) / (s.Xmax - s.Xmin)) * wd);
        const int cy = static_cast<int>(ht - (0.15 + 0.7 * (y - s.Ymin) / (s.Ymax - s.Ymin)) * ht);
        // Five by five pixels around the point, so a marker whose centre is rounded to a
        // neighbouring pixel is still found.
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy)
                if (shown.pixelColor(cx + dx, cy + dy) == QColor(0, 0, 200))
                    return true;
        return false;
    };
    EXPECT_FALSE(marked(20, 30));
    f.n_bg_points = 2;
    EXPECT_TRUE(marked(20, 30));
    EXPECT_TRUE(marked(80, 60));
}

} // namespace
