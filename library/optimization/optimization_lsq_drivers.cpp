// The Levenberg-Marquardt drivers: free parameters out of a parameter vector, the kernel,
// standard deviations and correlations from the final Jacobian, the write-back and the
// outcome line.
#include "library/optimization/optimization_lsq.h"

#include <algorithm>
#include <cmath>

#include "library/foundation/math_gen.h"
#include "library/optimization/optimization_lsq_detail.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_optimization_lsq {

namespace {

namespace rt = lkrn_runtime;
using lkrn_math_general::euclidean_norm;

// The correlation matrix gets this diagonal instead of exactly 1 before its inversion. Two fully
// correlated parameters give [1 1; 1 1] with determinant 0; with 1.00001 on the diagonal the
// determinant is about 2.0E-5, so an inverse still exists. lm_dif uses the larger offset.
constexpr float lm_der_diagonal = 1.0000100f;
constexpr float lm_dif_diagonal = 1.0001000f;
constexpr const char *singular_text =
    " Singular Matrix at the end of LM_Der for calculating std deviations ...";

// Der and Derv take the same path through lm_fit. Dif selects the larger diagonal, its own
// deviations routine, the shorter lead in the outcome line and the cycle default of lm_vector_fit.
enum class Driver { Der, Derv, Dif };

// A NaN tolerance fails the last comparison and is refused like a negative one. text is written
// only on refusal, so callers clear it first.
bool proper_input(int n, int m, float tol, std::string &text) {
    if (n >= 1 && n <= m && tol >= 0.0f)
        return true;
    text = detail::improper_line(n, m, tol);
    return false;
}

// Chi-square per degree of freedom from the residual norm: m = 12, n = 2 and a norm of 5 give 25 /
// 10 = 2.5. With m = n the divisor is 1 instead of 0.
float reduced_chi2(int m, int n, std::span<const float> fvec) {
    const float s = euclidean_norm(m, fvec);
    // Below this limit the square stays under 1.0E30 and fits a float. From the limit on, the
    // plain norm is returned, neither squared nor divided.
    if (s < 1.0E15f)
        return s * s / static_cast<float>(std::max(1, m - n));
    return s;
}

// Codes that the walks of the free parameters can follow: as many non-zero codes as free
// parameters, or every free number 1..n carried and no code beyond n.
bool codes_match(const Lsq_Parameter_Vector &vs, int n) {
    // Has to come first: the iterators and indices below run up to n_par.
    if (vs.n_par < 0 || vs.n_par > detail::par_capacity(vs))
        return false;
    // Here the codes are mere flags, so negative ones count too and their values do not matter:
    // codes 0, 3, 7 match n = 2.
    if (!vs.codes_are_numbers)
        return std::count_if(vs.code.begin(), vs.code.begin() + vs.n_par,
                             [](std::int16_t k) { return k != 0; }) == n;
    // n is at least 1 here because lm_vector_fit calls proper_input first. Several parameters may
    // share a number: codes 1, 2, 1 match n = 2, while 1, 3 fail for n = 3 since nothing carries
    // 2.
    std::vector<char> carried(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < vs.n_par; ++i) {
        const int k = vs.code[static_cast<std::size_t>(i)];
        if (k < 0 || k > n)
            return false;
        if (k > 0)
            carried[static_cast<std::size_t>(k - 1)] = 1;
    }
    return std::all_of(carried.begin(), carried.end(), [](char c) { return c != 0; });
}

// Step 3 of the vector drivers: the starting free values and their names; start keeps
// the values of all parameters (for codes that are numbers).
void pick_free(const Lsq_Parameter_Vector &vs, int n, std::vector<float> &x,
               std::vector<float> &start) {
    x.assign(static_cast<std::size_t>(n), 0.0f);
    if (!vs.codes_are_numbers) {
        // Free parameters are packed in the order of the vector. write_back counts j in the same
        // way, so both walks have to skip exactly the zero codes.
        int j = 0;
        for (int i = 0; i < vs.n_par; ++i)
            if (vs.code[std::size_t(i)] != 0) {
                x[std::size_t(j)] = vs.value[std::size_t(i)];
                lsq_free_names[std::size_t(j)] = detail::stored_name(vs.name[std::size_t(i)]);
                ++j;
            }
        return;
    }
    // write_back moves each parameter from its own start value, also those that share a free
    // number and did not supply x themselves.
    start.assign(vs.value.begin(), vs.value.begin() + vs.n_par);
    // The first parameter that carries number k supplies the start value and the name; later ones
    // with the same number follow through their multiplier in write_back. codes_match has made
    // sure that every k is found, so no x is left at the 0 assigned above.
    for (int k = 1; k <= n; ++k)
        for (int i = 0; i < vs.n_par; ++i)
            if (vs.code[std::size_t(i)] == k) {
                x[std::size_t(k - 1)] = vs.value[std::size_t(i)];
                lsq_free_names[std::size_t(k - 1)] = detail::stored_name(vs.name[std::size_t(i)]);
                break;
            }
}

// Fixed parameters keep their value and get sigma 0. Flag codes take x and sx directly by
// position, numbered codes take them through the multiplier.
void write_back(Lsq_Parameter_Vector &vs, std::span<const float> x, std::span<const float> x0,
                std::span<const float> start, std::span<const float> sx) {
    int j = 0;
    for (int i = 0; i < vs.n_par; ++i) {
        const auto ui = std::size_t(i);
        const int k = vs.code[ui];
        if (k == 0) {
            vs.sigma[ui] = 0.0f;
        } else if (!vs.codes_are_numbers) {
            vs.value[ui] = x[std::size_t(j)];
            vs.sigma[ui] = sx[std::size_t(j)];
            ++j;
        } else {
            const auto uk = std::size_t(k - 1);
            // The shift of the free parameter is applied, not its value: start 2.0, multiplier 0.5
            // and x going from 1.0 to 1.4 give 2.0 + 0.5 * 0.4 = 2.2. Parameters tied to one
            // number thus keep their different start values.
            vs.value[ui] = start[ui] + vs.mult[ui] * (x[uk] - x0[uk]);
            vs.sigma[ui] = vs.mult[ui] * sx[uk];
        }
    }
}

// The normal matrix P R^T R P^T into lsq_curvature and its correlation-scaled form, with
// the given diagonal, into lsq_correlation; d receives the scale of each parameter.
void normal_matrices(const Dense_Matrix<float> &fjac, std::span<const int> ipvt, int n,
                     float diagonal, std::vector<float> &d) {
    // The kernel leaves R of the pivoted factorisation J P = Q R in the upper triangle of fjac. Q
    // drops out of the product, so J^T J follows from R alone without the full Jacobian.
    const Dense_Matrix<float> r = lkrn_math_general::upper_triangular_r(fjac, n);
    const auto un = std::size_t(n);
    detail::size_matrices(n);
    Dense_Matrix<float> &k = lsq_curvature;
    for (std::size_t b = 0; b < un; ++b)
        for (std::size_t a = 0; a < un; ++a) {
            float s = 0.0f;
            for (std::size_t l = 0; l < un; ++l)
                s += r(l, a) * r(l, b);
            // ipvt is 1-based and names the original column at each pivoted position. With ipvt =
            // 2, 1 the entry (0,0) of R^T R lands in (1,1), so both module matrices are in the
            // order of the free parameters.
            k(std::size_t(ipvt[a] - 1), std::size_t(ipvt[b] - 1)) = s;
        }
    // A parameter without influence on the residuals has a zero diagonal element. Its scale stays
    // 1, which keeps the division by the square root below away from 0.
    d.assign(un, 1.0f);
    for (std::size_t i = 0; i < un; ++i)
        if (k(i, i) > 0.0f)
            d[i] = k(i, i);
    Dense_Matrix<float> &c = lsq_correlation;
    for (std::size_t j = 0; j < un; ++j)
        for (std::size_t i = 0; i < un; ++i)
            c(i, j) = k(i, j) / std::sqrt(d[i] * d[j]);
    // Set after the scaling loop, which would otherwise overwrite it.
    for (std::size_t i = 0; i < un; ++i)
        c(i, i) = diagonal;
}

// The outcome line of the kernel's info; false when the fit has not converged.
bool outcome(int info, float chi2_initial, const Lsq_Run_Conditions &c, bool four_blanks,
             std::string &text) {
    // Used by the lines for info 3, 4 and 8; those for 1 and 2 have five blanks for every driver.
    const std::string lead = four_blanks ? "    " : "     ";
    switch (info) {
    case 1:
        text = rt::write_fmt("(A,G12.5,A,E12.5)",
                             {"Initial Chi2:", chi2_initial,
                              "     Convergence reached: The relative error in the sum of "
                              "squares is at most ",
                              c.tolerance});
        return true;
    case 2:
        text = rt::write_fmt("(A,G12.5,A,E12.5)",
                             {"Initial Chi2:", chi2_initial,
                              "     Convergence reached: The relative error between x and the "
                              "solution is at most ",
                              c.tolerance});
        return true;
    case 3:
        text = rt::write_fmt(
            "(A,G12.5,A,E12.5)",
            {"Initial Chi2:", chi2_initial,
             lead + "Convergence reached: The relative error in the sum of squares and the "
                    "difference between x and the solution are both at most ",
             c.tolerance});
        return true;
    // The drivers pass a gradient tolerance of 0, so 4 means a scaled gradient of exactly 0, and 8
    // one no larger than the machine precision. Both count as converged.
    case 4:
    case 8:
        text = rt::write_fmt("(A,G12.5,A)",
                             {"Initial Chi2:", chi2_initial,
                              lead + "Convergence reached: Residuals vector is orthogonal to the "
                                     "columns of the Jacobian to machine precision"});
        return true;
    case 5:
        text = rt::write_fmt("(A,I6)", {"Convergence NOT reached: Number of calls to model "
                                        "function with iflag=1 has reached ",
                                        c.max_cycles});
        return false;
    case 6:
        text = rt::write_fmt("(A,E12.5,A)",
                             {"Convergence NOT reached: Provided tolerance ", c.tolerance,
                              " is too small! No further reduction in the sum of squares is "
                              "possible"});
        return false;
    case 7:
        text = rt::write_fmt("(A,E12.5,A)",
                             {"Convergence NOT reached: Provided tolerance ", c.tolerance,
                              " is too small! No further improvement in the approximate "
                              "solution x is possible"});
        return false;
    default: // 0 or a stop by the model: the text stays as it is
        return false;
    }
}

// Standard deviations of lm_der and lm_derv from the scaled matrix; sx starts at 0.
void lm_der_deviations(int n, std::span<const float> d, std::span<float> sx, std::string &text) {
    // The inverse replaces the contents of lsq_correlation, so after a fit this module matrix no
    // longer holds the correlations that normal_matrices stored.
    bool singular = false;
    detail::invert_in_place(lsq_correlation, singular);
    const Dense_Matrix<float> &c = lsq_correlation;
    // Dividing by d undoes the scaling of normal_matrices. A single parameter with curvature 4
    // gets sqrt(1 / 4) = 0.5, up to the small offset of the diagonal. Chi-square does not enter.
    if (!singular) {
        for (std::size_t i = 0; i < std::size_t(n); ++i)
            sx[i] = std::sqrt(std::abs(c(i, i) / d[i]));
        return;
    }
    // On a singular matrix sx keeps the zeros set by lm_fit. The first parameter with a
    // non-positive diagonal element is named, counted from 1 among the free ones.
    for (int i = 0; i < n; ++i)
        if (c(std::size_t(i), std::size_t(i)) <= 0.0f) {
            text = rt::write_fmt("(A,I3)",
                                 {"Final Singular Matrix!, problem with parameter #", i + 1});
            break;
        }
    lsq_error = true;
    detail::set_error_text(singular_text);
}

// The format puts up to 100 values, each 10 wide, on one line.
void write_row(int lun, std::span<const float> row) {
    rt::OutList items;
    for (float v : row)
        items.add(v);
    rt::write_unit(lun, "(100g10.3)", items);
}

// fmt has to take a text, an integer and a text in this order; the callers differ in their leading
// and trailing line breaks.
void write_head(int lun, const char *fmt, const char *head, int n) {
    rt::write_unit(lun, fmt, {head, n, " free parameters"});
}

// lm_dif's deviations, with its diagnostic listing when a unit is given.
void lm_dif_deviations(int n, const Dense_Matrix<float> &fjac, std::span<const float> d,
                       std::span<float> sx, std::optional<int> lun) {
    const auto un = std::size_t(n);
    std::vector<float> row(un);
    // After a regular end of the kernel fjac is no Jacobian: it holds R on and above the diagonal
    // and the Householder vectors below. Its first n rows are listed, which exist because m is at
    // least n.
    if (lun) {
        write_head(*lun, "(A,I5,A,/)", "  Output pseudo-Jacobian for ", n);
        for (std::size_t i = 0; i < un; ++i) {
            for (std::size_t j = 0; j < un; ++j)
                row[j] = fjac(i, j);
            write_row(*lun, row);
        }
        write_head(*lun, "(/,A,I5,A,/)", "  Diagonal of the calculated Curvature matrix for ", n);
        for (std::size_t j = 0; j < un; ++j)
            row[j] = lsq_curvature(j, j);
        write_row(*lun, row);
        // The extremes have to be taken now, since the inversion below works in place. They
        // include the raised diagonal.
        float big = lsq_correlation(0, 0), small = big;
        for (std::size_t j = 0; j < un; ++j)
            for (std::size_t i = 0; i < un; ++i) {
                big = std::max(big, lsq_correlation(i, j));
                small = std::min(small, lsq_correlation(i, j));
            }
        rt::write_unit(*lun, "(A,G14.4)", {"  Maxvalue of Correl before inversion: ", big});
        rt::write_unit(*lun, "(A,G14.4)", {"  Minvalue of Correl before inversion: ", small});
    }
    bool singular = false;
    detail::invert_in_place(lsq_correlation, singular);
    const Dense_Matrix<float> &c = lsq_correlation;
    if (lun) {
        write_head(*lun, "(/,A,I5,A,/)", "  Diagonal of the Inverse Correlation matrix for ", n);
        for (std::size_t j = 0; j < un; ++j)
            row[j] = c(j, j);
        write_row(*lun, row);
        write_head(*lun, "(/,A,I5,A,/)", "  Variances for ", n);
        for (std::size_t j = 0; j < un; ++j)
            row[j] = c(j, j) / lsq_curvature(j, j);
        write_row(*lun, row);
    }
    // With a singular matrix a parameter of zero curvature gets the marker 99999.9. The others
    // still get a value from whatever the inversion left, unlike in lm_der_deviations, where all
    // stay 0; the error text set below therefore calls them dubious.
    for (std::size_t i = 0; i < un; ++i) {
        if (singular && lsq_curvature(i, i) <= 0.0f)
            sx[i] = 99999.9f;
        else
            sx[i] = std::sqrt(std::abs(c(i, i) / d[i]));
    }
    if (singular) {
        lsq_error = true;
        detail::set_error_text(" => Singular Matrix at the end of LM_Der for calculating std "
                               "deviations ... provided sigmas are dubious!");
    }
}

// What the three drivers share from the start values on: the initial chi-square, the
// kernel, the final chi-square, the deviations and the outcome line. x holds the start
// and receives the result.
void lm_fit(Driver kind, const Lm_Der_Model *der, const Lm_Dif_Model *dif, int m,
            Lsq_Run_Conditions &c, std::vector<float> &x, std::vector<float> &sx, float &chi2,
            std::string &text, std::vector<float> *residuals, std::optional<int> lun) {
    const int n = c.n_free;
    const auto un = std::size_t(n), um = std::size_t(m);
    std::vector<float> fvec(um, 0.0f);
    Dense_Matrix<float> fjac(um, un);
    std::vector<int> ipvt(un);
    for (std::size_t j = 0; j < un; ++j)
        ipvt[j] = int(j) + 1;

    // An extra model call for the initial chi-square, not counted in nfev. The kernel evaluates
    // the start again and handles a stop request there, so iflag is not examined here.
    int iflag = 1;
    if (der)
        (*der)(m, n, x, fvec, fjac, iflag);
    else
        (*dif)(m, n, x, fvec, iflag);
    const float chi2_initial = reduced_chi2(m, n, fvec);

    detail::Lm_Work w;
    int info = 0, nfev = 0, njev = 0;
    bool factored;
    // The one tolerance serves both the sum of squares and the step; the gradient tolerance is 0.
    // Mode 1 lets the kernel scale by the column norms, and 100 is the factor of the first step
    // bound.
    if (der)
        factored =
            detail::run_lmder(*der, m, n, x, fvec, fjac, c.tolerance, c.tolerance, 0.0f,
                              c.max_cycles, 1, 100.0f, c.print_every, info, nfev, njev, ipvt, w);
    else
        factored =
            detail::run_lmdif(*dif, m, n, x, fvec, c.tolerance, c.tolerance, 0.0f, c.max_cycles,
                              0.0f, 1, 100.0f, c.print_every, info, nfev, fjac, ipvt, w);
    // The kernel copies trial residuals into fvec only when it accepts the step, so a rejected
    // last trial does not enter this value.
    chi2 = reduced_chi2(m, n, fvec);

    // Without a factorisation (no call allowed, or a stop before the first Jacobian) there
    // is nothing to take deviations from: they stay 0 and the module matrices as they were.
    sx.assign(un, 0.0f);
    if (factored) {
        std::vector<float> d;
        normal_matrices(fjac, ipvt, n, kind == Driver::Dif ? lm_dif_diagonal : lm_der_diagonal, d);
        if (kind == Driver::Dif)
            lm_dif_deviations(n, fjac, d, sx, lun);
        else
            lm_der_deviations(n, d, sx, text);
    }
    // Runs after the deviations, so for info 1 to 8 its line replaces a text they have set. For a
    // stop by the model that text remains.
    c.converged = outcome(info, chi2_initial, c, kind == Driver::Dif, text);
    if (residuals && m > 0) {
        // The vector grows to m elements but never shrinks; elements beyond m in a longer one keep
        // their old values.
        if (residuals->size() < um)
            residuals->resize(um);
        std::copy(fvec.begin(), fvec.end(), residuals->begin());
    }
}

void lm_vector_fit(Driver kind, const Lm_Der_Model *der, const Lm_Dif_Model *dif, int m,
                   Lsq_Run_Conditions &c, Lsq_Parameter_Vector &vs, float &chi2, std::string &text,
                   std::vector<float> *residuals, std::optional<int> lun) {
    // Set before the checks, so that a refused call reports no convergence and the marker 1.0E35,
    // with the parameter vector untouched.
    c.converged = false;
    chi2 = 1.0E35f;
    text.clear();
    const int n = c.n_free;
    if (!proper_input(n, m, c.tolerance, text))
        return;
    // Codes that disagree with n_free would take the walks past the work arrays.
    if (!codes_match(vs, n)) {
        // The same line serves a mismatch of the codes, so the n, m and tolerance it shows may
        // each be acceptable.
        text = detail::improper_line(n, m, c.tolerance);
        return;
    }
    // A difference Jacobian costs n model calls, hence the generous default. For n = 3 a limit of
    // 10 is below 15 and becomes 800, while 20 is kept. The new limit is stored in the caller's
    // conditions; lm_der keeps its limit as given.
    if (kind == Driver::Dif && c.max_cycles < 5 * n)
        c.max_cycles = 200 * (n + 1);
    std::vector<float> x, start, sx;
    pick_free(vs, n, x, start);
    // lm_fit overwrites x, and write_back needs the start to form the shifts.
    const std::vector<float> x0 = x;
    lm_fit(kind, der, dif, m, c, x, sx, chi2, text, residuals, lun);
    write_back(vs, x, x0, start, sx);
}

} // namespace

