// wkstr's command line and the stop request read after each cycle.
#include <QTest>

#include <cerrno>
#include <chrono>
#include <tuple>

#include "engine/model/engine_tables.h"
#include "library/runtime/program_stop.h"
#include "tests/gui-engine/wkstr_test_support.h"

namespace {

namespace fs = std::filesystem;
namespace g = lkrn_run_globals;
namespace w = lkrn_winteracter;
using lkrn_test_support::read_text;
using lkrn_test_support::write_text;

class Wkstr_Commands : public lkrn_test_support::Wkstr_Test {
protected:
    // Runs the program on args and ends it at once.
    int start(std::vector<std::string> args, std::vector<std::function<void()>> steps = {}) {
        steps.push_back([] { lkrn_test_support::menu("Exit"); });
        return run_wkstr(std::move(args), std::move(steps));
    }
};

TEST_F(Wkstr_Commands, SequentialStartWithItsCheckMark) {
    int runs = 0;
    lkrn_sequential::detail::Run_Hook = [&] { ++runs; };
    bool sequential = false, normal = true;
    EXPECT_EQ(start({"SEQ", "ctl", "abc", "1", "3", "multi_pattern"}, {[&] {
                        sequential =
                            w::WMenuGetState(lkrn_gui_main::Cmd_Sequential, w::ItemChecked);
                        normal = w::WMenuGetState(lkrn_gui_main::Cmd_Normal, w::ItemChecked);
                    }}),
              0);
    EXPECT_TRUE(sequential);
    EXPECT_FALSE(normal);
    EXPECT_TRUE(g::Sequential_Multi_Pattern);
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(lkrn_gui_main::Gui_State.Sequential_Command_Line, "ctl abc 1 3 multi_pattern");
}

TEST_F(Wkstr_Commands, ControlFileCodesFromTheArgument) {
    struct Case {
        const char *argument, *code;
    };
    for (const Case &c : {Case{"x.Pcr", "x"}, Case{"x.pCR", "x.pCR"}}) {
        SCOPED_TRACE(c.argument);
        const std::size_t from = boxes().size();
        // No such control file: the box, the data-file dialog (cancelled), then the run's
        // own failure ends the program with a status that is not 0.
        EXPECT_EQ(run_wkstr({c.argument}, {}), 1);
        EXPECT_EQ(g::Run_File_Names[0], c.code);
        const auto b = boxes();
        ASSERT_EQ(b.size(), from + 2);
        EXPECT_EQ(b[from],
                  std::string("Error Message: ! Error opening the ") + c.code + ".pcr file !");
        EXPECT_EQ(b.back(), std::string("Stop/Warning Box:  => Error opening file: ") + c.code +
                                ".pcr Unit: 1");
    }
}

TEST_F(Wkstr_Commands, OnlyTheNumberedIntegratedFileNamesTheData) {
    write_text(dir / "c.pcr", "Title\n!Job Npr\n   0   7\n");
    write_text(dir / "c1.int", "1 0 0 10.0 1.0\n");
    // The control file is no whole one: its run ends the program.
    EXPECT_EQ(run_wkstr({"c.pcr"}, {}), 1);
    EXPECT_EQ(g::Run_File_Names[1], "c");
    EXPECT_EQ(g::Data_File_Extension[0], ".int");
    for (const auto &r : asked())
        EXPECT_NE(r.title, "Select data file");
}

// A data file given on the command line in a folder whose name holds a point is that file.
TEST_F(Wkstr_Commands, DataFileArgumentInAFolderWithAPoint) {
    write_text(dir / "c.pcr", "Title\n!Job Npr\n   0   7\n");
    fs::create_directories(dir / "d.1");
    write_text(dir / "d.1" / "run.dat", "1 0 0 10.0 1.0\n");
    write_text(dir / "d.1" / "run.xye", "1 0 0 10.0 1.0\n");
    for (const auto &[argument, name, ext] :
         {std::tuple<std::string, std::string, std::string>{"d.1/run", "d.1/run", ".dat"},
          {"./d.1/run.xye", "./d.1/run", ".xye"}}) {
        SCOPED_TRACE(argument);
        const std::size_t from = asked().size();
        EXPECT_EQ(run_wkstr({"c.pcr", argument}, {}), 1);
        EXPECT_EQ(g::Run_File_Names[1], name);
        EXPECT_EQ(g::Data_File_Extension[0], ext);
        const auto a = asked();
        for (std::size_t k = from; k < a.size(); ++k)
            EXPECT_NE(a[k].title, "Select data file");
    }
}

// A data file whose extension is longer than six characters, named on the command line or
// chosen in the data-file dialog, is that file; where only its first six characters name one,
// that file, as such a name always opened.
TEST_F(Wkstr_Commands, DataFileWithALongerExtensionIsTheFileNamed) {
    write_text(dir / "c.pcr", "Title\n!Job Npr\n   0   7\n");
    fs::create_directories(dir / "d.1");
    for (const char *f : {"d.1/run.xye_2027", "d.1/bank.xrdml1", "d.1/old.xye12"})
        write_text(dir / f, "1 0 0 10.0 1.0\n");
    struct Case {
        std::vector<std::string> args;
        std::string chosen; // the answer of the data-file dialog, if it is asked
        std::string name, ext;
    };
    for (const Case &c :
         {Case{{"c.pcr", "d.1/run.xye_2027"}, "", "d.1/run", ".xye_2027"},
          Case{{"c.pcr", "./d.1/bank.xrdml1"}, "", "./d.1/bank", ".xrdml1"},
          Case{{"c.pcr", "d.1/old.xye1234"}, "", "d.1/old", ".xye12"},
          Case{{"c.pcr"}, (dir / "d.1" / "run.xye_2027").string(), "d.1/run", ".xye_2027"}}) {
        SCOPED_TRACE(c.args.back() + " " + c.chosen);
        if (!c.chosen.empty())
            answer_file(c.chosen);
        const std::size_t from = asked().size();
        EXPECT_EQ(run_wkstr(c.args, {}), 1);
        fs::current_path(dir);
        EXPECT_EQ(fs::path(g::Run_File_Names[1]).filename(), fs::path(c.name).filename());
        EXPECT_EQ(g::Data_File_Extension[0], c.ext);
        std::size_t dialogs = 0;
        for (std::size_t k = from; k < asked().size(); ++k)
            dialogs += asked()[k].title == "Select data file";
        EXPECT_EQ(dialogs, c.chosen.empty() ? 0u : 1u);
    }
}

TEST_F(Wkstr_Commands, LoadingANewFileCopiesItOverThePcr) {
    copy_example();
    std::string text = read_text(dir / "pbso4n.pcr");
    text.replace(0, text.find('\n'), "Copied from the new file");
    write_text(dir / "pbso4n.new", text);
    bool edit_before_run = false;
    EXPECT_EQ(run_wkstr({}, {[&] { lkrn_test_support::menu("Edit PCR"); },
                             [&] {
                                 edit_before_run = !asked().empty();
                                 answer_file((dir / "pbso4n.new").string());
                                 lkrn_test_support::menu("Load");
                             },
                             [] { lkrn_test_support::menu("Exit"); }}),
              0);
    EXPECT_FALSE(edit_before_run);
    EXPECT_EQ(read_text(dir / "pbso4n.pcr").substr(0, 24), "Copied from the new file");
    EXPECT_TRUE(fs::exists(dir / "pbso4n.prf"));
}

// The example with NCY 30 and its plot flag Ls2: the stop check switched on (-4), the plot
// only (4), or as shipped (0, which the reading makes 4).
class Stop_Request : public lkrn_test_support::Wkstr_Test {
protected:
    void prepare(int ls2) {
        copy_example();
        if (ls2 != 0)
            edit(dir / "pbso4n.pcr", "   0   0   1   0   0   0   1  12",
                 "   0   0   1   0  " + std::to_string(ls2) + "   0   1  12");
    }
    std::string listing() { return read_text(dir / "pbso4n.out"); }
    std::vector<std::string> pane;
    // A run from the example's start with the request in the file.
    void run_with(int ls2, const std::string &request) {
        prepare(ls2);
        fs::create_directories(home);
        write_text(home / "kestrand.tmp", request + "\n");
        EXPECT_EQ(run_wkstr({"pbso4n.pcr"}, {[this] {
                                pane = lkrn_test_support::pane_lines();
                                lkrn_test_support::menu("Exit");
                            }}),
                  0);
    }
    bool pane_has(const std::string &text) const {
        for (const std::string &l : pane)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }
    // The run ended after its first cycle, with its final output.
    void expect_finished_after_cycle_1() {
        EXPECT_TRUE(pane_has(" => Termination forced by user at cycle       1"));
        EXPECT_TRUE(pane_has(" => The program proceeds with final calculations"));
        EXPECT_FALSE(pane_has(">>> CYCLE:       2"));
        EXPECT_NE(listing().find("CPU Time:"), std::string::npos);
        EXPECT_TRUE(fs::exists(dir / "pbso4n.prf"));
    }
    // The seconds of the listing's "CPU Time:" line.
    double listed_seconds() {
        const std::string out = listing();
        const std::size_t at = out.find("CPU Time:");
        if (at == std::string::npos) {
            ADD_FAILURE() << "no CPU Time line";
            return 0;
        }
        return std::stod(out.substr(at + 9, 12));
    }
};

TEST_F(Stop_Request, FinishAfterTheFirstCycleWhateverThePlotFlag) {
    for (int ls2 : {-4, 4, 0}) {
        SCOPED_TRACE(ls2);
        run_with(ls2, "   KESTRAND FINISH REQUIRED");
        expect_finished_after_cycle_1();
        // A finish request stays until someone replaces it.
        EXPECT_EQ(read_text(home / "kestrand.tmp"), "   KESTRAND FINISH REQUIRED\n");
    }
    EXPECT_TRUE(asked().empty());
}

TEST_F(Stop_Request, OtherTextsAreNoRequest) {
    for (const char *text : {"kestrand finish required", "KESTRAND FINISH REQUIRED now",
                             "KESTRAND STOP REQUIRED now", "WAITING COMMAND"}) {
        SCOPED_TRACE(text);
        run_with(-4, text);
        EXPECT_FALSE(pane_has("Termination forced"));
        EXPECT_TRUE(pane_has(">>> CYCLE:       2"));
    }
    EXPECT_TRUE(asked().empty());
}

// The stop button's request, with the shipped file: one box, the run ends after the cycle
// with its final output, and the file answers the request, so the next run goes its whole
// way. The time the box stood open is not the run's.
TEST_F(Stop_Request, AStopEndsTheRunOnceAndTheBoxIsOffTheClock) {
    constexpr double Box_Seconds = 1.5;
    lkrn_gui_kit::script_kit(
        [](const lkrn_gui_kit::Kit_Request &r) -> std::optional<lkrn_gui_kit::Kit_Answer> {
            lkrn_gui_kit::Kit_Answer a;
            if (r.kind == lkrn_gui_kit::Ask_Kind::Message_Box)
                QTest::qWait(static_cast<int>(Box_Seconds * 1000));
            else
                a.cancelled = true;
            return a;
        },
        [](const lkrn_gui_kit::Kit_Request &r) {
            ADD_FAILURE() << "unanswered " << lkrn_gui_kit::describe(r);
        });
    const auto from = std::chrono::steady_clock::now();
    run_with(0, "KESTRAND STOP REQUIRED");
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    expect_finished_after_cycle_1();
    EXPECT_EQ(boxes(), std::vector<std::string>{"Stop/Warning Box: KESTRAND INTERRUPTED"});
    EXPECT_EQ(read_text(home / "kestrand.tmp"), "KESTRAND INTERRUPTED\n");
    // The whole program took the run, the box and the window's start and end.
    EXPECT_LE(listed_seconds() + Box_Seconds, wall + 0.01);

    EXPECT_EQ(run_wkstr({"pbso4n.pcr"}, {[this] {
                            pane = lkrn_test_support::pane_lines();
                            lkrn_test_support::menu("Exit");
                        }}),
              0);
    EXPECT_FALSE(pane_has("Termination forced"));
    EXPECT_TRUE(pane_has(">>> CYCLE:       2"));
    EXPECT_EQ(boxes().size(), 1u);
}

// Edit PCR after a run starts the editor without waiting; when it cannot start (not on the
// PATH) the window says so and names the control file, and the program goes on to Exit.
TEST_F(Wkstr_Commands, EditPcrThatCannotStartTheEditorSaysSo) {
    copy_example();
    lkrn_gui_kit::script_kit(
        [](const lkrn_gui_kit::Kit_Request &r) -> std::optional<lkrn_gui_kit::Kit_Answer> {
            lkrn_gui_kit::Kit_Answer a;
            if (r.kind == lkrn_gui_kit::Ask_Kind::Process)
                a.error = ENOENT;
            return a;
        },
        [](const lkrn_gui_kit::Kit_Request &r) {
            ADD_FAILURE() << "unanswered " << lkrn_gui_kit::describe(r);
        });
    EXPECT_EQ(start({"pbso4n.pcr"}, {[] { lkrn_test_support::menu("Edit PCR"); }}), 0);
    std::vector<std::vector<std::string>> started;
    for (const auto &r : asked())
        if (r.kind == lkrn_gui_kit::Ask_Kind::Process)
            started.push_back(r.arguments);
    EXPECT_EQ(started, (std::vector<std::vector<std::string>>{{"vosil", "pbso4n.pcr"}}));
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes().back(), "Error Message: The program vosil could not be started (is it on "
                              "the PATH?): the control file is pbso4n.pcr");
}

} // namespace
