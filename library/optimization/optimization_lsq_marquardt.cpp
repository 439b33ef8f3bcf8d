// The Marquardt (gradient-expansion) curve fits: one cycle (curfit_v1, curfit_v2) and the
// cycle drivers with their summary lines, box constraints and reports; fchisq and
// box_constraints.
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
using detail::name_length;

// A curvature diagonal below this means that the model does not respond to the parameter, so no
// step can be computed for it.
constexpr float curvature_floor = 1.0e-30f;
constexpr float inverse_floor = 1.0e-20f;
// A lambda below this asks curfit_v1 and curfit_v2 for the undamped inverse at the current values,
// without taking a step.
constexpr float no_damping = 1.0e-20f;
constexpr float max_lambda = 1.0e20f;
constexpr std::size_t summary_length = 180;
constexpr int screen = 6;

// The working copy of the state vector that curfit_v2 hands to the model: module data, so
// the second fit is not reentrant.
Lsq_Parameter_Vector &working_copy() {
    static Lsq_Parameter_Vector w;
    return w;
}

// Starting from lambda 0.001 with a factor of 10 per rejected trial, trial 20 runs at about 1e16,
// so the lower limit stops a long fit before max_lambda does. With 40 trials max_lambda is passed
// first, near trial 25.
int trial_limit(int nobs) {
    return nobs <= 2000 ? 40 : 20;
}

// Observations the arrays hold.
std::size_t obs_count(int nobs, std::initializer_list<std::size_t> sizes) {
    // Bounds each observation loop by the shortest array and by nobs, with a negative nobs counted
    // as 0.
    return std::min(std::size_t(std::max(nobs, 0)), std::min(sizes));
}

// The reduced chi-square of the Marquardt fits, in single precision; the degrees of freedom
// count at least 1.
float reduced(std::span<const float> y, std::span<const float> w, std::span<const float> yc,
              std::size_t np, int nfr) {
    float s = 0.0f;
    for (std::size_t i = 0; i < np; ++i) {
        const float d = y[i] - yc[i];
        s += w[i] * (d * d);
    }
    // With 5 observations and 5 parameters the sum is divided by 1, not by 0.
    return s / static_cast<float>(std::max(1, nfr));
}

// g is the running number among the free parameters, counted from 1. The message and lsq_error are
// set here; the caller still has to set ifail and leave.
void singular_message(int g) {
    lsq_error = true;
    const std::size_t k = std::size_t(g - 1);
    detail::set_error_text(rt::write_fmt(
        "(A,I5,A,A)",
        {" => Singular matrix!!, problem with parameter no.:", g, " -> ",
         lkrn_text::trim_right(k < lsq_free_names.size() ? lsq_free_names[k] : std::string())}));
}

// The parameter a failed inversion names: the first whose diagonal, as the inversion left
// it, is below 1.0E-20, else the one of smallest magnitude (a singular verdict always has
// a culprit among the free parameters).
int failing_parameter(int n) {
    // Reads the matrix that the failed inversion left behind, so it must be called before
    // scaled_inverse fills it again.
    const Dense_Matrix<float> &s = lsq_correlation;
    for (int g = 0; g < n; ++g)
        if (s(std::size_t(g), std::size_t(g)) < inverse_floor)
            return g + 1;
    int best = 0;
    for (int g = 1; g < n; ++g)
        if (std::abs(s(std::size_t(g), std::size_t(g))) <
            std::abs(s(std::size_t(best), std::size_t(best))))
            best = g;
    return best + 1;
}

// The curvature matrix's lower triangle and the gradient, one observation at a time.
void accumulate(int n, float wi, float r, std::span<const float> der, std::span<float> beta) {
    // r is the residual already multiplied by the weight, while wi enters the curvature terms
    // separately. Both sums are added onto what is there, so beta and the matrix have to start
    // from zero for each set of parameter values.
    Dense_Matrix<float> &k = lsq_curvature;
    for (std::size_t j = 0; j < std::size_t(n); ++j) {
        beta[j] += r * der[j];
        const float wd = wi * der[j];
        // Elements of a row lie rows() apart in memory, so kj[l * stride] is k(j, l). Stopping at
        // l = j leaves the upper triangle to check_and_mirror.
        float *kj = &k(j, 0);
        const std::size_t stride = k.rows();
        for (std::size_t l = 0; l <= j; ++l)
            kj[l * stride] += wd * der[l];
    }
}

