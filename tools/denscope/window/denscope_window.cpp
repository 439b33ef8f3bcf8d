/*
 * Runs the main window of denscope from start to exit. Denscope_Start prepares the state, the
 * resources and the window, and may go straight to the map; Denscope_Loop then fetches messages,
 * which Denscope_Message sorts and Denscope_Command turns into actions. The actions share state(),
 * where Cancel and Error tell a caller whether the step before went through, so they are tested
 * before going on. Map_Window takes over the window while a map is shown, hence the banner is
 * drawn again after it. A picture mode drives the same functions without the loop.
 */
#include "tools/denscope/window/denscope_window.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/kit_app.h"
#include "gui-kit/kit_seam.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/clock.h"
#include "library/runtime/environment.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "tools/denscope/denscope.h"
#include "tools/denscope/denscope_map.h"
#include "tools/denscope/denscope_messages.h"
#include "tools/denscope/map_view.h"

namespace lkrn_denscope {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace tx = lkrn_text;
namespace rt = lkrn_runtime;

namespace {

// Cleared by Denscope_Start and set by Denscope_Exit; the loop sees it once the current message
// has been handled.
bool Program_Ends = false;

kit::Menu_Item item(int id, std::string text) {
    kit::Menu_Item m;
    m.id = id;
    m.text = std::move(text);
    return m;
}

kit::Menu_Item popup(int id, std::string text, std::vector<kit::Menu_Item> children) {
    kit::Menu_Item m = item(id, std::move(text));
    m.children = std::move(children);
    return m;
}

struct Tooltip {
    int command;
    const char *text;
};
// The order here is the order of the toolbar buttons. Eight of the ten slots are filled; the other
// two have command 0, which the registration skips.
constexpr std::array<Tooltip, 10> Tooltips = {{
    {Cmd_New, "Interactive Input Data"},
    {Cmd_Open, "Open an Input Data File"},
    {Cmd_Save, "Save the Current Data in a File"},
    {Cmd_Fourier_Program, "Fourier Calculations"},
    {Cmd_Output_Fourier, "View the Fourier Calculations Output"},
    {Cmd_Plot, "Plot the Fourier Maps"},
    {Cmd_Help, "Help File"},
    {Cmd_Quit, "Exit of the Graphic Part"},
}};

void enable(std::initializer_list<int> commands, bool on) {
    for (int c : commands)
        w::WMenuSetState(c, w::ItemEnabled, on ? 1 : 0);
}

std::string trimmed(const std::string &s) {
    return std::string(tx::trim(s));
}

} // namespace

// Must run before the window opens, since WindowOpen refers to the menu and toolbar by number.
void Register_Denscope_Resources() {
    kit::register_menu(
        {Main_Menu,
         {popup(0, "&File",
                {item(Cmd_New, "&New"), item(Cmd_Open, "&Open"), item(Cmd_Save, "&Save"),
                 item(Cmd_Print_File, "Print &File"), item(0, ""), item(Cmd_Exit, "E&xit")}),
          popup(Cmd_Edit, "&Edit",
                {item(Cmd_Title, "&Title"), item(Cmd_Data_Files, "Data Files"),
                 item(Cmd_Cell, "&Cell Parameters"), item(Cmd_Space_Group, "&Space Group"),
                 item(Cmd_Atoms, "&Atoms"), item(Cmd_List, "&List Informations"),
                 item(Cmd_Fourier_Procedure, "&Fourier Procedure"),
                 item(Cmd_Reflections, "&Reflections"), item(Cmd_Scan_Peaks, "Scan &Peaks")}),
          popup(Cmd_Calculations, "&Calculations",
                {item(Cmd_Fourier_Program, "Fourier Program"),
                 item(Cmd_Output_Fourier, "Output Fourier")}),
          item(Cmd_Plot, "&Plot"),
          popup(0, "&Help", {item(Cmd_Help, "H&elp"), item(Cmd_About, "&About...")}),
          item(Cmd_Quit, "&Quit")}});
    kit::Toolbar_Resource t;
    t.number = Main_Toolbar;
    t.pictures = "denscope";
    for (const Tooltip &tip : Tooltips)
        if (tip.command != 0)
            t.buttons.push_back({tip.command, tip.text});
    kit::register_toolbar(t);
    Register_Map_Resources();

    // Fields 1058 and 1033 are left blank here and filled by Show_About_Box after loading.
    kit::Dialog_Resource about;
    about.number = About_Dialog;
    about.caption = "Denscope Program";
    about.fields = {{1001, w::Field_Kind::Label, "Denscope Program"},
                    {1058, w::Field_Kind::Label, ""},
                    {1033, w::Field_Kind::Label, ""},
                    {1002, w::Field_Kind::Label, "Authors"},
                    {1003, w::Field_Kind::Label, "Written for the Latkern suite"},
                    {1, w::Field_Kind::Push_Button, "OK"}};
    kit::register_dialog(about);

    // This dialog has no button, so the code that shows it has to take it down.
    kit::Dialog_Resource running;
    running.number = Running_Dialog;
    running.fields = {{1113, w::Field_Kind::Label, "Fourier Program is running..."}};
    kit::register_dialog(running);
}

// Sets the area to the whole target and its units to 0 to 1, so the banner's positions are
// fractions of the window.
void Reset_Graphics_Area() {
    w::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
    w::IGrUnits(0.0f, 0.0f, 1.0f, 1.0f);
    w::IGrAreaClear();
}

void Init_Denscope_Configuration() {
    Register_Denscope_Resources();
    w::WindowOpen(-1, -1, 0, 0, Main_Menu, "Isodens Program", Main_Toolbar);
    const std::array<int, 3> parts = {5000, 3000, 2000};
    w::WindowStatusBarParts(parts);
    // These commands need an input file or a map, so they start disabled.
    enable(
        {Cmd_Edit, Cmd_Calculations, Cmd_Plot, Cmd_Save, Cmd_Fourier_Program, Cmd_Output_Fourier},
        false);
    const lkrn_runtime::Date_Time now = lkrn_runtime::date_and_time();
    w::WindowOutStatusBar(3, Status_Date(now.year, now.month, now.day));
    // The palette comes first because the settings overwrite some of its entries and, in colour
    // mode 1, keep its level colours.
    Load_Default_Palette();
    Read_Denscope_Settings("KESTRAND");
    w::WindowSelect(0);
    w::IGrSelect(w::DrawWin, 0);
    Reset_Graphics_Area();
}

// Selects the main window itself, because it is called after dialogs and the map view, and again
// whenever the window is exposed or resized.
void Draw_Main_Banner() {
    w::WindowSelect(0);
    w::IGrSelect(w::DrawWin, 0);
    Reset_Graphics_Area();
    w::IGrCharJustify('C');
    w::WGrTextFont(w::FfCourier, 3, 0.04f, 0.1f);
    w::IGrColourN(kit::rgb(0, 0, 255));
    w::IGrCharOut(0.5f, 0.6f, "Denscope Program " + std::string(Version));
    w::WGrTextFont(w::FfCourier, 2, 0.018f, 0.05f);
    w::IGrCharOut(0.5f, 0.5f, "A graphical tool for Fourier Maps");
    w::IGrCharOut(0.5f, 0.45f, "(X-ray & Neutron Data)");
    w::WGrTextFont(w::FfHelvetica, 0, 0.013333f, 0.04f);
    w::IGrColourN(0);
}

// Takes the input by dialog, proposes a file name from the code and saves at once. The editing
// commands are enabled after a completed save; a cancel at either step leaves them as they were.
void New_Input_File() {
    Denscope_State &st = state();
    st.Cancel = false;
    Input_Dialog(0);
    Draw_Main_Banner();
    if (st.Cancel)
        return;
    // The directory is changed before saving, so that the proposed name, which has no folder added
    // here, is taken from there.
    if (!trimmed(st.Working_Directory).empty())
        w::IOsDirChange(trimmed(st.Working_Directory));
    const std::string code = trimmed(st.Code);
    const std::size_t dot = code.find('.');
    // The name is cut at its first dot: "run.old.cif" gives "run.inp", and "run" gives "run.inp"
    // too.
    st.Input_File = dot != std::string::npos ? code.substr(0, dot + 1) + "inp" : code + ".inp";
    // Kind 0 makes Save_Input_File propose the name just built.
    st.Source_Kind = 0;
    Save_Input_File();
    if (st.Error || st.Cancel)
        return;
    w::WindowOutStatusBar(2, "File: " + trimmed(st.Input_File));
    enable({Cmd_Edit, Cmd_Calculations, Cmd_Fourier_Program}, true);
}

void Edit_Input_Section(int tab) {
    Denscope_State &st = state();
    st.Cancel = false;
    // New_Input_File passes 0 for a new input, so the title section, which is 0 here, is passed as
    // -1.
    Input_Dialog(tab == 0 ? -1 : tab);
    if (st.Cancel || !st.Modified)
        return;
    // A change of title leaves Plot as it is; an edit of another section turns it off, while
    // running and saving become possible.
    if (tab != 0)
        enable({Cmd_Plot}, false);
    enable({Cmd_Fourier_Program, Cmd_Save, Cmd_Print_File}, true);
}

// The proposed name depends on where the data came from: the input file for kind 0, the map's name
// with "inp" for kind 1, else the name last saved. A cancelled choice returns before anything is
// stored or written.
void Save_Input_File() {
    Denscope_State &st = state();
    st.Cancel = false;
    std::string name;
    if (st.Source_Kind == 0) {
        name = trimmed(st.Input_File);
    } else if (st.Source_Kind == 1) {
        const std::string bin = trimmed(st.Binary_File);
        const std::size_t dot = bin.find('.');
        name = dot != std::string::npos ? bin.substr(0, dot + 1) + "inp" : bin + ".inp";
    } else {
        name = st.Last_Save_Name;
    }
    w::WSelectFile("Fourier Input File|*.inp|", w::SaveDialog, name, "Save Input Data");
    if (w::WInfoDialog(w::ExitButtonCommon) != 1) {
        // The edits are not on disk: the exit question must still come.
        st.Cancel = true;
        return;
    }
    st.Last_Save_Name = name;
    // A "." in a folder's name is no extension.
    const std::size_t slash = name.find_last_of('/');
    // The search for a dot starts after the last slash, or at 0 if there is none. For
    // "/data/run.1/fe" it starts at 12 and finds no dot, so the file becomes "/data/run.1/fe.inp".
    const bool extension =
        name.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
    st.Input_File = extension ? name : name + ".inp";
    Fourier_Input &in = input();
    // The input needs a reflections file, so one is asked for if none is named. "fe" becomes
    // "fe.fou"; an empty answer stays empty and the input is still written.
    if (trimmed(in.Reflection_File).empty()) {
        std::string refl;
        w::WSelectFile("Fourier Reflections File|*.fou|", w::LoadDialog, refl,
                       "Load Reflections File");
        in.Reflection_File =
            refl.find('.') == std::string::npos && !refl.empty() ? refl + ".fou" : refl;
    }
    // Cleared just before writing, so that the test in New_Input_File does not trip over an
    // earlier error.
    st.Error = false;
    Write_Fourier_Input_File(st.Input_File);
}

// The texts are put in between loading and showing, as the fields belong to the loaded dialog.
void Show_About_Box() {
    w::WDialogLoad(About_Dialog);
    w::WDialogPutString(1058, "March - 2007");
    w::WDialogPutString(1033, Version);
    w::WDialogShow(-1, -1, 0, w::Modal);
    w::WDialogUnload(About_Dialog);
}

// Looks in the suite folder, else in .kss under the home folder. If there is no folder or the page
// is missing, it returns without a message.
void Show_Help_File() {
    const Denscope_State &st = state();
    std::string folder = trimmed(st.Suite_Folder);
    if (folder.empty()) {
        if (const auto h = lkrn_runtime::home_folder())
            folder = trimmed(*h) + "/.kss";
    }
    if (folder.empty())
        return;
    const std::string page = folder + st.Separator + "Html" + st.Separator + "fourier.html";
    if (w::IOsFileSize(page) < 0)
        return;
    w::WHelpFile(page);
}

// Carries out one menu or toolbar command; the numbers passed to Edit_Input_Section choose the
// dialog's tab. Unknown commands do nothing.
void Denscope_Command(int command) {
    Denscope_State &st = state();
    switch (command) {
    case Cmd_New:
        New_Input_File();
        break;
    case Cmd_Open:
        Open_Input_File();
        // The map is entered if the file was opened without error or cancel and its kind is above
        // 0. The banner is drawn in either case.
        if (!st.Error && !st.Cancel && st.Source_Kind > 0)
            Map_Window();
        Draw_Main_Banner();
        break;
    case Cmd_Save:
        Save_Input_File();
        break;
    case Cmd_Print_File:
        Print_Fourier_File();
        break;
    case Cmd_Exit:
    case Cmd_Quit:
        Denscope_Exit();
        break;
    case Cmd_Title:
        Edit_Input_Section(0);
        break;
    case Cmd_Data_Files:
        Edit_Input_Section(102);
        break;
    case Cmd_Cell:
        Edit_Input_Section(103);
        break;
    case Cmd_Space_Group:
        Edit_Input_Section(104);
        break;
    case Cmd_Atoms:
        Edit_Input_Section(118);
        break;
    case Cmd_List:
        Edit_Input_Section(105);
        break;
    case Cmd_Fourier_Procedure:
        Edit_Input_Section(106);
        break;
    case Cmd_Reflections:
        Edit_Input_Section(115);
        break;
    case Cmd_Scan_Peaks:
        Edit_Input_Section(109);
        break;
    case Cmd_Fourier_Program:
        Run_Fourier_Program();
        if (st.Run_Success) {
            // The map's name follows from the input file and must be set before the load, which is
            // given no name of its own.
            st.Binary_File = Job_Map_Name(trimmed(st.Input_File));
            Load_Binary_Map(false);
            if (!st.Error)
                Map_Window();
            Draw_Main_Banner();
        }
        break;
    case Cmd_Output_Fourier:
        View_Fourier_Output();
        break;
    case Cmd_Plot:
        Map_Window();
        Draw_Main_Banner();
        break;
    case Cmd_Help:
        Show_Help_File();
        break;
    case Cmd_About:
        Show_About_Box();
        break;
    default:
        break;
    }
}

// Each question is asked if its flag is set, and a "no" goes on to the next step. Saving comes
// before WindowClose because it uses dialogs of the open window.
bool Denscope_Exit() {
    Denscope_State &st = state();
    if (st.Modified && Question_Message("Do you want to save the last modifications?"))
        Save_Input_File();
    if (st.Settings_Changed && Question_Message("Do you want to save the present settings?"))
        Write_Denscope_Settings("KESTRAND");
    Read_Denscope_Last_Directory("w");
    w::WindowClose();
    Program_Ends = true;
    return true;
}

// The message boxes are installed first so that later steps can report through them, and the
// globals are set before the configuration, which reads the settings into them. The first argument
// is taken as the code; further ones are ignored.
void Denscope_Start(const std::vector<std::string> &arguments) {
    Install_Message_Boxes();
    Program_Ends = false;
    Init_Denscope_Globals();
    Init_Denscope_Configuration();
    Denscope_State &st = state();
    if (!arguments.empty())
        st.Code = arguments[0];
    // With a code given, the map opens from here and is left again before the loop starts. The
    // last directory is not read in that case.
    if (!trimmed(st.Code).empty()) {
        Open_Command_Line_File();
        if (!st.Error)
            Load_Binary_Map(true);
        if (!st.Error)
            Map_Window();
        Draw_Main_Banner();
        return;
    }
    Read_Denscope_Last_Directory("r");
    Draw_Main_Banner();
}

// Window 0 is the main window: its close request ends the program, and its expose and resize
// events redraw the banner.
void Denscope_Message(int itype, const w::Win_Message &m) {
    Denscope_State &st = state();
    switch (itype) {
    case w::MenuSelect:
        Denscope_Command(m.value1);
        break;
    case w::PushButton:
        if (m.value1 == 9)
            Show_Help_File();
        break;
    case w::Expose:
    case w::Resize:
        if (m.win == 0)
            Draw_Main_Banner();
        break;
    case w::CloseRequest:
        if (m.win == 0) {
            Denscope_Exit();
        } else if (m.win == st.Viewer_Handle) {
            w::WindowCloseChild(st.Viewer_Handle);
            // The handle is reset so that a later window with the same number is not taken for the
            // viewer.
            st.Viewer_Handle = -1;
        }
        break;
    default:
        break;
    }
}

void Denscope_Loop() {
    while (!Program_Ends) {
        int itype = 0;
        w::Win_Message m;
        w::WMessage(itype, m);
        Denscope_Message(itype, m);
    }
}

namespace {

// "--screenshots FOLDER MAP": the main window with the map loaded, then the map's filled
// contours at the layer of its highest point, with the legend, for review by eye.
int Save_Map_Pictures(const std::string &folder, const std::string &map) {
    // Started without arguments on purpose: with a map name Denscope_Start would enter Map_Window
    // and wait for the user.
    Denscope_Start({});
    Denscope_State &st = state();
    st.Code = map;
    Open_Command_Line_File();
    if (!st.Error)
        Load_Binary_Map(false);
    if (st.Error)
        return 1;
    int written = kit::save_window_pictures(folder, "denscope-main");
    const Density_Map_Type &m = density_map();
    Map_View_State &v = map_view();
    if (!m.rho.empty()) {
        // The map is stored with z slowest, so dividing by the points of one layer gives the layer
        // from 0. In a 10 x 10 layer, index 250 gives 2, hence layer 3. The lower bound of 1
        // avoids a division by zero.
        const auto top = std::max_element(m.rho.begin(), m.rho.end()) - m.rho.begin();
        v.layer[2] = static_cast<int>(top / (std::max(1, m.ngrid[0] * m.ngrid[1]))) + 1;
    }
    // Opens the view without its message loop, so commands are called directly; Leave_Map_View
    // ends it below.
    Open_Map_View();
    Map_Window_Command(Cmd_Fill_2D);
    Map_Window_Command(Cmd_Legend);
    written += kit::save_window_pictures(folder, "denscope-filled");
    // The plane through the first three atoms, as contour lines with the atoms.
    if (m.atoms.Natoms >= 3) {
        std::array<std::string, 3> points;
        for (std::size_t k = 0; k < 3; ++k) {
            const Vec3 &x = m.atoms.Atom[k].X;
            // Define_Plane takes typed text, so the coordinates are written with four decimals:
            // 0.33333 becomes 0.3333.
            points[k] = rt::write_fmt("(3f10.4)", {x[0], x[1], x[2]});
        }
        Map_Window_Command(Cmd_Contour_2D);
        // A refused plane, such as one through three atoms in a line, leaves out this picture and
        // the run goes on.
        if (Define_Plane(points, 3.0f)) {
            v.show_atoms = true;
            v.show_peaks = false;
            // Setting the fields does not draw anything, so the view is redrawn before the picture
            // is taken.
            Redraw_Map_View();
            written += kit::save_window_pictures(folder, "denscope-plane");
            v.show_atoms = false;
        }
    }
    Map_Window_Command(Cmd_Contour_2D);
    Map_Window_Command(Cmd_Isosurface);
    written += kit::save_window_pictures(folder, "denscope-isosurface");
    Leave_Map_View();
    w::WindowClose();
    // One written picture is enough for success, so a 0 does not mean that all four were saved.
    return written > 0 ? 0 : 1;
}

} // namespace

// The picture mode needs a folder and a map after the flag. With fewer arguments the flag itself
// is passed on as the code to open.
int denscope_main(int argc, char **argv) {
    return kit::kit_main(argc, argv, [argc, argv] {
        if (argc >= 4 && std::string_view(argv[1]) == "--screenshots")
            return Save_Map_Pictures(argv[2], argv[3]);
        Denscope_Start(std::vector<std::string>(argv + 1, argv + argc));
        Denscope_Loop();
        return 0;
    });
}

} // namespace lkrn_denscope
