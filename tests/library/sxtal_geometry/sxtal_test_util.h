// Helpers of the single-crystal geometry tests: seeded random vectors and angles,
// relative vector comparison, the cctbx cell fixture and captured unit output.
#pragma once

#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/foundation/vec3.h"
#include "library/runtime/units.h"
#include "tests/support/number_table.h"
#include "tests/support/unit_capture.h"

namespace sxtal_test {

using lkrn_vec3::Mat3;
using lkrn_vec3::Vec3;

struct Random {
    std::mt19937 gen;
    explicit Random(unsigned seed) : gen(seed) {}
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(gen); }
    // A vector of length between lo and hi in a uniformly random direction.
    Vec3 vector(float lo, float hi) {
        std::normal_distribution<float> n(0.0f, 1.0f);
        Vec3 v{};
        float l = 0.0f;
        while (l < 1.0E-3f) {
            v = Vec3{n(gen), n(gen), n(gen)};
            l = std::sqrt(lkrn_vec3::dot(v, v));
        }
        return v * (uniform(lo, hi) / l);
    }
};

inline float length(const Vec3 &v) {
    return std::sqrt(lkrn_vec3::dot(v, v));
}

// |a - b| <= tol |b|: the message shows both vectors.
inline ::testing::AssertionResult near_rel(const Vec3 &a, const Vec3 &b, float tol) {
    const Vec3 d = a - b;
    if (length(d) <= tol * length(b))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a[0] << ", " << a[1] << ", " << a[2] << ") vs ("
                                         << b[0] << ", " << b[1] << ", " << b[2] << ")";
}

// Difference of two angles modulo 360, in [0, 180].
inline float angle_diff(float a, float b) {
    float d = std::fmod(std::abs(a - b), 360.0f);
    return std::min(d, 360.0f - d);
}

// One line of cells.txt (written by scripts/fixtures/make_sxtal_geometry_fixtures.py).
struct Cell_Row {
    int family;
    float cell[6], rcell[6], gr[6]; // gr: G*11 G*22 G*33 G*12 G*13 G*23
    Mat3 u;
    Vec3 h, h2;
    double d;
    Mat3 metric() const {
        return Mat3::from_rows({gr[0], gr[3], gr[4]}, {gr[3], gr[1], gr[5]}, {gr[4], gr[5], gr[2]});
    }
};

inline std::vector<Cell_Row> cell_rows() {
    std::vector<Cell_Row> out;
    for (const auto &r : test_support::read_number_table("sxtal_geometry/cells.txt")) {
        EXPECT_EQ(r.size(), 35u);
        if (r.size() != 35u)
            continue;
        Cell_Row c{};
        c.family = static_cast<int>(r[0]);
        for (int i = 0; i < 6; ++i) {
            c.cell[i] = static_cast<float>(r[1 + i]);
            c.rcell[i] = static_cast<float>(r[7 + i]);
            c.gr[i] = static_cast<float>(r[13 + i]);
        }
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                c.u(i, j) = static_cast<float>(r[19 + 3 * i + j]);
        for (int i = 0; i < 3; ++i) {
            c.h[i] = static_cast<float>(r[28 + i]);
            c.h2[i] = static_cast<float>(r[32 + i]);
        }
        c.d = r[31];
        out.push_back(c);
    }
    return out;
}

using lkrn_test_support::capture;

} // namespace sxtal_test
