// Offsets, rescaling, the staircase shift and the normalisation of loaded profiles: exact
// values of the points, extents and excluded regions, the refusals, and the commands of the
// Profiles menu through their dialogs.
#include "plotter/profiles/profile_shifts.h"

#include <functional>

#include <QPushButton>

#include "plotter/drawing/plot_engine.h"
#include "plotter_test.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;
using lkrn_test_support::Plotter_Test;

using Profile_Shifts = Plotter_Test;

void click(int dialog, int button) {
    static_cast<QPushButton *>(w::detail::field_widget(dialog, button))->click();
}

// The only profile: x = 0 .. 10, y = 100 + 10 x, sigma = x and one region as given.
void one_profile(float region_low, float region_high) {
    auto &l = p::Profile_List;
    p::Clear_Profile(l.Profiles[0]);
    p::Clear_Profile_Info(l.ProfileInfos[0]);
    auto &pat = l.Profiles[0];
    lkrn_patterns::Allocate_Diffraction_Pattern(pat, 11);
    for (int j = 0; j <= 10; ++j) {
        pat.x[j] = static_cast<float>(j);
        pat.y[j] = 100 + 10.0f * j;
        pat.sigma[j] = static_cast<float>(j);
    }
    pat.x_min = 0;
    pat.x_max = 10;
    pat.y_min = 100;
    pat.y_max = 200;
    l.ProfileInfos[0].nexcl = 1;
    l.ProfileInfos[0].excl_low[0] = region_low;
    l.ProfileInfos[0].excl_high[0] = region_high;
    l.nperfiles = 1;
}

TEST(Profile_Transforms, OffsetAndScaleAboutAReference) {
    // The list is made anew for each case: the records are looked up after.
    one_profile(10, 12);
    auto &pat = p::Profile_List.Profiles[0];
    auto &info = p::Profile_List.ProfileInfos[0];
    p::Offset_Profile(1, 1, -5);
    EXPECT_FLOAT_EQ(info.excl_low[0], 11);
    EXPECT_FLOAT_EQ(info.excl_high[0], 13);
    EXPECT_FLOAT_EQ(pat.x[0], 1);
    EXPECT_FLOAT_EQ(pat.x_max, 11);
    EXPECT_FLOAT_EQ(pat.y[0], 95);
    EXPECT_FLOAT_EQ(pat.y_min, 95);

    // x about 0 from 10 to 20: doubled, 0 stays.
    one_profile(2, 3);
    ASSERT_TRUE(p::Scale_Profile(1, 1, 0, 10, 20));
    EXPECT_FLOAT_EQ(pat.x[0], 0);
    EXPECT_FLOAT_EQ(pat.x[7], 14);
    EXPECT_FLOAT_EQ(pat.x_max, 20);
    EXPECT_FLOAT_EQ(info.excl_low[0], 4);
    EXPECT_FLOAT_EQ(info.excl_high[0], 6);
    // y about 100 from 200 to 300.
    one_profile(2, 3);
    ASSERT_TRUE(p::Scale_Profile(1, 2, 100, 200, 300));
    EXPECT_FLOAT_EQ(pat.y[0], 100);
    EXPECT_FLOAT_EQ(pat.y[10], 300);
    EXPECT_FLOAT_EQ(pat.y_max, 300);
    EXPECT_FLOAT_EQ(pat.x[10], 10);
    // A present value at the reference: refused, nothing changed.
    EXPECT_FALSE(p::Scale_Profile(1, 1, 5, 5, 8));
    EXPECT_FLOAT_EQ(pat.x[10], 10);

    // A negative factor: x about 0 from 10 to -10 turns the points round, so x stays
    // ascending with y and sigma following it, and every low limit stays below its high one.
    one_profile(2, 3);
    ASSERT_TRUE(p::Scale_Profile(1, 1, 0, 10, -10));
    for (int j = 0; j <= 10; ++j) {
        EXPECT_FLOAT_EQ(pat.x[j], static_cast<float>(j - 10)) << j;
        EXPECT_FLOAT_EQ(pat.y[j], 200 - 10.0f * j) << j;
        EXPECT_FLOAT_EQ(pat.sigma[j], static_cast<float>(10 - j)) << j;
    }
    EXPECT_FLOAT_EQ(pat.x_min, -10);
    EXPECT_FLOAT_EQ(pat.x_max, 0);
    EXPECT_FLOAT_EQ(info.excl_low[0], -3);
    EXPECT_FLOAT_EQ(info.excl_high[0], -2);
    p::Profile_List = {};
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
        click(143, 1);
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
        click(146, 1);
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
        click(105, 1332);
        click(105, 1);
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
        click(105, 1);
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
        click(154, 1);
    });
    command(40124);
    EXPECT_EQ(asked().back().text, "ERROR: present value equal to the reference value");
    EXPECT_FLOAT_EQ(l.Profiles[0].x[4], 14);
}

} // namespace
