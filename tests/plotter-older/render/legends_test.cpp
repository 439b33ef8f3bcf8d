// The legends, title and file list as the kit receives them, and the list's curve samples
// as pixels.
#include "tests/plotter-older/render/render_test.h"

#include <QColor>
#include <QImage>

#include <cmath>
#include <string>

#include "gui-kit/realwin.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace cp = curvista_params;
namespace r = curvista_render;
namespace rw = lkrn_realwin;
using namespace curvista_render_test;

// Checks the texts and pixels that r::display_legendes and r::display_file_name produce from the
// curvista_params globals. A test sets those globals, draws through gc into an 800 by 600 bitmap,
// then reads the strings, positions and colours from rw::recorded_texts(), or the picture itself
// through grab(). The globals outlive a test, so SetUp clears the three legend texts before
// recording starts, and TearDown stops the recording.
class Legends : public lkrn_test_support::Kit_Test {
protected:
    // grab() saves this member, so a test that makes a new bitmap must assign it here and take gc
    // from it again; otherwise it would draw on one picture and read another.
    rw::Window bitmap = 0;
    rw::Graphics_Context gc;
    void SetUp() override {
        Kit_Test::SetUp();
        fresh_store();
        bitmap = rw::create_bitmap(800, 600);
        gc = rw::bitmap_context(bitmap);
        cp::x_legend_text.clear();
        cp::y_legend_text.clear();
        cp::title_text.clear();
        rw::record_texts(true);
    }
    void TearDown() override {
        rw::record_texts(false);
        Kit_Test::TearDown();
    }
    // Goes through a BMP file in the scratch folder, which Qt loads again; the fixed RGB32 format
    // gives the pixel tests plain 8-bit channels.
    QImage grab() {
        const std::string f = scratch("legends.bmp");
        EXPECT_TRUE(rw::save_bitmap(bitmap, f));
        return QImage(QString::fromStdString(f)).convertToFormat(QImage::Format_RGB32);
    }
};

TEST_F(Legends, StandardXLegendsTakeTheirGreekLetters) {
    struct Case {
        std::string stored, drawn;
    };
    // The stored texts hold the angstrom sign as the single byte C5, the drawn ones as a Unicode
    // character. "(deg,)" differs from the standard legend by one comma and must come out
    // unchanged, while the d-spacing text has no Greek form and still gets its angstrom converted.
    const Case cases[] = {
        {"", ""},
        {"2 Theta (deg.)", "2\u03B8 (\u00B0)"},
        {"t.o.f. (microsec.)", "t.o.f. (\u00B5sec.)"},
        {"sinTheta / lambda (\xC5-1)", "sin\u03B8 /\u03BB (\u00C5-1)"},
        {"2 Theta (deg,)", "2 Theta (deg,)"},
        {"d-spacing (\xC5)", "d-spacing (\u00C5)"},
    };
    for (const Case &c : cases) {
        // Restarted for each case, so that the count below covers one legend only.
        rw::record_texts(true);
        cp::x_legend_text = c.stored;
        r::display_legendes(gc);
        // An empty legend must send no text at all, not an empty one; there is then no entry 0 to
        // look at.
        if (c.drawn.empty()) {
            EXPECT_TRUE(rw::recorded_texts().empty());
            continue;
        }
        ASSERT_EQ(rw::recorded_texts().size(), 1u) << c.stored;
        const rw::Drawn_Text &t = rw::recorded_texts()[0];
        EXPECT_EQ(t.text, c.drawn);
        EXPECT_FLOAT_EQ(t.x, cp::x_legend_position[0]);
        EXPECT_FLOAT_EQ(t.y, cp::x_legend_position[1]);
        EXPECT_EQ(t.colour, cp::x_legend_color);
    }
    // The Greek letters belong to the drawing alone: the stored legend keeps its C5 byte, so a
    // second drawing starts from the same text.
    EXPECT_EQ(cp::x_legend_text, "d-spacing (\xC5)");
}

TEST_F(Legends, YLegendTurnedAndTitleCentredOrAtItsX) {
    cp::y_legend_text = "Intensity (counts)";
    cp::y_legend_position[0] = 0.05f, cp::y_legend_position[1] = 0.6f;
    // The third element is the angle in degrees, expected unchanged as the font's rotation.
    cp::y_legend_position[2] = 90;
    cp::title_text = "PbSO4 at 295 K";
    // A negative x asks for centring. The recorded x is the left end of the text, so a centred
    // title starts left of 0.5.
    cp::main_legend_position[0] = -0.1f;
    cp::main_legend_position[1] = 0.05f;
    r::display_legendes(gc);
    ASSERT_EQ(rw::recorded_texts().size(), 2u);
    EXPECT_EQ(rw::recorded_texts()[0].text, "Intensity (counts)");
    EXPECT_FLOAT_EQ(rw::recorded_texts()[0].font.rotation, 90);
    const rw::Drawn_Text centred = rw::recorded_texts()[1];
    EXPECT_EQ(centred.text, "PbSO4 at 295 K");
    EXPECT_GT(centred.x, 0.3f);
    EXPECT_LT(centred.x, 0.5f);
    rw::record_texts(true);
    cp::y_legend_text.clear();
    // Zero is a position of its own, the left edge, and must not be taken for the centring
    // request.
    cp::main_legend_position[0] = 0.0f;
    r::display_legendes(gc);
    ASSERT_EQ(rw::recorded_texts().size(), 1u);
    EXPECT_FLOAT_EQ(rw::recorded_texts()[0].x, 0);
    EXPECT_FLOAT_EQ(rw::recorded_texts()[0].y, 0.05f);
}

