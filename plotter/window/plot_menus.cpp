#include "plotter/window/plot_menus.h"

#include <array>
#include <string>
#include <vector>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/fixed_text.h"
#include "plotter/drawing/plot_print.h"
#include "plotter/files/data_files.h"
#include "plotter/files/numor_files.h"
#include "plotter/files/pattern_export.h"
#include "plotter/files/pdf_lkf.h"
#include "plotter/files/raw_data_files.h"
#include "plotter/files/xspace.h"
#include "plotter/fitting/fit_start_dialogs.h"
#include "plotter/fitting/peak_files.h"
#include "plotter/fitting/search_dialogs.h"
#include "plotter/profiles/profile_efficiency.h"
#include "plotter/profiles/profile_order.h"
#include "plotter/profiles/profile_regions.h"
#include "plotter/profiles/profile_shifts.h"
#include "plotter/profiles/profile_smoothing.h"
#include "plotter/profiles/profile_sums.h"
#include "plotter/profiles/profile_views.h"
#include "plotter/state/fit_model.h"
#include "plotter/state/plot_state.h"
#include "plotter/window/generic_window.h"
#include "plotter/window/hkl_gen.h"
#include "plotter/window/model3d/vuviz_3dmodel.h"
#include "plotter/window/mouse_behavior.h"
#include "plotter/window/preferences_dialog.h"
#include "plotter/window/quick_view.h"
#include "plotter/window/refinement_runs.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;

// ---- Resources ------------------------------------------------------------------------------

