/*
 * Runs the Fourier filter in two ways: directly on a plain vector, and through the background
 * filter that works on the shared pattern arrays. The direct tests compare the output with a
 * stored reference, probe the window edges and check the limit on the padded length. The fixture
 * tests fill pattern 1 with 50 points and check which values of BK the filter replaces. Tables and
 * arrays are global, so the set-up and tear-down around each fixture test keep one case from
 * leaking into the next.
 */
#include "engine/output/fourier_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/work_arrays.h"
#include "engine/output/background_fourier_filter.h"
#include "library/runtime/program_stop.h"
#include "tests/engine/support/reflection_run.h"

namespace {

namespace ffil = lkrn_fourier_filter;
namespace t = lkrn_engine_tables;

// The data of scripts/fixtures/make_fourier_filter_fixture.py.
std::vector<float> lcg_data(int n) {
    // The seed itself is not output; the state is advanced first. 1664525 x 2024 + 1013904223 =
    // 4382902823, which leaves 87935527 modulo 2^32 and gives a first value near 52.05. All values
    // lie between 50 and 150, so tolerances relative to a value never shrink to zero.
    std::uint64_t s = 2024;
    std::vector<float> v;
    for (int i = 0; i < n; ++i) {
        s = (1664525u * s + 1013904223u) % (std::uint64_t{1} << 32);
        v.push_back(static_cast<float>(
            100.0 *
            (static_cast<double>(s) / static_cast<double>(std::uint64_t{1} << 32) - 0.5 + 1.0)));
    }
    return v;
}

// Filters y in place and turns a stop into its message; an empty string means that the filter
// returned normally. Any other exception passes through and fails the test.
std::string stop_of(std::vector<float> &y, int n, float pts, int L) {
    try {
        ffil::Fourier_Filter_Background(y, n, pts, 0, L);
    } catch (const lkrn_runtime::Program_Stop &s) {
        return s.what();
    }
    return "";
}

} // namespace

// Window 8 on 100 random values equals half of numpy's irfft(window * rfft).
TEST(Fourier_Filter, EqualsTheNumpyWindowedTransform) {
    lkrn_test::install_capture_roles();
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/engine/fourier_filter_reference.txt");
    std::vector<double> ref;
    double v;
    while (in >> v)
        ref.push_back(v);
    // 200 + 2 x 8 = 216 is padded to 256, and the result fills half of that, so the reference
    // needs 128 values. The assertion ends the test before a missing or short file reaches
    // max_element and the indexing below.
    ASSERT_EQ(ref.size(), 128u);
    std::vector<float> y(432, 0.0f);
    const auto data = lcg_data(100);
    std::copy(data.begin(), data.end(), y.begin());
    ffil::Fourier_Filter_Background(y, 200, 8.0f, 0, 432);
    const double scale = *std::max_element(ref.begin(), ref.end());
    for (std::size_t i = 0; i < 128; ++i)
        EXPECT_NEAR(y[i], ref[i], 1e-5 * scale) << i;
    // The rest of the padded length must be cleared exactly, so no tolerance is allowed here.
    for (std::size_t i = 128; i < 256; ++i)
        EXPECT_EQ(y[i], 0.0f) << i;
}

// pts 0 keeps every frequency: doubled, the output is the input. From pts 2 on
// the Nyquist term is 0: an alternating signal vanishes; below it survives.
TEST(Fourier_Filter, WindowEdgesAndNyquistTerm) {
    lkrn_test::install_capture_roles();
    const auto data = lcg_data(20);
    std::vector<float> y(64, 0.0f);
    std::copy(data.begin(), data.end(), y.begin());
    ffil::Fourier_Filter_Background(y, 40, 0.0f, 0, 64);
    for (std::size_t i = 0; i < 20; ++i)
        EXPECT_NEAR(2.0f * y[i], data[i], 1e-5f * data[i]) << i;
    struct Case {
        float pts;
        bool vanishes;
    };
    // All three windows pad to the same 16 elements (8 + 2 x 3.5 = 15 at most), so only the window
    // decides whether the signal survives.
    for (const Case c : {Case{2.0f, true}, Case{3.5f, true}, Case{1.0f, false}}) {
        std::vector<float> a(16, 0.0f);
        for (std::size_t i = 0; i < 8; ++i)
            a[i] = i % 2 == 0 ? 1.0f : -1.0f;
        ffil::Fourier_Filter_Background(a, 8, c.pts, 0, 16);
        // The largest magnitude is needed: a plain maximum would overlook a large negative value.
        const float biggest = std::fabs(*std::max_element(
            a.begin(), a.end(), [](float p, float q) { return std::fabs(p) < std::fabs(q); }));
        if (c.vanishes)
            EXPECT_LT(biggest, 1e-6f) << c.pts;
        else
            EXPECT_GT(biggest, 0.1f) << c.pts;
    }
}

