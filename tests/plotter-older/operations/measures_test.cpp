// The derived curves and peak measures against numpy and scipy (measure_refs.txt, written by
// scripts/fixtures/make_curvista_measure_fixtures.py), exact hand values and the LaB6 scan
// NIST660CBI.xye.
#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "library/foundation/fft.h"
#include "library/runtime/units.h"
#include "plotter-older/operations/derived_curves.h"
#include "plotter-older/operations/fourier_smoothing.h"
#include "plotter-older/operations/peak_measures.h"
#include "tests/functional/process.h"
#include "tests/plotter-older/operations/operations_test.h"

namespace {

namespace op = curvista_operations;
namespace cp = curvista_params;
namespace fs = std::filesystem;
namespace seam = curvista_seam;
using lkrn_test_support::Operations;

// Fixture for the curve and peak routines. It replaces the integer prompt and the shading by
// functions the tests supply, and reads both the measured scan and the reference values from the
// test data folder.
class Measures : public Operations {
public:
    void SetUp() override {
        Operations::SetUp();
        // A window number of 0 means that no window is open yet, so the first result of a test
        // opens a new one instead of adding to an earlier test's window.
        op::centroid_window = op::integration_window = op::linear_fit_window = 0;
        op::centroid = {};
        // Integration calls this hook to shade the peak. A function that does nothing lets it run
        // without a plot; a test that cares about the shaded range installs its own.
        op::shade_integration = [](int, int, int, int) {};
        op::fourier_window_width = 0;
        cp::raw_sigma.allocate(cp::Max_Patterns, false);
        cp::x_space = 1;
        cp::smoothing_iterations = 1;
    }
    void TearDown() override {
        // Closes the results file even when a failed assertion left a test before its own close.
        lkrn_runtime::close_unit(op::Integration_Unit);
        // The hooks may hold references to the fixture or to a test's local variables, so they
        // must not outlive the test.
        op::enter_integer = nullptr;
        op::shade_integration = nullptr;
        Operations::TearDown();
    }
    // The integer prompt answered with value (nullopt: cancelled).
    void prompt(std::optional<int> value) {
        op::enter_integer = [value, this](std::string_view key, int &v) {
            keys.emplace_back(key);
            // Callers learn of a cancelled prompt through dialog_ok alone; v then keeps the value
            // it came in with.
            cp::dialog_ok = value.has_value();
            if (value)
                v = *value;
        };
    }
    std::vector<std::string> keys;

    static const Columns &lab6() {
        // The scan is parsed on first use and then shared by the tests of the process, so it is
        // handed out as const.
        static const Columns c = [] {
            Columns r;
            std::ifstream in(std::string(LATKERN_TEST_DATA) +
                             "/diffraction_patterns/NIST660CBI.xye");
            std::string line;
            while (std::getline(in, line)) {
                if (line.empty() || line[0] == '#')
                    continue;
                std::istringstream s(line);
                float a = 0, b = 0, e = 0;
                s >> a >> b >> e;
                r.x.push_back(a);
                r.y.push_back(b);
                r.e.push_back(e);
            }
            return r;
        }();
        return c;
    }
    // The first n points of the scan, from point `from` (from 0).
    int add_lab6(std::size_t n, std::size_t from = 0, bool with_sigma = false) {
        // The caller keeps from + n within the length of the scan, since the slices are cut by
        // plain iterator arithmetic.
        const Columns &c = lab6();
        auto part = [&](const std::vector<float> &v) {
            return std::vector<float>(v.begin() + static_cast<long>(from),
                                      v.begin() + static_cast<long>(from + n));
        };
        const int k = add(part(c.x), part(c.y), {}, "NIST660CBI.xye");
        if (with_sigma) {
            // The sigmas go into column 1 whatever the pattern number k, because the store set up
            // here has a single sigma column.
            for (std::size_t i = 0; i < n; ++i)
                cp::sigY(static_cast<int>(i) + 1, 1) = c.e[from + i];
            cp::raw_sigma(k) = cp::sigma(k) = true; // as the reader leaves them
        }
        return k;
    }
    // Each line of the reference file holds a map name, an index and one or more values. Indices
    // count from 0, hence the i + 1 where they meet the program's arrays. An unknown name gives an
    // empty map.
    static std::map<int, std::vector<double>> ref(const std::string &map) {
        std::ifstream in(std::string(LATKERN_TEST_DATA) + "/curvista/measure_refs.txt");
        std::map<int, std::vector<double>> out;
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream s(line);
            std::string name;
            int i = 0;
            s >> name >> i;
            if (name != map)
                continue;
            double v = 0;
            while (s >> v)
                out[i].push_back(v);
        }
        return out;
    }
    // Largest absolute first value of a reference map. Tests scale their tolerance by it, because
    // a tolerance relative to each point would shrink to nothing where a curve crosses zero.
    static double largest(const std::map<int, std::vector<double>> &r) {
        double m = 0;
        for (const auto &[i, v] : r)
            m = std::max(m, std::fabs(v[0]));
        return m;
    }
    // Asking for a window that has no lines creates an empty entry for it, so a check that a
    // window got nothing must use count on the map instead.
    std::vector<std::string> lines_of(int window) { return stub.window_lines[window]; }
};

// ---- FFT routines and smooft -----------------------------------------------------------------

