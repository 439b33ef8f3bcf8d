// The stop box, the stop question and the waiting box under Xvfb: what each writes to the
// stop-request file, which boxes a stop closes, and when a wait ends.
#include "plotter-older/programs/stop_boxes.h"

#include <stdlib.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gui-kit/realwin.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/seam.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace cp = curvista_params;
namespace pr = curvista_programs;
namespace rw = lkrn_realwin;
namespace fs = std::filesystem;

// A missing file reads as an empty string, so comparing with a whole expected line also proves
// that the file exists.
std::string stop_box_text(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The visible dialogs holding a button with this text.
std::vector<QPushButton *> buttons(const QString &label) {
    // The buttons belong to their dialogs, so the pointers are good only while the box lives;
    // tests ask again after a box has closed. The number of entries also tells how many such boxes
    // are open.
    std::vector<QPushButton *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
            for (QPushButton *b : d->findChildren<QPushButton *>())
                if (b->text() == label)
                    out.push_back(b);
    return out;
}

class Stop_Boxes : public lkrn_test_support::Kit_Test {
protected:
    std::string folder;
    std::vector<std::string> messages;

    void SetUp() override {
        Kit_Test::SetUp();
        folder = fs::path(scratch("work")).lexically_normal().string();
        fs::create_directories(folder);
        cp::working_directory = folder + "/";
        // Without this variable the request file goes to the working folder, which is where
        // request() looks.
        qunsetenv("KESTRAND");
        curvista_seam::seam().message_box = [this](std::string_view text, std::string_view, int) {
            messages.emplace_back(text);
            return curvista_seam::IDOK;
        };
        // Shorter than the 500 that TearDown puts back, so a wait notices a changed file sooner.
        pr::stop_poll_interval = 20;
    }
    void TearDown() override {
        pr::waiting_proc();
        qunsetenv("KESTRAND");
        // The replacement captures this fixture and must not outlive it.
        curvista_seam::seam().message_box = nullptr;
        pr::stop_poll_interval = 500;
        flush();
        Kit_Test::TearDown();
    }
    // Reads the working folder only; a test that points KESTRAND elsewhere has to read that folder
    // itself.
    std::string request() const { return stop_box_text(folder + "/kestrand.tmp"); }
    // A modeless box standing for the HKL panorama's stop box.
    int panorama() {
        std::array<rw::Dialog_Item_Type, 1> items;
        rw::set_dialog_item(items[0], rw::Item_Kind::Button, "panorama", nullptr, nullptr, 3);
        int w = 0;
        rw::dialog_box(items, "", false, &w);
        return w;
    }
};

TEST_F(Stop_Boxes, StopBoxWaitsThenItsButtonWritesTheStopLineAndClosesTheOtherBoxes) {
    pr::stop_dialog_box();
    pr::stop_dialog_box(); // a second opening replaces the first
    flush();
    EXPECT_EQ(request(), "WAITING COMMAND\n");
    auto stop = buttons("Stop Kestrand refinement");
    ASSERT_EQ(stop.size(), 1u);
    pr::hklrama_box = panorama();
    flush();
    ASSERT_EQ(buttons("panorama").size(), 1u);

    stop[0]->click();
    flush();
    EXPECT_EQ(request(), "KESTRAND STOP REQUIRED\n");
    EXPECT_TRUE(buttons("Stop Kestrand refinement").empty());
    EXPECT_TRUE(buttons("panorama").empty());
    // Zero means no box, so both handles must be cleared along with the windows.
    EXPECT_EQ(pr::box_owner_window, 0);
    EXPECT_EQ(pr::hklrama_box, 0);
}

TEST_F(Stop_Boxes, SuiteFolderHoldsTheFileWithOrWithoutItsFinalSeparator) {
    for (const std::string tail : {"", "/"}) {
        SCOPED_TRACE(tail);
        const std::string suite = folder + "/suite";
        fs::create_directories(suite);
        // Removed so that the second pass cannot succeed on the file written by the first.
        fs::remove(suite + "/kestrand.tmp");
        qputenv("KESTRAND", (suite + tail).c_str());
        pr::stop_dialog_box();
        flush();
        buttons("Stop Kestrand refinement").at(0)->click();
        flush();
        EXPECT_EQ(stop_box_text(suite + "/kestrand.tmp"), "KESTRAND STOP REQUIRED\n");
        // The suite folder replaces the working folder as the place for the file; nothing is
        // written in both.
        EXPECT_FALSE(fs::exists(folder + "/kestrand.tmp"));
    }
}

TEST_F(Stop_Boxes, QuestionYesStopsAndItsWaitEndsNoEndsWithoutRequest) {
    // The question does not return until it is answered, so the click has to be scheduled before
    // the call.
    later(
        [] {
            auto yes = buttons("YES");
            ASSERT_EQ(yes.size(), 1u);
            yes[0]->click();
        },
        50);
    pr::stop_refinement_dialog_box();
    EXPECT_EQ(request(), "KESTRAND STOP REQUIRED\n");
    flush();
    EXPECT_TRUE(buttons("YES").empty());

    later([] { buttons("NO").at(0)->click(); }, 50);
    pr::stop_refinement_dialog_box();
    // The file still held the stop line from the first half. Opening the question again and
    // answering NO must leave the waiting line, or the old request would still stand.
    EXPECT_EQ(request(), "WAITING COMMAND\n");
    flush();
    EXPECT_TRUE(buttons("NO").empty());
}

TEST_F(Stop_Boxes, WaitingBoxEndsAtTheRefinementsStatusOrItsButton) {
    std::ofstream(folder + "/kestrand.tmp") << "WAITING COMMAND\n";
    // Plays the refinement ending while the box is open: the status line changes and the box must
    // close with no button pressed.
    later([this] { std::ofstream(folder + "/kestrand.tmp") << "NORMAL END OF KESTRAND\n"; }, 100);
    pr::waiting_box();
    flush();
    EXPECT_TRUE(buttons("Press button to continue").empty());

    // Put back to the waiting line because the end status left by the first half would finish the
    // wait before the button is tried.
    std::ofstream(folder + "/kestrand.tmp") << "WAITING COMMAND\n";
    later([] { buttons("Press button to continue").at(0)->click(); }, 50);
    pr::waiting_box();
    // The button ends only the wait and leaves the request file as it was.
    EXPECT_EQ(request(), "WAITING COMMAND\n");
}

TEST_F(Stop_Boxes, UnwritableFileIsSaidAndNothingElseChanges) {
    pr::stop_dialog_box();
    flush();
    ASSERT_EQ(buttons("Stop Kestrand refinement").size(), 1u);
    // Changed after the box is open, which shows that the folder is looked up at the click and not
    // when the box was made.
    qputenv("KESTRAND", (folder + "/no such folder").c_str());
    buttons("Stop Kestrand refinement").at(0)->click();
    flush();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "The stop request file " + folder +
                               "/no such folder/kestrand.tmp could not be written");
    // The box stays open after the failure, so the same button can be pressed again, and the
    // earlier file in the working folder is untouched.
    EXPECT_EQ(buttons("Stop Kestrand refinement").size(), 1u);
    EXPECT_EQ(request(), "WAITING COMMAND\n");

    // A path of 251 characters, which is refused for its length with a different message from the
    // missing folder above.
    qputenv("KESTRAND", ("/" + std::string(250, 'x')).c_str());
    buttons("Stop Kestrand refinement").at(0)->click();
    flush();
    ASSERT_EQ(messages.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this checks the
    // beginning of the message and ignores what follows.
    EXPECT_EQ(messages[1].rfind("The suite folder's path leaves no room for kestrand.tmp", 0), 0u);
    EXPECT_EQ(buttons("Stop Kestrand refinement").size(), 1u);
}

} // namespace
