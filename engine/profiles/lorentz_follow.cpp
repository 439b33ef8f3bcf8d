#include "engine/profiles/lorentz_follow.h"

#include <cmath>
#include <cstddef>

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

} // namespace

void Follow_Lorentz_Factor(int k, int q, int ph, int G, float position, float offset, int slot) {
    auto &ra = lkrn_work_arrays::Reflection_Arrays;
    const std::size_t kk = static_cast<std::size_t>(k - 1), qq = static_cast<std::size_t>(q - 1);
    const float before = ra.REFS(kk, 1, qq);
    float &factor = ra.REFS(kk, 2, qq);
    const float L_now = factor_at(q, ph, G, position, offset);
    if (before != position && factor != 0.0f) {
        const float L_before = factor_at(q, ph, G, before, offset);
        if (L_before > 0.0f && L_now > 0.0f && std::isfinite(L_before) && std::isfinite(L_now))
            factor *= L_now / L_before;
    }
    // Central differences of the same function, 0.01 degree either side.
    constexpr float h = 0.01f;
    const float up = factor_at(q, ph, G, position + h, offset);
    const float down = factor_at(q, ph, G, position - h, offset);
    float slope = 0.0f;
    if (up > 0.0f && down > 0.0f && std::isfinite(up) && std::isfinite(down))
        slope = std::log(up / down) / (2.0f * h);
    if (slot < 0)
        return;
    const std::size_t s = static_cast<std::size_t>(slot);
    if (s >= Slot_Slopes.size())
        Slot_Slopes.resize(s + 1, 0.0f);
    Slot_Slopes[s] = slope;
}

} // namespace lkrn_lorentz_follow
