// The picture after a single-peak fit: which curves each fit gets, their point counts, where
// the difference curve and the marks sit, and what a failed fit keeps.
#include "plotter-older/peak-fitting/tof_diffraction.h"
#include "tests/plotter-older/peak-fitting/peak_fitting_test.h"

namespace {

using lkrn_test_support::file_lines;
using lkrn_test_support::Peak_Fit;
namespace cp = curvista_params;
namespace cwpv = cw_diffraction_pv;
namespace tofd = tof_diffraction;
namespace fit = curvista_fit;
namespace fs = std::filesystem;

class Final_Plot : public Peak_Fit {
protected:
    void SetUp() override {
        Peak_Fit::SetUp();
        // This limit decides whether a constant-wavelength fit gets per-peak curves: 3 + 4 = 7 is
        // below 15, 12 + 4 = 16 is not. It is set before the arrays are allocated.
        cp::Max_Patterns = 15;
        cp::allocate_arrays();
        cp::data_file(1).name = "d.xye";
    }
};

// Each case calls the final plot directly with made-up curves, so no least squares is run. The
// curves are then read back in pattern order from 1 to NPAT.
TEST_F(Final_Plot, CurvesOfEachFit) {
    const struct {
        const char *name;
        bool tof;
        int peaks, fail;
        std::vector<std::string> curves;
        std::vector<int> points;
    } cases[] = {
        {"TOF, 3 peaks",
         true,
         3,
         0,
         {"Yobs", "cvl_fit.cal", "Yobs-Ycalc", "peaks positions"},
         {200, 200, 200, 3}},
        {"CW, 3 peaks",
         false,
         3,
         0,
         {"Yobs", "peak_1.xy", "peak_2.xy", "peak_3.xy", "cvl_fit.cal", "Yobs-Ycalc",
          "peaks positions"},
         {200, 200, 200, 200, 200, 200, 3}},
        // 12 + 4 is not below 15: no per-peak curve.
        {"CW, 12 peaks",
         false,
         12,
         0,
         {"Yobs", "cvl_fit.cal", "Yobs-Ycalc", "peaks positions"},
         {200, 200, 200, 12}},
        {"failed", false, 3, 1, {"Yobs", "peaks positions"}, {200, 3}},
    };
    for (const auto &c : cases) {
        const int n = 200;
        // sub has room for one curve of n points per peak and stays at zero, as only the names and
        // point counts of these curves are compared.
        std::vector<float> x(n), yobs(n), ycalc(n), sub(std::size_t(n) * std::size_t(c.peaks));
        for (int i = 0; i < n; ++i) {
            x[std::size_t(i)] = 10.0f + 0.01f * float(i);
            // Observed and calculated are equal, so the difference is zero everywhere and its
            // plotted height is just its offset. The last count is 100 + 5 * 199 = 1095, a span of
            // 995.
            yobs[std::size_t(i)] = ycalc[std::size_t(i)] = 100.0f + 5.0f * float(i);
        }
        cp::nb_peaks = c.peaks;
        // The limits start inverted so that the first count replaces both, and nothing is carried
        // over from the case before.
        fit::fit_plot_ymin = 1.0E9f;
        fit::fit_plot_ymax = -1.0E9f;
        fs::remove(root / "peak_7.xy");
        // No case writes a seventh curve itself: per-peak curves appear only with 3 peaks. If this
        // file is gone, the plot has deleted it.
        std::ofstream(root / "peak_7.xy") << "an earlier fit's curve\n";
        std::ofstream(root / "peak_x.xy") << "not a curve of the fit\n";
        if (c.tof) {
            tofd::nbac_tof = 2;
            tofd::tof_init = 9.5f;
            tofd::tof_fin = 12.5f;
            // Positions sit at parameters 9, 15 and 21 here, and at 12, 16, 20 and so on in the
            // constant-wavelength branch, where two background values are followed by four
            // parameters a peak.
            for (int k = 1; k <= c.peaks; ++k)
                tofd::param(9 + 6 * (k - 1)) = 10.5f + 0.25f * float(k);
            fit::tof_fit_final_plot(x, yobs, ycalc, n, c.fail);
        } else {
            cwpv::nbac = 2;
            cwpv::ain = 9.5f;
            cwpv::afin = 12.5f;
            for (int k = 1; k <= c.peaks; ++k)
                cwpv::param(12 + 4 * (k - 1)) = 10.0f + 0.1f * float(k);
            fit::cwl_fit_final_plot(x, yobs, ycalc, sub, n, c.fail);
        }
        std::vector<std::string> curves;
        std::vector<int> points;
        for (int i = 1; i <= cp::NPAT; ++i) {
            curves.push_back(cp::data_file(i).name);
            points.push_back(cp::nombre_de_points(i));
        }
        EXPECT_EQ(curves, c.curves) << c.name;
        EXPECT_EQ(points, c.points) << c.name;
        EXPECT_EQ(fit::nb_selected, int(c.curves.size())) << c.name;
        // Counts 100 to 1095: the difference of a perfect fit at 100 - 0.2 span, the marks
        // at 100 - 0.1 span.
        const int marks = cp::NPAT;
        // The marks are the last pattern in every case: 100 - 99.5 = 0.5. The difference lies just
        // before them at 100 - 199 = -99, except after a failed fit, which has no such curve.
        EXPECT_NEAR(cp::Y(1, marks), 100.0f - 0.1f * 995.0f, 1e-3f) << c.name;
        if (c.fail == 0) {
            EXPECT_NEAR(cp::Y(1, marks - 1), 100.0f - 0.2f * 995.0f, 1e-3f) << c.name;
        }
        // Per-peak curves replace those of an earlier fit; other names stay.
        const bool per_peak = c.curves.size() == 7;
        EXPECT_EQ(fs::exists(root / "peak_7.xy"), !per_peak) << c.name;
        EXPECT_TRUE(fs::exists(root / "peak_x.xy")) << c.name;
    }
    // The failed case ran last, yet the file still names 12 peaks, so a failed fit leaves the
    // calculated profile of the fit before it.
    const auto cal = file_lines(root / "cvl_fit.cal");
    ASSERT_GE(cal.size(), 2u);
    EXPECT_EQ(cal[1], "! Calculated profile with 12 peaks");
}

} // namespace
