// The generic-graphics window entered from the main window's commands 40179 and 40155: its
// banner, its File commands answered with generic data and sequential-results files, the
// line, scatter, histogram, polar and pie plots in the window's pixels, export, print, and
// the way back to the main window.
#include <QAbstractButton>
#include <QAction>
#include <QTableWidget>

#include <cmath>
#include <functional>

#include "plotter/generic/generic_graphics.h"
#include "plotter/generic/generic_plots.h"
#include "plotter/window/generic_window.h"
#include "plotter_test.h"
#include "sequential_runs.h"
#include "tests/support/printed_pages.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace fs = std::filesystem;
using lkrn_test_support::Plotter_Test;

constexpr int Open = 40200, Close = 40203, Reload = 40198, Print = 40201, Export_PS = 40195,
              Export_EMF = 40196, Exit = 40205;
// The alpha byte is FF because QImage::pixel returns it with the colour, and the tests compare
// whole values.
constexpr QRgb Red = 0xFFFF0000, Blue = 0xFF0000FF, Black = 0xFF000000;

// The message is queued, not handled on the spot, so a step that posts a command must leave its
// checks to the next step.
void post(int command) {
    w::Win_Message m;
    m.win = p::Generic_Graphics_State.window;
    m.value1 = command;
    w::detail::post(w::MenuSelect, m);
}

// Looked up afresh on each call: the window differs from one entry of the mode to the next, and
// its image changes size when the window does.
const QImage &canvas() {
    return w::detail::pane(p::Generic_Graphics_State.window)->canvas();
}

// The pixel of window fractions (fx, fy), y upwards.
QPoint pixel(float fx, float fy) {
    // Scaling by size minus 1 puts fraction 1 on the last pixel. Image rows count downwards, hence
    // 1 - fy: in an image 401 high, fy 1 gives row 0 and fy 0.25 gives row 300.
    const QImage &im = canvas();
    return {static_cast<int>(std::lround(fx * (im.width() - 1))),
            static_cast<int>(std::lround((1 - fy) * (im.height() - 1)))};
}

// The pixel of a data point of the line and histogram plots, whose area is 0.15 to 0.85.
QPoint data_pixel(float x, float y) {
    // Uses the range of the latest draw, so a plot must be on show and its range must not be
    // empty. With x running from 0 to 10, a value of 2.5 lies at 0.15 + 0.7 * 0.25 = 0.325 of the
    // width.
    const auto &d = p::Generic_Plot_Drawn;
    return pixel(0.15f + 0.7f * (x - d.xmin) / (d.xmax - d.xmin),
                 0.15f + 0.7f * (y - d.ymin) / (d.ymax - d.ymin));
}

// Radius 2 searches a square of 5 by 5 pixels, which allows for rounding and line width. The
// colour must match exactly, so blended edge pixels don't count. Points outside the image are
// skipped.
bool colour_near(QPoint at, QRgb colour, int radius = 2) {
    const QImage &im = canvas();
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint q = at + QPoint(dx, dy);
            if (im.rect().contains(q) && im.pixel(q) == colour)
                return true;
        }
    return false;
}

