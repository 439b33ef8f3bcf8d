// Least-squares refinement of a trial cell on Q = 1/d^2 of its uniquely indexed lines, with
// the zero shift on request, and the conversion between direct and reciprocal cells.
#include "tools/trinac06/trinac06.h"

#include <cmath>

namespace lkrn_trinac {

namespace {

// Arc cosine in radians that gives the ends for arguments within 1e-4 of -1 and 1.
float acos_ends(float x) {
    // Rounding may put the quotient of a nearly flat cell slightly outside -1 to 1, and std::acos
    // would then return NaN into the cell.
    if (std::fabs(x + 1) < 1.0e-4f)
        return pi_value;
    if (std::fabs(x - 1) < 1.0e-4f)
        return 0;
    return std::acos(x);
}

// The derivatives of Q_calc with respect to the cell parameters (angles per degree).
void q_derivatives(int system, const std::array<float, 7> &p, Hkl t, float *g) {
    const float h = static_cast<float>(t.h), k = static_cast<float>(t.k),
                l = static_cast<float>(t.l);
    switch (system) {
    case 1:
        g[0] = 2 * p[0] * (h * h + k * k + l * l);
        break;
    case 2:
        g[0] = 2 * p[0] * (h * h + k * k);
        g[1] = 2 * p[1] * l * l;
        break;
    case 3:
        g[0] = 2 * p[0] * (h * h + h * k + k * k);
        g[1] = 2 * p[1] * l * l;
        break;
    case 4:
        g[0] = 2 * p[0] * h * h;
        g[1] = 2 * p[1] * k * k;
        g[2] = 2 * p[2] * l * l;
        break;
    case 5: {
        const float cb = std::cos(p[3] * deg_to_rad), sb = std::sin(p[3] * deg_to_rad);
        g[0] = 2 * p[0] * h * h + 2 * h * l * p[2] * cb;
        g[1] = 2 * p[1] * k * k;
        g[2] = 2 * p[2] * l * l + 2 * h * l * p[0] * cb;
        // The factor deg_to_rad is there because the angle is refined in degrees, so a step in
        // p[3] is in degrees too.
        g[3] = -deg_to_rad * 2 * p[0] * p[2] * h * l * sb;
        break;
    }
    default: {
        const float ca = std::cos(p[3] * deg_to_rad), sa = std::sin(p[3] * deg_to_rad);
        const float cb = std::cos(p[4] * deg_to_rad), sb = std::sin(p[4] * deg_to_rad);
        const float cg = std::cos(p[5] * deg_to_rad), sg = std::sin(p[5] * deg_to_rad);
        g[0] = 2 * p[0] * h * h + 2 * h * k * p[1] * cg + 2 * h * l * p[2] * cb;
        g[1] = 2 * p[1] * k * k + 2 * h * k * p[0] * cg + 2 * k * l * p[2] * ca;
        g[2] = 2 * p[2] * l * l + 2 * h * l * p[0] * cb + 2 * k * l * p[1] * ca;
        g[3] = -deg_to_rad * 2 * p[1] * p[2] * k * l * sa;
        g[4] = -deg_to_rad * 2 * p[0] * p[2] * h * l * sb;
        g[5] = -deg_to_rad * 2 * p[0] * p[1] * h * k * sg;
    }
    }
}

// Cholesky factorisation and inverse of the n x n block of a (upper triangle given);
// false when a pivot is not above 1e-8.
bool cholesky_inverse(float a[8][8], int n, float inv[8][8]) {
    float lo[8][8] = {};
    for (int j = 0; j < n; ++j) {
        float sum = a[j][j];
        for (int k = 0; k < j; ++k)
            sum -= lo[j][k] * lo[j][k];
        // Written as a negation so that a NaN pivot fails as well.
        if (!(sum > 1.0e-8f))
            return false;
        const float root = std::sqrt(sum), rinv = 1 / root;
        lo[j][j] = root;
        for (int i = j + 1; i < n; ++i) {
            float s = a[j][i];
            for (int k = 0; k < j; ++k)
                s -= lo[i][k] * lo[j][k];
            lo[i][j] = s * rinv;
        }
    }
    float li[8][8] = {}; // inverse of the lower factor
    for (int j = 0; j < n; ++j) {
        li[j][j] = 1 / lo[j][j];
        for (int i = j + 1; i < n; ++i) {
            float s = 0;
            for (int k = j; k < i; ++k)
                s -= lo[i][k] * li[k][j];
            li[i][j] = s / lo[i][i];
        }
    }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            float s = 0;
            // The inverse factor is zero above its diagonal, so the sum can start at the larger of
            // the two indices.
            for (int k = std::max(i, j); k < n; ++k)
                s += li[k][i] * li[k][j];
            inv[i][j] = s;
        }
    return true;
}

} // namespace

