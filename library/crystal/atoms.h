// Atoms: the atom and magnetic-atom records and their lists, the binary atom
// list, the printed atom table, atoms completed in the unit cell, site
// constraints of tensors and the table of cell atoms with neighbour room.
// Texts are stored trimmed; their declared widths (Label 20, Chem_Symbol 2,
// Scatt_Symbol 4, U_Kind 4, Thermal_Kind 5, Info 40) apply where they are
// written out.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/crystal/crystal_metrics.h"
#include "library/foundation/vec3.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_atoms {

using lkrn_crystal_metrics::Cell_Type;
using lkrn_crystal_metrics::Tensor6;
using lkrn_crystallographic_symmetry::Space_Group_Type;
using lkrn_vec3::Vec3;

// Module error state.
inline bool ERR_Atoms = false;
inline std::string ERR_Atoms_Mess;

using Codes6 = std::array<int, 6>;

struct Atom_Type {
    std::string Label;
    std::string Chem_Symbol;
    std::string Scatt_Symbol;
    std::string Wyckoff = ".";
    bool Active = true;
    int Atomic_Number = 0;
    int Mult = 0;
    Vec3 X{};
    Vec3 X_Std{};
    Vec3 X_Multiplier{};
    std::array<int, 3> X_Code{};
    float Occ = 0.0f;
    float Occ_Std = 0.0f;
    float Occ_Multiplier = 0.0f;
    int Occ_Code = 0;
    float Biso = 0.0f;
    float Biso_Std = 0.0f;
    float Biso_Multiplier = 0.0f;
    int Biso_Code = 0;
    std::string U_Kind = "none";
    std::string Thermal_Kind = "isotr";
    Tensor6 U{};
    Tensor6 U_Std{};
    float Ueq = 0.0f;
    Tensor6 U_Multiplier{};
    Codes6 U_Code{};
    float Charge = 0.0f;
    float Moment = 0.0f;
    std::array<int, 5> Ind{};
    int N_Free = 0;
    std::array<float, 25> Free{};
    std::array<float, 25> Free_Multiplier{};
    std::array<int, 25> Free_Code{};
    std::string Info = "None";
};

// Atom[i - 1] is atom i.
struct Atom_List_Type {
    int Natoms = 0;
    std::vector<Atom_Type> Atom;
};

// Up to 12 Fourier-coefficient sets; column k of a 3 x 12 block is set k + 1.
using Set3 = std::array<std::array<float, 3>, 12>;
using Set3i = std::array<std::array<int, 3>, 12>;
using Set12 = std::array<float, 12>;
using Set12i = std::array<int, 12>;
using Coef12 = std::array<std::array<float, 12>, 12>;
using Coef12i = std::array<std::array<int, 12>, 12>;

struct Matom_Type {
    std::string Label; // 10 characters
    std::string Chem_Symbol;
    std::string Scatt_Symbol;
    std::string Wyckoff = ".";
    bool Active = true;
    int Atomic_Number = 0;
    int Mult = 1;
    Vec3 X{};
    Vec3 X_Std{};
    Vec3 X_Multiplier{};
    std::array<int, 3> X_Code{};
    float Occ = 0.0f;
    float Occ_Std = 0.0f;
    float Occ_Multiplier = 0.0f;
    int Occ_Code = 0;
    float Biso = 0.0f;
    float Biso_Std = 0.0f;
    float Biso_Multiplier = 0.0f;
    int Biso_Code = 0;
    std::string U_Kind = "none";
    std::string Thermal_Kind = "isotr";
    Tensor6 U{};
    Tensor6 U_Std{};
    float Ueq = 0.0f;
    Tensor6 U_Multiplier{};
    Codes6 U_Code{};
    float Charge = 0.0f;
    float Moment = 0.0f;
    std::array<int, 5> Ind{};
    int N_Free = 0;
    std::array<float, 25> Free{};
    std::array<float, 25> Free_Multiplier{};
    std::array<int, 25> Free_Code{};
    std::string Info;
    int N_Kvec = 0;
    Set12i Matrix_Index{};
    Set3 Sk_Real{};
    Set3 Sk_Real_Std{};
    Set3 Sk_Real_Sph{};
    Set3 Sk_Real_Sph_Std{};
    Set3 Sk_Real_Multiplier{};
    Set3i Sk_Real_Code{};
    Set3 Sk_Imag{};
    Set3 Sk_Imag_Std{};
    Set3 Sk_Imag_Sph{};
    Set3 Sk_Imag_Sph_Std{};
    Set3 Sk_Imag_Multiplier{};
    Set3i Sk_Imag_Code{};
    Set12 Mag_Phase{};
    Set12 Mag_Phase_Std{};
    Set12 Mag_Phase_Multiplier{};
    Set12i Mag_Phase_Code{};
    Coef12 Basis_Coef{};
    Coef12 Basis_Coef_Std{};
    Coef12 Basis_Coef_Multiplier{};
    Coef12i Basis_Coef_Code{};
    std::string Chi_Kind = "none"; // 5 characters
    Tensor6 Chi{};
    Tensor6 Chi_Std{};
    std::array<unsigned char, 4> Chi_Spare{};
    Tensor6 Chi_Multiplier{};
    Codes6 Chi_Code{};
};

struct Matom_List_Type {
    int Natoms = 0;
    bool Field_Induced = false;
    float Field_Strength = 0.0f;
    Vec3 Field_Direction{0.0f, 0.0f, 1.0f};
    std::vector<Matom_Type> Atom;
};

