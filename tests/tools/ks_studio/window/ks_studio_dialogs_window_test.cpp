// The viewer's dialogs reached from its menus and tool bars: the axes, magnetic-operator and
// thermal pages that act on nothing, the modal About box, the bond colour page, the
// lattice combo, the specular colour, and the tool-bar pictures.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <filesystem>
#include <set>
#include <string>

#include "tests/engine/support/scratch_dir.h"
#include "tests/support/gui_kit_test.h"
#include "tools/ks_studio/studio_render.h"
#include "tools/ks_studio/studio_scene.h"
#include "tools/ks_studio/window/studio_icons.h"
#include "tools/ks_studio/window/studio_window.h"

namespace fs = std::filesystem;
namespace kit = lkrn_gui_kit;
namespace ksw = lkrn_ks_studio_window;
namespace ss = lkrn_studio_scene;
using ss::Studio;

namespace {

class Ks_Studio_Dialogs : public lkrn_test_support::Kit_Test {
protected:
    void SetUp() override {
        Kit_Test::SetUp();
        ksw::Splash_Milliseconds = 0;
    }

    // Runs a command as the menu bar's item does.
    static void menu(ksw::Studio_Window &w, int id) {
        for (QAction *top : w.menuBar()->actions()) {
            QMenu *m = top->menu();
            std::vector<QMenu *> menus{m};
            for (QAction *a : m->actions())
                if (a->menu())
                    menus.push_back(a->menu());
            for (QMenu *sub : menus)
                for (QAction *a : sub->actions())
                    if (a->data().toInt() == id) {
                        ASSERT_TRUE(a->isEnabled()) << id;
                        a->trigger();
                        return;
                    }
        }
        FAIL() << "no menu item " << id;
    }
    static QImage frame(ksw::Studio_Window &w) {
        flush();
        return w.picture();
    }
};

// Fe1 at the centre, O1 2 A above it; one bond set with a colour of its own, one without.
const char *Bonded = "CELL 5.0 5.0 5.0 90.0 90.0 90.0\n"
                     "SPACEG P 1\n"
                     "ATOM Fe1 Fe 0.5 0.5 0.5 COLOR 1 0 0 1 RADIUS 1.0\n"
                     "ATOM O1 O 0.5 0.5 0.9 COLOR 0 0 1 1 RADIUS 0.8\n"
                     "BOND Fe1 O1 1.0 2.5 RADIUS 0.2 COLOR 1 1 0 0.5\n"
                     "CONN Fe O 1.0 2.5 RADIUS 0.1\n";

// A magnetic part on a body-centred lattice.
const char *Magnetic = "CELL 5.0 5.0 5.0 90.0 90.0 90.0\n"
                       "SPACEG P 1\n"
                       "{\nLATTICE I\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
                       "MATOM Fe1 Fe 0.1 0.2 0.3 SCALE 1.0 GROUP\nSKP 1 1 1 0 0 0 0 0 0\n}\n";

const char *One_Atom_Scene = "CELL 5.0 5.0 5.0 90.0 90.0 90.0\n"
                             "SPACEG P 1\n"
                             "ATOM Fe1 Fe 0.5 0.5 0.5 COLOR 1 0 0 1 RADIUS 3.0\n";

} // namespace

