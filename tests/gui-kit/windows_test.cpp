// The main window: size, menu from a table, tool bar from a bitmap strip, status-bar parts,
// panes with their mouse events, and text editors.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QToolBar>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "library/runtime/program_stop.h"
#include "tests/support/gui_kit_test.h"
#include "tests/support/x_frame.h"

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;

constexpr int Window_Menu = 30001, Toolbar = 30102;

void register_window_resources(const std::string &strip) {
    kit::register_menu({Window_Menu,
                        {{40001, "Load", "Load a control file", false, true, {}},
                         {0,
                          "Mode",
                          "",
                          false,
                          true,
                          {{40005, "Sequential", "Sequential mode", false, true, {}},
                           {40006, "Normal", "Normal mode", true, true, {}}}},
                         {40007, "Edit PCR", "Edit the control file", false, false, {}},
                         {40004, "Exit", "End the program", false, true, {}}}});
    kit::register_toolbar({Toolbar, strip, 16, {{40001, "Open a file"}, {0, ""}, {40004, "Quit"}}});
}

QAction *action(const char *text) {
    for (QAction *a : w::detail::main_window()->findChildren<QAction *>())
        if (a->text() == text)
            return a;
    return nullptr;
}

class Windows : public lkrn_test_support::Kit_Test {
protected:
    std::string strip;
    void SetUp() override {
        Kit_Test::SetUp();
        // A strip of two 16-pixel images: red, then blue.
        strip = scratch("strip.png");
        QImage img(32, 16, QImage::Format_RGB32);
        img.fill(Qt::red);
        for (int y = 0; y < 16; ++y)
            for (int x = 16; x < 32; ++x)
                img.setPixelColor(x, y, Qt::blue);
        ASSERT_TRUE(img.save(QString::fromStdString(strip)));
        register_window_resources(strip);
        const int sw = w::WInfoScreen(w::ScreenWidth), sh = w::WInfoScreen(w::ScreenHeight);
        w::WindowOpen(-1, -1, static_cast<int>(std::lround(sw * 0.7)),
                      static_cast<int>(std::lround(sh * 0.7)), Window_Menu, "Kestrand Program",
                      Toolbar);
        flush();
        drain();
    }
};

TEST_F(Windows, SizeMenuAndCheckMarks) {
    QMainWindow *m = w::detail::main_window();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->windowTitle().toStdString(), "Kestrand Program");
    EXPECT_EQ(m->width(), static_cast<int>(std::lround(w::WInfoScreen(w::ScreenWidth) * 0.7)));
    ASSERT_NE(action("Normal"), nullptr);
    EXPECT_TRUE(action("Normal")->isChecked());
    // A check box only where the resource or the program checks an item.
    EXPECT_FALSE(action("Load")->isCheckable());
    EXPECT_FALSE(action("Sequential")->isCheckable());
    EXPECT_FALSE(action("Edit PCR")->isEnabled());
    EXPECT_EQ(action("Load")->statusTip().toStdString(), "Load a control file");
    EXPECT_EQ(w::WMenuGetState(40006, w::ItemChecked), 1);

    // Choosing an item sends its number; the program moves the marks itself.
    action("Sequential")->trigger();
    int itype = 0;
    w::Win_Message msg;
    w::WMessage(itype, msg);
    EXPECT_EQ(itype, w::MenuSelect);
    EXPECT_EQ(msg.value1, 40005);
    EXPECT_FALSE(action("Sequential")->isChecked());
    w::WMenuSetState(40006, w::ItemChecked, 0);
    w::WMenuSetState(40005, w::ItemChecked, 1);
    w::WMenuSetState(40007, w::ItemEnabled, 1);
    EXPECT_TRUE(action("Sequential")->isChecked());
    EXPECT_FALSE(action("Normal")->isChecked());
    EXPECT_TRUE(action("Normal")->isCheckable());
    EXPECT_TRUE(action("Edit PCR")->isEnabled());
    EXPECT_FALSE(action("Edit PCR")->isCheckable());

    // A new item before a reference item, in the same menu.
    w::WMenuItemInsert(40006, 40008, "Multi", "Multi-pattern mode");
    QAction *seq = action("Sequential");
    const auto in_menu = seq->associatedObjects();
    ASSERT_FALSE(in_menu.isEmpty());
    const auto list = static_cast<QWidget *>(in_menu.first())->actions();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[1]->text().toStdString(), "Multi");
    list[1]->trigger();
    w::WMessage(itype, msg);
    EXPECT_EQ(msg.value1, 40008);

    // The window's close button is a request to the program, not a close.
    m->close();
    w::WMessage(itype, msg);
    EXPECT_EQ(itype, w::CloseRequest);
    EXPECT_TRUE(m->isVisible());
}

