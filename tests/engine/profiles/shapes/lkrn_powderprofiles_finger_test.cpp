#include "engine/profiles/shapes/lkrn_powderprofiles_finger.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/number_table.h"

namespace fi = lkrn_powderprofiles_finger;

namespace {

class AxialDivergence : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!fi::Tables_Ready)
            fi::init_prof_val();
    }
    struct Result {
        float dx0, dg, de, da1, da2, P;
    };
    static Result at(float eta, float g, float a1, float a2, float x, float x0, bool asym,
                     bool paired = false) {
        Result r{};
        fi::prof_val(eta, g, a1, a2, x, x0, r.dx0, r.dg, r.de, r.da1, r.da2, r.P, asym, paired);
        return r;
    }
};

TEST_F(AxialDivergence, RulesAreTheGaussLegendreRules) {
    auto rows = test_support::read_number_table("profiles/gauss_legendre_rules.txt");
    std::size_t r = 0;
    for (int k = 0; k < fi::Rule_Count; ++k) {
        ASSERT_LT(r, rows.size());
        ASSERT_EQ(rows[r].size(), 1u);
        ASSERT_EQ(static_cast<int>(rows[r][0]), fi::Rule_Points[static_cast<std::size_t>(k)]);
        ++r;
        for (int j = 0; j < fi::Rule_Points[static_cast<std::size_t>(k)] / 2; ++j, ++r) {
            std::size_t at =
                static_cast<std::size_t>(fi::Rule_Offset[static_cast<std::size_t>(k)] + j);
            EXPECT_FLOAT_EQ(fi::Abscissae[at], static_cast<float>(rows[r][0])) << k << " " << j;
            EXPECT_FLOAT_EQ(fi::Weights[at], static_cast<float>(rows[r][1])) << k << " " << j;
        }
    }
    EXPECT_EQ(r, rows.size());
    EXPECT_TRUE(fi::Tables_Ready);
}

// A few tens of nodes for a sharp peak whose asymmetry is small against its
// width, more only where the asymmetry is wide against the width.
TEST_F(AxialDivergence, NodesFollowTheExtentAgainstTheWidth) {
    struct Case {
        float extent, gamma;
        int points;
    };
    const Case cases[] = {{0.045f, 0.2f, 10},  {0.05f, 0.1f, 10},   {0.0501f, 0.1f, 20},
                          {0.146f, 0.05f, 40}, {1.36f, 0.02f, 600}, {5.0f, 0.02f, 1000},
                          {0.1f, 0.0f, 1000}};
    for (const Case &c : cases)
        EXPECT_EQ(fi::Rule_Points[static_cast<std::size_t>(fi::Rule_For_Extent(c.extent, c.gamma))],
                  c.points)
            << c.extent << " / " << c.gamma;
}

TEST_F(AxialDivergence, WithoutAsymmetryItIsThePseudoVoigt) {
    for (float x : {29.7f, 30.0f, 30.08f, 31.5f}) {
        float dx, dg, de, P;
        fi::psvoigtian(x, 30.0f, 0.3f, 0.12f, dx, dg, de, P);
        // Off, and on with both parameters zero (no division by zero).
        for (bool on : {false, true}) {
            Result r = at(0.3f, 0.12f, 0.0f, 0.0f, x, 30.0f, on);
            EXPECT_FLOAT_EQ(r.P, P);
            EXPECT_FLOAT_EQ(r.dx0, dx);
            EXPECT_FLOAT_EQ(r.dg, dg);
            EXPECT_FLOAT_EQ(r.de, de);
            EXPECT_EQ(r.da1, 0.0f);
            EXPECT_EQ(r.da2, 0.0f);
        }
        Result off = at(0.3f, 0.12f, 0.03f, 0.02f, x, 30.0f, false);
        EXPECT_FLOAT_EQ(off.P, P);
    }
    // Six widths away the Gaussian is cut, the Lorentzian is not.
    float dx, dg, G;
    fi::gaussian(30.73f, 30.0f, 0.12f, dx, dg, G);
    EXPECT_EQ(G, 0.0f);
    float L;
    fi::lorentzian(30.73f, 30.0f, 0.12f, dx, dg, L);
    EXPECT_GT(L, 0.0f);
}

