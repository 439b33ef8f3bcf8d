/*
 * Computes a powder pattern point by point as a segmented linear background plus pseudo-Voigt
 * peaks, each with an optional second-wavelength line, and supplies the derivatives for a
 * least-squares fit. The parameter vector holds nine global values, then the background heights,
 * then four values per peak, and set_nampar names them in that order. sum_pv_peaks must be called
 * with iv = 1 at the first point of a pass: it then rebuilds the full vector and the per-peak
 * positions, widths and intensities that later points reuse. cwl_sub_profile draws single peaks
 * from the same cached values, so it needs such a pass before it.
 */
#include "plotter-older/peak-fitting/cw_diffraction_pv.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/profiles/shapes/lkrn_powderprofiles_finger.h"

namespace cw_diffraction_pv {

namespace finger = lkrn_powderprofiles_finger;

namespace {

// The full vector of the last pass and the derivatives of one point, kept between calls so
// that no point allocates.
std::array<float, lkrn_optimization_lsq::Max_Free_Par> p{};
std::array<double, lkrn_optimization_lsq::Max_Free_Par> D{};

constexpr float Deg_To_Rad = 0.0174532924f;
constexpr float Rad_To_2theta = 114.59156f;

// Two digits at most: 7 gives "7", 12 gives "12", and 100 or more ends in "**".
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

struct Width {
    float h = 0, du = 0, dv = 0, dw = 0, dz = 0;
};

// FWHM of a component at Bragg angle theta (radians) with its width derivatives; worked in
// double, kept in single precision as every value of the job.
Width width_at(double theta, float shift, bool derivatives) {
    const double u = p[3], v = p[4], w = p[5], z = p[6];
    const double t = std::tan(theta), c = std::cos(theta);
    // The width is z / cos(theta) + sqrt(u tan^2 + v tan + w) + shift. With w = 0.01 and the other
    // terms zero it is 0.1. Parameters that make the radicand negative give NaN, which passes into
    // the width.
    const double hc = std::sqrt(u * t * t + v * t + w);
    Width r;
    r.h = float(z / c + hc + shift);
    if (derivatives) {
        // The root is the divisor in these slopes. When it is nearly zero or NaN they stay at zero
        // instead of overflowing.
        if (hc > 1e-4) {
            r.du = float(0.5 * t * t / hc);
            r.dv = float(0.5 * t / hc);
            r.dw = float(0.5 / hc);
        }
        r.dz = z > 1e-6 ? float(1.0 / c) : 0.0f;
    }
    return r;
}

bool doublet() {
    return jobt == 1 || jobt == 3;
}

} // namespace

void ensure_profile_tables() {
    // The flag avoids rebuilding the tables, so this can be called before every job.
    if (!finger::Tables_Ready)
        finger::init_prof_val();
}

// The positions must match the indices used by sum_pv_peaks. With nb = 2 and npk = 1, the globals
// take 1 to 9, the background 10 and 11, and the peak 12 to 15. All names are blanked first so
// that none remains from a longer vector.
void set_nampar(int nb, int npk) {
    auto &names = cwl_param_vector.name;
    for (auto &n : names)
        n.assign(40, ' ');
    static const char *const globals[9] = {"Ka2/Ka1-ratio", "Asym-1(S_L)", "Asym-2(D_L)",
                                           "U-Caglioti",    "V-Caglioti",  "W-Caglioti",
                                           "Z-parameter",   "Eta0-PV",     "X-PV"};
    auto put = [&](int i, const std::string &s) {
        auto &n = names[static_cast<std::size_t>(i - 1)];
        n = s;
        n.resize(40, ' ');
    };
    for (int i = 1; i <= 9; ++i)
        put(i, globals[i - 1]);
    for (int i = 1; i <= nb; ++i)
        put(9 + i, numbered("background_", i));
    for (int j = 1; j <= npk; ++j) {
        const int k = nb + 10 + 4 * (j - 1);
        put(k, numbered("Bragg_Pos_", j));
        put(k + 1, numbered("Intensity_", j));
        put(k + 2, numbered("Shf_Gamma_", j));
        put(k + 3, numbered("Shf_EtaPV_", j));
    }
}

float background_line(std::span<const float> pos, std::span<const float> h, int nb, float x,
                      int &seg, float &t) {
    seg = -1;
    for (int i = 0; i < nb - 1; ++i)
        if (pos[std::size_t(i)] <= x && x <= pos[std::size_t(i) + 1]) {
            seg = i;
            break;
        }
    // Outside every segment (beyond the ends, or between unsorted points): the line of the
    // nearer end segment.
    if (seg < 0)
        seg = std::abs(x - pos[0]) <= std::abs(x - pos[std::size_t(nb) - 1]) ? 0 : nb - 2;
    const auto s = std::size_t(seg);
    t = (x - pos[s]) / (pos[s + 1] - pos[s]);
    return h[s] + t * (h[s + 1] - h[s]);
}

// Reads the stored parameter values, not the trial vector p, so it does not depend on a pass
// having been run. Offset 9 skips the globals.
float backa_cwl(float x) {
    int seg = 0;
    float t = 0;
    return background_line(bac_pos, std::span<const float>(cwl_param_vector.value).subspan(9), nbac,
                           x, seg, t);
}

void sum_pv_peaks(int iv, float x, float &ycalc, std::span<const float> values,
                  std::span<float> *derivatives) {
    const int np = cwl_param_vector.n_par;
    const int first = first_peak_cw();
    // Rounds up to whole groups of four: np = 19 with the first peak at 12 leaves 8 values, and 11
    // / 4 gives 2 peaks.
    const int npk = (np - first + 4) / 4;
    const bool der = derivatives != nullptr;
    // Per-peak work that does not depend on x is done once per pass. The width slopes are stored
    // here only if derivatives are requested on this call, so a pass that wants them must request
    // them from its first point.
    if (iv == 1) {
        p.fill(0.0f);
        std::size_t next = 0;
        // values holds just the refined parameters, packed in order: a nonzero code takes the next
        // one, and a zero code keeps the stored value. The output loop at the end packs the
        // derivatives by the same rule.
        for (int i = 0; i < np; ++i)
            p[std::size_t(i)] = cwl_param_vector.code[std::size_t(i)] != 0
                                    ? values[next++]
                                    : cwl_param_vector.value[std::size_t(i)];
        const float r = p[0];
        // The intensity parameter is the total of both lines: with r = 0.5, an intensity of 300
        // splits into 200 and 100.
        const float f1 = 1.0f / (1.0f + r);
        for (int j = 0; j < npk; ++j) {
            const auto k = std::size_t(first - 1 + 4 * j);
            const auto uj = std::size_t(j);
            const float tt0 = p[k];
            const double theta = 0.5 * double(tt0) * double(Deg_To_Rad);
            int_ka1[uj] = f1 * p[k + 1];
            eta_peak[uj] = p[7] + p[8] * tt0 + p[k + 3];
            const Width w1 = width_at(theta, p[k + 2], der);
            fwhm_peak[uj] = w1.h;
            if (der) {
                dfwhm_du[uj] = w1.du;
                dfwhm_dv[uj] = w1.dv;
                dfwhm_dw[uj] = w1.dw;
                dfwhm_dz[uj] = w1.dz;
                deta_dx[uj] = tt0;
            }
            // Both lines share one d spacing, so the sine of the second is that of the first times
            // the wavelength ratio.
            const double s = double(ratio_lambda) * std::sin(theta);
            // Past 2theta = 180 the second wavelength has no line: the peak is its first line
            // alone, or a NaN from the arc-sine ends the fit.
            if (doublet() && s < 1.0) {
                const double theta2 = std::asin(s);
                pos_ka2[uj] = float(theta2 * double(Rad_To_2theta));
                // The slope of the second position with respect to the first, ratio * cos(theta) /
                // cos(theta2); the position derivative needs it because the fit moves the first
                // line alone.
                dpos2_dpos[uj] = float(ratio_lambda * std::cos(theta) / std::sqrt(1.0 - s * s));
                int_ka2[uj] = r * int_ka1[uj];
                eta_peak2[uj] = p[7] + p[8] * pos_ka2[uj] + p[k + 3];
                const Width w2 = width_at(theta2, p[k + 2], der);
                fwhm_peak2[uj] = w2.h;
                if (der) {
                    dfwhm2_du[uj] = w2.du;
                    dfwhm2_dv[uj] = w2.dv;
                    dfwhm2_dw[uj] = w2.dw;
                    dfwhm2_dz[uj] = w2.dz;
                    deta2_dx[uj] = pos_ka2[uj];
                }
            } else if (doublet()) {
                pos_ka2[uj] = 180.0f;
                int_ka2[uj] = 0.0f;
                dpos2_dpos[uj] = 0.0f;
                fwhm_peak2[uj] = 0.0f;
            } else {
                // With no second line, the zero width makes the range test further down divide by
                // zero. The infinite or NaN result fails the comparison, so the line is never
                // evaluated.
                pos_ka2[uj] = tt0;
                int_ka2[uj] = 0.0f;
                dpos2_dpos[uj] = 1.0f;
                fwhm_peak2[uj] = 0.0f;
            }
        }
    }

    // Cleared at every point because the slopes of the global parameters are summed over the
    // peaks.
    if (der)
        std::fill_n(D.begin(), np, 0.0);
    int seg = 0;
    float t = 0;
    const double b =
        background_line(bac_pos, std::span<const float>(p).subspan(9), nbac, x, seg, t);
    const float r = p[0];
    const float f1 = 1.0f / (1.0f + r);
    const bool pair = jobt != 2 && jobt != 4;
    finger::Asymmetry_Slopes = true;
    // A trial step builds no normal matrix: the profile needs no slopes then.
    std::optional<finger::Values_Only_Scope> values_only;
    if (!der)
        values_only.emplace();
    double peaks = 0.0, dratio = 0.0;
    for (int j = 0; j < npk; ++j) {
        const auto k = std::size_t(first - 1 + 4 * j);
        const auto uj = std::size_t(j);
        const float tt0 = p[k];
        float om1 = 0, om2 = 0;
        float dpos1 = 0, dh1 = 0, de1 = 0, ds1 = 0, dd1 = 0;
        float dpos2 = 0, dh2 = 0, de2 = 0, ds2 = 0, dd2 = 0;
        bool in1 = false, in2 = false;
        const float h1 = fwhm_peak[uj];
        // The profile is evaluated within 40 full widths of the centre: for a width of 0.1, up to
        // 4 degrees away. Farther out the peak adds nothing, and its slopes keep the zeros set
        // above.
        if (std::abs(2.0f * (x - tt0) / h1) < 80.0f) {
            in1 = true;
            // A mixing value below 1e-6, negative ones included, is raised to that floor before
            // the profile sees it.
            const float eta = eta_peak[uj] < 1e-6f ? 1e-6f : eta_peak[uj];
            current_eta = eta;
            finger::prof_val(eta, h1, p[1], p[2], x, tt0, dpos1, dh1, de1, ds1, dd1, om1, with_asym,
                             asym_sum_form);
        }
        if (pair) {
            const float h2 = fwhm_peak2[uj];
            if (std::abs(2.0f * (x - pos_ka2[uj]) / h2) <= 80.0f) {
                in2 = true;
                finger::prof_val(eta_peak2[uj], h2, p[1], p[2], x, pos_ka2[uj], dpos2, dh2, de2,
                                 ds2, dd2, om2, with_asym, asym_sum_form);
            }
        }
        const double i1 = int_ka1[uj], i2 = int_ka2[uj];
        const double c = i1 * om1 + i2 * om2;
        peaks += c;
        if (!der)
            continue;
        // These four belong to this peak alone and are assigned, not summed. Moving the first line
        // also moves the second, hence the chain factor on dpos2.
        D[k] = i1 * dpos1 + i2 * dpos2 * dpos2_dpos[uj];
        D[k + 1] = f1 * (om1 + r * om2);
        D[k + 2] = i1 * dh1 + i2 * dh2;
        D[k + 3] = i1 * de1 + i2 * de2;
        // Width, mixing and asymmetry parameters are shared by all peaks, so each line in range
        // adds its share, with the cached width slopes as chain factors.
        if (in1) {
            D[3] += i1 * dh1 * dfwhm_du[uj];
            D[4] += i1 * dh1 * dfwhm_dv[uj];
            D[5] += i1 * dh1 * dfwhm_dw[uj];
            D[6] += i1 * dh1 * dfwhm_dz[uj];
            D[7] += i1 * de1;
            D[8] += i1 * de1 * deta_dx[uj];
            D[1] += i1 * ds1;
            D[2] += i1 * dd1;
        }
        if (in2) {
            D[3] += i2 * dh2 * dfwhm2_du[uj];
            D[4] += i2 * dh2 * dfwhm2_dv[uj];
            D[5] += i2 * dh2 * dfwhm2_dw[uj];
            D[6] += i2 * dh2 * dfwhm2_dz[uj];
            D[7] += i2 * de2;
            D[8] += i2 * de2 * deta2_dx[uj];
            D[1] += i2 * ds2;
            D[2] += i2 * dd2;
        }
        if (doublet())
            dratio += f1 * p[k + 1] * om2;
    }
    ycalc = static_cast<float>(b + peaks);
    if (!der)
        return;
    // The ratio acts twice: it scales the second line, collected in dratio, and it lowers the
    // common factor 1 / (1 + r), which contributes -peaks / (1 + r).
    D[0] = doublet() ? dratio - peaks * f1 : 0.0;
    // The background is linear in its heights, so the two ends of the segment are the only ones
    // with a slope here.
    D[std::size_t(9 + seg)] = 1.0 - t;
    D[std::size_t(10 + seg)] = t;
    std::size_t next = 0;
    auto &out = *derivatives;
    for (int i = 0; i < np; ++i)
        if (cwl_param_vector.code[std::size_t(i)] != 0)
            out[next++] = static_cast<float>(D[std::size_t(i)]);
}

// Writes each peak with the background added, one block of n points per peak: peak j, counted from
// zero, starts at j * n. The buffer must hold n times the number of peaks drawn, which npeak_max
// caps.
void cwl_sub_profile(int n, std::span<const float> x, int npeak_max, std::span<float> profile) {
    const int np = cwl_param_vector.n_par;
    const int first = first_peak_cw();
    const int npk = std::min((np - first + 4) / 4, npeak_max);
    // This replaces the trial vector in p by the stored values, so sum_pv_peaks has to start again
    // with iv = 1 before it is used for further points.
    std::copy_n(cwl_param_vector.value.begin(), np, p.begin());
    for (int j = 0; j < npk; ++j) {
        const auto k = std::size_t(first - 1 + 4 * j);
        const auto uj = std::size_t(j);
        for (int i = 0; i < n; ++i) {
            const float xi = x[std::size_t(i)];
            int seg = 0;
            float t = 0;
            const float b =
                background_line(bac_pos, std::span<const float>(p).subspan(9), nbac, xi, seg, t);
            float d0, d1, d2, d3, d4, om = 0;
            double c = 0;
            // A tighter cut than in the fit, 12.5 full widths to each side; beyond it the curve is
            // the bare background. The slopes d0 to d4 are required by the call and ignored.
            if (std::abs(2.0f * (xi - p[k]) / fwhm_peak[uj]) < 25.0f) {
                const float eta = eta_peak[uj] < 1e-6f ? 1e-6f : eta_peak[uj];
                finger::prof_val(eta, fwhm_peak[uj], p[1], p[2], xi, p[k], d0, d1, d2, d3, d4, om,
                                 with_asym, asym_sum_form);
                c += double(int_ka1[uj]) * om;
            }
            if (doublet() && std::abs(2.0f * (xi - pos_ka2[uj]) / fwhm_peak2[uj]) < 25.0f) {
                finger::prof_val(eta_peak2[uj], fwhm_peak2[uj], p[1], p[2], xi, pos_ka2[uj], d0, d1,
                                 d2, d3, d4, om, with_asym, asym_sum_form);
                c += double(int_ka2[uj]) * om;
            }
            profile[std::size_t(j) * std::size_t(n) + std::size_t(i)] = float(b + c);
        }
    }
}

} // namespace cw_diffraction_pv
