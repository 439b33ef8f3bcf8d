// gsiftora's start-up, main window, commands, runs of siftora and the views of its files.
#include <filesystem>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/form_shell.h"
#include "gui-kit/kit_seam.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/clock.h"
#include "library/runtime/environment.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "tools/gsiftora/red_job.h"
#include "tools/gsiftora/window/gsiftora.h"

namespace lkrn_gsiftora {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace rt = lkrn_runtime;
using lkrn_text::trim;

namespace {

// Pairs of shown text and pattern, parted by bars; Open and Save share it.
const std::string Red_Filter = "Siftora Input Files (*.red) |*.red|";

// The error_code form does not throw: a path that cannot be examined counts as absent.
bool exists(const std::string &file) {
    std::error_code ec;
    return std::filesystem::exists(file, ec);
}

// State 1 enables and 0 greys the commands that need a job: on once a file has been read, off at
// the start and after New.
void job_commands(int state) {
    for (int c : {Cmd_Save, Cmd_Print, Cmd_Run})
        w::WMenuSetState(c, w::ItemEnabled, state);
}

// Parts 2 and 4 stand next to the labels that Open_Siftora_Window writes into parts 1 and 3.
void show_names() {
    w::WindowOutStatusBar(2, trim(Shell.working_folder));
    w::WindowOutStatusBar(4, trim(Red_Data.code));
}

// The code: the file name up to its first dot.
std::string code_of(const std::string &file_name) {
    // "nacl.v2.red" gives "nacl"; a name without a dot is its own code, since find then returns
    // npos and substr takes everything.
    const std::string n(trim(file_name));
    return n.substr(0, n.find('.'));
}

// The numbers given to the items come back as the command of Run_Siftora. Both resources must be
// registered before the window that names them is opened.
void register_menus() {
    const auto item = [](int id, std::string text) { return kit::menu_item(id, std::move(text)); };
    const auto popup = [](std::string text, std::vector<kit::Menu_Item> children) {
        return kit::menu_popup(std::move(text), std::move(children));
    };
    kit::Menu_Resource m;
    m.number = Main_Menu;
    m.items = {
        popup("File", {item(Cmd_New, "New"), item(Cmd_Open, "Open"), item(Cmd_Save, "Save"),
                       item(0, ""), item(Cmd_Print, "Print"), item(0, ""), item(Cmd_Exit, "Exit")}),
        item(Cmd_Run, "Run"),
        popup("View",
              {item(Cmd_View_Out, "Output File *.out"), item(Cmd_View_Red, "Input file *.red"),
               item(Cmd_View_Int, "Intensity File *.int"),
               item(Cmd_View_Rej, "Rejected reflections *.rej")}),
        popup("Help", {item(Cmd_Manual, "Manual"), item(0, ""), item(Cmd_About, "About ...")})};
    kit::register_menu(std::move(m));
    kit::Toolbar_Resource t;
    t.number = Main_Toolbar;
    t.pictures = "gsiftora";
    t.buttons = {{Cmd_New, "New Data"},
                 {Cmd_Open, ""},
                 {Cmd_Save, "Save a Siftora File"},
                 {Cmd_Print, "Print a Siftora File"},
                 {0, ""},
                 {Cmd_Run, "Run a calculation task"},
                 {Cmd_View_Final, "View the final Output Information"},
                 {0, ""},
                 {Cmd_Exit, "Quit of the Program"}};
    kit::register_toolbar(std::move(t));
}

// Does nothing while the suite folder is unknown, as the path of the help page is built from it.
void help() {
    if (trim(Shell.suite_folder).empty())
        return;
    w::WHelpFile(kit::tool_help_page(std::string(trim(Shell.suite_folder)), Shell.separator,
                                     Shell.tag == "WIND", "siftora"));
}

void open_job() {
    // A cancelled Open, or a file that is no job, leaves the job loaded, its names, the folder
    // and the commands as they were.
    const Red_Job before = Red_Data;
    // Two things are kept: the folder shown in the status bar and the current directory of the
    // process. Take_Siftora_Name changes both.
    const std::string folder = Shell.working_folder;
    std::string current;
    w::IOsDirName(current);
    // Read_Red_File leaves alone what a file does not mention, so without the reset the cell or
    // twin data of the previous job would pass into the new one.
    Reset_Red_Job(Red_Data);
    std::string name;
    w::WSelectFile(Red_Filter, w::LoadDialog, name, "Open Siftora Files");
    if (w::WInfoDialog(w::ExitButtonCommon) != 1) {
        Red_Data = before;
        return;
    }
    // Must come before the read: it makes the chosen folder current, and file_name is then a bare
    // name looked up there.
    Take_Siftora_Name(name);
    std::vector<std::string> messages;
    const int st = Read_Red_File(Red_Data.file_name, Red_Data, messages);
    for (const auto &m : messages)
        lkrn_gui_messages::Error_Message(m);
    if (st == 0) {
        Put_Red_Fields();
        job_commands(1);
        // The saved state is read back from the form rather than taken from Red_Data, so that
        // run_job later compares two readings of the same fields.
        Red_Lines_Of_Form(Shell.saved_lines);
    } else {
        Red_Data = before;
        Shell.working_folder = folder;
        w::IOsDirChange(current);
        show_names();
    }
    Shell.status = 0;
}

// Takes the fields into Red_Data, asks for a name and writes the file. Shell.status is nonzero
// after a bad field or a failed write; a cancelled dialog leaves it at 0, so run_job also has to
// compare saved_lines.
void save_job() {
    Check_Red_Fields();
    if (Shell.status != 0)
        return;
    std::string name;
    if (!trim(Red_Data.code).empty()) {
        // The code proposes the name in the dialog: "nacl" gives "nacl.red".
        Red_Data.file_name = std::string(trim(Red_Data.code)) + ".red";
        name = Red_Data.file_name;
    }
    w::WSelectFile(Red_Filter, w::SaveDialog, name, "Save Siftora Files");
    if (w::WInfoDialog(w::ExitButtonCommon) != 1)
        return;
    // Before the write, because the folder, the file name and the code used for an empty OUTFIL
    // all come from the name chosen here.
    Take_Siftora_Name(name);
    std::string message;
    if (Write_Red_File(Red_Data.file_name, Red_Data, message) != 0) {
        // The form stays: the user may save elsewhere.
        lkrn_gui_messages::Error_Message(message);
        Shell.status = 1;
        return;
    }
    // siftora names its outputs by the OUTFIL just written.
    if (trim(Red_Data.output_code).empty())
        Red_Data.output_code = std::string(trim(Red_Data.code));
    Shell.saved_lines = Red_File_Lines(Red_Data);
}

// Runs siftora on the saved file of the job, then shows its .out file. Edits of the form count
// only once saved, hence the comparison before the run.
void run_job() {
    if (trim(Red_Data.code).empty()) {
        lkrn_gui_messages::Info_Message("The input file passed to Siftora program was empty!");
        return;
    }
    // siftora runs the job's file: edits of the form not saved would not be run.
    if (!Shell.saved_lines.empty()) {
        std::vector<std::string> shown;
        if (!Red_Lines_Of_Form(shown) || shown != Shell.saved_lines) {
            lkrn_gui_messages::Question_Message(
                "The job has changes that were not saved: siftora runs the file as saved.\n"
                "Save them before the run?");
            if (w::WInfoDialog(w::ExitButtonCommon) == 1) {
                save_job();
                // After a cancelled dialog saved_lines is still the old text and differs from
                // shown, so the run is given up. Any answer but yes to the question goes on with
                // the file as last saved.
                if (Shell.status != 0 || Shell.saved_lines != shown)
                    return;
            }
        }
    }
    w::WCursorShape(w::CurWait);
    // What siftora says is kept, to show its reason when it stops.
    std::vector<std::string> reason;
    // Only the code is passed, with no folder: Take_Siftora_Name has made the folder of the job
    // the current one.
    const kit::Kit_Answer a =
        kit::run_keeping_reasons({"siftora", std::string(trim(Red_Data.code))}, reason);
    // Before the result is looked at, so the arrow is back whether the run went well or not.
    w::WCursorShape(w::CurArrow);
    if (!lkrn_gui_messages::Run_Ended_Well(
            a, "siftora", "Siftora stopped on the job " + std::string(trim(Red_Data.code)) + ":",
            reason))
        return;
    // The outputs carry the OUTFIL name, which may differ from the code of the job.
    View_Text_File("out", std::string(trim(Red_Data.output_code)) + ".out");
}

void about() {
    w::WDialogLoad(About_Dialog);
    w::WDialogPutString(1047, "Version: July - 2010");
    w::WDialogShow(-1, -1, 0, w::Modal);
    w::WDialogUnload(About_Dialog);
    // Loading the About dialog made it the current one; field calls after this must reach the form
    // again.
    w::WDialogSelect(Form_Dialog);
}

} // namespace

// Splits at the last separator: "/data/nacl.red" gives the folder "/data/", the file "nacl.red"
// and the code "nacl". A bare name leaves the working folder as it was.
void Take_Siftora_Name(const std::string &name) {
    const std::string n(trim(name));
    // The slash is looked for besides the system's own separator, since Windows paths may hold
    // either.
    const auto sep = n.find_last_of(std::string(1, Shell.separator) + "/");
    if (sep != std::string::npos) {
        Shell.working_folder = std::string(trim(n.substr(0, sep + 1)));
        w::IOsDirChange(Shell.working_folder);
        Red_Data.file_name = std::string(trim(n.substr(sep + 1)));
    } else {
        Red_Data.file_name = n;
    }
    Red_Data.code = code_of(Red_Data.file_name);
    show_names();
}

// Menus and dialogs are registered first, as open_form_window refers to them by number.
void Open_Siftora_Window() {
    Register_Siftora_Dialogs();
    register_menus();
    kit::Form_Window window;
    window.x = window.y = 15;
    window.menu = Main_Menu;
    window.title = "GUI Siftora Program";
    window.toolbar = Main_Toolbar;
    window.status_parts = {1000, 5500, 650, 1400, 420, 1030};
    window.dialog = Form_Dialog;
    kit::open_form_window(window);
    const auto now = rt::date_and_time();
    w::WindowOutStatusBar(1, "Work Directory:");
    w::WindowOutStatusBar(3, "Code File:");
    w::WindowOutStatusBar(5, "Date:");
    // The i2.2 edits pad the day and month to two digits, so 5 is shown as 05.
    w::WindowOutStatusBar(
        6, rt::write_fmt("(i2.2,a,i2.2,a,i4)", {now.day, "/", now.month, "/", now.year}));
    // A name from the command line is taken before the window exists; this call puts it into the
    // status bar.
    show_names();
}

// A file name, when given, wins over the one made of the job's code and the extension. Names
// without a folder are looked up in the current directory.
void View_Text_File(const std::string &extension, const std::string &file) {
    std::string name = std::string(trim(Red_Data.code)) + "." + std::string(trim(extension));
    if (!trim(file).empty())
        name = std::string(trim(file));
    if (!exists(name)) {
        lkrn_gui_messages::Info_Message("The file " + name + " does not exist!");
        return;
    }
    kit::view_text_file(name, "Siftora Text Editor");
}

// Carries out one command and reports through Shell.status; the caller closes the window on -1 and
// clears other values.
void Run_Siftora(int command) {
    const std::string code(trim(Red_Data.code));
    const std::string out(trim(Red_Data.output_code));
    switch (command) {
    case Cmd_New:
        // Empties the code and file names too, which is why Save, Print and Run are greyed next.
        Reset_Red_Job(Red_Data);
        job_commands(0);
        Put_Red_Fields();
        break;
    case Cmd_Open:
        open_job();
        break;
    case Cmd_Save:
        save_job();
        break;
    case Cmd_Print:
        // Prints the file on disk, not the fields of the form, so unsaved edits are not on the
        // paper.
        if (!trim(Red_Data.file_name).empty()) {
            w::IGrHardCopyOptions(5, 2);
            w::IGrHardCopyOptions(101, 85);
            if (!w::IGrHardCopyTextFile(Red_Data.file_name) &&
                w::WInfoDialog(w::ExitButtonCommon) == 1)
                lkrn_gui_messages::Error_Message(
                    "The file " + std::string(trim(Red_Data.file_name)) + " could not be printed");
        }
        break;
    case Cmd_Exit:
        Shell.status = -1;
        break;
    case Cmd_Run:
        run_job();
        break;
    case Cmd_Manual:
        help();
        break;
    case Cmd_About:
        about();
        break;
    case Cmd_View_Out:
        View_Text_File("out", out + ".out");
        break;
    case Cmd_View_Red:
        View_Text_File("red", code + ".red");
        break;
    case Cmd_View_Rej:
        View_Text_File("rej", out + ".rej");
        break;
    case Cmd_View_Int:
        View_Text_File("int", out + ".int");
        break;
    default:
        break;
    }
}

void Siftora_Push_Button(int field) {
    // Field 9 opens the same help page as the Manual command.
    if (field == 9) {
        help();
        return;
    }
    if (field != F_Browse)
        return;
    std::string name;
    w::WSelectFile("Reflection Files (*.hkl) |*.hkl|*.int|", w::LoadDialog, name,
                   "Select Reflections Files");
    if (w::WInfoDialog(w::ExitButtonCommon) != 1)
        return;
    kit::enter_folder_of(name);
    w::WDialogSelect(Form_Dialog);
    // Only the form gets the name here; Red_Data is not touched.
    w::WDialogPutString(F_Reflection_File, name);
    // A chosen reflection file is enough to enable Save and Run; Print keeps its state, so
    // job_commands is not used.
    w::WMenuSetState(Cmd_Save, w::ItemEnabled, 1);
    w::WMenuSetState(Cmd_Run, w::ItemEnabled, 1);
}

int gsiftora_main() {
    Shell.tag = w::IOsOpSystem() == w::OsWindows ? "WIND" : "UNIX";
    Shell.separator = w::IOsPathSeparator();
    Red_Data.code.clear();
    Red_Data.file_name.clear();
    Shell.working_folder.clear();
    // Read before the argument is handled, as Take_Siftora_Name may change the current directory.
    w::IOsDirName(Shell.start_folder);
    if (w::IOsArgNum() >= 1) {
        std::string arg;
        w::IOsArgument(1, arg);
        if (!trim(arg).empty())
            Take_Siftora_Name(arg);
    }
    // True without an argument, or with one that names no folder.
    if (trim(Shell.working_folder).empty())
        Shell.working_folder = Shell.start_folder;
    Open_Siftora_Window();
    Shell.suite_folder = rt::suite_folder().value_or("");
    // Without this the toolkit sends no message for a changed field, and Red_Field_Changed below
    // would not be called.
    w::WMessageEnable(w::FieldChanged, 1);
    Shell.status = 0;
    job_commands(0);
    if (!trim(Red_Data.file_name).empty()) {
        std::vector<std::string> messages;
        Shell.status = Read_Red_File(Red_Data.file_name, Red_Data, messages);
        for (const auto &m : messages)
            lkrn_gui_messages::Error_Message(m);
        // A job named on the command line that cannot be read ends the program once its messages
        // have been shown.
        if (Shell.status < 0) {
            w::WindowClose();
            return 0;
        }
        Put_Red_Fields();
        job_commands(1);
    }
    Put_Red_Fields();
    // The three handlers take menu and tool bar commands, pushed buttons and changed fields. The
    // command handler returns false to end the loop.
    return kit::run_form_window(kit::form_dispatch(
        {[](int c) {
             Run_Siftora(c);
             if (Shell.status == -1)
                 return false;
             // A failed save leaves 1 here; clearing it keeps that failure from reaching the next
             // command.
             Shell.status = 0;
             return true;
         },
         Siftora_Push_Button,
         [](const w::Win_Message &m) { Red_Field_Changed(m.value1, m.value2); }}));
}

} // namespace lkrn_gsiftora
