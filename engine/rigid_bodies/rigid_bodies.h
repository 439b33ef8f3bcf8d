// Rigid-body groups of type-4 phases. The atom labels say what an atom is (no
// number: free; 1: first atom of a group; other: a member of the current
// group); once per cycle the set-up turns the atom table into group records
// (origin, angles, rotations and their derivatives, TLS tensors, centre of
// mass), regenerates the members' positions and writes them back, and the
// structure factor adds the derivatives of F2 with respect to every refined
// atom, group and TLS parameter. Angles of groups are radians.
//
// Structure-factor argument list as everywhere: pattern, reflection, phase,
// listed operators, the phase's atoms (table entries iat0 + 1 .. iat0 + nat),
// centricity flag (1: sine sums formed), real indices, (sin theta/lambda)^2,
// result.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/rigid_bodies/engine_molecules.h"
#include "library/foundation/vec3.h"

namespace lkrn_rigid_bodies {

using lkrn_vec3::Mat3;
using lkrn_vec3::Vec3;

inline constexpr int Max_Groups = 90;
inline constexpr int Max_Phase_Atoms = 830;
inline constexpr int Tls_Slot_Start = 97;
inline constexpr int Max_Tls_Slot = lkrn_engine_tables::Phase_Slots; // MPAR

struct Rigid_Body_Group {
    int option = 0;                // signed, -5..5
    int ipg = 0;                   // IPG, or the reference group of a satellite
    std::string prefix;            // 2 characters
    std::array<int, 2> ref_atom{}; // atom-table numbers, 0 none
    std::array<Vec3, 2> ref_pos{};
    float theta = 0, phi = 0, chi = 0;
    Vec3 origin{};
    Mat3 R{}, Rz_chi{}, Q{}, dQ_dtheta{}, dQ_dphi{}, dQ_dchi{};
    std::array<float, 6> T{}, L{}; // 11 22 33 12 13 23
    std::array<float, 9> S{};      // S11 S22 S33 S12 S13 S23 S21 S31 S32
    int tls = 0;                   // 1 once the terms were loaded
    int tls_slot = 0;              // the slot before the group's 21 TLS terms
    float mass = 0;
    Vec3 com{};         // centre-of-mass offset, Cartesian, from the origin
    Vec3 origin_grad{}; // origin derivative accumulator
    int first_atom = 0; // atom-table number of the group's first atom
    int phase = 0;
};

// Records 1..90 at index g - 1, numbered across the phases.
inline std::array<Rigid_Body_Group, Max_Groups> Rigid_Body_Groups{};

// Per atom of the table (index a - 1).
inline std::array<Vec3, lkrn_engine_tables::Max_Atoms> Group_Atom_Spherical{};
inline std::array<Vec3, lkrn_engine_tables::Max_Atoms> Group_Atom_Cartesian{};
inline std::array<std::string, lkrn_engine_tables::Max_Atoms> Atom_Prefix{};
inline std::array<int, lkrn_engine_tables::Max_Atoms> Atom_Label_Number{};
// The mass an atom adds to its group's centre of mass (0 when none).
inline std::array<float, lkrn_engine_tables::Max_Atoms> Group_Atom_Mass{};
// The group an atom belongs to (0: free atom).
inline std::array<int, lkrn_engine_tables::Max_Atoms> Atom_Group{};

// Per phase (index ph - 1).
inline std::array<int, lkrn_engine_tables::Max_Phases> Setup_Flag{};
inline std::array<int, lkrn_engine_tables::Max_Phases> Groups_Before{};
inline std::array<int, lkrn_engine_tables::Max_Phases> Groups_After{};
inline std::array<int, lkrn_engine_tables::Max_Phases> Zmatrix_Groups_Per_Phase{};
// Per option-4 group (index m - 1), numbered across the phases.
inline std::array<int, Max_Groups> Zmatrix_Group_First_Atom{};
inline std::array<int, Max_Groups> Zmatrix_Group_Atom_Count{};
inline int Zmatrix_Group_Index = 0;
// Module-wide.
inline int Rigid_Body_Refresh_Cycle = -1;
inline bool Banner_Written = false;
inline int Tls_Slot_Counter = Tls_Slot_Start;
inline bool Ort_Written = false;
inline int Ort_Unit = 0; // the unit of the open .ort file, 0 none
// Set to 1 whenever the set-up turns free atoms' Uij into betas (the
// control-file writer reads it).
inline int Uij_Converted = 0;
// The table of Z-matrix group molecules, record m for option-4 group m.
inline std::array<lkrn_engine_molecules::Engine_Molecule_Type, Max_Groups> Group_Molecules{};
// Per Z-matrix group: d(E v_j)/dq of every member j for each refined
// internal column q (distance in A, angles in radians) of every member,
// laid out [member][column 9-11][j]; built with the group at each set-up.
inline std::array<std::vector<Vec3>, Max_Groups> Zmatrix_Jacobian{};
inline std::array<std::vector<char>, Max_Groups> Zmatrix_Column_Refined{};

// Back to the state of a new run.
void Reset_Rigid_Bodies();

// Prefix (label up to its first digit, 2 characters) and the integer read
// from the first digit on; no digit: the first two characters and 0.
// ok (when given) is false for a remainder that is not a plain integer ("C1A").
void Split_Label(const std::string &label, std::string &prefix, int &number, bool *ok = nullptr);
// Mass of a 2-character symbol (upper-cased in place); not_found 1 when absent.
void Element_Mass(std::string &symbol, float &mass, int &not_found);

// Full set-up of the phase's groups for the current cycle, with reports.
void rigid_body_tls(int ipat, int iph, int nat, int iat0);
// Reduced set-up of the fast structure factor: no reports, TLS, centres of
// mass or conversion of free atoms.
void Rigid_Body_Setup_Fast(int iph, int nat, int iat0);
// Builds the Z-matrix groups of a phase into positions.
void Build_Group_Molecules(int iph);

// The T and L diagonalisation report of one group.
void Write_TL_Diagonalisation(int group, const std::string &prefix, const std::array<float, 6> &T,
                              const std::array<float, 6> &L, int unit, bool summary);

void Sf_Rigid_Body(int ipat, int iref, int iph, int NSYM, int nat, int iat0, int ICENT,
                   const Vec3 &hr, float ss, float &F2);
void Sf_Rigid_Body_Fast(int ipat, int iref, int iph, int NSYM, int nat, int iat0, int ICENT,
                        const Vec3 &hr, float ss, float &F2);

// J(i, k): derivative of R(theta, phi) s(r, theta_a, phi_a + chi) by theta,
// phi, chi, r, theta_a, phi_a (k = 0..5).
using Jacobian_3x6 = std::array<std::array<float, 6>, 3>;
void Rigid_Body_Jacobian(float theta, float phi, float chi, float r, float theta_a, float phi_a,
                         Jacobian_3x6 &J);
// The same for group g and atom a (1-based table number), by coordinate kind.
void Rigid_Body_Atom_Jacobian(int g, int a, Jacobian_3x6 &J);
// D(m): derivative of the exponent -2 pi^2 H B H^T of a TLS atom at TLS vector
// (x, y, z) by the 21 terms (T, L, S in storage order); M is read through
// its upper triangle.
void Tls_Exponent_Derivatives(const Vec3 &H, const Mat3 &M, float x, float y, float z,
                              std::array<float, 21> &D);
// The betas 2 pi^2 M U M^T of a Cartesian tensor U (11 22 33 12 13 23).
std::array<float, 6> Cartesian_U_To_Betas(const std::array<float, 6> &U, const Mat3 &M);
// U = T + A L A^T + A S + S^T A^T of a TLS group at vector r.
std::array<float, 6> Tls_U(const Rigid_Body_Group &g, const Vec3 &r);

} // namespace lkrn_rigid_bodies
