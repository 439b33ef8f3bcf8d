// Refinement runs from the older plotter: the Run command's choice of control and data file,
// the last-run and history files, the start and Redo, the after-run actions and the status
// file, read back from the kit's seam; one run of the real refinement program.
#include "plotter-older/programs/refinement.h"
#include <QtGlobal>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/runtime/clock.h"
#include "library/runtime/process.h"
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/dispatcher.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/programs/launching.h"
#include "plotter-older/programs/user_programs.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace cp = curvista_params;
namespace app = curvista_app;
namespace kit = lkrn_gui_kit;
namespace pr = curvista_programs;
namespace fs = std::filesystem;
using Refinement_Words = std::vector<std::string>;

// A missing file and an empty one both give an empty string; where the difference matters, the
// tests ask for the file's existence separately.
std::string refinement_text(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Works like a small installation: a run folder for control and data files, a suite folder for the
// last-run file and a plotter folder for the console script. Settings are globals, so SetUp gives
// them known values and TearDown restores the defaults.
class Refinement : public lkrn_test_support::Kit_Test {
protected:
    std::string folder, run, suite;
    // Counted by the seam functions that SetUp installs; resets tells whether the plotter was
    // cleared for a run or a plot.
    int resets = 0, redraws = 0;

    void SetUp() override {
        Kit_Test::SetUp();
        cp::allocate_arrays();
        curvista_defaults::init_param();
        app::install_kit_seam();
        // These replace functions of the seam just installed, so they must come after
        // install_kit_seam. The reset is cut down to a counter and an empty pattern count, which
        // keeps the settings made below from being reloaded.
        curvista_seam::seam().redraw = [this] { ++redraws; };
        curvista_seam::seam().update_menus = [] {};
        curvista_seam::seam().reinitialisation = [this] {
            ++resets;
            cp::NPAT = 0;
        };
        folder = fs::path(scratch("work")).lexically_normal().string();
        run = folder + "/run";
        suite = folder + "/suite";
        fs::create_directories(run);
        fs::create_directories(suite);
        fs::create_directories(folder + "/plotter");
        // Only the working folder ends with a separator; the suite and plotter folders are given
        // without one.
        cp::working_directory = run + "/";
        cp::curvista_directory = folder + "/plotter";
        cp::curvista_env_set = true;
        cp::kestrand_directory = suite;
        cp::kestrand_env_set = true;
        cp::kestrand_program = "/opt/ks/kstr";
        cp::version(cp::kestrand_entry) = "Windows version";
        // The blank shows whether the editor's path stays one word when it is started after a run.
        cp::editor_program = "/usr/bin/ed it";
        cp::version(cp::editor_entry) = "Windows version";
        cp::vosil_program = "vosil";
        // All after-run actions start switched off, so a test sees only the starts it asks for and
        // needs no answers for others.
        cp::plot_prf_after_run = false;
        cp::edit_pcr_after_run = cp::edit_new_after_run = cp::vosil_after_run = false;
        cp::draw_kst_after_run = false;
        cp::pcr_history = false;
        cp::write_log = false;
        pr::hooks() = {};
        app::install_program_hooks();
        pr::redo_arguments.clear();
        cp::redo_command.clear();
        cp::redo_after_run = false;
        pr::redo_copy_new = false;
        pr::viewer_file.clear();
        pr::pcr_multi_pattern = false;
        pr::pcr_pattern_count = 0;
        // The status file is looked for in the folder this variable names, so a value inherited
        // from the caller's environment would send the tests to another folder.
        qunsetenv("KESTRAND");
    }
    void TearDown() override {
        qunsetenv("KESTRAND");
        // Gives the clock back after a test that fixed the date; otherwise later tests in the same
        // process would keep that time.
        lkrn_runtime::fix_date_and_time(std::nullopt);
        pr::hooks() = {};
        pr::refinement_hooks() = {};
        curvista_defaults::init_param();
        cp::deallocate_arrays();
        Kit_Test::TearDown();
    }
    // Replaces the whole file if it exists, and closes it at the end of the statement, so it can
    // be read at once.
    void put(const std::string &name, const std::string &text) const {
        std::ofstream(run + "/" + name) << text;
    }
    // A control file whose first line after the title is the job line.
    void control(const std::string &name, const std::string &body = "   1   5   1\n") const {
        // The default body has job type 1, for which a data file is looked for beside the control
        // file.
        put(name, "title\n!Job Npr Nph\n" + body);
    }
    void choose(const std::string &path) {
        kit::Kit_Answer a;
        a.path = path;
        answers.push_back(a);
    }
    void started() { answers.push_back({}); }
    std::vector<kit::Kit_Request> of_kind(kit::Ask_Kind k) const {
        std::vector<kit::Kit_Request> out;
        for (const auto &r : kit::kit_requests())
            if (r.kind == k)
                out.push_back(r);
        return out;
    }
    // Covers every message box since the start of the test, in order, so comparing the whole list
    // also proves that no other box appeared.
    std::vector<std::string> boxes() const {
        std::vector<std::string> out;
        for (const auto &r : of_kind(kit::Ask_Kind::Message_Box))
            out.push_back(r.text);
        return out;
    }
    static int send(int id) {
        int a = 0, b = 0, c = 0;
        return app::rw_control(id, a, b, c);
    }
};

TEST_F(Refinement, NewFileIsCopiedOntoPcrRunWithItsDataFileAndAgainAtRedo) {
    control("run.new");
    // The old text makes the copy visible: after the run the file must equal run.new.
    put("run.pcr", "old\n");
    put("run.dat", "");
    choose(run + "/run.new");
    answer(1); // the copy message
    started();
    EXPECT_EQ(send(pr::Run_Command), 1);
    // The Run command clears the plotter once.
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(refinement_text(run + "/run.pcr"), refinement_text(run + "/run.new"));
    auto p = of_kind(kit::Ask_Kind::Process);
    ASSERT_EQ(p.size(), 1u);
    // The program gets the file's code without extension and the data file's bare name; both are
    // resolved in the working folder.
    EXPECT_EQ(p[0].arguments, (Refinement_Words{"/opt/ks/kstr", "run", "run.dat"}));
    // The plotter waits for a refinement, because the after-run actions read what it writes;
    // ordinary programs are started without waiting.
    EXPECT_TRUE(p[0].wait);
    EXPECT_EQ(p[0].working_folder, run + "/");
    EXPECT_EQ(cp::redo_command, "\"/opt/ks/kstr\" run run.dat");
    EXPECT_EQ(boxes(),
              Refinement_Words{"Kestrand input file .NEW is copied to .PCR file before launching "
                               "Kestrand"});
    const auto dialog = of_kind(kit::Ask_Kind::Open_File)[0];
    EXPECT_EQ(dialog.title, "Select Kestrand input file");

    // Spoils the copied file, so the next check passes only if Redo copies run.new once more.
    put("run.pcr", "changed\n");
    // Redo of a run from a .new file shows the copy message again, so both answers are needed a
    // second time.
    answer(1);
    started();
    EXPECT_EQ(send(2023), 1);
    EXPECT_EQ(refinement_text(run + "/run.pcr"), refinement_text(run + "/run.new"));
    p = of_kind(kit::Ask_Kind::Process);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[1].arguments, p[0].arguments);
    EXPECT_TRUE(p[1].wait);
}

