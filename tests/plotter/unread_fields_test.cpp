// The Profiles menu's dialogs that change the data or the view, with one real field typed so that
// it reads as no number (a decimal comma, a letter, emptied): the field is named and no profile,
// region or grid cell takes the -999 the kit gives for it.
#include <array>
#include <functional>

#include <QPushButton>

#include "gui-kit/winteracter.h"
#include "plotter/operations/auto_search.h"
#include "plotter/profiles/profile_regions.h"
#include "plotter/state/fit_model.h"
#include "plotter/state/profile_records.h"
#include "plotter_test.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;
namespace fs = std::filesystem;
using lkrn_test_support::Plotter_Test;

using Unread_Fields = Plotter_Test;

void press_in(int dialog, int button) {
    static_cast<QPushButton *>(w::detail::field_widget(dialog, button))->click();
}

constexpr int Shift = 40141, Offset = 40149, Scale_X = 40124, Scale_Y = 40115, Normalize = 40026,
              Focus = 40036;

TEST_F(Unread_Fields, ProfileDialogsRefuseTheFieldAndLeaveTheProfiles) {
    struct Case {
        int command, dialog, field;
        const char *text, *message;
        int manual, grid; // the manual box to clear and the grid to tick (0: none)
    };
    const Case cases[] = {
        {Shift, 143, 1334, "2,5", "Shift X: a number is needed", 0, 0},
        {Shift, 143, 1335, "", "Shift Y: a number is needed", 0, 0},
        {Offset, 105, 1342, "y", "Offset Y: a number is needed", 1343, 1340},
        {Scale_X, 154, 1420, "12,5", "New X value: a number is needed", 1417, 1416},
        {Scale_Y, 152, 1413, "", "Y reference (fixe): a number is needed", 1411, 1412},
        {Normalize, 146, 1346, "1,5E3", "Normalization Monitor: a number is needed", 0, 0},
        {Focus, 193, 1717, "2,5", "Xmax: a number is needed", 0, 0},
    };
    start_plotter();
    add_profile(5, 10, 1, "a.dat");
    add_profile(5, 10, 1, "b.dat");
    auto &l = p::Profile_List;
    l.ProfilesUniform = true;
    l.Profiles[0].monitor = l.Profiles[1].monitor = 1000;
    const auto x = l.Profiles[0].x, y = l.Profiles[0].y;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        const auto &s = p::Plot_State;
        const std::array<float, 4> view = {s.Xmin, s.Xmax, s.Ymin, s.Ymax};
        answer(1);
        later([c] {
            if (c.manual != 0)
                w::WDialogPutCheckBox(c.manual, 0);
            if (c.grid != 0)
                w::WGridPutCellCheckBox(c.grid, 3, 1, 1);
            w::WDialogPutString(c.field, c.text);
            press_in(c.dialog, 1);
        });
        command(c.command);
        ASSERT_FALSE(asked().empty());
        EXPECT_EQ(asked().back().text, c.message);
        EXPECT_EQ(l.Profiles[0].x, x);
        EXPECT_EQ(l.Profiles[0].y, y);
        EXPECT_EQ(l.Profiles[1].x, x);
        EXPECT_EQ(l.Profiles[1].y, y);
        EXPECT_EQ((std::array<float, 4>{s.Xmin, s.Xmax, s.Ymin, s.Ymax}), view);
    }
    // An excluded region with a limit that does not read is not added.
    for (const int field : {1225, 1224}) {
        later([field] {
            w::WDialogPutString(field, "11,5");
            w::WGridPutCellCheckBox(1228, 3, 1, 1);
            press_in(121, 1);
        });
        bool error = false;
        std::string message;
        p::Add_Excluded_Region(11, 12, error, message);
        EXPECT_TRUE(error);
        EXPECT_EQ(message, field == 1225 ? "From: a number is needed" : "To: a number is needed");
        EXPECT_EQ(l.ProfileInfos[0].nexcl, 0);
    }
}

// "Multiply Y / Shift X": a Set button whose field does not read names it, the grid keeps its
// cells and the dialog stays; Apply then leaves the profiles as they were.
TEST_F(Unread_Fields, MultiplyGridKeepsItsCellsWhereASetFieldDoesNotRead) {
    struct Case {
        int field, button;
        const char *text, *message;
    };
    const Case cases[] = {{1530, 1528, "0,5", "X-Shift: a number is needed"},
                          {1531, 1529, "", "Y-Multiplier: a number is needed"},
                          {1666, 1665, "1e", "Normalized maximum: a number is needed"}};
    start_plotter();
    add_profile(5, 10, 1, "a.dat");
    auto &l = p::Profile_List;
    const auto x = l.Profiles[0].x, y = l.Profiles[0].y;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        answer(1);
        float shift = -1, multiplier = -1;
        later([&, c] {
            w::WDialogPutString(c.field, c.text);
            press_in(159, c.button);
            later([&] {
                w::WGridGetCellReal(1527, 3, 1, shift);
                w::WGridGetCellReal(1527, 4, 1, multiplier);
                w::WGridPutCellCheckBox(1527, 2, 1, 1);
                press_in(159, 1532);
                later([] { press_in(159, 1533); });
            });
        });
        const std::size_t before = asked().size();
        command(40162);
        ASSERT_GT(asked().size(), before);
        EXPECT_EQ(asked()[before].text, c.message);
        EXPECT_FLOAT_EQ(shift, 0);
        EXPECT_FLOAT_EQ(multiplier, 1);
        EXPECT_EQ(l.Profiles[0].x, x);
        EXPECT_EQ(l.Profiles[0].y, y);
    }
}

// The peak and background searches: a threshold that does not read is named, no search runs
// and the settings keep every value.
TEST_F(Unread_Fields, SearchThresholdsThatDoNotReadRunNoSearch) {
    struct Case {
        int command, dialog, field;
        const char *text, *message;
    };
    const Case cases[] = {{40092, 148, 1356, "0,5", "peak_threshold: a number is needed"},
                          {40092, 148, 1357, "", "shoulder_threshold: a number is needed"},
                          {40092, 148, 1358, "x", "bkg_threshold: a number is needed"},
                          {40159, 149, 1358, "2,5", "bkg_threshold: a number is needed"}};
    start_plotter();
    add_profile(50, 10, 0.1f, "a.dat");
    const auto &s = p::Search_Settings;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        const std::array<float, 3> kept = {s.peak_threshold, s.shoulder_threshold, s.bkg_threshold};
        const int points = p::Fit_Model.n_bg_points;
        answer(1);
        later([c] {
            w::WDialogPutString(c.field, c.text);
            w::WDialogPutInteger(1359, 7);
            press_in(c.dialog, 1);
        });
        command(c.command);
        ASSERT_FALSE(asked().empty());
        EXPECT_EQ(asked().back().text, c.message);
        EXPECT_EQ((std::array<float, 3>{s.peak_threshold, s.shoulder_threshold, s.bkg_threshold}),
                  kept);
        EXPECT_NE(s.Iterations, 7);
        EXPECT_EQ(p::Fit_Model.n_bg_points, points);
        EXPECT_FALSE(fs::exists(start / "peak.aps"));
    }
}

} // namespace
