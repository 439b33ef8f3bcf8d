// The closing of every profile as the main window shows it: the records reset, the centred
// view's check and the profiles' status-bar parts cleared, the modeless dialogs of the
// profiles unloaded.
#include "plotter/menus/close_profiles.h"

#include "gui-kit/winteracter.h"
#include "plotter/state/plot_state.h"
#include "plotter/window/plot_menus.h"
#include "plotter_test.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;
using lkrn_test_support::Plotter_Test;

class Close_Profiles : public Plotter_Test {
protected:
    void SetUp() override {
        Plotter_Test::SetUp();
        p::Register_Plotter_Resources();
        w::WindowOpen(-1, -1, 800, 500, p::Main_Menu, "state", p::Toolbar_Start);
        const int parts[5] = {4500, 1500, 1500, 1500, 1000};
        w::WindowStatusBarParts(parts);
    }
};

TEST_F(Close_Profiles, RecordsAndWhatTheWindowShowsAreClearedAlsoWithNoProfiles) {
    for (int loaded : {0, 3}) {
        auto &l = p::Profile_List;
        auto &s = p::Plot_State;
        for (int i = 0; i < loaded; ++i)
            add_profile(10, 1.0f, 0.1f);
        l.ProfileVisible[1999] = false;
        l.ProfileVisible[0] = false;
        l.ProfileIsRietveld[5] = true;
        l.PrfLoaded = true;
        l.ProfilePRFactive = 1;
        l.RawDataLoaded = true;
        s.ShowYcalc = s.ShowDifference = s.ShowReflections = false;
        s.ShowBackground = true;
        s.InsertPeak = s.DeleteBackgroundPoint = true;
        p::Fit_Model.n_bg_points = 4;
        s.ViewTargetCentred = true;
        w::WMenuSetState(40111, w::ItemChecked, 1);
        w::WindowOutStatusBar(3, "x");
        w::WindowOutStatusBar(4, "y");
        s.LastXShift = 2;
        s.LastYShift = 3;
        s.QuickViewOpen = true;
        s.DetectorModeUsed = true;
        p::Plot_Preferences.qv_show_excluded = false;
        s.HklMarkCount = 4;

        p::Close_All_Profiles();

        EXPECT_EQ(l.nperfiles, 0);
        EXPECT_FALSE(l.PrfLoaded);
        EXPECT_EQ(l.ProfilePRFactive, 0);
        for (int i = 0; i < p::Max_Profiles; ++i) {
            ASSERT_TRUE(l.ProfileVisible[i]) << i;
            ASSERT_FALSE(l.ProfileIsRietveld[i]) << i;
        }
        for (int i = 0; i < loaded; ++i) {
            EXPECT_EQ(l.Profiles[i].npts, 0);
            EXPECT_TRUE(l.Profiles[i].x.empty());
            EXPECT_EQ(l.ProfileInfos[i].file_name, "");
        }
        EXPECT_TRUE(s.ShowYcalc && s.ShowDifference && s.ShowReflections);
        EXPECT_TRUE(s.ShowBackground);
        EXPECT_FALSE(l.RawDataLoaded);
        EXPECT_FALSE(s.InsertPeak || s.DeletePeak || s.InsertBackgroundPoint ||
                     s.DeleteBackgroundPoint);
        EXPECT_EQ(p::Fit_Model.n_bg_points, 0);
        EXPECT_FALSE(s.ViewTargetCentred);
        EXPECT_EQ(w::WMenuGetState(40111, w::ItemChecked), 0);
        EXPECT_EQ(w::detail::status_parts()[2]->property("text").toString().toStdString(), "");
        EXPECT_EQ(s.LastXShift, 0);
        EXPECT_EQ(s.LastYShift, 0);
        EXPECT_FALSE(s.QuickViewOpen);
        EXPECT_FALSE(s.DetectorModeUsed);
        EXPECT_TRUE(p::Plot_Preferences.qv_show_excluded);
        EXPECT_EQ(s.HklMarkCount, 0);
    }
}

} // namespace
