// The incident flux of a Laue pattern: linear interpolation in the histogram
// with the refined point heights and their weights, and the failure outputs.
#include <gtest/gtest.h>

#include "engine/model/results_state.h"
#include "engine/structure_factors/special_structure_factors.h"
#include "sf_support.h"

namespace {

using namespace sf_test;
namespace sfac = lkrn_structure_factors;
namespace rs = lkrn_results_state;

TEST(IncidentSpectrum, InterpolatesHeightsAndWeights) {
    // Three histogram points at wavelengths 1, 2 and 3 carry the heights 10, 20 and 40. The middle
    // point has parameter number 0, so it takes part in the interpolation but must come back with
    // number 0 and weight 0.
    rs::Inc_Spect[0] = 3;
    const std::array<float, 3> lambda{1, 2, 3}, height{10, 20, 40};
    const std::array<int, 3> number{5, 0, 7};
    for (int k = 1; k <= 3; ++k) {
        const auto ki = static_cast<std::size_t>(k - 1);
        rs::Hist_Wavelength[0][ki] = lambda[ki];
        t::Pattern_Globals.value(1, 40 + k) = height[ki];
        t::Pattern_Param_Numbers[t::Pattern_Globals_Type::index(1, 40 + k)] = number[ki];
    }
    struct Case {
        float lambda, flux;
        int np1;
        float w1;
        int np2;
        float w2;
        bool ok;
    };
    // At 2.5 the flux is 20 + 0.5 * (40 - 20) = 30, and only the upper point, parameter 7, reports
    // its weight 0.5. The end points 1 and 3 still count as inside and fill the first slot with
    // weight 1.
    for (const Case &c : {Case{1.5f, 15, 5, 0.5f, 0, 0, true}, Case{2.5f, 30, 0, 0, 7, 0.5f, true},
                          Case{3.0f, 40, 7, 1, 0, 0, true}, Case{1.0f, 10, 5, 1, 0, 0, true},
                          Case{0.5f, 1, 0, 0, 0, 0, false}, Case{3.5f, 1, 0, 0, 0, 0, false}}) {
        // The outputs start at values that no case expects, and ok at the opposite of the expected
        // one, so an output left unwritten fails.
        float flux = -1, w1 = -1, w2 = -1;
        int np1 = -1, np2 = -1;
        bool ok = !c.ok;
        sfac::Incident_Spectrum_Interpolate(1, c.lambda, flux, np1, w1, np2, w2, ok);
        EXPECT_NEAR(flux, c.flux, 1e-5f) << c.lambda;
        EXPECT_EQ(np1, c.np1) << c.lambda;
        EXPECT_NEAR(w1, c.w1, 1e-6f) << c.lambda;
        EXPECT_EQ(np2, c.np2) << c.lambda;
        EXPECT_NEAR(w2, c.w2, 1e-6f) << c.lambda;
        EXPECT_EQ(ok, c.ok) << c.lambda;
    }
    // No histogram: flux 1 and failure.
    rs::Inc_Spect[0] = 0;
    float flux = 0, w1 = 1, w2 = 1;
    int np1 = 1, np2 = 1;
    bool ok = true;
    sfac::Incident_Spectrum_Interpolate(1, 2.0f, flux, np1, w1, np2, w2, ok);
    EXPECT_EQ(flux, 1.0f);
    EXPECT_FALSE(ok);
    EXPECT_EQ(np1 + np2, 0);
    // The parameter table outlives this test, so the numbers go back to 0.
    for (int k = 1; k <= 3; ++k)
        t::Pattern_Param_Numbers[t::Pattern_Globals_Type::index(1, 40 + k)] = 0;
}

} // namespace
