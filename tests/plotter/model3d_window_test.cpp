// The 3D model window, driven as a person would under Xvfb: opened from the main window's
// command on the surface plot, its GL frame grabbed, its menu commands, dialogs, printing and
// model file, and the closing back to the plotter's plot mode.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "gui-kit/w3d.h"
#include "gui-kit/w3d_detail.h"
#include "library/runtime/fixed_text.h"
#include "plotter/drawing/plot_contour.h"
#include "plotter/drawing/plot_engine.h"
#include "plotter/window/model3d/vuviz_3dmodel.h"
#include "plotter/window/plot_menus.h"
#include "plotter_test.h"
#include "tests/support/printed_pages.h"

namespace {

namespace p = lkrn_plotter;
namespace v3 = lkrn_plotter::vuviz_3dmodel;
namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace fs = std::filesystem;

constexpr const char *Series[5] = {"T100.xye", "T200.xye", "T300.xye", "T400.xye", "T500.xye"};

class Model3D_Window : public lkrn_test_support::Plotter_Test {
protected:
    // A step runs once the window's loop waits; one that returns false is tried again.
    using Step = std::function<bool()>;
    std::vector<Step> steps;
    std::size_t next = 0;

    void SetUp() override {
        Plotter_Test::SetUp();
        v3::Model3D = {};
        start_plotter();
        p::Plot_Config.OsTag = "LINU";
        // A temperature series of five profiles on the same 2theta points, opened together
        // through the File menu.
        kit::Kit_Answer files;
        for (const char *t : Series) {
            const fs::path from = fs::path(LATKERN_TEST_DATA) / "curvista" / "model3d_series" / t;
            fs::copy_file(from, start / t);
            files.paths.push_back((start / t).string());
        }
        // The selection is taken apart from its end: listed hottest first, T100 is profile 1.
        std::reverse(files.paths.begin(), files.paths.end());
        answers.push_back(files);
        command(40014);
        ASSERT_EQ(p::Profile_List.nperfiles, 5);
        for (int k = 0; k < 5; ++k)
            ASSERT_EQ(p::Profile_List.ProfileInfos[k].file_name, Series[k]);
        command(40125);
        flush();
        ASSERT_EQ(p::Plot_State.PlotMode, "graph3dsurf");
    }

    void TearDown() override {
        w::WMessageTimer(0, 1);
        // A chain of steps still waiting must not reach the next test's fixture.
        alive.reset();
        Plotter_Test::TearDown();
    }

    std::shared_ptr<int> alive = std::make_shared<int>(0);

    void run_next() {
        later(
            [this, guard = std::weak_ptr<int>(alive)] {
                if (guard.expired() || next >= steps.size())
                    return;
                if (steps[next]())
                    ++next;
                run_next();
            },
            15);
    }

    // Opens the window from the main window's command and runs the steps in it; a close
    // request ends them.
    void run(std::vector<Step> s) {
        steps.clear();
        next = 0;
        steps.push_back([] { return v3::Model3D.window != 0 && w::detail::w3d_target() != 0; });
        for (auto &x : s)
            steps.push_back(x);
        steps.push_back([] {
            post(w::CloseRequest);
            return true;
        });
        run_next();
        command(40022);
        EXPECT_EQ(next, steps.size());
    }

