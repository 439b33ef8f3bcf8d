// Tests of the Fourier transforms (power-of-two, mixed-radix, three-dimensional) and the profile
// convolution.
#include "library/foundation/fft.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using lkrn_fft::Complex;

namespace {

// The test signal of scripts/fixtures/make_fft_fixtures.py.
std::vector<Complex> signal(int n, int salt) {
    // The expected bins in the data files belong to exactly this formula and to the salt each test
    // passes, so changing either here invalidates them. Values are worked out in double and
    // rounded to float once.
    std::vector<Complex> v(n);
    for (int i = 0; i < n; ++i) {
        const double re = std::cos(1.3 * i + 0.7 * salt) * (1.0 + 0.5 * std::sin(0.11 * i));
        const double im = std::sin(0.71 * i - 0.3 * salt);
        v[i] = Complex(static_cast<float>(re), static_cast<float>(im));
    }
    return v;
}

// One expected output value. k is a zero-based index into the flat result array, also for two and
// three dimensions, and z stays in double so that the reference adds no float rounding of its own.
struct Bin {
    int k;
    std::complex<double> z;
};

// "N k re im" lines, grouped by N.
std::map<int, std::vector<Bin>> read_bins(const std::string &name) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/fft/" + name);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // A missing file yields an empty map, and a later at(n) on it throws, which fails the test.
    EXPECT_TRUE(in.good()) << name;
    std::map<int, std::vector<Bin>> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        double v[4];
        const char *p = line.data(), *end = line.data() + line.size();
        for (double &x : v) {
            // from_chars does not skip leading blanks, so this is done by hand before each number.
            while (p < end && *p == ' ')
                ++p;
            p = std::from_chars(p, end, x).ptr;
        }
        // N and k are parsed as doubles like the rest and cast back: "8 3 0.5 -1" adds {3, (0.5,
        // -1)} to the list of N = 8.
        out[static_cast<int>(v[0])].push_back({static_cast<int>(v[1]), {v[2], v[3]}});
    }
    return out;
}

// Euclidean length, accumulated in double. The tolerances below scale with it, since the rounding
// error of a transform grows with the size of its input.
double norm2(const std::vector<Complex> &v) {
    double s = 0;
    for (auto z : v)
        s += std::norm(std::complex<double>(z));
    return std::sqrt(s);
}

// Runs over the length of a, so b must hold at least as many elements.
double max_diff(const std::vector<Complex> &a, const std::vector<Complex> &b) {
    double m = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        m = std::max(m, std::abs(std::complex<double>(a[i]) - std::complex<double>(b[i])));
    return m;
}

// A failed ASSERT leaves only this helper: the first bad bin is reported and the calling test goes
// on with its next check. Each k must lie inside got, as the access is unchecked.
void expect_bins(const std::vector<Complex> &got, const std::vector<Bin> &want, double tol,
                 const std::string &what) {
    for (const Bin &b : want)
        ASSERT_LE(std::abs(std::complex<double>(got[b.k]) - b.z), tol) << what << " k=" << b.k;
}

// Spacing of float just above 1, 2^-23.
constexpr double eps = 1.1920929e-7;

// Normal density of unit area with standard deviation p[0]; 2.5066283 is sqrt(2 pi). With p[0] = 0
// it is 0/0, hence NaN, at every x.
float gauss(float x, std::span<const float> p) {
    return std::exp(-0.5f * x * x / (p[0] * p[0])) / (p[0] * 2.5066283f);
}

} // namespace

TEST(FftPow2, MatchesNumpyForEveryLengthBothWays) {
    const auto fwd = read_bins("pow2_forward.txt"), inv = read_bins("pow2_inverse.txt");
    // Lengths 2 to 65536, one map entry each. Stopping here keeps the at(n) lookups below from
    // throwing.
    ASSERT_EQ(fwd.size(), 16u);
    for (int l = 1; l <= 16; ++l) {
        const int n = 1 << l;
        const auto x = signal(n, l);
        // An N-point transform has l = log2(N) stages, each adding rounding, hence the factor l +
        // 1. The forward direction is unscaled; the inverse carries 1/N, so its bound is tol / n.
        const double tol = 8 * eps * (l + 1) * norm2(x);
        int err = -1;
        auto f = x;
        lkrn_fft::Fft_Pow2_Sub(f, std::nullopt, &err);
        EXPECT_EQ(err, 0);
        expect_bins(f, fwd.at(n), tol, "forward N=" + std::to_string(n));
        const auto b = lkrn_fft::Fft_Pow2(x, "INV");
        expect_bins(b, inv.at(n), tol / n, "inverse N=" + std::to_string(n));

        // whole vector: Parseval and the round trip
        EXPECT_NEAR(norm2(f), norm2(x) * std::sqrt(double(n)), tol);
        // Overwrites f, so the Parseval check on the forward result has to come first. The 1/N of
        // the inverse makes the round trip return x without rescaling.
        lkrn_fft::Fft_Pow2_Sub(f, "INV");
        EXPECT_LE(max_diff(f, x), tol / std::sqrt(double(n))) << n;
    }
}

