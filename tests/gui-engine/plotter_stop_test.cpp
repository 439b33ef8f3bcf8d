// The older plotter's stop box and a GUI refinement of the same suite folder: the line the
// box writes is the request the refinement obeys after its cycle, whatever the control file's
// plot flag.
#include <QApplication>
#include <QDialog>
#include <QPushButton>

#include <algorithm>

#include "plotter-older/core/curvista_params.h"
#include "plotter-older/programs/stop_boxes.h"
#include "tests/gui-engine/wkstr_test_support.h"

namespace {

namespace fs = std::filesystem;
using lkrn_test_support::read_text;

class Plotter_Stop : public lkrn_test_support::Wkstr_Test {};

TEST_F(Plotter_Stop, StopBoxRequestIsSeenByTheRefinement) {
    copy_example();
    fs::create_directories(home);
    curvista_params::working_directory = dir.string() + "/";
    curvista_programs::stop_dialog_box();
    QPushButton *stop = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
            for (QPushButton *b : d->findChildren<QPushButton *>())
                if (b->text() == "Stop Kestrand refinement")
                    stop = b;
    ASSERT_NE(stop, nullptr);
    stop->click();
    EXPECT_EQ(read_text(home / "kestrand.tmp"), "KESTRAND STOP REQUIRED\n");

    std::vector<std::string> pane;
    EXPECT_EQ(run_wkstr({"pbso4n.pcr"}, {[&] {
                            pane = lkrn_test_support::pane_lines();
                            lkrn_test_support::menu("Exit");
                        }}),
              0);
    EXPECT_EQ(boxes(), std::vector<std::string>{"Stop/Warning Box: KESTRAND INTERRUPTED"});
    EXPECT_NE(
        std::find(pane.begin(), pane.end(), " => Termination forced by user at cycle       1"),
        pane.end());
    EXPECT_EQ(read_text(home / "kestrand.tmp"), "KESTRAND INTERRUPTED\n");
}

} // namespace
