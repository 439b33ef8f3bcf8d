/*
 * Builds the main window of the control-file editor and turns its messages into calls of the file
 * commands, section dialogs, templates and outside programs. Start_Vosil sets up limits, settings,
 * window and current file in a fixed order; vosil_main then feeds one message at a time to
 * Handle_Message, which passes menu commands to Menu_Command and main-dialog buttons to
 * Main_Button. A false result travels back up that chain and ends the loop.
 * Shell_State.Current_Code, the run's name without extension, ties the title, status bar, picture
 * and file menu together. Functions that work on the main dialog select it first, and many put the
 * former selection back.
 */
#include "editor/shell/vosil_main.h"

#include <algorithm>
#include <array>
#include <vector>

#include "editor/control_file/editor_read.h"
#include "editor/dialogs/dialog_help.h"
#include "editor/dialogs/geometry_dialog.h"
#include "editor/model/editor_model.h"
#include "editor/shell/file_commands.h"
#include "editor/shell/irf_editor.h"
#include "editor/shell/section_dialogs.h"
#include "editor/shell/shell_state.h"
#include "editor/shell/simple_template.h"
#include "editor/shell/structure_import.h"
#include "editor/shell/vosil_settings.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include "gui-kit/dialog_resources.h"
#include "gui-kit/kit_app.h"
#include "gui-kit/kit_seam.h"
#include "gui-kit/message_windows/message_windows.h"
#include "library/runtime/clock.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"

