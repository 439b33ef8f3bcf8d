// Gaussian sums of pair lists and sine Fourier transforms of S(Q) on the grid of
// Cur_Pattern.
#include "tools/pairon/pdf.h"

#include <cmath>
#include <numbers>

#include "library/foundation/math_gen.h"
#include "library/runtime/clock.h"
#include "library/runtime/format.h"
#include "tools/pairon/pdf_detail.h"

namespace lkrn_pdf {

namespace rt = lkrn_runtime;
namespace mg = lkrn_math_general;

namespace {

// These two constants belong together. At x = w / 2 the exponent is 2.7725887 / 4 = 0.6931, which
// halves the profile, so w is the full width at half maximum; the factor 0.93943727 / w then makes
// the area 1.
constexpr float Gauss_Norm = 0.93943727f;
constexpr float Gauss_Exp = 2.7725887f;

// 3 (sin x - x cos x) / x^3, whose limit at x = 0 is 1.
float modification(float x) {
    // Catches the exact zero, where the quotient below would be 0 / 0.
    if (x == 0.0f)
        return 1.0f;
    return 3.0f * (std::sin(x) - x * std::cos(x)) / (x * x * x);
}

// The Q column, the weights Q dQ Y and the width of the modification at each r.
struct Transform_Setup {
    // delta stays empty unless Use_Modif is set, so it may be indexed only under that flag.
    std::vector<float> q, f, delta;
};

// Takes Q from column 0 and the values to transform from column 1. The table needs at least two
// rows, and its Q must be evenly spaced, because the first step is used as dQ for the whole sum.
Transform_Setup setup(const Dense_Matrix<float> &table) {
    detail::console(" => Fourier transforming the data... please be patient!");
    const std::size_t nq = table.rows();
    Transform_Setup s;
    s.q.resize(nq);
    s.f.resize(nq);
    for (std::size_t i = 0; i < nq; ++i)
        s.q[i] = table(i, 0);
    const float dq = s.q[1] - s.q[0];
    const float q_last = s.q[nq - 1];
    PDF_Pattern &P = Cur_Pattern;
    // A Qmax below 0.1 counts as not given. The replacement is stored in Cur_Pattern itself, so it
    // outlasts this call.
    if (P.Use_Qmax && P.Qmax < 0.1f)
        P.Qmax = q_last;
    for (std::size_t i = 0; i < nq; ++i)
        s.f[i] = s.q[i] * dq * table(i, 1);
    if (P.Use_Modif) {
        const double base = 2.0 * std::numbers::pi / static_cast<double>(q_last);
        const std::size_t nr = static_cast<std::size_t>(P.npts);
        s.delta.resize(nr);
        for (std::size_t j = 0; j < nr; ++j) {
            const float x = P.R[j] - P.Modif_Centre;
            // With a positive Modif_Width, g is 1 - Modif_Depth at Modif_Centre and tends to 1 far
            // from it, so delta dips around the centre and is close to 2 pi / q_last elsewhere.
            const float g = 1.0f - P.Modif_Depth * std::exp(-Gauss_Exp * x * x / P.Modif_Width);
            s.delta[j] = static_cast<float>(base * static_cast<double>(g));
        }
    }
    return s;
}

// t0 is taken by the callers before setup, so the reported time includes the preparation. Gobs
// must already hold as many points as g.
void finish(std::span<const double> g, double t0) {
    PDF_Pattern &P = Cur_Pattern;
    const double two_over_pi = 2.0 / std::numbers::pi;
    for (std::size_t j = 0; j < g.size(); ++j)
        P.Gobs[j] = static_cast<float>(two_over_pi * g[j]);
    detail::cpu_line(" => CPU-time used to calculate FT: ", rt::cpu_time() - t0);
}

} // namespace

// w must not be zero. The shorter of x and g sets how many values are written.
void Gaussian_Profile(std::span<const float> x, float w, std::span<float> g) {
    const float a = Gauss_Norm / w;
    const float e = Gauss_Exp / (w * w);
    for (std::size_t i = 0; i < x.size() && i < g.size(); ++i)
        g[i] = a * std::exp(-e * x[i] * x[i]);
}

std::vector<float> Gaussian_Profile(std::span<const float> x, float w) {
    std::vector<float> g(x.size());
    Gaussian_Profile(x, w, g);
    return g;
}

// Elements of P outside a.size() by b.size() keep their old values. The inner loop runs down a
// column, the direction in which col() gives a contiguous span.
void Outer_Product(std::span<const float> a, std::span<const float> b, Dense_Matrix<float> &P) {
    for (std::size_t j = 0; j < b.size() && j < P.cols(); ++j)
        for (std::size_t i = 0; i < a.size() && i < P.rows(); ++i)
            P(i, j) = a[i] * b[j];
}

void Sum_Pair_Gaussians(const Dense_Matrix<float> &D, const Dense_Matrix<float> &W,
                        std::span<const float> A, const Dense_Matrix<int> &M,
                        std::span<const int> N) {
    // The Gaussians are added to what Gcalc already holds, so it must be cleared beforehand if a
    // fresh sum is wanted. Column t of D, W and M describes one list, of which the first N[t] rows
    // are used.
    const double t0 = rt::cpu_time();
    PDF_Pattern &P = Cur_Pattern;
    const int nr = P.npts;
    const std::span<const float> r(P.R.data(), static_cast<std::size_t>(std::max(nr, 0)));
    for (std::size_t t = 0; t < D.cols(); ++t)
        for (int k = 0; k < N[t] && static_cast<std::size_t>(k) < D.rows(); ++k) {
            const std::size_t e = static_cast<std::size_t>(k);
            const float w = W(e, t), d = D(e, t);
            const float a = static_cast<float>(M(e, t)) * A[t];
            // Only grid points within five widths of d are visited. At that distance the exponent
            // is 2.7725887 * 25 = 69.3, so what is left out is below 1e-30 of the peak.
            int i1 = mg::locate_r(r, nr, d - 5.0f * w);
            // Grid indices are 1-based here; a lower result is raised to 1 so that i - 1 stays
            // inside the arrays.
            if (i1 < 2)
                i1 = 1;
            const int i2 = std::min(mg::locate_r(r, nr, d + 5.0f * w), nr);
            const float norm = a * (Gauss_Norm / w);
            const float ex = Gauss_Exp / (w * w);
            for (int i = i1; i <= i2; ++i) {
                const float x = r[static_cast<std::size_t>(i - 1)] - d;
                P.Gcalc[static_cast<std::size_t>(i - 1)] += norm * std::exp(-ex * x * x);
            }
        }
    if (Cur_Phase.Debug) {
        const double t = rt::cpu_time() - t0;
        double factor = 1.0;
        std::string unit;
        Time_Unit(t, factor, unit);
        detail::console(" => CPU-time used to calculate all gaussians: " +
                        rt::list_directed(static_cast<float>(t * factor)) + " " + unit);
    }
}

void Transform_SQ_To_Gr(const Dense_Matrix<float> &table) {
    const double t0 = rt::cpu_time();
    const Transform_Setup s = setup(table);
    PDF_Pattern &P = Cur_Pattern;
    const std::size_t nr = static_cast<std::size_t>(P.npts);
    std::vector<double> g(nr, 0.0);
    for (std::size_t j = 0; j < nr; ++j) {
        const float r = P.R[j];
        double sum = 0.0;
        for (std::size_t i = 0; i < s.q.size(); ++i) {
            float k = std::sin(s.q[i] * r);
            if (P.Use_Modif)
                k *= modification(s.q[i] * s.delta[j]);
            // Each term is formed in float but added in double, which keeps rounding errors from
            // building up over many Q points.
            sum += static_cast<double>(k * s.f[i]);
        }
        g[j] = sum;
    }
    finish(g, t0);
}

// Computes the same sums as Transform_SQ_To_Gr, but through two full matrices of nq by nr, so it
// needs memory in proportion to that product.
void Transform_SQ_To_Gr_Product(const Dense_Matrix<float> &table) {
    const double t0 = rt::cpu_time();
    const Transform_Setup s = setup(table);
    PDF_Pattern &P = Cur_Pattern;
    const std::size_t nq = s.q.size(), nr = static_cast<std::size_t>(P.npts);
    const std::span<const float> r(P.R.data(), nr);
    Dense_Matrix<float> mod(nq, nr, 0.0f), kernel(nq, nr, 0.0f);
    if (P.Use_Modif) {
        Outer_Product(s.q, s.delta, mod);
        for (std::size_t j = 0; j < nr; ++j)
            for (float &x : mod.col(j))
                x = modification(x);
    } else {
        // A factor of 1 everywhere lets the kernel loop below multiply by mod without testing the
        // flag again.
        mod.fill(1.0f);
    }
    Outer_Product(s.q, r, kernel);
    // kernel holds the products Q r at this point and is overwritten in place with the sine times
    // the modification, so the outer product has to come first.
    for (std::size_t j = 0; j < nr; ++j) {
        const std::span<float> k = kernel.col(j);
        const std::span<const float> m = mod.col(j);
        for (std::size_t i = 0; i < nq; ++i)
            k[i] = std::sin(k[i]) * m[i];
    }
    std::vector<double> g(nr, 0.0);
    for (std::size_t j = 0; j < nr; ++j) {
        const std::span<const float> k = kernel.col(j);
        double sum = 0.0;
        for (std::size_t i = 0; i < nq; ++i)
            sum += static_cast<double>(s.f[i] * k[i]);
        g[j] = sum;
    }
    finish(g, t0);
}

} // namespace lkrn_pdf
