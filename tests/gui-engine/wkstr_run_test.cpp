// wkstr on the shipped PbSO4 example, driven as a person would: the run of the command line
// beside kstr's, the live plot as drawn, its zoom, the window's commands and the file that
// the plotters read.
#include <QImage>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>

#include <algorithm>
#include <cmath>

#include "engine/model/background_at_point.h"
#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/process.h"
#include "tests/gui-engine/wkstr_test_support.h"

namespace {

namespace fs = std::filesystem;
namespace g = lkrn_run_globals;
namespace t = lkrn_engine_tables;
namespace w = lkrn_winteracter;
namespace live = lkrn_live_plot;
using lkrn_test_support::colour_in;
using lkrn_test_support::lines_of;
using lkrn_test_support::menu;
using lkrn_test_support::pane_lines;
using lkrn_test_support::pixel_of;
using lkrn_test_support::read_text;

const QColor Red(255, 0, 0), Blue(0, 0, 255), Green(0, 128, 0), Black(0, 0, 0),
    White(255, 255, 255);

// Lines that tell the date, the time or the run's duration.
bool clock_line(const std::string &l) {
    return l.find("Date") != std::string::npos || l.find("Time") != std::string::npos ||
           l.find("minutes") != std::string::npos || l.find("Run finished") != std::string::npos;
}

std::vector<std::string> without_clock_lines(const std::vector<std::string> &lines) {
    std::vector<std::string> out;
    for (const std::string &l : lines)
        if (!clock_line(l))
            out.push_back(l);
    return out;
}

// The engine's lines of a run, from its start line to its end line.
std::vector<std::string> run_lines(const std::vector<std::string> &lines, bool console) {
    std::vector<std::string> out;
    bool in = false;
    for (std::string l : lines) {
        if (console) {
            l = std::string(lkrn_text::trim_right(l));
        }
        if (l.starts_with(" =>START") || l.starts_with(" => START"))
            in = true;
        if (in && !clock_line(l))
            out.push_back(l);
        if (l.starts_with(" =>END") || l.starts_with(" => END"))
            break;
    }
    return out;
}

// A pane line against kstr's: the same, or with the blank of the prefix " => " gone, or with
// its last value written in another form (G14.6 here).
bool same_line(const std::string &pane, const std::string &console) {
    if (pane == console)
        return true;
    if (console.starts_with(" => ") && pane == " =>" + console.substr(4))
        return true;
    auto split = [](const std::string &l, std::string &head, float &value) {
        const std::size_t b = l.find_last_of(' ');
        if (b == std::string::npos)
            return false;
        head = std::string(lkrn_text::trim_right(l.substr(0, b)));
        return lkrn_runtime::read_list(l.substr(b), {value}) == 0;
    };
    std::string h1, h2;
    float v1 = 0, v2 = 0;
    if (!split(pane, h1, v1) || !split(console, h2, v2))
        return false;
    return (h1 == h2 || (h2.starts_with(" => ") && h1 == " =>" + h2.substr(4))) &&
           std::abs(v1 - v2) <= 1e-4f * std::max(1.0f, std::abs(v2));
}

// A black or smoothed grey pixel (a flat curve is drawn in grey between two rows) in column
// x +- 1 between rows y0 and y1.
bool grey_in(const QImage &img, int x, int y0, int y1) {
    for (int y = std::max(0, y0); y <= std::min(img.height() - 1, y1); ++y)
        for (int dx = -1; dx <= 1; ++dx) {
            const QColor c = img.pixelColor(std::clamp(x + dx, 0, img.width() - 1), y);
            if (std::max({c.red(), c.green(), c.blue()}) < 160 &&
                std::max({c.red(), c.green(), c.blue()}) -
                        std::min({c.red(), c.green(), c.blue()}) <
                    30)
                return true;
        }
    return false;
}

QImage plot_image() {
    return w::detail::pane(lkrn_gui_roles::Plot_Pane)->canvas().copy();
}

void mouse(int kind, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    auto *pane = w::detail::pane(lkrn_gui_roles::Plot_Pane);
    if (kind == 0)
        QTest::mousePress(pane, button, {}, at);
    else if (kind == 2)
        QTest::mouseRelease(pane, button, {}, at);
    else {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), pane->mapToGlobal(QPointF(at)),
                         Qt::NoButton, button, Qt::NoModifier);
        QApplication::sendEvent(pane, &move);
    }
}

