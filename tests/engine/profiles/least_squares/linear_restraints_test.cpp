/*
 * Checks how linear restraints on refined parameters enter the least-squares equations. A test
 * fills the global restraint table, sets parameter values, calls Linear_Restraints and reads back
 * the right-hand side VX, the matrix RJAC and the restraint sum. This state is global, so the
 * fixture resets it around each test. The last test runs a whole refinement in which observations,
 * restraint, inversion and shifts follow one another in each cycle.
 */
#include "engine/profiles/least_squares/general_linear_restraints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/linear_restraints.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/least_squares/normal_matrix_inversion.h"
#include "tests/engine/support/reflection_run.h"

namespace {

namespace t = lkrn_engine_tables;
namespace lr = lkrn_linear_restraints;
using lkrn_linear_restraints::Linear_Restraints;

struct Term {
    float c;
    int p;
};

// Restraint numbers start at 1, table slots at 0. Clearing the entry first drops the terms and
// calculated value of an earlier restraint. Filling an entry does not activate it: NLI must also
// reach its number.
void restraint(int i, float value, float sigma, const std::vector<Term> &terms) {
    auto &r = t::Linear_Restraint_Table[static_cast<std::size_t>(i - 1)];
    r = {};
    r.LR_Identifier = "r";
    r.LR_Value = value;
    r.LR_Sigma = sigma;
    r.LR_N_Coeff = static_cast<int>(terms.size());
    for (std::size_t j = 0; j < terms.size(); ++j) {
        r.LR_Coeff[j] = terms[j].c;
        r.LR_Param[j] = terms[j].p;
    }
}

class Linear_Restraints_Test : public testing::Test {
protected:
    void SetUp() override {
        lkrn_test::start_small_run(10, 10, 1);
        lr::Reset_Linear_Restraints();
        t::NLI = 0;
    }
    void TearDown() override {
        lr::Reset_Linear_Restraints();
        t::NLI = 0;
        lkrn_test::end_small_run();
    }
    static double &VX(int n) { return w().VX(static_cast<std::size_t>(n - 1)); }
    static double &RJAC(int n, int m) {
        return w().RJAC(static_cast<std::size_t>(n - 1), static_cast<std::size_t>(m - 1));
    }
    // VALX is indexed by the parameter number itself, unlike VX and RJAC, whose accessors subtract
    // 1.
    static float &VALX(int n) { return w().VALX(static_cast<std::size_t>(n)); }
    static lkrn_work_arrays::Work_Arrays_Type &w() { return lkrn_work_arrays::Work_Arrays; }
    // Linear_Restraints adds to what VX and RJAC already hold, so they are zeroed before each
    // build. VALX is left alone and carries the parameters from cycle to cycle.
    static void clear_equations() {
        w().VX.fill(0.0f);
        for (std::size_t j = 0; j < w().RJAC.cols(); ++j)
            for (std::size_t i = 0; i < w().RJAC.rows(); ++i)
                w().RJAC(i, j) = 0.0f;
    }
};

} // namespace

TEST_F(Linear_Restraints_Test, NoRestraintLeavesTheEquations) {
    clear_equations();
    VX(1) = 1.5f;
    RJAC(1, 1) = 2.0f;
    restraint(1, 0.0f, 0.01f, {{1.0f, 1}}); // present but not counted
    // A stale sum must come back as 0 even when there is nothing to add up.
    lr::Restraint_Sum_LR = 7.0f;
    Linear_Restraints(2.0f, 5);
    EXPECT_EQ(lr::Restraint_Sum_LR, 0.0f);
    EXPECT_EQ(VX(1), 1.5f);
    EXPECT_EQ(RJAC(1, 1), 2.0f);
}

// p3 - p5 = 0, sigma 0.01, Chi2 2: weight 20000 on the upper triangle only.
TEST_F(Linear_Restraints_Test, DifferenceOfTwoParameters) {
    clear_equations();
    VALX(3) = 1.25f;
    VALX(5) = 1.0f;
    t::NLI = 1;
    restraint(1, 0.0f, 0.01f, {{1.0f, 3}, {-1.0f, 5}});
    Linear_Restraints(2.0f, 5);
    // Target minus calculated value: 0 - (1.25 - 1.0) = -0.25. VX(3) becomes 20000 * 1 * -0.25 =
    // -5000, VX(5) +5000 through its coefficient -1, and the sum 20000 * 0.0625 = 1250.
    const float d = -0.25f;
    EXPECT_FLOAT_EQ(VX(3), 20000.0f * d);
    EXPECT_FLOAT_EQ(VX(5), -20000.0f * d);
    EXPECT_FLOAT_EQ(RJAC(3, 3), 20000.0f);
    EXPECT_FLOAT_EQ(RJAC(5, 5), 20000.0f);
    EXPECT_FLOAT_EQ(RJAC(3, 5), -20000.0f);
    EXPECT_EQ(RJAC(5, 3), 0.0f);
    EXPECT_FLOAT_EQ(t::Linear_Restraint_Table[0].LR_Calc_Value, 0.25f);
    EXPECT_FLOAT_EQ(lr::Restraint_Sum_LR, 20000.0f * d * d);
    // Doubling Chi2 doubles the weight and the sum.
    clear_equations();
    Linear_Restraints(4.0f, 5);
    EXPECT_FLOAT_EQ(RJAC(3, 3), 40000.0f);
    EXPECT_FLOAT_EQ(lr::Restraint_Sum_LR, 40000.0f * d * d);
}

