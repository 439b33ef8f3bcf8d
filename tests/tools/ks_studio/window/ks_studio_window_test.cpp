// The viewer's main window: kstr's PbSO4 file opened through the Open handler, the pictures
// of the view, the file commands and READ CONTINUOUS.
#include <QApplication>
#include <QFile>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"
#include "tests/support/gui_kit_test.h"
#include "tools/ks_studio/studio_render.h"
#include "tools/ks_studio/studio_scene.h"
#include "tools/ks_studio/window/studio_window.h"

namespace fs = std::filesystem;
namespace kit = lkrn_gui_kit;
namespace ksw = lkrn_ks_studio_window;
namespace ss = lkrn_studio_scene;
using ss::Studio;

namespace {

class Ks_Studio_Window : public lkrn_test_support::Kit_Test {
protected:
    void SetUp() override {
        Kit_Test::SetUp();
        ksw::Splash_Milliseconds = 0;
    }

    void answer_path(kit::Ask_Kind, const std::string &path) {
        kit::Kit_Answer a;
        a.path = path;
        answers.push_back(a);
    }
    void answer_colour(int colour) {
        kit::Kit_Answer a;
        a.colour = colour;
        answers.push_back(a);
    }
    void answer_cancel() {
        kit::Kit_Answer a;
        a.cancelled = true;
        a.button = 2;
        answers.push_back(a);
    }

    static QImage frame(ksw::Studio_Window &w) {
        flush();
        return w.picture();
    }
    // Every pixel equal to the corner's.
    static bool all_background(const QImage &img) {
        const QRgb bg = img.pixel(0, 0);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) != bg)
                    return false;
        return true;
    }
};

void refine_pbso4n(const fs::path &dir) {
    for (const auto &e :
         fs::directory_iterator(fs::path(lkrn_test_paths::examples_dir()) / "pbso4n"))
        fs::copy_file(e.path(), dir / e.path().filename());
    const auto r = lkrn_test::run_process(KSTR_PATH, {"pbso4n"}, dir);
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_TRUE(fs::exists(dir / "pbso4n1.kst"));
}

// One atom at the centre of a P 1 cell, in red.
const char *One_Atom = "CELL 5.0 5.0 5.0 90.0 90.0 90.0\n"
                       "SPACEG P 1\n"
                       "ATOM Fe1 Fe 0.5 0.5 0.5 COLOR 1 0 0 1 RADIUS 3.0\n";

} // namespace

TEST(Ks_Studio_Arguments, QuotesExtensionsAndCase) {
    struct Case {
        const char *given, *name;
    };
    const Case cases[] = {{"\"x.LKF\"", "x.LKF"},           {"x", "x.kst"},
                          {"x.kst.bak", "x.kst.bak"},       {"  dir/Y.Kst", "dir/Y.Kst"},
                          {"\"my scene\"", "my scene.kst"}, {"", ""}};
    for (const Case &c : cases)
        EXPECT_EQ(ksw::Scene_File_Argument(c.given), c.name) << c.given;
}

TEST_F(Ks_Studio_Window, KstrFileThroughTheOpenHandler) {
    lkrn_test::Scratch_Dir dir;
    refine_pbso4n(dir.path());
    ksw::Studio_Window w("");
    // Before a scene exists: the background only, and no invalid projection.
    EXPECT_EQ(w.status_text(), "");
    EXPECT_TRUE(all_background(frame(w)));

    answer_path(kit::Ask_Kind::Open_File, "pbso4n1.kst");
    w.command(ksw::Cmd_Open);
    ASSERT_FALSE(asked().empty());
    EXPECT_EQ(asked().back().title, "Open KsStudio files");
    EXPECT_EQ(asked().back().filter, "KsStudio Input File (*.kst or *.lkf))|*.kst;*.lkf|");
    EXPECT_EQ(w.status_text(), "pbso4n1.kst");
    EXPECT_EQ(w.symmetry_text(), "P n m a");
    ASSERT_EQ(Studio.Atoms.size(), 5u);

    const QImage shown = frame(w);
    EXPECT_EQ(shown.pixelColor(1, 1), QColor(230, 230, 230));
    EXPECT_FALSE(all_background(shown));

    w.command(ksw::Cmd_Hide_Atoms);
    w.command(ksw::Cmd_Hide_Bonds);
    w.command(ksw::Cmd_Hide_Cell);
    w.command(ksw::Cmd_Hide_Axes);
    EXPECT_TRUE(all_background(frame(w)));
    // The atoms come back through the master list alone; their own lists stay.
    std::vector<unsigned> lists;
    for (const auto &a : Studio.Atoms)
        lists.push_back(a.display_list);
    w.command(ksw::Cmd_Display_Atoms);
    EXPECT_FALSE(all_background(frame(w)));
    for (std::size_t i = 0; i < lists.size(); ++i)
        EXPECT_EQ(Studio.Atoms[i].display_list, lists[i]);

    // Turning the view by dragging changes the picture.
    const QImage before = frame(w);
    lkrn_studio_render::Mouse_Press(100, 100, w.view()->width(), w.view()->height());
    lkrn_studio_render::Mouse_Move(160, 120, w.view()->width(), w.view()->height());
    lkrn_studio_render::Mouse_Release();
    w.view()->update();
    EXPECT_NE(frame(w), before);
    EXPECT_NE(Studio.View_Quaternion, (ss::Quaternion{1, 0, 0, 0}));
}

