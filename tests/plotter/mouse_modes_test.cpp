// The mouse over the plots: read-out, zoom and click on a measured pattern, the reflections
// under the cursor and their labels and clipboard, the spectral lines, the drag, the edit
// modes with their lists, the excluded-region band, scaling and offset, and the contour and
// 3D modes; the gestures' arithmetic against hand values, each mode once through the window.
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <fstream>
#include <sstream>

#include "gui-kit/kit_detail.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/program_stop.h"
#include "peak_fit_fixture.h"
#include "plotter/drawing/plot_canvas.h"
#include "plotter/drawing/plot_contour.h"
#include "plotter/drawing/plot_engine.h"
#include "plotter/menus/close_profiles.h"
#include "plotter/operations/fit_pik.h"
#include "plotter/window/mouse_behavior.h"
#include "plotter/window/mouse_edit.h"
#include "plotter/window/mouse_graphs.h"
#include "plotter/window/plot_highlights.h"
#include "plotter/window/plot_menus.h"
#include "plotter_test.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
using lkrn_test_support::Plotter_Test;

// Fixture for the mouse tests. Gestures go in as Qt mouse events on the plot pane, the plotter's
// own handlers run when the event loop is served, and the tests then read the shared records
// (Plot_State, Mouse_State, Profile_List), the status bar and the pixels of the canvas. Many tests
// skip the window and call the gesture functions directly, after setting the view limits by hand.
class Mouse : public Plotter_Test {
protected:
    // The gesture records are globals, so a half-finished drag or a kept scaling reference would
    // otherwise carry over into the next test. They are cleared after start_plotter(), which
    // leaves them at their defaults whatever the start-up did to them.
    void SetUp() override {
        Plotter_Test::SetUp();
        start_plotter();
        p::Mouse_State = {};
        p::Scaling_X_State = {};
        p::Scaling_Y_State = {};
        p::Offset_Drag_State = {};
    }

    // Parts are counted from 1, as in the program's own status bar calls, while the list of
    // widgets starts at 0.
    static std::string status_text(int part) {
        return w::detail::status_parts()[part - 1]->property("text").toString().toStdString();
    }
    static QWidget *plot() { return w::detail::pane(0); }
    // A reference to the live picture, which the next drawing changes. A test that compares before
    // and after takes a copy() first.
    static const QImage &canvas() { return w::detail::pane(0)->canvas(); }

    // The pixel of a plot point of the last drawing.
    static QPoint pixel(float x, float y) {
        // The conversion uses the window last drawn, not the view limits in Xmin to Ymax. A test
        // that sets those by hand must call Plot_Draw() or set the Drawn limits before it asks for
        // a pixel, or the gesture lands elsewhere.
        float gx = 0, gy = 0;
        p::Plot_To_Graphics(p::Drawn_Window(), x, y, gx, gy);
        const auto &s = p::Plot_State;
        const double fx = (gx - s.PageXmin) / (s.PageXmax - s.PageXmin);
        const double fy = (gy - s.PageYmin) / (s.PageYmax - s.PageYmin);
        // Graphics y grows upwards and pixel rows grow downwards, hence 1 - fy: a point a quarter
        // of the way up a canvas 400 pixels high is in row 300.
        return {static_cast<int>(std::lround(fx * canvas().width())),
                static_cast<int>(std::lround((1 - fy) * canvas().height()))};
    }
    static void send(QEvent::Type type, QPoint at, Qt::MouseButton button) {
        // Qt's buttons() gives the state after the event, so a release carries no button there
        // while a press carries its own.
        QMouseEvent e(type, QPointF(at), plot()->mapToGlobal(QPointF(at)), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
        // sendEvent() only brings the event to the widget; the plotter's handler runs later, from
        // the message loop. Without serve() a test would look at the state before the gesture had
        // any effect.
        QApplication::sendEvent(plot(), &e);
        serve();
    }
    static void press(QPoint at, Qt::MouseButton b = Qt::LeftButton) {
        send(QEvent::MouseButtonPress, at, b);
    }
    static void release(QPoint at, Qt::MouseButton b = Qt::LeftButton) {
        send(QEvent::MouseButtonRelease, at, b);
    }
    // No button is reported as held, even in the middle of a drag, so the event itself does not
    // tell a drag from a plain move: that has to come from the press before it.
    static void move(QPoint at) { send(QEvent::MouseMove, at, Qt::NoButton); }
    static void drag(QPoint from, QPoint to, Qt::MouseButton b = Qt::LeftButton) {
        press(from, b);
        move(to);
        release(to, b);
    }

    // The measured pattern as profile 1, plotted in "single".
    void load_pbso4() {
        // Fills profile 1 directly, without the File menu, so the name, the kind and the number of
        // files that opening a file would otherwise provide are set here. The points run from x =
        // 10 in steps of 0.025.
        auto &l = p::Profile_List;
        lkrn_patterns::Read_Pattern(std::string(LATKERN_TEST_DATA) +
                                        "/diffraction_patterns/PBSO4.XRA",
                                    l.Profiles[0], "GSAS");
        l.ProfileInfos[0].file_name = "PBSO4.XRA";
        l.ProfileInfos[0].kind = "DATA";
        l.nperfiles = 1;
        show_single();
    }
    static void show_single() {
        p::Set_Menus_Single();
        p::Plot_ReMake();
        // Enabled after the plot exists; the read-out, the live labels and the drags all depend on
        // MouseMove messages reaching the handler.
        w::WMessageEnable(w::MouseMove, 1);
        serve();
    }

    // A refinement profile of two phases: reflections at the positions given (phase by
    // the list), labels "r<i>".
    static void prf_fixture(const std::vector<float> &positions, const std::vector<int> &phases) {
        auto &l = p::Profile_List;
        // A test may call this twice: the profile is added once and the second call replaces just
        // the reflections. Phases count from 1, and positions and phases must have the same
        // length, since both are indexed by reflection.
        if (l.nperfiles == 0)
            add_profile(301, 10, 0.1f, "fix.prf");
        auto &info = l.ProfileInfos[0];
        info.kind = "PRF";
        info.nphases = 2;
        info.nref = static_cast<int>(positions.size());
        info.position = positions;
        info.phase = phases;
        info.label.clear();
        for (std::size_t i = 0; i < positions.size(); ++i)
            info.label.push_back("r" + std::to_string(i + 1));
        l.PrfLoaded = true;
        l.ProfilePRFactive = 1;
    }
    // The tick rows by hand: phase 1 from 8 to 10, phase 2 from 4 to 6; view 0 to 100.
    static void hand_rows() {
        // Sets what the search reads without drawing anything. TickTop and TickBottom are indexed
        // by phase - 1 and are offsets from DiffBase; with DiffBase at 0 they can be read directly
        // as plot y.
        auto &s = p::Plot_State;
        s.Xmin = 0;
        s.Xmax = 100;
        s.DiffBase = 0;
        s.PhaseCount = 2;
        s.TickTop[0] = 10;
        s.TickBottom[0] = 8;
        s.TickTop[1] = 6;
        s.TickBottom[1] = 4;
    }
    // The search compares its result with the set kept from the search before, so changed and
    // cleared depend on the order of the calls within a test.
    static int search(float x, float y, bool &changed, bool &cleared, p::Found_List &found) {
        int count = 0;
        p::Search_PRF_Refl(x, y, changed, cleared, count, found);
        return count;
    }
};

// ---- Read-out, zoom, click -----------------------------------------------------------------

TEST_F(Mouse, ReadOutOnTheMeasuredPattern) {
    load_pbso4();
    move(pixel(30.0f, 1000.0f));
    const std::string x = status_text(3), y = status_text(4), n = status_text(2);
    ASSERT_EQ(x.substr(0, 4), " X= ");
    EXPECT_EQ(x.size(), 16u); // F12.4, leading blanks kept
    // The cursor stands on a whole pixel, so the x read back is near 30 but rarely equal to it.
    // That is why the limits are loose and why N is worked out from the x shown: for exactly 30 it
    // would be (30 - 10) / 0.025 + 1 = 801.
    const double xv = std::stod(x.substr(4));
    EXPECT_NEAR(xv, 30.0, 0.3);
    EXPECT_EQ(y.substr(0, 4), " Y= ");
    EXPECT_EQ(y.size(), 16u);
    EXPECT_NEAR(std::stod(y.substr(4)), 1000.0, 40);
    // Points 10 + 0.025 (N - 1): N by hand from the x shown.
    const int expected = static_cast<int>(std::floor((xv - 10.0) / 0.025)) + 1;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%6d", expected);
    EXPECT_EQ(n, std::string(" N= ") + buf);

    // The page's corner, outside the plot area: " ", shown trimmed, and the file's point count.
    move(QPoint(2, 2));
    for (int part : {3, 4})
        EXPECT_EQ(status_text(part), "") << part;
    EXPECT_EQ(status_text(2),
              " Npts= " + std::to_string(lkrn_plotter::Profile_List.Profiles[0].npts));
}

TEST_F(Mouse, ClickKeepsTheViewAndWipesTheBand) {
    load_pbso4();
    auto &s = p::Plot_State;
    const float x0 = s.Xmin, x1 = s.Xmax, y0 = s.Ymin, y1 = s.Ymax;
    // The whole picture is compared afterwards, so a rubber band drawn during the press and not
    // wiped on release would show as a difference.
    const QImage before = canvas().copy();
    const QPoint at = pixel(40, 2000);
    press(at);
    move(at + QPoint(0, 30)); // vertical movement only: still a click
    release(at + QPoint(0, 30));
    EXPECT_FLOAT_EQ(s.Xmin, x0);
    EXPECT_FLOAT_EQ(s.Xmax, x1);
    EXPECT_FLOAT_EQ(s.Ymin, y0);
    EXPECT_FLOAT_EQ(s.Ymax, y1);
    EXPECT_TRUE(canvas() == before);
    // Pins both sides of the click limit: with 0.002 as third argument, ends 0.002 apart are still
    // a click and ends 0.0031 apart are a drag.
    EXPECT_TRUE(p::Is_Click(10.0f, 10.002f, 0.002f));
    EXPECT_FALSE(p::Is_Click(10.0f, 10.0031f, 0.002f));
}

TEST_F(Mouse, AQuickClickThenAResizeLeavesThePlotClean) {
    load_pbso4();
    const QImage before = canvas().copy();
    // Press and release with no time between: both come before the press's handler runs.
    const QPoint at = pixel(40, 2000);
    // The events are sent here without the serve() that send() makes after each one. Both are
    // therefore waiting when the handlers start, which is the order of events this test needs.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(at), plot()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(plot(), &e);
    }
    serve();
    EXPECT_EQ(p::Mouse_State.band_state, 0); // the release reached its handler
    EXPECT_TRUE(canvas() == before);
    // One pixel of the page margin and one inside the plot area, at a point well above the
    // pattern. After the resize the same two places must have the same colours.
    const QColor page = before.pixelColor(2, 2), area = before.pixelColor(pixel(150, 15000));
    // The window resized: the plot drawn again at its new size, in its own colours.
    QMainWindow *m = w::detail::main_window();
    m->resize(m->width() + 120, m->height() + 60);
    flush();
    serve();
    // Without a real change of size the colour checks below would pass on the old picture and
    // prove nothing.
    ASSERT_NE(canvas().size(), before.size());
    EXPECT_EQ(canvas().pixelColor(2, 2), page);
    // pixel() is worked out again for the new canvas size, so this is the same plot point at a
    // different pixel.
    EXPECT_EQ(canvas().pixelColor(pixel(150, 15000)), area);
    // What is shown is the picture, no figure over it.
    const QImage shown = plot()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // grab() includes whatever the widget paints over its canvas, so a leftover band would show
    // here though the canvas is clean. Both images are brought to one format because QImage's
    // comparison also takes the format into account.
    EXPECT_TRUE(shown == canvas().convertToFormat(QImage::Format_RGB32));
}

