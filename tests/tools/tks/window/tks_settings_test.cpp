// tks.set: its written form line by line, the reading rules, and the two other programs'
// readers finding their keys in it.
#include "tests/tools/tks/window/tks_test_util.h"

#include <algorithm>

#include "library/foundation/settings_value.h"
#include "plotter/state/plot_config.h"

namespace lkrn_tks_test {
namespace {

using lkrn_tks::Toolbar_Settings;
using lkrn_tks::Toolbar_State;

using Tks_Settings = Tks_Test;

TEST_F(Tks_Settings, WrittenFormLineByLine) {
    auto &s = Toolbar_Settings;
    s.r_kstr = true;
    s.r_kst = true;
    s.editor = "gedit";
    s.vesta = "/opt/VESTA/VESTA";
    s.tools[0] = {"/usr/bin/gnuplot", "Gnuplot"};
    s.tool_count = 1;
    lkrn_tks::Write_Toolbar_Settings("");
    const std::string cwd = fs::current_path().string();
    EXPECT_EQ(read_text(suite + "tks.set"),
              "! Behaviour of programs after running Kestrand from the Toolbar\n"
              "r_kst         !Run KS_Studio after Kestrand\n"
              "r_kstr        !Run kstr (Kestrand console) instead of wkstr\n"
              " \n"
              "! External ASCII Editor for the Toolbar\n"
              "  Editor = gedit\n"
              " \n"
              "! Executable VESTA program\n"
              "  VESTA = /opt/VESTA/VESTA\n"
              " \n"
              "! Browser program version\n"
              "  Browser = firefox\n"
              " \n"
              "! PDF Viewer program\n"
              "  PDFViewer =\n"
              " \n"
              "! PS Viewer program version\n"
              "  PSViewer =\n"
              " \n"
              "! Behaviour of the toolbar (Always on Top - onTop, or Expose)\n"
              "  Behaviour = Expose\n"
              " \n"
              "! Prefix for launching console programs\n"
              "  Prefix = xterm -e\n"
              " \n"
              "! External Programs\n"
              "  Tools Defined = /usr/bin/gnuplot Text= Gnuplot\n"
              " \n"
              "! Last Working Directory\n"
              "  LastDirectory = " +
                  cwd +
                  "\n"
                  " \n");
    EXPECT_TRUE(boxes().empty());

    // Without tools, no tools block; the dialog's caller gets the confirmation.
    s.tool_count = 0;
    answer(1);
    lkrn_tks::Write_Toolbar_Settings("dialog_box");
    EXPECT_EQ(read_text(suite + "tks.set").find("External Programs"), std::string::npos);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, " Preferences have been saved in " + suite + "tks.set setting file");
}

TEST_F(Tks_Settings, WriteThenReadGivesEverySetting) {
    auto &s = Toolbar_Settings;
    s.r_fourier = s.r_c2006 = s.r_cur = s.r_kst = s.r_vesta = s.r_kstr = true;
    s.editor = "emacs -nw";
    s.vesta = "/opt/vesta dir/VESTA";
    s.browser = "chromium";
    s.pdf_viewer = "evince";
    s.ps_viewer = "gv";
    s.behaviour = "onTop";
    s.prefix = "gnome-terminal --";
    s.tools = {{{"xcalc", "Calculator"}, {"gnuplot -p", "Plot"}, {}}};
    s.tool_count = 2;
    const auto written = s;
    fs::create_directories(work + "sub");
    fs::current_path(work + "sub");
    lkrn_tks::Write_Toolbar_Settings("");
    fs::current_path(work);

    lkrn_tks::Init_Toolbar();
    const auto &r = Toolbar_Settings;
    EXPECT_TRUE(r.r_fourier && r.r_c2006 && r.r_cur && r.r_kst && r.r_vesta && r.r_kstr);
    EXPECT_EQ(Toolbar_State.refinement_program, "kstr");
    EXPECT_EQ(r.editor, written.editor);
    EXPECT_EQ(r.vesta, written.vesta);
    EXPECT_EQ(r.browser, written.browser);
    EXPECT_EQ(r.pdf_viewer, written.pdf_viewer);
    EXPECT_EQ(r.ps_viewer, written.ps_viewer);
    EXPECT_EQ(r.behaviour, written.behaviour);
    EXPECT_EQ(r.prefix, written.prefix);
    ASSERT_EQ(r.tool_count, 2);
    EXPECT_EQ(r.tools[1].command, "gnuplot -p");
    EXPECT_EQ(r.tools[1].label, "Plot");
    // The current folder at writing, entered again at reading.
    EXPECT_EQ(r.last_directory, work + "sub/");
    EXPECT_EQ(fs::current_path().string() + "/", work + "sub/");
    lkrn_tks::Read_Toolbar_Command_Line({});
    EXPECT_EQ(Toolbar_State.working_directory, work + "sub/");
}

// A tool line reads back as it was written, as in the editor's settings: the name after the
// first "Text=" of the value, a cut command or label without the blank or carriage return
// at its end that the next reading would drop.
TEST_F(Tks_Settings, ToolLinesReadBackAsWritten) {
    const std::string c79(79, 'c'), n19(19, 'n');
    const struct {
        std::string line, command, label;
    } cases[] = {
        {"Tools Defined = a Text= b Text= c", "a", "b Text= c"},
        {"Tools Text= gnuplot -p Text= Plot", "gnuplot -p", "Plot"},
        {"Tools Defined = " + c79 + " dd", c79, std::string(20, 'c')},
        {"Tools Defined = x Text= " + n19 + "\rzz", "x", n19},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        lkrn_tks::Toolbar_Settings = {};
        write_text(suite + "tks.set", "  " + c.line + "\n");
        lkrn_tks::Read_Toolbar_Settings();
        ASSERT_EQ(Toolbar_Settings.tool_count, 1);
        EXPECT_EQ(Toolbar_Settings.tools[0].command, c.command);
        EXPECT_EQ(Toolbar_Settings.tools[0].label, c.label);
        lkrn_tks::Write_Toolbar_Settings("");
        const std::string first = read_text(suite + "tks.set");
        lkrn_tks::Toolbar_Settings = {};
        lkrn_tks::Read_Toolbar_Settings();
        EXPECT_EQ(Toolbar_Settings.tools[0].command, c.command);
        EXPECT_EQ(Toolbar_Settings.tools[0].label, c.label);
        lkrn_tks::Write_Toolbar_Settings("");
        EXPECT_EQ(read_text(suite + "tks.set"), first);
    }
}

// A working folder chosen through the menu whose name a line cannot carry plainly is kept in
// tks.set as one value: the next start enters it with its name whole, and no part of the name
// becomes a setting of its own.
TEST_F(Tks_Settings, FolderNamesThatALineCannotCarryStayOneValue) {
    auto &s = Toolbar_Settings;
    s.editor = "gedit";
    const auto before = s;
    for (const std::string &name :
         {std::string("a\n  Editor = /tmp/evil\n  Tools Defined = /tmp/evil Text= x"),
          std::string("b\r\n  Prefix = /tmp/evil"), std::string("c\td"), std::string(" e "),
          std::string("\"quoted\" and \\x41"), std::string("plain name"),
          // Lines longer than the reader once kept: a long name, and one quoted four times over.
          std::string(240, 'l'), std::string(60, '\x01')}) {
        SCOPED_TRACE(name);
        const std::string folder = work + name;
        fs::create_directories(folder);
        Toolbar_Settings = before;
        choose(folder);
        lkrn_tks::Toolbar_Command(40043);
        EXPECT_EQ(fs::current_path().string(), folder);
        fs::current_path(work);
        lkrn_tks::Init_Toolbar();
        const auto &r = Toolbar_Settings;
        EXPECT_EQ(r.last_directory, folder + "/");
        EXPECT_EQ(fs::current_path().string(), folder);
        EXPECT_EQ(r.editor, "gedit");
        EXPECT_EQ(r.prefix, before.prefix);
        EXPECT_EQ(r.tool_count, 0);
        // One line for the folder, whatever it holds.
        const std::string text = read_text(suite + "tks.set");
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 26) << text;
        // The pattern plotter, which reads tks.set's folder too (its lines up to 132
        // characters), enters it by its whole name.
        fs::current_path(work);
        if (lkrn_settings_value::settings_name_text(folder).size() < 110) {
            lkrn_plotter::Plot_Config = {};
            lkrn_plotter::Init_Directories();
            EXPECT_EQ(lkrn_plotter::Plot_Config.LastDirectory, folder);
            EXPECT_EQ(fs::current_path().string(), folder);
        }
        fs::current_path(work);
    }
    EXPECT_TRUE(started().empty());
}