// Terms on one parameter act as one with the summed coefficient; a parameter
// above the refined count, 0 or past VALX, and a restraint of sigma 0 add
// nothing to the equations.
TEST_F(Linear_Restraints_Test, TermsOutsideTheEquations) {
    clear_equations();
    VALX(2) = 1.0f;
    VALX(7) = 4.0f;
    t::NLI = 3;
    // The calculated value is (1 + 2) * 1 + 0.5 * 4 = 5: parameter 7 is not among the 5 refined
    // ones but still counts in the value, while 0 and 999 do not.
    restraint(1, 10.0f, 1.0f, {{1.0f, 2}, {2.0f, 2}, {0.5f, 7}, {1.0f, 0}, {1.0f, 999}});
    restraint(2, 1.0f, 0.0f, {{1.0f, 2}});
    restraint(3, 0.0f, 2.0f, {});
    Linear_Restraints(1.0f, 5);
    EXPECT_FLOAT_EQ(t::Linear_Restraint_Table[0].LR_Calc_Value, 3.0f + 2.0f);
    EXPECT_FLOAT_EQ(t::Linear_Restraint_Table[1].LR_Calc_Value, 1.0f);
    // At weight 1 the summed coefficient 3 gives RJAC(2,2) = 9 and VX(2) = 3 * 5 = 15.
    const float d = 10.0f - 5.0f;
    EXPECT_FLOAT_EQ(RJAC(2, 2), 9.0f);
    EXPECT_FLOAT_EQ(VX(2), 3.0f * d);
    for (int n = 1; n <= 7; ++n)
        if (n != 2) {
            EXPECT_EQ(VX(n), 0.0f) << n;
            EXPECT_EQ(RJAC(2, n), 0.0f) << n;
        }
    EXPECT_FLOAT_EQ(lr::Restraint_Sum_LR, d * d);
}

// The weighted straight line a + b x with a - b = 0 (sigma 0.01), solved cycle
// by cycle with the library's inversion: the converged a, b and Chi2 equal the
// numpy least-squares fixed point of the observations plus the restraint row
// weighted sqrt(Chi2 / sigma^2) (scripts/fixtures/make_linear_restraint_fixture.py).
TEST_F(Linear_Restraints_Test, ConvergedLineEqualsTheRestrainedLeastSquares) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/engine/linear_restraint_references.txt");
    double ra = 0, rb = 0, rchi2 = 0;
    ASSERT_TRUE(in >> ra >> rb >> rchi2);
    t::NLI = 1;
    restraint(1, 0.0f, 0.01f, {{1.0f, 1}, {-1.0f, 2}});
    lkrn_normal_matrix_inversion::Reserve_Inversion_Work(20);
    float chi2 = 0.0f;
    for (int cycle = 0; cycle < 200; ++cycle) {
        clear_equations();
        float s = 0.0f;
        for (int i = 0; i < 20; ++i) {
            // The points lie exactly on a = 3, b = 0.5, which breaks a = b, so data and restraint
            // pull against each other.
            const float x = 10.0f + static_cast<float>(i), y = 3.0f + 0.5f * x, wt = 1.0f / y;
            const float r = y - VALX(1) - VALX(2) * x;
            s += wt * r * r;
            VX(1) += wt * r;
            VX(2) += wt * r * x;
            RJAC(1, 1) += wt;
            RJAC(1, 2) += wt * x;
            RJAC(2, 2) += wt * x * x;
        }
        // 20 points less 2 parameters. Chi2 must be known before the restraint is added because it
        // scales the weight, which is why this linear problem needs cycles.
        chi2 = s / 18.0f;
        Linear_Restraints(chi2, 2);
        // Both the loop and the restraint fill only the upper triangle, so the mirroring has to
        // follow both and precede the inversion.
        RJAC(2, 1) = RJAC(1, 2);
        float cond = 0.0f;
        lkrn_normal_matrix_inversion::invert_normal_matrix(
            w().RJAC, std::span<double>(w().VX.data(), 2), 2, cond);
        // After the inversion VX holds the solution, that is, the shifts.
        VALX(1) += VX(1);
        VALX(2) += VX(2);
    }
    EXPECT_NEAR(VALX(1), ra, 1e-4 * ra);
    EXPECT_NEAR(VALX(2), rb, 1e-4 * rb);
    EXPECT_NEAR(chi2, rchi2, 1e-3 * rchi2);
    EXPECT_NEAR(lr::Restraint_Sum_LR, rchi2 / 1e-4 * (ra - rb) * (ra - rb),
                1e-2 * lr::Restraint_Sum_LR);
}
