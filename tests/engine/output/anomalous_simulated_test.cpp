#include "engine/output/anomalous_simulated.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/output/phase_profile.h"
#include "library/runtime/format.h"
#include "library/runtime/text_units.h"
#include "tests/engine/output/plot_scenario.h"

namespace {

namespace asim = lkrn_anomalous_simulated;
namespace pprof = lkrn_phase_profile;
namespace t = lkrn_engine_tables;
namespace fs = std::filesystem;
using lkrn_test::gaussian;
using lkrn_test::Peak;
using lkrn_test::Plot_Scenario;

class AnomalousSimulated : public ::testing::Test {
protected:
    void SetUp() override {
        t::Nph = 9;
        sc.scan(1, 200, 20.0f, 0.05f);
        sc.scan(2, 200, 20.0f, 0.05f);
        for (int p = 1; p <= 2; ++p)
            for (int i = 0; i < 200; ++i)
                lkrn_work_arrays::Point_Arrays.BK(i, p - 1) = 20.0f;
    }
    static std::vector<float> profile(int p, int q) {
        std::vector<float> r(200, -1.0f);
        asim::Nonresonant_Profile(p, q, r);
        return r;
    }
    Plot_Scenario sc;
};

// Every reflection matches itself, so the recomputed profile is the hand
// Gaussians of both phases, phase 9 found by its negative code.
TEST_F(AnomalousSimulated, ProfileAgainstItselfIsTheCalculatedProfile) {
    sc.peaks(1,
             {{1, 22.0f, 0.2f, 50.0f}, {9, 23.0f, 0.25f, 80.0f}, {1, 24.5f, 0.3f, 30.0f, 1, 1, 1}});
    const auto r = profile(1, 1);
    const auto &pa = lkrn_work_arrays::Point_Arrays;
    for (int i = 0; i < 200; ++i)
        EXPECT_NEAR(r[i], pa.YC(i, 0), 1e-4f * 60.0f) << i;
    EXPECT_GT(r[60], 10.0f); // at the phase 9 peak
}

// A reflection of p missing from q adds nothing and does not move the search
// window, so the reflection after it still finds its match.
TEST_F(AnomalousSimulated, MissingReflectionAddsNothing) {
    sc.peaks(1, {{1, 22.0f, 0.2f, 50.0f},
                 {1, 23.0f, 0.2f, 70.0f, 2, 0, 0},
                 {1, 24.0f, 0.2f, 90.0f, 3, 0, 0}});
    // The reference lacks (2 0 0) and has its own intensities.
    sc.peaks(2, {{1, 22.0f, 0.2f, 5.0f}, {1, 24.0f, 0.2f, 9.0f, 3, 0, 0}}, false);
    const auto r = profile(1, 2);
    const auto &pa = lkrn_work_arrays::Point_Arrays;
    for (int i = 0; i < 200; ++i) {
        const double x = pa.TXV(i, 0);
        const double want = 5.0 * gaussian(x - 22.0, 0.2) + 9.0 * gaussian(x - 24.0, 0.2);
        EXPECT_NEAR(r[i], want, 1e-4) << i;
    }
}

TEST_F(AnomalousSimulated, RangeAsymmetryAndLimits) {
    sc.peaks(1, {{1, 30.0f, 0.1f, 1.0f}}, false);
    auto &ra = lkrn_work_arrays::Reflection_Arrays;
    auto &pt = t::Phase_Param_Table;
    t::Wdt[0] = 2.0f;
    // Code 11: on the right the range uses the right-hand width, the shape H.
    t::Phase_Pattern[0][0].Npr = 11;
    ra.HALFL(0, 0) = 0.3f;
    const float right =
        pprof::reflection_contribution(1, 1, 1, 30.4f, 1.0f, pprof::Rules::Anomalous);
    lkrn_peak_shape::Current_Peak.DELTA = 0.4f;
    const float shape = lkrn_peak_shape::Peak_Shape(1, 11, 16.0f, 30.0f);
    EXPECT_GT(right, 0.0f);
    EXPECT_NEAR(right / shape, 1.0f, 1e-3f); // X of the float distance, 15.99997

    EXPECT_EQ(pprof::reflection_contribution(1, 1, 1, 29.6f, 1.0f, pprof::Rules::Anomalous), 0.0f);

    // Asymmetry: at T0 = 90 the 1/tan 2theta terms vanish; a <= 0 becomes 1e-4.
    t::Phase_Pattern[0][0].Npr = 0;
    t::Wdt[0] = 8.0f;
    struct Case {
        float T0, p14, p36, ratio;
    } cases[] = {
        {90.0f, 0.0f, 5.0f, 1.0f},
        {60.0f, 0.0f, 5.0f, -1.0f}, // differs
        {60.0f, 100.0f, 0.0f, 1.0E-4f},
    };
    for (const Case &c : cases) {
        ra.REFS(0, 1, 0) = c.T0;
        pt.value(1, 14, 1) = c.p14;
        pt.value(1, 36, 1) = c.p36;
        const float x = c.T0 + 0.03f;
        t::AsyLim[0] = 0.0f;
        const float plain =
            pprof::reflection_contribution(1, 1, 1, x, 1.0f, pprof::Rules::Anomalous);
        t::AsyLim[0] = 180.0f;
        const float asym =
            pprof::reflection_contribution(1, 1, 1, x, 1.0f, pprof::Rules::Anomalous);
        if (c.ratio > 0.0f)
            EXPECT_NEAR(asym / plain, c.ratio, 1e-6f * c.ratio) << c.T0;
        else
            EXPECT_GT(std::fabs(asym / plain - 1.0f), 0.01f) << c.T0;
    }
}

std::vector<float> read_values(const std::vector<std::string> &lines, std::size_t &at, int n,
                               const char *fmt) {
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int k = 0; k < n; k += 8) {
        const int count = std::min(8, n - k);
        std::vector<float> row(static_cast<std::size_t>(count));
        EXPECT_EQ(lkrn_runtime::read_fmt(lines.at(at++), fmt, {std::span<float>(row)}), 0);
        std::copy(row.begin(), row.end(), v.begin() + k);
    }
    return v;
}

