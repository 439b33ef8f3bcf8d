// The viewer's main window: kstr's PbSO4 file opened through the Open handler, the pictures
// of the view, the file commands and READ CONTINUOUS.
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "library/runtime/files.h"
#include "library/runtime/units.h"
#include "library/structure_files/structure_files.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"
#include "tests/support/gui_kit_test.h"
#include "tests/support/test_paths.h"
#include "tests/support/text_table.h"
#include "tests/tools/ks_studio/window/view_mouse.h"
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

// Passes every call on to the window's drawing and notes the lists compiled.
class Noting_Drawing final : public lkrn_studio_draw::Drawing {
public:
    explicit Noting_Drawing(lkrn_studio_draw::Drawing &inner) : in_(inner) {}
    std::vector<unsigned> compiled;
    using Colour = lkrn_studio_draw::Colour;
    using Vec3 = lkrn_studio_draw::Vec3;
    unsigned gen_lists(int n) override { return in_.gen_lists(n); }
    void delete_lists(unsigned f, int n) override { in_.delete_lists(f, n); }
    void new_list(unsigned name) override {
        compiled.push_back(name);
        in_.new_list(name);
    }
    void end_list() override { in_.end_list(); }
    void call_list(unsigned name) override { in_.call_list(name); }
    void push() override { in_.push(); }
    void pop() override { in_.pop(); }
    void translate(float x, float y, float z) override { in_.translate(x, y, z); }
    void rotate(float a, float x, float y, float z) override { in_.rotate(a, x, y, z); }
    void scale(float x, float y, float z) override { in_.scale(x, y, z); }
    void material(const Colour &c) override { in_.material(c); }
    void colour(const Colour &c) override { in_.colour(c); }
    void line_width(float w) override { in_.line_width(w); }
    void lines(std::span<const Vec3> e) override { in_.lines(e); }
    void lighting(bool on) override { in_.lighting(on); }
    void letter(char c) override { in_.letter(c); }
    void sphere(double r, int s, int t) override { in_.sphere(r, s, t); }
    void cylinder(double b, double t, double h, int s, int k, bool i) override {
        in_.cylinder(b, t, h, s, k, i);
    }
    void disk(double i, double o, int s, int l, bool in) override { in_.disk(i, o, s, l, in); }
    void begin(lkrn_studio_draw::Shape s) override { in_.begin(s); }
    void normal(const Vec3 &v) override { in_.normal(v); }
    void vertex(const Vec3 &v) override { in_.vertex(v); }
    void end() override { in_.end(); }
    void push_attrib(unsigned m) override { in_.push_attrib(m); }
    void pop_attrib() override { in_.pop_attrib(); }

private:
    lkrn_studio_draw::Drawing &in_;
};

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
                          {"\"my scene\"", "my scene.kst"}, {"", ""},
                          {"my.lkfs/x", "my.lkfs/x.kst"},   {"run.kst.d/x.lkf", "run.kst.d/x.lkf"}};
    for (const Case &c : cases)
        EXPECT_EQ(ksw::Scene_File_Argument(c.given), c.name) << c.given;
}

// A scene named on the command line without its extension, through folders whose names hold
// ".kst" or ".lkf", relative or absolute: the window opens on that scene's .kst file.
TEST_F(Ks_Studio_Window, ASceneInAFolderNamedWithKstOrLkfOpensFromTheCommandLine) {
    lkrn_test::Scratch_Dir dir;
    for (const std::string folder : {"my.lkfs", "run.kst.d"}) {
        std::filesystem::create_directory(folder);
        lkrn_test::write_file(folder + "/one.kst", One_Atom);
        for (const std::string &argument :
             {folder + "/one", (dir.path() / folder / "one").string()}) {
            SCOPED_TRACE(argument);
            ksw::Studio_Window w(ksw::Scene_File_Argument(argument));
            EXPECT_EQ(w.symmetry_text(), "P 1");
            EXPECT_EQ(Studio.Atoms.size(), 1u);
            EXPECT_TRUE(answers.empty());
            for (const auto &r : asked())
                EXPECT_NE(r.kind, kit::Ask_Kind::Message_Box) << r.text;
        }
    }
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
    lkrn_studio_draw::Drawing &window_drawing = lkrn_studio_draw::Draw();
    Noting_Drawing noting(window_drawing);
    lkrn_studio_draw::Install_Drawing(&noting);
    w.command(ksw::Cmd_Display_Atoms);
    EXPECT_FALSE(all_background(frame(w)));
    lkrn_studio_draw::Install_Drawing(&window_drawing);
    ASSERT_TRUE(lkrn_studio_render::Atom_Master_List);
    EXPECT_EQ(noting.compiled, (std::vector<unsigned>{*lkrn_studio_render::Atom_Master_List}));

    // Turning the view by dragging changes the picture.
    const QImage before = frame(w);
    lkrn_studio_render::Mouse_Press(100, 100, w.view()->width(), w.view()->height());
    lkrn_studio_render::Mouse_Move(160, 120, w.view()->width(), w.view()->height());
    lkrn_studio_render::Mouse_Release();
    w.view()->update();
    EXPECT_NE(frame(w), before);
    EXPECT_NE(Studio.View_Quaternion, (ss::Quaternion{1, 0, 0, 0}));
}

