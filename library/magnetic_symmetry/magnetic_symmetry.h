// Magnetic symmetry: magnetic space groups read from control-file lines, analysed and
// completed, built, converted to the propagation-vector description and listed; the group
// and star of a propagation vector; induced moments, moment phases and form-factor keys;
// Shubnikov symbols, the magnetic block of the free-format structure file with its listing,
// and the magnetic CIF writer and reader.
#pragma once

#include <array>
#include <complex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/crystal/atoms.h"
#include "library/crystal/crystal_metrics.h"
#include "library/foundation/vec3.h"
#include "library/structure_files/structure_files.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "library/symmetry/magnetic_space_group_type.h"

namespace lkrn_magnetic_symmetry {

using lkrn_crystallographic_symmetry::Space_Group_Type;
using Vec3c = lkrn_vec3::Vec3c;

// The placeholder lines of an mCIF file between its block code and its
// magnetic space group: citation, source, temperatures and remarks.
inline constexpr std::array<std::string_view, 22> Mcif_Placeholder_Lines{{
    "_citation_journal_abbrev ?",
    "_citation_journal_volume ?",
    "_citation_page_first     ?",
    "_citation_page_last      ?",
    "_citation_article_id     ?",
    "_citation_year           ?",
    "loop_",
    "_citation_author_name",
    "?",
    "",
    "_atomic_positions_source_database_code_ICSD  ?",
    "_atomic_positions_source_other    .  ",
    "",
    "_Neel_temperature  ?",
    "_magn_diffrn_temperature  ?",
    "_exptl_crystal_magnetic_properties_details",
    ";",
    ";",
    "_active_magnetic_irreps_details",
    ";",
    ";",
    " ",
}};

// ------------------------------------------------------------------ error state

inline bool ERR_MagSym = false;
inline std::string ERR_MagSym_Mess;

void Init_Err_MagSym();

// ---------------------------------------------------------------------- records

// A magnetic structure in the propagation-vector description. A new record holds the
// values that Init_Magnetic_Symmetry_K stores.
struct Magnetic_Symmetry_K_Type {
    std::string Model_Name = "Unnamed Model";  // 31 characters
    std::string Coeff_Frame = "Crystal_Frame"; // 15 characters
    std::string BNS_number;
    std::string OG_number;
    std::string BNS_symbol;
    std::string OG_symbol;
    int MagType = 0;
    int Parent_num = 0;
    std::string Parent_spg;
    char Lattice_Type = 'P';
    int n_irreps = 0;
    std::array<int, 4> irrep_dim{};
    std::array<int, 4> small_irrep_dim{};
    std::array<int, 4> irrep_modes_number{};
    std::array<std::string, 4> irrep_id{};
    std::array<std::string, 4> irrep_direction{};
    std::array<std::string, 4> irrep_action{};
    int N_Msym = 0;
    int Centred = 1;
    int MCentred = 1;
    int n_kv = 0;
    std::array<Vec3f, 12> kv{};
    int Num_Lat = 1;
    std::array<Vec3f, 4> Latt_trans{};
    int NumOps = 0;
    int Multip = 0;
    std::array<int, 4> N_Basis{};
    // Imag_Flags[r][b]: representation r + 1, basis function b + 1.
    std::array<std::array<int, 12>, 4> Imag_Flags{};
    // Basis_Functions[r][s][b]: representation r + 1, operator s + 1, basis function b + 1.
    std::array<std::array<std::array<Vec3c, 12>, 48>, 4> Basis_Functions{};
    std::vector<std::string> SymopSymb;
    std::vector<Symmetry_Operator_Type> SymOp;
    // [s][m]: operator s + 1, magnetic matrix m + 1.
    std::vector<std::vector<std::string>> MSymopSymb;
    std::vector<std::vector<Magnetic_Rotation_Type>> MSymOp;
};

// A Shubnikov group: the space group of the symbol without primes and a time-inversion
// sign per operator.
struct Shubnikov_Group_Type {
    std::string Symbol; // 30 characters
    Space_Group_Type Group;
    std::array<int, 192> Time_Inversion = [] {
        std::array<int, 192> a{};
        a.fill(1);
        return a;
    }();
};

// Magnetic S-domains of a structure block. Per-domain pairs are [d][c]: domain d + 1,
// chirality c + 1 (population, then the chirality population).
struct Magdom_Type {
    int domain_count = 0; // at most 24
    bool chirality_on = false;
    bool operator_form = false; // written with "magdomt"
    bool twinned = false;
    std::array<Rot3, 24> domain_matrix{};
    std::array<Vec3f, 24> domain_translation{};
    std::array<std::array<float, 2>, 24> population{};
    std::array<std::array<int, 2>, 24> population_code{};
    std::array<std::array<float, 2>, 24> population_mult{};
    std::array<std::array<float, 2>, 24> population_sigma{};
    std::array<std::array<std::string, 2>, 24> population_label{}; // 10 characters
};

// The group of a propagation vector and its star. Operator numbers are those of G0's list
// (1-based); p[i - 1] is entry p(i); co[i - 1][r - 1] is row r of column i (arm i).
struct Kvector_Group_Type {
    Space_Group_Type G0;
    int ngk = 0;
    bool k_equiv_minusk = false;
    std::array<int, 192> p{};
    std::array<std::array<int, 48>, 48> co{};
    int nk = 0;
    std::array<Vec3f, 48> stark{};
};

// ---------------------------------------------------------------- record resets

// Stores the reset values; NumOps, Centred, the lattice counts and the lists stay.
void Init_Magnetic_Space_Group(Magnetic_Space_Group_Type &MSpG);
// Every non-list field to its reset value; the operator arrays stay as they are.
void Init_Magnetic_Symmetry_K(Magnetic_Symmetry_K_Type &MGp);

// ------------------------------------------------ magnetic group from control file

// Lines[i - 1] is line i; N_Ini and N_End are line numbers.
void Read_Magnetic_Space_Group(std::span<const std::string> Lines, int N_Ini, int N_End,
                               Magnetic_Space_Group_Type &MSpG, std::string_view Kind,
                               std::optional<std::string_view> Moment_Notation = std::nullopt);
std::string Moment_Symbol_From_Xyz(std::string_view Text, bool Mcif);

// ------------------------------------------------------ group of the propagation vector

bool Is_K_Equivalent(const Vec3f &K1, const Vec3f &K2, std::string_view Lattice);
bool Is_Minus_K_Equivalent(const Vec3f &K, std::string_view Lattice);
bool Is_K_Image(const Vec3f &K1, const Vec3f &K2, const Kvector_Group_Type &Gk,
                std::optional<bool> Minus = std::nullopt);
void Set_Group_Of_K(const Vec3f &K, const Space_Group_Type &SpG, Kvector_Group_Type &Gk);
void Set_SpaceGroup_Of_K(const Kvector_Group_Type &Gk, Space_Group_Type &SpG);
void Write_Group_Of_K(const Kvector_Group_Type &Gk, std::optional<int> Lun = std::nullopt);

// ------------------------------------------------------- building and analysis

void Set_Magnetic_Space_Group(std::string_view Symbol, std::string_view Mode,
                              Magnetic_Space_Group_Type &MSpG,
                              const std::vector<std::string> *Gen = nullptr,
                              std::optional<int> NGen = std::nullopt);
void Analyse_Magnetic_Group(Magnetic_Space_Group_Type &MSpG);
// List[i - 1] is translation i; Index receives the 1-based match, 0 for none.
bool Is_Listed_Translation(const Vec3f &V, std::span<const Vec3f> List, int N, int &Index);
// Orb and Ptr are resized to at least Multip entries.
void Magnetic_Group_Orbit(const Vec3f &X, const Magnetic_Space_Group_Type &MSpG, int &Mult,
                          std::vector<Vec3f> &Orb, std::vector<int> *Ptr = nullptr);

// ------------------------------------------------------------------ conversions

void Set_Symmetry_K_From_Magnetic_Group(const Magnetic_Space_Group_Type &MSpG,
                                        std::string_view Mode, Magnetic_Symmetry_K_Type &MGp);
void Set_Magnetic_Group_From_Symmetry_K(const Magnetic_Symmetry_K_Type &MGp,
                                        Magnetic_Space_Group_Type &MSpG);

// --------------------------------------------------------------------- listings

void Write_Magnetic_Group_Info(const Shubnikov_Group_Type &Shub_Group,
                               std::optional<int> Lun = std::nullopt);

// ------------------------------------------- Shubnikov symbols, structure blocks

// Time reversal of every operator of the unprimed group, propagated from the generators.
void Set_Shubnikov_Group(std::string_view Symbol, Shubnikov_Group_Type &Shub_Group,
                         Magnetic_Symmetry_K_Type &Mag_Struct);
// N_Ini and N_End are line numbers of File_Lines (0: the first or the last line).
void Read_Magnetic_Structure_Lkf(const lkrn_structure_files::File_List_Type &File_Lines, int &N_Ini,
                                 int &N_End, Magnetic_Symmetry_K_Type &Mag_Struct,
                                 lkrn_atoms::Matom_List_Type &Atoms,
                                 Shubnikov_Group_Type *Shub_Group = nullptr,
                                 Magdom_Type *Domains = nullptr,
                                 const lkrn_crystal_metrics::Cell_Type *Cell = nullptr);
void Write_Magnetic_Structure(int Lun, const Magnetic_Symmetry_K_Type &Mag_Struct,
                              const lkrn_atoms::Matom_List_Type &Atoms,
                              const Magdom_Type *Domains = nullptr,
                              const lkrn_crystal_metrics::Cell_Type *Cell = nullptr);

// ------------------------------------------------------------------ magnetic CIF

// The atoms' form-factor index (entry of the first magnetic table, 0 = none) is Ind[0].
void Write_Magnetic_Cif(int Unit, const lkrn_crystal_metrics::Cell_Type &Magnetic_Cell,
                        const Magnetic_Space_Group_Type &Group,
                        const lkrn_atoms::Matom_List_Type &Atoms,
                        const lkrn_crystal_metrics::Cell_Type *Cell = nullptr);
void Read_Magnetic_Cif(std::string_view File_Name, lkrn_crystal_metrics::Cell_Type &Magnetic_Cell,
                       Magnetic_Space_Group_Type &Group, lkrn_atoms::Matom_List_Type &Atoms);

// ----------------------------------------- induced moments, phases, form-factor keys

void Calc_Induced_Moments(const lkrn_crystal_metrics::Cell_Type &Cell, const Space_Group_Type &SpG,
                          float Field, const Vec3f &Dir, lkrn_atoms::Matom_List_Type &Atoms,
                          std::optional<int> Lun = std::nullopt);
Vec3c Apply_Magnetic_Rotation(const Magnetic_Rotation_Type &Op, const Vec3c &V);
std::string Magnetic_Form_Factor_Key(std::string_view Label);

} // namespace lkrn_magnetic_symmetry
