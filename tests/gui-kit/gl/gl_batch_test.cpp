// A batch's instances against GLU's own spheres: overlapping spheres of two sizes, opaque
// and translucent, each also drawn by gluSphere under the fixed-function matrices and
// lighting; the batch's vertex program (and its fixed-function fall-back) must give the same
// pixels under each lamp, material and view, passing no back face of an opaque sphere.
#include "gui-kit/gl_batch.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "gui-kit/gl_quadrics.h"
#include "gui-kit/gl_view.h"
#include "tests/gui-kit/gl/gl_test_scene.h"
#include "tests/support/gui_kit_test.h"

namespace {

using Gl_Batches = lkrn_test_support::Kit_Test;
using lkrn_gui_kit::Gl_Batch;
using lkrn_gui_kit::Gl_Instance;
using lkrn_gui_kit::Gl_Mesh;

struct Lighting {
    const char *name;
    float lamp[4], specular[4], ambient[4];
    int shininess;
    float turn;
    bool second_lamp; // lighting the program does not follow
};

void set_up(const Lighting &l) {
    lkrn_test_support::clear_lit_view();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMaterialfv(GL_FRONT, GL_SPECULAR, l.specular);
    glMateriali(GL_FRONT, GL_SHININESS, l.shininess);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, l.ambient);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-6, 6, -6, 6, -60, 60);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float lamp_ambient[] = {0.05f, 0.05f, 0.05f, 1}, position[] = {0, 0, 50, 0};
    glLightfv(GL_LIGHT0, GL_AMBIENT, lamp_ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, l.lamp);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    if (l.second_lamp) {
        const float colour[] = {0.2f, 0.3f, 0.6f, 1}, from[] = {1, 0, 1, 0};
        glEnable(GL_LIGHT1);
        glLightfv(GL_LIGHT1, GL_DIFFUSE, colour);
        glLightfv(GL_LIGHT1, GL_POSITION, from);
    } else {
        glDisable(GL_LIGHT1);
    }
    glRotatef(l.turn, 0.3f, 1, 0.2f);
}

struct Sphere {
    float x, y, z, scale;
    std::array<float, 4> colour;
    bool fine;
};

// Pixels whose colour differs by more than one level in a channel, and those drawn.
std::pair<int, int> compare(const QImage &a, const QImage &b) {
    int differ = 0, drawn = 0;
    const QRgb bg = a.pixel(0, 0);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            drawn += p != bg;
            differ += std::abs(qRed(p) - qRed(q)) > 1 || std::abs(qGreen(p) - qGreen(q)) > 1 ||
                      std::abs(qBlue(p) - qBlue(q)) > 1;
        }
    return {differ, drawn};
}

// The spheres as instances of the two meshes, batched at the first frame; every
// lit_every-th sphere lit, the others not.
void draw_instances(std::unique_ptr<Gl_Batch> &batch, const std::vector<Sphere> &spheres,
                    const Gl_Mesh &fine, const Gl_Mesh &coarse, QOpenGLFunctions &gl,
                    std::size_t lit_every = 1) {
    if (!batch) {
        batch = std::make_unique<Gl_Batch>();
        for (std::size_t i = 0; i < spheres.size(); ++i) {
            const Sphere &s = spheres[i];
            batch->add_instance(s.fine ? fine : coarse, i % lit_every == 0, true,
                                {{s.x, s.y, s.z, s.scale}, s.colour});
        }
        batch->upload(gl);
    }
    batch->draw(gl);
}

// The two sphere meshes the tests draw, and how many triangles spheres have in them.
struct Sphere_Meshes {
    Gl_Mesh fine, coarse;
    Sphere_Meshes() {
        lkrn_gui_kit::quadric_sphere(fine, 1, 12, 10);
        lkrn_gui_kit::quadric_sphere(coarse, 1, 6, 6);
    }
    std::size_t triangles(const std::vector<Sphere> &spheres) const {
        std::size_t all = 0;
        for (const Sphere &s : spheres)
            all += (s.fine ? fine : coarse).triangles.size() / 3;
        return all;
    }
};

