// The window peak detector: its limits, its derivative against scipy's cubic Savitzky-Golay
// derivative of the twice-smoothed PbSO4 pattern, a narrow peak by hand, and appending.
#include "plotter/operations/zone_peaks.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "plotter/operations/smoothing.h"
#include "plotter/state/fit_model.h"
#include "tests/plotter/pbso4_fixture.h"
#include "tests/plotter/records_test.h"

namespace {

namespace p = lkrn_plotter;
using lkrn_test_support::load_pbso4;
using lkrn_test_support::Records_Test;
using lkrn_test_support::reference_column;

class Zone_Peaks : public Records_Test {};

TEST_F(Zone_Peaks, LimitsAndTheDerivative) {
    auto &q = p::Profile_List.Profiles[0];
    lkrn_patterns::Allocate_Diffraction_Pattern(q, 30);
    for (int i = 0; i < 30; ++i) {
        q.x[static_cast<std::size_t>(i)] = static_cast<float>(i);
        q.y[static_cast<std::size_t>(i)] = 5;
    }
    const struct {
        float lo, hi;
        int status;
        const char *message;
    } cases[] = {{-10, -1, -1, "Zone of peak detection out of range"},
                 {30, 40, -1, "Zone of peak detection out of range"},
                 {3, 11, -1, "Number of points < 10"}, // nine points
                 {3, 12, 0, ""}};                      // ten; flat: nothing found
    for (const auto &c : cases) {
        int status = 7;
        std::string message;
        p::Detect_Peaks_In_Zone(q, c.lo, c.hi, status, message);
        EXPECT_EQ(status, c.status) << c.lo;
        EXPECT_EQ(message, c.message) << c.lo;
    }
    EXPECT_EQ(p::Fit_Model.n_picked, 0);

    // The derivative of the twice-smoothed real pattern is scipy's cubic one.
    load_pbso4();
    std::vector<float> w = p::Profile_List.Profiles[0].y;
    p::Smooth_5_Points(w);
    p::Smooth_5_Points(w);
    std::vector<float> d(w.size(), 0.0f);
    p::Five_Point_Derivative(w, 401, 1000, d);
    const auto k = reference_column("pbso4_zone_deriv.txt", "", 0),
               ref = reference_column("pbso4_zone_deriv.txt", "", 1);
    ASSERT_EQ(ref.size(), 600u);
    for (std::size_t i = 0; i < ref.size(); ++i)
        ASSERT_NEAR(d[static_cast<std::size_t>(k[i]) - 1], ref[i], 1e-4 * std::fabs(ref[i]) + 1e-3)
            << k[i];
}

TEST_F(Zone_Peaks, NarrowPeakAtItsHigherPointAndAppendedTwice) {
    auto &q = p::Profile_List.Profiles[0];
    lkrn_patterns::Allocate_Diffraction_Pattern(q, 40);
    for (int i = 0; i < 40; ++i) {
        q.x[static_cast<std::size_t>(i)] = 10.0f + 0.1f * static_cast<float>(i);
        q.y[static_cast<std::size_t>(i)] = 100;
    }
    // The smoothed derivative turns after point 20 (1-based), whose right neighbour is higher
    // than both of its own: the entry takes point 21.
    const float peak[] = {130, 300, 700, 950, 1000, 600, 250, 120};
    std::copy(std::begin(peak), std::end(peak), q.y.begin() + 16);
    auto &f = p::Fit_Model;
    f.n_picked = 1;
    f.picked[0] = {5, 6, 7};
    f.picked[1].background = 42;
    int status = -1;
    std::string message;
    p::Detect_Peaks_In_Zone(q, 10, 14, status, message);
    ASSERT_EQ(status, 0) << message;
    ASSERT_EQ(f.n_picked, 2);
    EXPECT_EQ(f.picked[1].position, q.x[20]);
    EXPECT_EQ(f.picked[1].intensity, 1000);
    EXPECT_EQ(f.picked[1].background, 42); // left as it was
    p::Detect_Peaks_In_Zone(q, 10, 14, status, message);
    ASSERT_EQ(f.n_picked, 3);
    EXPECT_EQ(f.picked[2].position, q.x[20]);

    // A full list: what fits is kept, then "Max num. peaks".
    f.n_picked = p::Max_Fit_Points;
    p::Detect_Peaks_In_Zone(q, 10, 14, status, message);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(message, "Max num. peaks");
    EXPECT_EQ(f.n_picked, p::Max_Fit_Points);
}

} // namespace
