// The refinement and pair-distribution runs of the Ext. Applications menu: kstr run for real
// on a copy of the PbSO4 neutron example and its profile file loaded; the control-file scan
// for the data file; the sequential dialog's argument string and script; the PDF run's
// command and profile; a Cancel that keeps the loaded profiles.
#include "plotter/window/refinement_runs.h"

#include <QPushButton>

#include "library/runtime/process.h"
#include "plotter/state/profile_records.h"
#include "plotter_test.h"
#include "tests/support/test_paths.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace rt = lkrn_runtime;
namespace fs = std::filesystem;
using lkrn_test_support::Plotter_Test;
using Run_Args = std::vector<std::string>;

constexpr int Run_Kestrand = 40135, Run_Sequential = 40161, Run_Pairon = 40207;

// The answers stand in one queue and are used up in the order in which the program asks, whether
// for a file, a message box or a process run. Each test must therefore queue them in exactly that
// order before it gives the command.
class Refinement_Runs : public Plotter_Test {
protected:
    void SetUp() override {
        Plotter_Test::SetUp();
        start_plotter();
    }
    void choose(const fs::path &f) {
        kit::Kit_Answer a;
        a.path = f.string();
        answers.push_back(a);
    }
    void cancel() {
        kit::Kit_Answer a;
        a.cancelled = true;
        answers.push_back(a);
    }
    // The cast is not checked: the number must be that of a push button, and the dialog must exist
    // at the time of the click. That is why the tests call this from within later().
    static void click(int dialog, int button) {
        static_cast<QPushButton *>(w::detail::field_widget(dialog, button))->click();
    }
    // The process requests since the test began.
    std::vector<kit::Kit_Request> runs() const {
        // asked() also holds file choices and message boxes, so only the process requests are
        // copied, in their order. The list grows over the whole test: after a second command,
        // back() is the newest run and size() counts both.
        std::vector<kit::Kit_Request> out;
        for (const auto &r : asked())
            if (r.kind == kit::Ask_Kind::Process)
                out.push_back(r);
        return out;
    }
};

TEST_F(Refinement_Runs, KstrRefinesACopyOfPbso4nAndItsProfileIsLoaded) {
    // The run writes its results beside the control file, so it works on a copy in the test's home
    // and leaves the example folder as it is.
    const fs::path dir = home / "pbso4n";
    fs::create_directories(dir);
    for (const auto &e :
         fs::directory_iterator(fs::path(lkrn_test_paths::examples_dir()) / "pbso4n"))
        fs::copy_file(e.path(), dir / e.path().filename());
    // With a bare program name and no prefix, the program is the first argument, which the
    // replacement of a[0] below relies on. With "xterm -e" as prefix, a[0] would be the terminal.
    p::Plot_Preferences.refinement_exe = "kstr";
    p::Plot_Preferences.console_prefix = "";
    // The seam runs the refinement for real, with the built kstr in place of the name.
    kit::script_kit(
        [this](const kit::Kit_Request &r) -> std::optional<kit::Kit_Answer> {
            if (r.kind == kit::Ask_Kind::Process) {
                Run_Args a = r.arguments;
                a[0] = KSTR_PATH;
                // The screen output goes to kstr.out in the run's own folder; the check on
                // nperfiles prints that file if no profile was loaded.
                const rt::Process_Result res =
                    rt::run_process(a, (fs::path(r.working_folder) / "kstr.out").string(), r.wait,
                                    r.working_folder);
                // The real error and exit status are handed on, so the plotter sees a failed
                // refinement as a failed one.
                kit::Kit_Answer done;
                done.error = res.error;
                done.exit_status = res.exit_status;
                return done;
            }
            // Requests other than process runs take the queued answers. With the queue empty there
            // is no answer to give, and the second function turns the request into a test failure.
            if (answers.empty())
                return std::nullopt;
            auto a = answers.front();
            answers.pop_front();
            return a;
        },
        [](const kit::Kit_Request &r) { ADD_FAILURE() << "unanswered " << kit::describe(r); });
    choose(dir / "pbso4n.pcr");
    command(Run_Kestrand);
    const auto done = runs();
    ASSERT_EQ(done.size(), 1u);
    // The control file is passed without folder and extension, and its folder goes into
    // working_folder instead.
    EXPECT_EQ(done[0].arguments, (Run_Args{"kstr", "pbso4n", "lprompt"}));
    EXPECT_TRUE(done[0].wait);
    EXPECT_EQ(fs::path(done[0].working_folder), dir);
    const auto &l = p::Profile_List;
    ASSERT_EQ(l.nperfiles, 1) << read_file(dir / "kstr.out");
    EXPECT_TRUE(l.PrfLoaded);
    EXPECT_EQ(l.ProfilePRFactive, 1);
    EXPECT_EQ(p::Plot_State.xspace.substr(0, 6), "2theta");
    EXPECT_EQ(l.ProfileInfos[0].nphases, 1);
    EXPECT_GT(l.ProfileInfos[0].nref, 100);
    EXPECT_GT(l.Profiles[0].npts, 1000);
    EXPECT_EQ(p::Plot_Config.LastControlFile, (dir / "pbso4n.pcr").string());
}

