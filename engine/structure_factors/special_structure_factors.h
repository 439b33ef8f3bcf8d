// The structure factors of the special phase descriptions: magnetic phases by
// basis-function coefficients, by real and imaginary amplitudes turning in a
// plane, by an explicit magnetic space group (nuclear and magnetic in one
// pass), symmetry-mode phases, the conical model in P1, commensurately
// modulated phases summed over their supercell, and the incident spectrum of
// Laue patterns. The leading arguments are those of structure_factors.h; every
// routine adds its derivatives to DERIV (multiplier with its value).
#pragma once

#include <array>

#include "engine/structure_factors/structure_factors.h"
#include "library/foundation/vec3.h"

namespace lkrn_structure_factors {

// Moments as linear combinations of basis functions (Isy -2): F2 = Nfact times
// the squared magnetic interaction vector; writes Mhv(1..3, iref). Options:
// chirality, domain matrix with its mark, k index (the translation is not read).
void Magnetic_Sf_Basis(int ipat, int iref, int iph, int NSYM, int nat, int iat0, int ICENT,
                       const lkrn_vec3::Vec3 &hr, float ss, float &F2,
                       const Magnetic_Options &opt = {});

// The same value without derivatives, the magnetic form factor of atom k read
// from Fast_Atom_Table.fm at row (offset - iref) * nat + k - 1, which
// Fast_Sf_Atom_Tables fills; takes a domain translation,
// not a k index.
void Magnetic_Sf_Basis_Fast(int ipat, int offset, int iref, int iph, int NSYM, int nat, int iat0,
                            int ICENT, const lkrn_vec3::Vec3 &hr, float ss, float &F2,
                            const Magnetic_Options &opt = {});

// Moments Mr along u and Mi along v of the plane given by Chi, Phi, Theta
// (Hel 2); writes Mhv(1..3, iref).
void Magnetic_Sf_Mr_Mi(int ipat, int iref, int iph, int NSYM, int nat, int iat0, int ICENT,
                       const lkrn_vec3::Vec3 &hr, float ss, float &F2,
                       const Magnetic_Options &opt = {});

// Nuclear (F2) and magnetic (FM2) intensity over the phase's magnetic space
// group (Jbt +-10, Isy 2), both times Nfact; IHKL 0 nuclear only, 2 both,
// other values magnetic only. Options: domain matrix, translation, mark.
void Sf_Nuclear_Magnetic_Mode2(int ipat, int iref, int iph, int nat, int iat0, int ICENT,
                               const lkrn_vec3::Vec3 &hr, float ss, float &F2, float &FM2,
                               const Magnetic_Options &opt = {});

// Symmetry-mode phases (Jbt +-6): Sf_Nuclear with the atoms displaced by the
// modes; position derivatives of unrefined coordinates go to the amplitudes.
void Sf_Type6(int ipat, int iref, int iph, int NSYM, int nat, int iat0, int ICENT,
              const lkrn_vec3::Vec3 &hr, float ss, float &F2);

// Clears the displaced positions of phase iph: the next Sf_Type6 call
// recomputes them (to be called whenever the amplitudes change).
void Mode_Amplitudes_Changed(int iph);

// The conical spiral in P1 (Jbt +-5): H the integer indices; neither Nfact nor
// Afact; k_index absent: IHKL(iref, ipat).
void Sf_Type5_P1(int ipat, int iref, int iph, int NSYM, int nat, int iat0, int ICENT,
                 const std::array<int, 3> &H, const lkrn_vec3::Vec3 &hr, float ss, float &F2,
                 const int *k_index = nullptr);

// Commensurately modulated phases (Jbt +-15), summed over the supercell of the
// propagation vectors with the lattice centrings; the caller presets F2 to 0.
void Sf_Commensurate_Modulated(int ipat, int iref, int iph, int NSYM, int nat, int iat0, int ICENT,
                               const lkrn_vec3::Vec3 &hr, float ss, float &F2);

// The largest supercell N1 N2 N3 a modulated phase may ask for.
inline constexpr int Max_Supercell_Cells = 4096;

// Supercell multiplicities of the first n vectors of phase iph; n <= 0 gives
// (1, 1, 1). Returns false (mult (1, 1, 1)) for a component without fraction.
bool Supercell_Multiplicity(int iph, int n, std::array<int, 3> &mult);

// Fractional displacement of the copy of atom iat (all phases) made by
// operator op (from 1) in the parent cell (L1, L2, L3).
void Modulated_Displacement(lkrn_vec3::Vec3 &u, int iph, int iat, int op, int L1, int L2, int L3);

// Incident flux of pattern ipat at wavelength lambda by linear interpolation
// in the pattern's histogram, with the two refined point heights it depends on
// and their weights. On failure flux 1, np1 = np2 = 0, w1 = w2 = 0, ok false.
void Incident_Spectrum_Interpolate(int ipat, float lambda, float &flux, int &np1, float &w1,
                                   int &np2, float &w2, bool &ok);

} // namespace lkrn_structure_factors
