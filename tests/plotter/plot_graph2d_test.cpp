// The 2D plot as the window shows it: the difference curve zeroed in excluded regions, the
// points of excluded regions redrawn in their colour, and the marks of the mouse-edit modes
// drawn into the bitmap by the redraw and onto the window by the repaint.
#include <cmath>
#include <functional>
#include <map>
#include <string>

#include <QMainWindow>

#include "plotter/drawing/plot_canvas.h"
#include "plotter/drawing/plot_engine.h"
#include "plotter/files/xspace.h"
#include "plotter/menus/xspace_menus.h"
#include "plotter_test.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;
using lkrn_test_support::Plotter_Test;

class Plot_Graph2D : public Plotter_Test {
protected:
    // Pixel column and row of a point of the plot window on the window's picture.
    static int column(const QImage &im, float x) {
        const auto &s = p::Plot_State;
        return static_cast<int>((0.15 + 0.7 * (x - s.Xmin) / (s.Xmax - s.Xmin)) * im.width());
    }
    static int row(const QImage &im, float y) {
        const auto &s = p::Plot_State;
        return static_cast<int>(im.height() -
                                (0.15 + 0.7 * (y - s.Ymin) / (s.Ymax - s.Ymin)) * im.height());
    }
    // Some pixel of colour c within one column of x, between y1 and y2.
    static bool found(float x, float y1, float y2, QColor c) {
        const QImage &im = w::detail::pane(0)->canvas();
        const int a = std::min(row(im, y1), row(im, y2)), b = std::max(row(im, y1), row(im, y2));
        for (int dx = -1; dx <= 1; ++dx)
            for (int y = a; y <= b; ++y)
                if (im.pixelColor(column(im, x) + dx, y) == c)
                    return true;
        return false;
    }
    // Some pixel of colour c within a few pixels of the point (x, y).
    static bool near(float x, float y, QColor c) {
        const QImage &im = w::detail::pane(0)->canvas();
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy)
                if (im.pixelColor(column(im, x) + dx, row(im, y) + dy) == c)
                    return true;
        return false;
    }
};

// A refinement profile whose difference is +300 everywhere, with region [10.5, 12.7]: the
// limits are cut to 10 and 12 before the points are compared.
TEST_F(Plot_Graph2D, DifferenceZeroedBetweenTheTruncatedLimits) {
    start_plotter();
    auto &l = p::Profile_List;
    add_profile(81, 8, 0.1f);
    auto &pat = l.Profiles[0];
    for (int j = 0; j < pat.npts; ++j) {
        pat.y[j] = 1000;
        pat.calculated[j] = 700;
    }
    pat.y_min = 0;
    pat.y_max = 1000;
    l.ProfileIsRietveld[0] = true;
    auto &info = l.ProfileInfos[0];
    info.kind = "PRF";
    info.nphases = 1;
    info.nexcl = 1;
    info.excl_low[0] = 10.5f;
    info.excl_high[0] = 12.7f;
    p::Plot_ReMake();
    flush();
    const float base = p::Plot_State.DiffBase;
    const QColor blue(0, 0, 255);
    for (float x : {10.2f, 11.0f, 11.9f}) {
        EXPECT_TRUE(found(x, base - 10, base + 10, blue)) << x;
        EXPECT_FALSE(found(x, base + 250, base + 350, blue)) << x;
    }
    for (float x : {9.5f, 12.5f, 14.0f}) {
        EXPECT_TRUE(found(x, base + 290, base + 310, blue)) << x;
        EXPECT_FALSE(found(x, base - 10, base + 10, blue)) << x;
    }
}

