// Refinement codes and restraints: the vector of refinable parameters, the
// FIX/VARY/EQUAL instruction readers of free atoms, magnetic atoms and domains,
// molecular crystals and molecules, the GFIX/GVARY readers of non-atomic
// parameters, the site-symmetry ties, the DFIX/AFIX/TFIX restraint lists, the
// copy of the vector back into the records, the listings and the clearing of codes.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/crystal/atoms.h"
#include "library/magnetic_symmetry/magnetic_symmetry.h"
#include "library/molecules/molecules.h"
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
// The line of the instruction whose failure Read_Refinement_Codes reports; 0 for none.
inline int Codes_Error_Line = 0;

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
// The symmetry code of a restrained atom: operator n alone, or n and three digits abc of the
// lattice translation (a-5, b-5, c-5) written n.abc or n_abc; blank is operator 1. False when
// the text reads as none of these forms.
bool Read_Restraint_Code(std::string_view code, int &op, lkrn_vec3::Vec3 &translation);

void Read_DFIX_Line(std::string_view line, const Atom_List_Type &atoms);
void Read_AFIX_Line(std::string_view line, const Atom_List_Type &atoms);
void Read_TFIX_Line(std::string_view line, const Atom_List_Type &atoms);

// ------------------------------------------------------ listings

void Write_Restraints_List(const Atom_List_Type &atoms, std::optional<int> unit = std::nullopt);
void Write_Refinable_Params(const Atom_List_Type &atoms, const Space_Group_Type &SpG,
                            std::optional<int> unit = std::nullopt);

// ------------------------------------------------------ magnetic atoms and domains

using lkrn_atoms::Matom_List_Type;
using Magdom_Type = lkrn_magnetic_symmetry::Magdom_Type;
using Magnetic_Symmetry_K_Type = lkrn_magnetic_symmetry::Magnetic_Symmetry_K_Type;

// Code-names of the parameters of a magnetic atom's current coefficient set.
inline constexpr std::array<std::string_view, 25> Magnetic_Code_Name_Table = {
    "Rx_", "Ry_",   "Rz_",  "Ix_",    "Iy_",  "Iz_",  "Rm_", "Rphi_", "Rth_",
    "Im_", "Iphi_", "Ith_", "MagPh_", "C1_",  "C2_",  "C3_", "C4_",   "C5_",
    "C6_", "C7_",   "C8_",  "C9_",    "C10_", "C11_", "C12_"};

// Reads FIX, VARY and EQUAL lines first..last for magnetic atoms and domain
// populations; a removal in either record renumbers both.
void Read_Magnetic_Codes(const File_List_Type &lines, int first, int last, Matom_List_Type &atoms,
                         Magdom_Type &domains);
// More directives than directives.size(): count = 0 and the error pair is set.
void Split_Magnetic_Directives(std::string_view text, int &count,
                               std::span<std::string> directives);
void Read_Matom_Directive(int kind, std::string_view action, std::string_view directive,
                          Matom_List_Type &atoms);
void Set_Matom_Code(int kind, std::string_view action, int atom, int code_name, float low,
                    float high, float step, int condition, Matom_List_Type &atoms);
void Read_Domain_Directive(int kind, std::string_view action, std::string_view directive,
                           Magdom_Type &domains);
void Set_Domain_Code(int kind, std::string_view action, int domain, int chirality, float low,
                     float high, float step, int condition, Magdom_Type &domains);
void Equal_Matom_Params(std::string_view text, Matom_List_Type &atoms);
void Equal_Domain_Params(std::string_view text, Magdom_Type &domains);
void Remove_Matom_Param(int n, Matom_List_Type &atoms);
void Remove_Domain_Param(int n, Magdom_Type &domains);

void Matom_Params_From_Vector(Matom_List_Type &atoms, std::optional<std::string_view> mode,
                              const Magnetic_Symmetry_K_Type &symmetry, Magdom_Type &domains);
void Write_Matom_Refinable_Params(const Matom_List_Type &atoms, const Magdom_Type &domains,
                                  const Magnetic_Symmetry_K_Type &symmetry,
                                  std::optional<int> unit = std::nullopt);

// ------------------------------------------------------ molecules and molecular crystals

using lkrn_molecules::Molecular_Crystal_Type;
using lkrn_molecules::Molecule_Type;

// Selector: -1 the free atoms, 0 every molecule, m molecule m.
void Set_MolCrys_Code(int option, std::string_view mode, int atom, int param, float low, float high,
                      float step, int condition, Molecular_Crystal_Type &crystal, int selector);
void Set_Molecule_Code(int option, std::string_view mode, int atom, int param, float low,
                       float high, float step, int condition, Molecule_Type &molecule,
                       const Space_Group_Type &SpG);
void Remove_MolCrys_Code(int k, Molecular_Crystal_Type &crystal);
void Remove_Molecule_Code(int k, Molecule_Type &molecule);

void Read_MolCrys_Refinement_Codes(const File_List_Type &lines, int first, int last,
                                   Molecular_Crystal_Type &crystal);
