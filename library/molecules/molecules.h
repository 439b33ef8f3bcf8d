// Molecules: the molecule record and the molecular crystal, the MOLE/MOLEX block
// readers, the orientation matrix, reference atoms and re-orientation, one Z-matrix
// atom's geometry, and the conversions into and out of Cartesian coordinates.
//
// Per-atom arrays are vectors whose element i-1 is atom i (a column of the record);
// an empty vector is an unallocated array. Assignment is a deep copy.
// Conversions take an optional output record by pointer; it must differ from the
// input record.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/crystal/atoms.h"
#include "library/crystal/crystal_metrics.h"
#include "library/foundation/vec3.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_molecules {

using lkrn_vec3::Mat3;
using lkrn_vec3::Mat3i;
using lkrn_vec3::Vec3;

using Ints3 = std::array<int, 3>;
using Ints2 = std::array<int, 2>;
using Ints10 = std::array<int, 10>;
using Reals6 = std::array<float, 6>;
using Ints6 = std::array<int, 6>;

struct Molecule_Type {
    std::string Molecule_Name;
    int N_Atoms = 0;
    bool In_Crystal = false;
    bool Euler_Defined = false;
    bool Connect_Defined = false;
    char Rotation_Type = '\0';    // 'E' Euler angles, else polar angles
    char Coordinates_Type = '\0'; // 'C', 'F', 'S' or 'Z'
    std::string Thermal_Type;     // three positions: 'T', 'L', 'S' when given
    Vec3 Centre{};
    Vec3 Centre_Mult{};
    Ints3 Centre_Code{};
    Vec3 Orientation{};
    Vec3 Orientation_Mult{};
    Ints3 Orientation_Code{};
    Reals6 T_Tensor{};
    Reals6 T_Mult{};
    Ints6 T_Code{};
    Reals6 L_Tensor{};
    Reals6 L_Mult{};
    Ints6 L_Code{};
    Mat3 S_Tensor{};
    Mat3 S_Mult{};
    Mat3i S_Code{};
    Mat3 Euler_Matrix{};
    // the seventeen per-atom arrays
    std::vector<std::string> Atom_Label;
    std::vector<std::string> Atom_Symbol;
    std::vector<int> Atom_Z;
    std::vector<Ints2> Atom_Ptr;
    std::vector<Vec3> Atom_Coord;
    std::vector<Vec3> Atom_Coord_Mult;
    std::vector<Ints3> Atom_Coord_Code;
    std::vector<float> Atom_Biso;
    std::vector<float> Atom_Biso_Mult;
    std::vector<int> Atom_Biso_Code;
    std::vector<float> Atom_Occ;
    std::vector<float> Atom_Occ_Mult;
    std::vector<int> Atom_Occ_Code;
    std::vector<int> Atom_Bond_Count;
    std::vector<Ints10> Atom_Bond_List;
    std::vector<Ints10> Atom_Bond_Type;
    std::vector<Ints3> Atom_Connect; // Z-matrix references N1, N2, N3 (0 = none)
};

struct Molecular_Crystal_Type {
    int n_free = 0;
    int n_mol = 0;
    lkrn_crystal_metrics::Cell_Type cell{};
    lkrn_crystallographic_symmetry::Space_Group_Type spg{};
    std::vector<lkrn_atoms::Atom_Type> atm; // element i-1 is free atom i
    std::vector<Molecule_Type> mol;         // element i-1 is molecule i
};

// Module error state ------------------------------------------------------------

inline bool ERR_Molec = false;
inline std::string ERR_Molec_Mess;

void init_err_molec();

// Records -----------------------------------------------------------------------

// Reset state; with n > 0 every per-atom array holds n atoms of zeros and blank texts.
void Reset_Molecule(Molecule_Type &molecule, std::optional<int> n = std::nullopt);
void Reset_Molecular_Crystal(Molecular_Crystal_Type &crystal,
                             std::optional<int> n_free = std::nullopt,
                             std::optional<int> n_mol = std::nullopt);

// Orientation matrix Rz(phi) Ry(theta) Rz(chi); "E" shifts the Euler angles to polar ones.
void Get_Euler_Matrix(char rotation_type, float phi, float theta, float chi, Mat3 &euler);

// Reference frame ---------------------------------------------------------------

// Moves the origin, X-axis and XY-plane atoms to positions 1, 2 and 3.
void Fix_Reference(Molecule_Type &molecule, Molecule_Type *output = nullptr,
                   std::optional<int> origin_atom = std::nullopt,
                   std::optional<int> xaxis_atom = std::nullopt,
                   std::optional<int> xyplane_atom = std::nullopt);
// Origin at the origin atom, +x towards the X-axis atom, XY-plane atom at y > 0;
// p = o + Axes_Matrix q.
void Fix_Orient_Cartesian(Molecule_Type &molecule, Molecule_Type *output = nullptr,
                          std::optional<int> origin_atom = std::nullopt,
                          std::optional<int> xaxis_atom = std::nullopt,
                          std::optional<int> xyplane_atom = std::nullopt,
                          Mat3 *axes_matrix = nullptr);

// One Z-matrix entry (distance, bond angle, torsion) against the bonded, angle and
// torsion atoms p1, p2, p3.
void Zmatrix_Atom_Position(const Vec3 &entry, Vec3 &position, const Vec3 &p1, const Vec3 &p2,
                           const Vec3 &p3);
