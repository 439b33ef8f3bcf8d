/*
 * Plot pictures are drawn into a backing bitmap and then copied to window 0. Plot_Refresh repeats
 * that copy and, in calculation mode, draws the marks of the mouse-edit mode over it on the
 * window, so changed marks need no redrawing of the plot. Drawing uses either page units or the
 * units of the plot area; each overlay selects the area for itself and goes back to the page.
 * Selected target, colour, line width and fill pattern are shared state, so the order of the calls
 * matters throughout.
 */
#include "plotter/drawing/plot_canvas.h"

#include <string>

#include "gui-kit/winteracter.h"
#include "library/runtime/fixed_text.h"
#include "plotter/state/fit_model.h"
#include "plotter/state/plot_config.h"
#include "plotter/state/plot_preferences.h"
#include "plotter/state/plot_state.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
using lkrn_text::trim;

float Get_Font_Width(int size) {
    return static_cast<float>(size) / 1000.0f;
}

// Size 15 gives a character 0.015 wide and 0.03 high.
float Get_Font_Height(int size) {
    return 2.0f * static_cast<float>(size) / 1000.0f;
}

void Select_Page() {
    const auto &s = Plot_State;
    // The area is given in fractions of the selected target, so this takes all of it; the units
    // set next then map the page limits onto that area.
    w::IGrArea(0, 0, 1, 1);
    w::IGrUnits(s.PageXmin, s.PageYmin, s.PageXmax, s.PageYmax);
}

void Select_Plot_Area(float xmin, float xmax, float ymin, float ymax) {
    const auto &s = Plot_State;
    w::IGrArea(s.AreaXlow, s.AreaYlow, s.AreaXhigh, s.AreaYhigh);
    w::IGrUnits(xmin, ymin, xmax, ymax);
}

void New_Backing_Bitmap() {
    auto &s = Plot_State;
    // A print or export has selected its own target, and selecting the window or a bitmap here
    // would divert its drawing.
    if (Hard_Copy_Drawing)
        return;
    w::WindowSelect(0);
    w::IGrSelect(w::DrawWin, 0);
    // The old bitmap has to go before its handle is overwritten; 0 means that there is none yet.
    if (s.BackingBitmap != 0)
        w::WBitmapDestroy(s.BackingBitmap);
    w::WBitmapCreate(s.BackingBitmap, w::WInfoWindowWidth(0), w::WInfoWindowHeight(0));
    // The bitmap stays selected on return, so what the caller draws next lands in it until
    // Show_Backing_Bitmap selects the window.
    w::IGrSelect(w::DrawBitmap, s.BackingBitmap);
}

void Show_Backing_Bitmap() {
    if (Hard_Copy_Drawing)
        return;
    w::WindowSelect(0);
    w::IGrSelect(w::DrawWin, 0);
    w::WBitmapPut(Plot_State.BackingBitmap);
}

void Plot_Empty() {
    const auto &s = Plot_State;
    const auto &c = Plot_Config;
    const auto &p = Plot_Preferences;
    New_Backing_Bitmap();
    Select_Page();
    w::IGrFillPattern(w::FillSolid);
    w::IGrColourN(p.startup_background);
    w::IGrRectangle(s.PageXmin, s.PageYmin, s.PageXmax, s.PageYmax);
    w::IGrColourN(p.startup_text);
    w::IGrCharJustify('C');
    // Positions are plain fractions of PageXmax and PageYmax, which relies on page units that
    // start at 0.
    const float x = 0.5f * s.PageXmax;
    w::WGrTextFont(w::FfHelvetica, w::FontBold, 0.05f, 0.07f);
    w::IGrCharOut(x, 0.6f * s.PageYmax, trim(c.ProgramName));
    w::WGrTextFont(w::FfHelvetica, w::FontBold + w::FontItalic, 0.02f, 0.04f);
    w::IGrCharOut(x, 0.5f * s.PageYmax, trim(c.Subtitle1));
    w::IGrCharOut(x, 0.45f * s.PageYmax, trim(c.Subtitle2));
    w::WGrTextFont(w::FfHelvetica, w::FontBold, 0.015f, 0.03f);
    w::IGrCharOut(x, 0.2f * s.PageYmax,
                  std::string(trim(c.VersionText)) + "  " + std::string(trim(c.DateText)));
    // Font, justification and fill pattern outlast this routine, so they are put back for the next
    // drawing.
    w::WGrTextFontReset();
    w::IGrCharJustify('L');
    w::IGrFillPattern(w::FillOutline);
    Show_Backing_Bitmap();
}

