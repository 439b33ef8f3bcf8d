#include "gui-kit/gl_batch.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFunctions>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <tuple>
#include <utility>

#include "gui-kit/gl_batch_program.h"
#include "gui-kit/gl_quadrics.h"

namespace lkrn_gui_kit {

namespace {

// The state a batch may change, saved around it and restored where a run inherits.
constexpr GLbitfield Saved_State = GL_CURRENT_BIT | GL_LIGHTING_BIT | GL_LINE_BIT | GL_ENABLE_BIT;

const void *offset(std::size_t bytes) {
    return reinterpret_cast<const void *>(bytes);
}

// The radii of the balls about the origin that hold a closed convex mesh (faces
// counterclockwise from outside) and that it holds; the inner one 0 when a face does not look
// away from the origin. Rounded outwards and inwards.
std::pair<float, float> ball_radii(const Gl_Mesh &mesh) {
    double outer = 0, inner = HUGE_VAL;
    for (const auto &p : mesh.positions)
        outer = std::max(outer, std::hypot(double{p[0]}, double{p[1]}, double{p[2]}));
    for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        std::array<std::array<double, 3>, 3> v;
        for (std::size_t k = 0; k < 3; ++k)
            for (std::size_t i = 0; i < 3; ++i)
                v[k][i] = mesh.positions[mesh.triangles[t + k]][i];
        const std::array<double, 3> u{v[1][0] - v[0][0], v[1][1] - v[0][1], v[1][2] - v[0][2]},
            w{v[2][0] - v[0][0], v[2][1] - v[0][1], v[2][2] - v[0][2]};
        const std::array<double, 3> n{u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                                      u[0] * w[1] - u[1] * w[0]};
        const double length = std::hypot(n[0], n[1], n[2]);
        if (length == 0) // the poles' triangles with two corners alike bound nothing
            continue;
        inner = std::min(inner, (n[0] * v[0][0] + n[1] * v[0][1] + n[2] * v[0][2]) / length);
    }
    if (!(inner > 0 && inner < HUGE_VAL))
        inner = 0;
    return {static_cast<float>(outer * (1 + 1e-6)), static_cast<float>(inner * (1 - 1e-6))};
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
        if (r.mesh < 0 && r.primitive == primitive && r.lighting == lighting &&
            r.line_width == line_width && r.vertex_colours == vertex_colours &&
            r.opaque == opaque && r.closed == closed)
            return;
    }
    runs_.push_back({primitive, lighting, line_width, vertex_colours, opaque, closed,
                     static_cast<unsigned>(indices_.size()), 0});
}

void Gl_Batch::allow_programs(bool on) {
    gl_batch_detail::allow_programs(on);
}

namespace {
bool hiding_allowed = true;
bool squares_allowed = true;
} // namespace

void Gl_Batch::allow_hiding(bool on) {
    hiding_allowed = on;
}

void Gl_Batch::allow_squares(bool on) {
    squares_allowed = on;
}

void Gl_Batch::add_instance(const Gl_Mesh &mesh, bool lighting, bool closed,
                            const Gl_Instance &instance) {
    if (mesh.triangles.empty())
        return;
    int m = static_cast<int>(meshes_.size());
    for (std::size_t i = 0; i < meshes_.size(); ++i)
        if (meshes_[i].source == &mesh)
            m = static_cast<int>(i);
    if (m == static_cast<int>(meshes_.size())) {
        unsigned shift = 0;
        while ((std::size_t{1} << shift) < mesh.positions.size())
            ++shift;
        meshes_.push_back({&mesh, mesh.positions, mesh.normals, mesh.triangles, shift});
        std::tie(meshes_.back().outer, meshes_.back().inner) = ball_radii(mesh);
    }
    const bool opaque = instance.colour[3] >= 1;
    closed = closed && opaque;
    // A run's vertex numbers stay within an int.
    const auto room_left = [&](const Run &r) {
        return (std::size_t{r.count} + 1) << meshes_[static_cast<std::size_t>(m)].shift <
               (std::size_t{1} << 31);
    };
    const bool same = !runs_.empty() && runs_.back().mesh == m && room_left(runs_.back()) &&
                      runs_.back().lighting == lighting && runs_.back().opaque == opaque &&
                      runs_.back().closed == closed;
    if (!same)
        runs_.push_back({Primitive::Triangles, lighting, 0, true, opaque, closed,
                         static_cast<unsigned>(instances_.size()), 0, m});
    instances_.push_back(instance);
    ++runs_.back().count;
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
    if (instances_.empty() || !gl_batch_detail::instance_program(2 * instances_.size()))
        return;
    // Two texels a mesh vertex (position, normal) and an instance (place, colour).
    std::vector<std::array<float, 4>> texels;
    for (Mesh &m : meshes_) {
        texels.clear();
        for (std::size_t i = 0; i < m.positions.size(); ++i) {
            texels.push_back({m.positions[i][0], m.positions[i][1], m.positions[i][2], 1});
            texels.push_back({m.normals[i][0], m.normals[i][1], m.normals[i][2], 0});
        }
        gl_batch_detail::texel_buffer(texels.data(), texels.size(), m.buffer, m.texture);
    }
    static_assert(sizeof(Gl_Instance) == 2 * sizeof(std::array<float, 4>));
    gl_batch_detail::texel_buffer(instances_.front().place.data(), 2 * instances_.size(),
                                  instance_buffer_, instance_texture_);
}

void Gl_Batch::release(QOpenGLFunctions &gl) {
    for (unsigned *b : {&position_buffer_, &shading_buffer_, &index_buffer_})
        if (*b) {
            gl.glDeleteBuffers(1, b);
            *b = 0;
        }
    gl_batch_detail::free_texel_buffer(instance_buffer_, instance_texture_);
    for (Mesh &m : meshes_) {
        gl_batch_detail::free_texel_buffer(m.buffer, m.texture);
        gl_batch_detail::free_texel_buffer(m.face_buffer, m.face_texture);
        gl_batch_detail::free_texel_buffer(m.light_buffer, m.light_texture);
    }
    index_capacity_ = 0;
    shown_valid_ = false;
}

namespace {

// The width and height of the framebuffer object drawn into, from its first colour buffer,
// which holds every pixel drawn; 0 where the GL does not tell them.
std::array<int, 2> drawn_size(QOpenGLFunctions &gl) {
    GLint framebuffer = 0, buffer = 0, type = 0, name = 0, level = 0, face = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    if (!framebuffer)
        return {0, 0};
    glGetIntegerv(GL_DRAW_BUFFER, &buffer);
    const auto attached = [&](GLenum what, GLint *value) {
        gl.glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, what,
                                                 value);
    };
    attached(GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    if (buffer != GL_COLOR_ATTACHMENT0 || (type != GL_RENDERBUFFER && type != GL_TEXTURE))
        return {0, 0};
    attached(GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    GLint width = 0, height = 0, bound = 0;
    if (type == GL_RENDERBUFFER) {
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(name));
        gl.glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
        gl.glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(bound));
    } else {
        // A plain two-dimensional texture's level, as framebuffer objects commonly have.
        attached(GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL, &level);
        attached(GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE, &face);
        if (face || !glIsTexture(static_cast<GLuint>(name)))
            return {0, 0};
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(name));
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    }
    if (width <= 0 || height <= 0)
        return {0, 0};
    return {width, height};
}

