// The sequential refinement run from the older plotter: the arguments dialog, the numbering of
// the data files, the command line (checked against the engine's own parser of the series),
// the script, the control file kept around the run and the merged result files.
#include "plotter-older/programs/sequential.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/driver/sequential.h"
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/dispatcher.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/programs/launching.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace cp = curvista_params;
namespace app = curvista_app;
namespace kit = lkrn_gui_kit;
namespace pr = curvista_programs;
namespace fs = std::filesystem;
using Sequence_Words = std::vector<std::string>;

std::string sequence_text(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What the arguments dialog is given: fields by item number (2 control file, 4 data code,
// 6 and 8 numbers, 21 legend, 23 temperatures file), check boxes 9-13, 18, 19 and the plot
// radio (14-17).
struct Typed {
    // An item number that is absent here leaves the dialog's own buffer untouched, so a test can
    // check what the program put there itself. An entry holding an empty string does overwrite it.
    std::map<int, std::string> fields;
    std::map<int, int> checks;
    // Item number of the chosen plot button, written to the radio items as their value. The tests
    // show 16 selecting the hkl plot.
    int plot = 14;
    // What the dialog reports as the item that closed it. Besides Ok, the tests use 24, the button
    // that browses for the temperatures file.
    int pressed = curvista_seam::Dialog_Ok;
};

// Runs the plotter's sequential mode with no real dialog and no real child process. Dialog
// openings are answered from the typed queue, file choosers and the process start by the scripted
// kit, and the checks then read the files in the run folder and the kit's log of requests.
class Sequential : public lkrn_test_support::Kit_Test {
protected:
    std::string folder, run;
    // Answers for successive openings of the arguments dialog, taken from the front. They must be
    // queued before the call that opens the dialog, because the dialog is answered inside that
    // call.
    std::vector<Typed> typed;
    int dialogs = 0;
    // Stands in for the work of the child process: it runs at the moment the process would be
    // started, before control returns to the code that merges and renames results. Left empty, the
    // process does nothing.
    std::function<void()> during_run;
    pr::Sequential_Hooks kept_hooks;

    void SetUp() override {
        Kit_Test::SetUp();
        cp::allocate_arrays();
        curvista_defaults::init_param();
        app::install_kit_seam();
        curvista_seam::seam().redraw = [] {};
        curvista_seam::seam().update_menus = [] {};
        curvista_seam::seam().reinitialisation = [] { cp::NPAT = 0; };
        curvista_seam::seam().dialog_box = [this](std::span<curvista_seam::Dialog_Item> items,
                                                  std::string_view title) {
            EXPECT_EQ(title, "Sequential mode of Kestrand: ");
            EXPECT_EQ(items.size(), 26u);
            ++dialogs;
            // An empty queue acts as the user pressing Cancel, so a test that queues nothing
            // exercises the cancelled path.
            if (typed.empty())
                return curvista_seam::Dialog_Cancel;
            const Typed t = typed.front();
            typed.erase(typed.begin());
            for (auto &it : items) {
                // Only items that have a text buffer and a typed entry are changed. In the browse
                // test the second opening types item 4 alone, so items 2 and 23 must still hold
                // what the program kept from before.
                if (it.buffer && t.fields.count(it.id))
                    *it.buffer = t.fields.at(it.id);
                if (it.kind == curvista_seam::Item_Kind::Check_Box && t.checks.count(it.id))
                    *it.value = t.checks.at(it.id);
                if (it.kind == curvista_seam::Item_Kind::Radio)
                    *it.value = t.plot;
            }
            return t.pressed;
        };
        folder = fs::path(scratch("work")).lexically_normal().string();
        run = folder + "/run";
        fs::create_directories(run);
        fs::create_directories(folder + "/suite");
        cp::working_directory = run + "/";
        cp::kestrand_directory = folder + "/suite";
        cp::kestrand_env_set = true;
        cp::kestrand_program = "/opt/ks/kstr";
        cp::write_log = false;
        pr::hooks() = {};
        app::install_program_hooks();
        // Kept after the program hooks are installed and before the next line blanks them. Taken
        // any later, the copy would be empty and TearDown would leave later tests without the
        // installed hooks.
        kept_hooks = pr::sequential_hooks();
        pr::sequential_hooks() = {};
        // The module's answers live in a global that outlasts a test, so a control file or data
        // code from an earlier test would otherwise show up as this one's defaults.
        pr::sequential = {};
        pr::redo_arguments.clear();
        kit::script_kit(
            [this](const kit::Kit_Request &r) -> std::optional<kit::Kit_Answer> {
                // A default answer is given for the process without starting anything, so result
                // files exist only if the test or during_run wrote them.
                if (r.kind == kit::Ask_Kind::Process) {
                    if (during_run)
                        during_run();
                    return kit::Kit_Answer{};
                }
                // The control file chooser always yields abc.pcr in the run folder and uses up
                // nothing from the answers queue. Other choosers, such as the one for
                // temperatures, take the next queued answer.
                if (r.kind == kit::Ask_Kind::Open_File && r.title == "Select Kestrand input file") {
                    kit::Kit_Answer a;
                    a.path = run + "/abc.pcr";
                    return a;
                }
                if (r.kind == kit::Ask_Kind::Message_Box)
                    return kit::Kit_Answer{};
                // With nothing queued the request stays unanswered. The second callback reports a
                // request handed to it as a test failure with its description.
                if (answers.empty())
                    return std::nullopt;
                auto a = answers.front();
                answers.pop_front();
                return a;
            },
            [](const kit::Kit_Request &r) { ADD_FAILURE() << kit::describe(r); });
    }
    void TearDown() override {
        // Hooks set by a test may capture its locals by reference, as the merged-files test does,
        // so they must be replaced before another test can call them.
        pr::sequential_hooks() = kept_hooks;
        // The parameters are reset while the arrays still exist, the same order as in SetUp, where
        // allocation comes first.
        curvista_defaults::init_param();
        cp::deallocate_arrays();
        Kit_Test::TearDown();
    }
    void put(const std::string &name, const std::string &text = "x\n") const {
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // on disk before the next line runs.
        std::ofstream(run + "/" + name) << text;
    }
    // Writes one small file for each number from first to last inclusive; the pattern is a printf
    // format taking one int. For example run%03d.dat with 1 to 10 gives run001.dat to run010.dat.
    // A start above the end writes nothing, so a downward series is made with ascending bounds.
    void series(const std::string &format_root, int from, int to) const {
        for (int n = from; n <= to; ++n) {
            char name[64];
            std::snprintf(name, sizeof name, format_root.c_str(), n);
            put(name);
        }
    }
    Typed typical(const std::string &data = "run", int first = 1, int last = 20) const {
        Typed t;
        t.fields = {
            {2, "abc.pcr"}, {4, data}, {6, std::to_string(first)}, {8, std::to_string(last)}};
        // Boxes 9 and 10 become the first two y flags of the command line, and 18 asks for the run
        // itself. Box 19, which asks for the script, is not set here.
        t.checks = {{9, 1}, {10, 1}, {18, 1}};
        return t;
    }
    // The log keeps growing during a test and is returned in request order, so tests that run
    // several cases remember its size beforehand and look only at what was added.
    std::vector<kit::Kit_Request> of_kind(kit::Ask_Kind k) const {
        std::vector<kit::Kit_Request> out;
        for (const auto &r : kit::kit_requests())
            if (r.kind == k)
                out.push_back(r);
        return out;
    }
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

TEST_F(Sequential, CommandLineIsTheEnginesSeries) {
    put("abc.pcr", "control\n");
    series("run%d.dat", 1, 20);
    typed.push_back(typical());
    EXPECT_EQ(send(pr::Sequential_Command), 1);
    const auto p = of_kind(kit::Ask_Kind::Process);
    ASSERT_EQ(p.size(), 1u);
    // The data name is the typed code with the default extension joined on, run plus .dat. The
    // numbers are passed bare here, whereas the text form below pads each to eight columns after a
    // separating blank.
    EXPECT_EQ(p[0].arguments, (Sequence_Words{"/opt/ks/kstr", "cyc", "abc", "run.dat", "1", "20",
                                              "y", "y", "n", "n", "n"}));
    EXPECT_TRUE(p[0].wait);
    EXPECT_EQ(p[0].working_folder, run + "/");
    const std::string text = "\"/opt/ks/kstr\" cyc abc run.dat        1       20 y y n n n";
    // The text kept for repeating the command quotes the program path but not the arguments that
    // follow it.
    EXPECT_EQ(cp::redo_command, text);
    EXPECT_EQ(pr::sequential.files_found, 20);
    EXPECT_TRUE(boxes().empty());

    // What the refinement program makes of the text after its mode word.
    const auto s = lkrn_sequential::detail::parse_series(text.substr(text.find("cyc ") + 4));
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->code, "abc");
    EXPECT_EQ(s->root, "run");
    EXPECT_EQ(s->extension, ".dat");
    EXPECT_EQ(s->first, 1);
    EXPECT_EQ(s->last, 20);
    EXPECT_EQ(s->save, (std::array<bool, 5>{true, true, false, false, false}));
    EXPECT_FALSE(s->temperature);
}

TEST_F(Sequential, DialogRulesAsCases) {
    struct Case {
        std::string control, data;
        std::string code, extension; // blank code: refused
        std::string box;
    };
    // The extension starts at the first dot after the last slash: a.b.c splits into a and .b.c,
    // while the dots in ../d.1/run.xy before the final slash do not count and .xy is found. A name
    // without such a dot gets .dat. Leading blanks are dropped, so a field of blanks counts as
    // empty.
    const std::vector<Case> cases = {
        {"abc.pcr", "run.xy", "run", ".xy", ""},
        {"abc.pcr", "run", "run", ".dat", ""},
        {"abc.pcr", "  run.dat", "run", ".dat", ""},
        {"abc.pcr", "a.b.c", "a", ".b.c", ""},
        {"abc.pcr", "../d.1/run.xy", "../d.1/run", ".xy", ""},
        {"abc.pcr", "d.1/run", "d.1/run", ".dat", ""},
        {"", "run", "", "", " ! Please fill the PCR input file !"},
        {"abc.pcr", "  ", "", "", " ! Please fill the data file code !"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control + "|" + c.data);
        // Each case starts from blank module answers, so a code accepted by the previous case
        // cannot make a refused one look filled in.
        pr::sequential = {};
        Typed t = typical(c.data);
        // Set even when blank, so the dialog really receives an empty control file name instead of
        // keeping its default.
        t.fields[2] = c.control;
        t.plot = 16;
        typed.push_back(t);
        const std::size_t before = boxes().size();
        pr::Sequential_Answers a;
        const bool accepted = pr::get_ksseq_arguments(a);
        EXPECT_EQ(accepted, !c.code.empty());
        if (accepted) {
            EXPECT_EQ(pr::sequential.data_code, c.code);
            EXPECT_EQ(pr::sequential.extension, c.extension);
            EXPECT_TRUE(a.plot_hkl);
            EXPECT_FALSE(a.plot_seq || a.plot_dis || a.plot_mic);
        } else {
            // A refusal must add exactly one message. The assertion also guards the call to back
            // below, which needs a non-empty list.
            ASSERT_EQ(boxes().size(), before + 1);
            EXPECT_EQ(boxes().back(), c.box);
        }
    }
}

TEST_F(Sequential, BrowseFillsTheTemperaturesFieldWithTheBareName) {
    Typed browse = typical();
    // Item 24 closes the dialog to choose a file, after which the program opens it again; the
    // second queued entry answers that opening.
    browse.pressed = 24;
    typed.push_back(browse);
    Typed ok;
    ok.fields = {{4, "run"}};
    typed.push_back(ok);
    kit::Kit_Answer chosen;
    chosen.path = folder + "/data/temps.txt";
    answers.push_back(chosen);
    // The final Ok does not type the control file, so the name expected at the end has to survive
    // the trip through the file chooser.
    pr::sequential.control_file = "abc.pcr";
    pr::Sequential_Answers a;
    ASSERT_TRUE(pr::get_ksseq_arguments(a));
    // The chooser returned a path in another folder, and only its last component is kept.
    EXPECT_EQ(pr::sequential.temperatures_file, "temps.txt");
    EXPECT_EQ(pr::sequential.control_file, "abc.pcr");
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(of_kind(kit::Ask_Kind::Open_File).back().title, "Select temperature file");
}

TEST_F(Sequential, NumberingOfTheDataFiles) {
    struct Case {
        std::string what, pattern;
        // The files made on disk run from the first pair of numbers, the dialog is given the
        // second pair. They differ in the downward case, where files 2 to 5 exist and 5 to 2 is
        // typed.
        int from, to, first, last;
        std::vector<int> missing;
        // Data files the program should count, or -1 when it should refuse to start at all.
        int found;
        std::vector<std::string> box;
    };
    const std::vector<Case> cases = {
        {"zero-padded at width 3", "run%03d.dat", 1, 10, 1, 10, {}, 10, {}},
        {"downwards", "run%d.dat", 2, 5, 5, 2, {}, 4, {}},
        {"missing files warn once",
         "run%d.dat",
         1,
         6,
         1,
         6,
         {3, 4},
         4,
         {"Some sequential data files are lacking ... continuing!"}},
        {"no numbering fits",
         "other%d.dat",
         1,
         3,
         1,
         3,
         {},
         -1,
         {"! Illegal format for names of data files! -> run0.dat",
          " Initial Datafile -> run1.dat"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is emptied for each case because files left from another numbering would also
        // match; the control file therefore has to be written again.
        fs::remove_all(run);
        fs::create_directories(run);
        put("abc.pcr");
        series(c.pattern, c.from, c.to);
        // Removes files by their unpadded names, so a case listing missing numbers must use the
        // run%d.dat pattern. With 3 and 4 taken out of 1 to 6, four files are found and a single
        // warning covers both gaps.
        for (int m : c.missing)
            fs::remove(run + "/run" + std::to_string(m) + ".dat");
        const std::size_t before = boxes().size(), started = of_kind(kit::Ask_Kind::Process).size();
        pr::sequential = {};
        typed.push_back(typical("run", c.first, c.last));
        pr::run_ks_seq();
        const auto b = boxes();
        // Compares only the messages added by this case, so a repeated warning fails as surely as
        // a missing one.
        EXPECT_EQ(Sequence_Words(b.begin() + static_cast<long>(before), b.end()), c.box);
        if (c.found < 0) {
            EXPECT_EQ(of_kind(kit::Ask_Kind::Process).size(), started);
            continue;
        }
        EXPECT_EQ(pr::sequential.files_found, c.found);
        const auto p = of_kind(kit::Ask_Kind::Process);
        ASSERT_EQ(p.size(), started + 1);
        // Positions 4 and 5 follow the program, the mode word, the control code and the data name.
        // The numbers keep the typed direction and carry no padding, even when the files are named
        // run001.dat onwards.
        EXPECT_EQ(p.back().arguments[4], std::to_string(c.first));
        EXPECT_EQ(p.back().arguments[5], std::to_string(c.last));
    }
}

TEST_F(Sequential, ScriptOnlyAndTemperaturesFile) {
    put("abc.pcr");
    series("run%d.dat", 1, 3);
    Typed t = typical("run", 1, 3);
    // Script asked for without a run: the command is written with the mode word seq and no process
    // starts. With both boxes on, further down, the script carries cyc like the command that is
    // run.
    t.checks[18] = 0;
    t.checks[19] = 1;
    typed.push_back(t);
    pr::run_ks_seq();
    EXPECT_TRUE(of_kind(kit::Ask_Kind::Process).empty());
    EXPECT_EQ(sequence_text(run + "/SEQ_abc.sh"),
              "/opt/ks/kstr seq abc run.dat        1        3 y y n n n\n");
    EXPECT_EQ(boxes(), Sequence_Words{"SEQ_abc.sh script file has been created."});
    // The final copy of the control file belongs to an actual run, so writing a script alone must
    // not produce one.
    EXPECT_FALSE(fs::exists(run + "/abc_final.pcr"));

    t.checks[18] = 1;
    // The blank in the name is the point of this case. The script needs quotes round it for the
    // shell, the argument list passes it as one element, and the repeat text leaves it bare.
    t.fields[23] = "my temps.txt";
    typed.push_back(t);
    pr::sequential = {};
    pr::run_ks_seq();
    EXPECT_EQ(sequence_text(run + "/SEQ_abc.sh"),
              "/opt/ks/kstr cyc abc run.dat        1        3 y y n n n -temp 'my temps.txt'\n");
    EXPECT_EQ(cp::redo_command,
              "\"/opt/ks/kstr\" cyc abc run.dat        1        3 y y n n n -temp my temps.txt");
    const auto p = of_kind(kit::Ask_Kind::Process);
    // One process in total, since the first half of the test started none.
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].arguments, (Sequence_Words{"/opt/ks/kstr", "cyc", "abc", "run.dat", "1", "3",
                                              "y", "y", "n", "n", "n", "-temp", "my temps.txt"}));
    const auto s = lkrn_sequential::detail::parse_series(
        cp::redo_command.substr(cp::redo_command.find("cyc ") + 4));
    ASSERT_TRUE(s.has_value());
    EXPECT_TRUE(s->temperature);
    // The engine's parser gives back the whole name, blank included, from the unquoted text.
    EXPECT_EQ(s->temperature_file, "my temps.txt");
}

TEST_F(Sequential, ControlFileIsKeptAroundTheRunAndOldResultsLastUntilTheStart) {
    put("abc.pcr", "before\n");
    put("abc.SEQ", "old results\n");
    series("run%d.dat", 1, 2);
    // Cancelled: the old results stay.
    pr::run_ks_seq();
    EXPECT_EQ(sequence_text(run + "/abc.SEQ"), "old results\n");
    // The safety copy exists although the dialog was cancelled, so it does not depend on the
    // arguments being accepted.
    EXPECT_EQ(sequence_text(run + "/abc_save.pcr"), "before\n");

    // Starts as true so that the check below also fails if the process is never started.
    bool seq_present_at_start = true;
    // Plays the refinement: it notes whether the old results are still there when the process
    // starts, then overwrites the control file as a refinement would.
    during_run = [&] {
        seq_present_at_start = fs::exists(run + "/abc.SEQ");
        put("abc.pcr", "refined\n");
    };
    typed.push_back(typical("run", 1, 2));
    pr::run_ks_seq();
    EXPECT_FALSE(seq_present_at_start);
    // The refined control file ends up under the final name, while abc.pcr gets back the text it
    // had before the run.
    EXPECT_EQ(sequence_text(run + "/abc_final.pcr"), "refined\n");
    EXPECT_EQ(sequence_text(run + "/abc.pcr"), "before\n");
}

TEST_F(Sequential, MergedFilesPerKindAndPhase) {
    put("abc.pcr");
    series("run%d.dat", 1, 3);
    // Leaves a gap at number 2, so the merged files must count two data files and go from run1
    // straight to run3.
    fs::remove(run + "/run2.dat");
    std::ofstream(folder + "/suite/.kestrand_dir") << "/x/\nold\n";
    // The trailing blanks on the first line are deliberate: the merged file is expected to hold
    // the line without them.
    put("run1_1.hkl", "h1 a   \nh1 b\n");
    put("run3_1.hkl", "h3 a\n");
    put("run1_2.hkl", "p2 a\n");
    put("run1_1.dis", "d1\n");
    put("run1_1.mic", "m1\n");
    put("run1_2.mic", "m2\n");
    cp::temperature(1) = 0.0f;
    // The index is the number in the file name, not the position in the list: run3 is the second
    // file found but takes element 3. The zero for run1 produces no temperature line.
    cp::temperature(3) = 300.5f;
    std::vector<std::string> listed;
    pr::sequential_hooks().lecture_ksseq_hkl_list = [&](std::string_view s) {
        listed.emplace_back(s);
    };
    Typed t = typical("run", 1, 3);
    // Replaces the typical set. Box 9 has no entry now and keeps the value the program gave it.
    t.checks = {{10, 1}, {11, 1}, {12, 1}, {18, 1}};
    t.plot = 16;
    typed.push_back(t);
    pr::run_ks_seq();
    const std::string head = "# Sequential Kestrand: \n# Number of data files:     2\n";
    EXPECT_EQ(sequence_text(run + "/run_ksseq.hkl"),
              head + "#\n#  PCR file: abc.pcr\n#  DAT file: run1.dat\n#  HKL file: run1_1.hkl\n"
                     "h1 a\nh1 b\n"
                     "#\n#  PCR file: abc.pcr\n#  DAT file: run3.dat\n#  HKL file: run3_1.hkl\n"
                     "#  TEMPERATURE:  300.50\nh3 a\n");
    // Only run1 has a file for phase 2, so there is one section, yet the heading still says 2
    // because it counts data files and not merged sections.
    EXPECT_EQ(sequence_text(run + "/run_2_ksseq.hkl"),
              head + "#\n#  PCR file: abc.pcr\n#  DAT file: run1.dat\n#  HKL file: run1_2.hkl\n"
                     "p2 a\n");
    // Phase 1 carries its number in the name of the merged dis file, unlike the hkl and mic files,
    // where only phase 2 is numbered.
    EXPECT_EQ(sequence_text(run + "/run_1_seq.dis"),
              head + "#\n#  PCR file: abc.pcr\n#  DAT file: run1.dat\n#  DIS file: run1_1.dis\n"
                     "d1\n");
    EXPECT_EQ(sequence_text(run + "/run_seq.mic"),
              head + "#\n#  PCR file: abc.pcr\n#  DAT file: run1.dat\n#  MIC file: run1_1.mic\n"
                     "m1\n");
    EXPECT_EQ(sequence_text(run + "/run_2_seq.mic"),
              head + "#\n#  PCR file: abc.pcr\n#  DAT file: run1.dat\n#  MIC file: run1_2.mic\n"
                     "m2\n");
    EXPECT_EQ(pr::seq_mic_file, run + "/run_seq.mic");
    EXPECT_EQ(pr::seq_hkl_file, run + "/run_ksseq.hkl");
    // The hkl plot was chosen, so its hook is called once, with the ending of the phase 1 files.
    EXPECT_EQ(listed, Sequence_Words{"_1.hkl"});
    // The two old lines are replaced by the run folder and the control code, not added to.
    EXPECT_EQ(sequence_text(folder + "/suite/.kestrand_dir"), run + "/\nabc\n");
}

} // namespace
