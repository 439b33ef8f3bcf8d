#pragma once
// Built-in bond-valence tables: the classical and the soft bond-valence parameters of cation-anion
// pairs, the ion-properties table and the bond-valence energy-landscape parameters.
//
// Each table is process-wide data that exists while it is allocated (non-empty): its Set_ routine
// allocates it once and rewrites every row from constants, its Remove_ routine frees it (and does
// nothing on a table that is absent). Row n (1-based, as users number them) is element n - 1.
// Keys are fixed-width character arrays, matched by a linear first-match scan; the row order is
// part of the interface.
//
// Rows whose values the committed sources do not give are present with their key and marked "not
// transcribed" (the *_row_transcribed queries): a build that meets such a row must stop with
// not_transcribed_text and the key rather than use the zeros the row holds.

#include <array>
#include <string_view>
#include <vector>

namespace lkrn_bond_valence_tables {

// Stop text of the builders for a row marked "not transcribed"; the key follows it.
inline constexpr std::string_view not_transcribed_text =
    " Bond-valence parameters not transcribed for: ";

// ---- Shared lists -----------------------------------------------------------------------------

// The 14 anion keys in column order of both parameter tables: "O-2 ", "F-1 ", "CL-1", "BR-1",
// "I-1 ", "S-2 ", "SE-2", "TE-2", "N-3 ", "P-3 ", "AS-3", "H-1 ", "O-1 ", "SE-1".
extern const std::array<std::array<char, 4>, 14> BV_Anion_List;

// Literature references, entries 0 to 35 of 80 characters (blank-padded); entry 0 is "Unknown".
// The tables' reference numbers index it.
extern const std::array<std::array<char, 80>, 36> BV_Reference_List;

// Column (1-14) of the anion key equal to Symb in all four characters (a shorter text is padded
// with blanks, a longer one matches nothing); 0 when none.
int find_bv_anion(std::string_view Symb);

// ---- Classical bond-valence parameters (246 rows) ---------------------------------------------

// An empty entry holds d0 0.0, B0 0.37 and Refnum 0.
struct BVS_Table_Row {
    std::array<char, 4> Symb;   // cation key: "AG+1", "B+3 "; "+9" is no oxidation state
    std::array<float, 14> d0;   // A, per anion of BV_Anion_List
    std::array<float, 14> B0;   // A
    std::array<int, 14> Refnum; // entry of BV_Reference_List
};

inline std::vector<BVS_Table_Row> BVS_Table;

void Set_BVS_Table();
void Remove_BVS_Table();

// Row (1-246) of the first BVS_Table key equal to Symb in all four characters (padded as for
// find_bv_anion; no case folding); 0 when none or when the table is absent.
int find_bvs_row(std::string_view Symb);
// False for the rows whose entries the source does not give in full.
bool bvs_row_transcribed(int row);

// ---- Soft bond-valence parameters (168 rows) --------------------------------------------------

// An empty entry holds 0 in all five values; Nc 0 in a filled entry means "not given".
struct Soft_BVS_Table_Row {
    std::array<char, 4> Symb;   // cation key, as in BVS_Table
    std::array<float, 14> R0;   // A, per anion of BV_Anion_List
    std::array<float, 14> b;    // A
    std::array<float, 14> Nc;   // average coordination number
    std::array<float, 14> Rcut; // cut-off distance, A
    std::array<int, 14> Refnum; // entry of BV_Reference_List (33, 34 or 35)
};

inline std::vector<Soft_BVS_Table_Row> Soft_BVS_Table;

void Set_Soft_BVS_Table();
void Remove_Soft_BVS_Table();

// As find_bvs_row, in Soft_BVS_Table (rows 1-168).
int find_soft_bvs_row(std::string_view Symb);
bool soft_bvs_row_transcribed(int row);

// ---- Ion properties (183 rows) ------------------------------------------------------------------

// Rows by atomic number, the rows of one element together, then the pseudo rows "NH+1" (ammonium)
// and "DU-1" (dummy ion).
struct Ion_Properties_Type {
    int Z; // atomic number; -1 on the pseudo rows
    std::array<char, 4> Symb;
    int Valence;         // the key's signed digit
    int Element_Valence; // one valence per element
    float Mass;          // g/mol
    int Principal_N;     // principal quantum number used by the energy terms
    int Group;           // eight-group numbering, 0 for La to Yb, Th and U
    int Block_Kind;      // 0 hydrogen and pseudo rows, 1 main group, 2 transition, 3 La-Yb, Th, U
    float Radius;        // A; 0 means absent
    float Softness;      // absolute softness
};

inline std::vector<Ion_Properties_Type> Ion_Properties_Table;

void Set_Ion_Properties_Table();
void Remove_Ion_Properties_Table();

// Row (1-183) of the first key equal to Symb in all four characters; 0 when none or absent.
int find_ion_row(std::string_view Symb);
// Row of the first key equal to Symb when the shorter of the two is extended with blanks, so that
// trailing blanks do not count ("B+3" finds "B+3 "); 0 when none or absent.
int find_ion_row_padded(std::string_view Symb);
bool ion_row_transcribed(int row);

// ---- Bond-valence energy-landscape parameters (132 rows) ----------------------------------------

// The anions the energy table covers: "O-2 " alone.
extern const std::array<std::array<char, 4>, 1> BVEL_Anions;

// One row; each numeric field holds the value for the one anion of BVEL_Anions.
struct BVEL_Par_Type {
    std::array<char, 5> Symb; // "H+1  ", "LI+1 ", "NH4+1"
    float Av_Coord;           // average coordination by oxygen
    float R0;                 // A
    float Rcutoff;            // A
    float D0;                 // eV
    float Rmin;               // A
    float Alpha;              // 1/A
    int Ref;                  // entry of BV_Reference_List
};

inline std::vector<BVEL_Par_Type> BVEL_Table;

void Set_BVEL_Table();
void Remove_BVEL_Table();

// Row (1-132) of the first key equal to Symb when the shorter is extended with blanks ("LI+1"
// finds "LI+1 "; no four-character text reaches "NH4+1"); 0 when none or absent.
int find_bvel_row(std::string_view Symb);
bool bvel_row_transcribed(int row);

} // namespace lkrn_bond_valence_tables