// The view that maps the batch to the window: model-view, projection, viewport, and the size
// of the framebuffer drawn into (0 where unknown).
std::array<float, 38> current_view(QOpenGLFunctions &gl) {
    std::array<float, 38> v{};
    glGetFloatv(GL_MODELVIEW_MATRIX, v.data());
    glGetFloatv(GL_PROJECTION_MATRIX, v.data() + 16);
    GLint port[4];
    glGetIntegerv(GL_VIEWPORT, port);
    for (int i = 0; i < 4; ++i)
        v[static_cast<std::size_t>(32 + i)] = static_cast<float>(port[i]);
    const auto [width, height] = drawn_size(gl);
    v[36] = static_cast<float>(width);
    v[37] = static_cast<float>(height);
    return v;
}

// The part of the viewport in the framebuffer drawn into, where its size is known: x from,
// x to, y from, y to. Nothing outside makes a pixel.
std::array<float, 4> drawn_part(const std::array<float, 38> &view) {
    const float *port = view.data() + 32;
    std::array<float, 4> part{port[0], port[0] + port[2], port[1], port[1] + port[3]};
    if (view[36] > 0 && view[37] > 0) {
        part[0] = std::max(part[0], 0.0f);
        part[1] = std::min(part[1], view[36]);
        part[2] = std::max(part[2], 0.0f);
        part[3] = std::min(part[3], view[37]);
    }
    return part;
}

// Window positions lie within the GL's own rounding of these (its vertices snap to 1/256 of a
// pixel): a triangle is dropped only when a margin of this much still holds no pixel centre.
constexpr float Margin = 0.01f;

// floor without a library call (the positions lie well within the range of an int).
int floor_int(float v) {
    const int i = static_cast<int>(v);
    return i - (v < static_cast<float>(i));
}

// Four floats at once.
using Four = float __attribute__((vector_size(16)));
using Four_Int = int __attribute__((vector_size(16)));

// floor_int of each, as a float.
Four floor_four(Four v) {
    const Four t = __builtin_convertvector(__builtin_convertvector(v, Four_Int), Four);
    return t + __builtin_convertvector(v < t, Four); // a true comparison is -1
}

Four max_four(Four a, Four b) {
    return a > b ? a : b;
}

Four min_four(Four a, Four b) {
    return a < b ? a : b;
}

bool holds_no_pixel_centre(float lo, float hi) {
    return floor_int(hi + Margin - 0.5f) < -floor_int(-(lo - Margin - 0.5f));
}

// A sphere hides another only by this much nearer in window depth (well above the depth
// buffer's steps and the rounding of its interpolation), and covers a pixel only when its
// centre lies this far inside.
constexpr float Depth_Margin = 1e-5f, Cover_Margin = 0.05f;

// Whether the GL keeps, of opaque fragments drawn at one pixel one after another, the nearest
// alone, whatever their order: filled polygons rendered into one sample a pixel, the depth
// test passing the nearer and writing, nothing else taking fragments away or mixing colours.
bool nearest_fragment_kept() {
    GLint mode = 0, func = 0, samples = 0, cull = 0, front = 0;
    GLint polygon[2] = {};
    GLboolean depth_writes = GL_FALSE;
    glGetIntegerv(GL_RENDER_MODE, &mode);
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_writes);
    glGetIntegerv(GL_POLYGON_MODE, polygon);
    glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
    glGetIntegerv(GL_CULL_FACE_MODE, &cull);
    glGetIntegerv(GL_FRONT_FACE, &front);
    if (mode != GL_RENDER || !glIsEnabled(GL_DEPTH_TEST) || !depth_writes ||
        (func != GL_LESS && func != GL_LEQUAL) || polygon[0] != GL_FILL || polygon[1] != GL_FILL ||
        (samples > 0 && glIsEnabled(GL_MULTISAMPLE)) ||
        (glIsEnabled(GL_CULL_FACE) && (cull != GL_BACK || front != GL_CCW)))
        return false;
    for (GLenum off :
         {GL_STENCIL_TEST, GL_ALPHA_TEST, GL_POLYGON_OFFSET_FILL, GL_COLOR_LOGIC_OP, GL_CLIP_PLANE0,
          GL_CLIP_PLANE1, GL_CLIP_PLANE2, GL_CLIP_PLANE3, GL_CLIP_PLANE4, GL_CLIP_PLANE5})
        if (glIsEnabled(off))
            return false;
    // Opaque runs are drawn without blending only when it blends by source alpha.
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    return !glIsEnabled(GL_BLEND) ||
           (source == GL_SRC_ALPHA && destination == GL_ONE_MINUS_SRC_ALPHA);
}

// Pixel centres (index + 0.5) in [lo, hi], clamped to [0, n).
std::pair<int, int> centres_within(float lo, float hi, int n) {
    if (!(lo <= hi))
        return {0, -1};
    // Clamped first to where floor_int holds, which changes neither end.
    const float top = static_cast<float>(n) + 1;
    const int first = std::max(-floor_int(0.5f - std::clamp(lo, -1.0f, top)), 0);
    const int last = std::min(floor_int(std::clamp(hi, -1.0f, top) - 0.5f), n - 1);
    if (first > last)
        return {0, -1};
    return {first, last};
}

} // namespace