// Files the Open and Reload commands cannot read: the box names the file and the reason, and
// the scene, its picture and the file it came from stay.
TEST_F(Ks_Studio_Window, AFileThatCannotBeReadKeepsTheScene) {
    lkrn_test::Scratch_Dir dir;
    const fs::path one = dir.path() / "one.kst";
    lkrn_test::write_file(one, One_Atom);
    lkrn_test::write_file(dir.path() / "empty.kst", "");
    lkrn_test::write_file(dir.path() / "blank.lkf", "\n! nothing here\n");
    ksw::Studio_Window w(one.string());
    ASSERT_EQ(Studio.Atoms.size(), 1u);
    const QImage before = frame(w);
    const std::pair<std::string, std::string> cases[] = {{"none.kst", "does not exist"},
                                                         {"empty.kst", "holds nothing"},
                                                         {"blank.lkf", "holds nothing"},
                                                         {"", "cannot be opened"}};
    for (const auto &[name, why] : cases) {
        SCOPED_TRACE(name);
        const std::string file = (dir.path() / name).string();
        answer_path(kit::Ask_Kind::Open_File, file);
        answer(1);
        w.command(ksw::Cmd_Open);
        ASSERT_EQ(asked().back().kind, kit::Ask_Kind::Message_Box);
        EXPECT_EQ(asked().back().text, " Error reading the file " + file + ": it " + why);
        EXPECT_EQ(asked().back().title, "Open");
        EXPECT_EQ(w.scene_file(), one.string());
        EXPECT_EQ(w.status_text(), one.string());
        ASSERT_EQ(Studio.Atoms.size(), 1u);
        EXPECT_EQ(Studio.Scene_Cell->cell[0], 5.0f);
        EXPECT_EQ(frame(w), before);
    }
    // The scene's own file emptied: Reload says so and keeps the scene.
    lkrn_test::write_file(one, "");
    answer(1);
    w.command(ksw::Cmd_Reload);
    EXPECT_EQ(asked().back().text,
              " Error reading the file " + one.string() + ": it holds nothing");
    ASSERT_EQ(Studio.Atoms.size(), 1u);
    EXPECT_EQ(frame(w), before);

    // A name on the command line that does not read names no scene.
    answer(1);
    ksw::Studio_Window none((dir.path() / "none.kst").string());
    EXPECT_EQ(asked().back().title, "Open");
    EXPECT_EQ(none.scene_file(), "");
    EXPECT_EQ(none.status_text(), "");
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

TEST_F(Ks_Studio_Window, DialogsActOnTheScene) {
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file("one.kst", One_Atom);
    ksw::Studio_Window w("one.kst");
    w.command(ksw::Cmd_Kvectors);
    QDialog *k = w.dialog(110);
    ASSERT_TRUE(k && k->isVisible());
    auto *list = k->findChild<QListWidget *>("1113");
    ASSERT_EQ(list->count(), 1);
    k->findChild<QDoubleSpinBox *>("1117")->setValue(0.5);
    w.push_button(110, 1120);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text().trimmed().toStdString(), "1-   0.500  0.000  0.000");
    EXPECT_TRUE(list->item(0)->text().startsWith(" 1-"));
    EXPECT_EQ(list->currentRow(), 1); // "-New k vector-" again
    w.push_button(110, 1112);         // Delete on the new item: nothing
    EXPECT_EQ(list->count(), 2);

    // Transparency on the atom's trackbars: 100 is opaque, 0 clear.
    w.command(ksw::Cmd_Atoms);
    QDialog *a = w.dialog(107);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->findChild<QListWidget *>("1069")->currentRow(), 0);
    a->findChild<QRadioButton *>("1108")->setChecked(true);
    auto *alpha = a->findChild<QSlider *>("1105");
    ASSERT_TRUE(alpha->isEnabled());
    alpha->setValue(0);
    EXPECT_FLOAT_EQ(Studio.Atoms.at(0).colour[3], 0.0f);
    alpha->setValue(100);
    EXPECT_FLOAT_EQ(Studio.Atoms.at(0).colour[3], 1.0f);

    // The symmetry dialog's OK builds the group typed in 1008.
    w.command(ksw::Cmd_Symmetry);
    w.dialog(102)->findChild<QLineEdit *>("1008")->setText("P -1");
    w.push_button(102, 1);
    EXPECT_EQ(w.symmetry_text(), "P -1");
    EXPECT_EQ(w.dialog(102)->findChild<QTableWidget *>("1012")->rowCount(), 2);
    EXPECT_EQ(w.dialog(102)->findChild<QLineEdit *>("1059")->text().trimmed().toStdString(),
              "Triclinic");
}

TEST_F(Ks_Studio_Window, CellMomentAndHelp) {
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file("one.kst", One_Atom);
    ksw::Studio_Window w("one.kst");
    QDialog *cell = w.dialog(105);
    EXPECT_DOUBLE_EQ(cell->findChild<QDoubleSpinBox *>("1029")->value(), 5.0);
    cell->findChild<QDoubleSpinBox *>("1029")->setValue(6.0);
    w.push_button(105, 1);
    EXPECT_FLOAT_EQ(Studio.Scene_Cell->cell[0], 6.0f);

    auto *length = w.dialog(120)->findChild<QSlider *>("1202");
    EXPECT_EQ(length->value(), 30);
    length->setValue(40);
    EXPECT_DOUBLE_EQ(lkrn_studio_render::Primitives.shaft_length, 0.6);

    // Help: nothing without the page, the page in the browser when it is there.
    fs::create_directories("kss/Html");
    qputenv("KESTRAND", (dir.path() / "kss").c_str());
    const std::size_t before = asked().size();
    w.command(ksw::Cmd_Manual);
    EXPECT_EQ(asked().size(), before);
    lkrn_test::write_file("kss/Html/ksstudio.html", "<html></html>\n");
    answers.push_back(kit::Kit_Answer{});
    w.command(ksw::Cmd_Manual);
    ASSERT_EQ(asked().size(), before + 1);
    EXPECT_EQ(asked().back().kind, kit::Ask_Kind::Help);
    EXPECT_EQ(asked().back().text, (dir.path() / "kss" / "Html" / "ksstudio.html").string());
    qunsetenv("KESTRAND");
}

