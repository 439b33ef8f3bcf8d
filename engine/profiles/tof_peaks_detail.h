// Shared between the reflection and the point routine of the time-of-flight
// family: the map from parameter number to the peak quantity it moves.
#pragma once

#include <cstdint>

#include "engine/profiles/reflection_context.h"

namespace lkrn_tof_peaks::detail {

using namespace lkrn_reflection_context;

// The quantity a parameter moves; the point routine applies its sensitivity.
enum Quantity : std::uint8_t {
    Q_INTENSITY,
    Q_SIGMA2,
    Q_GAMMA,
    Q_STRAIN,
    Q_LORSTR,
    Q_POSITION,
    Q_METRIC, // the position, and the intensity factor through d
    Q_ALPHA,
    Q_BETA,
    Q_KAPPA,
    Q_COUNT,
    Q_FREE = Q_COUNT
};

// Built for the pattern in hand; the reflections' individual terms are marked
// as they are prepared.
extern Quantity_Map quantities;
void Build_Quantity_Map(int q);

} // namespace lkrn_tof_peaks::detail
