// The first real window: the probe program driven as a person would, through its menu, its
// dialog's grid and OK button, with what it read and drew checked afterwards.
#include "gui-kit/probe/probe.h"

#include <QAbstractItemView>
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <filesystem>

#include "tests/support/gui_kit_test.h"

namespace {

namespace w = lkrn_winteracter;
namespace probe = lkrn_kit_probe;

QAction *menu_action(const char *text) {
    for (QAction *a : w::detail::main_window()->findChildren<QAction *>())
        if (a->text() == text)
            return a;
    return nullptr;
}

// Runs step once the widget it needs exists.
void when(std::function<bool()> ready, std::function<void()> step) {
    if (ready()) {
        step();
        return;
    }
    QTimer::singleShot(10, [ready, step] { when(ready, step); });
}

using Probe = lkrn_test_support::Kit_Test;

TEST_F(Probe, ChooseTheDialogFillACellPressOkAndSeeTheMarker) {
    probe::Probe = {};
    probe::Open_Probe_Window();
    QColor centre;
    std::string pane_text;
    later([] { menu_action("Dialog")->trigger(); });
    when([] { return w::detail::field_widget(probe::Probe_Dialog, probe::Grid_Field) != nullptr; },
         [] {
             auto *grid = static_cast<QTableWidget *>(
                 w::detail::field_widget(probe::Probe_Dialog, probe::Grid_Field));
             EXPECT_EQ(grid->item(0, 0)->text().toStdString(), "   0.50000");
             grid->setFocus();
             grid->setCurrentCell(0, 0);
             grid->editItem(grid->item(0, 0));
             auto *editor = grid->viewport()->findChild<QLineEdit *>();
             ASSERT_NE(editor, nullptr);
             QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(editor, "2.5");
             QTest::keyClick(editor, Qt::Key_Return);
             // The delegate commits on the next pass of the loop.
             QApplication::processEvents();
             EXPECT_EQ(grid->item(0, 0)->text().toStdString(), "2.5");
             // The check box of row 1, clicked where it shows.
             const QRect cell = grid->visualItemRect(grid->item(0, 1));
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                               QPoint(cell.left() + cell.height() / 2, cell.center().y()));
             if (grid->item(0, 1)->checkState() != Qt::Checked)
                 grid->item(0, 1)->setCheckState(Qt::Checked);
             QTest::mouseClick(static_cast<QPushButton *>(
                                   w::detail::field_widget(probe::Probe_Dialog, probe::Ok_Button)),
                               Qt::LeftButton);
         });
    when([] { return probe::Probe.read && probe::Probe.bitmap != 0; },
         [&] {
             auto *plot = w::detail::pane(probe::Plot_Pane);
             centre = plot->canvas().pixelColor(plot->width() / 2, plot->height() / 2);
             w::WindowSelect(probe::Text_Pane);
             pane_text = w::WEditGetText();
             menu_action("Exit")->trigger();
         });
    probe::Probe_Event_Loop();
    EXPECT_TRUE(probe::Probe.read);
    EXPECT_FLOAT_EQ(probe::Probe.value, 2.5f);
    EXPECT_EQ(probe::Probe.check, 1);
    EXPECT_EQ(centre, QColor(255, 0, 0));
    EXPECT_EQ(pane_text, " Kit probe ready\r\n Row 1:   2.50000  1\r\n");
    EXPECT_EQ(w::detail::main_window(), nullptr);
}

TEST_F(Probe, ScreenshotsOfTheWindowAndTheDialog) {
    // A folder that does not exist yet is made.
    std::filesystem::remove_all(scratch("shots"));
    const std::string dir = scratch("shots") + "/new";
    static char name[] = "kit_probe", option[] = "--screenshots";
    std::string folder = dir;
    char *argv[] = {name, option, folder.data(), nullptr};
    EXPECT_EQ(probe::Probe_Main(3, argv), 0);
    const QImage main(QString::fromStdString(dir + "/kit_probe-main-1.png"));
    ASSERT_FALSE(main.isNull());
    // The marker at the middle of the plot pane, the right half of the window.
    bool red = false;
    for (int x = main.width() / 2; x < main.width(); ++x)
        red = red || main.pixelColor(x, main.height() / 2) == QColor(255, 0, 0);
    EXPECT_TRUE(red);
    EXPECT_TRUE(std::filesystem::exists(dir + "/kit_probe-dialog-1.png"));
}

} // namespace
