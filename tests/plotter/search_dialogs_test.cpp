// The search commands through their menu entries and dialogs 148 and 149: the settings shown
// and kept, Cancel, the fitting wavelengths by peak type, the 300-peak limit, the hand-over to
// the picked-peak and background lists, and the fitting set-up with its width estimates.
#include "plotter/fitting/search_dialogs.h"

#include <cmath>
#include <filesystem>

#include <QPushButton>
#include <QRadioButton>

#include "pbso4_fixture.h"
#include "plotter/drawing/plot_engine.h"
#include "plotter/operations/auto_search.h"
#include "plotter_test.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;
using lkrn_test_support::load_pbso4;
using lkrn_test_support::Plotter_Test;

constexpr int Peaks_Auto = 40092, Satellites = 40180, Background_Auto = 40159, Fit_Auto = 40194;

class Search_Dialogs : public Plotter_Test {
protected:
    void SetUp() override {
        Plotter_Test::SetUp();
        p::Search_Settings = {};
        start_plotter();
    }
    // The plot window the searches take.
    static void view(float lo, float hi) {
        p::Plot_ReMake();
        p::Plot_State.Xmin = lo;
        p::Plot_State.Xmax = hi;
    }
    // Dialog 148 (or 149) left by OK, with the radio button of a peak type clicked first.
    static void ok(int dialog = 148, int peak_type = 0) {
        later([=] {
            if (peak_type > 0)
                static_cast<QRadioButton *>(w::detail::field_widget(dialog, 1019 + peak_type))
                    ->click();
            static_cast<QPushButton *>(w::detail::field_widget(dialog, 1))->click();
        });
    }
    // Profile 1 with n equal Gaussians 20 points apart on a flat background.
    static void comb(int n) {
        auto &q = p::Profile_List.Profiles[0];
        const int points = 20 * n + 80;
        lkrn_patterns::Allocate_Diffraction_Pattern(q, points);
        for (int i = 0; i < points; ++i) {
            q.x[static_cast<std::size_t>(i)] = 10.0f + 0.01f * static_cast<float>(i);
            const int k = (i - 40) % 20;
            const float d = (i >= 40 && i < points - 40) ? static_cast<float>(k - 10) : 100.0f;
            q.y[static_cast<std::size_t>(i)] = 10.0f + 100.0f * std::exp(-0.5f * d * d / 2.25f);
        }
        q.scattering_variable = "2theta";
        p::Profile_List.nperfiles = 1;
        p::Profile_List.ProfileInfos[0].kind = "DATA";
    }
};

TEST_F(Search_Dialogs, SettingsShownCancelChangesNothing) {
    load_pbso4();
    view(20, 35);
    later([] {
        EXPECT_EQ(w::WInfoDialogSelected(), 148);
        float v[3] = {};
        int iterations = 0, which = 0;
        w::WDialogGetReal(1356, v[0]);
        w::WDialogGetReal(1357, v[1]);
        w::WDialogGetReal(1358, v[2]);
        w::WDialogGetInteger(1359, iterations);
        w::WDialogGetRadioButton(1020, which);
        EXPECT_FLOAT_EQ(v[0], 0.02f);
        EXPECT_FLOAT_EQ(v[1], 2.0f);
        EXPECT_FLOAT_EQ(v[2], 0.05f);
        EXPECT_EQ(iterations, 3);
        EXPECT_EQ(which, 1020);
        w::WDialogPutReal(1356, 0.5f);
        static_cast<QRadioButton *>(w::detail::field_widget(148, 1022))->click();
        static_cast<QPushButton *>(w::detail::field_widget(148, 2))->click();
    });
    const std::size_t boxes = asked().size();
    command(Peaks_Auto);
    EXPECT_FLOAT_EQ(p::Search_Settings.peak_threshold, 0.02f);
    EXPECT_EQ(p::Search_Settings.peak_type, 1);
    EXPECT_EQ(p::Fit_Model.n_picked, 0);
    EXPECT_EQ(p::Fit_Model.lambda[0], 0.0f);
    EXPECT_EQ(asked().size(), boxes);
}