TEST_F(AxialDivergence, ValueAgreesWithTheQuadratureOfTheIntegral) {
    auto rows = test_support::read_number_table("profiles/axial_divergence_quad.txt");
    std::size_t r = 0;
    int peaks = 0;
    while (r < rows.size()) {
        ASSERT_EQ(rows[r].size(), 5u);
        float x0 = static_cast<float>(rows[r][0]), eta = static_cast<float>(rows[r][1]),
              g = static_cast<float>(rows[r][2]), a1 = static_cast<float>(rows[r][3]),
              a2 = static_cast<float>(rows[r][4]);
        ++r;
        std::vector<std::pair<float, double>> pts;
        double height = 0;
        for (; r < rows.size() && rows[r].size() == 2; ++r) {
            pts.emplace_back(static_cast<float>(rows[r][0]), rows[r][1]);
            height = std::max(height, rows[r][1]);
        }
        std::vector<float> xs, ys(pts.size());
        for (auto [x, P] : pts) {
            Result v = at(eta, g, a1, a2, x, x0, true);
            EXPECT_NEAR(v.P, P, 0.01 * height) << x0 << " at " << x;
            xs.push_back(x);
        }
        // The plotter's routine makes the same integral.
        fi::calc_pseudo_voigt(xs, ys, x0, eta, g, a1, a2);
        for (std::size_t i = 0; i < xs.size(); ++i)
            EXPECT_NEAR(ys[i], pts[i].second, 0.01 * height) << x0 << " at " << xs[i];
        ++peaks;
    }
    EXPECT_EQ(peaks, 3);
}

// Against the integral itself (scipy's adaptive quadrature, to about 1e-8 of
// the height) from 1 to 160 degrees, the widest asymmetries against the width
// at both ends included: 1e-5 of the peak height at every point.
TEST_F(AxialDivergence, ValueIsTheIntegralToOnePartInAHundredThousand) {
    auto rows = test_support::read_number_table("profiles/axial_divergence_accuracy.txt");
    std::size_t r = 0;
    int peaks = 0;
    while (r < rows.size()) {
        ASSERT_EQ(rows[r].size(), 6u);
        const float x0 = static_cast<float>(rows[r][0]), eta = static_cast<float>(rows[r][1]),
                    g = static_cast<float>(rows[r][2]), a1 = static_cast<float>(rows[r][3]),
                    a2 = static_cast<float>(rows[r][4]);
        const bool paired = rows[r][5] != 0.0;
        ++r;
        std::vector<std::pair<float, double>> pts;
        double height = 0;
        for (; r < rows.size() && rows[r].size() == 2; ++r) {
            pts.emplace_back(static_cast<float>(rows[r][0]), rows[r][1]);
            height = std::max(height, rows[r][1]);
        }
        for (auto [x, P] : pts)
            EXPECT_NEAR(at(eta, g, a1, a2, x, x0, true, paired).P, P, 1.0e-5 * height)
                << x0 << " " << a1 << " " << a2 << " FWHM " << g << " at " << x;
        ++peaks;
    }
    EXPECT_EQ(peaks, 19);
}

