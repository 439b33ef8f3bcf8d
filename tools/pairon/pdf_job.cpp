// The job file: the pattern record, the block scan, the keyword syntax and the pattern
// keywords. The phase blocks are pdf_phases.cpp.
#include "tools/pairon/pdf.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "library/foundation/string_util.h"
#include "library/runtime/error_pair.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "tools/pairon/pdf_detail.h"

namespace lkrn_pdf {

namespace rt = lkrn_runtime;
namespace sf = lkrn_structure_files;
using lkrn_text::trim;
using lkrn_text::trim_right;

// Reads a job file into the pattern records and applies the line syntax that the keyword readers
// share. Read_Pairon_LKF loads the lines into Job_Lines, has number_fields check the numeric
// fields, then has scan_blocks find where each block starts and ends. Only after that does it
// apply the keywords pattern by pattern, hand over to read_phase_blocks and scale the weights. The
// steps share the namespace-level counts, the block line tables and the error pair, so their order
// matters. A refusal sets ok to false and stops the reading at once.
void read_phase_blocks(std::string_view job_file, std::string_view mode, bool &ok);

namespace detail {

// Splits a line by column positions in the upper-cased copy. For "QMAX 25.0" the first blank is
// column 5, so p is 5, q stays 0 and keyword is "QMAX". For "PATTERN_1 0.5" with block word
// "PATTERN_", q takes the blank at column 10, p falls back to 8 and keyword becomes "PATTERN_"
// whatever the block number is.
Job_Line_Words job_line_words(std::string_view line, std::string_view block_word) {
    Job_Line_Words w;
    w.raw = line;
    // A tab parts the keyword from its values as a blank does, as the values' list-directed
    // read takes it: a keyword indented or followed by a tab would be passed over unsaid.
    std::string upper = lkrn_string_utilities::u_case(line);
    std::replace(upper.begin(), upper.end(), '\t', ' ');
    // Values beyond column 140 are cut here, so read_values does not see them; text_value goes
    // back to the raw line instead.
    w.work = lkrn_text::fit(lkrn_text::trim_left(upper), Work_Length);
    const std::size_t blank = w.work.find(' ');
    w.p = blank == std::string::npos ? 0 : blank + 1;
    if (w.p > 0 && !block_word.empty() && block_word.size() <= w.p &&
        w.work.compare(0, block_word.size(), block_word) == 0) {
        // q must take the blank's column before p is overwritten with that of the underscore.
        w.q = w.p;
        w.p = w.work.find('_') + 1;
    }
    if (w.p > 0)
        w.keyword = std::string(trim_right(std::string_view(w.work).substr(0, w.p)));
    return w;
}

// Reads from q for a block word, otherwise from p, so the number in "PATTERN_1" is not taken for
// its value. A false return lets the callers fall back to their defaults.
bool read_values(const Job_Line_Words &w, std::span<float> values) {
    const std::size_t from = w.q > 0 ? w.q : w.p;
    if (from == 0)
        return false;
    std::vector<rt::In> targets;
    for (float &v : values)
        targets.emplace_back(v);
    return rt::read_list(std::string_view(w.work).substr(from - 1), targets) == 0;
}

// Works on the raw line because work is upper-cased, which would spoil titles and file names.
// Leading blanks and tabs are dropped first, so that p, counted in the left-adjusted copy, points
// at the same column here.
std::string text_value(const Job_Line_Words &w, std::size_t width) {
    if (w.p == 0)
        return {};
    const auto past_gaps = [](std::string_view t) {
        return t.substr(std::min(t.find_first_not_of(" \t"), t.size()));
    };
    const std::string_view line = past_gaps(w.raw);
    // The raw line is not padded: a keyword standing alone ends before column p and gives an empty
    // text.
    if (w.p > line.size())
        return {};
    const std::string_view v = past_gaps(line.substr(w.p - 1));
    return std::string(trim_right(v.substr(0, std::min(width, v.size()))));
}

// Strips from the end inwards: for "1.234(5)," first the comma goes, then "(5)" is checked and
// cut, and "1.234" is left for the number reader. Empty brackets, as in "1.2()", are refused, and
// so is a value that overflows to infinity.
bool number_as_written(std::string_view w) {
    if (!w.empty() && w.back() == ',')
        w.remove_suffix(1);
    // A standard deviation in brackets: digits only.
    if (const std::size_t open = w.find('('); open != std::string_view::npos) {
        const std::string_view sd = w.substr(open + 1);
        if (sd.size() < 2 || sd.back() != ')')
            return false;
        for (char c : sd.substr(0, sd.size() - 1))
            if (c < '0' || c > '9')
                return false;
        w = w.substr(0, open);
    }
    double x = 0.0;
    return rt::read_number_field(w, x) && std::isfinite(x);
}

void console(std::string_view text) {
    rt::write_record(Console, text);
}

void listing(std::string_view text) {
    rt::write_record(Lun_Out, text);
}

void fail(std::string_view text) {
    lkrn_error::set_error_pair(sf::ERR_Form, sf::ERR_Form_Mess, text);
}

// A multiple of zero or less counts as one cell, so products and loops over the result never
// vanish.
std::array<int, 3> supercell_of(const PDF_Phase &phase) {
    std::array<int, 3> n{};
    for (std::size_t k = 0; k < 3; ++k)
        n[k] = std::max(phase.Supercell[k], 1);
    return n;
}

} // namespace detail

using namespace detail;

// Without n the count already in P.npts is used. Below one point a message is printed and the four
// arrays keep their old contents; otherwise they are all set to zeros of the same length.
void Allocate_PDF_Pattern(PDF_Pattern &P, std::optional<int> n) {
    if (n)
        P.npts = *n;
    const int count = P.npts;
    if (count < 1) {
        console("    Attempt to allocate PDF_Pattern with 0-dimension ");
        return;
    }
    for (std::vector<float> *a : {&P.Gobs, &P.Gcalc, &P.R, &P.Sigma})
        a->assign(static_cast<std::size_t>(count), 0.0f);
}

namespace {

// The r range of a pattern block; npts as the reader derives it.
void read_range(const Job_Line_Words &w, PDF_Pattern &P) {
    // All three values must be read and finite, or the whole default range is taken; a partly good
    // line is not mixed with defaults.
    std::array<float, 3> v{};
    // A value that is no finite number is read as no value.
    if (read_values(w, v) && std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2])) {
        P.Rmin = v[0];
        P.Rstep = v[1];
        P.Rmax = v[2];
    } else {
        P.Rmin = 0.1f;
        P.Rstep = 0.01f;
        P.Rmax = 20.0f;
    }
    // A step of zero gives no grid (the driver sets its own step later).
    const float span = P.Rstep > 0.0f ? (P.Rmax - P.Rmin) / P.Rstep + 1.02f : 0.0f;
    // The 1.02 counts the first point and leaves a margin for rounding in single precision. From
    // 0.1 to 20 in steps of 0.01 the span is 1990 + 1.02, which truncates to 1991 points. The
    // bound keeps the conversion to int within range, since converting a larger float is
    // undefined.
    P.npts = std::isfinite(span) && std::fabs(span) < 2.0e9f ? static_cast<int>(span) : 0;
    console(rt::write_fmt("(a,f8.2,a,f8.2,a)", {" => PDF pattern calculated in range: ", P.Rmin,
                                                "  --> ", P.Rmax, " angstroms"}));
}