// Dialogs 106 and 111 and page 113 are shown from their menus, filled with their initial
// values, and whatever is typed or pressed in them leaves the picture and the saved file as
// they were.
TEST_F(Ks_Studio_Dialogs, AxesOperatorsAndThermalPageActOnNothing) {
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file("m.kst",
                          std::string(One_Atom_Scene) + Magnetic + "ATOM O1 O 0.1 0.1 0.1\n");
    ksw::Studio_Window w("m.kst");
    const QImage before = frame(w);
    w.command(ksw::Cmd_Save);
    const std::string saved = lkrn_test::read_file("m.kst");
    const auto symm = Studio.Magnetic.Magnetic_Symm_Texts;
    ASSERT_TRUE(symm);

    menu(w, ksw::Cmd_Axes);
    QDialog *axes = w.dialog(106);
    ASSERT_TRUE(axes && axes->isVisible());
    EXPECT_EQ(axes->windowTitle().toStdString(), "Axes...");
    for (const char *f : {"1041", "1043", "1062"}) {
        auto *s = axes->findChild<QDoubleSpinBox *>(f);
        ASSERT_TRUE(s) << f;
        EXPECT_EQ(s->text().toStdString(), "-0.30") << f;
        s->setValue(2.5);
    }
    EXPECT_FALSE(axes->findChild<QCheckBox *>("1064")->isChecked());
    axes->findChild<QCheckBox *>("1064")->setChecked(true);
    axes->findChild<QRadioButton *>("1067")->setChecked(true);
    axes->findChild<QPushButton *>("1068")->click();

    menu(w, ksw::Cmd_Magnetic_Operators);
    QDialog *ops = w.dialog(111);
    ASSERT_TRUE(ops && ops->isVisible());
    EXPECT_EQ(ops->windowTitle().toStdString(), "Magnetic symmetry operators ...");
    // Never filled, though the file has operators.
    EXPECT_EQ(ops->findChild<QListWidget *>("1127")->count(), 0);
    EXPECT_EQ(ops->findChild<QListWidget *>("1134")->count(), 0);
    ops->findChild<QLineEdit *>("1130")->setText("-x,-y,-z");
    ops->findChild<QLineEdit *>("1136")->setText("-u,-v,-w,0.0");
    for (const char *b : {"1131", "1132", "1137", "1138"})
        ops->findChild<QPushButton *>(b)->click();
    EXPECT_EQ(Studio.Magnetic.Magnetic_Symm_Texts, symm);

    menu(w, ksw::Cmd_Atoms);
    QDialog *atoms = w.dialog(107);
    auto *tabs = atoms->findChild<QTabWidget *>("1072");
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(2).toStdString(), "Thermal par.");
    QWidget *thermal = tabs->widget(2);
    EXPECT_EQ(thermal->objectName().toStdString(), "113");
    atoms->findChild<QListWidget *>("1069")->setCurrentRow(1);
    for (int f = 1090; f <= 1100; f += 2) {
        auto *u = thermal->findChild<QLineEdit *>(QString::number(f));
        ASSERT_TRUE(u) << f;
        EXPECT_FALSE(u->isEnabled()) << f;
        EXPECT_TRUE(u->text().isEmpty()) << f;
    }
    EXPECT_FALSE(thermal->findChild<QRadioButton *>("1086")->isEnabled());

    EXPECT_EQ(frame(w), before);
    w.command(ksw::Cmd_Save);
    EXPECT_EQ(lkrn_test::read_file("m.kst"), saved);
    // Cancel hides the dialog it comes from.
    axes->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
    EXPECT_FALSE(axes->isVisible());
}

TEST_F(Ks_Studio_Dialogs, AboutIsModalFromTheHelpMenu) {
    ksw::Studio_Window w("");
    std::string title;
    std::vector<std::string> texts;
    later([&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box)
            return;
        title = box->windowTitle().toStdString();
        for (QLabel *l : box->findChildren<QLabel *>())
            texts.push_back(l->text().toStdString());
        box->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    menu(w, ksw::Cmd_About);
    // The menu item returns only once the box is closed.
    EXPECT_EQ(title, "About...");
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "KsStudio Ver-2.0");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Page 116 shows the set's colour on its trackbars, enabled only for a colour of its own;
// a set coloured by its atoms shows the first half bond's atom colour.
TEST_F(Ks_Studio_Dialogs, BondPageShowsTheSetsColour) {
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file("b.kst", Bonded);
    ksw::Studio_Window w("b.kst");
    ASSERT_EQ(Studio.Bond_Sets.size(), 2u);
    menu(w, ksw::Cmd_Bonds);
    QDialog *b = w.dialog(112);
    ASSERT_TRUE(b->isVisible());
    auto *tabs = b->findChild<QTabWidget *>("1141");
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->widget(0)->objectName().toStdString(), "115");
    QWidget *page = tabs->widget(1);
    EXPECT_EQ(page->objectName().toStdString(), "116");
    auto *list = b->findChild<QListWidget *>("1139");
    auto bars = [&] {
        std::vector<int> v;
        for (const char *n : {"1163", "1164", "1165", "1166"})
            v.push_back(page->findChild<QSlider *>(n)->value());
        return v;
    };
    auto enabled = [&] {
        int n = 0;
        for (const char *name : {"1163", "1164", "1165", "1166"})
            n += page->findChild<QSlider *>(name)->isEnabled();
        for (QLabel *l : page->findChildren<QLabel *>())
            if (l->text() == "Red" || l->text() == "Transparency")
                n += l->isEnabled();
        return n;
    };
    struct Case {
        int row;
        std::vector<int> bars;
        const char *radio;
        int enabled;
    };
    const Case cases[] = {{0, {100, 100, 0, 50}, "1158", 6}, {1, {100, 0, 0, 100}, "1157", 0}};
    for (const Case &c : cases) {
        list->setCurrentRow(c.row);
        EXPECT_EQ(bars(), c.bars) << c.row;
        EXPECT_TRUE(page->findChild<QRadioButton *>(c.radio)->isChecked()) << c.row;
        EXPECT_EQ(enabled(), c.enabled) << c.row;
    }
    // The page's fields have no action of their own.
    list->setCurrentRow(0);
    page->findChild<QSlider *>("1163")->setValue(10);
    EXPECT_FLOAT_EQ(Studio.Bond_Sets[0].groups.at(0).colour1[0], 1.0f);
}

