// Helpers of the PDF module shared by its source files (and its tests): the job-line
// syntax, console and listing lines, the pair table handed from the histogram to the
// pair list, and the processor-time lines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/pairon/pdf.h"

namespace lkrn_pdf::detail {

inline constexpr int Console = 6;
inline constexpr std::size_t Work_Length = 140;

// One job line as the keyword readers see it.
struct Job_Line_Words {
    std::string work;    // upper-cased, left-adjusted, 140 columns
    std::string keyword; // the first word (the block word up to its "_")
    std::size_t p = 0;   // 1-based column where the values start, 0 without a blank
    std::size_t q = 0;   // the same for the value of a block word
    std::string_view raw;
};

Job_Line_Words job_line_words(std::string_view line, std::string_view block_word);
// The numbers of a keyword (for the block word, after its "_" word), free format.
bool read_values(const Job_Line_Words &w, std::span<float> values);
// The text value: the job line from the keyword's blank on, left-adjusted, cut to width.
std::string text_value(const Job_Line_Words &w, std::size_t width);

// Whether a word of a number field reads whole as a number as it is written: a sign, digits
// with one point at most (a digit at least), an exponent letter (E or D) with its digits, and
// a standard deviation in brackets after it; one comma may end it. "e5", ".", "1.2.3" and
// "1,5" are none.
bool number_as_written(std::string_view word);
// The job line the reader refused (1-based), 0 when none or the whole file is at fault.
inline int Refused_Line = 0;
// Whether the reader has shown the reason of its refusal on the screen.
inline bool Reason_Shown = false;

void console(std::string_view text);
void listing(std::string_view text);
// Raises the structure-file module's error pair, as the job reader reports.
void fail(std::string_view text);

// The atoms a list holds, each counted by its occupancy: a site split into parts, or one
// partly vacant, holds the atoms of its occupancies, not one per part. It normalises the
// pair sum and, without a density, gives the number density.
double occupied_atoms(const Atom_List_Type &atoms);

// One accepted pair of the histogram.
struct Pair_Row {
    int type = 0;
    float distance = 0.0f;
    int mult = 0;
    int site = 0;
    int atom = 0;
    float width = 0.0f;
    int translation = 0;
    // The distance in double precision, from which the shells are judged: at 40 A single
    // precision is off by a few 1e-6 A, enough to move the fourth decimal.
    double exact_distance = 0.0;
};

// The second half of Compute_PDF_Pattern: the pairs by distance, their codes and, when
// keep is set, the distance shells of every pair type; t1 is the processor time of the
// first report.
void build_pair_list(std::vector<Pair_Row> &pairs, float rstep, bool keep, int n_types, double t1);

// " => CPU-time used ...: " + time (F10.2) + unit, on the console.
void cpu_line(std::string_view prefix, double seconds);

// The Qmax termination filter of G(r) on npts points.
void qmax_filter(std::span<float> g, float qmax, float rstep);

// The displacement quadratic form G U* G of two atoms' summed U (U11 U22 U33 U12 U13 U23):
// u^T Q u is the mean-square displacement along the fractional vector u over its length.
Mat3 pair_quadratic_form(const std::array<float, 6> &ua, const std::array<float, 6> &ub,
                         const Cell_Type &cell);

// Supercell multiples of a phase, never below 1.
std::array<int, 3> supercell_of(const PDF_Phase &phase);

// Whether the calculation of a pattern from a phase can be held: its points, the lattice
// translations that reach its Rmax, and the pairs of its window, sized as
// Compute_PDF_Pattern sizes them; otherwise why not.
bool calculation_fits(const PDF_Pattern &P, int phase, std::string &why);

} // namespace lkrn_pdf::detail