TEST_F(Mouse, BoxZoomsTheSameWhicheverWayItIsDrawn) {
    load_pbso4();
    auto &s = p::Plot_State;
    const QPoint a = pixel(25, 500), b = pixel(35, 3000);
    drag(a, b);
    const p::Plot_Window first = p::View_Window();
    EXPECT_NEAR(first.xmin, 25, 0.3);
    EXPECT_NEAR(first.xmax, 35, 0.3);
    EXPECT_NEAR(first.ymin, 500, 40);
    EXPECT_NEAR(first.ymax, 3000, 40);
    EXPECT_FLOAT_EQ(s.DrawnXmin, first.xmin); // drawn at once

    // The full view must be back before the second drag: a and b are pixels worked out for that
    // view, and in the zoomed view they would stand for other plot points.
    press(pixel(30, 1000), Qt::RightButton); // back to everything
    release(pixel(30, 1000), Qt::RightButton);
    EXPECT_NEAR(s.Xmin, 10, 1e-4);
    drag(b, a);
    EXPECT_FLOAT_EQ(s.Xmin, first.xmin);
    EXPECT_FLOAT_EQ(s.Xmax, first.xmax);
    EXPECT_FLOAT_EQ(s.Ymin, first.ymin);
    EXPECT_FLOAT_EQ(s.Ymax, first.ymax);
}

TEST_F(Mouse, RightButtonInCalculationShowsTheDataWithMargins) {
    load_pbso4();
    p::Set_Menus_Mouse_Mode(3);
    auto &s = p::Plot_State;
    // The data limits and the zoomed x range are set by hand so that the expected result is
    // simple. The y range 100 to 1100 is 1000 high and gets 5 % on each side, giving 50 to 1150; x
    // gets no margin and returns to 10 to 160.
    s.PlotMode = "calculation";
    s.DataXmin = 10;
    s.DataXmax = 160;
    s.DataYmin = 100;
    s.DataYmax = 1100;
    s.Xmin = 50;
    s.Xmax = 60;
    // Needed before pixel(55, 600), which converts through the window last drawn.
    p::Plot_Draw();
    press(pixel(55, 600), Qt::RightButton);
    EXPECT_FLOAT_EQ(s.Xmin, 10);
    EXPECT_FLOAT_EQ(s.Xmax, 160);
    EXPECT_FLOAT_EQ(s.Ymin, 50);
    EXPECT_FLOAT_EQ(s.Ymax, 1150);
    EXPECT_FLOAT_EQ(s.DrawnXmax, 160);
}

// ---- Reflections ------------------------------------------------------------------------------

TEST_F(Mouse, PrfSearchKeepsTwentyEightAndLooksInTheBandOfAllRows) {
    // Thirty reflections from 50.00 to 50.29 all lie within the tolerance of 2 around 50.1, so the
    // size of the list is what stops the count at 28. The first 28 in list order are kept, not the
    // nearest.
    std::vector<float> pos;
    for (int i = 0; i < 30; ++i)
        pos.push_back(50.0f + 0.01f * static_cast<float>(i));
    prf_fixture(pos, std::vector<int>(30, 1));
    hand_rows();
    bool changed = false, cleared = false;
    p::Found_List found{};
    EXPECT_EQ(search(50.1f, 9, changed, cleared, found), 28);
    EXPECT_EQ(found[0], 1);
    EXPECT_EQ(found[27], 28);
    EXPECT_TRUE(changed);
    struct Case {
        float y;
        int count;
    };
    // The rows are 8 to 10 and 4 to 6, yet the cursor counts anywhere from the lowest bottom to
    // the highest top, both ends included: y = 7 lies in the gap between the rows and still finds
    // reflections, while 3.9 and 10.1 find none.
    for (const Case c : {Case{7, 28}, Case{4, 28}, Case{10, 28}, Case{3.9f, 0}, Case{10.1f, 0}})
        EXPECT_EQ(search(50.1f, c.y, changed, cleared, found), c.count) << c.y;
    // Tolerance 0.02 of the view width (2), strict on both sides.
    prf_fixture({50, 54}, {1, 2});
    // At 52 both reflections are exactly 2 away and neither counts. At 52.01 the second is 1.99
    // away and is found, the first 2.01 away and is not. The number in found is the place in the
    // list counted from 1.
    EXPECT_EQ(search(52, 9, changed, cleared, found), 0);
    EXPECT_EQ(search(52.01f, 9, changed, cleared, found), 1);
    EXPECT_EQ(found[0], 2);
}