namespace lkrn_vosil {

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;
namespace rt = lkrn_runtime;
using kit::Field_Kind;
using kit::Menu_Item;

constexpr const char *Under_Construction = "Sorry! This option is under construction!";
constexpr const char *Main_Title = "Editor of PCR Files";
// Enable_Section_Buttons switches exactly these buttons. A new section needs an entry here as well
// as in Sections, or its button is drawn but never follows the model's state.
constexpr std::array<int, 7> Section_Buttons{Btn_General,    Btn_Patterns,    Btn_Phases,
                                             Btn_Refinement, Btn_Constraints, Btn_Restraints,
                                             Btn_Output};
// Switched together by Enable_File_Commands. Cmd_Editor_Menu is a whole popup; the items inside it
// get their own state from Update_Editor_Menu.
constexpr std::array<int, 9> File_Commands{Cmd_Close,    Cmd_Save,     Cmd_Save_As,
                                           Cmd_Reload,   Cmd_Print,    Cmd_Editor_Menu,
                                           Cmd_View_Pcr, Cmd_View_Out, Cmd_Kestrand};

std::string trimmed(std::string_view s) {
    return std::string(lkrn_text::trim(s));
}

Menu_Item item(int id, const char *text, const char *help) {
    return {id, text, help, false, true, {}};
}
Menu_Item popup(int id, const char *text, std::vector<Menu_Item> children) {
    return {id, text, "", false, true, std::move(children)};
}

// An item's id is the command that Menu_Command receives. An id without a case there is looked up
// in Run_File_Items, so the literal numbers of the file items have to agree with that table; an id
// found in neither place can still start a user tool.
void register_menu() {
    const Menu_Item separator{0, "", "", false, true, {}};
    // The "Empty" item under User Defined is a placeholder that has to exist when the menu is
    // registered: Build_Tools_Menu renames it for the first tool and inserts the others relative
    // to it.
    std::vector<Menu_Item> bar{
        popup(40001, "File",
              {item(Cmd_New, "&New", "New File"), item(Cmd_Open, "&Open ...", "Open File"),
               item(Cmd_Close, "&Close", "Close file"), item(Cmd_Save, "&Save", "Save File"),
               item(Cmd_Save_As, "Save &As...", "Save File as..."),
               item(Cmd_Reload, "&Reload", "Reload actual PCR File"),
               item(Cmd_Print, "&Print", "Print PCR File"), separator,
               item(Cmd_File_Exit, "E&xit", "Exit")}),
        popup(Cmd_Editor_Menu, "Edit or View Files",
              {item(40023, "Input Control File (.PCR)", "PCR File"),
               item(40029, "Input Data File (.DAT)", "DAT File"),
               item(40010, "Instrument Resolution File (.IRF)", "IRF File"),
               item(40011, "Numerical Profile File (.SHP)", "SHP File"),
               item(40019, "Intensity Correction File (.COR)", "COR File"),
               item(40030, "Microstructural File (.MIC)", "MIC File"),
               item(Cmd_Unsaved, "Unsaved Input File", "Edit Temporal PCR"), separator,
               item(40025, "General Output File (.OUT)", "OUT File"),
               item(40024, "Summary Information File (.SUM)", "SUM File"),
               item(40026, "Background File (.BAC)", "BAC File"),
               item(40027, "Profile Output File (.SUB)", "SUB File"),
               item(40028, "Reflections Output File (.HKL)", "HKL File"),
               item(40031, "Integrated Intensities File (.INT)", "INT File"),
               item(40032, "Symmetry Output File (.SYM)", "SYM File"),
               item(40033, "Atom List File (.ATM)", "ATM File"),
               item(40034, "Distances/Angles/BVS File (.DIS)", "DIS File"),
               item(40035, "Fourier Input File (.INP)", "INP File")}),
        popup(40003, "Tools",
              {item(Cmd_Tolvane, "Tolvane", "Crystallographic Calculator"),
               item(Cmd_Orbisect, "Orbisect", "Orbisect Program"),
               item(Cmd_Kestrand, "Kestrand", "Kestrand Program"),
               item(Cmd_Pelvaro, "Pelvaro", "Pelvaro Program"),
               popup(Cmd_User_Defined, "User Defined",
                     {item(Cmd_First_Tool, "Empty", "External Programs")}),
               popup(40014, "Conversions",
                     {item(Cmd_Cif, "CIF -> PCR", "Cif to Pcr"),
                      item(Cmd_Shelx, "INS -> PCR", "Shelx to Pcr")})}),
        popup(0, "Templates",
              {item(Cmd_Template, "Simple Calculations ...", "Template for Simple Calculations"),
               item(Cmd_Irf_Template, "Instrumental Resolution File", "Template for IRF Files")}),
        popup(40004, "Help",
              {item(Cmd_Manual, "Manual", "Manual"), item(Cmd_About, "About...", "About")}),
        item(Cmd_Exit, "E&xit", "Exit")};
    kit::register_menu({Main_Menu, std::move(bar)});
}

// Buttons that share an id with a menu item, such as 40023 and 40025, stand for the same command,
// so a number changed here must be changed in the menu too.
void register_toolbar() {
    kit::register_toolbar({Main_Toolbar,
                           "",
                           24,
                           {{40006, "New Data"},
                            {40036, "Reload Data"},
                            {40007, "Open Data File"},
                            {40008, "Save Data"},
                            {40009, "Save Data as..."},
                            {0, ""},
                            {40023, "View PCR file"},
                            {40025, "View Output file"},
                            {40022, "Print file"},
                            {0, ""},
                            {40013, "Run Kestrand program"},
                            {40039, "Run Orbisect profram"},
                            {40040, "Run Pelvaro program"},
                            {40102, "Denscope Program"},
                            {40038, "Run Tolvane program"},
                            {0, ""},
                            {40015, "Load CIF file"},
                            {40017, "Load SHELX file"},
                            {0, ""},
                            {40020, "Help"},
                            {0, ""},
                            {40005, "Exit of the Vosil program"}},
                           "vosil"});
}

// Each section button on the line of its description.
constexpr struct {
    // The number that Main_Button switches on; label is a separate field of the same dialog that
    // carries the description.
    int button;
    const char *text;
    int label;
    const char *description;
} Sections[] = {
    {Btn_General, "General", 1010,
     "Title, type of job: Rietveld, Integrated Intensities,  Simulated Annealing, ..."},
    {Btn_Patterns, "Patterns", 1011,
     "Type of Patterns, profile, background, diffraction geometry, user-given scattering "
     "factors ..."},
    {Btn_Phases, "Phases", 1012,
     "Phase name, type of calculations (JBT),  ATZ, contribution to patterns, symmetry, ..."},
    {Btn_Refinement, "Refinement", 1013,
     "Number of cycles, relaxation factors, access to patterns and phases (atoms and profile) "
     "parameters"},
    {Btn_Constraints, "Constraints", 1021,
     "Constraints definitions, adding, deleting, modifying..."},
    {Btn_Restraints, "Box/Restraints", 1014,
     "Fixing range of parameters, distances, angles, magnetic moments and linear restraints"},
    {Btn_Output, "Output", 1056,
     "Output options for patterns and phases:  Reflection lists, Fourier, distances, BVS..."}};

void register_dialogs() {
    kit::Dialog_Resource main;
    main.number = Main_Dialog;
    main.fields = {{Picture_Field, Field_Kind::Picture, ""},
                   {1015, Field_Kind::Label, "Information"}};
    // One pass creates the button, its label and the row that joins them, so the table above is
    // the one place where a section's texts are kept.
    for (const auto &sec : Sections) {
        main.fields.push_back({sec.button, Field_Kind::Push_Button, sec.text});
        main.fields.push_back({sec.label, Field_Kind::Label, sec.description});
        main.companion.rows.push_back({{sec.button, sec.label}});
    }
    kit::register_dialog(main);
    // Fields 1351 and 1312 are registered blank and filled by Show_About. Numbers 1011 to 1015
    // also occur in the main dialog, which is why field calls depend on the right dialog being
    // selected.
    kit::register_dialog({About_Dialog,
                          "About...",
                          {{1351, Field_Kind::Label, ""},
                           {1312, Field_Kind::Label, ""},
                           {1015, Field_Kind::Label, "Authors"},
                           {1011, Field_Kind::Label, "The Latkern diffraction suite"},
                           {1012, Field_Kind::Label, "Editor of the refinement program's"},
                           {1013, Field_Kind::Label, "control files"},
                           {1014, Field_Kind::Label, ""},
                           {1, Field_Kind::Push_Button, "OK"}},
                          {}});
}

// The number in a field of two, blank-filled.
std::string two(int n) {
    return rt::write_fmt("(i2)", {n});
}

// The time of day as the status bar shows it: minutes and seconds of two digits.
std::string clock_text(const rt::Date_Time &now) {
    // The hour is blank-filled and the other two are zero-filled, so 9 h 5 min 7 s gives "
    // 9:05:07" and the text keeps its eight characters all day.
    return two(now.hour) + ":" + rt::write_fmt("(i2.2)", {now.minute}) + ":" +
           rt::write_fmt("(i2.2)", {now.second});
}

// Number of the clock now entitled to tick. Raising it retires older ticks without having to
// cancel them: after a start has made it 1, an exit makes it 2, and a pending tick that carries 1
// returns without drawing or rescheduling.
int Clock_Run = 0;

// Compares against the Command_Number values that Build_Tools_Menu hands out, so that must have
// run first. The smaller of Tool_Count and Max_Tools keeps the index inside the table when the
// settings count more tools than it holds.
void start_user_tools(int command) {
    const Vosil_Settings_Type &s = Vosil_Settings;
    for (int i = 0; i < std::min(s.Tool_Count, Max_Tools); ++i) {
        const User_Tool &t = s.Tools[static_cast<std::size_t>(i)];
        if (t.Command_Number == command)
            w::IOsCommand(trimmed(t.Command), false);
    }
}

void start_program(const char *name) {
    const std::vector<std::string> args{name};
    w::IOsCommandArgs(args, false);
}

// After a template or a conversion: the section buttons once the model has a pattern and a
// phase.
void after_template() {
    // The template's or chooser's own dialog may have been the selected one. The counts decide
    // what follows, not the way the dialog was left, so after a cancel the buttons are still
    // enabled if a model with a pattern and a phase is present.
    w::WDialogSelect(Main_Dialog);
    if (Pattern_Count() >= 1 && Phase_Count() >= 1) {
        Enable_File_Commands(true);
        Enable_Section_Buttons(true);
        Refresh_Status_Bar();
    }
}

// False when the user keeps the editor open rather than lose edits.
bool exit_program() {
    // Comes before any lasting step: on a refusal the clock, the settings file and the window are
    // all untouched.
    if (!Edits_Kept())
        return false;
    // Retires the pending tick, which would otherwise write to the status bar of a closed window.
    ++Clock_Run;
    Write_Vosil_Settings();
    w::WindowClose();
    return true;
}

} // namespace