TEST_F(Refinement_Runs, CancelKeepsTheLoadedProfilesAndSaysNothing) {
    // Two profiles are loaded beforehand so that a command which clears the list too early, before
    // the file is chosen, would show.
    add_profile(5, 10, 1);
    add_profile(5, 10, 1);
    cancel();
    command(Run_Kestrand);
    EXPECT_EQ(p::Profile_List.nperfiles, 2);
    EXPECT_TRUE(runs().empty());
    // An empty queue proves that the file choice was really asked for and cancelled, not that the
    // command did nothing at all.
    EXPECT_TRUE(answers.empty());
}

TEST_F(Refinement_Runs, TheControlFileSaysWhetherADataFileIsNeeded) {
    struct Case {
        const char *text;
        bool no_data;
    };
    const Case cases[] = {
        {"title\nNPATT 1 1\n", true},
        {"title\n!Job Npr\n  -2   1\n", true},
        {"title\n!Job Npr\n   3   1\n", true},
        {"title\n!Job Npr\n   0   1\n", false},
        {"title\nline\n", false},     // shorter than the lines scanned
        {"title\n!Job Npr\n", false}, // the file ends after "!Job"
        {"1\n2\n3\n4\n5\nNPATT\n", false},
    };
    int i = 0;
    for (const Case &c : cases) {
        const fs::path f = home / ("c" + std::to_string(i++) + ".pcr");
        write_file(f, c.text);
        EXPECT_EQ(p::Control_File_Needs_No_Data(f.string()), c.no_data) << c.text;
    }
}

TEST_F(Refinement_Runs, DataFileLookupAndTheNewFile) {
    // Folder and file names hold blanks on purpose: each name must reach the program as one
    // argument, while the prefix "xterm -e" is split into two.
    const fs::path dir = home / "run 1";
    fs::create_directories(dir);
    // The job number 0 makes this a control file that needs data. The .int file of the same name
    // then supplies it without a question, as the second "ex ample" among the arguments.
    write_file(dir / "ex ample.new", "title\n!Job Npr\n   0   1\n");
    write_file(dir / "ex ample.int", "data\n");
    p::Plot_Preferences.console_prefix = "xterm -e";
    p::Plot_Preferences.refinement_exe = "kstr";
    choose(dir / "ex ample.new");
    answers.push_back({}); // the run, which leaves no profile file
    answer(1);             // "PRF File not found"
    answer(1);             // "Error loading PRF file ..."
    command(Run_Kestrand);
    // There was no .pcr file before the command, so it was made from the chosen .new file, with
    // the same content.
    EXPECT_EQ(read_file(dir / "ex ample.pcr"), read_file(dir / "ex ample.new"));
    const auto done = runs();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].arguments,
              (Run_Args{"xterm", "-e", "kstr", "ex ample", "ex ample", "lprompt"}));
    const auto &q = asked();
    EXPECT_EQ(q[q.size() - 2].text, "PRF File not found");
    EXPECT_EQ(q.back().text, "Error loading PRF file ...");
    EXPECT_EQ(p::Profile_List.nperfiles, 0);

    // No .dat or .int: the data file is asked for; a "w" program gets no prefix.
    fs::remove(dir / "ex ample.int");
    p::Plot_Preferences.refinement_exe = "wkstr";
    // This .pcr file exists only because the first half of the test made it.
    choose(dir / "ex ample.pcr");
    choose(dir / "d.xy");
    answers.push_back({});
    answer(1);
    answer(1);
    command(Run_Kestrand);
    // The data file keeps its extension but loses its folder, whereas LastDataFile keeps the full
    // path.
    EXPECT_EQ(runs().back().arguments, (Run_Args{"wkstr", "ex ample", "d.xy"}));
    EXPECT_EQ(p::Plot_State.LastDataFile, (dir / "d.xy").string());
}

