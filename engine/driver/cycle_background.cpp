#include "engine/driver/cycle_background.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <span>

#include "engine/model/cycle_state.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/setup_tables.h"
#include "engine/model/work_arrays.h"
#include "library/foundation/math_gen.h"

namespace lkrn_cycle_background {

namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Pattern_Slot;

std::size_t idx(int pattern) {
    return static_cast<std::size_t>(pattern - 1);
}
float slot(int pattern, int s) {
    return t::Pattern_Globals.value(pattern, s);
}

struct Column {
    const float *x;
    float *bk;
    int npts;
};

Column column(int pattern) {
    auto &pa = lkrn_work_arrays::Point_Arrays;
    const std::size_t q = idx(pattern);
    return {pa.TXV.data() + pa.TXV.extent(0) * q, pa.BK.data() + pa.BK.extent(0) * q,
            lkrn_run_dimensions::Run_Dimensions.NPTS[q]};
}

void polynomial(int pattern, const Column &c) {
    float b[12];
    for (int n = 0; n < 12; ++n)
        b[n] = slot(pattern, 14 + n);
    const float origin = t::Bkpos[idx(pattern)];
    for (int i = 0; i < c.npts; ++i) {
        const float x = std::max(c.x[i], 0.1f);
        const float u = x / origin - 1.0f;
        float s = b[8];
        for (int n = 7; n >= 0; --n)
            s = s * u + b[n];
        c.bk[i] = s + b[9] / x + b[10] / (x * x) + b[11] / (x * x * x);
    }
}

// Q of a point by the data kind; 0 where none is defined.
float debye_q(int pattern, float x) {
    const std::size_t q = idx(pattern);
    constexpr float Pi = 3.14159265f;
    switch (t::Uni[q]) {
    case 0:
        return 4.0f * Pi * std::sin(x / 114.59156f) / t::Lambda[q][0];
    case 1:
        return x != 0.0f ? 2.0f * Pi * slot(pattern, 2) / x : 0.0f;
    case 2:
        return slot(pattern, 2) != 0.0f ? 2.0f * Pi * x / slot(pattern, 2) : 0.0f;
    case 3:
        return x;
    case 4:
        return x / (4.0f * Pi);
    default:
        return 0.0f;
    }
}

void debye_terms(int pattern, const Column &c) {
    float a[6], r[6];
    for (int k = 0; k < 6; ++k) {
        a[k] = slot(pattern, 26 + k);
        r[k] = slot(pattern, 32 + k);
    }
    for (int i = 0; i < c.npts; ++i) {
        const float qv = debye_q(pattern, c.x[i]);
        if (!(qv > 0.0f))
            continue;
        float s = 0.0f;
        for (int k = 0; k < 6; ++k) {
            const float u = qv * r[k];
            // sin(u)/u tends to 1: a zero distance contributes its amplitude.
            s += std::fabs(u) < 1.0e-4f ? a[k] : a[k] * std::sin(u) / u;
        }
        c.bk[i] += s;
    }
}

void fourier(int pattern, const Column &c) {
    float b[18];
    for (int n = 0; n < 18; ++n)
        b[n] = slot(pattern, 14 + n);
    const std::size_t q = idx(pattern);
    const float f = t::Uni[q] == 1 ? 180.0f / t::Thmax[q] : 1.0f;
    for (int i = 0; i < c.npts; ++i) {
        float s = b[0];
        for (int k = 1; k < 18; ++k)
            s += b[k] * lkrn_math_general::cosd_sp(static_cast<float>(k) * f * c.x[i]);
        c.bk[i] = s;
    }
}

// Sum of B_k T_k(u) by the three-term recurrence, T_k(cos θ) = cos kθ.
void chebyshev(int pattern, const Column &c) {
    double b[24];
    for (int n = 0; n < 24; ++n)
        b[n] = slot(pattern, 14 + n);
    const std::size_t q = idx(pattern);
    const float mid = (t::Thmin[q] + t::Thmax[q]) * 0.5f;
    const float range = t::Thmax[q] - t::Thmin[q];
    for (int i = 0; i < c.npts; ++i) {
        const float u = std::clamp(2.0f * (c.x[i] - mid) / range, -1.0f, 1.0f);
        const double ud = u;
        double t0 = 1.0, t1 = ud;
        double s = b[0] + b[1] * t1;
        for (int k = 2; k < 24; ++k) {
            const double t2 = 2.0 * ud * t1 - t0;
            s += b[k] * t2;
            t0 = t1;
            t1 = t2;
        }
        c.bk[i] = static_cast<float>(s);
    }
}

void interpolation(int pattern, const Column &c) {
    const std::size_t q = idx(pattern);
    auto &pos = t::Background_Position[q];
    const int nb = std::abs(t::Nba[q]);
    auto h = [&](int k) { return slot(pattern, 13 + k); };
    int s = 1;
    if (!(pos[0] - t::Thmin[q] < 0.0f)) {
        if (t::Constant_Step[q] == 1)
            s = static_cast<int>((pos[0] - t::Thmin[q]) / t::Step[q] + 1.5f);
        else
            s = std::max(1, lkrn_math_general::locate_r(
                                std::span<const float>(c.x, static_cast<std::size_t>(c.npts)),
                                c.npts, pos[0]));
        // The first point may lie beyond the last observation.
        const float h1 = h(1);
        for (int i = 0; i < std::min(s, c.npts); ++i)
            c.bk[i] = h1;
    }
    // The extra last point at Thmax takes the last height; it is kept here and
    // not in the slot behind the last height, which belongs to other terms
    // when all the points are in use.
    int nsearch = nb;
    float h_extra = 0.0f;
    if (pos[static_cast<std::size_t>(nb - 1)] - t::Thmax[q] <= 0.0f) {
        pos[static_cast<std::size_t>(nb)] = t::Thmax[q];
        h_extra = h(nb);
        nsearch = nb + 1;
    }
    auto height = [&](int k) { return k > nb ? h_extra : h(k); };
    int k0 = 2;
    for (int i = s; i <= c.npts; ++i) {
        const float x = c.x[i - 1];
        // Flat before the first point and from the last one searched on, as the
        // derivatives of the heights take it: a point there left unchanged would
        // keep the start's background while the heights refine.
        if (x < pos[0]) {
            c.bk[i - 1] = h(1);
            continue;
        }
        if (!(x < pos[static_cast<std::size_t>(nsearch - 1)])) {
            c.bk[i - 1] = height(nsearch);
            continue;
        }
        for (int k = k0; k <= nsearch; ++k) {
            const float pk = pos[static_cast<std::size_t>(k - 1)];
            const float pk1 = pos[static_cast<std::size_t>(k - 2)];
            if (pk - x > 0.0f) {
                const float slope = std::fabs(pk - pk1) <= 0.0001f
                                        ? 0.0f
                                        : (height(k) - height(k - 1)) / (pk - pk1);
                c.bk[i - 1] = height(k - 1) + (x - pk1) * slope;
                // The next search starts one interval back, never before
                // the first one.
                k0 = std::max(k - 1, 2);
                break;
            }
        }
    }
}

} // namespace