// Points inside a region take the excluded-region colour; a region between two points has no
// point of its own and is left as it is.
TEST_F(Plot_Graph2D, ExcludedRegionsRedrawnFromTheirOwnPoints) {
    start_plotter();
    auto &l = p::Profile_List;
    add_profile(101, 0, 1);
    auto &pat = l.Profiles[0];
    for (int j = 0; j < pat.npts; ++j)
        pat.y[j] = 500;
    pat.y_max = 1000;
    auto &info = l.ProfileInfos[0];
    info.nexcl = 2;
    info.excl_low = {20.2f, 40};
    info.excl_high = {20.8f, 60};
    p::Plot_ReMake();
    flush();
    const QColor grey(192, 192, 192), red(255, 0, 0);
    EXPECT_TRUE(found(50, 480, 520, grey));
    EXPECT_FALSE(found(50, 480, 520, red));
    EXPECT_TRUE(found(20.5f, 480, 520, red));
    EXPECT_FALSE(found(20.5f, 480, 520, grey));
    EXPECT_TRUE(found(30, 480, 520, red));
    // "Show exclude regions" off: the data's own colour throughout.
    p::Plot_Preferences.show_excluded = false;
    p::Plot_Draw();
    flush();
    EXPECT_TRUE(found(50, 480, 520, red));
    EXPECT_FALSE(found(50, 480, 520, grey));
}

// Each mouse-edit mode's marks, as the redraw puts them into the bitmap and as the repaint
// puts them onto the window over a bitmap without them.
TEST_F(Plot_Graph2D, MarksOfTheMouseEditModes) {
    start_plotter();
    add_profile(101, 0, 1);
    for (int j = 0; j < 101; ++j)
        p::Profile_List.Profiles[0].y[j] = 5;
    p::Plot_ReMake();
    auto &s = p::Plot_State;
    auto &f = p::Fit_Model;
    const QColor marker(0, 0, 200), black(0, 0, 0), green(0, 128, 0);
    struct Mark {
        float x, y;
        QColor colour;
        bool drawn;
    };
    struct Case {
        const char *what;
        int mode;
        std::function<void()> set;
        std::vector<Mark> marks;
    };
    auto fit_range = [&f](bool p1, bool p2) {
        f = {};
        f.ini_set = p1;
        f.x_ini = 10;
        f.y_ini = 20;
        f.fin_set = p2;
        f.x_fin = 90;
        f.y_fin = 20;
        f.n_bg_points = 1;
        f.bg_points[0] = {50, 10};
        const float peaks[3][2] = {{30, 60}, {45, 70}, {70, 80}};
        for (int k = 0; k < 3; ++k) {
            f.peaks[k].pos = peaks[k][0];
            f.peaks[k].intensity = peaks[k][1];
            f.peaks[k].marked = k != 1;
        }
    };
    const std::vector<Case> cases = {
        {"peaks",
         2,
         [&f] {
             f = {};
             f.n_picked = 1;
             f.picked[0] = {40, 60, 0};
         },
         {{40, 40, black, true}}},
        {"no peak", 2, [&f] { f = {}; }, {{40, 40, black, false}}},
        {"one background point",
         3,
         [&f] {
             f = {};
             f.n_bg_points = 1;
             f.bg_points[0] = {20, 30};
             f.bg_points[1] = {80, 60};
         },
         {{20, 30, marker, false}}},
        {"two background points",
         3,
         [&f] { f.n_bg_points = 2; },
         {{20, 30, marker, true}, {80, 60, marker, true}}},
        {"fitting range before P2",
         1,
         [&] { fit_range(true, false); },
         {{10, 20, marker, true}, {50, 10, marker, false}, {30, 60, marker, false}}},
        {"fitting range with P2: the peaks up to the first one not defined",
         1,
         [&] { fit_range(true, true); },
         {{10, 20, marker, true},
          {90, 20, marker, false},
          {50, 10, marker, true},
          {30, 60, marker, true},
          {70, 80, marker, false}}},
        {"no P1", 1, [&] { fit_range(false, true); }, {{30, 60, marker, false}}},
        {"finished fit",
         1,
         [&] {
             fit_range(true, true);
             f.fit_done = true;
         },
         {{10, 20, marker, false}}},
        {"HKL marks",
         4,
         [&s] {
             s.HklMarkCount = 1;
             s.HklMarks = {{60, 50}};
         },
         {{60, 25, green, true}}},
    };
    for (const Case &c : cases) {
        c.set();
        s.PlotMode = "calculation";
        s.MouseEditMode = c.mode;
        p::Plot_Draw();
        flush();
        for (const Mark &m : c.marks)
            EXPECT_EQ(near(m.x, m.y, m.colour), m.drawn) << c.what << " at " << m.x;
        // The bitmap without the marks, then the repaint.
        s.MouseEditMode = 0;
        p::Plot_Draw();
        s.MouseEditMode = c.mode;
        p::Plot_Refresh();
        for (const Mark &m : c.marks)
            EXPECT_EQ(near(m.x, m.y, m.colour), m.drawn) << c.what << " repainted at " << m.x;
    }
}

