/*
 * Computes a cell's volume from its edges and angles, and lays out the text that shows it.
 * volume_box_text does not compute: the caller passes the value that cell_volume returned, once it
 * has checked that there is one.
 */
#include "plotter-older/core/unit_cell.h"

#include <cmath>

#include "library/runtime/format.h"

namespace curvista_core {

namespace rt = lkrn_runtime;

std::optional<float> cell_volume(const Cell &cell) {
    constexpr double to_radians = 3.14159265358979323846 * (1.0 / 180.0);
    const double ca = std::cos(cell.alpha * to_radians);
    const double cb = std::cos(cell.beta * to_radians);
    const double cg = std::cos(cell.gamma * to_radians);
    // Squared volume of a cell with unit edges: 90, 90, 90 gives 1, and 60, 60, 60 gives 1 + 0.25
    // - 0.75 = 0.5, so the volume is abc times 0.7071. The negated test below also turns away a
    // NaN angle.
    const double g = 1.0 + 2.0 * ca * cb * cg - ca * ca - cb * cb - cg * cg;
    // Rounding leaves a few ulps where the determinant is exactly zero (120, 120, 120).
    if (!(g > 1e-12))
        return std::nullopt;
    return static_cast<float>(static_cast<double>(cell.a) * cell.b * cell.c * std::sqrt(g));
}

std::string volume_box_text(const Cell &cell, float volume) {
    const std::string b15(15, ' ');
    auto row = [&](const char *length, float l, const char *angle, float a) {
        return b15 + length + rt::write_fmt("(f12.5)", {l}) + b15 + angle +
               rt::write_fmt("(f12.3)", {a});
    };
    std::string t = std::string(25, ' ') + "--------- Unit cell volume calculation ---------------";
    t += "\n\n";
    t += row("     a (A) = ", cell.a, "alpha (deg) = ", cell.alpha) + "\n";
    t += row("     b (A) = ", cell.b, "beta  (deg) = ", cell.beta) + "\n";
    t += row("     c (A) = ", cell.c, "gamma (deg) = ", cell.gamma) + "\n\n";
    t += std::string(30, ' ') +
         "           >>>> VOLUME (A3) = " + rt::write_fmt("(f15.3)", {volume});
    return t;
}

} // namespace curvista_core
