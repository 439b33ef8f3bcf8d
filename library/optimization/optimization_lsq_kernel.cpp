// The Levenberg-Marquardt kernels (MINPACK's lmder and lmdif, in single precision) with
// their QR factorisation, damped least-squares solve, parameter search and
// forward-difference Jacobian.
#include "library/optimization/optimization_lsq.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "library/foundation/math_gen.h"
#include "library/optimization/optimization_lsq_detail.h"

namespace lkrn_optimization_lsq {

namespace {

using detail::dwarf;
using detail::epsmch;
using lkrn_math_general::euclidean_norm;

constexpr float p1 = 0.1f, p5 = 0.5f, p25 = 0.25f, p75 = 0.75f, p05 = 0.05f;
constexpr float p001 = 0.001f, p0001 = 1.0E-4f;

// qrfac_work asks for the norm below the last row, where n is 0 and the pointer is one past the
// column; nothing is read then.
float enorm(int n, const float *x) {
    return n > 0 ? euclidean_norm(n, std::span<const float>(x, static_cast<std::size_t>(n))) : 0.0f;
}

// Column j of a from row i on.
float *column(Dense_Matrix<float> &a, int j, int i = 0) {
    // Callers step through rows by indexing from this pointer, so the code depends on Dense_Matrix
    // storing each column contiguously.
    return &a(static_cast<std::size_t>(i), static_cast<std::size_t>(j));
}

float &at(Dense_Matrix<float> &a, int i, int j) {
    return a(static_cast<std::size_t>(i), static_cast<std::size_t>(j));
}

// Householder QR with optional column pivoting. On return R's strict upper triangle is in a, its
// diagonal in rdiag, and the reflection vectors are in a on and below the diagonal. acnorm keeps
// the norms of the columns in their original order, so readers index it through ipvt.
void qrfac_work(int m, int n, Dense_Matrix<float> &a, bool pivot, int *ipvt, float *rdiag,
                float *acnorm, float *wa) {
    // rdiag starts as the norm of each column and is reduced as rows are eliminated; wa remembers
    // the norm at its last full calculation, for the accuracy test further down.
    for (int j = 0; j < n; ++j) {
        acnorm[j] = enorm(m, column(a, j));
        rdiag[j] = acnorm[j];
        wa[j] = rdiag[j];
        if (pivot)
            ipvt[j] = j + 1;
    }
    const int minmn = std::min(m, n);
    for (int j = 0; j < minmn; ++j) {
        if (pivot) {
            // The first largest norm wins.
            int kmax = j;
            for (int k = j; k < n; ++k)
                if (rdiag[k] > rdiag[kmax])
                    kmax = k;
            if (kmax != j) {
                std::swap_ranges(column(a, j), column(a, j) + m, column(a, kmax));
                // A one-way move is enough: rdiag[j] receives R's diagonal element at the end of
                // this pass and wa[j] is not read again. acnorm is left unswapped on purpose of
                // its original order.
                rdiag[kmax] = rdiag[j];
                wa[kmax] = wa[j];
                std::swap(ipvt[j], ipvt[kmax]);
            }
        }
        float *aj = column(a, j);
        float ajnorm = enorm(m - j, aj + j);
        if (ajnorm != 0.0f) {
            // Giving the norm the sign of the leading element makes that element non-negative
            // after the division, so adding 1 cannot cancel and aj[j] ends between 1 and 2. The
            // column (3, 4) becomes (1.6, 0.8) with -5 as R's diagonal element.
            if (aj[j] < 0.0f)
                ajnorm = -ajnorm;
            for (int i = j; i < m; ++i)
                aj[i] /= ajnorm;
            aj[j] += 1.0f;
            // Applies the reflection to the columns still to come. Division by aj[j] suffices
            // because the squared length of the vector is twice its leading element: 1.6^2 + 0.8^2
            // = 3.2 = 2 * 1.6.
            for (int k = j + 1; k < n; ++k) {
                float *ak = column(a, k);
                float sum = 0.0f;
                for (int i = j; i < m; ++i)
                    sum += aj[i] * ak[i];
                const float temp = sum / aj[j];
                for (int i = j; i < m; ++i)
                    ak[i] -= temp * aj[i];
                if (pivot && rdiag[k] != 0.0f) {
                    // Takes row j out of the remaining norm without a new sum: norm 5 and element
                    // 3 give 5 * sqrt(1 - 0.36) = 4. The max keeps rounding from producing the
                    // root of a negative number.
                    const float t = ak[j] / rdiag[k];
                    rdiag[k] *= std::sqrt(std::max(0.0f, 1.0f - t * t));
                    const float q = rdiag[k] / wa[k];
                    // When the norm has shrunk this far since its last full calculation, the
                    // repeated updates have lost their accuracy. It is then summed afresh from the
                    // rows below j, and wa restarts from there.
                    if (p05 * (q * q) <= epsmch) {
                        rdiag[k] = enorm(m - j - 1, ak + j + 1);
                        wa[k] = rdiag[k];
                    }
                }
            }
        }
        // A zero column skips the reflection and gets a zero diagonal element, which the solvers
        // read as rank deficiency.
        rdiag[j] = -ajnorm;
    }
}

// Solves R z = qtb together with the extra rows diag, in the least-squares sense, by plane
// rotations. The result is an upper triangular S with S^T S = R^T R + P^T D^2 P; its diagonal goes
// to sdiag and its strict upper part, transposed, below the diagonal of r.
void qrsolv_work(int n, Dense_Matrix<float> &r, const int *ipvt, const float *diag,
                 const float *qtb, float *x, float *sdiag, float *wa) {
    // R is mirrored into the lower triangle and the work is done there, with the diagonal parked
    // in x. The upper triangle stays intact, so lmpar_work can call again with another parameter
    // on the same R.
    for (int j = 0; j < n; ++j) {
        for (int i = j; i < n; ++i)
            at(r, i, j) = at(r, j, i);
        x[j] = at(r, j, j);
        wa[j] = qtb[j];
    }
    for (int j = 0; j < n; ++j) {
        const int l = ipvt[j] - 1;
        // A zero element adds no row, so there is nothing to rotate away.
        if (diag[l] != 0.0f) {
            for (int k = j; k < n; ++k)
                sdiag[k] = 0.0f;
            sdiag[j] = diag[l];
            // Right-hand side of the added row. It starts at 0 and picks up fill from each
            // rotation.
            float qtbpj = 0.0f;
            for (int k = j; k < n; ++k) {
                if (sdiag[k] == 0.0f)
                    continue;
                float &rkk = at(r, k, k);
                float sin, cos;
                // Dividing the smaller by the larger keeps the ratio within 1, so its square
                // cannot overflow. For rkk = 3 and sdiag = 4 the cotangent is 0.75, sin 0.8 and
                // cos 0.6, and the new rkk is 1.8 + 3.2 = 5.
                if (std::abs(rkk) < std::abs(sdiag[k])) {
                    const float cotan = rkk / sdiag[k];
                    sin = p5 / std::sqrt(p25 + p25 * (cotan * cotan));
                    cos = sin * cotan;
                } else {
                    const float tan = sdiag[k] / rkk;
                    cos = p5 / std::sqrt(p25 + p25 * (tan * tan));
                    sin = cos * tan;
                }
                rkk = cos * rkk + sin * sdiag[k];
                const float temp = cos * wa[k] + sin * qtbpj;
                qtbpj = -sin * wa[k] + cos * qtbpj;
                wa[k] = temp;
                float *rk = column(r, k);
                // The rotation also fills sdiag for the columns to the right, which the following
                // k then eliminate.
                for (int i = k + 1; i < n; ++i) {
                    const float t = cos * rk[i] + sin * sdiag[i];
                    sdiag[i] = -sin * rk[i] + cos * sdiag[i];
                    rk[i] = t;
                }
            }
        }
        // Save S's diagonal first, then put back R's from x; the reverse order would lose S's.
        sdiag[j] = at(r, j, j);
        at(r, j, j) = x[j];
    }
    // A singular S gets a least-squares solution: components from the first zero on are 0.
    int nsing = n;
    for (int j = 0; j < n; ++j) {
        if (sdiag[j] == 0.0f && nsing == n)
            nsing = j;
        if (nsing < n)
            wa[j] = 0.0f;
    }
    // Back substitution with S, whose row j lies in column j below the diagonal. Columns from
    // nsing on are left out, so there is no division by a zero sdiag.
    for (int j = nsing - 1; j >= 0; --j) {
        const float *rj = column(r, j);
        float sum = 0.0f;
        for (int i = j + 1; i < nsing; ++i)
            sum += rj[i] * wa[i];
        wa[j] = (wa[j] - sum) / sdiag[j];
    }
    // Undoes the pivoting; ipvt is 1-based.
    for (int j = 0; j < n; ++j)
        x[ipvt[j] - 1] = wa[j];
}

// wa1, wa2 and wa3 are work vectors of n.
void lmpar_work(int n, Dense_Matrix<float> &r, const int *ipvt, const float *diag, const float *qtb,
                float delta, float &par, float *x, float *sdiag, float *wa1, float *wa2,
                float *wa3) {
    // Gauss-Newton direction; a rank-deficient R gives a least-squares one.
    int nsing = n;
    for (int j = 0; j < n; ++j) {
        wa1[j] = qtb[j];
        if (at(r, j, j) == 0.0f && nsing == n)
            nsing = j;
        if (nsing < n)
            wa1[j] = 0.0f;
    }
    // Back substitution by columns: once a component is known, its share is removed from all rows
    // above it. R is not changed.
    for (int j = nsing - 1; j >= 0; --j) {
        wa1[j] /= at(r, j, j);
        const float temp = wa1[j];
        const float *rj = column(r, j);
        for (int i = 0; i < j; ++i)
            wa1[i] -= rj[i] * temp;
    }
    for (int j = 0; j < n; ++j)
        x[ipvt[j] - 1] = wa1[j];

    int iter = 0;
    for (int j = 0; j < n; ++j)
        wa2[j] = diag[j] * x[j];
    float dxnorm = enorm(n, wa2);
    float fp = dxnorm - delta;
    // The undamped step is accepted when its scaled length is at most 1.1 delta: with delta = 10 a
    // length of 11 still passes. The damping parameter is then 0.
    if (fp <= p1 * delta) {
        par = 0.0f;
        return;
    }
    // Lower bound (only with full rank) and upper bound of the parameter.
    float parl = 0.0f;
    // The bound is a Newton step from parameter 0 and needs a solve with the transpose of R, which
    // divides by every diagonal element. With a rank-deficient R the lower bound remains 0.
    if (nsing >= n) {
        for (int j = 0; j < n; ++j) {
            const int l = ipvt[j] - 1;
            wa1[j] = diag[l] * (wa2[l] / dxnorm);
        }
        for (int j = 0; j < n; ++j) {
            const float *rj = column(r, j);
            float sum = 0.0f;
            for (int i = 0; i < j; ++i)
                sum += rj[i] * wa1[i];
            wa1[j] = (wa1[j] - sum) / rj[j];
        }
        const float temp = enorm(n, wa1);
        parl = ((fp / delta) / temp) / temp;
    }
    // The upper bound is the length of the scaled gradient over delta. This divides by diag, so
    // every scale factor has to be non-zero.
    for (int j = 0; j < n; ++j) {
        const float *rj = column(r, j);
        float sum = 0.0f;
        for (int i = 0; i <= j; ++i)
            sum += rj[i] * qtb[i];
        wa1[j] = sum / diag[ipvt[j] - 1];
    }
    const float gnorm = enorm(n, wa1);
    float paru = gnorm / delta;
    if (paru == 0.0f)
        paru = dwarf / std::min(delta, p1);
    // par comes in as the estimate of the previous call and is first moved into the bounds, so its
    // value must be kept between calls in one fit.
    par = std::max(par, parl);
    par = std::min(par, paru);
    if (par == 0.0f)
        par = gnorm / dxnorm;

    // At most ten rounds. The loop also ends when the length is within 10 percent of delta, or
    // when there is no lower bound and the length, already below delta, has not grown since the
    // last round.
    for (;;) {
        ++iter;
        if (par == 0.0f)
            par = std::max(dwarf, p001 * paru);
        // Scaling diag by the root makes qrsolv_work add par * D^2 to the normal equations, since
        // it squares its diagonal.
        const float sp = std::sqrt(par);
        for (int j = 0; j < n; ++j)
            wa1[j] = sp * diag[j];
        qrsolv_work(n, r, ipvt, wa1, qtb, x, sdiag, wa3);
        for (int j = 0; j < n; ++j)
            wa2[j] = diag[j] * x[j];
        dxnorm = enorm(n, wa2);
        const float temp = fp;
        fp = dxnorm - delta;
        if (std::abs(fp) <= p1 * delta || (parl == 0.0f && fp <= temp && temp < 0.0f) || iter == 10)
            break;
        // Newton correction.
        for (int j = 0; j < n; ++j) {
            const int l = ipvt[j] - 1;
            wa1[j] = diag[l] * (wa2[l] / dxnorm);
        }
        // Forward substitution with the transpose of S, read from sdiag and the lower triangle of
        // r as qrsolv_work has just left them.
        for (int j = 0; j < n; ++j) {
            wa1[j] /= sdiag[j];
            const float t = wa1[j];
            const float *rj = column(r, j);
            for (int i = j + 1; i < n; ++i)
                wa1[i] -= rj[i] * t;
        }
        const float tn = enorm(n, wa1);
        const float parc = ((fp / delta) / tn) / tn;
        // The step gets shorter as the parameter grows. A step longer than delta therefore makes
        // par a new lower bound, and a shorter one makes it an upper bound.
        if (fp > 0.0f)
            parl = std::max(parl, par);
        if (fp < 0.0f)
            paru = std::min(paru, par);
        par = std::max(parl, par + parc);
    }
    if (iter == 0)
        par = 0.0f;
}

// Each column costs one model call at a point displaced in one variable. fvec has to hold the
// residuals at the undisplaced x, and wa takes the displaced ones so that fvec survives.
void fdjac2_work(const Lm_Dif_Model &fcn, int m, int n, std::span<float> x,
                 std::span<const float> fvec, Dense_Matrix<float> &fjac, int &iflag, float epsfcn,
                 std::span<float> wa) {
    // An epsfcn below the machine precision, such as the 0 passed by the drivers, is replaced by
    // it. The step is relative: x = 2 gives h = 2 * eps, and x = 0 falls back to eps itself, which
    // avoids a division by 0.
    const float eps = std::sqrt(std::max(epsfcn, epsmch));
    const std::span<const float> xc(x.data(), static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
        const float temp = x[j];
        float h = eps * std::abs(temp);
        if (h == 0.0f)
            h = eps;
        // xc views the storage of x, so the model sees the displacement without a copy.
        x[j] = temp + h;
        fcn(m, n, xc, wa, iflag);
        // Stopped: x(j) stays displaced.
        if (iflag < 0)
            return;
        x[j] = temp;
        float *fj = column(fjac, j);
        for (int i = 0; i < m; ++i)
            fj[i] = (wa[i] - fvec[i]) / h;
    }
}

bool fits(std::span<const float> a, int n) {
    return a.size() >= static_cast<std::size_t>(n);
}

// The trust-region iteration shared by lmder and lmdif. jacobian(iflag) fills fjac at x,
// residuals(point, f, iflag) evaluates a point, print(iflag) makes a print request at x.
template <class Residuals, class Jacobian, class Print>
bool lm_iterate(Residuals &&residuals, Jacobian &&jacobian, Print &&print, int m, int n,
                std::span<float> x, std::span<float> fvec, Dense_Matrix<float> &fjac, float ftol,
                float xtol, float gtol, int maxfev, int mode, float factor, int nprint, int &info,
                int &nfev, std::span<int> ipvt, detail::Lm_Work &w) {
    // Cleared before the checks, so a refused call is recognised by info 0 and nfev 0.
    info = 0;
    nfev = 0;
    if (n < 1 || m < n || ftol < 0.0f || xtol < 0.0f || gtol < 0.0f || maxfev < 1 ||
        factor <= 0.0f || !fits(x, n) || !fits(fvec, m) || ipvt.size() < std::size_t(n))
        return false;
    w.size(m, n);
    // The scale factors of mode 2 cannot be passed in: they stay 0 and the call is refused.
    if (mode == 2)
        for (int j = 0; j < n; ++j)
            if (w.diag[j] <= 0.0f)
                return false;
    if (fjac.rows() != std::size_t(m) || fjac.cols() != std::size_t(n))
        fjac.assign(std::size_t(m), std::size_t(n), 0.0f);
    // Taken after w.size, because resizing may move the vectors.
    float *diag = w.diag.data(), *qtf = w.qtf.data(), *wa1 = w.wa1.data(), *wa2 = w.wa2.data(),
          *wa3 = w.wa3.data(), *wa4 = w.wa4.data();
    // These two are views, not copies: writing the trial point to wa2 and reading its residuals
    // from wa4 is how the inner loop talks to the model.
    const std::span<const float> trial(wa2, std::size_t(n));
    const std::span<float> ftrial(wa4, std::size_t(m));
    bool factored = false;
    float xnorm = 0.0f, delta = 0.0f, gnorm = 0.0f;

    // The flag tells the model what is wanted: 1 residuals, 2 the Jacobian, 0 a print request. A
    // negative value set by the model stops the iteration.
    int iflag = 1;
    residuals(std::span<const float>(x.data(), std::size_t(n)), fvec, iflag);
    nfev = 1;
    if (iflag >= 0) {
        float fnorm = enorm(m, fvec.data());
        float par = 0.0f;
        int iter = 1;
        for (;;) {
            iflag = 2;
            jacobian(iflag);
            if (iflag < 0)
                break;
            if (nprint > 0) {
                // With nprint = 3 the requests come at iterations 1, 4, 7 and so on, before the
                // factorisation overwrites fjac.
                iflag = 0;
                if ((iter - 1) % nprint == 0)
                    print(iflag);
                if (iflag < 0)
                    break;
            }
            // Leaves R's diagonal in wa1 and the original column norms in wa2; both are read below
            // before the arrays are reused.
            qrfac_work(m, n, fjac, true, ipvt.data(), wa1, wa2, wa3);
            factored = true;
            // The first step bound is factor times the scaled length of x: a length of 2 with
            // factor 100 gives 200. For x = 0 the factor itself is used, since a bound of 0 would
            // permit no step. A zero column gets scale 1, which lmpar_work can divide by.
            if (iter == 1) {
                if (mode != 2)
                    for (int j = 0; j < n; ++j)
                        diag[j] = wa2[j] == 0.0f ? 1.0f : wa2[j];
                for (int j = 0; j < n; ++j)
                    wa3[j] = diag[j] * x[j];
                xnorm = enorm(n, wa3);
                delta = factor * xnorm;
                if (delta == 0.0f)
                    delta = factor;
            }
            // Q^T fvec, its first n elements into qtf; R's diagonal back into fjac.
            std::copy_n(fvec.data(), m, wa4);
            // Applies the reflections one after the other to the copied residuals. The diagonal of
            // fjac still holds the head of each reflection vector, so R's element may replace it
            // only after that column has been used.
            for (int j = 0; j < n; ++j) {
                float *fj = column(fjac, j);
                if (fj[j] != 0.0f) {
                    float sum = 0.0f;
                    for (int i = j; i < m; ++i)
                        sum += fj[i] * wa4[i];
                    const float temp = -sum / fj[j];
                    for (int i = j; i < m; ++i)
                        wa4[i] += fj[i] * temp;
                }
                fj[j] = wa1[j];
                qtf[j] = wa4[j];
            }
            // Norm of the scaled gradient.
            gnorm = 0.0f;
            // gnorm is the largest cosine between the residual vector and a Jacobian column. Zero
            // columns are skipped. A zero residual vector leaves gnorm at 0, which meets any
            // permitted gtol and ends the fit with info 4.
            if (fnorm != 0.0f)
                for (int j = 0; j < n; ++j) {
                    const int l = ipvt[j] - 1;
                    if (wa2[l] != 0.0f) {
                        const float *fj = column(fjac, j);
                        float sum = 0.0f;
                        for (int i = 0; i <= j; ++i)
                            sum += fj[i] * (qtf[i] / fnorm);
                        gnorm = std::max(gnorm, std::abs(sum / wa2[l]));
                    }
                }
            if (gnorm <= gtol)
                info = 4;
            if (info != 0)
                break;
            // The scale factors can only grow during a fit, so a column norm that falls for a
            // while does not loosen the step bound on its variable.
            if (mode != 2)
                for (int j = 0; j < n; ++j)
                    diag[j] = std::max(diag[j], wa2[j]);

            float ratio = 0.0f;
            // Tries steps of decreasing size on the same factorisation until one is accepted or a
            // stop applies; a rejected step costs a residual evaluation but no new Jacobian.
            do {
                lmpar_work(n, fjac, ipvt.data(), diag, qtf, delta, par, wa1, wa2, w.inner.data(),
                           w.inner.data() + n, w.inner.data() + 2 * n);
                // lmpar_work solves for the residuals themselves, so the step is the negative of
                // its result. wa3 holds the scaled step that is compared with delta.
                for (int j = 0; j < n; ++j) {
                    wa1[j] = -wa1[j];
                    wa2[j] = x[j] + wa1[j];
                    wa3[j] = diag[j] * wa1[j];
                }
                const float pnorm = enorm(n, wa3);
                // Until the first step is accepted the bound is cut to the actual step length,
                // since the starting value is a rough guess.
                if (iter == 1)
                    delta = std::min(delta, pnorm);
                iflag = 1;
                residuals(trial, ftrial, iflag);
                ++nfev;
                if (iflag < 0)
                    break;
                const float fnorm1 = enorm(m, wa4);
                // Relative drop of the sum of squares: norms 10 and 8 give 1 - 0.64 = 0.36. A
                // trial norm at least ten times the old one is set to -1 without squaring the
                // ratio.
                float actred = -1.0f;
                if (p1 * fnorm1 < fnorm) {
                    const float q = fnorm1 / fnorm;
                    actred = 1.0f - q * q;
                }
                // Predicted reduction and directional derivative.
                for (int j = 0; j < n; ++j) {
                    wa3[j] = 0.0f;
                    const float temp = wa1[ipvt[j] - 1];
                    const float *fj = column(fjac, j);
                    for (int i = 0; i <= j; ++i)
                        wa3[i] += fj[i] * temp;
                }
                // fnorm cannot be 0 here, because a zero residual vector has already ended the fit
                // through gnorm.
                const float temp1 = enorm(n, wa3) / fnorm;
                const float temp2 = (std::sqrt(par) * pnorm) / fnorm;
                const float prered = temp1 * temp1 + (temp2 * temp2) / p5;
                const float dirder = -(temp1 * temp1 + temp2 * temp2);
                ratio = prered != 0.0f ? actred / prered : 0.0f;
                // The linear model predicted poorly, so the bound shrinks by a factor between 0.1
                // and 0.5 and the damping rises by its inverse. With ratio 0.1 and a small real
                // decrease the factor is 0.5: the bound becomes half the smaller of delta and 10 *
                // pnorm, and par doubles.
                if (ratio <= p25) {
                    float temp = actred >= 0.0f ? p5 : p5 * dirder / (dirder + p5 * actred);
                    if (p1 * fnorm1 >= fnorm || temp < p1)
                        temp = p1;
                    delta = temp * std::min(delta, pnorm / p1);
                    par = par / temp;
                } else if (par == 0.0f || ratio >= p75) {
                    delta = pnorm / p5;
                    par = p5 * par;
                }
                // Only here do x, fvec and fnorm change, and they change together, so they still
                // describe the same point when later trials fail. iter counts accepted steps,
                // starting from 1.
                if (ratio >= p0001) {
                    for (int j = 0; j < n; ++j) {
                        x[j] = wa2[j];
                        wa2[j] = diag[j] * x[j];
                    }
                    std::copy_n(wa4, m, fvec.data());
                    xnorm = enorm(n, wa2);
                    fnorm = fnorm1;
                    ++iter;
                }
                // Both the real and the predicted drop have to be small, with the real one at most
                // twice the predicted, before the sum of squares counts as converged.
                const bool small_reduction =
                    std::abs(actred) <= ftol && prered <= ftol && p5 * ratio <= 1.0f;
                if (small_reduction)
                    info = 1;
                if (delta <= xtol * xnorm)
                    info = 2;
                if (small_reduction && info == 2)
                    info = 3;
                if (info != 0)
                    break;
                // Reached when no convergence test applied, so convergence takes precedence over
                // the call limit. Among the tests from here on the last one that holds decides: a
                // spent limit with a vanishing gradient gives 8, not 5.
                if (nfev >= maxfev)
                    info = 5;
                if (std::abs(actred) <= epsmch && prered <= epsmch && p5 * ratio <= 1.0f)
                    info = 6;
                if (delta <= epsmch * xnorm)
                    info = 7;
                if (gnorm <= epsmch)
                    info = 8;
                if (info != 0)
                    break;
            } while (ratio < p0001);
            if (iflag < 0 || info != 0)
                break;
        }
    }
    // A stop by the model replaces any other code with its negative flag.
    if (iflag < 0)
        info = iflag;
    // One last print request is made after the loop; a stop asked for here has no effect on info.
    iflag = 0;
    if (nprint > 0)
        print(iflag);
    // True once a factorisation was made, which tells the drivers whether there is an R to take
    // deviations from.
    return factored;
}

} // namespace

namespace detail {

// Clears everything, so nothing carries over between fits. inner holds the three n-vectors that
// lmpar_work needs, one after the other.
void Lm_Work::size(int m, int n) {
    const auto un = static_cast<std::size_t>(n), um = static_cast<std::size_t>(m);
    diag.assign(un, 0.0f);
    qtf.assign(un, 0.0f);
    wa1.assign(un, 0.0f);
    wa2.assign(un, 0.0f);
    wa3.assign(un, 0.0f);
    wa4.assign(um, 0.0f);
    inner.assign(3 * un, 0.0f);
}

bool run_lmder(const Lm_Der_Model &fcn, int m, int n, std::span<float> x, std::span<float> fvec,
               Dense_Matrix<float> &fjac, float ftol, float xtol, float gtol, int maxfev, int mode,
               float factor, int nprint, int &info, int &nfev, int &njev, std::span<int> ipvt,
               Lm_Work &w) {
    njev = 0;
    // Built before lm_iterate checks its arguments, so the length is limited to what x holds and
    // to 0 for a negative n.
    const std::span<const float> xc(x.data(), std::min(x.size(), std::size_t(std::max(n, 0))));
    // One model serves every request and always receives both fvec and fjac. During trial steps
    // fjac holds R, so the model must leave it alone when the flag is 1; with flag 2 it must
    // likewise keep fvec.
    auto residuals = [&](std::span<const float> p, std::span<float> f, int &iflag) {
        fcn(m, n, p, f, fjac, iflag);
    };
    auto jacobian = [&](int &iflag) {
        fcn(m, n, xc, fvec, fjac, iflag);
        ++njev;
    };
    auto print = [&](int &iflag) { fcn(m, n, xc, fvec, fjac, iflag); };
    return lm_iterate(residuals, jacobian, print, m, n, x, fvec, fjac, ftol, xtol, gtol, maxfev,
                      mode, factor, nprint, info, nfev, ipvt, w);
}

bool run_lmdif(const Lm_Dif_Model &fcn, int m, int n, std::span<float> x, std::span<float> fvec,
               float ftol, float xtol, float gtol, int maxfev, float epsfcn, int mode, float factor,
               int nprint, int &info, int &nfev, Dense_Matrix<float> &fjac, std::span<int> ipvt,
               Lm_Work &w) {
    const std::span<const float> xc(x.data(), std::min(x.size(), std::size_t(std::max(n, 0))));
    auto residuals = [&](std::span<const float> p, std::span<float> f, int &iflag) {
        fcn(m, n, p, f, iflag);
    };
    // wa4 can serve as scratch space because lm_iterate refills it from fvec after each Jacobian.
    // Its address is taken at the call, once w.size has run.
    auto jacobian = [&](int &iflag) {
        fdjac2_work(fcn, m, n, x, fvec, fjac, iflag, epsfcn,
                    std::span<float>(w.wa4.data(), std::size_t(m)));
        // The n displaced evaluations count towards maxfev. The limit is tested after a trial
        // step, so nfev may end above it.
        nfev += n;
    };
    auto print = [&](int &iflag) { fcn(m, n, xc, fvec, iflag); };
    return lm_iterate(residuals, jacobian, print, m, n, x, fvec, fjac, ftol, xtol, gtol, maxfev,
                      mode, factor, nprint, info, nfev, ipvt, w);
}

} // namespace detail

void lmder(const Lm_Der_Model &fcn, int m, int n, std::span<float> x, std::span<float> fvec,
           Dense_Matrix<float> &fjac, float ftol, float xtol, float gtol, int maxfev, int mode,
           float factor, int nprint, int &info, int &nfev, int &njev, std::span<int> ipvt) {
    detail::Lm_Work w;
    detail::run_lmder(fcn, m, n, x, fvec, fjac, ftol, xtol, gtol, maxfev, mode, factor, nprint,
                      info, nfev, njev, ipvt, w);
}

void lmdif(const Lm_Dif_Model &fcn, int m, int n, std::span<float> x, std::span<float> fvec,
           float ftol, float xtol, float gtol, int maxfev, float epsfcn, int mode, float factor,
           int nprint, int &info, int &nfev, Dense_Matrix<float> &fjac, std::span<int> ipvt) {
    detail::Lm_Work w;
    detail::run_lmdif(fcn, m, n, x, fvec, ftol, xtol, gtol, maxfev, epsfcn, mode, factor, nprint,
                      info, nfev, fjac, ipvt, w);
}

void lmder1(const Lm_Der_Model &fcn, int m, int n, std::span<float> x, std::span<float> fvec,
            Dense_Matrix<float> &fjac, float tol, int nprint, int &info, std::span<int> ipvt) {
    // The arguments are checked here as well, so a refused call leaves info at 0 without entering
    // the kernel.
    info = 0;
    if (n < 1 || m < n || tol < 0.0f)
        return;
    int nfev = 0, njev = 0;
    // The call limit grows with the problem: n = 2 allows 300. tol serves both the sum of squares
    // and the step, and the gradient tolerance is 0.
    lmder(fcn, m, n, x, fvec, fjac, tol, tol, 0.0f, 100 * (n + 1), 1, 100.0f, nprint, info, nfev,
          njev, ipvt);
    // A gradient at machine precision is reported under the same code as an exactly orthogonal
    // one.
    if (info == 8)
        info = 4;
}

void lmdif1(const Lm_Dif_Model &fcn, int m, int n, std::span<float> x, std::span<float> fvec,
            float tol, int nprint, int &info, std::span<int> ipvt) {
    info = 0;
    if (n < 1 || m < n || tol < 0.0f)
        return;
    int nfev = 0;
    // The Jacobian is local and lost on return; a caller that needs R has to use lmdif. ipvt still
    // comes back.
    Dense_Matrix<float> fjac(static_cast<std::size_t>(m), static_cast<std::size_t>(n));
    // Twice the allowance of lmder1, as each Jacobian uses n of these calls: n = 2 allows 600.
    lmdif(fcn, m, n, x, fvec, tol, tol, 0.0f, 200 * (n + 1), 0.0f, 1, 100.0f, nprint, info, nfev,
          fjac, ipvt);
    if (info == 8)
        info = 4;
}

void lmpar(int n, Dense_Matrix<float> &r, std::span<const int> ipvt, std::span<const float> diag,
           std::span<const float> qtb, float delta, float &par, std::span<float> x,
           std::span<float> sdiag) {
    if (n < 1)
        return;
    // One block cut into three vectors of n. The spans are passed on as bare pointers without a
    // check, so each must hold n elements and ipvt must be a 1-based permutation.
    std::vector<float> wa(3 * static_cast<std::size_t>(n));
    lmpar_work(n, r, ipvt.data(), diag.data(), qtb.data(), delta, par, x.data(), sdiag.data(),
               wa.data(), wa.data() + n, wa.data() + 2 * n);
}

void qrsolv(int n, Dense_Matrix<float> &r, std::span<const int> ipvt, std::span<const float> diag,
            std::span<const float> qtb, std::span<float> x, std::span<float> sdiag) {
    if (n < 1)
        return;
    // r must hold R in its upper triangle on entry; its lower triangle is overwritten with the
    // transpose of S.
    std::vector<float> wa(static_cast<std::size_t>(n));
    qrsolv_work(n, r, ipvt.data(), diag.data(), qtb.data(), x.data(), sdiag.data(), wa.data());
}

void qrfac(int m, int n, Dense_Matrix<float> &a, bool pivot, std::span<int> ipvt,
           std::span<float> rdiag, std::span<float> acnorm) {
    if (n < 1 || m < 0)
        return;
    // Without pivoting ipvt is neither read nor written and may be empty.
    std::vector<float> wa(static_cast<std::size_t>(n));
    qrfac_work(m, n, a, pivot, ipvt.data(), rdiag.data(), acnorm.data(), wa.data());
}

void fdjac2(const Lm_Dif_Model &fcn, int m, int n, std::span<float> x, std::span<const float> fvec,
            Dense_Matrix<float> &fjac, int &iflag, float epsfcn) {
    if (n < 1 || m < 1)
        return;
    // A matrix of another shape is replaced by zeros of the right one. If the model stops early,
    // the columns not reached keep what was there.
    if (fjac.rows() != std::size_t(m) || fjac.cols() != std::size_t(n))
        fjac.assign(std::size_t(m), std::size_t(n), 0.0f);
    std::vector<float> wa(static_cast<std::size_t>(m));
    fdjac2_work(fcn, m, n, x, fvec, fjac, iflag, epsfcn, wa);
}

} // namespace lkrn_optimization_lsq
