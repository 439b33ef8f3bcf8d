// The records-and-callbacks face: menus and tool bars from records, the command callback,
// mouse routines under a mask with the kit's rubber band, item-built dialogs, scroll
// windows, drawing in fractions and the stop exception leaving the loop.
#include "gui-kit/realwin.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>

#include <filesystem>

#include "gui-kit/kit_app.h"
#include "library/runtime/program_stop.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace rw = lkrn_realwin;
namespace kit = lkrn_gui_kit;

// The visible dialog the kit opened, once there is one.
QDialog *open_dialog() {
    // Hidden dialogs are passed over, so one that was closed but not yet deleted is not taken for
    // the open one. The result is null when there is none, which callers assert on.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = dynamic_cast<QDialog *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// Sends a move with the given buttons held, which a drag needs. sendEvent delivers it before
// returning, so the event can live on the stack and the effect can be checked at once.
void send_move(QWidget *w, QPoint p, Qt::MouseButtons held) {
    QMouseEvent e(QEvent::MouseMove, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::NoButton, held,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Builds one main window from records before each test: a nested menu, a three-entry tool bar, a
// status bar, and paint, close and command callbacks. The records are members because tests go on
// to change them through the update routines, and the command callback writes into the fixture
// through this.
class Real_Win : public lkrn_test_support::Kit_Test {
protected:
    rw::Menu_Item_Type bar[1], file_menu[3], open_menu[1];
    rw::Tool_Bitmap_Type standard;
    rw::Tool_Bar_Item_Type tools[3];
    rw::Status_Item_Type status[2];
    // The command numbers the callback received, in order; tests read the last one to see what a
    // click sent.
    std::vector<int> commands;
    rw::Window main = 0;

    void SetUp() override {
        Kit_Test::SetUp();
        rw::initialize_realwin();
        // Menus are filled from the inside out: open_menu before file_menu, file_menu before bar,
        // so each array is complete when it is handed to its parent.
        rw::set_menu_item(open_menu[0], "Open &KS_MIC file", "Open a MIC file", std::nullopt, {},
                          105);
        rw::set_menu_item(file_menu[0], "Open &Microstructural file", "Microstructure",
                          std::nullopt, open_menu);
        // A separator has no text, help or command number, only its flag.
        rw::set_menu_item(file_menu[1], std::nullopt, std::nullopt, std::nullopt, {}, std::nullopt,
                          rw::MF_SEPARATOR);
        rw::set_menu_item(file_menu[2], "&Open pattern file", "Open pattern file", "ctrl+f", {},
                          101, rw::MF_CHECKED);
        rw::set_menu_item(bar[0], "&File", "File and high-level functions", std::nullopt,
                          file_menu);
        rw::set_tool_bitmap_item(standard, std::nullopt, 0);
        // The tooltip is 50 + 100 = 150 characters long, so that the cut at 128 can be seen.
        rw::set_toolbar_item(tools[0], &standard, 8, 101, std::nullopt, std::nullopt,
                             "This button will open a file in a scrolling window" +
                                 std::string(100, '.'));
        rw::set_toolbar_item(tools[1], nullptr, std::nullopt, std::nullopt, rw::TBSTYLE_SEP);
        // Hidden at the start; the menu test later shows it and renames it through
        // update_toolbar_item.
        rw::set_toolbar_item(tools[2], &standard, 9, 2001, std::nullopt, rw::TBSTATE_HIDDEN,
                             "Left");
        rw::set_status_item(status[0], 0.5f, rw::Status_Text, "Mouse: Left : select point");
        rw::set_status_item(status[1], 0.25f, rw::Status_Date);
        main = rw::create_main_window(
            "Curvista [test]", bar, status, tools, 0.1f, 0.1f, 0.5f, 0.5f,
            rw::create_brush(0xFFFFFF),
            [](rw::Window w) {
                // Paints a red square from 0.1 to 0.3 of the pane over the white brush. The
                // drawing test relies on 0.2 being inside it and 0.5 outside.
                rw::Graphics_Context gc = rw::start_autopaint(w);
                rw::select_brush(gc, rw::create_brush(rw::rgb(255, 0, 0)));
                rw::fill_rectangle(gc, 0.1f, 0.1f, 0.3f, 0.3f);
                rw::end_autopaint(gc);
                return 0;
            },
            [](rw::Window) { return 1; },
            [this](int &id, int &, int &, int &) {
                // Each command is recorded, and then 1 is returned for those dealt with here.
                // Returning 0 for Exit_Command passes it on to the kit, which closes the window.
                commands.push_back(id);
                return id == rw::Exit_Command ? 0 : 1;
            });
        flush();
    }
    void TearDown() override {
        // The menu test closes the main window itself, so it may already be gone here.
        if (rw::window_exists(main))
            rw::destroy_window(main);
        Kit_Test::TearDown();
    }
    // The kit hands out only a window number, so the Qt window is found by its title. The result
    // is null once that window is gone.
    QMainWindow *frame() const {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *m = dynamic_cast<QMainWindow *>(w);
                m && m->windowTitle() == "Curvista [test]")
                return m;
        return nullptr;
    }
    // The cast gives null if the central widget is not a Pane. The frame must still exist, as it
    // is used unchecked.
    kit::detail::Pane *pane() const {
        return dynamic_cast<kit::detail::Pane *>(frame()->centralWidget());
    }
};

TEST_F(Real_Win, MenuRecordsAndTheCommandCallback) {
    // Neither record was given this flag: set_menu_item sets it by itself when an item has a
    // submenu.
    EXPECT_EQ(bar[0].flags, rw::MF_POPUP);
    EXPECT_EQ(file_menu[0].flags, rw::MF_POPUP);
    EXPECT_EQ(file_menu[2].accelerator, "ctrl+f");
    ASSERT_NE(frame(), nullptr);
    const auto menus = frame()->menuBar()->actions();
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0]->text().toStdString(), "&File");
    const auto items = menus[0]->menu()->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_NE(items[0]->menu(), nullptr);
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_TRUE(items[2]->isChecked());
    EXPECT_EQ(items[2]->shortcut(), QKeySequence("Ctrl+F"));

    // Qt flips a checkable action when it is triggered, so the check mark still being there
    // afterwards means the kit has put the record's state back.
    items[2]->trigger();
    EXPECT_EQ(commands, std::vector<int>({101}));
    EXPECT_TRUE(items[2]->isChecked()); // the program's state, not a toggle
    // The new flags replace the old ones as a whole: MF_GRAYED alone disables the item and also
    // takes its check mark away.
    rw::update_menu_item(file_menu[2], rw::MF_GRAYED);
    EXPECT_FALSE(items[2]->isEnabled());
    EXPECT_FALSE(items[2]->isChecked());
    rw::change_menu_item_enable(file_menu[2], true);
    EXPECT_TRUE(items[2]->isEnabled());
    items[0]->menu()->actions()[0]->trigger();
    EXPECT_EQ(commands.back(), 105);
    // A check box only on an item that was ever checked.
    EXPECT_TRUE(items[2]->isCheckable());
    EXPECT_FALSE(items[0]->menu()->actions()[0]->isCheckable());

    // A tool bar of records: tooltips cut at 128, hidden buttons, the same callback.
    auto *tb = frame()->findChild<QToolBar *>();
    ASSERT_NE(tb, nullptr);
    const auto buttons = tb->actions();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons[0]->toolTip().size(), 128);
    EXPECT_TRUE(buttons[1]->isSeparator());
    EXPECT_FALSE(buttons[2]->isVisible());
    // The state is replaced too, so TBSTATE_ENABLED without the hidden flag brings the button into
    // view. The QAction fetched earlier stays valid and shows the new tip.
    rw::update_toolbar_item(tools[2], rw::TBSTATE_ENABLED, "Right");
    EXPECT_TRUE(buttons[2]->isVisible());
    EXPECT_EQ(buttons[2]->toolTip().toStdString(), "Right");
    buttons[2]->trigger();
    EXPECT_EQ(commands.back(), 2001);

    // Exit, left to the kit by the callback, closes the main window through its close
    // routine, and the loop ends.
    EXPECT_EQ(rw::realwin_knows_command(rw::Exit_Command), 1);
    rw::Tool_Bar_Item_Type quit[1];
    rw::set_toolbar_item(quit[0], &standard, 6, rw::Exit_Command, std::nullopt, std::nullopt,
                         "Quit");
    // The new bar takes the old one's place. The step below presses the first button of the bar it
    // finds, which has to be Quit and not the former command 101.
    rw::set_toolbar(quit);
    // Tells only that the queued step ran; whether the window really closed is checked through
    // window_exists.
    bool closed = false;
    // Queued before the loop starts, because realwin_loop doesn't return until the window is
    // closed from inside it.
    later([&] {
        closed = true;
        frame()->findChild<QToolBar *>()->actions()[0]->trigger();
    });
    rw::realwin_loop();
    EXPECT_TRUE(closed);
    EXPECT_EQ(commands.back(), rw::Exit_Command);
    EXPECT_FALSE(rw::window_exists(main));
}

