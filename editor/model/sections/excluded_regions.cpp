/*
 * Copies a pattern's excluded regions between the engine's fixed-size tables and lists of optional
 * bounds. Storing gathers all bounds in local arrays first, so an empty one leaves the model
 * unchanged.
 */
#include "editor/model/sections/excluded_regions.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "engine/model/engine_tables.h"

namespace lkrn_vosil {

namespace t = lkrn_engine_tables;

Excluded_Regions Load_Excluded_Regions(int p) {
    Excluded_Regions r;
    const auto n = static_cast<std::size_t>(std::clamp(t::Nex(p), 0, t::Max_Excluded_Regions));
    for (std::size_t i = 0; i < n; ++i) {
        r.low.emplace_back(t::Excluded_Low(p)[i]);
        r.high.emplace_back(t::Excluded_High(p)[i]);
    }
    return r;
}

bool Store_Excluded_Regions(int p, const Excluded_Regions &regions) {
    // The low list sets the count: regions beyond the maximum are dropped, extra high bounds are
    // ignored, and an empty list sets Nex to 0.
    const std::size_t n = std::min<std::size_t>(regions.low.size(), t::Max_Excluded_Regions);
    std::array<float, t::Max_Excluded_Regions> lo{}, hi{};
    for (std::size_t r = 0; r < n; ++r) {
        const auto a = regions.low[r];
        // A missing high bound counts as empty.
        const auto b = r < regions.high.size() ? regions.high[r] : std::nullopt;
        if (!a || !b)
            return false;
        lo[r] = *a;
        hi[r] = *b;
    }
    t::Nex(p) = static_cast<int>(n);
    std::copy_n(lo.begin(), n, t::Excluded_Low(p).begin());
    std::copy_n(hi.begin(), n, t::Excluded_High(p).begin());
    return true;
}

} // namespace lkrn_vosil
