/*
 * Forms the geometric intensity factor L of one reflection from the global tables, and keeps no
 * state of its own. The pattern's unit code splits the work: 1 and 2 return early with powers of
 * d, while other codes take the constant-wavelength path. There ilo selects an absorption term
 * over the Lorentz denominator, and polarisation and the intensity correction then multiply it.
 * The routines of lorentz_follow.cpp call it at shifted positions and use ratios of the results,
 * so a change here also moves the carried factors and their slopes.
 */
#include "engine/profiles/lorentz_intensity_factor.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>

#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/reflection_tables.h"
#include "engine/profiles/intensity_corrections.h"
#include "library/foundation/math_gen.h"

namespace lkrn_lorentz_intensity_factor {

namespace {
namespace t = lkrn_engine_tables;
using lkrn_math_general::sind_sp;
using lkrn_math_general::tand_sp;
using lkrn_model_slots::Pattern_Slot;
} // namespace

float Intensity_Correction_At(int pattern, float x) {
    const auto &tab = lkrn_reflection_tables::Pattern_Working(pattern).Correction;
    const int n = std::min(tab.n, lkrn_reflection_tables::Max_Correction_Terms);
    // The table is tried before the polynomial. An empty table gives 1, which leaves L as it was.
    if (t::Cor(pattern) == 1) {
        if (n < 1)
            return 1.0f;
        if (n == 1)
            return tab.y[0];
        // A position past the last entry extends the last interval.
        int j =
            lkrn_math_general::locate_r(std::span<const float>(tab.x.data(), tab.x.size()), n, x);
        // The clamp keeps j and j + 1 inside the table, so the end intervals extrapolate: entries
        // (10, 1.0) and (20, 1.2) give 1.0 + 15/10 * 0.2 = 1.3 at x = 25.
        j = std::clamp(j, 1, n - 1);
        const std::size_t a = static_cast<std::size_t>(j - 1);
        return tab.y[a] + (x - tab.x[a]) / (tab.x[a + 1] - tab.x[a]) * (tab.y[a + 1] - tab.y[a]);
    }
    if (tab.type_code == 1) {
        if (n < 2)
            return n == 1 ? tab.y[0] : 0.0f;
        float sum = 0.0f, p = 1.0f;
        for (int i = 0; i < n; ++i) {
            sum += tab.y[static_cast<std::size_t>(i)] * p;
            p *= x;
        }
        return sum;
    }
    return 1.0f;
}

void Lorentz_Intensity_Factor(int phase, int pattern, float v, float sin_theta, float cos_theta,
                              float x, float &L, int G) {
    const int uni = t::Uni(pattern);
    if (uni == 1) {
        L = 0.5f * t::Pattern_Globals.value(pattern, Pattern_Slot::TOF_2Theta) * v * v * v * v;
        L = L * Intensity_Correction_At(pattern, x);
        return;
    }
    if (uni == 2) {
        L = v * v;
        return;
    }
    const int ilo = t::Ilo(pattern), job = t::Job(pattern);
    // v is not read on this path; sin^2(theta) is formed again from sin_theta.
    const float s = sin_theta, c = cos_theta, s2 = s * s;
    // cos^2(2theta), since cos(2theta) = 1 - 2 sin^2(theta); at theta = 30 degrees it is 0.25.
    const float P2 = (1.0f - 2.0f * s2) * (1.0f - 2.0f * s2);
    const float mu = t::MuR(pattern)[G == 2 ? 1 : 0];
    const float sent0 = t::Sent0(pattern), psd = t::PSD(pattern);

    float k = 1.0f, g = 1.0f;
    if (sent0 > 0.0f && (ilo == 0 || ilo == 3 || ilo == -1)) {
        // With sent0 = 10 degrees half is 0.087, so theta = 2.5 degrees gives k = 0.5. k reaches 1
        // without a jump where theta equals sent0 / 2.
        const float half = sind_sp(sent0 / 2.0f);
        if ((job == 0 || job == 2) && half >= s)
            k = s / half;
    } else if (ilo == 1) {
        // When x - psd equals psd this is 2 and halves L0 in the default case; for other ilo g
        // stays 1.
        g = 1.0f + sind_sp(psd) / sind_sp(x - psd);
    }

    // Phases act as layers in number order: each lower-numbered one attenuates by exp(-2 Rmua /
    // s), which is 0.67 for Rmua 0.1 at s = 0.5. The phase's own term is left out at a tiny Rmua,
    // since at 0 it would be 0/0.
    auto layer = [&]() {
        float A = 1.0f;
        for (int j = 1; j < phase; ++j)
            A *= std::exp(-2.0f * lkrn_reflection_tables::phase_in_pattern(j, pattern).Rmua / s);
        const float rp = lkrn_reflection_tables::phase_in_pattern(phase, pattern).Rmua;
        if (rp > 1E-5f)
            A *= (1.0f - std::exp(-2.0f * rp / s)) / (2.0f * rp);
        return A;
    };

    float A = 1.0f, L0;
    switch (ilo) {
    case 0:
    case 3:
    case -2:
        if (mu >= 1E-6f) {
            if (t::Iabscor(pattern) == 2) {
                A = std::exp((-1.7133f + 0.0368f * s2 + (0.0927f + 0.375f * s2) * mu) * mu);
            } else if (t::Iabscor(pattern) == 4) {
                // Coefficients of the reflection's own angle, apart from the run's TOF set.
                A = lkrn_intensity_corrections::Cylinder_Absorption(
                    lkrn_intensity_corrections::Cylinder_Coeffs(s), mu);
            }
        }
        // The denominator is 0 at theta 0 and near 0 at 90 degrees, so callers must stay between
        // them, as factor_at in lorentz_follow.cpp does.
        L0 = A / (2.0f * s2 * c * g);
        break;
    case 2:
        if (mu >= 1E-6f)
            A = std::exp(-mu / c) / c;
        L0 = A / (2.0f * s2 * c);
        break;
    case 4:
        if (mu >= 1E-6f)
            A = (std::exp(-mu / sind_sp(x + psd)) - std::exp(-mu / sind_sp(psd))) /
                (1.0f - sind_sp(psd) / sind_sp(x + psd));
        L0 = A / (2.0f * s2 * c);
        break;
    case 5:
        if (job == 0 || job == 2)
            A = layer();
        L0 = A / (2.0f * s2 * c);
        break;
    case 6:
        if (job == 0 || job == 2)
            A = layer();
        L0 = A / (2.0f * s2 * c * g);
        break;
    case -1:
        L0 = 1.0f;
        break;
    default:
        L0 = A / (2.0f * s2 * c * g);
        break;
    }

    L = L0;
    if (job == 0 || (job == 2 && ilo != -1)) {
        const float cthm = t::Cthm(pattern), rp = t::Rpolarz(pattern);
        if (t::Ins(pattern) == 4) {
            L = L * ((1.0f - rp) + rp * P2);
        } else if (ilo == 0 || ilo == 1 || ilo == 6) {
            L = L * k * (1.0f + cthm * P2);
        } else if (ilo == 2 || ilo == 4) {
            // Each bracket is divided by its value at P2 = 1, so the weighted sum is 1 at theta =
            // 0 whatever rp is.
            const float sc = std::sqrt(cthm);
            L = L * k *
                (rp * (1.0f + cthm * P2) / (1.0f + cthm) +
                 (1.0f - rp) * (1.0f + sc * P2) / (1.0f + sc));
        } else if (ilo == 3 || ilo == -2) {
            L = L * ((1.0f - rp) + rp * P2);
        }
    }

    if (ilo == 6) {
        // Both parts of the ratio reduce to the same expression when x / 2 is the Bragg angle. The
        // factor is then 1, and it departs from 1 as x carries an offset.
        const float alpha = sent0 / 2.0f;
        const float tt = tand_sp(alpha);
        const float thx = x / 2.0f;
        L = L * (2.0f * s * tt / (s2 - tt * tt * c * c)) /
            ((1.0f / sind_sp(thx + alpha) + 1.0f / sind_sp(thx - alpha)) * sind_sp(alpha));
    }

    if (t::Cor(pattern) == 1 ||
        lkrn_reflection_tables::Pattern_Working(pattern).Correction.type_code == 1)
        L = L * Intensity_Correction_At(pattern, x);
}

} // namespace lkrn_lorentz_intensity_factor