// Coordinates typed with a point are the atom's and the saved file's, whatever the user's
// locale (under a decimal comma Qt's spin fields read "0.25" as 25).
TEST_F(Ks_Studio_Window, TypedCoordinatesAreTheAtomsAndTheFilesNumbers) {
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file("one.kst", One_Atom);
    ksw::Studio_Window w("one.kst");
    w.command(ksw::Cmd_Atoms);
    QDialog *a = w.dialog(107);
    ASSERT_TRUE(a);
    auto *atoms = a->findChild<QListWidget *>("1069");
    atoms->setCurrentRow(1); // "-New atom-"
    a->findChild<QLineEdit *>("1080")->setText("O1");
    a->findChild<QLineEdit *>("1081")->setText("O");
    const struct {
        const char *field, *typed, *shown;
        float value;
    } typed[] = {{"1082", "0.25", "0.25000", 0.25f},
                 {"1083", "0.125", "0.12500", 0.125f},
                 {"1084", "0.9375", "0.93750", 0.9375f}};
    for (const auto &t : typed) {
        auto *s = a->findChild<QDoubleSpinBox *>(t.field);
        ASSERT_TRUE(s) << t.field;
        s->findChild<QLineEdit *>()->selectAll();
        QTest::keyClicks(s, t.typed);
        s->interpretText();
        EXPECT_EQ(s->text().toStdString(), t.shown) << t.typed;
    }
    w.push_button(107, 1070);
    ASSERT_EQ(Studio.Atoms.size(), 2u);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(Studio.Atoms[1].position[i], typed[i].value) << typed[i].typed;
    w.command(ksw::Cmd_Save);
    const std::string saved = lkrn_test::read_file("one.kst");
    const auto at = saved.find("ATOM O1");
    ASSERT_NE(at, std::string::npos) << saved;
    std::istringstream line(saved.substr(at, saved.find('\n', at) - at));
    std::string word, label, symbol;
    line >> word >> label >> symbol;
    for (const auto &t : typed) {
        line >> word;
        EXPECT_EQ(std::stof(word), t.value) << word;
    }
}

TEST_F(Ks_Studio_Window, AtomAndBondDialogsInsert) {
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file("one.kst", One_Atom);
    ksw::Studio_Window w("one.kst");
    w.command(ksw::Cmd_Atoms);
    QDialog *a = w.dialog(107);
    auto *atoms = a->findChild<QListWidget *>("1069");
    ASSERT_EQ(atoms->count(), 2);
    EXPECT_EQ(a->findChild<QLineEdit *>("1080")->text().toStdString(), "Fe1");
    EXPECT_EQ(a->findChild<QLineEdit *>("1085")->text().toStdString(), "1");
    atoms->setCurrentRow(1); // "-New atom-"
    a->findChild<QLineEdit *>("1080")->setText("O1");
    a->findChild<QLineEdit *>("1081")->setText("O");
    a->findChild<QDoubleSpinBox *>("1082")->setValue(0.9);
    w.push_button(107, 1070);
    ASSERT_EQ(Studio.Atoms.size(), 2u);
    EXPECT_EQ(Studio.Atoms[1].label, "O1        ");
    EXPECT_EQ(atoms->count(), 3);
    EXPECT_EQ(atoms->currentRow(), 1);

    w.command(ksw::Cmd_Bonds);
    QDialog *b = w.dialog(112);
    auto *bonds = b->findChild<QListWidget *>("1139");
    ASSERT_EQ(bonds->count(), 1);
    b->findChild<QLineEdit *>("1168")->setText("Fe");
    b->findChild<QLineEdit *>("1169")->setText("O");
    b->findChild<QDoubleSpinBox *>("1150")->setValue(2.5);
    w.push_button(112, 1142);
    ASSERT_EQ(Studio.Bond_Sets.size(), 1u);
    EXPECT_TRUE(Studio.Bond_Sets[0].is_conn);
    EXPECT_EQ(bonds->count(), 2);
    w.push_button(112, 1140);
    EXPECT_TRUE(Studio.Bond_Sets.empty());
    atoms->setCurrentRow(0);
    w.push_button(107, 1071);
    ASSERT_EQ(Studio.Atoms.size(), 1u);
    EXPECT_EQ(Studio.Atoms[0].label, "O1        ");
}

TEST_F(Ks_Studio_Window, EditorWindowBlocksSavingUntilClosed) {
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file("one.kst", One_Atom);
    ksw::Studio_Window w("one.kst");
    w.command(ksw::Cmd_Edit);
    ASSERT_TRUE(w.editor_open());
    QPlainTextEdit *editor = w.text_windows().back();
    EXPECT_EQ(editor->windowTitle().toStdString(), "Edition of file: one.kst");
    EXPECT_TRUE(editor->toPlainText().startsWith("CELL 5.0"));
    answer(1); // the refusal's box
    w.command(ksw::Cmd_Save);
    EXPECT_EQ(asked().back().kind, kit::Ask_Kind::Message_Box);
    EXPECT_EQ(lkrn_test::read_file("one.kst"), One_Atom);
    editor->close();
    EXPECT_FALSE(w.editor_open());
    w.command(ksw::Cmd_Save);
    EXPECT_NE(lkrn_test::read_file("one.kst"), One_Atom);
}

