// The staircase shift, the normalisation, and the offsets and scalings of the Profiles menu
// through their dialogs.
#include "plotter/profiles/profile_shifts.h"

#include <functional>

#include <QPushButton>

#include "plotter/drawing/plot_engine.h"
#include "plotter/operations/shifts.h"
#include "plotter_test.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;
using lkrn_test_support::Plotter_Test;

using Profile_Shifts = Plotter_Test;

void shift_click(int dialog, int button) {
    static_cast<QPushButton *>(w::detail::field_widget(dialog, button))->click();
}

TEST_F(Profile_Shifts, StaircaseShiftIsRelativeToTheLastStep) {
    start_plotter();
    for (int i = 0; i < 3; ++i)
        add_profile(5, 10, 1);
    auto &l = p::Profile_List;
    l.ProfileInfos[2].nexcl = 1;
    l.ProfileInfos[2].excl_low[0] = 11;
    l.ProfileInfos[2].excl_high[0] = 12;
    // Step 2 through the dialog.
    later([] {
        w::WDialogPutReal(1334, 2.0f);
        shift_click(143, 1);
    });
    command(40141);
    EXPECT_FLOAT_EQ(l.Profiles[0].x[0], 10);
    EXPECT_FLOAT_EQ(l.Profiles[2].x[0], 14);
    EXPECT_FLOAT_EQ(l.Profiles[2].x_max, 18);
    EXPECT_FLOAT_EQ(l.ProfileInfos[2].excl_low[0], 15);
    EXPECT_FLOAT_EQ(p::Plot_State.LastXShift, 2);
    p::Shift_Profiles_By(2, 0);
    EXPECT_FLOAT_EQ(l.Profiles[2].x[0], 14);
    p::Shift_Profiles_By(0, 0);
    EXPECT_FLOAT_EQ(l.Profiles[1].x[0], 10);
    EXPECT_FLOAT_EQ(l.Profiles[2].x[0], 10);
    EXPECT_FLOAT_EQ(l.ProfileInfos[2].excl_high[0], 12);
}

TEST_F(Profile_Shifts, NormalisationToOneMonitor) {
    start_plotter();
    add_profile(4, 10, 1);
    add_profile(4, 10, 1);
    auto &l = p::Profile_List;
    l.ProfilesUniform = true;
    l.Profiles[0].monitor = 1000;
    l.Profiles[1].monitor = 3000;
    // The proposed average, 2000, as it stands.
    later([] {
        float average = 0;
        w::WDialogGetReal(1346, average);
        EXPECT_FLOAT_EQ(average, 2000);
        shift_click(146, 1);
    });
    command(40026);
    EXPECT_FLOAT_EQ(l.Profiles[0].y[3], 6);
    EXPECT_FLOAT_EQ(l.Profiles[1].y[3], 2);
    EXPECT_FLOAT_EQ(l.Profiles[0].y_max, 6);
    EXPECT_FLOAT_EQ(l.Profiles[1].monitor, 3000);

    struct Case {
        const char *what;
        std::function<void()> set;
        const char *message;
    };
    const Case cases[] = {
        {"no monitor", [&l] { l.Profiles[1].monitor = 0; },
         "Normalization impossible: some profile has no valid monitor"},
        {"not uniform", [&l] { l.ProfilesUniform = false; },
         "Normalization impossible: non-uniform profiles"},
        {"a refinement profile", [&l] { l.PrfLoaded = true; },
         "Profile PRF in memory. Operation not permitted"},
    };
    for (const Case &c : cases) {
        c.set();
        bool error = false;
        std::string message;
        p::Normalize_Profiles(error, message);
        EXPECT_TRUE(error) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
    }
    bool error = false;
    std::string message;
    p::Shift_Profiles(error, message);
    EXPECT_EQ(message, "Profile PRF in memory. Operation not permitted");
    EXPECT_FLOAT_EQ(l.Profiles[0].y[3], 6);
}

// "Offset/Align": with the manual box ticked the choice goes to the mouse; cleared, the
// offset is applied; a refinement profile is never chosen.
TEST_F(Profile_Shifts, OffsetDialogHandsTheChoiceToTheMouseOrApplies) {
    start_plotter();
    add_profile(5, 10, 1, "a.dat");
    add_profile(5, 10, 1, "b.prf");
    add_profile(5, 10, 1, "c.dat");
    auto &l = p::Profile_List;
    l.ProfileInfos[1].kind = "PRF";
    p::Plot_ReMake();
    later([] {
        EXPECT_FALSE(w::detail::field_widget(105, 1341)->isEnabled());
        shift_click(105, 1332);
        shift_click(105, 1);
    });
    command(40149);
    EXPECT_EQ(p::Plot_State.MoveMode, 3);
    EXPECT_EQ(p::Plot_State.SelectedProfiles, (std::vector<int>{1, 0, 1}));
    EXPECT_FLOAT_EQ(l.Profiles[0].x[0], 10);

    p::Plot_State.MoveMode = 0;
    later([] {
        w::WDialogPutCheckBox(1343, 0);
        w::WDialogPutReal(1341, 1.0f);
        w::WGridPutCellCheckBox(1340, 3, 3, 1);
        shift_click(105, 1);
    });
    command(40149);
    EXPECT_EQ(p::Plot_State.MoveMode, 0);
    EXPECT_FLOAT_EQ(l.Profiles[0].x[0], 10);
    EXPECT_FLOAT_EQ(l.Profiles[2].x[0], 11);

    // Scale X with the present value at the reference: refused with its message.
    answer(1);
    later([] {
        w::WDialogPutCheckBox(1417, 0);
        w::WDialogPutReal(1418, 5.0f);
        w::WDialogPutReal(1419, 5.0f);
        w::WDialogPutReal(1420, 9.0f);
        w::WGridPutCellCheckBox(1416, 3, 1, 1);
        shift_click(154, 1);
    });
    command(40124);
    EXPECT_EQ(asked().back().text, "ERROR: present value equal to the reference value");
    EXPECT_FLOAT_EQ(l.Profiles[0].x[4], 14);
}

} // namespace
