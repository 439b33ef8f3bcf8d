/*
 * Checks the preferred-orientation factors of the CW, TOF and EDS routines, and the derivatives
 * they update, against tabulated values, closed forms and central differences. The fixture sets
 * the dimensions and allocates the work arrays, after which a test writes model number, parameters
 * and axes into the shared engine tables. correct() hands one reflection to the chosen routine,
 * which multiplies the factor it is given. The CW routine also leaves its correction in CORR, and
 * with the derivative flag set the entries of DERIV for the refined parameters are updated in
 * place.
 */
#include "engine/profiles/preferred_orientation.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/profile_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/intensity_corrections.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/engine/support/capture_roles.h"
#include "tests/support/number_table.h"

namespace po = lkrn_preferred_orientation;
namespace et = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;

namespace {

// Picks the routine that correct() calls; the three accept different sets of models.
enum class Member { CW, TOF, EDS };

// SQ is 1/d^2 and s2 a quarter of it, which is (sin theta / lambda)^2. t is sin^2 theta for a
// wavelength of 1.5406 unless a test replaces it.
struct Reflection {
    float h[3];
    lkrn_vec3::Mat3 Q{};
    float SQ = 0, s2 = 0, t = 0;
};

class PreferredOrientation : public ::testing::Test {
protected:
    void SetUp() override {
        lkrn_test::install_capture_roles();
        auto &d = lkrn_run_dimensions::Run_Dimensions;
        // The dimensions come before Allocate_Work_Arrays, which takes no arguments and relies on
        // them.
        d.NPATT = 1;
        d.MaxPOINT = 10;
        d.MaxREFLX = 4;
        d.MaxPARAM = 30;
        d.MaxOVERL = 4;
        d.NPTS[0] = 10;
        lkrn_run_state::Reset_Run_State();
        wa::Deallocate_Work_Arrays();
        wa::Allocate_Work_Arrays();
        lkrn_run_globals::Refined_Parameter_Count = 0;
        // Unequal weights let a test tell component 2 from component 1.
        et::Lambda_Weight[0] = {1.0f, 0.5f};
    }
    void TearDown() override { wa::Deallocate_Work_Arrays(); }

