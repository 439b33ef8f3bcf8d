// Small text helpers of orbisect's listings: Fortran-like fields on std::string.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "library/runtime/format.h"

namespace lkrn_orbisect::text {

inline std::string rtrim(std::string_view s) {
    const std::size_t e = s.find_last_not_of(' ');
    return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

inline std::string trim(std::string_view s) {
    const std::size_t b = s.find_first_not_of(' ');
    return b == std::string_view::npos ? std::string() : rtrim(s.substr(b));
}

// A character variable of n characters: cut or blank-padded on the right.
inline std::string var(std::string_view s, std::size_t n) {
    std::string r(s.substr(0, std::min(s.size(), n)));
    r.resize(n, ' ');
    return r;
}

// Right-justified in n columns; a longer text is kept whole.
inline std::string rjust(std::string_view s, std::size_t n) {
    return s.size() >= n ? std::string(s) : std::string(n - s.size(), ' ') + std::string(s);
}

inline std::string no_blanks(std::string_view s) {
    std::string r;
    for (char c : s)
        if (c != ' ')
            r += c;
    return r;
}

inline std::string f(double x, int w, int d) {
    return lkrn_runtime::write_fmt("(f" + lkrn_runtime::int_text(w) + "." +
                                       lkrn_runtime::int_text(d) + ")",
                                   {static_cast<float>(x)});
}

inline std::string i(int n, int w) {
    return lkrn_runtime::write_fmt("(i" + lkrn_runtime::int_text(w) + ")", {n});
}

// nint: halves away from zero. Values past the integers (irreps values of 1e20 give such
// coefficients) stop at their ends, whose negation and absolute value are defined; a NaN
// gives 0.
inline int nint(double x) {
    const double r = x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5);
    constexpr double most = std::numeric_limits<int>::max();
    if (!(std::fabs(r) < most))
        return std::isnan(r) ? 0
               : r > 0       ? std::numeric_limits<int>::max()
                             : -std::numeric_limits<int>::max();
    return static_cast<int>(r);
}

} // namespace lkrn_orbisect::text