    static void post(int itype, int value1 = 0, float gx = 0, float gy = 0) {
        w::Win_Message m;
        m.win = v3::Model3D.window;
        m.value1 = value1;
        m.gx = gx;
        m.gy = gy;
        w::detail::post(itype, m);
    }
    static Step menu(int id) {
        return [id] {
            post(w::MenuSelect, id);
            return true;
        };
    }
    static Step check(std::function<void()> f) {
        return [f] {
            f();
            return true;
        };
    }
    template <class T> static T *field(int dialog, int id) {
        return qobject_cast<T *>(w::detail::field_widget(dialog, id));
    }
    // Waits for a dialog's field, then acts on the dialog.
    static Step in_dialog(int dialog, int id, std::function<void()> f) {
        return [=] {
            if (!w::detail::field_widget(dialog, id))
                return false;
            f();
            return true;
        };
    }
    static std::string status_text(int part) {
        return w::detail::status_parts(v3::Model3D.window)[part - 1]
            ->property("text")
            .toString()
            .toStdString();
    }
    bool asked_text(const std::string &text) const {
        for (const auto &r : asked())
            if (r.text == text)
                return true;
        return false;
    }
};

// numpy's grid of the series as the surface plot takes it, and that grid smoothed twice.
struct Series_Refs {
    int nx = 0, ny = 0;
    std::vector<float> x, grid, twice;
};

Series_Refs series_refs() {
    Series_Refs r;
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/curvista/model3d_series_refs.txt");
    std::string word;
    in >> word >> r.nx >> r.ny;
    const auto read = [&in](std::vector<float> &v, std::size_t n) {
        v.resize(n);
        for (float &f : v)
            in >> f;
    };
    read(r.x, r.nx);
    read(r.grid, static_cast<std::size_t>(r.nx) * r.ny);
    read(r.twice, static_cast<std::size_t>(r.nx) * r.ny);
    EXPECT_TRUE(in) << "model3d_series_refs.txt";
    return r;
}

TEST_F(Model3D_Window, FromTheSurfacePlotThroughTheFilterBackToTheSurface) {
    const Series_Refs refs = series_refs();
    const auto &g = p::Profile_Grid;
    ASSERT_EQ(g.nx, refs.nx);
    ASSERT_EQ(g.ny, refs.ny);
    for (int i = 0; i < g.nx; ++i)
        EXPECT_FLOAT_EQ(g.GridX[i], refs.x[i]) << i;
    for (std::size_t k = 0; k < refs.grid.size(); ++k)
        EXPECT_FLOAT_EQ(g.GridZ[k], refs.grid[k]) << k;
    const std::vector<float> &expected = refs.twice;
    QImage frame;
    int window = 0;
    run({check([&] {
             auto &s = v3::Model3D;
             window = s.window;
             EXPECT_EQ(status_text(5), "Model 3D");
             EXPECT_EQ(w::WMenuGetState(40051, w::ItemEnabled), 0);
             EXPECT_EQ(w::WMenuGetState(40055, w::ItemEnabled), 0);
             EXPECT_EQ(w::WMenuGetState(40054, w::ItemChecked), 1);
             EXPECT_EQ(s.render_method, 4);
             EXPECT_NEAR(s.eye[0], -13.066f, 1e-3f);
             EXPECT_NEAR(s.eye[1], 7.654f, 1e-3f);
             EXPECT_NEAR(s.eye[2], 13.066f, 1e-3f);
             EXPECT_NEAR(s.light[1], 8.485f, 1e-3f);
             EXPECT_NEAR(s.light[2], 8.485f, 1e-3f);
             frame = w::detail::w3d_picture();
         }),
         menu(40061), check([&] {
             ASSERT_EQ(p::Profile_Grid.GridZ.size(), expected.size());
             for (std::size_t k = 0; k < expected.size(); ++k)
                 EXPECT_NEAR(p::Profile_Grid.GridZ[k], expected[k], 1e-4f) << k;
             // Blacken the main window's picture: the closing must draw the plot again.
             w::detail::pane(0)->canvas().fill(Qt::black);
         })});
    flush();
    const QImage plot = w::detail::pane(0)->canvas();
    int black = 0;
    for (int y = 0; y < plot.height(); ++y)
        for (int x = 0; x < plot.width(); ++x)
            black += plot.pixelColor(x, y) == QColor(0, 0, 0);
    EXPECT_LT(black, plot.width() * plot.height() / 10);
    ASSERT_FALSE(frame.isNull());
    int model = 0, background = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QColor c = frame.pixelColor(x, y);
            background += c == QColor(192, 192, 192);
            // Lit shades of RGB(160, 50, 192): red and blue well above green.
            model += c.red() > c.green() + 30 && c.blue() > c.green() + 40;
        }
    EXPECT_GT(model, 2000);
    EXPECT_GT(background, frame.width() * frame.height() / 4);
    // Back in the surface plot: its menus, its tool bar and its picture.
    EXPECT_FALSE(w::WindowExists(window));
    EXPECT_EQ(p::Plot_State.PlotMode, "graph3dsurf");
    EXPECT_EQ(w::WInfoToolbar(w::ToolbarMain), p::Toolbar_Multi);
    EXPECT_EQ(p::Profile_List.nperfiles, 5);
}