TEST_F(Real_Win, MouseRoutinesUnderAMask) {
    // The callback adds to both lists, so entry i of each belongs to the same event; they are
    // cleared together before starts is read.
    std::vector<std::pair<int, rw::Box>> events;
    std::vector<QPoint> starts;
    auto proc = [&](int ev, int sx, int sy, int, int, rw::Window, const rw::Box &b, int) {
        events.emplace_back(ev, b);
        starts.emplace_back(sx, sy);
        return 0;
    };
    // The mask is the sum of the events wanted: 0x8000 a dragged box, 0x1000 a move, 0x0800 a
    // right click and 0x0200 a left click make 0x9A00.
    rw::capture_mouse_events(main, proc, 0x9A00);
    QWidget *p = pane();
    // A box dragged from the lower right to the upper left.
    QTest::mousePress(p, Qt::LeftButton, {}, QPoint(200, 150));
    send_move(p, QPoint(120, 100), Qt::LeftButton);
    send_move(p, QPoint(50, 40), Qt::LeftButton);
    QTest::mouseRelease(p, Qt::LeftButton, {}, QPoint(50, 40));
    // The whole drag gives a single event: the moves with the button held and the release are not
    // reported as moves or a click.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, 0x8000);
    // The corners are put in order whichever way the drag went: from (200, 150) to (50, 40) the
    // box is still 50, 40, 200, 150.
    EXPECT_EQ(events[0].second.x1, 50);
    EXPECT_EQ(events[0].second.y1, 40);
    EXPECT_EQ(events[0].second.x2, 200);
    EXPECT_EQ(events[0].second.y2, 150);
    events.clear();
    starts.clear();
    QTest::mouseClick(p, Qt::LeftButton, {}, QPoint(30, 20));
    QTest::mouseClick(p, Qt::RightButton, {}, QPoint(31, 21));
    send_move(p, QPoint(60, 70), Qt::NoButton);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].first, 0x200);
    EXPECT_EQ(starts[0], QPoint(30, 20));
    EXPECT_EQ(events[1].first, 0x800);
    EXPECT_EQ(events[2].first, 0x1000);
    EXPECT_EQ(starts[2], QPoint(60, 70));
    float fx = 0, fy = 0;
    // The halves and quarters are whole pixels, so on an odd size they miss the exact fraction a
    // little; hence the tolerance.
    rw::point_to_portion(main, p->width() / 2, p->height() / 4, fx, fy);
    EXPECT_NEAR(fx, 0.5, 0.01);
    EXPECT_NEAR(fy, 0.25, 0.01);

    // Without 0x8000 in the mask a drag gives no box; outside the mask nothing comes.
    events.clear();
    // Capturing again replaces the earlier mask. With left clicks alone wanted, the drag counts
    // neither as a box nor as a click, and the right click is dropped.
    rw::capture_mouse_events(main, proc, 0x0200);
    QTest::mousePress(p, Qt::LeftButton, {}, QPoint(200, 150));
    send_move(p, QPoint(50, 40), Qt::LeftButton);
    QTest::mouseRelease(p, Qt::LeftButton, {}, QPoint(50, 40));
    QTest::mouseClick(p, Qt::RightButton, {}, QPoint(31, 21));
    EXPECT_TRUE(events.empty());
    // The left click after this was inside the last mask, so its silence is due to the release.
    rw::release_mouse_events(main);
    QTest::mouseClick(p, Qt::LeftButton, {}, QPoint(30, 20));
    EXPECT_TRUE(events.empty());
}