TEST_F(Ks_Studio_Window, MouseTurnsZoomsAndPansTheView) {
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file("one.kst", One_Atom);
    ksw::Studio_Window w("one.kst");
    flush();
    QWidget *view = w.view();
    auto send = [view](QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
        lkrn_test_support::send_mouse(view, type, p, buttons);
    };
    auto drag = [&](QPoint from, QPoint to) {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        EXPECT_FALSE(lkrn_studio_render::Primitives.quality); // coarse while dragging
        send(QEvent::MouseMove, to, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
        EXPECT_TRUE(lkrn_studio_render::Primitives.quality);
    };
    drag({100, 100}, {140, 110});
    EXPECT_NE(Studio.View_Quaternion, (ss::Quaternion{1, 0, 0, 0}));

    w.findChild<QRadioButton *>("1003")->setChecked(true); // zoom
    drag({100, 100}, {100, 130});
    EXPECT_FLOAT_EQ(lkrn_studio_render::View.Zoom_Factor, 1.05f);

    w.findChild<QRadioButton *>("1004")->setChecked(true); // pan
    drag({100, 100}, {110, 95});
    EXPECT_EQ(lkrn_studio_render::View.Pan_Offset, (std::array<int, 2>{10, 5}));
    w.findChild<QPushButton *>("1005")->click();
    EXPECT_EQ(lkrn_studio_render::View.Pan_Offset, (std::array<int, 2>{0, 0}));
}

// A file that names two groups, with an atom whose label holds GENR: the window shows the
// atoms under the group that won, and its Save reads back with those atoms, sites and group.
TEST_F(Ks_Studio_Window, SavedSceneOfTwoGroupsReadsBackAsShown) {
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file("two.kst", "GENR -x,-y,-z\nSPACEG P 1 21/c 1\nCELL 5 6 7 90 100 90\n"
                                     "ATOM O1 O 0.3 0.2 0.1\nATOM Genr2 Fe 0.1 0.2 0.3\n");
    ksw::Studio_Window w("two.kst");
    flush();
    const auto shown = [] {
        std::vector<std::size_t> sites;
        for (const ss::Scene_Atom &a : Studio.Atoms)
            sites.push_back(a.positions.size());
        std::vector<std::string> ops = Studio.Scene_Space_Group->SymopSymb;
        std::sort(ops.begin(), ops.end());
        return std::pair(sites, ops);
    };
    const auto before = shown();
    EXPECT_EQ(before.first, (std::vector<std::size_t>{4, 4}));
    w.command(ksw::Cmd_Save);
    w.command(ksw::Cmd_Reload);
    flush();
    EXPECT_EQ(shown(), before);
}

// Names holding COLOR and VIEW: Save and Reload show the same picture (the colour and the view
// were read from the names before, the view from the name in place of the file's last).
TEST_F(Ks_Studio_Window, SavedNamesHoldingKeywordsReadBackAsShown) {
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file("named.kst", "CELL 5 5 5 90 90 90\n"
                                       "COLOR 0.1 0.2 0.9 1 RADIUS 1.4 ATOM color1 Fe 0.3 0.3 0.3\n"
                                       "ATOM view0,1,1 O 0.7 0.6 0.5\nROTAX 40 1 1 0\n");
    ksw::Studio_Window w("named.kst");
    flush();
    const QImage before = frame(w);
    EXPECT_EQ(Studio.Atoms.at(0).colour, (ss::Colour{0.1f, 0.2f, 0.9f, 1}));
    w.command(ksw::Cmd_Save);
    EXPECT_FALSE(Studio.Save_Error) << Studio.Save_Message;
    w.command(ksw::Cmd_Reload);
    flush();
    EXPECT_EQ(Studio.Atoms.at(0).colour, (ss::Colour{0.1f, 0.2f, 0.9f, 1}));
    EXPECT_EQ(frame(w), before);
}

// Rule: an atom on a cell edge or face is drawn once at each site of its orbit: the first
// position keeps its zeros, its images are raised to 0.0001, and the two are one site. The
// multiplicities are those of International Tables (cctbx gives the same).
TEST_F(Ks_Studio_Window, AnAtomOnACellEdgeIsShownOnceASite) {
    struct Case {
        const char *group, *cell, *xyz;
        std::size_t sites;
    };
    const Case cases[] = {{"F m -3 m", "5.64 5.64 5.64 90 90 90", "0.5 0 0", 4},
                          {"F m -3 m", "5.64 5.64 5.64 90 90 90", "0 0 0", 4},
                          {"P m -3 m", "4 4 4 90 90 90", "0.5 0 0", 3},
                          {"P m -3 m", "4 4 4 90 90 90", "0.3 0 0", 6},
                          {"P 4/m m m", "4 4 6 90 90 90", "0.5 0 0", 2},
                          {"P m m m", "4 5 6 90 90 90", "0.3 0 0", 2},
                          {"I 4/m m m", "4 4 9 90 90 90", "0 0.5 0", 4},
                          {"P 63/m m c", "3 3 5 90 90 120", "0.5 0 0", 6},
                          {"R -3 m", "3 3 12 90 90 120", "0.5 0 0", 9},
                          {"P n m a", "8.48 5.398 6.958 90 90 90", "0.1882 0.25 0.167", 4},
                          // Thirds written with three or four decimals, and a coordinate
                          // a rounding below a mirror: their International Tables sites.
                          {"P 63/m m c", "3.2 3.2 5.2 90 90 120", "0.333 0.667 0.25", 2},
                          {"P 63/m m c", "3.2 3.2 5.2 90 90 120", "0.6667 0.3333 0.75", 2},
                          {"P -3 m 1", "3.2 3.2 5.2 90 90 120", "0.333 0.667 0.19", 2},
                          {"P 6/m m m", "3.2 3.2 5.2 90 90 120", "0.333 0.667 0", 2},
                          {"R -3 m", "3 3 12 90 90 120", "0.333 0.667 0.167", 3},
                          {"P m m m", "4 5 6 90 90 90", "0.3 0.2 -0.00004", 4}};
    lkrn_test::Scratch_Dir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.group) + " at " + c.xyz);
        lkrn_test::write_file("edge.kst", std::string("CELL ") + c.cell + "\nSPACEG " + c.group +
                                              "\nATOM Fe1 Fe " + c.xyz + "\n");
        ksw::Studio_Window w("edge.kst");
        flush();
        ASSERT_EQ(Studio.Atoms.size(), 1u);
        EXPECT_EQ(Studio.Atoms[0].positions.size(), c.sites);
        EXPECT_EQ(Studio.Atoms[0].count, static_cast<int>(c.sites));
    }
}