TEST_F(Mouse, PrfSearchTracksChangesOfTheSet) {
    prf_fixture({50, 51, 52.5f, 60}, {1, 1, 2, 1});
    hand_rows();
    bool changed = false, cleared = false;
    p::Found_List found{};
    // The tolerance is 2, so the cursor at 51 takes 50, 51 and 52.5 but not 60. At 50.4 it loses
    // 52.5, which is 2.1 away; at 52.6 it loses 50, which is 2.6 away, and regains 52.5.
    EXPECT_EQ(search(51, 7, changed, cleared, found), 3);
    EXPECT_TRUE(changed);
    EXPECT_EQ(search(51, 7, changed, cleared, found), 3);
    EXPECT_FALSE(changed); // the same set
    EXPECT_EQ(search(50.4f, 7, changed, cleared, found), 2);
    EXPECT_FALSE(changed); // a prefix of the stored set
    EXPECT_EQ(search(52.6f, 7, changed, cleared, found), 2);
    EXPECT_TRUE(changed); // 2, 3 against the stored 1, 2
    // cleared is reported once, on the step from a filled set to an empty one, so that a caller
    // can wipe the labels a single time.
    EXPECT_EQ(search(80, 7, changed, cleared, found), 0);
    EXPECT_TRUE(cleared);
    EXPECT_FALSE(changed);
    EXPECT_EQ(search(80, 7, changed, cleared, found), 0);
    EXPECT_FALSE(cleared); // already empty
}

TEST_F(Mouse, HklMarksCountOnlyWhenTheirTopIsAboveTheCursor) {
    auto &s = p::Plot_State;
    s.Xmin = 0;
    s.Xmax = 100;
    s.Ymin = 0;
    s.Ymax = 100;
    // Each mark is its x and the height of its top. Around 50.2 the first two are near enough, the
    // third is 1.8 away. The first ends at 40, below the cursor at 60, which leaves the second.
    // The tolerance is half that of the profile search.
    s.HklMarks = {{50, 40}, {50.5f, 80}, {52, 90}};
    s.HklMarkCount = 3;
    bool changed = false, cleared = false;
    int count = 0;
    p::Found_List found{};
    p::Search_HKLGen_Refl(50.2f, 60, changed, cleared, count, found);
    ASSERT_EQ(count, 1); // 0.01 x 100 = 1 either side; only b reaches above 60
    EXPECT_EQ(found[0], 2);
    p::Search_HKLGen_Refl(50.2f, 101, changed, cleared, count, found);
    EXPECT_EQ(count, 0); // outside the view
}

TEST_F(Mouse, LabelBoxAndHighlightGeometry) {
    // The size follows from the lines and the characters per line: 3 lines of 20 units make 60, 30
    // characters of 6 units make 180. The point given is the lower left corner, as graphics y
    // grows upwards.
    const p::Info_Box b = p::Info_Box_Of(100, 200, 3, 30);
    EXPECT_FLOAT_EQ(b.y2 - b.y1, 60);
    EXPECT_FLOAT_EQ(b.x2 - b.x1, 180);
    EXPECT_FLOAT_EQ(b.x1, 100);
    EXPECT_FLOAT_EQ(b.y1, 200);

    prf_fixture({30, 50}, {1, 2});
    auto &s = p::Plot_State;
    s.DrawnXmin = 0;
    s.DrawnXmax = 100;
    s.DrawnYmin = 0;
    s.DrawnYmax = 20;
    hand_rows();
    p::Plot_Empty();
    // The second reflection belongs to phase 2, so its red mark must stay within that phase's row,
    // 4 to 6, and leave the row of phase 1 and the space below untouched.
    const std::array<int, 1> r{2};
    p::Highlight_Prf_Reflections(1, r);
    // Counts red pixels in five columns around x = 50, since the mark may fall a pixel away from
    // the rounded position. The ranges asked for stop short of the row's edges for the same
    // reason. The upper plot y gives the first pixel row.
    const auto red_in = [&](float y_low, float y_high) {
        const QPoint top = pixel(50, y_high), bottom = pixel(50, y_low);
        int red = 0;
        for (int dx = -2; dx <= 2; ++dx)
            for (int py = top.y(); py <= bottom.y(); ++py)
                red += canvas().pixel(top.x() + dx, py) == qRgb(255, 0, 0);
        return red;
    };
    EXPECT_GT(red_in(4.2f, 5.8f), 0);
    EXPECT_EQ(red_in(6.3f, 10), 0);
    EXPECT_EQ(red_in(0, 3.7f), 0);
    // Three lines, only the first written: its ink lies in the bottom 20 units of the box.
    const std::array<std::string, 3> lines = {"WWWWWWWW", "", ""};
    p::Draw_Info_Box(50, 10, 3, 30, lines);
    float gx = 0, gy = 0;
    p::Plot_To_Graphics(p::Drawn_Window(), 50, 10, gx, gy);
    // low and high are graphics units above the bottom of the box. The margins of one or two
    // pixels keep the box's own edges out of the count, and a grey limit rather than pure black
    // also catches smoothed letters.
    const auto black_in = [&](float low, float high) {
        int n = 0;
        const int x0 = static_cast<int>(gx / 1200 * canvas().width()) + 2;
        const int x1 = static_cast<int>((gx + 180) / 1200 * canvas().width()) - 2;
        const int y0 = static_cast<int>((1 - (gy + high) / 800) * canvas().height()) + 1;
        const int y1 = static_cast<int>((1 - (gy + low) / 800) * canvas().height()) - 1;
        for (int px = x0; px <= x1; ++px)
            for (int py = y0; py <= y1; ++py)
                n += qGray(canvas().pixel(px, py)) < 100;
        return n;
    };
    EXPECT_GT(black_in(3, 20), 0); // clear of the black bottom edge
    EXPECT_EQ(black_in(20, 60), 0);

    // The count decides, not the array: with a count of 0 nothing may be drawn, though r still
    // holds a reflection.
    const QImage before = canvas().copy();
    p::Highlight_Prf_Reflections(0, r);
    p::Draw_Info_Box(50, 10, 0, 30, {});
    EXPECT_TRUE(canvas() == before);
}

TEST_F(Mouse, ClipboardTakesNewestBlockFirst) {
    prf_fixture({12.5f, 30.25f, 47}, {1, 1, 2});
    // An empty selection must not open the dialog; the first call with reflections opens it.
    p::Show_Reflections_Clipboard(0, {});
    EXPECT_FALSE(p::Plot_State.ClipboardDialogOpen);
    const std::array<int, 2> first{3, 1};
    // Within a block the selection is written from its last entry to its first, each with its
    // place in the selection: {3, 1} gives "2)" for r1 and then "1)" for r3. The later block goes
    // above the older one.
    p::Show_Reflections_Clipboard(2, first);
    ASSERT_TRUE(p::Plot_State.ClipboardDialogOpen);
    const std::array<int, 1> second{2};
    p::Show_Reflections_Clipboard(1, second);
    // Winteracter's field calls act on the dialog last selected, so the selection has to come
    // before the read.
    w::WDialogSelect(p::Clipboard_Dialog);
    std::string text;
    w::WDialogGetString(1264, text);
    EXPECT_EQ(text, "1)    30.2500r2\n---------\n"
                    "2)    12.5000r1\n1)    47.0000r3\n---------\n");
}

