// The magnetic structure-factor vector of each reflection kept per pattern:
// the work array Mhv holds one vector per reflection number for all patterns,
// so the last pattern computed would hide the others' vectors.
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <vector>

namespace lkrn_magnetic_vectors {

inline constexpr int Max_Patterns = 80;
// Per pattern (index p - 1): three components per reflection, reflection r at 3 (r - 1).
inline std::array<std::vector<std::complex<float>>, Max_Patterns> Pattern_Mhv;

// Keeps component i (0..2) of reflection iref (1-based) of pattern ipat; the
// pattern's row is sized once to reflections entries.
inline void Store(int ipat, int iref, std::size_t reflections, std::size_t i,
                  std::complex<float> v) {
    if (ipat < 1 || ipat > Max_Patterns || iref < 1)
        return;
    auto &row = Pattern_Mhv[static_cast<std::size_t>(ipat - 1)];
    const std::size_t at = 3 * static_cast<std::size_t>(iref - 1) + i;
    if (row.size() <= at) {
        if (3 * reflections <= at)
            return;
        row.assign(3 * reflections, {});
    }
    row[at] = v;
}

// Component i of reflection iref of pattern ipat, or none when never stored.
inline const std::complex<float> *Find(int ipat, int iref, std::size_t i) {
    if (ipat < 1 || ipat > Max_Patterns || iref < 1)
        return nullptr;
    const auto &row = Pattern_Mhv[static_cast<std::size_t>(ipat - 1)];
    const std::size_t at = 3 * static_cast<std::size_t>(iref - 1) + i;
    return at < row.size() ? &row[at] : nullptr;
}

inline void Clear() {
    for (auto &r : Pattern_Mhv)
        r.clear();
}

} // namespace lkrn_magnetic_vectors
