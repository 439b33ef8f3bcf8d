/*
 * Prepares one reflection of one pattern for the peak calculations and stores the derivative row
 * they build. begin_reflection clears the shared DERIV row, unpacks the indices and computes
 * 1/d^2; cw_angles turns that into angles, and phase_f2 and oriented_intensity give the intensity.
 * A Derivative_Sink then adds entries to DERIV, and its store() copies the row into the
 * reflection's overlap slot of DERSTO. DERIV is one global row, so a reflection must be stored
 * before the next one is begun. Quantity maps are rebuilt when the pattern or the parameter limit
 * changes.
 */
#include "engine/profiles/reflection_context.h"

#include "engine/profiles/profile_pass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string_view>

#include "engine/model/packed_hkl.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/cw_profiles.h"
#include "engine/profiles/powder_f2.h"
#include "engine/profiles/preferred_orientation.h"
#include "engine/profiles/shapes/peak_functions.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_reflection_context {

namespace {
namespace et = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;

// The largest theta of a generated reflection (89.5 degrees in radians).
constexpr float Theta_Max = 1.5620697f;

// Held in a function so that the list exists when the first Quantity_Map constructor runs, even
// during static initialisation of another source file. It keeps bare pointers, so a registered map
// must live until the last run reset.
std::vector<Quantity_Map *> &quantity_maps() {
    static std::vector<Quantity_Map *> maps;
    return maps;
}
void reset_quantity_maps() {
    // Pattern numbers start at 1, so 0 makes stale() true for whichever pattern comes next.
    for (Quantity_Map *m : quantity_maps())
        m->pattern = 0;
}

std::size_t overlap_slots() {
    return static_cast<std::size_t>(lkrn_run_dimensions::Run_Dimensions.MaxOVERL);
}
} // namespace

namespace {

// A metric the shifts left that is no longer a cell's gives this reflection no d and no
// position: kept, with the cell terms of its 1/d^2, for the cycles, which stop on it.
void note_metric_fault(const Reflection_Context &c) {
    auto &f = lkrn_profile_pass::First_Reflection_Fault;
    // Only the first fault is kept; a non-zero pattern marks the record as taken.
    if (f.pattern != 0)
        return;
    f = {};
    f.what = "1/d^2";
    f.value = c.Q;
    f.pattern = c.q;
    f.phase = c.ph;
    f.code = c.code;
    f.hkl = {c.h[0], c.h[1], c.h[2]};
    const float h = c.h[0], k = c.h[1], l = c.h[2];
    // The factors of the cell terms in Q, in the order of the slots from Cell_A. For (1,2,0) they
    // are 1, 4, 0, 0, 0, 2, so only A, B and F can be listed, and each only if its value is not 0.
    const float weight[6] = {h * h, k * k, l * l, k * l, h * l, h * k};
    constexpr const char *names[6] = {"Cell_A", "Cell_B", "Cell_C", "Cell_D", "Cell_E", "Cell_F"};
    for (int j = 0; j < 6 && f.n_terms < static_cast<int>(f.terms.size()); ++j)
        if (weight[j] != 0.0f && phase_table.value(c.ph, Phase_Slot::Cell_A + j, c.q) != 0.0f)
            f.terms[static_cast<std::size_t>(f.n_terms++)] = {Phase_Slot::Cell_A + j, names[j],
                                                              weight[j]};
}

} // namespace