// Combo 1110 selects the magnetic lattice of the file; a file without a magnetic part
// leaves the selection, and choosing an item changes nothing.
TEST_F(Ks_Studio_Dialogs, LatticeComboShowsTheMagneticLattice) {
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file("m.kst", Magnetic);
    lkrn_test::write_file("one.kst", One_Atom_Scene);
    ksw::Studio_Window w("m.kst");
    menu(w, ksw::Cmd_Kvectors);
    auto *combo = w.dialog(110)->findChild<QComboBox *>("1110");
    ASSERT_EQ(combo->count(), 7);
    EXPECT_EQ(combo->itemText(6).toStdString(), "F");
    EXPECT_EQ(combo->currentText().toStdString(), "I");
    combo->setCurrentIndex(6);
    EXPECT_EQ(Studio.Magnetic.Magnetic_Lattice, std::optional<char>('I'));
    combo->setCurrentIndex(2);
    kit::Kit_Answer a;
    a.path = "one.kst";
    answers.push_back(a);
    menu(w, ksw::Cmd_Open);
    EXPECT_FALSE(Studio.Magnetic.Magnetic_Lattice);
    EXPECT_EQ(combo->currentText().toStdString(), "B");
}

// The specular trackbars of dialog 117 set the highlight: with them at 0 the white spot at
// the centre of a red sphere goes and green falls to nothing there.
TEST_F(Ks_Studio_Dialogs, SpecularColourFromTheGraphicsDialog) {
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file("one.kst", One_Atom_Scene);
    ksw::Studio_Window w("one.kst");
    menu(w, ksw::Cmd_Graphics);
    QDialog *g = w.dialog(117);
    ASSERT_TRUE(g->isVisible());
    QImage img = frame(w);
    const QPoint centre(img.width() / 2, img.height() / 2);
    const int lit_green = qGreen(img.pixel(centre));
    EXPECT_GT(lit_green, 100);
    for (const char *n : {"1181", "1182", "1183"}) {
        auto *bar = g->findChild<QSlider *>(n);
        ASSERT_TRUE(bar) << n;
        EXPECT_EQ(bar->value(), 100) << n;
        bar->setValue(0);
    }
    EXPECT_EQ(lkrn_studio_render::View.Specular_Colour, (ss::Colour{0, 0, 0, 1}));
    img = frame(w);
    EXPECT_LT(qGreen(img.pixel(centre)), 10);
    EXPECT_GT(qRed(img.pixel(centre)), 150);
}

