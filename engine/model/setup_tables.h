// What the run set-up derives per pattern from the control file and keeps for
// the cycles: the X-ray and background-file flags, the form of the analytic
// intensity correction, the anomalous-dispersion column, and the additional
// background profiles. Index p - 1 for a pattern.
// Written by setup/ (set-up).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/model/numbered.h"

namespace lkrn_setup_tables {

using lkrn_numbered::Numbered;

inline constexpr int Max_Patterns = 80;
inline constexpr int Max_Background_Profiles = 10;

// The pattern is an X-ray pattern (Job 0 or 2).
inline Numbered<bool, Max_Patterns> Xray_Pattern{};
// The initial background is read from the pattern's .bac file (Nba written
// as 1, -2 or -3).
inline Numbered<bool, Max_Patterns> Background_File{};
// Cor 2, kind 2: 1 polynomial in x, 2 incident-spectrum form. The kind, the
// count and the two tables are the pattern's Correction table
// (reflection_tables.h: type_code, n, y = first table, x = second table).
inline Numbered<int, Max_Patterns> Corr_Form{};
// Column 1..5 of the anomalous-dispersion table, 0 for neutron patterns.
inline Numbered<int, Max_Patterns> Anomalous_Index{};

// Additional background profiles, value of point i (1-based) of profile k of
// pattern p at profile_index(i, k, p); allocated once per run, zero-filled.
struct Background_Profiles_Type {
    std::vector<float> values;
    std::size_t points = 0, profiles = 0, patterns = 0;
    bool allocated() const { return !values.empty(); }
    std::size_t index(int i, int k, int p) const {
        return static_cast<std::size_t>(i - 1) +
               points *
                   (static_cast<std::size_t>(k - 1) + profiles * static_cast<std::size_t>(p - 1));
    }
    float &at(int i, int k, int p) { return values[index(i, k, p)]; }
};
inline Background_Profiles_Type Background_Profiles;

// Set by the sequential mode from its "-temp" option before the control file
// is read; kept across the reset of the run state.
inline bool Temperature_From_File = false;
inline std::string Temperature_File; // 512 characters at most

// Clears every per-run item above and the intensity-correction tables.
void Reset_Setup_Tables();

} // namespace lkrn_setup_tables
