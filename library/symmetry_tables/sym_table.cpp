// Fill and release of the space-group tables, their finds, and the generators of a group.
#include "library/symmetry_tables/sym_table.h"

#include "library/runtime/error_pair.h"
#include "library/runtime/fixed_text.h"
#include "library/symmetry_tables/sym_table_data.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace lkrn_symmetry_tables {

namespace detail {

namespace {

// Sizes the table once and rewrites every row: readers call the fill before every use, so a
// filled table must keep its storage.
template <typename Row, std::size_t N>
void fill_table(std::vector<Row> &table, const std::array<Row, N> &rows) {
    if (table.empty())
        table.resize(N);
    std::copy(rows.begin(), rows.end(), table.begin());
}

template <typename Row> void release_table(std::vector<Row> &table) {
    std::vector<Row>().swap(table);
}

// A free-format read of one integer: leading blanks skipped, the item ends at a blank, a comma,
// a slash or the end of the text; anything but an optionally signed run of digits is no number.
std::optional<long long> read_integer(std::string_view text) {
    const auto start = text.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return std::nullopt;
    std::string_view item = text.substr(start);
    item = item.substr(0, std::min(item.size(), item.find_first_of(" ,/")));
    std::string_view digits = item;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Beyond the range of a long long the number is still a number, and out of 1..230.
    long long value = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || ptr != digits.data() + digits.size())
        value = 1000;
    return item.front() == '-' ? -value : value;
}

constexpr std::size_t gen_text_length = 120;
constexpr std::size_t gen_result_length = 109; // positions 12-120

} // namespace

} // namespace detail

const Spgr_Info_Type *find_spgr_info_hm(std::string_view symbol) {
    const std::string key(lkrn_text::trim_right(lkrn_text::fit(lkrn_text::upper(symbol), 12)));
    for (const auto &row : Spgr_Info)
        if (row.HM_Symbol == key)
            return &row;
    return nullptr;
}

const Spgr_Info_Type *find_spgr_info_hall(std::string_view symbol) {
    const std::string key(lkrn_text::trim_right(lkrn_text::fit(lkrn_text::upper(symbol), 16)));
    for (const auto &row : Spgr_Info)
        if (lkrn_text::equal_trimmed_nocase(row.Hall_Symbol, key))
            return &row;
    return nullptr;
}

const Spgr_Info_Type *find_spgr_info_num(int it_num) {
    for (const auto &row : Spgr_Info)
        if (row.IT_Num == it_num)
            return &row;
    return nullptr;
}

const Wyckoff_Info_Type *find_wyckoff_info(std::string_view symbol) {
    const std::string key(lkrn_text::trim_right(lkrn_text::fit(symbol, 12)));
    if (key.empty())
        return nullptr;
    for (const auto &row : Wyckoff_Info)
        if (row.HM_Symbol == key)
            return &row;
    return nullptr;
}

const System_Equiv_Type *find_system_equiv(int it_num) {
    if (it_num < 1 || static_cast<std::size_t>(it_num) > System_Equiv.size())
        return nullptr;
    return &System_Equiv[static_cast<std::size_t>(it_num) - 1];
}

std::optional<it_generator_hit> find_it_generators(std::string_view symbol) {
    if (const auto number = detail::read_integer(symbol)) {
        const long long n = std::clamp(*number, -1000LL, 1000LL);
        return it_generator_hit{static_cast<int>(n), true};
    }
    if (symbol.empty())
        return std::nullopt;
    // The stored symbol is brought to the length of the given text before comparing, so a
    // short text matches the first symbol that starts with it.
    const std::string key = lkrn_text::upper(symbol);
    const auto &rows = detail::it_generator_table();
    for (std::size_t n = 0; n < rows.size(); ++n)
        if (lkrn_text::upper(lkrn_text::fit(lkrn_text::fit(rows[n].symbol, 10), key.size())) == key)
            return it_generator_hit{static_cast<int>(n) + 1, false};
    return std::nullopt;
}

namespace {

// A symbol as compared by spelling: blanks and underscores dropped, upper case.
std::string spelling_key(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != ' ' && c != '_')
            out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    return out;
}

// The 'e' glide names of the current International Tables and the names of the table.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> e_glide_names{
    {{"CMCE", "CMCA"}, {"AEM2", "ABM2"}, {"CCCE", "CCCA"}, {"CMME", "CMMA"}, {"AEA2", "ABA2"}}};

