// The listings of a fit: correlations above a threshold, the final parameter list, the
// cycle list of the Marquardt fits and the agreement factors, with the point file.
#include "library/optimization/optimization_lsq.h"

#include <algorithm>
#include <cmath>

#include "library/foundation/math_gen.h"
#include "library/optimization/optimization_lsq_detail.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_optimization_lsq {

namespace {

namespace rt = lkrn_runtime;
using detail::name_length;

constexpr int point_file_unit = 22;

// lsq_correlation (the inverse of the scaled matrix) into correlations in per cent. The
// scale is undone with the diagonal that scaled it: the curvature diagonal when positive,
// else 1.
void to_correlations(int n) {
    // Works in place: afterwards lsq_correlation holds percentages with 100 on the diagonal
    // instead of the inverse, so the standard deviations have to be taken from it beforehand. Both
    // loops read the diagonal and upper triangle and copy each result below.
    Dense_Matrix<float> &c = lsq_correlation;
    const Dense_Matrix<float> &k = lsq_curvature;
    const auto un = std::size_t(n);
    std::vector<float> d(un);
    for (std::size_t i = 0; i < un; ++i)
        d[i] = k(i, i) > 0.0f ? k(i, i) : 1.0f;
    // An entry of 0.5 between curvature diagonals 4 and 25 becomes 0.5 / 10 = 0.05, an element of
    // the unscaled inverse.
    for (std::size_t i = 0; i < un; ++i)
        for (std::size_t j = i; j < un; ++j) {
            c(i, j) = c(i, j) / std::sqrt(d[i] * d[j]);
            c(j, i) = c(i, j);
        }
    for (std::size_t i = 0; i < un; ++i) {
        // Taken before the inner loop turns c(i, i) into 100; the diagonals of later rows are
        // still variances at this point. With variances 4 and 9 and a covariance of 3 the entry
        // becomes 3 / 2 * 100 / 3 = 50.
        const float s = std::sqrt(c(i, i));
        for (std::size_t j = i; j < un; ++j) {
            c(i, j) = c(i, j) / s * 100.0f / std::sqrt(c(j, j));
            c(j, i) = c(i, j);
        }
    }
}

// An index past the list gives an empty name, so a caller may pass fewer names than parameters.
std::string name_at(std::span<const std::string> names, std::size_t i) {
    return i < names.size() ? std::string(names[i]) : std::string();
}

} // namespace

namespace detail {

// vs selects the source of the parameter list. With it, values and deviations come from the state
// vector and v, sv and names are not read; with null, the packed spans are listed. The
// correlations come from the module matrices in both cases, so the listing describes the latest
// inversion.
void correlation_listing(float chi2, int lun, const Lsq_Run_Conditions &c,
                         const Lsq_Parameter_Vector *vs, std::span<const float> v,
                         std::span<const float> sv, std::span<const std::string> names) {
    rt::write_unit(lun, "(/,A,/)", {" => Correlation Matrix: "});
    const int n = std::clamp(c.n_free, 0, Max_Free_Par);
    grow_matrices(n);
    if (n >= 1)
        to_correlations(n);
    // lsq_free_names runs over the free parameters in the same order as the matrix rows, so i and
    // j index both.
    const std::span<const std::string> pair_names =
        vs ? std::span<const std::string>(lsq_free_names) : names;
    const int limit = c.corr_limit_pct;
    int count = 0;
    // Written as i + 1 < n because n - 1 would wrap around for n = 0 in unsigned arithmetic.
    for (std::size_t i = 0; i + 1 < std::size_t(n); ++i)
        for (std::size_t j = i + 1; j < std::size_t(n); ++j) {
            const float r = lsq_correlation(i, j);
            // The negated comparison also skips a NaN, which the square root of a negative
            // diagonal would give.
            if (!(r > static_cast<float>(limit)))
                continue;
            ++count;
            const std::string a = name_at(pair_names, i), b = name_at(pair_names, j);
            // Rounding can push a full correlation slightly above 100, hence the cap before it is
            // printed as an integer.
            rt::write_unit(lun, "(A,I4,A,I2,4A)",
                           {"    Correlation:", lkrn_math_general::nint(std::min(r, 100.0f)), " > ",
                            limit, "% for parameters:   ",
                            lkrn_text::fit_right(lkrn_text::trim_right(a), name_length), " & ",
                            lkrn_text::fit(b, name_length)});
        }
    if (count == 0)
        rt::write_unit(lun, "(/,A,I2,A)",
                       {" => There is no correlations greater than ", limit, "% "});
    else
        rt::write_unit(lun, "(/,A,I3,A,I2,A)",
                       {" => There are ", count, " values of Correlation > ", limit, "%"});
    rt::write_unit(lun, "(/,/,A,/,A,/)",
                   {"      FINAL LIST OF REFINED PARAMETERS AND STANDARD DEVIATIONS",
                    "      --------------------------------------------------------"});
    if (vs) {
        rt::write_unit(lun, "(/,A,/)",
                       {"    #   Parameter name                       No.(Model)         "
                        "Final-Value   Standard Deviation"});
        const int np = std::clamp(vs->n_par, 0, par_capacity(*vs));
        int k = 0;
        for (int i = 0; i < np; ++i) {
            const auto ui = std::size_t(i);
            // Code 0 marks a parameter that is not refined. With codes 1, 0, 1 the list shows
            // running numbers 1 and 2 beside model numbers 1 and 3.
            if (vs->code[ui] == 0)
                continue;
            ++k;
            rt::write_unit(lun, "(I5,A,I6,2F20.5)",
                           {k, "    " + lkrn_text::fit(vs->name[ui], name_length), i + 1,
                            vs->value[ui], vs->sigma[ui]});
        }
    } else {
        rt::write_unit(lun, "(/,A,/)",
                       {"    Parameter name     No.(LSQ)         Final-Value   Standard "
                        "Deviation"});
        // The shortest of the three bounds the loop; names may be shorter still, as name_at fills
        // in blanks.
        const std::size_t listed = std::min({std::size_t(n), v.size(), sv.size()});
        for (std::size_t i = 0; i < listed; ++i)
            rt::write_unit(
                lun, "(A,I6,2F20.5)",
                {"    " + lkrn_text::fit(name_at(names, i), name_length), int(i) + 1, v[i], sv[i]});
    }
    rt::write_unit(lun, "(/,A,G13.5)", {" => Final value of Chi2: ", chi2});
}

} // namespace detail