// A program started after a run is what Redo repeats: the .new file is not copied again
// and the after-run actions (here the editor on the control file) do not follow.
TEST_F(Refinement, RedoAfterAnotherLaunchRepeatsThatProgramOnly) {
    struct Case {
        std::string what;
        int id;
        std::string chosen;
        Refinement_Words words;
    };
    cp::user_progr(1) = "/opt/my tool";
    cp::user_progr_name(1) = "prog";
    cp::version(cp::Nb_Built_In_Programs + 1) = "W";
    cp::nb_dos_arg(cp::Nb_Built_In_Programs + 1) = 1;
    cp::kestrand_progr(1) = 0;
    // The editor receives the full path, while the user program receives the bare name chosen in
    // its argument dialog.
    const Case cases[] = {
        {"the editor", 903, run + "/notes.txt", {"/usr/bin/ed it", run + "/notes.txt"}},
        {"a user program", 930, run + "/x.dat", {"/opt/my tool", "x.dat"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        control("run.new");
        put("run.pcr", "old\n");
        put("run.dat", "");
        // Switched on so that a Redo that wrongly repeated the run would also start an editor,
        // which the count of processes below would catch.
        cp::edit_pcr_after_run = true;
        choose(run + "/run.new");
        answer(1); // the copy message
        started(); // the refinement
        started(); // the editor after the run
        ASSERT_EQ(send(pr::Run_Command), 1);
        // The flag must be set at this point; if it were not, the rest of the case would show
        // nothing about the later launch clearing it.
        ASSERT_TRUE(cp::redo_after_run);

        choose(c.chosen);
        started();
        ASSERT_EQ(send(c.id), 1);
        // A marker: if Redo copied run.new again, this text would be gone.
        put("run.pcr", "changed\n");
        // The counts taken here separate the single start made by Redo from the starts of the run
        // and the launch before it.
        const std::size_t before = of_kind(kit::Ask_Kind::Process).size();
        const std::size_t boxes_before = boxes().size();
        started();
        EXPECT_EQ(send(2023), 1);
        const auto p = of_kind(kit::Ask_Kind::Process);
        ASSERT_EQ(p.size(), before + 1);
        EXPECT_EQ(p.back().arguments, c.words);
        // A waiting start would mean that the refinement was repeated in place of the chosen
        // program.
        EXPECT_FALSE(p.back().wait);
        EXPECT_EQ(refinement_text(run + "/run.pcr"), "changed\n");
        EXPECT_EQ(boxes().size(), boxes_before);
    }
}

TEST_F(Refinement, OtherExtensionRunsTheCorrespondingPcrAndTheCodeEndsAtTheLastDot) {
    control("run.pcr");
    put("run.out", "");
    control("a.b.pcr");
    cp::copy_new_to_pcr_box = true;
    // The answers follow the order of the questions: the control file, the message about the wrong
    // extension, then the data file.
    choose(run + "/run.out");
    answer(1);
    choose(run + "/run.dat"); // no data file next to it: asked
    started();
    pr::run_kestrand();
    EXPECT_EQ(boxes(),
              Refinement_Words{"Incorrect Kestrand input file: the corresponding run.PCR file will "
                               "be used"});
    EXPECT_EQ(of_kind(kit::Ask_Kind::Process)[0].arguments,
              (Refinement_Words{"/opt/ks/kstr", "run", "run.dat"}));
    EXPECT_EQ(of_kind(kit::Ask_Kind::Open_File)[1].title, "Select Kestrand data file");
    // The copy before Redo belongs to .new files only; choosing run.out leaves it off.
    EXPECT_FALSE(pr::redo_copy_new);

    put("a.b.dat", "");
    // The code is everything before the last dot, so a.b.pcr gives a.b, and a.b.dat is found
    // beside it without a dialog.
    choose(run + "/a.b.pcr");
    started();
    pr::run_kestrand();
    EXPECT_EQ(of_kind(kit::Ask_Kind::Process)[1].arguments,
              (Refinement_Words{"/opt/ks/kstr", "a.b", "a.b.dat"}));
}

TEST_F(Refinement, JobLineAndNeighbouringFilesDecideTheDataFile) {
    struct Case {
        std::string what, body;
        std::vector<std::string> files;
        Refinement_Words tail; // after the program and the code; "?" when the data file is asked
        // The expected pattern count: the number after NPATT, or 0 when the file has no such line.
        int patterns;
    };
    // Job types 2 and -3 run without a data file even though run.dat exists, and so does a file
    // with NPATT. Types 1, 0 and -2 look for one by extension; run1.int counts as found but is not
    // passed, and run.int is taken before it.
    const std::vector<Case> cases = {
        {"NPATT 2", "NPATT   2  1 1\nW_PAT 1\n   1   5   1\n", {"run.dat"}, {}, 2},
        {"job -3", "  -3   5   1\n", {"run.dat"}, {}, 0},
        {"job 2", "   2   5   1\n", {"run.dat"}, {}, 0},
        {"job -2 searches", "  -2   5   1\n", {"run.uxd"}, {"run.uxd"}, 0},
        {"comment lines skipped", "! x\n   0   5   1\n", {"run.csv"}, {"run.csv"}, 0},
        {"only run1.int", "   1   5   1\n", {"run1.int"}, {}, 0},
        {"run.int before run1.int", "   1   5   1\n", {"run1.int", "run.int"}, {"run.int"}, 0},
        {"none: asked", "   1   5   1\n", {}, {"?"}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is emptied for each case, since a data file left by the case before would be
        // found in this one.
        fs::remove_all(run);
        fs::create_directories(run);
        control("run.pcr", c.body);
        for (const auto &f : c.files)
            put(f, "");
        const std::string elsewhere = folder + "/else where/";
        fs::create_directories(elsewhere);
        // The answers are chosen by the dialog's title, as some cases ask for a data file and
        // others do not, so a fixed queue would not fit them all.
        kit::script_kit(
            [elsewhere](const kit::Kit_Request &r) -> std::optional<kit::Kit_Answer> {
                kit::Kit_Answer a;
                if (r.kind == kit::Ask_Kind::Open_File)
                    a.path = r.title == "Select Kestrand data file" ? elsewhere + "x y.dat"
                                                                    : r.initial + "run.pcr";
                return a;
            },
            [](const kit::Kit_Request &r) { ADD_FAILURE() << kit::describe(r); });
        // The case that asks for a data file moves the working folder, so it is set again before
        // each run.
        cp::working_directory = run + "/";
        pr::run_kestrand();
        const auto p = of_kind(kit::Ask_Kind::Process);
        ASSERT_EQ(p.size(), 1u);
        Refinement_Words expected{"/opt/ks/kstr", "run"};
        for (const auto &t : c.tail)
            expected.push_back(t == "?" ? "x y.dat" : t);
        EXPECT_EQ(p[0].arguments, expected);
        if (c.tail == Refinement_Words{"?"}) {
            // Choosing the data file elsewhere makes its folder the working folder, and its bare
            // name is passed, blank included.
            EXPECT_EQ(p[0].working_folder, elsewhere);
        }
        EXPECT_EQ(pr::pcr_pattern_count, c.patterns);
    }
}

TEST_F(Refinement, ControlFileWithoutJobLineOrUnreadableStartsNothing) {
    put("empty.pcr", "");
    // Holds a title and comments but no job line, so the search reaches the end of the file.
    control("short.pcr", "! only comments\n");
    control("bad.pcr", "abc\n");
    for (const std::string name : {"empty.pcr", "short.pcr", "missing.pcr"}) {
        SCOPED_TRACE(name);
        choose(run + "/" + name);
        // Only the missing file brings up a box here. The empty and the comment-only files end the
        // command without a message, so an answer queued for them would be left over.
        if (name == "missing.pcr")
            answer(1);
        pr::run_kestrand();
    }
    // The line abc stands where the job type is expected and can't be read as a number; this is
    // the second of the two boxes counted below.
    choose(run + "/bad.pcr");
    answer(1);
    pr::run_kestrand();
    EXPECT_TRUE(of_kind(kit::Ask_Kind::Process).empty());
    const auto b = of_kind(kit::Ask_Kind::Message_Box);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].text, "\"OPEN file\" error");
    EXPECT_EQ(b[0].title, "Curvista message: ERROR in file " + run + "/missing.pcr");
}

TEST_F(Refinement, LastRunFileIsRewrittenOnlyWhenItExistsAndHistoryGrows) {
    control("run.pcr");
    put("run.dat", "");
    choose(run + "/run.pcr");
    started();
    pr::run_kestrand();
    // The run does not create the last-run file; it only updates one that is already there.
    EXPECT_FALSE(fs::exists(suite + "/.kestrand_dir"));

    // Three lines are written so that the check below shows a full rewrite: only the folder and
    // the code remain.
    std::ofstream(suite + "/.kestrand_dir") << "/old/folder/\nold\nthird line\n";
    cp::pcr_history = true;
    // A fixed time makes the header predictable. The single digits show the zero padding: 7 March
    // 2026 at 9:05:04 becomes 07/03/2026 and 09:05:04.
    lkrn_runtime::fix_date_and_time(lkrn_runtime::Date_Time{2026, 3, 7, 0, 9, 5, 4, 0});
    // Two runs of the same file must give two blocks, since the history is appended to and not
    // replaced.
    for (int k = 0; k < 2; ++k) {
        // The dialog opens on the last run's folder.
        kit::Kit_Answer a;
        a.path = run + "/run.pcr";
        answers.push_back(a);
        started();
        pr::run_kestrand();
    }
    const auto dialogs = of_kind(kit::Ask_Kind::Open_File);
    // Index 1 is the first run made with the last-run file in place; index 0 came before that file
    // existed.
    EXPECT_EQ(dialogs[1].initial.rfind("/old/folder/", 0), 0u);
    EXPECT_EQ(refinement_text(suite + "/.kestrand_dir"), run + "/\nrun\n");
    const std::string hashes = "!" + std::string(80, '#') + "\n";
    const std::string block = hashes + "! Date: 07/03/2026     Time: 09:05:04\n" + hashes +
                              refinement_text(run + "/run.pcr") + hashes;
    EXPECT_EQ(refinement_text(run + "/run_pcr_history.lst"), block + block);
    // One exclamation mark, 80 hash signs and the line end make 82 characters.
    EXPECT_EQ(hashes.size(), 82u);
}

TEST_F(Refinement, MissingSuiteFolderIsSaidAndTheRunGoesOn) {
    cp::kestrand_env_set = false;
    control("run.pcr");
    put("run.dat", "");
    // The message comes before the file dialog, so its answer is queued first.
    answer(1);
    choose(run + "/run.pcr");
    started();
    pr::run_kestrand();
    EXPECT_EQ(boxes()[0], "No KESTRAND environment variable has been defined:");
    EXPECT_EQ(of_kind(kit::Ask_Kind::Process).size(), 1u);
}

TEST_F(Refinement, ConsoleEntryRunsThroughTheScriptAndAFailureNamesTheScript) {
    cp::version(cp::kestrand_entry) = "DOS version";
    cp::nb_dos_arg(cp::kestrand_entry) = 0;
    control("run.pcr");
    put("run.dat", "");
    choose(run + "/run.pcr");
    kit::Kit_Answer failed;
    failed.error = 2;
    // Fails the start of the shell; the answer after it is for the resulting box.
    answers.push_back(failed);
    answer(1);
    pr::run_kestrand();
    const std::string script = folder + "/plotter/cvl_temp.sh";
    const auto p = of_kind(kit::Ask_Kind::Process);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].arguments, (Refinement_Words{"/bin/sh", script}));
    // A refinement is waited for through the console script too, unlike a user's console program.
    EXPECT_TRUE(p[0].wait);
    EXPECT_EQ(refinement_text(script), "cd " + run + "\n/opt/ks/kstr run run.dat\n");
    const auto b = of_kind(kit::Ask_Kind::Message_Box);
    ASSERT_EQ(b.size(), 1u);
    // The box names the script, because that is what was handed to the shell; the refinement
    // program appears only inside it.
    EXPECT_EQ(b[0].text, "Kestrand can not be launched : Is " + script + " really exists?");
    EXPECT_EQ(b[0].title, "Curvista warning :");
}

