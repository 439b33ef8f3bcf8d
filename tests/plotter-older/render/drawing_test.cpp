// Curves, markers, error bars, 3D lines and the frame, as pixels of an 800 x 600 drawing.
// Data x 10 ... 90 and y 0 ... 100 graduate to exactly that window, so that a point (x, y)
// lies at pixel (120 + 7 (x - 10), 510 - 4.2 y) of the default frame.
#include "tests/plotter-older/render/render_test.h"

#include <QColor>
#include <QImage>

#include <cmath>
#include <filesystem>
#include <string>

#include "gui-kit/realwin.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace cp = curvista_params;
namespace r = curvista_render;
namespace rw = lkrn_realwin;
using namespace curvista_render_test;

constexpr int Red = 255, Green = 256 * 200, Blue = 65536 * 255, Grey = 0x808080;

int px(float x) {
    return static_cast<int>(std::floor(120 + 7 * (x - 10)));
}
int py(float y) {
    return static_cast<int>(std::floor(510 - 4.2f * y));
}

class Drawing : public lkrn_test_support::Kit_Test {
protected:
    void SetUp() override {
        Kit_Test::SetUp();
        fresh_store();
        cp::sigma_arrays = false;
        cp::lines_3d = false;
        cp::hidden_parts_shown = true;
        cp::kestrand_prf_read = cp::rietveld_file_loaded = false;
        cp::marker_changed = cp::color_changed = cp::style_changed = cp::pen_width_changed = false;
        r::column_extent_lines = true;
        cp::frame_line_thickness = 3;
        cp::major_x_tics_thickness = cp::major_y_tics_thickness = 3;
        cp::minor_x_tics_thickness = cp::minor_y_tics_thickness = 1;
        cp::nb_minor_x_intervals = cp::nb_minor_y_intervals = 5;
        cp::grid_x = cp::grid_y = false;
        cp::write_x_grad = cp::write_y_grad = true;
        cp::write_file_names = false;
        cp::plot_background_colour = 0xFFFFFF;
        cp::excluded_region_colour = Grey;
    }

    // The look of pattern k, in both tables get_plot_features reads.
    static void look(int k, int colour, int marker, float size, int style, int width = 1) {
        const cp::pattern_features f{colour, marker, size, style, width};
        cp::pattern(k) = cp::set_pattern(k) = f;
        if (k <= cp::PRF_pattern.size())
            cp::PRF_pattern(k) = cp::set_PRF_pattern(k) = f;
    }

    // The window's corners as the first pattern's ends, drawn invisibly.
    static void corners() {
        const int k = add_pattern({10, 90}, {0, 100});
        look(k, 0, 0, 0, 0);
    }

    QImage paint() {
        r::dessin();
        const rw::Window b = rw::create_bitmap(800, 600);
        rw::Graphics_Context gc = rw::bitmap_context(b);
        r::plot_patterns(gc);
        const std::string f = scratch("plot.bmp");
        EXPECT_TRUE(rw::save_bitmap(b, f));
        return QImage(QString::fromStdString(f)).convertToFormat(QImage::Format_RGB32);
    }

    static int at(const QImage &im, int x, int y) {
        const QColor c = im.pixelColor(x, y);
        return c.red() + 256 * c.green() + 65536 * c.blue();
    }

    // Whether colour is found within d pixels of (x, y).
    static bool near(const QImage &im, int x, int y, int colour, int d = 1) {
        for (int j = y - d; j <= y + d; ++j)
            for (int i = x - d; i <= x + d; ++i)
                if (at(im, i, j) == colour)
                    return true;
        return false;
    }

    // The pixels where two drawings differ.
    static int differing(const QImage &a, const QImage &b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += at(a, x, y) != at(b, x, y);
        return n;
    }

    // The view of the dense curves drawn by column, with two excluded regions if asked.
    static void dense_view(bool excluded) {
        if (excluded) {
            cp::nb_excluded_regions = 2;
            cp::ALOW(1) = 30, cp::AHIGH(1) = 34.5f;
            cp::ALOW(2) = 70.02f, cp::AHIGH(2) = 71;
        }
        cp::zoom_active = true;
        cp::x_min_user = 12, cp::x_max_user = 88, cp::y_min_user = -20, cp::y_max_user = 110;
    }

    static int count(const QImage &im, int colour) {
        int n = 0;
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x)
                n += at(im, x, y) == colour;
        return n;
    }
};

