// The bitmap export from the File menu and from a command file: the names, the picture's size
// and pixels read back with QImage, the replaced older file and the unwritable folder.
#include "plotter-older/app/dispatcher.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plotter-older/app/command_file.h"
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "plotter-older/render/curvista_render.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace cp = curvista_params;
namespace app = curvista_app;
namespace rw = lkrn_realwin;
namespace fs = std::filesystem;

class Bitmap_Export : public lkrn_test_support::Kit_Test {
protected:
    fs::path folder;

    void SetUp() override {
        Kit_Test::SetUp();
        cp::Max_Patterns = 6;
        cp::Max_Points = 6100;
        cp::allocate_arrays();
        cp::allocate_tmp_arrays();
        curvista_defaults::init_param();
        cp::sigY.allocate(cp::Max_Points, 1, 0.0f);
        cp::sigma.allocate(cp::Max_Patterns, false);
        cp::raw_sigma.allocate(cp::Max_Patterns, false);
        cp::NPAT = cp::nb_extra_patterns = 0;
        cp::command_line_mode = true;
        cp::screen_width = 1024;
        cp::screen_height = 768;
        cp::main_window_width = cp::main_window_height = 0.8f;
        app::install_kit_seam();
        // No viewer: start-up's viewer offer has its own test.
        curvista_dialogs::launch_appli = [](std::string_view) {};
        folder = scratch("out");
        fs::create_directories(folder);
        cp::data_file_name = (folder / "PBSO4_XRA.xye").string();
        fs::copy_file(std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/PBSO4_XRA.xye",
                      cp::data_file_name);
        cp::current_format = 1;
        curvista_data_files::lecture_fichier();
        cp::trace_pattern(1) = true;
        curvista_render::dessin();
    }
    void TearDown() override {
        curvista_dialogs::launch_appli = nullptr;
        curvista_defaults::init_param();
        cp::deallocate_arrays();
        Kit_Test::TearDown();
    }
    void save_as(const std::string &name) {
        lkrn_gui_kit::Kit_Answer a;
        a.path = name;
        answers.push_back(a);
        answer(1); // the "has been created" box
        int id = 134, x = 0, y = 0, z = 0;
        app::rw_control(id, x, y, z);
    }
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (const auto &e : fs::directory_iterator(folder))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(Bitmap_Export, MenuExportNamesSizesAndPixels) {
    save_as((folder / "plot1").string());
    ASSERT_GE(asked().size(), 2u);
    EXPECT_EQ(asked()[0].kind, lkrn_gui_kit::Ask_Kind::Save_File);
    EXPECT_EQ(asked()[0].title, "Select a file name to save as Bitmap file:");
    EXPECT_EQ(asked().back().text, "Bitmap plot1.BMP file has been created");
    EXPECT_EQ(cp::working_directory, folder.string() + "/");
    const QImage im(QString::fromStdString((folder / "plot1.BMP").string()));
    ASSERT_FALSE(im.isNull());
    EXPECT_EQ(im.width(), 1024);
    EXPECT_EQ(im.height(), 768);
    // The same drawing as the plot routine gives a bitmap of that size.
    const rw::Window b = rw::create_bitmap(1024, 768);
    rw::Graphics_Context gc = rw::bitmap_context(b);
    curvista_render::plot_patterns(gc);
    rw::end_direct_draw(gc);
    const std::string grab = scratch("grab.bmp");
    ASSERT_TRUE(rw::save_bitmap(b, grab));
    const QImage expected(QString::fromStdString(grab));
    EXPECT_EQ(im.convertToFormat(QImage::Format_RGB32),
              expected.convertToFormat(QImage::Format_RGB32));
    int drawn = 0;
    for (int y = 0; y < im.height(); y += 4)
        for (int x = 0; x < im.width(); x += 4)
            drawn += im.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
    EXPECT_GT(drawn, 100) << "the curve, frame and labels";

    // Window fractions 0.8 and 0.6; a name with a "." keeps it; an older file is replaced whole.
    cp::main_window_height = 0.6f;
    std::ofstream(folder / "plot.new") << "older";
    save_as((folder / "plot.new").string());
    const QImage wide(QString::fromStdString((folder / "plot.new").string()), "BMP");
    EXPECT_EQ(wide.width(), 1365);
    EXPECT_EQ(wide.height(), 768);
    EXPECT_EQ(files(), (std::vector<std::string>{"PBSO4_XRA.xye", "plot.new", "plot1.BMP"}));
}

TEST_F(Bitmap_Export, AnUnwritableFolderWritesNothing) {
    const std::string missing = (folder / "no such folder" / "plot").string();
    lkrn_gui_kit::Kit_Answer a;
    a.path = missing;
    answers.push_back(a);
    answer(1);
    int id = 134, x = 0, y = 0, z = 0;
    app::rw_control(id, x, y, z);
    EXPECT_EQ(asked().back().text, "! Error opening the plot.BMP file !");
    EXPECT_EQ(asked().back().title, "Curvista message:");
    EXPECT_FALSE(fs::exists(folder / "no such folder"));

    // Cancelled: nothing asked further, nothing written.
    lkrn_gui_kit::Kit_Answer c;
    c.cancelled = true;
    answers.push_back(c);
    const auto n = asked().size();
    app::rw_control(id, x, y, z);
    EXPECT_EQ(asked().size(), n + 1);
    EXPECT_EQ(files(), std::vector<std::string>{"PBSO4_XRA.xye"});
}

// A folder named in other letters than ASCII (or with blanks) takes the bitmap by the menu and
// by a command file, in that folder and under that name.
TEST_F(Bitmap_Export, FoldersOfAnyLettersTakeTheBitmap) {
    for (const char *name : {"Messdaten M\xc3\xa4rz", "\xc3\x85ngstr\xc3\xb6m data",
                             "\xe6\xb8\xac\xe5\xae\x9a 2026", "with blanks"}) {
        SCOPED_TRACE(name);
        const fs::path sub = folder / name;
        fs::create_directories(sub);
        save_as((sub / "plot").string());
        EXPECT_EQ(asked().back().text, "Bitmap plot.BMP file has been created");
        EXPECT_FALSE(QImage(QString::fromStdString((sub / "plot.BMP").string()), "BMP").isNull());
        cp::current_file_name = (sub / "run.dat").string();
        curvista_dialogs::create_bmp_file("CMD");
        EXPECT_FALSE(QImage(QString::fromStdString((sub / "run.BMP").string()), "BMP").isNull());
        std::vector<std::string> there;
        for (const auto &e : fs::directory_iterator(sub))
            there.push_back(e.path().filename().string());
        std::sort(there.begin(), there.end());
        EXPECT_EQ(there, (std::vector<std::string>{"plot.BMP", "run.BMP"}));
    }
}

TEST_F(Bitmap_Export, CommandFileNames) {
    cp::current_file_name = (folder / "run.dat").string();
    curvista_dialogs::create_bmp_file("CMD");
    EXPECT_TRUE(fs::exists(folder / "run.BMP"));
    // No "." in the name (a dot in a folder does not count): curvista_bmp.BMP here.
    const fs::path here = fs::current_path();
    fs::current_path(folder);
    cp::current_file_name = (folder / "run.d" / "run").string();
    curvista_dialogs::create_bmp_file("CMD");
    fs::current_path(here);
    EXPECT_TRUE(fs::exists(folder / "curvista_bmp.BMP"));
    EXPECT_EQ(asked().size(), 0u) << "silent";
}

// After a menu export the viewer is offered and started on the file written, extension
// included; NO starts nothing.
TEST_F(Bitmap_Export, TheViewerOfferedAfterAMenuExport) {
    app::install_dialog_hooks();
    cp::bmp_viewer = "/bin/sh"; // any program that exists; the start is read back, not run
    auto press_in_offer = [](const char *button) {
        later([button] {
            QDialog *d = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *x = dynamic_cast<QDialog *>(w); x && x->isVisible())
                    d = x;
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->windowTitle().toStdString(), "Curvista");
            EXPECT_NE(d->findChild<QLabel *>(), nullptr);
            EXPECT_EQ(d->findChild<QLabel *>()->text().toStdString(), "Launch the BMP viewer ?");
            for (QPushButton *b : d->findChildren<QPushButton *>())
                if (b->text() == button)
                    QTest::mouseClick(b, Qt::LeftButton);
        });
    };
    press_in_offer("OK");
    cp::bmp_file_name = "";
    lkrn_gui_kit::Kit_Answer name;
    name.path = (folder / "plot1").string();
    answers.push_back(name);
    answer(1);             // the "has been created" box
    answers.push_back({}); // the viewer started
    int id = 134, x = 0, y = 0, z = 0;
    app::rw_control(id, x, y, z);
    ASSERT_FALSE(asked().empty());
    ASSERT_EQ(asked().back().kind, lkrn_gui_kit::Ask_Kind::Process) << "no viewer started";
    EXPECT_EQ(asked().back().arguments,
              (std::vector<std::string>{"/bin/sh", (folder / "plot1.BMP").string()}));
    EXPECT_FALSE(asked().back().wait);
    EXPECT_EQ(cp::bmp_file_name, (folder / "plot1.BMP").string());

    press_in_offer("NO");
    const auto n = asked().size();
    save_as((folder / "plot2").string());
    EXPECT_EQ(asked().size(), n + 2) << "the save dialog and the created box only";
    EXPECT_TRUE(fs::exists(folder / "plot2.BMP"));
}