TEST_F(Refinement, StatusFileTexts) {
    struct Case {
        std::string line;
        int status;
    };
    // Blanks around the text are ignored but capitals matter: the same words in small letters
    // count as a failure. The result is 1 for a normal end, 0 while waiting and -1 for the other
    // texts.
    const std::vector<Case> cases = {
        {"  NORMAL END OF KESTRAND  ", 1},
        {"normal end of kestrand", -1},
        {"WAITING COMMAND", 0},
        {"KESTRAND INTERRUPTED", -1},
        {"KESTRAND STOP REQUIRED", -1},
        {"Error on Intensity, check your instr parameter", -1},
    };
    // A missing file gives 0, the same result as a waiting program.
    EXPECT_EQ(pr::lecture_kestrand_tmp(), 0); // missing
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // The second line reports a normal end in each case, so the differing results prove that
        // only the first line is read.
        put("kestrand.tmp", c.line + "\nNORMAL END OF KESTRAND\n");
        EXPECT_EQ(pr::lecture_kestrand_tmp(), c.status);
    }
    qputenv("KESTRAND", suite.c_str());
    // With the variable set, the file is looked for in the suite folder and not in the run folder,
    // whose file still holds the last error text; a result of 0 means it was not read.
    EXPECT_EQ(pr::lecture_kestrand_tmp(), 0);
    std::ofstream(suite + "/kestrand.tmp") << "NORMAL END OF KESTRAND\n";
    EXPECT_EQ(pr::lecture_kestrand_tmp(), 1);
    qunsetenv("KESTRAND");
}