// k and q are 1-based. On false (Contr 0) DERIV is already cleared, but only the numbers and the
// phase in c are set; the code, indices and metric still hold what they held before.
bool begin_reflection(int k, int q, Reflection_Context &c) {
    auto &w = wa::Work_Arrays;
    auto &ra = wa::Reflection_Arrays;
    float *D = w.DERIV.data();
    for (std::size_t n = 0; n < w.DERIV.size(); ++n)
        D[n] = 0.0f;
    c.k = k;
    c.q = q;
    c.kk = static_cast<std::size_t>(k - 1);
    c.qq = static_cast<std::size_t>(q - 1);
    const auto r = lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(c.kk, c.qq));
    c.ph = r.phase;
    c.pp = static_cast<std::size_t>(r.phase - 1);
    const auto &pat = et::Phase_Pattern(c.ph, q);
    if (pat.Contr == 0)
        return false;
    c.code = pat.Npr;
    c.component = r.component;
    // The slots are used in rotation: with 100 of them, reflections 1 and 101 both use slot 1, and
    // reflection 100 uses slot 0. What is stored there lasts only until the later reflection
    // overwrites it.
    c.s = static_cast<std::size_t>(k) % overlap_slots();
    c.kv = ra.IHKL(c.kk, c.qq);
    c.h[0] = static_cast<float>(r.h);
    c.h[1] = static_cast<float>(r.k);
    c.h[2] = static_cast<float>(r.l);
    // For a satellite the propagation vector is added, so the indices need not be whole: h = 1
    // with a component of 0.5 becomes 1.5.
    if (c.kv != 0)
        for (int j = 0; j < 3; ++j)
            c.h[j] += et::Kvec_Param_Table.value(c.ph, c.kv, j + 1);
    c.A = phase_table.value(c.ph, Phase_Slot::Cell_A, q);
    c.B = phase_table.value(c.ph, Phase_Slot::Cell_B, q);
    c.C = phase_table.value(c.ph, Phase_Slot::Cell_C, q);
    c.D = phase_table.value(c.ph, Phase_Slot::Cell_D, q);
    c.E = phase_table.value(c.ph, Phase_Slot::Cell_E, q);
    c.F = phase_table.value(c.ph, Phase_Slot::Cell_F, q);
    const float h = c.h[0], kk = c.h[1], l = c.h[2];
    // D, E and F multiply kl, hl and hk once, so they already contain the factor 2 of the cross
    // terms. With A = B = C = 0.0625 and the rest 0 (a cubic cell of edge 4), (1,1,1) gives Q =
    // 0.1875 and s2 = 0.046875.
    c.Q = c.A * h * h + c.B * kk * kk + c.C * l * l + c.D * kk * l + c.E * h * l + c.F * h * kk;
    c.s2 = c.Q / 4.0f;
    // The negated comparison also catches a NaN, for which Q > 0 is false; isfinite catches
    // infinity. The fault is only noted and the set-up continues.
    if (!(c.Q > 0.0f) || !std::isfinite(c.Q))
        note_metric_fault(c);
    c.metric = lkrn_vec3::Mat3{};
    c.metric(0, 0) = c.A;
    c.metric(1, 1) = c.B;
    c.metric(2, 2) = c.C;
    // The cross terms go whole into the upper triangle, so h.M.h gives Q directly. Mirroring them
    // below the diagonal without halving would count them twice.
    c.metric(1, 2) = c.D;
    c.metric(0, 2) = c.E;
    c.metric(0, 1) = c.F;
    c.special = false;
    c.c0 = 0;
    for (float &e : c.individual)
        e = 0.0f;
    return true;
}

bool begin_reflection(int k, int q, Reflection_Context &c, Quantity_Map &map,
                      void (*build)(int q)) {
    // The map is built even if this reflection does not contribute: reflection 1 may belong to a
    // phase without a contribution, and later reflections still need the map. k == 1 renews it at
    // the start of each pass.
    const bool contributes = begin_reflection(k, q, c);
    if (k == 1 || map.stale(q))
        build(q);
    return contributes;
}

// Bit 0 of SPEC_REF marks a reflection with its own five consecutive parameter slots, the first
// given by ICOD. Call it after begin_reflection, which clears these terms.
void load_individual_terms(Reflection_Context &c) {
    auto &ra = wa::Reflection_Arrays;
    c.special = (ra.SPEC_REF(c.kk, c.qq) & 1) != 0;
    c.c0 = c.special ? ra.ICOD(c.kk, c.qq) : 0;
    if (c.special)
        for (int j = 0; j < 5; ++j)
            c.individual[j] = phase_table.value(c.ph, c.c0 + j, c.q);
}

