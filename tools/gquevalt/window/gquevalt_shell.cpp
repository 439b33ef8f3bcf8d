// gquevalt's start-up, main window, commands, runs of quevalt and the VESTA hand-over.
#include <filesystem>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/form_shell.h"
#include "gui-kit/kit_seam.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/environment.h"
#include "library/runtime/file_names.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"
#include "tools/gquevalt/quevalt_input.h"
#include "tools/gquevalt/window/gquevalt.h"

namespace lkrn_gquevalt {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
using lkrn_text::trim;

namespace {

// The error_code overload does not throw: a path that cannot be queried counts as one that does
// not exist, and the caller shows its usual message.
bool exists(const std::string &file) {
    std::error_code ec;
    return std::filesystem::exists(file, ec);
}

void register_menus() {
    kit::Menu_Resource m;
    m.number = Main_Menu;
    const auto item = [](int id, std::string text, std::string help = {}) {
        return kit::menu_item(id, std::move(text), std::move(help));
    };
    const auto popup = [](std::string text, std::vector<kit::Menu_Item> children) {
        return kit::menu_popup(std::move(text), std::move(children));
    };
    m.items = {
        popup("File",
              {item(Cmd_New, "New", "New Data"), item(Cmd_Open, "Open...", "Open file"),
               item(Cmd_Import_Cif, "Import CIF"), item(0, ""), item(Cmd_Save, "Save", "Save data"),
               item(Cmd_Save_As, "Save as ...", "Save data as..."), item(0, ""),
               item(Cmd_Exit, "Exit", "Exit of the  program")}),
        item(Cmd_Run, "Run", "Run Calculations"),
        item(Cmd_Run_Vesta, "Run-VESTA"),
        popup("Results", {item(Cmd_Bvs_Files, "BVS Files", "View a BVS extension files"),
                          item(Cmd_Restraints_File, "Restraints File", "View a Restraint file"),
                          item(Cmd_Summary_File, "Summary File")}),
        item(Cmd_Help, "Help", "Help"),
        item(Cmd_Quit, "Exit", "Quit of the Program")};
    kit::register_menu(std::move(m));
    // The buttons carry the same command numbers as the menu entries, so both end in the same case
    // of Quevalt_Command. Cmd_View_Results and Cmd_Edit_Input are on the tool bar alone. An entry
    // numbered 0 names no command.
    kit::Toolbar_Resource t;
    t.number = Main_Toolbar;
    t.pictures = "gquevalt";
    t.button_width = 16;
    t.buttons = {{Cmd_New, "New Data"},
                 {Cmd_Open, "Open File"},
                 {Cmd_Import_Cif, "Import a CIF file"},
                 {Cmd_Save, "Save data on File"},
                 {Cmd_Save_As, "Save Data File as..."},
                 {0, ""},
                 {Cmd_Run, "Run Quevalt program"},
                 {Cmd_View_Results, "View results of Quevalt calculations"},
                 {0, ""},
                 {Cmd_Help, "Help"},
                 {Cmd_Edit_Input, "Edit current input file"},
                 {0, ""},
                 {Cmd_Quit, "Quit of program"}};
    kit::register_toolbar(std::move(t));
}

// Serves both the Help command and push button 9. Without a suite folder there is no place to look
// for the page, and the call returns without a message.
void open_help() {
    if (trim(Shell.suite_folder).empty())
        return;
    // One page name for the command and the button: the launcher's, in lower case.
    w::WHelpFile(kit::tool_help_page(std::string(trim(Shell.suite_folder)), Shell.separator,
                                     Shell.tag == "WIND", "quevalt"));
}

void open_input_file() {
    // The dialog works on a copy, so a cancelled choice leaves Shell.open_name, the code and the
    // folder untouched. Cmd_Open relies on this: it clears the code first and takes a code still
    // blank afterwards as a cancel.
    std::string name = Shell.open_name;
    w::WSelectFile("Quevalt Input File|*.lkf|", w::LoadDialog, name, "Quevalt GU-Interface");
    if (w::WInfoDialog(w::ExitButtonCommon) != 1)
        return;
    Shell.open_name = name;
    // The folder has to be entered before the job is loaded, because Load_Quevalt_Input reads the
    // bare {code}.lkf from the working folder.
    kit::enter_folder_of(name);
    Split_Quevalt_Name(name, false, Shell.code_path, Shell.code);
}

void save_as() {
    std::string name = Shell.save_name;
    w::WSelectFile("Quevalt Input File|*.lkf|", w::SaveDialog, name, "Quevalt GU-Interface");
    if (w::WInfoDialog(w::ExitButtonCommon) == 1) {
        Shell.save_name = name;
        kit::enter_folder_of(name);
        // Write_Quevalt_LKF builds the file name from Shell.code, so this split is what sends the
        // save to the new name. After a cancel the old code still stands and its own file is
        // written.
        Split_Quevalt_Name(name, false, Shell.code_path, Shell.code);
    }
    // Cancelled or not, the code's file is written.
    Write_Quevalt_LKF();
}

void select_working_directory() {
    // After a cancel the field and Shell.work_dir are both blank while the process stays in its
    // present folder. Check_Quevalt_Grids changes folder only for a field that is not blank, so a
    // blank one means the current folder.
    Shell.work_dir.clear();
    std::string folder;
    w::WSelectDir(0, folder, "Select Working Directory");
    if (w::WInfoDialog(w::ExitButtonCommon) == 1 && !folder.empty())
        w::IOsDirChange(folder);
    else
        folder.clear();
    Shell.work_dir = folder;
    w::WDialogSelect(Form_Dialog);
    w::WDialogPutString(F_Work_Dir, folder);
}

} // namespace

// For run.1/lno.a.lkf the first point gives the code path run.1/lno and the code lno, the last
// point run.1/lno.a and lno.a. A name without an extension is kept whole.
void Split_Quevalt_Name(const std::string &name, bool at_first_dot, std::string &code_path,
                        std::string &code) {
    const std::string n(trim(name));
    // The points of the folders (run.1/, ../) are no extension's.
    const auto dot =
        at_first_dot ? lkrn_runtime::extension_point(n) : lkrn_runtime::last_extension_point(n);
    code_path = dot == std::string::npos ? n : n.substr(0, dot);
    // A slash is accepted beside the platform's own separator, so that on Windows a name typed
    // with either kind still loses its folders.
    const auto sep = code_path.find_last_of(std::string(1, Shell.separator) + "/");
    code = std::string(trim(sep == std::string::npos ? code_path : code_path.substr(sep + 1)));
}

// Leaves the code and its path blank when there is no argument or the argument has no extension;
// Load_Quevalt_Input then returns quietly and the form opens without a job. The separator is set
// here already because Split_Quevalt_Name needs it.
void Read_Quevalt_Command_Line() {
    Shell.code_path.clear();
    Shell.code.clear();
    Shell.separator = w::IOsPathSeparator();
    if (w::IOsArgNum() < 1)
        return;
    std::string arg;
    w::IOsArgument(1, arg);
    arg = std::string(trim(arg));
    if (lkrn_runtime::extension_point(arg) == std::string::npos)
        return;
    // A job named with its folder is read, saved and run in that folder, as the file dialogs
    // make a chosen file's folder the working one: {code}.lkf is then the file named.
    arg = kit::enter_folder_named(arg);
    Split_Quevalt_Name(arg, true, Shell.code_path, Shell.code);
}

// Needs Shell.tag and Shell.suite_folder, which choose the folder of tks.set, so it runs after
// both are set. A settings file that is missing or cannot be opened leaves Shell.vesta blank, and
// Run-VESTA then does nothing.
void Read_Quevalt_Settings() {
    Shell.vesta.clear();
    const std::string s(1, Shell.separator);
    if (Shell.tag == "WIND")
        Shell.settings_path = trim(Shell.suite_folder).empty()
                                  ? std::string("tks.set")
                                  : std::string(trim(Shell.suite_folder)) + s + "tks.set";
    else
        Shell.settings_path = lkrn_runtime::settings_folder().value_or("") + "tks.set";
    if (!lkrn_runtime::file_exists(Shell.settings_path))
        return;
    const int unit = lkrn_runtime::free_unit(10, 99);
    if (lkrn_runtime::open_unit(unit, Shell.settings_path,
                                {lkrn_runtime::Status::Old, lkrn_runtime::Action::Read}) != 0)
        return;
    std::string line;
    while (lkrn_runtime::read_record(unit, line) == 0) {
        // A file with Windows line ends would otherwise leave a carriage return at the end of the
        // program's path.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        line = std::string(lkrn_text::trim_left(line));
        if (line.empty() || line[0] == '!' || !line.starts_with("VESTA"))
            continue;
        // The line "VESTA = /opt/vesta/VESTA" gives /opt/vesta/VESTA. The first line that starts
        // with VESTA, in capitals, decides; later ones are not read.
        const auto eq = line.find('=');
        Shell.vesta = std::string(trim(eq == std::string::npos ? line : line.substr(eq + 1)));
        break;
    }
    lkrn_runtime::close_unit(unit);
}

// The dialogs, the menu and the tool bar are registered first because the window refers to them by
// number. The suite folder is filled in here too, so the settings can be read only after this
// call.
void Open_Quevalt_Window() {
    Register_Quevalt_Dialogs();
    register_menus();
    kit::Form_Window window;
    window.x = window.y = 15;
    window.menu = Main_Menu;
    window.title = "Quevalt GU-Interface";
    window.toolbar = Main_Toolbar;
    window.status_parts = {6000, 3000, 1000};
    window.dialog = Form_Dialog;
    // The starting choices matter because radio_group leaves the buttons alone while a record's
    // map or output kind is 0. They stand for map kind 3 and output kind 1.
    kit::open_form_window(window, [] {
        w::WDialogPutRadioButton(F_Map_None);
        w::WDialogPutRadioButton(F_Out_None);
    });
    Shell.suite_folder = lkrn_runtime::suite_folder().value_or("");
}

// A file name that is not blank wins over the one made from the code and extension: with the code
// lno, "bvs" alone opens lno.bvs, while "tpcr" with a restraints file named opens that file. Names
// without a folder are looked up in the working folder.
void View_Quevalt_File(const std::string &extension, const std::string &file) {
    std::string name = std::string(trim(Shell.code)) + "." + std::string(trim(extension));
    if (!trim(file).empty())
        name = std::string(trim(file));
    if (!exists(name)) {
        lkrn_gui_messages::Info_Message("The file " + name + " does not exist!");
        return;
    }
    kit::view_text_file(name, "Quevalt Text Editor");
}

bool Run_Quevalt(const std::string &program) {
    const std::string code(trim(trim(Shell.code).empty() ? Shell.code_path : Shell.code));
    w::WCursorShape(w::CurWait);
    w::WindowOutStatusBar(1, "QueVALT Program is running...");
    // The notice is modeless, so this function goes on to start the program while it is shown. Its
    // field 1001 is the notice's own label, not the label of the same number in dialog 101.
    w::WDialogLoad(Run_Notice_Dialog);
    w::WDialogColour(1001, 255, 15790320);
    w::WDialogShow(-1, -1, 0, w::Modeless);
    const std::string name(trim(program));
    std::vector<std::string> reasons;
    const kit::Kit_Answer a = kit::run_keeping_reasons({name, code}, reasons);
    // The notice goes and the form is selected again before any outcome is reported, so that later
    // field calls reach dialog 101 even when the run failed.
    w::WDialogUnload(Run_Notice_Dialog);
    w::WDialogSelect(Form_Dialog);
    w::WCursorShape(w::CurArrow);
    w::WindowOutStatusBar(1, "");
    // A run that did not end well leaves the listing of an earlier run, if any: that is not
    // shown as its result.
    if (a.abandoned)
        return false;
    return lkrn_gui_messages::Run_Ended_Well(a, name, "QueVALT stopped on the job " + code + ":",
                                             reasons);
}

void Open_Quevalt_Vesta() {
    const std::string file = std::string(trim(Shell.code)) + "_str.vesta";
    if (!exists(file)) {
        w::WMessageBox(w::OKOnly, w::InformationIcon, 1, "The file: " + file + " does not exist!",
                       "Info_Message");
        return;
    }
    // The program is one argument: quotes only group its words on Windows.
    std::string program(trim(Shell.vesta));
    // A path given in quotes because of its blanks, such as "C:\VESTA 3\VESTA.exe", would
    // otherwise be looked for with the quotes as part of its name.
    std::erase(program, '"');
    const std::vector<std::string> args{program, file};
    // Not waited for: the start is the only failure there is to tell.
    if (w::IOsCommandArgs(args, false) < 0)
        lkrn_gui_messages::Error_Message("The program " + program +
                                         " could not be started: the structure is in the file " +
                                         file);
}

bool Quevalt_Command(int command) {
    switch (command) {
    case Cmd_Run:
        // This must come first: it copies the form into Quevalt_Data, which Quevalt_Job_Unchanged
        // compares and Write_Quevalt_LKF writes, and it sets the flag tested next.
        Check_Quevalt_Grids();
        // After a failed check the form keeps the user's edits.
        if (Shell.check_flag != 0)
            return true;
        // The file as the user wrote it runs, keywords the form does not show included.
        if (!Quevalt_Job_Unchanged())
            Write_Quevalt_LKF();
        // Only a run that ended well shows its listing and reads the input again; the reload also
        // renews the lines that the next Run compares with. After a failed run the form stays as
        // it is.
        if (Run_Quevalt("quevalt")) {
            View_Quevalt_File("bvs");
            Load_Quevalt_Input();
        }
        return true;
    case Cmd_Help:
        open_help();
        return true;
    case Cmd_Quit:
    case Cmd_Exit:
        return false;
    case Cmd_New:
        Reset_Quevalt_Data();
        Fill_Quevalt_Dialog();
        return true;
    case Cmd_Open: {
        // A cancelled or failed Open leaves the loaded form, its names and the folder as they
        // were: Save and Run go on with the last good file.
        const Quevalt_Input data = Quevalt_Data;
        const Quevalt_Structure read = Quevalt_Read;
        // This copy also holds file_code and file_lines, so after a failed Open the earlier job
        // can still be recognised as unchanged.
        const Quevalt_Shell shell = Shell;
        std::string folder;
        w::IOsDirName(folder);
        // Blanks the code, which is how a cancelled dialog is told from a chosen file below. The
        // fields on screen are not touched: only a successful load refills them, so the way back
        // needs no redraw.
        Reset_Quevalt_Data();
        open_input_file();
        if (!trim(Shell.code).empty() && Load_Quevalt_Input())
            return true;
        // The name chosen last outlives the restored shell, so the next Open dialog starts from it
        // even if that file could not be read.
        const std::string chosen = Shell.open_name;
        Quevalt_Data = data;
        Quevalt_Read = read;
        Shell = shell;
        Shell.open_name = chosen;
        w::IOsDirChange(folder);
        return true;
    }
    case Cmd_Bvs_Files:
    case Cmd_View_Results:
        View_Quevalt_File("bvs");
        return true;
    case Cmd_Save:
        Check_Quevalt_Grids();
        if (Shell.check_flag == 0)
            Write_Quevalt_LKF();
        return true;
    case Cmd_Save_As:
        Check_Quevalt_Grids();
        if (Shell.check_flag == 0)
            save_as();
        return true;
    case Cmd_Restraints_File:
        View_Quevalt_File("tpcr", Quevalt_Data.restraints_file);
        return true;
    case Cmd_Import_Cif:
        Reset_Quevalt_Data();
        Import_CIF_To_LKF();
        if (!trim(Shell.code).empty())
            Load_Quevalt_Input();
        return true;
    case Cmd_Summary_File:
        View_Quevalt_File("bvs", std::string(trim(Shell.code)) + "_sum.bvs");
        return true;
    case Cmd_Run_Vesta:
        if (!trim(Shell.vesta).empty())
            Open_Quevalt_Vesta();
        return true;
    case Cmd_Edit_Input:
        // Shows the file on disk; edits that are still only in the form are not in it.
        View_Quevalt_File("lkf");
        return true;
    default:
        // Unknown numbers keep the program running, since false is the answer that ends it.
        return true;
    }
}

void Quevalt_Push_Button(int field) {
    if (field == 9)
        open_help();
    else
        select_working_directory();
}

// The order matters: the command line may change the folder and name the job, the window supplies
// the suite folder, the settings need that folder and the tag, and the load fills a dialog that
// must already be open.
int gquevalt_main() {
    Read_Quevalt_Command_Line();
    Open_Quevalt_Window();
    Shell.tag = w::IOsOpSystem() == w::OsWindows ? "WIND"
                : w::IOsOpSystem() == w::OsLinux ? "LINU"
                                                 : "MACO";
    Shell.separator = w::IOsPathSeparator();
    Read_Quevalt_Settings();
    Load_Quevalt_Input();
    return kit::run_form_window(
        kit::form_dispatch({Quevalt_Command, Quevalt_Push_Button,
                            [](const w::Win_Message &m) { Quevalt_Field_Changed(m.value1); }}));
}

} // namespace lkrn_gquevalt