namespace {

// The CIF as the suite's structure-file writer puts it into a .lkf (gquevalt's import,
// Powdraw's save): its symbol, or SYMM lines for a group that no symbol names.
void write_lkf_of(const fs::path &cif, const fs::path &lkf) {
    namespace sf = lkrn_structure_files;
    sf::Cell_Type cell;
    sf::Space_Group_Type spg;
    sf::Atom_List_Type atoms;
    sf::init_err_form();
    sf::Read_Structure_File(cif.string(), cell, spg, atoms, "CIF");
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    const int unit = lkrn_runtime::free_unit(10, 99);
    ASSERT_EQ(lkrn_runtime::open_unit_replacing(unit, lkf.string()), 0);
    lkrn_runtime::write_record(unit, "Title   " + cif.filename().string());
    sf::Write_LKF(unit, cell, spg, atoms);
    ASSERT_EQ(lkrn_runtime::close_unit(unit), 0);
}

} // namespace

// Rule: a .lkf opened in the viewer shows its structure in the group the file gives, also
// when the file gives it as SYMM lines (operators in an origin no symbol names, as the
// suite's writer puts them): every atom at the multiplicity cctbx counts for its site
// (scripts/fixtures/make_cif_operator_fixtures.py), and Save and Reload keep them.
TEST_F(Ks_Studio_Window, AStructureFileGivenByItsOperatorsShowsEverySite) {
    std::map<std::string, std::vector<std::size_t>> sites;
    for (const auto &row :
         test_support::read_text_table("structure_files/cif_operators/references.txt", '|'))
        sites[row[0]].push_back(std::stoul(row[2]));
    sites["PbSO4-Wyckoff.cif"] = {4, 4, 4, 4, 8};
    const fs::path data = fs::path(LATKERN_TEST_DATA) / "structure_files" / "cif_operators";
    lkrn_test::Scratch_Dir dir;
    for (const char *file : {"quartz_AMCSD_0000789.cif", "anatase_shifted.cif",
                             "chalcopyrite_shifted.cif", "si_origin1.cif", "PbSO4-Wyckoff.cif"}) {
        SCOPED_TRACE(file);
        const fs::path cif = std::string(file).starts_with("PbSO4")
                                 ? fs::path(lkrn_test_paths::examples_dir()) / "pbso4n" / file
                                 : data / file;
        const fs::path lkf = dir.path() / (fs::path(file).stem().string() + ".lkf");
        write_lkf_of(cif, lkf);
        ksw::Studio_Window w("");
        answer_path(kit::Ask_Kind::Open_File, lkf.string());
        w.command(ksw::Cmd_Open);
        flush();
        const auto shown = [] {
            std::vector<std::size_t> n;
            for (const auto &a : Studio.Atoms)
                n.push_back(a.positions.size());
            return n;
        };
        EXPECT_NE(w.symmetry_text(), "P 1");
        EXPECT_EQ(shown(), sites[file]);
        w.command(ksw::Cmd_Save);
        EXPECT_FALSE(Studio.Save_Error) << Studio.Save_Message;
        w.command(ksw::Cmd_Reload);
        flush();
        EXPECT_EQ(shown(), sites[file]);
    }
}