TEST_F(Mouse, LiveLabelsAndClickCopyThroughTheWindow) {
    add_profile(301, 10, 0.1f, "fix.prf");
    // The first two are 0.05 apart and belong to different phases, so one cursor position finds
    // both; the one at 30 is too far away to be included.
    prf_fixture({20, 20.05f, 30}, {1, 2, 1});
    p::Plot_Preferences.live_reflections = true;
    show_single();
    auto &s = p::Plot_State;
    ASSERT_EQ(s.PhaseCount, 2);
    // The row limits are offsets from DiffBase, so the sum is the plot y of the top of phase 2's
    // row, which still counts as within the rows.
    const float y = s.DiffBase + s.TickTop[1];
    move(pixel(20.02f, y));
    EXPECT_EQ(p::Mouse_State.found_count, 2);
    EXPECT_EQ(p::Mouse_State.labels[1], "r2");
    press(pixel(20.02f, y));
    release(pixel(20.02f, y));
    ASSERT_TRUE(s.ClipboardDialogOpen);
    w::WDialogSelect(p::Clipboard_Dialog);
    std::string text;
    w::WDialogGetString(1264, text);
    EXPECT_EQ(text.substr(0, 32), "2)    20.0500r2\n1)    20.0000r1\n");

    // Nothing under the cursor: nothing copied.
    p::Plot_State.ClipboardDialogOpen = false;
    // The flag is cleared and the dialog unloaded by hand, so that the flag staying false really
    // shows that the click copied nothing.
    w::WDialogUnload(p::Clipboard_Dialog);
    move(pixel(60, y));
    press(pixel(60, y));
    release(pixel(60, y));
    EXPECT_FALSE(s.ClipboardDialogOpen);
}

TEST_F(Mouse, PointedPatternInMulti) {
    add_profile(11, 0, 1, "a.dat"); // y = i
    add_profile(11, 0, 1, "b.dat");
    add_profile(5, 20, 1, "c.dat");
    // Lifts the second profile by 2, so the two run side by side as y = i and y = i + 2. The third
    // covers x from 20 to 24, which leaves x = 15 without a pattern and gives 0.
    for (auto &v : p::Profile_List.Profiles[1].y)
        v += 2;
    EXPECT_EQ(p::Search_Pointed_Pattern(3.5f, 4), 1); // a at 3, b at 5: a tie, the lower wins
    EXPECT_EQ(p::Search_Pointed_Pattern(3.5f, 4.6f), 2);
    EXPECT_EQ(p::Search_Pointed_Pattern(15, 4), 0);
    EXPECT_EQ(p::Pointed_Pattern_Text(0), "Pointed Pattern    0");

    p::Set_Menus_Multi();
    p::Plot_ReMake();
    w::WMessageEnable(w::MouseMove, 1);
    // At 5.5 the curves are at 5 and 7, so a click at 7.2 points to the second.
    press(pixel(5.5f, 7.2f));
    release(pixel(5.5f, 7.2f));
    EXPECT_EQ(status_text(2), "Pointed Pattern    2");
}

TEST_F(Mouse, SpectralLinesAgainstNumpy) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/curvista/spectral_lines.txt");
    float tt, l1, l2, r;
    int cases = 0;
    while (in >> tt >> l1 >> l2 >> r) {
        const float got = p::Convert_2theta_Wavelength(tt, l1, l2);
        // A negative reference value marks a case without a solution; the function answers 180
        // there.
        EXPECT_NEAR(got, r < 0 ? 180.0f : r, 2e-3) << tt << " " << l2;
        ++cases;
    }
    // A file that cannot be read would run the loop zero times and pass, so the number of cases is
    // checked as well.
    EXPECT_EQ(cases, 4);

    load_pbso4();
    auto &s = p::Plot_State;
    s.SpectralLines = true;
    s.SpectralLineFlags = {1, 1, 0, 0};
    p::Profile_List.Profiles[0].conversion[0] = 1.5406f;
    p::Profile_List.Profiles[0].conversion[1] = 1.5444f;
    const float x0 = s.Xmin, x1 = s.Xmax;
    const QImage before = canvas().copy();
    drag(pixel(30, 500), pixel(60, 3000));
    EXPECT_FLOAT_EQ(s.Xmin, x0); // never a zoom
    EXPECT_FLOAT_EQ(s.Xmax, x1);
    EXPECT_TRUE(canvas() == before); // the lines erased by drawing them again
}

// ---- Drag mode --------------------------------------------------------------------------------

TEST_F(Mouse, DragShiftsByHalfTheMoveOppositeToIt) {
    auto &s = p::Plot_State;
    s.Xmin = 10;
    s.Xmax = 20;
    s.Ymin = 0;
    s.Ymax = 100;
    // The cursor goes from (15, 50) to (17, 46). The view moves by half of that the other way: x
    // by -1, y by +2.
    p::Drag_View(15, 50, 17, 46);
    EXPECT_FLOAT_EQ(s.Xmin, 9);
    EXPECT_FLOAT_EQ(s.Xmax, 19);
    EXPECT_FLOAT_EQ(s.Ymin, 2);
    EXPECT_FLOAT_EQ(s.Ymax, 102);

    load_pbso4();
    command(40105);
    ASSERT_EQ(s.MoveMode, 1);
    const p::Plot_Window v = p::View_Window();
    press(pixel(v.xmin, 0.5f * (v.ymin + v.ymax))); // on the border: no drag
    EXPECT_FALSE(p::Mouse_State.dragging);
    release(pixel(v.xmin, 0.5f * (v.ymin + v.ymax)));
    press(pixel(50, 2000));
    ASSERT_TRUE(p::Mouse_State.dragging);
    // The expected shift is taken from the cursor positions the program itself recorded, not from
    // 50 and 60, so rounding to whole pixels cannot spoil the comparison.
    const float px = p::Mouse_State.drag_prev_x;
    move(pixel(60, 2000));
    EXPECT_NEAR(s.Xmin - v.xmin, -0.5f * (p::Mouse_State.drag_prev_x - px), 1e-3);
    release(pixel(60, 2000));
    EXPECT_FALSE(p::Mouse_State.dragging);
    press(pixel(50, 2000), Qt::RightButton);
    EXPECT_EQ(s.MoveMode, 0);
    EXPECT_EQ(w::WMenuGetState(40105, w::ItemEnabled), 1);
    EXPECT_EQ(w::WMenuGetState(40113, w::ItemEnabled), 0);
}

// ---- Edit modes -------------------------------------------------------------------------------

