#include "engine/profiles/hkl_peak_shift.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"

namespace hs = lkrn_hkl_peak_shift;
namespace et = lkrn_engine_tables;

namespace {

// Orthorhombic phase 1 of constant-wavelength pattern 1, a 5, b 6, c 7.
class HklShift : public ::testing::Test {
protected:
    void SetUp() override {
        et::Uni[0] = 0;
        for (int s : {38, 64, 65, 66, 67, 70, 71, 72})
            S(s) = 0.0f;
        Q = {};
        Q(0, 0) = 1 / 25.0f;
        Q(1, 1) = 1 / 36.0f;
        Q(2, 2) = 1 / 49.0f;
    }
    void TearDown() override { et::Ishif[0] = 0; }
    static float &S(int s) { return et::Phase_Param_Table.value(1, s, 1); }
    float at(float h, float k, float l, std::array<float, 21> *d = nullptr) {
        float sq = h * h / 25 + k * k / 36 + l * l / 49, shift;
        hs::Hkl_Peak_Shift(1, 1, 1, h, k, l, 1, tant, shift, sq, Q, d);
        return shift;
    }
    float F(float h, float k, float l) const {
        return 2 * tant / (h * h / 25 + k * k / 36 + l * l / 49) * 0.01f;
    }
    lkrn_vec3::Mat3 Q;
    float tant = 0.3f;
};

TEST_F(HklShift, UniaxialAlongAndAcrossTheAxis) {
    et::Shift_Axis[0] = {0, 0, 1, 1 / 49.0f};
    S(38) = 0.05f;
    et::Ishif[0] = 1;
    EXPECT_NEAR(at(0, 0, 2), 0.05f, 1e-6f);
    et::Ishif[0] = -1;
    EXPECT_NEAR(at(0, 0, 2), 0.0f, 1e-3f);
    EXPECT_NEAR(at(1, 0, 0), 0.05f, 1e-6f);
}

TEST_F(HklShift, ConditionsAndTheirEnd) {
    et::Ishif[0] = -1 - 1; // one condition
    et::Shift_Null_Conditions[0] = 0;
    et::Shift_Conditions[0][0] = {1, 0, 0, 3, 1};
    S(64) = 0.2f;
    std::array<float, 21> d;
    EXPECT_FLOAT_EQ(at(4, 1, 0, &d), F(4, 1, 0) * 0.2f);
    EXPECT_FLOAT_EQ(d[0], F(4, 1, 0));
    EXPECT_EQ(at(3, 1, 0), 0.0f);
    EXPECT_EQ(at(0, 1, 0), 0.0f);
    // n4 = n5 = 0: m = 0 holds, any other m does not (no division by zero).
    et::Shift_Conditions[0][0] = {1, 0, 0, 0, 0};
    EXPECT_FLOAT_EQ(at(0, 2, 0), F(0, 2, 0) * 0.2f);
    EXPECT_EQ(at(2, 2, 0), 0.0f);
}

TEST_F(HklShift, QuadraticAndQuarticForms) {
    et::Ishif[0] = 103;
    S(64) = 1.0f;
    std::array<float, 21> d;
    EXPECT_FLOAT_EQ(at(2, 1, 3, &d), F(2, 1, 3) * 4);
    EXPECT_FLOAT_EQ(d[0], F(2, 1, 3) * 4);
    et::Ishif[0] = 104;
    at(2, 1, 3, &d);
    EXPECT_FLOAT_EQ(d[6], F(2, 1, 3) * (16 + 1));
    EXPECT_EQ(d[2], 0.0f);
    et::Uni[0] = 1;
    et::Dtt1_Effective[0] = 5000.0f;
    S(64) = 1.0f;
    EXPECT_LT(at(2, 1, 3), 0.0f);
    et::Uni[0] = 0;
}

// The odd quartic term of the -3 R forms, D4_211: (2h^3 + 3h^2k - 3hk^2 - 2k^3) l / 3 by
// hand, the same on the reflections that the three-fold axis relates ((h,k,l),
// (k,-h-k,l), (-h-k,h,l)). The monomial does not depend on the cell.
TEST_F(HklShift, RhombohedralOddTermKeepsTheThreeFoldAxis) {
    struct Hkl {
        float h, k, l, term;
    };
    for (int model : {106, 107}) {
        et::Ishif[0] = model;
        for (const Hkl &r :
             {Hkl{1, 0, 1, 2.0f / 3}, Hkl{0, -1, 1, 2.0f / 3}, Hkl{-1, 1, 1, 2.0f / 3},
              Hkl{1, 2, 2, -40.0f / 3}, Hkl{2, -3, 2, -40.0f / 3}, Hkl{-3, 1, 2, -40.0f / 3}}) {
            std::array<float, 21> d;
            at(r.h, r.k, r.l, &d);
            EXPECT_NEAR(d[9] / F(r.h, r.k, r.l), r.term, 1e-4 * std::fabs(r.term))
                << model << ": " << r.h << " " << r.k << " " << r.l;
        }
    }
}

} // namespace