// The first free parameter with a vanishing curvature diagonal, 0 when none; otherwise
// the lower triangle is mirrored.
int check_and_mirror(int n) {
    // Must run between the accumulation and scaled_inverse, which reads both triangles and takes
    // square roots of the diagonals. A negative diagonal falls below the floor too and is reported
    // like a vanishing one. On such a return the upper triangle stays unfilled.
    Dense_Matrix<float> &k = lsq_curvature;
    for (int j = 0; j < n; ++j)
        if (k(std::size_t(j), std::size_t(j)) < curvature_floor)
            return j + 1;
    for (std::size_t j = 0; j < std::size_t(n); ++j)
        for (std::size_t l = 0; l < j; ++l)
            k(l, j) = k(j, l);
    return 0;
}

// The normalised curvature matrix with the damping on its diagonal, inverted in place.
bool scaled_inverse(int n, float lambda) {
    // lsq_curvature is left untouched, so a trial with another lambda can start from it again
    // without a new pass over the observations.
    const Dense_Matrix<float> &k = lsq_curvature;
    Dense_Matrix<float> &s = lsq_correlation;
    const auto un = std::size_t(n);
    // Scaling brings parameters of very different size to a common footing: diagonals 4 and 9 with
    // an off-diagonal 2 give 2 / 6 = 0.333.
    for (std::size_t l = 0; l < un; ++l)
        for (std::size_t j = 0; j < un; ++j)
            s(j, l) = k(j, l) / std::sqrt(k(j, j) * k(l, l));
    // The scaled diagonal is 1 by construction, so it is written directly with the damping added.
    for (std::size_t j = 0; j < un; ++j)
        s(j, j) = 1.0f + lambda;
    bool singular = false;
    // No order is passed, so the result depends on the size that the curfits gave the matrix
    // through size_matrices.
    detail::invert_in_place(s, singular);
    // True means that the inversion failed.
    return singular;
}

// b(j) += sum over k of beta(k) s(j, k) / sqrt(K(j, j) K(k, k)).
void damped_step(int n, std::span<const float> beta, std::span<float> b) {
    // Adds to b, so b must hold the start values on entry. Dividing by the diagonals undoes the
    // scaling. With one parameter, K = 4, beta = 2 and lambda = 1, s is 1 / 2 and the step 2 * 0.5
    // / 4 = 0.25, half of the undamped 0.5.
    const Dense_Matrix<float> &k = lsq_curvature;
    const Dense_Matrix<float> &s = lsq_correlation;
    for (std::size_t j = 0; j < std::size_t(n); ++j) {
        float sum = 0.0f;
        for (std::size_t l = 0; l < std::size_t(n); ++l)
            sum += beta[l] * s(j, l) / std::sqrt(k(j, j) * k(l, l));
        b[j] += sum;
    }
}

// The square root of the unscaled inverse's diagonal element: s = 1 and K = 4 give 0.5. Damping
// still present in the inverse makes the result smaller, so with one parameter and lambda = 1 it
// is divided by sqrt(2).
float deviation(std::size_t j) {
    return std::sqrt(std::abs(lsq_correlation(j, j) / lsq_curvature(j, j)));
}

// The summary lines of a fit: into the caller's lines while they last, else on the screen.
class Summary {
public:
    // The caller's vector is emptied line by line but not resized: its size is the number of lines
    // available. The pointer is kept, so the vector must outlive this object.
    explicit Summary(std::vector<std::string> *lines) : lines_(lines) {
        if (lines_)
            for (auto &l : *lines_)
                l.clear();
    }
    bool to_lines() const { return lines_ != nullptr; }
    // The next line, counted.
    void add(std::string_view text) { store(++count_, text); }
    // The line after the last counted one, not counted.
    void add_uncounted(std::string_view text) { store(count_ + 1, text); }
    void screen_line(std::string_view text) const {
        rt::write_record(screen, lkrn_text::trim_right(text.substr(0, summary_length)));
    }
    // A closing line: the caller's next line or the screen.
    void closing(std::string_view text) {
        if (lines_)
            add_uncounted(text);
        else
            screen_line(text);
    }

private:
    // k counts from 1, and a line beyond the vector is dropped without notice. lines_ is
    // dereferenced here, so add may be called only when to_lines() is true.
    void store(int k, std::string_view text) {
        if (k >= 1 && std::size_t(k) <= lines_->size())
            (*lines_)[std::size_t(k - 1)] = lkrn_text::trim_right(text.substr(0, summary_length));
    }
    std::vector<std::string> *lines_;
    int count_ = 0;
};

