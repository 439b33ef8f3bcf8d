/*
 * Derives the time window of one reflection from the peak columns of REFS, so Calc_Peaks_TOF has
 * to have filled them first.
 */
#include "engine/profiles/tof_peak_span.h"

#include <cstddef>

#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/work_arrays.h"

namespace lkrn_tof_peak_span {

Tof_Span Tof_Peak_Span(int q, int k, int npr) {
    namespace et = lkrn_engine_tables;
    const auto &ra = lkrn_work_arrays::Reflection_Arrays;
    const std::size_t qq = static_cast<std::size_t>(q - 1), kk = static_cast<std::size_t>(k - 1);
    const float H = ra.REFS(kk, 0, qq), T0 = ra.REFS(kk, 1, qq), d = ra.REFS(kk, 3, qq);
    const float wdt = et::Wdt(q);
    Tof_Span s;
    // Code 10 already has its zeros blended into the stored time; adding them again would shift
    // the peak.
    s.centre = npr == 10 ? T0
                         : et::Pattern_Globals.value(q, lkrn_model_slots::Pattern_Slot::Zero) +
                               lkrn_resolution_tables::Irf_Parameters[qq].Zero_i + T0 +
                               et::Dtt2_Effective(q) * d * d;
    // 1.3862944 = ln 4: twice the half-decay length of each exponential.
    s.left = npr == 7 ? wdt * H : wdt * (H + 1.3862944f / ra.REFS(kk, 4, qq));
    // With wdt = 5, H = 10 and a rate of 0.1, the reach is 5 * (10 + 13.86) = 119.3. Code 7 stores
    // rates of 0, which must not divide.
    s.right = npr == 7 ? wdt * H : wdt * (H + 1.3862944f / ra.REFS(kk, 5, qq));
    return s;
}

} // namespace lkrn_tof_peak_span