// "About..." of the 3D window and "About" of the main window open the one about box.
TEST_F(Model3D_Window, AboutOpensThePlottersAboutBox) {
    const auto &c = p::Plot_Config;
    int shown = 0;
    const auto about = [&] {
        EXPECT_EQ(field<QLabel>(p::About_Dialog, 1230)->text().toStdString(),
                  lkrn_text::trim(c.ProgramName));
        // The version in 30 characters, then the date (the shown text loses its last blanks).
        const std::string version = field<QLabel>(p::About_Dialog, 1231)->text().toStdString();
        ASSERT_GT(version.size(), 30u);
        EXPECT_EQ(version.substr(0, 30), lkrn_text::fit(c.VersionText, 30));
        EXPECT_EQ(version.substr(30), lkrn_text::trim(c.DateText));
        const QPixmap icon = field<QLabel>(p::About_Dialog, 1288)->pixmap();
        ASSERT_FALSE(icon.isNull());
        // The icon's pattern: blue peaks on white.
        const QImage im = icon.toImage();
        int blue = 0, white = 0;
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x) {
                const QColor q = im.pixelColor(x, y);
                blue += q == QColor(0, 0, 255);
                white += q == QColor(255, 255, 255);
            }
        EXPECT_GT(blue, 20);
        EXPECT_GT(white, im.width() * im.height() / 2);
        ++shown;
        field<QPushButton>(p::About_Dialog, 1)->click();
    };
    // The box must not act on a dialog the window had shown before it.
    run({menu(40078),
         in_dialog(v3::Info_Dialog, 1246, [] { field<QPushButton>(v3::Info_Dialog, 1)->click(); }),
         menu(40066), in_dialog(p::About_Dialog, 1230, about), check([] {
             EXPECT_EQ(w::detail::field_widget(p::About_Dialog, 1230), nullptr);
             EXPECT_EQ(w::detail::field_widget(v3::Info_Dialog, 1246), nullptr);
         })});
    EXPECT_EQ(shown, 1);
    std::function<void()> answer_box = [&] {
        if (w::detail::field_widget(p::About_Dialog, 1230))
            about();
        else
            later(answer_box, 15);
    };
    later(answer_box, 15);
    command(40018);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(w::detail::field_widget(p::About_Dialog, 1230), nullptr);
}

TEST_F(Model3D_Window, WheelDragRenderMethodsAndAnimation) {
    auto &s = v3::Model3D;
    const auto &ps = p::Plot_State;
    std::vector<Step> script;
    for (int k = 0; k < 12; ++k)
        script.push_back([] {
            post(w::MouseButDown, 4);
            return true;
        });
    script.push_back(check([&] { EXPECT_EQ(s.view_distance, 30); }));
    // A drag across the whole width of the graphics units turns the view by 180 degrees.
    script.push_back([&] {
        post(w::MouseButDown, 1, ps.PageXmax, 400);
        return true;
    });
    script.push_back([&] {
        post(w::MouseMove, 4, ps.PageXmin, 400);
        post(w::MouseButUp, 1, ps.PageXmin, 400);
        return true;
    });
    script.push_back(check([&] {
        EXPECT_FLOAT_EQ(s.view_rotation, 135);
        EXPECT_FALSE(s.dragging);
    }));
    script.push_back(menu(40050));
    script.push_back(check([&] {
        EXPECT_EQ(s.render_method, 0);
        EXPECT_EQ(w::WMenuGetState(40050, w::ItemChecked), 1);
        EXPECT_EQ(w::WMenuGetState(40054, w::ItemChecked), 0);
    }));
    script.push_back(menu(40074));
    script.push_back(menu(40040)); // "High" after "Anti Clockwise": clockwise again
    script.push_back(menu(40059));
    script.push_back(check([&] {
        EXPECT_EQ(s.animation_step, 5);
        s.view_rotation = 178;
        post(w::TimeExpired, 1);
    }));
    script.push_back(check([&] { EXPECT_FLOAT_EQ(s.view_rotation, -175); }));
    script.push_back(menu(40074));
    script.push_back(menu(40071)); // "Low": one degree, and the timer left running
    run(script);
    EXPECT_EQ(s.animation_step, 1);
    // Its ticks go on in the main window, whose handler drops them.
    w::Win_Message tick;
    tick.value1 = 1;
    w::detail::post(w::TimeExpired, tick);
    serve();
    EXPECT_EQ(p::Plot_State.PlotMode, "graph3dsurf");

    // The timer outlives the window: a reopened one turns at once, from its start angles.
    run({[&] { return s.view_rotation != -45.0f; }});
    EXPECT_EQ(s.view_distance, 20);
}

