// Shared pieces of the form-factor units: the tabulated X-ray form factor and
// its electron conversion, the shape functions with their finite limits at 0,
// and the object form factor on a given rotation.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "engine/form_factors/form_factors.h"

namespace lkrn_form_factors::detail {

inline constexpr double Four_Pi = 12.566370614359172;

// Q = 4 pi sqrt(s^2), formed in double and rounded.
inline float q_of(float s2) {
    return static_cast<float>(Four_Pi * std::sqrt(static_cast<double>(s2)));
}

// a1 exp(-b1 s2) + ... + a4 exp(-b4 s2) + c of a species record.
inline float tabulated_f0(const std::array<float, 60> &c, float s2) {
    float f = c[8];
    for (int i = 0; i < 4; ++i)
        f += c[static_cast<std::size_t>(2 * i)] *
             std::exp(-c[static_cast<std::size_t>(2 * i + 1)] * s2);
    return f;
}

// Mott-Bethe: (Z - f) 0.023934 / s^2. At s^2 = 0 the limit of a neutral atom
// (f(0) = Z), 0.023934 times the sum of a_i b_i, keeps the value finite.
inline float mott_bethe(const std::array<float, 60> &c, float f, float s2) {
    if (s2 <= 1.0e-30f) {
        float m = 0.0f;
        for (int i = 0; i < 4; ++i)
            m += c[static_cast<std::size_t>(2 * i)] * c[static_cast<std::size_t>(2 * i + 1)];
        return 0.023934f * m;
    }
    return (c[10] - f) * 0.023934f / s2;
}

// sin x / x and its derivative; series where the quotients lose digits.
inline double sinc(double x) {
    if (std::abs(x) < 1.0e-2) {
        const double x2 = x * x;
        return 1.0 - x2 / 6.0 + x2 * x2 / 120.0;
    }
    return std::sin(x) / x;
}
inline double dsinc(double x) {
    if (std::abs(x) < 1.0e-2) {
        const double x2 = x * x;
        return x * (-1.0 / 3.0 + x2 / 30.0);
    }
    return (std::cos(x) - std::sin(x) / x) / x;
}

// 3 (sin x - x cos x) / x^3, the form factor of a homogeneous sphere.
inline double sphere(double x) {
    if (std::abs(x) < 5.0e-2) {
        const double x2 = x * x;
        return 1.0 - x2 / 10.0 + x2 * x2 / 280.0 - x2 * x2 * x2 / 15120.0;
    }
    return 3.0 * (std::sin(x) - x * std::cos(x)) / (x * x * x);
}
inline double dsphere(double x) {
    if (std::abs(x) < 5.0e-2) {
        const double x2 = x * x;
        return x * (-1.0 / 5.0 + x2 / 70.0 - x2 * x2 / 2520.0);
    }
    return 3.0 / x * (std::sin(x) / x - sphere(x));
}

// 60 (2x + x cos x - 3 sin x) / x^5, the sphere of parabolic density.
inline double parabolic(double x) {
    if (std::abs(x) < 1.0e-1) {
        const double x2 = x * x;
        return 1.0 - x2 / 21.0 + x2 * x2 / 1008.0 - x2 * x2 * x2 / 83160.0;
    }
    const double x5 = x * x * x * x * x;
    return 60.0 * (2.0 * x + x * std::cos(x) - 3.0 * std::sin(x)) / x5;
}
inline double dparabolic(double x) {
    if (std::abs(x) < 1.0e-1) {
        const double x2 = x * x;
        return x * (-2.0 / 21.0 + 4.0 * x2 / 1008.0 - 6.0 * x2 * x2 / 83160.0);
    }
    const double x5 = x * x * x * x * x;
    const double G = 60.0 * (2.0 * x + x * std::cos(x) - 3.0 * std::sin(x));
    return (60.0 * (2.0 - 2.0 * std::cos(x) - x * std::sin(x)) - 5.0 * G / x) / x5;
}

// Object form factor on the cached rotation R and its derivatives by phi and
// theta (the angle slots need them; the angles themselves are not used).
void object_form_factor(std::string_view keyword, float Q, const std::array<float, 6> &p19_24,
                        float eps, const std::array<float, 3> &dens, float alpha, float beta,
                        int deriv, const Vec3 &w, const lkrn_vec3::Mat3 &R,
                        const lkrn_vec3::Mat3 &dR_phi, const lkrn_vec3::Mat3 &dR_theta, float &F,
                        Object_Slots &slots);

// The local frame of multipolar atom n (its axes as columns, Cartesian): a
// rotation by the record's angle (degrees) about its axis, or for a frame
// given by atoms the matrix the set-up built from them; the identity for an
// atom without a record or whose atoms' frame is not built.
lkrn_vec3::Mat3 local_frame(int n);

} // namespace lkrn_form_factors::detail
