// The staircase shift, the normalisation, and the offsets and scalings of the Profiles menu
// through their dialogs.
#include "plotter/profiles/profile_shifts.h"

#include <fstream>
#include <functional>
#include <sstream>

#include <QPushButton>

#include "pbso4_fixture.h"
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
    // The counts are now those of the monitor they were brought to.
    EXPECT_FLOAT_EQ(l.Profiles[1].monitor, 2000);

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

// A measured pattern as the loaders leave it, brought to its monitor.
void add_measured(const std::string &file, bool variance, float monitor) {
    auto &l = p::Profile_List;
    lkrn_test_support::load_measured(
        std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/" + file, file, variance);
    l.Profiles[static_cast<std::size_t>(l.nperfiles - 1)].monitor = monitor;
}

// Rescaling the intensities by f rescales their standard deviations by |f|, as the file's
// own sigmas times f give them, whether a profile holds variances or standard deviations;
// a second normalisation to the same monitor changes nothing.
TEST_F(Profile_Shifts, NormalisingAndScalingYCarryTheSigmas) {
    start_plotter();
    add_measured("PBSO4_XRA.xye", true, 1000);  // X-ray, variances
    add_measured("PBSO4_CWN.xye", false, 3000); // neutron, standard deviations
    add_measured("LaMnO3_50k.xye", true, 2000); // another step and range
    auto &l = p::Profile_List;
    l.ProfilesUniform = true;
    std::vector<p::Diffraction_Pattern> before(l.Profiles.begin(), l.Profiles.begin() + 3);
    auto sd = [](const p::Diffraction_Pattern &q, std::size_t j) {
        return q.sigma_is_variance ? std::sqrt(q.sigma[j]) : q.sigma[j];
    };
    // Each point against the pattern before, y times f and its sigma times |f|.
    auto expect_scaled = [&](const char *what, std::vector<float> f, std::vector<float> o) {
        for (std::size_t i = 0; i < 3; ++i) {
            const auto &q = l.Profiles[i];
            double worst = 0;
            for (std::size_t j = 0; j < q.y.size(); ++j) {
                const double want_y = f[i] * before[i].y[j] + o[i];
                const double want_s = std::fabs(f[i]) * sd(before[i], j);
                worst =
                    std::max({worst, std::fabs(q.y[j] - want_y) / std::max(1.0, std::fabs(want_y)),
                              std::fabs(sd(q, j) - want_s) / std::max(1e-3, want_s)});
            }
            EXPECT_LT(worst, 2e-6) << what << ", profile " << i + 1;
        }
    };
    for (int pass = 1; pass <= 2; ++pass) {
        later([] { shift_click(146, 1); }); // the proposed average, 2000
        command(40026);
        expect_scaled(pass == 1 ? "normalised" : "normalised again", {2, 2.0f / 3, 1}, {0, 0, 0});
        EXPECT_FLOAT_EQ(l.Profiles[0].monitor, 2000);
    }

    // y about 100 from 200 to 50 on the first two: t = -1/2, o = 150.
    before.assign(l.Profiles.begin(), l.Profiles.begin() + 3);
    later([] {
        w::WDialogPutCheckBox(1411, 0);
        w::WDialogPutReal(1413, 100.0f);
        w::WDialogPutReal(1414, 200.0f);
        w::WDialogPutReal(1415, 50.0f);
        w::WGridPutCellCheckBox(1412, 3, 1, 1);
        w::WGridPutCellCheckBox(1412, 3, 2, 1);
        shift_click(152, 1);
    });
    command(40115);
    expect_scaled("scaled y", {-0.5f, -0.5f, 1}, {150, 150, 0});
    l = {};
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
