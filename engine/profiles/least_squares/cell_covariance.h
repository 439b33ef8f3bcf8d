// The direct cell of a phase and its standard deviations from the six
// reciprocal-metric coefficients A..F (Q = A h^2 + B k^2 + C l^2 + D k l +
// E h l + F h k) held in the cell slots 6 to 11, and their covariance taken
// from the inverted normal matrix.
#pragma once

#include <array>

namespace lkrn_cell_covariance {

using Covariance_6 = std::array<std::array<float, 6>, 6>;
using Vector_6 = std::array<float, 6>;

// Square root of the propagated variance g' V g (never negative).
float Sigma_From_Covariance(const Covariance_6 &V, const Vector_6 &g);

// Phase ph in pattern q: V gets the covariance of A..F, metric their values.
void Metric_Covariance(int pattern, Covariance_6 &V, Vector_6 &metric, int phase);

// den = 4ABC - AD^2 - BE^2 - CF^2 + DEF (the volume is 2/sqrt(den)) of the coefficients x,
// and its derivatives d(den)/dA..dF in dden.
double Metric_Determinant(const std::array<double, 6> &x, std::array<double, 6> &dden);

// Standard deviation of the cell volume 2/sqrt(4ABC - AD^2 - BE^2 - CF^2 + DEF)
// from the covariance of A..F: axes that share one refined coefficient (a = b
// = c of a cubic cell) move together, and the angles count as the axes do.
float Volume_Sigma(const Covariance_6 &V, const Vector_6 &metric);

// Phase ph in pattern q: V gets the covariance of A..F with sa, sb, sc, salpha,
// sbeta, sgamma on its diagonal; cell gets a, b, c, alpha, beta, gamma.
void Cell_Covariance(int pattern, Covariance_6 &V, Vector_6 &cell, int phase);

// The same from given coefficients and their covariance.
void Cell_From_Metric(const Vector_6 &metric, Covariance_6 &V, Vector_6 &cell);

} // namespace lkrn_cell_covariance