TEST_F(Drawing, MarkersOfEachKindAtTheMappedPoint) {
    for (int kind = 0; kind <= 9; ++kind) {
        fresh_store();
        corners();
        const int k = add_pattern({30, 50, 70}, {20, 50, 80});
        look(k, Red, kind, 3, 0);
        const QImage im = paint();
        ASSERT_FALSE(im.isNull());
        if (kind == 0 || kind == 9) {
            EXPECT_EQ(count(im, Red), 0) << kind;
            continue;
        }
        // h = 0.006 of the height (3.6 pixels), 0.8 h across; circles measure h on the width.
        // A marker stands on the centre of the pixel its point maps into.
        for (const auto &[x, y] : {std::pair{30.0f, 20.0f}, {50.0f, 50.0f}, {70.0f, 80.0f}}) {
            const int mx = static_cast<int>(std::floor(r::window_x(x) * 800));
            const int my = static_cast<int>(std::floor(r::window_y(y) * 600));
            EXPECT_LE(std::abs(mx - px(x)), 1);
            EXPECT_LE(std::abs(my - py(y)), 1);
            // Circles and squares are outlined and filled with the background.
            const int edge = kind == 4 ? 5 : kind == 6 ? -4 : 0;
            EXPECT_TRUE(near(im, mx + edge, my, Red)) << kind << " " << x;
            if (kind == 4 || kind == 6) {
                EXPECT_FALSE(near(im, mx, my, Red)) << kind << " " << x;
            }
        }
    }
    // Size 0 draws no marker; a negative size draws.
    for (float size : {0.0f, -3.0f}) {
        fresh_store();
        corners();
        look(add_pattern({50}, {50}), Red, 1, size, 0);
        EXPECT_EQ(near(paint(), px(50), py(50), Red), size != 0) << size;
    }
}

TEST_F(Drawing, ExcludedRegionOnASolidLine) {
    std::vector<float> x, y;
    for (int i = 10; i <= 90; ++i) {
        x.push_back(static_cast<float>(i));
        y.push_back(i == 10 ? 0 : i == 90 ? 100 : 50);
    }
    struct Case {
        bool shown, refinement;
        int inside;
    };
    for (const Case &c :
         {Case{false, false, 0xFFFFFF}, Case{true, false, Grey}, Case{true, true, 0xFFFFFF}}) {
        fresh_store();
        cp::kestrand_prf_read = c.refinement;
        r::show_excluded_points = c.shown;
        const int k = add_pattern(x, y);
        look(k, Red, 0, 0, 1);
        cp::nb_excluded_regions = 1;
        cp::ALOW(1) = 40;
        cp::AHIGH(1) = 60;
        const QImage im = paint();
        const int row = py(50);
        EXPECT_EQ(at(im, px(30), row), Red);
        EXPECT_EQ(at(im, px(50), row), c.inside) << c.shown << c.refinement;
        // The segment into the region and the one leading back out take the excluded pen,
        EXPECT_EQ(at(im, px(39.5f), row), c.inside);
        EXPECT_EQ(at(im, px(60.5f), row), c.inside);
        // and the next one is the curve's again.
        EXPECT_EQ(at(im, px(61.5f), row), Red);
        EXPECT_EQ(at(im, px(38.5f), row), Red);
    }
    cp::kestrand_prf_read = false;
}

TEST_F(Drawing, StickAboveTheFrameEndsAtTheFrameTop) {
    corners();
    const int k = add_pattern({55}, {150});
    look(k, Red, 0, 0, 4);
    cp::zoom_active = true;
    cp::x_min_user = 10, cp::x_max_user = 90, cp::y_min_user = 0, cp::y_max_user = 100;
    const QImage im = paint();
    EXPECT_TRUE(near(im, px(55), 300, Red));
    EXPECT_TRUE(near(im, px(55), 93, Red));
    EXPECT_FALSE(near(im, px(55), 86, Red, 2));
}

