#include "library/structure_files/structure_files_detail.h"

#include <algorithm>

#include "library/foundation/string_util.h"
#include "library/runtime/error_pair.h"
#include "library/runtime/fixed_text.h"

namespace lkrn_structure_files {

void init_err_form() {
    lkrn_error::clear_error_pair(ERR_Form, ERR_Form_Mess);
    ERR_Form_Place = Form_Error_Place{};
    Form_Remark.clear();
}

int lkf_keyword_line(Lines lines, int first, int last, std::string_view keyword) {
    const std::string key = lkrn_text::lower(lkrn_text::trim_left(keyword));
    const int n = std::min(last, static_cast<int>(lines.size()));
    for (int i = std::max(first, 1); i <= n; ++i) {
        const std::string_view l = lkrn_text::trim_left(detail::line_at(lines, i));
        if (l.size() >= key.size() && lkrn_text::lower(l.substr(0, key.size())) == key)
            return i;
    }
    return 0;
}

namespace detail {

using lkrn_text::lower;
using lkrn_text::trim_left;
using lkrn_text::trim_right;

void set_error(std::string_view mess, int line, std::string_view field) {
    lkrn_error::set_error_pair(ERR_Form, ERR_Form_Mess, mess);
    ERR_Form_Place.file.clear();
    ERR_Form_Place.line = line;
    ERR_Form_Place.field.assign(field);
}

std::string_view line_at(Lines lines, int i, std::size_t width) {
    if (i < 1 || i > static_cast<int>(lines.size()))
        return {};
    std::string_view s = lines[static_cast<std::size_t>(i - 1)];
    return s.substr(0, std::min(width, s.size()));
}

std::optional<Keyword_Item> find_keyword(Lines lines, int first, int last, std::string_view keyword,
                                         char comment) {
    Keyword_Item item;
    item.line = first;
    lkrn_string_utilities::read_key_str(lines, item.line, last, keyword, item.value, comment);
    // The search moves the line only on a match; a first line before 1 is taken as 1.
    std::string_view l = line_at(lines, item.line);
    if (item.line < 1 || item.line > last)
        return std::nullopt;
    std::string_view work = trim_left(l);
    if (work.empty() || work[0] == '!' || (comment != ' ' && work[0] == comment))
        return std::nullopt;
    std::string key = lower(trim_left(keyword));
    key.append(keyword.size() - trim_left(keyword).size(), ' ');
    std::string low = lower(work);
    low.append(key.size(), ' ');
    if (low.find(key) == std::string::npos)
        return std::nullopt;
    return item;
}

std::optional<Keyword_Item> find_lkf_keyword(Lines lines, int first, int last,
                                             std::string_view keyword, char comment) {
    const int i = lkf_keyword_line(lines, first, last, keyword);
    if (i == 0)
        return std::nullopt;
    return find_keyword(lines, i, i, keyword, comment);
}

namespace {

std::string_view aniso_kind_of(std::string_view line) {
    std::string head = lkrn_text::upper(trim_left(line).substr(0, 4));
    if (head == "U_IJ")
        return "u_ij";
    if (head == "B_IJ")
        return "b_ij";
    if (head == "BETA")
        return "beta";
    return {};
}

} // namespace

std::vector<Lkf_Atom_Item> lkf_atom_items(Lines lines, int first, int last) {
    std::vector<Lkf_Atom_Item> items;
    const int n = static_cast<int>(lines.size());
    for (int i = std::max(first, 1); i <= std::min(last, n); ++i) {
        std::string_view l = line_at(lines, i);
        if (lkrn_text::upper(l.substr(0, 4)) != "ATOM")
            continue;
        Lkf_Atom_Item item;
        item.line = i;
        // The line after the range's last still belongs to its atom.
        if (i < n) {
            item.aniso_kind = aniso_kind_of(line_at(lines, i + 1));
            if (!item.aniso_kind.empty())
                item.aniso_line = i + 1;
        }
        items.push_back(item);
    }
    return items;
}

std::vector<int> lkf_prefixed_lines(Lines lines, int first, int last, std::string_view prefix,
                                    std::size_t width) {
    std::vector<int> found;
    const int n = static_cast<int>(lines.size());
    for (int i = std::max(first, 1); i <= std::min(last, n); ++i) {
        std::string_view l = trim_left(line_at(lines, i));
        l = l.substr(0, std::min(width, l.size()));
        if (l.size() >= prefix.size() && lower(l.substr(0, prefix.size())) == prefix)
            found.push_back(i);
    }
    return found;
}

Cif_Loop_Header cif_loop_header(Lines lines, int start, int last,
                                std::span<const std::string_view> names,
                                std::span<const std::string_view> prefixes) {
    Cif_Loop_Header h;
    h.column.assign(names.size(), 0);
    const int n = std::min(last, static_cast<int>(lines.size()));
    int i = std::max(start, 1);
    for (; i <= n; ++i) {
        std::string low = lower(trim_right(trim_left(line_at(lines, i))));
        bool header = false;
        for (std::size_t k = 0; k < names.size(); ++k) {
            // The whole name: "_atom_site_fract_x_su" is a column of its own, no coordinate.
            const std::size_t m = names[k].size();
            if (low.compare(0, m, lower(names[k])) == 0 &&
                (low.size() == m || low[m] == ' ' || low[m] == '\t')) {
                h.column[k] = h.ncolumns + 1;
                header = true;
                break;
            }
        }
        if (!header)
            for (std::string_view p : prefixes)
                if (low.compare(0, p.size(), lower(p)) == 0)
                    header = true;
        if (!header)
            break;
        ++h.ncolumns;
    }
    h.first_row = i;
    return h;
}

namespace {

// The values of a loop row as CIF writes them: words, or texts in apostrophes or double quotes
// (a quote closes before a blank or the end), taken without their quotes. The row was split at
// blanks with only double quotes grouped: 'Fe 1' became two values and shifted every column
// after it, and 'Ca1' or 'Ca2+' kept their apostrophes in the label and the type.
void row_values(std::string_view l, std::vector<std::string> &out) {
    out.clear();
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t i = 0;
    while (i < l.size()) {
        while (i < l.size() && blank(l[i]))
            ++i;
        if (i >= l.size())
            return;
        const char q = l[i];
        if (q == '\'' || q == '"') {
            std::size_t j = i + 1;
            while (j < l.size() && !(l[j] == q && (j + 1 == l.size() || blank(l[j + 1]))))
                ++j;
            out.emplace_back(l.substr(i + 1, std::min(j, l.size()) - i - 1));
            i = j + 1;
        } else {
            std::size_t j = i;
            while (j < l.size() && !blank(l[j]))
                ++j;
            out.emplace_back(l.substr(i, j - i));
            i = j;
        }
    }
}

} // namespace

int cif_rows(Lines lines, int from, int last, int needed,
             const std::function<void(int, std::span<const std::string>)> &on_row, int *cut_row) {
    const int n = std::min(last, static_cast<int>(lines.size()));
    std::string row;
    std::vector<std::string> words;
    int row_start = 0;
    int i = std::max(from, 1);
    auto starts = [](std::string_view l, std::string_view key) {
        return l.size() >= key.size() && lower(l.substr(0, key.size())) == key;
    };
    for (; i <= n; ++i) {
        std::string_view l = trim_right(trim_left(line_at(lines, i)));
        // Blank lines separate values as blanks do: a loop goes on over them to the next data
        // name, loop_ or data_ (the rows after a blank line were lost without a word).
        if (l.empty())
            continue;
        if (l[0] == '_' || starts(l, "loop_") || starts(l, "data_"))
            break;
        if (l[0] == '#')
            continue;
        // A line of unknowns alone is a template's placeholder row, no atom; a row whose first
        // value only is unknown ("?" for its type symbol) is a row: it was dropped unread.
        if (row.empty() && l[0] == '?') {
            row_values(l, words);
            if (std::all_of(words.begin(), words.end(),
                            [](const std::string &w) { return w == "?" || w == "."; }))
                continue;
        }
        if (row.empty()) {
            row.assign(l);
            row_start = i;
        } else {
            row.push_back(' ');
            row.append(l);
        }
        row_values(row, words);
        if (static_cast<int>(words.size()) < needed)
            continue;
        on_row(row_start, std::span<const std::string>(words.data(), words.size()));
        row.clear();
    }
    if (cut_row)
        *cut_row = row.empty() ? 0 : row_start;
    return i;
}

} // namespace detail
} // namespace lkrn_structure_files
