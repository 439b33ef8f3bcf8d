/*
 * Checks the intensity factor applied to a reflection for several kinds of data, along with the
 * tabulated or polynomial correction and the attenuation by stacked layers. The parameterised test
 * copies each case into the global tables of pattern 1 and compares the returned factor with a
 * hand value. The other two tests set those tables themselves, so the settings a result depends on
 * must be written before each call.
 */
#include "engine/profiles/lorentz_intensity_factor.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/model/engine_tables.h"
#include "engine/model/reflection_tables.h"
#include "tests/support/param_names.h"

namespace {

namespace t = lkrn_engine_tables;
namespace refl = lkrn_reflection_tables;
using lkrn_lorentz_intensity_factor::Lorentz_Intensity_Factor;

struct Lorentz_Case {
    const char *name;
    int uni, ilo, job, ins, cor;
    float mu, sent0, cthm, rpolarz;
    // For uni 0 this is 2theta in degrees, from which the call derives sine and cosine; otherwise
    // it is passed on unchanged as d.
    float two_theta; // constant wavelength; d for the other kinds
    float expected;
};

class Lorentz_Test : public testing::TestWithParam<Lorentz_Case> {
protected:
    void SetUp() override {
        refl::Pattern_Working = {};
        t::Pattern_Globals.value(1, 9) = 2.0f; // s_b of a back-scattering bank
        t::Iabscor[0] = 0;
        t::PSD[0] = 0.0f;
    }
};

float call(const Lorentz_Case &c) {
    t::Uni[0] = c.uni;
    t::Ilo[0] = c.ilo;
    t::Job[0] = c.job;
    t::Ins[0] = c.ins;
    t::Cor[0] = c.cor;
    t::MuR[0] = {c.mu, c.mu};
    t::Sent0[0] = c.sent0;
    t::Cthm[0] = c.cthm;
    t::Rpolarz[0] = c.rpolarz;
    // No expected factor is negative, so a value left at -1 would show that the output was never
    // written.
    float L = -1.0f;
    if (c.uni == 0) {
        // Half of 2theta, turned from degrees into radians: 30 becomes theta = 15 degrees, with a
        // sine of 0.2588.
        const float th = c.two_theta / 2.0f * 0.017453292f;
        const float s = std::sin(th), co = std::cos(th);
        Lorentz_Intensity_Factor(1, 1, s * s, s, co, c.two_theta, L, 1);
    } else {
        Lorentz_Intensity_Factor(1, 1, c.two_theta, 0.5f, 0.8f, 1000.0f, L, 1);
    }
    return L;
}

} // namespace

TEST_P(Lorentz_Test, Factor) {
    const Lorentz_Case &c = GetParam();
    // The bound is relative. For Sent0 = 60 the limit is 30 degrees, above theta = 15, so the
    // factor drops to about 7.727 * 0.2588 / 0.5 = 4.0; for Sent0 = 20 the limit is 10 and nothing
    // changes.
    EXPECT_NEAR(call(c), c.expected, 2e-6f * std::fabs(c.expected)) << c.name;
}

// 1/(2 sin^2(theta) cos(theta)) at 2theta 30: 7.727407; with Cthm 0.8 times
// 1 + 0.8 cos^2(2theta) = 1.6.
INSTANTIATE_TEST_SUITE_P(
    Cases, Lorentz_Test,
    testing::Values(
        Lorentz_Case{"plain", 0, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 30.0f, 7.727407f},
        Lorentz_Case{"monochromator", 0, 0, 0, 0, 0, 0.0f, 0.0f, 0.8f, 0.0f, 30.0f, 12.363851f},
        // Below the footprint angle: scaled by sin(theta)/sin(Sent0/2).
        Lorentz_Case{"footprint", 0, 0, 0, 0, 0, 0.0f, 60.0f, 0.0f, 0.0f, 30.0f,
                     7.727407f * 0.25881904f / 0.5f},
        Lorentz_Case{"footprint_above", 0, 0, 0, 0, 0, 0.0f, 20.0f, 0.0f, 0.0f, 30.0f, 7.727407f},
        Lorentz_Case{"flat_plate_no_lorentz", 0, -1, 1, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 30.0f, 1.0f},
        // Ins 4 and Rpolarz 0: 1 - 0 + 0.
        Lorentz_Case{"synchrotron_unpolarised", 0, 0, 0, 4, 0, 0.0f, 0.0f, 0.0f, 0.0f, 30.0f,
                     7.727407f},
        Lorentz_Case{"tof_back_scattering", 1, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f},
        Lorentz_Case{"energy_dispersive", 2, 0, 0, 0, 1, 0.0f, 0.0f, 0.0f, 0.0f, 1.5f, 2.25f}),
    lkrn_test_support::Param_Name());