TEST_F(Drawing, ErrorBarsFromTheSingleColumnOnTheLastPatternOnly) {
    cp::sigY.allocate(cp::Max_Points, 1, 0.0f);
    cp::sigma.allocate(cp::Max_Patterns, true);
    const int colours[3] = {Red, Green, Blue};
    for (int k = 1; k <= 3; ++k) {
        add_pattern({10, 30.0f + 10 * static_cast<float>(k), 90}, {0, 50, 100});
        look(k, colours[k - 1], 0, 0, 0);
    }
    cp::sigY(2, 1) = 10; // 42 pixels each way
    cp::error_bars_on = true;
    cp::zoom_active = true;
    cp::x_min_user = 10, cp::x_max_user = 90, cp::y_min_user = 0, cp::y_max_user = 100;
    QImage im = paint();
    EXPECT_TRUE(near(im, px(60), py(60), Blue));
    EXPECT_TRUE(near(im, px(60) + 3, py(40), Blue));
    EXPECT_EQ(count(im, Red), 0);
    EXPECT_EQ(count(im, Green), 0);
    // Drawn in descending order pattern 1 comes last, but the column is pattern 3's: no bars.
    cp::ascending_plot_order = false;
    im = paint();
    EXPECT_FALSE(near(im, px(40), py(60), Red));
    EXPECT_FALSE(near(im, px(60) + 3, py(40), Blue));
    cp::ascending_plot_order = true;
    // With a column per pattern every pattern gets its own.
    cp::sigma_arrays = true;
    cp::sigY.allocate(cp::Max_Points, cp::Max_Patterns, 0.0f);
    for (int k = 1; k <= 3; ++k)
        cp::sigY(2, k) = 10;
    im = paint();
    EXPECT_TRUE(near(im, px(40), py(60), Red));
    EXPECT_TRUE(near(im, px(50), py(60), Green));
    cp::sigY.free();
    cp::sigma.free();
    cp::sigma_arrays = false;
}

TEST_F(Drawing, ThreeDLinesJoinEveryFifthIndex) {
    for (int k = 1; k <= 3; ++k) {
        std::vector<float> x, y;
        for (int i = 1; i <= 12; ++i) {
            x.push_back(10 + 6.0f * static_cast<float>(i) + 2.0f * static_cast<float>(k));
            y.push_back(20.0f * static_cast<float>(k));
        }
        add_pattern(x, y);
        look(k, 0, 0, 0, 0);
    }
    corners(); // pattern 4: x 10 ... 90, y 0 ... 100
    cp::nombre_de_points(4) = 12;
    for (int i = 3; i <= 12; ++i)
        cp::X(i, 4) = 50, cp::Y(i, 4) = 50;
    cp::lines_3d = true;
    cp::lines_3d_step = 5;
    cp::lines_3d_colour = Blue;
    cp::lines_3d_pen_width = 1;
    cp::trace_pattern(4) = true;
    const QImage im = paint();
    // Point i of pattern k lies at x = 10 + 6 i + 2 k, y = 20 k: the segment from pattern 1
    // to 2 passes (13 + 6 i, 30).
    for (int i = 1; i <= 12; ++i) {
        const bool joined = i == 1 || i == 6 || i == 11;
        EXPECT_EQ(near(im, px(13 + 6.0f * static_cast<float>(i)), py(30), Blue), joined) << i;
    }
    // A step of 0 joins every index instead of never ending.
    cp::lines_3d_step = 0;
    const QImage every = paint();
    for (int i = 1; i <= 12; ++i)
        EXPECT_TRUE(near(every, px(13 + 6.0f * static_cast<float>(i)), py(30), Blue)) << i;
}

TEST_F(Drawing, ReversedOrderDrawsPatternOneOnTop) {
    corners();
    look(add_pattern({50}, {50}), Red, 7, 3, 0);
    look(add_pattern({50}, {50}), Blue, 7, 3, 0);
    EXPECT_EQ(at(paint(), px(50), py(50)), Blue);
    cp::ascending_plot_order = false;
    EXPECT_EQ(at(paint(), px(50), py(50)), Red);
}

TEST_F(Drawing, FirstPointsLeftOfTheFrameStartTheLineInside) {
    cp::zoom_active = true;
    cp::x_min_user = 10, cp::x_max_user = 90, cp::y_min_user = 0, cp::y_max_user = 100;
    look(add_pattern({2, 5, 50, 70}, {10, 10, 50, 50}), Red, 0, 0, 1);
    const QImage im = paint();
    EXPECT_TRUE(near(im, px(60), py(50), Red));
    // No segment from the outside points: nothing red left of x = 50 on their row.
    for (int x = px(10) + 4; x < px(49); ++x)
        EXPECT_NE(at(im, x, py(10)), Red) << x;
}