namespace {

using Window_Point = std::array<float, 2>;

// Clearly clockwise on the window: a back face.
bool back_face(const Window_Point &a, const Window_Point &b, const Window_Point &c) {
    const float ux = b[0] - a[0], uy = b[1] - a[1], vx = c[0] - a[0], vy = c[1] - a[1];
    return ux * vy - uy * vx <
           -1e-3f * (std::fabs(ux) + std::fabs(uy)) * (std::fabs(vx) + std::fabs(vy));
}

struct Window_Box {
    float x_lo, x_hi, y_lo, y_hi;
    // A triangle that holds a pixel centre of the window, or has a vertex that is no number
    // (left to the GL).
    bool shows(const Window_Point &a, const Window_Point &b, const Window_Point &c) const {
        const float xl = std::max(std::min(std::min(a[0], b[0]), c[0]), x_lo);
        const float xh = std::min(std::max(std::max(a[0], b[0]), c[0]), x_hi);
        const float yl = std::max(std::min(std::min(a[1], b[1]), c[1]), y_lo);
        const float yh = std::min(std::max(std::max(a[1], b[1]), c[1]), y_hi);
        if (std::isnan(xl + xh + yl + yh))
            return true;
        return !(xl > xh || yl > yh || holds_no_pixel_centre(xl, xh) ||
                 holds_no_pixel_centre(yl, yh));
    }
};

// A pixel divided on each axis for the instances' choice of faces.
constexpr int Cells = 32;
// Faces are kept for the instances of a run at this many scales at most, the rest chosen
// one by one.
constexpr std::size_t Most_Scales = 8;

// Which of the pixel centres (x + {0.5, 1.5, 0.5, 1.5}, y + {0.5, 0.5, 1.5, 1.5}) may lie in
// the triangle abc, either way round, once each corner is moved by up to d on each axis: that
// moves an edge function e x (p - a) by less than 2 d |p - a| + d |e| + 4 d^2 (sums of the
// axes' sizes), a quarter more here for the rounding of the function itself. A bit each.
unsigned centres_held(const Window_Point &a, const Window_Point &b, const Window_Point &c, float x,
                      float y, float d) {
    const Four px = x + Four{0.5f, 1.5f, 0.5f, 1.5f}, py = y + Four{0.5f, 0.5f, 1.5f, 1.5f};
    Four_Int inside = {-1, -1, -1, -1}, outside = inside;
    const Window_Point *corners[4] = {&a, &b, &c, &a};
    for (int k = 0; k < 3; ++k) {
        const Window_Point &p = *corners[k], &q = *corners[k + 1];
        const float ex = q[0] - p[0], ey = q[1] - p[1];
        const Four dx = px - p[0], dy = py - p[1];
        const Four e = ex * dy - ey * dx;
        const Four slack = 1.25f * d *
                           (2 * ((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy)) + std::fabs(ex) +
                            std::fabs(ey) + 4 * d);
        inside &= e >= -slack;
        outside &= e <= slack;
    }
    const Four_Int held = inside | outside;
    return (held[0] & 1u) | (held[1] & 2u) | (held[2] & 4u) | (held[3] & 8u);
}

} // namespace

void Gl_Batch::choose_triangles(QOpenGLFunctions &gl) {
    const std::array<float, 38> view = current_view(gl);
    const bool nearest_kept = nearest_fragment_kept();
    const bool occluding = hiding_allowed && nearest_kept;
    // Squares interpolate their faces' corners as smooth shading does.
    GLint shading = GL_SMOOTH;
    glGetIntegerv(GL_SHADE_MODEL, &shading);
    const bool squaring = squares_allowed && nearest_kept && shading == GL_SMOOTH &&
                          instance_buffer_ && gl_batch_detail::square_program();
    if (shown_valid_ && view == shown_view_ && occluding == shown_occluding_ &&
        squaring == shown_squares_)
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
    // Window x and y as affine rows.
    float f[8] = {};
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
        for (int i = 0; i < 8; ++i)
            f[i] = static_cast<float>(m[i]);
        for (std::size_t i = 0; i < positions_.size(); ++i) {
            const auto &p = positions_[i];
            window_[i] = {f[0] * p[0] + f[1] * p[1] + f[2] * p[2] + f[3],
                          f[4] * p[0] + f[5] * p[1] + f[6] * p[2] + f[7]};
        }
    }
    const std::optional<Occlusion> seen =
        (occluding || squaring) && faces_known ? occlusion_of(view) : std::nullopt;
    const Occlusion *occlusion = occluding && seen ? &*seen : nullptr;
    const Occlusion *squares = squaring && seen ? &*seen : nullptr;
    const std::array<float, 4> limits = drawn_part(view);
    const Window_Box box{limits[0], limits[1], limits[2], limits[3]};
    for (Mesh &m : meshes_)
        m.table_made = false;
    std::size_t &count = shown_count_;
    count = 0;
    shown_runs_.clear();
    square_runs_.clear();
    squares_.clear();
    for (std::size_t n = 0; n < runs_.size(); ++n) {
        const Run &r = runs_[n];
        const std::size_t start = count;
        if (r.mesh >= 0) {
            // Opaque spheres drawn one after another hide one another whatever their order.
            const auto sphere_run = [&](std::size_t k) {
                return k < runs_.size() && runs_[k].mesh >= 0 && runs_[k].closed;
            };
            const bool occluded = occlusion && sphere_run(n);
            if (occluded && (n == 0 || !sphere_run(n - 1))) {
                std::size_t end = n;
                while (sphere_run(end))
                    ++end;
                cover_runs(n, end, f, *occlusion);
            }
            const std::size_t square_start = squares_.size();
            choose_instance_triangles(r, affine ? f : nullptr, r.closed && faces_known, limits,
                                      occluded ? occlusion : nullptr,
                                      r.closed && faces_known ? squares : nullptr);
            square_runs_.emplace_back(static_cast<unsigned>(square_start),
                                      static_cast<unsigned>(squares_.size() - square_start));
        } else {
            const unsigned *idx = indices_.data() + r.first;
            if (r.primitive == Primitive::Lines || !affine) {
                {
                    unsigned *to = room(r.count);
                    std::copy(idx, idx + r.count, to);
                }
            } else {
                const bool cull = r.closed && faces_known;
                for (const unsigned *t = idx, *end = idx + r.count - r.count % 3; t != end;
                     t += 3) {
                    const auto &a = window_[t[0]], &b = window_[t[1]], &c = window_[t[2]];
                    if ((cull && back_face(a, b, c)) || !box.shows(a, b, c))
                        continue;
                    {
                        unsigned *to = room(3);
                        std::copy(t, t + 3, to);
                    }
                }
            }
        }
        shown_runs_.emplace_back(static_cast<unsigned>(start),
                                 static_cast<unsigned>(count - start));
        if (r.mesh < 0)
            square_runs_.emplace_back(0, 0);
    }
    // The squares after the triangles.
    const std::size_t triangles = count;
    std::copy(squares_.begin(), squares_.end(), room(squares_.size()));
    for (auto &[first, n] : square_runs_)
        first += static_cast<unsigned>(triangles);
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
    shown_occluding_ = occluding;
    shown_squares_ = squaring;
    shown_valid_ = true;
}