TEST_F(Refinement_Runs, SequentialArgumentsScriptAndRun) {
    const fs::path dir = home / "run 1";
    fs::create_directories(dir);
    choose(dir / "ni.pcr");
    // Both steps are scheduled before the dialog is opened, because the call below returns only
    // when the dialog is closed. The first click takes the queued ni.pcr; the second step has the
    // longer delay so that OK comes after the file has been chosen.
    later([] { click(p::Sequential_Dialog, 1400); });
    later(
        [] {
            // The put calls name only a field, so the dialog they refer to must be selected first.
            w::WDialogSelect(p::Sequential_Dialog);
            w::WDialogPutString(1407, "ni_");
            w::WDialogPutInteger(1402, 10);
            w::WDialogPutCheckBox(1403, 1);
            w::WDialogPutCheckBox(1736, 1);
            click(p::Sequential_Dialog, 1);
        },
        50);
    std::string args, message;
    std::vector<std::string> words;
    int status = -1;
    p::Sequential_Refinement_Dialog(args, words, status, message);
    ASSERT_EQ(status, 0) << message;
    const std::string pcr = (dir / "ni").string();
    // Each number is right-aligned in seven columns. The first number was not entered here and
    // shows its start value 1; the 10 comes from field 1402.
    EXPECT_EQ(args, "seq " + pcr + " ni_      1     10 Y N N N N");
    // The script holds the same words without the column blanks. The path is quoted because the
    // folder "run 1" has a blank, at which the shell would split it.
    EXPECT_EQ(read_file(dir / "ni_KSseq.sh"), "kstr seq '" + pcr + "' ni_ 1 10 Y N N N N\n");

    // Through the toolbar command: the suite's program with the words, waiting.
    choose(dir / "t" / "temps.txt");
    // This button takes the queued temps.txt, which ends up behind "-temp" without its folder.
    later([] { click(p::Sequential_Dialog, 1711); });
    later(
        [] {
            w::WDialogSelect(p::Sequential_Dialog);
            w::WDialogPutString(1326, "/data/ni");
            w::WDialogPutString(1407, "ni_");
            click(p::Sequential_Dialog, 1);
        },
        50);
    answers.push_back({});
    command(Run_Sequential);
    const auto done = runs();
    ASSERT_EQ(done.size(), 1u);
    // The program comes from the suite folder. The numbers 1 and 2 and the five N are start
    // values: the 10 and the Y entered in the first dialog are not carried over.
    EXPECT_EQ(done[0].arguments,
              (Run_Args{(suite / "wkstr").string(), "seq", "/data/ni", "ni_", "1", "2", "N", "N",
                        "N", "N", "N", "-temp", "temps.txt"}));
    EXPECT_TRUE(done[0].wait);
    // Cancel ends silently.
    later([] { click(p::Sequential_Dialog, 2); });
    command(Run_Sequential);
    // The one run counted is still the earlier one, so the cancelled dialog started nothing.
    EXPECT_EQ(runs().size(), 1u);
}

TEST_F(Refinement_Runs, PaironRunAndItsProfile) {
    const fs::path lkf = start / "nio.lkf";
    // The content does not matter, since the run is answered from the queue and no program reads
    // the file. For the same reason the profile must be written before the command is given.
    write_file(lkf, "x\n");
    choose(lkf);
    kit::Kit_Answer ran;
    answers.push_back(ran);
    // The fixture that the run leaves behind.
    write_file(start / "nio.prf",
               "Title: Observed-Calculated PDF(r) for NiO\n"
               "# R           Gobs(R)       Sigma(Gobs)    Gcalc(R)\n"
               "NPOINTS:      3\nLegend_X    Distance(Angstroms)\nLegend_Y      G(R)\n"
               "1.0 0.0123 0.001 0.02\n2.0 0.5 0.001 0.4\n3.0 -0.1 0.001 0.0\n");
    command(Run_Pairon);
    const auto done = runs();
    ASSERT_EQ(done.size(), 1u);
    // The test sets no prefix, so "xterm -e" is the start value, split into two arguments.
    EXPECT_EQ(done[0].arguments, (Run_Args{"xterm", "-e", (suite / "pairon").string(), "nio.lkf"}));
    EXPECT_TRUE(done[0].wait);
    ASSERT_EQ(p::Profile_List.nperfiles, 1);
    EXPECT_EQ(p::Plot_State.xspace.substr(0, 8), "Distance");
    // The file's own legend is only "G(R)"; the factor is added on loading. Only the first 11
    // characters are compared, the length of the expected text.
    EXPECT_EQ(p::Plot_State.YLegend.substr(0, 11), "G(R) x 1000");

    // No profile file left: "PRF File not found".
    fs::remove(start / "nio.prf");
    choose(lkf);
    answers.push_back(ran);
    answer(1);
    answer(1);
    command(Run_Pairon);
    const auto &q = asked();
    EXPECT_EQ(q[q.size() - 2].text, "PRF File not found");
    // Unlike a Cancel, a run without a profile file empties the list: the profile loaded by the
    // first run is gone.
    EXPECT_EQ(p::Profile_List.nperfiles, 0);
}

} // namespace