TEST(FftPow2, LengthTwoAndModeText) {
    // Sum and difference: 1.5 + 0.25 = 1.75 and -2 + 3 = 1, then 1.25 and -5. These values are
    // exact in float, so equality can be demanded.
    std::vector<Complex> v{{1.5f, -2.0f}, {0.25f, 3.0f}};
    lkrn_fft::Fft_Pow2_Sub(v);
    EXPECT_EQ(v[0], Complex(1.75f, 1.0f));
    EXPECT_EQ(v[1], Complex(1.25f, -5.0f));

    const auto x = signal(32, 3);
    const auto fwd = lkrn_fft::Fft_Pow2(x);
    const auto inv = lkrn_fft::Fft_Pow2(x, "INV");
    // Trailing blanks after INV do not matter. Lower case, a longer word, an empty text or a
    // leading blank all select the forward transform instead of being refused.
    EXPECT_EQ(lkrn_fft::Fft_Pow2(x, "INV   "), inv);
    for (const char *m : {"inv", "INVERSE", "", " INV"})
        EXPECT_EQ(lkrn_fft::Fft_Pow2(x, m), fwd) << m;
    EXPECT_EQ(x, signal(32, 3)); // the argument of the function form is untouched
}

TEST(FftPow2, RefusesOtherLengthsAndLeavesDataAlone) {
    // Length 1 is refused although it is a power of two, and so is 2^21 for being too long.
    for (std::size_t n : {0u, 1u, 3u, 12u, 1u << 21}) {
        std::vector<Complex> v(n, Complex(1.0f, 2.0f));
        // Preset to a value the routine does not report, so that the 1 must have been written by
        // the call.
        int err = -1;
        lkrn_fft::Fft_Pow2_Sub(v, std::nullopt, &err);
        EXPECT_EQ(err, 1) << n;
        EXPECT_EQ(v, std::vector<Complex>(n, Complex(1.0f, 2.0f)));
        lkrn_fft::Fft_Pow2_Sub(v); // without err: still refused, still untouched
        EXPECT_EQ(v, std::vector<Complex>(n, Complex(1.0f, 2.0f)));
        err = -1;
        // On refusal the function form returns its input as it was, without the 1/N of the
        // inverse.
        EXPECT_EQ(lkrn_fft::Fft_Pow2(v, "INV", &err), v);
        EXPECT_EQ(err, 1);
    }
    // The smallest useful check of an accepted length: eight ones add up to exactly 8 in bin 0.
    std::vector<Complex> v(8, Complex(1.0f, 0.0f));
    int err = -1;
    lkrn_fft::Fft_Pow2_Sub(v, std::nullopt, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(v[0], Complex(8.0f, 0.0f));
}

TEST(FftMixedRadix, OneDimensionMatchesNumpyOrtho) {
    const auto fwd = read_bins("mixed_forward.txt"), inv = read_bins("mixed_inverse.txt");
    // The lengths come from the file; n % 7 is the salt for each.
    for (const auto &[n, bins] : fwd) {
        const auto x = signal(n, n % 7);
        // Here both directions carry 1/sqrt(N), so one tolerance serves forward, inverse and round
        // trip, unlike in the power-of-two tests.
        const double tol = 4 * eps * (std::log2(double(n)) + 1) * norm2(x);
        int stat = -1;
        const auto f = lkrn_fft::Fft_1D(x, std::nullopt, std::nullopt, &stat);
        EXPECT_EQ(stat, 0);
        expect_bins(f, bins, tol, "forward N=" + std::to_string(n));
        const auto b = lkrn_fft::Fft_1D(x, std::nullopt, true);
        expect_bins(b, inv.at(n), tol, "inverse N=" + std::to_string(n));
        EXPECT_LE(max_diff(lkrn_fft::Fft_1D(f, std::nullopt, true), x), tol) << n;
    }
    const std::vector<Complex> one{{2.0f, -1.0f}};
    EXPECT_EQ(lkrn_fft::Fft_1D(one), one);
}

TEST(FftMixedRadix, SeveralDimensionsAndDimensionLists) {
    const auto x345 = signal(60, 3);
    const auto f345 = lkrn_fft::Fft_3D(x345, {3, 4, 5});
    expect_bins(f345, read_bins("mixed_3d_345.txt").at(60), 1e-5 * norm2(x345), "3x4x5");

    const auto x = signal(60, 5); // extents (6, 10)
    // Dimension numbers count from 1, so this transforms only along the extent of 10. The first
    // index runs fastest in memory: element (i, j) is at i + 6 * j.
    const int d2[] = {2};
    expect_bins(lkrn_fft::Fft_2D(x, {6, 10}, d2), read_bins("mixed_2d_dim2.txt").at(60),
                1e-5 * norm2(x), "dim (2)");

    // twice along dimension 1 with scale 1/6: x(-i mod 6) along every row
    const int d11[] = {1, 1};
    const auto twice = lkrn_fft::Fft_2D(x, {6, 10}, d11);
    // Two forward passes of length 6 give 6 x(-i), and the two factors 1/sqrt(6) cancel the 6. The
    // outer % 6 keeps i = 0 at 0, while i = 1 reads element 5.
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 6; ++i)
            EXPECT_LE(std::abs(twice[i + 6 * j] - x[(6 - i) % 6 + 6 * j]), 2e-6f);

    // a list longer than the rank: only its first two entries
    const int d211[] = {2, 1, 1};
    // If the third entry counted, dimension 1 would be transformed twice and the results would
    // differ.
    EXPECT_LE(max_diff(lkrn_fft::Fft_2D(x, {6, 10}, d211), lkrn_fft::Fft_2D(x, {6, 10})), 1e-6);

    // extent 1: not transformed, factor 1 in the scale
    const auto x8 = signal(8, 2);
    EXPECT_LE(max_diff(lkrn_fft::Fft_2D(x8, {1, 8}), lkrn_fft::Fft_1D(x8)), 1e-6);

    const auto back = lkrn_fft::Fft_3D(f345, {3, 4, 5}, std::nullopt, true);
    EXPECT_LE(max_diff(back, x345), 1e-5);
}

