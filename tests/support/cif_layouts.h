// CIFs laid out as other programs write them, from the fixtures' own.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/functional/process.h"

namespace test_support {

// A CIF with every run of blanks between its words (outside quotes and text fields) a tab,
// and its indented lines indented by a tab.
inline std::string cif_with_tabs(const std::string &text) {
    std::string out;
    bool text_field = false;
    for (const std::string &l : lkrn_test::lines_of(text)) {
        if (!l.empty() && l[0] == ';')
            text_field = !text_field;
        if (text_field || (!l.empty() && l[0] == ';')) {
            out += l + "\n";
            continue;
        }
        char quote = 0;
        for (std::size_t i = 0; i < l.size(); ++i) {
            const char c = l[i];
            const bool blank_next = i + 1 == l.size() || l[i + 1] == ' ';
            if (quote != 0) {
                out += c;
                if (c == quote && blank_next)
                    quote = 0;
            } else if (c == ' ') {
                if (out.empty() || out.back() != '\t')
                    out += '\t';
            } else {
                if ((c == '\'' || c == '"') && (i == 0 || l[i - 1] == ' '))
                    quote = c;
                out += c;
            }
        }
        out += "\n";
    }
    return out;
}

// The words of a CIF line: separated by blanks, tabs or a carriage return, or quoted (a quote
// closes before a blank or the end of the line), each with its quotes.
inline std::vector<std::string> cif_words(const std::string &l) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < l.size()) {
        while (i < l.size() && (l[i] == ' ' || l[i] == '\t' || l[i] == '\r'))
            ++i;
        if (i >= l.size())
            break;
        std::size_t j = i + 1;
        if (l[i] == '\'' || l[i] == '"') {
            while (j < l.size() &&
                   !(l[j] == l[i] && (j + 1 == l.size() || l[j + 1] == ' ' || l[j + 1] == '\t')))
                ++j;
            j = std::min(j + 1, l.size());
        } else {
            while (j < l.size() && l[j] != ' ' && l[j] != '\t' && l[j] != '\r')
                ++j;
        }
        out.push_back(l.substr(i, j - i));
        i = j;
    }
    return out;
}

// A CIF whose value lines (the rows of its loops) have each word in a column of width
// characters, as programs that align their columns write them: rows past 132 characters.
inline std::string cif_with_wide_rows(const std::string &text, std::size_t width) {
    std::string out;
    bool text_field = false;
    for (const std::string &l : lkrn_test::lines_of(text)) {
        const bool delimiter = !l.empty() && l[0] == ';';
        text_field = delimiter ? !text_field : text_field;
        const std::vector<std::string> words = cif_words(l);
        if (delimiter || text_field || words.empty() || words[0][0] == '_' || words[0][0] == '#' ||
            words[0].starts_with("loop_") || words[0].starts_with("data_")) {
            out += l + "\n";
            continue;
        }
        for (const std::string &w : words)
            out += w + std::string(w.size() < width ? width - w.size() : 1, ' ');
        out += "\n";
    }
    return out;
}

// Where the lines of a CIF stand, one after another: in a text field, among the data names
// after a loop_, or among a loop's rows.
struct Cif_Place {
    bool text_field = false, header = false, rows = false;
    // Takes line l, whose words are w; true when l opens or closes a text field.
    bool step(const std::string &l, const std::vector<std::string> &w) {
        const bool delimiter = !l.empty() && l[0] == ';';
        text_field = delimiter ? !text_field : text_field;
        if (delimiter || text_field || w.empty())
            return delimiter;
        const std::string &first = w[0];
        if (first.starts_with("loop_")) {
            header = true;
            rows = false;
        } else if (first[0] == '_') {
            rows = false;
        } else if (first.starts_with("data_")) {
            header = rows = false;
        } else if (first[0] != '#' && header) {
            header = false;
            rows = true;
        }
        return false;
    }
};

// A CIF with an empty line after every line of its loops' rows, as programs that space their
// tables write them, and its rows of four words or more cut in two over one.
inline std::string cif_with_spaced_rows(const std::string &text) {
    std::string out;
    Cif_Place at;
    for (const std::string &l : lkrn_test::lines_of(text)) {
        const std::vector<std::string> words = cif_words(l);
        const bool delimiter = at.step(l, words);
        const bool text_field = at.text_field, rows = at.rows;
        const std::string first = words.empty() ? std::string() : words[0];
        if (!rows || text_field || delimiter || words.size() < 4 || first[0] == '#') {
            out += l + "\n";
            if (rows && !text_field && !words.empty())
                out += "\n";
            continue;
        }
        // A row of four words or more is cut in two over an empty line.
        for (std::size_t k = 0; k < words.size(); ++k)
            out += words[k] + (k + 1 == words.size() / 2 || k + 1 == words.size() ? "\n\n" : " ");
    }
    return out;
}

