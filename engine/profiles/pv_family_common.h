// What the pseudo-Voigt, asymmetric and energy-dispersive families share
// beyond the common reflection context: the peak quantities their point
// routines weigh, the slope of the asymmetry factor and the peak position of
// the pseudo-Voigt and asymmetric point routines. Internal to the folder.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/model/engine_tables.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/peak_shape.h"
#include "engine/profiles/reflection_context.h"
#include "engine/profiles/shapes/peak_functions.h"

namespace lkrn_pv_family {

namespace et = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;
namespace pf = lkrn_peak_functions;
namespace ps = lkrn_peak_shape;
using namespace lkrn_reflection_context;
using lkrn_model_slots::Atom_Slot;

// Whether S_L or D_L of the phase is refined: prof_val works out their slopes
// only then.
inline bool asymmetry_refined(int ph, int q) {
    return phase_table.number(ph, Phase_Slot::SL_Asym, q) > 0 ||
           phase_table.number(ph, Phase_Slot::DL_Asym, q) > 0;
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

// d ln(A)/d x0 and d ln(A)/d H of the reflection in Current_Peak at overlap
// slot s; zero with the asymmetry off or A at its floor.
struct Asym_Logs {
    float dx = 0, dH = 0;
};
inline Asym_Logs asym_logs(int m, int ph, std::size_t s, float A) {
    const auto &cp = lkrn_peak_shape::Current_Peak;
    Asym_Logs r;
    if (!cp.ASYM_ON || A <= 1.0e-4f)
        return r;
    const auto &w = lkrn_work_arrays::Work_Arrays;
    const float H = cp.FWHM, z = cp.DELTA / H;
    const float dS = asym_slope(z, phase_table.value(ph, Phase_Slot::Asym1, m),
                                phase_table.value(ph, Phase_Slot::Asym2, m),
                                phase_table.value(ph, Phase_Slot::Asym3, m),
                                phase_table.value(ph, Phase_Slot::Asym4, m), w.TANN(s), w.TANN2(s));
    r.dx = dS / (H * A);
    r.dH = z * dS / (H * A);
    return r;
}

// Reflection k of pattern m at the point x, as the pseudo-Voigt and the
// asymmetric point routines see it; Current_Peak gets its phase, width,
// position, offset and the asymmetry's state and axial terms.
struct Point_Peak {
    std::size_t kk = 0, s = 0; // reflection index, overlap slot
    int ph = 0;
    float tt = 0, H = 0, tant = 0, tan2t = 0, x0 = 0, delta = 0;
};
inline Point_Peak point_peak(int m, int k, float x) {
    const auto &w = lkrn_work_arrays::Work_Arrays;
    const auto &ra = lkrn_work_arrays::Reflection_Arrays;
    auto &cp = lkrn_peak_shape::Current_Peak;
    const std::size_t qq = static_cast<std::size_t>(m - 1);
    Point_Peak p;
    p.kk = static_cast<std::size_t>(k - 1);
    p.ph = lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(p.kk, qq)).phase;
    cp.IPH = p.ph;
    p.tt = ra.REFS(p.kk, 1, qq);
    p.H = ra.REFS(p.kk, 0, qq);
    p.s = static_cast<std::size_t>(k % lkrn_run_dimensions::Run_Dimensions.MaxOVERL);
    p.tant = w.TANN(p.s);
    p.tan2t = w.TANN2(p.s);
    cp.ASYM_ON = p.tt <= et::AsyLim(m);
    cp.FWHM = p.H;
    const float zero = pattern_table.value(m, Pattern_Slot::Zero),
                sycos = pattern_table.value(m, Pattern_Slot::SyCos),
                sysin = pattern_table.value(m, Pattern_Slot::SySin);
    const float theta = std::atan(p.tant);
    p.x0 = zero + p.tt + sysin * std::sin(2.0f * theta) +
           sycos * (et::COS2T_SHIFT(m) ? std::cos(2.0f * theta) : std::cos(theta));
    cp.X_PEAK = p.x0;
    p.delta = x - p.x0;
    cp.DELTA = p.delta;
    cp.AX_A1 = phase_table.value(p.ph, Phase_Slot::SL_Asym, m) + ra.SL_I(p.kk, qq);
    cp.AX_A2 = phase_table.value(p.ph, Phase_Slot::DL_Asym, m) + ra.DL_I(p.kk, qq);
    return p;
}

// The quantities both families mark alike, before and after their own: the
// Gaussian widths first; the metric, the asymmetry, the propagation vectors
// and the pattern's position terms last.
inline void mark_widths(Quantity_Map &map, int ph, int q) {
    for (int s : {Phase_Slot::U, Phase_Slot::V, Phase_Slot::W, Phase_Slot::U_Lam2,
                  Phase_Slot::V_Lam2, Phase_Slot::W_Lam2, Phase_Slot::GSize})
        map.set(ph, phase_table.number(ph, s, q), Q_UVW);
}
inline void mark_metric_and_position(Quantity_Map &map, int ph, int q) {
    lkrn_reflection_context::mark_metric_and_position(map, ph, q, Q_METRIC, Q_ASY_A, Q_ASY_B,
                                                      Q_POSITION);
}

} // namespace lkrn_pv_family
