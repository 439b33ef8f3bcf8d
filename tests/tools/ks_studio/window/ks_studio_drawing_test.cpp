// The view drawn from merged vertex buffers against the same view drawn by calling every
// display list: scenes with atoms, bonds, translucent polyhedra with edges, cells, axes and
// magnetic moments with their envelopes, turned, coarse and fine, before and after a change,
// and turned by the mouse. The atoms' spheres are drawn as instances of one mesh, by the
// vertex program and by the fixed-function calls, and as merged triangles like the rest;
// the triangles hidden by nearer spheres left out or not.
#include <QImage>

#include <cmath>
#include <random>
#include <sstream>
#include <string>

#include "gui-kit/gl_batch.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/support/gui_kit_test.h"
#include "tests/tools/ks_studio/window/view_mouse.h"
#include "tools/ks_studio/studio_render.h"
#include "tools/ks_studio/studio_scene.h"
#include "tools/ks_studio/window/gl_drawing.h"
#include "tools/ks_studio/window/studio_window.h"

namespace ksw = lkrn_ks_studio_window;
namespace ss = lkrn_studio_scene;
namespace sr = lkrn_studio_render;
using ss::Studio;

namespace {

class Ks_Studio_Drawing : public lkrn_test_support::Kit_Test {
protected:
    void SetUp() override {
        Kit_Test::SetUp();
        ksw::Splash_Milliseconds = 0;
    }

    static ksw::Gl_Drawing &drawing() {
        auto *d = dynamic_cast<ksw::Gl_Drawing *>(&lkrn_studio_draw::Draw());
        EXPECT_NE(d, nullptr);
        return *d;
    }

    static QImage frame(ksw::Studio_Window &w, bool merged) {
        drawing().set_merged(merged);
        flush();
        return w.picture().convertToFormat(QImage::Format_RGB32);
    }

    // Pixels whose colour differs by more than one level in a channel, and the pixels not of
    // the background (the corner's colour).
    struct Comparison {
        int differ = 0, drawn = 0;
    };
    static Comparison compare(const QImage &a, const QImage &b) {
        Comparison c;
        const QRgb bg = a.pixel(0, 0);
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                c.drawn += p != bg;
                c.differ += std::abs(qRed(p) - qRed(q)) > 1 ||
                            std::abs(qGreen(p) - qGreen(q)) > 1 ||
                            std::abs(qBlue(p) - qBlue(q)) > 1;
            }
        return c;
    }

    // Merged and display-list frames of the window as it stands; the merged ones drew
    // nothing as a display list, and the atoms by the vertex program where the scene has
    // atoms.
    void expect_same_picture(ksw::Studio_Window &w, const std::string &what) {
        const QImage plain = frame(w, false);
        drawing().set_merged(true);
        // Opaque atoms' instances as squares, and as their meshes' triangles.
        const struct {
            const char *name;
            bool instanced, programs, squares;
        } ways[] = {{"instances", true, true, true},
                    {"instances, triangles", true, true, false},
                    {"instances, fixed-function", true, false, true},
                    {"merged triangles", false, true, true}};
        for (const auto &way : ways) {
            drawing().set_instanced(way.instanced);
            lkrn_gui_kit::Gl_Batch::allow_programs(way.programs);
            lkrn_gui_kit::Gl_Batch::allow_squares(way.squares);
            drawing().reset_counts();
            const QImage merged = frame(w, true);
            EXPECT_EQ(drawing().display_list_calls(), 0) << what << ", " << way.name;
            EXPECT_EQ(drawing().programmed_draws() > 0,
                      way.instanced && way.programs && !Studio.Atoms.empty())
                << what << ", " << way.name;
            ASSERT_EQ(merged.size(), plain.size());
            const Comparison c = compare(merged, plain);
            EXPECT_GT(c.drawn, 2000) << what;
            // Vertices placed by the CPU rather than by the GL's matrices: a rounding apart,
            // which moves an edge pixel now and then.
            EXPECT_LE(c.differ, c.drawn / 500 + 2)
                << what << ", " << way.name << ": " << c.differ << " of " << c.drawn;
            // The triangles of spheres hidden by nearer ones are left out, changing no pixel.
            lkrn_gui_kit::Gl_Batch::allow_hiding(false);
            const QImage all = frame(w, true);
            lkrn_gui_kit::Gl_Batch::allow_hiding(true);
            EXPECT_TRUE(all == merged)
                << what << ", " << way.name << ", nothing hidden: " << compare(all, merged).differ
                << " pixels differ";
        }
        drawing().set_instanced(true);
        lkrn_gui_kit::Gl_Batch::allow_programs(true);
        lkrn_gui_kit::Gl_Batch::allow_squares(true);
    }