std::optional<Gl_Batch::Occlusion> Gl_Batch::occlusion_of(const std::array<float, 38> &view) {
    const float *mv = view.data(), *pr = view.data() + 16, *port = view.data() + 32;
    GLfloat range[2] = {0, 1};
    glGetFloatv(GL_DEPTH_RANGE, range);
    // The window's x, y and depth as affine rows.
    double m[3][4];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += static_cast<double>(pr[k * 4 + r]) * mv[c * 4 + k];
            const double half = r < 2 ? 0.5 * port[2 + r] : 0.5 * (double{range[1]} - range[0]);
            const double shift = r < 2 ? port[r] + half : 0.5 * (double{range[0]} + range[1]);
            m[r][c] = sum * half + (c == 3 ? shift : 0.0);
        }
    const auto dot = [&](int a, int b) {
        return m[a][0] * m[b][0] + m[a][1] * m[b][1] + m[a][2] * m[b][2];
    };
    const double xx = dot(0, 0), yy = dot(1, 1), zz = dot(2, 2), xy = dot(0, 1);
    const auto square = [](double v) { return v * v; };
    // Depth across the view (in a rotation, scaled on each window axis).
    if (!(range[0] < range[1] && zz > 0 && square(dot(0, 2)) <= 1e-10 * xx * zz &&
          square(dot(1, 2)) <= 1e-10 * yy * zz && port[2] > 0 && port[3] > 0 &&
          double{port[2]} * port[3] <= double{1 << 26}))
        return std::nullopt;
    // Square pixels: a ball's outline is a circle.
    if (!(std::fabs(xx - yy) <= 1e-5 * (xx + yy) && square(xy) <= 1e-10 * xx * yy))
        return std::nullopt;
    Occlusion o{};
    for (int c = 0; c < 4; ++c)
        o.z[c] = static_cast<float>(m[2][c]);
    const double pixels = std::sqrt(0.5 * (xx + yy)), depth = std::sqrt(zz);
    o.pixels = static_cast<float>(pixels * (1 - 1e-5));
    o.depth = static_cast<float>(depth * (1 + 1e-5));
    o.slope = static_cast<float>(depth / pixels * (1 - 1e-5));
    o.near = range[0];
    o.far = range[1];
    // The cover need hold only the pixels drawn.
    const std::array<float, 4> part = drawn_part(view);
    if (!(part[0] < part[1] && part[2] < part[3]))
        return std::nullopt;
    o.x0 = static_cast<int>(part[0]);
    o.y0 = static_cast<int>(part[2]);
    o.width = static_cast<int>(part[1]) - o.x0;
    o.height = static_cast<int>(part[3]) - o.y0;
    return o;
}

void Gl_Batch::cover_runs(std::size_t first, std::size_t end, const float *f, const Occlusion &o) {
    cover_.assign(static_cast<std::size_t>(o.width) * static_cast<std::size_t>(o.height),
                  std::numeric_limits<float>::infinity());
    for (std::size_t n = first; n < end; ++n) {
        const Run &r = runs_[n];
        const Mesh &m = meshes_[static_cast<std::size_t>(r.mesh)];
        if (!(m.inner > 0))
            continue;
        for (unsigned i = r.first; i < r.first + r.count; ++i) {
            const auto &p = instances_[i].place;
            const float x = f[0] * p[0] + f[1] * p[1] + f[2] * p[2] + f[3] - o.x0;
            const float y = f[4] * p[0] + f[5] * p[1] + f[6] * p[2] + f[7] - o.y0;
            const float z = o.z[0] * p[0] + o.z[1] * p[1] + o.z[2] * p[2] + o.z[3];
            // Wholly within the depth range, so that no part of it is clipped away; its
            // front lies nearer than the front of its inscribed ball, and that nearer than
            // the paraboloid under it (the root of r^2 - d^2 is at least (r^2 - d^2) / r).
            const float reach = p[3] * m.outer * o.depth;
            const float radius = p[3] * m.inner * o.pixels - Cover_Margin;
            if (!(p[3] > 0 && z - reach > o.near + Depth_Margin &&
                  z + reach < o.far - Depth_Margin && radius > 0 && std::isfinite(x + y)))
                continue;
            const float bulge = o.slope / radius;
            const auto [row_lo, row_hi] = centres_within(y - radius, y + radius, o.height);
            for (int row = row_lo; row <= row_hi; ++row) {
                const float dy = static_cast<float>(row) + 0.5f - y;
                const float left = std::max(radius * radius - dy * dy, 0.0f);
                const float half = std::sqrt(left);
                const auto [lo, hi] = centres_within(x - half, x + half, o.width);
                float *c = cover_.data() + static_cast<std::size_t>(row) * o.width;
                for (int col = lo; col <= hi; ++col) {
                    const float dx = static_cast<float>(col) + 0.5f - x;
                    c[col] = std::min(c[col], z - bulge * std::max(left - dx * dx, 0.0f));
                }
            }
        }
    }
}

// Every pixel centre in the window rows and columns given (a triangle's bounds) has a
// fragment of the cover nearer than this.
inline bool Gl_Batch::covered(int x_lo, int x_hi, int y_lo, int y_hi, float nearest,
                              const Occlusion &o) const {
    const float limit = nearest - Depth_Margin;
    for (int row = y_lo; row <= y_hi; ++row) {
        const float *c = cover_.data() + static_cast<std::size_t>(row - o.y0) * o.width;
        for (int col = x_lo; col <= x_hi; ++col)
            if (!(c[col - o.x0] < limit))
                return false;
    }
    return true;
}

bool Gl_Batch::ball_covered(float x, float y, float z, float outline, float radius,
                            float half_depth, const Occlusion &o) const {
    // The mesh lies within the ball, whose front at d pixels from the centre lies at
    // z - half_depth * sqrt(1 - d^2 / radius^2), and that no nearer than the paraboloid
    // z - half_depth * (1 - d^2 / (2 radius^2)) over it (the root lies under its tangent).
    // Past the ball's outline (only the GL's rounding puts a fragment there) the
    // paraboloid's rim holds.
    const float front = z - half_depth - Depth_Margin;
    const float rise = half_depth / (2 * radius * radius), rim = radius * radius;
    const float cx = x - static_cast<float>(o.x0), cy = y - static_cast<float>(o.y0);
    const auto hides = [&](int col, int row) {
        const float dx = static_cast<float>(col) + 0.5f - cx;
        const float dy = static_cast<float>(row) + 0.5f - cy;
        return cover_[static_cast<std::size_t>(row) * o.width + col] <
               front + rise * std::min(dx * dx + dy * dy, rim);
    };
    // Its middle first: most balls drawn show there.
    const int mid_col = floor_int(cx), mid_row = floor_int(cy);
    if (mid_col >= 0 && mid_col < o.width && mid_row >= 0 && mid_row < o.height &&
        !hides(mid_col, mid_row))
        return false;
    const auto [row_lo, row_hi] = centres_within(cy - outline, cy + outline, o.height);
    if (row_lo > row_hi)
        return false;
    for (int row = row_lo; row <= row_hi; ++row) {
        const float dy = static_cast<float>(row) + 0.5f - cy;
        const float half = std::sqrt(std::max(outline * outline - dy * dy, 0.0f));
        const auto [lo, hi] = centres_within(cx - half, cx + half, o.width);
        for (int col = lo; col <= hi; ++col)
            if (!hides(col, row))
                return false;
    }
    return true;
}