TEST_F(Real_Win, ItemBuiltDialogReturnsTheTypedTextAndTheCheckBox) {
    // The items hold pointers to these two variables, which give the fields their starting values
    // and receive the results on OK. They must outlive the dialog_box calls.
    std::string name = "old";
    int keep = 0;
    rw::Dialog_Item_Type items[5];
    rw::set_dialog_item(items[0], rw::Item_Kind::Bold_Text, "File name:");
    rw::set_dialog_item(items[1], rw::Item_Kind::Edit, "", &name, nullptr, 0, 30);
    rw::set_dialog_item(items[2], rw::Item_Kind::Check_Box, "Keep the file", nullptr, &keep);
    rw::set_dialog_item(items[3], rw::Item_Kind::Ok, "OK");
    rw::set_dialog_item(items[4], rw::Item_Kind::Cancel, "Cancel");
    // dialog_box blocks until the dialog closes, so the person's part is queued first and runs
    // while the dialog is open.
    later([] {
        QDialog *d = open_dialog();
        ASSERT_NE(d, nullptr);
        auto *e = d->findChild<QLineEdit *>();
        EXPECT_EQ(e->text().toStdString(), "old");
        // Cleared first, or the typed name would be added to "old".
        e->clear();
        QTest::keyClicks(e, "PbSO4.dat");
        // Space toggles the focused box, taking keep from 0 to 1.
        QTest::keyClick(d->findChild<QCheckBox *>(), Qt::Key_Space);
        for (QPushButton *b : d->findChildren<QPushButton *>())
            if (b->text() == "OK")
                QTest::mouseClick(b, Qt::LeftButton);
    });
    EXPECT_EQ(rw::dialog_box(items, "Save", true), rw::IDOK);
    EXPECT_EQ(name, "PbSO4.dat");
    EXPECT_EQ(keep, 1);

    later([] {
        QDialog *d = open_dialog();
        ASSERT_NE(d, nullptr);
        QTest::keyClicks(d->findChild<QLineEdit *>(), "xyz");
        for (QPushButton *b : d->findChildren<QPushButton *>())
            if (b->text() == "Cancel")
                QTest::mouseClick(b, Qt::LeftButton);
    });
    // Cancel returns 2 and leaves the variable alone: the typed "xyz" is lost and the name from
    // the first round stays.
    EXPECT_EQ(rw::dialog_box(items, "Save", true), 2);
    EXPECT_EQ(name, "PbSO4.dat");
}

// The dialog's texts are UTF-8 as the file names are (bytes that are none shown as Latin-1):
// each is shown as its characters and comes back from OK with the bytes it went in with, a
// combo's chosen entry too; a name typed comes back in UTF-8.
TEST_F(Real_Win, DialogTextsKeepTheirBytesThroughOk) {
    // Each case pairs the bytes handed in with the characters expected on screen: the two bytes C3
    // A4, for example, are the one character U+00E4.
    const struct {
        const char *bytes, *shown;
    } cases[] = {
        {"/data/Messdaten M\xc3\xa4rz/PbSO4.dat", "/data/Messdaten M\u00e4rz/PbSO4.dat"},
        {"\xc3\x85ngstr\xc3\xb6m 1.5406 \xc3\x85", "\u00c5ngstr\u00f6m 1.5406 \u00c5"},
        {"/home/\xe5\xb1\xb1\xe7\x94\xb0/run 3.xy", "/home/\u5c71\u7530/run 3.xy"},
        {"plain ascii", "plain ascii"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        std::string name = c.bytes, picked;
        // A combo's choice counts from 1, so 2 picks the second entry, the one under test. picked
        // starts empty and is filled on OK with that entry's text.
        int choice = 2;
        rw::Dialog_Item_Type items[5];
        rw::set_dialog_item(items[0], rw::Item_Kind::Text, c.bytes);
        rw::set_dialog_item(items[1], rw::Item_Kind::Edit, "", &name, nullptr, 0, 40);
        rw::set_dialog_item(items[2], rw::Item_Kind::Combo, "", &picked, &choice);
        items[2].entries = {"first", c.bytes};
        rw::set_dialog_item(items[3], rw::Item_Kind::Ok, "OK");
        rw::set_dialog_item(items[4], rw::Item_Kind::Cancel, "Cancel");
        later([&] {
            QDialog *d = open_dialog();
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->windowTitle(), QString::fromUtf8(c.shown));
            EXPECT_EQ(d->findChild<QLineEdit *>()->text(), QString::fromUtf8(c.shown));
            EXPECT_EQ(d->findChild<QComboBox *>()->currentText(), QString::fromUtf8(c.shown));
            // The dialog's labels are searched as a group, so the check doesn't depend on which of
            // them is the text item.
            bool label = false;
            for (QLabel *l : d->findChildren<QLabel *>())
                label = label || l->text() == QString::fromUtf8(c.shown);
            EXPECT_TRUE(label);
            for (QPushButton *b : d->findChildren<QPushButton *>())
                if (b->text() == "OK")
                    QTest::mouseClick(b, Qt::LeftButton);
        });
        EXPECT_EQ(rw::dialog_box(items, c.bytes, true), rw::IDOK);
        EXPECT_EQ(name, c.bytes);
        EXPECT_EQ(picked, c.bytes);
    }
    // An older file's Latin-1 is shown as its letters; a name typed comes back in UTF-8.
    std::string name = "Gr\xfcn.dat", picked;
    // In the name and the entry, the byte FC cannot occur in UTF-8, so both are read as Latin-1,
    // where it is U+00FC.
    int choice = 1;
    rw::Dialog_Item_Type items[3];
    rw::set_dialog_item(items[0], rw::Item_Kind::Edit, "", &name, nullptr, 0, 40);
    rw::set_dialog_item(items[1], rw::Item_Kind::Combo, "", &picked, &choice);
    items[1].entries = {"Gr\xfcn"};
    rw::set_dialog_item(items[2], rw::Item_Kind::Ok, "OK");
    later([] {
        QDialog *d = open_dialog();
        ASSERT_NE(d, nullptr);
        auto *e = d->findChild<QLineEdit *>();
        EXPECT_EQ(e->text(), QString::fromUtf8("Gr\u00fcn.dat"));
        EXPECT_EQ(d->findChild<QComboBox *>()->currentText(), QString::fromUtf8("Gr\u00fcn"));
        // Replaces the whole text. The new name comes back with C3 A4, while the combo, left
        // untouched, still returns its single byte FC.
        e->setText(QString::fromUtf8("M\u00e4rz.dat"));
        for (QPushButton *b : d->findChildren<QPushButton *>())
            if (b->text() == "OK")
                QTest::mouseClick(b, Qt::LeftButton);
    });
    EXPECT_EQ(rw::dialog_box(items, "", true), rw::IDOK);
    EXPECT_EQ(name, "M\xc3\xa4rz.dat");
    EXPECT_EQ(picked, "Gr\xfcn");
}

