// The sizes of counts a written pattern must give back, on the PbSO4 X-ray counts: as
// measured, normalised to their peak (1E-2..1) and to a monitor of sixty million counts
// (1E-6..1E-4), summed to 1E10, and turned below zero as a difference is, wholly or in part.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace test_support {

struct Count_Scale {
    const char *name;
    double factor, offset; // each count becomes factor * count + offset
};

// The scales of counts whose largest is peak.
inline std::vector<Count_Scale> count_scales(double peak) {
    return {
        {"measured", 1.0, 0.0},
        {"normalised_to_the_peak", 1.0 / peak, 0.0},
        {"normalised_to_a_monitor", 1.0 / 62571476.0, 0.0},
        {"summed_to_1e10", 1.0e10 / peak, 0.0},
        {"wholly_below_zero", -1.0 / peak, 0.0},
        {"difference_across_zero", 1.0 / peak, -0.02},
    };
}

// The y and sigma columns of an x y sigma file after its one line of heading.
inline void read_y_sigma(const std::filesystem::path &xye, std::vector<float> &y,
                         std::vector<float> &sigma) {
    std::ifstream in(xye);
    std::string head;
    std::getline(in, head);
    for (float a, b, c; in >> a >> b >> c;) {
        y.push_back(b);
        sigma.push_back(c);
    }
}

} // namespace test_support
