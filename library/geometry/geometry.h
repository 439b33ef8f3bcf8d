// Geometry: distances, angles, torsions, rotation matrices and orientation
// angles; the coordination record of a structure with its neighbour searches,
// the distance-angle listings, distances with standard deviations and the
// restraints file; distances in P1; atoms and points in a new setting.
// Angles are degrees unless a degree code says otherwise ("D" or "d" selects
// degrees, anything else radians). All reals are single precision unless a
// routine's name says "_dp".
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/crystal/atoms.h"
#include "library/crystal/crystal_metrics.h"
#include "library/foundation/dense_matrix.h"
#include "library/foundation/vec3.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_geometry {

using lkrn_atoms::Atom_List_Type;
using lkrn_atoms::Atom_Orbit_Type;
using lkrn_atoms::Cell_Atoms_Table;
using lkrn_crystal_metrics::Cell_Type;
using lkrn_crystal_metrics::Orth_Derivatives;
using lkrn_crystallographic_symmetry::Rot3;
using lkrn_crystallographic_symmetry::Space_Group_Type;
using lkrn_dense_matrix::Dense_Matrix;
using lkrn_vec3::Mat3;
using lkrn_vec3::Vec3;
using lkrn_vec3::Vec3d;

// ---------------------------------------------------------------- error state

inline bool ERR_Geom = false;
inline std::string ERR_Geom_Mess;

void init_err_geom();

// ------------------------------------------------------------ coordination

// Neighbour lists of every atom of an atom list. Per-neighbour arrays hold slot
// n (0-based) of central atom i (0-based) at [n + Max_Neighbours * i]. Atom and
// operator numbers stored are 1-based, as users see them. The neighbour lies at
// R x(k) + t + T, (R, t) operator Neighbour_Op, k = Neighbour_Atom,
// T = Neighbour_Trans.
struct Coordination_Type {
    int Atom_Count = 0;
    int Max_Neighbours = 0;
    std::vector<int> Neighbour_Count;
    std::vector<int> Neighbour_Atom;
    std::vector<int> Neighbour_Op;
    std::vector<float> Neighbour_Dist;
    std::vector<float> Neighbour_Sigma;
    std::vector<Vec3> Neighbour_Trans;
};

inline Coordination_Type Coordination_Info;

void Allocate_Coordination_Info(int natoms, int Multip, float dmax, int &Max_Neighbours);
void Deallocate_Coordination_Info();
// Needs a prior Allocate_Coordination_Info for the same atom list, group and dmax.
void Set_Coordination_Info(int Max_Neighbours, float dmax, const Cell_Type &Cell,
                           const Space_Group_Type &SpG, const Atom_List_Type &A);
// i: the moved atom, 1-based.
void Set_Coordination_Info_Sym(int i, int Max_Neighbours, float dmax, const Cell_Type &Cell,
                               const Space_Group_Type &SpG, const Atom_List_Type &A);
void Write_Dist_Angle_List(float dmax, float dangl, const Cell_Type &Cell,
                           const Space_Group_Type &SpG, const Atom_List_Type &A,
                           std::optional<int> lun = std::nullopt);

// ------------------------------------------------- distances with su, restraints

void Distance_Fract_Sigma(const Cell_Type &Cell, const Orth_Derivatives &DerM, const Vec3 &x0,
                          const Vec3 &x1, const Vec3 &s0, const Vec3 &s1, float &d, float &sd);
// The same for the images x0 = R0·a + t0 and x1 = R1·b + t1 of atoms a and b, s0 and s1 the su
// of their own coordinates: each su moves its image through the rotation, and when a and b are
// one atom (same) its coordinates move both ends at once.
// The cell parameters that the lattice symmetry makes one (a, b, c, alpha, beta, gamma): entry
// p is the first of the parameters p is tied to. Cubic cells tie the three lengths, tetragonal
// and hexagonal-axes cells a and b, rhombohedral axes the lengths and the angles.
using Cell_Ties = std::array<int, 6>;
inline constexpr Cell_Ties Untied_Cell{0, 1, 2, 3, 4, 5};
Cell_Ties Cell_Parameter_Ties(const Space_Group_Type &spg, const Cell_Type &cell);
void Distance_Fract_Sigma(const Cell_Type &Cell, const Orth_Derivatives &DerM, const Vec3 &x0,
                          const Rot3 &R0, const Vec3 &s0, const Vec3 &x1, const Rot3 &R1,
                          const Vec3 &s1, bool same, float &d, float &sd,
                          const Cell_Ties &ties = Untied_Cell);
// The same with J0 and J1 the derivatives of the images' coordinates with respect to the free
// parameters of their atoms (R·B of Site_Ties), s0 and s1 the su of those parameters.
void Distance_Fract_Sigma(const Cell_Type &Cell, const Orth_Derivatives &DerM, const Vec3 &x0,
                          const Mat3 &J0, const Vec3 &s0, const Vec3 &x1, const Mat3 &J1,
                          const Vec3 &s1, bool same, float &d, float &sd,
                          const Cell_Ties &ties = Untied_Cell);
// The coordinates that a site's symmetry ties move together: column q of B is the change of
// (x, y, z) per unit of free parameter q (zero for a coordinate that is not free), s the su of
// each free parameter, taken from the su of its own coordinate or of one tied to it.
struct Site_Ties {
    Mat3 B{};
    Vec3 s{};
};
Site_Ties Site_Coordinate_Ties(const Space_Group_Type &spg, const Cell_Type &cell, const Vec3 &x,
                               const Vec3 &sx);
