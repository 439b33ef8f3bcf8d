// The F descriptor of a listing field that must never be written as asterisks: the
// layout's w columns when the value fits them, else the narrowest field that holds it
// (a time of flight where an angle fits, a figure of merit far from its usual size).
#pragma once

#include <algorithm>
#include <cmath>
#include <string>

#include "library/runtime/format.h"

namespace lkrn_runtime {

inline std::string widened_f(int w, int d, double v) {
    int n = w;
    if (std::isfinite(v))
        n = std::max(w, static_cast<int>(write_fmt("(f0." + std::to_string(d) + ")", {v}).size()));
    return "f" + std::to_string(n) + "." + std::to_string(d);
}

} // namespace lkrn_runtime
