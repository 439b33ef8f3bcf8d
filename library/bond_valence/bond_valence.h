// Bond valence: the atom list of a calculation with its ionic species and radii,
// the per-pair bond-valence and energy parameters of those species, bond-valence
// sums with the global instability indices, sum and energy maps of a test ion
// over the cell, and the cost terms of the structure optimiser. All reals are
// single precision unless a comment says otherwise.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/crystal/atoms.h"
#include "library/crystal/crystal_metrics.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_bond_valence {

using lkrn_atoms::Atom_Type;
using lkrn_crystal_metrics::Cell_Type;
using lkrn_crystallographic_symmetry::Space_Group_Type;

// ---------------------------------------------------------------- error state

inline bool ERR_BVS = false;
inline std::string ERR_BVS_Mess;

void init_err_bvs();

// ------------------------------------------------------------------ atom list

// Species 1..N_Cations are cations, N_Cations+1..N_Species anions; Species[s - 1]
// is species s. Of each atom: Ind[0] is its species number, Free[0] its cell
// occupancy, Free[1] that occupancy's su, Free[2] its effective coordination
// number (cost terms), Free[4] its exclusion value (Cost_BVS).
struct BV_Atom_List_Type {
    int natoms = 0;
    int N_Species = 0;
    int N_Anions = 0;
    int N_Cations = 0;
    float Tolerance = 20.0f; // percent of the sum of the two radii
    float Total_Atoms = 0.0f;
    std::vector<std::string> Species; // four characters, blank-padded
    std::vector<float> Radius;
    std::vector<Atom_Type> Atom; // Atom[i - 1] is atom i
};

void Init_BV_Atom_List(int n, BV_Atom_List_Type &A);
void Free_BV_Atom_List(BV_Atom_List_Type &A);

// ------------------------------------------------------------ species tables

// An N x N table indexed (species, species) from 1.
template <class T> struct Pair_Table {
    int N = 0;
    std::vector<T> v;
    void reset(int n, T x) {
        N = n;
        v.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), x);
    }
    T &operator()(int i, int j) { return v[static_cast<std::size_t>(i - 1) * N + (j - 1)]; }
    const T &operator()(int i, int j) const {
        return v[static_cast<std::size_t>(i - 1) * N + (j - 1)];
    }
};

struct BV_Species_Tables_Type {
    Pair_Table<float> Pair_BV_d0;
    Pair_Table<float> Pair_BV_B0;
    Pair_Table<int> Pair_Ref;
    Pair_Table<float> Pair_Av_Coord;
    Pair_Table<float> Pair_R0;
    Pair_Table<float> Pair_Rcutoff;
    Pair_Table<float> Pair_D0;
    Pair_Table<float> Pair_Rmin;
    Pair_Table<float> Pair_Alpha;
};

inline BV_Species_Tables_Type BV_Species_Tables;

// Anions with their radii (A), in the column order of the parameter tables.
inline constexpr std::string_view BVS_Anions[14] = {"O-2 ", "F-1 ", "CL-1", "BR-1", "I-1 ",
                                                    "S-2 ", "SE-2", "TE-2", "N-3 ", "P-3 ",
                                                    "AS-3", "H-1 ", "O-1 ", "SE-1"};
inline constexpr float BVS_Anion_Radius[14] = {1.40f, 1.19f, 1.67f, 1.95f, 2.16f, 1.84f, 1.98f,
                                               2.21f, 1.71f, 2.12f, 2.22f, 2.08f, 1.35f, 1.80f};

// Only the presence of the two switches counts.
void Set_Species_From_Atoms(BV_Atom_List_Type &A, std::optional<int> Multip = std::nullopt,
                            std::optional<float> Tol = std::nullopt, bool Covalent = false,
                            bool Softvs = false);
void Set_Species_Tables_BVS(const BV_Atom_List_Type &A, std::optional<int> N_Bvsm = std::nullopt,
                            std::span<const std::string> Bvs_M = {}, bool Soft = false);
void Set_Species_Tables_BVEL(const BV_Atom_List_Type &A, std::optional<int> N_Bvel = std::nullopt,
                             std::span<const std::string> Bvel = {}, bool Soft = false);
void Set_User_BVS_Params(const BV_Atom_List_Type &A, int N_Bvsm,
                         std::span<const std::string> Bvs_M);
void Set_User_BVEL_Params(const BV_Atom_List_Type &A, int N_Bvel,
                          std::span<const std::string> Bvel);

// ------------------------------------------------------------------------ sums

void Bond_Valence_Value(float d0, float b0, float d, float sd, float &s, float &ss);
// Needs Set_Ion_Properties_Table first; 1.0 when the key has no row.
void Get_Ion_Radius(std::string_view Symb, float &Radius);
// Neighbour lists from the geometry module's coordination record for the same atoms.
void Calc_BVS(const BV_Atom_List_Type &A, int Lun, std::optional<int> N_User = std::nullopt,
              std::optional<std::span<const std::string>> User_Lines = std::nullopt,
              std::optional<std::string_view> Filecod = std::nullopt);

// ----------------------------------------------------------------- cost terms

void Cost_BVS(BV_Atom_List_Type &A, float &Cost, float *Repulsion = nullptr, bool Rms = false);
void Cost_BVS_CoulombRep(BV_Atom_List_Type &A, float &Cost, float &Coulomb);

// ----------------------------------------------------------------------- maps

void Calc_BVS_Map(const BV_Atom_List_Type &A, const Space_Group_Type &SpG, const Cell_Type &Cell,
                  std::string_view File, int Na, int Nb, int Nc, std::string_view Ion, float Dmax,
                  std::optional<float> Delta = std::nullopt, float *Volume = nullptr);
void Calc_BVEL_Map(const BV_Atom_List_Type &A, const Space_Group_Type &SpG, const Cell_Type &Cell,
                   std::string_view File, int Na, int Nb, int Nc, std::string_view Ion, float Dmax,
                   std::optional<float> Delta = std::nullopt, float *Volume = nullptr,
                   float *Emin = nullptr, int *Count = nullptr,
                   std::optional<bool> Map_Out = std::nullopt);

} // namespace lkrn_bond_valence