TEST(Lorentz_Correction, TableAtAPointAndPastTheLastEntry) {
    refl::Pattern_Working = {};
    auto &tab = refl::Pattern_Working[0].Correction;
    // Between entries the table is interpolated linearly: 25 gives 2 + 2 * 0.5 = 3. Beyond 30 the
    // last slope of 0.2 continues, so 35 gives 4 + 5 * 0.2 = 5.
    tab.n = 3;
    tab.x = {10.0f, 20.0f, 30.0f};
    tab.y = {1.0f, 2.0f, 4.0f};
    t::Cor[0] = 1;
    EXPECT_EQ(lkrn_lorentz_intensity_factor::Intensity_Correction_At(1, 20.0f), 2.0f);
    EXPECT_EQ(lkrn_lorentz_intensity_factor::Intensity_Correction_At(1, 25.0f), 3.0f);
    // Past the last entry the last interval is extended, not an entry beyond it read.
    EXPECT_EQ(lkrn_lorentz_intensity_factor::Intensity_Correction_At(1, 35.0f), 5.0f);
    t::Cor[0] = 2;
    // The y values now serve as coefficients: 1 + 2 * 0.5 + 4 * 0.25 = 3.
    tab.type_code = 1; // polynomial 1 + 2x + 4x^2
    EXPECT_EQ(lkrn_lorentz_intensity_factor::Intensity_Correction_At(1, 0.5f), 3.0f);
    // Restored because the tables are global and would otherwise carry this correction into later
    // tests.
    t::Cor[0] = 0;
    tab.type_code = 0;
}

TEST(Lorentz_Layers, ThirdPhaseIsAttenuatedByTheTwoAbove) {
    refl::Pattern_Working = {};
    t::Uni[0] = 0;
    t::Ilo[0] = 5;
    t::Job[0] = 1; // no polarisation: the layer factor alone
    t::Cor[0] = 0;
    refl::phase_in_pattern(1, 1).Rmua = 0.1f;
    refl::phase_in_pattern(2, 1).Rmua = 0.2f;
    refl::phase_in_pattern(3, 1).Rmua = 0.3f;
    t::Job[0] = 0;
    const float s = 0.5f, c = std::sqrt(0.75f);
    float L1 = 0, L3 = 0;
    t::Ins[0] = 0;
    t::Cthm[0] = 0.0f;
    Lorentz_Intensity_Factor(1, 1, s * s, s, c, 60.0f, L1, 1);
    Lorentz_Intensity_Factor(3, 1, s * s, s, c, 60.0f, L3, 1);
    const float L0 = 1.0f / (2.0f * s * s * c);
    // A layer absorbs with exponent 2 * Rmua / sin(theta): 0.2 / 0.5 = 0.4 for the first. Phase 3
    // is also dimmed by the layers above, with exponents 0.4 and 0.8, before its own term with
    // 1.2.
    EXPECT_NEAR(L1, L0 * (1.0f - std::exp(-0.4f)) / 0.2f, 1e-5f);
    EXPECT_NEAR(L3, L0 * std::exp(-0.4f) * std::exp(-0.8f) * (1.0f - std::exp(-1.2f)) / 0.6f,
                1e-5f);
}