void Register_Vosil_Resources() {
    register_menu();
    register_toolbar();
    register_dialogs();
}

// Takes the first argument alone, and at most 250 characters of it. For "/data/nacl.pcr" the
// working folder becomes "/data/" and the code "nacl"; without arguments the code stays empty.
void Get_Command_Line_Code(std::span<const std::string> args) {
    std::string &code = Shell_State.Current_Code;
    code.clear();
    if (args.empty())
        return;
    std::string arg = args[0].substr(0, std::min<std::size_t>(args[0].size(), 250));
    const std::size_t sep = arg.rfind(w::IOsPathSeparator());
    if (sep != std::string::npos) {
        // A file of another folder (the desktop names it by its whole path): its folder
        // becomes the working folder, so that the code is that file's and not a namesake's.
        w::IOsDirChange(arg.substr(0, sep + 1));
        arg = arg.substr(sep + 1);
    }
    // The folder has been cut off by now, so a dot in a folder's name cannot shorten the code. A
    // name without a dot is kept whole, because find then gives npos.
    code = trimmed(arg.substr(0, arg.find('.')));
}

// With code "/data/nacl", "/" as separator and unsaved changes this gives "nacl.pcr* - Editor of
// PCR Files". A code without a folder is kept whole, since npos + 1 wraps round to 0. A model
// without a code is called "New file".
std::string Window_Title(bool modified) {
    // A file refused leaves no model: nothing is named.
    if (Pattern_Count() < 1 && Phase_Count() < 1)
        return Main_Title;
    const std::string code = trimmed(Shell_State.Current_Code);
    const std::string name =
        code.empty() ? std::string("New file")
                     : code.substr(code.rfind(Vosil_Settings.Path_Separator) + 1) + ".pcr";
    return name + (modified ? "*" : "") + " - " + Main_Title;
}

