#include "plotter/menus/menu_states.h"

#include <initializer_list>
#include <string>

#include "gui-kit/winteracter.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter/state/fit_model.h"
#include "plotter/state/plot_state.h"
#include "plotter/state/profile_records.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;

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
    Show_Point_Count();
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

void Set_Menus_Remade(bool mixed_variables, std::string_view variable) {
    constexpr int Open_Prf_Item = 40016, Two_Theta_Item = 40042, Tof_Item = 40043;
    w::WMenuSetState(Open_Prf_Item, w::ItemEnabled, 1);
    if (mixed_variables) {
        enable({Two_Theta_Item, Tof_Item}, 0);
    } else if (variable == "2theta") {
        w::WMenuSetState(Two_Theta_Item, w::ItemEnabled, 1);
    } else if (variable == "TOF") {
        w::WMenuSetState(Tof_Item, w::ItemEnabled, 1);
    } else {
        enable({Two_Theta_Item, Tof_Item}, 0);
    }
}

void Set_Menus_Single_Prf() {
    // Submenu "Profile fitting", its "Enable" and "Disabled", "HKL Gen", "Spectral Lines".
    enable({40024, 40095, 40099, 40154, 40215}, 0);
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
    Show_Point_Count();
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

void Show_Point_Count() {
    const auto &l = Profile_List;
    const int n = l.nperfiles >= 1 ? l.Profiles[0].npts : 0;
    w::WindowOutStatusBar(Status_Point, n > 0 ? " Npts= " + lkrn_runtime::int_text(n) : " ");
}

} // namespace lkrn_plotter
