/*
 * Computes the model curves of constant-wavelength and time-of-flight peak fits and turns them
 * into weighted residuals and Jacobians for a least-squares solver. A residual routine copies
 * Fit_Vector, puts the solver's trial values into the free parameters and asks a value routine for
 * one observation after another. Point number 1 rebuilds the per-peak tables held at file level,
 * and later points reuse them, so a sweep must begin at 1 and keep its parameters until the end.
 * Because tables and working copies are shared, two fits cannot run at once.
 */
#include "plotter/operations/fit_models.h"

#include <algorithm>
#include <cmath>

#include "engine/profiles/shapes/lkrn_powderprofiles_finger.h"
#include "engine/profiles/shapes/tof_profiles.h"
#include "library/foundation/root_brent.h"
#include "library/runtime/format.h"
#include "plotter/operations/fit_pik.h"
#include "plotter/state/fit_model.h"

namespace lkrn_plotter {

namespace rt = lkrn_runtime;
namespace fcj = lkrn_powderprofiles_finger;
namespace tof = tof_profiles;
using lkrn_optimization_lsq::Lsq_Parameter_Vector;
using lkrn_root_brent::Find_Root_Brent;

namespace {

constexpr float Deg_Per_Rad = 57.29578f;

// One line of a constant-wavelength peak: width, mixing and their slopes.
struct Cw_Line {
    float pos = 0, fwhm = 0, eta = 0, inten = 0;
    float dU = 0, dV = 0, dW = 0, dZ = 0; // d fwhm / d U, V, W, Z
    float dfwhm_dpos = 0, deta_dpos = 0;  // through the angle, per unit of this line's 2theta
};

// Both lines of one peak. The second is placed from the first, so dpos2 carries its position slope
// back to the single fitted position.
struct Cw_Peak {
    Cw_Line k1, k2;
    float dpos2 = 1; // d pos2 / d pos
    bool doublet = false;
};

struct Tof_Peak {
    float sigma2 = 0, f4 = 0, f2 = 0, f0 = 0; // sigma squared and its Sig-2, Sig-1, Sig-0 factors
};

// Filled when a value routine is called with point number 1; the peak query functions below read
// what the last such call left.
std::vector<Cw_Peak> cw_peaks;
std::vector<Tof_Peak> tof_peaks;
int cw_n_peaks = 0;
int tof_n_peaks = 0;

Lsq_Parameter_Vector cw_work;
Lsq_Parameter_Vector tof_work;
// Lowest reduced chi-square reached, compared in model_residuals; the huge start lets a first
// ordinary value pass.
float cw_best_chi2 = 1.0e30f;
float tof_best_chi2 = 1.0e30f;

// Parameters count from 1. Constant wavelength: R, S_L, D_L, U, V, W, Z, eta0, X, then n_bac
// background values, then position, intensity, width shift and mixing shift per peak. Time of
// flight: six shared parameters, the background values, then position, intensity and shifts of
// sigma squared, alpha, beta and mixing per peak.
float val(const Lsq_Parameter_Vector &vs, int i) {
    return vs.value[static_cast<std::size_t>(i - 1)];
}
float &der(Lsq_Parameter_Vector &vs, int i) {
    return vs.deriv[static_cast<std::size_t>(i - 1)];
}

// Width and mixing of one line at 2theta pos with the peak's own shifts.
Cw_Line cw_line(float pos, float inten, float U, float V, float W, float Z, float eta0, float X,
                float shift_w, float shift_e) {
    Cw_Line l;
    l.pos = pos;
    l.inten = inten;
    const float theta = pos / 2.0f / Deg_Per_Rad;
    const float t = std::tan(theta);
    const float c = std::cos(theta);
    // A negative Caglioti sum has no width of its own: no NaN into the fit.
    const float h2 = (U * t + V) * t + W;
    const float H = h2 > 0 ? std::sqrt(h2) : 0.0f;
    l.eta = eta0 + X * pos + shift_e;
    l.fwhm = Z / c + H + shift_w;
    // The slopes divide by 2H, so they stay 0 when H is nearly 0. With U = V = 0 and W = 0.04, H
    // is 0.2 and dW is 2.5.
    float dH_dtheta = 0;
    if (H > 1.0e-4f) {
        l.dU = t * t / (2 * H);
        l.dV = t / (2 * H);
        l.dW = 1 / (2 * H);
        dH_dtheta = (2 * U * t + V) / (c * c) / (2 * H);
    }
    if (Z > 1.0e-6f)
        l.dZ = 1 / c;
    // The bracket is a slope per radian of theta; dividing by twice Deg_Per_Rad makes it a slope
    // per degree of 2theta, the unit of pos.
    l.dfwhm_dpos = (Z * std::sin(theta) / (c * c) + dH_dtheta) / (2 * Deg_Per_Rad);
    l.deta_dpos = X;
    return l;
}

// Background line value at x and the two points it is drawn between (1-based).
float background(const Lsq_Parameter_Vector &vs, int first, float x, int &j, int &right, float &u) {
    const auto &f = Fit_Model;
    const auto bx = [&](int p) { return f.bg_points[static_cast<std::size_t>(p - 1)].x; };
    // An x outside the points keeps these ends, so the line through the first and last points is
    // extended. With points at 10, 20 and 40, x = 15 gives u = 0.5 between the first two, while x
    // = 5 gives u = -5/30 between 10 and 40.
    j = 1;
    right = f.n_bac;
    for (int p = 1; p < f.n_bac; ++p)
        if (bx(p) <= x && x <= bx(p + 1)) {
            j = p;
            right = p + 1;
            break;
        }
    // A single background point, or two at the same x, has no span; u = 0 then takes the value of
    // point j.
    const float span = bx(right) - bx(j);
    u = span != 0 ? (x - bx(j)) / span : 0.0f;
    return val(vs, first + j) + (val(vs, first + right) - val(vs, first + j)) * u;
}

void cw_tables(const Lsq_Parameter_Vector &vs) {
    const auto &f = Fit_Model;
    // The integer division recovers the peak count from the vector's length. Two background points
    // and two peaks make 9 + 2 + 8 = 19 parameters, and (19 - 2 - 6) / 4 gives 2.
    cw_n_peaks = vs.n_par >= f.n_bac + 10 ? (vs.n_par - f.n_bac - 6) / 4 : 0;
    cw_peaks.resize(static_cast<std::size_t>(cw_n_peaks));
    const float R = val(vs, 1);
    const float U = val(vs, 4), V = val(vs, 5), W = val(vs, 6), Z = val(vs, 7);
    const float eta0 = val(vs, 8), X = val(vs, 9);
    const bool doublet = f.job == 1 || f.job == 3;
    for (int k = 1; k <= cw_n_peaks; ++k) {
        const int p = f.n_bac + 10 + 4 * (k - 1);
        auto &pk = cw_peaks[static_cast<std::size_t>(k - 1)];
        const float pos = val(vs, p), sw = val(vs, p + 2), se = val(vs, p + 3);
        // The fitted intensity is the sum of both lines. An intensity of 300 with R = 0.5 gives
        // 200 to the first line and 100 to the second.
        const float int1 = val(vs, p + 1) / (1 + R);
        pk.k1 = cw_line(pos, int1, U, V, W, Z, eta0, X, sw, se);
        pk.doublet = doublet;
        if (doublet) {
            // In double: the Ka2 line sits on the steep flank of Ka1, where a few 1e-6
            // degrees of single-precision sines show in the fit.
            const double theta = pos / 2.0 / 57.29578;
            const double s = f.lambda_ratio * std::sin(theta);
            if (s < 1.0) {
                // Both lines share one d-spacing, so the sines of their theta stand in the ratio
                // of the wavelengths. With a ratio of 1.0025, a first line at 60 degrees puts the
                // second near 60.165.
                const auto pos2 = static_cast<float>(std::asin(s) * 114.59156);
                pk.dpos2 =
                    static_cast<float>(f.lambda_ratio * std::cos(theta) / std::sqrt(1 - s * s));
                pk.k2 = cw_line(pos2, int1 * R, U, V, W, Z, eta0, X, sw, se);
            } else {
                // Past 2theta = 180 the second wavelength has no line: the peak is its first
                // line alone, or a NaN from the arc-sine ends the fit.
                pk.k2 = Cw_Line{};
                pk.k2.pos = 180.0f;
                pk.dpos2 = 0;
            }
        } else {
            pk.k2 = Cw_Line{};
            pk.k2.pos = pos;
            pk.dpos2 = 1;
        }
    }
}

// Shape value P and its slopes by position, width, mixing, S_L and D_L, in that order. The zero
// defaults let a line outside its window add nothing to the sums.
struct Pv_Term {
    float P = 0, dT = 0, dG = 0, dE = 0, dS = 0, dD = 0;
};

Pv_Term pv_term(const Cw_Line &l, float eta, float S_L, float D_L, float x) {
    Pv_Term t;
    fcj::prof_val(eta, l.fwhm, S_L, D_L, x, l.pos, t.dT, t.dG, t.dE, t.dS, t.dD, t.P,
                  Fit_Model.use_asym, Fit_Model.asym_single);
    return t;
}

} // namespace

float Cwl_Peak_Fwhm(int k) {
    // at() throws when k is not in the table, so a call before a sweep has built it, or with a
    // peak number too large, does not read stray memory.
    return cw_peaks.at(static_cast<std::size_t>(k - 1)).k1.fwhm;
}
void Cwl_Peak_Lines(int k, Cwl_Peak_Line &ka1, Cwl_Peak_Line &ka2) {
    const auto &pk = cw_peaks.at(static_cast<std::size_t>(k - 1));
    ka1 = {pk.k1.inten, pk.k1.pos, pk.k1.eta, pk.k1.fwhm};
    ka2 = {pk.doublet ? pk.k2.inten : 0.0f, pk.k2.pos, pk.k2.eta, pk.k2.fwhm};
}

float Cwl_Peak_Eta(int k) {
    return cw_peaks.at(static_cast<std::size_t>(k - 1)).k1.eta;
}

// Sums the background and the lines of each peak at x and, on request, fills vs.deriv with the
// slope of that sum for each parameter, fixed ones included; model_residuals picks out the free
// ones.
void Cwl_Profile_Value(int i, float x, float &yc, Lsq_Parameter_Vector &vs, bool derivatives,
                       float *peak_sum) {
    const auto &f = Fit_Model;
    if (i == 1)
        cw_tables(vs);
    // The slopes below are accumulated with +=, since peaks share parameters, so the previous
    // point's values must be cleared first.
    if (derivatives)
        std::fill_n(vs.deriv.begin(), vs.n_par, 0.0f);
    const float R = val(vs, 1), S_L = val(vs, 2), D_L = val(vs, 3);
    int j = 0, right = 0;
    float u = 0;
    const float b = background(vs, 9, x, j, right, u);
    if (i >= 1 && static_cast<std::size_t>(i) <= bg_at_points.size())
        bg_at_points[static_cast<std::size_t>(i - 1)] = b;
    float sum = 0;
    for (int k = 1; k <= cw_n_peaks; ++k) {
        const auto &pk = cw_peaks[static_cast<std::size_t>(k - 1)];
        Pv_Term t1, t2;
        // Only a width of 0 has no window; one the fit drove below zero stays in the model,
        // else its peak would drop out and leave parameters the fit can no longer move.
        const bool on1 = pk.k1.fwhm != 0 && std::fabs(2 * (x - pk.k1.pos) / pk.k1.fwhm) < 80;
        if (on1)
            t1 = pv_term(pk.k1, std::max(pk.k1.eta, 1.0e-6f), S_L, D_L, x);
        const bool on2 =
            pk.doublet && pk.k2.fwhm != 0 && std::fabs(2 * (x - pk.k2.pos) / pk.k2.fwhm) <= 80;
        if (on2)
            t2 = pv_term(pk.k2, pk.k2.eta, S_L, D_L, x);
        const float g1 = pk.k1.inten, g2 = on2 ? pk.k2.inten : 0.0f;
        sum += g1 * t1.P + g2 * t2.P;
        if (!derivatives)
            continue;
        const int p = f.n_bac + 10 + 4 * (k - 1);
        // The position moves the width and mixing too, through the angle.
        der(vs, p) += g1 * (t1.dT + t1.dG * pk.k1.dfwhm_dpos + t1.dE * pk.k1.deta_dpos) +
                      g2 * pk.dpos2 * (t2.dT + t2.dG * pk.k2.dfwhm_dpos + t2.dE * pk.k2.deta_dpos);
        // The slope by the total intensity is the shape at unit intensity, with the two lines
        // weighted 1/(1 + R) and R/(1 + R).
        der(vs, p + 1) += (t1.P + (pk.doublet ? R * t2.P : 0.0f)) / (1 + R);
        der(vs, p + 2) += g1 * t1.dG + g2 * t2.dG;
        der(vs, p + 3) += g1 * t1.dE + g2 * t2.dE;
        der(vs, 4) += g1 * t1.dG * pk.k1.dU + g2 * t2.dG * pk.k2.dU;
        der(vs, 5) += g1 * t1.dG * pk.k1.dV + g2 * t2.dG * pk.k2.dV;
        der(vs, 6) += g1 * t1.dG * pk.k1.dW + g2 * t2.dG * pk.k2.dW;
        der(vs, 7) += g1 * t1.dG * pk.k1.dZ + g2 * t2.dG * pk.k2.dZ;
        der(vs, 8) += g1 * t1.dE + g2 * t2.dE;
        // The mixing contains X times the line's own position, so each line contributes with its
        // own pos.
        der(vs, 9) += g1 * t1.dE * pk.k1.pos + g2 * t2.dE * pk.k2.pos;
        der(vs, 2) += g1 * t1.dS + g2 * t2.dS;
        der(vs, 3) += g1 * t1.dD + g2 * t2.dD;
        // d/dR of I/(1+R) P1 + I R/(1+R) P2, kept finite at R = 0.
        if (pk.doublet)
            der(vs, 1) += val(vs, p + 1) / ((1 + R) * (1 + R)) * (t2.P - t1.P);
    }
    if (derivatives) {
        // The background is linear in its two end values, so their slopes are the interpolation
        // weights. With a single point j equals right and the two add up to 1.
        der(vs, 9 + j) += 1 - u;
        der(vs, 9 + right) += u;
    }
    yc = b + sum;
    if (peak_sum)
        *peak_sum = sum;
}

namespace {

void tof_tables(const Lsq_Parameter_Vector &vs) {
    const auto &f = Fit_Model;
    // Six shared parameters and six per peak: with three background points and two peaks there are
    // 21 parameters, and (21 - 3 - 1) / 6 gives 2.
    tof_n_peaks = vs.n_par >= f.n_bac + 7 ? (vs.n_par - f.n_bac - 1) / 6 : 0;
    tof_peaks.resize(static_cast<std::size_t>(tof_n_peaks));
    // One switch serves the whole model: a single mixing parameter that is non-zero, or whose code
    // is 1, turns it on for each peak. The code counts so that a mixing starting at 0 can still be
    // fitted.
    bool lorentz = std::fabs(val(vs, 6)) > 1.0e-5f || vs.code[5] == 1;
    for (int k = 1; k <= tof_n_peaks; ++k) {
        const int p = f.n_bac + 7 + 6 * (k - 1);
        if (std::fabs(val(vs, p + 5)) > 1.0e-5f || vs.code[static_cast<std::size_t>(p + 4)] == 1)
            lorentz = true;
        auto &pk = tof_peaks[static_cast<std::size_t>(k - 1)];
        const float d = val(vs, p) / f.d_to_tof;
        const float d2 = d * d;
        // The sum is Sig-2 times d to the fourth, plus Sig-1 times d squared, plus Sig-0; for d =
        // 2 the factors are 16, 4 and 1, which f4, f2 and f0 keep as slopes.
        pk.sigma2 = (val(vs, 3) * d2 + val(vs, 4)) * d2 + val(vs, 5);
        // The width takes |sigma2 + shift|: a negative sigma2 still has slopes (of the
        // other sign), or a fit that steps below 0 could never come back.
        if (std::fabs(pk.sigma2) > 1.0e-4f) {
            pk.f4 = d2 * d2;
            pk.f2 = d2;
            pk.f0 = 1;
        } else {
            pk.f4 = pk.f2 = pk.f0 = 0;
        }
    }
    tof::tof_lorentzian_on = lorentz;
}

} // namespace

void Tof_Profile_Value(int i, float x, float &yc, Lsq_Parameter_Vector &vs, bool derivatives) {
    const auto &f = Fit_Model;
    if (i == 1)
        tof_tables(vs);
    if (derivatives)
        std::fill_n(vs.deriv.begin(), vs.n_par, 0.0f);
    int j = 0, right = 0;
    float u = 0;
    const float bg = background(vs, 6, x, j, right, u);
    float sum = 0;
    for (int k = 1; k <= tof_n_peaks; ++k) {
        const int p = f.n_bac + 7 + 6 * (k - 1);
        const auto &pk = tof_peaks[static_cast<std::size_t>(k - 1)];
        const float dt = x - val(vs, p);
        const float a = val(vs, 1) + val(vs, p + 3);
        const float b = val(vs, 2) + val(vs, p + 4);
        const float s2 = val(vs, p + 2) + pk.sigma2;
        const float hg = 2.35482f * std::sqrt(std::fabs(s2));
        const float e = val(vs, 6) + val(vs, p + 5);
        // The two sides of the peak decay at different rates, so the cut-off uses alpha before the
        // peak and beta after it. With c = 0.1 and hg = 10, points more than about 358 away are
        // skipped.
        const float c = dt > 0 ? b : a;
        if (std::fabs(dt) > 15 * (1.3862944f / c + hg))
            continue;
        tof::tof_shape_derivatives d;
        const float P = tof::tof_jorgensen_vondreele(dt, a, b, hg, e, derivatives ? &d : nullptr);
        const float inten = val(vs, p + 1);
        sum += inten * P;
        if (!derivatives)
            continue;
        der(vs, 1) += inten * d.d_alpha;
        der(vs, p + 3) += inten * d.d_alpha;
        der(vs, 2) += inten * d.d_beta;
        der(vs, p + 4) += inten * d.d_beta;
        // The width uses the absolute value of s2, so below zero a rise in s2 narrows the peak:
        // going from -4 to -3 takes the magnitude from 4 to 3. The slope must change sign to
        // match.
        const float d_s2 = s2 < 0 ? -d.d_sigma2 : d.d_sigma2;
        der(vs, 3) += inten * d_s2 * pk.f4;
        der(vs, 4) += inten * d_s2 * pk.f2;
        der(vs, 5) += inten * d_s2 * pk.f0;
        der(vs, p + 2) += inten * d_s2;
        der(vs, 6) += inten * d.d_eta;
        der(vs, p + 5) += inten * d.d_eta;
        // dt is x minus the position, so moving the peak up lowers dt, hence the minus sign.
        der(vs, p) += -inten * d.d_dt;
        der(vs, p + 1) += P;
    }
    if (derivatives) {
        der(vs, 6 + j) += 1 - u;
        der(vs, 6 + right) += u;
    }
    yc = bg + sum;
}

namespace {

using Value_Routine = void (*)(int, float, float &, Lsq_Parameter_Vector &, bool);

// Cwl_Profile_Value has an extra peak_sum argument, and a function pointer does not carry default
// arguments; this wrapper gives it the Value_Routine signature.
void cw_value(int i, float x, float &yc, Lsq_Parameter_Vector &vs, bool d) {
    Cwl_Profile_Value(i, x, yc, vs, d);
}

// The shared model routine: trial values into the working copy, then residuals or the
// Jacobian over the observations.
void model_residuals(Value_Routine value, Lsq_Parameter_Vector &work, float &best, int m, int n,
                     std::span<const float> x, std::span<float> fvec,
                     lkrn_dense_matrix::Dense_Matrix<float> &fjac, int iflag) {
    if (iflag != 1 && iflag != 2)
        return;
    // A fresh copy keeps the fixed parameters at their Fit_Vector values. The trial values go to
    // parameters with a non-zero code in order: codes 1, 0, 1 with x = {5, 7} set the first to 5
    // and the third to 7.
    work = Fit_Vector;
    std::size_t next = 0;
    for (int i = 0; i < work.n_par; ++i)
        if (work.code[static_cast<std::size_t>(i)] != 0 && next < x.size())
            work.value[static_cast<std::size_t>(i)] = x[next++];
    auto &obs = Fit_Observations;
    auto &c = Fit_Conditions;
    if (iflag == 1) {
        double chi2 = 0;
        for (int i = 0; i < m; ++i) {
            const auto s = static_cast<std::size_t>(i);
            // The first pass hands over point number 1, which rebuilds the peak tables from the
            // new trial values.
            value(i + 1, obs.x[s], obs.yc[s], work, false);
            fvec[s] = (obs.y[s] - obs.yc[s]) / obs.sw[s];
            chi2 += static_cast<double>(fvec[s]) * fvec[s];
        }
        // Divided by the degrees of freedom, so m must exceed n.
        const float reduced = static_cast<float>(chi2) / static_cast<float>(m - n);
        // Trial steps that worsen the fit are neither counted nor reported, so the iteration
        // number shown rises only with steps at least as good as the best.
        if (reduced <= best) {
            ++c.n_fun_calls;
            if (Fit_Progress_Line)
                Fit_Progress_Line(
                    rt::write_fmt("(a,i6,a,f16.6)",
                                  {" => Iteration number: ", c.n_fun_calls, "  Chi2=", reduced}));
            best = reduced;
        }
        return;
    }
    for (int i = 0; i < m; ++i) {
        const auto s = static_cast<std::size_t>(i);
        value(i + 1, obs.x[s], obs.yc[s], work, true);
        // The columns take the free parameters in the same order as x above. The minus sign comes
        // from the residual being observed minus calculated.
        std::size_t k = 0;
        for (int q = 0; q < work.n_par; ++q)
            if (work.code[static_cast<std::size_t>(q)] != 0)
                fjac(s, k++) = -work.deriv[static_cast<std::size_t>(q)] / obs.sw[s];
    }
    ++c.n_jac_calls;
}

} // namespace

void Cwl_Model_Residuals(int m, int n, std::span<const float> x, std::span<float> fvec,
                         lkrn_dense_matrix::Dense_Matrix<float> &fjac, int &iflag) {
    // Each model passes its own working copy and best chi-square, so the two do not disturb each
    // other's progress.
    model_residuals(cw_value, cw_work, cw_best_chi2, m, n, x, fvec, fjac, iflag);
}

void Tof_Model_Residuals(int m, int n, std::span<const float> x, std::span<float> fvec,
                         lkrn_dense_matrix::Dense_Matrix<float> &fjac, int &iflag) {
    model_residuals(Tof_Profile_Value, tof_work, tof_best_chi2, m, n, x, fvec, fjac, iflag);
}

namespace detail {

// Splits a pseudo-Voigt of given width and mixing into its Gaussian and Lorentzian widths by
// solving two polynomial relations in turn. Outside the accepted range it returns false with both
// widths 0.
bool Pv_Voigt_Widths(float fwhm, float eta, float &hg, float &hl) {
    hg = hl = 0;
    if (fwhm < 1.0e-6f || eta > 1.0f || eta < 1.0e-6f)
        return false;
    bool bracketed = false;
    // q is the Lorentzian share of the total width. The function is positive at q = 0 and not
    // above 0 at q = 1, where the coefficients add up to 1, so a root lies between; eta = 1 gives
    // q = 1, a pure Lorentzian.
    const float q = Find_Root_Brent(
        [eta](float q) { return eta - (1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q); },
        0.0f, 1.0f, 1.0e-6f, bracketed);
    hl = q * fwhm;
    const float L = hl;
    // With hl fixed, the Gaussian width is the one that restores the total. At g = 0 the combined
    // width is hl, at most fwhm, and at g = fwhm it is at least fwhm, so the root lies in that
    // interval.
    hg = Find_Root_Brent(
        [fwhm, L](float g) {
            const float s = std::pow(g, 5.0f) + 2.69269f * std::pow(g, 4.0f) * L +
                            2.42843f * std::pow(g, 3.0f) * L * L + 4.47163f * g * g * L * L * L +
                            0.07842f * g * std::pow(L, 4.0f) + std::pow(L, 5.0f);
            return fwhm - std::pow(s, 0.2f);
        },
        0.0f, fwhm, 1.0e-6f, bracketed);
    return true;
}

} // namespace detail

} // namespace lkrn_plotter
