// The mode's toolbar (display, mouse mode, intensity scale, rubber band) and the one redraw
// of everything open after a change of state.
#include "plotter/detector/detector_mode.h"

#include "plotter/detector/detector_panel_ids.h"
#include "plotter/detector/view3d_zone.h"
#include "plotter/state/plot_state.h"

namespace lkrn_plotter::detector {

namespace w = lkrn_winteracter;

namespace {

void check(int command, bool on) {
    w::WMenuSetState(command, w::ItemChecked, on ? 1 : 0);
}
// The check mark on the toolbar serves as the on or off state of the two mouse tools, which a
// second click switches off.
bool checked(int command) {
    return w::WMenuGetState(command, w::ItemChecked) != 0;
}

// Winteracter keeps the current window and the drawing target apart, so both are set.
void select_draw_pane() {
    const auto &v = Detector_View;
    w::WindowSelect(v.Draw_Pane);
    w::IGrSelect(w::DrawWin, v.Draw_Pane);
}

// Drawing curves in another window leaves its units in force. This brings back the area and units
// of the main plot. IGrArea and IGrUnits take x and y of the lower corner first, unlike the order
// in which the region stores them.
void restore_region_1() {
    const Plot_Region &r = Get_Plot_Region(1);
    auto &s = Plot_State;
    s.AreaXlow = r.pg_x1, s.AreaXhigh = r.pg_x2, s.AreaYlow = r.pg_y1, s.AreaYhigh = r.pg_y2;
    w::IGrArea(r.pg_x1, r.pg_y1, r.pg_x2, r.pg_y2);
    w::IGrUnits(r.pg_xmin, r.pg_ymin, r.pg_xmax, r.pg_ymax);
}

// Takes the code kept in Intensity_Scale, sets the three check marks to match it and draws
// everything open again.
void set_scale(int scale) {
    Detector_View.Intensity_Scale = scale;
    check(Cmd_Linear_Scale, scale == 0);
    check(Cmd_Log_Scale, scale == 1);
    check(Cmd_Root_Scale, scale == 2);
    Redraw_Detector_View();
}

// Back to zooming with a rectangle. Nothing is drawn and no window is closed here; the callers
// redraw afterwards.
void plain_mouse() {
    auto &v = Detector_View;
    v.Mouse_Mode = 0;
    check(Cmd_Cross_Section, false);
    check(Cmd_3D_Plot, false);
    v.Band_Shape = 0;
    check(Cmd_Rectangle, true);
    check(Cmd_Line, false);
}

} // namespace

// Draws the main pane first, then the cross-section or the 3D window that belongs to the mouse
// mode. Display_Mode decides what the main pane shows.
void Redraw_Detector_View() {
    auto &v = Detector_View;
    select_draw_pane();
    if (v.Display_Mode == 0) {
        Plot_Contour_Map();
    } else if (v.Display_Mode == 1) {
        // The curves are computed anew each time, since the state they depend on may have changed
        // before this call.
        Compute_Scan_Curves();
        Plot_Scan_Curves();
        v.Image_Shown = true;
    }
    if (v.Mouse_Mode == 1) {
        if (v.Cut_Window > 0) {
            w::WindowSelect(v.Cut_Window);
            w::IGrSelect(w::DrawWin, v.Cut_Window);
            Compute_Scan_Curves();
            Plot_Scan_Curves();
            v.Image_Shown = true;
        }
        // Done even when no cross-section window is open, so that the main pane is the target
        // again with the units of region 1.
        select_draw_pane();
        restore_region_1();
    }
    if (v.Mouse_Mode == 2 && v.View3D_Window > 0)
        View3D_Zone();
}

// Takes the command from Detector_Message, which Detector_Dispatch fills before calling.
void Ihand_Detector_Toolbar() {
    auto &v = Detector_View;
    switch (Detector_Message.value1) {
    case Cmd_Contour_Plot: {
        v.Display_Mode = 0;
        check(Cmd_Contour_Plot, true);
        check(Cmd_Omega_Scan, false);
        plain_mouse();
        if (v.Recip_View) {
            // The section of the grid maximum: the numor's frames are not the sections.
            Find_Grid_Maximum();
        } else {
            Find_Highest_Count();
        }
        // The search for the maximum comes first, so the texts and the redraw follow its result.
        Show_Frame_Info();
        w::WDialogSelect(Panel_Dialog);
        w::WDialogFieldState(ID_Frame, w::Enabled);
        w::WDialogFieldState(ID_Highest, w::Enabled);
        Show_Numor_Info();
        Redraw_Detector_View();
        return;
    }
    case Cmd_Omega_Scan:
        v.Display_Mode = 1;
        check(Cmd_Contour_Plot, false);
        check(Cmd_Omega_Scan, true);
        plain_mouse();
        w::WDialogSelect(Panel_Dialog);
        // An omega curve belongs to the whole scan and not to one frame, so the frame number goes
        // to 1 and the frame buttons are disabled.
        v.Cur_Frame = 1;
        w::WDialogPutInteger(ID_Frame, 1);
        for (int f : {ID_First_Frame, ID_Previous_Frame, ID_Next_Frame, ID_Last_Frame, ID_Highest,
                      ID_Frame})
            w::WDialogFieldState(f, w::Disabled);
        Redraw_Detector_View();
        return;
    case Cmd_Cross_Section:
        // Cross-section and 3D view need an image, so in omega-scan display the click changes
        // neither mode nor check mark.
        if (v.Display_Mode == 1)
            return;
        if (!checked(Cmd_Cross_Section)) {
            v.Mouse_Mode = 1;
            check(Cmd_Cross_Section, true);
            check(Cmd_3D_Plot, false);
            // A cross-section is drawn along a line, hence the line band; the 3D view takes a
            // rectangle.
            v.Band_Shape = 1;
            check(Cmd_Rectangle, false);
            check(Cmd_Line, true);
        } else {
            v.Mouse_Mode = 0;
            check(Cmd_Cross_Section, false);
            v.Band_Shape = 0;
            check(Cmd_Rectangle, true);
            check(Cmd_Line, false);
            if (v.Cut_Window > 0) {
                w::WindowCloseChild(v.Cut_Window);
                v.Cut_Window = -1;
                // The closed window may have been the drawing target, so the pane is selected
                // again.
                select_draw_pane();
            }
        }
        return;
    case Cmd_3D_Plot:
        if (v.Display_Mode == 1)
            return;
        if (!checked(Cmd_3D_Plot)) {
            v.Mouse_Mode = 2;
            check(Cmd_Cross_Section, false);
            check(Cmd_3D_Plot, true);
            v.Band_Shape = 0;
            check(Cmd_Rectangle, true);
            check(Cmd_Line, false);
        } else {
            v.Mouse_Mode = 0;
            check(Cmd_3D_Plot, false);
            // A handle above 0 means that the window is open; -1 marks it closed.
            if (v.View3D_Window > 0) {
                Close_View3D_Window();
                select_draw_pane();
            }
        }
        return;
    case Cmd_Linear_Scale:
        return set_scale(0);
    case Cmd_Log_Scale:
        return set_scale(1);
    case Cmd_Root_Scale:
        // The codes follow Intensity_Scale, not the order of the buttons: the root scale is 2
        // although its button stands second.
        return set_scale(2);
    default:
        return;
    }
}

} // namespace lkrn_plotter::detector