TEST_F(Ks_Studio_Window, OneRedAtomAndTheBackgroundColour) {
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file("one.kst", One_Atom);
    ksw::Studio_Window w("one.kst");
    const QImage img = frame(w);
    // The white highlight of the lamp sits on the centre; halfway to the rim the sphere's
    // own red shows (radius 0.3 x 3 A in a view 2 x 6.5 A wide).
    const QColor centre = img.pixelColor(img.width() / 2, img.height() / 2);
    EXPECT_GT(centre.red(), centre.green());
    EXPECT_GT(centre.red(), centre.blue());
    const int side = std::max(img.width(), img.height());
    const QColor half =
        img.pixelColor(img.width() / 2 + static_cast<int>(0.45 * side / 13), img.height() / 2);
    EXPECT_GT(half.red(), 100);
    EXPECT_GT(half.red(), 2 * half.green());
    EXPECT_GT(half.red(), 2 * half.blue());

    answer_colour(kit::rgb(255, 0, 0));
    w.command(ksw::Cmd_Background);
    EXPECT_FLOAT_EQ(Studio.Background_Colour[0], 0.99609375f);
    EXPECT_EQ(frame(w).pixelColor(1, 1), QColor(254, 0, 0));
}

TEST_F(Ks_Studio_Window, CloseReloadSaveAndExport) {
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file("one.kst", One_Atom);
    ksw::Studio_Window w("one.kst");
    ASSERT_EQ(Studio.Atoms.size(), 1u);
    answer(2); // No: nothing saved
    w.command(ksw::Cmd_Close);
    EXPECT_EQ(asked().back().text, "Do you want to save the changes ?");
    EXPECT_TRUE(Studio.Atoms.empty());
    EXPECT_EQ(w.scene_file(), "one.kst");
    w.command(ksw::Cmd_Reload);
    EXPECT_EQ(Studio.Atoms.size(), 1u);

    answer_path(kit::Ask_Kind::Save_File, "pic.bmp");
    w.command(ksw::Cmd_Export_Graphics);
    EXPECT_EQ(asked().back().title, "Save as Bitmap");
    QImage bmp("pic.bmp");
    ASSERT_FALSE(bmp.isNull());
    EXPECT_EQ(bmp.size(), QSize(600, 480));
    EXPECT_FALSE(all_background(bmp));
    EXPECT_EQ(w.scene_file(), "one.kst");

    // Save with a blank name asks for one; cancelled, nothing is written.
    ksw::Studio_Window blank("");
    answer_cancel();
    blank.command(ksw::Cmd_Save);
    EXPECT_EQ(asked().back().kind, kit::Ask_Kind::Save_File);
    EXPECT_EQ(asked().back().title, "Save KsStudio files");
    answer_path(kit::Ask_Kind::Save_File, "named.kst");
    blank.command(ksw::Cmd_Save);
    EXPECT_TRUE(fs::exists("named.kst"));
    EXPECT_EQ(blank.scene_file(), "named.kst");
}

TEST_F(Ks_Studio_Window, MagneticListInTempDat) {
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file("one.kst", One_Atom);
    ksw::Studio_Window w("one.kst");
    w.command(ksw::Cmd_List_Moments);
    EXPECT_TRUE(fs::exists("temp.dat"));
    ASSERT_FALSE(w.text_windows().empty());
    EXPECT_EQ(w.text_windows().back()->windowTitle().toStdString(), "Ks-Studio Magnetic list");
}

TEST_F(Ks_Studio_Window, ReadContinuousFollowsTheFileAndKeepsTheBox) {
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file("run.kst", One_Atom);
    ksw::Studio_Window w("run.kst");
    w.read_continuous_box()->setChecked(true);
    w.box_field(1)->setValue(2.15); // x max typed in the box dialog
    w.idle_pass();
    EXPECT_EQ(w.status_text(), "READ CONTINUOUS");
    // A later modification time and one more atom, as the engine rewrites the file.
    lkrn_test::write_file("run.kst", std::string(One_Atom) + "ATOM O1 O 0.1 0.1 0.1\n");
    fs::last_write_time("run.kst", fs::last_write_time("run.kst") + std::chrono::seconds(2));
    w.idle_pass();
    EXPECT_EQ(Studio.Atoms.size(), 2u);
    ASSERT_TRUE(Studio.Scene_Box);
    EXPECT_FLOAT_EQ(Studio.Scene_Box->xmax, 2.15f);
    // Unchanged since: no re-read.
    Studio.Atoms.back().nodisplay = true;
    w.idle_pass();
    EXPECT_TRUE(Studio.Atoms.back().nodisplay);
    w.read_continuous_box()->setChecked(false);
    w.idle_pass();
    EXPECT_EQ(w.status_text(), "run.kst");
}
