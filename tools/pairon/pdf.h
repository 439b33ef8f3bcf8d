// The PDF module of PAIRON: the pair distribution function G(r) of crystal structures.
//
// A job file (the job code + ".lkf") is a library structure file with PDF keywords in
// pattern and phase blocks. Read_Pairon_LKF fills the job data below; Set_Pair_Scattering
// weights every pair of sites; Compute_PDF_Pattern sums one area-normalised Gaussian per
// atom pair on the r grid of a pattern and groups the pairs into distance shells; the
// writers give the pair list, an XYDATA file and a profile file for the plotters.
//
// Arrays of the records are 0-based containers; the numbers users see (patterns, phases,
// sites, atoms, translations, pair types) are 1-based, as in the packed pair codes.
// The job data is program-wide: every program of the suite is single-threaded.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/crystal/atoms.h"
#include "library/crystal/crystal_metrics.h"
#include "library/foundation/dense_matrix.h"
#include "library/foundation/vec3.h"
#include "library/structure_files/structure_files.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_pdf {

using lkrn_atoms::Atom_List_Type;
using lkrn_atoms::Atom_Type;
using lkrn_crystal_metrics::Cell_Type;
using lkrn_crystallographic_symmetry::Space_Group_Type;
using lkrn_dense_matrix::Dense_Matrix;
using lkrn_structure_files::File_List_Type;
using lkrn_vec3::Mat3;
using lkrn_vec3::Vec3;

inline constexpr int Max_Patterns = 10;
inline constexpr int Max_Phases = 20;
// Capacity of the element lists of a chemical formula.
inline constexpr int Max_Formula_Entries = 20;

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------
// One pattern block: its settings, the r grid, observed and calculated G(r). Texts are
// stored trimmed; Title keeps at most 180 characters, Filename and PDF_Format 140.
struct PDF_Pattern {
    std::string Title;
    std::string Filename;
    std::string PDF_Format;
    int npts = 0;
    int Radiation = 0; // 0 X-rays, 1 neutrons
    float Weight = 1.0f;
    float Modif_Depth = 0.95f;
    float Modif_Width = 10.0f;
    float Modif_Centre = 0.0f;
    float Qbroad = 0.0f;
    float Qdamp = 0.0f;
    float Qmax = 0.0f;
    float Rmin = 0.0f;
    float Rmax = 0.0f;
    float Rstep = 0.0f;
    float Gobs_Min = 0.0f;
    float Gobs_Max = 0.0f;
    float Scale = 1.0f;
    float Sum_Abs_Gobs = 0.0f;
    std::vector<float> R;
    std::vector<float> Gobs;
    std::vector<float> Gcalc;
    Dense_Matrix<float> Aux_Table;
    std::vector<float> Sigma;
    bool Use_Qmax = false;
    bool Use_Modif = false;
    int Range_Line = 0; // the job line of its PDF_RANGE, 0 without one
};

// One phase block. Texts are stored trimmed, at most 140 characters.
struct PDF_Phase {
    std::string Title;
    std::string Pairs_File;
    std::string Debug_File;
    std::string Chem_Formula;
    int N_Pair_Types = 0;
    int Debug_Unit = 6;
    std::array<int, 3> Supercell{};
    float Conc = 1.0f;
    float Dens = -1.0f;
    float Rho0 = 0.0f;
    std::vector<float> Scatt_Avg; // one per pattern
    float Delta1 = 0.0f;
    float Delta2 = 0.0f;
    float Rcut = 0.0f;
    float Sratio = 1.0f;
    bool Keep_Pairs = false;
    bool Debug = false;
};

// Pair types of one phase for one pattern: unordered pairs of sites, numbered (1,1),
// (1,2) … (1,N), (2,2) … (N,N).
struct Pair_Type_Set {
    std::vector<std::string> Label;          // 20 characters at most
    std::vector<float> Amp;                  // s_i s_j / <s>^2
    Dense_Matrix<int> Type_Of;               // (site i - 1, site j - 1): pair type, 1-based
    std::vector<std::array<float, 6>> U_Sum; // Q11 Q22 Q33 Q12 Q13 Q23 of each type
    std::vector<std::array<float, 2>> B;     // amplitudes of the first and second site
};

// The distance shells of one pair type.
struct Pair_Shell {
    int N_Shells = 0;
    int Pair_Type = 0;
    std::vector<int> Mult;
    std::vector<std::uint64_t> Code; // first pair's code with Mult in the top field
    std::vector<float> Dist;         // first pair's distance to 1e-4 A
    std::vector<float> Fwhm;
};

struct Pairs_PDF_Type {
    int N_Types = 0;
    std::vector<std::uint64_t> Codes; // every accepted pair, by increasing distance
    std::vector<Pair_Shell> Shells;   // only when the phase keeps its pairs
};