void Read_MolCrys_Code_Group(int directive, std::string_view keyword, std::string_view group,
                             Molecular_Crystal_Type &crystal, int selector);
void Equal_MolCrys_Codes(std::string_view text, Molecular_Crystal_Type &crystal);

void Read_Molecule_Refinement_Codes(const File_List_Type &lines, int first, int last,
                                    Molecule_Type &molecule, const Space_Group_Type &SpG);
void Read_Molecule_Code_Group(int directive, std::string_view keyword, std::string_view group,
                              Molecule_Type &molecule, const Space_Group_Type &SpG);
void Equal_Molecule_Codes(std::string_view text, Molecule_Type &molecule);

void MolCrys_Params_From_Vector(Molecular_Crystal_Type &crystal,
                                std::optional<std::string_view> mode = std::nullopt);
void Molecule_Params_From_Vector(Molecule_Type &molecule,
                                 std::optional<std::string_view> mode = std::nullopt);

void Write_MolCrys_Refinable_Params(const Molecular_Crystal_Type &crystal,
                                    std::optional<int> unit = std::nullopt);
void Write_Molecule_Refinable_Params(const Molecule_Type &molecule,
                                     std::optional<int> unit = std::nullopt);

// ------------------------------------------------------ non-atomic parameters

struct NonAtom_Param_Type {
    float value = 0.0f;
    float sigma = 0.0f;
    int code = 0;
    float multiplier = 0.0f;
    std::string name; // 20 characters
};

// Entry i (1-based) is param[i - 1].
struct NonAtom_Param_List_Type {
    int count = 0;
    std::vector<NonAtom_Param_Type> param;
};

// Names at which GFIX/GVARY lines are cut into pieces.
inline constexpr std::array<std::string_view, 87> NonAtom_Name_Table = {
    "Scalef", "Cell-a", "Cell-b", "Cell-c", "C-alpha", "C-beta", "C-gamma", "Cell",    "Up",
    "Vp",     "Wp",     "Xp",     "Yp",     "Xfract",  "Size",   "Gsize",   "Strain",  "LStrain",
    "Qbroad", "Qdamp",  "delta1", "delta2", "Lratio",  "Sharpf", "Sratio",  "Zero",    "Diff1",
    "Diff2",  "eta",    "sig2",   "sig1",   "sig0",    "gamm2",  "gamm1",   "gamm0",   "alph0",
    "alph1",  "beta0",  "beta1",  "kappa",  "Bover",   "Abs1",   "Abs2",    "Extinct", "BCExt1",
    "BCExt2", "Ext11",  "Ext22",  "Ext33",  "Ext12",   "Ext13",  "Ext23",   "S400",    "S040",
    "S004",   "S220",   "S202",   "S022",   "S211",    "S121",   "S112",    "S310",    "S301",
    "S130",   "S103",   "S013",   "S031",   "Sizh2",   "Sizk2",  "Sizl2",   "Siz2hk",  "Siz2hl",
    "Siz2kl", "kx",     "ky",     "kz",     "bkg",     "bkg_",   "kx_",     "ky_",     "kz_",
    "Sc_",    "sycos",  "sysin",  "Dom_",   "sycos_",  "sysin_"};

void Read_NonAtom_Codes(const File_List_Type &lines, int first, int last,
                        NonAtom_Param_List_Type &list,
                        std::optional<std::string_view> system = std::nullopt,
                        std::optional<int> suffix = std::nullopt);
// More pieces than pieces.size(): n = 0 and the error pair is set.
void Cut_NonAtom_Line(std::string_view line, int &n, std::span<std::string> pieces);
void Read_NonAtom_Piece(int key, std::string_view mode, std::string_view piece,
                        std::string_view word, NonAtom_Param_List_Type &list,
                        std::optional<std::string_view> system = std::nullopt,
                        std::optional<int> suffix = std::nullopt);
void Set_NonAtom_Code(int key, std::string_view mode, std::string_view name, float low, float high,
                      float step, int condition, NonAtom_Param_List_Type &list,
                      std::optional<std::string_view> system = std::nullopt,
                      std::optional<int> suffix = std::nullopt);
void Remove_NonAtom_Code(int code, NonAtom_Param_List_Type &list);
void NonAtom_Params_From_Vector(NonAtom_Param_List_Type &list,
                                std::optional<std::string_view> mode = std::nullopt);
void Write_NonAtom_Params(const NonAtom_Param_List_Type &list,
                          std::optional<int> unit = std::nullopt);

// ------------------------------------------------------ clearing of codes

// Sets every code and multiplier of the records given to zero; the vector stays.
void Init_Refinement_Codes(Atom_List_Type *atoms = nullptr, Matom_List_Type *matoms = nullptr,
                           Magdom_Type *domains = nullptr,
                           Molecular_Crystal_Type *crystal = nullptr,
                           Molecule_Type *molecule = nullptr,
                           NonAtom_Param_List_Type *nonatoms = nullptr);

} // namespace lkrn_refcodes