TEST_F(Windows, ToolbarFromABitmapStrip) {
    auto *bar = w::detail::main_window()->findChild<QToolBar *>();
    ASSERT_NE(bar, nullptr);
    const auto acts = bar->actions();
    ASSERT_EQ(acts.size(), 3);
    EXPECT_TRUE(acts[1]->isSeparator());
    EXPECT_EQ(acts[0]->toolTip().toStdString(), "Open a file");
    const QImage first = acts[0]->icon().pixmap(16, 16).toImage();
    const QImage second = acts[2]->icon().pixmap(16, 16).toImage();
    EXPECT_EQ(first.pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(second.pixelColor(8, 8), QColor(Qt::blue));
    acts[2]->trigger();
    int itype = 0;
    w::Win_Message msg;
    w::WMessage(itype, msg);
    EXPECT_EQ(itype, w::MenuSelect);
    EXPECT_EQ(msg.value1, 40004);
}

TEST_F(Windows, StatusBarPartsInTenThousandths) {
    const int widths[] = {6400, 900, 900, 900, 900};
    w::WindowStatusBarParts(widths);
    w::WindowOutStatusBar(1, "pbso4n.pcr   ");
    w::WindowOutStatusBar(3, "Job 0");
    flush();
    const auto parts = w::detail::status_parts();
    ASSERT_EQ(parts.size(), 5u);
    const double total = w::detail::main_window()->width();
    EXPECT_NEAR(parts[0]->width() / total, 0.64, 0.002);
    for (int i = 1; i < 5; ++i)
        EXPECT_NEAR(parts[i]->width() / total, 0.09, 0.002);
    EXPECT_EQ(static_cast<QLabel *>(parts[0])->text().toStdString(), "pbso4n.pcr");
    EXPECT_EQ(static_cast<QLabel *>(parts[2])->text().toStdString(), "Job 0");
    // A highlighted menu item shows its help text in the first part.
    action("Exit")->hover();
    EXPECT_EQ(static_cast<QLabel *>(parts[0])->text().toStdString(), "End the program");
}

TEST_F(Windows, PanesEditorsAndMouseMessages) {
    const int sizes[] = {1024, 1024};
    w::WindowSplit(sizes);
    flush();
    drain();
    const int half = w::detail::main_window()->centralWidget()->width() / 2;
    EXPECT_NEAR(w::WInfoWindowWidth(1), half, 4);
    EXPECT_NEAR(w::WInfoWindowWidth(2), half, 4);

    w::WindowSelect(1);
    w::WEditString(0, "");
    for (const char *line : {" => Line one", "", " => Line three"})
        w::WEditPutTextPart(std::string(line) + "\r\n", w::WEditTextLength() + 1);
    EXPECT_EQ(w::WEditGetText(), " => Line one\r\n\r\n => Line three\r\n");
    EXPECT_EQ(w::WEditTextLength(), 12 + 2 + 2 + 14 + 2);
    w::WEditPutTextPart("X", 1);
    EXPECT_EQ(w::WEditGetText().substr(0, 4), "X =>");

    // A text file in an editor child window.
    const std::string file = scratch("edit.out");
    std::ofstream(file) << "first\nsecond\n";
    const int child = w::WEditFile(file, 1);
    ASSERT_GT(child, 0);
    w::WindowSelect(child);
    EXPECT_EQ(w::WEditGetText(), "first\r\nsecond\r\n");
    EXPECT_TRUE(w::detail::editor(child)->isReadOnly());
    EXPECT_EQ(w::WEditFile(file + ".none", 0), -1);
    w::WindowCloseChild(child);

    // Titles as editors write them: UTF-8 shows as its characters and reads back byte for
    // byte; bytes that are no UTF-8 show as the Latin-1 text of an older file.
    const std::string utf8_title = " => Title: PbSO4 \xC3\xA0 25 \xC2\xB0"
                                   "C, \xC3\x85";
    w::WindowSelect(1);
    w::WEditString(0, "");
    w::WEditPutTextPart(utf8_title + "\r\n", 1);
    EXPECT_EQ(w::WEditGetText(), utf8_title + "\r\n");
    EXPECT_EQ(w::detail::editor(1)->toPlainText(), QString::fromUtf8(utf8_title) + "\n");
    const std::string latin1 = scratch("latin1.out");
    std::ofstream(latin1, std::ios::binary) << "Angstr\xF6m 25\xB0"
                                               "C\n"
                                            << utf8_title << "\n";
    const int shown = w::WEditFile(latin1, 1);
    ASSERT_GT(shown, 0);
    EXPECT_EQ(w::detail::editor(shown)->toPlainText().split('\n').first(),
              QString::fromUtf8("Angstr\xC3\xB6m 25\xC2\xB0"
                                "C"));
    w::WindowCloseChild(shown);
    EXPECT_FALSE(w::WindowExists(child));
    flush();
    drain();

    // Mouse messages in graphics units; moves and releases only once switched on.
    w::IGrSelect(w::DrawWin, 2);
    w::IGrArea(0, 0, 1, 1);
    w::IGrUnits(0, 0, 100, 50);
    kit::detail::Pane *plot = w::detail::pane(2);
    const QPoint centre(plot->width() / 2, plot->height() / 2);
    QTest::mousePress(plot, Qt::LeftButton, {}, centre);
    QTest::mouseRelease(plot, Qt::LeftButton, {}, centre);
    int itype = 0;
    w::Win_Message msg;
    w::WMessage(itype, msg);
    EXPECT_EQ(itype, w::MouseButDown);
    EXPECT_EQ(msg.win, 2);
    EXPECT_EQ(msg.value1, 1);
    EXPECT_NEAR(msg.gx, 50, 0.5);
    EXPECT_NEAR(msg.gy, 25, 0.5);
    w::WMessagePeek(itype, msg);
    EXPECT_EQ(itype, 0);
    w::WMessageEnable(w::MouseMove, 1);
    w::WMessageEnable(w::MouseButUp, 1);
    QMouseEvent move(QEvent::MouseMove, QPointF(0, plot->height() - 1),
                     plot->mapToGlobal(QPointF(0, plot->height() - 1)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(plot, &move);
    w::WMessage(itype, msg);
    EXPECT_EQ(itype, w::MouseMove);
    EXPECT_NEAR(msg.gx, 0, 0.5);
    EXPECT_NEAR(msg.gy, 0, 0.5);
    EXPECT_EQ(msg.value1, 0);
    QMouseEvent held(QEvent::MouseMove, QPointF(1, 1), plot->mapToGlobal(QPointF(1, 1)),
                     Qt::NoButton, Qt::LeftButton | Qt::RightButton, Qt::ControlModifier);
    QApplication::sendEvent(plot, &held);
    w::WMessage(itype, msg);
    EXPECT_EQ(itype, w::MouseMove);
    EXPECT_EQ(msg.value1, 1 + 4 + 16);
    QTest::mousePress(plot, Qt::RightButton, {}, centre);
    QTest::mouseRelease(plot, Qt::RightButton, {}, centre);
    w::WMessage(itype, msg);
    EXPECT_EQ(itype, w::MouseButDown);
    EXPECT_EQ(msg.value1, 3);
    w::WMessage(itype, msg);
    EXPECT_EQ(itype, w::MouseButUp);
}

TEST_F(Windows, AClickReleasedBeforeItsHandlerAsksForReleasesStillReachesIt) {
    kit::detail::Pane *plot = w::detail::pane(0);
    const QPoint at(plot->width() / 2, plot->height() / 2);
    // Press and release with no time between: the handler of the press asks for releases
    // only once it runs, after both came.
    QTest::mousePress(plot, Qt::LeftButton, {}, at);
    QTest::mouseRelease(plot, Qt::LeftButton, {}, at);
    int itype = 0;
    w::Win_Message msg;
    w::WMessage(itype, msg);
    EXPECT_EQ(itype, w::MouseButDown);
    w::WMessageEnable(w::MouseButUp, 1);
    w::WMessagePeek(itype, msg);
    EXPECT_EQ(itype, w::MouseButUp);
    // A release nobody asks for by the time it is fetched is dropped.
    w::WMessageEnable(w::MouseButUp, 0);
    QTest::mouseClick(plot, Qt::LeftButton, {}, at);
    w::WMessagePeek(itype, msg);
    EXPECT_EQ(itype, w::MouseButDown);
    w::WMessagePeek(itype, msg);
    EXPECT_EQ(itype, 0);
}

TEST_F(Windows, WindowsOpenInsideTheScreen) {
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    // The frame inside the free area, with room for a title bar and borders that a window
    // manager would add.
    const auto inside = [&](QWidget *window) {
        return free.contains(window->frameGeometry()) &&
               window->width() + 2 * kit::detail::Frame_Border <= free.width() &&
               window->height() + kit::detail::Title_Bar + kit::detail::Frame_Border <=
                   free.height();
    };
    const struct {
        int x, y, width, height;
    } cases[] = {{10, 10, 1024, 1}, {-1, -1, 0, 0}, {15, 15, 5000, 4000}, {3000, 2000, 400, 300}};
    for (const auto &c : cases) {
        w::WindowOpen(c.x, c.y, c.width, c.height, Window_Menu, "Placed", Toolbar);
        flush();
        QMainWindow *m = w::detail::main_window();
        EXPECT_TRUE(inside(m)) << c.x << "," << c.y << " " << c.width << "x" << c.height << ": "
                               << m->geometry().x() << "," << m->geometry().y() << " " << m->width()
                               << "x" << m->height();
    }
    int child = 0;
    w::WindowOpenChild(child, 3000, 2000, 900, 700, "Child");
    flush();
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->windowTitle() == "Child") {
            EXPECT_TRUE(inside(top));
        }
    }
    w::WindowCloseChild(child);

    // Kept on top, the window stays where it was.
    const QPoint before = w::detail::main_window()->pos();
    w::WindowStayOnTop(true);
    flush();
    EXPECT_TRUE(w::detail::main_window()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w::detail::main_window()->isVisible());
    EXPECT_EQ(w::detail::main_window()->pos(), before);
}

// Under a real window manager (Debian's openbox, when installed) the frame it adds, title bar
// included, lies on the screen: the kit places the frame, not the client area, at the asked
// position (tks opens at 10, 10), for a main window, a child and a dialog asked past the edge.
// The frames are the ones the X server has, awaited on a loaded machine's slow manager.
TEST_F(Windows, UnderAWindowManagerTheFrameLiesOnTheScreen) {
    const QString manager = QStandardPaths::findExecutable("openbox");
    if (manager.isEmpty())
        GTEST_SKIP() << "no window manager (openbox) installed";
    const lkrn_test_support::X_Display x = lkrn_test_support::open_x_display();
    ASSERT_TRUE(x) << "no connection to the X server";
    QProcess wm;
    wm.start(manager, {"--sm-disable", "--replace"});
    ASSERT_TRUE(wm.waitForStarted(60000));
    const auto stop_manager = [&wm] {
        wm.terminate();
        wm.waitForFinished(60000);
    };
    QElapsedTimer up;
    up.start();
    while (!lkrn_test_support::window_manager_up(x.get()) && up.elapsed() < 60000)
        QThread::msleep(20);
    if (!lkrn_test_support::window_manager_up(x.get())) {
        stop_manager();
        FAIL() << "the window manager did not name itself on the root window in a minute";
    }
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    // A window's frame once the manager has framed it and the frame has held `wanted` for
    // half a second (the kit moves it once it is framed), the events served meanwhile, up
    // to 20 s (a manager frames a window in milliseconds; the test's limit is two minutes);
    // else the last frame seen, or none.
    const auto framed = [&x](QWidget *window, const std::function<bool(const QRect &)> &wanted) {
        QElapsedTimer t, held;
        t.start();
        std::optional<QRect> seen;
        while (t.elapsed() < 20000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            const std::optional<QRect> now =
                window->isVisible() ? lkrn_test_support::x_frame(x.get(), window->winId())
                                    : std::nullopt;
            if (!now || !wanted(*now) || now != seen)
                held.start();
            else if (held.elapsed() >= 500)
                return now;
            seen = now;
            QThread::msleep(10);
        }
        return seen;
    };
    const auto on_screen = [&free](const QRect &f) { return free.contains(f); };
    const struct {
        int x, y, width, height;
    } cases[] = {{10, 10, 1024, 1}, {0, 0, 400, 300}, {-1, -1, 0, 0}, {3000, 2000, 400, 300}};
    // The window the fixture opened before the manager started: managed once it is up.
    framed(w::detail::main_window(), on_screen);
    bool first = true;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        w::WindowOpen(c.x, c.y, c.width, c.height, Window_Menu, "Kestrand Suite ToolBar", Toolbar);
        QMainWindow *m = w::detail::main_window();
        const bool at_point = c.x >= 0 && c.x < 100;
        const std::optional<QRect> f = framed(m, [&](const QRect &f) {
            return on_screen(f) && (!at_point || f.topLeft() == QPoint(c.x, c.y));
        });
        // With openbox installed a window it never frames is a failure, not a skip.
        if (first && !f) {
            stop_manager();
            FAIL() << "the window manager framed no window";
        }
        first = false;
        ASSERT_TRUE(f) << "not framed";
        EXPECT_TRUE(free.contains(*f))
            << f->x() << "," << f->y() << " " << f->width() << "x" << f->height();
        if (at_point) {
            EXPECT_EQ(f->topLeft(), QPoint(c.x, c.y));
        }
    }
    int child = 0;
    w::WindowOpenChild(child, 3000, 2000, 900, 700, "Child");
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowTitle() == "Child") {
            const std::optional<QRect> f = framed(top, on_screen);
            ASSERT_TRUE(f) << "the child was not framed";
            EXPECT_TRUE(free.contains(*f));
        }
    w::WindowCloseChild(child);
    // A dialog asked past the screen's corner.
    kit::Dialog_Resource d;
    d.number = 602;
    d.caption = "Placed dialog";
    d.fields.push_back({2000, kit::Field_Kind::Real, ""});
    kit::register_dialog(d);
    w::WDialogLoad(602);
    w::WDialogShow(3000, 2000, 0, w::Modeless);
    QDialog *dialog = w::detail::dialog_widget(602);
    ASSERT_NE(dialog, nullptr);
    const std::optional<QRect> f = framed(dialog, on_screen);
    ASSERT_TRUE(f) << "the dialog was not framed";
    EXPECT_TRUE(free.contains(*f));
    w::WDialogUnload(602);
    stop_manager();
}