// Files of pattern 2 against 1; the profile file reads back with the
// fixed-column formats; nine phases split the count record.
TEST_F(AnomalousSimulated, FilesReadBackAndRepeat) {
    const std::vector<Peak> list = {{1, 22.0f, 0.2f, 50.0f}, {9, 23.0f, 0.25f, 80.0f}};
    sc.peaks(2, list);
    sc.peaks(1, list, false);
    lkrn_work_arrays::Reflection_Arrays.FF(1, 0) = 40.0f; // the reference's phase 9 peak
    auto &pa = lkrn_work_arrays::Point_Arrays;
    for (int i = 0; i < 200; ++i)
        pa.Y(i, 1) = pa.YC(i, 1) + 20.0f + (i == 50 ? 10.0f : 0.0f);
    t::Title = "COMMRun";
    asim::Write_Anomalous_Simulated_Difference_Patterns(2, 1, 200);
    ASSERT_TRUE(fs::exists("an_21.prf"));
    ASSERT_TRUE(fs::exists("an_21.cgf"));
    const auto lines = sc.file_lines("an_21.prf");
    EXPECT_EQ(lines[0], "Anomalous-Difference patterns for : Run");
    EXPECT_EQ(lines[1], "3111   1.0000   0.0000");
    EXPECT_EQ(lines[2], "  29.950  20.000 0.05000       8       0");
    EXPECT_EQ(lines[3].substr(0, 10), "  9    200");
    EXPECT_EQ(lines[4],
              "    1    0    0    0    0    0    0    0    0    0    0    0    0    0    0"
              "    0");
    EXPECT_EQ(lines[5], "    1    0");
    std::size_t at = 6;
    const auto dobs = read_values(lines, at, 200, "(8(f7.3,1x))");
    const auto dcal = read_values(lines, at, 200, "(8(f7.3,1x))");
    // The calculated difference: s (YC - non-resonant profile), s = 100 / w.
    std::vector<float> r(200);
    asim::Nonresonant_Profile(2, 1, r);
    float w = 0.0f;
    for (int i = 0; i < 200; ++i)
        w = std::max(w, pa.Y(i, 1) - 20.0f);
    for (int i = 0; i < 200; ++i)
        EXPECT_NEAR(dcal[i], 100.0f / w * (pa.YC(i, 1) - r[i]), 6e-4f) << i;
    EXPECT_EQ(lines.at(at), " 159481984-159481984"); // (1 0 0) of phases 1 and 9
    const auto cgf = sc.file_lines("an_21.cgf");
    EXPECT_EQ(cgf[24], "# NUMBER OF PATTERNS:            4          ");
    EXPECT_EQ(cgf[5], "# MAIN LEGEND TEXT:  COMMRun");
    EXPECT_EQ(cgf[6], "# X LEGEND TEXT   : 2Theta (degrees)");
    (void)dobs;

    const std::string first = sc.file_text("an_21.prf") + sc.file_text("an_21.cgf");
    asim::Write_Anomalous_Simulated_Difference_Patterns(2, 1, 200);
    EXPECT_EQ(sc.file_text("an_21.prf") + sc.file_text("an_21.cgf"), first);
}

