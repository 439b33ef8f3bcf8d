// The settings file vosil.set: what its lines give, and the file written back at exit.
#include <QtGlobal>
#include <algorithm>
#include <cerrno>

#include "editor/shell/vosil_settings.h"
#include "library/runtime/files.h"
#include "tests/editor/shell/vosil_test_support.h"

namespace {

using namespace lkrn_test_support;
namespace v = lkrn_vosil;

class Settings_Test : public Vosil_Test {};

// A line without = is taken whole as the value of Kestrand, while a Tools line without = adds no
// tool and the Editor line after it is still read. The eleventh Tools line ends the reading: ten
// tools are kept and the LastDirectory below it stays blank.
TEST_F(Settings_Test, ReadingRules) {
    const struct {
        const char *name, *text;
        const char *editor, *kestrand, *browser, *last;
        int tools;
    } cases[] = {
        {"leading blanks dropped", "   Editor   =   notepad\n", "notepad", "", "", "", 0},
        {"keys keep their case", "editor = vi\n  Kestrand = kstr -v\n", "", "kstr -v", "", "", 0},
        {"two-word key ignored", "  Last directory = /x\n  LastDirectory = /data/run\n", "", "", "",
         "/data/run", 0},
        {"comments and blank lines", "! Editor = no\n\n  Browser = firefox\n", "", "", "firefox",
         "", 0},
        {"no = takes the whole line", "  Kestrand\n", "", "Kestrand", "", "", 0},
        {"eleventh tool stops the reading",
         "  Tools = a\n  Tools = b\n  Tools = c\n  Tools = d\n  Tools = e\n  Tools = f\n"
         "  Tools = g\n  Tools = h\n  Tools = i\n  Tools = j\n  Tools = k\n"
         "  LastDirectory = /never\n",
         "", "", "", "", 10},
        {"tool without = ignored", "  Tools Defined\n  Editor = ed\n", "ed", "", "", "", 0},
    };
    // All cases read into the same global, so a field the new text lacks must come back blank: the
    // notepad of the first case may not survive into the second, whose lower-case key is not
    // taken.
    for (const auto &c : cases) {
        write_settings(c.text);
        v::Read_Vosil_Settings();
        const auto &s = v::Vosil_Settings;
        EXPECT_EQ(s.Editor, c.editor) << c.name;
        EXPECT_EQ(s.Kestrand, c.kestrand) << c.name;
        EXPECT_EQ(s.Browser, c.browser) << c.name;
        EXPECT_EQ(s.Last_Directory, c.last) << c.name;
        EXPECT_EQ(s.Tool_Count, c.tools) << c.name;
        // No line of these files gives the help folder; it follows from home and ends in a slash.
        EXPECT_EQ(s.Help_Folder, home.string() + "/vosil_htman/") << c.name;
    }
}

// Without Text= the name is the first 20 characters of the command, here up to the hyphen before
// "name", while the command keeps all its 33.
TEST_F(Settings_Test, ToolLinesSplitAtText) {
    write_settings("  Tools Defined = myplot.exe file.prf Text= Plot\n"
                   "  Tools Defined = a-very-long-command-name-here --x\n");
    v::Read_Vosil_Settings();
    const auto &t = v::Vosil_Settings.Tools;
    EXPECT_EQ(t[0].Command, "myplot.exe file.prf");
    EXPECT_EQ(t[0].Name, "Plot");
    EXPECT_EQ(t[1].Command, "a-very-long-command-name-here --x");
    EXPECT_EQ(t[1].Name, "a-very-long-command-");
}

// A tool line reads back as it was written: its name follows the first "Text=" of the value
// (a command never holds one), and a command or name cut to its length loses the blanks or
// the carriage return that the cut leaves at its end, which the next reading would drop.
TEST_F(Settings_Test, ToolLinesReadBackAsWritten) {
    // One short of the limits of 80 for a command and 20 for a name, so the blank or carriage
    // return put after them is the last character the cut keeps, and has to go.
    const std::string c79(79, 'c'), n19(19, 'n');
    // In the second case the first = of the line is the one in Text=, so the value starts at
    // gnuplot and the next Text= splits it. Carriage returns inside a command or name stay, as the
    // last case shows.
    const struct {
        std::string line, command, name;
    } cases[] = {
        {"Tools Defined = a Text= b Text= c", "a", "b Text= c"},
        {"Tools Text= gnuplot -p Text= Plot", "gnuplot -p", "Plot"},
        {"Tools Defined = " + c79 + " dd", c79, std::string(20, 'c')},
        {"Tools Defined = x Text= " + n19 + "\rzz", "x", n19},
        {"Tools Defined = x\r\ry Text= ab\rcd", "x\r\ry", "ab\rcd"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        write_settings("  " + c.line + "\n");
        v::Read_Vosil_Settings();
        ASSERT_EQ(v::Vosil_Settings.Tool_Count, 1);
        EXPECT_EQ(v::Vosil_Settings.Tools[0].Command, c.command);
        EXPECT_EQ(v::Vosil_Settings.Tools[0].Name, c.name);
        ASSERT_TRUE(v::Write_Vosil_Settings());
        const std::string first = read_text(home / "vosil.set");
        v::Read_Vosil_Settings();
        EXPECT_EQ(v::Vosil_Settings.Tools[0].Command, c.command);
        EXPECT_EQ(v::Vosil_Settings.Tools[0].Name, c.name);
        // This write starts from the settings read out of the first file, so equal texts show that
        // another round of reading and writing changes nothing.
        ASSERT_TRUE(v::Write_Vosil_Settings());
        EXPECT_EQ(read_text(home / "vosil.set"), first);
    }
}

TEST_F(Settings_Test, NoFileMeansTheWindowedProgram) {
    // No settings file has been written yet, so this name comes from the reader itself; the second
    // reading must clear it again.
    v::Read_Vosil_Settings();
    EXPECT_EQ(v::Vosil_Settings.Kestrand, "wkstr");
    // A file without the line leaves it blank.
    write_settings("  Editor = vi\n");
    v::Read_Vosil_Settings();
    EXPECT_EQ(v::Vosil_Settings.Kestrand, "");
}

TEST_F(Settings_Test, ExitWritesTheFileWithTheWorkingFolder) {
    // The text holds what the exit changes: the blanks after gedit go, the blank Kestrand becomes
    // wkstr, /old gives way to the working folder, and xterm, which has no Text=, gets its own
    // name after one.
    write_settings("  Editor = gedit  \n  Kestrand =\n  Browser = firefox\n"
                   "  LastDirectory = /old\n  Tools Defined = myplot.exe file.prf Text= Plot\n"
                   "  Tools Defined = xterm\n");
    start();
    EXPECT_EQ(v::Vosil_Settings.Kestrand, "");
    EXPECT_FALSE(command(40005));
    EXPECT_EQ(read_text(home / "vosil.set"),
              "! External ASCII Editor for Vosil\n"
              "  Editor = gedit\n"
              " \n"
              "! Executable Kestrand program\n"
              "  Kestrand = wkstr\n"
              " \n"
              "! Browser for Linux version\n"
              "  Browser = firefox\n"
              " \n"
              "! Last Directory Worked\n"
              "  LastDirectory = " +
                  dir.string() +
                  "\n"
                  " \n"
                  "! External Programs\n"
                  "  Tools Defined = myplot.exe file.prf Text= Plot\n"
                  "  Tools Defined = xterm Text= xterm\n"
                  " \n");
    // What was written reads back to the same settings.
    const v::Vosil_Settings_Type written = v::Vosil_Settings;
    // The reading overwrites the global, hence the copy taken above.
    v::Read_Vosil_Settings();
    EXPECT_EQ(v::Vosil_Settings.Editor, written.Editor);
    EXPECT_EQ(v::Vosil_Settings.Kestrand, "wkstr");
    EXPECT_EQ(v::Vosil_Settings.Tool_Count, 2);
    EXPECT_EQ(v::Vosil_Settings.Tools[1].Command, "xterm");
}

// Every setting keeps its 80 characters through an exit and the next start, though the line
// that holds it is longer with its key; a folder keeps its name's bytes, UTF-8 or not.
TEST_F(Settings_Test, SettingsComeBackWhole) {
    // Beyond 62 characters a folder's line passes 80, beyond 69 the editor's.
    if ((dir / "f").string().size() >= 64)
        GTEST_SKIP() << "the test folder's name is too long for a folder of 64 characters";
    // At 64 the folder's line passes 80 characters (18 before the name), at 72 the editor's does
    // too (11 before it). The 0 is no length: it picks the folder whose name is not UTF-8, and the
    // editor and command then take 20 characters.
    for (const std::size_t n : {64u, 72u, 80u, 0u}) {
        SCOPED_TRACE(n);
        // The prefix has 13 characters, so the path is n long: 51 e for 64. The lower bound of 20
        // keeps the unsigned subtraction from wrapping when n is 0.
        const std::string editor =
            "/opt/editors/" + std::string(std::max<std::size_t>(n, 20) - 13, 'e');
        // The += below lengthens this last name instead of adding a folder under it. The skip
        // above leaves at least one character to add, so that n less the size cannot wrap.
        fs::path folder = dir / "f";
        if (n == 0)
            folder += "Donn\xe9"
                      "es"; // Latin-1
        else
            folder += std::string(n - folder.string().size(), 'd');
        fs::create_directories(folder);
        const std::string command = std::string(std::max<std::size_t>(n, 20) - 3, 'c') + " -x";
        write_settings("  Editor = " + editor + "\n  Tools Defined = " + command +
                       " Text= " + std::string(20, 'n') + "\n");
        start();
        // The exit records the working folder, so the test moves there before the command, and out
        // again before the next round starts.
        fs::current_path(folder);
        // The local string hides the fixture's method of the same name, hence this->.
        EXPECT_FALSE(this->command(40005));
        fs::current_path(dir);
        v::Read_Vosil_Settings();
        const auto &s = v::Vosil_Settings;
        EXPECT_EQ(s.Editor, editor);
        EXPECT_EQ(s.Last_Directory, folder.string());
        ASSERT_EQ(s.Tool_Count, 1);
        EXPECT_EQ(s.Tools[0].Command, command);
        EXPECT_EQ(s.Tools[0].Name, std::string(20, 'n'));
    }
}

TEST_F(Settings_Test, FirstExitCreatesTheSuiteFolder) {
    const char *old_home = ::getenv("HOME");
    // Copied at once, because the pointer from getenv may not outlive the change of HOME.
    const std::string home_was = old_home ? old_home : "";
    // With KESTRAND blank the settings go under HOME, in .kss. The test does not make that folder,
    // so the exit has to.
    qputenv("KESTRAND", "");
    qputenv("HOME", dir.c_str());
    start();
    command(40012);
    qputenv("HOME", home_was.c_str());
    EXPECT_TRUE(fs::exists(dir / ".kss" / "vosil.set"));
    EXPECT_NE(read_text(dir / ".kss" / "vosil.set").find("  Kestrand = wkstr\n"),
              std::string::npos);
}

TEST_F(Settings_Test, FailedWriteKeepsTheOldFile) {
    write_settings("  Editor = vi\n");
    v::Read_Vosil_Settings();
    v::Vosil_Settings.Editor = "emacs";
    // Set up after the test's own write, so that it hits the settings write, which must report
    // false and leave the old text whole. The editor changed in memory would show up in a
    // rewritten file.
    lkrn_runtime::fail_next_write(ENOSPC);
    EXPECT_FALSE(v::Write_Vosil_Settings());
    EXPECT_EQ(read_text(home / "vosil.set"), "  Editor = vi\n");
}

} // namespace
