// The mode's entry: its child window split into the panel and the drawing pane, the year
// list, the start texts, its own message loop and the way back to the plotter's main
// window; and the mode's dialogs and toolbar.
#include "plotter/detector/detector_mode.h"

#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "library/raw_data/raw_data.h"
#include "library/runtime/clock.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter/detector/detector_panel_ids.h"
#include "plotter/detector/detector_pictures.h"
#include "plotter/detector/view3d_zone.h"
#include "plotter/drawing/plot_canvas.h"
#include "plotter/menus/recent_files_menu.h"
#include "plotter/state/plot_config.h"
#include "plotter/state/plot_state.h"
#include "plotter/window/plot_menus.h"

namespace lkrn_plotter::detector {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;

// Describes the panel, the progress dialog, the UB dialog and the toolbar to the kit. It has to
// run before the panel is loaded; Open_Detector_Window sees to that and runs it once only.
void Register_Detector_Resources() {
    using K = kit::Field_Kind;
    kit::Dialog_Resource d;
    d.number = Panel_Dialog;
    d.caption = "";
    // The kit draws no caption for an edit field or a list: each caption is a label of its
    // own, numbered 1000 above its field, and the group titles are labels as well.
    auto caption = [](int field, const char *text) {
        // For instance the caption of field 1580 gets number 2580, and the group titles 0, 1 and 2
        // get 1000, 1001 and 1002.
        return kit::Field_Resource{field + Caption_Offset, K::Label, text};
    };
    d.fields = {caption(0, "Instrument Selection"),
                {ID_Instrument, K::Combo, ""},
                {ID_Load_Settings, K::Check_Box, "Load instrument settings"},
                {ID_Instrument_File, K::String, ""},
                {ID_Instrument_File_Button, K::Push_Button, "..."},
                caption(ID_Search_Numor, "Numor:"),
                {ID_Search_Numor, K::Integer, ""},
                caption(ID_Year, "Year:"),
                {ID_Year, K::Combo, ""},
                caption(ID_Cycle, "Cycle:"),
                {ID_Cycle, K::Combo, ""},
                {ID_Search, K::Push_Button, "Search"},
                caption(1, "Data Directory"),
                {ID_Data_Dir, K::String, ""},
                {ID_Data_Dir_Button, K::Push_Button, "..."},
                caption(ID_Numor_Initial, "Numor initial:"),
                {ID_Numor_Initial, K::Integer, ""},
                caption(ID_Numor_Final, "Numor final:"),
                {ID_Numor_Final, K::Integer, ""},
                caption(2, "Numor Information"),
                caption(ID_Read_From, "Read Numors from:"),
                {ID_Read_From, K::Spin, ""},
                caption(ID_Read_To, "to:"),
                {ID_Read_To, K::Spin, ""},
                {ID_Read, K::Push_Button, "Read"},
                {ID_Read_Mark, K::Label, "    "},
                caption(ID_Numor, "Display Numor"),
                {ID_First_Numor, K::Push_Button, ""},
                {ID_Previous_Numor, K::Push_Button, ""},
                {ID_Numor, K::Integer, ""},
                {ID_Next_Numor, K::Push_Button, ""},
                {ID_Last_Numor, K::Push_Button, ""},
                caption(ID_Frame, "Display Frames"),
                {ID_First_Frame, K::Push_Button, "<<"},
                {ID_Previous_Frame, K::Push_Button, "<"},
                {ID_Frame, K::Integer, ""},
                {ID_Next_Frame, K::Push_Button, ">"},
                {ID_Last_Frame, K::Push_Button, ">>"},
                {ID_Highest, K::Push_Button, "^"},
                caption(ID_Header, "Header:"),
                {ID_Header, K::String, ""},
                caption(ID_Title, "Title:"),
                {ID_Title, K::String, ""},
                caption(ID_Reflection, "Reflection:"),
                {ID_Reflection, K::String, ""},
                caption(ID_Angles, "Angles:"),
                {ID_Angles, K::String, ""},
                caption(ID_N_Frames, "N. Frames:"),
                {ID_N_Frames, K::Integer, ""},
                caption(ID_Scan_Type, "Scan Type:"),
                {ID_Scan_Type, K::String, ""},
                caption(ID_Wavelength, "Wavelength:"),
                {ID_Wavelength, K::Real, ""},
                {ID_View_List, K::Combo, ""},
                {ID_H_View, K::Radio, "H-View"},
                {ID_K_View, K::Radio, "K-View"},
                {ID_L_View, K::Radio, "L-View"},
                {ID_Accept_View, K::Push_Button, "Accept View"},
                {ID_Read_UB, K::Push_Button, "Read UB-matrix"},
                {ID_Projection, K::Push_Button, "Projection"},
                {ID_Preferences, K::Push_Button, "Preferences"}};
    // Built from Instrument_List itself, so that a chosen option leads back to the same entry in
    // Panel_Field_Changed.
    std::vector<std::string> instruments;
    for (const Instrument_Entry &e : Instrument_List)
        instruments.push_back(e.list_text);
    // The two years are only a first filling: Open_Detector_Window replaces them with Year_List.
    // The order of the cycles and views matters, because the code chooses them by position: "---"
    // is option 8.
    d.companion.menus = {{ID_Instrument, instruments},
                         {ID_Year, {"- - - -", "1973"}},
                         {ID_Cycle, {"1", "2", "3", "4", "5", "6", "7", "---"}},
                         {ID_View_List, {"Detector Space", "Reciprocal Space"}}};
    d.companion.checks = {{ID_L_View, 1}};
    // The upper limit is the largest 32-bit integer. Scan_Data_Directory later narrows the range
    // of the read fields to the numors it finds.
    d.companion.ranges = {{ID_Numor_Initial, 0, 2147483647},
                          {ID_Numor_Final, 0, 2147483647},
                          {ID_Read_To, 0, 2147483647},
                          {ID_Search_Numor, 0, 2147483647}};
    // Ten characters with four decimals: 1.5 is shown as 1.5000 with four blanks before it.
    d.companion.formats = {{ID_Wavelength, "(f10.4)"}};
    // The numor buttons are pictures without text.
    d.companion.pictures = {{ID_First_Numor, Picture_First_Numor},
                            {ID_Previous_Numor, Picture_Previous_Numor},
                            {ID_Next_Numor, Picture_Next_Numor},
                            {ID_Last_Numor, Picture_Last_Numor}};
    d.companion.rows = {
        {{ID_First_Numor, ID_Previous_Numor, ID_Numor, ID_Next_Numor, ID_Last_Numor}},
        {{ID_First_Frame, ID_Previous_Frame, ID_Frame, ID_Next_Frame, ID_Last_Frame, ID_Highest}},
        {{ID_Read, ID_Read_Mark}},
        {{ID_H_View, ID_K_View, ID_L_View}}};
    kit::register_dialog(d);

    // The labels 1001 and 1002 also occur in the panel. Field numbers count within one dialog, so
    // this does no harm.
    kit::Dialog_Resource p;
    p.number = Progress_Dialog;
    p.caption = "Reading Numors...";
    p.fields = {{ID_Progress, K::Progress_Bar, ""},
                {1001, K::Label, "0%"},
                {1002, K::Label, "50%"},
                {1003, K::Label, "100%"}};
    kit::register_dialog(p);

    // Buttons 1 and 2 are the usual Windows numbers for OK and Cancel.
    kit::Dialog_Resource u;
    u.number = UB_Dialog;
    u.caption = "Reading UB-Matrix";
    u.fields = {{1008, K::Label, "Busing-Levy UB-matrix (you may paste the matrix from an editor)"},
                {ID_UB_Text, K::Text, ""},
                {1031, K::Label,
                 "The components of a*, b* and c* with respect to Cartesian axes are the "
                 "columns of the matrix"},
                {1, K::Push_Button, "OK"},
                {2, K::Push_Button, "Cancel"}};
    // Three rows of three ten-character numbers take 90 characters, and 96 with a CR LF after each
    // row, so 256 leaves room for wider pasted text.
    u.companion.lengths = {{ID_UB_Text, 256}};
    // With a fixed pitch the columns of the matrix stand under one another.
    u.companion.fixed_pitch = {ID_UB_Text};
    kit::register_dialog(u);

    // The entries numbered 0 separate the groups: display, mouse tool, intensity scale and band
    // shape. The check marks within the groups are kept by the toolbar handler, not by this
    // description.
    kit::Toolbar_Resource t;
    t.number = Mode_Toolbar;
    t.button_width = 16;
    t.buttons = {{Cmd_Contour_Plot, "Contour Plot", Picture_Contour_Plot},
                 {Cmd_Omega_Scan, "Omega Scan", Picture_Omega_Scan},
                 {0, ""},
                 {Cmd_Cross_Section, "Cross Section Plot", Picture_Cross_Section},
                 {Cmd_3D_Plot, "3D Plot", Picture_3D_Plot},
                 {0, ""},
                 {Cmd_Linear_Scale, "Linear intensity scale", Picture_Linear_Scale},
                 {Cmd_Root_Scale, "Root square intensity scale", Picture_Root_Scale},
                 {Cmd_Log_Scale, "Logarithimic intensity scale", Picture_Log_Scale},
                 {0, ""},
                 {Cmd_Rectangle, "rectangle select", Picture_Rectangle},
                 {Cmd_Line, "line select", Picture_Line}};
    kit::register_toolbar(t);
}

// Fills Year_List with "----" and the years up to current_year in rising order, and sets N_Years
// to the number of entries used.
void Build_Year_List(int current_year) {
    auto &v = Detector_View;
    v.Year_List.fill("");
    v.Year_List[0] = "----";
    // "----" and the latest 99 years, should the clock pass 2071.
    const int first = std::max(1973, current_year - 98);
    // In 2024 the years 1973 to 2024 give 52 entries and N_Years is 53. In 2080 the list starts at
    // 1982, and its 99 years fill all 100 places. A clock before 1973 leaves "----" alone.
    int n = 1;
    for (int y = first; y <= current_year && n < 100; ++y)
        v.Year_List[static_cast<std::size_t>(n++)] = lkrn_runtime::write_fmt("(i4)", {y});
    v.N_Years = n;
}

// Draws the title page shown until the first image. It selects the drawing pane itself, so it can
// be called whatever window is current.
void Draw_Start_Texts() {
    const auto &v = Detector_View;
    const auto &s = Plot_State;
    const auto &c = Plot_Config;
    w::WindowSelect(v.Draw_Pane);
    w::IGrSelect(w::DrawWin, v.Draw_Pane);
    Select_Page();
    w::IGrAreaClear();
    w::IGrColourN(16711680);
    w::IGrCharJustify('C');
    w::WGrTextFont(w::FfCourier, w::FontBold, 0.05f, 0.07f);
    // Positions are fractions of the page size, so the texts keep their places when the page
    // limits change.
    w::IGrCharOut(0.5f * s.PageXmax, 0.6f * s.PageYmax, lkrn_text::trim(c.ProgramName));
    w::WGrTextFont(w::FfCourier, w::FontBold | w::FontItalic, 0.02f, 0.04f);
    w::IGrCharOut(0.5f * s.PageXmax, 0.5f * s.PageYmax,
                  "2D/3D Image Visualisation of 2D-detectors");
    w::WGrTextFont(w::FfCourier, w::FontBold, 0.015f, 0.03f);
    w::IGrCharOut(0.5f * s.PageXmax, 0.2f * s.PageYmax,
                  std::string(lkrn_text::trim(c.VersionText)) + "  " +
                      std::string(lkrn_text::trim(c.DateText)));
    // Font and justification stay in force for later drawing, so both are put back before
    // returning.
    w::WGrTextFontReset();
    w::IGrCharJustify('L');
}

namespace {

// Saved on entry, restored on leaving: the plotter's graphics units and presentation area.
std::array<float, 8> saved_units{};

// Restores the contents of the drawing pane from the state: title page, frame image or omega
// curve. With restore_area the plot area saved in region 1 is first copied to Plot_State; a resize
// of the pane passes false and leaves the current area alone.
void repaint(bool restore_area) {
    auto &v = Detector_View;
    w::WindowSelect(v.Draw_Pane);
    w::IGrSelect(w::DrawWin, v.Draw_Pane);
    if (!v.Image_Shown) {
        Draw_Start_Texts();
    } else if (v.Display_Mode == 0) {
        const Plot_Region &r = Get_Plot_Region(1);
        if (restore_area) {
            auto &s = Plot_State;
            s.AreaXlow = r.pg_x1, s.AreaXhigh = r.pg_x2, s.AreaYlow = r.pg_y1,
            s.AreaYhigh = r.pg_y2;
        }
        // The limits come from region 1 and not from the full pixel range, so a repaint keeps the
        // part of the image shown there.
        Plot_Detector_Frame(r.pg_xmin, r.pg_xmax, r.pg_ymin, r.pg_ymax);
    } else if (v.Display_Mode == 1) {
        Compute_Scan_Curves();
        Plot_Scan_Curves();
        v.Image_Shown = true;
    }
}

// Takes the mode down in the reverse direction: the extra windows first, then the panel and the
// mode's window, then the plotter's menus and units. Detector_View itself keeps instrument and
// numors for the next visit.
void leave_mode() {
    auto &v = Detector_View;
    auto &s = Plot_State;
    if (v.Cut_Window > 0)
        w::WindowCloseChild(v.Cut_Window);
    Close_View3D_Window();
    // The handles are marked closed, so that a later visit does not act on windows that are gone.
    v.Cut_Window = v.View3D_Window = -1;
    lkrn_gui_messages::Info_Message(" Leaving 2D mode");
    w::WDialogUnload(Panel_Dialog);
    w::WindowCloseChild(v.Mode_Window);
    // These two message types were switched on for the mode; the main window goes on without them.
    w::WMessageEnable(w::MouseMove, 0);
    w::WMessageEnable(w::FieldChanged, 0);
    // Window 0 is the main window, which must be current before its menus are set.
    w::WindowSelect(0);
    Update_Recent_Files_Menu();
    Set_Menus_Initial();
    // The indices follow the order written in Open_Detector_Window: the page goes x-min, x-max,
    // y-min, y-max, but the area goes x-low, y-low, x-high, y-high. A change in one place needs
    // the same change in the other.
    s.PageXmin = saved_units[0], s.PageXmax = saved_units[1];
    s.PageYmin = saved_units[2], s.PageYmax = saved_units[3];
    s.AreaXlow = saved_units[4], s.AreaYlow = saved_units[5];
    s.AreaXhigh = saved_units[6], s.AreaYhigh = saved_units[7];
    // Comes last because the empty plot is to be drawn with the restored units.
    Plot_Empty();
}

} // namespace

// Passes one message to its handler. The result is false only when the mode's own window was
// closed, which ends the loop in Graphics_2D_Mode; message types it does not know are ignored and
// give true.
bool Detector_Dispatch(int itype, const w::Win_Message &message) {
    auto &v = Detector_View;
    // The handlers take no arguments and read the message from these two variables, so they are
    // set before any handler runs.
    Detector_Message_Type = itype;
    Detector_Message = message;
    switch (itype) {
    case w::MenuSelect:
        Ihand_Detector_Toolbar();
        return true;
    case w::PushButton:
        Ihand_Numor_Panel();
        return true;
    case w::MouseButDown:
    case w::MouseButUp:
    case w::MouseMove:
        Detector_Mouse_Event();
        return true;
    case w::Expose:
        // Only the main pane is repainted here; an expose of the cross-section or 3D window is
        // passed over.
        if (message.win != v.Cut_Window && message.win != v.View3D_Window)
            repaint(true);
        return true;
    case w::Resize:
        if (message.win == v.Draw_Pane) {
            // The area in Plot_State is kept here, whereas the expose and the cross-section resize
            // bring back the one of region 1.
            repaint(false);
        } else if (message.win == v.Cut_Window && v.Cut_Window > 0) {
            w::WindowSelect(v.Cut_Window);
            w::IGrSelect(w::DrawWin, v.Cut_Window);
            Compute_Scan_Curves();
            Plot_Scan_Curves();
            v.Image_Shown = true;
            // Drawing the curves has left the other window selected and its units in force; the
            // repaint goes back to the main pane.
            repaint(true);
        }
        return true;
    case w::CloseRequest:
        // The test for a handle above 0 keeps a closed window's -1 from being taken for a match.
        if (message.win == v.Cut_Window && v.Cut_Window > 0) {
            w::WindowCloseChild(v.Cut_Window);
            // From here on Redraw_Detector_View passes over this window.
            v.Cut_Window = -1;
            w::WindowSelect(v.Draw_Pane);
        } else if (message.win == v.View3D_Window && v.View3D_Window > 0) {
            Close_View3D_Window();
            w::WindowSelect(v.Draw_Pane);
        } else if (message.win == v.Mode_Window) {
            leave_mode();
            // The windows and the panel no longer exist, so the loop must not go round again.
            return false;
        }
        return true;
    case w::FieldChanged:
        Panel_Field_Changed();
        return true;
    default:
        return true;
    }
}

// Builds the mode's window, saves the plotter's units, fills the panel and shows the title page.
// Message types are enabled at the end, after the fields and handles have their starting values.
void Open_Detector_Window() {
    auto &v = Detector_View;
    auto &s = Plot_State;
    // Static, because the mode can be entered again while the registered resources stay the same.
    static bool registered = false;
    if (!registered) {
        Register_Detector_Resources();
        registered = true;
    }
    // The data folder is QVRDATA's (else the site's share) from the mode's start, not only
    // once a numor dialog of the main window has looked for it.
    lkrn_raw_data::Set_Default_Data_Dirs();
    w::WindowOpenChild(v.Mode_Window, -1, -1, 1000, 650, "Graphics in 2D");
    std::array<int, 2> panes{};
    // The pane handles come back in the order of the shares: 30 for the panel, 70 for the drawing.
    w::WindowSplitChild(v.Mode_Window, std::array<int, 2>{30, 70}, panes);
    v.Panel_Pane = panes[0];
    v.Draw_Pane = panes[1];
    w::WDialogLoad(Panel_Dialog);
    w::WDialogShowInWindow(v.Panel_Pane);
    // Saved before the mode draws its own plots, which change the area in Plot_State. leave_mode
    // reads the values back by index, so this order is fixed.
    saved_units = {s.PageXmin, s.PageXmax, s.PageYmin,  s.PageYmax,
                   s.AreaXlow, s.AreaYlow, s.AreaXhigh, s.AreaYhigh};
    Build_Year_List(lkrn_runtime::date_and_time().year);
    w::WDialogSelect(Panel_Dialog);
    // Only the first N_Years elements are passed, without the empty rest of the array, and option
    // 1, "----", is chosen.
    w::WDialogPutMenu(ID_Year, std::span(v.Year_List.data(), static_cast<std::size_t>(v.N_Years)),
                      v.N_Years, 1);
    // The dialog's own initial choices: cycle "---" and "L-View".
    w::WDialogPutOption(ID_Cycle, 8);
    w::WDialogPutRadioButton(ID_L_View);
    for (int f :
         {ID_Search_Numor, ID_Year, ID_Cycle, ID_Search, ID_Data_Dir, ID_Data_Dir_Button,
          ID_Read_From, ID_Read_To, ID_Read, ID_View_List, ID_H_View, ID_K_View, ID_L_View,
          ID_Accept_View, ID_Projection, ID_Read_UB, ID_Instrument_File, ID_Instrument_File_Button})
        w::WDialogFieldState(f, w::Disabled);
    // These controls too start disabled; choosing a known instrument and finding numors opens up
    // the panel step by step.
    Enable_Numor_Controls(false);
    w::WDialogColour(ID_Read_Mark, 0, 255);
    w::WindowSelect(v.Mode_Window);
    w::WindowStatusBarParts(std::array<int, 4>{4500, 2500, 1500, -1});
    w::WindowSelect(v.Draw_Pane);
    w::IGrSelect(w::DrawWin, v.Draw_Pane);
    // The whole pane is the drawing area, measured in the page units of the plotter.
    w::IGrArea(0, 0, 1, 1);
    w::IGrUnits(s.PageXmin, s.PageYmin, s.PageXmax, s.PageYmax);
    // The colour is red + 256 x green + 65536 x blue; 192 for each gives a light grey.
    w::IGrBackground(192 + 256 * 192 + 65536 * 192);
    // Region 1 gets the page limits as units, while its other values keep their defaults of 0 to
    // 1, until a plot stores its own.
    Plot_Region r1;
    r1.units_xmin = s.PageXmin, r1.units_xmax = s.PageXmax;
    r1.units_ymin = s.PageYmin, r1.units_ymax = s.PageYmax;
    Set_Plot_Region(1, r1);
    // The record outlives the window, so what belongs to one visit is reset here: the image flag,
    // the modes and the window handles. The four zeros match the check marks of a frame image,
    // zoom, counts and rectangle.
    v.Image_Shown = false;
    v.Display_Mode = v.Mouse_Mode = v.Intensity_Scale = v.Band_Shape = 0;
    v.Cut_Window = v.View3D_Window = -1;
    Draw_Start_Texts();
    // Winteracter delivers these types only when they are enabled; the panel's field changes and
    // the mouse work in the image depend on them.
    w::WMessageEnable(w::FieldChanged, 1);
    w::WMessageEnable(w::MouseButDown, 1);
    w::WMessageEnable(w::MouseMove, 1);
}

// Runs the mode to its end: the call returns to the plotter only after the mode's window has been
// closed, and until then all messages go through Detector_Dispatch.
void Graphics_2D_Mode() {
    Open_Detector_Window();
    for (;;) {
        int itype = 0;
        w::Win_Message m;
        w::WMessage(itype, m);
        if (!Detector_Dispatch(itype, m))
            return;
    }
}

} // namespace lkrn_plotter::detector
