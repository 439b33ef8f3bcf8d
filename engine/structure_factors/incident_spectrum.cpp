// Incident_Spectrum_Interpolate: the flux of a Laue pattern at one wavelength,
// linear between the two histogram points around it; the point heights are
// the pattern's global parameters 41.. with their refined-parameter numbers.
#include <algorithm>
#include <span>

#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/results_state.h"
#include "engine/structure_factors/special_structure_factors.h"
#include "library/foundation/math_gen.h"

namespace lkrn_structure_factors {

void Incident_Spectrum_Interpolate(int ipat, float lambda, float &flux, int &np1, float &w1,
                                   int &np2, float &w2, bool &ok) {
    namespace t = lkrn_engine_tables;
    using lkrn_model_slots::Pattern_Slot;
    namespace rs = lkrn_results_state;
    flux = 1.0f;
    ok = false;
    // A failure leaves no stale parameter behind for the caller's derivatives.
    np1 = np2 = 0;
    w1 = w2 = 0.0f;
    const auto ps = static_cast<std::size_t>(ipat - 1);
    // A histogram is given from three points up; fewer select other models.
    const int inc = rs::Inc_Spect[ps];
    const int n =
        inc >= 3 ? std::min(inc, std::min(rs::Max_Histogram_Points, t::Pattern_Slots - 40)) : 0;
    const auto &wl = rs::Hist_Wavelength[ps];
    if (n < 1 || lambda < wl[0] || lambda > wl[static_cast<std::size_t>(n - 1)])
        return;
    const int j =
        lkrn_math_general::locate_r(std::span<const float>(wl.data(), wl.size()), n, lambda);
    if (j < 1)
        return;
    auto height = [&](int k) {
        return t::Pattern_Globals.value(ipat, Pattern_Slot::Laue_Flux + k);
    };
    auto number = [&](int k) {
        return t::Pattern_Param_Numbers[t::Pattern_Globals_Type::index(
            ipat, Pattern_Slot::Laue_Flux + k)];
    };
    float tt = 0.0f;
    if (j < n) {
        const float l1 = wl[static_cast<std::size_t>(j - 1)], l2 = wl[static_cast<std::size_t>(j)];
        // Equal neighbouring wavelengths give no interval: take the first point.
        if (l2 > l1)
            tt = (lambda - l1) / (l2 - l1);
        flux = height(j) + (height(j + 1) - height(j)) * tt;
    } else {
        flux = height(n);
    }
    np1 = number(j);
    w1 = np1 == 0 ? 0.0f : 1.0f - tt;
    if (j < n) {
        np2 = number(j + 1);
        w2 = np2 == 0 ? 0.0f : tt;
    }
    ok = true;
}

} // namespace lkrn_structure_factors