    // A press, then a move by `by` in the view with the button held.
    static void press_and_move(ksw::Studio_Window &w, QPoint from, QPoint by) {
        lkrn_test_support::send_mouse(w.view(), QEvent::MouseButtonPress, from, Qt::LeftButton);
        lkrn_test_support::send_mouse(w.view(), QEvent::MouseMove, from + by, Qt::LeftButton);
    }

    void turn(ksw::Studio_Window &w, float angle, const ss::Vec3 &axis) {
        Studio.View_Quaternion = ss::Quaternion_From_Axis_Angle(angle, axis);
        sr::View.View_Matrix = ss::Quaternion_To_Matrix(Studio.View_Quaternion);
        w.view()->update();
    }
};

// Rutile in 2 x 2 x 1 cells: Ti-O bonds, translucent octahedra with edges, the cells' frames.
const char *Rutile = "CELL 4.5937 4.5937 2.9587 90 90 90\n"
                     "SPACEG P 42/m n m\n"
                     "BOX -0.1 2.1 -0.1 2.1 -0.1 1.1\n"
                     "ATOM Ti Ti 0.0 0.0 0.0 RADIUS 0.6\n"
                     "ATOM O O 0.30478 0.30478 0.0 RADIUS 0.4\n"
                     "BOND Ti O 1.8 2.1 RADIUS 1.5 COLOR 0.9 0.9 0.2 1\n"
                     "CONN Ti O 1.8 2.1 NODISPLAY\n"
                     "POLY Ti COLOR 0.2 0.6 0.9 0.6 EDGE EDGECOL 0.1 0.1 0.1 RADIUS 2\n";

// Moments on the sites of a P -1 group, summed, with filled envelopes and their rims.
const char *Moments = "CELL 6 6 6 90 90 90\n"
                      "SPACEG P -1\n"
                      "BOX 0 1 0 1 0 1\n"
                      "{\n"
                      "LATTICE P\n"
                      "KVECT 0 0 0.25\n"
                      "SYMM x,y,z\n"
                      "MSYM u,v,w,0.0\n"
                      "SYMM -x,-y,-z\n"
                      "MSYM u,v,w,0.0\n"
                      "MATOM Fe1 Fe 0.2 0.3 0.4 SCALE 1.5 GROUP ENVELOP EDGE EDGECOL 0 0 0 "
                      "ENVELOPCOL 0.3 0.8 0.3 0.5\n"
                      "SKP 1 1 1.5 0 0 0 1.5 0 0\n"
                      "}\n";

} // namespace