// After-run actions: the last-run file names the control file; the editors and viewer.
class After_Run : public Refinement {
protected:
    // Writes the two lines that a run leaves there, the folder and the code, so the after-run
    // steps can be tested without a run.
    void last_run(const std::string &folder_line, const std::string &code) const {
        std::ofstream(suite + "/.kestrand_dir") << folder_line << "\n" << code << "\n";
    }
};

TEST_F(After_Run, EditorFlagsAsCases) {
    struct Case {
        std::string what;
        bool pcr, new_file, vosil;
        std::vector<std::string> present;
        Refinement_Words started; // empty: nothing started
        std::string box;          // blank: none
    };
    const std::string ed = "/usr/bin/ed it";
    // The .pcr file must exist even when only the .new file is to be opened. With both edit flags
    // set, only the .new file is opened, and vosil gets the file only when the text editor is not
    // asked for.
    const std::vector<Case> cases = {
        {"edit_pcr", true, false, false, {"run.pcr"}, {ed, run + "/run.pcr"}, ""},
        {"edit_new", false, true, false, {"run.pcr", "run.new"}, {ed, run + "/run.new"}, ""},
        {"edit_pcr with edit_new opens only the .new",
         true,
         true,
         false,
         {"run.pcr", "run.new"},
         {ed, run + "/run.new"},
         ""},
        {"edit_new needs the .pcr too",
         true,
         true,
         false,
         {"run.new"},
         {},
         "! " + run + "/run.pcr doesn't exist !"},
        {"missing .new",
         false,
         true,
         false,
         {"run.pcr"},
         {},
         "! " + run + "/run.new doesn't exist !"},
        {"vosil", false, false, true, {"run.pcr"}, {"vosil", run + "/run.pcr"}, ""},
        {"vosil with edit_pcr uses the text editor",
         true,
         false,
         true,
         {"run.pcr"},
         {ed, run + "/run.pcr"},
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(run);
        fs::create_directories(run);
        for (const auto &f : c.present)
            put(f, "x\n");
        // Set directly, since these cases plot nothing and write no last-run file; the .new file's
        // name comes from the same path with its extension changed.
        cp::pcr_file_name = run + "/run.pcr";
        cp::edit_pcr_after_run = c.pcr;
        cp::edit_new_after_run = c.new_file;
        cp::vosil_after_run = c.vosil;
        // The log runs on through the cases, so each one is judged by how much it adds.
        const std::size_t before = of_kind(kit::Ask_Kind::Process).size();
        const std::size_t boxes_before = boxes().size();
        // Answers are queued only where a start or a box is expected, so that none is left over
        // for the next case.
        if (!c.started.empty())
            started();
        if (!c.box.empty())
            answer(1);
        pr::after_kestrand();
        const auto p = of_kind(kit::Ask_Kind::Process);
        if (c.started.empty()) {
            EXPECT_EQ(p.size(), before);
        } else {
            ASSERT_EQ(p.size(), before + 1);
            EXPECT_EQ(p.back().arguments, c.started);
            EXPECT_FALSE(p.back().wait);
        }
        const auto b = boxes();
        if (c.box.empty())
            EXPECT_EQ(b.size(), boxes_before);
        else
            EXPECT_EQ(b.back(), c.box);
    }
}

TEST_F(After_Run, ProfileFileNamesFollowTheLastRunAndThePatternCount) {
    struct Case {
        std::string folder_line;
        bool multi;
        int count;
        std::string profile;
    };
    // Leading blanks are dropped and a missing final separator is added. A file with several
    // patterns has numbered profile files, so a count of 3 gives abc_1.PRF, while a count of 1
    // keeps the plain name.
    const std::vector<Case> cases = {
        {run + "/", false, 0, run + "/abc.PRF"},
        {"  " + run, false, 0, run + "/abc.PRF"}, // no final separator
        {run + "/", true, 1, run + "/abc.PRF"},
        {run + "/", true, 3, run + "/abc_1.PRF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder_line);
        last_run(c.folder_line, "abc");
        pr::pcr_multi_pattern = c.multi;
        pr::pcr_pattern_count = c.count;
        pr::get_dernier_fichier_pcr();
        EXPECT_TRUE(pr::refinement_io_ok);
        EXPECT_EQ(cp::pcr_file_name, run + "/abc.pcr");
        EXPECT_EQ(cp::data_file_name, c.profile);
        EXPECT_EQ(cp::last_profile_file_name, c.profile);
    }
    fs::remove(suite + "/.kestrand_dir");
    pr::get_dernier_fichier_pcr();
    // Without the last-run file the search reports failure through this flag, which the caller has
    // to test before using the names.
    EXPECT_FALSE(pr::refinement_io_ok);

    // A failed search leaves the editor out; the viewer still runs.
    cp::plot_prf_after_run = true;
    cp::edit_pcr_after_run = true;
    cp::draw_kst_after_run = true;
    std::ofstream(run + "/run1.kst") << "x\n";
    cp::working_directory = run + "/";
    pr::after_kestrand();
    EXPECT_TRUE(of_kind(kit::Ask_Kind::Process).empty());
}

TEST_F(After_Run, MissingProfileFileLeavesTheEditorOutAndTheViewerRuns) {
    last_run(run + "/", "run");
    put("run.pcr", "x\n");
    put("run1.kst", "x\n");
    // The profile file is absent although plotting is asked for: the editor is then skipped even
    // with run.pcr present, while the viewer gets its file.
    cp::plot_prf_after_run = cp::edit_pcr_after_run = cp::draw_kst_after_run = true;
    started();
    pr::after_kestrand();
    const auto p = of_kind(kit::Ask_Kind::Process);
    ASSERT_EQ(p.size(), 1u);
    // The viewer's file is named after the run's code with a 1 added: run gives run1.kst.
    EXPECT_EQ(p[0].arguments, (Refinement_Words{"ks_studio", run + "/run1.kst"}));
    // Nothing is plotted, so the plotter is not cleared and keeps what it shows.
    EXPECT_EQ(resets, 0);
}

TEST_F(After_Run, MissingSuiteFolderIsSaidAndTheEditorStillRuns) {
    cp::kestrand_env_set = false;
    cp::plot_prf_after_run = true;
    cp::edit_pcr_after_run = true;
    put("run.pcr", "x\n");
    // Given by hand, because without the suite folder the name can't be taken from the last-run
    // file.
    cp::pcr_file_name = run + "/run.pcr";
    answer(1);
    started();
    pr::after_kestrand();
    EXPECT_EQ(boxes(),
              Refinement_Words{"No KESTRAND environment variable defined : PRF file cannot be "
                               "displayed !"});
    EXPECT_EQ(of_kind(kit::Ask_Kind::Process).size(), 1u);
}

TEST_F(After_Run, StructureViewerAutomaticAndFromTheButton) {
    last_run(run + "/", "abc");
    // auto without the file: nothing
    pr::launch_ks_studio("auto");
    EXPECT_TRUE(of_kind(kit::Ask_Kind::Process).empty());
    // The name is worked out and kept even though the file is absent and nothing is started.
    EXPECT_EQ(pr::viewer_file, run + "/abc1.kst");

    // manu without the file: the viewer alone
    pr::viewer_file.clear();
    started();
    EXPECT_EQ(send(pr::Ks_Studio_Button), 1);
    ASSERT_EQ(of_kind(kit::Ask_Kind::Process).size(), 1u);
    EXPECT_EQ(of_kind(kit::Ask_Kind::Process)[0].arguments, Refinement_Words{"ks_studio"});

    put("abc1.kst", "x\n");
    pr::viewer_file.clear();
    // Set as after a refinement. The automatic start must leave it on, so that Redo repeats the
    // run and not the viewer alone.
    cp::redo_after_run = true;
    started();
    pr::launch_ks_studio("auto");
    auto p = of_kind(kit::Ask_Kind::Process);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[1].arguments, (Refinement_Words{"ks_studio", run + "/abc1.kst"}));
    EXPECT_FALSE(p[1].wait);
    // The viewer's Redo text is written without quotes, unlike that of the editor or a user
    // program.
    EXPECT_EQ(cp::redo_command, "ks_studio " + run + "/abc1.kst");
    EXPECT_TRUE(cp::redo_after_run);

    // manu with the file: the dialog proposes it
    pr::viewer_file.clear();
    choose(run + "/other.kst");
    started();
    EXPECT_EQ(send(pr::Ks_Studio_Button), 1);
    const auto d = of_kind(kit::Ask_Kind::Open_File);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].title, "Select Ks_studio file");
    EXPECT_NE(d[0].initial.find("abc1.kst"), std::string::npos);
    EXPECT_EQ(of_kind(kit::Ask_Kind::Process).back().arguments,
              (Refinement_Words{"ks_studio", run + "/other.kst"}));
    // A start from the button is a launch of its own, so Redo no longer repeats the refinement.
    EXPECT_FALSE(cp::redo_after_run);
}