// Frame and ticks in black on white: the rows along the bottom edge.
TEST_F(Drawing, FrameTicksAndGrid) {
    corners();
    cp::write_x_grad = cp::write_y_grad = false;
    auto dark = [](const QImage &im, int x, int y) { return near(im, x, y, 0, 1); };
    QImage im = paint();
    // Frame bottom at 510, major ticks every 10 (70 pixels) rising 4 x 0.0025 = 6 pixels,
    // minor ticks every 14 pixels.
    EXPECT_TRUE(dark(im, 300, 510));
    EXPECT_TRUE(dark(im, px(50), 506));
    EXPECT_TRUE(dark(im, px(50) + 14, 508));
    EXPECT_FALSE(dark(im, px(50) + 7, 506));

    cp::nb_minor_x_intervals = cp::nb_minor_y_intervals = 1;
    r::x_extra_minor = true;
    im = paint();
    EXPECT_TRUE(dark(im, px(50), 506));
    EXPECT_FALSE(dark(im, px(50) + 14, 507));
    r::x_extra_minor = false;

    cp::frame_line_thickness = 0;
    im = paint();
    EXPECT_FALSE(dark(im, px(55), 512));
    EXPECT_TRUE(dark(im, px(50), 506));

    cp::grid_x = true;
    cp::major_x_tics_thickness = 0;
    im = paint();
    EXPECT_FALSE(dark(im, px(50), 506));
    EXPECT_FALSE(dark(im, px(50), 300));
    cp::major_x_tics_thickness = 3;
    im = paint();
    EXPECT_TRUE(dark(im, px(50), 300));
}

TEST_F(Drawing, NegativeYLabelsCanBeLeftOutWithTheirTicksKept) {
    cp::zoom_active = true;
    cp::x_min_user = 10, cp::x_max_user = 90, cp::y_min_user = -15, cp::y_max_user = 85;
    cp::y_grad_auto = false;
    cp::nb_y_grad = 10;
    add_pattern({10, 90}, {-15, 85});
    look(1, 0, 0, 0, 0);
    // y -15 ... 85 over 420 pixels: the tick of -5 lies at 510 - 42 = 468.
    auto label_ink = [](const QImage &im, int y) {
        int n = 0;
        for (int x = 40; x < 115; ++x)
            for (int j = y - 14; j <= y + 8; ++j)
                n += im.pixelColor(x, j).lightness() < 128;
        return n;
    };
    cp::write_y_negative_graduations = true;
    QImage im = paint();
    EXPECT_GT(label_ink(im, 468), 0);
    EXPECT_GT(label_ink(im, 426), 0);
    cp::write_y_negative_graduations = false;
    im = paint();
    EXPECT_EQ(label_ink(im, 468), 0);
    EXPECT_GT(label_ink(im, 426), 0);
    EXPECT_TRUE(near(im, 123, 468, 0, 1));
    cp::y_grad_auto = true;
}

TEST_F(Drawing, ZeroLineOfTheDifferenceAndTheReferenceLines) {
    cp::kestrand_prf_read = cp::rietveld_file_loaded = cp::prf_on_screen = true;
    r::style_set_by_user = r::marker_set_by_user = true;
    r::draw_zero_difference = r::draw_horizontal_line = r::draw_vertical_line = true;
    cp::diff_offset = 10;
    cp::horizontal_line_position = 80;
    cp::vertical_line_position = 70;
    corners();
    look(add_pattern({10, 90}, {0, 100}), 0, 0, 0, 0);
    look(add_pattern({20, 40, 60}, {30, 30, 30}), Green, 0, 0, 1);
    look(add_pattern({}, {}), 0, 0, 0, 0);
    cp::zoom_active = true;
    // -20 ... 100 graduates by 20 onto itself: y lies at 510 - 3.5 (y + 20).
    cp::x_min_user = 10, cp::x_max_user = 90, cp::y_min_user = -20, cp::y_max_user = 100;
    const QImage im = paint();
    EXPECT_EQ(r::first_drawn_point, 1);
    EXPECT_EQ(r::last_drawn_point, 3);
    EXPECT_TRUE(near(im, px(40), 475, Green));
    EXPECT_FALSE(near(im, px(70), 475, Green, 2));
    EXPECT_TRUE(near(im, px(50), 510 - 350, 0));
    EXPECT_TRUE(near(im, px(70), 300, 0));
    cp::kestrand_prf_read = cp::rietveld_file_loaded = cp::prf_on_screen = false;
    r::style_set_by_user = r::marker_set_by_user = false;
    r::draw_zero_difference = r::draw_horizontal_line = r::draw_vertical_line = false;
    cp::diff_offset = 0;
}