namespace {

// Passes every call on to the window's drawing and keeps, of each list's last compilation,
// the points it translates to.
class Translation_Drawing final : public lkrn_studio_draw::Drawing {
public:
    explicit Translation_Drawing(lkrn_studio_draw::Drawing &inner) : in_(inner) {}
    std::map<unsigned, std::vector<lkrn_studio_draw::Vec3>> points;
    using Colour = lkrn_studio_draw::Colour;
    using Vec3 = lkrn_studio_draw::Vec3;
    unsigned gen_lists(int n) override { return in_.gen_lists(n); }
    void delete_lists(unsigned f, int n) override { in_.delete_lists(f, n); }
    void new_list(unsigned name) override {
        open_ = name;
        points[name].clear();
        in_.new_list(name);
    }
    void end_list() override {
        open_ = 0;
        in_.end_list();
    }
    void call_list(unsigned name) override { in_.call_list(name); }
    void push() override { in_.push(); }
    void pop() override { in_.pop(); }
    void translate(float x, float y, float z) override {
        if (open_)
            points[open_].push_back({x, y, z});
        in_.translate(x, y, z);
    }
    void rotate(float a, float x, float y, float z) override { in_.rotate(a, x, y, z); }
    void scale(float x, float y, float z) override { in_.scale(x, y, z); }
    void material(const Colour &c) override { in_.material(c); }
    void colour(const Colour &c) override { in_.colour(c); }
    void line_width(float w) override { in_.line_width(w); }
    void lines(std::span<const Vec3> e) override { in_.lines(e); }
    void lighting(bool on) override { in_.lighting(on); }
    void letter(char c) override { in_.letter(c); }
    void sphere(double r, int s, int t) override { in_.sphere(r, s, t); }
    void cylinder(double b, double t, double h, int s, int k, bool i) override {
        in_.cylinder(b, t, h, s, k, i);
    }
    void disk(double i, double o, int s, int l, bool in) override { in_.disk(i, o, s, l, in); }
    void begin(lkrn_studio_draw::Shape s) override { in_.begin(s); }
    void normal(const Vec3 &v) override { in_.normal(v); }
    void vertex(const Vec3 &v) override { in_.vertex(v); }
    void end() override { in_.end(); }
    void push_attrib(unsigned m) override { in_.push_attrib(m); }
    void pop_attrib() override { in_.pop_attrib(); }

private:
    lkrn_studio_draw::Drawing &in_;
    unsigned open_ = 0;
};

} // namespace

// Rule: the viewer draws every atom image and every bond that lies in its box, the box's
// faces included, once: also when the box ends on a cell face (BOX 0 1 ...), where an image
// stored raised off the face has its copy just beyond the opposite face. Checked against
// cctbx's orbits (scripts/fixtures/ks_studio_box_check.py) in tetragonal, cubic,
// rhombohedral, hexagonal and monoclinic cells, boxes of one and more cells and boxes
// centred on the origin.
TEST_F(Ks_Studio_Window, EveryAtomAndBondInTheBoxIsDrawnAsCctbxPlacesThem) {
    struct Case {
        const char *name, *text;
    };
    // Rutile and quartz: the AMCSD files of /work/shared/realdata/cif; corundum: AMCSD 0009325.
    const Case cases[] = {
        {"rutile", "SPACEG P 42/m n m\nCELL 4.5937 4.5937 2.9587 90 90 90\nBOX 0 1 0 1 0 1\n"
                   "ATOM Ti Ti 0 0 0\nATOM O O 0.30478 0.30478 0\nCONN Ti O 1.8 2.1\n"},
        {"NaCl", "SPACEG F m -3 m\nCELL 5.64 5.64 5.64 90 90 90\nBOX 0 1 0 1 0 1\n"
                 "ATOM Na Na 0 0 0\nATOM Cl Cl 0.5 0.5 0.5\nCONN Na Cl 2.7 2.9\n"},
        {"NaCl about the origin", "SPACEG F m -3 m\nCELL 5.64 5.64 5.64 90 90 90\n"
                                  "BOX -0.5 0.5 -0.5 0.5 -0.5 0.5\n"
                                  "ATOM Na Na 0 0 0\nATOM Cl Cl 0.5 0 0\nCONN Na Cl 2.7 2.9\n"},
        {"corundum", "SPACEG R -3 c\nCELL 4.7602 4.7602 12.9933 90 90 120\nBOX 0 1 0 1 0 1\n"
                     "ATOM Al Al 0 0 0.35216\nATOM O O 0.30624 0 0.25\nCONN Al O 1.8 2.0\n"},
        {"hcp Mg, two cells", "SPACEG P 63/m m c\nCELL 3.209 3.209 5.211 90 90 120\n"
                              "BOX 0 2 0 2 0 1\nATOM Mg Mg 0.33333 0.66667 0.25\n"
                              "CONN Mg Mg 3.1 3.3\n"},
        {"P 21/c", "SPACEG P 1 21/c 1\nCELL 5.1 6.2 7.3 90 103.5 90\nBOX 0 1 0 1 0 1\n"
                   "ATOM Fe1 Fe 0 0 0\nATOM Fe2 Fe 0.5 0 0.5\nATOM Fe3 Fe 0 0.5 0\n"
                   "ATOM O1 O 0.21 0.13 0.37\nCONN Fe O 1.5 2.6\n"},
        {"C 2/c", "SPACEG C 1 2/c 1\nCELL 9.7 8.9 5.25 90 105.8 90\nBOX 0 1 0 1 0 1\n"
                  "ATOM Ca Ca 0 0.3 0.25\nATOM Mg Mg 0 0.9 0.25\nATOM O1 O 0.11 0.09 0.14\n"
                  "CONN Ca O 2.0 2.7\n"},
        {"perovskite, two cells", "SPACEG P 4/m m m\nCELL 3.9 3.9 3.9 90 90 90\nBOX 0 2 0 1 0 1\n"
                                  "ATOM Ti Ti 0.5 0.5 0.5\nATOM Sr Sr 0 0 0\nATOM O O 0.5 0.5 0\n"
                                  "CONN Ti O 1.9 2.0\n"},
        {"quartz, default box", "SPACEG P 32 2 1\nCELL 4.916 4.916 5.4054 90 90 120\n"
                                "ATOM Si Si 0.4697 0 0\nATOM O O 0.4135 0.2669 0.1191\n"
                                "CONN Si O 1.5 1.7\n"},
    };
    if (lkrn_test::run_process("/usr/bin/python3", {"-c", "import cctbx, numpy"},
                               fs::current_path())
            .status != 0)
        GTEST_SKIP() << "python3-cctbx is not installed";
    const fs::path script = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "scripts" / "fixtures" /
                            "ks_studio_box_check.py";
    lkrn_test::Scratch_Dir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::write_file("box.kst", c.text);
        ksw::Studio_Window w("");
        flush();
        lkrn_studio_draw::Drawing &window_drawing = lkrn_studio_draw::Draw();
        Translation_Drawing drawing(window_drawing);
        lkrn_studio_draw::Install_Drawing(&drawing);
        answer_path(kit::Ask_Kind::Open_File, "box.kst");
        w.command(ksw::Cmd_Open);
        frame(w);
        lkrn_studio_draw::Install_Drawing(&window_drawing);
        ASSERT_TRUE(Studio.Scene_Cell);
        ASSERT_FALSE(Studio.Bond_Sets.empty());

        std::ostringstream out;
        out << "M";
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                out << " " << Studio.Scene_Cell->M(i, j);
        out << "\n";
        for (const auto &a : Studio.Atoms)
            for (const auto &p : drawing.points[a.display_list])
                out << "SPHERE " << a.label << " " << p[0] << " " << p[1] << " " << p[2] << "\n";
        // A bond is drawn as two halves: from its first end, and from its middle.
        for (const auto &s : Studio.Bond_Sets) {
            const auto &p = drawing.points[s.display_list];
            for (std::size_t k = 0; k + 1 < p.size(); k += 2)
                out << "BOND " << p[k][0] << " " << p[k][1] << " " << p[k][2] << " "
                    << 2 * p[k + 1][0] - p[k][0] << " " << 2 * p[k + 1][1] - p[k][1] << " "
                    << 2 * p[k + 1][2] - p[k][2] << "\n";
        }
        lkrn_test::write_file("drawn.txt", out.str());
        const auto check = lkrn_test::run_process(
            "/usr/bin/python3", {script.string(), "box.kst", "drawn.txt"}, dir.path());
        EXPECT_EQ(check.status, 0) << check.out;
    }
}