// Returns true on failure, not on success. A failure also sets the verdict to rejected and takes
// back one accepted review, so a caller must not reject again. The relation is its own inverse, so
// the same code turns a direct cell into a reciprocal one and back. Elements of d that the system
// does not use are left as they were.
bool Reciprocal_Cell(Trinac_Run &run, int system, int np, const std::array<float, 7> &p,
                     std::array<float, 6> &d) {
    bool valid = true;
    if (np == 6) {
        float al = p[3], be = p[4], ga = p[5];
        // Angles above 90 are folded by reversing an axis, which changes gamma too. Three angles
        // then close in space if the third lies between the difference and the sum of the other
        // two: 60, 60, 130 fails because 60 + 60 is below 130.
        if (p[3] > 90) {
            al = 180 - p[3];
            ga = 180 - p[5];
        }
        if (p[4] > 90) {
            be = 180 - p[4];
            ga = 180 - ga;
        }
        valid = al + be > ga && ga > std::fabs(al - be);
        for (int i = 3; i < 6; ++i)
            valid = valid && p[i] >= 0 && p[i] <= 180;
    } else if (np == 4) {
        // Both ends are excluded because the sine of this angle is a divisor below.
        valid = p[3] > 0 && p[3] < 180;
    }
    if (!valid) {
        run.review_verdict = review_rejected;
        --run.accepted_reviews;
        if (run.all_lines_stage)
            listing_free(run, " Divergence of the program. Calculation Stopped for this solution!");
        return true;
    }
    d[0] = 1 / p[0];
    switch (system) {
    case 1:
        break;
    case 2:
        d[1] = 1 / p[1];
        break;
    case 3:
        // In a hexagonal cell a = 2 / (a* sqrt(3)), so a* = 0.2 gives 5.7735.
        d[0] = (2 / p[0]) / 1.7320508f;
        d[1] = 1 / p[1];
        break;
    case 4:
        d[1] = 1 / p[1];
        d[2] = 1 / p[2];
        break;
    case 5: {
        const float s = std::sin(p[3] * 0.017453292f);
        d[0] = (1 / p[0]) / s;
        d[1] = 1 / p[1];
        d[2] = (1 / p[2]) / s;
        d[3] = 180 - p[3];
        break;
    }
    default: {
        const float ca = std::cos(p[3] * 0.017453292f), cb = std::cos(p[4] * 0.017453292f),
                    cg = std::cos(p[5] * 0.017453292f);
        const float sa = std::sin(p[3] * 0.017453292f), sb = std::sin(p[4] * 0.017453292f),
                    sg = std::sin(p[5] * 0.017453292f);
        // The volume of a cell with these angles and unit edges.
        const float v = std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
        d[0] = sa / (p[0] * v);
        d[1] = sb / (p[1] * v);
        d[2] = sg / (p[2] * v);
        d[3] = acos_ends((cb * cg - ca) / (sb * sg)) * 57.295776f;
        d[4] = acos_ends((ca * cg - cb) / (sa * sg)) * 57.295776f;
        d[5] = acos_ends((ca * cb - cg) / (sa * sb)) * 57.295776f;
    }
    }
    return false;
}

float Q_Calc(int system, const std::array<float, 7> &p, Hkl t) {
    const float h = static_cast<float>(t.h), k = static_cast<float>(t.k),
                l = static_cast<float>(t.l);
    switch (system) {
    case 1:
        return (h * h + k * k + l * l) * p[0] * p[0];
    case 2:
        return (h * h + k * k) * p[0] * p[0] + l * l * p[1] * p[1];
    case 3:
        // The term h * k comes from the reciprocal angle of 60 degrees, whose cosine of one half
        // cancels the factor 2.
        return (h * h + h * k + k * k) * p[0] * p[0] + l * l * p[1] * p[1];
    case 4:
        return h * h * p[0] * p[0] + k * k * p[1] * p[1] + l * l * p[2] * p[2];
    case 5:
        return h * h * p[0] * p[0] + k * k * p[1] * p[1] + l * l * p[2] * p[2] +
               2 * h * l * p[0] * p[2] * std::cos(p[3] * deg_to_rad);
    default:
        return h * h * p[0] * p[0] + k * k * p[1] * p[1] + l * l * p[2] * p[2] +
               2 * h * k * p[0] * p[1] * std::cos(p[5] * deg_to_rad) +
               2 * h * l * p[0] * p[2] * std::cos(p[4] * deg_to_rad) +
               2 * k * l * p[1] * p[2] * std::cos(p[3] * deg_to_rad);
    }
}

