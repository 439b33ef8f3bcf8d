/*
 * Minimises a cost function by annealing several configurations side by side under one falling
 * temperature. multi_run checks the input, seeds the generator and draws starting points; then,
 * per temperature, it runs Metropolis cycles for the configurations still alive, turns sums into
 * means and spreads, retires configurations that have stalled or duplicate another, and adapts the
 * step widths. The two public functions differ only in the local flag, which adds a descent
 * through Local_Optimize for configurations that stop changing or fall below the threshold.
 * Working data lives in the shared W, while vs brings in the starting data and takes out the best
 * vector.
 */
#include "library/simulated_annealing/simulated_annealing.h"

#include <algorithm>
#include <cmath>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/random_source.h"
#include "library/runtime/units.h"
#include "library/simulated_annealing/simulated_annealing_detail.h"
#include "library/structure_factors/structure_factors.h"

namespace lkrn_simulated_annealing {

using lkrn_runtime::write_fmt;
using std::size_t;

namespace {

template <class T> using Conf_Array = std::array<T, Max_SimAnn_Confs>;
template <class T> using Par_Conf = std::array<Par_Array<T>, Max_SimAnn_Confs>;

// Working storage of one run: configuration j is index j - 1 of the outer arrays.
struct Multi_Work {
    // Last accepted vector of a configuration; vs.value holds the trial made from it.
    Par_Conf<float> cur_value{};
    Conf_Array<float> cur_cost{};
    Conf_Array<bool> is_dead{};
    Conf_Array<int> num_acc{};
    // A sum of accepted costs during the cycles, their mean afterwards.
    Conf_Array<float> mean_cost{};
    // Sum of mean_cost over three temperatures, divided by 3 at the fourth.
    Conf_Array<float> prev_mean_cost{};
    // Accepted moves per parameter, kept until the step widths have been adapted and then cleared.
    Par_Conf<int> num_acc_par{};
    Par_Conf<float> par_mean{};
    // Sums of squares during the cycles, standard deviations afterwards.
    Par_Conf<float> par_sigma{};
    Par_Array<float> step_factor{};
    Conf_Array<float> percent{};
    Conf_Array<float> mean_step{};
};

// This one instance serves both entry points and is reset at the start of a run, so two runs must
// not overlap, whether from threads or from a cost function that starts another run.
Multi_Work W;

std::string trimmed(std::string_view s) {
    return std::string(lkrn_text::trim_right(s));
}

// The log line of a temperature: NT, T, the best cost and the best configuration. A line holds
// 31 reals; more parameters continue on the next lines, four blanks in place of NT, as a
// repeated format group would write them.
std::vector<std::string> log_lines(int nt, float t, float best, const Par_Array<float> &conf,
                                   int npar) {
    // T and the best cost count towards the 31 reals: 60 parameters make 62 values and fill two
    // lines.
    std::vector<float> v{t, best};
    v.insert(v.end(), conf.begin(), conf.begin() + npar);
    std::vector<std::string> lines;
    for (size_t k = 0; k < v.size(); k += 31) {
        std::string line = k == 0 ? write_fmt("(i4)", {nt}) : std::string(4, ' ');
        for (size_t i = k; i < std::min(v.size(), k + 31); ++i)
            lkrn_runtime::write_fmt_append(line, "(f10.4)", {v[i]});
        lines.push_back(line);
    }
    return lines;
}

void multi_run(const SimAnn_Cost_Function &cost_of, SimAnn_Conditions_Type &c,
               SimAnn_Multistate_Vector &vs, int Ipr, std::optional<std::string_view> fileSav,
               std::optional<std::string_view> Kst, bool local) {
    // The check must come first because it corrects c and vs in place, and the code below relies
    // on the corrected anneal, accept and parameter codes.
    Check_SimAnn_Conditions_Multi(c, vs);
    if (ERR_SimAnn) {
        detail::console(ERR_SimAnn_Mess);
        return;
    }
    // A seed of 0 makes Set_SimAnn_Seed use the clock; another value is paired with 0 and gives a
    // fixed start.
    const int seed[1] = {c.seed};
    Set_SimAnn_Seed(seed);
    const int npar = std::min(vs.npar, Max_SimAnn_Params);
    const int nconf = std::clamp(vs.nconf, 0, Max_SimAnn_Confs);
    const auto np = static_cast<size_t>(npar);
    const std::string name = trimmed(c.Cost_function_name);
    detail::Anneal_Log log;
    if (fileSav) {
        log.file = trimmed(*fileSav) + ".anl";
        log.on = true;
        std::string head = "! NT    Temp  <Cost-val>   %Accpt     <Step>     Cp   ";
        // The header names at most Max_Log_Params parameters, while log_lines writes the values of
        // all npar.
        for (size_t i = 0; i < std::min<size_t>(np, Max_Log_Params); ++i)
            head += "  " + detail::name15(vs.par_name[i]);
        log.write(lkrn_runtime::Status::Replace,
                  {"! Simulated Anneling Run with cost function: " + name, head});
    }
    Par_Array<float> range{};
    float mean_range = 0.0f;
    for (size_t i = 0; i < np; ++i) {
        range[i] = vs.high_lim[i] - vs.low_lim[i];
        mean_range += range[i] / static_cast<float>(npar);
    }
    // An unchanged cost counts as stalled only while the mean step is below this limit. Ranges of
    // 10 and 20 average 15, which gives 7.5 for nalgor 0, whose steps start at the full range, and
    // 30 otherwise.
    const float step_limit = (c.nalgor == 0 ? 0.5f : 2.0f) * mean_range;
    if (c.nalgor == 0)
        for (int j = 0; j < nconf; ++j)
            for (size_t i = 0; i < np; ++i)
                vs.step[static_cast<size_t>(j)][i] = range[i];
    W = Multi_Work{};
    W.step_factor.fill(2.0f);
    for (int j = 0; j < nconf; ++j) {
        const auto J = static_cast<size_t>(j);
        for (size_t i = 0; i < np; ++i) {
            float v = vs.best_conf[i];
            // Only parameters with code 1 are scattered over their range. With initconfig 1 all
            // configurations start from best_conf and part ways only through their later moves.
            if (c.initconfig != 1 && vs.code[i] == 1)
                v = vs.low_lim[i] + lkrn_runtime::random_number() * range[i];
            vs.value[J][i] = W.cur_value[J][i] = v;
        }
    }
    for (int j = 0; j < nconf; ++j)
        cost_of(W.cur_value[static_cast<size_t>(j)], W.cur_cost[static_cast<size_t>(j)]);
    int best_index = 0;
    for (int j = 1; j < nconf; ++j)
        if (W.cur_cost[static_cast<size_t>(j)] < W.cur_cost[static_cast<size_t>(best_index)])
            best_index = j;
    float best_cost = nconf > 0 ? W.cur_cost[static_cast<size_t>(best_index)] : 0.0f;
    if (nconf > 0)
        vs.best_conf = W.cur_value[static_cast<size_t>(best_index)];

    detail::write_title(
        Ipr, " ---- MultiConfiguration Simulated Annealing to minimize General Cost Functions ----",
        name);
    for (int j = 0; j < nconf; ++j)
        detail::both(Ipr, write_fmt("(a,i2,a,g12.5)", {" => Initial configuration cost(", j + 1,
                                                       "): ", W.cur_cost[static_cast<size_t>(j)]}));
    detail::both(Ipr, " => Initial Best configuration state vector: ");
    for (size_t i = 0; i < np; ++i)
        detail::both(Ipr, write_fmt("(i6,a,f16.5)",
                                    {static_cast<int>(i) + 1, vs.par_name[i], vs.best_conf[i]}));

    const auto write_kst = [&] {
        if (Kst)
            lkrn_structure_factors::Write_KST(*Kst, vs.best_conf, best_cost);
    };
    // A locally optimised configuration that beats the best one.
    const auto local_best = [&](int j, float lc) {
        if (!(lc < best_cost))
            return;
        detail::both(Ipr, " => It becomes the best configuration for the moment!");
        best_cost = lc;
        // par_mean holds the optimised vector at this point, because optimise works on it in
        // place.
        vs.best_conf = W.par_mean[static_cast<size_t>(j)];
        vs.sigma = W.par_sigma[static_cast<size_t>(j)];
        best_index = j;
        write_kst();
    };
    const auto optimise = [&](int j) {
        const auto J = static_cast<size_t>(j);
        // The descent starts from the vector in par_mean and overwrites it with the result.
        // cur_value is left alone, so the configuration must be marked dead and not cycled again,
        // which both callers do.
        Local_Optimize(cost_of, npar, W.par_mean[J], W.mean_cost[J], vs.low_lim, vs.high_lim,
                       vs.bound_cond);
        vs.value[J] = W.par_mean[J];
        vs.conf_cost[J] = W.cur_cost[J] = W.mean_cost[J];
        return W.mean_cost[J];
    };

    // The loop multiplies by anneal before using T, so this division makes the first temperature
    // T_ini: 5 with 0.9 runs 5, 4.5, 4.05.
    float T = c.T_ini / c.anneal;
    long num_evals = 0;
    // The check has ensured num_therm < nm_cycl, so N is at least 1 and can serve as a divisor.
    const int N = c.nm_cycl - c.num_therm;
    // Fixed parameters are counted here too: with one of four fixed, the acceptance percentage
    // cannot exceed 75.
    const float moves = static_cast<float>(npar) * static_cast<float>(N);
    for (int nt = 1; nt <= c.num_temps; ++nt) {
        W.num_acc.fill(0);
        W.mean_cost.fill(0.0f);
        W.par_mean = {};
        W.par_sigma = {};
        T *= c.anneal;
        const std::string tline =
            write_fmt("(a,f9.5,a,i5,a,i8)",
                      {"  => New Temp:", T, "  NT: ", nt,
                       "       Number of function evaluations:", static_cast<int>(num_evals)});
        detail::console(tline);
        lkrn_runtime::write_record(Ipr, "");
        detail::listing(Ipr, tline);
        for (int j = 0; j < nconf; ++j) {
            const auto J = static_cast<size_t>(j);
            if (W.is_dead[J])
                continue;
            for (int m = 1; m <= c.nm_cycl; ++m) {
                for (size_t i = 0; i < np; ++i) {
                    if (vs.code[i] == 0)
                        continue;
                    const float t =
                        detail::trial_value(W.cur_value[J][i], vs.step[J][i], vs.low_lim[i],
                                            vs.high_lim[i], vs.bound_cond[i]);
                    // The trial goes into vs.value so that the cost sees the whole vector with one
                    // component changed. A rejected move must put the old value back, or later
                    // moves would be costed with a refused value.
                    vs.value[J][i] = t;
                    float cc = 0.0f;
                    cost_of(vs.value[J], cc);
                    ++num_evals;
                    const float d = cc - W.cur_cost[J];
                    if (!detail::metropolis(d, T)) {
                        vs.value[J][i] = W.cur_value[J][i];
                        continue;
                    }
                    W.cur_cost[J] = cc;
                    W.cur_value[J][i] = vs.value[J][i];
                    // The best vector is tracked during thermalisation as well; only the
                    // statistics wait until it has ended.
                    if (cc < best_cost) {
                        best_cost = cc;
                        vs.best_conf = W.cur_value[J];
                        best_index = j;
                        write_kst();
                    }
                    if (m > c.num_therm) {
                        ++W.num_acc_par[J][i];
                        ++W.num_acc[J];
                        W.mean_cost[J] += cc;
                    }
                }
                // Parameter statistics take one sample per cycle, whether or not a move was
                // accepted, whereas mean_cost averages accepted moves only.
                if (m > c.num_therm)
                    for (size_t i = 0; i < np; ++i) {
                        W.par_mean[J][i] += W.cur_value[J][i];
                        W.par_sigma[J][i] += W.cur_value[J][i] * W.cur_value[J][i];
                    }
            }
        }
        for (int j = 0; j < nconf; ++j)
            vs.conf_cost[static_cast<size_t>(j)] = W.cur_cost[static_cast<size_t>(j)];
        for (int j = 0; j < nconf; ++j) {
            const auto J = static_cast<size_t>(j);
            if (W.is_dead[J])
                continue;
            int na = W.num_acc[J];
            // With nothing accepted, the current cost stands in for the mean and na = 1 avoids a
            // division by zero. The percentage therefore never drops below 100 / moves: 4
            // parameters and N = 50 give 0.5.
            if (na == 0) {
                na = 1;
                W.mean_cost[J] = W.cur_cost[J];
            } else {
                W.mean_cost[J] /= static_cast<float>(na);
            }
            W.percent[J] = 100.0f * static_cast<float>(na) / moves;
            for (size_t i = 0; i < np; ++i) {
                const float mean = W.par_mean[J][i] / static_cast<float>(N);
                W.par_mean[J][i] = mean;
                // Mean of the squares minus square of the mean: samples 1 and 3 give 10/2 - 4 = 1.
                // Rounding can push a tiny difference below zero, hence the abs before the root.
                W.par_sigma[J][i] =
                    std::sqrt(std::abs(W.par_sigma[J][i] / static_cast<float>(N) - mean * mean));
            }
            float s = 0.0f;
            // The sum covers the whole array but is divided by npar, so it is a true mean only
            // while the entries past npar are zero.
            for (float x : vs.step[J])
                s += x;
            W.mean_step[J] = s / static_cast<float>(npar);
            if (local && j == best_index)
                vs.sigma = W.par_sigma[J];
        }
        const bool fourth = nt % 4 == 0;
        // Temperatures 1 to 3 are summed, the fourth compares itself with their mean, and the sum
        // restarts, so temperature 8 looks back on 5 to 7. A sum of 30.3 gives 10.1, which counts
        // as unchanged against a mean of 10.0.
        if (fourth)
            for (float &p : W.prev_mean_cost)
                p /= 3.0f;
        for (int j = 0; j < nconf; ++j) {
            const auto J = static_cast<size_t>(j);
            if (W.is_dead[J])
                continue;
            detail::both(Ipr, write_fmt("(a,i4,a,f8.3,a,i2,a,f8.3,a,g14.7,a,g14.7)",
                                        {"     Conf:", j + 1, "  (%Acc):", W.percent[J], "  <Step(",
                                         j + 1, ")>:", W.mean_step[J], "  <" + name + ">:",
                                         W.mean_cost[J], "  -> Current Cost:", W.cur_cost[J]}));
            detail::listing(Ipr, write_fmt("(a,i10)", {"     Num-Cost-Evaluations: ",
                                                       static_cast<int>(num_evals)}));
            // The loop body goes on after this, so a configuration retired here still passes
            // through the stall and duplicate tests below.
            if (W.percent[J] <= c.accept) {
                W.is_dead[J] = true;
                detail::both(Ipr, write_fmt("(a,i3,a)", {" => Configuration #", j + 1,
                                                         " converged => dead in the algorithm!"}));
            }
            if (fourth && std::abs(W.prev_mean_cost[J] - W.mean_cost[J]) < 0.2f &&
                W.mean_step[J] < step_limit) {
                W.is_dead[J] = true;
                if (local) {
                    const float lc = optimise(j);
                    detail::both(Ipr,
                                 write_fmt("(a,i3,a,f8.2)",
                                           {" => Configuration #", j + 1,
                                            " do not change anymore => dead in the algorithm after "
                                            "local optimization! Final cost: ",
                                            lc}));
                    local_best(j, lc);
                } else {
                    detail::both(Ipr,
                                 write_fmt("(a,i3,a)", {" => Configuration #", j + 1,
                                                        " do not change anymore => dead in the "
                                                        "algorithm!"}));
                }
            }
            // Two configurations are equal when their mean vectors differ, summed over the
            // parameters, by less than both 0.2 and the summed average spread. For two parameters
            // with differences of 0.05 and spreads of 0.1, D is 0.1 and S is 0.2, so K dies. The
            // higher number is the one dropped; its means are still those of this temperature,
            // since the loop has not reached it yet.
            for (int k = j + 1; k < nconf; ++k) {
                const auto K = static_cast<size_t>(k);
                if (W.is_dead[K])
                    continue;
                float D = 0.0f, S = 0.0f;
                for (size_t i = 0; i < np; ++i) {
                    D += std::abs(W.par_mean[J][i] - W.par_mean[K][i]);
                    S += W.par_sigma[J][i] + W.par_sigma[K][i];
                }
                S *= 0.5f;
                if (D < std::min(S, 0.2f)) {
                    W.is_dead[K] = true;
                    detail::both(
                        Ipr, write_fmt("(a,i3,a,i3)",
                                       {" => Configuration #", k + 1,
                                        " dead, because it is equal to Configuration #", j + 1}));
                }
            }
            if (local && !W.is_dead[J] && c.threshold > W.mean_cost[J]) {
                detail::both(
                    Ipr, write_fmt("(a,i3,a,f8.2)", {" => Local Optimization of Configuration #",
                                                     j + 1, "   Average Cost: ", W.mean_cost[J]}));
                // The descent should start from the cheaper point: the current vector replaces the
                // mean vector when its cost lies below the average.
                if (W.mean_cost[J] > W.cur_cost[J]) {
                    W.par_mean[J] = W.cur_value[J];
                    W.mean_cost[J] = W.cur_cost[J];
                }
                const float lc = optimise(j);
                W.is_dead[J] = true;
                detail::both(Ipr, write_fmt("(a,i3,a,f8.2)",
                                            {" => Configuration #", j + 1,
                                             " dead, because it has been locally optimized (cost < "
                                             "Threshold). Final cost: ",
                                             lc}));
                local_best(j, lc);
            }
        }
        if (log.on)
            log.write(lkrn_runtime::Status::Old, log_lines(nt, T, best_cost, vs.best_conf, npar));
        // Only the first nconf flags count. With nconf 0 the test holds for the empty range, and
        // the run ends after one temperature.
        if (std::all_of(W.is_dead.begin(), W.is_dead.begin() + nconf, [](bool d) { return d; })) {
            detail::both(Ipr, " => Convergence reached, look the list of configurations");
            break;
        }
        if (c.nalgor == 0 || c.nalgor == 1) {
            for (int j = 0; j < nconf; ++j) {
                const auto J = static_cast<size_t>(j);
                if (W.is_dead[J])
                    continue;
                bool converged = true;
                for (size_t i = 0; i < np && converged; ++i)
                    converged = vs.step[J][i] <= std::abs(W.par_mean[J][i] * c.accept * 0.01f);
                if (converged)
                    break;
                for (size_t i = 0; i < np; ++i) {
                    // Acceptance between 0.4 and 0.6 leaves the step alone. With the factor of 2,
                    // q = 0.8 doubles it and q = 0.2 halves it; the extremes 1 and 0 multiply and
                    // divide it by 3. The cap below keeps a step from outgrowing the parameter
                    // range.
                    const float q = static_cast<float>(W.num_acc_par[J][i]) / static_cast<float>(N);
                    if (q > 0.6f)
                        vs.step[J][i] *= 1.0f + W.step_factor[i] * (q - 0.6f) / 0.4f;
                    else if (q < 0.4f)
                        vs.step[J][i] /= 1.0f + W.step_factor[i] * (0.4f - q) / 0.4f;
                    vs.step[J][i] = std::min(vs.step[J][i], range[i]);
                }
            }
        }
        W.num_acc_par = {};
        if (fourth)
            W.prev_mean_cost.fill(0.0f);
        else
            for (size_t k = 0; k < W.prev_mean_cost.size(); ++k)
                W.prev_mean_cost[k] += W.mean_cost[k];
    }
    // The cost is evaluated afresh at best_conf, so the figure printed below belongs to the vector
    // printed with it.
    cost_of(vs.best_conf, best_cost);
    const std::string cost_line =
        local
            ? write_fmt("(a,f16.4,a,i2)",
                        {" -> Best Solution Cost (before eventual local optimization) = ",
                         best_cost, " :: from configuration: ", best_index + 1})
            : write_fmt("(a,f16.4,a)",
                        {" -> Best Solution Cost (before eventual local optimization)= ", best_cost,
                         " :: "});
    // par_sigma is cleared at each temperature, so local mode uses vs.sigma, which keeps the
    // spread of the best configuration after that configuration has died.
    detail::write_best(Ipr, cost_line, npar, vs.par_name, vs.best_conf,
                       local ? vs.sigma : W.par_sigma[static_cast<size_t>(best_index)]);
}

} // namespace

// In this mode c.threshold is not read and vs.sigma is not written by multi_run; configurations
// are retired without a descent.
void SimAnneal_MultiConf(const SimAnn_Cost_Function &Model_Funct, SimAnn_Conditions_Type &c,
                         SimAnn_Multistate_Vector &vs, int Ipr,
                         std::optional<std::string_view> fileSav,
                         std::optional<std::string_view> Kst) {
    multi_run(Model_Funct, c, vs, Ipr, fileSav, Kst, false);
}

// Here a configuration whose mean cost falls below c.threshold is optimised at once and retired,
// and a stalled one is optimised as it is retired.
void SimAnneal_MultiConf_LocalOpt(const SimAnn_Cost_Function &Model_Funct,
                                  SimAnn_Conditions_Type &c, SimAnn_Multistate_Vector &vs, int Ipr,
                                  std::optional<std::string_view> fileSav,
                                  std::optional<std::string_view> Kst) {
    multi_run(Model_Funct, c, vs, Ipr, fileSav, Kst, true);
}

} // namespace lkrn_simulated_annealing