TEST(Fourier_Filter, PaddedLengthAboveTheCapacityStops) {
    lkrn_test::install_capture_roles();
    // 200 + 2 x 28 = 256: m = 256, equal to the capacity; window 29 needs 512.
    std::vector<float> y(256, 1.0f);
    EXPECT_EQ(stop_of(y, 200, 28.0f, 256), "");
    // The vector holds 512 elements while the capacity passed is still 256, so the stop must come
    // from the argument and not from the vector's size.
    std::vector<float> z(512, 1.0f);
    EXPECT_EQ(stop_of(z, 200, 29.0f, 256), "=> Too many points for Fourier filtering!");
}

// Points are numbered from 1 in the helpers and expectations, but stored from 0. Point i lies at
// 10 + 0.1 (i - 1), so point 41 is at 14.0.
class Background_Filter_Test : public testing::Test {
protected:
    void SetUp() override {
        lkrn_test::start_small_run(10, 200, 1);
        t::Nex.fill(0);
        t::Constant_Step.fill(1);
        t::Thmin[0] = 10.0f;
        t::Step[0] = 0.1f;
        t::Fourier_Window[0] = 0.0f;
        lkrn_run_dimensions::Run_Dimensions.NPTS[0] = N;
        auto &p = lkrn_work_arrays::Point_Arrays;
        const auto y = lcg_data(N);
        for (int i = 0; i < N; ++i) {
            const std::size_t k = static_cast<std::size_t>(i);
            p.TXV(k, 0) = 10.0f + 0.1f * static_cast<float>(i);
            p.Y(k, 0) = y[k];
            // Y - YC is then three quarters of y, at least 37.5, and cannot be mistaken for the
            // starting background of 5.
            p.YC(k, 0) = 0.25f * y[k];
            p.BK(k, 0) = 5.0f;
        }
    }
    void TearDown() override {
        t::Nex.fill(0);
        lkrn_test::end_small_run();
    }
    // The second argument follows the window, 200 for window 0 and 224 for window 6, so a test
    // sets Fourier_Window before calling this.
    static void filter() {
        lkrn_background_fourier_filter::Background_Fourier_Filter(
            1, 4 * (N + static_cast<int>(std::lround(t::Fourier_Window[0]))));
    }
    static float net(int i) {
        const auto &p = lkrn_work_arrays::Point_Arrays;
        const std::size_t k = static_cast<std::size_t>(i - 1);
        return p.Y(k, 0) - p.YC(k, 0);
    }
    static float BK(int i) {
        return lkrn_work_arrays::Point_Arrays.BK(static_cast<std::size_t>(i - 1), 0);
    }
    static constexpr int N = 50;
};

// Window 0: BK becomes Y - YC outside the excluded regions and keeps its value
// inside; a region below Thmin is passed over, and a region listed after one that
// reaches the last point is excluded all the same.
TEST_F(Background_Filter_Test, WindowZeroTakesTheResidualOutsideExcludedRegions) {
    t::Nex[0] = 3;
    // Clears the limits of every region, so that only the three set below count.
    t::Excluded_Low[0] = {};
    t::Excluded_High[0] = {};
    t::Excluded_Low[0][0] = 2.0f; // below Thmin
    t::Excluded_High[0][0] = 5.0f;
    t::Excluded_Low[0][1] = 14.0f; // points 41..50 and beyond
    t::Excluded_High[0][1] = 20.0f;
    t::Excluded_Low[0][2] = 11.0f; // points 11..21, listed after the one above
    t::Excluded_High[0][2] = 12.0f;
    filter();
    for (int i = 1; i <= N; ++i) {
        if (i >= 41 || (i >= 11 && i <= 21))
            EXPECT_NEAR(BK(i), 5.0f, 1e-3f) << i;
        else
            EXPECT_NEAR(BK(i), net(i), 1e-4f * std::fabs(net(i))) << i;
    }
}

// With Y = YC + BK nothing is left over to smooth, so a window of 6 must leave the background at 5
// at every point, the ends of the pattern included.
TEST_F(Background_Filter_Test, ExplainedProfileKeepsTheBackground) {
    auto &p = lkrn_work_arrays::Point_Arrays;
    for (std::size_t k = 0; k < N; ++k)
        p.Y(k, 0) = p.YC(k, 0) + p.BK(k, 0);
    t::Fourier_Window[0] = 6.0f;
    filter();
    for (int i = 1; i <= N; ++i)
        EXPECT_NEAR(BK(i), 5.0f, 1e-5f) << i; // only the rounding of Y - YC - BK
}