void write_banner(int lun, int cycles, int nobs) {
    rt::write_unit(lun, "(/,A)", {" -------------------------------------------------"});
    rt::write_unit(lun, "(A,I3,A)",
                   {" => Marquardt Least Squares Fitting for ", cycles, " cycles"});
    rt::write_unit(lun, "(A,/)", {" -------------------------------------------------"});
    rt::write_unit(lun, "(A,I6)", {" => Number of observations   : ", nobs});
}

// The free-parameter names by running number, their count into n_free and its line, the
// range of x.
int set_free_names(int lun, Lsq_Run_Conditions &c, const Lsq_Parameter_Vector &vs,
                   std::span<const float> x, int nobs) {
    // The return value is the number of model parameters that fit the vector, free or not; the
    // number of free ones goes to c.n_free and overwrites what the caller had there.
    const int np = std::clamp(vs.n_par, 0, detail::par_capacity(vs));
    int n = 0;
    for (int i = 0; i < np; ++i)
        if (vs.code[std::size_t(i)] != 0)
            lsq_free_names[std::size_t(n++)] = detail::stored_name(vs.name[std::size_t(i)]);
    c.n_free = n;
    rt::write_unit(lun, "(A,I6)", {" => Number of free parameters: ", n});
    // The range is the first and last x as stored, not a search for the extremes. Without
    // observations both print as 0.
    const std::size_t last = obs_count(nobs, {x.size()});
    const float x1 = last > 0 ? x[0] : 0.0f, xn = last > 0 ? x[last - 1] : 0.0f;
    rt::write_unit(lun, "(2(A,F12.4),A)", {" => Range of variable X      : (", x1, ",", xn, ")"});
    return np;
}

// The curfits divide lambda by 10 on their way out, so the value shown is the one the next cycle
// starts with: a step accepted at 0.001 is printed as 0.000100.
std::string cycle_line(int cycle, float chi2, float lambda, int ntrials) {
    return rt::write_fmt("(A,I5,2(A,F14.6),A,I3)",
                         {" => Cycle No.:", cycle, "  Chi2 =", chi2, "  Marquardt-Lambda: ", lambda,
                          "  Ntrials: ", ntrials});
}

// The shift limit of a cycle against the values at its start; restored parameters get
// their start value as new value and "-*" on their name.
void restore_diverging(int lun, const Lsq_Run_Conditions &c, const Lsq_Parameter_Vector &vs, int np,
                       std::span<float> packed) {
    // A limit of 20 per cent gives 0.2: a start value of 10 moving to 13 changes by 0.3 and is put
    // back, while 11 is kept. vs.value must still hold the start values here.
    const float limit = 0.01f * c.max_change_pct;
    bool restored = false;
    std::size_t j = 0;
    for (int i = 0; i < np; ++i) {
        const auto ui = std::size_t(i);
        if (vs.code[ui] == 0)
            continue;
        const float v = vs.value[ui];
        // An empty packed span comes from the second fit, whose new values exist only in
        // lsq_new_value. The first fit passes its packed vector, and both copies are then reset
        // together.
        const float a = packed.empty() ? lsq_new_value[ui] : packed[j];
        // A start value of practically zero has no meaningful relative change, so such a parameter
        // may move freely.
        if (std::abs(v) > 1.0e-7f && std::abs(a - v) / std::abs(v) > limit) {
            restored = true;
            if (!packed.empty())
                packed[j] = v;
            lsq_new_value[ui] = v;
            lsq_shift[ui] = 0.0f;
            lsq_free_names[j] =
                detail::stored_name(std::string(lkrn_text::trim_right(lsq_free_names[j])) + "-*");
        }
        ++j;
    }
    if (!restored)
        return;
    rt::write_unit(lun, "(/,A,/,A,I2,A)",
                   {" => Some parameters have been restored to their initial value ",
                    "    because of local divergence (change > ",
                    lkrn_math_general::nint(c.max_change_pct), "%)"});
    rt::write_unit(lun, "(A,/)", {"    Look at the above list for parameters having a '*'"});
}