// A title too wide for the window is set smaller, then cut with "...": its letters stay
// inside the window, whether centred or placed at an x of its own.
TEST_F(Legends, ATitleTooWideFitsTheWindow) {
    constexpr int Red = 255;
    cp::title_colour = Red;
    const std::string run = "PbSO4 neutron and X-ray joint refinement at 295 K, D1A 1.909 A ";
    // Two runs, 126 characters, must fit by the smaller size alone, even starting at 0.2; five
    // runs, 315 characters, must also lose their end.
    const struct {
        std::string title;
        float x;
        bool cut;
    } cases[] = {{run + run, -1.0f, false},
                 {run + run, 0.2f, false},
                 {run + run + run + run + run, -1.0f, true}};
    for (const auto &c : cases) {
        rw::record_texts(true);
        // A fresh picture for each case, or the ink of the title before would widen the measured
        // rectangle.
        bitmap = rw::create_bitmap(800, 600);
        gc = rw::bitmap_context(bitmap);
        cp::title_text = c.title;
        cp::main_legend_position[0] = c.x;
        r::display_legendes(gc);
        ASSERT_EQ(rw::recorded_texts().size(), 1u);
        const std::string &shown = rw::recorded_texts()[0].text;
        // The length test comes first because size() - 3 would wrap round on a shorter text.
        // Comparing with c.cut also fails a title that was cut without need.
        EXPECT_EQ(shown.size() > 3 && shown.compare(shown.size() - 3, 3, "...") == 0, c.cut)
            << shown;
        const QImage im = grab();
        // Starts null and grows to the bounding box of the red pixels in the top quarter, 150 of
        // the 600 rows.
        QRect ink;
        for (int y = 0; y < im.height() / 4; ++y)
            for (int x = 0; x < im.width(); ++x)
                if (const QColor p = im.pixelColor(x, y); p.red() > p.green() + 40)
                    ink |= QRect(x, y, 1, 1); // red, or smoothed towards the white
        ASSERT_FALSE(ink.isNull()) << c.title;
        // Two pixels of margin: a centred title may start at column 2, one placed at 0.2 at 160 -
        // 2 = 158.
        EXPECT_GE(ink.left(), c.x < 0 ? 2 : static_cast<int>(c.x * 800) - 2) << c.x;
        EXPECT_LE(ink.right(), 797) << c.x;
        // Smaller, not cut to nothing.
        EXPECT_GT(ink.width(), c.x < 0 ? 600 : 450) << c.x;
    }
    // The position is a global that SetUp does not set here, so the title is left centred.
    cp::main_legend_position[0] = -1.0f;
}

TEST_F(Legends, FileListNumbersTheDrawnPatternsWithTheirSamples) {
    // Colours are packed with red in the lowest byte, then green, then blue; has() below packs a
    // pixel the same way to compare.
    constexpr int Red = 255, Blue = 65536 * 255, Green = 256 * 200;
    const char *names[3] = {"/data/run/a.xy", "b.xy", "_"};
    const int colours[3] = {Red, Green, Blue};
    const int styles[3] = {1, 1, 0};
    for (int k = 1; k <= 4; ++k) {
        add_pattern({1}, {1});
        cp::data_file(k).name = k == 4 ? "c.xy" : names[k - 1];
        const cp::pattern_features f{k == 4 ? Green : colours[k - 1], 7, 3,
                                     k == 4 ? 0 : styles[k - 1], 1};
        cp::pattern(k) = cp::set_pattern(k) = f;
    }
    // An untraced pattern loses its row but the others keep their numbers: 1, 3 and 4 are listed
    // at 0.25, 0.275 and 0.3 with no gap.
    cp::trace_pattern(2) = false;
    r::set_drawing_order();
    cp::file_names_position[0] = 0.7f, cp::file_names_position[1] = 0.25f;
    r::display_file_name(gc);
    const auto &t = rw::recorded_texts();
    ASSERT_EQ(t.size(), 3u);
    // The folder part of "/data/run/a.xy" is dropped.
    EXPECT_EQ(t[0].text, "     1. a.xy");
    EXPECT_FLOAT_EQ(t[0].y, 0.25f);
    EXPECT_EQ(t[0].colour, Red);
    EXPECT_EQ(t[1].text, "     3. _");
    EXPECT_FLOAT_EQ(t[1].y, 0.275f);
    EXPECT_EQ(t[2].text, "     4. c.xy");
    EXPECT_FLOAT_EQ(t[2].y, 0.3f);
    const QImage im = grab();
    // Looks for the exact colour in the 3 by 3 pixels round a window fraction, which absorbs
    // rounding: (0.7, 0.26) is pixel (560, 156). The samples are sought 0.01 below the y of their
    // text.
    auto has = [&](float x, float y, int colour) {
        const int i = static_cast<int>(x * 800), j = static_cast<int>(y * 600);
        for (int b = j - 1; b <= j + 1; ++b)
            for (int a = i - 1; a <= i + 1; ++a) {
                const QColor c = im.pixelColor(a, b);
                if (c.red() + 256 * c.green() + 65536 * c.blue() == colour)
                    return true;
            }
        return false;
    };
    // Pattern 1: a filled square and a line 0.01 each side; "_": nothing; style 0: the
    // marker alone.
    EXPECT_TRUE(has(0.7f, 0.26f, Red));
    EXPECT_TRUE(has(0.709f, 0.26f, Red));
    EXPECT_FALSE(has(0.7f, 0.285f, Blue));
    EXPECT_TRUE(has(0.7f, 0.31f, Green));
    EXPECT_FALSE(has(0.709f, 0.31f, Green));
}

} // namespace
