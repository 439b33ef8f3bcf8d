#include "engine/model/setup_tables.h"

#include <cstdint>

#include "engine/model/reflection_tables.h"
#include "engine/model/work_arrays.h"

namespace lkrn_setup_tables {

void Reset_Setup_Tables() {
    Xray_Pattern = {};
    Background_File = {};
    Corr_Form = {};
    Anomalous_Index = {};
    // The profiles were counted in the engine's memory figure when allocated.
    lkrn_work_arrays::Allocated_Bytes -=
        static_cast<std::int64_t>(4 * Background_Profiles.values.size());
    Background_Profiles = {};
    for (auto &w : lkrn_reflection_tables::Pattern_Working)
        w.Correction = {};
}

} // namespace lkrn_setup_tables
