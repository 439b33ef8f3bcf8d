/*
 * Evaluates the factors by which absorption, extinction and microabsorption change a reflection's
 * intensity, together with their derivatives by the parameters. Absorption_Coeffs_MuR fills the
 * shared table of cylinder coefficients that Tof_Absorption reads, so a pattern's bank angle must
 * be set before absorption types 2 and 4 are evaluated. The time-of-flight functions return
 * relative derivatives, already divided by the factor, while Microabsorption and
 * Becker_Coppens_Extinction return plain ones.
 */
#include "engine/profiles/intensity_corrections.h"

#include <cmath>
#include <cstddef>

namespace lkrn_intensity_corrections {

namespace {
// Takes 1 / sqrt(x) and refines it with one Newton step; x must be above zero.
float rsqrt(float x) {
    float r = 1.0f / std::sqrt(x);
    return r * (1.5f - 0.5f * x * r * r);
}
} // namespace

std::array<float, 10> Cylinder_Coeffs(float a) {
    std::array<float, 10> c{};
    const float a2 = a * a;
    // c[0] and c[1] belong to absorption type 2, the remaining eight to Cylinder_Absorption.
    c[0] = 1.71133f - 0.0368f * a2;
    c[1] = -0.0927f - 0.375f * a2;
    // The Lobanov-Alte da Veiga coefficients are functions of sin^2(theta): with sin(theta)
    // in their place the factor comes out up to 40 % high at 2theta 90, more below.
    const float b = a2, sb = std::sqrt(b), b14 = std::sqrt(sb), b32 = b * sb, b2 = b * b;
    c[2] = 1.697653f;
    c[3] = (25.99978f - 0.01911f * b14) * std::exp(-0.024514f * b) - 26.0456f + 0.109561f * sb;
    c[4] = (0.871081f * b32 - 0.2327f * b2 - 0.39499f) * b +
           (1.219077f * b32 - 0.02489f - 1.31268f * b2);
    c[5] = 0.018167f * b + 0.003045f - 0.03305f * b2;
    c[6] = (((0.1002088f - 0.0336778f * b) * b - 0.0877629f) * b + 0.11075504f) * b + 0.01433902f;
    c[7] = (0.013869f - 0.01249f * b) * std::exp(3.27094f * b) +
           (13.77317f * b + 0.337894f) / std::pow(11.53544f * b + 1.0f, 1.555039f);
    c[8] = 1.163198f - 0.13576f * sb + 1.933433f / std::pow(23.12967f * b + 1.0f, 1.686715f);
    // The limit for a large muR, small but positive at every angle: with 0.004259 in place of
    // 0.0004259 it went below zero under 2theta 22 and the factor with it past muR 5.
    c[9] = 4.4365E-4f - 0.0004259f / std::pow(0.41051f * b + 1.0f, 148.4202f);
    return c;
}

float Cylinder_Absorption(const std::array<float, 10> &c, float u) {
    // Below 3 the factor is an exponential that equals 1 at u = 0. From 3 on it is a power law: v
    // is 1 at u = 3, so it starts at c[6] and, for positive c[7] and c[8], falls towards c[9].
    if (u < 3.0f)
        return std::exp(-u * (c[2] + c[3] * u + c[4] * u * u + c[5] * u * u * u));
    const float v = 1.0f + c[7] * (u - 3.0f);
    return c[9] + (c[6] - c[9]) / std::pow(v, c[8]);
}

void Absorption_Coeffs_MuR(int p, float a) {
    // A pattern number outside the table is ignored and leaves the stored sets as they are.
    if (p >= 1 && p <= Max_Patterns)
        Cylinder_Abs_Coeffs[static_cast<std::size_t>(p - 1)] = Cylinder_Coeffs(a);
}

void Tof_Absorption(int p, int iabscor, float abscor1, float abscor2, float lambda, float &A,
                    float &rho1, float &rho2) {
    static constexpr std::array<float, 10> none{};
    const auto &c =
        p >= 1 && p <= Max_Patterns ? Cylinder_Abs_Coeffs[static_cast<std::size_t>(p - 1)] : none;
    const float u = abscor1 * lambda;
    A = 1.0f;
    rho1 = rho2 = 0.0f;
    switch (iabscor) {
    case 1: {
        const float t = abscor1 * lambda + abscor2;
        // The closed form divides by t and loses digits as t nears 0, so small t takes the series
        // 1 - t + 2t^2/3. At t = 0.5 the closed form gives A = 0.632 and rho2 = -0.836.
        if (t > 0.001f) {
            A = (1.0f - std::exp(-2.0f * t)) / (2.0f * t);
            rho2 = (std::exp(-2.0f * t) / A - 1.0f) / t;
        } else {
            A = 1.0f - t * (1.0f - 2.0f * t / 3.0f);
            rho2 = (4.0f * t / 3.0f - 1.0f) / A;
        }
        // One unit of abscor1 changes t by lambda, one unit of abscor2 changes it by 1.
        rho1 = lambda * rho2;
        break;
    }
    case 2:
        A = std::exp(-(c[0] + c[1] * u) * u);
        rho1 = -lambda * (c[0] + 2.0f * c[1] * u);
        break;
    case 3:
        A = std::exp(-u);
        rho1 = -lambda;
        break;
    case 4:
        A = Cylinder_Absorption(c, u);
        if (u < 3.0f) {
            // For an exponential the relative derivative is that of the exponent alone, so no
            // division by A is needed here, unlike in the power-law branch.
            rho1 =
                -lambda * (c[2] + 2.0f * c[3] * u + 3.0f * c[4] * u * u + 4.0f * c[5] * u * u * u);
        } else {
            const float v = 1.0f + c[7] * (u - 3.0f);
            rho1 = -lambda * c[7] * c[8] * (c[6] - c[9]) / (std::pow(v, 1.0f + c[8]) * A);
        }
        break;
    default:
        break;
    }
}

void Tof_Extinction(float extinc, float q, float S, float &E, float &rhoE) {
    if (extinc <= 0.0f) {
        E = 1.0f;
        rhoE = 0.0f;
        return;
    }
    const float x = extinc * q;
    const float EB = 1.0f / std::sqrt(1.0f + x);
    float EL, dEL;
    if (x < 1.0f) {
        // Sabine's five terms of exp(-x) (I0(x) + I1(x)): without the last, E_L falls 2.8 %
        // short of the Laue function as x nears 1.
        EL = 1.0f - x / 2.0f + x * x / 4.0f - 5.0f * x * x * x / 48.0f +
             7.0f * x * x * x * x / 192.0f;
        dEL = -0.5f + x / 2.0f - 5.0f * x * x / 16.0f + 7.0f * x * x * x / 48.0f;
    } else {
        // From x = 1 on, an expansion in y = 1 / x takes over. Its slope by y is carried to x with
        // dy/dx = -y^2.
        const float y = 1.0f / x, sy = std::sqrt(y);
        const float P = 1.0f - y / 8.0f - 3.0f * y * y / 128.0f - 15.0f * y * y * y / 1024.0f;
        const float dP = -1.0f / 8.0f - 3.0f * y / 64.0f - 45.0f * y * y / 1024.0f;
        EL = 0.7978846f * sy * P;
        dEL = -y * y * 0.7978846f * (P / (2.0f * sy) + sy * dP);
    }
    // Mixes the two limits by the bank angle: S = 1 leaves EB alone, S = 0 leaves EL alone.
    E = EL + (EB - EL) * S;
    const float dEB = -EB * EB * EB / 2.0f;
    rhoE = q * (dEL + S * (dEB - dEL)) / E;
}

void Microabsorption(float p0, float cp, float tau, float S, float &SR, float &dP0, float &dCp,
                     float &dTau) {
    const float rs = rsqrt(S); // 1/sin(theta)
    const float f = tau * rs;
    // With S = 0.25 and tau = 0.1, rs is 2 and f is 0.2; p0 = 0 and cp = 0.5 then give SR = 0.92.
    // S must be above zero.
    SR = (1.0f - p0) - cp * f * (1.0f - f);
    dP0 = -1.0f;
    dCp = -f * (1.0f - f);
    dTau = -cp * (1.0f - 2.0f * f) * rs;
}

void Becker_Coppens_Extinction(float P, const Becker_Coppens_Terms &R, float r, float g, int model,
                               float &y, float *dy_dr, float *dy_dg) {
    const float f = 1.5f * r / R.L;
    float h = 0.0f, w = 0.0f;
    // The models differ just in how h damps f. Any other model number leaves h at 0, hence x = 0
    // and y = 1.
    if (model == 1) {
        h = rsqrt(1.0f + f * f / (2.0f * g * g));
        w = f * h / (2.0f * g * g);
    } else if (model == 2) {
        h = 1.0f / (1.0f + f / (1.5f * g));
        w = 1.0f / (1.5f * g);
    }
    const float x = (R.k * P / 1.5f) * f * h;
    const float D = 1.0f + 2.0f * x + R.A * x * x / (1.0f + R.B * x);
    y = std::sqrt(1.0f / D);
    if (!dy_dr && !dy_dg)
        return;
    const float bx = 1.0f + R.B * x;
    // yp is dy/dx. In both models w is chosen so that f h w is the relative loss through h, which
    // lets one pair of expressions below serve both.
    const float yp = -std::pow(D, -1.5f) * (1.0f + R.A * x * (2.0f + R.B * x) / (2.0f * bx * bx));
    if (dy_dr)
        *dy_dr = x * yp * (1.0f - f * h * w) / r;
    if (dy_dg)
        *dy_dg = yp * w * x * h * f / g;
}

} // namespace lkrn_intensity_corrections