// The plot as the run left it: the strongest peak's observed points in red, the difference
// in blue below ymin, phase 1's ticks in green, the excluded band white over its height.
void check_plot(const QImage &img) {
    auto &pa = lkrn_work_arrays::Point_Arrays;
    const int n = lkrn_run_dimensions::Run_Dimensions.NPTS[0];
    int top = 0;
    for (int i = 0; i < n; ++i)
        if (pa.Y(static_cast<std::size_t>(i), 0) > pa.Y(static_cast<std::size_t>(top), 0))
            top = i;
    const live::Plot_State_Type s = live::Plot_State;
    EXPECT_LT(s.xmax, 155.9f);
    const QPoint peak = pixel_of(pa.TXV(static_cast<std::size_t>(top), 0), pa.Y(top, 0));
    EXPECT_TRUE(colour_in(img, peak.x(), peak.y() - 4, peak.y() + 4, Red));
    const QPoint diff_lo = pixel_of(40, s.ymin - 3 * s.m), diff_hi = pixel_of(40, s.ymin - s.m);
    bool blue = false;
    for (int x = diff_lo.x() - 20; x < diff_lo.x() + 20; ++x)
        blue = blue || colour_in(img, x, diff_hi.y(), diff_lo.y(), Blue);
    EXPECT_TRUE(blue);
    const float h = s.m / 4;
    const QPoint tick_top = pixel_of(100, s.ymin - h), tick_bottom = pixel_of(100, s.ymin - 3 * h);
    bool green = false;
    for (int x = pixel_of(20, 0).x(); x < tick_top.x(); ++x)
        green = green || colour_in(img, x, tick_top.y(), tick_bottom.y(), Green);
    EXPECT_TRUE(green);
    const QPoint band_top = pixel_of(62.5f, s.ymax + s.m),
                 band_bottom = pixel_of(62.5f, s.ymin - 3 * s.m);
    for (int y = band_top.y() + 2; y < band_bottom.y() - 2; ++y)
        ASSERT_EQ(img.pixelColor(band_top.x(), y), White) << y;
}

// The example with a second excluded region inside the plotted window.
class Wkstr_Run : public lkrn_test_support::Wkstr_Test {
protected:
    void prepare(const fs::path &folder) {
        fs::create_directories(folder);
        for (const auto &e :
             fs::directory_iterator(fs::path(lkrn_test_paths::examples_dir()) / "pbso4n"))
            fs::copy_file(e.path(), folder / e.path().filename());
        const fs::path pcr = folder / "pbso4n.pcr";
        edit(pcr, "   1   7  -5   1   0", "   1   7  -5   2   0");
        edit(pcr, "      155.88      180.00\n",
             "       60.00       65.00\n      155.88      180.00\n");
    }
};