// ---------------------------------------------------------------------------
// Job data (filled by Read_Pairon_LKF, read by every later step)
// ---------------------------------------------------------------------------
inline File_List_Type Job_Lines;
inline int N_Patterns = 0;
inline int N_Phases = 0;
inline std::array<int, Max_Patterns + 1> Pattern_Line{};
inline std::array<int, Max_Phases + 1> Phase_Line{};
// One past the last line of each block: the next block line of either kind, so that pattern
// and phase blocks may stand in any order.
inline std::array<int, Max_Patterns> Pattern_End{};
inline std::array<int, Max_Phases> Phase_End{};
inline std::vector<PDF_Pattern> Patterns;
inline float Rmax_All = 0.0f;

inline std::vector<PDF_Phase> Phases;
inline std::vector<Cell_Type> Cells;
inline std::vector<Space_Group_Type> SpGroups;
inline std::vector<Atom_List_Type> Sites;
inline std::vector<Atom_List_Type> Super_Atoms;
// Site (1-based, in Sites) of every supercell atom, parallel to Super_Atoms.
inline std::vector<std::vector<int>> Super_Sites;
inline bool Write_Super_Atoms = false;
inline std::array<std::string, Max_Phases + 1> Restr_File{};
inline std::array<bool, Max_Phases + 1> Restr_Given{};
inline std::array<File_List_Type, Max_Phases + 1> Restr_Lines{};

// (pattern - 1, phase - 1)
inline Dense_Matrix<Pair_Type_Set> Pair_Types;
inline Pairs_PDF_Type Pairs_PDF;
inline std::vector<Vec3> Trans_List; // null translation first, then by length
inline int N_Trans = 0;

// The stem of every output file and the unit of the output listing.
inline std::string Out_Code;
inline int Lun_Out = 6;

// The module's own records, which a run never fills; the further operations work on them:
// a caller loads them from a calculated phase before Update_PDF.
inline PDF_Pattern Cur_Pattern;
inline PDF_Phase Cur_Phase;
inline Pair_Type_Set Cur_Pair_Types;
inline Atom_List_Type Cur_Sites;
inline Atom_List_Type Cur_Super_Atoms;
inline Mat3 Cur_Orth{}; // fractional to Cartesian, of the phase's cell

// The unit the job-file writer writes on; its caller opens and closes it.
inline int Lun_Job_Out = 0;
// Species index of every atom of the last list of Make_Supercell_Atoms.
inline std::vector<int> Atom_Species;

// ---------------------------------------------------------------------------
// Pattern record
// ---------------------------------------------------------------------------
// (Re)creates R, Gobs, Gcalc and Sigma with n zeros (npts when n is absent); n below 1
// only writes its refusal on the console.
void Allocate_PDF_Pattern(PDF_Pattern &P, std::optional<int> n = std::nullopt);

// ---------------------------------------------------------------------------
// Job file
// ---------------------------------------------------------------------------
// Reads code + ".lkf": pattern blocks, then phase blocks (structure, keywords, supercell,
// species and densities). ok false leaves the structure-file module's error pair set.
// The output listing (Lun_Out) must be open.
void Read_Pairon_LKF(std::string_view code, std::string_view mode, bool &ok);

// Element symbols and counts of a formula such as Ca3(PO4)2; the capacity is the size
// of symbols and counts. Too many words, an unreadable number or more entries than the
// capacity give n = 0 with a console line.
void Parse_Chemical_Formula(std::string_view formula, std::span<std::string> symbols,
                            std::span<float> counts, int *n = nullptr, int *n_distinct = nullptr);
// The element rule alone, on a formula without groups; the formula is consumed.
void Parse_Simple_Formula(std::string &formula, std::span<std::string> symbols,
                          std::span<float> counts, int &n);

// The atoms of the (super)cell of one phase: the symmetry images of every site,
// repeated Supercell(1) x Supercell(2) x Supercell(3) times. parents (when given)
// receives the site of every atom. sites_cell is the cell of the sites (as read), whose
// reciprocal lengths turn their U_ij into the tensor that the operators rotate.
void Generate_Supercell_Atoms(const Atom_List_Type &sites, const Space_Group_Type &spg,
                              const Cell_Type &sites_cell, const PDF_Phase &phase,
                              Atom_List_Type &result, std::vector<int> *parents = nullptr);

// ---------------------------------------------------------------------------
// Pair scattering, the calculation and the pair list
// ---------------------------------------------------------------------------
// Pair_Types of every (pattern, phase) of the job.
void Set_Pair_Scattering();

// G(r) of a phase on the grid of P (pattern and phase 1-based), the translation list and
// the pair list Pairs_PDF.
void Compute_PDF_Pattern(int pattern, int phase, PDF_Pattern &P);