// The box of the pixels in rows y0 to y1 of an image that are of colour c (or, with
// `other`, of any colour but c: smoothed letters).
QRect ink(const QImage &im, QColor c, int y0, int y1, bool other = false) {
    QRect box;
    for (int y = std::max(0, y0); y <= std::min(im.height() - 1, y1); ++y)
        for (int x = 0; x < im.width(); ++x)
            if ((im.pixelColor(x, y) == c) != other)
                box |= QRect(x, y, 1, 1);
    return box;
}

// A title far wider than the page at the title's size (a hundred characters of 0.02 of the
// page each) is set smaller inside the window at every width; one of a few words keeps its
// size.
TEST_F(Plot_Graph2D, TheTitleFitsTheWindowAtEveryWidth) {
    start_plotter();
    add_profile(81, 8, 0.1f);
    auto &pref = p::Plot_Preferences;
    const QColor page(150, 200, 150); // above the plot area only the title is not of it
    std::map<int, int> heights;
    for (const char *text :
         {"PbSO4 neutron and X-ray joint refinement at 295 K from D1A data at 1.909 A and Cu Ka1",
          "PbSO4"}) {
        pref.single_title = text;
        for (int width : {500, 800, 1200}) {
            w::detail::main_window()->resize(width, 500);
            flush();
            serve();
            p::Plot_ReMake();
            const QImage &im = w::detail::pane(0)->canvas();
            const QRect box = ink(im, page, 0, static_cast<int>(0.14 * im.height()), true);
            ASSERT_FALSE(box.isNull()) << text << " at " << width;
            EXPECT_GE(box.left(), 2) << text << " at " << width;
            EXPECT_LE(box.right(), im.width() - 3) << text << " at " << width;
            if (std::string(text) == "PbSO4")
                heights[width] = box.height();
            else
                EXPECT_GT(box.width(), im.width() / 2) << "set smaller, not cut to nothing";
        }
    }
    // The short title at its own size: the same height at every width.
    EXPECT_EQ(heights[500], heights[1200]);
}

// The d-space title, "d-spacing (\u00C5)", is drawn from its UTF-8 bytes: its last letter is
// one as wide as A, not the two that its bytes are in Latin-1.
TEST_F(Plot_Graph2D, TheAxisTitlesDrawNonAsciiLetters) {
    start_plotter();
    add_profile(81, 8, 0.1f);
    const QColor label(0, 64, 128);
    const auto box = [&] {
        p::Plot_ReMake();
        const QImage &im = w::detail::pane(0)->canvas();
        return ink(im, label, static_cast<int>(0.9 * im.height()), im.height() - 1);
    };
    p::Set_Axis_Labels("d-space");
    ASSERT_EQ(p::Plot_State.XLegend, "d-spacing (\u00C5)");
    const QRect ring = box();
    p::Plot_State.XLegend = "d-spacing (A)";
    const QRect plain = box();
    ASSERT_FALSE(ring.isNull());
    EXPECT_NEAR(ring.width(), plain.width(), 2);
}

} // namespace
