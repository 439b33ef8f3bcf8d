// Merged geometry for the 3D views: many small shapes (spheres, bonds, faces, lines) as one
// vertex buffer, drawn in as few calls as their states allow. A batch is a sequence of runs;
// each run is one draw call of one primitive under one state (lighting, line width, and
// whether the vertices carry their own colours: the material when lit, the colour when not).
// What a run leaves unset it takes from the state the batch found. Every call needs a current
// OpenGL context.
//
// Each frame passes the GL only the triangles that can show: under an orthographic view, a
// triangle that holds no pixel centre makes no fragment, and the back faces of a run of
// opaque closed convex shapes (spheres) lie wholly behind their front faces. Opaque
// triangles are drawn without blending, which would give the same colours. The picture is
// the one every triangle gives; the GL is spared most of the work of tiny triangles.
#pragma once

#include <array>
#include <optional>
#include <vector>

class QOpenGLFunctions;

namespace lkrn_gui_kit {

struct Gl_Vertex {
    std::array<float, 3> position;
    std::array<float, 3> normal;
    std::array<float, 4> colour;
};

class Gl_Batch {
public:
    enum class Primitive : unsigned char { Triangles, Lines };
    struct Run {
        Primitive primitive = Primitive::Triangles;
        bool lighting = true;
        float line_width = 0; // 0: the width the batch found
        bool vertex_colours = false;
        bool opaque = false;           // every vertex colour opaque: blending changes nothing
        bool closed = false;           // closed convex shapes: back faces hidden when opaque
        unsigned first = 0, count = 0; // in the index list
    };
    // What the calls that the batch stands for leave set after them; unset: left alone.
    struct Exit_State {
        std::optional<bool> lighting;
        std::optional<std::array<float, 4>> material, colour;
        std::optional<std::array<float, 3>> normal;
        std::optional<float> line_width;
    };

    Gl_Batch() = default;
    Gl_Batch(const Gl_Batch &) = delete;
    Gl_Batch &operator=(const Gl_Batch &) = delete;
    ~Gl_Batch();

    // The indices added next belong to a run of this state: the last run when its state is the
    // same, a new one otherwise.
    void use_run(Primitive primitive, bool lighting, float line_width, bool vertex_colours,
                 bool opaque = false, bool closed = false);
    // The index of the vertex added.
    unsigned add_vertex(const Gl_Vertex &v) {
        positions_.push_back(v.position);
        shading_.push_back({v.normal, v.colour});
        return static_cast<unsigned>(positions_.size() - 1);
    }
    void add_index(unsigned i) {
        indices_.push_back(i);
        ++runs_.back().count;
    }
    std::size_t vertex_count() const { return positions_.size(); }
    const std::vector<Run> &runs() const { return runs_; }
    // The triangles passed to the GL by the last draw.
    std::size_t triangles_drawn() const { return triangles_drawn_; }
    Exit_State exit;

    // Moves the vertices into buffers of the current context.
    void upload(QOpenGLFunctions &gl);
    // One call a run, then the exit state.
    void draw(QOpenGLFunctions &gl);
    // Frees the buffers (the context that made them must be current).
    void release(QOpenGLFunctions &gl);

private:
    // Positions apart from the rest: they stay for the triangles' choice each frame.
    struct Shading {
        std::array<float, 3> normal;
        std::array<float, 4> colour;
    };
    std::vector<std::array<float, 3>> positions_;
    std::vector<Shading> shading_;
    std::vector<unsigned> indices_;
    std::vector<Run> runs_;
    unsigned position_buffer_ = 0, shading_buffer_ = 0, index_buffer_ = 0;
    std::size_t index_capacity_ = 0;
    // The indices passed last, by run, and the view they were chosen for.
    std::vector<unsigned> shown_;
    std::vector<std::pair<unsigned, unsigned>> shown_runs_;
    std::vector<std::array<float, 2>> window_;
    std::array<float, 36> shown_view_{};
    bool shown_valid_ = false;
    std::size_t triangles_drawn_ = 0;

    void choose_triangles(QOpenGLFunctions &gl);
    void draw_runs(QOpenGLFunctions &gl);
    void leave_exit_state() const;
};

} // namespace lkrn_gui_kit
