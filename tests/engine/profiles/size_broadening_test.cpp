/*
 * Checks the size broadening of single reflections against values worked out by hand. The fixture
 * writes one orthorhombic phase and its size slots into program-wide tables; each test then picks
 * a size model and calls the routine through one helper, which returns the width and, on request,
 * the derivatives by slot. Since the tables outlive a test, the set-up clears the slots and the
 * tear-down the model switches.
 */
#include "engine/profiles/size_broadening.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"

namespace sz = lkrn_size_broadening;
namespace et = lkrn_engine_tables;

namespace {

// Orthorhombic phase 1 (a 5, b 6, c 7) of a constant-wavelength pattern.
class SizeBroadening : public ::testing::Test {
protected:
    void SetUp() override {
        et::Uni[0] = 0;
        et::Lambda[0] = {1.5406f, 1.5444f};
        et::Phase_Cell[0][0] = {5, 6, 7, 90, 90, 90};
        for (int s = 51; s <= 60; ++s)
            S(s) = 0.0f;
        S(51) = 0.4f;
        Q = {};
        Q(0, 0) = 1 / 25.0f;
        Q(1, 1) = 1 / 36.0f;
        Q(2, 2) = 1 / 49.0f;
    }
    void TearDown() override { et::Phase_Header[0].Size_Model = et::Phase_Header[0].Str = 0; }
    static float &S(int s) { return et::Phase_Param_Table.value(1, s, 1); }
    // The local sq is 1/d^2 of this cell, the same metric that Q holds, so both must change if the
    // cell does.
    float at(float h, float k, float l, std::array<float, 21> *d = nullptr) {
        float sq = h * h / 25 + k * k / 36 + l * l / 49, size;
        sz::Size_Broadening(1, 1, 1, h, k, l, 1, size, sq, Q, d);
        return size;
    }
    // Width per unit of a size slot at the first wavelength, 0.056194; a slot of 0.4 therefore
    // gives 0.022478.
    const float F = 0.036475625f * 1.5406f;
    lkrn_vec3::Mat3 Q;
};

TEST_F(SizeBroadening, ClassesOfBroadenedReflections) {
    struct Case {
        int sm;
        float h, k, l;
        bool broadened;
    };
    const Case cases[] = {{2, 0, 0, 2, true},    {2, 1, 0, 2, false},  {-14, 1, 1, 1, false},
                          {-14, 2, 0, 0, false}, {-14, 1, 1, 0, true}, {10, 2, 0, 2, true},
                          {10, 2, 0, 1, false},  {10, 2, 1, 2, false}, {-11, 3, 2, 1, true},
                          {9, 1, 3, 0, true},    {9, 1, 2, 0, false}};
    for (const Case &c : cases) {
        et::Phase_Header[0].Size_Model = c.sm;
        EXPECT_FLOAT_EQ(at(c.h, c.k, c.l), c.broadened ? F * 0.4f : 0.0f)
            << c.sm << " " << c.h << c.k << c.l;
    }
}

TEST_F(SizeBroadening, ConditionsPlateletsAndTheQuadraticForm) {
    et::Phase_Header[0].Size_Model = -3; // two conditions tested, one of them null
    et::Size_Null_Conditions[0] = 1;
    // Read as h = 2n + 1: h = 3 meets it with n = 1, h = 2 does not and gets no width.
    et::Size_Conditions[0][0] = {{0, 0, 0}, {1, 0, 0, 2, 1}};
    std::array<float, 21> d;
    EXPECT_FLOAT_EQ(at(3, 1, 0, &d), F * 0.4f);
    EXPECT_FLOAT_EQ(d[0], F);
    EXPECT_EQ(at(2, 1, 0), 0.0f);
    et::Phase_Header[0].Size_Model = -2;
    et::Size_Null_Conditions[0] = 0;
    et::Size_Conditions[0][0] = {{1, 0, 0}, {0, 1, 0, 5, 0}}; // only for positive h
    // The h = -3 used below is odd as 2(-2) + 1, so a remainder that keeps the sign of h must
    // still match.
    et::Size_Conditions[0][1] = {{0, 0, 0}, {1, 0, 0, 2, 1}};
    S(52) = 0.7f;
    EXPECT_FLOAT_EQ(at(-3, 1, 0, &d), F * 0.7f); // second condition: slot 52
    EXPECT_FLOAT_EQ(d[1], F);
    et::Platelet_Needle_Vector[0] = {0, 0, 1, 1 / 49.0f};
    et::Phase_Header[0].Size_Model = 1;
    // (0 0 3) lies along the axis (0 0 1), so model 1 gives the full width and model -1 none.
    EXPECT_NEAR(at(0, 0, 3), F * 0.4f, 1e-6f);
    et::Phase_Header[0].Size_Model = -1;
    EXPECT_NEAR(at(0, 0, 3), 0.0f, 1e-3f);
    et::Phase_Header[0].Str = 2;
    et::Phase_Header[0].Size_Model = 5;
    // Slot 52 still holds 0.7; cleared, it leaves slot 51 alone, whose factor is h^2 = 4.
    S(52) = 0.0f;
    const float sq = 4 / 25.0f + 1 / 36.0f + 9 / 49.0f;
    EXPECT_FLOAT_EQ(at(2, 1, 3, &d), F / sq * 0.4f * 4);
    EXPECT_FLOAT_EQ(d[3], F / sq * 2 * 2 * 1); // 2hk
    EXPECT_FLOAT_EQ(d[5], F / sq * 2 * 1 * 3); // 2kl
}

TEST_F(SizeBroadening, HarmonicSetsAreLinearInTheirParameters) {
    for (int sm = 15; sm <= 22; ++sm) {
        et::Phase_Header[0].Size_Model = sm;
        for (int s = 51; s <= 59; ++s)
            S(s) = 0.1f * static_cast<float>(s - 50);
        std::array<float, 21> d;
        float v = at(2, 1, 3, &d);
        float sum = 0;
        // The width must equal the sum of slot times derivative, with no constant part. Slot 60
        // stays 0 from the set-up, so nine terms suffice.
        for (int i = 0; i < 9; ++i)
            sum += d[static_cast<std::size_t>(i)] * S(51 + i);
        EXPECT_NEAR(v, sum, 1e-5f) << sm;
        EXPECT_NEAR(d[0], F, 1e-7f) << sm; // the constant function
    }
}

} // namespace
