// A drawing that records its calls as texts, and a fresh scene for each test.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "library/runtime/format.h"
#include "tools/ks_studio/studio_draw.h"
#include "tools/ks_studio/studio_scene.h"

namespace lkrn_ks_studio_test {

// Each override appends one text to calls and draws nothing, so a test compares words and numbers
// instead of pixels. Only gen_lists keeps state besides the log.
class Recording_Drawing final : public lkrn_studio_draw::Drawing {
public:
    // Oldest first; list_calls depends on this order to find the latest compilation.
    std::vector<std::string> calls;

    // Hands out consecutive names: on a new recorder gen_lists(3) returns 1 and records "gen 1 3",
    // and the next call returns 4.
    unsigned gen_lists(int n) override {
        const unsigned first = next_;
        next_ += static_cast<unsigned>(n);
        calls.push_back("gen " + std::to_string(first) + " " + std::to_string(n));
        return first;
    }
    // Leaves next_ alone, so a deleted name is not handed out again by this recorder.
    void delete_lists(unsigned first, int n) override {
        calls.push_back("delete " + std::to_string(first) + " " + std::to_string(n));
    }
    void new_list(unsigned name) override { calls.push_back("new " + std::to_string(name)); }
    void end_list() override { calls.push_back("end"); }
    void call_list(unsigned name) override { calls.push_back("call " + std::to_string(name)); }
    void push() override { calls.push_back("push"); }
    void pop() override { calls.push_back("pop"); }
    void translate(float x, float y, float z) override {
        calls.push_back("translate" + f3(x, y, z));
    }
    void rotate(float a, float x, float y, float z) override {
        calls.push_back("rotate" + num(a) + f3(x, y, z));
    }
    void scale(float x, float y, float z) override { calls.push_back("scale" + f3(x, y, z)); }
    void material(const lkrn_studio_draw::Colour &c) override {
        calls.push_back("material" + f3(c[0], c[1], c[2]) + num(c[3]));
    }
    void colour(const lkrn_studio_draw::Colour &c) override {
        calls.push_back("colour" + f3(c[0], c[1], c[2]) + num(c[3]));
    }
    void line_width(float w) override { calls.push_back("width" + num(w)); }
    // Keeps the number of points but not their coordinates.
    void lines(std::span<const lkrn_studio_draw::Vec3> ends) override {
        calls.push_back("lines " + std::to_string(ends.size()));
    }
    void lighting(bool on) override { calls.push_back(on ? "light on" : "light off"); }
    void letter(char c) override { calls.push_back(std::string("letter ") + c); }
    void sphere(double r, int slices, int stacks) override {
        calls.push_back("sphere" + num(static_cast<float>(r)) + " " + std::to_string(slices) + " " +
                        std::to_string(stacks));
    }
    void cylinder(double base, double top, double height, int slices, int stacks,
                  bool inside) override {
        calls.push_back(
            "cylinder" +
            f3(static_cast<float>(base), static_cast<float>(top), static_cast<float>(height)) +
            " " + std::to_string(slices) + " " + std::to_string(stacks) +
            (inside ? " in" : " out"));
    }
    void disk(double inner, double outer, int slices, int loops, bool inside) override {
        calls.push_back("disk" + num(static_cast<float>(inner)) + num(static_cast<float>(outer)) +
                        " " + std::to_string(slices) + " " + std::to_string(loops) +
                        (inside ? " in" : " out"));
    }
    // The shape is recorded as its enumerator's integer value.
    void begin(lkrn_studio_draw::Shape s) override {
        calls.push_back("begin " + std::to_string(static_cast<int>(s)));
    }
    void normal(const lkrn_studio_draw::Vec3 &v) override {
        calls.push_back("normal" + f3(v[0], v[1], v[2]));
    }
    void vertex(const lkrn_studio_draw::Vec3 &v) override {
        calls.push_back("vertex" + f3(v[0], v[1], v[2]));
    }
    // Must differ from the "end" of end_list, because list_calls stops at the first "end" and
    // would cut a list short after its first shape.
    void end() override { calls.push_back("glend"); }
    void push_attrib(unsigned mask) override { calls.push_back("attrib " + std::to_string(mask)); }
    void pop_attrib() override { calls.push_back("pop attrib"); }

    // Fixed width with four decimals: 0.5 becomes three blanks and "0.5000". The padding separates
    // the fields, so callers add no blank of their own, and expected texts must contain it.
    static std::string num(float v) { return lkrn_runtime::write_fmt("(f9.4)", {v}); }
    static std::string f3(float x, float y, float z) { return num(x) + num(y) + num(z); }

private:
    // Starts at 1, so 0 is not returned as the first list name.
    unsigned next_ = 1;
};

// The recorded calls of the last compilation of a list, from its "new" to its "end".
inline std::vector<std::string> list_calls(const Recording_Drawing &d, unsigned name) {
    std::vector<std::string> out;
    const auto &c = d.calls;
    // Searching backwards finds the newest compilation when a name was compiled more than once.
    // Whole texts are compared, so "new 1" does not match "new 12".
    auto at = std::find(c.rbegin(), c.rend(), "new " + std::to_string(name));
    if (at == c.rend())
        return out;
    // The base of a reverse iterator is the element after the match, so "new" itself is left out,
    // as is "end". For new 4, push, end, new 4, pop, end the result is just "pop". A list still
    // open yields everything up to the last call.
    for (auto it = at.base(); it != c.end() && *it != "end"; ++it)
        out.push_back(*it);
    return out;
}

// Counts exact matches only: "call 1" does not count "call 12".
inline int count_of(const std::vector<std::string> &calls, const std::string &what) {
    return static_cast<int>(std::count(calls.begin(), calls.end(), what));
}

// Installs a recording drawing over a fresh scene and takes it out at the end.
class Fresh_Scene {
public:
    Fresh_Scene() {
        lkrn_studio_scene::Studio = lkrn_studio_scene::Studio_State{};
        // The drawing is a member and already constructed here; the installed pointer refers to it
        // for the life of this object.
        lkrn_studio_draw::Install_Drawing(&drawing);
    }
    ~Fresh_Scene() {
        // Runs before the member drawing is destroyed, so the installed pointer does not outlive
        // it. It installs null rather than an earlier drawing, so these objects must not be
        // nested.
        lkrn_studio_draw::Install_Drawing(nullptr);
        lkrn_studio_scene::Studio = lkrn_studio_scene::Studio_State{};
    }
    // A copy would hold a drawing that was not installed, and its destructor would take out the
    // original's.
    Fresh_Scene(const Fresh_Scene &) = delete;
    Fresh_Scene &operator=(const Fresh_Scene &) = delete;
    Recording_Drawing drawing;
};

} // namespace lkrn_ks_studio_test