void info_lsq_lm_v(float chi2, int lun, const Lsq_Run_Conditions &c, std::span<const float> v,
                   std::span<const float> sv, std::span<const std::string> names) {
    detail::correlation_listing(chi2, lun, c, nullptr, v, sv, names);
}

void info_lsq_lm_vs(float chi2, int lun, const Lsq_Run_Conditions &c,
                    const Lsq_Parameter_Vector &vs) {
    detail::correlation_listing(chi2, lun, c, &vs, {}, {}, {});
}

// Prints vs.value as the old value beside lsq_new_value and lsq_shift, so it has to run before the
// new values are copied into vs.
void output_cyc(int ic, int lun, float chi2, const Lsq_Parameter_Vector &vs) {
    rt::write_unit(lun, "(/,/,A,I5,A,F14.6)", {" => Cycle No.:", ic, "  Chi2 =", chi2});
    rt::write_unit(lun, "(/,/,A,/)",
                   {"              Name-Par       No.      Old-Value          Change        "
                    "New-Value         Sigma        Change/Sigma"});
    const int np = std::clamp(vs.n_par, 0, detail::par_capacity(vs));
    std::size_t l = 0;
    for (int i = 0; i < np; ++i) {
        const auto ui = std::size_t(i);
        if (vs.code[ui] == 0)
            continue;
        // A vanishing sigma gives a ratio of 0 instead of a division by zero. A shift of 0.02 with
        // sigma 0.01 gives 2.
        const float ratio = vs.sigma[ui] > 1.0e-36f ? lsq_shift[ui] / vs.sigma[ui] : 0.0f;
        const std::string label =
            " " + std::string(lkrn_text::trim_right(l < lsq_free_names.size() ? lsq_free_names[l]
                                                                              : std::string()));
        rt::write_unit(lun, "(A25,I6,A,5F16.6)",
                       {label, i + 1, " ", vs.value[ui], lsq_shift[ui], lsq_new_value[ui],
                        vs.sigma[ui], ratio});
        ++l;
    }
}

void info_lsq_output(float chi2, float lambda, int nobs, std::span<const float> x,
                     std::span<const float> y, std::span<const float> yc, std::span<const float> w,
                     int lun, const Lsq_Run_Conditions &c, const Lsq_Parameter_Vector &vs,
                     std::optional<bool> request) {
    // A negative nobs becomes 0 before the conversion to unsigned, which would otherwise turn it
    // into a huge count.
    const std::size_t np =
        std::min({std::size_t(std::max(nobs, 0)), x.size(), y.size(), yc.size(), w.size()});
    // Each term in single precision, the sums in double.
    double sy = 0.0, sw = 0.0, sa = 0.0;
    for (std::size_t i = 0; i < np; ++i) {
        const float dif = y[i] - yc[i];
        sy += y[i];
        sw += w[i] * (dif * dif);
        sa += std::abs(dif);
    }
    // For y = 100, 300 and yc = 90, 310 the absolute differences sum to 20 and y to 400, so Rfact
    // is 5. With nobs - n_free = 100 and a y sum of 10000, Rex is 10.
    rt::write_unit(lun, "(/,(3(A,F8.3)))",
                   {"  Rfact= ", 100.0 * sa / sy, "   Rwfact= ", 100.0 * std::sqrt(sw / sy),
                    "   Rex= ", 100.0 * std::sqrt(double(nobs - c.n_free) / sy)});
    rt::write_unit(lun, "(/,A,F16.3)", {"  Final value of Marquardt F-Lambda = ", lambda});
    detail::correlation_listing(chi2, lun, c, &vs, {}, {}, {});
    // Presence alone counts: a request that holds false still writes the point file.
    if (!request)
        return;
    // The usual unit may already be connected to another file, in which case a free one is taken;
    // a negative number means that none was found.
    const int u = rt::unit_opened(point_file_unit) ? rt::free_unit() : point_file_unit;
    if (u < 0 || rt::open_unit_replacing(u, "LM_fit.xy") != 0)
        return;
    rt::write_record(u, "!        X             Y-obs          Y-calc           Sigma");
    // The sigma column is recovered from the weight: w = 0.04 gives 5.
    for (std::size_t i = 0; i < np; ++i)
        rt::write_unit(u, "(4F16.4)", {x[i], y[i], yc[i], std::sqrt(1.0f / w[i])});
    rt::close_unit(u);
}

} // namespace lkrn_optimization_lsq