float one_value(const Job_Line_Words &w, float fallback) {
    std::array<float, 1> v{};
    return read_values(w, v) ? v[0] : fallback;
}

// Applies one pattern keyword; false on a radiation the program does not know.
bool pattern_keyword(const Job_Line_Words &w, PDF_Pattern &P) {
    // Keywords not listed here pass without a message and return true.
    const std::string &k = w.keyword;
    if (k == "PATTERN_") {
        P.Weight = one_value(w, 1.0f);
    } else if (k == "TITLE") {
        P.Title = text_value(w, 180);
    } else if (k == "JOBTYPE" || k == "RADIATION") {
        // Only the first letter decides, in either case: "Neutrons", "n" and "NUC" all give
        // neutrons.
        const std::string v = text_value(w, 1);
        const char c = v.empty() ? ' ' : v[0];
        if (c == 'N' || c == 'n') {
            P.Radiation = 1;
            console(" => Neutrons Job ....");
        } else if (c == 'X' || c == 'x') {
            P.Radiation = 0;
            console(" => X-rays Job ....");
        } else {
            fail("Don't understand the radiation type");
            return false;
        }
    } else if (k == "PDFGETFILE") {
        P.Filename = text_value(w, 140);
        if (P.Filename.empty())
            P.Filename = "pdf_pattern.dat";
        listing(" => Observed PDF patterns are taken from '" + P.Filename + "' file");
    } else if (k == "PDFFORMAT") {
        P.PDF_Format = text_value(w, 140);
        if (P.PDF_Format.empty())
            P.PDF_Format = "pdfgui";
        listing(" => PDF pattern format is '" + P.PDF_Format + "'");
    } else if (k == "PDF_RANGE") {
        read_range(w, P);
    } else if (k == "SCALE_FACTOR") {
        P.Scale = one_value(w, 1.0f);
    } else if (k == "DAMP") {
        P.Qdamp = one_value(w, 0.0f);
    } else if (k == "BROAD") {
        P.Qbroad = one_value(w, 0.0f);
    } else if (k == "QMAX") {
        P.Qmax = one_value(w, 0.0f);
        // A value of 3.0 or less is stored but leaves Use_Qmax as it was.
        if (P.Qmax > 3.0f)
            P.Use_Qmax = true;
    } else if (k == "MODIF") {
        P.Use_Modif = true;
        std::array<float, 3> v{};
        // The keyword alone turns the modification on; without readable numbers it runs with the
        // defaults below.
        if (read_values(w, v)) {
            P.Modif_Depth = v[0];
            P.Modif_Width = v[1];
            P.Modif_Centre = v[2];
        } else {
            P.Modif_Depth = 0.95f;
            P.Modif_Width = 10.0f;
            P.Modif_Centre = 0.0f;
        }
    }
    return true;
}

