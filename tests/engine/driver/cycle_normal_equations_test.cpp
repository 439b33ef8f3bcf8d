#include "engine/driver/cycle_normal_equations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/cw_profiles.h"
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
    static double &N(int i, int j) {
        return wa::Work_Arrays.RJAC(static_cast<std::size_t>(i), static_cast<std::size_t>(j));
    }
    static double &VX(int i) { return wa::Work_Arrays.VX(static_cast<std::size_t>(i)); }
    static std::string listing() {
        return lkrn_runtime::unit_text(lkrn_run_globals::Listing_Unit).value_or("");
    }
    std::vector<double> kept = std::vector<double>(500, 0.0);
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
        // Scaled to unit diagonal, [[1, r], [r, 1]] with r = 1/sqrt(12):
        // (1 + r) * (1 + r) / (1 - r^2) = (1 + r) / (1 - r).
        const double r = 1.0 / std::sqrt(12.0);
        EXPECT_NEAR(lkrn_run_globals::Condition_Value, (1.0 + r) / (1.0 - r), 1e-5);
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
        EXPECT_NEAR(lkrn_run_globals::Condition_Value, ref.at(key + "_scaledcond")[0],
                    1e-5 * ref.at(key + "_scaledcond")[0]);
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
// condition, and holds the member that repeats the others, the rest solved as numpy
// solves them without it, and the run goes on; a full rank with a scaled condition of 1e4 names
// nothing, though the raw condition (2e17) is far beyond that of the dependent ones.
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
        ASSERT_TRUE(Solve_Normal_Equations(n, 1.0f, kept));
        EXPECT_EQ(lkrn_cycle_normal_equations::Dependent_Set_Named(), c.line != nullptr);
        const std::string text = listing();
        if (c.line) {
            const auto &x = ref.at(key + "_held");
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR(VX(i), x[static_cast<std::size_t>(i)],
                            1e-6 * std::fabs(x[static_cast<std::size_t>(i)]))
                    << i;
            // The held member has neither shift nor standard deviation, and is named so.
            const auto held = static_cast<int>(std::find(x.begin(), x.end(), 0.0) - x.begin());
            const std::string held_line =
                " ==> Held this cycle (no shift, no standard deviation): P" +
                std::to_string(held + 1);
            EXPECT_EQ(text, std::string(c.line) + "\n" + held_line + "\n");
            EXPECT_EQ(ct::Messages, (std::vector<std::string>{c.line, held_line}));
            EXPECT_EQ(VX(held), 0.0);
            EXPECT_EQ(N(held, held), 0.0);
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

// Two copies of one parameter: the pivot vanishes, the pair is named, the second
// is held and the first takes the whole shift; the run goes on.
TEST_F(Normal_Equations, VanishingPivotHoldsTheRepeatedParameter) {
    N(0, 0) = 1.0, N(0, 1) = 1.0, N(1, 1) = 1.0;
    VX(0) = 1.0, VX(1) = 1.0;
    wa::Work_Arrays.NAMPAR.set(0, "Scale");
    wa::Work_Arrays.NAMPAR.set(1, "Bck_0_pat1");
    ASSERT_TRUE(Solve_Normal_Equations(2, 1.0f, kept));
    EXPECT_EQ(listing(), " ==> Linearly dependent parameters: Scale Bck_0_pat1\n"
                         " ==> Held this cycle (no shift, no standard deviation): Bck_0_pat1\n");
    EXPECT_NEAR(VX(0), 1.0, 1e-12);
    EXPECT_EQ(VX(1), 0.0);
    EXPECT_TRUE(lkrn_cycle_normal_equations::Dependent_Set_Named());
}

// Two copies of one parameter whose matrix the rounding of single precision left with a
// correlation short of 1 (unit diagonal, off-diagonal 1 - d): the pivot, about 2d, lies
// above the limit of an exact zero, but the correlation names the pair, which is then held
// as an exact one is; a pair the data fix (d = 2e-6) is neither named nor held. Beside an
// exact pair the strict pivots find, a rounded one is still found and held, each set by
// itself.
TEST_F(Normal_Equations, ARoundedDependenceIsHeldAsAnExactOne) {
    struct Case {
        const char *name;
        std::vector<double> d; // per pair of parameters, 1 - their off-diagonal element
        const char *listing;
    };
    const Case cases[] = {
        {"one pair, rounded",
         {1e-7},
         " ==> Linearly dependent parameters: P1 P2\n"
         " ==> Held this cycle (no shift, no standard deviation): P2\n"},
        {"one pair the data fix", {2e-6}, ""},
        {"an exact pair beside a rounded one",
         {0.0, 1e-7},
         " ==> Linearly dependent parameters: P1 P2\n"
         " ==> Linearly dependent parameters: P3 P4\n"
         " ==> Held this cycle (no shift, no standard deviation): P2 P4\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_runtime::close_unit(lkrn_run_globals::Listing_Unit);
        lkrn_runtime::open_text_unit(lkrn_run_globals::Listing_Unit);
        const int n = 2 * static_cast<int>(c.d.size());
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j)
                N(i, j) = 0.0;
            N(i, i) = 1.0;
            VX(i) = 1.0;
            wa::Work_Arrays.NAMPAR.set(static_cast<std::size_t>(i), "P" + std::to_string(i + 1));
        }
        for (int k = 0; k < n / 2; ++k)
            N(2 * k, 2 * k + 1) = 1.0 - c.d[static_cast<std::size_t>(k)];
        std::fill(kept.begin(), kept.end(), 0.0);
        ASSERT_TRUE(Solve_Normal_Equations(n, 1.0f, kept));
        EXPECT_EQ(listing(), c.listing);
        const bool held = *c.listing != '\0';
        for (int k = 0; k < n / 2; ++k) {
            if (!held) {
                // The exact solution: 1 / (2 - d) for both.
                const double x = 1.0 / (2.0 - c.d[static_cast<std::size_t>(k)]);
                EXPECT_NEAR(VX(2 * k), x, 1e-9);
                EXPECT_NEAR(VX(2 * k + 1), x, 1e-9);
                continue;
            }
            // The first of each pair takes the whole shift, the second none.
            EXPECT_NEAR(VX(2 * k), 1.0, 1e-12) << k;
            EXPECT_EQ(VX(2 * k + 1), 0.0) << k;
            EXPECT_EQ(N(2 * k + 1, 2 * k + 1), 0.0) << k;
        }
    }
}