TEST_F(Drawing, HiddenPartsRemovalAndFilledAreas) {
    corners();
    look(add_pattern({10, 90}, {20, 20}), Red, 0, 0, 1);
    look(add_pattern({40, 60}, {50, 50}), Blue, 0, 0, 1);
    cp::hidden_parts_shown = false;
    QImage im = paint();
    EXPECT_EQ(at(im, px(30), py(20)), Red);
    EXPECT_NE(at(im, px(50), py(20)), Red);
    EXPECT_EQ(at(im, px(50), py(50)), Blue);
    cp::hidden_parts_shown = true;
    look(3, Blue, 0, 0, 5);
    im = paint();
    EXPECT_EQ(at(im, px(50), py(30)), Blue);
    EXPECT_NE(at(im, px(30), py(30)), Blue);
}

TEST_F(Drawing, ColumnExtentsDrawTheSameImageAsEverySegment) {
    fresh_store(100000);
    std::vector<float> x, y;
    for (int i = 0; i < 100000; ++i) {
        x.push_back(10 + 80.0f * static_cast<float>(i) / 99999.0f);
        y.push_back(50 + 45 * std::sin(static_cast<float>(i) * 0.013f) *
                             std::cos(static_cast<float>(i) * 0.0007f));
    }
    y.front() = 0;
    y.back() = 100;
    look(add_pattern(x, y), Red, 0, 0, 1);
    const QImage fast = paint();
    r::column_extent_lines = false;
    const QImage every = paint();
    EXPECT_EQ(differing(fast, every), 0);
    EXPECT_GT(count(fast, Red), 10000);
}

