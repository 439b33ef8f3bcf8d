// Form factors of the scatterers that are not plain tabulated atoms: the <j>
// magnetic form factor with refinable coefficients, the form-factor options
// selected by an atom's scattering type (shells, spheres, anomalous scatterers,
// oriented objects of finite size), scatterers described by spherical
// harmonics, and the radial integrals of hydrogen-like, Slater-type and
// tabulated radial functions that the orbital models use.
//
// Argument order shared by the per-atom routines: pattern, (phase,) species or
// species code, atom number, s^2 = (sin theta / lambda)^2 in A^-2, the
// reflection vector, real part, imaginary part, two optional derivative arrays.
// Element k - 1 of a derivative array is the derivative with respect to the
// atom's parameter position k (1..64); an empty span is an absent array. All
// numbers users see (pattern, phase, species, atom, position) are 1-based.
#pragma once

#include <array>
#include <complex>
#include <span>
#include <string_view>
#include <vector>

#include "engine/model/engine_tables.h"
#include "library/foundation/vec3.h"

namespace lkrn_form_factors {

using lkrn_vec3::Vec3;

// Bohr radius in A: exponents given in inverse bohr are converted with it.
inline constexpr float Bohr_Radius = 0.52917725f;
// Magnetic scattering factor applied once to a magnetic form factor.
inline constexpr float Magnetic_Scattering_Factor = 0.269542f;
// Objects of finite size that the per-cycle cache can hold.
inline constexpr int Max_Objects = 100;

// ---- <j> magnetic form factor: magnetic_form_factor.cpp -------------------

// F = 0.269542 (c0 <j0> + c2 <j2> + c4 <j4> + c6 <j6>) of magnetic species J
// in pattern P with the coefficients at positions 19..22 of atom n; Fi = 0.
// D1 (when present) is cleared and gets 0.269542 <jl> at each refined one of
// positions 19..22; D2 (when present) is only cleared.
void Magnetic_Form_Factor(int P, int J, int n, float s2, float &F, float &Fi,
                          std::span<float> D1 = {}, std::span<float> D2 = {});

// ---- Form-factor options: form_factor_options.cpp, objects.cpp ------------

// Form factor of atom n of phase `phase` whose species code for pattern P is
// negative, by its scattering type: "SPHS", "ANOM", the multipolar keywords
// (1 here), "SPHE", otherwise an oriented object ("ELLI", "CYLI", "PARA").
// h is the symmetry-transformed reflection vector. Both derivative arrays are
// cleared first whatever the keyword.
void Form_Factor_Option(int P, int phase, int species_code, int n, float s2, const Vec3 &h,
                        float &ReF, float &ImF, std::span<float> DRe = {},
                        std::span<float> DIm = {});

// The derivative slots of an object: 1 Phi, 2 Th, 3 Chi, 4..9 the positions
// 19..24, 10..12 the densities (positions 29..31).
using Object_Slots = std::array<float, 12>;
// Atom positions the twelve slots go to.
inline constexpr std::array<int, 12> Object_Slot_Positions{26, 27, 28, 19, 20, 21,
                                                           22, 23, 24, 29, 30, 31};

// Form factor of an object of keyword "ELLI", "CYLI" or "PARA" at polar angle
// alpha and azimuth beta of the scattering vector in the object frame; w is
// the Cartesian reciprocal vector (any length) the angles were formed from,
// for the derivatives with respect to phi and theta. p19_24 are positions
// 19..24, eps the excentricity of "ELLI", dens positions 29..31. Any other
// keyword leaves F alone. The slots are cleared first and filled only when
// deriv is non-zero.
void Object_Form_Factor(std::string_view keyword, float phi, float theta, float chi, float Q,
                        const std::array<float, 6> &p19_24, float eps,
                        const std::array<float, 3> &dens, float alpha, float beta, int deriv,
                        const Vec3 &w, float &F, Object_Slots &slots);

// Rectangular box of half-edges a, b, c along the object axes:
// F = 8abc sinc(Qa sin(alpha) cos(beta)) sinc(Qb sin(alpha) sin(beta)) sinc(Qc cos(alpha)).
void Box_Form_Factor(float &F, float Q, float a, float b, float c, float alpha, float beta,
                     float &dFa, float &dFb, float &dFc, float &dFalpha, float &dFbeta, int deriv);

// One shell of a spheroid: Phi = 3 (sin x - x cos x) / x^3 with
// x = Q R sqrt(sin^2 alpha + eps^2 cos^2 alpha).
void Spheroid_Shell_Factor(float &Phi, float Q, float R, float eps, float alpha, float &dR,
                           float &deps, float &dalpha, int deriv);

// The object set-up of atom n: banner (while the banner flag is 0), the limit
// of Max_Objects, the cached positions and rotation, the description.
void Object_Set_Up(int n, std::string_view keyword);

// The per-atom object cache, refreshed once per refinement cycle.
struct Object_Cache_Type {
    std::array<int, Max_Objects> flag{}; // 1: set up in the cycle of the stamp
    std::array<std::array<float, 6>, Max_Objects> p19_24{};
    std::array<std::array<float, 3>, Max_Objects> angles{}; // positions 26, 27, 28
    std::array<std::array<float, 3>, Max_Objects> dens{};   // positions 29, 30, 31
    std::array<lkrn_vec3::Mat3, Max_Objects> rotation{};    // object axes as columns
    // Derivatives of the rotation by phi and theta, for the angle slots.
    std::array<lkrn_vec3::Mat3, Max_Objects> rotation_dphi{}, rotation_dtheta{};
    int stamp = -1; // cycle of the flags
};
inline Object_Cache_Type Object_Cache;
// Whether the banner has been written in the current call.
inline int Banner_Flag = 0;

// Rz(phi) Ry(theta) Rz(chi), angles in radians, and its derivatives by phi
// and theta (either pointer may be null).
lkrn_vec3::Mat3 Object_Rotation(float phi, float theta, float chi, lkrn_vec3::Mat3 *dphi = nullptr,
                                lkrn_vec3::Mat3 *dtheta = nullptr);

// ---- Spherical-harmonic scatterers: scatterer_form_factor.cpp -------------

// Complex form factor of a "SASH" atom: 2 sqrt(pi) w (f + i f'') times the sum
// of c_k y_k i^l_k j_l_k(QR) over its harmonic terms. Derivatives only when
// both arrays are present (each present one is cleared).
void Scatterer_Form_Factor(int P, int phase, int species_code, int n, float s2, const Vec3 &h,
                           float &ReF, float &ImF, std::span<float> DRe = {},
                           std::span<float> DIm = {});

// ---- Radial integrals: radial_integrals.cpp -------------------------------
// Element J of a result holds the value for L = 2J; every element of both
// arrays is cleared first. k = 4 pi sin(theta) / lambda in A^-1.

// <j_2J> of the normalised hydrogen-like density R_nl^2 of effective charge Z
// for J = 0 .. Lmax / 2, and their derivatives with respect to Z.
void Hydrogen_Radial_Integrals(int n, int l, int Lmax, float Z, float k, std::span<float> jl,
                               std::span<float> djl);
// The same for the normalised Slater orbital N r^n exp(-zeta r) (zeta in A^-1),
// derivatives with respect to zeta.
void Slater_Radial_Integrals(int n, int Lmax, float zeta, float k, std::span<float> jl,
                             std::span<float> djl);
// <j0>, <j2>, ... of magnetic species J in pattern p from its tabulated
// expansions, as many as jl holds (at most four); djl is only cleared.
void Tabulated_Radial_Integrals(int p, int J, float s2, std::span<float> jl, std::span<float> djl);
// <j1> of the product of the hydrogen-like p (charge Zp) and s (charge Zs)
// functions of shell n; dj1[0] and dj1[1] the derivatives by Zp and Zs.
void Hydrogen_Cross_Radial_Integral(int n, float Zp, float Zs, float k, std::span<float> j1,
                                    std::span<float> dj1);

// ---- Multipolar and orbital magnetic models: multipole_models.cpp,
// orbital_models.cpp. u is the scattering direction in the atom's local
// Cartesian frame. The models set re and im and add into the derivative
// arrays (both present or both absent); Multipole_Form_Factor_Model is the
// entry that clears them, zeroes fixed positions and applies 0.269542.

// "MULT": two spherical Slater shells and aspherical shells l = 1..4 with
// populations of density-normalised harmonics (positions 19..50).
void Multipole_Expansion_Form_Factor(int n, float s2, const Vec3 &u, float &re, float &im,
                                     std::span<float> dre = {}, std::span<float> dim = {});
// One normalised orbital of a p ("DIPO"), d ("QUAD") or f ("HXAP") shell with
// relative phases (degrees, written back reduced modulo 360).
void P_Orbital_Form_Factor(int P, int n, float s2, const Vec3 &u, float &re, float &im,
                           std::span<float> dre = {}, std::span<float> dim = {});
void D_Orbital_Form_Factor(int P, int n, float s2, const Vec3 &u, float &re, float &im,
                           std::span<float> dre = {}, std::span<float> dim = {});
void F_Orbital_Form_Factor(int P, int n, float s2, const Vec3 &u, float &re, float &im,
                           std::span<float> dre = {}, std::span<float> dim = {});
// "DISP": an s-p hybrid orbital; its s-p cross term gives im.
void Sp_Hybrid_Form_Factor(int n, float s2, const Vec3 &u, float &re, float &im,
                           std::span<float> dre = {}, std::span<float> dim = {});
// The entry: model by the atom's scattering type ("DIPO", "QUAD", "HXAP",
// "DISP", "MULT"; any other keeps re and im as given), then the factor
// 0.269542 on values and derivatives.
void Multipole_Form_Factor_Model(int P, int n, float s2, const Vec3 &u, float &re, float &im,
                                 std::span<float> dre = {}, std::span<float> dim = {});

// ---- Flipping ratios: flipping_ratios.cpp ----------------------------------

// One reflection of a flipping-ratio pattern: what the data reader gives and
// what the flipping ratio writes back.
struct Flipping_Ratio_Reflection {
    float q = 0.0f;                     // magnetic interaction factor
    int scale = 1;                      // scale index 1..6
    float FN_re = 0.0f, FN_im = 0.0f;   // stored nuclear structure factor
    float T = 0.0f, A = 0.0f, B = 0.0f; // Becker-Coppens path length and coefficients
    // Written back: |FM'|^2, c FN, c FM' and the magnetic phase angle.
    float FM2 = 0.0f, cFN_re = 0.0f, cFN_im = 0.0f, cFM_re = 0.0f, cFM_im = 0.0f, angle = 0.0f;
};

// Per pattern, reflection iref at [p - 1][iref - 1] (sized by the reader).
inline std::array<std::vector<Flipping_Ratio_Reflection>, lkrn_engine_tables::Max_Patterns>
    Flipping_Ratio_Data;

// Run and phase settings of the flipping-ratio patterns.
struct Flipping_Ratio_Settings_Type {
    float P_plus = 1.0f, P_minus = 1.0f; // beam polarisations
    bool stored_nuclear = false;         // FN from the reflection
    // Per phase: the extinction model (0 none, 1..4) and whether the magnetic
    // phase angle is stored.
    std::array<int, lkrn_engine_tables::Max_Phases> extinction_model{};
    std::array<bool, lkrn_engine_tables::Max_Phases> phase_angle{};
};
inline Flipping_Ratio_Settings_Type Flipping_Ratio_Settings;

// Extinction factors y1, y2, y3 of the two spin states and the spin-flip part,
// their derivatives by the phase's extinction slots 13..18 (D1..D3) and by
// Re FM and Im FM (G: dy1/dRe, dy1/dIm, dy2/dRe, dy2/dIm, dy3/dRe, dy3/dIm).
void Flipping_Ratio_Extinction(int P, int iref, int phase, const Vec3 &h, float s2, float ReFN,
                               float ImFN, float ReFM, float ImFM, float &y1, float &y2, float &y3,
                               std::array<float, 6> &D1, std::array<float, 6> &D2,
                               std::array<float, 6> &D3, std::array<float, 6> &G);

// Flipping ratio R = I+ / I- of reflection iref of phase `phase` in pattern P
// (the common structure-factor argument list), with its derivatives added to
// DERIV while refinement is active.
void Flipping_Ratio_Structure_Factor(int P, int iref, int phase, int nsym, int nat, int iat0,
                                     int icent, const Vec3 &h, float s2, float &R);

// ---- Spin-density map: spin_density_map.cpp -------------------------------

// Magnetic structure factor of the multipolar and MPOL atoms of a phase:
// modulus and phase angle, and F itself when asked for.
void Magnetic_Structure_Factor(int P, int phase, int nop, int nat, int iat0, int icent,
                               const Vec3 &h, float s2, float &Fabs, float &angle,
                               std::complex<float> *F = nullptr);

// The map itself: n points along a, b, c, rho with the first index fastest;
// false (after the message) when the arrays cannot be had.
bool Spin_Density_Grid(int P, int phase, int iat0, int nat, std::array<int, 3> &n,
                       std::vector<float> &rho);
// Writes the spin-density map of the phase as the grid file "<code>_dens".
void Write_Spin_Density_Map(int P, int phase, int iat0, int nat);

// Grid divisions of each phase's map (all zero: a step of 0.2 A).
inline std::array<std::array<int, 3>, lkrn_engine_tables::Max_Phases> Spin_Density_Grid_Divisions{};

// Points along an axis of length `length` at step d with largest |index| m:
// int(length / d + 0.5), at least 2 m + 1, raised to a power of two from 8
// up to 2^20.
int Spin_Density_Grid_Size(float length, float d, int m);

} // namespace lkrn_form_factors
