// The plot's x-space in the window: the check of a new profile with the constants' dialogs and
// the boxes of the regions its conversion deletes, the legends and menu states, and the X space
// menu's conversion through its grids. The records' side is in files/xspace_test.cpp.
#include "plotter/files/xspace.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include <QPushButton>

#include "plotter/dialogs/xspace_dialogs.h"
#include "plotter/drawing/plot_engine.h"
#include "plotter/menus/xspace_menus.h"
#include "plotter_test.h"
#include "tests/support/test_paths.h"

namespace {

namespace p = lkrn_plotter;
using lkrn_test_support::make_profile;
namespace w = lkrn_winteracter;
using lkrn_test_support::Plotter_Test;

using Xspace = Plotter_Test;

// Clicks the Qt button behind a dialog field, so the dialog reacts as it does to a user. The cast
// is unchecked: the field number passed must be a push button's.
void xspace_click(int dialog, int button) {
    static_cast<QPushButton *>(w::detail::field_widget(dialog, button))->click();
}

// Boxes and messages break their lines with a bare carriage return, so the expected texts are
// joined with it and not with a newline.
const std::string CR_Text = "\r";

TEST_F(Xspace, ProfileJoiningAReducedPlotIsConvertedAfterItsConstants) {
    start_plotter();
    // q-space and a 2theta profile with a wavelength: converted without a dialog; the message
    // stays, and the profile's variable, the x-space and the legends stay.
    p::Plot_State.xspace = "q-space";
    p::Plot_State.XLegend = "Q (Å-1)";
    auto &pat = make_profile(1, {20, 30}, "2theta", 1.54f);
    // Starts at the refusal value, so the 0 expected below must have been written by the call.
    int flag = -1;
    std::string message = "kept";
    // The count of boxes shown so far; finding it unchanged afterwards shows that the conversion
    // asked nothing.
    const std::size_t asked_before = asked().size();
    p::Check_Profile_Xspace(pat, p::Profile_List.ProfileInfos[0], flag, message);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(message, "kept");
    EXPECT_EQ(asked().size(), asked_before);
    EXPECT_EQ(pat.scattering_variable, "2theta");
    EXPECT_EQ(p::Plot_State.xspace, "q-space");
    // Bragg's law takes half of 2theta: 30 degrees gives d = 1.54 / (2 sin 15) = 2.975, and q = 2
    // pi / d = 2.112.
    const float d30 = 1.54f / (2.0f * std::sin(15.0 * M_PI / 180));
    EXPECT_NEAR(pat.x[0], 2 * M_PI / (1.54 / (2 * std::sin(10 * M_PI / 180))), 1e-5);
    EXPECT_NEAR(pat.x[1], 2 * M_PI / d30, 1e-5);

    // d-space and TOF with dtt1 0: dialog 134 with the file name; OK with 0 refuses, the
    // value typed staying; Cancel gives its own text; a good value converts.
    struct Case {
        // The constants typed, the button pressed (1 is OK, 2 is Cancel) and the outcome. An empty
        // message means that the text is not compared.
        float dtt1, dtt2;
        int button, flag;
        std::string message;
    };
    const std::vector<Case> cases = {
        {0, 0, 1, -1,
         "vtt1 <= 0 - Value incorrect for run7.gsa" + CR_Text + "Operation cancelled."},
        {-3, 0, 2, -1, "Load profile cancelled"},
        {1000, 0, 1, 0, ""},
    };
    // A new profile is made for each case, because an accepted one has its x rewritten in place
    // and even a refused one keeps the constants typed.
    for (const Case &c : cases) {
        p::Plot_State.xspace = "d-space";
        // The blanks after the name are deliberate: the dialog must show it without them.
        auto &tof = make_profile(1, {2000, 3000}, "TOF", 0, 0, "run7.gsa  ");
        std::string shown_name;
        // Queued before the call, since the dialog opens inside Check_Profile_Xspace and these
        // steps have to run while it is open. The captured locals outlive them.
        later([&] {
            w::WDialogGetString(1315, shown_name);
            w::WDialogPutReal(1316, c.dtt1);
            w::WDialogPutReal(1317, c.dtt2);
            xspace_click(p::Dtt_Dialog, c.button);
        });
        message = "kept";
        p::Check_Profile_Xspace(tof, p::Profile_List.ProfileInfos[0], flag, message, 500);
        EXPECT_EQ(shown_name, "run7.gsa");
        EXPECT_EQ(flag, c.flag);
        if (!c.message.empty()) {
            EXPECT_EQ(message, c.message);
        }
        // Holds for the refused cases too: after Cancel the profile has the -3 that was typed.
        EXPECT_FLOAT_EQ(tof.conversion[0], c.dtt1);
        // With dtt2 at 0, d = TOF / dtt1, so 2000 / 1000 = 2. A refusal leaves the 2000 untouched.
        EXPECT_FLOAT_EQ(tof.x[0], c.flag == 0 ? 2.0f : 2000.0f);
    }

    // The wavelength dialog 124 likewise: Cancel after typing keeps the value.
    p::Plot_State.xspace = "s-space";
    // The wavelength of 0 is what makes the dialog open; a usable one, as in the first profile
    // above, converts silently.
    auto &cw = make_profile(1, {20, 30}, "2theta", 0, 0, "cw.xy");
    later([] {
        w::WDialogPutReal(1314, 1.2f);
        xspace_click(p::Lambda_Dialog, 2);
    });
    p::Check_Profile_Xspace(cw, p::Profile_List.ProfileInfos[0], flag, message);
    EXPECT_EQ(message, "Load profile cancelled");
    // For a 2theta profile conversion[0] holds the wavelength; for a TOF profile the same slot
    // holds dtt1.
    EXPECT_FLOAT_EQ(cw.conversion[0], 1.2f);
    EXPECT_FLOAT_EQ(cw.x[0], 20);

    // A region the conversion cannot map: one box for it, and the region gone.
    p::Plot_State.xspace = "d-space";
    auto &bad = make_profile(1, {20, 30}, "2theta", 1.54f, 0, "pb.xy");
    auto &info = p::Profile_List.ProfileInfos[0];
    info.nexcl = 1;
    // The lower bound is the one that cannot be mapped: at 2theta 0 the sine is 0 and d =
    // wavelength / (2 sin 0) has no finite value.
    info.excl_low[0] = 0;
    info.excl_high[0] = 25;
    answer(1);
    const std::size_t boxes = asked().size();
    p::Check_Profile_Xspace(bad, info, flag, message);
    EXPECT_EQ(flag, 0);
    // An ASSERT, because the next check reads the last box and would otherwise look at an older
    // one or at none.
    ASSERT_EQ(asked().size(), boxes + 1);
    EXPECT_EQ(asked().back().text, "The excluded region No.   1 of" + CR_Text +
                                       "pb.xy contains an invalid value." + CR_Text +
                                       "This excluded region will be deleted");
    EXPECT_EQ(info.nexcl, 0);
}

// A constant typed so that it reads as no number (a decimal comma, a letter, emptied) is named
// and the profile keeps its own: a dtt2 of -999 beside a good dtt1 converted the profile.
TEST_F(Xspace, AConstantThatDoesNotReadIsNamedAndConvertsNothing) {
    start_plotter();
    struct Case {
        const char *variable;
        int dialog, field;
        const char *text, *message;
    };
    // One unreadable entry per row: a decimal comma or an emptied field. The expected text names
    // the constant that field holds.
    const Case cases[] = {{"TOF", p::Dtt_Dialog, 1317, "1,5", "dtt2: a number is needed"},
                          {"TOF", p::Dtt_Dialog, 1316, "", "dtt1: a number is needed"},
                          {"2theta", p::Lambda_Dialog, 1314, "1,54", "Lambda: a number is needed"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        p::Plot_State.xspace = "d-space";
        const bool tof = std::string(c.variable) == "TOF";
        auto &pat =
            make_profile(1, tof ? std::vector<float>{2000, 3000} : std::vector<float>{20, 30},
                         c.variable, 0, 0, "run7.gsa");
        // Good constants go in first and the bad text then overwrites one field, so that field
        // alone can cause the refusal.
        later([c, tof] {
            if (tof) {
                w::WDialogPutReal(1316, 1000.0f);
                w::WDialogPutReal(1317, 0.0f);
            }
            w::WDialogPutString(c.field, c.text);
            xspace_click(c.dialog, 1);
        });
        answer(1);
        const std::size_t before = asked().size();
        // Starts at 0, the accepting value, so the -1 below has to come from the call.
        int flag = 0;
        std::string message;
        p::Check_Profile_Xspace(pat, p::Profile_List.ProfileInfos[0], flag, message, 500);
        ASSERT_EQ(asked().size(), before + 1);
        EXPECT_EQ(asked().back().text, c.message);
        EXPECT_EQ(flag, -1);
        // OK was pressed, yet the profile ends as if cancelled: the box names the field and the
        // load is given up, without a second try.
        EXPECT_EQ(message, "Load profile cancelled");
        EXPECT_FLOAT_EQ(pat.conversion[1], 0);
        EXPECT_FLOAT_EQ(pat.x[0], tof ? 2000 : 20);
    }
}

// The grid of every profile's constants: a cell that reads as no number is named by its
// column and file, the grid stays, and the corrected value converts.
TEST_F(Xspace, AGridCellThatDoesNotReadIsNamedAndTheGridStays) {
    start_plotter();
    auto &l = p::Profile_List;
    make_profile(1, {2000, 3000}, "TOF", 0, 0, "a.gsa");
    p::Plot_State.xspace = "TOF";
    bool refused = false;
    // Runs in two steps. The first click is refused and its box answered; the second step is
    // queued only then, and needs the grid still open to correct the cell and press OK again.
    later([this, &refused] {
        // Cells are addressed by column, then row: column 2 is dtt1, column 3 is dtt2, and row 1
        // is the first profile.
        w::WGridPutCellReal(1318, 2, 1, 1000.0f);
        w::WGridPutCellString(1318, 3, 1, "0,5");
        xspace_click(p::Dtt_Grid_Dialog, 1);
        later([this, &refused] {
            // Noted while the grid is open, as the later success would hide it. The readable dtt1
            // of 1000 must not have been stored either: one bad cell holds back the whole grid.
            refused = !asked().empty() &&
                      asked().back().text == "dtt2 of a.gsa: a number is needed" &&
                      l.Profiles[0].conversion[0] == 0;
            w::WGridPutCellReal(1318, 3, 1, 0.0f);
            xspace_click(p::Dtt_Grid_Dialog, 1);
        });
    });
    answer(1);
    command(40017);
    EXPECT_TRUE(refused);
    EXPECT_FLOAT_EQ(l.Profiles[0].conversion[0], 1000);
    EXPECT_FLOAT_EQ(l.Profiles[0].conversion[1], 0);
    EXPECT_FLOAT_EQ(l.Profiles[0].x[0], 2);
}

// The calls build on one another: each starts from the legends and menu states left by the one
// before, so their order matters.
TEST_F(Xspace, LegendsAndMenuFollowTheXspace) {
    start_plotter();
    const auto ticked = [](int item) { return w::WMenuGetState(item, w::ItemChecked); };
    const auto enabled = [](int item) { return w::WMenuGetState(item, w::ItemEnabled); };
    auto &s = p::Plot_State;
    p::Set_Axis_Labels("2theta");
    EXPECT_EQ(ticked(40042), 1);
    EXPECT_EQ(ticked(40043), 0);
    for (int item : {40087, 40017, 40089, 40081})
        EXPECT_EQ(enabled(item), 1) << item;
    EXPECT_EQ(enabled(40088), 0);
    EXPECT_EQ(ticked(40017), 0);
    EXPECT_EQ(s.XLegend, "2theta (deg)");
    EXPECT_EQ(s.YLegend, "Intensity (arb. units)");
    // The blanks at the end are trimmed before the name is stored and matched; the ticks and the
    // enabled constants' item then swap from 2theta to TOF.
    p::Set_Axis_Labels("TOF  ");
    EXPECT_EQ(s.xspace, "TOF");
    EXPECT_EQ(ticked(40042), 0);
    EXPECT_EQ(ticked(40043), 1);
    EXPECT_EQ(enabled(40087), 0);
    EXPECT_EQ(enabled(40088), 1);
    EXPECT_EQ(s.XLegend, "TOF (µsec)");
    // The second argument selects the scaled Y legend; the next call, without it, must fall back
    // to the plain one.
    p::Set_Axis_Labels("Distance", "PRF");
    EXPECT_EQ(s.YLegend, "G(R) x 1000");
    p::Set_Axis_Labels("Distance");
    EXPECT_EQ(s.YLegend, "G(R)");
    EXPECT_EQ(s.XLegend, "Distance(R) (Angstroms)");
    p::Set_Axis_Labels("d-space", std::nullopt, "my d  ");
    EXPECT_EQ(s.XLegend, "my d");
    EXPECT_EQ(ticked(40017), 1);
    // An unknown name is still stored, but it has no X legend of its own, so the one from the
    // previous call stays. The Y legend returns to the default and the conversion items are
    // disabled.
    p::Set_Axis_Labels("Weird");
    EXPECT_EQ(s.xspace, "Weird");
    EXPECT_EQ(s.XLegend, "my d");
    EXPECT_EQ(s.YLegend, "Intensity (arb. units)");
    for (int item : {40017, 40089, 40081, 40087, 40088})
        EXPECT_EQ(enabled(item), 0) << item;
}

TEST_F(Xspace, MenuConvertsEveryProfile) {
    start_plotter();
    auto &l = p::Profile_List;
    auto &s = p::Plot_State;
    // Refusals.
    struct Refusal {
        const char *space;
        int item;
        std::string text;
    };
    const std::vector<Refusal> refusals = {
        {"2theta", 40043, "Fault in Curvista: Impossible to convert 2theta -> TOF"},
        {"TOF", 40042, "Fault in Curvista: Impossible to convert TOF -> 2theta"},
        {"mono", 40017, "Conversion not possible"},
        {"mono", 40081, "Conversion not posible"},
        {"Energy", 40017, "Curvista in unknown xspace : Energy"},
        {"Energy", 40089, "Curvista in unknown xspace  : Energy"},
        {"d-space", 40017, "Same xspace..."},
    };
    for (const Refusal &r : refusals) {
        make_profile(1, {10, 20}, "2theta", 1.5f);
        // Only the plot's x-space is changed; the profile itself stays 2theta, with x starting at
        // 10 so that a conversion would show.
        s.xspace = r.space;
        answer(1);
        const std::size_t before = asked().size();
        command(r.item);
        ASSERT_EQ(asked().size(), before + 1) << r.space << " " << r.item;
        EXPECT_EQ(asked().back().text, r.text);
        EXPECT_FLOAT_EQ(l.Profiles[0].x[0], 10);
    }
    bool error = false;
    std::string message;
    // Called directly, the conversion reports through its arguments, so no box answer is queued
    // here.
    p::Convert_Xspace("mono", error, message);
    EXPECT_TRUE(error);
    EXPECT_EQ(message, "Unknown Xspace target");

    // 2theta -> q with one wavelength 0: the grid lists both, "Set all" and OK convert.
    make_profile(1, {20, 30}, "2theta", 1.54f, 0, "a.xy");
    // This zero wavelength alone opens the grid, which then lists the valid a.xy as well.
    make_profile(2, {40, 50}, "2theta", 0, 0, "b.xy");
    s.xspace = "2theta";
    int rows = 0;
    std::string second;
    later([&] {
        rows = w::WGridInfoRows(1305);
        w::WGridGetCellString(1305, 1, 2, second);
        // Field 1327 holds the value that button 1328 copies to the rows, so a.xy's own 1.54 is
        // replaced too.
        w::WDialogPutReal(1327, 1.5406f);
        xspace_click(p::Lambda_Grid_Dialog, 1328);
        xspace_click(p::Lambda_Grid_Dialog, 1);
    });
    command(40089);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(second, "b.xy");
    EXPECT_EQ(s.xspace, "q-space");
    EXPECT_EQ(s.XLegend, "Q (Å-1)");
    for (int i = 0; i < 2; ++i)
        EXPECT_FLOAT_EQ(l.Profiles[i].conversion[0], 1.5406f);
    EXPECT_NEAR(l.Profiles[1].x[1], 2 * M_PI / (1.5406 / (2 * std::sin(25 * M_PI / 180))), 1e-4);
    EXPECT_EQ(l.Profiles[1].scattering_variable, "2theta");

    // Cancel: nothing converted.
    make_profile(1, {20, 30}, "2theta", 0, 0, "a.xy");
    make_profile(2, {40, 50}, "2theta", 0, 0, "b.xy");
    // This profile could be converted by itself; its x staying at 40 shows that a cancelled or
    // refused grid converts none of them.
    make_profile(3, {40, 50}, "2theta", 1.5f, 0, "c.xy");
    s.xspace = "2theta";
    later([] { xspace_click(p::Lambda_Grid_Dialog, 2); });
    answer(1);
    command(40017);
    EXPECT_EQ(asked().back().text, "Conversion of xspace cancelled");
    EXPECT_EQ(s.xspace, "2theta");
    EXPECT_FLOAT_EQ(l.Profiles[2].x[0], 40);
    // OK with two still at 0: both named, nothing converted.
    later([] { xspace_click(p::Lambda_Grid_Dialog, 1); });
    answer(1);
    command(40017);
    // c.xy is absent from the list because its 1.5 is valid.
    EXPECT_EQ(asked().back().text, "Invalid value of wavelength found in:" + CR_Text + "a.xy" +
                                       CR_Text + "b.xy" + CR_Text);
    EXPECT_FLOAT_EQ(l.Profiles[2].x[0], 40);

    // Mixed variables: d-space still converts, 2theta is refused.
    s.xspace = "q-space";
    s.MixedScatVar = true;
    command(40017);
    EXPECT_EQ(s.xspace, "d-space");
    // d falls as q rises: 40 gives 0.157 and 50 gives 0.126. The points are reversed to keep x
    // ascending, so the first q ends up in x[1].
    EXPECT_FLOAT_EQ(l.Profiles[2].x[1], static_cast<float>(6.283185307179586 / 40));
    // Set again so that the refusal does not depend on what the previous command left in the flag.
    s.MixedScatVar = true;
    answer(1);
    command(40042);
    EXPECT_EQ(asked().back().text, "Profiles with diferent scat_var were loaded." + CR_Text +
                                       "Unable to converter xspace to scar_var of origin.");
    EXPECT_EQ(s.xspace, "d-space");

    // "Change ddt1/dtt2": Set all 7000 and -1.5, OK.
    later([] {
        w::WDialogPutReal(1306, 7000.0f);
        w::WDialogPutReal(1307, -1.5f);
        xspace_click(p::Dtt_Grid_Dialog, 1328);
        xspace_click(p::Dtt_Grid_Dialog, 1);
    });
    command(40088);
    for (int i = 0; i < 3; ++i) {
        // The slot that held the wavelengths now holds dtt1, for the 2theta profiles as well.
        EXPECT_FLOAT_EQ(l.Profiles[i].conversion[0], 7000.0f);
        EXPECT_FLOAT_EQ(l.Profiles[i].conversion[1], -1.5f);
    }
}

} // namespace
