/*
 * Builds spheres, cylinders and disks as indexed triangles appended to a mesh. Each builder cuts
 * or refuses its arguments, fills tables of sines and cosines, then feeds normals and vertices to
 * an Emitter, which merges repeats and splits each begin-end run into triangles. Sine gives x and
 * cosine y, so slice angle zero points along +y and turns towards +x. When the builder returns,
 * the Emitter's destructor leaves the last normal in the mesh.
 */
#include "gui-kit/gl_quadrics.h"

#include <cmath>
#include <map>
#include <tuple>

namespace lkrn_gui_kit {

namespace {

// GLU's constant and its cache limit (slices and stacks above it are cut to it).
constexpr double Pi = 3.14159265358979323846;
// Tables have this many entries, but counts are cut to one less, because the entry at index slices
// closes the circle: 239 slices use 0 to 239.
constexpr int Cache_Size = 240;

using Vec = std::array<float, 3>;

// Vertices as GLU emits them inside one begin-end pair, turned into triangles the way Mesa
// splits fans and quad strips (a quad's last vertex last, for the same shading); a vertex
// met again with the same normal is shared.
class Emitter {
public:
    explicit Emitter(Gl_Mesh &mesh) : mesh_(mesh) {}
    // Written only if a normal was set, so a quadric that emits nothing leaves the mesh's
    // last_normal as it was.
    ~Emitter() {
        if (normal_set_)
            mesh_.last_normal = normal_;
    }
    Emitter(const Emitter &) = delete;
    Emitter &operator=(const Emitter &) = delete;

    void begin() { strip_.clear(); }
    // The normal stays current for all vertices that follow, across begin too; the disk sets it
    // just once.
    void normal(float x, float y, float z) {
        normal_ = {x, y, z};
        normal_set_ = true;
    }
    void vertex(float x, float y, float z) { strip_.push_back(index({x, y, z})); }

    // Vertices 0 1 2 3 give (0,1,2) and (0,2,3); fewer than three give nothing.
    void end_fan() {
        for (std::size_t i = 1; i + 1 < strip_.size(); ++i)
            triangle(strip_[0], strip_[i], strip_[i + 1]);
    }
    // Vertices come in pairs, one from each edge of the strip. 0 1 2 3 give (2,0,3) and (0,1,3),
    // which wind the same way.
    void end_quad_strip() {
        for (std::size_t i = 0; i + 3 < strip_.size(); i += 2) {
            triangle(strip_[i + 2], strip_[i], strip_[i + 3]);
            triangle(strip_[i], strip_[i + 1], strip_[i + 3]);
        }
    }

private:
    Gl_Mesh &mesh_;
    Vec normal_{0, 0, 1};
    bool normal_set_ = false;
    std::vector<unsigned> strip_;
    // Lives as long as the Emitter, so neighbouring bands of one quadric share vertices, but
    // nothing is shared with quadrics already in the mesh.
    std::map<std::tuple<float, float, float, float, float, float>, unsigned> seen_;