void Draw_Point_Marker(float x, float y, float r) {
    // Round on the page: the height in plot units follows the area's aspect.
    w::IGrFillPattern(w::FillSolid);
    w::IGrColourN(128 + 256 * 128);
    // The larger ellipse goes first and the smaller one covers its middle, leaving a rim 0.2 r
    // wide. The solid fill and the second colour stay set, so callers choose their colour again
    // before drawing lines.
    w::IGrEllipse(x, y, 1.2f * r, 0.75f);
    w::IGrColourN(65536 * 200);
    w::IGrEllipse(x, y, r, 0.75f);
}

void Draw_Fit_Overlay(float xmin, float xmax, float ymin, float ymax) {
    const auto &f = Fit_Model;
    Select_Plot_Area(xmin, xmax, ymin, ymax);
    const float dx = f.x_fin - f.x_ini;
    // The line runs through both ends of the range and is flat when they share one x. Ends (10,
    // 100) and (20, 120) give slope 2 and intercept 80, so a peak at 15 stands on 110.
    const float slope = dx != 0 ? (f.y_fin - f.y_ini) / dx : 0;
    const float intercept = f.y_ini - slope * f.x_ini;
    const float r = 0.003f * (xmax - xmin);
    w::IGrColourN(65536 * 255);
    w::IGrFillPattern(w::FillSolid);
    // Marks appear in the order of the user's input: the first end alone, then background and
    // peaks once the second end is set too.
    if (f.ini_set) {
        Draw_Point_Marker(f.x_ini, f.y_ini, r);
        if (f.fin_set) {
            w::IGrLineWidth(1);
            for (int i = 0; i < f.n_bg_points; ++i)
                Draw_Point_Marker(f.bg_points[i].x, f.bg_points[i].y, r);
            for (int i = 0; i + 1 < f.n_bg_points; ++i)
                w::IGrJoin(f.bg_points[i].x, f.bg_points[i].y, f.bg_points[i + 1].x,
                           f.bg_points[i + 1].y);
            for (const Fit_Peak &pk : f.peaks) {
                // Marked peaks must stand at the front of the list, because the first unmarked one
                // ends the loop.
                if (!pk.marked)
                    break;
                Draw_Point_Marker(pk.pos, pk.intensity, r);
                w::IGrColourN(65536 * 255);
                w::IGrLineWidth(1);
                w::IGrJoin(pk.pos, pk.intensity, pk.pos, slope * pk.pos + intercept);
                if (pk.fwhm_estimated) {
                    // With fwhm_estimated set, these two fields hold the x and y of a point on the
                    // peak's flank. Its mirror image about the peak completes the width line:
                    // position 15 and xw 14.8 put the other end at 15.2.
                    const float xw = pk.shift_alpha, yw = pk.shift_beta;
                    Draw_Point_Marker(xw, yw, r);
                    Draw_Point_Marker(2 * pk.pos - xw, yw, r);
                    w::IGrColourN(65536 * 255);
                    w::IGrJoin(xw, yw, 2 * pk.pos - xw, yw);
                }
            }
        }
    }
    w::IGrFillPattern(w::FillOutline);
    Select_Page();
}

void Draw_Peak_Markers(float xmin, float xmax, float ymin, float ymax) {
    const auto &f = Fit_Model;
    // Returning before the plot area is selected leaves the page units in force.
    if (f.n_picked < 1)
        return;
    Select_Plot_Area(xmin, xmax, ymin, ymax);
    w::IGrColourN(0);
    w::IGrLineWidth(2);
    for (int i = 0; i < f.n_picked; ++i)
        w::IGrJoin(f.picked[i].position, ymin, f.picked[i].position, f.picked[i].intensity);
    w::IGrLineWidth(1);
    Select_Page();
}

