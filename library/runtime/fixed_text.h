// Fixed-length text: the blank rules of the suite's texts, in one place.
//
// Only the blank (' ') counts as blank, as in the Fortran texts the suite's
// files come from: a tab is a character like any other.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lkrn_text {

// Length without trailing blanks.
constexpr std::size_t len_trim(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ')
        --n;
    return n;
}

constexpr std::string_view trim_right(std::string_view s) {
    return s.substr(0, len_trim(s));
}

constexpr std::string_view trim_left(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    return s.substr(i);
}

constexpr std::string_view trim(std::string_view s) {
    return trim_right(trim_left(s));
}
// Whether columns first .. first + width - 1 (1-based) of a record hold only blanks, or lie past
// its end: a fixed-layout field there reads as zero, a value the record does not give.
constexpr bool blank_columns(std::string_view s, std::size_t first, std::size_t width) {
    return first > s.size() || trim(s.substr(first - 1, width)).empty();
}

// The same as texts of their own.
inline std::string trimmed(std::string_view s) {
    return std::string(trim(s));
}
inline std::string trimmed_right(std::string_view s) {
    return std::string(trim_right(s));
}

// Assignment to a text of declared length: cut, or padded with blanks on the right.
inline std::string fit(std::string_view s, std::size_t width) {
    std::string out(s.substr(0, width));
    out.resize(width, ' ');
    return out;
}

// The first `width` bytes of s, less a UTF-8 character that the cut would split (its first
// bytes before the cut), so that a title or a name cut to its field stays valid UTF-8 text.
// Bytes that make no UTF-8 character (Latin-1 text) are cut where they fall.
constexpr std::string_view cut_whole(std::string_view s, std::size_t width) {
    if (s.size() <= width)
        return s;
    const auto byte = [&s](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    for (std::size_t back = 1; back <= 3 && back <= width; ++back) {
        const std::size_t lead = width - back;
        const unsigned char c = byte(lead);
        if ((c & 0xC0) == 0x80)
            continue; // a continuation byte: its lead lies further back
        const std::size_t length = c >= 0xF0 && c <= 0xF4   ? 4
                                   : c >= 0xE0 && c <= 0xEF ? 3
                                   : c >= 0xC2 && c <= 0xDF ? 2
                                                            : 1;
        if (length <= back || lead + length > s.size())
            return s.substr(0, width);
        for (std::size_t k = lead + 1; k < lead + length; ++k)
            if ((byte(k) & 0xC0) != 0x80)
                return s.substr(0, width);
        return s.substr(0, lead);
    }
    return s.substr(0, width);
}

// Right-justified in a field of the given width; cut on the left when longer.
inline std::string fit_right(std::string_view s, std::size_t width) {
    if (s.size() >= width)
        return std::string(s.substr(s.size() - width));
    return std::string(width - s.size(), ' ') + std::string(s);
}

// The text moved left past its leading blanks (Fortran's adjustl), same length.
inline std::string adjust_left(std::string_view s) {
    return fit(trim_left(s), s.size());
}

// ASCII case mapping only: the suite's keywords and symbols are ASCII.
constexpr char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string upper(std::string_view s) {
    std::string out(s);
    for (char &c : out)
        c = upper(c);
    return out;
}
inline std::string lower(std::string_view s) {
    std::string out(s);
    for (char &c : out)
        c = lower(c);
    return out;
}

// Equality as Fortran compares texts: the shorter is taken as padded with blanks.
constexpr bool equal_trimmed(std::string_view a, std::string_view b) {
    return trim_right(a) == trim_right(b);
}

// The same, with case ignored.
constexpr bool equal_trimmed_nocase(std::string_view a, std::string_view b) {
    a = trim_right(a);
    b = trim_right(b);
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

} // namespace lkrn_text