// The first number field of the job lines (cell, atoms and their anisotropic lines, the
// numbers of the keywords) that is not a number as written: false, the error pair saying
// which and Refused_Line where. Comments ("!", "#") end a line.
bool number_fields() {
    struct Fields {
        std::string_view key;
        std::size_t first, count; // the keyword is word 0; count 0: all the words
    };
    // For ATOM the check starts at word 3, leaving the two words after the keyword free to be
    // text. Rows with a count check only that many values.
    static constexpr Fields table[] = {
        {"CELL", 1, 0},     {"ATOM", 3, 0},      {"U_IJ", 1, 0},         {"B_IJ", 1, 0},
        {"BETA", 1, 0},     {"PDF_RANGE", 1, 3}, {"SCALE_FACTOR", 1, 1}, {"DAMP", 1, 1},
        {"BROAD", 1, 1},    {"QMAX", 1, 1},      {"MODIF", 1, 3},        {"DNS", 1, 1},
        {"RCUT", 1, 1},     {"SRATIO", 1, 1},    {"DELTAS", 1, 2},       {"SUPCEL", 1, 3},
        {"PATTERN_", 1, 1}, {"PHASE_", 1, 1}};
    // Bounded by the vector as well as by nlines, so the loop cannot run past the stored lines.
    const std::size_t n = std::min<std::size_t>(
        static_cast<std::size_t>(std::max(Job_Lines.nlines, 0)), Job_Lines.line.size());
    std::vector<std::string_view> words;
    struct Token {
        std::string_view text;
        std::size_t word;
    };
    std::vector<Token> tokens;
    for (std::size_t l = 0; l < n; ++l) {
        const std::string_view line = Job_Lines.line[l];
        words.clear();
        for (std::size_t at = 0;;) {
            // "!" and "#" open a comment only at the start of a word; inside a word they belong to
            // it.
            at = line.find_first_not_of(" \t", at);
            if (at == std::string_view::npos || line[at] == '!' || line[at] == '#')
                break;
            const std::size_t end = std::min(line.find_first_of(" \t", at), line.size());
            words.push_back(line.substr(at, end - at));
            at = end;
        }
        if (words.empty())
            continue;
        const std::string key = lkrn_string_utilities::u_case(words[0]);
        // The values of a keyword are read as a list: commas separate them as blanks do.
        tokens.clear();
        // Empty pieces are dropped, so "0.1,,20" gives two tokens. Each token is cut from words,
        // whose views point into Job_Lines and so stay valid for the whole pass.
        for (std::size_t k = 1; k < words.size(); ++k)
            for (std::size_t at = 0; at <= words[k].size();) {
                const std::size_t end = std::min(words[k].find(',', at), words[k].size());
                if (end > at)
                    tokens.push_back({words[k].substr(at, end - at), k});
                at = end + 1;
            }
        // Returns false so that a caller can leave with it in one statement, with the error text
        // and the line number already set.
        auto refuse = [&](std::string_view w) {
            Refused_Line = static_cast<int>(l + 1);
            fail(std::string(words[0]) + ": the field '" + std::string(w) + "' is not a number");
            return false;
        };
        std::size_t expected = 0;
        bool listed = false;
        for (const Fields &f : table) {
            // A block word carries its number: PATTERN_1, PHASE_2.
            const bool block = f.key.back() == '_';
            // Block words match by their beginning, so "PHASE_2" meets "PHASE_"; the others must
            // match whole.
            if (block ? key.rfind(f.key, 0) != 0 : key != f.key)
                continue;
            if (f.count == 0) {
                // The numbers of structure lines: words between blanks, one comma may end one.
                for (std::size_t k = f.first; k < words.size(); ++k)
                    if (!number_as_written(words[k]))
                        return refuse(words[k]);
                continue;
            }
            listed = true;
            expected = std::max(expected, f.first - 1 + f.count);
            for (std::size_t k = f.first - 1; k < std::min(tokens.size(), f.first - 1 + f.count);
                 ++k)
                if (!number_as_written(tokens[k].text))
                    return refuse(tokens[k].text);
        }
        // A comma within a number that gives the keyword more values than it reads is a
        // decimal comma ("1,5" for 1.5), not a separator.
        if (listed && tokens.size() > expected)
            for (std::size_t k = 1; k < words.size(); ++k) {
                // Commas at the end of a word are separators and are cut first. "QMAX 1,5" has two
                // tokens where one is expected and is refused, while "PDF_RANGE 0.1,0.01,20" has
                // just its three and passes.
                const std::string_view w = words[k].substr(0, words[k].find_last_not_of(',') + 1);
                if (w.find(',') != std::string_view::npos)
                    return refuse(words[k]);
            }
    }
    return true;
}