// A CIF whose loops quote every value that is no number, in apostrophes and in double quotes
// by turns (double quotes for a value holding an apostrophe), as programs that quote their
// labels and types write them.
inline std::string cif_with_quoted_values(const std::string &text) {
    std::string out;
    Cif_Place at;
    for (const std::string &l : lkrn_test::lines_of(text)) {
        const std::vector<std::string> words = cif_words(l);
        const bool delimiter = at.step(l, words);
        const bool text_field = at.text_field, rows = at.rows;
        const std::string first = words.empty() ? std::string() : words[0];
        if (!rows || text_field || delimiter || words.empty() || first[0] == '#') {
            out += l + "\n";
            continue;
        }
        for (std::size_t k = 0; k < words.size(); ++k) {
            const std::string &w = words[k];
            const bool number = w.find_first_not_of("0123456789.+-()eE") == std::string::npos;
            const bool quoted = w[0] == '\'' || w[0] == '"';
            const char q = k % 2 == 0 || w.find('\'') != std::string::npos ? '"' : '\'';
            out += (number || quoted || w == "?" || w == "." ? w : q + w + q) + " ";
        }
        out += "\n";
    }
    return out;
}

// A CIF whose items outside loops have their values on the line after their names, indented,
// as programs that align long values write them.
inline std::string cif_with_values_below(const std::string &text) {
    std::string out;
    bool text_field = false;
    for (const std::string &l : lkrn_test::lines_of(text)) {
        const bool delimiter = !l.empty() && l[0] == ';';
        text_field = delimiter ? !text_field : text_field;
        const std::vector<std::string> words = cif_words(l);
        if (delimiter || text_field || words.size() < 2 || words[0][0] != '_' ||
            words[1][0] == '#') {
            out += l + "\n";
            continue;
        }
        out += words[0] + "\n   ";
        for (std::size_t k = 1; k < words.size(); ++k)
            out += " " + words[k];
        out += "\n";
    }
    return out;
}

// A CIF laid out on shared lines, as CIF allows and some programs write it: each loop_ with its
// names and its first row on one line, its further rows two a line, and the cell's items all on
// one line.
inline std::string cif_with_shared_lines(const std::string &text) {
    std::string out;
    bool open = false; // the last line written goes on
    const auto end_line = [&] {
        if (open)
            out += "\n";
        open = false;
    };
    const auto append = [&](const std::vector<std::string> &words) {
        for (const std::string &w : words)
            out += (open ? " " : "") + w, open = true;
    };
    bool text_field = false;
    enum { items, header, rows } mode = items;
    bool second_row = false; // a row of the loop's line goes on it
    bool cell_line = false;
    for (const std::string &l : lkrn_test::lines_of(text)) {
        const bool delimiter = !l.empty() && l[0] == ';';
        text_field = delimiter ? !text_field : text_field;
        const std::vector<std::string> words = cif_words(l);
        const std::string first = words.empty() || delimiter || text_field ? "" : words[0];
        const bool cell = first.starts_with("_cell_length_") || first.starts_with("_cell_angle_");
        if (first == "loop_" || (mode == header && words.size() == 1 && first[0] == '_')) {
            if (first == "loop_")
                end_line();
            append(words);
            mode = header;
            cell_line = false;
        } else if (mode != items && !first.empty() && first[0] != '_' && first[0] != '#' &&
                   !first.starts_with("data_")) {
            if (!second_row && mode == rows)
                end_line();
            append(words);
            if (mode == header || second_row)
                end_line();
            second_row = mode == rows && !second_row;
            mode = rows;
            cell_line = false;
        } else if (cell && words.size() >= 2 && words[1][0] != '#') {
            if (!cell_line)
                end_line();
            append(words);
            cell_line = true;
        } else {
            end_line();
            if (!first.empty() && first[0] != '#')
                mode = items;
            cell_line = second_row = false;
            out += l + "\n";
        }
    }
    end_line();
    return out;
}

// A value and its standard uncertainty as two numbers ("8.48(1)" gives "8.48" and "0.01"); the
// uncertainty "." when the value has none.
inline std::pair<std::string, std::string> value_and_su(const std::string &word) {
    const std::size_t open = word.find('(');
    if (open == std::string::npos || word.back() != ')')
        return {word, "."};
    const std::string value = word.substr(0, open);
    const std::string digits = word.substr(open + 1, word.size() - open - 2);
    const std::size_t point = value.find('.');
    const std::size_t decimals = point == std::string::npos ? 0 : value.size() - point - 1;
    std::string su =
        std::string(decimals + 1 > digits.size() ? decimals + 1 - digits.size() : 0, '0') + digits;
    if (decimals > 0)
        su.insert(su.size() - decimals, ".");
    return {value, su};
}