namespace detail {

std::string improper_line(int n, int m, float tol) {
    return rt::write_fmt("(2A,I5,A,I5,A,F10.7)",
                         {"Improper input parameters in LM-optimization (n,m,tol):",
                          " nb of free (refined) parameters: ", n, ", number of observations: ", m,
                          ", tolerance: ", tol});
}

} // namespace detail

void lm_der(const Lm_Der_Model &model, int m, Lsq_Run_Conditions &c, Lsq_Parameter_Vector &vs,
            float &chi2, bool /*infout*/, std::string &text, std::vector<float> *residuals) {
    // Exactly one model pointer is set; lm_fit picks the kernel by testing the first.
    lm_vector_fit(Driver::Der, &model, nullptr, m, c, vs, chi2, text, residuals, std::nullopt);
}

void lm_dif(const Lm_Dif_Model &model, int m, Lsq_Run_Conditions &c, Lsq_Parameter_Vector &vs,
            float &chi2, std::string &text, std::vector<float> *residuals, std::optional<int> lun) {
    lm_vector_fit(Driver::Dif, nullptr, &model, m, c, vs, chi2, text, residuals, lun);
}

// Works on plain arrays of free values instead of a parameter vector, so no codes, names or
// multipliers are involved. A refused call leaves x and sx as they were.
void lm_derv(const Lm_Der_Model &model, int m, Lsq_Run_Conditions &c, std::span<float> x,
             std::span<float> sx, float &chi2, bool /*infout*/, std::string &text,
             std::vector<float> *residuals) {
    c.converged = false;
    chi2 = 1.0E35f;
    text.clear();
    const int n = c.n_free;
    if (!proper_input(n, m, c.tolerance, text))
        return;
    // x and sx must hold the free parameters.
    if (x.size() < std::size_t(n) || sx.size() < std::size_t(n)) {
        text = detail::improper_line(n, m, c.tolerance);
        return;
    }
    // As in lm_dif but with half the default: n = 3 and a limit below 15 give 400.
    if (c.max_cycles < 5 * n)
        c.max_cycles = 100 * (n + 1);
    // x may be longer than n. The fit runs on a copy of the first n values and the rest of x is
    // not touched, whereas sx is zeroed over its full length before its first n elements are
    // filled.
    std::vector<float> xv(x.begin(), x.begin() + n), sv;
    lm_fit(Driver::Derv, &model, nullptr, m, c, xv, sv, chi2, text, residuals, std::nullopt);
    std::copy(xv.begin(), xv.end(), x.begin());
    std::fill(sx.begin(), sx.end(), 0.0f);
    std::copy(sv.begin(), sv.end(), sx.begin());
}

} // namespace lkrn_optimization_lsq
