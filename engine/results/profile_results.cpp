#include "engine/results/profile_results.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/profile_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/results_state.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/least_squares/cell_covariance.h"
#include "engine/results/phase_model_results.h"
#include "engine/results/profile_listings.h"
#include "engine/results/shift_update.h"
#include "library/crystal/crystal_metrics.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/units.h"

namespace lkrn_profile_results {

namespace {

namespace t = lkrn_engine_tables;
namespace rs = lkrn_results_state;
namespace shu = lkrn_shift_update;
using lkrn_model_slots::Phase_Slot;
using std::size_t;

size_t ix(int one_based) {
    return static_cast<size_t>(one_based - 1);
}

// One (phase, pattern): its slots as one block of the tables.
struct Slots {
    size_t base;
    float &value(int s) const { return t::Phase_Param_Table.values[base + ix(s)]; }
    float &mult(int s) const { return t::Phase_Param_Table.codes[base + ix(s)]; }
    int number(int s) const { return t::Phase_Param_Numbers[base + ix(s)]; }
};

void listing_line(const std::string &text) {
    lkrn_runtime::write_unit(7, "(a)", {text});
}

// A guard that fired: the new value, the multiplier halved, the console and
// listing texts.
// toward: the side of the guard's limit the fit went past (-1 below 0, +1 above 1); 0 for a
// value put back where it was, which stands at no limit.
void fire(const Slots &sl, int s, float v, const std::string &text, int toward) {
    sl.value(s) = v;
    sl.mult(s) = shu::Halved_Multiplier(sl.mult(s));
    shu::Note_Guard(sl.value(s), text, false, toward, toward > 0 ? 1.0f : 0.0f);
    lkrn_front_end::Write_Message(text);
    listing_line(text);
}

// Rows 1 to 6: slots whose shift was just added. axial: the peaks carry the axial-divergence
// asymmetry (profiles 7 and 12 of constant-wavelength patterns).
void in_loop_guards(const Slots &sl, int s, float shift, int npr, bool tof, int iabscor, int res,
                    bool axial) {
    float &v = sl.value(s);
    // S_L and D_L are a source's and a detector's width over their distance: below 0 the
    // asymmetry they give turns over and its slopes with it, and the shifts that follow grow
    // without bound. Held as X and Y are.
    if (axial && v < 0.0f && (s == Phase_Slot::SL_Asym || s == Phase_Slot::DL_Asym))
        fire(sl, s, 0.0001f,
             s == Phase_Slot::SL_Asym
                 ? " WARNING, parameter S_L < 0, fixed to 0.0001: Multiplier divided by 2"
                 : " WARNING, parameter D_L < 0, fixed to 0.0001: Multiplier divided by 2",
             -1);
    if (npr == 7 || npr == 4) {
        if (s == 15 && v < 0.0f) {
            fire(sl, s, 0.0001f,
                 " WARNING, parameter X < 0, fixed to 0.0001: Multiplier divided by 2", -1);
            rs::Phase_Slot_Sigma[ix(s)] = 1.0f;
        } else if (s == 33 && v < 0.0f) {
            fire(sl, s, 0.00001f,
                 " WARNING, parameter L_Aniso_Strain < 0, fixed to 0.00001: Multiplier divided by "
                 "2",
                 -1);
            rs::Phase_Slot_Sigma[ix(s)] = 1.0f;
        } else if (s == 16 && v < 0.0f) {
            fire(sl, s, 0.0001f,
                 " WARNING, parameter Y < 0, fixed to 0.0001: Multiplier divided by 2", -1);
            rs::Phase_Slot_Sigma[ix(s)] = 1.0f;
        }
    }
    if (!tof)
        return;
    if (iabscor == 4 && s == 41 && v < 0.0f) {
        fire(sl, s, 0.0001f,
             " WARNING, Absorption parameter < 0, fixed to 0.0001: Multiplier divided by 2", -1);
        rs::Phase_Slot_Sigma[ix(s)] = 1.0f;
    }
    // Gam-1 and Sig-1 are put back only when this shift took them below 0: a user's start
    // below 0 (the widths summed over d may still be positive) would else never move, each
    // shift put back to where it began. Sig-1 shares the variance limit of the width shifts.
    // Their limit is 0, the side the shift went past: put back again and again, the other
    // shifts were solved as if they had moved, and the run stalled.
    const bool crossed = v < 0.0f && v - shift >= 0.0f;
    if (res == 0 && s == 47 && crossed) {
        fire(sl, s, v - shift,
             " WARNING, Lorentzian gamma-1 < 0, fixed to previous value: Multiplier divided by 2",
             -1);
        rs::Phase_Slot_Sigma[ix(s)] = 0.0f;
    }
    if (res == 0 && s == 4 && crossed) {
        fire(sl, s, v - shift,
             " WARNING, Gaussian sigma-1 < 0, fixed to previous value: Multiplier divided by 2",
             -1);
        rs::Phase_Slot_Sigma[ix(s)] = 0.0f;
    }
}

// The slots of the scale factors of an integrated-intensity phase, in the
// order of their ordinals 1 ... 24.
constexpr int Scale_Slots[] = {1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                               26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};

// Rows 7 to 13, on the stored values whatever way they moved.
void post_guards(const Slots &sl, int phase, int irf, bool tof, int iabscor, int nor) {
    const std::string fix_scale =
        " Program is fixing SCALE to 1.E-10 and dividing by 2 the multiplier of shifts";
    const std::string scale_line =
        " WARNING, Scale factor <0, fixed to 1.E-10: Multiplier divided by 2";
    auto scale_guard = [&](int s, const char *head, int number) {
        sl.value(s) = 1.E-10f;
        sl.mult(s) = shu::Halved_Multiplier(sl.mult(s));
        shu::Note_Guard(sl.value(s), scale_line, true);
        lkrn_front_end::Write_Message_Value(head, number, 0.0f, 1);
        lkrn_front_end::Write_Message(fix_scale);
        listing_line(scale_line);
    };
    if (std::abs(irf) == 4) {
        int ordinal = 0;
        for (int s : Scale_Slots) {
            ++ordinal;
            if (sl.value(s) < 0.0f)
                scale_guard(s, " WARNING, Negative Scale factor number:", ordinal);
        }
    } else {
        if (sl.value(Phase_Slot::Scale) < 0.0f)
            scale_guard(Phase_Slot::Scale, " WARNING, Negative Scale factor for phase:", phase);
        if (tof && sl.value(Phase_Slot::Eta) < 0.0f) {
            sl.value(Phase_Slot::Eta) = 0.0001f;
            sl.mult(Phase_Slot::Eta) = shu::Halved_Multiplier(sl.mult(Phase_Slot::Eta));
            shu::Note_Guard(sl.value(Phase_Slot::Eta),
                            " WARNING, Extinction <0, fixed to 0.0001: Multiplier divided by 2",
                            false, -1);
            lkrn_front_end::Write_Message_Value(" WARNING, Negative Extinction for phase:", phase,
                                                0.0f, 1);
            lkrn_front_end::Write_Message(" Program is fixing Extinction to 0.0001 and dividing "
                                          "by 2 the multiplier of shifts");
            listing_line(" WARNING, Extinction <0, fixed to 0.0001: Multiplier divided by 2");
        }
        if (tof && iabscor == 4 && sl.value(Phase_Slot::Shp1) < 0.0f) {
            sl.value(Phase_Slot::Shp1) = 0.0001f;
            sl.mult(Phase_Slot::Shp1) = shu::Halved_Multiplier(sl.mult(Phase_Slot::Shp1));
            shu::Note_Guard(sl.value(Phase_Slot::Shp1),
                            " WARNING, Absorption <0, fixed to 0.0001: Multiplier divided by 2",
                            false, -1);
            lkrn_front_end::Write_Message(
                " WARNING, Absorption parameter < 0, fixed to 0.0001: Multiplier divided by 2");
            listing_line(" WARNING, Absorption <0, fixed to 0.0001: Multiplier divided by 2");
        }
        if (sl.value(Phase_Slot::Or2) < 0.0f)
            fire(sl, Phase_Slot::Or2, 0.0f,
                 " WARNING, Pref. Or. parameter < 0, fixed to 0.0: Multiplier divided by 2", -1);
        if (sl.value(Phase_Slot::Or2) > 1.0f)
            fire(sl, Phase_Slot::Or2, 1.0f,
                 " WARNING, Fraction Pref. Or. parameter > 1, fixed to 1.0: Multiplier divided by "
                 "2",
                 +1);
        if (nor == 1 && sl.value(Phase_Slot::Or1) < 0.0f)
            fire(sl, Phase_Slot::Or1, 1.0f,
                 " WARNING, M-D Pref. Or. parameter < 0, fixed to 1.0: Multiplier divided by 2", 0);
    }
}

void update_vectors(int phase, int &count) {
    auto &kv = t::Kvec_Param_Table;
    const int nvk = std::clamp(t::Phase_Header[ix(phase)].Nvk, 0, t::Max_Kvectors);
    rs::Kvec_Sigma.assign(static_cast<size_t>(nvk), {});
    rs::Kvec_Shift.assign(static_cast<size_t>(nvk), {});
    for (int k = 1; k <= nvk; ++k)
        for (int c = 1; c <= 3; ++c) {
            const int n = kv.param_number(phase, k, c);
            const float m = kv.code(phase, k, c);
            float &v = kv.value(phase, k, c);
            const shu::Value_Update u = shu::Update_Value(v, n, m, t::R_pr, count);
            // Like every slot, the deviation carries the multiplier.
            rs::Kvec_Sigma[ix(k)][ix(c)] = u.sigma;
            rs::Kvec_Shift[ix(k)][ix(c)] = u.shift;
        }
}

// Which of a, b, c, alpha, beta, gamma the refined metric coefficients reach. The direct cell
// is the inverse of the metric, and axes that no cross term ties (none refined, none beyond
// the rounding of a right angle) invert apart: a length or angle built only from coefficients
// that were not refined is the cell as it stood, which rebuilding it in single precision would
// move in its last digits.
std::array<bool, 6> refined_cell_terms(const Slots &sl, const lkrn_cell_covariance::Vector_6 &x) {
    // Cross term of each axis pair: slot 9 ties b and c, 10 a and c, 11 a and b.
    constexpr int Pair[3][2] = {{1, 2}, {0, 2}, {0, 1}};
    std::array<int, 3> group{0, 1, 2};
    for (int round = 0; round < 2; ++round)
        for (size_t p = 0; p < 3; ++p) {
            const size_t i = static_cast<size_t>(Pair[p][0]), j = static_cast<size_t>(Pair[p][1]);
            if (std::fabs(x[3 + p]) > 1.0E-6f * std::sqrt(std::fabs(x[i] * x[j])) ||
                sl.number(9 + static_cast<int>(p)) != 0)
                group[i] = group[j] = std::min(group[i], group[j]);
        }
    std::array<bool, 3> moved{};
    for (size_t i = 0; i < 3; ++i)
        if (sl.number(6 + static_cast<int>(i)) != 0)
            moved[static_cast<size_t>(group[i])] = true;
    for (size_t p = 0; p < 3; ++p)
        if (sl.number(9 + static_cast<int>(p)) != 0)
            moved[static_cast<size_t>(group[static_cast<size_t>(Pair[p][0])])] = true;
    std::array<bool, 6> refined{};
    for (size_t i = 0; i < 3; ++i) {
        refined[i] = moved[static_cast<size_t>(group[i])];
        // An angle between axes of two groups stays 90 degrees.
        const size_t j = static_cast<size_t>(Pair[i][0]), k = static_cast<size_t>(Pair[i][1]);
        refined[3 + i] = group[j] == group[k] && moved[static_cast<size_t>(group[j])];
    }
    return refined;
}

void update_cell(int pattern, int phase) {
    namespace cc = lkrn_cell_covariance;
    cc::Covariance_6 V{};
    cc::Vector_6 metric{}, cell{};
    cc::Metric_Covariance(pattern, V, metric, phase);
    const float volume_sigma = cc::Volume_Sigma(V, metric);
    cc::Cell_From_Metric(metric, V, cell);
    // A degenerate metric has no cell: the phase keeps the one it had.
    for (float x : cell)
        if (!std::isfinite(x))
            return;
    cc::Vector_6 sig{};
    for (size_t i = 0; i < 6; ++i)
        sig[i] = V[i][i];
    for (size_t i = 3; i < 6; ++i)
        if (std::fabs(cell[i] - 90.0f) < 2.0E-5f)
            cell[i] = 90.0f;
    for (size_t i = 3; i < 6; ++i)
        if (std::fabs(cell[i] - 120.0f) < 2.0E-5f)
            cell[i] = 120.0f;
    auto &stored = t::Phase_Cell[ix(phase)][ix(pattern)];
    const std::array<bool, 6> refined =
        refined_cell_terms(Slots{t::Phase_Param_Table_Type::block(phase, pattern)}, metric);
    // Only the rounding of the rebuild is undone: a metric set anew from elsewhere still moves
    // the cell.
    for (size_t i = 0; i < 6; ++i)
        if (!refined[i] && std::fabs(cell[i] - stored[i]) <= 1.0E-5f * std::fabs(stored[i]))
            cell[i] = stored[i];
    for (size_t i = 0; i < 6; ++i) {
        rs::Phase_Slot_Shift[5 + i] = cell[i] - stored[i];
        stored[i] = cell[i];
    }
    const int laue = t::Phase_Symmetry[ix(phase)].Laue;
    const bool hexagonal = laue >= 8 && laue <= 12;
    const Slots sl{t::Phase_Param_Table_Type::block(phase, pattern)};
    auto &w = lkrn_work_arrays::Work_Arrays;
    for (int s = 6; s <= 11; ++s) {
        const int n = sl.number(s);
        if (n <= 0 || static_cast<size_t>(n) >= w.VALX.size())
            continue;
        if (hexagonal && s != 6 && s != 8)
            continue;
        auto &mark = rs::Cell_Stored_Mark;
        if (static_cast<size_t>(n) < mark.size()) {
            if (mark[static_cast<size_t>(n)] != 0)
                continue;
            mark[static_cast<size_t>(n)] = 1;
        }
        w.VALX(static_cast<size_t>(n)) = cell[ix(s - 5)];
        w.SVALX(static_cast<size_t>(n)) = sig[ix(s - 5)];
    }
    namespace mg = lkrn_math_general;
    float ca = mg::cosd_sp(cell[3]), cb = mg::cosd_sp(cell[4]), cg = mg::cosd_sp(cell[5]);
    const float vol = cell[0] * cell[1] * cell[2] *
                      std::sqrt(1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg);
    auto &vt = rs::Phase_Volume_Table[ix(phase)][ix(pattern)];
    vt.V = vol;
    // From the covariance of the refined coefficients, not the sum of the axes' relative
    // variances: that takes a cubic cell's one length as three independent ones.
    vt.Var_V = volume_sigma * volume_sigma;
    vt.Var_Scale = rs::Phase_Slot_Sigma[0] * rs::Phase_Slot_Sigma[0];
    t::Phase_Cell_Volume[ix(phase)][ix(pattern)] = {vol, std::sqrt(vt.Var_V)};

    auto &ct = t::Phase_Cell_Type[ix(phase)];
    lkrn_crystal_metrics::set_crystal_cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]},
                                           ct, 'A');
    rs::Phase_Cell_Sigma[ix(phase)][ix(pattern)] = sig;
    ct.cell_std = {sig[0], sig[1], sig[2]};
    ct.ang_std =
        hexagonal ? lkrn_vec3::Vec3{0.0f, 0.0f, 0.0f} : lkrn_vec3::Vec3{sig[3], sig[4], sig[5]};
    lkrn_reflection_tables::phase_symmetry(phase).Cell = ct;
}

} // namespace