void write_advice(int lun) {
    rt::write_unit(lun, "(A)", {"    If Chi2 is reasonably low, you may have reached the minimum"});
    rt::write_unit(lun, "(A)", {"    within the precision of the machine.                       "});
    rt::write_unit(lun, "(A)",
                   {"    Otherwise, look at the output file to search for the reason "});
    rt::write_unit(lun, "(A,/)",
                   {"    of anomalous behaviour and try to start from new parameters"});
    // This heading belongs to the list that write_diagonal prints, so the two are called one after
    // the other.
    rt::write_unit(lun, "(/,A,/)", {" =>  Diagonal elements of LSQ-matrix before inversion"});
}

// The curvature diagonal; the first fit right-justifies the label in its 30 columns, the
// second pads it on the right.
void write_diagonal(int lun, int n, bool padded) {
    // lsq_curvature can still be listed after a failed inversion because the inversion works on
    // lsq_correlation.
    for (int j = 1; j <= n; ++j) {
        const auto uj = std::size_t(j - 1);
        std::string label = "    " + std::string(lkrn_text::trim_right(lsq_free_names[uj])) + "  (";
        if (padded)
            label = lkrn_text::fit(label, 30);
        rt::write_unit(lun, "(A30,I3,A,I3,A,F16.6)",
                       {label, j, ",", j, ")", lsq_curvature(uj, uj)});
    }
}

constexpr const char *converged_first =
    " => Convergence reached! : Chi2(old)-Chi2(new) < 0.000001 * Chi2(old)";
constexpr const char *converged_second =
    " => Convergence reached! : Chi2(old)-Chi2(new) < 0.00001 * Chi2(old)";

std::string ifail_line(int ifail) {
    return rt::write_fmt("(A,I3,A)", {" => IFAIL /= 0 : ", ifail,
                                      " " + std::string(lkrn_text::trim_right(lsq_error_text))});
}

// In per cent of the new value: 2.00001 followed by 2.0 gives about 0.0005, which misses the first
// limit of 0.0001 but meets the second of 0.001.
float relative_change(float chi2, float previous) {
    return std::abs(chi2 - previous) * 100.0f / chi2;
}

} // namespace

float fchisq(int nfr, int nobs, std::span<const float> y, std::span<const float> w,
             std::span<const float> yc) {
    if (nobs <= 0)
        return 0.0f;
    return reduced(y, w, yc, obs_count(nobs, {y.size(), w.size(), yc.size()}), nfr);
}

// The rule of restore_diverging for packed arrays, without a message: the caller learns of it
// through restored. a and sa are indexed by the running number of the free parameter, vs by the
// model number, hence the two counters.
void box_constraints(std::span<float> a, std::span<float> sa, bool &restored,
                     const Lsq_Run_Conditions &c, const Lsq_Parameter_Vector &vs) {
    restored = false;
    const float limit = 0.01f * c.max_change_pct;
    const int np = std::clamp(vs.n_par, 0, detail::par_capacity(vs));
    std::size_t j = 0;
    for (int i = 0; i < np; ++i) {
        const auto ui = std::size_t(i);
        if (vs.code[ui] == 0)
            continue;
        const float v = vs.value[ui];
        // Free parameters beyond the end of a are passed over. A change exactly at the limit is
        // kept.
        if (j < a.size() && std::abs(v) > 1.0e-7f && std::abs(a[j] - v) / std::abs(v) > limit) {
            restored = true;
            a[j] = v;
            if (j < sa.size())
                sa[j] = 0.0f;
            lsq_free_names[j] =
                detail::stored_name(std::string(lkrn_text::trim_right(lsq_free_names[j])) + "-*");
            lsq_shift[ui] = 0.0f;
            lsq_new_value[ui] = v;
        }
        ++j;
    }
}