// A bar's callback rewrites the text beside it while the dialog is open; a button with a
// callback fills a field and leaves the dialog open; only OK hands the position over.
TEST_F(Real_Win, ScrollBarsAndButtonCallbacksInAnOpenDialog) {
    int thickness = 3;
    std::string path = "old";
    // Counts the runs of the bar's callback, to show that neither opening the dialog nor pressing
    // OK sets it off.
    int moves = 0;
    rw::Dialog_Item_Type items[7];
    rw::set_dialog_item(items[0], rw::Item_Kind::Text, "Frame line thickness:");
    // The callback finds its neighbour by position: index is the bar's own, 1, and index + 1 is
    // the text showing its value. Moving items in the array would break this, as it would the
    // button's index - 1 below.
    rw::set_scroll_bar_item(
        items[1], &thickness, 0, 9, 1,
        [&moves](rw::Window dialog, std::span<rw::Dialog_Item_Type> its, int index) {
            ++moves;
            its[index + 1].text = std::to_string(its[index].position);
            // Changing the record alone doesn't alter the open dialog; this call carries the new
            // text to its label.
            rw::update_dialog_item(dialog, its, index + 1);
            return 1;
        });
    rw::set_dialog_item(items[2], rw::Item_Kind::Text, "3");
    rw::set_dialog_item(items[3], rw::Item_Kind::Edit, "", &path, nullptr, 0, 30);
    rw::set_dialog_item(items[4], rw::Item_Kind::Button, "Browse");
    // The edit item is bound to path, so setting path and updating item index - 1, which is 4 - 1
    // = 3, shows the new text in the field.
    items[4].proc = [&path](rw::Window dialog, std::span<rw::Dialog_Item_Type> its, int index) {
        path = "/opt/viewer";
        rw::update_dialog_item(dialog, its, index - 1);
        return 1;
    };
    rw::set_dialog_item(items[5], rw::Item_Kind::Ok, "OK");
    rw::set_dialog_item(items[6], rw::Item_Kind::Cancel, "Cancel");
    auto press = [](QDialog *d, const char *name) {
        for (QPushButton *b : d->findChildren<QPushButton *>())
            if (b->text() == name)
                QTest::mouseClick(b, Qt::LeftButton);
    };
    later([&] {
        QDialog *d = open_dialog();
        ASSERT_NE(d, nullptr);
        auto *bar = d->findChild<QScrollBar *>();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->value(), 3);
        EXPECT_EQ(bar->minimum(), 0);
        EXPECT_EQ(bar->maximum(), 9);
        // One step of 1 takes the bar from 3 to 4 and runs the callback for the first time.
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); // the arrow's click
        QLabel *value = nullptr;
        for (QLabel *l : d->findChildren<QLabel *>())
            if (l->text() == "4")
                value = l;
        EXPECT_NE(value, nullptr) << "the value text follows the bar at once";
        // The bar's position is kept in its record while the dialog is open; the bound variable
        // changes only with OK.
        EXPECT_EQ(thickness, 3);
        press(d, "Browse");
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->findChild<QLineEdit *>()->text().toStdString(), "/opt/viewer");
        // The second and last move. The callback has then run twice and the text beside the bar
        // has gone from 3 to 4 to 7.
        bar->setValue(7);
        press(d, "OK");
    });
    EXPECT_EQ(rw::dialog_box(items, "Select frame features:", true), rw::IDOK);
    EXPECT_EQ(thickness, 7);
    EXPECT_EQ(moves, 2);
    EXPECT_EQ(items[2].text, "7");

    later([&] {
        QDialog *d = open_dialog();
        ASSERT_NE(d, nullptr);
        // The same records are used again, and the bar opens at the value handed over by the first
        // OK.
        EXPECT_EQ(d->findChild<QScrollBar *>()->value(), 7);
        d->findChild<QScrollBar *>()->setValue(0);
        press(d, "Cancel");
    });
    EXPECT_EQ(rw::dialog_box(items, "Select frame features:", true), 2);
    EXPECT_EQ(thickness, 7) << "Cancel hands nothing over";
}

// A spin field shows the number of its text within its range and hands its text back.
TEST_F(Real_Win, ASpinFieldWithItsRangeStepAndDecimals) {
    // The field is bound to a string, not a number: "0.7" is shown with two decimals as 0.70, one
    // step of 0.01 makes it 0.71, and the text "0.71" comes back.
    std::string width = "0.7";
    rw::Dialog_Item_Type items[3];
    rw::set_spin_field(items[0], &width, 0.2, 0.8, 0.01, 2, 4);
    rw::set_dialog_item(items[1], rw::Item_Kind::Ok, "OK");
    rw::set_dialog_item(items[2], rw::Item_Kind::Cancel, "Cancel");
    auto press = [](QDialog *d, const char *name) {
        for (QPushButton *b : d->findChildren<QPushButton *>())
            if (b->text() == name)
                QTest::mouseClick(b, Qt::LeftButton);
    };
    later([&] {
        QDialog *d = open_dialog();
        ASSERT_NE(d, nullptr);
        auto *spin = d->findChild<QDoubleSpinBox *>();
        ASSERT_NE(spin, nullptr);
        EXPECT_EQ(spin->text().toStdString(), "0.70");
        EXPECT_DOUBLE_EQ(spin->maximum(), 0.8);
        spin->stepUp();
        press(d, "OK");
    });
    EXPECT_EQ(rw::dialog_box(items, "", true), rw::IDOK);
    EXPECT_EQ(width, "0.71");
    later([&] {
        QDialog *d = open_dialog();
        ASSERT_NE(d, nullptr);
        auto *spin = d->findChild<QDoubleSpinBox *>();
        // 0.95 lies above the top of the range and is held at 0.80. Cancel then throws that away
        // too, and width stays 0.71.
        spin->setValue(0.95);
        EXPECT_EQ(spin->text().toStdString(), "0.80") << "held in its range";
        press(d, "Cancel");
    });
    EXPECT_EQ(rw::dialog_box(items, "", true), 2);
    EXPECT_EQ(width, "0.71");
}