TEST_F(Model3D_Window, ScaleFactorsWithinTheirLimitsOnly) {
    auto &s = v3::Model3D;
    auto scale = [](const char *x, const char *y, const char *z) {
        return in_dialog(v3::Scale_Dialog, 1308, [=] {
            field<QLineEdit>(v3::Scale_Dialog, 1308)->setText(x);
            field<QLineEdit>(v3::Scale_Dialog, 1309)->setText(y);
            field<QLineEdit>(v3::Scale_Dialog, 1310)->setText(z);
            field<QPushButton>(v3::Scale_Dialog, 1)->click();
        });
    };
    answer(1);
    answer(1);
    run({menu(40062), scale("0.2", "5.0", "1.5"), check([&] {
             EXPECT_FLOAT_EQ(s.scale_x, 0.2f);
             EXPECT_FLOAT_EQ(s.scale_y, 5.0f);
             EXPECT_FLOAT_EQ(s.scale_z, 1.5f);
             // The box follows: the surface spans 3 sX.
             const auto &v = w::detail::w3d_model().vertices;
             EXPECT_NEAR(v[0][0], -0.3f, 1e-6f);
             EXPECT_NEAR(v[p::Profile_Grid.nx - 1][0], 0.3f, 1e-6f);
         }),
         menu(40062), scale("0.19", "1", "1"), menu(40062), scale("1", "5.01", "1"), check([&] {
             EXPECT_FLOAT_EQ(s.scale_x, 0.2f);
             EXPECT_FLOAT_EQ(s.scale_y, 5.0f);
             EXPECT_FLOAT_EQ(s.scale_z, 1.5f);
         })});
    int refused = 0;
    for (const auto &r : asked())
        refused += r.text == "Invalid value. Try again." && r.title == "Error Message";
    EXPECT_EQ(refused, 2);
}

TEST_F(Model3D_Window, SavesTheModelAsW3dFiles) {
    const std::size_t before = asked().size();
    const std::string folder = scratch("w3d");
    std::filesystem::create_directories(folder);
    for (const char *name : {"model.old.txt", "model"}) {
        answer(1);
        kit::Kit_Answer a;
        a.path = folder + "/" + name;
        answers.push_back(a);
    }
    // A folder that does not exist: the save is refused aloud, not passed for done.
    answer(1);
    kit::Kit_Answer lost;
    lost.path = folder + "/none/model";
    answers.push_back(lost);
    answer(1);
    run({menu(40223), menu(40223), menu(40223)});
    EXPECT_TRUE(asked_text("Error writing the 3D model file " + folder + "/none/model.w3d"));
    for (const char *name : {"model.old.w3d", "model.w3d"}) {
        const std::string text = read_file(folder + "/" + name);
        EXPECT_EQ(text.substr(0, 6), "W3D 1\n") << name;
        EXPECT_NE(text.find("\nvertices"), std::string::npos) << name;
        EXPECT_NE(text.find("\nfacets"), std::string::npos) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "/model.old.txt"));
    const auto &r = asked();
    ASSERT_GE(r.size(), before + 2);
    EXPECT_EQ(r[before].title, "Information");
    EXPECT_EQ(r[before + 1].title, "Save 3D model file");
    EXPECT_EQ(r[before + 1].filter, "Winteracter 3D model files|*.w3d|");
}