TEST_F(Mouse, FitRangeThenPeaks) {
    // A Gaussian peak at 20 of FWHM 0.5 over a flat 100.
    add_profile(401, 15, 0.025f);
    // Half of the height of 900 is reached where 4 ln2 d² / 0.25 = ln2, that is at d = 0.25 on
    // either side, which makes the full width 0.5. The 0.25 in the formula is the square of that
    // width.
    auto &pat = p::Profile_List.Profiles[0];
    for (int i = 0; i < pat.npts; ++i) {
        const float d = pat.x[static_cast<std::size_t>(i)] - 20;
        pat.y[static_cast<std::size_t>(i)] =
            100 + 900 * std::exp(-4 * std::log(2.0f) * d * d / 0.25f);
    }
    auto &f = p::Fit_Model;
    // Clicks have a meaning by their order: the first sets the start of the range, the next one
    // its end, and those after it add or delete peaks. The refused end at 17 leaves the function
    // still waiting for an end.
    p::Select_Fit_Range_And_Peaks(18, 100, true);
    EXPECT_TRUE(f.ini_set);
    answer(1);
    p::Select_Fit_Range_And_Peaks(17, 100, true); // left of the start
    ASSERT_FALSE(asked().empty());
    EXPECT_EQ(asked().back().text, "ERROR: The maximal X-value CANNOT\r"
                                   "       be lower than the minimal X-value");
    EXPECT_FALSE(f.fin_set);
    p::Select_Fit_Range_And_Peaks(22, 100, true);
    EXPECT_TRUE(f.fin_set);
    EXPECT_FLOAT_EQ(f.x_fin, 22);

    p::Select_Fit_Range_And_Peaks(20, 1000, true);
    ASSERT_EQ(f.n_peaks, 1);
    // The estimated width gives the left half-height point, 20 - 0.25 = 19.75, and the middle
    // between background and top, 100 + 900 / 2 = 550.
    const p::Fit_Peak &pk = f.peaks[0];
    EXPECT_NEAR(pk.shift_width, 0.5f, 0.03f);
    EXPECT_FLOAT_EQ(pk.shift_alpha, 20 - 0.5f * pk.shift_width);
    EXPECT_FLOAT_EQ(pk.shift_beta, 550); // b + (y - b) / 2 with b = 100
    EXPECT_TRUE(pk.marked);
    EXPECT_TRUE(pk.fwhm_estimated);

    // Without width; then a click within 0.001 x 4 of two peaks deletes the first.
    p::Select_Fit_Range_And_Peaks(20.5f, 900, false);
    // The range 18 to 22 is 4 wide, so clicks within 0.004 of a peak mean deletion. This one is
    // 0.006 from the last and adds a peak; the click at 20.503 is 0.003 from both and removes the
    // earlier one.
    p::Select_Fit_Range_And_Peaks(20.506f, 900, false);
    ASSERT_EQ(f.n_peaks, 3);
    EXPECT_FALSE(f.peaks[1].fwhm_estimated);
    p::Select_Fit_Range_And_Peaks(20.503f, 900, false);
    ASSERT_EQ(f.n_peaks, 2);
    EXPECT_FLOAT_EQ(f.peaks[1].pos, 20.506f);
    // Outside the range: ignored; a flat spot has no width: nothing added or deleted.
    p::Select_Fit_Range_And_Peaks(23, 100, false);
    p::Select_Fit_Range_And_Peaks(16, 100, true);
    EXPECT_EQ(f.n_peaks, 2);
    // With a constant pattern there is no half height to find. Since this click asks for a width,
    // it adds no peak.
    pat.y.assign(pat.y.size(), 100);
    p::Select_Fit_Range_And_Peaks(21, 100, true);
    EXPECT_EQ(f.n_peaks, 2);

    f.n_peaks = 300;
    answer(1);
    p::Select_Fit_Range_And_Peaks(20.506f, 900, false); // on a peak, yet the limit first
    EXPECT_EQ(asked().back().text, "The maximum number of peaks to fit was reached!");
    EXPECT_EQ(f.n_peaks, 300);
}

// The road of a user who clicks a peak before the fit can start: the clicked record and every
// peak that "Auto detection" then finds are ticked in dialog 170 and fitted, so the fit is the
// one the same detection gives without the click.
TEST_F(Mouse, APeakClickedBeforeAutoDetectionStaysInTheFit) {
    auto &s = p::Plot_State;
    auto &f = p::Fit_Model;
    // The pattern opened through the File menu, the view 20-28, "Profile fitting" > "Enable",
    // clicks at x on the pattern, then a Start the fit refuses (no background line yet).
    const auto open_and_click = [&](const std::vector<float> &clicks) {
        lkrn_test_support::choose_data_file(answers, "diffraction_patterns/PBSO4_XRA.xye", start);
        command(40014);
        ASSERT_EQ(p::Profile_List.nperfiles, 1);
        const auto &pat = p::Profile_List.Profiles[0];
        s.Xmin = 20;
        s.Xmax = 28;
        command(40095);
        ASSERT_EQ(s.MouseEditMode, 1);
        for (float x : clicks) {
            // Finds the first point at or beyond x, so that the click lands on the curve. It
            // relies on rising x values and on x not lying beyond the last of them.
            std::size_t i = 0;
            while (pat.x[i] < x)
                ++i;
            const QPoint at = pixel(x, pat.y[i]);
            move(at);
            press(at);
            release(at);
        }
        // Answers are queued before the command that opens the box, because command() returns only
        // after the box has been answered.
        answer(1);
        command(40150);
        EXPECT_EQ(asked().back().text, "ERROR: The background line is not yet selected!");
    };
    // "Auto detection" (dialog 148 left by OK) and Start: the ticks of the peak rows of dialog
    // 170, then its OK; the result box's text.
    const auto detect_and_fit = [&](std::vector<int> &ticks) {
        // Scheduled before the command for the same reason: the dialog runs inside command(), and
        // this click is what lets it return.
        later([] { static_cast<QPushButton *>(w::detail::field_widget(148, 1))->click(); });
        command(40194);
        later([&ticks] {
            // Grid rows count from 1. The ticks are read before OK is pressed, while the dialog
            // still exists.
            for (int k = 1; k <= p::Fit_Model.n_peaks; ++k) {
                int tick = 0;
                w::WGridGetCellCheckBox(1625, 1, k, tick);
                ticks.push_back(tick);
            }
            static_cast<QPushButton *>(w::detail::field_widget(170, 1))->click();
        });
        answer(1); // the result box
        command(40150);
        const std::string box = asked().back().text;
        const auto at = box.find("Final   Chi2:");
        // If the fit gave no result line, the whole text of the box is returned, so a failed
        // comparison shows what the program said instead.
        return at == std::string::npos ? box : box.substr(at, 30);
    };

    // The range ends, then the strongest peak of the view.
    open_and_click({20.3f, 27.9f, 20.79f});
    std::vector<int> ticks;
    const std::string clicked = detect_and_fit(ticks);
    EXPECT_EQ(f.n_peaks, 6);
    EXPECT_NEAR(f.peaks[0].pos, 20.79, 0.02);
    EXPECT_EQ(ticks, std::vector<int>(6, 1));
    // The background parameters, 9 common ones and 4 for each of the six peaks: a peak left out of
    // the fit would make the vector shorter.
    EXPECT_EQ(p::Fit_Vector.n_par, f.n_bac + 9 + 4 * 6);
    EXPECT_NE(read_file(start / "PBSO4_XRA_pf.out").find(" => Number of peaks :     6\n"),
              std::string::npos);

    // A new start without the peak click: the same six peaks and the same fit.
    w::WindowClose();
    flush();
    reset_records();
    p::Mouse_State = {};
    start_plotter();
    open_and_click({20.3f, 27.9f});
    std::vector<int> fresh_ticks;
    // The texts of the final Chi2 must agree, which is how the test shows that the earlier click
    // changed nothing in the fit.
    EXPECT_EQ(detect_and_fit(fresh_ticks), clicked);
    EXPECT_EQ(fresh_ticks, ticks);
}

