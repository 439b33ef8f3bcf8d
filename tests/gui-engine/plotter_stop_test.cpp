// The older plotter's stop box and a GUI refinement of the same suite folder: the line the
// box writes is the request the refinement sees after its cycle.
#include <QApplication>
#include <QDialog>
#include <QPushButton>

#include "plotter-older/core/curvista_params.h"
#include "plotter-older/dialogs/stop_boxes.h"
#include "tests/gui-engine/wkstr_test_support.h"

namespace {

namespace fs = std::filesystem;
using lkrn_test_support::read_text;

class Plotter_Stop : public lkrn_test_support::Wkstr_Test {};

TEST_F(Plotter_Stop, StopBoxRequestIsSeenByTheRefinement) {
    copy_example();
    // The stop check switched on (Ls2 -4).
    edit(dir / "pbso4n.pcr", "   0   0   1   0   0   0   1  12",
         "   0   0   1   0  -4   0   1  12");
    fs::create_directories(home);
    curvista_params::working_directory = dir.string() + "/";
    curvista_dialogs::stop_dialog_box();
    QPushButton *stop = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
            for (QPushButton *b : d->findChildren<QPushButton *>())
                if (b->text() == "Stop Kestrand refinement")
                    stop = b;
    ASSERT_NE(stop, nullptr);
    stop->click();
    EXPECT_EQ(read_text(home / "kestrand.tmp"), "KESTRAND STOP REQUIRED\n");

    EXPECT_EQ(run_wkstr({"pbso4n.pcr"}, {[] { lkrn_test_support::menu("Exit"); }}), 0);
    const auto b = boxes();
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(b.front(), "Stop/Warning Box: KESTRAND INTERRUPTED");
}

} // namespace