// Both edges of the rectangle are included, and clipping first keeps pixel() inside the image.
// Callers pass the upper left corner first, which is the one with the larger y fraction.
int count_colour(QRect r, QRgb colour) {
    const QImage &im = canvas();
    int n = 0;
    r = r.intersected(im.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += im.pixel(x, y) == colour ? 1 : 0;
    return n;
}

std::string window_block(const std::string &name, const std::vector<std::string> &lines) {
    std::string s = "{/ " + name + "\n";
    for (const auto &l : lines)
        s += l + "\n";
    return s + "/}\n";
}

// Lives outside the fixture and so outlasts a test, which is why its user sets it to false before
// running.
bool preferences_shown = false;
constexpr int Preferences_Box = 115;

// Entering the mode runs its own loop until the mode is left, so a test supplies steps that work
// the window from inside that loop. Answers to file dialogs and boxes wait in a queue, and must be
// there before the command that needs them is handled.
class Generic_Window : public Plotter_Test {
protected:
    void SetUp() override {
        Plotter_Test::SetUp();
        start_plotter();
        p::Generic_Graphics_State = {};
        p::Sequential_Tables = {};
    }

    void answer_file(const std::string &path) {
        kit::Kit_Answer a;
        a.path = path;
        answers.push_back(a);
    }
    // The name is taken whole, extension included, because the window judges a file by it.
    std::string gdf(const std::string &name, const std::string &text) {
        const std::string f = scratch(name);
        write_file(f, text);
        return f;
    }

    // Enters the mode by the main window's command and runs the steps one after the other
    // while its loop waits; the last step must leave the mode.
    void run_mode(int command_id, std::vector<std::function<void()>> steps) {
        // Comes first because command() returns when the mode has been left.
        schedule(std::move(steps), 0);
        command(command_id);
    }
    // Arranges one step at a time, so a command posted by step k can be handled, and the window
    // redrawn, before step k + 1 looks at it.
    void schedule(std::vector<std::function<void()>> steps, std::size_t k) {
        if (k >= steps.size())
            return;
        // steps is copied into the lambda, since the vector passed in is gone when the lambda
        // runs.
        later(
            [this, steps, k] {
                steps[k]();
                schedule(steps, k + 1);
            },
            40);
    }
};

// The lines cross at x 5. Probes are made at 2.5 and 7.5, where one line is at 2.5 and the other
// at 7.5, so the colours can't be confused.
const std::string Two_Lines = "TITLE Two lines\nN_PLOTS 2\nLEGEND_X T (K)\n" +
                              window_block("rising", {"N_POINTS 3", "0 0", "5 5", "10 10"}) +
                              window_block("falling", {"N_POINTS 3", "0 10", "5 5", "10 0"});

TEST_F(Generic_Window, OpensWithItsBannerReadsClosesAndGoesBackToTheMainWindow) {
    add_profile(20, 10.0f, 0.1f);
    // A value that building the main window's plot from the added profile would not give; if it is
    // gone at the end, the plot was built anew.
    p::Plot_State.Ymax = 12345;
    // The extension in capitals must be accepted, while the same text under a name with no
    // extension is refused.
    const std::string lines = gdf("lines.GDF", Two_Lines);
    const std::string plain = gdf("plain", Two_Lines);
    int handle = 0;
    std::string title;
    int banner_blue = 0, plotted_blue = 0, closed_blue = 0;
    QSize before, after;
    bool resized_red = false;
    std::vector<std::string> tooltips;
    preferences_shown = false;
    run_mode(40179,
             {[&] {
                  // Kept in a local so that the window can still be asked for after the mode has
                  // ended.
                  handle = p::Generic_Graphics_State.window;
                  title = w::detail::pane(handle)->window()->windowTitle().toStdString();
                  // The rectangle covers the middle of the window, where the banner stands. The
                  // same area is counted three times: with the banner, with a plot, and after
                  // Close.
                  banner_blue = count_colour(QRect(pixel(0.2f, 0.65f), pixel(0.8f, 0.55f)), Blue);
                  // The dialog opens when the posted command is handled, so the path has to be
                  // waiting by then.
                  answer_file(lines);
                  post(Open);
              },
              [&] {
                  EXPECT_EQ(p::Generic_Graphics_State.curve_count, 2);
                  // At x 2.5 the rising curve, in slot 1, is at 2.5, and the falling one, in slot
                  // 2, is at 10 - 2.5 = 7.5.
                  EXPECT_TRUE(colour_near(data_pixel(2.5f, 2.5f), Red));
                  EXPECT_TRUE(colour_near(data_pixel(2.5f, 7.5f), Blue));
                  plotted_blue = count_colour(QRect(pixel(0.2f, 0.65f), pixel(0.8f, 0.55f)), Blue);
                  // Two answers in the order they are used: the path for the dialog, then the
                  // button of the box that refuses the file.
                  answer_file(plain);
                  answer(1);
                  post(Open);
              },
              [&] {
                  EXPECT_EQ(asked().back().text,
                            "Incompatible format for Graphics representation!");
                  before = canvas().size();
                  w::detail::pane(handle)->window()->resize(700, 450);
              },
              [&] {
                  // data_pixel now works from the new image size, so finding red shows that the
                  // plot was redrawn to the new scale.
                  after = canvas().size();
                  resized_red = colour_near(data_pixel(2.5f, 2.5f), Red);
                  post(Close);
              },
              [&] {
                  // Blue back in this area means that Close brought the banner up again.
                  closed_blue = count_colour(QRect(pixel(0.2f, 0.65f), pixel(0.8f, 0.55f)), Blue);
                  EXPECT_EQ(p::Generic_Graphics_State.curve_count, 0);
                  // The curves stay until the next read.
                  EXPECT_EQ(p::Generic_Graphics_State.X.size(), 6u);
                  EXPECT_TRUE(p::Generic_Graphics_State.file_lines.empty());
                  // Reload with no file is Open: its dialog, here cancelled.
                  kit::Kit_Answer none;
                  // A cancelled dialog, so this step loads nothing and the test can look at how
                  // the dialog was asked for.
                  none.cancelled = true;
                  answers.push_back(none);
                  post(Reload);
              },
              [&] {
                  EXPECT_EQ(asked().back().kind, kit::Ask_Kind::Open_File);
                  EXPECT_EQ(asked().back().title, "Generic Data Files");
                  EXPECT_EQ(asked().back().filter, "Generic Data Files|*.gdf;*.seq|");
                  post(40206);
              },
              [&] {
                  // The preferences dialog stands open over the windows; its Exit goes back.
                  QWidget *exit = w::detail::field_widget(Preferences_Box, 2);
                  // Checked for null first, so if the dialog failed to open the steps carry on to
                  // the one that leaves the mode, and the test fails on the flag instead of
                  // hanging.
                  preferences_shown = exit != nullptr;
                  if (exit)
                      static_cast<QAbstractButton *>(exit)->click();
              },
              [&] {
                  // Separators are actions too and are left out, so the list holds the buttons in
                  // toolbar order.
                  for (QAction *a : w::detail::child_toolbar(handle)->actions())
                      if (!a->isSeparator())
                          tooltips.push_back(a->toolTip().toStdString());
                  // Exit from the window's own menu.
                  for (QAction *a : w::detail::pane(handle)->window()->findChildren<QAction *>())
                      if (a->text() == "Exit")
                          a->trigger();
              }});
    EXPECT_TRUE(preferences_shown);
    EXPECT_EQ(tooltips, (std::vector<std::string>{"Open a generic graphics file",
                                                  "Close a generic graphics file",
                                                  "Reload Information for plots", "Print the plot",
                                                  "Exit from generic graphics mode"}));
    EXPECT_EQ(title, "Generic Graphics on Curvista");
    EXPECT_GT(banner_blue, 50);
    // The falling line also crosses this area in blue, so the count drops without having to reach
    // 0.
    EXPECT_LT(plotted_blue, banner_blue);
    EXPECT_GT(closed_blue, 50);
    EXPECT_NE(before, after);
    EXPECT_TRUE(resized_red);
    EXPECT_FALSE(w::WindowExists(handle));
    // The main window was rebuilt.
    EXPECT_NE(p::Plot_State.Ymax, 12345);
}

// Command 40155 asks for the file on entry, with no Open posted, so the path is queued before the
// mode is run. The steps then find the selection dialog already open.
TEST_F(Generic_Window, SequentialResultsOpenAtOnceAndReloadOpensTheirDialogAgain) {
    const std::string seq = lkrn_test_support::sequential_run(2, false).string();
    // Fetched again for each use, because Reload opens the dialog anew and an earlier pointer
    // would no longer be valid.
    const auto grid = [] {
        return qobject_cast<QTableWidget *>(w::detail::field_widget(175, 1634));
    };
    bool kept = false;
    int first_count = 0;
    answer_file(seq);
    run_mode(40155, {[&] {
                         // Row 1 counted from 0 is the second quantity, the chi-square, and row 3,
                         // ticked after Reload, is Unit_Cell_Volume.
                         grid()->item(1, 0)->setCheckState(Qt::Checked);
                         static_cast<QAbstractButton *>(w::detail::field_widget(175, 1))->click();
                     },
                     [&] {
                         first_count = p::Generic_Graphics_State.curve_count;
                         // The abscissa is the temperature, which is 0 for these files, so the
                         // first point is sought at x 0.
                         EXPECT_TRUE(
                             colour_near(data_pixel(0, p::Generic_Graphics_State.y(1, 1)), Red, 3));
                         post(Reload);
                     },
                     [&] {
                         // Read before anything is ticked in the reopened dialog, so a check found
                         // here must come from the first visit.
                         kept = grid()->item(1, 0)->checkState() == Qt::Checked;
                         grid()->item(3, 0)->setCheckState(Qt::Checked);
                         static_cast<QAbstractButton *>(w::detail::field_widget(175, 1))->click();
                     },
                     [&] { post(Exit); }});
    EXPECT_EQ(first_count, 1);
    EXPECT_TRUE(kept);
    EXPECT_EQ(p::Generic_Graphics_State.curve_count, 2);
    EXPECT_EQ(p::Generic_Graphics_State.curve_name[1], "Unit_Cell_Volume");
}

// check runs inside the mode's loop while the plot is on show, because the canvas and the drawn
// range belong to the open window.
struct Plot_Case {
    const char *what;
    std::string text;
    std::function<void()> check;
};

TEST_F(Generic_Window, DrawsEachPlotKindInTheWindow) {
    // Degrees run anticlockwise from the right, and the radius is a fraction of the shorter side,
    // so the figure stays round in a wide window.
    const auto circle = [](float fx, float fy, float radius, double degrees) {
        const QImage &im = canvas();
        const QPoint c = pixel(fx, fy);
        const double r = radius * std::min(im.width(), im.height());
        const double t = degrees * M_PI / 180;
        // The minus turns the upward sine into Qt's downward y.
        return c + QPoint(static_cast<int>(std::lround(r * std::cos(t))),
                          -static_cast<int>(std::lround(r * std::sin(t))));
    };
    const std::vector<Plot_Case> cases = {
        {"an error bar spans half its E each way while the range grows by all of it",
         "N_PLOTS 1\n" +
             window_block("bars", {"N_POINTS 3", "0 0 0", "5 5 2", "10 10 0", "errbar"}),
         [] {
             // The whole range moves by the largest E: 0 - 2 = -2 and 10 + 2 = 12, even though the
             // point with that error lies in the middle. Its bar reaches half as far, from 4 to 6,
             // so 5.9 is red and 6.3 is not.
             const auto &d = p::Generic_Plot_Drawn;
             EXPECT_FLOAT_EQ(d.ymin, -2);
             EXPECT_FLOAT_EQ(d.ymax, 12);
             EXPECT_TRUE(colour_near(data_pixel(5, 5.9f), Red, 1));
             EXPECT_FALSE(colour_near(data_pixel(5, 6.3f), Red, 1));
         }},
        {"scatter with error bars: markers and bars, no line",
         "N_PLOTS 1\n" + window_block("points", {"N_POINTS 3", "0 0 2", "5 5 2", "10 10 2",
                                                 "scatter", "errbar"}),
         [] {
             // The marker and bar are found at the middle point, while halfway to its neighbour,
             // where a joining line would pass, there is no red.
             EXPECT_TRUE(colour_near(data_pixel(5, 5), Red));
             EXPECT_TRUE(colour_near(data_pixel(5, 5.9f), Red, 1));
             EXPECT_FALSE(colour_near(data_pixel(2.5f, 2.5f), Red, 3));
         }},
        {"a histogram of unequal curves: zero bars, 0 in its range",
         "N_PLOTS 2\nPLOT_TYPE histogram\n" +
             window_block("long", {"N_POINTS 3", "1 1", "2 2", "3 3"}) +
             window_block("short", {"N_POINTS 1", "1 4"}),
         [] {
             // The lowest value given is 1, so the 0 in ymin comes from the base of the bars.
             const auto &d = p::Generic_Plot_Drawn;
             EXPECT_FLOAT_EQ(d.xmin, 0);
             EXPECT_FLOAT_EQ(d.ymin, 0);
             EXPECT_FLOAT_EQ(d.ymax, 4);
             // Bars of a row: 0.1 to 0.5 and 0.5 to 0.9 of its group, groups one unit wide.
             EXPECT_TRUE(colour_near(data_pixel(0.7f, 2), Blue));
             // The second group runs from 1 to 2, so its red bar covers 1.1 to 1.5 and reaches
             // height 2. The probes at 1.7 and 2.7 fall where the short curve's second and third
             // bars would stand, and it has no such points.
             EXPECT_TRUE(colour_near(data_pixel(1.3f, 1), Red));
             EXPECT_FALSE(colour_near(data_pixel(1.7f, 0.5f), Blue));
             EXPECT_FALSE(colour_near(data_pixel(2.7f, 0.5f), Blue));
         }},
        {"a polar plot of no positive radius takes radius 1",
         "N_PLOTS 1\nPLOT_TYPE polar\n" + window_block("r", {"N_POINTS 2", "0 0", "-1 90"}),
         [&] {
             // The radii are 0 and -1, so the data offer no usable limit and 1 stands in.
             EXPECT_FLOAT_EQ(p::Generic_Plot_Drawn.xmax, 1);
             // The point at the centre, in slot 1's marker colour.
             EXPECT_TRUE(colour_near(pixel(0.45f, 0.45f), Red, 8));
         }},
        {"a pie of two curves shows the first, its legend the labels",
         "N_PLOTS 2\nPLOT_TYPE piechart\n" +
             window_block("first", {"N_POINTS 2", "1 1 Pb", "2 1 S", "legend"}) +
             window_block("second", {"N_POINTS 2", "1 3 O", "2 1 N"}),
         [&] {
             // From the top clockwise: the first half red, the second blue.
             EXPECT_TRUE(colour_near(circle(0.5f, 0.5f, 0.15f, 0), Red));
             // The two values are equal, so each takes half the pie. Angle 0 here is a quarter
             // turn clockwise from the top, in the first half; 200 is 250 degrees clockwise, in
             // the second.
             EXPECT_TRUE(colour_near(circle(0.5f, 0.5f, 0.15f, 200), Blue));
             EXPECT_EQ(p::Generic_Plot_Drawn.legend, (std::vector<std::string>{"Pb", "S"}));
         }},
    };
    // Each case enters the mode, opens its file, checks and leaves. The state is cleared
    // beforehand so that an errbar or legend of one case isn't drawn in the next.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        p::Generic_Graphics_State = {};
        const std::string f = gdf("plot.gdf", c.text);
        // The steps may hold references to f and c, as run_mode returns after the last of them has
        // run.
        run_mode(40179, {[&] {
                             answer_file(f);
                             post(Open);
                         },
                         [&] {
                             c.check();
                             post(Exit);
                         }});
    }
    // Two curves: slot 1 red, slot 2 blue.
    const std::string f = gdf("two.gdf", Two_Lines);
    // The state isn't cleared here. The last case drew a pie and this file names no PLOT_TYPE, so
    // finding lines also shows that the kind has gone back to the default.
    run_mode(40179, {[&] {
                         answer_file(f);
                         post(Open);
                     },
                     [&] {
                         EXPECT_TRUE(colour_near(data_pixel(2.5f, 2.5f), Red));
                         // The smaller radius keeps this to the rising line itself; the blue one
                         // is far above at this x.
                         EXPECT_FALSE(colour_near(data_pixel(2.5f, 2.5f), Blue, 1));
                         EXPECT_TRUE(colour_near(data_pixel(7.5f, 2.5f), Blue));
                         post(Exit);
                     }});
}

