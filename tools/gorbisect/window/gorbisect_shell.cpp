// gorbisect's start-up, main window, commands, runs of orbisect and its result files.

#include "gui-kit/dialog_resources.h"
#include "gui-kit/form_shell.h"
#include "gui-kit/kit_seam.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/environment.h"
#include "library/runtime/file_names.h"
#include "library/runtime/fixed_text.h"
#include "tools/gorbisect/pir_block.h"
#include "tools/gorbisect/smb_file.h"
#include "tools/gorbisect/window/gorbisect.h"

namespace lkrn_gorbisect {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
using lkrn_text::trim;

namespace {

constexpr std::string_view Window_Title = "Orbisect Gui Interface";
constexpr std::string_view Smb_Filter = "Orbisect Input File|*.smb|";

void show(const Smb_Messages &m) {
    for (const std::string &e : m.errors)
        lkrn_gui_messages::Error_Message(e);
    for (const std::string &i : m.infos)
        lkrn_gui_messages::Info_Message(i);
}

// View results and Edit input have a tool bar button but no menu entry. Entries with number 0
// match no case in Irreps_Command, whose default keeps the program running.
void register_menus() {
    kit::Menu_Resource m;
    m.number = Main_Menu;
    using kit::menu_item, kit::menu_popup;
    m.items = {
        menu_popup("File", {menu_item(Cmd_New, "New", "New Data"),
                            menu_item(Cmd_Open, "Open...", "Open file"), menu_item(0, ""),
                            menu_item(Cmd_Save, "Save", "Save data"),
                            menu_item(Cmd_Save_As, "Save as ...", "Save data as..."),
                            menu_item(0, ""), menu_item(Cmd_Exit, "Exit", "Exit of the  program")}),
        menu_item(Cmd_Run, "Run", "Run Calculations"),
        menu_popup("Results", {menu_item(Cmd_Obr_Files, "OBR Files", "View a OBR extension files"),
                               menu_item(Cmd_Kq_Files, "KQ Files", "View a KQ extenxion files")}),
        menu_item(Cmd_Help, "Help", "Help"), menu_item(Cmd_Quit, "Exit", "Quit of the Program")};
    kit::register_menu(std::move(m));
    kit::Toolbar_Resource t;
    t.number = Main_Toolbar;
    t.pictures = "gorbisect";
    t.button_width = 16;
    t.buttons = {{Cmd_New, "New Data"},
                 {Cmd_Open, "Open File"},
                 {Cmd_Save, "Save data on File"},
                 {Cmd_Save_As, "Save Data File as..."},
                 {0, ""},
                 {Cmd_Run, "Run Orbisect program"},
                 {Cmd_View_Results, "View results of Orbisect calculations"},
                 {0, ""},
                 {Cmd_Help, "Help"},
                 {Cmd_Edit_Input, "Edit current input file"},
                 {0, ""},
                 {Cmd_Quit, "Quit of program"}};
    kit::register_toolbar(std::move(t));
}

// Help needs the suite folder, which Open_Irreps_Window stores as its last step; while that is
// empty the command does nothing and shows no message.
void open_help() {
    const std::string root(trim(Smb_Data.suite_folder));
    if (root.empty())
        return;
    const std::string page =
        kit::tool_help_page(root, Smb_Data.separator, Smb_Data.os_tag == "WIND", "orbisect");
    w::WHelpFile(page.substr(0, 150));
}

// A cancel leaves file_name and code alone. Cmd_Open empties file_name beforehand, so an empty
// name afterwards means that nothing was chosen.
void select_smb_file() {
    std::string name;
    w::WSelectFile(Smb_Filter, w::LoadDialog, name, Window_Title);
    if (w::WInfoDialog(w::ExitButtonCommon) != 1)
        return;
    kit::enter_folder_of(name);
    Split_Smb_Name(name, false, Smb_Data.file_name, Smb_Data.code);
}

void select_working_dir() {
    std::string folder = Smb_Data.working_dir;
    w::WSelectDir(0, folder, "Select Working Directory");
    if (w::WInfoDialog(w::ExitButtonCommon) == 1 && !folder.empty()) {
        w::IOsDirChange(folder);
        Smb_Data.working_dir = folder;
    }
    // Runs after a cancel too, and the field then gets back the directory the record holds. The
    // form is selected first because WDialogPutString names a field but no dialog.
    w::WDialogSelect(Form_Dialog);
    w::WDialogPutString(F_Work_Dir, Smb_Data.working_dir);
}

// Check_Smb_Fields must have run first: it fills the record from the form, and this routine
// replaces only the names before it saves.
void save_smb_file_as() {
    std::string name;
    w::WSelectFile(Smb_Filter, w::SaveDialog, name, Window_Title);
    if (w::WInfoDialog(w::ExitButtonCommon) != 1)
        return;
    kit::enter_folder_of(name);
    std::string code;
    Split_Smb_Name(name, false, Smb_Data.file_name, code);
    // The code is the whole path without extension; field 1002 is left as it was.
    Smb_Data.code = Smb_Data.file_name;
    Save_Smb_File();
}

} // namespace

// With at_first_dot, run.1/job.a.smb gives file_name run.1/job and code job; without it they are
// run.1/job.a and job.a. A name without an extension is kept whole. The name is copied before the
// outputs are set, so it may be the same string as one of them.
void Split_Smb_Name(const std::string &name, bool at_first_dot, std::string &file_name,
                    std::string &code) {
    const std::string n(trim(name));
    // The points of the folders (run.1/, ../) are no extension's.
    const auto dot =
        at_first_dot ? lkrn_runtime::extension_point(n) : lkrn_runtime::last_extension_point(n);
    file_name = dot == std::string::npos ? n : n.substr(0, dot);
    // The slash is accepted beside the system's own separator, so a path written with either one
    // is split. gorbisect_main sets Smb_Data.separator before the first call.
    const auto sep = file_name.find_last_of(std::string(1, Smb_Data.separator) + "/");
    code = sep == std::string::npos ? file_name : file_name.substr(sep + 1);
}

// Leaves file_name empty when there is no argument or it has no extension; the later Open_Smb_File
// then reads nothing and says nothing, and the window starts with a blank job.
void Read_Smb_Argument() {
    Smb_Data.file_name.clear();
    if (w::IOsArgNum() < 1)
        return;
    std::string arg;
    w::IOsArgument(1, arg);
    arg = std::string(trim(arg)).substr(0, 250);
    if (lkrn_runtime::extension_point(arg) == std::string::npos)
        return;
    // A job named with its folder is read, saved and run in that folder, as the file dialogs
    // make a chosen file's folder the working one: Save writes {code}.smb, the file named, and
    // not a file of that name where the program started.
    arg = kit::enter_folder_named(arg);
    Split_Smb_Name(arg, true, Smb_Data.file_name, Smb_Data.code);
}

void Open_Irreps_Window() {
    Register_Smb_Dialog();
    register_menus();
    kit::Form_Window window;
    window.x = window.y = 15;
    window.menu = Main_Menu;
    window.title = Window_Title;
    window.toolbar = Main_Toolbar;
    window.status_parts = {6000, 3000, 1000};
    window.dialog = Form_Dialog;
    kit::open_form_window(window, [] {
        // A fresh record has polar 0 while the form starts on Polar Vector. The button decides:
        // Check_Smb_Fields sets polar from it before a run or a save.
        w::WDialogPutRadioButton(F_Polar);
        // A new calculation needs the k-vector's row: its grid holds no row until a cell is
        // put.
        for (int i = 0; i < 3; ++i)
            w::WGridPutCellReal(F_Kvec_Grid, i + 1, 1, Smb_Data.kvec[static_cast<std::size_t>(i)],
                                "(f9.5)");
        w::WGridRows(F_Atoms_Grid, 3);
        w::WDialogFieldState(F_Atoms_Grid, w::Disabled);
    });
    Smb_Data.suite_folder = lkrn_runtime::suite_folder().value_or("").substr(0, 150);
}

// The form is refilled only after a good read, so a failed one leaves the fields as they were. A
// good read can have messages too, such as the one about atoms past the tenth.
bool Open_Smb_File() {
    Smb_Messages m;
    const bool read = lkrn_gorbisect::Open_Smb_File(Smb_Data, m);
    show(m);
    if (read)
        Put_Smb_Data();
    return read;
}

// Writes what the record holds and does not look at the form, so the commands call
// Check_Smb_Fields first. Write_PIR_Irreps supplies the block of representations.
void Save_Smb_File() {
    Smb_Messages m;
    lkrn_gorbisect::Save_Smb_File(Smb_Data, Write_PIR_Irreps, m);
    show(m);
}

bool Run_Orbisect(const std::string &program) {
    // The code whole, as the job was saved: a cut one runs another file.
    const std::string arg(trim(trim(Smb_Data.code).empty() ? Smb_Data.file_name : Smb_Data.code));
    w::WCursorShape(w::CurWait);
    std::vector<std::string> reasons;
    const kit::Kit_Answer a = kit::run_keeping_reasons({program, arg}, reasons);
    w::WCursorShape(w::CurArrow);
    // A run that did not end well leaves the listing of an earlier run, if any: that is not
    // shown as its result.
    if (a.abandoned)
        return false;
    return lkrn_gui_messages::Run_Ended_Well(a, program, "Orbisect stopped on the job " + arg + ":",
                                             reasons);
}

// The name has a folder only when the code has one: job and obr give job.obr in the current
// directory, while after Save as the code can be a whole path.
void View_Result_File(const std::string &extension) {
    const std::string name = std::string(trim(Smb_Data.code)) + "." + extension;
    kit::view_text_file(name, "Orbisect Text Editor", kit::View_Ends::Any_Close);
}

bool Irreps_Command(int command) {
    switch (command) {
    case Cmd_Run:
        Check_Smb_Fields();
        if (Smb_Data.status == -1)
            return true;
        Save_Smb_File();
        if (Run_Orbisect("orbisect"))
            View_Result_File("obr");
        return true;
    case Cmd_Help:
        open_help();
        return true;
    case Cmd_Quit:
    case Cmd_Exit:
        return false;
    case Cmd_New:
        New_Smb_Data();
        Put_Smb_Data();
        return true;
    case Cmd_Open: {
        // A cancelled Open, or a file that is no job, leaves the job loaded, its names and the
        // folder as they were.
        const auto before = Smb_Data;
        // The folder is noted before the dialog because select_smb_file changes into the chosen
        // file's folder, and putting the record back would not bring the process back.
        std::string folder;
        w::IOsDirName(folder);
        New_Smb_Data();
        Smb_Data.file_name.clear();
        select_smb_file();
        // The name is tested first, so a cancel never reaches the read. The form has not been
        // refilled at this point and still shows the earlier job, so restoring the record and the
        // folder is enough.
        if (trim(Smb_Data.file_name).empty() || !Open_Smb_File()) {
            Smb_Data = before;
            w::IOsDirChange(folder);
        }
        return true;
    }
    case Cmd_Obr_Files:
    case Cmd_View_Results:
        View_Result_File("obr");
        return true;
    case Cmd_Kq_Files:
        View_Result_File("kq");
        return true;
    case Cmd_Edit_Input:
        View_Result_File("smb");
        return true;
    case Cmd_Save:
        Check_Smb_Fields();
        if (Smb_Data.status == 0)
            Save_Smb_File();
        return true;
    case Cmd_Save_As:
        Check_Smb_Fields();
        if (Smb_Data.status == 0)
            save_smb_file_as();
        return true;
    default:
        return true;
    }
}

// Browse... is the one push button Register_Smb_Dialog adds, so every number but 9 is taken for
// it.
void Irreps_Push_Button(int field) {
    if (field == 9)
        open_help();
    else
        select_working_dir();
}

// The order matters: the separator is needed to split the argument, and the window must be open
// before Open_Smb_File, which puts the job it reads into the form's fields.
int gorbisect_main() {
    Smb_Data.os_tag = w::IOsOpSystem() == w::OsWindows ? "WIND"
                      : w::IOsOpSystem() == w::OsLinux ? "LINU"
                                                       : "MACO";
    Smb_Data.separator = w::IOsPathSeparator();
    Read_Smb_Argument();
    Open_Irreps_Window();
    Open_Smb_File();
    return kit::run_form_window(
        kit::form_dispatch({Irreps_Command, Irreps_Push_Button,
                            [](const w::Win_Message &m) { Atom_Count_Changed(m.value1); }}));
}

} // namespace lkrn_gorbisect