// a holds the start values and receives the new ones only when a step is accepted. ifail is 0
// after an accepted step or an undamped pass, 1 when the trials or lambda ran out, and 2 for a
// singular matrix; in that last case chi2, sa and ntrials are not updated by this call's result.
void curfit_v1(const Marquardt_Model_V1 &model, std::span<const float> x, std::span<const float> y,
               std::span<float> w, int nobs, const Lsq_Run_Conditions &c, std::span<float> a,
               std::span<float> sa, float &flamda, std::span<float> yc, float &chi2, int &ifail,
               int &ntrials) {
    const int n = std::clamp(c.n_free, 0, int(std::min(a.size(), sa.size())));
    const auto un = std::size_t(n);
    ntrials = 0;
    ifail = 0;
    const int limit = trial_limit(nobs);
    const std::size_t np = obs_count(nobs, {x.size(), y.size(), w.size(), yc.size()});
    // der is not cleared between observations, so a derivative that the model leaves unwritten
    // would carry over from the previous point.
    std::vector<float> beta(un, 0.0f), b(un), der(un, 0.0f);
    std::span<float> ders(der);
    // Both are views: trial shows each new content of b without being rebuilt, which holds as long
    // as neither vector is resized.
    const std::span<const float> packed(a.data(), un), trial(b.data(), un);
    detail::size_matrices(n);
    for (std::size_t i = 0; i < np; ++i) {
        model(int(i) + 1, x[i], yc[i], packed, &ders);
        // The weights follow the calculated values at the start of the call: yc = 25 gives 0.04.
        // Where yc is 0 the former weight stays, as no reciprocal exists. They do not change
        // during the trials, so the chi-squares compared below share the same weights.
        if (c.weight_mode == 1 && yc[i] != 0.0f)
            w[i] = 1.0f / yc[i];
        accumulate(n, w[i], (y[i] - yc[i]) * w[i], der, beta);
    }
    if (const int g = check_and_mirror(n)) {
        singular_message(g);
        ifail = 2;
        return;
    }
    // Must be taken now, while yc still belongs to the start values; the trials overwrite it.
    const float chi2_0 = reduced(y, w, yc, np, nobs - n);
    bool accepted = false;
    int t = 1;
    for (;; ++t) {
        if (scaled_inverse(n, flamda)) {
            singular_message(failing_parameter(n));
            ifail = 2;
            return;
        }
        // The inverse for the deviations is ready, and a, yc and chi2 stay those of the start
        // values.
        if (flamda < no_damping) {
            chi2 = chi2_0;
            break;
        }
        // Each trial starts again from a, because damped_step adds to b and would otherwise build
        // on the rejected step.
        std::copy_n(a.begin(), un, b.begin());
        damped_step(n, beta, b);
        // Null asks for no derivatives: beta and the curvature matrix stay those of the start
        // values for every trial.
        for (std::size_t i = 0; i < np; ++i)
            model(int(i) + 1, x[i], yc[i], trial, nullptr);
        chi2 = reduced(y, w, yc, np, nobs - n);
        // Tested before the chi-square, so a trial at either limit ends with ifail 1 whatever its
        // result.
        if (t == limit || flamda > max_lambda) {
            ifail = 1;
            break;
        }
        // An unchanged chi-square is accepted as well, so a fit that already sits at its minimum
        // does not run through all the trials.
        if (!(chi2_0 - chi2 < 0.0f)) {
            accepted = true;
            break;
        }
        flamda *= 10.0f;
    }
    ntrials = t;
    for (std::size_t j = 0; j < un; ++j)
        sa[j] = deviation(j);
    if (accepted)
        std::copy(b.begin(), b.end(), a.begin());
    // Success makes the next cycle bolder. Accepted at once at 0.001, it starts with 0.0001;
    // accepted after one rejection, at 0.01, it starts with 0.001 again.
    flamda /= 10.0f;
}

