// Small readers shared by the pseudo-Voigt, asymmetric and energy-dispersive
// families: the parameter tables by slot, the packed reflection code, the
// asymmetry slope and the negative-width listing line. Internal to the folder.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/run_dimensions.h"

namespace lkrn_pv_family {

namespace et = lkrn_engine_tables;

inline constexpr float Deg2 = 114.59155f; // 2 * 180/pi: 2theta in degrees from theta

using lkrn_model_slots::Atom_Slot;
using lkrn_model_slots::Pattern_Slot;
using lkrn_model_slots::Phase_Slot;
inline const auto &phase_table = et::Phase_Param_Table;
inline const auto &pattern_table = et::Pattern_Globals;

// Whether S_L or D_L of the phase is refined: prof_val works out their slopes
// only then.
inline bool asymmetry_refined(int ph, int q) {
    return phase_table.number(ph, Phase_Slot::SL_Asym, q) > 0 ||
           phase_table.number(ph, Phase_Slot::DL_Asym, q) > 0;
}

using Decoded = lkrn_packed_hkl::Unpacked_Hkl;
inline Decoded decode(int code) {
    return lkrn_packed_hkl::Unpack_Hkl(code);
}

// dS_A/dz of S_A(z) = (a1 Fa + a2 Fb)/tt + (a3 Fa + a4 Fb)/tt2, with
// Fa' = 2(1 - 2z^2) e^(-z^2) and Fb' = Fa'(4z^2 - 3) + 8z Fa.
inline float asym_slope(float z, float a1, float a2, float a3, float a4, float tt, float tt2) {
    const float e = std::exp(-z * z);
    const float fa = 2.0f * z * e;
    const float dfa = 2.0f * e * (1.0f - 2.0f * z * z);
    const float dfb = dfa * (4.0f * z * z - 3.0f) + fa * 8.0f * z;
    return (a1 * dfa + a2 * dfb) / tt + (a3 * dfa + a4 * dfb) / tt2;
}

// What a refined parameter moves; the point routine picks the sensitivity of
// that quantity. One table per phase, rebuilt for the pattern in hand.
enum Quantity : std::uint8_t {
    Q_INTENSITY,
    Q_UVW,
    Q_STRAIN,
    Q_Z,
    Q_X,
    Q_Y,
    Q_SHAPE1,
    Q_SIZE,
    Q_SL,
    Q_DL,
    Q_POSITION,
    Q_METRIC,
    Q_ASY_A,
    Q_ASY_B,
    Q_SPECIAL_HG2,
    Q_SPECIAL_HL,
    Q_SPECIAL_SHIFT,
    Q_COUNT
};

struct Quantity_Map {
    std::vector<std::uint8_t> map; // [phase - 1] x MaxPARAM
    int pattern = 0;
    int params = 0;
    void reset(int q) {
        params = lkrn_run_dimensions::Run_Dimensions.MaxPARAM;
        map.assign(static_cast<std::size_t>(et::Max_Phases) * static_cast<std::size_t>(params),
                   Q_INTENSITY);
        pattern = q;
    }
    bool stale(int q) const {
        return pattern != q || params != lkrn_run_dimensions::Run_Dimensions.MaxPARAM;
    }
    void set(int ph, int n, Quantity what) {
        if (n >= 1 && n <= params)
            map[static_cast<std::size_t>(ph - 1) * static_cast<std::size_t>(params) +
                static_cast<std::size_t>(n - 1)] = what;
    }
    const std::uint8_t *row(int ph) const {
        return map.data() + static_cast<std::size_t>(ph - 1) * static_cast<std::size_t>(params);
    }
};

// " => ... at 2theta: " (or "Energy: "), the angle in F8.3, " for phase no. ",
// the phase in I4 and the fixing text, on the run listing.
void negative_width_line(const char *what, float at, int ph, const char *fix);

} // namespace lkrn_pv_family
