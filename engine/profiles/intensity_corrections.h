// Intensity factors of a reflection besides preferred orientation and the
// overall temperature factor: the cylinder absorption and the extinction of
// time-of-flight patterns, the microabsorption of constant-wavelength patterns
// and the Becker-Coppens extinction of integrated intensities.
#pragma once

#include <array>

namespace lkrn_intensity_corrections {

inline constexpr int Max_Patterns = 80;
// c0..c9 of the two cylinder absorption formulas of each pattern ([p - 1]), for the angle of
// its own bank: one set for the run gave every bank the angle of the last one set.
inline std::array<std::array<float, 10>, Max_Patterns> Cylinder_Abs_Coeffs{};

// The coefficients at a = sin(theta), and the cylinder factor of Lobanov and
// Alte da Veiga they give at muR = u.
std::array<float, 10> Cylinder_Coeffs(float a);
float Cylinder_Absorption(const std::array<float, 10> &c, float u);

// The set of pattern p; a: sine of its bank's Bragg angle.
void Absorption_Coeffs_MuR(int p, float a);

// Time-of-flight absorption A of type Iabscor of pattern p at lambda = d s_b and its
// relative derivatives by ABSCOR1 and ABSCOR2.
void Tof_Absorption(int p, int iabscor, float abscor1, float abscor2, float lambda, float &A,
                    float &rho1, float &rho2);
// The first reflection of a pass whose Hewat cylinder absorption (Iabscor 2) came out above 1:
// ABSCOR1 has passed the range of the formula at its wavelength. Cleared by the cycles before
// their passes; pattern 0 when none.
struct Absorption_Fault {
    int pattern = 0, phase = 0;
    float abscor1 = 0, lambda = 0, factor = 0;
};
inline Absorption_Fault First_Absorption_Fault;

// Time-of-flight extinction E of Extinc for q = F^2 (lambda/V)^2 and S = sin^2
// of the bank angle, with its relative derivative by Extinc.
void Tof_Extinction(float extinc, float q, float S, float &E, float &rhoE);

// Microabsorption SR at sin^2(theta) = S and its derivatives by P0, Cp, Tau.
void Microabsorption(float p0, float cp, float tau, float S, float &SR, float &dP0, float &dCp,
                     float &dTau);

struct Becker_Coppens_Terms {
    float k = 0, L = 0, A = 0, B = 0;
};
void Becker_Coppens_Extinction(float P, const Becker_Coppens_Terms &R, float r, float g, int model,
                               float &y, float *dy_dr = nullptr, float *dy_dg = nullptr);

} // namespace lkrn_intensity_corrections
