// The kit's 3D layer: the current transformation (a turn, then a move in the turned frame),
// revolved solids, facets it refuses, texts and their extents, the counts, the .w3d file and
// its failure; a facet drawn into a child window (grabbed frame) and into a PostScript hard
// copy; texts over the model in a grab of the window.
#include "gui-kit/w3d.h"

#include <QTest>
#include <QWheelEvent>

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>

#include "gui-kit/w3d_detail.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace w = lkrn_winteracter;
using w::detail::w3d_model;

void expect_near(const std::array<float, 3> &a, float x, float y, float z) {
    EXPECT_NEAR(a[0], x, 1e-5f);
    EXPECT_NEAR(a[1], y, 1e-5f);
    EXPECT_NEAR(a[2], z, 1e-5f);
}

TEST(W3d_Model, TurnThenMoveInTheTurnedFrame) {
    w::W3dModelNew(10, 10, 2);
    w::W3dReset();
    w::W3dRotate(-90, 3); // y of the frame along world +x
    w::W3dTranslate(0, 2, 1);
    const float x[1] = {0}, y[1] = {1}, z[1] = {0};
    w::W3dVertices(x, y, z, 1);
    // Origin at turned (0, 2, 1) = world (2, 0, 1); local y = 1 adds one more along x.
    expect_near(w3d_model().vertices[0], 3, 0, 1);
    // Turns compose in the turned frame: -90 about x, then -90 about the new z, take local
    // y to world x and local x to world z (the profile-axis title's frame).
    w::W3dReset();
    w::W3dRotate(-90, 1);
    w::W3dRotate(-90, 3);
    w::W3dVertices(x, y, z, 1);
    expect_near(w3d_model().vertices[1], 1, 0, 0);
    const float xx[1] = {1};
    w::W3dVertices(xx, z, z, 1);
    expect_near(w3d_model().vertices[2], 0, 0, 1);
}

TEST(W3d_Model, RevolvedSolidsFacetsAndCounts) {
    w::W3dModelNew(3, 9, 30);
    w::W3dReset();
    w::W3dRotate(90, 1); // the revolution axis along world z
    w::W3dMaterialN(6);
    const float r[3] = {0, 0.5f, 0}, h[3] = {-1, 0, 1};
    w::W3dRevolve(r, h, 3, 8);
    EXPECT_EQ(w::W3dInfo(1), 24);
    EXPECT_EQ(w::W3dInfo(2), 16);
    EXPECT_EQ(w::W3dInfo(3), 3); // the capacities asked for, though the model grew past them
    EXPECT_EQ(w::W3dInfo(4), 9);
    expect_near(w3d_model().vertices[0], 0, 0, -1);
    expect_near(w3d_model().vertices[23], 0, 0, 1);
    for (int s = 8; s < 16; ++s)
        EXPECT_NEAR(std::hypot(w3d_model().vertices[s][0], w3d_model().vertices[s][1]), 0.5f,
                    1e-5f);
    EXPECT_EQ(w3d_model().facets[0].material, 6);

    const int closed[5] = {1, 2, 10, 9, 1}, outside[4] = {1, 2, 25, 9}, two[2] = {1, 2};
    w::W3dFacet(closed, 5, 2);
    w::W3dFacet(outside, 4, 2);
    w::W3dFacet(two, 2, 2);
    ASSERT_EQ(w::W3dInfo(2), 17);
    EXPECT_EQ(w3d_model().facets.back().vertices, (std::vector<int>{0, 1, 9, 8}));

    float width = 0, height = 0, depth = 1;
    w::W3dTextExtent("10.0", width, height, depth);
    float wide = 0;
    w::W3dTextExtent("10000.00 ", wide, height, depth);
    EXPECT_FLOAT_EQ(wide, 2 * width);
    EXPECT_EQ(depth, 0);
    w::W3dText("   ");
    w::W3dTextFont("f", 2);
    w::W3dText(" 42.5 ");
    ASSERT_EQ(w::W3dInfo(6), 1);
    EXPECT_EQ(w3d_model().texts[0].text, "42.5");
    EXPECT_EQ(w3d_model().texts[0].option, 2);
}

