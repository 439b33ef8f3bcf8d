// The per-point corrections on profiles of both kinds of sigma (variances and standard
// deviations), by hand: the efficiency records applied and the multiply grid's shift and
// factor with what it keeps per slot.
#include "plotter/operations/efficiency.h"

#include <algorithm>
#include <vector>

#include "tests/plotter/records_test.h"

namespace {

namespace p = lkrn_plotter;

class Efficiency_Operations : public lkrn_test_support::Records_Test {
protected:
    void SetUp() override {
        Records_Test::SetUp();
        std::fill(p::Cumulative_X_Shift.begin(), p::Cumulative_X_Shift.end(), 0.0f);
        std::fill(p::Cumulative_Y_Multiplier.begin(), p::Cumulative_Y_Multiplier.end(), 1.0f);
        // Profile 1 holds variances, profile 2 standard deviations; y = 0 1 2 3, sigma 4.
        for (bool variance : {true, false}) {
            add_profile(4, 10, 1);
            auto &q = p::Profile_List.Profiles[p::Profile_List.nperfiles - 1];
            q.sigma.assign(4, 4.0f);
            q.sigma_is_variance = variance;
        }
    }
};

TEST_F(Efficiency_Operations, RecordsShiftXAndDivideYOfEveryProfile) {
    // Point 2 shifted by 0.5 and halved; point 3's efficiency below 1e-4 and point 9, which
    // no profile has, are passed over; point 4 has no record.
    const std::vector<p::Efficiency_Record> records = {
        {2, 0.5f, 2.0f}, {3, 0.25f, 0.00005f}, {9, 1.0f, 4.0f}, {1, 0.0f, 0.5f}};
    p::Apply_Efficiency_Records(records, 4);
    for (int i = 0; i < 2; ++i) {
        const auto &q = p::Profile_List.Profiles[i];
        EXPECT_EQ(q.x, (std::vector<float>{10, 11.5f, 12.25f, 13})) << i;
        EXPECT_EQ(q.y, (std::vector<float>{0, 0.5f, 2, 3})) << i;
        EXPECT_EQ(q.y_max, 3) << i;
    }
    // Divided by 0.5 and by 2: a variance by their squares, a standard deviation by them.
    EXPECT_EQ(p::Profile_List.Profiles[0].sigma, (std::vector<float>{16, 1, 4, 4}));
    EXPECT_EQ(p::Profile_List.Profiles[1].sigma, (std::vector<float>{8, 2, 4, 4}));
}

TEST_F(Efficiency_Operations, MultiplyAndShiftAddUpPerSlot) {
    p::Multiply_Shift_Profile(1, 0.5f, -2.0f);
    p::Multiply_Shift_Profile(2, 0.0f, 3.0f);
    p::Multiply_Shift_Profile(1, 0.25f, 2.0f);
    const auto &a = p::Profile_List.Profiles[0], &b = p::Profile_List.Profiles[1];
    EXPECT_EQ(a.x, (std::vector<float>{10.75f, 11.75f, 12.75f, 13.75f}));
    EXPECT_EQ(a.y, (std::vector<float>{0, -4, -8, -12}));
    EXPECT_EQ(a.sigma, (std::vector<float>{64, 64, 64, 64}));
    EXPECT_EQ(b.y, (std::vector<float>{0, 3, 6, 9}));
    EXPECT_EQ(b.sigma, (std::vector<float>{12, 12, 12, 12}));
    EXPECT_EQ(b.y_max, 9);
    EXPECT_EQ(p::Cumulative_X_Shift[0], 0.75f);
    EXPECT_EQ(p::Cumulative_Y_Multiplier[0], -4.0f);
    EXPECT_EQ(p::Cumulative_Y_Multiplier[1], 3.0f);
    EXPECT_EQ(p::Cumulative_Y_Multiplier[2], 1.0f);
}

} // namespace
