// The one drawing interface of the structure viewer's scene. The window installs an
// implementation over OpenGL display lists; without one, list names are still handed out
// and nothing is drawn, so that the scene works without a display.
#pragma once

#include <array>
#include <functional>
#include <span>

#include "library/foundation/vec3.h"

namespace lkrn_studio_draw {

using Colour = std::array<float, 4>;
using lkrn_vec3::Vec3;

enum class Shape { Triangles, Triangle_Fan, Line_Strip, Lines };

class Drawing {
public:
    virtual ~Drawing() = default;
    // A block of n consecutive list names; the first is returned.
    virtual unsigned gen_lists(int n) = 0;
    virtual void delete_lists(unsigned first, int n) = 0;
    virtual void new_list(unsigned name) = 0;
    virtual void end_list() = 0;
    virtual void call_list(unsigned name) = 0;
    virtual void push() = 0;
    virtual void pop() = 0;
    virtual void translate(float x, float y, float z) = 0;
    virtual void rotate(float degrees, float x, float y, float z) = 0;
    virtual void scale(float x, float y, float z) = 0;
    // Ambient and diffuse material of front and back faces.
    virtual void material(const Colour &rgba) = 0;
    virtual void colour(const Colour &rgba) = 0;
    virtual void line_width(float width) = 0;
    // Line segments between consecutive pairs of points.
    virtual void lines(std::span<const Vec3> ends) = 0;
    virtual void lighting(bool on) = 0;
    // One letter as 3D text at the current position.
    virtual void letter(char c) = 0;
    // Quadrics with smooth normals, filled; inside turns their normals inwards.
    virtual void sphere(double, int, int) {}
    virtual void cylinder(double, double, double, int, int, bool) {}
    virtual void disk(double, double, int, int, bool) {}
    // Immediate-mode shapes.
    virtual void begin(Shape) {}
    virtual void normal(const Vec3 &) {}
    virtual void vertex(const Vec3 &) {}
    virtual void end() {}
    virtual void push_attrib(unsigned) {}
    virtual void pop_attrib() {}
};

// Hands out names and draws nothing.
class Null_Drawing final : public Drawing {
public:
    unsigned gen_lists(int n) override {
        const unsigned first = next_;
        next_ += static_cast<unsigned>(n > 0 ? n : 0);
        return first;
    }
    void delete_lists(unsigned, int) override {}
    void new_list(unsigned) override {}
    void end_list() override {}
    void call_list(unsigned) override {}
    void push() override {}
    void pop() override {}
    void translate(float, float, float) override {}
    void rotate(float, float, float, float) override {}
    void scale(float, float, float) override {}
    void material(const Colour &) override {}
    void colour(const Colour &) override {}
    void line_width(float) override {}
    void lines(std::span<const Vec3>) override {}
    void lighting(bool) override {}
    void letter(char) override {}

private:
    unsigned next_ = 1;
};

// The installed drawing (a Null_Drawing until Install_Drawing is called).
Drawing &Draw();
// nullptr restores the Null_Drawing.
void Install_Drawing(Drawing *drawing);

} // namespace lkrn_studio_draw
