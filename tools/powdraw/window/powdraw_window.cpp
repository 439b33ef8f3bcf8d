/*
 * Runs the main window of the powder pattern calculator: it registers the dialog, menu and
 * toolbar, opens the form and answers its messages. Powdraw_Handle receives each message and
 * passes menu choices to run_command, which moves data between the form and the shared State
 * through the field routines and starts reading, saving or calculating. State.state carries the
 * outcome of a command: 0 to go on, -1 to leave the program, another value for a command that
 * failed. The handler sets it back to 0 after each command that does not end the program.
 */
#include "tools/powdraw/window/powdraw_window.h"

#include <array>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/form_shell.h"
#include "gui-kit/message_windows/message_windows.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "tools/powdraw/powdraw.h"

namespace lkrn_powdraw_window {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;
using lkrn_gui_kit::Field_Kind;
using lkrn_powdraw::State;

namespace {

// The same five items that enable_input turns on again; a command added to one list belongs in the
// other.
constexpr std::array<int, 5> closed_items{Cmd_Close, Cmd_Save, Cmd_Save_As, Cmd_Print,
                                          Cmd_Calculate};
// The size is written out: a count larger than the list would fill the rest with 0, the number the
// labels carry, and a smaller one does not compile.
constexpr std::array<int, 21> input_fields{
    F_Title, F_Spgr,   F_Cell,     F_Supercell, F_Distortion, F_Supercell_Grid, F_Natoms,
    F_Atoms, F_Lambda, F_Xrays,    F_Neutrons,  F_UVWX,       F_Range,          F_Bkg,
    F_Ls,    F_Gs,     F_Work_Dir, F_Browse,    F_Output,     F_Save_Atoms,     F_Save_Reflections};

// Has to run before the form window is opened, since that window names its menu, toolbar and
// dialog by the numbers registered here.
void register_resources() {
    kit::Dialog_Resource d;
    d.number = Dialog_Main;
    d.caption = "Powder Pattern Calculator";
    // Labels share the number 0 because no code addresses them; a field that is read, filled or
    // switched needs its own number.
    d.fields = {
        {0, Field_Kind::Label, "Title"},
        {F_Title, Field_Kind::String, ""},
        {0, Field_Kind::Label, "Space Group:"},
        {F_Spgr, Field_Kind::String, ""},
        {0, Field_Kind::Label, "Crystallographic parameters"},
        {F_Cell, Field_Kind::Grid, ""},
        {F_Xrays, Field_Kind::Radio, "X-Rays"},
        {F_Neutrons, Field_Kind::Radio, "Neutrons"},
        {0, Field_Kind::Label, "Wavelength:"},
        {F_Lambda, Field_Kind::Real, ""},
        {0, Field_Kind::Label, "FWHM:"},
        {F_UVWX, Field_Kind::Grid, ""},
        {0, Field_Kind::Label, "Range:"},
        {F_Range, Field_Kind::Grid, ""},
        {0, Field_Kind::Label, "Background level:"},
        {F_Bkg, Field_Kind::Real, ""},
        {0, Field_Kind::Label, "Lorentzian:"},
        {F_Ls, Field_Kind::Real, ""},
        {0, Field_Kind::Label, "Gaussian:"},
        {F_Gs, Field_Kind::Real, ""},
        {F_Supercell, Field_Kind::Check_Box, "Activate SuperCell calculations"},
        {0, Field_Kind::Label, "Random distortion:"},
        {F_Distortion, Field_Kind::Real, ""},
        {0, Field_Kind::Label, "SuperCell:"},
        {F_Supercell_Grid, Field_Kind::Grid, ""},
        {0, Field_Kind::Label, "Number of Atoms:"},
        {F_Natoms, Field_Kind::Spin, ""},
        {0, Field_Kind::Label, "Atoms Information"},
        {F_Atoms, Field_Kind::Grid, ""},
        {0, Field_Kind::Label, "Work Directory:"},
        {F_Work_Dir, Field_Kind::String, ""},
        {F_Browse, Field_Kind::Push_Button, "Browse..."},
        {0, Field_Kind::Label, "Output Data File:"},
        {F_Output, Field_Kind::String, ""},
        {F_Save_Atoms, Field_Kind::Check_Box, "Save a list for all Atoms generated"},
        {F_Save_Reflections, Field_Kind::Check_Box, "Save a list of Reflections generated"}};
    // Column order is a contract with Check_Powder_Fields and Put_Powder_Fields, which use columns
    // 1 to 3 for the edges and 4 to 6 for the angles. A new column in between would shift what
    // they read.
    kit::Grid_Resource cell{F_Cell, 1, {}, 0, {}};
    for (const char *h : {"a", "b", "c", "Alpha", "Beta", "Gamma"})
        cell.columns.push_back({Field_Kind::Real, 9, h, "(f9.4)"});
    kit::Grid_Resource uvwx{F_UVWX, 1, {}, 0, {}};
    for (const char *h : {"U", "V", "W", "X"})
        uvwx.columns.push_back({Field_Kind::Real, 9, h, "(f9.5)"});
    // The step stands between the two limits, and the field routines read and fill the columns in
    // this order.
    kit::Grid_Resource range{F_Range, 1, {}, 0, {}};
    for (const char *h : {"T_min", "Step", "T_max"})
        range.columns.push_back({Field_Kind::Real, 9, h, "(f9.3)"});
    kit::Grid_Resource sc{F_Supercell_Grid, 1, {}, 0, {}};
    for (const char *h : {"N1", "N2", "N3"})
        sc.columns.push_back({Field_Kind::Spin, 5, h, ""});
    // Label and chemical symbol are columns 1 and 2, the coordinates 3 to 5, Biso 6 and Occ 7. The
    // loops over seven columns in atoms_rows and Put_Powder_Fields rely on this count.
    kit::Grid_Resource atoms{
        F_Atoms,
        9,
        {{Field_Kind::String, 8, "Label", ""}, {Field_Kind::String, 4, "Chem", ""}},
        0,
        {}};
    for (const char *h : {"x/a", "y/b", "z/c", "Biso", "Occ"})
        atoms.columns.push_back({Field_Kind::Real, 9, h, "(f9.4)"});
    d.companion.grids = {cell, uvwx, range, sc, atoms};
    d.companion.ranges = {{F_Natoms, 0, 1000}};
    d.companion.rows = {{{F_Xrays, F_Neutrons}}, {{F_Work_Dir, F_Browse}}};
    kit::register_dialog(d);

    kit::Menu_Resource menu;
    menu.number = Menu_Main;
    using kit::menu_item, kit::menu_popup;
    menu.items = {
        menu_popup(
            "File",
            {menu_item(Cmd_New, "New", "New File"), menu_item(Cmd_Template, "Template", "Template"),
             menu_item(Cmd_Open, "Open", "Open File"), menu_item(Cmd_Close, "Close", "Close File"),
             menu_item(Cmd_Save, "Save", "Save file"),
             menu_item(Cmd_Save_As, "Save as ...", "Save as ..."),
             menu_item(Cmd_Print, "Print", "Print file"), menu_item(Cmd_Exit, "Exit", "Exit")},
            "File"),
        menu_popup("Calculation",
                   {menu_item(Cmd_Calculate, "Pattern Calculation", "Pattern calculation"),
                    menu_item(Cmd_View, "View Results", "View Results")},
                   "Pattern calculation"),
        menu_popup(
            "Help",
            {menu_item(Cmd_Manual, "Manual", "Manual"), menu_item(Cmd_About, "About", "About...")},
            "Help")};
    kit::register_menu(menu);

    // No bitmap strip: the kit draws plain buttons and the tips name them.
    kit::Toolbar_Resource bar;
    bar.number = Toolbar_Main;
    bar.pictures = "powdraw";
    bar.button_width = 24;
    bar.buttons = {{Cmd_New, "New File"},
                   {Cmd_Open, "Open file"},
                   {Cmd_Close, "Close file"},
                   {Cmd_Save, "Save file"},
                   {Cmd_Print, "Print file"},
                   {0, ""},
                   {Cmd_Calculate, "Pattern calculation"},
                   {0, ""},
                   {Cmd_Manual, "Help"},
                   {0, ""},
                   {Cmd_Exit, "Exit of the program"}};
    kit::register_toolbar(std::move(bar));
}

// Undoes enable_input. New, Template, Open and Exit are left alone, so a job can still be started
// from the closed form.
void close_state() {
    for (int item : closed_items)
        w::WMenuSetState(item, w::ItemEnabled, 0);
    for (int f : input_fields)
        w::WDialogFieldState(f, w::Disabled);
}

// Called after a calculation that ended with state 0; the pattern file is looked for first, so
// that the plotter is not started on a missing name.
void start_plotter() {
    const std::string name = State.output_file;
    if (!lkrn_runtime::file_exists(name)) {
        lkrn_gui_messages::Error_Message("Sorry, the file " + name + " was not found");
        return;
    }
    const std::array<std::string, 2> args{"curvista-2006", name};
    // Not waited for, so the only failure told is the start's: the plotter not found on the
    // PATH (or not executable). The pattern is written all the same.
    if (w::IOsCommandArgs(args, false) < 0)
        lkrn_gui_messages::Error_Message("The plotter " + args[0] +
                                         " could not be started (is it on the PATH?): the "
                                         "pattern is in the file " +
                                         name);
}

// The name has no folder, so the listing is looked for in the current one.
void view_results() {
    const std::string name = State.code + ".powder";
    if (!lkrn_runtime::file_exists(name)) {
        lkrn_gui_messages::Info_Message("The file " + name + " does not exist!");
        return;
    }
    // The main window's commands are lost while the listing is shown.
    kit::view_text_file(name, "Powdraw Text Editor");
}

void open_file() {
    // A cancel or a file that cannot be read leaves the names, the form and the folder as
    // they were, so that the next Calculate still works on the last good file.
    const lkrn_powdraw::Powdraw_State before = State;
    // Kept because the file dialog changes the current folder; a failed read goes back to this
    // one.
    std::string folder;
    w::IOsDirName(folder);
    State.input_file.clear();
    std::string name = folder + State.separator + "*.lkf";
    // The dialog makes the chosen file's folder current: the file is then read by its name.
    w::WSelectFile("Powder Pattern Calculation File|*.lkf;*.cif|", w::LoadDialog | w::DirChange,
                   name, "Powder Pattern Calculation");
    if (w::WInfoDialog(w::ExitButtonCommon) != 1) {
        State = before;
        return;
    }
    // The file gives the whole job: nothing of the one before stays (its supercell, its
    // atoms, its saving choices).
    {
        // The separator is found once, when the window opens, and a fresh state does not have it,
        // so it is carried over before the old State is replaced.
        lkrn_powdraw::Powdraw_State fresh;
        fresh.separator = State.separator;
        lkrn_powdraw::Set_Powder_Defaults(fresh);
        State = fresh;
    }
    // With "/" as separator, "/data/run/sample.lkf" leaves "sample.lkf"; a name without a
    // separator is kept whole.
    const auto p = name.rfind(State.separator);
    State.input_file = p == std::string::npos ? name : name.substr(p + 1);
    State.code = lkrn_powdraw::code_of(State.input_file);
    // The pattern of the new file is named after it (or by its POWfile line), not after
    // the file read before.
    State.output_file.clear();
    // The reader takes no argument, so the file name and the code have to be in State before this
    // call.
    lkrn_powdraw::Read_Powder_LKF();
    if (State.state != 0) {
        // Putting the old State back would also overwrite the outcome of the read, so that is
        // saved first and set again for the caller.
        const int state = State.state;
        State = before;
        State.state = state;
        w::IOsDirChange(folder);
        return;
    }
    Put_Powder_Fields();
}

// The open file, as saved, on the printer the print dialog chooses (or a PDF file).
void print_file() {
    // Tested for blank below, as a blank code would otherwise lead to a file called just ".lkf".
    const std::string code(lkrn_text::trim(State.code));
    const std::string file = code + ".lkf";
    if (code.empty() || !lkrn_runtime::file_exists(file)) {
        lkrn_gui_messages::Info_Message("There is no saved file to print: save it first");
        return;
    }
    // Leaving the print dialog without confirming also makes the call fail, so the message is
    // shown only when the exit button was the confirming one.
    if (!w::IGrHardCopyTextFile(file) && w::WInfoDialog(w::ExitButtonCommon) == 1)
        lkrn_gui_messages::Error_Message("The file " + file + " could not be printed");
}

void run_command(int command) {
    switch (command) {
    case Cmd_New:
        New_Powder_Input();
        break;
    case Cmd_Template:
        Write_Template_LKF();
        lkrn_powdraw::Read_Powder_LKF();
        Put_Powder_Fields();
        break;
    case Cmd_Open:
        open_file();
        break;
    // The order matters: the fields are read and saved before New_Powder_Input clears them, and
    // close_state comes last because New_Powder_Input enables the form. Fields that cannot be read
    // leave the form open as it is.
    case Cmd_Close:
        Check_Powder_Fields();
        if (State.state == 0) {
            Write_Powder_LKF();
            New_Powder_Input();
            close_state();
        }
        break;
    // With a code set, the file is written under that name without asking; a blank code brings up
    // the save dialog.
    case Cmd_Save:
        Check_Powder_Fields();
        if (State.state == 0)
            Write_Powder_LKF();
        break;
    case Cmd_Save_As:
        Check_Powder_Fields();
        if (State.state == 0) {
            // Write_Powder_LKF asks for a name only when the code is blank, so clearing it is what
            // brings up the dialog.
            State.code.clear();
            Write_Powder_LKF();
        }
        break;
    case Cmd_Exit:
        // Makes Powdraw_Handle return false.
        State.state = -1;
        break;
    // State.state is tested twice, first for the fields and then for the calculation, so a failure
    // in either keeps the plotter from starting.
    case Cmd_Calculate:
        Check_Powder_Fields();
        if (State.state == 0) {
            lkrn_powdraw::Calculate_Powder_Pattern();
            if (State.state == 0)
                start_plotter();
        }
        break;
    case Cmd_View:
        view_results();
        break;
    case Cmd_Print:
        print_file();
        break;
    default: // About and Manual do nothing
        break;
    }
}

// Rows and columns count from 1. With n = 3 the grid has 9 rows, 1 to 3 open for typing and 4 to 9
// read-only; with n = 12 it has 12, all open. The row count is set first, so that the rows exist
// when their cells are switched.
void atoms_rows(int n) {
    if (n <= 0) {
        w::WDialogFieldState(F_Atoms, w::Disabled);
        return;
    }
    w::WDialogFieldState(F_Atoms, w::Enabled);
    w::WGridRows(F_Atoms, std::max(n, 9));
    for (int r = 1; r <= std::max(n, 9); ++r)
        for (int c = 1; c <= 7; ++c)
            w::WGridStateCell(F_Atoms, c, r, r <= n ? w::Enabled : w::ReadOnly);
}

} // namespace

void Powdraw_Open_Window() {
    register_resources();
    // Clears the separator as well, so it has to come before the next line.
    State = {};
    State.separator = w::IOsPathSeparator();
    // The calculation and file code report through these two hooks; here they become message
    // windows.
    lkrn_powdraw::Messages.error = [](std::string_view t) { lkrn_gui_messages::Error_Message(t); };
    lkrn_powdraw::Messages.info = [](std::string_view t) { lkrn_gui_messages::Info_Message(t); };
    kit::Form_Window window;
    window.menu = Menu_Main;
    window.title = "Powder Pattern Calculator";
    window.toolbar = Toolbar_Main;
    window.dialog = Dialog_Main;
    kit::open_form_window(window);
    State.state = 0;
    lkrn_powdraw::Set_Powder_Defaults(State);
    // Needs the dialog to be open, as it switches fields and menu items of the live window. The
    // form starts closed until New, Open or Template enables it.
    close_state();
    // The FieldChanged case of Powdraw_Handle depends on these messages being turned on.
    w::WMessageEnable(w::FieldChanged, 1);
}

// Returning false ends the window's loop, true keeps it running.
bool Powdraw_Handle(int itype, const w::Win_Message &m) {
    switch (itype) {
    case w::MenuSelect:
        run_command(m.value1);
        if (State.state == -1)
            return false;
        State.state = 0;
        break;
    case w::PushButton:
        if (m.value1 == F_Browse) {
            std::string folder;
            w::IOsDirName(folder);
            w::WSelectDir(0, folder, "Selecting Work Directory for PowderPattern");
            // Without a confirmed choice the current folder is read again, so the field and
            // State.work_dir show that one.
            if (w::WInfoDialog(w::ExitButtonCommon) != 1)
                w::IOsDirName(folder);
            State.work_dir = folder;
            w::WDialogPutString(F_Work_Dir, folder);
        }
        break;
    case w::FieldChanged:
        // Messages whose two values name different fields are passed over.
        if (m.value1 != m.value2)
            break;
        if (m.value1 == F_Supercell) {
            int on = 0;
            w::WDialogGetCheckBox(F_Supercell, on);
            // The same three fields that Put_Powder_Fields switches for a supercell; their
            // contents are not touched, so unticking loses nothing typed.
            for (int f : {F_Distortion, F_Supercell_Grid, F_Save_Atoms})
                w::WDialogFieldState(f, on ? w::Enabled : w::Disabled);
        } else if (m.value1 == F_Natoms) {
            int n = 0;
            w::WDialogGetInteger(F_Natoms, n);
            atoms_rows(n);
        } else if (m.value1 == F_Save_Atoms || m.value1 == F_Save_Reflections) {
            int on = 0;
            // Stored at once; Check_Powder_Fields reads F_Save_Atoms again only when the supercell
            // is on.
            w::WDialogGetCheckBox(m.value1, on);
            (m.value1 == F_Save_Atoms ? State.save_atoms : State.save_reflections) = on != 0;
        }
        break;
    case w::CloseRequest:
        return false;
    default:
        break;
    }
    return true;
}

int powdraw_main() {
    Powdraw_Open_Window();
    return kit::run_form_window(Powdraw_Handle);
}

} // namespace lkrn_powdraw_window
