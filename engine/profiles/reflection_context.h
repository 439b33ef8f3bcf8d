// What every powder family does alike for one reflection and one point: the
// reflection's indices (with its propagation vector), metric, 1/d^2, s^2, F^2
// by phase type and preferred orientation; the sink that collects its
// intensity-weighted derivative entries and stores them in its overlap slot;
// the listing line of a width that had to be fixed; and at the point, the map
// from parameter number to the peak quantity it moves and the sum of the
// entries times their sensitivities. Each family adds only its positions,
// widths, shape and their sensitivities. Internal to the folder.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/shapes/peak_functions.h"
#include "library/foundation/vec3.h"

namespace lkrn_reflection_context {

inline constexpr float Deg2 = 114.59155f; // 2 * 180/pi: 2theta in degrees from theta

using lkrn_model_slots::Pattern_Slot;
using lkrn_model_slots::Phase_Slot;
inline const auto &phase_table = lkrn_engine_tables::Phase_Param_Table;
inline const auto &pattern_table = lkrn_engine_tables::Pattern_Globals;

struct Reflection_Context {
    int k = 0, q = 0, ph = 0;                       // reflection, pattern, phase (1-based)
    std::size_t kk = 0, qq = 0, pp = 0;             // their indices
    std::size_t s = 0;                              // overlap slot, k modulo MaxOVERL
    int component = 0;                              // wavelength component
    int kv = 0;                                     // propagation vector, 0 for none
    int code = 0;                                   // profile code Npr
    float h[3] = {};                                // real indices, propagation vector added
    float A = 0, B = 0, C = 0, D = 0, E = 0, F = 0; // 1/d^2 = A h^2 + ... + F hk
    lkrn_vec3::Mat3 metric{};                       // the same as a quadratic form
    float Q = 0;                                    // 1/d^2
    float s2 = 0;                                   // (sin theta / lambda)^2 = Q/4
    // The reflection's individual terms (five slots from c0), zero without.
    bool special = false;
    int c0 = 0;
    float individual[5] = {};
};

// Zeroes DERIV and fills c for reflection k of pattern q; false when its phase
// does not contribute to the pattern (nothing further is stored then).
bool begin_reflection(int k, int q, Reflection_Context &c);
struct Quantity_Map;
// The same after the family's quantity map is brought up to date: built anew
// at the first reflection of a pass and whenever it is stale.
bool begin_reflection(int k, int q, Reflection_Context &c, Quantity_Map &map, void (*build)(int q));
// Reads the reflection's individual terms into c.
void load_individual_terms(Reflection_Context &c);

// A phase with a layer axis broadens the reflections off the axis' own rows:
// true for those, with hgg = h_axis g^2 (g the axis' reciprocal length).
bool layer_term(const Reflection_Context &c, float &hgg);

// The Bragg angle of a constant-wavelength reflection: TANN, TANN2 and the
// d-spacing (REFS column 4) are stored. False beyond 2theta = 180.
struct Cw_Angles {
    float lambda = 0, sin2 = 0, cos2 = 0, tant = 0, cost = 0, theta = 0, sin2t = 0, cos2t = 0;
    float tan2t = 0;
};
bool cw_angles(const Reflection_Context &c, Cw_Angles &a);
// A constant-wavelength reflection in full: begin_reflection, its Bragg angle
// and its individual terms; false when it gives no peak.
bool begin_cw_reflection(int k, int q, Reflection_Context &c, Cw_Angles &a, Quantity_Map &map,
                         void (*build)(int q));

// How a family takes F^2: the types it computes and how, and what it does
// with a type it has no intensity for (nullptr: F^2 = 0).
struct F2_Rules {
    bool (*computed)(int jbt);
    void (*compute)(const Reflection_Context &c, float &F2);
    void (*other)(int jbt);
};
// The computed types through the installed structure-factor routine.
F2_Rules installed_f2(void (*other)(int jbt));
// F^2 of the reflection (the integrated-intensity types ±2, ±3 as stored),
// kept in FF.
float phase_f2(const Reflection_Context &c, const F2_Rules &rules);

// A profile-matching phase of fixed scale (|Jbt| 2) that keeps its atoms
// starts its extracted intensities from their structure factors: the
// reflection list gives such a phase's reflections this mark in FF, and
// phase_f2 replaces it by the family's own nuclear F^2 at the first pass.
inline constexpr float From_Atoms = -1.0f;
// True while a reflection of pattern q still has the mark.
bool Extraction_From_Atoms(int q);

// The intensity factor times the preferred orientation and further
// corrections of the data kind (CORR keeps them; DERIV is scaled with them).
enum class Data_Kind { Constant_Wavelength, Time_Of_Flight, Energy_Dispersive };
float oriented_intensity(const Reflection_Context &c, Data_Kind kind, float F2, float sin2 = 0.0f);

// The value a negative squared Gaussian width (or a negative Lorentzian one)
// is held at. A width at or below it is held, not refined: its peak no longer
// moves with the width parameters, which then get no derivative from it.
inline constexpr float Width_Floor = 1.0e-10f;
inline bool width_held(float width) {
    return !(width > Width_Floor);
}

// Fixes a negative width: the flag becomes -1 and the run listing has the
// text, the position in F8.3 (2theta or energy), " for phase no. ", the phase
// in I4 and the fixing text.
void report_negative_width(int &flag, const char *what, float at, int ph, const char *fix);
// The time-of-flight line: the width itself in F8.3 and " at TOF:" with the
// time in F14.4 before the fixing text.
void report_negative_width_tof(int &flag, const char *what, float width, int ph, float tof,
                               const char *fix);

// dQ/dh, dQ/dk, dQ/dl at the reflection's indices.
void metric_gradient(const Reflection_Context &c, float dq[3]);

// Entries I * d(peak quantity)/d(value) of one reflection, each times the
// value's multiplier, into DERIV; store() copies them to the reflection's
// overlap slot of DERSTO for the point routine.
class Derivative_Sink {
public:
    explicit Derivative_Sink(const Reflection_Context &c);
    int npar() const { return npar_; }
    void add(int n, float mu, float value) {
        if (n > 0 && n <= npar_)
            D_[n - 1] += mu * value;
    }
    void slot(int sl, float value) {
        add(phase_table.number(c_.ph, sl, c_.q), phase_table.multiplier(c_.ph, sl, c_.q), value);
    }
    void glob(int sl, float value) {
        add(pattern_table.number(c_.q, sl), pattern_table.multiplier(c_.q, sl), value);
    }
    // I / scale, when the scale is not zero.
    void scale(float I);
    // The six metric coefficients, dQ times Bc, and the propagation vector's
    // components through dQ/dh times their multipliers.
    void metric(float Bc);
    // The six metric coefficients alone.
    void cell(float Bc);
    // The hkl-dependent shifts, dshift times f, for a phase with a shift model.
    void shifts(const std::array<float, 21> &dshift, float f);
    // The constant-wavelength position terms: zero, the two displacement
    // terms and the wavelength.
    void cw_position(const Cw_Angles &a, float I);
    // The four asymmetry coefficients, below the asymmetry limit.
    void cw_asymmetry(const Cw_Angles &a, float I);
    void store() const;
    // When overlap slot s of DERSTO was last stored: a count of all stores,
    // 0 for a slot not stored since the slots were sized.
    static std::uint64_t stored_at(std::size_t s) {
        return s < store_stamps.size() ? store_stamps[s] : 0;
    }

private:
    static inline std::vector<std::uint64_t> store_stamps;
    static inline std::uint64_t stores = 0;
    const Reflection_Context &c_;
    float *D_;
    int npar_;
};

// Per phase, the peak quantity (a family's own enumeration) each parameter
// number moves; rebuilt for the pattern in hand and for each run (every map
// follows the parameter numbers of one run: the run reset marks them all
// stale).
struct Quantity_Map {
    Quantity_Map();
    Quantity_Map(const Quantity_Map &) = delete;
    Quantity_Map &operator=(const Quantity_Map &) = delete;
    std::vector<std::uint8_t> map; // [phase - 1] x MaxPARAM
    int pattern = 0;
    int params = 0;
    // Counts the changes of the map, for what is laid out after it.
    std::uint64_t version = 0;
    void reset(int q, std::uint8_t fill);
    bool stale(int q) const;
    void set(int ph, int n, std::uint8_t what) {
        if (n >= 1 && n <= params && map[index(ph, n)] != what) {
            map[index(ph, n)] = what;
            ++version;
        }
    }
    // The first rule that names a parameter decides its quantity.
    void set_if_free(int ph, int n, std::uint8_t what, std::uint8_t free) {
        if (n >= 1 && n <= params && map[index(ph, n)] == free && free != what) {
            map[index(ph, n)] = what;
            ++version;
        }
    }
    const std::uint8_t *row(int ph) const { return map.data() + index(ph, 1); }
    // Resets the map for pattern q, then mark(ph, slot) for every phase, where
    // slot(s, what) marks what the phase's slot s moves.
    template <class Mark> void rebuild(int q, std::uint8_t fill, Mark mark) {
        reset(q, fill);
        for (int ph = 1; ph <= lkrn_engine_tables::Max_Phases; ++ph)
            mark(ph,
                 [&](int s, std::uint8_t what) { set(ph, phase_table.number(ph, s, q), what); });
    }
    // The individual terms of the reflection move the given quantities.
    void mark_individual(const Reflection_Context &c, const std::uint8_t what[5]);

private:
    std::size_t index(int ph, int n) const {
        return static_cast<std::size_t>(ph - 1) * static_cast<std::size_t>(params) +
               static_cast<std::size_t>(n - 1);
    }
};

// The metric coefficients and propagation-vector components move `metric`,
// Asym1 and Asym3 `asy_a`, Asym2 and Asym4 `asy_b`, the pattern's zero,
// displacements and wavelength `position`.
void mark_metric_and_position(Quantity_Map &map, int ph, int q, std::uint8_t metric,
                              std::uint8_t asy_a, std::uint8_t asy_b, std::uint8_t position);

// The point's DERIV, zeroed when the pattern is refined.
inline float *begin_point(int q) {
    float *D = lkrn_work_arrays::Work_Arrays.DERIV.data();
    if (std::abs(lkrn_engine_tables::Job(q)) < 2)
        for (int n = 0; n < lkrn_run_globals::Refined_Parameter_Count; ++n)
            D[n] = 0.0f;
    return D;
}
// The same, with the family's quantity map brought up to date when the point
// refines (the pattern refined and parameters refined), which it returns.
template <class Map> bool begin_point(int q, Map &map, void (*build)(int q)) {
    const bool refine =
        std::abs(lkrn_engine_tables::Job(q)) < 2 && lkrn_run_globals::Refined_Parameter_Count > 0;
    begin_point(q);
    if (refine && map.stale(q))
        build(q);
    return refine;
}
// DERIV(n) += DERSTO(s, n) w S[quantity of n] for the refined parameters.
inline void add_sensitivities(std::size_t s, const std::uint8_t *quantities, float w,
                              const float *S) {
    auto &wk = lkrn_work_arrays::Work_Arrays;
    const int npar = lkrn_run_globals::Refined_Parameter_Count;
    const std::size_t O = static_cast<std::size_t>(lkrn_run_dimensions::Run_Dimensions.MaxOVERL);
    const float *row = wk.DERSTO.data() + s;
    float *D = wk.DERIV.data();
    for (int n = 0; n < npar; ++n) {
        const float e = row[static_cast<std::size_t>(n) * O];
        if (e != 0.0f)
            D[n] += e * w * S[quantities[n]];
    }
}

// The asymmetry of the constant-wavelength families, S_A(z) = (a1 Fa + a2
// Fb)/tan(theta) + (a3 Fa + a4 Fb)/tan(2theta), and A = 1 - S_A (1.0e-4 at the
// least); a1..a4 are the phase's Asym1..4.
inline float asymmetry_factor(float a1, float a2, float a3, float a4, float z, float tant,
                              float tan2t, float &Fa, float &Fb, float &S_A) {
    lkrn_peak_functions::Asym_Fa_Fb(z, Fa, Fb);
    S_A = (a1 * Fa + a2 * Fb) / tant + (a3 * Fa + a4 * Fb) / tan2t;
    const float A = 1.0f - S_A;
    return A <= 0.0f ? 1.0e-4f : A;
}
inline float asymmetry_factor(int ph, int q, float z, float tant, float tan2t, float &Fa, float &Fb,
                              float &S_A) {
    return asymmetry_factor(
        phase_table.value(ph, Phase_Slot::Asym1, q), phase_table.value(ph, Phase_Slot::Asym2, q),
        phase_table.value(ph, Phase_Slot::Asym3, q), phase_table.value(ph, Phase_Slot::Asym4, q), z,
        tant, tan2t, Fa, Fb, S_A);
}
// dS_A/dz.
inline float asym_slope(float z, float a1, float a2, float a3, float a4, float tt, float tt2) {
    const float e = std::exp(-z * z);
    const float fa = 2.0f * z * e;
    const float dfa = 2.0f * e * (1.0f - 2.0f * z * z);
    const float dfb = dfa * (4.0f * z * z - 3.0f) + fa * 8.0f * z;
    return (a1 * dfa + a2 * dfb) / tt + (a3 * dfa + a4 * dfb) / tt2;
}

} // namespace lkrn_reflection_context
