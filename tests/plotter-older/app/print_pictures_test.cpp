// curvista on kstr's profile file of the shipped pbso4n example: every hard copy of the File
// menu (the printer, answered with a PDF file; PostScript, landscape and on a half page;
// HP-GL; BMP) rendered back (Ghostscript, hp2xx) and held against the window's picture.
#include <QApplication>
#include <QImage>
#include <QTransform>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <sstream>
#include <string>

#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/dispatcher.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "plotter-older/render/curvista_render.h"
#include "tests/functional/process.h"
#include "tests/plotter-older/render/render_test.h"
#include "tests/support/gui_kit_test.h"
#include "tests/support/plot_pictures.h"
#include "tests/support/printed_pages.h"
#include "tests/support/test_paths.h"

namespace {

namespace cp = curvista_params;
namespace rw = lkrn_realwin;
namespace app = curvista_app;
namespace kit = lkrn_gui_kit;
namespace fs = std::filesystem;
namespace ts = lkrn_test_support;

// kstr's profile file of examples/pbso4n, made once.
fs::path pbso4n_prf() {
    static const fs::path prf = [] {
        const fs::path dir =
            fs::path(testing::TempDir()) / ("lkrn_curvista_print." + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const auto &e :
             fs::directory_iterator(fs::path(lkrn_test_paths::examples_dir()) / "pbso4n"))
            fs::copy_file(e.path(), dir / e.path().filename());
        const auto r = lkrn_test::run_process(KSTR_PATH, {"pbso4n"}, dir);
        EXPECT_EQ(r.status, 0) << r.out;
        return dir / "pbso4n.prf";
    }();
    return prf;
}

bool run_quietly(const std::string &command) {
    return std::system((command + " > /dev/null 2>&1").c_str()) == 0;
}

// A hard copy rendered at a resolution; the picture read back.
using Render = std::function<QImage(const fs::path &file, double dpi)>;

// The PostScript page is a letter page (its bounding box); a PDF page carries its size.
QImage by_ghostscript(const fs::path &file, double dpi) {
    const std::string png = file.string() + ".png";
    if (!run_quietly("gs -q -dSAFER -dBATCH -dNOPAUSE -dFirstPage=1 -dLastPage=1 "
                     "-sPAPERSIZE=letter -sDEVICE=png16m -r" +
                     std::to_string(dpi) + " -sOutputFile='" + png + "' '" + file.string() + "'"))
        return {};
    return QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
}

// hp2xx reads HP-GL/1's paper choice "PS4" (A4) as HP-GL/2's plot size of 4 units and
// shrinks the drawing into a strip: the copy it renders goes without it.
QImage by_hp2xx(const fs::path &file, double dpi) {
    const fs::path copy = fs::path(file).replace_extension(".rendered.HGL");
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string t = text.str();
        if (const std::size_t at = t.find(" PS4;"); at != std::string::npos)
            t.erase(at + 1, 4);
        std::ofstream(copy, std::ios::binary) << t;
    }
    const fs::path png = fs::path(copy).replace_extension(".png");
    fs::remove(png);
    if (!run_quietly("cd '" + file.parent_path().string() + "' && hp2xx -m png -d " +
                     std::to_string(static_cast<int>(std::lround(dpi))) + " '" +
                     copy.filename().string() + "'"))
        return {};
    return QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32);
}

QImage as_is(const fs::path &file, double) {
    return QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
}

class Print_Pictures : public ts::Kit_Test {
protected:
    curvista_render_test::Curvista_Folder folder;

    void SetUp() override {
        Kit_Test::SetUp();
        if (!run_quietly("command -v gs") || !run_quietly("command -v hp2xx"))
            GTEST_SKIP() << "Ghostscript or hp2xx is not installed (scripts/test installs them)";
        folder.enter(scratch("curvista_print"), "pbso4n.prf", pbso4n_prf());
        curvista_render_test::reset_plot_flags();
    }
    void TearDown() override {
        folder.leave();
        Kit_Test::TearDown();
    }
    static void send(int id) {
        int a = 0, b = 0, c = 0;
        app::rw_control(id, a, b, c);
    }
};

struct Path_Case {
    const char *name;
    int command;
    int orientation; // PostScript: 1 landscape, 0 the upper half of a portrait page
    const char *file;
    Render render;
    bool turned = false; // drawn across a portrait page: turned upright to compare
};

