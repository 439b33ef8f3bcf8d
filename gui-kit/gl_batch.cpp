#include "gui-kit/gl_batch.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace lkrn_gui_kit {

namespace {

// The state a batch may change, saved around it and restored where a run inherits.
constexpr GLbitfield Saved_State = GL_CURRENT_BIT | GL_LIGHTING_BIT | GL_LINE_BIT | GL_ENABLE_BIT;

const void *offset(std::size_t bytes) {
    return reinterpret_cast<const void *>(bytes);
}

} // namespace

Gl_Batch::~Gl_Batch() {
    if (QOpenGLContext *c = QOpenGLContext::currentContext(); c && position_buffer_)
        release(*c->functions());
}

void Gl_Batch::use_run(Primitive primitive, bool lighting, float line_width, bool vertex_colours,
                       bool opaque, bool closed) {
    if (primitive == Primitive::Triangles)
        line_width = 0;
    else
        opaque = closed = false; // smoothed lines blend their edges
    opaque = opaque && vertex_colours;
    closed = closed && opaque;
    if (!runs_.empty()) {
        const Run &r = runs_.back();
        if (r.primitive == primitive && r.lighting == lighting && r.line_width == line_width &&
            r.vertex_colours == vertex_colours && r.opaque == opaque && r.closed == closed)
            return;
    }
    runs_.push_back({primitive, lighting, line_width, vertex_colours, opaque, closed,
                     static_cast<unsigned>(indices_.size()), 0});
}

void Gl_Batch::upload(QOpenGLFunctions &gl) {
    release(gl);
    gl.glGenBuffers(1, &position_buffer_);
    gl.glGenBuffers(1, &shading_buffer_);
    gl.glGenBuffers(1, &index_buffer_);
    gl.glBindBuffer(GL_ARRAY_BUFFER, position_buffer_);
    gl.glBufferData(GL_ARRAY_BUFFER,
                    static_cast<GLsizeiptr>(positions_.size() * sizeof(positions_[0])),
                    positions_.data(), GL_STATIC_DRAW);
    gl.glBindBuffer(GL_ARRAY_BUFFER, shading_buffer_);
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(shading_.size() * sizeof(Shading)),
                    shading_.data(), GL_STATIC_DRAW);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    std::vector<Shading>().swap(shading_);
    window_.resize(positions_.size());
    shown_valid_ = false;
}

void Gl_Batch::release(QOpenGLFunctions &gl) {
    for (unsigned *b : {&position_buffer_, &shading_buffer_, &index_buffer_})
        if (*b) {
            gl.glDeleteBuffers(1, b);
            *b = 0;
        }
    index_capacity_ = 0;
    shown_valid_ = false;
}

namespace {

// The view that maps the batch to the window: model-view, projection, viewport.
std::array<float, 36> current_view() {
    std::array<float, 36> v{};
    glGetFloatv(GL_MODELVIEW_MATRIX, v.data());
    glGetFloatv(GL_PROJECTION_MATRIX, v.data() + 16);
    GLint port[4];
    glGetIntegerv(GL_VIEWPORT, port);
    for (int i = 0; i < 4; ++i)
        v[static_cast<std::size_t>(32 + i)] = static_cast<float>(port[i]);
    return v;
}

// Window positions lie within the GL's own rounding of these (its vertices snap to 1/256 of a
// pixel): a triangle is dropped only when a margin of this much still holds no pixel centre.
constexpr float Margin = 0.01f;

// floor without a library call (the positions lie well within the range of an int).
int floor_int(float v) {
    const int i = static_cast<int>(v);
    return i - (v < static_cast<float>(i));
}

bool holds_no_pixel_centre(float lo, float hi) {
    return floor_int(hi + Margin - 0.5f) < -floor_int(-(lo - Margin - 0.5f));
}

} // namespace

