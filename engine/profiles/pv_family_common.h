// Small readers shared by the pseudo-Voigt, asymmetric and energy-dispersive
// families: the parameter tables by slot, the packed reflection code, the
// asymmetry slope and the negative-width listing line. Internal to the folder.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"

namespace lkrn_pv_family {

namespace et = lkrn_engine_tables;

inline constexpr float Deg2 = 114.59155f; // 2 * 180/pi: 2theta in degrees from theta

inline std::size_t pidx(int ph, int s, int q) {
    return et::Phase_Param_Table_Type::index(ph, s, q);
}
inline float pval(int ph, int s, int q) {
    return et::Phase_Param_Table.values[pidx(ph, s, q)];
}
inline int pnum(int ph, int s, int q) {
    return et::Phase_Param_Numbers[pidx(ph, s, q)];
}
// Whether S_L or D_L (slots 41, 42) of the phase is refined: prof_val works
// out their slopes only then.
inline bool asymmetry_refined(int ph, int q) {
    return pnum(ph, 41, q) > 0 || pnum(ph, 42, q) > 0;
}
inline float pmul(int ph, int s, int q) {
    return et::Phase_Param_Table.codes[pidx(ph, s, q)];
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
    Decoded d{};
    d.h = ((v / 65536) % 256) - 128;
    d.k = ((v / 256) % 256) - 128;
    d.l = (v % 256) - 128;
    d.component = (v / 16777216) % 8;
    const int p = code / 134217728;
    d.phase = p < 0 ? 8 - p : p;
    return d;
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
