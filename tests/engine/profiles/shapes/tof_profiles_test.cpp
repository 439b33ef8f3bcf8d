#include "engine/profiles/shapes/tof_profiles.h"

#include <cmath>

#include <gtest/gtest.h>

namespace tp = tof_profiles;

namespace {

TEST(Erfc, FitFollowsTheExactFunction) {
    for (int k = -400; k <= 400; ++k) {
        double x = k * 0.01;
        double e = std::erfc(x);
        EXPECT_NEAR(tp::derfcc(x), e, 1.2e-7 * e) << x;
        float xf = static_cast<float>(x);
        EXPECT_NEAR(tp::erfcc(xf), std::erfc(static_cast<double>(xf)),
                    3e-6 * std::erfc(static_cast<double>(xf)))
            << x;
    }
    EXPECT_NEAR(tp::derfcc(0.0), 1.0, 1.2e-7);
    EXPECT_DOUBLE_EQ(tp::derfcc(-0.7), 2.0 - tp::derfcc(0.7));
    EXPECT_NEAR(tp::derfccp(0.3), -2.0 / std::sqrt(M_PI) * std::exp(-0.09), 1e-12);
    EXPECT_NEAR(tp::erfccp(0.3f), -1.1283792f * std::exp(-0.09f), 1e-7f);
}

} // namespace
