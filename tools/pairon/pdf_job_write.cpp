// The job-file writer: patterns, phases (their structure through the library) and the
// lines no pass handles, with the current values of the records.
#include "tools/pairon/pdf.h"

#include <algorithm>
#include <array>

#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "tools/pairon/pdf_detail.h"
#include "tools/pairon/pdf_text.h"

namespace lkrn_pdf {

namespace rt = lkrn_runtime;
namespace sf = lkrn_structure_files;
using lkrn_text::trim;
using lkrn_text::trim_right;

namespace {

// This width limits only the work copy, where keywords are looked for; raw is taken from the whole
// line, so a line copied through is not cut.
constexpr std::size_t Writer_Width = 132;

struct Writer_Line {
    std::string work;    // left-adjusted, upper case, 132 columns
    std::string keyword; // up to the first blank
    std::string raw;     // the job line without trailing blanks
    bool ignored = false;
};

// Splits one job line into the forms the loops below need: work for comparing and filtering, raw
// for copying through with its own case and spacing. The line '  qmax 25.0' gives the keyword
// QMAX, while raw keeps its two leading blanks.
Writer_Line writer_line(std::string_view line) {
    Writer_Line w;
    w.raw = std::string(trim_right(line));
    w.work =
        lkrn_text::fit(lkrn_text::trim_left(lkrn_string_utilities::u_case(line)), Writer_Width);
    // Blank lines and lines that start with '!' are not carried over. The headings put by
    // Write_Pairon_LKF start with '!' too, so they do not pile up when a written file is read and
    // written again.
    w.ignored = lkrn_text::len_trim(w.work) == 0 || w.work[0] == '!';
    const std::size_t blank = w.work.find(' ');
    // Without a blank in the work columns the keyword stays empty and matches no branch; unless it
    // opens a block, the last loop of Write_Pairon_LKF then copies the line whole.
    if (blank != std::string::npos)
        w.keyword = w.work.substr(0, blank);
    return w;
}

// Keywords of the lines the passes handle, or that come back with the atoms of Write_LKF
// (the anisotropic lines of every kind, as BETA); RADIATION and MODIF go with their pattern.
constexpr std::array<std::string_view, 30> Handled = {
    "TITLE",     "ATOM",     "SPGR",         "CELL",  "BETA",       "U_IJ",
    "B_IJ",      "SUPCEL",   "CHEM_FORM",    "DNS",   "RCUT",       "SRATIO",
    "DELTAS",    "PAIRFILE", "SCALE_FACTOR", "DAMP",  "BROAD",      "QMAX",
    "PDF_RANGE", "JOBTYPE",  "RADIATION",    "MODIF", "PDFGETFILE", "RESTR_FILE",
    "PDFFORMAT", "GVARY",    "VARY",         "GFIX",  "FIX",        "EQUAL"};

// Matched by prefix because the number is joined to the name: the keyword of 'PHASE_02 1.0' is
// PHASE_02, which equals no entry of Handled.
bool block_line(const Writer_Line &w) {
    return w.work.compare(0, 6, "PHASE_") == 0 || w.work.compare(0, 8, "PATTERN_") == 0;
}

bool one_of(const std::string &key, std::initializer_list<std::string_view> keys) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

void put(std::string_view text) {
    rt::write_record(Lun_Job_Out, text);
}

void block_end() {
    put("");
    put("");
}

// The refinement line in lower case without the first occurrence of each name; nothing
// when only its keyword is left.
void filtered_line(const Writer_Line &w, std::initializer_list<std::string_view> names) {
    std::string t = lkrn_pdf_text::Lower_Case_Unquoted(w.work);
    for (std::string_view n : names)
        lkrn_pdf_text::Remove_First_Substring(t, n);
    const std::size_t len = lkrn_text::len_trim(t);
    // Callers pass GVARY and GFIX lines, and work starts with the keyword, so a length of 5 or 4
    // means that no name is left. In a phase block 'GVARY scalef qdamp' shrinks to 'gvary', length
    // 5, and is dropped.
    if (len == 4 || len == 5)
        return;
    lkrn_pdf_text::Squeeze_Blanks(t);
    put(trim(t));
}

void pattern_lines(int k) {
    const PDF_Pattern &P = Patterns[static_cast<std::size_t>(k - 1)];
    put(rt::write_fmt("(a,i2.2,2x,f6.2)", {"PATTERN_", k, P.Weight}));
    // Line numbers and k count from 1, the vectors from 0, and Pattern_End is the first line past
    // the block. A line that matches no branch is left out here; if its keyword is not in Handled,
    // Write_Pairon_LKF writes it at the end.
    for (int l = Pattern_Line[static_cast<std::size_t>(k - 1)];
         l < Pattern_End[static_cast<std::size_t>(k - 1)] && l <= Job_Lines.nlines; ++l) {
        const Writer_Line w = writer_line(Job_Lines.line[static_cast<std::size_t>(l - 1)]);
        if (w.ignored)
            continue;
        const std::string &key = w.keyword;
        if (key == "TITLE") {
            put(key + "  " + std::string(trim(P.Title)));
        } else if (key == "SCALE_FACTOR") {
            put(rt::write_fmt("(a,f12.6)", {key, P.Scale}));
        } else if (key == "DAMP") {
            put(rt::write_fmt("(a,f12.6)", {key, P.Qdamp}));
        } else if (key == "BROAD") {
            put(rt::write_fmt("(a,f12.6)", {key, P.Qbroad}));
        } else if (key == "QMAX") {
            put(rt::write_fmt("(a,f12.6)", {key, P.Qmax}));
        } else if (key == "PDF_RANGE") {
            // Four decimals: a step of 0.005 and an Rmax of 1000 come back as they were.
            put(rt::write_fmt("(a,2x,3f10.4)", {key, P.Rmin, P.Rstep, P.Rmax}));
        } else if (key == "MODIF") {
            put(rt::write_fmt("(a,2x,3f12.6)",
                              {key, P.Modif_Depth, P.Modif_Width, P.Modif_Centre}));
        } else if (one_of(key, {"JOBTYPE", "RADIATION", "PDFGETFILE", "PDFFORMAT"})) {
            put(w.raw);
        } else if (one_of(key, {"GVARY", "GFIX"})) {
            // A pattern block drops these four names and phase_lines drops scalef, qdamp and
            // qbroad; a name on neither list survives in both kinds of block.
            filtered_line(w, {"xfract", "delta1", "delta2", "cell"});
        }
    }
    block_end();
}

void phase_lines(int k) {
    const std::size_t i = static_cast<std::size_t>(k - 1);
    const PDF_Phase &F = Phases[i];
    put(rt::write_fmt("(a,i2.2,2x,f12.6)", {"PHASE_", k, F.Conc}));
    // The cell as read: its SUPCEL line follows and enlarges it again.
    Cell_Type cell = Cells[i];
    const std::array<int, 3> n = detail::supercell_of(F);
    // A 2 1 1 supercell with a = 8.0 is written with a = 4.0, and the copied SUPCEL line doubles
    // it on the next reading. Only the local copy is changed; Cells keeps the enlarged cell.
    if (n != std::array<int, 3>{1, 1, 1})
        lkrn_crystal_metrics::set_crystal_cell({cell.cell[0] / static_cast<float>(n[0]),
                                                cell.cell[1] / static_cast<float>(n[1]),
                                                cell.cell[2] / static_cast<float>(n[2])},
                                               cell.ang, cell, cell.CartType);
    // Title, cell, space group and atoms come from this call, ahead of the job lines. That is why
    // TITLE, CELL, SPGR and ATOM have no branch in the loop, where they would appear a second
    // time.
    sf::Write_LKF(Lun_Job_Out, cell, SpGroups[i], Sites[i], F.Title);
    for (int l = Phase_Line[i]; l < Phase_End[i] && l <= Job_Lines.nlines; ++l) {
        const Writer_Line w = writer_line(Job_Lines.line[static_cast<std::size_t>(l - 1)]);
        if (w.ignored || block_line(w))
            continue;
        const std::string &key = w.keyword;
        if (key == "DELTAS") {
            put(rt::write_fmt("(a,2x,2f12.6)", {key, F.Delta1, F.Delta2}));
        } else if (key == "CHEM_FORM") {
            put(key + "  " + std::string(trim(F.Chem_Formula)));
        } else if (key == "DNS") {
            put(rt::write_fmt("(a,2x,f12.6)", {key, F.Dens}));
        } else if (one_of(key, {"SUPCEL", "PAIRFILE", "SRATIO", "RCUT", "RESTR_FILE", "VARY", "FIX",
                                "EQUAL"})) {
            put(w.raw);
        } else if (one_of(key, {"GVARY", "GFIX"})) {
            filtered_line(w, {"scalef", "qdamp", "qbroad"});
        }
    }
    block_end();
}

} // namespace

// Lun_Job_Out must be connected before the call, as it is neither opened nor closed here.
void Write_Pairon_LKF() {
    put("");
    put("! Patterns and general info block");
    put("");
    for (int k = 1; k <= N_Patterns; ++k)
        pattern_lines(k);
    put("! Phases info block");
    put("");
    for (int k = 1; k <= N_Phases; ++k)
        phase_lines(k);
    put("! Fit info block");
    put("");
    // Runs over the whole job, not just what follows the last phase: a line with an unknown
    // keyword inside a block was passed over there and is moved here, under the fit heading. Block
    // lines are skipped because they were already written from the records.
    for (int l = 1; l <= Job_Lines.nlines; ++l) {
        const Writer_Line w = writer_line(Job_Lines.line[static_cast<std::size_t>(l - 1)]);
        if (w.ignored || block_line(w))
            continue;
        if (std::find(Handled.begin(), Handled.end(), w.keyword) == Handled.end())
            put(w.raw);
    }
}

} // namespace lkrn_pdf