// --------------------------------------------------- records, lists: atoms.cpp

void Init_Err_Atoms();
void Init_Atom(Atom_Type &A);
void Init_Matom(Matom_Type &A);
void Allocate_Atom_List(int n, Atom_List_Type &A, int *ier = nullptr);
void Allocate_Matom_List(int n, Matom_List_Type &A, std::optional<float> field = std::nullopt,
                         std::optional<Vec3> direction = std::nullopt);
void Deallocate_Atom_List(Atom_List_Type &A);
void Deallocate_Matom_List(Matom_List_Type &A);
void Copy_Atom_List(const Atom_List_Type &A, Atom_List_Type &Ac);
// On a stream unit: the count (4 bytes), then 599 bytes per atom.
void Write_Bin_Atom_List(const Atom_List_Type &A, int lun);
void Read_Bin_Atom_List(Atom_List_Type &A, int lun, bool &ok);

// ------------------------------------------------ atom table: atoms_output.cpp

// mode 0 plain, 1 magnetic; other values print no rows.
void Write_Atom_List(const Atom_List_Type &Ats, std::optional<int> mode = std::nullopt,
                     std::optional<int> Iunit = std::nullopt, const Cell_Type *cell = nullptr);

// ----------------------------------------------- atoms in cell: atoms_cell.cpp

struct Atom_Orbit_Type {
    int Mult = 0;
    std::string Chem_Symbol;
    std::vector<std::string> Labels;
    std::vector<Vec3> Xyz; // each in [0, 1)
    std::array<int, 3> Spare{};
};

void Expand_Atoms_To_Cell(const Space_Group_Type &Spg, const Atom_List_Type &A, Atom_List_Type &Ac,
                          bool Conven);
void Set_Atom_Orbits(const Space_Group_Type &Spg, const Cell_Type &Cell, const Atom_List_Type &A,
                     std::vector<Atom_Orbit_Type> &Orbits, std::optional<int> lun = std::nullopt);
// Peaks: x, y, z, height of each peak.
void Atom_List_With_Multiplicity(const Cell_Type &Cell, const Atom_List_Type &A, int Npeaks,
                                 std::span<const std::array<float, 4>> Peaks,
                                 const Space_Group_Type &Spg, Atom_List_Type &Ac);
void Set_Atom_List_Ueq(const Cell_Type &Cell, Atom_List_Type &A);

// ------------------------------------------ site constraints: atoms_tensor.cpp

void Get_Site_Tensor_Constraints(const Vec3 &x, Tensor6 &values, const Space_Group_Type &Spg,
                                 int &count, Codes6 &codes, Tensor6 &multipliers,
                                 std::optional<int> order = std::nullopt,
                                 std::optional<std::span<const int>> stabiliser = std::nullopt,
                                 std::optional<int> lun = std::nullopt);

// -------------------------------------------- cell atom table: atoms_table.cpp

// Neighbour blocks are by atom: entry (j, i) of a maxnb x Nat block is
// [j + Max_Neighb * i]; Dist_List and Dist_Labels (Nat x maxnb) are
// [i + Nat_Capacity * j].
struct Cell_Atoms_Table {
    int Nat = 0;
    std::vector<std::string> Labels;
    std::vector<Vec3> Xyz;
    std::vector<float> Charge;
    std::vector<float> Moment;
    std::vector<std::array<float, 10>> Free;
    std::vector<int> N_Neighb;
    std::vector<int> Neighb_Atom;
    std::vector<float> Distance;
    std::vector<Vec3> Trans;
    int N_Dist = 0;
    std::vector<float> Dist_List;
    std::vector<std::string> Dist_Labels;
    int Max_Neighb = 0;   // neighbour room of each atom
    int Nat_Capacity = 0; // atoms the arrays hold
};

void Allocate_Cell_Atoms_Table(int nasu, int mul, float dmax, Cell_Atoms_Table &Ac);
void Deallocate_Cell_Atoms_Table(Cell_Atoms_Table &Ac);
void Set_Cell_Atoms_Table(int lun, bool lst, bool conven, const Space_Group_Type &Spg,
                          Atom_List_Type &A, Cell_Atoms_Table &Ac);
void Cell_Atoms_Table_To_Atom_List(const Cell_Atoms_Table &Ac, Atom_List_Type &A);
void Atom_List_To_Cell_Atoms_Table(const Atom_List_Type &A, Cell_Atoms_Table &Ac);
std::string Atom_Pair_Key(std::string_view label1, std::string_view label2);
bool Equal_Atom_Pair(std::string_view label1, std::string_view label2, std::string_view key);

// A fractional coordinate of magnitude 2^23 or more keeps no fraction in single precision, and
// so no place in the cell: no image of it can be sought.
inline bool Has_Place_In_Cell(float x) {
    return x < 0x1p23f && x > -0x1p23f;
}
inline bool Has_Place_In_Cell(const Vec3 &x) {
    return Has_Place_In_Cell(x[0]) && Has_Place_In_Cell(x[1]) && Has_Place_In_Cell(x[2]);
}
// Why the first atom of the list with such a coordinate locates no atom ("atom Ti: the
// coordinate 0.167000E+30 keeps no place in the cell"); empty when every atom has a place.
std::string Unplaced_Atom_Reason(const Atom_List_Type &A);

} // namespace lkrn_atoms
