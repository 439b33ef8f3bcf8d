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
using lkrn_test_support::lines_of;
using lkrn_test_support::read_text;
using lkrn_test_support::write_text;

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

// Rule: a run stopped by the user after cycle c writes its summary as a run whose NCY is c
// does: the results of refinement of its last cycle whole. Constant wavelength neutrons and
// X-rays, and time of flight.
TEST_F(Plotter_Stop, AStoppedRunWritesTheSummaryOfARunEndingThere) {
    // A summary less the lines that say when and how long it ran, its cycle count and whether
    // its cycles ran out (a stopped run's did not).
    const auto steady = [](const std::string &text) {
        std::vector<std::string> kept;
        bool after_not_reached = false;
        for (const std::string &l : lines_of(text)) {
            const bool skip = (after_not_reached && l.empty()) ||
                              l.find("Convergence not reached") != std::string::npos;
            after_not_reached = l.find("Convergence not reached") != std::string::npos;
            if (!skip && l.find("CPU") == std::string::npos &&
                l.find("Date") == std::string::npos && l.find("time") == std::string::npos &&
                l.find("Time") == std::string::npos && l.find("minutes") == std::string::npos &&
                l.find("MaxCycle") == std::string::npos)
                kept.push_back(l);
        }
        return kept;
    };
    for (const std::string example : {"pbso4n", "pbso4x", "lab6tof"}) {
        SCOPED_TRACE(example);
        const fs::path pcr = dir / (example + ".pcr");
        const fs::path sum = dir / (example + ".sum");
        copy_example(example);
        {
            std::string t = read_text(pcr);
            const std::size_t head = t.find("!NCY");
            ASSERT_NE(head, std::string::npos);
            const std::size_t line = t.find('\n', head) + 1;
            const std::size_t after = t.find_first_not_of(' ', line);
            t.replace(line, t.find(' ', after) - line, "  1");
            write_text(pcr, t);
        }
        ASSERT_EQ(run_wkstr({example + ".pcr"}, {[] { lkrn_test_support::menu("Exit"); }}), 0);
        const std::string one_cycle = read_text(sum);
        ASSERT_NE(one_cycle.find(" ==> RESULTS OF REFINEMENT:"), std::string::npos);

        copy_example(example);
        fs::remove(sum);
        fs::create_directories(home);
        write_text(home / "kestrand.tmp", "KESTRAND STOP REQUIRED\n");
        ASSERT_EQ(run_wkstr({example + ".pcr"}, {[] { lkrn_test_support::menu("Exit"); }}), 0);
        EXPECT_EQ(read_text(home / "kestrand.tmp"), "KESTRAND INTERRUPTED\n");
        const std::string stopped = read_text(sum);
        EXPECT_EQ(steady(stopped), steady(one_cycle));
        EXPECT_NE(stopped.find("  => Cycle:  1 => MaxCycle:"), std::string::npos);
        fs::remove(home / "kestrand.tmp");
    }
}

} // namespace
