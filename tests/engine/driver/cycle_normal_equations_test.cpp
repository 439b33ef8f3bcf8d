#include "engine/driver/cycle_normal_equations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "tests/engine/driver/cycles_test_support.h"

namespace {

namespace ct = lkrn_cycles_test;
namespace wa = lkrn_work_arrays;
using lkrn_cycle_normal_equations::Solve_Normal_Equations;

class Normal_Equations : public ::testing::Test {
protected:
    void SetUp() override {
        ct::install_recording_roles();
        ct::allocate(1, 10, 10, 500);
        lkrn_runtime::open_text_unit(lkrn_run_globals::Listing_Unit);
    }
    void TearDown() override { lkrn_runtime::close_unit(lkrn_run_globals::Listing_Unit); }
    static float &N(int i, int j) {
        return wa::Work_Arrays.RJAC(static_cast<std::size_t>(i), static_cast<std::size_t>(j));
    }
    static float &VX(int i) { return wa::Work_Arrays.VX(static_cast<std::size_t>(i)); }
    static std::string listing() {
        return lkrn_runtime::unit_text(lkrn_run_globals::Listing_Unit).value_or("");
    }
    std::vector<float> kept = std::vector<float>(500, 0.0f);
};

// [[4,1],[1,3]] from its upper triangle, b = (1, 2); numpy: solve, inv, norms.
TEST_F(Normal_Equations, TwoByTwoAgainstNumpy) {
    for (float chi2 : {0.5f, 2.0f}) {
        N(0, 0) = 4.0f, N(0, 1) = 1.0f, N(1, 1) = 3.0f, N(1, 0) = 0.0f;
        VX(0) = 1.0f, VX(1) = 2.0f;
        std::fill(kept.begin(), kept.end(), 0.0f);
        ASSERT_TRUE(Solve_Normal_Equations(2, chi2, kept));
        const float s = chi2 < 1.0f ? 1.0f : chi2;
        EXPECT_NEAR(VX(0), 0.090909f, 1e-6f);
        EXPECT_NEAR(VX(1), 0.636364f, 1e-6f);
        EXPECT_NEAR(N(0, 0), s * 0.272727f, 1e-6f);
        EXPECT_NEAR(N(0, 1), s * -0.090909f, 1e-6f);
        EXPECT_NEAR(N(1, 0), s * -0.090909f, 1e-6f);
        EXPECT_NEAR(N(1, 1), s * 0.363636f, 1e-6f);
        EXPECT_NEAR(lkrn_run_globals::Condition_Value, 2.272727f, 1e-5f);
        EXPECT_EQ(kept[0], VX(0));
        EXPECT_EQ(kept[1], VX(1));
    }
}

// Random symmetric positive-definite systems: solution, inverse diagonal and
// condition number within 1e-5 of numpy.
TEST_F(Normal_Equations, LargeSystemsAgainstNumpy) {
    const auto ref = ct::references();
    for (int n : {50, 500}) {
        SCOPED_TRACE(n);
        std::vector<float> a, b;
        ct::spd_system(n, a, b);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                N(i, j) = i <= j ? a[static_cast<std::size_t>(i + n * j)] : 0.0f;
        for (int i = 0; i < n; ++i)
            VX(i) = b[static_cast<std::size_t>(i)];
        std::fill(kept.begin(), kept.end(), 0.0f);
        ASSERT_TRUE(Solve_Normal_Equations(n, 0.0f, kept));
        const std::string key = "spd" + lkrn_runtime::int_text(n);
        const auto &x = ref.at(key + "_x");
        const auto &d = ref.at(key + "_invdiag");
        ASSERT_EQ(x.size(), static_cast<std::size_t>(n));
        double worst = 0.0;
        for (int i = 0; i < n; ++i) {
            const auto ii = static_cast<std::size_t>(i);
            worst = std::max(worst, std::fabs(VX(i) - x[ii]) / std::fabs(x[ii]));
            worst = std::max(worst, std::fabs(N(i, i) - d[ii]) / d[ii]);
        }
        EXPECT_LT(worst, 1e-5);
        EXPECT_NEAR(lkrn_run_globals::Condition_Value, ref.at(key + "_cond")[0],
                    1e-5 * ref.at(key + "_cond")[0]);
    }
}

// One parameter: the reciprocal, condition 1, and no damping of a first shift
// of either sign.
TEST_F(Normal_Equations, OneParameterFirstShiftsStand) {
    for (float b : {1.0f, -1.0f}) {
        N(0, 0) = 1.0f;
        VX(0) = b;
        kept[0] = 0.0f;
        ASSERT_TRUE(Solve_Normal_Equations(1, 0.5f, kept));
        EXPECT_EQ(VX(0), b);
        EXPECT_EQ(kept[0], b);
        EXPECT_EQ(N(0, 0), 1.0f);
        EXPECT_EQ(lkrn_run_globals::Condition_Value, 1.0f);
    }
}

// Against a kept shift of +1: a reversal of 0.75 or more is halved and the kept
// shift stays; a smaller one, or one of the same sign, is taken and kept.
TEST_F(Normal_Equations, OscillatingShiftsAreHalved) {
    struct Case {
        float shift, result, kept_after;
    };
    for (const Case &c : {Case{-0.75f, -0.375f, 1.0f}, Case{-2.0f, -1.0f, 1.0f},
                          Case{-0.7f, -0.7f, -0.7f}, Case{3.0f, 3.0f, 3.0f}}) {
        SCOPED_TRACE(c.shift);
        N(0, 0) = 1.0f;
        VX(0) = c.shift;
        kept[0] = 1.0f;
        ASSERT_TRUE(Solve_Normal_Equations(1, 0.0f, kept));
        EXPECT_EQ(VX(0), c.result);
        EXPECT_EQ(kept[0], c.kept_after);
    }
}

// Matrices of scripts/fixtures/cycles_normal_equations.py, with numpy's rank of each
// scaled to unit diagonal: a rank below the order names the set, whatever the raw
// condition; a full rank with a scaled condition of 1e4 names nothing, though the raw
// condition (2e17) is far beyond that of the dependent ones.
TEST_F(Normal_Equations, DependentParametersAreNamed) {
    const auto ref = ct::references();
    struct Case {
        const char *key;
        const char *line; // nullptr: no line
    };
    for (const Case &c :
         {Case{"sum3", " ==> Linearly dependent parameters: P1 P2 P3"},
          Case{"pair5", " ==> Linearly dependent parameters: P2 P4"}, Case{"cond1e4", nullptr}}) {
        SCOPED_TRACE(c.key);
        const std::string key = std::string("dep_") + c.key;
        const auto &m = ref.at(key + "_matrix");
        const int n = static_cast<int>(std::lround(std::sqrt(static_cast<double>(m.size()))));
        ASSERT_EQ(ref.at(key + "_rank")[0] < n, c.line != nullptr);
        for (int i = 0; i < n; ++i) {
            wa::Work_Arrays.NAMPAR.set(static_cast<std::size_t>(i), "P" + std::to_string(i + 1));
            VX(i) = 1.0f;
            for (int j = 0; j < n; ++j)
                N(i, j) =
                    i <= j ? static_cast<float>(m[static_cast<std::size_t>(i * n + j)]) : 0.0f;
        }
        ct::Messages.clear();
        lkrn_runtime::close_unit(lkrn_run_globals::Listing_Unit);
        lkrn_runtime::open_text_unit(lkrn_run_globals::Listing_Unit);
        std::fill(kept.begin(), kept.end(), 0.0f);
        try {
            Solve_Normal_Equations(n, 1.0f, kept);
        } catch (const lkrn_runtime::Program_Stop &) {
            // an exact zero pivot still stops the run, after the set was named
        }
        const std::string text = listing();
        if (c.line) {
            EXPECT_EQ(text.substr(0, text.find('\n')), c.line);
            ASSERT_FALSE(ct::Messages.empty());
            EXPECT_EQ(ct::Messages[0], std::string(c.line));
        } else {
            EXPECT_EQ(text.find("dependent"), std::string::npos) << text;
            EXPECT_TRUE(ct::Messages.empty());
        }
    }
}

TEST_F(Normal_Equations, ZeroDiagonalNamesTheParameter) {
    wa::Work_Arrays.NAMPAR.set(1, "Scale");
    N(0, 0) = 2.0f, N(0, 1) = 0.0f, N(1, 1) = 0.0f;
    VX(0) = 1.0f, VX(1) = 1.0f;
    EXPECT_FALSE(Solve_Normal_Equations(2, 1.0f, kept));
    EXPECT_EQ(listing(), " ==> Singular matrix!!, problem with parameter no.:    2 ->Scale\n");
    EXPECT_EQ(ct::Messages,
              (std::vector<std::string>{" ==> Singular matrix!!, problem with Scale no.:|2",
                                        "STOP Singular Matrix!!|0"}));
    EXPECT_EQ(VX(0), 1.0f); // no shift of this cycle
}

TEST_F(Normal_Equations, VanishingPivotStopsTheRun) {
    N(0, 0) = 1.0f, N(0, 1) = 1.0f, N(1, 1) = 1.0f;
    VX(0) = 1.0f, VX(1) = 1.0f;
    wa::Work_Arrays.NAMPAR.set(0, "Scale");
    wa::Work_Arrays.NAMPAR.set(1, "Bck_0_pat1");
    EXPECT_THROW(Solve_Normal_Equations(2, 1.0f, kept), lkrn_runtime::Program_Stop);
    // The second column has no pivot left: its parameter repeats the first.
    EXPECT_EQ(listing(), " ==> Linearly dependent parameters: Scale Bck_0_pat1\n"
                         " ==> Singular matrix!!, fix some parameters!\n"
                         " ==> Singular matrix!!, problem with parameter no.:    2 ->Bck_0_pat1\n");
}

} // namespace