void marquardt_fit_v1(const Marquardt_Model_V1 &model, std::span<const float> x,
                      std::span<const float> y, std::span<float> w, std::span<float> yc, int nobs,
                      Lsq_Run_Conditions &c, Lsq_Parameter_Vector &vs, int lun, float &chi2,
                      std::vector<std::string> *lines) {
    float lambda = 0.001f;
    c.converged = false;
    write_banner(lun, c.max_cycles, nobs);
    const int np = set_free_names(lun, c, vs, x, nobs);
    const auto un = std::size_t(c.n_free);
    Summary summary(lines);
    std::vector<float> a(un, 0.0f), sa(un, 0.0f);
    // The packed vector is refilled from vs in each cycle, so vs.value carries the state of the
    // fit from one cycle to the next.
    auto pack = [&] {
        std::size_t j = 0;
        for (int i = 0; i < np; ++i)
            if (vs.code[std::size_t(i)] != 0)
                a[j++] = vs.value[std::size_t(i)];
    };
    // The module vectors and the deviations from the packed values of the last call.
    auto take = [&] {
        // The shift is measured against vs.value, so this must run before the new values are
        // copied there. Parameters that are not refined get sigma and shift 0.
        std::size_t j = 0;
        for (int i = 0; i < np; ++i) {
            const auto ui = std::size_t(i);
            if (vs.code[ui] != 0) {
                lsq_new_value[ui] = a[j];
                vs.sigma[ui] = sa[j];
                lsq_shift[ui] = a[j] - vs.value[ui];
                ++j;
            } else {
                lsq_new_value[ui] = vs.value[ui];
                vs.sigma[ui] = 0.0f;
                lsq_shift[ui] = 0.0f;
            }
        }
    };

    // So large that the first cycle cannot pass the convergence test for want of a predecessor.
    float previous = 1.0e30f;
    int ifail = 0, ntrials = 0;
    bool first_test = false;
    for (int cycle = 1; cycle <= c.max_cycles; ++cycle) {
        pack();
        curfit_v1(model, x, y, w, nobs, c, a, sa, lambda, yc, chi2, ifail, ntrials);
        if (ifail != 0)
            break;
        // Leaves before take(), but the accepted step is already in a; the final pass below starts
        // from it and brings it into vs.
        if (relative_change(chi2, previous) < 0.0001f) {
            first_test = true;
            break;
        }
        previous = chi2;
        c.converged = false;
        take();
        if (c.box_constrained)
            restore_diverging(lun, c, vs, np, a);
        const std::string line = cycle_line(cycle, chi2, lambda, ntrials);
        if (summary.to_lines())
            summary.add(line);
        else
            summary.screen_line(line);
        if (c.max_cycles <= 50)
            output_cyc(cycle, lun, chi2, vs);
        // Last in the cycle: the box limits and the cycle listing still needed the old values.
        for (int i = 0; i < np; ++i)
            vs.value[std::size_t(i)] = lsq_new_value[std::size_t(i)];
    }

    // If the cycles simply run out, neither branch applies and c.converged stays false; the report
    // then rests on the matrices of the last cycle.
    if (first_test) {
        summary.closing(converged_first);
        rt::write_unit(lun, "(/,A,/)", {converged_first});
        c.converged = true;
    } else if (ifail != 0) {
        const std::string line = ifail_line(ifail);
        if (summary.to_lines())
            summary.add(line);
        else if (ifail != 1)
            summary.screen_line(line);
        // Near the minimum no step may lower chi-square any more within single precision, so
        // running out of trials counts as convergence when chi2 is almost that of the previous
        // cycle. A singular matrix does not.
        if (relative_change(chi2, previous) <= 0.001f && ifail == 1) {
            summary.closing(converged_second);
            rt::write_unit(lun, "(/,A,/)", {converged_second});
            c.converged = true;
        } else {
            summary.closing(" => Marquardt convergence not reached (F-lambda increased too "
                            "much, see output file).");
            rt::write_unit(
                lun, "(/,A)",
                {" => Marquardt convergence not reached (F-lambda increased too much)."});
            write_advice(lun);
            write_diagonal(lun, c.n_free, false);
        }
    }

    if (c.converged) {
        // Both values lie below no_damping, so the call takes no step. It replaces the damped
        // inverse by the undamped one, from which the final deviations and correlations follow.
        lambda = lambda <= 10.0f ? 0.0f : 5.0e-21f;
        curfit_v1(model, x, y, w, nobs, c, a, sa, lambda, yc, chi2, ifail, ntrials);
        // Writes the names afresh, which removes the "-*" marks that restore_diverging left during
        // the cycles.
        std::size_t j = 0;
        for (int i = 0; i < np; ++i)
            if (vs.code[std::size_t(i)] != 0)
                lsq_free_names[j++] = detail::stored_name(vs.name[std::size_t(i)]);
        take();
        for (int i = 0; i < np; ++i)
            vs.value[std::size_t(i)] = lsq_new_value[std::size_t(i)];
    }
    info_lsq_output(chi2, lambda, nobs, x, y, yc, w, lun, c, vs);
}

