/*
 * Reads the run's settings from the keyword lines of a structure file, checks that number fields
 * really hold numbers, and derives the run's code from an argument. The check and the scan are
 * independent passes over the same lines: the check changes no settings and reports the first bad
 * field, while the scan fills the settings line by line. A repeated keyword replaces its earlier
 * values, except for the parameter and viewer lines, which are collected. The scan itself puts
 * defaults in place of most unreadable values, so such a line is reported only by the check.
 */
#include "tools/quevalt/quevalt.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/scattering_tables/scattering_tables.h"

namespace lkrn_quevalt {

namespace rt = lkrn_runtime;
using lkrn_text::trim_left;
using lkrn_text::trim_right;

namespace {

bool starts(std::string_view s, std::string_view key) {
    return s.substr(0, key.size()) == key;
}

// Columns from..end (1-based) of a line.
std::string_view from_column(std::string_view s, std::size_t from) {
    return from - 1 < s.size() ? s.substr(from - 1) : std::string_view();
}

// The text after the first blank of the line, left-adjusted and trimmed.
std::string after_first_blank(std::string_view s) {
    const std::size_t b = s.find(' ');
    if (b == std::string_view::npos)
        return {};
    return std::string(trim_right(trim_left(s.substr(b + 1))));
}

// The count is taken from the list after each addition, so the two agree as long as lines are
// added through here.
void add_line(std::vector<std::string> &lines, int &n, std::string text) {
    lines.push_back(std::move(text));
    n = static_cast<int>(lines.size());
}

// Serves both map keywords: "MAP " and "BVEL" are four characters long, so the values start at
// column 5 for either. The line must already be in upper case.
void map_line(std::string_view upper_line, Quevalt_Settings &S) {
    const std::string_view values = from_column(upper_line, 5);
    std::string symbol;
    int n[3] = {0, 0, 0};
    float drmax = 0.0f, delta = 0.0f;
    // The longer form is tried first. "MAP 40 40 40 LI+1 4.5" lacks the sixth value, so the second
    // read takes it and S.delta keeps what it had. If both reads fail, the divisions, symbol and
    // limit are all reset, so no part of a failed read is used.
    if (rt::read_list(values, {n[0], n[1], n[2], symbol, drmax, delta}) == 0) {
        S.delta = delta;
    } else if (rt::read_list(values, {n[0], n[1], n[2], symbol, drmax}) != 0) {
        n[0] = n[1] = n[2] = 32;
        symbol.clear();
        drmax = 4.0f;
    }
    S.map_div = {n[0], n[1], n[2]};
    S.drmax = drmax;
    S.test_ion = lkrn_text::fit(symbol, 4);
    std::string elem;
    lkrn_scattering_tables::Get_Chem_Symbol(S.test_ion, elem);
    S.test_ion_element = lkrn_string_utilities::u_case(elem);
    // The charge follows the first "+", or is the text from the first "-" on; without
    // either the ion has none, and the species step reports it.
    float q = 0.0f;
    const std::string_view ion = trim_right(S.test_ion);
    // "LI+1" leaves the text "1" and a charge of 1, while "O-2" leaves "-2", the sign being kept
    // for the number to be read as negative. A bare sign, as in "LI+", gives 0.
    std::string_view text;
    if (const std::size_t p = ion.find('+'); p != std::string_view::npos)
        text = ion.substr(p + 1);
    else if (const std::size_t m = ion.find('-'); m != std::string_view::npos)
        text = ion.substr(m);
    if (text.empty() || rt::read_list(text, {q}) != 0)
        q = 0.0f;
    S.test_ion_charge = q;
}

} // namespace

bool Number_As_Written(std::string_view w) {
    // The order matters: the closing comma goes first, then the bracket, then the number is read.
    // "1.234(5)," becomes "1.234(5)" and then "1.234". An empty bracket is refused, and so is text
    // after the closing one.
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
    // A field read as infinity or NaN is refused even though the reading itself succeeded.
    return rt::read_number_field(w, x) && std::isfinite(x);
}

bool Check_Number_Fields(const File_List_Type &list, Keyword_Refusal &refusal) {
    // The keyword, the first number word (the keyword is word 0) and how many (0: all).
    struct Fields {
        std::string_view key;
        std::size_t first, count;
    };
    // A keyword may have several rows. MAP and BVEL have two, because value 4 is the ion's symbol
    // and must be skipped: values 1 to 3 are checked, then 5 and 6. ATOM starts at word 3, past
    // two words that are not numbers.
    static constexpr Fields table[] = {{"CELL", 1, 0},   {"ATOM", 3, 0}, {"U_IJ", 1, 0},
                                       {"B_IJ", 1, 0},   {"BETA", 1, 0}, {"DMAX", 1, 2},
                                       {"RESTDA", 1, 2}, {"TOL", 1, 1},  {"MAP", 1, 3},
                                       {"MAP", 5, 2},    {"BVEL", 1, 3}, {"BVEL", 5, 2}};
    // A negative line count becomes 0 before the cast, which would otherwise turn it into a huge
    // unsigned number.
    const std::size_t n =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(list.nlines, 0)), list.line.size());
    std::vector<std::string_view> words;
    struct Token {
        std::string_view text;
        std::size_t word;
    };
    std::vector<Token> tokens;
    for (std::size_t l = 0; l < n; ++l) {
        const std::string_view line = list.line[l];
        words.clear();
        for (std::size_t at = 0;;) {
            at = line.find_first_not_of(" \t", at);
            // A comment mark counts only at the start of a word, so a label such as "Fe#1" stays
            // whole.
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
        // Words are split again at commas, empty pieces being dropped, and each token remembers
        // its word. "DMAX 3.2,1.5" has one word after the keyword but two tokens.
        for (std::size_t k = 1; k < words.size(); ++k)
            for (std::size_t at = 0; at <= words[k].size();) {
                const std::size_t end = std::min(words[k].find(',', at), words[k].size());
                if (end > at)
                    tokens.push_back({words[k].substr(at, end - at), k});
                at = end + 1;
            }
        auto refuse = [&](std::string_view w) {
            refusal = {static_cast<int>(l + 1), std::string(words[0]) + ": the field '" +
                                                    std::string(w) + "' is not a number"};
            return false;
        };
        std::size_t expected = 0;
        bool listed = false;
        for (const Fields &f : table) {
            if (key != f.key)
                continue;
            if (f.count == 0) {
                // The numbers of structure lines: words between blanks, one comma may end one.
                for (std::size_t k = f.first; k < words.size(); ++k)
                    if (!Number_As_Written(words[k]))
                        return refuse(words[k]);
                continue;
            }
            listed = true;
            expected = std::max(expected, f.first - 1 + f.count);
            // Only the values present are checked; a line with too few passes here and is left to
            // the scan. Tokens do not include the keyword, so value f.first is at index f.first -
            // 1.
            for (std::size_t k = f.first - 1; k < std::min(tokens.size(), f.first - 1 + f.count);
                 ++k)
                if (!Number_As_Written(tokens[k].text))
                    return refuse(tokens[k].text);
        }
        // A comma within a number that gives the keyword more values than it reads is a
        // decimal comma ("1,5" for 1.5), not a separator.
        if (listed && tokens.size() > expected)
            for (std::size_t k = 1; k < words.size(); ++k) {
                const std::string_view w = words[k].substr(0, words[k].find_last_not_of(',') + 1);
                if (w.find(',') != std::string_view::npos)
                    return refuse(words[k]);
            }
    }
    return true;
}

