// The caches of the constant-wavelength profile pass (lkrn_cw_profiles), in
// one record with one reset: each holds what a point or a reflection would
// otherwise work out again, keyed so that a stale entry is never read. What
// makes each stale is said at its field. The run reset (Register_Run_Reset)
// empties all of them, so that a run in a process that ran others gives the
// numbers of the same run alone. Private to cw_profiles.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/profiles/peak_shape.h"
#include "engine/profiles/reflection_context.h"

namespace lkrn_cw_profiles::detail {

// What a parameter number moves, per phase; the point routine picks the
// sensitivity of that quantity.
enum Quantity : std::uint8_t {
    Q_INTENSITY,
    Q_UVW,
    Q_UVW_RIGHT,
    Q_STRAIN,
    Q_GAUSIZ,
    Q_Z,
    Q_X,
    Q_Y,
    Q_SHAPE1,
    Q_SIZE,
    Q_ETA_RIGHT,
    Q_SL,
    Q_DL,
    Q_POSITION,
    Q_METRIC,
    Q_ASY_A,
    Q_ASY_B,
    Q_SPECIAL_HG2,
    Q_SPECIAL_HL,
    Q_SPECIAL_SHIFT,
    Q_SPECIAL_U,
    Q_SPECIAL_Y,
    Q_NONE,
    Q_COUNT
};

// The zero and displacements of the pattern, with the phase's own.
struct Peak_Offsets {
    float zero = 0, sysin = 0, sycos = 0;
    float at(float tt, float sin2t, float cdisp) const {
        return tt + zero + sysin * sin2t + sycos * cdisp;
    }
};

// What a point reads of each phase for every reflection in its window, taken
// from the tables once a point.
struct Phase_Terms {
    int code = 0;
    float shape1 = 0, Xp = 0, Yp = 0, zmix = 0, SL = 0, DL = 0;
    float a1 = 0, a2 = 0, a3 = 0, a4 = 0, scale = 0;
    Peak_Offsets offsets;
    lkrn_peak_shape::Shape_Values *sv = nullptr;
    // The axial-asymmetry slopes wanted.
    bool asymmetry_slopes = false;
    // Whether the shape may take the short way out of the window: not the
    // split and Pearson VII shapes, whose window test needs more or which do
    // more before it.
    bool short_way = false;
};

// The slopes of the TCH width and mixing in the Gaussian and Lorentzian
// widths, kept per overlap slot: they are the reflection's, not the point's,
// and are worked out again only when the widths they came from change.
struct Tch_Slopes {
    std::uint32_t HG = 0, HL = 0, H = 0;
    bool ready = false;
    float dHG = 0, dHL = 0, deG = 0, deL = 0;
};

// The refined parameters of a phase grouped by the quantity each moves, so
// that a point adds a reflection's entries a run of one sensitivity at a
// time; each reflection's DERSTO row is copied into that order once.
struct Quantity_Run {
    int begin = 0, end = 0;
    std::uint8_t quantity = Q_NONE;
};
struct Phase_Order {
    bool built = false;
    std::uint64_t version = 0;
    int npar = 0;
    bool asymmetry_refined = false;
    std::vector<int> order; // parameter index, -1 for none
    std::vector<Quantity_Run> runs;
};

// Per overlap slot, the reflection whose DERSTO row is held in its phase's
// order, and when that row was stored.
struct Ordered_Row {
    int k = 0, q = 0, ph = 0;
    std::uint64_t version = 0, stored = 0;
    bool ready = false;
};

// The point's DERIV in the order of the phase in hand.
struct Ordered_Deriv {
    std::vector<float> values;
    const Phase_Order *order = nullptr;
    void leave(float *D) {
        if (order == nullptr)
            return;
        for (std::size_t j = 0; j < order->order.size(); ++j)
            if (order->order[j] >= 0)
                D[order->order[j]] = values[j];
        order = nullptr;
    }
    float *enter(const Phase_Order &o, float *D) {
        if (order != &o) {
            leave(D);
            if (values.size() < o.order.size())
                values.resize(o.order.size());
            for (std::size_t j = 0; j < o.order.size(); ++j)
                values[j] = o.order[j] < 0 ? 0.0f : D[o.order[j]];
            order = &o;
        }
        return values.data();
    }
};

// Where each overlap slot's peak lies, for the points that only learn that
// they are outside its window (two thirds of those a point visits): the
// phase of its packed indices and the angular factors of its tan(theta),
// kept while those hold bit for bit. Position, width, zeros and profile codes
// are read at each point.
struct Peak_Place {
    std::uint32_t irefs = 0, tant = 0;
    bool cos2t = false;
    int ph = 0;
    float sin2t = 0, cdisp = 0;
    // The window's half-width as an offset for the width and window of
    // width_bits and window_bits, so that the test needs no division; 0 for none.
    std::uint32_t width_bits = 0, window_bits = 0;
    float limit = 0;
    // Reflection passed_k as points of the pass of that number found it:
    // outside at every point up to x = before, or at every point from one
    // beyond its window on (gone).
    std::uint64_t passed = 0;
    int passed_k = 0;
    float before = 0;
    bool gone = false;
};

// The points of a pass come in order over reflections prepared once: the
// offset of a reflection beyond its window only grows from one point to the
// next. Each run of points in order under one pass gets its own number.
struct Pass_Follow {
    std::uint64_t pass = 0, number = 0;
    int q = 0, i = 0;
    float x = 0;
};

struct Cw_Pass_Caches {
    // Per phase, the quantity each parameter number moves. Stale when the
    // pattern or MaxPARAM changes (Quantity_Map::stale) and at the run
    // reset, which the map registers itself; its version counts the changes.
    lkrn_reflection_context::Quantity_Map quantities;
    // Per pattern, the background-point interval of the last point and that
    // point: a point before the last starts the search again from 1.
    std::array<int, lkrn_engine_tables::Max_Patterns> bkg_interval{}, bkg_last_point{};
    // Per overlap slot (MaxOVERL of them, sized again when it changes), the
    // TCH slopes of the widths they hold, bit for bit.
    std::vector<Tch_Slopes> tch;
    // Per phase, the parameters by quantity: stale when the quantity map's
    // version or the refined-parameter count changes.
    std::array<Phase_Order, lkrn_engine_tables::Max_Phases> phase_orders;
    // Per overlap slot, the slot's DERSTO row in its phase's order: stale when
    // another reflection, pattern or phase holds the slot, the phase order's
    // version changes or the row is stored again (Derivative_Sink::stored_at).
    // Laid out again when MaxOVERL or the row stride (the parameter count)
    // changes.
    std::vector<Ordered_Row> ordered_keys;
    std::vector<float> ordered_rows;
    std::size_t ordered_stride = 0;
    // The point's DERIV while it is held in a phase's order: left (written
    // back) at the end of every point and before another phase's order.
    Ordered_Deriv ordered_deriv;
    // Per overlap slot, where its peak lies: stale when the slot's packed
    // indices, tan(theta), the cos(2theta) shift or its phase change; its
    // window limit when the width or Wdt changes; its passed marks belong to
    // one pass number.
    std::vector<Peak_Place> peak_places;
    // Per phase (index = phase number), the terms of the point in hand:
    // filled at the start of every point.
    std::array<Phase_Terms, lkrn_engine_tables::Max_Phases + 1> phases_at_point;
    // The pass and point of the last point, and the last pass number given:
    // a new number when the pass changes, the pattern changes or the points
    // go backwards; none (0) outside a pass.
    Pass_Follow pass_follow;
    std::uint64_t pass_numbers = 0;
    // D(n) wp of the point for the normal matrix: scratch, grown to the
    // parameter count.
    std::vector<float> weighted;

    Cw_Pass_Caches() = default;
    Cw_Pass_Caches(const Cw_Pass_Caches &) = delete;
    Cw_Pass_Caches &operator=(const Cw_Pass_Caches &) = delete;

    // Empties every cache but the quantity map (which resets itself).
    void reset() {
        bkg_interval.fill(0);
        bkg_last_point.fill(0);
        tch.clear();
        phase_orders.fill(Phase_Order{});
        ordered_keys.clear();
        ordered_rows.clear();
        ordered_stride = 0;
        ordered_deriv = Ordered_Deriv{};
        peak_places.clear();
        phases_at_point.fill(Phase_Terms{});
        pass_follow = Pass_Follow{};
        pass_numbers = 0;
        weighted.clear();
    }
};

inline Cw_Pass_Caches Pass_Caches;

} // namespace lkrn_cw_profiles::detail