TEST_F(Measures, TransformsHaveThePlusSignAndPackedLayout) {
    std::vector<float> z(16), z0;
    for (int k = 0; k < 8; ++k) {
        // Complex values are interleaved: the real part of point k at 2k, its imaginary part at 2k
        // + 1.
        z[2 * k] = 0.5f * (k + 1) - 1.3f * (k % 3);
        z[2 * k + 1] = 0.7f * k - 2.1f * (k % 2);
    }
    z0 = z;
    lkrn_fft::Complex_Fft(z, 8, 1);
    for (const auto &[i, v] : ref("fft8")) {
        EXPECT_NEAR(z[2 * i], v[0], 1e-5 * 20) << i;
        EXPECT_NEAR(z[2 * i + 1], v[1], 1e-5 * 20) << i;
    }
    // The backward transform is not normalised, so a round trip over 8 points returns 8 times the
    // input.
    lkrn_fft::Complex_Fft(z, 8, -1);
    for (std::size_t i = 0; i < z.size(); ++i)
        EXPECT_NEAR(z[i], 8 * z0[i], 1e-4) << i;

    std::vector<float> h(16), h0;
    for (int k = 0; k < 16; ++k)
        h[k] = std::sin(0.7f * k) + 0.1f * k * k;
    h0 = h;
    lkrn_fft::Real_Fft(h, 16, 1);
    for (const auto &[i, v] : ref("rfft16"))
        EXPECT_NEAR(h[i], v[0], 1e-5 * 130) << i;
    // The round trip of the real transform scales by half its length: 16 values come back
    // multiplied by 8.
    lkrn_fft::Real_Fft(h, 16, -1);
    for (std::size_t i = 0; i < h.size(); ++i)
        EXPECT_NEAR(h[i], 8 * h0[i], 1e-4 * 8 * 25) << i;

    std::vector<float> c(16, 2.5f);
    lkrn_fft::Real_Fft(c, 16, 1);
    // The first element is the plain sum, 16 * 2.5 = 40; a constant has nothing at the other
    // frequencies.
    EXPECT_FLOAT_EQ(c[0], 40.0f);
    for (std::size_t i = 1; i < c.size(); ++i)
        EXPECT_NEAR(c[i], 0.0f, 1e-5) << i;
}

TEST_F(Measures, SmooftPadsFiltersAndRefusesTooLongPaddings) {
    // The -1 beyond the 100 data points shows that the padding is really written: after the call
    // those places must hold 0.
    std::vector<float> y(128, -1.0f);
    for (int k = 0; k < 100; ++k)
        y[k] = 100 + 50 * std::sin(0.21f * k) + static_cast<float>(k % 7);
    // The padded length is the first power of two that holds the data plus twice the window: 100 +
    // 2 * 10 = 120 gives 128.
    EXPECT_EQ(op::smooft(y, 100, 10.0f, 128), 128);
    for (const auto &[i, v] : ref("smooft100"))
        EXPECT_NEAR(y[i], v[0], 1e-4 * 80) << i;
    for (int j = 100; j < 128; ++j)
        EXPECT_EQ(y[j], 0.0f) << j;
    EXPECT_TRUE(stub.boxes.empty());

    // The padded length for a data count, a window and the room (the command's 2 n, 4 n).
    struct Case {
        int n;
        float pts;
        int mmax, m;
    };
    // 2000 + 2 * 24 is exactly 2048 and needs no more. 2048 + 2 * 1 = 2050 goes up to 4096, which
    // just fits its room. 2000 + 2 * 25 = 2050 also needs 4096, but has room for 4000.
    for (const Case &c :
         {Case{2000, 24, 4000, 2048}, Case{2048, 1, 4096, 4096}, Case{2000, 25, 4000, 4096}}) {
        std::vector<float> w(static_cast<std::size_t>(c.mmax), 3.0f);
        EXPECT_EQ(op::smooft(w, c.n, c.pts, c.mmax), c.m) << c.n << " " << c.pts;
        if (c.m > c.mmax) {
            // A refused call returns the length it would have needed and leaves the data as they
            // were.
            EXPECT_TRUE(std::all_of(w.begin(), w.end(), [](float v) { return v == 3.0f; }));
        }
    }
    ASSERT_EQ(stub.boxes.size(), 1u);
    EXPECT_EQ(stub.boxes[0].text, " M is too big! ....m =   4096  Maximun:   4000");
    EXPECT_EQ(stub.boxes[0].title, "Curvista message:");
}

// ---- Derived curves --------------------------------------------------------------------------

TEST_F(Measures, FourierFilterOfTheLab6Scan) {
    const int k = add_lab6(1000, 0, true);
    cp::sigma_arrays = false;
    // For 1000 points the command works on 2 n = 2000 values with room for 4 n = 4000, so 24 is
    // the widest window accepted here: 2000 + 2 * 24 = 2048.
    prompt(24);
    op::calcul_fourier_filtering();
    ASSERT_EQ(cp::nb_extra_patterns, 1);
    const int r = k + 1;
    EXPECT_EQ(cp::nombre_de_points(r), 1000);
    EXPECT_EQ(cp::data_file(r).name, "Fourier_smoothed_curve");
    EXPECT_FALSE(cp::sigma(r));
    EXPECT_EQ(cp::computed_curve_title, "NIST660CBI.xye smoothed_curve with a window of 24 points");
    const auto f = ref("fourier1000");
    const double top = largest(f);
    for (const auto &[i, v] : f)
        ASSERT_NEAR(cp::Y(i + 1, r), v[0], 1e-3 * top) << i;
    EXPECT_EQ(op::fourier_window_width, 24);

    // 25 points would need 4096 of 4000: no curve.
    prompt(25);
    op::calcul_fourier_filtering();
    EXPECT_EQ(cp::nb_extra_patterns, 0);
    ASSERT_EQ(stub.boxes.size(), 1u);
    EXPECT_EQ(stub.boxes[0].text, " M is too big! ....m =   4096  Maximun:   4000");

    // Cancelled: nothing changes.
    cp::nb_extra_patterns = 1;
    prompt(std::nullopt);
    op::calcul_fourier_filtering();
    EXPECT_EQ(cp::nb_extra_patterns, 1);
}

