// The kit's quadric meshes against GLU itself: each shape compiled into a display list by
// GLU and the mesh drawn from arrays, lit and turned the same way, give the same pixels.
#include "gui-kit/gl_quadrics.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "gui-kit/gl_view.h"
#include "tests/gui-kit/gl/gl_test_scene.h"
#include "tests/support/gui_kit_test.h"

namespace {

using Gl_Quadrics = lkrn_test_support::Kit_Test;
using lkrn_gui_kit::Gl_Mesh;

enum class Kind { Sphere, Cylinder, Disk };
// One shape, described once for both ways of drawing it, so that GLU and the kit get the same
// numbers.
struct Shape {
    const char *name;
    Kind kind;
    // Read by kind: a sphere uses a as its radius; a cylinder has base radius a, top radius b and
    // height c; a disk has inner radius a and outer radius b.
    double a, b, c;
    int slices, stacks;
    // Sets the side the normals face. The kit's sphere call takes no such argument, so sphere rows
    // must keep this false to match GLU.
    bool inside;
};

void light_and_turn(float angle) {
    lkrn_test_support::clear_lit_view();
    const float specular[] = {1, 1, 1, 1}, diffuse[] = {0.9f, 0.9f, 0.9f, 1},
                position[] = {0, 0, 50, 0}, colour[] = {0.8f, 0.1f, 0.1f, 1};
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMateriali(GL_FRONT, GL_SHININESS, 80);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // 2.4 units over the test's 240 pixels make 100 pixels to a unit, so a sphere of radius 0.9 is
    // about 180 pixels across.
    glOrtho(-1.2, 1.2, -1.2, 1.2, -12, 12);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    // The GL transforms the position by the current model-view, so setting it before the rotations
    // keeps the lamp fixed to the viewer while the shape turns. The last component, 0, makes it a
    // direction.
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glRotatef(angle, 0.3f, 1, 0.2f);
    glRotatef(33, 1, 0, 0);
    // Last call, so first applied to the vertices: a cylinder from z 0 to 1 becomes -0.4 to 0.6
    // and turns about a point inside it. The 33 degree tilt then keeps it from being seen end-on
    // at angle 0.
    glTranslatef(0, 0, -0.4f);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colour);
}

// The GL reads straight from the mesh's vectors, so they must stay alive and unchanged until the
// draw call returns. The count passed is of indices, three to a triangle.
void draw_mesh(const Gl_Mesh &m) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, m.positions.data());
    glNormalPointer(GL_FLOAT, 0, m.normals.data());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m.triangles.size()), GL_UNSIGNED_INT,
                   m.triangles.data());
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
}

} // namespace

TEST_F(Gl_Quadrics, MeshesDrawWhatGluDraws) {
    const Shape shapes[] = {{"sphere 20", Kind::Sphere, 0.9, 0, 0, 20, 20, false},
                            {"sphere 6", Kind::Sphere, 0.9, 0, 0, 6, 6, false},
                            {"sphere 13", Kind::Sphere, 0.7, 0, 0, 13, 13, false},
                            {"cylinder", Kind::Cylinder, 0.3, 0.3, 1.0, 20, 1, false},
                            {"cone", Kind::Cylinder, 0.6, 0.005, 0.8, 20, 1, false},
                            {"ribbon", Kind::Cylinder, 0.3, 0.3, 1.0, 2, 1, false},
                            {"inside out", Kind::Cylinder, 0.3, 0.1, 1.0, 15, 3, true},
                            {"cap inside", Kind::Disk, 0, 0.8, 0, 20, 1, true},
                            {"cap outside", Kind::Disk, 0, 0.8, 0, 20, 1, false},
                            {"ring", Kind::Disk, 0.2, 0.8, 0, 12, 3, false}};
    lkrn_gui_kit::Gl_View view;
    view.resize(240, 240);
    GLUquadric *q = nullptr;
    const Shape *shape = nullptr;
    bool from_glu = true;
    float angle = 0;
    view.on_paint = [&](QOpenGLFunctions &) {
        light_and_turn(angle);
        // With no shape chosen yet, the paint ends at the cleared view, which gives the empty
        // picture used below.
        if (!shape)
            return;
        if (from_glu) {
            if (!q) {
                q = gluNewQuadric();
                gluQuadricNormals(q, GLU_SMOOTH);
                gluQuadricDrawStyle(q, GLU_FILL);
            }
            // Set at each paint because the quadric is shared: an inside-out shape would otherwise
            // pass its orientation on to the next.
            gluQuadricOrientation(q, shape->inside ? GLU_INSIDE : GLU_OUTSIDE);
            // As the viewer draws them: compiled into a list, then called.
            const GLuint list = glGenLists(1);
            glNewList(list, GL_COMPILE);
            if (shape->kind == Kind::Sphere)
                gluSphere(q, shape->a, shape->slices, shape->stacks);
            else if (shape->kind == Kind::Cylinder)
                gluCylinder(q, shape->a, shape->b, shape->c, shape->slices, shape->stacks);
            else
                gluDisk(q, shape->a, shape->b, shape->slices, shape->stacks);
            glEndList();
            glCallList(list);
            glDeleteLists(list, 1);
            return;
        }
        Gl_Mesh m;
        if (shape->kind == Kind::Sphere)
            lkrn_gui_kit::quadric_sphere(m, shape->a, shape->slices, shape->stacks);
        else if (shape->kind == Kind::Cylinder)
            lkrn_gui_kit::quadric_cylinder(m, shape->a, shape->b, shape->c, shape->slices,
                                           shape->stacks, shape->inside);
        else
            lkrn_gui_kit::quadric_disk(m, shape->a, shape->b, shape->slices, shape->stacks,
                                       shape->inside);
        draw_mesh(m);
    };
    view.show();
    flush();
    const QImage empty = view.picture();
    for (const Shape &s : shapes) {
        // Two blank pictures would also be equal, so at least one angle must show something of the
        // shape.
        bool shown = false;
        for (const float a : {0.0f, 37.0f, 111.0f}) {
            shape = &s;
            angle = a;
            from_glu = true;
            const QImage glu = view.picture();
            from_glu = false;
            const QImage ours = view.picture();
            shown = shown || glu != empty;
            EXPECT_EQ(glu, ours) << s.name << " turned " << a;
        }
        EXPECT_TRUE(shown) << s.name;
    }
    // The quadric outlives single paints and is freed here once, if a paint made it.
    view.makeCurrent();
    if (q)
        gluDeleteQuadric(q);
    view.doneCurrent();
}