// Rule: a line that names an atom, a bond set, the cell or the box and whose numbers do not
// all read makes no atom or set (or gives the default cell or box, as before) and is said in
// one box that names the file and the line; the rest of the file is shown. A coordinate of
// "1/3" does not read: a list read takes it as 1.
TEST_F(Ks_Studio_Window, LinesThatDoNotReadAreNamedAndMakeNothing) {
    struct Case {
        const char *name, *line;
        std::size_t bond_sets;
        float a, xmax;
    };
    const Case cases[] = {
        {"coordinate with a letter", "ATOM Fe2 Fe 0.25x 0.5 0.5", 1, 5, 1},
        {"coordinates as fractions", "ATOM Mg Mg 1/3 2/3 1/4", 1, 5, 1},
        {"atom cut short", "ATOM Fe2 Fe 0.25 0.5", 1, 5, 1},
        {"cell cut short", "CELL 5 5 5 90", 1, 10, 1},
        {"box cut short", "BOX 0 1 0 1", 1, 5, 1.15f},
        {"bond set cut short", "CONN Fe O 1.9", 1, 5, 1},
        {"bond set with a letter", "BOND Fe1 O1 1.9 2.x1", 1, 5, 1},
    };
    lkrn_test::Scratch_Dir dir;
    const std::string head = "CELL 5 5 5 90 90 90\nSPACEG P 1\nBOX 0 1 0 1 0 1\n"
                             "ATOM Fe1 Fe 0.5 0.5 0.5\nATOM O1 O 0.1 0.5 0.5\n"
                             "CONN Fe O 1.9 2.1\n";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The bad line last but one, its number 8; the line after it still read.
        lkrn_test::write_file("bad.kst", head + "! next\n" + c.line + "\nATOM O2 O 0.9 0.5 0.5\n");
        const std::string file = (dir.path() / "bad.kst").string();
        ksw::Studio_Window w("");
        answer_path(kit::Ask_Kind::Open_File, file);
        answer(1);
        w.command(ksw::Cmd_Open);
        ASSERT_EQ(asked().back().kind, kit::Ask_Kind::Message_Box);
        EXPECT_EQ(asked().back().title, "Open");
        const std::string &text = asked().back().text;
        EXPECT_NE(text.find(" The file " + file + " was read"), std::string::npos) << text;
        EXPECT_NE(text.find("\n line 8: " + std::string(c.line)), std::string::npos) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        EXPECT_EQ(w.status_text(), file);
        // The two atoms before and the one after; none of the bad line.
        ASSERT_EQ(Studio.Atoms.size(), 3u);
        EXPECT_EQ(Studio.Atoms.back().label, "O2        ");
        EXPECT_EQ(Studio.Bond_Sets.size(), c.bond_sets);
        EXPECT_EQ(Studio.Scene_Cell->cell[0], c.a);
        EXPECT_EQ(Studio.Scene_Box->xmax, c.xmax);
    }
    // A file whose lines all read asks nothing.
    lkrn_test::write_file("good.kst", head);
    const std::size_t before = asked().size();
    ksw::Studio_Window w("good.kst");
    EXPECT_EQ(asked().size(), before);
    EXPECT_EQ(Studio.Atoms.size(), 2u);
}

