/*
 * Turns a menu command number into a started program, an editor window or a refinement run.
 * Run_External_Command picks the case, helpers build an argument list from the preferences, and
 * start hands that list to the kit and reports a program that did not start. Commands that work on
 * a chosen file go through choose_input, which also moves the process's current folder to the
 * file's folder, so a relative name such as ito_inp.dat lands beside the chosen file. The handle
 * of the internal editor is kept in Plot_State, so that the next call can close the former window.
 */
#include "plotter/window/external_programs.h"

#include <filesystem>

#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/process.h"
#include "plotter/dialogs/pdf_lkf.h"
#include "plotter/fitting/peak_files.h"
#include "plotter/state/plot_config.h"
#include "plotter/state/plot_preferences.h"
#include "plotter/state/plot_state.h"
#include "plotter/window/refinement_runs.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
namespace rt = lkrn_runtime;
using lkrn_gui_messages::Error_Message;

namespace {

constexpr int Editor_Width = 600, Editor_Height = 400;

std::string trim(std::string_view s) {
    return lkrn_text::trimmed(s);
}

// The suite folder, the separator and the program name.
std::string suite_program(const std::string &exe) {
    // With a blank folder the bare name is returned; a separator in front of it would name a file
    // in the root folder. Otherwise the folder /opt/suite, the separator / and the name studio
    // give /opt/suite/studio.
    const std::string folder = trim(Plot_Preferences.suite_folder);
    if (folder.empty())
        return trim(exe);
    return folder + Plot_Config.PathSeparator + trim(exe);
}

// The suite folder /opt/suite with the separator / and the name kstr.inf gives
// /opt/suite/docs/kstr.inf.
std::string document(std::string_view name) {
    const char sep = Plot_Config.PathSeparator;
    return trim(Plot_Preferences.suite_folder) + sep + "docs" + sep + std::string(name);
}

// Starts the program; one that cannot be started is named in an error box.
void start(std::vector<std::string> arguments, bool wait) {
    // Callers may put an optional argument into the list without testing it, such as the blank
    // result of Derived_Control_Argument. It is dropped here and does not reach the program as an
    // empty argument.
    std::erase_if(arguments, [](const std::string &a) { return a.empty(); });
    if (arguments.empty())
        return;
    // A negative result counts as a failed start. The callers choose whether to wait: three of the
    // indexing runs in peaks_then_run pass true, the other starts pass false.
    if (w::IOsCommandArgs(arguments, wait) < 0)
        Error_Message("Unable to start the program: " + arguments.front());
}

// The console prefix's words in front of a console program.
std::vector<std::string> console(std::vector<std::string> program) {
    // The prefix is split before the join, so a prefix of two words becomes two arguments in front
    // of the program. A prefix that yields no words leaves the program's own list as it was.
    std::vector<std::string> line = rt::command_words(trim(Plot_Preferences.console_prefix));
    line.insert(line.end(), program.begin(), program.end());
    return line;
}

// The file-open dialog of a run command; the current folder follows the chosen file.
bool choose_input(std::string_view title, std::string_view filter, std::string &name) {
    // Cleared first, so that the blank test below refuses the choice when the dialog leaves the
    // name alone.
    name.clear();
    w::WSelectFile(filter, w::LoadDialog, name, title);
    if (w::WInfoDialog(w::ExitButtonCommon) != 1 || trim(name).empty())
        return false;
    name = trim(name);
    const std::filesystem::path folder = std::filesystem::path(name).parent_path();
    // The overload with an error code does not throw. A folder that cannot be entered is passed
    // over and the chosen name is still returned as a success.
    std::error_code ec;
    if (!folder.empty())
        std::filesystem::current_path(folder, ec);
    return true;
}

// A blank name, or a file the kit could not open, ends in an empty editor window, so the command
// shows an editor in both cases.
void editor_window(const std::string &file) {
    auto &s = Plot_State;
    // The stored handle can outlive its window when the user closes the editor, so the kit is
    // asked whether the window exists before it is closed.
    if (s.EditorWindow != 0 && w::WindowExists(s.EditorWindow))
        w::WindowCloseChild(s.EditorWindow);
    // Set to zero before anything is opened, so the handle of the closed window is not kept.
    s.EditorWindow = 0;
    if (!file.empty()) {
        const int handle = w::WEditFile(file, 0, "Curvista text editor");
        if (handle > 0) {
            s.EditorWindow = handle;
            return;
        }
    }
    int handle = 0;
    w::WindowOpenChild(handle, -1, -1, Editor_Width, Editor_Height, "Curvista text editor");
    s.EditorWindow = handle;
    // WEditString is not passed the new handle, so the window has to be selected before the call.
    w::WindowSelect(handle);
    w::WEditString(0, "");
}

// Edits a file: in the plotter's own window or with the editor command.
void edit(const std::string &file) {
    // Both ways accept a blank file name: editor_window opens empty, and Command_Line drops the
    // blank argument so that the editor command starts without a file.
    if (Plot_Preferences.use_internal_editor)
        editor_window(file);
    else
        start(Command_Line(Plot_Preferences.text_editor, {file}), false);
}

// Writes the peak file of a format and offers to run its program.
void peaks_then_run(const char *format, const char *question, const char *caption, int command) {
    bool error = true;
    std::string message, written;
    Save_Peaks_File(format, error, message, written);
    if (error) {
        // "Cancelled" is the one message that passes without an error box, so its spelling must
        // match what Save_Peaks_File returns when the user gives up.
        if (message != "Cancelled")
            Error_Message(message);
        return;
    }
    // The peak file is already written at this point; any answer but button 1 leaves it on disk
    // and starts nothing.
    w::WMessageBox(w::YesNo, w::QuestionIcon, 2, question, caption);
    if (w::WInfoDialog(w::ExitButtonCommon) != 1)
        return;
    const auto &p = Plot_Preferences;
    // The case is the menu command's number handed on by Run_External_Command, so a new peak
    // format needs a case in both switches.
    switch (command) {
    case 40098:
        start({trim(p.trinac_exe), written}, true);
        break;
    case 40160: {
        // The program is started on the fixed name ito_inp.dat, so the written file is copied to
        // that name first. A result other than 0 is a failed copy, and the program is then not
        // started.
        if (rt::copy_file(written, "ito_inp.dat") != 0) {
            Error_Message("Unable to copy " + written + " to ito_inp.dat");
            return;
        }
        start({trim(p.ito_exe), "ito_inp.dat"}, true);
        break;
    }
    case 40177:
        start(console({suite_program(p.vexpro_exe), written}), false);
        break;
    case 40191:
        start({trim(p.treor_exe), written}, true);
        break;
    default:
        break;
    }
}

// The list is the program, then the option if there is one, then the file: with "-fil" and
// /data/a.inp the last two arguments are -fil and /data/a.inp. For a console program the prefix's
// words go in front of all of them.
void run_on_chosen(std::string_view title, std::string_view filter, const std::string &exe,
                   bool in_console, std::string_view option = {}) {
    std::string name;
    if (!choose_input(title, filter, name))
        return;
    std::vector<std::string> line{suite_program(exe)};
    if (!option.empty())
        line.emplace_back(option);
    line.push_back(name);
    start(in_console ? console(line) : line, false);
}

void help_document(const std::string &setting, const std::string &page) {
    std::vector<std::string> line = Command_Line(setting, {page});
    // One word means that the setting was blank and the line holds the page alone. The desktop's
    // opener xdg-open then chooses the program for it.
    if (line.size() == 1)
        line.insert(line.begin(), "xdg-open");
    start(line, false);
}

} // namespace