TEST_F(Mouse, PeakListInsertsSortedWithNeighbourBackground) {
    auto &f = p::Fit_Model;
    auto &s = p::Plot_State;
    s.Xmin = 0;
    s.Xmax = 100;
    p::Edit_Peak_List(10, 10); // neither flag: nothing
    EXPECT_EQ(f.n_picked, 0);
    s.InsertPeak = true;
    p::Edit_Peak_List(40, 5); // into an empty list: background 0
    ASSERT_EQ(f.n_picked, 1);
    EXPECT_FLOAT_EQ(f.picked[0].background, 0);
    // Five peaks at 10 to 50 with backgrounds 1 to 5 replace the single one, so each peak's
    // background shows which neighbour it came from. A peak put in at 25 gets the mean of 2 and 3,
    // and one beyond the end takes over the last value, 5.
    f.n_picked = 5;
    for (int i = 0; i < 5; ++i)
        f.picked[static_cast<std::size_t>(i)] = {10.0f * static_cast<float>(i + 1), 50,
                                                 static_cast<float>(i + 1)};
    p::Edit_Peak_List(25, 70); // between the 2nd (20) and the 3rd (30)
    ASSERT_EQ(f.n_picked, 6);
    EXPECT_FLOAT_EQ(f.picked[2].position, 25);
    EXPECT_FLOAT_EQ(f.picked[2].background, 2.5f);
    p::Edit_Peak_List(90, 70); // beyond the last
    EXPECT_FLOAT_EQ(f.picked[6].position, 90);
    EXPECT_FLOAT_EQ(f.picked[6].background, 5);
    for (int i = 0; i + 1 < f.n_picked; ++i)
        EXPECT_LT(f.picked[static_cast<std::size_t>(i)].position,
                  f.picked[static_cast<std::size_t>(i + 1)].position);

    s.InsertPeak = false;
    s.DeletePeak = true;
    // The view is 100 wide, so the tolerance is 1: 25.9 is 0.9 from the peak at 25 and deletes it,
    // and the one at 30 moves up. At 27 nothing is near enough and the box appears.
    p::Edit_Peak_List(25.9f, 0); // 1 % of 100 either side
    EXPECT_EQ(f.n_picked, 6);
    EXPECT_FLOAT_EQ(f.picked[2].position, 30);
    answer(1);
    p::Edit_Peak_List(27, 0);
    EXPECT_EQ(asked().back().text, "No peaks found in this position for removing");
    f.n_picked = 300;
    s.InsertPeak = true;
    s.DeletePeak = false;
    answer(1);
    p::Edit_Peak_List(27, 0);
    EXPECT_EQ(asked().back().text, "The limit number of peaks has been attained!");
}

TEST_F(Mouse, BackgroundPointsNeedOnePercentBothWays) {
    auto &f = p::Fit_Model;
    auto &s = p::Plot_State;
    // With these limits a click must be within 1 in x and within 10 in y of a point to delete it.
    // The point at (30, 300) is missed at y = 311 and removed at y = 309.
    s.Xmin = 0;
    s.Xmax = 100;
    s.Ymin = 0;
    s.Ymax = 1000;
    s.InsertBackgroundPoint = s.DeleteBackgroundPoint = true; // both: nothing
    p::Edit_Background_Points(5, 5);
    EXPECT_EQ(f.n_bg_points, 0);
    s.DeleteBackgroundPoint = false;
    // Put in out of order on purpose: the list has to come out sorted by x.
    for (float x : {50.0f, 10.0f, 30.0f})
        p::Edit_Background_Points(x, x * 10);
    ASSERT_EQ(f.n_bg_points, 3);
    EXPECT_FLOAT_EQ(f.bg_points[0].x, 10);
    EXPECT_FLOAT_EQ(f.bg_points[2].y, 500);
    s.InsertBackgroundPoint = false;
    s.DeleteBackgroundPoint = true;
    answer(1);
    p::Edit_Background_Points(30.5f, 311); // y off by 11 > 10
    EXPECT_EQ(asked().back().text, "No background point found in this position for removing");
    p::Edit_Background_Points(30.5f, 309);
    EXPECT_EQ(f.n_bg_points, 2);
    EXPECT_FLOAT_EQ(f.bg_points[1].x, 50);
    f.n_bg_points = 300;
    s.InsertBackgroundPoint = true;
    s.DeleteBackgroundPoint = false;
    answer(1);
    p::Edit_Background_Points(1, 1);
    EXPECT_EQ(asked().back().text, "The limit number of background points has been attained!");
}

TEST_F(Mouse, BackgroundClickThroughTheWindow) {
    load_pbso4();
    p::Set_Menus_Mouse_Mode(3);
    auto &s = p::Plot_State;
    s.PlotMode = "calculation";
    s.InsertBackgroundPoint = true;
    p::Plot_Draw();
    move(pixel(50, 300));
    press(pixel(50, 300));
    release(pixel(50, 300));
    ASSERT_EQ(p::Fit_Model.n_bg_points, 1);
    EXPECT_NEAR(p::Fit_Model.bg_points[0].x, 50, 0.3);
}

// ---- Excluded-region band ---------------------------------------------------------------------

TEST_F(Mouse, BandEdgesAndRegions) {
    auto &s = p::Plot_State;
    s.DrawnXmin = 10;
    s.DrawnXmax = 20;
    s.DrawnYmin = 0;
    s.DrawnYmax = 1;
    // The plot area runs from 180 to 1020 in graphics units, and a band edge is held inside it.
    // With x from 10 to 20, the position 170 means about 9.88, still positive, so the area's edge
    // is what limits it.
    EXPECT_FLOAT_EQ(p::Band_Edge_X(600), 600);
    EXPECT_FLOAT_EQ(p::Band_Edge_X(170), 180);   // left of the area, plot x still above 0
    EXPECT_FLOAT_EQ(p::Band_Edge_X(1100), 1020); // right of it
    s.DrawnXmin = -5;
    s.DrawnXmax = 5;
    // With x from -5 to 5, the position 300 means about -3.6. Negative x is not allowed in a
    // region, so the edge moves to x = 0, which is at 600.
    EXPECT_FLOAT_EQ(p::Band_Edge_X(300), 600); // negative x: x = 0, the middle of the area

    add_profile(10, 0, 1, "one.dat");
    // The ends may come in either order; the lower one is stored as excl_low. At 100 regions the
    // next is refused with a message and the count stays.
    p::Add_Band_Region(8, 3);
    auto &info = p::Profile_List.ProfileInfos[0];
    ASSERT_EQ(info.nexcl, 1);
    EXPECT_FLOAT_EQ(info.excl_low[0], 3);
    EXPECT_FLOAT_EQ(info.excl_high[0], 8);
    info.nexcl = 100;
    answer(1);
    p::Add_Band_Region(1, 2);
    EXPECT_EQ(asked().back().text, "Profile No one.dat has too much number of Excluded Regions");
    EXPECT_EQ(info.nexcl, 100);
}

TEST_F(Mouse, BandThroughTheWindowRightToLeft) {
    load_pbso4();
    command(40110);
    ASSERT_EQ(p::Plot_State.MoveMode, 2);
    // Drawn from right to left, so the stored limits must be swapped. One band ends the mode by
    // itself, and its menu item can be chosen again.
    drag(pixel(60, 1000), pixel(40, 1000));
    EXPECT_EQ(p::Plot_State.MoveMode, 0);
    const auto &info = p::Profile_List.ProfileInfos[0];
    ASSERT_EQ(info.nexcl, 1);
    EXPECT_NEAR(info.excl_low[0], 40, 0.3);
    EXPECT_NEAR(info.excl_high[0], 60, 0.3);
    EXPECT_EQ(w::WMenuGetState(40110, w::ItemEnabled), 1);
}

// ---- Scaling and offset -------------------------------------------------------------------------

