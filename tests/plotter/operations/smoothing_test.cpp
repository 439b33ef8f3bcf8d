// The two smoothings: the five-point smoothing against scipy's Savitzky-Golay filter and the
// Fourier filter against numpy on the PbSO4 X-ray pattern, the packed real FFT against numpy's
// rfft, and the edge cases of both filters.
#include "plotter/operations/smoothing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "library/foundation/fft.h"
#include "tests/plotter/pbso4_fixture.h"
#include "tests/plotter/records_test.h"

namespace {

namespace p = lkrn_plotter;
using lkrn_test_support::load_pbso4;
using lkrn_test_support::Records_Test;
using lkrn_test_support::reference_column;

float largest(const std::vector<float> &v) {
    float m = 0;
    for (float x : v)
        m = std::max(m, std::fabs(x));
    return m;
}

class Smoothing : public Records_Test {};

TEST_F(Smoothing, FivePointsEqualSavitzkyGolayOnTheRealPattern) {
    load_pbso4();
    auto y = p::Profile_List.Profiles[0].y;
    const auto raw = y;
    p::Smooth_5_Points(y);
    const auto ref = reference_column("pbso4_savgol.txt", "", 0);
    ASSERT_EQ(ref.size() + 4, y.size());
    for (std::size_t i = 0; i < ref.size(); ++i)
        ASSERT_NEAR(y[i + 2], ref[i], 2e-6 * std::fabs(ref[i]) + 1e-5) << "point " << i + 3;
    for (std::size_t i : {std::size_t{0}, std::size_t{1}, y.size() - 2, y.size() - 1})
        EXPECT_EQ(y[i], raw[i]);

    // Short arrays: four stay, five change only in the middle (by hand: 17/35 of 35).
    std::vector<float> four{1, 9, 2, 7}, five{0, 0, 35, 0, 0};
    p::Smooth_5_Points(four);
    p::Smooth_5_Points(five);
    EXPECT_EQ(four, (std::vector<float>{1, 9, 2, 7}));
    EXPECT_EQ(five, (std::vector<float>{0, 0, 17, 0, 0}));
}

TEST_F(Smoothing, FourierFilterAndRealFftEqualNumpy) {
    load_pbso4();
    auto y = p::Profile_List.Profiles[0].y;
    p::Fourier_Smooth(y, static_cast<int>(y.size()), 5.0f);
    const auto ref = reference_column("pbso4_fourier5.txt", "", 0);
    ASSERT_EQ(ref.size(), y.size());
    const float tol = 1e-5f * largest(y);
    for (std::size_t i = 0; i < ref.size(); ++i)
        ASSERT_NEAR(y[i], ref[i], tol) << "point " << i + 1;

    // The packed layout: F0, F(L/2), then Re, Im of F1 .. with the kernel of opposite sign.
    std::vector<float> head(p::Profile_List.Profiles[0].y.begin(),
                            p::Profile_List.Profiles[0].y.begin() + 64);
    lkrn_fft::Real_Fft(head, 64, 1);
    const auto F = reference_column("pbso4_rfft64.txt", "", 0);
    ASSERT_EQ(F.size(), 64u);
    for (std::size_t i = 0; i < 64; ++i) {
        const double expected = (i >= 3 && i % 2 == 1) ? -F[i] : F[i];
        EXPECT_NEAR(head[i], expected, 2e-6 * std::fabs(F[0])) << "element " << i + 1;
    }
}

TEST_F(Smoothing, FourierEdgeCases) {
    // A constant keeps its value inside (gain 1 at zero frequency, the window's ripple
    // aside) and falls off towards the ends, the padding being zero.
    std::vector<float> flat(400, 50.0f);
    p::Fourier_Smooth(flat, 400, 50.0f);
    for (std::size_t i = 100; i < 300; ++i)
        EXPECT_NEAR(flat[i], 50.0f, 0.1f) << i;
    EXPECT_LT(flat[0], 35.0f);
    EXPECT_LT(flat[399], 35.0f);
    EXPECT_EQ(flat[0], flat[1]);
    EXPECT_EQ(flat[399], flat[398]);

    // Two points take the second value; three all take the filtered middle; one is kept.
    std::vector<float> two{3, 8}, three{1, 4, 2}, one{7};
    p::Fourier_Smooth(two, 2, 5.0f);
    EXPECT_EQ(two, (std::vector<float>{8, 8}));
    p::Fourier_Smooth(three, 3, 1.0f);
    EXPECT_EQ(three[0], three[1]);
    EXPECT_EQ(three[2], three[1]);
    p::Fourier_Smooth(one, 1, 5.0f);
    EXPECT_EQ(one, (std::vector<float>{7}));
}

} // namespace
