// Kalvue's window under Xvfb: the title screen, the Open command with its file dialog
// answered, the plane view of NaCl along c* in grabbed images (spots, absences, layers,
// circles, intensities, units), Close, exports and print, and the program's start and exit
// with its settings file.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <QImage>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include "gui-kit/kit_detail.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/support/gui_kit_test.h"
#include "visualiser/visualiser_records.h"
#include "visualiser/window/kalvue_window.h"

namespace {

namespace fs = std::filesystem;
namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace kv = lkrn_visualiser;
namespace kal = lkrn_kalvue;

constexpr int White = 16777215;
constexpr int Magenta = 16711935;
constexpr int Black = 0;

class Kalvue_Window : public lkrn_test_support::Kit_Test {
protected:
    lkrn_test::Scratch_Dir dir;
    fs::path home, work;
    std::string old_home, old_suite;

    void SetUp() override {
        Kit_Test::SetUp();
        home = dir.path() / "home";
        work = dir.path() / "work";
        fs::create_directories(home);
        fs::create_directories(work);
        fs::copy_file(fs::path(LATKERN_TEST_DATA) / "visualiser" / "nacl.lkf", work / "nacl.lkf");
        if (const char *h = std::getenv("HOME"))
            old_home = h;
        if (const char *k = std::getenv("KESTRAND"))
            old_suite = k;
        ::setenv("HOME", home.c_str(), 1);
        ::unsetenv("KESTRAND");
        kv::Vis_Data = {};
        kv::Vis_View = {};
    }
    void TearDown() override {
        kit::set_printer_file("");
        Kit_Test::TearDown();
        kv::Error_Box = nullptr;
        kv::Busy_Cursor = nullptr;
        fs::current_path(dir.path());
        ::setenv("HOME", old_home.c_str(), 1);
        if (!old_suite.empty())
            ::setenv("KESTRAND", old_suite.c_str(), 1);
    }
    void start() {
        kal::Open_Kalvue_Main_Window();
        kal::Kalvue_Loop_Start();
        pump();
    }
    // Lets Qt lay the window out and hands the messages that follow (resizes) to the loop's
    // handler, as the event loop does.
    static void pump() {
        flush();
        int itype = 1;
        while (itype != 0) {
            w::Win_Message m;
            w::WMessagePeek(itype, m);
            if (itype != 0)
                kal::Kalvue_Message(itype, m);
        }
        flush();
        shot() = w::detail::pane(0)->grab().toImage();
    }
    static QImage &shot() {
        static QImage image;
        return image;
    }
    static void run(int command) {
        kal::Kalvue_Run_Command(command);
        pump();
    }
    void open_nacl() {
        kit::Kit_Answer a;
        a.path = (work / "nacl.lkf").string();
        answers.push_back(a);
        run(kal::Cmd_Open);
        ASSERT_FALSE(kv::Vis_Data.data_error);
    }
    static std::string status(int part) {
        return w::detail::status_parts()[static_cast<std::size_t>(part - 1)]
            ->property("text")
            .toString()
            .toStdString();
    }
    // The window's drawing as grabbed after the last command.
    static const QImage &image() { return shot(); }
    static int rgb_of(const QColor &c) { return c.red() + 256 * c.green() + 65536 * c.blue(); }
    // The pixel of a point of the plane frame (reciprocal angstrom).
    static QPoint pixel(float x, float y) {
        w::IGrSelect(w::DrawWin, 0);
        int ix = 0, iy = 0;
        const float s = kv::Vis_View.scale;
        w::IGrUnitsToPixels(x * s, y * s, ix, iy);
        return {ix, iy};
    }
    // The plane-frame position of a reflection of the plane list.
    static QPoint pixel_of(int h, int k, int l) {
        const auto &d = kv::Vis_Data;
        for (int i = 0; i < d.plane_reflections.NRef; ++i) {
            const auto &r = d.plane_reflections.Ref[static_cast<std::size_t>(i)];
            if (r.H == kv::Vec3i{h, k, l}) {
                const kv::Vec3 &p = d.plane_points[static_cast<std::size_t>(i)];
                return pixel(p[0], p[1]);
            }
        }
        ADD_FAILURE() << "no reflection " << h << k << l;
        return {};
    }
    // Pixels of a colour within a square of half-width r about a point.
    static int count_near(QPoint p, int colour, int r = 1) {
        int n = 0;
        for (int y = p.y() - r; y <= p.y() + r; ++y)
            for (int x = p.x() - r; x <= p.x() + r; ++x)
                n += image().valid(x, y) && rgb_of(image().pixelColor(x, y)) == colour;
        return n;
    }
    // Pixels of a colour on a ring of radius r (pixels) about a point.
    static int count_on_ring(QPoint c, double r, int colour) {
        int n = 0;
        for (int a = 0; a < 360; a += 3) {
            const double t = a * M_PI / 180;
            const QPoint p(static_cast<int>(std::lround(c.x() + r * std::cos(t))),
                           static_cast<int>(std::lround(c.y() - r * std::sin(t))));
            n += count_near(p, colour, 1) > 0;
        }
        return n;
    }
    static bool enabled(int c) { return w::WMenuGetState(c, w::ItemEnabled) == 1; }
    static bool checked(int c) { return w::WMenuGetState(c, w::ItemChecked) == 1; }
};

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
    view.circle_colour[1] = 65280; // green, used by nothing else here
    run(kal::Cmd_Circles_Toggle);
    // The nearest reflection to d = 1 in the plane is 5 2 0 (d 1.0475).
    const QPoint o = pixel(0, 0);
    const double r = std::sqrt(29.0) / 5.641087 * v.scale;
    EXPECT_GT(count_on_ring(o, r, view.circle_colour[0]), 100);
    int green = 0;
    for (int y = 0; y < image().height(); ++y)
        for (int x = 0; x < image().width(); ++x)
            green += rgb_of(image().pixelColor(x, y)) == 65280;
    EXPECT_EQ(green, 0);
    run(kal::Cmd_Circles_Toggle);

    // All observed values equal (no Fo in a generated list): every spot at level 1, green.
    run(kal::Cmd_Observed);
    EXPECT_TRUE(view.show_intensities);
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

TEST_F(Kalvue_Window, ExportsAndPrintUnderTheInputName) {
    start();
    open_nacl();
    EXPECT_EQ(kal::Export_Base_Name(), "nacl");
    run(kal::Cmd_Export_PS);
    run(kal::Cmd_Export_Vector);
    const std::string pdf = (work / "printed.pdf").string();
    kit::set_printer_file(pdf);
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
    EXPECT_EQ(asked().size(), 1u);
}

TEST_F(Kalvue_Window, AFailedOpenKeepsTheViewAndPlanesOpenIn3D) {
    start();
    open_nacl();
    lkrn_test::write_file(work / "bad.lkf", "Cell 5 5 5 90 90\nSpgr P 1\n");
    kit::Kit_Answer a;
    a.path = (work / "bad.lkf").string();
    answers.push_back(a);
    answer(1); // the error box
    run(kal::Cmd_Open);
    ASSERT_EQ(asked().size(), 3u);
    EXPECT_EQ(asked()[2].kind, kit::Ask_Kind::Message_Box);
    EXPECT_EQ(asked()[2].title, "Error Message");
    EXPECT_EQ(asked()[2].text, "The number of items for defining the Cell Parameters is wrong");
    EXPECT_TRUE(kv::Vis_View.view_2d);
    EXPECT_EQ(kal::Export_Base_Name(), "nacl");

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

} // namespace
