/*
 * Helpers for Laue observations: they find a phase's rows, turn a packed code into a scattering
 * vector, gather the scale parameters and give the variance of an observation. They read the
 * engine's shared tables and change none of them. phase_scales takes a snapshot that scale_of then
 * reads, so it must be taken again once the parameters change.
 */
#include "engine/reflections/laue_common.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/model/engine_tables.h"
#include "engine/model/laue_tables.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/work_arrays.h"

namespace lkrn_laue_common {

namespace {
namespace t = lkrn_engine_tables;
namespace lt = lkrn_laue_tables;
// sigma^2 + c P^2 of Iwg 2: the coefficient of the agreement factors.
constexpr float Iwg2_Coefficient = 0.04f;
} // namespace

// Rows count from 1 and both ends are included. With MaxREFLX 1000 and counts 300 and 200, phase 2
// gets 501 to 700. An empty phase returns a last row one below the first, so a loop over it does
// nothing.
Observation_Range phase_range(int pattern, int phase) {
    int sum = 0;
    for (int k = 1; k <= phase; ++k)
        sum += t::Nref_Int(pattern, k);
    const int n = t::Nref_Int(pattern, phase);
    const int base = std::max(lkrn_run_dimensions::Run_Dimensions.MaxREFLX - sum, 0);
    return {base + 1, base + n};
}

std::array<int, 3> unpack(int code) {
    const auto u = lkrn_packed_hkl::Unpack_Hkl(code);
    return {u.h, u.k, u.l};
}

// kv counts from 1; 0 or a number beyond the phase's list leaves the plain indices. For example,
// (1,0,2) with k = (0.5,0,0) gives (1.5,0,2).
lkrn_vec3::Vec3 scattering_vector(int phase, const std::array<int, 3> &h, int kv) {
    lkrn_vec3::Vec3 v{static_cast<float>(h[0]), static_cast<float>(h[1]), static_cast<float>(h[2])};
    const auto &pv = t::Propagation_Vectors(phase);
    if (kv >= 1 && static_cast<std::size_t>(kv) <= pv.k.size())
        for (std::size_t i = 0; i < 3; ++i)
            v[i] += pv.k[static_cast<std::size_t>(kv - 1)][i];
    return v;
}

Phase_Scales phase_scales(int pattern, int phase) {
    Phase_Scales s;
    for (std::size_t k = 0; k < lt::Scale_Slot.size(); ++k) {
        const int slot = lt::Scale_Slot[k];
        s.slot_value[k] = t::Phase_Param_Table.value(phase, slot, pattern);
        s.slot_number[k] =
            t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(phase, slot, pattern)];
        s.slot_mult[k] = t::Phase_Param_Table.multiplier(phase, slot, pattern);
    }
    s.sc1 = s.slot_value[1];
    s.sc1_number = s.slot_number[1];
    s.sc1_mult = s.slot_mult[1];
    s.n_domains = t::Phase_Header(phase).N_Domains;
    // Slot 1 is the overall scale, so the fraction of domain k sits in slot k + 1.
    for (std::size_t k = 1; k <= 23; ++k) {
        s.fr[k] = s.slot_value[k + 1];
        s.pn[k] = s.slot_number[k + 1];
        s.fr_mult[k] = s.slot_mult[k + 1];
    }
    const int N = s.n_domains;
    if (N >= 1 && N <= 23) {
        float sum = 0.0f;
        for (int k = 1; k < N; ++k)
            sum += s.fr[static_cast<std::size_t>(k)];
        // The last fraction is derived so that all add up to 1: 0.5 and 0.3 leave 0.2 for the
        // third domain, and a single domain gets 1. Its parameter number is cleared to match.
        s.fr[static_cast<std::size_t>(N)] = 1.0f - sum;
        s.pn[static_cast<std::size_t>(N)] = 0;
    }
    return s;
}

float scale_of(const Phase_Scales &s, int code) {
    const auto c = static_cast<std::size_t>(std::clamp(code, 0, 24));
    // With domains the result is a product, so a scale of 2 and a fraction of 0.3 give 0.6;
    // without them the code picks a slot directly.
    if (s.n_domains > 0)
        return s.sc1 * s.fr[std::min<std::size_t>(c, 23)];
    return s.slot_value[c];
}

Variance variance(int pattern, int phase, float sigma, float iobs, float G, float X) {
    const auto ps = static_cast<std::size_t>(pattern - 1);
    (void)phase;
    Variance v{sigma * sigma, 1.0f};
    switch (t::Iwg[ps]) {
    case 1:
        // Every observation of the phase gets the same variance; its own sigma plays no part.
        v.var = t::Mean_Variance[ps](phase);
        break;
    case 2: {
        // With G = 100, iobs = 130 and sigma = 5, P is 110 and the variance 25 + 0.04 * 12100 =
        // 509.
        const float P = (2.0f * G + iobs) / 3.0f;
        v.var = sigma * sigma + Iwg2_Coefficient * P * P;
        break;
    }
    case 3: {
        const auto &c = lkrn_work_arrays::Reflection_Arrays.WGHT(ps).coefficients; // a..f
        // A sixth coefficient of 1/3 gives the same P as Iwg 2.
        const float P = c[5] * iobs + (1.0f - c[5]) * G;
        v.var = sigma * sigma + c[3] + c[4] * X + (c[0] * P) * (c[0] * P) + c[1] * P;
        // A third coefficient within 1.0E-4 of zero leaves q at 1. A negative one makes q rise
        // from 0 towards 1 with X, a positive one makes it grow from 1.
        if (c[2] < -1.0E-4f)
            v.q = 1.0f - std::exp(c[2] * X * X);
        else if (c[2] > 1.0E-4f)
            v.q = std::exp(c[2] * X * X);
        break;
    }
    default:
        break;
    }
    return v;
}

float rescaled(int pattern, int phase, float var) {
    const auto ph = static_cast<std::size_t>(phase - 1);
    const float chi2 = t::Chi2_Intens(pattern)[ph];
    // The floor on chi2 keeps a zero or tiny value from collapsing the variance.
    if (t::Phase_Pattern[ph](pattern).Rmuc > 0.9f && chi2 > 0.1f)
        return var * chi2;
    return var;
}

} // namespace lkrn_laue_common