std::pair<unsigned, unsigned> Gl_Batch::cell_faces(Scale_Cells &c, float x, float y) {
    const int cx = std::min(static_cast<int>(x * Cells), Cells - 1);
    const int cy = std::min(static_cast<int>(y * Cells), Cells - 1);
    auto &cell = c.cells[static_cast<std::size_t>(cy * Cells + cx)];
    if (cell.second != ~0u)
        return cell;
    // The faces of an instance centred in the middle of the cell, whose corners then lie
    // within half a cell of an instance's anywhere in it and within Margin more of the GL's.
    constexpr float h = 1.0f / Cells;
    const float ox = (static_cast<float>(cx) + 0.5f) * h, oy = (static_cast<float>(cy) + 0.5f) * h;
    const float d = Margin + 0.5f * h;
    const float s = c.scale;
    cell.first = static_cast<unsigned>(c.held.size());
    const std::size_t faces = front_corners_.size() / 3;
    for (std::size_t t = 0; t < faces; ++t) {
        const unsigned *k = front_corners_.data() + 3 * t;
        Window_Point w[3];
        for (int j = 0; j < 3; ++j)
            w[j] = {ox + s * mesh_window_[k[j]][0], oy + s * mesh_window_[k[j]][1]};
        const auto range = [&](int axis) {
            const float lo = std::min({w[0][axis], w[1][axis], w[2][axis]}) - d;
            const float hi = std::max({w[0][axis], w[1][axis], w[2][axis]}) + d;
            return std::pair{-floor_int(0.5f - lo), floor_int(hi - 0.5f)};
        };
        const auto [x_lo, x_hi] = range(0);
        const auto [y_lo, y_hi] = range(1);
        if (x_lo > x_hi || y_lo > y_hi)
            continue;
        Held held{static_cast<unsigned>(t), x_lo, y_lo, x_hi - x_lo, y_hi - y_lo};
        if (held.wide <= 1 && held.high <= 1) {
            const unsigned bounds = (held.wide ? 3u : 1u) * (held.high ? 5u : 1u);
            held.lanes = centres_held(w[0], w[1], w[2], static_cast<float>(x_lo),
                                      static_cast<float>(y_lo), d) &
                         bounds;
            if (!held.lanes)
                continue;
        }
        c.held.push_back(held);
    }
    cell.second = static_cast<unsigned>(c.held.size()) - cell.first;
    return cell;
}

namespace {
// Cells of the face table on each axis, fine enough that few cells hold a corner of a face;
// how far (in cells) a cell reaches past its bounds for the rounding of the fragments'
// offsets; and the most front faces a cell's two sides can name.
constexpr int Face_Cells = 128;
constexpr float Face_Slack = 0.01f;
constexpr std::size_t Most_Sided_Faces = 4094;

// The edge function of p to q at u: positive on its left, where a counterclockwise face lies.
float edge_at(const Window_Point &p, const Window_Point &q, float ux, float uy) {
    return (q[0] - p[0]) * (uy - p[1]) - (q[1] - p[1]) * (ux - p[0]);
}

// The least and the greatest of the edge function over a box's corners.
std::pair<float, float> edge_over(const Window_Point &p, const Window_Point &q,
                                  const std::array<float, 4> &box) {
    const float ex = q[0] - p[0], ey = q[1] - p[1];
    const float hi = edge_at(p, q, ey > 0 ? box[0] : box[1], ex > 0 ? box[3] : box[2]);
    const float lo = edge_at(p, q, ey > 0 ? box[1] : box[0], ex > 0 ? box[2] : box[3]);
    return {lo, hi};
}

// Whether the segment from p to q meets the box (x from, x to, y from, y to).
bool segment_meets(const Window_Point &p, const Window_Point &q, const std::array<float, 4> &box) {
    if (std::max(p[0], q[0]) < box[0] || std::min(p[0], q[0]) > box[1] ||
        std::max(p[1], q[1]) < box[2] || std::min(p[1], q[1]) > box[3])
        return false;
    const auto [lo, hi] = edge_over(p, q, box);
    return lo <= 0 && hi >= 0;
}
} // namespace