// Restraints of weight 1e10 (a sigma of 1E-5) added to data of curvature 4 to 2e3 (the data's
// diagonal given as it was before them): a pair the restraint ties (difference fixed, sum seen by
// the data), or one the data see only as a sum whose difference the restraint fixes, is determined,
// so nothing is named, nothing held, and the shifts are the exact solution by hand. A pair the data
// see only as a sum, beside a restraint on another parameter, is still named.
TEST_F(Normal_Equations, RestraintsThatFixACombinationAreNoDependence) {
    struct Case {
        const char *name;
        std::vector<double> data;      // upper triangle of the data's matrix, row by row
        std::vector<double> restraint; // w g g^T of the restraint, the same triangle
        std::vector<double> rhs, shifts;
        const char *line; // nullptr: none
    };
    const double w = 1e10;
    // Tied: [[1e3+w, -w], [-w, 2e3+w]] x = (1e3, 2e3): x1 = x2 = 1 (the restraint gives 0).
    // Sum only: [[4+w, 4-w], [4-w, 4+w]] x = (8, 8): x1 = x2 = 1.
    const std::vector<Case> cases{
        {"tied", {1e3, 0.0, 2e3}, {w, -w, w}, {1e3, 2e3}, {1.0, 1.0}, nullptr},
        {"sum only", {4.0, 4.0, 4.0}, {w, -w, w}, {8.0, 8.0}, {1.0, 1.0}, nullptr},
        {"elsewhere",
         {4.0, 4.0, 0.0, 4.0, 0.0, 5.0},
         {0.0, 0.0, 0.0, 0.0, 0.0, w},
         {8.0, 8.0, 5.0},
         {},
         " ==> Linearly dependent parameters: P1 P2\n"
         " ==> Held this cycle (no shift, no standard deviation): P2"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int n = static_cast<int>(c.rhs.size());
        std::vector<double> diagonal;
        std::size_t k = 0;
        for (int i = 0; i < n; ++i) {
            wa::Work_Arrays.NAMPAR.set(static_cast<std::size_t>(i), "P" + std::to_string(i + 1));
            VX(i) = c.rhs[static_cast<std::size_t>(i)];
            for (int j = i; j < n; ++j, ++k) {
                N(i, j) = c.data[k] + c.restraint[k];
                if (j > i)
                    N(j, i) = 0.0;
                else
                    diagonal.push_back(c.data[k]);
            }
        }
        ct::Messages.clear();
        lkrn_runtime::close_unit(lkrn_run_globals::Listing_Unit);
        lkrn_runtime::open_text_unit(lkrn_run_globals::Listing_Unit);
        std::fill(kept.begin(), kept.end(), 0.0);
        ASSERT_TRUE(Solve_Normal_Equations(n, 1.0f, kept, {}, diagonal));
        EXPECT_EQ(lkrn_cycle_normal_equations::Dependent_Set_Named(), c.line != nullptr);
        if (c.line) {
            EXPECT_EQ(listing(), std::string(c.line) + "\n");
            continue;
        }
        EXPECT_EQ(listing(), "");
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(VX(i), c.shifts[static_cast<std::size_t>(i)], 1e-4) << i;
    }
}

// Six Chebyshev terms over 2.5-25 of a 0.5-60 domain, summed point by point as the
// pass sums them: the block is conditioned at 5e8 once scaled, where single-precision
// sums move the solution by more than itself. The shifts agree with numpy's
// double-precision solution of the same sums.
TEST_F(Normal_Equations, PartialBackgroundBlockAgainstNumpy) {
    const auto ref = ct::references();
    const int n = 6, points = 2251;
    ct::allocate(1, points, 10, n);
    lkrn_runtime::close_unit(lkrn_run_globals::Listing_Unit);
    lkrn_runtime::open_text_unit(lkrn_run_globals::Listing_Unit);
    lkrn_engine_tables::W_PAT[0] = 1.0f;
    auto &pa = wa::Point_Arrays;
    std::array<float, n> D{};
    for (int i = 0; i < points; ++i) {
        const double x = 2.5 + 0.01 * i, t = 2.0 * (x - 0.5) / 59.5 - 1.0;
        std::array<double, n> T{1.0, t};
        for (std::size_t k = 2; k < T.size(); ++k)
            T[k] = 2.0 * t * T[k - 1] - T[k - 2];
        for (std::size_t k = 0; k < T.size(); ++k)
            D[k] = static_cast<float>(T[k]);
        const float y = static_cast<float>(200.0 + 60.0 * std::exp(-x / 8.0) + 5.0 * std::sin(x));
        const auto ii = static_cast<std::size_t>(i);
        pa.Y(ii, 0) = y;
        pa.VAR(ii, 0) = y;
        pa.BK(ii, 0) = 0.0f;
        lkrn_cw_profiles::Add_Point_To_Normal_Equations(i + 1, 1, 0.0f, D.data(), n);
    }
    ASSERT_TRUE(Solve_Normal_Equations(n, 1.0f, kept));
    const auto &x = ref.at("partial_chebyshev_shifts");
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(VX(i), x[static_cast<std::size_t>(i)],
                    1e-5 * std::fabs(x[static_cast<std::size_t>(i)]))
            << i;
    const double cond = ref.at("partial_chebyshev_scaledcond")[0];
    EXPECT_NEAR(lkrn_run_globals::Condition_Value, cond, 1e-3 * cond);
    EXPECT_FALSE(lkrn_cycle_normal_equations::Dependent_Set_Named());
}

} // namespace
