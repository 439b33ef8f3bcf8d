// Program starts of the older plotter, read back from the kit's seam: the argument lists and
// wait flags, the console script, the argument dialogs, Redo, the editor and the help page,
// through the window's dispatcher.
#include "plotter-older/programs/launching.h"
#include <QtGlobal>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

#include "library/runtime/process.h"
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/dispatcher.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/programs/editors.h"
#include "plotter-older/programs/refinement.h"
#include "plotter-older/programs/space_groups.h"
#include "plotter-older/result-files/settings_file.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace cp = curvista_params;
namespace app = curvista_app;
namespace kit = lkrn_gui_kit;
namespace pr = curvista_programs;
namespace fs = std::filesystem;
using Launch_Words = std::vector<std::string>;

// The tables version and nb_dos_arg hold the built-in programs first, so the first user program
// sits one past them; user_progr_name counts the user programs alone, from 1.
constexpr int User_1 = cp::Nb_Built_In_Programs + 1;

// A file that can't be opened gives an empty string, so a script that was not written shows up as
// a text mismatch instead of an exception.
std::string read_text(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The settings, hooks and Redo text are globals of the process, so each test starts from values
// set here and hands them back in TearDown. Tests queue the kit's answers in the order the plotter
// will ask, run a command, then read the logged requests.
class Programs : public lkrn_test_support::Kit_Test {
protected:
    std::string folder;
    // Gets one entry for each call of the toolbar hook, so a test can check how often the Redo tip
    // changed as well as its text.
    std::vector<std::string> redo_tips;

    void SetUp() override {
        Kit_Test::SetUp();
        cp::allocate_arrays();
        curvista_defaults::init_param();
        app::install_kit_seam();
        // The path is normalised because the tests compare folders as plain text, built by joining
        // strings; a leftover dot or doubled separator would make equal folders differ.
        folder = fs::path(scratch("work")).lexically_normal().string();
        // The blank in this folder name is deliberate: it shows whether paths stay one word in
        // argument lists and scripts.
        fs::create_directories(folder + "/data one");
        fs::create_directories(folder + "/plotter");
        // The working folder carries its final separator while the plotter folder does not; the
        // expected paths below rely on both forms.
        cp::working_directory = folder + "/";
        cp::curvista_directory = folder + "/plotter";
        cp::curvista_env_set = true;
        cp::write_log = false;
        // A refinement run of an earlier test would make Redo rerun it.
        cp::redo_after_run = false;
        pr::redo_copy_new = false;
        pr::hooks() = {};
        app::install_program_hooks();
        // Assigned after the application's hooks, so that installing those can't replace the
        // recorder.
        pr::hooks().update_toolbar_redo = [this](std::string_view t) { redo_tips.emplace_back(t); };
        pr::redo_arguments.clear();
        cp::redo_command.clear();
    }
    void TearDown() override {
        // The recorder holds a pointer to this fixture, so the hooks are emptied before the
        // fixture goes away.
        pr::hooks() = {};
        curvista_settings::terminal_program.clear();
        curvista_settings::calculator_program.clear();
        curvista_defaults::init_param();
        cp::deallocate_arrays();
        Kit_Test::TearDown();
    }
    // Queues the path that a file dialog will return. Answers are taken from the front, so the
    // calls must follow the order of the dialogs, starts and boxes in the code under test.
    void choose(const std::string &path) {
        kit::Kit_Answer a;
        a.path = path;
        answers.push_back(a);
    }
    void cancel() {
        kit::Kit_Answer a;
        a.cancelled = true;
        answers.push_back(a);
    }
    // An untouched answer has no error set, which a program start takes as success.
    void started() { answers.push_back({}); }
    // Returns copies of the requests logged so far. A vector fetched earlier does not grow, so
    // tests call this again after each further command.
    std::vector<kit::Kit_Request> of_kind(kit::Ask_Kind k) const {
        std::vector<kit::Kit_Request> out;
        for (const auto &r : kit::kit_requests())
            if (r.kind == k)
                out.push_back(r);
        return out;
    }
    static int send(int id) {
        int a = 0, b = 0, c = 0;
        return app::rw_control(id, a, b, c);
    }
    // A mode starting with a capital D sends the entry through the console script with its
    // argument dialogs; the Windows texts used here start the program directly.
    void user_program(std::string_view name, std::string_view mode, int arguments) {
        cp::user_progr_name(1) = name;
        cp::version(User_1) = mode;
        cp::nb_dos_arg(User_1) = arguments;
    }
};

TEST_F(Programs, WindowsEntryStartsProgramAndFileWithoutWaitingAndRedoRerunsIt) {
    user_program("viewer", "Windows version", 0);
    started();
    pr::Arguments args;
    // The program is passed without quotes although its path has a blank: the argument list keeps
    // it as one word, and quotes appear only in the Redo text.
    pr::execute(User_1, "/opt/x y/viewer", args, "/data/run one.prf");
    auto p = of_kind(kit::Ask_Kind::Process);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].arguments, (Launch_Words{"/opt/x y/viewer", "/data/run one.prf"}));
    EXPECT_FALSE(p[0].wait);
    EXPECT_EQ(p[0].working_folder, folder + "/");
    EXPECT_EQ(cp::redo_command, "\"/opt/x y/viewer\" \"/data/run one.prf\"");
    EXPECT_EQ(redo_tips, (Launch_Words{"\"/opt/x y/viewer\" \"/data/run one.prf\""}));

    // The second start takes an answer of its own, and its argument list equals the first one, so
    // the blanks in both names survive the Redo.
    started();
    EXPECT_EQ(send(2023), 1);
    p = of_kind(kit::Ask_Kind::Process);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[1].arguments, p[0].arguments);
    EXPECT_FALSE(p[1].wait);
}