namespace {

kit::Menu_Item item(int id, std::string text, bool enabled = true) {
    return {id, std::move(text), "", false, enabled, {}};
}
kit::Menu_Item separator() {
    return {0, "", "", false, true, {}};
}
kit::Menu_Item popup(int id, std::string text, std::vector<kit::Menu_Item> children) {
    return {id, std::move(text), "", false, true, std::move(children)};
}

struct Tooltip {
    int command;
    const char *text;
};
// The string table's texts of the tool-bar buttons.
constexpr Tooltip Tooltips[] = {
    {40014, "Open Data File"},
    {40044, "Save Plot to File"},
    {40122, "Print Plot"},
    {40104, "Edit a PCR file"},
    {40117, "Launch PCR editor"},
    {40129, "Run Quevalt"},
    {40134, "Run Denscope"},
    {40142, "Run  Orbisect"},
    {40135, "Run Kestrand"},
    {40016, "Select a PRF file"},
    {40108, "Run Kestrand Studio"},
    {40161, "Run Kestrand sequential refinement"},
    {40155, "View result of sequential refinements"},
    {40188, "Run Trinac"},
    {40128, "Open a console window"},
    {40132, "Windows explorer"},
    {40107, "Text editor"},
    {40130, "Go Curvista-2006 home page"},
    {40019, "Reset program"},
    {40005, "Exit Program"},
    {40095, "Profile fitting enabled"},
    {40099, "Profile fitting disabled"},
    {40096, "Peak detection enabled"},
    {40097, "Peak detection disabled"},
    {40138, "Background detection enabled"},
    {40139, "Background detection disabled"},
    {40110, "Set a excluded region"},
    {40027, "Graphic 2D"},
    {40031, "Graphic 2D contour"},
    {40028, "Graphic 3D"},
    {40125, "Graphic 3D Surface"},
    {40022, "OpenGL 3D model"},
    {40153, "View CIF file"},
    {40143, "Run Crystallographic Calculator"},
    {40133, "All left"},
    {40106, "Left"},
    {40109, "Right"},
    {40116, "Right"},
    {40118, "Go Up"},
    {40119, "Go Down"},
    {40136, "Contract graph"},
    {40137, "Expand graph"},
    {40105, "Shift all profiles graphically"},
    {40021, "Focus option"},
};

kit::Toolbar_Resource toolbar(int number, std::initializer_list<int> commands) {
    kit::Toolbar_Resource t;
    t.number = number;
    t.pictures = "curvista-2006";
    t.button_width = 16;
    for (int c : commands)
        t.buttons.push_back({c, std::string(Command_Tooltip(c))});
    return t;
}

std::vector<kit::Menu_Item> main_menu() {
    return {
        popup(0, "&File",
              {item(40014, "Open Pattern file (*.dat)"),
               item(40016, "Open Rietveld/Profile file (*.prf)"),
               item(40015, "Open Buffer file (*.buf)"),
               item(40157, "Open RawData file (*.tq2, *.hq4)"),
               item(40212, "Open Numor files..."),
               item(40211, "Instrument and Numors..."),
               item(40210, "View Header Numor..."),
               separator(),
               popup(0, "Save Data as...",
                     {item(40208, "Free Format File (.dat)"),
                      item(40209, "XY / XYS Data File (.xys)")}),
               item(40009, "Save Buffer file..."),
               item(40044, "Save Graphic into file..."),
               separator(),
               item(40030, "Quick View PRF"),
               item(40169, "Curvista 2D"),
               item(40179, "Curvista Generic Graphs"),
               separator(),
               item(40122, "Print..."),
               item(40019, "Reset"),
               separator(),
               item(40038, "1. <Empty>", false),
               item(40067, "2. <Empty>", false),
               item(40068, "3. <Empty>", false),
               item(40069, "4. <Empty>", false),
               item(40070, "5. <Empty>", false),
               separator(),
               item(40005, "E&xit")}),
        popup(0, "&Plot",
              {item(40021, "Focus"), item(40111, "View target at centre"), separator(),
               item(40027, "Graph 2D"), item(40028, "Graph 3D"), item(40031, "Graph 2D Contour"),
               item(40125, "Graph 3D Surface"), item(40022, "OpenGL 3D model")}),
        popup(0, "Profiles",
              {item(40141, "Shift"), item(40149, "Offset/Align"), item(40124, "Scaling X"),
               item(40115, "Scaling Y"), item(40036, "Focus Profile"),
               item(40026, "Normalize(Monitor)"), item(40102, "Copy profile"), item(40023, "Show"),
               item(40025, "Sorting"), item(40037, "Delete")}),
        popup(0, "&Options",
              {item(40110, "Select excluded regions"), item(40151, "Insert excluded regions"),
               item(40034, "Admin excluded regions"), item(40158, "Playing"), separator(),
               item(40033, "Preferences...")}),
        popup(40006, "&X space",
              {item(40042, "2theta"), item(40043, "Time (TOF)"), item(40017, "d-space"),
               item(40089, "Q-space"), item(40081, "s-space"), separator(),
               item(40087, "Change wavelength"), item(40088, "Change ddt1/dtt2")}),
        popup(0, "&Calculations",
              {item(40100, "Summation"), item(40101, "Difference"),
               item(40162, "Multiply Y / Shift X / Normalize"), item(40123, "Average"),
               item(40163, "Apply Eff. Corr."),
               popup(40035, "Smoothing",
                     {item(40020, "Fourier filtering"), item(40090, "Polynomial filtering")}),
               popup(40024, "Profile fitting",
                     {item(40095, "Enable"), item(40099, "Disabled"), item(40194, "Auto detection"),
                      item(40225, "Edit PIK-file"), item(40224, "Load PIK/NEW file"),
                      item(40146, "Clear all"), item(40150, "Start/Repeat Refinement")}),
               popup(40091, "Peak detection",
                     {item(40096, "Enable"), item(40097, "Disabled"), item(40092, "Auto detection"),
                      item(40180, "Satellites detection"), item(40147, "Clear all"),
                      item(40093, "Insert peak"), item(40094, "Delete peak"),
                      popup(40008, "Save peaks",
                            {item(40010, "Free Format"), item(40098, "Trinac Format"),
                             item(40160, "Ito Format"), item(40177, "Vexpro Format"),
                             item(40191, "Treor Format")})}),
               popup(40120, "Background",
                     {item(40138, "Enable"), item(40139, "Disabled"), item(40159, "Auto detection"),
                      item(40148, "Clear all"), item(40144, "Insert point"),
                      item(40145, "Delete point"), item(40002, "Save background")})}),
        popup(0, "&Ext. Applications",
              {item(40128, "Open Cmd window"), item(40132, "Explorer"), item(40107, "Text editor"),
               separator(), item(40213, "Prepare a LKF file for Pairon"),
               item(40135, "Run Kestrand"), item(40117, "Run Vosil"), item(40129, "Run GQueVALT"),
               item(40142, "Run Orbisect"), item(40134, "Run Denscope"),
               item(40108, "Run Kestrand Studio"), separator(), item(40188, "Run Trinac"),
               item(40192, "Run Ito"), item(40178, "Run Vexpro"), item(40193, "Run Treor"),
               item(40197, "Run Data Extraction"), item(40207, "Run Pairon")}),
        popup(0, "&Tools",
              {item(40140, "Crystalographic Calc", false), item(40154, "HKL Gen"),
               popup(40215, "Spectral Lines",
                     {item(40220, "Enable"), item(40221, "Disabled", false),
                      item(40216, "K-alpha1", false), item(40217, "K-alpha2", false),
                      item(40218, "K-beta", false), item(40219, "L-alpha1 (W)", false),
                      item(40222, "Settings")})}),
        popup(0, "&Help",
              {popup(0, "User's guides",
                     {item(40082, "Kestrand user's guide (ASCII)"),
                      popup(0, "Kestrand Manual",
                            {item(40085, "PDF file"), item(40084, "HTML format")}),
                      item(40086, "Kestrand Studio user's guide")}),
               item(40076, "Curvista-2006 news?"),
               popup(0, "Kestrand news?",
                     {item(40121, "KSnews Text Editor"), item(40156, "KSnews HTML")}),
               separator(), item(40130, "Curvista-2006/Kestrand Web Site"),
               item(40080, "Download Curvista-2006"), item(40079, "Download Kestrand Suite"),
               separator(), item(40018, "About")}),
    };
}

} // namespace

