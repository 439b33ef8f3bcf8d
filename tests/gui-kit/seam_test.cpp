// The seam: every modal and every started program is recorded and answered; an unanswered
// one fails the test at once with what it asked.
#include "gui-kit/kit_app.h"
#include "gui-kit/kit_seam.h"

#include <gtest/gtest-spi.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/gui_kit_test.h"
#include "tests/support/held_run.h"

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;

using Seam = lkrn_test_support::Kit_Test;

TEST_F(Seam, AnUnansweredModalFailsAtOnceNamingWhatItAsked) {
    EXPECT_NONFATAL_FAILURE(
        {
            std::string name = "old.pcr";
            w::WSelectFile("PCR files|*.pcr;*.new|", w::LoadDialog, name, "Select input PCR file");
            EXPECT_EQ(name, "old.pcr");
            EXPECT_EQ(w::WInfoDialog(w::ExitButtonCommon), 2);
        },
        "unanswered open file \"Select input PCR file\" filter \"PCR files|*.pcr;*.new|\" "
        "initial \"old.pcr\"");
}

TEST_F(Seam, FileFolderColourAnswersAndWhatWasAsked) {
    kit::Kit_Answer file;
    file.path = "/data/run1.pcr";
    answers.push_back(file);
    std::string name = "run.pcr";
    w::WSelectFile("PCR files|*.pcr;*.new|", w::LoadDialog, name, "Select input PCR file");
    EXPECT_EQ(name, "/data/run1.pcr");
    EXPECT_EQ(w::WInfoDialog(w::ExitButtonCommon), 1);
    EXPECT_EQ(asked().back().kind, kit::Ask_Kind::Open_File);
    EXPECT_EQ(asked().back().filter, "PCR files|*.pcr;*.new|");

    kit::Kit_Answer cancel;
    cancel.cancelled = true;
    answers.push_back(cancel);
    w::WSelectFile("Data|*.dat|", w::SaveDialog, name, "Save");
    EXPECT_EQ(asked().back().kind, kit::Ask_Kind::Save_File);
    EXPECT_EQ(name, "/data/run1.pcr");
    EXPECT_EQ(w::WInfoDialog(w::ExitButtonCommon), 2);

    kit::Kit_Answer folder;
    folder.path = "/data";
    answers.push_back(folder);
    std::string dir;
    w::WSelectDir(0, dir, "Working folder");
    EXPECT_EQ(dir, "/data");
    EXPECT_EQ(asked().back().kind, kit::Ask_Kind::Select_Folder);

    kit::Kit_Answer colour;
    colour.colour = kit::rgb(0, 128, 255);
    answers.push_back(colour);
    int c = 255;
    w::WSelectColour(c);
    EXPECT_EQ(c, 0 + 256 * 128 + 65536 * 255);
    EXPECT_EQ(asked().back().colour, 255);
}

TEST_F(Seam, CommandsAreWordListsAndHelpPagesGoToTheBrowser) {
    kit::Kit_Answer done;
    done.exit_status = 3;
    answers.push_back(done);
    EXPECT_EQ(w::IOsCommand("\"/opt/My Editor/ed\" -n \"run 1.pcr\"; rm x", true), 3);
    const kit::Kit_Request &r = asked().back();
    EXPECT_EQ(r.kind, kit::Ask_Kind::Process);
    EXPECT_EQ(r.arguments,
              (std::vector<std::string>{"/opt/My Editor/ed", "-n", "run 1.pcr;", "rm", "x"}));
    EXPECT_TRUE(r.wait);
    EXPECT_EQ(kit::describe(r),
              "process \"\" [\"/opt/My Editor/ed\" \"-n\" \"run 1.pcr;\" \"rm\" \"x\"] waiting");

    answers.push_back({});
    const std::vector<std::string> args = {"vosil", "run1.pcr"};
    EXPECT_EQ(w::IOsCommandArgs(args, false, "/data"), 0);
    EXPECT_FALSE(asked().back().wait);
    EXPECT_EQ(asked().back().working_folder, "/data");

    answers.push_back({});
    w::WHelpFile("/kss/help/dialog_main.htm  ");
    EXPECT_EQ(asked().back().kind, kit::Ask_Kind::Help);
    EXPECT_EQ(asked().back().arguments,
              (std::vector<std::string>{"xdg-open", "/kss/help/dialog_main.htm"}));
    kit::set_help_browser("firefox --new-tab");
    answers.push_back({});
    w::WHelpFile("page.htm");
    EXPECT_EQ(asked().back().arguments,
              (std::vector<std::string>{"firefox", "--new-tab", "page.htm"}));
    kit::set_help_browser("");
}

