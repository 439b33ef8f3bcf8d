// Drawing in world units: targets, lines, fills, markers, text, clipping, exclusive-or,
// bitmaps and the presentation graphics, read back from the pixels.
#include <QImage>

#include "tests/support/gui_kit_test.h"

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;

const QColor Red(255, 0, 0), Blue(0, 0, 255), White(255, 255, 255);

class Graphics : public lkrn_test_support::Kit_Test {
protected:
    int bitmap = 0;
    void SetUp() override {
        Kit_Test::SetUp();
        w::WBitmapCreate(bitmap, 200, 100);
        w::IGrSelect(w::DrawBitmap, bitmap);
        w::IGrArea(0, 0, 1, 1);
        w::IGrUnits(0, 0, 200, 100);
        w::IGrFillPattern(w::FillOutline);
        w::IGrPlotMode(w::PlotNormal);
        w::IGrClipOff();
        w::IGrCharRotate(0);
        // The drawing colour outlives a target, as in a program: each test starts in black.
        w::IGrColourN(0);
    }
    void TearDown() override {
        w::WBitmapDestroy(bitmap);
        Kit_Test::TearDown();
    }
    const QImage &image() const { return *w::detail::bitmap_image(bitmap); }
    QColor at(int x, int y) const { return image().pixelColor(x, y); }
    // The box around the pixels that are not white.
    QRect inked() const {
        QRect r;
        for (int y = 0; y < image().height(); ++y)
            for (int x = 0; x < image().width(); ++x)
                if (image().pixelColor(x, y) != White)
                    r |= QRect(x, y, 1, 1);
        return r;
    }
};

TEST_F(Graphics, WorldUnitsOnAnAreaOfTheTarget) {
    // The right half of the bitmap, 10 by 10 units, y upwards.
    w::IGrArea(0.5f, 0, 1, 1);
    w::IGrUnits(0, 0, 10, 10);
    w::IGrColourN(kit::rgb(255, 0, 0));
    w::IGrJoin(5, 0, 5, 10);
    EXPECT_EQ(at(150, 50), Red);
    EXPECT_EQ(at(60, 50), White);
    w::IGrColourN(kit::rgb(0, 0, 255));
    w::IGrFillPattern(w::FillSolid);
    w::IGrRectangle(0, 0, 2, 2); // bottom left of the area: pixels 100..120, 80..100
    EXPECT_EQ(at(110, 90), Blue);
    EXPECT_EQ(at(110, 70), White);
    EXPECT_EQ(at(95, 90), White);
    int ix = 0, iy = 0;
    w::IGrUnitsToPixels(10, 10, ix, iy);
    EXPECT_EQ(ix, 200);
    EXPECT_EQ(iy, 0);
    float x = 0, y = 0;
    w::IGrUnitsFromPixels(150, 50, x, y);
    EXPECT_NEAR(x, 5, 1e-4);
    EXPECT_NEAR(y, 5, 1e-4);

    // Markers centred on their point, sized by the area's height.
    w::IGrColourN(kit::rgb(255, 0, 0));
    w::IGrMarkerSize(0.05f);
    w::IGrMarker(9, 9, 4);
    EXPECT_EQ(at(190, 10), Red);
    EXPECT_EQ(at(190, 20), White);
}

TEST_F(Graphics, TextSizeAndAngle) {
    w::IGrColourN(0);
    w::IGrCharSize(0.3f);
    w::IGrCharOut(20, 20, "WWWW");
    const QRect flat = inked();
    ASSERT_FALSE(flat.isNull());
    EXPECT_GT(flat.width(), flat.height());
    EXPECT_LE(flat.bottom(), 81); // above the baseline at y = 80
    EXPECT_GE(flat.left(), 19);
    w::IGrAreaClear();
    EXPECT_TRUE(inked().isNull());
    w::IGrCharRotate(90);
    w::IGrCharOut(100, 5, "WWWW");
    const QRect up = inked();
    EXPECT_GT(up.height(), up.width());
    EXPECT_LE(up.right(), 101); // turned anticlockwise: to the left of the point, going up
}