// The lattice translations that can bring atoms of two cells within r_lo … r_hi of each
// other: the null translation first, the others by increasing length. reach is the longest
// vector between two of the atoms; a negative reach takes the longest cell diagonal.
void Build_Translation_List(const Cell_Type &cell, float r_lo, float r_hi, int &n,
                            std::vector<Vec3> &list, float reach = -1.0f);

// Factor and unit text (8 characters) of a reported processor time.
void Time_Unit(double seconds, double &factor, std::string &unit);

// Packed pair code: bits 0-9 the second atom, 10-19 the first atom (site), 20-39 the
// translation, 40-53 the pair type or a shell's multiplicity; each value reduced to its
// field.
std::uint64_t Pack_Pair_Code(int atom, int site, int translation, int top);

// ---------------------------------------------------------------------------
// Output files
// ---------------------------------------------------------------------------
void Write_Pairs_List(int pattern, int phase, const Pairs_PDF_Type &pairs,
                      std::optional<std::string_view> file = std::nullopt);
void Write_PDF_Xys(const PDF_Pattern &P, std::optional<std::string_view> file = std::nullopt);
void Write_PDF_Prf(const PDF_Pattern &P, std::string_view name);

// The name Write_PDF_Xys built when it was called without one.
inline std::string Xys_File_Name;

// ---------------------------------------------------------------------------
// Further operations of the module (a run of the program calls none of them)
// ---------------------------------------------------------------------------
// Observed G(r) of the file P.Filename: after a "start data" header line, four columns
// (r, G, dr, dG) or two (r, G; sigma derived), the points of r_lo … r_hi.
void Read_Observed_PDF(PDF_Pattern &P, float r_lo, float r_hi, bool &ok);
// Comment lines, then rows of r, G and sigma, or of r and G (sigma derived).
void Read_Observed_PDF_Columns(PDF_Pattern &P, bool &ok);
// Any table of numeric columns: table(row, column) with dims = {rows, columns}; the
// separator's first character separates the columns (a blank when absent), the comment's
// first character joins the comment characters "_", ";", "!" and "#".
void Read_Numeric_Table(std::string_view file, Dense_Matrix<float> &table,
                        std::optional<std::string_view> separator,
                        std::optional<std::string_view> comment, std::array<int, 2> &dims,
                        bool *ok = nullptr);

// A new job file on Lun_Job_Out from the job lines read and the current records.
void Write_Pairon_LKF();

// Gaussians of the pair lists added to Cur_Pattern.Gcalc: column t of D (distances), W
// (widths) and M (multiplicities) holds N[t] entries of amplitude A[t].
void Sum_Pair_Gaussians(const Dense_Matrix<float> &D, const Dense_Matrix<float> &W,
                        std::span<const float> A, const Dense_Matrix<int> &M,
                        std::span<const int> N);
// G(r) on the grid of Cur_Pattern from a table of Q (column 0) and Y(Q) (column 1) by a
// sine transform, into Cur_Pattern.Gobs; the product form builds the Q x r matrices.
void Transform_SQ_To_Gr(const Dense_Matrix<float> &table);
void Transform_SQ_To_Gr_Product(const Dense_Matrix<float> &table);
// Area-normalised Gaussians of FWHM w at the points x.
std::vector<float> Gaussian_Profile(std::span<const float> x, float w);
void Gaussian_Profile(std::span<const float> x, float w, std::span<float> g);
// P(i, j) = a(i) b(j); P is sized by the caller.
void Outer_Product(std::span<const float> a, std::span<const float> b, Dense_Matrix<float> &P);

// The n_at source atoms repeated over the Supercell of the phase, in fractional coordinates
// of the block of cells; Atom_Species receives every atom's species. Returns the count.
int Make_Supercell_Atoms(std::span<const std::string> labels, std::span<const std::string> chem,
                         std::span<const std::string> scatt, std::span<const std::string> kinds,
                         std::span<const float> occ, std::span<const Vec3> x,
                         std::span<const float> biso, std::span<const std::array<float, 6>> u,
                         std::span<const int> species, int n_at, const PDF_Phase &phase,
                         Atom_List_Type &out);
// U_Sum of every pair type: the summed U of its two sites as the quadratic form G U* G.
void Set_Pair_Displacement_Tensors(const Atom_List_Type &sites, const Cell_Type &cell,
                                   Pair_Type_Set &types);

// G(r) of Cur_Pattern again from the distance shells of Pairs_PDF and the current records.
void Update_PDF();

// The four fields of packed pair codes (atom, site, translation, top).
void Unpack_Pair_Code(std::uint64_t code, std::array<int, 4> &fields);
void Unpack_Pair_Codes(std::span<const std::uint64_t> codes,
                       std::vector<std::array<int, 4>> &table);

} // namespace lkrn_pdf