TEST_F(Measures, FourierFilterOfAConstantIsNotConstantAtTheEnds) {
    add(std::vector<float>(1000, 1.0f), std::vector<float>(1000, 100.0f));
    // The x values were filled with one constant merely to give the pattern its size; distinct
    // ones replace them before the filter runs.
    for (int i = 1; i <= 1000; ++i)
        cp::X(i, 1) = static_cast<float>(i);
    prompt(24);
    op::calcul_fourier_filtering();
    ASSERT_EQ(cp::nb_extra_patterns, 1);
    // The distortion at the ends is expected behaviour: the first point must be off by more than
    // 10, while the middle stays within 0.5 of the constant.
    EXPECT_GT(std::fabs(cp::Y(1, 2) - 100.0f), 10.0f);
    EXPECT_NEAR(cp::Y(500, 2), 100.0f, 0.5f);
}

TEST_F(Measures, DerivativeOfALineAndOfALab6Peak) {
    std::vector<float> x, y;
    for (int i = 0; i < 20; ++i) {
        x.push_back(10.0f + 0.5f * i);
        y.push_back(3.0f * x.back() - 7.0f);
    }
    add(x, y, {}, "line.xy");
    op::calcul_derivative();
    ASSERT_EQ(cp::nb_extra_patterns, 1);
    // The derivative curve has one point fewer than its source. For y = 3x - 7 each of its values
    // is the slope, 3.
    EXPECT_EQ(cp::nombre_de_points(2), 19);
    for (int i = 1; i <= 19; ++i)
        EXPECT_NEAR(cp::Y(i, 2), 3.0f, 1e-4) << i;

    store(false);
    cp::raw_sigma.allocate(cp::Max_Patterns, false);
    const Columns &c = lab6();
    // Index from 0 of the first scan point at or above 20.5, where the 200-point slice starts. It
    // must be the slice the reference values were computed from.
    const auto from = static_cast<std::size_t>(
        std::find_if(c.x.begin(), c.x.end(), [](float v) { return v >= 20.5f; }) - c.x.begin());
    add_lab6(200, from);
    op::calcul_derivative();
    ASSERT_EQ(cp::nombre_de_points(2), 199);
    EXPECT_FALSE(cp::sigma(2));
    const auto d = ref("deriv200");
    // The loop below runs over the reference, so its size is checked first; an empty map would let
    // the loop pass without comparing anything.
    ASSERT_EQ(d.size(), 199u);
    const double top = largest(d);
    for (const auto &[i, v] : d)
        EXPECT_NEAR(cp::Y(i + 1, 2), v[0], 1e-4 * top) << i;

    // Too short for a spline derivative.
    store(false);
    add({1.0f, 2.0f}, {5.0f, 6.0f});
    op::calcul_derivative();
    EXPECT_EQ(cp::nb_extra_patterns, 0);
}

TEST_F(Measures, SmoothingPasses) {
    const Columns &c = lab6();
    const auto from = static_cast<std::size_t>(
        std::find_if(c.x.begin(), c.x.end(), [](float v) { return v >= 20.5f; }) - c.x.begin());
    add_lab6(200, from);
    cp::write_log = false;
    prompt(3);
    op::calcul_smoothing();
    ASSERT_EQ(cp::nb_extra_patterns, 1);
    EXPECT_EQ(keys, std::vector<std::string>{"iterations"});
    EXPECT_EQ(cp::computed_curve_title, "NIST660CBI.xye smoothed_curve with  3 iterations:");
    EXPECT_EQ(cp::data_file(2).name, "smoothed_curve");
    for (const auto &[i, v] : ref("smooth3"))
        EXPECT_NEAR(cp::Y(i + 1, 2), v[0], 1e-5 * std::fabs(v[0])) << i;

    cp::nb_extra_patterns = 0;
    // Zero passes is accepted and remembered as the setting, but makes no curve.
    prompt(0);
    op::calcul_smoothing();
    EXPECT_EQ(cp::nb_extra_patterns, 0);
    EXPECT_EQ(cp::smoothing_iterations, 0);

    store(false);
    // Five points are too few for smoothing, even with a valid number of passes.
    add({1, 2, 3, 4, 5}, {1, 2, 3, 4, 5});
    prompt(2);
    op::calcul_smoothing();
    EXPECT_EQ(cp::nb_extra_patterns, 0);
}

// ---- Centroid ------------------------------------------------------------------------------