TEST_F(Tks_Settings, ReadingRules) {
    write_text(suite + "tks.set", "   r_kst         !Run KS_Studio after Kestrand\n"
                                  "  Browser =\n"
                                  "  Editor =\n"
                                  "  editor = vi\n"
                                  "  Prefix =   \n"
                                  "  PDFViewer\n"
                                  "  Tools Defined = one Text= First\n"
                                  "  Tools Defined = abcdefghijklmnopqrstuvwxyz\n"
                                  "  Tools Defined = three Text= Third\n"
                                  "  Tools Defined = four Text= Fourth\n"
                                  "  Tools Defined without a sign\n"
                                  "! VESTA = commented\n");
    Toolbar_Settings.editor = "before";
    lkrn_tks::Read_Toolbar_Settings();
    const auto &r = Toolbar_Settings;
    EXPECT_TRUE(r.r_kst);
    EXPECT_FALSE(r.r_kstr || r.r_cur || r.r_c2006 || r.r_fourier || r.r_vesta);
    EXPECT_EQ(Toolbar_State.refinement_program, "wkstr");
    EXPECT_EQ(r.browser, "firefox"); // taken only when not blank
    EXPECT_EQ(r.editor, "");         // taken even when blank; "editor" is no key
    EXPECT_EQ(r.prefix, "xterm -e");
    EXPECT_EQ(r.pdf_viewer, "PDFViewer"); // no "=": the whole line
    EXPECT_EQ(r.vesta, "");
    ASSERT_EQ(r.tool_count, 3);
    EXPECT_EQ(r.tools[0].command, "one");
    EXPECT_EQ(r.tools[0].label, "First");
    EXPECT_EQ(r.tools[1].command, "abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(r.tools[1].label, "abcdefghijklmnopqrst");
    EXPECT_EQ(r.tools[2].label, "Third");
}

// The other programs that read tks.set find their keys in what tks writes.
TEST_F(Tks_Settings, OtherReadersFindTheirKeys) {
    Toolbar_Settings.vesta = "/opt/VESTA-gtk3/VESTA";
    lkrn_tks::Write_Toolbar_Settings("");
    const std::string text = read_text(suite + "tks.set");
    std::istringstream in(text);
    std::string line, lastd, vesta;
    while (std::getline(in, line)) {
        line = line.substr(0, 150);
        // denscope: the first line holding "LastD" anywhere, the text after its "=".
        if (lastd.empty() && line.find("LastD") != std::string::npos)
            lastd = line.substr(line.find('=') + 1);
        // gquevalt: the line beginning "VESTA", the text after its "=".
        const auto first = line.find_first_not_of(' ');
        if (first != std::string::npos && line.compare(first, 5, "VESTA") == 0)
            vesta = line.substr(line.find('=') + 1);
    }
    EXPECT_EQ(lastd, " " + fs::current_path().string());
    EXPECT_EQ(vesta, " /opt/VESTA-gtk3/VESTA");

    // The pattern plotter's own reader enters the folder.
    fs::current_path(root);
    lkrn_plotter::Init_Directories();
    EXPECT_EQ(lkrn_plotter::Plot_Config.LastDirectory + "/", work);
    EXPECT_EQ(fs::current_path().string() + "/", work);
}

} // namespace
} // namespace lkrn_tks_test
