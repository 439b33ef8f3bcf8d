// The Laue refinement step on small fixtures with a mock structure factor
// (F2 = A w(h), dF2/dA = w): the weighted least-squares scale, groups,
// excluded members, the variance models and twin domains.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "engine/model/packed_hkl.h"
#include "engine/reflections/laue_common.h"
#include "engine/reflections/laue_intensities.h"
#include "engine/reflections/laue_structure_factor.h"
#include "laue_fixture.h"

namespace {

namespace t = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;
namespace lt = lkrn_laue_tables;
namespace li = lkrn_laue_intensities;
using lkrn_vec3::Vec3;

float Mock_A = 2.0f;
int Mock_Calls = 0;

float weight_of(const std::array<int, 3> &h) {
    return 10.0f + 3.0f * static_cast<float>(std::abs(h[0])) + static_cast<float>(std::abs(h[1]));
}

void mock_sf(int, int, int, int, int, int, int, const std::array<int, 3> &hkl, const Vec3 &, float,
             float &F2, int) {
    ++Mock_Calls;
    F2 = Mock_A * weight_of(hkl);
    wa::Work_Arrays.DERIV(1) += weight_of(hkl); // parameter 2 is A
}

class Laue_Step : public lkrn_test::Laue_Fixture {
protected:
    int n_ = 0;
    void SetUp() override {
        Laue_Fixture::SetUp();
        li::Laue_Sf = &mock_sf;
        Mock_A = 2.0f;
        Mock_Calls = 0;
        t::Phase_Param_Table.value(1, 1, 1) = 1.5f; // Sc1
        t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, 1, 1)] = 1;
        t::Phase_Param_Table.code(1, 1, 1) = 1.0f; // its multiplier
        lt::NUNIQ_LAUE[0] = 3;
        lt::Laue_Ordinal[0] = 1;
        lt::Laue_Unique.assign(1, {});
        auto &u = lt::Laue_Unique[0];
        u.UNIQ_HKL = {{1, 0, 0}, {1, 1, 0}, {2, 0, 0}};
        u.UNIQ_STL = {0.1f, 0.14f, 0.2f};
        u.UNIQ_KVEC = {0, 0, 0};
        u.UNIQ_USED = {1, 1, 1};
        u.UNIQ_F2 = {0, 0, 0};
        for (auto *v : {&lt::CORR_FLUX, &lt::CORR_EFF, &lt::CORR_EXT, &lt::CORR_ABS})
            v->assign(8, 1.0f);
        lt::CORR_LAMBDA.assign(8, 0.0f);
        lt::CORR_HKL.assign(8, {0, 0, 0});
    }
    void TearDown() override {
        li::Laue_Sf = &lkrn_laue_structure_factor::Laue_Structure_Factor;
        Laue_Fixture::TearDown();
    }
    // Observation of unique row u (KR), intensity, sigma, code.
    void observe(int u, float iobs, float sigma, int code = 1, int h = 0) {
        ++n_;
        const auto e = row(MaxR - n_ + 1);
        auto &ra = wa::Reflection_Arrays;
        const auto &H = lt::Laue_Unique[0].UNIQ_HKL[static_cast<std::size_t>(u - 1)];
        ra.IREFS(e, 0) = lkrn_packed_hkl::Pack_Hkl(h != 0 ? h : H[0], H[1], H[2], 1, 1);
        ra.FOBS(e, 0) = iobs;
        ra.SIGM(e, 0) = sigma;
        ra.ICOD(e, 0) = code;
        ra.REFS(e, 4, 0) = 1.0f;
        ra.REFS(e, 3, 0) = lt::Laue_Unique[0].UNIQ_STL[static_cast<std::size_t>(u - 1)];
        wa::Point_Arrays.KR(e, 0) = u;
        t::Nref_Int[0][0] = n_;
    }
    static void clear_normal_equations() {
        auto &w = wa::Work_Arrays;
        for (std::size_t i = 0; i < NPar; ++i) {
            w.VX(i) = 0.0f;
            for (std::size_t j = 0; j < NPar; ++j)
                w.RJAC(i, j) = 0.0f;
        }
    }
    static float VX(int i) { return wa::Work_Arrays.VX(static_cast<std::size_t>(i - 1)); }
    static float RJAC(int i, int j) {
        return wa::Work_Arrays.RJAC(static_cast<std::size_t>(i - 1),
                                    static_cast<std::size_t>(j - 1));
    }
};

