#include "engine/driver/width_shift_limit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/reflection_context.h"
#include "engine/profiles/strain_broadening.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_width_shift_limit {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
using lkrn_model_slots::Phase_Slot;

constexpr int Max_Halvings = 20;

// One width slot of a phase in a pattern: its parameter and the move of its
// value per unit of the parameter's shift.
struct Width_Slot {
    int n = 0;
    float per_shift = 0.0f;
};

// U, V, W, GauSiz of the first wavelength set, U, V, W of the second, then
// the fifteen strain coefficients.
constexpr std::size_t Caglioti_Slots = 7, Strain_Slots = 15;
using Width_Slots = std::array<Width_Slot, Caglioti_Slots + Strain_Slots>;

Width_Slots width_slots(int ph, int q, int n_params) {
    constexpr std::array<int, Caglioti_Slots> caglioti{
        Phase_Slot::U,      Phase_Slot::V,          Phase_Slot::W,         Phase_Slot::GSize,
        Phase_Slot::U_Lam2, Phase_Slot::U_Lam2 + 1, Phase_Slot::U_Lam2 + 2};
    Width_Slots w{};
    for (std::size_t j = 0; j < w.size(); ++j) {
        const int slot = j < Caglioti_Slots
                             ? caglioti[j]
                             : Phase_Slot::Strain1 + static_cast<int>(j - Caglioti_Slots);
        const int n = t::Phase_Param_Table.number(ph, slot, q);
        if (n < 1 || n > n_params)
            continue;
        w[j] = {n, t::R_pr * t::Phase_Param_Table.multiplier(ph, slot, q)};
    }
    return w;
}

float slot_move(const Width_Slot &s) {
    const auto &vx = lkrn_work_arrays::Work_Arrays.VX;
    return s.n == 0 ? 0.0f : s.per_shift * vx(static_cast<std::size_t>(s.n - 1));
}

bool strain_refined(const Width_Slots &w) {
    for (std::size_t j = Caglioti_Slots; j < w.size(); ++j)
        if (w[j].n != 0)
            return true;
    return false;
}

// The change of the strain term (the tan^2 theta coefficient it adds to U) of
// reflection k with the strain shifts as they stand.
float strain_change(const Width_Slots &w, int k, int q) {
    lkrn_reflection_context::Reflection_Context c;
    if (!lkrn_reflection_context::begin_reflection(k, q, c))
        return 0.0f;
    float dst2 = 0.0f;
    std::array<float, 21> d{};
    lkrn_strain_broadening::STRAIN(q, k, c.h[0], c.h[1], c.h[2], c.ph, dst2, c.Q, c.metric, &d);
    float change = 0.0f;
    for (std::size_t j = 0; j < Strain_Slots; ++j)
        change += d[j] * slot_move(w[Caglioti_Slots + j]);
    // Profile 7 mixes (1 - z)^2 of the strain into the Gaussian width.
    if (c.code == 7) {
        const float z = t::Phase_Param_Table.value(c.ph, Phase_Slot::LorStr, q);
        change *= (1.0f - z) * (1.0f - z);
    }
    return change;
}

// The change of HG^2 of reflection k at tan(theta) t with the shifts as they
// stand, times f.
float hg2_change(const Width_Slots &w, bool second_set, float t2, float t1, float f, float strain) {
    const std::size_t o = second_set ? 4 : 0;
    const float dU = slot_move(w[o]) + strain, dV = slot_move(w[o + 1]), dW = slot_move(w[o + 2]);
    const float dG = slot_move(w[3]);
    return f * ((dU * t2 + dV * t1 + dW) + dG * (1.0f + t2));
}

struct Worst {
    bool any = false;
    float at = 0.0f;
};

