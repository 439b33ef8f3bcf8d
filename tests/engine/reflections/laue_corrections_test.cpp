// Corrections of one Laue observation and the Chebyshev wavelength curve:
// the edge cases as one table, every model derivative against the central
// difference of ln CORR, and T_n against numpy.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/reflections/laue_corrections.h"
#include "laue_fixture.h"

namespace {

namespace t = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;
namespace lt = lkrn_laue_tables;
namespace rs = lkrn_results_state;
namespace lcor = lkrn_laue_corrections;
using lkrn_vec3::Vec3;

// Tests put one observation of phase 1 in row E, set the model switches and parameters through the
// accessors, and read back what corr() returns. The accessors return references into the engine
// tables, so a test can also keep a pointer to a parameter and step it.
class Laue_Corrections_Test : public lkrn_test::Laue_Fixture {
protected:
    static constexpr int E = MaxR; // the observation
    void SetUp() override {
        Laue_Fixture::SetUp();
        // A factor of 1 is neutral. The observation's results land in entry 0, which EdgeCases
        // reads back.
        for (auto *v : {&lt::CORR_FLUX, &lt::CORR_EFF, &lt::CORR_EXT, &lt::CORR_ABS})
            v->assign(2, 1.0f);
        lt::CORR_LAMBDA.assign(2, 0.0f);
        lt::CORR_HKL.assign(2, {0, 0, 0});
        auto &ra = wa::Reflection_Arrays;
        // Deliberately usable as a marker: the default sin(theta) of 0.36 would give 1 / 0.1296 =
        // 7.716, so an expected value with 7.5 shows that the stored number is used.
        ra.REFS(row(E), 2, 0) = 7.5f; // 1 / sin^2(theta)
        // In degrees; it enters the expected values as 1/cos(20 deg).
        ra.BETI(row(E), 0) = 20.0f;
    }
    // The defaults give sin(theta) = 0.3 * 1.2 = 0.36, the default s of extinction(). DERIV is
    // cleared first, so what a test reads there comes from this call alone.
    static float corr(const Vec3 &v = {1, 2, 3}, float stl = 0.3f, float lambda = 1.2f,
                      float F2 = 50.0f) {
        for (int j = 0; j < NPar; ++j)
            wa::Work_Arrays.DERIV(static_cast<std::size_t>(j)) = 0.0f;
        lcor::Laue_Corrections(1, E, 1, v, stl, lambda, F2, 1);
        return wa::Reflection_Arrays.CORR(row(E), 0);
    }
    static float &phase_slot(int s) { return t::Phase_Param_Table.value(1, s, 1); }
    static int &phase_number(int s) {
        return t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, s, 1)];
    }
    static float &global(int n) { return t::Pattern_Globals.value(1, n); }
    static int &global_number(int n) {
        return t::Pattern_Param_Numbers[t::Pattern_Globals_Type::index(1, n)];
    }
};

constexpr float Deg = 3.14159265358979f / 180.0f;

// y = 1/sqrt(1 + x E) with E = 0.001 F2 lambda^3 / sin(2 theta). With the defaults E = 0.0864 /
// 0.6717 = 0.1286, so x = 0.01 gives y = 0.99936. s is not derived from lambda: a caller who
// changes lambda must pass the matching s.
float extinction(float x, float F2 = 50.0f, float lambda = 1.2f, float s = 0.36f) {
    const float E = 0.001f * F2 * lambda * lambda * lambda / std::sin(2.0f * std::asin(s));
    return 1.0f / std::sqrt(1.0f + x * E);
}