std::string Quevalt_Code(std::string_view argument) {
    std::string code(trim_right(trim_left(argument)));
    // Looked for in the file's own name: a folder's (my.cifs/, run.lkf.old/) stays in the code.
    const std::size_t slash = code.find_last_of("/\\");
    const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    // The search is case-sensitive and cuts to the end of the text: "nacl.lkf.old" gives "nacl",
    // and "run.cif/nacl.cif" gives "run.cif/nacl". The first cut never goes below name, so the
    // second search still starts within the code.
    if (const std::size_t p = code.find(".lkf", name); p != std::string::npos)
        code.erase(p);
    if (const std::size_t p = code.find(".cif", name); p != std::string::npos)
        code.erase(p);
    return code;
}

bool Scan_Quevalt_Keywords(const File_List_Type &list, Quevalt_Settings &S,
                           Keyword_Refusal *refusal) {
    const auto refuse = [&](int i, std::string reason) {
        if (refusal)
            *refusal = {i + 1, std::move(reason)};
        return false;
    };
    const int n = std::min<int>(list.nlines, static_cast<int>(list.line.size()));
    for (int i = 0; i < n; ++i) {
        const std::string line(trim_left(list.line[static_cast<std::size_t>(i)]));
        // Keywords are matched in upper case at any indent. Viewer commands and the restraints
        // file name are taken from line instead, to keep their case.
        const std::string up = lkrn_string_utilities::u_case(line);
        if (starts(up, "TITL")) {
            S.title = lkrn_text::fit(from_column(up, 6), 256);
            continue;
        }
        if (starts(up, "BVPAR")) {
            S.bvpar_given = true;
            add_line(S.bvpar_lines, S.n_bvpar, after_first_blank(up));
            continue;
        }
        if (starts(up, "KST_CMD")) {
            add_line(S.viewer_cmd, S.n_viewer_cmd, after_first_blank(line));
            continue;
        }
        // Must come before the BVEL test below and end the line's handling, since "BVELPAR" also
        // starts with "BVEL" and would otherwise be read as a map request.
        if (starts(up, "BVELPAR")) {
            S.bvelpar_given = true;
            add_line(S.bvelpar_lines, S.n_bvelpar, after_first_blank(up));
            continue;
        }
        if (starts(up, "DMAX")) {
            // One number is the distance limit alone; the angle limit keeps its value.
            float a = 0.0f, b = S.dangl;
            if (rt::read_list(from_column(up, 5), {a, b}) != 0 &&
                rt::read_list(from_column(up, 5), {a}) != 0)
                return refuse(i, "DMAX needs the distance limit in angstroms (and optionally the "
                                 "bond limit of the angles)");
            // Written as negated conditions so that a NaN is refused too, every comparison with it
            // being false. "DMAX 3.2" is taken and leaves S.dangl alone; "DMAX 25" is refused. The
            // angle limit may be zero or negative.
            if (!(a > 0.0f && a <= Max_Distance_Limit) || !(b <= Max_Distance_Limit))
                return refuse(i, "DMAX: the distance limit must be positive and no limit above " +
                                     rt::write_fmt("(f4.1)", {Max_Distance_Limit}) +
                                     " angstroms (a longer one makes the search too long)");
            S.dmax = a;
            S.dangl = b;
            continue;
        }
        if (starts(up, "RESTDA")) {
            float a = 0.0f, b = 0.0f;
            if (rt::read_list(from_column(up, 7), {a, b}) == 0) {
                S.rdmax = a;
                S.ramin = b;
            } else {
                S.rdmax = 2.5f;
                S.ramin = 45.0f;
            }
            continue;
        }
        // Also a "RESTR" line below.
        if (starts(up, "RESTR_FILE")) {
            S.restraints_file_given = true;
            S.restraints_file = after_first_blank(line);
        }
        if (starts(up, "SOFTBVS"))
            S.soft_bvs = true;
        if (starts(up, "TOL")) {
            float t = 0.0f;
            // An unreadable tolerance, or one below 0.001, becomes 30, so zero cannot be asked
            // for.
            S.tol = rt::read_list(from_column(up, 4), {t}) == 0 && t >= 0.001f ? t : 30.0f;
        }
        if (starts(up, "DISTAN"))
            S.list_distances = true;
        if (starts(up, "RESTR"))
            S.restraints = true;
        if (starts(up, "OUTMAP")) {
            S.out_map = true;
            if (up.find("DSCP") != std::string::npos)
                S.denscope_format = true;
        }
        // The blank after MAP must be in the line as written: a bare "MAP" asks for nothing.
        const bool sum_map = starts(lkrn_text::trim_right(up), "MAP ");
        // Both kinds of map may be asked for in one run, but they share the divisions, ion and
        // limits: the later line sets them for both.
        if (sum_map || starts(up, "BVEL")) {
            map_line(up, S);
            if (sum_map)
                S.bvs_map = true;
            else
                S.bvel_map = true;
        }
        if (starts(up, "VDIST"))
            S.vdist = true;
    }
    // A bond-valence-sum map always takes the soft parameters.
    if (S.bvs_map)
        S.soft_bvs = true;
    return true;
}

} // namespace lkrn_quevalt
