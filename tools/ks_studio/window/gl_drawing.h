// The scene's drawing interface over OpenGL display lists and GLU quadrics; every call
// needs the view's context current.
//
// A list is kept as a record of its calls. A list called while a frame is drawn is shown
// from a merged vertex buffer of everything it calls, nested lists included, with the
// transformations applied: the atoms of a scene become one draw call instead of one call a
// sphere; a sphere called by a list of its own is an instance of one mesh. The buffer is
// rebuilt when a list it draws from was compiled again. A list whose
// picture depends on state the buffer cannot carry (a lit vertex without its own normal, a
// stack left unbalanced), and every list while merging is off, is called as a display list,
// which its record compiles the first time it is needed.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "gui-kit/gl_batch.h"
#include "gui-kit/gl_quadrics.h"
#include "tools/ks_studio/studio_draw.h"

struct GLUquadric;

namespace lkrn_ks_studio_window {

class Gl_Drawing final : public lkrn_studio_draw::Drawing {
public:
    Gl_Drawing();
    ~Gl_Drawing() override;
    Gl_Drawing(const Gl_Drawing &) = delete;
    Gl_Drawing &operator=(const Gl_Drawing &) = delete;

    unsigned gen_lists(int n) override;
    void delete_lists(unsigned first, int n) override;
    void new_list(unsigned name) override;
    void end_list() override;
    void call_list(unsigned name) override;
    void push() override;
    void pop() override;
    void translate(float x, float y, float z) override;
    void rotate(float degrees, float x, float y, float z) override;
    void scale(float x, float y, float z) override;
    void material(const lkrn_studio_draw::Colour &rgba) override;
    void colour(const lkrn_studio_draw::Colour &rgba) override;
    void line_width(float width) override;
    void lines(std::span<const lkrn_studio_draw::Vec3> ends) override;
    void lighting(bool on) override;
    void letter(char c) override;
    void sphere(double radius, int slices, int stacks) override;
    void cylinder(double base, double top, double height, int slices, int stacks,
                  bool inside) override;
    void disk(double inner, double outer, int slices, int loops, bool inside) override;
    void begin(lkrn_studio_draw::Shape shape) override;
    void normal(const lkrn_studio_draw::Vec3 &v) override;
    void vertex(const lkrn_studio_draw::Vec3 &v) override;
    void end() override;
    void push_attrib(unsigned mask) override;
    void pop_attrib() override;

    // Off: every list is called as a display list (the picture the merged buffers must give).
    void set_merged(bool on) { merged_ = on; }
    // Off: the spheres that lists call are merged triangles like the rest rather than
    // instances of one mesh a kind.
    void set_instanced(bool on);
    bool instanced() const { return instanced_; }
    // The draw calls of the merged buffers shown since the last reset; and the lists of the
    // frame that were called as display lists instead.
    int merged_draw_calls() const { return merged_calls_; }
    int display_list_calls() const { return list_calls_; }
    // The merged buffers shown whose instances the vertex program drew.
    int programmed_draws() const { return programmed_; }
    // The triangles that the merged buffers passed to the GL (an opaque sphere drawn as a
    // square: two).
    std::size_t merged_triangles() const { return merged_triangles_; }
    void reset_counts() {
        merged_calls_ = list_calls_ = programmed_ = 0;
        merged_triangles_ = 0;
    }

    // One recorded call (public for the flattening helpers of gl_drawing.cpp).
    struct Op {
        enum class Kind : unsigned char {
            Call,
            Push,
            Pop,
            Translate,
            Rotate,
            Scale,
            Material,
            Colour,
            Line_Width,
            Lines,
            Lighting,
            Letter,
            Sphere,
            Cylinder,
            Disk,
            Begin,
            Normal,
            Vertex,
            End,
            Push_Attrib,
            Pop_Attrib
        };
        Kind kind;
        bool flag = false; // lighting on, quadric inside
        // List name, shape, letter, attribute mask; Lines: its first point, quadrics: their
        // radii, in the record.
        unsigned number = 0;
        int count = 0;  // points of Lines; slices of a quadric
        int count2 = 0; // stacks or loops
        float v[4] = {0, 0, 0, 0};
        bool operator==(const Op &) const = default;
    };
    struct Record {
        std::vector<Op> ops;
        std::vector<lkrn_studio_draw::Vec3> points; // of the Lines calls
        std::vector<std::array<double, 3>> radii;   // of the quadric calls
        unsigned long version = 0;
        // The merged picture of the list as a frame calls it.
        std::unique_ptr<lkrn_gui_kit::Gl_Batch> batch;
        bool batch_valid = false, as_list = false, entry_lighting = true;
        unsigned long checked_at = 0; // the change count the batch was last found valid at
        std::vector<std::pair<unsigned, unsigned long>> sources; // lists drawn, their versions
        unsigned long compiled = 0; // the version its display list holds
        unsigned long visited = 0;  // the pass of compiling that last came by
        // While it is compiled again: how many of the calls are those of before, unchanged.
        std::size_t same = 0;
        bool changed = false;
    };
    // The triangles of a quadric call, made once for each set of arguments.
    const lkrn_gui_kit::Gl_Mesh &quadric(const Record &r, const Op &op);
    Record *record(unsigned name);

private:
    GLUquadric *quadric_ = nullptr;
    std::unordered_map<unsigned, Record> records_;
    Record *recording_ = nullptr;
    unsigned long versions_ = 0, changes_ = 0;
    std::map<std::tuple<int, double, double, double, int, int, bool>, lkrn_gui_kit::Gl_Mesh>
        quadrics_;
    bool merged_ = true, instanced_ = true;
    int merged_calls_ = 0, list_calls_ = 0, programmed_ = 0;
    std::size_t merged_triangles_ = 0;

    unsigned long passes_ = 0;

    // Recorded while a list is compiled, sent to the GL otherwise.
    void take(Op op, std::span<const lkrn_studio_draw::Vec3> points = {},
              const std::array<double, 3> &radii = {});
    void execute(const Op &op, std::span<const lkrn_studio_draw::Vec3> points,
                 const std::array<double, 3> &radii);
    void execute_shape_or_attrib(const Op &op);
    // The display lists of the record and of those it calls, from their records.
    void compile(unsigned name, Record &r, int depth);
    void call_as_list(unsigned name);
    bool batch_current(Record &r, bool lighting);
    void draw_merged(unsigned name, Record &r);
};

} // namespace lkrn_ks_studio_window