// With the screen recorded as the plot window's size, the exported picture is that window's
// drawing: the pixels of the curve equal a grab of the window there.
TEST_F(Bitmap_Export, TheCurveEqualsAGrabOfThePlotWindow) {
    app::main_window = rw::create_main_window(
        "curvista", {}, {}, {}, 0.1f, 0.1f, 0.6f, 0.6f, rw::create_brush(0xFFFFFF),
        [](rw::Window) { return 0; }, [](rw::Window) { return 1; },
        [](int &, int &, int &, int &) { return 0; });
    // A red line, whatever the settings: no frame, text or background pixel is red.
    cp::pattern(1) = {255, 0, 0.0f, 1, 2};
    cp::color_changed = cp::style_changed = cp::pen_width_changed = cp::marker_changed = true;
    flush();
    curvista_render::dessin();
    flush();
    const int w = rw::window_width(app::main_window), h = rw::window_height(app::main_window);
    ASSERT_GT(w, 100);
    cp::screen_width = static_cast<float>(w);
    cp::screen_height = static_cast<float>(h);
    cp::main_window_width = cp::main_window_height = 0.6f;
    const std::string grab = scratch("window.bmp");
    ASSERT_TRUE(rw::save_window_bitmap(app::main_window, grab));
    save_as((folder / "plot1").string());
    const QImage exported = QImage(QString::fromStdString((folder / "plot1.BMP").string()))
                                .convertToFormat(QImage::Format_RGB32);
    const QImage window =
        QImage(QString::fromStdString(grab)).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(exported.size(), window.size());
    // The curve's pixels, smoothed edges included (red well above green and blue), inside the
    // frame, where both pictures have the plot's background: the window's own background
    // outside it is not the bitmap's.
    namespace r = curvista_render;
    const int x0 = static_cast<int>(cp::frame_x_left * static_cast<float>(w)) + 3;
    const int x1 = static_cast<int>(r::frame_x_right * static_cast<float>(w)) - 3;
    const int y0 = static_cast<int>(r::frame_y_top * static_cast<float>(h)) + 3;
    const int y1 = static_cast<int>(r::frame_y_bottom * static_cast<float>(h)) - 3;
    int on_curve = 0, different = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const QRgb p = exported.pixel(x, y);
            if (qRed(p) - std::max(qGreen(p), qBlue(p)) > 100) {
                ++on_curve;
                different += window.pixel(x, y) != p ? 1 : 0;
            }
        }
    // Earlier tests of a shuffled run may leave a narrower window on the data.
    EXPECT_GT(on_curve, 50) << "the curve is drawn";
    EXPECT_EQ(different, 0);
    rw::destroy_window(app::main_window);
}

} // namespace