TEST_F(Ks_Studio_Drawing, MergedBuffersShowWhatEveryListCallShows) {
    std::string random_atoms = "CELL 30 30 30 90 90 90\nSPACEG P 1\nBOX 0 1 0 1 0 1\n";
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(0.02f, 0.98f);
    const char *elements[] = {"O", "Fe", "Ti", "C", "H"};
    for (int i = 0; i < 600; ++i) {
        std::ostringstream line;
        line << "ATOM A" << i << " " << elements[i % 5] << " " << u(rng) << " " << u(rng) << " "
             << u(rng) << "\n";
        random_atoms += line.str();
    }
    const struct {
        const char *name;
        std::string text;
    } scenes[] = {{"rutile", Rutile}, {"moments", Moments}, {"atoms", random_atoms}};
    for (const auto &scene : scenes) {
        SCOPED_TRACE(scene.name);
        lkrn_test::Scratch_Dir dir;
        lkrn_test::write_file("scene.kst", scene.text);
        ksw::Studio_Window w("scene.kst");
        flush();
        expect_same_picture(w, "as read");
        turn(w, 35, {0.3f, 1, 0.2f});
        expect_same_picture(w, "turned");
        w.view()->makeCurrent();
        sr::Use_Fast_Primitives();
        w.view()->doneCurrent();
        expect_same_picture(w, "coarse");
        w.view()->makeCurrent();
        sr::Use_Full_Primitives();
        w.view()->doneCurrent();
        expect_same_picture(w, "fine again");
        // A change recompiles lists while the frame is drawn; the buffers follow.
        w.view()->makeCurrent();
        ss::Set_Scene_Box(0.1f, 0.9f, 0.1f, 0.9f, 0.1f, 0.9f);
        if (!Studio.Atoms.empty()) {
            ss::Scene_Atom_Changes c;
            c.colour = ss::Colour{0.1f, 0.9f, 0.4f, 1};
            ss::Modify_Scene_Atom(1, c);
        }
        w.view()->doneCurrent();
        expect_same_picture(w, "changed");
        // Turned by the mouse: coarse spheres while the button is held.
        const QPoint centre(w.view()->width() / 2, w.view()->height() / 2);
        press_and_move(w, centre, {40, 15});
        EXPECT_FALSE(sr::Primitives.quality);
        expect_same_picture(w, "dragged");
        lkrn_test_support::send_mouse(w.view(), QEvent::MouseButtonRelease, centre + QPoint(40, 15),
                                      Qt::NoButton);
    }
}

// The turning view's own case, smaller: atoms a few pixels across, crowded at random in a
// P 1 cell, turned by the mouse (coarse spheres while the button is held) and at rest. Drawn
// as squares whose fragments find their sphere's face, they show what the spheres' own
// triangles show and what the display lists' quadrics show, within the rounding that moves
// an edge pixel now and then; and nearly every sphere is two triangles.
TEST_F(Ks_Studio_Drawing, CrowdedSmallAtomsAsSquaresShowWhatTheirMeshesShow) {
    std::string text = "CELL 60 60 60 90 90 90\nSPACEG P 1\nBOX 0 1 0 1 0 1\n";
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0.01f, 0.99f);
    for (int i = 0; i < 3000; ++i) {
        std::ostringstream line;
        line << "ATOM O" << i << " O " << u(rng) << " " << u(rng) << " " << u(rng) << "\n";
        text += line.str();
    }
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file("crowd.kst", text);
    ksw::Studio_Window w("crowd.kst");
    flush();
    const auto frames = [&](const char *what) {
        SCOPED_TRACE(what);
        const QImage lists = frame(w, false);
        drawing().set_merged(true);
        lkrn_gui_kit::Gl_Batch::allow_squares(false);
        drawing().reset_counts();
        const QImage triangles = frame(w, true);
        const std::size_t meshed = drawing().merged_triangles();
        lkrn_gui_kit::Gl_Batch::allow_squares(true);
        drawing().reset_counts();
        const QImage squares = frame(w, true);
        EXPECT_LT(drawing().merged_triangles() * 4, meshed);
        for (const QImage *other : {&triangles, &lists}) {
            const Comparison c = compare(squares, *other);
            EXPECT_GT(c.drawn, 40000);
            EXPECT_LE(c.differ, c.drawn / 500 + 2)
                << (other == &lists ? "display lists" : "triangles") << ": " << c.differ << " of "
                << c.drawn;
        }
    };
    frames("at rest");
    const QPoint centre(w.view()->width() / 2, w.view()->height() / 2);
    for (const QPoint by : {QPoint(40, 15), QPoint(97, -60)}) {
        press_and_move(w, centre, by);
        EXPECT_FALSE(sr::Primitives.quality);
        frames("turned");
        lkrn_test_support::send_mouse(w.view(), QEvent::MouseButtonRelease, centre + by,
                                      Qt::NoButton);
    }
}
