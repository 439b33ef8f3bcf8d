#include "library/structure_files/structure_files.h"

#include <algorithm>

#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/structure_files/structure_files_detail.h"

namespace lkrn_structure_files {

namespace su = lkrn_string_utilities;
using lkrn_text::trim_left;
using lkrn_text::trim_right;

namespace {

constexpr std::size_t Max_Cif_Ops = 192;
constexpr std::size_t Formula_Words = 15;
constexpr std::size_t Formula_Word_Length = 10;

// A name or a title cut to its length keeps its UTF-8 characters whole.
std::string cut(std::string_view s, std::size_t n) {
    return std::string(trim_right(lkrn_text::cut_whole(s, n)));
}

// What lies between the first and the last of two distinct quote characters;
// apostrophes first, then double quotes.
std::optional<std::string> quoted(std::string_view v) {
    for (char q : {'\'', '"'}) {
        const std::size_t i = v.find(q);
        const std::size_t j = v.rfind(q);
        if (i != std::string_view::npos && j != i)
            return std::string(v.substr(i + 1, j - i - 1));
    }
    return std::nullopt;
}

// The value of a data name: the text after it on its line (the line moves to
// it), blank when the name is missing; `found` tells whether it was.
std::string value_of(Lines lines, int &first, int last, std::string_view name, bool &found,
                     int *at = nullptr) {
    // The item that a line starts with: "_parent_space_group.name_H-M_alt" of an mCIF is not
    // the block's own "_space_group_name_H-M_alt".
    const auto starts_with_name = [&](int line) {
        const std::string_view l = trim_left(detail::line_at(lines, line));
        return l.size() >= name.size() &&
               lkrn_text::lower(l.substr(0, name.size())) == lkrn_text::lower(name);
    };
    std::optional<detail::Cif_Item> item = detail::find_keyword(lines, first, last, name);
    while (item && !starts_with_name(item->line))
        item = detail::find_keyword(lines, item->line + 1, last, name);
    found = item.has_value();
    if (!found)
        return {};
    first = item->line;
    if (at)
        *at = item->line;
    return item->value;
}

// The value, or the next line left-adjusted when the value is blank.
std::string value_or_next(Lines lines, int line, std::string value) {
    if (!trim_right(value).empty())
        return value;
    return std::string(trim_right(trim_left(detail::line_at(lines, line + 1))));
}

bool one_number(std::string_view text, float &value, int &ivalue) {
    std::array<float, 4> v{};
    std::array<int, 4> iv{};
    int n = 0;
    su::getnum(text, v, iv, n);
    value = v[0];
    ivalue = iv[0];
    return n == 1;
}

bool is_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Writes the setting letter of a Hermann-Mauguin symbol the way the space-group
// builder reads it: R -3 m R as R -3 m :R, F d -3 m S as F d -3 m :1 and F d -3 m Z as
// F d -3 m :2 (ICSD's origin choices 1 and 2; S was dropped, which gave origin 2).
std::string setting_letters(std::string s) {
    // A symbol that names its setting already is read as it stands.
    if (s.find(':') != std::string::npos || s.size() < 2)
        return s;
    const std::size_t n = s.size();
    const char last = lkrn_text::upper(s[n - 1]);
    const char before = lkrn_text::upper(s[n - 2]);
    if (last == '1') {
        if (before == 'Z' || before == 'S')
            s.replace(n - 2, 2, ":1");
    } else if (last == 'S' || last == 'Z') {
        if (before == 'H')
            s.erase(n - 2);
        else if (before == 'R')
            s.replace(n - 2, 2, ":R");
        else
            s.replace(n - 1, 1, last == 'S' ? ":1" : ":2");
    } else if (last == 'R') {
        if (before == 'H')
            s.erase(n - 2);
        else
            s.replace(n - 1, 1, ":R");
    } else if (last == 'H') {
        s.erase(n - 1);
    }
    return std::string(trim_right(s));
}

} // namespace

void Read_Cif_Cell(Lines lines, int &first, int last, std::array<float, 6> &cell,
                   std::array<float, 6> *cell_std) {
    static constexpr std::array<std::string_view, 6> names = {
        "_cell_length_a",    "_cell_length_b",   "_cell_length_c",
        "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
    cell = {1.0f, 1.0f, 1.0f, 90.0f, 90.0f, 90.0f};
    std::array<float, 6> sd{};
    const int start = first;
    for (std::size_t k = 0; k < names.size(); ++k) {
        first = start;
        std::array<float, 6> v{};
        std::array<float, 6> s{};
        int n = 0;
        su::read_key_valuestd(lines, first, last, names[k], v, s, n);
        if (n == 1) {
            cell[k] = v[0];
            sd[k] = s[0];
        }
    }
    if (cell_std)
        *cell_std = sd;
}

void Read_Cif_Chemical_Name(Lines lines, int &first, int last, std::string &name,
                            std::size_t name_length) {
    name.clear();
    const int start = first;
    bool found = false;
    std::string v = value_of(lines, first, last, "_chemical_name_common", found);
    if (trim_right(v).empty()) {
        if (!found)
            first = start;
        v = value_of(lines, first, last, "_chemical_name_systematic", found);
    }
    v = cut(trim_left(v), name_length);
    if (v.empty() || v == "; ?" || v == "#")
        return;
    name = cut(quoted(v).value_or(v), name_length);
}

void Read_Cif_Formula(Lines lines, int &first, int last, int &n_elem,
                      std::span<std::string> symbols, std::span<float> counts,
                      std::size_t symbol_length) {
    n_elem = 0;
    for (std::string &s : symbols)
        s.clear();
    std::fill(counts.begin(), counts.end(), 0.0f);
    bool found = false;
    int at = 0;
    std::string v = value_of(lines, first, last, "_chemical_formula_sum", found, &at);
    if (!found)
        return;
    v = std::string(trim_left(value_or_next(lines, at, v)));
    if (v.empty() || v[0] == '?')
        return;
    // Either quote kind encloses a CIF value: "Pb O4 S" is as good as 'Pb O4 S'.
    std::optional<std::string> q = quoted(v);
    if (!q)
        return;
    std::array<std::string, Formula_Words> words;
    int nw = 0;
    su::getword(*q, words, nw);
    nw = std::min<int>(nw, static_cast<int>(symbols.size()));
    for (int k = 0; k < nw; ++k) {
        const std::string w = cut(words[static_cast<std::size_t>(k)], Formula_Word_Length);
        const std::size_t L = w.size();
        auto count_from = [&](std::size_t p, float &c) {
            if (p > L)
                return false;
            std::string_view rest = std::string_view(w).substr(p - 1);
            int ic = 0;
            return !rest.empty() && !is_letter(rest[0]) && one_number(rest, c, ic);
        };
        std::string sym;
        float c = 1.0f;
        if (L == 1) {
            sym = w;
        } else if (count_from(2, c)) {
            sym = w.substr(0, 1);
        } else if (L >= 3 && count_from(3, c)) {
            sym = w.substr(0, 2);
        } else {
            sym = w.substr(0, 2);
            c = 1.0f;
        }
        symbols[static_cast<std::size_t>(k)] = cut(sym, symbol_length);
        if (static_cast<std::size_t>(k) < counts.size())
            counts[static_cast<std::size_t>(k)] = c;
    }
    n_elem = nw;
}

void Read_Cif_Hall(Lines lines, int &first, int last, std::string &hall, std::size_t hall_length) {
    hall.clear();
    const int start = first;
    bool found = false;
    int at = 0;
    std::string v = value_of(lines, first, last, "_symmetry_space_group_name_Hall", found, &at);
    if (found)
        v = value_or_next(lines, at, v);
    if (trim_right(v).empty()) {
        if (!found)
            first = start;
        v = value_of(lines, first, last, "_space_group_name_Hall", found, &at);
        if (found)
            v = value_or_next(lines, at, v);
    }
    v = cut(trim_left(v), hall_length);
    if (v == "?" || v == "#")
        return;
    if (std::optional<std::string> q = quoted(v))
        hall = cut(trim_left(*q), hall_length);
}

void Read_Cif_HM(Lines lines, int &first, int last, std::string &hm, std::size_t hm_length) {
    hm.clear();
    const int start = first;
    bool found = false;
    int at = 0;
    std::string v = value_of(lines, first, last, "_symmetry_space_group_name_H-M", found);
    if (trim_right(v).empty()) {
        first = start;
        v = value_of(lines, first, last, "_space_group_name_H-M_alt", found, &at);
        if (found)
            v = value_or_next(lines, at, v);
    }
    // The value is held at the symbol's length before its quotes are taken.
    v = cut(trim_left(v), hm_length);
    if (v.empty() || v == "?" || v == "#")
        return;
    std::optional<std::string> q = quoted(v);
    if (q) {
        v = std::string(trim_right(trim_left(*q)));
    } else if (v.find(' ') == std::string::npos && v[0] != '\'' && v[0] != '"') {
        // An unquoted value of one word is a valid CIF value: P21/c.
    } else {
        return;
    }
    hm = cut(setting_letters(v), hm_length);
}

void Read_Cif_Wavelength(Lines lines, int &first, int last, float &lambda) {
    lambda = 0.71073f;
    std::array<float, 4> v{};
    std::array<int, 4> iv{};
    int n = 0;
    su::read_key_value(lines, first, last, "_diffrn_radiation_wavelength", v, iv, n);
    if (n == 1)
        lambda = v[0];
}

void Read_Cif_Z(Lines lines, int &first, int last, int &z) {
    z = 0;
    std::array<float, 4> v{};
    std::array<int, 4> iv{};
    int n = 0;
    su::read_key_value(lines, first, last, "_cell_formula_units_Z", v, iv, n);
    if (n == 1)
        z = iv[0];
}

void Read_Cif_Symm(Lines lines, int &first, int last, int &n_oper, std::span<std::string> ops,
                   std::size_t op_length) {
    n_oper = 0;
    for (std::string &s : ops)
        s.clear();
    const std::size_t room = std::min(ops.size(), Max_Cif_Ops);
    auto add = [&](std::string_view text) {
        if (static_cast<std::size_t>(n_oper) < room)
            ops[static_cast<std::size_t>(n_oper++)] = cut(text, op_length);
    };
    const int start = first;
    bool found = false;
    int at = 0;
    std::string v = value_of(lines, first, last, "_symmetry_equiv_pos_as_xyz", found, &at);
    if (trim_right(v).empty()) {
        const int found_at = found ? first : 0;
        first = start;
        v = value_of(lines, first, last, "_space_group_symop_operation_xyz", found, &at);
        // The rows follow the older name when only it was found.
        if (!found && found_at > 0) {
            found = true;
            first = at = found_at;
        }
    }
    if (!found)
        return;
    v = std::string(trim_left(v));
    if (!v.empty() && v[0] != '#' && v[0] != '?')
        if (std::optional<std::string> q = quoted(v))
            add(*q);
    const int n = std::min(last, static_cast<int>(lines.size()));
    for (int i = at + 1; i <= n; ++i) {
        std::string_view l = trim_right(trim_left(detail::line_at(lines, i)));
        if (l.empty()) {
            first = i + 1;
            return;
        }
        if (l[0] == '#' || l[0] == '?')
            continue;
        if (std::optional<std::string> q = quoted(l))
            add(*q);
    }
}

void Read_Cif_Title(Lines lines, int &first, int last, std::string &title,
                    std::size_t title_length) {
    title.clear();
    bool found = false;
    int at = 0;
    std::string v = value_of(lines, first, last, "_publ_section_title", found, &at);
    if (!found)
        return;
    v = cut(trim_left(value_or_next(lines, at, v)), title_length);
    if (v == "; ?" || v == "#")
        return;
    // A short value is the ";" that opens a text field: the title is the next line.
    if (v.size() < 4)
        v = cut(trim_left(detail::line_at(lines, at + 2)), title_length);
    title = cut(quoted(v).value_or(v), title_length);
}

} // namespace lkrn_structure_files