void Refresh_Title() {
    w::WindowTitle(Window_Title(Model_Modified()));
}

void Open_Main_Window() {
    // The window is opened by the numbers of its menu and toolbar, and the dialog is loaded by its
    // number, so all three must be registered beforehand.
    Register_Vosil_Resources();
    w::WindowOpen(15, 15, 0, 0, Main_Menu, Main_Title, Main_Toolbar);
    // Five parts, matching the numbers 1 to 5 that Refresh_Status_Bar writes: code, patterns,
    // phases, date and time. Start_Clock rewrites part 5 by the same number.
    const std::array<int, 5> parts{6400, 900, 900, 900, 900};
    w::WindowStatusBarParts(parts);
    w::WDialogLoad(Main_Dialog);
    w::WDialogShowInWindow();
    Refresh_Status_Bar();
    Show_File_Picture();
}

void Refresh_Status_Bar() {
    // Status bar calls go to the selected window, and 0 is the main one. It stays selected
    // afterwards, unlike in the clock's tick.
    w::WindowSelect(0);
    const std::string code = trimmed(Shell_State.Current_Code);
    // Written for an empty code too, as a blank, so that the name of a file closed earlier does
    // not remain.
    w::WindowOutStatusBar(1, code.empty() ? std::string(" ") : code);
    w::WindowOutStatusBar(2, lkrn_text::fit("Profiles: " + two(Pattern_Count()), 15));
    w::WindowOutStatusBar(3, "Phases: " + two(Phase_Count()));
    const rt::Date_Time now = rt::date_and_time();
    w::WindowOutStatusBar(4, two(now.day) + "/" + two(now.month) + "/" +
                                 rt::write_fmt("(i4)", {now.year}));
    w::WindowOutStatusBar(5, clock_text(now));
}

void Start_Clock() {
    // A clock of an earlier window stops at the next start or at the exit.
    const int run = ++Clock_Run;
    // A message that schedules its own successor. It holds the clock number it was started with by
    // value, so it can tell that a later start or the exit has replaced it.
    struct Tick {
        int run;
        void operator()() const {
            if (run != Clock_Run)
                return;
            // A tick can arrive while a child window is selected, so the selection is noted and
            // put back; otherwise the window calls that follow would go to the main window.
            const int selected = w::WInfoWindowSelected();
            w::WindowSelect(0);
            w::WindowOutStatusBar(5, clock_text(rt::date_and_time()));
            w::WindowSelect(selected);
            // Hands on a copy with the same run number. Only a tick that passed the check above
            // gets here, so a retired clock dies out after at most one more message.
            w::WMessageLater(1000, *this);
        }
    };
    w::WMessageLater(1000, Tick{run});
}