// With no calculated profile the simulated counts are Poisson draws of the
// background alone: the observed difference is b - m point by point.
TEST_F(AnomalousSimulated, NoiseIsPoissonOfTheMean) {
    t::Nph = 1;
    const int n = 3000;
    sc.scan(2, n, 10.0f, 0.02f);
    auto &pa = lkrn_work_arrays::Point_Arrays;
    for (int i = 0; i < n; ++i) {
        pa.BK(i, 1) = 50.0f;
        pa.Y(i, 1) = 50.0f + (i == 0 ? 100.0f : 0.0f); // w = 100, s = 1
    }
    asim::Write_Anomalous_Simulated_Difference_Patterns(2, 1, n);
    const auto lines = sc.file_lines("an_21.prf");
    std::size_t at = 5;
    const auto dobs = read_values(lines, at, n, "(8(f7.3,1x))");
    // dobs = o - (m - b) with o = 0 away from the first point: m = b - dobs.
    double mean = 0, var = 0;
    std::vector<double> m(static_cast<std::size_t>(n));
    for (int i = 1; i < n; ++i) {
        m[i] = 50.0 - dobs[i];
        EXPECT_NEAR(m[i], std::round(m[i]), 1e-3);
        mean += m[i];
    }
    mean /= n - 1;
    for (int i = 1; i < n; ++i)
        var += (m[i] - mean) * (m[i] - mean);
    var /= n - 2;
    EXPECT_NEAR(mean, 50.0, 4.0 * std::sqrt(50.0 / n));
    EXPECT_NEAR(var, 50.0, 4.0 * 50.0 * std::sqrt(2.0 / n));
}

TEST_F(AnomalousSimulated, NoPositiveObservationWritesNoFiles) {
    lkrn_runtime::open_text_unit(lkrn_run_globals::Listing_Unit);
    asim::Write_Anomalous_Simulated_Difference_Patterns(2, 1, 200); // Y = BK = 20 everywhere
    EXPECT_FALSE(fs::exists("an_21.prf"));
    EXPECT_FALSE(fs::exists("an_21.cgf"));
    const std::string why = " not written: the resonant pattern has no positive intensity above "
                            "background\n";
    EXPECT_EQ(lkrn_runtime::unit_text(lkrn_run_globals::Listing_Unit).value_or(""),
              " => File an_21.prf" + why + " => File an_21.cgf" + why);
}

} // namespace
