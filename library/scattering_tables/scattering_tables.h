#pragma once
// Built-in scattering data: the element table with its look-ups, the X-ray form-factor table, the
// anomalous-dispersion table with the anode wavelengths, and the magnetic form-factor tables.
//
// Each table is process-wide data that counts as filled while it is allocated (non-empty): its
// Set_ routine allocates it once and rewrites every row with the built-in values, its Remove_
// routine frees it. Row n (1-based, as users number them) is element n - 1. Keys are fixed-width
// character arrays compared in all their characters, blanks included; the first equal row wins.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace lkrn_scattering_tables {

// ---- Element table (108 rows) ----------------------------------------------------------------

// Rows 1-105: the elements H to HA, row = Z; 106 "BS" boron-11 (Z 5), 107 "ZE" zero scatterer
// (Z 1), 108 "D " deuterium (Z 1). A 0 in a real field means "no value".
struct Chemical_Element_Type {
    std::array<char, 2> Symbol;        // upper case, blank-padded ("H ", "FE")
    std::array<char, 12> Name;         // blank-padded; all blanks in rows 104 and 105
    int Z;                             // atomic number
    float Atomic_Weight;               // g/mol
    float Covalent_Radius;             // A
    float Waals_Radius;                // van der Waals radius, A
    float Atomic_Volume;               // cm3/mol
    std::array<int, 5> Oxidation;      // states from slot 1 on, 0 after the last
    std::array<float, 5> Ionic_Radius; // A, radius of the state in the same slot
    float Scattering_Length;           // bound coherent neutron scattering length, 1e-12 cm
    float Incoherent_Xs;               // barn
    float Absorption_Xs;               // barn, 2200 m/s neutrons
};

inline std::vector<Chemical_Element_Type> Chem_Info;

void Set_Chem_Info();
void Remove_Chem_Info();

// Normalised chemical symbol of an atom label: leading blanks removed, first two characters, a
// second character among "1234567890+-." blanked, first upper and second lower case ("Fe", "O ").
// Symbol receives these two characters cut or padded to the length it has on entry (an empty
// Symbol receives two). Only when Z is given is the table consulted (filled when needed): Z
// receives the atomic number of the row with that symbol and keeps its value when none matches.
void Get_Chem_Symbol(std::string_view Label, std::string &Symbol, int *Z = nullptr);

// One constant of the element row whose symbol equals the first two characters of Symbol in
// upper case (leading blanks kept). All but Get_Atomic_Mass and Get_Atomic_Volume blank a
// second character that is not a letter. No match gives 0, or 1.4 for the covalent radius.
float Get_Atomic_Mass(std::string_view Symbol);
float Get_Atomic_Volume(std::string_view Symbol);
float Get_Covalent_Radius(std::string_view Symbol);
float Get_Fermi_Length(std::string_view Symbol);
float Get_Inc_Xs(std::string_view Symbol);
float Get_Abs_Xs(std::string_view Symbol);
// Radius of the given oxidation state; 0 when the row does not list the state (or for state 0).
float Get_Ionic_Radius(std::string_view Symbol, int State);

// The isotope a scattering type names by its mass number and element ("7Li", "62Ni", "2H"):
// the element's two-character table symbol in upper case ("LI", "H ") with Mass_Number set, or
// an empty text (Mass_Number 0) when Type does not start with a number followed by an element
// of the table.
std::string Isotope_Element(std::string_view Type, int &Mass_Number);

// Row (1-108) of the first element row whose symbol equals Key (cut or blank-padded to two
// characters, compared as given); 0 when none. Fills the table when it is not allocated.
int find_element_row(std::string_view Key);

// ---- X-ray form-factor table (214 rows) --------------------------------------------------------

// f0(s) = sum a(i) exp(-b(i) s^2) + c, s = sin(theta)/lambda. Rows 1-211 by atomic number, then
// "o-2", "ze" (all zero, Z 1) and "d" (hydrogen's coefficients, Z 1).
struct Xray_Form_Factor_Type {
    std::array<char, 4> Key; // lower case, sign before the charge digit ("fe+3", "h   ")
    int Z;
    std::array<float, 4> a; // electrons
    std::array<float, 4> b; // A^2
    float c;                // electrons
};

inline std::vector<Xray_Form_Factor_Type> Xray_Form;

void Set_Xray_Form();
void Remove_Xray_Form();

// Row (1-214) of the first X-ray row whose key equals Typ with A-Z lowered, cut or blank-padded
// to four characters and compared without shifting ("Fe+3" finds 54, "Fe3+" and " fe" nothing);
// 0 when none. Fills the table when it is not allocated.
int find_xray_form_row(std::string_view Typ);