TEST_F(Programs, LongCommandRunsWholeButRedoTextKeeps256Characters) {
    user_program("viewer", "W", 0);
    // The file name has 301 characters. With quotes around both words and a blank between them the
    // command is 6 + 1 + 303 = 310 characters, well past the 256 that the Redo text holds.
    const std::string file = "/" + std::string(300, 'f');
    started();
    pr::Arguments args;
    pr::execute(User_1, "prog", args, file);
    EXPECT_EQ(of_kind(kit::Ask_Kind::Process)[0].arguments, (Launch_Words{"prog", file}));
    EXPECT_EQ(cp::redo_command.size(), 256u);
}

TEST_F(Programs, ConsoleEntryAsksArgumentsAndRunsQuotedScriptInLastChosenFolder) {
    user_program("tool", "DOS version (2)", 2);
    // The two files lie in different folders, which shows that the working folder follows the last
    // choice.
    choose(folder + "/a.dat");
    choose(folder + "/data one/it's b.cal");
    started();
    pr::Arguments args;
    pr::execute(User_1, "\"/opt/x y/tool\"", args, "run.dat");
    const auto dialogs = of_kind(kit::Ask_Kind::Open_File);
    ASSERT_EQ(dialogs.size(), 2u);
    // The text keeps the setting as given; the list drops its quotes.
    EXPECT_EQ(dialogs[0].title, "Select argument 1 for \"\"/opt/x y/tool\"\" \"run.dat\": ");
    // The second dialog opens in the folder of the first chosen file.
    EXPECT_EQ(dialogs[1].initial.rfind(folder + "/", 0), 0u);
    // The arguments are bare file names without their folder. They resolve only because the script
    // first changes to the folder of the last choice.
    EXPECT_EQ(args[0], "a.dat");
    EXPECT_EQ(args[1], "it's b.cal");
    EXPECT_TRUE(cp::dialog_ok);
    EXPECT_EQ(cp::working_directory, folder + "/data one/");

    const std::string script = folder + "/plotter/cvl_temp.sh";
    const auto p = of_kind(kit::Ask_Kind::Process);
    ASSERT_EQ(p.size(), 1u);
    // The shell gets nothing but the script's path; the program and its arguments stand inside the
    // script, where quoting keeps them apart.
    EXPECT_EQ(p[0].arguments, (Launch_Words{"/bin/sh", script}));
    EXPECT_FALSE(p[0].wait);
    // Plain words such as run.dat stay bare, and words with a blank or a quote are put in single
    // quotes. The quote in "it's b.cal" closes the quoted part, adds an escaped quote and opens a
    // new part, giving 'it'\''s b.cal'.
    EXPECT_EQ(read_text(script), "cd '" + folder + "/data one'\n'/opt/x y/tool' run.dat a.dat " +
                                     "'it'\\''s b.cal'\n");
    // Redo reruns the program itself, as the tooltip shows it.
    EXPECT_EQ(cp::redo_command, "\"\"/opt/x y/tool\"\" \"run.dat\"");
}