void Draw_Background_Points(float xmin, float xmax, float ymin, float ymax) {
    const auto &f = Fit_Model;
    // A background line needs two points, so a single one is not shown in this mode.
    if (f.n_bg_points < 2)
        return;
    Select_Plot_Area(xmin, xmax, ymin, ymax);
    const float r = 0.005f * (xmax - xmin);
    w::IGrColourN(65536 * 255);
    w::IGrLineWidth(2);
    for (int i = 0; i + 1 < f.n_bg_points; ++i)
        w::IGrJoin(f.bg_points[i].x, f.bg_points[i].y, f.bg_points[i + 1].x, f.bg_points[i + 1].y);
    // Markers follow the lines so that they cover the joints.
    for (int i = 0; i < f.n_bg_points; ++i)
        Draw_Point_Marker(f.bg_points[i].x, f.bg_points[i].y, r);
    w::IGrFillPattern(w::FillOutline);
    w::IGrLineWidth(1);
    Select_Page();
}

void Draw_Hkl_Markers(float xmin, float xmax, float ymin, float ymax) {
    const auto &s = Plot_State;
    if (s.HklMarkCount < 1)
        return;
    Select_Plot_Area(xmin, xmax, ymin, ymax);
    w::IGrColourN(256 * 128);
    w::IGrLineWidth(1);
    // The second bound keeps a count larger than the vector from reading past its end.
    for (int i = 0; i < s.HklMarkCount && i < static_cast<int>(s.HklMarks.size()); ++i)
        w::IGrJoin(s.HklMarks[i].x, ymin, s.HklMarks[i].x, s.HklMarks[i].y);
    Select_Page();
}

void Draw_Edit_Overlay(float xmin, float xmax, float ymin, float ymax) {
    switch (Plot_State.MouseEditMode) {
    case 1:
        // Once the fit is done, its input marks are no longer drawn.
        if (!Fit_Model.fit_done)
            Draw_Fit_Overlay(xmin, xmax, ymin, ymax);
        break;
    case 2:
        Draw_Peak_Markers(xmin, xmax, ymin, ymax);
        break;
    case 3:
        Draw_Background_Points(xmin, xmax, ymin, ymax);
        break;
    case 4:
        Draw_Hkl_Markers(xmin, xmax, ymin, ymax);
        break;
    default:
        break;
    }
}

void Plot_Refresh() {
    const auto &s = Plot_State;
    // The quick view is repainted whatever the plot mode, before the mode check below can return.
    if (s.QuickViewOpen && s.QuickViewBitmap != 0) {
        w::WindowSelect(s.QuickViewWindow);
        w::WBitmapPut(s.QuickViewBitmap);
    }
    w::WindowSelect(0);
    const std::string mode(trim(s.PlotMode));
    const bool plain = mode == "none" || mode == "single" || mode == "multi" || mode == "graph3d" ||
                       mode == "graph2dcontour" || mode == "graph_2dcontour" ||
                       mode == "graph3dsurf";
    if (!plain && mode != "calculation")
        return;
    Show_Backing_Bitmap();
    if (mode != "calculation")
        return;
    // The marks go on the window and not into the bitmap, so the next copy wipes them.
    w::IGrSelect(w::DrawWin, 0);
    Draw_Edit_Overlay(s.Xmin, s.Xmax, s.Ymin, s.Ymax);
}

void Draw_Plot_Caption() {
    const auto &s = Plot_State;
    const auto &c = Plot_Config;
    Select_Page();
    w::IGrColourN(65536 * 255);
    w::IGrCharJustify('R');
    w::WGrTextFont(w::FfHelvetica, w::FontNormal, 0.006f, 0.015f);
    // The right-justified text ends 1% of the page width from the right edge and 2% of its height
    // up: (0.99, 0.02) on a page from 0 to 1.
    w::IGrCharOut(s.PageXmax - 0.01f * (s.PageXmax - s.PageXmin),
                  s.PageYmin + 0.02f * (s.PageYmax - s.PageYmin),
                  std::string(trim(c.ProgramName)) + " " + std::string(trim(c.VersionText)));
    w::WGrTextFontReset();
    w::IGrCharJustify('L');
}

} // namespace lkrn_plotter