std::vector<std::string> Command_Line(std::string_view setting,
                                      const std::vector<std::string> &arguments) {
    // Only the setting is split into words. The arguments are appended whole, so a file name with
    // blanks in it, such as "my file.lkf", stays one argument.
    std::vector<std::string> line = rt::command_words(trim(setting));
    for (const std::string &a : arguments)
        if (!a.empty())
            line.push_back(a);
    return line;
}

// The last control file /data/lac.lkf with the ending "1.kst" gives /data/lac1.kst. The ending
// carries its own dot where one is wanted.
std::string Derived_Control_Argument(std::string_view ending) {
    const std::string last = trim(Plot_Config.LastControlFile);
    if (last.empty())
        return {};
    const auto dot = last.rfind('.');
    const auto sep = last.rfind(Plot_Config.PathSeparator);
    // A dot before the last separator belongs to a folder: in /data/run.1/sample the dot stands at
    // 9 and the separator at 11, so the name has no extension to replace and the result is blank.
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep))
        return {};
    const std::string derived = last.substr(0, dot) + std::string(ending);
    // A derived file that does not exist also gives a blank, which start drops, so the program
    // opens without a file.
    return rt::file_exists(derived) ? derived : std::string();
}

// Serves one command and returns; a number without a case does nothing. Blank file names need no
// test in the cases that call start, since blanks are dropped there.
void Run_External_Command(int command) {
    const auto &p = Plot_Preferences;
    const std::string last = trim(Plot_Config.LastControlFile);
    switch (command) {
    case 40128:
        start(Command_Line(p.console_program, {}), false);
        break;
    case 40132:
        start(Command_Line(p.file_manager, {}), false);
        break;
    case 40107:
        if (p.use_internal_editor)
            editor_window({});
        else
            start(Command_Line(p.text_editor, {}), false);
        break;
    case 40104:
        edit(last);
        break;
    case 40225: {
        std::string name;
        if (choose_input("Select PIK/NEW file to open",
                         "Edit PIK/NEW File (*.pik,*.new)|*.pik;*.new|", name))
            edit(name);
        break;
    }
    case 40117:
        start({suite_program(p.editor_exe), last}, false);
        break;
    case 40129:
        start({suite_program(p.quevalt_exe), Derived_Control_Argument(".lkf")}, false);
        break;
    case 40142:
        start({suite_program(p.orbisect_exe)}, false);
        break;
    case 40134:
        start({suite_program(p.denscope_exe), Derived_Control_Argument(".inp")}, false);
        break;
    case 40108:
        start({suite_program(p.studio_exe), Derived_Control_Argument("1.kst")}, false);
        break;
    case 40188:
        run_on_chosen("Run TRINAC06 program", "Select TRINAC06 file (*.qdx)|*.qdx;*.qdx04;*.qdx06|",
                      p.trinac_exe, false);
        break;
    case 40192: {
        std::string name;
        if (!choose_input("Run ITO15 program", "Select ITO15 file (*.ito)|*.ito|", name))
            break;
        // choose_input has just moved the current folder to that of the chosen file, so the copy
        // is normally made there, and the program is given the same relative name.
        if (rt::copy_file(name, "ito_inp.dat") != 0) {
            Error_Message("Unable to copy " + name + " to ito_inp.dat");
            break;
        }
        start({suite_program(p.ito_exe), "ito_inp.dat"}, false);
        break;
    }
    case 40178:
        run_on_chosen("Run VEXPRO program", "Select Vexpro file (*.sat)|*.sat;*.lkf|", p.vexpro_exe,
                      true);
        break;
    case 40193:
        run_on_chosen("Run TREOR90 program", "Select TREOR90 file (*.inp)|*.inp|", p.treor_exe,
                      false);
        break;
    case 40197:
        run_on_chosen("Select the input file of the data-extraction program",
                      "Data-extraction input file (*.inp)|*.inp|", p.extract_exe, true, "-fil");
        break;
    case 40135:
        Run_Kestrand_Command();
        break;
    case 40161:
        Run_Sequential_Command();
        break;
    case 40207: {
        std::string name;
        if (choose_input("Run Pairon program", "Select a LKF file (*.lkf)|*.lkf|", name))
            Run_Pairon_Command(name);
        break;
    }
    case 40213: {
        std::string name;
        // Starts at 0, so that Pairon runs only when Prepare_PDF_LKF_File sets the value to -1.
        int run = 0;
        Prepare_PDF_LKF_File(name, run);
        if (run == -1)
            Run_Pairon_Command(name);
        break;
    }
    case 40098:
        peaks_then_run("TrinacFormat", "Do you want to run TRINAC06?", "Running TRINAC06", command);
        break;
    case 40160:
        peaks_then_run("ItoFormat", "Do you want to run ITO15?", "Running ITO15", command);
        break;
    case 40177:
        peaks_then_run("vexproFormat", "Do you want to run Vexpro?", "Running Vexpro", command);
        break;
    case 40191:
        peaks_then_run("TreorFormat", "Do you want to run TREOR90?", "Running TREOR90", command);
        break;
    case 40082:
        help_document(p.text_editor, document("kestrand.ins"));
        break;
    case 40085:
        help_document(p.pdf_reader, document("kstr_manual.pdf"));
        break;
    case 40084:
        help_document(p.web_browser, document("kstr_manual/index.html"));
        break;
    case 40086:
        help_document(p.pdf_reader, document("ksstudio.pdf"));
        break;
    case 40076:
        help_document(p.text_editor, document("curvista-2006_news.txt"));
        break;
    case 40121:
        help_document(p.text_editor, document("kstr.inf"));
        break;
    case 40156:
        help_document(p.web_browser, document("kstr_news.html"));
        break;
    case 40130:
        // The web site takes the place of the page argument, so a blank browser setting falls back
        // to xdg-open here as well.
        help_document(p.web_browser, trim(p.web_site));
        break;
    case 40080:
    case 40079:
        help_document(p.web_browser, trim(p.download_site));
        break;
    default:
        break;
    }
}

} // namespace lkrn_plotter
