/*
 * Evaluates the time-of-flight peak models and their derivatives one point at a time for the
 * least-squares fit. A call with iv 1 opens a pass: expand merges the refined values with the
 * stored ones into p, and cache_peaks prepares the per-peak intensities and variances. The other
 * points of the pass reuse that shared state, so the first one must come with iv 1. Derivatives
 * are gathered in D for all parameters and pack hands back those being refined.
 */
#include "plotter-older/peak-fitting/tof_diffraction.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/profiles/shapes/tof_profiles.h"
#include "plotter-older/peak-fitting/cw_diffraction_pv.h"

namespace tof_diffraction {

namespace tp = tof_profiles;

namespace {

// Parameters of the current pass, 0-based: six global ones, nbac_tof background heights, then the
// peaks.
std::array<float, lkrn_optimization_lsq::Max_Free_Par> p{};
// Derivatives at one point, indexed like p and summed in double before pack narrows them to float.
std::array<double, lkrn_optimization_lsq::Max_Free_Par> D{};

// Has room for two digits: 7 and 12 are written as they are, 100 or more as two asterisks.
std::string numbered(const char *stem, int n) {
    std::string s(stem);
    if (n < 10)
        s += char('0' + n);
    else if (n < 100) {
        s += char('0' + n / 10);
        s += char('0' + n % 10);
    } else
        s += "**";
    return s;
}

// Fills p from the packed values and the stored ones.
void expand(std::span<const float> values) {
    // values holds just the parameters with a nonzero code, in index order, and pack writes in the
    // same order. With codes 0, 1, 1 the first parameter keeps its stored value and the next two
    // take values[0] and values[1].
    const int np = tof_param_vector.n_par;
    p.fill(0.0f);
    std::size_t next = 0;
    for (int i = 0; i < np; ++i)
        p[std::size_t(i)] = tof_param_vector.code[std::size_t(i)] != 0
                                ? values[next++]
                                : tof_param_vector.value[std::size_t(i)];
}

void cache_peaks(int per_peak, bool der) {
    const int np = tof_param_vector.n_par;
    // The index is 1-based. With nbac_tof 2 it is 9, and np 20 at six parameters a peak gives (20
    // - 9 + 6) / 6 = 2 peaks.
    first_peak_tof = nbac_tof + 7;
    const int npk = (np - first_peak_tof + per_peak) / per_peak;
    for (int j = 0; j < npk; ++j) {
        const auto k = std::size_t(first_peak_tof - 1 + per_peak * j);
        const auto uj = std::size_t(j);
        int_tof[uj] = p[k + 1];
        const float d = p[k] / dtt1;
        const float d2 = d * d;
        sig2_tof[uj] = p[2] * d2 * d2 + p[3] * d2 + p[4];
        // These factors are refreshed only when the opening call of a pass asks for derivatives,
        // so a pass that needs them must ask from its first point. A peak whose law gives 1e-4 or
        // less gets zeros and adds nothing to the derivatives of the three global variance terms.
        if (der) {
            const bool on = sig2_tof[uj] > 1e-4f;
            sig2_d4[uj] = on ? d2 * d2 : 0.0f;
            sig2_d2[uj] = on ? d2 : 0.0f;
            sig2_d0[uj] = on ? 1.0f : 0.0f;
        }
    }
}

float background(float x, int &seg, float &t) {
    return cw_diffraction_pv::background_line(bac_pos_tof, std::span<const float>(p).subspan(6),
                                              nbac_tof, x, seg, t);
}

// Peak j's profile at x (0 outside its window); sign is that of the variance whose absolute
// value gives the width.
float jvd_term(int j, float x, tp::tof_shape_derivatives *der, float &sign) {
    const auto k = std::size_t(first_peak_tof - 1 + 6 * j);
    const float dt = x - p[k];
    // The law plus the peak's own shift may be negative. A variance of -4 takes its width from 4,
    // making gamma about 4.71, and sets sign to -1 for the derivative.
    const float v = sig2_tof[std::size_t(j)] + p[k + 2];
    sign = v < 0.0f ? -1.0f : 1.0f;
    const float gamma = 2.35482f * std::sqrt(std::abs(v));
    const float alpha = p[0] + p[k + 3];
    const float beta = p[1] + p[k + 4];
    // The window is wider on the side with the slower exponential: alpha applies up to the peak
    // position, beta beyond it. gamma 10 and alpha 0.1 reach about 358 to the left.
    const float reach = 15.0f * (gamma + 1.3862944f / (x <= p[k] ? alpha : beta));
    // Written as a negated comparison so that a NaN also returns 0. der is not filled in that
    // case.
    if (!(std::abs(dt) <= reach))
        return 0.0f;
    return tp::tof_jorgensen_vondreele(dt, alpha, beta, gamma, p[5] + p[k + 5], der);
}

void pack(std::span<float> &out) {
    std::size_t next = 0;
    for (int i = 0; i < tof_param_vector.n_par; ++i)
        if (tof_param_vector.code[std::size_t(i)] != 0)
            out[next++] = static_cast<float>(D[std::size_t(i)]);
}

} // namespace

void set_nampar(int nb, int npk) {
    auto &names = tof_param_vector.name;
    // Blanking all names first keeps those of an earlier, longer job from lingering.
    for (auto &n : names)
        n.assign(40, ' ');
    auto put = [&](int i, const std::string &s) {
        auto &n = names[static_cast<std::size_t>(i - 1)];
        n = s;
        n.resize(40, ' ');
    };
    static const char *const globals[6] = {"Global-alpha", "Global-beta",  "Global-Sig-2",
                                           "Global-Sig-1", "Global-Sig-0", "Global-eta"};
    for (int i = 1; i <= 6; ++i)
        put(i, globals[i - 1]);
    for (int i = 1; i <= nb; ++i)
        put(6 + i, numbered("background_", i));
    static const char *const stems[6] = {"Bragg_Pos_", "Intensity_", "Shf_Sigma_",
                                         "Shf_Alpha_", "Shf__Beta_", "Shf___Eta_"};
    // Slots follow the layout of six parameters a peak: with nb 2, peak 1 has 9 to 14 and peak 2
    // has 15 to 20.
    for (int j = 1; j <= npk; ++j)
        for (int m = 0; m < 6; ++m)
            put(nb + 7 + 6 * (j - 1) + m, numbered(stems[m], j));
}

// Reads the stored values rather than p, so it does not depend on a pass having run.
float backa_tof(float x) {
    int seg = 0;
    float t = 0;
    return cw_diffraction_pv::background_line(
        bac_pos_tof, std::span<const float>(tof_param_vector.value).subspan(6), nbac_tof, x, seg,
        t);
}

void sum_jorgensen_vondreele_peaks(int iv, float x, float &ycalc, std::span<const float> values,
                                   std::span<float> *derivatives) {
    const int np = tof_param_vector.n_par;
    const bool der = derivatives != nullptr;
    if (iv == 1) {
        // One eta that is nonzero or has code 1, global or of a single peak, switches the
        // Lorentzian part on for the whole pass; code 1 counts even while the value is 0.
        tp::tof_lorentzian_on =
            std::abs(tof_param_vector.value[5]) > 1e-5f || tof_param_vector.code[5] == 1;
        expand(values);
        cache_peaks(6, der);
        const int npk = (np - first_peak_tof + 6) / 6;
        for (int j = 0; j < npk; ++j) {
            const auto k = std::size_t(first_peak_tof - 1 + 6 * j);
            if (std::abs(p[k + 5]) > 1e-5f || tof_param_vector.code[k + 5] == 1)
                tp::tof_lorentzian_on = true;
        }
    }
    first_peak_tof = nbac_tof + 7;
    const int npk = (np - first_peak_tof + 6) / 6;
    // Cleared at each point, because the global slots are sums over peaks and a peak outside its
    // window writes nothing.
    if (der)
        std::fill_n(D.begin(), np, 0.0);
    int seg = 0;
    float t = 0;
    const double b = background(x, seg, t);
    double peaks = 0;
    for (int j = 0; j < npk; ++j) {
        tp::tof_shape_derivatives d;
        float sign = 1;
        const float om = jvd_term(j, x, der ? &d : nullptr, sign);
        const double in = int_tof[std::size_t(j)];
        peaks += in * om;
        if (!der || om == 0.0f)
            continue;
        const auto k = std::size_t(first_peak_tof - 1 + 6 * j);
        // The width follows |variance|: its slope changes sign with the variance.
        const double ds = in * d.d_sigma2 * sign;
        // dt is x minus the position, hence the minus sign. The slots from k on belong to one peak
        // and are assigned; slots 0 to 5 are shared by the peaks and added to.
        D[k] = -in * d.d_dt;
        D[k + 1] = om;
        D[k + 2] = ds;
        D[k + 3] = in * d.d_alpha;
        D[k + 4] = in * d.d_beta;
        D[k + 5] = in * d.d_eta;
        D[0] += in * d.d_alpha;
        D[1] += in * d.d_beta;
        D[2] += ds * sig2_d4[std::size_t(j)];
        D[3] += ds * sig2_d2[std::size_t(j)];
        D[4] += ds * sig2_d0[std::size_t(j)];
        D[5] += in * d.d_eta;
    }
    ycalc = static_cast<float>(b + peaks);
    if (!der)
        return;
    // The background is linear between two neighbouring points, so its derivatives are the two
    // weights: seg 0 and t 0.25 give D[6] = 0.75 and D[7] = 0.25.
    D[std::size_t(6 + seg)] = 1.0 - t;
    D[std::size_t(7 + seg)] = t;
    pack(*derivatives);
}

void sum_jorgensen_peaks(int iv, float x, float &ycalc, std::span<const float> values,
                         std::span<float> *derivatives) {
    const int np = tof_param_vector.n_par;
    const bool der = derivatives != nullptr;
    if (iv == 1) {
        expand(values);
        // With five parameters a peak there is no eta shift; the global eta is not used either, so
        // D[5] stays 0.
        cache_peaks(5, der);
    }
    first_peak_tof = nbac_tof + 7;
    const int npk = (np - first_peak_tof + 5) / 5;
    if (der)
        std::fill_n(D.begin(), np, 0.0);
    int seg = 0;
    float t = 0;
    const double b = background(x, seg, t);
    double peaks = 0;
    for (int j = 0; j < npk; ++j) {
        const auto k = std::size_t(first_peak_tof - 1 + 5 * j);
        tp::tof_shape_derivatives d;
        // Takes the variance itself, not a width, and is evaluated for every peak at every x.
        const float om = tp::tof_jorgensen(x - p[k], p[0] + p[k + 3], p[1] + p[k + 4],
                                           sig2_tof[std::size_t(j)] + p[k + 2], der ? &d : nullptr);
        const double in = int_tof[std::size_t(j)];
        peaks += in * om;
        if (!der)
            continue;
        const double ds = in * d.d_sigma2;
        D[k] = -in * d.d_dt;
        D[k + 1] = om;
        D[k + 2] = ds;
        D[k + 3] = in * d.d_alpha;
        D[k + 4] = in * d.d_beta;
        D[0] += in * d.d_alpha;
        D[1] += in * d.d_beta;
        D[2] += ds * sig2_d4[std::size_t(j)];
        D[3] += ds * sig2_d2[std::size_t(j)];
        D[4] += ds * sig2_d0[std::size_t(j)];
    }
    ycalc = static_cast<float>(b + peaks);
    if (!der)
        return;
    D[std::size_t(6 + seg)] = 1.0 - t;
    D[std::size_t(7 + seg)] = t;
    pack(*derivatives);
}

void tof_sub_profile_jorgensen_vondreele(int n, std::span<const float> x, int npeak_max,
                                         std::span<float> profile) {
    const int np = tof_param_vector.n_par;
    // p comes straight from the stored values, but int_tof and sig2_tof are those of the last
    // pass, so one must have run for the same peaks. Overwriting p does no harm to a later pass,
    // which refills it at iv 1.
    std::copy_n(tof_param_vector.value.begin(), np, p.begin());
    first_peak_tof = nbac_tof + 7;
    const int npk = std::min((np - first_peak_tof + 6) / 6, npeak_max);
    for (int j = 0; j < npk; ++j)
        for (int i = 0; i < n; ++i) {
            const float xi = x[std::size_t(i)];
            int seg = 0;
            float t = 0, sign = 1;
            const float b = background(xi, seg, t);
            const float om = jvd_term(j, xi, nullptr, sign);
            // Peak j fills n consecutive entries: with n 100, j = 1 starts at index 100. profile
            // needs room for n * npk values.
            profile[std::size_t(j) * std::size_t(n) + std::size_t(i)] =
                float(b + double(int_tof[std::size_t(j)]) * om);
        }
}

} // namespace tof_diffraction
