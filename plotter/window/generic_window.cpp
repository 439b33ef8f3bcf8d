/*
 * Runs the generic-graphics mode in a message loop of its own, which Generic_Graphics_Main leaves
 * when a command returns -1 or the window is closed. Menu commands reach Generic_Graphics_Command
 * through Kit_Message, which has to be filled before the call. Files are read by extension into
 * the generic state; its plot type then picks the drawing routine, and its curve count tells a
 * repaint whether to draw a plot or the banner. Printing and export share hard_copy, which draws
 * the plot again while the copy is open.
 */
#include "plotter/window/generic_window.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/fixed_text.h"
#include "plotter/generic/generic_graphics.h"
#include "plotter/generic/generic_plots.h"
#include "plotter/state/plot_config.h"
#include "plotter/window/preferences_dialog.h"
#include "plotter/window/win_root.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
using lkrn_gui_messages::Error_Message;
using lkrn_text::trim;

namespace {

constexpr int Generic_Menu = 30004, Generic_Toolbar = 30108;
// The same numbers serve the menu, the tool bar and the switch in Generic_Graphics_Command, so a
// button acts exactly as its menu item. Cmd_Reload is on the tool bar only.
constexpr int Cmd_Open = 40200, Cmd_Close = 40203, Cmd_Reload = 40198, Cmd_Print = 40201,
              Cmd_Export_PS = 40195, Cmd_Export_EMF = 40196, Cmd_Exit = 40205,
              Cmd_Preferences = 40206;
constexpr const char *Incompatible = "Incompatible format for Graphics representation!";

// The four characters from the last "." of the name, in lower case; blank without one.
std::string extension_of(std::string_view name) {
    // The name run.GDF gives ".gdf". A longer ending is cut, so run.gdfx gives ".gdf" too and is
    // read as such.
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    std::string e(name.substr(dot, 4));
    // The cast to unsigned char is needed because std::tolower is undefined for the negative
    // values that a char above 127 can have.
    for (char &c : e)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

// first_read matters to .seq files alone: opening passes true, reloading passes false. A name with
// another extension is refused with an error box and status 1.
void read_by_extension(const std::string &file, bool first_read, int &status) {
    const std::string e = extension_of(file);
    if (e == ".gdf") {
        Read_Gdf_File(file, status);
    } else if (e == ".seq") {
        Read_Seq_File(file, first_read, status);
    } else {
        Error_Message(Incompatible);
        status = 1;
    }
}

// The drawing calls carry no window handle, so this window has to be made their target before
// anything is drawn.
void select_window() {
    w::IGrSelect(w::DrawWin, Generic_Graphics_State.window);
}

void redraw_or_banner() {
    if (Generic_Graphics_State.curve_count < 1)
        Draw_Generic_Banner();
    else
        Redraw_Generic_Plot();
}

// The caller selects the device first; a blank file name stands for the printer. The copy is
// started with "S", the plot drawn into it and the copy ended with "E", so the drawing must stay
// between the two calls.
void hard_copy(const std::string &file) {
    w::IGrHardCopyOptions(5, 1);
    if (!w::IGrHardCopy("S", file)) {
        // A print dialog cancelled prints nothing, and is no failure.
        if (file.empty() && w::WInfoDialog(w::ExitButtonCommon) != 1)
            return;
        Error_Message("Unable to write the plot into " +
                      (file.empty() ? std::string("the printer") : file));
        return;
    }
    Redraw_Generic_Plot();
    // The end is tested as well as the start, since a copy that began well can still fail when it
    // is finished.
    if (!w::IGrHardCopy("E"))
        Error_Message("Unable to write the plot into " +
                      (file.empty() ? std::string("the printer") : file));
}

// An entry without a submenu: the empty list at the end is where the File menu holds its children.
kit::Menu_Item item(int id, std::string text, std::string help = {}) {
    return {id, std::move(text), std::move(help), false, true, {}};
}

} // namespace

std::string Generic_Export_Name(std::string_view chosen, std::string_view extension) {
    const std::string name(trim(chosen));
    // Only a point of the file's own name starts its extension, not one of its folder.
    const auto slash = name.find_last_of('/');
    const auto dot = name.rfind('.');
    // With svg, plot.old becomes plot.svg, while /home/a.b/plot becomes /home/a.b/plot.svg because
    // its dot stands before the last slash.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return name.substr(0, dot + 1) + std::string(extension);
    return name + "." + std::string(extension);
}

void Draw_Generic_Banner() {
    const auto &c = Plot_Config;
    // The area is set to the whole window before the clearing, which works on the current area.
    // The units then run from 0 to 1, so 0.5 is the middle for the centred texts below.
    w::IGrArea(0, 0, 1, 1);
    w::IGrUnits(0, 0, 1, 1);
    w::IGrAreaClear();
    w::IGrColourN(255 * 65536);
    w::IGrCharJustify('C');
    w::WGrTextFont(101, 1, 0.05f, 0.07f);
    w::IGrCharOut(0.5f, 0.6f, trim(c.ProgramName));
    w::WGrTextFont(101, 3, 0.02f, 0.04f);
    w::IGrCharOut(0.5f, 0.5f, "Generic Graphics Mode");
    w::WGrTextFont(101, 1, 0.015f, 0.03f);
    w::IGrCharOut(0.5f, 0.2f,
                  std::string(trim(c.VersionText)) + "  " + std::string(trim(c.DateText)));
    // Font and justification are put back at the end, so that later drawing does not inherit the
    // centred text.
    w::WGrTextFont(101, 0, 0.015f, 0.03f);
    w::IGrCharJustify('L');
}

// Draws by the five-letter plot type; a type that is none of these draws nothing. It neither
// selects the window nor clears it, so hard_copy can use it for any device.
void Redraw_Generic_Plot() {
    const std::string &type = Generic_Graphics_State.plot_type;
    if (type == "polyl" || type == "scatt")
        Draw_Generic_Lines();
    else if (type == "histo")
        Draw_Generic_Histogram();
    else if (type == "polar")
        Draw_Generic_Polar();
    else if (type == "piech")
        Draw_Generic_Pie();
}

void Open_Generic_File(int &status) {
    auto &g = Generic_Graphics_State;
    status = 0;
    std::string folder;
    w::IOsDirName(folder);
    // The folder with a bare ".gdf" is the dialog's starting name.
    std::string name = folder + Plot_Config.PathSeparator + ".gdf";
    w::WSelectFile("Generic Data Files|*.gdf;*.seq|", w::LoadDialog, name, "Generic Data Files");
    if (w::WInfoDialog(w::ExitButtonCommon) != 1) {
        // A cancelled dialog returns before the file name is stored, so a later reload still reads
        // the former file.
        status = 1;
        return;
    }
    g.file_name = name.substr(0, std::min<std::size_t>(name.size(), 255));
    read_by_extension(g.file_name, true, status);
}

void Export_Generic_Plot(std::string_view format) {
    std::string file;
    w::WSelectFile("Graphic Plot File|*.ps; *.svg|", w::SaveDialog, file, "Export Graphics Files");
    if (w::WInfoDialog(w::ExitButtonCommon) != 1 || trim(file).empty())
        return;
    // The metafile of the Windows kit is written as SVG.
    const bool ps = format == "ps";
    // The device has to be selected before hard_copy starts the copy. The extension follows the
    // format and not the typed name: a.svg exported as "ps" is written to a.ps.
    w::IGrHardCopySelect(ps ? w::HcPostScript : w::HcSVG);
    hard_copy(Generic_Export_Name(file, ps ? "ps" : "svg"));
}

void Print_Generic_Plot() {
    w::IGrHardCopySelect(w::HcPrinter);
    hard_copy({});
}

void Generic_Graphics_Command(int &status) {
    auto &g = Generic_Graphics_State;
    status = 0;
    switch (Kit_Message.message.value1) {
    case Cmd_Open:
        Open_Generic_File(status);
        if (status == 0)
            Redraw_Generic_Plot();
        break;
    case Cmd_Close:
        Free_Generic_Tables();
        w::IGrAreaClear();
        Reset_Generic_Graphics();
        Draw_Generic_Banner();
        break;
    case Cmd_Reload:
        // Reload without a file name behaves as Open. A read that fails draws nothing here, so the
        // window keeps its picture until the next repaint.
        if (trim(g.file_name).empty())
            Open_Generic_File(status);
        else
            read_by_extension(g.file_name, false, status);
        if (status == 0)
            Redraw_Generic_Plot();
        break;
    case Cmd_Print:
        Print_Generic_Plot();
        break;
    case Cmd_Export_PS:
        Export_Generic_Plot("ps");
        break;
    case Cmd_Export_EMF:
        Export_Generic_Plot("emf");
        break;
    case Cmd_Exit:
        Free_Generic_Tables();
        w::WindowCloseChild(g.window);
        // The window is already closed when -1 is returned, so the loop must leave at once without
        // drawing or closing it again.
        status = -1;
        break;
    case Cmd_Preferences:
        Preferences_Dialog(g.window);
        // Selected again, so that drawing after the dialog goes to this window whatever the dialog
        // had selected.
        select_window();
        break;
    default:
        break;
    }
}

void Open_Generic_Window() {
    auto &g = Generic_Graphics_State;
    w::WindowOpenChild(g.window, -1, -1, 1000, 600, "Generic Graphics on Curvista", Generic_Menu);
    w::WMenuToolbar(Generic_Toolbar);
    select_window();
    // The reset follows the opening, and the loop goes on using g.window afterwards, so
    // Reset_Generic_Graphics must leave the handle alone.
    Reset_Generic_Graphics();
}

// Generic_Quiet matches neither test and draws nothing at the start. An open dialog that is
// cancelled or fails does not end the mode; the window stays and waits for commands.
void Generic_Graphics_Main(int mode) {
    auto &g = Generic_Graphics_State;
    Open_Generic_Window();
    if (mode == Generic_Banner) {
        Draw_Generic_Banner();
    } else if (mode == Generic_Open_Now) {
        int status = 0;
        Open_Generic_File(status);
        if (status == 0)
            Redraw_Generic_Plot();
    }
    // Every message of the program comes here while the mode runs.
    for (;;) {
        int itype = 0;
        w::Win_Message m;
        w::WMessage(itype, m);
        if (itype == w::MenuSelect) {
            // Copied into the shared message because Generic_Graphics_Command reads its command
            // number there and takes no argument for it.
            Kit_Message.kind = itype;
            Kit_Message.message = m;
            int status = 0;
            Generic_Graphics_Command(status);
            // Status 1, a failed or cancelled read, keeps the loop running.
            if (status == -1)
                return;
        } else if ((itype == w::Expose || itype == w::Resize) && m.win == g.window) {
            // A repaint or a new size draws the whole content again. The same messages for other
            // windows are passed over.
            select_window();
            redraw_or_banner();
        } else if (itype == w::CloseRequest && m.win == g.window) {
            w::WindowCloseChild(g.window);
            return;
        }
    }
}

void Register_Generic_Window_Resources() {
    Register_Generic_Resources();
    // Entries numbered 0 send no command: they are the headings of submenus or, with a blank text,
    // the dividing lines.
    kit::register_menu(
        {Generic_Menu,
         {{0,
           "File",
           "",
           false,
           true,
           {item(Cmd_Open, "Open ..."),
            item(Cmd_Close, "Close"),
            {0, "", "", false, true, {}},
            item(Cmd_Print, "Print"),
            {0,
             "Export Graphics as...",
             "",
             false,
             true,
             {item(Cmd_Export_PS, "PostScript File (.ps)", "Save plot as postscript format"),
              item(Cmd_Export_EMF, "Enhanced Windows Metafile (.emf)")}},
            {0, "", "", false, true, {}},
            item(Cmd_Exit, "Exit")}},
          {0, "Options", "", false, true, {item(Cmd_Preferences, "Preferences")}}}});
    kit::Toolbar_Resource t;
    t.number = Generic_Toolbar;
    t.pictures = "curvista-2006";
    t.button_width = 16;
    // The buttons repeat command numbers that the switch serves; number 0 leaves a gap between
    // groups.
    t.buttons = {{Cmd_Open, "Open a generic graphics file"},
                 {Cmd_Close, "Close a generic graphics file"},
                 {Cmd_Reload, "Reload Information for plots"},
                 {0, ""},
                 {Cmd_Print, "Print the plot"},
                 {0, ""},
                 {Cmd_Exit, "Exit from generic graphics mode"}};
    kit::register_toolbar(t);
}

} // namespace lkrn_plotter
