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
// the one every triangle gives; the GL is spared most of the work of tiny triangles. Nor
// does it get a triangle of an opaque sphere whose every pixel is certainly taken by nearer
// opaque spheres drawn next to it, with nothing between them in the drawing order.
//
// A shape drawn many times moved and scaled alike on every axis (the atoms' spheres) is
// kept once, with one place and colour an instance: a small vertex program puts the
// instances' triangles where the fixed-function transformation would and lights them as
// its lighting would. Where the GL has no such programs, or its lighting is one the program
// does not follow, each instance is drawn by the fixed-function calls.
//
// An opaque instance of a closed convex mesh, wholly within the depth range, is passed as
// two triangles: a window-aligned square holding its outline, whose fragments find the
// mesh's front face that holds their pixel centre and take that face's depth and colour from
// its corners, as the GL interpolates them. The frame's table of fine cells of the outline
// names, for a cell that no edge or a single edge crosses, the faces on the edge's two sides,
// so that most fragments find their face by one look-up and one side test; the few cells
// that hold a corner list the faces to search. Its pixels are the mesh's, but for centres
// within rounding of an edge; the work moves from setting up each small triangle to the
// fragments, which the GL may spread over threads.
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

struct Gl_Mesh;

struct Gl_Instance {
    std::array<float, 4> place; // centre x, y, z and scale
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
        unsigned first = 0, count = 0; // in the index list; instances: in the instances
        int mesh = -1;                 // the mesh of an instanced run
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
    // An instance of the mesh, in a run of its own state (a triangle run with vertex
    // colours); the mesh is copied the first time.
    void add_instance(const Gl_Mesh &mesh, bool lighting, bool closed, const Gl_Instance &instance);
    std::size_t vertex_count() const { return positions_.size(); }
    std::size_t instance_count() const { return instances_.size(); }
    // Off: instances are drawn by the fixed-function calls even where the GL runs programs.
    static void allow_programs(bool on);
    // Off: the triangles of spheres hidden by nearer ones are passed to the GL all the same.
    static void allow_hiding(bool on);
    // Off: opaque instances are drawn as their meshes' triangles, not as squares whose
    // fragments find the face they show.
    static void allow_squares(bool on);
    // Whether the last draw lit its instances by the vertex program.
    bool instances_programmed() const { return programmed_; }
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
    struct Mesh {
        const Gl_Mesh *source = nullptr;
        std::vector<std::array<float, 3>> positions, normals;
        std::vector<unsigned> triangles;
        unsigned shift = 0; // 2^shift >= its vertex count
        // Radii of the balls about its origin that hold it and that it holds (0: none known).
        float outer = 0, inner = 0;
        unsigned buffer = 0, texture = 0; // positions and normals, a texel each
        // The frame's table of its front faces for the squares' fragments.
        unsigned face_buffer = 0, face_texture = 0;
        unsigned light_buffer = 0, light_texture = 0; // how its vertices are lit, by draw
        std::array<float, 2> reach{};                 // on the window's x and y at scale 1
        std::array<float, 2> span{};                  // of its face table, likewise
        bool table_made = false, table_ok = false;    // this frame's face table
        float radius = 0;                             // from its centre on the window at scale 1
    };
    std::vector<Mesh> meshes_;
    std::vector<Gl_Instance> instances_;
    unsigned instance_buffer_ = 0, instance_texture_ = 0;
    // Each frame's window offsets of a mesh's vertices, its front faces, and the window
    // positions of one instance's vertices.
    std::vector<std::array<float, 2>> mesh_window_, instance_window_;
    std::vector<float> mesh_depth_; // the window depth offsets of a mesh's vertices
    std::vector<unsigned char> front_;
    std::vector<unsigned> front_corners_; // the front faces' corners, in the mesh's order
    std::vector<float> front_depth_;      // the least window depth offset of each one's corners
    // For the instances of one scale whose centres lie in one cell of a pixel (divided into
    // Cells parts on each axis), the front faces that may hold pixel centres and which ones,
    // from the pixel holding the instance's centre: a run of them a cell, in the mesh's order.
    struct Held {
        unsigned face;      // in the front faces
        int x, y;           // the first centre's pixel
        int wide, high;     // the columns and rows of centres after the first
        unsigned lanes = 0; // of the two by two from the first, those held (bits); 0: all
    };
    struct Scale_Cells {
        float scale = 0;
        std::vector<std::pair<unsigned, unsigned>> cells; // first and count; count ~0: not yet
        std::vector<Held> held;
    };
    std::vector<Scale_Cells> scale_cells_;
    // Per corner of an instance: on x and y the highest pixel centres below it, then the
    // lowest above it negated, each within the margin (whole numbers).
    std::vector<float __attribute__((vector_size(16)))> corner_centres_;
    // How balls show in the window, where depth is affine in the batch's coordinates, pixels
    // are square and a ball's chords along the view are halved at its centre's depth.
    struct Occlusion {
        float z[4];                // window depth as an affine row
        float pixels, depth;       // a unit ball's radius in pixels, its half depth
        float slope;               // depth over pixels
        float near, far;           // the depth range
        int x0, y0, width, height; // the viewport
    };
    // Per pixel of the viewport, a depth nearer than which the spheres of the runs last
    // covered certainly leave a fragment there (infinity: none known).
    std::vector<float> cover_;
    // Opaque instances drawn as squares, by run: their indices, then where they lie after the
    // triangles passed.
    std::vector<unsigned> squares_;
    std::vector<std::pair<unsigned, unsigned>> square_runs_;
    std::vector<std::array<float, 4>> face_texels_, light_texels_;
    // The face table's making: the front faces' corners, the cells each face meets (cell,
    // face), and by cells the faces (first of each cell, where the next goes, the faces).
    std::vector<std::array<std::array<float, 2>, 3>> face_corners_;
    std::vector<std::pair<unsigned, unsigned>> cell_pairs_;
    std::vector<unsigned> cell_first_, cell_fill_, cell_faces_;
    bool shown_squares_ = false;
    bool programmed_ = false;
    unsigned position_buffer_ = 0, shading_buffer_ = 0, index_buffer_ = 0;
    std::size_t index_capacity_ = 0;
    // The indices passed last, by run, and the view they were chosen for.
    std::vector<unsigned> shown_;
    std::vector<std::pair<unsigned, unsigned>> shown_runs_;
    std::vector<std::array<float, 2>> window_;
    std::array<float, 38> shown_view_{};
    bool shown_occluding_ = false;
    bool shown_valid_ = false;
    std::size_t triangles_drawn_ = 0;

