// Per-pattern control values that the end-of-run reflection listings read and
// that no reader stores yet, and the test for the end-of-run and per-cycle
// listings a control file can ask for that the engine does not write yet.
// Index p - 1.
// Written by the reset of the run state only (read); results/ reads them
// (results).
#pragma once

#include <array>
#include <string>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "library/runtime/format.h"

namespace lkrn_end_of_run_tables {

// 0: a reflection is dropped only when its position lies inside a region.
inline lkrn_engine_tables::Pattern_Reals Excluded_Margin{};
// Low and high 2theta of the reflections saved; both 0: the limits were not
// given, and every reflection of the pattern is saved.
inline lkrn_engine_tables::Pattern_Pairs Sav_Range{};

} // namespace lkrn_end_of_run_tables
