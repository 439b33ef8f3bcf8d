// Crystallographic symmetry: space groups from Hermann-Mauguin or Hall symbols and
// numbers, symmetry operators and their text forms, lattice centring, Laue class,
// point group, crystal system, Wyckoff orbits and the printed listing of a group.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/foundation/vec3.h"
#include "library/symmetry_tables/sym_table.h"

namespace lkrn_crystallographic_symmetry {

using Rot3 = lkrn_vec3::Mat3i; // integer rotation, (i,j) = row i, column j
using Mat3f = lkrn_vec3::Mat3; // real rotation (non-standard settings)
using Vec3f = lkrn_vec3::Vec3;

// ---------------------------------------------------------------- records
// (crystallographic_symmetry.cpp: init_err_symm, allocate_lattice_centring)

struct Symmetry_Operator_Type {
    Rot3 Rot{};
    Vec3f Tr{};
};

struct Wyckoff_Position_Type {
    int Orbit_Mult = 0;
    std::string Site_Symbol;
    int Point_Count = 0;
    std::string Representative;
    std::array<std::string, 48> Orbit_Points{};
};

struct Wyckoff_Type {
    int Orbit_Count = 0;
    std::array<Wyckoff_Position_Type, 26> Orbits{};
};

// Texts are stored trimmed of trailing blanks; their declared widths (20, 16, 90, 12,
// 5 ...) are applied where the text is built.
struct Space_Group_Type {
    int Number = 0;
    std::string HM_Symbol;
    std::string Hall_Symbol;
    std::string Gen_Hall_Symbol;
    std::string Crystal_System;
    std::string Laue_Class;
    std::string Point_Group;
    std::string Setting_Choice;
    std::string Setting_Type;
    bool Hexagonal = false;
    char Lattice_Letter = ' ';
    std::string Bravais_Symbol;
    int Num_Centring = 0;
    std::vector<Vec3f> Latt_trans;
    std::string Bravais_Text;
    std::string Centre_Text;
    int Centre_Kind = 0;
    Vec3f Centre_Coords{};
    int Num_Reduced_Ops = 0;
    int Multiplicity = 0;
    int Num_Generators = 0;
    std::vector<Symmetry_Operator_Type> SymOp;
    std::vector<std::string> SymopSymb;
    Wyckoff_Type Wyckoff;
    std::array<std::array<float, 2>, 3> Asym_Unit{}; // (i,0) lower, (i,1) upper limit
};

struct Lattice_Centring_Type {
    int Count = 0;
    bool Mark = false;
    int Rows = 3;           // 4 when allocated for magnetic use
    std::vector<float> LTr; // Rows x max(Count,0), column by column
    bool Allocated = false;
};

// ------------------------------------------------------------- module data

inline char Lat_Symbol = ' ';
inline int Lat_Number = 0;
inline int Lat_Count = 1;
inline std::array<Vec3f, 192> Lat_Vectors{};
inline bool Hexa_Mode = false;
inline bool ERR_Symm = false;
inline std::string ERR_Symm_Mess;

inline const auto &Sys_Cry = lkrn_symmetry_tables::Crystal_System_Names;
inline const auto &Lattice_Texts = lkrn_symmetry_tables::Centring_Texts; // Bravais texts

inline constexpr std::array<std::string_view, 3> Centre_Texts = {
    "Centric (-1 not at origin)", "Acentric", "Centric (-1 at origin)"};

inline const auto &Laue_Class_Names = lkrn_symmetry_tables::Laue_Class_Names;
inline const auto &Point_Group_Names = lkrn_symmetry_tables::Point_Group_Names;

inline constexpr std::array<Vec3f, 2> Centring_Table_A = {{{0, 0, 0}, {0, 0.5f, 0.5f}}};
inline constexpr std::array<Vec3f, 2> Centring_Table_B = {{{0, 0, 0}, {0.5f, 0, 0.5f}}};
inline constexpr std::array<Vec3f, 2> Centring_Table_C = {{{0, 0, 0}, {0.5f, 0.5f, 0}}};
inline constexpr std::array<Vec3f, 2> Centring_Table_I = {{{0, 0, 0}, {0.5f, 0.5f, 0.5f}}};
inline constexpr std::array<Vec3f, 3> Centring_Table_R = {
    {{0, 0, 0}, {2.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f}, {1.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f}}};
inline constexpr std::array<Vec3f, 4> Centring_Table_F = {
    {{0, 0, 0}, {0, 0.5f, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0.5f, 0}}};

// Rotation tables of the cubic (entries 1-24) and hexagonal (25-36) families, with the
// texts of their operations in the order of P m -3 m and P 6/m m m.
extern const std::array<Rot3, 36> Rot_Table;
inline const auto &Cubic_Ops = lkrn_symmetry_tables::Cubic_Jones_Ops;
inline const auto &Cubic_Kovalev = lkrn_symmetry_tables::Cubic_Kovalev_Labels;
inline const auto &Cubic_Elements = lkrn_symmetry_tables::Cubic_Element_Symbols;
inline const auto &Hexa_Ops = lkrn_symmetry_tables::Hex_Jones_Ops;
inline const auto &Hexa_Kovalev = lkrn_symmetry_tables::Hex_Kovalev_Labels;
inline const auto &Hexa_Elements = lkrn_symmetry_tables::Hex_Element_Symbols;
inline const auto &Cubic_Seitz = lkrn_symmetry_tables::Cubic_Seitz_Symbols;
inline const auto &Hexa_Seitz = lkrn_symmetry_tables::Hex_Seitz_Symbols;
extern const std::array<std::string_view, 72> Moment_Texts;
extern const std::array<std::string_view, 72> Displacement_Texts;
extern const std::array<float, 16> Fraction_Values;
extern const std::array<std::string_view, 16> Fraction_Texts;

// ------------------------------------------------------ records and errors

void init_err_symm();
void allocate_lattice_centring(Lattice_Centring_Type &Latt, int N,
                               std::optional<bool> Magnetic = std::nullopt);

// --------------------------------------------------------- lattice centring
// (crystallographic_symmetry.cpp)

// Vectors is used only for the letters Z and X.
void latsym(std::string_view Symbol, std::optional<int> Num_Vectors = std::nullopt,
            std::optional<std::span<const Vec3f>> Vectors = std::nullopt);
void get_lattice_type(int Num_Vectors, std::span<const Vec3f> Vectors, std::string &Lattice_Symbol);
void max_conv_lattice_type(int Num_Vectors, std::span<const Vec3f> Vectors,
                           std::string &Lattice_Symbol);
// Appends to Vectors while closing the list.
void get_centring_vectors(int &Num_Vectors, std::vector<Vec3f> &Vectors,
                          std::string &Lattice_Symbol);

// --------------------------------------------------------- operator algebra
// (crystallographic_symmetry.cpp)

Vec3f applyso(const Symmetry_Operator_Type &Op, const Vec3f &X);
bool equal_symop(const Symmetry_Operator_Type &Op1, const Symmetry_Operator_Type &Op2);
bool equiv_symop(const Symmetry_Operator_Type &Op1, const Symmetry_Operator_Type &Op2,
                 std::string_view Lat);
Symmetry_Operator_Type product_symop(const Symmetry_Operator_Type &Op1,
                                     const Symmetry_Operator_Type &Op2);
Symmetry_Operator_Type sym_prod(const Symmetry_Operator_Type &Op1,
                                const Symmetry_Operator_Type &Op2,
                                std::optional<bool> Reduce = std::nullopt);
void inverse_symm(const Rot3 &Rot, const Vec3f &Tr, Rot3 &Rot_Inv, Vec3f &Tr_Inv);
void mod_trans(int N, int Flag_In, std::span<Vec3f> Trans, int *Flag_Out = nullptr);
bool lattice_trans(const Vec3f &V, std::string_view Lat);
bool is_new_op(const Symmetry_Operator_Type &Op, int N,
               std::span<const Symmetry_Operator_Type> List);
bool spgr_equal(const Space_Group_Type &Spg1, const Space_Group_Type &Spg2);
bool is_hexa(int N, std::span<const Rot3> Rots);
bool is_axis(std::string_view Ch);
bool is_digit(std::string_view Ch);
bool is_plane(std::string_view Ch);
bool is_xyz(std::string_view Ch);

// ------------------------------------------------------- operator text forms
// (crystallographic_symmetry_text.cpp)

void read_xsym(std::string_view Symb, int Start_Pos, Rot3 &Rot, Vec3f *Tr = nullptr,
               std::optional<bool> Check_Det = std::nullopt);
std::string get_symsymbi(const Rot3 &Rot, const Vec3f &Tr);
// Why a text that read_xsym takes without an error is still no operator (a fourth component,
// a zero denominator); empty when it is one.
std::string operator_text_fault(std::string_view Symb);
std::string get_symsymbr(const Mat3f &Rot_Real, const Vec3f &Tr);
void read_msymm(std::string_view Symb, Rot3 &Rot, int &Time_Rev,
                std::optional<bool> Check_Det = std::nullopt);
void read_symtrans_code(std::string_view Code, int &Num_Op, Vec3f &Tr);
// Returns false (and sets the error pair) for an operator number above 999 or a
// lattice shift outside -5..4, which have no place in the code.
bool write_symtrans_code(int Num_Op, const Vec3f &Tr, std::string &Code);
std::string get_transl_symbol(const Vec3f &Tr);
std::string get_trasfm_symbol(const Rot3 &Mat, const Vec3f &Orig,
                              std::optional<bool> Basis_First = std::nullopt);
std::string sym_prod_st(std::string_view Op1_Text, std::string_view Op2_Text,
                        std::optional<bool> Reduce_Tr = std::nullopt);

// ----------------------------------------------- rotation tables and symbols
// (crystallographic_symmetry_tables.cpp)

int axes_rotation(const Rot3 &Rot);
int searchop(const Rot3 &Rot, int First_Entry, int Last_Entry);
std::string get_symel(const Rot3 &Rot);
std::string get_symkov(const Rot3 &Rot);
std::string decodmatmag(const Rot3 &Rot);
std::string get_seitz(int Op_Number, const Vec3f &Tr);
std::string get_seitz_symbol(int Op_Number, int Time_Rev, const Vec3f &Tr);
std::string get_shubnikov_operator_symbol(const Rot3 &Rot, const Rot3 &Mom, const Vec3f &Tr,
                                          std::optional<bool> Mx_Form = std::nullopt,
                                          int *Time_Rev = nullptr);

// ------------------------------------------- Laue class, point group, system
// (crystallographic_symmetry_tables.cpp)

int get_laue_num(std::string_view Laue_Symbol);
void get_laue_str(int Laue_Number, std::string &Laue_Symbol);
int get_pointgroup_num(std::string_view PG_Symbol);
void get_pointgroup_str(int PG_Number, std::string &PG_Symbol);
void get_laue_pg(const Space_Group_Type &SpaceGroup, std::string &Laue_Symbol,
                 std::string &PG_Symbol);
void get_crystal_system_r_op(int Num_Ops, std::span<const Rot3> Rotations, int &System_Number,
                             char &Family_Letter);
void get_crystal_system_r_st(int Num_Ops, std::span<const std::string> Op_Strings,
                             int &System_Number, char &Family_Letter);

// --------------------------------------------------------------- decoders
// (crystallographic_symmetry_hall.cpp, crystallographic_symmetry_hm.cpp)

void get_so_from_hall(int &System_Number, int &Centre_Kind, int &Lattice_Number, int &Num_Ops,
                      std::span<Rot3> Rotations, std::span<Vec3f> Translations,
                      std::string &Bravais_Symbol, Vec3f &Centre_Coords, int &Num_Generators,
                      std::string_view Hall_Symbol);

using HM_Directions = std::array<std::array<char, 4>, 3>;
void check_symbol_hm(const HM_Directions &Directions);
void get_so_from_hms(int &System_Number, int &Centre_Kind, int &Lattice_Number, int &Num_Ops,
                     std::span<Rot3> Rotations, std::span<Vec3f> Translations,
                     std::string &Bravais_Symbol, std::string_view HM_Symbol);

// ---------------------------------------------------------- construction
// (crystallographic_symmetry_spacegroup.cpp; the operator routes in
// crystallographic_symmetry_routes.cpp)

// Builds the group named by a number, an HM or a Hall symbol. Gen and N_Gen (generators or
// all operators) serve the GEN and FIX modes; Prefer_Hall acts by its presence alone.
void Set_SpaceGroup(std::string_view Spg_Text, Space_Group_Type &SpaceGroup,
                    const std::vector<std::string> *Gen = nullptr,
                    std::optional<int> N_Gen = std::nullopt,
                    std::optional<std::string_view> Mode = std::nullopt,
                    std::optional<std::string_view> Prefer_Hall = std::nullopt);

// ------------------------------------------- groups compared by their operators
// (crystallographic_symmetry_compare.cpp)

// True when both groups hold the same operators, translations reduced into the cell
// (exact, in 24ths), whatever their symbols and the order of their operators.
bool same_group_operators(const Space_Group_Type &a, const Space_Group_Type &b);

// True when a is b with its origin moved (one type, one orientation of the axes).
bool same_group_but_origin(const Space_Group_Type &a, const Space_Group_Type &b);

// A text from which Set_SpaceGroup builds the group's operators again: its Hermann-Mauguin
// symbol with its setting when that gives them, else its Hall symbol with the origin shift
// (hall true, built in the "HAL" mode); nothing when neither gives them.
struct Group_Text {
    std::string text;
    bool hall = false;
};
std::optional<Group_Text> group_text_of(const Space_Group_Type &g);

// ------------------------------------------------- Wyckoff positions, listings
// (wyckoff_orbit in crystallographic_symmetry_spacegroup.cpp, the rest in
// crystallographic_symmetry_listing.cpp)

void wyckoff_orbit(const Space_Group_Type &SpaceGroup, std::string_view Pos_Text, int &Point_Count,
                   std::span<std::string> Orbit_Texts);
void write_wyckoff(const Wyckoff_Type &Wyckoff, std::string_view Group_Symbol,
                   std::optional<int> Out_Unit = std::nullopt,
                   std::optional<bool> Sort_Orbits = std::nullopt);

std::string get_string_resolv(const Vec3f &Point, const Vec3f &Coef,
                              const std::array<int, 3> &Var_Index);
std::string symmetry_symbol_str(const Rot3 &Rot, const Vec3f &Tr);
std::string symmetry_symbol_op(const Symmetry_Operator_Type &Op);
std::string symmetry_symbol_xyz(std::string_view Op_Text);

void write_spacegroup(const Space_Group_Type &SpaceGroup,
                      std::optional<int> Out_Unit = std::nullopt,
                      std::optional<bool> Full = std::nullopt);

// ------------- generators, orbits, site symmetry, settings, subgroups, records on file
// (orbits and site symmetry: crystallographic_symmetry_site.cpp; generators and fixed
// operators: crystallographic_symmetry_generators.cpp, the Hall symbol of a group:
// crystallographic_symmetry_hall_gen.cpp; records: crystallographic_symmetry_records.cpp;
// settings: crystallographic_symmetry_settings.cpp; subgroups and the multiplication
// table: crystallographic_symmetry_subgroups.cpp; operator lines and the magnetic
// listing: crystallographic_symmetry_lines.cpp)

// Orbits and multiplicities. Orbit, Op_Ptr and Sub_Index are sized to the group's
// Multiplicity; Conv_Lattice, Centre_Box and Primitive_Lattice act as given or absent.
int get_multip_pos(const Vec3f &Point, const Space_Group_Type &SpaceGroup);
float get_occ_site(const Vec3f &Point, const Space_Group_Type &SpaceGroup);
void get_orbit(const Vec3f &Point, const Space_Group_Type &SpaceGroup, int &Mult,
               std::vector<Vec3f> &Orbit, std::vector<int> *Op_Ptr = nullptr,
               bool Conv_Lattice = false, bool Centre_Box = false);
void get_suborbits(const Vec3f &Point, const Space_Group_Type &SpaceGroup,
                   std::span<const int> Sub_Ops, int &Mult, std::vector<Vec3f> &Orbit,
                   std::vector<int> &Sub_Index, bool Primitive_Lattice = false);

// Site symmetry. Anisotropic terms in the order 11, 22, 33, 12, 13, 23: term k equals
// Aniso_Mult(k) times term Aniso_Codes(k) (1-based codes).
void get_stabilizer(const Vec3f &Point, const Space_Group_Type &SpaceGroup, int &Order,
                    std::vector<int> &Op_Ptr, std::vector<Vec3f> &Lat_Shift);
void sym_b_relations_op(const Symmetry_Operator_Type &Op, std::array<int, 6> &Aniso_Codes,
                        std::array<float, 6> &Aniso_Mult);
void sym_b_relations_st(std::string_view Symb, std::array<int, 6> &Aniso_Codes,
                        std::array<float, 6> &Aniso_Mult);

// Closing generators. Rotations and Translations need room for the larger of the input
// count and 24. Num_Vectors and Vectors are written only when both are given.
void get_so_from_gener(int &System_Number, int &Centre_Kind, int &Lattice_Number, int &Num_Ops,
                       std::span<Rot3> Rotations, std::span<Vec3f> Translations,
                       std::string &Bravais_Symbol, Vec3f &Centre_Coords, int &Num_Generators,
                       std::string &Lattice_Symbol, int *Num_Vectors = nullptr,
                       std::vector<Vec3f> *Vectors = nullptr);
void check_generator(std::string_view Generator, bool &Valid, std::string *Element_Text = nullptr);
void get_gensymb_from_gener(std::span<const std::string> Generators, int Num_Gen,
                            std::string &Gen_Symbol);
void get_hallsymb_from_gener(Space_Group_Type &SpaceGroup, std::string *Hall_Text = nullptr);
void get_so_from_fix(int &System_Number, int &Centre_Kind, int &Lattice_Number, int Num_Ops,
                     std::span<const Rot3> Rotations, std::span<const Vec3f> Translations,
                     std::string &Bravais_Symbol, Vec3f &Centre_Coords, char &Lattice_Symbol,
                     std::optional<std::string_view> Hint = std::nullopt);

// Non-standard groups (real rotations) and the unformatted record of a group.
struct Real_Operator_Type {
    Mat3f Rot{};
    Vec3f Tr{};
};

struct NS_Space_Group_Type {
    int Number = 0;
    std::string HM_Symbol;
    std::string Hall_Symbol;
    std::string Gen_Hall_Symbol;
    std::string Crystal_System;
    std::string Laue_Class;
    std::string Point_Group;
    std::string Setting_Choice;
    std::string Setting_Type;
    char Lattice_Letter = ' ';
    std::string Bravais_Symbol;
    int Num_Centring = 0;
    std::vector<Vec3f> Latt_trans;
    std::string Bravais_Text;
    std::string Centre_Text;
    int Centre_Kind = 0;
    Vec3f Centre_Coords{};
    int Num_Reduced_Ops = 0;
    int Multiplicity = 0;
    int Num_Generators = 0;
    std::vector<Real_Operator_Type> SymOp;
    std::vector<std::string> SymopSymb;
};

void copy_ns_spg_to_spg(const NS_Space_Group_Type &SpgN, Space_Group_Type &Spg);
void write_bin_spacegroup(const Space_Group_Type &SpaceGroup, int Unit);
void read_bin_spacegroup(Space_Group_Type &SpaceGroup, int Unit, bool &Ok);

// Setting changes.
void setting_change_conv(std::string_view From_Setting, std::string_view To_Setting,
                         Space_Group_Type &SpaceGroup, std::string &Transf_Text,
                         std::string &Inverse_Text);
void get_setting_info(const Mat3f &Mat, const Vec3f &Orig, std::string &Setting_Text,
                      std::optional<std::string_view> Mat_Kind = std::nullopt);
void Setting_Change_NonConv(const Mat3f &Mat, const Vec3f &Orig, const Space_Group_Type &SpaceGroup,
                            NS_Space_Group_Type &New_Group,
                            std::optional<std::string_view> Mat_Kind = std::nullopt);
void zazizad_transf_sg(const Mat3f &Mat, const Vec3f &Orig, const Space_Group_Type &SpaceGroup,
                       Space_Group_Type &New_Group,
                       std::optional<std::string_view> Mat_Kind = std::nullopt,
                       std::optional<char> New_Lattice = std::nullopt);

// Subgroups, multiplication table and operator lines. Membership(m)(k): parent operator
// m+1 belongs to subgroup k+1.
void get_t_subgroups(const Space_Group_Type &SpaceGroup, std::vector<Space_Group_Type> &SubGroups,
                     int &Num_SubGroups, std::vector<std::vector<bool>> *Membership = nullptr);
void set_spg_mult_table(const Space_Group_Type &SpaceGroup,
                        std::vector<std::vector<int>> &Mult_Table,
                        std::optional<bool> Complete = std::nullopt);
void write_sym(int Lun, int Op_Number, const Rot3 &Rot, const Vec3f &Tr, float Mag_Phase,
               bool Mag_Flag);

} // namespace lkrn_crystallographic_symmetry

namespace lkrn_magnetic_symmetry {
struct Magnetic_Space_Group_Type;
}

namespace lkrn_crystallographic_symmetry {

void Write_Magnetic_Space_Group(const lkrn_magnetic_symmetry::Magnetic_Space_Group_Type &MGroup,
                                std::optional<int> Lun = std::nullopt,
                                std::optional<bool> Full = std::nullopt);

} // namespace lkrn_crystallographic_symmetry