TEST(FftMixedRadix, RefusesBadDimensionListsAndExtents) {
    const auto x = signal(60, 5);
    // 0 and 3 lie outside 1..2. In {1, -1} the first entry is valid, so the whole list has to be
    // checked before any data changes.
    for (std::vector<int> d : {std::vector<int>{0}, {3}, {1, -1}}) {
        int stat = 0;
        const auto r = lkrn_fft::Fft_2D(x, {6, 10}, d, std::nullopt, &stat);
        EXPECT_EQ(stat, lkrn_fft::FFT_BAD_ARGUMENTS);
        EXPECT_EQ(r, x); // neither scaled nor transformed
    }
    int stat = 0;
    // 6 * 11 = 66 does not match the 60 elements.
    EXPECT_EQ(lkrn_fft::Fft_2D(x, {6, 11}, std::nullopt, std::nullopt, &stat), x);
    EXPECT_EQ(stat, lkrn_fft::FFT_BAD_ARGUMENTS);

    auto y = x;
    const int dims[] = {6, 0, 10};
    stat = 0;
    lkrn_fft::Fft_Nd_Driver(y, dims, std::nullopt, std::nullopt, &stat);
    EXPECT_EQ(stat, lkrn_fft::FFT_BAD_ARGUMENTS);
    EXPECT_EQ(y, x);

    stat = 0;
    lkrn_fft::Fft_Mixed_Radix(y, 60, 7, 7, false, &stat); // 7 does not divide 60
    EXPECT_EQ(stat, lkrn_fft::FFT_BAD_ARGUMENTS);
    lkrn_fft::Fft_Mixed_Radix(y, 120, 6, 6, false, &stat); // more than the array holds
    EXPECT_EQ(stat, lkrn_fft::FFT_BAD_ARGUMENTS);
    EXPECT_EQ(y, x);
}

