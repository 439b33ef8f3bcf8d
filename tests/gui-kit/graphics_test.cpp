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

} // namespace