TEST_F(Mouse, ScalingTextsAndProfiles) {
    EXPECT_EQ(p::Scaling_Equation('X', 1.05f), "X' = 1.0500      X0.0000");
    EXPECT_EQ(p::Scaling_Equation('Y', 0.5f), "Y' = 0.5000      Y0.0000");
    // The x shift is written with three decimals, the y shift with one.
    EXPECT_EQ(p::Offset_Text(1.25f, -30), "   1.250 ,    -30.0");
    add_profile(3, 10, 1, "a.dat");
    add_profile(3, 10, 1, "b.dat");
    auto &l = p::Profile_List;
    l.ProfileInfos[0].nexcl = 1;
    l.ProfileInfos[0].excl_low[0] = 10;
    l.ProfileInfos[0].excl_high[0] = 11;
    // The list holds one flag per profile. x = 10, 11, 12 becomes 20, 22, 24, and the excluded
    // region and the stored limits have to follow, or they would no longer match the points.
    p::Scale_Profiles('X', 2, {1, 0});
    EXPECT_FLOAT_EQ(l.Profiles[0].x[2], 24);
    EXPECT_FLOAT_EQ(l.Profiles[0].x_min, 20);
    EXPECT_FLOAT_EQ(l.Profiles[0].x_max, 24);
    EXPECT_FLOAT_EQ(l.ProfileInfos[0].excl_high[0], 22);
    EXPECT_FLOAT_EQ(l.Profiles[1].x[2], 12); // not chosen
    p::Scale_Profiles('Y', 3, {0, 1});
    EXPECT_FLOAT_EQ(l.Profiles[1].y[2], 6);
    EXPECT_FLOAT_EQ(l.Profiles[1].y_max, 6);
    EXPECT_FLOAT_EQ(l.Profiles[1].x[2], 12);
    // Works on the values already scaled: x goes from 20 to 21, y from 0 to 10, and the region's
    // lower end from 20 to 21.
    p::Offset_Profiles(1, 10, {1, 0});
    EXPECT_FLOAT_EQ(l.Profiles[0].x[0], 21);
    EXPECT_FLOAT_EQ(l.Profiles[0].y[0], 10);
    EXPECT_FLOAT_EQ(l.ProfileInfos[0].excl_low[0], 21);
    EXPECT_EQ(p::Chosen_Profiles_Text("head", {0, 1}), "head\rb.dat\r");
}

// Scaling takes two gestures: a click that fixes the reference, made by arm(), and then a press,
// drag and release that give the factor, made by each test. The second profile is an unchosen
// copy, there to show that it stays unchanged.
class Scaling : public Mouse {
protected:
    // The PBSO4 pattern and a copy of it, the first chosen; x scaling armed.
    void arm(int button_answer) {
        load_pbso4();
        auto &l = p::Profile_List;
        p::Copy_Profile(l.Profiles[0], l.Profiles[1]);
        l.ProfileInfos[1].file_name = "copy.dat";
        l.nperfiles = 2;
        l.ProfileInfos[0].nexcl = 1;
        l.ProfileInfos[0].excl_low[0] = 100;
        l.ProfileInfos[0].excl_high[0] = 110;
        show_single();
        auto &s = p::Plot_State;
        s.SelectedProfiles = {1, 0};
        s.MoveMode = 5;
        move(pixel(50, 2000));
        press(pixel(50, 2000)); // the reference click
        release(pixel(50, 2000));
        ASSERT_TRUE(p::Scaling_X_State.reference);
        (void)button_answer;
    }
};

TEST_F(Scaling, OkMultipliesTheChosenProfilesOnly) {
    arm(1);
    auto &l = p::Profile_List;
    const float x100 = l.Profiles[0].x[100], other = l.Profiles[1].x[100];
    answer(1);
    // Pressing at 40 and letting go at 60 gives a factor of end / start = 60 / 40 = 1.5.
    move(pixel(40, 2000));
    press(pixel(40, 2000));
    move(pixel(60, 2000));
    release(pixel(60, 2000));
    ASSERT_FALSE(asked().empty());
    const auto &box = asked().back();
    EXPECT_EQ(box.title, "Confirmation");
    // The pattern started at x = 10, so its new minimum divided by 10 is the factor really
    // applied, pixel rounding included. The checks below use it in place of the ideal 1.5.
    const float f = l.Profiles[0].x_min / 10.0f;
    EXPECT_NEAR(f, 1.5f, 0.03f);
    EXPECT_NE(box.text.find("X' = "), std::string::npos);
    EXPECT_NE(box.text.find("\rPBSO4.XRA\r"), std::string::npos);
    EXPECT_EQ(box.text.find("copy.dat"), std::string::npos);
    EXPECT_FLOAT_EQ(l.Profiles[0].x[100], x100 * f);
    EXPECT_FLOAT_EQ(l.ProfileInfos[0].excl_low[0], 100 * f);
    EXPECT_FLOAT_EQ(l.Profiles[1].x[100], other);
    EXPECT_EQ(p::Plot_State.MoveMode, 0);
    EXPECT_FALSE(p::Scaling_X_State.reference);
}

TEST_F(Scaling, CancelChangesNothingAndTheEndStopsAtZero) {
    arm(2);
    auto &l = p::Profile_List;
    const float x100 = l.Profiles[0].x[100];
    p::Plot_State.Xmin = -20; // let the cursor reach negative x
    // The new limit has to be drawn before pixel(-10, 2000) can name a place inside the plot area.
    p::Plot_Draw();
    answer(2);
    move(pixel(40, 2000));
    press(pixel(40, 2000));
    move(pixel(-10, 2000));
    EXPECT_EQ(status_text(1), "Warning, X final value can't be lower that X ref selected.");
    // A new drawing brings a new backing bitmap, so a changed handle shows that the plot was drawn
    // again though the scaling was cancelled.
    const int bitmap = p::Plot_State.BackingBitmap;
    release(pixel(-10, 2000));
    EXPECT_NE(p::Plot_State.BackingBitmap, bitmap); // drawn again all the same
    EXPECT_FLOAT_EQ(l.Profiles[0].x[100], x100);
    // The end of the drag is held at 0, so the factor offered is 0 / 40 = 0. The answer 2 cancels
    // it, and the data stay as they were.
    EXPECT_NE(asked().back().text.find("X' = 0.0000"), std::string::npos) << asked().back().text;
}

TEST_F(Scaling, ADragFromZeroIsRefused) {
    arm(1);
    auto &s = p::Plot_State;
    // The area from the middle of the page, its left edge at x = 0 exactly: a press there
    // starts at 0, where a factor end / start has no meaning.
    s.AreaXlow = 0.5f;
    s.DrawnXmin = 0;
    s.DrawnXmax = 100;
    const QPoint at(canvas().width() / 2, canvas().height() / 2);
    float gx = 0, gy = 0, x = 1, y = 0;
    // The cursor is put at the same pixel by hand and converted as the program does it, to make
    // sure that the press really starts at exactly 0; a value slightly off would be an ordinary
    // drag.
    p::Kit_Message.message.x = at.x();
    p::Kit_Message.message.y = at.y();
    p::Cursor_Graphics(gx, gy);
    p::Graphics_To_Plot(p::Drawn_Window(), gx, gy, x, y);
    ASSERT_EQ(x, 0);
    const auto &l = p::Profile_List;
    const float x100 = l.Profiles[0].x[100];
    answer(1);
    press(at);
    EXPECT_EQ(asked().back().text, "Error selecting X ref. Try again!");
    EXPECT_EQ(p::Scaling_X_State.drag_state, 0);
    // The refused press leaves no drag under way, so the move and the release must neither scale
    // anything nor open a second box.
    move(at + QPoint(40, 0));
    release(at + QPoint(40, 0));
    EXPECT_FLOAT_EQ(l.Profiles[0].x[100], x100);
    EXPECT_EQ(asked().size(), 1u); // the refusal only
}

TEST_F(Mouse, ScalingReferenceRefusedWhenMovedAndKeptAcrossModes) {
    load_pbso4();
    auto &s = p::Plot_State;
    s.SelectedProfiles = {1};
    s.MoveMode = 5;
    move(pixel(50, 2000));
    press(pixel(50, 2000));
    answer(1);
    // A purely vertical move spoils the reference click, whereas a click on the plain plot
    // tolerates one.
    release(pixel(50, 2600));
    EXPECT_EQ(asked().back().text, "Error selecting X ref. Try again!");
    EXPECT_FALSE(p::Scaling_X_State.reference);
    press(pixel(50, 2000));
    release(pixel(50, 2000));
    EXPECT_TRUE(p::Scaling_X_State.reference);
    command(40110); // another mode and back: the reference stays
    s.MoveMode = 5;
    EXPECT_TRUE(p::Scaling_X_State.reference);
    // The right button drops the reference and leaves the mode, unlike a change to another mode,
    // which keeps it.
    press(pixel(50, 2000), Qt::RightButton);
    EXPECT_FALSE(p::Scaling_X_State.reference);
    EXPECT_EQ(s.MoveMode, 0);
}