TEST(Seam_Unscripted, ProcessesRunForReal) {
    // Without a script the seam starts the program itself, with its wait flag and folder.
    kit::unscript_kit();
    const std::string dir = ::testing::TempDir() + "/seam_unscripted." + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    const std::vector<std::string> args = {"/bin/sh", "-c", "pwd > seam_pwd.txt; exit 4"};
    EXPECT_EQ(w::IOsCommandArgs(args, true, dir), 4);
    EXPECT_GT(w::IOsFileSize(dir + "/seam_pwd.txt"), 0);
    EXPECT_EQ(w::IOsCommand("no-such-program-of-latkern", true), -1);
    std::filesystem::remove_all(dir);
}

// Rule: a box's text is broken into lines that fit: at blanks, a word wider than the room
// after its last "/" that fits, else anywhere between whole characters; carriage returns end
// lines; nothing else is lost.
TEST(Seam_Wrapping, LinesFitTheRoomAndKeepEveryCharacter) {
    // One unit a character (UTF-8 continuation bytes count nothing).
    const auto chars = [](const std::string &t) {
        double n = 0;
        for (unsigned char c : t)
            n += (c & 0xC0) != 0x80;
        return n;
    };
    const struct {
        std::string text;
        double room;
        std::string want;
    } cases[] = {
        {"short", 10, "short"},
        {"aaa bbb ccc", 7, "aaa bbb\nccc"},
        {"aaa  bbb", 4, "aaa\nbbb"},
        {"see /tmp/a/bb/file.pcr: no space", 12, "see\n/tmp/a/bb/\nfile.pcr: no\nspace"},
        {"abcdefghij", 4, "abcd\nefgh\nij"},
        {"one\rtwo\r\nthree\nfour", 10, "one\ntwo\nthree\nfour"},
        {"line\r\rafter a blank", 8, "line\n\nafter a\nblank"},
        {"\xc3\xa9\xc3\xa9\xc3\xa9", 2, "\xc3\xa9\xc3\xa9\n\xc3\xa9"},
        {"", 5, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(kit::wrapped(c.text, c.room, chars), c.want) << c.text;
}

// The real box, as the user sees it: every line of the text within the label, the box on
// the screen, and nothing of the text lost (the full-disk and read-only messages of the
// programs, a path with no blank, lines a carriage return ends).
TEST_F(Seam, RealMessageBoxesShowTheirWholeText) {
    kit::unscript_kit();
    const std::string deep = "/home/crystallographer/projects/2026/lead-sulphate/"
                             "neutron-and-x-ray-refinements/series-of-temperatures/";
    const std::string texts[] = {
        " => Error writing the control file " + deep +
            "pbso4n.pcr: No space left on device "
            "(the file is unchanged)",
        "Unable to write the listing " + deep + "PBSO4_XRA_pf.out: Permission denied",
        "ERROR in file: PBSO4_XRA.xye\rError reading X,Y, Sigma Ycalc in profile DATA file",
        std::string(300, 'x'),
        "Normal end",
    };
    for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen = true;
            const auto *label = box->findChild<QLabel *>("qt_msgbox_label");
            ASSERT_NE(label, nullptr);
            const QFontMetrics m(label->font());
            const QStringList lines = label->text().split('\n');
            for (const QString &l : lines)
                EXPECT_LE(m.horizontalAdvance(l), label->contentsRect().width()) << l.toStdString();
            EXPECT_GE(label->contentsRect().height(),
                      static_cast<int>(lines.size()) * m.lineSpacing());
            QString shown = label->text(), given = QString::fromStdString(text);
            shown.remove(QRegularExpression("\\s"));
            given.remove(QRegularExpression("\\s"));
            EXPECT_EQ(shown, given);
            const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
            EXPECT_TRUE(screen.contains(box->frameGeometry())) << box->frameGeometry().x();
            box->buttons().front()->click();
        });
        w::WMessageBox(w::OKOnly, w::StopIcon, 1, text, "Error Message");
        EXPECT_TRUE(seen);
    }
}