TEST_F(Graphics, ClippingAndExclusiveOr) {
    w::IGrColourN(kit::rgb(255, 0, 0));
    w::IGrClipRectangle(0, 0, 100, 100);
    w::IGrJoin(0, 50, 200, 50);
    EXPECT_EQ(at(50, 50), Red);
    EXPECT_EQ(at(150, 50), White);
    w::IGrClipOff();

    // The same rectangle (and a polyline) drawn twice in exclusive-or restores every pixel.
    w::IGrFillPattern(w::FillSolid);
    w::IGrColourN(kit::rgb(0, 128, 0));
    w::IGrRectangle(30, 10, 90, 70);
    const QImage before = image().copy();
    w::IGrPlotMode(w::PlotXOR);
    w::IGrFillPattern(w::FillOutline);
    w::IGrColourN(kit::rgb(255, 0, 0));
    const float xs[] = {10, 60, 150, 190}, ys[] = {5, 95, 20, 80};
    w::IGrRectangle(20, 20, 120, 80);
    w::IGrPolyLine(xs, ys, 4);
    EXPECT_NE(image(), before);
    w::IGrRectangle(20, 20, 120, 80);
    w::IGrPolyLine(xs, ys, 4);
    EXPECT_EQ(image(), before);
    w::IGrPlotMode(w::PlotNormal);
}