TEST_F(Measures, CentroidOfAGaussianOnALinearBackground) {
    std::vector<float> x, y;
    for (int i = 0; i <= 200; ++i) {
        // The position is computed in double and rounded to float once, so that the grid and the
        // peak shape stay consistent to well below the tolerances used here.
        const double t = 29.5 + 0.005 * i;
        x.push_back(static_cast<float>(t));
        y.push_back(static_cast<float>(50 + 10 * (t - 29.5) +
                                       1000 * std::exp(-0.5 * std::pow((t - 30.0) / 0.05, 2))));
    }
    add(x, y);
    std::vector<op::Plot_Line> lines;
    ASSERT_TRUE(op::calcul_centroide(29.5f, 30.5f, lines));
    EXPECT_NEAR(op::centroid.position, 30.0f, 1e-4);
    // The full width at half maximum of a Gaussian is 2.35482 times its standard deviation, here
    // about 0.1177. The background at the peak is 50 + 10 * 0.5 = 55, which puts the maximum at
    // 1055.
    EXPECT_NEAR(op::centroid.fwhm, 2.35482f * 0.05f, 1e-3 * 2.35482f * 0.05f);
    EXPECT_NEAR(op::centroid.max_position, 30.0f, 1e-5);
    EXPECT_NEAR(op::centroid.maximum, 1055.0f, 0.01f);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].colour, op::Green);
    EXPECT_EQ(lines[1].colour, op::Red);
    // The green line marks the highest point and reaches up to it; red belongs to the centroid,
    // with the same two colours in the text window.
    EXPECT_EQ(lines[0].x1, op::centroid.max_position);
    EXPECT_EQ(lines[0].y2, op::centroid.maximum);
}

TEST_F(Measures, CentroidOfTheLab6Peak) {
    add_lab6(1100);
    cp::write_log = false;
    std::vector<op::Plot_Line> lines;
    ASSERT_TRUE(op::calcul_centroide(20.9f, 21.7f, lines));
    const std::vector<double> r = ref("centroid")[0];
    // The order has to follow the columns of the reference row, as the loop pairs them by index.
    const float got[] = {op::centroid.position,      op::centroid.intensity,
                         op::centroid.integrated,    op::centroid.fwhm,
                         op::centroid.maximum,       op::centroid.max_position,
                         op::centroid.max_background};
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_NEAR(got[i], r[i], 1e-4 * std::fabs(r[i])) << i;

    // The number is kept in a local because the next run opens another window and overwrites the
    // global.
    const int w = op::centroid_window;
    EXPECT_EQ(stub.window_titles[w], cp::data_file(1).full_name);
    const std::vector<std::string> shown = lines_of(w);
    ASSERT_EQ(shown.size(), 12u);
    EXPECT_EQ(shown[0], "");
    EXPECT_EQ(shown[1], "=> CENTROID:");
    EXPECT_EQ(shown[2], "   . position             =    21.2642");
    EXPECT_EQ(shown[9], "   . intensity  =     23629.");
    EXPECT_EQ(shown[7], "=> MAX. INTENSITY:");
    EXPECT_EQ(op::centroid_lines[1].colour, op::Red);
    EXPECT_EQ(op::centroid_lines[7].colour, op::Green);
    EXPECT_EQ(op::centroid_lines[2].colour, op::Black);
    EXPECT_EQ(op::centroid_lines[0].colour, op::Kit_Default);

    // A second run closes the first window.
    ASSERT_TRUE(op::calcul_centroide(20.9f, 21.7f, lines));
    EXPECT_FALSE(stub.window_titles.count(w));
}

TEST_F(Measures, CentroidChoicesAndRefusals) {
    // Two equal highest points: the first.
    add({1, 2, 3, 4, 5, 6, 7}, {1, 2, 9, 5, 9, 2, 1});
    std::vector<op::Plot_Line> lines;
    ASSERT_TRUE(op::calcul_centroide(0, 10, lines));
    EXPECT_EQ(op::centroid.max_position, 3.0f);

    // In d spacing x decreases: the interpolation stops at the first point at or below.
    store(false);
    add({9, 8, 7, 6, 5, 4, 3, 2, 1}, {0, 0, 0, 4, 8, 2, 0, 0, 0});
    cp::x_space = 3;
    ASSERT_TRUE(op::calcul_centroide(0, 10, lines));
    // The net intensities 4, 8 and 2 at x = 6, 5 and 4 give 72 / 14 = 5.143. Interpolating between
    // 6 and 5 then gives about 4 + 0.857 * 4 = 7.43.
    const float xc = op::centroid.position;
    EXPECT_NEAR(xc, (6 * 4 + 5 * 8 + 4 * 2) / 14.0f, 1e-5);
    // Between x = 6 (net 4) and x = 5 (net 8), the first point at or below the centroid.
    EXPECT_NEAR(op::centroid.intensity, 4 + (xc - 6) * (8 - 4) / (5 - 6.0f), 1e-4);
    cp::x_space = 1;

    // Too few points, none at all, or no net intensity: the box and no line.
    struct Case {
        float lo, hi;
        std::vector<float> y;
    };
    // The range 1.5 to 3.5 keeps two points, 20 to 30 keeps none, and the flat pattern has points
    // enough but nothing above its background.
    for (const Case &c :
         {Case{1.5f, 3.5f, {1, 2, 9, 5, 9, 2, 1}}, Case{20, 30, {1, 2, 9, 5, 9, 2, 1}},
          Case{0, 10, {5, 5, 5, 5, 5, 5, 5}}}) {
        store(false);
        add({1, 2, 3, 4, 5, 6, 7}, c.y);
        stub.boxes.clear();
        EXPECT_FALSE(op::calcul_centroide(c.lo, c.hi, lines)) << c.lo;
        // The vector still holds the lines of the last successful run, so a refusal has to empty
        // it.
        EXPECT_TRUE(lines.empty());
        ASSERT_EQ(stub.boxes.size(), 1u);
        EXPECT_EQ(stub.boxes[0].text, "! Not enough points in the plot window for a centroid !");
    }
}

