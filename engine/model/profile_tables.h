// Tables of the profile routines that the run set-up fills: whether a phase's
// equivalent reflections come from its reduced operators alone, and the
// additional background profiles of each pattern, the cell volumes. Cleared by Reset_Run_State.
// Written by setup/ (set-up); profiles/ reads them (cycle).
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/numbered.h"

namespace lkrn_engine_tables {

using lkrn_numbered::Numbered;

// Per phase, index ph - 1: the preferred-orientation averages run over the
// reduced operators only.
inline Numbered<bool, Max_Phases> Reduced_Ops_Flag{};

// Cell volume of a phase per pattern and its e.s.d., [ph - 1][p - 1], as the
// run set-up and the cycle results keep it (time-of-flight extinction).
inline Numbered<Numbered<std::array<float, 2>, Max_Patterns>, Max_Phases> Phase_Cell_Volume{};

} // namespace lkrn_engine_tables