// Index of the one setting whose key is the given one, -1 for none or several.
int unique_spelling(const std::string &key) {
    static const std::array<std::string, 612> keys = [] {
        std::array<std::string, 612> k;
        for (std::size_t i = 0; i < k.size(); ++i)
            k[i] = spelling_key(detail::spgr_info_table()[i].HM_Symbol);
        return k;
    }();
    int found = -1;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] != key)
            continue;
        if (found < 0)
            found = static_cast<int>(i);
        else if (detail::spgr_info_table()[i].Hall_Symbol !=
                 detail::spgr_info_table()[static_cast<std::size_t>(found)].Hall_Symbol)
            return -1;
    }
    return found;
}

// The row of the marked choice ("1" or "R") of the setting the key names; the older names
// ("P N 3") carry no marked rows of their own and take those of the setting they share.
int choice_row(const std::string &key, std::string_view choice) {
    const std::string mark = ":" + std::string(choice);
    int row = unique_spelling(key + mark);
    const int plain = unique_spelling(key);
    if (row >= 0 || plain < 0)
        return row;
    const auto &rows = detail::spgr_info_table();
    for (std::size_t j = 0; j < rows.size() && row < 0; ++j)
        if (rows[j].Hall_Symbol == rows[static_cast<std::size_t>(plain)].Hall_Symbol &&
            rows[j].HM_Symbol.find(':') == std::string_view::npos)
            row = unique_spelling(spelling_key(rows[j].HM_Symbol) + mark);
    return row;
}

} // namespace

const Spgr_Info_Type *find_spgr_info_spelling(std::string_view symbol) {
    if (Spgr_Info.size() != detail::spgr_info_table().size())
        return nullptr;
    const std::size_t colon = symbol.find(':');
    std::string key = spelling_key(symbol.substr(0, colon));
    const std::string suffix =
        colon == std::string_view::npos ? std::string() : spelling_key(symbol.substr(colon + 1));
    for (const auto &[name, older] : e_glide_names)
        if (key == name)
            key = older;
    int row = -1;
    if (suffix.empty())
        row = colon == std::string_view::npos ? unique_spelling(key) : -1;
    else if (suffix == "1" || suffix == "R")
        row = choice_row(key, suffix);
    else if (suffix == "2" || suffix == "H")
        row = choice_row(key, suffix == "2" ? "1" : "R") >= 0 ? unique_spelling(key) : -1;
    return row < 0 ? nullptr : &Spgr_Info[static_cast<std::size_t>(row)];
}

void set_spgr_info() {
    detail::fill_table(Spgr_Info, detail::spgr_info_table());
}
void remove_spgr_info() {
    detail::release_table(Spgr_Info);
}

void set_system_equiv() {
    detail::fill_table(System_Equiv, detail::system_equiv_table());
}
void remove_system_equiv() {
    detail::release_table(System_Equiv);
}

void set_wyckoff_info() {
    detail::fill_table(Wyckoff_Info, detail::wyckoff_info_table());
}
void remove_wyckoff_info() {
    detail::release_table(Wyckoff_Info);
}

void set_it_gen() {
    const auto &rows = detail::it_generator_table();
    for (std::size_t n = 0; n < rows.size(); ++n) {
        std::string text = lkrn_text::fit(rows[n].symbol, 10);
        text += ": ";
        text += rows[n].generators;
        IT_Generators[n] = lkrn_text::fit(text, detail::gen_text_length);
    }
    detail::it_gen_filled = true;
}

void get_generators(std::string_view Symbol, std::string &Gen_Text) {
    ERR_SymTables = false;
    if (!detail::it_gen_filled)
        set_it_gen();
    const std::size_t length = Gen_Text.empty() ? detail::gen_result_length : Gen_Text.size();
    const auto hit = find_it_generators(Symbol);
    if (hit && hit->by_number && (hit->number < 1 || hit->number > 230))
        Gen_Text = lkrn_text::fit(std::string_view(IT_Generators[0]).substr(11), length);
    if (!hit || hit->number < 1 || hit->number > 230) {
        lkrn_error::set_error_pair(ERR_SymTables, ERR_SymTables_Mess,
                                   " Error in the symbol or number of the space group");
        return;
    }
    Gen_Text = lkrn_text::fit(
        std::string_view(IT_Generators[static_cast<std::size_t>(hit->number) - 1]).substr(11),
        length);
}

} // namespace lkrn_symmetry_tables
