// wkstr's command line and the stop request read after each cycle.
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

// The example with NCY 30 and the stop check switched on (Ls2 -4) or the plot only (4).
class Stop_Request : public lkrn_test_support::Wkstr_Test {
protected:
    void prepare(int ls2) {
        copy_example();
        edit(dir / "pbso4n.pcr", "   0   0   1   0   0   0   1  12",
             ls2 == -4 ? "   0   0   1   0  -4   0   1  12" : "   0   0   1   0   4   0   1  12");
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
};

TEST_F(Stop_Request, FinishAfterTheFirstCycleWithAFullFinalOutput) {
    run_with(-4, "   KESTRAND FINISH REQUIRED");
    EXPECT_TRUE(pane_has(" => Termination forced by user at cycle       1"));
    EXPECT_TRUE(pane_has(" => The program proceeds with final calculations"));
    EXPECT_FALSE(pane_has(">>> CYCLE:       2"));
    const std::string out = listing();
    EXPECT_NE(out.find("CPU Time:"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "pbso4n.prf"));
    EXPECT_TRUE(asked().empty());
}

TEST_F(Stop_Request, OtherTextsAreNoFinishAndAStopOnlyWarns) {
    for (const char *text : {"kestrand finish required", "KESTRAND FINISH REQUIRED now"}) {
        SCOPED_TRACE(text);
        run_with(-4, text);
        EXPECT_FALSE(pane_has("Termination forced"));
        EXPECT_TRUE(pane_has(">>> CYCLE:       2"));
    }
    EXPECT_TRUE(asked().empty());
    run_with(-4, "KESTRAND STOP REQUIRED");
    EXPECT_FALSE(pane_has("Termination forced"));
    const auto b = boxes();
    ASSERT_GE(b.size(), 2u);
    for (const std::string &box : b)
        EXPECT_EQ(box, "Stop/Warning Box: KESTRAND INTERRUPTED");
}

TEST_F(Stop_Request, APlotOnlyRunNeverReadsTheFile) {
    run_with(4, "KESTRAND FINISH REQUIRED");
    EXPECT_FALSE(pane_has("Termination forced"));
    EXPECT_TRUE(pane_has(">>> CYCLE:       2"));
}

} // namespace
