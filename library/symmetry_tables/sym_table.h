// Built-in tables of the 230 space-group types: settings, generators, equivalent symbols in the
// tables of irreducible representations, Wyckoff positions, and the constant lists that name
// symmetry operations, centrings, crystal systems, Laue classes and point groups.
//
// The allocatable tables (Spgr_Info, System_Equiv, Wyckoff_Info) are empty while absent; their
// fill routine sizes them once and rewrites every row, their remove routine frees them. Row n
// (1-based, as users and the builders number them) is element n - 1. Texts of the rows are views
// of constant storage, trimmed on the right; leading blanks are kept where they are part of the
// text.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lkrn_symmetry_tables {

// ---- Settings table -------------------------------------------------------------------------
// (rows in sym_table_spgr.cpp, fill and finds in sym_table.cpp)

struct Spgr_Info_Type {
    int IT_Num;                   // 1..230
    std::string_view HM_Symbol;   // upper case, one blank between parts, at most 12 characters
    std::string_view Hall_Symbol; // Hall's case, at most 16 characters
    int Laue_Num;                 // index into Laue_Class_Names
    int PG_Num;                   // index into Point_Group_Names
    std::array<int, 6> Asu_Box;   // lower x y z, upper x y z, in 1/24 of the cell edges
    std::string_view Setting_Info;
};

inline std::vector<Spgr_Info_Type> Spgr_Info; // 612 rows once filled

void set_spgr_info();
void remove_spgr_info();

// The row of a symbol as users write it: blanks and "_" dropped, case ignored; a suffix ":1",
// ":2", ":H" or ":R" (a blank may stand before the colon) selects the row of that choice, and a
// suffix naming the default choice the unmarked row; the 'e' glide names read as their older
// names ("C m c e" as "C m c a"). Null when the table is absent or not exactly one setting (one
// Hall symbol) answers.
const Spgr_Info_Type *find_spgr_info_spelling(std::string_view symbol);

// ---- Equivalent symbols in the tables of irreducible representations ----------------------
// (rows in sym_table_equiv.cpp)

// Transformations from the International Tables setting to the settings of Miller and Love,
// Kovalev, Bradley and Cracknell, and Zak. KO, BC and ZA texts start with a blank unless they
// start with a minus sign.
struct System_Equiv_Type {
    std::string_view Schoenflies_Symbol; // at most 6 characters
    std::string_view ML_Transf;          // at most 17
    std::string_view KO_Transf;          // at most 18
    std::string_view BC_Transf;          // at most 32
    std::string_view ZA_Transf;          // at most 18
};

inline std::vector<System_Equiv_Type> System_Equiv; // 230 rows once filled, by IT number

void set_system_equiv();
void remove_system_equiv();

// ---- Wyckoff positions -----------------------------------------------------------------------
// (rows in sym_table_wyckoff.cpp)

// Special positions of one setting in Wyckoff-letter order (a first), each by one coordinate
// triplet; the general position is not listed. Orbit_Rep beyond Num_Orbits is blank.
struct Wyckoff_Info_Type {
    std::string_view HM_Symbol; // key: the HM symbol of the setting as in Spgr_Info
    int Num_Orbits;             // 0..26
    std::array<std::string_view, 26> Orbit_Rep;
};

inline std::vector<Wyckoff_Info_Type> Wyckoff_Info; // 273 rows once filled

void set_wyckoff_info();
void remove_wyckoff_info();

// ---- Generators ------------------------------------------------------------------------------
// (rows in sym_table_gen.cpp, get_generators in sym_table.cpp)

// Text n (IT number n + 1 at index n) holds in positions 1-10 the HM symbol, a colon, a blank
// and the generators separated by semicolons, blank-padded to 120 characters.
inline std::array<std::string, 230> IT_Generators;

inline bool ERR_SymTables = false;
inline std::string ERR_SymTables_Mess;

void set_it_gen();

// Generators of the group named by Symbol, an IT number or the generator table's own short HM
// symbol (case ignored, compared over the length of Symbol). On success Gen_Text receives
// positions 12-120 of the table's text (109 characters starting with a blank), cut or padded to
// the length Gen_Text has on entry; an empty Gen_Text receives all 109 characters. On failure
// ERR_SymTables is set: a number outside 1..230 gives the generators of group 1, an unknown
// symbol leaves Gen_Text unchanged.
void get_generators(std::string_view Symbol, std::string &Gen_Text);