// Every tool-bar button and every button of the view carries a 16 x 16 picture of its own,
// and a tool button acts as its command.
TEST_F(Ks_Studio_Dialogs, ToolBarsCarryTheirOwnPictures) {
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file("one.kst", One_Atom_Scene);
    ksw::Studio_Window w("one.kst");
    std::set<std::string> seen;
    auto distinct = [&](const QImage &img, int id) {
        ASSERT_FALSE(img.isNull()) << id;
        EXPECT_EQ(img.size(), QSize(16, 16)) << id;
        const QByteArray bits(reinterpret_cast<const char *>(img.constBits()),
                              static_cast<int>(img.sizeInBytes()));
        EXPECT_TRUE(seen.insert(bits.toStdString()).second) << "same picture again: " << id;
    };
    int buttons = 0;
    for (const char *name : {"30102", "30101"}) {
        auto *bar = w.findChild<QToolBar *>(name);
        ASSERT_TRUE(bar) << name;
        EXPECT_EQ(bar->iconSize(), QSize(16, 16));
        for (QAction *a : bar->actions()) {
            if (a->isSeparator())
                continue;
            ++buttons;
            EXPECT_FALSE(a->icon().isNull()) << a->toolTip().toStdString();
            distinct(ksw::Tool_Picture(a->data().toInt()), a->data().toInt());
        }
    }
    EXPECT_EQ(buttons, 6 + 15);
    for (int id : {1002, 1003, 1004, 1005, 1208}) {
        auto *b = w.findChild<QAbstractButton *>(QString::number(id));
        ASSERT_TRUE(b) << id;
        EXPECT_FALSE(b->icon().isNull()) << id;
        distinct(ksw::Tool_Picture(id), id);
    }
    EXPECT_TRUE(ksw::Tool_Picture(40002).isNull());

    auto *display = w.findChild<QToolBar *>("30101");
    for (QAction *a : display->actions())
        if (a->data().toInt() == ksw::Cmd_Hide_Atoms)
            qobject_cast<QToolButton *>(display->widgetForAction(a))->click();
    ASSERT_EQ(Studio.Atoms.size(), 1u);
    EXPECT_TRUE(Studio.Atoms[0].nodisplay);
}

// Enter in a dialog sends OK, which acts only in dialogs 102, 103, 105 and 118: in the
// k-vector, atom and bond dialogs it presses no Insert, while in the box dialog it applies
// the limits.
TEST_F(Ks_Studio_Dialogs, EnterPressesNoInsert) {
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file("one.kst", One_Atom_Scene);
    ksw::Studio_Window w("one.kst");
    menu(w, ksw::Cmd_Kvectors);
    QDialog *k = w.dialog(110);
    auto *kx = k->findChild<QDoubleSpinBox *>("1117");
    kx->setValue(0.5);
    kx->setFocus();
    QTest::keyClick(kx, Qt::Key_Return);
    EXPECT_EQ(k->findChild<QListWidget *>("1113")->count(), 1);
    EXPECT_TRUE(k->isVisible());

    menu(w, ksw::Cmd_Atoms);
    QDialog *a = w.dialog(107);
    a->findChild<QListWidget *>("1069")->setCurrentRow(1); // "-New atom-"
    auto *label = a->findChild<QLineEdit *>("1080");
    label->setText("O9");
    label->setFocus();
    QTest::keyClick(label, Qt::Key_Return);
    EXPECT_EQ(Studio.Atoms.size(), 1u);

    menu(w, ksw::Cmd_Bonds);
    QDialog *b = w.dialog(112);
    auto *name = b->findChild<QLineEdit *>("1168");
    name->setText("Fe");
    b->findChild<QLineEdit *>("1169")->setText("Fe");
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(Studio.Bond_Sets.empty());

    menu(w, ksw::Cmd_Symmetry);
    auto *symbol = w.dialog(102)->findChild<QLineEdit *>("1008");
    symbol->setText("P -1");
    symbol->setFocus();
    QTest::keyClick(symbol, Qt::Key_Return);
    EXPECT_EQ(Studio.Scene_Space_Group->Multiplicity, 2);
}