TEST(Fft3DPow2, MatchesNumpyBothDirections) {
    // Unequal extents expose a mix-up of the three dimensions that 8x8x8 would hide.
    for (auto [n1, n2, n3] : {std::array{8, 8, 8}, {16, 8, 8}, {8, 16, 32}, {32, 8, 64}}) {
        const std::string tag =
            std::to_string(n1) + "x" + std::to_string(n2) + "x" + std::to_string(n3);
        const int n = n1 * n2 * n3;
        const auto x = signal(n, 1);
        // log2(n) is the number of stages summed over the three dimensions.
        const double tol = 8 * eps * std::log2(double(n)) * norm2(x);
        auto a = x;
        int err = -1;
        lkrn_fft::Fft_3D_Pow2(a, n1, n2, n3, 1, err);
        EXPECT_EQ(err, 0);
        expect_bins(a, read_bins("pow2_3d_" + tag + "_plus.txt").at(n), tol, tag + " +1");
        // Direction +1 is unscaled and -1 divides by n, so the pair restores x.
        lkrn_fft::Fft_3D_Pow2(a, n1, n2, n3, -1, err);
        EXPECT_LE(max_diff(a, x), tol / std::sqrt(double(n))) << tag << " round trip";
        a = x;
        lkrn_fft::Fft_3D_Pow2(a, n1, n2, n3, -1, err);
        expect_bins(a, read_bins("pow2_3d_" + tag + "_minus.txt").at(n), tol / n, tag + " -1");
    }
}