using W3d_Kit = lkrn_test_support::Kit_Test;

TEST_F(W3d_Kit, SavesTheModelOrSaysItCouldNot) {
    w::W3dModelNew(4, 1, 1);
    w::W3dReset();
    const float x[4] = {0, 1, 1, 0}, y[4] = {0, 0, 1, 1}, z[4] = {0, 0, 0, 0.5f};
    w::W3dVertices(x, y, z, 4);
    const int f[4] = {1, 2, 3, 4};
    w::W3dFacet(f, 4, 1);
    w::W3dMaterial(1, 255 + 256 * 128);
    const std::string file = scratch("quad.w3d");
    ASSERT_TRUE(w::W3dSave(file));
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "W3D 1\n"
                          "materials       1\n"
                          "     1   255   128     0\n"
                          "vertices       4\n"
                          "   0.0000000E+00   0.0000000E+00   0.0000000E+00\n"
                          "   1.0000000E+00   0.0000000E+00   0.0000000E+00\n"
                          "   1.0000000E+00   1.0000000E+00   0.0000000E+00\n"
                          "   0.0000000E+00   1.0000000E+00   5.0000000E-01\n"
                          "facets       1\n"
                          "     1     4        1        2        3        4\n"
                          "texts       0\n");
    EXPECT_FALSE(w::W3dSave(scratch("no-such-folder") + "/quad.w3d"));
}

TEST_F(W3d_Kit, AFacetInTheWindowAndInAHardCopy) {
    w::WindowOpen(-1, -1, 400, 300, 0, "3D");
    int window = 0;
    w::WindowOpenChild(window, 0, 0, 320, 240, "GL");
    w::W3dModelNew(4, 1, 1);
    w::W3dReset();
    const float x[4] = {-1, 1, 1, -1}, y[4] = {-1, -1, 1, 1}, z[4] = {0, 0, 0, 0};
    w::W3dVertices(x, y, z, 4);
    const int f[4] = {1, 2, 3, 4};
    w::W3dFacet(f, 4, 1);
    w::W3dMaterial(1, 255 + 256 * 128); // red 255, green 128
    w::W3dBackground(192 + 256 * 192 + 65536 * 192);
    w::W3dSelectWindow(window);
    w::W3dEye(0, 0, 4);
    w::W3dLight(0, 0, 10);
    w::W3dRender(w::W3dSolid);
    flush();
    QImage frame = w::detail::w3d_picture();
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(frame.pixelColor(frame.width() / 2, frame.height() / 2), QColor(255, 128, 0));
    EXPECT_EQ(frame.pixelColor(2, 2), QColor(192, 192, 192));
    // Wireframe: the edges in the drawing colour, the inside empty.
    w::W3dColour(65536 * 255);
    w::W3dRender(w::W3dWireframe);
    frame = w::detail::w3d_picture();
    EXPECT_EQ(frame.pixelColor(frame.width() / 2, frame.height() / 2), QColor(192, 192, 192));
    int edge = 0;
    for (int px = 0; px < frame.width(); ++px)
        edge += frame.pixelColor(px, frame.height() / 2) == QColor(0, 0, 255);
    EXPECT_GE(edge, 2);

    const std::string ps = scratch("facet.ps");
    w::IGrHardCopySelect(w::HcPostScript);
    w::IGrSelect(w::DrawWin, window);
    ASSERT_TRUE(w::IGrHardCopy("S", ps));
    w::W3dRender(w::W3dSolid);
    ASSERT_TRUE(w::IGrHardCopy("E"));
    std::ifstream in(ps);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("1.0000 0.5020 0.0000 setrgbcolor"), std::string::npos);
    EXPECT_NE(text.str().find("closepath fill"), std::string::npos);
    w::W3dSelectWindow(0);
    w::WindowCloseChild(window);
}

