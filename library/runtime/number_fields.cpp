#include "library/runtime/number_fields.h"

#include <algorithm>
#include <regex>

#include "library/runtime/format.h"

namespace lkrn_runtime {

namespace {

// A word that begins as a number does (a sign, then a digit or a point and a digit) is one
// the writer meant as a number: "0.2x000" is a mistyped coordinate, not a keyword. A list
// (a slash) or a repeat count (a star) is left to the reader.
bool starts_as_number(std::string_view word) {
    const std::size_t k = !word.empty() && (word[0] == '+' || word[0] == '-') ? 1 : 0;
    const auto digit = [&](std::size_t i) {
        return i < word.size() && word[i] >= '0' && word[i] <= '9';
    };
    return (digit(k) || (k < word.size() && word[k] == '.' && digit(k + 1))) &&
           word.find_first_of("/*") == std::string_view::npos;
}

} // namespace

std::string first_non_number(std::string_view line, int n) {
    constexpr std::string_view Blanks = " \t";
    std::size_t at = 0;
    for (int k = 0; k <= n; ++k) {
        const std::size_t from = line.find_first_not_of(Blanks, at);
        if (from == std::string_view::npos)
            break;
        const std::size_t to = std::min(line.find_first_of(Blanks, from), line.size());
        const std::string_view word = line.substr(from, to - from);
        const bool looks =
            (word.find_first_of("0123456789") != std::string_view::npos &&
             word.find_first_not_of("0123456789.,+-eEdD") == std::string_view::npos) ||
            starts_as_number(word);
        double v = 0.0;
        if ((k < n || looks) && !read_number_field(word, v))
            return std::string(word);
        at = to;
    }
    return {};
}

std::string decimal_point_real(std::string_view text) {
    constexpr std::string_view Blanks = " \t\r";
    const std::size_t from = text.find_first_not_of(Blanks);
    if (from == std::string_view::npos)
        return std::string(text);
    std::string value(text.substr(from, text.find_last_not_of(Blanks) + 1 - from));
    static const std::regex decimal_comma(R"([+-]?[0-9]*,[0-9]+([eEdD][+-]?[0-9]+)?)");
    if (!std::regex_match(value, decimal_comma))
        return std::string(text);
    value[value.find(',')] = '.';
    return value;
}

std::string xml_blank_separated(std::string_view text) {
    std::string words(text);
    std::replace_if(
        words.begin(), words.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; },
        ' ');
    const std::size_t from = words.find_first_not_of(' ');
    return from == std::string::npos ? std::string()
                                     : words.substr(from, words.find_last_not_of(' ') + 1 - from);
}

} // namespace lkrn_runtime