TEST_F(Search_Dialogs, PeakTypeSetsTheFitWavelengthsAndFillsThePickedList) {
    load_pbso4();
    auto &q = p::Profile_List.Profiles[0];
    q.conversion[0] = 1.5405f;
    view(20, 35);
    p::Search_Result expected;
    p::Auto_Search_Profile(q, 20, 35, " ", expected);
    ASSERT_GT(expected.count, 0);

    ok(148, 2);
    command(Peaks_Auto);
    auto &f = p::Fit_Model;
    EXPECT_EQ(p::Search_Settings.peak_type, 2);
    EXPECT_FLOAT_EQ(f.lambda[0], 1.540599f);
    EXPECT_FLOAT_EQ(f.lambda[1], 1.54439f);
    EXPECT_FLOAT_EQ(f.ka2_ratio, 0.5f);
    ASSERT_GT(f.n_picked, 0);
    EXPECT_LE(f.n_picked, expected.count);

    ok(148, 1);
    command(Peaks_Auto);
    EXPECT_FLOAT_EQ(f.lambda[0], 1.5405f);
    EXPECT_FLOAT_EQ(f.lambda[1], 1.5405f);
    EXPECT_FLOAT_EQ(f.ka2_ratio, 1.0f);
    ASSERT_EQ(f.n_picked, expected.count);
    for (int i = 0; i < expected.count; ++i) {
        const auto u = static_cast<std::size_t>(i);
        EXPECT_EQ(f.picked[u].position, expected.position[u]);
        EXPECT_EQ(f.picked[u].intensity, expected.intensity[u]);
        EXPECT_EQ(f.picked[u].background, expected.background[u]);
    }

    // Satellites with Mo doublets leave the wavelengths alone.
    ok(148, 3);
    command(Satellites);
    EXPECT_EQ(p::Search_Settings.peak_type, 3);
    EXPECT_FLOAT_EQ(f.lambda[0], 1.5405f);

    // Background points replace the list.
    ok(149);
    command(Background_Auto);
    EXPECT_GE(f.n_bg_points, 2);
    EXPECT_GE(f.bg_points[0].x, 20.0f);
}

TEST_F(Search_Dialogs, ThreeHundredPeaksFillTheListAndOneMoreIsRefused) {
    comb(300);
    view(0, 1000);
    ok();
    command(Peaks_Auto);
    ASSERT_EQ(p::Fit_Model.n_picked, 300);
    EXPECT_NEAR(p::Fit_Model.picked[0].position, 10.5f, 0.005f);

    comb(301);
    view(0, 1000); // a fresh single plot empties the list
    p::Fit_Model.n_picked = 300;
    answer(1);
    ok();
    command(Peaks_Auto);
    EXPECT_EQ(asked().back().text, "Maximum number of peaks reached!");
    EXPECT_EQ(p::Fit_Model.n_picked, 300);
}

TEST_F(Search_Dialogs, UnwritableResultFileIsShownAndThePointsKept) {
    load_pbso4();
    view(20, 35);
    std::filesystem::create_directories(start / "background.xy" / "x");
    answer(1);
    ok(149);
    command(Background_Auto);
    EXPECT_EQ(asked().back().text, "Problem opening the 'background.xy' file");
    EXPECT_GE(p::Fit_Model.n_bg_points, 2);
}

