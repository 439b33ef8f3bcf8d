// A real for one field of a listing line: its edit descriptor when it is a
// number, the field's asterisks when a zero divisor left it infinite or
// undefined (the formatted write would print "Infinity" or "NaN").
#pragma once

#include <cmath>
#include <string>
#include <string_view>

#include "library/runtime/format.h"

namespace lkrn_result_fields {

inline void add_real(lkrn_runtime::OutList &items, std::string &fmt, float v, std::string_view desc,
                     int width) {
    static const std::string stars(64, '*');
    if (!fmt.empty() && fmt.back() != '(')
        fmt += ',';
    if (std::isfinite(v)) {
        items.add(v);
        fmt += desc;
    } else {
        items.add(std::string_view(stars).substr(0, static_cast<std::size_t>(width)));
        fmt += 'a';
    }
}

// num / den, infinite when den is zero.
inline float quotient(float num, float den) {
    return den != 0.0f ? num / den : (num == 0.0f ? NAN : INFINITY);
}

} // namespace lkrn_result_fields
