// The transmission of a cylinder of radius 1 in a plane perpendicular to its axis, by midpoint
// quadrature over the disk (n x n cells): the beam enters along +x and leaves at 2theta.
// Independent of the engine's formulas, which the cylinder tests hold against it.
#pragma once

#include <cmath>

namespace lkrn_test {

inline double cylinder_transmission(double muR, double two_theta_deg, int n = 500) {
    const double t = two_theta_deg * 3.14159265358979 / 180.0, ux = std::cos(t), uy = std::sin(t);
    double sum = 0.0;
    int inside = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double x = -1.0 + (i + 0.5) * 2.0 / n, y = -1.0 + (j + 0.5) * 2.0 / n;
            const double r2 = x * x + y * y;
            if (r2 >= 1.0)
                continue;
            const double in = x + std::sqrt(1.0 - y * y);
            const double pu = x * ux + y * uy, out = -pu + std::sqrt(pu * pu - r2 + 1.0);
            sum += std::exp(-muR * (in + out));
            ++inside;
        }
    return sum / inside;
}

} // namespace lkrn_test