TEST_F(Model3D_Window, PrintsThroughThePrintDialogWhateverTheSystem) {
    const std::string pdf = scratch("printed.pdf"), windows = scratch("windows.pdf");
    answers.push_back(lkrn_test_support::print_to(pdf));
    kit::Kit_Answer cancel;
    cancel.cancelled = true;
    answers.push_back(cancel);
    answers.push_back(lkrn_test_support::print_to(windows));
    answer(1); // "Error detecting the Operating System"
    run({menu(40039), menu(40039), check([] { p::Plot_Config.OsTag = "WIND"; }), menu(40039),
         check([] { p::Plot_Config.OsTag = "UNKN"; }), menu(40039)});
    // The caption of the plotter over the picture, on a page of each print.
    const std::string caption(lkrn_text::trim(p::Plot_Config.ProgramName));
    EXPECT_NE(lkrn_test_support::printed_text(pdf).find(caption), std::string::npos);
    EXPECT_NE(lkrn_test_support::printed_text(windows).find(caption), std::string::npos);
    int prints = 0;
    std::vector<std::string> boxes;
    for (const auto &r : asked()) {
        prints += r.kind == kit::Ask_Kind::Print ? 1 : 0;
        if (r.kind == kit::Ask_Kind::Message_Box && r.text.rfind("WARNING", 0) != 0)
            boxes.push_back(r.text); // but the start-up's missing preferences
    }
    EXPECT_EQ(prints, 3);
    // The cancel shows nothing; the unknown system its message.
    EXPECT_EQ(boxes, std::vector<std::string>{"Error detecting the Operating System"});
    EXPECT_TRUE(asked_text("Error detecting the Operating System"));
}

TEST_F(Model3D_Window, LightAndViewDialogsMoveTheirPositions) {
    auto &s = v3::Model3D;
    run({menu(40046),
         in_dialog(v3::Light_Dialog, 1258,
                   [&] {
                       EXPECT_EQ(field<QSlider>(v3::Light_Dialog, 1258)->value(), 45);
                       field<QSlider>(v3::Light_Dialog, 1258)->setValue(30);
                   }),
         check([&] {
             EXPECT_FLOAT_EQ(s.light_elevation, 30);
             EXPECT_EQ(field<QLabel>(v3::Light_Dialog, 1272)->text().toStdString(), "6");
             EXPECT_EQ(field<QLabel>(v3::Light_Dialog, 1293)->text().toStdString(), "10");
             EXPECT_FALSE(field<QLabel>(v3::Light_Dialog, 1045)->pixmap().isNull());
             field<QPushButton>(v3::Light_Dialog, 1257)->click();
         }),
         menu(40047),
         in_dialog(v3::View_Dialog, 1262,
                   [&] { field<QSlider>(v3::View_Dialog, 1262)->setValue(25); }),
         check([&] {
             EXPECT_FLOAT_EQ(s.view_distance, 25);
             EXPECT_EQ(status_text(3), " Rotation : -45");
             EXPECT_EQ(status_text(4), " Elevation : 22");
             field<QPushButton>(v3::View_Dialog, 1257)->click();
         })});
    EXPECT_NEAR(s.light[1], 6.0f, 1e-4f);
    EXPECT_NEAR(s.eye[2], 25 * std::cos(22.5f * M_PI / 180) * std::cos(-45 * M_PI / 180), 1e-3f);
}

TEST_F(Model3D_Window, InfoColourWebSiteAndAnUnknownModeAtClosing) {
    auto &s = v3::Model3D;
    kit::Kit_Answer colour;
    colour.colour = 255;
    answers.push_back(colour);
    answers.push_back(kit::Kit_Answer{}); // the browser started
    answer(1);                            // the fault's box
    p::Plot_Preferences.web_site = "https://example.org/kss";
    run({menu(40078),
         in_dialog(v3::Info_Dialog, 1246,
                   [] {
                       const int ids[4] = {1246, 1261, 1312, 1313};
                       for (int k = 0; k < 4; ++k)
                           EXPECT_EQ(field<QLineEdit>(v3::Info_Dialog, ids[k])->text().toInt(),
                                     w::W3dInfo(k + 1))
                               << ids[k];
                       field<QPushButton>(v3::Info_Dialog, 1)->click();
                   }),
         menu(40063), check([&] {
             EXPECT_EQ(s.model_colour, 255);
             EXPECT_EQ(w::detail::w3d_material_colour(1), 255);
         }),
         menu(40065), check([] { p::Plot_State.PlotMode = "single"; })});
    bool browser = false;
    for (const auto &r : asked())
        browser = browser || (r.kind == kit::Ask_Kind::Process && !r.arguments.empty() &&
                              r.arguments.back() == "https://example.org/kss" && !r.wait);
    EXPECT_TRUE(browser);
    // The program goes on, the fault told, the menus at their start.
    EXPECT_TRUE(asked_text("Fault: /vuviz_3dmodel/Model3D_Main/019"));
    EXPECT_EQ(p::Plot_State.PlotMode, "none");
    EXPECT_EQ(w::WInfoToolbar(w::ToolbarMain), p::Toolbar_Start);
}

} // namespace