// Items given a place keep its rows and columns: boxes in two columns, their labels beside them,
// OK and Cancel on one row below.
TEST_F(Real_Win, PlacedItemsKeepTheirRowsAndColumns) {
    int a = 1, b = 0, c = 1;
    rw::Dialog_Item_Type items[7];
    rw::set_dialog_item(items[0], rw::Item_Kind::Bold_Text, "Header");
    rw::set_dialog_item(items[1], rw::Item_Kind::Check_Box, "", nullptr, &a);
    rw::set_dialog_item(items[2], rw::Item_Kind::Text, "first");
    rw::set_dialog_item(items[3], rw::Item_Kind::Check_Box, "", nullptr, &b);
    rw::set_dialog_item(items[4], rw::Item_Kind::Check_Box, "third", nullptr, &c);
    rw::set_dialog_item(items[5], rw::Item_Kind::Ok, "OK");
    rw::set_dialog_item(items[6], rw::Item_Kind::Cancel, "Cancel");
    // One x, y pair per item, in item order. The pair -1, -1 means no place, and such an item
    // flows above the placed ones. Equal y values make a row and equal x values a column: OK and
    // Cancel share y 35.
    const int places[7][2] = {{-1, -1},  {10, 10},  {20, 10}, {10, 20},
                              {110, 10}, {110, 35}, {160, 35}};
    for (int i = 0; i < 7; ++i) {
        items[i].x = places[i][0];
        items[i].y = places[i][1];
    }
    later([&] {
        QDialog *d = open_dialog();
        ASSERT_NE(d, nullptr);
        // Makes the layout settle before positions are measured.
        d->adjustSize();
        const auto boxes = d->findChildren<QCheckBox *>();
        ASSERT_EQ(boxes.size(), 3);
        // The dialog has just two labels and two push buttons, so whatever is not "first" or "OK"
        // must be the other one.
        QLabel *first = nullptr, *header = nullptr;
        for (QLabel *l : d->findChildren<QLabel *>())
            (l->text() == "first" ? first : header) = l;
        QPushButton *ok = nullptr, *cancel = nullptr;
        for (QPushButton *p : d->findChildren<QPushButton *>())
            (p->text() == "OK" ? ok : cancel) = p;
        ASSERT_TRUE(first && header && ok && cancel);
        // Positions are taken relative to the dialog, so widgets with different parents can be
        // compared.
        const auto at = [d](QWidget *w) { return w->mapTo(d, QPoint(0, 0)); };
        // Rows are compared by their middles, because a box with a label and one without may
        // differ in height.
        const auto middle = [&](QWidget *w) { return at(w).y() + w->height() / 2; };
        EXPECT_NEAR(middle(boxes[0]), middle(boxes[2]), 2) << "one row at y 10";
        EXPECT_GT(at(boxes[2]).x(), at(first).x()) << "x 110 right of x 20";
        EXPECT_GT(at(first).x(), at(boxes[0]).x());
        EXPECT_GT(at(boxes[1]).y(), at(boxes[0]).y());
        EXPECT_EQ(at(boxes[1]).x(), at(boxes[0]).x());
        EXPECT_LT(at(header).y(), at(boxes[0]).y()) << "the flowed items first";
        EXPECT_EQ(at(ok).y(), at(cancel).y());
        EXPECT_GT(at(ok).y(), at(boxes[1]).y());
        EXPECT_GT(at(cancel).x(), at(ok).x());
        // Only b starts at 0 among the second column of values to change, so its turning 1 shows
        // that the second box is bound to it.
        boxes[1]->setChecked(true);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_EQ(rw::dialog_box(items, "", true), rw::IDOK);
    EXPECT_EQ(b, 1);
}

// The screenshots' picture of a modal dialog, which is then closed as cancelled.
TEST_F(Real_Win, AModalDialogPicturedAndCancelled) {
    int on = 0;
    rw::Dialog_Item_Type items[2];
    rw::set_dialog_item(items[0], rw::Item_Kind::Check_Box, "X Grid ", nullptr, &on);
    rw::set_dialog_item(items[1], rw::Item_Kind::Ok, "OK");
    const std::string folder = scratch("pictures");
    std::filesystem::create_directories(folder);
    // Starts at 0, a value that neither OK nor Cancel returns here, so the 2 below proves that
    // dialog_box came back as cancelled.
    int pressed = 0;
    EXPECT_EQ(kit::save_dialog_picture(folder, "grid",
                                       [&] { pressed = rw::dialog_box(items, "- Plot Grid - "); }),
              1);
    EXPECT_EQ(pressed, 2);
    EXPECT_TRUE(std::filesystem::exists(folder + "/grid.png"));
    // A routine that opens no dialog gives a count of 0 pictures and does not hang waiting for
    // one.
    EXPECT_EQ(kit::save_dialog_picture(folder, "none", [] {}), 0);
}

TEST_F(Real_Win, BoxesFileDialogsColoursAndSpawnThroughTheSeam) {
    // Answers are button positions from the left: with Yes and No, 1 is IDYES and 2 is IDNO; with
    // OK alone, 1 is IDOK.
    answer(1);
    EXPECT_EQ(rw::message_box("Do you really want to quit Curvista?",
                              "Curvista message: ", rw::MB_YESNO | rw::MB_ICONQUESTION),
              rw::IDYES);
    // The title's trailing blank is dropped on the way.
    EXPECT_EQ(asked().back().title, "Curvista message:");
    EXPECT_EQ(asked().back().icon, kit::Box_Icon::Question);
    answer(2);
    EXPECT_EQ(rw::message_box("Quit?", "Curvista message: ", rw::MB_YESNO), rw::IDNO);
    answer(1);
    EXPECT_EQ(rw::message_box("Done", "Curvista message: "), rw::IDOK);

    const rw::File_Filter filters[] = {{"Data files", "*.dat;*.xy"}, {"All files", "*.*"}};
    kit::Kit_Answer chosen;
    chosen.path = "/data/pbso4.dat";
    answers.push_back(chosen);
    // Used both ways: with the folder it makes the starting path "/data/last.dat", and the chosen
    // path then replaces it.
    std::string name = "last.dat";
    EXPECT_EQ(
        rw::get_open_file_name(name, "Open pattern file", "/data", filters, rw::OFN_FILEMUSTEXIST),
        1);
    EXPECT_EQ(name, "/data/pbso4.dat");
    // The filters are joined as name and patterns in turn, with a bar after each part, the last
    // one included.
    EXPECT_EQ(asked().back().filter, "Data files|*.dat;*.xy|All files|*.*|");
    EXPECT_EQ(asked().back().initial, "/data/last.dat");
    EXPECT_EQ(asked().back().flags, 4096);
    kit::Kit_Answer cancel;
    cancel.cancelled = true;
    answers.push_back(cancel);
    // A cancelled file dialog returns 0, and a cancelled colour choice returns -1.
    EXPECT_EQ(rw::get_save_file_name(name, "Save", "/data", filters, rw::OFN_CREATEPROMPT), 0);
    EXPECT_EQ(asked().back().flags, 8192);
    answers.push_back(cancel);
    EXPECT_EQ(rw::choose_color(255), -1);
    kit::Kit_Answer font;
    font.font.typeface = "Calibri";
    font.font.points = 20;
    font.font.bold = true;
    answers.push_back(font);
    rw::Font_Data f{"courier", 8};
    EXPECT_TRUE(rw::choose_font(f));
    EXPECT_EQ(f.typeface, "Calibri");
    EXPECT_TRUE(f.bold);

    kit::Kit_Answer ran;
    ran.exit_status = 0;
    answers.push_back(ran);
    // The command line is split at blanks, except inside quotes, which are themselves removed: "my
    // data.dat" reaches the program as one argument. The return value is the exit status from the
    // answer.
    EXPECT_EQ(rw::spawn("pelmar90 \"my data.dat\"", true), 0);
    EXPECT_EQ(asked().back().arguments, (std::vector<std::string>{"pelmar90", "my data.dat"}));
    EXPECT_TRUE(asked().back().wait);
}

TEST_F(Real_Win, ScrollWindowsReadLinesAndMarkText) {
    int marked = 0;
    const rw::Window log =
        rw::create_window("Log file:", 0.55f, 0.05f, 0.40f, 0.35f, "courier", 8, 0,
                          [&](int ev, int, int, int, int, rw::Window w, const rw::Box &, int) {
                              // The copy has to come before the mark is cancelled, because
                              // cancelling clears the selection that is copied.
                              marked = ev;
                              rw::copy_to_clipboard(w);
                              rw::cancel_drag_mark(w);
                              return 0;
                          });
    ASSERT_TRUE(rw::window_exists(log));
    // The trailing blanks are dropped from the stored line.
    rw::write_scroll_line(log, "> Quit Curvista   ");
    rw::write_scroll_line(log, "");
    EXPECT_EQ(rw::scroll_text(log), "> Quit Curvista\n");
    // read_scroll_line waits for a line to be entered, so the typing is queued before it. The
    // input field is used only when visible.
    later([] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->windowTitle() == "Log file:")
                if (auto *in = w->findChild<QLineEdit *>(); in && in->isVisible()) {
                    QTest::keyClicks(in, "0.01");
                    QTest::keyClick(in, Qt::Key_Return);
                }
    });
    std::string typed;
    rw::read_scroll_line(log, typed);
    EXPECT_EQ(typed, "0.01");

    QPlainTextEdit *text = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->windowTitle() == "Log file:")
            text = w->findChild<QPlainTextEdit *>();
    ASSERT_NE(text, nullptr);
    QTextCursor c(text->document());
    // Selects the first 6 characters, "> Quit", from code.
    c.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, 6);
    text->setTextCursor(c);
    // Only a release is sent: a press would clear the selection just made. The release over marked
    // text is what brings the 0x20000 event.
    QTest::mouseRelease(text->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(marked, 0x20000);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "> Quit");
    EXPECT_FALSE(text->textCursor().hasSelection());
    rw::destroy_window(log);
    EXPECT_FALSE(rw::window_exists(log));
}