// Looks for <code>.png first and <code>.bmp second. With no code or neither file it returns early
// and leaves the present picture in place; removing it is the job of Clear_File_Picture.
void Show_File_Picture() {
    const std::string code = trimmed(Shell_State.Current_Code);
    if (code.empty())
        return;
    std::string picture;
    if (rt::file_exists(code + ".png"))
        picture = code + ".png";
    else if (rt::file_exists(code + ".bmp"))
        picture = code + ".bmp";
    else
        return;
    const int selected = w::WInfoDialogSelected();
    w::WDialogSelect(Main_Dialog);
    w::WDialogPutImage(Picture_Field, picture);
    // 0 means that no dialog was selected before, so there is nothing to put back and the main
    // dialog stays selected.
    if (selected != 0)
        w::WDialogSelect(selected);
}

void Clear_File_Picture() {
    const int selected = w::WInfoDialogSelected();
    w::WDialogSelect(Main_Dialog);
    w::WDialogClearField(Picture_Field);
    if (selected != 0)
        w::WDialogSelect(selected);
}

void Enable_File_Commands(bool on) {
    for (int c : File_Commands)
        w::WMenuSetState(c, w::ItemEnabled, on ? 1 : 0);
}

void Enable_Section_Buttons(bool on) {
    const int selected = w::WInfoDialogSelected();
    w::WDialogSelect(Main_Dialog);
    for (int b : Section_Buttons)
        w::WDialogFieldState(b, on ? w::Enabled : w::Disabled);
    if (selected != 0)
        w::WDialogSelect(selected);
}

// Needs the settings read and the main window open. The command numbers given here are what
// start_user_tools and Message_During_Wait recognise a tool by.
void Build_Tools_Menu() {
    Vosil_Settings_Type &s = Vosil_Settings;
    // Returning here also keeps Tools[0] from being used as a tool when none is defined.
    if (s.Tool_Count == 0) {
        w::WMenuSetState(Cmd_User_Defined, w::ItemEnabled, 0);
        return;
    }
    // The first tool takes over the placeholder item instead of adding one, which is why the loop
    // begins at 2.
    s.Tools[0].Command_Number = Cmd_First_Tool;
    w::WMenuSetString(Cmd_First_Tool, trimmed(s.Tools[0].Name));
    for (int i = 2; i <= std::min(s.Tool_Count, Max_Tools); ++i) {
        User_Tool &t = s.Tools[static_cast<std::size_t>(i - 1)];
        // The second tool gets 40145, the third 40146 and so on; no other command may use numbers
        // in that range.
        t.Command_Number = 40143 + i;
        w::WMenuItemInsert(Cmd_First_Tool, t.Command_Number, trimmed(t.Name));
    }
}

// Counts the files on disk for each item, so it has to be called again whenever files may have
// appeared or gone.
void Update_Editor_Menu() {
    const std::string code = trimmed(Shell_State.Current_Code);
    const std::string folder = Folder_Of(code);
    const std::string name = folder.empty() ? code : code.substr(code.rfind('/') + 1);
    for (const Run_File_Item &it : Run_File_Items) {
        // The star admits names that continue the code: for code "nacl", a file nacl_1 with the
        // item's extension enables the item just as nacl does.
        const int n = w::IOsDirCount(folder, name + "*." + it.extension);
        w::WMenuSetState(it.command, w::ItemEnabled, n >= 1 ? 1 : 0);
    }
}

// The dialog is loaded before its fields are filled and unloaded once the modal show returns. The
// caller selects the main dialog again.
void Show_About() {
    w::WDialogLoad(About_Dialog);
    w::WDialogPutString(1351, "Vosil (version 1.00)");
    w::WDialogPutString(1312, "Dec-2026");
    w::WDialogColour(1351, kit::rgb(255, 0, 0), kit::rgb(255, 255, 255));
    w::WDialogColour(1312, kit::rgb(0, 0, 191), kit::rgb(255, 255, 255));
    w::WDialogShow(-1, -1, 0, w::Modal);
    w::WDialogUnload(About_Dialog);
}

void Show_Help_Page(const std::string &page) {
    // Folder and page are joined as they stand, so Help_Folder must end with its separator.
    const std::string file = trimmed(Vosil_Settings.Help_Folder) + page;
    // Noted before anything is shown, because the error box further down changes the selection.
    const int dialog = w::WInfoDialogSelected();
    const kit::Kit_Answer shown = kit::show_help_page(file);
    if (shown.error == 0)
        return;
    // A dialog's help button keeps its dialog: the box leaves it selected again.
    lkrn_gui_messages::Error_Message(
        "The help page " + file + " could not be shown: its viewer " + kit::help_browser_program() +
        " could not be started (" + rt::file_error_message(shown.error) +
        "). The Browser line of " + Settings_File_Path() + " names the viewer.");
    if (dialog != 0)
        w::WDialogSelect(dialog);
}