TEST_F(Windows, ADialogInTheWindowIsShownWholeOrScrolled) {
    const auto form = [](int number, int rows) {
        kit::Dialog_Resource d;
        d.number = number;
        d.caption = "Form";
        for (int i = 0; i < rows; ++i) {
            d.fields.push_back({0, kit::Field_Kind::Label, "Value " + std::to_string(i + 1)});
            d.fields.push_back({2000 + i, kit::Field_Kind::Real, ""});
        }
        kit::register_dialog(d);
    };
    form(600, 4);
    form(601, 80);
    // A short form: the window shows it whole.
    w::WindowOpen(-1, -1, 300, 100, Window_Menu, "Form window", Toolbar);
    w::WDialogLoad(600);
    w::WDialogShowInWindow();
    flush();
    QWidget *short_form = w::detail::dialog_widget(600);
    EXPECT_GE(w::detail::pane(0)->height(), short_form->sizeHint().height());
    // A form taller than the screen: the window stays inside it and the form scrolls.
    w::WindowOpen(-1, -1, 0, 0, Window_Menu, "Form window", Toolbar);
    w::WDialogLoad(601);
    w::WDialogShowInWindow();
    flush();
    QMainWindow *m = w::detail::main_window();
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(m->frameGeometry().height(), free.height());
    auto *scroll =
        qobject_cast<QScrollArea *>(w::detail::dialog_widget(601)->parentWidget()->parentWidget());
    ASSERT_NE(scroll, nullptr);
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    w::WDialogUnload(601);
    flush();
    EXPECT_TRUE(w::detail::pane(0)->findChildren<QScrollArea *>().isEmpty());
}