// The radios of dialog 102 switch between the symbol and the generators; OK with the
// generators chosen still builds the typed symbol, and the refilled dialog shows the
// symbol again with the operators in rows labelled (I3).
TEST_F(Ks_Studio_Dialogs, SymmetryRadiosAndGeneratorRows) {
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file("one.kst", One_Atom_Scene);
    ksw::Studio_Window w("one.kst");
    menu(w, ksw::Cmd_Symmetry);
    QDialog *d = w.dialog(102);
    auto *symbol = d->findChild<QLineEdit *>("1008");
    auto *grid = d->findChild<QTableWidget *>("1012");
    EXPECT_TRUE(symbol->isEnabled());
    EXPECT_FALSE(grid->isEnabled());
    d->findChild<QRadioButton *>("1010")->setChecked(true);
    EXPECT_FALSE(symbol->isEnabled());
    EXPECT_TRUE(grid->isEnabled());
    symbol->setText("P 2/m");
    w.push_button(102, 1);
    EXPECT_EQ(Studio.Scene_Space_Group->Multiplicity, 4);
    EXPECT_TRUE(d->findChild<QRadioButton *>("1009")->isChecked());
    EXPECT_TRUE(symbol->isEnabled());
    EXPECT_FALSE(grid->isEnabled());
    ASSERT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->verticalHeaderItem(0)->text().toStdString(), "  1");
    EXPECT_EQ(grid->item(0, 0)->text().toStdString(), "x,y,z");
}

// The edit window's accelerator Ctrl+S writes the edited text over the scene file, which
// Reload then reads.
TEST_F(Ks_Studio_Dialogs, EditorSavesWithCtrlS) {
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file("one.kst", One_Atom_Scene);
    ksw::Studio_Window w("one.kst");
    w.command(ksw::Cmd_Edit);
    ASSERT_TRUE(w.editor_open());
    QPlainTextEdit *editor = w.text_windows().back();
    editor->moveCursor(QTextCursor::End);
    editor->insertPlainText("ATOM O1 O 0.1 0.1 0.1\n");
    editor->activateWindow();
    editor->setFocus();
    // A minute: a loaded window manager activates late, and the wait ends once it has.
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor, 60000));
    QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(lkrn_test::read_file("one.kst"),
              std::string(One_Atom_Scene) + "ATOM O1 O 0.1 0.1 0.1\n");
    w.command(ksw::Cmd_Reload);
    EXPECT_EQ(Studio.Atoms.size(), 2u);
}

// The box and radius fields step by their small step on the arrows and their large one on
// Page Up; the Help button of a dialog opens the manual.
TEST_F(Ks_Studio_Dialogs, SpinStepsAndHelpButtons) {
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file("b.kst", Bonded);
    ksw::Studio_Window w("b.kst");
    struct Case {
        int dialog, command;
        const char *field;
        double small, large;
    };
    const Case cases[] = {{103, ksw::Cmd_Box_Limits, "1017", 0.1, 0.5},
                          {107, ksw::Cmd_Atoms, "1103", 0.1, 0.5},
                          {112, ksw::Cmd_Bonds, "1156", 0.1, 0.3}};
    for (const Case &c : cases) {
        menu(w, c.command);
        auto *f = w.dialog(c.dialog)->findChild<QDoubleSpinBox *>(c.field);
        ASSERT_TRUE(f) << c.field;
        f->setFocus();
        const double start = f->value();
        QTest::keyClick(f, Qt::Key_Up);
        EXPECT_NEAR(f->value(), start + c.small, 1e-9) << c.field;
        QTest::keyClick(f, Qt::Key_PageUp);
        EXPECT_NEAR(f->value(), start + c.small + c.large, 1e-9) << c.field;
    }
    // Typed in the box dialog: the scene's box follows.
    EXPECT_FLOAT_EQ(
        Studio.Scene_Box->xmax,
        static_cast<float>(w.dialog(103)->findChild<QDoubleSpinBox *>("1017")->value()));

    fs::create_directories("kss/Html");
    lkrn_test::write_file("kss/Html/ksstudio.html", "<html></html>\n");
    qputenv("KESTRAND", (dir.path() / "kss").c_str());
    answers.push_back(kit::Kit_Answer{});
    menu(w, ksw::Cmd_Axes);
    w.dialog(106)->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Help)->click();
    qunsetenv("KESTRAND");
    ASSERT_FALSE(asked().empty());
    EXPECT_EQ(asked().back().kind, kit::Ask_Kind::Help);
    EXPECT_EQ(asked().back().text, (dir.path() / "kss" / "Html" / "ksstudio.html").string());
}