// Returns false only when the editor has really been closed. A refused exit, a cancelled command
// and an unknown number all return true, and the message loop goes on.
bool Menu_Command(int command) {
    switch (command) {
    case Cmd_New:
        New_File();
        break;
    case Cmd_Open:
        Open_File();
        break;
    case Cmd_Close:
        Close_File();
        break;
    case Cmd_Save:
        Save_File();
        break;
    case Cmd_Save_As:
        Save_File_As();
        break;
    case Cmd_Reload:
        Reload_File();
        break;
    case Cmd_Print:
        Print_File();
        break;
    case Cmd_File_Exit:
    case Cmd_Exit:
        if (exit_program())
            return false;
        break;
    case Cmd_Unsaved:
        View_Unsaved_File();
        break;
    case Cmd_Tolvane:
    case Cmd_Pelvaro:
        lkrn_gui_messages::Info_Message(Under_Construction);
        break;
    case Cmd_Orbisect:
        start_program("gorbisect");
        break;
    case Cmd_Denscope:
        start_program("denscope");
        break;
    case Cmd_Kestrand:
        Start_Refinement_Run();
        // The run may have written output files, so the items that view them are counted anew.
        Update_Editor_Menu();
        break;
    // A template builds a new model in place of the edited one.
    case Cmd_Cif:
        if (!Edits_Kept())
            break;
        // The import fills the model first and the template then shows it, so the two calls cannot
        // change places.
        Choose_Cif_File();
        Simple_Calculation_Template("cif");
        after_template();
        break;
    case Cmd_Shelx:
        if (!Edits_Kept())
            break;
        Choose_Shelx_File();
        Simple_Calculation_Template("shelx");
        after_template();
        break;
    case Cmd_Template:
        if (!Edits_Kept())
            break;
        Simple_Calculation_Template();
        after_template();
        break;
    case Cmd_Irf_Template:
        Irf_Editor_Dialog();
        w::WDialogSelect(Main_Dialog);
        break;
    case Cmd_Manual:
        Show_Help_Page("index.htm");
        break;
    case Cmd_About:
        Show_About();
        w::WDialogSelect(Main_Dialog);
        break;
    default:
        // Viewing commands have no case of their own: the table gives the extension that belongs
        // to the number.
        for (const Run_File_Item &it : Run_File_Items)
            if (it.command == command)
                View_Run_File(it.extension);
        break;
    }
    // Reached by every command except a completed exit, and the one place where a tool's number is
    // acted on.
    start_user_tools(command);
    return true;
}

void Main_Button(int button) {
    switch (button) {
    case Btn_General:
        General_Dialog();
        break;
    case Btn_Patterns:
        Patterns_Dialog();
        // The bar shows the number of patterns, and after the next dialog the number of phases, so
        // both are followed by a refresh.
        Refresh_Status_Bar();
        break;
    case Btn_Phases:
        Phases_Dialog();
        Refresh_Status_Bar();
        break;
    case Btn_Refinement:
        Refinement_Dialog();
        break;
    case Btn_Constraints:
        Constraints_Dialog();
        break;
    case Btn_Restraints:
        Restraints_Dialog();
        break;
    case Btn_Output:
        Output_Dialog();
        break;
    case Btn_Help:
        // Returns without the selection below, since Show_Help_Page puts back the dialog that was
        // selected.
        Show_Help_Page("dialog_main.htm");
        return;
    default:
        break;
    }
    // A section's dialog may leave the selection elsewhere, while later field calls expect the
    // main dialog.
    w::WDialogSelect(Main_Dialog);
}