TEST_F(Windows, SystemQueries) {
    EXPECT_EQ(w::IOsOpSystem(), w::OsLinux);
    EXPECT_EQ(w::IOsPathSeparator(), '/');
    const std::string dir = scratch("os");
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(w::IOsDirMake(dir + "/sub"));
    for (const char *f : {"run1.out", "run12.out", "run2.sum"})
        std::ofstream(dir + "/" + f) << "abc";
    EXPECT_EQ(w::IOsDirCount(dir, "run1*.out"), 2);
    EXPECT_EQ(w::IOsFileSize(dir + "/run1.out"), 3);
    EXPECT_EQ(w::IOsFileSize(dir + "/none"), -1);
    ASSERT_TRUE(w::IOsFileDate(dir + "/run1.out").has_value());
    EXPECT_GE(w::IOsFileDate(dir + "/run1.out")->year, 2024);
    ASSERT_TRUE(w::IOsCopyFile(dir + "/run1.out", dir + "/run1.pcr"));
    EXPECT_TRUE(w::IOsDeleteFile(dir + "/run1.pcr"));
    EXPECT_FALSE(w::IOsDeleteFile(dir + "/run1.pcr"));
    std::string here;
    w::IOsDirName(here);
    ASSERT_TRUE(w::IOsDirChange(dir));
    std::string now;
    w::IOsDirName(now);
    EXPECT_EQ(std::filesystem::path(now), std::filesystem::canonical(dir));
    w::IOsDirChange(here);
    std::filesystem::remove_all(dir);
}

} // namespace

