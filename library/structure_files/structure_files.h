// Structure files: the file-line list, the module's error state, and the readers
// that take a cell, a space group and atoms out of the suite's free-format
// structure file (LKF, with its job information) and out of CIF data blocks.
//
// Every reader works on lines already in memory (lines[i - 1] is line i) with a
// first and a last line number, and fills records that the caller owns. Texts
// are stored trimmed; the widths that change results (labels, symbols, working
// lines) are applied where the text is taken from the line.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/crystal/atoms.h"
#include "library/crystal/crystal_metrics.h"
#include "library/molecules/molecules.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_structure_files {

using lkrn_atoms::Atom_List_Type;
using lkrn_atoms::Atom_Type;
using lkrn_crystal_metrics::Cell_Type;
using lkrn_crystallographic_symmetry::Space_Group_Type;
using lkrn_molecules::Molecular_Crystal_Type;

// Lines of a file in memory; lines[i - 1] is line i.
using Lines = std::span<const std::string>;

// ---------------------------------------------------------------------------
// Module error state
// ---------------------------------------------------------------------------
inline bool ERR_Form = false;
inline std::string ERR_Form_Mess;

// Where the last failure was met: the file (when the failing routine knows it),
// the 1-based line (0 when no single line is at fault) and the field read.
// Set together with the error pair, cleared by init_err_form.
struct Form_Error_Place {
    std::string file;
    int line = 0;
    std::string field;
};
inline Form_Error_Place ERR_Form_Place;

void init_err_form();

// A remark of the last structure read for the program to show as one line: the group that
// a CIF's operators give taken over the one its symbol names. Blank when there is none;
// cleared by init_err_form and by each CIF read.
inline std::string Form_Remark;

// The atoms a caller can hold (0: no bound): the CIF and SHELX readers stop at the first atom
// past it, before reading the rest, and refuse the file naming that atom and its line, with
// Atom_Room_Field as the field of the error place.
inline int Atom_Room = 0;
inline constexpr std::string_view Atom_Room_Field = "atom room";

// ---------------------------------------------------------------------------
// File-line lists and module services
// ---------------------------------------------------------------------------
// Declared length of every line of a list.
inline constexpr std::size_t File_List_Line_Length = 256;

// line[i - 1] is line i of the file, exactly 256 characters (blank-filled or cut).
struct File_List_Type {
    int nlines = 0;
    std::vector<std::string> line;
};

// Reads the whole file into the list, its tabs as blanks. Sets the error pair only on failure.
void File_To_FileList(std::string_view filename, File_List_Type &list);

// True when the path names an existing directory; "/" and "\" both separate and
// a trailing separator is allowed.
bool Directory_Exists(std::string_view path);

// Writes an empty line and " => Date: dd/mm/yyyy  Time: hh:mm:ss.mmm" to the open
// unit when one is given, and sets the stamp "#   Date: ...  Time: ..." (40
// characters, cut to stamp_length) when a stamp text is given. The date is the
// runtime clock's (fixable in tests).
void Write_Date_Time(std::optional<int> lun = std::nullopt, std::string *stamp = nullptr,
                     std::size_t stamp_length = 132);

// Reads "CELL a b c alpha beta gamma" from the line (which keeps the numbers).
void Read_Cell_Line(std::string &line, std::array<float, 6> &cell);

// ---------------------------------------------------------------------------
// LKF keyword and atom lines
// ---------------------------------------------------------------------------
struct Atom_Point_List_Type {
    int npoints = 0;
    std::vector<std::string> point_name; // 12 characters
    std::vector<int> point_tag;
    std::vector<lkrn_vec3::Vec3> xyz;
};

// One atom line; the line loses the words read from its front.
void Read_LKF_Atom(std::string &line, Atom_Type &atom);
// One anisotropic line (U_IJ, B_IJ or BETA) for an atom already read; kind is
// "u_ij", "b_ij" or "beta".
void Read_LKF_Aniso(std::string_view line, Atom_Type &atom, std::string_view kind);
// Every atom line of the range into the list's atoms (room given by the caller:
// list.Atom.size()); a line past that room stops the reading with an error.
void Read_LKF_Atoms(Lines lines, int first, int last, Atom_List_Type &list);
// Every atom line of the range as a labelled point (room: the point arrays' size).
void Read_LKF_Atom_Points(Lines lines, int first, int last, Atom_Point_List_Type &points);
// First line of first..last whose text, left-adjusted, begins with keyword (case-blind); 0
// when none. The keywords of an LKF file start their line, so a title that holds the word
// ("NaCl unit cell") is not taken for the item. Every reader of LKF keywords finds its
// lines so.
int lkf_keyword_line(Lines lines, int first, int last, std::string_view keyword);
void Read_LKF_Cell_Values(Lines lines, int first, int last, std::array<float, 6> &cell);
void Read_LKF_Wavelength(Lines lines, int first, int last, float &lambda1, float &lambda2,
                         float &ratio);