TEST_F(Programs, ConsoleScriptRunsForRealWithBlanksAndQuotesInNames) {
    // A recording stub in a folder with a blank: the script must hand it each word whole.
    const std::string stub = folder + "/data one/record";
    {
        // The inner block closes the stream before the stub is run, so its text is complete on
        // disk and the file is no longer open for writing.
        std::ofstream out(stub);
        // The stub logs its current folder and then each argument in brackets on its own line, so
        // a name split at a blank would show as several lines.
        out << "#!/bin/sh\npwd > \"$0.log\"\nfor a in \"$@\"; do echo \"[$a]\" >> \"$0.log\"; "
               "done\n";
    }
    fs::permissions(stub, fs::perms::owner_all);
    user_program("tool", "D", 1);
    // If the shell read this name as code, it would run touch and leave a file y in the chosen
    // folder; the last check looks for that file.
    choose(folder + "/data one/x $(touch y);.dat");
    kit::script_kit(
        [this](const kit::Kit_Request &r) -> std::optional<kit::Kit_Answer> {
            // Dialogs are still answered from the queue, while process requests go on to be run
            // for real.
            if (r.kind != kit::Ask_Kind::Process) {
                auto a = answers.front();
                answers.pop_front();
                return a;
            }
            // The run is waited for whatever the request asked, because the log is read straight
            // after execute returns.
            const auto res =
                lkrn_runtime::run_process(r.arguments, std::nullopt, true, r.working_folder);
            kit::Kit_Answer a;
            a.error = res.error;
            a.exit_status = res.exit_status;
            return a;
        },
        [](const kit::Kit_Request &r) { ADD_FAILURE() << kit::describe(r); });
    pr::Arguments args;
    pr::execute(User_1, stub, args, std::nullopt);
    EXPECT_EQ(read_text(stub + ".log"), folder + "/data one\n[x $(touch y);.dat]\n");
    EXPECT_FALSE(fs::exists(folder + "/data one/y"));
}

TEST_F(Programs, ConsoleScriptWithoutPlotterFolderIsInCurrentFolderAndHoldsOnlyCommand) {
    // With no plotter folder the script goes to the working folder itself, and the line that
    // changes the folder is left out.
    cp::curvista_env_set = false;
    user_program("tool", "D", 0);
    started();
    pr::Arguments args;
    pr::execute(User_1, "tool", args, "/d/run.dat");
    EXPECT_TRUE(of_kind(kit::Ask_Kind::Open_File).empty());
    EXPECT_EQ(read_text(folder + "/cvl_temp.sh"), "tool /d/run.dat\n");
    EXPECT_EQ(of_kind(kit::Ask_Kind::Process)[0].arguments,
              (Launch_Words{"/bin/sh", folder + "/cvl_temp.sh"}));
}

TEST_F(Programs, LowerCaseModeStartsDirectly) {
    // The test for a console entry is case-sensitive: this text begins with a small d, so the
    // program starts directly and its count of 2 arguments brings up no dialog.
    user_program("tool", "dos version (2)", 2);
    started();
    pr::Arguments args;
    pr::execute(User_1, "tool", args, "f.dat");
    EXPECT_EQ(of_kind(kit::Ask_Kind::Process)[0].arguments, (Launch_Words{"tool", "f.dat"}));
    EXPECT_TRUE(of_kind(kit::Ask_Kind::Open_File).empty());
}

