// Structure factors of the library: the fixed tables of one reflection list, atom list and
// space group (rotated indices, phase shifts, X-ray, electron or neutron scattering factors),
// the sums over atoms for the whole list or after some atoms moved, single reflections with
// derivatives, species lists with user-supplied factors, the listings and the 3D-viewer file.
//
// Tables are 0-based and column-major as their (rows, columns) shape reads: element (j, i) of
// an (natoms, nref) table is [j + natoms * i], element (k, i) of an (NumOps, nref) table is
// [k + NumOps * i]. Atom, reflection, species and code numbers that callers pass stay 1-based.
// Radiation modes: "XRA" X-rays (default), "ELE" electrons, "NUC" or "NEU" neutrons.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/crystal/atoms.h"
#include "library/crystal/crystal_metrics.h"
#include "library/crystal/reflections_utilities.h"
#include "library/foundation/vec3.h"
#include "library/scattering_tables/scattering_tables.h"
#include "library/structure_files/structure_files.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_structure_factors {

using lkrn_atoms::Atom_List_Type;
using lkrn_atoms::Atom_Type;
using lkrn_crystal_metrics::Cell_Type;
using lkrn_crystallographic_symmetry::Space_Group_Type;
using lkrn_reflections_utilities::Reflection_List_Type;
using lkrn_scattering_tables::Xray_Form_Factor_Type;
using lkrn_structure_files::File_List_Type;
using lkrn_vec3::Vec3i;

// Module error state: set by a failed set-up or by a calculation on tables that do not match
// its lists; cleared when a set-up or a list calculation starts.
inline bool ERR_Struct_Factors = false;
inline std::string ERR_Struct_Factors_Mess;

// Tables of the reflection list (HR ... Bjh) and of single reflections (Hkl_*); AFP and AFPP
// belong to both, so a set-up of one kind makes the other kind not ready.
struct Structure_Factor_Tables_Type {
    bool Tables_Ready = false;     // list tables built by a set-up that ended without error
    bool Hkl_Tables_Ready = false; // single-reflection tables likewise
    int Natoms = 0;                // sizes of the list tables
    int Nref = 0;
    int NumOps = 0;
    int Hkl_Natoms = 0;           // atom count of the single-reflection tables
    std::vector<float> AF0;       // (natoms, nref)
    std::vector<float> AFP;       // (natoms)
    std::vector<float> AFPP;      // (natoms)
    std::vector<Vec3i> HR;        // (NumOps, nref)
    std::vector<float> HTR;       // (NumOps, nref), cycles
    std::vector<float> TH;        // (natoms, nref)
    std::vector<float> Ajh;       // (natoms, nref)
    std::vector<float> Bjh;       // (natoms, nref)
    std::vector<int> Hkl_Species; // (natoms), species numbers 1..Hkl_NSpecies
    int Hkl_NSpecies = 0;
    std::vector<std::array<float, 4>> Hkl_A; // (Hkl_NSpecies)
    std::vector<std::array<float, 4>> Hkl_B;
    std::vector<float> Hkl_C;
    std::vector<float> Hkl_Z;
};

inline Structure_Factor_Tables_Type Structure_Factor_Tables;

// ---------------------------------------------------------- set-up: structure_factors_tables.cpp

void Init_Structure_Factors(const Reflection_List_Type &Reflex, const Atom_List_Type &Atm,
                            const Space_Group_Type &Grp,
                            std::optional<std::string_view> Mode = std::nullopt,
                            std::optional<float> Lambda = std::nullopt,
                            std::optional<int> Lun = std::nullopt);
void Init_Structure_Factors_TH(const Reflection_List_Type &Reflex, const Atom_List_Type &Atm,
                               const Space_Group_Type &Grp,
                               std::optional<std::string_view> Mode = std::nullopt,
                               std::optional<float> Lambda = std::nullopt,
                               std::optional<int> Lun = std::nullopt);
void Fill_Reflection_Tables(const Reflection_List_Type &Reflex, const Atom_List_Type &Atm,
                            const Space_Group_Type &Grp,
                            std::optional<std::string_view> Mode = std::nullopt,
                            std::optional<float> Lambda = std::nullopt,
                            std::optional<int> Lun = std::nullopt);

// Builders of AF0, AFP and AFPP for one radiation (the tables are already sized).
void Set_Xray_Form_Factors(const Reflection_List_Type &Reflex, const Atom_List_Type &Atm,
                           std::optional<float> Lambda = std::nullopt,
                           std::optional<int> Lun = std::nullopt);
void Set_Electron_Form_Factors(const Reflection_List_Type &Reflex, const Atom_List_Type &Atm,
                               std::optional<int> Lun = std::nullopt);
void Set_Neutron_Lengths(const Atom_List_Type &Atm, std::optional<int> Lun = std::nullopt);

// Column 1-5 (Cr, Fe, Cu, Mo, Ag K-alpha1) nearest to Lambda, the earlier on a tie; 0 when
// every line is 1000 A or more away.
int Wavelength_Column(float Lambda);

// ------------------------------------------------------------- list sums:
// structure_factors_list.cpp

