// The excluded regions of a profile as a list: a region's text, and deleting one keeps the
// order of the others.
#include "plotter/operations/regions.h"

#include "tests/plotter/records_test.h"

namespace {

namespace p = lkrn_plotter;
using Profile_Regions = lkrn_test_support::Records_Test;

TEST(Profile_Region_Text, TwoDigitsOfTheNumberAndFourDecimals) {
    EXPECT_EQ(p::Excluded_Region_Text(1, 12, 15.5f), "( 1)     12.0000 /     15.5000");
    EXPECT_EQ(p::Excluded_Region_Text(100, -3.25f, 0), "(**)     -3.2500 /      0.0000");
}

TEST_F(Profile_Regions, DeletingKeepsTheOrderOfTheOthers) {
    add_profile(5, 0, 1);
    auto &info = p::Profile_List.ProfileInfos[0];
    info.nexcl = 100;
    for (int k = 0; k < 100; ++k) {
        info.excl_low[k] = static_cast<float>(k);
        info.excl_high[k] = k + 0.5f;
    }
    p::Delete_Excluded_Region(1, 100);
    EXPECT_EQ(info.nexcl, 99);
    EXPECT_EQ(info.excl_low[98], 98);
    p::Delete_Excluded_Region(1, 2);
    EXPECT_EQ(info.nexcl, 98);
    EXPECT_EQ(info.excl_low[0], 0);
    EXPECT_EQ(info.excl_low[1], 2);
    EXPECT_EQ(info.excl_high[97], 98.5f);
}

} // namespace
