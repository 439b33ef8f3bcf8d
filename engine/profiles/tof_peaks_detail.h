// Shared between the reflection and the point routine of the time-of-flight
// family: table access, the packed-code decoding and the map from parameter
// number to the peak quantity it moves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"

namespace lkrn_tof_peaks::detail {

namespace et = lkrn_engine_tables;

inline float pval(int ph, int s, int q) {
    return et::Phase_Param_Table.values[et::Phase_Param_Table_Type::index(ph, s, q)];
}
inline int pnum(int ph, int s, int q) {
    return et::Phase_Param_Numbers[et::Phase_Param_Table_Type::index(ph, s, q)];
}
inline float pmul(int ph, int s, int q) {
    return et::Phase_Param_Table.codes[et::Phase_Param_Table_Type::index(ph, s, q)];
}
inline float gval(int q, int s) {
    return et::Pattern_Globals.values[et::Pattern_Globals_Type::index(q, s)];
}
inline int gnum(int q, int s) {
    return et::Pattern_Param_Numbers[et::Pattern_Globals_Type::index(q, s)];
}
inline float gmul(int q, int s) {
    return et::Pattern_Globals.codes[et::Pattern_Globals_Type::index(q, s)];
}

struct Decoded {
    int h, k, l, component, phase;
};
inline Decoded decode(int code) {
    const int v = code < 0 ? -code : code;
    Decoded d;
    d.h = ((v / 65536) % 256) - 128;
    d.k = ((v / 256) % 256) - 128;
    d.l = (v % 256) - 128;
    d.component = (v / 16777216) % 8;
    const int p = code / 134217728;
    d.phase = p < 0 ? 8 - p : p;
    return d;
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