// Refines reciprocal parameters but judges convergence on the direct cell. The zero shift, in
// radians of theta, sits in p[np] behind the cell parameters and is applied even when it is not
// refined. A Divergent outcome has already been rejected in run, while Singular and Not_Converged
// leave that to the caller. out is written on convergence alone.
Refine_Outcome Refine_Cell(Trinac_Run &run, int system, int np, bool refine_zero,
                           const std::array<float, 6> &start, float z0,
                           const std::vector<Observation> &obs, Refined_State &out) {
    const float hw = run.in.half_wavelength;
    std::array<float, 7> p{};
    std::array<float, 6> d{}, prev{};
    for (int i = 0; i < np; ++i)
        p[i] = start[i];
    if (Reciprocal_Cell(run, system, np, p, d))
        return Refine_Outcome::Divergent;
    for (int i = 0; i < np; ++i)
        p[i] = d[i];
    // Converting back gives a direct cell that went through the same rounding as those of the
    // cycles, to compare the first step with.
    if (Reciprocal_Cell(run, system, np, p, d))
        return Refine_Outcome::Divergent;
    prev = d;
    p[np] = z0;
    int npar = refine_zero ? np + 1 : np;
    float eps[7] = {1e-4f, 1e-4f, 1e-4f, 1e-3f, 1e-3f, 1e-3f, 1e-3f};
    eps[np] = deg_to_rad * 1.0e-4f;
    bool zero_phase = refine_zero, last_cycle = false;
    float a[8][8], inv[8][8], residual = 0;
    for (int cycle = 0;; ++cycle) {
        if (cycle == 400)
            return Refine_Outcome::Not_Converged;
        // The extra column holds the residuals, so the upper triangle collects the normal matrix
        // and its right-hand side in one pass. npar must be np + 1 while zero_phase holds and np
        // otherwise, or the residual would overwrite the derivative of the zero.
        const int n = npar + 1;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                a[i][j] = 0;
        residual = 0;
        for (const Observation &o : obs) {
            // The shift is added to theta, so it enters 2-theta twice.
            const float th = (o.two_theta * deg_to_rad + 2 * p[np]) / 2;
            const float sq = std::sin(th) / hw;
            const float q_obs = sq * sq, q_calc = Q_Calc(system, p, o.hkl);
            float g[8] = {};
            q_derivatives(system, p, o.hkl, g);
            for (int i = 0; i < np; ++i)
                g[i] *= o.weight;
            // The shift changes q_obs and not q_calc, hence the minus sign against the derivatives
            // of the cell.
            if (zero_phase)
                g[np] = -o.weight * std::sin(2 * th) / (hw * hw);
            const float r = o.weight * (q_obs - q_calc);
            g[npar] = r;
            residual += r * r;
            for (int i = 0; i < n; ++i)
                for (int j = i; j < n; ++j)
                    a[i][j] += g[i] * g[j];
            if (zero_phase)
                a[np][np] += r * (-2 * o.weight * std::cos(2 * th) / (hw * hw));
        }
        if (!cholesky_inverse(a, npar, inv))
            return Refine_Outcome::Singular;
        float s[7] = {};
        for (int i = 0; i < npar; ++i) {
            for (int j = 0; j < npar; ++j)
                s[i] += inv[i][j] * a[j][npar];
            p[i] += s[i];
        }
        if (Reciprocal_Cell(run, system, np, p, d))
            return Refine_Outcome::Divergent;
        // The steps of the cell are replaced by the changes of the direct parameters, which is
        // what eps is given for. The step of the zero, if there is one, stays in s[np].
        for (int i = 0; i < np; ++i) {
            s[i] = d[i] - prev[i];
            prev[i] = d[i];
        }
        if (last_cycle)
            break;
        bool converged = true;
        for (int i = 0; i < npar; ++i)
            converged = converged && !(std::fabs(s[i]) > eps[i]);
        if (!converged)
            continue;
        if (!zero_phase)
            break;
        zero_phase = false; // the zero stays where it is; one more cycle on the cell
        npar = np;
        // This last cycle also leaves inv as the inverse for the cell parameters alone, which the
        // standard deviations below need.
        last_cycle = true;
    }
    const int dof = static_cast<int>(obs.size()) - np;
    float jac[6][6] = {};
    for (int j = 0; j < np; ++j) {
        std::array<float, 6> dp{};
        if (j < 3) {
            // The direct cell is differentiated numerically: a length is raised by a thousandth of
            // itself, hence the factor 1000 / p[j], and an angle by 0.01 degrees, hence the factor
            // 100. Each parameter is set back before the next one is moved.
            p[j] *= 1.001f;
            const bool failed = Reciprocal_Cell(run, system, np, p, dp);
            p[j] *= 0.999001f;
            if (failed)
                return Refine_Outcome::Divergent;
            for (int i = 0; i < np; ++i)
                jac[i][j] = (dp[i] - prev[i]) * 1000 / p[j];
        } else {
            p[j] += 0.01f;
            const bool failed = Reciprocal_Cell(run, system, np, p, dp);
            p[j] -= 0.01f;
            if (failed)
                return Refine_Outcome::Divergent;
            for (int i = 0; i < np; ++i)
                jac[i][j] = (dp[i] - prev[i]) * 100;
        }
    }
    // With no more lines than cell parameters there is no spread to estimate, and the deviations
    // come out as 0.
    const float sigma2 = dof > 0 ? residual / static_cast<float>(dof) : 0;
    out.sd.fill(0);
    for (int i = 0; i < np; ++i) {
        float v = 0;
        // The variances are carried from the reciprocal to the direct parameters as J * inv * J
        // transposed.
        for (int j = 0; j < np; ++j)
            for (int k = 0; k < np; ++k)
                v += jac[i][j] * inv[j][k] * jac[i][k];
        out.sd[i] = std::sqrt(std::fabs(sigma2 * v));
    }
    out.p = p;
    out.d = prev;
    return Refine_Outcome::Converged;
}

} // namespace lkrn_trinac
