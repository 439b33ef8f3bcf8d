// The view settings through their commands: the plot window typed in, the profiles shown,
// and the anode lines of the first profile with their refusals.
#include "plotter/profiles/profile_views.h"

#include <QComboBox>
#include <QPushButton>
#include <QSlider>

#include "library/runtime/fixed_text.h"
#include "plotter/drawing/plot_engine.h"
#include "plotter_test.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;
using lkrn_test_support::Plotter_Test;

using Profile_Views = Plotter_Test;

// The cast is unchecked, so the id must belong to a push button, and the dialog must be open when
// this runs. That is why the calls sit inside later callbacks.
void view_click(int dialog, int button) {
    static_cast<QPushButton *>(w::detail::field_widget(dialog, button))->click();
}

TEST_F(Profile_Views, FocusStoresTheFourLimitsUnchecked) {
    start_plotter();
    add_profile(20, 10, 1);
    p::Plot_ReMake();
    later([] {
        // The x limits are given in reverse, 30 to 20, so a dialog that sorted or refused them
        // would fail the checks below. Fields 1716 and 1717 are the x limits, 1714 and 1715 the y
        // limits.
        w::WDialogPutReal(1716, 30);
        w::WDialogPutReal(1717, 20);
        w::WDialogPutReal(1714, -5);
        w::WDialogPutReal(1715, 7);
        view_click(193, 1);
    });
    command(40036);
    const auto &s = p::Plot_State;
    EXPECT_FLOAT_EQ(s.Xmin, 30);
    EXPECT_FLOAT_EQ(s.Xmax, 20);
    EXPECT_FLOAT_EQ(s.Ymin, -5);
    EXPECT_FLOAT_EQ(s.Ymax, 7);
}

TEST_F(Profile_Views, ShownProfiles) {
    start_plotter();
    // No profile: nothing opens.
    command(40023);
    for (int i = 0; i < 3; ++i)
        add_profile(20, 10, 1);
    p::Plot_ReMake();
    auto &l = p::Profile_List;
    later([] {
        EXPECT_FALSE(w::detail::field_widget(119, 1040)->isEnabled());
        // Grid rows count from 1, so row 2 is ProfileVisible[1]. Button 1 applies the ticks but
        // leaves the dialog open, and the nested callback goes on using it.
        w::WGridPutCellCheckBox(1033, 3, 2, 0);
        view_click(119, 1);
        later([] {
            EXPECT_FALSE(p::Profile_List.ProfileVisible[1]);
            EXPECT_TRUE(p::Profile_List.ProfileVisible[2]);
            // "Select all" then "Return": all shown without "Apply".
            view_click(119, 1043);
            view_click(119, 2);
        });
    });
    command(40023);
    // Profile 2 was hidden a moment ago, so its being shown again proves that the selection took
    // effect without button 1.
    EXPECT_TRUE(l.ProfileVisible[0] && l.ProfileVisible[1] && l.ProfileVisible[2]);
}

TEST_F(Profile_Views, SpectralLinesOfTheFirstProfile) {
    // A wavelength that is not recognised gives 0, as 1.2 and 0.04 do.
    EXPECT_EQ(p::Anode_Of_Wavelength(1.5406f), 3);
    EXPECT_EQ(p::Anode_Of_Wavelength(0.7093f), 4);
    EXPECT_EQ(p::Anode_Of_Wavelength(1.2f), 0);
    EXPECT_EQ(p::Anode_Of_Wavelength(0.04f), 0);
    start_plotter();
    add_profile(20, 10, 1);
    // A reference into the stored profile, so the checks after the command read what the dialog
    // wrote there.
    auto &c = p::Profile_List.Profiles[0].conversion;
    c = {1.5406f, 0, 0, 0, 0};
    p::Plot_ReMake();
    // The answer is queued in advance, since the box comes up inside the click on button 1.
    answer(1); // the zeros box
    later([] {
        auto *list = static_cast<QComboBox *>(w::detail::field_widget(191, 1712));
        EXPECT_EQ(list->currentText().toStdString(), "Cu");
        std::string text;
        const char *want[] = {"1.54059", "1.54443", "1.39220", "1.47630"};
        for (int r = 1; r <= 4; ++r) {
            w::WGridGetCellString(1713, 1, r, text);
            // The cell text is trimmed, so only the digits are compared and not any padding.
            EXPECT_EQ(lkrn_text::trim(text), want[r - 1]) << r;
        }
        // K-beta left empty: the fourth constant stays 0, a zero refused.
        w::WGridPutCellString(1713, 1, 3, "");
        view_click(191, 1);
        later([] {
            // The dialog is still the selected one after the refusal, so the missing value can be
            // filled in and button 1 clicked again.
            EXPECT_EQ(lkrn_winteracter::WInfoDialogSelected(), 191);
            w::WGridPutCellReal(1713, 1, 3, 1.3922f);
            view_click(191, 1);
        });
    });
    command(40222);
    EXPECT_EQ(asked().back().text, "One or more values were zeros!");
    // The constant started as 1.5406 and now holds the listed 1.54059. The two differ by more than
    // the float comparison allows, so this shows that the table's value was stored.
    EXPECT_FLOAT_EQ(c[0], 1.54059f);
    EXPECT_FLOAT_EQ(c[1], 1.54443f);
    // Grid row 3 goes into the fourth constant, c[3], not into c[2].
    EXPECT_FLOAT_EQ(c[3], 1.3922f);
}

