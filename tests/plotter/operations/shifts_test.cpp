// Offsets and rescaling of a loaded profile: exact values of the points, extents and excluded
// regions, and the refusal of a present value at the reference.
#include "plotter/operations/shifts.h"

#include <gtest/gtest.h>

#include "plotter/state/plot_state.h"

namespace {

namespace p = lkrn_plotter;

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

} // namespace
