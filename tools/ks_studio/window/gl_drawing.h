// The scene's drawing interface over OpenGL 1.1 display lists and GLU quadrics; every call
// needs the view's context current.
#pragma once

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

private:
    GLUquadric *quadric_ = nullptr;
    void orient(bool inside);
};

} // namespace lkrn_ks_studio_window