// Cells first, then three texels a front face (its corners' window offsets, their depth
// offsets, their vertices), then the lists of the cells that need them, four faces a texel.
// Within a cell crossed by no edge, or by one edge of the faces (a line), the faces on the
// line's two sides are the same wherever the fragment lies: the cell names both faces (the
// first on the side where the line's function is not negative; -1: none) and the line. A
// cell that holds more edges lists the faces that reach it, which the fragment searches:
// minus one less its list's texel, and their count.
bool Gl_Batch::face_table(Mesh &m, const Occlusion &o) {
    constexpr int g = Face_Cells;
    const std::size_t triangles = m.triangles.size() / 3;
    std::size_t faces = 0;
    for (std::size_t t = 0; t < triangles; ++t)
        faces += front_[t];
    if (faces > Most_Sided_Faces)
        return false;
    const std::size_t records_at = std::size_t{g} * g;
    const std::size_t lists_at = records_at + 3 * faces;
    face_texels_.assign(lists_at, {0, 0, 0, 0});
    // The table reaches a little past the mesh, so that its outer cells hold nothing.
    m.span = {m.reach[0] * (1 + 4.0f / g), m.reach[1] * (1 + 4.0f / g)};
    const float cell_x = 2 * m.span[0] / g, cell_y = 2 * m.span[1] / g;
    const auto cell_box = [&](int x, int y) {
        return std::array<float, 4>{-m.span[0] + (static_cast<float>(x) - Face_Slack) * cell_x,
                                    -m.span[0] + (static_cast<float>(x + 1) + Face_Slack) * cell_x,
                                    -m.span[1] + (static_cast<float>(y) - Face_Slack) * cell_y,
                                    -m.span[1] + (static_cast<float>(y + 1) + Face_Slack) * cell_y};
    };
    const auto cell_of = [&](float offset, int axis) {
        return std::clamp(
            floor_int((offset / m.span[static_cast<std::size_t>(axis)] + 1) * (0.5f * g)), 0,
            g - 1);
    };
    // The records, and the cells that each face with an area meets.
    face_corners_.clear();
    cell_pairs_.clear();
    std::size_t face = 0;
    for (std::size_t t = 0; t < triangles; ++t) {
        if (!front_[t])
            continue;
        const unsigned *k = m.triangles.data() + 3 * t;
        const auto depth = [&](unsigned v) {
            const auto &p = m.positions[v];
            return o.z[0] * p[0] + o.z[1] * p[1] + o.z[2] * p[2];
        };
        const Window_Point &a = mesh_window_[k[0]], &b = mesh_window_[k[1]],
                           &c = mesh_window_[k[2]];
        std::array<float, 4> *record = face_texels_.data() + records_at + 3 * face;
        record[0] = {a[0], a[1], b[0], b[1]};
        record[1] = {c[0], c[1], depth(k[0]), depth(k[1])};
        record[2] = {depth(k[2]), static_cast<float>(k[0]), static_cast<float>(k[1]),
                     static_cast<float>(k[2])};
        face_corners_.push_back({a, b, c});
        // A face with no area holds no pixel centre.
        if (edge_at(a, b, c[0], c[1]) > 0) {
            const int x_lo = cell_of(std::min({a[0], b[0], c[0]}) - Face_Slack * cell_x, 0);
            const int x_hi = cell_of(std::max({a[0], b[0], c[0]}) + Face_Slack * cell_x, 0);
            const int y_lo = cell_of(std::min({a[1], b[1], c[1]}) - Face_Slack * cell_y, 1);
            const int y_hi = cell_of(std::max({a[1], b[1], c[1]}) + Face_Slack * cell_y, 1);
            for (int y = y_lo; y <= y_hi; ++y)
                for (int x = x_lo; x <= x_hi; ++x) {
                    const std::array<float, 4> box = cell_box(x, y);
                    if (edge_over(a, b, box).second < 0 || edge_over(b, c, box).second < 0 ||
                        edge_over(c, a, box).second < 0)
                        continue;
                    cell_pairs_.push_back(
                        {static_cast<unsigned>(y * g + x), static_cast<unsigned>(face)});
                }
        }
        ++face;
    }
    // By cells, each cell's faces in their order.
    cell_first_.assign(records_at + 1, 0);
    for (const auto &[cell, f] : cell_pairs_)
        ++cell_first_[cell + 1];
    for (std::size_t c = 0; c < records_at; ++c)
        cell_first_[c + 1] += cell_first_[c];
    cell_faces_.resize(cell_pairs_.size());
    cell_fill_.assign(cell_first_.begin(), cell_first_.end() - 1);
    for (const auto &[cell, f] : cell_pairs_)
        cell_faces_[cell_fill_[cell]++] = f;
    for (int y = 0; y < g; ++y)
        for (int x = 0; x < g; ++x) {
            const std::size_t c = static_cast<std::size_t>(y * g + x);
            const unsigned *list = cell_faces_.data() + cell_first_[c];
            const std::size_t count = cell_first_[c + 1] - cell_first_[c];
            const std::array<float, 4> box = cell_box(x, y);
            // The edges that meet the cell, one line at most.
            bool sided = true;
            std::optional<std::pair<Window_Point, Window_Point>> line;
            for (std::size_t i = 0; i < count && sided; ++i) {
                const auto &corners = face_corners_[list[i]];
                for (std::size_t e = 0; e < 3 && sided; ++e) {
                    Window_Point p = corners[e], q = corners[(e + 1) % 3];
                    if (!segment_meets(p, q, box))
                        continue;
                    if (q < p)
                        std::swap(p, q);
                    if (!line)
                        line = std::pair{p, q};
                    else if (line->first != p || line->second != q)
                        sided = false;
                }
            }
            auto &cell = face_texels_[c];
            if (!sided) {
                cell = {-1 - static_cast<float>(face_texels_.size()), static_cast<float>(count), 0,
                        0};
                for (std::size_t i = 0; i < count; i += 4) {
                    std::array<float, 4> four{};
                    for (std::size_t j = 0; j < 4 && i + j < count; ++j)
                        four[j] = static_cast<float>(list[i + j]);
                    face_texels_.push_back(four);
                }
                continue;
            }
            // Each side's face: the one with the line as an edge and its third corner on
            // that side, or one that holds the whole cell (no edge of it meets the cell).
            int sides[2] = {-1, -1};
            for (std::size_t i = 0; i < count; ++i) {
                const auto &corners = face_corners_[list[i]];
                int on_line = -1;
                bool meets = false;
                for (int e = 0; e < 3; ++e) {
                    Window_Point p = corners[static_cast<std::size_t>(e)],
                                 q = corners[static_cast<std::size_t>((e + 1) % 3)];
                    if (!segment_meets(p, q, box))
                        continue;
                    meets = true;
                    if (q < p)
                        std::swap(p, q);
                    if (line && line->first == p && line->second == q)
                        on_line = e;
                }
                if (!meets) {
                    sides[0] = sides[1] = static_cast<int>(list[i]);
                } else if (on_line >= 0) {
                    const Window_Point &third =
                        corners[static_cast<std::size_t>((on_line + 2) % 3)];
                    const bool positive =
                        edge_at(line->first, line->second, third[0], third[1]) >= 0;
                    sides[positive ? 0 : 1] = static_cast<int>(list[i]);
                }
            }
            const float named = static_cast<float>((sides[0] + 1) * 4096 + (sides[1] + 1));
            if (!line) {
                cell = {named, 0, 0, 1};
            } else {
                const auto &[p, q] = *line;
                // edge_at(p, q, u) as n . u + w.
                const float nx = -(q[1] - p[1]), ny = q[0] - p[0];
                cell = {named, nx, ny, -(nx * p[0] + ny * p[1])};
            }
        }
    // Texel numbers stay whole in a float, and within what the GL holds.
    if (face_texels_.size() >= std::size_t{1} << 24 ||
        !gl_batch_detail::instance_program(face_texels_.size()))
        return false;
    gl_batch_detail::texel_buffer(face_texels_.data(), face_texels_.size(), m.face_buffer,
                                  m.face_texture);
    return true;
}

unsigned *Gl_Batch::room(std::size_t n) {
    if (shown_count_ + n > shown_.size())
        shown_.resize(std::max(shown_count_ + n, 2 * shown_.size()));
    unsigned *to = shown_.data() + shown_count_;
    shown_count_ += n;
    return to;
}

