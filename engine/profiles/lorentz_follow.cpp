#include "engine/profiles/lorentz_follow.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/model/work_arrays.h"
#include "engine/profiles/lorentz_intensity_factor.h"

namespace lkrn_lorentz_follow {

namespace {

// The factor at the position x whose Bragg angle is (x - offset)/2; 0 outside
// 0 < theta < 90 degrees.
float factor_at(int q, int ph, int G, float x, float offset) {
    const float theta = 0.5f * (x - offset) * 0.017453292f;
    if (!(theta > 0.0f && theta < 1.5707963f))
        return 0.0f;
    const float s = std::sin(theta), c = std::cos(theta);
    float L = 0.0f;
    lkrn_lorentz_intensity_factor::Lorentz_Intensity_Factor(ph, q, s * s, s, c, x, L, G);
    return L;
}

// Time of flight and energy dispersive: the factor of d at position x; 0
// when it is not positive and finite.
float factor_of_d(int q, int ph, float d, float x) {
    if (!(d > 0.0f))
        return 0.0f;
    float L = 0.0f;
    lkrn_lorentz_intensity_factor::Lorentz_Intensity_Factor(ph, q, d, 0.0f, 0.0f, x, L, 1);
    return L > 0.0f && std::isfinite(L) ? L : 0.0f;
}

void store_slope(int slot, float slope) {
    if (slot < 0)
        return;
    const std::size_t s = static_cast<std::size_t>(slot);
    if (s >= Slot_Slopes.size())
        Slot_Slopes.resize(s + 1, 0.0f);
    Slot_Slopes[s] = slope;
}

// The offset of the position a call stored, by pattern and row. A row holds
// it only while it has the same reflection at the same position bit for bit
// (the list's sort may move reflections between rows).
struct Kept_Offset {
    std::int32_t irefs = 0;
    std::uint32_t position = 0;
    float offset = 0.0f;
    bool set = false;
};

// Grown to the rows of a pattern once; not per point.
std::vector<std::vector<Kept_Offset>> kept_offsets;

Kept_Offset &kept_at(std::size_t kk, std::size_t qq) {
    if (qq >= kept_offsets.size())
        kept_offsets.resize(qq + 1);
    auto &rows = kept_offsets[qq];
    if (kk >= rows.size())
        rows.resize(kk + 1);
    return rows[kk];
}

} // namespace

void Forget_Kept_Offset(int k, int q) {
    const auto kk = static_cast<std::size_t>(k - 1), qq = static_cast<std::size_t>(q - 1);
    if (k >= 1 && q >= 1 && qq < kept_offsets.size() && kk < kept_offsets[qq].size())
        kept_offsets[qq][kk].set = false;
}

void Follow_Lorentz_Factor(int k, int q, int ph, int G, float position, float offset,
                           float list_offset, int slot) {
    auto &ra = lkrn_work_arrays::Reflection_Arrays;
    const std::size_t kk = static_cast<std::size_t>(k - 1), qq = static_cast<std::size_t>(q - 1);
    const float before = ra.REFS(kk, 1, qq);
    float &factor = ra.REFS(kk, 2, qq);
    const float L_now = factor_at(q, ph, G, position, offset);
    Kept_Offset &kept = kept_at(kk, qq);
    const std::int32_t irefs = ra.IREFS(kk, qq);
    float offset_before = list_offset;
    if (kept.set)
        offset_before = kept.irefs == irefs && kept.position == std::bit_cast<std::uint32_t>(before)
                            ? kept.offset
                            : offset;
    if ((before != position || offset_before != offset) && factor != 0.0f) {
        const float L_before = factor_at(q, ph, G, before, offset_before);
        if (L_before > 0.0f && L_now > 0.0f && std::isfinite(L_before) && std::isfinite(L_now))
            factor *= L_now / L_before;
    }
    kept = {irefs, std::bit_cast<std::uint32_t>(position), offset, true};
    // Central differences of the same function, 0.01 degree either side.
    constexpr float h = 0.01f;
    const float up = factor_at(q, ph, G, position + h, offset);
    const float down = factor_at(q, ph, G, position - h, offset);
    float slope = 0.0f;
    if (up > 0.0f && down > 0.0f && std::isfinite(up) && std::isfinite(down))
        slope = std::log(up / down) / (2.0f * h);
    store_slope(slot, slope);
}

void Follow_Intensity_Factor_D(int k, int q, int ph, float d, float position, float dx_dd,
                               int slot) {
    auto &ra = lkrn_work_arrays::Reflection_Arrays;
    const std::size_t kk = static_cast<std::size_t>(k - 1), qq = static_cast<std::size_t>(q - 1);
    const float d_before = ra.REFS(kk, 3, qq), x_before = ra.REFS(kk, 1, qq);
    float &factor = ra.REFS(kk, 2, qq);
    if ((d_before != d || x_before != position) && factor != 0.0f) {
        const float L_before = factor_of_d(q, ph, d_before, x_before);
        const float L_now = factor_of_d(q, ph, d, position);
        if (L_before > 0.0f && L_now > 0.0f)
            factor *= L_now / L_before;
    }
    // Central differences along the reflection, a thousandth of d either side.
    const float h = 1.0e-3f * d;
    const float up = factor_of_d(q, ph, d + h, position + dx_dd * h);
    const float down = factor_of_d(q, ph, d - h, position - dx_dd * h);
    const float dx = 2.0f * h * dx_dd;
    float slope = 0.0f;
    if (up > 0.0f && down > 0.0f && dx != 0.0f && std::isfinite(dx))
        slope = std::log(up / down) / dx;
    store_slope(slot, slope);
}

} // namespace lkrn_lorentz_follow
