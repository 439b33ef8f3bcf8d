/*
 * Derives the plot window from the loaded profiles and passes it to the drawing routine of the
 * present mode. Plot_ReMake starts afresh from Profile_List: data extents first, then the margins,
 * the difference and tick rows and the menus, and last the 2D plot. Its results stay in
 * Plot_State, where Plot_Draw reads them again for a redraw without computing extents.
 * Autoscale_Y_Window starts from the data extents and phase count held there, so Plot_ReMake has
 * to run before it.
 */
#include "plotter/drawing/plot_engine.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "gui-kit/winteracter.h"
#include "library/runtime/fixed_text.h"
#include "plotter/drawing/plot_canvas.h"
#include "plotter/drawing/plot_contour.h"
#include "plotter/drawing/plot_graph3d.h"
#include "plotter/drawing/plot_graphics.h"
#include "plotter/menus/menu_states.h"
#include "plotter/state/fit_model.h"
#include "plotter/state/plot_preferences.h"
#include "plotter/state/plot_state.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
using lkrn_text::trim;

namespace {

bool mode_is(std::string_view mode) {
    return trim(Plot_State.PlotMode) == mode;
}

// Profiles of no point take no part in the extents.
bool has_points(const Diffraction_Pattern &p) {
    return p.npts > 0 && static_cast<int>(p.x.size()) >= p.npts;
}

// Takes the first and last abscissa of a profile as its extremes, so x must ascend. When no
// profile has points the former extents stay as they were.
void plain_x_extent() {
    auto &s = Plot_State;
    const auto &l = Profile_List;
    bool first = true;
    for (int i = 0; i < l.nperfiles; ++i) {
        const auto &p = l.Profiles[i];
        if (!has_points(p))
            continue;
        const float lo = p.x.front(), hi = p.x[p.npts - 1];
        s.DataXmin = first ? lo : std::min(s.DataXmin, lo);
        s.DataXmax = first ? hi : std::max(s.DataXmax, hi);
        first = false;
    }
}

} // namespace

// Row p is 7 steps high with a gap of 1 step to the next, and the last row ends 11 steps above the
// base. For a span of 36 and 2 phases the step is 1: row 1 runs from 26 down to 19, row 2 from 18
// to 11. The step uses the full phase count even when fewer rows are kept. With no phase the old
// rows remain.
void Set_Tick_Rows(float span, int phases) {
    auto &s = Plot_State;
    if (phases < 1)
        return;
    s.TickStep = span / static_cast<float>(8 * phases + 20);
    const int kept = std::min(phases, Max_Tick_Phases);
    for (int p = 1; p <= kept; ++p) {
        s.TickTop[p - 1] = span - static_cast<float>(8 * (p - 1) + 10) * s.TickStep;
        s.TickBottom[p - 1] = span - static_cast<float>(8 * (p - 1) + 17) * s.TickStep;
    }
}

void Excluded_X_Range(float &xmin, float &xmax, bool &empty) {
    const auto &l = Profile_List;
    bool first = true;
    for (int i = 0; i < l.nperfiles; ++i) {
        const auto &p = l.Profiles[i];
        const auto &info = l.ProfileInfos[i];
        float lo = p.x_min, hi = p.x_max;
        const int n = std::clamp(info.nexcl, 0, Max_Excluded_Regions);
        // A region that reaches the left end moves lo to its upper bound: with lo = 10, the
        // regions 0 to 15 and 14 to 20 give 15, then 20. A region starting at or below 0 counts as
        // reaching that end.
        for (int k = 0; k < n; ++k)
            if (info.excl_low[k] <= 0 || info.excl_low[k] <= lo)
                lo = std::max(info.excl_high[k], lo);
        for (int k = 0; k < n; ++k)
            if (info.excl_high[k] >= hi)
                hi = std::min(info.excl_low[k], hi);
        // The result spans all profiles, from the smallest trimmed start to the largest trimmed
        // end.
        xmin = first ? lo : std::min(xmin, lo);
        xmax = first ? hi : std::max(xmax, hi);
        first = false;
    }
    empty = first || xmax <= xmin;
}

void Reset_X_Extent() {
    auto &s = Plot_State;
    plain_x_extent();
    if (Plot_Preferences.ignore_excluded_sides) {
        float lo = 0, hi = 0;
        bool empty = true;
        Excluded_X_Range(lo, hi, empty);
        // An empty trimmed range leaves the plain extents in force, so the window does not
        // collapse.
        if (!empty) {
            s.DataXmin = lo;
            s.DataXmax = hi;
        }
    }
    s.Xmin = s.DataXmin;
    s.Xmax = s.DataXmax;
}

