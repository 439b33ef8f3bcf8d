/*
 * Empties the per-pattern set-up tables at a run reset, including each pattern's intensity
 * correction; Temperature_From_File and Temperature_File stay untouched.
 */
#include "engine/model/setup_tables.h"

#include "engine/model/reflection_tables.h"

namespace lkrn_setup_tables {

void Reset_Setup_Tables() {
    Xray_Pattern = {};
    Background_File = {};
    Corr_Form = {};
    Anomalous_Index = {};
    Background_Profiles = {};
    for (auto &w : lkrn_reflection_tables::Pattern_Working)
        w.Correction = {};
}

} // namespace lkrn_setup_tables