// True when, with the shifts times f, a reflection of phase ph would get a
// negative HG^2 that its change does not raise; worst names the first.
bool goes_negative(int ph, int q, const Width_Slots &w, float f, Worst &worst) {
    const auto &ra = lkrn_work_arrays::Reflection_Arrays;
    const std::size_t qq = static_cast<std::size_t>(q - 1);
    int nref = 0;
    for (int p = 1; p <= t::Nph && p <= t::Max_Phases; ++p)
        nref += lkrn_reflection_tables::phase_in_pattern(p, q).NREF_PH;
    nref = std::min(nref, lkrn_run_dimensions::Run_Dimensions.MaxREFLX);
    const bool l2 = t::Lambda2_Widths(q);
    const bool strain = strain_refined(w);
    for (int k = 0; k < nref; ++k) {
        const std::size_t kk = static_cast<std::size_t>(k);
        const auto u = lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(kk, qq));
        if (u.phase != ph)
            continue;
        const float tt = ra.REFS(kk, 1, qq);
        const float theta = 0.5f * tt * 0.017453292f;
        if (!(theta > 0.0f && theta < 1.5707963f))
            continue;
        const float t1 = std::tan(theta);
        const float ds = strain ? strain_change(w, k + 1, q) : 0.0f;
        const float change = hg2_change(w, l2 && u.component == 2, t1 * t1, t1, f, ds);
        if (change >= 0.0f)
            continue;
        const float hg = ra.HALFG(kk, qq);
        // A width already held at the floor has no sign left to keep: halving the shifts
        // for it would only freeze them, while the other parameters move on.
        if (lkrn_reflection_context::width_held(hg))
            continue;
        if (hg * hg + change < 0.0f) {
            if (!worst.any)
                worst = {true, tt};
            return true;
        }
    }
    return false;
}

void report(int n, int halvings, float at, int ph) {
    const auto &names = lkrn_work_arrays::Work_Arrays.NAMPAR;
    const std::string name =
        static_cast<std::size_t>(n) <= names.size()
            ? std::string(lkrn_text::trim(names(static_cast<std::size_t>(n - 1))))
            : rt::int_text(n);
    const std::string line =
        rt::write_fmt("(a,a,a,i3,a,f8.3,a,i4)",
                      {" WARNING, shift of ", name, " halved", halvings,
                       " times: Square of FWHM(G) < 0 at 2theta: ", at, " for phase no. ", ph});
    lkrn_front_end::Write_Message(line);
    rt::write_unit(lkrn_run_globals::Listing_Unit, "(a)", {line});
}

void limit_phase(int ph, int q, int n_params, std::span<float> previous_shift) {
    const Width_Slots w = width_slots(ph, q, n_params);
    if (std::all_of(w.begin(), w.end(), [](const Width_Slot &s) { return s.n == 0; }))
        return;
    Worst worst;
    float f = 1.0f;
    int halvings = 0;
    while (goes_negative(ph, q, w, f, worst)) {
        if (++halvings > Max_Halvings) {
            f = 0.0f;
            break;
        }
        f *= 0.5f;
    }
    if (halvings == 0)
        return;
    auto &vx = lkrn_work_arrays::Work_Arrays.VX;
    std::array<int, std::tuple_size_v<Width_Slots>> done{};
    std::size_t ndone = 0;
    for (const Width_Slot &s : w) {
        if (s.n == 0 || std::find(done.begin(), done.begin() + ndone, s.n) != done.begin() + ndone)
            continue;
        done[ndone++] = s.n;
        const std::size_t i = static_cast<std::size_t>(s.n - 1);
        if (vx(i) == 0.0f)
            continue;
        const float before = vx(i);
        vx(i) *= f;
        if (i < previous_shift.size() && previous_shift[i] == before)
            previous_shift[i] = vx(i);
        report(s.n, std::min(halvings, Max_Halvings), worst.at, ph);
    }
}

} // namespace

void Limit_Width_Shifts(int n_params, std::span<float> previous_shift) {
    if (n_params <= 0)
        return;
    const int npatt = lkrn_run_dimensions::Run_Dimensions.NPATT;
    for (int q = 1; q <= npatt; ++q) {
        const std::size_t qq = static_cast<std::size_t>(q - 1);
        if (t::Pattern_Flag[qq] == 0 || t::Uni(q) != 0 ||
            lkrn_run_globals::Integrated_Intensity_Pattern[qq])
            continue;
        for (int ph = 1; ph <= t::Nph && ph <= t::Max_Phases; ++ph)
            if (t::Phase_Pattern(ph, q).Contr != 0)
                limit_phase(ph, q, n_params, previous_shift);
    }
}

} // namespace lkrn_width_shift_limit