TEST_F(Mouse, OffsetThroughTheWindow) {
    load_pbso4();
    auto &s = p::Plot_State;
    auto &pat = p::Profile_List.Profiles[0];
    const float x0 = pat.x[0], y0 = pat.y[0];
    s.SelectedProfiles = {1};
    s.MoveMode = 3;
    answer(1);
    move(pixel(50, 2000));
    press(pixel(50, 2000));
    move(pixel(52, 2500));
    release(pixel(52, 2500));
    const std::string &text = asked().back().text;
    EXPECT_EQ(text.substr(0, 63),
              "The following profiles will be shift to\rthe relative position: ");
    // The shift is read from the data and then looked for in the text, so the box must have named
    // the same amount that was applied.
    const float dx = pat.x[0] - x0, dy = pat.y[0] - y0;
    EXPECT_NEAR(dx, 2, 0.3);
    EXPECT_NEAR(dy, 500, 40);
    EXPECT_NE(text.find(p::Offset_Text(dx, dy)), std::string::npos);
    EXPECT_EQ(s.MoveMode, 0);
}

// ---- Contour and 3D ---------------------------------------------------------------------------

TEST_F(Mouse, ContourProfileRange) {
    auto &s = p::Plot_State;
    for (int k = 0; k < 10; ++k)
        add_profile(20, 0, 1);
    s.SurfaceAxisText = "Pattern";
    int first = 0, last = 0;
    // The ends may come in either order and are rounded outwards to whole profiles: 3.4 goes down
    // to 3 and 7.6 up to 8.
    p::Contour_Profile_Range(7.6f, 3.4f, first, last);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 8);
    s.SurfaceAxisText = "Temperature";
    for (int k = 0; k < 10; ++k)
        p::Profile_List.Profiles[static_cast<std::size_t>(k)].sample_temperature =
            100.0f + 10.0f * static_cast<float>(k);
    // The profiles stand at 100, 110 up to 190. By temperature each end takes the last profile not
    // above it, so 152 gives the sixth, at 150. Ends outside the series are held at the first and
    // last profile.
    p::Contour_Profile_Range(125, 152, first, last);
    EXPECT_EQ(first, 3); // 120 <= 125 < 130
    EXPECT_EQ(last, 6);
    p::Contour_Profile_Range(50, 500, first, last);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 10);
}

TEST_F(Mouse, ContourBoxThroughTheWindow) {
    for (int k = 0; k < 10; ++k)
        add_profile(200, 10, 0.1f);
    p::Plot_ReMake();
    p::Set_Menus_Graph2DContour();
    auto &s = p::Plot_State;
    s.PlotMode = "graph2dcontour";
    s.xspace = "2theta";
    bool failed = false;
    std::string message;
    // The grid must exist before Plot_Contour() draws it, and the lambda below reads the x limits
    // from it.
    p::Build_Profile_Grid(s.DataXmin, s.DataXmax, 1, 10, failed, message);
    ASSERT_FALSE(failed) << message;
    p::Plot_Contour(s.DataXmin, s.DataXmax, 1, 10);
    w::WMessageEnable(w::MouseMove, 1);
    // A box from below profile 1 to beyond the last.
    const auto at = [&](float x, float y) {
        // pixel() does not serve here: the contour's y axis is the profile number, 1 to 10, so the
        // window for the conversion is put together from the grid's ends.
        float gx = 0, gy = 0;
        const auto &g = p::Profile_Grid;
        p::Plot_To_Graphics({g.GridX.front(), g.GridX.back(), 1, 10}, x, y, gx, gy);
        return QPoint(static_cast<int>(std::lround(gx / 1200 * canvas().width())),
                      static_cast<int>(std::lround((1 - gy / 800) * canvas().height())));
    };
    drag(at(15, 0.2f), at(20, 13));
    EXPECT_EQ(s.FirstContourProfile, 1);
    EXPECT_EQ(s.LastContourProfile, 10);
    EXPECT_NEAR(s.Xmin, 15, 0.2);
    EXPECT_NEAR(s.Xmax, 20, 0.2);
    EXPECT_EQ(s.DrawnLastProfile, 10);
    // The right button brings back the full x range and all profiles.
    press(at(17, 5), Qt::RightButton);
    EXPECT_NEAR(s.Xmin, 10, 1e-4);
    EXPECT_EQ(s.DrawnFirstProfile, 1);
}

TEST_F(Mouse, TurningByOneDegreeAMove) {
    float r = 179, e = 1;
    // The direction counts, not the length: each move turns by one degree. A move that does not go
    // up lowers the elevation, so a level one takes it from 1 to 0.
    p::Turn_Step(0, 0, 5, 0, r, e); // right, level: rotation up, elevation down
    EXPECT_FLOAT_EQ(r, 180);
    EXPECT_FLOAT_EQ(e, 0);
    p::Turn_Step(0, 0, 5, 5, r, e);
    EXPECT_FLOAT_EQ(r, 180); // at the limit
    EXPECT_FLOAT_EQ(e, 1);
    r = -180;
    e = 45;
    // Straight up: without movement to the right the rotation would go down, but it is already at
    // its limit of -180, and the elevation is held at 45.
    p::Turn_Step(5, 0, 5, 9, r, e);
    EXPECT_FLOAT_EQ(r, -180);
    EXPECT_FLOAT_EQ(e, 45);

    for (int k = 0; k < 4; ++k)
        add_profile(50, 10, 0.1f);
    p::Plot_ReMake();
    p::Set_Menus_Graph3D();
    auto &s = p::Plot_State;
    s.Rotation = 0;
    s.Elevation = 22;
    w::WMessageEnable(w::MouseMove, 1);
    press(QPoint(100, 100));
    move(QPoint(110, 90)); // right and up on the screen: graphics y grows
    EXPECT_FLOAT_EQ(s.Rotation, 1);
    EXPECT_FLOAT_EQ(s.Elevation, 23);
    EXPECT_EQ(status_text(3), " Rotation :     1.00");
    EXPECT_EQ(status_text(4), " Elevation :    23.00");
    release(QPoint(110, 90));
    // After the release a move no longer turns the plot.
    move(QPoint(130, 90));
    EXPECT_FLOAT_EQ(s.Rotation, 1);
}

} // namespace

// The status bar's second part shows the point count of the file worked on while the pointer is
// off the plot, and the point under the pointer while it is on it; nothing with no file.
TEST_F(Mouse, TheStatusBarShowsTheFilesPointCount) {
    const std::string name = "diffraction_patterns/PBSO4_XRA.xye";
    int points = 0;
    std::istringstream data(read_file(std::string(LATKERN_TEST_DATA) + "/" + name));
    // Counts the points independently of the program's reader: lines that are neither empty nor
    // start with '#'.
    for (std::string line; std::getline(data, line);)
        points += !line.empty() && line[0] != '#';
    ASSERT_GT(points, 1000);
    const std::string count = " Npts= " + std::to_string(points);
    lkrn_test_support::choose_data_file(answers, name, start);
    command(40014);
    ASSERT_EQ(p::Profile_List.nperfiles, 1);
    EXPECT_EQ(status_text(2), count);
    EXPECT_EQ(status_text(5), p::Plot_State.PlotMode);
    const auto &pat = p::Profile_List.Profiles[0];
    move(pixel(pat.x[100], pat.y[100]));
    // rfind with position 0 tests for a beginning: over the plot the part starts with the point
    // number, not the count of the file.
    EXPECT_EQ(status_text(2).rfind(" N=", 0), 0u) << status_text(2);
    EXPECT_NE(status_text(3).find("X="), std::string::npos);
    move(QPoint(1, 1));
    EXPECT_EQ(status_text(2), count);
    p::Close_All_Profiles();
    p::Set_Menus_Initial();
    EXPECT_EQ(status_text(2).find("Npts"), std::string::npos) << status_text(2);
}
