/*
 * Returns the shared plotter records to their state with no profile loaded, and turns an
 * impossible profile number into a stop of the program. The reset writes to Profile_List,
 * Plot_State, Fit_Model and Plot_Preferences alike. The check returns its number only when it
 * passes; otherwise Plot_Fault throws.
 */
#include "plotter/state/plot_state.h"

#include "library/runtime/program_stop.h"
#include "plotter/state/fit_model.h"
#include "plotter/state/plot_preferences.h"

namespace lkrn_plotter {

void Clear_All_Profiles() {
    auto &l = Profile_List;
    auto &s = Plot_State;
    // Runs before nperfiles is zeroed, because that count bounds the loop.
    for (int i = 0; i < l.nperfiles; ++i) {
        Clear_Profile(l.Profiles[i]);
        Clear_Profile_Info(l.ProfileInfos[i]);
    }
    l.nperfiles = 0;
    l.PrfLoaded = false;
    l.ProfilePRFactive = 0;
    l.ProfileVisible.assign(Max_Profiles, true);
    l.ProfileIsRietveld.assign(Max_Profiles, false);
    s.ShowYcalc = s.ShowDifference = s.ShowReflections = true;
    l.RawDataLoaded = false;
    l.CorrectEfficiency = false;
    s.InsertPeak = s.DeletePeak = false;
    s.InsertBackgroundPoint = s.DeleteBackgroundPoint = false;
    Fit_Model.n_bg_points = 0;
    s.ViewTargetCentred = false;
    s.LastXShift = s.LastYShift = 0;
    s.DetectorModeUsed = false;
    s.QuickViewOpen = false;
    Plot_Preferences.qv_show_excluded = true;
    s.HklMarkCount = 0;
}

void Plot_Fault(const std::string &text) {
    throw lkrn_runtime::Program_Stop(text);
}

int Checked_Prf_Profile() {
    const auto &l = Profile_List;
    if (l.ProfilePRFactive <= 0)
        Plot_Fault("Fault: /vuviz_win_root/ ProfilePRFactive=0");
    if (l.ProfilePRFactive > l.nperfiles)
        Plot_Fault("Fault: /vuviz_win_root/ ProfilePRFactive>nperfiles");
    // The number is 1-based: with three profiles loaded 1 to 3 pass, and 3 means Profiles[2].
    return l.ProfilePRFactive;
}

} // namespace lkrn_plotter