// ---- Finds ------------------------------------------------------------------------------------
// (sym_table.cpp)
// Finds over the filled tables; null (or empty) when the table is absent or nothing matches.
// HM: the first 12 characters of the upper-cased symbol against HM_Symbol, first row wins.
const Spgr_Info_Type *find_spgr_info_hm(std::string_view symbol);
// Hall: upper-cased first 16 characters against the upper-cased Hall_Symbol, first row wins.
const Spgr_Info_Type *find_spgr_info_hall(std::string_view symbol);
// Number: the first row of the IT number, the group's default setting.
const Spgr_Info_Type *find_spgr_info_num(int it_num);
// Wyckoff: the first 12 characters of the symbol compared exactly with the key.
const Wyckoff_Info_Type *find_wyckoff_info(std::string_view symbol);
// Equivalent symbols: the row of an IT number.
const System_Equiv_Type *find_system_equiv(int it_num);
// Generators: the IT number (1-based) whose generator text the symbol or number selects, by the
// rules of get_generators; a number outside 1..230 is returned as it was read.
struct it_generator_hit {
    int number; // 1..230 on a hit by symbol; as read for a number
    bool by_number;
};
std::optional<it_generator_hit> find_it_generators(std::string_view symbol);

// ---- Constant lists --------------------------------------------------------------------------
// (sym_table_lists.cpp)
// Entry k (1-based) is element k - 1. Texts hold exactly the characters of their fixed width
// where the blanks are part of the text (operation lists); names are trimmed.

using Centring_Vector = std::array<float, 3>;

extern const std::array<std::string_view, 16> Laue_Class_Names;
extern const std::array<std::string_view, 41> Point_Group_Names;
extern const std::array<std::string_view, 7> Crystal_System_Names;

extern const std::array<Centring_Vector, 2> Centring_Vectors_A;
extern const std::array<Centring_Vector, 2> Centring_Vectors_B;
extern const std::array<Centring_Vector, 2> Centring_Vectors_C;
extern const std::array<Centring_Vector, 2> Centring_Vectors_I;
extern const std::array<Centring_Vector, 3> Centring_Vectors_R;
extern const std::array<Centring_Vector, 4> Centring_Vectors_F;
extern const std::array<std::string_view, 8> Centring_Texts;

// The 48 operations of m-3m in the order of the general positions of P m -3 m.
extern const std::array<std::string_view, 48> Cubic_Jones_Ops;        // 10 characters
extern const std::array<std::string_view, 48> Cubic_Op_Symbols;       // 11
extern const std::array<std::string_view, 48> Cubic_BC_Symbols;       // 5
extern const std::array<std::string_view, 48> Cubic_Kovalev_Labels;   // 3
extern const std::array<std::string_view, 48> Cubic_Element_Symbols;  // 14
extern const std::array<std::string_view, 48> Cubic_To_Second;        // 2, right-aligned
extern const std::array<std::string_view, 48> Cubic_Seitz_Symbols;    // 8, second order
extern const std::array<std::string_view, 48> Cubic_Magnetic_Ops;     // 19
extern const std::array<std::string_view, 48> Cubic_Displacement_Ops; // 19
extern const std::array<std::string_view, 48> Cubic_Second_XYZ;       // 8, second order

// The 24 operations of 6/mmm in the order of the general positions of P 6/m m m.
extern const std::array<std::string_view, 24> Hex_Jones_Ops;        // 14 characters
extern const std::array<std::string_view, 24> Hex_Op_Symbols;       // 7
extern const std::array<std::string_view, 24> Hex_BC_Symbols;       // 5
extern const std::array<std::string_view, 24> Hex_Kovalev_Labels;   // 3
extern const std::array<std::string_view, 24> Hex_Element_Symbols;  // 14
extern const std::array<std::string_view, 24> Hex_Magnetic_Ops;     // 19
extern const std::array<std::string_view, 24> Hex_Displacement_Ops; // 19
extern const std::array<std::string_view, 24> Hex_To_Second;        // 2, right-aligned
extern const std::array<std::string_view, 24> Hex_Seitz_Symbols;    // 5, second order
extern const std::array<std::string_view, 24> Hex_Second_XYZ;       // 10, second order

// Proper_Rotations[k][i][j]: coefficient of coordinate j in component i of operation k + 1;
// operations 1-24 are cubic operations 1-24, 25-36 hexagonal operations 1-12.
using Rotation_Matrix = std::array<std::array<int, 3>, 3>;
extern const std::array<Rotation_Matrix, 36> Proper_Rotations;

} // namespace lkrn_symmetry_tables