// The real refinement program on a copy of the shipped PbSO4 example, from the Run command;
// the plot then holds the profile file it wrote.
TEST_F(Refinement, RealRunOfTheShippedExampleIsPlotted) {
    // The example is copied because the run writes its results beside the control file, and the
    // shipped folder must stay as it is.
    for (const auto &e :
         fs::directory_iterator(fs::path(lkrn_test_paths::examples_dir()) / "pbso4n"))
        fs::copy_file(e.path(), run + "/" + e.path().filename().string());
    const std::string settings = folder + "/plotter/curvista.set";
    // The full reset used here reads the settings again, so the program and the after-run choices
    // must stand in the file; values set only in memory would not last.
    std::ofstream(settings) << "[RUN PROGRAMS]\nKESTRAND = \"" << KSTR_PATH
                            << "\" ! refinement ! Windows version\n\n[AFTER KESTRAND RUN]\n"
                               "plot_prf no_edit_pcr no_draw_kst\n";
    cp::setting_file = settings;
    // Brings back the application's own reset in place of the reduced one from SetUp, and still
    // counts the calls.
    curvista_seam::seam().reinitialisation = [this] {
        ++resets;
        app::reinitialisation();
    };
    // Written beforehand because a run only updates an existing file; the profile to plot is then
    // found through it.
    std::ofstream(suite + "/.kestrand_dir") << run + "/\nold\n";
    // The reset takes the suite folder from the environment again.
    qputenv("KESTRAND", suite.c_str());
    kit::script_kit(
        [this](const kit::Kit_Request &r) -> std::optional<kit::Kit_Answer> {
            if (r.kind == kit::Ask_Kind::Process) {
                const auto res =
                    lkrn_runtime::run_process(r.arguments, std::nullopt, r.wait, r.working_folder);
                kit::Kit_Answer a;
                a.error = res.error;
                a.exit_status = res.exit_status;
                return a;
            }
            if (r.kind == kit::Ask_Kind::Open_File && r.title == "Select Kestrand input file") {
                kit::Kit_Answer a;
                a.path = run + "/pbso4n.pcr";
                return a;
            }
            // Other questions get no answer from the script, so an unexpected dialog or box does
            // not pass unnoticed.
            return std::nullopt;
        },
        [](const kit::Kit_Request &r) { ADD_FAILURE() << kit::describe(r); });
    EXPECT_EQ(send(pr::Run_Command), 1);
    // Shows that the program's path came from the settings file, since SetUp had put another one
    // there.
    EXPECT_EQ(cp::kestrand_program, KSTR_PATH);
    // The old code was replaced by that of this run, which is what leads the plotter to
    // pbso4n.prf.
    EXPECT_EQ(refinement_text(suite + "/.kestrand_dir"), run + "/\npbso4n\n");
    ASSERT_TRUE(fs::exists(run + "/pbso4n.prf"));
    EXPECT_EQ(cp::data_file_name, run + "/pbso4n.prf");
    EXPECT_EQ(cp::current_format, 101);
    EXPECT_EQ(cp::success_flag, 1);
    // Observed, calculated, difference and the ticks.
    ASSERT_GE(cp::NPAT, 4);
    EXPECT_TRUE(cp::kestrand_prf_read);
    const int points = cp::nombre_de_points(1);
    EXPECT_GT(points, 2000);
    // The observed, calculated and difference curves share the same positions, so their lengths
    // must agree; the ticks have a count of their own.
    EXPECT_EQ(cp::nombre_de_points(2), points);
    EXPECT_EQ(cp::nombre_de_points(3), points);
    EXPECT_GT(cp::nombre_de_points(4), 100);
    // Only the code follows the program: no data file name was passed for this control file.
    EXPECT_EQ(cp::redo_command, "\"" + std::string(KSTR_PATH) + "\" pbso4n");
    EXPECT_TRUE(cp::redo_after_run);
}

} // namespace