// Leaves vs.value alone: new values and shifts go to lsq_new_value and lsq_shift, and the caller
// copies them when it accepts the cycle. ifail has the meanings it has in curfit_v1.
void curfit_v2(const Marquardt_Model_V2 &model, Lsq_Observations &d, const Lsq_Run_Conditions &c,
               Lsq_Parameter_Vector &vs, float &fl, float &chi2, int &ifail, int &ntrials) {
    const int np = std::clamp(vs.n_par, 0, detail::par_capacity(vs));
    int free_count = 0;
    for (int i = 0; i < np; ++i)
        free_count += vs.code[std::size_t(i)] != 0;
    // Limited to the free parameters present, so that refined can be filled with exactly n
    // entries.
    const int n = std::clamp(c.n_free, 0, free_count);
    const auto un = std::size_t(n);
    ntrials = 0;
    ifail = 0;
    Lsq_Parameter_Vector &work = working_copy();
    work = vs;
    const int limit = trial_limit(d.n_obs);
    const std::size_t nobs = obs_count(d.n_obs, {d.x.size(), d.y.size(), d.sw.size(), d.yc.size()});
    // Free parameter g is model parameter refined[g].
    std::vector<std::size_t> refined;
    // With codes 1, 0, 1 it becomes 0, 2: the second free parameter is the third of the model.
    refined.reserve(un);
    for (int i = 0; i < np && refined.size() < un; ++i)
        if (vs.code[std::size_t(i)] != 0)
            refined.push_back(std::size_t(i));
    std::vector<float> beta(un, 0.0f), b(un), der(un), sig(un);
    detail::size_matrices(n);
    for (std::size_t i = 0; i < nobs; ++i) {
        model(int(i) + 1, d.x[i], d.yc[i], work, true);
        // The model leaves its derivatives in the working copy, ordered by model parameter; the
        // matrix needs them by running number.
        for (std::size_t g = 0; g < un; ++g)
            der[g] = work.deriv[refined[g]];
        if (c.weight_mode == 1 && d.yc[i] != 0.0f)
            d.sw[i] = 1.0f / d.yc[i];
        accumulate(n, d.sw[i], (d.y[i] - d.yc[i]) * d.sw[i], der, beta);
    }
    if (const int g = check_and_mirror(n)) {
        singular_message(g);
        ifail = 2;
        return;
    }
    const float chi_start = reduced(d.y, d.sw, d.yc, nobs, d.n_obs - n);
    bool accepted = false;
    for (int t = 1;; ++t) {
        ++ntrials;
        // Filled before the undamped exit below, so that such a pass reports the start values and
        // zero shifts.
        for (std::size_t g = 0; g < un; ++g)
            b[g] = work.value[refined[g]];
        if (scaled_inverse(n, fl)) {
            singular_message(failing_parameter(n));
            ifail = 2;
            return;
        }
        if (fl < no_damping) {
            chi2 = chi_start;
            break;
        }
        damped_step(n, beta, b);
        for (std::size_t g = 0; g < un; ++g)
            work.value[refined[g]] = b[g];
        for (std::size_t i = 0; i < nobs; ++i)
            model(int(i) + 1, d.x[i], d.yc[i], work, false);
        chi2 = reduced(d.y, d.sw, d.yc, nobs, d.n_obs - n);
        if (t == limit || fl > max_lambda) {
            ifail = 1;
            break;
        }
        if (chi2 > chi_start) {
            fl *= 10.0f;
            // Takes the rejected values out of the working copy; the next trial reads its start
            // values from there.
            work = vs;
            continue;
        }
        accepted = true;
        break;
    }
    for (std::size_t g = 0; g < un; ++g)
        sig[g] = deviation(g);
    fl /= 10.0f;
    std::size_t g = 0;
    for (int k = 0; k < np; ++k) {
        const auto uk = std::size_t(k);
        // Free parameters beyond n_free fall into the other branch and are treated as not refined.
        if (vs.code[uk] != 0 && g < un) {
            lsq_new_value[uk] = b[g];
            lsq_shift[uk] = b[g] - vs.value[uk];
            // A refused step or an undamped pass keeps the sigma already in vs.
            if (accepted)
                vs.sigma[uk] = sig[g];
            ++g;
        } else {
            vs.sigma[uk] = 0.0f;
            lsq_new_value[uk] = work.value[uk];
            lsq_shift[uk] = 0.0f;
        }
    }
}