// The frame's sides are as thin, relative to its width, as on the screen (within two pixels
// of anti-aliasing at the resolution that gives the frame the screen's width), and the inside
// of the frame holds ink in the same cells: at most 10 % of 40 x 25 differ (texts are laid in
// other faces and lines are smoothed otherwise).
TEST_F(Print_Pictures, EveryHardCopyShowsTheScreensPicture) {
    const Path_Case cases[] = {
        {"printer (PDF)", 130, 1, "printed.pdf", by_ghostscript},
        {"PostScript, landscape", 132, 1, "landscape.EPS", by_ghostscript, true},
        {"PostScript, half page", 132, 0, "half.EPS", by_ghostscript},
        {"HP-GL", 133, 1, "plotter.HGL", by_hp2xx},
        {"BMP", 134, 1, "picture.BMP", as_is},
    };
    const fs::path root = folder.root;
    QImage screen;
    later(
        [&] {
            flush();
            // No viewer opens what is written.
            curvista_render::hooks().launch_appli = [](std::string_view) {};
            curvista_dialogs::launch_appli = [](std::string_view) {};
            // The orientation dialog answered with the case's page; the others as the kit has
            // them.
            int orientation = 1;
            auto &dialog = curvista_seam::seam().dialog_box;
            const auto kit_dialog = dialog;
            dialog = [&orientation, kit_dialog](std::span<curvista_seam::Dialog_Item> items,
                                                std::string_view title) {
                if (title.find("Orientation") == std::string_view::npos)
                    return kit_dialog(items, title);
                *items[0].value = orientation == 1 ? 1 : 2;
                return curvista_seam::Dialog_Ok;
            };
            ASSERT_TRUE(rw::save_window_bitmap(app::main_window, (root / "screen.bmp").string()));
            screen = QImage(QString::fromStdString((root / "screen.bmp").string()))
                         .convertToFormat(QImage::Format_RGB32);
            for (const Path_Case &c : cases) {
                const fs::path out = root / c.file;
                if (c.command == 130) {
                    answers.push_back(ts::print_to(out.string()));
                } else {
                    orientation = c.orientation;
                    // The file's name without its extension, which the export adds; then
                    // the box that says it is written.
                    kit::Kit_Answer name;
                    name.path = (root / fs::path(c.file).stem()).string();
                    if (c.command == 134)
                        name.path = out.string();
                    answers.push_back(name);
                    answers.push_back(kit::Kit_Answer{});
                }
                send(c.command);
            }
            dialog = kit_dialog;
            rw::destroy_window(app::main_window);
        },
        300);
    char program[] = "curvista", file[] = "pbso4n.prf";
    char *argv[] = {program, file, nullptr};
    ASSERT_EQ(app::curvista_main(2, argv), 0);
    ASSERT_EQ(cp::NPAT, 4) << "the profile's curves";

    if (const char *keep = std::getenv("LKRN_KEEP_PICTURES"))
        screen.save(QString::fromStdString(std::string(keep) + "/screen.png"));
    const ts::Plot_Frame on_screen = ts::plot_frame(screen);
    ASSERT_TRUE(on_screen.found);
    ASSERT_LE(on_screen.thickness, 4);
    for (const Path_Case &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = root / c.file;
        ASSERT_TRUE(fs::exists(out));
        // Rendered once to find the frame, then at the resolution that gives it the screen's
        // width.
        const auto upright = [&c](QImage i) {
            return c.turned ? i.transformed(QTransform().rotate(90)) : i;
        };
        QImage picture = upright(c.render(out, 72));
        ts::Plot_Frame frame = ts::plot_frame(picture);
        if (const char *keep = std::getenv("LKRN_KEEP_PICTURES"))
            fs::copy_file(out, fs::path(keep) / c.file, fs::copy_options::overwrite_existing);
        ASSERT_TRUE(frame.found);
        if (c.command != 134) {
            picture = upright(c.render(out, 72.0 * on_screen.width() / frame.width()));
            frame = ts::plot_frame(picture);
            ASSERT_TRUE(frame.found);
        }
        EXPECT_NEAR(frame.width(), on_screen.width(), 0.03 * on_screen.width());
        EXPECT_LE(frame.thickness, on_screen.thickness + 2)
            << "the frame's sides are " << frame.thickness << " pixels thick, on the screen "
            << on_screen.thickness;
        EXPECT_LE(ts::cell_disagreement(screen, on_screen, picture, frame), 0.10);
        if (const char *keep = std::getenv("LKRN_KEEP_PICTURES"))
            picture.save(QString::fromStdString(std::string(keep) + "/" + c.file + ".png"));
    }
}

} // namespace