// Called for messages that arrive while a program started by the editor is waited for. True means
// the message has been dealt with here, by running the command or refusing it; false leaves it to
// others.
bool Message_During_Wait(int itype, const w::Win_Message &message) {
    const bool menu = itype == w::MenuSelect;
    if (!menu && !(itype == w::PushButton && message.win == Main_Dialog))
        return false; // a dialog's own, or a close: the queue's
    if (menu) {
        const int c = message.value1;
        if (c == Cmd_File_Exit || c == Cmd_Exit)
            return false; // ends the wait
        // These commands open a program, a page or a box beside the run. The loop below adds the
        // user's own tools by their command numbers.
        bool now = c == Cmd_Orbisect || c == Cmd_Denscope || c == Cmd_Manual || c == Cmd_About;
        const Vosil_Settings_Type &s = Vosil_Settings;
        for (int i = 0; i < std::min(s.Tool_Count, Max_Tools); ++i)
            now = now || s.Tools[static_cast<std::size_t>(i)].Command_Number == c;
        if (now) {
            // The result can be dropped: only the two exit commands can make it false, and they
            // have already returned above.
            Menu_Command(c);
            return true;
        }
    }
    // The model and its file are the running program's until it ends.
    lkrn_gui_messages::Info_Message("Sorry, this command cannot run while " +
                                    kit::waited_program() + " runs!");
    return true;
}

// Returns false once the editor has closed. Each case leaves through break, because the Handling
// flag set at the top is cleared at the bottom; a return from inside the switch would leave it
// set.
bool Handle_Message(int itype, const w::Win_Message &message) {
    detail::Handling = true;
    bool go_on = true;
    switch (itype) {
    case w::MenuSelect:
        go_on = Menu_Command(message.value1);
        break;
    case w::PushButton:
        if (message.win == Main_Dialog)
            Main_Button(message.value1);
        break;
    case w::Expose:
    case w::Resize:
        // The status bar texts and the picture are written again each time the window is uncovered
        // or resized.
        Refresh_Status_Bar();
        Show_File_Picture();
        w::WDialogSelect(Main_Dialog);
        break;
    case w::CloseRequest:
        // Window 0 is the main window; a close request from another window is ignored here. When
        // the user refuses the exit, go_on stays true.
        if (message.win == 0 && exit_program())
            go_on = false;
        break;
    default:
        break;
    }
    // After an exit the main window is gone, so neither the file check nor the title may run.
    if (go_on) {
        Check_File_Changed();
        // A command or a section's dialog may have changed the model or its file.
        if (itype == w::MenuSelect || itype == w::PushButton)
            Refresh_Title();
    }
    detail::Handling = false;
    return go_on;
}

// The order matters. Resetting Shell_State clears the code, so the command line is read after it;
// the window shows the code, its picture and the model's counts, so these are set before it opens;
// the tools menu needs both settings and window.
void Start_Vosil(std::span<const std::string> args) {
    lkrn_editor_model::Set_Editor_Limits();
    lkrn_front_end::install_roles(lkrn_editor_read::Editor_Front_End_Roles());
    Shell_State = {};
    Dialog_Help_Viewer = Show_Help_Page;
    // The flag is read at each call, so dialogs see its present value and not the one at start.
    Dialog_New_Model = [] { return Shell_State.New_File; };
    // No model until a file is loaded.
    lkrn_run_dimensions::Run_Dimensions.NPATT = 0;
    lkrn_engine_tables::Nph = 0;
    Get_Command_Line_Code(args);
    Read_Vosil_Settings();
    Open_Main_Window();
    // Exit answers while a run of the engine is waited for.
    w::WMessageEndsWait([](int itype, const w::Win_Message &m) {
        // The same two commands for which Message_During_Wait returns false; the lists must stay
        // alike, so that an exit is neither refused there nor left waiting for the run.
        return itype == w::MenuSelect && (m.value1 == Cmd_File_Exit || m.value1 == Cmd_Exit);
    });
    w::WMessageDuringWait(Message_During_Wait);
    Build_Tools_Menu();
    // Both are switched off before the file is loaded; done afterwards, this would undo what the
    // load enables.
    Enable_File_Commands(false);
    Enable_Section_Buttons(false);
    if (Vosil_Settings.Os_Marker == "UNIX")
        kit::set_help_browser(trimmed(Vosil_Settings.Browser));
    Load_Current_File();
    Refresh_Title();
    Start_Clock();
    w::WDialogSelect(Main_Dialog);
}

// A start hook that returns true ends the program before the first message is read. Without a
// hook, or when it returns false, the loop runs until Handle_Message reports the exit; the result
// is 0 either way.
int vosil_main(std::span<const std::string> args) {
    Start_Vosil(args);
    if (detail::Start_Hook && detail::Start_Hook()) {
        exit_program();
        return 0;
    }
    for (;;) {
        int itype = 0;
        w::Win_Message message;
        w::WMessage(itype, message);
        if (!Handle_Message(itype, message))
            return 0;
    }
}

} // namespace lkrn_vosil
