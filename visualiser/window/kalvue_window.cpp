/*
 * Runs the main window: it registers menus, toolbars and dialogs, turns window messages into
 * commands, and keeps the menu check marks in step with the view state. Kalvue_Event_Loop fetches
 * messages and hands each to Kalvue_Message, which stores it in ui; a menu choice then goes to
 * Kalvue_Menu_Command, which reads the command back from there instead of taking a parameter. Data
 * and view settings are in the shared globals kv::Vis_Data and kv::Vis_View, so dialogs, builders
 * and drawing calls pass little to one another. A command that changes the plane sets its basis,
 * rebuilds the points, fits the view units and then draws, in that order. Kalvue_Loop_Start must
 * run before the first message is handled.
 */
#include "visualiser/window/kalvue_window.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/kit_app.h"
#include "gui-kit/message_windows/message_windows.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "visualiser/cell_search.h"
#include "visualiser/diffraction_geometry.h"
#include "visualiser/kalvue_input.h"
#include "visualiser/kalvue_settings.h"
#include "visualiser/lattice_view_3d.h"
#include "visualiser/mouse_3d.h"
#include "visualiser/reflection_lists.h"
#include "visualiser/section_frames.h"
#include "visualiser/visualiser_records.h"

namespace lkrn_kalvue {

namespace {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace kv = lkrn_visualiser;
namespace rt = lkrn_runtime;
namespace fs = std::filesystem;

// State of the message loop and the menu, kept apart from the view state in kv::Vis_View. There is
// one instance, and handlers without parameters read the current message from it.
struct Interface_State {
    // Set to 1 by Cmd_Exit and cleared at the start of each menu command, so Kalvue_Message has to
    // test it straight after the command returns.
    int exit_request = 0;
    int message_kind = 0;
    w::Win_Message message;
    // Input file name without its extension: "run1.lkf" gives "run1", from which hard_copy gets
    // "run1.ps" or "run1.svg". Empty once the file is closed.
    std::string export_base;
    // Cleared before each file choice, so that a cancelled dialog leaves nothing to open.
    std::string editor_file;
    bool angles_dialog_open = false;
    bool cells_dialog_open = false;
};
Interface_State ui;

// In the text, \b parts the label from the key shown for it, as in "Open\bCtrl+O".
kit::Menu_Item item(int id, const char *text, const char *help = "") {
    kit::Menu_Item m;
    m.id = id;
    m.text = text;
    m.help = help;
    return m;
}
// No id is set, because a popup opens its children and sends no command of its own. The children
// are taken by value and moved in, which spares a second copy.
kit::Menu_Item popup(const char *text, std::vector<kit::Menu_Item> children) {
    kit::Menu_Item m;
    m.text = text;
    m.children = std::move(children);
    return m;
}
// An item left at its defaults, with no text, id or children given, stands for a dividing line.
kit::Menu_Item separator() {
    return {};
}

// Enabled and checked are separate states of a command, so disabling one does not clear its mark;
// close_sequence therefore does both for the 2D and 3D commands.
void enable(std::initializer_list<int> commands, bool on) {
    for (int c : commands)
        w::WMenuSetState(c, w::ItemEnabled, on ? 1 : 0);
}
void check(std::initializer_list<int> commands, bool on) {
    for (int c : commands)
        w::WMenuSetState(c, w::ItemChecked, on ? 1 : 0);
}
// The check mark doubles as program state: the menu commands use it to skip a view or mouse mode
// that is already on. Code that changes the view by another route must set the marks too, or the
// button for the new view is misjudged.
bool checked(int command) {
    return w::WMenuGetState(command, w::ItemChecked) == 1;
}

// Slot 2 is emptied first, so the plane and 3D toolbars replace each other. An argument of 0
// leaves the slot empty, as on closing a file.
void second_toolbar(int toolbar) {
    w::WMenuToolbar(0, 2);
    if (toolbar != 0)
        w::WMenuToolbar(toolbar, 2);
}

// A plane built from the current basis; false when the builder failed.
bool build_plane() {
    // Failure comes back in data_error, the flag the input reader uses as well, so it is read
    // directly after the call. Callers stop on false before fitting units or drawing.
    kv::Build_Plane_List(kv::Vis_View.plane_u1, kv::Vis_View.plane_u2, kv::Vis_Data.d_min);
    return !kv::Vis_Data.data_error;
}

// Intensities to draw: the reflection list (read or computed) or measured points. The
// points count alone left a file's reflection list undrawn until "Observed reflections".
bool has_intensities() {
    const kv::Visualiser_Data &d = kv::Vis_Data;
    return d.n_obs > 0 || d.reflections.NRef > 0;
}

// Turns the drawing of intensities on but never off: with no intensities present, the earlier
// setting and its mark stay as they were.
void show_intensities_when_observed() {
    if (has_intensities()) {
        kv::Vis_View.show_intensities = true;
        check({Cmd_Observed}, true);
    }
}

// The 3D view's picture, which an Expose puts back without drawing again. It takes the size of
// window 0 at the time of the call, so a resize needs a new one. The old bitmap is destroyed
// first, because its handle is about to be overwritten; 0 means there is none.
void new_backing_bitmap() {
    kv::Visualiser_View &v = kv::Vis_View;
    if (v.backing_bitmap > 0)
        w::WBitmapDestroy(v.backing_bitmap);
    v.backing_bitmap = 0;
    w::WBitmapCreate(v.backing_bitmap, w::WInfoWindowWidth(0), w::WInfoWindowHeight(0));
}

// Shows a section normal to one reciprocal axis. The kind is 1, 2 or 3 for a*, b* or c*, and kind
// - 1 indexes the layer arrays in the Up and Down commands. The view in a*, for example, is
// spanned by (0,1,0) and (0,0,1). All four marks are cleared before one is set, and the layer
// buttons and grid that a user plane switches off come back on.
void direction(const kv::Vec3 &u1, const kv::Vec3 &u2, int kind, int command) {
    kv::Visualiser_View &v = kv::Vis_View;
    v.plane_u1 = u1;
    v.plane_u2 = u2;
    v.section_kind = kind;
    check({Cmd_View_A, Cmd_View_B, Cmd_View_C, Cmd_View_User}, false);
    check({command}, true);
    enable({Cmd_Up, Cmd_Down, Cmd_Cell_Grid}, true);
    if (!build_plane())
        return;
    Fit_View_Units();
    Draw_Section_View();
}

// "S" starts the hard copy and "E" ends it, so the section must be drawn between the two calls to
// land in the file.
void hard_copy(int driver, const std::string &file) {
    w::IGrHardCopySelect(driver);
    w::IGrHardCopyOptions(5, 1);
    w::IGrHardCopy("S", file);
    Draw_Section_View();
    w::IGrHardCopy("E");
}

// Picks and reads a file, then sets menus, toolbar and view flags for its kind. Geometry -1 opens
// in the plane view, with c* as the first section; other values open in the 3D view.
void open_sequence() {
    kv::Visualiser_Data &d = kv::Vis_Data;
    kv::Visualiser_View &v = kv::Vis_View;
    // A cancelled or failed open keeps the file loaded: its name, which the exports and the
    // editor use, and its folder, where they and the files it names are found.
    const std::string loaded = d.input_file;
    std::error_code ec;
    const fs::path folder = fs::current_path(ec);
    Select_Kalvue_Input_File();
    kv::Read_Kalvue_Input();
    // After a cancelled dialog the file name is empty when the reader runs. There is no separate
    // test for a cancel: this flag is what stops the sequence.
    if (d.data_error) {
        d.input_file = loaded;
        // current_path gives an empty path when it fails, and then there is no folder to go back
        // to.
        if (!folder.empty())
            fs::current_path(folder, ec);
        return;
    }
    // Exports are named after the input file.
    ui.export_base = fs::path(lkrn_text::trimmed(d.input_file)).replace_extension().string();
    if (d.geometry == -1) {
        enable({Cmd_Close, Cmd_Print, Cmd_2D, Cmd_3D}, true);
        check({Cmd_2D}, true);
        check({Cmd_3D}, false);
        second_toolbar(Toolbar_Plane);
        // The view drawn is c*: a view button left on by the file before would show the wrong
        // view and refuse its click; the layer buttons and the grid answer in it.
        check({Cmd_View_A, Cmd_View_B, Cmd_View_User}, false);
        check({Cmd_View_C}, true);
        enable({Cmd_Up, Cmd_Down, Cmd_Cell_Grid}, true);
        enable({Cmd_ED_Angles}, false);
        Show_Cell_Status(d.cells[0]);
        Show_Space_Group_Status(d.space_group);
        v.view_2d = true;
        v.view_3d = false;
        v.plane_u1 = {1, 0, 0};
        v.plane_u2 = {0, 1, 0};
        // Kind 3 goes with the c* basis above and the c* mark; the three must agree, since Up and
        // Down choose the layer to step from the kind alone.
        v.section_kind = 3;
        if (!build_plane())
            return;
        kv::Set_Layer_Ranges();
        Fit_View_Units();
        show_intensities_when_observed();
        if (has_intensities())
            check({Cmd_I_Obs}, true);
        Draw_Section_View();
        return;
    }
    enable({Cmd_Close, Cmd_Print}, true);
    // The plane view is offered for geometry -1 only, so its button is off here while the 3D one
    // is on and already marked.
    enable({Cmd_2D}, false);
    enable({Cmd_3D}, true);
    check({Cmd_3D}, true);
    v.view_2d = false;
    v.view_3d = true;
    second_toolbar(Toolbar_3D);
    v.mouse_rotate_xy = true;
    check({Cmd_Rotate_XY}, true);
    Show_Cell_Status(d.cells[0]);
    Show_Space_Group_Status(d.space_group);
    // ED planes give their points from the plane list and d_min; other files in this branch get
    // theirs from the measured angles. Only ED data enables the dialog for the plane angles.
    if (d.ed_loaded) {
        enable({Cmd_ED_Angles}, true);
        v.show_intensities = true;
        kv::Build_ED_Points(d.ed_planes, d.n_ed_planes, d.d_min);
    } else {
        kv::Spots_From_Angles();
    }
    kv::Set_Cell_Axes();
    Fit_View_Units();
    new_backing_bitmap();
    show_intensities_when_observed();
    if (has_intensities())
        check({Cmd_I_Obs}, true);
    Draw_3D_View();
}

// Takes the window back to the title screen. The bitmap is released before Reset_Kalvue_State,
// while its handle is still at hand, and the title is drawn last, over a cleared area and a reset
// state.
void close_sequence() {
    kv::Visualiser_View &v = kv::Vis_View;
    kv::Vis_Data.input_file.clear();
    ui.export_base.clear();
    enable({Cmd_Close, Cmd_Print}, false);
    check({Cmd_2D, Cmd_3D}, false);
    enable({Cmd_2D, Cmd_3D}, false);
    second_toolbar(0);
    // Parts 2, 4 and 6 hold the values for cell, space group and indices. The labels in parts 1, 3
    // and 5 were written once when the window opened and stay.
    for (int part : {2, 4, 6})
        w::WindowOutStatusBar(part, " ");
    if (v.backing_bitmap > 0)
        w::WBitmapDestroy(v.backing_bitmap);
    v.backing_bitmap = 0;
    Clear_Graphics_Area();
    kv::Reset_Kalvue_State();
    Draw_Title_Screen();
}

// The basis and section kind are left alone, so coming back from 3D shows the section chosen last.
// The bitmap is dropped because the plane view answers an Expose by drawing again.
void plane_view_sequence() {
    kv::Visualiser_View &v = kv::Vis_View;
    if (v.backing_bitmap > 0)
        w::WBitmapDestroy(v.backing_bitmap);
    v.backing_bitmap = 0;
    v.view_2d = true;
    v.view_3d = false;
    check({Cmd_2D}, true);
    check({Cmd_3D}, false);
    second_toolbar(Toolbar_Plane);
    show_intensities_when_observed();
    Clear_Graphics_Area();
    if (!build_plane())
        return;
    Fit_View_Units();
    Draw_Section_View();
}

// Builds its points from the lattice list alone. That is enough for the menu's use of it: files of
// another geometry open with the 3D mark already set and the 2D command disabled, so their menu
// choice does not come here.
void three_d_sequence() {
    kv::Visualiser_View &v = kv::Vis_View;
    v.view_2d = false;
    v.view_3d = true;
    check({Cmd_2D}, false);
    check({Cmd_3D}, true);
    second_toolbar(Toolbar_3D);
    v.mouse_rotate_xy = true;
    check({Cmd_Rotate_XY}, true);
    kv::Build_Lattice_List();
    kv::Set_Cell_Axes();
    Fit_View_Units();
    new_backing_bitmap();
    show_intensities_when_observed();
    Draw_3D_View();
}

// Each flag is the result of a comparison, so exactly one is true when the command is one of the
// four modes, and the marks follow the same rule. Cmd_Zoom, for example, sets mouse_zoom and
// clears the other three.
void mouse_mode(int command) {
    kv::Visualiser_View &v = kv::Vis_View;
    v.mouse_rotate_xy = command == Cmd_Rotate_XY;
    v.mouse_rotate_z = command == Cmd_Rotate_Z;
    v.mouse_translate = command == Cmd_Translate;
    v.mouse_zoom = command == Cmd_Zoom;
    check({Cmd_Rotate_XY, Cmd_Rotate_Z, Cmd_Translate, Cmd_Zoom}, false);
    check({command}, true);
}

// Used by commands that sit on both the plane and the 3D toolbar. Anything other than the 3D view
// is drawn as a section.
void redraw_view() {
    if (kv::Vis_View.view_3d)
        Draw_3D_View();
    else
        Draw_Section_View();
}

// The editor is a window of its own, so closing it arrives as a CloseRequest with its window
// number and ends in the last branch of Kalvue_Message.
void open_editor(const std::string &file) {
    w::WEditFile(lkrn_text::trimmed(file), 0, "Kalvue ASCII Editor");
}

// The kind is 0 for observed, 1 for calculated and 2 for their difference. The points stay the
// same, so a redraw is enough and the plane is not rebuilt.
void intensity_kind(int kind, int command) {
    kv::Vis_View.intensity_kind = kind;
    check({Cmd_I_Obs, Cmd_I_Calc, Cmd_I_Diff}, false);
    check({command}, true);
    Draw_Section_View();
}

// Fields 1179 to 1181 are registered with empty labels, so they are filled after the load and
// before the dialog is shown. Being modal, the dialog is finished when the show call returns and
// can be unloaded at once.
void Kalvue_About_Box() {
    w::WDialogLoad(About_Dialog);
    w::WDialogPutString(1180, Version);
    w::WDialogPutString(1181, Version_Date);
    w::WDialogPutString(1179, "Reciprocal-space visualiser of the Latkern suite");
    w::WDialogShow(-1, -1, 0, w::Modal);
    w::WDialogUnload(About_Dialog);
}

// Serves dialogs that stay open while the main loop runs, whose buttons arrive as ordinary
// messages. Buttons 1, 2 and 1037 all close the dialog; the state tied to it is then put back
// according to its number.
void modeless_button(const w::Win_Message &m) {
    if (m.win == Circles_Dialog)
        return; // its own loop had it
    if (m.value1 == 1 || m.value1 == 2 || m.value1 == 1037) {
        w::WDialogSelect(m.win);
        w::WDialogUnload(m.win);
        if (m.win == 112)
            ui.angles_dialog_open = false;
        if (m.win == 106) {
            // Closing the cells dialog also takes the grid away. Without clearing the mark as
            // well, the next click on Cmd_Cell_Grid would count as switching it off.
            ui.cells_dialog_open = false;
            check({Cmd_Cell_Grid}, false);
            kv::Vis_View.show_cell_grid = false;
            // At most three flags are set whatever the number of cells: 5 cells set flags 0, 1 and
            // 2, and 0 cells set none.
            for (int i = 0; i < std::min(kv::Vis_Data.n_cells, 3); ++i)
                kv::Vis_View.cell_moving[static_cast<std::size_t>(i)] = true;
        }
    } else if (m.value1 == 1066 && m.win == ED_Angles_Dialog) {
        Show_Calculated_Cell();
    }
}

// The plane of a zone axis the user gives.
void user_plane_sequence() {
    kv::Visualiser_View &v = kv::Vis_View;
    check({Cmd_View_A, Cmd_View_B, Cmd_View_C, Cmd_Cell_Grid}, false);
    check({Cmd_View_User}, true);
    // The layer buttons step along a reciprocal axis, which a freely chosen zone axis does not
    // follow. They stay off until direction() enables them again.
    enable({Cmd_Up, Cmd_Down}, false);
    if (v.cell_shown[0]) {
        v.cell_shown[0] = false;
        check({Cmd_Cell_Grid}, false);
    }
    enable({Cmd_Cell_Grid}, false);
    // Only a result of 0 brings in the new basis. With any other value, such as this starting one,
    // the present basis is kept and its section is drawn again.
    int result = -1;
    Zone_Axis_Dialog(result);
    if (result == 0) {
        for (std::size_t i = 0; i < 3; ++i) {
            v.plane_u1[i] = static_cast<float>(v.user_u1[i]);
            v.plane_u2[i] = static_cast<float>(v.user_u2[i]);
        }
        if (!build_plane())
            return;
    }
    Fit_View_Units();
    Draw_Section_View();
}

// After a dialog that changed the data: the view it belongs to, rebuilt.
void regenerate_view() {
    // With neither flag set, as on the title screen, nothing is rebuilt or drawn.
    if (kv::Vis_View.view_2d)
        Regenerate_Plane_View();
    else if (kv::Vis_View.view_3d)
        Regenerate_3D_View();
}

// Zoom is divided out of the cell axes before their limits change.
void unzoom_cell_axes() {
    // The axes carry the zoom as a factor, so both must change together: with a zoom of 2, a
    // component of 0.5 goes back to 0.25 and the zoom to 1. The zoom must not be zero here.
    kv::Visualiser_View &v = kv::Vis_View;
    for (kv::Cell_Axes &axes : v.cell_axes)
        for (float &x : axes)
            x /= v.zoom;
    v.zoom = 1.0f;
}

} // namespace

// Refers to the live string in ui, which the next open or close changes; a caller that needs the
// name for longer has to copy it.
const std::string &Export_Base_Name() {
    return ui.export_base;
}

// Valid until the next message overwrites it. For a command started by Kalvue_Run_Command, only
// value1 is filled in.
const w::Win_Message &Kalvue_Current_Message() {
    return ui.message;
}

// Menu entries and toolbar buttons share their command numbers, so a click on either ends in the
// same case of Kalvue_Menu_Command. A command without a case there falls to the default and does
// nothing.
void Register_Kalvue_Resources() {
    kit::register_menu(
        {Main_Menu,
         {popup("File",
                {item(Cmd_Open, "Open\bCtrl+O"), item(Cmd_Edit_Input, "Edit input LKF file"),
                 item(Cmd_Editor_File, "Open a file in editor"), item(Cmd_Close, "Close"),
                 separator(), item(Cmd_Print, "Print", "Print current plot"),
                 popup("Export Plot", {item(Cmd_Export_PS, "PostScript File",
                                            "Export current plot to PostScript File"),
                                       item(Cmd_Export_Vector, "Scalable Vector Graphics File",
                                            "Export current Plot to SVG file")}),
                 separator(), item(Cmd_Exit, "Exit", "Exit of the Kalvue Program")}),
          popup("View", {popup("Direction", {item(Cmd_View_A, "a*"), item(Cmd_View_B, "b*"),
                                             item(Cmd_View_C, "c*")}),
                         separator(),
                         popup("Intensities", {item(Cmd_I_Obs, "I_Obs"), item(Cmd_I_Calc, "I_Calc"),
                                               item(Cmd_I_Diff, "( I_Obs - I_Calc)")}),
                         separator(), item(Cmd_List_Reflections, "List Reflections")}),
          popup("Settings",
                {item(Cmd_Circles, "Resolucion circles", "Set resolution circles"),
                 item(Cmd_Unit_Cells, "Change Unit Cells"),
                 item(Cmd_Dynamic_Cell, "Dynamic Change of Unit Cell"),
                 item(Cmd_Space_Group, "Change Space Group"), item(Cmd_D_Min, "Change d_min"),
                 item(Cmd_XYZ_Limits, "Setting Limits in XYZ"),
                 item(Cmd_ED_Angles, "Change ED-planes angles")}),
          popup("Calculations", {item(Cmd_Determine_Cell, "Determine Unit Cell")}),
          popup("Help",
                {item(Cmd_About, "About Kalvuescope"), item(Cmd_Help, "Kalvuescope Help\bF1")})}});
    // An entry with command 0 is a gap between groups of buttons.
    kit::register_toolbar({Toolbar_Main,
                           "",
                           24,
                           {{Cmd_Open, "Open Data File"},
                            {Cmd_Close, "Close Data File"},
                            {0, ""},
                            {Cmd_Edit_Input, "Edit input file"},
                            {0, ""},
                            {Cmd_Print, "Print Plot"},
                            {0, ""},
                            {Cmd_2D, "2D Visualization"},
                            {Cmd_3D, "3D Visualization"},
                            {0, ""},
                            {Cmd_Help_Button, "Help"},
                            {0, ""},
                            {Cmd_Exit, "Exit of the Kalvue Program"}},
                           "kalvue"});
    kit::register_toolbar({Toolbar_Plane,
                           "",
                           24,
                           {{Cmd_View_A, "View in a*"},
                            {Cmd_View_B, "View in b*"},
                            {Cmd_View_C, "View in c*"},
                            {0, ""},
                            {Cmd_View_User, "View on User choice"},
                            {0, ""},
                            {Cmd_Up, "Up direction"},
                            {Cmd_Down, "Down direction"},
                            {0, ""},
                            {Cmd_Circles_Toggle, "Active the resolution circles"},
                            {0, ""},
                            {Cmd_Observed, "Observed reflections"},
                            {Cmd_Absences, "Show the Systematic abscenses"},
                            {0, ""},
                            {Cmd_Cell_Grid, "Plot reciprocal cell"}},
                           "kalvue"});
    // Cmd_Observed and Cmd_Cell_Grid are on the plane toolbar too, which is why their cases call
    // redraw_view and not one fixed drawing function.
    kit::register_toolbar({Toolbar_3D,
                           "",
                           24,
                           {{Cmd_Observed, "Observed reflections"},
                            {Cmd_Cell_Grid, "Plot reciprocal cell"},
                            {0, ""},
                            {Cmd_Rotate_XY, "Rotation on X or Y axis"},
                            {Cmd_Rotate_Z, "Rotation on Z axis"},
                            {0, ""},
                            {Cmd_Translate, "Traslation"},
                            {Cmd_New_Centre, "Locate new center"},
                            {0, ""},
                            {Cmd_Zoom, "Zoom"}},
                           "kalvue"});
    kit::Dialog_Resource about;
    about.number = About_Dialog;
    about.caption = "About Kalvuescope";
    about.fields = {{1001, w::Field_Kind::Label, "Kalvuescope"},
                    {1180, w::Field_Kind::Label, ""},
                    {1181, w::Field_Kind::Label, ""},
                    {1179, w::Field_Kind::Label, ""},
                    {1, w::Field_Kind::Push_Button, "OK"}};
    kit::register_dialog(about);
    Register_Kalvue_Dialogs();
}

// Resources are registered first, because the window is opened with the numbers of its menu and
// toolbar.
void Open_Kalvue_Main_Window() {
    Register_Kalvue_Resources();
    w::WindowOpen(-1, -1, 0, 0, Main_Menu, "Kalvuescope Program", Toolbar_Main);
    // Ten-thousandths of the width; the last part takes the rest.
    const std::array<int, 7> parts = {900, 5000, 720, 850, 290, 600, 1640};
    // The seven shares add up to 10000; on a width of 1000 pixels the first part would get 90.
    // Labels and values alternate through parts 1 to 6, and the Show functions rely on that
    // numbering.
    w::WindowStatusBarParts(parts);
    w::WindowOutStatusBar(1, "Cell Parameters:");
    w::WindowOutStatusBar(3, "Space group:");
    w::WindowOutStatusBar(5, "HKL:");
    // Stands for "no profile window"; the tests elsewhere ask for a number above 0 before
    // comparing windows.
    kv::Vis_View.profile_window = -1;
    // The data code reports errors and busy periods through these two hooks, so it need not call
    // the window library itself. They are set before the loop starts, and so before any menu
    // command can open a file.
    kv::Error_Box = [](std::string_view text) { lkrn_gui_messages::Error_Message(text); };
    kv::Busy_Cursor = [](bool busy) { w::WCursorShape(busy ? w::CurWait : w::CurArrow); };
}

namespace {

// Button releases are reported only while a drag is on: they are enabled here and disabled again
// when the release arrives. Both kinds of position are kept, because the 3D view measures a drag
// by m.x and m.y while the profile window uses m.gx and m.gy.
void start_drag(const w::Win_Message &m) {
    kv::Visualiser_View &v = kv::Vis_View;
    w::WMessageEnable(w::MouseButUp, 1);
    v.dragging = true;
    v.press_x = m.gx;
    v.press_y = m.gy;
    v.press_ix = m.x;
    v.press_iy = m.y;
}

// The reflection last found under the pointer in the plane view.
kv::Vec3i hover_hkl{};

// Buttons 1 and 3 count, others are ignored. In 3D either one starts a drag. In the plane view
// button 1 selects a reflection and button 3 plots the profile of the one selected before, not of
// the one under the pointer.
void mouse_press(const w::Win_Message &m) {
    kv::Visualiser_View &v = kv::Vis_View;
    if (m.value1 != 1 && m.value1 != 3)
        return;
    if (v.view_3d) {
        start_drag(m);
        return;
    }
    if (!v.view_2d)
        return;
    if (m.value1 == 3) {
        Plot_Reflection_Profile(v.selected_hkl, 0);
        return;
    }
    if (v.profile_window > 0 && m.win == v.profile_window)
        start_drag(m);
    kv::Vec3i hkl{};
    // A miss is stored as (0,0,0), so an earlier selection does not outlive a click on empty
    // space.
    if (!kv::Pick_Plane_Reflection(m.gx, m.gy, hkl))
        hkl = {0, 0, 0};
    v.selected_hkl = hkl;
}

void mouse_move(const w::Win_Message &m) {
    kv::Visualiser_View &v = kv::Vis_View;
    if (v.view_3d) {
        if (!v.dragging)
            return;
        // The press point is moved up after each drawing, so every call gets the step since the
        // last move and not the whole drag: a press at x = 100 followed by moves to 110 and 125
        // gives 10 and then 15.
        kv::Drag_3D_View(m.value1, m.x - v.press_ix, m.y - v.press_iy, w::WInfoWindowWidth(0),
                         w::WInfoWindowHeight(0), m.gx, m.gy);
        Draw_3D_View();
        v.press_ix = m.x;
        v.press_iy = m.y;
        v.press_x = m.gx;
        v.press_y = m.gy;
        return;
    }
    if (!v.view_2d)
        return;
    // Between reflections the status bar keeps the last one.
    kv::Vec3i hkl{};
    // Only window 0 shows the section, so a pointer over the profile window leaves hover_hkl and
    // the status bar alone.
    if (m.win == 0 && kv::Pick_Plane_Reflection(m.gx, m.gy, hkl)) {
        hover_hkl = hkl;
        Show_Hkl_Status(hkl[0], hkl[1], hkl[2]);
    }
    if (!v.dragging)
        return;
    // A drag in the profile window turns its surface by 2 degrees a move.
    const float dx = m.gx - v.press_x, dy = m.gy - v.press_y;
    // Only the direction of the move counts, not its length. The azimuth wraps at a full turn, 358
    // + 2 giving 0, and may be negative, since fmod keeps the sign. The elevation stops at its
    // ends: 44 + 2 gives 45.
    v.profile_azimuth = std::fmod(v.profile_azimuth + (dx > 0 ? 2.0f : -2.0f), 360.0f);
    v.profile_elevation = std::clamp(v.profile_elevation + (dy > 0 ? 2.0f : -2.0f), 0.0f, 45.0f);
    v.press_x = m.gx;
    v.press_y = m.gy;
    Plot_Reflection_Profile(hover_hkl, 1);
}

} // namespace

// Brings state, messages, window and menu to their start. Field and mouse move messages are
// switched on here and off again on both ways out of Kalvue_Message.
void Kalvue_Loop_Start() {
    ui.exit_request = 0;
    kv::Reset_Kalvue_State();
    w::WMessageEnable(w::FieldChanged, 1);
    w::WMessageEnable(w::MouseMove, 1);
    Clear_Graphics_Area();
    Draw_Title_Screen();
    enable({Cmd_Close, Cmd_Print, Cmd_2D, Cmd_3D}, false);
    kv::Vis_View.dragging = false;
}

// Handles one message and returns true when the loop should end, which happens on Cmd_Exit or a
// close request for window 0. The message is stored in ui first, because Kalvue_Menu_Command takes
// its command from there.
bool Kalvue_Message(int itype, const w::Win_Message &m) {
    kv::Visualiser_View &v = kv::Vis_View;
    ui.message_kind = itype;
    ui.message = m;
    switch (itype) {
    case w::MenuSelect:
        Kalvue_Menu_Command();
        if (ui.exit_request == 1) {
            w::WMessageEnable(w::MouseMove, 0);
            w::WMessageEnable(w::FieldChanged, 0);
            return true;
        }
        break;
    case w::PushButton:
        modeless_button(m);
        break;
    case w::Expose:
        // The section is drawn afresh, while the 3D picture is copied back from its bitmap. In 3D
        // without a bitmap nothing is done, and with no view open the title returns.
        if (v.view_2d)
            Draw_Section_View();
        else if (v.view_3d && v.backing_bitmap > 0)
            w::WBitmapPut(v.backing_bitmap);
        else if (!v.view_3d)
            Draw_Title_Screen();
        break;
    case w::Resize:
        // A new window size changes the scale of the section, so its units are fitted before
        // drawing. The 3D view needs a bitmap of the new size before it is drawn.
        if (v.view_2d) {
            Fit_View_Units();
            Draw_Section_View();
        } else if (v.view_3d) {
            new_backing_bitmap();
            Draw_3D_View();
        } else {
            Draw_Title_Screen();
        }
        break;
    case w::MouseButDown:
        mouse_press(m);
        break;
    case w::MouseButUp:
        if (v.view_3d || (v.profile_window > 0 && m.win == v.profile_window)) {
            w::WMessageEnable(w::MouseButUp, 0);
            v.dragging = false;
        }
        break;
    case w::MouseMove:
        mouse_move(m);
        break;
    case w::FieldChanged:
        Kalvue_Field_Changed();
        break;
    case w::CloseRequest:
        // The windows with a known number are tested first, because whatever is left over is taken
        // for an editor. The profile handle goes back to -1, so later messages are not matched to
        // a closed window.
        if (v.profile_window > 0 && m.win == v.profile_window) {
            w::WindowCloseChild(v.profile_window);
            v.profile_window = -1;
        } else if (lkrn_gui_messages::Info_Window_State.handle > 0 &&
                   m.win == lkrn_gui_messages::Info_Window_State.handle) {
            lkrn_gui_messages::Close_Info_Window();
        } else if (m.win == 0) {
            w::WMessageEnable(w::MouseMove, 0);
            w::WMessageEnable(w::FieldChanged, 0);
            return true;
        } else {
            // An editor window: only it goes.
            w::WindowCloseChild(m.win);
        }
        break;
    default:
        break;
    }
    return false;
}

void Kalvue_Event_Loop() {
    Kalvue_Loop_Start();
    for (;;) {
        int itype = 0;
        w::Win_Message m;
        w::WMessage(itype, m);
        if (Kalvue_Message(itype, m))
            return;
    }
}

// Runs a command as if it had been chosen in the menu. The stored message is emptied first, so
// nothing from the message before it can be mistaken for part of this one.
void Kalvue_Run_Command(int command) {
    ui.message_kind = w::MenuSelect;
    ui.message = {};
    ui.message.value1 = command;
    Kalvue_Menu_Command();
}

// The command is copied from ui at the top, as later cases still need it after a dialog has run.
// ui.message must therefore be set beforehand, by Kalvue_Message or Kalvue_Run_Command.
void Kalvue_Menu_Command() {
    kv::Visualiser_View &v = kv::Vis_View;
    kv::Visualiser_Data &d = kv::Vis_Data;
    ui.exit_request = 0;
    const int command = ui.message.value1;
    switch (command) {
    case Cmd_About:
        Kalvue_About_Box();
        break;
    case Cmd_Open:
        open_sequence();
        break;
    case Cmd_Export_PS:
        hard_copy(w::HcPostScript, lkrn_text::trimmed_right(ui.export_base) + ".ps");
        break;
    case Cmd_Export_Vector:
        // The metafile of the other platform: a scalable vector file.
        hard_copy(w::HcSVG, lkrn_text::trimmed_right(ui.export_base) + ".svg");
        break;
    case Cmd_Close:
        close_sequence();
        break;
    case Cmd_I_Obs:
        intensity_kind(0, Cmd_I_Obs);
        break;
    case Cmd_I_Calc:
        intensity_kind(1, Cmd_I_Calc);
        break;
    case Cmd_I_Diff:
        intensity_kind(2, Cmd_I_Diff);
        break;
    case Cmd_Editor_File: {
        ui.editor_file.clear();
        std::string name;
        w::WSelectFile("All files|*.*|", w::LoadDialog, name, "Editing-a-File");
        // An exit button of 1 means the choice was confirmed. Otherwise editor_file stays empty
        // and no editor opens.
        if (w::WInfoDialog(w::ExitButtonCommon) == 1)
            ui.editor_file = name;
        if (!lkrn_text::trim(ui.editor_file).empty())
            open_editor(ui.editor_file);
        break;
    }
    case Cmd_View_A:
        // The view already shown is not built again; its mark tells.
        if (!checked(Cmd_View_A))
            direction({0, 1, 0}, {0, 0, 1}, 1, Cmd_View_A);
        break;
    case Cmd_View_B:
        if (!checked(Cmd_View_B))
            direction({1, 0, 0}, {0, 0, 1}, 2, Cmd_View_B);
        break;
    case Cmd_View_C:
        if (!checked(Cmd_View_C))
            direction({1, 0, 0}, {0, 1, 0}, 3, Cmd_View_C);
        break;
    case Cmd_View_User:
        // Works as a switch: a second click leaves the user's plane and goes back to the c*
        // section.
        if (checked(Cmd_View_User))
            direction({1, 0, 0}, {0, 1, 0}, 3, Cmd_View_C);
        else
            user_plane_sequence();
        break;
    case Cmd_Circles: {
        const float old_d_min = d.d_min;
        Resolution_Circles_Dialog();
        // The dialog can change d_min, on which the points depend. A change from 0.80 to 0.75
        // rebuilds them; one from 0.80 to 0.805 is within the tolerance and only the drawing is
        // renewed.
        if (std::abs(d.d_min - old_d_min) > 0.01f) {
            if (!build_plane())
                break;
            Fit_View_Units();
        }
        Draw_Section_View();
        break;
    }
    case Cmd_Unit_Cells:
    case Cmd_Space_Group: {
        // Stays at -1 unless the dialog reports a change, and only then is the view rebuilt.
        int result = -1;
        if (command == Cmd_Unit_Cells)
            Unit_Cells_Dialog(result);
        else
            Space_Group_Dialog(result);
        if (result != -1)
            regenerate_view();
        break;
    }
    case Cmd_D_Min:
    case Cmd_XYZ_Limits: {
        int result = -1;
        if (command == Cmd_D_Min)
            Resolution_Wavelength_Dialog(result);
        else
            XYZ_Limits_Dialog(result);
        unzoom_cell_axes();
        if (result != -1)
            regenerate_view();
        break;
    }
    case Cmd_ED_Angles:
        ED_Plane_Angles_Dialog();
        ui.angles_dialog_open = true;
        break;
    case Cmd_Dynamic_Cell:
        Dynamic_Cell_Dialog();
        break;
    case Cmd_Up:
        // Kinds 1 to 3 map to indices 0 to 2; the test keeps any other kind from reaching outside
        // the arrays. The layer stops at its limit: with a maximum of 3, layer 3 stays 3. Down
        // mirrors this with the minimum.
        if (v.section_kind >= 1 && v.section_kind <= 3) {
            const auto k = static_cast<std::size_t>(v.section_kind - 1);
            v.layer[k] = std::min(v.layer[k] + 1, v.layer_max[k]);
        }
        Draw_Section_View();
        break;
    case Cmd_Down:
        if (v.section_kind >= 1 && v.section_kind <= 3) {
            const auto k = static_cast<std::size_t>(v.section_kind - 1);
            v.layer[k] = std::max(v.layer[k] - 1, v.layer_min[k]);
        }
        Draw_Section_View();
        break;
    case Cmd_Observed:
        v.show_intensities = !v.show_intensities;
        check({Cmd_Observed}, v.show_intensities);
        redraw_view();
        break;
    case Cmd_Absences:
        v.show_absences = !v.show_absences;
        check({Cmd_Absences}, v.show_absences);
        Draw_Section_View();
        break;
    case Cmd_Cell_Grid:
        if (!checked(Cmd_Cell_Grid)) {
            check({Cmd_Cell_Grid}, true);
            v.show_cell_grid = true;
            // In 3D the grid comes with the cells dialog. The mark and flags are set before it
            // opens, and modeless_button clears them when it is closed by its own button.
            if (v.view_3d) {
                v.cell_shown[0] = true;
                ui.cells_dialog_open = true;
                Reciprocal_Cells_Dialog();
            }
        } else {
            check({Cmd_Cell_Grid}, false);
            v.show_cell_grid = false;
            if (v.view_3d) {
                v.cell_shown[0] = false;
                ui.cells_dialog_open = false;
            }
        }
        redraw_view();
        break;
    case Cmd_Circles_Toggle:
        v.show_circles = !v.show_circles;
        check({Cmd_Circles_Toggle}, v.show_circles);
        Draw_Section_View();
        break;
    case Cmd_3D:
        if (!checked(Cmd_3D))
            three_d_sequence();
        break;
    case Cmd_Determine_Cell: {
        bool found = false; // the menu shows nothing on failure; the console has the report
        kv::Find_Cells_From_ED_Planes(found);
        break;
    }
    case Cmd_Exit:
        // Only asks for the exit; Kalvue_Message sees the flag on return and ends the loop, so
        // settings can still be written.
        ui.exit_request = 1;
        break;
    case Cmd_Edit_Input:
        open_editor(d.input_file);
        break;
    case Cmd_Rotate_Z:
    case Cmd_Rotate_XY:
    case Cmd_Zoom:
    case Cmd_Translate:
        if (!checked(command))
            mouse_mode(command);
        break;
    case Cmd_2D:
        if (!checked(Cmd_2D))
            plane_view_sequence();
        break;
    case Cmd_New_Centre:
        // Puts the picture back in the middle and the mouse back to turning it. Zoom is left as it
        // is.
        mouse_mode(Cmd_Rotate_XY);
        v.shift_x = v.shift_y = 0.0f;
        Draw_3D_View();
        break;
    case Cmd_Print:
        w::IGrHardCopySelect(w::HcPrinter);
        w::IGrHardCopyOptions(5, 1);
        w::IGrHardCopy("S");
        Draw_Section_View();
        w::IGrHardCopy("E");
        break;
    default:
        // Help, List Reflections, and the dialogs of the 3D view's work.
        break;
    }
}

// Leaves the chosen name in input_file, or an empty one after a cancel, and returns no status of
// its own.
void Select_Kalvue_Input_File() {
    kv::Visualiser_Data &d = kv::Vis_Data;
    d.input_file.clear();
    std::error_code ec;
    // The dialog starts in the working folder. If that cannot be found the path is empty and the
    // bare pattern "*.lkf" remains.
    std::string name = (fs::current_path(ec) / "*.lkf").string();
    w::WSelectFile("Kalvuescope File|*.lkf|", w::LoadDialog, name, "Kalvue Files");
    if (w::WInfoDialog(w::ExitButtonCommon) != 1)
        return;
    // The folder of the choice becomes the working folder, as the dialog leaves it elsewhere,
    // so that the file and the data files it names are found by their own names.
    const fs::path chosen(lkrn_text::trimmed(name));
    // A choice of "/data/run1.lkf" makes "/data" the working folder and "run1.lkf" the input file.
    // A bare name has no parent path and leaves the folder unchanged.
    if (chosen.has_parent_path())
        fs::current_path(chosen.parent_path(), ec);
    d.input_file = chosen.filename().string();
}

// Lengths take 12 columns with 4 decimals and angles 8 columns with 2, so 90 becomes "   90.00".
// Only the right end is trimmed, which keeps the columns in place from one cell to the next.
std::string Cell_Status_Text(const lkrn_crystal_metrics::Cell_Type &cell) {
    return lkrn_text::trimmed_right(
        rt::write_fmt("(3f12.4,3f8.2)", {cell.cell[0], cell.cell[1], cell.cell[2], cell.ang[0],
                                         cell.ang[1], cell.ang[2]}));
}

// Each index is written in five columns, stripped of its blanks and joined with two spaces: 1, -2,
// 10 gives "1  -2  10".
std::string Hkl_Status_Text(int h, int k, int l) {
    std::string text;
    for (int x : {h, k, l}) {
        if (!text.empty())
            text += "  ";
        text += lkrn_text::trimmed(rt::write_fmt("(i5)", {x}));
    }
    return text;
}

void Show_Cell_Status(const lkrn_crystal_metrics::Cell_Type &cell) {
    w::WindowOutStatusBar(2, Cell_Status_Text(cell));
}

// Falls back from the Hermann-Mauguin symbol to the Hall symbol and then to a fixed word, so the
// part is not left blank when a file gives no symbol.
void Show_Space_Group_Status(const lkrn_crystallographic_symmetry::Space_Group_Type &group) {
    std::string text = lkrn_text::trimmed(group.HM_Symbol);
    if (text.empty())
        text = lkrn_text::trimmed(group.Hall_Symbol);
    if (text.empty())
        text = "Unknown";
    w::WindowOutStatusBar(4, text);
}

void Show_Hkl_Status(int h, int k, int l) {
    w::WindowOutStatusBar(6, Hkl_Status_Text(h, k, l));
}

// Basis, kind and layer are kept, so the same section comes back with the new data. If the build
// fails, neither the fit nor the drawing is done.
void Regenerate_Plane_View() {
    if (!build_plane())
        return;
    Fit_View_Units();
    Draw_Section_View();
}

// The points come from the source that was loaded: ED planes first, then angles, and the lattice
// list if neither flag is set. Unlike on opening, the first two builders are handed
// view_reference, so Rotate_Reference_Basis has to run before them.
void Regenerate_3D_View() {
    kv::Visualiser_Data &d = kv::Vis_Data;
    kv::Rotate_Reference_Basis();
    if (d.ed_loaded)
        kv::Build_ED_Points(d.ed_planes, d.n_ed_planes, d.d_min, kv::Vis_View.view_reference);
    else if (d.angles_loaded)
        kv::Spots_From_Angles(kv::Vis_View.view_reference);
    else
        kv::Build_Lattice_List();
    Fit_View_Units();
    new_backing_bitmap();
    Draw_3D_View();
}

// Settings and command line are read before the window opens, and settings are written once the
// loop has ended, so changes made during the session are included. The argument list starts at
// argv + 1 to leave out the program name, which requires argc to be at least 1.
int kalvue_main(int argc, char **argv) {
    return kit::kit_main(argc, argv, [argc, argv] {
        kv::Read_Kalvue_Settings();
        kv::Read_Kalvue_Command_Line(std::vector<std::string>(argv + 1, argv + argc));
        Open_Kalvue_Main_Window();
        Kalvue_Event_Loop();
        kv::Write_Kalvue_Settings();
        w::WindowClose();
        return 0;
    });
}

} // namespace lkrn_kalvue