void Plot_ReMake() {
    auto &s = Plot_State;
    auto &l = Profile_List;
    if (!mode_is("none") && !mode_is("single") && !mode_is("multi"))
        Plot_Fault("Fault /vuviz_graphics/Plot_ReMake/02 mode invalid por this subroutine");
    if (l.nperfiles == 0) {
        Plot_Empty();
        return;
    }
    w::WindowSelect(0);
    Reset_X_Extent();

    bool first = true;
    for (int i = 0; i < l.nperfiles; ++i) {
        const auto &p = l.Profiles[i];
        if (!has_points(p))
            continue;
        s.DataYmin = first ? p.y_min : std::min(s.DataYmin, p.y_min);
        s.DataYmax = first ? p.y_max : std::max(s.DataYmax, p.y_max);
        first = false;
    }
    // For data from 0 to 1000 the window is -50 to 1050, the difference base -140 and the lower
    // limit with a refinement profile -200. The tick rows lie between that base and the data
    // minimum.
    const float dy = s.DataYmax - s.DataYmin;
    s.Ymax = s.DataYmax + 0.05f * dy;
    s.Ymin = s.DataYmin - 0.05f * dy;
    s.DiffSpan = 0.14f * dy;
    s.DiffBase = s.DataYmin - 0.14f * dy;
    s.PrfYmin = s.DataYmin - 0.20f * dy;
    s.FirstContourProfile = 1;
    s.LastContourProfile = l.nperfiles;

    // The first profile of either kind becomes the active one, as a 1-based number. The number is
    // stale when none is found, so test PrfLoaded before using it.
    l.PrfLoaded = false;
    for (int i = 0; i < l.nperfiles; ++i) {
        const std::string kind(trim(l.ProfileInfos[i].kind));
        if (kind == "PRF" || kind == "MONO") {
            l.ProfilePRFactive = i + 1;
            l.PrfLoaded = true;
            break;
        }
    }
    if (l.PrfLoaded) {
        s.Ymin = s.PrfYmin;
        s.PhaseCount = l.ProfileInfos[l.ProfilePRFactive - 1].nphases;
        Set_Tick_Rows(s.DiffSpan, s.PhaseCount);
    }

    s.MixedScatVar = false;
    const std::string var1(trim(l.Profiles[0].scattering_variable));
    for (int i = 1; i < l.nperfiles; ++i)
        if (trim(l.Profiles[i].scattering_variable) != var1)
            s.MixedScatVar = true;
    Set_Menus_Remade(s.MixedScatVar, var1);

    if (l.nperfiles == 1) {
        Set_Menus_Mouse_Mode(0);
        Set_Menus_Single();
        Fit_Model.n_picked = 0;
        Fit_Model.n_bg_points = 0;
        s.HklMarkCount = 0;
        if (l.PrfLoaded)
            Set_Menus_Single_Prf();
    } else {
        Set_Menus_Multi();
    }
    plot_graph2d(l.nperfiles, s.Xmin, s.Xmax, s.Ymin, s.Ymax);
}

void Autoscale_Y_Window() {
    auto &s = Plot_State;
    const auto &l = Profile_List;
    // The limits start crossed over, so the first point inside the window replaces them. If they
    // are still crossed or equal afterwards (no point, or a flat curve), the old window is kept.
    float lo = s.DataYmax, hi = s.DataYmin;
    const double x1 = s.Xmin, x2 = s.Xmax;
    for (int i = 0; i < l.nperfiles; ++i) {
        const auto &p = l.Profiles[i];
        const int n =
            std::min({p.npts, static_cast<int>(p.x.size()), static_cast<int>(p.y.size())});
        for (int j = 0; j < n; ++j) {
            const double x = p.x[j];
            if (x > x1 && x < x2) {
                lo = std::min(lo, p.y[j]);
                hi = std::max(hi, p.y[j]);
            }
        }
    }
    if (lo >= hi)
        return;
    const float f = 0.05f * (hi - lo);
    s.Ymax = hi + f;
    lo -= f;
    if (!l.PrfLoaded) {
        s.Ymin = lo;
        return;
    }
    // The height here includes both margins. Points from 0 to 100 give Ymax 105, lo -5 and h 110,
    // hence DiffBase -20.4 and PrfYmin -27.
    const float h = s.Ymax - lo;
    s.DiffBase = lo - 0.14f * h;
    s.PrfYmin = lo - 0.20f * h;
    Set_Tick_Rows(0.14f * h, s.PhaseCount);
    // The bottom goes only as low as the rows on show need: below the difference curve, else to
    // the foot of the last tick row, else to the data margin.
    if (s.ShowDifference)
        s.Ymin = s.PrfYmin;
    else if (s.ShowReflections && s.PhaseCount >= 1)
        s.Ymin = s.DiffBase + s.TickBottom[std::min(s.PhaseCount, Max_Tick_Phases) - 1];
    else
        s.Ymin = lo;
}

void Plot_Draw() {
    const auto &s = Plot_State;
    const auto &l = Profile_List;
    const std::string mode(trim(s.PlotMode));
    if (mode == "none") {
        Plot_Empty();
    } else if (mode == "single" || mode == "multi") {
        plot_graph2d(l.nperfiles, s.Xmin, s.Xmax, s.Ymin, s.Ymax);
    } else if (mode == "graph2dcontour") {
        Plot_Contour(s.Xmin, s.Xmax, s.FirstContourProfile, s.LastContourProfile);
    } else if (mode == "calculation") {
        // The overlay goes onto the finished 2D plot, so the backing bitmap is selected again and
        // shown a second time.
        plot_graph2d(l.nperfiles, s.Xmin, s.Xmax, s.Ymin, s.Ymax);
        w::IGrSelect(w::DrawBitmap, s.BackingBitmap);
        Draw_Edit_Overlay(s.Xmin, s.Xmax, s.Ymin, s.Ymax);
        Show_Backing_Bitmap();
    } else if (mode == "graph3d") {
        Plot_Stacked3D(l.nperfiles, s.DataXmin, s.DataXmax, s.DataYmin, s.DataYmax, s.Rotation,
                       s.Elevation);
    } else if (mode == "graph3dsurf") {
        Plot_Surface3D(s.Rotation, s.Elevation);
    }
}

} // namespace lkrn_plotter
