// Tables of the profile routines that the run set-up fills: whether a phase's
// equivalent reflections come from its reduced operators alone, and the
// additional background profiles of each pattern, the cell volumes. Cleared by Reset_Run_State.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "engine/model/engine_tables.h"

namespace lkrn_engine_tables {

// Per phase, index ph - 1: the preferred-orientation averages run over the
// reduced operators only.
inline std::array<bool, Max_Phases> Reduced_Ops_Flag{};

// Additional background profiles, one value per point, profile (1..10) and
// pattern: value(i, j, p) at (i - 1) + points * (j - 1) of profiles[p - 1].
inline constexpr int Max_Background_Profiles = 10;
struct Bkg_Profile_Table_Type {
    std::array<std::vector<float>, Max_Patterns> profiles;
    std::array<int, Max_Patterns> points{};
    float value(int i, int j, int p) const {
        const std::size_t q = static_cast<std::size_t>(p - 1);
        return profiles[q][static_cast<std::size_t>(i - 1) +
                           static_cast<std::size_t>(points[q]) * static_cast<std::size_t>(j - 1)];
    }
};
inline Bkg_Profile_Table_Type Bkg_Profile_Table;

// Cell volume of a phase per pattern and its e.s.d., [ph - 1][p - 1], as the
// run set-up and the cycle results keep it (time-of-flight extinction).
inline std::array<std::array<std::array<float, 2>, Max_Patterns>, Max_Phases> Phase_Cell_Volume{};

} // namespace lkrn_engine_tables