void marquardt_fit_v2(const Marquardt_Model_V2 &model, Lsq_Observations &d, Lsq_Run_Conditions &c,
                      Lsq_Parameter_Vector &vs, int lun, float &chi2,
                      std::vector<std::string> *lines) {
    float lambda = 0.001f;
    c.converged = false;
    write_banner(lun, c.max_cycles, d.n_obs);
    const int np = set_free_names(lun, c, vs, d.x, d.n_obs);
    Summary summary(lines);
    float chi_old = 1.0e30f;
    // Declared outside the loop because the report of a failed fit names the cycle it stopped in.
    int ifail = 0, ntrials = 0, cycle = 1;
    for (; cycle <= c.max_cycles; ++cycle) {
        curfit_v2(model, d, c, vs, lambda, chi2, ifail, ntrials);
        if (ifail != 0)
            break;
        if (relative_change(chi2, chi_old) < 1.0e-4f) {
            summary.closing(converged_first);
            rt::write_unit(lun, "(/,A,/)", {converged_first});
            c.converged = true;
            break;
        }
        chi_old = chi2;
        c.converged = false;
        // The empty span makes the check work on lsq_new_value, where curfit_v2 has left its
        // results.
        if (c.box_constrained)
            restore_diverging(lun, c, vs, np, {});
        const std::string line = cycle_line(cycle, chi2, lambda, ntrials);
        if (summary.to_lines())
            summary.add(line);
        else
            summary.screen_line(line);
        if (c.max_cycles <= 50)
            output_cyc(cycle, lun, chi2, vs);
        for (int i = 0; i < np; ++i)
            vs.value[std::size_t(i)] = lsq_new_value[std::size_t(i)];
    }

    if (ifail != 0) {
        const std::string line = ifail_line(ifail);
        if (summary.to_lines())
            summary.add(line);
        else if (ifail != 1)
            summary.screen_line(line);
        if (relative_change(chi2, chi_old) <= 0.001f && ifail == 1) {
            c.converged = true;
            summary.closing(converged_second);
            rt::write_unit(lun, "(/,A,/)", {converged_second});
        } else {
            const std::size_t nobs =
                obs_count(d.n_obs, {d.x.size(), d.y.size(), d.sw.size(), d.yc.size()});
            // The last trial left its own values in yc, so the model is run again with the values
            // in vs to make the pattern, chi2 and the listed parameters agree.
            for (std::size_t i = 0; i < nobs; ++i)
                model(int(i) + 1, d.x[i], d.yc[i], vs, false);
            chi2 = reduced(d.y, d.sw, d.yc, nobs, d.n_obs - c.n_free);
            const std::string report = rt::write_fmt(
                "(A,I5,A,F14.6,A,F14.6,A,I3)",
                {" => Marquardt convergence not reached! Cycle No.:", cycle, "  Last Chi2 =", chi2,
                 "  Marquardt-Lambda: ", lambda, "  Ntrials: ", ntrials});
            summary.closing(report);
            rt::write_unit(lun, "(/,A)", {lkrn_text::trim_right(report)});
            write_advice(lun);
            write_diagonal(lun, c.n_free, true);
        }
    }

    if (c.converged) {
        // Below no_damping in either case: the pass recomputes yc, chi2 and the undamped inverse
        // at the values held in vs, so the final listing is consistent with the parameters it
        // prints.
        lambda = lambda <= 10.0f ? 0.0f : 5.0e-21f;
        curfit_v2(model, d, c, vs, lambda, chi2, ifail, ntrials);
    }
    info_lsq_output(chi2, lambda, d.n_obs, d.x, d.y, d.yc, d.sw, lun, c, vs);
}

} // namespace lkrn_optimization_lsq
