// The 3D layer: a triangle drawn with OpenGL 2.1 calls shows its colour at the centre and the
// clear colour at a corner of the grabbed picture.
#include "gui-kit/gl_view.h"

#include <GL/gl.h>

#include "tests/support/gui_kit_test.h"

namespace {

using Gl_View_Test = lkrn_test_support::Kit_Test;

TEST_F(Gl_View_Test, ATriangleInFixedFunctionCalls) {
    lkrn_gui_kit::Gl_View view;
    view.resize(200, 160);
    view.on_paint = [](QOpenGLFunctions &gl) {
        gl.glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The fixed-function calls of OpenGL 2.1, as the viewers draw atoms and bonds.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor3f(1.0f, 0.0f, 0.0f);
        glBegin(GL_TRIANGLES);
        glVertex2f(-0.8f, -0.8f);
        glVertex2f(0.8f, -0.8f);
        glVertex2f(0.0f, 0.8f);
        glEnd();
    };
    view.show();
    flush();
    const QImage img = view.picture();
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(view.version().startsWith("2.1") || view.version().startsWith("4.") ||
                view.version().startsWith("3."))
        << view.version().toStdString();
    EXPECT_EQ(img.pixelColor(img.width() / 2, img.height() / 2), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(2, 2), QColor(0, 0, 255));
}

} // namespace
