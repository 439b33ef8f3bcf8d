// The engine's own molecule record, apart from the library's molecules: a
// fixed part, the TLS tensors and six per-atom arrays. It turns the atoms of a
// Z-matrix rigid-body group into crystal positions and back. Angles are
// degrees, lengths angstroms.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "library/crystal/crystal_metrics.h"
#include "library/foundation/vec3.h"

namespace lkrn_engine_molecules {

using lkrn_vec3::Mat3;
using lkrn_vec3::Vec3;

struct Engine_Molecule_Type {
    std::string name; // 80 characters
    int natoms = 0;
    bool placed = false;
    bool connectivity_set = false;
    char coordinate_kind = ' ';       // C, F, S or Z, either case
    std::string thermal_kind = "   "; // T, L, S in positions 1, 2, 3
    Vec3 centre{};                    // fractional
    Vec3 orientation{};               // PHI, THE, CHI in degrees
    std::array<float, 6> t_tensor{};
    std::array<float, 6> l_tensor{};
    Mat3 s_tensor{};
    Mat3 euler_matrix{};             // molecule frame to the crystal's orthonormal frame
    std::vector<std::string> labels; // 6 characters
    std::vector<std::string> types;  // 4 characters
    std::vector<Vec3> coords;
    std::vector<float> biso, occ;
    std::vector<std::array<int, 3>> conn;
};

// Module error state (132-character message); nothing of the module clears it
// but init_err_engine_molecule.
inline bool Engine_Molecule_Error = false;
inline std::string Engine_Molecule_Error_Mess;
void init_err_engine_molecule();

void Allocate_Molecule_Atoms(Engine_Molecule_Type &mol, int n);
void Reset_Engine_Molecule(Engine_Molecule_Type &mol, int n);
// Position of one atom from (distance, bond angle, torsion) and the positions
// of its references a, b, c.
void Zmatrix_Atom_Position(const Vec3 &values, Vec3 &position, const Vec3 &pa, const Vec3 &pb,
                           const Vec3 &pc);
// (distance, bond angle, torsion) of x with references a, b, c.
void Zmatrix_Atom_Values(Vec3 &values, const Vec3 &x, const Vec3 &pa, const Vec3 &pb,
                         const Vec3 &pc);
void Engine_Zmatrix_to_Cartesian(Engine_Molecule_Type &mol);
void Engine_Cartesian_to_Fractional(Engine_Molecule_Type &mol,
                                    const lkrn_crystal_metrics::Cell_Type &cell);
void Cartesian_to_Zmatrix(Engine_Molecule_Type &mol, const lkrn_crystal_metrics::Cell_Type &cell,
                          std::optional<float> dmin = std::nullopt,
                          std::optional<float> dmax = std::nullopt);
void Connectivity(Engine_Molecule_Type &mol, std::optional<float> dmin = std::nullopt,
                  std::optional<float> dmax = std::nullopt);

// Readable description of the record on a unit (default 6).
void Write_Engine_Molecule(const Engine_Molecule_Type &mol, int unit = 6);

} // namespace lkrn_engine_molecules