TEST_F(AxialDivergence, DerivativesMatchCentralDifferences) {
    struct Case {
        float x0, g, a1, a2;
        bool paired;
    };
    const Case cases[] = {{10.0f, 0.08f, 0.03f, 0.02f, false},
                          {30.0f, 0.1f, 0.03f, 0.02f, false},
                          {30.0f, 0.1f, 0.03f, 0.0f, false},
                          {30.0f, 0.1f, 0.03f, 0.01f, true},
                          {150.0f, 0.3f, 0.03f, 0.02f, false}};
    const float eta = 0.4f;
    for (const Case &c : cases) {
        float height = 0;
        for (int k = -24; k <= 24; ++k)
            height = std::max(height, at(eta, c.g, c.a1, c.a2, c.x0 + k * c.g / 8, c.x0, true).P);
        for (int k = -16; k <= 16; k += 4) {
            float x = c.x0 + static_cast<float>(k) * c.g / 8;
            Result r = at(eta, c.g, c.a1, c.a2, x, c.x0, true, c.paired);
            auto diff = [&](float Result::*f, float dg, float de, float d1, float d2, float h) {
                Result p = at(eta + de, c.g + dg, c.a1 + d1, c.a2 + d2, x, c.x0, true, c.paired);
                Result m = at(eta - de, c.g - dg, c.a1 - d1, c.a2 - d2, x, c.x0, true, c.paired);
                return (p.*f - m.*f) / (2 * h);
            };
            const float hg = 1e-3f * c.g, he = 1e-2f, ha = 1e-3f;
            std::string where = std::to_string(c.x0) + " x " + std::to_string(x) + " A2 " +
                                std::to_string(c.a2) + (c.paired ? " paired" : "");
            EXPECT_NEAR(r.dg, diff(&Result::P, hg, 0, 0, 0, hg), 0.01f * height / c.g) << where;
            EXPECT_NEAR(r.de, diff(&Result::P, 0, he, 0, 0, he), 0.005f * height) << where;
            EXPECT_NEAR(r.da1, diff(&Result::P, 0, 0, ha, 0, ha), 0.05f * height / c.a1) << where;
            if (c.a2 > 0) {
                EXPECT_NEAR(r.da2, diff(&Result::P, 0, 0, 0, ha, ha), 0.05f * height / c.a1)
                    << where;
            }
        }
    }
}

// S_L = D_L, the usual constraint (the X-ray instrument file's 0.015): the
// refinement moves both together, so the sum of the two slopes must follow the
// profile along S_L = D_L, across the peak and on both sides of 90 degrees.
TEST_F(AxialDivergence, SlopesAtEqualParametersFollowTheProfile) {
    const float eta = 0.5f, g = 0.1f;
    for (float a : {0.01f, 0.0275f})
        for (float x0 : {20.0f, 30.0f, 60.0f, 120.0f}) {
            std::vector<float> sum, num;
            for (int k = -12; k <= 4; ++k) {
                const float x = x0 + static_cast<float>(k) * g / 4;
                const Result r = at(eta, g, a, a, x, x0, true);
                const float h = 0.02f * a;
                EXPECT_EQ(r.da1, r.da2);
                sum.push_back(r.da1 + r.da2);
                num.push_back((at(eta, g, a + h, a + h, x, x0, true).P -
                               at(eta, g, a - h, a - h, x, x0, true).P) /
                              (2 * h));
            }
            float big = 0;
            for (float v : num)
                big = std::max(big, std::fabs(v));
            for (std::size_t i = 0; i < sum.size(); ++i)
                EXPECT_NEAR(sum[i], num[i], 0.1f * big) << "a " << a << " x0 " << x0 << " " << i;
        }
    fi::Asymmetry_Slopes = false;
    const Result off = at(eta, g, 0.02f, 0.02f, 29.9f, 30.0f, true);
    fi::Asymmetry_Slopes = true;
    const Result on = at(eta, g, 0.02f, 0.02f, 29.9f, 30.0f, true);
    EXPECT_EQ(off.da1, 0.0f);
    EXPECT_EQ(off.da2, 0.0f);
    EXPECT_EQ(off.P, on.P);
    EXPECT_EQ(off.dx0, on.dx0);
    EXPECT_NE(on.da1, 0.0f);
    // The passes without a normal matrix ask for the value alone.
    Result value;
    {
        fi::Values_Only_Scope values;
        value = at(eta, g, 0.02f, 0.02f, 29.9f, 30.0f, true);
    }
    EXPECT_FALSE(fi::Values_Only);
    EXPECT_FLOAT_EQ(value.P, on.P);
    for (float d : {value.dx0, value.dg, value.de, value.da1, value.da2})
        EXPECT_EQ(d, 0.0f);
}

TEST_F(AxialDivergence, PointsOfOnePeakReuseItsSetUp) {
    Result a = at(0.4f, 0.1f, 0.03f, 0.02f, 30.05f, 30.0f, true);
    Result b = at(0.4f, 0.1f, 0.0300005f, 0.0200005f, 30.05f, 30.0000005f, true);
    EXPECT_EQ(a.P, b.P);
}