// The cases run in order and parameters are not reset between them, so a case may depend on what
// an earlier prepare() left in the tables.
TEST_F(Laue_Corrections_Test, EdgeCases) {
    struct Case {
        const char *name;
        int inc, abs_model, det, ext;
        std::function<void()> prepare;
        Vec3 v;
        float lambda;
        float expected;
    };
    const float cb = std::cos(20.0f * Deg);
    // The scaled wavelength, here -0.667. As x0 is 0, the first Chebyshev difference is x1 itself
    // and the flux is exp(-0.5 * x1) = exp(0.333) = 1.396.
    const float x1 = 2.0f * (1.2f - 2.0f) / 2.4f; // band 0.8-3.2, norm 2.0: x0 = 0
    const std::vector<Case> cases = {
        {"no model: the extinction factor alone",
         0,
         0,
         0,
         1,
         [] { phase_slot(13) = 0.01f; },
         {1, 2, 3},
         1.2f,
         extinction(0.01f)},
        {"absorption model alone: Lorentz, extinction, 1/cos(Nu)",
         0,
         1,
         0,
         1,
         [] { phase_slot(13) = 0.01f; },
         {1, 2, 3},
         1.2f,
         7.5f * extinction(0.01f) / cb},
        {"null vector: c0 only", 0, 1, 0, 1, [] { phase_slot(13) = 0.01f; }, {0, 0, 0}, 1.2f, 7.5f},
        {"spectrum 0.5, 0, 0.2: one term",
         1,
         0,
         0,
         0,
         [] {
             global(41) = 0.5f;
             // The zero ends the series, so the 0.2 after it must not count. If it did, T_3(x1) =
             // 0.815 would add a factor exp(-0.163) = 0.85.
             global(42) = 0.0f;
             global(43) = 0.2f;
         },
         {1, 2, 3},
         1.2f,
         7.5f * std::exp(-0.5f * x1) / cb},
        {"anisotropic, all six terms 0: y = 1",
         0,
         1,
         0,
         4,
         [] { phase_slot(13) = 0.0f; },
         {1, 2, 3},
         1.2f,
         7.5f / cb},
        {"table 0.8, 1.0, 1.2 at 1.05: 0.75 g2 + 0.25 g3",
         3,
         0,
         2,
         0,
         [] {
             // 1.05 lies a quarter of the way from 1.0 to 1.2, hence 0.75 * 2 + 0.25 * 4 = 2.5.
             // The next two cases have an empty prepare() and reuse these points and values, so
             // they must stay after this one.
             t::Background_Position[0][0] = 0.8f;
             t::Background_Position[0][1] = 1.0f;
             t::Background_Position[0][2] = 1.2f;
             global(41) = 1.0f;
             global(42) = 2.0f;
             global(43) = 4.0f;
         },
         {1, 2, 3},
         1.05f,
         7.5f * (0.75f * 2.0f + 0.25f * 4.0f)},
        {"table: the last point", 3, 0, 2, 0, [] {}, {1, 2, 3}, 1.2f, 7.5f * 4.0f},
        {"table: just above it gives flux 1", 3, 0, 2, 0, [] {}, {1, 2, 3}, 1.2001f, 7.5f},
    };
    for (const Case &c : cases) {
        rs::Inc_Spect[0] = c.inc;
        rs::Abs_Model[0] = c.abs_model;
        rs::Det_Eff[0] = c.det;
        t::Phase_Header[0].Ext_Model = c.ext;
        c.prepare();
        // Cleared for each case, or the message of one case would be found again in the next.
        lkrn_test::Captured_Messages.clear();
        const float got = corr(c.v, 0.3f, c.lambda);
        const std::string out = lkrn_test::captured_text();
        EXPECT_NEAR(got, c.expected, 1e-5f * std::fabs(c.expected)) << c.name;
        // The interpolation error is expected exactly for cases with "above" in their name, so
        // renaming a case can change what is checked.
        EXPECT_EQ(out.find("Error in Incident_Spectrum_Interpolate") != std::string::npos,
                  std::string(c.name).find("above") != std::string::npos)
            << c.name << out;
    }
    // Anisotropic terms 0: derivatives -0.5 m_k E.
    rs::Inc_Spect[0] = 0;
    t::Phase_Header[0].Ext_Model = 4;
    for (int k = 0; k < 6; ++k) {
        phase_number(13 + k) = k + 1;
        // Parameter number n is read back from DERIV(n - 1), so the six terms fill entries 0 to 5.
        t::Phase_Param_Table.code(1, 13 + k, 1) = 1.0f; // its multiplier
    }
    corr();
    // The anisotropic E carries 0.25 / stl^2 = 0.25 / 0.09 and comes to 3.573e-4. At zero terms y
    // is 1, so the derivative for m = 9 is -0.5 * 9 * E = -1.608e-3.
    const float Eo = 1.0E-6f * 50.0f * 1.728f / std::sin(2.0f * std::asin(0.36f)) * 0.25f / 0.09f;
    // Products of the indices (1 2 3) in the order h^2, k^2, l^2, hk, hl, kl.
    const float m[] = {1, 4, 9, 2, 3, 6};
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(wa::Work_Arrays.DERIV(static_cast<std::size_t>(k)), -0.5f * m[k] * Eo, 1e-9f);
    EXPECT_FLOAT_EQ(lt::CORR_EXT[0], 1.0f);
    EXPECT_EQ(lt::CORR_HKL[0], (lkrn_vec3::Vec3i{1, 2, 3}));
}

