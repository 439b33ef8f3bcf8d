// Kalvue's window under Xvfb: the title screen, the Open command with its file dialog
// answered, the plane view of NaCl along c* in grabbed images (spots, absences, layers,
// circles, intensities, units), Close, exports and print, and the program's start and exit
// with its settings file.
#include "tests/support/printed_pages.h"
#include "tests/visualiser/window/kalvue_window_fixture.h"

#include <QToolBar>

#include <array>
#include <map>
#include <sstream>
#include <vector>

#include "tests/support/tool_bar_pixels.h"
#include "visualiser/kalvue_settings.h"

namespace {

using namespace lkrn_test_kalvue;

TEST_F(Kalvue_Window, StartsOnTheTitleScreen) {
    start();
    ASSERT_NE(w::detail::main_window(), nullptr);
    EXPECT_EQ(w::detail::main_window()->windowTitle().toStdString(), "Kalvuescope Program");
    EXPECT_EQ(status(1), "Cell Parameters:");
    EXPECT_EQ(status(3), "Space group:");
    EXPECT_EQ(status(5), "HKL:");
    for (int c : {kal::Cmd_Close, kal::Cmd_Print, kal::Cmd_2D, kal::Cmd_3D})
        EXPECT_FALSE(enabled(c)) << c;
    const QImage &im = image();
    EXPECT_EQ(rgb_of(im.pixelColor(5, 5)), Black);
    EXPECT_EQ(rgb_of(im.pixelColor(im.width() - 5, im.height() - 5)), Black);
    int yellow = 0;
    const int y0 = static_cast<int>(im.height() * 0.35);
    for (int y = y0 - im.height() / 20; y <= y0 + im.height() / 20; ++y)
        for (int x = im.width() / 4; x < 3 * im.width() / 4; ++x) {
            const QColor c = im.pixelColor(x, y);
            yellow += c.red() > 200 && c.green() > 200 && c.blue() < 80;
        }
    EXPECT_GT(yellow, 50);
    EXPECT_TRUE(asked().empty());
}

TEST_F(Kalvue_Window, OpensNaClAlongCStarAndStepsThroughLayers) {
    start();
    open_nacl();
    ASSERT_EQ(asked().size(), 1u);
    EXPECT_EQ(asked()[0].title, "Kalvue Files");
    EXPECT_EQ(asked()[0].filter, "Kalvuescope File|*.lkf|");
    EXPECT_EQ(fs::current_path(), work);
    EXPECT_EQ(kv::Vis_Data.input_file, "nacl.lkf");
    EXPECT_EQ(status(2), "      5.6411      5.6411      5.6411   90.00   90.00   90.00");
    EXPECT_EQ(status(4), "F m -3 m");
    EXPECT_TRUE(checked(kal::Cmd_View_C));
    EXPECT_TRUE(checked(kal::Cmd_2D));
    EXPECT_TRUE(enabled(kal::Cmd_Close));
    EXPECT_EQ(w::WInfoToolbar(2), kal::Toolbar_Plane);
    EXPECT_EQ(kv::Vis_View.section_kind, 3);
    EXPECT_EQ(kal::Section_Caption(), "L= 0");

    // Allowed spots white, the F-centring absences dark.
    EXPECT_GT(count_near(pixel_of(2, 0, 0), White), 0);
    EXPECT_GT(count_near(pixel_of(2, 2, 0), White), 0);
    EXPECT_EQ(count_near(pixel_of(1, 0, 0), White, 2), 0);
    EXPECT_EQ(count_near(pixel_of(1, 1, 0), White, 2), 0);

    // Absences as magenta rings of 0.15 spot units.
    run(kal::Cmd_Absences);
    const double ring = 0.15 * kv::Vis_View.spot_unit * kv::Vis_View.scale;
    EXPECT_GT(count_on_ring(pixel_of(1, 0, 0), ring, Magenta), 60);
    EXPECT_EQ(count_on_ring(pixel_of(2, 0, 0), ring, Magenta), 0);
    run(kal::Cmd_Absences);

    // Layer 1: the positions stay, 111 is allowed and 201 is not.
    run(kal::Cmd_Up);
    EXPECT_EQ(kv::Vis_View.layer[2], 1);
    EXPECT_EQ(kal::Section_Caption(), "L= 1");
    EXPECT_GT(count_near(pixel_of(1, 1, 0), White), 0);
    EXPECT_EQ(count_near(pixel_of(2, 0, 0), White, 2), 0);
    // Down stops at the lowest layer of the list.
    for (int i = 0; i < 30; ++i)
        run(kal::Cmd_Down);
    EXPECT_EQ(kv::Vis_View.layer[2], kv::Vis_View.layer_min[2]);

    // c* again does nothing; b* takes the plane h0l.
    run(kal::Cmd_View_C);
    EXPECT_EQ(kv::Vis_View.section_kind, 3);
    run(kal::Cmd_View_B);
    EXPECT_EQ(kv::Vis_View.section_kind, 2);
    EXPECT_TRUE(checked(kal::Cmd_View_B));
    EXPECT_FALSE(checked(kal::Cmd_View_C));

    run(kal::Cmd_Close);
    flush();
    EXPECT_EQ(rgb_of(image().pixelColor(image().width() / 2, image().height() / 2)), Black);
    EXPECT_EQ(status(2), "");
    EXPECT_TRUE(kal::Export_Base_Name().empty());
    EXPECT_FALSE(enabled(kal::Cmd_Close));
    EXPECT_EQ(w::WInfoToolbar(2), 0);
    EXPECT_FALSE(kv::Vis_View.view_2d);
}

// The origin of a layer along c* is its (0 0 l) reflection: absent in layer 1 of F m -3 m
// (a magenta ring with the absences), a spot in layer 2, picked there as 0 0 2.
TEST_F(Kalvue_Window, EachLayerShowsItsAxisReflection) {
    start();
    open_nacl();
    ASSERT_EQ(kv::Vis_View.layer[2], 0);
    const QPoint origin = pixel(0, 0);
    run(kal::Cmd_Absences);
    EXPECT_EQ(count_near(origin, White, 3), 0); // layer 0: the blue origin marker alone
    run(kal::Cmd_Up);
    EXPECT_EQ(count_near(origin, White, 3), 0);
    const double ring = 0.15 * kv::Vis_View.spot_unit * kv::Vis_View.scale;
    EXPECT_GT(count_on_ring(origin, ring, Magenta), 60);
    run(kal::Cmd_Up);
    ASSERT_EQ(kal::Section_Caption(), "L= 2");
    EXPECT_GT(count_near(origin, White, 3), 0);
    EXPECT_EQ(count_on_ring(origin, ring, Magenta), 0);

    QWidget *pane = w::detail::pane(0);
    for (auto [type, button] : {std::pair{QEvent::MouseMove, Qt::NoButton},
                                std::pair{QEvent::MouseButtonPress, Qt::LeftButton}}) {
        QMouseEvent e(type, QPointF(origin), pane->mapToGlobal(QPointF(origin)), button, button,
                      Qt::NoModifier);
        QApplication::sendEvent(pane, &e);
        pump();
    }
    EXPECT_EQ(status(6), "0  0  2");
    EXPECT_EQ(kv::Vis_View.selected_hkl, (kv::Vec3i{0, 0, 2}));
}

// The SHELXL intensities of NaCl are drawn from the Open on; in layer 2 the strongest of
// them, 0 0 2 (Fo^2 6558.82 of the .fcf), has the top level at the origin.
TEST_F(Kalvue_Window, ObservedIntensitiesAreDrawnAtOpen) {
    start();
    open_data({"nacl_hkl.lkf", "nacl_fcf.hkl"});
    const auto &v = kv::Vis_View;
    EXPECT_TRUE(v.show_intensities);
    EXPECT_TRUE(checked(kal::Cmd_Observed));
    EXPECT_TRUE(checked(kal::Cmd_I_Obs));
    EXPECT_EQ(v.layer[2], 1); // the lowest l of the file
    // 1 1 1, the only reflection of layer 1 (374.53, in 18 steps from 0.71 to 6558.82): level 1.
    EXPECT_GT(count_near(pixel_of(1, 1, 0), v.level_colours[0]), 0);
    run(kal::Cmd_Up);
    ASSERT_EQ(v.layer[2], 2);
    EXPECT_EQ(rgb_of(image().pixelColor(pixel(0, 0) + QPoint(4, 4))), v.level_colours[17]);
}

// A crystal whose group is given as the whole list of its operators (SYMM lines: a setting
// no symbol names) got the moduli of its generated list 2, 4 or 8 times too large, the
// centre and the centring counted again on top of the operators that already hold them. The
// moduli of cctbx (it1992 form factors, no dispersion) for a centric group in another axis
// order, a rhombohedral cell, a centred and centric cell and an acentric F-centred group.
TEST_F(Kalvue_Window, CrystalGivenByItsOperatorsOpensWithTheModuliOfCctbx) {
    start();
    struct Case {
        const char *name;
        const char *text;
        std::vector<std::array<double, 4>> moduli; // h, k, l, |F|
    };
    const Case cases[] = {
        {"pbso4_bca", // P m c n
         "Cell 5.398000 6.958000 8.480000 90.000000 90.000000 90.000000\n"
         "SYMM x,y,z\n"
         "SYMM x+1/2,-y,-z\n"
         "SYMM -x,y+1/2,-z+1/2\n"
         "SYMM -x+1/2,-y+1/2,z+1/2\n"
         "SYMM -x,-y,-z\n"
         "SYMM -x-1/2,y,z\n"
         "SYMM x,-y-1/2,z-1/2\n"
         "SYMM x-1/2,y-1/2,-z-1/2\n"
         "Atom Pb Pb 0.250000 0.167000 0.188200 0.7896\n"
         "Atom S S 0.250000 0.686000 0.063000 0.7896\n"
         "Atom O1 O 0.250000 0.600000 -0.095000 0.7896\n"
         "Atom O2 O 0.250000 0.543000 0.181000 0.7896\n"
         "Atom O3 O 0.026000 0.806000 0.085000 0.7896\n"
         "DMIN 2\n",
         {{2, 0, 0, 322.4719}, {5, 0, 2, 143.5853}, {1, 4, 1, 88.5836}, {1, 1, 5, 41.7151}}},
        {"corundum_rh", // R -3 c :R
         "Cell 5.129483 5.129483 5.129483 55.291548 55.291548 55.291548\n"
         "SYMM x,y,z\n"
         "SYMM z,x,y\n"
         "SYMM y,z,x\n"
         "SYMM -y+1/2,-x+1/2,-z+1/2\n"
         "SYMM -z+1/2,-y+1/2,-x+1/2\n"
         "SYMM -x+1/2,-z+1/2,-y+1/2\n"
         "SYMM -x,-y,-z\n"
         "SYMM -z,-x,-y\n"
         "SYMM -y,-z,-x\n"
         "SYMM y-1/2,x-1/2,z-1/2\n"
         "SYMM z-1/2,y-1/2,x-1/2\n"
         "SYMM x-1/2,z-1/2,y-1/2\n"
         "Atom Al Al 0.352160 0.352160 0.352160 0.5000\n"
         "Atom O O 0.556240 -0.056240 0.250000 0.5000\n"
         "DMIN 2\n",
         {{-1, 2, -1, 43.9700}, {0, 4, 2, 21.9426}, {2, 4, 3, 13.7912}, {-3, 0, -2, 4.7012}}},
        {"rutile_c", // P 42/m n m (a+b,-a+b,c)
         "Cell 6.496473 6.496473 2.958700 90.000000 90.000000 90.000000\n"
         "SYMM x,y,z\n"
         "SYMM -y+1/2,x,z+1/2\n"
         "SYMM y+1/2,-x,z+1/2\n"
         "SYMM x,-y,-z\n"
         "SYMM -x,y,-z\n"
         "SYMM -x,-y,z\n"
         "SYMM y+1/2,x,-z+1/2\n"
         "SYMM -y+1/2,-x,-z+1/2\n"
         "SYMM -x,-y,-z\n"
         "SYMM y-1/2,-x,-z-1/2\n"
         "SYMM -y-1/2,x,-z-1/2\n"
         "SYMM -x,y,z\n"
         "SYMM x,-y,z\n"
         "SYMM x,y,-z\n"
         "SYMM -y-1/2,-x,z-1/2\n"
         "SYMM y-1/2,x,z-1/2\n"
         "SYMM x+1/2,y+1/2,z\n"
         "SYMM -y+1,x+1/2,z+1/2\n"
         "SYMM y+1,-x+1/2,z+1/2\n"
         "SYMM x+1/2,-y+1/2,-z\n"
         "SYMM -x+1/2,y+1/2,-z\n"
         "SYMM -x+1/2,-y+1/2,z\n"
         "SYMM y+1,x+1/2,-z+1/2\n"
         "SYMM -y+1,-x+1/2,-z+1/2\n"
         "SYMM -x+1/2,-y+1/2,-z\n"
         "SYMM y,-x+1/2,-z-1/2\n"
         "SYMM -y,x+1/2,-z-1/2\n"
         "SYMM -x+1/2,y+1/2,z\n"
         "SYMM x+1/2,-y+1/2,z\n"
         "SYMM x+1/2,y+1/2,-z\n"
         "SYMM -y,-x+1/2,z-1/2\n"
         "SYMM y,x+1/2,z-1/2\n"
         "Atom Ti Ti 0.000000 0.000000 0.000000 0.5000\n"
         "Atom O O 0.000000 0.304780 0.000000 0.5000\n"
         "DMIN 2\n",
         {{2, 0, 0, 74.9606}, {1, -1, 1, 47.9537}, {5, -3, 1, 32.5327}, {3, -1, 0, 22.8096}}},
        {"zns", // F -4 3 m
         "Cell 5.409300 5.409300 5.409300 90.000000 90.000000 90.000000\n"
         "SYMM x,y,z\n"
         "SYMM -x,z,-y\n"
         "SYMM -x,-z,y\n"
         "SYMM -z,-y,x\n"
         "SYMM z,-y,-x\n"
         "SYMM y,-x,-z\n"
         "SYMM -y,x,-z\n"
         "SYMM z,x,y\n"
         "SYMM y,z,x\n"
         "SYMM -y,-z,x\n"
         "SYMM z,-x,-y\n"
         "SYMM -y,z,-x\n"
         "SYMM -z,-x,y\n"
         "SYMM -z,x,-y\n"
         "SYMM y,-z,-x\n"
         "SYMM x,-y,-z\n"
         "SYMM -x,y,-z\n"
         "SYMM -x,-y,z\n"
         "SYMM -y,-x,z\n"
         "SYMM y,x,z\n"
         "SYMM -z,y,-x\n"
         "SYMM z,y,x\n"
         "SYMM x,-z,-y\n"
         "SYMM x,z,y\n"
         "SYMM x,y+1/2,z+1/2\n"
         "SYMM -x,z+1/2,-y+1/2\n"
         "SYMM -x,-z+1/2,y+1/2\n"
         "SYMM -z,-y+1/2,x+1/2\n"
         "SYMM z,-y+1/2,-x+1/2\n"
         "SYMM y,-x+1/2,-z+1/2\n"
         "SYMM -y,x+1/2,-z+1/2\n"
         "SYMM z,x+1/2,y+1/2\n"
         "SYMM y,z+1/2,x+1/2\n"
         "SYMM -y,-z+1/2,x+1/2\n"
         "SYMM z,-x+1/2,-y+1/2\n"
         "SYMM -y,z+1/2,-x+1/2\n"
         "SYMM -z,-x+1/2,y+1/2\n"
         "SYMM -z,x+1/2,-y+1/2\n"
         "SYMM y,-z+1/2,-x+1/2\n"
         "SYMM x,-y+1/2,-z+1/2\n"
         "SYMM -x,y+1/2,-z+1/2\n"
         "SYMM -x,-y+1/2,z+1/2\n"
         "SYMM -y,-x+1/2,z+1/2\n"
         "SYMM y,x+1/2,z+1/2\n"
         "SYMM -z,y+1/2,-x+1/2\n"
         "SYMM z,y+1/2,x+1/2\n"
         "SYMM x,-z+1/2,-y+1/2\n"
         "SYMM x,z+1/2,y+1/2\n"
         "SYMM x+1/2,y,z+1/2\n"
         "SYMM -x+1/2,z,-y+1/2\n"
         "SYMM -x+1/2,-z,y+1/2\n"
         "SYMM -z+1/2,-y,x+1/2\n"
         "SYMM z+1/2,-y,-x+1/2\n"
         "SYMM y+1/2,-x,-z+1/2\n"
         "SYMM -y+1/2,x,-z+1/2\n"
         "SYMM z+1/2,x,y+1/2\n"
         "SYMM y+1/2,z,x+1/2\n"
         "SYMM -y+1/2,-z,x+1/2\n"
         "SYMM z+1/2,-x,-y+1/2\n"
         "SYMM -y+1/2,z,-x+1/2\n"
         "SYMM -z+1/2,-x,y+1/2\n"
         "SYMM -z+1/2,x,-y+1/2\n"
         "SYMM y+1/2,-z,-x+1/2\n"
         "SYMM x+1/2,-y,-z+1/2\n"
         "SYMM -x+1/2,y,-z+1/2\n"
         "SYMM -x+1/2,-y,z+1/2\n"
         "SYMM -y+1/2,-x,z+1/2\n"
         "SYMM y+1/2,x,z+1/2\n"
         "SYMM -z+1/2,y,-x+1/2\n"
         "SYMM z+1/2,y,x+1/2\n"
         "SYMM x+1/2,-z,-y+1/2\n"
         "SYMM x+1/2,z,y+1/2\n"
         "SYMM x+1/2,y+1/2,z\n"
         "SYMM -x+1/2,z+1/2,-y\n"
         "SYMM -x+1/2,-z+1/2,y\n"
         "SYMM -z+1/2,-y+1/2,x\n"
         "SYMM z+1/2,-y+1/2,-x\n"
         "SYMM y+1/2,-x+1/2,-z\n"
         "SYMM -y+1/2,x+1/2,-z\n"
         "SYMM z+1/2,x+1/2,y\n"
         "SYMM y+1/2,z+1/2,x\n"
         "SYMM -y+1/2,-z+1/2,x\n"
         "SYMM z+1/2,-x+1/2,-y\n"
         "SYMM -y+1/2,z+1/2,-x\n"
         "SYMM -z+1/2,-x+1/2,y\n"
         "SYMM -z+1/2,x+1/2,-y\n"
         "SYMM y+1/2,-z+1/2,-x\n"
         "SYMM x+1/2,-y+1/2,-z\n"
         "SYMM -x+1/2,y+1/2,-z\n"
         "SYMM -x+1/2,-y+1/2,z\n"
         "SYMM -y+1/2,-x+1/2,z\n"
         "SYMM y+1/2,x+1/2,z\n"
         "SYMM -z+1/2,y+1/2,-x\n"
         "SYMM z+1/2,y+1/2,x\n"
         "SYMM x+1/2,-z+1/2,-y\n"
         "SYMM x+1/2,z+1/2,y\n"
         "Atom Zn Zn 0.000000 0.000000 0.000000 0.6000\n"
         "Atom S S 0.250000 0.250000 0.250000 0.5000\n"
         "DMIN 2\n",
         {{0, 2, 2, 122.2636}, {0, 4, 0, 98.2109}, {1, 3, 3, 69.1858}, {0, 2, 0, 51.9456}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::write_file(work / "ops.lkf", c.text);
        kit::Kit_Answer a;
        a.path = (work / "ops.lkf").string();
        answers.push_back(a);
        run(kal::Cmd_Open);
        ASSERT_FALSE(kv::Vis_Data.data_error);
        const auto &d = kv::Vis_Data;
        std::map<std::array<int, 3>, float> fc;
        for (int i = 0; i < d.reflections.NRef; ++i) {
            const auto &r = d.reflections.Ref[static_cast<std::size_t>(i)];
            fc[{r.H[0], r.H[1], r.H[2]}] = r.Fc;
        }
        for (const auto &m : c.moduli) {
            const std::array<int, 3> h{static_cast<int>(m[0]), static_cast<int>(m[1]),
                                       static_cast<int>(m[2])};
            ASSERT_EQ(fc.count(h), 1u) << h[0] << " " << h[1] << " " << h[2];
            EXPECT_NEAR(fc[h], m[3], 2e-4 * m[3]) << h[0] << " " << h[1] << " " << h[2];
        }
    }
}

TEST_F(Kalvue_Window, UnitsCirclesAndIntensityLevels) {
    start();
    open_nacl();
    const auto &v = kv::Vis_View;
    const float W = static_cast<float>(w::WInfoWindowWidth(0));
    const float H = static_cast<float>(w::WInfoWindowHeight(0));
    const float dx = v.x_max - v.x_min, dy = v.y_max - v.y_min;
    EXPECT_NEAR(std::min(0.9f * W / dx, 0.9f * H / dy), v.scale, 1e-3f);
    EXPECT_NEAR(std::max(dx * v.scale / W, dy * v.scale / H), 0.9f, 1e-4f);
    // One drawing unit, one pixel.
    int x0, y0, x1, y1;
    w::IGrUnitsToPixels(0.0f, 0.0f, x0, y0);
    w::IGrUnitsToPixels(300.0f, 300.0f, x1, y1);
    EXPECT_NEAR(x1 - x0, 300, 1); // the ends round to whole pixels
    EXPECT_NEAR(y0 - y1, 300, 1);

    // A circle at d_min is drawn, one just below it is not.
    auto &view = kv::Vis_View;
    view.n_circles = 2;
    view.circle_d[0] = kv::Vis_Data.d_min;
    view.circle_d[1] = kv::Vis_Data.d_min - 0.001f;
    constexpr int Unused = 0x123456; // a colour nothing else here draws
    view.circle_colour[1] = Unused;
    run(kal::Cmd_Circles_Toggle);
    // The nearest reflection to d = 1 in the plane is 5 2 0 (d 1.0475).
    const QPoint o = pixel(0, 0);
    const double r = std::sqrt(29.0) / 5.641087 * v.scale;
    EXPECT_GT(count_on_ring(o, r, view.circle_colour[0]), 100);
    int unused = 0;
    for (int y = 0; y < image().height(); ++y)
        for (int x = 0; x < image().width(); ++x)
            unused += rgb_of(image().pixelColor(x, y)) == Unused;
    EXPECT_EQ(unused, 0);
    run(kal::Cmd_Circles_Toggle);

    // The generated list is drawn from the Open on, without "Observed reflections". All its
    // observed values are equal (no Fo): every spot at level 1, green.
    EXPECT_TRUE(view.show_intensities);
    EXPECT_TRUE(checked(kal::Cmd_Observed));
    EXPECT_GT(count_near(pixel_of(2, 0, 0), view.level_colours[0]), 0);
    EXPECT_EQ(view.level_colours[0], 65280);

    // A plane without points: the resolution limit on both axes, no division by zero.
    kv::Vis_Data.plane_reflections.NRef = 0;
    kal::Fit_View_Units();
    EXPECT_FLOAT_EQ(view.x_min, -1.0f / kv::Vis_Data.d_min);
    EXPECT_FLOAT_EQ(view.y_max, 1.0f / kv::Vis_Data.d_min);
    EXPECT_TRUE(std::isfinite(view.scale));
    EXPECT_GT(view.scale, 0.0f);

    struct Level {
        float v;
        int level;
    };
    for (const Level &c : {Level{0.0f, 1}, Level{1.5f, 2}, Level{18.0f, 18}, Level{40.0f, 18}})
        EXPECT_EQ(kal::Intensity_Level(c.v, 0.0f, 1.0f), c.level) << c.v;
    EXPECT_EQ(kal::Intensity_Level(5.0f, 5.0f, 0.0f), 1);
}

// NaCl's structure file in 3D: its reflection list to sin(theta)/lambda 1 is drawn from the
// view's entry on and fills 90 % of the window's height; the farthest row along b* is k = 11
// (1 11 1, |h| = 1.966 <= 2), 11/a from the origin.
TEST_F(Kalvue_Window, ThreeDViewOfAStructureFileFillsTheWindow) {
    start();
    open_nacl();
    run(kal::Cmd_3D);
    const auto &v = kv::Vis_View;
    ASSERT_TRUE(v.view_3d);
    EXPECT_TRUE(v.show_intensities);
    EXPECT_NEAR(v.y_max, 11.0 / 5.641087, 1e-5);
    int top = image().height(), bottom = -1;
    for (int y = 0; y < image().height(); ++y)
        for (int x = 0; x < image().width(); ++x)
            if (rgb_of(image().pixelColor(x, y)) != Black) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    const double H = w::WInfoWindowHeight(0);
    // The points' discs add a few pixels at each end.
    EXPECT_NEAR(bottom - top, 0.9 * H, 6.0) << top << ".." << bottom << " of " << H;
}

TEST_F(Kalvue_Window, ExportsAndPrintUnderTheInputName) {
    start();
    open_nacl();
    EXPECT_EQ(kal::Export_Base_Name(), "nacl");
    run(kal::Cmd_Export_PS);
    run(kal::Cmd_Export_Vector);
    const std::string pdf = (work / "printed.pdf").string();
    answers.push_back(lkrn_test_support::print_to(pdf));
    run(kal::Cmd_Print);
    const auto head = [](const fs::path &p) {
        std::ifstream in(p);
        std::string l;
        std::getline(in, l);
        return l;
    };
    ASSERT_TRUE(fs::exists(work / "nacl.ps"));
    EXPECT_EQ(head(work / "nacl.ps").substr(0, 4), "%!PS");
    ASSERT_TRUE(fs::exists(work / "nacl.svg"));
    std::ifstream svg(work / "nacl.svg");
    const std::string text((std::istreambuf_iterator<char>(svg)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<svg"), std::string::npos);
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(head(pdf).substr(0, 4), "%PDF");
    ASSERT_EQ(asked().size(), 2u);
    EXPECT_EQ(asked().back().kind, kit::Ask_Kind::Print);
}

// Files that cannot be read, opened over NaCl: the box says which and why, and the data, the
// view, the status bar and the names of the loaded file stay.
TEST_F(Kalvue_Window, AFailedOpenKeepsTheViewAndPlanesOpenIn3D) {
    start();
    open_nacl();
    const QImage before = image();
    const std::string cell = status(2);
    lkrn_test::write_file(work / "bad.lkf", "Cell 5 5 5 90 90\nSpgr P 1\n");
    lkrn_test::write_file(work / "empty.lkf", "");
    lkrn_test::write_file(work / "junk.lkf", std::string("\x01\xff\0\x7f", 4) + "\n\n");
    lkrn_test::write_file(dir.path() / "other" / "empty.lkf", "");
    struct Case {
        std::string file, message; // no message: the dialog cancelled
    };
    const Case cases[] = {
        {"bad.lkf", "The number of items for defining the Cell Parameters is wrong"},
        {"empty.lkf",
         "The crystal of empty.lkf could not be read: The file empty.lkf contains nothing"},
        {"junk.lkf", "The crystal of junk.lkf could not be read: Bad Cell Parameters..."},
        {"none.lkf", "Input file none.lkf not found. Please check it!"},
        {(dir.path() / "other" / "empty.lkf").string(),
         "The crystal of empty.lkf could not be read: The file empty.lkf contains nothing"},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const std::size_t from = asked().size();
        kit::Kit_Answer a;
        a.path = c.file;
        a.cancelled = c.file.empty();
        answers.push_back(a);
        if (!c.message.empty())
            answer(1); // the error box
        run(kal::Cmd_Open);
        ASSERT_EQ(asked().size(), from + (c.message.empty() ? 1 : 2));
        if (!c.message.empty()) {
            EXPECT_EQ(asked().back().kind, kit::Ask_Kind::Message_Box);
            EXPECT_EQ(asked().back().title, "Error Message");
            EXPECT_EQ(asked().back().text, c.message);
        }
        EXPECT_TRUE(kv::Vis_Data.data_error);
        EXPECT_TRUE(kv::Vis_View.view_2d);
        EXPECT_EQ(kal::Export_Base_Name(), "nacl");
        EXPECT_EQ(kv::Vis_Data.input_file, "nacl.lkf");
        EXPECT_EQ(fs::current_path(), work);
        EXPECT_EQ(kv::Vis_Data.space_group.HM_Symbol, "F m -3 m");
        EXPECT_FLOAT_EQ(kv::Vis_Data.cells[0].cell[0], 5.641087f);
        EXPECT_EQ(status(2), cell);
        EXPECT_EQ(status(4), "F m -3 m");
        EXPECT_EQ(image(), before);
    }
    kit::Kit_Answer a;

    // A file with electron-diffraction planes opens in the 3D view.
    lkrn_test::write_file(work / "eld.txt", "reciprocal_bases\n0.25 0.25 90 0 P\n");
    lkrn_test::write_file(work / "planes.lkf",
                          "Cell 4 4 4 90 90 90\nSpgr P 1\nDMIN 2\nELDFIL eld.txt\n");
    a.path = (work / "planes.lkf").string();
    answers.push_back(a);
    run(kal::Cmd_Open);
    EXPECT_TRUE(kv::Vis_View.view_3d);
    EXPECT_FALSE(kv::Vis_View.view_2d);
    EXPECT_EQ(w::WInfoToolbar(2), kal::Toolbar_3D);
    EXPECT_TRUE(enabled(kal::Cmd_ED_Angles));
    EXPECT_FALSE(enabled(kal::Cmd_2D));
    EXPECT_TRUE(checked(kal::Cmd_3D));
    EXPECT_TRUE(checked(kal::Cmd_Rotate_XY));
    EXPECT_EQ(kv::Vis_Data.n_spots, 12);
    // Mouse modes are "once" commands of one choice.
    run(kal::Cmd_Zoom);
    EXPECT_TRUE(kv::Vis_View.mouse_zoom);
    EXPECT_FALSE(checked(kal::Cmd_Rotate_XY));
    run(kal::Cmd_New_Centre);
    EXPECT_TRUE(kv::Vis_View.mouse_rotate_xy);
    EXPECT_TRUE(checked(kal::Cmd_Rotate_XY));
}

// The PbSO4 tilt series in 3D: the strongest plane in level colour 20 on top, the axes of
// cell 1 in blue, red and green, and Determine Unit Cell adopting the refined cell.
TEST_F(Kalvue_Window, ThreeDViewOfPlanesAndTheCellSearch) {
    for (const char *name : {"pbso4_ed.lkf", "pbso4_eld.txt"})
        fs::copy_file(fs::path(LATKERN_TEST_DATA) / "visualiser" / name, work / name);
    start();
    kit::Kit_Answer a;
    a.path = (work / "pbso4_ed.lkf").string();
    answers.push_back(a);
    run(kal::Cmd_Open);
    ASSERT_FALSE(kv::Vis_Data.data_error);
    ASSERT_TRUE(kv::Vis_View.view_3d);
    ASSERT_GT(kv::Vis_View.backing_bitmap, 0);

    // Turned axes, as a drag leaves them, so that c* is seen too.
    auto &v = kv::Vis_View;
    v.cell_axes[0] = {0, 0, 0, 0.2f, 0, 0, 0, 0.2f, 0, 0.1f, 0.1f, 0.17f};
    kal::Draw_3D_View();
    pump();
    // One-pixel lines: within a pixel of where the units put them.
    auto near = [](float x, float y, int colour) {
        const QPoint c = pixel(x, y);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (rgb_of(image().pixelColor(c + QPoint(dx, dy))) == colour)
                    return true;
        return false;
    };
    EXPECT_TRUE(near(0.1f, 0.0f, 16711680)); // a* blue
    EXPECT_TRUE(near(0.0f, 0.1f, 255));      // b* red
    EXPECT_TRUE(near(0.05f, 0.05f, 65280));  // c* green

    // A point of the last plane (colour value 60), away from the axes.
    const auto &d = kv::Vis_Data;
    int shown = 0;
    for (int p = 0; p < d.n_spots; ++p) {
        const kv::Spot &s = d.spots[static_cast<std::size_t>(p)];
        if (s[3] != 60.0f || std::abs(s[0]) < 0.05f || std::abs(s[1]) < 0.05f)
            continue;
        EXPECT_EQ(rgb_of(image().pixelColor(pixel(s[0], s[1]))), v.level_colours[19]) << p;
        ++shown;
    }
    EXPECT_GT(shown, 0);
    // The repaint only copies the bitmap.
    w::WindowSelect(0);
    w::IGrSelect(w::DrawWin, 0);
    w::WBitmapPut(v.backing_bitmap);
    pump();
    EXPECT_TRUE(near(0.1f, 0.0f, 16711680));

    run(kal::Cmd_Determine_Cell);
    std::array<float, 3> edges{d.cells[0].cell[0], d.cells[0].cell[1], d.cells[0].cell[2]};
    std::sort(edges.begin(), edges.end());
    EXPECT_NEAR(edges[0], 5.39928f, 0.005f * 5.39928f);
    EXPECT_NEAR(edges[1], 6.96101f, 0.005f * 6.96101f);
    EXPECT_NEAR(edges[2], 8.48149f, 0.005f * 8.48149f);
}

// Measured bisecting angles open in 3D; a left drag across the window's width turns every
// point by 180 degrees about y, and the Ctrl drag leaves the points alone.
TEST_F(Kalvue_Window, ADragAcrossTheWindowTurnsTheAnglePoints) {
    for (const char *name : {"nacl_angles.lkf", "nacl_angles.txt"})
        fs::copy_file(fs::path(LATKERN_TEST_DATA) / "visualiser" / name, work / name);
    start();
    kit::Kit_Answer a;
    a.path = (work / "nacl_angles.lkf").string();
    answers.push_back(a);
    run(kal::Cmd_Open);
    ASSERT_FALSE(kv::Vis_Data.data_error);
    ASSERT_TRUE(kv::Vis_View.view_3d);
    ASSERT_EQ(kv::Vis_Data.n_spots, 40);
    ASSERT_TRUE(kv::Vis_View.show_intensities);
    const kv::Spot before = kv::Vis_Data.spots[0];

    QWidget *pane = w::detail::pane(0);
    const int W = w::WInfoWindowWidth(0);
    auto send = [pane](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
                       Qt::KeyboardModifiers keys) {
        QMouseEvent e(type, QPointF(at), pane->mapToGlobal(QPointF(at)), button, held, keys);
        QApplication::sendEvent(pane, &e);
        pump();
    };
    auto drag = [&](Qt::KeyboardModifiers keys) {
        send(QEvent::MouseButtonPress, {5, 40}, Qt::LeftButton, Qt::LeftButton, keys);
        send(QEvent::MouseMove, {5 + W / 2, 40}, Qt::NoButton, Qt::LeftButton, keys);
        send(QEvent::MouseMove, {5 + W, 40}, Qt::NoButton, Qt::LeftButton, keys);
        send(QEvent::MouseButtonRelease, {5 + W, 40}, Qt::LeftButton, Qt::NoButton, keys);
    };
    drag(Qt::NoModifier);
    EXPECT_FALSE(kv::Vis_View.dragging);
    const kv::Spot &after = kv::Vis_Data.spots[0];
    EXPECT_NEAR(after[0], -before[0], 1e-4f);
    EXPECT_NEAR(after[1], before[1], 1e-6f);
    EXPECT_NEAR(after[2], -before[2], 1e-4f);
    EXPECT_NEAR(kv::Vis_View.cell_axes[0][3], -0.2f, 1e-5f); // a* of the 5 A cell

    const kv::Spot turned = after;
    drag(Qt::ControlModifier);
    EXPECT_EQ(kv::Vis_Data.spots[0], turned);
    EXPECT_NEAR(kv::Vis_View.cell_axes[0][3], 0.2f, 1e-5f);
    // Moves without a held button do nothing.
    send(QEvent::MouseMove, {5, 40}, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(kv::Vis_Data.spots[0], turned);
}

bool white_pixel(const QColor &c) {
    return c == QColor(255, 255, 255);
}
// The axis key of the grabbed drawing: the horizontal arrow is the longest white run of the
// bottom-left corner; its left end is the key's origin.
struct Axis_Key {
    QPoint origin;
    int length = 0;
};
Axis_Key find_axis_key(const QImage &im) {
    Axis_Key key;
    for (int y = im.height() * 3 / 4; y < im.height(); ++y)
        for (int x = 0, run = 0; x < im.width() / 3; ++x) {
            run = white_pixel(im.pixelColor(x, y)) ? run + 1 : 0;
            if (run > key.length)
                key = {{x - run + 1, y}, run};
        }
    return key;
}
// The share of the points of the middle half of a ray from the key's origin, at deg degrees
// up from the horizontal arrow, that have white within a pixel.
double white_along(const QImage &im, const Axis_Key &key, double deg) {
    int on = 0, all = 0;
    for (double r = 0.25 * key.length; r <= 0.75 * key.length; r += 1.0, ++all) {
        const double t = deg * M_PI / 180;
        const int x = key.origin.x() + static_cast<int>(std::lround(r * std::cos(t)));
        const int y = key.origin.y() - static_cast<int>(std::lround(r * std::sin(t)));
        bool white = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                white = white ||
                        (im.valid(x + dx, y + dy) && white_pixel(im.pixelColor(x + dx, y + dy)));
        on += white;
    }
    return all > 0 ? static_cast<double>(on) / all : 0.0;
}
// The angle (degrees, counter-clockwise on the screen) from pixel a to pixel b.
double screen_angle(QPoint a, QPoint b) {
    return std::atan2(-(b.y() - a.y()), b.x() - a.x()) * 180 / M_PI;
}
// The place of a text in a PostScript export: its "x y translate".
QPointF ps_text_place(const std::string &ps, const std::string &text) {
    const auto show = ps.find("(" + text + ") show grestore");
    const auto line = ps.rfind("gsave ", show);
    if (show == std::string::npos || line == std::string::npos)
        return {-1, -1};
    std::istringstream in(ps.substr(line + 6));
    double x = -1, y = -1;
    in >> x >> y;
    return {x, y};
}

// Views of a cubic, a hexagonal, a monoclinic and an obtuse cell: the plane has the view's
// first axis across and its second at the reciprocal angle worked out by hand (gamma* = 180 -
// 120 = 60 for the hexagonal cell, beta* = 180 - 110 = 70 for the monoclinic one, gamma* =
// 180 - 60 = 120 for the cell of gamma = 60, 90 else); the key's arrows are drawn at that
// angle and named so, the first label right of the second and below it.
TEST_F(Kalvue_Window, AxisKeyNamesThePlaneAxesAtTheirReciprocalAngle) {
    struct Case {
        const char *file;
        int view;
        kv::Vec3i first, second;
        const char *first_name, *second_name;
        double angle;
    };
    const Case cases[] = {
        {"nacl.lkf", kal::Cmd_View_C, {2, 0, 0}, {0, 2, 0}, "a*", "b*", 90},
        {"hexagonal.lkf", kal::Cmd_View_C, {1, 0, 0}, {0, 1, 0}, "a*", "b*", 60},
        {"hexagonal.lkf", kal::Cmd_View_A, {0, 1, 0}, {0, 0, 1}, "b*", "c*", 90},
        {"hexagonal.lkf", kal::Cmd_View_B, {1, 0, 0}, {0, 0, 1}, "a*", "c*", 90},
        {"monoclinic.lkf", kal::Cmd_View_B, {1, 0, 0}, {0, 0, 1}, "a*", "c*", 70},
        {"monoclinic.lkf", kal::Cmd_View_A, {0, 1, 0}, {0, 0, 1}, "b*", "c*", 90},
        {"monoclinic.lkf", kal::Cmd_View_C, {1, 0, 0}, {0, 1, 0}, "a*", "b*", 90},
        {"gamma60.lkf", kal::Cmd_View_C, {1, 0, 0}, {0, 1, 0}, "a*", "b*", 120},
    };
    start();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " view " + std::to_string(c.view));
        open_data({c.file});
        run(c.view);
        const QPoint origin = pixel(0, 0);
        const QPoint first = pixel_of(c.first[0], c.first[1], c.first[2]);
        const QPoint second = pixel_of(c.second[0], c.second[1], c.second[2]);
        EXPECT_NEAR(screen_angle(origin, first), 0.0, 1.0);
        EXPECT_NEAR(screen_angle(origin, second), c.angle, 1.0);
        const Axis_Key key = find_axis_key(image());
        ASSERT_GT(key.length, 20);
        EXPECT_GT(white_along(image(), key, c.angle), 0.95);
        for (double off : {-10.0, 10.0})
            EXPECT_LT(white_along(image(), key, c.angle + off), 0.5) << off;
        run(kal::Cmd_Export_PS);
        const std::string stem = fs::path(c.file).stem().string();
        std::ifstream in(work / (stem + ".ps"));
        const std::string ps((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
        const QPointF a = ps_text_place(ps, c.first_name), b = ps_text_place(ps, c.second_name);
        ASSERT_GE(a.x(), 0) << ps.size();
        ASSERT_GE(b.x(), 0);
        EXPECT_GT(a.x(), b.x());
        EXPECT_LT(a.y(), b.y());
    }
}

// The hexagonal 60 degrees stay 60 in a wide and in a tall window.
TEST_F(Kalvue_Window, AxisKeyKeepsItsAngleWhateverTheWindowsShape) {
    start();
    open_data({"hexagonal.lkf"});
    for (const QSize size : {QSize(1200, 450), QSize(500, 900)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        w::detail::main_window()->resize(size);
        pump();
        const Axis_Key key = find_axis_key(image());
        ASSERT_GT(key.length, 20);
        EXPECT_GT(white_along(image(), key, 60), 0.95);
        for (double off : {-10.0, 10.0})
            EXPECT_LT(white_along(image(), key, 60 + off), 0.5) << off;
        EXPECT_NEAR(screen_angle(pixel(0, 0), pixel_of(0, 1, 0)), 60.0, 1.0);
    }
}

// A second Open draws c* and its button alone is on, whichever view was on before; then each
// view button answers, and the layer buttons step the layer.
TEST_F(Kalvue_Window, ViewButtonsAfterASecondOpenShowTheViewDrawn) {
    start();
    open_nacl();
    run(kal::Cmd_View_B);
    ASSERT_EQ(kv::Vis_View.section_kind, 2);
    open_data({"hexagonal.lkf"});
    EXPECT_EQ(kv::Vis_View.section_kind, 3);
    for (int c : {kal::Cmd_View_A, kal::Cmd_View_B, kal::Cmd_View_User})
        EXPECT_FALSE(checked(c)) << c;
    EXPECT_TRUE(checked(kal::Cmd_View_C));
    for (const auto &[command, kind] :
         {std::pair{kal::Cmd_View_B, 2}, std::pair{kal::Cmd_View_A, 1},
          std::pair{kal::Cmd_View_C, 3}}) {
        run(command);
        EXPECT_EQ(kv::Vis_View.section_kind, kind) << command;
        EXPECT_TRUE(checked(command)) << command;
    }
    EXPECT_TRUE(enabled(kal::Cmd_Up));
    const int layer = kv::Vis_View.layer[2];
    run(kal::Cmd_Up);
    EXPECT_EQ(kv::Vis_View.layer[2], layer + 1);
    EXPECT_EQ(kal::Section_Caption(), "L= " + std::to_string(layer + 1));
}

TEST_F(Kalvue_Window, EditorsCaptionsAndStatusTexts) {
    start();
    open_nacl();
    run(kal::Cmd_Edit_Input);
    bool shown = false;
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *e = qobject_cast<QPlainTextEdit *>(widget))
            shown = shown || (e->toPlainText().startsWith("Title NaCl") &&
                              e->window()->windowTitle() == "Kalvue ASCII Editor");
    EXPECT_TRUE(shown);

    auto &v = kv::Vis_View;
    v.section_kind = 4;
    v.zone_uvw = {1, 1, 0};
    v.user_u1 = {0, 0, 1};
    v.user_u2 = {1, -1, 0};
    kal::Draw_Section_View();
    EXPECT_EQ(kal::Section_Caption(), "View [uvw]=    1   1   0");
    EXPECT_EQ(kal::Hkl_Status_Text(1, 0, -2), "1  0  -2");
    EXPECT_EQ(kal::Hkl_Status_Text(-10, 123, 0), "-10  123  0");
    // The main window's close ends the loop; another window's does not.
    w::Win_Message m;
    EXPECT_FALSE(kal::Kalvue_Message(w::Expose, m));
    EXPECT_TRUE(kal::Kalvue_Message(w::CloseRequest, m));
}

TEST_F(Kalvue_Window, ProgramStartsInTheArgumentsFolderAndSavesItAtExit) {
    const fs::path run1 = dir.path() / "data" / "run1";
    fs::create_directories(run1);
    fs::current_path(work);
    bool checked_inside = false;
    later(
        [&] {
            EXPECT_EQ(fs::current_path(), run1);
            EXPECT_TRUE(kv::Vis_Data.input_file.empty());
            EXPECT_FALSE(fs::exists(home / ".kss"));
            checked_inside = true;
            w::Win_Message m;
            m.value1 = kal::Cmd_Exit;
            w::detail::post(w::MenuSelect, m);
        },
        50);
    static char name[] = "Kalvue";
    std::string arg = (run1 / "example.lkf").string();
    char *argv[] = {name, arg.data(), nullptr};
    EXPECT_EQ(kal::kalvue_main(2, argv), 0);
    EXPECT_TRUE(checked_inside);
    EXPECT_EQ(fs::current_path(), work);
    std::ifstream in(home / ".kss" / "kalv.set");
    std::string l1, l2, l3;
    std::getline(in, l1);
    std::getline(in, l2);
    std::getline(in, l3);
    EXPECT_EQ(l1, "! Last Working Directory ");
    EXPECT_EQ(l2, "  LastDirectory = " + run1.string());
    EXPECT_EQ(l3, "   ");
}

// A folder whose name a line cannot carry plainly is saved as one value: read back whole at
// the next start, with no line of its own in kalv.set.
TEST_F(Kalvue_Window, FolderNamesThatALineCannotCarryAreSavedWhole) {
    for (const std::string &name : {std::string("run\n  LastDirectory = x"),
                                    std::string("r\r\n\tx"), std::string("\"q\\ x")}) {
        SCOPED_TRACE(name);
        const fs::path folder = dir.path() / "data" / name;
        fs::create_directories(folder);
        fs::current_path(work);
        fs::remove(home / ".kss" / "kalv.set");
        later(
            [] {
                w::Win_Message m;
                m.value1 = kal::Cmd_Exit;
                w::detail::post(w::MenuSelect, m);
            },
            50);
        static char program[] = "Kalvue";
        std::string arg = (folder / "example.lkf").string();
        char *argv[] = {program, arg.data(), nullptr};
        EXPECT_EQ(kal::kalvue_main(2, argv), 0);
        std::ifstream in(home / ".kss" / "kalv.set");
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        EXPECT_EQ(lines.size(), 3u);
        kv::Read_Kalvue_Settings();
        EXPECT_EQ(kv::Kalvue_Settings.last_folder, folder.string());
        EXPECT_EQ(fs::current_path(), folder);
        fs::current_path(work);
    }
}

// With a file open the window shows two rows of tool bars, each button with its picture.
TEST_F(Kalvue_Window, BothToolBarRowsShowTheirPictures) {
    start();
    open_nacl();
    QMainWindow *main = w::detail::main_window();
    int bars = 0;
    for (QToolBar *bar : main->findChildren<QToolBar *>())
        bars += bar->isVisible() ? 1 : 0;
    EXPECT_EQ(bars, 2);
    EXPECT_GT(lkrn_test_support::tool_bar_colour_share(main), 0.05);
}

} // namespace