// The pictures with every triangle passed (the doubled view defeats the choice) and with
// the triangles chosen, the latter by the vertex program.
std::pair<QImage, QImage> every_and_chosen(lkrn_gui_kit::Gl_View &view, bool &doubled,
                                           const std::unique_ptr<Gl_Batch> &batch,
                                           std::size_t all) {
    doubled = true;
    QImage every = view.picture();
    EXPECT_EQ(batch->triangles_drawn(), all);
    doubled = false;
    QImage chosen = view.picture();
    EXPECT_TRUE(batch->instances_programmed());
    return {every, chosen};
}

// The triangles' own choice under test: opaque spheres are not drawn as squares meanwhile.
struct Triangles_Only {
    Triangles_Only() { Gl_Batch::allow_squares(false); }
    ~Triangles_Only() { Gl_Batch::allow_squares(true); }
    Triangles_Only(const Triangles_Only &) = delete;
    Triangles_Only &operator=(const Triangles_Only &) = delete;
};

const Lighting White_Lamp{
    "white lamp", {0.9f, 0.9f, 0.9f, 1}, {1, 1, 1, 1}, {0.2f, 0.2f, 0.2f, 1}, 80, 30, false};

} // namespace

TEST_F(Gl_Batches, InstancesShowWhatGluSpheresShow) {
    const Lighting lightings[] = {
        {"white lamp", {0.9f, 0.9f, 0.9f, 1}, {1, 1, 1, 1}, {0.2f, 0.2f, 0.2f, 1}, 80, 0, false},
        {"coloured, dull",
         {0.9f, 0.5f, 0.2f, 1},
         {0.3f, 0.6f, 0.9f, 1},
         {0.4f, 0.1f, 0.1f, 1},
         5,
         37,
         false},
        {"no shine", {1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 1}, 0, 111, false},
        {"bright", {1, 1, 1, 1}, {1, 1, 1, 1}, {0.8f, 0.8f, 0.8f, 1}, 128, 200, false},
        {"two lamps", {0.9f, 0.9f, 0.9f, 1}, {1, 1, 1, 1}, {0.2f, 0.2f, 0.2f, 1}, 80, 20, true}};
    // Crowded: most spheres lie partly or wholly behind others; translucent ones among the
    // first half.
    std::vector<Sphere> spheres;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-4, 4), c(0.1f, 1);
    for (int i = 0; i < 300; ++i)
        spheres.push_back({u(rng),
                           u(rng),
                           u(rng),
                           0.5f + 0.1f * static_cast<float>(i % 5),
                           {c(rng), c(rng), c(rng), i < 150 && i % 17 == 0 ? 0.5f : 1.0f},
                           i % 3 == 0});
    Gl_Mesh fine, coarse;
    lkrn_gui_kit::quadric_sphere(fine, 1, 20, 20);
    lkrn_gui_kit::quadric_sphere(coarse, 1, 6, 6);
    // Back faces of opaque spheres are left out.
    std::size_t most_shown = 0;
    for (const Sphere &s : spheres)
        most_shown += (s.fine ? fine : coarse).triangles.size() / (s.colour[3] < 1 ? 3 : 5);

    lkrn_gui_kit::Gl_View view;
    view.resize(300, 300);
    const Lighting *lighting = &lightings[0];
    bool from_glu = true;
    GLUquadric *q = nullptr;
    std::unique_ptr<Gl_Batch> batch;
    view.on_paint = [&](QOpenGLFunctions &gl) {
        set_up(*lighting);
        if (from_glu) {
            if (!q) {
                q = gluNewQuadric();
                gluQuadricNormals(q, GLU_SMOOTH);
            }
            for (const Sphere &s : spheres) {
                glPushMatrix();
                glTranslatef(s.x, s.y, s.z);
                glScalef(s.scale, s.scale, s.scale);
                glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, s.colour.data());
                gluSphere(q, 1, s.fine ? 20 : 6, s.fine ? 20 : 6);
                glPopMatrix();
            }
            return;
        }
        draw_instances(batch, spheres, fine, coarse, gl);
    };
    view.show();
    flush();
    for (const bool programs : {true, false}) {
        Gl_Batch::allow_programs(programs);
        for (const Lighting &l : lightings) {
            lighting = &l;
            from_glu = true;
            const QImage glu = view.picture();
            from_glu = false;
            const QImage ours = view.picture();
            const auto [differ, drawn] = compare(glu, ours);
            EXPECT_GT(drawn, 20000) << l.name;
            EXPECT_LE(differ, drawn / 500 + 2) << l.name << (programs ? "" : ", fall-back");
            EXPECT_EQ(batch->instances_programmed(), programs && !l.second_lamp) << l.name;
            if (batch->instances_programmed()) {
                EXPECT_LT(batch->triangles_drawn(), most_shown) << l.name;
            }
        }
    }
    Gl_Batch::allow_programs(true);
    view.makeCurrent();
    batch.reset();
    if (q)
        gluDeleteQuadric(q);
    view.doneCurrent();
}