TEST_F(Programs, CancellingSecondOfThreeArgumentsRunsWithoutAny) {
    user_program("tool", "D", 3);
    choose(folder + "/data one/a.dat");
    // The cancel answers the second dialog; the third is not shown, which is why only two open
    // requests are expected.
    cancel();
    started();
    pr::Arguments args;
    pr::execute(User_1, "tool", args, std::nullopt);
    EXPECT_FALSE(cp::dialog_ok);
    // The first choice is dropped together with the rest, so the program runs without a partial
    // list of arguments.
    EXPECT_EQ(args, (pr::Arguments{"", "", ""}));
    EXPECT_EQ(of_kind(kit::Ask_Kind::Open_File).size(), 2u);
    // The folder change of the first choice stays in force although its file name was dropped.
    EXPECT_EQ(read_text(folder + "/plotter/cvl_temp.sh"), "cd '" + folder + "/data one'\ntool\n");
    EXPECT_EQ(of_kind(kit::Ask_Kind::Process).size(), 1u);
}

TEST_F(Programs, ArgumentTextAndInelAndMcMailleRules) {
    // The text form: two blanks before the first argument, one before the others.
    user_program("McMaille 4", "D", 2);
    choose(folder + "/cub.hkl.dat");
    choose(folder + "/noext");
    // The text and the word list describe the same command and are extended together by the call,
    // so both must be set afresh before each use.
    std::string command = "\"mcm\"";
    Launch_Words words{"mcm"};
    pr::Arguments args;
    pr::get_dos_arguments(User_1, command, words, args);
    // For the entry named McMaille the names are cut at their first dot: cub.hkl.dat becomes cub,
    // and noext stays as it is.
    EXPECT_EQ(command, "\"mcm\"  cub noext");
    EXPECT_EQ(words, (Launch_Words{"mcm", "cub", "noext"}));

    // inel: two arguments with their filters, and the count stays 2.
    user_program("other", "D", 1);
    choose(folder + "/r.dat");
    choose(folder + "/c.cal");
    command = "\"inel3\"";
    words = {"inel3"};
    pr::get_dos_arguments(User_1, command, words, args);
    EXPECT_EQ(cp::nb_dos_arg(User_1), 2);
    const auto d = of_kind(kit::Ask_Kind::Open_File);
    ASSERT_EQ(d.size(), 4u);
    // Indexes 2 and 3 are the inel dialogs; 0 and 1 belong to the McMaille call above, because the
    // log covers the whole test.
    EXPECT_NE(d[2].filter.find("Raw INEL data file"), std::string::npos);
    EXPECT_NE(d[2].filter.find("*.dat"), std::string::npos);
    EXPECT_NE(d[3].filter.find("INEL calibration file"), std::string::npos);
    EXPECT_NE(d[3].filter.find("*.cal"), std::string::npos);
    EXPECT_EQ(words, (Launch_Words{"inel3", "r.dat", "c.cal"}));
}

TEST_F(Programs, UnwritableScriptStartsNothing) {
    // This folder is not created, so opening the script in it fails. The run stops with a message,
    // and no start follows.
    cp::curvista_directory = folder + "/missing";
    user_program("tool", "D", 0);
    answers.push_back({}); // the message box
    pr::Arguments args;
    pr::execute(User_1, "tool", args, std::nullopt);
    const auto boxes = of_kind(kit::Ask_Kind::Message_Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "Define an environment variable for Curvista in the Curvista.set file");
    EXPECT_TRUE(of_kind(kit::Ask_Kind::Process).empty());
}

TEST_F(Programs, FailedStartIsReportedWithTheCommand) {
    user_program("tool", "W", 0);
    kit::Kit_Answer failed;
    // Any start needs an answer, a failing one too; the second answer is for the box that reports
    // it.
    failed.error = 2;
    answers.push_back(failed);
    answers.push_back({});
    pr::Arguments args;
    pr::execute(User_1, "nothere", args, "f");
    const auto boxes = of_kind(kit::Ask_Kind::Message_Box);
    ASSERT_EQ(boxes.size(), 1u);
    // The box shows the command in the same quoted form as the Redo text, file included.
    EXPECT_EQ(boxes[0].text, "Unable to spawn process: \"nothere\" \"f\"");
}