void Read_LKF_Stl_Range(Lines lines, int first, int last, float &stlmin, float &stlmax);
// "subg" when the flag is given (whatever its value), else "spgr"; then "spaceg".
// symbol_length is the caller's declared length of the symbol.
void Read_LKF_Spg_Symbol(Lines lines, int first, int last, std::string &symbol,
                         std::optional<bool> flag = std::nullopt, std::size_t symbol_length = 20);
void Read_LKF_Transformation(Lines lines, int first, int last, lkrn_vec3::Mat3 &matrix,
                             lkrn_vec3::Vec3 &origin);

// ---------------------------------------------------------------------------
// Job information
// ---------------------------------------------------------------------------
using Range = std::array<float, 2>; // lower, upper (first, second for lambda)

struct Job_Info_Type {
    std::string title; // 120 characters
    int num_phases = 0;
    int num_patterns = 0;
    int num_cmd = 0;
    std::vector<std::string> pattern_kind; // 16 characters
    std::vector<std::string> phase_name;   // 128 characters
    std::vector<std::string> cmd_line;     // 128 characters
    std::vector<Range> stl_range;
    std::vector<Range> q_range;
    std::vector<Range> d_range;
    std::vector<Range> twotheta_range;
    std::vector<Range> energy_range;
    std::vector<Range> tof_range;
    std::vector<Range> lambda;
    std::vector<float> lambda_ratio;
    std::vector<float> dtt1;
    std::vector<float> dtt2;
};

void Read_Job_Info(Lines lines, int first, int last, Job_Info_Type &info);

// ---------------------------------------------------------------------------
// LKF structure reader
// ---------------------------------------------------------------------------
void Read_LKF_Structure(Lines lines, int n, Cell_Type &cell, Space_Group_Type &spg,
                        Atom_List_Type &atoms, std::optional<char> frame = std::nullopt,
                        std::optional<int> phase = std::nullopt, Job_Info_Type *info = nullptr);
void Read_LKF_Cell(Lines lines, int first, int last, Cell_Type &cell,
                   std::optional<char> frame = std::nullopt);

// ---------------------------------------------------------------------------
// CIF item readers
// ---------------------------------------------------------------------------
// Each reader searches lines first..last (first moves as each reader says) and
// gives its default when the item is missing. Text results are cut to the
// caller's declared length given last.
void Read_Cif_Cell(Lines lines, int &first, int last, std::array<float, 6> &cell,
                   std::array<float, 6> *cell_std = nullptr);
void Read_Cif_Chemical_Name(Lines lines, int &first, int last, std::string &name,
                            std::size_t name_length = 132);
// symbols and counts have room for as many elements as the caller gives them.
void Read_Cif_Formula(Lines lines, int &first, int last, int &n_elem,
                      std::span<std::string> symbols, std::span<float> counts = {},
                      std::size_t symbol_length = 2);
void Read_Cif_Hall(Lines lines, int &first, int last, std::string &hall,
                   std::size_t hall_length = 20);
void Read_Cif_HM(Lines lines, int &first, int last, std::string &hm, std::size_t hm_length = 20);
void Read_Cif_Wavelength(Lines lines, int &first, int last, float &lambda);
// ops has room for as many operators as the caller gives it (at most 192 kept).
void Read_Cif_Symm(Lines lines, int &first, int last, int &n_oper, std::span<std::string> ops,
                   std::size_t op_length = 60);
void Read_Cif_Title(Lines lines, int &first, int last, std::string &title,
                    std::size_t title_length = 150);
void Read_Cif_Z(Lines lines, int &first, int last, int &z);