// The triangles chosen for the window against every triangle: with the model-view scaled by
// two on all four rows, the window positions are the same to the bit but the batch can no
// longer tell where a triangle falls, so it passes them all. Spheres down to a pixel
// across, at any fraction of a pixel, some over the window's edges, lit and unlit.
TEST_F(Gl_Batches, ChosenTrianglesShowWhatEveryTriangleShows) {
    const Triangles_Only triangles_only;
    std::vector<Sphere> spheres;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-6.5f, 6.5f), c(0.1f, 1), size(0.02f, 0.3f);
    for (int i = 0; i < 400; ++i)
        spheres.push_back({u(rng),
                           u(rng),
                           u(rng),
                           size(rng),
                           {c(rng), c(rng), c(rng), i % 23 == 0 ? 0.5f : 1.0f},
                           i % 3 == 0});
    const Sphere_Meshes meshes;
    const std::size_t all = meshes.triangles(spheres);

    lkrn_gui_kit::Gl_View view;
    view.resize(300, 300);
    bool doubled = false;
    std::unique_ptr<Gl_Batch> batch;
    view.on_paint = [&](QOpenGLFunctions &gl) {
        set_up(White_Lamp);
        if (doubled) {
            const float two[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2};
            glMultMatrixf(two);
        }
        draw_instances(batch, spheres, meshes.fine, meshes.coarse, gl, 2);
    };
    view.show();
    flush();
    const auto [every, chosen] = every_and_chosen(view, doubled, batch, all);
    EXPECT_LT(batch->triangles_drawn(), all / 2);
    EXPECT_GT(compare(every, every).second, 10000);
    // The lighting's normal matrix is worked out again for the doubled view, a rounding
    // apart; a triangle left out wrongly leaves a pixel of another colour.
    EXPECT_EQ(compare(every, chosen).first, 0);
    view.makeCurrent();
    batch.reset();
    view.doneCurrent();
}

