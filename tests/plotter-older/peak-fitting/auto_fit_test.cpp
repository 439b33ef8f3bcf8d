// The automatic one-peak fit of the plot window: which points make the window, where the
// start comes from (read back from the listing of the starting parameters), the wavelengths a
// doublet sets, the pattern given back whole, and the windows it refuses.
#include <cmath>
#include <sstream>

#include "tests/plotter-older/peak-fitting/peak_fitting_test.h"

namespace {

using lkrn_test_support::file_lines;
using lkrn_test_support::Peak_Fit;
namespace cp = curvista_params;
namespace cwpv = cw_diffraction_pv;
namespace fit = curvista_fit;
namespace fs = std::filesystem;

class Auto_Fit : public Peak_Fit {
protected:
    // A Gaussian of FWHM 0.1 at 21.0 on a sloping background, 20.50 ... 21.50 by 0.01.
    void pattern(float flat_top_at = 0.0f) {
        const int n = 101;
        for (int i = 1; i <= n; ++i) {
            const float x = 20.5f + 0.01f * float(i - 1);
            const double d = (x - 21.0) / 0.1;
            cp::X(i, 1) = x;
            cp::Y(i, 1) =
                float(100.0 + 10.0 * (x - 20.5) + 1000.0 * std::exp(-4 * std::log(2.0) * d * d));
        }
        if (flat_top_at > 0.0f)
            for (int i = 1; i <= n; ++i)
                if (std::fabs(cp::X(i, 1) - flat_top_at) < 0.005f)
                    cp::Y(i + 1, 1) = cp::Y(i, 1) = 5000.0f;
        cp::nombre_de_points(1) = n;
        cp::NPAT = cp::nb_data_files = cp::selected_pattern = 1;
        cp::data_file(1).full_name = (root / "synth.xye").string();
        cp::data_file(1).name = cp::data_file(1).legend = "synth.xye";
        cp::data_file(1).format_number = 1;
        cp::raw_sigma(1) = false;
    }
    // The first peak line of the listing: the starting position, intensity and FWHM shift.
    std::vector<float> start_peak() const {
        const auto l = file_lines(root / "synth_PF.OUT");
        for (std::size_t i = 0; i + 2 < l.size(); ++i)
            if (l[i].find("Position      Intensity") != std::string::npos) {
                std::istringstream s(l[i + 2]);
                std::vector<float> v(4);
                s >> v[0] >> v[1] >> v[2] >> v[3];
                return v;
            }
        return {};
    }
};

TEST_F(Auto_Fit, WindowPointsStartAndTheWholePatternBack) {
    pattern();
    const int n = cp::nombre_de_points(1);
    std::vector<float> xs(static_cast<std::size_t>(n)), ys(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
        xs[std::size_t(i - 1)] = cp::X(i, 1);
        ys[std::size_t(i - 1)] = cp::Y(i, 1);
    }
    // The window starts exactly on a point, and ends exactly on one.
    cp::x_min_user = cp::X(21, 1); // 20.70
    cp::x_max_user = cp::X(81, 1); // 21.30
    const float waves[3] = {cp::wave[0], cp::wave[1], cp::wave[2]};
    fit::fit_single_peak_procedure("CMD");
    EXPECT_TRUE(cwpv::cwl_fit_conditions.converged);
    // The lower limit's point is out, the upper limit's in.
    EXPECT_EQ(cwpv::bac_pos[0], xs[21]);
    EXPECT_EQ(cwpv::bac_pos[1], xs[80]);
    const auto start = start_peak();
    ASSERT_EQ(start.size(), 4u);
    EXPECT_NEAR(start[0], 21.0f, 1e-5f);
    // Second moment of a Gaussian of FWHM 0.1 over +-3 FWHM: sigma 0.04247, hence w = 0.05;
    // the intensity starts at w times the height above the line through the ends.
    EXPECT_NEAR(start[2], 0.05f, 0.0015f);
    EXPECT_NEAR(start[1], start[2] * 1000.0f, 0.02f * start[1]);
    // One wavelength: the ratio is off and the plotter's wavelengths stay.
    EXPECT_EQ(cwpv::jobt, 2);
    EXPECT_EQ(cwpv::param(1), 0.0f);
    EXPECT_NEAR(cwpv::param(12), 21.0f, 1e-3f);
    EXPECT_NEAR(cwpv::fwhm_peak[0], 0.1f, 2e-3f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cp::wave[i], waves[i]);
    // The pattern as before, to the bit.
    ASSERT_EQ(cp::nombre_de_points(1), n);
    for (int i = 1; i <= n; ++i) {
        EXPECT_EQ(cp::X(i, 1), xs[std::size_t(i - 1)]) << i;
        EXPECT_EQ(cp::Y(i, 1), ys[std::size_t(i - 1)]) << i;
    }
    EXPECT_FALSE(cp::tempo_X.allocated());
}

TEST_F(Auto_Fit, EqualHighestPointsTakeTheFirstAndADoubletSetsTheAnode) {
    pattern(20.95f);
    cp::x_min_user = 20.6f;
    cp::x_max_user = 21.4f;
    fit::fit_single_peak_procedure("CU");
    const auto start = start_peak();
    ASSERT_EQ(start.size(), 4u);
    EXPECT_NEAR(start[0], 20.95f, 1e-5f);
    EXPECT_EQ(cwpv::jobt, 1);
    EXPECT_FLOAT_EQ(cp::wave[0], 1.540598f);
    EXPECT_FLOAT_EQ(cp::wave[1], 1.54439f);
    EXPECT_FLOAT_EQ(cp::wave[2], 0.5f);
    EXPECT_FLOAT_EQ(cwpv::ratio_lambda, 1.54439f / 1.540598f);
    EXPECT_EQ(cwpv::code(1), 1);

    // "CMD_MO" is the molybdenum pair.
    pattern();
    fit::fit_single_peak_procedure("CMD_MO");
    EXPECT_FLOAT_EQ(cp::wave[0], 0.70926f);
    EXPECT_FLOAT_EQ(cp::wave[1], 0.71354f);
}

TEST_F(Auto_Fit, WindowsWithoutAPeakAreRefused) {
    const struct {
        const char *name;
        float lo, hi;
        bool flat, one_abscissa = false;
    } cases[] = {
        {"one point", 20.995f, 21.005f, false},
        {"beyond the data", 30.0f, 31.0f, false},
        {"below the data", 10.0f, 11.0f, false},
        {"flat", 20.6f, 21.4f, true},
        {"two points at one abscissa", 20.995f, 21.015f, false, true},
    };
    for (const auto &c : cases) {
        pattern();
        if (c.flat)
            for (int i = 1; i <= cp::nombre_de_points(1); ++i)
                cp::Y(i, 1) = 50.0f;
        if (c.one_abscissa)
            cp::X(52, 1) = cp::X(51, 1);
        stub.boxes.clear();
        cp::x_min_user = c.lo;
        cp::x_max_user = c.hi;
        fit::fit_single_peak_procedure("CMD");
        ASSERT_EQ(stub.boxes.size(), 1u) << c.name;
        EXPECT_EQ(stub.boxes[0].title, "Curvista message:") << c.name;
        EXPECT_NE(stub.boxes[0].text.find("plot window"), std::string::npos) << c.name;
        EXPECT_FALSE(fs::exists(root / "synth_PF.OUT")) << c.name;
        EXPECT_EQ(cp::nombre_de_points(1), 101) << c.name;
    }
}

// With two patterns held, each with the sigmas of its file, the fit works on the one selected
// (whose window gave the start), not on the last one; a sigma the file left at 0 counts as
// sqrt(y). Each Gaussian's area is 1.0645 times its height times its FWHM of 0.1.
TEST_F(Auto_Fit, SeveralPatternsFitTheSelectedOne) {
    struct Case {
        int selected;
        float position, area;
    };
    const Case cases[] = {{1, 21.0f, 106.45f}, {2, 21.2f, 53.23f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.selected);
        reset_job();
        pattern();
        cp::sigY.allocate(cp::Max_Points, 2, 0.0f);
        const int n = cp::nombre_de_points(1);
        for (int i = 1; i <= n; ++i) {
            cp::X(i, 2) = cp::X(i, 1);
            const double d = (cp::X(i, 1) - 21.2) / 0.1;
            cp::Y(i, 2) = float(50.0 + 500.0 * std::exp(-4 * std::log(2.0) * d * d));
            for (int k = 1; k <= 2; ++k)
                cp::sigY(i, k) = std::sqrt(cp::Y(i, k));
        }
        cp::sigY(40, 1) = 0.0f;
        cp::nombre_de_points(2) = n;
        cp::NPAT = cp::nb_data_files = 2;
        cp::data_file(2) = cp::data_file(1);
        cp::data_file(2).full_name = (root / "other.xye").string();
        cp::raw_sigma(1) = cp::raw_sigma(2) = true;
        cp::selected_pattern = c.selected;
        cp::x_min_user = 20.7f;
        cp::x_max_user = 21.4f;
        fit::fit_single_peak_procedure("CMD");
        EXPECT_TRUE(cwpv::cwl_fit_conditions.converged);
        EXPECT_NEAR(cwpv::param(12), c.position, 1e-3f);
        EXPECT_NEAR(cwpv::param(13), c.area, 0.02f * c.area);
        EXPECT_EQ(cp::NPAT, 2);
    }
}

} // namespace