// ---------------------------------------------------------------------------
// CIF structure reader
// ---------------------------------------------------------------------------
// DDLm data names (_cell.length_a, _atom_site.fract_x ...) are read as the underscore names
// of the same items; the atom and anisotropic loops may come in either order. A block
// whose cell lengths are missing, or whose cell items or atom coordinates are not finite
// positive numbers (coordinates: finite numbers), is refused; file, when given, is named
// in the message. The operators of the block, when it lists them, decide its group
// (Form_Remark says so when its symbol names another).
void Read_Cif_Structure(Lines lines, int n, Cell_Type &cell, Space_Group_Type &spg,
                        Atom_List_Type &atoms, std::optional<char> frame = std::nullopt,
                        std::optional<int> block = std::nullopt, std::string_view file = {});
void Read_Cif_Atoms(Lines lines, int &first, int last, int &natoms, Atom_List_Type &atoms);
// An ion as control files and LKF files write it, sign before charge (Ca+2, F-1), in the
// CIF's form, charge before sign (Ca2+, F1-), in the same width; any other symbol as it
// stands. Readers know only the CIF's form: gemmi took F-1 for no element, cctbx had no form
// factor for Ca+2.
std::string cif_ion_symbol(std::string_view symbol);
// A CIF number with its standard uncertainty (1.234(5), 1.2e-3(1), 1.2(1)e-3, 123(4)), the su
// in units of the mantissa's last digit times the exponent's power of ten; false, with 0 and 0,
// when the word is no such number (characters after the parenthesis that are no exponent).
bool cif_number_std(std::string_view word, float &value, float &sigma);

// ---------------------------------------------------------------------------
// SHELX file reader
// ---------------------------------------------------------------------------
// The item readers search from first (moved to the line of their keyword) to
// last and give their defaults when the keyword is missing.
void Read_Shelx_Title(Lines lines, int &first, int last, std::string &title,
                      std::size_t title_length = 132);
// cell: a, b, c, alpha, beta, gamma from "CELL lambda a b c al be ga"; the e.s.d.s
// and Z from "ZERR Z sa sb sc sal sbe sga".
void Read_Shelx_Cell(Lines lines, int &first, int last, std::array<float, 6> &cell,
                     std::array<float, 6> *cell_std = nullptr, float *wave = nullptr,
                     int *z = nullptr);
void Read_Shelx_Latt(Lines lines, int &first, int last, int &latt);
// ops has room for as many texts as the caller gives it.
void Read_Shelx_Symm(Lines lines, int &first, int last, int &n_oper, std::span<std::string> ops,
                     std::size_t op_length = 60);
// names has room for as many words as the caller gives it; unit, when not empty,
// receives the UNIT numbers.
void Read_Shelx_Sfac_Unit(Lines lines, int &first, int last, int &n_elem,
                          std::span<std::string> names, std::span<float> unit = {},
                          std::size_t name_length = 2);
void Read_Shelx_Fvar(Lines lines, int &first, int last, int &n_fvar, std::span<float> fvar);
// Atom lines of first..last (first is not moved); fvar[0] is the overall scale,
// fvar[k - 1] free variable k; names[t - 1] is scattering type t.
void Read_Shelx_Atoms(Lines lines, int first, int last, int n_fvar, std::span<const float> fvar,
                      std::span<const std::string> names, const Cell_Type &cell,
                      Atom_List_Type &atoms);
void Read_Shelx_Structure(Lines lines, int n, Cell_Type &cell, Space_Group_Type &spg,
                          Atom_List_Type &atoms, std::optional<char> frame = std::nullopt);
// Lines 1..n as SHELX reads its instructions: without a remark after "!", with tabs as
// blanks, and with TITL and REM lines blank (their text names no instruction), for the
// searches of the readers above.
std::vector<std::string> Shelx_Instruction_Lines(Lines lines, int n);

// ---------------------------------------------------------------------------
// Control-file phase reader
// ---------------------------------------------------------------------------
// One phase (1 when none is given) of a refinement control file.
void Read_Pcr_Structure(Lines lines, int n, Cell_Type &cell, Space_Group_Type &spg,
                        Atom_List_Type &atoms, std::optional<char> frame = std::nullopt,
                        std::optional<int> phase = std::nullopt);