TEST_F(Real_Win, DrawingInFractionsBitmapsAndPrinting) {
    kit::detail::Pane *p = pane();
    // A reference to the pane's own canvas, so the checks after the repaint read the new picture
    // without fetching it again.
    const QImage &img = p->canvas();
    EXPECT_EQ(
        img.pixelColor(static_cast<int>(0.2 * img.width()), static_cast<int>(0.2 * img.height())),
        QColor(255, 0, 0));
    EXPECT_EQ(
        img.pixelColor(static_cast<int>(0.5 * img.width()), static_cast<int>(0.5 * img.height())),
        QColor(255, 255, 255));
    // A repaint through a new paint routine: the old drawing is gone.
    rw::redefine_window(main, rw::create_brush(rw::rgb(0, 0, 255)), [](rw::Window) { return 0; });
    EXPECT_EQ(
        img.pixelColor(static_cast<int>(0.2 * img.width()), static_cast<int>(0.2 * img.height())),
        QColor(0, 0, 255));

    const rw::Window bmp = rw::create_bitmap(300, 200);
    rw::Graphics_Context gc = rw::bitmap_context(bmp);
    // A line at half of 200 rows lies on row 100, and 3 pixels of width let the sample at (150,
    // 100) hit it surely.
    rw::select_pen(gc, rw::create_pen(rw::rgb(0, 128, 0), 3));
    rw::draw_line(gc, 0, 0.5f, 1, 0.5f);
    rw::select_font(gc, rw::create_font("Calibri", 20, true, false, false, true));
    float w = 0, h = 0;
    // The extent comes back in fractions of the bitmap, like the coordinates, not in pixels.
    rw::text_extent(gc, "Curvista,", w, h);
    EXPECT_GT(w, 0.1f);
    EXPECT_GT(h, 0.05f);
    EXPECT_TRUE(rw::font_data(gc.font).bold);
    // 0.1 of 300 x 200 puts the text's corner at (30, 20). The sample at (32, 22) is just inside,
    // where the yellow background shows and no letter covers it.
    rw::draw_text(gc, "Curvista,", 0.1f, 0.1f, 0, rw::rgb(255, 255, 0));
    const std::string file = scratch("realwin.bmp");
    ASSERT_TRUE(rw::save_bitmap(bmp, file));
    const QImage back(QString::fromStdString(file));
    EXPECT_EQ(back.pixelColor(150, 100), QColor(0, 128, 0));
    EXPECT_EQ(back.pixelColor(32, 22), QColor(255, 255, 0)); // the text's background box
    EXPECT_TRUE(rw::save_window_bitmap(main, scratch("window.bmp")));

    // The text is drawn in the selected font's weight and slant, as wide as its extent says.
    auto ink = [](bool bold, bool italic, float &extent, int &right) {
        // Draws the word on a bitmap of its own, returns the number of dark pixels, and passes
        // back the text's extent and the rightmost dark column. The scratch file is written anew
        // on each call, so the picture is read back before the next.
        const rw::Window b = rw::create_bitmap(400, 100);
        rw::Graphics_Context g = rw::bitmap_context(b);
        rw::select_font(g, rw::create_font("Sans Serif", 30, italic, false, false, bold));
        float h = 0;
        rw::text_extent(g, "Curvista", extent, h);
        rw::draw_text(g, "Curvista", 0.0f, 0.0f, 0);
        const std::string f = scratch("ink.bmp");
        EXPECT_TRUE(rw::save_bitmap(b, f));
        const QImage im(QString::fromStdString(f));
        int n = 0;
        right = 0;
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x)
                if (qGray(im.pixel(x, y)) < 128) {
                    ++n;
                    right = std::max(right, x);
                }
        return n;
    };
    float plain_w = 0, bold_w = 0, slant_w = 0;
    int plain_r = 0, bold_r = 0, slant_r = 0;
    const int plain = ink(false, false, plain_w, plain_r);
    const int bold = ink(true, false, bold_w, bold_r);
    ink(false, true, slant_w, slant_r);
    // Bold must have over a quarter more ink: for 400 plain pixels, more than 500.
    EXPECT_GT(bold, plain * 5 / 4);
    // Extents are fractions of a bitmap 400 wide, so times 400 gives pixels. The bold word must
    // end within its own extent and reach the plain word's, give or take 2 pixels, so its advance
    // widths are bold as well.
    EXPECT_LE(bold_r, static_cast<int>(bold_w * 400) + 2);
    EXPECT_GT(bold_r, static_cast<int>(plain_w * 400) - 2);
    EXPECT_NE(slant_r, plain_r);

    const std::string pdf = scratch("realwin.pdf");
    rw::Graphics_Context pc;
    ASSERT_TRUE(rw::start_print(pc, pdf));
    rw::select_pen(pc, rw::create_pen(0, 1));
    rw::draw_rectangle(pc, 0.1f, 0.1f, 0.9f, 0.9f);
    // Finishes the document; the file's size means something only after this.
    EXPECT_TRUE(rw::end_print(pc));
    EXPECT_GT(std::filesystem::file_size(pdf), 100u);
}

