// Private pieces of the structure-file module: the error setter and the two
// tokenizers (LKF lines, CIF lines) that turn lines into items with their line
// numbers. The readers map those items to records.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/structure_files/structure_files.h"

namespace lkrn_structure_files::detail {

// Raises the module's error pair, with the line and the field at fault.
void set_error(std::string_view mess, int line = 0, std::string_view field = {});

// Line i of the list (1-based) cut to width, or blank beyond the list.
std::string_view line_at(Lines lines, int i, std::size_t width = std::string::npos);

// ------------------------------------------------------------ LKF tokenizer

// The keyword line of an item: its number and the text after the keyword's word,
// as written.
struct Keyword_Item {
    int line = 0;
    std::string value;
};

// First line of first..last holding keyword anywhere (case-blind), blank lines and
// lines starting with "!" (or comment) passed over.
std::optional<Keyword_Item> find_keyword(Lines lines, int first, int last, std::string_view keyword,
                                         char comment = ' ');

// find_keyword on the line that lkf_keyword_line finds.
std::optional<Keyword_Item> find_lkf_keyword(Lines lines, int first, int last,
                                             std::string_view keyword, char comment = ' ');

// An atom line (its first four characters "ATOM" in any case) and the
// anisotropic line after it, when the next line of the whole list is one.
struct Lkf_Atom_Item {
    int line = 0;
    int aniso_line = 0; // 0: none
    std::string_view aniso_kind;
};
std::vector<Lkf_Atom_Item> lkf_atom_items(Lines lines, int first, int last);

// Lines of first..last that, left-adjusted and lower-cased, begin with prefix.
// Which of the operator texts a message of the symmetry module ends with (its line is the one
// to name); 0 when it ends with none.
std::size_t operator_named(std::string_view mess, const std::vector<std::string> &ops);
std::vector<int> lkf_prefixed_lines(Lines lines, int first, int last, std::string_view prefix,
                                    std::size_t width = 132);

// Reads the atom of an item and its anisotropic line; false, with the error pair
// set and placed, when either fails.
bool read_atom_item(Lines lines, const Lkf_Atom_Item &item, Atom_Type &atom);

// Chemical symbol of a type word or label: its first letter upper-cased and the
// second lower-cased unless it is a digit or a sign.
std::string chem_symbol_of(std::string_view t);

// ------------------------------------------------------------ CIF tokenizer

// A data name's item: the line that holds it and the text after it.
using Cif_Item = Keyword_Item;

// A loop header read from its first line: for each wanted name (caseless, on its
// own length at the start of the line) the 1-based column, 0 when absent; the
// number of header lines; the first line after the header.
struct Cif_Loop_Header {
    std::vector<int> column;
    int ncolumns = 0;
    int first_row = 0;
};
Cif_Loop_Header cif_loop_header(Lines lines, int start, int last,
                                std::span<const std::string_view> names,
                                std::span<const std::string_view> prefixes);

// Reads the rows of a loop from line from to last, joining continued lines until
// a row holds `needed` words. Each complete row goes to on_row with its first
// line and its words; comment lines are passed over. Returns the line where the rows
// ended (last + 1 when they ran to the end); cut_row, when given, receives the first line
// of a row that the loop's end left unfinished (a file cut short), else 0.
int cif_rows(Lines lines, int from, int last, int needed,
             const std::function<void(int, std::span<const std::string>)> &on_row,
             int *cut_row = nullptr);

// ------------------------------------------------------------ SHELX

// The generators of a SHELX file: the SYMM texts, then the texts of the LATT number.
std::vector<std::string> shelx_operator_texts(std::span<const std::string> symm, int latt);

// ------------------------------------------------------------ control files

// The lines with every tab a blank.
std::vector<std::string> tabs_as_blanks(Lines lines);

// Phase count and first lines of a control file's phases (lines cut to width).
// Returns 0 with first_lines empty when no count is found; otherwise the count,
// with first_lines holding the phases found (fewer when the headings run out,
// at most max_phases).
int pcr_phases(Lines lines, std::size_t width, std::vector<int> &first_lines,
               std::vector<std::string> *names = nullptr, std::size_t max_phases = 20);

// ------------------------------------------------------------ writers

// A value and its deviation as the value_text_kept text in a field of width columns;
// a text that fills the field is kept whole with one blank after it.
std::string value_field(float value, float sigma, std::size_t width);

// Records on one unit; the first failed write is reported through the error pair
// and later records are dropped.
struct Record_Writer {
    int unit = 6;
    bool failed = false;
    bool put(std::string_view record);
    // Closes the unit; false when a write or the close failed.
    bool close();
};

// The unit on which a writer writes the named file anew: the unit that already
// holds it, else fallback when free, else a free unit; -1, with the error pair
// set, when the file cannot be opened.
int open_for_writing(std::string_view filename, int fallback);

// Records of the LKF writers.
struct Lkf_Writer : Record_Writer {
    // TITLE, comments, Cell and Spgr lines (SYMM lines for a group without symbol).
    void header(const Cell_Type &cell, const Space_Group_Type &spg,
                std::optional<std::string_view> title);
    // The atom table; the converted lines only with a cell.
    void atoms(std::span<const Atom_Type> list, const Cell_Type *cell, bool no_atoms_line);
};

} // namespace lkrn_structure_files::detail