// Many spheres of a few sizes, a pixel to a few across, as atoms of a few kinds are: their
// triangles are chosen by where each sphere's centre lies within its pixel. The chosen ones
// show every pixel that all of them show, opaque or translucent, lit or not, near the
// window's edges too, and where the viewport reaches past them.
TEST_F(Gl_Batches, ChosenTrianglesOfLikeSpheresShowWhatEveryTriangleShows) {
    const Triangles_Only triangles_only;
    std::vector<Sphere> spheres;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-6.3f, 6.3f), c(0.1f, 1);
    const float scales[] = {0.03f, 0.06f, 0.12f, 0.2f};
    for (int i = 0; i < 3000; ++i)
        spheres.push_back({u(rng),
                           u(rng),
                           u(rng),
                           scales[i % 4],
                           {c(rng), c(rng), c(rng), i % 31 == 0 ? 0.5f : 1.0f},
                           i / 200 % 2 == 1});
    const Sphere_Meshes meshes;
    const std::size_t all = meshes.triangles(spheres);

    lkrn_gui_kit::Gl_View view;
    view.resize(300, 300);
    bool doubled = false;
    std::array<int, 4> port{0, 0, 300, 300};
    std::unique_ptr<Gl_Batch> batch;
    view.on_paint = [&](QOpenGLFunctions &gl) {
        set_up(White_Lamp);
        glViewport(port[0], port[1], port[2], port[3]);
        // Back faces left to the GL in both pictures: a pixel centre on an outline may be
        // a back face's, which the batch leaves out of its opaque spheres.
        glEnable(GL_CULL_FACE);
        if (doubled) {
            // The same positions and lighting, to the bit, but no choice of triangles.
            const float two[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2};
            glMatrixMode(GL_PROJECTION);
            glMultMatrixf(two);
            glMatrixMode(GL_MODELVIEW);
        }
        draw_instances(batch, spheres, meshes.fine, meshes.coarse, gl, 2);
        glDisable(GL_CULL_FACE);
    };
    view.show();
    flush();
    // Also with the viewport reaching past the window on every side.
    for (const auto &[hiding, at] : {std::pair{false, port}, std::pair{true, port},
                                     std::pair{true, std::array<int, 4>{-90, -60, 480, 480}}}) {
        Gl_Batch::allow_hiding(hiding);
        port = at;
        const auto [every, chosen] = every_and_chosen(view, doubled, batch, all);
        EXPECT_LT(batch->triangles_drawn(), all / 3) << hiding << " " << port[0];
        EXPECT_GT(compare(every, every).second, 20000);
        EXPECT_TRUE(every == chosen)
            << hiding << " " << port[0] << ": " << compare(every, chosen).first << " pixels differ";
    }
    Gl_Batch::allow_hiding(true);
    view.makeCurrent();
    batch.reset();
    view.doneCurrent();
}

// Crowded opaque spheres hide much of one another: the triangles left out change no pixel,
// also with the front spheres cut by the near plane; and none is left out where the GL would
// let a hidden one show (blending by adding, depth not written or not tested, outlines
// only) or where pixels are not square.
TEST_F(Gl_Batches, HiddenSpheresLeftOutChangeNoPixel) {
    const Triangles_Only triangles_only;
    // Two meshes in alternate blocks, drawn one after another; a translucent sphere now
    // and then, which no sphere drawn before it may be hidden behind by one drawn after.
    std::vector<Sphere> spheres;
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> u(-4, 4), c(0.1f, 1);
    for (int i = 0; i < 1500; ++i)
        spheres.push_back({u(rng),
                           u(rng),
                           u(rng),
                           0.3f + 0.05f * static_cast<float>(i % 4),
                           {c(rng), c(rng), c(rng), i % 97 == 50 ? 0.4f : 1.0f},
                           i / 40 % 2 == 0});
    const Sphere_Meshes meshes;
    const Gl_Mesh &fine = meshes.fine, &coarse = meshes.coarse;
    const struct {
        const char *name;
        void (*set)();
        std::size_t most_passed; // percent of the triangles passed without hiding
    } states[] = {{"as set", [] {}, 90},
                  {"squeezed view",
                   [] {
                       glMatrixMode(GL_PROJECTION);
                       glLoadIdentity();
                       glOrtho(-6, 6, -3, 3, -60, 60);
                       glMatrixMode(GL_MODELVIEW);
                   },
                   100},
                  {"front cut by the near plane",
                   [] {
                       glMatrixMode(GL_PROJECTION);
                       glLoadIdentity();
                       glOrtho(-6, 6, -6, 6, -1, 60);
                       glMatrixMode(GL_MODELVIEW);
                   },
                   99},
                  {"blending by adding", [] { glBlendFunc(GL_ONE, GL_ONE); }, 100},
                  {"depth not written", [] { glDepthMask(GL_FALSE); }, 100},
                  {"depth test passing all", [] { glDepthFunc(GL_ALWAYS); }, 100},
                  {"outlines", [] { glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); }, 100}};
    const Lighting &lighting = White_Lamp;

    lkrn_gui_kit::Gl_View view;
    view.resize(300, 300);
    void (*state)() = states[0].set;
    std::unique_ptr<Gl_Batch> batch;
    view.on_paint = [&](QOpenGLFunctions &gl) {
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        set_up(lighting);
        state();
        draw_instances(batch, spheres, fine, coarse, gl);
    };
    view.show();
    flush();
    for (const auto &s : states) {
        state = s.set;
        Gl_Batch::allow_hiding(false);
        const QImage all = view.picture();
        const std::size_t passed = batch->triangles_drawn();
        Gl_Batch::allow_hiding(true);
        const QImage shown = view.picture();
        ASSERT_TRUE(batch->instances_programmed()) << s.name;
        EXPECT_GT(compare(all, all).second, 20000) << s.name;
        const int differ = compare(all, shown).first;
        EXPECT_TRUE(all == shown) << s.name << ": " << differ << " pixels differ";
        if (s.most_passed < 100) {
            EXPECT_LE(batch->triangles_drawn() * 100, passed * s.most_passed) << s.name;
        } else {
            EXPECT_EQ(batch->triangles_drawn(), passed) << s.name;
        }
    }
    view.makeCurrent();
    batch.reset();
    view.doneCurrent();
}