// axis % 3 and (axis + 1) % 3 are the 0-based positions of the other two indices: axis 3 gives
// h[0] and h[1]. If both round to 0 there is no layer term, and hgg is left untouched.
bool layer_term(const Reflection_Context &c, float &hgg) {
    const int axis = et::Layer_Axis(c.ph);
    if (axis < 1 || axis > 3)
        return false;
    const int o1 = static_cast<int>(std::lround(c.h[axis % 3]));
    const int o2 = static_cast<int>(std::lround(c.h[(axis + 1) % 3]));
    if (o1 == 0 && o2 == 0)
        return false;
    const float g = et::Layer_Reciprocal(c.ph)[static_cast<std::size_t>(axis - 1)];
    hgg = c.h[axis - 1] * g * g;
    return true;
}

bool cw_angles(const Reflection_Context &c, Cw_Angles &a) {
    auto &w = wa::Work_Arrays;
    a.lambda = et::Lambda(c.q)[c.component == 2 ? 1 : 0];
    // Bragg's law squared, sin^2(theta) = lambda^2 / (4 d^2). With Q = 0.1875 and lambda = 2, sin2
    // is 0.1875, so theta is about 25.7 degrees.
    a.sin2 = c.Q * a.lambda * a.lambda / 4.0f;
    // No reflection is generated beyond theta 89.5 degrees, where the width and the Lorentz
    // factor grow without bound. A peak the shifts carry there, or past 180 degrees, adds
    // nothing to any point until they bring it back: a width below 0 (no width is) tells
    // the ordering and the point routines so. Its values of the cycle before spread one
    // flat peak hundreds of degrees wide over the whole pattern, or stayed past 180. A
    // metric of no number goes on as it did, for the cycles to stop on.
    static const float sin2_max = std::sin(Theta_Max) * std::sin(Theta_Max);
    if (a.sin2 > sin2_max) {
        wa::Reflection_Arrays.REFS(c.kk, 0, c.qq) = -1.0f;
        return false;
    }
    a.cos2 = 1.0f - a.sin2;
    a.tant = std::sqrt(a.sin2 / a.cos2);
    a.cost = std::sqrt(a.cos2);
    a.theta = std::atan(a.tant);
    a.sin2t = std::sin(2.0f * a.theta);
    a.cos2t = std::cos(2.0f * a.theta);
    a.tan2t = a.sin2t / a.cos2t;
    // The tangents are kept by overlap slot and get overwritten in rotation, while d, written to
    // REFS below, is kept by reflection number.
    w.TANN(c.s) = a.tant;
    w.TANN2(c.s) = a.tan2t;
    wa::Reflection_Arrays.REFS(c.kk, 3, c.qq) = std::sqrt(1.0f / c.Q);
    return true;
}

bool begin_cw_reflection(int k, int q, Reflection_Context &c, Cw_Angles &a, Quantity_Map &map,
                         void (*build)(int q)) {
    // The order matters: a reflection without a contribution has no valid Q in c, so cw_angles
    // must not run for it.
    if (!begin_reflection(k, q, c, map, build) || !cw_angles(c, a))
        return false;
    load_individual_terms(c);
    return true;
}

namespace {
void installed_routine(const Reflection_Context &c, float &F2) {
    lkrn_powder_f2::Powder_F2(c.q, c.k, c.ph, c.h, c.s2, F2);
}
} // namespace

F2_Rules installed_f2(void (*other)(int jbt)) {
    return {lkrn_cw_profiles::Computed_Phase_Type, installed_routine, other};
}

// True while some reflection of a phase with Jbt 2 or -2 still carries the From_Atoms marker in
// FF. phase_f2 replaces the marker by the computed value, so ask before the reflections are
// calculated. The count is capped at MaxREFLX to stay inside the arrays.
bool Extraction_From_Atoms(int q) {
    const auto &ra = wa::Reflection_Arrays;
    const std::size_t qq = static_cast<std::size_t>(q - 1);
    int nref = 0;
    for (int ph = 1; ph <= et::Nph && ph <= et::Max_Phases; ++ph)
        nref += lkrn_reflection_tables::phase_in_pattern(ph, q).NREF_PH;
    nref = std::min(nref, lkrn_run_dimensions::Run_Dimensions.MaxREFLX);
    for (int k = 0; k < nref; ++k) {
        const std::size_t kk = static_cast<std::size_t>(k);
        const int ph = lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(kk, qq)).phase;
        if (ph >= 1 && ph <= et::Max_Phases && std::abs(et::Phase_Header(ph).Jbt) == 2 &&
            ra.FF(kk, qq) == From_Atoms)
            return true;
    }
    return false;
}