TEST_F(Laue_Step, ScaleOnlyStepGivesTheWeightedLeastSquaresScale) {
    const float iobs[] = {70.0f, 72.0f, 105.0f, 120.0f};
    const float sig[] = {2.0f, 3.0f, 4.0f, 5.0f};
    const int u[] = {2, 2, 3, 1};
    for (int i = 0; i < 4; ++i)
        observe(u[i], iobs[i], sig[i]);
    clear_normal_equations();
    li::Laue_Intensities(1, 2);
    // Ical = s c with c = A w(h), weight 1/sigma^2: s' = sum w c I / sum w c^2.
    double num = 0, den = 0;
    const std::array<int, 3> H[] = {{1, 1, 0}, {1, 1, 0}, {2, 0, 0}, {1, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        const double c = 2.0 * weight_of(H[i]), w = 1.0 / (sig[i] * sig[i]);
        num += w * c * iobs[i];
        den += w * c * c;
    }
    EXPECT_NEAR(1.5 + VX(1) / RJAC(1, 1), num / den, 1e-5);
    // One structure factor per used unique reflection, shared by its observations.
    EXPECT_EQ(Mock_Calls, 3);
    EXPECT_FLOAT_EQ(wa::Reflection_Arrays.FF(row(MaxR), 0), 2.0f * 14.0f);
    EXPECT_FLOAT_EQ(wa::Reflection_Arrays.FF(row(MaxR - 1), 0), 2.0f * 14.0f);
    EXPECT_EQ(lt::NCORR, 4);
}

TEST_F(Laue_Step, AGroupAddsOneTermAndExcludedMembersLeaveIt) {
    for (int variant = 0; variant < 3; ++variant) {
        n_ = 0;
        observe(3, -1.0f, 1.0f); // member, met first (highest row)
        if (variant == 1)
            observe(2, -1.0f, 1.0f, 0); // an excluded member
        if (variant == 2)
            observe(2, -1.0f, 1.0f), wa::Point_Arrays.KR(row(MaxR - 1), 0) = 0;
        observe(1, 100.0f, 4.0f); // closes the group
        clear_normal_equations();
        li::Laue_Intensities(1, 2);
        const float s = 1.5f, c1 = 2.0f * 16.0f, c2 = 2.0f * 13.0f;
        const float delta = 100.0f - s * (c1 + c2);
        const float w = 1.0f / 16.0f;
        // items: scale c1 + c2; A: s (w1 + w2) (log derivative times Ical).
        const float is = c1 + c2, ia = s * (16.0f + 13.0f);
        EXPECT_NEAR(VX(1), w * delta * is, 1e-3f) << variant;
        EXPECT_NEAR(VX(2), w * delta * ia, 1e-3f) << variant;
        EXPECT_NEAR(RJAC(1, 1), w * is * is, 1e-2f) << variant;
        EXPECT_NEAR(RJAC(1, 2), w * is * ia, 1e-2f) << variant;
        EXPECT_EQ(RJAC(2, 1), 0.0f); // the upper triangle only
    }
}

// A closing observation without a unique reflection of its own (a spot listed by forbidden
// nodal indices) adds nothing itself, but its group is fitted to it and ends there.
TEST_F(Laue_Step, ASkippedClosingObservationFitsWhatItsGroupGives) {
    observe(3, -1.0f, 1.0f);                                            // member
    observe(2, 50.0f, 1.0f), wa::Point_Arrays.KR(row(MaxR - 1), 0) = 0; // closes, unassigned
    observe(1, 40.0f, 2.0f);                                            // a group of its own
    clear_normal_equations();
    li::Laue_Intensities(1, 2);
    // The member (2 0 0): dIcal/dSc1 = A w = 32, Ical = 48, so delta = 50 - 48 with weight 1.
    const float m = 2.0f * 16.0f, dm = 50.0f - 1.5f * m;
    const float c = 2.0f * 13.0f, delta = 40.0f - 1.5f * c;
    EXPECT_NEAR(VX(1), dm * m + delta * c / 4.0f, 1e-3f);
    EXPECT_NEAR(RJAC(1, 1), m * m + c * c / 4.0f, 1e-2f);
}

TEST_F(Laue_Step, VarianceModels) {
    namespace lc = lkrn_laue_common;
    // Iwg 2, G 0, Iobs 30, sigma 2: P = 10, var = 4 + 0.04 P^2.
    t::Iwg[0] = 2;
    EXPECT_FLOAT_EQ(lc::variance(1, 1, 2.0f, 30.0f, 0.0f, 0.2f).var, 8.0f);
    // Iwg 3: q is 1 for c = 0 and c = -1e-5, else by the sign of c.
    t::Iwg[0] = 3;
    auto &cf = wa::Reflection_Arrays.WGHT(0).coefficients; // a, b, c, d, e, f
    cf = {0.1f, 0.5f, 0.0f, 1.0f, 2.0f, 1.0f / 3.0f};
    const float P = (30.0f + 2.0f * 24.0f) / 3.0f;
    const lc::Variance v = lc::variance(1, 1, 2.0f, 30.0f, 24.0f, 0.2f);
    EXPECT_NEAR(v.var, 4.0f + 1.0f + 0.4f + (0.1f * P) * (0.1f * P) + 0.5f * P, 1e-4f);
    EXPECT_EQ(v.q, 1.0f);
    cf[2] = -1.0E-5f;
    EXPECT_EQ(lc::variance(1, 1, 2.0f, 30.0f, 24.0f, 0.2f).q, 1.0f);
    cf[2] = 2.0f;
    EXPECT_FLOAT_EQ(lc::variance(1, 1, 2.0f, 30.0f, 24.0f, 0.2f).q, std::exp(0.08f));
    cf[2] = -2.0f;
    EXPECT_FLOAT_EQ(lc::variance(1, 1, 2.0f, 30.0f, 24.0f, 0.2f).q, 1.0f - std::exp(-0.08f));
    // Rmuc 1: Chi2 0 (first cycle) or 0.05 leaves the variance, 2.5 scales it.
    t::Phase_Pattern[0][0].Rmuc = 1.0f;
    for (float chi2 : {0.0f, 0.05f, 2.5f}) {
        t::Chi2_Intens[0][0] = chi2;
        EXPECT_FLOAT_EQ(lc::rescaled(1, 1, 8.0f), chi2 > 0.1f ? 20.0f : 8.0f) << chi2;
    }
}

TEST_F(Laue_Step, TwinDomainsShareSc1ByTheirFractions) {
    t::Phase_Header[0].N_Domains = 2;
    t::Phase_Param_Table.value(1, 2, 1) = 0.3f; // fraction of domain 1
    t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, 2, 1)] = 3;
    t::Phase_Param_Table.code(1, 2, 1) = 1.0f; // its multiplier
    // Cubic metric of a = 5: A = B = C = 1/25.
    for (int s = 6; s <= 8; ++s)
        t::Phase_Param_Table.value(1, s, 1) = 0.04f;
    t::Lambda_Int[0][0] = 1.0f;
    observe(1, 60.0f, 3.0f, 1); // domain 1 alone
    observe(2, 50.0f, 2.0f, 2); // domain 2 alone
    clear_normal_equations();
    li::Laue_Intensities_Ext(1, 3);
    const float F1 = 2.0f * 13.0f, F2 = 2.0f * 14.0f; // rows 1 (1 0 0), 2 (1 1 0)
    auto &ra = wa::Reflection_Arrays;
    const float y1 = ra.CORR(row(MaxR), 0), y2 = ra.CORR(row(MaxR - 1), 0);
    EXPECT_FLOAT_EQ(y1, 1.0f); // no extinction model
    const float d1 = 60.0f - 0.3f * 1.5f * F1 * y1, d2 = 50.0f - 0.7f * 1.5f * F2 * y2;
    // The fraction derivative: +Sc1 F2 y for domain 1, -Sc1 F2 y for domain 2.
    EXPECT_NEAR(VX(3), d1 * 1.5f * F1 / 9.0f - d2 * 1.5f * F2 / 4.0f, 1e-3f);
    EXPECT_NEAR(VX(1), d1 * 0.3f * F1 / 9.0f + d2 * 0.7f * F2 / 4.0f, 1e-3f);

    // One group over both domains: one term with the summed derivatives.
    n_ = 0;
    observe(1, -1.0f, 1.0f, 1);
    observe(2, 90.0f, 3.0f, 2);
    clear_normal_equations();
    li::Laue_Intensities_Ext(1, 3);
    const float d = 90.0f - 1.5f * (0.3f * F1 + 0.7f * F2);
    const float i3 = 1.5f * F1 - 1.5f * F2;
    EXPECT_NEAR(VX(3), d * i3 / 9.0f, 1e-3f);
    EXPECT_NEAR(RJAC(3, 3), i3 * i3 / 9.0f, 1e-2f);
}

} // namespace