    // Returns a reference into the table, so a value written through it is what the next call of
    // correct() works with.
    static float &slot(int s) { return et::Phase_Param_Table.value(1, s, 1); }
    static float &glob(int s) { return et::Pattern_Globals.value(1, s); }
    static void group(const char *symbol) {
        lkrn_crystallographic_symmetry::Set_SpaceGroup(symbol, et::Phase_Symmetry[0].Space_Group);
    }
    // Axes are numbered from 1, whereas the array starts at 0.
    static void axis(int i, float x, float y, float z) {
        et::PO_Directions[0][0][static_cast<std::size_t>(i - 1)] = {x, y, z, 0.0f};
    }
    // c holds the coefficients of h^2, k^2, l^2, kl, hl and hk in 1/d^2. The cross terms already
    // contain their factor 2, so each goes into one triangle of Q only. Hexagonal with (1 2 3)
    // gives 0.04930966 * 7 + 0.01524158 * 9 = 0.48234, hence s2 = 0.12059.
    static Reflection reflection(const float c[6], float h, float k, float l) {
        Reflection r{{h, k, l}};
        r.Q(0, 0) = c[0];
        r.Q(1, 1) = c[1];
        r.Q(2, 2) = c[2];
        r.Q(1, 2) = c[3];
        r.Q(0, 2) = c[4];
        r.Q(0, 1) = c[5];
        r.SQ =
            c[0] * h * h + c[1] * k * k + c[2] * l * l + c[3] * k * l + c[4] * h * l + c[5] * h * k;
        r.s2 = r.SQ / 4.0f;
        r.t = r.s2 * 1.5406f * 1.5406f;
        return r;
    }
    // The factor 1 multiplied by the member's correction of reflection 1.
    static float correct(Member who, const Reflection &r, float factor = 1.0f, int component = 1,
                         int derivative = 0) {
        // factor goes in by reference and comes back multiplied. The component and t reach the CW
        // routine only, so they have no influence on the other two.
        switch (who) {
        case Member::CW:
            po::Pref_Orient_CW(1, component, 1, 1, r.SQ, r.s2, r.h, r.Q, r.t, factor, derivative);
            break;
        case Member::TOF:
            po::Pref_Orient_TOF(1, 1, 1, r.SQ, r.s2, r.h, r.Q, factor, derivative);
            break;
        case Member::EDS:
            po::Pref_Orient_EDS(1, 1, 1, r.SQ, r.s2, r.h, r.Q, factor, derivative);
            break;
        }
        return factor;
    }
};

// The hk coefficient equals that of h^2 because the reciprocal axes of a hexagonal cell meet at 60
// degrees, and 2 * cos 60 = 1.
const float Hexagonal[6] = {0.04930966f, 0.04930966f, 0.01524158f, 0.0f, 0.0f, 0.04930966f};

// Every model against factors computed from gemmi's operators and Cartesian
// geometry, in three crystal systems.
TEST_F(PreferredOrientation, ModelsAgainstIndependentGeometry) {
    const char *groups[] = {"", "P 63/m", "P 1 21/c 1", "P 3 2 1"};
    const auto rows = test_support::read_number_table("profiles/orientation_cases.txt");
    ASSERT_EQ(rows.size(), 11u);
    for (const auto &row : rows) {
        group(groups[static_cast<int>(row[0])]);
        float c[6];
        for (int j = 0; j < 6; ++j)
            c[j] = static_cast<float>(row[7 + static_cast<std::size_t>(j)]);
        Reflection r = reflection(c, static_cast<float>(row[13]), static_cast<float>(row[14]),
                                  static_cast<float>(row[15]));
        et::Nor[0] = static_cast<int>(row[16]);
        slot(12) = static_cast<float>(row[17]);
        slot(13) = static_cast<float>(row[18]);
        r.t = static_cast<float>(row[19]);
        et::Phase_Pattern[0][0].N_Int_steps = static_cast<int>(row[20]);
        const int n = static_cast<int>(row[21]);
        et::Phase_Pattern[0][0].naxes = n;
        for (int i = 1; i <= 5; ++i) {
            // Each axis takes five columns, three coordinates and two parameters. Axis 2 starts at
            // column 27 and fills slots 87 and 88.
            const std::size_t b = 22 + 5 * static_cast<std::size_t>(i - 1);
            axis(i, static_cast<float>(row[b]), static_cast<float>(row[b + 1]),
                 static_cast<float>(row[b + 2]));
            slot(83 + 2 * i) = static_cast<float>(row[b + 3]);
            slot(84 + 2 * i) = static_cast<float>(row[b + 4]);
        }
        const float expected = static_cast<float>(row.back());
        EXPECT_NEAR(correct(Member::CW, r), expected, 2e-6f * expected)
            << "group " << row[0] << " nor " << row[16] << " hkl " << row[13] << row[14] << row[15];
        // With an incoming factor of 1 the stored correction equals the returned factor, and
        // repeating the call must reproduce it exactly.
        EXPECT_EQ(wa::Reflection_Arrays.CORR(0, 0), correct(Member::CW, r));
        // The TOF routine stops on model 3, as ModelsAMemberLacksStop checks, so rows with higher
        // models are compared for CW alone.
        if (et::Nor[0] <= 2) {
            EXPECT_NEAR(correct(Member::TOF, r), expected, 2e-6f * expected);
        }
    }
}

TEST_F(PreferredOrientation, EdgeCases) {
    group("P 63/m");
    axis(1, 0.0f, 0.0f, 1.0f);
    const Reflection r = reflection(Hexagonal, 1, 2, 3);
    // No model: the overall temperature factor alone, and CORR is that factor.
    et::Nor[0] = 1;
    slot(2) = 0.4f;
    // Slot 2 enters as exp(-2 * 0.4 * s2) = exp(-0.8 * 0.12059) = 0.908. The incoming 3 becomes
    // 2.724, while CORR keeps 0.908.
    EXPECT_FLOAT_EQ(correct(Member::CW, r, 3.0f), 3.0f * std::exp(-0.8f * r.s2));
    EXPECT_FLOAT_EQ(wa::Reflection_Arrays.CORR(0, 0), std::exp(-0.8f * r.s2));
    // Component 2 carries the wavelength weight.
    EXPECT_FLOAT_EQ(correct(Member::CW, r, 1.0f, 2), 0.5f * std::exp(-0.8f * r.s2));
    slot(2) = 0.0f;
    // March-Dollase with G1 = 1 leaves every reflection alone.
    slot(12) = 1.0f;
    slot(13) = 0.2f;
    for (const auto &h : {std::array<float, 3>{1, 2, 3}, {1, 0, 0}, {0, 0, 2}, {4, -1, 1}})
        EXPECT_NEAR(correct(Member::CW, reflection(Hexagonal, h[0], h[1], h[2])), 1.0f, 1e-6f);
    // The exponential model for (hk0), perpendicular to [001]: alpha^2 = (pi/2)^2.
    et::Nor[0] = 0;
    slot(12) = 0.3f;
    slot(13) = 0.1f;
    // The form is G2 + (1 - G2) * exp(G1 * alpha^2), here 0.1 + 0.9 * exp(0.7402) = 1.987.
    EXPECT_FLOAT_EQ(correct(Member::CW, reflection(Hexagonal, 2, 1, 0)),
                    0.1f + 0.9f * std::exp(0.3f * 2.4674013f));
    EXPECT_FLOAT_EQ(correct(Member::EDS, reflection(Hexagonal, 2, 1, 0)),
                    0.1f + 0.9f * std::exp(0.3f * 2.4674013f));
    // With the reduced operators alone, a centric group gives the same mean.
    et::Nor[0] = 1;
    slot(12) = 0.8f;
    const float all = correct(Member::CW, r);
    // Opposite reflections have the same cos^2 with the axis, so leaving out the inverted
    // operators does not change the average.
    et::Reduced_Ops_Flag[0] = true;
    EXPECT_FLOAT_EQ(correct(Member::CW, r), all);
    // The energy-dispersive member takes the reflection alone.
    const float c2 = 9.0f * 0.01524158f / r.SQ; // l^2 c*^2 / (1/d^2)
    // c2 is 0.13717 / 0.48234 = 0.2844, so w = 0.1820 + 0.8945 = 1.0765 and the factor about
    // 0.906; slot 13 still holds 0.1.
    const float w = 0.64f * c2 + std::fabs(1.0f - c2) / 0.8f;
    EXPECT_NEAR(correct(Member::EDS, r), 0.1f + 0.9f * std::pow(w, -1.5f), 1e-6f);
}

TEST_F(PreferredOrientation, ModelsAMemberLacksStop) {
    group("P 63/m");
    axis(1, 0.0f, 0.0f, 1.0f);
    const Reflection r = reflection(Hexagonal, 1, 2, 3);
    struct Case {
        Member who;
        int nor;
        float g1;
        int npar;
        const char *text;
    };
    // With G1 = 0.2 the stop comes from computing the factor itself. With G1 = 0 there is no
    // orientation to compute, and the stop needs a refined count of 1 as well as the derivative
    // flag.
    const Case cases[] = {
        {Member::CW, 4, 0.2f, 0, " Illegal value of NORI  "},
        {Member::CW, -1, 0.2f, 0, " Illegal value of NORI  "},
        {Member::TOF, 3, 0.2f, 0, " Illegal value of NORI for TOF "},
        {Member::TOF, 5, 0.2f, 0, " Illegal value of NORI  "},
        {Member::EDS, 2, 0.2f, 0, " P.Orient. Model not available "},
        {Member::EDS, 3, 0.2f, 0, " Illegal value of NORI  "},
        // No orientation at all, but a model outside the member in the derivative step.
        {Member::CW, -1, 0.0f, 1, " P.Orient. Model not available "},
        {Member::EDS, 2, 0.0f, 1, " P.Orient. Model not available "},
    };
    for (const Case &c : cases) {
        et::Nor[0] = c.nor;
        slot(12) = c.g1;
        lkrn_run_globals::Refined_Parameter_Count = c.npar;
        // Only the last message is checked, so one left by the previous case must not be there to
        // satisfy the comparison.
        lkrn_test::Captured_Messages.clear();
        EXPECT_THROW(correct(c.who, r, 1.0f, 1, 1), lkrn_runtime::Program_Stop) << c.text;
        ASSERT_FALSE(lkrn_test::Captured_Messages.empty());
        EXPECT_EQ(lkrn_test::Captured_Messages.back(), c.text);
    }
}

// One refined value: where it lives and its multiplier.
struct Orientation_Refined_Value {
    // Yields a reference, so the test can vary the stored value in place.
    std::function<float &()> at;
    float m;
};

TEST_F(PreferredOrientation, DerivativesEqualCentralDifferences) {
    group("P 1 21/c 1");
    const float mono[6] = {0.04083677f, 0.02601457f, 0.01993178f, 0.0f, 0.01380397f, 0.0f};
    const Reflection r = reflection(mono, 2, 1, 3);
    axis(1, 1.0f, 0.0f, 1.0f);
    axis(2, 0.0f, 1.0f, 0.0f);
    axis(3, 0.0f, 0.0f, 1.0f);
    int n = 0;
    std::vector<Orientation_Refined_Value> values;
    // Numbers are handed out in the order of the pushes, so values[p] has parameter number p + 1
    // and its derivative stands at DERIV(p). This pairing breaks if a number is assigned without a
    // matching push.
    auto refine_slot = [&](int s, float m) {
        et::Phase_Param_Numbers[et::Phase_Param_Table_Type::index(1, s, 1)] = ++n;
        et::Phase_Param_Table.code(1, s, 1) = m;
        values.push_back({[s]() -> float & { return slot(s); }, m});
    };
    auto refine_glob = [&](int s, float m) {
        et::Pattern_Param_Numbers[et::Pattern_Globals_Type::index(1, s)] = ++n;
        et::Pattern_Globals.code(1, s) = m;
        values.push_back({[s]() -> float & { return glob(s); }, m});
    };
    slot(2) = 0.3f;
    slot(12) = 0.85f;
    slot(13) = 0.1f;
    refine_slot(2, 1.0f);
    refine_slot(12, -1.0f);
    refine_slot(13, 0.5f);
    const float md[3] = {0.9f, 1.1f, 0.7f}, fr[2] = {0.2f, 0.5f};
    for (int i = 1; i <= 3; ++i) {
        slot(83 + 2 * i) = md[i - 1];
        refine_slot(83 + 2 * i, i == 2 ? -1.0f : 1.0f);
        // fr has two entries, so the third axis gets no fraction of its own here.
        if (i < 3) {
            slot(84 + 2 * i) = fr[i - 1];
            refine_slot(84 + 2 * i, 1.0f);
        }
    }
    // Microabsorption and the weight of component 2.
    et::MORE[0] = 1;
    glob(10) = 0.1f;
    glob(11) = 0.3f;
    glob(12) = 0.2f;
    refine_glob(10, 1.0f);
    refine_glob(11, 1.0f);
    refine_glob(12, -0.5f);
    // This value lives in Lambda_Weight and not among the pattern globals, so it is registered by
    // hand; refine_glob would make the test vary glob(13) instead.
    et::Pattern_Param_Numbers[et::Pattern_Globals_Type::index(1, 13)] = ++n;
    et::Pattern_Globals.code(1, 13) = 1.0f;
    values.push_back({[]() -> float & { return et::Lambda_Weight[0][1]; }, 1.0f});
    // Time-of-flight absorption and extinction.
    slot(41) = 0.3f;
    slot(42) = 0.05f;
    slot(17) = 40.0f;
    refine_slot(41, 1.0f);
    refine_slot(42, 1.0f);
    refine_slot(17, 1.0f);
    glob(9) = 1.6f;
    // Column 3 takes the d-spacing, here 1 / sqrt(0.45157) = 1.488.
    wa::Reflection_Arrays.REFS(0, 3, 0) = 1.0f / std::sqrt(r.SQ);
    wa::Reflection_Arrays.FF(0, 0) = 2.0e4f;
    et::Phase_Cell_Volume[0][0][0] = 223.9f;
    lkrn_intensity_corrections::Absorption_Coeffs_MuR(1, 0.8f);
    // n has reached 15, within the MaxPARAM of 30 set by the fixture. The count must be in place
    // before derivatives are requested.
    lkrn_run_globals::Refined_Parameter_Count = n;
    et::Phase_Pattern[0][0].naxes = 3;
    et::Phase_Pattern[0][0].N_Int_steps = 8;
    struct Case {
        Member who;
        int nor, component, iabscor;
    };
    const Case cases[] = {{Member::CW, 0, 1, 0},  {Member::CW, 1, 2, 0},  {Member::CW, 2, 1, 0},
                          {Member::CW, 3, 2, 0},  {Member::TOF, 1, 1, 1}, {Member::TOF, 2, 1, 4},
                          {Member::TOF, 0, 1, 2}, {Member::EDS, 0, 1, 0}, {Member::EDS, 1, 1, 0}};
    const float F0 = 250.0f;
    auto &D = wa::Work_Arrays.DERIV;
    for (const Case &c : cases) {
        et::Nor[0] = c.nor;
        et::Iabscor[0] = c.iabscor;
        // A start value other than zero exposes both parts of the product rule: with F = F0 * C,
        // an entry becomes 0.5 * C plus the change due to C. The refill is needed for each case
        // because the routine updates the entries in place.
        for (int j = 0; j < n; ++j)
            D(static_cast<std::size_t>(j)) = 0.5f;
        const float F = correct(c.who, r, F0, c.component, 1);
        const float C = F / F0;
        // Copied so that the comparison does not depend on what the evaluations below do to the
        // array.
        std::vector<float> deriv(D.data(), D.data() + n);
        for (std::size_t p = 0; p < values.size(); ++p) {
            float &v = values[p].at();
            // The step is relative with a floor, so a small value still gets a usable one: 0.1
            // gives 1e-4, and 0.05 or less gives 5e-5.
            const float h = 1e-3f * std::max(std::fabs(v), 0.05f);
            // The derivative is taken by the parameter, which moves the value by its multiplier.
            // Slot 13 holds 0.1 with m = 0.5, so a step of 1e-4 changes it by 5e-5.
            v += values[p].m * h;
            const float up = correct(c.who, r, F0, c.component, 0);
            v -= 2.0f * values[p].m * h;
            const float dn = correct(c.who, r, F0, c.component, 0);
            // Puts the value back, up to rounding, so that the next one is varied around the same
            // state.
            v += values[p].m * h;
            const float fd = (up - dn) / (2.0f * h);
            // All values are checked in each case. One without effect there gives fd = 0, and its
            // entry must still equal 0.5 * C; the tolerance term in F leaves room for rounding
            // then.
            EXPECT_NEAR(deriv[p] - 0.5f * C, fd, 2e-3f * std::fabs(fd) + 2e-3f * F)
                << "member " << static_cast<int>(c.who) << " nor " << c.nor << " value " << p;
        }
    }
}

} // namespace