// The first matching rule wins. For Jbt 2 or -2 the marker makes the atoms supply F2 once; the
// result overwrites the marker in FF, so later calls read it back as a stored value. Jbt 3 and -3
// read FF without testing for the marker. If no rule sets F2, 0 is stored.
float phase_f2(const Reflection_Context &c, const F2_Rules &rules) {
    auto &ra = wa::Reflection_Arrays;
    const int jbt = et::Phase_Header(c.ph).Jbt;
    float F2 = 0.0f;
    if (rules.computed(jbt))
        rules.compute(c, F2);
    else if ((jbt == 2 || jbt == -2) && ra.FF(c.kk, c.qq) == From_Atoms)
        rules.compute(c, F2);
    else if (jbt == 2 || jbt == 3 || jbt == -2 || jbt == -3)
        F2 = ra.FF(c.kk, c.qq);
    else if (rules.other != nullptr)
        rules.other(jbt);
    ra.FF(c.kk, c.qq) = F2;
    return F2;
}

// sin2 is used only for constant wavelength. That call passes a fixed 1 last, while the other two
// pass 0 when nothing is refined.
float oriented_intensity(const Reflection_Context &c, Data_Kind kind, float F2, float sin2) {
    namespace po = lkrn_preferred_orientation;
    float I = F2;
    const int derivative = lkrn_run_globals::Refined_Parameter_Count != 0 ? 1 : 0;
    switch (kind) {
    case Data_Kind::Constant_Wavelength:
        po::Pref_Orient_CW(c.q, c.component, c.k, c.ph, c.Q, c.s2, c.h, c.metric, sin2, I, 1);
        break;
    case Data_Kind::Time_Of_Flight:
        po::Pref_Orient_TOF(c.q, c.k, c.ph, c.Q, c.s2, c.h, c.metric, I, derivative);
        break;
    case Data_Kind::Energy_Dispersive:
        po::Pref_Orient_EDS(c.q, c.k, c.ph, c.Q, c.s2, c.h, c.metric, I, derivative);
        break;
    }
    return I;
}

namespace {

void tally_held(int ph, bool lorentzian, float at, bool tof, const char *unit) {
    auto &tally = lkrn_profile_pass::Held_Width_Tally;
    if (ph < 1)
        return;
    if (tally.size() < static_cast<std::size_t>(ph))
        tally.resize(static_cast<std::size_t>(ph));
    auto &h = tally[static_cast<std::size_t>(ph - 1)];
    // This test must come before the counter is raised: zero counts mean low and high hold nothing
    // yet. Holds at 40, 25.5 and 61.2 leave the range 25.5 to 61.2.
    if (h.gaussian + h.lorentzian == 0) {
        h.low = h.high = at;
    } else {
        h.low = std::min(h.low, at);
        h.high = std::max(h.high, at);
    }
    ++(lorentzian ? h.lorentzian : h.gaussian);
    h.tof = tof;
    h.unit = unit;
}

bool says(const char *what, const char *word) {
    return std::string_view(what).find(word) != std::string_view::npos;
}

} // namespace

// The wording of what also steers the tally: "Lorentzian" in it counts the width as Lorentzian,
// otherwise as Gaussian, and "Energy" selects the energy unit instead of 2theta. The match is
// case-sensitive, so rewording a message can change the count.
void report_negative_width(int &flag, const char *what, float at, int ph, const char *fix) {
    flag = -1;
    tally_held(ph, says(what, "Lorentzian"), at, false, says(what, "Energy") ? "energy" : "2theta");
    lkrn_runtime::write_unit(lkrn_run_globals::Listing_Unit, "(a,f8.3,a,i4,a)",
                             {what, at, " for phase no. ", ph, fix});
}