TEST_F(Graphics, ExclusiveOrOnAWindowLeavesItsDrawingAlone) {
    w::WindowOpen(-1, -1, 400, 300, 0, "Exclusive-or");
    flush();
    w::IGrSelect(w::DrawWin, 0);
    w::IGrArea(0, 0, 1, 1);
    w::IGrUnits(0, 0, 100, 100);
    w::IGrColourN(kit::rgb(255, 0, 0));
    w::IGrFillPattern(w::FillSolid);
    w::IGrRectangle(10, 10, 60, 60);
    w::IGrFillPattern(w::FillOutline);
    kit::detail::Pane *pane = w::detail::pane(0);
    const QImage drawing = pane->canvas().copy();
    const auto shown = [pane] {
        return pane->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    ASSERT_EQ(shown(), drawing.convertToFormat(QImage::Format_RGB32));

    // A drag box in yellow: shown inverting what lies under it (white to blue, red to
    // green), the drawing itself untouched; drawn again, it is gone.
    w::IGrPlotMode(w::PlotXOR);
    w::IGrColourN(kit::rgb(255, 255, 0));
    w::IGrRectangle(30, 30, 90, 90);
    EXPECT_EQ(pane->canvas(), drawing);
    const auto near = [](const QImage &img, float x, float y, QColor c) {
        int ix = 0, iy = 0;
        w::IGrUnitsToPixels(x, y, ix, iy);
        for (int j = iy - 1; j <= iy + 1; ++j)
            for (int i = ix - 1; i <= ix + 1; ++i)
                if (img.pixelColor(i, j) == c)
                    return true;
        return false;
    };
    EXPECT_TRUE(near(shown(), 90, 75, QColor(0, 0, 255)));
    EXPECT_TRUE(near(shown(), 30, 45, QColor(0, 255, 0)));
    w::IGrRectangle(30, 30, 90, 90);
    EXPECT_EQ(shown(), drawing.convertToFormat(QImage::Format_RGB32));

    // Figures left behind go with a new picture: a clear, or a bitmap put on the window.
    for (int way = 0; way < 2; ++way) {
        w::IGrPlotMode(w::PlotXOR);
        w::IGrRectangle(30, 30, 90, 90);
        EXPECT_FALSE(pane->overlay().isNull());
        w::IGrPlotMode(w::PlotNormal);
        if (way == 0) {
            w::IGrAreaClear();
        } else {
            w::WindowSelect(0);
            w::WBitmapPut(bitmap);
        }
        EXPECT_TRUE(pane->overlay().isNull()) << way;
        EXPECT_EQ(shown(), pane->canvas().convertToFormat(QImage::Format_RGB32)) << way;
    }
}

TEST_F(Graphics, TextsAreUtf8AndMeasured) {
    w::IGrCharSize(0.4f);
    const auto ink_of = [this](const char *text) {
        w::IGrAreaClear();
        w::IGrCharOut(20, 30, text);
        return std::make_pair(inked(), image().copy());
    };
    const auto [a, a_image] = ink_of("A");
    const auto [ring, ring_image] = ink_of("\u00C5");
    // One letter as wide as A, with its ring above it: not the two characters its bytes
    // are in Latin-1.
    EXPECT_NEAR(ring.width(), a.width(), 2);
    EXPECT_LT(ring.top(), a.top());
    EXPECT_EQ(ring.bottom(), a.bottom());
    // A byte that is no UTF-8 is the Latin-1 letter of an older file.
    EXPECT_EQ(ink_of("\xC5").second, ring_image);

    // Widths in world units of x: the letter's, and twice as much for twice the text.
    EXPECT_NEAR(w::IGrCharLength("\u00C5"), w::IGrCharLength("A"), 0.5f);
    const float two = w::IGrCharLength("WW"), four = w::IGrCharLength("WWWW");
    EXPECT_GT(two, 0);
    EXPECT_NEAR(four, 2 * two, 1.0f);
    const QRect box = ink_of("WWWW").first;
    EXPECT_NEAR(four, box.width(), 4); // one unit a pixel here
}

TEST_F(Graphics, BitmapsCopiedToAndFromAPane) {
    w::WindowOpen(-1, -1, 400, 300, 0, "Bitmaps");
    flush();
    w::IGrColourN(kit::rgb(255, 0, 0));
    w::IGrFillPattern(w::FillSolid);
    w::IGrRectangle(0, 0, 50, 50);
    w::WindowSelect(0);
    w::WBitmapPut(bitmap);
    const QImage &pane = w::detail::pane(0)->canvas();
    EXPECT_EQ(pane.pixelColor(10, 90), Red);
    EXPECT_EQ(pane.pixelColor(60, 90), White);

    // Drawn on the pane, taken back into another bitmap.
    w::IGrSelect(w::DrawWin, 0);
    w::IGrArea(0, 0, 1, 1);
    w::IGrUnits(0, 0, 1, 1);
    w::IGrColourN(kit::rgb(0, 0, 255));
    w::IGrRectangle(0.9f, 0.9f, 1, 1);
    int copy = 0;
    w::WBitmapCreate(copy, 1, 1);
    w::WBitmapGet(copy);
    const QImage *c = w::detail::bitmap_image(copy);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->size(), pane.size());
    EXPECT_EQ(c->pixelColor(pane.width() - 3, 2), Blue);
    const std::string file = scratch("bitmap.bmp");
    EXPECT_TRUE(w::WBitmapSave(copy, file));
    EXPECT_EQ(QImage(QString::fromStdString(file)).pixelColor(pane.width() - 3, 2), Blue);
    w::WBitmapDestroy(copy);
    EXPECT_EQ(w::detail::bitmap_image(copy), nullptr);
    EXPECT_FALSE(w::WBitmapSave(copy, file));
}

