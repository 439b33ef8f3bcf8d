#include "engine/driver/cycle_background.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/model/cycle_state.h"
#include "engine/model/engine_tables.h"
#include "engine/model/setup_tables.h"
#include "tests/engine/driver/cycles_test_support.h"

namespace {

namespace ct = lkrn_cycles_test;
namespace t = lkrn_engine_tables;
namespace cstate = lkrn_cycle_state;
namespace wa = lkrn_work_arrays;
using lkrn_cycle_background::Evaluate_Background;

class Cycle_Background : public ::testing::Test {
protected:
    static constexpr int Rows = 120;
    void SetUp() override {
        ct::install_recording_roles();
        ct::allocate(1, Rows, 10, 10);
        t::Pattern_Flag[0] = 1;
        t::Job[0] = 2; // a calculation: nothing clamped
        t::Thmin[0] = 10.0f;
        t::Step[0] = 1.0f;
        t::Thmax[0] = 110.0f;
        t::Constant_Step[0] = 1;
        t::Lambda[0] = {1.5f, 1.5f};
        for (int s = 1; s <= t::Pattern_Slots; ++s)
            t::Pattern_Globals.value(1, s) = 0.0f;
        points({});
    }
    void TearDown() override { wa::Deallocate_Work_Arrays(); }
    static void kind(int signed_nba) {
        t::Nba[0] = signed_nba < 0 ? -signed_nba : signed_nba;
        t::Background_Sign[0] = signed_nba < 0 ? -1 : 1;
    }
    static void points(const std::vector<float> &x) {
        lkrn_run_dimensions::Run_Dimensions.NPTS[0] = static_cast<int>(x.size());
        for (std::size_t i = 0; i < Rows; ++i) {
            wa::Point_Arrays.TXV(i, 0) = i < x.size() ? x[i] : 0.0f;
            wa::Point_Arrays.BK(i, 0) = -99.0f;
        }
    }
    // The regular scan Thmin, Thmin + Step, ... over n points.
    static void scan(int n) {
        std::vector<float> x;
        for (int i = 0; i < n; ++i)
            x.push_back(10.0f + static_cast<float>(i));
        points(x);
    }
    static float bk(std::size_t i) { return wa::Point_Arrays.BK(i, 0); }
    static float &b(int s) { return t::Pattern_Globals.value(1, s); }
};

// Values checked with numpy (scripts/fixtures/cycles_normal_equations.py).
TEST_F(Cycle_Background, AnalyticalKindsAgainstNumpy) {
    const auto ref = ct::references();
    kind(-5); // Chebyshev, B0 = B2 = 1, clamped to the range
    b(14) = b(16) = 1.0f;
    points({85.0f, 120.0f});
    Evaluate_Background(1);
    EXPECT_NEAR(bk(0), ref.at("chebyshev_85_120")[0], 1e-6);
    EXPECT_NEAR(bk(1), ref.at("chebyshev_85_120")[1], 1e-6);

    kind(0); // polynomial about Bkpos 40; below 0.1 x is 0.1
    b(14) = 10.0f, b(15) = 5.0f, b(16) = 0.0f;
    t::Bkpos[0] = 40.0f;
    points({80.0f, 0.05f});
    Evaluate_Background(1);
    EXPECT_NEAR(bk(0), ref.at("polynomial_80_005")[0], 1e-5);
    EXPECT_NEAR(bk(1), ref.at("polynomial_80_005")[1], 1e-5);

    kind(-4); // cosine series
    b(14) = b(15) = 1.0f;
    points({60.0f});
    Evaluate_Background(1);
    EXPECT_NEAR(bk(0), ref.at("cosine_60")[0], 1e-6);

    kind(-1); // Debye-like term on a zero polynomial; a zero distance gives A
    b(14) = b(15) = 0.0f;
    b(26) = b(32) = 1.0f;
    b(27) = 2.0f; // r2 = 0
    points({90.0f});
    Evaluate_Background(1);
    EXPECT_NEAR(bk(0), ref.at("debye_90")[0] + 2.0, 1e-6);
}

// MORE 2 or 3 adds c_k times profile k on top of the main background; other
// MORE values and profiles beyond the count add nothing.
TEST_F(Cycle_Background, AdditionalProfilesAddTheirCoefficients) {
    auto &bp = lkrn_setup_tables::Background_Profiles;
    bp.points = 3;
    bp.profiles = 2;
    bp.patterns = 1;
    bp.values = {1.0f, 2.0f, 3.0f, 10.0f, 20.0f, 30.0f};
    kind(0);
    t::Bkpos[0] = 40.0f;
    b(14) = 5.0f;
    b(291) = 2.0f;
    b(292) = 0.5f;
    points({20.0f, 30.0f, 40.0f});
    const struct {
        int more, count;
        float expected[3];
    } cases[] = {
        {2, 2, {12.0f, 19.0f, 26.0f}}, {3, 1, {7.0f, 9.0f, 11.0f}}, {1, 2, {5.0f, 5.0f, 5.0f}}};
    for (const auto &c : cases) {
        t::MORE[0] = c.more;
        t::Background_Profile_Count[0] = c.count;
        Evaluate_Background(1);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(bk(i), c.expected[i], 1e-5) << c.more << " " << i;
    }
    t::MORE[0] = 0;
    t::Background_Profile_Count[0] = 0;
    bp = {};
}

// Interpolation between (20, 100) and (60, 300), flat before the first point and
// continued flat to Thmax, the point at Thmax included.
TEST_F(Cycle_Background, InterpolatedPoints) {
    const auto ref = ct::references();
    kind(2);
    t::Background_Refined[0] = true;
    t::Background_Position[0][0] = 20.0f;
    t::Background_Position[0][1] = 60.0f;
    b(14) = 100.0f, b(15) = 300.0f;
    scan(101); // 10 ... 110
    Evaluate_Background(1);
    EXPECT_FLOAT_EQ(bk(30), ref.at("points_40_15")[0]);
    EXPECT_FLOAT_EQ(bk(5), ref.at("points_40_15")[1]);
    EXPECT_FLOAT_EQ(bk(0), 100.0f);
    EXPECT_FLOAT_EQ(bk(80), 300.0f);
    EXPECT_FLOAT_EQ(bk(100), 300.0f); // x = Thmax, not below the extra point
    EXPECT_FLOAT_EQ(t::Background_Position[0][2], 110.0f);
}

// A first background point beyond the last observation fills the pattern's
// own rows only.
TEST_F(Cycle_Background, FlatStartStopsAtTheLastPoint) {
    kind(2);
    t::Background_Refined[0] = true;
    t::Background_Position[0][0] = 100.0f;
    t::Background_Position[0][1] = 105.0f;
    b(14) = 50.0f, b(15) = 60.0f;
    scan(5);
    Evaluate_Background(1);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(bk(i), 50.0f);
    EXPECT_EQ(bk(5), -99.0f);
}

// A refinement job sets values outside [0, Y_Max] to 0 in the pattern's rows
// only (the tail of the column is not background); a calculation keeps them.
TEST_F(Cycle_Background, RefinementJobsClampToTheObservedRange) {
    kind(0);
    t::Bkpos[0] = 40.0f;
    b(14) = 0.0f, b(15) = 10.0f; // 10 (x / 40 - 1)
    t::Ymax_Observed[0] = 15.0f;
    for (int job : {0, 2}) {
        SCOPED_TRACE(job);
        t::Job[0] = job;
        points({20.0f, 60.0f, 120.0f});
        Evaluate_Background(1);
        EXPECT_FLOAT_EQ(bk(0), job == 0 ? 0.0f : -5.0f);
        EXPECT_FLOAT_EQ(bk(1), 5.0f);
        EXPECT_FLOAT_EQ(bk(2), job == 0 ? 0.0f : 20.0f);
        EXPECT_FLOAT_EQ(bk(3), -99.0f);
    }
}

TEST_F(Cycle_Background, FlagsByKind) {
    struct Case {
        int nba;
        bool points_refined, recalc, debye;
    };
    for (const Case &c :
         {Case{2, false, false, false}, Case{4, true, true, false}, Case{0, false, true, false},
          Case{-1, false, true, true}, Case{-3, false, true, false}, Case{-4, false, true, false},
          Case{-5, false, true, false}, Case{-2, false, false, false},
          Case{1, false, false, false}}) {
        SCOPED_TRACE(c.nba);
        kind(c.nba);
        t::Background_Refined[0] = c.points_refined;
        lkrn_cycle_background::Set_Background_Flags();
        EXPECT_EQ(cstate::Bkg_Recalc[0], c.recalc);
        EXPECT_EQ(cstate::Debye_Bkg[0], c.debye);
    }
}

} // namespace
