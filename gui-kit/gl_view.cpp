/*
 * Implements an OpenGL widget whose drawing comes from callbacks. Qt calls the initialise, resize
 * and paint overrides, and each runs its callback, if set, through kit_guard, so that a program
 * stop does not unwind through Qt.
 */
#include "gui-kit/gl_view.h"

#include <QSurfaceFormat>

#include "gui-kit/kit_app.h"

namespace lkrn_gui_kit {

void use_gl21_format() {
    QSurfaceFormat f;
    f.setRenderableType(QSurfaceFormat::OpenGL);
    f.setVersion(2, 1);
    f.setProfile(QSurfaceFormat::CompatibilityProfile);
    f.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(f);
}

Gl_View::Gl_View(QWidget *parent) : QOpenGLWidget(parent) {
    // Starting from the present format keeps its other settings; Qt needs the change before the
    // context is made.
    QSurfaceFormat f = format();
    f.setVersion(2, 1);
    f.setProfile(QSurfaceFormat::CompatibilityProfile);
    f.setDepthBufferSize(24);
    setFormat(f);
}

void Gl_View::initializeGL() {
    // Must come first: the GL calls below go through the functions it resolves.
    initializeOpenGLFunctions();
    version_ = QString::fromLatin1(reinterpret_cast<const char *>(glGetString(GL_VERSION)));
    if (on_init)
        kit_guard([this] { on_init(*this); });
}

void Gl_View::paintGL() {
    if (on_paint)
        kit_guard([this] { on_paint(*this); });
}

void Gl_View::resizeGL(int width, int height) {
    glViewport(0, 0, width, height);
    if (on_resize)
        kit_guard([&] { on_resize(width, height); });
}

QImage Gl_View::picture() {
    return grabFramebuffer();
}

} // namespace lkrn_gui_kit