// Vertex v of the run's i-th instance is number (i << the mesh's shift) + v.
void Gl_Batch::choose_instance_triangles(const Run &r, const float *f, bool cull,
                                         const std::array<float, 4> &limits,
                                         const Occlusion *occlusion, const Occlusion *squares) {
    const Window_Box box{limits[0], limits[1], limits[2], limits[3]};
    Mesh &m = meshes_[static_cast<std::size_t>(r.mesh)];
    const auto vertices = static_cast<unsigned>(m.positions.size());
    const unsigned shift = m.shift;
    const std::size_t triangles = m.triangles.size() / 3;
    if (!f) {
        for (unsigned i = 0; i < r.count; ++i) {
            unsigned *to = room(m.triangles.size());
            for (unsigned t : m.triangles)
                *to++ = (i << shift) + t;
        }
        return;
    }
    // Moved and scaled alike on every axis, an instance's vertices lie at its centre plus
    // its scale times the mesh's own offsets, and its front faces are the mesh's.
    mesh_window_.resize(vertices);
    instance_window_.resize(vertices);
    front_.resize(triangles);
    for (unsigned v = 0; v < vertices; ++v) {
        const auto &p = m.positions[v];
        mesh_window_[v] = {f[0] * p[0] + f[1] * p[1] + f[2] * p[2],
                           f[4] * p[0] + f[5] * p[1] + f[6] * p[2]};
    }
    for (std::size_t t = 0; t < triangles; ++t) {
        const unsigned *k = m.triangles.data() + 3 * t;
        front_[t] = !cull || !back_face(mesh_window_[k[0]], mesh_window_[k[1]], mesh_window_[k[2]]);
    }
    // The front faces' corners, in the order of the mesh's list.
    front_corners_.clear();
    for (std::size_t t = 0; t < triangles; ++t)
        if (front_[t])
            front_corners_.insert(front_corners_.end(), m.triangles.begin() + 3 * t,
                                  m.triangles.begin() + 3 * t + 3);
    // A triangle holds a pixel centre when, on x and y, the highest centre below its highest
    // corner (plus the margin) is not below the lowest centre above its lowest corner (less
    // the margin), both within the viewport: floor and ceiling keep the order, so these are
    // the largest and smallest of its corners' own, worked out once a corner. The corners
    // are first clamped to a little beyond the viewport, which changes neither.
    const auto centres = [](float x, float y) {
        return floor_four(
            Four{x + Margin - 0.5f, y + Margin - 0.5f, -(x - Margin - 0.5f), -(y - Margin - 0.5f)});
    };
    const Four highest = centres(limits[1], limits[3]), lowest = centres(limits[0], limits[2]);
    const Four viewport{highest[0], highest[1], lowest[2], lowest[3]};
    corner_centres_.resize(vertices);
    if (occlusion) {
        mesh_depth_.resize(vertices);
        for (unsigned v = 0; v < vertices; ++v) {
            const auto &p = m.positions[v];
            mesh_depth_[v] =
                occlusion->z[0] * p[0] + occlusion->z[1] * p[1] + occlusion->z[2] * p[2];
        }
        front_depth_.clear();
        for (auto k = front_corners_.cbegin(); k != front_corners_.cend(); k += 3)
            front_depth_.push_back(
                std::min({mesh_depth_[k[0]], mesh_depth_[k[1]], mesh_depth_[k[2]]}));
    }
    // How far the mesh's vertices lie from its centre on the window at unit scale.
    float reach_x = 0, reach_y = 0;
    for (const auto &w : mesh_window_) {
        reach_x = std::max(reach_x, std::fabs(w[0]));
        reach_y = std::max(reach_y, std::fabs(w[1]));
    }
    // Squares need a convex mesh with an outline on both axes.
    if (squares && !(m.inner > 0 && reach_x > 0 && reach_y > 0))
        squares = nullptr;
    if (squares) {
        m.reach = {reach_x, reach_y};
        m.radius = 0;
        for (const auto &w : mesh_window_)
            m.radius = std::max(m.radius, std::hypot(w[0], w[1]));
        m.radius *= 1 + 1e-5f;
        // One table a mesh a frame, whatever the runs of its instances.
        if (!m.table_made) {
            m.table_made = true;
            m.table_ok = face_table(m, *squares);
        }
        if (!m.table_ok)
            squares = nullptr;
    }
    std::size_t scales = 0, last = 0;
    for (unsigned i = 0; i < r.count; ++i) {
        const auto &place = instances_[r.first + i].place;
        const float s = place[3];
        const float x = f[0] * place[0] + f[1] * place[1] + f[2] * place[2] + f[3];
        const float y = f[4] * place[0] + f[5] * place[1] + f[6] * place[2] + f[7];
        // Wholly outside what is drawn: no triangle of it holds a pixel centre there.
        const float size = std::fabs(s);
        if (x + size * reach_x + 1 < limits[0] || x - size * reach_x - 1 > limits[1] ||
            y + size * reach_y + 1 < limits[2] || y - size * reach_y - 1 > limits[3])
            continue;
        // Wholly within the depth range, nothing of it clipped: a square whose fragments find
        // the face they lie in.
        if (squares && s > 0 && std::isfinite(x + y + s)) {
            const float z = squares->z[0] * place[0] + squares->z[1] * place[1] +
                            squares->z[2] * place[2] + squares->z[3];
            const float depth = s * m.outer * squares->depth;
            if (z - depth > squares->near + Depth_Margin &&
                z + depth < squares->far - Depth_Margin) {
                // Left out: an instance that the cover hides at every pixel centre its square
                // may hold (to 0.05 pixel past its outline), so that none of its fragments
                // would pass the depth test.
                if (occlusion &&
                    ball_covered(x, y, z, s * m.radius + 0.1f,
                                 s * m.outer * occlusion->pixels * 1.0001f, depth, *occlusion))
                    continue;
                const unsigned base = i << 2;
                squares_.insert(squares_.end(),
                                {base, base + 1, base + 2, base + 2, base + 1, base + 3});
                continue;
            }
        }
        // An instance a pixel inside what is drawn, as the GL keeps it (unclipped): its faces
        // and the pixel centres they hold are those of its scale and its place in a pixel.
        if (s > 0 && std::isfinite(x + y + s) && x - s * reach_x - 1 >= limits[0] &&
            x + s * reach_x + 1 <= limits[1] && y - s * reach_y - 1 >= limits[2] &&
            y + s * reach_y + 1 <= limits[3]) {
            if (scales == 0 || scale_cells_[last].scale != s) {
                last = 0;
                while (last < scales && scale_cells_[last].scale != s)
                    ++last;
                if (last == scales && scales < Most_Scales) {
                    if (scale_cells_.size() <= scales)
                        scale_cells_.emplace_back();
                    Scale_Cells &c = scale_cells_[scales++];
                    c.scale = s;
                    c.cells.assign(Cells * Cells, {0, ~0u});
                    c.held.clear();
                }
            }
            if (last < scales) {
                const int col = floor_int(x), row = floor_int(y);
                const auto [first, count] = cell_faces(
                    scale_cells_[last], x - static_cast<float>(col), y - static_cast<float>(row));
                const Held *held = scale_cells_[last].held.data() + first;
                const unsigned base = i << shift;
                unsigned *to = room(3 * std::size_t{count});
                const unsigned *const start = to;
                const float z = occlusion
                                    ? occlusion->z[0] * place[0] + occlusion->z[1] * place[1] +
                                          occlusion->z[2] * place[2] + occlusion->z[3]
                                    : 0;
                for (const Held *e = held; e != held + count; ++e) {
                    const unsigned *k = front_corners_.data() + 3 * e->face;
                    if (occlusion) {
                        // Left out too: a face whose every pixel centre the cover holds nearer.
                        const float limit = z + s * front_depth_[e->face] - Depth_Margin;
                        const int x0 = col + e->x, y0 = row + e->y;
                        bool hidden = true;
                        if (e->lanes) {
                            const float *c =
                                cover_.data() +
                                static_cast<std::size_t>(y0 - occlusion->y0) * occlusion->width +
                                (x0 - occlusion->x0);
                            const std::ptrdiff_t at[4] = {0, 1, occlusion->width,
                                                          occlusion->width + 1};
                            for (int lane = 0; lane < 4; ++lane)
                                hidden = hidden && (!(e->lanes >> lane & 1) || c[at[lane]] < limit);
                        } else {
                            hidden = covered(x0, x0 + e->wide, y0, y0 + e->high,
                                             limit + Depth_Margin, *occlusion);
                        }
                        if (hidden)
                            continue;
                    }
                    to[0] = base + k[0];
                    to[1] = base + k[1];
                    to[2] = base + k[2];
                    to += 3;
                }
                shown_count_ -= static_cast<std::size_t>(start + 3 * std::size_t{count} - to);
                continue;
            }
        }
        float sum = 0;
        for (unsigned v = 0; v < vertices; ++v) {
            instance_window_[v] = {x + s * mesh_window_[v][0], y + s * mesh_window_[v][1]};
            sum += instance_window_[v][0] + instance_window_[v][1];
        }
        const unsigned base = i << shift;
        unsigned *const start = room(front_corners_.size());
        unsigned *to = start;
        const auto put = [&](const unsigned *k) {
            to[0] = base + k[0];
            to[1] = base + k[1];
            to[2] = base + k[2];
        };
        if (std::isfinite(sum)) {
            for (unsigned v = 0; v < vertices; ++v)
                corner_centres_[v] =
                    centres(std::clamp(instance_window_[v][0], limits[0] - 2, limits[1] + 2),
                            std::clamp(instance_window_[v][1], limits[2] - 2, limits[3] + 2));
            const auto bounds = [&](const unsigned *k) {
                return min_four(max_four(max_four(corner_centres_[k[0]], corner_centres_[k[1]]),
                                         corner_centres_[k[2]]),
                                viewport);
            };
            if (occlusion && s > 0) {
                // Left out too: a triangle whose every pixel centre the cover holds nearer.
                const float z = occlusion->z[0] * place[0] + occlusion->z[1] * place[1] +
                                occlusion->z[2] * place[2] + occlusion->z[3];
                for (auto k = front_corners_.cbegin(); k != front_corners_.cend(); k += 3) {
                    const Four q = bounds(&k[0]);
                    if (q[0] + q[2] < 0 || q[1] + q[3] < 0 ||
                        covered(static_cast<int>(-q[2]), static_cast<int>(q[0]),
                                static_cast<int>(-q[3]), static_cast<int>(q[1]),
                                z + s * std::min({mesh_depth_[k[0]], mesh_depth_[k[1]],
                                                  mesh_depth_[k[2]]}),
                                *occlusion))
                        continue;
                    put(&k[0]);
                    to += 3;
                }
            } else {
                for (auto k = front_corners_.cbegin(); k != front_corners_.cend(); k += 3) {
                    const Four q = bounds(&k[0]);
                    put(&k[0]);
                    to += 3 * static_cast<unsigned>((q[0] + q[2] >= 0) & (q[1] + q[3] >= 0));
                }
            }
        } else {
            // Corners that are no number are left to the GL.
            for (auto k = front_corners_.cbegin(); k != front_corners_.cend(); k += 3) {
                if (!box.shows(instance_window_[k[0]], instance_window_[k[1]],
                               instance_window_[k[2]]))
                    continue;
                put(&k[0]);
                to += 3;
            }
        }
        shown_count_ -= static_cast<std::size_t>(start + front_corners_.size() - to);
    }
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
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    bind_arrays(gl);
    triangles_drawn_ = 0;
    // Blending by source alpha leaves an opaque fragment's colour as it is.
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    const bool blending = glIsEnabled(GL_BLEND) == GL_TRUE;
    const bool by_alpha = source == GL_SRC_ALPHA && destination == GL_ONE_MINUS_SRC_ALPHA;
    // Set once a run has changed what a later run may inherit.
    bool changed = false;
    programmed_ = !instances_.empty() && instance_buffer_ && gl_batch_detail::lighting_followed();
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
        if (r.mesh >= 0) {
            draw_instances(gl, r, first, count, programmed_);
            const auto [square_first, square_count] = square_runs_[k];
            if (programmed_ && square_count > 0) {
                Mesh &m = meshes_[static_cast<std::size_t>(r.mesh)];
                gl_batch_detail::Square_Draw d;
                if (r.lighting) {
                    d.table = gl_batch_detail::corner_lights(m.normals, light_texels_);
                    gl_batch_detail::texel_buffer(light_texels_.data(), light_texels_.size(),
                                                  m.light_buffer, m.light_texture);
                }
                d.light_texture = m.light_texture;
                d.instance_texture = instance_texture_;
                d.face_texture = m.face_texture;
                d.mesh_texture = m.texture;
                d.first_instance = static_cast<int>(r.first);
                d.lighting = r.lighting;
                d.reach = m.reach;
                d.span = m.span;
                d.grid = Face_Cells;
                d.corners_at = Face_Cells * Face_Cells;
                d.first = square_first;
                d.count = square_count;
                gl_batch_detail::draw_squares(d);
                triangles_drawn_ += square_count / 3;
            }
        } else if (count > 0)
            glDrawElements(r.primitive == Primitive::Lines ? GL_LINES : GL_TRIANGLES,
                           static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                           offset(first * sizeof(unsigned)));
    }
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glPopClientAttrib();
    glPopAttrib();
}

