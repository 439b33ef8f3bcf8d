// The launch table and the runner: which program starts with which argument list, by the
// files of the working folder, and the starters' candidate lists.
#include "tests/tools/tks/window/tks_test_util.h"
#include <QtGlobal>

namespace lkrn_tks_test {
namespace {

using lkrn_tks::Toolbar_Settings;
using lkrn_tks::Toolbar_State;
using Words = std::vector<std::string>;

using Tks_Commands = Tks_Test;

TEST_F(Tks_Commands, LaunchTableByFilesPresent) {
    struct Case {
        const char *name;
        std::vector<std::string> files;
        std::string current; // the file chosen; its code is "abc" but for the blank case
        int command;
        Words expected; // "@" stands for the suite folder
        // True where a message box must come up as well as the launch: the program still starts,
        // but without a file.
        bool message = false;
    };
    const Case cases[] = {
        {"quevalt on lkf", {"abc.lkf"}, "abc.pcr", 40101, {"gquevalt", "abc.lkf"}},
        {"quevalt without", {}, "abc.pcr", 40101, {"gquevalt"}},
        {"vosil by code not type", {"abc.pcr", "abc.cif"}, "abc.cif", 40103, {"vosil", "abc.pcr"}},
        {"vexpro console", {"abc.sat"}, "abc.pcr", 40118, {"xterm", "-e", "@vexpro", "abc.sat"}},
        {"corpex by its name",
         {"abc.lkf"},
         "abc.pcr",
         40124,
         {"xterm", "-e", "@CORPEX", "abc.lkf"}},
        {"trinac console", {"abc.qdx"}, "abc.pcr", 40102, {"xterm", "-e", "@trinac06", "abc.qdx"}},
        {"treor console", {}, "abc.pcr", 40109, {"xterm", "-e", "@treor90"}},
        {"tervolin no argument", {"abc.lkf"}, "abc.pcr", 40125, {"xterm", "-e", "@Tervolin"}},
        {"denscope inp first", {"abc.inp", "abc.bin"}, "abc.pcr", 40105, {"denscope", "abc.inp"}},
        {"denscope bin", {"abc.bin"}, "abc.pcr", 40105, {"denscope", "abc.bin"}},
        {"ks_studio 1.kst", {"abc1.kst"}, "abc.pcr", 40107, {"ks_studio", "abc1.kst"}},
        {"ks_studio kst first", {"abc.lkf", "abc.kst"}, "abc.pcr", 40107, {"ks_studio", "abc.kst"}},
        {"curvista-2006 1.prf", {"abc1.prf"}, "abc.pcr", 40111, {"curvista-2006", "abc1.prf"}},
        {"curvista-2006 prf first",
         {"abc_1.prf", "abc.prf"},
         "abc.pcr",
         40111,
         {"curvista-2006", "abc.prf"}},
        {"curvista _1.prf", {"abc_1.prf"}, "abc.pcr", 40108, {"curvista", "abc_1.prf"}},
        {"curvista no 1.prf", {"abc1.prf"}, "abc.pcr", 40108, {"curvista"}, true},
        {"orbisect", {"abc.smb"}, "abc.pcr", 40110, {"gorbisect", "abc.smb"}},
        {"siftora", {"abc.red"}, "abc.pcr", 40006, {"gsiftora", "abc.red"}},
        {"stackfel", {"abc.stkf"}, "abc.pcr", 40053, {"xterm", "-e", "@Stackfel", "abc.stkf"}},
        {"absensor", {"abc.lkf"}, "abc.pcr", 40007, {"absensor"}},
        {"blank code", {"abc.lkf"}, "", 40101, {"gquevalt"}},
        {"blank code ks_studio", {"abc.kst"}, "", 40107, {"ks_studio"}},
        {"blank code curvista-2006", {"abc.prf"}, "", 40111, {"curvista-2006"}},
    };
    // The console programs kept in the suite folder start from there.
    for (const char *p : {"vexpro", "CORPEX", "trinac06", "treor90", "Tervolin", "Stackfel"})
        write_text(suite + p, "#!/bin/sh\n");
    // The loop variable must stay a reference into the array, because the folder name is taken
    // from its address: the third row gives index 2 and the folder root/2/. A copy would make the
    // subtraction meaningless.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = root + "/" + std::to_string(&c - cases) + "/";
        fs::create_directories(folder);
        for (const auto &f : c.files)
            write_text(folder + f, "x\n");
        // For the blank rows the folder itself is passed, ending in a slash, so the working folder
        // is set while no code file is chosen.
        lkrn_tks::Read_Toolbar_Command_Line({c.current.empty() ? folder : folder + c.current});
        // The records of starts and boxes grow over the whole test, so each row is judged by the
        // difference from these counts.
        const auto before = started().size();
        const auto boxes_before = boxes().size();
        // The answer has to be queued before the command, since the box opens while the command is
        // still running.
        if (c.message)
            answer(1);
        lkrn_tks::Toolbar_Command(c.command);
        ASSERT_EQ(started().size(), before + 1);
        Words expected = c.expected;
        // The suite folder is known only at run time, so the mark is replaced here: "@vexpro"
        // becomes the suite path followed by "vexpro", which is one word of the list.
        for (auto &e : expected)
            if (e[0] == '@')
                e = suite + e.substr(1);
        EXPECT_EQ(started().back(), expected);
        EXPECT_EQ(boxes().size(), boxes_before + (c.message ? 1 : 0));
    }
    // Only one row asks for a message, so the last box recorded is the one from that row: curvista
    // takes abc_1.prf, but not abc1.prf.
    EXPECT_EQ(boxes().back().text, "Sorry, good file for Curvista not found!");
}

// With no code file, no code-file command gives its program an argument, whatever the folder
// holds.
TEST_F(Tks_Commands, BlankCodeStartsEveryProgramWithoutArgument) {
    // These names are an extension with nothing before it, exactly what an empty code joined to an
    // extension would give. A lookup that forgot to test for the empty code would find them and
    // pass them on.
    for (const char *e : {".red", ".qdx", ".inp", ".sat", ".lkf", ".mcif", ".pcr", ".stkf", ".prf",
                          ".kst", ".smb", ".bin", ".vesta"})
        touch(std::string(e));
    // Command 40116 starts nothing while this setting is blank, so it needs a value here for the
    // count below to hold.
    Toolbar_Settings.vesta = "vesta";
    const int commands[] = {40006, 40102, 40109, 40118, 40120, 40123, 40124, 40103,
                            40053, 40108, 40111, 40107, 40116, 40105, 40101, 40110};
    for (int c : commands)
        lkrn_tks::Toolbar_Command(c);
    ASSERT_EQ(started().size(), std::size(commands));
    // A console program takes three words, the terminal, its -e and the program, and a windowed
    // one takes a single word. One word more would be a file argument.
    for (const auto &s : started())
        EXPECT_EQ(s.size(), s.front() == "xterm" ? 3u : 1u) << s.front();
}

// The command 40116 is tried with a blank setting, first with a code file and then without one,
// and last with the setting filled in. The final start shows that the blank setting caused the
// silence, as abc.vesta was in the folder all along.
TEST_F(Tks_Commands, CommandsThatStartNothing) {
    touch("abc.pcr");
    touch("abc.vesta");
    select_code("abc.pcr");
    // "Trinac" of the menu, the popups, the identifiers outside the table, a blank VESTA.
    for (int id : {40008, 40004, 40012, 40044, 40045, 40063, 40076, 40078, 40127, 40128, 40129,
                   40130, 40002, 40132, 32101, 40116})
        lkrn_tks::Toolbar_Command(id);
    Toolbar_State.code_file.clear();
    lkrn_tks::Toolbar_Command(40116);
    EXPECT_TRUE(started().empty());
    EXPECT_TRUE(boxes().empty());

    // The file is found by its code and not by the selected type: abc.pcr is selected and
    // abc.vesta is passed.
    Toolbar_Settings.vesta = "/opt/VESTA/VESTA";
    select_code("abc.pcr");
    lkrn_tks::Toolbar_Command(40116);
    ASSERT_EQ(started().size(), 1u);
    EXPECT_EQ(started()[0], (Words{"/opt/VESTA/VESTA", "abc.vesta"}));
}

TEST_F(Tks_Commands, ArgumentsStayWholeAndPrefixSplitsOnce) {
    // A file name with blanks is one word; a quoted program path loses its quotes.
    fs::create_directories(root + "/my data");
    write_text(root + "/my data/my run.sat", "x\n");
    write_text(root + "/my data/my run.pcr", "x\n");
    lkrn_tks::Read_Toolbar_Command_Line({root + "/my data/my run.pcr"});
    // With this file in place the launcher names the program by its full path in the suite folder,
    // which is the third word expected below.
    write_text(suite + "vexpro", "#!/bin/sh\n");
    // The quoted part becomes one word in spite of its blank and the rest is split off, giving
    // "/opt/my term" and "-x".
    Toolbar_Settings.prefix = "\"/opt/my term\" -x";
    lkrn_tks::Toolbar_Command(40118);
    Toolbar_Settings.editor = "\"/opt/my editor/ed\"";
    lkrn_tks::Toolbar_Command(40003);
    ASSERT_EQ(started().size(), 2u);
    EXPECT_EQ(started()[0], (Words{"/opt/my term", "-x", suite + "vexpro", "my run.sat"}));
    EXPECT_EQ(started()[1], (Words{"/opt/my editor/ed", "my run.pcr"}));
    // The command text the status line shows keeps the quoted form.
    EXPECT_EQ(Toolbar_State.last_command, "\"/opt/my editor/ed\"  my run.pcr");
    // Neither the console tool nor the editor is waited for.
    EXPECT_EQ(waited(), (std::vector<bool>{false, false}));
}

// A program setting whose path is in quotes may carry options after it: the quoted path is
// the program, each option one more word before the file; a path without quotes is one word.
TEST_F(Tks_Commands, AQuotedProgramSettingKeepsItsOptions) {
    write_text(work + "/job.pcr", "x\n");
    write_text(work + "/job.cif", "x\n");
    lkrn_tks::Read_Toolbar_Command_Line({work + "/job.pcr"});
    struct Case {
        // A pointer to the setting lets one loop fill different fields. Values from earlier rows
        // stay set, which does no harm because each row checks only the command that reads its own
        // setting.
        std::string *setting;
        const char *value;
        int command;
        Words expected;
    };
    // The last row runs the first user tool, so one tool is declared. That tool gets its own
    // options but no file name.
    Toolbar_Settings.tool_count = 1;
    for (const Case &c : {
             // The first two rows differ in the quotes: with them the text after the path is split
             // into options, without them the blank in "/opt/my editor/ed" does not split the
             // path.
             Case{&Toolbar_Settings.editor,
                  "\"/opt/my editor/ed\" --new-window -n",
                  40003,
                  {"/opt/my editor/ed", "--new-window", "-n", "job.pcr"}},
             Case{&Toolbar_Settings.editor,
                  "/opt/my editor/ed",
                  40003,
                  {"/opt/my editor/ed", "job.pcr"}},
             Case{&Toolbar_Settings.vesta,
                  "\"/opt/VESTA dir/VESTA\" -nogui",
                  40116,
                  {"/opt/VESTA dir/VESTA", "-nogui", "job.cif"}},
             Case{&Toolbar_Settings.tools[0].command,
                  "\"/usr/bin/gnuplot\" -persist",
                  40117,
                  {"/usr/bin/gnuplot", "-persist"}},
         }) {
        SCOPED_TRACE(c.value);
        *c.setting = c.value;
        const std::size_t before = started().size();
        lkrn_tks::Toolbar_Command(c.command);
        ASSERT_EQ(started().size(), before + 1);
        EXPECT_EQ(started().back(), c.expected);
    }
}

TEST_F(Tks_Commands, TerminalStartsInTheWorkingFolderAndFileManagerOnIt) {
    // This folder is never created, so no program can be found on the path and the file manager
    // falls back to xdg-open.
    qputenv("PATH", (root + "/none").c_str());
    lkrn_tks::Toolbar_Command(40011);
    lkrn_tks::Toolbar_Command(40122);
    ASSERT_EQ(started().size(), 2u);
    EXPECT_EQ(started()[0], (Words{"xterm"}));
    // The terminal learns the folder through the working folder of the request, while the file
    // manager gets it as an argument.
    EXPECT_EQ(asked().front().working_folder, work);
    EXPECT_EQ(started()[1], (Words{"xdg-open", work}));
    // gnome-open where it is on PATH.
    fs::create_directories(root + "/bin");
    write_text(root + "/bin/gnome-open", "#!/bin/sh\n");
    // The same command now gives another program, so the search path has to be looked up at each
    // command and not remembered from the first.
    qputenv("PATH", (root + "/bin").c_str());
    lkrn_tks::Toolbar_Command(40122);
    EXPECT_EQ(started()[2], (Words{"gnome-open", work}));
}

TEST_F(Tks_Commands, NvosilMissingIsSaid) {
    answer(1);
    lkrn_tks::Toolbar_Command(40119);
    EXPECT_TRUE(started().empty());
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, "Information Message");
    EXPECT_EQ(boxes()[0].text, "Sorry, this version of Vosil is not implemented yet!");
}

// A program that cannot be started is said, naming it, instead of nothing happening.
TEST_F(Tks_Commands, ProgramThatCannotStartIsReported) {
    // Programs must really be started here; a start that is only recorded could not fail. The
    // empty folder on the path then makes sure that gquevalt is not found.
    run_programs = true;
    fs::create_directories(root + "/empty");
    qputenv("PATH", (root + "/empty").c_str());
    answer(1);
    lkrn_tks::Toolbar_Command(40101);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, "Error Message");
    EXPECT_NE(boxes()[0].text.find("gquevalt"), std::string::npos) << boxes()[0].text;
}

} // namespace
} // namespace lkrn_tks_test
