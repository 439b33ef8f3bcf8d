// Chemical formulas: element symbols with real counts, groups in parentheses.
#include "tools/pairon/pdf.h"

#include <algorithm>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "tools/pairon/pdf_detail.h"
#include "tools/pairon/pdf_text.h"

namespace lkrn_pdf {

namespace rt = lkrn_runtime;
using lkrn_text::len_trim;

namespace {

// A word may be the whole formula field: the computed formula has no blank between its
// species, and a word of 40 characters lost the species after its sixth or so.
constexpr std::size_t Word_Length = 140;
constexpr std::size_t Count_Length = 6;
constexpr std::string_view Number_Chars = ".0123456789";

bool is_number_char(char c) {
    return Number_Chars.find(c) != std::string_view::npos;
}

bool read_real(std::string_view text, float &v) {
    float x = 0.0f;
    // A count such as "." or "2B" is no number: list input would take "2B" as 2.
    const std::string_view t = lkrn_text::trim(text);
    if (t.empty() || t.find_first_not_of(Number_Chars) != std::string_view::npos ||
        t.find_first_of("0123456789") == std::string_view::npos)
        return false;
    if (rt::read_list(t, {x}) != 0)
        return false;
    v = x;
    return true;
}

// The element rule on one word: symbols and count texts, at most capacity entries; the
// word keeps what was left unparsed.
void element_entries(std::string &word, std::size_t capacity, std::vector<std::string> &symbols,
                     std::vector<std::string> &counts) {
    symbols.clear();
    counts.clear();
    while (len_trim(word) > 0 && symbols.size() < capacity) {
        const std::size_t n = len_trim(word);
        const char c1 = word[0];
        const char c2 = n > 1 ? word[1] : ' ';
        if (is_number_char(c1)) {
            std::size_t run = 1;
            while (run < n && is_number_char(word[run]))
                ++run;
            // A count before any symbol belongs to nothing and is dropped.
            if (!counts.empty())
                counts.back() = word.substr(0, std::min(run, Count_Length));
            word.erase(0, run);
        } else if (c2 >= 'a' && c2 <= 'z') {
            symbols.push_back(std::string{c1, c2});
            counts.emplace_back("1");
            word.erase(0, 2);
        } else {
            symbols.push_back(std::string{c1, ' '});
            counts.emplace_back("1");
            word.erase(0, 1);
        }
    }
    // At the capacity the rest of the word, a count included, stays unparsed.
}

void invalid(std::string_view formula) {
    rt::write_record(detail::Console,
                     " Invalid chemical formula: " + std::string(lkrn_text::trim(formula)));
}

} // namespace

void Parse_Chemical_Formula(std::string_view formula, std::span<std::string> symbols,
                            std::span<float> counts, int *n, int *n_distinct) {
    const std::size_t capacity = std::min(symbols.size(), counts.size());
    if (n)
        *n = 0;
    if (n_distinct)
        *n_distinct = 0;
    std::vector<std::string> words(capacity);
    int nw = 0;
    lkrn_pdf_text::Split_Words(formula, "()", words, nw, Word_Length);
    if (static_cast<std::size_t>(nw) > capacity) {
        rt::write_record(detail::Console,
                         rt::write_fmt("(a,i3,a)", {" Formula is too long! Limited to ",
                                                    static_cast<int>(capacity), " elements"}));
        return;
    }
    // Entries are built aside, so that a formula refused half-way returns nothing.
    std::vector<std::string> sym;
    std::vector<float> cnt;
    std::size_t group = 0;
    std::vector<std::string> wsym, wcnt;
    for (int k = 1; k <= nw; ++k) {
        std::string w = words[static_cast<std::size_t>(k - 1)];
        const std::size_t len = len_trim(w);
        if (len == 0)
            continue;
        if (is_number_char(w[0])) {
            float f = 0.0f;
            if (!read_real(w, f)) {
                invalid(formula);
                return;
            }
            for (std::size_t i = cnt.size() - std::min(group, cnt.size()); i < cnt.size(); ++i)
                cnt[i] *= f;
            continue;
        }
        element_entries(w, capacity, wsym, wcnt);
        if (sym.size() + wsym.size() > capacity) {
            invalid(formula);
            return;
        }
        for (std::size_t i = 0; i < wsym.size(); ++i) {
            float f = 0.0f;
            if (!read_real(wcnt[i], f)) {
                invalid(formula);
                return;
            }
            sym.push_back(wsym[i]);
            cnt.push_back(f);
        }
        group = wsym.size();
    }
    for (std::size_t i = 0; i < sym.size(); ++i) {
        symbols[i] = sym[i];
        counts[i] = cnt[i];
    }
    if (n)
        *n = static_cast<int>(sym.size());
    if (n_distinct) {
        std::vector<std::string> seen;
        for (const std::string &s : sym)
            if (std::find(seen.begin(), seen.end(), s) == seen.end())
                seen.push_back(s);
        *n_distinct = static_cast<int>(seen.size());
    }
}

void Parse_Simple_Formula(std::string &formula, std::span<std::string> symbols,
                          std::span<float> counts, int &n) {
    const std::size_t capacity = std::min(symbols.size(), counts.size());
    const std::size_t size = formula.size();
    std::vector<std::string> sym, cnt;
    element_entries(formula, capacity, sym, cnt);
    formula.resize(std::max(size, formula.size()), ' ');
    n = 0;
    for (std::size_t i = 0; i < sym.size(); ++i) {
        float f = 0.0f;
        if (!read_real(cnt[i], f)) {
            invalid(formula);
            n = 0;
            return;
        }
        symbols[i] = sym[i];
        counts[i] = f;
        ++n;
    }
}

} // namespace lkrn_pdf
