// The 3D model window: its opening, message loop, command table, the light, view and scale
// dialogs, printing, the .w3d save and the closing back to the plotter's plot mode.
#include <algorithm>
#include <cmath>
#include <string>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/w3d.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter/drawing/plot_canvas.h"
#include "plotter/drawing/plot_engine.h"
#include "plotter/menus/recent_files_menu.h"
#include "plotter/state/plot_config.h"
#include "plotter/state/plot_state.h"
#include "plotter/window/external_programs.h"
#include "plotter/window/model3d/vuviz_3dmodel.h"
#include "plotter/window/plot_menus.h"
#include "plotter/window/win_root.h"

namespace lkrn_plotter::vuviz_3dmodel {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace rt = lkrn_runtime;
using lkrn_gui_messages::Error_Message;
using lkrn_text::trim;

namespace {

// The position in this array is the render_method value, and command() gets the same value as the
// menu id minus 40050. The ids must therefore stay consecutive and in this order: 40054 is entry 4
// and method 4.
constexpr int Render_Items[6] = {40050, 40051, 40052, 40053, 40054, 40055};
// Shared by the light and view dialogs, which both run through control_loop; that loop ends on
// this button.
constexpr int Close_Button = 1257;
constexpr int Ok_Button = 1, Cancel_Button = 2;
// Dialog 130: the light.
constexpr int Light_Elevation_Bar = 1258, Light_Rotation_Bar = 1259;
constexpr int Light_X = 1271, Light_Y = 1272, Light_Z = 1293, Light_Picture = 1045;
// Dialog 123: the eye.
constexpr int View_Elevation_Bar = 1263, View_Rotation_Bar = 1265, View_Distance_Bar = 1262;
constexpr int Eye_X = 1268, Eye_Y = 1269, Eye_Z = 1270, View_Picture = 1311;
// Dialog 131: the scale factors; 132: the layer's counts.
constexpr int Scale_X = 1308, Scale_Y = 1309, Scale_Z = 1310;
// In the order of W3dInfo's arguments 1 to 4, which the labels of the info dialog name as
// vertices, facets, max. vertices and max. facets. Reordering this array puts the counts under the
// wrong labels.
constexpr int Info_Fields[4] = {1246, 1261, 1312, 1313};

// The cast cuts toward zero and does not round, so 11.9 shows as 11 and -0.7 as 0. The texts are
// for display only; the state keeps the full float.
std::string int_text(float v) {
    return rt::int_text(static_cast<int>(v));
}

// For changes that go into the model itself: scale, smoothing and colours. Changes of light, eye
// or render method call Render_Model3D alone and keep the built model.
void rebuild_and_render() {
    Build_Model3D();
    Render_Model3D();
}

// Stores the method and makes the six menu items act as one choice: method 4 checks 40054 and
// unchecks the other five. It draws nothing, so a caller with a model on screen renders
// afterwards.
void set_render_method(int method) {
    Model3D.render_method = method;
    for (int k = 0; k < 6; ++k)
        w::WMenuSetState(Render_Items[k], w::ItemChecked, k == method ? 1 : 0);
}

// Shows the light position already held in the state, so Update_Light_Position has to run first.
// The bitmap is created on the first call, when its handle is still 0, and later calls draw into
// the same one.
void light_diagram() {
    auto &s = Model3D;
    w::WDialogSelect(Light_Dialog);
    w::WDialogPutString(Light_X, int_text(s.light[0]));
    w::WDialogPutString(Light_Y, int_text(s.light[1]));
    w::WDialogPutString(Light_Z, int_text(s.light[2]));
    if (s.light_bitmap == 0)
        w::WBitmapCreate(s.light_bitmap, 300, 100);
    Draw_Position_Diagram(s.light_bitmap, s.light_rotation, s.light_elevation);
    // Selected again after the drawing, so that the picture goes into this dialog whatever the
    // drawing left selected.
    w::WDialogSelect(Light_Dialog);
    w::WDialogPutBitmap(Light_Picture, s.light_bitmap);
}

// The counterpart of light_diagram for the eye. It also writes the angles to the model window's
// status bar, which is why it selects that window midway and then goes back to the dialog.
void view_diagram() {
    auto &s = Model3D;
    w::WDialogSelect(View_Dialog);
    w::WDialogPutString(Eye_X, int_text(s.eye[0]));
    w::WDialogPutString(Eye_Y, int_text(s.eye[1]));
    w::WDialogPutString(Eye_Z, int_text(s.eye[2]));
    w::WindowSelect(s.window);
    w::WindowOutStatusBar(3, " Rotation : " + int_text(s.view_rotation));
    w::WindowOutStatusBar(4, " Elevation : " + int_text(s.view_elevation));
    if (s.view_bitmap == 0)
        w::WBitmapCreate(s.view_bitmap, 300, 100);
    Draw_Position_Diagram(s.view_bitmap, s.view_rotation, s.view_elevation);
    w::WDialogSelect(View_Dialog);
    w::WDialogPutBitmap(View_Picture, s.view_bitmap);
}

// The control dialogs' own loop: each trackbar change goes to set, then the picture and
// the model follow, until the close button or the dialog's close.
template <class Set, class Draw> void control_loop(int dialog, Set set, Draw draw) {
    // Trackbar messages are switched on just for the life of this loop and off again at its end.
    // The loop runs nested inside Model3D_Main's own, so that one handles nothing until the dialog
    // is closed.
    w::WMessageEnable(w::FieldChanged, 1);
    for (;;) {
        int itype = 0;
        w::Win_Message m;
        w::WMessage(itype, m);
        // Messages for any other window, the model window included, are taken and dropped here, so
        // its menu has no effect while a control dialog is open.
        if (m.win != dialog)
            continue;
        if (itype == w::FieldChanged) {
            int value = 0;
            w::WDialogSelect(dialog);
            w::WDialogGetTrackBar(m.value1, value);
            set(m.value1, static_cast<float>(value));
            // The order matters: set has stored the new angle and recomputed the position, draw
            // shows that position in the dialog, and the render then uses it. No rebuild is
            // needed, since only light or eye has moved.
            draw();
            Render_Model3D();
        } else if ((itype == w::PushButton && (m.value1 == Close_Button || m.value1 == 2)) ||
                   itype == w::CloseRequest) {
            break;
        }
    }
    // The unload acts on the selected dialog, so this one is selected first; the drawing and
    // rendering in the loop may have worked on other targets.
    w::WDialogSelect(dialog);
    w::WDialogUnload();
    w::WMessageEnable(w::FieldChanged, 0);
}

// Each range is set before its bar's value, so the value is placed on the right scale. The
// position is computed before the first diagram, which reads it. Changes apply at once and closing
// the dialog keeps them; there is no cancel that restores the old light.
void light_control() {
    auto &s = Model3D;
    w::WDialogLoad(Light_Dialog);
    w::WDialogTitle(std::string(trim(Plot_Config.ProgramName)) + " 3D Light Control");
    w::WDialogRangeTrackBar(Light_Elevation_Bar, -90, 90);
    w::WDialogRangeTrackBar(Light_Rotation_Bar, -180, 180);
    w::WDialogPutTrackBar(Light_Elevation_Bar, static_cast<int>(s.light_elevation));
    w::WDialogPutTrackBar(Light_Rotation_Bar, static_cast<int>(s.light_rotation));
    Update_Light_Position();
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    light_diagram();
    control_loop(
        Light_Dialog,
        [&](int field, float v) {
            if (field == Light_Elevation_Bar)
                s.light_elevation = v;
            else if (field == Light_Rotation_Bar)
                s.light_rotation = v;
            Update_Light_Position();
        },
        light_diagram);
}

// Built like light_control, with the distance from 2 to 30 as a third bar. Changes take effect as
// the bars move and stay when the dialog closes.
void view_control() {
    auto &s = Model3D;
    w::WDialogLoad(View_Dialog);
    w::WDialogTitle(std::string(trim(Plot_Config.ProgramName)) + " 3D Obs. Control");
    w::WDialogRangeTrackBar(View_Elevation_Bar, -90, 90);
    w::WDialogRangeTrackBar(View_Rotation_Bar, -180, 180);
    w::WDialogRangeTrackBar(View_Distance_Bar, 2, 30);
    // The bar holds whole degrees: the opening elevation of 22.5 puts it at 22, while the state
    // stays at 22.5 until this bar is moved.
    w::WDialogPutTrackBar(View_Elevation_Bar, static_cast<int>(s.view_elevation));
    w::WDialogPutTrackBar(View_Rotation_Bar, static_cast<int>(s.view_rotation));
    w::WDialogPutTrackBar(View_Distance_Bar, static_cast<int>(s.view_distance));
    Update_Eye_Position();
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    view_diagram();
    control_loop(
        View_Dialog,
        [&](int field, float v) {
            // The bar reaches the poles but the stored elevation does not: 90 becomes 89.9 and -90
            // becomes -89.9. The light's elevation has no such limit.
            if (field == View_Elevation_Bar)
                s.view_elevation = std::clamp(v, -89.9f, 89.9f);
            else if (field == View_Rotation_Bar)
                s.view_rotation = v;
            else if (field == View_Distance_Bar)
                s.view_distance = v;
            Update_Eye_Position();
        },
        view_diagram);
}

// Unlike the light and view controls this dialog is modal, and nothing changes until OK. The three
// factors are taken together or not at all: if the check refuses them, the old ones stay and the
// model is not rebuilt.
void scale_dialog() {
    auto &s = Model3D;
    w::WDialogLoad(Scale_Dialog);
    w::WDialogPutReal(Scale_X, s.scale_x);
    w::WDialogPutReal(Scale_Y, s.scale_y);
    w::WDialogPutReal(Scale_Z, s.scale_z);
    w::WDialogShow(-1, -1, 0, w::Modal);
    if (w::WInfoDialog(w::ExitButton) == Ok_Button) {
        float x = 0, y = 0, z = 0;
        // The fields are read while the dialog is still loaded; the unload below comes before the
        // check, so neither the error message nor the rebuild happens with the dialog open.
        w::WDialogGetReal(Scale_X, x);
        w::WDialogGetReal(Scale_Y, y);
        w::WDialogGetReal(Scale_Z, z);
        w::WDialogUnload();
        if (Scale_Factors_Valid(x, y, z)) {
            s.scale_x = x;
            s.scale_y = y;
            s.scale_z = z;
            rebuild_and_render();
        } else {
            Error_Message("Invalid value. Try again.");
        }
        return;
    }
    w::WDialogUnload();
}

void info_dialog() {
    w::WDialogLoad(Info_Dialog);
    for (int k = 0; k < 4; ++k)
        w::WDialogPutInteger(Info_Fields[k], w::W3dInfo(k + 1));
    w::WDialogShow(-1, -1, 0, w::Modal);
    w::WDialogUnload();
}

// Explains the format first, then asks for the name. Leaving the file selector with anything but
// its confirm button writes nothing. The name passes through W3d_File_Name before the save, and
// the error message shows that final name.
void save_w3d() {
    w::WMessageBox(w::OKOnly, w::InformationIcon, 1,
                   "The model is saved as a file with extension .w3d, which an outside 3D-model "
                   "viewer can show, turn and convert to other picture formats.",
                   "Information");
    std::string name;
    w::WSelectFile("Winteracter 3D model files|*.w3d|", w::SaveDialog, name, "Save 3D model file");
    if (w::WInfoDialog(w::ExitButtonCommon) != 1)
        return;
    name = W3d_File_Name(lkrn_text::fit(name, 250));
    // A save the disk refused must not pass for a saved model.
    if (!w::W3dSave(name))
        Error_Message("Error writing the 3D model file " + name);
}

// Prints by rendering the scene a second time between the start "S" and the end "E" of a hard
// copy. An unknown system tag stops it before any printer is selected.
void print_model() {
    const auto &s = Model3D;
    const std::string tag(trim(Plot_Config.OsTag));
    if (tag != "LINU" && tag != "MACO" && tag != "WIND") {
        Error_Message("Error detecting the Operating System");
        return;
    }
    // Every system prints through its print dialog: a printer, or a PDF file it offers.
    w::IGrHardCopySelect(w::HcPrinter);
    w::IGrSelect(w::DrawWin, s.window);
    // A failed start has two meanings. If the print dialog was confirmed (exit button 1), the
    // printing itself failed and is reported; otherwise the user cancelled, and the function
    // returns silently.
    if (!w::IGrHardCopy("S")) {
        if (w::WInfoDialog(w::ExitButtonCommon) == 1)
            Error_Message("Error writing the print file ");
        return;
    }
    // Edge colour, light and eye are set anew from the state before the render, so the print shows
    // the current view. The caption is drawn before the "E" call, so it belongs to the same page.
    w::W3dColour(s.edge_colour);
    w::W3dLight(s.light[0], s.light[1], s.light[2]);
    w::W3dEye(s.eye[0], s.eye[1], s.eye[2]);
    w::W3dRender(s.render_method);
    Draw_Plot_Caption();
    if (!w::IGrHardCopy("E"))
        Error_Message("Error writing the print file ");
}

// The step is positive each time, so choosing a speed also sets the direction back to clockwise:
// after -5, Medium gives 2 and not -2. The last argument is the timer's number 1, which
// Model3D_Main looks for when a timer message arrives.
void play(float step) {
    Model3D.animation_step = step;
    w::WMessageTimer(30, 1, 1);
}

// Returns false when the window is to close.
bool command(int id) {
    // Only the exit item 40041 returns false. An id without a case does nothing and keeps the
    // window open.
    auto &s = Model3D;
    switch (id) {
    case 40032:
        w::WMessageBox(w::OKOnly, w::InformationIcon, 1,
                       "This option is not working presently, please use the W3D option. ",
                       "Information");
        break;
    case 40223:
        save_w3d();
        break;
    case 40039:
        print_model();
        break;
    case 40041:
        return false;
    case 40050:
    case 40051:
    case 40052:
    case 40053:
    case 40054:
    case 40055:
        set_render_method(id - 40050);
        Render_Model3D();
        break;
    case 40046:
        light_control();
        break;
    case 40047:
        view_control();
        break;
    case 40062:
        scale_dialog();
        break;
    case 40061:
        Smooth_Model3D_Grid();
        rebuild_and_render();
        break;
    case 40063:
    case 40048: {
        // The reference picks which colour the two items share this code for: 40063 the material,
        // 40048 the edges. The selector works on a copy, so cancelling leaves the state untouched
        // and skips the rebuild.
        int &colour = id == 40063 ? s.model_colour : s.edge_colour;
        int chosen = colour;
        w::WSelectColour(chosen);
        if (w::WInfoDialog(w::ExitButtonCommon) == 1) {
            colour = chosen;
            rebuild_and_render();
        }
        break;
    }
    case 40040:
        play(5);
        break;
    case 40060:
        play(2);
        break;
    case 40071:
        play(1);
        break;
    case 40073:
        // Taking the absolute value makes the choice repeatable: -5 becomes 5, and 5 stays 5.
        // Plain negation would flip the direction at each click. The speed and the timer are left
        // as they are.
        s.animation_step = std::abs(s.animation_step);
        break;
    case 40074:
        s.animation_step = -std::abs(s.animation_step);
        break;
    case 40059:
        w::WMessageTimer(0, 1);
        break;
    case 40065:
        Run_External_Command(40130);
        break;
    case 40078:
        info_dialog();
        break;
    case 40066:
        Plotter_About_Dialog();
        break;
    default:
        break;
    }
    return true;
}

// Opens the child window and puts light, view and scale back to fixed starting values, so settings
// from an earlier opening do not carry over. The two colours are not touched here. Nothing is
// rendered yet, as the model is built afterwards by Model3D_Main.
void open_window() {
    auto &s = Model3D;
    const auto &c = Plot_Config;
    const auto &ps = Plot_State;
    w::WindowOpenChild(s.window, 0, 0, 800, 600,
                       std::string(trim(c.ProgramName)) + " " + std::string(trim(c.VersionText)),
                       Model3D_Menu);
    // The five widths add up to 10000. Parts 3 and 4 later take the rotation and elevation from
    // view_diagram.
    const int parts[5] = {4500, 1500, 1500, 1500, 1000};
    w::WindowStatusBarParts(parts);
    w::WindowOutStatusBar(5, "Model 3D");
    // Hidden lines and Phong shading, methods 1 and 5, cannot be chosen from the menu, although
    // command() has cases for them.
    w::WMenuSetState(40051, w::ItemEnabled, 0);
    w::WMenuSetState(40055, w::ItemEnabled, 0);
    w::IGrSelect(w::DrawWin, s.window);
    w::IGrArea(0, 0, 1, 1);
    // The window takes the plot page's units, so mouse positions arrive in page coordinates;
    // Model3D_Main relies on this when it passes the page width and height to Drag_View.
    w::IGrUnits(ps.PageXmin, ps.PageYmin, ps.PageXmax, ps.PageYmax);
    w::W3dBackground(Background_Colour);
    w::W3dSelectWindow(s.window);
    set_render_method(4);
    s.light_elevation = 45;
    s.light_rotation = 0;
    s.light_distance = 12;
    s.view_elevation = 22.5f;
    s.view_rotation = -45;
    s.view_distance = 20;
    s.scale_x = s.scale_y = s.scale_z = 1;
    s.dragging = false;
    // Both positions are derived from the angles and distances, so these calls must follow the
    // assignments above.
    Update_Eye_Position();
    Update_Light_Position();
}

// Lets go of the window as 3D target before closing it, clears the handle, and returns to the root
// window. The menus then follow the plot mode that was active before, with two spellings accepted
// for the 2D contour. Every branch, the fault included, ends with the recent files updated and the
// plot redrawn.
void close_window() {
    auto &s = Model3D;
    w::W3dSelectWindow(0);
    w::WindowCloseChild(s.window);
    s.window = 0;
    w::WindowSelect(0);
    const std::string mode(trim(Plot_State.PlotMode));
    if (mode == "multi") {
        Set_Menus_Multi();
    } else if (mode == "graph2dcontour" || mode == "graph_2dcontour") {
        Set_Menus_Graph2DContour();
    } else if (mode == "graph3d") {
        Set_Menus_Graph3D();
    } else if (mode == "graph3dsurf") {
        Set_Menus_Graph3DSurf();
    } else {
        // The profiles stay loaded: tell the fault and start the menus afresh.
        Error_Message("Fault: /vuviz_3dmodel/Model3D_Main/019");
        Set_Menus_Initial();
    }
    Update_Recent_Files_Menu();
    Plot_Draw();
}

} // namespace

// Runs the window from opening to closing and returns only then. The grid is smoothed once before
// the first build. The loop ends by the exit item or a close request, and both ways lead through
// the same cleanup.
void Model3D_Main() {
    auto &s = Model3D;
    open_window();
    Smooth_Model3D_Grid();
    rebuild_and_render();
    for (;;) {
        int itype = 0;
        w::Win_Message m;
        w::WMessage(itype, m);
        // Tested ahead of the window filter, so an animation step is taken whichever window the
        // timer message names. Each expiry of timer 1 turns the view by the signed step, then
        // recomputes the eye before rendering.
        if (itype == w::TimeExpired) {
            if (m.value1 == 1) {
                s.view_rotation = Animated_Rotation(s.view_rotation, s.animation_step);
                Update_Eye_Position();
                Render_Model3D();
            }
            continue;
        }
        if (m.win != s.window)
            continue;
        if (itype == w::MenuSelect) {
            if (!command(m.value1))
                break;
        } else if (itype == w::MouseButDown) {
            // Button 1 starts a drag: movement and release messages are enabled only from here
            // until the release, and the start point is kept in the state. Buttons 4 and 5 are the
            // wheel and change the distance instead.
            if (m.value1 == 1) {
                w::WMessageEnable(w::MouseButUp, 1);
                w::WMessageEnable(w::MouseMove, 1);
                s.last_x = m.gx;
                s.last_y = m.gy;
                s.dragging = true;
            } else if (m.value1 == 4 || m.value1 == 5) {
                s.view_distance = Wheel_Distance(s.view_distance, m.value1);
                Update_Eye_Position();
                Render_Model3D();
            }
        } else if (itype == w::MouseButUp) {
            w::WMessageEnable(w::MouseButUp, 0);
            w::WMessageEnable(w::MouseMove, 0);
            s.dragging = false;
        } else if (itype == w::MouseMove && s.dragging) {
            const auto &ps = Plot_State;
            Drag_View(m.gx, m.gy, ps.PageXmax - ps.PageXmin, ps.PageYmax - ps.PageYmin);
            Render_Model3D();
        } else if (itype == w::Expose || itype == w::Resize) {
            // The built model is still valid when the window is uncovered or resized, so drawing
            // it again is enough.
            Render_Model3D();
        } else if (itype == w::CloseRequest) {
            break;
        }
    }
    // A close request can arrive in the middle of a drag, before the release has switched these
    // messages off, so they are disabled here before control returns to the plotter.
    w::WMessageEnable(w::MouseButUp, 0);
    w::WMessageEnable(w::MouseMove, 0);
    close_window();
}

// Describes the menu and the four dialogs under the numbers the code above uses. An item added to
// the menu needs a case in command(), and a field read or filled above must appear here with the
// same id.
void Register_Model3D_Resources() {
    using K = kit::Field_Kind;
    using kit::Menu_Item;
    const auto item = [](int id, const char *text) {
        return Menu_Item{id, text, "", false, true, {}};
    };
    // A default Menu_Item, with no text of its own, serves as the dividing line in the menus
    // below.
    const Menu_Item separator{};
    kit::register_menu(
        {Model3D_Menu,
         {Menu_Item{0,
                    "File",
                    "",
                    false,
                    true,
                    {item(40032, "Save as..."), item(40223, "Save as W3D file"),
                     item(40039, "Print...(low quality)"), separator,
                     item(40041, "Exit 3D OpenGL Model")}},
          Menu_Item{0,
                    "Render",
                    "",
                    false,
                    true,
                    {item(40050, "Wireframe"), item(40051, "Wireframe / Hidden lines"),
                     item(40052, "Solid / Unlit"), item(40053, "Lit / Flat shading"),
                     item(40054, "Lit / Gouraud shading"), item(40055, "Lit / Phong shading")}},
          Menu_Item{0,
                    "View",
                    "",
                    false,
                    true,
                    {item(40046, "Light position"), item(40047, "View position"),
                     item(40062, "Scale factor"), separator, item(40061, "LowPass Filter"),
                     separator, item(40063, "Color of model material"),
                     item(40048, "Color of edge lines")}},
          Menu_Item{0,
                    "Animation",
                    "",
                    false,
                    true,
                    {item(40040, "High"), item(40060, "Medium"), item(40071, "Low"), separator,
                     item(40073, "Clockwise"), item(40074, "Anti Clockwise"), separator,
                     item(40059, "Stop")}},
          Menu_Item{0,
                    "Help",
                    "",
                    false,
                    true,
                    {item(40065, "Curvista-2006 Web Site"), item(40078, "Info model"),
                     item(40066, "About...")}}}});

    kit::Dialog_Resource light;
    light.number = Light_Dialog;
    light.caption = "3D Light Control";
    // The three position fields are labels with empty text, since light_diagram fills them; the
    // user moves the light only through the two bars.
    light.fields = {{1401, K::Label, "Ang. Elevation (-90 .. +90)"},
                    {Light_Elevation_Bar, K::Track_Bar, ""},
                    {1402, K::Label, "Ang. Rotation (-180 .. +180)"},
                    {Light_Rotation_Bar, K::Track_Bar, ""},
                    {Light_X, K::Label, ""},
                    {Light_Y, K::Label, ""},
                    {Light_Z, K::Label, ""},
                    {Light_Picture, K::Picture, ""},
                    {Close_Button, K::Push_Button, "Close Light Control"}};
    light.companion.rows = {{{Light_X, Light_Y, Light_Z}}};
    kit::register_dialog(light);

    kit::Dialog_Resource view;
    view.number = View_Dialog;
    view.caption = "3D Obs. Control";
    view.fields = {{1403, K::Label, "Ang. Elevation (-90 .. +90)"},
                   {View_Elevation_Bar, K::Track_Bar, ""},
                   {1404, K::Label, "Ang. Rotation (-180 .. +180)"},
                   {View_Rotation_Bar, K::Track_Bar, ""},
                   {1405, K::Label, "Distance (2 .. 30)"},
                   {View_Distance_Bar, K::Track_Bar, ""},
                   {Eye_X, K::Label, ""},
                   {Eye_Y, K::Label, ""},
                   {Eye_Z, K::Label, ""},
                   {View_Picture, K::Picture, ""},
                   {Close_Button, K::Push_Button, "Close Obs. Control"}};
    view.companion.rows = {{{Eye_X, Eye_Y, Eye_Z}}};
    kit::register_dialog(view);

    kit::Dialog_Resource scale;
    scale.number = Scale_Dialog;
    scale.caption = "Scaling model 3D";
    scale.fields = {{1406, K::Label, "X Axis (Right/Left)  0.2-5.0"},
                    {Scale_X, K::Real, ""},
                    {1407, K::Label, "Y Axis (Up/Down)  0.2-5.0"},
                    {Scale_Y, K::Real, ""},
                    {1408, K::Label, "Z Axis (Front/Back)  0.2-5.0"},
                    {Scale_Z, K::Real, ""},
                    {Ok_Button, K::Push_Button, "OK"},
                    {Cancel_Button, K::Push_Button, "Cancel"}};
    scale.companion.rows = {{{1406, Scale_X}}, {{1407, Scale_Y}}, {{1408, Scale_Z}}};
    // Width 6 with two decimals: a factor of 1 shows as 1.00 and 0.2 as 0.20, each padded on the
    // left with blanks.
    scale.companion.formats = {{Scale_X, "(f6.2)"}, {Scale_Y, "(f6.2)"}, {Scale_Z, "(f6.2)"}};
    kit::register_dialog(scale);

    kit::Dialog_Resource info;
    info.number = Info_Dialog;
    info.caption = "Info model";
    info.fields = {{1409, K::Label, "Vertices"},      {Info_Fields[0], K::Integer, ""},
                   {1410, K::Label, "Facets"},        {Info_Fields[1], K::Integer, ""},
                   {1411, K::Label, "Max. vertices"}, {Info_Fields[2], K::Integer, ""},
                   {1412, K::Label, "Max. facets"},   {Info_Fields[3], K::Integer, ""},
                   {Ok_Button, K::Push_Button, "OK"}};
    info.companion.rows = {{{1409, Info_Fields[0]}},
                           {{1410, Info_Fields[1]}},
                           {{1411, Info_Fields[2]}},
                           {{1412, Info_Fields[3]}}};
    kit::register_dialog(info);
}

} // namespace lkrn_plotter::vuviz_3dmodel
