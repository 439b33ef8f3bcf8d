// The profile list, its reset, and the record operations on profiles, on the records alone.
#include "plotter/state/plot_state.h"

#include <string>
#include <vector>

#include "library/diffraction_patterns/diffraction_patterns.h"
#include "library/runtime/program_stop.h"
#include "tests/plotter/records_test.h"

namespace {

namespace p = lkrn_plotter;
using lkrn_test_support::Records_Test;

using Plot_State_Test = Records_Test;

// The whole body runs once with no profile loaded and once with three, so a reset that returns
// early on an empty list, or walks only the loaded profiles, fails here.
TEST_F(Plot_State_Test, ClearAllProfilesResetsEverySlotAlsoWithNoProfiles) {
    for (int loaded : {0, 3}) {
        auto &l = p::Profile_List;
        auto &s = p::Plot_State;
        for (int i = 0; i < loaded; ++i)
            add_profile(10, 1.0f, 0.1f);
        // Slot index 1999 is the last of the 2000 and index 5 lies beyond the three loaded
        // profiles, so both show whether the flags are reset past nperfiles.
        l.ProfileVisible[1999] = false;
        l.ProfileVisible[0] = false;
        l.ProfileIsRietveld[5] = true;
        l.PrfLoaded = true;
        l.ProfilePRFactive = 1;
        l.RawDataLoaded = true;
        s.ShowYcalc = s.ShowDifference = s.ShowReflections = false;
        // The background is on before the reset and expected on after it, unlike the edit modes
        // set on the next line, which must all end off.
        s.ShowBackground = true;
        s.InsertPeak = s.DeleteBackgroundPoint = true;
        p::Fit_Model.n_bg_points = 4;
        s.ViewTargetCentred = true;
        s.LastXShift = 2;
        s.LastYShift = 3;
        s.QuickViewOpen = true;
        s.DetectorModeUsed = true;
        // This flag lives in the preferences and not in Plot_State, yet the reset has to turn it
        // back on too.
        p::Plot_Preferences.qv_show_excluded = false;
        s.HklMarkCount = 4;

        p::Clear_All_Profiles();

        EXPECT_EQ(l.nperfiles, 0);
        EXPECT_FALSE(l.PrfLoaded);
        EXPECT_EQ(l.ProfilePRFactive, 0);
        // ASSERT stops at the first wrong slot, where EXPECT would print a line for each of the
        // 2000.
        for (int i = 0; i < p::Max_Profiles; ++i) {
            ASSERT_TRUE(l.ProfileVisible[i]) << i;
            ASSERT_FALSE(l.ProfileIsRietveld[i]) << i;
        }
        // In the pass without profiles this loop does nothing; the freed arrays and cleared names
        // are checked only with three loaded.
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
        EXPECT_EQ(s.LastXShift, 0);
        EXPECT_EQ(s.LastYShift, 0);
        EXPECT_FALSE(s.QuickViewOpen);
        EXPECT_FALSE(s.DetectorModeUsed);
        EXPECT_TRUE(p::Plot_Preferences.qv_show_excluded);
        EXPECT_EQ(s.HklMarkCount, 0);
    }
}

// ProfilePRFactive counts from 1. With one profile loaded, 0 is below the range and 2 above it,
// each with its own stop text, and 1 is returned unchanged.
TEST_F(Plot_State_Test, PrfProfileOutsideTheListStops) {
    auto &l = p::Profile_List;
    add_profile(5, 0, 1);
    l.PrfLoaded = true;
    l.ProfilePRFactive = 0;
    try {
        p::Checked_Prf_Profile();
        ADD_FAILURE();
    } catch (const lkrn_runtime::Program_Stop &e) {
        EXPECT_STREQ(e.what(), "Fault: /vuviz_win_root/ ProfilePRFactive=0");
    }
    l.ProfilePRFactive = 2;
    try {
        p::Checked_Prf_Profile();
        ADD_FAILURE();
    } catch (const lkrn_runtime::Program_Stop &e) {
        EXPECT_STREQ(e.what(), "Fault: /vuviz_win_root/ ProfilePRFactive>nperfiles");
    }
    l.ProfilePRFactive = 1;
    EXPECT_EQ(p::Checked_Prf_Profile(), 1);
}

// ---- Record operations ----------------------------------------------------------------------

TEST(Profile_Records, ClearKeepsStatusListsAndCopyLeavesNoSharedOrStaleArrays) {
    p::Diffraction_Pattern a;
    lkrn_patterns::Allocate_Diffraction_Pattern(a, 4);
    a.title = "t";
    a.scattering_variable = "2theta";
    a.conversion = {1.54f, 1.54f, 0.5f, 1.39f, 0};
    // The status list outlives the clear although npts drops to 0, so its length can't be taken as
    // the number of points of a cleared profile.
    a.status.assign(4, 7);
    p::Clear_Profile(a);
    EXPECT_EQ(a.npts, 0);
    EXPECT_EQ(a.title, "");
    EXPECT_EQ(a.scattering_variable, "");
    EXPECT_TRUE(a.x.empty() && a.y.empty() && a.sigma.empty() && a.calculated.empty() &&
                a.background.empty());
    EXPECT_FALSE(a.x_allocated || a.calculated_allocated);
    EXPECT_EQ(a.status, std::vector<int>(4, 7));
    EXPECT_EQ(a.conversion[3], 0);

    // A source without a calculated profile leaves the target without one.
    p::Diffraction_Pattern src, dst;
    lkrn_patterns::Allocate_Diffraction_Pattern(src, 3);
    // The target has its own calculated array of 8 values. Copying only the arrays the source
    // holds would leave those 8 beside 3 new points, so an empty source array must empty the
    // target's.
    src.calculated.clear();
    lkrn_patterns::Allocate_Diffraction_Pattern(dst, 8);
    p::Copy_Profile(src, dst);
    EXPECT_EQ(dst.npts, 3);
    EXPECT_TRUE(dst.calculated.empty());
    EXPECT_EQ(dst.x.size(), 3u);
    // Writing to the copy and then looking at the source shows that the two don't share their
    // points.
    dst.x[0] = 99;
    EXPECT_NE(src.x[0], 99);

    p::Profile_Info with, none;
    with.nphases = 2;
    with.nref = 2;
    with.nkvec = {1, 1};
    with.kvec = {0, 0, 0, 0, 0, 0};
    with.hkl_code = {1, 2};
    with.kvec_index = {0, 0};
    with.phase = {1, 2};
    with.position = {10, 20};
    with.label = {"(1 0 0) ph:1", "(1 1 0) ph:2"};
    // The target starts with every list filled, so a list that the copy skips because the source
    // has none is still there to be found.
    p::Profile_Info target = with;
    none.file_name = "plain.dat";
    p::Copy_Profile_Info(none, target);
    EXPECT_EQ(target.nphases, 0);
    EXPECT_TRUE(target.nkvec.empty() && target.kvec.empty() && target.hkl_code.empty() &&
                target.kvec_index.empty() && target.phase.empty() && target.position.empty() &&
                target.label.empty());
    EXPECT_EQ(target.file_name, "plain.dat");

    p::Diffraction_Pattern s1, s2;
    lkrn_patterns::Allocate_Diffraction_Pattern(s1, 5);
    lkrn_patterns::Allocate_Diffraction_Pattern(s2, 2);
    // Index 4 exists only in the five-point pattern, so finding 42 there in the other record shows
    // that the arrays moved together with npts.
    s1.x[4] = 42;
    p::Swap_Profile(s1, s2);
    EXPECT_EQ(s1.npts, 2);
    EXPECT_EQ(s2.npts, 5);
    EXPECT_EQ(s1.x.size(), 2u);
    EXPECT_EQ(s2.x[4], 42);
    p::Swap_Profile_Info(with, none);
    EXPECT_EQ(with.file_name, "plain.dat");
    EXPECT_EQ(none.nref, 2);
    EXPECT_EQ(none.label[1], "(1 1 0) ph:2");
}

// Direction 1 sorts upwards, 2 downwards, and 3 leaves the list as it is. Keys {1, 2, 2} downwards
// must give b, c, a; reversing the upward order a, b, c would give c, b, a and swap the equal
// pair.
TEST(Profile_Records, SortByKeysKeepsEqualKeysInOrder) {
    struct Case {
        int direction;
        std::vector<float> key;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {1, {3, 1, 2}, {"b", "c", "a"}}, {2, {3, 1, 2}, {"a", "c", "b"}},
        {1, {2, 1, 2}, {"b", "a", "c"}}, {2, {1, 2, 2}, {"b", "c", "a"}},
        {3, {3, 1, 2}, {"a", "b", "c"}},
    };
    for (const Case &c : cases) {
        // These tests run without the fixture, so the global list is emptied by hand before each
        // case and again after the last.
        p::Profile_List = {};
        for (const char *name : {"a", "b", "c"}) {
            auto &l = p::Profile_List;
            l.ProfileInfos[l.nperfiles].file_name = name;
            // The number of points encodes the name: a has 1, b has 2, c has 3. The check after
            // the sort works npts out from the file name, so a pattern parted from its info shows
            // up.
            lkrn_patterns::Allocate_Diffraction_Pattern(l.Profiles[l.nperfiles], 1 + l.nperfiles);
            ++l.nperfiles;
        }
        std::vector<float> key = c.key;
        p::Sort_Profile_List(c.direction, key);
        for (int i = 0; i < 3; ++i) {
            const auto &info = p::Profile_List.ProfileInfos[i];
            EXPECT_EQ(info.file_name, c.order[i]) << c.direction << " at " << i;
            // The pattern moved with its info.
            EXPECT_EQ(p::Profile_List.Profiles[i].npts, 1 + (info.file_name[0] - 'a'));
        }
    }
    p::Profile_List = {};
}

TEST(Profile_Records, ResizeKeepsTheFirstValues) {
    p::Diffraction_Pattern a;
    lkrn_patterns::Allocate_Diffraction_Pattern(a, 5000);
    for (int i = 0; i < 5000; ++i)
        a.x[i] = a.y[i] = a.calculated[i] = static_cast<float>(i);
    // Lowering npts changes no array by itself; the resize then cuts x, y and calculated to the
    // first 1234 values, the last being 1233.
    a.npts = 1234;
    p::Resize_Profile_Arrays(a);
    for (const auto *v : {&a.x, &a.y, &a.calculated}) {
        ASSERT_EQ(v->size(), 1234u);
        EXPECT_EQ(v->front(), 0);
        EXPECT_EQ(v->back(), 1233);
    }
    // Sigma keeps its 5000 entries, so after a resize its length says nothing about npts.
    EXPECT_EQ(a.sigma.size(), 5000u);
}

// The result is a slot number counted from 1, which leaves 0 free to mean that the list is full.
// With 1999 profiles the answer is 2000; with 2000 it is 0 and the message is filled.
TEST_F(Plot_State_Test, A2001stProfileIsRefused) {
    std::string message;
    p::Profile_List.nperfiles = 1999;
    EXPECT_EQ(p::Next_Profile_Slot(message), 2000);
    p::Profile_List.nperfiles = 2000;
    EXPECT_EQ(p::Next_Profile_Slot(message), 0);
    EXPECT_EQ(message, "The maximum number of profiles has been attained!");
}

} // namespace