TEST_F(Graphics, PresentationGraphics) {
    w::IGrColourN(0);
    w::IGrCharSize(0.05f);
    w::IPgNewPlot(2);
    w::IPgUnits(10, 0, 30, 1000);
    w::IPgStyle(1, 4, 0, kit::rgb(255, 0, 0));
    w::IPgStyle(2, 0, 1, kit::rgb(0, 0, 255));
    const float x1[] = {15, 25}, y1[] = {500, 250};
    const float x2[] = {10, 30}, y2[] = {900, 900};
    w::IGrMarkerSize(0.03f);
    w::IPgXYPairs(x1, y1);
    w::IPgXYPairs(x2, y2);
    w::IPgBorder();
    w::IPgXScale("TN");
    w::IPgYScale("TN");
    w::IPgXLabel("2theta");
    float gx = 0, gy = 0;
    w::IPgUnitsToGrUnits(15, 500, gx, gy);
    int ix = 0, iy = 0;
    w::IGrUnitsToPixels(gx, gy, ix, iy);
    EXPECT_EQ(at(ix, iy), Red);
    w::IPgUnitsToGrUnits(20, 900, gx, gy);
    w::IGrUnitsToPixels(gx, gy, ix, iy);
    EXPECT_EQ(at(ix, iy), Blue);
    float px = 0, py = 0;
    w::IPgUnitsFromGrUnits(gx, gy, px, py);
    EXPECT_NEAR(px, 20, 1e-3);
    EXPECT_NEAR(py, 900, 1e-2);
    // The frame's corner, and numbers below the frame.
    w::IPgUnitsToGrUnits(10, 0, gx, gy);
    w::IGrUnitsToPixels(gx, gy, ix, iy);
    EXPECT_EQ(at(ix, iy - 1), QColor(0, 0, 0));
    bool numbers = false;
    for (int y = iy + 2; y < image().height(); ++y)
        for (int x = 0; x < image().width(); ++x)
            numbers = numbers || at(x, y) != White;
    EXPECT_TRUE(numbers);
}

TEST_F(Graphics, TextFacesJustifiedAndEllipses) {
    // Centred and right-aligned texts stand on the point from each side.
    w::IGrColourN(kit::rgb(255, 0, 0));
    w::WGrTextFont(w::FfHelvetica, w::FontBold, 0.05f, 0.3f);
    w::IGrCharJustify('C');
    w::IGrCharOut(100, 40, "nnnn");
    const QRect c = inked();
    EXPECT_NEAR((c.left() + c.right()) / 2.0, 100, 3);
    // Four characters 0.05 of the width wide each, a character of average width.
    EXPECT_NEAR(c.width(), 40, 12);
    w::IGrAreaClear();
    w::IGrCharJustify('R');
    w::IGrCharOut(100, 40, "nnnn");
    EXPECT_NEAR(inked().right(), 100, 3);
    w::WGrTextFontReset();
    w::IGrCharJustify('L');
    w::IGrAreaClear();
    w::IGrFillPattern(w::FillSolid);
    w::IGrColourN(kit::rgb(0, 0, 255));
    w::IGrEllipse(100, 50, 20, 0.5f);
    const QRect e = inked();
    EXPECT_NEAR(e.width(), 40, 2);
    EXPECT_NEAR(e.height(), 20, 2);
    EXPECT_EQ(at(100, 50), Blue);
}

TEST_F(Graphics, PlotBoxOnAnAreaOfTheGraphicsUnits) {
    // The graphics units 0..200 x 0..100 here; the box from 0.15 to 0.85 of them.
    w::IPgArea(0.15f, 0.15f, 0.85f, 0.85f);
    w::IPgNewPlot(1);
    w::IPgUnits(0, 0, 10, 10);
    float gx = 0, gy = 0;
    w::IPgUnitsToGrUnits(0, 0, gx, gy);
    EXPECT_NEAR(gx, 30, 1e-4);
    EXPECT_NEAR(gy, 15, 1e-4);
    w::IPgUnitsToGrUnits(10, 10, gx, gy);
    EXPECT_NEAR(gx, 170, 1e-4);
    EXPECT_NEAR(gy, 85, 1e-4);
    float px = 0, py = 0;
    w::IPgUnitsFromGrUnits(100, 50, px, py);
    EXPECT_NEAR(px, 5, 1e-5);
    EXPECT_NEAR(py, 5, 1e-5);
    w::IPgBorder();
    EXPECT_EQ(at(30, 50), QColor(0, 0, 0));
    EXPECT_EQ(at(20, 50), White);
    // A box of no extent is refused; the kit's own box comes back when asked for.
    w::IPgArea(0.5f, 0.2f, 0.5f, 0.9f);
    w::IPgUnitsToGrUnits(0, 0, gx, gy);
    EXPECT_NEAR(gx, 30, 1e-4);
    w::IPgArea(0.12f, 0.12f, 0.96f, 0.92f);
}

} // namespace