std::string_view Command_Tooltip(int command) {
    for (const Tooltip &t : Tooltips)
        if (t.command == command)
            return t.text;
    return {};
}

void Register_Plotter_Resources() {
    Register_Print_Resources();
    Register_Sum_Resources();
    Register_Order_Resources();
    Register_Shift_Resources();
    Register_Region_Resources();
    Register_View_Resources();
    Register_Mouse_Resources();
    Register_Preferences_Resources();
    Register_Xspace_Resources();
    Register_HklGen_Resources();
    Register_Data_File_Resources();
    Register_Export_Resources();
    Register_Peak_File_Resources();
    Register_Refinement_Run_Resources();
    Register_Pdf_Lkf_Resources();
    Register_Raw_Data_Resources();
    Register_Numor_Resources();
    Register_QuickView_Resources();
    Register_Smoothing_Resources();
    vuviz_3dmodel::Register_Model3D_Resources();
    Register_Efficiency_Resources();
    Register_Search_Resources();
    Register_Fit_Start_Resources();
    Register_Generic_Window_Resources();
    kit::register_menu({Main_Menu, main_menu()});
    kit::register_toolbar(toolbar(
        Toolbar_Start, {40014, 40044, 0,     40122, 0,     40104, 40117, 40129, 40134, 40142,
                        40135, 40016, 40108, 40112, 40161, 40155, 0,     40188, 0,     40140,
                        40128, 40132, 40107, 0,     40130, 0,     40019, 0,     40005}));
    kit::register_toolbar(toolbar(
        Toolbar_Single, {40014, 40044, 0,     40122, 0,     40095, 40099, 0,     40096, 40097,
                         0,     40138, 40139, 0,     40110, 0,     40104, 40117, 40129, 40134,
                         40142, 40135, 40016, 40108, 40112, 40161, 40155, 0,     40188, 0,
                         40140, 40128, 40132, 40107, 0,     40130, 0,     40019, 0,     40005}));
    kit::register_toolbar(toolbar(
        Toolbar_Multi,
        {40014, 40044, 0,     40122, 0,     40027, 40031, 40028, 40125, 40022, 0,     40110, 0,
         40104, 40117, 40129, 40134, 40142, 40135, 40016, 40108, 40153, 40161, 40155, 0,     40188,
         0,     40143, 40128, 40132, 40107, 0,     40130, 0,     40019, 0,     40005}));
    kit::register_toolbar(toolbar(Toolbar_Second, {40133, 40106, 40109, 40116, 0, 40118, 40119, 0,
                                                   40136, 40137, 0, 40113, 40105, 0, 40021}));
}