// A CIF written the DDLm way with its uncertainties as items of their own: the names with the
// category split off by a point (_cell.length_a, _atom_site.fract_x), each cell item preceded by
// its "_su" item, and each column of the atom loops followed by its "_su" column, the values
// without their parentheses.
inline std::string cif_with_ddlm_su(const std::string &text) {
    static const std::vector<std::string> categories = {
        "_atom_site_aniso_", "_atom_site_",      "_cell_",     "_space_group_symop_",
        "_space_group_",     "_symmetry_equiv_", "_symmetry_", "_atom_type_"};
    const auto ddlm = [](const std::string &name) {
        for (const std::string &c : categories)
            if (name.size() > c.size() && name.compare(0, c.size(), c) == 0)
                return name.substr(0, c.size() - 1) + "." + name.substr(c.size());
        return name;
    };
    std::string out;
    bool text_field = false;
    bool header = false;
    bool atoms = false; // the rows of an atom loop
    for (const std::string &l : lkrn_test::lines_of(text)) {
        const bool delimiter = !l.empty() && l[0] == ';';
        text_field = delimiter ? !text_field : text_field;
        const std::vector<std::string> words = cif_words(l);
        if (delimiter || text_field || words.empty() || words[0][0] == '#') {
            out += l + "\n";
            continue;
        }
        const std::string &first = words[0];
        if (first.starts_with("loop_")) {
            header = true;
            atoms = false;
            out += l + "\n";
            continue;
        }
        if (first[0] == '_') {
            const bool in_atoms = header && first.starts_with("_atom_site");
            if (header) {
                atoms = in_atoms;
                out += ddlm(first) + "\n";
                if (in_atoms)
                    out += ddlm(first) + "_su\n";
            } else if (atoms = false; first.starts_with("_cell_") && words.size() == 2) {
                const auto [v, su] = value_and_su(words[1]);
                out += ddlm(first) + "_su " + su + "\n" + ddlm(first) + " " + v + "\n";
            } else {
                out += ddlm(first) + l.substr(l.find(first) + first.size()) + "\n";
            }
            continue;
        }
        header = false;
        if (!atoms || first.starts_with("data_")) {
            atoms = false;
            out += l + "\n";
            continue;
        }
        for (const std::string &w : words) {
            const auto [v, su] = value_and_su(w);
            out += v + " " + su + " ";
        }
        out += "\n";
    }
    return out;
}

// A number with its uncertainty in powers of ten, one digit before the point, the exponent
// after the parenthesis as some programs write it ("0.0213(3)" gives "2.13(3)e-2") or before it
// as CIF has it ("2.13e-2(3)"); a word that is no such number, or zero, as it stands.
inline std::string with_exponent(const std::string &word, bool after) {
    const std::size_t open = word.find('(');
    if (open == std::string::npos || open == 0 || word.back() != ')')
        return word;
    std::string value = word.substr(0, open);
    const std::string su = word.substr(open);
    const std::string sign = value[0] == '-' || value[0] == '+' ? value.substr(0, 1) : "";
    value = value.substr(sign.size());
    const std::size_t point = value.find('.');
    const std::string whole = value.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : value.substr(point + 1);
    const std::string digits = whole + fraction;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
        return word;
    const std::size_t lead = digits.find_first_not_of('0');
    if (lead == std::string::npos)
        return word;
    // The first significant digit before the point: the exponent moves it there.
    const int exponent = static_cast<int>(whole.size()) - static_cast<int>(lead) - 1;
    const std::string mantissa =
        digits.substr(lead, 1) + (lead + 1 < digits.size() ? "." + digits.substr(lead + 1) : "");
    const std::string e = "e" + std::to_string(exponent);
    return sign + mantissa + (after ? su + e : e + su);
}

// A CIF whose numbers with uncertainties, in its items and its loops' rows, are written in
// powers of ten (with_exponent).
inline std::string cif_with_exponent_su(const std::string &text, bool after) {
    std::string out;
    bool text_field = false;
    for (const std::string &l : lkrn_test::lines_of(text)) {
        const bool delimiter = !l.empty() && l[0] == ';';
        text_field = delimiter ? !text_field : text_field;
        const std::vector<std::string> words = cif_words(l);
        if (delimiter || text_field || words.empty() || words[0][0] == '#') {
            out += l + "\n";
            continue;
        }
        std::string line;
        for (const std::string &w : words)
            line += (line.empty() ? "" : " ") + with_exponent(w, after);
        out += line + "\n";
    }
    return out;
}

// A P 1 CIF of a 5 x 6 x 7 A cell with one atom of each type, A1, A2, ... at x 0.1, 0.2, ...
inline std::string p1_cif_of_types(const std::vector<std::pair<std::string, std::string>> &types) {
    std::string cif = "data_types\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n"
                      "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                      "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n"
                      "_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
                      "_atom_site_fract_z\n";
    for (std::size_t i = 0; i < types.size(); ++i)
        cif += "A" + std::to_string(i + 1) + " " + types[i].first + " 0." + std::to_string(i + 1) +
               " 0.25 0.5\n";
    return cif;
}

} // namespace test_support
