// Integrated-intensity data: the per-reflection structure-factor driver (the
// routine by phase type, magnetic domains and chiral fractions, the magnetic
// part kept in the BK store) and the least-squares pass of a pattern, which
// forms every observation's calculated value and adds it to RJAC and VX.
#pragma once

#include <array>

#include "library/foundation/vec3.h"

namespace lkrn_structure_factors {

// Unit of the magnetic-domain contribution file (opened by the run set-up).
inline constexpr int Domain_Contribution_Unit = 30;

// Weight coefficient of the variance of Iwg 2: sigma^2 + 0.04 P^2, the same
// coefficient as the agreement factors and their header.
inline constexpr float Iwg2_Coefficient = 0.04f;

// F: the squared structure factor of the reflection with its magnetic and
// domain contributions; the magnetic part goes to BK(MaxPOINT - MaxREFLX + iref).
// A powder pattern takes the nuclear part of every fundamental reflection;
// integrated intensities only of those observed or grouped.
void Calc_Structure_Factor(int ipat, int iref, int iph, int NSYM, int nat, int iat0, int ICENT,
                           const std::array<int, 3> &hkl, const lkrn_vec3::Vec3 &hr, float ss,
                           float &F, bool powder = false);

// The lambda/2 companion j of reflection r (pattern ipat, phase iph) is the reflection of twice
// r's scattering vector, q2: it takes r's scale and lambda/2 codes, so that a structure factor
// that reads them (the nuclear part of a crystal and magnetic phase) evaluates it as it does
// r's, and the propagation vector that indexes q2: 0 when q2 is a lattice vector, n when
// q2 - k_n is one, else n when -q2 - k_n is one, q2 then turned into its Friedel mate -q2 of
// the same intensity. False when no vector of the phase indexes q2: no reflection lies there,
// and the companion adds nothing. hkl2 receives the integral indices of q2.
bool Companion_Codes(int ipat, int r, int j, int iph, lkrn_vec3::Vec3 &q2,
                     std::array<int, 3> &hkl2);

// The magnetic results of the domains of the last call, [d][0] and its
// chirality counterpart [d][1].
const std::array<std::array<float, 2>, 24> &Domain_F2();

// One least-squares pass over the integrated intensities of pattern ipat: the
// 24 scale factors as independent scales, or (the _Opt form, for runs with twin
// domains) one scale and domain fractions that sum to one.
void Calc_Integrated_Intensities(int ipat, int n);
void Calc_Integrated_Intensities_Opt(int ipat, int n);

} // namespace lkrn_structure_factors