TEST_F(Search_Dialogs, FittingSetUpFromThePlotWindow) {
    load_pbso4();
    view(20, 30);
    const auto &q = p::Profile_List.Profiles[0];
    ok();
    command(Fit_Auto);
    auto &f = p::Fit_Model;
    EXPECT_TRUE(f.ini_set && f.fin_set);
    EXPECT_EQ(f.x_ini, 20.0f);
    EXPECT_EQ(f.x_fin, 30.0f);
    ASSERT_EQ(f.n_bg_points, 2);
    // x = 20 and 30 are points 401 and 801 of the file.
    EXPECT_EQ(f.y_ini, q.y[400]);
    EXPECT_EQ(f.y_fin, q.y[800]);
    EXPECT_EQ(f.bg_points[1].y, q.y[800]);
    ASSERT_GT(f.n_picked, 0);
    EXPECT_EQ(f.n_peaks, f.n_picked);
    for (int i = 0; i < f.n_peaks; ++i) {
        const auto &peak = f.peaks[static_cast<std::size_t>(i)];
        EXPECT_TRUE(peak.marked);
        EXPECT_GT(peak.shift_width, 0.0f);
        EXPECT_FLOAT_EQ(peak.shift_alpha, peak.pos - 0.5f * peak.shift_width);
    }

    // Three background points: the range from the first to the third, the list kept; the
    // peaks already picked, so no dialog. A row unticked in an earlier table is a peak of the
    // fit again.
    f.peaks[1].in_fit = 0;
    f.n_bg_points = 3;
    f.bg_points[0] = {21, 5};
    f.bg_points[1] = {24, 6};
    f.bg_points[2] = {27, 7};
    command(Fit_Auto);
    EXPECT_EQ(f.x_ini, 21.0f);
    EXPECT_EQ(f.y_fin, 7.0f);
    EXPECT_EQ(f.n_bg_points, 3);
    EXPECT_EQ(f.peaks[1].in_fit, 1);
}

TEST_F(Search_Dialogs, WidthEstimatesAndTheirFillIn) {
    // Triangles of half-height widths 0.2 at 30.0 and 0.4 at 30.6, flat 0 elsewhere.
    auto &q = p::Profile_List.Profiles[0];
    const int n = 201;
    lkrn_patterns::Allocate_Diffraction_Pattern(q, n);
    for (int i = 0; i < n; ++i) {
        const float x = 29.0f + 0.01f * static_cast<float>(i);
        q.x[static_cast<std::size_t>(i)] = x;
        q.y[static_cast<std::size_t>(i)] =
            std::max({0.0f, 100.0f * (1.0f - std::fabs(x - 30.0f) / 0.2f),
                      100.0f * (1.0f - std::fabs(x - 30.6f) / 0.4f)});
    }
    q.step = 0.05f;
    q.scattering_variable = "2theta";
    p::Profile_List.nperfiles = 1;
    view(29, 31);
    auto &f = p::Fit_Model;
    f.n_picked = 3;
    f.picked[0] = {30.0f, 100, 0};
    f.picked[1] = {29.5f, 0, 0}; // on the flat: no estimate
    f.picked[2] = {30.6f, 100, 0};
    command(Fit_Auto);
    ASSERT_EQ(f.n_peaks, 3);
    EXPECT_NEAR(f.peaks[0].shift_width, 0.2f, 1e-4f);
    EXPECT_NEAR(f.peaks[2].shift_width, 0.4f, 1e-4f);
    EXPECT_NEAR(f.peaks[1].shift_width, 0.3f, 1e-4f);
    EXPECT_NEAR(f.peaks[0].shift_alpha, 29.9f, 1e-4f);
    EXPECT_FLOAT_EQ(f.peaks[0].shift_beta, 50.0f);

    // Time of flight: the width only.
    q.scattering_variable = "TOF";
    f.peaks[0] = {};
    command(Fit_Auto);
    EXPECT_NEAR(f.peaks[0].shift_width, 0.2f, 1e-4f);
    EXPECT_EQ(f.peaks[0].shift_alpha, 0.0f);
    EXPECT_EQ(f.peaks[0].shift_beta, 0.0f);
    EXPECT_TRUE(f.peaks[0].fwhm_estimated);
}

} // namespace