TEST_F(Programs, SelectedExecutableScriptAndCommandFileFromTheMenu) {
    struct Case {
        int id;
        std::string title;
        Launch_Words words;
    };
    const std::string f = folder + "/data one/job x";
    // The three commands differ in the words placed before the chosen file: none, the shell, or
    // the curvista program.
    const Case cases[] = {
        {942, "Select an .EXE file to run", {f}},
        {1002, "Select a script .bat file to run", {"/bin/sh", f}},
        {1003, "Select a Curvista .CMD command file to run", {"curvista", f}},
    };
    // A marker text: these menu starts must leave the Redo command of an earlier launch alone.
    cp::redo_command = "\"kept\"";
    for (const Case &c : cases) {
        // Each choice moves the working folder to that of the chosen file, so it is put back
        // before the next case.
        cp::working_directory = folder + "/";
        choose(f);
        started();
        EXPECT_EQ(send(c.id), 1);
        EXPECT_EQ(of_kind(kit::Ask_Kind::Open_File).back().title, c.title);
        const auto p = of_kind(kit::Ask_Kind::Process).back();
        EXPECT_EQ(p.arguments, c.words) << c.id;
        EXPECT_EQ(p.working_folder, folder + "/data one/");
    }
    EXPECT_EQ(cp::redo_command, "\"kept\"");
    cancel();
    send(942);
    // The three processes are those of the loop; the cancelled dialog adds none.
    EXPECT_EQ(of_kind(kit::Ask_Kind::Process).size(), 3u);
}

TEST_F(Programs, EnvironmentVariablesBox) {
    // The final separator is there to be removed: the box shows the folder without it.
    qputenv("CURVISTA", (folder + "/plotter/").c_str());
    qunsetenv("KESTRAND");
    answers.push_back({});
    EXPECT_EQ(send(1124), 1);
    const auto boxes = of_kind(kit::Ask_Kind::Message_Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "\n      CURVISTA:   " + folder + "/plotter\n      KESTRAND:  not defined");
    EXPECT_EQ(boxes[0].title, "Curvista message: Environment variables:");
    EXPECT_TRUE(cp::curvista_env_set);
    EXPECT_FALSE(cp::kestrand_env_set);
    // The environment outlives the test, so the variable is removed again for the tests that run
    // after this one.
    qunsetenv("CURVISTA");
}

TEST_F(Programs, TerminalAndCalculatorOfTheSettingsStartInTheWorkingFolderOrAreRefused) {
    namespace cvs = curvista_settings;
    struct Case {
        int id;
        // A pointer to the setting lets one loop fill in either program before its command is
        // sent.
        std::string *setting;
        std::string value;
        Launch_Words words; // empty: refused with the box
        std::string box;
    };
    const Case cases[] = {
        {901,
         &cvs::terminal_program,
         "",
         {},
         "! No terminal defined: set \"Terminal =\" in the [SYSTEM APPLICATIONS] section of "
         "Curvista.set !"},
        {949,
         &cvs::calculator_program,
         "   ",
         {},
         "! No calculator defined: set \"Calculator =\" in the [SYSTEM APPLICATIONS] section of "
         "Curvista.set !"},
        // Split into words once: quotes group, and nothing else is read by a shell.
        {901,
         &cvs::terminal_program,
         "\"/opt/my term/xterm\" -e 'sh -c $HOME;ls'",
         {"/opt/my term/xterm", "-e", "sh -c $HOME;ls"},
         ""},
        {949, &cvs::calculator_program, "gnome-calculator", {"gnome-calculator"}, ""},
    };
    cp::working_directory = folder + "/data one/";
    for (const Case &c : cases) {
        *c.setting = c.value;
        // The log grows from case to case; remembering its length lets the checks see only the
        // requests of this case.
        const std::size_t from = kit::kit_requests().size();
        if (c.words.empty())
            answers.push_back({});
        else
            started();
        EXPECT_EQ(send(c.id), 1);
        const std::vector<kit::Kit_Request> requests(
            kit::kit_requests().begin() + static_cast<long>(from), kit::kit_requests().end());
        ASSERT_EQ(requests.size(), 1u) << c.id;
        if (c.words.empty()) {
            EXPECT_EQ(requests[0].kind, kit::Ask_Kind::Message_Box);
            EXPECT_EQ(requests[0].text, c.box);
            continue;
        }
        EXPECT_EQ(requests[0].kind, kit::Ask_Kind::Process);
        EXPECT_EQ(requests[0].arguments, c.words);
        EXPECT_EQ(requests[0].working_folder, folder + "/data one/");
        EXPECT_FALSE(requests[0].wait);
    }
    // Neither the terminal nor the calculator becomes what Redo repeats.
    EXPECT_TRUE(cp::redo_command.empty());
}