void Write_Profile_Results(int pattern, int phase, int &count, bool listing, bool full,
                           std::vector<int> & /*marks*/) {
    const Slots sl{t::Phase_Param_Table_Type::block(phase, pattern)};
    const auto &pp = t::Phase_Pattern[ix(phase)][ix(pattern)];
    const bool tof = t::Uni[ix(pattern)] == 1;
    const int iabscor = t::Iabscor[ix(pattern)], res = t::Res[ix(pattern)];
    const bool limits = t::Nre != 0;
    const int npar = lkrn_run_globals::Refined_Parameter_Count;
    const bool axial = !tof && t::Uni[ix(pattern)] != 2 && (pp.Npr == 7 || pp.Npr == 12);

    // Slot update with the in-loop guards, then the record of the parameter.
    for (int s = 1; s <= t::Phase_Slots; ++s) {
        const int n = sl.number(s);
        if (n == 0) {
            rs::Phase_Slot_Sigma[ix(s)] = 0.0f;
            rs::Phase_Slot_Shift[ix(s)] = 0.0f;
            continue;
        }
        const float m = sl.mult(s);
        const shu::Value_Update u = shu::Shift_Value(sl.value(s), n, m, t::R_pr, count);
        rs::Phase_Slot_Sigma[ix(s)] = u.sigma;
        rs::Phase_Slot_Shift[ix(s)] = u.shift;
        if (!(limits && n <= npar))
            in_loop_guards(sl, s, u.shift, pp.Npr, tof, iabscor, res, axial);
        shu::Record_Value(n, m, sl.value(s), rs::Phase_Slot_Sigma[ix(s)], u.shift);
    }

    // Further parameters, bounded by the phase's amplitude limit.
    const int furth = t::Phase_Header[ix(phase)].Furth;
    if (pattern == 1 && furth > 0) {
        if (rs::Max_Amplitude_Given[ix(phase)]) {
            const float a = rs::Max_Amplitude[ix(phase)];
            for (int i = 1; i <= furth && t::Fixed_Phase_Slots + i <= t::Phase_Slots; ++i) {
                float &v = sl.value(t::Fixed_Phase_Slots + i);
                v = std::clamp(v, -a, a);
            }
        }
        lkrn_profile_listings::Write_Further_Parameters(pattern, phase, listing, full);
    }

    // Heading of the block, then the guards on the stored values.
    lkrn_profile_listings::Write_Profile_Heading(pattern, phase, listing, full);
    post_guards(sl, phase, pp.Irf, tof, iabscor, t::Nor[ix(pattern)]);

    // Propagation vectors and cell.
    if (t::Phase_Header[ix(phase)].Nvk > 0)
        update_vectors(phase, count);
    update_cell(pattern, phase);

    // The listings, then the results of the phase's models.
    lkrn_profile_listings::Write_Profile_Listings(pattern, phase, listing, full);
    lkrn_phase_model_results::Write_Phase_Model_Results(pattern, phase, listing, full);
}

} // namespace lkrn_profile_results
