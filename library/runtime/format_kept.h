// Numbers of files that users edit, written so that they read back as the values held.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>
#include <string>
#include <string_view>

namespace lkrn_runtime {

// Values of a file a user edits, each under one edit descriptor ("f12.4", "g12.4") when that
// gives the value back; otherwise with the fewest more digits that do (an F number in its
// field's width or after one blank, a G number in a field of digits + 8; one that no F
// decimals reach in exponent form), so that a saved value reads back as the value held. Every
// number stands after a blank, however many figures it has before its point: the files'
// readers take numbers by blanks. A file read back by a reader of its own (`file_reader`,
// which need not round as the C library does) gets the digits that reader gives back as the
// value, whatever the C library would read from them.
std::string write_values_kept(std::span<const float> values, std::string_view edit,
                              float (*file_reader)(const std::string &) = nullptr);

// Decimals (4 to 7) of an x column that keep the closest points written within 5 % of their
// step, so that a fine 2theta scan converted to d, sin(theta)/lambda or 1/d does not merge its
// points; x_at(i), i < n, gives the points, and only those within [xmin, xmax] are written.
template <class X_At>
int x_decimals_keeping_steps(std::size_t n, X_At x_at, float xmin, float xmax) {
    float step = std::numeric_limits<float>::max();
    bool previous = false;
    float last = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const float x = x_at(i);
        if (!(x >= xmin && x <= xmax))
            continue;
        if (previous && x != last)
            step = std::min(step, std::fabs(x - last));
        previous = true;
        last = x;
    }
    int decimals = 4;
    while (decimals < 7 && std::pow(10.0f, static_cast<float>(-decimals)) > 0.1f * step)
        ++decimals;
    return decimals;
}

} // namespace lkrn_runtime