// ---- Integration ---------------------------------------------------------------------------

TEST_F(Measures, IntegrationOfTheLab6Peak) {
    const int k = add_lab6(1100, 0, true);
    const std::vector<double> r = ref("integration")[0];
    // The reference row starts with the point numbers of the two limits, counted from 1, followed
    // by the expected results.
    int i1 = static_cast<int>(r[0]), i2 = static_cast<int>(r[1]);
    // The clicked limits are stored as a two-point pattern in the slot after the last loaded one.
    const int limits = k + 1;
    // Clicked right limit first, each level at its own limit.
    cp::X(1, limits) = cp::X(i2, k);
    cp::Y(1, limits) = cp::Y(i2, k);
    cp::X(2, limits) = cp::X(i1, k);
    cp::Y(2, limits) = cp::Y(i1, k);
    cp::nombre_de_points(limits) = 2;
    // Must come before the integration, which writes its row to this file. Tests that want no file
    // set ios to 1 instead.
    op::open_integration_file();
    ASSERT_EQ(cp::ios, 0);
    // Passed in the wrong order on purpose: the routine takes both by reference and must hand them
    // back sorted, with each background level still at its own limit.
    int left = i2, right = i1;
    int shaded = 0;
    op::shade_integration = [&](int, int n, int a, int b) {
        shaded = n;
        EXPECT_EQ(a, i1);
        EXPECT_EQ(b, i2);
    };
    op::calcul_integration(left, right);
    EXPECT_EQ(left, i1);
    EXPECT_EQ(right, i2);
    // Both limit points belong to the shaded range, hence the + 1.
    EXPECT_EQ(shaded, i2 - i1 + 1);
    const op::Integration_Values &v = op::integration;
    EXPECT_NEAR(v.intensity, r[2], 1e-5 * r[2]);
    EXPECT_NEAR(v.positive, r[3], 1e-5 * r[3]);
    // The tolerance is scaled by the positive part, because the negative part may be close to
    // zero.
    EXPECT_NEAR(v.negative, r[4], 1e-5 * r[3]);
    EXPECT_NEAR(v.centroid, r[5], 1e-5 * r[5]);
    EXPECT_EQ(v.maximum, static_cast<float>(r[6]));
    EXPECT_NEAR(v.breadth, r[7], 1e-5 * r[7]);
    EXPECT_NEAR(v.esd, r[8], 1e-5 * r[8]);

    const std::vector<std::string> shown = lines_of(op::integration_window);
    ASSERT_EQ(shown.size(), 17u);
    EXPECT_EQ(shown[1], " INTEGRATION:");
    EXPECT_EQ(shown[5],
              "   . left background      = " + lkrn_runtime::write_fmt("(F12.4)", {cp::Y(i1, k)}));
    EXPECT_EQ(shown[8].substr(0, 27), "                        +/-");
    EXPECT_EQ(shown[16].substr(0, 33), "   . Estimated integral breath = ");

    // Without esd's no "+/-" line; a second pair adds a line under the same header.
    cp::raw_sigma(k) = false;
    left = i1;
    right = i2;
    // The levels are swapped along with the limits; the clicks now come in ascending order and
    // must give the same result as before.
    cp::Y(1, limits) = cp::Y(i1, k);
    cp::Y(2, limits) = cp::Y(i2, k);
    op::calcul_integration(left, right);
    EXPECT_EQ(lines_of(op::integration_window).size(), 16u);
    EXPECT_NEAR(op::integration.intensity, r[2], 1e-5 * r[2]);
    // Closing the results file before it is read makes its rows complete on disk; the text window
    // goes with it.
    op::close_integration();
    EXPECT_FALSE(stub.window_titles.count(op::integration_window));

    std::ifstream in(op::integration_file_name());
    EXPECT_EQ(fs::path(op::integration_file_name()).filename(), "NIST660CBI._INT");
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);)
        rows.push_back(line);
    // One header and one row for each of the two integrations. The rows are identical because both
    // cover the same peak, whichever limit was clicked first.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0],
              "        Xlow       Xhigh    centroid     left BG  right BG   Integr. int.   "
              "   pos. part      neg. part ");
    EXPECT_EQ(rows[1], rows[2]);
    EXPECT_EQ(rows[1].size(), 95u);
    EXPECT_EQ(rows[1].substr(0, 20),
              lkrn_runtime::write_fmt("(2F10.2)", {cp::X(i1, k), cp::X(i2, k)}));
}