TEST_F(W3d_Kit, TextsAreDrawnAtTheirAnchorsOverTheFacets) {
    w::WindowOpen(-1, -1, 400, 300, 0, "3D");
    int window = 0;
    w::WindowOpenChild(window, 0, 0, 320, 240, "GL");
    w::W3dModelNew(4, 1, 2);
    w::W3dReset();
    const float x[4] = {-1, 1, 1, -1}, y[4] = {-1, -1, 1, 1}, z[4] = {0, 0, 0, 0};
    w::W3dVertices(x, y, z, 4);
    const int f[4] = {1, 2, 3, 4};
    w::W3dFacet(f, 4, 1);
    w::W3dMaterial(1, 255 + 256 * 128);
    w::W3dMaterial(2, 0);
    w::W3dMaterialN(2);
    w::W3dTextFont("f", 1);
    // One label over the facet's centre, one over the background on its left.
    w::W3dReset();
    w::W3dTranslate(0, 0, 0.1f);
    w::W3dText("50.0");
    w::W3dReset();
    w::W3dTranslate(-1.6f, 0, 0);
    w::W3dText("10.0");
    w::W3dBackground(192 + 256 * 192 + 65536 * 192);
    w::W3dSelectWindow(window);
    w::W3dEye(0, 0, 6);
    w::W3dLight(0, 0, 10);
    w::W3dRender(w::W3dGouraud);
    flush();
    // Grabbed through the window, as pictures of the whole window are taken.
    const QImage frame = w::detail::pane(window)->grab().toImage();
    ASSERT_FALSE(frame.isNull());
    // Dark text pixels in a box around each anchor's picture position.
    const auto dark_near = [&](double nx, double ny) {
        const int cx = static_cast<int>((nx + 1) / 2 * frame.width()),
                  cy = static_cast<int>((1 - ny) / 2 * frame.height());
        int n = 0;
        for (int py = std::max(cy - 20, 0); py < std::min(cy + 20, frame.height()); ++py)
            for (int px = std::max(cx - 30, 0); px < std::min(cx + 30, frame.width()); ++px) {
                const QColor c = frame.pixelColor(px, py);
                n += c.red() < 80 && c.green() < 80 && c.blue() < 80;
            }
        return n;
    };
    const double focal = 1 / std::tan(12.5 * 3.14159265358979 / 180),
                 aspect = static_cast<double>(frame.width()) / frame.height();
    EXPECT_GT(dark_near(0, 0), 10);
    EXPECT_GT(dark_near(-1.6 * focal / 6 / aspect, 0), 10);
    w::W3dSelectWindow(0);
    w::WindowCloseChild(window);
}

TEST_F(W3d_Kit, TheWindowKeepsItsMouseUnderTheGlView) {
    w::WindowOpen(-1, -1, 400, 300, 0, "3D");
    int window = 0;
    w::WindowOpenChild(window, 0, 0, 320, 240, "GL");
    w::W3dSelectWindow(window);
    flush();
    drain();
    QWidget *pane = w::detail::pane(window);
    ASSERT_NE(pane, nullptr);
    // A press through the window system lands on the pane under the GL view.
    QTest::mousePress(pane->window()->windowHandle(), Qt::LeftButton, {},
                      pane->mapTo(pane->window(), QPoint(100, 80)));
    int itype = 0;
    w::Win_Message m;
    w::WMessagePeek(itype, m);
    EXPECT_EQ(itype, w::MouseButDown);
    EXPECT_EQ(m.win, window);
    EXPECT_EQ(m.value1, 1);
    QTest::mouseRelease(pane->window()->windowHandle(), Qt::LeftButton, {},
                        pane->mapTo(pane->window(), QPoint(100, 80)));
    drain();
    for (const auto &[delta, button] : {std::pair{120, 4}, std::pair{-120, 5}}) {
        QWheelEvent wheel(QPointF(50, 50), pane->mapToGlobal(QPointF(50, 50)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(pane, &wheel);
        w::WMessagePeek(itype, m);
        EXPECT_EQ(itype, w::MouseButDown);
        EXPECT_EQ(m.value1, button);
    }
    w::W3dSelectWindow(0);
    w::WindowCloseChild(window);
}

} // namespace