namespace {

TEST_F(Windows, ToolbarsByPositionShareTheStateOfTheirCommands) {
    kit::register_toolbar({30104, "", 16, {{40001, "Open"}, {40099, "Drag"}}});
    w::WMenuSetState(40099, w::ItemEnabled, 0); // a command of no menu item
    w::WMenuToolbar(30104, 4);
    EXPECT_EQ(w::WInfoToolbar(w::ToolbarMain), Toolbar);
    EXPECT_EQ(w::WInfoToolbar(4), 30104);
    QToolBar *second = w::detail::toolbar_at(4);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->actions().size(), 2);
    EXPECT_FALSE(second->actions()[1]->isEnabled());
    EXPECT_EQ(w::WMenuGetState(40099, w::ItemEnabled), 0);
    // Greying the menu item greys its buttons on both bars.
    w::WMenuSetState(40001, w::ItemEnabled, 0);
    EXPECT_FALSE(second->actions()[0]->isEnabled());
    EXPECT_FALSE(w::detail::toolbar_at(w::ToolbarMain)->actions()[0]->isEnabled());
    const int loads = w::detail::toolbar_loads();
    w::WMenuToolbar(0, 4);
    EXPECT_EQ(w::WInfoToolbar(4), 0);
    EXPECT_EQ(w::detail::toolbar_at(4), nullptr);
    EXPECT_EQ(w::detail::toolbar_loads(), loads);
    w::WMenuToolbar(30104, 4);
    EXPECT_EQ(w::detail::toolbar_loads(), loads + 1);
    EXPECT_FALSE(w::detail::toolbar_at(4)->actions()[0]->isEnabled());
}

