// The 3D layer: a view over OpenGL 2.1 (compatibility) calls that hands its set-up, paint
// and resize steps to the program, and shows what it drew (gl_view.cpp).
#pragma once

#include <QImage>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>

#include <functional>

namespace lkrn_gui_kit {

class Gl_View : public QOpenGLWidget, protected QOpenGLFunctions {
public:
    explicit Gl_View(QWidget *parent = nullptr);
    // The program's steps; each runs with the view's context current. Paint gets the
    // functions of the context to draw with. Each is optional: an unset step draws nothing.
    std::function<void(QOpenGLFunctions &)> on_init;
    std::function<void(QOpenGLFunctions &)> on_paint;
    std::function<void(int width, int height)> on_resize;
    // The GL version the context reports ("2.1 Mesa ...").
    QString version() const { return version_; }
    // Draws once more and returns the picture.
    QImage picture();

protected:
    void initializeGL() override;
    void paintGL() override;
    void resizeGL(int width, int height) override;

private:
    QString version_;
};

// The format every 3D view asks for: OpenGL 2.1, compatibility profile, a depth buffer.
void use_gl21_format();

} // namespace lkrn_gui_kit