// ---- Menu states ---------------------------------------------------------------------------

namespace {

enum class What { Enable, Check };

// One item's state in each mode: none, single, multi, graph2dcontour, graph3d, graph3dsurf,
// then the mouse-edit modes 0 to 4 of "calculation". '1' on (or checked), '0' off (or
// cleared), '-' left as it was, '?' set by the mode routine by a condition.
struct Menu_State_Row {
    int id;
    What what;
    const char *states;
};

constexpr Menu_State_Row Menu_States[] = {
    {40002, What::Enable, "0-----00010"}, // "Save background"
    {40006, What::Enable, "11100000000"}, // menu "&X space"
    {40008, What::Enable, "0-----00100"}, // submenu "Save peaks"
    {40009, What::Enable, "01111111111"}, // "Save Buffer file..."
    {40014, What::Enable, "11100000000"}, // "Open Pattern file (*.dat)"
    {40015, What::Enable, "11100000000"}, // "Open Buffer file (*.buf)"
    {40016, What::Enable, "11100000000"}, // "Open Rietveld/Profile file (*.prf)"
    {40017, What::Enable, "0----------"}, // "d-space"
    {40020, What::Enable, "01100000000"}, // "Fourier filtering"
    {40021, What::Enable, "01100011111"}, // "Focus"
    {40022, What::Enable, "00111100000"}, // "OpenGL 3D model"
    {40023, What::Enable, "01100011111"}, // "Show"
    {40024, What::Enable, "010000-----"}, // submenu "Profile fitting"
    {40024, What::Check, "0-----01000"},
    {40025, What::Enable, "01100000000"}, // "Sorting"
    {40026, What::Enable, "00100000000"}, // "Normalize(Monitor)"
    {40027, What::Enable, "00011100000"}, // "Graph 2D"
    {40028, What::Enable, "00110100000"}, // "Graph 3D"
    {40031, What::Enable, "00101100000"}, // "Graph 2D Contour"
    {40034, What::Enable, "01100000000"}, // "Admin excluded regions"
    {40035, What::Enable, "01100000000"}, // submenu "Smoothing"
    {40037, What::Enable, "01100000000"}, // "Delete"
    {40042, What::Enable, "0----------"}, // "2theta"
    {40043, What::Enable, "0----------"}, // "Time (TOF)"
    {40044, What::Enable, "01111111111"}, // "Save Graphic into file..."
    {40081, What::Enable, "0----------"}, // "s-space"
    {40087, What::Enable, "0----------"}, // "Change wavelength"
    {40088, What::Enable, "0----------"}, // "Change ddt1/dtt2"
    {40089, What::Enable, "0----------"}, // "Q-space"
    {40091, What::Enable, "0100001----"}, // submenu "Peak detection"
    {40091, What::Check, "0-----00100"},
    {40092, What::Enable, "0-----00100"}, // "Auto detection" (peaks)
    {40093, What::Enable, "0-----00100"}, // "Insert peak"
    {40094, What::Enable, "0-----00100"}, // "Delete peak"
    {40095, What::Enable, "1-000010000"}, // "Enable" (fitting)
    {40096, What::Enable, "1-----10000"}, // "Enable" (peaks)
    {40097, What::Enable, "0-----00100"}, // "Disabled" (peaks)
    {40099, What::Enable, "0-000001000"}, // "Disabled" (fitting)
    {40100, What::Enable, "00100000000"}, // "Summation"
    {40101, What::Enable, "00100000000"}, // "Difference"
    {40102, What::Enable, "01100000000"}, // "Copy profile"
    {40105, What::Enable, "01100000000"}, // tool bar: drag all profiles
    {40110, What::Enable, "01100000000"}, // "Select excluded regions"
    {40113, What::Enable, "00000000000"}, // tool bar: end dragging
    {40115, What::Enable, "01100000000"}, // "Scaling Y"
    {40120, What::Enable, "0110001----"}, // submenu "Background"
    {40120, What::Check, "0-----00010"},
    {40122, What::Enable, "01111111111"}, // "Print..."
    {40123, What::Enable, "00100000000"}, // "Average"
    {40124, What::Enable, "01100000000"}, // "Scaling X"
    {40125, What::Enable, "00111000000"}, // "Graph 3D Surface"
    {40138, What::Enable, "1-----10000"}, // "Enable" (background)
    {40139, What::Enable, "0-----00010"}, // "Disabled" (background)
    {40141, What::Enable, "00100000000"}, // "Shift"
    {40144, What::Enable, "0-----00010"}, // "Insert point"
    {40145, What::Enable, "0-----00010"}, // "Delete point"
    {40146, What::Enable, "0-----01000"}, // "Clear all" (fitting)
    {40147, What::Enable, "0-----00100"}, // "Clear all" (peaks)
    {40148, What::Enable, "0-----00010"}, // "Clear all" (background)
    {40149, What::Enable, "01100000000"}, // "Offset/Align"
    {40150, What::Enable, "0-000001000"}, // "Start/Repeat Refinement"
    {40151, What::Enable, "01100000000"}, // "Insert excluded regions"
    {40154, What::Enable, "01100000000"}, // "HKL Gen"
    {40157, What::Enable, "11100000000"}, // open raw-data file
    {40158, What::Enable, "00100000000"}, // "Playing"
    {40159, What::Enable, "0-----000?0"}, // "Auto detection" (background)
    {40162, What::Enable, "01100000000"}, // "Multiply Y / Shift X / Normalize"
    {40163, What::Enable, "01100000000"}, // "Apply Eff. Corr."
    {40180, What::Enable, "0-----00?00"}, // "Satellites detection"
    {40194, What::Enable, "0-----01000"}, // "Auto detection" (fitting)
    {40215, What::Enable, "01100000000"}, // submenu "Spectral Lines"
    {40224, What::Enable, "0---0001000"}, // "Load PIK/NEW file"
    {40225, What::Enable, "0---0001000"}, // "Edit PIK-file"
};

enum Column { None, Single, Multi, Contour, Graph3D, Surface, Calc0 };

void apply_column(int column) {
    for (const Menu_State_Row &r : Menu_States) {
        const char c = r.states[column];
        if (c != '0' && c != '1')
            continue;
        w::WMenuSetState(r.id, r.what == What::Check ? w::ItemChecked : w::ItemEnabled,
                         c == '1' ? 1 : 0);
    }
}

void enable(std::initializer_list<int> ids, int state) {
    for (int id : ids)
        w::WMenuSetState(id, w::ItemEnabled, state);
}

void mouse_messages(bool on) {
    w::WMessageEnable(w::MouseMove, on ? 1 : 0);
    w::WMessageEnable(w::MouseButUp, 0);
    w::WMessageEnable(w::MouseButDown, on ? 1 : 0);
}

void set_mode(std::string_view mode) {
    Plot_State.PlotMode = std::string(mode);
    Plot_State.MoveMode = 0;
}

// Status, mouse messages and cursor of every mode but the start state.
void show_mode() {
    w::WindowOutStatusBar(Status_Plot_Mode, Plot_State.PlotMode);
    mouse_messages(true);
    w::WCursorShape(w::CurArrow);
}

bool mode_is(std::string_view mode) {
    return lkrn_text::trim(Plot_State.PlotMode) == mode;
}

// The three plots of several profiles: tool bar 30103 alone.
void set_map_mode(std::string_view mode, int column) {
    set_mode(mode);
    w::WMenuToolbar(Toolbar_Multi, w::ToolbarMain);
    w::WMenuToolbar(0, Second_Toolbar_Position);
    show_mode();
    apply_column(column);
}

} // namespace