// Opaque spheres drawn as squares, as a structure's atoms are, crowded many deep: those the
// cover hides whole are left out, and that changes no pixel, from spheres under a pixel across
// to spheres 25 pixels across, from three sides; most of the crowd is left out.
TEST_F(Gl_Batches, HiddenSquaresLeftOutChangeNoPixel) {
    std::vector<Sphere> spheres;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-5, 5), c(0.1f, 1);
    const float scales[] = {0.02f, 0.1f, 0.3f, 0.5f};
    for (int i = 0; i < 3000; ++i)
        spheres.push_back(
            {u(rng), u(rng), u(rng), scales[i % 4], {c(rng), c(rng), c(rng), 1}, i % 2 == 0});
    const Sphere_Meshes meshes;
    lkrn_gui_kit::Gl_View view;
    view.resize(300, 300);
    float turn = 0;
    std::unique_ptr<Gl_Batch> batch;
    view.on_paint = [&](QOpenGLFunctions &gl) {
        set_up(White_Lamp);
        glRotatef(turn, 1, 0.4f, 0);
        draw_instances(batch, spheres, meshes.fine, meshes.coarse, gl);
    };
    view.show();
    flush();
    for (const float t : {0.0f, 40.0f, 125.0f}) {
        turn = t;
        Gl_Batch::allow_hiding(false);
        const QImage all = view.picture();
        const std::size_t passed = batch->triangles_drawn();
        Gl_Batch::allow_hiding(true);
        const QImage shown = view.picture();
        ASSERT_TRUE(batch->instances_programmed()) << t;
        EXPECT_GT(compare(all, all).second, 40000) << t;
        EXPECT_TRUE(all == shown) << t << ": " << compare(all, shown).first << " pixels differ";
        EXPECT_LE(batch->triangles_drawn() * 2, passed) << t;
    }
    view.makeCurrent();
    batch.reset();
    view.doneCurrent();
}