// The integrated intensity and its esd against numpy's trapezoid rule, the esd propagated
// from independent points through its weights, over a table of data kinds: X-ray, neutron,
// time of flight (steps growing with the flight time), unequal steps, and the second of two
// patterns that each keep their sigma column.
TEST_F(Measures, IntegrationAndItsEsdAcrossDataKinds) {
    const fs::path data = fs::path(LATKERN_TEST_DATA);
    struct Case {
        const char *what;
        fs::path file;
        float from, to; // the peak's foot
        bool uneven, second;
    } const cases[] = {
        {"X-ray", data / "diffraction_patterns/NIST660CBI.xye", 20.9f, 21.7f, false, false},
        {"neutron", data / "diffraction_patterns/PBSO4_CWN.xye", 54.3f, 55.6f, false, false},
        {"time of flight", data / "curvista/PG3_17541_LaB6_310.xye", 29000, 30500, false, false},
        {"unequal steps", data / "diffraction_patterns/PBSO4_CWN.xye", 54.3f, 55.6f, true, false},
        {"second of two", data / "diffraction_patterns/PBSO4_CWN.xye", 54.3f, 55.6f, false, true},
    };
    for (const Case &c : cases) {
        store(true);
        cp::raw_sigma.allocate(cp::Max_Patterns, false);
        cp::ios = 1; // no results file
        Columns p;
        std::ifstream in(c.file);
        int kept = 0;
        for (std::string line; std::getline(in, line);) {
            // For unequal steps every third data line is dropped, which leaves steps of one and
            // two grid intervals in turn. Because of the short circuit, kept advances for this
            // case alone.
            if (line.empty() || line[0] == '#' || (c.uneven && ++kept % 3 == 0))
                continue;
            std::istringstream row(line);
            float a = 0, b = 0, e = 0;
            row >> a >> b >> e;
            p.x.push_back(a);
            p.y.push_back(b);
            p.e.push_back(e);
        }
        if (c.second) {
            // A first pattern of other sigmas, which must not be taken.
            std::vector<float> e(p.e.size(), 1000.0f);
            add(p.x, p.y, e);
        }
        const int k = add(p.x, p.y, p.e, "peak.xye");
        cp::raw_sigma(k) = true;
        cp::selected_pattern = k;
        // The points the program holds, for numpy.
        const fs::path held = root / "held.xye";
        {
            std::ofstream out(held);
            // Nine significant digits are enough to write a float and read the same value back.
            // The enclosing block closes the stream, so the file is complete before the script
            // opens it.
            out.precision(9);
            out << "# x y sigma\n";
            for (std::size_t i = 0; i < p.x.size(); ++i)
                out << p.x[i] << ' ' << p.y[i] << ' ' << p.e[i] << '\n';
        }
        int i1 = 0, i2 = 0;
        for (int i = 1; i <= cp::nombre_de_points(k); ++i) {
            // The left limit is the last point at or below the lower bound, the right one the
            // first point beyond the upper bound, so together they enclose the whole range.
            if (cp::X(i, k) <= c.from)
                i1 = i;
            if (i2 == 0 && cp::X(i, k) > c.to)
                i2 = i;
        }
        ASSERT_GT(i2 - i1, 10) << c.what;
        // Clicked levels a little above the observed feet.
        const int limits = cp::NPAT + 1;
        // The program's arrays count from 1 and the vectors from 0, hence the i1 - 1. Levels that
        // differ from the data show that the clicked height is used and not the measured one.
        cp::Y(1, limits) = cp::Y(i1, k) + 0.5f * p.e[static_cast<std::size_t>(i1 - 1)];
        cp::Y(2, limits) = cp::Y(i2, k) + 0.25f * p.e[static_cast<std::size_t>(i2 - 1)];
        std::ostringstream ya, yb;
        ya.precision(9);
        yb.precision(9);
        ya << cp::Y(1, limits);
        yb << cp::Y(2, limits);
        // Copies, because the routine may change its arguments, while i1 and i2 still have to go
        // to the script unchanged.
        int a = i1, b = i2;
        op::calcul_integration(a, b);
        const auto ref =
            lkrn_test::run_fixture_script("curvista_operations_check.py",
                                          {"integrate", held.string(), std::to_string(i1),
                                           std::to_string(i2), ya.str(), yb.str()},
                                          root);
        ASSERT_EQ(ref.status, 0) << "numpy is needed (scripts/fixtures/install-references)";
        std::istringstream out(ref.out);
        double intensity = 0, esd = 0;
        ASSERT_TRUE(out >> intensity >> esd) << c.what;
        EXPECT_NEAR(op::integration.intensity, intensity, 2e-6 * std::fabs(intensity)) << c.what;
        EXPECT_NEAR(op::integration.esd, esd, 2e-6 * esd) << c.what;
        // Guards the table itself: a range that missed its peak would give an intensity lost in
        // its own uncertainty.
        EXPECT_GT(op::integration.intensity, 10 * op::integration.esd) << c.what;
    }
}

TEST_F(Measures, IntegrationEdgeCases) {
    // A peak partly below the background line: the intervals add up algebraically.
    add({0, 1, 2, 3, 4}, {0, 4, -2, 0, 0});
    cp::X(1, 2) = 0;
    cp::X(2, 2) = 4;
    cp::Y(1, 2) = cp::Y(2, 2) = 0;
    cp::ios = 1; // no results file
    int a = 1, b = 5;
    op::calcul_integration(a, b);
    // The four unit intervals have the areas 2, 1, -1 and 0. The third is negative although it
    // ends on the background line, and the two signs are also reported separately as 3 and -1.
    EXPECT_FLOAT_EQ(op::integration.intensity, 2 + 1 - 1 + 0);
    EXPECT_FLOAT_EQ(op::integration.positive, 2 + 1 + 0);
    EXPECT_FLOAT_EQ(op::integration.negative, -1);
    EXPECT_FLOAT_EQ(op::integration.esd, 0);

    // Unit steps and unit sigmas: the trapezoid weights 1/2, 1, 1, 1, 1/2 give a variance of
    // 3.5 from the points and 3.5 from the background between the limits.
    for (int i = 1; i <= 5; ++i)
        cp::sigY(i, 1) = 1;
    cp::raw_sigma(1) = cp::sigma(1) = true;
    a = 1;
    b = 5;
    op::calcul_integration(a, b);
    EXPECT_FLOAT_EQ(op::integration.esd, std::sqrt(7.0f));
    // The single sigma column holds the sigmas of the last pattern read: once a second is
    // read, the first has none there, and no esd is made from the other's.
    add({0, 1, 2, 3, 4}, {0, 0, 0, 0, 0});
    cp::sigma(2) = true;
    // With a second pattern loaded, the slot for the limits moves from 2 to 3.
    cp::Y(1, 3) = cp::Y(2, 3) = 0;
    a = 1;
    b = 5;
    op::calcul_integration(a, b);
    EXPECT_FLOAT_EQ(op::integration.intensity, 2);
    EXPECT_FLOAT_EQ(op::integration.esd, 0);
    cp::raw_sigma(1) = false;

    // A highest intensity of 0 gives a breadth of 0; equal limits are refused.
    store(false);
    add({0, 1, 2}, {0, -1, 0});
    // The integral breadth is the area divided by the highest intensity, which is 0 here, so this
    // case has to be caught before the division.
    a = 1;
    b = 3;
    op::calcul_integration(a, b);
    EXPECT_EQ(op::integration.breadth, 0.0f);
    a = b = 2;
    stub.boxes.clear();
    op::calcul_integration(a, b);
    ASSERT_EQ(stub.boxes.size(), 1u);
    EXPECT_EQ(stub.boxes[0].text, "! The two integration limits are equal !");
}