TEST_F(Wkstr_Run, SameRunAsTheConsoleThenThePlotAndTheCommands) {
    prepare(dir);
    prepare(dir / "console");
    const std::vector<std::string> kstr{KSTR_PATH, "pbso4n"};
    const std::string screen = (dir / "screen.txt").string();
    ASSERT_TRUE(lkrn_runtime::run_process(kstr, screen, true, (dir / "console").string()).ok());
    // A suffix left by an earlier multi-pattern run is cleared by the run itself.
    lkrn_run_files::Pattern_Suffix_Mode = true;

    std::vector<std::string> first_pane;
    QImage first_plot;
    live::Plot_State_Type before;
    int bitmap = 0;
    QPoint p0, p1;
    std::vector<std::function<void()>> steps{
        [&] {
            first_pane = pane_lines();
            // The message pane shows its lines whole; the plot beside it keeps its width.
            const QPlainTextEdit *messages = w::detail::editor(lkrn_gui_roles::Text_Pane);
            ASSERT_NE(messages, nullptr);
            EXPECT_EQ(messages->horizontalScrollBar()->maximum(), 0);
            EXPECT_GE(w::WInfoWindowWidth(lkrn_gui_roles::Plot_Pane), 470); // less the handle

            first_plot = plot_image();
            before = live::Plot_State;
            check_plot(first_plot);
            fs::create_directories(dir / "first");
            for (const char *f : {"pbso4n.out", "pbso4n.sum", "pbso4n.prf", "pbso4n.pcr"})
                fs::copy_file(dir / f, dir / "first" / f);
            EXPECT_TRUE(asked().empty()) << lkrn_gui_kit::describe(asked()[0]);
            menu("Edit PCR");
        },
        [&] {
            ASSERT_EQ(asked().size(), 1u);
            EXPECT_EQ(asked()[0].kind, lkrn_gui_kit::Ask_Kind::Process);
            EXPECT_EQ(asked()[0].arguments, (std::vector<std::string>{"vosil", "pbso4n.pcr"}));
            EXPECT_FALSE(asked()[0].wait);
            // A drag from 30 to 50 degrees, from 0 counts to the top of the window.
            before = live::Plot_State;
            p0 = pixel_of(30, 0);
            p1 = pixel_of(50, before.ymax);
            mouse(0, p0);
        },
        [&] { mouse(1, (p0 + p1) / 2); },
        [&] { mouse(1, p1); },
        [&] { mouse(2, p1); },
        [&] {
            // The corners in graphics units, then in the plot units of the view dragged on.
            const auto *pane = w::detail::pane(lkrn_gui_roles::Plot_Pane);
            auto plot_x = [&](QPoint p) {
                const float gx = static_cast<float>(p.x()) / static_cast<float>(pane->width());
                return before.xmin + (gx - 0.15f) / 0.7f * (before.xmax - before.xmin);
            };
            auto plot_y = [&](QPoint p) {
                const float gy = 1 - static_cast<float>(p.y()) / static_cast<float>(pane->height());
                const float lo = before.ymin - 3 * before.m, hi = before.ymax + before.m;
                return lo + (gy - 0.15f) / 0.7f * (hi - lo);
            };
            const live::Plot_State_Type &s = live::Plot_State;
            const float dx = (before.xmax - before.xmin) * 0.005f;
            const float dy = (before.ymax - before.ymin) * 0.01f;
            EXPECT_NEAR(s.xmin, plot_x(p0), dx);
            EXPECT_NEAR(s.xmax, plot_x(p1), dx);
            EXPECT_NEAR(s.ymin, plot_y(p0), dy);
            EXPECT_NEAR(s.ymax, plot_y(p1), dy);
            EXPECT_NEAR(s.m, 0.08f * (s.ymax - s.ymin), 1e-3f * s.ymax);
            // A click without a move changes nothing.
            before = live::Plot_State;
            mouse(0, p0);
        },
        [&] { mouse(2, p0); },
        [&] {
            EXPECT_EQ(live::Plot_State.xmin, before.xmin);
            EXPECT_EQ(live::Plot_State.xmax, before.xmax);
            mouse(0, p1, Qt::RightButton);
        },
        [&] {
            EXPECT_NEAR(live::Plot_State.xmin, 10.0f, 0.06f);
            // The repaint shows the drawing kept, without drawing again.
            bitmap = live::Plot_State.bitmap;
            auto *pane = w::detail::pane(lkrn_gui_roles::Plot_Pane);
            pane->repaint();
            flush();
            const QImage shown = pane->grab().toImage();
            const QImage *kept = w::detail::bitmap_image(bitmap);
            ASSERT_NE(kept, nullptr);
            for (int x = 0; x < kept->width(); x += 37)
                for (int y = 0; y < kept->height(); y += 41)
                    ASSERT_EQ(shown.pixelColor(x, y), kept->pixelColor(x, y)) << x << " " << y;
            QMainWindow *m = w::detail::main_window();
            m->resize(m->width() + 120, m->height() + 40);
        },
        [&] {
            // The splitter dragged far to the right: the plot's texts stay readable.
            auto *split = w::detail::main_window()->findChild<QSplitter *>();
            ASSERT_NE(split, nullptr);
            split->setSizes({split->width() - 200, 200});
            flush();
        },
        [&] {
            const QImage img = plot_image();
            ASSERT_LE(img.width(), 210);
            // The title's letters over the plot (dark, smoothed): at least 8 pixels from top
            // to bottom.
            QRect title;
            for (int y = 0; y < static_cast<int>(0.14 * img.height()); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (img.pixelColor(x, y).lightness() < 100)
                        title |= QRect(x, y, 1, 1);
            ASSERT_FALSE(title.isNull());
            EXPECT_GE(title.height(), 8);
            QMainWindow *m = w::detail::main_window();
            m->resize(m->width() + 60, m->height() + 20);
        },
        [&] {
            // A resize draws again, with the mark.
            EXPECT_NE(live::Plot_State.bitmap, bitmap);
            const QImage img = plot_image();
            // After the run YC holds the whole calculated pattern (the final output put
            // the background in): the redraw shows it alone, not with the background again.
            const auto &pa = lkrn_work_arrays::Point_Arrays;
            const float x = pa.TXV(100, 0), yc = pa.YC(100, 0), bk = pa.BK(100, 0);
            ASSERT_GT(bk, 100.0f);
            const QPoint alone = pixel_of(x, yc), twice = pixel_of(x, yc + bk);
            EXPECT_TRUE(colour_in(img, alone.x(), alone.y() - 3, alone.y() + 3, Black));
            EXPECT_FALSE(colour_in(img, twice.x(), twice.y() - 3, twice.y() + 3, Black));
            answer_file((dir / "pbso4n.pcr").string());
            menu("Load");
        },
        [&] { menu("Run"); },
        [&] { menu("Exit"); }};
    EXPECT_EQ(run_wkstr({"pbso4n.pcr"}, steps), 0);

    // The files of the first run are kstr's, but for the clocks.
    for (const char *f : {"pbso4n.out", "pbso4n.sum", "pbso4n.prf", "pbso4n.pcr"}) {
        SCOPED_TRACE(f);
        EXPECT_EQ(without_clock_lines(lines_of(read_text(dir / "first" / f))),
                  without_clock_lines(lines_of(read_text(dir / "console" / f))));
    }
    EXPECT_FALSE(fs::exists(dir / "pbso4n_1.prf"));
    // Every engine line of the pane is kstr's screen line with " => " as " =>".
    const std::vector<std::string> pane_run = run_lines(first_pane, false);
    const std::vector<std::string> console_run = run_lines(lines_of(read_text(screen)), true);
    EXPECT_GT(pane_run.size(), 100u);
    ASSERT_EQ(pane_run.size(), console_run.size());
    for (std::size_t i = 0; i < pane_run.size(); ++i)
        EXPECT_TRUE(same_line(pane_run[i], console_run[i]))
            << "pane: " << pane_run[i] << "\nkstr: " << console_run[i];
    EXPECT_EQ(first_pane[0], "");
    EXPECT_EQ(first_pane[7], " =>              (Multi_Pattern:  Linux-version)");

    // Load and Run each ran again; Exit left the folder and the code for the plotters.
    EXPECT_EQ(std::count_if(asked().begin(), asked().end(),
                            [](const auto &r) { return r.title == "Select input PCR file"; }),
              1);
    EXPECT_EQ(read_text(home / ".kestrand_dir"), fs::canonical(dir).string() + "/\npbso4n\n");
}

// The shipped joint refinement of a neutron and an X-ray pattern: each pattern is plotted in
// a band of the pane of its own (the first on top), with its own observed points, and the
// zoom acts on the band it is dragged in.
TEST_F(Wkstr_Run, TwoPatternRunPlotsEachPattern) {
    copy_example("pbso4nx");
    const auto &pa = lkrn_work_arrays::Point_Arrays;
    // The strongest observed point of pattern q + 1, as a pixel of its band.
    auto peak_of = [&](std::size_t q) {
        const int n = lkrn_run_dimensions::Run_Dimensions.NPTS[q];
        std::size_t top = 0;
        for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
            if (pa.Y(i, q) > pa.Y(top, q))
                top = i;
        return pixel_of(pa.TXV(top, q), pa.Y(top, q));
    };
    live::Plot_State_Type upper;
    QPoint p0, p1;
    std::vector<std::function<void()>> steps{
        [&] {
            const QImage img = plot_image();
            for (std::size_t q : {0u, 1u}) {
                SCOPED_TRACE(q);
                EXPECT_EQ(live::Select_Band(q == 0 ? 0.75f : 0.25f), static_cast<int>(q) + 1);
                const QPoint peak = peak_of(q);
                EXPECT_EQ(peak.y() < img.height() / 2, q == 0) << peak.y();
                EXPECT_TRUE(colour_in(img, peak.x(), peak.y() - 4, peak.y() + 4, Red));
            }
            // The X-ray pattern's own scale: its strongest count is far above the neutron's.
            EXPECT_GT(live::Plot_State.ymax, 5000.0f);
            live::Select_Band(0.75f);
            upper = live::Plot_State;
            EXPECT_LT(upper.ymax, 5000.0f);
            live::Select_Band(0.25f);
            p0 = pixel_of(20, 0);
            p1 = pixel_of(40, live::Plot_State.ymax);
            mouse(0, p0);
        },
        [&] { mouse(1, p1); }, [&] { mouse(2, p1); },
        [&] {
            const live::Plot_State_Type lower = live::Plot_State;
            EXPECT_NEAR(lower.xmin, 20.0f, 0.3f);
            EXPECT_NEAR(lower.xmax, 40.0f, 0.3f);
            EXPECT_EQ(live::Select_Band(0.9f), 1);
            EXPECT_EQ(live::Plot_State.xmin, upper.xmin);
            EXPECT_EQ(live::Plot_State.xmax, upper.xmax);
            EXPECT_EQ(live::Select_Band(0.1f), 2);
            EXPECT_EQ(live::Plot_State.xmin, lower.xmin);
            menu("Exit");
        }};
    EXPECT_EQ(run_wkstr({"pbso4nx.pcr"}, steps), 0);
    EXPECT_TRUE(asked().empty());
}

// Rule: a redraw of the window (its zoom, its full view, a resize) draws the calculated curve
// with its background whenever the arrays hold it without: the final output puts the
// background in, a run that stops in its cycles (a singular matrix, a run that diverges)
// never gets there. The redraw after such a run drew the calculated curve without its
// background. Constant-wavelength neutrons and X-rays, and time of flight.
TEST_F(Wkstr_Run, RedrawsAfterARunStoppedInItsCyclesKeepTheBackground) {
    struct Case {
        const char *example, *from, *to;
    };
    const std::vector<Case> cases{
        {"pbso4n", "   0.196316  -0.421658   0.361319", "   0.196316  -0.421658  -1.0E+30"},
        {"pbso4x", "   0.001109  -0.001109   0.002773", "   0.001109  -0.001109  -1.0E+30"},
        {"lab6tof", "    513.682     10.000      0.000", "    513.682     10.000  -1.0E+30"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.example);
        const fs::path here = dir / c.example;
        fs::create_directories(here);
        for (const auto &e :
             fs::directory_iterator(fs::path(lkrn_test_paths::examples_dir()) / c.example))
            fs::copy_file(e.path(), here / e.path().filename());
        // Its own copy refined first, then the copy whose matrix is singular.
        const std::string code = c.example;
        fs::copy_file(here / (code + ".pcr"), here / "bad.pcr");
        edit(here / "bad.pcr", c.from, c.to);
        fs::current_path(here);
        live::Plot_State = {};
        QPoint p0, p1;
        std::vector<std::function<void()>> steps{
            [&] {
                EXPECT_FALSE(g::Run_Abnormal_End);
                answer_file((here / "bad.pcr").string());
                menu("Load");
            },
            [&] {
                EXPECT_TRUE(g::Run_Abnormal_End);
                // A zoom on the lowest tenth of the counts, where the background shows.
                const live::Plot_State_Type s = live::Plot_State;
                p0 = pixel_of(s.xmin + 0.05f * (s.xmax - s.xmin), s.ymin);
                p1 =
                    pixel_of(s.xmax - 0.05f * (s.xmax - s.xmin), s.ymin + 0.1f * (s.ymax - s.ymin));
                mouse(0, p0);
            },
            [&] { mouse(1, p1); }, [&] { mouse(2, p1); },
            [&] {
                const QImage img = plot_image();
                // It names the cycle the run stopped in, not the last one the run before drew.
                EXPECT_EQ(live::detail::last_title().substr(0, 9), "Cycle:  1");
                const auto &pa = lkrn_work_arrays::Point_Arrays;
                const live::Plot_State_Type s = live::Plot_State;
                const int n = lkrn_run_dimensions::Run_Dimensions.NPTS[0];
                auto bk = [](int i) {
                    return lkrn_profile_background::Background_At_Point(i + 1, 1);
                };
                auto yc = [&](int i) { return pa.YC(static_cast<std::size_t>(i), 0); };
                // Points between peaks, in the zoomed window away from its frame, where the
                // curve with and without the background stand apart.
                int seen = 0, with_seen = 0, without_seen = 0;
                const int left = pixel_of(s.xmin, s.ymin).x() + 5;
                const int right = pixel_of(s.xmax, s.ymin).x() - 5;
                for (int i = 5; i + 5 < n; ++i) {
                    const float x = pa.TXV(static_cast<std::size_t>(i), 0);
                    const QPoint with = pixel_of(x, yc(i) + bk(i)), without = pixel_of(x, yc(i));
                    bool flat = true;
                    for (int j = i - 5; j <= i + 5; ++j)
                        flat = flat && yc(j) < 0.1f * bk(i);
                    if (!flat || std::abs(with.y() - without.y()) < 8 || with.x() < left ||
                        with.x() > right || with.y() < pixel_of(x, s.ymax).y())
                        continue;
                    ++seen;
                    with_seen += grey_in(img, with.x(), with.y() - 3, with.y() + 3);
                    without_seen += grey_in(img, without.x(), without.y() - 3, without.y() + 3);
                    i += n / 20;
                }
                // The difference curve and the peaks cross the two here and there.
                EXPECT_GE(seen, 5);
                EXPECT_GE(with_seen, seen / 2);
                EXPECT_LE(without_seen, seen / 5);
                menu("Exit");
            }};
        EXPECT_EQ(run_wkstr({code + ".pcr"}, steps), 0);
        fs::current_path(dir);
    }
}

} // namespace