// The player: "Keep" with "Auto repeat" gathers 1, 1-2, 1-3, then starts again at 1;
// "Reverse" without repeat stops at profile 1; leaving puts back what was shown and the
// twelve styles.
TEST_F(Profile_Views, PlayerStepsAndRestores) {
    start_plotter();
    for (int i = 0; i < 3; ++i)
        add_profile(20, 10, 1);
    auto &l = p::Profile_List;
    p::Plot_ReMake();
    // One profile is hidden beforehand. With all three shown, putting back the old state could not
    // be told from simply showing everything.
    l.ProfileVisible[1] = false;
    // A copy and not a reference, because the player changes these curves while it is open.
    const auto styles = p::Plot_Preferences.curves;
    // If the first two colours were equal to begin with, the colour checks during and after the
    // player would prove nothing.
    ASSERT_NE(styles[1].line_colour, styles[0].line_colour);
    // Static, so the callbacks can use it without capturing it. It therefore outlives one run of
    // the test and is cleared before use.
    static std::vector<std::vector<bool>> seen;
    seen.clear();
    auto shown = [] {
        const auto &v = p::Profile_List.ProfileVisible;
        seen.push_back({v[0], v[1], v[2]});
    };
    later([shown] {
        shown();
        EXPECT_EQ(p::Plot_Preferences.curves[1].line_colour,
                  p::Plot_Preferences.curves[0].line_colour);
        w::WDialogPutCheckBox(1734, 1);
        view_click(147, 1354);
        // Each step is recorded in a further callback, after the click before it has been handled.
        later([shown] {
            shown();
            view_click(147, 1354);
            later([shown] {
                shown();
                view_click(147, 1354);
                later([shown] {
                    shown();
                    // Backwards without repeat, played by the timer: it stops at 1.
                    w::WDialogPutCheckBox(1734, 0);
                    w::WDialogPutCheckBox(1353, 0);
                    w::WDialogPutCheckBox(1355, 1);
                    static_cast<QSlider *>(w::detail::field_widget(147, 1347))->setValue(100);
                    view_click(147, 1350); // Stop: back to 1
                    view_click(147, 1348); // Play
                    later(
                        [shown] {
                            shown();
                            // Play being enabled again shows that the player stopped by itself,
                            // before the click on 1351 leaves the dialog.
                            EXPECT_TRUE(w::detail::field_widget(147, 1348)->isEnabled());
                            view_click(147, 1351);
                        },
                        400);
                });
            });
        });
    });
    command(40158);
    using V = std::vector<bool>;
    // In order: the state on opening, the three single steps, and the end of the backward run.
    // Comparing the whole vector also fails if a callback never ran.
    EXPECT_EQ(seen,
              (std::vector<V>{V{true, false, false}, V{true, true, false}, V{true, true, true},
                              V{true, false, false}, V{true, false, false}}));
    EXPECT_FALSE(l.ProfileVisible[1]);
    EXPECT_TRUE(l.ProfileVisible[2]);
    EXPECT_EQ(p::Plot_Preferences.curves[1].line_colour, styles[1].line_colour);
    // 300 - 273.16 = 26.84. A temperature of 0 gives an empty text, not 0.00 K.
    EXPECT_EQ(p::Player_Temperature_Text(300, true), "  300.00 K      26.84 C");
    EXPECT_EQ(p::Player_Temperature_Text(0, true), "");
}

} // namespace
