// Kalvue's main window under Xvfb for the window tests: the program's records fresh, HOME in a
// scratch folder, the kit's messages handed to the loop's handler, grabbed images and pixels.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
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

namespace lkrn_test_kalvue {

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
        qputenv("HOME", home.c_str());
        qunsetenv("KESTRAND");
        kv::Vis_Data = {};
        kv::Vis_View = {};
    }
    void TearDown() override {
        Kit_Test::TearDown();
        kv::Error_Box = nullptr;
        kv::Busy_Cursor = nullptr;
        fs::current_path(dir.path());
        qputenv("HOME", old_home.c_str());
        if (!old_suite.empty())
            qputenv("KESTRAND", old_suite.c_str());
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
    // Opens a file of the test data (with the data files it names) through File > Open.
    void open_data(std::initializer_list<const char *> names) {
        for (const char *name : names)
            fs::copy_file(fs::path(LATKERN_TEST_DATA) / "visualiser" / name, work / name,
                          fs::copy_options::overwrite_existing);
        kit::Kit_Answer a;
        a.path = (work / *names.begin()).string();
        answers.push_back(a);
        run(kal::Cmd_Open);
        ASSERT_FALSE(kv::Vis_Data.data_error);
    }
};

} // namespace lkrn_test_kalvue