// Opaque spheres drawn as squares whose fragments find the face of their mesh they lie in,
// against the same spheres drawn as the meshes' triangles: sizes from under a pixel to
// tens of pixels across, two meshes, lit and unlit, crowded so that many cut one another,
// a few translucent ones (drawn as triangles either way) among them. Both take a face's
// depth and colour from its corners at the pixel centre, so a colour may differ by more
// than a unit only where the two may pick different faces or spheres: where the centre lies
// within 1/64 of a pixel of a face's edge (the GL moves corners to 1/256 of a pixel, and an
// edge's sides are decided by rounded sums), or where two spheres' depths there lie within
// 1e-6 (the depth buffer's 24 bits and the rounding of either depth). Those places are
// found by drawing the meshes' front faces again here, in double.
TEST_F(Gl_Batches, SquaresShowWhatTheirMeshesShow) {
    std::vector<Sphere> spheres;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-5.5f, 5.5f), c(0.1f, 1);
    const float scales[] = {0.03f, 0.06f, 0.12f, 0.2f, 0.5f, 0.9f};
    for (int i = 0; i < 1200; ++i)
        spheres.push_back({u(rng),
                           u(rng),
                           u(rng),
                           scales[i % 6],
                           {c(rng), c(rng), c(rng), i % 53 == 0 ? 0.5f : 1.0f},
                           i / 100 % 2 == 1});
    const Sphere_Meshes meshes;
    // The corners' light comes from a table the batch works out each frame: lamps that
    // shine, that do not, that saturate, from the front or aslant, and a material's own glow;
    // once with the near plane cutting the front spheres, which stay triangles.
    const struct {
        Lighting lighting;
        std::array<float, 4> emission, lamp_from;
        float near = -60;
    } lightings[] = {
        {White_Lamp, {0, 0, 0, 1}, {0, 0, 1, 0}},
        {{"coloured, dull",
          {0.9f, 0.5f, 0.2f, 1},
          {0.3f, 0.6f, 0.9f, 1},
          {0.4f, 0.1f, 0.1f, 1},
          5,
          137,
          false},
         {0.1f, 0.25f, 0, 1},
         {1, 2, 3, 0}},
        {{"no shine", {1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 1}, 0, 211, false},
         {0, 0, 0, 1},
         {0, 0, 1, 0}},
        {{"bright", {1, 1, 1, 1}, {1, 1, 1, 1}, {0.8f, 0.8f, 0.8f, 1}, 128, 290, false},
         {0, 0, 0, 1},
         {-2, 1, 1, 0},
         -1}};
    constexpr int Size = 300;

    lkrn_gui_kit::Gl_View view;
    view.resize(Size, Size);
    const auto *lighting = &lightings[0];
    std::array<float, 16> model_view{}, projection{};
    std::unique_ptr<Gl_Batch> batch;
    view.on_paint = [&](QOpenGLFunctions &gl) {
        set_up(lighting->lighting);
        glMaterialfv(GL_FRONT, GL_EMISSION, lighting->emission.data());
        glLightfv(GL_LIGHT0, GL_POSITION, lighting->lamp_from.data());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-6, 6, -6, 6, lighting->near, 60);
        glMatrixMode(GL_MODELVIEW);
        glGetFloatv(GL_MODELVIEW_MATRIX, model_view.data());
        glGetFloatv(GL_PROJECTION_MATRIX, projection.data());
        draw_instances(batch, spheres, meshes.fine, meshes.coarse, gl, 2);
    };
    view.show();
    flush();
    for (const auto &case_ : lightings) {
        lighting = &case_;
        const Lighting &l = case_.lighting;
        Gl_Batch::allow_squares(false);
        const QImage meshed = view.picture();
        const std::size_t triangles = batch->triangles_drawn();
        Gl_Batch::allow_squares(true);
        const QImage squared = view.picture();
        ASSERT_TRUE(batch->instances_programmed()) << l.name;
        // Most opaque spheres are two triangles; those that reach past the near plane keep
        // their own.
        EXPECT_LT(batch->triangles_drawn() * (case_.near == -60 ? 4 : 1), triangles) << l.name;

        // Window x, y and depth of a point, in double.
        const auto window = [&](const std::array<double, 3> &p) {
            std::array<double, 3> w{};
            for (int r = 0; r < 3; ++r) {
                double sum = 0;
                for (int k = 0; k < 4; ++k) {
                    double m = 0;
                    for (int j = 0; j < 4; ++j)
                        m += double{projection[static_cast<std::size_t>(j * 4 + r)]} *
                             model_view[static_cast<std::size_t>(k * 4 + j)];
                    sum += m * (k < 3 ? p[static_cast<std::size_t>(k)] : 1.0);
                }
                w[static_cast<std::size_t>(r)] = r < 2 ? (sum + 1) * Size / 2 : (sum + 1) / 2;
            }
            return w;
        };
        // Per pixel: near an edge, and the nearest two spheres' depths.
        std::vector<char> near_edge(Size * Size, 0);
        std::vector<std::array<double, 2>> nearest(Size * Size, {HUGE_VAL, HUGE_VAL});
        for (const Sphere &s : spheres) {
            if (s.colour[3] < 1)
                continue;
            const Gl_Mesh &m = s.fine ? meshes.fine : meshes.coarse;
            std::vector<std::array<double, 3>> w;
            for (const auto &v : m.positions)
                w.push_back(window({s.x + double{s.scale} * v[0], s.y + double{s.scale} * v[1],
                                    s.z + double{s.scale} * v[2]}));
            std::vector<double> depth(Size * Size, HUGE_VAL);
            int x_lo = Size, x_hi = -1, y_lo = Size, y_hi = -1;
            for (std::size_t t = 0; t < m.triangles.size(); t += 3) {
                const auto &a = w[m.triangles[t]], &b = w[m.triangles[t + 1]],
                           &c = w[m.triangles[t + 2]];
                const double area = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
                if (!(area > 0))
                    continue;
                const auto [lo_x, hi_x] = std::minmax({a[0], b[0], c[0]});
                const auto [lo_y, hi_y] = std::minmax({a[1], b[1], c[1]});
                for (int y = std::max(0, static_cast<int>(lo_y - 1));
                     y <= std::min(Size - 1, static_cast<int>(hi_y + 1)); ++y)
                    for (int x = std::max(0, static_cast<int>(lo_x - 1));
                         x <= std::min(Size - 1, static_cast<int>(hi_x + 1)); ++x) {
                        const double px = x + 0.5, py = y + 0.5;
                        // Each corner's weight, and the centre's distance from the edge
                        // facing it (inside: positive).
                        const std::array<const std::array<double, 3> *, 3> k{&a, &b, &c};
                        std::array<double, 3> weight{};
                        double least = HUGE_VAL;
                        for (std::size_t e = 0; e < 3; ++e) {
                            const auto &p = *k[(e + 1) % 3], &q = *k[(e + 2) % 3];
                            const double cross =
                                (q[0] - p[0]) * (py - p[1]) - (q[1] - p[1]) * (px - p[0]);
                            weight[e] = cross / area;
                            least = std::min(least, cross / std::hypot(q[0] - p[0], q[1] - p[1]));
                        }
                        const std::size_t at = static_cast<std::size_t>(y) * Size + x;
                        if (std::fabs(least) < 1.0 / 64)
                            near_edge[at] = 1;
                        if (least >= 0) {
                            depth[at] = weight[0] * a[2] + weight[1] * b[2] + weight[2] * c[2];
                            x_lo = std::min(x_lo, x);
                            x_hi = std::max(x_hi, x);
                            y_lo = std::min(y_lo, y);
                            y_hi = std::max(y_hi, y);
                        }
                    }
            }
            for (int y = y_lo; y <= y_hi; ++y)
                for (int x = x_lo; x <= x_hi; ++x) {
                    const std::size_t at = static_cast<std::size_t>(y) * Size + x;
                    auto &n = nearest[at];
                    if (depth[at] < n[0])
                        n = {depth[at], n[0]};
                    else if (depth[at] < n[1])
                        n[1] = depth[at];
                }
        }
        int differ = 0, unexplained = 0, drawn = 0;
        const QRgb bg = meshed.pixel(0, 0);
        for (int y = 0; y < Size; ++y)
            for (int x = 0; x < Size; ++x) {
                const QRgb p = meshed.pixel(x, Size - 1 - y), q = squared.pixel(x, Size - 1 - y);
                drawn += p != bg;
                if (std::abs(qRed(p) - qRed(q)) <= 1 && std::abs(qGreen(p) - qGreen(q)) <= 1 &&
                    std::abs(qBlue(p) - qBlue(q)) <= 1)
                    continue;
                ++differ;
                const std::size_t at = static_cast<std::size_t>(y) * Size + x;
                unexplained += !near_edge[at] && !(nearest[at][1] - nearest[at][0] < 1e-6);
            }
        EXPECT_GT(drawn, 30000) << l.name;
        EXPECT_EQ(unexplained, 0) << l.name << ": " << differ << " pixels differ";
        // Edges and ties are rare: a wrong face or depth would show in many more.
        EXPECT_LE(differ, drawn / 1000) << l.name;
    }
    view.makeCurrent();
    batch.reset();
    view.doneCurrent();
}