    unsigned index(const Vec &p) {
        const auto key = std::make_tuple(p[0], p[1], p[2], normal_[0], normal_[1], normal_[2]);
        // The mesh's size before the push is the new index, so appending to a mesh of 100
        // positions starts at 100.
        auto [it, added] = seen_.try_emplace(key, static_cast<unsigned>(mesh_.positions.size()));
        if (added) {
            mesh_.positions.push_back(p);
            mesh_.normals.push_back(normal_);
        }
        return it->second;
    }
    void triangle(unsigned a, unsigned b, unsigned c) {
        mesh_.triangles.insert(mesh_.triangles.end(), {a, b, c});
    }
};

float f(double v) {
    return static_cast<float>(v);
}

// The fraction j / n of the radius change, in float as GLU takes it.
float part(int j, int n) {
    return static_cast<float>(j) / static_cast<float>(n);
}

} // namespace

void quadric_sphere(Gl_Mesh &mesh, double radius, int slices, int stacks) {
    slices = std::min(slices, Cache_Size - 1);
    stacks = std::min(stacks, Cache_Size - 1);
    if (slices < 2 || stacks < 1 || radius < 0.0)
        return;
    float sin1a[Cache_Size], cos1a[Cache_Size], sin2a[Cache_Size], cos2a[Cache_Size];
    float sin1b[Cache_Size], cos1b[Cache_Size], sin2b[Cache_Size], cos2b[Cache_Size];
    for (int i = 0; i < slices; ++i) {
        // The angle is rounded to float before its sine is taken in double; dropping that step
        // would change the last bits of the vertices.
        const float angle = f(2 * Pi * i / slices);
        sin1a[i] = sin2a[i] = f(std::sin(static_cast<double>(angle)));
        cos1a[i] = cos2a[i] = f(std::cos(static_cast<double>(angle)));
    }
    for (int j = 0; j <= stacks; ++j) {
        const float angle = f(Pi * j / stacks);
        // Stack angles run from the +z pole at 0 to the -z pole at stacks. The tables without the
        // radius serve normals, those with it positions.
        sin2b[j] = f(std::sin(static_cast<double>(angle)));
        cos2b[j] = f(std::cos(static_cast<double>(angle)));
        sin1b[j] = f(radius * std::sin(static_cast<double>(angle)));
        cos1b[j] = f(radius * std::cos(static_cast<double>(angle)));
    }
    sin1b[0] = sin1b[stacks] = 0;
    // Copied rather than computed at a full turn, so that the seam's vertices are bit for bit
    // equal and the Emitter merges them.
    sin1a[slices] = sin2a[slices] = sin1a[0];
    cos1a[slices] = cos2a[slices] = cos1a[0];
    // GLU indexes the pole's normal by the stack count among the slice angles.
    const int pole = std::min(stacks, slices);
    Emitter e(mesh);
    // One stack gives neither fans nor bands, so nothing is added; two give two fans that meet at
    // the equator.
    if (stacks >= 2) {
        // The two ends as fans, the top turned the other way round.
        float s2 = sin1b[1], z = cos1b[1], s3 = sin2b[1], c3 = cos2b[1];
        e.begin();
        e.normal(sin2a[0] * sin2b[0], cos2a[0] * sin2b[0], cos2b[0]);
        e.vertex(0, 0, f(radius));
        for (int i = slices; i >= 0; --i) {
            e.normal(sin2a[i] * s3, cos2a[i] * s3, c3);
            e.vertex(s2 * sin1a[i], s2 * cos1a[i], z);
        }
        e.end_fan();
        s2 = sin1b[stacks - 1];
        z = cos1b[stacks - 1];
        s3 = sin2b[stacks - 1];
        c3 = cos2b[stacks - 1];
        e.begin();
        // The cap on pole keeps the index within the filled slice entries: 8 slices with 20 stacks
        // read entry 8.
        e.normal(sin2a[pole] * sin2b[stacks], cos2a[pole] * sin2b[stacks], cos2b[stacks]);
        e.vertex(0, 0, f(-radius));
        for (int i = 0; i <= slices; ++i) {
            e.normal(sin2a[i] * s3, cos2a[i] * s3, c3);
            e.vertex(s2 * sin1a[i], s2 * cos1a[i], z);
        }
        e.end_fan();
    }
    // The fans took the first and last stack, so 8 stacks leave 6 bands, each between rings j and
    // j + 1.
    for (int j = 1; j < stacks - 1; ++j) {
        const float z_low = cos1b[j], z_high = cos1b[j + 1];
        const float s1 = sin1b[j], s2 = sin1b[j + 1];
        const float s3 = sin2b[j + 1], c3 = cos2b[j + 1], s4 = sin2b[j], c4 = cos2b[j];
        e.begin();
        for (int i = 0; i <= slices; ++i) {
            e.normal(sin2a[i] * s3, cos2a[i] * s3, c3);
            e.vertex(s2 * sin1a[i], s2 * cos1a[i], z_high);
            e.normal(sin2a[i] * s4, cos2a[i] * s4, c4);
            e.vertex(s1 * sin1a[i], s1 * cos1a[i], z_low);
        }
        e.end_quad_strip();
    }
}

// An open tube from radius base at z = 0 to radius top at z = height, without end caps. Stacks
// need no cut, since no table is indexed by them.
void quadric_cylinder(Gl_Mesh &mesh, double base, double top, double height, int slices, int stacks,
                      bool inside) {
    slices = std::min(slices, Cache_Size - 1);
    if (slices < 2 || stacks < 1 || base < 0.0 || top < 0.0 || height < 0.0)
        return;
    const float delta = f(base - top);
    // The slant length of the wall. It is zero when equal radii meet zero height, which would make
    // the divisions below fail.
    const float length = f(std::sqrt(static_cast<double>(delta * delta) + height * height));
    if (length == 0.0f)
        return;
    // The normal stands square to the slant: base 5, top 2 and height 4 give delta 3 and length 5,
    // so 0.6 along z and 0.8 outwards.
    const float z_normal = delta / length;
    const float xy_ratio = f(height / length);
    float sin1[Cache_Size], cos1[Cache_Size], sin2[Cache_Size], cos2[Cache_Size];
    for (int i = 0; i < slices; ++i) {
        const float angle = f(2 * Pi * i / slices);
        const double s = std::sin(static_cast<double>(angle)),
                     c = std::cos(static_cast<double>(angle));
        sin2[i] = f((inside ? -xy_ratio : xy_ratio) * s);
        cos2[i] = f((inside ? -xy_ratio : xy_ratio) * c);
        sin1[i] = f(s);
        cos1[i] = f(c);
    }
    sin1[slices] = sin1[0];
    cos1[slices] = cos1[0];
    sin2[slices] = sin2[0];
    cos2[slices] = cos2[0];
    Emitter e(mesh);
    for (int j = 0; j < stacks; ++j) {
        const float z_low = f(j * height / stacks), z_high = f((j + 1) * height / stacks);
        // Radii go evenly from base to top: 5 to 2 in three stacks gives 5, 4, 3, 2.
        const float r_low = f(base - static_cast<double>(delta * part(j, stacks)));
        const float r_high = f(base - static_cast<double>(delta * part(j + 1, stacks)));
        e.begin();
        for (int i = 0; i <= slices; ++i) {
            e.normal(sin2[i], cos2[i], z_normal);
            // Swapping the two vertices of each pair reverses the winding of every triangle in the
            // strip.
            if (inside) {
                e.vertex(r_high * sin1[i], r_high * cos1[i], z_high);
                e.vertex(r_low * sin1[i], r_low * cos1[i], z_low);
            } else {
                e.vertex(r_low * sin1[i], r_low * cos1[i], z_low);
                e.vertex(r_high * sin1[i], r_high * cos1[i], z_high);
            }
        }
        e.end_quad_strip();
    }
}

// Lies flat at z = 0; loops are counted from the outer edge inwards.
void quadric_disk(Gl_Mesh &mesh, double inner, double outer, int slices, int loops, bool inside) {
    slices = std::min(slices, Cache_Size - 1);
    if (slices < 2 || loops < 1 || outer <= 0.0 || inner < 0.0 || inner > outer)
        return;
    const float delta = f(outer - inner);
    float sin1[Cache_Size], cos1[Cache_Size];
    for (int i = 0; i <= slices; ++i) {
        const float angle = f(0.0 + (Pi * 360.0 / 180.0) * i / slices);
        sin1[i] = f(std::sin(static_cast<double>(angle)));
        cos1[i] = f(std::cos(static_cast<double>(angle)));
    }
    sin1[slices] = sin1[0];
    cos1[slices] = cos1[0];
    Emitter e(mesh);
    e.normal(0, 0, inside ? -1.0f : 1.0f);
    int finish = loops;
    // Without a hole the innermost loop is a fan about the centre, leaving one ring fewer: outer 3
    // with 3 loops gives a fan of radius 1 and rings 3 to 2 and 2 to 1.
    if (inner == 0.0) {
        finish = loops - 1;
        const float r = f(outer - static_cast<double>(delta * part(loops - 1, loops)));
        e.begin();
        e.vertex(0, 0, 0);
        for (int k = 0; k <= slices; ++k) {
            // Falling slice angles run anticlockwise seen from +z, rising ones anticlockwise from
            // -z, so the faces agree with the normal.
            const int i = inside ? k : slices - k;
            e.vertex(r * sin1[i], r * cos1[i], 0);
        }
        e.end_fan();
    }
    for (int j = 0; j < finish; ++j) {
        const float r_low = f(outer - static_cast<double>(delta * part(j, loops)));
        const float r_high = f(outer - static_cast<double>(delta * part(j + 1, loops)));
        e.begin();
        for (int i = 0; i <= slices; ++i) {
            if (inside) {
                e.vertex(r_high * sin1[i], r_high * cos1[i], 0);
                e.vertex(r_low * sin1[i], r_low * cos1[i], 0);
            } else {
                e.vertex(r_low * sin1[i], r_low * cos1[i], 0);
                e.vertex(r_high * sin1[i], r_high * cos1[i], 0);
            }
        }
        e.end_quad_strip();
    }
}

} // namespace lkrn_gui_kit