void report_negative_width_tof(int &flag, const char *what, float width, int ph, float tof,
                               const char *fix) {
    flag = -1;
    tally_held(ph, says(what, "Lorentzian"), tof, true, "TOF");
    // A variance in microseconds squared soon passes the eight columns of F8.3 (-513 d^4 at
    // d = 4 A is -1.3E5): it is then written with its figures, not as asterisks.
    const bool fits = std::fabs(width) < 999.9995f;
    // F8.3 holds -999.999, but -999.9995 would round to -1000.000, which needs nine columns. A NaN
    // fails the comparison too and takes the G format.
    lkrn_runtime::write_unit(lkrn_run_globals::Listing_Unit,
                             fits ? "(a,f8.3,a,i4,a,f14.4,a)" : "(a,g14.6,a,i4,a,f14.4,a)",
                             {what, width, " for phase no. ", ph, " at TOF:", tof, fix});
}

// D_ points into the shared DERIV row, so entries add to whatever is there since begin_reflection
// cleared it.
Derivative_Sink::Derivative_Sink(const Reflection_Context &c)
    : c_(c), D_(wa::Work_Arrays.DERIV.data()), npar_(lkrn_run_globals::Refined_Parameter_Count) {}

// The intensity is proportional to the scale, so its derivative is I / scale: 50 at a scale of
// 0.02 gives 2500. A zero scale gets no entry, which avoids the division.
void Derivative_Sink::scale(float I) {
    const float scale = phase_table.value(c_.ph, Phase_Slot::Scale, c_.q);
    if (scale != 0.0f)
        slot(Phase_Slot::Scale, I / scale);
}

// Bc is the derivative with respect to Q; the chain rule carries it to the cell terms and, for a
// satellite, to its propagation vector, whose components shift h, k and l one for one.
void Derivative_Sink::metric(float Bc) {
    cell(Bc);
    if (c_.kv == 0)
        return;
    float dq[3];
    metric_gradient(c_, dq);
    for (int j = 1; j <= 3; ++j)
        add(et::Kvec_Param_Table.param_number(c_.ph, c_.kv, j),
            et::Kvec_Param_Table.code(c_.ph, c_.kv, j), dq[j - 1] * Bc);
}

void Derivative_Sink::cell(float Bc) {
    const float h = c_.h[0], k = c_.h[1], l = c_.h[2];
    const float mono[6] = {h * h, k * k, l * l, k * l, h * l, h * k};
    for (int j = 0; j < 6; ++j)
        slot(Phase_Slot::Cell_A + j, mono[j] * Bc);
}

// The gradient of Q with respect to h, k and l. Since Q is quadratic, h.dq = 2Q: the cubic example
// with A = 0.0625 gives 0.125 three times for (1,1,1), summing to 0.375. It must follow any change
// to the formula for Q.
void metric_gradient(const Reflection_Context &c, float dq[3]) {
    const float h = c.h[0], k = c.h[1], l = c.h[2];
    dq[0] = 2 * c.A * h + c.F * k + c.E * l;
    dq[1] = c.F * h + 2 * c.B * k + c.D * l;
    dq[2] = c.E * h + c.D * k + 2 * c.C * l;
}

// The first three entries of dshift serve both the Shift1 and the Shf1 series.
void Derivative_Sink::shifts(const std::array<float, 21> &dshift, float f) {
    if (et::Ishif(c_.ph) == 0)
        return;
    for (int j = 0; j < 3; ++j)
        slot(Phase_Slot::Shift1 + j, f * dshift[static_cast<std::size_t>(j)]);
    for (int j = 0; j < 21; ++j)
        slot(Phase_Slot::Shf1 + j, f * dshift[static_cast<std::size_t>(j)]);
}

