// Helpers shared by the string module's source files; not part of its interface.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "library/runtime/fixed_text.h"

namespace lkrn_string_utilities::detail {

// Sets the module error pair; the message is cut at its declared length.
void set_err(std::string_view message);

inline bool is_blank(std::string_view s) {
    return lkrn_text::len_trim(s) == 0;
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
} // namespace lkrn_string_utilities::detail