// Rule: Save then Reload shows the scene as it was: a molecule stays a molecule with its
// atoms where they were (coordinates of any size), the arrows keep their place on the site,
// and a crystal keeps its box, cell and sites.
TEST_F(Ks_Studio_Window, SaveAndReloadShowTheSceneAsItWas) {
    const std::pair<const char *, const char *> cases[] = {
        {"molecule", "MOLECULE\nATOM C1 C -12.5 3.2 10.1\nATOM C2 C 123.25 -45.5 0.5\n"
                     "ATOM N1 N 0.1 -0.2 1.3\nCONN C N 0.5 3.5\n"},
        {"molecule in a cell", "CELL 7 8 9 90 95 90\nMOLECULE\nATOM C1 C -1.25 0.5 2.75\n"
                               "ATOM O1 O 0.1 0.2 0.3\n"},
        {"arrows from the site", "ARROW_DISP\nCELL 5 5 5 90 90 90\nATOM Fe1 Fe 0.1 0.2 0.3\n"},
        {"hexagonal crystal", "CELL 3.2 3.2 5.2 90 90 120\nSPACEG P 63/m m c\n"
                              "BOX -0.5 1.5 0 2 -0.25 1\nATOM Mg Mg 0.33333 0.66667 0.25\n"
                              "ATOM O O 0.1 0.2 0.3\nCONN Mg O 1 3\n"},
    };
    struct Shown {
        bool molecule;
        float offset;
        std::vector<std::string> labels;
        std::vector<std::vector<ss::Vec3>> positions;
        std::array<float, 6> box;
        std::optional<ss::Vec3> cell;
        std::size_t bond_sets;
        bool operator==(const Shown &) const = default;
    };
    const auto shown = [] {
        Shown s{Studio.Molecule_Mode, Studio.Arrow_Offset, {}, {}, {}, {}, Studio.Bond_Sets.size()};
        for (const ss::Scene_Atom &a : Studio.Atoms) {
            s.labels.push_back(a.label);
            s.positions.push_back(a.positions);
        }
        const auto &b = *Studio.Scene_Box;
        s.box = {b.xmin, b.xmax, b.ymin, b.ymax, b.zmin, b.zmax};
        if (Studio.Scene_Cell)
            s.cell = Studio.Scene_Cell->cell;
        return s;
    };
    lkrn_test::Scratch_Dir dir;
    for (const auto &[name, text] : cases) {
        SCOPED_TRACE(name);
        lkrn_test::write_file("scene.kst", text);
        ksw::Studio_Window w("scene.kst");
        flush();
        const Shown before = shown();
        ASSERT_FALSE(before.labels.empty());
        w.command(ksw::Cmd_Save);
        EXPECT_FALSE(Studio.Save_Error) << Studio.Save_Message;
        w.command(ksw::Cmd_Reload);
        flush();
        const Shown after = shown();
        EXPECT_EQ(after.molecule, before.molecule);
        EXPECT_EQ(after.offset, before.offset);
        EXPECT_EQ(after.labels, before.labels) << lkrn_test::read_file("scene.kst");
        EXPECT_EQ(after.box, before.box);
        EXPECT_EQ(after.cell, before.cell);
        EXPECT_EQ(after.bond_sets, before.bond_sets);
        ASSERT_EQ(after.positions.size(), before.positions.size());
        for (std::size_t i = 0; i < before.positions.size(); ++i) {
            ASSERT_EQ(after.positions[i].size(), before.positions[i].size()) << i;
            for (std::size_t j = 0; j < before.positions[i].size(); ++j)
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(after.positions[i][j][k], before.positions[i][j][k], 1e-5f);
        }
    }
}

// Rule: an atom whose file gives its scattering type ("O2-", "Ti4+", as the suite's writer puts
// a CIF's charged types into a .lkf) is an atom of its element: its colour and radius, and the
// bonds of a CONN line that names the element. The pairs are the coordination of each cation
// (TiO6 in CaTiO3, SiO4 in quartz) at every one of its sites.
TEST_F(Ks_Studio_Window, ChargedTypesAreAtomsOfTheirElement) {
    struct Case {
        const char *cif, *conn;
        std::size_t pairs;
    };
    const Case cases[] = {{"catio3_aniso_first.cif", "CONN Ti O 1.8 2.1", 4 * 6},
                          {"quartz_charged.cif", "CONN Si O 1.5 1.7", 3 * 4}};
    const fs::path data = fs::path(LATKERN_TEST_DATA) / "structure_files" / "cif_operators";
    lkrn_test::Scratch_Dir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cif);
        const fs::path lkf = dir.path() / "charged.lkf";
        write_lkf_of(data / c.cif, lkf);
        ASSERT_NE(lkrn_test::read_file(lkf).find("O2-"), std::string::npos);
        lkrn_test::write_file(lkf, lkrn_test::read_file(lkf) + c.conn + "\n");
        ksw::Studio_Window w("");
        answer_path(kit::Ask_Kind::Open_File, lkf.string());
        w.command(ksw::Cmd_Open);
        flush();
        ASSERT_FALSE(Studio.Atoms.empty());
        for (const ss::Scene_Atom &a : Studio.Atoms) {
            SCOPED_TRACE(a.label);
            EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(a.symbol[1])) || a.symbol[1] == ' ')
                << a.symbol;
            EXPECT_EQ(a.colour, ss::Element_Colour(a.symbol));
            EXPECT_NE(a.colour, ss::Element_Colour("Xx"));
            EXPECT_EQ(a.radius, ss::Element_Radius(a.symbol));
        }
        ASSERT_EQ(Studio.Bond_Sets.size(), 1u);
        std::size_t pairs = 0;
        for (const ss::Bond_Group &g : Studio.Bond_Sets[0].groups)
            for (const auto &p : g.pairs)
                if (p != std::array<float, 6>{})
                    ++pairs;
        EXPECT_EQ(pairs, c.pairs);
    }
}