void Set_Menus_Mouse_Mode(int mode) {
    const bool was_multi = mode_is("multi");
    for (int id : {40024, 40091, 40120})
        w::WMenuSetState(id, w::ItemChecked, 0);
    enable({40095, 40099, 40194, 40146, 40150, 40225, 40224, 40096, 40097, 40092, 40180, 40147,
            40093, 40094, 40008, 40138, 40139, 40159, 40148, 40144, 40145, 40002, 40154, 40215},
           0);
    Plot_State.MouseEditMode = mode;
    switch (mode) {
    case 0:
        enable({40095, 40096, 40138, 40091, 40120}, 1);
        break;
    case 1:
        w::WMenuSetState(40024, w::ItemChecked, 1);
        enable({40099, 40194, 40146, 40150, 40225, 40224}, 1);
        break;
    case 2:
        w::WMenuSetState(40091, w::ItemChecked, 1);
        enable({40097, 40092, 40147, 40093, 40094, 40008}, 1);
        if (Profile_List.PrfLoaded)
            enable({40180}, 1);
        break;
    case 3:
        w::WMenuSetState(40120, w::ItemChecked, 1);
        enable({40139, 40148, 40144, 40145, 40002}, 1);
        if (!was_multi)
            enable({40159}, 1);
        break;
    default:
        break;
    }
    set_mode("calculation");
    show_mode();
    if (mode >= 0 && mode <= 4)
        apply_column(Calc0 + mode);
}