void Derivative_Sink::cw_position(const Cw_Angles &a, float I) {
    glob(Pattern_Slot::Zero, I);
    glob(Pattern_Slot::SyCos, I * (et::COS2T_SHIFT(c_.q) ? a.cos2t : a.cost));
    glob(Pattern_Slot::SySin, I * a.sin2t);
    // At fixed d, d(2theta)/d(lambda) is 2 tan(theta) / lambda. With the ratio of the two
    // wavelengths held, it cancels, so component 2 also divides by the first wavelength.
    glob(Pattern_Slot::Lambda, I * Deg2 * a.tant / et::Lambda(c_.q)[0]);
}

void Derivative_Sink::cw_asymmetry(const Cw_Angles &a, float I) {
    slot(Phase_Slot::Asym1, -I / a.tant);
    slot(Phase_Slot::Asym2, -I / a.tant);
    // tan(2theta) is negative beyond 2theta = 90 degrees, so these two entries change sign there,
    // unlike the two above.
    slot(Phase_Slot::Asym3, -I / a.tan2t);
    slot(Phase_Slot::Asym4, -I / a.tan2t);
}

// Call it after the last entry has been added. The row is spread with a stride of O: slot 7 of 100
// puts parameter n = 2 at element 207. The rising stamp shows that a slot has been refilled, and a
// changed slot count starts the stamps afresh.
void Derivative_Sink::store() const {
    float *row = wa::Work_Arrays.DERSTO.data() + c_.s;
    const std::size_t O = overlap_slots();
    for (int n = 0; n < npar_; ++n)
        row[static_cast<std::size_t>(n) * O] = D_[n];
    if (store_stamps.size() != O)
        store_stamps.assign(O, 0);
    store_stamps[c_.s] = ++stores;
}

Quantity_Map::Quantity_Map() {
    // The static makes the reset register once, however many maps are constructed.
    [[maybe_unused]] static const bool registered =
        lkrn_run_state::Register_Run_Reset(reset_quantity_maps);
    quantity_maps().push_back(this);
}

void Quantity_Map::reset(int q, std::uint8_t fill) {
    params = lkrn_run_dimensions::Run_Dimensions.MaxPARAM;
    map.assign(static_cast<std::size_t>(et::Max_Phases) * static_cast<std::size_t>(params), fill);
    pattern = q;
    ++version;
}

bool Quantity_Map::stale(int q) const {
    return pattern != q || params != lkrn_run_dimensions::Run_Dimensions.MaxPARAM;
}

// c must be a special reflection with its terms loaded; otherwise c0 is 0 and the numbers do not
// belong to its five slots.
void Quantity_Map::mark_individual(const Reflection_Context &c, const std::uint8_t what[5]) {
    for (int j = 0; j < 5; ++j)
        set(c.ph, phase_table.number(c.ph, c.c0 + j, c.q), what[j]);
}

// Asym1 and Asym3 share one mark, Asym2 and Asym4 the other. Propagation vectors take the metric
// mark because they act through Q. The position parameters belong to the pattern but are marked
// under each phase, since the map is kept by phase.
void mark_metric_and_position(Quantity_Map &map, int ph, int q, std::uint8_t metric,
                              std::uint8_t asy_a, std::uint8_t asy_b, std::uint8_t position) {
    for (int s = Phase_Slot::Cell_A; s <= Phase_Slot::Cell_F; ++s)
        map.set(ph, phase_table.number(ph, s, q), metric);
    map.set(ph, phase_table.number(ph, Phase_Slot::Asym1, q), asy_a);
    map.set(ph, phase_table.number(ph, Phase_Slot::Asym2, q), asy_b);
    map.set(ph, phase_table.number(ph, Phase_Slot::Asym3, q), asy_a);
    map.set(ph, phase_table.number(ph, Phase_Slot::Asym4, q), asy_b);
    for (int j = 1; j <= et::Phase_Header(ph).Nvk && j <= et::Max_Kvectors; ++j)
        for (int c = 1; c <= 3; ++c)
            map.set(ph, et::Kvec_Param_Table.param_number(ph, j, c), metric);
    for (int s :
         {Pattern_Slot::Zero, Pattern_Slot::SyCos, Pattern_Slot::SySin, Pattern_Slot::Lambda})
        map.set(ph, pattern_table.number(q, s), position);
}

} // namespace lkrn_reflection_context