// Dense curves drawn by pixel column against the same curves drawn point by point: every
// style and pen, markers of every kind, excluded regions shown and hidden, hidden parts and
// a refinement plot, on points that crowd the columns, jump within them (longer than a
// dash), run back in x, and leave the frame above and below.
TEST_F(Drawing, ByColumnDrawsTheImageOfEveryPoint) {
    auto dense = [](int n, float phase) {
        std::pair<std::vector<float>, std::vector<float>> p;
        for (int i = 0; i < n; ++i) {
            const float t = static_cast<float>(i);
            float x = 10 + 80.0f * t / static_cast<float>(n - 1);
            if (i % 3001 > 2990)
                x -= 0.05f * static_cast<float>(i % 3001 - 2990);
            float y = 50 + 45 * std::sin(t * 0.013f + phase) * std::cos(t * 0.0007f);
            if (i % 97 == 0)
                y += 30;
            if (i % 31 == 0)
                y += 2.5f; // 8 pixels: longer than a dash, shorter than two

            if (i % 1009 == 0)
                y = i % 2 ? 130.0f : -20.0f;
            p.first.push_back(x);
            p.second.push_back(y);
        }
        return p;
    };
    struct Case {
        const char *name;
        int style, marker;
        float size;
        int width;
        bool excluded, shown, hidden_parts, refinement;
    };
    const Case cases[] = {
        {"solid", 1, 0, 0, 1, false, false, false, false},
        {"dashed", 2, 0, 0, 1, false, false, false, false},
        {"dotted", 3, 0, 0, 1, false, false, false, false},
        {"wide dashes", 2, 0, 0, 2, false, false, false, false},
        {"wide solid, excluded hidden", 1, 0, 0, 3, true, false, false, false},
        {"dotted, excluded shown", 3, 0, 0, 1, true, true, false, false},
        {"sticks", 4, 0, 0, 1, false, false, false, false},
        {"wide sticks, excluded shown", 4, 0, 0, 2, true, true, false, false},
        {"filled", 5, 0, 0, 1, true, false, false, false},
        {"hidden parts", 1, 0, 0, 1, false, false, true, false},
        {"plus", 0, 1, 1, 1, true, true, false, false},
        {"cross", 0, 2, 1, 1, false, false, false, false},
        {"star", 0, 3, 1, 1, false, false, false, false},
        {"circle", 0, 4, 1.5f, 1, true, true, false, false},
        {"disc", 0, 5, 1, 1, true, true, false, false},
        {"square", 0, 6, 1, 2, false, false, false, false},
        {"block", 0, 7, 1, 1, true, false, false, false},
        {"bar", 1, 8, 1, 1, false, false, false, false},
        {"refinement plot", 0, 4, 1.5f, 1, true, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int n = c.marker ? 12000 : 40000;
        fresh_store(n);
        const int colours[4] = {Red, Blue, Green, 0x806040};
        const int curves = c.refinement ? 4 : c.hidden_parts ? 2 : 1;
        for (int k = 1; k <= curves; ++k) {
            auto [x, y] = dense(n, static_cast<float>(k));
            if (c.refinement && k == 3)
                for (float &v : y)
                    v = v / 4 - 10;
            if (c.refinement && k == 4) {
                // The reflections: a few ticks along the bottom.
                x.resize(300);
                y.assign(300, -15);
            }
            look(add_pattern(x, y), colours[k - 1], k == 1 || k == 4 ? c.marker : 0, c.size,
                 c.refinement && k != 1 && k != 4 ? 1 : c.style, c.width);
        }
        if (c.refinement) {
            look(4, colours[3], 8, 2.5f, 0);
            cp::kestrand_prf_read = cp::rietveld_file_loaded = true;
        }
        cp::hidden_parts_shown = !c.hidden_parts;
        r::show_excluded_points = c.shown;
        dense_view(c.excluded);
        r::column_extent_lines = true;
        const QImage by_column = paint();
        const int first = r::first_drawn_point, last = r::last_drawn_point;
        r::column_extent_lines = false;
        const QImage every = paint();
        EXPECT_EQ(r::first_drawn_point, first);
        EXPECT_EQ(r::last_drawn_point, last);
        EXPECT_EQ(differing(by_column, every), 0);
        EXPECT_GT(count(by_column, Red), 3000);
        cp::kestrand_prf_read = cp::rietveld_file_loaded = false;
    }
}

// Markers of several looks crowding the same pixels, drawn by column against every point: the
// reflections of two phases in their colours, changing at every point or every few, on a few
// shared rows; observed circles across excluded regions shown, over a dotted difference curve.
TEST_F(Drawing, ByColumnMarkersOfSeveralLooksOnSharedPixels) {
    constexpr int n = 12000;
    struct Case {
        const char *name;
        int phase_period; // the reflections' phase: 2 from this point of each period on
        bool excluded;
    };
    const Case cases[] = {
        {"phases alternating", 2, false},
        {"phases in runs, excluded shown", 5, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh_store(n);
        cp::H_ref.allocate(n);
        const int colours[4] = {Red, Blue, Green, 0x806040};
        for (int k = 1; k <= 4; ++k) {
            std::vector<float> x, y;
            for (int i = 0; i < n; ++i) {
                const float t = static_cast<float>(i);
                x.push_back(10 + 80.0f * t / static_cast<float>(n - 1));
                y.push_back(k == 4   ? -15 + 0.3f * static_cast<float>(i % 4)
                            : k == 3 ? 5 + 10 * std::sin(t * 0.02f)
                                     : 50 + 40 * std::sin(t * 0.013f) + 3 * std::sin(t));
                if (k == 4)
                    cp::H_ref(i + 1).tick_row = i % c.phase_period == c.phase_period - 1 ? 2 : 1;
            }
            look(add_pattern(x, y), colours[k - 1],
                 k == 1   ? 4
                 : k == 4 ? 8
                          : 0,
                 k == 1 ? 1.5f : 2.5f,
                 k == 1 || k == 4 ? 0
                 : k == 3         ? 3
                                  : 1);
        }
        cp::kestrand_prf_read = cp::rietveld_file_loaded = true;
        r::colour_ticks_by_phase = true;
        r::show_excluded_points = true;
        dense_view(c.excluded);
        r::column_extent_lines = true;
        const QImage by_column = paint();
        r::column_extent_lines = false;
        const QImage every = paint();
        EXPECT_EQ(differing(by_column, every), 0);
        // Both phases' ticks show, and the dotted difference.
        EXPECT_GT(count(by_column, Red), 1000);
        EXPECT_GT(count(by_column, Blue), 100);
        EXPECT_GT(count(by_column, Green), 100);
        if (c.excluded) {
            EXPECT_GT(count(by_column, Grey), 100);
        }
        r::colour_ticks_by_phase = false;
        cp::kestrand_prf_read = cp::rietveld_file_loaded = false;
    }
}

// Printed, the kit draws each marker where it stands, and a marker drawn twice in one place is
// not the same as once: by column, every marker of a dense curve is still drawn, as when the
// curve is drawn point by point (the same page, to the byte but for its date).
TEST_F(Drawing, ByColumnOnAPrinterDrawsEveryMarker) {
    constexpr int n = 40000;
    fresh_store(n);
    std::vector<float> x, y;
    // 400 places, each given 100 times.
    for (int i = 0; i < n; ++i) {
        x.push_back(10 + 0.2f * static_cast<float>(i / 100));
        y.push_back(i % 2 ? 40.0f : 60.0f);
    }
    look(add_pattern(x, y), Red, 4, 1.5f, 0);
    r::dessin();
    auto printed = [&](bool columns) {
        r::column_extent_lines = columns;
        const std::string pdf = scratch(columns ? "by_column.pdf" : "every.pdf");
        rw::Graphics_Context gc;
        EXPECT_TRUE(rw::start_print(gc, pdf));
        EXPECT_FALSE(rw::figure_places(gc).snap);
        r::plot_patterns(gc);
        EXPECT_TRUE(rw::end_print(gc));
        return std::filesystem::file_size(pdf);
    };
    const auto by_column = printed(true), every = printed(false);
    EXPECT_GT(every, 100000u);
    EXPECT_EQ(by_column, every);
}

// A curve whose x never decreases is walked only over the points in view; the same curve with
// one point out of order beyond the frame is walked whole. Both draw the same picture, with
// excluded regions across either edge of the view (their look carries over the edge), markers,
// sticks, error bars, the filled curve and hidden parts, on few points and on many.
TEST_F(Drawing, ACurveInOrderDrawsAsWhenEveryPointIsWalked) {
    struct Case {
        const char *name;
        int style, marker, points;
        bool shown, hidden_parts, error_bars;
    };
    const Case cases[] = {
        {"solid, excluded shown", 1, 0, 40000, true, false, false},
        {"dashed, excluded shown, few points", 2, 0, 300, true, false, false},
        {"solid, excluded hidden", 1, 0, 40000, false, false, false},
        {"sticks, excluded shown", 4, 0, 40000, true, false, false},
        {"circles and error bars", 0, 4, 12000, true, false, true},
        {"filled, excluded hidden", 5, 0, 40000, false, false, false},
        {"hidden parts", 1, 0, 40000, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto picture = [&](bool out_of_order) {
            fresh_store(c.points + 1);
            cp::sigY.allocate(cp::Max_Points, 1, 0.0f);
            cp::sigma.allocate(cp::Max_Patterns, true);
            for (int k = 1; k <= (c.hidden_parts ? 2 : 1); ++k) {
                std::vector<float> x, y;
                for (int i = 0; i < c.points; ++i) {
                    const float t = static_cast<float>(i);
                    x.push_back(10 + 80.0f * t / static_cast<float>(c.points - 1));
                    y.push_back(50 + 45 * std::sin(t * 0.013f + static_cast<float>(k)) *
                                         std::cos(t * 0.0007f));
                    cp::sigY(i + 1, 1) = 2 + static_cast<float>(i % 5);
                }
                if (out_of_order) {
                    x.push_back(89);
                    y.push_back(50);
                }
                look(add_pattern(x, y), k == 1 ? Red : Blue, c.marker, 1.5f, c.style);
            }
            cp::hidden_parts_shown = !c.hidden_parts;
            r::show_excluded_points = c.shown;
            cp::error_bars_on = c.error_bars;
            cp::nb_excluded_regions = 3;
            cp::ALOW(1) = 20, cp::AHIGH(1) = 29.99f;
            cp::ALOW(2) = 58.5f, cp::AHIGH(2) = 75;
            cp::ALOW(3) = 42, cp::AHIGH(3) = 43;
            cp::zoom_active = true;
            cp::x_min_user = 30, cp::x_max_user = 60, cp::y_min_user = -20, cp::y_max_user = 110;
            const QImage im = paint();
            cp::sigY.free();
            cp::sigma.free();
            cp::error_bars_on = false;
            return im;
        };
        const QImage in_view = picture(false), whole = picture(true);
        EXPECT_EQ(differing(in_view, whole), 0);
        EXPECT_GT(count(in_view, Grey) + count(in_view, Red), 300);
    }
}
} // namespace