void Calc_Structure_Factors(const Atom_List_Type &Atm, const Space_Group_Type &Grp,
                            Reflection_List_Type &Reflex,
                            std::optional<std::string_view> Mode = std::nullopt,
                            std::optional<float> Lambda = std::nullopt);
// Atom numbers in List are 1-based; only the first Nlist count.
void Update_Structure_Factors(Reflection_List_Type &Reflex, const Atom_List_Type &Atm,
                              const Space_Group_Type &Grp, std::span<const int> List, int Nlist,
                              std::optional<std::string_view> Part = std::nullopt,
                              std::optional<std::string_view> Mode = std::nullopt);
void Sum_Xray_Structure_Factors(Reflection_List_Type &Reflex, const Atom_List_Type &Atm,
                                int Centred);
void Sum_Neutron_Structure_Factors(Reflection_List_Type &Reflex, const Atom_List_Type &Atm,
                                   int Centred);
void Fill_Thermal_Table(const Reflection_List_Type &Reflex, const Atom_List_Type &Atm);
void Fill_Atom_Phase_Tables(int Nref, const Atom_List_Type &Atm, const Space_Group_Type &Grp);
void Fill_Index_Tables(const Reflection_List_Type &Reflex, const Space_Group_Type &Grp);

// ------------------------------------------------- single reflections: structure_factors_hkl.cpp

void Init_Hkl_Structure_Factor(const Atom_List_Type &Atm,
                               std::optional<std::string_view> Mode = std::nullopt,
                               std::optional<float> Lambda = std::nullopt,
                               std::optional<int> Lun = std::nullopt);
void Set_Hkl_Form_Factors(const Atom_List_Type &Atm, std::optional<float> Lambda = std::nullopt,
                          bool Elect = false, std::optional<int> Lun = std::nullopt);

struct Species_Factor_List_Type;

// SN is (sin(theta)/lambda)^2. Deriv, indexed by refinement code (element c - 1 for code c), is
// only added to; an empty span asks for no derivatives and codes beyond its end are skipped.
// Mode "P" gives the mean of |F(h)|^2 and |F(-h)|^2. Tables that do not match the atom list
// set the error pair and give 0.
void Calc_Hkl_Structure_Factor(std::string_view Mode, std::string_view Rad, const Vec3i &H,
                               float SN, const Atom_List_Type &Atm, const Space_Group_Type &Grp,
                               float &Sf2, std::span<float> Deriv = {},
                               std::array<float, 2> *Fc = nullptr);
// Reflection N (1-based) of the list the tables were built for.
void Calc_Listed_Structure_Factor(std::string_view Mode, std::string_view Rad, int N, float SN,
                                  const Atom_List_Type &Atm, const Space_Group_Type &Grp,
                                  float &Sf2, std::span<float> Deriv = {},
                                  std::array<float, 2> *Fc = nullptr);
void Hkl_Factors_Three_Radiations(const std::array<float, 3> &H, float SN,
                                  const Atom_List_Type &Atm, const Space_Group_Type &Grp,
                                  const Species_Factor_List_Type &Spf, std::array<float, 2> &Fn,
                                  std::array<float, 2> &Fx, std::array<float, 2> &Fe);
float Form_Factor_Sum(float S, const std::array<float, 4> &A, const std::array<float, 4> &B,
                      float C);

// ------------------------------------------------------------ species:
// structure_factors_species.cpp

struct Species_Factor_List_Type {
    int Num_Species = 0;
    std::vector<std::string> Symb; // 6 characters, blank-padded
    std::vector<float> Br;
    std::vector<float> Bi;
    std::vector<float> Dfp;
    std::vector<float> Dfpp;
    std::vector<Xray_Form_Factor_Type> Xcoef;
};

void Allocate_Species_Factor_List(int N, Species_Factor_List_Type &List);
void Read_Additional_Scattering_Factors(const File_List_Type &Lines, Species_Factor_List_Type &List,
                                        bool &Ok, std::string &Mess);
void Set_Species_Factor_List(Atom_List_Type &Atm, Species_Factor_List_Type &List, bool &Ok,
                             std::string &Mess, std::optional<float> Lambda = std::nullopt,
                             std::optional<int> Lun = std::nullopt,
                             const Species_Factor_List_Type *Add = nullptr);

// ------------------------------------------------------------ output: structure_factors_output.cpp

void Write_Structure_Factors(int Lun, const Reflection_List_Type &Reflex,
                             std::optional<std::string_view> Mode = std::nullopt);

// The structure Write_KST shows: the structure optimiser sets it for its whole run.
struct KST_Structure_Type {
    Atom_List_Type Atoms;
    Cell_Type Cell;
    Space_Group_Type SpG;
};

inline KST_Structure_Type KST_Structure;

// Writes KST_Structure, after copying the refinable vector into its atoms, to the file named by
// Name up to ".kst"; the rest of Name, cut at ";", gives the command lines. V and Cost are not
// read.
void Write_KST(std::string_view Name, std::span<const float> V = {}, float Cost = 0.0f);

} // namespace lkrn_structure_factors