// Figures drawn many times: each look's pixels moved whole to each point's pixel, in order,
// some across the bitmap's edges. A figure on whole and half pixels of a 256 x 128 bitmap (exact
// in fractions) draws the pixels that drawing it there gives; a circle of any look the same
// pixels at every place; a figure with a text is drawn where it stands.
TEST_F(Real_Win, FiguresDrawnManyTimesAreOneLookMovedWhole) {
    // Both sizes are powers of two, so dividing a whole or half pixel by them loses nothing in a
    // float.
    const int w = 256, h = 128;
    const rw::Window red = rw::create_pen(rw::rgb(255, 0, 0), 1),
                     thick = rw::create_pen(rw::rgb(0, 0, 255), 3);
    const rw::Window white = rw::create_brush(rw::rgb(255, 255, 255)),
                     green = rw::create_brush(rw::rgb(0, 160, 0));
    struct Place {
        int column, row, look;
    };
    std::vector<Place> places;
    // Columns run from -8 to 263 and rows from -8 to 135, so some figures cross the edges. For i =
    // 10: 370 % 272 - 8 = 90, 530 % 144 - 8 = 90, and look 2.
    for (int i = 0; i < 300; ++i)
        places.push_back({(i * 37) % (w + 16) - 8, (i * 53) % (h + 16) - 8, i % 4});
    places.push_back({100, 60, 0}); // one place twice, the later look on top
    places.push_back({101, 61, 3});
    // Runs a drawing on a fresh bitmap and returns it through a file. The common RGB32 format lets
    // pixels be compared as plain numbers.
    auto bitmap = [&](auto draw) {
        const rw::Window b = rw::create_bitmap(w, h);
        rw::Graphics_Context gc = rw::bitmap_context(b);
        draw(gc);
        const std::string f = scratch("figures.bmp");
        EXPECT_TRUE(rw::save_bitmap(b, f));
        return QImage(QString::fromStdString(f)).convertToFormat(QImage::Format_RGB32);
    };
    // Draws the places with a single draw_figures call. The default with_text equals no index, so
    // no figure gets a text unless asked.
    auto many = [&](auto figure, std::size_t with_text = SIZE_MAX) {
        return bitmap([&](rw::Graphics_Context &gc) {
            std::vector<float> x, y;
            std::vector<std::uint64_t> looks;
            for (const Place &p : places) {
                // The half aims at the middle of the pixel: column 90 becomes 90.5 / 256 =
                // 0.353515625.
                x.push_back((static_cast<float>(p.column) + 0.5f) / w);
                y.push_back((static_cast<float>(p.row) + 0.5f) / h);
                // The figure with a text is a look of its own.
                looks.push_back(looks.size() == with_text ? 99
                                                          : static_cast<std::uint64_t>(p.look));
            }
            // A look's pixels may be reused for other places with the same number, so what is
            // drawn may depend only on the look. The figure with the text has number 99, outside 0
            // to 3, and so shares its pixels with none.
            rw::draw_figures(gc, x, y, looks,
                             [&](rw::Graphics_Context &g, std::size_t i, float fx, float fy) {
                                 figure(g, places[i].look, fx, fy);
                                 if (i == with_text)
                                     rw::draw_text(g, "Cu", fx, fy, 0, rw::rgb(255, 255, 0));
                             });
        });
    };
    // Counts the pixels that differ. Both images must have the same size, since the loops run over
    // the first alone.
    auto differing = [](const QImage &a, const QImage &b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    };

    // Squares and crosses on whole and half pixels, thin and thick: exact in fractions.
    auto square = [&](rw::Graphics_Context &gc, int look, float x, float y) {
        // In pixels the square reaches 3 + look to each side and 4 up and down. The looks pair two
        // pens with two fills, giving four that can be told apart.
        const float dx = (3.0f + static_cast<float>(look)) / w, dy = 4.0f / h;
        rw::select_pen(gc, look % 2 ? thick : red);
        rw::select_brush(gc, look < 2 ? white : green);
        rw::fill_rectangle(gc, x - dx, y - dy, x + dx, y + dy);
        rw::draw_rectangle(gc, x - dx, y - dy, x + dx, y + dy);
        rw::draw_line(gc, x - 2 * dx, y, x + 2 * dx, y);
    };
    // The reference picture: the same places in the same order, each drawn directly. The order
    // matters where figures overlap.
    const QImage each = bitmap([&](rw::Graphics_Context &gc) {
        for (const Place &p : places)
            square(gc, p.look, (static_cast<float>(p.column) + 0.5f) / w,
                   (static_cast<float>(p.row) + 0.5f) / h);
    });
    // Away from the edges, where the painter's clipping of lines that cross them moves their ends.
    const QRect inner(16, 16, w - 32, h - 32);
    EXPECT_EQ(differing(many(square).copy(inner), each.copy(inner)), 0);

    // Circles: every place of a look shows the same pixels around its own pixel.
    auto circle = [&](rw::Graphics_Context &gc, int look, float x, float y) {
        // The radius grows with the look, from 0.02 to 0.035 of the width, about 5 to 9 pixels.
        const float r = 0.02f + 0.005f * static_cast<float>(look);
        float xs[48], ys[48];
        for (int k = 0; k < 48; ++k) {
            xs[k] = x + r * std::cos(static_cast<float>(k) * 3.14159265f / 24);
            // Twice the radius in y, because the bitmap is half as high as wide: 0.02 of 256 and
            // 0.04 of 128 are both 5.12 pixels, which makes the polygon round.
            ys[k] = y + r * 2 * std::sin(static_cast<float>(k) * 3.14159265f / 24);
        }
        rw::select_pen(gc, look % 2 ? thick : red);
        rw::select_brush(gc, look < 2 ? white : green);
        rw::fill_polygon(gc, xs, ys);
        rw::draw_circle(gc, x, y, r);
    };
    // Two places of each look, far apart: the same pixels around each, and those that drawing
    // the circle there gives but for the rounding of its points' fractions.
    const int at[2][2] = {{40, 40}, {190, 85}};
    for (int look = 0; look < 4; ++look) {
        std::vector<float> x, y;
        for (const auto &a : at) {
            x.push_back((static_cast<float>(a[0]) + 0.5f) / w);
            y.push_back((static_cast<float>(a[1]) + 0.5f) / h);
        }
        // The number 7 has no meaning of its own; what counts is that both places carry the same
        // one and are thus the same look.
        const std::vector<std::uint64_t> looks(2, 7);
        const QImage stamped = bitmap([&](rw::Graphics_Context &gc) {
            rw::draw_figures(gc, x, y, looks,
                             [&](rw::Graphics_Context &g, std::size_t, float fx, float fy) {
                                 circle(g, look, fx, fy);
                             });
        });
        const QImage direct = bitmap([&](rw::Graphics_Context &gc) {
            for (std::size_t i = 0; i < 2; ++i)
                circle(gc, look, x[i], y[i]);
        });
        // The 61 x 61 squares around the two places stay within the bitmap and don't overlap.
        // Counting ink as well keeps two blank squares from passing as equal.
        int moved = 0, ink = 0;
        for (int dy = -30; dy <= 30; ++dy)
            for (int dx = -30; dx <= 30; ++dx) {
                const QRgb a = stamped.pixel(at[0][0] + dx, at[0][1] + dy);
                moved += a != stamped.pixel(at[1][0] + dx, at[1][1] + dy);
                ink += a != qRgb(255, 255, 255);
            }
        EXPECT_EQ(moved, 0) << "look " << look;
        EXPECT_GT(ink, 25) << "look " << look;
        EXPECT_LE(differing(stamped, direct), 8) << "look " << look;
    }

    // A text among the figures: in its place, over those before it, under those after.
    const QImage texted = many(square, 150);
    // No square uses yellow, so these pixels can only be the text's background, and finding more
    // than 10 shows that later figures have not covered it.
    int yellow = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            yellow += texted.pixel(x, y) == qRgb(255, 255, 0);
    EXPECT_GT(yellow, 10);
    // The limit leaves room for the text itself and for the edge pixels that the comparison above
    // cut away.
    EXPECT_LT(differing(texted, each), 400);
}