// The cell must be in the frame "A" (x along a).
void Write_Dist_Angle_Restraints(float dmax, float dangl, const Cell_Type &cell,
                                 const Space_Group_Type &spg, const Atom_List_Type &atoms,
                                 std::optional<int> lun = std::nullopt,
                                 std::optional<int> lun_restr = std::nullopt,
                                 std::optional<int> lun_cif = std::nullopt,
                                 std::optional<std::string_view> restr_file = std::nullopt,
                                 std::optional<float> rdmax = std::nullopt,
                                 std::optional<float> ramin = std::nullopt);

// ------------------------------------------------------- distances in P1

void P1_dist(float dmax, const Cell_Type &Cell, const Space_Group_Type &SpG, Cell_Atoms_Table &Ac,
             std::optional<int> lun = std::nullopt);
void Write_Dist_List(int lun, float dmax, const Cell_Type &Cell, const Space_Group_Type &SpG,
                     const Atom_List_Type &A);

// ------------------------------------------------------------- primitives

// Cartesian points; the sign is opposite to that of (N1 x N2) . v.
float Get_Torsion_Angle(const Vec3 &x1, const Vec3 &x2, const Vec3 &x3, const Vec3 &x4);
float Get_Torsion_Angle_Vec(const Vec3 &a, const Vec3 &b, const Vec3 &c);
// Into (-pi, pi].
float Wrap_Angle_Rad(float x);
std::vector<float> Wrap_Angles_Rad(std::span<const float> x);
// G, when given, is the n x n metric.
float Angle_Between_Vectors_I(std::span<const int> u, std::span<const int> v,
                              const Dense_Matrix<float> *G = nullptr);
float Angle_Between_Vectors_R(std::span<const float> u, std::span<const float> v,
                              const Dense_Matrix<float> *G = nullptr);
float Modulo_Lat_Scalar(float x);
float Distance_Fract(const Vec3 &x1, const Vec3 &x2, const Cell_Type &Cell);
double Distance_Fract_dp(const Vec3d &x1, const Vec3d &x2, const Cell_Type &Cell);
// Code "C"/"c" or none: Cartesian; "S"/"s": (r, theta, phi) in degrees; other: 0.
float Distance_Cart_Sph(const Vec3 &x0, const Vec3 &x1,
                        std::optional<std::string_view> code = std::nullopt);
// Rz(alpha) Ry(beta) Rz(gamma).
Mat3 Euler_Rotation_Matrix(float alpha, float beta, float gamma,
                           std::optional<std::string_view> code = std::nullopt);
Mat3 Rot_Matrix_X(float angle, std::optional<std::string_view> code = std::nullopt);
Mat3 Rot_Matrix_Y(float angle, std::optional<std::string_view> code = std::nullopt);
Mat3 Rot_Matrix_Z(float angle, std::optional<std::string_view> code = std::nullopt);
// Rx(a1) Ry(a2) Rz(a3), angles in degrees.
void Rot_Matrix_XYZ(const Vec3 &ang, Mat3 &R);
// Axis not normalised; angle in degrees.
void Get_Axis_Angle(const Mat3 &M, Vec3 &axis, float &angle);
// T: crystal-to-orthonormal matrix. Frame columns e2, e3, e1.
void Get_Frame_Angles(const Vec3 &x1, const Vec3 &x2, const Vec3 &x3, const Mat3 &T, float &phi,
                      float &theta, float &chi, Mat3 *frame = nullptr,
                      std::optional<std::string_view> code = std::nullopt);
// Inverse of Euler_Rotation_Matrix (phi = alpha, theta = beta, chi = gamma).
void Get_PhiTheChi(const Mat3 &M, float &phi, float &theta, float &chi,
                   std::optional<std::string_view> code = std::nullopt);
void Get_OmegaChiPhi(const Mat3 &M, float &omega, float &chi, float &phi,
                     std::optional<std::string_view> code = std::nullopt);
// Turns u onto v; axis not normalised, angle in degrees.
void Rot_Matrix_Between_Vectors(const Vec3 &u, const Vec3 &v, Mat3 &R, Vec3 *axis = nullptr,
                                float *angle = nullptr);

// ---------------------------------------------------------------- point sets

// Names are 12 characters at most.
struct Point_Set {
    int Point_Count = 0;
    std::vector<std::string> Point_Name;
    std::vector<int> Point_Orbit;
    std::vector<Vec3> Point_X;
};

void Allocate_Point_Set(int n, Point_Set &PS, int &status);
void Deallocate_Point_Set(Point_Set &PS);

// ------------------------------------------------------------ new settings

// Row convention: row i of M is new basis vector i on the old basis.
void Set_Points_New_Cell(const Mat3 &M, const Vec3 &o, const Point_Set &PLin, Point_Set &PLout,
                         int &ifail);
void Set_Point_Orbits(const Space_Group_Type &SpG, Point_Set &PL);
// Ate: every atom of the old asymmetric unit with its positions in the old cell.
// matkind "it"/"IT": columns of Mat are the new basis vectors. debug: writes
// "zazizad_debug.lis" in the working folder.
void Set_Atoms_New_Setting(const Space_Group_Type &SpGn, const std::vector<Atom_Orbit_Type> &Ate,
                           const Mat3 &Mat, const Vec3 &o, Atom_List_Type &An,
                           std::optional<std::string_view> matkind = std::nullopt,
                           bool debug = false);

} // namespace lkrn_geometry