// A real file dialog belongs to the program's window, shown above it, also when no window
// has the focus.
TEST_F(Seam, RealFileDialogsBelongToTheWindow) {
    kit::unscript_kit();
    QMainWindow main;
    main.show();
    QWidget *parent = nullptr;
    QTimer::singleShot(100, [&] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            parent = d->parentWidget();
            d->reject();
        }
    });
    kit::Kit_Request r;
    r.kind = kit::Ask_Kind::Open_File;
    r.title = "Open";
    r.filter = "Job files|*.dat|";
    const kit::Kit_Answer a = kit::kit_ask(r);
    EXPECT_TRUE(a.cancelled);
    EXPECT_EQ(parent, &main);
}

// The user's Qt settings file as it stands: absent, or its size, time and text.
std::string users_qt_settings() {
    const passwd *user = ::getpwuid(::getuid());
    if (!user || !user->pw_dir)
        return "no user";
    const std::string file = std::string(user->pw_dir) + "/.config/QtProject.conf";
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return "absent";
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    return std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec) + "\n" + text;
}

// A real file dialog keeps its history in the test's home, never in the user's: the tests
// leave the user's files alone.
TEST_F(Seam, ARealFileDialogLeavesTheUsersSettingsAlone) {
    const passwd *user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    EXPECT_NE(std::filesystem::path(qgetenv("HOME").toStdString()),
              std::filesystem::path(user->pw_dir));
    const std::string before = users_qt_settings();
    kit::unscript_kit();
    QMainWindow main;
    main.show();
    for (const kit::Ask_Kind kind : {kit::Ask_Kind::Open_File, kit::Ask_Kind::Save_File}) {
        bool shown = false;
        QTimer::singleShot(100, [&] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                shown = true;
                d->reject();
            }
        });
        kit::Kit_Request r;
        r.kind = kind;
        r.title = "Choose";
        r.initial = std::filesystem::current_path().string();
        r.filter = "Job files|*.dat|";
        EXPECT_TRUE(kit::kit_ask(r).cancelled);
        EXPECT_TRUE(shown);
    }
    EXPECT_EQ(users_qt_settings(), before);
}

// Children of this process that have ended and were not reaped (state Z in /proc).
int unreaped_children() {
    int n = 0;
    for (const auto &e : std::filesystem::directory_iterator("/proc")) {
        std::ifstream in(e.path() / "stat");
        std::string line;
        if (!std::getline(in, line))
            continue;
        const auto close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        int parent = 0;
        rest >> state >> parent;
        n += state == 'Z' && parent == ::getpid();
    }
    return n;
}

void settle(int msecs) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < msecs) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Starts for real (the script passes program starts through) while boxes stay scripted.
class Seam_Running : public Seam {
protected:
    void SetUp() override {
        Seam::SetUp();
        kit::script_kit(
            [](const kit::Kit_Request &r) -> std::optional<kit::Kit_Answer> {
                if (r.kind == kit::Ask_Kind::Process)
                    return kit::start_program(r);
                return std::nullopt;
            },
            [](const kit::Kit_Request &r) { ADD_FAILURE() << "unanswered " << kit::describe(r); });
        folder = scratch("seam_running");
        std::filesystem::create_directories(folder);
        w::WindowOpen(10, 10, 300, 200, 0, "Waiting");
    }
    void TearDown() override {
        w::WMessageEndsWait(nullptr);
        Seam::TearDown();
    }
    std::string folder;
};