// Figures snap on a bitmap, each to the pixel its point falls in as the kit rounds (in double:
// 0.7f of 10 pixels is 6.99999988, the pixel 6, where float would round to 7); neither inside a
// figure nor printed.
TEST_F(Real_Win, FiguresSnapOnABitmapOnly) {
    // Width and height differ so that columns and rows can't be mixed up: 0.35f is 3.5 across,
    // column 3, but just under 7 down, row 6.
    const rw::Window b = rw::create_bitmap(10, 20);
    rw::Graphics_Context gc = rw::bitmap_context(b);
    const rw::Figure_Places on_bitmap = rw::figure_places(gc);
    EXPECT_TRUE(on_bitmap.snap);
    EXPECT_EQ(on_bitmap.width, 10);
    EXPECT_EQ(on_bitmap.height, 20);
    EXPECT_EQ(on_bitmap.column(0.7f), 6);
    EXPECT_EQ(on_bitmap.column(0.35f), 3);
    EXPECT_EQ(on_bitmap.row(0.35f), 6);
    EXPECT_EQ(on_bitmap.row(0.999f), 19);
    // -0.1 of a pixel is rounded down to -1. Cutting towards zero would move a point left of the
    // bitmap into column 0.
    EXPECT_EQ(on_bitmap.column(-0.01f), -1);
    // Starts as true, so the check fails if the figure's routine is not run at all.
    bool snapped_inside = true;
    const float x = 0.5f, y = 0.5f;
    const std::uint64_t look = 1;
    rw::draw_figures(gc, {&x, 1}, {&y, 1}, {&look, 1},
                     [&](rw::Graphics_Context &g, std::size_t, float, float) {
                         snapped_inside = rw::figure_places(g).snap;
                     });
    EXPECT_FALSE(snapped_inside);
    // Snapping is off only while a figure is being drawn and is back on afterwards.
    EXPECT_TRUE(rw::figure_places(gc).snap);
    rw::Graphics_Context pc;
    ASSERT_TRUE(rw::start_print(pc, scratch("snap.pdf")));
    EXPECT_FALSE(rw::figure_places(pc).snap);
    EXPECT_TRUE(rw::end_print(pc));
}

TEST_F(Real_Win, AStopInACallbackEndsTheLoopAndReachesMain) {
    static char name[] = "curvista";
    static char *argv[] = {name, nullptr};
    // Stays false only if the stop leaves realwin_loop as an exception; a loop that merely ended
    // would go on to set it.
    bool after = false;
    const int status = kit::kit_main(1, argv, [&] {
        rw::Menu_Item_Type items[1];
        rw::set_menu_item(items[0], "&Go", "", std::nullopt, {}, 300);
        rw::create_main_window("Stopper", items, {}, {}, 0.1f, 0.1f, 0.3f, 0.3f, 0, nullptr,
                               nullptr, [](int &, int &, int &, int &) -> int {
                                   // Thrown inside Qt's event handling. It must end the loop, come
                                   // out of realwin_loop and reach kit_main, which returns the 3
                                   // given here as the status.
                                   throw lkrn_runtime::Program_Stop("Allocation failed", 3);
                               });
        // Queued before the loop, which would otherwise wait with nobody to choose the item.
        later([] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->windowTitle() == "Stopper")
                    for (QAction *a : w->findChildren<QAction *>())
                        if (a->text() == "&Go")
                            a->trigger();
        });
        rw::realwin_loop();
        after = true;
        return 0;
    });
    EXPECT_EQ(status, 3);
    EXPECT_FALSE(after);

    // The ended loop is not left behind: a main window closed after it quits no dead loop.
    const rw::Window next = rw::create_main_window("After", {}, {}, {}, 0.1f, 0.1f, 0.3f, 0.3f, 0,
                                                   nullptr, nullptr, nullptr);
    rw::destroy_window(next);
    EXPECT_FALSE(rw::window_exists(next));
}

} // namespace