// ---- Crystallinity -------------------------------------------------------------------------

TEST_F(Measures, CrystallinityRate) {
    std::vector<float> x, y;
    for (int i = 0; i <= 40; ++i) {
        x.push_back(10.0f + 0.5f * i);
        // Indices 4 to 36 are x = 12 to 28. The huge value outside them would ruin the rate if a
        // single point beyond the picks were counted.
        y.push_back(i >= 4 && i <= 36 ? 200.0f : 1.0e6f); // 2h between the picks, big outside
    }
    add(x, y);
    struct Case {
        std::vector<float> bx, by;
        std::string text;
    };
    const std::string rate = " > Estimated crystallinity rate of polymer:   0.50";
    // Picks at 11.9 and 28.1 frame points 12 .. 28 (2h = 200 over h = 100); a pick exactly at
    // a point (x = 20) leaves it out of both sums.
    for (const Case &c : {Case{{11.9f, 28.1f}, {100, 100}, rate},
                          Case{{11.9f, 20.0f, 28.1f}, {100, 100, 100}, rate},
                          Case{{11.9f}, {100}, ""}, Case{{}, {}, ""}}) {
        // With 200 measured over a background of 100, the rate is (200 - 100) / 200 = 0.50. One
        // pick or none spans no range, so the message says that nothing was calculated.
        const int n = static_cast<int>(c.bx.size());
        // At least one element is allocated even without picks; background_points_count, not the
        // array size, says how many are valid.
        cp::background_X.allocate(std::max(n, 1));
        cp::background_Y.allocate(std::max(n, 1));
        for (int i = 1; i <= n; ++i) {
            cp::background_X(i) = c.bx[static_cast<std::size_t>(i - 1)];
            cp::background_Y(i) = c.by[static_cast<std::size_t>(i - 1)];
        }
        cp::background_points_count = n;
        stub.boxes.clear();
        const int w = seam::create_text_window("Selected background points", 0, 0, 1, 1);
        op::crystallinity_rate(w);
        ASSERT_EQ(stub.boxes.size(), 1u);
        if (!c.text.empty()) {
            EXPECT_EQ(stub.boxes[0].text, c.text) << n;
        } else {
            EXPECT_NE(stub.boxes[0].text.find("not calculated"), std::string::npos) << n;
        }
        EXPECT_EQ(stub.boxes[0].title, "Curvista message:");
        // The text window receives a blank line and then the same text as the box.
        EXPECT_EQ(lines_of(w), (std::vector<std::string>{"", stub.boxes[0].text}));
    }
    // Closed window: only the box.
    cp::background_points_count = 0;
    op::crystallinity_rate(0);
    EXPECT_TRUE(stub.window_lines.count(0) == 0);
}

// ---- Linear fit ----------------------------------------------------------------------------