// The block lines of the job file; false (error pair set) past the limits.
bool scan_blocks() {
    const int n = Job_Lines.nlines;
    // Entries not filled later hold n + 1, one past the last line, which serves as an end for
    // loops that stop before it.
    Pattern_Line.fill(n + 1);
    Phase_Line.fill(n + 1);
    Pattern_Line[0] = 1;
    Phase_Line[0] = 1;
    N_Patterns = 0;
    N_Phases = 0;
    for (int j = 1; j <= n; ++j) {
        const Job_Line_Words w =
            job_line_words(Job_Lines.line[static_cast<std::size_t>(j - 1)], "");
        if (w.work.compare(0, 6, "PHASE_") == 0) {
            if (++N_Phases > Max_Phases) {
                fail(" => Too many phases in this file ");
                return false;
            }
            Phase_Line[static_cast<std::size_t>(N_Phases - 1)] = j;
        } else if (w.work.compare(0, 8, "PATTERN_") == 0) {
            if (++N_Patterns > Max_Patterns) {
                fail(" => Too many patterns in this file ");
                return false;
            }
            Pattern_Line[static_cast<std::size_t>(N_Patterns - 1)] = j;
        }
    }
    // The true counts are kept before the totals are raised to one, because the ends below depend
    // on whether a block line was really found.
    const int patterns = N_Patterns, phases = N_Phases;
    N_Patterns = std::max(N_Patterns, 1);
    N_Phases = std::max(N_Phases, 1);
    if (Phase_Line[0] > 1)
        Pattern_Line[static_cast<std::size_t>(N_Patterns)] = Phase_Line[0];
    // A block given by its line ends at the next block line; the pattern block of a file
    // without one runs up to the first phase, the phase block of a file without one to its end.
    std::vector<int> starts(Pattern_Line.begin(), Pattern_Line.begin() + patterns);
    starts.insert(starts.end(), Phase_Line.begin(), Phase_Line.begin() + phases);
    // Takes the nearest start after first, of either kind. With 30 lines, a pattern at 1 and
    // phases at 12 and 20, the ends are 12 for the pattern, then 20 and 31 for the phases.
    const auto next_block = [&](int first) {
        int end = n + 1;
        for (int s : starts)
            if (s > first)
                end = std::min(end, s);
        return end;
    };
    for (int k = 0; k < N_Patterns; ++k)
        Pattern_End[static_cast<std::size_t>(k)] =
            patterns > 0 ? next_block(Pattern_Line[static_cast<std::size_t>(k)])
                         : Pattern_Line[static_cast<std::size_t>(k + 1)];
    for (int k = 0; k < N_Phases; ++k)
        Phase_End[static_cast<std::size_t>(k)] =
            phases > 0 ? next_block(Phase_Line[static_cast<std::size_t>(k)]) : n + 1;
    return true;
}

} // namespace