TEST_F(Laue_Corrections_Test, ModelDerivativesAreTheCentralDifferencesOfLnCorr) {
    struct Model {
        const char *name;
        int inc, det, ext;
        std::vector<std::pair<float *, int>> params; // value, parameter number
    };
    t::Background_Position[0][0] = 0.8f;
    // The wavelength 1.2 lies midway between 1.0 and 1.4, so the second and third values weigh 0.5
    // each and the derivative by the first must be 0.
    t::Background_Position[0][1] = 1.0f;
    t::Background_Position[0][2] = 1.4f;
    const std::vector<Model> models = {
        {"isotropic extinction", 0, 0, 1, {{&phase_slot(13), 1}}},
        {"anisotropic extinction",
         0,
         0,
         4,
         {{&phase_slot(13), 1},
          {&phase_slot(14), 2},
          {&phase_slot(15), 3},
          {&phase_slot(16), 4},
          {&phase_slot(17), 5},
          {&phase_slot(18), 6}}},
        {"Chebyshev spectrum", 1, 0, 0, {{&global(41), 1}, {&global(42), 2}, {&global(43), 3}}},
        {"table spectrum", 3, 0, 0, {{&global(41), 1}, {&global(42), 2}, {&global(43), 3}}},
        {"efficiency",
         0,
         1,
         0,
         {{&global(1), 1}, {&global(2), 2}, {&global(5), 3}, {&global(12), 4}}},
    };
    const float start[] = {0.3f, 0.2f, 0.25f, 0.1f, 0.15f, 0.05f};
    for (const Model &m : models) {
        rs::Inc_Spect[0] = m.inc;
        rs::Det_Eff[0] = m.det;
        t::Phase_Header[0].Ext_Model = m.ext;
        t::Phase_Pattern[0][0].Jtyp = 1; // O = 0.001
        // Table values are the flux itself and start near 1; the other models start from the small
        // values directly.
        for (std::size_t i = 0; i < m.params.size(); ++i)
            *m.params[i].first = (m.inc == 3 ? 1.0f + start[i] : start[i]);
        // Numbers restart at 1 for each model, so one left from the previous model would share a
        // DERIV entry with a current parameter.
        for (auto &n : t::Pattern_Param_Numbers)
            n = 0;
        for (int s = 13; s <= 18; ++s) {
            phase_number(s) = 0;
            t::Phase_Param_Table.code(1, s, 1) = 0.0f; // its multiplier
        }
        for (std::size_t i = 0; i < m.params.size(); ++i) {
            float *p = m.params[i].first;
            // The pointer tells which table the parameter belongs to. For a phase parameter the
            // slot follows from its distance to slot 13, which needs slots 13 to 18 to be adjacent
            // in memory.
            if (p >= &global(1) && p <= &global(100))
                global_number(static_cast<int>(p - &global(1)) + 1) = m.params[i].second;
            else {
                const int s = 13 + static_cast<int>(p - &phase_slot(13));
                phase_number(s) = m.params[i].second;
                t::Phase_Param_Table.code(1, s, 1) = 1.0f; // its multiplier
            }
        }
        for (std::size_t i = 0; i < m.params.size(); ++i) {
            corr({1, 2, 3}, 0.3f, 1.2f);
            // Read before the parameter is stepped, because the corr() calls below overwrite
            // DERIV.
            const float d = wa::Work_Arrays.DERIV(static_cast<std::size_t>(m.params[i].second - 1));
            float &p = *m.params[i].first;
            // A step of 1% of the value, but at least 0.001: 0.3 gives 0.003 and 0.05 gives 0.001.
            // p refers to the table entry, so corr() sees each step, and p0 must be put back
            // before the next parameter.
            const float p0 = p, h = 1e-2f * std::max(std::fabs(p0), 0.1f);
            p = p0 + h;
            const double up = std::log(static_cast<double>(corr({1, 2, 3}, 0.3f, 1.2f)));
            p = p0 - h;
            const double dn = std::log(static_cast<double>(corr({1, 2, 3}, 0.3f, 1.2f)));
            p = p0;
            const double cd = (up - dn) / (2.0 * static_cast<double>(h));
            EXPECT_NEAR(d, cd, 2e-3 * std::max(1.0, std::fabs(cd)))
                << m.name << " parameter " << i + 1;
        }
    }
}