void Zmatrix_Atom_Coords(Vec3 &entry, const Vec3 &position, const Vec3 &p1, const Vec3 &p2,
                         const Vec3 &p3);

// Conversions -------------------------------------------------------------------

void Spherical_to_Cartesian(Molecule_Type &molecule, Molecule_Type *output = nullptr);
void Fractional_to_Cartesian(Molecule_Type &molecule, const lkrn_crystal_metrics::Cell_Type &cell,
                             Molecule_Type *output = nullptr);
void Zmatrix_to_Cartesian(Molecule_Type &molecule, Molecule_Type *output = nullptr);
void Cartesian_to_Fractional(Molecule_Type &molecule, const lkrn_crystal_metrics::Cell_Type &cell,
                             Molecule_Type *output = nullptr);
void Cartesian_to_Spherical(Molecule_Type &molecule, Molecule_Type *output = nullptr);

// Z-matrix references of a Cartesian molecule from the neighbour distances (limits 0.6
// and 3.0 when absent); renumbers the atoms once when their order allows no references.
void Connectivity(Molecule_Type &molecule, std::optional<float> dmin = std::nullopt,
                  std::optional<float> dmax = std::nullopt);
// Builds the connectivity on the input itself when none is known. A molecule in the
// crystal takes the frame of atoms 1-3 into its orientation (and centre, with a cell).
void Cartesian_to_Zmatrix(Molecule_Type &molecule, Molecule_Type *output = nullptr,
                          const lkrn_crystal_metrics::Cell_Type *cell = nullptr,
                          std::optional<float> dmin = std::nullopt,
                          std::optional<float> dmax = std::nullopt);
void Spherical_to_ZMatrix(Molecule_Type &molecule, Molecule_Type *output = nullptr,
                          const lkrn_crystal_metrics::Cell_Type *cell = nullptr);

// Two steps through Cartesian coordinates on a working copy.
void Zmatrix_to_Fractional(Molecule_Type &molecule, const lkrn_crystal_metrics::Cell_Type &cell,
                           Molecule_Type *output = nullptr);
void Spherical_to_Fractional(Molecule_Type &molecule, const lkrn_crystal_metrics::Cell_Type &cell,
                             Molecule_Type *output = nullptr);
void Zmatrix_to_Spherical(Molecule_Type &molecule, Molecule_Type *output = nullptr);
void Fractional_to_Spherical(Molecule_Type &molecule, const lkrn_crystal_metrics::Cell_Type &cell,
                             Molecule_Type *output = nullptr);
void Fractional_to_Zmatrix(Molecule_Type &molecule, const lkrn_crystal_metrics::Cell_Type &cell,
                           Molecule_Type *output = nullptr);

// Converts the molecule in place to the kind named by the first non-blank character
// of coor_type (either case); the conversions to or from fractional coordinates need
// the cell.
void Convert_Molecule(Molecule_Type &molecule, std::string_view coor_type,
                      const lkrn_crystal_metrics::Cell_Type *cell = nullptr);

// Atom lists and formulas -----------------------------------------------------

// The atoms of the molecule in the kind named by coor_type ("F" when absent); the
// molecule itself is not changed.
void Molecule_To_Atom_List(const Molecule_Type &molecule, lkrn_atoms::Atom_List_Type &list,
                           std::optional<std::string_view> coor_type = std::nullopt,
                           const lkrn_crystal_metrics::Cell_Type *cell = nullptr);
// Free atoms first, then the atoms of the molecules in the crystal, fractional.
void Molecular_Crystal_To_Atom_List(const Molecular_Crystal_Type &crystal,
                                    lkrn_atoms::Atom_List_Type &list);
// Formula text such as "H2O1" in element-table order, cut or padded to the length the
// text has on entry (of any length when it enters empty); the weight in g/mol.
void Empirical_Formula_Atom_List(const lkrn_atoms::Atom_List_Type &list, std::string &formula,
                                 float *weight = nullptr);
void Empirical_Formula_Molecule(const Molecule_Type &molecule, std::string &formula,
                                float *weight = nullptr);
void Empirical_Formula_Crystal(const Molecular_Crystal_Type &crystal, std::string &formula,
                               float *weight = nullptr);

// Block readers -----------------------------------------------------------------

// Reads the next MOLE/MOLEX block of an open formatted unit.
void Read_Molecule_Unit(int unit, Molecule_Type &molecule);
// Reads the first block of lines n_ini..n_end (numbered from 1); n_ini comes back as
// the number of the last line read.
void Read_Molecule_Lines(std::span<const std::string> lines, int &n_ini, int n_end,
                         Molecule_Type &molecule);
// Listings on a unit (standard output, 6, by default).
void Write_Molecule(const Molecule_Type &molecule, int unit = 6);
void Write_Free_Atoms(std::span<const lkrn_atoms::Atom_Type> atoms, int n, int unit = 6);
void Write_Molecular_Crystal(const Molecular_Crystal_Type &crystal, int unit = 6);

// Reads the next ATOM block of free atoms into atoms[0..atom_count-1]; labels keep
// six characters, symbols two.
void Read_Free_Atoms(int unit, std::span<lkrn_atoms::Atom_Type> atoms, int &atom_count);

} // namespace lkrn_molecules