// ---- Anomalous-dispersion table (98 rows) and anode wavelengths ------------------------------

// Row = Z for "h " to "bk" (1-97); row 98 "ze" is all zero (californium has no row).
struct Anomalous_Scatt_Type {
    std::array<char, 2> Symbol; // lower case, blank-padded ("h ", "fe")
    std::array<float, 5> Dfp;   // f' at the Cr, Fe, Cu, Mo, Ag K-alpha1 lines (columns 1-5)
    std::array<float, 5> Dfpp;  // f'' at the same lines
};

inline std::vector<Anomalous_Scatt_Type> Delta_Fp;

void Set_Delta_Fp_Table();
void Remove_Delta_Fp_Table();

// Row (1-98) of the first dispersion row whose symbol equals Symbol (cut or blank-padded to two
// characters, compared as given: "Fe" finds nothing); 0 when none. Fills the table when needed.
int find_delta_fp_row(std::string_view Symbol);

struct Anode_Wavelength_Type {
    std::array<char, 2> Anode;     // upper case
    float Kalpha1, Kalpha2, Kbeta; // A
};

// K-alpha1, K-alpha2 and K-beta lines of the usual X-ray tube anodes (A). Rows 1-5 name the
// dispersion columns in their order; rows 6 and 7 (Co, Ni) have no column. The lines are the
// International Tables' (Hoelzer et al. 1997): a K-alpha2 that is off by a few 1e-4 A moves
// every K-alpha2 peak against its K-alpha1 by hundredths of a degree at high angles.
inline constexpr std::array<Anode_Wavelength_Type, 7> Anode_Wavelengths{{
    {{'C', 'R'}, 2.28976f, 2.29366f, 2.08492f}, // 1
    {{'F', 'E'}, 1.93604f, 1.93998f, 1.75661f}, // 2
    {{'C', 'U'}, 1.54059f, 1.54443f, 1.3922f},  // 3
    {{'M', 'O'}, 0.70932f, 0.7136f, 0.63225f},  // 4
    {{'A', 'G'}, 0.55942f, 0.5638f, 0.49708f},  // 5
    {{'C', 'O'}, 1.78901f, 1.7929f, 1.62083f},  // 6
    {{'N', 'I'}, 1.65791f, 1.66175f, 1.50017f}, // 7
}};
static_assert(Anode_Wavelengths[6].Anode[1] == 'I', "seven anode rows");

// ---- Magnetic form-factor tables (119, 97, 97, 39 rows) ---------------------------------------

// <j0>(s) = A exp(-a s^2) + B exp(-b s^2) + C exp(-c s^2) + D; <jl>(s) for l = 2, 4, 6 is s^2
// times the same form with the coefficients of its own table.
struct Magnetic_Form_Factor_Type {
    std::array<char, 4> Key;    // upper case, blank-padded ("MFE3", "MV0 "; "FE3 " in j2-j6)
    std::array<float, 7> Coeff; // A, a, B, b, C, c, D
};

// <j0> is the index of the set: <j2> and <j4> row i belong to <j0> row i (i <= 97), <j6> row i
// to <j0> row i + 58 (59 <= i + 58 <= 97).
inline std::vector<Magnetic_Form_Factor_Type> Magnetic_j0;
inline std::vector<Magnetic_Form_Factor_Type> Magnetic_j2;
inline std::vector<Magnetic_Form_Factor_Type> Magnetic_j4;
inline std::vector<Magnetic_Form_Factor_Type> Magnetic_j6;

void Set_Magnetic_Form();
void Remove_Magnetic_Form();

// Rows of one magnetic key in the four tables; 0 where a table holds nothing for it.
struct Magnetic_Form_Rows {
    int j0 = 0, j2 = 0, j4 = 0, j6 = 0;
};

// The first <j0> row whose key equals Key (cut or blank-padded to four characters, compared in
// its own case: "mfe3" finds nothing) and the rows of <j2>, <j4>, <j6> that belong to it. Fills
// the tables when the <j0> table is not allocated.
Magnetic_Form_Rows find_magnetic_form_rows(std::string_view Key);

// The element a magnetic form-factor key names (MMN3 -> "Mn", MV0 -> "V", JDY3 -> "Dy"), as the
// engine's magnetic files write an atom's type: its second letter and, when the third is one,
// that letter in lower case. Empty for a word that is no key of the <j0> table.
std::string magnetic_key_element(std::string_view word);

} // namespace lkrn_scattering_tables