TEST_F(Windows, ButtonsKeepTheCheckStateAndItemsTheirShortcut) {
    kit::register_toolbar({30106, "", 16, {{40099, "Drag"}}});
    w::WMenuSetState(40099, w::ItemChecked, 1); // a command of no menu item
    w::WMenuToolbar(30106, 2);
    QAction *button = w::detail::toolbar_at(2)->actions()[0];
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(w::WMenuGetState(40099, w::ItemChecked), 1);
    // A press does not change what the program checked.
    button->trigger();
    EXPECT_TRUE(button->isChecked());
    w::WMenuSetState(40099, w::ItemChecked, 0);
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(w::WMenuGetState(40099, w::ItemChecked), 0);
    drain();

    w::WindowClose();
    kit::register_menu({30009, {{40001, "Open\bCtrl+O", "", false, true, {}}}});
    w::WindowOpen(-1, -1, 400, 300, 30009, "Shortcuts");
    QAction *open = action("Open");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->shortcut(), QKeySequence("Ctrl+O"));
}

TEST_F(Windows, ItemTextsCursorsAndTheButtonPressSwitch) {
    w::WMenuSetString(40007, "1. <Empty>");
    EXPECT_EQ(w::WMenuGetString(40007), "1. <Empty>");
    ASSERT_NE(action("1. <Empty>"), nullptr);
    w::WCursorShape(w::CurCrossHair);
    EXPECT_EQ(w::WInfoCursor(), w::CurCrossHair);
    EXPECT_EQ(w::detail::pane(0)->cursor().shape(), Qt::CrossCursor);
    EXPECT_TRUE(w::detail::message_enabled(w::MouseButDown));
    w::WMessageEnable(w::MouseButDown, 0);
    EXPECT_FALSE(w::detail::message_enabled(w::MouseButDown));
    w::detail::reset_messages();
    EXPECT_TRUE(w::detail::message_enabled(w::MouseButDown));
}

