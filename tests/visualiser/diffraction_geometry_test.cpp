// Reciprocal points from diffractometer angles, against hand values and the closed form
// |z| = 2 sin(theta) / lambda with cos(2 theta) the cosine between the beam and the
// scattered direction.
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "tests/visualiser/visualiser_fixture.h"
#include "visualiser/diffraction_geometry.h"

namespace {

namespace kv = lkrn_visualiser;
using kv::Mat3;
using kv::Vec3;
using Diffraction_Geometry = lkrn_test_visualiser::Visualiser_Test;

constexpr double Deg = std::numbers::pi / 180.0;

void one_set(int geometry, std::array<float, 7> slots, float wave = 1.0f, float dist = 0.0f) {
    auto &d = kv::Vis_Data;
    d.geometry = geometry;
    d.wavelength = wave;
    d.det_distance = dist;
    d.angle_sets.assign(1, {});
    for (std::size_t i = 0; i < 7; ++i)
        d.angle_sets[0].v[i] = slots[i];
    d.n_obs = 1;
    d.xyz_min = {-10, -10, -10};
    d.xyz_max = {10, 10, 10};
}

float length(const kv::Spot &s) {
    return std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
}

TEST_F(Diffraction_Geometry, BisectingHandValue) {
    one_set(0, {0, 0, 10, 0, 0});
    kv::Spots_From_Angles();
    const auto &d = kv::Vis_Data;
    ASSERT_EQ(d.n_spots, 1);
    EXPECT_NEAR(d.spots[0][0], -0.3473f, 1e-4f);
    EXPECT_NEAR(d.spots[0][1], 0.0f, 1e-6f);
    EXPECT_NEAR(d.spots[0][2], 0.0f, 1e-6f);
    EXPECT_NEAR(d.spots[0][4], 2.879f, 1e-3f);
    EXPECT_FLOAT_EQ(d.spots[0][3], 100.0f);
    EXPECT_TRUE(d.spot_mask[0]);
    EXPECT_NEAR(d.angle_sets[0].v[7], -0.3473f, 1e-4f);
}

TEST_F(Diffraction_Geometry, AreaDetectorAtCentreEqualsBisecting) {
    one_set(0, {0, 0, 17, 33, -48});
    kv::Spots_From_Angles();
    const kv::Spot bisecting = kv::Vis_Data.spots[0];
    one_set(2, {34, 0, 17, 33, -48, 0, 0}, 1.0f, 120.0f);
    kv::Spots_From_Angles();
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(kv::Vis_Data.spots[0][i], bisecting[i], 1e-5f) << i;
}

// Every code: the length follows from the scattering angle alone, whatever the sample turns.
TEST_F(Diffraction_Geometry, LengthIsTwoSinThetaOverLambdaForEveryCode) {
    struct Case {
        int code;
        std::array<float, 7> s;
        double cos_2theta;
    };
    const float D = 100.0f, x = 30.0f, z = -20.0f;
    const double r = std::sqrt(x * x + D * D + z * z);
    const Case cases[] = {
        {0, {0, 0, 23, 40, 70}, std::cos(46 * Deg)},
        {1, {52, 0, 11, -35, 120}, std::cos(52 * Deg)},
        {2, {40, 0, 12, 25, 80, x, z}, (std::sin(40 * Deg) * x + std::cos(40 * Deg) * D) / r},
        {3, {35, 15, 60}, std::cos(35 * Deg) * std::cos(15 * Deg)},
        {4, {30, 12, 77, 0, 0, x, z}, (std::sin(42 * Deg) * x + std::cos(42 * Deg) * D) / r},
        {5, {30, 12, 0, 0, 0, x, z}, (std::sin(42 * Deg) * x + std::cos(42 * Deg) * D) / r},
    };
    const float wave = 0.71073f;
    for (const Case &c : cases) {
        one_set(c.code, c.s, wave, D);
        kv::Spots_From_Angles();
        const double theta = 0.5 * std::acos(c.cos_2theta);
        const double expected = 2.0 * std::sin(theta) / wave;
        EXPECT_NEAR(length(kv::Vis_Data.spots[0]), expected, 2e-5 * expected) << c.code;
        EXPECT_NEAR(kv::Vis_Data.spots[0][4], 1.0 / expected, 2e-5 / expected) << c.code;
    }
}

TEST_F(Diffraction_Geometry, FlagsFromUnrotatedPointsOnTheLimitsIncluded) {
    one_set(0, {0, 0, 10, 0, 0});
    auto &d = kv::Vis_Data;
    kv::Spots_From_Angles();
    const float x = d.spots[0][0];
    d.xyz_min = {x, -1, -1}; // exactly on the lower limit
    kv::Spots_From_Angles();
    EXPECT_TRUE(d.spot_mask[0]);
    d.xyz_min = {-1, -1, -1};
    d.xyz_max = {1, 0, 0}; // y = z = 0 on the upper limits
    kv::Spots_From_Angles();
    EXPECT_TRUE(d.spot_mask[0]);

    // A quarter turn about z takes the point to y = x, outside y <= 0; the flag stays.
    Mat3 quarter{};
    quarter(0, 1) = -1;
    quarter(1, 0) = 1;
    quarter(2, 2) = 1;
    kv::Spots_From_Angles(quarter);
    EXPECT_TRUE(d.spot_mask[0]);
    EXPECT_NEAR(d.spots[0][0], 0.0f, 1e-6f);
    EXPECT_NEAR(d.spots[0][1], x, 1e-6f);
    d.xyz_min = {-1, -1, -1};
    d.xyz_max = {1, 1, 1};
    d.xyz_min[0] = x + 0.01f; // outside before the turn: off after it too
    kv::Spots_From_Angles(quarter);
    EXPECT_FALSE(d.spot_mask[0]);
}

TEST_F(Diffraction_Geometry, EmptyAndMissingSets) {
    auto &d = kv::Vis_Data;
    d.reflections.NRef = 7;
    one_set(0, {0, 0, 10, 0, 0});
    d.n_obs = 0;
    kv::Spots_From_Angles();
    EXPECT_EQ(d.n_spots, 0);
    EXPECT_TRUE(d.spots.empty());
    // n_obs counting REFFIL points with no angle file: no points from sets that are not there.
    d.angle_sets.clear();
    d.n_obs = 5;
    kv::Spots_From_Angles();
    EXPECT_EQ(d.n_spots, 0);
    EXPECT_EQ(d.reflections.NRef, 7); // the reflection list keeps its own count
    // All angles zero: a zero vector gets d-spacing 0, so the view and the search skip it.
    one_set(0, {0, 0, 0, 0, 0});
    kv::Spots_From_Angles();
    ASSERT_EQ(d.n_spots, 1);
    EXPECT_EQ(d.spots[0][4], 0.0f);
    // An unknown code leaves the vectors read (zeros).
    one_set(9, {10, 0, 5, 0, 0});
    kv::Spots_From_Angles();
    EXPECT_EQ(d.angle_sets[0].v[7], 0.0f);
}

} // namespace
