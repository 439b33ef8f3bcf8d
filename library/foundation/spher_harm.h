// Angular and radial functions of multipolar form-factor models: associated
// Legendre functions, real, density-normalised and cubic harmonics, the cubic
// harmonics allowed by each cubic point group, spherical Bessel functions and
// Fourier-Bessel integrals of Slater-type radial functions.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "library/foundation/vec3.h"

namespace lkrn_spherical_harmonics {

using lkrn_vec3::Vec3;

inline bool ERR_Spher_Harm = false;
inline std::string ERR_Spher_Harm_Mess = " ";

void init_err_spher_harm();

// P_l^m(x) with the Condon-Shortley phase; 0 when m < 0, l < m or |x| > 1.
float Legendre_Plm(int l, int m, float x);

// Real harmonics: the cosine part for p >= 1, the sine part for p <= 0.
// u is a direction of any length; theta and phi are in degrees.
float Real_Ylm(int l, int m, int p, const Vec3 &u);
float Real_Ylm_Angles(int l, int m, int p, float theta, float phi);

// Real_Ylm scaled so that a density term integrates to 1 (l = 0) or its
// absolute value to 2; 0 for l > 10, m > 10, m < 0 or l < m.
float Density_Ylm(int l, int m, int p, const Vec3 &u);

// Cubic harmonic K(l, j) (j = 1 the first, any other j the second of degree l);
// 0 for degrees without one. The angles form covers l <= 10.
float Cubic_Harmonic(int l, int j, const Vec3 &u);
float Cubic_Harmonic_Angles(int l, int j, float theta, float phi);

// The (l, j) pairs allowed for the cubic point group "23", "m3", "432", "-43m"
// or "m3m": lj[i] = {l, j} for i < nlj. With lun >= 1 they are also listed on
// that unit. Another group sets the error pair and leaves lj and nlj alone.
void pikout_lj_cubic(std::string_view group, std::array<std::array<int, 2>, 11> &lj, int &nlj,
                     std::optional<int> lun = std::nullopt);

// Integral of r^(n+2) exp(-alpha r) j_l(k r) over r >= 0; 0 when n < -1,
// l < 0 or l > n + 1.
float Slater_Bessel_Integral(int n, int l, float alpha, float k);
// The same recurrence in double: sums of these integrals that alternate in
// sign (hydrogen-like radial functions) cancel to a small part of their terms.
double Slater_Bessel_Integral(int n, int l, double alpha, double k);

// j_0 .. j_nm of x and their derivatives into sj and dj (nm <= n, smaller
// when the higher orders fall below about 1E-200; entries above nm are left
// alone). The spans must hold orders 0..n; an order they cannot hold is not
// computed (nm never exceeds their size - 1; for n < 0 nm is n and nothing is written).
void Spherical_Bessel(int n, double x, int &nm, std::span<double> sj, std::span<double> dj);

// Starting orders of the backward recurrence.
double Bessel_Envelope(int n, double x);
int Bessel_Start_Magnitude(double x, int mp);
int Bessel_Start_Precision(double x, int n, int mp);

} // namespace lkrn_spherical_harmonics