// ---------------------------------------------------------------------------
// LKF molecular-crystal reader
// ---------------------------------------------------------------------------
// The MOLE/MOLEX blocks of one phase (1 when none is given), each placed by the
// XYZ_FRAME line after it when there is one; the crystal's cell must be set.
void Read_LKF_Molecular_Crystal(Lines lines, int n, Molecular_Crystal_Type &crystal,
                                std::optional<int> phase = std::nullopt);

// ---------------------------------------------------------------------------
// Structure-file dispatch and block location
// ---------------------------------------------------------------------------
// The reader is chosen by the mode's first three characters, in any case: "cif",
// "pcr", "shx" (also "ins" and "res", the SHELX extensions), anything else or no
// mode the LKF reader. A list holding lines is read instead of the file; a list
// given empty comes back with the file's lines (each 256 characters). The readers
// see lines of 132 characters. The cell is not reset.
void Read_Structure_File(std::string_view filename, Cell_Type &cell, Space_Group_Type &spg,
                         Atom_List_Type &atoms, std::optional<std::string_view> mode = std::nullopt,
                         std::optional<int> phase = std::nullopt, Job_Info_Type *info = nullptr,
                         File_List_Type *list = nullptr, std::optional<char> frame = std::nullopt);
// The value of the number a structure file gave for v: the readers take numbers digit by digit,
// which may miss the nearest float by a step (4.916 held as 4.9160004), so that a writer of the
// value shows figures the file never had. The nearest float of the shortest decimal of seven
// figures or fewer that the readers take as v; v itself where none is.
float value_as_given(float v);
void Read_Structure_File_Mol(std::string_view filename, Molecular_Crystal_Type &crystal,
                             std::optional<std::string_view> mode = std::nullopt,
                             std::optional<int> phase = std::nullopt, Job_Info_Type *info = nullptr,
                             File_List_Type *list = nullptr,
                             std::optional<char> frame = std::nullopt);

// First and last line (1-based) of a block.
using Block_Range = std::array<int, 2>;

// The data blocks of a CIF file or the phases of a control file, by extension.
// The caller's tables bound the blocks kept (an error past their room).
void Locate_Structure_Blocks(std::string_view filename, int &n, std::span<std::string> names,
                             std::span<Block_Range> ranges);
void Locate_Cif_Blocks(std::string_view filename, int &n, std::span<std::string> names,
                       std::span<Block_Range> ranges);
void Locate_Pcr_Phases(std::string_view filename, int &n, std::span<std::string> names,
                       std::span<Block_Range> ranges);

// ---------------------------------------------------------------------------
// LKF writers
// ---------------------------------------------------------------------------
// The writers write on a unit the caller has opened (6: standard output) and
// report a failed write through the error pair.
void Write_LKF(int unit, const Cell_Type &cell, const Space_Group_Type &spg,
               const Atom_List_Type &atoms, std::optional<std::string_view> title = std::nullopt);
// The atom table only; the converted anisotropic comment lines need the cell.
void Write_LKF_Atoms(const Atom_List_Type &atoms, std::optional<int> unit = std::nullopt,
                     const Cell_Type *cell = nullptr);
void Write_LKF_Atoms_2(const Molecular_Crystal_Type &crystal,
                       std::optional<int> unit = std::nullopt);
void Write_LKF_Molecular_Crystal(int unit, const Molecular_Crystal_Type &crystal,
                                 std::optional<std::string_view> title = std::nullopt);
void Write_LKF_Molecules(const Molecular_Crystal_Type &crystal,
                         std::optional<int> unit = std::nullopt);

// ---------------------------------------------------------------------------
// SHELX and CIF writers
// ---------------------------------------------------------------------------
// The writers open the named file themselves (on the unit that already holds it,
// else on a free one) and report a failure through the error pair.

// method: 0 Patterson, 1 direct methods, 2 least squares with the atoms. The file
// stays open on its unit after END.
void Write_Shelx_Template(std::string_view filename, int method, std::string_view title,
                          float lambda, int z, const Cell_Type &cell, const Space_Group_Type &spg,
                          const Atom_List_Type &atoms);
// kind 0: single-crystal submission form, 1: powder form, 2 and above: the
// structural data only.
void Write_Cif_Template(std::string_view filename, int kind, std::string_view block,
                        const Cell_Type &cell, const Space_Group_Type &spg,
                        const Atom_List_Type &atoms);
// The powder-profile block template; block 0 writes no number.
void Write_Cif_Powder_Profile(std::string_view filename, int block);

} // namespace lkrn_structure_files