TEST_F(Seam_Running, AWaitedProgramLeavesTheWindowsRepaintingAndGivesItsStatus) {
    // A window that asks to be repainted every 50 ms counts the paints it gets while the
    // kit waits on a child that runs until the window has had five ticks and three paints.
    struct Counting : QWidget {
        int paints = 0;
        void paintEvent(QPaintEvent *) override { ++paints; }
    } window;
    window.resize(200, 100);
    window.show();
    settle(100);
    const int before = window.paints;
    int ticks = 0;
    const std::string go = folder + "/go";
    QTimer repaint;
    QObject::connect(&repaint, &QTimer::timeout, [&] {
        ++ticks;
        window.update();
        if (ticks >= 5 && window.paints - before >= 3)
            lkrn_test_support::let_go(go);
    });
    repaint.start(50);
    const std::vector<std::string> args = {"/bin/sh", "-c",
                                           lkrn_test_support::held_until(go, "exit 5")};
    EXPECT_EQ(w::IOsCommandArgs(args, true, folder), 5);
    // The child ended when let go, not after its minute.
    EXPECT_TRUE(std::filesystem::exists(go));
    EXPECT_GE(ticks, 5);
    EXPECT_GE(window.paints - before, 3);
    EXPECT_EQ(unreaped_children(), 0);
}

TEST_F(Seam_Running, ExitOrCloseDuringAWaitEndsItAndLeavesTheProgramRunning) {
    struct Case {
        int itype, value;
    };
    for (const Case c : {Case{w::MenuSelect, 77}, Case{w::CloseRequest, 0}}) {
        SCOPED_TRACE(c.itype);
        w::WMessageEndsWait([](int itype, const w::Win_Message &m) {
            return itype == w::MenuSelect && m.value1 == 77;
        });
        // A menu item that the program does not pick waits in the queue like any other.
        QTimer::singleShot(50, [] {
            w::Win_Message m;
            m.value1 = 12;
            w::WMessagePost(w::MenuSelect, m);
        });
        QTimer::singleShot(150, [c] {
            w::Win_Message m;
            m.value1 = c.value;
            w::WMessagePost(c.itype, m);
        });
        const std::string done = folder + "/done" + std::to_string(c.itype);
        const std::string go = folder + "/go" + std::to_string(c.itype);
        const std::vector<std::string> args = {
            "/bin/sh", "-c", lkrn_test_support::held_until(go, ": > '" + done + "'")};
        EXPECT_EQ(w::IOsCommandArgs(args, true), -1);
        // The wait ended while the program still runs.
        EXPECT_FALSE(std::filesystem::exists(done));
        std::vector<std::pair<int, int>> queued;
        for (;;) {
            int itype = 0;
            w::Win_Message m;
            w::WMessagePeek(itype, m);
            if (itype == 0)
                break;
            if (itype == w::MenuSelect || itype == w::CloseRequest)
                queued.emplace_back(itype, m.value1);
        }
        EXPECT_EQ(queued,
                  (std::vector<std::pair<int, int>>{{w::MenuSelect, 12}, {c.itype, c.value}}));
        lkrn_test_support::let_go(go);
        EXPECT_TRUE(lkrn_test_support::settle_until(
            [&] { return std::filesystem::exists(done) && unreaped_children() == 0; }));
    }
}

TEST_F(Seam_Running, AProgramNotWaitedForIsReapedWhenItEnds) {
    const std::vector<std::string> args = {"/bin/sh", "-c", ": > started"};
    EXPECT_EQ(w::IOsCommandArgs(args, false, folder), 0);
    EXPECT_TRUE(lkrn_test_support::settle_until(
        [&] { return std::filesystem::exists(folder + "/started") && unreaped_children() == 0; }));
    // Not found, not a program, a folder that is not there: nothing starts.
    EXPECT_EQ(w::IOsCommand("no-such-program-of-latkern", false), -1);
    EXPECT_EQ(w::IOsCommandArgs(std::vector<std::string>{folder}, false), -1);
    EXPECT_EQ(w::IOsCommandArgs(args, false, folder + "/none"), -1);
}

} // namespace
