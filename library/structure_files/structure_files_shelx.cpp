#include "library/structure_files/structure_files.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "library/foundation/math_gen.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/structure_files/structure_files_detail.h"

namespace lkrn_structure_files {

namespace su = lkrn_string_utilities;
namespace cs = lkrn_crystallographic_symmetry;
namespace cm = lkrn_crystal_metrics;
using lkrn_text::trim_left;
using lkrn_text::trim_right;

namespace {

constexpr float Eight_Pi2 = 78.95683f;
constexpr std::size_t Shelx_Op_Length = 60;
constexpr std::size_t Shelx_Symm_Text = 80;
constexpr std::size_t Shelx_Max_Ops = 192;
constexpr std::size_t Shelx_Max_Names = 15;
constexpr std::size_t Shelx_Fvar_Table = 10;
constexpr std::size_t Shelx_Atom_Line = 80;
constexpr std::size_t Shelx_Word = 30;
// What SHELXL takes for a sof or a U an atom line leaves out.
constexpr float Shelx_Default_Sof = 11.0f;
constexpr float Shelx_Default_U = 0.05f;

// Instructions of SHELX files (the refinement's and the structure solution's); a line led by
// one of them is never an atom line.
constexpr std::array<std::string_view, 95> Shelx_Instructions = {
    "ABIN", "ACTA", "AFIX", "ANIS", "ANSC", "ANSR", "BASF", "BIND", "BLOC", "BOND", "BUMP", "CELL",
    "CGLS", "CHIV", "CONF", "CONN", "DAMP", "DANG", "DEFS", "DELU", "DFIX", "DISP", "EADP", "END",
    "EQIV", "EXTI", "EXYZ", "FEND", "FLAT", "FMAP", "FRAG", "FREE", "FVAR", "GRID", "HFIX", "HKLF",
    "HOPE", "HTAB", "ISOR", "L.S.", "LATT", "LAUE", "LIST", "MERG", "MORE", "MOVE", "MPLA", "NCSY",
    "NEUT", "OMIT", "PART", "PLAN", "PRIG", "REM",  "RESI", "RIGU", "RTAB", "SADI", "SAME", "SFAC",
    "SHEL", "SIMU", "SIZE", "SPEC", "STIR", "SUMP", "SWAT", "SYMM", "TEMP", "TITL", "TWIN", "TWST",
    "UNIT", "WGHT", "WIGL", "WPDB", "XNPD", "ZERR", "DIMS", "SPIN", "SADJ", "ABSC", "BEDE", "LONE",
    "TREF", "PATT", "ESEL", "EGEN", "INIT", "PHAN", "FIND", "PSEE", "DSUL", "TEXP", "VECT"};

bool is_instruction(std::string_view word) {
    const std::string w = lkrn_text::upper(word.substr(0, std::min<std::size_t>(4, word.size())));
    return std::find(Shelx_Instructions.begin(), Shelx_Instructions.end(), w) !=
           Shelx_Instructions.end();
}

// SHELXL's name of a difference-density peak: Q and a number.
bool is_peak(std::string_view word) {
    return word.size() > 1 && (word[0] == 'Q' || word[0] == 'q') &&
           std::all_of(word.begin() + 1, word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One word is exactly one number.
bool one_number(std::string_view word, float &v, int &iv) {
    std::array<float, 2> vet{};
    std::array<int, 2> ivet{};
    int n = 0;
    su::getnum(word, vet, ivet, n);
    v = vet[0];
    iv = ivet[0];
    return n == 1;
}

std::string cut(std::string_view s, std::size_t n) {
    return std::string(trim_right(s.substr(0, std::min(n, s.size()))));
}

// First letter upper-cased, second lower-cased.
std::string element_of(std::string_view name) {
    std::string s = cut(trim_left(name), 2);
    if (!s.empty())
        s[0] = lkrn_text::upper(s.substr(0, 1))[0];
    if (s.size() > 1)
        s[1] = lkrn_text::lower(s.substr(1, 1))[0];
    return s;
}

// The SYMM loop: texts stored until no SYMM line follows; the start line ends after
// the last one stored, or on line 1.
void symm_loop(Lines lines, int &first, int last, std::vector<std::string> &texts,
               std::size_t op_length, std::vector<int> *at = nullptr) {
    int stored_at = 0;
    int from = first;
    for (;;) {
        std::string text;
        int i = from;
        su::read_key_strval(lines, i, last, "SYMM", text);
        text = cut(text, Shelx_Symm_Text);
        if (lkrn_text::trim(text).empty())
            break;
        texts.push_back(cut(text, op_length));
        if (at)
            at->push_back(i);
        stored_at = i;
        from = i + 1;
    }
    first = stored_at > 0 ? stored_at + 1 : 1;
}

// Free-variable decoding of an occupancy (the code 10k + p); false when the code
// names a free variable the table lacks.
bool decode_occupancy(float &v, int k_max, std::span<const float> fv) {
    if (std::fabs(v) <= 10.0f)
        return true;
    const float a = std::fabs(v);
    // A code beyond int (8.9e29) names no free variable of any table.
    if (!(a / 10.0f < 2147483520.0f))
        return false;
    const int k = lkrn_math_general::nint(std::floor(a / 10.0f));
    const bool inside =
        a > 10.0f * static_cast<float>(k) && a < 10.0f * (static_cast<float>(k) + 1.0f);
    if (k >= 2 && inside && k > k_max)
        return false;
    const bool named = k >= 2 && k <= k_max && inside;
    if (v > 10.0f) {
        v = named ? fv[static_cast<std::size_t>(k - 1)] * (v - 10.0f * static_cast<float>(k))
                  : v - 10.0f;
    } else if (named) {
        v = (1.0f - fv[static_cast<std::size_t>(k - 1)]) * (-v - 10.0f * static_cast<float>(k));
    }
    return true;
}

// SHELXL's code 10m + p of a displacement term, m the nearest multiple (|p| at most 5): m 0
// refines p, 1 fixes it, k >= 2 gives p fv(k), -k gives p (fv(k) - 1) and -1 gives 0, as cctbx
// reads them. A fixed U read as written (10.04 for 0.04) gave B near 800. False when the code
// names a free variable the table lacks; a riding U (m 0, p below -0.5) is left to the caller.
bool decode_displacement(float &v, int k_max, std::span<const float> fv) {
    if (!std::isfinite(v) || std::fabs(v) < 5.0f)
        return true;
    const double m = std::floor((static_cast<double>(v) + 5.0) / 10.0);
    if (std::fabs(m) >= 2147483520.0)
        return false;
    const float p = static_cast<float>(static_cast<double>(v) - 10.0 * m);
    const int k = static_cast<int>(std::fabs(m));
    if (k >= 2 && k > k_max)
        return false;
    if (m == 0.0 || m == 1.0)
        v = p;
    else if (m == -1.0)
        v = 0.0f;
    else if (m > 0.0)
        v = p * fv[static_cast<std::size_t>(k - 1)];
    else
        v = p * (fv[static_cast<std::size_t>(k - 1)] - 1.0f);
    return true;
}

// Reports the first failure met while reading the atoms; later ones are dropped.
void atom_error(bool &failed, std::string_view mess, int line) {
    if (failed)
        return;
    failed = true;
    detail::set_error(mess, line, "atom");
}

// A line as SHELX reads it: without its remark (what follows a "!" on an instruction or an
// atom line, as on a line that starts with one; TITL and REM lines are text throughout), and
// with its tabs as blanks, since a tab separates numbers and names as a blank does (a CELL line
// written with tabs read as no cell).
std::string shelx_text(std::string_view line) {
    const std::string_view head = trim_left(line);
    const std::string key = lkrn_text::upper(head.substr(0, std::min<std::size_t>(4, head.size())));
    std::string text(key == "TITL" || key.starts_with("REM") ? line
                                                             : line.substr(0, line.find('!')));
    std::replace(text.begin(), text.end(), '\t', ' ');
    return text;
}

// The blank-separated words of a line as SHELX reads it appended to words, each cut to 30
// characters.
void append_words(std::string_view line, std::vector<std::string> &words) {
    std::array<std::string, Shelx_Max_Names> w;
    int nw = 0;
    su::getword(shelx_text(line), w, nw);
    for (int k = 0; k < nw; ++k)
        words.push_back(cut(w[static_cast<std::size_t>(k)], Shelx_Word));
}

// A closing "=" (a word of its own or the last character of the last word) continues the
// line on the next one; it is taken off the words.
bool continued(std::vector<std::string> &words) {
    if (words.empty() || words.back().empty() || words.back().back() != '=')
        return false;
    words.back().pop_back();
    if (words.back().empty())
        words.pop_back();
    return true;
}

// A line meant as an atom: a label, an integer scattering type and a number for x, with
// five words at least; any other line is no atom.
// A label, a scattering-type number and a coordinate: an atom line, also when it is cut
// short (min_words 3).
bool atom_shaped(const std::vector<std::string> &words, std::size_t min_words = 5) {
    if (words.size() < min_words)
        return false;
    float v = 0.0f;
    int iv = 0;
    if (!one_number(words[1], v, iv) || v != static_cast<float>(iv))
        return false;
    return one_number(words[2], v, iv);
}

// The names of every SFAC line of first..last in order, into names cut to name_length; a
// name followed by numbers (its scattering factor in the long form, one element a line) is
// one name. The first line alone gave only its names, and a long form its numbers as further
// names: an atom of type 2 was typed "2.". first moves to the first SFAC line.
int sfac_names(Lines lines, int &first, int last, std::span<std::string> names,
               std::size_t name_length) {
    int n_names = 0;
    bool full = false;
    std::string text;
    su::read_key_strval(lines, first, last, "SFAC", text);
    int at = first;
    while (!lkrn_text::trim(text).empty()) {
        std::vector<std::string> words(text.size() / 2 + 2);
        int nw = 0;
        su::getword(text, words, nw);
        for (int k = 0; k < nw && !full; ++k) {
            const std::string &w = words[static_cast<std::size_t>(k)];
            float v = 0.0f;
            int iv = 0;
            // A coefficient starts as a number does ("E" and "D" alone are names).
            const bool coefficient =
                !w.empty() &&
                std::string_view("0123456789+-.").find(w[0]) != std::string_view::npos &&
                one_number(w, v, iv);
            if (w == "=" || coefficient)
                continue;
            if (n_names == static_cast<int>(names.size())) {
                if (!ERR_Form)
                    detail::set_error(" => Too many SFAC names: room for " +
                                          lkrn_runtime::int_text(static_cast<int>(names.size())),
                                      at, "SFAC");
                full = true;
                break;
            }
            names[static_cast<std::size_t>(n_names++)] = cut(w, name_length);
        }
        text.clear();
        if (at >= last)
            break;
        ++at;
        su::read_key_strval(lines, at, last, "SFAC", text);
    }
    return n_names;
}

// The values of every FVAR line of first..last in order: SHELXL writes seven a line and the
// rest on further FVAR lines (an occupancy on variable 8 was refused as missing). first moves
// to the first FVAR line.
std::vector<float> fvar_values(Lines lines, int &first, int last) {
    std::array<float, 15> v{};
    std::array<int, 15> iv{};
    int n = 0;
    std::vector<float> values;
    su::read_key_value(lines, first, last, "FVAR", v, iv, n);
    for (int from = first + 1; n > 0;) {
        values.insert(values.end(), v.begin(), v.begin() + n);
        int at = from;
        su::read_key_value(lines, at, last, "FVAR", v, iv, n);
        from = at + 1;
    }
    return values;
}

// The displacement terms that a continued atom line of this many words still lacks.
std::string missing_terms(std::size_t words) {
    if (words == 8)
        return "U33 U23 U13 U12";
    if (words == 9)
        return "U23 U13 U12";
    return "the rest of the atom";
}

} // namespace

namespace detail {

std::vector<std::string> shelx_operator_texts(std::span<const std::string> symm, int latt) {
    std::vector<std::string> ops(symm.begin(), symm.end());
    if (latt > 0)
        ops.emplace_back("-X,-Y,-Z");
    switch (std::abs(latt)) {
    case 2:
        ops.emplace_back("X+1/2,Y+1/2,Z+1/2");
        break;
    case 3:
        ops.emplace_back("X+2/3,Y+1/3,Z+1/3");
        ops.emplace_back("X+1/3,Y+2/3,Z+2/3");
        break;
    case 4:
        ops.emplace_back("X,Y+1/2,Z+1/2");
        ops.emplace_back("X+1/2,Y,Z+1/2");
        ops.emplace_back("X+1/2,Y+1/2,Z");
        break;
    case 5:
        ops.emplace_back("X,Y+1/2,Z+1/2");
        break;
    case 6:
        ops.emplace_back("X+1/2,Y,Z+1/2");
        break;
    case 7:
        ops.emplace_back("X+1/2,Y+1/2,Z");
        break;
    default:
        break;
    }
    return ops;
}

} // namespace detail

void Read_Shelx_Title(Lines lines, int &first, int last, std::string &title,
                      std::size_t title_length) {
    std::string text;
    su::read_key_strval(lines, first, last, "TITL", text);
    // Its UTF-8 characters whole, as a CIF title.
    title = std::string(lkrn_text::trim_right(lkrn_text::cut_whole(text, title_length)));
}

void Read_Shelx_Cell(Lines lines, int &first, int last, std::array<float, 6> &cell,
                     std::array<float, 6> *cell_std, float *wave, int *z) {
    cell.fill(0.0f);
    if (cell_std)
        cell_std->fill(0.0f);
    if (wave)
        *wave = 0.0f;
    if (z)
        *z = 0;
    std::array<float, 10> v{};
    std::array<int, 10> iv{};
    int n = 0;
    su::read_key_value(lines, first, last, "CELL", v, iv, n);
    if (n == 7) {
        if (wave)
            *wave = v[0];
        std::copy(v.begin() + 1, v.begin() + 7, cell.begin());
    }
    su::read_key_value(lines, first, last, "ZERR", v, iv, n);
    if (n == 7) {
        if (z)
            *z = iv[0];
        if (cell_std)
            std::copy(v.begin() + 1, v.begin() + 7, cell_std->begin());
    }
}

void Read_Shelx_Latt(Lines lines, int &first, int last, int &latt) {
    latt = 1;
    std::array<float, 2> v{};
    std::array<int, 2> iv{};
    int n = 0;
    su::read_key_value(lines, first, last, "LATT", v, iv, n);
    if (n == 1)
        latt = iv[0];
}

void Read_Shelx_Symm(Lines lines, int &first, int last, int &n_oper, std::span<std::string> ops,
                     std::size_t op_length) {
    for (std::string &o : ops)
        o.clear();
    n_oper = 0;
    std::vector<std::string> texts;
    symm_loop(lines, first, last, texts, op_length);
    // The caller's list bounds what is kept.
    if (texts.size() > ops.size()) {
        detail::set_error(" => Too many SYMM lines for the operator list: room for " +
                              lkrn_runtime::int_text(static_cast<int>(ops.size())),
                          0, "SYMM");
        texts.resize(ops.size());
    }
    std::copy(texts.begin(), texts.end(), ops.begin());
    n_oper = static_cast<int>(texts.size());
}

void Read_Shelx_Sfac_Unit(Lines lines, int &first, int last, int &n_elem,
                          std::span<std::string> names, std::span<float> unit,
                          std::size_t name_length) {
    n_elem = 0;
    for (std::string &s : names)
        s.clear();
    std::fill(unit.begin(), unit.end(), 0.0f);
    n_elem = sfac_names(lines, first, last, names, name_length);
    if (unit.empty())
        return;
    std::array<float, 15> v{};
    std::array<int, 15> iv{};
    int n = 0;
    su::read_key_value(lines, first, last, "UNIT", v, iv, n);
    const std::size_t m = std::min(unit.size(), static_cast<std::size_t>(n));
    std::copy(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(m), unit.begin());
}

void Read_Shelx_Fvar(Lines lines, int &first, int last, int &n_fvar, std::span<float> fvar) {
    n_fvar = 1;
    std::fill(fvar.begin(), fvar.end(), 1.0f);
    const std::vector<float> values = fvar_values(lines, first, last);
    if (values.empty())
        return;
    n_fvar = static_cast<int>(values.size());
    for (std::size_t k = 0; k < fvar.size(); ++k)
        fvar[k] = k < values.size() ? values[k] : 0.0f;
}

void Read_Shelx_Atoms(Lines lines, int first, int last, int n_fvar, std::span<const float> fvar,
                      std::span<const std::string> names, const Cell_Type &cell,
                      Atom_List_Type &atoms) {
    atoms = Atom_List_Type{};
    const int n = static_cast<int>(lines.size());
    last = std::min(last, n);
    first = std::max(first, 1);
    std::vector<Atom_Type> work;
    std::vector<int> at;
    std::vector<std::optional<float>> sof_of_part;
    std::optional<float> part_sof;
    std::vector<std::string> words;
    bool failed = false;
    for (int i = first; i <= last; ++i) {
        const int at_line = i;
        words.clear();
        append_words(detail::line_at(lines, i, Shelx_Atom_Line), words);
        if (words.empty())
            continue;
        const std::string head = lkrn_text::upper(words[0]);
        // The atoms end with the reflection data or the end of the file.
        if (head == "HKLF" || head == "END")
            break;
        // An instruction or an atom continues on the next line after a closing "=";
        // comments and titles do not.
        const bool comment = head.starts_with("REM") || head.starts_with("TITL");
        bool open = !comment && continued(words);
        const std::size_t before = words.size();
        // A blank or missing continuation line leaves the line open.
        while (open && i < n) {
            ++i;
            const std::size_t had = words.size();
            append_words(detail::line_at(lines, i, Shelx_Atom_Line), words);
            if (words.size() == had)
                break;
            open = continued(words);
        }
        if (words.empty())
            continue;
        // PART n sof: the atoms of part n (until the next PART) take that sof in place of the
        // one on their lines, as SHELXL and cctbx read them; they came at their lines' 11.0.
        if (lkrn_text::upper(words[0]).starts_with("PART")) {
            part_sof.reset();
            float v = 0.0f;
            int iv = 0;
            if (words.size() >= 3 && one_number(words[1], v, iv) && iv != 0) {
                if (one_number(words[2], v, iv))
                    part_sof = v;
                else
                    atom_error(failed,
                               " => PART: its site occupation factor \"" +
                                   cut(words[2], Shelx_Word) + "\" is not a number",
                               at_line);
            }
            continue;
        }
        if (is_instruction(words[0]))
            continue;
        const std::string label = cut(words[0], 4);
        if (!atom_shaped(words, 3))
            continue;
        // Difference-density peaks (Q and a number) that a solution or a refinement lists
        // among the atoms are no atoms: they were read as atoms of the first SFAC type.
        if (is_peak(words[0]))
            continue;
        if (Atom_Room > 0 && static_cast<int>(work.size()) == Atom_Room) {
            if (!failed)
                detail::set_error(" => Atom " + label + ": one more than the " +
                                      lkrn_runtime::int_text(Atom_Room) +
                                      " atoms that can be taken",
                                  at_line, Atom_Room_Field);
            failed = true;
            break;
        }
        if (open) {
            atom_error(failed, " => Atom " + label + ": no line with " + missing_terms(before),
                       at_line);
            continue;
        }
        const std::size_t nw = words.size();
        // A line without its z (a file cut or edited) lost its atom without a word.
        if (nw < 5 || (nw > 8 && nw != 12)) {
            atom_error(failed,
                       " => Atom " + label + ": " + lkrn_runtime::int_text(static_cast<int>(nw)) +
                           " words, no atom line of 5 to 8 words or of 12 with the six Uij",
                       at_line);
            continue;
        }
        // Words 2 to 7 of a line of eight (the last, a peak height, not examined).
        const std::size_t numbers = nw == 8 ? 7 : nw;
        std::array<float, 12> v{};
        std::array<int, 12> iv{};
        std::size_t bad = 0;
        for (std::size_t k = 1; k < numbers && bad == 0; ++k)
            if (!one_number(words[k], v[k], iv[k]))
                bad = k;
        if (bad != 0) {
            atom_error(failed,
                       " => Atom " + label + ": word " +
                           lkrn_runtime::int_text(static_cast<int>(bad + 1)) + " \"" +
                           cut(words[bad], Shelx_Word) + "\" is not a number",
                       at_line);
            continue;
        }
        Atom_Type a;
        a.Label = label;
        a.U_Kind = "u_ij";
        a.X = {v[2], v[3], v[4]};
        // A line that stops after z or after the sof takes SHELXL's defaults for what it
        // leaves out, sof 11 (fixed at 1) and U 0.05: it came at occupancy 0 and U 0.
        a.Occ = nw >= 6 ? v[5] : Shelx_Default_Sof;
        if (nw < 7) {
            a.Ueq = Shelx_Default_U;
            a.Thermal_Kind = "isotr";
        } else if (nw == 7 || nw == 8) {
            a.Ueq = v[6];
            a.Thermal_Kind = "isotr";
        } else if (nw == 12) {
            // U11 U22 U33 U23 U13 U12, on one line or continued after "=".
            a.U = {v[6], v[7], v[8], v[11], v[10], v[9]};
            a.Thermal_Kind = "aniso";
        }
        const int type = iv[1];
        if (type < 1 || type > static_cast<int>(names.size()) ||
            lkrn_text::trim(names[static_cast<std::size_t>(type - 1)]).empty()) {
            atom_error(failed,
                       " => Atom " + label + ": scattering type " + lkrn_runtime::int_text(type) +
                           " is not on the SFAC line",
                       at_line);
            continue;
        }
        a.Chem_Symbol = element_of(names[static_cast<std::size_t>(type - 1)]);
        work.push_back(std::move(a));
        at.push_back(at_line);
        sof_of_part.push_back(part_sof);
    }

    // Every free variable the caller holds: a sof on variable 11 or beyond was refused as
    // missing from an FVAR line that gave it.
    const int k_max = std::min(n_fvar, static_cast<int>(fvar.size()));
    for (std::size_t j = 0; j < work.size(); ++j) {
        Atom_Type &a = work[j];
        for (int c = 0; c < 3; ++c)
            if (a.X[c] >= 10.0f)
                a.X[c] -= 10.0f;
        if (sof_of_part[j])
            a.Occ = *sof_of_part[j];
        if (!decode_occupancy(a.Occ, k_max, fvar))
            atom_error(failed,
                       " => Atom " + a.Label + ": its occupancy names a free variable missing " +
                           "on the FVAR line",
                       at[j]);
        bool coded = true;
        if (a.Thermal_Kind == "aniso")
            for (float &u : a.U)
                coded = decode_displacement(u, k_max, fvar) && coded;
        else
            coded = decode_displacement(a.Ueq, k_max, fvar);
        if (!coded)
            atom_error(failed,
                       " => Atom " + a.Label +
                           ": its displacement names a free variable missing on the FVAR line",
                       at[j]);
        if (a.Thermal_Kind == "aniso") {
            a.Ueq = cm::u_equiv(cell, a.U);
            a.Biso = Eight_Pi2 * a.Ueq;
        } else if (a.Ueq < 0.0f && -a.Ueq >= 0.5f && -a.Ueq <= 5.0f && j > 0) {
            // A riding atom takes its parent's Ueq times the factor; an isotropic
            // parent gives its own U.
            for (std::size_t p = j; p-- > 0;) {
                const Atom_Type &parent = work[p];
                if (parent.Chem_Symbol == "H")
                    continue;
                const float ueq =
                    parent.Thermal_Kind == "aniso" ? cm::u_equiv(cell, parent.U) : parent.Ueq;
                a.Ueq = -a.Ueq * ueq;
                a.Biso = Eight_Pi2 * a.Ueq;
                break;
            }
        } else {
            a.Biso = 0.0f;
        }
    }
    atoms.Natoms = static_cast<int>(work.size());
    atoms.Atom = std::move(work);
}

std::vector<std::string> Shelx_Instruction_Lines(Lines lines, int n) {
    n = std::clamp(n, 0, static_cast<int>(lines.size()));
    // A remark or a tab among the numbers of CELL or FVAR left the line unread.
    std::vector<std::string> code;
    code.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        code.push_back(shelx_text(lines[static_cast<std::size_t>(i)]));
    // The title and the REM lines are text, no instruction: a title or a remark holding the
    // word "cell" was taken for the CELL line and the file refused.
    for (std::string &l : code) {
        const std::size_t at = l.size() - trim_left(l).size();
        const std::string key = lkrn_text::upper(std::string_view(l).substr(at, 4));
        if (key == "TITL" || key.starts_with("REM")) {
            l.clear();
            continue;
        }
        // An instruction is its first four characters, its data may follow them without a
        // blank (CELL0.71073 ..., LATT-1), as cctbx reads them: the name and the first number
        // were read as one word, and the file refused for "No CELL line".
        if (key.size() == 4 && l.size() > at + 4 && l[at + 4] != ' ' && is_instruction(key))
            l.insert(at + 4, 1, ' ');
    }
    return code;
}

void Read_Shelx_Structure(Lines lines, int n, Cell_Type &cell, Space_Group_Type &spg,
                          Atom_List_Type &atoms, std::optional<char> frame) {
    atoms = Atom_List_Type{};
    spg = Space_Group_Type{};
    n = std::clamp(n, 0, static_cast<int>(lines.size()));
    const std::vector<std::string> code = Shelx_Instruction_Lines(lines, n);
    lines = code;
    int start = 1;

    std::array<float, 10> v{};
    std::array<int, 10> iv{};
    int nv = 0;
    su::read_key_value(lines, start, n, "CELL", v, iv, nv);
    if (nv != 7) {
        detail::set_error(" No CELL line with the wavelength and six cell parameters", 0, "CELL");
        return;
    }
    const lkrn_vec3::Vec3 lengths{v[1], v[2], v[3]};
    const lkrn_vec3::Vec3 angles{v[4], v[5], v[6]};
    const int cell_line = start;
    su::read_key_value(lines, start, n, "ZERR", v, iv, nv);
    lkrn_vec3::Vec3 s_len{}, s_ang{};
    if (nv == 7) {
        s_len = {v[1], v[2], v[3]};
        s_ang = {v[4], v[5], v[6]};
    }
    cm::init_err_crys();
    cm::set_crystal_cell(lengths, angles, cell, frame.value_or('A'), s_len, s_ang);
    if (cm::ERR_Crys) {
        detail::set_error(cm::ERR_Crys_Mess, cell_line, "CELL");
        return;
    }

    int latt = 1;
    su::read_key_value(lines, start, n, "LATT", v, iv, nv);
    if (nv == 1)
        latt = iv[0];
    // Another number named no centring and was taken as P without a word.
    if (nv == 1 && (latt == 0 || std::abs(latt) > 7)) {
        detail::set_error(" => LATT " + lkrn_runtime::int_text(latt) +
                              " is no lattice type (1 to 7, negative without a centre of "
                              "symmetry)",
                          start, "LATT");
        return;
    }

    std::vector<std::string> symm;
    std::vector<int> symm_at;
    symm_loop(lines, start, n, symm, Shelx_Op_Length, &symm_at);
    // An operator that does not read names its SYMM line.
    for (std::size_t k = 0; k < symm.size(); ++k) {
        cs::init_err_symm();
        cs::Rot3 r{};
        cs::Vec3f t{};
        cs::read_xsym(lkrn_text::trim(symm[k]), 1, r, &t);
        const int det = r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
                        r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
                        r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
        if (cs::ERR_Symm || std::abs(det) != 1) {
            detail::set_error(" => SYMM " + std::string(lkrn_text::trim(symm[k])) +
                                  " is no symmetry operator x,y,z",
                              symm_at[k], "SYMM");
            cs::init_err_symm();
            return;
        }
    }
    std::vector<std::string> ops = detail::shelx_operator_texts(symm, latt);
    if (ops.size() > Shelx_Max_Ops) {
        detail::set_error(" => Too many symmetry operators: room for 192", 0, "SYMM");
        ops.resize(Shelx_Max_Ops);
    }
    cs::init_err_symm();
    cs::Set_SpaceGroup(" ", spg, &ops, static_cast<int>(ops.size()), "gen");
    if (cs::ERR_Symm && !ERR_Form)
        detail::set_error(
            cs::ERR_Symm_Mess,
            symm_at.empty() ? 0 : symm_at[detail::operator_named(cs::ERR_Symm_Mess, symm)], "SYMM");

    std::array<std::string, Shelx_Max_Names> names;
    const int n_names = sfac_names(lines, start, n, names, 2);

    std::vector<float> fv(Shelx_Fvar_Table, 1.0f);
    int n_fv = 1;
    if (const std::vector<float> values = fvar_values(lines, start, n); !values.empty()) {
        n_fv = static_cast<int>(values.size());
        fv.assign(std::max(values.size(), Shelx_Fvar_Table), 0.0f);
        std::copy(values.begin(), values.end(), fv.begin());
    }

    const bool failed_before = ERR_Form;
    Read_Shelx_Atoms(lines, start, n, n_fv, fv,
                     std::span<const std::string>(names.data(), static_cast<std::size_t>(n_names)),
                     cell, atoms);
    if (ERR_Form || failed_before)
        return;
    for (Atom_Type &a : atoms.Atom) {
        a.Mult = cs::get_multip_pos(a.X, spg);
        if (a.Thermal_Kind == "isotr") {
            a.Biso = Eight_Pi2 * a.Ueq;
        } else if (a.Thermal_Kind == "aniso") {
            a.Ueq = cm::u_equiv(cell, a.U);
            a.Biso = Eight_Pi2 * a.Ueq;
            if (a.U_Kind == "u_ij")
                a.U = cm::convert_u_betas(a.U, cell);
            else if (a.U_Kind == "b_ij")
                a.U = cm::convert_b_betas(a.U, cell);
            a.U_Kind = "beta";
        }
    }
}

} // namespace lkrn_structure_files
