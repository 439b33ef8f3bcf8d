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

// The records' reset itself is tested with no window
// (Plot_State_Test.ClearAllProfilesResetsEverySlotAlsoWithNoProfiles): here
// only that the command resets them and clears what the window shows of them.
TEST_F(Close_Profiles, RecordsAndWhatTheWindowShowsAreClearedAlsoWithNoProfiles) {
    for (int loaded : {0, 3}) {
        auto &l = p::Profile_List;
        for (int i = 0; i < loaded; ++i)
            add_profile(10, 1.0f, 0.1f);
        l.PrfLoaded = true;
        p::Plot_State.ViewTargetCentred = true;
        w::WMenuSetState(40111, w::ItemChecked, 1);
        w::WindowOutStatusBar(3, "x");
        w::WindowOutStatusBar(4, "y");

        p::Close_All_Profiles();

        EXPECT_EQ(l.nperfiles, 0);
        EXPECT_FALSE(l.PrfLoaded);
        EXPECT_FALSE(p::Plot_State.ViewTargetCentred);
        EXPECT_EQ(w::WMenuGetState(40111, w::ItemChecked), 0);
        const auto parts = w::detail::status_parts();
        EXPECT_EQ(parts[2]->property("text").toString().toStdString(), "");
        EXPECT_EQ(parts[3]->property("text").toString().toStdString(), "");
    }
}

} // namespace
