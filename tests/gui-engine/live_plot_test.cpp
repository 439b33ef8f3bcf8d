// The live plot on small patterns: the ranges it takes, its title, where the ticks stand and
// in which row each phase's ticks are drawn.
#include <cmath>
#include <vector>

#include "engine/data_files/agreement_factors.h"
#include "engine/model/engine_tables.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "tests/gui-engine/wkstr_test_support.h"

namespace {

namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;
namespace w = lkrn_winteracter;
namespace live = lkrn_live_plot;
using lkrn_test_support::colour_in;
using lkrn_test_support::pixel_of;

// Each test starts from a reset run state and an open, split window, since the plot reads its
// input from global tables and draws into a pane. A test fills those tables, with points() for the
// pattern itself, then calls Scale_Plot_Data, Set_Plot_Area and Draw_Pattern_Plot in that order
// and checks Plot_State or the bitmap. The title and tick position tests call the detail functions
// directly.
class Live_Plot : public lkrn_test_support::Wkstr_Test {
protected:
    void SetUp() override {
        Wkstr_Test::SetUp();
        lkrn_run_state::Reset_Run_State();
        w::WindowOpen(-1, -1, 900, 700, 0, "Kestrand Program");
        const int sizes[] = {1024, 1024};
        w::WindowSplit(sizes);
    }
    // The work arrays and run state are global, so what is left here would reach the next test;
    // both are cleared before the base fixture closes down.
    void TearDown() override {
        lkrn_work_arrays::Deallocate_Work_Arrays();
        lkrn_run_state::Reset_Run_State();
        Wkstr_Test::TearDown();
    }
    // Pattern 1 with these points, plotted over [lo, hi].
    static void points(const std::vector<float> &x, const std::vector<float> &y, float lo,
                       float hi) {
        auto &pa = lkrn_work_arrays::Point_Arrays;
        const std::size_t n = x.size();
        // Releasing first lets one test call this once per case. YC gets the same values as Y, so
        // the expected y limits can be read from the observed points alone.
        for (auto *a : {&pa.TXV, &pa.Y, &pa.YC}) {
            a->release();
            ASSERT_TRUE(a->allocate({n + 1, 1, 1}));
        }
        for (std::size_t i = 0; i < n; ++i) {
            pa.TXV(i, 0) = x[i];
            pa.Y(i, 0) = y[i];
            pa.YC(i, 0) = y[i];
        }
        lkrn_run_dimensions::Run_Dimensions.NPTS[0] = static_cast<int>(n);
        t::Plot_Pattern = 1;
        t::Plot_Range[0] = {lo, hi};
    }
    static std::vector<float> steps(float from, int n, float step) {
        // Each value comes from its index, not from a running sum, so rounding does not build up:
        // 801 points from 10 by 0.05 end at 50.
        std::vector<float> x;
        for (int i = 0; i < n; ++i)
            x.push_back(from + static_cast<float>(i) * step);
        return x;
    }
};

TEST_F(Live_Plot, RangesOfThePatternToPlot) {
    struct Case {
        const char *what;
        std::vector<float> y;
        float lo, hi;
        int cry;
        std::vector<std::pair<float, float>> excluded;
        float xmin, xmax, ymin, ymax;
    };
    // Points at 10, 11, ..., 20 degrees.
    const std::vector<float> rising{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // In the first case the point at 11 gives ymin 2 though xmin stays 11.5, and the last point
    // inside, 18, gives xmax 18 and ymax 9. A region excluded up to 13.5 moves xmin but leaves
    // ymin at 1; one from 17.5 cuts ymax to 8, the value at 17. Integrated intensities ignore the
    // window 12 to 18 and take all points with 0.02 added at each side. A flat pattern gets a
    // height of 1.
    const std::vector<Case> cases{
        // The scan starts at the point before the window.
        {"the window less nothing", rising, 11.5f, 18.5f, 0, {}, 11.5f, 18, 2, 9},
        {"an excluded region over the start", rising, 10, 20, 0, {{5, 13.5f}}, 13.5f, 20, 1, 11},
        {"an excluded region over the end", rising, 10, 20, 0, {{17.5f, 30}}, 10, 17.5f, 1, 8},
        {"all negative", std::vector<float>(11, -3), 10, 20, 0, {}, 10, 20, 0, 1},
        {"integrated intensities", rising, 12, 18, 1, {}, 9.98f, 20.02f, 0, 11},
        {"flat", std::vector<float>(11, 5), 10, 20, 0, {}, 10, 20, 5, 6},
        {"every point excluded", rising, 10, 20, 0, {{0, 30}}, 10, 20, 1, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        points(steps(10, 11, 1), c.y, c.lo, c.hi);
        t::Cry = c.cry;
        // The count is set for every case, so regions stored by an earlier case no longer apply.
        t::Nex[0] = static_cast<int>(c.excluded.size());
        for (std::size_t e = 0; e < c.excluded.size(); ++e) {
            t::Excluded_Low[0][e] = c.excluded[e].first;
            t::Excluded_High[0][e] = c.excluded[e].second;
        }
        live::Scale_Plot_Data();
        const live::Plot_State_Type &s = live::Plot_State;
        EXPECT_NEAR(s.xmin, c.xmin, 1e-5f);
        EXPECT_NEAR(s.xmax, c.xmax, 1e-5f);
        EXPECT_FLOAT_EQ(s.ymin, c.ymin);
        EXPECT_FLOAT_EQ(s.ymax, c.ymax);
        // The strip for the ticks, below ymin, is 8% of the y span: 0.56 for the span of 7 in the
        // first case.
        EXPECT_FLOAT_EQ(s.m, 0.08f * (c.ymax - c.ymin));
        // The plot units are never of zero height, and it draws.
        live::Set_Plot_Area();
        live::Draw_Pattern_Plot();
        EXPECT_NE(s.bitmap, 0);
    }
}

TEST_F(Live_Plot, Titles) {
    struct Case {
        int cry;
        float temperature;
        int cycle;
        float chi2;
        const char *title;
    };
    // A temperature of 0 or 1e-7 is left out of the title. Chi2 1.234 prints as 1.23, but 1234.5
    // and 0.05 switch to exponent form, which takes up the blanks before the file name. With cry 3
    // the cycle number is shown as function evaluations, without temperature or Chi2.
    const std::vector<Case> cases{
        {0, 0, 3, 1.234f, "Cycle:  3     Chi2:  1.23    PBSO4.CWN"},
        {0, 295.5f, 3, 1.234f, "Temperature:   295.50    Cycle:  3     Chi2:  1.23    PBSO4.CWN"},
        {0, 0, 12, 1234.5f, "Cycle: 12     Chi2: 0.123E+04PBSO4.CWN"},
        {0, 1e-7f, 1, 0.05f, "Cycle:  1     Chi2: 0.500E-01PBSO4.CWN"},
        {3, 295.5f, 1234, 9, "Function evaluations:       1234           PBSO4.CWN"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(live::detail::plot_title(c.cry, c.temperature, c.cycle, c.chi2, "PBSO4.CWN"),
                  c.title);
}

TEST_F(Live_Plot, TickPositions) {
    using live::detail::Tick_Terms;
    const float d = 0.017453292f;
    Tick_Terms angle;
    angle.zero = 0.1f;
    angle.sycos = 0.2f;
    angle.sysin = 0.05f;
    angle.phase_zero = 0.01f;
    angle.phase_cos = 0.02f;
    // Only the flag differs from angle, so the 0.22 term (0.2 + 0.02) takes cos 60 instead of cos
    // 30: 60.263 against 60.344.
    Tick_Terms two_theta = angle;
    two_theta.cos_two_theta = true;
    Tick_Terms tof;
    tof.uni = 1;
    tof.zero = 5;
    tof.further = 2;
    Tick_Terms tof_code_10 = tof;
    tof_code_10.zero_shift = true;
    Tick_Terms energy;
    energy.uni = 2;
    energy.zero = 0.5f;
    energy.further = 3;
    struct Case {
        const char *what;
        Tick_Terms terms;
        float x, q, at;
    };
    // Time of flight adds further times q squared, 1005.5 in all, while code 10 leaves x as it is.
    // Energy divides by q squared, giving 21.25, and drops that term at q 0.
    const std::vector<Case> cases{
        {"2theta", angle, 60, 0,
         60 + 0.1f + 0.05f * std::sin(60 * d) + 0.01f + 0.22f * std::cos(30 * d)},
        {"cos 2theta", two_theta, 60, 0,
         60 + 0.1f + 0.05f * std::sin(60 * d) + 0.01f + 0.22f * std::cos(60 * d)},
        {"time of flight", tof, 1000, 0.5f, 1000 + 5 + 2 * 0.25f},
        {"time of flight, code 10", tof_code_10, 1000, 0.5f, 1000},
        {"energy", energy, 20, 2, 20 + 0.5f + 3.0f / 4},
        {"energy at q 0", energy, 20, 0, 20.5f},
    };
    // Near 1000 neighbouring floats are about 6e-5 apart, so the tolerance allows little more than
    // one step.
    for (const Case &c : cases)
        EXPECT_NEAR(live::detail::tick_position(c.terms, c.x, c.q), c.at, 1e-4f) << c.what;
}

TEST_F(Live_Plot, EachPhaseTicksInItsOwnRow) {
    // Phases 1 and 10 of ten, one reflection each; phase 10 is packed negative.
    std::vector<float> y;
    for (int i = 0; i < 801; ++i)
        y.push_back(100 + 50 * static_cast<float>(i % 7));
    points(steps(10, 801, 0.05f), y, 10, 50);
    t::Nph = 10;
    lkrn_reflection_tables::phase_in_pattern(1, 1).NREF_PH = 1;
    lkrn_reflection_tables::phase_in_pattern(10, 1).NREF_PH = 2;
    auto &ra = lkrn_work_arrays::Reflection_Arrays;
    ASSERT_TRUE(ra.IREFS.allocate({3, 1, 1}));
    ASSERT_TRUE(ra.REFS.allocate({3, 6, 1}));
    const float at[] = {20, 30, 45};
    const int phase[] = {1, 10, 10};
    for (std::size_t k = 0; k < 3; ++k) {
        ra.IREFS(k, 0) = lkrn_packed_hkl::Pack_Hkl(1, static_cast<int>(k), 0, 1, phase[k]);
        ra.REFS(k, 1, 0) = at[k];
    }
    // The row check for phase 10 only covers negative packed values if this holds.
    ASSERT_LT(ra.IREFS(1, 0), 0);
    lkrn_agreement_factors::agreement_of(1).All.Chi2 = 1.5f;
    flush(); // the panes laid out at their size
    live::Scale_Plot_Data();
    live::Set_Plot_Area();
    live::Draw_Pattern_Plot();
    const QImage *img = w::detail::bitmap_image(live::Plot_State.bitmap);
    ASSERT_NE(img, nullptr);
    ASSERT_EQ(img->size(), w::detail::pane(lkrn_gui_roles::Plot_Pane)->size());
    const live::Plot_State_Type &s = live::Plot_State;
    // Ten phases share the strip as 11 units: y runs from 100 to 400, so m is 24 and h about 2.18.
    const float h = s.m / 11;
    const QColor Green(0, 128, 0);
    // Looks for green at x between two depths below ymin, in units of h. Pixel rows grow
    // downwards, so from is the upper end; one pixel is trimmed at each end to keep out the edges.
    auto tick_between = [&](float x, float from, float to) {
        const QPoint a = pixel_of(x, s.ymin - from * h), b = pixel_of(x, s.ymin - to * h);
        return colour_in(*img, a.x(), a.y() + 1, b.y() - 1, Green);
    };
    EXPECT_TRUE(tick_between(20, 1, 3));
    EXPECT_TRUE(tick_between(30, 10, 12));
    EXPECT_TRUE(tick_between(45, 10, 12));
    // A tick of phase 10 must neither reach up into the plot nor stand in the row of phase 1.
    EXPECT_FALSE(tick_between(30, -3, 0));
    EXPECT_FALSE(tick_between(30, 1, 3));
}

} // namespace
