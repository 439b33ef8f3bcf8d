#include "tools/ks_studio/window/gl_drawing.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <vector>

namespace lkrn_ks_studio_window {

using lkrn_studio_draw::Colour;
using lkrn_studio_draw::Shape;
using lkrn_studio_draw::Vec3;

Gl_Drawing::Gl_Drawing() : quadric_(gluNewQuadric()) {
    gluQuadricNormals(quadric_, GLU_SMOOTH);
    gluQuadricDrawStyle(quadric_, GLU_FILL);
}

Gl_Drawing::~Gl_Drawing() {
    gluDeleteQuadric(quadric_);
}

unsigned Gl_Drawing::gen_lists(int n) {
    return glGenLists(n);
}
void Gl_Drawing::delete_lists(unsigned first, int n) {
    if (first != 0 && n > 0)
        glDeleteLists(first, n);
}
void Gl_Drawing::new_list(unsigned name) {
    glNewList(name, GL_COMPILE);
}
void Gl_Drawing::end_list() {
    glEndList();
}
void Gl_Drawing::call_list(unsigned name) {
    glCallList(name);
}
void Gl_Drawing::push() {
    glPushMatrix();
}
void Gl_Drawing::pop() {
    glPopMatrix();
}
void Gl_Drawing::translate(float x, float y, float z) {
    glTranslatef(x, y, z);
}
void Gl_Drawing::rotate(float degrees, float x, float y, float z) {
    glRotatef(degrees, x, y, z);
}
void Gl_Drawing::scale(float x, float y, float z) {
    glScalef(x, y, z);
}
void Gl_Drawing::material(const Colour &rgba) {
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, rgba.data());
}
void Gl_Drawing::colour(const Colour &rgba) {
    glColor4fv(rgba.data());
}
void Gl_Drawing::line_width(float width) {
    glLineWidth(width);
}
void Gl_Drawing::lines(std::span<const Vec3> ends) {
    glBegin(GL_LINES);
    for (const Vec3 &v : ends)
        glVertex3fv(v.data());
    glEnd();
}
void Gl_Drawing::lighting(bool on) {
    if (on)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
}

// Axis letters as line glyphs in a unit square standing on the current position.
void Gl_Drawing::letter(char c) {
    static const std::vector<std::array<float, 4>> a = {{0.8f, 0, 0.8f, 0.6f},
                                                        {0.8f, 0.6f, 0.2f, 0.6f},
                                                        {0.2f, 0.6f, 0.2f, 0},
                                                        {0.2f, 0, 0.8f, 0},
                                                        {0.2f, 0.3f, 0.8f, 0.3f}};
    static const std::vector<std::array<float, 4>> b = {
        {0.2f, 0, 0.2f, 1}, {0.2f, 0.6f, 0.8f, 0.6f}, {0.8f, 0.6f, 0.8f, 0}, {0.8f, 0, 0.2f, 0}};
    static const std::vector<std::array<float, 4>> cc = {
        {0.8f, 0.6f, 0.2f, 0.6f}, {0.2f, 0.6f, 0.2f, 0}, {0.2f, 0, 0.8f, 0}};
    const std::vector<std::array<float, 4>> *strokes = c == 'a'   ? &a
                                                       : c == 'b' ? &b
                                                       : c == 'c' ? &cc
                                                                  : nullptr;
    if (!strokes)
        return;
    glPushAttrib(GL_LIGHTING_BIT);
    glDisable(GL_LIGHTING);
    glBegin(GL_LINES);
    for (const auto &s : *strokes) {
        glVertex3f(s[0] * 0.5f, s[1] * 0.5f, 0);
        glVertex3f(s[2] * 0.5f, s[3] * 0.5f, 0);
    }
    glEnd();
    glPopAttrib();
}

void Gl_Drawing::orient(bool inside) {
    gluQuadricOrientation(quadric_, inside ? GLU_INSIDE : GLU_OUTSIDE);
}
void Gl_Drawing::sphere(double radius, int slices, int stacks) {
    orient(false);
    gluSphere(quadric_, radius, slices, stacks);
}
void Gl_Drawing::cylinder(double base, double top, double height, int slices, int stacks,
                          bool inside) {
    orient(inside);
    gluCylinder(quadric_, base, top, height, slices, stacks);
}
void Gl_Drawing::disk(double inner, double outer, int slices, int loops, bool inside) {
    orient(inside);
    gluDisk(quadric_, inner, outer, slices, loops);
}
void Gl_Drawing::begin(Shape shape) {
    switch (shape) {
    case Shape::Triangles:
        glBegin(GL_TRIANGLES);
        break;
    case Shape::Triangle_Fan:
        glBegin(GL_TRIANGLE_FAN);
        break;
    case Shape::Line_Strip:
        glBegin(GL_LINE_STRIP);
        break;
    case Shape::Lines:
        glBegin(GL_LINES);
        break;
    }
}
void Gl_Drawing::normal(const Vec3 &v) {
    glNormal3fv(v.data());
}
void Gl_Drawing::vertex(const Vec3 &v) {
    glVertex3fv(v.data());
}
void Gl_Drawing::end() {
    glEnd();
}
void Gl_Drawing::push_attrib(unsigned mask) {
    glPushAttrib(mask);
}
void Gl_Drawing::pop_attrib() {
    glPopAttrib();
}

} // namespace lkrn_ks_studio_window