void Set_Menus_Initial() {
    Set_Menus_Mouse_Mode(0);
    auto &s = Plot_State;
    set_mode("none");
    s.xspace = "----";
    s.XLegend.clear();
    s.YLegend.clear();
    Profile_List.nperfiles = 0;
    Profile_List.PrfLoaded = false;
    s.MixedScatVar = false;
    Profile_List.ProfilePRFactive = 0;
    s.MouseEditMode = 0;
    w::WCursorShape(w::CurArrow);
    w::WindowOutStatusBar(Status_Plot_Mode, "none");
    mouse_messages(false);
    w::WMenuToolbar(Toolbar_Start, w::ToolbarMain);
    w::WMenuToolbar(0, Second_Toolbar_Position);
    apply_column(None);
}

void Set_Menus_Single(std::optional<int> keep_fit) {
    if (!mode_is("single")) {
        w::WMenuToolbar(Toolbar_Single, w::ToolbarMain);
        w::WMenuToolbar(Toolbar_Second, Second_Toolbar_Position);
    }
    set_mode("single");
    if (!keep_fit)
        Reset_Fit_Model();
    show_mode();
    apply_column(Single);
}

void Set_Menus_Multi() {
    if (!mode_is("multi")) {
        w::WMenuToolbar(Toolbar_Multi, w::ToolbarMain);
        w::WMenuToolbar(Toolbar_Second, Second_Toolbar_Position);
    }
    set_mode("multi");
    show_mode();
    apply_column(Multi);
}

void Set_Menus_Graph2DContour() {
    set_map_mode("graph2dcontour", Contour);
}

void Set_Menus_Graph3D() {
    set_map_mode("graph3d", Graph3D);
}

void Set_Menus_Graph3DSurf() {
    set_map_mode("graph3dsurf", Surface);
}

} // namespace lkrn_plotter