// ---- The editor and help ---------------------------------------------------------------

TEST_F(Programs, EditFileTableFromTheMenu) {
    struct Case {
        int id;
        std::string filter, title;
        // The variable that remembers the last file of this kind. It supplies the dialog's first
        // proposal and, for the kinds other than 903, is checked to receive the choice.
        std::string *last;
        int flags;
        std::string chosen;
    };
    // The blank must not split the editor's path: it is expected as one word in every start below.
    cp::editor_program = "/usr/bin/my editor";
    cp::version(cp::editor_entry) = "Windows version";
    cp::data_file_name = folder + "/now.xy";
    const Case cases[] = {
        {904, "PCR files|*.PCR;*.new|", "Select Kestrand input file to edit", &cp::pcr_file_name,
         4096, "r.PCR"},
        {906, "Trinac input files|*.QDX;*.QDX04;*.in|", "Select Trinac input file to edit",
         &pr::trinac_input_file, 4096, "t.qdx"},
        {907, "TREOR input files|*.INP|", "Select TREOR input file to edit", &pr::treor_input_file,
         4096, "t.inp"},
        {908, "ITO input files|*.ito|", "Select ITO input file to edit", &pr::ito_input_file, 4096,
         "i.ito"},
        {905, "Profile fitting input files|*.PIK; *NEW|",
         "Select Profile Fitting input file to edit", &pr::profile_fit_input_file, 4096, "p.pik"},
        {909, "SuperCELL input files|*.SAT; *.PIC|", "Select SuperCell input file to edit",
         &pr::supercell_input_file, 4096, "s.sat"},
        {903, "All files|*.*|", "Select a file to edit", &cp::data_file_name, 8192, "any.txt"},
    };
    for (const Case &c : cases) {
        *c.last = folder + "/previous";
        const std::string chosen = folder + "/data one/" + c.chosen;
        choose(chosen);
        started();
        EXPECT_EQ(send(c.id), 1);
        const auto d = of_kind(kit::Ask_Kind::Open_File).back();
        EXPECT_EQ(d.filter, c.filter) << c.id;
        EXPECT_EQ(d.title, c.title);
        EXPECT_EQ(d.initial, folder + "/previous");
        EXPECT_EQ(d.flags, c.flags);
        EXPECT_EQ(of_kind(kit::Ask_Kind::Process).back().arguments,
                  (Launch_Words{"/usr/bin/my editor", chosen}));
        EXPECT_EQ(cp::working_directory, folder + "/data one/");
        if (c.id != 903) {
            EXPECT_EQ(*c.last, chosen);
        }
    }
    // Redo holds the editor start of the last case, with the file's full path.
    EXPECT_EQ(cp::redo_command, "\"/usr/bin/my editor\" \"" + folder + "/data one/any.txt\"");
}

// Its cell, wavelength and space group are what the hkl generation starts from.
TEST_F(Programs, ControlFileChosenThroughAllFilesIsReadThreeTimes) {
    cp::editor_program = "ed";
    // Emptied first, so the values checked below can come only from the file read by this test.
    pr::hkl_gen_module = {};
    const std::string pcr = folder + "/data one/Run.Pcr";
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the editor command reads it.
    std::ofstream(pcr) << "! Lambda1  Lambda2    Ratio\n"
                          "  1.54056  1.54439  0.5\n"
                          "P 21/c            <--Space group symbol\n"
                          "!     a          b         c        alpha      beta       gamma\n"
                          "  5.0 6.0 7.0 90.0 100.0 90.0\n";
    choose(pcr);
    started();
    // The filter names no kind of file; the control file is recognised by its extension, in mixed
    // case here.
    pr::edit_file("*.*");
    EXPECT_EQ(cp::pcr_file_name, pcr);
    EXPECT_EQ(pr::hkl_gen_module.cell_lengths, (std::array<float, 3>{5, 6, 7}));
    EXPECT_EQ(pr::hkl_gen_module.cell_angles, (std::array<float, 3>{90, 100, 90}));
    EXPECT_FLOAT_EQ(pr::hkl_gen_module.hkl_wavelength, 1.54056f);
    // The symbol P 21/c is space group 14, so the number is looked up from the text of the symbol
    // line.
    EXPECT_EQ(pr::hkl_gen_module.spg_number, 14);
}