void Read_Pairon_LKF(std::string_view code, std::string_view mode, bool &ok) {
    ok = true;
    const std::string job_file = std::string(trim(code)) + ".lkf";
    // The error flag is cleared before the file is read, as it is tested right after; an earlier
    // error would otherwise refuse a good file.
    sf::init_err_form();
    Job_Lines = File_List_Type{};
    Reason_Shown = false;
    sf::File_To_FileList(job_file, Job_Lines);
    if (sf::ERR_Form) {
        console(std::string(trim(sf::ERR_Form_Mess)));
        Reason_Shown = true;
        ok = false;
        return;
    }
    Patterns.clear();
    Phases.clear();
    Refused_Line = 0;
    // Runs before any keyword is applied, because the readers replace unreadable numbers with
    // defaults and a mistyped value would pass unnoticed. This refusal leaves Reason_Shown false,
    // so the text stays in the error pair for the caller.
    if (!number_fields()) {
        ok = false;
        return;
    }
    if (!scan_blocks()) {
        ok = false;
        return;
    }
    listing(" => Initial information taken from '" + std::string(trim(code)) + "." +
            lkrn_text::lower(trim(mode)) + "' file");
    for (const auto &[text, count] :
         {std::pair{" => The number of patterns found in the file: ", N_Patterns},
          std::pair{" => The number of phases found in the file: ", N_Phases}}) {
        const std::string l = rt::write_fmt("(a,i2)", {text, count});
        listing(l);
        console(l);
    }

    Patterns.assign(static_cast<std::size_t>(N_Patterns), PDF_Pattern{});
    for (int k = 1; k <= N_Patterns; ++k) {
        PDF_Pattern &P = Patterns[static_cast<std::size_t>(k - 1)];
        const int first = Pattern_Line[static_cast<std::size_t>(k - 1)];
        const int end = Pattern_End[static_cast<std::size_t>(k - 1)];
        // The range starts at the block line itself, so its "PATTERN_" keyword sets the weight;
        // end is exclusive.
        for (int j = first; j < end; ++j) {
            const Job_Line_Words w =
                job_line_words(Job_Lines.line[static_cast<std::size_t>(j - 1)], "PATTERN_");
            if (w.keyword == "PDF_RANGE")
                P.Range_Line = j;
            if (!pattern_keyword(w, P)) {
                Refused_Line = j;
                ok = false;
                return;
            }
        }
        rt::flush_unit(Lun_Out);
    }
    Rmax_All = 0.0f;
    for (const PDF_Pattern &P : Patterns)
        Rmax_All = std::max(Rmax_All, P.Rmax);

    read_phase_blocks(job_file, mode, ok);
    if (!ok)
        return;
    float sum = 0.0f;
    for (const PDF_Pattern &P : Patterns)
        sum += P.Weight;
    // Checked before the division below, which would otherwise give infinities or NaN.
    if (sum == 0.0f) {
        fail(" => The weights of the patterns sum to zero");
        console(sf::ERR_Form_Mess);
        Reason_Shown = true;
        ok = false;
        return;
    }
    // Weights become fractions of their sum: 1 and 3 turn into 0.25 and 0.75.
    for (PDF_Pattern &P : Patterns)
        P.Weight /= sum;
}

} // namespace lkrn_pdf
