// The 3D layer's drawing: the OpenGL target over a window's pane, the render methods with
// the light and the eye, texts projected onto the picture, and the depth-sorted drawing into
// an open hard copy.
#include <QEvent>
#include <QOpenGLPaintDevice>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "gui-kit/gl_view.h"
#include "gui-kit/w3d.h"
#include "gui-kit/w3d_detail.h"
#include "gui-kit/wint_detail.h"

namespace lkrn_winteracter {

namespace kd = lkrn_gui_kit::detail;
using detail::W3d_Vec;

namespace {

W3d_Vec sub(const W3d_Vec &a, const W3d_Vec &b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
W3d_Vec cross(const W3d_Vec &a, const W3d_Vec &b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float dot(const W3d_Vec &a, const W3d_Vec &b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
W3d_Vec unit(const W3d_Vec &a) {
    const float n = std::sqrt(dot(a, a));
    // A zero vector comes back as zero instead of dividing by 0. camera() tests for that result to
    // find directions it cannot use.
    return n > 0 ? W3d_Vec{a[0] / n, a[1] / n, a[2] / n} : W3d_Vec{0, 0, 0};
}

// The eye's frame and the perspective that holds the whole model.
struct Camera {
    W3d_Vec right, up, back; // eye axes: x, y, and z pointing away from the target
    W3d_Vec eye;
    float focal = 1;  // 1 / tan(half the vertical field)
    float aspect = 1; // width / height
    float near_ = 0.1f, far_ = 100;

    // Eye coordinates of a point.
    W3d_Vec to_eye(const W3d_Vec &p) const {
        const W3d_Vec d = sub(p, eye);
        return {dot(d, right), dot(d, up), dot(d, back)};
    }
    // Normalised device x, y in -1..1; false behind the eye.
    bool project(const W3d_Vec &p, float &x, float &y) const {
        const W3d_Vec e = to_eye(p);
        // Points in front of the eye have a negative z here, since the z axis points back from the
        // target. The small margin also keeps the divisions below away from 0.
        if (e[2] >= -1e-6f)
            return false;
        // At the 25 degree field the focal value is about 4.51, so a point 1 to the right and 10
        // ahead, at aspect 1.5, gives x = 4.51 * 0.1 / 1.5, about 0.30. Points outside the picture
        // give values beyond 1 and are not clipped here.
        x = focal * e[0] / (-e[2]) / aspect;
        y = focal * e[1] / (-e[2]);
        return true;
    }
};

Camera camera(float aspect) {
    const auto &v = detail::w3d_view();
    const auto &m = detail::w3d_model();
    Camera c;
    c.eye = v.eye;
    c.back = unit(sub(v.eye, v.target));
    // With the eye on its target there is no direction to look in, so the view falls back to
    // looking along negative z.
    if (dot(c.back, c.back) == 0)
        c.back = {0, 0, 1};
    c.right = unit(cross(v.up, c.back));
    // An up direction parallel to the line of sight gives a zero cross product, as when looking
    // straight down with y up. The z axis then stands in for up.
    if (dot(c.right, c.right) == 0)
        c.right = unit(cross(W3d_Vec{0, 0, 1}, c.back));
    // Both factors are perpendicular unit vectors, so the result needs no scaling. It replaces the
    // given up direction, which need not be at right angles to the line of sight.
    c.up = cross(c.back, c.right);
    // A field of 25 degrees: the plotter's model at its start distance fills a third of it.
    c.focal = static_cast<float>(1 / std::tan(12.5 * std::numbers::pi / 180));
    c.aspect = aspect > 0 ? aspect : 1;
    // Near and far planes around the model as seen from the eye.
    float lo = 1e30f, hi = 0;
    for (const auto &p : m.vertices) {
        const float d = -c.to_eye(p)[2];
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    // This holds when the model has no vertices or they lie behind the eye; a fixed range then
    // keeps the planes usable.
    if (hi <= 0) {
        lo = 0.1f;
        hi = 100;
    }
    c.far_ = hi * 1.1f + 1;
    // The eye may stand inside the model, which makes lo small or negative, but glFrustum needs a
    // positive near plane. The floor also limits far to near to 10000 to 1, for depth precision. A
    // model 19 to 21 away gets far 24.1 and near 9.5.
    c.near_ = std::max(lo * 0.5f, c.far_ * 1e-4f);
    return c;
}

// Normals of the facets and, for smooth shading, of the vertices (sums of their facets').
struct Normals {
    std::vector<W3d_Vec> facet, vertex;
    void compute(const detail::W3d_Model &m) {
        facet.resize(m.facets.size());
        vertex.assign(m.vertices.size(), W3d_Vec{0, 0, 0});
        for (std::size_t i = 0; i < m.facets.size(); ++i) {
            const auto &f = m.facets[i].vertices;
            W3d_Vec n{0, 0, 0};
            // Newell's sum: right for any planar polygon, robust for near-degenerate ones.
            for (std::size_t k = 0; k < f.size(); ++k) {
                const W3d_Vec &a = m.vertices[f[k]], &b = m.vertices[f[(k + 1) % f.size()]];
                n[0] += (a[1] - b[1]) * (a[2] + b[2]);
                n[1] += (a[2] - b[2]) * (a[0] + b[0]);
                n[2] += (a[0] - b[0]) * (a[1] + b[1]);
            }
            // Vertices running counter-clockwise as seen give a normal towards the viewer. Scaling
            // to length 1 before the sums below makes a small facet count as much at a vertex as a
            // large one.
            facet[i] = unit(n);
            for (int v : f)
                for (int k = 0; k < 3; ++k)
                    vertex[v][k] += facet[i][k];
        }
        for (auto &n : vertex)
            n = unit(n);
    }
};

void gl_colour(int rgb) {
    glColor3ub(static_cast<GLubyte>(rgb & 255), static_cast<GLubyte>((rgb >> 8) & 255),
               static_cast<GLubyte>((rgb >> 16) & 255));
}

// The quadrilaterals of each material as index lists, drawn from vertex arrays; the other
// facets one by one.
struct Quad_Groups {
    std::vector<std::pair<int, std::vector<GLuint>>> groups; // material, 4 indices a facet
    std::vector<std::size_t> others;
    void compute(const detail::W3d_Model &m) {
        groups.clear();
        others.clear();
        for (std::size_t i = 0; i < m.facets.size(); ++i) {
            const auto &f = m.facets[i];
            if (f.vertices.size() != 4) {
                others.push_back(i);
                continue;
            }
            // A group is a run of neighbouring facets of one material, not a collection over the
            // model: quads with materials 1, 1, 2, 1 make three groups.
            if (groups.empty() || groups.back().first != f.material)
                groups.emplace_back(f.material, std::vector<GLuint>{});
            for (int v : f.vertices)
                groups.back().second.push_back(static_cast<GLuint>(v));
        }
    }
};

// The guarded pointers turn null when Qt destroys the pane together with its children, so view,
// not handle, tells whether a target exists. The cache serial starts at -1, which no model has, so
// the first drawing fills the caches.
struct Target {
    int handle = 0;
    QPointer<lkrn_gui_kit::Gl_View> view;
    QPointer<QObject> filter;
    int background = 0xC0C0C0;
    // Caches of the model drawn last: its serial and counts.
    int serial = -1;
    std::size_t vertices = 0, facets = 0;
    Normals normals;
    Quad_Groups quads;
};

Target &target() {
    static Target t;
    return t;
}

// Runs from the view's on_paint callback and reads the model and view settings as they are at that
// moment, not as they were when W3dRender was called. The steps are clear, camera matrices, light,
// caches, facets and then texts.
void paint_model(QOpenGLFunctions &gl, lkrn_gui_kit::Gl_View &view) {
    const auto &m = detail::w3d_model();
    const auto &v = detail::w3d_view();
    Target &t = target();
    const int w = view.width(), h = view.height();
    const int bg = t.background;
    gl.glClearColor((bg & 255) / 255.0f, ((bg >> 8) & 255) / 255.0f, ((bg >> 16) & 255) / 255.0f,
                    1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (w <= 0 || h <= 0)
        return;
    const Camera c = camera(static_cast<float>(w) / h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The half height of the near plane is near * tan(half field). This matches Camera::project,
    // so texts placed through project() line up with the solids drawn by OpenGL.
    const float top = c.near_ / c.focal, right = top * c.aspect;
    glFrustum(-right, right, -top, top, c.near_, c.far_);
    glMatrixMode(GL_MODELVIEW);
    // Column-major, as OpenGL expects: the eye axes form the rows, and the last column moves the
    // eye to the origin. It is the same mapping as Camera::to_eye.
    const GLfloat look[16] = {c.right[0],           c.up[0],           c.back[0],           0,
                              c.right[1],           c.up[1],           c.back[1],           0,
                              c.right[2],           c.up[2],           c.back[2],           0,
                              -dot(c.right, c.eye), -dot(c.up, c.eye), -dot(c.back, c.eye), 1};
    glLoadMatrixf(look);
    gl.glEnable(GL_DEPTH_TEST);
    // These tests depend on the order of the method constants: 0 and 1 draw lines, 2 fills without
    // light, 3 lights by facet normals, 4 and 5 by vertex normals.
    const bool lit = v.method >= W3dFlat;
    const bool lines = v.method <= W3dHiddenLines;
    if (lit) {
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        const GLfloat pos[4] = {v.light[0], v.light[1], v.light[2], 1};
        // OpenGL transforms the position by the modelview matrix current at this call, so it must
        // follow glLoadMatrixf for the light to stay fixed in world coordinates. The fourth value
        // 1 makes it a point, not a direction.
        glLightfv(GL_LIGHT0, GL_POSITION, pos);
        const GLfloat amb[4] = {0.25f, 0.25f, 0.25f, 1}, dif[4] = {0.85f, 0.85f, 0.85f, 1};
        glLightfv(GL_LIGHT0, GL_AMBIENT, amb);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, dif);
        // Facets may be wound either way, so their backs are lit too, with the normal reversed.
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
        glEnable(GL_COLOR_MATERIAL);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_NORMALIZE);
        glShadeModel(v.method == W3dFlat ? GL_FLAT : GL_SMOOTH);
    } else {
        glDisable(GL_LIGHTING);
    }
    // Comparing counts is enough because a model only gains vertices and facets while its serial
    // stays the same. Code that changes a vertex or facet in place must also change the serial.
    // Colours are looked up while drawing, so W3dMaterial needs no recompute.
    if (t.serial != m.serial || t.vertices != m.vertices.size() || t.facets != m.facets.size()) {
        t.normals.compute(m);
        t.quads.compute(m);
        t.serial = m.serial;
        t.vertices = m.vertices.size();
        t.facets = m.facets.size();
    }
    const bool smooth = v.method >= W3dGouraud;
    // Smooth and unlit solids from vertex arrays, a draw call a material.
    const bool arrays = !lines && (smooth || !lit) && !m.vertices.empty();
    if (arrays) {
        glEnableClientState(GL_VERTEX_ARRAY);
        // OpenGL reads the model's own memory during glDrawElements, so the vertex list must not
        // grow between this call and the draws.
        glVertexPointer(3, GL_FLOAT, 0, m.vertices.data());
        if (lit) {
            glEnableClientState(GL_NORMAL_ARRAY);
            glNormalPointer(GL_FLOAT, 0, t.normals.vertex.data());
        }
        for (const auto &[material, indices] : t.quads.groups) {
            gl_colour(detail::w3d_material_colour(material));
            glDrawElements(GL_QUADS, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT,
                           indices.data());
        }
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    for (std::size_t n = 0, count = arrays ? t.quads.others.size() : m.facets.size(); n < count;
         ++n) {
        // After the array pass n runs over the facets that are not quads and is mapped to a facet
        // number; otherwise it is the facet number.
        const std::size_t i = arrays ? t.quads.others[n] : n;
        const auto &f = m.facets[i];
        gl_colour(lines ? v.edge_colour : detail::w3d_material_colour(f.material));
        // OpenGL fills GL_POLYGON correctly only for convex outlines, so a concave facet has to be
        // split before it is added.
        glBegin(lines ? GL_LINE_LOOP : GL_POLYGON);
        if (lit && !smooth)
            glNormal3fv(t.normals.facet[i].data());
        for (int k : f.vertices) {
            if (lit && smooth)
                glNormal3fv(t.normals.vertex[k].data());
            glVertex3fv(m.vertices[k].data());
        }
        glEnd();
    }
    glDisable(GL_LIGHTING);
    // Texts are painted without a depth test and show even when their anchor lies behind a solid.
    gl.glDisable(GL_DEPTH_TEST);
    if (m.texts.empty())
        return;
    // Texts face the picture at their projected anchors, so that they stay readable. They
    // are painted into the frame buffer bound now: a painter on the view itself would follow
    // a grab's redirection of the window and lose them from the grabbed picture.
    QOpenGLPaintDevice device(view.size() * view.devicePixelRatio());
    // The device is sized in physical pixels, but with the ratio set the painter works in the same
    // logical units as w and h. A 400 x 300 view at ratio 2 has an 800 x 600 device and still
    // draws in 400 x 300.
    device.setDevicePixelRatio(view.devicePixelRatio());
    QPainter p(&device);
    QFont font("Helvetica");
    for (const auto &tx : m.texts) {
        float x = 0, y = 0;
        if (!c.project(tx.origin, x, y))
            continue;
        const float depth = -c.to_eye(tx.origin)[2];
        // The projected height in pixels, held to a readable range. A height of 0.15 seen from 20
        // units in a 600 pixel high view gives 0.15 * 4.51 / 20 * 300, about 10; from 100 units it
        // would be 2 and is raised to 6.
        font.setPixelSize(std::clamp(static_cast<int>(tx.height * c.focal / depth * h / 2), 6, 40));
        p.setFont(font);
        p.setPen(kd::colour_of(detail::w3d_material_colour(tx.material)));
        const QString s = QString::fromStdString(tx.text);
        const double tw = p.fontMetrics().horizontalAdvance(s);
        // Maps -1..1 to 0..w, then shifts by the measured width: with w 400, x 0 and a text 60
        // wide, option 1 starts at 170 and option 2 at 140. The y below is flipped because the
        // painter counts downwards.
        const double px = (x + 1) / 2 * w - (tx.option == 1 ? tw / 2 : tx.option == 2 ? tw : 0);
        p.drawText(QPointF(px, (1 - y) / 2 * h), s);
    }
}

// Wheel turns become the buttons 4 (forward) and 5 (backward) of the window.
class Wheel_Filter : public QObject {
public:
    Wheel_Filter(int handle, QObject *parent) : QObject(parent), handle_(handle) {}

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() != QEvent::Wheel)
            return QObject::eventFilter(o, e);
        auto *we = static_cast<QWheelEvent *>(e);
        const int dy = we->angleDelta().y();
        // A purely sideways turn is consumed without a message.
        if (dy == 0)
            return true;
        Win_Message m;
        m.win = handle_;
        m.x = static_cast<int>(we->position().x());
        m.y = static_cast<int>(we->position().y());
        m.value1 = dy > 0 ? 4 : 5;
        detail::post(MouseButDown, m);
        return true;
    }

private:
    int handle_;
};

// Depth-sorted, flat-shaded facets over the page of the open hard copy.
void render_hardcopy() {
    const auto &m = detail::w3d_model();
    const auto &v = detail::w3d_view();
    const float aspect = 842.0f / 595.0f;
    const Camera c = camera(aspect);
    IGrArea(0, 0, 1, 1);
    // These units are the range Camera::project gives, so projected points go to the page without
    // further scaling.
    IGrUnits(-1, -1, 1, 1);
    IGrFillPattern(v.method <= W3dHiddenLines ? FillOutline : FillSolid);
    Normals n;
    n.compute(m);
    std::vector<std::pair<float, std::size_t>> order;
    order.reserve(m.facets.size());
    for (std::size_t i = 0; i < m.facets.size(); ++i) {
        float d = 0;
        for (int k : m.facets[i].vertices)
            d += c.to_eye(m.vertices[k])[2];
        order.emplace_back(d / static_cast<float>(m.facets[i].vertices.size()), i);
    }
    // Eye z is negative in front, so ascending order puts the farthest facet first: a mean of -30
    // is drawn before -10, and nearer facets then cover it. Equal depths fall back to facet
    // number.
    std::sort(order.begin(), order.end());
    std::vector<float> x, y;
    for (const auto &[depth, i] : order) {
        const auto &f = m.facets[i];
        x.clear();
        y.clear();
        bool seen = true;
        for (int k : f.vertices) {
            float px = 0, py = 0;
            // One vertex behind the eye drops the whole facet; it is not cut at the eye plane. The
            // zeros stored for the remaining vertices are then not used.
            seen = seen && c.project(m.vertices[k], px, py);
            x.push_back(px);
            y.push_back(py);
        }
        if (!seen)
            continue;
        int rgb = detail::w3d_material_colour(f.material);
        if (v.method <= W3dHiddenLines) {
            rgb = v.edge_colour;
        } else if (v.method >= W3dFlat) {
            W3d_Vec centre{0, 0, 0};
            for (int k : f.vertices)
                for (int j = 0; j < 3; ++j)
                    centre[j] += m.vertices[k][j] / static_cast<float>(f.vertices.size());
            // The absolute value lights both sides of a facet, like the two-sided light on screen.
            // The factor runs from 0.3 edge-on to 1 facing the light, so a channel of 200 falls to
            // 60 at the lowest.
            const float lam = 0.3f + 0.7f * std::abs(dot(n.facet[i], unit(sub(v.light, centre))));
            const auto scale = [lam](int c8) {
                return std::clamp(static_cast<int>(c8 * lam), 0, 255);
            };
            rgb =
                scale(rgb & 255) + 256 * scale((rgb >> 8) & 255) + 65536 * scale((rgb >> 16) & 255);
        }
        IGrColourN(rgb);
        IGrPolygon(x, y, static_cast<int>(x.size()));
    }
    for (const auto &t : m.texts) {
        float px = 0, py = 0;
        if (!c.project(t.origin, px, py))
            continue;
        IGrColourN(detail::w3d_material_colour(t.material));
        IGrCharJustify(t.option == 1 ? 'C' : t.option == 2 ? 'R' : 'L');
        IGrCharOut(px, py, t.text);
    }
    // Puts left justification back, so the option of the last text does not carry over to later
    // output.
    IGrCharJustify('L');
}

} // namespace

namespace detail {

QImage w3d_picture() {
    Target &t = target();
    return t.view ? t.view->picture() : QImage();
}

int w3d_target() {
    // The stored handle can outlive a view destroyed with its pane, so it is reported only while
    // the view exists.
    return target().view ? target().handle : 0;
}

} // namespace detail

void W3dLight(float x, float y, float z) {
    // Like the eye and colour setters, this stores the value without asking for a repaint; the
    // next drawing picks it up.
    detail::w3d_view().light = {x, y, z};
}

void W3dEye(float x, float y, float z) {
    W3dEye(x, y, z, 0, 0, 0, 0, 1, 0);
}

void W3dEye(float x, float y, float z, float tx, float ty, float tz, float ux, float uy, float uz) {
    auto &v = detail::w3d_view();
    v.eye = {x, y, z};
    v.target = {tx, ty, tz};
    v.up = {ux, uy, uz};
}

void W3dColour(int colour) {
    detail::w3d_view().edge_colour = colour;
}

void W3dBackground(int colour) {
    // Kept with the target and not reset by W3dSelectWindow, so it can be set before a window is
    // chosen and survives a change of window. The hard copy does not use it.
    target().background = colour;
}

void W3dSelectWindow(int handle) {
    Target &t = target();
    // Selecting the current window again keeps its view. If that view was destroyed with its pane,
    // the test fails and a new one is built.
    if (t.view && t.handle == handle)
        return;
    if (t.view) {
        t.view->hide();
        // Deletion waits for the event loop, in case this call comes from one of the view's own
        // events; hiding takes it off the screen at once.
        t.view->deleteLater();
    }
    if (t.filter)
        t.filter->deleteLater();
    // The old objects live on until their deferred deletion, so the pointers are cleared by hand;
    // otherwise w3d_target() would still report a target if no new pane is found.
    t.view = nullptr;
    t.filter = nullptr;
    t.handle = 0;
    kd::Pane *p = handle != 0 ? detail::pane(handle) : nullptr;
    if (!p)
        return;
    auto *view = new lkrn_gui_kit::Gl_View(p);
    // The pane underneath keeps the mouse, so the window's messages stay as they were.
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A Qt widget holds one layout, so an existing one is reused.
    auto *lay = p->layout() ? p->layout() : new QVBoxLayout(p);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(view);
    view->on_paint = [view](QOpenGLFunctions &gl) { paint_model(gl, *view); };
    t.filter = new Wheel_Filter(handle, p);
    // The view lets mouse events through, so wheel turns arrive at the pane and the filter has to
    // sit there. The pane is also its parent and deletes it when it goes.
    p->installEventFilter(t.filter);
    t.view = view;
    t.handle = handle;
    view->show();
}

void W3dRender(int method) {
    // Stored before the branch because both the hard copy and the later paint read the method from
    // the view settings.
    detail::w3d_view().method = std::clamp(method, 0, 5);
    if (detail::hardcopy_active()) {
        render_hardcopy();
        return;
    }
    if (Target &t = target(); t.view)
        t.view->update();
}

void W3dSwapBuffers() {
    if (Target &t = target(); t.view)
        t.view->update();
}

} // namespace lkrn_winteracter