TEST(Fft3DPow2, DeltaDirectionZeroAndRefusals) {
    const int n1 = 8, n2 = 64, n3 = 32, n = n1 * n2 * n3;
    std::vector<Complex> a(n);
    // A single 1 at the origin transforms to 1 everywhere, and to 1/n with direction -1; n is 8 *
    // 64 * 32 = 16384.
    a[0] = 1.0f;
    int err = -1;
    lkrn_fft::Fft_3D_Pow2(a, n1, n2, n3, 1, err);
    for (auto z : a)
        ASSERT_EQ(z, Complex(1.0f, 0.0f));
    std::fill(a.begin(), a.end(), Complex());
    a[0] = 1.0f;
    lkrn_fft::Fft_3D_Pow2(a, n1, n2, n3, -1, err);
    for (auto z : a)
        ASSERT_NEAR(z.real(), 1.0f / n, 1e-12f);

    const auto x = signal(n, 4);
    a = x;
    // Direction 0 is accepted and does nothing. Since err still reads 0 it counts as success,
    // whereas 2 and -2 below give err 2.
    lkrn_fft::Fft_3D_Pow2(a, n1, n2, n3, 0, err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(a, x);
    for (auto [e1, e2, e3] : {std::array{4, 8, 8}, {8, 12, 8}, {8, 8, 1 << 21}}) {
        std::vector<Complex> b(64 * 8, Complex(3.0f, 1.0f));
        lkrn_fft::Fft_3D_Pow2(b, e1, e2, e3, 1, err);
        EXPECT_EQ(err, 1);
        EXPECT_EQ(b, std::vector<Complex>(64 * 8, Complex(3.0f, 1.0f)));
    }
    // Half of n3 describes 8192 elements while a holds 16384: a product that is too small is
    // refused as well.
    lkrn_fft::Fft_3D_Pow2(a, n1, n2, n3 / 2, 1, err); // extents do not fit the array
    EXPECT_EQ(err, 1);
    for (int dir : {2, -2}) {
        lkrn_fft::Fft_3D_Pow2(a, n1, n2, n3, dir, err);
        EXPECT_EQ(err, 2);
    }
    // Holds for the direction 0 call and all refusals on a since it was set to x.
    EXPECT_EQ(a, x);
}

TEST(Convolution, TwoGaussiansGiveTheWiderGaussianOfUnitArea) {
    const float s1 = 1.0f, s2 = 0.6f;
    // Variances add under convolution: 1 + 0.36 = 1.36, so s is about 1.166.
    const double s = std::sqrt(s1 * s1 + s2 * s2);
    const std::vector<float> pf{s1}, pg{s2};
    // The factor 7 has to vanish, because the result is normalised to unit area.
    auto tall = [](float x, std::span<const float> p) { return 7.0f * gauss(x, p); };
    const float wd = 8.0f;
    for (int npts : {512, 300, 64, 100}) {
        int st = -1;
        const auto r = lkrn_fft::Convolve_Peaks(gauss, pf, tall, pg, wd, npts, &st);
        ASSERT_EQ(st, lkrn_fft::FFT_OK);
        ASSERT_EQ(r.size(), std::size_t(npts));
        // The grid runs from -c to c with both ends included, and its half width is wd times the
        // first parameter of the first function: 8 here.
        const double c = s1 * wd, step = 2 * c / (npts - 1);
        const bool pow2 = (npts & (npts - 1)) == 0;
        // the average of neighbours costs h^2/8 |G''|; the resampling takes the line
        // through the grid points at and after x, up to h^2 |G''|
        const int nn = pow2 ? npts : 1 << int(std::ceil(std::log2(npts)));
        // curv is h^2 times the largest |G''|, 1 / (s^3 sqrt(2 pi)), found at the peak. For 64
        // points h = 16/63 and curv is about 0.0162, giving a tolerance near 0.0025. The factors
        // 0.15 and 1.1 leave a little room above 1/8 and 1.
        const double h = 2 * c / (nn - 1), curv = h * h / (s * s * std::sqrt(2 * M_PI) * s);
        const double tol = 1e-4 + (pow2 ? 0.15 : 1.1) * curv;
        double sum = 0, peak = 1 / (s * std::sqrt(2 * M_PI));
        for (int i = 0; i < npts; ++i) {
            const double x = -c + i * step;
            const double want = std::exp(-0.5 * x * x / (s * s)) * peak;
            EXPECT_NEAR(r[i], want, tol) << npts << " x=" << x;
            sum += r[i];
        }
        // Sizes that are not powers of two are resampled from a finer grid (300 from 512), which
        // disturbs the unit area slightly, hence the looser bound.
        if (pow2)
            EXPECT_NEAR(sum * step, 1.0, 1e-5) << npts;
        else
            EXPECT_NEAR(sum * step, 1.0, 2e-3) << npts;
    }

    int st = -1;
    // The braces hold the number of points and the two ends of the range, given directly instead
    // of through a width.
    const auto r = lkrn_fft::Convolve_Functions(gauss, pf, tall, pg, {256, -8.0f, 8.0f}, &st);
    ASSERT_EQ(st, lkrn_fft::FFT_OK);
    const double step = 16.0 / 255, peak = 1 / (s * std::sqrt(2 * M_PI));
    double sum = 0;
    for (int i = 0; i < 256; ++i) {
        const double x = -8 + i * step;
        EXPECT_NEAR(r[i], std::exp(-0.5 * x * x / (s * s)) * peak, 2e-3 * peak) << x;
        sum += r[i];
    }
    EXPECT_NEAR(sum * step, 1.0, 1e-5);

    // one point: the normalised value at +c of the two-point grid
    const auto one = lkrn_fft::Convolve_Peaks(gauss, pf, gauss, pg, wd, 1, &st);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_TRUE(std::isfinite(one[0]));
}

TEST(Convolution, UnusableInputsGiveZerosWithAStatus) {
    const std::vector<float> pf{1.0f}, pg{0.5f}, zero{0.0f};
    // A function that is zero everywhere has no area to normalise by.
    auto nothing = [](float, std::span<const float>) { return 0.0f; };
    int st = 0;
    auto r = lkrn_fft::Convolve_Peaks(nothing, pf, gauss, pg, 8.0f, 64, &st);
    EXPECT_EQ(st, lkrn_fft::FFT_ZERO_AREA);
    EXPECT_EQ(r, std::vector<float>(64, 0.0f));
    // Zero width makes gauss return NaN throughout; this too must end as zeros with FFT_ZERO_AREA,
    // not as NaN in the result.
    r = lkrn_fft::Convolve_Peaks(gauss, zero, gauss, pg, 8.0f, 50, &st);
    EXPECT_EQ(st, lkrn_fft::FFT_ZERO_AREA);
    EXPECT_EQ(r, std::vector<float>(50, 0.0f));
    r = lkrn_fft::Convolve_Functions(gauss, pf, nothing, pg, {128, -4.0f, 4.0f}, &st);
    EXPECT_EQ(st, lkrn_fft::FFT_ZERO_AREA);
    EXPECT_EQ(r, std::vector<float>(128, 0.0f));

    // Convolve_Functions does not round the number of points up, so 100 is refused here although
    // Convolve_Peaks accepts it. The result is empty rather than zeros.
    for (int n : {0, 1, 100, 1 << 21}) {
        st = 0;
        EXPECT_TRUE(
            lkrn_fft::Convolve_Functions(gauss, pf, gauss, pg, {n, -4.0f, 4.0f}, &st).empty());
        EXPECT_EQ(st, lkrn_fft::FFT_BAD_ARGUMENTS) << n;
    }
    st = 0;
    EXPECT_TRUE(lkrn_fft::Convolve_Peaks(gauss, pf, gauss, pg, 8.0f, 0, &st).empty());
    EXPECT_EQ(st, lkrn_fft::FFT_BAD_ARGUMENTS);
    st = 0;
    // The grid width comes from the first parameter of the first function, so an empty list is a
    // bad argument. The result still has the 16 points asked for, all zero.
    EXPECT_EQ(lkrn_fft::Convolve_Peaks(gauss, {}, gauss, pg, 8.0f, 16, &st),
              std::vector<float>(16, 0.0f));
    EXPECT_EQ(st, lkrn_fft::FFT_BAD_ARGUMENTS);
}