TEST(Laue_Curve, ChebyshevDifferencesAgreeWithNumpy) {
    // scripts/fixtures/laue_chebyshev_references.py, x0 = 0.2.
    struct Row {
        // t[i] is T_(i+1)(x) - T_(i+1)(0.2); T_0 has no entry. For x = 0.3, t[1] = -0.82 + 0.92 =
        // 0.1. Rows with |x| > 1 need the polynomial itself, since acos(x) does not exist there.
        float x;
        std::array<float, 6> t;
    };
    const Row rows[] = {
        {-1.30f, {-1.5f, 3.3f, -4.32f, 9.636f, -22.812f, 47.13984f}},
        {-1.00f, {-1.2f, 1.92f, -0.432f, 0.3072f, -1.84512f, 1.354752f}},
        {-0.40f, {-0.6f, 0.24f, 1.512f, -0.768f, -1.72896f, 1.137024f}},
        {0.30f, {0.1f, 0.1f, -0.224f, -0.348f, 0.15376f, 0.60928f}},
        {1.00f, {0.8f, 1.92f, 1.568f, 0.3072f, 0.15488f, 1.354752f}},
        {1.25f, {1.05f, 3.045f, 4.6305f, 7.33845f, 15.17051f, 32.36256f}},
    };
    for (const Row &r : rows) {
        std::array<float, 6> t{};
        lcor::Chebyshev_Differences(r.x, 0.2f, 6, t);
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_NEAR(t[i], r.t[i], 2e-5f * std::max(1.0f, std::fabs(r.t[i]))) << r.x << " " << i;
    }
}

TEST(Laue_Curve, CurveAndSeriesOverTheBand) {
    // No fixture runs here, so the test sets the band itself. It makes x = (lambda - 2) / 1.2,
    // with x = 0 at the norm wavelength.
    t::Lambda_min[0] = 0.8f;
    t::Lambda_max[0] = 3.2f;
    t::Lambda_norm[0] = 2.0f;
    const std::array<float, 2> c{0.5f, 0.2f};
    struct Case {
        float lambda, curve, poly;
        std::array<float, 2> dcurve, dpoly;
    };
    // The curve is exp(-poly). For 2.6, x = 0.5 and poly = 0.5 * 0.5 + 0.2 * (-0.5 + 1) = 0.35, so
    // the curve is 0.70469 and its first derivative -0.5 * 0.70469. At the norm wavelength all
    // differences vanish, leaving 1 and 0.
    const Case cases[] = {
        {2.6f, 0.70469f, 0.35f, {-0.35234f, -0.35234f}, {0.5f, 0.5f}},
        // Outside the band the polynomial's value, not NaN (numpy: exp(-1.25)).
        {3.5f, 0.2865048f, 1.25f, {-0.2865048f * 1.25f, -0.2865048f * 3.125f}, {1.25f, 3.125f}},
        {2.0f, 1.0f, 0.0f, {0.0f, 0.0f}, {0.0f, 0.0f}},
    };
    for (const Case &k : cases) {
        float v = 0;
        std::array<float, 2> d{};
        lcor::Laue_Norm_Curve(1, k.lambda, 2, c, v, d.data());
        EXPECT_NEAR(v, k.curve, 1e-5f) << k.lambda;
        EXPECT_NEAR(d[0], k.dcurve[0], 1e-5f);
        EXPECT_NEAR(d[1], k.dcurve[1], 1e-5f);
        lcor::Laue_Norm_Poly(1, k.lambda, 2, c, v, d.data());
        EXPECT_NEAR(v, k.poly, 1e-5f);
        EXPECT_NEAR(d[0], k.dpoly[0], 1e-5f);
        EXPECT_NEAR(d[1], k.dpoly[1], 1e-5f);
    }
    // n = 0: 1 and 0, the derivatives untouched.
    float v = 7;
    // The 9s and the 7 in v are markers that show what gets written. With no coefficients the
    // series also accepts a null derivative pointer.
    std::array<float, 2> d{9, 9};
    lcor::Laue_Norm_Curve(1, 2.6f, 0, c, v, d.data());
    EXPECT_EQ(v, 1.0f);
    lcor::Laue_Norm_Poly(1, 2.6f, 0, c, v, nullptr);
    EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(d[0], 9.0f);
}

} // namespace