int Signed_Nba(int pattern) {
    const std::size_t q = idx(pattern);
    // The write-back gives Nba the sign of the file (the sign word keeps it too).
    const int n = std::abs(t::Nba[q]);
    return t::Background_Sign[q] < 0 ? -n : n;
}

bool Bkg_Points_Refined(int pattern) {
    const int n = Signed_Nba(pattern);
    return t::Background_Refined[idx(pattern)] && (n >= 2 || n <= -6);
}

void Set_Background_Flags() {
    namespace cstate = lkrn_cycle_state;
    const int npatt = lkrn_run_dimensions::Run_Dimensions.NPATT;
    for (int p = 1; p <= npatt; ++p) {
        const int n = Signed_Nba(p);
        // The reader marks refined background points only; a refined
        // coefficient of any other kind (slots 14 to 37) counts as well.
        for (int s = 14; s <= 37; ++s)
            if (t::Pattern_Param_Numbers[t::Pattern_Globals_Type::index(p, s)] > 0)
                t::Background_Refined[idx(p)] = true;
        // The switches the profile routines read, from the same signed Nba.
        t::BKG_MODE[idx(p)] = t::Background_Sign[idx(p)] < 0 ? -1 : 1;
        t::BKG_POINTS[idx(p)] = Bkg_Points_Refined(p);
        t::BKG_FILE_TRANSFORM[idx(p)] = n == 1;
        if (t::Pattern_Flag[idx(p)] == 0)
            continue;
        cstate::Bkg_Recalc[idx(p)] =
            n == 0 || n == -1 || n == -3 || n == -4 || n == -5 || Bkg_Points_Refined(p);
        cstate::Debye_Bkg[idx(p)] = n == -1;
    }
}

void Evaluate_Background(int pattern) {
    const Column c = column(pattern);
    const int n = Signed_Nba(pattern);
    if (Bkg_Points_Refined(pattern))
        interpolation(pattern, c);
    else if (n == -5)
        chebyshev(pattern, c);
    else if (n == -4)
        fourier(pattern, c);
    else
        polynomial(pattern, c);
    if (n == -1)
        debye_terms(pattern, c);
    const std::size_t q = idx(pattern);
    const auto &bp = lkrn_setup_tables::Background_Profiles;
    if ((t::MORE[q] == 2 || t::MORE[q] == 3) && bp.allocated() &&
        static_cast<std::size_t>(pattern) <= bp.patterns) {
        const int m =
            std::min({t::Background_Profile_Count[q], lkrn_setup_tables::Max_Background_Profiles,
                      static_cast<int>(bp.profiles)});
        const int np = std::min(c.npts, static_cast<int>(bp.points));
        for (int k = 1; k <= m; ++k) {
            const float ck =
                t::Pattern_Globals.value(pattern, Pattern_Slot::Background_Profile_Scale + k);
            for (int i = 1; i <= np; ++i)
                c.bk[i - 1] += ck * bp.values[bp.index(i, k, pattern)];
        }
    }
    // A background the cycles refine is left as its coefficients give it: set to 0 where it
    // is below 0 or above the data, it would no longer follow them there, and a start far
    // off (above the highest count, below 0 everywhere) could never come back.
    if (std::abs(t::Job[q]) <= 1 && !t::Background_Refined[q]) {
        // Only the pattern's own rows: the tail of the column holds other data.
        const float ymax = t::Ymax_Observed[q];
        for (int i = 0; i < c.npts; ++i)
            if (c.bk[i] < 0.0f || c.bk[i] > ymax)
                c.bk[i] = 0.0f;
    }
}

} // namespace lkrn_cycle_background