TEST_F(Generic_Window, ExportsUnderTheFormatsExtensionAndPrints) {
    const fs::path out = scratch("out");
    // The folder must exist before the exports and the print write into it.
    fs::create_directories(out);
    const std::string f = gdf("two.gdf", Two_Lines);
    const std::string pdf = (out / "printed.pdf").string();
    run_mode(40179, {[&] {
                         answer_file(f);
                         post(Open);
                     },
                     [&] {
                         // Three kinds of name are tried: one without an extension, one with a
                         // foreign extension and one for the other format. They end as plot.ps,
                         // figure.ps and picture.svg.
                         answer_file((out / "plot").string());
                         post(Export_PS);
                     },
                     [&] {
                         answer_file((out / "figure.eps").string());
                         post(Export_PS);
                     },
                     [&] {
                         answer_file((out / "picture").string());
                         post(Export_EMF);
                     },
                     [&] {
                         // The answer sends the print dialog's output to a PDF file, so the page
                         // can be read back as text.
                         answers.push_back(lkrn_test_support::print_to(pdf));
                         post(Print);
                     },
                     [&] { post(Exit); }});
    // Takes the first save dialog, the one for plot. The assertion after it must pass before save
    // is dereferenced.
    const auto save = std::find_if(asked().begin(), asked().end(), [](const auto &r) {
        return r.kind == kit::Ask_Kind::Save_File;
    });
    ASSERT_NE(save, asked().end());
    EXPECT_EQ(save->filter, "Graphic Plot File|*.ps; *.svg|");
    EXPECT_EQ(save->title, "Export Graphics Files");
    // The title is searched for as plain text, so both formats must keep it as characters and not
    // as outlines.
    for (const char *name : {"plot.ps", "figure.ps", "picture.svg"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(read_file(out / name).find("Two lines"), std::string::npos);
    }
    // The given extension is replaced, so no file is left under the name that was typed.
    EXPECT_FALSE(fs::exists(out / "figure.eps"));
    // The printed page holds the plot's title.
    EXPECT_NE(lkrn_test_support::printed_text(pdf).find("Two lines"), std::string::npos);
}

} // namespace
