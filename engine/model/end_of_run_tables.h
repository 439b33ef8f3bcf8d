// Per-pattern control values that the end-of-run reflection listings read and
// that no reader stores yet, and the test for the end-of-run and per-cycle
// listings a control file can ask for that the engine does not write yet.
// Index p - 1.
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

// One line naming the first listing the run asks for that is not written
// yet (the analysis of the refinement); empty when the run asks for none. The
// set-up stops the run with it.
inline std::string Unavailable_Result_Blocks(int nph, int npatt) {
    namespace t = lkrn_engine_tables;
    (void)nph;
    for (int p = 1; p <= npatt && p <= t::Max_Patterns; ++p) {
        const std::size_t q = static_cast<std::size_t>(p - 1);
        if (t::Pattern_Flag[q] == 0)
            continue;
        if (t::Ana[q] != 0)
            return " => Pattern " + lkrn_runtime::int_text(p) +
                   ": the analysis of the refinement (Ana) is not available in this build";
    }
    return {};
}

} // namespace lkrn_end_of_run_tables