    std::size_t shown_count_ = 0;
    void choose_triangles(QOpenGLFunctions &gl);
    // Room for n more indices to pass, grown to what the views have needed.
    unsigned *room(std::size_t n);
    // window_map: the window's x and y as affine rows of the batch's coordinates, null
    // without one; limits: the viewport's x and y ranges.
    // occlusion: where the run's spheres are among those the cover was made of.
    void choose_instance_triangles(const Run &r, const float *window_map, bool cull,
                                   const std::array<float, 4> &limits, const Occlusion *occlusion,
                                   const Occlusion *squares);
    // The table of the mesh's front faces by cells of its outline that the squares'
    // fragments search: its window offsets and depth offsets at scale 1 are the frame's.
    // False where the GL cannot hold it.
    bool face_table(Mesh &m, const Occlusion &o);
    // The cover of the runs [first, end), from their spheres' inscribed balls.
    void cover_runs(std::size_t first, std::size_t end, const float *window_map,
                    const Occlusion &o);
    bool covered(int x_lo, int x_hi, int y_lo, int y_hi, float nearest, const Occlusion &o) const;
    // Whether the cover holds nearer than a ball every pixel centre within `outline` pixels
    // of its window centre (x, y) at window depth z: radius pixels across, half_depth deep.
    bool ball_covered(float x, float y, float z, float outline, float radius, float half_depth,
                      const Occlusion &o) const;
    // The faces of the cell of an instance of these cells at (x, y) within its pixel.
    std::pair<unsigned, unsigned> cell_faces(Scale_Cells &c, float x, float y);
    static std::optional<Occlusion> occlusion_of(const std::array<float, 38> &view);
    void draw_runs(QOpenGLFunctions &gl);
    void bind_arrays(QOpenGLFunctions &gl) const;
    void draw_instances(QOpenGLFunctions &gl, const Run &r, unsigned first, unsigned count,
                        bool programmed);
    void leave_exit_state() const;
};

} // namespace lkrn_gui_kit