TEST_F(Measures, LinearFitOfAWilliamsonHallPlot) {
    // Rows 0 and 1 of the reference hold x and y; row 2 holds slope, intercept and chi2.
    const auto r = ref("linefit");
    std::vector<float> x(r.at(0).begin(), r.at(0).end()), y(r.at(1).begin(), r.at(1).end());
    add(x, y, {}, "wh.mic");
    cp::data_file_name = "c:\\data\\wh.mic";
    // A plain line fit writes a block of 13 lines; the size and strain plot of the next test adds
    // six more.
    cp::ass_plot = false;
    cp::MIC_pattern(1) = {16711680, 3, 1.5f, 0, 2};
    cp::pattern(1).pen_width = 2;
    // A recognisable marker type, which has to turn up again in the look of the fitted curve.
    cp::set_pattern(4).marker_type = 7;
    op::linear_fit();
    ASSERT_EQ(cp::nb_extra_patterns, 1);
    // No answer was queued for this question, and the run goes on with all points and without a
    // selection dialog.
    EXPECT_EQ(stub.boxes[0].text, "Fit all points ?");
    const std::vector<std::string> block = lines_of(op::linear_fit_window);
    ASSERT_EQ(block.size(), 13u);
    EXPECT_EQ(block[4], "    Data file: c:\\data\\wh.mic");
    EXPECT_EQ(block[8], "      a = " + lkrn_runtime::write_fmt("(F10.5)", {float(r.at(2)[0])}));
    EXPECT_EQ(block[9], "      b = " + lkrn_runtime::write_fmt("(F10.5)", {float(r.at(2)[1])}));
    // The numbers themselves, beyond what F10.5 shows.
    const op::Line_Fit f = op::line_fit(x, y, 8);
    EXPECT_NEAR(f.slope, r.at(2)[0], 1e-5 * std::fabs(r.at(2)[0]));
    EXPECT_NEAR(f.intercept, r.at(2)[1], 1e-5 * std::fabs(r.at(2)[1]));
    EXPECT_NEAR(f.chi2, r.at(2)[2], 1e-5 * r.at(2)[2] + 1e-12);

    // The curve: n + 1 points sorted, (0, b) first; its look and the pattern's.
    EXPECT_EQ(cp::nombre_de_points(2), 9);
    EXPECT_EQ(cp::X(1, 2), 0.0f);
    EXPECT_EQ(cp::Y(1, 2), f.intercept);
    for (int i = 2; i <= 9; ++i)
        EXPECT_LT(cp::X(i - 1, 2), cp::X(i, 2));
    EXPECT_EQ(cp::pattern(2), (cp::pattern_features{255, 7, 0.0f, 1, 2}));
    EXPECT_EQ(cp::pattern(1), cp::MIC_pattern(1));
    EXPECT_EQ(cp::data_file(2).name, "linear fit");
    EXPECT_TRUE(cp::trace_pattern(2));
    EXPECT_TRUE(cp::linear_fit_curve);

    // No, then the selection cancelled: all points; a second block below the first.
    stub.box_answers = {curvista_seam::IDNO};
    op::linear_fit();
    ASSERT_EQ(stub.dialogs.size(), 1u);
    EXPECT_EQ(stub.dialogs[0].title, "Select points for the linear fit");
    EXPECT_EQ(stub.dialogs[0].texts[0], "  1: ");
    EXPECT_EQ(lines_of(op::linear_fit_window).size(), 26u);
    EXPECT_EQ(lines_of(op::linear_fit_window)[21], block[8]);

    // Two points ticked: the line through both, Chi2 0.
    stub.box_answers = {curvista_seam::IDNO};
    // One tick for each of the eight points, here the first and the last. A line through two
    // points leaves no residual.
    stub.dialog_answers.push_back({true, {}, 0, {1, 0, 0, 0, 0, 0, 0, 1}});
    op::linear_fit();
    const std::vector<std::string> third = lines_of(op::linear_fit_window);
    EXPECT_EQ(third[26 + 11], "   Chi2 =   0.000000");
    EXPECT_NEAR(cp::Y(2, 2), y[0], 1e-6);

    // One point ticked: refused, no new curve.
    cp::nb_extra_patterns = 0;
    stub.box_answers = {curvista_seam::IDNO};
    stub.dialog_answers.push_back({true, {}, 0, {1, 0, 0, 0, 0, 0, 0, 0}});
    stub.boxes.clear();
    op::linear_fit();
    EXPECT_EQ(cp::nb_extra_patterns, 0);
    // The question whether to fit all points comes first, then the refusal.
    ASSERT_EQ(stub.boxes.size(), 2u);
    EXPECT_EQ(stub.boxes[1].text,
              "! At least two points of different X are needed for a linear fit !");

    // All selected points at one x: refused too.
    store(false);
    // Points at a single x leave the slope undefined, so having enough of them does not help.
    add({0.5f, 0.5f, 0.5f}, {1, 2, 3});
    stub.boxes.clear();
    op::linear_fit();
    EXPECT_EQ(cp::nb_extra_patterns, 0);
    ASSERT_EQ(stub.boxes.size(), 2u);
    EXPECT_EQ(stub.boxes[1].text,
              "! At least two points of different X are needed for a linear fit !");
}

TEST_F(Measures, LinearFitOfASizeStrainPlot) {
    struct Case {
        std::vector<float> y;
        std::string size, strain;
    };
    // The first set is y = x + 0.25: size 1000 / 1 and strain 2 * sqrt(0.25) = 1, shown in units
    // of 1E-04. The second has slope 0, so no size can be given. The third is y = x - 1.5, whose
    // negative intercept has no square root.
    for (const Case &c : {Case{{1.25f, 1.75f, 2.25f},
                               " ===> Apparent size (A) = 1000./a   :  1000.00",
                               " ===> Apparent strain   = 2.sqrt(b) :     1.00 E-04"},
                          Case{{0.25f, 0.25f, 0.25f},
                               " ===> Apparent size is not calculated: no size broadening",
                               " ===> Apparent strain   = 2.sqrt(b) :     1.00 E-04"},
                          Case{{-0.5f, 0.0f, 0.5f},
                               " ===> Apparent size (A) = 1000./a   :  1000.00",
                               " ===> Apparent strain   = 2.sqrt(b) : not calculated !"}}) {
        store(false);
        cp::raw_sigma.allocate(cp::Max_Patterns, false);
        // Forgetting the window makes each case open its own, so the line numbers below count from
        // the start of one block.
        op::linear_fit_window = 0;
        add({1.0f, 1.5f, 2.0f}, c.y);
        cp::ass_plot = true;
        op::linear_fit();
        const std::vector<std::string> block = lines_of(op::linear_fit_window);
        ASSERT_EQ(block.size(), 19u);
        EXPECT_EQ(block[16], c.size);
        EXPECT_EQ(block[17], c.strain);
    }
    // SetUp does not reset this global, so it is put back here for the tests that follow.
    cp::ass_plot = false;
}

} // namespace