void Gl_Batch::choose_triangles(QOpenGLFunctions &gl) {
    const std::array<float, 36> view = current_view();
    if (shown_valid_ && view == shown_view_)
        return;
    const float *mv = view.data(), *pr = view.data() + 16, *port = view.data() + 32;
    // Without a perspective division, window x and y are affine in the vertex.
    const bool affine = pr[3] == 0 && pr[7] == 0 && pr[11] == 0 && pr[15] == 1 && mv[3] == 0 &&
                        mv[7] == 0 && mv[11] == 0 && mv[15] == 1;
    // Faces counterclockwise from outside stay counterclockwise on the window, and the
    // viewer looks down the eye's -z.
    const float det = mv[0] * (mv[5] * mv[10] - mv[9] * mv[6]) -
                      mv[4] * (mv[1] * mv[10] - mv[9] * mv[2]) +
                      mv[8] * (mv[1] * mv[6] - mv[5] * mv[2]);
    const bool faces_known = affine && det > 0 && pr[0] * pr[5] > 0 && pr[10] < 0;
    if (affine) {
        double m[8];
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 4; ++c) {
                double sum = 0;
                for (int k = 0; k < 4; ++k)
                    sum += static_cast<double>(pr[k * 4 + r]) * mv[c * 4 + k];
                // to window: port + (ndc + 1) * size / 2
                const double half = 0.5 * port[2 + r];
                m[r * 4 + c] = sum * half + (c == 3 ? port[r] + half : 0.0);
            }
        float f[8];
        for (int i = 0; i < 8; ++i)
            f[i] = static_cast<float>(m[i]);
        for (std::size_t i = 0; i < positions_.size(); ++i) {
            const auto &p = positions_[i];
            window_[i] = {f[0] * p[0] + f[1] * p[1] + f[2] * p[2] + f[3],
                          f[4] * p[0] + f[5] * p[1] + f[6] * p[2] + f[7]};
        }
    }
    const float x_lo = port[0], x_hi = port[0] + port[2], y_lo = port[1], y_hi = port[1] + port[3];
    std::size_t count = 0;
    // The indices passed, in room that grows to what the views have needed.
    auto put = [&](const unsigned *from, std::size_t n) {
        if (count + n > shown_.size())
            shown_.resize(std::max(count + n, 2 * shown_.size()));
        std::copy(from, from + n, shown_.data() + count);
        count += n;
    };
    shown_runs_.clear();
    for (const Run &r : runs_) {
        const std::size_t start = count;
        const unsigned *idx = indices_.data() + r.first;
        if (r.primitive == Primitive::Lines || !affine) {
            put(idx, r.count);
        } else {
            const bool cull = r.closed && faces_known;
            for (const unsigned *t = idx, *end = idx + r.count - r.count % 3; t != end; t += 3) {
                const auto &a = window_[t[0]], &b = window_[t[1]], &c = window_[t[2]];
                if (cull) {
                    const float ux = b[0] - a[0], uy = b[1] - a[1], vx = c[0] - a[0],
                                vy = c[1] - a[1];
                    // Clearly clockwise on the window: a back face.
                    if (ux * vy - uy * vx <
                        -1e-3f * (std::fabs(ux) + std::fabs(uy)) * (std::fabs(vx) + std::fabs(vy)))
                        continue;
                }
                const float xl = std::max(std::min(std::min(a[0], b[0]), c[0]), x_lo);
                const float xh = std::min(std::max(std::max(a[0], b[0]), c[0]), x_hi);
                const float yl = std::max(std::min(std::min(a[1], b[1]), c[1]), y_lo);
                const float yh = std::min(std::max(std::max(a[1], b[1]), c[1]), y_hi);
                // A vertex that is no number is left to the GL.
                const bool number = !std::isnan(xl + xh + yl + yh);
                if (number && (xl > xh || yl > yh || holds_no_pixel_centre(xl, xh) ||
                               holds_no_pixel_centre(yl, yh)))
                    continue;
                put(t, 3);
            }
        }
        shown_runs_.emplace_back(static_cast<unsigned>(start),
                                 static_cast<unsigned>(count - start));
    }
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer_);
    const auto bytes = static_cast<GLsizeiptr>(count * sizeof(unsigned));
    if (count > index_capacity_) {
        gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                        static_cast<GLsizeiptr>(shown_.size() * sizeof(unsigned)), nullptr,
                        GL_DYNAMIC_DRAW);
        index_capacity_ = shown_.size();
    }
    gl.glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, bytes, shown_.data());
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    shown_view_ = view;
    shown_valid_ = true;
}

void Gl_Batch::draw(QOpenGLFunctions &gl) {
    if (position_buffer_ && !runs_.empty()) {
        choose_triangles(gl);
        draw_runs(gl);
    }
    leave_exit_state();
}

void Gl_Batch::draw_runs(QOpenGLFunctions &gl) {
    glPushAttrib(Saved_State);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer_);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    gl.glBindBuffer(GL_ARRAY_BUFFER, position_buffer_);
    glVertexPointer(3, GL_FLOAT, 0, offset(0));
    gl.glBindBuffer(GL_ARRAY_BUFFER, shading_buffer_);
    glNormalPointer(GL_FLOAT, sizeof(Shading), offset(offsetof(Shading, normal)));
    glColorPointer(4, GL_FLOAT, sizeof(Shading), offset(offsetof(Shading, colour)));
    triangles_drawn_ = 0;
    // Blending by source alpha leaves an opaque fragment's colour as it is.
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    const bool blending = glIsEnabled(GL_BLEND) == GL_TRUE;
    const bool by_alpha = source == GL_SRC_ALPHA && destination == GL_ONE_MINUS_SRC_ALPHA;
    // Set once a run has changed what a later run may inherit.
    bool changed = false;
    for (std::size_t k = 0; k < runs_.size(); ++k) {
        const Run &r = runs_[k];
        const auto [first, count] = shown_runs_[k];
        const bool inherits =
            !r.vertex_colours || (r.primitive == Primitive::Lines && !r.line_width);
        if (changed && inherits) {
            glPopAttrib();
            glPushAttrib(Saved_State);
            changed = false;
        }
        if (r.lighting)
            glEnable(GL_LIGHTING);
        else
            glDisable(GL_LIGHTING);
        if (blending && !(r.opaque && by_alpha))
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        if (r.line_width > 0) {
            glLineWidth(r.line_width);
            changed = true;
        }
        if (r.vertex_colours) {
            glEnableClientState(GL_COLOR_ARRAY);
            if (r.lighting) {
                glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
                glEnable(GL_COLOR_MATERIAL);
            } else {
                glDisable(GL_COLOR_MATERIAL);
            }
            changed = true;
        } else {
            glDisableClientState(GL_COLOR_ARRAY);
            glDisable(GL_COLOR_MATERIAL);
        }
        if (r.primitive == Primitive::Triangles)
            triangles_drawn_ += count / 3;
        if (count > 0)
            glDrawElements(r.primitive == Primitive::Lines ? GL_LINES : GL_TRIANGLES,
                           static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                           offset(first * sizeof(unsigned)));
    }
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glPopClientAttrib();
    glPopAttrib();
}

void Gl_Batch::leave_exit_state() const {
    if (exit.lighting) {
        if (*exit.lighting)
            glEnable(GL_LIGHTING);
        else
            glDisable(GL_LIGHTING);
    }
    if (exit.material)
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, exit.material->data());
    if (exit.colour)
        glColor4fv(exit.colour->data());
    if (exit.normal)
        glNormal3fv(exit.normal->data());
    if (exit.line_width)
        glLineWidth(*exit.line_width);
}

} // namespace lkrn_gui_kit