void Gl_Batch::bind_arrays(QOpenGLFunctions &gl) const {
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer_);
    gl.glBindBuffer(GL_ARRAY_BUFFER, position_buffer_);
    glVertexPointer(3, GL_FLOAT, 0, offset(0));
    gl.glBindBuffer(GL_ARRAY_BUFFER, shading_buffer_);
    glNormalPointer(GL_FLOAT, sizeof(Shading), offset(offsetof(Shading, normal)));
    glColorPointer(4, GL_FLOAT, sizeof(Shading), offset(offsetof(Shading, colour)));
}

void Gl_Batch::draw_instances(QOpenGLFunctions &gl, const Run &r, unsigned first, unsigned count,
                              bool programmed) {
    const Mesh &m = meshes_[static_cast<std::size_t>(r.mesh)];
    if (programmed) {
        if (count > 0)
            gl_batch_detail::draw_programmed({m.texture, instance_texture_,
                                              static_cast<int>(m.shift), static_cast<int>(r.first),
                                              r.lighting, first, count});
        return;
    }
    // Each instance by the fixed-function calls, every triangle of it, from the mesh's own
    // arrays; its colour is the current colour, which the material follows.
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDisableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, m.positions.data());
    glNormalPointer(GL_FLOAT, 0, m.normals.data());
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glMatrixMode(GL_MODELVIEW);
    triangles_drawn_ += r.count * (m.triangles.size() / 3) - count / 3;
    for (unsigned i = r.first; i < r.first + r.count; ++i) {
        const Gl_Instance &in = instances_[i];
        glColor4fv(in.colour.data());
        glPushMatrix();
        glTranslatef(in.place[0], in.place[1], in.place[2]);
        glScalef(in.place[3], in.place[3], in.place[3]);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m.triangles.size()), GL_UNSIGNED_INT,
                       m.triangles.data());
        glPopMatrix();
    }
    glMatrixMode(static_cast<GLenum>(mode));
    bind_arrays(gl);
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
