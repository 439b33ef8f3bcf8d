// Shared between the reflection and the point routine of the time-of-flight
// family: table access, the packed-code decoding and the map from parameter
// number to the peak quantity it moves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/run_dimensions.h"

namespace lkrn_tof_peaks::detail {

namespace et = lkrn_engine_tables;

using lkrn_model_slots::Pattern_Slot;
using lkrn_model_slots::Phase_Slot;
inline const auto &phase_table = et::Phase_Param_Table;
inline const auto &pattern_table = et::Pattern_Globals;

using Decoded = lkrn_packed_hkl::Unpacked_Hkl;
inline Decoded decode(int code) {
    return lkrn_packed_hkl::Unpack_Hkl(code);
}

// The quantity a parameter moves; the point routine applies its sensitivity.
enum Quantity : std::uint8_t {
    Q_INTENSITY,
    Q_SIGMA2,
    Q_GAMMA,
    Q_STRAIN,
    Q_LORSTR,
    Q_POSITION,
    Q_ALPHA,
    Q_BETA,
    Q_KAPPA,
    Q_COUNT,
    Q_FREE = Q_COUNT
};

// [phase - 1] x MaxPARAM, built for pattern map_pattern.
extern std::vector<std::uint8_t> quantity_map;
extern int map_pattern;
void Build_Quantity_Map(int q);
// A reflection's individual parameter moves the given quantity.
void Mark_Individual(int ph, int n, Quantity what);

inline std::uint8_t quantity_of(int ph, int n) {
    namespace rd = lkrn_run_dimensions;
    const std::size_t P = static_cast<std::size_t>(rd::Run_Dimensions.MaxPARAM);
    return quantity_map[static_cast<std::size_t>(ph - 1) * P + static_cast<std::size_t>(n - 1)];
}

} // namespace lkrn_tof_peaks::detail