TEST_F(Windows, AStopWhileWaitingForAMessageLeavesNoLoopBehind) {
    static char name[] = "kestrand";
    static char *argv[] = {name, nullptr};
    const int status = kit::kit_main(1, argv, [] {
        later([] { kit::kit_guard([] { throw lkrn_runtime::Program_Stop("Stopped", 4); }); });
        int itype = 0;
        w::Win_Message msg;
        w::WMessage(itype, msg);
        return 0;
    });
    EXPECT_EQ(status, 4);
    // A message that comes after must not quit the loop the stop ended.
    w::detail::post(w::CloseRequest, {});
    int itype = 0;
    w::Win_Message msg;
    w::WMessagePeek(itype, msg);
    EXPECT_EQ(itype, w::CloseRequest);
}

TEST_F(Windows, LaterStepsRunInsideTheWaitingLoopAndPostItsMessages) {
    // The steps run in order, each inside the loop that waits, after the loop started; a
    // message of a kind switched off is not queued, as the window would not send it.
    std::vector<std::string> order;
    w::WMessageEnable(w::MouseMove, 0);
    w::WMessageLater(20, [&] {
        order.push_back("first");
        w::Win_Message m;
        m.win = 7;
        m.x = 3;
        w::WMessagePost(w::MouseMove, m);
        w::WMessageLater(20, [&order, m]() mutable {
            order.push_back("second");
            m.value1 = 40004;
            w::WMessagePost(w::MenuSelect, m);
        });
    });
    order.push_back("waiting");
    int itype = 0;
    w::Win_Message msg;
    w::WMessage(itype, msg);
    EXPECT_EQ(order, (std::vector<std::string>{"waiting", "first", "second"}));
    EXPECT_EQ(itype, w::MenuSelect);
    EXPECT_EQ(msg.win, 7);
    EXPECT_EQ(msg.value1, 40004);
    w::WMessagePeek(itype, msg);
    EXPECT_EQ(itype, 0);
}

} // namespace

namespace {

TEST_F(Windows, ChildWindowWithItsOwnToolbarAndStatusBar) {
    kit::register_toolbar({30105, "", 16, {{40127, "Scan"}, {0, ""}, {40131, "Next"}}});
    int child = 0;
    w::WindowOpenChild(child, -1, -1, 400, 300, "Child");
    w::WMenuToolbar(30105);
    const int widths[] = {5000, 5000};
    w::WindowStatusBarParts(widths);
    w::WindowOutStatusBar(2, "( 1 / 004 )");
    w::WMenuSetState(40131, w::ItemEnabled, 0);
    flush();
    // The main window keeps its own bar and status bar.
    EXPECT_EQ(w::WInfoToolbar(w::ToolbarMain), Toolbar);
    EXPECT_TRUE(w::detail::status_parts().empty());
    QToolBar *bar = w::detail::child_toolbar(child);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 3);
    EXPECT_FALSE(bar->actions()[2]->isEnabled());
    const auto parts = w::detail::status_parts(child);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(static_cast<QLabel *>(parts[1])->text().toStdString(), "( 1 / 004 )");
    // A child's title changes without the main window's.
    const QString main_title = w::detail::main_window()->windowTitle();
    w::WindowTitle(child, "HKL 1  0  2");
    EXPECT_EQ(w::detail::pane(child)->window()->windowTitle().toStdString(), "HKL 1  0  2");
    EXPECT_EQ(w::detail::main_window()->windowTitle(), main_title);
    // Its buttons speak for the child.
    drain();
    bar->actions()[0]->trigger();
    int itype = 0;
    w::Win_Message m;
    w::WMessagePeek(itype, m);
    EXPECT_EQ(itype, w::MenuSelect);
    EXPECT_EQ(m.value1, 40127);
    EXPECT_EQ(m.win, child);
    // Closed, its buttons no longer follow the command's state.
    w::WindowCloseChild(child);
    flush();
    w::WMenuSetState(40131, w::ItemEnabled, 1);
    EXPECT_EQ(w::WMenuGetState(40131, w::ItemEnabled), 1);
}

} // namespace
