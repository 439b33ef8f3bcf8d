// The refinement run: how the refinement program is called from the files of the working
// folder and the control file's head, and its follow-up programs; once with the real kstr
// on the shipped PbSO4 neutron example, the viewers being recording stubs.
#include "tests/tools/tks/window/tks_test_util.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>

#include <unistd.h>

#include "gui-kit/wint_detail.h"
#include "gui-kit/winteracter.h"
#include "tests/support/held_run.h"

namespace lkrn_tks_test {
namespace {

using lkrn_tks::Toolbar_Settings;
using lkrn_tks::Toolbar_State;
using Words = std::vector<std::string>;
using lkrn_test_support::held_until;
using lkrn_test_support::let_go;
using lkrn_test_support::settle_until;
namespace w = lkrn_winteracter;

using Tks_Refinement = Tks_Test;

// Children of this process that have ended and were not reaped (state Z in /proc).
int unreaped_children() {
    int n = 0;
    for (const auto &e : fs::directory_iterator("/proc")) {
        const std::string line = read_text((e.path() / "stat").string());
        const auto close = line.rfind(')');
        if (close == std::string::npos || close + 5 > line.size())
            continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        int parent = 0;
        rest >> state >> parent;
        n += state == 'Z' && parent == ::getpid();
    }
    return n;
}

void console_build() {
    Toolbar_Settings.r_kstr = true;
    Toolbar_State.refinement_program = "kstr";
}

TEST_F(Tks_Refinement, DataFilePresentGivesTheCodeOnly) {
    write_text(suite + "kstr", "#!/bin/sh\n"); // the console build kept in the suite folder
    touch("abc.pcr");
    touch("abc.xrdml");
    select_code("abc.pcr");
    lkrn_tks::Toolbar_Command(40104);
    console_build();
    lkrn_tks::Toolbar_Command(40104);
    ASSERT_EQ(started().size(), 2u);
    EXPECT_EQ(started()[0], (Words{"wkstr", "abc"}));
    EXPECT_EQ(started()[1], (Words{"xterm", "-e", suite + "kstr", "abc", "abc", "lprompt"}));
    EXPECT_EQ(waited(), (std::vector<bool>{true, true}));
    EXPECT_EQ(Toolbar_State.last_command, "xterm -e \"" + suite + "kstr\"  abc abc lprompt");
}

TEST_F(Tks_Refinement, ControlFileHeadDecidesOnTheDataFileDialog) {
    write_text(suite + "kstr", "#!/bin/sh\n"); // the console build kept in the suite folder
    struct Case {
        const char *name;
        std::string head;
        bool dialog;
    };
    const Case cases[] = {
        {"NPATT", "title\nNPATT 1 1\n", false},
        {"Job 2", "title\n!Job Npr\n   2   5\nx\nx\n", false},
        {"Job -3", "title\n!Job Npr\n  -3   5\nx\nx\n", false},
        {"Job 0", "title\n!Job Npr\n   0   5\nx\nx\n", true},
        {"Job 1", "title\n!Job Npr\n   1   5\nx\nx\n", true},
        {"Job -1", "title\n!Job Npr\n  -1   5\nx\nx\n", true},
        {"Job in the sixth record", "1\n2\n3\n4\n5\n!Job\n 2\n", true},
        {"Job past column 20", "title\n                     !Job\n 2\nx\nx\n", true},
        {"not a number", "title\n!Job\nabc\nx\nx\n", true},
        {"short file", "title\n", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = root + "/" + std::to_string(&c - cases) + "/";
        fs::create_directories(folder);
        write_text(folder + "abc.pcr", c.head);
        write_text(folder + "xyz.xrdml", "x\n");
        lkrn_tks::Read_Toolbar_Command_Line({folder + "abc.pcr"});
        const auto before = asked().size();
        if (c.dialog)
            choose(folder + "xyz.xrdml");
        lkrn_tks::Toolbar_Command(40104);
        ASSERT_EQ(asked().size(), before + (c.dialog ? 2 : 1));
        if (c.dialog) {
            EXPECT_EQ(asked()[before].title, "Select data file");
            EXPECT_EQ(asked()[before].filter,
                      "Data files|*.dat; *.xys; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|");
        }
        const Words expected =
            c.dialog ? Words{"wkstr", "abc", "xyz.xrdml"} : Words{"wkstr", "abc"};
        EXPECT_EQ(started().back(), expected);
    }
    // The console build gets the data file in the code's second place.
    console_build();
    choose(root + "/3/xyz.xrdml");
    lkrn_tks::Toolbar_Command(40104);
    EXPECT_EQ(started().back(),
              (Words{"xterm", "-e", suite + "kstr", "abc", "xyz.xrdml", "lprompt"}));
    // Cancelled: nothing runs.
    const auto n = started().size();
    cancel();
    lkrn_tks::Toolbar_Command(40104);
    EXPECT_EQ(started().size(), n);
}

TEST_F(Tks_Refinement, NoControlFileBlanksTheCode) {
    touch("abc.dat");
    select_code("abc.dat");
    Toolbar_Settings.r_c2006 = true;
    touch("abc.prf");
    lkrn_tks::Toolbar_Command(40104);
    ASSERT_EQ(started().size(), 1u);
    EXPECT_EQ(started()[0], (Words{"wkstr"}));
    EXPECT_EQ(waited(), (std::vector<bool>{false}));
    EXPECT_EQ(Toolbar_State.code_file, "");
    // Later commands behave as with no file selected.
    lkrn_tks::Toolbar_Command(40111);
    EXPECT_EQ(started().back(), (Words{"curvista-2006"}));
}

TEST_F(Tks_Refinement, FourierRunsAndViewersFollow) {
    Toolbar_Settings.r_fourier = Toolbar_Settings.r_c2006 = Toolbar_Settings.r_cur = true;
    struct Case {
        std::vector<std::string> inputs;
        Words fourier;
    };
    const Case cases[] = {
        {{"abc.inp", "abc_1.inp"}, {"abc.inp"}},
        {{"abc_1.inp", "abc_2.inp", "abc_4.inp"}, {"abc_1.inp", "abc_2.inp"}},
        {{"abc_2.inp"}, {}},
    };
    for (const Case &c : cases) {
        const std::string folder = root + "/" + std::to_string(&c - cases) + "/";
        fs::create_directories(folder);
        for (const char *f : {"abc.pcr", "abc.dat", "abc.prf"})
            write_text(folder + f, "x\n");
        for (const auto &f : c.inputs)
            write_text(folder + f, "x\n");
        lkrn_tks::Read_Toolbar_Command_Line({folder + "abc.pcr"});
        const auto before = started().size();
        lkrn_tks::Toolbar_Command(40104);
        const auto s = started();
        const auto wait = waited();
        ASSERT_EQ(s.size(), before + 1 + c.fourier.size() + 2);
        for (std::size_t i = 0; i < c.fourier.size(); ++i) {
            EXPECT_EQ(s[before + 1 + i], (Words{"fourier", c.fourier[i]}));
            EXPECT_TRUE(wait[before + 1 + i]);
        }
        // The newer plotter before the older, neither waited for.
        EXPECT_EQ(s[s.size() - 2], (Words{"curvista-2006", "abc.prf"}));
        EXPECT_EQ(s[s.size() - 1], (Words{"curvista", "abc.prf"}));
        EXPECT_FALSE(wait.back());
    }
}

// The real console engine refines a copy of the PbSO4 neutron example through a terminal
// stub, is waited for, and the viewers chosen in the settings then get its files.
TEST_F(Tks_Refinement, RealKstrRunThenViewers) {
    const std::string stubs = std::string(LATKERN_TEST_DATA) + "/tks/stubs/";
    const std::string bin = root + "/bin/";
    fs::create_directories(bin);
    for (const char *name : {"ks_studio", "curvista-2006", "curvista", "fourier"})
        fs::create_symlink(stubs + "record", bin + name);
    fs::create_symlink(KSTR_PATH, suite + "kstr");
    qputenv("PATH", (bin + ":" + saved_path).c_str());
    const std::string log = root + "/stubs.log";
    qputenv("TKS_STUB_LOG", log.c_str());
    for (const auto &e :
         fs::directory_iterator(std::string(lkrn_test_paths::examples_dir()) + "/pbso4n"))
        fs::copy(e.path(), work + e.path().filename().string());
    ASSERT_NE(read_text(work + "pbso4n.pcr").find("NPATT"), std::string::npos);

    run_programs = true;
    console_build();
    Toolbar_Settings.prefix = stubs + "terminal";
    Toolbar_Settings.r_kst = Toolbar_Settings.r_c2006 = true;
    select_code("pbso4n.pcr");
    lkrn_tks::Toolbar_Command(40104);

    ASSERT_GE(started().size(), 1u);
    EXPECT_EQ(started()[0],
              (Words{stubs + "terminal", suite + "kstr", "pbso4n", "pbso4n", "lprompt"}));
    EXPECT_TRUE(waited()[0]);
    EXPECT_TRUE(fs::exists(work + "pbso4n.prf"));
    EXPECT_TRUE(boxes().empty());
    ASSERT_EQ(started().size(), 3u);
    EXPECT_EQ(started()[1], (Words{"curvista-2006", "pbso4n.prf"}));
    EXPECT_EQ(started()[2], (Words{"ks_studio", "pbso4n1.kst"}));
    // The stubs ran: they record their working folder and arguments; wait until both wrote.
    std::string recorded;
    settle_until([&] {
        recorded = read_text(log);
        return std::count(recorded.begin(), recorded.end(), '\n') >= 6;
    });
    const std::string here = work.substr(0, work.size() - 1);
    EXPECT_NE(recorded.find("program curvista-2006\n" + here + "\npbso4n.prf\n"), std::string::npos)
        << recorded;
    EXPECT_NE(recorded.find("program ks_studio\n" + here + "\npbso4n1.kst\n"), std::string::npos)
        << recorded;
    qunsetenv("TKS_STUB_LOG");
}

// While the engine runs (through a terminal that runs until the test lets it end), the window
// repaints and its Exit ends the wait at once: the viewers that follow a finished run are not
// started, the run goes on to its end, and the loop then quits. A viewer started and ended is
// reaped.
TEST_F(Tks_Refinement, WindowAnswersWhileARunIsWaitedForAndEndedViewersAreReaped) {
    const std::string bin = root + "/bin/";
    fs::create_directories(bin);
    write_text(bin + "slow-terminal",
               "#!/bin/sh\n" + held_until("$KESTRAND/go", ": > \"$KESTRAND/ran\"") + "\n");
    write_text(bin + "curvista-2006", "#!/bin/sh\n: > \"$KESTRAND/viewed\"\n");
    for (const char *f : {"slow-terminal", "curvista-2006"})
        fs::permissions(bin + f, fs::perms::owner_all);
    qputenv("PATH", (bin + ":" + saved_path).c_str());
    for (const char *f : {"abc.pcr", "abc.dat", "abc.prf"})
        touch(f);
    run_programs = true;
    console_build();
    Toolbar_Settings.prefix = bin + "slow-terminal";
    Toolbar_Settings.r_c2006 = true;
    select_code("abc.pcr");

    QWidget *window = QApplication::topLevelWidgets().front();
    for (QWidget *t : QApplication::topLevelWidgets())
        if (t->isVisible() && t->windowTitle().startsWith("Kestrand Suite ToolBar"))
            window = t;
    int paints = 0;
    struct Counter : QObject {
        int &n;
        explicit Counter(int &c) : n(c) {}
        bool eventFilter(QObject *, QEvent *e) override {
            n += e->type() == QEvent::Paint;
            return false;
        }
    } counter(paints);
    window->installEventFilter(&counter);
    // The Exit comes once the window has repainted three times during the wait.
    QTimer repaint;
    bool exit_posted = false;
    QObject::connect(&repaint, &QTimer::timeout, [&] {
        window->update();
        if (paints >= 3 && !exit_posted) {
            exit_posted = true;
            w::Win_Message m;
            m.value1 = 40009;
            w::detail::post(w::MenuSelect, m);
        }
    });
    repaint.start(40);
    lkrn_tks::Toolbar_Command(40104);
    EXPECT_TRUE(exit_posted);
    EXPECT_GE(paints, 3);
    window->removeEventFilter(&counter);
    EXPECT_EQ(started().size(), 1u);
    EXPECT_FALSE(fs::exists(suite + "ran"));
    lkrn_tks::Toolbar_Event_Loop(); // the Exit waiting in the queue ends it
    EXPECT_EQ(Toolbar_State.quit_request, 1);
    let_go(suite + "go");
    EXPECT_TRUE(settle_until([&] { return fs::exists(suite + "ran"); }));

    lkrn_tks::Toolbar_Command(40111);
    EXPECT_EQ(started().back(), (Words{"curvista-2006", "abc.prf"}));
    EXPECT_TRUE(
        settle_until([&] { return fs::exists(suite + "viewed") && unreaped_children() == 0; }));
    EXPECT_TRUE(boxes().empty());
}

// The menu item of that text on the window, clicked as a person clicks it.
void click_menu_item(const QString &text) {
    for (QAction *a : w::detail::main_window()->findChildren<QAction *>())
        if (a->text() == text) {
            a->trigger();
            return;
        }
    ADD_FAILURE() << "no menu item " << text.toStdString();
}

// While a run is waited for (held until the test lets it go), a menu command that only starts
// a program starts it at once, a command that would change what the run uses says why it
// cannot run, and neither is replayed once the run ends.
TEST_F(Tks_Refinement, CommandsClickedDuringARunAreAnsweredThen) {
    const std::string bin = root + "/bin/";
    fs::create_directories(bin);
    write_text(bin + "wkstr",
               "#!/bin/sh\n" + held_until("$KESTRAND/go", ": > \"$KESTRAND/ran\"") + "\n");
    fs::permissions(bin + "wkstr", fs::perms::owner_all);
    qputenv("PATH", (bin + ":" + saved_path).c_str());
    for (const char *f : {"abc.pcr", "abc.dat"})
        touch(f);
    Toolbar_State.refinement_program = "wkstr";
    select_code("abc.pcr");
    // Only the run starts for real; the rest is recorded.
    kit::script_kit(
        [this](const kit::Kit_Request &r) -> std::optional<kit::Kit_Answer> {
            if (r.kind == kit::Ask_Kind::Process && r.arguments.front() == "wkstr")
                return kit::start_program(r);
            return kit::Kit_Answer{};
        },
        [](const kit::Kit_Request &r) { ADD_FAILURE() << "unanswered " << kit::describe(r); });

    struct Seen {
        std::size_t starts = 0, boxes = 0;
        std::string box;
    } during;
    int step = 0;
    QTimer clicks;
    QObject::connect(&clicks, &QTimer::timeout, [&] {
        if (kit::waited_program() != "wkstr")
            return;
        if (step == 0) {
            click_menu_item("Vosil");
            click_menu_item("Settings");
            during.starts = started().size();
            during.boxes = boxes().size();
            if (!boxes().empty())
                during.box = boxes().back().text;
            let_go(suite + "go");
        }
        ++step;
    });
    clicks.start(30);
    lkrn_tks::Toolbar_Command(40104);
    clicks.stop();
    EXPECT_TRUE(fs::exists(suite + "ran"));
    EXPECT_GE(step, 1);
    EXPECT_EQ(during.starts, 2u);
    EXPECT_EQ(started(), (std::vector<Words>{{"wkstr", "abc"}, {"vosil", "abc.pcr"}}));
    EXPECT_EQ(during.boxes, 1u);
    EXPECT_EQ(during.box, "Sorry, this command cannot run while wkstr runs!");
    // Nothing is left to replay after the run.
    for (;;) {
        int itype = 0;
        w::Win_Message m;
        w::WMessagePeek(itype, m);
        if (itype == 0)
            break;
        EXPECT_NE(itype, w::MenuSelect) << m.value1;
    }
}

// A console program starts from the suite folder when the folder holds it, else by its name
// from the search path, where an installed suite keeps its programs (the suite folder holds
// the settings only): the console refinement and the console tools of the toolbar, each way;
// then a real run of kstr found on the path, through the terminal.
TEST_F(Tks_Refinement, ConsoleProgramsFromTheSuiteFolderElseFromThePath) {
    struct Case {
        int command;
        const char *program, *file;
    };
    touch("abc.pcr");
    touch("abc.xrdml");
    for (const char *f : {"abc.sat", "abc.qdx", "abc.lkf", "abc.mcif"})
        touch(f);
    select_code("abc.pcr");
    console_build();
    for (const Case c : {Case{40104, "kstr", "abc"}, Case{40118, "vexpro", "abc.sat"},
                         Case{40102, "trinac06", "abc.qdx"}, Case{40124, "CORPEX", "abc.lkf"},
                         Case{40123, "Phasmoro", "abc.mcif"}}) {
        for (const bool kept : {true, false}) {
            SCOPED_TRACE(std::string(c.program) + (kept ? " in the suite folder" : " on the path"));
            if (kept)
                write_text(suite + c.program, "#!/bin/sh\n");
            else
                fs::remove(suite + c.program);
            const auto before = started().size();
            lkrn_tks::Toolbar_Command(c.command);
            ASSERT_EQ(started().size(), before + 1);
            const Words w = started().back();
            ASSERT_GE(w.size(), 4u);
            EXPECT_EQ(Words(w.begin(), w.begin() + 2), (Words{"xterm", "-e"}));
            EXPECT_EQ(w[2], (kept ? suite : std::string()) + c.program);
            EXPECT_EQ(w[3], c.file);
        }
    }

    const std::string stubs = std::string(LATKERN_TEST_DATA) + "/tks/stubs/";
    const std::string bin = root + "/bin/";
    fs::create_directories(bin);
    fs::create_symlink(KSTR_PATH, bin + "kstr");
    qputenv("PATH", (bin + ":" + saved_path).c_str());
    for (const auto &e :
         fs::directory_iterator(std::string(lkrn_test_paths::examples_dir()) + "/pbso4n"))
        fs::copy(e.path(), work + e.path().filename().string());
    run_programs = true;
    Toolbar_Settings.prefix = stubs + "terminal";
    Toolbar_Settings.r_kst = Toolbar_Settings.r_c2006 = false;
    select_code("pbso4n.pcr");
    lkrn_tks::Toolbar_Command(40104);
    EXPECT_EQ(started().back(), (Words{stubs + "terminal", "kstr", "pbso4n", "pbso4n", "lprompt"}));
    EXPECT_TRUE(fs::exists(work + "pbso4n.prf"));
    EXPECT_TRUE(boxes().empty());
}

} // namespace
} // namespace lkrn_tks_test