// 300 peaks reaching every point of a stretch, visited point after point as
// the profile pass does: with the store at its least (128 set-ups, every peak
// rebuilt at every point) and sized for them, the same values to the bit.
TEST_F(AxialDivergence, SetUpStoreSizedForTheOverlapGivesTheSameValues) {
    ASSERT_LT(fi::Peak_Setup_Slots(), 300u) << "the store was sized before this test";
    constexpr int Peaks = 300;
    auto pass = [&] {
        std::vector<float> v;
        for (int i = 0; i < 40; ++i) {
            const float x = 29.9f + 0.01f * static_cast<float>(i);
            for (int k = 0; k < Peaks; ++k) {
                const float x0 = 30.0f + 0.0007f * static_cast<float>(k);
                const Result r = at(0.6f, 0.08f + 0.0001f * static_cast<float>(k % 7), 0.03f, 0.02f,
                                    x, x0, true);
                v.insert(v.end(), {r.P, r.dx0, r.dg, r.de, r.da1, r.da2});
            }
        }
        return v;
    };
    const std::vector<float> small = pass();
    fi::Reserve_Peak_Setups(Peaks);
    EXPECT_GE(fi::Peak_Setup_Slots(), static_cast<std::size_t>(Peaks));
    const std::vector<float> sized = pass();
    ASSERT_EQ(small.size(), sized.size());
    std::size_t differ = 0;
    for (std::size_t j = 0; j < small.size(); ++j)
        differ += std::memcmp(&small[j], &sized[j], sizeof(float)) != 0;
    EXPECT_EQ(differ, 0u);
    // The store only grows: a smaller overlap later keeps it.
    fi::Reserve_Peak_Setups(10);
    EXPECT_GE(fi::Peak_Setup_Slots(), static_cast<std::size_t>(Peaks));
}

} // namespace

namespace {

// Three passes of a refinement over 150 overlapping peaks, each pass visiting the points in
// order: between passes the asymmetry moves by less than a set-up's key tolerance, a third of
// the peaks by less than a float position resolves and the others by more, and the widths
// grow.
std::vector<float> refinement_passes(bool paired) {
    constexpr int Peaks = 150;
    std::vector<float> v;
    for (int pass = 0; pass < 3; ++pass) {
        const float a1 = 0.03f + 3.0e-7f * static_cast<float>(pass);
        const float a2 = 0.02f - 2.0e-7f * static_cast<float>(pass);
        for (int i = 0; i < 30; ++i) {
            const float x = 29.9f + 0.01f * static_cast<float>(i);
            for (int k = 0; k < Peaks; ++k) {
                const float step = k % 3 == 0 ? 4.0e-7f : 3.0e-5f;
                const float x0 =
                    30.0f + 0.0009f * static_cast<float>(k) + step * static_cast<float>(pass);
                const float g = 0.08f + 0.0001f * static_cast<float>(k % 7 + pass);
                float dx0, dg, de, da1, da2, P;
                fi::prof_val(0.6f, g, a1, a2, x, x0, dx0, dg, de, da1, da2, P, true, paired);
                v.insert(v.end(), {P, dx0, dg, de, da1, da2});
            }
        }
    }
    return v;
}

} // namespace

// What one run computes does not depend on the peaks an earlier run in the same process
// kept, whether that run had fewer or more peaks reaching one point: forgotten, the store is
// the one a fresh process starts with.
TEST_F(AxialDivergence, AfterForgettingARunComputesWhatItComputesFirst) {
    for (const bool paired : {false, true})
        for (const int earlier_overlap : {0, 400}) {
            SCOPED_TRACE(::testing::Message() << "paired " << paired << ", earlier run of "
                                              << earlier_overlap << " peaks at a point");
            fi::Forget_Peak_Setups();
            const std::vector<float> first = refinement_passes(paired);
            fi::Forget_Peak_Setups();
            fi::Reserve_Peak_Setups(earlier_overlap);
            refinement_passes(!paired);
            fi::Forget_Peak_Setups();
            const std::vector<float> again = refinement_passes(paired);
            ASSERT_EQ(first.size(), again.size());
            std::size_t differ = 0;
            for (std::size_t j = 0; j < first.size(); ++j)
                differ += std::memcmp(&first[j], &again[j], sizeof(float)) != 0;
            EXPECT_EQ(differ, 0u);
        }
}