TEST_F(Programs, ShortcutEditorKeepsTheFolder) {
    // With an editor given as a .lnk file the choice does not move the working folder, unlike the
    // editor starts in the table test.
    cp::editor_program = "/opt/editor.lnk";
    choose(folder + "/data one/f.txt");
    started();
    pr::edit_file("*.*");
    EXPECT_EQ(cp::working_directory, folder + "/");
}

TEST_F(Programs, UserFileKindAndConsoleEditor) {
    cp::editor_program = "vi";
    cp::version(cp::editor_entry) = "DOS version";
    cp::nb_dos_arg(cp::editor_entry) = 0;
    // Command 911 belongs to user file kind 2, and 912 to the kind after it, which is left blank
    // here.
    cp::user_file_extension(2) = "*.cif";
    cp::user_file_name(2) = "CIF files";
    choose(folder + "/data one/a.cif");
    started();
    EXPECT_EQ(send(911), 1);
    EXPECT_EQ(of_kind(kit::Ask_Kind::Open_File)[0].filter, "CIF files|*.cif|");
    // The editor gets the file's full path, where the argument dialogs of a console program pass
    // the bare name.
    EXPECT_EQ(read_text(folder + "/plotter/cvl_temp.sh"),
              "cd '" + folder + "/data one'\nvi '" + folder + "/data one/a.cif'\n");
    EXPECT_EQ(send(912), 1); // a blank entry offers nothing
    EXPECT_EQ(kit::kit_requests().size(), 2u);
}

TEST_F(Programs, EditingSettingsFileAsksToRestartAndNoKeepsThePlotterRunning) {
    cp::editor_program = "ed";
    cp::setting_file = folder + "/plotter/curvista.set";
    std::ofstream(cp::setting_file) << "x\n";
    // The quit question comes through this hook, so the application's own check is connected to it
    // here.
    pr::hooks().shutdown_check = [] { return app::shutdown_check(app::main_window); };
    started();
    answers.push_back({}); // the restart box
    kit::Kit_Answer no;
    // Button 2 is the No of the quit question; the command then returns with the plotter still
    // running and dialog_ok false.
    no.button = 2;
    answers.push_back(no); // the quit question
    EXPECT_EQ(send(914), 1);
    const auto boxes = of_kind(kit::Ask_Kind::Message_Box);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, " Restart Curvista to take into account changes in the " +
                                 cp::setting_file + " file");
    EXPECT_EQ(boxes[1].text, "Do you really want to quit Curvista?");
    EXPECT_FALSE(cp::dialog_ok);
    EXPECT_EQ(of_kind(kit::Ask_Kind::Process)[0].arguments, (Launch_Words{"ed", cp::setting_file}));

    cp::setting_file = folder + "/none.set";
    EXPECT_EQ(send(914), 1);
    // A settings file that does not exist is not offered to the editor: the three requests are
    // still those of the first call.
    EXPECT_EQ(kit::kit_requests().size(), 3u);
}

TEST_F(Programs, HelpPageOpensInTheBrowserWhenPresent) {
    cp::browser_program = "'/opt/my browser'";
    EXPECT_EQ(send(1126), 1);
    // Without the page on disk the command is still accepted, but no browser is started.
    EXPECT_TRUE(kit::kit_requests().empty());
    const std::string page = folder + "/plotter/curvista.htm";
    std::ofstream(page) << "<html></html>\n";
    started();
    EXPECT_EQ(send(1126), 1);
    const auto h = of_kind(kit::Ask_Kind::Help);
    ASSERT_EQ(h.size(), 1u);
    // The quotes of the setting are taken off, leaving the browser's path as one word before the
    // page.
    EXPECT_EQ(h[0].arguments, (Launch_Words{"/opt/my browser", page}));
}

} // namespace
