// Refinement codes and restraints of free atoms: the vector of refinable
// parameters, the FIX/VARY/EQUAL instruction readers, the site-symmetry ties,
// the DFIX/AFIX/TFIX restraint lists, the copy of the vector back into the atoms
// and the listings.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/crystal/atoms.h"
#include "library/structure_files/structure_files.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_refcodes {

using lkrn_atoms::Atom_List_Type;
using lkrn_crystallographic_symmetry::Space_Group_Type;
using lkrn_structure_files::File_List_Type;

// ------------------------------------------------------------ parameter vector

// Entry k (1-based) of each array is element k - 1.
struct Refinable_Vector_Type {
    int param_count = 0;
    int capacity = 0;
    int constraint_count = 0;
    std::vector<float> value;
    std::vector<std::string> name;            // 20 characters, stored trimmed
    std::vector<std::array<float, 3>> limits; // lower bound, upper bound, step
    std::vector<int> condition;
    std::vector<int> owner;
    std::vector<float> shift;
    std::vector<float> sigma;
};

inline Refinable_Vector_Type Refinable_Vector;

// Module error state; the text is stored trimmed and cut at 150 characters.
inline bool Codes_Error_Flag = false;
inline std::string Codes_Error_Text;

void Allocate_Refinable_Vector(int capacity);
// k outside 1..param_count is refused through the error pair.
void Remove_Refinable_Param(int k);
void Write_Refinable_Count(std::optional<int> unit = std::nullopt);
void Reset_Codes_Error();

// ------------------------------------------------------ code names and groups

inline constexpr std::array<std::string_view, 8> Directive_Key_Table = {
    "XYZ ", "OCC ", "BIS ", "BAN ", "ALL ", "CEN ", "ORI ", "THE "};

inline constexpr std::array<std::string_view, 21> Code_Name_Table = {
    "X_",   "Y_",  "Z_",  "B_",  "Occ_",   "B11_", "B22_", "B33_",  "B12_",  "B13_", "B23_",
    "Bns_", "Xc_", "Yc_", "Zc_", "Theta_", "Phi_", "Chi_", "Th_L_", "Th_T_", "Th_S_"};

// Cuts a FIX or VARY line (after its keyword) into at most groups.size() groups.
// More groups than that: count = 0 and the error pair is set.
void Split_Directive_Groups(std::string_view text, int &count, std::span<std::string> groups);

// Code-name number (1..21) of a word holding "_", 0 when none matches.
int Code_Name_Number(std::string_view word);
// Number (1-based) of the first atom whose label matches the word's label part; 0 if none.
int Find_Atom_Label(std::string_view word, const Atom_List_Type &atoms);

// --------------------------------------------------------- site symmetry

void Site_Position_Constraints(const lkrn_vec3::Vec3 &x, const Space_Group_Type &SpG, int &count,
                               std::array<int, 3> &codes, lkrn_vec3::Vec3 &multipliers,
                               std::optional<int> order = std::nullopt,
                               std::span<const int> operators = {},
                               std::span<const lkrn_vec3::Vec3> translations = {},
                               std::optional<int> unit = std::nullopt);

void Site_Beta_Constraints(const lkrn_vec3::Vec3 &x, std::array<float, 6> &betas,
                           const Space_Group_Type &SpG, int &count, std::array<int, 6> &codes,
                           std::array<float, 6> &multipliers,
                           std::optional<int> order = std::nullopt,
                           std::span<const int> operators = {},
                           std::optional<int> unit = std::nullopt);

// ------------------------------------------------------ free-atom code setting

void Set_Atom_Code(int directive, std::string_view keyword, int atom, int code_name, float lower,
                   float upper, float step, int condition, Atom_List_Type &atoms,
                   const Space_Group_Type &SpG);
void Remove_Atom_Code(int k, Atom_List_Type &atoms);
void Equal_Atom_Codes(std::string_view text, Atom_List_Type &atoms);

// ------------------------------------------------------ free-atom instructions

void Read_Refinement_Codes(const File_List_Type &lines, int first, int last, Atom_List_Type &atoms,
                           const Space_Group_Type &SpG);
void Read_Atom_Code_Group(int directive, std::string_view keyword, std::string_view group,
                          Atom_List_Type &atoms, const Space_Group_Type &SpG);

// ------------------------------------------------------ copy-back

void Atoms_Params_From_Vector(Atom_List_Type &atoms,
                              std::optional<std::string_view> mode = std::nullopt);

// ------------------------------------------------------ restraints

struct Distance_Restraint {
    float obs = 0.0f;
    float calc = 0.0f;
    float sigma = 0.0f;
    std::array<int, 2> atom{};
    std::string sym_code; // 8 characters, stored trimmed
};

struct Angle_Restraint {
    float obs = 0.0f;
    float calc = 0.0f;
    float sigma = 0.0f;
    std::array<int, 3> atom{};
    std::array<std::string, 2> sym_code;
};

struct Torsion_Restraint {
    float obs = 0.0f;
    float calc = 0.0f;
    float sigma = 0.0f;
    std::array<int, 4> atom{};
    std::array<std::string, 3> sym_code;
};

// An empty list is an unallocated one.
struct Restraint_Lists_Type {
    std::vector<Distance_Restraint> distances;
    std::vector<Angle_Restraint> angles;
    std::vector<Torsion_Restraint> torsions;
    int distance_count = 0;
    int angle_count = 0;
    int torsion_count = 0;
};

inline Restraint_Lists_Type Restraint_Lists;

void Allocate_Restraints_Lists(const File_List_Type &lines);
void Allocate_Restraints_Lists_Multi(std::span<const File_List_Type> lists,
                                     std::span<int> dfix_lines, std::span<int> afix_lines,
                                     std::span<int> tfix_lines);
void Read_DFIX_Line(std::string_view line, const Atom_List_Type &atoms);
void Read_AFIX_Line(std::string_view line, const Atom_List_Type &atoms);
void Read_TFIX_Line(std::string_view line, const Atom_List_Type &atoms);

// ------------------------------------------------------ listings

void Write_Restraints_List(const Atom_List_Type &atoms, std::optional<int> unit = std::nullopt);
void Write_Refinable_Params(const Atom_List_Type &atoms, const Space_Group_Type &SpG,
                            std::optional<int> unit = std::nullopt);

} // namespace lkrn_refcodes
