// Helpers shared by the string module's source files; not part of its interface.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lkrn_string_utilities::detail {

inline constexpr std::size_t Err_Mess_Length = 150;

// Sets the module error pair; the message is cut at its declared length.
void set_err(std::string_view message);

// Trimmed length: only the blank counts as blank.
inline std::size_t len_trim(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ')
        --n;
    return n;
}

inline std::string_view trim_right(std::string_view s) {
    return s.substr(0, len_trim(s));
}

inline std::string_view trim_left(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    return s.substr(i);
}

inline std::string_view trim(std::string_view s) {
    return trim_right(trim_left(s));
}

inline bool is_blank(std::string_view s) {
    return len_trim(s) == 0;
}

inline char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
inline char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
inline bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Takes the next blank-separated word of s from pos on, as cutst does, without
// copying; pos is left after the word. An empty result ends the words.
inline std::string_view next_word(std::string_view s, std::size_t &pos) {
    while (pos < s.size() && s[pos] == ' ')
        ++pos;
    std::size_t b = pos;
    while (pos < s.size() && s[pos] != ' ')
        ++pos;
    return s.substr(b, pos - b);
}

// Texts compared as the suite compares them: the shorter padded with blanks.
inline bool equal_text(std::string_view a, std::string_view b) {
    return trim_right(a) == trim_right(b);
}

// x**n in single precision as the run-time computes it: repeated squaring,
// reciprocal for a negative power.
inline float powi(float x, int m) {
    unsigned n = m < 0 ? 0u - static_cast<unsigned>(m) : static_cast<unsigned>(m);
    float y = (n % 2) ? x : 1.0f;
    while (n >>= 1) {
        x = x * x;
        if (n % 2)
            y = y * x;
    }
    return m < 0 ? 1.0f / y : y;
}

// Decimal text of an integer, through the run-time's I editing.
std::string int_text(int n);

} // namespace lkrn_string_utilities::detail
