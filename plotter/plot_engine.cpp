/*
 * Recomputes the common extents of the loaded profiles and redraws the backing bitmap. Plot_ReMake
 * resets the view to the full data and ends in Plot_Draw, which leaves the limits alone; both fall
 * back to Plot_Empty when there is nothing to show.
 */
#include "plotter/plot_engine.h"

#include <algorithm>

#include "gui-kit/winteracter.h"
#include "library/runtime/fixed_text.h"
#include "plotter/plot_canvas.h"
#include "plotter/plot_preferences.h"
#include "plotter/plot_state.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;

void Plot_ReMake() {
    auto &s = Plot_State;
    auto &l = Profile_List;
    if (l.nperfiles == 0) {
        Plot_Empty();
        return;
    }
    // The first profile with points sets the limits and later ones widen them. If none has points,
    // the earlier data limits remain.
    bool first = true;
    for (int i = 0; i < l.nperfiles; ++i) {
        const auto &p = l.Profiles[i];
        if (p.npts <= 0 || p.x.empty())
            continue;
        if (first) {
            s.DataXmin = p.x.front();
            // The first and last points serve as the x limits, which relies on x being ascending.
            s.DataXmax = p.x[p.npts - 1];
            s.DataYmin = p.y_min;
            s.DataYmax = p.y_max;
            first = false;
        } else {
            s.DataXmin = std::min(s.DataXmin, p.x.front());
            s.DataXmax = std::max(s.DataXmax, p.x[p.npts - 1]);
            s.DataYmin = std::min(s.DataYmin, p.y_min);
            s.DataYmax = std::max(s.DataYmax, p.y_max);
        }
    }
    s.Xmin = s.DataXmin;
    s.Xmax = s.DataXmax;
    s.Ymin = s.DataYmin;
    s.Ymax = s.DataYmax;
    Plot_Draw();
}

void Plot_Draw() {
    if (lkrn_text::trim(Plot_State.PlotMode) == "none") {
        Plot_Empty();
        return;
    }
    New_Backing_Bitmap();
    Select_Page();
    w::IGrFillPattern(w::FillSolid);
    w::IGrColourN(Plot_Preferences.frame_background);
    w::IGrRectangle(0, 0, 1200, 800);
    w::IGrFillPattern(w::FillOutline);
    Show_Backing_Bitmap();
    Plot_Refresh();
}

void Focus_Y_Range() {}

} // namespace lkrn_plotter
